// The star-field figure: ranges, the mapping between points and values, the stars near a
// point, the tip texts and the drawing.
#include <algorithm>
#include <cmath>

#include "charts/techchart/FigurePainter.h"
#include "chartlib/objects/TitleTextItem.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"
#include "studies/StarField.h"

// Turns the pane's star records into a scatter picture and turns pixels back into values.
// UpdateLayout computes the value ranges once and keeps them in m_Ranges; drawing, the tip texts
// and the star search all read them from there, so it has to run again whenever star values or
// columns change. The mapping functions share one inset, which keeps a star, the grid and the
// value under the cross-hair in step. The search near a point expects the stars sorted by
// ascending X, an order the pane sets up before it calls UpdateLayout.
IMPLEMENT_DYNCREATE(CDrawTStarField, CDrawTechKLine)

namespace {

// Half the width of the 16-pixel star picture, so a star at either end of the range is not cut by
// the plot's edge. The mapping, its inverse, the search and the grid must all use the same inset.
constexpr int kStarInset = 8;
// Both marks are whole 32-bit numbers, which a double holds exactly, so IsStarValueMissing can
// compare with == and needs no tolerance.
constexpr double kStarInvalidHigh = 2147483647.0;   // 0x7FFFFFFF
constexpr double kStarInvalidLow = -2147483648.0;   // 0x80000000
// Limit in both directions for an axis that shows the change column. Stars beyond it stay in the
// list and are held at the plot's edge, so a few extreme values do not squeeze the others
// together.
constexpr double kStarChangeLimit = 11.1;

constexpr char kStarFieldText[] = "\xD0\xC7\xBF\xD5\xCD\xBC";            // 星空图
constexpr char kStarFloatCaption[] = "\xC1\xF7\xCD\xA8\xC5\xCC(\xCD\xF2\xB9\xC9)";  // 流通盘(万股)
constexpr char kStarCount[] = "\xD0\xC7\xD0\xC7\xCA\xFD\xA3\xBA %d \xB8\xF6";   // 星星数： %d 个
// This text and the later ones are not drawn; they are the names under which StarColour looks up
// painter colours, so changing a byte loses the configured colour and brings in the default.
constexpr char kStarFixedText[] = "\xB9\xCC\xB6\xA8\xCE\xC4\xB1\xBE";            // 固定文本
constexpr char kStarNameText[] = "\xC3\xFB\xB3\xC6\xCE\xC4\xB1\xBE";             // 名称文本
constexpr char kStarInnerTitle[] = "\xCD\xBC\xD4\xAA\xC4\xDA\xB6\xA5\xB2\xBF\xB1\xEA\xCC\xE2\xCE\xC4\xB1\xBE";  // 图元内顶部标题文本
constexpr char kStarAverageLine[] = "\xBE\xF9\xCF\xDF";                           // 均线

// A span too small to divide by counts as one.
double StarSpan(double dLow, double dHigh) {
  // Guards the divisions in StarValueToPoint. A span of 0.00003, for example, is returned as 1.0,
  // which leaves its stars next to the low end of the axis.
  const double d = dHigh - dLow;
  return d > -0.000005 && d < 0.00005 ? 1.0 : d;
}

CRect StarInsetPlot(const RECT& rcPlot) {
  CRect r(rcPlot);
  r.DeflateRect(kStarInset, kStarInset);
  return r;
}

COLORREF StarColour(LPCSTR pszName, COLORREF crDefault) {
  // A colour name the painter does not know gives the caller's default, so drawing works without a
  // configured colour.
  const ColorItem* pItem = FindPainterColour(pszName);
  return pItem ? pItem->colour : crDefault;
}

TitleTextItem StarTitleItem(const CString& text, COLORREF crColour) {
  TitleTextItem item;
  item.m_strText = text;
  item.m_crColor = crColour;
  item.m_cFlag = 0;
  return item;
}

}  // namespace

BOOL IsStarValueMissing(double dValue) { return dValue == kStarInvalidHigh || dValue == kStarInvalidLow; }

