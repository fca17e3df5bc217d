// The scale labels of the painter: the bottom scale, the left and right value scales (with
// the main chart's difference and percentage labels), the centred scales, and the sizes of
// the axes measured from the fonts.
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

#include "chartlib/display/PublicData.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "charts/techchart/FigurePainter.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"

namespace {

const char kRise[] = "\xC9\xCF\xD5\xC7";        // 上涨
const char kFall[] = "\xCF\xC2\xB5\xF8";        // 下跌
const char kLevel[] = "\xC6\xBD\xC5\xCC";       // 平盘
const char kScreen[] = "\xB1\xB3\xBE\xB0";      // 背景
const char kHGridItem[] = "\xB7\xD6\xCA\xB1\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xBA\xE1\xCF\xDF";  // 分时图，网格横线
const char kDateFont[] = "\xB8\xA1\xB6\xAF\xD0\xA1\xB4\xB0\xBF\xDA\xCE\xC4\xB1\xBE";  // 浮动小窗口文本
const char kWideChar[] = "\xB2\xE2";  // 测

COLORREF ColourOf(LPCSTR pszName, COLORREF fallback) {
  const ColorItem* pItem = FindPainterColour(pszName);
  return pItem ? pItem->colour : fallback;
}

// The colour of a value against a reference: rise above, fall below, level when equal.
COLORREF DirectionColour(double v, double ref, COLORREF current) {
  if (v > ref) return ColourOf(kRise, current);
  if (v < ref) return ColourOf(kFall, current);
  return ColourOf(kLevel, current);
}

// A percentage against the reference as the scale reads it: a fall carries its minus sign (the
// colour alone is lost on a grey print or to a colour-blind reader).
CString SignedPercentText(double v, double ref) {
  const double dPercent = ref == 0 ? 0.0 : (v - ref) / ref * 100;
  CString text;
  text.Format("%s%.2f%%", dPercent <= -0.005 ? "-" : "", std::fabs(dPercent));
  return text;
}

// A font selected for the scope of one scale; nothing when the catalogue has no such font.
class ScopedFont {
 public:
  ScopedFont(CDC* pDC, CFont* pFont) : m_pDC(pDC), m_pOld(pDC && pFont ? pDC->SelectObject(pFont) : nullptr) {}
  ~ScopedFont() {
    if (m_pOld) m_pDC->SelectObject(m_pOld);
  }
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;

 private:
  CDC* m_pDC;
  CFont* m_pOld;
};

}  // namespace

CString CFigurePainter::GetUnitLabel(double p) {
  static const struct {
    double power;
    const char* text;
  } kUnits[] = {
      {10, "x10"},
      {100, "x\xB0\xD9"},               // x百
      {1000, "x\xC7\xA7"},              // x千
      {10000, "x\xCD\xF2"},             // x万
      {100000, "x10\xCD\xF2"},          // x10万
      {1000000, "x\xB0\xD9\xCD\xF2"},   // x百万
      {10000000, "x\xC7\xAA\xCD\xF2"},  // x仟万
      {100000000, "x\xD2\xDA"},         // x亿
      {1000000000, "x10\xD2\xDA"},      // x10亿
  };
  for (const auto& unit : kUnits)
    if (unit.power == p) return unit.text;
  return "\xD4\xBD\xBD\xE7";  // 越界
}

int CFigurePainter::GetValueLabelWidth(CDC* pDC, BOOL bPacked) {
  if (!pDC || !m_owner || m_valueMax == 0) return -1;
  ScopedFont font(pDC, GetFont(6));
  CString text;
  FormatFixed(m_valueDecimals, text, m_valueDivisor ? m_valueMax / m_valueDivisor : m_valueMax);
  const int nWidth = pDC->GetTextExtent(text).cx;
  if (!bPacked) return nWidth + m_tickLeft;
  if (text.IsEmpty()) return 8;
  return (text.GetLength() << 16) | (nWidth & 0xFFFF);
}

