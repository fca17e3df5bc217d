/*
 * Paints classic bevelled controls in system colours and builds DrawEdge, DrawFrameControl,
 * DrawState and GrayString around them. Straight edges come down to Fill: Ring draws one-pixel
 * sides and shrinks the rectangle it was given, so successive rings nest, while DrawRows sets
 * glyph pixels from text patterns. DrawFrameControl decodes type and state bits and hands over to
 * the CClassicLook pieces, several of which use DrawEdge in turn. DrawState renders an item into a
 * scratch bitmap and can repaint its dark pixels in one colour, and GrayString goes through it.
 * Pens, brushes and fonts created here are deselected before they are deleted.
 */
#include "platform/gdi/ClassicLook.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Rect.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageApi.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/TextApi.h"

using namespace gdi;

namespace {

// Takes logical coordinates with right and bottom exclusive, and draws nothing for an empty or
// inverted rectangle. The fixed R2_COPYPEN is passed instead of the raster mode set in the DC, so
// a caller's XOR mode does not affect these fills.
void Fill(HDC hdc, const RECT& rc, COLORREF c) {
  GDI_DRAW(dc, hdc);
  if (!dc || rc.left >= rc.right || rc.top >= rc.bottom) return;
  FillSurfaceRect(*dc, dc->RectToSurface(rc), SolidPaint(*dc, c), R2_COPYPEN);
}

// x1 is exclusive, as is y1 in VLine, so a line from 3 to 7 covers four pixels.
void HLine(HDC hdc, int x0, int x1, int y, COLORREF c) { Fill(hdc, {x0, y, x1, y + 1}, c); }
void VLine(HDC hdc, int x, int y0, int y1, COLORREF c) { Fill(hdc, {x, y0, x + 1, y1}, c); }

COLORREF Sys(int i) { return GetSysColor(i); }

// One ring of a bevel: top-left colour on the top row and left column, bottom-right
// colour on the bottom row and right column (which take the two far corners).
void Ring(HDC hdc, RECT& rc, UINT flags, COLORREF tl, COLORREF br) {
  if (rc.left >= rc.right || rc.top >= rc.bottom) return;
  // The top row and left column stop one pixel short only where the bottom or right side is drawn
  // too; otherwise they run through to the corner, which would stay unpainted.
  if (flags & BF_TOP) HLine(hdc, rc.left, rc.right - ((flags & BF_RIGHT) ? 1 : 0), rc.top, tl);
  if (flags & BF_LEFT) VLine(hdc, rc.left, rc.top, rc.bottom - ((flags & BF_BOTTOM) ? 1 : 0), tl);
  if (flags & BF_BOTTOM) HLine(hdc, rc.left, rc.right, rc.bottom - 1, br);
  if (flags & BF_RIGHT) VLine(hdc, rc.right - 1, rc.top, rc.bottom, br);
  // Only the sides that were drawn move inward. The caller's rectangle is changed, so the next
  // Ring lands just inside this one and a following Fill covers only what is left.
  if (flags & BF_LEFT) ++rc.left;
  if (flags & BF_TOP) ++rc.top;
  if (flags & BF_RIGHT) --rc.right;
  if (flags & BF_BOTTOM) --rc.bottom;
}

// Draws a 1-pixel-wide glyph from rows of text ('#' = on), centred in rc.
void DrawRows(HDC hdc, const RECT& rc, const char* const* rows, int n, COLORREF c, int dx = 0, int dy = 0) {
  // The first row's length sets the width used for centring, so the rows of a pattern should be
  // equally long. An 8-wide pattern in a 12-wide rectangle starts (12 - 8) / 2 = 2 pixels in; dx
  // and dy then shift it, which the inactive captions use for their highlight copy.
  int w = int(std::strlen(rows[0]));
  int x0 = rc.left + (rc.right - rc.left - w) / 2 + dx, y0 = rc.top + (rc.bottom - rc.top - n) / 2 + dy;
  for (int y = 0; y < n; ++y)
    for (int x = 0; rows[y][x]; ++x)
      if (rows[y][x] == '#') Fill(hdc, {x0 + x, y0 + y, x0 + x + 1, y0 + y + 1}, c);
}

}  // namespace