// Finds the limits of both axes in one pass over the stars. With a null or empty list, or when no
// star has both values, the result is StarRanges as constructed.
StarRanges ComputeStarRanges(const StarRecord* pStars, int nCount, int nXColumn, int nYColumn, int nDecimals) {
  StarRanges r;
  if (!pStars || nCount <= 0) return r;
  // Y limits are compared after cutting to the shown decimals. With 2 decimals, 10.121 and 10.129
  // both become 1012, so the later one does not replace the limit; StarValueToPoint clamps what
  // then lies slightly outside.
  const double dScale = std::pow(10.0, std::max(0, nDecimals));
  bool bFirst = true;
  for (int i = 0; i < nCount; ++i) {
    const double x = pStars[i].x.value, y = pStars[i].y.value;
    // A value the server could not give says nothing about where the others lie.
    if (IsStarValueMissing(x) || IsStarValueMissing(y)) continue;
    // The first usable star seeds all limits, which avoids starting from artificial extremes. It
    // need not be star 0, as stars with missing values are skipped before this.
    if (bFirst) {
      r.xMin = r.xMax = x;
      r.yMin = r.yMax = y;
      r.xMinIndex = r.xMaxIndex = i;
      bFirst = false;
      continue;
    }
    if (x > r.xMax) r.xMax = x, r.xMaxIndex = i;
    if (x < r.xMin) r.xMin = x, r.xMinIndex = i;
    const double yScaled = std::trunc(y * dScale);
    if (yScaled > std::trunc(r.yMax * dScale)) r.yMax = y;
    if (yScaled < std::trunc(r.yMin * dScale)) r.yMin = y;
  }
  if (bFirst) return r;
  if (nXColumn == STAR_COLUMN_CHANGE_PCT) {
    r.xMax = std::min(r.xMax, kStarChangeLimit);
    r.xMin = std::max(r.xMin, -kStarChangeLimit);
  }
  if (nYColumn == STAR_COLUMN_CHANGE_PCT) {
    r.yMax = std::min(r.yMax, kStarChangeLimit);
    r.yMin = std::max(r.yMin, -kStarChangeLimit);
  }
  // Equal limits are widened by 1 to give the axis a length: a lone star at 5 gets the range 5 to
  // 6 and is drawn at the low end. This follows the clamping, which can change the limits.
  if (r.xMax == r.xMin) r.xMax = r.xMin + 1;
  if (r.yMax == r.yMin) r.yMax = r.yMin + 1;
  return r;
}

// Scales a value into the plot less its inset on both sides. In a plot from 0 to 216 with the
// range 0 to 100, 200 pixels remain, so x = 50 gives 100 + 8 = 108. Y is subtracted from the
// bottom because pixel rows grow downwards.
POINT StarValueToPoint(const StarRanges& r, const RECT& rcPlot, double x, double y) {
  const int nWidth = rcPlot.right - rcPlot.left, nHeight = rcPlot.bottom - rcPlot.top;
  POINT pt;
  pt.x = (int)std::trunc((x - r.xMin) / StarSpan(r.xMin, r.xMax) * (nWidth - 2 * kStarInset)) + rcPlot.left + kStarInset;
  pt.y = rcPlot.bottom - (int)std::trunc((y - r.yMin) / StarSpan(r.yMin, r.yMax) * (nHeight - 2 * kStarInset)) -
         kStarInset;
  // Values outside the range end on the plot's outer edge, 8 pixels beyond the range's end. This
  // is where stars past the change limit are drawn.
  pt.x = std::min<LONG>(std::max<LONG>(pt.x, rcPlot.left), rcPlot.right);
  pt.y = std::min<LONG>(std::max<LONG>(pt.y, rcPlot.top), rcPlot.bottom);
  return pt;
}

