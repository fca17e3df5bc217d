// The info page of a security: its company profile (F10), after-hours and intraday info, a
// web page or a user-defined info page. Where a security's info lives comes from
// infopath.ini under the current provider: a web address goes to the embedded tabbed
// browser; anything else is asked of the info server, whose title list fills the title bar
// and whose texts show in the text pane or, as HTML, in the browser.
#pragma once

#include "core/securities/StockKey.h"
#include "info/web/InfoPageView.h"
#include "views/pageview/ViewCutPage.h"

class CInfoTextCtrl;
class CKPHtmlManView;
class CQevCoolTab;
struct CommNotify;
struct InfoListEntry;
struct InfoItemRecord;

// The report list of info items that the info view shows in list mode: one column, each
// row's data its record; a double click or Enter sends WM_USER+10 (515, the row's record)
// to the view.
class CInfoListPane : public CListCtrl {
 public:
  // The record of the selected row, or null.
  const BYTE* GetSelectedRecord();

 protected:
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

// The row text of an info item: its date "%04d年%02d月%02d日" and time "%02d:%02d:%02d" (each
// left out when 0), three blanks and the title; the title alone without date and time.
CString FormatInfoRowText(const InfoListEntry& entry);
// The code WM_USER+10 carries for a row's double click.
constexpr WPARAM INFOLIST_ACTIVATE = 515;

// Ids of the info view's parts and pages.
enum : int {
  INFOVIEW_TEXT_ID = 256,
  INFOPAGE_BROWSER = 28490,
  INFOPAGE_EMBEDDED = 104,
  INFOPAGE_F10 = 96,
  INFOPAGE_F10_LIST = 101,
  INFOPAGE_USER_FIRST = 28513,
  INFOPAGE_USER_LAST = 28690,
};
// The fixed tabs of the title bar: the titles' list "^" and the provider menu "配置^".
enum : DWORD_PTR { INFOTAB_TITLES = 0x1000, INFOTAB_PROVIDER = 0x4000 };
// "设置..." of the provider menu.
constexpr UINT ID_INFO_PROVIDER_SETTINGS = 1024;

class CViewInfo : public CViewCutPage, public IInfoPageView {
  DECLARE_DYNCREATE(CViewInfo)
 public:
  CViewInfo();
  ~CViewInfo() override;

  // ---- Operations of the other windows ----
  // Shows an address in the browser; 0 when there is no browser.
  int ShowInfoPage(LPCSTR pszAddress, int nInfoKind) override;
  using CViewCutPage::ShowInfoPage;
  void SetInfoKind(int nKind) override;
  // An info text: a page that starts "<P" (or a short address) in the browser, written to
  // the page's html file; else plain text in the text pane.
  void WriteInfoHtml(const CString& strText, int nMode, LPCSTR pszTitle) override;
  // A non-zero mode ends list mode.
  void SetF10Mode(int nMode) {
    m_nF10Mode = nMode;
    if (nMode) m_bListMode = FALSE;
  }
  int GetF10Mode() const { return m_nF10Mode; }
  BOOL IsWebMode() const override { return m_nWebMode != 0; }

  // ---- The info list ----
  // List mode: the rows of saved records (pRecords, nCount 520-byte records, image 1) or of
  // title records (arrays A, newest first, and B, by their leading word, largest first; image
  // 0), under the caption (else "%s-资讯信息" with the security's name). The key fields and
  // the security name where the items' texts are asked for.
  void ShowInfoList(LPCSTR pszKey1, const InfoListEntry* pSelected, const StockKey* pStock, const CPtrArray* pArrayA,
                    const CPtrArray* pArrayB, LPCSTR pszCaption, LPCSTR pszKey2, LPCSTR pszKey3, LPCSTR pszKey4,
                    const InfoItemRecord* pRecords, int nCount) override;
  BOOL IsListMode() const { return m_bListMode; }
  CInfoListPane* GetListPane() const { return m_pList; }
  // Which pane has the focus in list mode: the list, or the content (text or browser).
  BOOL IsListFocused() const { return m_bListMode && m_pFocusPane && m_pFocusPane == m_pList; }
  // Switches list mode's shown pane between the list and the content.
  void ToggleListFocus();

