// The base paint manager's resources: colours and their logical map, brushes, the half-tone
// palette and brush, fonts, cached memory DCs, colour arithmetic, gradients and glyphs, and
// the operations that every style shares.
#include "toolkit/bars/paint/TkPaintManager.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkGlyph.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CTkPaintManager, CObject)

namespace {

// Entries 0 to 49 of m_colors and m_brushes follow the system's own colour numbers; colours that
// MapNewColor adds come after them in m_colors.
constexpr int kSystemColorCount = 50;
// The screen's depth as last read; 0 until it is read again after a display change.
std::atomic<int> g_screenBitsPerPixel{0};

// The character set that the text-charset query answers without a DC.
BYTE TextCharsetWithoutDC() { return DEFAULT_CHARSET; }

struct FaceSearch {
  const char* face;
  bool found;
};

// A non-zero result asks Windows for the next font, 0 ends the enumeration. The LPARAM points at
// the FaceSearch on FontFamilyExists's stack, which outlives the enumeration.
int CALLBACK FindFaceProc(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM lParam) {
  auto* search = reinterpret_cast<FaceSearch*>(lParam);
  if (strcasecmp(lf->lfFaceName, search->face) != 0) return 1;
  search->found = true;
  return 0;  // found: stop
}

// Whether the preferred menu face is installed. Every reload of the system colours asks (a
// few times while the main frame is built); the families are enumerated for the first only.
bool FontFamilyExists(const char* face) {
  static std::mutex mutex;
  static std::map<std::string, bool> known;  // lower-case face: found
  std::string key(face);
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = known.find(key); it != known.end()) return it->second;
  FaceSearch search{face, false};
  HDC screen = GetDC(nullptr);
  EnumFontFamilies(screen, nullptr, FindFaceProc, reinterpret_cast<LPARAM>(&search));
  ReleaseDC(nullptr, screen);
  // A face that was not found is remembered as well, so the answer stays the same until the
  // program ends.
  known.emplace(std::move(key), search.found);
  return search.found;
}

void MakeFont(CFont& font, const LOGFONTA& lf) {
  // A CFont has to be empty before it can take another handle. When creation fails a stock font is
  // attached instead, so the text code still has a font to select.
  font.DeleteObject();
  if (!font.CreateFontIndirect(&lf)) {
    HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    font.Attach(stock ? stock : GetStockObject(SYSTEM_FONT));
  }
}

}  // namespace

CTkPaintManager::CTkPaintManager() {
  m_colorMap.InitHashTable(17);
  // The half-tone palette: red outer (7 values), green middle (6), blue inner (6).
  struct {
    // LOGPALETTE declares room for one entry; the 251 that follow it bring the total to 252 = 7 *
    // 6 * 6, and e runs through both.
    LOGPALETTE head;
    PALETTEENTRY more[251];
  } pal{};
  pal.head.palVersion = 0x300;
  pal.head.palNumEntries = 252;
  PALETTEENTRY* e = pal.head.palPalEntry;
  int k = 0;
  static const BYTE blue[6] = {0, 0x33, 0x66, 0x99, 0xCC, 0xFF};
  for (int r = 0; r < 7; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b, ++k) {
        // k equals r * 36 + g * 6 + b, so the last entry is 6 * 36 + 5 * 6 + 5 = 251, which is
        // white. Red takes the values 0, 42, 85, 127, 170, 212 and 255, green rises in steps of 51
        // like the blue table.
        e[k].peRed = BYTE(r * 255 / 6);
        e[k].peGreen = BYTE(g * 255 / 5);
        e[k].peBlue = blue[b];
        e[k].peFlags = 0;
      }
  m_halftonePalette.CreatePalette(&pal.head);
  m_disabledTextStyle = DSS_DISABLED;
  // Bit 0 makes ReloadSystemColors prefer Tahoma for the menu font. The constructor loads no fonts
  // or colours itself; while the tables are empty, GetColor and GetSysBrush fall back to the
  // system's face colour.
  m_flags |= 1;
}

