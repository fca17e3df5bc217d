/*
 * Shows web pages in tabs, with an address bar above them, a favourites menu and links to info
 * texts that are first downloaded to files. Text typed in the bar goes up to the view, which hands
 * it to the active page and makes a tab when there is none; address changes come back through
 * OnAddressChanged, which refreshes the bar and the association string. An info link starts a
 * download on a thread of its own, and its end returns as a posted message, so the view and its
 * pages are handled on the window's thread alone. One shared object ties view and thread together,
 * and a newer request or the destruction of the view drops it. The menus return the chosen id
 * first, and separate code then carries it out.
 */
#include "views/info/KPHtmlManView.h"

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "app/mainframe/MainFrame.h"
#include "frames/KPChildFrame.h"
#include "views/info/KPDialogFavHis.h"
#include "info/web/MekReplaceText.h"
#include "info/web/UrlCommands.h"
#include "views/info/KPIEView.h"
#include "views/info/KPIERelationStrSetDlg.h"
#include "views/info/KPSplitViewBase.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "core/base/FixedField.h"
#include "platform/controls/edits/ComboBoxEx.h"
#include "platform/sys/settings/Registry.h"
#include "platform/sys/shell/Shell.h"
#include "platform/sys/shell/ShellFolders.h"

namespace {
const char kPleaseWait[] = "\xC7\xEB\xC9\xD4\xBA\xF2\xA1\xAD\xA1\xAD";  // 请稍候……
// The view's context menu: back, close the page, the association string; pages of the split
// template get the unit menu.
constexpr UINT kEditAssociationItem = 100;
// This id and kClosePageItem are sent on to the child frame as WM_COMMAND, while
// kEditAssociationItem is caught in ShowViewContextMenu and never leaves the view.
constexpr UINT kBackItem = 30009;
constexpr UINT kClosePageItem = 40508;
// A frame with this template id gets the longer context menu even when IsSplitFrame denies that it
// is split.
constexpr int kSplitTemplate = 26043;
}

// ---- The address bar ----

BOOL CAddressComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The class belongs to the common controls: InitCommonControlsEx with ICC_USEREX_CLASSES must
  // have registered it, or the creation fails.
  return CWnd::Create(WC_COMBOBOXEX, "", dwStyle, rect, pParentWnd, nID);
}

// The edit field is created inside the control and has no member of its own here, so the control
// is asked for it. Null before the window exists.
HWND CAddressComboBox::GetEditHandle() const {
  return m_hWnd ? reinterpret_cast<HWND>(::SendMessage(m_hWnd, CBEM_GETEDITCONTROL, 0, 0)) : nullptr;
}

BOOL CAddressComboBox::PreTranslateMessage(MSG* pMsg) {
  // Enter in the field belongs to the box (which ends the edit), not to the page frame's keys.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == GetEditHandle()) {
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
    // TRUE ends the handling: the message has been dispatched here, and passing it on would
    // dispatch it a second time and let the parents' accelerators see the key.
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

namespace {
// Used both when the button is created and when it is moved, so the two places agree on its width.
constexpr int kFavHisButtonWidth = 50;
}  // namespace

BEGIN_MESSAGE_MAP(CBrowserAddressBar, CWnd)
  ON_WM_SIZE()
  ON_BN_CLICKED(ID_ADDRESS_GO, OnGo)
  ON_BN_CLICKED(ID_BROWSER_FAV_HIS, OnFavHis)
  ON_NOTIFY(CBEN_ENDEDIT, ID_ADDRESS_BOX, OnAddressEndEdit)
END_MESSAGE_MAP()

BOOL CBrowserAddressBar::CreateBar(CKPHtmlManView* pParent) {
  // A bar of the dialog kind: the face colour behind its controls, which its children do not
  // cover (without it the strip shows whatever lay there before, the page underneath).
  LPCSTR pszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  // The width stays 0 until LayoutTabs sizes the bar. A WM_SIZE may arrive during this call,
  // before the controls exist; OnSize checks their handles for that reason.
  if (!Create(pszClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, kAddressBarHeight), pParent,
              ID_ADDRESS_BAR))
    return FALSE;
  m_wndLabel.Create("\xB5\xD8\xD6\xB7\xA3\xBA", WS_CHILD | WS_VISIBLE, CRect(4, 8, 44, 26), this);  // 地址：
  m_wndGo.Create("\xD7\xAA\xB5\xBD", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(46, 4, 90, 26), this,
                 ID_ADDRESS_GO);  // 转到
  // For a combo box the height includes the dropped list, so 200 is the room for the list and not
  // the height of the field. OnSize passes the same 200; a smaller value there would shorten the
  // list.
  m_wndAddress.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(100, 4, 300, 200), this,
                      ID_ADDRESS_BOX);
  m_wndFavHis.Create("\xCA\xD5\xB2\xD8\xBC\xD0", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,  // 收藏夹
                     CRect(300, 4, 300 + kFavHisButtonWidth, 26), this, ID_BROWSER_FAV_HIS);
  // The controls take the dialogs' font: in the system font the label and the favourites
  // button are wider than their places.
  CFont* pFont = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
  // A control whose creation failed has no handle and is passed over. FALSE leaves out the redraw,
  // as the bar has yet to get its width.
  for (CWnd* pControl : {static_cast<CWnd*>(&m_wndLabel), static_cast<CWnd*>(&m_wndGo),
                         static_cast<CWnd*>(&m_wndAddress), static_cast<CWnd*>(&m_wndFavHis)})
    if (pControl->m_hWnd) pControl->SetFont(pFont, FALSE);
  return TRUE;
}

// The browser carries the command out: the window is one per process and follows its browser.
void CBrowserAddressBar::OnFavHis() {
  // Sent rather than called: the message map of the view takes the command to OnFavHisCommand, the
  // same way as a command from a menu.
  if (CWnd* pView = GetParent()) pView->SendMessage(WM_COMMAND, ID_BROWSER_FAV_HIS);
}

