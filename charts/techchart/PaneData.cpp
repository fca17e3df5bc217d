// The pane's data, window of bars, value range and recomputation, and the value and date
// helpers shared with the formula engine and other charts.
#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/KLineTime.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/KPDataSource.h"

namespace {
// The view-object state bit of the K-line shift mode.
constexpr DWORD kShiftMode = 0x8000;
}  // namespace

// Tests run from narrow to wide, so their order matters: 0x4010 passes the first mask and gives
// 120, 0x4100 falls through to 30, 0x5900 gives 120 and the other 0x5xxx types 240. No stock
// counts as 30.
int GetTimeGridInterval(const StockRecord* pStock) {
  if (!pStock) return 30;
  const WORD w = pStock->m_Key.m_wMarketType;
  if ((w & 0xFF0F) == 0x4000) return 120;
  if (w >= 0x9000) return 240;
  if ((w & 0xF000) != 0x5000) return 30;
  if (w == 0x5900) return 120;
  return 240;
}

// A pane that is not attached to a view is never in shift mode.
BOOL CDrawTechKLine::InShiftMode() const { return m_pView && m_pView->TestStateFlags(kShiftMode); }

// The end is exclusive and stops at the data: 10 bars shown from bar 95 of 100 end at 100.
int CDrawTechKLine::WindowEnd() const { return std::min(m_nTotalPoints, m_nFirstShown + m_nShownCount); }

void CDrawTechKLine::NormaliseRange() {
  // Spans below one unit (an oscillator of a stock, a tight band) keep their bounds.
  const double dSpan = m_dTop - m_dBottom;
  // A wider span is cut to whole units above the bottom, so 10 to 20.7 becomes 10 to 20. The upper
  // limit keeps the conversion to a 64-bit integer within its range.
  if (dSpan >= 1 && dSpan < 4.0e18) m_dTop = m_dBottom + (double)(INT64)dSpan;
  // The value of one pixel row. Without rows the former step stays, which avoids a division by
  // zero.
  if (m_nRows > 0) m_dStep = (m_dTop - m_dBottom) / m_nRows;
}

void CDrawTechKLine::TakeObjectRange() {
  if (!m_pObject) return;
  // These are the results of the object's last CalcRange, so that must have run over the wanted
  // bars first.
  m_dTop = m_pObject->GetGroupHighest().value;
  m_dBottom = m_pObject->GetGroupLowest().value;
}

// In shift mode the object measures the whole data, since the pane can then be moved beyond the
// extremes of the bars shown.
void CDrawTechKLine::ObjectRangeOverWindow(int nMode) {
  if (!m_pObject) return;
  if (InShiftMode())
    m_pObject->CalcRange(this, 0, m_nTotalPoints, nMode);
  else
    m_pObject->CalcRange(this, std::max(m_nFirstShown, 0), WindowEnd(), nMode);
}

// Hands out one source object that is created at the first call and reused afterwards. It is
// prepared again when a block has marked it stale or when the records no longer match those it was
// built from; without records the result is null.
CKPDataSource* CDrawTechKLine::PrepareDataSource() {
  const KLineRecord* pRecords = m_pRecords;
  const int nCount = m_nTotalPoints;
  if (!pRecords || nCount <= 0) return nullptr;
  if (!m_pSource) m_pSource = new CKPDataSource;
  // A cheap sign that the last bar has moved without a change of address or count. A change in
  // older bars does not show here and has to come through m_bSourceStale.
  const DWORD dwLast = pRecords[nCount - 1].m_dwTime ^ (DWORD)pRecords[nCount - 1].m_lClose ^
                       (DWORD)pRecords[nCount - 1].m_lVolume;
  // The series are prepared whole and each converted when the formulas first read it: a
  // pane reads a few of them. After pushed blocks only the bars from the first changed one
  // are converted again.
  if (m_bSourceStale || pRecords != m_pSourceRecords || nCount != m_nSourceCount || dwLast != m_dwSourceLast) {
    int nUnit = 1000, nDecimals = 2;
    GetPriceFormat(&nUnit, &nDecimals);
    // The partial way is taken for a stale source with some unchanged bars in front; when it is
    // refused, or the mismatch was found only by the comparison above, the whole series is
    // prepared.
    if (!m_bSourceStale || m_nSourceUnchanged <= 0 ||
        !m_pSource->PrepareSeriesFrom(pRecords, nCount, std::min(m_nSourceUnchanged, nCount), nUnit, nDecimals))
      m_pSource->PrepareSeries(pRecords, nCount, 1, 1, 0, nUnit, nDecimals);
    m_pSourceRecords = pRecords;
    m_nSourceCount = nCount;
    m_dwSourceLast = dwLast;
  }
  m_bSourceStale = FALSE;
  // From here on the source matches all the records, and the next block lowers this count again.
  m_nSourceUnchanged = nCount;
  return m_pSource;
}

// ---- Data ----

void CDrawTechKLine::SetTotalPoints(int nCount) {
  // The analysis object must know the new count before it computes. With no bars the cursor is
  // dropped and the object's range is reset over an empty stretch.
  m_nTotalPoints = std::max(nCount, 0);
  if (m_nTotalPoints == 0) m_nCursor = -1;
  if (m_pObject) {
    m_pObject->SetBarCount(m_nTotalPoints);
    if (m_nTotalPoints == 0) m_pObject->CalcRange(this, 0, 0, 0);
  }
}

