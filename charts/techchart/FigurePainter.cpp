/*
 * Turns a figure's frame, margins and ranges into pixel geometry, and draws the background,
 * border, grid and frame with GDI pens made for one call. SetRect derives the plot region and the
 * pixel factors from stored values, so margins and world rectangle must be set before it. Two
 * mappings then work on the plot region: ValueToOffset reads the value range and scale kind,
 * WorldToPixel the world rectangle. BeginDraw stores the device context that the drawing routines
 * here test before use, and EndDraw drops it, so drawing belongs between the two. Colours are read
 * through cells, pointers to item pointers, which lets a figure redirect a colour without telling
 * the painter.
 */
#include "platform/platform.h"
#include "charts/techchart/FigurePainter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>

#include "chartlib/display/PublicData.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"

namespace {

// The missing-value marker of series and records.
constexpr double MISSING_DOUBLE = 2147483647.0;

// The painter's named items.
const char kBackground[] = "\xCD\xBC\xD0\xCE\xB1\xB3\xBE\xB0";                            // 图形背景
const char kVGrid[] = "\xB7\xD6\xCA\xB1\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xCA\xFA\xCF\xDF";  // 分时图，网格竖线
const char kHGrid[] = "\xB7\xD6\xCA\xB1\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xBA\xE1\xCF\xDF";  // 分时图，网格横线
const char kBorder[] = "\xCD\xBC\xD0\xCE\xB1\xDF\xBF\xF2\xCF\xDF";                        // 图形边框线
const char kScale[] = "\xCD\xBC\xD0\xCE\xD7\xF8\xB1\xEA\xBF\xCC\xB6\xC8\xCF\xDF";          // 图形坐标刻度线
const char kAxisText[] = "\xC8\xD5\xCF\xDF\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE";      // 日线纵坐标文本
const char kTitle[] = "\xCD\xBC\xD0\xCE\xB1\xEA\xCC\xE2";                                 // 图形标题
const char kMiddleLine[] = "\xB7\xD6\xCA\xB1\xCD\xBC, \xD6\xD0\xBC\xE4\xBA\xE1\xCF\xDF";  // 分时图, 中间横线
const char kTopLine[] = "\xC8\xD5\xCF\xDF\xB6\xA5\xB2\xBF\xBA\xE1\xCF\xDF";               // 日线顶部横线

const char kFontBottom[] = "\xBA\xE1\xCF\xF2\xD7\xF8\xB1\xEA";       // 横向坐标
const char kFontValue[] = "\xD7\xDD\xCF\xF2\xD7\xF8\xB1\xEA";        // 纵向坐标
const char kFontUnit[] = "\xB7\xC5\xB4\xF3\xB1\xB6\xCA\xFD";         // 放大倍数
const char kFontTitle[] = "\xCD\xBC\xD4\xAA\xB6\xA5\xB2\xBF\xB1\xEA\xCC\xE2";  // 图元顶部标题
const char kFontInner[] = "\xCD\xBC\xD4\xAA\xC4\xDA\xCE\xC4\xB1\xBE";          // 图元内文本

// The cell is allocated even when the name is unknown and then holds null, so a reader has to
// check the item behind the cell as well as the cell.
ColorItem** NewCell(LPCSTR pszName) { return new ColorItem*(FindPainterColour(pszName)); }

// lg or ln; a value at or below 0 has no logarithm and is mapped linearly instead.
double LogOf(int nKind, double v) { return nKind == SCALE_LOG10 ? std::log10(v) : std::log(v); }

// Cuts toward zero into the int range; a value beyond it (or not a number) gives the nearer
// end, so that an unusable range never turns into undefined arithmetic.
int TruncToInt(double d) {
  // Only a NaN differs from itself. It has to be caught first, because both range tests below are
  // false for it and it would reach the cast.
  if (!(d == d)) return 0;
  // 3e9 gives INT_MAX, while -2.7 reaches the cast and gives -2.
  if (d >= 2147483647.0) return INT_MAX;
  if (d <= -2147483648.0) return INT_MIN;
  return (int)d;
}

}  // namespace

// ---- The named items ----

ColorItem* FindPainterColour(LPCSTR pszName) {
  CPublicData* pData = GetPublicData();
  if (!pData || !pszName) return nullptr;
  // The built-in items are searched before the added list, so they win when both hold the same
  // name. The result points into the shared display data, and a change through it is seen by the
  // other users of that item.
  for (ColorItem& item : pData->m_Colors)
    if (item.name == pszName) return &item;
  CArray<ColorItem*, ColorItem*>* pList = pData->GetColorList();
  for (INT_PTR i = 0; i < pList->GetSize(); ++i)
    if (pList->GetAt(i) && pList->GetAt(i)->name == pszName) return pList->GetAt(i);
  return nullptr;
}

