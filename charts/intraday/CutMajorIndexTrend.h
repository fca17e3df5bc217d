// The intraday page of a market index ("[大盘-分时走势]"): the index trend over its volume with
// a drag splitter between them, a cross-hair cursor over the minutes, a title line and the
// index's info marks. Page types 18 and 27 are the lead pages of the Shanghai and Shenzhen
// index: they ask for the trend with the lead values (0x702) and draw the average line and
// the lead bars; every other index page asks for the plain trend (0x703).
#pragma once

#include "charts/intraday/CutIndexPage.h"

class CDrawPaneSplitter;
struct CommNotify;

class CCutMajorIndexTrend : public CCutIndexPage {
  DECLARE_DYNCREATE(CCutMajorIndexTrend)

 public:
  CCutMajorIndexTrend();
  CCutMajorIndexTrend(const RECT& rect, const StockRecord* pStock, CViewObject* pView);
  ~CCutMajorIndexTrend() override;

  // ---- The page ----
  void BuildFigures(const StockRecord* pStock, CViewObject* pView);
  int ChangeStock(const StockRecord* pStock) override;
  void AllocateMinuteBuffers(int n);
  int LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) override;
  BOOL IsLeadPage() const { return leadPage; }
  // Takes the lead form from a page type (18 and 27 lead pages).
  void SetPageType(int nType);
  int GetAxisOption() const { return leadPage ? 1 : m_nAxisOption; }
  // The lead pages keep their side axes.
  void SetAxisOption(int nValue) override;
  void SetCursorMode(int nValue);

  // ---- Answers ----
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
  CPtrArray* GetInfoMarks() const override { return infoMarks; }
  // The marked minute under a point of the trend's plot (below its title strip); -1 none.
  int MarkedMinuteAt(int x, int y);
  // The mouse over the trend: a mark's tip shows once as the mouse comes to its minute.
  int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int GetHoveredMark() const { return hoveredMark; }

  // ---- Drawing, mouse and keys ----
  int DrawTitle(void* pPainter) override;
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // Up and Down: the scale level; PageUp and PageDown: the previous and next index.
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

  // ---- State (tests and the right-hand panels read it) ----
  CDrawPaneSplitter* GetSplitter() const { return splitter; }
  const StockRecord& GetTwinRecord() const { return twinRecord; }
  const INT32* GetLeadBars() const { return leadBars.Get(); }
  const INT32* GetAverageLine() const { return averageLine.Get(); }
  BOOL AreInfoMarksLoaded() const { return infoMarksLoaded; }

 protected:
  void ResetOwnState();
  void UpdateFigures(int nFirst, INT32 lHigh, INT32 lLow);
  // The market of the security has a trading day: sets the figures' value formats.
  BOOL TakeMarket(const StockRecord* pStock);
  void TakeRecord(const StockRecord* pStock);
  // 0x702 on a lead page, else 0x703; with both lists the info-mark request joins first.
  WORD RequestTypeFor(BYTE cSequence, CPtrArray* pPackets, CWordArray* pLengths) override;
  // Return with Shift: the provider's detail; with Ctrl: the cursor minute's info mark.
  int OnOtherKey(UINT nChar, CViewObject* pView) override;

  CDrawPaneSplitter* splitter = nullptr;
  CGlobalArray<INT32> leadBars;
  CGlobalArray<INT32> averageLine;
  BOOL infoMarksLoaded = FALSE;
  CPtrArray* infoMarks = nullptr;  // InfoDateGroup*, owned
  StockRecord twinRecord{};
  BOOL leadPage = FALSE;
  int hoveredMark = -1;  // the marked minute whose tip shows, -1 for none
};