// The kept results are invalidated before the new records are computed. A full block then sets the
// window or range anew, while a pushed one may widen the range but never narrows it, so that most
// pushes repaint a small part. A block without bars changes nothing.
void CDrawTechKLine::SetData(const PaneDataBlock& block, CViewObject* pView, BOOL bAppend) {
  if (block.count == 0) return;
  const BOOL bPushed = block.kind == PANE_BLOCK_PUSHED;
  // The series are built again for every block, even for records at the old address with
  // the same last bar (an adjustment of the older bars, a push of bars before the last):
  // a pushed block keeps the bars before its first changed one, any other block none.
  const int nUnchanged = bPushed ? std::clamp(block.firstChanged, 0, block.count) : 0;
  // While the source is still stale from an earlier block the smaller count holds: pushes that
  // leave 95 and then 98 bars untouched, with no reading between them, keep 95.
  m_nSourceUnchanged = m_bSourceStale ? std::min(m_nSourceUnchanged, nUnchanged) : nUnchanged;
  m_bSourceStale = TRUE;
  // A full block passes -1, which no kept scan can satisfy; a pushed one spares the scans that end
  // before its first changed bar.
  ForgetRecordScans(bPushed ? nUnchanged : -1);
  if (m_pObject) m_pObject->SetUnchangedBars(nUnchanged);
  m_pRecords = block.records;
  // The cursor must not point past the end of a shorter block.
  if (m_nCursor >= block.count) m_nCursor = -1;
  const int nOldCount = m_nTotalPoints;
  const BOOL bChanged = block.count != nOldCount;
  if (bChanged) {
    SetTotalPoints(block.count);
    if (m_pObject && bPushed) {
      // When bars are appended the last five are computed again, such as 96 to 100 of 101;
      // otherwise the work starts at the first changed bar, held inside the block.
      const int nFrom = bAppend ? std::max(block.count - 5, 0) : std::clamp(block.firstChanged, 0, block.count - 1);
      m_pObject->Compute(nullptr, nFrom, block.count, nullptr, this);
    }
  } else if (m_pObject && bPushed) {
    // From the first shown bar, and from an earlier changed one too: the lines off the window
    // are read once the reader scrolls there.
    const int nFrom = std::min(m_nFirstShown, block.firstChanged);
    m_pObject->Compute(nullptr, std::clamp(nFrom, 0, block.count - 1), block.count, nullptr, this);
  }
  if (m_pObject && !bPushed)
    m_pObject->Compute(nullptr, std::clamp(block.firstChanged, 0, block.count - 1), block.count, nullptr, this);
  if (!bPushed) {
    // A block changed from its first bar and of another length counts as new data, so the window
    // has to be placed again. In the other case it stays and only the range is renewed.
    if (block.firstChanged == 0 && bChanged) {
      int nFirst = m_nFirstShown;
      // -1 means that no position is waiting, and the window goes to the end: 200 bars with 50
      // shown start at 150. A waiting position is used once there are enough bars behind it and is
      // then cleared; until then the window keeps its start.
      if (m_nPendingFirst == -1) {
        nFirst = block.count - m_nShownCount;
      } else if (m_nPendingFirst <= block.count - m_nShownCount) {
        nFirst = m_nPendingFirst;
        m_nPendingFirst = -1;
      }
      SetFirstIndex(pView, nFirst);
    } else {
      ObjectRangeOverWindow(0);
      TakeObjectRange();
      NormaliseRange();
      m_rcDrawn = m_rcCurrent;
      if (pView) pView->RedrawObject(this);
    }
    return;
  }
  // A push: only the last bars change, unless the range has to widen. The range is that of
  // the bars shown: a new bar inside the window counts, bars beyond it do not.
  const double dOldTop = m_dTop, dOldBottom = m_dBottom;
  if (m_pObject) {
    if (InShiftMode())
      m_pObject->CalcRange(this, 0, m_nTotalPoints, 0);
    else if (m_nFirstShown >= 0 && m_nFirstShown < WindowEnd())
      m_pObject->CalcRange(this, m_nFirstShown, WindowEnd(), 0);
    TakeObjectRange();
    // Compared as it would be shown: normalised like the old range.
    NormaliseRange();
  }
  // An empty rectangle marks that the scale has not changed; the test further down then picks the
  // small area to repaint.
  m_rcDrawn.SetRectEmpty();
  // The new extremes fit the old scale, which is put back unchanged, so the bars already painted
  // keep their places.
  if (m_dTop <= dOldTop && m_dBottom >= dOldBottom) {
    m_dTop = dOldTop;
    m_dBottom = dOldBottom;
  } else {
    // The scale grows to hold both ranges: 10 to 20 with a new 12 to 25 becomes 10 to 25. The
    // other bars move with it, so the whole pane is repainted.
    m_dTop = std::max(m_dTop, dOldTop);
    m_dBottom = std::min(m_dBottom, dOldBottom);
    NormaliseRange();
    m_rcDrawn = m_rcCurrent;
  }
  const int nRel = m_nTotalPoints - m_nFirstShown;
  // With 50 bars shown, 60 or more from the window's start mean that the reader has scrolled back,
  // and the window stays. Between 51 and 59 it follows to the newest bar.
  if (nRel - 10 >= m_nShownCount) {
    if (pView) pView->RedrawObject(this);
  } else if (nRel > m_nShownCount) {
    SetFirstIndex(pView, m_nTotalPoints - m_nShownCount);
  } else {
    if (m_rcDrawn.IsRectEmpty()) {
      CRect rc = GetBarRangeRect(std::max(nRel - 10, 0), nRel);
      // The rectangle runs between bar centres, so it is widened by a body's width to take in the
      // outer halves of the end bars.
      rc.InflateRect((int)std::ceil(m_fBodyWidth), 0);
      m_rcDrawn = rc;
    }
    if (pView) pView->RedrawObject(this);
  }
}

