/*
 * Lays out and draws one pane of a K-line chart: the bars or an indicator's lines, the title, the
 * grid and the cost distribution. Bars come from a data record through TakeRecordBars, which hands
 * them to SetData as a block. SetScaleLevel picks a bar width, and RecalAxisScalePos turns it into
 * the number of shown bars and the table of x positions that drawing, grid and hit tests share, so
 * a layout must come before them. Draw then fixes the value range in the painter and leaves the
 * lines to the analysis object m_pObject. Live panes are also kept in a list, through which a
 * changed formula reaches the panes that show it.
 */
#include "platform/platform.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/CostDistribution.h"
#include "core/tables/FinanceData.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/tables/KLineRecord.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/KPDataSource.h"
#include "platform/afx/wnd/DC.h"

IMPLEMENT_SERIAL(CDrawTechKLine, CKPMinuteFigure, 0)

namespace {

// Both tables are indexed by a level from 0 to 16 and must keep the same length, since
// GetMaxBarWidth takes entry 16 as the widest.
constexpr float kFirstTable[17] = {0.01f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 40, 50, 60, 70, 80};
constexpr float kSecondTable[17] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 123, 140, 150, 160, 170, 180};
// Must stay the same float literal as entry 0 of kFirstTable: SetScaleLevel and the layout
// recognise the compressed level by exact comparison.
constexpr float kCompressed = 0.01f;
// The height of the title line above the drawing rectangle.
constexpr int kTitleBand = 14;
// The width of a side value scale when the painter has not measured one.
constexpr int kScaleWidth = 56;

// The panes alive, so that a formula changed while pages are open reaches them.
std::vector<CDrawTechKLine*>& LivePanes() {
  // Being local to the function, the list is built on first use, so even a pane constructed during
  // static initialization finds it ready. It does not own the panes.
  static std::vector<CDrawTechKLine*> s_panes;
  return s_panes;
}

}  // namespace

// One set of option bits serves every pane; the reference lets callers change it in place. A
// changed side of the scale shows only after the next layout, which is where that bit is read.
DWORD& TechChartOptions() {
  static DWORD s_dwOptions = 0;
  return s_dwOptions;
}

float GetMaxBarWidth(BOOL bSecondTable) { return bSecondTable ? kSecondTable[16] : kFirstTable[16]; }

// Levels out of range go to the nearest end: -3 reads entry 0 and 20 reads entry 16.
float GetLevelBarWidth(int nLevel, BOOL bSecondTable) {
  nLevel = std::clamp(nLevel, 0, 16);
  return bSecondTable ? kSecondTable[nLevel] : kFirstTable[nLevel];
}

// ---- Construction ----

CDrawTechKLine::CDrawTechKLine() {
  LivePanes().push_back(this);
  m_wPaneFlags = PANE_COST;
  m_nRowHeight = 36;
  m_nScaleLevel = 0;
  RecalAxisScalePos();
}

// Margins and pane flags are set before Init, because Init tests the flags when it decides on an
// analysis object and ends with a layout that uses the margins.
CDrawTechKLine::CDrawTechKLine(const RECT& rect, const int* pMargins, LPCSTR pszName, int nLevel,
                               CDrawTechKLine* pSource, const void* pExpression)
    : CKPMinuteFigure(rect), m_strIndicator(pszName ? pszName : ""), m_pMainFigure(pSource) {
  LivePanes().push_back(this);
  ApplyMargins(pMargins);
  m_wPaneFlags = PANE_LEVELS;
  Init(pszName, nLevel, pSource, pExpression);
}

// A main figure that is null or of another class gives a null source, and the pane then starts at
// level 0 instead of copying a window.
CDrawTechKLine::CDrawTechKLine(const RECT& rect, LPCSTR pszIndicator, CKPMinuteFigure* pMainFigure)
    : CDrawTechKLine(rect, nullptr, pszIndicator, 0, dynamic_cast<CDrawTechKLine*>(pMainFigure), nullptr) {}

CDrawTechKLine::CDrawTechKLine(const RECT& rect, const int* pMargins, int nKind, int nLevel) : CKPMinuteFigure(rect) {
  LivePanes().push_back(this);
  ApplyMargins(pMargins);
  // Kind -1 makes a plain pane, which spreads all its points over the width and has no zoom level;
  // other kinds are laid out by level.
  m_wPaneFlags = nKind == -1 ? PANE_PLAIN : PANE_LEVELS;
  Init("", nLevel, nullptr, nullptr);
}

CDrawTechKLine::~CDrawTechKLine() {
  // Leaves the list first, so that NotifyFormulaChanged cannot find a pane that is being taken
  // down.
  std::erase(LivePanes(), this);
  UnlockKLineData();
  delete m_pObject;
  m_pObject = nullptr;
  delete m_pSource;
}

// Returns the number of panes told, 0 for a null or unnamed formula. A pane counts when its object
// is not the K-line one and its link agrees in name, whatever the case, and in type.
int CDrawTechKLine::NotifyFormulaChanged(const void* pExpression) {
  const auto* pFormula = static_cast<const CExpression*>(pExpression);
  if (!pFormula || pFormula->name.IsEmpty()) return 0;
  // Neither "Compile Update Data" nor the number just below it, which both keep the pane's
  // formula: each pane binds the formula again, its title's parameters with it. (A registered
  // message would not do: "Compile Data" is registered just before "Compile Update Data".)
  constexpr UINT s_nRebind = WM_NULL;
  // The panes are gathered first and told afterwards: a handler that makes a pane changes the live
  // list, which would invalidate a loop still walking it.
  std::vector<CDrawTechKLine*> panes;
  for (CDrawTechKLine* pPane : LivePanes()) {
    const CTechAnalysisObj* pObject = pPane->m_pObject;
    if (!pObject || pObject->IsKLineObject()) continue;
    const FormulaLink& link = pObject->GetLink();
    if (link.name.CompareNoCase(pFormula->name) == 0 && link.TestFlags(WORD(pFormula->type))) panes.push_back(pPane);
  }
  for (CDrawTechKLine* pPane : panes) pPane->OnFormulaNotify(nullptr, s_nRebind, pFormula);
  return int(panes.size());
}

