/*
 * Relays what happens in a list view to its parent or grandparent window. The one-byte kind stored
 * by SetStyleType decides in each handler who is told, with which message and with what payload.
 * Reports are sent, not posted, so the strings and structures they point to live on the handler's
 * stack and must be copied by the receiver before it returns. A drag starts in OnMouseMove and
 * runs in TrackDrag's own message loop until the button is released. Rows of owner-drawn lists are
 * painted by DrawItem, which shortens each cell's text to its column with ShortenText.
 */
#include "controls/lists/QevListCtrlBase.h"

#include <vector>

#include "controls/res/resource.h"
#include "core/base/ComponentRecords.h"

namespace {
// Both bitmaps are strips cut into images 16 pixels wide; the bitmap's width gives the number of
// images.
constexpr UINT kCheckBitmap = 28604;
constexpr UINT kPictureBitmap = 28601;
constexpr UINT kDragInsideCursor = IDC_LIST_DRAG_INSIDE;
constexpr UINT kDragOutsideCursor = IDC_LIST_DRAG_OUTSIDE;

// The drag cursors come from the program's resources; without them the arrow shows.
void SetDragCursor(HINSTANCE module, UINT id) {
  // LoadCursor hands out shared cursors, so loading one at each mouse move leaks nothing and
  // nothing has to be destroyed.
  HCURSOR cursor = ::LoadCursor(module, MAKEINTRESOURCE(id));
  ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
}
}  // namespace

IMPLEMENT_DYNCREATE(CQevListCtrlBase, CListCtrl)

BEGIN_MESSAGE_MAP(CQevListCtrlBase, CListCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
  ON_WM_MOUSEMOVE()
  ON_WM_CHAR()
END_MESSAGE_MAP()

UINT CQevListCtrlBase::DragDataMessage() {
  // The system gives the same number to every window that registers this exact string, so
  // receivers must register it too; the static asks only once.
  static const UINT message = RegisterWindowMessage("Compile Drag Data");
  return message;
}

CQevListCtrlBase::CQevListCtrlBase() = default;

// Covers records added without a window or after its destruction; after OnDestroy the array is
// already empty.
CQevListCtrlBase::~CQevListCtrlBase() { FreeOwnedRecords(); }

BOOL CQevListCtrlBase::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CListCtrl::Create(dwStyle, rect, pParentWnd, nID);
}

// The array holds void pointers, so each record must have been stored as a CObject pointer for the
// cast and the virtual destructor to work. Emptying the array makes a second call harmless.
void CQevListCtrlBase::FreeOwnedRecords() {
  for (INT_PTR i = 0; i < m_ownedRecords.GetSize(); ++i) delete static_cast<CObject*>(m_ownedRecords[i]);
  m_ownedRecords.RemoveAll();
}

// Before the window exists only the kind is kept, and OnCreate does not catch up on the rest. Call
// this after creation to get the kind's images and extended style.
void CQevListCtrlBase::SetStyleType(BYTE kind) {
  m_kind = kind;
  if (!m_hWnd) return;
  m_imageList.DeleteImageList();
  if (IsCheckList()) {
    m_imageList.Create(kCheckBitmap, 16, 0, RGB(255, 255, 255));
    SetImageList(&m_imageList, LVSIL_SMALL);
    return;
  }
  // Only kinds 21 and 22 look at m_customBitmapId, and zero there means the default bitmap; set it
  // before calling this.
  const UINT bitmap = (kind == 21 || kind == 22) && m_customBitmapId ? m_customBitmapId : kPictureBitmap;
  if (m_imageList.Create(bitmap, 16, 0, RGB(0, 128, 128))) SetImageList(&m_imageList, LVSIL_SMALL);
  const bool fullRow = kind == 20 || kind == 21 || kind == 22;
  // A mask of -1 covers all extended style bits, so the style given replaces the former ones: a
  // list has either full-row selection or movable headers.
  SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(-1),
              fullRow ? LVS_EX_FULLROWSELECT : LVS_EX_HEADERDRAGDROP);
}