void CDrawTechKLine::SetFirstIndex(CViewObject* pView, int nIndex) {
  nIndex = std::max(nIndex, 0);
  // Without bars this gives -1, which the test below treats as nothing to measure.
  nIndex = std::min(nIndex, m_nTotalPoints - 1);
  m_nFirstShown = nIndex;
  // The painter keeps its own copy of the first bar and must have it before the redraw.
  PainterOf(this)->SetHorizontalRange(m_nFirstShown, -1, -1, -1, -1, -1, -1);
  // A plain pane, or one without an object, moves its window but keeps its value range.
  if (!m_pObject || (m_wPaneFlags & PANE_PLAIN) || m_nFirstShown < 0) {
    if (pView) pView->RedrawObject(this);
    return;
  }
  if (!InShiftMode()) {
    m_pObject->CalcRange(this, m_nFirstShown, WindowEnd(), 0);
    TakeObjectRange();
    NormaliseRange();
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
    return;
  }
  m_pObject->CalcRange(this, m_nFirstShown, WindowEnd(), 0);
  // The extremes of the window are copied before the second CalcRange replaces them with those of
  // the whole data. SetFixedRange needs both: the window's as the scale and the whole range to
  // count the pan steps.
  const SeriesValue low = m_pObject->GetGroupLowest(), high = m_pObject->GetGroupHighest();
  m_pObject->CalcRange(this, 0, m_nTotalPoints, 0);
  SetFixedRange(low, high, 0);
}

void CDrawTechKLine::Recompute(CViewObject* pView, int nIndex, int nChange) {
  if (!m_pObject) return;
  switch (nChange) {
    case RECOMPUTE_RANGE:
      m_pObject->CalcRange(this, std::max(m_nFirstShown, 0), WindowEnd(), 0);
      break;
    case RECOMPUTE_PAN:
      if (m_nPanSteps) {
        // nIndex is a distance in pixel rows here. An offset of 120.4 moved by 5 becomes 115.4,
        // which rounds to 115 and with a step of 0.5 gives a pan value of 57.5.
        m_fPanOffset1 -= (float)nIndex;
        m_fPanOffset2 -= (float)nIndex;
        const float f = (TechChartOptions() & TECHOPT_PAN_FIRST_OFFSET) ? m_fPanOffset1 : m_fPanOffset2;
        m_dPanValue = std::round(f) * m_dStep;
      }
      break;
    case RECOMPUTE_PAN_ONE:
      if (m_nPanSteps) {
        // This moves the offset that is not in use under the current option, so the pan value
        // stays as it is.
        if (TechChartOptions() & TECHOPT_PAN_FIRST_OFFSET)
          m_fPanOffset2 -= (float)nIndex;
        else
          m_fPanOffset1 -= (float)nIndex;
      }
      break;
    case RECOMPUTE_DRAG_A:
    case RECOMPUTE_DRAG_B:
    case RECOMPUTE_DRAG_ALL:
      // Dragging the window is the zoom operations' own; here only the range follows.
      if (nIndex) {
        const int nDelta = (TechChartOptions() & TECHOPT_RIGHT_ALIGNED) ? nIndex : -nIndex;
        // The option reverses the direction of the drag. The null view keeps SetFirstIndex from
        // redrawing.
        SetFirstIndex(nullptr, m_nFirstShown + nDelta);
      }
      break;
    case RECOMPUTE_FIX_ALL:
    case RECOMPUTE_FIX_WINDOW: {
      // RECOMPUTE_FIX_ALL skips this and fixes the scale to the range that the object already
      // holds.
      if (nChange == RECOMPUTE_FIX_WINDOW) m_pObject->CalcRange(this, std::max(m_nFirstShown, 0), WindowEnd(), 0);
      const SeriesValue low = m_pObject->GetGroupLowest(), high = m_pObject->GetGroupHighest();
      m_pObject->CalcRange(this, 0, m_nTotalPoints, 0);
      SetFixedRange(low, high, 0);
      break;
    }
    default:
      // Here nIndex is the new first bar, held inside the data; with no bars it becomes -1, which
      // the range calls below raise to 0.
      m_nFirstShown = std::min(std::max(nIndex, 0), m_nTotalPoints - 1);
      PainterOf(this)->SetHorizontalRange(m_nFirstShown, -1, -1, -1, -1, -1, -1);
      // The object's range follows the window, but the pane's own top and bottom stay.
      if (nChange == RECOMPUTE_WINDOW_ONLY) {
        m_pObject->CalcRange(this, std::max(m_nFirstShown, 0), WindowEnd(), 0);
      } else if (HasStyle(FIGSTYLE_OVERLAY)) {
        m_pObject->CalcRange(this, std::max(m_nFirstShown, 0), WindowEnd(), 0);
        const SeriesValue low = m_pObject->GetGroupLowest(), high = m_pObject->GetGroupHighest();
        m_pObject->CalcRange(this, 0, m_nTotalPoints, 0);
        SetFixedRange(low, high, 0);
      } else {
        m_pObject->CalcRange(this, std::max(m_nFirstShown, 0), WindowEnd(), 0);
        TakeObjectRange();
        NormaliseRange();
      }
      break;
  }
  // Done after the switch because the cases may have moved the window.
  m_pObject->CalcWindowExtras(this, std::max(m_nFirstShown, 0), WindowEnd());
  // Codes 0 and 5 to 11 are not redrawn here.
  if (nChange && (nChange < 5 || nChange > 11)) {
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
  }
}

