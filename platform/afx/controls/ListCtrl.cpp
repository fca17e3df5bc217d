/*
 * Wraps the header and list-view controls by sending HDM_ and LVM_ messages to windows that keep
 * the items and columns themselves. Overloads that take single fields pack them into an LVITEM or
 * LVCOLUMN and pass it to the overload that takes the record. Handles that come back are turned
 * into object pointers, with null for none. Owner-draw notifications arrive in OnChildNotify,
 * which offers them to AfxReflectDrawItem before the base class sees them.
 */
#include "platform/afx/controls/ListCtrl.h"

#include <vector>

#include "platform/afx/app/AfxState.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

// ---- CHeaderCtrl ----

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_HEADER, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CHeaderCtrl::GetOrderArray(LPINT piArray, int iCount) {
  // A negative count asks for the whole order, so piArray must then have room for one int per
  // header item.
  if (iCount < 0) iCount = GetItemCount();
  return static_cast<BOOL>(SendMessage(HDM_GETORDERARRAY, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(piArray)));
}

CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList) {
  // A null pImageList takes the current list away. The reply is the list that was set before,
  // handed back to the caller.
  HIMAGELIST old = reinterpret_cast<HIMAGELIST>(
      SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr)));
  return old ? CImageList::FromHandle(old) : nullptr;
}

CImageList* CHeaderCtrl::GetImageList() const {
  HIMAGELIST h = reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST));
  return h ? CImageList::FromHandle(h) : nullptr;
}

// Draws nothing; an owner-drawn header needs a derived class to do the drawing.
void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // A notification handled here stops at TRUE and does not reach the base class.
  if (AfxReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CListCtrl ----

namespace {
// The item record of the overloads that take its fields one by one.
LVITEM ListCtrlItem(UINT mask, int item, int subItem, LPCSTR text, int image, UINT state, UINT stateMask,
                    LPARAM lParam) {
  LVITEM lvi{};
  // The control reads just the fields the mask names, so callers may pass zero or null for the
  // others.
  lvi.mask = mask;
  lvi.iItem = item;
  lvi.iSubItem = subItem;
  lvi.state = state;
  lvi.stateMask = stateMask;
  // LVITEM uses one non-const pointer for reading and writing text; setting and inserting only
  // read through it, so the cast does no harm to a constant string.
  lvi.pszText = const_cast<LPSTR>(text);
  lvi.iImage = image;
  lvi.lParam = lParam;
  return lvi;
}
}  // namespace

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::CreateEx(dwExStyle, WC_LISTVIEW, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList* CListCtrl::GetImageList(int nImageList) const {
  HIMAGELIST h = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageList)));
  return h ? CImageList::FromHandle(h) : nullptr;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  HIMAGELIST old = reinterpret_cast<HIMAGELIST>(SendMessage(
      LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType), reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr)));
  return old ? CImageList::FromHandle(old) : nullptr;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam) {
  // The indent of 0 takes effect only if nMask contains LVIF_INDENT.
  return SetItem(nItem, nSubItem, nMask, lpszItem, nImage, nState, nStateMask, lParam, 0);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam, int nIndent) {
  LVITEM lvi = ListCtrlItem(nMask, nItem, nSubItem, lpszItem, nImage, nState, nStateMask, lParam);
  lvi.iIndent = nIndent;
  return SetItem(&lvi);
}

// A position is the selected item's index plus one, so that null ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  // GetNextItem returns -1 when nothing is selected, which becomes 0, a null position; item 0
  // becomes 1 and so stays distinct from the end.
  return reinterpret_cast<POSITION>(static_cast<INT_PTR>(1 + GetNextItem(-1, LVNI_SELECTED)));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  // Position 4 means item 3: 3 is returned and the search goes on after it, so a next selected
  // item 7 leaves pos at 8. A null pos would return -1 and restart the walk, so callers test it
  // first.
  int index = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
  pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(1 + GetNextItem(index, LVNI_SELECTED)));
  return index;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  if (!lpRect) return FALSE;
  // The message reads the wanted part of the item from left and then overwrites the rectangle with
  // the result, so the caller's old contents are lost.
  lpRect->left = static_cast<LONG>(nCode);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}

CEdit* CListCtrl::GetEditControl() const {
  HWND h = reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL));
  return h ? CWnd::FromHandleAs<CEdit>(h) : nullptr;
}