// Narrow value scales show their values divided by a power of ten when the widest label does
// not fit the room beside the plot; the power (0 for none) is returned and the range divided.
int CFigurePainter::ScaleForWidth(int nAvailable, double* pMin, double* pMax) {
  if (!m_owner || OwnerClosedFrame()) return 0;
  const int nPacked = GetValueLabelWidth(m_dc, TRUE);
  if (nPacked <= 0) return 0;
  const int n = nPacked >> 16, w = nPacked & 0xFFFF;
  if (n == 0) return 0;
  const int nExcess = w - nAvailable;
  const float c = (float)w / n;
  if (c <= 0 || nExcess <= 0) return 0;
  const int k = (int)std::ceil(nExcess / c);
  // Beyond 10^9 no unit label exists; the power is kept as a marker of the overflow.
  const double p = std::pow(10.0, k);
  *pMin /= p;
  *pMax /= p;
  return k > 9 ? -1 : (int)p;
}

// One label place of a narrow value scale (left or right): the unit label at the last place,
// else the value (difference or percentage on the main chart) and its major tick.
void CFigurePainter::DrawValueLabelAndTick(int i, int nStep, int nTicks, double dMin, double dMax, double dRatio,
                                           double dPower, BOOL bRight) {
  const PlotRegion& p = m_plot;
  int y = p.top + (int)((long long)p.height * i / nTicks);
  const int xTick = bRight ? p.right + m_tickRight : p.left - m_tickLeft;
  const int xEdge = bRight ? p.right : p.left;
  if (i == 0 && !(m_style & PAINTER_FIRST_VALUE_LABEL)) return;
  if (i / nStep == nTicks / nStep && !(m_style & PAINTER_LAST_VALUE_LABEL)) {
    if (dPower != 0) {
      ScopedFont font(m_dc, GetFont(10));
      const COLORREF crOld = m_dc->SetTextColor(ColourOf(kScreen, 0) ^ 0xFFFFFF);
      const int nOldH = m_textAlignH, nOldV = m_textAlignV;
      if (bRight)
        DrawTextAt(m_frame.right, y - m_tickBottom - 1, 0, GetUnitLabel(dPower), 0, 2);
      else
        DrawTextAt(p.left - m_tickLeft, y - 2 * m_tickBottom, 0, GetUnitLabel(dPower), 0, 2);
      SetTextAlign(nOldH, nOldV);
      m_dc->SetTextColor(crOld);
    }
    return;
  }
  double v;
  if (!bRight && (m_scaleKind == SCALE_LOG10 || m_scaleKind == SCALE_LN)) {
    v = dMax / std::pow(dRatio, m_valueDivisions - i / nStep - 1);
    CPoint pt;
    WorldToPixel(&pt, 0.0, ValueToOffset(v));
    y = pt.y;
  } else {
    v = dMax - (dMax - dMin) * i / nTicks;
  }
  CString text;
  const COLORREF crCurrent = m_dc->GetTextColor();
  COLORREF crLabel = crCurrent;
  if ((m_style & PAINTER_PLAIN_VALUES) || !OwnerInFirstContainer()) {
    FormatFixed(m_valueDecimals, text, m_valueDivisor ? v / m_valueDivisor : v);
  } else if (bRight) {
    text = SignedPercentText(v, m_valueRef);
    crLabel = DirectionColour(v, m_valueRef, crCurrent);
  } else {
    // Values are in the security's price units: the difference reads in prices too.
    const double dDiff = std::fabs(v - m_valueRef);
    text.Format("%s%.2f", v < m_valueRef ? "-" : "", m_valueDivisor ? dDiff / m_valueDivisor : dDiff);
    crLabel = DirectionColour(v, m_valueRef, crCurrent);
  }
  m_dc->SetTextColor(crLabel);
  DrawTextAt(bRight ? m_frame.right - 2 : p.left - m_tickLeft, y, 0, text);
  m_dc->SetTextColor(crCurrent);
  if (i > 0 && i < nTicks) {
    m_dc->MoveTo(xTick, y);
    m_dc->LineTo(xEdge, y);
  }
}