CTkPaintManager::~CTkPaintManager() { ReleaseCachedDCs(this, 0); }

void CTkPaintManager::Serialize(CArchive&) {}

void CTkPaintManager::ReleaseCachedDCs(CObject*, int) {
  for (CachedDC& cached : m_cachedDC) {
    if (!cached.dc.GetSafeHdc()) continue;
    // A bitmap cannot be deleted while a DC holds it, so the DC gets back the bitmap it was
    // created with and the caller's becomes free.
    if (cached.hOldBitmap) cached.dc.SelectObject(cached.hOldBitmap);
    cached.dc.DeleteDC();
    cached.hOldBitmap = nullptr;
  }
}

CDC* CTkPaintManager::GetCachedDC(int nIndex, HBITMAP hBitmap) {
  if (nIndex < 0 || nIndex > 1) return nullptr;
  CachedDC& cached = m_cachedDC[nIndex];
  // Only the first selection returns the DC's original bitmap, so it is stored here alone; later
  // calls push out the previous caller's bitmap. The DC remains the manager's and can be used
  // until ReleaseCachedDCs deletes it.
  if (!cached.dc.GetSafeHdc()) {
    if (!cached.dc.CreateCompatibleDC(nullptr)) return nullptr;
    cached.hOldBitmap = cached.dc.SelectObject(static_cast<HGDIOBJ>(hBitmap));
  } else {
    cached.dc.SelectObject(static_cast<HGDIOBJ>(hBitmap));
  }
  return &cached.dc;
}

// ---- colours ----

HBRUSH CTkPaintManager::GetSysBrush(int nIndex) {
  if (nIndex < 0 || nIndex >= m_brushes.GetSize()) nIndex = COLOR_BTNFACE;
  // The index is still out of range here only while the table is too short to hold the face
  // colour, as before the first ReloadSystemColors.
  if (nIndex >= m_brushes.GetSize()) return ::GetSysColorBrush(COLOR_BTNFACE);
  return m_brushes[nIndex];
}

COLORREF CTkPaintManager::GetColor(int nIndex) {
  // Numbers above 999 are logical colours that go through the map: 1004 leads to entry 20 after
  // the base RebuildColorMap, and an unmapped number ends at the button face. Smaller numbers
  // index the table directly.
  if (nIndex > 999) {
    int mapped = COLOR_BTNFACE;
    if (!m_colorMap.Lookup(nIndex, mapped)) mapped = COLOR_BTNFACE;
    nIndex = mapped;
  }
  if (nIndex < 0 || nIndex >= m_colors.GetSize()) nIndex = COLOR_BTNFACE;
  if (nIndex >= m_colors.GetSize()) return ::GetSysColor(COLOR_BTNFACE);
  return m_colors[nIndex];
}

COLORREF CTkPaintManager::MapNewColor(int nNumber, COLORREF color) {
  // On a table of 50 the colour lands at index 50 and the number is mapped there. This has to
  // follow RebuildColorMap, which empties the map and cuts the added entries off.
  int index = int(m_colors.Add(color));
  MapColor(nNumber, index);
  return color;
}

void CTkPaintManager::RebuildColorMap() {
  m_colorMap.RemoveAll();
  // The styles append their computed colours on every rebuild; the table goes back to the
  // system entries first so that repeated change notifications do not grow it.
  if (m_colors.GetSize() > kSystemColorCount) m_colors.SetSize(kSystemColorCount);
  static const struct {
    int number, index;
  } kMap[] = {{1000, 15}, {1001, 15}, {2000, 15}, {1002, 22}, {1003, 22}, {2002, 22}, {1004, 20},
              {1005, 20}, {2004, 20}, {1006, 16}, {1007, 16}, {2006, 16}, {1008, 21}, {1009, 21},
              {2008, 21}, {1010, 18}, {1011, 18}, {2010, 16}};
  for (const auto& m : kMap) MapColor(m.number, m.index);
}

