/*
 * Gives the XP paint manager an Office 2003 look made of derived colours and three prepared
 * gradient bitmaps. RebuildColorMap drives it: it refreshes the holder's theme colours, lets the
 * base class fill its map, then derives a themed or a plain colour set on top and renders the
 * bitmaps from it. StretchGradient later scales those bitmaps onto the target. At 8 bits per pixel
 * or less no bitmaps exist, and the drawing queries answer accordingly.
 */
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"

#include <algorithm>
#include <cmath>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkGlyph.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

// Dynamic creation lets the holder build this manager from its CRuntimeClass.
IMPLEMENT_DYNCREATE(CTkPaintManagerOffice2003, CTkPaintManagerXP)

namespace {

// The task-band colours the themed set is made from (indexes into the holder's seven).
const int kTaskbandLight = 0;   // property 3804
const int kTaskbandDark = 2;    // property 3806
const int kTaskbandAccent = 5;  // property 3821
const int kTaskbandSelect = 6;  // property 3823

COLORREF HLS(COLORREF c, double dH, double dL, double dS) { return CTkPaintManager::HlsAdjust(c, dH, dL, dS); }

// A 32-bit DIB pixel has red in the high colour byte, while a COLORREF has it in the low one.
// RGB(255, 128, 0) is 0x000080FF as a COLORREF and must be stored as 0x00FF8000.
DWORD Pixel(int r, int g, int b) { return (DWORD(r) << 16) | (DWORD(g) << 8) | DWORD(b); }

// a + (b - a) x f per channel, truncated.
DWORD Mix(COLORREF a, COLORREF b, double f) {
  // Going from 100 to 200 with f = 0.255 gives 125.5, stored as 125. The clamp keeps an f outside
  // 0..1 from spilling into the neighbouring channel.
  auto ch = [f](int x, int y) { return std::clamp(int(x + (y - x) * f), 0, 255); };
  return Pixel(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)), ch(GetBValue(a), GetBValue(b)));
}

}  // namespace

CTkPaintManagerOffice2003::CTkPaintManagerOffice2003() {
  // Replaces the low three style bits the base constructor left and keeps the others.
  m_styleFlags = BYTE((m_styleFlags & ~0x03) | 0x04);
  m_chevronGlyphs[0] = &TkChevronGlyphOf(TKCHEVRON_LINE_ARROW);
  m_chevronGlyphs[1] = &TkChevronGlyphOf(TKCHEVRON_SMALL_MARK);
  m_chevronGlyphs[2] = &TkChevronGlyphOf(TKCHEVRON_LINE_ARROW_CW);
  m_chevronGlyphs[3] = &TkChevronGlyphOf(TKCHEVRON_SMALL_MARK_CW);
  // These are colour numbers, not colours, so they stay valid when the map is rebuilt.
  m_gutterGradient[0] = TKCLR_2003_GUTTER_START;
  m_gutterGradient[1] = TKCLR_2003_MENUBAR_BOTTOM;
  m_gutterGradient[2] = TKCLR_2003_RARE_GUTTER_START;
  m_gutterGradient[3] = TKCLR_2003_RARE_GUTTER_END;
  // A square from 0 to 15 with each corner cut by 4; the count passed below must match the number
  // of points.
  POINT octagon[] = {{4, 0}, {11, 0}, {15, 4}, {15, 11}, {11, 15}, {4, 15}, {0, 11}, {0, 4}};
  m_octagonRgn.CreatePolygonRgn(octagon, 8, ALTERNATE);
}

CTkPaintManagerOffice2003::~CTkPaintManagerOffice2003() { DeleteGradientBitmaps(); }

// Returns COLORREF(-1) when no theme colours are available. An RGB() value has a zero top byte, so
// the two cannot be confused.
COLORREF CTkPaintManagerOffice2003::GetThemeAccentColor() {
  CTkPaintManagerHolder* holder = TkCurrentPaintManagerHolder();
  return holder && holder->HasThemeColors() ? holder->m_taskbandColors[kTaskbandAccent] : COLORREF(-1);
}

void CTkPaintManagerOffice2003::DeflateToolbarRect(CControlBar*, CRect& rect) {
  // The same 8-bit limit decides in RebuildColorMap whether the bitmaps are made; keep the two in
  // step.
  if (GetScreenBitsPerPixel() <= 8) rect.DeflateRect(1, 1);
}