// Expects four numbers in the order left, top, right, bottom, as the layout takes them off. Null
// leaves the margins as they are.
void CDrawTechKLine::ApplyMargins(const int* pMargins) {
  if (pMargins) std::copy(pMargins, pMargins + 4, m_nMargins);
}

// Brings the pane back to an empty state and may run more than once, since it deletes the former
// analysis object before making another.
void CDrawTechKLine::Init(LPCSTR pszName, int nLevel, CDrawTechKLine* pSource, const void* pExpression) {
  m_pRecords = nullptr;
  ForgetRecordScans(-1);
  m_nTotalPoints = 0;
  // Top below bottom marks a range that holds no values yet; the object's own extremes replace it
  // when one is bound.
  m_dTop = -2147483648.0;
  m_dBottom = 2147483647.0;
  m_dStep = 0;
  m_nRows = 0;
  m_bFixedRows = FALSE;
  delete m_pObject;
  m_pObject = nullptr;
  const CString strName = pszName ? pszName : "";
  // A plain pane gets no object here, even with a name. Other panes need a name or an expression,
  // and go without an object when neither is given or the binding yields null.
  if (!(m_wPaneFlags & PANE_PLAIN) && (!strName.IsEmpty() || pExpression)) {
    m_nRowHeight = 54;
    m_pObject = CreateBoundAnalysisObj(strName, static_cast<const CExpression*>(pExpression), this);
    if (m_pObject) {
      m_dTop = m_pObject->GetHighest();
      m_dBottom = m_pObject->GetLowest();
      SetTitleText(strName);
    }
  }
  if (pSource) {
    m_nCursor = pSource->m_nCursor;
    m_nDrawnCursor = pSource->m_nDrawnCursor;
    // A source without bars has no window yet: its first index 0 would pin this pane to the
    // oldest bars while the others show the newest.
    m_nPendingFirst = pSource->m_nTotalPoints > 0 ? pSource->m_nFirstShown : -1;
  } else {
    m_nFirstShown = 0;
    m_nPendingFirst = -1;
  }
  m_pPageData = nullptr;
  m_cOffscreen = 0;
  m_nCursorLabelOffset = 0;
  // Comes last because it runs the layout, which reads the fields set above. The null view means
  // no redraw.
  SetScaleLevel(nLevel, nullptr, pSource, -1);
}

// ---- Levels ----

BOOL CDrawTechKLine::UsesSecondTable() const {
  // Without a page the first table applies.
  const CCutTechAnalysis* pPage = GetPage();
  return pPage && pPage->GetPageMode() == 1;
}

// Sets the bar width in one of three ways: a plain pane takes the count given, a pane with a
// source copies the source's widths, and the rest look the level up. The result is the shown count
// less the bars held, plus the object's GetMaxParam: 120 shown, 100 held and 20 give 40. A
// negative level without a source changes nothing and returns 0.
int CDrawTechKLine::SetScaleLevel(int nLevel, CViewObject* pView, CDrawTechKLine* pSource, int nShown) {
  if (nLevel < 0 && !pSource) return 0;
  int nOldFirst = -1, nOldShown = 0;
  if (m_wPaneFlags & PANE_PLAIN) {
    m_fBarWidth = m_fBodyWidth = 0;
    m_nScaleLevel = nLevel;
    m_nShownCount = nShown;
  } else if (pSource) {
    m_fBarWidth = pSource->m_fBarWidth;
    m_fBodyWidth = pSource->m_fBodyWidth;
    m_nScaleLevel = pSource->m_nScaleLevel;
  } else {
    nOldFirst = m_nFirstShown;
    nOldShown = m_nShownCount;
    const BOOL bSecond = UsesSecondTable();
    m_nScaleLevel = std::clamp(nLevel, 0, 16);
    // Read before it is overwritten, since the body rule below depends on the width the pane had
    // until now.
    const float fOldBody = m_fBodyWidth;
    m_fBarWidth = GetLevelBarWidth(m_nScaleLevel, bSecond);
    // Coming from a body of 7, a bar width of 10 gives a body of 7.5; coming from a body of 2, a
    // bar width of 4 gives 3. At level 0 the second rule passes the compressed mark on, which the
    // layout looks for.
    if (bSecond || fOldBody > 3)
      m_fBodyWidth = std::max(0.75f * m_fBarWidth, 1.0f);
    else
      m_fBodyWidth = m_fBarWidth == kCompressed ? kCompressed : m_fBarWidth - 1;
  }
  RecalAxisScalePos();
  // Has to follow the layout, as it needs the new shown count. The old count stays 0 for plain
  // panes and those with a source, so their window is not moved here.
  if (nOldShown > 0) KeepZoomAnchor(nOldFirst, nOldShown);
  if (pView) pView->RedrawObject(this);
  return m_nShownCount - m_nTotalPoints + (m_pObject ? m_pObject->GetMaxParam() : 0);
}

// ---- Layout ----

int CDrawTechKLine::SetRect(const RECT* pRect, CViewObject* pView) {
  const int nResult = CKPMinuteFigure::SetRect(pRect, pView);
  // A null rectangle leaves the layout as it is; otherwise the positions are renewed before
  // OnRectChanged is told.
  if (pRect) {
    RecalAxisScalePos();
    OnRectChanged(pRect);
  }
  return nResult ? 1 : 1;
}