void CTkPaintManager::ReloadSystemColors() {
  CTkPaintManagerHolder* holder = TkCurrentPaintManagerHolder();
  if (holder) holder->BindThemeApi();

  // Font 0: the menu font, in the "Tahoma" face when preferred and present.
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = 340;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0);
  LOGFONTA normal = ncm.lfMenuFont;
  normal.lfCharSet = TextCharsetWithoutDC();
  if ((m_flags & 1) && FontFamilyExists("Tahoma")) std::strcpy(normal.lfFaceName, "Tahoma");
  MakeFont(m_fonts[TKFONT_NORMAL], normal);
  // Read back from the font really made: if MakeFont fell back to a stock font, the bold, glyph
  // and rotated fonts are derived from that one.
  m_fonts[TKFONT_NORMAL].GetLogFont(&normal);

  LOGFONTA bold = normal;
  bold.lfWeight = 900;
  MakeFont(m_fonts[TKFONT_BOLD], bold);

  LOGFONTA glyph = normal;
  glyph.lfHeight = GetSystemMetrics(SM_CYMENUCHECK) - 1;
  glyph.lfWeight = 0;
  glyph.lfCharSet = SYMBOL_CHARSET;
  std::strcpy(glyph.lfFaceName, "Marlett");
  MakeFont(m_fonts[TKFONT_GLYPH], glyph);

  // The rotated fonts; the old systems draw rotated text only in a TrueType face.
  const BYTE osFlags = holder ? holder->m_osFlags : 0;
  const bool arial = (osFlags & (CTkPaintManagerHolder::osWin95 | CTkPaintManagerHolder::osNT4)) != 0;
  auto rotated = [&](const LOGFONTA& from, int escapement) {
    LOGFONTA lf = from;
    // Escapement counts tenths of a degree counter-clockwise: 2700 makes text run downwards, 900
    // upwards.
    lf.lfEscapement = escapement;
    if (arial) std::strcpy(lf.lfFaceName, "Arial");
    return lf;
  };
  MakeFont(m_fonts[TKFONT_NORMAL_VERT], rotated(normal, 2700));
  MakeFont(m_fonts[TKFONT_NORMAL_VERT90], rotated(normal, 900));
  MakeFont(m_fonts[TKFONT_BOLD_VERT], rotated(bold, 2700));
  MakeFont(m_fonts[TKFONT_BOLD_VERT90], rotated(bold, 900));

  for (int k = 0; k < 6; ++k) {
    LOGFONTA lf{};
    m_fonts[k].GetLogFont(&lf);
    // A negative height is a character height, so -13 becomes -11 while -9 stays; a positive one,
    // which is a cell height, passes unchanged.
    if (lf.lfHeight < -11) lf.lfHeight = -11;
    MakeFont(m_fonts[TKFONT_SMALL + k], lf);
  }

  // The system colours and brushes.
  const INT_PTR oldColors = m_colors.GetSize(), oldBrushes = m_brushes.GetSize();
  if (oldColors < kSystemColorCount) {
    m_colors.SetSize(kSystemColorCount);
    for (INT_PTR k = oldColors; k < kSystemColorCount; ++k) m_colors[k] = ::GetSysColor(COLOR_BTNFACE);
  }
  if (oldBrushes < kSystemColorCount) {
    m_brushes.SetSize(kSystemColorCount);
    for (INT_PTR k = oldBrushes; k < kSystemColorCount; ++k) m_brushes[k] = ::GetSysColorBrush(COLOR_BTNFACE);
  }
  for (int k = 0; k < kSystemColorCount; ++k) {
    m_colors[k] = ::GetSysColor(k);
    // System colour brushes belong to Windows, so the old handles are overwritten without being
    // deleted.
    m_brushes[k] = ::GetSysColorBrush(k);
  }

  // The half-tone brush: a checker of face and highlight, or their mid colour.
  m_halftoneBrush.DeleteObject();
  const COLORREF face = GetColor(COLOR_BTNFACE), light = GetColor(COLOR_BTNHIGHLIGHT);
  // With 256 colours or fewer the mid colour may not be in the palette, so a pattern of the two
  // real colours stands in for it.
  if (GetScreenBitsPerPixel() <= 8) {
    DWORD bits[16 * 16];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        COLORREF c = ((x + y) % 2 == 0) ? face : light;
        // A COLORREF keeps red in the low byte, the 32-bit bitmap keeps blue there: 0x302010
        // becomes 0x102030.
        bits[y * 16 + x] = DWORD(GetBValue(c)) | (DWORD(GetGValue(c)) << 8) | (DWORD(GetRValue(c)) << 16);
      }
    CBitmap pattern;
    pattern.CreateBitmap(16, 16, 1, 32, bits);
    m_halftoneBrush.CreatePatternBrush(&pattern);
  } else {
    auto mid = [](int f, int h) { return f + (h - f) / 2; };
    m_halftoneBrush.CreateSolidBrush(RGB(mid(GetRValue(face), GetRValue(light)),
                                         mid(GetGValue(face), GetGValue(light)),
                                         mid(GetBValue(face), GetBValue(light))));
  }
}

