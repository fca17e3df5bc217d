/*
 * Keeps the state of a view that hosts chart objects and gives inert defaults for whatever needs a
 * window. Changes to the flags or the view rectangle end in the virtual RedrawObject with null, so
 * a derived view decides what repainting means. The object list holds bare pointers: removal and
 * destruction drop the entries without deleting the objects, so an object must leave the list
 * before it is freed.
 */
#include "platform/platform.h"
#include "chartlib/ViewObject.h"

#include "chartlib/KPBase.h"
#include "core/StockManager.h"
#include "core/StockRecord.h"

CViewObject::CViewObject() : m_pHost(this) {}

CViewObject::~CViewObject() {
  m_ObjectList.RemoveAll();
  m_SecondList.RemoveAll();
}

void CViewObject::DPtoLP(LPPOINT) {}
void CViewObject::DPtoLP(LPRECT) {}
void CViewObject::LPtoDP(LPPOINT) {}
void CViewObject::LPtoDP(LPRECT) {}

void CViewObject::SetPageParams(const PageParams* pParams) {
  if (pParams) m_PageParams = *pParams;
}

PageParams* CViewObject::GetPageParams() { return &m_PageParams; }
BOOL CViewObject::GetClientArea(LPRECT) { return 0; }
void CViewObject::TrackContextMenu(POINT) {}
void CViewObject::RedrawObject(CKPBase*) {}

int CViewObject::AddObject(CKPBase* pObject) {
  // The search keeps each object in the list once, so NotifyObjects calls it once per change.
  if (pObject && !m_ObjectList.Find(pObject)) m_ObjectList.AddTail(pObject);
  return GetHostValue();
}

void CViewObject::RemoveObject(CKPBase* pObject) {
  if (POSITION pos = m_ObjectList.Find(pObject)) m_ObjectList.RemoveAt(pos);
}

void CViewObject::RemoveAllObjects() {
  m_ObjectList.RemoveAll();
  m_SecondList.RemoveAll();
}

CPtrList* CViewObject::GetObjectList() { return &m_ObjectList; }
BOOL CViewObject::IsSplitPane() { return 0; }
BOOL CViewObject::IsInSplitView() { return 0; }
int CViewObject::GetHostValue() { return 0; }
HWND CViewObject::GetSafeHwnd() { return nullptr; }
CWnd* CViewObject::GetWindow() { return nullptr; }
UINT CViewObject::TrackPopupMenu(CWnd*, POINT, CMenu*, CWnd*) { return 0; }
CWnd* CViewObject::GetDataTipOwner() { return nullptr; }

StockRecord* CViewObject::FindCurrentStock() {
  // The page is a bare pointer too: SetCurrentPage must replace it before the page is destroyed.
  if (m_pCurrentPage) {
    if (StockRecord* pRecord = m_pCurrentPage->GetStockRecord()) return pRecord;
  }
  return FindStockOrDefault(&m_PageParams.stock);
}

StockRecord* CViewObject::GetCurrentStock() { return FindCurrentStock(); }
CKPBase* CViewObject::GetCurrentPage() { return m_pCurrentPage; }
BOOL CViewObject::TestHostStyle(DWORD) { return 0; }
BOOL CViewObject::TestHostStyleEx(DWORD) { return 0; }
// Both tests are virtual and answer 0 here, so a view counts as locked only after a derived class
// overrides one of them.
BOOL CViewObject::IsLocked() { return TestHostStyle(2) || TestHostStyleEx(0x1000000); }
int CViewObject::ShowSettings() { return 0; }

DWORD CViewObject::TestStateFlags(DWORD dwFlags) { return m_dwStateFlags & dwFlags; }

void CViewObject::SetStateFlags(DWORD dwFlags, BOOL bRedraw) {
  // From the initial 0x30, setting 0x01 gives 0x31; clearing 0x10 then leaves 0x21.
  m_dwStateFlags |= dwFlags;
  if (bRedraw) RedrawObject(nullptr);
}

void CViewObject::ClearStateFlags(DWORD dwFlags, BOOL bRedraw) {
  m_dwStateFlags &= ~dwFlags;
  if (bRedraw) RedrawObject(nullptr);
}

void CViewObject::SetViewRect(const RECT* pRect) {
  if (!pRect || ::EqualRect(pRect, &m_rcView)) return;
  m_rcView = *pRect;
  RedrawObject(nullptr);
}

int CViewObject::NotifyObjects(const StockRecord* pRecord) {
  for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;) {
    // GetNext moves the position on before the call, so an object may remove itself while being
    // notified, but not the entry after it.
    auto* pObject = static_cast<CKPBase*>(m_ObjectList.GetNext(pos));
    if (pObject) pObject->CopyStockRecord(pRecord);
  }
  return 1;
}
