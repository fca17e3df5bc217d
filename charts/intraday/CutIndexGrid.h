// What the pages with several indexes share (the category page's six, the Shanghai and
// Shenzhen page's two): one trend figure per index (and its volume figure on the two-index
// page), a slot of minute buffers per index, one plain-trend request per index answered to
// that index's trend figure, the pushes, the title rows that each trend figure's painter
// carries, and a cursor shared by every figure, without a line.
#pragma once

#include <vector>

#include "chartlib/panes/CutBase.h"
#include "charts/intraday/IndexFigures.h"
#include "charts/intraday/IndexPageBuffers.h"
#include "charts/intraday/IndexRecords.h"
#include "core/securities/StockRecord.h"

struct CommNotify;

struct IndexSlot {
  double lastCumulative = 0;
  INT32 reference = 0;
  int filled = 0;
  CGlobalArray<MinutePoint> points;
  CGlobalArray<INT32> volumes;
  int count = 0;
};

class CCutIndexGrid : public CCutBase {
  DECLARE_DYNAMIC(CCutIndexGrid)

 public:
  CCutIndexGrid(int nIndexes, BOOL bVolumes);
  ~CCutIndexGrid() override;

  // The base part, then the records in order. A loaded page builds its figures, takes the
  // records and sets itself up.
  void Serialize(CArchive& ar) override;
  void Draw(CDC* pDC, int nFlags) override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  virtual int LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) = 0;

  // Sets up every index's buffers and figures; nothing until the records are chosen.
  void ResetIndexes();
  void RequestData();
  // Appends one 0x703 request per index (its trend figure as requester) and its record.
  int BuildRequests(CPtrArray* pPackets, CWordArray* pLengths, CPtrArray* pStocks, BYTE cSequence);
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  // The slot whose trend figure asked (lRequester) for this key; -1 none.
  int FindAnswerSlot(INT32 lRequester, const StockKey& key) const;
  void MergeAnswer(int i, const IndexAnswerView& answer);
  void MergePush(int i, const BYTE* pEntry, int nAvailable);

  // Up and Down: the scale level of every figure; always 0.
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // The cursor keys (the view in lArg); Escape hides the cursor but is not handled.
  int OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) override;
  void StepScaleLevel(int nStep);
  void SetCursorIndex(int nIndex, int nIgnored, CViewObject* pView);

  // ---- State ----
  int GetIndexCount() const { return (int)trends.size(); }
  CDrawTMajorIndexTrend* GetTrendFigure(int i) const { return trends[i]; }
  CDrawTVolume* GetVolumeFigure(int i) const { return i < (int)volumeFigures.size() ? volumeFigures[i] : nullptr; }
  const IndexSlot& GetSlot(int i) const { return slots[i]; }
  // Record i; null before the records are chosen.
  const StockRecord* GetRecord(int i) const { return records.empty() ? nullptr : &records[i]; }
  BOOL AreRecordsReady() const { return recordsReady; }
  int GetCursorIndex() const { return cursor; }
  int GetScaleLevel() const { return scaleLevel; }
  // The title row of index i: its last value and the change from its reference (without sign)
  // in its own price unit; FALSE without a filled minute.
  BOOL TitleValues(int i, double* pLast, double* pChange, int* pDecimals, int* pDirection) const;

 protected:
  virtual void BuildFigures(CViewObject* pView) = 0;
  // Whether ResetIndexes may run (the two-index page wants a data provider as well).
  virtual BOOL CanReset() const { return recordsReady; }
  // Adds a figure: the figure list, the view as owner, the child list.
  void AddFigure(CIntradayFigure* pFigure, CViewObject* pView);
  // Creates the trend (and volume) figures of every index.
  void CreateFigures(CViewObject* pView, DWORD dwTopBits, DWORD dwBottomBits, DWORD dwClear, DWORD dwSet);
  CKPBase* AddSplitter(CKPDrawObj* pSplitter, std::initializer_list<CKPBase*> first,
                       std::initializer_list<CKPBase*> second, DWORD dwId, BOOL bFixed);
  void Repaint(CViewObject* pView);
  // Every figure: the trends, then the volume figures.
  std::vector<CIntradayFigure*> AllFigures() const;

  std::vector<CDrawTMajorIndexTrend*> trends;
  std::vector<CDrawTVolume*> volumeFigures;
  BOOL withVolumes;
  std::vector<IndexSlot> slots;
  std::vector<StockRecord> records;  // the indexes shown; empty until chosen
  BOOL recordsReady = FALSE;
  CKPBase* captured = nullptr;
  int scaleLevel = -1;
  int cursor = -1;
};