// Rebuilds all that depends on size, width or bar count. Entry 0 of m_XTable belongs to the first
// shown bar, not to the first bar of the data, and one extra entry closes the table at the right
// edge. Without a painter the tables stay empty, which the drawing methods test for.
void CDrawTechKLine::RecalAxisScalePos() {
  m_ColumnX.clear();
  m_XTable.clear();
  if (!m_pPainter) return;
  // Side scales.
  if (!(m_wPaneFlags & PANE_PLAIN)) {
    // 0x50050 is 0x10010 and 0x40040 together: the bits of both sides go first, so that a change
    // of side does not leave two scales.
    PainterOf(this)->SetFlags(0, 0x50050);
    if ((m_wPaneFlags & PANE_LEVELS) && !(m_wPaneFlags & PANE_NO_SIDE_SCALE))
      PainterOf(this)->SetFlags((TechChartOptions() & TECHOPT_SCALE_RIGHT) ? 0x40040 : 0x10010, 0);
  }
  // The drawing rectangle: the rectangle less the creation margins, the scales and the title.
  CRect rc = m_rcCurrent;
  rc.left += m_nMargins[0];
  rc.top += m_nMargins[1];
  rc.right -= m_nMargins[2];
  rc.bottom -= m_nMargins[3];
  // A rectangle smaller than its margins becomes empty instead of inverted, which keeps width and
  // height from going negative.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  // Offscreen drawing leaves the painter's margins as LayOutPainter set them. Otherwise a scale
  // not measured yet, with size 0, gets the default width.
  if (!m_cOffscreen) {
    const AxisRecord* pAxes = PainterOf(this)->GetAxisInfo(0);
    const int nLeft = pAxes[0].size > 0 ? pAxes[0].size : kScaleWidth;
    const int nRight = pAxes[2].size > 0 ? pAxes[2].size : kScaleWidth;
    const BOOL bTitle = m_pObject != nullptr || !(m_wPaneFlags & PANE_PLAIN);
    if (bTitle) PainterOf(this)->SetFlags(PAINTER_TOP_MARGIN, 0);
    PainterOf(this)->SetMargins(nLeft, bTitle ? kTitleBand : 0, nRight, pAxes[3].size);
  }
  PainterOf(this)->SetRect(rc);
  // Read back only after flags, margins and rectangle are in the painter, because these decide
  // what is left for the plot.
  m_rcLayout = PainterOf(this)->GetDrawRect();
  const int nWidth = m_rcLayout.Width();
  const int nHeight = m_rcLayout.Height();
  if (m_wPaneFlags & PANE_PLAIN) {
    m_nShownCount = m_nTotalPoints;
    if (m_nShownCount < 1) {
      m_nShownCount = 0;
      m_fBarWidth = 0;
    } else {
      // A width of 242 and 241 points give a step of 1 pixel. The lower bound of 1 keeps a single
      // point from dividing by zero.
      m_fBarWidth = (float)(nWidth - 2) / std::max(m_nTotalPoints - 1, 1);
      m_XTable.resize((size_t)m_nShownCount + 1);
      for (int i = 0; i < m_nShownCount; ++i) m_XTable[i] = {(float)(m_rcLayout.left + 1.5 + i * m_fBarWidth), i};
      // By the formula the last point already falls on right - 0.5; setting it outright removes
      // the rounding gathered in the float step.
      if (m_nShownCount > 1) m_XTable[m_nShownCount - 1].x = (float)m_rcLayout.right - 0.5f;
      m_XTable[m_nShownCount] = {(float)m_rcLayout.right, m_nShownCount};
      const int nInterval = std::max(1, GetTimeGridInterval(GetStockRecord()));
      // A remainder of one point opens no new column: at an interval of 30, 241 points make 8
      // columns and 250 make 9.
      m_nColumns = m_nTotalPoints / nInterval + (m_nTotalPoints % nInterval > 1 ? 1 : 0);
      for (int c = 0; c <= m_nColumns && m_nColumns > 0; ++c)
        m_ColumnX.push_back((float)m_rcLayout.left + (float)nWidth * c / m_nColumns);
      m_nCursor = 0;
    }
  } else {
    // Fits all bars of the page data into the width: 200 bars in 802 pixels get 4 each, with
    // bodies of 3. This overwrites the compressed mark, so later layouts keep the width until a
    // level is set again.
    if (m_fBodyWidth == kCompressed && m_pPageData) {
      const int nCount = m_pPageData->GetCount();
      m_fBarWidth = nCount > 0 ? (float)(nWidth - 2) / nCount : 2.0f;
      m_fBodyWidth = m_fBarWidth - 1;
    }
    // Unless the full width is asked for, 4 percent stays free on the right: a width of 502 with
    // bars of 5 shows 96 bars, or 100 at full width.
    m_nShownCount = m_fBarWidth > 0 ? (int)((m_bFullWidthLayout ? 1.0 : 0.96) * (nWidth - 2) / m_fBarWidth) : 0;
    // No bar fits, so the layout ends here; the row positions and the painter's divisions keep
    // their former state.
    if (m_nShownCount < 1) {
      m_nShownCount = 0;
      m_Axes.itemCount = 0;
      return;
    }
    // An odd body has a middle pixel column, so it lies evenly about the bar's position: a body of
    // 6 becomes 5.
    if (m_fBodyWidth > 1 && ((int)m_fBodyWidth % 2) == 0) m_fBodyWidth -= 1;
    m_XTable.resize((size_t)m_nShownCount + 1);
    // The first position lies half a body plus two pixels inside the left edge, so the body is not
    // cut off: a body of 5 starts at left + 4.
    float x = (float)((int)(m_fBodyWidth / 2) + 2 + m_rcLayout.left);
    for (int i = 0; i < m_nShownCount; ++i, x += m_fBarWidth) m_XTable[i] = {x, i};
    m_XTable[m_nShownCount] = {(float)m_rcLayout.right, m_nShownCount};
  }
  // Rows from the bottom edge up.
  if (!m_bFixedRows) {
    // Either the row height is given and the count follows, 300 pixels at 36 making 8 rows, or the
    // count is fixed and the height follows, 8 rows in 300 pixels getting 37 each.
    m_nRows = m_nRowHeight > 0 ? nHeight / m_nRowHeight : 1;
  } else if (m_nRows > 0) {
    m_nRowHeight = nHeight / m_nRows;
  }
  m_RowY.clear();
  for (int r = 0; r <= m_nRows && m_nRows > 0; ++r)
    m_RowY.push_back(m_rcLayout.bottom - (int)((double)nHeight * r / m_nRows));
  // The items the figure base maps through.
  std::vector<float> xs;
  for (int i = 0; i < m_nShownCount; ++i) xs.push_back(m_XTable[i].x);
  SetXPositions(xs.data(), m_nShownCount);
  m_Axes.itemCount = m_nShownCount;
  SetLayoutRect(m_rcLayout);
  if (!m_cOffscreen && !(m_wPaneFlags & PANE_PLAIN)) {
    int nFirst = m_nFirstShown;
    // Keeps the cursor's bar from falling off the right end, and otherwise fills the window from
    // the newest bars: with 500 bars, 100 shown and a first bar of 450, the window moves back to
    // 400.
    if (m_nCursor >= nFirst + m_nShownCount)
      nFirst = m_nCursor - m_nShownCount + 1;
    else if (m_nTotalPoints - nFirst < m_nShownCount)
      nFirst = m_nTotalPoints - m_nShownCount;
    SetFirstIndex(nullptr, nFirst);
  }
  PainterOf(this)->SetValueDivisions(std::max(m_nRows, 1));
  if (m_nColumns > 0) PainterOf(this)->SetBottomDivisions(m_nColumns);
}