// Works on a copy of the rectangle and draws the outer ring before the inner one, because each
// Ring moves the copy inward. The caller's rectangle changes only with BF_ADJUST, and a diagonal
// returns before reaching that step.
BOOL DrawEdge(HDC hdc, LPRECT prc, UINT edge, UINT flags) {
  if (!AsDc(hdc) || !prc) return FALSE;
  RECT rc = *prc;
  if (flags & BF_DIAGONAL) {
    // A diagonal line in the outer colours across the rectangle.
    COLORREF c = (edge & BDR_RAISEDOUTER) ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_BTNSHADOW);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(hdc, pen);
    // The line rises from bottom-left to top-right only when both BF_TOP and BF_RIGHT are set; any
    // other combination falls from top-left to bottom-right.
    bool up = (flags & BF_TOP) && (flags & BF_RIGHT);
    MoveToEx(hdc, rc.left, up ? rc.bottom - 1 : rc.top, nullptr);
    // LineTo leaves out its end point, so the target lies one step outside the rectangle. For a
    // 10x10 rectangle at the origin the rising line goes from (0,9) towards (10,-1) and its last
    // pixel is (9,0).
    LineTo(hdc, rc.right, up ? rc.top - 1 : rc.bottom);
    SelectObject(hdc, old);
    DeleteObject(pen);
    return TRUE;
  }
  COLORREF face = Sys(COLOR_BTNFACE);
  // BF_MONO takes precedence over BF_FLAT, and both over BF_SOFT, which only matters in the last
  // branch.
  if (flags & BF_MONO) {
    if (edge & BDR_OUTER) Ring(hdc, rc, flags, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    if (edge & BDR_INNER) Ring(hdc, rc, flags, Sys(COLOR_WINDOW), Sys(COLOR_WINDOW));
    face = Sys(COLOR_WINDOW);
  } else if (flags & BF_FLAT) {
    if (edge & BDR_OUTER) Ring(hdc, rc, flags, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    if (edge & BDR_INNER) Ring(hdc, rc, flags, face, face);
  } else {
    // The soft style swaps the two light colours, and likewise the two dark ones of a sunken edge,
    // between the outer and inner ring. The raised edge keeps its dark sides in either style.
    bool soft = flags & BF_SOFT;
    if (edge & BDR_RAISEDOUTER)
      Ring(hdc, rc, flags, soft ? Sys(COLOR_BTNHIGHLIGHT) : Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
    else if (edge & BDR_SUNKENOUTER)
      Ring(hdc, rc, flags, soft ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    if (edge & BDR_RAISEDINNER)
      Ring(hdc, rc, flags, soft ? Sys(COLOR_3DLIGHT) : Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
    else if (edge & BDR_SUNKENINNER)
      Ring(hdc, rc, flags, soft ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
  }
  // By now rc has lost the rings that were drawn, so the fill cannot paint over them.
  if (flags & BF_MIDDLE) Fill(hdc, rc, face);
  if (flags & BF_ADJUST) *prc = rc;
  return TRUE;
}

// ---------------------------------------------------------------- pieces ----

void CClassicLook::PushButton(HDC hdc, const RECT& r, bool pushed, bool isDefault, bool flat) {
  RECT rc = r;
  // The default button's black frame takes the outermost pixel, and the rest of the button is
  // drawn one pixel smaller inside it, whichever style follows.
  if (isDefault) {
    FrameRect(hdc, &rc, HBRUSH(GetStockObject(BLACK_BRUSH)));
    InflateRect(&rc, -1, -1);
  }
  if (flat) {
    DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_FLAT | BF_MIDDLE);
    return;
  }
  // A pushed button gets two even rings, dark outside and shadow inside, instead of a sunken
  // bevel. Each Ring shrinks rc, so the face fill starts two pixels in.
  if (pushed) {
    Ring(hdc, rc, BF_RECT, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DDKSHADOW));
    Ring(hdc, rc, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    Fill(hdc, rc, Sys(COLOR_BTNFACE));
    return;
  }
  DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
}

void CClassicLook::CheckBox(HDC hdc, const RECT& r, bool checked, bool indeterminate, bool pushed, bool inactive,
                            bool flat) {
  // A 13x13 box centred in r.
  int s = std::min<int>({13, r.right - r.left, r.bottom - r.top});
  // The box shrinks with r when r is smaller than 13 pixels either way. In a 20x16 rectangle s is
  // 13 and the box starts 3 pixels from the left and 1 from the top.
  RECT rc{r.left + (r.right - r.left - s) / 2, r.top + (r.bottom - r.top - s) / 2, 0, 0};
  rc.right = rc.left + s;
  rc.bottom = rc.top + s;
  // Both branches leave rc as the interior: Ring shrinks it directly, and DrawEdge does so because
  // of BF_ADJUST. A 13-pixel box keeps 11 pixels inside when flat and 9 with the sunken edge,
  // where the 7x7 check gets a one-pixel margin.
  if (flat) Ring(hdc, rc, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
  else DrawEdge(hdc, &rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  Fill(hdc, rc, (pushed || inactive || indeterminate) ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
  if (checked || indeterminate)
    MenuCheck(hdc, rc, inactive || indeterminate ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_WINDOWTEXT));
}

// Fills the interior first without an outline, then draws two rings of arcs around it and the dot
// last. The brush and pen found in the DC are kept in oldBrush and oldPen and put back at the end.
void CClassicLook::RadioButton(HDC hdc, const RECT& r, bool checked, bool pushed, bool inactive, bool flat) {
  int s = std::min<int>({12, r.right - r.left, r.bottom - r.top});
  int l = r.left + (r.right - r.left - s) / 2, t = r.top + (r.bottom - r.top - s) / 2;
  // Four arcs from the outside in, each split at the diagonal from top-right to bottom-left.
  struct Ring {
    int inset;
    COLORREF tl, br;
  } rings[2] = {{0, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT)}, {1, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT)}};
  // Flat keeps the two-ring geometry but gives each ring a single colour, so the light and dark
  // halves no longer differ.
  if (flat) rings[0] = {0, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)}, rings[1] = {1, Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE)};
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  COLORREF inside = (pushed || inactive) ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW);
  HBRUSH fill = CreateSolidBrush(inside);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
  SelectObject(hdc, fill);
  Ellipse(hdc, l + 2, t + 2, l + s - 2 + 1, t + s - 2 + 1);
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  for (const Ring& g : rings) {
    // For s = 12 the outer ring is bounded by a 12-pixel square and the inner one, inset by 1, by
    // a 10-pixel square.
    int a = l + g.inset, b = t + g.inset, c = l + s - g.inset, d = t + s - g.inset;
    HPEN p1 = CreatePen(PS_SOLID, 1, g.tl), p2 = CreatePen(PS_SOLID, 1, g.br);
    SelectObject(hdc, p1);
    // Arc runs counterclockwise by default, so going from the top-right corner to the bottom-left
    // one covers the upper left half. The second call swaps the two points and gets the lower
    // right half.
    Arc(hdc, a, b, c, d, c, b, a, d);
    SelectObject(hdc, p2);
    Arc(hdc, a, b, c, d, a, d, c, b);
    // The stock pen replaces p2 before the deletes, since GDI does not delete a pen that is still
    // selected. It also leaves the dot below without an outline.
    SelectObject(hdc, GetStockObject(NULL_PEN));
    DeleteObject(p1);
    DeleteObject(p2);
  }
  if (checked) {
    HBRUSH dot = CreateSolidBrush(inactive ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_WINDOWTEXT));
    SelectObject(hdc, dot);
    // With s = 12, m is 6 and the dot's bounding box runs from 4 to 9 in both directions.
    int m = s / 2;
    Ellipse(hdc, l + m - 2, t + m - 2, l + m + 3, t + m + 3);
    SelectObject(hdc, GetStockObject(NULL_BRUSH));
    DeleteObject(dot);
  }
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  DeleteObject(fill);
}

