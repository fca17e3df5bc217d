// CTableBaseWnd: the child window in which a page view shows a report. It hosts one report
// grid at a time, the report-tab bar along its bottom edge, a horizontal scroll bar beside
// the tab bar with a draggable splitter between them, a vertical scroll bar at the right of
// the grid and, when the settings ask for it, a web report in its right half. Each tab
// stands for one report; choosing a tab re-targets the grid. The tab definitions come from
// ReportTabUsr.ini and ReportTab.ini (TableBaseWndTabs.cpp).
#pragma once

#include <functional>

#include "reports/tables/QevCoolTab.h"
#include "controls/bars/NotifyScrollBar.h"
#include "grid/KPGridCtrl.h"
#include "reports/tables/ReportTabRecord.h"

class CKPGridTable;
class CPageFrame;
class CKPBaseView;
class StockRecord;

// Child ids of the window's parts.
enum : UINT {
  TABLE_HORZ_BAR_ID = 257,
  TABLE_VERT_BAR_ID = 258,
  TABLE_WEB_VIEW_ID = 10163,
};
constexpr int TABLE_BAR_WIDTH = 120;  // the horizontal bar's width after construction
constexpr int TABLE_SPLITTER_WIDTH = 5;
// The timer that looks for markets still unknown once a second.
constexpr UINT_PTR TABLE_TIMER_MARKETS = 1;

// The notice codes of a tab change that change nothing (posted by the tab bar's own moves).
constexpr int TAB_NOTICE_NO_CHANGE[] = {-6, -5, -3, -2};

class CTableBaseWnd : public CWnd, public CGridScrollHost {
  DECLARE_DYNCREATE(CTableBaseWnd)
 public:
  CTableBaseWnd();
  ~CTableBaseWnd() override;

  // ---- What page views call ----
  // Creates the window as a visible child of the view with the id, with its tab bar; loads
  // the tabs of the view's saved entries (else of the settings files) and shows the report.
  // FALSE without a parent view.
  virtual BOOL Create(const PageParams* pParams, const RECT& rect, CWnd* pParentView, UINT nID);
  // The report of the page parameters (ShowReport with the option and reload flag).
  virtual void SetPageParams(const PageParams* pParams, int nOption, int nReload);
  // The report shown (the grid's, else the one given last).
  virtual PageParams* GetPageParams();
  virtual void SetOwnerView(CWnd* pView) { SetHostView(pView); }
  CWnd* GetOwnerView() const { return m_pHostView; }
  // Lays out again for a new size.
  virtual void RelayoutOnSize(const RECT* pRect);
  virtual void Repaint(int a, int b, int c, int d);
  virtual void Refresh(int a, int b);
  // "QEV Comm Data" for the grid (OnCommData); 0.
  virtual int OnDataPacket(WPARAM wValue, LPARAM lRecord);
  virtual int RequestData(int nValue) { return RequestData(-1, -1, nValue, 0); }
  virtual CWnd* GetTableGrid();
  // The securities of the grid's rows.
  virtual void FillStockList(CPtrArray* pList);
  virtual CString GetContentName() { return GetTitle(); }
  virtual int CollectDataRequests(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                  CPtrArray* pStocks, int nFlags, LPARAM lArg);
  virtual void PassValues(WPARAM wValue, LPARAM lValue);