// A new bar width keeps what the reader looks at in place: the cursor's bar where it stands in
// the window while the page shows its cursor, else the window's last bar (today's, as a rule)
// at the right edge. The layout alone keeps the left end, which would push the newest bars
// out on every zoom in.
void CDrawTechKLine::KeepZoomAnchor(int nOldFirst, int nOldShown) {
  // Offscreen drawing chooses its own first bar, so it is left alone here, as is a pane without
  // bars or an earlier window.
  if (m_cOffscreen || m_nShownCount < 1 || m_nTotalPoints < 1 || nOldFirst < 0) return;
  const int nOldEnd = std::min(m_nTotalPoints, nOldFirst + nOldShown);
  const CCutTechAnalysis* pPage = GetPage();
  int nFirst;
  // The cursor keeps its share of the window: with first bar 400, 100 shown and the cursor at 450,
  // a zoom to 50 shown starts at 425, the cursor again in the middle. Without a shown cursor an
  // old end of 500 gives 450. The product is taken in 64 bits so that it cannot overflow.
  if (pPage && pPage->IsCursorShown() && m_nCursor >= nOldFirst && m_nCursor < nOldEnd)
    nFirst = m_nCursor - (int)((long long)(m_nCursor - nOldFirst) * m_nShownCount / nOldShown);
  else
    nFirst = nOldEnd - m_nShownCount;
  // When all bars fit, both limits are 0 and the window starts at the oldest bar.
  nFirst = std::clamp(nFirst, 0, std::max(m_nTotalPoints - m_nShownCount, 0));
  if (nFirst != m_nFirstShown) SetFirstIndex(nullptr, nFirst);
}

// Level 0 alone can be refused: it needs at least as many bars as the window shows.
BOOL CDrawTechKLine::FitsLevel(int nLevel) {
  if (nLevel != 0) return TRUE;
  return m_nTotalPoints >= m_nShownCount;
}

namespace {
// The scheme's bar colours, by their GBK names.
const char kPaneRiseLine[] = "\xC9\xCF\xD5\xC7\xCF\xDF(\xD1\xF4\xCF\xDF)";         // 上涨线(阳线)
const char kPaneFallLine[] = "\xCF\xC2\xB5\xF8\xCF\xDF(\xD2\xF5\xCF\xDF)";         // 下跌线(阴线)
const char kPaneRiseFill[] = "\xC9\xCF\xD5\xC7\xCC\xEE\xB3\xE4(\xD1\xF4\xCF\xDF)";  // 上涨填充(阳线)
const char kPaneFallFill[] = "\xCF\xC2\xB5\xF8\xCC\xEE\xB3\xE4(\xD2\xF5\xCF\xDF)";  // 下跌填充(阴线)
const char kSellForceLine[] = "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0\xD6\xAE\xC2\xF4\xC1\xBF";  // 买卖力道之卖量

// The compared security of a comparison page takes the colour of the first security laid
// over an intraday chart (the eighth default indicator line; the sell-force colour when the
// list is shorter): apart from the bars' rise and fall colours and the first indicator lines.
const ColorItem* ComparedSecurityColour() {
  CPublicData* pData = GetPublicData();
  const ColorItem* pItem = pData ? pData->GetEntryAt(7) : nullptr;
  return pItem ? pItem : FindPainterColour(kSellForceLine);
}
}  // namespace

// ---- Drawing ----

void CDrawTechKLine::DrawCostPeriodText(CDC* pDC) {
  CRect rc = m_rcCurrent;
  // The text takes the inverse of the background colour so that it stands out in any scheme, or
  // white when the scheme has no such entry.
  ColorItem* pBack = FindPainterColour("\xCD\xBC\xD0\xCE\xB1\xB3\xBE\xB0");  // 图形背景
  pDC->SetTextColor(pBack ? pBack->GetInverseColor() : RGB(255, 255, 255));
  pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText("\xD2\xC6\xB6\xAF\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC\r\xD6\xBB\xC4\xDC\xD4\xDA\xC8\xD5\xCF\xDF\xCD\xBC\xC9\xCF\xCF\xD4\xCA\xBE", -1, &rc, DT_CENTER | DT_VCENTER | DT_WORDBREAK);  // 移动成本分布只能在日线图上显示
}

