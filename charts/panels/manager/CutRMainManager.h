// The right-hand column of a chart page: one pane that shows exactly one of its sub-panes,
// the lower right pane for every security that is not a market index and three index panels
// for the exchanges' indexes. It chooses the sub-pane from a panel mode, builds each on first
// use, keeps the mode in page documents and passes mouse, keys, data and queries on to the
// current sub-pane.
#pragma once

#include "chartlib/panes/CutBase.h"

class CCutRBottom;
class CCutRIndexDetail;
class CCutRIndexDetailLink;
class CCutRIndexTrend;

class CCutRMainManager : public CCutBase {
  DECLARE_SERIAL(CCutRMainManager)

 public:
  CCutRMainManager();
  CCutRMainManager(int nMode, const StockRecord* pStock, CViewObject* pView);
  ~CCutRMainManager() override;

  // Builds the lower pane and the sub-pane of the stored mode and makes it current.
  void ChooseSubPane(const StockRecord* pStock);
  // Switches to the sub-pane of a mode, attaches and lays it out. 0.
  int SetMode(int nMode);
  // A display command 40000-40040: what the lower pane's SwitchCommand answers, else 0.
  int SwitchSubPane(int nCommand);
  CCutRBottom* GetBottomCut() const { return m_pBottom; }
  CKPBase* GetBottomFigure(int nCommand);
  // The current security's key against the record's, byte by byte unsigned: -1, 0 or 1
  // (0 when either is missing).
  int CompareStockKey(const StockRecord* pRecord);
  int GetMode() const { return m_nMode; }
  // Modes of the index panels (the others are modes of the lower pane).
  static BOOL IsIndexMode(int nMode) { return nMode == 5 || nMode == 6 || nMode == 7 || nMode == 9; }
  CCutBase* GetCurrentSubPane() const { return m_pCurrent; }
  void LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bFlag);

  // ---- Overrides ----
  // The pane container's form, then the mode.
  void Serialize(CArchive& ar) override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  int OnMouseWheel(UINT nFlags, short zDelta, int x, int y) override;
  void UpdateData(CViewObject* pView, WPARAM a, LPARAM b) override;
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonUp(UINT nFlags, int x, int y, LPARAM lExtra) override;
  CPtrArray* GetInfoMarks() const override;
  int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int PrepareContextMenu(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra) override;
  int OnSetCursor(UINT nHitTest, int x, int y) override;
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  StockRecord* GetStockRecord() override;
  int AttachToView(CViewObject* pView, LPARAM lArg) override;
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  void SetMark(const void* pMark) override;
  int OnCommand(WPARAM wParam, LPARAM lParam) override;
  int ShowContextMenu(CViewObject* pView, int x, int y) override;
  int ChangeStock(const StockRecord* pRecord) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  CString GetName() const override;

 private:
  // The sub-pane of a mode (built on first use), or none for a mode without one.
  CCutBase* SubPaneOfMode(int nMode, BOOL bStyle2);
  void Adopt(CCutBase* pPane);
  void Detach();

  int m_nMode = 0;
  CCutRBottom* m_pBottom = nullptr;
  CCutRIndexTrend* m_pIndexTrend = nullptr;
  CCutRIndexDetail* m_pIndexDetail = nullptr;
  CCutRIndexDetailLink* m_pIndexDetailLink = nullptr;
  CCutBase* m_pCurrent = nullptr;  // not owning
};

