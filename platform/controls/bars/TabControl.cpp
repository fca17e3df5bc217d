// The "SysTabControl32" class: a row (or rows, with TCS_MULTILINE) of tabs over a display
// panel, or a row of push buttons with TCS_BUTTONS. Choosing another tab by mouse or arrow
// key asks the parent first (TCN_SELCHANGING, which may refuse) and then tells it
// (TCN_SELCHANGE); the program's own TCM_SETCURSEL tells nobody. A single row that does not
// fit scrolls with a pair of arrows, a horizontal "msctls_updown32" child. Owner-drawn tabs
// (TCS_OWNERDRAWFIXED) get their frame from the control and their inside from the parent's
// WM_DRAWITEM.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/controls/basic/ControlUtil.h"

namespace {

constexpr int kScrollerId = 1;
// Both uses must share one value: the first tab starts at x 2 and y 2, so when it is selected its
// grown outline reaches exactly 0 and is not cut off by the window's edge.
constexpr int kTabMargin = 2;    // left of the first tab; the selected tab grows this much
// Also the space between rows of buttons, since Layout and TabsBottom add it to each row's height.
constexpr int kButtonGap = 3;    // between buttons of TCS_BUTTONS
constexpr int kPanelInset = 4;   // the panel's raised edge and the margin inside it

// One tab's data, given by the program, and its place, worked out by Layout. The place is out of
// date after any change to text, image, font or order until Layout runs again.
struct Tab {
  std::string text;
  int image = -1;
  DWORD state = 0;
  std::vector<BYTE> extra;
  RECT rc{};   // in client coordinates, as laid out
  int row = 0; // visual row from the top
};

// The state of one control. The indexes cur and focus are -1 for none, and inserting or deleting a
// tab has to shift both. The fields first, rows and rowHeight are results of Layout, which also
// forces first back into range.
struct TabState {
  std::vector<Tab> tabs;
  int cur = -1;
  int focus = -1;
  int first = 0;  // the first tab shown by a scrolled single row
  int rows = 1;
  int rowHeight = 0;
  // Changes only while there are no tabs (TCM_SETITEMEXTRA refuses otherwise), so the extra bytes
  // of every tab fit the size that TCM_GETITEMA copies out.
  size_t extraBytes = sizeof(LPARAM);
  // Zero or less means not set, for each axis by itself. The height counts in every style, the
  // width only with TCS_FIXEDWIDTH or TCS_OWNERDRAWFIXED.
  SIZE fixed{0, 0};  // TCM_SETITEMSIZE
  SIZE padding{6, 3};
  // A negative value means the default of twice the side padding plus 6, which is 18 with the
  // initial padding.
  int minWidth = -1;
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  HWND scroller = nullptr;
  bool focused = false;
  DWORD exStyle = 0;
};

using qctl::StyleOf;
bool Buttons(HWND hwnd) { return StyleOf(hwnd) & TCS_BUTTONS; }
// The unsigned comparison also turns away negative indexes: -1 arrives as a huge number.
bool Valid(const TabState* s, WPARAM i) { return static_cast<size_t>(i) < s->tabs.size(); }

SIZE ImageSize(const TabState* s) {
  int cx = 0, cy = 0;
  if (s->images) ImageList_GetIconSize(s->images, &cx, &cy);
  return SIZE{cx, cy};
}

// Measures with whatever font is selected in dc, so the caller selects the control's font first.
// Text 40 wide with a 16-pixel image and padding 6 gives 40 + 12 + 16 + 3 = 71; the 3 is the space
// between image and text and is left out for an empty text.
int TabWidth(HWND hwnd, TabState* s, HDC dc, const Tab& t) {
  DWORD style = StyleOf(hwnd);
  if (s->fixed.cx > 0 && (style & (TCS_FIXEDWIDTH | TCS_OWNERDRAWFIXED))) return s->fixed.cx;
  SIZE sz{0, 0};
  GetTextExtentPoint32(dc, t.text.c_str(), static_cast<int>(t.text.size()), &sz);
  int w = sz.cx + 2 * s->padding.cx;
  if (t.image >= 0 && s->images) w += ImageSize(s).cx + (t.text.empty() ? 0 : 3);
  int minW = s->minWidth >= 0 ? s->minWidth : 2 * s->padding.cx + 6;
  return std::max(w, minW);
}

// Uses the font selected in dc, like TabWidth. A font 13 high with no images and padding 3 gives
// 13 + 6 + 1 = 20 for tabs and 21 for buttons.
int RowHeight(HWND hwnd, TabState* s, HDC dc) {
  if (s->fixed.cy > 0) return s->fixed.cy;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int h = std::max<int>(tm.tmHeight, ImageSize(s).cy) + 2 * s->padding.cy + 1;
  return Buttons(hwnd) ? h + 1 : h;
}

// The top of the tab rows and the height they take, including the selected tab's rise.
int TabsBottom(HWND hwnd, const TabState* s) {
  // With rows 20 high, two rows of tabs end at 2 + 40 = 42 and two rows of buttons at 2 * 23 = 46,
  // the gap below the last row included. Paint puts the panel's top edge here and AdjustRect
  // measures from here, so the two agree.
  if (s->tabs.empty()) return Buttons(hwnd) ? 0 : kTabMargin;
  int step = Buttons(hwnd) ? s->rowHeight + kButtonGap : s->rowHeight;
  return (Buttons(hwnd) ? 0 : kTabMargin) + s->rows * step;
}

// Puts the arrows at the right end of the row, twice as wide as high. A row height of 20 gives 36
// by 18. Layout reserves room by the same formula, so both must change together.
void PlaceScroller(HWND hwnd, TabState* s) {
  if (!s->scroller) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int h = std::max(s->rowHeight - 2, 8);
  int w = 2 * h;
  SetWindowPos(s->scroller, nullptr, rc.right - w, kTabMargin + s->rowHeight - h - 1, w, h,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Works out row height, widths, rows, scroll position and every tab's rectangle, and creates,
// shows or hides the arrows. It does not invalidate; callers do. Arrows that already exist are
// moved only when placeScroller is true, as on WM_SIZE, so a place the program gave them survives
// the other layouts.
void Layout(HWND hwnd, TabState* s, bool placeScroller = false) {
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = StyleOf(hwnd);
  bool buttons = style & TCS_BUTTONS;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, qctl::FontOr(s->font));
  s->rowHeight = RowHeight(hwnd, s, dc);
  std::vector<int> widths;
  for (Tab& t : s->tabs) widths.push_back(TabWidth(hwnd, s, dc, t));
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);

  int gap = buttons ? kButtonGap : 0;
  int left = buttons ? 0 : kTabMargin;
  // At least 1, so a window of no width still gives usable arithmetic.
  int avail = std::max(1, static_cast<int>(client.right) - left - (buttons ? 0 : kTabMargin));
  int n = static_cast<int>(s->tabs.size());
  bool needScroll = false;

  if (style & TCS_MULTILINE) {
    // Fill rows left to right; then, unless ragged, stretch every row of a multi-row set.
    std::vector<int> rowOf(n);
    int row = 0, x = 0;
    for (int i = 0; i < n; ++i) {
      // The test for x > 0 lets a tab wider than the whole row stay alone on its row. Without it
      // such a tab would leave an empty row before it, and the stretching below divides by the
      // number of tabs in a row.
      if (x > 0 && x + widths[i] > avail) ++row, x = 0;
      rowOf[i] = row;
      x += widths[i] + gap;
    }
    s->rows = n ? row + 1 : 1;
    if (s->rows > 1 && !(style & TCS_RAGGEDRIGHT)) {
      for (int r = 0; r < s->rows; ++r) {
        int used = 0, count = 0;
        for (int i = 0; i < n; ++i)
          if (rowOf[i] == r) used += widths[i] + gap, ++count;
        // The gap after the last tab is not part of the used width, hence the subtraction. Two
        // tabs of 60 and 70 in 201 leave 71: each gets 35 and the first one the odd pixel. A row
        // that is already too wide gives a negative number and is left alone.
        int extra = avail - (used - gap);
        for (int i = 0, k = 0; i < n && extra > 0; ++i)
          if (rowOf[i] == r) widths[i] += extra / count + (k++ < extra % count ? 1 : 0);
      }
    }
    // The row of the selected tab sits next to the panel; the others keep their order above.
    int selRow = s->cur >= 0 && s->cur < n ? rowOf[s->cur] : 0;
    int step = s->rowHeight + gap;
    std::vector<int> xs(s->rows, left);
    for (int i = 0; i < n; ++i) {
      Tab& t = s->tabs[i];
      // Turns the rows around so that the selected one comes out last. With 3 rows and the
      // selection in row 1, rows 0, 1 and 2 become 1, 2 and 0. Adding twice the row count keeps
      // the left side of % from going negative.
      t.row = (rowOf[i] - selRow - 1 + 2 * s->rows) % s->rows;
      int top = (buttons ? 0 : kTabMargin) + t.row * step;
      t.rc = RECT{xs[rowOf[i]], top, xs[rowOf[i]] + widths[i], top + s->rowHeight};
      xs[rowOf[i]] += widths[i] + gap;
    }
  } else {
    s->rows = 1;
    int total = 0;
    for (int w : widths) total += w + gap;
    needScroll = n > 0 && total - gap > avail;
    if (needScroll) {
      // The arrows take the right end; the first shown tab may not leave empty room behind.
      int arrows = 2 * std::max(s->rowHeight - 2, 8);
      int room = avail - arrows;
      // Walks back from the last tab to find the furthest useful scroll position. Five tabs of 50
      // in a room of 160: the last three take 150 and a fourth would not fit, so lastFirst is 2
      // and first may be 0 to 2.
      int lastFirst = n - 1, used = widths[n - 1];
      while (lastFirst > 0 && used + gap + widths[lastFirst - 1] <= room) used += gap + widths[--lastFirst];
      s->first = std::clamp(s->first, 0, lastFirst);
      // Made at the first overflow and then kept, hidden while everything fits. It starts with no
      // size and not visible, so this same pass has to place it and show it.
      if (!s->scroller) {
        s->scroller = CreateWindowEx(0, UPDOWN_CLASS, nullptr, WS_CHILD | UDS_HORZ, 0, 0, 0, 0, hwnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScrollerId)), nullptr, nullptr);
        placeScroller = true;
      }
      // The range goes first, because an up-down control holds its position within its range and
      // could cut the new position to the old one.
      SendMessage(s->scroller, UDM_SETRANGE32, 0, lastFirst);
      SendMessage(s->scroller, UDM_SETPOS32, 0, s->first);
      if (placeScroller) PlaceScroller(hwnd, s);
      if (!IsWindowVisible(s->scroller)) ShowWindow(s->scroller, SW_SHOWNA);
    } else {
      s->first = 0;
    }
    int x = left;
    // Starts far enough to the left that tab number first lands on the normal left edge. With tabs
    // of 50 and first at 2, x starts at 2 - 100 = -98. Tabs scrolled away thus keep real
    // rectangles, with negative coordinates.
    for (int i = 0; i < s->first; ++i) x -= widths[i] + gap;
    for (int i = 0; i < n; ++i) {
      Tab& t = s->tabs[i];
      t.row = 0;
      int top = buttons ? 0 : kTabMargin;
      t.rc = RECT{x, top, x + widths[i], top + s->rowHeight};
      x += widths[i] + gap;
    }
  }
  // Serves both branches: a change to TCS_MULTILINE leaves needScroll false and so hides the
  // arrows too.
  if (!needScroll && s->scroller && IsWindowVisible(s->scroller)) ShowWindow(s->scroller, SW_HIDE);
}