int CTkPaintManagerOffice2003::GetMenuCheckSize() {
  // With a system check height of 15 and icons 16 high, the result is 18.
  return std::max(::GetSystemMetrics(SM_CYMENUCHECK), int(m_iconAreaSize.cy) + 2);
}

bool CTkPaintManagerOffice2003::IsBarBackgroundPainted(CControlBar*, LPARAM) { return GetScreenBitsPerPixel() > 8; }
CSize CTkPaintManagerOffice2003::GetBarCornerSize() { return m_cornerSize; }
COLORREF CTkPaintManagerOffice2003::GetIconBlendColor() { return GetColor(COLOR_BTNFACE); }
double CTkPaintManagerOffice2003::GetIconBlendRatio() { return 0.7; }

void CTkPaintManagerOffice2003::PaintMenuBarBackground(CDC& dc, CWnd*, int, const CRect& rect) {
  FillGradient(dc, rect, GetColor(TKCLR_2003_MENUBAR_BOTTOM), GetColor(TKCLR_2003_MENUBAR_TOP), true, 256);
}

// ---- The colour sets ----

void CTkPaintManagerOffice2003::RebuildColorMap() {
  // Cleared on each rebuild because BuildThemedSet assigns these and the plain set does not;
  // otherwise numbers from an earlier theme would survive.
  for (int& n : m_buttonGradient) n = -1;
  m_nShadowColor = -1;
  if (CTkPaintManagerHolder* holder = TkCurrentPaintManagerHolder()) {
    // With both bits still set BindThemeApi would return at once and keep the colours of the
    // previous theme.
    holder->m_themeFlags &= BYTE(~(CTkPaintManagerHolder::themeApiBound | CTkPaintManagerHolder::themeTaskbandColors));
    holder->BindThemeApi();
  }
  // The themed set overwrites five system entries: start again from the system's values.
  if (GetColorTableSize() > COLOR_3DLIGHT)
    for (int k : {COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT})
      m_colors[k] = ::GetSysColor(k);
  // Must precede the sets below: BuildPlainSet derives several of its colours from the base
  // entries 2000, 2001 and 2003.
  CTkPaintManagerXP::RebuildColorMap();
  // Ahead of the low-colour return, so a drop to 8 bits leaves no stale bitmaps, and ahead of
  // CreateGradientBitmap, which needs empty slots to attach to.
  DeleteGradientBitmaps();
  if (GetScreenBitsPerPixel() <= 8) {
    MapNewColor(TKCLR_2003_BORDER, GetColor(COLOR_BTNSHADOW));
    return;
  }
  for (CSize& size : m_bitmapSizes) size = CSize(kBitmapSize, kBitmapSize);
  CTkPaintManagerHolder* holder = TkCurrentPaintManagerHolder();
  if (holder && holder->HasThemeColors())
    BuildThemedSet();
  else
    BuildPlainSet();
  // Comes last so that both colours are looked up in the finished map. If creation fails the frame
  // bitmap is simply absent.
  if (DWORD* bits = CreateGradientBitmap(frame))
    FillFramePixels(bits, GetColor(TKCLR_2003_BAR_LIGHT), GetColor(TKCLR_2003_BAR_DARK));
}