  // ---- The security and the requests ----
  void SetStock(const StockKey& key, DWORD dwFlags, const PageParams* pFrom);
  int ChangeStock(StockRecord* pRecord, DWORD dwFlags, int nIgnored, CPtrArray* pStocks) override;
  // A new request record (delete[]) and its length, or null.
  BYTE* MakeRequest(int* pLength, BYTE cSequence);
  void RefreshData() override;
  // The page frame's batch of requests (after a login, a refresh of every page).
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  // New page parameters: the titles go and, once the view is shown, the page is asked anew.
  void SetPageParams(const PageParams* pParams) override;
  INT32 GetRequesterKey() const { return m_lRequesterKey; }

  // ---- Titles ----
  void OnTitleListAnswer(const CommNotify* pNotify);
  void FillTitles(BOOL bRequest);
  void ClearTitles();
  void RequestSelectedTitle();
  // The selected title's record, or null.
  const InfoListEntry* GetSelectedTitle() const;
  int GetTitleCount() const { return int(m_Titles.GetSize()); }
  CQevCoolTab* GetTitleBar() const { return m_pTitleBar; }
  // The "^" tab's text and the key the title bar keeps.
  void SetTitleTabText(LPCSTR pszText);
  void SetTitleBarKey(const StockKey& key) { m_TitleKey = key; }
  // Picks a title as a click on its tab does.
  void SelectTitle(int nIndex);

  // ---- Panes ----
  void CreateInfoControls();
  CKPHtmlManView* GetBrowser(BOOL bCreate);
  CInfoTextCtrl* GetTextCtrl() const { return m_pTextCtrl; }
  void RecalcLayout();
  int TogglePanes(int nMode);
  // The list pane collapses: the text pane shows the content in full.
  BOOL CollapseListPane() override;
  // F1-F6 of the text pane: the default quote page with the security and the key.
  void OpenQuotePageWithKey(UINT nChar);
  CString GetTitle() override;
  // The file that WriteInfoHtml writes: "%d.htm" of the page id, else "content.htm".
  CString GetHtmlFileName() const;

  CString m_strStockName;
  CString m_strKeyFormat;
  CString m_strHomeAddress;
  CString m_strMemoText;
  int m_nInfoKind = 1;
  int m_nF10Mode = 0;
  int m_nWebMode = 0;
  int m_nRememberedTitle = -1;

 protected:
  // Hands a request to the active page frame and frees it.
  virtual void SendInfoRequest(BYTE* pRecord, int nLength, int nFlags);
  void PopupTitleList(CPoint point);
  void PopupProviderMenu(CPoint point);
  void Reload();

  void OnInitialUpdate() override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnDestroy() override;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  LRESULT OnDragData(WPARAM wCode, LPARAM lData) override;
  void SerializeViewState(CArchive& ar) override;
  afx_msg LRESULT OnTitleBarChange(WPARAM wParam, LPARAM lParam);
  // A row of the list pane was activated (wParam 515, lParam its record).
  afx_msg LRESULT OnListActivate(WPARAM wParam, LPARAM lParam);
  CInfoListPane* GetListPane(BOOL bCreate);
  void FreeListRecords();
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

  CQevCoolTab* m_pTitleBar = nullptr;
  CInfoTextCtrl* m_pTextCtrl = nullptr;
  CKPHtmlManView* m_pBrowser = nullptr;
  CPtrArray m_Titles;  // InfoListEntry copies, owned
  StockKey m_TitleKey{};
  INT32 m_lRequesterKey = 0;
  // List mode.
  BOOL m_bListMode = FALSE;
  CInfoListPane* m_pList = nullptr;
  CWnd* m_pFocusPane = nullptr;
  const BYTE* m_pSelectedItem = nullptr;
  CPtrArray m_ListRecords;   // BYTE copies, owned
  CDWordArray m_ListSizes;   // 256 or 520 for each copy
  StockKey m_ListStock{};
  BOOL m_bHasListStock = FALSE;
  CString m_strListKey1, m_strListKey2, m_strListKey3, m_strListKey4;
};

// The twin of an exchange index for info requests: "1A0001" asks as "000001", "2A01" as
// "399001"; other keys stay.
StockKey GetTwinIndexKey(const StockKey& key);
// The n-th (from 0) key with a non-empty value of userdefinfo.ini, counting section by
// section in file order; FALSE when there is none.
BOOL ReadUserInfoEntry(int nIndex, CString* pName, CString* pValue);
