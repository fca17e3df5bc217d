// The control wrappers' members that do more than send one message: creation, owner-draw
// dispatch, bitmap buttons, drag lists and tooltips.
#include "platform/afx/controls/Controls.h"

#include "platform/afx/app/AfxState.h"
#include "platform/controls/lists/DragListInternal.h"
#include "platform/controls/controls.h"

// Supplies the parts of the control classes that need several steps or a window class name.
// Creation passes the control's class to CWnd, and messages sent back by the parent are sorted in
// OnChildNotify and handed to virtual handlers whose defaults do little or nothing. Drag lists
// take a second route: a handler registered for the window calls OnDragListMessage, which picks
// the virtual member for each stage of a drag. The tooltip members share FillInToolInfo, so that a
// tool added under one window and id is found again under the same pair.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CDragListBox, CListBox)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

// ---- CStatic, CButton ----

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_STATIC, lpszText, dwStyle, rect, pParentWnd, nID);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // TRUE tells the caller that the message was dealt with; the base class sees only what the
  // helper did not take.
  if (AfxReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_BUTTON, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (AfxReflectDrawItem(*this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- CBitmapButton ----

BOOL CBitmapButton::LoadBitmaps(LPCSTR up, LPCSTR down, LPCSTR focus, LPCSTR disabled) {
  // The old pictures go first, so after a failed load the button has lost them as well. It also
  // means that a picture not named in this call ends up empty and isn't left over from the last
  // one.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!up || !m_bitmap.LoadBitmap(up)) return FALSE;  // the up picture is required
  BOOL all = TRUE;
  if (down && !m_bitmapSel.LoadBitmap(down)) all = FALSE;
  if (focus && !m_bitmapFocus.LoadBitmap(focus)) all = FALSE;
  if (disabled && !m_bitmapDisabled.LoadBitmap(disabled)) all = FALSE;
  return all;
}

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled) {
  // An id of 0 becomes null, which the string overload reads as "not given". For the up picture
  // that means failure, for the others that they are left out.
  auto name = [](UINT id) { return id ? MAKEINTRESOURCE(id) : static_cast<LPCSTR>(nullptr); };
  return LoadBitmaps(name(up), name(down), name(focus), name(disabled));
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
  // The button must be attached first, as its text supplies the resource names: "OK" gives OKU,
  // OKD, OKF and OKX. A later FALSE leaves it attached.
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  CString name;
  GetWindowText(name);
  if (name.IsEmpty()) return FALSE;
  CString up = name + "U", down = name + "D", focus = name + "F", disabled = name + "X";
  if (!m_bitmap.LoadBitmap(up)) return FALSE;
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  // The other pictures are optional.
  m_bitmapSel.LoadBitmap(down);
  m_bitmapFocus.LoadBitmap(focus);
  m_bitmapDisabled.LoadBitmap(disabled);
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  BITMAP bm{};
  // Without a picture there is no size to take, so the window stays as it is.
  if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&bm)) return;
  SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (!lpDIS) return;
  CBitmap* pick = &m_bitmap;
  UINT state = lpDIS->itemState;
  // The order decides when several flags are set: a button both pressed and focused shows the down
  // picture. A state whose picture is missing falls to the next test, so pressed and focused
  // without a down picture shows the focused one, and with neither the up picture.
  if ((state & ODS_SELECTED) && m_bitmapSel.GetSafeHandle()) pick = &m_bitmapSel;
  else if ((state & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle()) pick = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle()) pick = &m_bitmapDisabled;
  if (!pick->GetSafeHandle()) return;
  HDC mem = CreateCompatibleDC(lpDIS->hDC);
  HGDIOBJ old = SelectObject(mem, pick->GetSafeHandle());
  const RECT& r = lpDIS->rcItem;
  // Copied from the picture's top left corner without scaling, so a button larger than its picture
  // is not filled by it. SizeToContent makes the two match.
  BitBlt(lpDIS->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
  // The picture must be out of the DC before the DC goes: it belongs to its CBitmap, and a bitmap
  // still selected can't be selected elsewhere or deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// ---- CEdit ----

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_EDIT, nullptr, dwStyle, rect, pParentWnd, nID);
}