// Sets the scale from the given bounds and derives from it how far the pane can be panned. A
// result of 0 means that panning is not possible; apart from the first test the scale may already
// have changed by then.
int CDrawTechKLine::SetFixedRange(const SeriesValue& lower, const SeriesValue& upper, int nChange) {
  if (!m_pObject || m_rcLayout.Height() == 0) return 0;
  if (nChange == RECOMPUTE_PAN_ONE) return 1;
  m_nPanSteps = 0;
  m_fPanOffset1 = m_fPanOffset2 = 0;
  m_dPanValue = 0;
  m_dBottom = lower.value;
  m_dTop = upper.value;
  // Bounds of 100 and 200 over 200 rows give a step of 0.5. If the whole data spans 50 to 300,
  // there are 250 / 0.5 = 500 pan steps.
  m_dStep = (upper.value - lower.value) / m_rcLayout.Height();
  if (m_dStep == 0) return 0;
  const double dSpan = m_pObject->GetGroupHighest().value - m_pObject->GetGroupLowest().value;
  m_nPanSteps = (int)(dSpan / m_dStep);
  if (m_nPanSteps == 0) return 0;
  // The offsets are the bounds counted in steps: 200 for the lower and 200 + 200 = 400 for the
  // upper in the same example, so the pan value starts at 100 or 200, depending on the option.
  m_fPanOffset1 = (float)(lower.value / m_dStep);
  m_fPanOffset2 = (float)m_rcLayout.Height() + m_fPanOffset1;
  const float f = (TechChartOptions() & TECHOPT_PAN_FIRST_OFFSET) ? m_fPanOffset1 : m_fPanOffset2;
  m_dPanValue = std::round(f) * m_dStep;
  return 1;
}

int CDrawTechKLine::SetAnalysisObject(CTechAnalysisObj* pObject, CViewObject* pView, int, int) {
  if (!pObject) return 0;
  // The pane owns its object: the old one is deleted here unless the same object is set again, and
  // the caller must not delete the new one.
  if (pObject != m_pObject) delete m_pObject;
  m_pObject = pObject;
  // The pane now shows this formula: the next step through the list, the same choice again
  // and the saved indicator set go by its name.
  if (!pObject->GetLink().name.IsEmpty()) m_strIndicator = pObject->GetLink().name;
  SetTitleText(pObject->GetLink().name);
  pObject->SetOwnerFigure(this);
  // The count itself does not change; the call passes it on to the new object, which needs it
  // before Compute.
  SetTotalPoints(m_nTotalPoints);
  if (m_nTotalPoints > 0) pObject->Compute(nullptr, 0, m_nTotalPoints, nullptr, this);
  ObjectRangeOverWindow(0);
  TakeObjectRange();
  NormaliseRange();
  m_rcDrawn = m_rcCurrent;
  if (pView) pView->RedrawObject(this);
  return 1;
}

void CDrawTechKLine::ToggleFormula(LPCSTR pszName, const void* pExpression) {
  // Choosing the formula that is already shown removes it. The window, the data and the remembered
  // indicator name stay.
  if (m_pObject && pExpression && m_pObject->FindExpression() == pExpression) {
    delete m_pObject;
    m_pObject = nullptr;
    if (m_pView) m_pView->RedrawObject(this);
    return;
  }
  delete m_pObject;
  // The name counts only when no expression is given. The new object is not computed or drawn
  // here, and if none can be made the old name is kept.
  m_pObject = CreateBoundAnalysisObj(pExpression ? nullptr : pszName, static_cast<const CExpression*>(pExpression), this);
  if (!m_pObject) return;
  m_strIndicator = m_pObject->GetLink().name;
}

