// The view of the multi-chart pages (template 29856): the comprehensive ranking page (style
// 256: the nine ranking lists of a market three by three, asked for together and refreshed
// while the page is open), several securities side by side (512, command 29856) and the
// several days of one security's intraday chart (1024, the multi-day commands when the
// setting 26215 is 0), the periods of one security (2048, command 29857) and one page
// repeated in every pane (4096, a page of type 132 given to the page), each in a grid of
// panes.
#pragma once

#include <vector>

#include "reports/tables/RankingPanes.h"
#include "views/pageview/ViewCutPage.h"

constexpr WORD MULTI_STYLE_RANKING = 256;
constexpr WORD MULTI_STYLE_STOCKS = 512;
constexpr WORD MULTI_STYLE_DAYS = 1024;
constexpr WORD MULTI_STYLE_PERIODS = 2048;
constexpr WORD MULTI_STYLE_REPEATED = 4096;
// The page type whose page fills every pane of a repeated grid.
constexpr int MULTI_REPEATED_PAGE_TYPE = 132;

class CViewMulti : public CViewCutPage {
  DECLARE_DYNCREATE(CViewMulti)
 public:
  void OnInitialUpdate() override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnTimer(UINT_PTR nIDEvent) override;
  void OnDestroy() override;
  int OnDataPacket(WPARAM wValue, LPARAM lRecord) override;
  // 沪深排名 (ID_RANK_SHSZ), 26227 and 27331 make the page the ranking page of the parameters' market (Shanghai
  // without one); other combinations make no ranking page (0).
  int CreateUnitGrid(UINT nCommand, const PageParams* pParams) override;
  // The multi-chart view builds its grids itself: it is the unit view of its page.
  CViewCutPage* GetUnitView() override { return this; }
  // Sends the one request of the nine lists; FALSE without lists or a page frame.
  BOOL RequestRanking();
  WORD GetMultiStyle() const { return m_wMultiStyle; }
  CRankingPanes& GetRankingPanes() { return m_Ranking; }
  // The page title: the market's name and "综合排名".
  CString RankingTitle() const;
  // A ranking page is titled by its market ("上证A股综合排名"); the other pages as page views.
  CString GetTitle() override;
  // What the page shows, for the page's title: the ranking lists are no security's, whichever
  // security the view holds (the default one, the security of the page it was opened from).
  CString GetContentName() override;

  // ---- Chart panes (styles 512 and 2048) ----
  // A grid of chart panes for 29856 (rows and columns of the layout setting, one security of
  // the list each) or 29857 (2 x 4: the intraday chart, then K-line periods from 2 on, of the
  // security), or a multi-day command 29937-29947 (one row of 2 to 12 intraday charts of the
  // security, the last pane today, each pane before it one working day earlier, under the
  // band "--多日分时走势图"). pParams: the page the command came from; pStocks: the securities to page
  // through (its own security alone when empty). 0 without a security.
  int SetUpChartPanes(UINT nCommand, const PageParams* pParams, const CPtrArray* pStocks);
  // One page in every pane of the grid of the layout setting (the rows and columns of
  // 26187): the page this view is given, of type 132. 0 when the grid cannot be made.
  int SetUpRepeatedPanes(const PageParams& params);
  // A page of type 132 given to the page itself fills every pane; a pane, or any other page,
  // is the page view's own.
  short CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) override;
  // The pane views in row order and the securities they were given.
  int GetPaneCount() const { return int(m_Panes.size()); }
  CViewCutPage* GetPane(int nIndex) const;
  StockRecord* GetPaneStock(int nIndex) const;
  int GetFirstIndex() const { return m_nFirstIndex; }
  // The day a pane of a multi-day grid shows: 0 today, -1 the working day before, ...
  static int PaneDayOffset(int nPane, int nRows, int nCols);
  // The area of the band above a multi-day grid (empty in the other styles).
  CRect GetTitleBandRect();
  void OnDraw(CDC* pDC) override;
  // The multi-chart page a view belongs to: the view itself or the page whose grid holds it
  // as a pane, when that page shows chart panes (several securities or periods); else null.
  static CViewMulti* ChartPageOf(CWnd* pView);
  // Ex-rights for the security of every chart pane: 29925 forward (off again when forward is
  // already on), 29926 backward, 29928 none; the panes are drawn again. Other ids are ignored.
  void ApplyExRights(UINT nID);
  // A key a pane passes on (Page Up, Page Down, Home, End): the panes page through the list
  // (style 512) or take the previous or next security (2048); F5 and F8 change the chart of
  // every pane (512); Escape is the page's own (it leaves the page, as on a single chart).
  // 1 when handled.
  int OnPaneKey(UINT nChar);
  int OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // The days of a multi-day grid read as one row of charts: its panes show no right-hand
  // column of quotes between them.
  void ShowRightColumn(StockRecord* pStock) override;
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  // After the page view's part: the style, and for several securities the security the
  // page was opened on. Reading builds the grid again (the ranking lists, the securities
  // from the saved one unless it is the placeholder "000000", the periods, the days, the
  // repeated page); any other style is only kept. A grid of days keeps its security with
  // the multi-day page type 115 and the number of days as its kind.
  void Serialize(CArchive& ar) override;

 protected:
  afx_msg LRESULT OnParentMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
  // Shows the pane pages of the list from the first index (512), of the security (1024,
  // 2048) or the one page (4096).
  void ShowPanePages();
  // The new grid's pages shown, the page titled by them and the first pane focused.
  void ShowPaneGrid();
  // A multi-day pane's chart turned to its day (today's stays live).
  static void ShowPaneDay(CViewCutPage* pPane, int nOffset);
  // The value scale of a multi-day pane's figures: on the left of the first column, on the
  // right of the last, none between (the charts of the row read as one).
  static void SetPaneScales(CViewCutPage* pPane, int nCol, int nCols);
  // A splitter of rows x columns of pane views over the client area (under the band of a
  // multi-day grid), the old grid or lists gone; FALSE when it cannot be made.
  BOOL CreatePaneGrid(int nRows, int nCols, WORD wStyle);
  // One batch of every pane's requests.
  void RequestPanesData();
  // F5 (intraday and K-line charts) or F8 (the next period) in every pane of a multi-stock
  // page; 1 (handled).
  int ToggleChartOfPanes(UINT nChar);
  void ReleaseChartPanes();
  // The chart grid's splitter and panes destroyed, the page without panes.
  void DropChartGrid();
  // The multi-chart view whose grid holds this view as a pane, else null.
  CViewMulti* GetOwnerMulti();

  WORD m_wMultiStyle = 0;
  CRankingPanes m_Ranking;
  // The chart panes' view and the securities they page through belong to this page alone.
  std::vector<CViewCutPage*> m_Panes;  // owned by the splitter
  std::vector<StockRecord*> m_PaneStocks;
  CPtrArray m_Stocks;                  // not owned: the security list's records
  int m_nFirstIndex = 0;
  int m_nPeriodStock = 0;              // styles 1024 and 2048: the list index of the shown security
  int m_nGridRows = 0, m_nGridCols = 0;
  int m_nTitleWidth = 0;
  int m_nTitleHeight = 20;             // the band above a multi-day grid
  PageParams m_SourceParams{};
};