// ---- colour arithmetic ----

void CTkPaintManager::RgbToHls(COLORREF color, double& h, double& l, double& s) {
  const double r = GetRValue(color) / 255.0, g = GetGValue(color) / 255.0, b = GetBValue(color) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = (mx + mn) / 2;
  // Greys have no hue, and leaving here avoids dividing by d, which would be 0.
  if (mx == mn) {
    h = s = 0;
    return;
  }
  const double d = mx - mn;
  s = (l < 0.5) ? d / (mx + mn) : d / (2 - mx - mn);
  // Each branch measures from the largest primary, in sixths of the circle: pure green gives 2 and
  // after the division 1/3. A red with more blue than green comes out negative and is wrapped by
  // adding 1.
  if (r == mx)
    h = (g - b) / d;
  else if (g == mx)
    h = 2 + (b - r) / d;
  else
    h = 4 + (r - g) / d;
  h /= 6;
  if (h < 0) h += 1;
}

COLORREF CTkPaintManager::HlsToRgb(double h, double l, double s) {
  if (s == 0) {
    const BYTE grey = BYTE(l * 255);
    return RGB(grey, grey, grey);
  }
  // m1 and m2 are the lowest and highest channel values. Pure red (h 0, l 0.5, s 1) gives m2 = 1
  // and m1 = 0; the red channel, looked up at 1/3, gets 255 and the other two get 0.
  const double m2 = (l <= 0.5) ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  auto channel = [&](double hue) {
    if (hue < 0) hue += 1;
    if (hue > 1) hue -= 1;
    double v;
    if (6 * hue < 1)
      v = m1 + (m2 - m1) * 6 * hue;
    else if (2 * hue < 1)
      v = m2;
    else if (3 * hue < 2)
      v = m1 + (m2 - m1) * (2.0 / 3 - hue) * 6;
    else
      v = m1;
    return BYTE(v * 255);
  };
  return RGB(channel(h + 1.0 / 3), channel(h), channel(h - 1.0 / 3));
}

COLORREF CTkPaintManager::HlsAdjust(COLORREF color, double dH, double dL, double dS) {
  double h, l, s;
  RgbToHls(color, h, l, s);
  auto adjust = [](double x, double d) {
    // A positive d covers that part of the way to 1, a negative one that part of the way to 0:
    // from 0.4, 0.5 gives 0.7 and -0.5 gives 0.2. The clamp catches a d beyond 1 or -1. Hue is
    // moved the same way, not rotated.
    if (d > 0) x += d * (1 - x);
    else if (d < 0) x *= 1 + d;
    return std::clamp(x, 0.0, 1.0);
  };
  return HlsToRgb(adjust(h, dH), adjust(l, dL), adjust(s, dS));
}