// The cost pane ends early with its panel or a notice. For the others the value range must reach
// the painter before anything is drawn, since positions follow from it. The painter's first
// BeginDraw is closed before the object draws, because DrawKLineBars and DrawFormulaLine open and
// close their own.
void CDrawTechKLine::Draw(CDC* pDC, int) {
  if (!pDC || !m_pPainter) return;
  if (m_wPaneFlags & PANE_COST) {
    if (GetPeriod() == PERIOD_DAY) {
      PainterOf(this)->BeginDraw(pDC);
      DrawCornerButtons(pDC);
      DrawCostPanel(pDC);
      PainterOf(this)->EndDraw(pDC);
    } else {
      DrawCostPeriodText(pDC);
    }
    return;
  }
  PainterOf(this)->BeginDraw(pDC);
  double dLower = GetLowerValue().value, dUpper = GetUpperValue().value;
  // In a flipped pane m_dBottom therefore holds the larger value; code that reads the two fields
  // must not count on their order.
  if (m_wPaneFlags & PANE_FLIPPED) std::swap(dLower, dUpper);
  m_dBottom = dLower;
  m_dTop = dUpper;
  SetValueRange(dUpper, dLower);
  if (!m_pObject) {
    PainterOf(this)->SetValueRange(0, 0, 0, 0, 1, m_nDecimals, -1);
  } else if (!m_pObject->IsKLineObject()) {
    m_pObject->SetPainterRange(PainterOf(this), dLower, dUpper, m_dStep, 0, 1, m_nDecimals, -1, 0);
  } else {
    // The open of the first shown bar goes along as the reference value, with -1 in its place when
    // it is missing.
    const double dRef = GetFirstShownOpen();
    m_pObject->SetPainterRange(PainterOf(this), dLower, dUpper, m_dStep, dRef == MissingValue ? -1.0 : dRef, m_nDivisor,
                               m_nDecimals, -1, 0);
    if (GetPeriod() == PERIOD_DAY && (TechChartOptions() & TECHOPT_COST_FOLLOWS_CURSOR) &&
        (TechChartOptions() & TECHOPT_COST_IN_PANE))
      DrawCostPanel(pDC);
  }
  // Figures laid over the first of their band draw no grid, frame or scale of their own.
  CFigureGroup* pBand = PainterOf(this)->FindFigureContainer(this);
  const BOOL bLaidOver = pBand && pBand->GetMemberCount() > 1 && pBand->FirstMember() != this;
  if (!HasStyle(FIGSTYLE_OVERLAY) && !bLaidOver) {
    if (TechChartOptions() & TECHOPT_TIME_GRID) DrawTimeGrid(pDC);
    PainterOf(this)->DrawGrid();
    PainterOf(this)->DrawFrame(0);
    DrawLineStudies(pDC, 0);
  }
  PainterOf(this)->EndDraw(pDC);
  if (m_pObject) {
    // A nonzero CheckPeriod holds the lines back, but the title is still drawn. Near the newest
    // bar fewer bars remain than the window has room for, hence the smaller of the two counts.
    if (!m_pObject->CheckPeriod(this) && m_pObject->HoldsValues() && m_nFirstShown >= 0)
      m_pObject->DrawLines(pDC, this, m_nFirstShown, std::min(m_nTotalPoints - m_nFirstShown, m_nShownCount));
    DrawCursor(pDC, 0);
  } else {
    DrawIndicatorTitle(pDC);
  }
}

// Null means the usual rise and fall colours. For an overlaid K-line object its own colour comes
// first; failing that, the second record of a comparison page takes the compared security's
// colour.
const ColorItem* CDrawTechKLine::GetOverlayBarColour() const {
  if (!HasStyle(FIGSTYLE_OVERLAY) || !m_pObject || !m_pObject->IsKLineObject()) return nullptr;
  if (const ColorItem* pOwn = m_pObject->GetOverlayColour()) return pOwn;
  const CCutTechAnalysis* pPage = GetPage();
  return pPage && pPage->IsComparePage() && m_pRecord && m_pRecord == pPage->GetRecord(1) ? ComparedSecurityColour()
                                                                                          : nullptr;
}

void CDrawTechKLine::DrawCursor(CDC* pDC, int nOffset) {
  if (!pDC || !m_pObject) return;
  // A security drawn in a colour of its own is named in the title in that colour (its
  // object, made again with every main-chart type, would read "KLINE" in the caption colour).
  if (const ColorItem* pOverlay = GetOverlayBarColour()) {
    FormulaLink& link = m_pObject->GetLink();
    link.colour = *pOverlay;
    if (const StockRecord* pStock = m_pRecord ? FindStockByCode(&m_pRecord->GetKey(), FALSE) : nullptr) {
      link.altCaption = pStock->GetName();
      link.SetFlags(LINK_ALT_CAPTION);
    }
  }
  // Without a cursor the title describes the newest bar. That bar is kept in m_nDrawnCursor, and
  // the place DrawTitle returns in m_nTitleEnd.
  int nBar = m_nCursor >= 0 ? m_nCursor : m_nTotalPoints - 1;
  m_nTitleEnd = m_pObject->DrawTitle(pDC, this, nBar, 0, nOffset + m_nCursorLabelOffset);
  m_nDrawnCursor = nBar;
}

void CDrawTechKLine::DrawCornerButtons(CDC* pDC) {
  CImageList* pImages = GetPublicData()->m_pPictureList;
  if (!pImages || !pDC) return;
  // The icons are set from the right edge leftwards in steps of 16 pixels, so the first in the
  // list stands outermost.
  int x = PainterOf(this)->GetDrawRect().right - 16;
  for (int nIcon : {27, 59, 58, 57}) {
    pImages->Draw(pDC, nIcon, CPoint(x, 0), ILD_TRANSPARENT);
    x -= 16;
  }
}