// Text longer than the buffer is cut, so reports and check lists carry at most that much of it.
CString CQevListCtrlBase::FirstColumnText(int item) {
  char buffer[256] = "";
  GetItemText(item, 0, buffer, 255);
  return buffer;
}

int CQevListCtrlBase::GetCheckedItems(CPtrArray& out) {
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    LVITEM lv{};
    lv.mask = LVIF_IMAGE | LVIF_PARAM;
    lv.iItem = i;
    if (!GetItem(&lv) || lv.iImage != 1) continue;
    auto* pair = new StringIntPair;
    pair->text = FirstColumnText(i);
    pair->value = static_cast<int>(lv.lParam);
    out.Add(pair);
  }
  // Entries that were already in the array count too: two old ones and three checked items give 5.
  return static_cast<int>(out.GetSize());
}

int CQevListCtrlBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CListCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_imageList.GetSafeHandle()) m_imageList.Create(kCheckBitmap, 16, 0, RGB(255, 0, 0));
  // Movable headers are the starting style; SetStyleType changes it to full-row selection for
  // kinds 20, 21 and 22.
  SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(-1), LVS_EX_HEADERDRAGDROP);
  return 0;
}

void CQevListCtrlBase::OnDestroy() {
  FreeOwnedRecords();
  CListCtrl::OnDestroy();
}

void CQevListCtrlBase::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  *pResult = 0;
  CWnd* parent = GetParent();
  // Only an item that gains focus and selection in the same change is reported. Deselection, focus
  // alone and image changes made by SetCheck drop out here, as does index -1, which stands for all
  // items.
  if (change->uNewState != (LVIS_FOCUSED | LVIS_SELECTED) || change->iItem == -1 || !parent) return;
  const LPARAM data = static_cast<LPARAM>(GetItemData(change->iItem));
  switch (m_kind) {
    case 17:
      if (CWnd* grand = parent->GetParent()) grand->SendMessage(kReportMessage, 17, data);
      return;
    case 21:
      parent->SendMessage(kReportMessage, 21, data);
      return;
    case 2:
    case 22:
      return;
    case 4:
    case 8: {
      CString text = FirstColumnText(change->iItem);
      // The kind travels in the low word and the low 16 bits of the item data in the high word:
      // kind 4 with data 0x12345 gives 0x23450004.
      parent->SendMessage(kReportMessage, MAKEWPARAM(m_kind, LOWORD(data)), reinterpret_cast<LPARAM>(&text));
      return;
    }
    default: {
      CString text = FirstColumnText(change->iItem);
      parent->SendMessage(kReportMessage, m_kind, reinterpret_cast<LPARAM>(&text));
      return;
    }
  }
}

// Works on the selection mark, not on the item under the pointer, so that OnMouseMove can also
// call it after a drag.
void CQevListCtrlBase::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CListCtrl::OnLButtonDblClk(nFlags, point);
  CWnd* parent = GetParent();
  const int mark = GetSelectionMark();
  if (!parent || mark == -1) return;
  const LPARAM data = static_cast<LPARAM>(GetItemData(mark));
  switch (m_kind) {
    case 1:
    case 8:
      parent->SendMessage(kReportMessage, WM_LBUTTONDBLCLK, 10);
      break;
    case 2:
      parent->SendMessage(kReportMessage, 2, data);
      break;
    case 4:
    case 16: {
      CString text = FirstColumnText(mark);
      parent->SendMessage(kReportMessage, WM_LBUTTONDBLCLK, reinterpret_cast<LPARAM>(&text));
      break;
    }
    case 17:
      if (CWnd* grand = parent->GetParent()) grand->SendMessage(kReportMessage, WM_LBUTTONDBLCLK, data);
      break;
    case 18:
    case 19: {
      LVITEM lv{};
      lv.mask = LVIF_IMAGE | LVIF_PARAM;
      lv.iItem = mark;
      GetItem(&lv);
      // The same registered message carries check mark changes from SetCheck; the receiver tells
      // them apart by wParam, which there is the parent's pointer.
      parent->SendMessage(DragDataMessage(), WM_LBUTTONDBLCLK, reinterpret_cast<LPARAM>(&lv));
      break;
    }
    case 21:
      parent->SendMessage(kReportMessage, WM_LBUTTONDBLCLK, data);
      // The point is still in the list's client coordinates, not the parent's.
      parent->SendMessage(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
      break;
    case 22:
      parent->SendMessage(kReportMessage, 22, data);
      break;
    case 23:
      parent->SendMessage(kReportMessage, 23, 0);
      break;
    default:
      break;
  }
}

