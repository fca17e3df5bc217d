// The list view's geometry (where items, parts of items and columns are in each view, the
// scroll position and bars) and its painting, with owner-drawn rows and custom draw.
#include <algorithm>

#include "platform/controls/lists/ListViewInternal.h"
#include "platform/gdi/ClassicLook.h"

namespace qlv {

namespace {

// The icon view's cells have this width whatever the images are. PerRow, ItemBounds and MaxOrigin
// must use the same value, or items and scroll range disagree.
constexpr int kIconCellWidth = 75;
constexpr int kLabelPad = 2;     // text inset of the first column, after the icon
constexpr int kSubItemPad = 6;   // text inset of the other columns
constexpr int kCheckSize = 13;

// A null list gives 0 by 0, so callers can add image sizes without testing for a list first.
SIZE ImageSize(HIMAGELIST list) {
  int cx = 0, cy = 0;
  if (list) ImageList_GetIconSize(list, &cx, &cy);
  return SIZE{cx, cy};
}

// Tests the header's own visible bit besides the list's style, so a hidden header takes no room.
bool HeaderShown(HWND hwnd, const State* s) {
  return s->header && View(hwnd) == LVS_REPORT && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER) &&
         (GetWindowLong(s->header, GWL_STYLE) & WS_VISIBLE);
}

// Cached in textHeight, where 0 means measure again; the result is at least 1.
int MeasureText(HWND hwnd, State* s) {
  if (s->textHeight) return s->textHeight;
  s->textHeight = std::max(1, static_cast<int>(qctl::TextMetricsOf(hwnd, s->font).tmHeight));
  return s->textHeight;
}

// Room for the image, at least 32 pixels high, two text lines and 8 pixels of spacing. With
// 48-pixel images and 13-pixel text that is 48 + 26 + 8 = 82.
int IconCellHeight(HWND hwnd, State* s) { return std::max(32, ImageSize(s->normal).cy) + 2 * MeasureText(hwnd, s) + 8; }

int PerRow(HWND hwnd, State* s, int cellW) {
  RECT area = ItemArea(hwnd, s);
  return std::max(1, static_cast<int>(area.right - area.left) / std::max(1, cellW));
}

int RowsPerColumn(HWND hwnd, State* s) {
  RECT area = ItemArea(hwnd, s);
  return std::max(1, static_cast<int>(area.bottom - area.top) / RowHeight(hwnd, s));
}

// For places that need a real colour: both CLR_DEFAULT and CLR_NONE become the given system
// colour.
COLORREF Resolve(COLORREF c, int sysIndex) { return (c == CLR_DEFAULT || c == CLR_NONE) ? GetSysColor(sysIndex) : c; }

}  // namespace

