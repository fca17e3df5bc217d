// The info browser: a list of info items over a title line with a small tool bar and the
// info view that shows the chosen item's text. Every part of the program shows info items
// through ShowInfoItem: in the info view of a page frame, or in the one top-level browser.
// The info tree page holds a second, embedded browser of its own. The browser lists title
// records (with the rights filter, read marks and star grades of the info service's own
// items), date groups, saved favourites, or a news list fetched from a web address; it asks
// the info server for the chosen item's text and its attachments.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "controls/periphery/SplitterBarTracker.h"
#include "controls/bars/ToolBarXP.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "core/securities/StockKey.h"
#include "platform/platform.h"

class IInfoPageView;
class CDlgDownloadAttachFile;
struct CommNotify;
struct InfoItemRecord;
struct InfoListEntry;
struct StockRecord;

// The info menu item that goes to the page frame with "Info Module Operate Message".
class CInfoMenuItem {
 public:
  CString m_strCaption;
  CString m_strName;  // the file title
  int m_nKind = -1;   // 5: a favourites or result file
  CString m_strPath;
  int m_nFlag = 0;
  int m_nLast = 0;
};
// The registered message "Info Module Operate Message".
UINT GetInfoModuleOperateMessage();

// Browse modes.
enum : int { INFOBROWSE_NORMAL = 1, INFOBROWSE_NEWS = -2, INFOBROWSE_NO_GRADE = 0 };
// Modes of ShowInfo.
enum : BYTE {
  INFOSHOW_FETCH_NEWS = 255,
  INFOSHOW_PARSE_NEWS = 254,
  INFOSHOW_CLEAR = 2,
  INFOSHOW_FOCUS = 1,
  INFOSHOW_NO_FOCUS = 0,
};
// The list's report codes of WM_USER+10 the browser tells apart.
enum : WPARAM { INFOLIST_ATTACHMENT = 22, INFOLIST_OWNER_ACTIVE = 24, INFOLIST_ASK_TEMPLATE = 30872 };
// The timer that asks for the list's titles again.
constexpr UINT_PTR INFOBROWSE_REFRESH_TIMER = 1025;

class CDlgKPInfoDataBrowse : public CQevBaseDialog, public CSplitterBarTracker {
  DECLARE_DYNAMIC(CDlgKPInfoDataBrowse)
 public:
  // Creates the window at once. ppTop: the process-wide pointer of the top-level browser
  // (null for the embedded one).
  CDlgKPInfoDataBrowse(CWnd* pParent, CDlgKPInfoDataBrowse** ppTop, const InfoListEntry* pCurrent, UINT nTemplate,
                       CWnd* pOwner = nullptr);
  ~CDlgKPInfoDataBrowse() override;

  void ShowInfo(LPCSTR pszKey1, const InfoListEntry* pCurrent, const StockKey* pStock, const CPtrArray* pArrayA,
                const CPtrArray* pArrayB, LPCSTR pszCaption, LPCSTR pszKey2, LPCSTR pszKey3, LPCSTR pszKey4,
                const InfoItemRecord* pFavourites, int nCount, BYTE nMode);
  void ShowGradeTip(BOOL bShow);
  void SetAttachmentItem(int nCount, const BYTE* pItem);
  int DownloadAttachment(int nIndex);
  void RecalcLayout();
  void SortRows(int nColumn, BOOL bDescending, BOOL bKeep);
  void AddFavourite(int nRow);
  BOOL SaveItemAs(const BYTE* pRecord, LPCSTR pszPath = nullptr);

  // The info key under which the tree's next title list is shown.
  void ExpectTitles(LPCSTR pszKey1, const StockKey* pStock, LPCSTR pszCaption, LPCSTR pszKey3, LPCSTR pszKey4);
  // The tree page's browser, else the top-level one; null when neither exists.
  static CDlgKPInfoDataBrowse* GetReceiver();
  static CDlgKPInfoDataBrowse* GetTopLevel();