void CFigurePainter::DrawLeftScale() {
  if (!m_dc || (m_valueMin == 0 && m_valueMax == 0)) return;
  double dMin = m_valueMin, dMax = m_valueMax;
  const int nPower = ScaleForWidth(m_axes[0].size, &dMin, &dMax);
  ScopedFont font(m_dc, GetFont(5));
  const PlotRegion& p = m_plot;
  double r = 1.0;
  if (m_valueDivisions != 0 && m_valueMin > 0 && m_valueMax > 0) {
    if (m_scaleKind == SCALE_LOG10) r = std::pow(10.0, (std::log10(m_valueMax) - std::log10(m_valueMin)) / m_valueDivisions);
    if (m_scaleKind == SCALE_LN) r = std::exp((std::log(m_valueMax) - std::log(m_valueMin)) / m_valueDivisions);
  }
  if (m_scaleKind == SCALE_GOLDEN || m_scaleKind == SCALE_QUARTERS) {
    m_scaleLevels.RemoveAll();
    if (m_scaleKind == SCALE_GOLDEN)
      for (double f : {0.191, 0.382, 0.5, 0.618, 0.809}) m_scaleLevels.Add(f);
    else
      for (double f : {0.25, 0.5, 0.75}) m_scaleLevels.Add(f);
    for (INT_PTR k = 0; k < m_scaleLevels.GetSize(); ++k) {
      const double f = m_scaleLevels[k];
      const int y = p.top + (int)(p.height * f);
      const double v = dMax - (dMax - dMin) * f;
      CString text;
      FormatFixed(m_valueDecimals, text, m_valueDivisor ? v / m_valueDivisor : v);
      DrawTextAt(p.left - m_tickLeft, y, 0, text);
      m_dc->MoveTo(p.left - m_tickLeft, y);
      m_dc->LineTo(p.left, y);
    }
    m_scaleLevels.RemoveAll();
    m_scaleLevels.FreeExtra();
    return;
  }
  const double dPower = nPower < 0 ? 1e10 : nPower;
  for (int i = 0; i <= m_valueTicks && m_valueTicks > 0; ++i) {
    if (m_valueTickStep == 0 || i % m_valueTickStep != 0) {
      if (i > 0 && i < m_valueTicks) {
        const int y = p.top + (int)((long long)p.height * i / m_valueTicks);
        m_dc->MoveTo(p.left - 1, y);
        m_dc->LineTo(p.left, y);
      }
      continue;
    }
    DrawValueLabelAndTick(i, m_valueTickStep, m_valueTicks, dMin, dMax, r, dPower, FALSE);
  }
}

void CFigurePainter::DrawRightScale() {
  if (!m_dc || (m_valueMin == 0 && m_valueMax == 0)) return;
  ScopedFont font(m_dc, GetFont(5));
  if (Item(m_colAxisText)) m_dc->SetTextColor(Item(m_colAxisText)->colour);
  SetTextAlign(2, 4);
  const PlotRegion& p = m_plot;
  if (m_scaleLevels.GetSize() > 0) {
    const ColorItem* pGrid = FindPainterColour(kHGridItem);
    for (INT_PTR k = 0; k < m_scaleLevels.GetSize(); ++k) {
      const float v = (float)m_scaleLevels[k];
      if (v == (float)m_valueMin) continue;
      const int y = p.bottom - ValueToOffset(v);
      m_dc->MoveTo(p.right + m_tickRight, y);
      m_dc->LineTo(p.right, y);
      CString text;
      FormatFixed(m_valueDecimals, text, v);
      DrawTextAt(m_frame.right, y, 0, text);
      DrawDottedLine(p.left + 1, y, p.right - 1, y, 3, pGrid);
    }
    return;
  }
  double dMin = m_valueMin, dMax = m_valueMax;
  const int nPower = ScaleForWidth(m_margins[2], &dMin, &dMax);
  const double dPower = nPower < 0 ? 1e10 : nPower;
  for (int i = 0; i <= m_valueTicks && m_valueTicks > 0; ++i) {
    if (m_valueTickStep == 0 || i % m_valueTickStep != 0) {
      if (i > 0 && i < m_valueTicks) {
        const int y = p.top + (int)((long long)p.height * i / m_valueTicks);
        m_dc->MoveTo(p.right + 1, y);
        m_dc->LineTo(p.right, y);
      }
      continue;
    }
    DrawValueLabelAndTick(i, m_valueTickStep, m_valueTicks, dMin, dMax, 1.0, dPower, TRUE);
  }
}

