/*
 * Builds the records that the tab control's messages need and passes them to the inline senders of
 * the class. State and insertion calls fill a zeroed TCITEM whose mask tells the control which
 * fields count, so the rest may stay zero. Owner-draw requests come back through the parent's
 * notification and are offered to the drawing hook before the base class sees them.
 */
#include "platform/afx/controls/TabCtrl.h"

#include "platform/afx/app/AfxState.h"
#include "platform/controls/controls.h"

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TABCONTROL, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList) {
  HIMAGELIST list = pImageList ? pImageList->GetSafeHandle() : nullptr;
  return CImageList::FromHandle(
      reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list))));
}

DWORD CTabCtrl::GetItemState(int nItem, DWORD dwMask) const {
  TCITEM item{};
  item.mask = TCIF_STATE;
  item.dwStateMask = dwMask;
  // Zero means either that none of the requested bits is set or that the item could not be read.
  return GetItem(nItem, &item) ? item.dwState : 0;
}

BOOL CTabCtrl::SetItemState(int nItem, DWORD dwMask, DWORD dwState) {
  TCITEM item{};
  item.mask = TCIF_STATE;
  item.dwState = dwState;
  item.dwStateMask = dwMask;
  return SetItem(nItem, &item);
}

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam) {
  TCITEM item{};
  item.mask = nMask;
  // The same record type serves reading calls, so its text pointer is not const; inserting only
  // reads the string.
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.lParam = lParam;
  return InsertItem(nItem, &item);
}

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam, DWORD dwState,
                          DWORD dwStateMask) {
  TCITEM item{};
  item.mask = nMask;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.lParam = lParam;
  item.dwState = dwState;
  item.dwStateMask = dwStateMask;
  return InsertItem(nItem, &item);
}

void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (AfxReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