  // ---- The window's operations ----
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnLButtonUp(UINT nFlags, CPoint point);
  virtual void OnRButtonDown(UINT nFlags, CPoint point);
  virtual LRESULT OnTabChanged(WPARAM wParam, LPARAM lParam);
  // Selects the right-clicked tab, then shows the market or block menu of its report.
  virtual LRESULT OnTabRightClick(WPARAM wParam, LPARAM lParam);
  // Re-parents the window; the grid's host view follows. The previous parent.
  virtual CWnd* SetHostView(CWnd* pView);
  virtual void ApplyViewStyle(int a, int b);
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  virtual int RequestData(int a, int b, int c, int d);
  virtual StockRecord* GetFocusStock();
  virtual void PreparePrintMetrics(CDC* pDC, CPrintInfo* pInfo);
  virtual void PrintPage(CDC* pDC, CPrintInfo* pInfo);
  virtual void EndPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual int ExportToText();
  virtual int SaveToTextFile(LPCSTR lpszPath);
  // With a window: whether it is live; without: whether the grid's window is.
  virtual BOOL HasGrid(CWnd* pWnd = nullptr);
  virtual CKPGridTable* CreateGridForTab(LPCSTR name, const PageParams* pp, ReportTabRecord* pRecord, int nId,
                                         int nUnused1, int nUnused2, LPCSTR caption);
  // The caption of a report's tab; the name text (the grid's tab key) into pName.
  virtual CString TabCaptionOf(const PageParams* pp, CString* pName);
  // 1 when a report was shown, 0 for none.
  virtual int ShowReport(const PageParams* pp, int nOption, int bReloadOnMarketChange);
  virtual void SerializeGrid(CArchive& ar);
  virtual BOOL IsEmbeddedStyle();
  virtual ReportTabRecord* FindOrAddTab(LPCSTR caption, const PageParams* pp, int* pIndex);
  virtual ReportTabRecord* SelectTabOfParams(const PageParams* pp, int* pIndex, LPCSTR name);
  // (Re)builds the tabs: 1 when built, 0 when refused (a report of another kind).
  virtual int LoadTabs(PageParams* pp, int nMode, LPCSTR section, const CStringArray* pEntries, void* pPage);
  virtual CString GetTitle();
  virtual void OnRankingCommand(UINT nId);
  virtual int ShowDetail(const PageParams* pp, int a, int b, int c, BOOL bShow);
  virtual void ApplyKindTabs(const PageParams* pp, int nFlag);
  virtual void RefreshTabCaption(const PageParams* pp, int nIndex);
  virtual int GetRowRequests(CPtrArray* pPackets, int nSequence, SHORT* pSize, CWordArray* pLengths, CPtrArray* pStocks,
                             int nFlags, LPARAM lArg);
  void Serialize(CArchive& ar) override;

  // ---- Helpers ----
  CKPGridTable* GetGrid() const { return m_pGrid; }
  CQevCoolTab& GetTabBar() { return m_TabBar; }
  ReportTabRecord* GetTabRecord(int nIndex);
  int GetTabRecordCount() const { return int(m_TabRecords.GetSize()); }
  ReportTabRecord* GetTabRecordAt(int nIndex) const {
    return nIndex >= 0 && nIndex < m_TabRecords.GetSize() ? static_cast<ReportTabRecord*>(m_TabRecords[nIndex]) : nullptr;
  }
  CScrollBar* GetScrollBar(int nBar, CKPGridCtrl* pGrid) override;
  void RelayoutScrollBars() override { Layout(0, 1, 1); }
  const PageParams* GetGridStockInfo();
  int DeleteSelectedRowsOfTab();
  int NotifyPageFrame(CWnd* pView, int nValue);
  BOOL UseWebReport();
  void CreateWebView(LPCSTR pszFile);
  // Deletes the tab records and tabs; with bDeleteGrid the grid too. The entries are emptied.
  void ClearTabs(BOOL bDeleteGrid);
  // WM_SIZE and the re-layout after a content change (0, 1, 1).
  void Layout(UINT nType, int cx, int cy);
  // The parsed report-tab entry: the new top-level record, or null (dropped, or a sub-record
  // added to the parent).
  ReportTabRecord* ParseTabEntry(LPCSTR key, LPCSTR value, ReportTabRecord* pParent);
  BOOL IsTabCaptionUsed(LPCSTR caption);
  const CStringArray& GetTabEntries() const { return m_TabEntries; }
  // The section of the report-tab files this window read last.
  CString GetTabSection() const { return m_strTabSection; }
  // Builds the tabs again from the report-tab files (after they were edited), for the section
  // shown now, and shows the current report among them.
  void ReloadTabs();
  // Whether the tabs are the page's own list rather than a section of the report-tab files.
  BOOL KeepsOwnTabs() const { return m_bOwnTabs; }
  const CRect& GetSplitterRect() const { return m_rcSplitter; }
  int GetBarWidth() const { return m_nBarWidth; }
  // The splitter drag of the mouse move to a point (tests drive it).
  void DragSplitterTo(CPoint point);
  // The market list of a report's tail: the twelve markets of 0x5110 and 0x5210, else none.
  static void FillParamsMarketList(PageParams& pp);
  // A menu tab: the popup of its items; the chosen item's report is shown.
  LRESULT OpenMenuTab(ReportTabRecord* pRecord, int nIndex);