CFont* FindPainterFont(LPCSTR pszName) {
  CPublicData* pData = GetPublicData();
  if (!pData || !pszName) return nullptr;
  // An entry without a font object is passed over, so that a later entry of the same name can
  // still supply one.
  for (FontItem& item : pData->m_Fonts)
    if (item.name == pszName && item.font) return item.font;
  CArray<FontItem*, FontItem*>* pList = pData->GetFontList();
  for (INT_PTR i = 0; i < pList->GetSize(); ++i)
    if (pList->GetAt(i) && pList->GetAt(i)->font && pList->GetAt(i)->name == pszName) return pList->GetAt(i)->font;
  return nullptr;
}

// ---- Construction ----

CFigurePainter::CFigurePainter(CKPMinuteFigure* pOwner) {
  m_colBackground = NewCell(kBackground);
  m_colVGrid = NewCell(kVGrid);
  m_colHGrid = NewCell(kHGrid);
  m_colBorder = NewCell(kBorder);
  m_colScale = NewCell(kScale);
  m_colAxisText = NewCell(kAxisText);
  m_colTitle = NewCell(kTitle);
  m_axes[0] = {66, 45, 70};
  m_axes[1] = {20, 20, 30};
  m_axes[2] = {50, 35, 60};
  m_axes[3] = {23, 20, 30};
  // Margins whose style bit is not set come out as 0 here, whatever size the axis record holds.
  SetMargins(m_axes[0].size, m_axes[1].size, m_axes[2].size, m_axes[3].size);
  SharedLogFont();
  m_owner = pOwner;
  m_pHitOwner = pOwner;
}

// Frees the cells but not the colour items they point to, which the painter merely borrows.
CFigurePainter::~CFigurePainter() {
  for (ColorItem** cell : {m_colBackground, m_colVGrid, m_colHGrid, m_colBorder, m_colScale, m_colAxisText, m_colTitle})
    delete cell;
}

namespace {
CFigurePainterBase* MakeFigurePainter(CKPMinuteFigure* pFigure) { return new CFigurePainter(pFigure); }
}  // namespace

void InstallFigurePainter() { SetFigurePainterMaker(&MakeFigurePainter); }

// Every module that links the painter gives its figures this painter from the start.
[[maybe_unused]] static const bool g_bFigurePainterInstalled = (InstallFigurePainter(), true);

// One LOGFONT serves all painters and is returned by reference, so a field changed by one caller
// stays changed for the next. It is filled on the first call; its height is left at 0, which GDI
// takes as the default height.
LOGFONT& CFigurePainter::SharedLogFont() {
  static LOGFONT font = [] {
    LOGFONT lf{};
    lf.lfWeight = 400;
    lf.lfCharSet = 1;
    lstrcpyn(lf.lfFaceName, "\xCB\xCE\xCC\xE5", LF_FACESIZE);  // 宋体
    return lf;
  }();
  return font;
}

// ---- Layout and ranges ----

BOOL CFigurePainter::SetWorldRect(double x0, double y0, double x1, double y1) {
  m_world[0] = x0;
  m_world[1] = y0;
  m_world[2] = x1;
  m_world[3] = y1;
  return TRUE;
}

// With a frame from 0 to 400, a left margin of 66 and a right margin of 70, the plot runs from 66
// to 330 and is 264 wide. A world width of 132 then gives an m_xScale of 0.5 world units per
// pixel. The results are not refreshed by later changes to margins or world rectangle; SetRect
// must be called again.
void CFigurePainter::SetRect(const RECT& rect) {
  m_frame = rect;
  m_plot.left = rect.left + m_margins[0];
  m_plot.top = rect.top + m_margins[1];
  m_plot.right = rect.right - m_margins[2];
  m_plot.bottom = rect.bottom - m_margins[3];
  m_plot.width = m_plot.right - m_plot.left;
  m_plot.height = m_plot.bottom - m_plot.top;
  m_inner.SetRect(m_plot.left, m_plot.top, m_plot.right, m_plot.bottom);
  // A plot without width or height gets a factor of 0, which avoids the division and which
  // WorldToPixel takes as "no mapping".
  m_xScale = m_plot.width ? (m_world[2] - m_world[0]) / m_plot.width : 0.0;
  m_yScale = m_plot.height ? (m_world[3] - m_world[1]) / m_plot.height : 0.0;
  m_minSide = std::min(m_plot.height, m_plot.width);
  // The mark band takes its height from the top axis record, not from m_margins, so it keeps that
  // height even when the style switches the top margin off.
  m_markRect.top = m_frame.top + 1;
  m_markRect.bottom = m_frame.top + m_axes[1].size - 1;
}