// The box also reports the end of an edit when the field loses the focus or the list drops down.
// Only the Enter key may navigate, or a click elsewhere would load a half-typed address.
void CBrowserAddressBar::OnAddressEndEdit(NMHDR* pNotify, LRESULT* pResult) {
  *pResult = 0;
  if (reinterpret_cast<NMCBEENDEDIT*>(pNotify)->iWhy == CBENF_RETURN) Go();
}

void CBrowserAddressBar::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // Sizes that arrive while CreateBar is still at work find no controls to place.
  if (!m_wndGo.m_hWnd || !m_wndAddress.m_hWnd) return;
  CRect rcGo;
  // GetWindowRect answers in screen coordinates, whereas MoveWindow on a child expects those of
  // the bar, so the rectangle is converted first.
  m_wndGo.GetWindowRect(&rcGo);
  ScreenToClient(&rcGo);
  // The favourites button keeps the right end; the box runs from 10 pixels right of "\xD7\xAA\xB5\xBD" to  // 转到
  // one pixel before it.
  int right = cx - 1;
  if (m_wndFavHis.m_hWnd) {
    // With the go button ending at 90 and a bar 600 wide, the favourites button starts at 549 and
    // the box gets 100 to 548. In a bar 120 wide the maximum holds the button at 100, so it never
    // covers the go button, and the box shrinks to width 0.
    right = std::max<int>(rcGo.right + 10, cx - 1 - kFavHisButtonWidth);
    m_wndFavHis.MoveWindow(right, rcGo.top, kFavHisButtonWidth, rcGo.Height());
    right -= 1;
  }
  m_wndAddress.MoveWindow(rcGo.right + 10, rcGo.top, std::max(0, right - (int(rcGo.right) + 10)), 200);
}

// Blank text is ignored, so Enter in an empty field leaves the page as it is. The cast finds the
// view because the bar is created as its direct child.
void CBrowserAddressBar::Go() {
  CString strText;
  m_wndAddress.GetWindowText(strText);
  strText.Trim();
  if (strText.IsEmpty()) return;
  if (auto* pView = dynamic_cast<CKPHtmlManView*>(GetParent())) pView->NavigateOrOpen(strText);
}

// ---- Favourites ----

CString GetFavoritesFolder() {
  // Read from the user's own shell folder settings. Any failure gives an empty string, which
  // BuildFavoritesMenu refuses and AddFavorite answers by asking the shell instead.
  HKEY key = nullptr;
  CString strFolder;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                   KEY_READ, &key) != ERROR_SUCCESS)
    return strFolder;
  char value[MAX_PATH] = {};
  // One byte less than the buffer is offered: registry text need not end in a zero, and the last
  // zeroed byte then ends it in any case.
  DWORD type = 0, length = sizeof value - 1;
  if (RegQueryValueEx(key, "Favorites", nullptr, &type, reinterpret_cast<LPBYTE>(value), &length) == ERROR_SUCCESS) {
    char expanded[MAX_PATH] = {};
    // Values under this key may hold variables such as %USERPROFILE%, so they are expanded before
    // use. A result above MAX_PATH is the size that would have been needed; the folder then stays
    // empty instead of being cut short.
    if (ExpandEnvironmentStrings(value, expanded, MAX_PATH) <= MAX_PATH) strFolder = expanded;
  }
  RegCloseKey(key);
  return strFolder;
}

// Fills the menu from one folder and calls itself for the sub-folders, with one entries array
// shared by all levels. An item's command id is nFirst plus its index in that array: with nFirst 1
// and three shortcuts at the top, these get 1 to 3 and the first filled sub-folder starts at 4.
// FALSE means that neither the menu nor the array has gained anything.
BOOL BuildFavoritesMenu(CMenu& menu, LPCSTR pszFolder, CArray<FavoriteEntry, const FavoriteEntry&>& entries,
                        UINT nFirst) {
  CString strFolder = pszFolder ? pszFolder : "";
  if (strFolder.IsEmpty()) return FALSE;
  if (strFolder.Right(1) != "\\" && strFolder.Right(1) != "/") strFolder += "\\";
  std::vector<FavoriteEntry> items;
  std::vector<CString> folders;
  WIN32_FIND_DATA data{};
  HANDLE hFind = FindFirstFile(strFolder + "*", &data);
  if (hFind == INVALID_HANDLE_VALUE) return FALSE;
  do {
    const CString strName = data.cFileName;
    // Folders are sorted out before the attribute test, so that test applies to files only. The
    // two dot entries must be skipped, or the recursion would never end.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (strName != "." && strName != "..") folders.push_back(strName);
      continue;
    }
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    // Five characters are the least that leave a name in front of the extension, which is cut off
    // for the menu text.
    if (strName.GetLength() < 5 || strName.Right(4) != ".url") continue;
    char address[2048] = {};
    GetPrivateProfileString("InternetShortcut", "URL", "", address, sizeof address, strFolder + strName);
    items.push_back({strName.Left(strName.GetLength() - 4), address});
  } while (FindNextFile(hFind, &data));
  // The folder has been read to its end before any recursion, so no search handle stays open while
  // the levels below are read.
  FindClose(hFind);
  auto byText = [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; };
  std::sort(items.begin(), items.end(), [&](const FavoriteEntry& a, const FavoriteEntry& b) { return byText(a.strText, b.strText); });
  std::sort(folders.begin(), folders.end(), byText);
  // Ids continue from what the calling levels have already put into the array. This folder's own
  // items must therefore be added before the recursion below, or ids and indexes would drift
  // apart.
  UINT nNext = nFirst + UINT(entries.GetSize());
  for (const FavoriteEntry& item : items) {
    menu.AppendMenu(MF_STRING, nNext++, item.strText);
    entries.Add(item);
  }
  // Sub-folders go above the items, in name order.
  UINT nAt = 0;
  for (const CString& strSub : folders) {
    CMenu sub;
    if (!sub.CreatePopupMenu()) continue;
    // A folder without shortcuts at any depth gets no empty submenu. As it added no entries,
    // dropping it leaves the numbering whole.
    if (!BuildFavoritesMenu(sub, strFolder + strSub, entries, nFirst)) {
      sub.DestroyMenu();
      continue;
    }
    // Detach hands the popup to the parent menu, which destroys it along with itself. Without it
    // the destructor of sub would destroy a menu that is still in use.
    menu.InsertMenu(nAt++, MF_BYPOSITION | MF_POPUP, UINT_PTR(sub.Detach()), strSub);
  }
  return !items.empty() || nAt > 0;
}