// Inverse of StarValueToPoint: in the same 216-pixel plot, pixel 108 gives (108 - 8) / 200 * 100 =
// 50. The point is first pulled into the inset rectangle, so a point in the margin reads as the
// range's end; an axis without length gives 0. Either output pointer may be null.
void StarPointToValue(const StarRanges& r, const RECT& rcPlot, POINT point, double* pX, double* pY) {
  const CRect rc = StarInsetPlot(rcPlot);
  const int x = std::min<int>(std::max<int>(point.x, rc.left), rc.right);
  const int y = std::min<int>(std::max<int>(point.y, rc.top), rc.bottom);
  if (pX) *pX = rc.Width() == 0 ? 0.0 : r.xMin + double(x - rc.left) / rc.Width() * (r.xMax - r.xMin);
  if (pY) *pY = rc.Height() == 0 ? 0.0 : r.yMin + double(rc.bottom - y) / rc.Height() * (r.yMax - r.yMin);
}

// Returns indices into pStars for the stars around a point, and nothing for a point outside the
// plot. The early exit relies on ascending X, so an unsorted list would lose stars.
std::vector<int> FindStarsNear(const StarRecord* pStars, int nCount, const StarRanges& r, const RECT& rcPlot,
                               POINT point, int nXColumn, int nYColumn) {
  std::vector<int> found;
  if (!pStars || nCount <= 0 || !::PtInRect(&rcPlot, point)) return found;
  const CRect rc = StarInsetPlot(rcPlot);
  if (rc.Width() <= 0 || rc.Height() <= 0) return found;
  double X = 0, Y = 0;
  StarPointToValue(r, rcPlot, point, &X, &Y);
  // The reach of 8 pixels expressed in axis values: a range of 100 over 200 pixels gives 100 * 8 /
  // 200 = 4.
  const double dx = (r.xMax - r.xMin) * kStarInset / rc.Width();
  const double dy = (r.yMax - r.yMin) * kStarInset / rc.Height();
  const bool bXChange = nXColumn == STAR_COLUMN_CHANGE_PCT, bYChange = nYColumn == STAR_COLUMN_CHANGE_PCT;
  for (int i = 0; i < nCount; ++i) {
    const double sx = pStars[i].x.value, sy = pStars[i].y.value;
    // Stars beyond a clamped "涨幅%" range sit on its edge: a point at that edge finds them.
    if (bXChange && std::fabs(sy - Y) <= 2 * dy) {
      // A star at 15 with the axis ending at 11.1 is drawn on the right edge, yet its value is far
      // from X. It is therefore matched by lying at or past the limit while the point is near that
      // limit.
      if ((std::fabs(X - r.xMax) <= dx && sx >= r.xMax) || (std::fabs(X - r.xMin) <= dx && sx <= r.xMin))
        found.push_back(i);
    } else if (bYChange && std::fabs(sx - X) <= 2 * dx) {
      if ((std::fabs(Y - r.yMax) <= 2 * dy && sy >= r.yMax) || (std::fabs(Y - r.yMin) <= dy && sy <= r.yMin))
        found.push_back(i);
    }
    // Stars well to the left are passed over, not ended on, because the list ascends and nearer
    // ones may follow.
    if (sx < X - 2 * dx) continue;
    if (sx > X - dx && sx < X + dx && sy > Y - dy && sy < Y + dy) found.push_back(i);
    // Sorted by X: nothing further can be near, except the stars an X clamp holds on an edge.
    if (sx > X + 2 * dx && !bXChange) break;
  }
  return found;
}

// Picks the closest of the stars FindStarsNear returns, or -1 if there are none. The index holds
// only until the pane sorts or rebuilds its stars.
int FindNearestStar(const StarRecord* pStars, int nCount, const StarRanges& r, const RECT& rcPlot, POINT point,
                    int nXColumn, int nYColumn) {
  const std::vector<int> nearby = FindStarsNear(pStars, nCount, r, rcPlot, point, nXColumn, nYColumn);
  if (nearby.empty()) return -1;
  double X = 0, Y = 0;
  StarPointToValue(r, rcPlot, point, &X, &Y);
  int nBest = nearby[0];
  double dBest = -1;
  for (int i : nearby) {
    const double d = std::sqrt((pStars[i].y.value - Y) * (pStars[i].y.value - Y) +
                               (pStars[i].x.value - X) * (pStars[i].x.value - X));
    // A negative dBest means nothing is measured yet. The comparison is strict, so of two stars at
    // equal distance the earlier one wins.
    if (dBest < 0 || d < dBest) dBest = d, nBest = i;
  }
  return nBest;
}

