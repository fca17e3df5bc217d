/*
 * Places a browser control in a host window inside a view and turns addresses that a page tries to
 * load into actions of the program. Create builds the view, the host and the browser in that
 * order, and OnInitialUpdate picks the first address. After that OnBeforeNavigate2 offers an
 * address to the owner, the link parser and the command words in turn, and cancels the load when
 * one of them takes it. Views with an owner differ from those without in start address, query
 * addresses and key handling. The home page address and the last navigation address are shared by
 * all views.
 */
#include "info/web/KPHtmlView.h"

#include <cstdlib>
#include <cstring>

#include "blocks/DlgSelectStock.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ViewObject.h"
#include "chartlib/views/ShellCommands.h"
#include "info/web/UrlCommands.h"
#include "reports/tables/TableBaseWnd.h"

namespace {

constexpr char kSource[] = "KPHtmlView.cpp";
// OnSize and OnSetFocus find the browser again through this id, so it must stay the id that Create
// passes when it makes the control.
constexpr UINT kBrowserId = 0xE900;
constexpr UINT kBrowseWndId = 0xE901;
constexpr int kReportTemplate = 26201;
constexpr int kMultiWindowTemplate = 29856;

// The page of a page template, opened by the shell; null without the shell or the page.
CPageFrame* OpenHtmlLinkPage(int nTemplate) {
  IShellCommands* pShell = GetShellCommands();
  return pShell ? pShell->OpenPageByTemplate(nTemplate, TRUE) : nullptr;
}

// A link text for the page frame, as a drag record of the link's kind.
void SendLinkRecord(CPageFrame* pFrame, int nCommand, const CString& strText) {
  // The record lives on this stack frame. SendMessage returns only after the frame has handled it,
  // so the pointer holds for the handler's run and must not be kept beyond it.
  DragData record;
  record.command = nCommand;
  record.SetText(strText);
  pFrame->SendMessage(g_nMsgCompileDragData, 4115, reinterpret_cast<LPARAM>(&record));
}

// The program-folder path (with its query) of a "file" link; empty, after an error line, when
// the file is not inside the program's folder.
CString LinkedFilePath(const WebLink& link) {
  const CString strPath = ReplaceWideQuestionMarks(link.parts[2]);
  // Only the part before the question mark is a path and gets tested, while the query is returned
  // with it: "a\b.htm?x=1" is tested as "a\b.htm" and handed back whole.
  const int nQuery = strPath.Find('?');
  if (IsSafeRelativePath(nQuery < 0 ? strPath : strPath.Left(nQuery))) return strPath;
  WriteQuelboError(kSource, __LINE__,
                   "\xCD\xF8\xD2\xB3\xC1\xB4\xBD\xD3\xB5\xC4\xCE\xC4\xBC\xFE\xB2\xBB\xD4\xDA\xB3\xCC\xD0\xF2"
                   "\xC4\xBF\xC2\xBC\xC4\xDA\xA3\xAC\xD2\xD1\xBE\xDC\xBE\xF8\xA3\xBA" + strPath);  // 网页链接的文件不在程序目录内，已拒绝：
  return CString();
}

}  // namespace

// ---- The browser's host window ----

IMPLEMENT_DYNAMIC(CKPBrowseWnd, CWnd)

BEGIN_MESSAGE_MAP(CKPBrowseWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CString& CKPBrowseWnd::NavigationUrl() {
  static CString strUrl;
  return strUrl;
}

BOOL& CKPBrowseWnd::FirstEventSeen() {
  static BOOL bSeen = FALSE;
  return bSeen;
}

void CKPBrowseWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // WM_SIZE already arrives while the host is being created, before the browser exists; the lookup
  // then gives null and nothing is moved.
  if (HWND hBrowser = ::GetDlgItem(m_hWnd, kBrowserId)) ::MoveWindow(hBrowser, 0, 0, cx, cy, TRUE);
}