void CDrawTechKLine::DrawCostPanel(CDC* pDC) {
  CCutTechAnalysis* pPage = GetPage();
  FigureDataRecord* pData = pPage ? pPage->GetRecord(0) : nullptr;
  // Null without a device context, a record or bars. Once this lock succeeds, the code must reach
  // the unlock below, so no return may be put in between.
  const KLineRecord* pBars = pDC && pData ? pData->LockKLines() : nullptr;
  if (!pBars) return;
  CostDistState& state = pPage->GetCostState();
  // The separate cost pane borrows the main figure's value range, so that its rows stand for the
  // same prices as the bars there.
  if (m_wPaneFlags & PANE_COST)
    if (CDrawTechKLine* pMain = pPage->GetMainFigure())
      PainterOf(this)->SetValueRange(pMain->GetLower(), pMain->GetUpper(), 0, 0, 1, m_nDecimals, -1);
  const StockRecord* pStock = pPage->GetStockRecord();
  const StockKey* pKey = pStock ? &pStock->m_Key : nullptr;
  // The rows follow the plot's current value range: computed for every drawing.
  ComputeCostDistribution(PainterOf(this), pBars, pData->GetCount(), &state, CostTurnoverBase(pKey), pPage->GetCostBar());
  // The drawing below reads the computed state and no longer the bars, so the lock ends here.
  pData->UnlockKLines();
  const double dShares = pKey ? GetCirculatingShares(GetFinanceData(pKey), pKey) : FINANCE_INVALID_VALUE;
  DrawCostDistribution(PainterOf(this), pDC, state, m_rcCurrent, dShares);
}

// pKindState must point to a KLineKindState, whose flags are changed here. nFrom counts in the
// records while positions count from the window's start, so it has to be the first shown bar for
// the two to match.
void CDrawTechKLine::DrawKLineBars(CDC* pDC, void* pKindState, int nFrom, int nCount) {
  if (!pDC || !m_pRecords || nFrom < 0 || nCount <= 0 || m_XTable.empty()) return;
  auto* pState = static_cast<KLineKindState*>(pKindState);
  // Passes the style bit that DrawOffscreen sets on to the painter as the top bit of the state's
  // flags.
  if (m_dwStyle & 0x8000000) pState->flags |= (INT32)0x80000000;
  const ColorItem *pRiseLine = FindPainterColour(kPaneRiseLine), *pFallLine = FindPainterColour(kPaneFallLine);
  const ColorItem *pRiseFill = FindPainterColour(kPaneRiseFill), *pFallFill = FindPainterColour(kPaneFallFill);
  if (const ColorItem* pOverlay = GetOverlayBarColour()) {
    pState->flags |= 0x2000;
    // One colour stands in for all four, so rising and falling bars of an overlay are no longer
    // told apart by colour.
    pRiseLine = pFallLine = pRiseFill = pFallFill = pOverlay;
  }
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->DrawKLineRecords(pState, m_XTable.data(), 0, (int)m_XTable.size(), m_pRecords, nFrom,
                               std::min(nCount, m_nShownCount), (int)m_fBodyWidth, pRiseLine, pFallLine, pRiseFill,
                               pFallFill);
  PainterOf(this)->EndDraw(pDC);
}

// pValues is indexed by bar from the start of the data, and nFrom should be the first shown bar,
// as its value is drawn at the window's first position.
void CDrawTechKLine::DrawFormulaLine(DWORD dwStyle, CDC* pDC, const ColorItem& pen, const SeriesValue* pValues,
                                     int nFrom, int nCount, int nLineIndex) {
  if (!pDC || !pValues || nCount <= 0 || m_XTable.empty()) return;
  const ColorItem *pRiseLine = FindPainterColour(kPaneRiseLine), *pFallLine = FindPainterColour(kPaneFallLine);
  const ColorItem *pRiseFill = FindPainterColour(kPaneRiseFill), *pFallFill = FindPainterColour(kPaneFallFill);
  // The painter addresses values and bar positions by one index: the shown window's values
  // start at the first shown bar, and the rise test reads the records from there on.
  if (nFrom < 0) return;
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->DrawFormulaLine(dwStyle, m_XTable.data(), 0, (int)m_XTable.size(), pValues + nFrom, 0,
                              std::min(nCount, m_nShownCount), (int)m_fBodyWidth, &pen, pRiseLine, pFallLine,
                              pRiseFill, pFallFill, nLineIndex, nullptr, nFrom);
  PainterOf(this)->EndDraw(pDC);
}

// Returns the bar's index in the data, or -1 for a miss: with a first shown bar of 400, a hit on
// position 12 gives 412.
int CDrawTechKLine::HitTestKLineBars(POINT point, int nIndex, DWORD dwFlags) {
  if (!m_pRecords || nIndex < 0 || m_nFirstShown < 0) return -1;
  // As in the drawing: the window's records from its first bar at the window's positions (the
  // positions are those of the shown bars); the answer is the bar.
  const int nShown = std::min(m_nTotalPoints, m_nFirstShown + m_nShownCount) - m_nFirstShown;
  const int nHit = PainterOf(this)->HitTestKLineRecords(dwFlags | 0x80, point, m_XTable.data(), 0, (int)m_XTable.size(),
                                                   m_pRecords + m_nFirstShown, 0, nShown, (int)m_fBodyWidth, 0);
  return nHit < 0 ? -1 : m_nFirstShown + nHit;
}