void CQevListCtrlBase::SetCheck(int item, int state) {
  LVITEM lv{};
  lv.mask = LVIF_IMAGE | LVIF_PARAM;
  lv.iItem = item;
  if (!GetItem(&lv)) return;
  // A negative state toggles: image 1 becomes 0, and any other image becomes 1.
  lv.iImage = state < 0 ? (lv.iImage == 1 ? 0 : 1) : state;
  // Only the image is written back. The mask is widened again afterwards so that the receiver may
  // also read the item data.
  lv.mask = LVIF_IMAGE;
  SetItem(&lv);
  lv.mask = LVIF_IMAGE | LVIF_PARAM;
  if (CWnd* parent = GetParent())
    parent->SendMessage(DragDataMessage(), reinterpret_cast<WPARAM>(parent), reinterpret_cast<LPARAM>(&lv));
}

// The toggle comes before the base handler, so the parent hears of the check mark before any
// selection change the click causes.
void CQevListCtrlBase::OnLButtonDown(UINT nFlags, CPoint point) {
  if (CWnd* parent = GetParent()) parent->SendMessage(kReportMessage, 24, 0);
  if (IsCheckList()) {
    UINT flags = 0;
    const int item = HitTest(point, &flags);
    bool toggle = item != -1;
    // Kind 18 toggles on a click anywhere on the item, kind 19 only on its icon.
    if (toggle && m_kind == 19) {
      CRect icon;
      toggle = GetItemRect(item, &icon, LVIR_ICON) && icon.PtInRect(point);
    }
    if (toggle) SetCheck(item, -1);
  }
  CListCtrl::OnLButtonDown(nFlags, point);
}

void CQevListCtrlBase::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (IsCheckList()) {
    if (nChar == VK_SPACE) {
      const int mark = GetSelectionMark();
      if (mark == -1) return;
      SetCheck(mark, -1);
    } else if (nChar == 'A' && (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0)) {
      // Ctrl+A checks all items and Shift+A unchecks them; with both held Ctrl wins. SetCheck
      // sends one message per item, even for items already in that state.
      const int state = GetKeyState(VK_CONTROL) < 0 ? 1 : 0;
      for (int i = 0, n = GetItemCount(); i < n; ++i) SetCheck(i, state);
    }
  } else if (m_kind == 20) {
    CWnd* parent = GetParent();
    if (CWnd* grand = parent ? parent->GetParent() : nullptr) {
      // The list itself does not see the key, and lParam carries the grandparent's pointer instead
      // of the usual key flags.
      grand->SendMessage(WM_KEYDOWN, nChar, reinterpret_cast<LPARAM>(grand));
      return;
    }
  } else if (m_kind == 21) {
    CWnd* parent = GetParent();
    // Codes 0x20 to 0x29 are the space bar, paging, Home, End, arrow and Select keys; they stay
    // with the list. Other keys go to the view as well as to the list.
    if (parent && parent->IsKindOf(RUNTIME_CLASS(CView)) && !(nChar >= 0x20 && nChar <= 0x29))
      parent->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
  }
  CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Kind 20 gives its characters away, so the list's search by typing does not run; kind 21 sends a