int CTkPaintManager::GetScreenBitsPerPixel() {
  // Every popup and gradient asks; a screen DC costs more than the rest of a small menu.
  int bits = g_screenBitsPerPixel.load(std::memory_order_relaxed);
  if (bits > 0) return bits;
  HDC screen = GetDC(nullptr);
  bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  g_screenBitsPerPixel.store(bits, std::memory_order_relaxed);
  return bits;
}

// Has to be called before the resources are reloaded for a new display mode, since the half-tone
// brush is chosen by the depth.
void CTkPaintManager::ForgetScreenBitsPerPixel() { g_screenBitsPerPixel.store(0, std::memory_order_relaxed); }

void CTkPaintManager::FillGradient(CDC& dc, const CRect& rect, COLORREF clrFrom, COLORREF clrTo, bool bVertical,
                                   int nSteps) {
  if (rect.IsRectEmpty()) return;
  const int extent = bVertical ? rect.Height() : rect.Width();
  int n = std::min(nSteps, extent);
  const bool highColor = GetScreenBitsPerPixel() > 8;
  // On a palette screen narrow bands are widened to at least 4 pixels: an extent of 100 with 64
  // steps gives 25 bands instead.
  if (!highColor && n > 0 && extent / n < 4) n = extent / 4;
  if (n <= 0) return;
  // A vertical gradient runs from the bottom up, so clrFrom is at the bottom; a horizontal one
  // starts at the left. Each band begins at the edge where the one before ended: with 100 pixels
  // from 0 and 4 bands the horizontal edges are 0, 1, 26, 51 and 100.
  int edge = bVertical ? rect.bottom : rect.left;
  for (int i = 0; i < n; ++i) {
    auto mix = [&](int from, int to) { return (from * (n - i) + to * i) / n; };
    const COLORREF c = RGB(mix(GetRValue(clrFrom), GetRValue(clrTo)), mix(GetGValue(clrFrom), GetGValue(clrTo)),
                           mix(GetBValue(clrFrom), GetBValue(clrTo)));
    CRect band = rect;
    // The last band reaches the far edge, so that no strip is left unpainted when the
    // extent is not a multiple of the band count.
    const bool last = i == n - 1;
    if (bVertical) {
      band.bottom = edge;
      band.top = last ? rect.top : rect.bottom - TkMulDiv(i, extent, n) - 1;
      edge = band.top;
    } else {
      band.left = edge;
      band.right = last ? rect.right : rect.left + TkMulDiv(i, extent, n) + 1;
      edge = band.right;
    }
    if (band.IsRectEmpty()) continue;
    if (highColor) {
      dc.FillSolidRect(&band, c);
    } else {
      CBrush brush;
      brush.CreateSolidBrush(c);
      dc.FillRect(&band, &brush);
    }
  }
}

// ---- text measures ----

CRect CTkPaintManager::GetTextExtentOf(CDC& dc, CFont* pFont, LPCSTR text) {
  CRect rc(0, 0, 0, 0);
  CFont* old = pFont ? dc.SelectObject(pFont) : nullptr;
  // DT_CALCRECT measures without drawing. DT_NOPREFIX is not given, so an ampersand that marks a
  // mnemonic adds no width.
  dc.DrawText(text ? text : "", -1, &rc, DT_CALCRECT | DT_SINGLELINE);
  if (old) dc.SelectObject(old);
  rc.OffsetRect(-rc.left, -rc.top);
  return rc;
}

int CTkPaintManager::GetTextWidthOf(CDC& dc, CFont* pFont, LPCSTR text) {
  return GetTextExtentOf(dc, pFont, text).Width();
}

