// Three thin page views of single pages: the quote page (any single-security page: intraday,
// K-line, F10, the quote-list kinds) with an item list per page kind, the report page that
// hosts the report table window, and the report-analysis page.
#pragma once

#include <map>

#include "grid/KPGridCtrl.h"
#include "views/pageview/ViewCutPage.h"

class CQevCoolTab;

class CViewQuote : public CViewCutPage {
  DECLARE_DYNCREATE(CViewQuote)
 public:
  CViewQuote();
  ~CViewQuote() override;

  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  // The item list of the current page kind (the others are hidden), else null.
  virtual CQevCoolTab* GetItemList();
  // The page kind was set: the lists of kinds 36, 96, 105 and 113-116 are filled (once per
  // market class); other kinds only hide the lists.
  virtual void UpdateItemList();
  // A security dropped (4096) of the current security's market group acts as Enter.
  int OnDropData(int nCode, void* pData) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  // The message goes to the view's own window.
  virtual LRESULT SendToView(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessage(message, wParam, lParam); }
  void AfterPageChange() override;
  // The page frame's own page has the frame's right-hand bar beside its stock pages: it shows
  // no column of its own, which would stand as a second one beside the bar's.
  void ShowRightColumn(StockRecord* pStock) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;

  // The list of a page kind, null when none was made.
  CQevCoolTab* FindItemList(int nKind) const;
  int GetFillCount() const { return m_nFills; }

  // Fills a list: the names of a text ("A;B,C"), the formulas of the indicator list (a fixed
  // default set when it holds none), the items of a menu (its commands as item data).
  // "A;B;C": A the list's heading, B and C formulas ("^" after the first character marks an
  // item with a menu), then "更多...". 1 when the last piece was not empty, 0 when it was, -1
  // for a text without pieces.
  static int FillListFromTexts(CQevCoolTab* pList, const CString& strTexts);
  static void FillListFromFormulas(CQevCoolTab* pList);
  CQevCoolTab* GetOwnItemList() override { return GetItemList(); }
  static void FillListFromMenu(CQevCoolTab* pList, UINT nMenu);

 protected:
  afx_msg void OnFilePrintCmd() { OnFilePrint(); }
  afx_msg void OnFilePrintPreviewCmd() { OnFilePrintPreview(); }
  afx_msg LRESULT OnItemListNotice(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // Shows (flag 16) or hides the item list of the view at its foot.
  void ShowItemList(int nFlags);
  void FillItemList(CQevCoolTab* pList, int nKind);
  BOOL IsOwnList(const CWnd* pWnd) const;
  // The market class of the active page's security (the lists are refilled when it changes).
  virtual int CurrentMarketClass();

  std::map<WORD, CQevCoolTab*> m_ItemLists;  // owned
  int m_nLastMarket = 0;
  std::map<WORD, int> m_ListMarkets;  // the market class each list was filled for
  CQevCoolTab* m_pLastList = nullptr;
  int m_nFills = 0;
};

// A double click in a unit of a split-view (26043) or multi-chart (29856) page: the other unit
// of the view's splitter is hidden, or shown again. TRUE when the view lies in such a splitter.
BOOL ToggleSplitPaneZoom(CViewCutPage* pView);
// When the page before the newest one of the page history is "多窗看盘" or "多图组合" and its
// frame is open, that frame is activated and asks for its data again: TRUE.
BOOL ReturnToMultiWindowPage();

class CViewReport : public CViewCutPage, public CGridKeyTarget {
  DECLARE_DYNCREATE(CViewReport)
 public:
  // The page's title follows the table after the base's initial update; without a table the
  // report of its parameters (Shanghai A when it has none) is shown.
  void OnInitialUpdate() override;
  // Keys of the keyboard wizard (repeat 4096, flags 0): Enter after "01"-"06" is F1-F6 to the
  // grid, "07" and "08" are swallowed; other relayed keys the base's; keys of the user to the
  // grid.
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // A block (4097), or a security of the current security's market group (4096), acts as Enter.
  int OnDropData(int nCode, void* pData) override;
  LRESULT OnDragData(WPARAM wCode, LPARAM lData) override;
  // The message goes to the hosted table's grid; 0 without one.
  virtual LRESULT SendToView(UINT message, WPARAM wParam, LPARAM lParam);
  // A report kind: type 130 with the view's parameters; 1 shows it in the table window, other
  // values switch the page.
  virtual void OpenReportKind(int nHow);
  CString GetTitle() override;
  void InitialUpdateObject() override { OnInitialUpdate(); }
  // A function key chosen in the keyboard wizard: to the hosted table's grid (lParam 4096),
  // else the base's key handling.
  virtual void SendWizardKey(UINT nKey);

  // F1 and F2 on a row open the detail page of the row's security: its ticks, its price
  // levels; F10 its information.
  void OnGridF1(PageParams* pParams) override;
  void OnGridF2(PageParams* pParams) override;
  void OnGridF10() override { OpenCompanyInfo(); }
  // The report of a market group's first tab (the group in bits 12-15), or of the parameters.
  int ShowMarketReport(WORD wMarketGroup);

 protected:
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnRankingCommand(UINT nID);
  afx_msg void OnUpdateRankingCommand(CCmdUI* pCmdUI);
  afx_msg LRESULT OnShowMarket(WPARAM wParam, LPARAM) { return ShowMarketReport(WORD(wParam)); }
  DECLARE_MESSAGE_MAP()
};

// The page view of the finance analysis page (template 26025): the page file's boxes show the
// securities' finance tables and charts as on any page view.
class CViewFinanceAnalysis : public CViewCutPage {
  DECLARE_DYNCREATE(CViewFinanceAnalysis)
};

class CViewReportAnalysis : public CViewCutPage {
  DECLARE_DYNCREATE(CViewReportAnalysis)
 public:
  // The base's initial update, then scroll sizes of 100 x 100.
  void OnInitialUpdate() override;
  void InitialUpdateObject() override { OnInitialUpdate(); }
  // The title bar whose items the analysis grids fill (caption, range, period and status).
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

 protected:
  // WM_USER+10 goes to the hosted table window; 0 without one.
  afx_msg LRESULT OnTableMessage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The first ranking command of the profile's ranking items and the last one a page takes.
constexpr UINT ID_RANKING_FIRST = 27221;
constexpr UINT ID_RANKING_LAST = 27280;