// Minimum and maximum are stored as given. For the other arguments -1 means "keep the present
// value", so -1 itself cannot be set as a step or reference; a missing-value reference is ignored
// too.
void CFigurePainter::SetValueRange(double dMin, double dMax, double dStep, double dRef, int nDivisor, int nDecimals,
                                   int nThird, const void*) {
  m_valueMin = dMin;
  m_valueMax = dMax;
  if (dStep != -1.0) m_valueStep = dStep;
  if (dRef != -1.0 && dRef != MISSING_DOUBLE) m_valueRef = dRef;
  if (nDivisor != -1) m_valueDivisor = nDivisor;
  if (nDecimals != -1) m_valueDecimals = nDecimals;
  if (nThird != -1) m_valueParam3 = nThird;
}

// Unlike SetValueRange, -1 also keeps the old minimum and maximum here, so a horizontal range
// cannot start or end at exactly -1.
void CFigurePainter::SetHorizontalRange(double dMin, double dMax, double dStep, double dRef, int nUnit, int nDecimals,
                                        int nThird, const void*) {
  if (dMin != -1.0) m_hMin = dMin;
  if (dMax != -1.0) m_hMax = dMax;
  if (dStep != -1.0) m_hStep = dStep;
  if (dRef != -1.0) m_hRef = dRef;
  if (nUnit != -1) m_hUnit = nUnit;
  if (nDecimals != -1) m_hDecimals = nDecimals;
  if (nThird != -1) m_hParam3 = nThird;
}

// The style bits are read at the time of the call. After a change of style the margins stay as
// they were until SetMargins runs again, and the plot until SetRect follows it.
void CFigurePainter::SetMargins(int nLeft, int nTop, int nRight, int nBottom) {
  m_margins[0] = (m_style & PAINTER_LEFT_MARGIN) ? nLeft : 0;
  m_margins[1] = (m_style & PAINTER_TOP_MARGIN) ? nTop : 0;
  m_margins[2] = (m_style & PAINTER_RIGHT_MARGIN) ? nRight : 0;
  m_margins[3] = (m_style & PAINTER_BOTTOM_MARGIN) ? nBottom : 0;
}

AxisRecord* CFigurePainter::GetAxisInfo(int nSide) {
  // Only the low byte picks the side, in the order left, top, right, bottom: 0x102 gives the right
  // axis, while 4 to 255 give null. The pointer leads to the painter's own record, so writes take
  // effect directly.
  const int side = nSide & 0xFF;
  return side < 4 ? &m_axes[side] : nullptr;
}

void CFigurePainter::SetBottomDivisions(int n) {
  m_bottomDivisions = n;
  // The tick count is derived from the divisions, for example 10 divisions of 5 ticks make 50.
  // Writing m_bottomDivisions directly would leave it stale.
  m_bottomTicks = n * m_bottomTickStep;
}

void CFigurePainter::SetValueDivisions(int n) {
  m_valueDivisions = n;
  m_valueTicks = n * m_valueTickStep;
}

void CFigurePainter::SetFigureList(CPtrArray* pFigures, CPtrArray* pContainers) {
  // Both lists are borrowed: the painter keeps the pointers and its destructor does not free them,
  // so they must outlive its use of them.
  m_siblings = pFigures;
  m_containers = pContainers;
}

CRect CFigurePainter::GetTitleBandRect() const {
  return CRect(m_plot.left + 1, m_frame.top + 1, m_plot.right + 1, m_frame.top + m_margins[1] - 1);
}

CRect CFigurePainter::GetMarginRect(DWORD dwSide) const {
  // Starts from the whole frame and pulls in one edge, so a side strip includes the corners. If
  // several bits are set the first match wins, in the order left, top, right, bottom.
  CRect rc = m_frame;
  if (dwSide & PAINTER_LEFT_MARGIN)
    rc.right = m_plot.left;
  else if (dwSide & PAINTER_TOP_MARGIN)
    rc.bottom = m_plot.top;
  else if (dwSide & PAINTER_RIGHT_MARGIN)
    rc.left = m_plot.right;
  else if (dwSide & PAINTER_BOTTOM_MARGIN)
    rc.top = m_plot.bottom;
  else
    rc.SetRectEmpty();
  return rc;
}