int CDrawTechKLine::HitTestFormulaLine(DWORD dwStyle, POINT point, const SeriesValue* pValues, int nFrom, int nCount,
                                       int nLineIndex) {
  if (!m_pRecords || !pValues || nFrom < 0 || m_nFirstShown < 0) return -1;
  // As in the drawing: the window's values and records from its first bar; the answer is the bar.
  const int nHit = PainterOf(this)->HitTestFormulaLine(dwStyle, point, m_XTable.data(), 0, (int)m_XTable.size(),
                                                  pValues + nFrom, 0, std::min(nCount, m_nShownCount),
                                                  m_pRecords + nFrom, (int)m_fBodyWidth, nLineIndex, 0, nullptr);
  return nHit == -1 ? -1 : nFrom + nHit;
}

// Recomputes the range over at most nLimit bars, sets it in the painter and draws frame, lines and
// title. A factor of -1 means not given: the limits then stay unscaled.
void CDrawTechKLine::DrawIndicatorLines(CDC* pDC, CViewObject* pView, CKPMinuteFigure*, BOOL bNoFrame, int nLimit,
                                        double dFactor1, double dFactor2, double dFactor3) {
  if (!pDC || !m_pObject) return;
  const int n = std::min({m_nTotalPoints - m_nFirstShown, m_nShownCount, nLimit});
  if (n > 0) m_pObject->CalcRange(this, 0, n, 0);
  double dLower = m_pObject->GetGroupLowest().value, dUpper = m_pObject->GetGroupHighest().value;
  if (dFactor1 != -1) dUpper *= dFactor1;
  if (dFactor2 != -1) dLower *= dFactor2;
  // Cuts a span of 1 or more to a whole number by lowering the top: from 2.25 to 9.75 the span of
  // 7.5 becomes 7 and the top 9.25.
  if (dUpper - dLower >= 1) dUpper = dLower + (double)(INT64)(dUpper - dLower);
  PainterOf(this)->SetValueRange(dLower, dUpper, m_dStep, 0, 1, m_nDecimals, dFactor3 == -1 ? -1 : (int)dFactor3);
  PainterOf(this)->BeginDraw(pDC);
  if (!bNoFrame) {
    PainterOf(this)->DrawGrid();
    PainterOf(this)->DrawFrame(0);
  }
  PainterOf(this)->EndDraw(pDC);
  if (m_pObject->HoldsValues() && n > 0) m_pObject->DrawLines(pDC, this, m_nFirstShown, n);
  DrawCursor(pDC, 0);
  (void)pView;
}

// Draws a dotted line where the page reports a label change, down to the bottom of the whole
// figure and not just of the plot.
void CDrawTechKLine::DrawTimeGrid(CDC* pDC) {
  CCutTechAnalysis* pPage = GetPage();
  if (!pDC || !pPage || !m_pRecords || m_XTable.empty()) return;
  // At least 1, so that the loop moves on even when bars are narrower than a pixel.
  const int nStep = std::max(1, (int)m_fBarWidth);
  const int nEnd = std::min(m_nTotalPoints, m_nFirstShown + m_nShownCount);
  const ColorItem grid = PainterOf(this)->GetVGridColour();
  int nLastX = 0;
  for (int i = m_nFirstShown; i < nEnd;) {
    const int nNext = pPage->NextLabelChange(i, nEnd);
    // Leaving here also keeps the index into m_XTable below within the shown bars.
    if (nNext < 0 || nNext >= nEnd) break;
    const int x = (int)m_XTable[(size_t)(nNext - m_nFirstShown)].x;
    // Lines closer than 20 pixels to the last one drawn are left out, which keeps narrow bars from
    // filling the pane with lines.
    if (x - nLastX >= 20) {
      PainterOf(this)->BeginDraw(pDC);
      PainterOf(this)->DrawDottedLine(x, m_rcLayout.top, x, m_rcCurrent.bottom, 3, &grid);
      PainterOf(this)->EndDraw(pDC);
      nLastX = x;
    }
    // The search goes on past the change by the step: after a change at bar 110 and a bar width of
    // 5 it resumes at 115.
    i = nNext + nStep;
  }
}

// Borrows the pane to draw the bars around nCentre into another rectangle, then puts everything
// back. State that the layout or Draw changes has to be saved here too, or the pane on screen
// would show the borrowed values.
void CDrawTechKLine::DrawOffscreen(CDC* pDC, int nCentre, const RECT& rect) {
  if (!pDC) return;
  const CRect rcOld = m_rcCurrent;
  const int nOldLevel = m_nScaleLevel;
  const int nOldFirst = m_nFirstShown;
  const float fOldBar = m_fBarWidth, fOldBody = m_fBodyWidth;
  const DWORD dwOldStyle = m_dwStyle;
  // Set before any layout: it stops RecalAxisScalePos from changing margins and first bar, and
  // KeepZoomAnchor from moving the window.
  m_cOffscreen = 1;
  AddStyle(0x8000000);
  m_rcCurrent = rect;
  // The painter maps plot pixels of the borrowed rectangle, not those of the pane.
  LayOutPainter(rect);
  // Level 8 means bars of 8 pixels, or of 100 when the page uses the second table.
  SetScaleLevel(8, nullptr, nullptr, -1);
  // Puts the wanted bar in the middle: with 31 shown and a centre of 100 the window starts at 85.
  const int nFirst = nCentre - (m_nShownCount - 1) / 2;
  SetFirstIndex(nullptr, nFirst);
  Recompute(nullptr, m_nFirstShown, 0);
  Draw(pDC, 0);
  // The pane's own layout again: its widths as they were (a level's or a zoom's), its columns,
  // its first bar and its value range.
  m_rcCurrent = rcOld;
  m_dwStyle = dwOldStyle;
  // Cleared before the layout below, so that this one sets the painter's margins for the pane
  // again.
  m_cOffscreen = 0;
  LayOutPainter(rcOld);
  m_nScaleLevel = nOldLevel;
  m_fBarWidth = fOldBar;
  m_fBodyWidth = fOldBody;
  RecalAxisScalePos();
  // Follows the layout because that may itself move the first bar; the value range is then
  // computed for the restored window.
  SetFirstIndex(nullptr, nOldFirst);
  Recompute(nullptr, m_nFirstShown, 0);
}

