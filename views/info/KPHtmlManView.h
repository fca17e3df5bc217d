// The program's web browser: a tabbed view container whose tabs are browser pages. Opens
// addresses in the active tab or a new one, makes tabs for the pages' new windows and closes
// tabs on the pages' request.
#pragma once

#include <memory>

#include "views/info/KPTabManagerView.h"

class CKPIEView;
class CKPHtmlManView;

// The address box of the browser's address bar (control 1001): an extended combo box, drop-down
// with an editable field that scrolls sideways. Enter in its field opens the text.
class CAddressComboBox : public CWnd {
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The box's edit field (null before the box is made).
  HWND GetEditHandle() const;
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// The bar above the browser's pages: "\xB5\xD8\xD6\xB7\xA3\xBA", the address box, "\xD7\xAA\xB5\xBD" (10070) and, at the  // 地址： 转到
// right end, "\xCA\xD5\xB2\xD8\xBC\xD0", which opens the favourites and history window of the browser.  // 收藏夹
class CBrowserAddressBar : public CWnd {
 public:
  BOOL CreateBar(CKPHtmlManView* pParent);
  // The box's text goes to the browser (nothing for an empty text).
  void Go();
  CAddressComboBox m_wndAddress;
  CStatic m_wndLabel;
  CButton m_wndGo;
  CButton m_wndFavHis;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnGo() { Go(); }
  afx_msg void OnFavHis();
  // An edit of the box that ends with Enter opens its text.
  afx_msg void OnAddressEndEdit(NMHDR* pNotify, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// Ids of the browser.
enum : UINT {
  ID_ADDRESS_BAR = 30878,
  ID_ADDRESS_BOX = 1001,
  ID_ADDRESS_GO = 10070,
  ID_BROWSER_FAVORITES = 33161,
  ID_BROWSER_ADD_FAVORITE = 33162,
  ID_BROWSER_MENU = 33166,
  ID_BROWSER_FAV_HIS = 4096,
};
constexpr int kAddressBarHeight = 30;

// One entry of the favourites menu.
struct FavoriteEntry {
  CString strText;
  CString strAddress;
};
// The favourites menu of a folder: its ".url" files (exactly these lower-case letters; not
// hidden, system or folders) as items sorted by name (any case), their addresses from
// "InternetShortcut"/"URL"; its sub-folders as submenus above them, sorted by name, left out
// when they yield nothing. Items are numbered from nFirst on in the order they are entered;
// `entries` gets them in that order. FALSE when the folder yields no item.
BOOL BuildFavoritesMenu(CMenu& menu, LPCSTR pszFolder, CArray<FavoriteEntry, const FavoriteEntry&>& entries,
                        UINT nFirst = 1);
// The user's favourites folder ("User Shell Folders"/"Favorites", environment references
// expanded); empty when none is named.
CString GetFavoritesFolder();

// What a page sends its browser after a document completed.
constexpr UINT WM_BROWSER_DOCUMENT_DONE = WM_USER + 21;
// What the download of an info text posts its browser when it is over (lParam: the download).
constexpr UINT WM_BROWSER_PAGE_FETCHED = WM_USER + 22;

class CKPHtmlManView : public CKPTabManagerView {
  DECLARE_DYNCREATE(CKPHtmlManView)
 public:
  CKPHtmlManView();

  // The active page goes to the address (a new tab "\xC7\xEB\xC9\xD4\xBA\xF2\xA1\xAD\xA1\xAD" when there is none); an empty  // 请稍候……
  // address means the page's own, and with none at all its home page; the shown address is
  // not loaded again.
  void Navigate(LPCSTR pszUrl, DWORD dwFlags = 0, LPCSTR pszTarget = nullptr, LPCSTR pszHeaders = nullptr,
                LPVOID pPostData = nullptr, DWORD dwPostLength = 0);
  void NavigateOrOpen(LPCSTR pszUrl);
  // The container's; when the last tab made way for a fresh page, that page shows a blank one.
  int CloseCurrentTab() override;
  // A page's new location: the address box shows it, and the association string is learnt
  // from it when it holds the current security's code.
  virtual void OnAddressChanged(LPCSTR pszUrl);
  // 0 removes the address bar.
  void SetEmbeddedMode(int nMode);
  // The record of an info page: an address, an association name (128) and string (256).
  void NavigateFromRecord(const BYTE* pRecord);
  // The browser menu of the tab bar; the choice (0 none).
  UINT TrackBrowserMenu(CPoint point);
  // Carries out a choice of the browser menu.
  void RunBrowserMenuChoice(UINT nChoice);
  // The favourites: the menu of the folder, a shortcut of the active page, the folder opened.
  void ShowFavoritesMenu();
  BOOL AddFavorite();
  void OrganizeFavorites();
  void OpenBrowserSettings() {}
  // The split view or splitter window that holds this browser, else null.
  CWnd* GetEnclosingSplitView();
  // The association dialog over the view's pair; with OK the edited pair is the view's.
  BOOL EditAssociation();
  // The view's context menu of a page; its choice (0 none). Item 100 edits the association.
  UINT ShowViewContextMenu(CPoint point);
  int OnTabBarMenu(int nCode, int nItemCode) override;
  void Serialize(CArchive& ar) override;
  CBrowserAddressBar* GetAddressBar() const { return m_pAddressBar; }
  CKPIEView* GetActivePage() const;
  // A new browser page tab, active when asked or by the activate-new-tabs setting; null on
  // failure.
  CKPIEView* OpenNewTab(BOOL bActivate);

  // Whether the download of an info text is under way (its page shows that it loads).
  BOOL IsFetchingPage() const { return m_pFetch != nullptr; }

  // The address pattern ("%s" for the security code) by which an info page follows its
  // security; empty when none was learnt.
  CString GetAssociationString() const { return m_strAssociation; }

  CString m_strAddress;
  CString m_strAssociation;
  CString m_strAssociationName;
  // The help key of the view.
  CString m_strCaption;
  int m_nAddressBar = 1;
  // The info kind of the page that hosts the browser.
  int m_nInfoKind = 1;

 protected:
  CKPIEView* AddPageTab(BOOL bSelect, int nImage);
  void LayoutTabs() override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDestroy() override;
  afx_msg void OnFavoritesCommand() { ShowFavoritesMenu(); }
  afx_msg void OnAddFavoriteCommand() { AddFavorite(); }
  // The favourites and history window, one per process, for this browser.
  afx_msg void OnFavHisCommand();
  CBrowserAddressBar* m_pAddressBar = nullptr;
  afx_msg LRESULT OnNewTabMessage(WPARAM wParam, LPARAM) { return LRESULT(OpenNewTab(BOOL(wParam))); }
  afx_msg LRESULT OnPageRequest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPageFetched(WPARAM, LPARAM lParam);
  // The download of an info text runs beside the view, which stays at the user's hands and
  // may close meanwhile (the download is then given up); the newest request replaces any
  // earlier one.
  struct PageFetch;
  std::shared_ptr<PageFetch> m_pFetch;
  void StopPageFetch();
  // A small page of the settings folder (its path) with a text and the address it concerns,
  // shown in the active tab.
  void ShowLocalPage(const CString& strPath, LPCSTR pszText, const CString& strUrl);
  afx_msg LRESULT OnEmptyMessage(WPARAM, LPARAM) { return 0; }
  afx_msg void OnBrowserCommand(UINT nID);
  afx_msg void OnUpdateBrowserCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