// Pixels above the plot bottom. The logarithmic kinds fall back to the linear mapping for a
// value or range that has no logarithm (0 or below), so no NaN reaches the truncation.
int CFigurePainter::ValueToOffset(double v) const {
  // The result is not limited to the plot: a value below the minimum gives a negative offset, one
  // above the maximum more than the height.
  const double H = m_plot.height;
  const double dMin = m_valueMin, dMax = m_valueMax;
  const bool bLog = (m_scaleKind == SCALE_LOG10 || m_scaleKind == SCALE_LN) && v > 0 && dMin > 0 &&
                    (dMax > 0 || dMax == dMin);
  if (dMax != dMin) {
    // With a range of 1 to 100 and a height of 200, the value 10 lies at 1 * 200 / 2 = 100 on a
    // log10 scale; the linear mapping below would give 9 * 200 / 99, cut to 18.
    if (bLog) return TruncToInt((LogOf(m_scaleKind, v) - LogOf(m_scaleKind, dMin)) * H /
                                (LogOf(m_scaleKind, dMax) - LogOf(m_scaleKind, dMin)));
    return TruncToInt((v - dMin) * H / (dMax - dMin));
  }
  // A flat range has no span to divide by. If both ends are the missing marker, the value (or its
  // logarithm) is taken as a fraction of the height, so 0.5 at height 200 gives 100.
  if (dMin == MISSING_DOUBLE) return TruncToInt((bLog ? LogOf(m_scaleKind, v) : v) * H + 0.5);
  // In a flat range with a real minimum the distance from it is multiplied by the height, so a
  // value equal to the minimum lands at offset 0.
  if (bLog) return TruncToInt((LogOf(m_scaleKind, v) - LogOf(m_scaleKind, dMin)) * H + 0.5);
  return TruncToInt((v - dMin) * H + 0.5);
}

CPoint CFigurePainter::WorldToPixel(CPoint* pOut, double x, double y) {
  CPoint pt;
  // x is not limited to the plot, while y is held one pixel inside its top and bottom so that a
  // point never falls on the frame lines. With plot top 20, bottom 220 and a world height of 100
  // from 0, y = 25 gives 170, and y = 100 gives 20, moved to 21.
  pt.x = m_xScale == 0.0 ? 0 : TruncToInt((x - m_world[0]) / m_xScale) + m_plot.left;
  pt.y = m_yScale == 0.0 ? 0 : TruncToInt(m_plot.bottom - (y - m_world[1]) / m_yScale);
  if (pt.y <= m_plot.top)
    pt.y = m_plot.top + 1;
  else if (pt.y >= m_plot.bottom)
    pt.y = m_plot.bottom - 1;
  m_lastPoint = pt;
  if (pOut) *pOut = pt;
  return pt;
}

CPoint CFigurePainter::WorldToPixelF(CPoint* pOut, float x, float y) { return WorldToPixel(pOut, x, y); }

// The inverse of WorldToPixel without its limiting, so a point outside the plot gives a world
// value outside the rectangle. Either output may be null.
void CFigurePainter::PixelToWorld(POINT point, float* pX, float* pY) {
  if (pX) *pX = (float)((point.x - m_plot.left) * m_xScale + m_world[0]);
  if (pY) *pY = (float)((m_plot.bottom - point.y) * m_yScale + m_world[1]);
}

// ---- Drawing passes ----

HPEN CFigurePainter::MakePen(const ColorItem* pItem) {
  // The caller owns the returned pen and must delete it. For a null item there is no pen, and
  // callers then leave the selected one in place.
  if (!pItem) return nullptr;
  return ::CreatePen(pItem->penStyle < 0 ? PS_SOLID : pItem->penStyle, pItem->penWidth, pItem->colour);
}

bool CFigurePainter::IsThinSolidPen(const ColorItem* pItem) {
  return pItem && pItem->penStyle <= 0 && pItem->penWidth <= 1;
}

WORD CFigurePainter::OwnerStyle() const { return m_owner ? m_owner->GetFigureStyle() : 0; }
BOOL CFigurePainter::OwnerClosedFrame() const { return (OwnerStyle() & 1) != 0; }