CString StarColumnCaption(int nColumn, BOOL bXAxis) {
  if (bXAxis && (nColumn == STAR_COLUMN_FLOAT_A || nColumn == STAR_COLUMN_FLOAT_B)) return kStarFloatCaption;
  CString text;
  // Column numbers double as string resource ids. Without a text for column 10055, the caption is
  // the number itself, "10055".
  if (nColumn <= 0 || !text.LoadString((UINT)nColumn) || text.IsEmpty()) text.Format("%d", nColumn);
  return text;
}

// ---- The figure ----

CDrawTStarField::CDrawTStarField() : CDrawTechKLine(CRect(0, 0, 0, 0), nullptr, -1, 0) {
  SetFixedRows(10);
  SetValueFormat(1, 2);
}

CDrawTStarField::CDrawTStarField(CCutStarField* pPane) : CDrawTStarField() { m_pPane = pPane; }

// Must follow a change of star values, sorting, columns or the figure's rectangle. Without a pane
// the default columns and no stars are used, so the ranges are still set.
void CDrawTStarField::UpdateLayout() {
  if (m_pPainter) {
    PainterOf(this)->SetFlags(0xB0190, 0x40040);
    CDC dc;
    if (dc.CreateCompatibleDC(nullptr)) PainterOf(this)->RecomputeMargins(&dc);
    LayOutPainter(m_rcCurrent);
    PainterOf(this)->SetBottomDivisions(4);
    PainterOf(this)->SetValueDivisions(10);
  }
  int nCount = 0;
  const StarRecord* pStars = m_pPane ? m_pPane->GetStars(&nCount) : nullptr;
  int nX = STAR_COLUMN_FLOAT_A, nY = STAR_COLUMN_PRICE;
  if (m_pPane) m_pPane->GetFields(&nX, &nY);
  m_Ranges = ComputeStarRanges(pStars, nCount, nX, nY, GetDecimals());
  // Counts different X values by comparing neighbours, which works because equal values are
  // adjacent in the sorted list: 1, 1, 2 gives 2.
  m_nDistinctX = 0;
  for (int i = 0; i < nCount; ++i)
    if (i == 0 || pStars[i].x.value != pStars[i - 1].x.value) ++m_nDistinctX;
}

void CDrawTStarField::GetGridLines(std::vector<int>* pXs, std::vector<int>* pYs) {
  const CRect rc = GetPlotRect();
  const int w = rc.Width() - 2 * kStarInset, h = rc.Height() - 2 * kStarInset;
  if (pXs) {
    pXs->clear();
    // Multiplying before dividing keeps rounding from adding up. A width of 198 gives offsets 0,
    // 49, 99, 148 and 198, so the last line lies exactly on the inset edge.
    for (int i = 0; i <= 4; ++i) pXs->push_back(rc.left + kStarInset + i * w / 4);
  }
  if (pYs) {
    pYs->clear();
    // Eleven lines bound ten rows, counted upwards from the bottom; the count matches the value
    // divisions set in UpdateLayout.
    for (int i = 0; i <= 10; ++i) pYs->push_back(rc.bottom - kStarInset - i * h / 10);
  }
}

void CDrawTStarField::PointToValue(POINT point, double* pX, double* pY) {
  StarPointToValue(m_Ranges, GetPlotRect(), point, pX, pY);
}

int CDrawTStarField::NearestStar(POINT point) {
  if (!m_pPane) return -1;
  int nX = 0, nY = 0;
  m_pPane->GetFields(&nX, &nY);
  return FindNearestStar(m_pPane->GetStarData(), m_pPane->GetStarCount(), m_Ranges, GetPlotRect(), point, nX, nY);
}

int CDrawTStarField::OnLButtonDblClk(UINT, int x, int y, LPARAM) {
  const int i = NearestStar(CPoint(x, y));
  if (i < 0) return 0;
  // The pane exists here, as NearestStar gives -1 without one. Passing the record itself lets
  // SelectStar mark it without searching for it.
  StarRecord* pStar = m_pPane->GetStarData() + i;
  m_pPane->SelectStar(pStar->stock, pStar);
  return 1;
}