// ---- What the page asks ----

void CDrawTechKLine::GetPriceFormat(int* pUnit, int* pDecimals) {
  // The figure's own security comes before the page's. Without either, or with values out of
  // range, the unit is 1000 and the decimals 2; both pointers must be valid.
  const StockRecord* pStock = GetStockRecord();
  if (!pStock)
    if (CCutTechAnalysis* pPage = GetPage()) pStock = pPage->GetStockRecord();
  const int nUnit = pStock ? GetPriceUnit(pStock) : 0;
  *pUnit = nUnit > 0 ? nUnit : 1000;
  *pDecimals = pStock ? GetStockPriceDecimals(pStock) : 2;
  if (*pDecimals < 0 || *pDecimals > 6) *pDecimals = 2;
}

// The pane keeps ownership: Init and the destructor delete the object, so the pointer must not be
// held across them.
CFigureAnalysisObject* CDrawTechKLine::GetAnalysisObject() { return m_pObject; }

// A record leads to its owner page, and the parent is asked only when there is no record at all.
// The result is null when that object is not a CCutTechAnalysis, so callers have to test it.
CCutTechAnalysis* CDrawTechKLine::GetPage() const {
  FigureDataRecord* pData = m_pPageData ? m_pPageData : m_pRecord;
  if (pData) return dynamic_cast<CCutTechAnalysis*>(pData->GetOwnerPage());
  return dynamic_cast<CCutTechAnalysis*>(m_pParent);
}

// A pane without a page counts as a daily one.
int CDrawTechKLine::GetPeriod() const {
  const CCutTechAnalysis* pPage = GetPage();
  return pPage ? pPage->m_nPeriod : PERIOD_DAY;
}

int CDrawTechKLine::OnTechCommand(LPARAM, LPARAM, int) { return 0; }

// Kind 0 from bar 0 hands over the whole series, while a push names the first bar that changed.
void CDrawTechKLine::CalcIndicatorValues() { TakeRecordBars(0, 0); }

void CDrawTechKLine::TakePushedBars(int nFirstChanged) { TakeRecordBars(PANE_BLOCK_PUSHED, nFirstChanged); }

void CDrawTechKLine::TakeRecordBars(WORD wKind, int nFirstChanged) {
  // The figure's own record: an overlay's bars are already laid on the main dates.
  FigureDataRecord* pRecord = m_pRecord ? m_pRecord : m_pPageData;
  if (!pRecord) return;
  // A figure that was given no page data adopts its own record, which the compressed layout needs
  // for its bar count.
  if (!m_pPageData) m_pPageData = pRecord;
  // The K-line values are in the security's price units, the formula series in prices.
  int nUnit = 1000, nDecimals = 2;
  GetPriceFormat(&nUnit, &nDecimals);
  SetValueFormat(nUnit, nDecimals);
  const KLineRecord* pBars = pRecord->LockKLines();
  const int nCount = pBars ? pRecord->GetCount() : 0;
  pRecord->UnlockKLines();
  // With no bars the old record pointer must go along with the count, so that drawing and hit
  // tests stop at their null checks.
  if (nCount <= 0) {
    m_pRecords = nullptr;
    SetTotalPoints(0);
    if (m_pView) m_pView->RedrawObject(this);
    return;
  }
  PaneDataBlock block;
  block.kind = wKind;
  block.count = nCount;
  block.firstChanged = nFirstChanged;
  block.records = pBars;
  SetData(block, m_pView, FALSE);
}

// Only stores the two values; no object is bound and nothing is redrawn here.
void CDrawTechKLine::SetExpression(const void* pExpression, WORD wStyle) {
  m_pExpression = pExpression;
  m_wExpressionStyle = wStyle;
}

void CDrawTechKLine::SetRecord(FigureDataRecord* pRecord, SHORT nId) {
  m_pRecord = pRecord;
  m_nRecordId = nId;
  // Page data already set stays, so a later record can differ from it. BindPageData below replaces
  // both and loads the bars at once.
  if (!m_pPageData) m_pPageData = pRecord;
}

void CDrawTechKLine::BindPageData(FigureDataRecord* pRecord) {
  m_pRecord = m_pPageData = pRecord;
  if (pRecord) {
    CalcIndicatorValues();
    return;
  }
  m_pRecords = nullptr;
  SetTotalPoints(0);
  if (m_pView) m_pView->RedrawObject(this);
}

// Gives the bars of the page's main record when there is one, else those of the figure's own. A
// pane holds one such lock at a time, as the former one is released first; the count is 0 when
// null is returned.
const KLineRecord* CDrawTechKLine::LockKLineData(int* pCount) {
  UnlockKLineData();
  FigureDataRecord* pRecord = m_pRecord;
  if (pRecord) {
    if (auto* pPage = dynamic_cast<CCutTechAnalysis*>(pRecord->GetOwnerPage()))
      if (FigureDataRecord* pMain = pPage->GetRecord(0)) pRecord = pMain;
  }
  const KLineRecord* pBars = pRecord ? pRecord->LockKLines() : nullptr;
  if (pCount) *pCount = pBars ? pRecord->GetCount() : 0;
  // Remembers the record actually locked, which may be the main one and not m_pRecord, so that the
  // unlock reaches the right one.
  if (pBars) m_pLocked = pRecord;
  return pBars;
}

// May be called without a lock or twice in a row: the pointer is cleared, so one lock is released
// once.
void CDrawTechKLine::UnlockKLineData() {
  if (m_pLocked) m_pLocked->UnlockKLines();
  m_pLocked = nullptr;
}