IMPLEMENT_DYNCREATE(CKPHtmlManView, CKPTabManagerView)

BEGIN_MESSAGE_MAP(CKPHtmlManView, CKPTabManagerView)
  ON_COMMAND(ID_BROWSER_FAVORITES, OnFavoritesCommand)
  ON_COMMAND(ID_BROWSER_ADD_FAVORITE, OnAddFavoriteCommand)
  ON_COMMAND(ID_BROWSER_FAV_HIS, OnFavHisCommand)
  ON_MESSAGE(WM_TABVIEW_EMPTY, OnNewTabMessage)
  ON_MESSAGE(WM_BROWSER_DOCUMENT_DONE, OnEmptyMessage)
  ON_MESSAGE(WM_BROWSER_PAGE_FETCHED, OnPageFetched)
  ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnPageRequest)
  ON_COMMAND_RANGE(ID_BROWSER_BACK, ID_BROWSER_REFRESH, OnBrowserCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_BROWSER_BACK, ID_BROWSER_FORWARD, OnUpdateBrowserCommand)
END_MESSAGE_MAP()

CKPHtmlManView::CKPHtmlManView() { m_dwStateFlags &= ~DWORD(TABVIEW_BAR_SHOWN); }

// Null both without an active view and when that view is of another class, so callers have one
// test for both.
CKPIEView* CKPHtmlManView::GetActivePage() const { return DYNAMIC_DOWNCAST(CKPIEView, m_pActiveView); }

// The tab starts with the waiting text as its title. Null when the page cannot be created, in
// which case no tab is added either.
CKPIEView* CKPHtmlManView::AddPageTab(BOOL bSelect, int nImage) {
  auto* pPage = DYNAMIC_DOWNCAST(CKPIEView, CreateTabView(RUNTIME_CLASS(CKPIEView)));
  if (pPage) AddTab(kPleaseWait, pPage, nImage, bSelect, 11);
  return pPage;
}

// Loads an address in the active page, or in a new tab when there is none. An empty address means
// the one already shown, which ends in no navigation at all; if nothing is shown either, the page
// goes to its home page.
void CKPHtmlManView::Navigate(LPCSTR pszUrl, DWORD dwFlags, LPCSTR pszTarget, LPCSTR pszHeaders, LPVOID pPostData,
                              DWORD dwPostLength) {
  CKPIEView* pPage = GetActivePage();
  if (!pPage && !(pPage = AddPageTab(TRUE, -1))) return;
  CString strUrl = pszUrl ? pszUrl : "";
  const CString strShown = pPage->GetLocationURL();
  if (strUrl.IsEmpty()) strUrl = strShown;
  if (strUrl.IsEmpty()) {
    pPage->GoHome();
    return;
  }
  // The comparison ignores case, so the address already shown is not loaded again. Reloading is
  // the work of the refresh command.
  if (strUrl.CompareNoCase(strShown) != 0)
    pPage->Navigate2(strUrl, dwFlags, pszTarget, pszHeaders, pPostData, dwPostLength);
}

// Unlike Navigate, this passes the text on without comparing it with the shown address, so
// entering the same address again does reach the page.
void CKPHtmlManView::NavigateOrOpen(LPCSTR pszUrl) {
  CKPIEView* pPage = GetActivePage();
  if (!pPage && !(pPage = AddPageTab(TRUE, -1))) return;
  pPage->NavigateTo(pszUrl);
}

CKPIEView* CKPHtmlManView::OpenNewTab(BOOL bActivate) {
  // Taken before the tab is added, because AddPageTab selects the new one.
  int nRemembered = m_pTabBar ? m_pTabBar->GetCurSel() : -1;
  if (nRemembered < 0 && GetTabCount() > 0) nRemembered = 0;
  // The caller's wish or the user's menu setting is enough to keep the new tab in front. The same
  // answer picks its image, 1 or 0.
  const BOOL bStays = bActivate || m_nActivateNewTabs;
  CKPIEView* pPage = AddPageTab(TRUE, bStays ? 1 : 0);
  if (!pPage) return nullptr;
  // The new tab was in front for a moment and now gives way: with tab 2 current and neither
  // condition set, tab 2 is activated again. The first tab of an empty view has nothing to give
  // way to and stays.
  if (!bStays && nRemembered >= 0) ActivateTab(nRemembered);
  return pPage;
}

// When the base class answers 0, a page that is still active is emptied instead, so that its
// content does not stay in view.
int CKPHtmlManView::CloseCurrentTab() {
  const int nResult = CKPTabManagerView::CloseCurrentTab();
  if (!nResult)
    if (CKPIEView* pPage = GetActivePage()) pPage->Navigate2("about:blank");
  return nResult;
}

// ---- Info texts ----