void CFigurePainter::BeginDraw(CDC* pDC) {
  if (m_printMode || !m_keepDc) {
    m_dc = pDC;
    // Transparent mode keeps text and the gaps of dashed pens from painting over what is already
    // drawn. The old mode is stored for EndDraw to restore.
    m_oldBkMode = pDC ? pDC->SetBkMode(TRANSPARENT) : 0;
  }
  if (!m_dc) return;
  if ((m_style & PAINTER_FILL_BACKGROUND) && Item(m_colBackground)) {
    CBrush brush(Item(m_colBackground)->colour);
    CBrush* pOld = m_dc->SelectObject(&brush);
    // The fill has to come before the border, which it would otherwise cover. Rectangle also
    // outlines with whatever pen is selected at this moment.
    m_dc->Rectangle(&m_frame);
    m_dc->SelectObject(pOld);
  }
  if ((m_style & PAINTER_BORDER) && Item(m_colBorder)) {
    HPEN hPen = MakePen(Item(m_colBorder));
    HGDIOBJ hOld = m_dc->SelectObject(hPen);
    DrawRectLines(m_frame.left, m_frame.top, m_frame.right, m_frame.bottom);
    // The old pen goes back first, because GDI does not delete an object that is still selected.
    m_dc->SelectObject(hOld);
    ::DeleteObject(hPen);
  }
}

void CFigurePainter::EndDraw(CDC*) {
  if (m_dc) m_dc->SetBkMode(m_oldBkMode);
  // The context is forgotten, not released, since it belongs to the caller.
  m_dc = nullptr;
  // In both cases m_printMode ends up 0, so print mode lasts for a single pass.
  if (m_printMode || !m_keepDc) m_printMode = 0;
}

// Uses the pen already selected. LineTo leaves out its end pixel, but the next segment starts
// there and the last one returns to the first pixel, so no corner is missing.
void CFigurePainter::DrawRectLines(int left, int top, int right, int bottom) {
  if (!m_dc) return;
  m_dc->MoveTo(left, top);
  m_dc->LineTo(left, bottom);
  m_dc->LineTo(right, bottom);
  m_dc->LineTo(right, top);
  m_dc->LineTo(left, top);
}

void CFigurePainter::DrawCross(POINT c, int h) {
  if (!m_dc) return;
  m_dc->MoveTo(c.x - h, c.y - h);
  m_dc->LineTo(c.x + h, c.y + h);
  m_dc->MoveTo(c.x + h, c.y - h);
  m_dc->LineTo(c.x - h, c.y + h);
}

// Takes only the colour from the named item; width and style come from the caller. It restores the
// previous pen, so DrawGrid can call it while a grid pen of its own is selected.
void CFigurePainter::DrawMiddleLine(int x1, int y1, int x2, int y2, int nWidth, int nStyle) {
  const ColorItem* pItem = FindPainterColour(kMiddleLine);
  if (!m_dc || !pItem) return;
  HPEN hPen = ::CreatePen(nStyle < 0 ? PS_SOLID : nStyle, nWidth, pItem->colour);
  HGDIOBJ hOld = m_dc->SelectObject(hPen);
  m_dc->MoveTo(x1, y1);
  m_dc->LineTo(x2, y2);
  m_dc->SelectObject(hOld);
  ::DeleteObject(hPen);
}