int AfxGetEditLine(const CWnd* pEdit, int nIndex, LPSTR lpszBuffer, int nMaxLength) {
  if (!lpszBuffer || nMaxLength <= 0) return 0;
  // EM_GETLINE reads the buffer size from the first WORD, so the size is capped at 0xFFFF: a
  // buffer of 100000 bytes is announced as 65535. memcpy is used since a char buffer need not be
  // aligned for a WORD.
  WORD size = static_cast<WORD>(std::min(nMaxLength, 0xFFFF));
  if (nMaxLength >= static_cast<int>(sizeof size)) memcpy(lpszBuffer, &size, sizeof size);
  else lpszBuffer[0] = static_cast<char>(nMaxLength);
  return static_cast<int>(pEdit->SendMessage(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}

int CEdit::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const {
  return AfxGetEditLine(this, nIndex, lpszBuffer, nMaxLength);
}

// ---- CListBox ----

namespace {
// Reads the text of a list's item whose length the list told (negative: no such item). Lists
// without strings copy their item data, which can be longer than its "length".
template <class Read>
void ReadItemText(CString& out, int len, Read read) {
  // LB_ERR and CB_ERR are negative, so a bad index gives an empty string and no read.
  if (len < 0) {
    out.Empty();
    return;
  }
  // The extra room is for lists that copy a pointer-sized item value instead of text. With 8-byte
  // pointers a length of 5 asks for 14 chars: 5, 8 and 1 for the null.
  LPSTR buf = out.GetBuffer(len + static_cast<int>(sizeof(ULONG_PTR)) + 1);
  int got = read(buf);
  // The count returned by the read sets the final length, not the one asked for before it; a
  // failed read leaves the string empty.
  out.ReleaseBuffer(got < 0 ? 0 : got);
}

// Hands the owner-draw messages that lists and combos get back from their parent to the
// control's virtual handlers; false for any other message.
template <class Ctrl>
bool ReflectOwnerDrawItem(Ctrl& ctrl, UINT message, LPARAM lParam, LRESULT* r) {
  // r must not be null, so the callers pass a local variable. Only WM_COMPAREITEM has a result of
  // its own, the order of the two items; the others answer TRUE for handled.
  switch (message) {
    case WM_DRAWITEM: ctrl.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); *r = TRUE; return true;
    case WM_MEASUREITEM: ctrl.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); *r = TRUE; return true;
    case WM_COMPAREITEM: *r = ctrl.CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)); return true;
    case WM_DELETEITEM: ctrl.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); *r = TRUE; return true;
  }
  return false;
}
}  // namespace

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTBOX, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const {
  // The lambda calls the overload with a raw buffer, which ReadItemText has sized beforehand.
  ReadItemText(rString, GetTextLen(nIndex), [&](LPSTR buf) { return GetText(nIndex, buf); });
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}
// -1 leaves the key to the list's default action, so a class that overrides nothing keeps the
// normal keyboard behaviour.
int CListBox::VKeyToItem(UINT, UINT) { return -1; }
int CListBox::CharToItem(UINT, UINT) { return -1; }

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The result is collected in a local variable because pResult may be null. For both key messages
  // the low word of wParam is the key and the high word the caret's item.
  LRESULT r = 0;
  if (message == WM_VKEYTOITEM)
    r = VKeyToItem(LOWORD(wParam), HIWORD(wParam));
  else if (message == WM_CHARTOITEM)
    r = CharToItem(LOWORD(wParam), HIWORD(wParam));
  else if (!ReflectOwnerDrawItem(*this, message, lParam, &r))
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  if (pResult) *pResult = r;
  return TRUE;
}

// ---- CDragListBox ----

CDragListBox::~CDragListBox() {
  // The handler captures this, so it must be gone before the object is; otherwise a later drag
  // would call into freed memory.
  if (m_hWnd) qctl::SetDragListHandler(m_hWnd, nullptr);
}

BOOL CDragListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The drag list starts in PreSubclassWindow, which creation calls too.
  return CListBox::Create(dwStyle, rect, pParentWnd, nID);
}

void CDragListBox::PreSubclassWindow() {
  // The base goes first, then the window is made a drag list, and only if that works is a handler
  // set. Creating and subclassing both come through here, so either way the list becomes
  // draggable.
  CListBox::PreSubclassWindow();
  if (!::MakeDragList(m_hWnd)) return;
  // The list's drag notifications come to this object, whatever its parent does with them.
  qctl::SetDragListHandler(m_hWnd, [this](const DRAGLISTINFO& info) { return OnDragListMessage(info); });
}

LRESULT CDragListBox::OnDragListMessage(const DRAGLISTINFO& info) {
  CPoint pt(info.ptCursor.x, info.ptCursor.y);
  switch (info.uNotification) {
    case DL_BEGINDRAG: return BeginDrag(pt);
    case DL_CANCELDRAG: CancelDrag(pt); return 0;
    case DL_DRAGGING: return Dragging(pt);
    // The notification doesn't name the dragged item, so the current selection stands for it; it
    // is read at the drop, before Dropped changes the list.
    case DL_DROPPED: Dropped(GetCurSel(), pt); return 0;
  }
  return 0;
}

int CDragListBox::ItemFromPt(CPoint pt, BOOL bAutoScroll) const { return ::LBItemFromPt(m_hWnd, pt, bAutoScroll); }

BOOL CDragListBox::BeginDrag(CPoint pt) {
  // Forgets the mark of an earlier drag, so that DrawInsert doesn't take the first item for one
  // already drawn.
  m_nLast = -1;
  DrawInsert(ItemFromPt(pt));
  return TRUE;
}

void CDragListBox::CancelDrag(CPoint) { DrawInsert(-1); }

UINT CDragListBox::Dragging(CPoint pt) {
  int item = ItemFromPt(pt);
  DrawInsert(item);
  // Off the items ItemFromPt gives -1 and the cursor shows that a drop has no effect there, in
  // line with Dropped, which ignores such a point.
  return item >= 0 ? DL_MOVECURSOR : DL_STOPCURSOR;
}