void Redraw(HWND hwnd, TabState* s) {
  Layout(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The rectangle a tab takes on screen: the selected tab of a tab row stands out.
RECT DrawnRect(HWND hwnd, const TabState* s, int i) {
  // A selected tab at 50,2 to 100,22 is drawn at 48,0 to 102,23. The extra pixel at the bottom
  // covers the panel's top edge, so tab and panel look joined. The stored rectangle stays as laid
  // out.
  RECT r = s->tabs[i].rc;
  if (i == s->cur && !Buttons(hwnd)) {
    InflateRect(&r, kTabMargin, 0);
    r.top -= kTabMargin;
    r.bottom += 1;
  }
  return r;
}

// Returns the index of the tab at p, in client coordinates, or -1. A point on the visible arrows
// counts as no tab, even where a tab's rectangle runs on beneath them.
int HitTest(HWND hwnd, const TabState* s, POINT p, UINT* flags) {
  if (flags) *flags = TCHT_NOWHERE;
  if (s->scroller && IsWindowVisible(s->scroller)) {
    RECT sr;
    GetWindowRect(s->scroller, &sr);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&sr), 2);
    if (PtInRect(&sr, p)) return -1;
  }
  for (int pass = 0; pass < 2; ++pass) {
    // The raised selected tab covers its neighbours' edges, so it answers first.
    for (size_t i = 0; i < s->tabs.size(); ++i) {
      if ((pass == 0) != (static_cast<int>(i) == s->cur)) continue;
      RECT r = pass == 0 ? DrawnRect(hwnd, s, static_cast<int>(i)) : s->tabs[i].rc;
      if (!PtInRect(&r, p)) continue;
      if (flags) {
        SIZE is = ImageSize(s);
        bool onIcon = s->tabs[i].image >= 0 && s->images && p.x < r.left + s->padding.cx + is.cx;
        *flags = onIcon ? TCHT_ONITEMICON : TCHT_ONITEMLABEL;
      }
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Display rectangle from window rectangle (larger = false) or the reverse.
void AdjustRect(HWND hwnd, const TabState* s, bool larger, RECT* r) {
  // For one row of tabs 20 high, a window of 0,0 to 200,100 gives a display area of 4,26 to
  // 196,96, and larger = true gives the window back. Buttons have no panel, so only the top moves.
  int top = TabsBottom(hwnd, s);
  if (Buttons(hwnd)) {
    if (larger) r->top -= top;
    else r->top += top;
    return;
  }
  if (larger) {
    r->left -= kPanelInset, r->right += kPanelInset, r->bottom += kPanelInset;
    r->top -= top + kPanelInset;
  } else {
    r->left += kPanelInset, r->right -= kPanelInset, r->bottom -= kPanelInset;
    r->top += top + kPanelInset;
  }
}

// ---- Painting ----

void DrawLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF c) {
  // LineTo leaves out its end point, so callers pass an end one pixel beyond the last one they
  // want. The old pen goes back before the delete, since a pen should not be deleted while
  // selected.
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveToEx(hdc, x1, y1, nullptr);
  LineTo(hdc, x2, y2);
  SelectObject(hdc, old);
  DeleteObject(pen);
}

// A tab's raised outline, open at the bottom where it meets the panel.
void TabFrame(HDC hdc, RECT r) {
  COLORREF light = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW),
           dark = GetSysColor(COLOR_3DDKSHADOW);
  DrawLine(hdc, r.left, r.bottom - 1, r.left, r.top + 1, light);
  SetPixel(hdc, r.left + 1, r.top + 1, light);
  DrawLine(hdc, r.left + 2, r.top, r.right - 2, r.top, light);
  SetPixel(hdc, r.right - 2, r.top + 1, dark);
  DrawLine(hdc, r.right - 1, r.top + 2, r.right - 1, r.bottom, dark);
  DrawLine(hdc, r.right - 2, r.top + 2, r.right - 2, r.bottom, shadow);
}

// Draws what is inside a tab's frame or on a button's face; r already excludes the border. With
// TCS_OWNERDRAWFIXED nothing else is drawn here, neither highlight, image, text nor focus
// rectangle.
void TabContent(HWND hwnd, TabState* s, HDC hdc, int i, RECT r) {
  const Tab& t = s->tabs[i];
  DWORD style = StyleOf(hwnd);
  if (style & TCS_OWNERDRAWFIXED) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_TAB;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    di.itemID = static_cast<UINT>(i);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (i == s->cur ? ODS_SELECTED : 0) | (i == s->cur && s->focused ? ODS_FOCUS : 0);
    di.hwndItem = hwnd;
    di.hDC = hdc;
    di.rcItem = r;
    LPARAM data = 0;
    // The parent gets the leading bytes of the tab's extra data as itemData. That data is at least
    // as long as an LPARAM, and bytes the program never set are zero.
    memcpy(&data, t.extra.data(), std::min(sizeof data, t.extra.size()));
    di.itemData = static_cast<ULONG_PTR>(data);
    if (HWND parent = qctl::NotifyTarget(hwnd)) SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    return;
  }
  if (t.state & TCIS_HIGHLIGHTED) {
    RECT h = r;
    InflateRect(&h, -2, -2);
    FillRect(hdc, &h, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  int x = r.left + s->padding.cx, cy = (r.top + r.bottom) / 2;
  if (t.image >= 0 && s->images) {
    SIZE is = ImageSize(s);
    ImageList_Draw(s->images, t.image, hdc, x, cy - is.cy / 2, ILD_TRANSPARENT);
    x += is.cx + 3;
  }
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor((t.state & TCIS_HIGHLIGHTED) ? COLOR_HIGHLIGHTTEXT
                                : IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT tr{x, r.top, r.right - s->padding.cx + (x > r.left + s->padding.cx ? 0 : 0), r.bottom};
  UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (t.image >= 0 && s->images ? DT_LEFT : DT_CENTER);
  // Text without an image is centred over the whole tab and ignores the padding. With an image it
  // starts after it: left edge 10, padding 6 and a 16-pixel image put the text at 10 + 6 + 16 + 3
  // = 35.
  if (t.image < 0 || !s->images) tr.left = r.left, tr.right = r.right;
  DrawText(hdc, t.text.c_str(), static_cast<int>(t.text.size()), &tr, fmt);
  if (i == s->cur && s->focused) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    CClassicLook::FocusRect(hdc, f);
  }
}

// Draws from the rectangles of the last Layout and measures nothing itself, so a change that moves
// tabs must lay out before it invalidates.
void Paint(HWND hwnd, TabState* s, HDC hdc) {
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = StyleOf(hwnd);
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  int n = static_cast<int>(s->tabs.size());
  if (style & TCS_BUTTONS) {
    for (int i = 0; i < n; ++i) {
      RECT r = s->tabs[i].rc;
      bool pressed = i == s->cur || (s->tabs[i].state & TCIS_BUTTONPRESSED);
      if (style & TCS_FLATBUTTONS) {
        if (pressed) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
        if (i + 1 < n && s->tabs[i + 1].row == s->tabs[i].row) {
          RECT sep{r.right + 1, r.top + 2, r.right + 3, r.bottom - 2};
          DrawEdge(hdc, &sep, EDGE_ETCHED, BF_LEFT);
        }
      } else {
        CClassicLook::PushButton(hdc, r, pressed, false);
      }
      // The content moves with the pressed face by one pixel.
      if (pressed) OffsetRect(&r, 1, 1);
      TabContent(hwnd, s, hdc, i, r);
    }
  } else {
    RECT panel = client;
    panel.top = TabsBottom(hwnd, s);
    DrawEdge(hdc, &panel, EDGE_RAISED, BF_RECT | BF_SOFT);
    // Unscrolled tabs clip at the arrows; the selected one is drawn last, over the panel edge.
    RECT clip = client;
    if (s->scroller && IsWindowVisible(s->scroller)) {
      RECT sr;
      GetWindowRect(s->scroller, &sr);
      MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&sr), 2);
      clip.right = sr.left;
    }
    // The saved state limits the clipping to the tabs and takes it off again before the caller
    // goes on using hdc.
    int saved = SaveDC(hdc);
    IntersectClipRect(hdc, clip.left, clip.top, clip.right, clip.bottom);
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < n; ++i) {
        if ((pass == 1) != (i == s->cur)) continue;
        RECT r = DrawnRect(hwnd, s, i);
        // Skips tabs scrolled out on the left or hidden behind the arrows, which also spares an
        // owner the WM_DRAWITEM for them.
        if (r.right <= clip.left || r.left >= clip.right) continue;
        RECT fill{r.left, r.top, r.right, r.bottom};
        FillRect(hdc, &fill, GetSysColorBrush(COLOR_3DFACE));
        TabFrame(hdc, r);
        // Leaves out the lines TabFrame draws: one pixel at the left and top, two at the right.
        // The selected tab is one pixel taller, and taking that off keeps its content above the
        // panel's edge.
        RECT inner{r.left + 1, r.top + 1, r.right - 2, r.bottom - (i == s->cur ? 1 : 0)};
        TabContent(hwnd, s, hdc, i, inner);
      }
    }
    RestoreDC(hdc, saved);
  }
  SelectObject(hdc, oldFont);
}