// Fills the axis readouts for any point and adds the star texts only inside the plot. The title is
// left empty, which makes the pane's ShowTip put in its own.
int CDrawTStarField::GetStarTip(CString* pTitle, CString* pText, CString* pX, CString* pY, POINT point) {
  if (pTitle) pTitle->Empty();
  if (pText) pText->Empty();
  const int nDecimals = GetDecimals();
  CString format;
  // Builds a format from a format: with 2 decimals, "%%.%df" becomes "%.2f".
  format.Format("%%.%df", nDecimals);
  double X = 0, Y = 0;
  PointToValue(point, &X, &Y);
  if (pX) pX->Format(format, X);
  if (pY) pY->Format(format, Y);
  const CRect rc = GetPlotRect();
  if (!m_pPane || !rc.PtInRect(point)) return 1;
  int nX = 0, nY = 0;
  m_pPane->GetFields(&nX, &nY);
  const StarRecord* pStars = m_pPane->GetStarData();
  CString valueFormat;
  valueFormat.Format(" X    :%%.%df\r\n Y    :%%.%df\r\n", nDecimals, nDecimals);
  for (int i : FindStarsNear(pStars, m_pPane->GetStarCount(), m_Ranges, rc, point, nX, nY)) {
    const StarRecord& s = pStars[i];
    if (!s.stock || !pText) continue;
    CString line;
    line.Format("\xB4\xFA\xC2\xEB:%s\r\n\xC3\xFB\xB3\xC6:%s\r\n", (LPCSTR)s.stock->m_Key.GetCode(),
                (LPCSTR)s.stock->GetName());  // 代码: 名称:
    *pText += line;
    line.Format(valueFormat, s.x.value, s.y.value);
    *pText += line;
  }
  return 1;
}