void CDrawTechKLine::OnFormulaNotify(CDC*, UINT nMessage, const void* pExpression) {
  if (!m_pObject) return;
  // Windows returns the same number for the same text throughout a session, so the message can be
  // registered again at each call.
  const UINT nUpdate = ::RegisterWindowMessage("Compile Update Data");
  const BOOL bUpdate = nMessage == nUpdate || nMessage == nUpdate - 1;
  // Without an expression the call concerns colours only: a pane that is not an overlay takes the
  // inverse of the background for its title.
  if (!pExpression) {
    if (!HasStyle(FIGSTYLE_OVERLAY))
      if (ColorItem* pBack = FindPainterColour("\xCD\xBC\xD0\xCE\xB1\xB3\xBE\xB0")) m_pObject->GetLink().colour.colour = pBack->GetInverseColor();  // 图形背景
    return;
  }
  if (!m_pPageData) return;
  if (!bUpdate) {
    const auto* pFormula = static_cast<const CExpression*>(pExpression);
    // For other messages the object is first bound to the named formula; when that fails the
    // present lines stay untouched.
    if (!m_pObject->SetFormula(pFormula->GetName(), pFormula->type)) return;
  }
  SetTotalPoints(m_pPageData->GetCount());
  if (m_nTotalPoints > 0) m_pObject->Compute(nullptr, 0, m_nTotalPoints, nullptr, this);
  ObjectRangeOverWindow(bUpdate ? 2 : 0);
  TakeObjectRange();
  NormaliseRange();
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

void CDrawTechKLine::RecalculateAndRedraw(CViewObject* pView) {
  if (m_pObject && m_nTotalPoints > 0) {
    m_pObject->Compute(nullptr, 0, m_nTotalPoints, nullptr, this);
    ObjectRangeOverWindow(0);
    TakeObjectRange();
    NormaliseRange();
  }
  // The redraw happens even without an object or bars, so an emptied pane is repainted too.
  if (pView) pView->RedrawObject(this);
}

void CDrawTechKLine::RefreshRange(int nCode, CViewObject* pView) {
  if (nCode == -32000 && m_pActiveStudy) {
    RedrawIn(pView);
    return;
  }
  // When the parameters needed no adjustment the computed lines still hold, and nothing is done.
  if (!m_pObject || !m_pObject->AdjustParams()) return;
  if (m_nTotalPoints > 0) m_pObject->Compute(nullptr, 0, m_nTotalPoints, nullptr, this);
  // The range runs from the first shown bar to the last one held, not just to the end of the
  // window.
  if (m_nFirstShown >= 0 && m_nFirstShown < m_nTotalPoints) m_pObject->CalcRange(this, m_nFirstShown, m_nTotalPoints, 0);
  TakeObjectRange();
  NormaliseRange();
  if (pView) pView->RedrawObject(this);
}

void CDrawTechKLine::SetPaneValue(int nValue) {
  // Setting the same value again returns before the redraw.
  if (!m_pObject || m_pObject->GetOptionValue() == nValue) return;
  m_pObject->SetOptionValue(nValue);
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

BOOL CDrawTechKLine::IsShownObject() { return m_pObject && m_pObject->GetOptionValue() != 0 && IsVisible(); }

void CDrawTechKLine::MoveCursor(int nIndex, CViewObject* pView, CDC* pDC) {
  m_nCursor = nIndex;
  // The window moves just far enough to show the cursor: with 50 bars shown from 100, bar 160
  // moves the start to 160 - 50 + 1 = 111. A cursor of -1 does not scroll.
  if (nIndex >= 0 && nIndex < m_nFirstShown)
    SetFirstIndex(pView, nIndex);
  else if (nIndex >= m_nFirstShown + m_nShownCount && m_nShownCount > 0)
    SetFirstIndex(pView, nIndex - m_nShownCount + 1);
  if (m_rcCurrent.Height() > 0 && pDC) DrawCursor(pDC, m_nCursorLabelOffset);
  if (m_pObject && m_nTotalPoints > 0) {
    // The flag goes in as 1, and Compute sets it to -1 when the pane has to be redrawn for the new
    // cursor position.
    int nFlag = 1;
    m_pObject->Compute(nullptr, 0, m_nTotalPoints, &nFlag, this);
    if (nFlag == -1 && pView) pView->RedrawObject(this);
  }
}

void CDrawTechKLine::CalcOverlaySeries(CKPDataSource* pSource, CViewObject* pView) {
  if (!m_pObject || m_nTotalPoints <= 0) return;
  // The lines are computed from the caller's source, where the other paths pass null.
  m_pObject->Compute(pSource, 0, m_nTotalPoints, nullptr, this);
  ObjectRangeOverWindow(0);
  TakeObjectRange();
  if (pView) pView->RedrawObject(this);
}

void CDrawTechKLine::SetIntradayData(int, const PaneDataBlock& block, CViewObject* pView, int nMode) {
  if (!m_pObject) return;
  if (block.count <= 0 || !block.records) {
    // An empty block only marks the object as having no data; the records and the count stay, and
    // nothing is redrawn.
    m_pObject->SetHasData(FALSE);
    return;
  }
  m_pObject->SetHasData(TRUE);
  const int nOld = m_nTotalPoints;
  m_pRecords = block.records;
  // The records may have changed at any position, so no kept scan is used again.
  ForgetRecordScans(-1);
  const BOOL bPushed = block.kind == PANE_BLOCK_PUSHED;
  if (m_nTotalPoints != m_pObject->GetBarCount()) {
    m_pObject->SetBarCount(m_nTotalPoints);
  } else if (block.count != nOld || nMode == 2) {
    SetTotalPoints(block.count);
    if (bPushed) {
      if (nMode == 1)
        m_pObject->Compute(nullptr, std::max(m_nFirstShown, 0), WindowEnd(), nullptr, this);
      else
        m_pObject->Compute(nullptr, std::clamp(block.firstChanged, 0, block.count - 1), block.count, nullptr, this);
    }
  }
  m_pObject->Compute(nullptr, std::clamp(block.firstChanged, 0, std::max(block.count - 1, 0)), block.count, nullptr,
                     this);
  if (bPushed) ObjectRangeOverWindow(0);
  if (pView) pView->RedrawObject(this);
}

// ---- Values of the window ----

SeriesValue CDrawTechKLine::GetLowerValue() {
  if (!m_pObject) return SeriesValue(0.0);
  // Marks have no scale of their own and borrow that of the page's main pane. The test against
  // this pane keeps the call from recursing into itself.
  if ((m_pObject->GetKindFlags() & TAKIND_MARKS) && !m_pObject->IsKLineObject()) {
    if (CCutTechAnalysis* pPage = GetPage())
      if (CDrawTechKLine* pMain = pPage->GetMainFigure(); pMain && pMain != this && pMain->HasStyle(FIGSTYLE_MAIN))
        return pMain->GetLowerValue();
  }
  CCutTechAnalysis* pPage = GetPage();
  // On the percent scale the panes share the page's lowest percentage, and each object turns it
  // back into a value of its own series. Otherwise the object's own range is used.
  if (pPage && !(PainterOf(this)->GetStyle() & PAINTER_PLAIN_VALUES) && PainterOf(this)->OwnerInFirstContainer())
    return m_pObject->PercentToLower(this, pPage->GetPercentMin());
  return m_pObject->GetGroupLowest();
}

SeriesValue CDrawTechKLine::GetUpperValue() {
  if (!m_pObject) return SeriesValue(0.0);
  // The same borrowing as for the lower value; the two must follow the same rules or the scale
  // would mix two sources.
  if ((m_pObject->GetKindFlags() & TAKIND_MARKS) && !m_pObject->IsKLineObject()) {
    if (CCutTechAnalysis* pPage = GetPage())
      if (CDrawTechKLine* pMain = pPage->GetMainFigure(); pMain && pMain != this && pMain->HasStyle(FIGSTYLE_MAIN))
        return pMain->GetUpperValue();
  }
  CCutTechAnalysis* pPage = GetPage();
  if (pPage && !(PainterOf(this)->GetStyle() & PAINTER_PLAIN_VALUES) && PainterOf(this)->OwnerInFirstContainer())
    return m_pObject->PercentToUpper(this, pPage->GetPercentMax());
  return m_pObject->GetGroupHighest();
}

double CDrawTechKLine::GetFirstShownOpen() {
  if (!m_pRecords) return MissingValue;
  // Records that the painter's filter rejects are passed over, so the base is the open of the
  // first bar that is really drawn.
  for (int i = std::max(m_nFirstShown, 0); i < WindowEnd(); ++i)
    if (PainterOf(this)->AcceptsRecord(m_pRecords[i])) return m_pRecords[i].m_lOpen;
  return MissingValue;
}

int CDrawTechKLine::GetPercentRange(double* pUpper, double* pLower) {
  const double dBase = GetFirstShownOpen();
  // A base missing or close to zero has no useful percentages, and both results are then 0. With a
  // base of 1000, a high of 1100 and a low of 950 the range is +10 and -5.
  if (dBase != MissingValue && std::fabs(dBase) > 0.001) {
    double dLow = 0;
    const double dHigh = GetWindowExtremes(std::max(m_nFirstShown, 0), WindowEnd(), &dLow);
    *pUpper = (dHigh - dBase) * 100 / dBase;
    *pLower = (dLow - dBase) * 100 / dBase;
    return 1;
  }
  *pUpper = *pLower = 0;
  return 0;
}

void CDrawTechKLine::ForgetRecordScans(int nUnchanged) {
  // The number says how many records at the front are still as they were scanned. It can only go
  // down here; a later scan raises it again.
  m_ExtremesScan.valid = std::min(m_ExtremesScan.valid, nUnchanged);
  m_StatsScan.valid = std::min(m_StatsScan.valid, nUnchanged);
}

// Keeps the result for the window without its last four bars, which pushes are likely to change.
// For 0 to 100 the state over 0 to 96 is kept and four bars are read each time; when a bar is
// added, the next call reads bar 96 into the kept part and then 97 to 100.
template <class State, class Scan>
void CDrawTechKLine::ScanRecords(KeptScan<State>& kept, int nFrom, int nEnd, State& state, Scan scan) {
  // Each scan is a fold over the records in order: taken on from where a kept part ended,
  // it gives what one scan over the window gives.
  constexpr int kChangingBars = 4;
  const int nSplit = nEnd - kChangingBars;
  // A filter can change what is accepted without any change to the records, so its results are not
  // kept; short windows are simply read whole.
  if (!m_pRecords || PainterOf(this)->HasRecordFilter() || nSplit <= nFrom) {
    kept.valid = -1;
    scan(nFrom, nEnd, state);
    return;
  }
  // The kept part must start at the same bar, end no later than the new split and lie wholly in
  // unchanged records.
  if (kept.from == nFrom && kept.to <= nSplit && kept.to <= kept.valid) {
    state = kept.state;
    scan(kept.to, nSplit, state);
  } else {
    scan(nFrom, nSplit, state);
  }
  kept.from = nFrom;
  kept.to = nSplit;
  kept.state = state;
  // Valid for any length until ForgetRecordScans lowers it.
  kept.valid = INT_MAX;
  // The last bars are added after the state has been stored, so their passing values never enter
  // the kept part.
  scan(nSplit, nEnd, state);
}

double CDrawTechKLine::GetWindowExtremes(int nFrom, int nTo, double* pLow) {
  // The two start values lie outside what a bar can hold, so the first accepted record replaces
  // them; if none is accepted both results become 0.
  std::pair<double, double> range(RANGE_NO_HIGH, RANGE_NO_LOW);
  ScanRecords(m_ExtremesScan, std::max(nFrom, 0), std::min(nTo, m_nTotalPoints), range,
              [this](int a, int b, std::pair<double, double>& r) {
                // The null test is needed here because ScanRecords calls the scan even when there
                // are no records.
                for (int i = a; m_pRecords && i < b; ++i) {
                  const KLineRecord& rec = m_pRecords[i];
                  if (!PainterOf(this)->AcceptsRecord(rec)) continue;
                  r.first = std::max(r.first, (double)rec.m_lHigh);
                  r.second = std::min(r.second, (double)rec.m_lLow);
                }
              });
  double dHigh = range.first, dLow = range.second;
  if (dHigh == RANGE_NO_HIGH) dHigh = 0;
  if (dLow == RANGE_NO_LOW) dLow = 0;
  if (pLow) *pLow = dLow;
  return dHigh;
}

void CDrawTechKLine::GetWindowStats(int nFrom, int nTo, PaneWindowStats* pStats) {
  if (!pStats) return;
  *pStats = PaneWindowStats();
  ScanRecords(m_StatsScan, std::max(nFrom, 0), std::min(nTo, m_nTotalPoints), *pStats,
              [this](int a, int b, PaneWindowStats& stats) {
                for (int i = a; m_pRecords && i < b; ++i) {
                  const KLineRecord& r = m_pRecords[i];
                  if (!PainterOf(this)->AcceptsRecord(r)) continue;
                  // The comparison is strict, so the earliest of several equal lows is reported;
                  // the same goes for the highs.
                  if (stats.lowestIndex < 0 || r.m_lLow < stats.lowest) {
                    stats.lowest = r.m_lLow;
                    stats.lowestIndex = i;
                  }
                  if (stats.highestIndex < 0 || r.m_lHigh > stats.highest) {
                    stats.highest = r.m_lHigh;
                    stats.highestIndex = i;
                  }
                  // The volume is read as unsigned, so amounts above 2147483647 do not turn
                  // negative in the sum.
                  stats.volume += (double)(DWORD)r.m_lVolume;
                }
              });
}

int CDrawTechKLine::GetRequiredBarCount() {
  int nLongest = 0;
  if (m_pObject)
    if (const CExpression* pFormula = m_pObject->FindExpression())
      if (const OrderedValueMap* pParams = pFormula->GetParamTable())
        for (int i = 0; i < pParams->GetCount(); ++i) {
          const double d = pParams->GetAt(i)->GetValue(nullptr);
          // With 120 bars shown and parameters 5, 10 and 60 the answer is 180, enough to compute
          // the first shown bar. Values of 360 and more are not counted.
          if (d < 360) nLongest = std::max(nLongest, (int)d);
        }
  return m_nShownCount + nLongest;
}

// A binary search, so the records must be in ascending order of time. It returns -2 without data
// and -1 when the time is missing; pNearest then gets the last earlier bar. For times 10, 20 and
// 30 a search for 25 gives 1, and one for 5 gives -1. After an exact hit pNearest stays -1.
int CDrawTechKLine::FindTimeIndex(DWORD dwDate, int* pNearest) const {
  if (pNearest) *pNearest = -1;
  if (!m_pRecords || m_nTotalPoints <= 0) return -2;
  int lo = 0, hi = m_nTotalPoints - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const DWORD d = m_pRecords[mid].m_dwTime;
    if (d == dwDate) return mid;
    if (d < dwDate)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  if (pNearest) *pNearest = hi;
  return -1;
}

int CDrawTechKLine::BarsBetweenDates(DWORD dwDateA, DWORD dwDateB) {
  if (!m_pRecords || m_nTotalPoints <= 0) return 0;
  int nA = 0, nB = 0;
  int a = FindTimeIndex(dwDateA, &nA), b = FindTimeIndex(dwDateB, &nB);
  // A date without a bar counts as the bar before it.
  if (a < 0) a = nA;
  if (b < 0) b = nB;
  // Both ends are included and A is the later date: bars 7 and 3 give 5.
  return a - b + 1;
}

BOOL CDrawTechKLine::IsUpBar(int nIndex) const {
  // The page's data goes before the pane's own record; with neither, no bar counts as rising.
  FigureDataRecord* pData = m_pPageData ? m_pPageData : m_pRecord;
  return pData ? pData->IsRising(nIndex) : FALSE;
}

double CDrawTechKLine::GetBarX(int nIndex) const {
  const int i = (m_wPaneFlags & PANE_PLAIN) ? nIndex - m_nFirstShown : nIndex - m_nFirstShown;
  // The table is indexed from the first shown bar, and -1 answers for a bar outside the window.
  if (i < 0 || i >= m_nShownCount || (size_t)i >= m_XTable.size()) return -1.0;
  return m_XTable[(size_t)i].x;
}

int CDrawTechKLine::PositionOfX(int x, int, int) {
  if (m_XTable.empty() || m_nShownCount <= 0 || m_fBarWidth <= 0) return -1;
  // The table holds bar centres, so the first bar begins half a width to the left. With a centre
  // of 104 and a width of 8 it begins at 100, and x = 117 falls into the third bar, k = 2.
  const float fLeft = m_XTable[0].x - m_fBarWidth / 2;
  const int k = (int)std::floor((x - fLeft) / m_fBarWidth);
  if (k < 0 || k >= m_nShownCount || m_nFirstShown + k >= m_nTotalPoints) return -1;
  return m_nFirstShown + k;
}

POINT CDrawTechKLine::ValueToPoint(double dIndex, double dValue) {
  // A flat range would divide by zero, so no point can be given.
  if (m_dTop == m_dBottom) return {-1, -1};
  const int i = (int)dIndex - m_nFirstShown;
  const int x = i >= 0 && (size_t)i < m_XTable.size() ? (int)m_XTable[(size_t)i].x : -1;
  // Screen y grows downwards. In a layout 200 high with its bottom at 300, the value 15 on a scale
  // of 10 to 20 lies at 300 - 100 = 200.
  const int y = m_rcLayout.bottom - (int)((dValue - m_dBottom) * m_rcLayout.Height() / (m_dTop - m_dBottom));
  return {x, y};
}

namespace {
// Study points far off the screen still map to coordinates that GDI and the hit tests take.
int ClampStudyCoordinate(double d) { return (int)std::clamp(d, -20000.0, 20000.0); }
}  // namespace

POINT CDrawTechKLine::StudyToScreen(double dBar, double dValue) {
  if (m_XTable.empty() || m_fBarWidth <= 0 || m_dTop == m_dBottom) return CKPMinuteFigure::StudyToScreen(dBar, dValue);
  // The limit on the bar number keeps the later arithmetic within bounds before the result itself
  // is clamped.
  const double k = std::clamp(dBar, -1.0e7, 1.0e7) - m_nFirstShown;
  double x;
  // A whole bar inside the window takes its exact place from the table. A fraction, or a bar
  // outside, is reckoned from the first centre: 3 bars before a centre of 104 at a width of 8 lie
  // at 80.
  if (k >= 0 && k < (double)m_XTable.size() && k == std::floor(k))
    x = m_XTable[(size_t)k].x;
  else
    x = m_XTable[0].x + k * m_fBarWidth;
  const double y = m_rcLayout.bottom - (dValue - m_dBottom) * m_rcLayout.Height() / (m_dTop - m_dBottom);
  return POINT{ClampStudyCoordinate(x), ClampStudyCoordinate(y)};
}

ValuePoint CDrawTechKLine::ScreenToStudy(int x, int y) {
  if (m_XTable.empty() || m_fBarWidth <= 0) return CKPMinuteFigure::ScreenToStudy(x, y);
  ValuePoint vp;
  const double dLeft = m_XTable[0].x - m_fBarWidth / 2;
  // Rounds down to the bar under the point, and unlike PositionOfX accepts places beyond the data,
  // so a study can reach outside the window.
  vp.index = m_nFirstShown + std::floor((x - dLeft) / m_fBarWidth);
  const int nHeight = m_rcLayout.Height();
  // A layout without height cannot be divided by and answers with the bottom value.
  vp.value = nHeight > 0 ? m_dBottom + (double)(m_rcLayout.bottom - y) * (m_dTop - m_dBottom) / nHeight : m_dBottom;
  return vp;
}

void CDrawTechKLine::GetStudyBounds(double* pTop, double* pBottom) {
  if (pTop) *pTop = m_dTop;
  if (pBottom) *pBottom = m_dBottom;
}

CRect CDrawTechKLine::GetBarRangeRect(int nFrom, int nTo) {
  // Both numbers count from the first shown bar, not from the start of the data, and are held
  // inside the window. The table must have an entry for each bar shown.
  const int a = std::clamp(nFrom, 0, std::max(m_nShownCount - 1, 0));
  const int b = std::clamp(nTo, 0, std::max(m_nShownCount - 1, 0));
  if (m_XTable.empty()) return CRect();
  CRect rc((int)m_XTable[(size_t)a].x, m_rcLayout.top, (int)m_XTable[(size_t)b].x + 1, m_rcLayout.bottom);
  rc.NormalizeRect();
  CRect rcOut;
  rcOut.IntersectRect(&rc, &m_rcLayout);
  return rcOut;
}

// ---- Value helpers ----

int SeriesValueEqual(const SeriesValue& a, const SeriesValue& b) { return a.value == b.value; }
int SeriesValueLess(const SeriesValue& a, const SeriesValue& b) { return a.value < b.value; }
int SeriesValueGreater(const SeriesValue& a, const SeriesValue& b) { return a.value > b.value; }
SeriesValue SubtractSeriesValues(const SeriesValue& a, const SeriesValue& b) { return SeriesValue(a.value - b.value); }
SeriesValue SubtractSeriesValueFromNumber(double x, const SeriesValue& b) { return SeriesValue(x - b.value); }
SeriesValue MultiplySeriesValue(double x, const SeriesValue& b) { return SeriesValue(x * b.value); }
SeriesValue SeriesValueFromSum(double n, double x) { return SeriesValue(n + x); }

// ---- Bar dates ----

BOOL IsMinuteForm(int nPeriod, int nMultiUnit) {
  return (nPeriod >= PERIOD_MIN1 && nPeriod <= PERIOD_MIN60) || nPeriod == PERIOD_MIN180 ||
         (nPeriod == PERIOD_MULTI && nMultiUnit == MULTI_MINUTES);
}

DWORD PackBarDate(int nPeriod, const SYSTEMTIME& t, int nMultiUnit) {
  if (IsMinuteForm(nPeriod, nMultiUnit))
    return PackKLineMinuteTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
  if (nPeriod == PERIOD_MULTI && nMultiUnit == MULTI_SECONDS)
    return (DWORD)((UINT64)t.wMonth * 100000000u + (UINT64)t.wDay * 1000000u + t.wHour * 10000u + t.wMinute * 100u +
                   t.wSecond);
  // Days and longer periods are packed as year, month and day, such as 20240503; a period outside
  // these forms returns its own number.
  if (nPeriod >= PERIOD_DAY && nPeriod <= PERIOD_MULTI) return (DWORD)(t.wYear * 10000 + t.wMonth * 100 + t.wDay);
  return (DWORD)nPeriod;
}

BOOL UnpackBarDate(int nPeriod, DWORD v, SYSTEMTIME* pTime, int nMultiUnit) {
  if (!pTime) return FALSE;
  *pTime = SYSTEMTIME{};
  if (IsMinuteForm(nPeriod, nMultiUnit)) {
    const UINT64 u = v;
    // The leading digits are the years since 1990: 3405030930 is 2024, 3 May, 09:30.
    pTime->wYear = (WORD)(u / 100000000u + 1990);
    pTime->wMonth = (WORD)(u / 1000000u % 100);
    pTime->wDay = (WORD)(u / 10000u % 100);
    pTime->wHour = (WORD)(u / 100u % 100);
    pTime->wMinute = (WORD)(u % 100);
    return TRUE;
  }
  if (nPeriod == PERIOD_MULTI && nMultiUnit == MULTI_SECONDS) {
    // No year is stored in this form, so wYear stays 0 and the caller must supply it if it is
    // needed.
    pTime->wMonth = (WORD)(v / 100000000u);
    pTime->wDay = (WORD)(v / 1000000u % 100);
    pTime->wHour = (WORD)(v / 10000u % 100);
    pTime->wMinute = (WORD)(v / 100u % 100);
    pTime->wSecond = (WORD)(v % 100);
    return TRUE;
  }
  if (nPeriod >= PERIOD_DAY && nPeriod <= PERIOD_MULTI) {
    pTime->wYear = (WORD)(v / 10000);
    pTime->wMonth = (WORD)(v / 100 % 100);
    pTime->wDay = (WORD)(v % 100);
    return TRUE;
  }
  // An unknown period leaves the time cleared, so the result has to be tested before the time is
  // used.
  return FALSE;
}