// ---- Selection ----

bool AskChange(HWND hwnd) {
  NMHDR h{};
  // A parent that answers 0, as DefWindowProc does for messages it does not know, lets the change
  // happen.
  return qctl::NotifyParentNm(hwnd, &h, TCN_SELCHANGING) == 0;
}

void ToldChange(HWND hwnd) {
  NMHDR h{};
  qctl::NotifyParentNm(hwnd, &h, TCN_SELCHANGE);
}

// Scrolls a single row until tab i can be seen, and does nothing while the arrows are hidden. A
// tab left of first becomes the first one. For one on the right, first moves on a step at a time
// with a new Layout after each, since the test reads fresh rectangles.
void EnsureVisible(HWND hwnd, TabState* s, int i) {
  if ((StyleOf(hwnd) & TCS_MULTILINE) || !s->scroller || !IsWindowVisible(s->scroller)) return;
  if (i < s->first) {
    s->first = i;
  } else {
    RECT sr;
    GetWindowRect(s->scroller, &sr);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&sr), 2);
    // Arrows moved by the program may leave less room than the layout reckons with: stop
    // when the first tab cannot move on.
    while (s->first < i && s->tabs[i].rc.right > sr.left) {
      int before = s->first++;
      Layout(hwnd, s);
      if (s->first == before) break;
    }
  }
  Layout(hwnd, s);
}