  CQevListCtrlBase& GetList() { return m_List; }
  UINT GetTemplateId() const { return m_nTemplate; }
  int GetBrowseMode() const { return m_nBrowseMode; }
  void SetBrowseMode(int nMode) { m_nBrowseMode = nMode; }
  CString GetTitleLine() const { return m_strTitleLine; }
  CString GetKeyField(int n) const { return n >= 1 && n <= 4 ? m_strKeys[n - 1] : CString(); }
  const std::vector<CString>& GetNewsTexts() const { return m_NewsTexts; }
  // The text the info view shows last (what "另存为" saves).
  CString GetShownText() const { return m_strShownText; }
  int GetAttachmentCount() const { return int(m_Attachments.GetSize()); }
  CDlgDownloadAttachFile* GetDownloadWindow() const { return m_pDownload; }
  BOOL IsGradeColumnShown() const { return m_bGradeColumn; }
  CToolBarXP& GetToolBar() { return m_ToolBar; }
  // Activates a row as a click does (the row's record).
  LRESULT ActivateRow(WPARAM wCode, LPARAM lRecord);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}
  void PostNcDestroy() override;

  afx_msg LRESULT OnListReport(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSplitterMoved(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClickUrl(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNewsText(WPARAM wParam, LPARAM lParam);
  afx_msg void OnAddFavourites();
  afx_msg void OnSaveAs();
  afx_msg void OnClearData();
  afx_msg void OnFind();
  afx_msg void OnGradeApply();
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void FreeRows();
  void ClearView();
  void SetTitleLine(const CString& strTitle);
  void ParseNewsList(const CString& strText);
  void FillFavourites(const InfoItemRecord* pFavourites, int nCount);
  void FillTitles(const CPtrArray* pArrayB);
  void FillGroups(const CPtrArray* pArrayA);
  void SelectRow(int nRow);
  int FindRowOf(const BYTE* pRecord) const;
  int SelectedRow() const;
  BOOL IsSpecialList() const { return m_bSpecialList; }
  void RequestText(const BYTE* pRecord, int nImage);
  void OnTextAnswer(const CommNotify* pNotify);
  void SendTitleRefresh();
  void HandleKey(UINT nChar, LPARAM lParam);
  void EnableToolButton(UINT nID, BOOL bEnable);
  void SendInfoMenuItem(const CInfoMenuItem& item);
  void ShowInView(const CString& strText, int nMode);
  CString ResolveUserFolder(LPCSTR pszFolder) const;

  UINT m_nTemplate;
  CDlgKPInfoDataBrowse** m_ppTop;
  CWnd* m_pOwner;
  // The text pane: an info page view, as a window and as an info page view.
  CWnd* m_pViewWnd = nullptr;
  IInfoPageView* m_pView = nullptr;
  CQevListCtrlBase m_List;
  CStatic m_TitleLine;
  CToolBarXP m_ToolBar;
  const BYTE* m_pCurrent = nullptr;       // the record to select after the next fill
  InfoListEntry* m_pCurrentCopy = nullptr;  // the caller's current item, kept while the list lives
  const BYTE* m_pAttachmentItem = nullptr;
  CPtrArray m_Attachments;  // InfoAttachment blocks, owned
  int m_nAttachmentIndex = -1;
  std::vector<BYTE> m_SortDirections;
  std::map<const BYTE*, int> m_RowIndex;  // row copy -> position in the caller's array B
  int m_nReadMarkSwitch = 10291;
  std::map<CString, int> m_ReadMarks;
  CString m_strColumnSuffix;
  CString m_strTitleLine;
  std::vector<BYTE*> m_Rows;  // record copies, owned; item data of the rows
  std::map<const BYTE*, int> m_NewsRows;  // news row record -> its text in m_NewsTexts
  std::vector<CString> m_NewsTexts;
  StockKey m_Stock{};
  StockRecord* m_pStock = nullptr;
  CString m_strKeys[4];
  int m_nFirstLayout = 1;
  int m_Placement[8] = {135, 24, 500, 528, 500, 100, 500, 398};
  BOOL m_bGradeColumn = FALSE;
  int m_nBrowseMode = INFOBROWSE_NORMAL;
  BOOL m_bSpecialList = FALSE;
  BOOL m_bAutoSelection = FALSE;
  BOOL m_bFilling = FALSE;
  CString m_strShownText;
  CDlgDownloadAttachFile* m_pDownload = nullptr;
  CImageList m_RowImages;
  // The tree's title list.
  CString m_strExpectKey1, m_strExpectKey3, m_strExpectKey4, m_strExpectCaption;
  StockKey m_ExpectStock{};
  BOOL m_bExpectStock = FALSE;
};

// Shows a list of info items: in the page frame's info view when asked (frame flag 1) and
// the frame's current view is one, else in the top-level info browser, made when missing
// and restored when minimised. The browser or the view; null when nothing shows it.
CWnd* ShowInfoItem(CWnd* pParent, LPCSTR pszKey1, const InfoListEntry* pCurrent, const StockKey* pStock,
                   const CPtrArray* pArrayA, const CPtrArray* pArrayB, LPCSTR pszCaption, LPCSTR pszKey2,
                   LPCSTR pszKey3, LPCSTR pszKey4, const InfoItemRecord* pFavourites, int nCount, BYTE nMode,
                   int nFrameFlag);

// The row the next title list preselects (set by the info prompts; -1 none).
void SetInfoBrowsePreselect(int nIndex);
int GetInfoBrowsePreselect();
// Plugs the browser in as the chart pages' display of an info item.
void InstallInfoItemDisplay();

// Read marks: the keys of the items already read, one per line of "%d.dat" in the item's
// temporary folder of the user (an empty folder name: the login user's).
int LoadReadMarks(std::map<CString, int>& marks, int nNumber, LPCSTR pszFolder);
// 1 when the key is (now) marked, 0 when the file does not open, -1 without a folder.
int AddReadMark(LPCSTR pszKey, int nNumber, LPCSTR pszFolder);

// A news list text: entries "YYYYMMDDhhmmss;title;body" each ended by "<!--NewsEnd-->" and two
// characters. The rows' title records (256 bytes each) and the bodies.
struct NewsListEntry {
  INT32 lDate = 0;
  INT32 lTime = 0;
  CString strTitle;
  CString strBody;
};
std::vector<NewsListEntry> ParseNewsListText(const CString& strText);