// A step of 0 draws a continuous line, with the selected pen if the item is null. A positive step
// sets one pixel every nStep pixels, which works for horizontal and vertical lines with the start
// at or before the end; a line with y1 != y2 is treated as vertical at x1.
void CFigurePainter::DrawDottedLine(int x1, int y1, int x2, int y2, signed char nStep, const ColorItem* pItem) {
  if (!m_dc) return;
  if (nStep == 0) {
    HPEN hPen = MakePen(pItem);
    HGDIOBJ hOld = hPen ? m_dc->SelectObject(hPen) : nullptr;
    m_dc->MoveTo(x1, y1);
    m_dc->LineTo(x2, y2);
    if (hPen) {
      m_dc->SelectObject(hOld);
      ::DeleteObject(hPen);
    }
    return;
  }
  if (!pItem) return;
  // A negative step would never reach the end.
  if (nStep < 0) return;
  // A dot is a call of its own: the dots outside the clip box (a repaint of a strip) are
  // skipped, those inside keep their places along the line.
  CRect clip;
  const int nClip = m_dc->GetClipBox(&clip);
  if (nClip == NULLREGION) return;
  // Without a usable clip box a huge one stands in, so no dot is skipped. The limits are halved to
  // leave room for the arithmetic below.
  if (nClip == ERROR) clip.SetRect(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
  // Finds the first dot at or after the clip edge that is still a whole number of steps from the
  // start. Start 10, edge 20 and step 3 give 10 + 4 * 3 = 22, so a partly repainted line joins up
  // with its old dots.
  const auto firstFrom = [nStep](int start, int from) {
    return from <= start ? start : start + (int)(((long long)from - start + nStep - 1) / nStep) * nStep;
  };
  if (y1 == y2) {
    if (y1 < clip.top || y1 >= clip.bottom) return;
    const int xEnd = std::min(x2, (int)clip.right - 1);
    for (int x = firstFrom(x1, clip.left); x <= xEnd; x += nStep) m_dc->SetPixel(x, y1, pItem->colour);
  } else {
    if (x1 < clip.left || x1 >= clip.right) return;
    const int yEnd = std::min(y2, (int)clip.bottom - 1);
    for (int y = firstFrom(y1, clip.top); y <= yEnd; y += nStep) m_dc->SetPixel(x1, y, pItem->colour);
  }
}

void CFigurePainter::DrawGrid() {
  if (!m_dc) return;
  CPublicData* pData = GetPublicData();
  const ColorItem* pMiddle = FindPainterColour(kMiddleLine);
  const int nMiddleWidth = pMiddle ? pMiddle->penWidth : 1;
  const int nMiddleStyle = pMiddle ? pMiddle->penStyle : 0;
  const PlotRegion& p = m_plot;

  if (pData->TestOptionBits(DISPLAY_VGRID) && m_bottomDivisions > 0) {
    HPEN hPen = MakePen(Item(m_colVGrid));
    HGDIOBJ hOld = hPen ? m_dc->SelectObject(hPen) : nullptr;
    // Starts at 1 and stops before the last division, because the plot's outer edges are left to
    // DrawFrame.
    for (int i = 1; i < m_bottomDivisions; ++i) {
      const int x = p.left + (int)((long long)p.width * i / m_bottomDivisions);
      if (i % 8 == 0)
        DrawMiddleLine(x, p.top + 1, x, p.bottom - 1, nMiddleWidth, nMiddleStyle);
      else
        DrawDottedLine(x, p.top + 1, x, p.bottom - 1, ((m_style & PAINTER_DOTTED_EVEN_LINES) && i % 2 == 0) ? 1 : 3,
                       Item(m_colVGrid));
    }
    if (hPen) {
      m_dc->SelectObject(hOld);
      ::DeleteObject(hPen);
    }
  }

  // Levels already present, added through AddScaleLevel, make this whole block step aside, so no
  // horizontal lines are drawn here for them.
  if (m_scaleLevels.GetSize() == 0 && m_valueDivisions != 0) {
    const int n = m_valueDivisions;
    const double dMin = m_valueMin, dMax = m_valueMax;
    const bool bLogRange = dMin > 0 && dMax > 0;
    double r = 1.0;
    int nMiddle = n / 2;
    bool bLevels = false;
    switch (m_scaleKind) {
      case SCALE_LOG10:
        // r is the factor between neighbouring lines: a range of 1 to 100 in 2 parts gives 10. It
        // stays 1 when an end of the range has no logarithm.
        if (bLogRange) r = std::pow(10.0, (std::log10(dMax) - std::log10(dMin)) / n);
        // No line index is -1, so this scale gets no middle line.
        nMiddle = -1;
        break;
      case SCALE_LN:
        // Levels are stored as distances from the minimum, not as values of the scale.
        for (int i = 1; i < n; ++i) m_scaleLevels.Add((dMax - dMin) / n * i);
        if (bLogRange) r = std::exp((std::log(dMax) - std::log(dMin)) / n);
        bLevels = true;
        break;
      case SCALE_QUARTERS:
        for (int i = 1; i <= 3; ++i) m_scaleLevels.Add((dMax - dMin) * 0.25 * i);
        nMiddle = 1;
        bLevels = true;
        break;
      case SCALE_GOLDEN:
        for (double f : {0.191, 0.382, 0.5, 0.618, 0.809}) m_scaleLevels.Add((dMax - dMin) * f);
        // Index 2 of the five levels is 0.5, the centre of the plot, as index 1 is for the
        // quarters.
        nMiddle = 2;
        bLevels = true;
        break;
      default: break;
    }
    // The owner's frame picks the line type: solid lines without an owner or with a closed frame,
    // dotted ones otherwise. Separate display options switch the two types on.
    const bool bSolid = !m_owner || OwnerClosedFrame();
    const int nLines = bLevels ? (int)m_scaleLevels.GetSize() : n - 1;
    for (int k = 0; k < nLines; ++k) {
      const int i = bLevels ? k : k + 1;
      // Levels are measured down from the plot top. The quarter and golden fractions are symmetric
      // about 0.5, so their lines fall where they would if measured from the bottom.
      int y = bLevels ? (dMax != dMin ? p.top + TruncToInt(p.height * m_scaleLevels[k] / (dMax - dMin)) : p.top)
                      : p.top + (int)((long long)p.height * i / n);
      if ((m_style & PAINTER_CENTRED) && i == nMiddle) {
        DrawMiddleLine(p.left, y, p.right - 1, y, nMiddleWidth, nMiddleStyle);
      } else if (bSolid) {
        if (pData->TestOptionBits(DISPLAY_SOLID_HGRID)) DrawDottedLine(p.left + 1, y, p.right - 1, y, 0, Item(m_colHGrid));
      } else if (pData->TestOptionBits(DISPLAY_DOTTED_HGRID)) {
        if ((m_scaleKind == SCALE_LOG10 || m_scaleKind == SCALE_LN) && bLogRange && r > 0) {
          // Both forms equal n - k - 1, since i already counts from 1 for SCALE_LOG10. The lines
          // thus run upwards from the lowest: for 1 to 100 in 2 parts the single line has power 1
          // and the value 100 / 10 = 10.
          const int nPower = m_scaleKind == SCALE_LOG10 ? n - i : n - k - 1;
          const double v = dMax / std::pow(r, nPower);
          CPoint pt;
          // ValueToOffset gives pixels above the plot bottom and WorldToPixel expects world units,
          // so this relies on a world rectangle whose vertical unit is one pixel, starting at 0.
          // The call also overwrites m_lastPoint.
          WorldToPixel(&pt, 0.0, ValueToOffset(v));
          y = pt.y;
        }
        DrawDottedLine(p.left + 1, y, p.right - 1, y, 3, Item(m_colHGrid));
      }
    }
    // The list has to be empty again at the end, or the next pass would take these levels for
    // preset ones and skip the horizontal lines.
    m_scaleLevels.RemoveAll();
    m_scaleLevels.FreeExtra();
  }

  // The zero line, when the range holds 0 strictly inside it.
  if ((m_style & PAINTER_ZERO_LINE) && m_valueMax != m_valueMin && m_valueMin < 0 && m_valueMax > 0) {
    // For a range of -50 to 150 and a height of 200, zero lies 200 * 50 / 200 = 50 pixels above
    // the plot bottom.
    const int y = p.bottom - TruncToInt(p.height * (-m_valueMin) / (m_valueMax - m_valueMin) + 0.5);
    DrawMiddleLine(p.left + 1, y, p.right - 1, y, 1, 0);
  }
}

void CFigurePainter::DrawFrame(BYTE bExtendBottom) {
  if (!m_dc) return;
  const PlotRegion& p = m_plot;
  if (m_owner) {
    HPEN hPen = MakePen(Item(m_colBorder));
    HGDIOBJ hOld = hPen ? m_dc->SelectObject(hPen) : nullptr;
    if (OwnerClosedFrame()) {
      if (m_style & PAINTER_CENTRED) {
        DrawRectLines(p.left, p.top, p.right, p.bottom);
      } else {
        m_dc->MoveTo(p.left, p.bottom);
        m_dc->LineTo(p.left, p.top);
        m_dc->LineTo(p.right, p.top);
        m_dc->LineTo(p.right, p.bottom);
        // The bottom line is drawn apart from the other three sides so that bExtendBottom can
        // carry it across the side margins. The 2 added on the right takes it past the frame edge,
        // as LineTo omits its end pixel.
        m_dc->MoveTo(bExtendBottom ? m_frame.left : p.left, p.bottom);
        m_dc->LineTo(bExtendBottom ? m_frame.right + 2 : p.right, p.bottom);
      }
    } else {
      // An open frame has a single vertical line, on the side of the value axis: right if there is
      // a right margin, else left. It starts at the frame top and so also passes the title band.
      if (m_style & PAINTER_RIGHT_MARGIN) {
        DrawDottedLine(p.left, p.top, p.right, p.top, 3, FindPainterColour(kTopLine));
        m_dc->MoveTo(p.right, m_frame.top);
        m_dc->LineTo(p.right, p.bottom);
      } else {
        DrawDottedLine(p.left, p.top, p.right, p.top, 0, Item(m_colVGrid));
        m_dc->MoveTo(p.left, m_frame.top);
        m_dc->LineTo(p.left, p.bottom);
      }
      m_dc->MoveTo(m_frame.left, p.bottom);
      m_dc->LineTo(m_frame.right + 2, p.bottom);
    }
    if (hPen) {
      m_dc->SelectObject(hOld);
      ::DeleteObject(hPen);
    }
  }
  // The scale pen stays selected across the scale calls below and is put back after them; the text
  // colour set here is not restored.
  HPEN hScale = MakePen(Item(m_colScale));
  HGDIOBJ hOld = hScale ? m_dc->SelectObject(hScale) : nullptr;
  if (Item(m_colAxisText)) m_dc->SetTextColor(Item(m_colAxisText)->colour);
  if (m_style & PAINTER_BOTTOM_SCALE) {
    SetTextAlign(1, 0);
    DrawBottomScale();
  }
  if (m_style & PAINTER_LEFT_SCALE) {
    SetTextAlign(2, 4);
    if (m_style & PAINTER_CENTRED)
      DrawLeftCentredScale();
    else
      DrawLeftScale();
  }
  if (m_style & PAINTER_RIGHT_SCALE) {
    // A centred right scale needs only its style bit, while the plain one also needs an owner with
    // an open frame.
    if (m_style & PAINTER_CENTRED)
      DrawRightCentredScale();
    else if (m_owner && !OwnerClosedFrame())
      DrawRightScale();
  }
  if (hScale) {
    m_dc->SelectObject(hOld);
    ::DeleteObject(hScale);
  }
}

// ---- Small helpers ----

CFont* CFigurePainter::GetFont(int nKind) const {
  // Only the low byte of the kind counts, and a kind not listed gets the inner-text font. The
  // result is null if the catalogue has no such font.
  switch (nKind & 0xFF) {
    case 4: return FindPainterFont(kFontBottom);
    case 5:
    case 6:
    case 8:
    case 9: return FindPainterFont(kFontValue);
    case 10: return FindPainterFont(kFontUnit);
    case 11: return FindPainterFont(kFontTitle);
    default: return FindPainterFont(kFontInner);
  }
}

// Returns a copy, so changes by the caller do not reach the shared item; a missing cell or item
// gives a default one.
static ColorItem CopyOfCell(ColorItem** ppCell) { return (ppCell && *ppCell) ? **ppCell : ColorItem(); }
ColorItem CFigurePainter::GetVGridColour() const { return CopyOfCell(m_colVGrid); }
ColorItem CFigurePainter::GetBorderColour() const { return CopyOfCell(m_colBorder); }
ColorItem CFigurePainter::GetScaleColour() const { return CopyOfCell(m_colScale); }
ColorItem CFigurePainter::GetAxisTextColour() const { return CopyOfCell(m_colAxisText); }

void CFigurePainter::CopyColorItem(ColorItem* pDest, const ColorItem* pSource) {
  if (!pDest || !pSource) return;
  pDest->id = pSource->id;
  pDest->colour = pSource->colour;
  pDest->penStyle = pSource->penStyle;
  pDest->penWidth = pSource->penWidth;
  pDest->name = pSource->name;
}

// With bClear set, dValue is ignored and the list is emptied. Levels left in the list stop
// DrawGrid from drawing its own horizontal lines.
void CFigurePainter::AddScaleLevel(double dValue, BOOL bClear) {
  if (bClear) {
    m_scaleLevels.RemoveAll();
    m_scaleLevels.FreeExtra();
  } else {
    m_scaleLevels.Add(dValue);
  }
}

// The list must end with a null pointer of pointer type: a bare 0 is passed as an int, which is
// narrower than a pointer in a 64-bit build. An empty list counts as valid.
BOOL CFigurePainter::AreIntsValid(const INT32* p, ...) {
  va_list args;
  va_start(args, p);
  BOOL bValid = TRUE;
  for (const INT32* q = p; q; q = va_arg(args, const INT32*))
    if (*q == INT32_MAX || *q == INT32_MIN) bValid = FALSE;
  va_end(args);
  return bValid;
}

BOOL CFigurePainter::AreDoublesValid(const double* p, ...) {
  va_list args;
  va_start(args, p);
  BOOL bValid = TRUE;
  for (const double* q = p; q; q = va_arg(args, const double*))
    if (*q == 2147483647.0 || *q == -2147483648.0) bValid = FALSE;
  va_end(args);
  return bValid;
}

BOOL CFigurePainter::AreFloatsValid(const float* p, ...) {
  va_list args;
  va_start(args, p);
  BOOL bValid = TRUE;
  for (const float* q = p; q; q = va_arg(args, const float*)) {
    // A float cannot hold 2147483647 and rounds it to 2147483648, so the marker is recognised
    // after the saturating conversion instead of by direct comparison. Other values beyond the int
    // range therefore count as invalid too.
    const int n = TruncToInt(*q);
    if (n == INT32_MAX || n == INT32_MIN) bValid = FALSE;
  }
  va_end(args);
  return bValid;
}

float CFigurePainter::PowInt(float x, int n) {
  if (n < 0) return 1.0f / PowInt(x, -n);
  float result = 1.0f;
  // Squares the base once per bit of n and multiplies in those whose bit is set. For 2 to the 5th,
  // bits 0 and 2 give 2 * 16 = 32 in three rounds.
  for (float base = x; n; n >>= 1, base *= base)
    if (n & 1) result *= base;
  return result;
}