void CKPBrowseWnd::OnSetFocus(CWnd*) {
  // Focus goes on to the document's window, not to the control around it, so that typed keys reach
  // the page.
  if (CWebBrowser2* pBrowser = CWebBrowser2::FromHandle(::GetDlgItem(m_hWnd, kBrowserId)))
    ::SetFocus(pBrowser->GetDocumentWnd());
}

// ---- The select-stock answer of query pages ----

SelectStockFn& QueryPageStockChooser() {
  // Handed out by reference, so assigning to the result replaces the chooser for all later
  // queries. The dialog writes straight into the caller's parameters and keeps only the low word
  // of the mode.
  static SelectStockFn fn = [](UINT nMode, PageParams* pParams) -> BOOL {
    CDlgSelectStock dialog(GetActivePageFrame());
    dialog.m_flags = WORD(nMode);
    dialog.m_pPageParams = pParams;
    return dialog.DoModal() == IDOK;
  };
  return fn;
}

// ---- The web view ----

IMPLEMENT_DYNCREATE(CKPHtmlView, CHtmlView)

BEGIN_MESSAGE_MAP(CKPHtmlView, CHtmlView)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_COMMAND_RANGE(29794, 30294, OnPageCommand)
END_MESSAGE_MAP()

CKPHtmlView::CKPHtmlView() = default;

// Frees only the C++ object. Its window is already gone through OnDestroy by then, and since the
// pointer outlives that window, the other methods test IsWindow as well as null.
CKPHtmlView::~CKPHtmlView() { delete m_pBrowseWnd; }

CString& CKPHtmlView::HomePageUrl() {
  static CString strUrl;
  return strUrl;
}

BOOL CKPHtmlView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, void* pContext) {
  // Goes to CScrollView::Create, past the one of CHtmlView, because the browser is made further
  // down as a child of the host window and not of the view.
  if (!CScrollView::Create(lpszClassName, lpszWindowName, (dwStyle & ~WS_BORDER) | WS_CLIPCHILDREN, rect, pParentWnd,
                           nID, pContext))
    return FALSE;
  CRect rcClient;
  GetClientRect(&rcClient);
  m_pBrowseWnd = new CKPBrowseWnd;
  CWebBrowser2* pBrowser = nullptr;
  if (m_pBrowseWnd->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rcClient, this, kBrowseWndId, nullptr))
    pBrowser = CWebBrowser2::Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, rcClient.Width(), rcClient.Height()),
                                    m_pBrowseWnd->m_hWnd, kBrowserId);
  if (!pBrowser) {
    // The pointer is cleared before the view's DestroyWindow, because that call runs OnDestroy,
    // which would otherwise look into the deleted host.
    if (::IsWindow(m_pBrowseWnd->m_hWnd)) m_pBrowseWnd->DestroyWindow();
    delete m_pBrowseWnd;
    m_pBrowseWnd = nullptr;
    DestroyWindow();
    return FALSE;
  }
  ConnectBrowser(pBrowser);
  return TRUE;
}

void CKPHtmlView::OnDestroy() {
  CHtmlView::OnDestroy();
  if (m_pBrowseWnd && ::IsWindow(m_pBrowseWnd->m_hWnd)) m_pBrowseWnd->DestroyWindow();
}

