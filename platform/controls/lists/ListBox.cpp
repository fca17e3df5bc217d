// The "ListBox" class: a list of strings (or of owner-drawn items with their data) with
// single, multiple or extended selection, sorting, fixed or variable owner-drawn heights,
// the keyboard and mouse of a list, and LBN_ notifications. The drop-down list of a combo
// box is a list box too (LBS_COMBOBOX): it follows the mouse and tells its combo box when
// an item was chosen or the choice abandoned.
#include <algorithm>
#include <strings.h>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/controls/lists/ListBoxInternal.h"

namespace {

// The selected flag counts in multiple and extended lists alone; a single-selection list keeps its
// choice in ListState::cur. IsSelected picks between the two.
struct Item {
  std::string text;
  // In a list without strings this is the item itself, the value given to LB_ADDSTRING. With
  // strings it starts at 0 and LB_SETITEMDATA sets it.
  ULONG_PTR data = 0;
  bool selected = false;
  // 0 means that ItemHeight falls back on the common height of the list.
  UINT height = 0;  // variable owner-draw only
};

// The indices caret, anchor and cur are -1 when there is none. Code that adds or removes items
// must move them together, as Insert, Delete and LB_SETCOUNT do, or they point at the wrong item.
struct ListState {
  std::vector<Item> items;
  // The index of the first item shown, not a pixel position; item rectangles are added up from
  // here.
  int top = 0;
  int caret = -1;   // the item with the focus rectangle
  int anchor = -1;  // where a range selection starts
  int cur = -1;     // single selection: the selected item
  HFONT font = nullptr;
  int itemHeight = 16;
  int textTop = 0;        // where the text starts inside an item (qctl::FitItems)
  bool measured = false;  // owner-draw fixed: the parent gave the height
  bool focus = false;
  // True from the button going down until it goes up or the capture or focus is lost; MouseMove
  // extends a selection while it holds.
  bool tracking = false;
  bool trackSelect = true;  // extended: the drag selects (false: Ctrl+drag that deselects)
  int horizontalExtent = 0;
  std::vector<int> tabs;
  HWND combo = nullptr;     // the combo box a drop-down list belongs to
  // Set while FitIntegralHeight resizes the window, because that brings a WM_SIZE that calls it
  // again.
  bool resizing = false;
  bool vscroll = false;     // created with WS_VSCROLL: the bar shows when needed
  // The LBS_ bits, which only creation and SetWindowLong (WM_STYLECHANGED) change: every
  // message reads them, without looking the window up again.
  DWORD listStyle = 0;
  bool redrawOff = false;   // WM_SETREDRAW FALSE: changes neither paint nor move the bar
  bool changedUnseen = false;  // something changed while redrawing was off
  std::string typed;        // keyboard search
  DWORD typedTime = 0;
};

using qctl::StyleOf;
bool OwnerDraw(DWORD st) { return (st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Decides how the lParam of the LB_ messages is read: as a pointer to text, or as a bare value to
// keep or compare.
bool HasStrings(DWORD st) { return !OwnerDraw(st) || (st & LBS_HASSTRINGS); }
bool Variable(DWORD st) { return (st & LBS_OWNERDRAWVARIABLE) != 0; }
bool MultiSel(DWORD st) { return (st & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
// LBS_NODATA: owner-drawn items without strings or data, only a count (LB_SETCOUNT).
bool NoData(DWORD st) { return (st & LBS_NODATA) && OwnerDraw(st) && !(st & LBS_HASSTRINGS); }
int Count(const ListState* s) { return static_cast<int>(s->items.size()); }

// Owner-drawn items of a drop-down list are the combo box's: its parent draws them.
HWND Owner(HWND hwnd, ListState* s) { return qctl::NotifyTarget(s->combo ? s->combo : hwnd); }
HWND ItemWindow(HWND hwnd, ListState* s) { return s->combo ? s->combo : hwnd; }
UINT CtlType(ListState* s) { return s->combo ? ODT_COMBOBOX : ODT_LISTBOX; }
// For a drop-down list the id, like the type and window above, is the combo box's, so the parent
// sees one control in its owner-draw messages.
UINT CtlId(HWND hwnd, ListState* s) { return static_cast<UINT>(GetDlgCtrlID(s->combo ? s->combo : hwnd)); }

void Notify(HWND hwnd, ListState* s, int code) {
  if (s->combo) return;  // the combo box tells its own parent
  // The focus codes go out even without LBS_NOTIFY; the other codes need that style.
  if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS || (StyleOf(hwnd) & LBS_NOTIFY)) qctl::NotifyParent(hwnd, code);
}

// An index out of range, such as the -1 that LB_GETITEMHEIGHT passes, yields the common height.
int ItemHeight(const ListState* s, int i) {
  if (i >= 0 && i < Count(s) && s->items[i].height) return static_cast<int>(s->items[i].height);
  return s->itemHeight;
}

RECT Client(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc;
}

// Items that fit from the top item down (at least one).
int PageSize(HWND hwnd, ListState* s, int from) {
  // Counts whole items: with 50 pixels and items of 16, the sums 16, 32 and 48 fit and 64 doesn't,
  // which gives 3.
  int h = Client(hwnd).bottom, y = 0, n = 0;
  for (int i = from; i < Count(s); ++i) {
    y += ItemHeight(s, i);
    if (y > h) break;
    ++n;
  }
  // With no item to measure, as in an empty list, the page is estimated from the common height.
  if (from >= Count(s)) n = std::max(1, h / std::max(1, s->itemHeight));
  // An item taller than the window still counts as one, so paging moves on.
  return std::max(1, n);
}

int LastTop(HWND hwnd, ListState* s) {
  // The highest top index that still fills the window to the end of the list.
  int h = Client(hwnd).bottom, y = 0;
  // Adds heights from the end upwards. Ten items of 16 in 50 pixels pass the limit at item 6, so
  // the answer is 7. The min covers a last item that is itself taller than the window.
  for (int i = Count(s) - 1; i >= 0; --i) {
    y += ItemHeight(s, i);
    if (y > h) return std::min(Count(s) - 1, i + 1);
  }
  return 0;
}

// Works in client coordinates from the top item. Items above it get negative positions: with top 3
// and items of 16, item 1 starts at -32.
bool ItemRect(HWND hwnd, ListState* s, int i, RECT* r) {
  RECT rc = Client(hwnd);
  // An empty list still answers for item 0, with a rectangle one common height tall.
  if (i < 0 || (i >= Count(s) && !(i == 0 && Count(s) == 0))) return false;
  int y = 0;
  if (i >= s->top) {
    for (int k = s->top; k < i; ++k) y += ItemHeight(s, k);
  } else {
    for (int k = i; k < s->top; ++k) y -= ItemHeight(s, k);
  }
  int w = std::max<int>(rc.right, s->horizontalExtent);
  *r = RECT{0, y, w, y + ItemHeight(s, i)};
  return true;
}

// Finds the item by the y coordinate; x affects nothing but the outside flag. The result is -1 for
// an empty list alone, so callers that need a real hit must check outside too.
int ItemAt(HWND hwnd, ListState* s, POINT pt, bool* outside = nullptr) {
  RECT rc = Client(hwnd);
  bool out = !PtInRect(&rc, pt);
  if (outside) *outside = out;
  if (Count(s) == 0) return -1;
  int y = 0;
  // A point above the window names the item before the top one, so a drag upwards scrolls the
  // list.
  if (pt.y < 0) return std::max(0, s->top - 1);
  for (int i = s->top; i < Count(s); ++i) {
    y += ItemHeight(s, i);
    if (pt.y < y) return i;
  }
  // The point lies in the blank space under the last item: that item is returned, but as a miss.
  if (outside) *outside = true;
  return Count(s) - 1;
}

void UpdateScroll(HWND hwnd, ListState* s) {
  if (!s->vscroll) return;
  if (s->redrawOff) {
    s->changedUnseen = true;
    return;
  }
  DWORD st = StyleOf(hwnd);
  // The range ends at the last index and the page is in items, so the bar stops where LastTop
  // does. Ten items with a page of 3 give 9 - 3 + 1 = 7.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count(s) - 1),
                static_cast<UINT>(PageSize(hwnd, s, s->top)), s->top, 0};
  if (st & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  // The page is counted from item 0 here, since the question is whether the whole list fits. An
  // empty range makes the system hide the bar.
  if (Count(s) <= PageSize(hwnd, s, 0) && !(st & LBS_DISABLENOSCROLL)) si.nMax = 0, si.nPage = 0;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  if (s->horizontalExtent > 0 && (st & WS_HSCROLL)) {
    SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE, 0, s->horizontalExtent, static_cast<UINT>(Client(hwnd).right), 0, 0};
    SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
  }
}

// A fill of thousands of items runs with redrawing off: then each change only notes that
// the list is stale, and the list repaints and sets its bar once when redrawing comes back.
void RedrawErasing(HWND hwnd, ListState* s) {
  if (s->redrawOff) {
    s->changedUnseen = true;
    return;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolling passes through here, so the top stays between 0 and LastTop and a request that changes
// nothing costs no repaint.
void SetTop(HWND hwnd, ListState* s, int top) {
  top = std::clamp(top, 0, std::max(0, LastTop(hwnd, s)));
  if (top == s->top) return;
  s->top = top;
  UpdateScroll(hwnd, s);
  RedrawErasing(hwnd, s);
}

// Scrolls as little as needed: an item above the view becomes the top one, an item below it ends
// up at the bottom.
void EnsureVisible(HWND hwnd, ListState* s, int i) {
  if (i < 0 || i >= Count(s)) return;
  if (i < s->top) {
    SetTop(hwnd, s, i);
    return;
  }
  // Move the top down until the item's bottom fits.
  int h = Client(hwnd).bottom;
  int top = s->top;
  // With 50 pixels, items of 16, top 0 and item 4, the sums are 80, 64 and then 48, so the top
  // becomes 2. An item taller than the window stops the loop when it is itself the top.
  for (;;) {
    int y = 0;
    for (int k = top; k <= i; ++k) y += ItemHeight(s, k);
    if (y <= h || top >= i) break;
    ++top;
  }
  SetTop(hwnd, s, top);
}

// Reads the item, so it must run before the item is erased. It lets the owner free what the data
// refers to. Plain text items with no data have nothing to free and are skipped.
void DeleteNotify(HWND hwnd, ListState* s, int i, DWORD st) {
  const Item& it = s->items[i];
  if (NoData(st) || (!OwnerDraw(st) && !it.data)) return;
  DELETEITEMSTRUCT d{CtlType(s), CtlId(hwnd, s), static_cast<UINT>(i), ItemWindow(hwnd, s), it.data};
  if (HWND owner = Owner(hwnd, s)) SendMessage(owner, WM_DELETEITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

// Text items take the height their glyphs need.
void FitTextItems(ListState* s) {
  qctl::ItemFit fit = qctl::FitItems(s->font);
  s->itemHeight = std::max(1, fit.height);
  s->textTop = fit.textTop;
}

// The height of the font is worked out first and offered to the parent, which may keep it or write
// its own into the record. Variable items are measured one by one in Insert instead.
void MeasureFixed(HWND hwnd, ListState* s) {
  DWORD st = StyleOf(hwnd);
  FitTextItems(s);
  if (!(st & LBS_OWNERDRAWFIXED) || s->measured) return;
  MEASUREITEMSTRUCT m{CtlType(s), CtlId(hwnd, s), 0, static_cast<UINT>(Client(hwnd).right),
                      static_cast<UINT>(s->itemHeight), 0};
  if (HWND owner = Owner(hwnd, s)) SendMessage(owner, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
  // At least 1, because the height is used as a divisor.
  s->itemHeight = std::max<int>(1, static_cast<int>(m.itemHeight));
  s->measured = true;
}

// Unless told otherwise, a list box is a whole number of items high.
void FitIntegralHeight(HWND hwnd, ListState* s) {
  DWORD st = StyleOf(hwnd);
  if ((st & LBS_NOINTEGRALHEIGHT) || Variable(st) || s->resizing || s->combo) return;
  // With 100 pixels and items of 16, 4 are left over and come off the window's height.
  int h = Client(hwnd).bottom, extra = h % std::max(1, s->itemHeight);
  // A list no higher than one item is left alone; trimming it could leave no height at all.
  if (!extra || h <= s->itemHeight) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  s->resizing = true;
  // The surplus is taken from the outer size, so the borders keep their thickness.
  SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s->resizing = false;
}

// Negative when a goes before b. An owner-drawn list without strings can't order its items itself
// and asks its owner; with no owner the two count as equal.
int Compare(HWND hwnd, ListState* s, DWORD st, const Item& a, int indexA, const Item& b, int indexB) {
  if (HasStrings(st)) return strcasecmp(a.text.c_str(), b.text.c_str());
  COMPAREITEMSTRUCT c{CtlType(s), CtlId(hwnd, s), ItemWindow(hwnd, s), static_cast<UINT>(indexA), a.data,
                      static_cast<UINT>(indexB), b.data, 0};
  HWND owner = Owner(hwnd, s);
  return owner ? static_cast<int>(SendMessage(owner, WM_COMPAREITEM, c.CtlID, reinterpret_cast<LPARAM>(&c))) : 0;
}

// Returns the place the item really took. Without sorting, a negative index means the end.
int Insert(HWND hwnd, ListState* s, DWORD st, int index, LPARAM value, bool sorted) {
  Item it;
  if (HasStrings(st)) it.text = value ? reinterpret_cast<LPCSTR>(value) : "";
  else it.data = static_cast<ULONG_PTR>(value);
  if (sorted) {
    // The new item goes before the first one that compares greater, so equal items keep the order
    // they came in. Adding "b" to "a", "B", "c" gives index 2. This relies on the list being in
    // order already.
    index = Count(s);
    for (int i = 0; i < Count(s); ++i)
      if (Compare(hwnd, s, st, it, -1, s->items[i], i) < 0) {
        index = i;
        break;
      }
  } else if (index < 0 || index > Count(s)) {
    // An index equal to the count is allowed and appends; a larger one is refused.
    if (index > Count(s)) return LB_ERR;
    index = Count(s);
  }
  if (Variable(st)) {
    // The owner is asked before the item is in the list, so the record carries the index it is
    // about to take, and the string pointer or value as its data.
    MEASUREITEMSTRUCT m{CtlType(s), CtlId(hwnd, s), static_cast<UINT>(index), static_cast<UINT>(Client(hwnd).right),
                        static_cast<UINT>(s->itemHeight), HasStrings(st) ? static_cast<ULONG_PTR>(value) : it.data};
    if (HWND owner = Owner(hwnd, s)) SendMessage(owner, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    // Not less than 1, since a height of 0 would stand for the common height.
    it.height = std::max<UINT>(1, m.itemHeight);
  }
  s->items.insert(s->items.begin() + index, std::move(it));
  // Marks at or after the new item move down with their items. As index isn't negative here, a
  // mark of -1 stays -1.
  for (int* p : {&s->cur, &s->caret, &s->anchor})
    if (*p >= index) ++*p;
  UpdateScroll(hwnd, s);
  RedrawErasing(hwnd, s);
  return index;
}

// Returns the number of items left, or LB_ERR for a bad index.
int Delete(HWND hwnd, ListState* s, int index) {
  if (index < 0 || index >= Count(s)) return LB_ERR;
  DeleteNotify(hwnd, s, index, StyleOf(hwnd));
  s->items.erase(s->items.begin() + index);
  // A mark on the deleted item is dropped and marks after it step back: with cur 5, deleting item
  // 2 makes it 4, and deleting item 5 makes it -1.
  for (int* p : {&s->cur, &s->caret, &s->anchor}) {
    if (*p == index) *p = -1;
    else if (*p > index) --*p;
  }
  // Keeps the top on an item that still exists, or at 0 once the list is empty.
  if (s->top >= Count(s)) s->top = std::max(0, Count(s) - 1);
  UpdateScroll(hwnd, s);
  RedrawErasing(hwnd, s);
  return Count(s);
}

// Runs on WM_DESTROY as well as LB_RESETCONTENT, so the owner hears of the remaining items when
// the window goes. The notices are sent while the items are still in place.
void ResetContent(HWND hwnd, ListState* s) {
  const DWORD st = StyleOf(hwnd);
  for (int i = 0; i < Count(s); ++i) DeleteNotify(hwnd, s, i, st);
  s->items.clear();
  s->top = 0;
  s->cur = s->caret = s->anchor = -1;
  UpdateScroll(hwnd, s);
  RedrawErasing(hwnd, s);
}

bool IsSelected(HWND hwnd, ListState* s, int i) {
  if (i < 0 || i >= Count(s)) return false;
  return MultiSel(StyleOf(hwnd)) ? s->items[i].selected : s->cur == i;
}

// Single selection: makes i the selected item (-1: none). Returns whether it changed.
bool SelectOne(HWND hwnd, ListState* s, int i) {
  if (StyleOf(hwnd) & LBS_NOSEL) return false;
  // An index past the end means no selection.
  if (i >= Count(s)) i = -1;
  bool changed = s->cur != i;
  s->cur = i;
  // Clearing the selection leaves the caret, so the arrow keys go on from where they were.
  if (i >= 0) s->caret = i;
  if (changed) RedrawErasing(hwnd, s);
  return changed;
}

// Multiple selection: sets the items in [a, b] (either order).
bool SelectRange(HWND hwnd, ListState* s, int a, int b, bool on) {
  if (a > b) std::swap(a, b);
  // The clamping lets callers pass an anchor of -1 or a range that runs past the end. In an empty
  // list b becomes -1 and the loop doesn't run.
  a = std::max(a, 0);
  b = std::min(b, Count(s) - 1);
  bool changed = false;
  for (int i = a; i <= b; ++i)
    if (s->items[i].selected != on) s->items[i].selected = on, changed = true;
  if (changed) RedrawErasing(hwnd, s);
  return changed;
}

bool ClearAll(HWND hwnd, ListState* s) { return Count(s) ? SelectRange(hwnd, s, 0, Count(s) - 1, false) : false; }

// Looks from the item after start, wraps round and tests start last. With five items and start 3
// the order is 4, 0, 1, 2, 3; a start of -1 begins at item 0.
int Find(HWND hwnd, ListState* s, int start, LPCSTR what, bool exact) {
  DWORD st = StyleOf(hwnd);
  if ((HasStrings(st) && !what) || Count(s) == 0) return LB_ERR;
  size_t n = HasStrings(st) ? strlen(what) : 0;
  int first = (start < 0 || start >= Count(s)) ? 0 : start + 1;
  for (int k = 0; k < Count(s); ++k) {
    int i = (first + k) % Count(s);
    const Item& it = s->items[i];
    // Without strings, what is a bare value compared with the items' data, not a pointer to read.
    if (!HasStrings(st)) {
      if (it.data == reinterpret_cast<ULONG_PTR>(what)) return i;
      continue;
    }
    if (exact ? strcasecmp(it.text.c_str(), what) == 0 : strncasecmp(it.text.c_str(), what, n) == 0) return i;
  }
  return LB_ERR;
}

// ---- Painting ----

void DrawItem(HWND hwnd, HDC hdc, ListState* s, int i, const RECT& rc, UINT action) {
  DWORD st = StyleOf(hwnd);
  bool selected = IsSelected(hwnd, s, i);
  // A drop-down list shows no focus rectangle.
  bool focusItem = s->focus && i == s->caret && !s->combo;
  if (OwnerDraw(st)) {
    DRAWITEMSTRUCT d{};
    d.CtlType = CtlType(s);
    d.CtlID = CtlId(hwnd, s);
    d.itemID = static_cast<UINT>(i);
    d.itemAction = action;
    d.itemState = (selected ? ODS_SELECTED : 0) | (focusItem ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    d.hwndItem = ItemWindow(hwnd, s);
    d.hDC = hdc;
    d.rcItem = rc;
    d.itemData = i >= 0 && i < Count(s) ? s->items[i].data : 0;
    if (HWND owner = Owner(hwnd, s)) SendMessage(owner, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
    return;
  }
  // The same device context serves the items that follow, so the colours must be put back after a
  // selected or disabled item has changed them.
  COLORREF oldText = GetTextColor(hdc), oldBk = GetBkColor(hdc);
  if (selected) {
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
  } else if (!IsWindowEnabled(hwnd)) {
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  }
  // Keeps the text from painting a box of its own over the background already filled.
  SetBkMode(hdc, TRANSPARENT);
  const std::string& t = s->items[i].text;
  // The tab stops are measured from the start of the text, two pixels inside the item, so columns
  // line up from item to item.
  if (st & LBS_USETABSTOPS)
    TabbedTextOut(hdc, rc.left + 2, rc.top + s->textTop, t.c_str(), static_cast<int>(t.size()),
                  static_cast<int>(s->tabs.size()), s->tabs.empty() ? nullptr : s->tabs.data(), rc.left + 2);
  else
    TextOut(hdc, rc.left + 2, rc.top + s->textTop, t.c_str(), static_cast<int>(t.size()));
  SetTextColor(hdc, oldText);
  SetBkColor(hdc, oldBk);
  if (focusItem) DrawFocusRect(hdc, &rc);
}

// Fills the whole client area first, so the space under the last item is covered too, then draws
// from the top item down.
void Paint(HWND hwnd, HDC hdc, ListState* s) {
  RECT rc = Client(hwnd);
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  HBRUSH bg = qctl::CtlColor(hwnd, hdc, WM_CTLCOLORLISTBOX);
  FillRect(hdc, &rc, bg);
  for (int i = s->top; i < Count(s); ++i) {
    RECT r;
    ItemRect(hwnd, s, i, &r);
    // Stops at the first item that starts below the window; one that is cut off at the bottom is
    // still drawn.
    if (r.top >= rc.bottom) break;
    DrawItem(hwnd, hdc, s, i, r, ODA_DRAWENTIRE);
  }
  SelectObject(hdc, oldFont);
}

// ---- User selection ----

// Moves the caret to i by keyboard or mouse, selecting as the style says.
void UserSelect(HWND hwnd, ListState* s, int i, bool shift, bool ctrl, bool toggle) {
  if (i < 0 || i >= Count(s)) return;
  DWORD st = StyleOf(hwnd);
  bool changed = false;
  if (st & LBS_NOSEL) {
    s->caret = i;
  } else if (st & LBS_EXTENDEDSEL) {
    // The anchor stays put, so further Shift selections stretch or shrink the same range. With
    // Ctrl held as well, what was selected elsewhere is kept.
    if (shift) {
      if (s->anchor < 0) s->anchor = i;
      if (!ctrl) changed |= ClearAll(hwnd, s);
      changed |= SelectRange(hwnd, s, s->anchor, i, true);
    } else if (ctrl) {
      if (toggle) {
        s->items[i].selected = !s->items[i].selected;
        s->anchor = i;
        changed = true;
      }
    } else {
      // Clearing and then setting counts as a change even when the same item was selected alone
      // before, so LBN_SELCHANGE goes out for that click too.
      changed |= ClearAll(hwnd, s);
      changed |= SelectRange(hwnd, s, i, i, true);
      s->anchor = i;
    }
    s->caret = i;
  } else if (st & LBS_MULTIPLESEL) {
    // Other items keep their state: in this style a click or Space flips its own item and no more.
    if (toggle) {
      s->items[i].selected = !s->items[i].selected;
      changed = true;
    }
    s->caret = i;
  } else {
    changed = SelectOne(hwnd, s, i);
    s->anchor = i;  // a single-selection list keeps its anchor on the chosen item too
  }
  EnsureVisible(hwnd, s, i);
  RedrawErasing(hwnd, s);
  // Comes last, so a parent that asks for the selection while handling the notice finds the new
  // state.
  if (changed) Notify(hwnd, s, LBN_SELCHANGE);
}

// With LBS_WANTKEYBOARDINPUT the owner sees a key first (WM_VKEYTOITEM, WM_CHARTOITEM): it
// answers -2 when it handled the key, an item to select, or -1 for the list to go on.
// Returns whether the list is done with the key.
bool OwnerTookKey(HWND hwnd, ListState* s, UINT message, UINT key) {
  if (!(StyleOf(hwnd) & LBS_WANTKEYBOARDINPUT) || s->combo) return false;
  HWND owner = Owner(hwnd, s);
  // A caret of -1 is reported as item 0. Without an owner the answer is -1 and the list goes on
  // itself.
  LRESULT r = owner ? SendMessage(owner, message, MAKEWPARAM(key, std::max(0, s->caret)), reinterpret_cast<LPARAM>(hwnd))
                    : -1;
  // UserSelect ignores an index past the end, but the key still counts as handled.
  if (r >= 0) UserSelect(hwnd, s, static_cast<int>(r), false, false, false);
  return r == -2 || r >= 0;
}

void KeyDown(HWND hwnd, ListState* s, UINT vk) {
  // The owner is asked before the check for an empty list, so it sees the keys even when there are
  // no items.
  if (OwnerTookKey(hwnd, s, WM_VKEYTOITEM, vk)) return;
  DWORD st = StyleOf(hwnd);
  if (Count(s) == 0) return;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // Starts from the caret, else from the selected item, else from the first.
  int from = s->caret < 0 ? (s->cur < 0 ? 0 : s->cur) : s->caret;
  int to = from;
  switch (vk) {
    case VK_UP: to = from - 1; break;
    // With neither caret nor selection, Down goes to the first item instead of skipping to the
    // second.
    case VK_DOWN: to = s->caret < 0 && s->cur < 0 ? 0 : from + 1; break;
    // One item less than a page, so one stays in view as a landmark: a page of 3 moves by 2.
    case VK_PRIOR: to = from - std::max(1, PageSize(hwnd, s, s->top) - 1); break;
    case VK_NEXT: to = from + std::max(1, PageSize(hwnd, s, s->top) - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(s) - 1; break;
    // Acts on the caret's item in multiple and extended lists; a single-selection list ignores it
    // here.
    case VK_SPACE:
      if (st & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) UserSelect(hwnd, s, from, shift, ctrl, true);
      return;
    default: return;
  }
  to = std::clamp(to, 0, Count(s) - 1);
  // In a multiple-selection list the arrow keys don't select; Space does that. Ctrl with Shift
  // isn't caught here and selects a range below.
  if ((st & LBS_MULTIPLESEL) || ((st & LBS_EXTENDEDSEL) && ctrl && !shift)) {
    // The caret moves alone (in an extended list, with Ctrl).
    s->caret = to;
    EnsureVisible(hwnd, s, to);
    RedrawErasing(hwnd, s);
    return;
  }
  UserSelect(hwnd, s, to, shift, false, false);
}

void CharKey(HWND hwnd, ListState* s, UINT ch) {
  if (OwnerTookKey(hwnd, s, WM_CHARTOITEM, ch)) return;
  DWORD st = StyleOf(hwnd);
  // Control characters such as Enter and Tab don't take part in the search.
  if (!HasStrings(st) || ch < 0x20) return;
  // Typing finds the next item that starts with what was typed lately.
  DWORD now = GetMessageTime();
  // The unsigned subtraction stays right when the tick count wraps: 5 - 0xFFFFFFFF is 6
  // milliseconds.
  if (static_cast<DWORD>(now - s->typedTime) > 1000) s->typed.clear();
  s->typedTime = now;
  s->typed += static_cast<char>(ch);
  // A first letter searches from the item after the current one. With more letters the start is
  // one lower, so the current item is tested first and stays while it matches: at item 4, start 3
  // tests 4 first.
  int start = s->typed.size() == 1 ? std::max(s->caret, s->cur) : std::max(s->caret, s->cur) - 1;
  int i = Find(hwnd, s, start, s->typed.c_str(), false);
  // When the longer text matches nothing, the last letter starts a new search. Pressing "a"
  // repeatedly thus steps through the items that begin with it, unless one begins with "aa".
  if (i == LB_ERR && s->typed.size() > 1) {
    s->typed = std::string(1, static_cast<char>(ch));
    i = Find(hwnd, s, std::max(s->caret, s->cur), s->typed.c_str(), false);
  }
  if (i != LB_ERR) UserSelect(hwnd, s, i, false, false, false);
}

void MouseDown(HWND hwnd, ListState* s, WPARAM keys, POINT pt, bool dbl) {
  if (s->combo) return;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // Taking the focus runs other windows' handlers, which may have destroyed this one.
  if (!IsWindow(hwnd)) return;
  int i = ItemAt(hwnd, s, pt);
  // The first click of the pair has already chosen the item, so the second sends its notice and
  // starts no drag.
  if (dbl) {
    Notify(hwnd, s, LBN_DBLCLK);
    return;
  }
  if (i < 0) return;
  DWORD st = StyleOf(hwnd);
  bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
  // Must be read before UserSelect flips the item: Ctrl on a selected item deselects it, and the
  // drag then goes on deselecting.
  if (st & LBS_EXTENDEDSEL) s->trackSelect = !(ctrl && s->items[i].selected);
  UserSelect(hwnd, s, i, shift, ctrl, (st & LBS_MULTIPLESEL) || ctrl);
  s->tracking = true;
  // With the capture, moves outside the window and the release of the button still arrive here.
  SetCapture(hwnd);
}

void MouseMove(HWND hwnd, ListState* s, POINT pt) {
  if (s->combo) {
    // A dropped list follows the mouse.
    bool outside = false;
    int i = ItemAt(hwnd, s, pt, &outside);
    RECT rc = Client(hwnd);
    if (!outside && i >= 0) {
      // No notice is sent: passing over items is just a preview, and the choice is settled when
      // the button goes up.
      SelectOne(hwnd, s, i);
    } else if (GetKeyState(VK_LBUTTON) < 0 && pt.x >= 0 && pt.x < rc.right) {
      // With the button held above or below the list, each move of the mouse scrolls on by about
      // one item and selects it.
      if (pt.y < 0 && s->top > 0) SetTop(hwnd, s, s->top - 1), SelectOne(hwnd, s, s->top);
      else if (pt.y >= rc.bottom && i >= 0) EnsureVisible(hwnd, s, i + 1 < Count(s) ? i + 1 : i), SelectOne(hwnd, s, std::min(i + 1, Count(s) - 1));
    }
    return;
  }
  if (!s->tracking || GetCapture() != hwnd) return;
  RECT rc = Client(hwnd);
  int i = ItemAt(hwnd, s, pt);
  if (pt.y >= rc.bottom && i >= 0 && i + 1 < Count(s)) ++i;  // dragging below scrolls on
  // Movement within one item ends here, so the parent isn't told again for every pixel.
  if (i < 0 || i == s->caret) return;
  DWORD st = StyleOf(hwnd);
  if (st & LBS_NOSEL) {
    s->caret = i;
    RedrawErasing(hwnd, s);
  } else if (st & LBS_EXTENDEDSEL) {
    // Both ranges are set, whatever the first call answers.
    const bool before = SelectRange(hwnd, s, s->anchor, s->caret, !s->trackSelect);
    // Undoes the old range before setting the new one, so a shrinking drag gives items back. With
    // anchor 2, caret 5 and the mouse on 3, items 2 to 5 go off and then 2 to 3 go on. The reverse
    // order would switch 2 to 3 off again.
    const bool now = SelectRange(hwnd, s, s->anchor, i, s->trackSelect);
    bool changed = before || now;
    s->caret = i;
    EnsureVisible(hwnd, s, i);
    RedrawErasing(hwnd, s);
    if (changed) Notify(hwnd, s, LBN_SELCHANGE);
  } else if (st & LBS_MULTIPLESEL) {
    // A drag here moves the caret without flipping any item.
    s->caret = i;
    RedrawErasing(hwnd, s);
  } else {
    UserSelect(hwnd, s, i, false, false, false);
  }
}

LRESULT ListBoxProc(HWND hwnd, ListState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  // A copy taken on entry: the cases that change listStyle below leave st at its old value.
  const DWORD st = s->listStyle;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The low 16 bits hold the LBS_ styles; the high ones are the general window styles.
      s->listStyle = static_cast<DWORD>(cs->style) & 0xFFFF;
      // The creator of a drop-down list passes the handle of its combo box as the creation
      // parameter.
      if (cs->style & LBS_COMBOBOX) s->combo = reinterpret_cast<HWND>(cs->lpCreateParams);
      s->vscroll = (cs->style & WS_VSCROLL) != 0;
      FitTextItems(s);
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_STYLECHANGED:
      if (static_cast<int>(wParam) == GWL_STYLE) s->listStyle = reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew & 0xFFFF;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CREATE:
      s->listStyle = StyleOf(hwnd) & 0xFFFF;
      // The item height has to be known before the window can be trimmed to whole items, and the
      // scroll bar needs the final size.
      MeasureFixed(hwnd, s);
      FitIntegralHeight(hwnd, s);
      UpdateScroll(hwnd, s);
      return 0;
    case WM_DESTROY:
      ResetContent(hwnd, s);
      return 0;
    // Without this answer a dialog would take the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      // An owner-drawn list of fixed height keeps the height the parent gave, whatever the font.
      if (!(st & LBS_OWNERDRAWFIXED)) FitTextItems(s);
      FitIntegralHeight(hwnd, s);
      UpdateScroll(hwnd, s);
      if (LOWORD(lParam)) RedrawErasing(hwnd, s);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETREDRAW: {
      s->redrawOff = wParam == 0;
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      if (wParam && s->changedUnseen) {
        // redrawOff is already false here, so the two calls below do their real work instead of
        // marking the list stale again.
        s->changedUnseen = false;
        UpdateScroll(hwnd, s);
        RedrawErasing(hwnd, s);
      }
      return r;
    }
    case WM_SIZE:
      // Trimming the window sends a second WM_SIZE from within this one; the resizing flag stops
      // that one from trimming again.
      FitIntegralHeight(hwnd, s);
      UpdateScroll(hwnd, s);
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case WM_ENABLE: RedrawErasing(hwnd, s); return 0;
    case WM_SETFOCUS:
      s->focus = true;
      // Gives the focus rectangle an item to sit on: the selected one, or else the first.
      if (s->caret < 0 && Count(s)) s->caret = std::max(0, s->cur);
      RedrawErasing(hwnd, s);
      Notify(hwnd, s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      // A click cut short by the focus going elsewhere ends there: the capture goes and the
      // parent hears of the selection it made.
      if (s->tracking) {
        s->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        Notify(hwnd, s, LBN_SELCHANGE);
      }
      RedrawErasing(hwnd, s);
      Notify(hwnd, s, LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      CharKey(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (s->combo) {
        bool outside = false;
        int i = ItemAt(hwnd, s, pt, &outside);
        // A press outside the dropped list abandons the choice. A press on an item just selects
        // it; the release confirms it.
        if (outside) qctl::ComboListDone(s->combo, false);
        else if (i >= 0) SelectOne(hwnd, s, i);
        return 0;
      }
      MouseDown(hwnd, s, wParam, pt, message == WM_LBUTTONDBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE:
      MouseMove(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      if (s->combo) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        bool outside = false;
        int i = ItemAt(hwnd, s, pt, &outside);
        if (!outside && i >= 0) {
          SelectOne(hwnd, s, i);
          qctl::ComboListDone(s->combo, true);
        }
        return 0;
      }
      if (s->tracking) {
        s->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      s->tracking = false;
      // lParam is the window that takes the capture. If that is another window, the dropped list
      // can no longer follow the mouse, so the choice is abandoned.
      if (s->combo && reinterpret_cast<HWND>(lParam) != hwnd) qctl::ComboListDone(s->combo, false);
      return 0;
    // A click on the dropped list must not take the activation away from the combo box's window.
    case WM_MOUSEACTIVATE: return s->combo ? MA_NOACTIVATE : DefWindowProc(hwnd, message, wParam, lParam);
    case WM_VSCROLL:
      if (std::optional<int> top = qctl::ScrollCodePos(wParam, s->top, 1, PageSize(hwnd, s, s->top), Count(s)))
        SetTop(hwnd, s, *top);
      return 0;
    case WM_MOUSEWHEEL:
      // Three items a notch. Turning away from the user gives a positive delta, so +120 at top 10
      // goes to 7; SetTop stops it at the ends.
      SetTop(hwnd, s, s->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
      return 0;

    case LB_ADDSTRING: return Insert(hwnd, s, st, -1, lParam, (st & LBS_SORT) != 0);
    // Puts the item where the caller says even in a list with LBS_SORT, so it can break the order
    // that sorted adding relies on.
    case LB_INSERTSTRING: return Insert(hwnd, s, st, static_cast<int>(wParam), lParam, false);
    case LB_DELETESTRING: return Delete(hwnd, s, static_cast<int>(wParam));
    case LB_RESETCONTENT: ResetContent(hwnd, s); return 0;
    case LB_GETCOUNT: return Count(s);
    // No buffer size is passed: the caller must provide LB_GETTEXTLEN plus one byte, or room for a
    // ULONG_PTR in a list without strings.
    case LB_GETTEXT: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(s) || !lParam) return LB_ERR;
      if (!HasStrings(st)) {
        memcpy(reinterpret_cast<void*>(lParam), &s->items[i].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
      }
      const std::string& t = s->items[i].text;
      // The terminator is copied but not counted: "abc" writes 4 bytes and returns 3.
      memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      return HasStrings(st) ? static_cast<LRESULT>(s->items[i].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_GETITEMDATA: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      return static_cast<LRESULT>(s->items[i].data);
    }
    case LB_SETITEMDATA: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      if (!NoData(st)) s->items[i].data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    }
    case LB_GETITEMHEIGHT: return ItemHeight(s, Variable(st) ? static_cast<int>(wParam) : -1);
    case LB_SETITEMHEIGHT: {
      int h = LOWORD(lParam);
      if (h <= 0 || h > 255) return LB_ERR;
      int i = static_cast<int>(wParam);
      if (Variable(st)) {
        if (i < 0 || i >= Count(s)) return LB_ERR;
        s->items[i].height = static_cast<UINT>(h);
      } else {
        s->itemHeight = h;
        // Marks the height as given, so MeasureFixed won't ask the parent for one.
        s->measured = true;
      }
      UpdateScroll(hwnd, s);
      RedrawErasing(hwnd, s);
      return LB_OKAY;
    }
    case LB_GETITEMRECT: {
      // 1 when the item shows (partly) in the client area, 0 when scrolled out of it.
      RECT r;
      if (!lParam || !ItemRect(hwnd, s, static_cast<int>(wParam), &r)) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = r;
      RECT rc = Client(hwnd);
      return r.left < rc.right && r.right > 0 && r.top < rc.bottom && r.bottom > 0 ? 1 : 0;
    }
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
      // An empty list accepts any index that isn't negative; SetTop brings it back to 0.
      if (static_cast<int>(wParam) < 0 || (static_cast<int>(wParam) >= Count(s) && Count(s))) return LB_ERR;
      SetTop(hwnd, s, static_cast<int>(wParam));
      return LB_OKAY;
    case LB_FINDSTRING: return Find(hwnd, s, static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), false);
    case LB_FINDSTRINGEXACT: return Find(hwnd, s, static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), true);
    // Like the other messages that select, it sends no LBN_SELCHANGE; that notice is for what the
    // user does. In a multiple selection the found item is added to those already selected.
    case LB_SELECTSTRING: {
      if (st & LBS_NOSEL) return LB_ERR;
      int i = Find(hwnd, s, static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam), false);
      if (i == LB_ERR) return LB_ERR;
      if (MultiSel(st)) {
        s->caret = i;
        SelectRange(hwnd, s, i, i, true);
      } else {
        SelectOne(hwnd, s, i);
      }
      EnsureVisible(hwnd, s, i);
      return i;
    }
    case LB_SETCURSEL: {
      if (MultiSel(st) || (st & LBS_NOSEL)) return LB_ERR;
      int i = static_cast<int>(wParam);
      // Clearing with -1 also answers LB_ERR, so that result doesn't by itself mean failure.
      if (i < -1 || i >= Count(s)) i = -1;
      SelectOne(hwnd, s, i);
      if (i >= 0) EnsureVisible(hwnd, s, i);
      return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
      // In a multiple selection the answer is the caret, whether or not its item is selected.
      if (MultiSel(st)) return s->caret >= 0 ? s->caret : LB_ERR;
      return s->cur;
    case LB_SETSEL: {
      if (!MultiSel(st) || (st & LBS_NOSEL)) return LB_ERR;
      int i = static_cast<int>(lParam);
      // An index of -1 stands for the whole list and leaves caret and anchor alone.
      if (i == -1) {
        if (Count(s)) SelectRange(hwnd, s, 0, Count(s) - 1, wParam != 0);
        return LB_OKAY;
      }
      if (i < 0 || i >= Count(s)) return LB_ERR;
      SelectRange(hwnd, s, i, i, wParam != 0);
      s->caret = i;
      if (s->anchor < 0) s->anchor = i;
      return LB_OKAY;
    }
    case LB_GETSEL: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      return IsSelected(hwnd, s, i) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!MultiSel(st)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!MultiSel(st)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      // The caller's array must hold wParam entries; no more than that are written, in rising
      // order.
      int max = static_cast<int>(wParam), n = 0;
      for (int i = 0; i < Count(s) && n < max; ++i)
        if (s->items[i].selected) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE:
      if (!MultiSel(st) || (st & LBS_NOSEL)) return LB_ERR;
      // Both ends are packed into 16 bits each, so this message reaches no further than item
      // 65535; LB_SELITEMRANGEEX takes full integers.
      SelectRange(hwnd, s, LOWORD(lParam), HIWORD(lParam), wParam != 0);
      return LB_OKAY;
    case LB_SELITEMRANGEEX: {
      if (!MultiSel(st) || (st & LBS_NOSEL)) return LB_ERR;
      int a = static_cast<int>(wParam), b = static_cast<int>(lParam);
      // The order of the ends says what to do: 2 and 5 select items 2 to 5, while 5 and 2 deselect
      // them.
      if (a <= b) SelectRange(hwnd, s, a, b, true);
      else SelectRange(hwnd, s, b, a, false);
      return LB_OKAY;
    }
    case LB_SETCARETINDEX: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      s->caret = i;
      // In a single-selection list the caret and the selection move together.
      if (!MultiSel(st)) SelectOne(hwnd, s, i);
      // A nonzero lParam moves the caret without scrolling to it.
      if (!LOWORD(lParam)) EnsureVisible(hwnd, s, i);
      RedrawErasing(hwnd, s);
      return LB_OKAY;
    }
    case LB_GETCARETINDEX: return s->caret >= 0 ? s->caret : (s->cur >= 0 ? s->cur : 0);
    case LB_SETANCHORINDEX: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(s)) return LB_ERR;
      s->anchor = i;
      return LB_OKAY;
    }
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      int i = ItemAt(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
      // The low word is the item, 0xFFFF in an empty list, and the high word is 1 for a point
      // outside. The item is cut to 16 bits.
      return MAKELONG(i < 0 ? 0xFFFF : i, outside ? 1 : 0);
    }
    case LB_SETHORIZONTALEXTENT:
      s->horizontalExtent = static_cast<int>(wParam);
      UpdateScroll(hwnd, s);
      return 0;
    case LB_GETHORIZONTALEXTENT: return s->horizontalExtent;
    case LB_SETTABSTOPS: {
      s->tabs.clear();
      auto* t = reinterpret_cast<const int*>(lParam);
      // With an average width of 8 pixels, a stop at 16 units lands at 16 * 8 / 4 = 32 pixels.
      int base = qctl::FontMetrics(s->font).cx;
      // Tab stops come in dialog units (a quarter of the average character width).
      for (WPARAM i = 0; t && i < wParam; ++i) s->tabs.push_back(t[i] * base / 4);
      RedrawErasing(hwnd, s);
      return TRUE;
    }
    case LB_SETCOLUMNWIDTH: return 0;
    case LB_INITSTORAGE:
      // wParam counts the items still to come, so it is added to those present; the text size in
      // lParam isn't used.
      s->items.reserve(s->items.size() + wParam);
      return static_cast<LRESULT>(s->items.capacity());
    case LB_SETCOUNT: {
      // Only a list without data has a count to set; it answers LB_OKAY.
      int n = static_cast<int>(wParam);
      if (!NoData(st) || n < 0) return LB_ERR;
      s->items.resize(static_cast<size_t>(n));
      // A shorter list drops the marks that would point past its end.
      for (int* p : {&s->cur, &s->caret, &s->anchor})
        if (*p >= n) *p = -1;
      // With 5 items left, a top of 7 becomes 4. The max lets a top of 0 stand when the list is
      // emptied.
      if (s->top >= std::max(1, n)) s->top = std::max(0, n - 1);
      UpdateScroll(hwnd, s);
      RedrawErasing(hwnd, s);
      return LB_OKAY;
    }
    case LB_DIR:
    case LB_ADDFILE:
      return LB_ERR;
    case LB_GETLOCALE: return 0x0804;  // Chinese (PRC)
    case LB_SETLOCALE: return 0x0804;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The initializer registers the class while the program loads, so nothing needs to read the
// variable. CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK.
[[maybe_unused]] const ATOM registeredListBox =
    qctl::RegisterControlClass(WC_LISTBOX, qctl::StateProc<ListState, ListBoxProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace

// Draws sample text into a memory bitmap and looks for the rows that hold ink, because glyphs can
// reach beyond the height the font reports. The answer is the item height and where the text
// starts in it.
qctl::ItemFit qctl::FitItems(HFONT font) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldFont = SelectObject(dc, qctl::FontOr(font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int cell = std::max<int>(1, tm.tmHeight);
  // The rows the glyphs really cover, drawn from a top at `cell` on a canvas three cells
  // high: Chinese characters, a capital and the letters that reach lowest.
  static const char sample[] = "\xB9\xFA\xD6\xD0\xC9\xEEWgjy|";  // 国中深Wgjy|
  // One spare cell above and one below the text catch ink that leaves its cell.
  int w = std::max(8, static_cast<int>(tm.tmMaxCharWidth) * 10), h = cell * 3;
  BITMAPINFO bmi{};
  // The negative height puts the top row first in memory, so y counts downwards in the scan.
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The plain cell height is the answer if no canvas could be made or the glyphs stay inside it.
  ItemFit fit{cell, 0};
  if (canvas && bits) {
    HGDIOBJ oldBitmap = SelectObject(dc, canvas);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 0, cell, sample, static_cast<int>(sizeof sample - 1));
    int top = h, bottom = -1;
    const auto* px = static_cast<const uint32_t*>(bits);
    // Rows are counted from the top of the text, so ink above it is negative. The mask drops the
    // unused fourth byte, and one dark pixel settles a row.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((px[size_t(y) * w + x] & 0xFFFFFF) != 0xFFFFFF) {
          top = std::min(top, y - cell);
          bottom = std::max(bottom, y - cell);
          break;
        }
    // Glyphs that reach the cell's top row or leave it: every row they cover, one clear above.
    if (bottom >= 0 && (top < 1 || bottom >= cell)) {
      // With a cell of 16 and ink in rows -1 to 16, the text starts at 2 and the height is 16 + 1
      // + 2 = 19: row 0 stays clear and the ink fills rows 1 to 18.
      fit.textTop = 1 - top;
      fit.height = std::max(cell, bottom - top + 2);
    }
    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, oldBitmap);
    DeleteObject(canvas);
  }
  SelectObject(dc, oldFont);
  DeleteDC(dc);
  return fit;
}