// Builds a triangle from n lines, with line i being 2 * i + 1 pixels long, so i = 0 is the tip. In
// a 16x16 rectangle n is 17 / 4 = 4 and the lines are 1, 3, 5 and 7 pixels long. At least one
// pixel is drawn, however small the rectangle.
void CClassicLook::ArrowGlyph(HDC hdc, const RECT& rc, Arrow dir, COLORREF color) {
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int n = std::max(1, (std::min(w, h) + 1) / 4);  // rows of the triangle: 1, 3, 5 ... pixels
  int cx = rc.left + w / 2, cy = rc.top + h / 2;
  for (int i = 0; i < n; ++i) {
    int half = i;
    switch (dir) {
      // Up and left count away from the tip with a growing coordinate, down and right with a
      // shrinking one. With cy = 8 and n = 4, the up arrow has its tip on row 6 and the down arrow
      // on row 9, so both occupy rows 6 to 9.
      case kUp: HLine(hdc, cx - half, cx + half + 1, cy - n / 2 + i, color); break;
      case kDown: HLine(hdc, cx - half, cx + half + 1, cy + (n - 1) / 2 - i, color); break;
      case kLeft: VLine(hdc, cx - n / 2 + i, cy - half, cy + half + 1, color); break;
      case kRight: VLine(hdc, cx + (n - 1) / 2 - i, cy - half, cy + half + 1, color); break;
    }
  }
}