CSize CTkPaintManager::MeasureFontHeights(bool bBold) {
  CWindowDC dc(nullptr);
  auto height = [&](CFont& font) {
    CFont* old = dc.SelectObject(&font);
    TEXTMETRICA tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    return int(tm.tmHeight) + 2;
  };
  // Both members are heights: cx of the bold or normal font as asked, cy of the normal font, each
  // with 2 pixels added.
  return CSize(height(m_fonts[bBold ? TKFONT_BOLD : TKFONT_NORMAL]), height(m_fonts[TKFONT_NORMAL]));
}

int CTkPaintManager::GetTextHeight(bool) { return MeasureFontHeights(false).cy; }

// ---- glyphs ----

void CTkPaintManager::PaintGlyph(CDC& dc, int x, int y, const CTkGlyph& glyph, const COLORREF* colors) {
  if (!glyph.HasPixels() || !colors) return;
  const CRect rc(x, y, x + glyph.GetWidth(), y + glyph.GetHeight());
  if (!dc.RectVisible(&rc)) return;
  for (int row = 0; row < glyph.GetHeight(); ++row)
    for (int col = 0; col < glyph.GetWidth(); ++col) {
      const int v = glyph.GetPixel(row, col);
      // The pixel value is the index itself, so a glyph made from a picture needs an array of two
      // entries, of which colors[0] is not read.
      if (v != 0) dc.SetPixel(x + col, y + row, colors[v]);
    }
}

void CTkPaintManager::PaintGlyphCentered(CDC& dc, const CRect& rect, const CTkGlyph& glyph, const COLORREF* colors) {
  CRect rc = rect;
  rc.NormalizeRect();
  if (rc.IsRectEmpty()) return;
  // A 9-pixel glyph in a width of 16 starts 3 pixels in and leaves 4 at the right; one larger than
  // the rectangle sticks out on both sides.
  PaintGlyph(dc, rc.left + (rc.Width() - glyph.GetWidth()) / 2, rc.top + (rc.Height() - glyph.GetHeight()) / 2,
             glyph, colors);
}

// ---- the operations every style shares ----

COLORREF CTkPaintManager::GetMenuFrameFillColor() { return GetColor(TKCLR_FACE); }
COLORREF CTkPaintManager::GetThemeAccentColor() { return COLORREF(-1); }

void CTkPaintManager::DeflateToolbarRect(CControlBar* pBar, CRect& rect) {
  if (TkIsBarDockedVertically(pBar))
    rect.DeflateRect(1, 3);
  else
    rect.DeflateRect(3, 1);
}

int CTkPaintManager::GetBarGripperGap(CControlBar* pBar) {
  return TkIsKindOfClassNamed(pBar, "CTkMenuControlBar") ? 0 : 6;
}

bool CTkPaintManager::IsToolbarShaded(CControlBar*) { return false; }

// Room for the two etched lines 4 and 7 pixels in, 3 pixels each.
int CTkPaintManager::GetFixedBarGripperExtent(CControlBar*) { return 10; }

CSize CTkPaintManager::GetPushedOffset() { return CSize(1, 1); }
void CTkPaintManager::PaintMenuBarBackground(CDC&, CWnd*, int, const CRect&) {}
int CTkPaintManager::GetMenuCheckSize() { return GetSystemMetrics(SM_CYMENUCHECK); }

void CTkPaintManager::PaintTabItemDecoration(CDC&, const CRect&, bool, bool) {
  // The colours are looked up as the tab painters do; no style draws a decoration.
  (void)GetColor(COLOR_BTNFACE);
  (void)GetColor(COLOR_3DSHADOW);
}

CSize CTkPaintManager::GetDropMarkerSize() { return CSize(6, 6); }

