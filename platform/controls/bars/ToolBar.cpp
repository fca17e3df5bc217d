// The "ToolbarWindow32" class: a row (or rows) of buttons with images from an image list
// and optional texts, laid out left to right and wrapped by TBSTATE_WRAP or, with
// TBSTYLE_WRAPABLE, at the bar's width. Buttons are push buttons, check buttons (alone or
// in groups) or drop-downs (TBN_DROPDOWN, with a split arrow under
// TBSTYLE_EX_DRAWDDARROWS); separators leave a gap (an etched line in flat bars). A click
// sends WM_COMMAND with the button's command to the parent; flat bars track the hot
// button under the mouse. Tool tips come from the parent through TTN_NEEDTEXT. The bar
// places itself along its parent's top (or bottom) edge when it is made, on TB_AUTOSIZE
// and on WM_SIZE unless its CCS_ styles say otherwise.
#include <algorithm>
#include <cstring>

#include "platform/controls/bars/ToolBarInternal.h"

namespace qtb {

namespace {

// A separator gets this width when its image field is 0 or negative; see WidthOf.
constexpr int kSeparatorWidth = 8;
// WidthOf adds this strip, DrawButton cuts it off the face and ButtonDown tests clicks against it,
// so the three must keep using the same value.
constexpr int kSplitArrowWidth = 14;
// Room for the arrow of a BTNS_WHOLEDROPDOWN button: WidthOf adds it and DrawButton keeps the
// image and text out of it. It has no click zone of its own.
constexpr int kWholeArrowWidth = 10;

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// The font set with WM_SETFONT stays the caller's: the bar keeps only the handle and does not
// delete it on WM_DESTROY.
HFONT FontOf(const Bar* b) { return qctl::FontOr(b->font ? b->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))); }

bool IsList(HWND hwnd) { return StyleOf(hwnd) & TBSTYLE_LIST; }
bool IsFlat(HWND hwnd) { return StyleOf(hwnd) & TBSTYLE_FLAT; }
bool HasDivider(HWND hwnd) { return !(StyleOf(hwnd) & CCS_NODIVIDER); }

// Measure, WidthOf and DrawButton all ask this one question, so the room reserved for a text and
// the text drawn agree. A new condition belongs here and not in one of the callers.
bool ShowsText(HWND hwnd, const Bar* b, const Button& bt) {
  if (bt.text.empty() || bt.separator() || b->maxTextRows <= 0) return false;
  // Mixed buttons in a list bar show only the texts asked for; the rest serve as tips.
  if ((b->exStyle & TBSTYLE_EX_MIXEDBUTTONS) && IsList(hwnd)) return bt.style & BTNS_SHOWTEXT;
  return true;
}

// BTNS_WHOLEDROPDOWN wins over the split arrow when a button carries both styles.
bool SplitArrow(const Bar* b, const Button& bt) {
  return (b->exStyle & TBSTYLE_EX_DRAWDDARROWS) && (bt.style & BTNS_DROPDOWN) && !(bt.style & BTNS_WHOLEDROPDOWN);
}

