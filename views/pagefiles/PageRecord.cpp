/*
 * Copies page records, market-type array included, and builds the path of a page's file from its
 * name.
 */
#include "views/pagefiles/PageRecord.h"

#include "core/base/Paths.h"

CPageRecord::CPageRecord() = default;

// The base array starts empty because MFC arrays have no copy constructor; Copy then fills it
// together with the fields.
CPageRecord::CPageRecord(const CPageRecord& other) : CDWordArray() { Copy(&other); }

CPageRecord& CPageRecord::operator=(const CPageRecord& other) {
  Copy(&other);
  return *this;
}

void CPageRecord::Copy(const CPageRecord* pOther) {
  if (!pOther || pOther == this) return;
  // The qualified name reaches the array's own Copy, which replaces the old elements. Fields are
  // copied one by one below, so a new member has to be added here as well.
  CDWordArray::Copy(*pOther);
  m_nTemplateId = pOther->m_nTemplateId;
  m_strName = pOther->m_strName;
  m_strShortcut = pOther->m_strShortcut;
  m_strDescription = pOther->m_strDescription;
  m_nMenuId = pOther->m_nMenuId;
  m_nMainMenuId = pOther->m_nMainMenuId;
  m_nToolbarId = pOther->m_nToolbarId;
  m_bShowInMainMenu = pOther->m_bShowInMainMenu;
  m_strOpenCodes = pOther->m_strOpenCodes;
  m_bFixedSize = pOther->m_bFixedSize;
  m_bAutoZoom = pOther->m_bAutoZoom;
  m_nGroup = pOther->m_nGroup;
  m_bNoOverwrite = pOther->m_bNoOverwrite;
  m_nStyleMask = pOther->m_nStyleMask;
  m_nMinWidth = pOther->m_nMinWidth;
  m_nMinHeight = pOther->m_nMinHeight;
  m_strFixedTabName = pOther->m_strFixedTabName;
}

CString CPageRecord::GetFilePath(LPCSTR lpszExtension) const {
  return GetPathOfType(PATH_SELF_DIR) + m_strName + (lpszExtension ? lpszExtension : "");
}
