// Four page views that differ from the page view in a handful of operations: the sector-hotspot
// page of four fixed panes (a special report, the table that follows its current row and two
// index trend charts), the pane view of that page, the comparison page that always shows the
// K-line chart of its security, and the trade-detail page.
#pragma once

#include "grid/KPGridCtrl.h"
#include "views/pages/ViewQuote.h"

class CFLHomeView : public CViewCutPage {
  DECLARE_DYNCREATE(CFLHomeView)
 public:
  // The refresh states: 0 at start, 2 after the first page-wide request, 3 once the follow-up
  // refresh of the lower-left table is armed.
  BYTE GetRefreshState() const { return m_nRefreshState; }
  // Builds the 2 x 2 splitter (id 59648) of CViewBlockPage panes and their pages, then starts
  // the first one-second timer (id: the view's identity value).
  void OnInitialUpdate() override;
  // A complete block goes to every pane; the first one after the page-wide request arms the
  // follow-up timer (identity value + 1).
  void BroadcastData(WPARAM wValue, LPARAM lRecord) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  // The page never sends its security to other views: 0.
  int BroadcastStockToGroup(int nCode, StockRecord* pRecord, int nFlag) override;
  void InitialUpdateObject() override { OnInitialUpdate(); }
  UINT_PTR IdentityTimer() const { return UINT_PTR(this); }
  CViewCutPage* GetPaneView(int row, int col) const;

 protected:
  BYTE m_nRefreshState = 0;
};

class CViewBlockPage : public CViewCutPage {
  DECLARE_DYNCREATE(CViewBlockPage)
 public:
  // Empty scroll sizes; the pane joins its page frame's view list (never as its first view).
  void OnInitialUpdate() override;
  // A key passed on by another view (lParam 0x1000) goes to the default page's current view.
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // Collects the data requests of the frame's views (codes 13 and 34) and of this one (34 and
  // 41) and sends them when bSend; the number of views of the frame's list.
  int BroadcastStockToGroup(int nCode, StockRecord* pRecord, int nFlag) override;
  void InitialUpdateObject() override { OnInitialUpdate(); }
};

class CViewCompare : public CViewQuote {
  DECLARE_DYNCREATE(CViewCompare)
 public:
  // Whatever the page asked for, the K-line page of its security: 36 for stock-group indexes,
  // else 105, titled "[图形分析]".
  short CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) override;
  void InitialUpdateObject() override { OnInitialUpdate(); }
  // The comparison K-line page: the security's K-lines with those of the compared security
  // over them, made once and kept for the next security; the period is the low byte of the
  // page's kind word.
  int InstallTechAnalysis(StockRecord* pStock, int nArg) override;
  // What the page compares with: the first security overlaid on the page it was opened
  // from; none (null or an empty key): the index of the security's market.
  void SetComparedStock(const StockKey* pKey);

 protected:
  StockKey m_Compared{};
};

class CViewDetail : public CViewCutPage, public CGridKeyTarget {
  DECLARE_DYNCREATE(CViewDetail)
 public:
  // The detail table of the parameters (the ticks of the page's security when it has none),
  // then scroll sizes of 100 x 100.
  void OnInitialUpdate() override;
  // The page's title bar over the table.
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void InitialUpdateObject() override { OnInitialUpdate(); }
  // The view draws nothing: its content is the table window.
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  // Keys passed on by the keyboard wizard (lParam 0x1000): "03"-"05" are F3-F5 of the table,
  // a security typed is shown in the table; the user's own keys go to the table.
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void SetPageParams(const PageParams* pParams) override;
  // The table shows the record's security in its present kind; 0 without a record or table.
  int ChangeStock(StockRecord* pRecord, DWORD dwFlags, int nIgnored, CPtrArray* pStocks) override;
  int ShowDetailTable(const PageParams* pParams) override;
  void OnGridF1(PageParams* pParams) override { SwitchKind(pParams, VK_F1); }
  void OnGridF2(PageParams* pParams) override { SwitchKind(pParams, VK_F2); }
  void OnGridF10() override { OpenCompanyInfo(); }
  // Shows the detail kind of a key for the parameters' security; FALSE when none suits.
  BOOL SwitchKind(const PageParams* pParams, UINT nKey);

 protected:
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()
  // The security of the table in the table's own parameters.
  void ShowStockInTable(const StockKey& key, BOOL bRepaint);
  // The title bar names the table's security and its list.
  void UpdateTitleBar();
};