CEdit* CListCtrl::EditLabel(int nItem) {
  HWND h = reinterpret_cast<HWND>(SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(nItem)));
  return h ? CWnd::FromHandleAs<CEdit>(h) : nullptr;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEM lvi{};
  // Bits outside nMask keep their value: nState 0 with nMask LVIS_SELECTED deselects the item and
  // changes nothing else.
  lvi.stateMask = nMask;
  lvi.state = nState;
  return SetItemState(nItem, &lvi);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // The text is read into a buffer that grows until it is not filled.
  std::vector<char> buf;
  int size = 256, got = 0;
  for (;;) {
    buf.assign(static_cast<size_t>(size), '\0');
    got = GetItemText(nItem, nSubItem, buf.data(), size);
    // The size includes the terminator, so 256 bytes hold at most 255 characters. A count of 255
    // may mean cut-off text and leads to another read with 512, while 254 is complete. Doubling
    // stops at 1 << 20, after at most 13 reads, and the text is then taken as it stands.
    if (got < size - 1 || size >= (1 << 20)) break;
    size *= 2;
  }
  return CString(buf.data());
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
  LVITEM lvi{};
  // The row travels in wParam, so iItem stays unset. nLen counts the terminator, while the
  // returned length does not.
  lvi.iSubItem = nSubItem;
  lvi.cchTextMax = nLen;
  lvi.pszText = lpszText;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&lvi)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  LVITEM lvi{};
  lvi.iSubItem = nSubItem;
  lvi.pszText = const_cast<LPSTR>(lpszText);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&lvi)));
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  // With LVIF_PARAM as the whole mask, the text, image and state arguments are ignored.
  return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(dwData));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM lvi{};
  lvi.mask = LVIF_PARAM;
  lvi.iItem = nItem;
  // The result is not checked: if the read fails, the zeroed record yields 0, which looks the same
  // as a stored 0.
  GetItem(&lvi);
  return static_cast<DWORD_PTR>(lvi.lParam);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  HWND h = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  return h ? CWnd::FromHandleAs<CHeaderCtrl>(h) : nullptr;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) {
  // LVM_GETSUBITEMRECT takes its input in the rectangle: the area code in left and the subitem
  // index in top. A local one is used so that ref changes only on success.
  RECT r{nArea, iSubItem, 0, 0};
  BOOL ok = static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), reinterpret_cast<LPARAM>(&r)));
  if (ok) ref = r;
  return ok;
}

BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount) {
  if (iCount < 0) {
    CHeaderCtrl* header = GetHeaderCtrl();
    // Without a header control there are no columns to count, so 0 is sent.
    iCount = header ? header->GetItemCount() : 0;
  }
  return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(iCount), reinterpret_cast<LPARAM>(piArray)));
}

BOOL CListCtrl::GetCheck(int nItem) const {
  // The state image index sits in bits 12 to 15, where 1 is an empty box and 2 a ticked one.
  // 0x2000 gives 2 - 1 == 1, so TRUE; 0x1000 gives 0, so FALSE; an item without a state image is
  // also FALSE.
  return static_cast<BOOL>(((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1);
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck) {
  // The counterpart of GetCheck: index 2 becomes 0x2000 and index 1 becomes 0x1000. The mask keeps
  // selection and focus as they are.
  return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

void CListCtrl::GetItemSpacing(BOOL fSmall, int* pnHorzSpacing, int* pnVertSpacing) const {
  LRESULT r = SendMessage(LVM_GETITEMSPACING, fSmall);
  // One reply carries both distances, horizontal in the low word and vertical in the high word;
  // either pointer may be null.
  if (pnHorzSpacing) *pnHorzSpacing = LOWORD(r);
  if (pnVertSpacing) *pnVertSpacing = HIWORD(r);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
  return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEM lvi = ListCtrlItem(nMask, nItem, 0, lpszItem, nImage, nState, nStateMask, lParam);
  // The control returns the index the item really got, which can differ from nItem in a sorted
  // list, or -1 on failure. Use the returned index for later calls.
  return InsertItem(&lvi);
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO hti{};
  hti.pt = pt;
  // The call also fills hti.flags, which tell where the point lies even when the item is -1.
  int item = HitTest(&hti);
  if (pFlags) *pFlags = hti.flags;
  return item;
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN column{};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = const_cast<LPSTR>(lpszColumnHeading);
  column.fmt = nFormat;
  // A width or subitem of -1 stays out of the mask, so the control applies its own default instead
  // of reading -1 as a value.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}

// Draws nothing; an owner-drawn list needs a derived class to do the drawing.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (AfxReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