namespace {
const char kLoadingPage[] = "Loading.htm";
const char kFailedPage[] = "LoadFailed.htm";
const char kLoadingText[] = "\xD5\xFD\xD4\xDA\xCF\xC2\xD4\xD8...";  // 正在下载...
const char kFailedText[] = "\xCF\xC2\xD4\xD8\xCA\xA7\xB0\xDC";  // 下载失败
// （以上内容已截断：资讯超过%d MB，其余部分未下载）
const char kTextCut[] =
    "\xA3\xA8\xD2\xD4\xC9\xCF\xC4\xDA\xC8\xDD\xD2\xD1\xBD\xD8\xB6\xCF\xA3\xBA\xD7\xCA\xD1\xB6\xB3\xAC\xB9\xFD%d MB\xA3"
    "\xAC\xC6\xE4\xD3\xE0\xB2\xBF\xB7\xD6\xCE\xB4\xCF\xC2\xD4\xD8\xA3\xA9";

// A file that cannot be opened counts as length 0, so a missing and an empty download look the
// same to Run.
ULONGLONG FileLength(LPCSTR pszPath) {
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return 0;
  return file.GetLength();
}
}  // namespace

// State shared by the view and one download thread, held by a shared pointer on both sides. The
// strings, the limit and the window are set before Start and only read afterwards, so they need no
// lock; the two flags cross between the threads and are atomic.
struct CKPHtmlManView::PageFetch {
  CString m_strUrl, m_strFile;
  ULONGLONG m_nMaxBytes = WEB_PAGE_LIMIT;
  HWND m_hBrowser = nullptr;
  std::atomic<bool> m_bStopped{false};
  std::atomic<bool> m_bFetched{false};

  // The download on a thread of its own, which keeps the download alive until it is over;
  // FALSE when no thread can be made.
  static BOOL Start(const std::shared_ptr<PageFetch>& pFetch) {
    try {
      std::thread([pFetch] { pFetch->Run(); }).detach();
    } catch (const std::system_error&) {
      WriteQuelboError("KPHtmlManView.cpp", __LINE__, "no thread for the download of " + pFetch->m_strUrl);
      return FALSE;
    }
    return TRUE;
  }

  // Runs on the download thread and touches no view object: it knows the view only by its window
  // handle, and reports through a posted message.
  void Run() {
    // The text goes to its file as it arrives, up to what its page or document may hold.
    WebFetchLimits limits;
    limits.m_nMaxBytes = m_nMaxBytes;
    // Lets the download ask whether it is still wanted, since nothing waits for the thread or ends
    // it from outside.
    limits.m_stopped = [this] { return m_bStopped.load(); };
    const BOOL bDone = !CMekReplaceText::GetFromWeb(m_strUrl, m_strFile, FALSE, nullptr, FALSE, &limits).IsEmpty();
    if (bDone && limits.m_bCut) {
      // The page says that it ends early.
      CString strNote;
      // Shifting by 20 bits turns bytes into whole megabytes: 8388608 becomes 8.
      strNote.Format(kTextCut, int(m_nMaxBytes >> 20));
      CFile file;
      // Opened without truncation and moved to its end, so the note follows the text already
      // fetched.
      if (file.Open(m_strFile, CFile::modeWrite | CFile::modeNoTruncate | CFile::typeBinary)) {
        try {
          file.SeekToEnd();
          const CString strText = "\r\n\r\n" + strNote + "\r\n";
          file.Write(strText.GetString(), UINT(strText.GetLength()));
        } catch (CException* e) {
          // A note that cannot be written does not spoil the download; the text fetched so far
          // still counts.
          e->Delete();
        }
      }
    }
    // Stored before the message is posted, because OnPageFetched reads it as soon as the message
    // arrives.
    m_bFetched = bDone && FileLength(m_strFile) > 0;
    // The pointer serves as a mark of identity only. This object may be gone when the message is
    // handled, so the view compares the value with its current download and does not follow it.
    if (!m_bStopped) ::PostMessage(m_hBrowser, WM_BROWSER_PAGE_FETCHED, 0, reinterpret_cast<LPARAM>(this));
  }
};

// Handles two requests: the message's own number as wParam closes the current tab; otherwise
// lParam is the address of a link. An address without the marker word is answered with 1 and
// starts nothing. One with the marker starts a download, and a useless name or a thread that
// cannot start gives 0.
LRESULT CKPHtmlManView::OnPageRequest(WPARAM wParam, LPARAM lParam) {
  if (wParam == g_nMsgHtmlClickUrl) {
    CloseCurrentTab();
    return 0;
  }
  if (!lParam) return 1;
  const CString strUrl = reinterpret_cast<LPCSTR>(lParam);
  CString strUpper = strUrl;
  strUpper.MakeUpper();
  // Searched in the upper-case copy so that the marker is found in any case; the position is then
  // applied to the original, whose letters must stay as they are.
  const int nWord = strUpper.Find("KPINFOKPURL");
  // At least one character of address and the separator have to stand before the marker.
  if (nWord < 2) return 1;
  CStringArray parts;
  SplitUrlText(strUrl, '&', parts);
  if (parts.GetSize() < 2) return 0;
  // The name comes from the server: it names a file of the folder, never a path.
  CString strName = parts[parts.GetSize() - 1];
  // Everything from the first character that a file name cannot hold is dropped: "7?x" becomes
  // "7", and a name that starts with such a character becomes empty and is refused below.
  const int nCut = strName.FindOneOf("/\\:*?\"<>|");
  if (nCut >= 0) strName = strName.Left(nCut);
  if (strName.IsEmpty() || strName == "." || strName == "..") {
    WriteQuelboError("KPHtmlManView.cpp", __LINE__,
                     "\xD7\xCA\xD1\xB6\xCE\xC4\xB1\xBE\xC3\xFB\xB3\xC6\xCE\xDE\xD0\xA7\xA3\xBA" + strUrl);  // 资讯文本名称无效：
    return 0;
  }
  const CString strFolder = GetPathOfType(PATH_SETTING) + "OutTxt\\";
  CreatePathFolders(strFolder, TRUE);
  CString strFile = strFolder + strName + ".txt";
  MakeValidFileName(strFile);
  // The text comes while the view stays at the user's hands: the page shows that it loads.
  StopPageFetch();
  // A new object for each download: the thread of a stopped one may still be running and keeps its
  // own file name and flags.
  auto pFetch = std::make_shared<PageFetch>();
  // Cuts the marker and the separator before it: in "u?a=1&KPINFOKPURL&7" the marker is at 6, so
  // the first five characters, "u?a=1", are fetched.
  pFetch->m_strUrl = strUrl.Left(nWord - 1);
  pFetch->m_strFile = strFile;
  // The last part names the kind of the text: 2 to 4 are documents (PDF, DOC, XLS), which may
  // be longer than a page of text or HTML.
  if (strName == "2" || strName == "3" || strName == "4") pFetch->m_nMaxBytes = WEB_FILE_LIMIT;
  pFetch->m_hBrowser = GetSafeHwnd();
  if (!pFetch->Start(pFetch)) return 0;
  // Setting this after the start is early enough, since the posted result waits until this window
  // handles messages again. It has to come before ShowLocalPage, so that a result handled during
  // that navigation is recognised.
  m_pFetch = pFetch;
  ShowLocalPage(strFolder + kLoadingPage, kLoadingText, pFetch->m_strUrl);
  return 1;
}