// The scales of a centred figure: labels above the middle in the rise colour, below it in the
// fall colour, the middle one level. The right one shows percentages of the reference unless
// the figure shows plain values.
void CFigurePainter::DrawCentredScale(BOOL bRight) {
  if (!m_dc || (m_valueMin == 0 && m_valueMax == 0) || m_valueTicks <= 0) return;
  if (bRight && m_scaleKind != 0 && m_scaleKind != 1) return;
  ScopedFont font(m_dc, GetFont(bRight ? 9 : 6));
  if (bRight) SetTextAlign(0, 4);
  const PlotRegion& p = m_plot;
  const int xEdge = bRight ? p.right : p.left;
  const int xMinor = bRight ? p.right + 2 : p.left - 1;
  const int xMajor = bRight ? p.right + m_tickRight : p.left - m_tickLeft;
  const int nStep = m_valueTickStep;
  const int nHalf = nStep ? (m_valueTicks / nStep) / 2 : 0;
  for (int i = 0; i <= m_valueTicks; ++i) {
    const int y = p.top + (int)((long long)p.height * i / m_valueTicks);
    const bool bMajor = nStep != 0 && i % nStep == 0;
    const bool bInside = i > 0 && i < m_valueTicks;
    if (!bMajor) {
      if (bInside) {
        m_dc->MoveTo(xMinor, y);
        m_dc->LineTo(xEdge, y);
      }
      continue;
    }
    if (i == 0 && !(m_style & PAINTER_FIRST_VALUE_LABEL)) continue;
    if (i / nStep == m_valueTicks / nStep && !(m_style & PAINTER_LAST_VALUE_LABEL)) continue;
    const double v = m_valueMax - i * (m_valueMax - m_valueMin) / m_valueTicks;
    CString text;
    if (bRight && !(m_style & PAINTER_PLAIN_VALUES))
      text = SignedPercentText(v, m_valueRef);
    else
      FormatFixed(m_valueDecimals, text, m_valueDivisor ? v / m_valueDivisor : v);
    const int k = i / nStep;
    const COLORREF crOld = m_dc->GetTextColor();
    m_dc->SetTextColor(ColourOf(k > nHalf ? kFall : k < nHalf ? kRise : kLevel, crOld));
    // A label at an edge of the plot without a margin beyond it stands inside the figure: the
    // next figure (or the bar between them) would cover the half that reaches over the edge.
    int yText = y;
    if (i == 0 && m_margins[1] == 0) yText += m_dc->GetTextExtent(text).cy / 2;
    if (i == m_valueTicks && m_margins[3] == 0) yText -= (m_dc->GetTextExtent(text).cy + 1) / 2;
    DrawTextAt(xMajor, yText, 0, text);
    m_dc->SetTextColor(crOld);
    if (bInside) {
      m_dc->MoveTo(xMajor, y);
      m_dc->LineTo(xEdge, y);
    }
  }
}

void CFigurePainter::DrawLeftCentredScale() { DrawCentredScale(FALSE); }
void CFigurePainter::DrawRightCentredScale() { DrawCentredScale(TRUE); }

void CFigurePainter::DrawBottomScale() {
  if (!m_dc || m_bottomTicks <= 0) return;
  ScopedFont font(m_dc, GetFont(4));
  const PlotRegion& p = m_plot;
  // Labels are centred on their ticks; one at an edge of the plot without a margin beyond it
  // stands inside the figure (a figure beside it, as in a grid of charts, would cut it or draw
  // its own label over it). A label that would come closer to the last one drawn than a
  // blank's width is dropped: closer, two labels read as one.
  int nLastRight = 0;
  bool bDrawn = false;
  const int nAlignH = m_textAlignH, nAlignV = m_textAlignV;
  const int nGap = std::max<int>(2, m_dc->GetTextExtent(" ").cx);
  for (int i = 0; i <= m_bottomTicks; ++i) {
    if (i == 0 && (m_style & PAINTER_NO_FIRST_BOTTOM_TICK)) continue;
    if (i == m_bottomTicks && (m_style & PAINTER_NO_LAST_BOTTOM_TICK)) continue;
    const int x = p.left + (int)((long long)p.width * i / m_bottomTicks);
    int yEnd = p.bottom + 2;
    if (m_bottomTickStep != 0 && i % m_bottomTickStep == 0) {
      yEnd = p.bottom + m_tickBottom;
      CString text;
      if (m_style & PAINTER_DATE_LABELS) {
        FormatDateLabel((i / m_bottomTickStep) * m_hUnit + (int)m_hRef, text, i == m_bottomTicks);
      } else {
        double v = m_hMin + i * (m_hMax - m_hMin) / m_bottomTicks;
        if (m_hUnit) v /= m_hUnit;
        FormatFixed(m_hDecimals, text, v);
      }
      const int nWidth = m_dc->GetTextExtent(text).cx;
      int nLeft = x - (nWidth + 1) / 2;
      if (nLeft + nWidth > m_frame.right) nLeft = m_frame.right - nWidth;
      nLeft = std::max<int>(nLeft, m_frame.left);
      if (text.IsEmpty() || (bDrawn && nLeft < nLastRight + nGap)) continue;
      SetTextAlign(0, nAlignV);
      DrawTextAt(nLeft, p.bottom + m_tickBottom, 0, text);
      SetTextAlign(nAlignH, nAlignV);
      nLastRight = nLeft + nWidth;
      bDrawn = true;
    }
    if (i > 0 && i < m_bottomTicks) {
      m_dc->MoveTo(x, p.bottom);
      m_dc->LineTo(x, yEnd);
    }
  }
}

