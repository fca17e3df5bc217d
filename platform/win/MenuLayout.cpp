// Where the items of pop-ups and menu bars lie, and how they look in the classic style:
// the check column at the left, the label, the accelerator text after a tab lined up in a
// column of its own, the arrow of sub-menus, etched separators; owner-drawn items measure
// and paint themselves through WM_MEASUREITEM and WM_DRAWITEM.
#include <algorithm>

#include "platform/gdi/OwnerDraw.h"
#include "platform/gdi/gdi.h"
#include "platform/win/MenuInternal.h"

namespace {

constexpr int kBorder = 3;          // raised edge and one pixel of face colour
constexpr int kBarPadding = 6;      // each side of a bar item's label
constexpr int kAccelGap = 12;       // between a label and its accelerator text
constexpr int kArrowColumn = 16;
constexpr int kSeparatorHeight = 9;
constexpr int kColumnGap = 4;       // around the line of a MFT_MENUBARBREAK

// The check column is the system check mark plus 4 pixels, so a mark centred in it has 2 pixels
// free on either side. Measuring and painting both take the width from here; if they disagreed,
// labels would be clipped or shifted.
int CheckColumn() { return GetSystemMetrics(SM_CXMENUCHECK) + 4; }

// The two fonts are made on first use and then shared for the life of the process, so callers
// select them but must not delete them. Text has to be measured with the same `bold` it is painted
// with, or its width is wrong.
HFONT MenuFont(bool bold) {
  static HFONT normal = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  static HFONT boldFont = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");
  return bold ? boldFont : normal;
}

struct Label {
  std::string text;
  std::string accel;
};

// Cuts at the first tab: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the accelerator
// is empty, which the callers take to mean there is none.
Label Split(const std::string& s) {
  size_t tab = s.find('\t');
  if (tab == std::string::npos) return {s, {}};
  return {s.substr(0, tab), s.substr(tab + 1)};
}

// DT_CALCRECT makes DrawText grow the rectangle without drawing. An empty string is measured as a
// space so that it still has a line height, but its width is reported as 0.
SIZE TextSize(HDC hdc, const std::string& s, bool bold) {
  HGDIOBJ old = SelectObject(hdc, MenuFont(bold));
  RECT r{0, 0, 0, 0};
  DrawText(hdc, s.empty() ? " " : s.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
  SelectObject(hdc, old);
  return SIZE{s.empty() ? 0 : r.right - r.left, r.bottom - r.top};
}

// Values 1 to 11 are predefined menu pictures and not bitmap handles, so they must be sorted out
// before GetObject sees them. A null or unreadable bitmap counts as 0 by 0.
SIZE BitmapSize(HBITMAP bmp) {
  auto v = reinterpret_cast<uintptr_t>(bmp);
  if (v >= 1 && v <= 11) return SIZE{GetSystemMetrics(SM_CXMENUSIZE), GetSystemMetrics(SM_CYMENUSIZE) - 2};
  BITMAP bm{};
  if (!bmp || !GetObject(bmp, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

// HBMMENU_CALLBACK is -1, which as an unsigned number is far above 11, hence its own test. Null
// fails the first comparison.
bool IsRealBitmap(HBITMAP bmp) { return reinterpret_cast<uintptr_t>(bmp) > 11 && bmp != HBMMENU_CALLBACK; }

void DrawBitmap(HDC hdc, HBITMAP bmp, int x, int y, int w, int h) {
  if (!IsRealBitmap(bmp)) {
    // The caption glyphs a maximised child window's menu bar shows.
    auto v = reinterpret_cast<uintptr_t>(bmp);
    // Close is the starting choice and stays for 5, 6 and 8. Values that have no glyph here, null
    // and HBMMENU_CALLBACK among them, return without drawing.
    CClassicLook::CaptionGlyph glyph = CClassicLook::kClose;
    if (v == 2 || v == 9) glyph = CClassicLook::kRestore;
    else if (v == 3 || v == 7 || v == 11) glyph = CClassicLook::kMinimize;
    else if (v == 10) glyph = CClassicLook::kMaximize;
    else if (v != 5 && v != 6 && v != 8) return;
    CClassicLook::CaptionButton(hdc, RECT{x, y, x + w, y + h}, glyph, false, v == 6 || v == 7);
    return;
  }
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
  // The bitmap belongs to the menu's creator and can be selected into one DC at a time, so it is
  // taken out again before the DC goes.
  SelectObject(mem, old);
  DeleteDC(mem);
}

UINT OwnerDrawState(const QMenuItem& it, bool selected) {
  UINT s = 0;
  if (selected) s |= ODS_SELECTED;
  if (it.state & MFS_CHECKED) s |= ODS_CHECKED;
  // MFS_GRAYED is 3, MF_GRAYED and MF_DISABLED together, so an item with that state reports both
  // ODS_GRAYED and ODS_DISABLED. The bits are tested singly because an item may carry just one of
  // them.
  if (it.state & MF_GRAYED) s |= ODS_GRAYED;
  if (it.state & MF_DISABLED) s |= ODS_DISABLED;
  if (it.state & MFS_DEFAULT) s |= ODS_DEFAULT;
  return s;
}

// The owner writes width and height into the structure while SendMessage waits. They start at 0,
// so without an owner, or with one that leaves the message unanswered, the item measures 0 by 0.
SIZE MeasureOwnerDrawn(QMenuItem& it, HWND owner) {
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, 0, it.data};
  if (owner) SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
}

// For menus the window field of the structure carries the menu handle. The rectangle goes out as
// the layout stored it, so the DC must use the same coordinates: client ones for a pop-up, window
// ones for a bar.
void DrawOwnerDrawn(QMenu& menu, QMenuItem& it, HWND owner, HDC hdc, bool selected, UINT action) {
  if (!owner) return;
  DRAWITEMSTRUCT dis{ODT_MENU,  0,       it.id, action, OwnerDrawState(it, selected), reinterpret_cast<HWND>(menu.handle),
                     hdc,       it.rect, it.data};
  SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
}

// The label of an item in its state: embossed when disabled, in highlight colours when
// selected.
void DrawLabel(HDC hdc, const std::string& text, RECT r, UINT format, bool disabled, bool selected, bool bold) {
  HGDIOBJ oldFont = SelectObject(hdc, MenuFont(bold));
  // Without a transparent background the second DrawText of an embossed label would wipe out the
  // light copy under it.
  SetBkMode(hdc, TRANSPARENT);
  if (disabled && !selected) {
    RECT shadow = r;
    // The light copy lies one pixel right and down and is drawn first, so the darker text covers
    // it and leaves just a bright edge showing. On a highlighted item the emboss is left out.
    OffsetRect(&shadow, 1, 1);
    SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
    DrawText(hdc, text.c_str(), -1, &shadow, format);
    SetTextColor(hdc, GetSysColor(COLOR_3DSHADOW));
  } else if (disabled) {
    SetTextColor(hdc, GetSysColor(COLOR_3DSHADOW));
  } else {
    SetTextColor(hdc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  }
  DrawText(hdc, text.c_str(), -1, &r, format);
  SelectObject(hdc, oldFont);
}

}  // namespace

// Works in two passes. The first collects sizes and the widest label and accelerator; the second
// places the items, since text items share a width that is known after the last one. The
// rectangles and menu.size stay in the menu for painting and hit testing, so call this again after
// items change and before they are painted.
SIZE QMeasurePopup(QMenu& menu, HWND owner) {
  HDC hdc = GetDC(nullptr);
  int textHeight = TextSize(hdc, "Ay", false).cy;
  // The system menu height less 2 is the minimum, and a taller font wins. With a height of 20 and
  // 12 pixel text the choice is between 18 and 16, so rows are 18 high.
  int itemHeight = std::max(GetSystemMetrics(SM_CYMENU) - 2, textHeight + 4);
  int check = CheckColumn();
  // Labels and accelerators line up in columns across the whole pop-up.
  int labelWidth = 0, accelWidth = 0;
  std::vector<SIZE> sizes(menu.items.size());
  for (size_t i = 0; i < menu.items.size(); ++i) {
    QMenuItem& it = menu.items[i];
    if (it.type & MFT_SEPARATOR) {
      // A separator asks for no width of its own; finishColumn stretches it to its column.
      sizes[i] = SIZE{0, kSeparatorHeight};
    } else if (it.type & MFT_OWNERDRAW) {
      SIZE s = MeasureOwnerDrawn(it, owner);
      sizes[i] = SIZE{s.cx + check, s.cy};
    } else if (it.type & MFT_BITMAP) {
      SIZE b = BitmapSize(it.bitmap);
      sizes[i] = SIZE{b.cx + check, std::max<LONG>(b.cy, itemHeight)};
    } else {
      Label l = Split(it.text);
      bool bold = (it.state & MFS_DEFAULT) != 0;
      labelWidth = std::max<int>(labelWidth, TextSize(hdc, l.text, bold).cx);
      if (!l.accel.empty()) accelWidth = std::max<int>(accelWidth, TextSize(hdc, l.accel, bold).cx);
      SIZE b = IsRealBitmap(it.bitmap) ? BitmapSize(it.bitmap) : SIZE{0, 0};
      // The width of -1 marks a text item, to be replaced by textItemWidth in the second pass. A
      // picture beside the text needs one free pixel above and below, hence the 2.
      sizes[i] = SIZE{-1, std::max<LONG>(itemHeight, b.cy + 2)};
    }
  }
  ReleaseDC(nullptr, hdc);
  // With a check column of 17, labels up to 60 and accelerators up to 40 wide this is 17 + 60 + 12
  // + 40 + 16 = 145. If no item has an accelerator the gap goes too, leaving 93.
  int textItemWidth = check + labelWidth + (accelWidth ? kAccelGap + accelWidth : 0) + kArrowColumn;
  int x = kBorder, y = kBorder, colWidth = 0, maxY = kBorder;
  size_t colStart = 0;
  // Gives the items of the column that just ended one right edge, so highlights and separators
  // span its full width.
  auto finishColumn = [&](size_t end) {
    for (size_t j = colStart; j < end; ++j) menu.items[j].rect.right = menu.items[j].rect.left + colWidth;
  };
  for (size_t i = 0; i < menu.items.size(); ++i) {
    QMenuItem& it = menu.items[i];
    // A break on the first item is ignored, as it would leave an empty column in front.
    if (i > 0 && (it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) {
      finishColumn(i);
      // After a column 100 wide that starts at 3, the next one starts at 103, or at 111 with a
      // MFT_MENUBARBREAK. The 8 extra pixels hold the line that QPaintPopupItem draws at 106 to
      // 108.
      x += colWidth + ((it.type & MFT_MENUBARBREAK) ? 2 * kColumnGap : 0);
      y = kBorder;
      colWidth = 0;
      colStart = i;
    }
    int w = sizes[i].cx < 0 ? textItemWidth : sizes[i].cx;
    it.rect = RECT{x, y, x + w, y + sizes[i].cy};
    y += sizes[i].cy;
    colWidth = std::max(colWidth, w);
    maxY = std::max(maxY, y);
  }
  // No break follows the last column, so it is finished here.
  finishColumn(menu.items.size());
  int width = x + colWidth + kBorder;
  // A menu without items still gets a small window: no text columns, and a height of just the two
  // borders.
  if (menu.items.empty()) width = 2 * kBorder + check + kArrowColumn;
  menu.size = SIZE{width, maxY + kBorder};
  return menu.size;
}

int QMeasureMenuBar(QMenu& menu, HWND owner, int left, int top, int width) {
  int rowHeight = GetSystemMetrics(SM_CYMENU);
  HDC hdc = GetDC(nullptr);
  int x = 0, y = 0;
  int rightFrom = -1;
  for (size_t i = 0; i < menu.items.size(); ++i) {
    QMenuItem& it = menu.items[i];
    int w;
    if (it.type & MFT_OWNERDRAW) {
      // The height an owner asks for is not used in a bar; its rows are all rowHeight high.
      w = static_cast<int>(MeasureOwnerDrawn(it, owner).cx);
    } else if (it.type & MFT_BITMAP) {
      w = static_cast<int>(BitmapSize(it.bitmap).cx) + 4;
    } else if (it.type & MFT_SEPARATOR) {
      w = kBarPadding;
    } else {
      w = static_cast<int>(TextSize(hdc, Split(it.text).text, false).cx) + 2 * kBarPadding;
    }
    // The test for x > 0 keeps an item wider than the bar on the row it starts, where wrapping
    // would gain nothing. In a bar 200 wide, an item of 60 at x = 150 would reach 210 and so moves
    // to the next row.
    if ((x > 0 && x + w > width) || (i > 0 && (it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)))) {
      x = 0;
      y += rowHeight;
      // Starting a row forgets an earlier right-justified item, so in the end just the last row
      // can be shifted.
      rightFrom = -1;
    }
    if ((it.type & MFT_RIGHTJUSTIFY) && rightFrom < 0) rightFrom = static_cast<int>(i);
    it.rect = RECT{left + x, top + y, left + x + w, top + y + rowHeight};
    x += w;
  }
  ReleaseDC(nullptr, hdc);
  // Items from the first right-justified one on end at the right edge of their row.
  if (rightFrom >= 0 && !menu.items.empty()) {
    // With left 4, width 300 and the last item ending at 204, the shift is 100. A row that already
    // fills or exceeds the width gives 0 or less and stays put.
    int shift = left + width - menu.items.back().rect.right;
    if (shift > 0)
      for (size_t i = rightFrom; i < menu.items.size(); ++i) OffsetRect(&menu.items[i].rect, shift, 0);
  }
  return menu.items.empty() ? rowHeight : y + rowHeight;
}

void QPaintPopupItem(QMenu& menu, HWND owner, HDC hdc, int index, bool selected, UINT action) {
  // Callers may pass -1 for no item, and an index can be out of date after the menu changed.
  if (index < 0 || index >= static_cast<int>(menu.items.size())) return;
  QMenuItem& it = menu.items[index];
  RECT r = it.rect;
  // This comes before the early returns below, so a separator or an owner-drawn item that begins a
  // column gets its line too.
  if (it.type & MFT_MENUBARBREAK) {
    // The line between columns runs the whole height of the pop-up.
    RECT line{r.left - kColumnGap - 1, kBorder, r.left - kColumnGap + 1, menu.size.cy - kBorder};
    DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT);
  }
  if (it.type & MFT_SEPARATOR) {
    FillRect(hdc, &r, GetSysColorBrush(COLOR_MENU));
    // For a separator 9 high, 9 / 2 is 4, so the etched line lies from 3 to 5 pixels below its
    // top.
    RECT line{r.left + 1, r.top + (r.bottom - r.top) / 2 - 1, r.right - 1, r.top + (r.bottom - r.top) / 2 + 1};
    DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  if (it.type & MFT_OWNERDRAW) {
    // The owner paints the whole item: neither background, check mark nor sub-menu arrow is added
    // here.
    DrawOwnerDrawn(menu, it, owner, hdc, selected, action);
    return;
  }
  bool disabled = (it.state & MFS_GRAYED) != 0;
  FillRect(hdc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  COLORREF mark = GetSysColor(disabled ? COLOR_3DSHADOW : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  int check = CheckColumn();
  RECT checkRect{r.left, r.top, r.left + check, r.bottom};
  // The item's own pictures come before the standard mark, and one set for the unchecked state
  // shows even when nothing is checked.
  HBITMAP mine = (it.state & MFS_CHECKED) ? it.checked : it.unchecked;
  if (mine) {
    SIZE b = BitmapSize(mine);
    DrawBitmap(hdc, mine, r.left + (check - b.cx) / 2, r.top + (r.bottom - r.top - b.cy) / 2, b.cx, b.cy);
  } else if (it.state & MFS_CHECKED) {
    int side = GetSystemMetrics(SM_CXMENUCHECK);
    RECT m{checkRect.left + (check - side) / 2, r.top + (r.bottom - r.top - side) / 2, 0, 0};
    m.right = m.left + side;
    m.bottom = m.top + side;
    if (it.type & MFT_RADIOCHECK)
      CClassicLook::MenuBullet(hdc, m, mark);
    else
      CClassicLook::MenuCheck(hdc, m, mark);
  } else if (IsRealBitmap(it.bitmap) && !(it.type & MFT_BITMAP)) {
    // A picture beside the text shares the check column, so it appears just when neither the
    // item's own mark picture nor a standard mark took the place.
    SIZE b = BitmapSize(it.bitmap);
    DrawBitmap(hdc, it.bitmap, r.left + (check - b.cx) / 2, r.top + (r.bottom - r.top - b.cy) / 2, b.cx, b.cy);
  }
  if (it.type & MFT_BITMAP) {
    SIZE b = BitmapSize(it.bitmap);
    DrawBitmap(hdc, it.bitmap, r.left + check, r.top + (r.bottom - r.top - b.cy) / 2, b.cx, b.cy);
  } else {
    Label l = Split(it.text);
    bool bold = (it.state & MFS_DEFAULT) != 0;
    // Label and accelerator are drawn into the same rectangle, one from the left and one from the
    // right. They do not meet because QMeasurePopup made it wide enough for the widest of both
    // plus the gap.
    RECT text{r.left + check, r.top, r.right - kArrowColumn, r.bottom};
    DrawLabel(hdc, l.text, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT, disabled, selected, bold);
    if (!l.accel.empty())
      DrawLabel(hdc, l.accel, text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT, disabled, selected, bold);
  }
  if (it.submenu) {
    RECT arrow{r.right - kArrowColumn + 4, r.top, r.right - 4, r.bottom};
    CClassicLook::ArrowGlyph(hdc, arrow, CClassicLook::kRight, mark);
  }
}

void QPaintPopup(QMenu& menu, HWND owner, HDC hdc, const RECT& client, int selected) {
  RECT r = client;
  FillRect(hdc, &r, GetSysColorBrush(COLOR_MENU));
  // The edge is drawn before the items, whose rectangles start kBorder inside it and so leave it
  // alone.
  DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT);
  for (size_t i = 0; i < menu.items.size(); ++i)
    QPaintPopupItem(menu, owner, hdc, static_cast<int>(i), static_cast<int>(i) == selected, ODA_DRAWENTIRE);
}

void QPaintMenuBar(QMenu& menu, HWND owner, HDC hdc, const RECT& bar, int selected, bool open) {
  RECT back = bar;
  FillRect(hdc, &back, GetSysColorBrush(COLOR_MENU));
  for (size_t i = 0; i < menu.items.size(); ++i) {
    QMenuItem& it = menu.items[i];
    bool sel = static_cast<int>(i) == selected || (it.state & MFS_HILITE);
    RECT r = it.rect;
    if (it.type & MFT_OWNERDRAW) {
      DrawOwnerDrawn(menu, it, owner, hdc, sel, ODA_DRAWENTIRE);
      continue;
    }
    if (it.type & MFT_SEPARATOR) continue;
    // An open item looks pressed in and a merely highlighted one raised. As the bar has no
    // highlight fill, labels are drawn below with `selected` false and keep the normal text
    // colour.
    if (sel) DrawEdge(hdc, &r, open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    if (it.type & MFT_BITMAP) {
      SIZE b = BitmapSize(it.bitmap);
      DrawBitmap(hdc, it.bitmap, r.left + 2, r.top + (r.bottom - r.top - b.cy) / 2, b.cx, b.cy);
      continue;
    }
    RECT text = r;
    // Moving the label by a pixel completes the pressed look.
    if (sel && open) OffsetRect(&text, 1, 1);
    DrawLabel(hdc, Split(it.text).text, text, DT_SINGLELINE | DT_VCENTER | DT_CENTER, (it.state & MFS_GRAYED) != 0,
              false, false);
  }
}