// Width of a cell in the list and small-icon views: the widest label with its icon.
int CellWidth(HWND hwnd, State* s) {
  // A width set explicitly wins, and no label is measured.
  if (s->listColumnWidth > 0) return s->listColumnWidth;
  if (!s->measuredWidth) {
    int w = 0;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, qctl::FontOr(s->font));
    for (int i = 0; i < Count(s); ++i) {
      // A label may come from the parent, which can destroy the list while answering. The loop
      // then gives up with the minimum width and caches nothing.
      std::string t = ItemText(hwnd, s, i, 0);
      if (!IsWindow(hwnd)) {
        ReleaseDC(hwnd, dc);
        return 20;
      }
      SIZE sz{};
      GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
      w = std::max(w, static_cast<int>(sz.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // For a widest label of 60 pixels with check boxes (16) and 16-pixel icons this gives 60 + 16
    // + 16 + 4 + 12 = 108. The result is cached because geometry calls ask for it per item.
    s->measuredWidth = std::max(20, w + StateIconWidth(hwnd, s) + SmallIconWidth(s) + 2 * kLabelPad + 12);
  }
  return s->measuredWidth;
}

int SmallIconWidth(const State* s) { return ImageSize(s->small).cx; }

int StateIconWidth(HWND, const State* s) {
  if (s->stateImages) return ImageSize(s->stateImages).cx;
  return (s->exStyle & LVS_EX_CHECKBOXES) ? 16 : 0;
}

// The tallest of text, small icon, check box and state image: 13-pixel text needs 16, a 16-pixel
// icon needs 17, so the row is 17. The cached result is at least 1, which lets the other geometry
// functions divide by it.
int RowHeight(HWND hwnd, State* s) {
  if (s->rowHeight) return s->rowHeight;
  int h = MeasureText(hwnd, s) + 3;
  h = std::max(h, static_cast<int>(ImageSize(s->small).cy) + 1);
  if (s->exStyle & LVS_EX_CHECKBOXES) h = std::max(h, kCheckSize + 2);
  if (s->stateImages) h = std::max(h, static_cast<int>(ImageSize(s->stateImages).cy) + 1);
  if ((StyleOf(hwnd) & LVS_OWNERDRAWFIXED) && View(hwnd) == LVS_REPORT) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTVIEW;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    // The default height is filled in first, so a parent that leaves the field alone keeps it.
    mis.itemHeight = static_cast<UINT>(h);
    if (HWND parent = qctl::NotifyTarget(hwnd)) SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // Answers outside 1 to 999 are ignored and the computed height stays.
    if (mis.itemHeight > 0 && mis.itemHeight < 1000) h = static_cast<int>(mis.itemHeight);
  }
  s->rowHeight = h;
  return h;
}

int HeaderHeight(HWND hwnd, State* s) {
  if (!HeaderShown(hwnd, s)) return 0;
  RECT r;
  GetWindowRect(s->header, &r);
  return r.bottom - r.top;
}

void Layout(HWND hwnd, State* s) {
  if (!s->header) return;
  bool shown = View(hwnd) == LVS_REPORT && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER);
  bool visible = (GetWindowLong(s->header, GWL_STYLE) & WS_VISIBLE) != 0;
  if (!shown) {
    if (visible) ShowWindow(s->header, SW_HIDE);
    return;
  }
  RECT client;
  GetClientRect(hwnd, &client);
  // The header moves left with the horizontal scroll position and reaches past the last column.
  // With a 300-pixel client, 500 pixels of columns and originX 100, it runs from -100 to 464.
  client.left -= s->originX;
  client.right = std::max(client.right, static_cast<LONG>(client.left + TotalWidth(s) + 64));
  WINDOWPOS wp{};
  HDLAYOUT layout{&client, &wp};
  // The header answers with the position it wants in wp; the rectangle it trims is not used
  // afterwards.
  SendMessage(s->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  RECT now;
  GetWindowRect(s->header, &now);
  // The present position is converted to client coordinates to compare it with wp. Paint calls
  // Layout each time, so an unchanged header is left alone.
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&now), 2);
  if (now.left != wp.x || now.top != wp.y || now.right - now.left != wp.cx || now.bottom - now.top != wp.cy)
    SetWindowPos(s->header, nullptr, wp.x, wp.y, wp.cx, wp.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT ItemArea(HWND hwnd, State* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  r.top += HeaderHeight(hwnd, s);
  // In a window lower than its header the area becomes empty and its height does not go negative.
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

int TotalWidth(const State* s) {
  int w = 0;
  for (const Column& c : s->columns) w += std::max(0, c.cx);
  return w;
}

// Takes a column index, not a display position, and adds up the widths shown before it. With order
// {1, 0}, widths 100 and 50 and no scrolling, column 0 starts at 50. An index missing from the
// order gives the right edge of all columns.
int ColumnLeft(const State* s, int column) {
  int x = -s->originX;
  for (int c : s->order) {
    if (c == column) return x;
    x += std::max(0, s->columns[c].cx);
  }
  return x;
}

// Report view counts fully visible rows and can return 0, so callers that divide or step by it
// raise it to 1. The icon views count all items as one page.
int CountPerPage(HWND hwnd, State* s) {
  RECT area = ItemArea(hwnd, s);
  int rh = RowHeight(hwnd, s);
  switch (View(hwnd)) {
    case LVS_REPORT: return std::max(0, static_cast<int>(area.bottom - area.top) / rh);
    case LVS_LIST: {
      int cols = std::max(1, static_cast<int>(area.right - area.left) / CellWidth(hwnd, s));
      return cols * RowsPerColumn(hwnd, s);
    }
    default: return Count(s);
  }
}

int TopIndex(HWND hwnd, State* s) {
  if (!Count(s)) return 0;
  switch (View(hwnd)) {
    case LVS_REPORT: return std::min(Count(s) - 1, s->originY / RowHeight(hwnd, s));
    // Whole columns scrolled off, times the rows in each: originX 240 with 120-pixel cells and 10
    // rows gives item 20.
    case LVS_LIST: return std::min(Count(s) - 1, s->originX / CellWidth(hwnd, s) * RowsPerColumn(hwnd, s));
    default: return 0;
  }
}

// Pure arithmetic in client coordinates; i is not checked against the count, and the result may
// lie outside the visible area.
RECT ItemBounds(HWND hwnd, State* s, int i) {
  RECT area = ItemArea(hwnd, s);
  int rh = RowHeight(hwnd, s);
  switch (View(hwnd)) {
    case LVS_REPORT: {
      int top = area.top + i * rh - s->originY;
      return RECT{-s->originX, top, -s->originX + TotalWidth(s), top + rh};
    }
    case LVS_LIST: {
      int rows = RowsPerColumn(hwnd, s), w = CellWidth(hwnd, s);
      // The list view fills downwards, then to the right: with 10 rows and 120-pixel cells, item
      // 23 is in column 2, row 3, so x is 240 before scrolling.
      int x = (i / rows) * w - s->originX, y = area.top + (i % rows) * rh;
      return RECT{x, y, x + w, y + rh};
    }
    case LVS_SMALLICON: {
      int w = CellWidth(hwnd, s), per = PerRow(hwnd, s, w);
      // The small-icon view fills across first and then down, and scrolls vertically. The icon
      // view below does the same with its own cell size.
      int x = (i % per) * w - s->originX, y = area.top + (i / per) * rh - s->originY;
      return RECT{x, y, x + w, y + rh};
    }
    default: {
      int h = IconCellHeight(hwnd, s), per = PerRow(hwnd, s, kIconCellWidth);
      int x = (i % per) * kIconCellWidth - s->originX, y = area.top + (i / per) * h - s->originY;
      return RECT{x, y, x + kIconCellWidth, y + h};
    }
  }
}

// Outside the icon view this reads the item's indent, so i must be valid.
void ItemParts(HWND hwnd, State* s, int i, RECT* stateR, RECT* iconR, RECT* labelR) {
  RECT b = ItemBounds(hwnd, s, i);
  if (View(hwnd) == LVS_ICON) {
    SIZE icon = ImageSize(s->normal);
    // Without an image list a 32-pixel square is still kept free, so labels stay in the same
    // place.
    if (!icon.cx) icon = SIZE{32, 32};
    int cx = (b.left + b.right) / 2;
    *iconR = RECT{cx - icon.cx / 2 - 2, b.top + 2, cx + icon.cx / 2 + 2, b.top + 4 + icon.cy};
    // The state image sits to the left of the icon, in line with its bottom edge.
    int sw = StateIconWidth(hwnd, s);
    *stateR = RECT{iconR->left - sw, iconR->bottom - 16, iconR->left, iconR->bottom};
    *labelR = RECT{b.left + 1, iconR->bottom + 1, b.right - 1, b.bottom};
    return;
  }
  int left = b.left, right = b.right;
  if (View(hwnd) == LVS_REPORT) {
    if (s->columns.empty()) {
      right = left;
    } else {
      // Column 0 may have been dragged to another position, so its left edge comes from the
      // display order and not from the row.
      left = ColumnLeft(s, 0);
      right = left + std::max(0, s->columns[0].cx);
    }
  }
  const Item& it = s->items[i];
  // The indent counts in small-icon widths: indent 2 with 16-pixel icons shifts the parts by 32
  // pixels.
  int x = left + (View(hwnd) == LVS_REPORT ? it.indent * SmallIconWidth(s) : 0);
  *stateR = RECT{x, b.top, x + StateIconWidth(hwnd, s), b.bottom};
  *iconR = RECT{stateR->right, b.top, stateR->right + SmallIconWidth(s), b.bottom};
  *labelR = RECT{iconR->right, b.top, std::max(iconR->right, right), b.bottom};
  // Parts that stick out of a narrow column are cut at its right edge without going negative. In a
  // 20-pixel column with two 16-pixel parts, the icon shrinks to 16..20 and the label is empty.
  if (stateR->right > right) stateR->right = std::max(stateR->left, right);
  if (iconR->right > right) iconR->right = std::max(iconR->left, right);
}

BOOL ItemRect(HWND hwnd, State* s, int i, int code, RECT* out) {
  if (!out || !Valid(s, i)) return FALSE;
  RECT st, icon, label;
  ItemParts(hwnd, s, i, &st, &icon, &label);
  bool fullRow = View(hwnd) == LVS_REPORT && (s->exStyle & LVS_EX_FULLROWSELECT);
  switch (code) {
    case LVIR_BOUNDS:
      if (View(hwnd) == LVS_REPORT) {
        *out = ItemBounds(hwnd, s, i);
      } else {
        // UnionRect skips empty rectangles, so an item without an icon yields its label alone.
        UnionRect(out, &icon, &label);
        if (st.right > st.left) UnionRect(out, out, &st);
      }
      return TRUE;
    case LVIR_ICON: *out = icon; return TRUE;
    case LVIR_LABEL: *out = label; return TRUE;
    case LVIR_SELECTBOUNDS:
      if (fullRow) {
        *out = ItemBounds(hwnd, s, i);
        // The state image stays outside the selection bar, which begins at the icon.
        out->left = icon.left;
      } else {
        UnionRect(out, &icon, &label);
      }
      return TRUE;
    default: return FALSE;
  }
}

BOOL SubItemRect(HWND hwnd, State* s, int i, int sub, int code, RECT* out) {
  if (!out || !Valid(s, i)) return FALSE;
  // For subitem 0 the bounds are the whole row, as in the native control, and not the first
  // column's cell.
  if (sub == 0) return ItemRect(hwnd, s, i, code, out);
  if (View(hwnd) != LVS_REPORT || sub < 0 || sub >= static_cast<int>(s->columns.size())) return FALSE;
  RECT b = ItemBounds(hwnd, s, i);
  int left = ColumnLeft(s, sub);
  RECT cell{left, b.top, left + std::max(0, s->columns[sub].cx), b.bottom};
  // Without LVS_EX_SUBITEMIMAGES the icon part is empty and the label takes the whole cell.
  int iw = (s->exStyle & LVS_EX_SUBITEMIMAGES) ? SmallIconWidth(s) : 0;
  switch (code) {
    case LVIR_BOUNDS: *out = cell; return TRUE;
    case LVIR_ICON: *out = RECT{cell.left, cell.top, std::min(cell.right, cell.left + iw), cell.bottom}; return TRUE;
    case LVIR_LABEL: *out = RECT{std::min(cell.right, cell.left + iw), cell.top, cell.right, cell.bottom}; return TRUE;
    default: return FALSE;
  }
}

// Fills ht and returns the item or -1. With subItems, any point within a column of an existing row
// is a hit; without it, the point must be on a part of the item or on another column of a full-row
// list.
int HitTest(HWND hwnd, State* s, LVHITTESTINFO* ht, bool subItems) {
  if (!ht) return -1;
  ht->iItem = -1;
  ht->iSubItem = 0;
  ht->flags = 0;
  RECT client;
  GetClientRect(hwnd, &client);
  POINT pt = ht->pt;
  // Outside the client area the direction flags add up, such as above and left at once, and no
  // item is looked for.
  if (pt.y < client.top) ht->flags |= LVHT_ABOVE;
  if (pt.y >= client.bottom) ht->flags |= LVHT_BELOW;
  if (pt.x < client.left) ht->flags |= LVHT_TOLEFT;
  if (pt.x >= client.right) ht->flags |= LVHT_TORIGHT;
  if (ht->flags) return -1;
  int found = -1;
  if (View(hwnd) == LVS_REPORT) {
    RECT area = ItemArea(hwnd, s);
    if (pt.y >= area.top) {
      // The scroll position is added before dividing: 50 pixels below the area's top with originY
      // 34 and 17-pixel rows is 84 / 17, row 4. Points on the header were ruled out by the test
      // above.
      int i = (pt.y - area.top + s->originY) / RowHeight(hwnd, s);
      if (Valid(s, i)) found = i;
    }
  } else {
    // Items before the top index have been scrolled off to the left in the list view and cannot be
    // under the point.
    int first = View(hwnd) == LVS_LIST ? TopIndex(hwnd, s) : 0;
    for (int i = first; i < Count(s) && found < 0; ++i) {
      RECT b = ItemBounds(hwnd, s, i);
      if (PtInRect(&b, pt)) found = i;
    }
  }
  if (found < 0) {
    ht->flags = LVHT_NOWHERE;
    return -1;
  }
  RECT st, icon, label;
  ItemParts(hwnd, s, found, &st, &icon, &label);
  int column = 0;
  if (View(hwnd) == LVS_REPORT) {
    // Stays -1 for a point to the right of the last column, which is then a hit only if one of the
    // item's parts covers it.
    column = -1;
    for (int c : s->order) {
      int left = ColumnLeft(s, c);
      if (pt.x >= left && pt.x < left + std::max(0, s->columns[c].cx)) column = c;
    }
  }
  UINT flags = 0;
  if (PtInRect(&st, pt)) flags = LVHT_ONITEMSTATEICON;
  else if (PtInRect(&icon, pt)) flags = LVHT_ONITEMICON;
  else if (PtInRect(&label, pt)) flags = LVHT_ONITEMLABEL;
  else if (column > 0 && (subItems || (s->exStyle & LVS_EX_FULLROWSELECT))) flags = LVHT_ONITEMLABEL;
  // HitAt relies on this: empty space in a cell still counts as the label and reports its column.
  if (subItems && column >= 0) {
    ht->iSubItem = column;
    if (!flags) flags = LVHT_ONITEMLABEL;
  }
  if (!flags) {
    ht->flags = LVHT_NOWHERE;
    return -1;
  }
  ht->flags = flags;
  ht->iItem = found;
  return found;
}

// ---- Scrolling ----

namespace {

// The farthest scroll position in pixels, used by ScrollTo as its upper limit.
SIZE MaxOrigin(HWND hwnd, State* s) {
  RECT area = ItemArea(hwnd, s);
  int w = area.right - area.left, h = area.bottom - area.top;
  int rh = RowHeight(hwnd, s);
  switch (View(hwnd)) {
    case LVS_REPORT: {
      int per = std::max(1, CountPerPage(hwnd, s));
      // Rows that do not fit on the page, in pixels: 25 rows, 10 per page and 17 pixels each allow
      // 15 * 17 = 255.
      return SIZE{std::max(0, TotalWidth(s) - w), std::max(0, Count(s) - per) * rh};
    }
    case LVS_LIST: {
      // Whole columns: the last one ends up fully shown.
      int rows = RowsPerColumn(hwnd, s), cw = CellWidth(hwnd, s);
      // Rounded up, so a partly filled last column counts: 25 items in rows of 10 make 3 columns.
      int cols = (Count(s) + rows - 1) / rows;
      int shown = std::max(1, w / cw);
      return SIZE{std::max(0, cols - shown) * cw, 0};
    }
    case LVS_SMALLICON: {
      int per = PerRow(hwnd, s, CellWidth(hwnd, s));
      return SIZE{0, std::max(0, (Count(s) + per - 1) / per * rh - h)};
    }
    default: {
      int per = PerRow(hwnd, s, kIconCellWidth);
      return SIZE{0, std::max(0, (Count(s) + per - 1) / per * IconCellHeight(hwnd, s) - h)};
    }
  }
}

// Setting a bar can change the client area, so equal values are skipped. A cbSize of 0 in last
// means that nothing has been set yet.
void SetBar(HWND hwnd, int bar, const SCROLLINFO& si, SCROLLINFO& last) {
  if (last.cbSize && last.nMin == si.nMin && last.nMax == si.nMax && last.nPage == si.nPage && last.nPos == si.nPos) return;
  last = si;
  SetScrollInfo(hwnd, bar, &si, TRUE);
}

}  // namespace

namespace {

void SetScrollBars(HWND hwnd, State* s) {
  RECT area = ItemArea(hwnd, s);
  int w = area.right - area.left, h = area.bottom - area.top;
  // The starting values are an empty range, which hides a bar; each view fills in just the bars it
  // needs.
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0}, hz = v;
  switch (View(hwnd)) {
    case LVS_REPORT:
      // The vertical unit here is a row: 100 rows with 10 per page give a maximum of 99, and
      // Windows then limits the position to 90. The horizontal bar counts pixels.
      v.nMax = std::max(0, Count(s) - 1);
      v.nPage = static_cast<UINT>(std::max(1, CountPerPage(hwnd, s)));
      v.nPos = TopIndex(hwnd, s);
      if (Count(s) <= CountPerPage(hwnd, s)) v.nMax = 0, v.nPage = 0;
      hz.nMax = std::max(0, TotalWidth(s) - 1);
      hz.nPage = static_cast<UINT>(std::max(0, w));
      hz.nPos = s->originX;
      if (TotalWidth(s) <= w) hz.nMax = 0, hz.nPage = 0;
      break;
    case LVS_LIST: {
      int rows = RowsPerColumn(hwnd, s), cw = CellWidth(hwnd, s);
      int cols = (Count(s) + rows - 1) / rows;
      // In the list view the unit is a column, so the position is originX divided by the cell
      // width.
      hz.nMax = std::max(0, cols - 1);
      hz.nPage = static_cast<UINT>(std::max(1, w / cw));
      hz.nPos = s->originX / cw;
      if (cols * cw <= w) hz.nMax = 0, hz.nPage = 0;
      break;
    }
    default: {
      SIZE mo = MaxOrigin(hwnd, s);
      if (mo.cy > 0) {
        // Windows limits the position to nMax - nPage + 1, which makes the largest one exactly
        // mo.cy: 200 pixels of scroll range and a height of 300 give 499 - 300 + 1 = 200.
        v.nMax = mo.cy + h - 1;
        v.nPage = static_cast<UINT>(h);
        v.nPos = s->originY;
      }
      break;
    }
  }
  SetBar(hwnd, SB_VERT, v, s->lastV);
  SetBar(hwnd, SB_HORZ, hz, s->lastH);
}

}  // namespace

void UpdateScrollBars(HWND hwnd, State* s) {
  // SetScrollInfo can resize the client area and lead back here while the bars are being set; the
  // flag stops that nested call.
  if (s->updatingBars || (StyleOf(hwnd) & LVS_NOSCROLL)) return;
  s->updatingBars = true;
  // A bar that appears or goes changes the client area, and with it the page: once more then.
  RECT before, after;
  GetClientRect(hwnd, &before);
  SetScrollBars(hwnd, s);
  GetClientRect(hwnd, &after);
  if (!EqualRect(&before, &after)) {
    Layout(hwnd, s);
    SetScrollBars(hwnd, s);
  }
  s->updatingBars = false;
}

void ScrollTo(HWND hwnd, State* s, int x, int y) {
  SIZE mo = MaxOrigin(hwnd, s);
  x = std::clamp(x, 0, static_cast<int>(mo.cx));
  y = std::clamp(y, 0, static_cast<int>(mo.cy));
  // Report view scrolls by whole rows: 40 with 17-pixel rows becomes 34. TopIndex relies on this
  // multiple.
  if (View(hwnd) == LVS_REPORT) y -= y % RowHeight(hwnd, s);
  if (x == s->originX && y == s->originY) return;
  // The editor is a child at a fixed place and would stay behind when its item moves, so it is
  // committed first. A call that changes nothing has already returned and leaves it open.
  if (s->edit) EndEdit(hwnd, s, false);
  s->originX = x;
  s->originY = y;
  // The new origin must be stored before this, since both the header position and the bars are
  // derived from it.
  Layout(hwnd, s);
  UpdateScrollBars(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

BOOL EnsureVisible(HWND hwnd, State* s, int i, bool partialOk) {
  if (!Valid(s, i)) return FALSE;
  RECT area = ItemArea(hwnd, s);
  RECT b = ItemBounds(hwnd, s, i);
  int x = s->originX, y = s->originY;
  if (View(hwnd) == LVS_LIST) {
    int cw = CellWidth(hwnd, s);
    int col = i / RowsPerColumn(hwnd, s), first = s->originX / cw;
    int shown = std::max(1, static_cast<int>(area.right - area.left) / cw);
    bool partlyShown = partialOk && b.left < area.right && b.right > area.left;
    // A column left of the view becomes the first one shown, and one to the right becomes the
    // last. With columns 0 to 2 visible, column 4 makes column 2 the first: 4 - 3 + 1.
    if (col < first && !partlyShown) x = col * cw;
    else if (col >= first + shown && !partlyShown) x = (col - shown + 1) * cw;
  } else {
    // An item above the area scrolls by the missing distance. For one below, the smaller of two
    // distances is taken, so an item taller than the area lines up at its top.
    if (b.top < area.top) y += b.top - area.top;
    else if (b.bottom > area.bottom && !(partialOk && b.top < area.bottom)) y += std::min(b.top - area.top, b.bottom - area.bottom);
    if (View(hwnd) == LVS_REPORT) {
      int rh = RowHeight(hwnd, s);
      // ScrollTo rounds down to a whole row, which would cut the item again, so the value is
      // rounded up here. In a 100-pixel area with 17-pixel rows, row 6 ends at 119: y is 19 and
      // becomes 34, where 17 would leave its bottom at 102.
      if (b.bottom > area.bottom && y % rh) y += rh - y % rh;
    }
  }
  ScrollTo(hwnd, s, x, y);
  return TRUE;
}

void InvalidateItem(HWND hwnd, State* s, int i) {
  // A bad index is ignored, so callers may pass -1 for no item.
  if (!Valid(s, i)) return;
  RECT b = ItemBounds(hwnd, s, i);
  if (View(hwnd) == LVS_REPORT) {
    RECT client;
    GetClientRect(hwnd, &client);
    // A report row is redrawn across the whole client width, including the space beside its
    // columns.
    b.left = client.left;
    b.right = client.right;
  }
  InvalidateRect(hwnd, &b, TRUE);
}

int StringWidth(HWND hwnd, State* s, const std::string& text) {
  HDC dc = GetDC(hwnd);
  // Measures with the same font that Paint selects, so the width matches the drawn text.
  HGDIOBJ old = SelectObject(dc, qctl::FontOr(s->font));
  SIZE sz{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return sz.cx;
}

// ---- Painting ----

namespace {

// What Paint works out for one item and hands to the item painters. highlight is the selection as
// it is shown: it is false for a selected item while the list lacks the focus, unless
// LVS_SHOWSELALWAYS is set.
struct ItemPaint {
  NMLVCUSTOMDRAW cd{};
  bool selected = false, focused = false, highlight = false;
  DWORD itemAnswer = CDRF_DODEFAULT;
};

UINT AlignOf(const State* s, int column) {
  if (column <= 0 || column >= static_cast<int>(s->columns.size())) return DT_LEFT;  // the first column is always left
  switch (s->columns[column].fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

void DrawStateImage(HWND hwnd, HDC hdc, State* s, int i, const RECT& r) {
  // The state image index sits in bits 12 to 15 and counts from 1, with 0 for none. A state of
  // 0x2000 gives 2: the second image of the list, or a ticked check box.
  int index = static_cast<int>((s->items[i].state & LVIS_STATEIMAGEMASK) >> 12);
  if (index <= 0 || r.right <= r.left) return;
  if (s->stateImages) {
    SIZE sz = ImageSize(s->stateImages);
    ImageList_Draw(s->stateImages, index - 1, hdc, r.left, (r.top + r.bottom - sz.cy) / 2, ILD_TRANSPARENT);
  } else if (s->exStyle & LVS_EX_CHECKBOXES) {
    // Centred in the space of the state image: in the usual 16 pixels the 13-pixel box starts 1
    // pixel in.
    int x = r.left + (r.right - r.left - kCheckSize) / 2, y = (r.top + r.bottom - kCheckSize) / 2;
    RECT box{x, y, x + kCheckSize, y + kCheckSize};
    CClassicLook::CheckBox(hdc, box, index == 2, false, false, false, true);
  }
  (void)hwnd;
}

void DrawCellText(HDC hdc, const std::string& text, RECT r, UINT align) {
  if (r.right <= r.left) return;
  // DT_NOPREFIX shows an ampersand in a label as it is, and a text that is too long ends in dots.
  DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &r,
           align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// One cell of a report row: its image and text; the first column also its state image.
void PaintCell(HWND hwnd, HDC hdc, State* s, int i, int column, ItemPaint& p, COLORREF fg, COLORREF bg) {
  RECT cell;
  SubItemRect(hwnd, s, i, column, LVIR_BOUNDS, &cell);
  int left = ColumnLeft(s, column);
  // For column 0 SubItemRect returns the whole row, so the sides are set again from the column
  // itself.
  cell.left = left;
  cell.right = left + std::max(0, s->columns[column].cx);
  // The column index gives the place of the cell, while the column's subItem says which of the
  // item's texts and images it shows.
  int sub = s->columns[column].subItem;
  bool fullRow = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
  std::string text = ItemText(hwnd, s, i, sub);
  // The parent answering for a text may have changed the list: draw only what is still there.
  if (!IsWindow(hwnd) || !Valid(s, i)) return;
  if (column == 0) {
    RECT st, icon, label;
    ItemParts(hwnd, s, i, &st, &icon, &label);
    // A highlighted item gets its fill elsewhere: the full-row bar from PaintReportItem, or the
    // label's own bar below.
    if (bg != CLR_NONE && !p.highlight) {
      HBRUSH b = CreateSolidBrush(bg);
      FillRect(hdc, &cell, b);
      DeleteObject(b);
    }
    DrawStateImage(hwnd, hdc, s, i, st);
    if (s->small && icon.right > icon.left) {
      int img = ItemImage(hwnd, s, i, 0);
      if (!IsWindow(hwnd) || !Valid(s, i)) return;
      SIZE sz = ImageSize(s->small);
      if (img >= 0) ImageList_Draw(s->small, img, hdc, icon.left, (icon.top + icon.bottom - sz.cy) / 2, ILD_TRANSPARENT);
    }
    RECT tr = label;
    if (p.highlight && !fullRow) {
      // Without full-row selection only the label is highlighted, as wide as its text.
      int tw = 0;
      SIZE sz{};
      GetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &sz);
      tw = sz.cx;
      // Text 40 pixels wide gets a bar of 46, cut off at the label's right edge.
      RECT hl{label.left, label.top, std::min(label.right, static_cast<LONG>(label.left + tw + 2 * kLabelPad + 2)), label.bottom};
      HBRUSH b = CreateSolidBrush(bg);
      FillRect(hdc, &hl, b);
      DeleteObject(b);
    }
    tr.left += kLabelPad;
    tr.right -= kLabelPad;
    SetTextColor(hdc, fg);
    DrawCellText(hdc, text, tr, DT_LEFT);
    return;
  }
  if (bg != CLR_NONE && !(p.highlight && fullRow)) {
    HBRUSH b = CreateSolidBrush(bg);
    FillRect(hdc, &cell, b);
    DeleteObject(b);
  }
  RECT tr = cell;
  if ((s->exStyle & LVS_EX_SUBITEMIMAGES) && s->small) {
    int img = ItemImage(hwnd, s, i, sub);
    if (!IsWindow(hwnd) || !Valid(s, i)) return;
    SIZE sz = ImageSize(s->small);
    if (img >= 0) ImageList_Draw(s->small, img, hdc, cell.left + 2, (cell.top + cell.bottom - sz.cy) / 2, ILD_TRANSPARENT);
    // The room for an image is taken even when the cell has none, so texts in a column line up.
    // With 16-pixel images the text starts at 2 + 16 + 6 = 24.
    tr.left += sz.cx + 2;
  }
  tr.left += kSubItemPad;
  tr.right -= kSubItemPad;
  SetTextColor(hdc, fg);
  DrawCellText(hdc, text, tr, AlignOf(s, column));
}

void PaintReportItem(HWND hwnd, HDC hdc, State* s, int i, ItemPaint& p, bool subNotify, const RECT& clip) {
  RECT row = ItemBounds(hwnd, s, i);
  bool fullRow = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
  // These come from the item's custom-draw structure, so colours the parent set at the item stage
  // are already in them.
  COLORREF fg = p.cd.clrText, bg = p.cd.clrTextBk;
  if (p.highlight) {
    bg = p.focused || s->hasFocus ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_3DFACE);
    if (s->hasFocus) fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  if (p.highlight && fullRow) {
    RECT hl = row;
    RECT st, icon, label;
    ItemParts(hwnd, s, i, &st, &icon, &label);
    // With column 0 in front the bar starts at the icon and leaves the state image uncovered. When
    // another column comes first, the bar spans the whole row.
    if (s->order.empty() || s->order[0] == 0) hl.left = icon.left;
    HBRUSH b = CreateSolidBrush(bg);
    FillRect(hdc, &hl, b);
    DeleteObject(b);
  }
  // A copy, because the parent is called inside the loop and may change the columns. The test at
  // the top of the loop then skips out if an index no longer exists.
  std::vector<int> order = s->order;
  for (int column : order) {
    if (!IsWindow(hwnd) || !Valid(s, i) || column >= static_cast<int>(s->columns.size())) return;
    int left = ColumnLeft(s, column);
    // Cells outside the clip are passed over before their text is fetched or the parent is asked
    // about them.
    if (left >= clip.right || left + s->columns[column].cx <= clip.left || s->columns[column].cx <= 0) continue;
    COLORREF cfg = fg, cbg = bg;
    if (subNotify) {
      // Each cell gets its own copy, so colours the parent sets for one column do not carry over
      // to the next.
      NMLVCUSTOMDRAW cd = p.cd;
      cd.iSubItem = column;
      DWORD r = qctl::SendCustomDraw(hwnd, &cd.nmcd, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
      if (!IsWindow(hwnd) || !Valid(s, i)) return;
      if (r & CDRF_SKIPDEFAULT) continue;
      // The parent's colours apply to cells that are not highlighted; on a selected row the
      // selection colours win.
      if (!p.highlight) cfg = cd.clrText, cbg = cd.clrTextBk;
      if (r & CDRF_NEWFONT) SelectObject(hdc, GetCurrentObject(cd.nmcd.hdc, OBJ_FONT));
      PaintCell(hwnd, hdc, s, i, column, p, Resolve(cfg, COLOR_WINDOWTEXT), cbg == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : cbg);
      if (r & CDRF_NOTIFYPOSTPAINT) qctl::SendCustomDraw(hwnd, &cd.nmcd, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM);
      if (!IsWindow(hwnd) || !Valid(s, i)) return;
      continue;
    }
    PaintCell(hwnd, hdc, s, i, column, p, Resolve(cfg, COLOR_WINDOWTEXT), cbg == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : cbg);
  }
  if (!IsWindow(hwnd) || !Valid(s, i)) return;
  if (p.focused && s->hasFocus) {
    RECT fr;
    ItemRect(hwnd, s, i, LVIR_SELECTBOUNDS, &fr);
    if (!fullRow) {
      RECT st, icon, label;
      ItemParts(hwnd, s, i, &st, &icon, &label);
      // Without full-row selection the focus rectangle goes around the label alone.
      fr = label;
    }
    CClassicLook::FocusRect(hdc, fr);
  }
}

void PaintOwnerDrawn(HWND hwnd, HDC hdc, State* s, int i, const ItemPaint& p) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTVIEW;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  dis.itemID = static_cast<UINT>(i);
  dis.itemAction = ODA_DRAWENTIRE;
  // The selected flag follows highlight, so the parent draws a selection only when the list would
  // show one itself.
  dis.itemState = (p.highlight ? ODS_SELECTED : 0) | (p.focused && s->hasFocus ? ODS_FOCUS : 0);
  dis.hwndItem = hwnd;
  dis.hDC = hdc;
  dis.rcItem = ItemBounds(hwnd, s, i);
  dis.itemData = static_cast<ULONG_PTR>(s->items[i].lParam);
  if (HWND parent = qctl::NotifyTarget(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// An item of the icon, small-icon and list views: state image, icon, label.
void PaintIconItem(HWND hwnd, HDC hdc, State* s, int i, ItemPaint& p) {
  RECT st, icon, label;
  ItemParts(hwnd, s, i, &st, &icon, &label);
  DrawStateImage(hwnd, hdc, s, i, st);
  HIMAGELIST list = View(hwnd) == LVS_ICON ? s->normal : s->small;
  int img = ItemImage(hwnd, s, i, 0);
  // The image and the text may come from the parent, which can remove the item while answering;
  // the same test follows each fetch.
  if (!IsWindow(hwnd) || !Valid(s, i)) return;
  if (list && img >= 0) {
    SIZE sz = ImageSize(list);
    int x = View(hwnd) == LVS_ICON ? (icon.left + icon.right - sz.cx) / 2 : icon.left;
    int y = View(hwnd) == LVS_ICON ? icon.top + 2 : (icon.top + icon.bottom - sz.cy) / 2;
    ImageList_Draw(list, img, hdc, x, y, p.highlight && s->hasFocus ? ILD_BLEND50 : ILD_TRANSPARENT);
  }
  std::string text = ItemText(hwnd, s, i, 0);
  if (!IsWindow(hwnd) || !Valid(s, i)) return;
  SIZE sz{};
  GetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &sz);
  RECT tr = label;
  if (View(hwnd) == LVS_ICON) {
    // The bar is as wide as the text plus 4 pixels, limited to the label, and centred under the
    // icon. A 40-pixel text in a 73-pixel label gets 44 pixels.
    int w = std::min(static_cast<int>(label.right - label.left), static_cast<int>(sz.cx) + 4);
    int cx = (label.left + label.right) / 2;
    tr = RECT{cx - w / 2, label.top, cx - w / 2 + w, label.top + MeasureText(hwnd, s) + 2};
  } else {
    tr.right = std::min(label.right, static_cast<LONG>(label.left + sz.cx + 2 * kLabelPad));
  }
  COLORREF fg = Resolve(p.cd.clrText, COLOR_WINDOWTEXT);
  // The selection goes before the item's own background. With CLR_NONE or CLR_DEFAULT nothing is
  // filled and the list's background shows through.
  if (p.highlight) {
    HBRUSH b = CreateSolidBrush(s->hasFocus ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_3DFACE));
    FillRect(hdc, &tr, b);
    DeleteObject(b);
    if (s->hasFocus) fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (p.cd.clrTextBk != CLR_NONE && p.cd.clrTextBk != CLR_DEFAULT) {
    HBRUSH b = CreateSolidBrush(p.cd.clrTextBk);
    FillRect(hdc, &tr, b);
    DeleteObject(b);
  }
  SetTextColor(hdc, fg);
  DrawCellText(hdc, text, RECT{tr.left + kLabelPad, tr.top, tr.right - kLabelPad, tr.bottom},
               View(hwnd) == LVS_ICON ? DT_CENTER : DT_LEFT);
  if (p.focused && s->hasFocus) CClassicLook::FocusRect(hdc, tr);
}

void PaintGridLines(HWND hwnd, HDC hdc, State* s, const RECT& area) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DFACE));
  HGDIOBJ old = SelectObject(hdc, pen);
  int rh = RowHeight(hwnd, s);
  // Lines run along the last pixel of each row, at 16, 33 and so on for 17-pixel rows, and
  // continue below the last item to the bottom of the area.
  for (int y = area.top + rh - 1 - (s->originY % rh); y < area.bottom; y += rh) {
    MoveToEx(hdc, area.left, y, nullptr);
    LineTo(hdc, area.right, y);
  }
  int x = -s->originX;
  for (int c : s->order) {
    x += std::max(0, s->columns[c].cx);
    // The vertical line takes the last pixel of its column; lines scrolled out of the area are
    // skipped.
    if (x - 1 < area.left || x - 1 >= area.right) continue;
    MoveToEx(hdc, x - 1, area.top, nullptr);
    LineTo(hdc, x - 1, area.bottom);
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
}

}  // namespace

void Paint(HWND hwnd, HDC hdc, State* s) {
  // The header is put in place first, because the item area and the rows to paint depend on its
  // height.
  Layout(hwnd, s);
  RECT clip;
  GetClipBox(hdc, &clip);
  RECT client;
  GetClientRect(hwnd, &client);
  RECT area = ItemArea(hwnd, s);
  IntersectRect(&clip, &clip, &client);
  if (HeaderHeight(hwnd, s) > 0) {
    // The header is a child drawn by itself: the list leaves its place alone.
    ExcludeClipRect(hdc, client.left, client.top, client.right, area.top);
    clip.top = std::max(clip.top, area.top);
  }
  if (s->bk != CLR_NONE) {
    HBRUSH b = CreateSolidBrush(s->bk);
    FillRect(hdc, &clip, b);
    DeleteObject(b);
  } else if (HWND parent = qctl::NotifyTarget(hwnd)) {
    // A transparent list shows its parent's background.
    SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  }
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  SetBkMode(hdc, TRANSPARENT);
  bool ownerDraw = View(hwnd) == LVS_REPORT && (StyleOf(hwnd) & LVS_OWNERDRAWFIXED);
  // Describes the whole list for the first and last custom-draw stages and serves as the template
  // for each item's structure. Owner-drawn lists skip the first stage, so no item stages follow
  // either.
  NMLVCUSTOMDRAW whole{};
  whole.nmcd.hdc = hdc;
  whole.nmcd.rc = client;
  whole.clrText = s->text;
  whole.clrTextBk = s->textBk;
  DWORD answer = ownerDraw ? CDRF_DODEFAULT : qctl::SendCustomDraw(hwnd, &whole.nmcd, CDDS_PREPAINT);
  if (!IsWindow(hwnd)) return;
  if (!(answer & CDRF_SKIPDEFAULT)) {
    int first = 0, last = Count(s) - 1;
    if (View(hwnd) == LVS_REPORT) {
      int rh = RowHeight(hwnd, s);
      // Only rows touching the clip are visited. With no scrolling and 17-pixel rows, a clip from
      // 51 to 102 pixels below the area's top gives rows 3 to 5; the 1 is subtracted because a
      // rectangle's bottom is exclusive.
      first = std::max(0, (std::max(clip.top, area.top) - area.top + s->originY) / rh);
      last = std::min(last, (clip.bottom - 1 - area.top + s->originY) / rh);
    } else if (View(hwnd) == LVS_LIST) {
      // Begins with the first visible column; items beyond the clip are sorted out one by one in
      // the loop.
      first = TopIndex(hwnd, s);
    }
    bool showSel = s->hasFocus || (StyleOf(hwnd) & LVS_SHOWSELALWAYS);
    // last was computed before any item was painted, and the parent may remove items meanwhile, so
    // the count is checked again on each pass.
    for (int i = first; i <= last && i < Count(s); ++i) {
      RECT b = ItemBounds(hwnd, s, i);
      if (View(hwnd) != LVS_REPORT) {
        RECT inter;
        if (!IntersectRect(&inter, &b, &clip)) continue;
      }
      ItemPaint p;
      p.selected = (s->items[i].state & LVIS_SELECTED) != 0;
      p.focused = (s->items[i].state & LVIS_FOCUSED) != 0;
      p.highlight = p.selected && showSel;
      if (ownerDraw) {
        PaintOwnerDrawn(hwnd, hdc, s, i, p);
        if (!IsWindow(hwnd)) return;
        continue;
      }
      p.cd = whole;
      p.cd.nmcd.rc = b;
      p.cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
      p.cd.nmcd.lItemlParam = s->items[i].lParam;
      p.cd.nmcd.uItemState = (p.selected ? CDIS_SELECTED : 0) | (p.focused && s->hasFocus ? CDIS_FOCUS : 0) |
                             (i == s->hot ? CDIS_HOT : 0);
      p.cd.clrText = s->text;
      p.cd.clrTextBk = s->textBk;
      p.cd.iSubItem = 0;
      DWORD r = CDRF_DODEFAULT;
      int saved = 0;
      if (answer & CDRF_NOTIFYITEMDRAW) {
        // The parent may select another font or change other settings for this item. Saving the
        // context here and restoring it at the end of the pass keeps that from reaching the next
        // item, even when the default drawing is skipped.
        saved = SaveDC(hdc);
        r = qctl::SendCustomDraw(hwnd, &p.cd.nmcd, CDDS_ITEMPREPAINT);
        if (!IsWindow(hwnd) || !Valid(s, i)) return;
      }
      if (!(r & CDRF_SKIPDEFAULT)) {
        if (View(hwnd) == LVS_REPORT) {
          PaintReportItem(hwnd, hdc, s, i, p, (r & CDRF_NOTIFYSUBITEMDRAW) != 0, clip);
        } else {
          PaintIconItem(hwnd, hdc, s, i, p);
        }
        if (!IsWindow(hwnd) || !Valid(s, i)) return;
        if (r & CDRF_NOTIFYPOSTPAINT) qctl::SendCustomDraw(hwnd, &p.cd.nmcd, CDDS_ITEMPOSTPAINT);
        if (!IsWindow(hwnd)) return;
      }
      if (saved) RestoreDC(hdc, saved);
    }
    // Drawn after the items, whose backgrounds would otherwise cover the lines.
    if (View(hwnd) == LVS_REPORT && (s->exStyle & LVS_EX_GRIDLINES)) PaintGridLines(hwnd, hdc, s, area);
  }
  if (answer & CDRF_NOTIFYPOSTPAINT) qctl::SendCustomDraw(hwnd, &whole.nmcd, CDDS_POSTPAINT);
  if (IsWindow(hwnd)) SelectObject(hdc, oldFont);
}

}  // namespace qlv