LRESULT CKPHtmlManView::OnPageFetched(WPARAM, LPARAM lParam) {
  // Only the newest download is shown; one that was replaced meanwhile ends unseen.
  if (!m_pFetch || reinterpret_cast<PageFetch*>(lParam) != m_pFetch.get()) return 0;
  // Moved out first, so the member is already empty when the navigation below runs, while the
  // local pointer keeps the strings alive to the end of the function.
  const std::shared_ptr<PageFetch> pFetch = std::move(m_pFetch);
  if (!pFetch->m_bFetched) {
    ShowLocalPage(GetPathOfType(PATH_SETTING) + "OutTxt\\" + kFailedPage, kFailedText, pFetch->m_strUrl);
    return 0;
  }
  Navigate("file:\\" + pFetch->m_strFile);
  return 1;
}

// Does not wait for the thread, which holds its own share of the object and frees it when it ends.
// If the flag comes too late to hold back the message, OnPageFetched still drops it, as the member
// no longer points to that download.
void CKPHtmlManView::StopPageFetch() {
  if (m_pFetch) m_pFetch->m_bStopped = true;
  m_pFetch.reset();
}

// Writes a small page and shows it. The address comes from outside and is escaped; pszText goes in
// as it is, so it must hold no markup, and its bytes must be in the GBK encoding that the page
// declares.
void CKPHtmlManView::ShowLocalPage(const CString& strPath, LPCSTR pszText, const CString& strUrl) {
  CString strPage;
  strPage.Format("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
                 "<title>%s</title></head><body><p>%s</p><p>%s</p></body></html>",
                 pszText, pszText, HtmlEscape(strUrl).GetString());
  // If the page cannot be written, the present one stays in view.
  if (!WriteTextFile(strPage, strPath)) return;
  Navigate("file:\\" + strPath);
}

void CKPHtmlManView::OnBrowserCommand(UINT nID) {
  CKPIEView* pPage = GetActivePage();
  if (!pPage) return;
  switch (nID) {
    case ID_BROWSER_BACK: pPage->GoBack(); break;
    case ID_BROWSER_FORWARD: pPage->GoForward(); break;
    case ID_BROWSER_STOP: pPage->Stop(); break;
    // The message map lets only the range from back to refresh in, so what is left here is the
    // refresh.
    default: pPage->Refresh(); break;
  }
}

void CKPHtmlManView::OnUpdateBrowserCommand(CCmdUI* pCmdUI) {
  CKPIEView* pPage = GetActivePage();
  // The map sends only back and forward here; without a page both are disabled.
  pCmdUI->Enable(pPage && (pCmdUI->m_nID == ID_BROWSER_BACK ? pPage->m_bBackEnabled : pPage->m_bForwardEnabled));
}

// ---- Address bar, layout, state ----

int CKPHtmlManView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CKPTabManagerView::OnCreate(lpCreateStruct) == -1) return -1;
  // The mode has to be set before the window is created, as this is the one place that makes the
  // bar.
  if (m_nAddressBar) {
    m_pAddressBar = new CBrowserAddressBar;
    if (!m_pAddressBar->CreateBar(this)) {
      // A bar that cannot be made does not stop the view, which goes on without one; the other
      // code tests the pointer.
      delete m_pAddressBar;
      m_pAddressBar = nullptr;
    }
  }
  return 0;
}

void CKPHtmlManView::OnDestroy() {
  // Comes first, so that a running download is told to stop and its result is no longer expected
  // by a view that is being taken down.
  StopPageFetch();
  // The favourites window outlives its browser: it forwards nothing to a view that is gone.
  if (CKPDialogFavHis* pFavHis = CKPDialogFavHis::Instance(); pFavHis && pFavHis->m_pOwnerObject == this)
    pFavHis->m_pOwnerObject = nullptr;
  if (m_pAddressBar) {
    if (m_pAddressBar->m_hWnd) m_pAddressBar->DestroyWindow();
    delete m_pAddressBar;
    m_pAddressBar = nullptr;
  }
  CKPTabManagerView::OnDestroy();
}

// Mode 0 removes an existing bar and gives its strip back to the page through the new layout. Any
// other mode only takes effect when OnCreate runs after it.
void CKPHtmlManView::SetEmbeddedMode(int nMode) {
  m_nAddressBar = nMode;
  if (!nMode && m_pAddressBar) {
    if (m_pAddressBar->m_hWnd) m_pAddressBar->DestroyWindow();
    delete m_pAddressBar;
    m_pAddressBar = nullptr;
  }
  if (m_hWnd) LayoutTabs();
}