// A pushed arrow loses its raised edge for a single shadow ring, and its glyph moves one pixel
// down and right. Pushed wins over flat here, as flat only alters the raised edge.
void CClassicLook::ScrollArrow(HDC hdc, const RECT& r, Arrow dir, bool pushed, bool inactive, bool flat) {
  RECT rc = r;
  if (pushed) {
    Ring(hdc, rc, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    Fill(hdc, rc, Sys(COLOR_BTNFACE));
  } else {
    DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_MIDDLE | (flat ? BF_FLAT : 0));
  }
  RECT g = r;
  if (pushed) OffsetRect(&g, 1, 1);
  if (inactive) {
    RECT e = g;
    // The highlight copy sits one pixel down and right and must be drawn first, so that the shadow
    // copy covers it where they overlap and the glyph looks engraved.
    OffsetRect(&e, 1, 1);
    ArrowGlyph(hdc, e, dir, Sys(COLOR_BTNHIGHLIGHT));
    ArrowGlyph(hdc, g, dir, Sys(COLOR_BTNSHADOW));
  } else {
    ArrowGlyph(hdc, g, dir, Sys(COLOR_BTNTEXT));
  }
}

void CClassicLook::ScrollThumb(HDC hdc, const RECT& r) {
  RECT rc = r;
  DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

// Writes the two-colour checkerboard straight into surface pixels: colour a where x + y is even, b
// where it is odd. The coordinates are converted to the surface first, so the loop must not mix in
// logical ones.
void CClassicLook::ScrollTrack(HDC hdc, const RECT& rc, bool pressed) {
  GDI_DRAW(dc, hdc);
  if (!dc) return;
  RECT s = dc->RectToSurface(rc);
  uint32_t a = dc->Color(pressed ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_BTNHIGHLIGHT));
  uint32_t b = dc->Color(pressed ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_SCROLLBAR));
  // The dither keeps its phase on the surface, so neighbouring pieces line up.
  dc->Prepare(s);
  // Each rectangle of dc->eff is intersected with the track, which keeps the direct pixel writes
  // inside both. An empty intersection simply runs no loop.
  for (const RECT& c : dc->eff.Rects()) {
    int l = std::max(c.left, s.left), r = std::min(c.right, s.right);
    int t = std::max(c.top, s.top), bt = std::min(c.bottom, s.bottom);
    for (int y = t; y < bt; ++y)
      for (int x = l; x < r; ++x) *dc->PixelAt(x, y) = ((x + y) & 1) ? b : a;
  }
}

void CClassicLook::ScrollBar(HDC hdc, const RECT& rc, bool vertical, int thumbPos, int thumbLen, bool inactive) {
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int len = vertical ? h : w;
  // The arrows are square until the bar is shorter than two of them, then they share its length. A
  // vertical bar 16 wide and 100 high has 16-pixel arrows and a 68-pixel track; at 20 high the
  // arrows are 10 each and the track is empty.
  int arrow = std::min(vertical ? w : h, len / 2);
  RECT a1 = rc, a2 = rc;
  if (vertical) {
    a1.bottom = rc.top + arrow;
    a2.top = rc.bottom - arrow;
  } else {
    a1.right = rc.left + arrow;
    a2.left = rc.right - arrow;
  }
  ScrollArrow(hdc, a1, vertical ? kUp : kLeft, false, inactive);
  ScrollArrow(hdc, a2, vertical ? kDown : kRight, false, inactive);
  RECT track = rc;
  if (vertical) {
    track.top = a1.bottom;
    track.bottom = a2.top;
  } else {
    track.left = a1.right;
    track.right = a2.left;
  }
  ScrollTrack(hdc, track, false);
  // An inactive bar, or a thumb length of zero or less, shows the bare track.
  if (thumbLen > 0 && !inactive) {
    RECT th = track;
    if (vertical) {
      // thumbPos counts pixels from the start of the track, not of the bar. Only the far end is
      // limited: with a track from 16 to 84, position 60 and length 20, the thumb runs from 76 to
      // 84.
      th.top = track.top + thumbPos;
      th.bottom = std::min<LONG>(th.top + thumbLen, track.bottom);
    } else {
      th.left = track.left + thumbPos;
      th.right = std::min<LONG>(th.left + thumbLen, track.right);
    }
    ScrollThumb(hdc, th);
  }
}

