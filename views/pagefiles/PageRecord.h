// The page record: one page's settings as the page list keeps them (name, template command
// id, menu and shortcut fields, options, and in its array the market types the page opens
// for). Page frames, documents, dialogs and window tabs each hold their own copy.
#pragma once

#include "platform/platform.h"

// The template command id of the split page, the default of a new record.
#define PAGE_TEMPLATE_SPLIT 26043

class CPageRecord : public CDWordArray {  // the array holds the page's market types
 public:
  CPageRecord();
  CPageRecord(const CPageRecord& other);
  CPageRecord& operator=(const CPageRecord& other);
  // Copies every field and the list; nothing for a null source.
  void Copy(const CPageRecord* pOther);

  // The page folder, the page name and the extension (".qte"), without separators between.
  CString GetFilePath(LPCSTR lpszExtension) const;
  BOOL IsProtected() const { return m_bNoOverwrite != 0; }

  int m_nTemplateId = PAGE_TEMPLATE_SPLIT;  // -1: the default quote page
  CString m_strName;
  CString m_strShortcut;
  CString m_strDescription;
  int m_nMenuId = 0;
  int m_nMainMenuId = 0;
  int m_nToolbarId = 0;
  int m_bShowInMainMenu = 1;
  CString m_strOpenCodes;
  int m_bFixedSize = 0;
  int m_bAutoZoom = 1;
  int m_nGroup = 0;
  int m_bNoOverwrite = 0;  // 不可覆盖: the page file is not written over
  int m_nStyleMask = 0xFFFF;
  int m_nMinWidth = 600;
  int m_nMinHeight = 400;
  CString m_strFixedTabName;
};