// The user picks tab i: the parent may refuse it.
void UserSelect(HWND hwnd, TabState* s, int i) {
  // Picking the current tab again ends here, so the parent hears nothing. It also takes -1 from a
  // click beside the tabs.
  if (i < 0 || i >= static_cast<int>(s->tabs.size()) || i == s->cur) return;
  // The parent may destroy the control while it handles the notification, so the window is checked
  // before the state is used again.
  if (!AskChange(hwnd) || !IsWindow(hwnd)) return;
  s->cur = s->focus = i;
  EnsureVisible(hwnd, s, i);
  // Needed even when nothing scrolled: with several rows the new selection changes which row sits
  // next to the panel.
  Redraw(hwnd, s);
  // Comes last, so that a parent asking for TCM_GETCURSEL now gets the new tab, while during
  // TCN_SELCHANGING it still got the old one.
  ToldChange(hwnd);
}

void CopyExtra(const TabState* s, Tab& t, const TCITEM* item) {
  // Never shorter than an LPARAM, because drawing and TCM_GETITEMA read from it. The caller's
  // record must really hold extraBytes bytes from lParam on.
  t.extra.assign(std::max(s->extraBytes, sizeof(LPARAM)), 0);
  // The extra bytes follow the record's fixed part, starting at its lParam.
  memcpy(t.extra.data(), &item->lParam, s->extraBytes);
}