// Derives the whole set from two colours: B, a blend of three task-band colours, and A, the
// selection colour. The holder is not tested for null, since RebuildColorMap has already found one
// with theme colours.
void CTkPaintManagerOffice2003::BuildThemedSet() {
  const CTkPaintManagerHolder& holder = *TkCurrentPaintManagerHolder();
  double h, l, s, l1, l2, dummyH, dummyS;
  RgbToHls(holder.m_taskbandColors[kTaskbandAccent], h, l, s);
  RgbToHls(holder.m_taskbandColors[kTaskbandLight], dummyH, l1, dummyS);
  RgbToHls(holder.m_taskbandColors[kTaskbandDark], dummyH, l2, dummyS);
  // Hue and saturation come from the accent, lightness is the mean of the light and dark colours:
  // 0.8 and 0.6 give 0.7.
  const COLORREF B = HlsToRgb(h, (l1 + l2) / 2, s);
  const COLORREF A = holder.m_taskbandColors[kTaskbandSelect];
  // Gives several numbers one table entry. The first number appends the colour, and the rest are
  // mapped to the index of that last entry, so the list must not be empty.
  auto share = [this](std::initializer_list<int> numbers, COLORREF c) {
    auto it = numbers.begin();
    MapNewColor(*it, c);
    const int index = GetColorTableSize() - 1;
    for (++it; it != numbers.end(); ++it) MapColor(*it, index);
  };
  // Factors are in thousandths and the division truncates: a channel of 200 scaled by 857 becomes
  // 171.
  auto scale = [](COLORREF c, int r, int g, int b) {
    return RGB(GetRValue(c) * r / 1000, GetGValue(c) * g / 1000, GetBValue(c) * b / 1000);
  };

  share({1000, 2000}, HLS(B, 0, 0.2, 0));
  MapNewColor(1001, HLS(A, 0, 0.6, 0.45));
  share({1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 2008}, HLS(B, 0, -0.25, 0));
  for (int n : {1010, 1011, 2006}) MapColor(n, COLOR_BTNTEXT);
  // Mapped to the table index, not to a value, so it follows the shadow colour written into
  // m_colors near the end of this method.
  MapColor(2010, COLOR_BTNSHADOW);
  COLORREF u = HLS(B, 0, 0.95, -0.05);
  // Warms the near-white colour by moving red 40% and green 20% of the way to 255, blue unchanged:
  // (200, 200, 200) becomes (222, 211, 200).
  u = RGB(GetRValue(u) + TkMulDiv(255 - GetRValue(u), 40, 100), GetGValue(u) + TkMulDiv(255 - GetGValue(u), 20, 100),
          GetBValue(u));
  MapNewColor(2001, HLS(u, 0, 0.06, 0.05));
  MapNewColor(2002, scale(B, 857, 857, 857));
  MapNewColor(2003, HLS(A, 0, -0.3, 0.45));
  MapNewColor(2004, HLS(HLS(HLS(B, 0, 0.2, 0), 0, -0.25, 0.1), 0, -0.5, 0));
  MapNewColor(2005, scale(B, 999, 995, 995));
  MapNewColor(2007, HLS(B, 0, -0.68, 0));
  MapNewColor(2009, HLS(B, 0, 0.5, 0));

  // Each row is a colour number, its source (A or B), and the lightness and saturation shifts; hue
  // is not shifted. Row 3023, for example, takes A, darkens it by 0.3 and adds 0.75 saturation.
  // 3014 and 3016 are left out because they start from other entries.
  const struct {
    int number;
    bool fromA;
    double dL, dS;
  } kGradient[] = {
      {3000, false, 0.3, 0},   {3001, false, 0, 0.1},    {3002, false, 0.95, 0},  {3003, false, -0.6, 0},
      {3004, false, -0.1, 0},  {3005, false, -0.6, 0},   {3006, true, 0.85, 0},   {3007, true, -0.05, 0},
      {3008, true, 0.3, 0},    {3009, true, -0.3, 0},    {3010, false, 0.98, 0},  {3011, false, -0.45, 0},
      {3012, false, 0.97, 0},  {3013, false, -0.97, 0},  {3015, false, 0.75, 0},  {3017, false, 0.3, 0},
      {3018, false, -0.25, 0}, {3019, true, 0.8, 0},     {3020, true, 0.2, 0},    {3021, true, 0.4, 0},
      {3022, true, -0.05, 0},  {3023, true, -0.3, 0.75}, {3024, true, 0.5, 0},    {3025, false, 0.77, 0},
  };
  for (const auto& g : kGradient) MapNewColor(g.number, HLS(g.fromA ? A : B, 0, g.dL, g.dS));
  // These two read entries 2001 and 2000, which must already hold their themed values.
  MapNewColor(3014, HLS(GetColor(2001), 0, -0.05, 0));
  MapNewColor(3016, HLS(GetColor(2000), 0, -0.1, 0));

  // Overwrites system entries in the table, which is why RebuildColorMap reloads these five from
  // Windows before the next build.
  m_colors[COLOR_BTNFACE] = B;
  m_colors[COLOR_3DLIGHT] = HLS(B, 0, 0.45, 0.1);
  m_colors[COLOR_BTNHIGHLIGHT] = HLS(B, 0, 0.75, 0);
  m_colors[COLOR_BTNSHADOW] = HLS(B, 0, -0.45, 0.1);
  m_colors[COLOR_3DDKSHADOW] = HLS(B, 0, -0.75, 0);
  // Slots 0 to 5 refer to 3019 to 3024, all derived from the selection colour A.
  for (int k = 0; k < 6; ++k) m_buttonGradient[k] = 3019 + k;
  m_nShadowColor = TKCLR_2003_BAR_SHADOW;

  const COLORREF c1 = HLS(GetColor(3000), 0, 0.5, 0.2), c2 = HLS(GetColor(3001), 0, -0.3, -0.2);
  if (DWORD* bits = CreateGradientBitmap(barHorz)) FillThemedBarPixels(bits, c1, c2, false);
  if (DWORD* bits = CreateGradientBitmap(barVert)) FillThemedBarPixels(bits, c1, c2, true);
}

