#include "charts/intraday/IntradayFigures.h"

#include "charts/techchart/FigurePainter.h"
#include "chartlib/views/ViewObject.h"
#include "platform/platform.h"

CIntradayFigure::CIntradayFigure(const RECT& rect, const int creation[4], DWORD dwPainterBits)
    : CDrawTechKLine(rect, nullptr, nullptr), m_bNarrow(creation && creation[2] != 0) {
  if (m_pPainter) m_pPainter->SetFlags(dwPainterBits, 0);
}

void CIntradayFigure::SetTotalPoints(int nCount) {
  m_nTotalPoints = nCount;
  if (nCount == 0) m_nCursor = -1;
}

void CIntradayFigure::UpdateSeries(const FigureSeriesUpdate& update, CViewObject* pView) {
  m_Update = update;
  for (int i = 0; i < 4; ++i) m_Series[i] = nullptr;
  if (update.pointCount > 0 && update.series)
    for (int i = 0; i < update.seriesCount && i < 4; ++i) m_Series[i] = update.series[i];
  if (update.pointCount <= 0) m_Update.seriesCount = 0;
  m_Update.series = nullptr;
  ++m_nUpdates;
  m_rcDrawn = m_rcCurrent;
  if (!pView) pView = m_pView;
  if (pView && IsVisible()) pView->RedrawObject(this);
}

void CIntradayFigure::CalcOverlaySeries(CKPDataSource*, CViewObject*) { ++m_nFormulaRuns; }

void CIntradayFigure::MoveCursor(int nIndex, CViewObject*) {
  m_nCursor = nIndex >= 0 && nIndex < m_nTotalPoints ? nIndex : -1;
}

DWORD CIntradayFigure::GetPainterOptions() const { return m_pPainter ? m_pPainter->GetFlags() : 0; }

void CIntradayFigure::ChangePainterOptions(DWORD dwSet, DWORD dwClear) {
  if (m_pPainter) m_pPainter->SetFlags(dwSet, dwClear);
}

CDrawTStockTrend::CDrawTStockTrend(const RECT& rect, const int creation[4], DWORD dwExtra)
    : CIntradayFigure(rect, creation, dwExtra) {}

CDrawTStockOverlay::CDrawTStockOverlay(const RECT& rect, const int creation[4], const StockRecord* pStock)
    : CDrawTStockTrend(rect, creation, 0) {
  SetStockRecord(pStock);
}

CDrawTStockOverlay::~CDrawTStockOverlay() { FreeBuffers(); }

void CDrawTStockOverlay::FreeBuffers() {
  if (m_pPoints) UpdateSeries(FigureSeriesUpdate{}, nullptr);
  delete[] m_pPoints;
  delete[] m_pVolumes;
  delete[] m_pAverages;
  m_pPoints = nullptr;
  m_pVolumes = m_pAverages = nullptr;
  m_nPoints = 0;
  filledCount = 0;
  lastTotalVolume = totalAmount = 0;
}

BOOL CDrawTStockOverlay::AllocateBuffers(int nCount) {
  FreeBuffers();
  if (nCount <= 0) return FALSE;
  m_pPoints = new MinutePoint[nCount]();
  m_pVolumes = new INT32[nCount]();
  m_pAverages = new INT32[nCount]();
  m_nPoints = nCount;
  SetTotalPoints(nCount);
  return TRUE;
}
