// The figures of the intraday page as far as the page drives them: each keeps the series the
// page hands it with a FigureSeriesUpdate (pointers into the page's buffers, owned by the
// page), its number of points, its cursor and the unit of its volumes. Drawing the lines,
// bars and scales belongs to the figures' own drawing code, which builds on this.
#pragma once

#include "charts/techchart/DrawTechKLine.h"
#include "charts/intraday/IntradayRecords.h"

class CKPDataSource;

// What a page hands a figure: pointers valid until the page's next update; a page sends an
// update with point count 0 before it frees or reallocates its buffers.
struct FigureSeriesUpdate {
  INT32 pointCount = 0;
  INT32 firstChanged = 0;
  INT32 referencePrice = 0;
  INT32 dayHigh = 0;
  INT32 dayLow = 0;
  INT32 seriesCount = 0;
  const void* const* series = nullptr;  // [0] points or int32 values, [1] ..., up to 4
};

class CIntradayFigure : public CDrawTechKLine {
 public:
  // The creation record {0, 0, narrow, 0}: the third value makes the figure end one pixel
  // short of the page's right edge. `dwPainterBits` are the painter's first option bits.
  CIntradayFigure(const RECT& rect, const int creation[4], DWORD dwPainterBits);

  // The total number of points; 0 clears the cursor.
  virtual void SetTotalPoints(int nCount);
  int GetTotalPoints() const { return m_nTotalPoints; }
  // Takes the page's series (count 0 forgets them) and asks the view to redraw the figure.
  virtual void UpdateSeries(const FigureSeriesUpdate& update, CViewObject* pView);
  // Recomputes the formula lines of the figure from the page's data source.
  virtual void CalcOverlaySeries(CKPDataSource* pSource, CViewObject* pView);
  // Moves the cursor to a point (-1 hides it).
  virtual void MoveCursor(int nIndex, CViewObject* pView);
  int GetCursor() const { return m_nCursor; }
  // Shares per hand, by which volumes are shown.
  void SetUnit(int nUnit) { m_nUnit = nUnit; }
  int GetUnit() const { return m_nUnit; }
  // The painter's option word (the bits the page sets per display mode).
  DWORD GetPainterOptions() const;
  void ChangePainterOptions(DWORD dwSet, DWORD dwClear);

  const FigureSeriesUpdate& GetUpdate() const { return m_Update; }
  const void* GetSeries(int n) const { return n >= 0 && n < m_Update.seriesCount ? m_Series[n] : nullptr; }
  int GetUpdateCount() const { return m_nUpdates; }
  int GetFormulaRuns() const { return m_nFormulaRuns; }
  BOOL IsNarrow() const { return m_bNarrow; }

 protected:
  int m_nTotalPoints = 241;
  int m_nCursor = -1;
  int m_nUnit = 100;
  FigureSeriesUpdate m_Update;
  const void* m_Series[4] = {};
  int m_nUpdates = 0;
  int m_nFormulaRuns = 0;
  BOOL m_bNarrow = FALSE;
};

// The price trend: price and average lines, or the lines of a field-buffer map (ETF mode).
class CDrawTStockTrend : public CIntradayFigure {
 public:
  CDrawTStockTrend(const RECT& rect, const int creation[4], DWORD dwExtra);
  // The page's value-scale ratio, which the figure writes when it scales.
  void SetScaleRatio(double* pRatio) { m_pScaleRatio = pRatio; }
  // The number of the screen of points shown on a tick chart (0 the first).
  int GetScreenIndex() const { return m_nScreenIndex; }
  void SetScreenIndex(int n) { m_nScreenIndex = n; }

 protected:
  double* m_pScaleRatio = nullptr;
  int m_nScreenIndex = 0;
};

class CDrawTVolume : public CIntradayFigure {
 public:
  CDrawTVolume(const RECT& rect, const int creation[4], DWORD dwExtra) : CIntradayFigure(rect, creation, dwExtra) {}
};

class CDrawTVolumeRatio : public CIntradayFigure {
 public:
  CDrawTVolumeRatio(const RECT& rect, const int creation[4]) : CIntradayFigure(rect, creation, 0) {}
};

class CDrawTBuySellForce : public CIntradayFigure {
 public:
  CDrawTBuySellForce(const RECT& rect, const int creation[4]) : CIntradayFigure(rect, creation, 0) {}
};

class CDrawTOpenInterest : public CIntradayFigure {
 public:
  CDrawTOpenInterest(const RECT& rect, const int creation[4]) : CIntradayFigure(rect, creation, 0) {}
};

// Another security's price line over the price figure: it owns its series, which its page
// fills from that security's minute answers and the quote pushes.
class CDrawTStockOverlay : public CDrawTStockTrend {
 public:
  CDrawTStockOverlay(const RECT& rect, const int creation[4], const StockRecord* pStock);
  ~CDrawTStockOverlay() override;

  // Frees the series (after telling the figure they are gone).
  void FreeBuffers();
  // Zero-filled series of n points; FALSE when n is not positive.
  BOOL AllocateBuffers(int nCount);
  BOOL HasSeries() const { return m_pPoints != nullptr; }
  int GetPointCount() const { return m_nPoints; }
  MinutePoint* Points() { return m_pPoints; }
  INT32* Volumes() { return m_pVolumes; }
  INT32* Averages() { return m_pAverages; }

  BOOL IsSelected() const { return m_nSelected >= 0; }
  void SetSelected(int n) { m_nSelected = n; }
  int GetNumber() const { return m_nNumber; }
  void SetNumber(int n) { m_nNumber = n; }

  // The running figures of the merge.
  int filledCount = 0;
  double lastTotalVolume = 0;
  double totalAmount = 0;

 private:
  MinutePoint* m_pPoints = nullptr;
  INT32* m_pVolumes = nullptr;
  INT32* m_pAverages = nullptr;
  int m_nPoints = 0;
  int m_nSelected = -1;
  int m_nNumber = 0;
};