void CClassicLook::CaptionButton(HDC hdc, const RECT& r, CaptionGlyph kind, bool pushed, bool inactive) {
  RECT rc = r;
  PushButton(hdc, rc, pushed, false);
  RECT g = r;
  // The glyph is centred in the area inside the two-pixel edge, and the pushed shift is applied to
  // that area, so the button itself stays in place.
  InflateRect(&g, -2, -2);
  if (pushed) OffsetRect(&g, 1, 1);
  // In these patterns blank rows and columns count towards the centring. The five empty rows of
  // minimize push its bar to the bottom of the glyph area.
  static const char* const close[] = {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"};
  static const char* const minimize[] = {"......", "......", "......", "......", "......", "######", "######"};
  static const char* const maximize[] = {"#########", "#########", "#.......#", "#.......#", "#.......#",
                                         "#.......#", "#.......#", "#########"};
  static const char* const restore[] = {"...######", "...######", "...#....#", "######..#", "######..#",
                                        "#....####", "#....#...", "#....#...", "######..."};
  static const char* const help[] = {"..####..", ".##..##.", ".....##.", "....##..", "...##...", "...##...",
                                     "........", "...##..."};
  const char* const* rows = close;
  int n = 7;
  // n has to match the number of strings in the chosen table, because DrawRows reads exactly n
  // rows and the arrays carry no end mark.
  switch (kind) {
    case kClose: rows = close, n = 7; break;
    case kMinimize: rows = minimize, n = 7; break;
    case kMaximize: rows = maximize, n = 8; break;
    case kRestore: rows = restore, n = 9; break;
    case kHelp: rows = help, n = 8; break;
  }
  if (inactive) {
    DrawRows(hdc, g, rows, n, Sys(COLOR_BTNHIGHLIGHT), 1, 1);
    DrawRows(hdc, g, rows, n, Sys(COLOR_BTNSHADOW));
  } else {
    DrawRows(hdc, g, rows, n, Sys(COLOR_BTNTEXT));
  }
}

void CClassicLook::Caption(HDC hdc, const RECT& rc, LPCSTR text, HICON icon, bool active, bool small) {
  COLORREF c1 = Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  COLORREF c2 = Sys(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  // TRIVERTEX colour channels are 16 bits wide, so each 8-bit value moves to the high byte: 0x80
  // becomes 0x8000. The two vertices are opposite corners of one rectangle, which is blended from
  // left to right.
  TRIVERTEX v[2] = {{rc.left, rc.top, COLOR16(GetRValue(c1) << 8), COLOR16(GetGValue(c1) << 8),
                     COLOR16(GetBValue(c1) << 8), 0},
                    {rc.right, rc.bottom, COLOR16(GetRValue(c2) << 8), COLOR16(GetGValue(c2) << 8),
                     COLOR16(GetBValue(c2) << 8), 0}};
  GRADIENT_RECT g{0, 1};
  GradientFill(hdc, v, 2, &g, 1, GRADIENT_FILL_RECT_H);
  int x = rc.left + 2;
  int h = rc.bottom - rc.top;
  if (icon && !small) {
    DrawIconEx(hdc, x, rc.top + (h - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
    // The text starts after the 16-pixel icon and a 2-pixel gap. A small caption skips the icon,
    // so its text keeps the 2-pixel left margin.
    x += 18;
  }
  // Leaving here, with the gradient and icon already drawn, means no font is created for an empty
  // title.
  if (!text || !*text) return;
  HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");
  HGDIOBJ old = SelectObject(hdc, font);
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(hdc, Sys(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT t{x, rc.top, rc.right - 2, rc.bottom};
  // DT_NOPREFIX shows an ampersand in a title as it is instead of underlining the next letter, and
  // a title too long for the space ends in an ellipsis.
  DrawText(hdc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
  SelectObject(hdc, old);
  DeleteObject(font);
}

// Draws the frame from the outside in and returns the rectangle left inside it. A thick frame
// takes 2 + 2 = 4 pixels a side, a dialog frame 2 + 1 = 3 and a thin one 1; with none of them r
// comes back unchanged. From a 100x100 window at the origin a thick frame leaves 4,4,96,96. Thick
// wins over dialog, and thin counts only without both.
RECT CClassicLook::WindowFrame(HDC hdc, const RECT& r, bool thick, bool dialog, bool thin, bool active) {
  RECT rc = r;
  if (thick || dialog) {
    DrawEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_ADJUST);
    COLORREF fill = thick ? Sys(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER) : Sys(COLOR_BTNFACE);
    int n = thick ? 2 : 1;
    for (int i = 0; i < n; ++i) Ring(hdc, rc, BF_RECT, fill, fill);
  } else if (thin) {
    Ring(hdc, rc, BF_RECT, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
  }
  return rc;
}

void CClassicLook::MenuCheck(HDC hdc, const RECT& rc, COLORREF color) {
  static const char* const check[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
  DrawRows(hdc, rc, check, 7, color);
}

void CClassicLook::MenuBullet(HDC hdc, const RECT& rc, COLORREF color) {
  static const char* const bullet[] = {".##.", "####", "####", ".##."};
  DrawRows(hdc, rc, bullet, 4, color);
}

void CClassicLook::ComboArrow(HDC hdc, const RECT& rc, bool pushed, bool inactive) {
  ScrollArrow(hdc, rc, kDown, pushed, inactive);
}

void CClassicLook::SizeGrip(HDC hdc, const RECT& rc) {
  Fill(hdc, rc, Sys(COLOR_BTNFACE));
  // Three pairs of diagonal lines in the bottom-right corner: highlight then shadow.
  int s = std::min(rc.right - rc.left, rc.bottom - rc.top);
  for (int k = 0; k < 3; ++k) {
    // The offsets 1, 5 and 9 place the lines four pixels apart, each shorter than the one before.
    // In a 16-pixel square the highlights are 15, 11 and 7 pixels long, running from the right
    // edge down to the bottom row.
    int off = 4 * k + 1;
    for (int i = 0; i + off < s; ++i) {
      int x = rc.right - 1 - i, y = rc.bottom - (s - off) + i;
      if (y < rc.top || y >= rc.bottom) continue;
      Fill(hdc, {x - 0, y, x + 1, y + 1}, Sys(COLOR_BTNHIGHLIGHT));
      if (x - 1 >= rc.left) Fill(hdc, {x - 1 + 2, y, x + 2, y + 1}, Sys(COLOR_BTNSHADOW));
      if (x + 1 < rc.right) Fill(hdc, {x + 1, y, x + 2, y + 1}, Sys(COLOR_BTNSHADOW));
    }
  }
}

void CClassicLook::FocusRect(HDC hdc, const RECT& rc) { DrawFocusRect(hdc, &rc); }

// ------------------------------------------------------ frame controls ----

BOOL DrawFrameControl(HDC hdc, LPRECT prc, UINT type, UINT state) {
  if (!AsDc(hdc) || !prc) return FALSE;
  RECT rc = *prc;
  // These modifier bits lie above the low byte, which holds the kind within each control type and
  // is masked out separately below. Monochrome is drawn as flat.
  bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE, flat = state & (DFCS_FLAT | DFCS_MONO);
  switch (type) {
    case DFC_BUTTON: {
      UINT kind = state & 0xFF;
      if (kind & DFCS_BUTTONPUSH) {
        // A checked push button looks the same as one being pressed.
        CClassicLook::PushButton(hdc, rc, pushed || (state & DFCS_CHECKED), false, flat);
        // Only push buttons report their inner area back; the other kinds leave the caller's
        // rectangle alone.
        if (state & DFCS_ADJUSTRECT) InflateRect(prc, -2, -2);
      } else if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        CClassicLook::RadioButton(hdc, rc, state & DFCS_CHECKED, pushed, inactive, flat);
      } else {
        // For a three-state box the checked bit means indeterminate, so it is passed as that
        // argument and never as a plain check.
        bool three = kind & DFCS_BUTTON3STATE;
        CClassicLook::CheckBox(hdc, rc, (state & DFCS_CHECKED) && !three, three && (state & DFCS_CHECKED), pushed,
                               inactive, flat);
      }
      return TRUE;
    }
    case DFC_SCROLL: {
      UINT kind = state & 0xFF;
      if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        CClassicLook::SizeGrip(hdc, rc);
        return TRUE;
      }
      // Up is also the result for a kind the switch does not list.
      CClassicLook::Arrow dir = CClassicLook::kUp;
      switch (kind) {
        case DFCS_SCROLLDOWN: case DFCS_SCROLLCOMBOBOX: dir = CClassicLook::kDown; break;
        case DFCS_SCROLLLEFT: dir = CClassicLook::kLeft; break;
        case DFCS_SCROLLRIGHT: dir = CClassicLook::kRight; break;
      }
      CClassicLook::ScrollArrow(hdc, rc, dir, pushed, inactive, flat);
      return TRUE;
    }
    case DFC_CAPTION: {
      CClassicLook::CaptionGlyph kinds[] = {CClassicLook::kClose, CClassicLook::kMinimize, CClassicLook::kMaximize,
                                             CClassicLook::kRestore, CClassicLook::kHelp};
      UINT k = state & 0xFF;
      // kinds is indexed directly by the low byte, so its order must follow the DFCS_CAPTION
      // values 0 to 4, and larger values have to be turned away first.
      if (k > 4) return FALSE;
      CClassicLook::CaptionButton(hdc, rc, kinds[k], pushed, inactive);
      return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      // Menu marks are drawn black on white, as masks for the caller to colour.
      if (!(state & DFCS_TRANSPARENT)) Fill(hdc, rc, RGB(255, 255, 255));
      UINT k = state & 0xFF;
      // Kinds other than check and bullet become a submenu arrow. DFCS_MENUARROWRIGHT belongs to
      // right-to-left menus, where submenus open to the left, hence the left-pointing glyph.
      if (k == DFCS_MENUCHECK) CClassicLook::MenuCheck(hdc, rc, 0);
      else if (k == DFCS_MENUBULLET) CClassicLook::MenuBullet(hdc, rc, 0);
      else CClassicLook::ArrowGlyph(hdc, rc, k == DFCS_MENUARROWRIGHT ? CClassicLook::kLeft : CClassicLook::kRight, 0);
      return TRUE;
    }
  }
  return FALSE;
}

// ------------------------------------------------------------ DrawState ----

BOOL DrawState(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
               UINT flags) {
  GDI_DRAW(dc, hdc);
  if (!dc) return FALSE;
  UINT type = flags & 0xF;
  const char* text = reinterpret_cast<const char*>(lData);
  int len = int(wData);
  // A length of zero or less means the text is null-terminated and is measured here.
  if ((type == DST_TEXT || type == DST_PREFIXTEXT) && text && len <= 0) len = int(std::strlen(text));
  UINT dt = DT_SINGLELINE | DT_LEFT | DT_TOP | (type == DST_TEXT ? DT_NOPREFIX : 0) |
            ((flags & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0) | ((flags & DSS_PREFIXONLY) ? DT_PREFIXONLY : 0);
  // Only a dimension passed as zero is filled in, and the other keeps the caller's value. A
  // callback item cannot be measured, so a zero size makes it fail at the check below.
  if (cx == 0 || cy == 0) {
    if ((type == DST_TEXT || type == DST_PREFIXTEXT) && text) {
      RECT r{0, 0, 0, 0};
      DrawText(hdc, text, len, &r, dt | DT_CALCRECT);
      if (!cx) cx = r.right;
      if (!cy) cy = r.bottom;
    } else if (type == DST_BITMAP) {
      BITMAP bm{};
      GetObject(HGDIOBJ(lData), sizeof bm, &bm);
      if (!cx) cx = bm.bmWidth;
      if (!cy) cy = bm.bmHeight;
    } else if (type == DST_ICON) {
      ICONINFO ii{};
      if (GetIconInfo(HICON(lData), &ii)) {
        BITMAP bm{};
        GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
        if (!cx) cx = bm.bmWidth;
        // An icon without a colour bitmap stacks its two masks in one bitmap of double height, so
        // a 32x64 mask means a 32x32 icon.
        if (!cy) cy = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        // GetIconInfo hands out bitmaps that the caller owns, so both are deleted after measuring.
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
      }
    }
  }
  if (cx <= 0 || cy <= 0) return FALSE;

  // Draw the item black on white into a scratch image; that image is the item's shape.
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP bmp = CreateBitmap(cx, cy, 1, 32, nullptr);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  RECT all{0, 0, cx, cy};
  FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // A plain item is also drawn straight to the target with its own colours in the switch below.
  // Otherwise only the scratch shape is used, recoloured after the switch.
  bool plain = !(flags & (DSS_DISABLED | DSS_MONO | DSS_UNION));
  switch (type) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
      // The new memory DC starts with a default font, so the target's font is borrowed; without it
      // the shape would not match the size measured above.
      SelectObject(mem, GetCurrentObject(hdc, OBJ_FONT));
      SetBkMode(mem, TRANSPARENT);
      SetTextColor(mem, 0);
      DrawText(mem, text, len, &all, dt);
      if (plain) {
        RECT r{x, y, x + cx, y + cy};
        DrawText(hdc, text, len, &r, dt);
      }
      break;
    }
    case DST_ICON:
      DrawIconEx(mem, 0, 0, HICON(lData), cx, cy, 0, nullptr, DI_NORMAL);
      if (plain) DrawIconEx(hdc, x, y, HICON(lData), cx, cy, 0, nullptr, DI_NORMAL);
      break;
    case DST_BITMAP: {
      HDC src = CreateCompatibleDC(hdc);
      HGDIOBJ o = SelectObject(src, HGDIOBJ(lData));
      BitBlt(mem, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
      if (plain) BitBlt(hdc, x, y, cx, cy, src, 0, 0, SRCCOPY);
      SelectObject(src, o);
      DeleteDC(src);
      break;
    }
    default:
      if (proc) {
        proc(mem, lData, wData, cx, cy);
        if (plain) {
          int saved = SaveDC(hdc);
          // The callback draws from 0,0 in both DCs, so the viewport origin moves to the item's
          // position. SaveDC and RestoreDC also undo whatever DC state the callback changes.
          SetViewportOrgEx(hdc, x, y, nullptr);
          proc(hdc, lData, wData, cx, cy);
          RestoreDC(hdc, saved);
        }
      }
      break;
  }
  if (!plain) {
    Dc* m = AsDc(mem);
    auto paintShape = [&](int ox, int oy, COLORREF color) {
      Paint p = SolidPaint(*dc, color);
      for (int yy = 0; yy < cy; ++yy)
        for (int xx = 0; xx < cx; ++xx) {
          uint32_t v = *m->PixelAt(xx, yy) & 0xFFFFFF;
          // Light pixels count as background and are skipped. What remains takes one flat colour,
          // so the item's own shades are lost.
          if (IsLight(v)) continue;
          // ox and oy are added in logical units before the conversion to the surface, as are x
          // and y.
          POINT s = dc->ToSurface(x + xx + ox, y + yy + oy);
          uint32_t c;
          if (p.At(s.x, s.y, c)) PutPixel(*dc, s.x, s.y, c, R2_COPYPEN);
        }
    };
    if (flags & DSS_DISABLED) {
      // The highlight goes first, one pixel down and right, so the shadow copy at the true
      // position stays whole on top of it.
      paintShape(1, 1, Sys(COLOR_BTNHIGHLIGHT));
      paintShape(0, 0, Sys(COLOR_BTNSHADOW));
    } else {
      Brush* b = brush ? As<Brush>(brush, OBJ_BRUSH) : nullptr;
      // Only the brush's colour is used, not a pattern. The brush counts only with DSS_MONO and
      // when As accepts it; otherwise the system's gray text colour is used.
      COLORREF c = b ? b->color : Sys(COLOR_GRAYTEXT);
      paintShape(0, 0, (flags & DSS_MONO) ? c : Sys(COLOR_GRAYTEXT));
    }
  }
  // The scratch bitmap must leave the DC before it can be deleted, and m points into mem's DC, so
  // this cleanup comes after the painting.
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  return TRUE;
}

namespace {
// Carries a GrayString callback through DrawState's complex-drawing callback.
struct GrayCall {
  GRAYSTRINGPROC proc;
  LPARAM data;
  int count;
};
BOOL CALLBACK GrayThunk(HDC hdc, LPARAM lData, WPARAM, int, int) {
  // Undoes the cast made in GrayString, so GrayThunk may only be passed together with a GrayCall
  // pointer as lData.
  auto* g = reinterpret_cast<GrayCall*>(lData);
  return g->proc(hdc, g->data, g->count);
}
}  // namespace

BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM lData, int count, int x, int y, int cx, int cy) {
  if (!AsDc(hdc)) return FALSE;
  HBRUSH b = brush ? brush : GetSysColorBrush(COLOR_GRAYTEXT);
  // Without a callback lData is the text itself, and a count of zero lets DrawState measure it.
  // With a callback, cx and cy must both be positive, or DrawState returns FALSE before calling
  // it.
  if (!proc) return DrawState(hdc, b, nullptr, lData, WPARAM(count), x, y, cx, cy, DST_TEXT | DSS_MONO);
  GrayCall call{proc, lData, count};
  return DrawState(hdc, b, GrayThunk, LPARAM(&call), 0, x, y, cx, cy, DST_COMPLEX | DSS_MONO);
}