// Used without theme colours: the set comes from system colours and from entries the base class
// mapped. Mapping to a system index reuses that entry, while MapNewColor is for shades that have
// to be computed.
void CTkPaintManagerOffice2003::BuildPlainSet() {
  for (int n : {3000, 3002, 3010, 3012, 3015, 3025}) MapColor(n, COLOR_WINDOW);
  for (int n : {3001, 3018}) MapColor(n, COLOR_BTNFACE);
  MapColor(3013, COLOR_3DDKSHADOW);
  MapNewColor(3011, HLS(GetColor(COLOR_BTNFACE), 0, -0.2, 0));
  MapNewColor(3003, HLS(GetColor(COLOR_BTNSHADOW), 0, 0.2, 0));
  MapNewColor(3004, HLS(GetColor(COLOR_BTNSHADOW), 0, 0.25, 0));
  MapNewColor(3005, HLS(GetColor(COLOR_BTNSHADOW), 0, -0.1, 0));
  MapNewColor(3006, HLS(GetColor(2003), 0, 0.3, 0));
  // Shares the entry just added for 3006, so nothing may be appended between the two lines. 3009
  // reuses the entry of 3008 in the same way.
  MapColor(3007, GetColorTableSize() - 1);
  MapNewColor(3008, HLS(GetColor(2003), 0, 0.6, 0));
  MapColor(3009, GetColorTableSize() - 1);
  MapNewColor(3014, HLS(GetColor(2001), 0, -0.05, 0));
  MapNewColor(3016, GetColor(2000));
  MapNewColor(3017, GetColor(2001));
  // Has to stay last among these: 3014 and 3017 above are made from the value 2001 had before this
  // lightening.
  MapNewColor(2001, HLS(GetColor(2001), 0, 0.3, 0));

  const COLORREF c0 = GetColor(3000), c1 = GetColor(3001);
  // Kept so the vertical bar can be copied from it without repeating the square roots. If this
  // bitmap cannot be created, the vertical one is computed directly.
  DWORD* horz = CreateGradientBitmap(barHorz);
  if (horz) FillPlainBarPixels(horz, c0, c1, false);
  if (DWORD* vert = CreateGradientBitmap(barVert)) {
    // The weight of a pixel is symmetric in x and y, and the shade follows y in the one and x
    // in the other: the vertical bar is the horizontal one mirrored at the diagonal.
    if (horz)
      for (int y = 0; y < kBitmapSize; ++y)
        for (int x = 0; x < kBitmapSize; ++x) vert[y * kBitmapSize + x] = horz[x * kBitmapSize + y];
    else
      FillPlainBarPixels(vert, c0, c1, true);
  }
}

// ---- The gradient bitmaps ----

void CTkPaintManagerOffice2003::FillThemedBarPixels(DWORD* pBits, COLORREF c1, COLORREF c2, bool bVertical) {
  for (int i = 0; i < kBitmapSize; ++i) {
    const double t = (256.0 - 2.0 * i) / 256.0;
    // t falls from 1 at i = 0 through 0 at 128 towards -1, and f follows it with the same sign and
    // the same end values. At i = 192, t = -0.5 and f = 0.2 x (-2 - 0.25) = -0.45.
    const double f = 0.2 * (4 * t + t * std::fabs(t));
    // The first half is plain c1, with Mix serving only to convert it to a pixel. After the middle
    // the colour moves to c2: f = -0.45 gives 45% of the way.
    const DWORD pixel = f >= 0 ? Mix(c1, c1, 0) : Mix(c1, c2, -f);
    for (int j = 0; j < kBitmapSize; ++j) {
      // Horizontal bars vary from top to bottom (row i), vertical ones from left to right.
      const int row = bVertical ? j : i, column = bVertical ? i : j;
      pBits[row * kBitmapSize + column] = pixel;
    }
  }
}

