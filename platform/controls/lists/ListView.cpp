// The "SysListView32" class: items with sub-item texts, images, states and data, shown as
// icons, small icons, a list, or a report with a header. Every change of an item's state
// goes through LVN_ITEMCHANGING (which the parent may refuse) and LVN_ITEMCHANGED; texts
// and images may be left to the parent (LPSTR_TEXTCALLBACK, I_IMAGECALLBACK) which answers
// LVN_GETDISPINFO. Geometry and painting are in ListViewPaint.cpp, input in ListViewInput.cpp.
#include <algorithm>
#include <cstdio>

#include "platform/controls/lists/ListViewInternal.h"

namespace qlv {

namespace {

// Size of the buffer offered to the parent for LVN_GETDISPINFO. An answer is cut at 259 bytes even
// when the parent points pszText at a longer string of its own; texts stored by LVM_SETITEM do not
// pass through this limit.
constexpr int kTextMax = 260;

// max counts the terminator, so a buffer of 10 takes at most 9 bytes of text. The length that
// CharStart returns is both the number of bytes copied and the place of the terminator, so it must
// stay at or below max - 1.
void CopyText(const std::string& text, LPSTR out, int max) {
  if (!out || out == LPSTR_TEXTCALLBACK || max <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
  n = qctl::CharStart(text, n);
  memcpy(out, text.data(), n);
  out[n] = '\0';
}

// With create the vector grows up to the wanted index: asking for sub-item 3 of an item that has
// only its label resizes subs to 4. That may move the elements, so a SubItem pointer or reference
// obtained earlier for the same item must not be used afterwards.
SubItem* Sub(Item& it, int sub, bool create) {
  if (sub < 0) return nullptr;
  if (static_cast<size_t>(sub) >= it.subs.size()) {
    if (!create) return nullptr;
    it.subs.resize(static_cast<size_t>(sub) + 1);
  }
  return &it.subs[static_cast<size_t>(sub)];
}

// The parent's answer to LVN_GETDISPINFO for the fields in mask.
void AskDispInfo(HWND hwnd, State* s, int i, int sub, UINT mask, std::string* text, int* image) {
  char buf[kTextMax] = "";
  NMLVDISPINFO di{};
  di.item.mask = mask;
  di.item.iItem = i;
  di.item.iSubItem = sub;
  di.item.pszText = buf;
  di.item.cchTextMax = kTextMax;
  di.item.lParam = s->items[i].lParam;
  // The field starts out with the caller's value, so a parent that does not answer hands the same
  // value back.
  di.item.iImage = image ? *image : 0;
  qctl::NotifyParentNm(hwnd, &di.hdr, LVN_GETDISPINFO);
  // The notification runs the parent's code, which may destroy the window or delete the item. The
  // window is tested first, so that s is not read once it is gone; in both cases text and image
  // stay as the caller set them.
  if (!IsWindow(hwnd) || !Valid(s, i)) return;
  if ((mask & LVIF_TEXT) && text) {
    // The parent may fill buf or replace pszText with a pointer to its own storage, so the string
    // is copied here, with its length bounded in case no terminator comes early enough.
    if (di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK)
      *text = std::string(di.item.pszText, strnlen(di.item.pszText, kTextMax - 1));
    else
      text->clear();
  }
  if ((mask & LVIF_IMAGE) && image) *image = di.item.iImage;
  // LVIF_DI_SETITEM asks the list to keep the answer. Storing the text also clears the callback
  // flag, so the next ItemText returns the stored text without asking again.
  if (di.item.mask & LVIF_DI_SETITEM) {
    Item& it = s->items[i];
    if ((mask & LVIF_TEXT) && text)
      if (SubItem* si = Sub(it, sub, true)) si->text = *text, si->callback = false;
    if ((mask & LVIF_IMAGE) && image && sub == 0) it.image = *image;
  }
}

bool SortStyle(HWND hwnd) { return (StyleOf(hwnd) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0; }

// Where a new label goes in a sorted list: after the equal ones.
int SortedPosition(HWND hwnd, State* s, const std::string& text) {
  // A binary search that relies on the items being in lstrcmpi order already. Inserting "c" into
  // a, c, c goes lo=0, hi=3, then lo=2, then lo=3, and so lands after both equal labels. With both
  // sort styles set, descending wins. A callback label takes part with its stored text; the parent
  // is not asked.
  bool desc = (StyleOf(hwnd) & LVS_SORTDESCENDING) != 0;
  int lo = 0, hi = Count(s);
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    // The two branches differ in kind, so the expression yields a temporary string, which the
    // reference keeps alive for the rest of this pass.
    const std::string& t = s->items[mid].subs.empty() ? std::string() : s->items[mid].subs[0].text;
    int c = lstrcmpi(text.c_str(), t.c_str());
    if (desc ? c > 0 : c < 0) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// Keeps the remembered indices on the same items after an insertion (delta 1) or a removal (delta
// -1) at position at. With focus at 5, deleting 3 makes it 4 and inserting at 3 makes it 6;
// deleting 5 itself makes it -1. It must run once for each change of items, or these fields point
// at neighbours.
void ShiftIndices(State* s, int at, int delta) {
  for (int* p : {&s->focus, &s->mark, &s->hot, &s->editItem, &s->downItem}) {
    if (*p < 0) continue;
    if (delta < 0 && *p == at) *p = -1;
    else if (*p >= at) *p += delta;
  }
}

// Call this once the item vector and the remembered indices agree again, since the scroll bars and
// the origin are worked out anew from them.
void ItemsChanged(HWND hwnd, State* s) {
  s->measuredWidth = 0;
  UpdateScrollBars(hwnd, s);
  // A list that shrank may now be scrolled past its end.
  ScrollTo(hwnd, s, s->originX, s->originY);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Returns the index the item really got, which can differ from the one asked for, or -1 when the
// request is malformed or the parent destroyed the window during LVN_INSERTITEM.
int InsertItem(HWND hwnd, State* s, const LVITEM* lv) {
  if (!lv || lv->iItem < 0 || lv->iSubItem != 0) return -1;
  Item it;
  // An inserted item has its label slot from the start, and that is why the lines below use
  // subs[0] without a test.
  it.subs.resize(1);
  if (lv->mask & LVIF_TEXT) {
    it.subs[0].callback = lv->pszText == LPSTR_TEXTCALLBACK;
    if (lv->pszText && !it.subs[0].callback) it.subs[0].text = lv->pszText;
  }
  if (lv->mask & LVIF_IMAGE) it.image = lv->iImage;
  if (lv->mask & LVIF_PARAM) it.lParam = lv->lParam;
  if (lv->mask & LVIF_INDENT) it.indent = std::max(0, lv->iIndent);
  // Focus and selection are left out here because setting the bits directly would skip the
  // notifications, the single-selection rule and the update of s->focus. They are applied at the
  // end, when the item is in the list.
  if (lv->mask & LVIF_STATE) it.state = lv->state & lv->stateMask & ~static_cast<UINT>(LVIS_FOCUSED | LVIS_SELECTED);
  // State image 1 is the unchecked box. An item that brings its own state image keeps it.
  if ((s->exStyle & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  // An index past the end appends. In a sorted list the requested index is then replaced, except
  // for a callback label, which has no text to compare yet.
  int at = std::min(lv->iItem, Count(s));
  if (SortStyle(hwnd) && !it.subs[0].callback) at = SortedPosition(hwnd, s, it.subs[0].text);
  s->items.insert(s->items.begin() + at, std::move(it));
  // The indices are corrected before anything notifies the parent, so its handler already sees
  // focus and mark on the right items.
  ShiftIndices(s, at, 1);
  ItemsChanged(hwnd, s);
  NotifyListView(hwnd, LVN_INSERTITEM, at, 0, POINT{});
  if (!IsWindow(hwnd)) return -1;
  // Focus and selection given at insertion go through the usual notifications.
  if ((lv->mask & LVIF_STATE) && (lv->stateMask & lv->state & (LVIS_FOCUSED | LVIS_SELECTED)) && Valid(s, at))
    SetItemState(hwnd, s, at, lv->state, lv->stateMask & (LVIS_FOCUSED | LVIS_SELECTED));
  return at;
}

// Returns FALSE when the index is out of range or when the item or window disappeared during the
// notification. The focus is not handed to a neighbour: if the focused item goes, s->focus becomes
// -1.
BOOL DeleteItem(HWND hwnd, State* s, int i) {
  if (!Valid(s, i)) return FALSE;
  if (s->edit && s->editItem == i) EndEdit(hwnd, s, true);
  // Sent while the item is still in the list, so that NotifyListView can fill in its lParam and
  // the parent can read the item or free what the lParam refers to. The answer is not used.
  NotifyListView(hwnd, LVN_DELETEITEM, i, 0, POINT{});
  if (!IsWindow(hwnd) || !Valid(s, i)) return FALSE;
  s->items.erase(s->items.begin() + i);
  ShiftIndices(s, i, -1);
  ItemsChanged(hwnd, s);
  return TRUE;
}

BOOL DeleteAll(HWND hwnd, State* s) {
  if (s->edit) EndEdit(hwnd, s, true);
  // A parent that answers TRUE to LVN_DELETEALLITEMS wants no LVN_DELETEITEM for each.
  bool each = NotifyListView(hwnd, LVN_DELETEALLITEMS, -1, 0, POINT{}) == 0;
  if (!IsWindow(hwnd)) return FALSE;
  if (each) {
    // The items move to a local vector first, so the list already counts as empty while the parent
    // handles the notices, and nothing it does to the list disturbs this loop. NotifyListView
    // could not find the lParam any more, which is why the NMLISTVIEW is built by hand from the
    // removed items.
    std::vector<Item> gone;
    gone.swap(s->items);
    for (size_t i = 0; i < gone.size(); ++i) {
      NMLISTVIEW nm{};
      nm.iItem = static_cast<int>(i);
      nm.lParam = gone[i].lParam;
      qctl::NotifyParentNm(hwnd, &nm.hdr, LVN_DELETEITEM);
      if (!IsWindow(hwnd)) return FALSE;
    }
  }
  // Does the actual removal when the parent declined the single notices, and also drops items
  // inserted while they were being sent.
  s->items.clear();
  s->focus = s->mark = s->hot = s->downItem = -1;
  // The columns outlive the items, so a report keeps its horizontal position; the other views
  // return to the left edge.
  s->originX = View(hwnd) == LVS_REPORT ? s->originX : 0;
  s->originY = 0;
  // During WM_DESTROY there is no point in new scroll bars or a repaint.
  if (!s->destroying) ItemsChanged(hwnd, s);
  return TRUE;
}

// Fills only the fields named in lv->mask. Text is copied into the caller's buffer; the list does
// not give out pointers to its own strings.
BOOL GetItem(HWND hwnd, State* s, LVITEM* lv) {
  if (!lv || !Valid(s, lv->iItem) || lv->iSubItem < 0) return FALSE;
  int i = lv->iItem;
  if (lv->mask & LVIF_TEXT) {
    if (lv->pszText && lv->pszText != LPSTR_TEXTCALLBACK) CopyText(ItemText(hwnd, s, i, lv->iSubItem), lv->pszText, lv->cchTextMax);
    // Fetching the text may have asked the parent, whose handler can delete items or destroy the
    // window.
    if (!IsWindow(hwnd) || !Valid(s, i)) return FALSE;
  }
  if (lv->mask & LVIF_IMAGE) lv->iImage = ItemImage(hwnd, s, i, lv->iSubItem);
  if (!Valid(s, i)) return FALSE;
  // The reference is taken only after the calls that may run the parent's code, because an
  // insertion there could reallocate the vector and leave an earlier reference dangling.
  const Item& it = s->items[i];
  if (lv->mask & LVIF_PARAM) lv->lParam = it.lParam;
  if (lv->mask & LVIF_STATE) lv->state = it.state & lv->stateMask;
  if (lv->mask & LVIF_INDENT) lv->iIndent = it.indent;
  return TRUE;
}

// Changes to the item itself are announced before and after; changes to a sub-item's text or image
// send no notification. State is handled last and separately by SetItemState.
BOOL SetItem(HWND hwnd, State* s, const LVITEM* lv) {
  if (!lv || !Valid(s, lv->iItem) || lv->iSubItem < 0) return FALSE;
  int i = lv->iItem;
  // Sub-items hold just a text and an image, so a request that also carries state, lParam or
  // indent is refused as a whole, before anything is changed.
  if (lv->iSubItem > 0 && (lv->mask & ~static_cast<UINT>(LVIF_TEXT | LVIF_IMAGE))) return FALSE;
  // In a report a sub-item needs a column that shows it. The match is on the column's subItem
  // number, not on its index; the other views skip this test.
  if (lv->iSubItem > 0 && View(hwnd) == LVS_REPORT) {
    bool known = false;
    for (const Column& c : s->columns) known = known || c.subItem == lv->iSubItem;
    if (!known) return FALSE;
  }
  // LVIF_STATE is left out on purpose: SetItemState sends its own pair of notices, and counting
  // state here would announce it twice.
  UINT changed = lv->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
  if (changed && lv->iSubItem == 0) {
    Item& it = s->items[i];
    // A nonzero answer refuses the change. Old and new state are equal in this notice because only
    // other fields are changing.
    if (NotifyListView(hwnd, LVN_ITEMCHANGING, i, 0, POINT{}, changed, it.state, it.state)) return FALSE;
    if (!IsWindow(hwnd) || !Valid(s, i)) return FALSE;
  }
  // Looked up again rather than kept from the block above, since the parent's handler may have
  // caused the vector to move.
  Item& it = s->items[i];
  SubItem* si = Sub(it, lv->iSubItem, true);
  if (lv->mask & LVIF_TEXT) {
    si->callback = lv->pszText == LPSTR_TEXTCALLBACK;
    // A null pszText with LVIF_TEXT set empties the text.
    si->text = (lv->pszText && !si->callback) ? lv->pszText : "";
    // Only labels count towards measuredWidth, so a new sub-item text leaves it valid.
    if (lv->iSubItem == 0) s->measuredWidth = 0;
  }
  if (lv->mask & LVIF_IMAGE) {
    if (lv->iSubItem == 0) it.image = lv->iImage;
    else si->image = lv->iImage;
  }
  if (lv->iSubItem == 0) {
    if (lv->mask & LVIF_PARAM) it.lParam = lv->lParam;
    if (lv->mask & LVIF_INDENT) it.indent = std::max(0, lv->iIndent);
  }
  InvalidateItem(hwnd, s, i);
  if (changed && lv->iSubItem == 0) NotifyListView(hwnd, LVN_ITEMCHANGED, i, 0, POINT{}, changed, it.state, it.state);
  if (!IsWindow(hwnd)) return FALSE;
  if ((lv->mask & LVIF_STATE) && lv->iSubItem == 0 && Valid(s, i)) return SetItemState(hwnd, s, i, lv->state, lv->stateMask);
  return TRUE;
}

// ---- Columns ----

void SyncHeaderItem(State* s, int column, bool insert) {
  // The index in s->columns is also the item index in the header, so both sides must insert and
  // delete at the same places. Call this after the column has been updated.
  if (!s->header) return;
  const Column& c = s->columns[column];
  HDITEM hi{};
  hi.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
  hi.cxy = c.cx;
  hi.pszText = const_cast<LPSTR>(c.text.c_str());
  hi.fmt = HDF_STRING | ((c.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? HDF_RIGHT
                         : (c.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? HDF_CENTER : HDF_LEFT);
  // Needs both the format flag and a real index, so a column without an image does not reserve
  // room for one in its heading.
  if ((c.fmt & LVCFMT_IMAGE) && c.image >= 0) {
    hi.mask |= HDI_IMAGE;
    hi.fmt |= HDF_IMAGE;
    hi.iImage = c.image;
  }
  if (insert) {
    hi.mask |= HDI_ORDER;
    // On insertion the header is told the visual position too. The column must therefore be in
    // s->order already, as InsertColumn arranges; otherwise find would return the end.
    auto pos = std::find(s->order.begin(), s->order.end(), column);
    hi.iOrder = static_cast<int>(pos - s->order.begin());
    SendMessage(s->header, HDM_INSERTITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hi));
  } else {
    SendMessage(s->header, HDM_SETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hi));
  }
}

// Touches only the fields named in the mask, which lets SetColumn change a single property and
// keep the rest. LVCF_ORDER is left to the callers because it concerns s->order and not the
// column.
void ApplyColumn(Column& c, const LVCOLUMN* col) {
  if (col->mask & LVCF_FMT) c.fmt = col->fmt;
  if (col->mask & LVCF_WIDTH) c.cx = std::max(0, col->cx);
  if (col->mask & LVCF_TEXT) c.text = (col->pszText && col->pszText != LPSTR_TEXTCALLBACK) ? col->pszText : "";
  if (col->mask & LVCF_SUBITEM) c.subItem = col->iSubItem;
  if (col->mask & LVCF_IMAGE) c.image = col->iImage;
}

// s->order lists column indices from left to right and must stay a permutation of 0 to n-1. Items
// are not touched: a column finds its texts through subItem, so inserting one does not shift what
// the items hold.
int InsertColumn(HWND hwnd, State* s, int at, const LVCOLUMN* col) {
  if (!col || at < 0) return -1;
  at = std::min(at, static_cast<int>(s->columns.size()));
  Column c;
  // The default sub-item is the column's own index; ApplyColumn replaces it if the caller gave
  // one.
  c.subItem = at;
  ApplyColumn(c, col);
  s->columns.insert(s->columns.begin() + at, c);
  // Columns at or after the new one have moved up by one, so their entries follow before the new
  // index is added. Inserting at 1 into order {0,1,2} gives {0,2,3} and then {0,1,2,3}.
  for (int& o : s->order)
    if (o >= at) ++o;
  int pos = (col->mask & LVCF_ORDER) ? std::clamp(col->iOrder, 0, static_cast<int>(s->order.size())) : at;
  pos = std::min(pos, static_cast<int>(s->order.size()));
  s->order.insert(s->order.begin() + pos, at);
  SyncHeaderItem(s, at, true);
  Layout(hwnd, s);
  UpdateScrollBars(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return at;
}

// Deleting column 0 from order {2,0,1} first leaves {2,1} and then, renumbered, {1,0}. The items
// keep their sub-item texts, which reappear if a column with the same subItem is added again.
BOOL DeleteColumn(HWND hwnd, State* s, int column) {
  if (column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
  s->columns.erase(s->columns.begin() + column);
  std::erase(s->order, column);
  for (int& o : s->order)
    if (o > column) --o;
  if (s->header) SendMessage(s->header, HDM_DELETEITEM, static_cast<WPARAM>(column), 0);
  Layout(hwnd, s);
  UpdateScrollBars(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL GetColumn(State* s, int column, LVCOLUMN* col) {
  if (!col || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
  const Column& c = s->columns[column];
  if (col->mask & LVCF_FMT) col->fmt = c.fmt;
  if (col->mask & LVCF_WIDTH) col->cx = c.cx;
  if (col->mask & LVCF_TEXT) CopyText(c.text, col->pszText, col->cchTextMax);
  if (col->mask & LVCF_SUBITEM) col->iSubItem = c.subItem;
  if (col->mask & LVCF_IMAGE) col->iImage = c.image;
  // The visual position is the place at which the column's index stands in s->order.
  if (col->mask & LVCF_ORDER) col->iOrder = static_cast<int>(std::find(s->order.begin(), s->order.end(), column) - s->order.begin());
  return TRUE;
}

BOOL SetColumn(HWND hwnd, State* s, int column, const LVCOLUMN* col) {
  if (!col || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
  ApplyColumn(s->columns[column], col);
  if (col->mask & LVCF_ORDER) {
    // Taking the column out first means iOrder counts places among the remaining columns, and the
    // largest allowed value puts it last. The whole array goes to the header because
    // SyncHeaderItem sends the position only for insertions.
    std::erase(s->order, column);
    s->order.insert(s->order.begin() + std::clamp(col->iOrder, 0, static_cast<int>(s->order.size())), column);
    if (s->header) SendMessage(s->header, HDM_SETORDERARRAY, s->order.size(), reinterpret_cast<LPARAM>(s->order.data()));
  }
  SyncHeaderItem(s, column, false);
  Layout(hwnd, s);
  UpdateScrollBars(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// The widest text of a column (and of its heading with useHeader), with the cell's insets.
int AutoWidth(HWND hwnd, State* s, int column, bool useHeader) {
  // Asks for the text of each item, so on a long list with callback texts this sends one
  // notification per row. It returns 0 if the window dies on the way; callers test IsWindow before
  // they use the result.
  int w = 0;
  int sub = s->columns[column].subItem;
  for (int i = 0; i < Count(s); ++i) {
    std::string t = ItemText(hwnd, s, i, sub);
    if (!IsWindow(hwnd)) return 0;
    w = std::max(w, StringWidth(hwnd, s, t));
  }
  w += 12;
  // The first column also draws the state icon and the small icon, so a widest text of 80 becomes
  // 92 plus the widths of those two.
  if (column == 0) w += StateIconWidth(hwnd, s) + SmallIconWidth(s);
  if (useHeader) {
    // The heading is measured in the header's own font, which need not be the list's.
    HFONT hf = s->header ? reinterpret_cast<HFONT>(SendMessage(s->header, WM_GETFONT, 0, 0)) : nullptr;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, qctl::FontOr(hf ? hf : s->font));
    SIZE sz{};
    const std::string& t = s->columns[column].text;
    GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    w = std::max(w, static_cast<int>(sz.cx) + 12);
  }
  return w;
}

// In list view the message sets the common width of the list's columns and takes only column 0 and
// a plain width. In a report it also accepts the two automatic widths. Icon views refuse it.
BOOL SetColumnWidth(HWND hwnd, State* s, int column, int cx) {
  if (View(hwnd) == LVS_LIST) {
    if (column != 0 || cx < 0) return FALSE;
    s->listColumnWidth = cx;
    UpdateScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
  }
  if (View(hwnd) != LVS_REPORT || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
  // The automatic widths are negative constants, so they must be recognised before the test that
  // rejects negative widths.
  if (cx == LVSCW_AUTOSIZE) {
    cx = AutoWidth(hwnd, s, column, false);
    // Measuring may have run the parent's code, which could have removed this column.
    if (!IsWindow(hwnd) || column >= static_cast<int>(s->columns.size())) return FALSE;
  } else if (cx == LVSCW_AUTOSIZE_USEHEADER) {
    cx = AutoWidth(hwnd, s, column, true);
    if (!IsWindow(hwnd) || column >= static_cast<int>(s->columns.size())) return FALSE;
    // The last column shown fills what is left of the client area.
    if (!s->order.empty() && s->order.back() == column) {
      RECT client;
      GetClientRect(hwnd, &client);
      // With a client width of 500, a total of 420 and this column at 120, the others take 300, so
      // the column becomes at least 200 wide.
      int others = TotalWidth(s) - s->columns[column].cx;
      cx = std::max(cx, static_cast<int>(client.right) - others);
    }
  } else if (cx < 0) {
    return FALSE;
  }
  s->columns[column].cx = cx;
  SyncHeaderItem(s, column, false);
  Layout(hwnd, s);
  UpdateScrollBars(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// ---- Sorting ----

BOOL SortItems(HWND hwnd, State* s, PFNLVCOMPARE compare, LPARAM data, bool byIndex) {
  // Sorts a permutation of indices first and moves the items only when the comparison callback is
  // no longer needed. The callback may therefore read items by index while it runs, and with
  // byIndex those indices remain meaningful until the end.
  if (!compare) return FALSE;
  // Editing ends first because editItem is not remapped below.
  if (s->edit) EndEdit(hwnd, s, true);
  std::vector<int> perm(s->items.size());
  for (size_t i = 0; i < perm.size(); ++i) perm[i] = static_cast<int>(i);
  // A copy of the lParams keeps the comparison independent of s->items, which the callback is able
  // to change.
  std::vector<LPARAM> params;
  for (const Item& it : s->items) params.push_back(it.lParam);
  size_t n = perm.size();
  qctl::MergeSort(perm, [&](int a, int b) {
    if (byIndex) return compare(a, b, data) < 0;
    return compare(params[static_cast<size_t>(a)], params[static_cast<size_t>(b)], data) < 0;
  });
  if (!IsWindow(hwnd) || s->items.size() != n) return FALSE;  // the callback changed the list
  std::vector<Item> sorted;
  sorted.reserve(n);
  // perm gives the old index for each new place and where is its inverse. With perm {2,0,1}, where
  // becomes {1,2,0}, so a focus on old item 0 moves to 1. This keeps focus, mark and hot on the
  // same items as before the sort.
  std::vector<int> where(n);
  for (size_t i = 0; i < n; ++i) {
    sorted.push_back(std::move(s->items[static_cast<size_t>(perm[i])]));
    where[static_cast<size_t>(perm[i])] = static_cast<int>(i);
  }
  s->items.swap(sorted);
  for (int* p : {&s->focus, &s->mark, &s->hot})
    if (*p >= 0 && *p < static_cast<int>(n)) *p = where[static_cast<size_t>(*p)];
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// The search begins after start, or at the first item when start is negative. With 5 items and
// start 2 it tests 3 and 4; with LVFI_WRAP it goes on to 0, 1 and 2, so the start item comes last.
// LVFI_PARAM takes precedence over the string flags.
int FindItem(HWND hwnd, State* s, int start, const LVFINDINFO* fi) {
  if (!fi || Count(s) == 0) return -1;
  int n = Count(s);
  int from = start < 0 ? 0 : start + 1;
  // A start at or past the last item leaves zero steps without wrapping; with wrapping the modulo
  // brings the search back to item 0.
  if (from > n) from = n;
  int steps = (fi->flags & LVFI_WRAP) ? n : n - from;
  for (int k = 0; k < steps; ++k) {
    int i = (from + k) % n;
    if (fi->flags & LVFI_PARAM) {
      if (s->items[i].lParam == fi->lParam) return i;
      continue;
    }
    if (!(fi->flags & (LVFI_STRING | LVFI_PARTIAL)) || !fi->psz) continue;
    std::string t = ItemText(hwnd, s, i, 0);
    if (!Valid(s, i)) return -1;
    // Both comparisons ignore case: partial asks whether the label begins with the given string,
    // the other whether it matches as a whole.
    if (fi->flags & LVFI_PARTIAL) {
      size_t len = strlen(fi->psz);
      if (t.size() >= len && _strnicmp(t.c_str(), fi->psz, len) == 0) return i;
    } else if (lstrcmpi(t.c_str(), fi->psz) == 0) {
      return i;
    }
  }
  return -1;
}

int NextItem(HWND hwnd, State* s, int start, UINT flags) {
  // With no state flags want is 0 and each item matches, so the result is simply the neighbour in
  // the given direction.
  UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  auto match = [&](int i) {
    UINT st = s->items[i].state;
    if ((want & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) return false;
    if ((want & LVNI_SELECTED) && !(st & LVIS_SELECTED)) return false;
    if ((want & LVNI_CUT) && !(st & LVIS_CUT)) return false;
    if ((want & LVNI_DROPHILITED) && !(st & LVIS_DROPHILITED)) return false;
    return true;
  };
  int step = 1;
  if (flags & (LVNI_ABOVE | LVNI_TOLEFT)) step = -1;
  // Above and below in the list view move a whole column or row in the other views.
  if (View(hwnd) == LVS_LIST && (flags & (LVNI_TOLEFT | LVNI_TORIGHT))) {
    RECT area = ItemArea(hwnd, s);
    // The list view fills its columns from top to bottom, so left and right jump by the rows of
    // one column. An area 200 high with rows of 18 holds 11, so going right from item 4 tests 15,
    // then 26. The minimum of 1 keeps the loop moving when the area is lower than a row.
    step *= std::max(1, static_cast<int>(area.bottom - area.top) / RowHeight(hwnd, s));
  }
  // -1 is a legal start and means before the first item: searching forward begins at 0, searching
  // backward finds nothing.
  if (start < -1 || start >= Count(s)) return -1;
  int i = start < 0 ? (step > 0 ? 0 : -1) : start + step;
  if (start < 0 && step < 0) return -1;
  for (; i >= 0 && i < Count(s); i += step)
    if (match(i)) return i;
  return -1;
}

void SetExtendedStyle(HWND hwnd, State* s, DWORD mask, DWORD style) {
  // A zero mask means that all bits are replaced; otherwise only the masked bits change and the
  // rest keep their old value.
  if (!mask) mask = 0xFFFFFFFF;
  DWORD old = s->exStyle;
  s->exStyle = (old & ~mask) | (style & mask);
  // Done only when the style is newly switched on. Items that already carry a state image keep it,
  // and switching the style off does not remove the images.
  if ((s->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) {
    // Every item starts unchecked.
    for (Item& it : s->items)
      if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  }
  if (s->header) {
    LONG hs = GetWindowLong(s->header, GWL_STYLE);
    hs = (s->exStyle & LVS_EX_HEADERDRAGDROP) ? (hs | HDS_DRAGDROP) : (hs & ~HDS_DRAGDROP);
    SetWindowLong(s->header, GWL_STYLE, hs);
  }
  // The heights and widths worked out before may no longer fit the new style, so they are reset
  // ahead of Layout and UpdateScrollBars.
  s->rowHeight = 0;
  s->measuredWidth = 0;
  Layout(hwnd, s);
  UpdateScrollBars(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The header is created in the other views too, just not visible, so that columns can be added
// before a switch to report. It starts with no size; WM_CREATE calls Layout right after.
void CreateHeader(HWND hwnd, State* s) {
  DWORD hs = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
  if (!(StyleOf(hwnd) & LVS_NOSORTHEADER)) hs |= HDS_BUTTONS;
  if (View(hwnd) == LVS_REPORT && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER)) hs |= WS_VISIBLE;
  s->header = CreateWindowEx(0, WC_HEADER, nullptr, hs, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
}

// Notifications of the header: the list follows widths and order and turns a click into
// LVN_COLUMNCLICK; each is also passed on to the list's parent, whose answer counts.
LRESULT OnHeaderNotify(HWND hwnd, State* s, NMHDR* nm) {
  auto* nh = reinterpret_cast<NMHEADER*>(nm);
  HWND parent = qctl::NotifyTarget(hwnd);
  // The parent hears of the event before the list acts on it. Its answer can stop the changes
  // below, and its handler may destroy the list, hence the test that follows.
  LRESULT answer = parent ? SendMessage(parent, WM_NOTIFY, nm->idFrom, reinterpret_cast<LPARAM>(nm)) : 0;
  if (!IsWindow(hwnd)) return answer;
  // Only the HDN_ codes carry an NMHEADER; NM_RCLICK and the other common codes come with a
  // bare NMHDR.
  const bool header = nm->code >= HDN_LAST && nm->code <= HDN_FIRST;
  // The NMHEADER fields may be read only for header codes. These count downwards from zero as
  // unsigned values, which makes HDN_LAST the lower bound of the range. For other codes column is
  // -1 and the column cases do nothing.
  int column = header ? nh->iItem : -1;
  bool valid = column >= 0 && column < static_cast<int>(s->columns.size());
  switch (nm->code) {
    case HDN_ITEMCLICK:
      // The notice carries the index of the column in iSubItem and -1 as the item.
      if (valid) NotifyListView(hwnd, LVN_COLUMNCLICK, -1, column, POINT{});
      break;
    case HDN_ITEMCHANGED:
      if (valid && nh->pitem && (nh->pitem->mask & HDI_WIDTH)) {
        s->columns[column].cx = std::max(0, nh->pitem->cxy);
        // An open label edit would no longer match the cell once the width has changed.
        if (s->edit) EndEdit(hwnd, s, false);
        UpdateScrollBars(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      break;
    case HDN_BEGINDRAG:
      // TRUE stops the drag whatever the parent answered.
      if (!(s->exStyle & LVS_EX_HEADERDRAGDROP)) return TRUE;
      break;
    case HDN_ENDDRAG:
      if (!answer && valid && nh->pitem && (nh->pitem->mask & HDI_ORDER)) {
        // The same remove-then-insert as in SetColumn, matching what the header does itself when
        // the answer is 0. With order {0,1,2,3}, dropping column 0 at place 2 gives {1,2,0,3}.
        std::erase(s->order, column);
        s->order.insert(s->order.begin() + std::clamp(nh->pitem->iOrder, 0, static_cast<int>(s->order.size())), column);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      break;
    case HDN_DIVIDERDBLCLICK:
      if (valid && !answer) {
        int cx = AutoWidth(hwnd, s, column, false);
        if (!IsWindow(hwnd)) return answer;
        HDITEM hi{};
        hi.mask = HDI_WIDTH;
        hi.cxy = cx;
        // Only the header is told. Its HDN_ITEMCHANGED comes back through this function and sets
        // the column's width, the scroll bars and the repaint.
        SendMessage(s->header, HDM_SETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hi));
      }
      break;
  }
  return answer;
}

// Clears the measures that depend on the font before Layout uses them, then passes the old origin
// through ScrollTo again because the content may have become shorter. It does not repaint; the
// callers decide that.
void FontChanged(HWND hwnd, State* s) {
  s->rowHeight = 0;
  s->textHeight = 0;
  s->measuredWidth = 0;
  Layout(hwnd, s);
  UpdateScrollBars(hwnd, s);
  ScrollTo(hwnd, s, s->originX, s->originY);
}

void OnScroll(HWND hwnd, State* s, int bar, int code) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &si);
  int rh = RowHeight(hwnd, s);
  RECT area = ItemArea(hwnd, s);
  bool rows = bar == SB_VERT && View(hwnd) == LVS_REPORT;
  bool cols = bar == SB_HORZ && View(hwnd) == LVS_LIST;
  // The origin is kept in pixels in all views. One step is a row in a vertical scroll, a column
  // across a list view, and 8 pixels across the others.
  int unit = rows ? rh : cols ? CellWidth(hwnd, s) : (bar == SB_VERT ? rh : 8);
  // Pages are whole rows or columns, so nothing stays cut at the edge: an area 500 wide with cells
  // of 160 pages by 480. At least one unit is moved even if less than one fits.
  int page = rows ? std::max(1, CountPerPage(hwnd, s)) * rh
             : cols ? std::max(1, static_cast<int>(area.right - area.left) / unit) * unit
             : (bar == SB_VERT ? area.bottom - area.top : area.right - area.left);
  int pos = bar == SB_VERT ? s->originY : s->originX;
  switch (code) {
    // The horizontal codes have the same values as the vertical ones (SB_LINELEFT equals
    // SB_LINEUP), so one switch serves both bars.
    case SB_LINEUP: pos -= unit; break;
    case SB_LINEDOWN: pos += unit; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    // A position far past the end, which ScrollTo has to bring back into range.
    case SB_BOTTOM: pos = 1 << 29; break;
    case SB_THUMBTRACK:
    // In these two cases the bar counts rows or columns, so a thumb at 7 with rows of 18 means 126
    // pixels. nTrackPos is used because the position in wParam has only 16 bits.
    case SB_THUMBPOSITION: pos = (rows || cols) ? si.nTrackPos * unit : si.nTrackPos; break;
    default: return;
  }
  if (bar == SB_VERT) ScrollTo(hwnd, s, s->originX, pos);
  else ScrollTo(hwnd, s, pos, s->originY);
}

// LVM_GETVIEWRECT: the rectangle that holds every item, in client coordinates.
void ViewRect(HWND hwnd, State* s, RECT* r) {
  SetRectEmpty(r);
  // A report is computed without visiting the items. With the area starting at 20, an origin of 36
  // and 10 rows of 18, it runs from -16 to 164. The other views join the bounds of the items, and
  // without items the rectangle stays empty.
  if (View(hwnd) == LVS_REPORT) {
    RECT area = ItemArea(hwnd, s);
    *r = RECT{-s->originX, area.top - s->originY, TotalWidth(s) - s->originX,
              area.top - s->originY + Count(s) * RowHeight(hwnd, s)};
    return;
  }
  for (int i = 0; i < Count(s); ++i) {
    RECT b = ItemBounds(hwnd, s, i);
    UnionRect(r, r, &b);
  }
}

}  // namespace

// ---- What the other files share ----

std::string ItemText(HWND hwnd, State* s, int i, int sub) {
  // Returns a copy, so the result survives changes to the list. For a callback text this sends
  // LVN_GETDISPINFO and may run any code of the parent, so callers must check the window and the
  // index again before touching the item. A sub-item that was never set is empty and is not asked
  // for.
  if (!Valid(s, i) || sub < 0) return {};
  Item& it = s->items[i];
  const SubItem* si = static_cast<size_t>(sub) < it.subs.size() ? &it.subs[static_cast<size_t>(sub)] : nullptr;
  if (si && !si->callback) return si->text;
  if (!si && sub > 0) return {};
  std::string text;
  AskDispInfo(hwnd, s, i, sub, LVIF_TEXT, &text, nullptr);
  return text;
}

int ItemImage(HWND hwnd, State* s, int i, int sub) {
  if (!Valid(s, i)) return -1;
  Item& it = s->items[i];
  int image = sub == 0 ? it.image : (static_cast<size_t>(sub) < it.subs.size() ? it.subs[static_cast<size_t>(sub)].image : -1);
  // Only the callback marker leads to a question to the parent; as the marker is also passed in as
  // the starting value, it comes back if the parent does not answer.
  if (image != I_IMAGECALLBACK) return image;
  AskDispInfo(hwnd, s, i, sub, LVIF_IMAGE, nullptr, &image);
  return image;
}

LRESULT NotifyListView(HWND hwnd, UINT code, int item, int sub, POINT pt, UINT changed, UINT newState, UINT oldState) {
  // Returns the parent's answer, which for LVN_ITEMCHANGING means refusal when nonzero. The lParam
  // is filled in only if item is a valid index, so notices with -1 carry 0. After this call the
  // window and any index or reference must be checked again.
  State* s = Get(hwnd);
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uChanged = changed;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.ptAction = pt;
  if (s && Valid(s, item)) nm.lParam = s->items[item].lParam;
  return qctl::NotifyParentNm(hwnd, &nm.hdr, code);
}

namespace {

// The one place where an item's state is changed with notifications. It returns true when nothing
// had to change, and false when the parent refused or the item or window went away.
bool SetOneState(HWND hwnd, State* s, int i, UINT state, UINT mask) {
  UINT old = s->items[i].state;
  // Bits outside the mask keep their value: a focused and selected item (3) with state 0 and mask
  // LVIS_SELECTED (2) becomes 1, still focused.
  UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  // What the notice reports: the bits asked about, and the selection bits always.
  UINT shown = mask | LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;
  if (NotifyListView(hwnd, LVN_ITEMCHANGING, i, 0, POINT{}, LVIF_STATE, now & shown, old & shown)) return false;
  if (!IsWindow(hwnd) || !Valid(s, i)) return false;
  // The parent's handler may itself have changed this item's state, so the new value is worked out
  // again from what is there now; otherwise its change would be overwritten.
  old = s->items[i].state;
  now = (old & ~mask) | (state & mask);
  s->items[i].state = now;
  // s->focus mirrors the LVIS_FOCUSED bit. It is cleared only if it still names this item, so that
  // a focus already moved elsewhere is kept.
  if ((now ^ old) & LVIS_FOCUSED) {
    if (now & LVIS_FOCUSED) s->focus = i;
    else if (s->focus == i) s->focus = -1;
  }
  InvalidateItem(hwnd, s, i);
  NotifyListView(hwnd, LVN_ITEMCHANGED, i, 0, POINT{}, LVIF_STATE, now & shown, old & shown);
  return IsWindow(hwnd) != FALSE;
}

}  // namespace

bool SetItemState(HWND hwnd, State* s, int i, UINT state, UINT mask) {
  if (i == -1) {
    bool ok = true;
    UINT m = mask;
    // Focus belongs to one item only, so "all" never sets it.
    if (state & LVIS_FOCUSED) m &= ~static_cast<UINT>(LVIS_FOCUSED);
    // Selecting all makes no sense with single selection, so that bit is dropped from the mask;
    // clearing the selection of all items still works.
    if ((state & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL)) m &= ~static_cast<UINT>(LVIS_SELECTED);
    // The call stands before "&& ok" so that a refusal for one item does not stop the loop from
    // reaching the others.
    for (int k = 0; k < Count(s); ++k) ok = SetOneState(hwnd, s, k, state, m) && ok;
    return ok;
  }
  if (!Valid(s, i)) return false;
  // The other items are deselected before this one is selected, so the parent does not see two
  // selected at once unless it refuses a deselection. The index is checked again afterwards
  // because those notices may have removed items.
  if ((mask & state & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL)) {
    for (int k = 0; k < Count(s); ++k)
      if (k != i && (s->items[k].state & LVIS_SELECTED)) SetOneState(hwnd, s, k, 0, LVIS_SELECTED);
    if (!Valid(s, i)) return false;
  }
  // The old focus is taken away first, which makes s->focus -1 for a moment before SetOneState
  // gives it to the new item.
  if ((mask & state & LVIS_FOCUSED) && s->focus >= 0 && s->focus != i && Valid(s, s->focus)) {
    SetOneState(hwnd, s, s->focus, 0, LVIS_FOCUSED);
    if (!Valid(s, i)) return false;
  }
  return SetOneState(hwnd, s, i, state, mask);
}

// The others are cleared before i is checked, so an invalid index such as -1 simply clears the
// whole selection. The mark is set here as the anchor for a later SelectRange.
void SelectOnly(HWND hwnd, State* s, int i) {
  for (int k = 0; k < Count(s); ++k)
    if (k != i && (s->items[k].state & LVIS_SELECTED)) SetOneState(hwnd, s, k, 0, LVIS_SELECTED);
  if (!Valid(s, i)) return;
  SetItemState(hwnd, s, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  s->mark = i;
}

// The range runs from the mark to i, or from item 0 if there is no mark. The mark stays where it
// is: with mark 5, going to 2 selects 2 to 5, and then going to 8 selects 5 to 8 and, without
// keep, deselects 2 to 4. Items already in the right state send no notices.
void SelectRange(HWND hwnd, State* s, int i, bool keep) {
  int from = Valid(s, s->mark) ? s->mark : 0;
  int lo = std::min(from, i), hi = std::max(from, i);
  for (int k = 0; k < Count(s); ++k) {
    bool in = k >= lo && k <= hi;
    if (in && !(s->items[k].state & LVIS_SELECTED)) SetOneState(hwnd, s, k, LVIS_SELECTED, LVIS_SELECTED);
    else if (!in && !keep && (s->items[k].state & LVIS_SELECTED)) SetOneState(hwnd, s, k, 0, LVIS_SELECTED);
  }
  SetFocusItem(hwnd, s, i);
}

void SetFocusItem(HWND hwnd, State* s, int i) {
  if (Valid(s, i)) SetItemState(hwnd, s, i, LVIS_FOCUSED, LVIS_FOCUSED);
}

void ToggleCheck(HWND hwnd, State* s, int i) {
  if (!Valid(s, i)) return;
  // The state image index sits in bits 12 to 15: 0x2000 gives 2, the checked box, which turns into
  // 1. Any other index turns into 2. An item without a state image is left alone unless the check
  // box style is on.
  int index = static_cast<int>((s->items[i].state & LVIS_STATEIMAGEMASK) >> 12);
  if (index == 0 && !(s->exStyle & LVS_EX_CHECKBOXES)) return;
  SetItemState(hwnd, s, i, INDEXTOSTATEIMAGEMASK(index == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

namespace {

LRESULT ListViewProc(HWND hwnd, State* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      s->bk = GetSysColor(COLOR_WINDOW);
      s->text = GetSysColor(COLOR_WINDOWTEXT);
      s->textBk = GetSysColor(COLOR_WINDOW);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CREATE:
      CreateHeader(hwnd, s);
      Layout(hwnd, s);
      return 0;
    case WM_DESTROY:
      // The label edit is closed while the list is still in its normal state; only then does the
      // destroying flag tell DeleteAll to skip the scroll bars. The parent still gets its deletion
      // notices and can free the items' data.
      if (s->edit) EndEdit(hwnd, s, true);
      s->destroying = true;
      DeleteAll(hwnd, s);
      return 0;
    // Reports the background as erased, so Paint has to cover the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      qctl::PaintMessage(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
      return 0;
    case WM_SIZE:
      Layout(hwnd, s);
      UpdateScrollBars(hwnd, s);
      // Showing or hiding a scroll bar changes the client area and sends WM_SIZE again from inside
      // the update; in that nested case the position is left alone.
      if (!s->updatingBars) ScrollTo(hwnd, s, s->originX, s->originY);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_STYLECHANGED:
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
        auto* ss = reinterpret_cast<const STYLESTRUCT*>(lParam);
        // An origin from one view means nothing in another, so a change of view starts at the top
        // left.
        if (ss && ((ss->styleOld ^ ss->styleNew) & LVS_TYPEMASK)) s->originX = s->originY = 0;
        if (s->header) {
          LONG hs = GetWindowLong(s->header, GWL_STYLE);
          hs = (StyleOf(hwnd) & LVS_NOSORTHEADER) ? (hs & ~HDS_BUTTONS) : (hs | HDS_BUTTONS);
          SetWindowLong(s->header, GWL_STYLE, hs);
          if (View(hwnd) == LVS_REPORT && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER)) ShowWindow(s->header, SW_SHOWNA);
        }
        s->rowHeight = 0;
        FontChanged(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (s->header) SendMessage(s->header, WM_SETFONT, wParam, lParam);
      FontChanged(hwnd, s);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS: {
      s->hasFocus = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR nm{};
      qctl::NotifyParentNm(hwnd, &nm, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      s->hasFocus = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR nm{};
      qctl::NotifyParentNm(hwnd, &nm, NM_KILLFOCUS);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(hwnd, s, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL: {
      int delta = static_cast<short>(HIWORD(wParam));
      // A positive delta scrolls towards the start: 240 makes two notches and moves the origin
      // back by six rows, or by two columns in list view.
      int notches = delta / WHEEL_DELTA;
      if (View(hwnd) == LVS_LIST) ScrollTo(hwnd, s, s->originX - notches * CellWidth(hwnd, s), 0);
      else ScrollTo(hwnd, s, s->originX, s->originY - notches * 3 * RowHeight(hwnd, s));
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_CAPTURECHANGED:
    case WM_TIMER:
      return OnMouse(hwnd, s, message, wParam, lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, s, wParam, lParam);
    case WM_CHAR: return OnChar(hwnd, s, wParam);
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      if (nm && s->header && nm->hwndFrom == s->header) return OnHeaderNotify(hwnd, s, nm);
      return 0;
    }
    case WM_COMMAND:
      // Focus leaving the edit field ends the label edit. The handle is compared because other
      // children could send the same code.
      if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit && HIWORD(wParam) == EN_KILLFOCUS) EndEdit(hwnd, s, false);
      return 0;

    case LVM_GETBKCOLOR: return s->bk;
    case LVM_SETBKCOLOR:
      s->bk = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTCOLOR: return s->text;
    case LVM_SETTEXTCOLOR:
      s->text = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTBKCOLOR: return s->textBk;
    case LVM_SETTEXTBKCOLOR:
      s->textBk = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETIMAGELIST:
      switch (wParam) {
        case LVSIL_NORMAL: return reinterpret_cast<LRESULT>(s->normal);
        case LVSIL_SMALL: return reinterpret_cast<LRESULT>(s->small);
        case LVSIL_STATE: return reinterpret_cast<LRESULT>(s->stateImages);
      }
      return 0;
    case LVM_SETIMAGELIST: {
      HIMAGELIST* slot = wParam == LVSIL_NORMAL ? &s->normal : wParam == LVSIL_SMALL ? &s->small
                         : wParam == LVSIL_STATE ? &s->stateImages : nullptr;
      if (!slot) return 0;
      // The previous image list is handed back and not destroyed, so it stays the caller's to
      // release.
      HIMAGELIST old = *slot;
      *slot = reinterpret_cast<HIMAGELIST>(lParam);
      s->rowHeight = 0;
      s->measuredWidth = 0;
      Layout(hwnd, s);
      UpdateScrollBars(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return Count(s);
    case LVM_GETITEM: return GetItem(hwnd, s, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM: return SetItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_INSERTITEM: return InsertItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(hwnd, s, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: return DeleteAll(hwnd, s);
    case LVM_GETCALLBACKMASK: return s->callbackMask;
    case LVM_SETCALLBACKMASK:
      // Item states kept by the owner are not asked for: only "none" is honoured.
      if (wParam != 0) {
        std::fprintf(stderr, "listview: item states kept by the owner (callback mask 0x%x) are not supported\n",
                     static_cast<unsigned>(wParam));
        return FALSE;
      }
      s->callbackMask = 0;
      return TRUE;
    case LVM_GETNEXTITEM: return NextItem(hwnd, s, static_cast<int>(wParam), LOWORD(lParam));
    case LVM_FINDITEM: return FindItem(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const LVFINDINFO*>(lParam));
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      // On entry r->left holds the code of the wanted part. It is passed by value before ItemRect
      // writes the result into the same rectangle.
      return ItemRect(hwnd, s, static_cast<int>(wParam), r->left, r);
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      // Here r->top carries the sub-item and r->left the part, both read before the rectangle is
      // overwritten.
      return SubItemRect(hwnd, s, static_cast<int>(wParam), r->top, r->left, r);
    }
    case LVM_GETITEMPOSITION: {
      auto* p = reinterpret_cast<POINT*>(lParam);
      if (!p || !Valid(s, static_cast<int>(wParam))) return FALSE;
      RECT b = ItemBounds(hwnd, s, static_cast<int>(wParam));
      *p = POINT{b.left, b.top};
      return TRUE;
    }
    case LVM_SETITEMPOSITION: return FALSE;  // items are always arranged
    case LVM_GETSTRINGWIDTH: return lParam ? StringWidth(hwnd, s, reinterpret_cast<LPCSTR>(lParam)) : 0;
    case LVM_HITTEST: return HitTest(hwnd, s, reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST: return HitTest(hwnd, s, reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_ENSUREVISIBLE: return EnsureVisible(hwnd, s, static_cast<int>(wParam), lParam != 0);
    case LVM_SCROLL: {
      int dx = static_cast<int>(wParam), dy = static_cast<int>(lParam);
      if (View(hwnd) == LVS_REPORT) {
        // Whole rows: any part of a row scrolls a whole one, in the direction asked.
        int rh = RowHeight(hwnd, s);
        // With rows of 18, a dy of 20 becomes 36 and a dy of -5 becomes -18; 0 stays 0. The sign
        // is taken out first because integer division rounds towards zero.
        dy = dy > 0 ? (dy + rh - 1) / rh * rh : -((-dy + rh - 1) / rh * rh);
      }
      ScrollTo(hwnd, s, s->originX + dx, s->originY + dy);
      return TRUE;
    }
    case LVM_REDRAWITEMS:
      for (int i = std::max(0, static_cast<int>(wParam)); i <= static_cast<int>(lParam) && i < Count(s); ++i) InvalidateItem(hwnd, s, i);
      return TRUE;
    case LVM_UPDATE:
      InvalidateItem(hwnd, s, static_cast<int>(wParam));
      return TRUE;
    case LVM_ARRANGE: InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case LVM_EDITLABEL: return reinterpret_cast<LRESULT>(EditLabel(hwnd, s, static_cast<int>(wParam)));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s->edit);
    case LVM_GETCOLUMN: return GetColumn(s, static_cast<int>(wParam), reinterpret_cast<LVCOLUMN*>(lParam));
    case LVM_SETCOLUMN: return SetColumn(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_INSERTCOLUMN: return InsertColumn(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN: return DeleteColumn(hwnd, s, static_cast<int>(wParam));
    case LVM_GETCOLUMNWIDTH: {
      int c = static_cast<int>(wParam);
      if (View(hwnd) == LVS_LIST) return s->listColumnWidth > 0 ? s->listColumnWidth : 0;
      return c >= 0 && c < static_cast<int>(s->columns.size()) ? s->columns[c].cx : 0;
    }
    // The width is taken as a signed 16-bit value, so that the negative automatic widths survive
    // when they arrive packed in the low word.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(hwnd, s, static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->header);
    case LVM_GETVIEWRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      ViewRect(hwnd, s, r);
      return TRUE;
    }
    case LVM_GETTOPINDEX: return TopIndex(hwnd, s);
    case LVM_GETCOUNTPERPAGE: return CountPerPage(hwnd, s);
    case LVM_GETORIGIN: {
      auto* p = reinterpret_cast<POINT*>(lParam);
      if (!p) return FALSE;
      bool iconic = View(hwnd) == LVS_ICON || View(hwnd) == LVS_SMALLICON;
      *p = iconic ? POINT{s->originX, s->originY} : POINT{0, 0};
      return iconic;
    }
    case LVM_SETITEMSTATE: {
      auto* lv = reinterpret_cast<const LVITEM*>(lParam);
      if (!lv) return FALSE;
      return SetItemState(hwnd, s, static_cast<int>(wParam), lv->state, lv->stateMask);
    }
    case LVM_GETITEMSTATE: {
      int i = static_cast<int>(wParam);
      return Valid(s, i) ? (s->items[i].state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETITEMTEXT: {
      auto* lv = reinterpret_cast<LVITEM*>(lParam);
      int i = static_cast<int>(wParam);
      if (!lv || !lv->pszText || lv->pszText == LPSTR_TEXTCALLBACK || lv->cchTextMax <= 0) return 0;
      // The buffer is emptied before the index is checked, so a bad index leaves the caller with
      // an empty string. The result is the length after cutting to the buffer, not the full length
      // of the text.
      lv->pszText[0] = '\0';
      if (!Valid(s, i)) return 0;
      CopyText(ItemText(hwnd, s, i, lv->iSubItem), lv->pszText, lv->cchTextMax);
      return static_cast<LRESULT>(strlen(lv->pszText));
    }
    case LVM_SETITEMTEXT: {
      auto* in = reinterpret_cast<const LVITEM*>(lParam);
      if (!in) return FALSE;
      // Only the sub-item and the text are taken from the caller's LVITEM. The item comes from
      // wParam, and the mask is set here because senders of this message need not fill in the
      // other fields.
      LVITEM lv{};
      lv.mask = LVIF_TEXT;
      lv.iItem = static_cast<int>(wParam);
      lv.iSubItem = in->iSubItem;
      lv.pszText = in->pszText;
      return SetItem(hwnd, s, &lv);
    }
    case LVM_SETITEMCOUNT:
      if (static_cast<int>(wParam) < 0) return FALSE;
      // A virtual list (items held by the owner) is not supported: saying so beats a list
      // that stays empty after a success.
      if (GetWindowLong(hwnd, GWL_STYLE) & LVS_OWNERDATA) {
        std::fprintf(stderr, "listview: virtual lists (LVS_OWNERDATA) are not supported; %u items refused\n",
                     static_cast<unsigned>(wParam));
        return FALSE;
      }
      // Merely reserves memory and creates no items. The cap of 1,048,576 keeps a huge count from
      // claiming memory in advance; the list can still grow beyond it.
      s->items.reserve(std::min<size_t>(wParam, 1u << 20));
      return TRUE;
    case LVM_SORTITEMS: return SortItems(hwnd, s, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), false);
    case LVM_SORTITEMSEX: return SortItems(hwnd, s, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), true);
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s->items.begin(), s->items.end(), [](const Item& it) { return (it.state & LVIS_SELECTED) != 0; });
    case LVM_GETITEMSPACING: {
      bool smallView = wParam != 0;
      int w = smallView ? CellWidth(hwnd, s) : 75;
      int h = smallView ? RowHeight(hwnd, s) : 32 + 2 * RowHeight(hwnd, s) + 8;
      return MAKELONG(w, h);
    }
    case LVM_SETICONSPACING: return MAKELONG(75, 75);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = s->exStyle;
      SetExtendedStyle(hwnd, s, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->exStyle;
    case LVM_SETCOLUMNORDERARRAY: {
      auto* in = reinterpret_cast<const int*>(lParam);
      if (!in || wParam != s->columns.size()) return FALSE;
      std::vector<int> order(in, in + wParam), check = order;
      // Sorting a copy shows whether the array is a permutation: {2,0,2} becomes {0,2,2} and fails
      // at place 1. Without this test a repeated or missing index would break s->order, which is
      // used to index the columns.
      std::sort(check.begin(), check.end());
      for (size_t k = 0; k < check.size(); ++k)
        if (check[k] != static_cast<int>(k)) return FALSE;
      s->order = order;
      if (s->header) SendMessage(s->header, HDM_SETORDERARRAY, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETCOLUMNORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lParam);
      // wParam is the room in the caller's array; nothing is written if the order does not fit.
      if (!out || wParam < s->order.size()) return FALSE;
      std::copy(s->order.begin(), s->order.end(), out);
      return TRUE;
    }
    case LVM_SETHOTITEM: {
      int old = s->hot;
      int i = static_cast<int>(wParam);
      s->hot = Valid(s, i) ? i : -1;
      // Both the old and the new hot item need repainting, as either may change its look.
      InvalidateItem(hwnd, s, old);
      InvalidateItem(hwnd, s, s->hot);
      return old;
    }
    case LVM_GETHOTITEM: return s->hot;
    case LVM_GETSELECTIONMARK: return s->mark;
    case LVM_SETSELECTIONMARK: {
      int old = s->mark;
      // The index comes in lParam for this message, unlike LVM_SETHOTITEM, which uses wParam.
      int i = static_cast<int>(lParam);
      s->mark = Valid(s, i) ? i : -1;
      return old;
    }
    case LVM_SETVIEW: {
      if (wParam > LV_VIEW_LIST) return -1;
      // The LV_VIEW_ codes from icon to list have the same values as the LVS_ view styles, so
      // wParam goes straight into the type bits. SetWindowLong then sends WM_STYLECHANGED, which
      // resets the origin and lays the list out again.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((StyleOf(hwnd) & ~LVS_TYPEMASK) | static_cast<DWORD>(wParam)));
      return 1;
    }
    case LVM_GETVIEW: return View(hwnd);
    case CCM_SETVERSION: return 5;
    case CCM_GETVERSION: return 5;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The class is registered while static objects are initialised, before main runs. Nothing reads
// the variable. CS_DBLCLKS is needed for the double-click messages that ListViewProc passes to
// OnMouse.
[[maybe_unused]] const ATOM registeredListView = qctl::RegisterControlClass(WC_LISTVIEW, qctl::StateProc<State, ListViewProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace

}  // namespace qlv