void CKPHtmlView::OnSize(UINT nType, int cx, int cy) {
  CHtmlView::OnSize(nType, cx, cy);
  // The view gets its first sizes during its own creation, when there is no host yet.
  if (!m_pBrowseWnd || !::IsWindow(m_pBrowseWnd->m_hWnd)) return;
  // The host reaches past the view by a client edge, so the browser's own edge stays hidden.
  CRect rect;
  // With a client edge of 2 pixels, a client area of 800 by 600 gives a host at -2,-2 that is 804
  // by 604 in size.
  GetClientRect(&rect);
  ::AdjustWindowRectEx(&rect, m_pBrowseWnd->GetStyle(), FALSE, WS_EX_CLIENTEDGE);
  m_pBrowseWnd->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKPHtmlView::OnPaint() {
  // The browser covers the view.
  CPaintDC dc(this);
}

void CKPHtmlView::OnInitialUpdate() {
  // A scroll view needs a mapping mode before it first draws; the zero size keeps it without
  // scroll bars.
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  // A view with an owner loads just its own address, or nothing when that is empty, and leaves the
  // shared home page alone.
  if (m_pOwner) {
    if (!m_strOwnUrl.IsEmpty()) Navigate2(m_strOwnUrl);
    return;
  }
  // Without an owner the choice is the view's own address, then the profile entry, then
  // webmenu.htm in the menu folder. The result is stored in the shared string, so the view
  // initialised last decides the home page for the others.
  if (!m_strOwnUrl.IsEmpty()) {
    HomePageUrl() = m_strOwnUrl;
  } else {
    CWinApp* pApp = AfxGetApp();
    HomePageUrl() = pApp ? pApp->GetProfileString("\xCA\xD7\xD2\xB3\xB3\xAC\xCE\xC4\xB1\xBE",  // 首页超文本
                                                  "\xCA\xD7\xD2\xB3\xB3\xAC\xCE\xC4\xB1\xBE", "")
                         : CString();
    if (HomePageUrl().IsEmpty()) HomePageUrl().Format("%swebmenu.htm", (LPCSTR)GetPathOfType(PATH_SELF_MENU));
  }
  Navigate2(HomePageUrl());
}

void CKPHtmlView::SetFocusToBrowser() {
  if (m_pBrowseWnd && ::IsWindow(m_pBrowseWnd->m_hWnd)) m_pBrowseWnd->SetFocus();
}

void CKPHtmlView::SetMenuTitle() {
  if (CDocument* pDoc = GetDocument()) pDoc->SetTitle("\xD6\xF7\xB2\xCB\xB5\xA5");  // 主菜单
}

CPageFrame* CKPHtmlView::GetTargetFrame() { return GetActivePageFrame(); }

// ---- The navigation filter ----

void CKPHtmlView::OnBeforeNavigate2(LPCSTR lpszURL, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* pbCancel) {
  // Every navigation is examined, the first of the process too: a page opened first must not
  // run an address's command unseen.
  CKPBrowseWnd::NavigationUrl() = lpszURL;
  CKPBrowseWnd::FirstEventSeen() = TRUE;
  const CString strUrl = lpszURL ? lpszURL : "";
  // The owner's window is asked first, and a nonzero answer means it took the address. The view's
  // own address is exempt, so that the owner's page itself can load. The text pointer is valid
  // only during the call.
  if (m_pOwner && m_strOwnUrl.CompareNoCase(strUrl) != 0) {
    CWnd* pOwnerWnd = m_pOwner->GetOwnerWnd();
    if (pOwnerWnd && ::IsWindow(pOwnerWnd->m_hWnd) &&
        pOwnerWnd->SendMessage(g_nMsgHtmlClickUrl, 0, reinterpret_cast<LPARAM>(LPCSTR(strUrl)))) {
      *pbCancel = TRUE;
      return;
    }
  }
  if (HandleLinkUrl(strUrl)) {
    *pbCancel = TRUE;
    return;
  }
  const CString strExpress = ExtractCommandArgument(strUrl, "QevExpressCommand", '-');
  if (!strExpress.IsEmpty()) {
    // The address is cancelled even without an owner to run the command, since it names no page
    // the browser could show.
    if (m_pOwner) m_pOwner->RunExpressCommand(strExpress);
    *pbCancel = TRUE;
    return;
  }
  const CString strWord = ExtractCommandWord(strUrl);
  if (strWord.CompareNoCase("QevAddUsrCommand=") == 0) {
    if (m_pOwner) m_pOwner->RunAddUserCommand(ExtractCommandArgument(strUrl, "", '?'));
    *pbCancel = TRUE;
  } else if (strWord.CompareNoCase("QevHttpConnectCommand") == 0) {
    if (CPageFrame* pFrame = GetTargetFrame()) pFrame->SendMessage(WM_COMMAND, 30034, 0);  // 连接到资讯...
    *pbCancel = TRUE;
  } else if (strWord.CompareNoCase("QevDownIndexCommand") == 0) {
    *pbCancel = TRUE;
  } else if (!m_pOwner && strUrl.Find('?') >= 0) {
    // An address of the web page with a query asks for a page of the program: the
    // application's bridge to the web page opens it, and then nothing is to be loaded.
    IShellCommands* pShell = GetShellCommands();
    // The shell receives the address of this pointer, which points into strUrl. Only the answer 1
    // cancels the load; with another answer, or without a shell, the browser goes on to the
    // address.
    LPCSTR pszLink = strUrl;
    if (pShell && pShell->RunWebPageRequest(int(g_nMsgGetQevMain), &pszLink) == 1) *pbCancel = TRUE;
  }
}

void CKPHtmlView::OnDocumentComplete(LPCSTR) {
  if (!m_pOwner) return;
  // The message number in both parameters marks a finished document; a clicked address arrives
  // with wParam 0, so the owner can tell the two apart.
  if (CWnd* pOwnerWnd = m_pOwner->GetOwnerWnd(); pOwnerWnd && ::IsWindow(pOwnerWnd->m_hWnd))
    pOwnerWnd->SendMessage(g_nMsgHtmlClickUrl, g_nMsgHtmlClickUrl, g_nMsgHtmlClickUrl);
}

int CKPHtmlView::HandleLinkUrl(LPCSTR pszUrl) {
  // Returns 0 for an address that is no link, and the caller then goes on to the command words. A
  // refused file link or a link without a frame counts as handled and returns 1.
  const WebLink link = ParseWebLink(pszUrl);
  if (link.kind == WEB_LINK_NONE) return 0;
  // A link of the program never reaches the browser, page frame or not: a file outside the
  // program's folder is refused first, and without a frame to act on it the link is dropped.
  const CString strFile = link.kind == WEB_LINK_FILE ? LinkedFilePath(link) : CString();
  if (link.kind == WEB_LINK_FILE && strFile.IsEmpty()) return 1;
  CPageFrame* pFrame = GetTargetFrame();
  if (!pFrame) {
    WriteQuelboError(kSource, __LINE__, CString("no page frame to follow the link ") + pszUrl);
    return 1;
  }
  // The cases read parts[2] directly, which relies on ParseWebLink giving at least three parts for
  // these kinds.
  switch (link.kind) {
    case WEB_LINK_NONE:
      return 0;
    case WEB_LINK_REPORT:
      return OpenReportLink(link.parts);
    case WEB_LINK_PAGE:
      if (IShellCommands* pShell = GetShellCommands()) pShell->OpenPageByName(link.parts[2], TRUE);
      return 1;
    case WEB_LINK_FILE:
      SendLinkRecord(pFrame, 1, GetAppDirectory() + strFile);
      return 1;
    case WEB_LINK_URL:
      SendLinkRecord(pFrame, link.nUrlKind, "http://" + ReplaceWideQuestionMarks(link.parts[2]));
      return 1;
  }
  return 0;
}

int CKPHtmlView::OpenReportLink(const std::vector<CString>& parts) {
  CPageFrame* pPage = OpenHtmlLinkPage(kReportTemplate);
  IPageView* pView = pPage ? pPage->GetCurrentPageView() : nullptr;
  if (!pView) return 0;
  PageParams params;
  params.Clear();
  params.type = 130;
  params.selector = 0x8100;
  // The market is read as hexadecimal: "1101" gives 0x1101. A fourth part names the security and
  // changes the selector from 0x8100 to 0x8300.
  params.stock.m_wMarketType = WORD(strtoul(parts[2], nullptr, 16));
  if (parts.size() > 3) {
    params.SetName(parts[3]);
    params.selector = 0x8300;
  }
  // A table already in the page is reused with the new parameters. Otherwise CreateCutPage
  // replaces the content first, and the table window has to be fetched again before the report can
  // be shown.
  if (auto* pTable = dynamic_cast<CTableBaseWnd*>(pView->GetTableWindow())) {
    pView->GetPageObject()->SetPageParams(&params);
    pTable->ShowReport(&params, 0, 1);
  } else {
    pView->GetPageObject()->CreateCutPage(&params, 1, 1, 0, 0);
    if (auto* pNew = dynamic_cast<CTableBaseWnd*>(pView->GetTableWindow())) pNew->ShowReport(&params, 0, 1);
  }
  pView->Relayout();
  pView->Redraw();
  return 1;
}

// ---- Pages from a query ----

int CKPHtmlView::OpenPageFromQuery(LPCSTR pszQuery) {
  // The frame is tested before anything else, so that no selection dialog comes up when there is
  // no page frame.
  if (!pszQuery || !*pszQuery || !GetTargetFrame()) return 0;
  CStringArray tokens;
  SplitUrlText(pszQuery, ';', tokens);
  PageParams params;
  params.Clear();
  params.type = atoi(tokens[0]);
  // Both numbers are decimal. "130;4353" gives type 130 and second number 0x1101, which the case
  // below turns into selector 0x9101; a missing or empty second token selects the default of the
  // case.
  const BOOL bSecond = tokens.GetSize() > 1 && !tokens[1].IsEmpty();
  const int nSecond = bSecond ? atoi(tokens[1]) : 0;
  auto choose = [&](UINT nMode) {
    const SelectStockFn& fn = QueryPageStockChooser();
    // An empty function counts as a cancelled choice, and the query then opens nothing.
    return fn && fn(nMode, &params);
  };
  // Stays -1 for types that name no template of their own; the fallback further down uses the same
  // value.
  int nTemplate = -1;
  switch (params.type) {
    case 36:
    case 96:
    case 105:
      params.selector = bSecond ? (nSecond & 0xFFFF) : 48;
      if (!choose(0x800)) return 0;
      break;
    case 80:
      // This type has no default selector, so a query without the second number is refused.
      if (!bSecond) return 0;
      params.selector = nSecond;
      break;
    case 130:
    case 256:
      params.selector = bSecond ? (nSecond | 0x8000) : 0x8100;
      // The market is set before the chooser runs, because the chooser works on these same
      // parameters.
      params.stock.m_wMarketType = 0x1101;
      if (!choose(0x1000)) return 0;
      nTemplate = kReportTemplate;
      if (params.type == 256) {
        // Type 256 keeps the market of the choice but drops its code, and opens in the
        // multi-window template.
        memset(params.stock.m_szCode, 0, sizeof(params.stock.m_szCode));
        nTemplate = kMultiWindowTemplate;
      }
      break;
    case 272:
      params.selector = bSecond ? (nSecond | 0x100) : 0x140;
      params.stock.m_wMarketType = 0x1101;
      if (!choose(0x1000)) return 0;
      // The low byte decides: "272;74" gives 0x14A, whose low byte 0x4A selects the multi-window
      // template, while the default 0x140 selects the report template.
      nTemplate = (params.selector & 0xFF) == 0x4A ? kMultiWindowTemplate : kReportTemplate;
      break;
    default: {
      // Types 16 to 34 stand for an index. Its key comes from the stock data without a dialog, and
      // an unknown index ends the query.
      if (params.type < 16 || params.type > 34) return 0;
      StockRecord* pIndex = GetIndexStockOfKind(params.type);
      if (!pIndex) return 0;
      params.stock = pIndex->m_Key;
      break;
    }
  }
  CPageFrame* pPage = OpenHtmlLinkPage(nTemplate);
  IPageView* pView = pPage ? pPage->GetCurrentPageView() : nullptr;
  // When the wanted template yields no page view, one more try is made with -1; a query that
  // already used -1 is not repeated.
  if (!pView && nTemplate != -1) {
    pPage = OpenHtmlLinkPage(-1);
    pView = pPage ? pPage->GetCurrentPageView() : nullptr;
  }
  if (!pView) return 0;
  pView->GetPageObject()->CreateCutPage(&params, 1, 1, 0, 0);
  pView->Relayout();
  pView->Redraw();
  return 1;
}

// ---- Keys and commands ----

BOOL CKPHtmlView::PreTranslateMessage(MSG* pMsg) {
  const UINT message = pMsg->message;
  // With the flag set, every key press ends in this block, so the Escape and arrow handling below
  // is not reached. F1 to F12 go to the active page window and then to the base class as well.
  if (m_bPassFunctionKeys && message == WM_KEYDOWN) {
    if (pMsg->wParam >= VK_F1 && pMsg->wParam <= VK_F12)
      if (CPageFrame* pFrame = GetActivePageFrame())
        if (IPageView* pPage = pFrame->GetCurrentPageView()) {
          CWnd* pView = pPage->GetPageWnd();
          pView->SetActiveWindow();
          pView->SendMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
        }
    return CHtmlView::PreTranslateMessage(pMsg);
  }
  if (!m_pOwner && message == WM_KEYDOWN) {
    switch (pMsg->wParam) {
      case VK_ESCAPE:
        // Only starts the step back; the key itself still goes on to the base class.
        GoBack();
        break;
      case VK_LEFT:
      case VK_UP: {
        // Shift+Tab: the keyboard state says Shift is down while the browser takes the key.
        BYTE state[256] = {};
        ::GetKeyboardState(state);
        // Only the Shift byte is put back, and only after the base class has translated the key.
        // Restored earlier, the Tab would move forward; left set, later keys on this thread would
        // look shifted.
        const BYTE byShift = state[VK_SHIFT];
        state[VK_SHIFT] |= 0x80;
        ::SetKeyboardState(state);
        pMsg->wParam = VK_TAB;
        const BOOL bResult = CHtmlView::PreTranslateMessage(pMsg);
        state[VK_SHIFT] = byShift;
        ::SetKeyboardState(state);
        return bResult;
      }
      case VK_RIGHT:
      case VK_DOWN:
        // The message is changed in place, so the base class call at the end sees a plain Tab and
        // moves to the next link.
        pMsg->wParam = VK_TAB;
        break;
    }
  } else if (message == WM_CHAR) {
    const WPARAM ch = pMsg->wParam;
    // Without an owner, Enter (13), Escape (27) and the codes 37 to 40 stay with the browser. With
    // an owner every character goes to the frame: 13 is then sent there too. The character is
    // consumed even when no frame is active.
    if (m_pOwner || (ch != 13 && ch != 27 && !(ch >= 37 && ch <= 40))) {
      // Typed codes go to the page frame's keyboard search.
      if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  } else if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) {
    // Right-button messages stop here, so a right click in the page does not bring up the
    // browser's context menu.
    return TRUE;
  }
  return CHtmlView::PreTranslateMessage(pMsg);
}

void CKPHtmlView::OnPageCommand(UINT nID) {
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame) return;
  // The whole command range is passed to the active frame except 30009, which is carried out here.
  if (nID != 30009) {
    pFrame->OnMainCommand(nID);
    return;
  }
  // The next page window, which then asks again for its page's data.
  if (auto* pMain = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd())) {
    pMain->MDINext();
    // The active frame is fetched again because MDINext has just changed it; pFrame still points
    // to the one that was left.
    if (CPageFrame* pNext = GetActivePageFrame()) pNext->RefreshPageData();
  }
}

// ---- The base of the browser tab pages ----

IMPLEMENT_DYNCREATE(CMoreHtmlView, CHtmlView)
