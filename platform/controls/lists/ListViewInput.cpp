// The list view's input: clicks that select (Ctrl adds, Shift extends from the selection
// mark), check boxes, drags, the keyboard's navigation and type-ahead search, and the
// in-place label editor.
#include <algorithm>

#include "platform/controls/lists/ListViewInternal.h"

namespace qlv {

namespace {

constexpr UINT_PTR kEditTimer = 0x4C56;  // a slow second click on a label starts its editor
// Characters typed further apart than this begin a new search string in OnChar.
constexpr DWORD kSearchPauseMs = 1000;

// The high bit of GetKeyState is the "held" state, taken as of the message being handled and not
// as of this instant.
bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

UINT KeyFlags() {
  return (Down(VK_MENU) ? LVKF_ALT : 0) | (Down(VK_CONTROL) ? LVKF_CONTROL : 0) | (Down(VK_SHIFT) ? LVKF_SHIFT : 0);
}

// Returns the parent's answer, which the right-click path uses. The item in ht may have gone since
// the hit test, so lParam is filled in after a fresh range check and otherwise stays 0.
LRESULT NotifyActivate(HWND hwnd, State* s, UINT code, const LVHITTESTINFO& ht) {
  NMITEMACTIVATE nm{};
  nm.iItem = ht.iItem;
  nm.iSubItem = ht.iSubItem;
  nm.ptAction = ht.pt;
  nm.uKeyFlags = KeyFlags();
  if (Valid(s, ht.iItem)) nm.lParam = s->items[ht.iItem].lParam;
  return qctl::NotifyParentNm(hwnd, &nm.hdr, code);
}

LVHITTESTINFO HitAt(HWND hwnd, State* s, LPARAM lParam) {
  LVHITTESTINFO ht{};
  // The signed macros matter: with the mouse captured, a point left of or above the list has
  // negative coordinates.
  ht.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // Asking for subitems makes a point over any column of a report row count as a hit, so the
  // filter below has to take the unwanted ones out again. It clears iItem but leaves iSubItem: a
  // press on row 3, column 2 comes back as item -1, subitem 2.
  HitTest(hwnd, s, &ht, true);
  // A press beside the label of a report row without full-row selection is no hit.
  if (ht.iItem >= 0 && View(hwnd) == LVS_REPORT && !(s->exStyle & LVS_EX_FULLROWSELECT) && ht.iSubItem > 0) {
    ht.iItem = -1;
    ht.flags = LVHT_NOWHERE;
  }
  return ht;
}

// Expects a valid i. A single-selection list ignores both modifiers. Shift is tested before Ctrl,
// so Ctrl+Shift extends the range and keeps what was already selected.
void ClickSelect(HWND hwnd, State* s, int i, bool ctrl, bool shift) {
  bool multi = !(StyleOf(hwnd) & LVS_SINGLESEL);
  if (multi && shift) {
    SelectRange(hwnd, s, i, ctrl);
  } else if (multi && ctrl) {
    UINT sel = s->items[i].state & LVIS_SELECTED;
    SetItemState(hwnd, s, i, (sel ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The mark moves even when the click deselects the item, so a later Shift click extends from
    // here.
    s->mark = i;
  } else {
    SelectOnly(hwnd, s, i);
  }
}

void DeselectAll(HWND hwnd, State* s) {
  // The count is read again on each pass because SetItemState notifies the parent, which may
  // remove items. The mask holds the selected bit alone, so the focus stays where it is.
  for (int k = 0; k < Count(s); ++k)
    if (s->items[k].state & LVIS_SELECTED) SetItemState(hwnd, s, k, 0, LVIS_SELECTED);
}

// Window procedure laid over the editor's own. It finds the state through the parent list and
// passes on only for the editor recorded in s->edit; any other window falls through to
// DefWindowProc.
LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND list = GetParent(edit);
  State* s = list ? Get(list) : nullptr;
  WNDPROC old = s ? s->editOld : nullptr;
  if (!s || !old || s->edit != edit) return DefWindowProc(edit, message, wParam, lParam);
  switch (message) {
    // In a dialog, Return and Escape would otherwise go to the default and Cancel buttons and not
    // reach the editor.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProc(old, edit, message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // Escape cancels and Return commits. EndEdit destroys this window, so the old procedure
        // must not be called afterwards.
        EndEdit(list, s, wParam == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters belonging to Return and Escape are dropped, since a single-line edit
      // answers them with a beep.
      if (wParam == '\r' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The edit control handles the loss of focus first, because EndEdit destroys it. Losing the
      // focus commits the text, as Return does.
      LRESULT r = CallWindowProc(old, edit, message, wParam, lParam);
      if (IsWindow(list) && s->edit == edit) EndEdit(list, s, false);
      return r;
    }
  }
  return CallWindowProc(old, edit, message, wParam, lParam);
}

// One row less than a page, so that a row of the previous page stays in view: 10 rows per page
// give a step of 9.
int PageStep(HWND hwnd, State* s) { return std::max(1, CountPerPage(hwnd, s) - 1); }

// The item a navigation key moves the focus to, or -1 when the key does not move it.
int Target(HWND hwnd, State* s, WPARAM vk) {
  int n = Count(s);
  if (!n) return -1;
  // With no valid focus, f stays -1 so that Up and Down land on item 0, while cur gives the other
  // keys a starting point of 0.
  int f = Valid(s, s->focus) ? s->focus : -1;
  int cur = f < 0 ? 0 : f;
  int view = View(hwnd);
  RECT area = ItemArea(hwnd, s);
  int rows = std::max(1, static_cast<int>(area.bottom - area.top) / RowHeight(hwnd, s));
  int perRow = 1;
  if (view == LVS_SMALLICON || view == LVS_ICON) {
    RECT b0 = ItemBounds(hwnd, s, 0);
    // Items per row follow from the width of item 0's cell: a 300-pixel area with 75-pixel cells
    // holds 4, so Down goes from item 2 to item 6.
    perRow = std::max(1, static_cast<int>(area.right - area.left) / std::max(1, static_cast<int>(b0.right - b0.left)));
  }
  switch (vk) {
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    case VK_UP:
      if (f < 0) return 0;
      return std::max(0, cur - ((view == LVS_SMALLICON || view == LVS_ICON) ? perRow : 1));
    case VK_DOWN:
      if (f < 0) return 0;
      return std::min(n - 1, cur + ((view == LVS_SMALLICON || view == LVS_ICON) ? perRow : 1));
    case VK_LEFT:
      if (view == LVS_REPORT) return -1;
      // The list view fills columns from top to bottom, so a step sideways is a whole column of
      // rows items.
      return std::max(0, cur - (view == LVS_LIST ? rows : 1));
    case VK_RIGHT:
      if (view == LVS_REPORT) return -1;
      return std::min(n - 1, cur + (view == LVS_LIST ? rows : 1));
    case VK_PRIOR: {
      if (view != LVS_REPORT) return std::max(0, cur - (view == LVS_LIST ? rows : perRow * rows));
      int top = TopIndex(hwnd, s);
      // The first press goes to the top visible row and further presses go back by a page. With
      // row 20 on top and 10 rows per page, focus 25 moves to 20, then to 11.
      return cur > top ? top : std::max(0, cur - PageStep(hwnd, s));
    }
    case VK_NEXT: {
      if (view != LVS_REPORT) return std::min(n - 1, cur + (view == LVS_LIST ? rows : perRow * rows));
      // The last fully visible row, limited to the last item. With row 20 on top and 10 rows per
      // page it is 29; from there the next press moves to 38.
      int bottom = std::min(n - 1, TopIndex(hwnd, s) + std::max(1, CountPerPage(hwnd, s)) - 1);
      return cur < bottom ? bottom : std::min(n - 1, cur + PageStep(hwnd, s));
    }
  }
  return -1;
}

}  // namespace

// A left press records downItem and downPt and sets lDown; a later move turns it into a drag, or
// the release turns it into a click. Notifications and focus changes run the parent's code, which
// may destroy the list, hence the IsWindow tests between steps.
LRESULT OnMouse(HWND hwnd, State* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A new press cancels a label edit that is still waiting, so the second press of a double
      // click does not open the editor.
      KillTimer(hwnd, kEditTimer);
      // Read before the focus is taken below: a click that merely brings the focus to the list
      // must not count as the second click on a label.
      bool hadFocus = GetFocus() == hwnd;
      if (s->edit) EndEdit(hwnd, s, false);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      LVHITTESTINFO ht = HitAt(hwnd, s, lParam);
      bool ctrl = (wParam & MK_CONTROL) != 0, shift = (wParam & MK_SHIFT) != 0;
      if (message == WM_LBUTTONDBLCLK) {
        // This branch returns without setting lDown, so the release after a double click sends no
        // further NM_CLICK.
        s->editOnUp = false;
        if (ht.iItem >= 0 && (ht.flags & LVHT_ONITEMSTATEICON) && (s->exStyle & LVS_EX_CHECKBOXES)) {
          ToggleCheck(hwnd, s, ht.iItem);
        } else if (ht.iItem >= 0) {
          ClickSelect(hwnd, s, ht.iItem, ctrl, shift);
        }
        if (!IsWindow(hwnd)) return 0;
        NotifyActivate(hwnd, s, NM_DBLCLK, ht);
        if (IsWindow(hwnd) && ht.iItem >= 0) NotifyActivate(hwnd, s, LVN_ITEMACTIVATE, ht);
        return 0;
      }
      s->lDown = true;
      s->dragStarted = false;
      s->downItem = ht.iItem;
      s->downPt = ht.pt;
      s->editOnUp = false;
      if (ht.iItem >= 0 && (ht.flags & LVHT_ONITEMSTATEICON) && (s->exStyle & LVS_EX_CHECKBOXES)) {
        ToggleCheck(hwnd, s, ht.iItem);
      } else if (ht.iItem >= 0) {
        // Must be worked out before ClickSelect, which focuses and selects the item and would make
        // every first click look like a second one.
        bool wasCurrent = hadFocus && ht.iItem == s->focus && (s->items[ht.iItem].state & LVIS_SELECTED);
        ClickSelect(hwnd, s, ht.iItem, ctrl, shift);
        // This only arms the edit. The release starts the timer, and a drag in between disarms it.
        s->editOnUp = wasCurrent && !ctrl && !shift && (StyleOf(hwnd) & LVS_EDITLABELS) && (ht.flags & LVHT_ONITEMLABEL);
      } else if (!ctrl && !shift) {
        DeselectAll(hwnd, s);
      }
      // With the capture the release arrives even when the button comes up outside the list.
      if (IsWindow(hwnd)) SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The distance must exceed the system's drag size: with SM_CXDRAG at 4, a move of 4 pixels
      // is still a click and 5 is a drag.
      if (s->lDown && !s->dragStarted && s->downItem >= 0 &&
          (std::abs(pt.x - s->downPt.x) > GetSystemMetrics(SM_CXDRAG) ||
           std::abs(pt.y - s->downPt.y) > GetSystemMetrics(SM_CYDRAG))) {
        s->dragStarted = true;
        s->editOnUp = false;
        // Cleared before the parent is told, so that the release after a drag is not reported as a
        // click.
        s->lDown = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        NotifyListView(hwnd, LVN_BEGINDRAG, s->downItem, 0, s->downPt);
        return 0;
      }
      if (s->exStyle & (LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE)) {
        LVHITTESTINFO ht = HitAt(hwnd, s, lParam);
        if (ht.iItem != s->hot) {
          int old = s->hot;
          s->hot = ht.iItem;
          // Both the item left and the item entered are redrawn, since custom draw reports the hot
          // one as CDIS_HOT. InvalidateItem ignores -1.
          InvalidateItem(hwnd, s, old);
          InvalidateItem(hwnd, s, s->hot);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!s->lDown) return 0;
      s->lDown = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      // The click is reported where the button went down, so a small movement before the release
      // cannot shift it to a neighbouring item.
      LVHITTESTINFO ht = HitAt(hwnd, s, MAKELPARAM(s->downPt.x, s->downPt.y));
      // Waiting for the double-click time leaves room for a second press to kill the timer.
      if (s->editOnUp && Valid(s, s->downItem)) SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
      NotifyActivate(hwnd, s, NM_CLICK, ht);
      if (IsWindow(hwnd) && ht.iItem >= 0 && (s->exStyle & LVS_EX_ONECLICKACTIVATE))
        NotifyActivate(hwnd, s, LVN_ITEMACTIVATE, ht);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // lParam is the window that receives the capture. Losing it to another window abandons the
      // press.
      if (reinterpret_cast<HWND>(lParam) != hwnd) s->lDown = false;
      return 0;
    case WM_TIMER:
      if (wParam == kEditTimer) {
        // A window timer repeats until it is killed, and this one is meant to fire once. The item
        // is checked again because the list may have changed during the wait.
        KillTimer(hwnd, kEditTimer);
        if (s->editOnUp && Valid(s, s->downItem)) EditLabel(hwnd, s, s->downItem);
        s->editOnUp = false;
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
      if (s->edit) EndEdit(hwnd, s, false);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      LVHITTESTINFO ht = HitAt(hwnd, s, lParam);
      // A right click keeps a selection it falls into, and otherwise selects its item.
      if (ht.iItem >= 0 && !(s->items[ht.iItem].state & LVIS_SELECTED)) SelectOnly(hwnd, s, ht.iItem);
      else if (ht.iItem >= 0) SetFocusItem(hwnd, s, ht.iItem);
      else if (!(wParam & (MK_CONTROL | MK_SHIFT))) DeselectAll(hwnd, s);
      if (!IsWindow(hwnd)) return 0;
      // A double click returns before rDown is set, so its release sends neither NM_RCLICK nor
      // WM_CONTEXTMENU.
      if (message == WM_RBUTTONDBLCLK) {
        NotifyActivate(hwnd, s, NM_RDBLCLK, ht);
        return 0;
      }
      s->rDown = true;
      return 0;
    }
    case WM_RBUTTONUP: {
      if (!s->rDown) return 0;
      s->rDown = false;
      LVHITTESTINFO ht = HitAt(hwnd, s, lParam);
      // A nonzero answer to NM_RCLICK means the parent dealt with the click, and no context menu
      // message follows.
      if (NotifyActivate(hwnd, s, NM_RCLICK, ht) || !IsWindow(hwnd)) return 0;
      POINT screen = ht.pt;
      // WM_CONTEXTMENU carries screen coordinates, while the hit point is in client coordinates.
      ClientToScreen(hwnd, &screen);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(screen.x, screen.y));
      return 0;
    }
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT OnKeyDown(HWND hwnd, State* s, WPARAM vk, LPARAM lParam) {
  NMLVKEYDOWN kd{};
  kd.wVKey = static_cast<WORD>(vk);
  kd.flags = static_cast<UINT>(HIWORD(lParam));
  // The parent hears of each key first. Its answer is ignored, but it may have destroyed the list.
  qctl::NotifyParentNm(hwnd, &kd.hdr, LVN_KEYDOWN);
  if (!IsWindow(hwnd)) return 0;
  bool ctrl = Down(VK_CONTROL), shift = Down(VK_SHIFT);
  bool multi = !(StyleOf(hwnd) & LVS_SINGLESEL);
  switch (vk) {
    case VK_RETURN: {
      NMHDR nm{};
      // A nonzero answer to NM_RETURN suppresses the activation of the focused item.
      if (!qctl::NotifyParentNm(hwnd, &nm, NM_RETURN) && IsWindow(hwnd) && Valid(s, s->focus)) {
        LVHITTESTINFO ht{};
        ht.iItem = s->focus;
        NotifyActivate(hwnd, s, LVN_ITEMACTIVATE, ht);
      }
      return 0;
    }
    case VK_SPACE:
      if (!Valid(s, s->focus)) return 0;
      // With check boxes Space toggles the box and leaves the selection alone. Otherwise
      // Ctrl+Space toggles the item, and plain Space selects it if it is not selected yet.
      if (s->exStyle & LVS_EX_CHECKBOXES) {
        ToggleCheck(hwnd, s, s->focus);
      } else if (multi && ctrl) {
        UINT sel = s->items[s->focus].state & LVIS_SELECTED;
        SetItemState(hwnd, s, s->focus, sel ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        s->mark = s->focus;
      } else if (!(s->items[s->focus].state & LVIS_SELECTED)) {
        SelectOnly(hwnd, s, s->focus);
      }
      return 0;
    case VK_F2:
      if ((StyleOf(hwnd) & LVS_EDITLABELS) && Valid(s, s->focus)) EditLabel(hwnd, s, s->focus);
      return 0;
    case VK_LEFT:
    case VK_RIGHT:
      if (View(hwnd) == LVS_REPORT) {
        // In report view these keys scroll sideways and the focus stays. SB_LINEUP and SB_LINEDOWN
        // have the same values as SB_LINELEFT and SB_LINERIGHT.
        SendMessage(hwnd, WM_HSCROLL, vk == VK_LEFT ? SB_LINEUP : SB_LINEDOWN, 0);
        return 0;
      }
      break;
  }
  int target = Target(hwnd, s, vk);
  if (target < 0) return 0;
  if (multi && shift) {
    SelectRange(hwnd, s, target, ctrl);
  } else if (multi && ctrl) {
    SetFocusItem(hwnd, s, target);  // the focus moves alone; Space selects
  } else {
    SelectOnly(hwnd, s, target);
  }
  if (IsWindow(hwnd)) EnsureVisible(hwnd, s, target, false);
  return 0;
}

LRESULT OnChar(HWND hwnd, State* s, WPARAM ch) {
  if (ch < 0x20 || !Count(s)) return 0;
  DWORD now = static_cast<DWORD>(GetMessageTime());
  // The unsigned difference stays correct when the millisecond counter wraps around.
  if (now - s->searchTime > kSearchPauseMs) s->search.clear();
  s->searchTime = now;
  s->search.push_back(static_cast<char>(ch));
  // A repeated first letter steps through the items that start with it.
  bool repeat = s->search.size() > 1 && std::all_of(s->search.begin(), s->search.end(), [&](char c) { return c == s->search[0]; });
  std::string key = repeat ? s->search.substr(0, 1) : s->search;
  int n = Count(s);
  int start = Valid(s, s->focus) ? s->focus : -1;
  // A first or repeated letter starts after the focused item, to move on. A longer string starts
  // at the focused item, so that it stays while it still matches.
  int from = (s->search.size() == 1 || repeat) ? start + 1 : std::max(0, start);
  for (int k = 0; k < n; ++k) {
    // Wraps at the end: with 5 items and the focus on 4, from is 5 and the search begins at item
    // 0. After n steps the focused item itself has been tried last.
    int i = (from + k) % n;
    std::string t = ItemText(hwnd, s, i, 0);
    // Fetching a text may ask the parent, which can shorten the list during the search.
    if (!IsWindow(hwnd) || !Valid(s, i)) return 0;
    if (t.size() >= key.size() && _strnicmp(t.c_str(), key.c_str(), key.size()) == 0) {
      SelectOnly(hwnd, s, i);
      if (IsWindow(hwnd)) EnsureVisible(hwnd, s, i, false);
      return 0;
    }
  }
  return 0;
}

// Returns the editor, or null when the index is bad, the parent refuses or the window cannot be
// created. An editor already open is committed first, which may change the list, so i is checked
// after that.
HWND EditLabel(HWND hwnd, State* s, int i) {
  if (s->edit) EndEdit(hwnd, s, false);
  if (!Valid(s, i) || !IsWindow(hwnd)) return nullptr;
  // Scrolling comes before the label is measured, because the editor is placed at the label's
  // client position.
  EnsureVisible(hwnd, s, i, false);
  std::string text = ItemText(hwnd, s, i, 0);
  if (!Valid(s, i)) return nullptr;
  NMLVDISPINFO di{};
  di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  di.item.iItem = i;
  di.item.pszText = text.data();
  di.item.cchTextMax = static_cast<int>(text.size()) + 1;
  di.item.lParam = s->items[i].lParam;
  di.item.state = s->items[i].state;
  // A nonzero answer to LVN_BEGINLABELEDIT forbids the edit.
  if (qctl::NotifyParentNm(hwnd, &di.hdr, LVN_BEGINLABELEDIT) || !IsWindow(hwnd) || !Valid(s, i)) return nullptr;
  RECT st, icon, label;
  ItemParts(hwnd, s, i, &st, &icon, &label);
  // At least as wide as the label, and wider for a long text: a 60-pixel label with 80 pixels of
  // text gets a 96-pixel editor.
  int w = std::max(static_cast<int>(label.right - label.left), StringWidth(hwnd, s, text) + 16);
  HWND edit = CreateWindowEx(0, WC_EDIT, text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, label.left,
                             label.top, w, label.bottom - label.top, hwnd, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
  // Recorded before EditProc is installed, since EditProc recognises its window by this field.
  s->edit = edit;
  s->editItem = i;
  s->editOld = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  SendMessage(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  return edit;
}

void EndEdit(HWND hwnd, State* s, bool cancel) {
  // Destroying the editor and asking the parent can both lead back here; endingEdit turns such a
  // nested call into a no-op.
  if (!s->edit || s->endingEdit) return;
  s->endingEdit = true;
  HWND edit = s->edit;
  int i = s->editItem;
  std::string text = qctl::WindowText(edit);
  NMLVDISPINFO di{};
  di.item.mask = LVIF_TEXT | LVIF_PARAM;
  di.item.iItem = i;
  // A null text tells the parent that the edit was cancelled.
  di.item.pszText = cancel ? nullptr : text.data();
  di.item.cchTextMax = static_cast<int>(text.size()) + 1;
  if (Valid(s, i)) di.item.lParam = s->items[i].lParam;
  // The editor goes first, so that the parent's answer sees the list as it will be.
  s->edit = nullptr;
  s->editItem = -1;
  // The old procedure is put back before the window is destroyed, so the focus loss this causes
  // does not reach EditProc and commit again.
  SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s->editOld));
  // The list takes the focus only if the editor still had it; when the user has moved to another
  // control, the focus stays there.
  bool hadFocus = GetFocus() == edit;
  DestroyWindow(edit);
  if (hadFocus && IsWindow(hwnd)) SetFocus(hwnd);
  LRESULT accept = Valid(s, i) ? qctl::NotifyParentNm(hwnd, &di.hdr, LVN_ENDLABELEDIT) : 0;
  if (IsWindow(hwnd)) {
    // The new text is stored only if the parent answers nonzero. After a cancel its answer has no
    // effect.
    if (accept && !cancel && Valid(s, i)) {
      LVITEM lv{};
      lv.mask = LVIF_TEXT;
      lv.iItem = i;
      lv.pszText = text.data();
      SendMessage(hwnd, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&lv));
    }
    s->endingEdit = false;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

}  // namespace qlv