void CTkPaintManagerOffice2003::FillPlainBarPixels(DWORD* pBits, COLORREF c0, COLORREF c1, bool bVertical) {
  // 131072 is 256 squared twice, so M is the value of rho + sqrt(rho) at the corner (256, 256).
  // For coordinates below 256 the square root for w therefore never gets a negative argument.
  const double M = std::sqrt(131072.0) + std::sqrt(std::sqrt(131072.0));
  for (int y = 0; y < kBitmapSize; ++y)
    for (int x = 0; x < kBitmapSize; ++x) {
      const double rho = std::sqrt(double(x) * x + double(y) * y);
      const double w = std::sqrt(1 - (rho + std::sqrt(rho)) / M);
      const double t = 1 - (bVertical ? x : y) / 128.0;
      const double s = t * t * t;
      // v is the share of c0. A positive s pulls the weight towards 1, a negative one towards 0,
      // and both branches meet at w when s is 0. With w = 0.6, row 64 has s = 0.125 and v = 0.65,
      // row 192 has s = -0.125 and v = 0.525.
      const double v = std::clamp(s > 0 ? w + (1 - w) * s : w * (1 + s), 0.0, 1.0);
      // C1 - (C1 - C0) x v is C1 + (C0 - C1) x v.
      pBits[y * kBitmapSize + x] = Mix(c1, c0, v);
    }
}

void CTkPaintManagerOffice2003::FillFramePixels(DWORD* pBits, COLORREF base, COLORREF topLeft) {
  const double norm = std::sqrt(95846.4);
  for (int y = 0; y < kBitmapSize; ++y)
    for (int x = 0; x < kBitmapSize; ++x) {
      // Dividing y squared by 64 makes vertical distance count an eighth of horizontal, so the
      // colour fades mainly from left to right: (0, 80) gets the same shade as (10, 0). The top
      // left pixel has u = 1, pure topLeft.
      const double u = 1 - std::sqrt(double(x) * x + double(y) * y / 64.0) / norm;
      pBits[y * kBitmapSize + x] = Mix(base, topLeft, u);
    }
}

// Returns the pixels for the caller to fill, or null, in which case that bitmap is skipped. The
// memory belongs to the bitmap and is valid until DeleteGradientBitmaps.
DWORD* CTkPaintManagerOffice2003::CreateGradientBitmap(int nWhich) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = kBitmapSize;
  bmi.bmiHeader.biHeight = -kBitmapSize;  // rows from the top
  bmi.bmiHeader.biPlanes = 1;
  // At 32 bits rows need no padding, so the fill methods can address a pixel as y * kBitmapSize +
  // x.
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!hBitmap || !bits) {
    if (hBitmap) ::DeleteObject(hBitmap);
    return nullptr;
  }
  m_bitmaps[nWhich].Attach(hBitmap);
  m_pBits[nWhich] = static_cast<DWORD*>(bits);
  return m_pBits[nWhich];
}

void CTkPaintManagerOffice2003::DeleteGradientBitmaps() {
  // The cached DC may still hold one of them.
  ReleaseCachedDCs(nullptr, 0);
  for (int k = 0; k < 3; ++k) {
    m_bitmaps[k].DeleteObject();
    // The pixels vanish with the bitmap, and a null pointer here is how the other methods tell
    // that it does not exist.
    m_pBits[k] = nullptr;
  }
}

bool CTkPaintManagerOffice2003::HasGradientBitmaps() const {
  return m_pBits[barHorz] && m_pBits[barVert] && m_pBits[frame];
}

// Returns false without drawing when the index is out of range, the bitmap was not made or no
// source DC is available, so the caller can paint some other way.
bool CTkPaintManagerOffice2003::StretchGradient(CDC& dc, int nWhich, const CRect& rect) {
  if (nWhich < 0 || nWhich > 2 || !m_pBits[nWhich]) return false;
  CDC* src = GetCachedDC(0, static_cast<HBITMAP>(m_bitmaps[nWhich].GetSafeHandle()));
  if (!src) return false;
  CTkPaintManagerHolder* holder = TkCurrentPaintManagerHolder();
  const bool nt = holder && (holder->m_osFlags & CTkPaintManagerHolder::osNT);
  ::SetBrushOrgEx(dc.GetSafeHdc(), 0, 0, nullptr);
  // HALFTONE averages source pixels for a smoother gradient but is not supported on the 9x family,
  // hence the platform test. The previous mode is restored after the blit because the DC belongs
  // to the caller.
  const int oldMode = dc.SetStretchBltMode(nt ? HALFTONE : COLORONCOLOR);
  dc.StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), src, 0, 0, m_bitmapSizes[nWhich].cx,
                m_bitmapSizes[nWhich].cy, SRCCOPY);
  dc.SetStretchBltMode(oldMode);
  return true;
}