// Paints from back to front: frame, grid, stars, captions, titles. The ranges are those of the
// last UpdateLayout; nothing is recomputed here.
void CDrawTStarField::Draw(CDC* pDC, int) {
  if (!pDC || !m_pPainter) return;
  int nX = STAR_COLUMN_FLOAT_A, nY = STAR_COLUMN_PRICE, nCount = 0;
  if (m_pPane) {
    m_pPane->GetFields(&nX, &nY);
    m_pPane->GetStars(&nCount);
  }
  auto scaleDecimals = [this](int nColumn) {
    return nColumn == 10051 || nColumn == 10052 || nColumn == 10072 || nColumn == 11151 ? 0 : GetDecimals();
  };
  PainterOf(this)->SetHorizontalRange(m_Ranges.xMin, m_Ranges.xMax, -1.0, -1.0, 1, scaleDecimals(nX), -1);
  PainterOf(this)->SetValueRange(m_Ranges.yMin, m_Ranges.yMax, -1.0, -1.0, 1, scaleDecimals(nY), -1);
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->DrawFrame(0);
  PainterOf(this)->EndDraw(pDC);

  // The grid: 4 columns and 10 rows of the plotting rectangle inset by 8 pixels.
  const CRect rc = GetPlotRect();
  std::vector<int> xs, ys;
  GetGridLines(&xs, &ys);
  const ColorItem grid = PainterOf(this)->GetVGridColour();
  CPen gridPen(PS_DOT, 1, grid.colour);
  CPen* pOldPen = pDC->SelectObject(&gridPen);
  for (int x : xs) {
    // LineTo leaves out its end pixel, so the line covers the rows from top + 1 to bottom - 1 and
    // stays inside the plot rectangle.
    pDC->MoveTo(x, rc.top + 1);
    pDC->LineTo(x, rc.bottom);
  }
  for (int y : ys) {
    pDC->MoveTo(rc.left + 1, y);
    pDC->LineTo(rc.right, y);
  }
  // The old pen goes back before gridPen is destroyed, since a GDI pen must not be deleted while
  // it is selected in a device context.
  pDC->SelectObject(pOldPen);

  DrawStars(pDC);

  // The axis captions: under the plot at its right end, and at the top of the left strip.
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF crOld = pDC->SetTextColor(StarColour(kStarFixedText, 0xE5E5E5));
  const CString xCaption = StarColumnCaption(nX, TRUE), yCaption = StarColumnCaption(nY, FALSE);
  CRect rcX(rc.left, rc.bottom + 1, rc.right, m_rcCurrent.bottom);
  pDC->DrawText(xCaption, -1, &rcX, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  // The rectangle runs on to the plot's right side, so a caption wider than the left strip
  // continues over the plot.
  CRect rcY(m_rcCurrent.left + 2, rc.top + 1, rc.right, rc.top + 20);
  pDC->DrawText(yCaption, -1, &rcY, DT_LEFT | DT_TOP | DT_SINGLELINE);
  pDC->SetTextColor(crOld);
  pDC->SetBkMode(nOldMode);

  CString count;
  count.Format(kStarCount, nCount);
  CString title = m_strTitle;
  title.TrimRight();
  const TitleTextItem a = StarTitleItem(count, StarColour(kStarFixedText, 0xE5E5E5));
  const TitleTextItem b = StarTitleItem(title, StarColour(kStarNameText, 0x00FFFF));
  const TitleTextItem c = StarTitleItem(kStarFieldText, StarColour(kStarInnerTitle, 0xFFFFFF));
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->DrawTitleItems(&a, &b, &c, nullptr);
  PainterOf(this)->EndDraw(pDC);
  DrawIndicatorTitle(pDC);
}

// Each star is a 16 × 16 picture centred on its point: a disc in the colour of its trend (up,
// down, level), ringed when it is the current security's star.
void CDrawTStarField::DrawStars(CDC* pDC) {
  if (!m_pPane) return;
  const CRect rc = GetPlotRect();
  // Indexed by the star's trend as ComputeStar sets it: 0 up, 1 down, 2 level. The order must stay
  // the same in both places.
  const COLORREF kTrendColours[3] = {StarColour("\xC9\xCF\xD5\xC7", 0x3C3CFF),   // 上涨
                                     StarColour("\xCF\xC2\xB5\xF8", 0x00E600),   // 下跌
                                     StarColour(kStarFixedText, 0xE5E5E5)};
  const COLORREF crRing = StarColour(kStarAverageLine, 0xFFFFFF);
  const StarRecord* pStars = m_pPane->GetStarData();
  // FillSolidRect changes the device context's background colour, so the caller's colour is kept
  // and put back at the end.
  const COLORREF crBack = pDC->GetBkColor();
  for (int i = 0, n = m_pPane->GetStarCount(); i < n; ++i) {
    const StarRecord& s = pStars[i];
    if (IsStarValueMissing(s.x.value) || IsStarValueMissing(s.y.value)) continue;
    const POINT pt = StarValueToPoint(m_Ranges, rc, s.x.value, s.y.value);
    // A trend above 2 takes the first colour, which keeps the index inside the table.
    const COLORREF crFill = kTrendColours[s.trend <= 2 ? s.trend : 0];
    // The picture's 16 × 16 cell starts 8 pixels left of and above the point: a rounded
    // 6-pixel dot in its middle, and for the current security a 2-pixel ring at its edge.
    const int left = pt.x - 8, top = pt.y - 8;
    // A 4 by 6 and a 6 by 4 rectangle overlap in a 6-pixel square without its corners, which looks
    // round at this size.
    pDC->FillSolidRect(left + 6, top + 5, 4, 6, crFill);
    pDC->FillSolidRect(left + 5, top + 6, 6, 4, crFill);
    if (s.flags & STAR_CURRENT) {
      pDC->FillSolidRect(left + 1, top + 1, 14, 2, crRing);
      pDC->FillSolidRect(left + 1, top + 13, 14, 2, crRing);
      // The side bars cover rows 3 to 12, between the top and bottom bars, so the four pieces meet
      // without overlapping.
      pDC->FillSolidRect(left + 1, top + 3, 2, 10, crRing);
      pDC->FillSolidRect(left + 13, top + 3, 2, 10, crRing);
    }
  }
  pDC->SetBkColor(crBack);
}