// copy to the active frame and keeps its own.
void CQevListCtrlBase::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_kind == 20) {
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CHAR, nChar, reinterpret_cast<LPARAM>(this));
    return;
  }
  if (m_kind == 21) {
    CWnd* main = AfxGetMainWnd();
    if (main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
      if (CFrameWnd* active = static_cast<CFrameWnd*>(main)->GetActiveFrame())
        active->SendMessage(WM_CHAR, nChar, MAKELPARAM(nRepCnt, nFlags));
    }
  }
  CListCtrl::OnChar(nChar, nRepCnt, nFlags);
}

void CQevListCtrlBase::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_kind == 20) {
    CWnd* parent = GetParent();
    // The coordinates are sent as zero, so a receiver that needs the position must ask for the
    // cursor.
    if (CWnd* grand = parent ? parent->GetParent() : nullptr) grand->SendMessage(WM_RBUTTONUP, 0, 0);
    return;
  }
  CListCtrl::OnRButtonDown(nFlags, point);
}

void CQevListCtrlBase::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bDragEnabled && (nFlags & MK_LBUTTON) && m_kind != 4 && m_kind != 16 && m_kind != 17 && m_kind != 21) {
    const int mark = GetSelectionMark();
    if (mark != -1 && (GetItemState(mark, LVIS_SELECTED) & LVIS_SELECTED)) {
      // TRUE from an override of TrackDrag makes the drag act like a double click; the base
      // version returns FALSE.
      if (TrackDrag(nFlags, point)) OnLButtonDblClk(nFlags, point);
      return;
    }
  }
  CListCtrl::OnMouseMove(nFlags, point);
}

// The window rectangle is taken once, in screen coordinates, and the loop ends as soon as the
// capture is lost. Other messages are still dispatched, so painting and timers go on during the
// drag.
BOOL CQevListCtrlBase::TrackDrag(UINT, CPoint point) {
  CRect window;
  GetWindowRect(&window);
  CPoint start = point;
  ClientToScreen(&start);
  CPoint last = start;
  SetCapture();
  HINSTANCE module = AfxGetResourceHandle();
  while (GetCapture() == this) {
    MSG msg;
    // WM_QUIT is posted again so that the program's outer loop ends too.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN ||
        (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
      if (msg.message != WM_KEYDOWN) ::GetCursorPos(&last);
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      ::GetCursorPos(&last);
      if (window.PtInRect(last)) {
        SetDragCursor(module, kDragInsideCursor);
      } else {
        SetDragCursor(module, kDragOutsideCursor);
        // Only kind 8 reports drags: wParam 0 for each move outside the list, 1 for the drop, with
        // a pointer to the screen position.
        if (m_kind == 8)
          if (CWnd* parent = GetParent()) parent->SendMessage(DragDataMessage(), 0, reinterpret_cast<LPARAM>(&last));
      }
      continue;
    }
    if (msg.message == WM_KEYDOWN) continue;
    ::DispatchMessage(&msg);
  }
  // The capture is given back before the drop is reported, so the parent may take the mouse
  // itself.
  ReleaseCapture();
  // The drop counts when it lies outside the list and the cursor really moved (both screen
  // positions, the drop's and the drag's start).
  if (!window.PtInRect(last) && last.x != start.x && last.y != start.y && m_kind == 8) {
    if (CWnd* parent = GetParent()) parent->SendMessage(DragDataMessage(), 1, reinterpret_cast<LPARAM>(&last));
  } else {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  }
  return FALSE;
}

// ---- Owner-drawn rows ----

CString CQevListCtrlBase::ShortenText(CDC* pDC, const CString& text, int width) {
  if (pDC->GetTextExtent(text).cx <= width) return text;
  // Byte offsets of the ends of the characters.
  std::vector<int> ends;
  const int length = text.GetLength();
  for (int i = 0; i < length;) {
    // A lead byte at the very end of the text has no partner and counts as one character.
    i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < length ? 2 : 1;
    ends.push_back(i);
  }
  for (size_t n = ends.size(); n > 0; --n) {
    if (pDC->GetTextExtent(text.Left(ends[n - 1])).cx > width) continue;
    // If 7 characters fit, 3 are kept before the dots; if 4 fit, only the dots remain; if 2 fit,
    // the first character is kept.
    const size_t keep = n <= 3 ? 1 : n - 4;
    return keep == 0 ? CString("...") : text.Left(ends[keep - 1]) + "...";
  }
  return text;
}