// The base class places tabs and page first; then the bar takes the top strip of what the tabs
// leave, and the page is moved again to fit below it. Without a bar the base layout stands.
void CKPHtmlManView::LayoutTabs() {
  CKPTabManagerView::LayoutTabs();
  if (!m_pAddressBar || !m_pAddressBar->m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  if (m_pTabBar && (m_pTabBar->GetStyle() & WS_VISIBLE)) {
    // The tab strip counts as at least 20 pixels high. With a client height of 400 and such tabs
    // at the bottom, bar and page share 0 to 380.
    const int cyBar = std::max<int>(m_pTabBar->CalcTabSize().cy, 20);
    if (TestStateFlags(TABVIEW_TABS_AT_TOP))
      rc.top += cyBar;
    else
      rc.bottom -= cyBar;
  }
  m_pAddressBar->MoveWindow(rc.left, rc.top, rc.Width(), kAddressBarHeight);
  // In a very low window the page's top stops at the bottom edge, so its height is 0 and not
  // negative.
  rc.top = std::min<LONG>(rc.bottom, rc.top + kAddressBarHeight);
  if (m_pActiveView && ::IsWindow(m_pActiveView->m_hWnd)) {
    // Two pixels wider than the client area; the parent window clips what reaches past its right
    // edge.
    m_pActiveView->MoveWindow(rc.left, rc.top, rc.Width() + 2, rc.Height());
    m_pActiveView->ShowWindow(SW_SHOW);
  }
}

void CKPHtmlManView::OnAddressChanged(LPCSTR pszUrl) {
  m_strAddress = pszUrl ? pszUrl : "";
  // The fallback page after an error is no address of the user's.
  CString strPlain = m_strAddress;
  // Brings the address into one form, with capitals, backslashes and plain spaces, for the search
  // below. The text of FallbackPageUrl has to be in that form too, or it is never found.
  strPlain.MakeUpper();
  strPlain.Replace('/', '\\');
  strPlain.Replace("%20", " ");
  if (strPlain.Find(CKPIEView::FallbackPageUrl()) >= 0) return;
  if (m_pAddressBar && m_pAddressBar->m_wndAddress.m_hWnd) m_pAddressBar->m_wndAddress.SetWindowText(m_strAddress);
  if (m_strAssociation.IsEmpty()) return;
  CString strCode = m_PageParams.stock.GetCode();
  strCode.Trim();
  // Keeps the association string in step with the user's browsing by putting %s in place of the
  // stock code: with code 600000, "q?c=600000&d=1" becomes "q?c=%s&d=1". Only the first occurrence
  // is replaced. An address without the code leaves the string alone, and a string that was empty
  // is not filled.
  const int nAt = strCode.IsEmpty() ? -1 : m_strAddress.Find(strCode);
  if (nAt >= 0) m_strAssociation = m_strAddress.Left(nAt) + "%s" + m_strAddress.Mid(nAt + strCode.GetLength());
}

// The record holds text fields at fixed places: the address in bytes 0 to 255, the association's
// name in 256 to 383 and its string in 384 to 639, so it must be at least 640 bytes long. The
// association is set before navigating, since OnAddressChanged looks at it.
void CKPHtmlManView::NavigateFromRecord(const BYTE* pRecord) {
  if (!pRecord) return;
  const CString strAddress = FieldText(reinterpret_cast<const char*>(pRecord), 256);
  m_strAssociationName = FieldText(reinterpret_cast<const char*>(pRecord) + 256, 128);
  m_strAssociation = FieldText(reinterpret_cast<const char*>(pRecord) + 384, 256);
  if (!strAddress.IsEmpty()) Navigate(strAddress);
}

void CKPHtmlManView::Serialize(CArchive& ar) {
  CKPTabManagerView::Serialize(ar);
  if (ar.IsStoring()) {
    CKPIEView* pPage = GetActivePage();
    // Loading reads the fields in this same order, after the base class's part; a change on one
    // side alone makes saved layouts unreadable. Without a page an empty address is stored, and
    // loading then skips the navigation.
    ar << (pPage ? pPage->GetLocationURL() : CString()) << m_strAssociationName << m_strAssociation;
  } else {
    CString strAddress;
    ar >> strAddress >> m_strAssociationName >> m_strAssociation;
    if (!strAddress.IsEmpty()) Navigate(strAddress);
  }
}

// Climbs from the direct parent and returns the nearest match. The result is a plain window
// because a splitter is no view; a caller that needs a view has to cast it and expect null.
CWnd* CKPHtmlManView::GetEnclosingSplitView() {
  for (CWnd* pWnd = GetParent(); pWnd && ::IsWindow(pWnd->m_hWnd); pWnd = pWnd->GetParent()) {
    if (pWnd->IsKindOf(RUNTIME_CLASS(CKPSplitViewBase)) || pWnd->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) return pWnd;
  }
  return nullptr;
}

// ---- The browser menu ----

namespace {
// The first four ids follow the order of the browser commands, as RunBrowserMenuChoice turns one
// into the other by their distance from the first. The zoom ids are contiguous and run against the
// zoom level: 11 is level 4 and 15 is level 0.
enum : UINT {
  kBrowserMenuBack = 1,
  kBrowserMenuForward = 2,
  kBrowserMenuStop = 3,
  kBrowserMenuRefresh = 4,
  kBrowserMenuPrint = 6,
  kBrowserMenuSaveAs = 7,
  kBrowserMenuClose = 10,
  kBrowserMenuZoomFirst = 11,
  kBrowserMenuZoomLast = 15,
  kBrowserMenuActivateNew = 16,
  kBrowserMenuCopy = 17,
};
}  // namespace

// Only asks: the chosen id is returned for RunBrowserMenuChoice, and 0 stands for a cancelled
// menu, a missing page or a menu that could not be made.
UINT CKPHtmlManView::TrackBrowserMenu(CPoint point) {
  CKPIEView* pPage = GetActivePage();
  CMenu menu, zoom;
  if (!pPage || !menu.CreatePopupMenu() || !zoom.CreatePopupMenu()) return 0;
  VARIANT current;
  pPage->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, &current);
  menu.AppendMenu(MF_STRING | (pPage->m_bBackEnabled ? 0 : MF_GRAYED), kBrowserMenuBack, "\xBA\xF3\xCD\xCB(&B)");  // 后退
  menu.AppendMenu(MF_STRING | (pPage->m_bForwardEnabled ? 0 : MF_GRAYED), kBrowserMenuForward,
                  "\xC7\xB0\xBD\xF8(&F)");  // 前进
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kBrowserMenuStop, "\xCD\xA3\xD6\xB9(&P)");     // 停止
  menu.AppendMenu(MF_STRING, kBrowserMenuRefresh, "\xCB\xA2\xD0\xC2(&R)");  // 刷新
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kBrowserMenuCopy, "\xB8\xB4\xD6\xC6(&C)");                  // 复制
  menu.AppendMenu(MF_STRING, kBrowserMenuPrint, "\xB4\xF2\xD3\xA1");                      // 打印
  menu.AppendMenu(MF_STRING, kBrowserMenuSaveAs, "\xC1\xED\xB4\xE6\xCE\xAA(&A)...");  // 另存为
  menu.AppendMenu(MF_SEPARATOR);
  static const char* const kZoomTexts[] = {"\xD7\xEE\xB4\xF3(&G)", "\xBD\xCF\xB4\xF3(&L)", "\xD6\xD0(&M)",
                                           "\xBD\xCF\xD0\xA1(&S)", "\xD7\xEE\xD0\xA1(&A)"};  // 最大 较大 中 较小 最小
  // The level of an item is 15 minus its id, so level 2 ticks item 13, the middle one.
  for (UINT n = kBrowserMenuZoomFirst; n <= kBrowserMenuZoomLast; ++n)
    zoom.AppendMenu(MF_STRING | (LONG(15 - n) == current.lVal ? MF_CHECKED : 0), n, kZoomTexts[n - kBrowserMenuZoomFirst]);
  // The submenu now belongs to the main menu and is destroyed with it.
  menu.AppendMenu(MF_POPUP, UINT_PTR(zoom.Detach()), "\xD7\xD6\xCC\xE5\xB4\xF3\xD0\xA1(&X)");  // 字体大小
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | (m_nActivateNewTabs ? MF_CHECKED : 0), kBrowserMenuActivateNew,
                  "\xD7\xDC\xCA\xC7\xBC\xA4\xBB\xEE\xD7\xEE\xBA\xF3\xD2\xBB\xB8\xF6\xB4\xB0\xBF\xDA(&W)");  // 总是激活最后一个窗口
  // Closing is offered only while the tab bar is visible.
  if (m_pTabBar && (m_pTabBar->GetStyle() & WS_VISIBLE)) {
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kBrowserMenuClose, "\xB9\xD8\xB1\xD5(&C)");  // 关闭
  }
  return menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this);
}