void CTkPaintManager::PaintDropMarker(CDC& dc, const CRect& rect, bool bAtStart, bool bVertical) {
  const COLORREF c = GetColor(COLOR_BTNTEXT);
  CRect rc = rect;
  if (bVertical) {
    rc.InflateRect(0, 1);
    const int x = bAtStart ? rc.left : rc.right;  // the bar covers x - 1 .. x + 1
    // With x = 20 the line fills columns 19 and 20, the outer caps 17 to 22 and the inner ones 18
    // to 21, which tapers the ends towards the line.
    dc.FillSolidRect(x - 1, rc.top, 2, rc.Height(), c);
    dc.FillSolidRect(x - 3, rc.top, 6, 1, c);
    dc.FillSolidRect(x - 2, rc.top + 1, 4, 1, c);
    dc.FillSolidRect(x - 3, rc.bottom - 1, 6, 1, c);
    dc.FillSolidRect(x - 2, rc.bottom - 2, 4, 1, c);
  } else {
    rc.InflateRect(1, 0);
    if (!bAtStart) rc.right -= 1;
    const int y = bAtStart ? rc.top : rc.bottom;
    dc.FillSolidRect(rc.left, y - 1, rc.Width(), 2, c);
    dc.FillSolidRect(rc.left, y - 3, 1, 6, c);
    dc.FillSolidRect(rc.left + 1, y - 2, 1, 4, c);
    dc.FillSolidRect(rc.right - 1, y - 3, 1, 6, c);
    dc.FillSolidRect(rc.right - 2, y - 2, 1, 4, c);
  }
}

void CTkPaintManager::PaintDragOutline(CDC& dc, const CRect& rect) {
  if (rect.IsRectEmpty() || !dc.RectVisible(&rect)) return;
  const COLORREF c = GetColor(COLOR_BTNTEXT);
  CRect rc = rect;
  dc.Draw3dRect(&rc, c, c);
  rc.DeflateRect(1, 1);
  dc.Draw3dRect(&rc, c, c);
}

int CTkPaintManager::GetPopupShadowSize() { return 5; }
int CTkPaintManager::GetMenuBorderSize() { return 4; }
bool CTkPaintManager::IsMenuCombinedWithButton() { return false; }
bool CTkPaintManager::IsBarBackgroundPainted(CControlBar*, LPARAM) { return false; }
bool CTkPaintManager::PaintDockerBackground(CDC&, CWnd*, LPARAM) { return false; }

void CTkPaintManager::PaintControlBarClientArea(CDC& dc, const CRect& rect, CWnd*, LPARAM) {
  if (!rect.IsRectEmpty() && dc.RectVisible(&rect)) dc.FillSolidRect(&rect, GetColor(TKCLR_FACE));
}

void CTkPaintManager::PaintDockBarClientArea(CDC& dc, const CRect& rect, CWnd*, LPARAM) {
  // COLOR_BTNFACE is below 1000 and so skips the logical map; remapping a logical colour leaves
  // the dock bar as it is.
  if (!rect.IsRectEmpty() && dc.RectVisible(&rect)) dc.FillSolidRect(&rect, GetColor(COLOR_BTNFACE));
}

// The cached DCs go first, so a DC got earlier from GetCachedDC must not be used after this. The
// system colours are loaded before the map is rebuilt, because the rebuild cuts m_colors back to
// those entries and further colours are appended behind them.
void CTkPaintManager::RefreshResources() {
  ReleaseCachedDCs(this, 0);
  ReloadSystemColors();
  RebuildColorMap();
}
void CTkPaintManager::OnSysColorChange() { RefreshResources(); }
void CTkPaintManager::OnSettingChange(UINT, LPCSTR) { RefreshResources(); }
void CTkPaintManager::OnDisplayChange(int, int, int) { RefreshResources(); }
void CTkPaintManager::OnThemeChanged(WPARAM, LPARAM) { RefreshResources(); }

CSize CTkPaintManager::GetBarCornerSize() { return CSize(0, 0); }
COLORREF CTkPaintManager::GetIconBlendColor() { return COLORREF(-1); }
double CTkPaintManager::GetIconBlendRatio() { return 0.0; }
