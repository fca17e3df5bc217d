// The intraday page of a market index ("[大盘-分时走势]"): the index trend over its volume with
// a drag splitter between them, a cross-hair cursor over the minutes, a title line and the
// index's info marks. Page types 18 and 27 are the lead pages of the Shanghai and Shenzhen
// index: they ask for the trend with the lead values (0x702) and draw the average line and
// the lead bars; every other index page asks for the plain trend (0x703).
#pragma once

#include "chartlib/panes/CutBase.h"
#include "charts/intraday/IndexFigures.h"
#include "charts/intraday/IndexPageBuffers.h"
#include "charts/intraday/IndexRecords.h"
#include "core/securities/StockRecord.h"

class CDrawPaneSplitter;
struct CommNotify;

class CCutMajorIndexTrend : public CCutBase {
  DECLARE_DYNCREATE(CCutMajorIndexTrend)

 public:
  CCutMajorIndexTrend();
  CCutMajorIndexTrend(const RECT& rect, const StockRecord* pStock, CViewObject* pView);
  ~CCutMajorIndexTrend() override;

  // ---- The page ----
  void BuildFigures(const StockRecord* pStock, CViewObject* pView);
  int ChangeStock(const StockRecord* pStock) override;
  void AllocateMinuteBuffers(int n);
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  void LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare);
  BOOL IsLeadPage() const { return leadPage; }
  // Takes the lead form from a page type (18 and 27 lead pages).
  void SetPageType(int nType);
  int GetAxisOption() const { return leadPage ? 1 : m_nAxisOption; }
  void SetAxisOption(int nValue);
  void SetCursorMode(int nValue);

  // ---- Requests and answers ----
  void RequestData();
  // The 28-byte request (0x702 on a lead page, else 0x703) for the record (the page's own
  // when *ppStock is null, stored there); with both lists the info-mark request joins first.
  BYTE* BuildRequest(const StockRecord** ppStock, BYTE cSequence, int* pLength, CPtrArray* pPackets,
                     CWordArray* pLengths);
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void OnInfoMarksData(const CommNotify* pNotice) override;
  void MergeTrendAnswer(const IndexAnswerView& answer);
  void MergeLeadAnswer(const IndexAnswerView& answer);
  void MergePush(const BYTE* pEntry, int nAvailable);
  // Replaces the info marks (the page owns the list) and marks their minutes.
  void SetInfoMarks(CPtrArray* pGroups);
  void MarkInfoMinutes();
  // The minute near c (three either side) that has info marks; -1 none.
  int FindMarkedMinute(int c) const;
  CString InfoMarkText(int nMinute) const;
  int ShowInfoMarkTip(UINT nFlags, int x, int y);
  CPtrArray* GetInfoMarks() const { return infoMarks; }

  // ---- Drawing, mouse and keys ----
  int DrawTitle(void* pPainter) override;
  void Draw(CDC* pDC, int nFlags) override;
  void DrawCursorLine(CDC* pDC);
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int HitTest(int x, int y, CViewObject* pView, int nMoveCursor, LPARAM lExtra) override;
  int TrackMouse(int nCode, int x, int y, UINT nKeys, CViewObject* pView);
  int EndTrackMouse(int nCode, int x, int y, CViewObject* pView);
  HCURSOR GetCursor(int nCode);
  // Up and Down: the scale level; PageUp and PageDown: the previous and next index.
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // The cursor keys (the view in lArg).
  int OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) override;
  void StepScaleLevel(int nStep);
  void SetCursorIndex(int nIndex, int nIgnored, CViewObject* pView);
  // The cursor minute's time, value, change and volume texts.
  void UpdateCursorValues();
  const CStringArray& GetCursorTexts() const { return cursorTexts; }

  // ---- State (tests and the right-hand panels read it) ----
  CDrawTMajorIndexTrend* GetTrendFigure() const { return trendFigure; }
  CDrawTVolume* GetVolumeFigure() const { return volumeFigure; }
  CDrawPaneSplitter* GetSplitter() const { return splitter; }
  const StockRecord& GetTwinRecord() const { return twinRecord; }
  int GetSlotCount() const { return slotCount; }
  int GetFilledCount() const { return filledCount; }
  int GetCursorIndex() const { return cursor; }
  int GetScaleLevel() const { return scaleLevel; }
  const MinutePoint* GetPoints() const { return points.Get(); }
  const INT32* GetVolumes() const { return volumes.Get(); }
  const INT32* GetLeadBars() const { return leadBars.Get(); }
  const INT32* GetAverageLine() const { return averageLine.Get(); }
  double GetLastCumulative() const { return lastCumulative; }
  BOOL AreInfoMarksLoaded() const { return infoMarksLoaded; }

 protected:
  void ResetOwnState();
  void UpdateFigures(int nFirst, INT32 lHigh, INT32 lLow);
  // The market of the security has a trading day: sets the figures' value formats.
  BOOL TakeMarket(const StockRecord* pStock);
  void TakeRecord(const StockRecord* pStock);
  INT32 SecurityReference() const { return m_pStock ? m_pStock->m_lPrevClose : 0; }
  void FillPrice(int i, INT32 lPrice, INT32 lFirstPrice);

  CDrawTMajorIndexTrend* trendFigure = nullptr;
  CDrawTVolume* volumeFigure = nullptr;
  CDrawPaneSplitter* splitter = nullptr;
  int slotCount = 0;
  CGlobalArray<MinutePoint> points;
  CGlobalArray<INT32> volumes;
  CGlobalArray<INT32> leadBars;
  CGlobalArray<INT32> averageLine;
  int filledCount = 0;
  INT32 referencePrice = 0;
  double lastCumulative = 0;
  int cursor = -1;
  CKPBase* captured = nullptr;
  int scaleLevel = -1;
  BOOL infoMarksLoaded = FALSE;
  CPtrArray* infoMarks = nullptr;  // InfoDateGroup*, owned
  StockRecord twinRecord{};
  BOOL leadPage = FALSE;
  CStringArray cursorTexts;
};