int CFigurePainter::GetValueLabelAt(CString* pOut, int, POINT point) {
  if (pOut) pOut->Empty();
  if (!pOut || m_plot.height == 0 || m_valueDivisor == 0 || point.y > m_plot.bottom) return 0;
  double dMin = m_valueMin, dMax = m_valueMax;
  ScaleForWidth((m_style & PAINTER_LEFT_SCALE) ? m_margins[0] : m_margins[2], &dMin, &dMax);
  double v;
  if (m_scaleKind == SCALE_LOG10 && dMin > 0 && dMax > 0) {
    const double r = std::pow(10.0, (std::log10(dMax) - std::log10(dMin)) / m_plot.height);
    v = dMax / std::pow(r, point.y - m_plot.top);
  } else {
    v = dMax - (double)(point.y - m_plot.top) * (dMax - dMin) / m_plot.height;
  }
  if (v < dMin || v > dMax) return 0;
  FormatFixed(m_valueDecimals, *pOut, v / m_valueDivisor);
  return 1;
}

int CFigurePainter::ComputeAxisSize(CDC* pDC, CFont* pFont, LPCSTR pszText, BOOL bHeight) {
  ScopedFont font(pDC, pFont);
  const CSize size = pDC->GetTextExtent(pszText);
  return bHeight ? size.cy : size.cx;
}

void CFigurePainter::MeasureAxes(CDC* pDC) {
  if (!pDC) return;
  const int w1 = ComputeAxisSize(pDC, GetFont(5), "999999.99", FALSE);
  const int w2 = ComputeAxisSize(pDC, FindPainterFont(kDateFont), "+19990909 ", FALSE);
  const int h = ComputeAxisSize(pDC, GetFont(5), "999999.99", TRUE);
  m_axes[0].size = std::max(w1, w2) + 4;
  m_axes[0].minSize = h + h / 3;
  m_axes[2].size = ComputeAxisSize(pDC, GetFont(5), "999.99%", FALSE);
  m_axes[1].size = ComputeAxisSize(pDC, GetFont(11), kWideChar, TRUE) + 4;
  m_axes[3].size = ComputeAxisSize(pDC, GetFont(4), kWideChar, TRUE) + 4;
  SetMargins(m_axes[0].size, m_axes[1].size, m_axes[2].size, m_axes[3].size);
}

int* CFigurePainter::ComputeMargins(int* pOut, DWORD dwFlags, CDC* pDC) {
  if (pDC) MeasureAxes(pDC);
  const bool bNormal = (dwFlags & 1) == 0;
  m_margins[0] = (m_style & PAINTER_LEFT_MARGIN) ? m_axes[0].size : 0;
  if (pOut) {
    pOut[0] = m_margins[0];
    pOut[1] = m_axes[0].minSize + (bNormal ? 3 : 1);
  }
  if (!(m_style & PAINTER_TOP_MARGIN))
    m_margins[1] = (m_style & PAINTER_FIRST_VALUE_LABEL) ? (bNormal ? m_axes[1].size : m_axes[0].minSize / 2 + 5) : 0;
  m_margins[2] = (m_style & PAINTER_RIGHT_MARGIN) ? (bNormal ? 50 : m_axes[2].size) : 0;
  m_margins[3] = (m_style & PAINTER_BOTTOM_MARGIN) ? m_axes[3].size + (bNormal ? 1 : 3) : 0;
  return m_margins;
}

void CFigurePainter::RecomputeMargins(CDC* pDC, int, int) {
  MeasureAxes(pDC);
  ComputeMargins(nullptr, 0, nullptr);
}