void CKPHtmlManView::RunBrowserMenuChoice(UINT nChoice) {
  CKPIEView* pPage = GetActivePage();
  if (!pPage) return;
  switch (nChoice) {
    case kBrowserMenuBack:
    case kBrowserMenuForward:
    case kBrowserMenuStop:
    // Relies on matching orders: forward is 2 in the menu, so it becomes ID_BROWSER_BACK plus 1.
    case kBrowserMenuRefresh: OnBrowserCommand(ID_BROWSER_BACK + (nChoice - kBrowserMenuBack)); break;
    case kBrowserMenuCopy: pPage->SendMessage(WM_COMMAND, 57634); break;
    case kBrowserMenuPrint: pPage->PrintPage(); break;
    case kBrowserMenuSaveAs: pPage->ExecWB(OLECMDID_SAVEAS, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr); break;
    case kBrowserMenuActivateNew:
      // The new value applies to the next OpenNewTab at once and is also written to the profile.
      m_nActivateNewTabs = !m_nActivateNewTabs;
      if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileInt("QevViewTab", "ActiveNewWnd", m_nActivateNewTabs);
      break;
    case kBrowserMenuClose: CloseCurrentTab(); break;
    default:
      // A cancelled menu arrives here as 0, lies outside the zoom range and does nothing.
      if (nChoice >= kBrowserMenuZoomFirst && nChoice <= kBrowserMenuZoomLast) {
        VARIANT zoom;
        zoom.vt = VT_I4;
        // The same reckoning as for the tick in the menu: choice 11 sets level 4, choice 15 level
        // 0.
        zoom.lVal = LONG(15 - nChoice);
        pPage->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &zoom, nullptr);
      }
      break;
  }
}

// The base class has the first say, and a non-zero answer from it ends the matter. After that the
// browser menu counts as handled even when the user cancels it.
int CKPHtmlManView::OnTabBarMenu(int nCode, int nItemCode) {
  if (CKPTabManagerView::OnTabBarMenu(nCode, nItemCode)) return 1;
  if (!GetActivePage()) return 0;
  CPoint point;
  ::GetCursorPos(&point);
  RunBrowserMenuChoice(TrackBrowserMenu(point));
  return 1;
}

// ---- Favourites ----

void CKPHtmlManView::ShowFavoritesMenu() {
  CMenu menu;
  CArray<FavoriteEntry, const FavoriteEntry&> entries;
  if (!menu.CreatePopupMenu()) return;
  // With no shortcuts at all no menu appears.
  if (!BuildFavoritesMenu(menu, GetFavoritesFolder(), entries)) return;
  CPoint point;
  ::GetCursorPos(&point);
  const UINT nChoice = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this);
  // Choice n is entry n - 1, which holds only while the numbering in BuildFavoritesMenu starts at
  // 1. A cancelled menu gives 0 and is left out by the lower bound.
  if (nChoice >= 1 && INT_PTR(nChoice) <= entries.GetSize()) NavigateOrOpen(entries[nChoice - 1].strAddress);
}

