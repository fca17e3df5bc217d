// The flat style's fields and colour set; its drawing is in TkPaintManagerXPDraw.cpp.
#include "toolkit/bars/paint/TkPaintManagerXP.h"

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkGlyph.h"

// Prepares what the flat look's drawing reads: the glyph table, the gradient slots and the logical
// colours. The constructor leaves the gradients unset, so drawing starts out with solid fills.
// RebuildColorMap runs the base class rebuild first and then assigns this style's colours on top.
// It uses tints computed from the system colours above 8 bits per pixel, and mostly plain system
// colours at lower depths.
IMPLEMENT_DYNCREATE(CTkPaintManagerXP, CTkPaintManager)

int (*CTkPaintManagerXP::s_pfnMenuGutterWidth)(CTkPopupMenuWnd* pMenu) = nullptr;

// The value 0x03 turns on lifted hover icons and square outlines and leaves the vertical chevron
// parts unswapped.
CTkPaintManagerXP::CTkPaintManagerXP() : m_styleFlags(0x03), m_reserved{0, 0} {
  m_chevronGlyphs[0] = &TkChevronGlyphOf(TKCHEVRON_ARROW);
  m_chevronGlyphs[1] = &TkChevronGlyphOf(TKCHEVRON_MARK);
  m_chevronGlyphs[2] = &TkChevronGlyphOf(TKCHEVRON_ARROW_CW);
  m_chevronGlyphs[3] = &TkChevronGlyphOf(TKCHEVRON_MARK_CW);
  // Drawing code takes a negative number as "no gradient" and falls back to a solid fill, so both
  // arrays must hold -1 until real colour numbers are stored.
  for (int& n : m_gutterGradient) n = -1;
  for (int& n : m_buttonGradient) n = -1;
}

COLORREF CTkPaintManagerXP::GetMenuFrameFillColor() { return GetColor(TKCLR_XP_MENU); }
// The drawing code still adds this offset to pushed icons, text and glyphs, so an override in a
// derived class moves them all.
CSize CTkPaintManagerXP::GetPushedOffset() { return CSize(0, 0); }
int CTkPaintManagerXP::GetMenuBorderSize() { return 2; }
bool CTkPaintManagerXP::IsMenuCombinedWithButton() { return true; }

void CTkPaintManagerXP::RebuildColorMap() {
  CTkPaintManager::RebuildColorMap();
  m_disabledTextStyle = DSS_MONO;

  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_3DSHADOW),
                 dkShadow = ::GetSysColor(COLOR_3DDKSHADOW), highlight = ::GetSysColor(COLOR_HIGHLIGHT),
                 btnHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT), window = ::GetSysColor(COLOR_WINDOW),
                 text = ::GetSysColor(COLOR_BTNTEXT);
  // Factors are in thousandths and the division truncates: 192 at 857 gives 164.
  auto scale = [](COLORREF c, int r, int g, int b) {
    return RGB(GetRValue(c) * r / 1000, GetGValue(c) * g / 1000, GetBValue(c) * b / 1000);
  };
  // Creates one table entry and points the whole run of edge colours at it. The index is taken as
  // the last entry, so no other colour may be added between the two calls, and the loop relies on
  // the edge numbers being consecutive.
  auto mapEdges = [&](COLORREF c) {
    MapNewColor(TKCLR_LIGHT, c);
    const int index = GetColorTableSize() - 1;
    for (int n = TKCLR_LIGHT_HOT; n <= TKCLR_DKSHADOW_HOT; ++n) MapColor(n, index);
  };

  if (GetScreenBitsPerPixel() > 8) {
    const COLORREF bar = HlsAdjust(face, 0, 0.2, 0);
    const COLORREF l = HlsAdjust(highlight, 0, 0.75, -0.75);
    const COLORREF o = HlsAdjust(l, 0, -0.25, 0.1);
    COLORREF u = HlsAdjust(face, 0, 0.7, -0.5);
    // Warms the tint by moving red 40% and green 20% of the way to 255 while blue stays. Red 200
    // becomes 222 and green 200 becomes 211.
    u = RGB(GetRValue(u) + TkMulDiv(255 - GetRValue(u), 40, 100), GetGValue(u) + TkMulDiv(255 - GetGValue(u), 20, 100),
            GetBValue(u));
    const COLORREF m = HlsAdjust(u, 0, 0.06, 0.05);
    // Three parts shadow to one part dark shadow: 128 and 64 give 448 * 250 / 1000 = 112.
    const COLORREF edges =
        RGB((3 * GetRValue(shadow) + GetRValue(dkShadow)) * 250 / 1000,
            (3 * GetGValue(shadow) + GetGValue(dkShadow)) * 250 / 1000,
            (3 * GetBValue(shadow) + GetBValue(dkShadow)) * 250 / 1000);
    MapNewColor(TKCLR_FACE, bar);
    MapNewColor(TKCLR_FACE_HOT, l);
    mapEdges(edges);
    MapColor(TKCLR_TEXT, COLOR_BTNTEXT);
    MapNewColor(TKCLR_TEXT_HOT, RGB(0, 0, 0));
    MapNewColor(TKCLR_XP_BAR, bar);
    MapNewColor(TKCLR_XP_MENU, m);
    MapNewColor(TKCLR_XP_SEPARATOR, scale(face, 857, 857, 857));
    MapNewColor(TKCLR_XP_PUSHED, o);
    MapNewColor(TKCLR_XP_SELFRAME, HlsAdjust(o, 0, -0.5, 0));
    MapNewColor(TKCLR_XP_RARE_GUTTER, scale(face, 999, 995, 995));
    MapColor(TKCLR_XP_PUSHED_TEXT, COLOR_HIGHLIGHTTEXT);
    MapColor(TKCLR_XP_MENU_BORDER, COLOR_3DDKSHADOW);
    MapNewColor(TKCLR_XP_FLAT_FLOAT, m);
  } else {
    MapNewColor(TKCLR_FACE, face);
    MapNewColor(TKCLR_FACE_HOT, face);
    mapEdges(shadow);
    MapColor(TKCLR_TEXT, COLOR_BTNTEXT);
    MapNewColor(TKCLR_TEXT_HOT, btnHighlight);
    MapNewColor(TKCLR_XP_BAR, face);
    MapNewColor(TKCLR_XP_MENU, window);
    MapNewColor(TKCLR_XP_SEPARATOR, shadow);
    MapNewColor(TKCLR_XP_PUSHED, shadow);
    MapNewColor(TKCLR_XP_SELFRAME, text);
    MapNewColor(TKCLR_XP_RARE_GUTTER, shadow);
    MapColor(TKCLR_XP_PUSHED_TEXT, COLOR_HIGHLIGHTTEXT);
    MapColor(TKCLR_XP_MENU_BORDER, COLOR_3DDKSHADOW);
    MapNewColor(TKCLR_XP_FLAT_FLOAT, window);
  }
  // Reads back the face colour, so it must follow both branches above.
  MapNewColor(TKCLR_XP_FLOAT, GetColor(TKCLR_FACE));
  MapColor(TKCLR_XP_SHADOW, COLOR_3DSHADOW);
}