void SetFields(const TabState* s, Tab& t, const TCITEM* item) {
  // A null text and LPSTR_TEXTCALLBACK are both stored as an empty string. Fields whose mask bit
  // is missing keep their value.
  if (item->mask & TCIF_TEXT) t.text = item->pszText && item->pszText != LPSTR_TEXTCALLBACK ? item->pszText : "";
  if (item->mask & TCIF_IMAGE) t.image = item->iImage;
  if (item->mask & TCIF_PARAM) CopyExtra(s, t, item);
  // Only the bits in dwStateMask change: state 1 with mask 2 and new state 2 gives 3.
  if (item->mask & TCIF_STATE) t.state = (t.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
}

// Handles every message of the control. Changes that can move tabs go through Layout before the
// repaint; changes of looks alone, such as focus or highlight, only invalidate.
LRESULT TabProc(HWND hwnd, TabState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Layout(hwnd, s);
      return 0;
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_3DFACE));
      return 1;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
      qctl::PaintMessage(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, s, hdc); });
      return 0;
    case WM_SIZE:
      Layout(hwnd, s, true);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_STYLECHANGED:
      Redraw(hwnd, s);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      Layout(hwnd, s);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      s->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR h{};
      qctl::NotifyParentNm(hwnd, &h, s->focused ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move between controls and they would
      // never reach WM_KEYDOWN here.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == s->scroller && s->scroller && LOWORD(wParam) == SB_THUMBPOSITION) {
        // The position of the arrows is the index of the first shown tab. Layout forces it into
        // range and writes it back to the arrows.
        s->first = static_cast<short>(HIWORD(wParam));
        Redraw(hwnd, s);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int i = HitTest(hwnd, s, p, nullptr);
      DWORD style = StyleOf(hwnd);
      // Tabs take the focus on a click, buttons only with TCS_FOCUSONBUTTONDOWN, and
      // TCS_FOCUSNEVER overrules both.
      if (i >= 0 && !(style & TCS_FOCUSNEVER) && (!(style & TCS_BUTTONS) || (style & TCS_FOCUSONBUTTONDOWN)))
        SetFocus(hwnd);
      // Ctrl and click on another button only flips its pressed look; the selection stays and no
      // TCN_ message is sent.
      if (i >= 0 && (style & TCS_BUTTONS) && (style & TCS_MULTISELECT) && (wParam & MK_CONTROL) && i != s->cur) {
        s->tabs[i].state ^= TCIS_BUTTONPRESSED;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      if (i >= 0 && (style & TCS_MULTISELECT))
        for (Tab& t : s->tabs) t.state &= ~TCIS_BUTTONPRESSED;
      UserSelect(hwnd, s, i);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      NMHDR h{};
      qctl::NotifyParentNm(hwnd, &h, message == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN kd{};
      kd.wVKey = static_cast<WORD>(wParam);
      kd.flags = static_cast<UINT>(HIWORD(lParam));
      qctl::NotifyParentNm(hwnd, &kd.hdr, TCN_KEYDOWN);
      if (!IsWindow(hwnd)) return 0;
      int n = static_cast<int>(s->tabs.size());
      if (!n) return 0;
      int from = s->cur < 0 ? 0 : s->cur;
      switch (wParam) {
        case VK_LEFT: UserSelect(hwnd, s, std::max(0, from - 1)); break;
        // With nothing selected, right goes to tab 0, not 1. At either end the index stays on the
        // current tab, which UserSelect ignores, so the keys do not wrap around.
        case VK_RIGHT: UserSelect(hwnd, s, std::min(n - 1, s->cur < 0 ? 0 : from + 1)); break;
        case VK_HOME: UserSelect(hwnd, s, 0); break;
        case VK_END: UserSelect(hwnd, s, n - 1); break;
      }
      return 0;
    }
    case TCM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lParam);
      Redraw(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(s->tabs.size());
    case TCM_GETITEMA: {
      auto* item = reinterpret_cast<TCITEM*>(lParam);
      if (!item || !Valid(s, wParam)) return FALSE;
      const Tab& t = s->tabs[wParam];
      if ((item->mask & TCIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACK && item->cchTextMax > 0) {
        // The buffer size counts the closing zero: cchTextMax of 8 takes at most 7 bytes of text.
        size_t n = std::min(t.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        n = qctl::CharStart(t.text, n);
        memcpy(item->pszText, t.text.data(), n);
        item->pszText[n] = '\0';
      }
      if (item->mask & TCIF_IMAGE) item->iImage = t.image;
      if (item->mask & TCIF_PARAM) memcpy(&item->lParam, t.extra.data(), s->extraBytes);
      if (item->mask & TCIF_STATE) {
        // The selected tab shows as pressed, as its owner draws it.
        DWORD st = t.state | (static_cast<int>(wParam) == s->cur ? TCIS_BUTTONPRESSED : 0);
        item->dwState = st & item->dwStateMask;
      }
      return TRUE;
    }
    case TCM_SETITEMA: {
      auto* item = reinterpret_cast<const TCITEM*>(lParam);
      if (!item || !Valid(s, wParam)) return FALSE;
      SetFields(s, s->tabs[wParam], item);
      Redraw(hwnd, s);
      return TRUE;
    }
    case TCM_INSERTITEMA: {
      auto* item = reinterpret_cast<const TCITEM*>(lParam);
      if (!item || static_cast<int>(wParam) < 0) return -1;
      int i = static_cast<int>(std::min(static_cast<size_t>(wParam), s->tabs.size()));
      Tab t;
      // Filled before SetFields, so a tab inserted without TCIF_PARAM still has zeroed data of the
      // full length.
      t.extra.assign(std::max(s->extraBytes, sizeof(LPARAM)), 0);
      SetFields(s, t, item);
      s->tabs.insert(s->tabs.begin() + i, std::move(t));
      // With no selection, tab 0 becomes selected and the parent is not told. Otherwise the same
      // tab stays selected: with cur at 2, an insertion at 2 or before makes it 3.
      if (s->cur < 0) s->cur = 0;
      else if (i <= s->cur) ++s->cur;
      if (s->focus >= i) ++s->focus;
      if (s->focus < 0) s->focus = s->cur;
      Redraw(hwnd, s);
      return i;
    }
    case TCM_DELETEITEM: {
      if (!Valid(s, wParam)) return FALSE;
      int i = static_cast<int>(wParam);
      s->tabs.erase(s->tabs.begin() + i);
      if (s->cur == i) s->cur = -1;
      else if (s->cur > i) --s->cur;
      // Relies on cur being corrected already. With cur 3 and focus 1, deleting tab 1 makes cur 2
      // and focus 2. Deleting the selected tab leaves none selected.
      if (s->focus == i) s->focus = s->cur;
      else if (s->focus > i) --s->focus;
      Redraw(hwnd, s);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->tabs.clear();
      s->cur = s->focus = -1;
      s->first = 0;
      Redraw(hwnd, s);
      return TRUE;
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !Valid(s, wParam)) return FALSE;
      *r = s->tabs[wParam].rc;
      return TRUE;
    }
    case TCM_GETCURSEL:
      return s->cur;
    case TCM_SETCURSEL: {
      if (!Valid(s, wParam)) return -1;
      int old = s->cur;
      s->cur = s->focus = static_cast<int>(wParam);
      EnsureVisible(hwnd, s, s->cur);
      Redraw(hwnd, s);
      return old;
    }
    case TCM_GETCURFOCUS:
      return s->focus;
    case TCM_SETCURFOCUS:
      if (!Valid(s, wParam)) return 0;
      // For buttons only the focus index moves. For tabs this is a full user selection, so the
      // parent is asked and told, unlike TCM_SETCURSEL.
      if (Buttons(hwnd)) {
        s->focus = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
      } else {
        UserSelect(hwnd, s, static_cast<int>(wParam));
      }
      return 0;
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      return HitTest(hwnd, s, info->pt, &info->flags);
    }
    case TCM_SETITEMEXTRA:
      if (!s->tabs.empty() || static_cast<int>(wParam) < 0) return FALSE;
      s->extraBytes = static_cast<size_t>(wParam);
      return TRUE;
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r) AdjustRect(hwnd, s, wParam != 0, r);
      return 0;
    }
    case TCM_SETITEMSIZE: {
      // Read before the new size is stored, from the last layout: the first tab's real width, or
      // the set width when there are no tabs, and the row height.
      LRESULT old = MAKELONG(s->tabs.empty() ? s->fixed.cx : s->tabs[0].rc.right - s->tabs[0].rc.left, s->rowHeight);
      s->fixed.cx = static_cast<short>(LOWORD(lParam));
      s->fixed.cy = static_cast<short>(HIWORD(lParam));
      Redraw(hwnd, s);
      return old;
    }
    case TCM_REMOVEIMAGE: {
      int img = static_cast<int>(wParam);
      if (s->images) ImageList_Remove(s->images, img);
      for (Tab& t : s->tabs) {
        if (t.image == img) t.image = -1;
        else if (t.image > img) --t.image;
      }
      Redraw(hwnd, s);
      return 0;
    }
    case TCM_SETPADDING:
      s->padding = SIZE{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      Redraw(hwnd, s);
      return 0;
    case TCM_GETROWCOUNT:
      return s->rows;
    case TCM_GETTOOLTIPS:
    case TCM_SETTOOLTIPS:
      return 0;
    case TCM_SETMINTABWIDTH: {
      int old = s->minWidth >= 0 ? s->minWidth : 2 * s->padding.cx + 6;
      // A negative value brings the default width back, as TabWidth tests for it.
      s->minWidth = static_cast<int>(lParam);
      Redraw(hwnd, s);
      return old;
    }
    case TCM_DESELECTALL:
      for (size_t i = 0; i < s->tabs.size(); ++i)
        if (!wParam || static_cast<int>(i) != s->cur) s->tabs[i].state &= ~TCIS_BUTTONPRESSED;
      if (!wParam && Buttons(hwnd)) s->cur = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TCM_HIGHLIGHTITEM: {
      if (!Valid(s, wParam)) return FALSE;
      DWORD& st = s->tabs[wParam].state;
      st = LOWORD(lParam) ? (st | TCIS_HIGHLIGHTED) : (st & ~TCIS_HIGHLIGHTED);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_SETEXTENDEDSTYLE: {
      DWORD old = s->exStyle;
      // A mask of 0 means that all bits are replaced.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return old;
    }
    case TCM_GETEXTENDEDSTYLE:
      return s->exStyle;
    case CCM_SETUNICODEFORMAT:
    case CCM_GETUNICODEFORMAT:
      return FALSE;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The class is registered as a side effect of initialising this constant, which nothing reads.
// CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive; TabProc treats it as another press, so fast
// clicks are not lost.
[[maybe_unused]] const ATOM registeredTabControl =
    qctl::RegisterControlClass(WC_TABCONTROL, qctl::StateProc<TabState, TabProc>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);

}  // namespace