// Measures with the font selected into dc, so the caller must select FontOf first, as Relayout and
// TB_GETBUTTONSIZE do.
SIZE TextSize(HDC dc, const std::string& text) {
  RECT r{0, 0, 0, 0};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Sizes shared by the buttons of one layout run. They are worked out afresh by Measure and not
// kept in the Bar, so no change of text, font or padding can leave them stale.
struct Metrics {
  int height = 0;      // of every button
  int width = 0;       // of a button without a size of its own
  int textHeight = 0;  // 0 when no button shows a text
};

// Finds the common button size from the visible buttons that show a text. With 16 x 15 images,
// padding 7 x 6, no size set and a font 13 high, least is 23 x 21; a bar with texts under the
// images is then 21 + 13 + 2 = 36 high, unless b->button.cy is larger.
Metrics Measure(HWND hwnd, Bar* b, HDC dc) {
  Metrics m;
  int widest = 0;
  bool anyText = false;
  for (const Button& bt : b->buttons) {
    if (!bt.visible() || !ShowsText(hwnd, b, bt)) continue;
    anyText = true;
    widest = std::max<int>(widest, TextSize(dc, bt.text).cx);
  }
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  m.textHeight = anyText ? tm.tmHeight : 0;
  // A size given by TB_SETBUTTONSIZE already includes the margins, so then only the bare image
  // limits it from below; otherwise the padding is added.
  SIZE least{b->bitmap.cx + (b->buttonSizeSet ? 0 : b->padding.cx), b->bitmap.cy + (b->buttonSizeSet ? 0 : b->padding.cy)};
  if (IsList(hwnd)) {
    // Beside the image a text does not add to the height: the tallest of the three wins. In the
    // other branch the text stands under the image and the heights add up.
    m.height = std::max<int>({b->button.cy, least.cy, m.textHeight + b->padding.cy});
    m.width = std::max<int>(b->button.cx, least.cx + (anyText ? widest + 4 : 0));
  } else {
    m.height = std::max<int>(b->button.cy, least.cy + (anyText ? m.textHeight + 2 : 0));
    m.width = std::max<int>({b->button.cx, least.cx, anyText ? widest + b->padding.cx : 0});
  }
  return m;
}

// The width is chosen in a fixed order: a separator's own width, then the button's cx, then
// BTNS_AUTOSIZE, then the common width. Arrow room comes on top of whichever was chosen, so cx =
// 40 with a split arrow gives 54.
int WidthOf(HWND hwnd, Bar* b, const Button& bt, const Metrics& m, HDC dc) {
  // For a separator the image field holds a width in pixels, not an index into the image list.
  if (bt.separator()) return bt.image > 0 ? bt.image : kSeparatorWidth;
  int w = m.width;
  if (bt.cx > 0) {
    w = bt.cx;
  } else if (bt.style & BTNS_AUTOSIZE) {
    int text = ShowsText(hwnd, b, bt) ? TextSize(dc, bt.text).cx : 0;
    // With a 16 wide image, padding 7 and a text of 30, a list bar gives 16 + 7 + 34 = 57, since
    // the text stands beside the image; otherwise the wider of the two counts and gives 30 + 7 =
    // 37.
    w = IsList(hwnd) ? b->bitmap.cx + b->padding.cx + (text ? text + 4 : 0)
                     : std::max<int>(b->bitmap.cx, text) + b->padding.cx;
  }
  if (SplitArrow(b, bt)) w += kSplitArrowWidth;
  else if (bt.style & BTNS_WHOLEDROPDOWN) w += kWholeArrowWidth;
  return w;
}

// Rebuilds the tip control's tools from the current rectangles. It removes the ids remembered from
// the last run, not the present commands, because buttons may have been deleted or renumbered in
// between.
void SyncTips(HWND hwnd, Bar* b) {
  if (!IsWindow(b->tips)) return;
  for (UINT_PTR id : b->tipIds) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = hwnd;
    ti.uId = id;
    SendMessage(b->tips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
  b->tipIds.clear();
  for (const Button& bt : b->buttons) {
    if (!bt.visible() || bt.separator()) continue;
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = hwnd;
    // The tool id is the button's command; TipText relies on this to find the button again from
    // idFrom.
    ti.uId = static_cast<UINT_PTR>(bt.command);
    ti.rect = bt.rect;
    // The text is not stored in the tip control; it asks the bar with TTN_GETDISPINFO when a tip
    // is due, and TipText answers.
    ti.lpszText = LPSTR_TEXTCALLBACK;
    // Only tools the control accepted are remembered for removal.
    if (SendMessage(b->tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti))) b->tipIds.push_back(ti.uId);
  }
}

// Returns separators as well as buttons, and disabled ones too, so callers filter for themselves.
// PtInRect leaves out the right and bottom edges, so a point on the border of two neighbours
// belongs to the right-hand one.
int ButtonAt(const Bar* b, POINT p) {
  for (size_t i = 0; i < b->buttons.size(); ++i) {
    const Button& bt = b->buttons[i];
    if (bt.visible() && PtInRect(&bt.rect, p)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

Bar* BarOf(HWND hwnd) { return qctl::State<Bar>(hwnd); }

// The window set by TB_SETPARENT is used only while it exists; after that, notifications go to the
// default target again. Callers test the result for null before they send.
HWND NotifyWindow(HWND hwnd, const Bar* b) { return IsWindow(b->notify) ? b->notify : qctl::NotifyTarget(hwnd); }

// Sends at once and waits, so the receiver may delete buttons or destroy the bar before this
// returns. Callers must then check IsWindow and their index again, and must not go on using a
// Button reference taken before the call. Without a target the answer is 0, which the TBN_QUERY...
// callers take as a refusal.
LRESULT NotifyToolBar(HWND hwnd, Bar* b, UINT code, int item, const Button* button, LPSTR text, int cchText) {
  NMTOOLBAR nm{};
  nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  nm.iItem = item;
  if (button) {
    nm.tbButton = ToRecord(*button);
    nm.rcButton = button->rect;
  }
  nm.pszText = text;
  nm.cchText = cchText;
  HWND target = NotifyWindow(hwnd, b);
  return target ? SendMessage(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

// Gives each button its rectangle, then sets rows and extent. Take a wrapable bar 50 wide with a
// divider, no indent and three buttons of 23 x 22: the first two end at 46, the third would end at
// 69 and moves to y = 2 + 22 = 24. That makes 2 rows and an extent of 46 x 46.
void Relayout(HWND hwnd, Bar* b) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(b));
  Metrics m = Measure(hwnd, b, dc);
  bool wrapable = StyleOf(hwnd) & TBSTYLE_WRAPABLE;
  // The divider takes two pixels, one of shadow and one of highlight, as EtchedLine draws it.
  int top = HasDivider(hwnd) ? 2 : 0;
  int x = b->indent, y = top, right = 0, rows = 0;
  bool rowOpen = false;
  for (Button& bt : b->buttons) {
    if (!bt.visible()) {
      // The empty rectangle keeps a hidden button out of painting. The loop goes on before it
      // looks at TBSTATE_WRAP, so a wrap on a hidden button ends no row.
      bt.rect = RECT{0, 0, 0, 0};
      continue;
    }
    int w = WidthOf(hwnd, b, bt, m, dc);
    if (bt.separator() && !rowOpen && (bt.state & TBSTATE_WRAP)) {
      // A separator alone on its row (a bar wrapped into a column) lies across the column:
      // as wide as a button, as high as the separator is wide.
      ++rows;
      bt.rect = RECT{b->indent, y, b->indent + m.width, y + w};
      right = std::max<int>(right, bt.rect.right);
      y += w;
      continue;
    }
    // Testing rowOpen keeps a button wider than the whole bar on a row of its own; without it an
    // empty row would be counted in front of that button's row.
    if (wrapable && rowOpen && x + w > rc.right) {
      x = b->indent;
      y += m.height;
      rowOpen = false;
    }
    if (!rowOpen) ++rows;
    rowOpen = true;
    bt.rect = RECT{x, y, x + w, y + m.height};
    right = std::max<int>(right, bt.rect.right);
    x += w;
    if (bt.state & TBSTATE_WRAP) {
      x = b->indent;
      y += m.height;
      rowOpen = false;
    }
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  b->rows = std::max(1, rows);
  // With a row still open, y is that row's top and its height is still to be added. After a
  // TBSTATE_WRAP or a separator across the column, y is already the bottom. A bar with nothing
  // visible still gets the height of one row.
  b->extent = SIZE{right, rows == 0 || rowOpen ? y + m.height : y};
  // Must follow the loop, because the tools take copies of the new rectangles.
  SyncTips(hwnd, b);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The first match wins, so of several buttons with one command only the first can be reached by
// command. Hidden buttons and separators are searched as well.
int IndexOfCommand(const Bar* b, int command) {
  for (size_t i = 0; i < b->buttons.size(); ++i)
    if (b->buttons[i].command == command) return static_cast<int>(i);
  return -1;
}

// Turns the program's record into a Button. The text is copied, so a string passed by pointer need
// only last for the call. An iString that is negative, or lies between the pool's size and
// 0x10000, brings no text.
Button FromRecord(const Bar* b, const TBBUTTON& t) {
  Button bt;
  bt.image = t.iBitmap;
  bt.command = t.idCommand;
  bt.state = t.fsState;
  bt.style = t.fsStyle;
  bt.data = t.dwData;
  bt.iString = t.iString;
  // Small values index the string pool; larger ones point at a text of the program's.
  if (t.iString >= 0 && t.iString < static_cast<INT_PTR>(b->strings.size())) bt.text = b->strings[t.iString];
  else if (t.iString >= 0x10000) bt.text = reinterpret_cast<LPCSTR>(t.iString);
  return bt;
}

// The reverse of FromRecord. iString goes back just as it was given, and the record has no place
// for the button's own cx or for a text set by TB_SETBUTTONINFO.
TBBUTTON ToRecord(const Button& bt) {
  TBBUTTON t{};
  t.iBitmap = bt.image;
  t.idCommand = bt.command;
  t.fsState = bt.state;
  t.fsStyle = bt.style;
  t.dwData = bt.data;
  t.iString = bt.iString;
  return t;
}

bool Insert(HWND hwnd, Bar* b, int index, const Button& button) {
  // An index out of range appends instead of failing.
  if (index < 0 || index > static_cast<int>(b->buttons.size())) index = static_cast<int>(b->buttons.size());
  b->buttons.insert(b->buttons.begin() + index, button);
  // hot and pressed are indexes, so they move along with their buttons: hot 2 becomes 3 after an
  // insertion at 1. The value -1, for none, stays, since index is at least 0 here.
  if (b->hot >= index) ++b->hot;
  if (b->pressed >= index) ++b->pressed;
  Relayout(hwnd, b);
  return true;
}

// The parent hears of the deletion while the button still exists, so the notification can carry
// its full record. The index is tested again afterwards because the parent may have changed the
// buttons or destroyed the bar.
bool Delete(HWND hwnd, Bar* b, int index) {
  if (index < 0 || index >= static_cast<int>(b->buttons.size())) return false;
  NotifyToolBar(hwnd, b, TBN_DELETINGBUTTON, b->buttons[index].command, &b->buttons[index]);
  if (!IsWindow(hwnd) || index >= static_cast<int>(b->buttons.size())) return false;
  b->buttons.erase(b->buttons.begin() + index);
  if (b->hot == index) b->hot = -1;
  else if (b->hot > index) --b->hot;
  if (b->pressed == index) {
    // pressed is cleared before the capture goes, because ReleaseCapture sends WM_CAPTURECHANGED
    // at once and its handler looks at pressed.
    b->pressed = -1;
    if (GetCapture() == hwnd) ReleaseCapture();
  } else if (b->pressed > index) {
    --b->pressed;
  }
  Relayout(hwnd, b);
  return true;
}

namespace {

// ---- Placing the bar in its parent ----

void Place(HWND hwnd, Bar* b) {
  DWORD style = StyleOf(hwnd);
  HWND parent = GetParent(hwnd);
  // SetWindowPos below sends WM_SIZE back to this bar; placing stops that from starting another
  // round.
  if (!parent || b->placing) return;
  // With CCS_NORESIZE the program sets the window's size itself, and only the buttons are laid out
  // inside it.
  if (style & CCS_NORESIZE) {
    Relayout(hwnd, b);
    return;
  }
  RECT pr, wr, cr;
  GetClientRect(parent, &pr);
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  // From here on wr is in the parent's client coordinates, which is what SetWindowPos expects of a
  // child and what wr.top is used for below.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
  // The height of the borders: a window 30 high with a client area of 28 has 2. It is added to the
  // extent, which counts client pixels only.
  int frameH = (wr.bottom - wr.top) - cr.bottom;
  b->placing = true;
  // The width first, so that a wrapping bar knows how many rows it needs.
  SetWindowPos(hwnd, nullptr, 0, 0, pr.right, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Lays out at the new width and so settles extent.cy; the second SetWindowPos changes the height
  // and place but not the width, so the rows remain right.
  Relayout(hwnd, b);
  int h = b->extent.cy + frameH;
  int y = (style & (CCS_TOP | CCS_BOTTOM)) == CCS_BOTTOM ? pr.bottom - h : 0;
  // CCS_BOTTOM shares its bits with CCS_NOMOVEY: only the bit alone keeps the bar where it is.
  bool noMoveY = (style & (CCS_TOP | CCS_BOTTOM)) == CCS_NOMOVEY;
  if ((style & CCS_NOPARENTALIGN) || noMoveY) y = wr.top;
  SetWindowPos(hwnd, nullptr, 0, y, pr.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
  b->placing = false;
}

// ---- Painting ----

void EtchedLine(HDC hdc, int x0, int y0, int x1, int y1) {
  // One call draws a line and its highlight. A rectangle one pixel wide counts as vertical and has
  // the highlight to its right; any other has it below.
  RECT s{x0, y0, x1, y1};
  FillRect(hdc, &s, GetSysColorBrush(COLOR_3DSHADOW));
  RECT h = x1 - x0 == 1 ? RECT{x0 + 1, y0, x1 + 1, y1} : RECT{x0, y0 + 1, x1, y1 + 1};
  FillRect(hdc, &h, GetSysColorBrush(COLOR_3DHILIGHT));
}

// Picks the image list first: the disabled one for a disabled button, else the hot one for a hot
// button, else the normal one. A list that is not set falls back to the normal one.
void DrawImage(HDC hdc, Bar* b, const Button& bt, bool enabled, bool hot, int x0, int y0) {
  HIMAGELIST list = b->images;
  if (!enabled && b->disabledImages) list = b->disabledImages;
  else if (hot && b->hotImages) list = b->hotImages;
  // An index outside the chosen list draws nothing, so a button may go without an image by using a
  // negative one.
  if (!list || bt.image < 0 || bt.image >= ImageList_GetImageCount(list)) return;
  // Only images from the normal list are greyed; a disabled list is taken to hold images ready for
  // use. An indeterminate button is greyed too, even when it is enabled.
  bool grey = (!enabled || (bt.state & TBSTATE_INDETERMINATE)) && list == b->images;
  if (!grey) {
    ImageList_Draw(list, bt.image, hdc, x0, y0, ILD_TRANSPARENT);
    return;
  }
  // Without a disabled list the image is embossed, as disabled labels are: its darker
  // pixels in shadow over a highlight one pixel down and right.
  constexpr COLORREF kKey = RGB(255, 0, 255);
  int cx = b->bitmap.cx, cy = b->bitmap.cy;
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP bmp = CreateCompatibleBitmap(hdc, cx, cy);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  RECT all{0, 0, cx, cy};
  HBRUSH key = CreateSolidBrush(kKey);
  // Filling with the key colour first lets the pixels that the image leaves transparent be told
  // apart when they are read back.
  FillRect(mem, &all, key);
  DeleteObject(key);
  ImageList_Draw(list, bt.image, mem, 0, 0, ILD_TRANSPARENT);
  std::vector<bool> dark(static_cast<size_t>(cx) * cy);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      COLORREF c = GetPixel(mem, x, y);
      // The weights add up to 100, so lum runs from 0 to 255. The light grey (192, 192, 192) gives
      // 192 and is left out; (128, 128, 128) gives 128 and counts as dark. The key colour itself
      // would give 104, hence the separate test for it.
      int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
      dark[static_cast<size_t>(y) * cx + x] = c != kKey && lum < 192;
    }
  // A bitmap must be out of the device context before it can be deleted, so the old one goes back
  // in first.
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  COLORREF lit = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW);
  // The highlight is laid down whole before the shadow goes over it, so where both fall on one
  // pixel the shadow shows.
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x)
        if (dark[static_cast<size_t>(y) * cx + x]) {
          if (pass == 0) SetPixel(hdc, x + x0 + 1, y + y0 + 1, lit);
          else SetPixel(hdc, x + x0, y + y0, shadow);
        }
}

// A disabled label is drawn twice, in highlight one pixel down and right and then in shadow, and
// the colour passed in is not used for it. The caller sets the alignment in format; the single
// line and the ellipsis are added here.
void DrawLabel(HWND hwnd, HDC hdc, const Button& bt, RECT r, UINT format, bool enabled, COLORREF color) {
  if (bt.style & BTNS_NOPREFIX || StyleOf(hwnd) & TBSTYLE_NOPREFIX) format |= DT_NOPREFIX;
  format |= DT_SINGLELINE | DT_END_ELLIPSIS;
  SetBkMode(hdc, TRANSPARENT);
  if (!enabled) {
    RECT lit{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
    DrawText(hdc, bt.text.c_str(), static_cast<int>(bt.text.size()), &lit, format);
    color = GetSysColor(COLOR_3DSHADOW);
  }
  SetTextColor(hdc, color);
  DrawText(hdc, bt.text.c_str(), static_cast<int>(bt.text.size()), &r, format);
}

// Draws one button from the rectangle Relayout gave it, in the order frame, check pattern, image,
// text, arrow, so that each lies over the one before. cdAnswer holds the parent's answer to custom
// draw and can take away edges, check pattern or offset; cd carries the text colour the parent may
// have changed.
void DrawButton(HWND hwnd, HDC hdc, Bar* b, int index, NMTBCUSTOMDRAW* cd, DWORD cdAnswer) {
  const Button& bt = b->buttons[index];
  RECT r = bt.rect;
  bool flat = IsFlat(hwnd);
  if (bt.separator()) {
    if (!flat) return;
    // A separator wider than it is high is one that Relayout laid across a column, and its line
    // runs horizontally.
    if (r.right - r.left > r.bottom - r.top) {  // across a column
      int y = (r.top + r.bottom) / 2 - 1;
      EtchedLine(hdc, r.left + 2, y, r.right - 2, y + 1);
    } else {
      int x = (r.left + r.right) / 2 - 1;
      EtchedLine(hdc, x, r.top + 2, x + 1, r.bottom - 2);
    }
    return;
  }
  bool enabled = bt.state & TBSTATE_ENABLED;
  bool checked = bt.state & TBSTATE_CHECKED;
  // A button looks pressed either through its state, set by TB_PRESSBUTTON or while a drop-down is
  // open, or while the mouse holds it with the pointer inside.
  bool pressed = (bt.state & TBSTATE_PRESSED) || (b->pressed == index && b->pressedInside);
  bool hot = flat && b->hot == index && enabled;
  bool down = pressed || checked;
  RECT face = r, arrow{};
  // The face ends where the arrow begins, so each part gets its own frame and the image is centred
  // without the arrow.
  if (SplitArrow(b, bt)) {
    arrow = RECT{r.right - kSplitArrowWidth, r.top, r.right, r.bottom};
    face.right = arrow.left;
  }
  bool edges = !(cdAnswer & TBCDRF_NOEDGES);
  // Ordinary bars draw a push button each time. Flat bars draw an edge only round a sunk or hot
  // part, and none if the parent answered TBCDRF_NOEDGES.
  auto frame = [&](RECT box, bool sunk) {
    if (!flat) {
      CClassicLook::PushButton(hdc, box, sunk, false);
    } else if (edges && (sunk || hot)) {
      RECT e = box;
      DrawEdge(hdc, &e, sunk ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  };
  frame(face, down);
  // The arrow part sinks while its drop-down is open.
  if (arrow.right > arrow.left) frame(arrow, bt.state & TBSTATE_PRESSED);
  if (checked && !pressed && !(cdAnswer & TBCDRF_NOMARK)) {
    RECT in{face.left + 2, face.top + 2, face.right - 2, face.bottom - 2};
    CClassicLook::ScrollTrack(hdc, in, false);
  }
  // Image, text and arrow all shift by this one pixel, so that the content moves with the face.
  int offset = down && !(cdAnswer & TBCDRF_NOOFFSET) ? 1 : 0;
  RECT content = face;
  if (bt.style & BTNS_WHOLEDROPDOWN) content.right -= kWholeArrowWidth;
  bool text = ShowsText(hwnd, b, bt);
  COLORREF color = cd->clrText;
  if (IsList(hwnd)) {
    // In a list bar the image starts half the padding from the left, is centred vertically, and
    // has the text 4 pixels to its right, the same 4 that Measure and WidthOf add.
    int x = content.left + b->padding.cx / 2 + offset;
    int y = content.top + (content.bottom - content.top - b->bitmap.cy) / 2 + offset;
    DrawImage(hdc, b, bt, enabled, hot, x, y);
    if (text) {
      RECT tr{x + b->bitmap.cx + 4, content.top + offset, content.right - 2 + offset, content.bottom + offset};
      DrawLabel(hwnd, hdc, bt, tr, DT_LEFT | DT_VCENTER, enabled, color);
    }
  } else {
    int x = content.left + (content.right - content.left - b->bitmap.cx) / 2 + offset;
    // The image is centred vertically only if the program set the button size and there is no
    // text. Otherwise it starts half the padding from the top: with padding 6 and an image 16
    // high, at 3, and the text follows at 3 + 16 + 1 = 20.
    int y = content.top + (b->buttonSizeSet && !text ? (content.bottom - content.top - b->bitmap.cy) / 2 : b->padding.cy / 2) + offset;
    DrawImage(hdc, b, bt, enabled, hot, x, y);
    if (text) {
      RECT tr{content.left + 2 + offset, y + b->bitmap.cy + 1, content.right - 2 + offset, content.bottom - 1 + offset};
      DrawLabel(hwnd, hdc, bt, tr, DT_CENTER | DT_TOP, enabled, color);
    }
  }
  COLORREF glyph = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_3DSHADOW);
  int mid = (r.top + r.bottom) / 2;
  if (arrow.right > arrow.left) {
    // The arrow's box is 12 high round the middle of the button, whatever the row's height.
    RECT a{arrow.left + offset, mid - 6 + offset, arrow.right + offset, mid + 6 + offset};
    CClassicLook::ArrowGlyph(hdc, a, CClassicLook::kDown, glyph);
  } else if (bt.style & BTNS_WHOLEDROPDOWN) {
    RECT a{face.right - kWholeArrowWidth - 1 + offset, mid - 6 + offset, face.right - 1 + offset, mid + 6 + offset};
    CClassicLook::ArrowGlyph(hdc, a, CClassicLook::kDown, glyph);
  }
}

// Puts a button's state into the CDIS_ flags that custom draw hands to the parent. The test for
// CDIS_SELECTED must match the one for pressed in DrawButton, or the parent would be told
// something other than what is drawn.
UINT ItemState(const Bar* b, int i, bool flat) {
  const Button& bt = b->buttons[i];
  UINT s = 0;
  if (bt.state & TBSTATE_CHECKED) s |= CDIS_CHECKED;
  if ((bt.state & TBSTATE_PRESSED) || (b->pressed == i && b->pressedInside)) s |= CDIS_SELECTED;
  if (!(bt.state & TBSTATE_ENABLED)) s |= CDIS_DISABLED;
  if (bt.state & TBSTATE_INDETERMINATE) s |= CDIS_INDETERMINATE;
  if (bt.state & TBSTATE_MARKED) s |= CDIS_MARKED;
  if (flat && b->hot == i) s |= CDIS_HOT;
  return s;
}

void Paint(HWND hwnd, HDC hdc, Bar* b) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  NMTBCUSTOMDRAW cd{};
  cd.nmcd.hdc = hdc;
  cd.nmcd.rc = rc;
  DWORD answer = CDRF_DODEFAULT;
  // The parent is asked about the background only under TBSTYLE_CUSTOMERASE. If it answers
  // CDRF_SKIPDEFAULT the fill is left to it.
  if (StyleOf(hwnd) & TBSTYLE_CUSTOMERASE) answer = qctl::SendCustomDraw(hwnd, &cd.nmcd, CDDS_PREERASE);
  if (!(answer & CDRF_SKIPDEFAULT)) FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DFACE));
  // Drawn before CDDS_PREPAINT, so a parent that paints all the buttons itself still gets the
  // divider.
  if (HasDivider(hwnd)) EtchedLine(hdc, rc.left, 0, rc.right, 1);
  answer = qctl::SendCustomDraw(hwnd, &cd.nmcd, CDDS_PREPAINT);
  if (answer & CDRF_SKIPDEFAULT) return;
  bool flat = IsFlat(hwnd);
  HGDIOBJ old = SelectObject(hdc, FontOf(b));
  for (size_t i = 0; i < b->buttons.size(); ++i) {
    const Button& bt = b->buttons[i];
    if (!bt.visible() || bt.rect.right <= bt.rect.left) continue;
    RECT clip;
    // Buttons wholly outside the client area are neither announced nor drawn.
    if (!IntersectRect(&clip, &bt.rect, &rc)) continue;
    DWORD item = CDRF_DODEFAULT;
    NMTBCUSTOMDRAW icd{};
    icd.nmcd.hdc = hdc;
    icd.nmcd.rc = bt.rect;
    icd.clrText = GetSysColor(COLOR_BTNTEXT);
    // Separators are drawn without asking the parent. Buttons are announced only if it asked for
    // that with CDRF_NOTIFYITEMDRAW in its answer to CDDS_PREPAINT.
    if ((answer & CDRF_NOTIFYITEMDRAW) && !bt.separator()) {
      icd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(bt.command);
      icd.nmcd.uItemState = ItemState(b, static_cast<int>(i), flat);
      icd.nmcd.lItemlParam = static_cast<LPARAM>(bt.data);
      icd.clrBtnFace = GetSysColor(COLOR_3DFACE);
      icd.clrBtnHighlight = GetSysColor(COLOR_3DHILIGHT);
      icd.rcText = bt.rect;
      item = qctl::SendCustomDraw(hwnd, &icd.nmcd, CDDS_ITEMPREPAINT);
      // The parent may have deleted buttons or the bar while it answered, so the index is tested
      // before the button is drawn.
      if (!IsWindow(hwnd) || i >= b->buttons.size()) break;
      if (item & CDRF_SKIPDEFAULT) continue;
    }
    // The same icd goes on to DrawButton, so a clrText the parent changed takes effect.
    DrawButton(hwnd, hdc, b, static_cast<int>(i), &icd, item);
    if (item & CDRF_NOTIFYPOSTPAINT) qctl::SendCustomDraw(hwnd, &icd.nmcd, CDDS_ITEMPOSTPAINT);
  }
  SelectObject(hdc, old);
  if (answer & CDRF_NOTIFYPOSTPAINT) qctl::SendCustomDraw(hwnd, &cd.nmcd, CDDS_POSTPAINT);
}

// ---- Mouse ----

void SetHot(HWND hwnd, Bar* b, int index, DWORD why) {
  // Changes the hot button after asking the parent with TBN_HOTITEMCHANGE.
  if (!IsFlat(hwnd)) index = -1;  // only flat bars have hot items
  if (index == b->hot) return;
  NMTBHOTITEM nm{};
  nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), TBN_HOTITEMCHANGE};
  nm.idOld = b->hot >= 0 ? b->buttons[b->hot].command : 0;
  nm.idNew = index >= 0 ? b->buttons[index].command : 0;
  // Going from none to button 2 sends HICF_ENTERING with idOld 0; going from 2 to none sends
  // HICF_LEAVING with idNew 0.
  nm.dwFlags = why | (b->hot < 0 ? HICF_ENTERING : 0) | (index < 0 ? HICF_LEAVING : 0);
  HWND target = NotifyWindow(hwnd, b);
  // An answer other than 0 refuses the change, and the old button stays hot.
  if (target && SendMessage(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))) return;
  if (!IsWindow(hwnd)) return;
  // The parent may have removed buttons while it was asked.
  if (index >= static_cast<int>(b->buttons.size())) index = -1;
  b->hot = index;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Tests only the lower bound. The index must come from ButtonAt or be checked against the size
// first, as TB_SETHOTITEM does.
bool Hotable(const Bar* b, int i) {
  return i >= 0 && !b->buttons[i].separator() && (b->buttons[i].state & TBSTATE_ENABLED);
}

// The tools are added without TTF_SUBCLASS, so the tip control sees no mouse messages unless they
// are handed on here.
void Relay(HWND hwnd, Bar* b, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(b->tips)) return;
  MSG msg{hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
  GetCursorPos(&msg.pt);
  SendMessage(b->tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// Checks a check button; in a group the others of the group go up.
void Check(Bar* b, int i, bool check) {
  Button& bt = b->buttons[i];
  if (!check) {
    bt.state &= ~TBSTATE_CHECKED;
    return;
  }
  bt.state |= TBSTATE_CHECKED;
  if (!(bt.style & BTNS_GROUP)) return;
  // A group is an unbroken run of BTNS_GROUP buttons; a separator or a button without the style
  // ends it. With a run at 2 to 4, checking 3 lifts 2 and 4 and touches nothing beyond.
  auto inGroup = [&](int k) { return !b->buttons[k].separator() && (b->buttons[k].style & BTNS_GROUP); };
  for (int k = i - 1; k >= 0 && inGroup(k); --k) b->buttons[k].state &= ~TBSTATE_CHECKED;
  for (int k = i + 1; k < static_cast<int>(b->buttons.size()) && inGroup(k); ++k) b->buttons[k].state &= ~TBSTATE_CHECKED;
}

// Starts a click, or runs a whole drop-down. An ordinary press only notes the button and takes the
// capture; the command goes out in ButtonUp.
void ButtonDown(HWND hwnd, Bar* b, POINT p) {
  int i = ButtonAt(b, p);
  if (i < 0) return;
  Button& bt = b->buttons[i];
  if (bt.separator() || !(bt.state & TBSTATE_ENABLED)) return;
  bool dropdown = bt.style & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN);
  // True for a button without a split arrow, whose whole face then opens the drop-down. With one,
  // only the rightmost kSplitArrowWidth pixels do, and the rest is an ordinary push button.
  bool onArrow = !SplitArrow(b, bt) || p.x >= bt.rect.right - kSplitArrowWidth;
  if (dropdown && onArrow) {
    // The button shows pressed while the parent drops its menu down.
    bt.state |= TBSTATE_PRESSED;
    InvalidateRect(hwnd, nullptr, TRUE);
    // Paints the sunk button now, as the parent may stay inside TBN_DROPDOWN until its menu
    // closes.
    UpdateWindow(hwnd);
    // A copy, because bt refers into the vector and the parent may change the buttons during the
    // notification.
    Button copy = bt;
    LRESULT r = NotifyToolBar(hwnd, b, TBN_DROPDOWN, copy.command, &copy);
    if (!IsWindow(hwnd)) return;
    // The button is looked up again by command, since its index may have shifted. If it is gone
    // there is nothing left to release.
    i = IndexOfCommand(b, copy.command);
    if (i < 0) return;
    b->buttons[i].state &= ~TBSTATE_PRESSED;
    InvalidateRect(hwnd, nullptr, TRUE);
    // TBDDRET_TREATPRESSED lets the press go on as an ordinary click; any other answer ends it
    // here.
    if (r != TBDDRET_TREATPRESSED) return;
  }
  b->pressed = i;
  b->pressedInside = true;
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  Button copy = b->buttons[i];
  NotifyToolBar(hwnd, b, TBN_BEGINDRAG, copy.command, &copy);
}

// Shift and a drag along an adjustable bar move a button; dropped off the bar, it goes.
void BeginMove(HWND hwnd, Bar* b, POINT p) {
  // Any visible item under the point can be moved, separators and disabled buttons included.
  // Nothing shifts until EndMove.
  int i = ButtonAt(b, p);
  if (i < 0) return;
  b->moving = i;
  SetCapture(hwnd);
}

void EndMove(HWND hwnd, Bar* b, POINT p) {
  // Read before the capture is released, since WM_CAPTURECHANGED resets moving.
  int from = b->moving;
  b->moving = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (from < 0 || from >= static_cast<int>(b->buttons.size())) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  Button moved = b->buttons[from];
  if (!PtInRect(&rc, p)) {
    // The parent must agree with an answer other than 0, here and for TBN_QUERYINSERT below;
    // otherwise the button stays where it was. Both questions carry an index in iItem, not a
    // command.
    if (!NotifyToolBar(hwnd, b, TBN_QUERYDELETE, from, &moved) || !IsWindow(hwnd)) return;
    if (Delete(hwnd, b, from)) NotifyToolBar(hwnd, b, TBN_TOOLBARCHANGE, 0);
    return;
  }
  int to = ButtonAt(b, p);
  // Dropped on the bar but beside the buttons, it goes to the end.
  if (to < 0) to = static_cast<int>(b->buttons.size()) - 1;
  if (to == from || !NotifyToolBar(hwnd, b, TBN_QUERYINSERT, to, &moved) || !IsWindow(hwnd)) return;
  if (from >= static_cast<int>(b->buttons.size()) || to >= static_cast<int>(b->buttons.size())) return;
  // Taking out first and then inserting makes to the final index: in A B C D, moving 0 to 2 gives
  // B C A D. So a button dragged right lands behind its target and one dragged left lands in
  // front.
  b->buttons.erase(b->buttons.begin() + from);
  b->buttons.insert(b->buttons.begin() + to, moved);
  b->hot = -1;
  Relayout(hwnd, b);
  NotifyToolBar(hwnd, b, TBN_TOOLBARCHANGE, 0);
}

// Ends a press: TBN_ENDDRAG, then check state and WM_COMMAND if the button was released inside,
// then NM_CLICK. NM_CLICK is sent even when no button was pressed.
void ButtonUp(HWND hwnd, Bar* b, POINT p) {
  // pressed and pressedInside are saved and cleared before ReleaseCapture, whose WM_CAPTURECHANGED
  // would otherwise be handled as a press broken off.
  int i = b->pressed;
  bool inside = b->pressedInside;
  b->pressed = -1;
  b->pressedInside = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (i >= 0 && i < static_cast<int>(b->buttons.size())) {
    Button copy = b->buttons[i];
    NotifyToolBar(hwnd, b, TBN_ENDDRAG, copy.command, &copy);
    if (!IsWindow(hwnd) || i >= static_cast<int>(b->buttons.size())) return;
  }
  // Released outside the button, the click sends no command and changes no check state.
  if (i >= 0 && i < static_cast<int>(b->buttons.size()) && inside) {
    Button& bt = b->buttons[i];
    // A group button stays down when clicked again, a lone check button toggles. This happens
    // before WM_COMMAND, so the parent already reads the new state.
    if (bt.style & BTNS_CHECK) Check(b, i, (bt.style & BTNS_GROUP) ? true : !(bt.state & TBSTATE_CHECKED));
    InvalidateRect(hwnd, nullptr, TRUE);
    int command = bt.command;
    if (HWND target = NotifyWindow(hwnd, b))
      SendMessage(target, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
    if (!IsWindow(hwnd)) return;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  NMMOUSE nm{};
  nm.pt = p;
  // Looked up afresh, because the parent may have rearranged the buttons while it handled the
  // command. Off the buttons the item is reported as -1.
  int at = ButtonAt(b, p);
  nm.dwItemSpec = static_cast<DWORD_PTR>(at >= 0 ? b->buttons[at].command : -1);
  if (at >= 0) nm.dwItemData = b->buttons[at].data;
  nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), NM_CLICK};
  if (HWND target = NotifyWindow(hwnd, b)) SendMessage(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void MouseMove(HWND hwnd, Bar* b, POINT p) {
  int at = ButtonAt(b, p);
  // While a button is held it rises and sinks as the pointer leaves and returns, repainting only
  // when that changes.
  if (b->pressed >= 0) {
    bool inside = at == b->pressed;
    if (inside != b->pressedInside) {
      b->pressedInside = inside;
      InvalidateRect(hwnd, nullptr, TRUE);
    }
  }
  SetHot(hwnd, b, Hotable(b, at) ? at : -1, HICF_MOUSE);
  // TrackMouseEvent reports one leave and then stops. The flag avoids asking again on each move,
  // and WM_MOUSELEAVE clears it so that the next entry asks anew.
  if (b->hot >= 0 && !b->trackingLeave) {
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, 0};
    b->trackingLeave = TrackMouseEvent(&t);
  }
}

// ---- Messages on buttons by command ----

LRESULT ChangeState(HWND hwnd, Bar* b, int command, BYTE bit, bool on) {
  // Sets or clears one TBSTATE_ bit for the TB_ messages named after them. Checking goes through
  // Check so that a group keeps to one button down.
  int i = IndexOfCommand(b, command);
  if (i < 0) return FALSE;
  Button& bt = b->buttons[i];
  BYTE before = bt.state;
  if (bit == TBSTATE_CHECKED) Check(b, i, on);
  else if (on) bt.state |= bit;
  else bt.state &= static_cast<BYTE>(~bit);
  // A disabled button cannot be hot, so it loses that here, without a TBN_HOTITEMCHANGE.
  if (bit == TBSTATE_ENABLED && !on && b->hot == i) b->hot = -1;
  // A check is repainted even if this button was already checked, since others of its group may
  // have come up.
  if (bt.state != before || bit == TBSTATE_CHECKED) {
    // Hiding moves the buttons behind it and needs a new layout; the other bits change only the
    // look.
    if (bit == TBSTATE_HIDDEN) Relayout(hwnd, b);
    else InvalidateRect(hwnd, nullptr, TRUE);
  }
  return TRUE;
}

// Returns the index of the first new image, or -1. The system's own bitmaps under HINST_COMMCTRL
// are not provided.
LRESULT AddBitmap(HWND hwnd, Bar* b, int count, const TBADDBITMAP* ab) {
  if (!ab || count <= 0 || ab->hInst == HINST_COMMCTRL) return -1;
  // Without an instance, nID is itself a bitmap handle. That one remains the caller's; only a
  // bitmap loaded here is deleted below.
  HBITMAP bmp = ab->hInst ? LoadBitmap(ab->hInst, MAKEINTRESOURCE(ab->nID)) : reinterpret_cast<HBITMAP>(ab->nID);
  if (!bmp) return -1;
  // The list is made with the first bitmap, at the size set by then, and belongs to the bar until
  // TB_SETIMAGELIST replaces it.
  if (!b->images) {
    b->images = ImageList_Create(b->bitmap.cx, b->bitmap.cy, ILC_COLOR32 | ILC_MASK, count, 4);
    b->ownImages = true;
  }
  // With 5 images present, a count of 3 and a strip that holds 4, the new ones are 5 to 8; index 8
  // is removed again and the next bitmap starts at 8.
  int first = ImageList_GetImageCount(b->images);
  // The light grey of the classic button face is the strips' transparent colour.
  int added = ImageList_AddMasked(b->images, bmp, RGB(192, 192, 192));
  if (ab->hInst) DeleteObject(bmp);
  if (added < 0) return -1;
  // The bar takes as many images as it was told, whatever the strip's width holds, so that
  // the indexes of later bitmaps follow on.
  for (int i = ImageList_GetImageCount(b->images) - 1; i >= first + count; --i) ImageList_Remove(b->images, i);
  InvalidateRect(hwnd, nullptr, TRUE);
  return first;
}

// Adds to the pool and returns the index of the first new string, which programs then use as
// iString, or -1 if nothing was added.
LRESULT AddStrings(Bar* b, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return -1;
  int first = static_cast<int>(b->strings.size());
  if (wParam) {
    // A string resource whose first character separates the strings.
    char buf[1024];
    int n = LoadString(reinterpret_cast<HINSTANCE>(wParam), static_cast<UINT>(lParam), buf, sizeof buf);
    // Anything shorter than a separator and one character holds no string.
    if (n < 2) return -1;
    std::string all(buf, static_cast<size_t>(n));
    char sep = all[0];
    // For "|Cut|Copy|" the pieces start at 1 and 5, and the next start, 10, is the length, so a
    // closing separator adds no empty string. Two separators in a row do add one, and the indexes
    // after it count it.
    for (size_t at = 1; at < all.size();) {
      size_t next = all.find(sep, at);
      if (next == std::string::npos) next = all.size();
      b->strings.push_back(all.substr(at, next - at));
      at = next + 1;
    }
    return b->strings.size() > static_cast<size_t>(first) ? first : -1;
  }
  // Strings one after another, the last one followed by a second terminator.
  for (auto* p = reinterpret_cast<LPCSTR>(lParam); *p; p += strlen(p) + 1) b->strings.emplace_back(p);
  return b->strings.size() > static_cast<size_t>(first) ? first : -1;
}

LRESULT GetButtonInfo(Bar* b, WPARAM wParam, TBBUTTONINFO* info) {
  if (!info || info->cbSize != sizeof(TBBUTTONINFO)) return -1;
  // TBIF_BYINDEX makes wParam an index, otherwise it is a command. The range test below covers
  // both, as a command not found gives -1.
  int i = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam) : IndexOfCommand(b, static_cast<int>(wParam));
  if (i < 0 || i >= static_cast<int>(b->buttons.size())) return -1;
  const Button& bt = b->buttons[i];
  if (info->dwMask & TBIF_COMMAND) info->idCommand = bt.command;
  if (info->dwMask & TBIF_IMAGE) info->iImage = bt.image;
  if (info->dwMask & TBIF_STATE) info->fsState = bt.state;
  if (info->dwMask & TBIF_STYLE) info->fsStyle = bt.style;
  if (info->dwMask & TBIF_LPARAM) info->lParam = bt.data;
  // The width as laid out, arrow room included; a hidden button reports 0.
  if (info->dwMask & TBIF_SIZE) info->cx = static_cast<WORD>(bt.rect.right - bt.rect.left);
  if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
    // Cut to leave room for the terminator: "Paste" in a buffer of 4 becomes "Pas".
    size_t n = std::min<size_t>(bt.text.size(), static_cast<size_t>(info->cchText - 1));
    memcpy(info->pszText, bt.text.data(), n);
    info->pszText[n] = 0;
  }
  return i;
}

// Changes just the fields named in dwMask and lays the bar out again. State is set as given,
// without lifting the other buttons of a group.
LRESULT SetButtonInfo(HWND hwnd, Bar* b, WPARAM wParam, const TBBUTTONINFO* info) {
  if (!info || info->cbSize != sizeof(TBBUTTONINFO)) return FALSE;
  int i = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(wParam) : IndexOfCommand(b, static_cast<int>(wParam));
  if (i < 0 || i >= static_cast<int>(b->buttons.size())) return FALSE;
  Button& bt = b->buttons[i];
  if (info->dwMask & TBIF_COMMAND) bt.command = info->idCommand;
  if (info->dwMask & TBIF_IMAGE) bt.image = info->iImage;
  if (info->dwMask & TBIF_STATE) bt.state = info->fsState;
  if (info->dwMask & TBIF_STYLE) bt.style = info->fsStyle;
  if (info->dwMask & TBIF_LPARAM) bt.data = info->lParam;
  if (info->dwMask & TBIF_SIZE) bt.cx = info->cx;
  if (info->dwMask & TBIF_TEXT) {
    bt.text = info->pszText && info->pszText != LPSTR_TEXTCALLBACK ? info->pszText : "";
    // The old pool index or pointer no longer matches the text, so ToRecord must not hand it out
    // again.
    bt.iString = -1;
  }
  Relayout(hwnd, b);
  return TRUE;
}

// TB_HITTEST: the index of the button under the point; off the buttons, the negative index
// of the separator there or of the nearest button (never 0, which would name a button).
LRESULT HitTest(const Bar* b, const POINT* p) {
  if (!p) return -1;
  int nearest = -1;
  long best = 0;
  for (size_t i = 0; i < b->buttons.size(); ++i) {
    const Button& bt = b->buttons[i];
    if (!bt.visible()) continue;
    if (PtInRect(&bt.rect, *p)) {
      if (!bt.separator()) return static_cast<LRESULT>(i);
      // A separator at 3 gives -3. At 0 there is no negative to give, so it is -1.
      return i == 0 ? -1 : -static_cast<LRESULT>(i);
    }
    if (bt.separator()) continue;
    // The distance to the nearest pixel inside, 0 between the edges. The right edge lies outside
    // the rectangle, hence the + 1: with right = 23 and x = 25 the last pixel is 22 and dx is 3.
    long dx = std::max<long>({bt.rect.left - p->x, 0L, p->x - bt.rect.right + 1});
    long dy = std::max<long>({bt.rect.top - p->y, 0L, p->y - bt.rect.bottom + 1});
    long d = dx * dx + dy * dy;
    // Squared distances are enough for comparing. On a tie the earlier button stays.
    if (nearest < 0 || d < best) nearest = static_cast<int>(i), best = d;
  }
  return nearest > 0 ? -nearest : -1;
}

// Spreads the visible buttons evenly by setting TBSTATE_WRAP afresh; wraps the program had set are
// lost.
void SetRows(HWND hwnd, Bar* b, int rows, RECT* out) {
  std::vector<int> shown;
  for (size_t i = 0; i < b->buttons.size(); ++i) {
    b->buttons[i].state &= ~TBSTATE_WRAP;
    if (b->buttons[i].visible()) shown.push_back(static_cast<int>(i));
  }
  rows = std::clamp<int>(rows, 1, std::max<int>(1, static_cast<int>(shown.size())));
  // Rounded up: 7 buttons in 3 rows give 9 / 3 = 3 in a row, split 3, 3, 1. Fewer rows than asked
  // can result, as 5 buttons in 4 rows give 2 in a row and so 3 rows. With nothing shown perRow is
  // 0 and the loop does not start.
  size_t perRow = (shown.size() + rows - 1) / rows;
  for (size_t k = perRow; k < shown.size(); k += perRow) b->buttons[shown[k - 1]].state |= TBSTATE_WRAP;
  Relayout(hwnd, b);
  if (out) *out = RECT{0, 0, b->extent.cx, b->extent.cy};
}

// Makes the tip window but no tools; those come from SyncTips with the next layout. The parent is
// told of the window so that it can adjust it.
void MakeTips(HWND hwnd, Bar* b) {
  b->tips = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
  if (!b->tips) return;
  NMTOOLTIPSCREATED nm{};
  nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), NM_TOOLTIPSCREATED};
  nm.hwndToolTips = b->tips;
  if (HWND target = NotifyWindow(hwnd, b)) SendMessage(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// The tips ask the bar for a button's text: the parent answers, else the button's own text.
LRESULT TipText(HWND hwnd, Bar* b, NMTTDISPINFO* di) {
  // The parent gets the tip control's own structure, so whatever it fills in goes straight back.
  HWND target = NotifyWindow(hwnd, b);
  if (target) SendMessage(target, WM_NOTIFY, di->hdr.idFrom, reinterpret_cast<LPARAM>(di));
  if (!IsWindow(hwnd)) return 0;
  // An answer is either a pointer of the parent's own or text written into szText. An lpszText
  // still aimed at an empty szText means nobody answered.
  bool answered = di->lpszText && di->lpszText != LPSTR_TEXTCALLBACK && (di->lpszText != di->szText || di->szText[0]);
  if (!answered) {
    int i = IndexOfCommand(b, static_cast<int>(di->hdr.idFrom));
    if (i >= 0) {
      // Texts longer than szText are cut to fit with their terminator.
      size_t n = std::min<size_t>(b->buttons[i].text.size(), sizeof di->szText - 1);
      memcpy(di->szText, b->buttons[i].text.data(), n);
      di->szText[n] = 0;
      di->lpszText = di->szText;
    }
  }
  return 0;
}

LRESULT OnMessage(HWND hwnd, Bar* b, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The tip window must exist before Place, whose layout registers the buttons with it.
      if (StyleOf(hwnd) & TBSTYLE_TOOLTIPS) MakeTips(hwnd, b);
      Place(hwnd, b);
      return 0;
    }
    case WM_DESTROY:
      if (IsWindow(b->tips)) DestroyWindow(b->tips);
      b->tips = nullptr;
      // Only a list the bar made itself is destroyed; lists set by the program, hot and disabled
      // ones included, are left to it.
      if (b->ownImages && b->images) ImageList_Destroy(b->images);
      b->images = nullptr;
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, b); });
    case WM_SIZE:
      // This WM_SIZE comes from Place itself, which does the layout on its own.
      if (b->placing) return 0;
      // The parent forwards its own WM_SIZE: the bar follows the parent's edge.
      if (StyleOf(hwnd) & CCS_NORESIZE) Relayout(hwnd, b);
      else Place(hwnd, b);
      return 0;
    case WM_SETFONT:
      b->font = reinterpret_cast<HFONT>(wParam);
      Relayout(hwnd, b);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(b->font);
    case WM_MOUSEMOVE:
      Relay(hwnd, b, message, wParam, lParam);
      MouseMove(hwnd, b, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSELEAVE:
      b->trackingLeave = false;
      // While a button is held, hot stays as it is; the capture keeps the mouse messages coming.
      if (b->pressed < 0) SetHot(hwnd, b, -1, HICF_MOUSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      Relay(hwnd, b, message, wParam, lParam);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (StyleOf(hwnd) & CCS_ADJUSTABLE) {
        int at = ButtonAt(b, p);
        bool onButton = at >= 0 && !b->buttons[at].separator() && (b->buttons[at].state & TBSTATE_ENABLED);
        // A double click beside the buttons of an adjustable bar opens its customisation.
        if (message == WM_LBUTTONDBLCLK && !onButton) {
          Customize(hwnd, b);
          return 0;
        }
        // On an adjustable bar Shift starts a move instead of a click, so no command follows.
        if (wParam & MK_SHIFT) {
          BeginMove(hwnd, b, p);
          return 0;
        }
      }
      ButtonDown(hwnd, b, p);
      return 0;
    }
    case WM_LBUTTONUP:
      Relay(hwnd, b, message, wParam, lParam);
      if (b->moving >= 0) EndMove(hwnd, b, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      else ButtonUp(hwnd, b, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_RBUTTONUP: {
      NMMOUSE nm{};
      nm.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int at = ButtonAt(b, nm.pt);
      nm.dwItemSpec = static_cast<DWORD_PTR>(at >= 0 ? b->buttons[at].command : -1);
      nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), NM_RCLICK};
      if (HWND target = NotifyWindow(hwnd, b)) SendMessage(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
      return 0;
    }
    case WM_CAPTURECHANGED:
      // The capture went to another window, so a move or press in progress is dropped without a
      // command.
      if (reinterpret_cast<HWND>(lParam) != hwnd) b->moving = -1;
      if (reinterpret_cast<HWND>(lParam) != hwnd && b->pressed >= 0) {
        b->pressed = -1;
        b->pressedInside = false;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      // Other notifications are answered with 0.
      if (h && h->hwndFrom == b->tips && h->code == TTN_GETDISPINFO)
        return TipText(hwnd, b, reinterpret_cast<NMTTDISPINFO*>(lParam));
      return 0;
    }

    case TB_ENABLEBUTTON: return ChangeState(hwnd, b, static_cast<int>(wParam), TBSTATE_ENABLED, LOWORD(lParam));
    case TB_CHECKBUTTON: return ChangeState(hwnd, b, static_cast<int>(wParam), TBSTATE_CHECKED, LOWORD(lParam));
    case TB_PRESSBUTTON: return ChangeState(hwnd, b, static_cast<int>(wParam), TBSTATE_PRESSED, LOWORD(lParam));
    case TB_HIDEBUTTON: return ChangeState(hwnd, b, static_cast<int>(wParam), TBSTATE_HIDDEN, LOWORD(lParam));
    case TB_INDETERMINATE: return ChangeState(hwnd, b, static_cast<int>(wParam), TBSTATE_INDETERMINATE, LOWORD(lParam));
    case TB_MARKBUTTON: return ChangeState(hwnd, b, static_cast<int>(wParam), TBSTATE_MARKED, LOWORD(lParam));
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONINDETERMINATE:
    case TB_ISBUTTONHIGHLIGHTED: {
      // Indexed by the message's distance from TB_ISBUTTONENABLED, so the order here must be that
      // of the message numbers in the case labels above.
      static const BYTE bits[] = {TBSTATE_ENABLED, TBSTATE_CHECKED, TBSTATE_PRESSED, TBSTATE_HIDDEN,
                                  TBSTATE_INDETERMINATE, TBSTATE_MARKED};
      int i = IndexOfCommand(b, static_cast<int>(wParam));
      // An unknown command is in no state.
      return i >= 0 ? (b->buttons[i].state & bits[message - TB_ISBUTTONENABLED]) != 0 : FALSE;
    }
    case TB_SETSTATE: {
      int i = IndexOfCommand(b, static_cast<int>(wParam));
      if (i < 0) return FALSE;
      // XOR leaves the bits that differ; only a change of hiding or wrapping moves buttons. The
      // state byte is replaced whole, without Check, so a group is not adjusted.
      bool placeChanged = (b->buttons[i].state ^ LOWORD(lParam)) & (TBSTATE_HIDDEN | TBSTATE_WRAP);
      b->buttons[i].state = static_cast<BYTE>(LOWORD(lParam));
      if (placeChanged) Relayout(hwnd, b);
      else InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_GETSTATE: {
      int i = IndexOfCommand(b, static_cast<int>(wParam));
      return i >= 0 ? b->buttons[i].state : -1;
    }
    case TB_ADDBITMAP: return AddBitmap(hwnd, b, static_cast<int>(wParam), reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_ADDBUTTONS:
    case TB_INSERTBUTTON: {
      // The records are read as bytes because their size is the one the program gave with
      // TB_BUTTONSTRUCTSIZE, which may differ from sizeof(TBBUTTON).
      auto* bytes = reinterpret_cast<const BYTE*>(lParam);
      if (!bytes) return FALSE;
      int count = message == TB_ADDBUTTONS ? static_cast<int>(wParam) : 1;
      int at = message == TB_ADDBUTTONS ? static_cast<int>(b->buttons.size()) : static_cast<int>(wParam);
      if (count <= 0) return FALSE;
      if (at < 0 || at > static_cast<int>(b->buttons.size())) at = static_cast<int>(b->buttons.size());
      // The stride is the program's size, but no more than our own record is copied. Fields
      // missing from a shorter record stay 0.
      size_t size = std::min<size_t>(b->structSize, sizeof(TBBUTTON));
      std::vector<Button> added;
      for (int k = 0; k < count; ++k) {
        TBBUTTON t{};
        memcpy(&t, bytes + static_cast<size_t>(k) * b->structSize, size);
        added.push_back(FromRecord(b, t));
      }
      // All are inserted in one go with one layout at the end, where calling Insert for each would
      // lay the bar out each time.
      b->buttons.insert(b->buttons.begin() + at, added.begin(), added.end());
      if (b->hot >= at) b->hot += count;
      if (b->pressed >= at) b->pressed += count;
      Relayout(hwnd, b);
      return TRUE;
    }
    case TB_DELETEBUTTON: return Delete(hwnd, b, static_cast<int>(wParam)) ? TRUE : FALSE;
    case TB_GETBUTTON: {
      auto* t = reinterpret_cast<TBBUTTON*>(lParam);
      if (!t || wParam >= b->buttons.size()) return FALSE;
      *t = ToRecord(b->buttons[wParam]);
      return TRUE;
    }
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(b->buttons.size());
    case TB_COMMANDTOINDEX: return IndexOfCommand(b, static_cast<int>(wParam));
    case TB_SAVERESTORE: return SaveRestore(hwnd, b, wParam != 0, reinterpret_cast<const TBSAVEPARAMS*>(lParam));
    case TB_CUSTOMIZE: return Customize(hwnd, b);
    case TB_ADDSTRING: return AddStrings(b, wParam, lParam);
    case TB_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || wParam >= b->buttons.size() || !b->buttons[wParam].visible()) return FALSE;
      *r = b->buttons[wParam].rect;
      return TRUE;
    }
    case TB_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      int i = IndexOfCommand(b, static_cast<int>(wParam));
      if (!r || i < 0 || !b->buttons[i].visible()) return FALSE;
      *r = b->buttons[i].rect;
      return TRUE;
    }
    case TB_BUTTONSTRUCTSIZE:
      // A size too small to reach dwData is ignored and the former one stays.
      if (wParam >= offsetof(TBBUTTON, dwData)) b->structSize = static_cast<UINT>(wParam);
      return 0;
    case TB_SETBUTTONSIZE: {
      int cx = LOWORD(lParam), cy = HIWORD(lParam);
      if (cx <= 0 || cy <= 0) return FALSE;
      b->button = SIZE{cx, cy};
      // From now on Measure adds no padding to the least size, and DrawButton centres images
      // without text.
      b->buttonSizeSet = true;
      Relayout(hwnd, b);
      return TRUE;
    }
    case TB_SETBITMAPSIZE: {
      int cx = LOWORD(lParam), cy = HIWORD(lParam);
      // The size of the images is settled by the first bitmap added.
      if (cx <= 0 || cy <= 0 || (b->ownImages && ImageList_GetImageCount(b->images) > 0)) return FALSE;
      b->bitmap = SIZE{cx, cy};
      if (b->ownImages && b->images) ImageList_SetIconSize(b->images, cx, cy);
      Relayout(hwnd, b);
      return TRUE;
    }
    // Measured on demand, without the room for drop-down arrows, which WidthOf adds button by
    // button.
    case TB_GETBUTTONSIZE: {
      HDC dc = GetDC(hwnd);
      HGDIOBJ old = SelectObject(dc, FontOf(b));
      Metrics m = Measure(hwnd, b, dc);
      SelectObject(dc, old);
      ReleaseDC(hwnd, dc);
      return MAKELONG(m.width, m.height);
    }
    case TB_AUTOSIZE:
      Place(hwnd, b);
      return 0;
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(b->tips);
    case TB_SETTOOLTIPS:
      // The old ids are forgotten first, so that SyncTips does not try to delete them from the new
      // control. The former tip window is not destroyed here.
      b->tipIds.clear();
      b->tips = reinterpret_cast<HWND>(wParam);
      SyncTips(hwnd, b);
      return 0;
    case TB_SETPARENT: {
      // Read before the change, so the answer is the window that got the notifications until now.
      // Setting null goes back to the default target.
      HWND old = NotifyWindow(hwnd, b);
      b->notify = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_SETROWS:
      SetRows(hwnd, b, LOWORD(wParam), reinterpret_cast<RECT*>(lParam));
      return 0;
    case TB_GETROWS: return b->rows;
    case TB_SETCMDID: {
      if (wParam >= b->buttons.size()) return FALSE;
      b->buttons[wParam].command = static_cast<int>(lParam);
      return TRUE;
    }
    case TB_GETBITMAP: {
      int i = IndexOfCommand(b, static_cast<int>(wParam));
      return i >= 0 ? b->buttons[i].image : -1;
    }
    case TB_GETBUTTONTEXT: {
      int i = IndexOfCommand(b, static_cast<int>(wParam));
      if (i < 0) return -1;
      const std::string& t = b->buttons[i].text;
      // The message carries no buffer size, so the program must provide the length plus one. It
      // can ask for the length first with a null lParam.
      if (lParam) memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case TB_SETINDENT:
      b->indent = static_cast<int>(wParam);
      Relayout(hwnd, b);
      return TRUE;
    case TB_SETIMAGELIST:
    case TB_SETHOTIMAGELIST:
    case TB_SETDISABLEDIMAGELIST: {
      HIMAGELIST* slot = message == TB_SETIMAGELIST ? &b->images : message == TB_SETHOTIMAGELIST ? &b->hotImages : &b->disabledImages;
      HIMAGELIST old = *slot;
      *slot = reinterpret_cast<HIMAGELIST>(lParam);
      if (message == TB_SETIMAGELIST) {
        // A list the bar made is destroyed here, and null is returned in place of its dead handle.
        // A list of the program's is handed back for the program to deal with.
        if (b->ownImages && old) {
          ImageList_Destroy(old);
          old = nullptr;
        }
        b->ownImages = false;
        int cx = 0, cy = 0;
        // The bar takes over the new list's image size, which the layout below then uses. Hot and
        // disabled lists do not change it.
        if (*slot && ImageList_GetIconSize(*slot, &cx, &cy)) b->bitmap = SIZE{cx, cy};
      }
      Relayout(hwnd, b);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(b->images);
    case TB_GETHOTIMAGELIST: return reinterpret_cast<LRESULT>(b->hotImages);
    case TB_GETDISABLEDIMAGELIST: return reinterpret_cast<LRESULT>(b->disabledImages);
    case TB_SETSTYLE:
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(lParam));
      Relayout(hwnd, b);
      return 0;
    case TB_GETSTYLE: return StyleOf(hwnd);
    case TB_GETTEXTROWS: return b->maxTextRows;
    case TB_SETMAXTEXTROWS:
      b->maxTextRows = std::max<int>(0, static_cast<int>(wParam));
      Relayout(hwnd, b);
      return TRUE;
    case TB_GETBUTTONINFO: return GetButtonInfo(b, wParam, reinterpret_cast<TBBUTTONINFO*>(lParam));
    case TB_SETBUTTONINFO: return SetButtonInfo(hwnd, b, wParam, reinterpret_cast<const TBBUTTONINFO*>(lParam));
    case TB_HITTEST: return HitTest(b, reinterpret_cast<const POINT*>(lParam));
    case TB_GETHOTITEM: return IsFlat(hwnd) ? b->hot : -1;
    case TB_SETHOTITEM: {
      int old = b->hot;
      int i = static_cast<int>(wParam);
      // An index out of range, a separator or a disabled button all mean no hot button. The answer
      // is the former index even if the parent refuses the change.
      SetHot(hwnd, b, i >= 0 && i < static_cast<int>(b->buttons.size()) && Hotable(b, i) ? i : -1, HICF_OTHER);
      return old;
    }
    case TB_MOVEBUTTON: {
      // Unsigned, so a negative index becomes huge and fails the range test. to is the final
      // index, as in EndMove.
      size_t from = wParam, to = static_cast<size_t>(lParam);
      if (from >= b->buttons.size() || to >= b->buttons.size()) return FALSE;
      Button moved = b->buttons[from];
      b->buttons.erase(b->buttons.begin() + from);
      b->buttons.insert(b->buttons.begin() + to, moved);
      b->hot = -1;
      // A press under way is dropped rather than followed to the new place; pressed is cleared
      // first for the sake of WM_CAPTURECHANGED.
      if (b->pressed >= 0) {
        b->pressed = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      Relayout(hwnd, b);
      return TRUE;
    }
    case TB_GETMAXSIZE: {
      auto* sz = reinterpret_cast<SIZE*>(lParam);
      if (!sz) return FALSE;
      *sz = b->extent;
      return TRUE;
    }
    case TB_SETEXTENDEDSTYLE: {
      DWORD old = b->exStyle;
      b->exStyle = static_cast<DWORD>(lParam);
      Relayout(hwnd, b);
      return old;
    }
    case TB_GETEXTENDEDSTYLE: return b->exStyle;
    case TB_SETPADDING: {
      // Width in the low word and height in the high word, as in lParam, so a program can pass the
      // answer back to restore the padding.
      LRESULT old = MAKELONG(b->padding.cx, b->padding.cy);
      b->padding = SIZE{LOWORD(lParam), HIWORD(lParam)};
      Relayout(hwnd, b);
      return old;
    }
    case TB_GETPADDING: return MAKELONG(b->padding.cx, b->padding.cy);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The class is registered while the program's static objects are set up, and nothing reads the
// result. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, which opens the customisation of adjustable
// bars and otherwise counts as one more press.
[[maybe_unused]] const ATOM registered =
    qctl::RegisterControlClass(TOOLBARCLASSNAME, qctl::StateProc<Bar, OnMessage>, CS_DBLCLKS, IDC_ARROW);

}  // namespace
}  // namespace qtb