void CDragListBox::Dropped(int nSrcIndex, CPoint pt) {
  // The mark is erased before the items move, while its position still fits the list.
  DrawInsert(-1);
  int dest = ItemFromPt(pt);
  // Dropped on itself or just below itself: the order does not change.
  if (nSrcIndex < 0 || dest < 0 || dest == nSrcIndex || dest == nSrcIndex + 1) return;
  CString text;
  GetText(nSrcIndex, text);
  DWORD_PTR data = GetItemData(nSrcIndex);
  DeleteString(static_cast<UINT>(nSrcIndex));
  // Removing the source shifts the later items down by one. Moving A in A B C D onto D: source 0,
  // destination 3, which becomes 2 after the deletion, so inserting there gives B C A D, with A
  // just before D.
  if (nSrcIndex < dest) --dest;
  dest = InsertString(dest, text);
  // The data is tied to the item and went with the deleted one, so it is set again at the index
  // the insertion returned.
  SetItemData(dest, data);
  SetCurSel(dest);
}

void CDragListBox::DrawInsert(int nItem) {
  // Called for each mouse move of a drag; skipping an unchanged item avoids flicker. -1 erases the
  // mark.
  if (m_nLast == nItem) return;
  ::DrawInsert(::GetParent(m_hWnd), m_hWnd, nItem);
  m_nLast = nItem;
}

// ---- CComboBox ----

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_COMBOBOX, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  // Shares the sizing and error rules of list boxes, as combo boxes report their text lengths and
  // errors in the same way.
  ReadItemText(rString, GetLBTextLen(nIndex), [&](LPSTR buf) { return GetLBText(nIndex, buf); });
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  if (!ReflectOwnerDrawItem(*this, message, lParam, &r)) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  if (pResult) *pResult = r;
  return TRUE;
}

// ---- CScrollBar ----

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_SCROLLBAR, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CScrollBar::GetScrollLimit() {
  SCROLLINFO si{};
  GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
  // The page covers nPage positions, the last of which may reach nMax. For a range of 0 to 100 and
  // a page of 10 the limit is 100 - 9 = 91. A page of 0 or 1 takes nothing off, thanks to the
  // lower bound of 0.
  return si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0);
}

// ---- CToolTipCtrl ----

CToolTipCtrl::~CToolTipCtrl() { DestroyWindow(); }

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) { return CreateEx(pParentWnd, dwStyle, 0); }

BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx) {
  BOOL ok = CWnd::CreateEx(dwStyleEx, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, AfxHwndOf(pParentWnd), nullptr, nullptr);
  // A tooltip is a popup, not a child, so its owner is recorded separately, and only once the
  // window exists.
  if (ok) SetOwner(pParentWnd);
  return ok;
}

void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  // Clears the whole struct, so callers must set the text and rectangle after this call, not
  // before.
  ti = TOOLINFO{};
  ti.cbSize = sizeof ti;
  HWND hwnd = AfxHwndOf(pWnd);
  if (nIDTool == 0) {
    // The whole window is the tool; it is held by its parent.
    ti.hwnd = ::GetParent(hwnd);
    // TTF_IDISHWND says that uId is a window handle. A button in a dialog added with id 0 is held
    // as the dialog and the button's handle; with id 3 it is held as the button and 3.
    ti.uFlags = TTF_IDISHWND;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
  } else {
    ti.hwnd = hwnd;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  return AddTool(pWnd, MAKEINTRESOURCE(nIDText), lpRectTool, nIDTool);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  if (!pWnd) return FALSE;
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // Without a rectangle it stays empty, which suits a tool that is a whole window.
  if (lpRectTool) ti.rect = *lpRectTool;
  ti.lpszText = const_cast<LPSTR>(lpszText);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // Zeroed, so a tool that is not found or has no text gives an empty string.
  char buf[1024] = {};
  ti.lpszText = buf;
  SendMessage(TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  str = buf;
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& ToolInfo, CWnd* pWnd, UINT_PTR nIDTool) const {
  // Saved first because FillInToolInfo clears the struct, which would lose the caller's buffer.
  LPSTR text = ToolInfo.lpszText;
  FillInToolInfo(ToolInfo, pWnd, nIDTool);
  ToolInfo.lpszText = text;  // the caller's buffer, if any
  return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&ToolInfo)));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRect) ti.rect = *lpRect;
  SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const {
  TTHITTESTINFO hti{};
  hti.hwnd = AfxHwndOf(pWnd);
  hti.pt = pt;
  // The size must be set in the inner struct before sending, as the control uses it to tell which
  // layout it is filling.
  hti.ti.cbSize = sizeof(TOOLINFO);
  if (!SendMessage(TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hti))) return FALSE;
  // Written only on a hit, so after FALSE the caller's struct is unchanged. Passing null asks just
  // whether there is a tool at the point.
  if (lpToolInfo) *lpToolInfo = hti.ti;
  return TRUE;
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = const_cast<LPSTR>(lpszText);
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  // The id travels as a resource pointer value in place of a text, and the string overload passes
  // it on without reading it.
  UpdateTipText(MAKEINTRESOURCE(nIDText), pWnd, nIDTool);
}