void CQevListCtrlBase::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* pDC = CDC::FromHandle(dis->hDC);
  const int saved = pDC->SaveDC();
  const int item = static_cast<int>(dis->itemID);
  CRect row(dis->rcItem);
  if (dis->itemState & ODS_FOCUS) pDC->DrawFocusRect(&row);
  LVITEM lv{};
  char first[261] = "";
  lv.mask = LVIF_IMAGE | LVIF_TEXT;
  lv.iItem = item;
  lv.pszText = first;
  lv.cchTextMax = 260;
  GetItem(&lv);
  CRect icon;
  GetItemRect(item, &icon, LVIR_ICON);
  const int iconOffset = icon.right;
  pDC->FillSolidRect(&row, GetBkColor());
  CImageList* images = GetImageList(LVSIL_SMALL);
  // An index outside the image list means no image, and the selection frame then starts at the
  // row's left edge.
  const bool imageDrawn = images && lv.iImage >= 0 && lv.iImage < images->GetImageCount();
  if (imageDrawn) images->Draw(pDC, lv.iImage, row.TopLeft(), ILD_TRANSPARENT);
  LVCOLUMN column{};
  column.mask = LVCF_WIDTH;
  GetColumn(0, &column);
  if (dis->itemState & ODS_SELECTED) {
    const int left = row.left + (imageDrawn ? 16 : 0);
    const int textWidth = pDC->GetTextExtent(first).cx;
    // With an offset of 20 and text 60 wide the frame is 20 + 60 + 10 = 90 wide, or 80 if the
    // column is only 80 wide.
    const int frameWidth = std::min(iconOffset + textWidth + iconOffset / 2, column.cx);
    CBrush frame(RGB(218, 218, 218));
    CRect label(left, row.top, left + frameWidth, row.bottom);
    pDC->FrameRect(&label, &frame);
  } else {
    pDC->FillSolidRect(&row, GetBkColor());
  }
  // The fill of an unselected row has just covered the image, so it is drawn again.
  if (imageDrawn) images->Draw(pDC, lv.iImage, row.TopLeft(), ILD_TRANSPARENT);

  const COLORREF before = pDC->SetTextColor(GetTextColor());
  pDC->SetBkMode(TRANSPARENT);
  const int hot = static_cast<int>(SendMessage(LVM_GETHOTITEM));
  int x = row.left + iconOffset;
  CString text = first;
  // The loop ends at the first empty cell, so a column is drawn only if all columns to its left
  // have text.
  for (int col = 0; !text.IsEmpty(); ++col) {
    column.mask = LVCF_WIDTH;
    if (!GetColumn(col, &column)) break;
    const int margin = col == 0 ? 4 : 6;
    int available = column.cx - margin;
    // The first column gives up the icon's width. In a row starting at 0, with width 120 and
    // offset 20, 120 - 4 - 20 = 96 pixels remain, and x moves from 20 to 120, the column's right
    // edge.
    if (x == iconOffset) available -= iconOffset;
    const CString shown = ShortenText(pDC, text, available);
    CRect clip(x, row.top, x + available, row.bottom);
    pDC->ExtTextOut(x + margin, row.top + 2, ETO_CLIPPED, &clip, shown, shown.GetLength(), nullptr);
    x += available + margin;
    // On the hot item only the first column has the list's text colour; the rest uses the colour
    // the device context came with.
    if (col == 0 && item == hot) pDC->SetTextColor(before);
    char next[261] = "";
    if (GetItemText(item, col + 1, next, 260) <= 0) break;
    text = next;
  }
  pDC->RestoreDC(saved);
}