BOOL CKPHtmlManView::AddFavorite() {
  CKPIEView* pPage = GetActivePage();
  if (!pPage) return FALSE;
  const CString strAddress = pPage->GetLocationURL();
  if (strAddress.IsEmpty()) return FALSE;
  char folder[MAX_PATH] = {};
  CString strFolder = GetFavoritesFolder();
  // The shell is asked only when the registry gave nothing; TRUE has it create the folder if it is
  // missing.
  if (strFolder.IsEmpty() && SHGetSpecialFolderPath(m_hWnd, folder, CSIDL_FAVORITES, TRUE)) strFolder = folder;
  if (strFolder.IsEmpty()) return FALSE;
  // The shortcut is named after the page's title (its address without one).
  CString strName = pPage->GetLocationName();
  if (strName.IsEmpty()) strName = pPage->GetTitle();
  if (strName.IsEmpty()) strName = strAddress;
  // A title may hold characters that a file name cannot. The test for an empty name follows once
  // more, since trimming may leave nothing.
  MakeValidFileName(strName);
  strName.Trim();
  if (strName.IsEmpty()) return FALSE;
  if (strFolder.Right(1) != "\\" && strFolder.Right(1) != "/") strFolder += "\\";
  CreatePathFolders(strFolder, TRUE);
  // Written under the section and key that BuildFavoritesMenu reads, so the shortcut shows up the
  // next time the menu is built. An existing shortcut of the same name gets the new address
  // without a question.
  if (!WritePrivateProfileString("InternetShortcut", "URL", strAddress, strFolder + strName + ".url")) {
    WriteQuelboError("KPHtmlManView.cpp", __LINE__, "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB" + strFolder + strName);  // 无法写入
    return FALSE;
  }
  return TRUE;
}

void CKPHtmlManView::OnFavHisCommand() { CKPDialogFavHis::ShowFor(this, GetFavoritesFolder()); }

void CKPHtmlManView::OrganizeFavorites() {
  char folder[MAX_PATH] = {};
  if (SHGetSpecialFolderPath(m_hWnd, folder, CSIDL_FAVORITES, TRUE)) ShellExecute(m_hWnd, "open", folder, nullptr, nullptr, SW_SHOWNORMAL);
}

BOOL CKPHtmlManView::EditAssociation() {
  // The dialog works on copies, so cancelling leaves both members as they were.
  CString strName = m_strAssociationName, strString = m_strAssociation;
  CKPIERelationStrSetDlg dialog(&strName, &strString, this);
  if (dialog.DoModal() != IDOK) return FALSE;
  m_strAssociationName = strName;
  m_strAssociation = strString;
  return TRUE;
}

// Offers one of three menus: the tab bar's or a bare way back for a page in a frame of its own, a
// short one with the association string inside a split frame, and the long one otherwise. Returns
// the chosen id, or 0 when nothing was chosen or the tab bar's menu took over.
UINT CKPHtmlManView::ShowViewContextMenu(CPoint point) {
  CKPChildFrame* pFrame = GetActiveChildFrame();
  const BOOL bSplitFrame = pFrame && pFrame->IsSplitFrame();
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 0;
  menu.AppendMenu(MF_STRING, kBackItem, "\xB7\xB5\xBB\xD8\tEsc");  // 返回\tEsc
  if (pFrame && !bSplitFrame && pFrame->GetTemplateId() != kSplitTemplate) {
    // The tab bar's menu replaces this one entirely and runs its own choice, hence the 0 for the
    // caller.
    if (TestStateFlags(TABVIEW_TAB_MENU)) {
      OnTabBarMenu(-7, -7);
      return 0;
    }
    // A page of its own: only the way back.
    const UINT nChoice =
        UINT(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this));
    if (nChoice) pFrame->SendMessage(WM_COMMAND, nChoice, 0);
    return nChoice;
  }
  if (!bSplitFrame) {
    menu.AppendMenu(MF_SEPARATOR);
    // The unit menu is later inserted at position 2, after the way back and the separator, which
    // puts it above this item.
    menu.AppendMenu(MF_STRING, ID_TAB_AT_TOP, "\xB1\xEA\xC7\xA9\xB6\xA5\xB2\xBF\xCF\xD4\xCA\xBE");     // 标签顶部显示
    menu.AppendMenu(MF_STRING, kClosePageItem, "\xB9\xD8\xB1\xD5\xB5\xB1\xC7\xB0\xD2\xB3\xC3\xE6");  // 关闭当前页面
    // A copy of the unit menu, destroyed with this one.
    if (HMENU hUnits = CKPSplitViewBase::CreatePageSplitMenu())
      menu.InsertMenu(2, MF_BYPOSITION | MF_POPUP, UINT_PTR(hUnits), "\xB2\xE5\xC8\xEB\xC4\xDA\xC8\xDD");  // 插入内容
  }
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kEditAssociationItem, "\xC9\xE8\xD6\xC3\xB9\xD8\xC1\xAA\xD7\xD6\xB4\xAE...");  // 设置关联字串...
  const UINT nChoice = UINT(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, this));
  // The association belongs to this view and is edited here; other choices are the frame's
  // business and are dropped when there is no frame.
  if (nChoice == kEditAssociationItem) {
    EditAssociation();
  } else if (nChoice && pFrame) {
    // A frame routes commands through its active view, so the enclosing split view is made active
    // first. When the enclosing window is a bare splitter, or there is none, the cast gives null
    // and the active view stays.
    if (auto* pSplit = DYNAMIC_DOWNCAST(CView, GetEnclosingSplitView())) pFrame->SetActiveView(pSplit);
    pFrame->SendMessage(WM_COMMAND, nChoice, 0);
  }
  return nChoice;
}