 protected:
  CPageFrame* GetOwnerFrame();
  // The tab bar's right click: the tab becomes current (shown when it was not); FALSE for a
  // click outside every tab.
  BOOL SelectRightClickedTab(WPARAM wParam, LPARAM lParam);
  void LayoutParts(const CRect& client, BOOL bDrag);

  afx_msg int OnCreateStub(LPCREATESTRUCT lpCreateStruct) { return OnCreate(lpCreateStruct); }
  afx_msg void OnSize(UINT nType, int cx, int cy) { Layout(nType, cx, cy); }
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDownStub(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }
  afx_msg void OnLButtonUpStub(UINT nFlags, CPoint point) { OnLButtonUp(nFlags, point); }
  afx_msg void OnRButtonDownStub(UINT nFlags, CPoint point) { OnRButtonDown(nFlags, point); }
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnTabChangedStub(WPARAM wParam, LPARAM lParam) { return OnTabChanged(wParam, lParam); }
  afx_msg LRESULT OnTabRightClickStub(WPARAM wParam, LPARAM lParam) { return OnTabRightClick(wParam, lParam); }
  DECLARE_MESSAGE_MAP()

 public:
  // ---- Members, in order ----
  CKPGridTable* m_pGrid = nullptr;  // owned
  CWnd* m_pHostView = nullptr;
  CStringArray m_TabEntries;
  CWnd* m_pWebView = nullptr;  // owned
  CQevCoolTab m_TabBar;
  BYTE m_bTabBarShown = 1;
  CPtrArray m_TabRecords;  // ReportTabRecord*, owned
  CNotifyScrollBar m_HorzBar;
  CNotifyScrollBar m_VertBar;
  DWORD m_dwTabBarFlags = 0;
  ReportTabRecord m_ScratchTab;
  CRect m_rcSplitter;
  int m_nDragX = 0;
  int m_nDragY = 0;
  int m_bDragging = 0;
  int m_nBarWidth = TABLE_BAR_WIDTH;

  // The report given last, for the page view while there is no grid.
  PageParams m_Params{};
  CString m_strTabSection;
  // The tab the page saved as selected (-1 none).
  int m_nSavedTab = -1;
  // Markets that tabs or the report named before the security list knew them: once they are
  // known the tabs are built and the report shown again.
  CWordArray m_MissingMarkets;
  void NoteMissingMarket(WORD wMarket);
  void ReloadForArrivedMarkets();
  // The start tab's notice: posted with the tab change, so it lives as long as the window.
  CoolTabNotice m_StartNotice{-1, nullptr};
  BOOL m_bOwnTabs = FALSE;
};

// The tab manager dialog: edits the entries; IDOK when confirmed.
INT_PTR RunTabManager(CStringArray& entries);
// The tab manager on the report-tab files, opened at a category as its list shows it
// ("沪深股票"); IDOK once the user's file holds the edited tabs. `category` comes back as the
// category chosen last.
INT_PTR RunMarketTabManager(CString& category);

// The full paths of the installation's and the user's report-tab files.
CString GetReportTabIniPath();
CString GetUserReportTabIniPath();
// A class list's or sub-type's name as tabs and menus show it (trimmed; 贵金属 as 上海黄金,
// LIBOR as 现货黄金).
CString RenamedClass(CString name);
// The section of the report-tab files of a report: the market group printed "%hx".
CString FormatReportTabTitle(const PageParams* pp, CPageFrame* pFrame);
