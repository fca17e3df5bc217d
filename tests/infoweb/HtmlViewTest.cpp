// The web page in a headless program: its navigation filter over a table of addresses (what
// is cancelled and which action the page frame or the owner gets), the browser's own events
// going through the filter from the first one on, and pages opened from a query.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <thread>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/app/PageTemplateMap.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/DragData.h"
#include "frames/ChildFrame.h"
#include "views/info/KPDialogFavHis.h"
#include "views/info/KPHtmlManView.h"
#include "info/web/KPHtmlView.h"
#include "info/web/MekReplaceText.h"
#include "views/info/KPIEView.h"
#include "views/res/WebBrowserIds.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/ScriptedHttpServer.h"
#include "tests/commlib_windows/ModalScript.h"
#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pageview/ViewCutPage.h"

namespace {
const testing::Environment* const g_home = testing::AddGlobalTestEnvironment(new Installation);

// What the page frames and views were asked to do, in order.
std::vector<std::string>& Actions() {
  // Frames, views and the owner all write here, so one comparison checks what was done and in
  // which order. Tests clear it before the step they look at.
  static std::vector<std::string> actions;
  return actions;
}
}  // namespace

// A page frame that records link records and main commands instead of acting on them.
class CWebTestFrame : public CChildFrame {
  DECLARE_DYNCREATE(CWebTestFrame)
 public:
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam) override {
    const auto* pData = reinterpret_cast<const DragData*>(lParam);
    Actions().push_back("drag " + std::to_string(wParam) + " " + std::to_string(pData->command) + " " + pData->text);
    return 0;
  }
  BOOL OnMainCommand(UINT nID) override {
    Actions().push_back("command " + std::to_string(nID));
    // TRUE says that the command was handled.
    return TRUE;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Unlike the records and commands above, a character is noted and still handed on to the real
    // frame.
    if (message == WM_CHAR) Actions().push_back("char " + std::to_string(wParam));
    return CChildFrame::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CWebTestFrame, CChildFrame)

// A page view that records the pages it is asked to build.
class CWebTestPageView : public CViewCutPage {
  DECLARE_DYNCREATE(CWebTestPageView)
 public:
  // The line holds the type in decimal, the selector and the market in hex, then the code and the
  // name. An empty name leaves a space at the end, and an empty code two spaces in a row, as the
  // expected texts show.
  short CreateCutPage(const PageParams* p, int, int, LPARAM, LPARAM) override {
    char text[96];
    // The code and the name are read with a limit of 6 and 32 characters, because such fields may
    // lack a terminating zero.
    snprintf(text, sizeof text, "page %d %X %X %.6s %s", p->type, unsigned(p->selector), p->stock.m_wMarketType,
             p->stock.m_szCode, std::string(p->name, strnlen(p->name, 32)).c_str());
    Actions().push_back(text);
    return 1;
  }
};
IMPLEMENT_DYNCREATE(CWebTestPageView, CViewCutPage)

// The owner dialog of an embedded page: answers the offered addresses and records commands.
class CWebTestOwner : public CWnd, public CKPHtmlOwner {
 public:
  // What the owner answers to an offered address: 0 lets the page load it, another value cancels
  // it.
  LRESULT m_lVeto = 0;
  CWnd* GetOwnerWnd() override { return this; }
  void RunExpressCommand(LPCSTR arg) override { Actions().push_back(std::string("express ") + arg); }
  void RunAddUserCommand(LPCSTR arg) override { Actions().push_back(std::string("adduser ") + arg); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgHtmlClickUrl) {
      // wParam tells two notices apart: 0 offers an address, which lParam then points to;
      // otherwise a page is complete and lParam is not read.
      Actions().push_back(wParam == 0 ? std::string("offer ") + reinterpret_cast<LPCSTR>(lParam) : "complete");
      return wParam == 0 ? m_lVeto : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class WebPage : public HeadlessPageProgram {
 protected:
  WebPage() : HeadlessPageProgram(1000, 700) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    AddPageTemplate(30121, RUNTIME_CLASS(CWebTestFrame), RUNTIME_CLASS(CKPHtmlView));
    // The three templates share their frame and view classes, so the map is what lets a test tell
    // which of them a query opened. -1 serves the page types that have no template of their own
    // here.
    for (int nId : {26201, -1, 29856})
      m_Templates[nId] = AddPageTemplate(nId, RUNTIME_CLASS(CWebTestFrame), RUNTIME_CLASS(CWebTestPageView));
    // Written before the page opens, because a new web page goes to this menu at once.
    Installation::Write("SelfMenu/webmenu.htm", "<html><title>menu</title><body>menu</body></html>");
    ASSERT_NE(OpenPageByTemplate(30121, TRUE), nullptr);
    m_pWebFrame = GetActiveChildFrame();
    m_pView = DYNAMIC_DOWNCAST(CKPHtmlView, m_pWebFrame->GetActiveView());
    ASSERT_NE(m_pView, nullptr);
    PumpUntilIdle();
    // Actions recorded while the pages opened are not part of any test.
    Actions().clear();
  }
  void TearDown() override {
    // The chooser is global, and a test's chooser refers to that test's locals; it must not
    // outlive them.
    QueryPageStockChooser() = nullptr;
    // Some tests never create the owner's window.
    if (m_Owner.m_hWnd) m_Owner.DestroyWindow();
    HeadlessPageProgram::TearDown();
  }
  // The filter's verdict on an address, with the web page's frame active again afterwards.
  BOOL Filter(CKPHtmlView* pView, const char* url) {
    CByteArray post;
    BOOL bCancel = FALSE;
    // The handler is called directly and no browser loads anything, so the result is the filter's
    // verdict alone. FALSE beforehand means that a TRUE was set by the filter.
    pView->OnBeforeNavigate2(url, 0, "", post, "", &bCancel);
    // A link may have opened another page. The next case has to start from the web page's frame
    // again, since actions go to the active frame.
    m_pWebFrame->MDIActivate();
    PumpUntilIdle();
    return bCancel;
  }
  // The template of the active page.
  CDocTemplate* ActiveTemplate() {
    // Gives null when no page is open or the page has no document.
    CDocument* pDoc = GetActiveChildFrame() ? GetActiveChildFrame()->GetActiveDocument() : nullptr;
    return pDoc ? pDoc->GetDocTemplate() : nullptr;
  }
  std::map<int, CDocTemplate*> m_Templates;
  CKPChildFrame* m_pWebFrame = nullptr;
  CKPHtmlView* m_pView = nullptr;
  CWebTestOwner m_Owner;
};

// The fixture with the program's main frame, for what asks the shell to open pages.
class ShellWebPage : public WebPage {
 protected:
  // The web page's links and queries open their pages through the shell.
  CMDIFrameWnd* MakeMainWindow() override {
    auto* pMain = new CMainFrame;
    return pMain->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW) ? pMain : nullptr;
  }
};

TEST_F(ShellWebPage, FilterTurnsLinksAndCommandWordsIntoActions) {
  const std::string app = std::string(GetAppDirectory());
  struct Case {
    const char* url;
    BOOL cancelled;
    std::vector<std::string> actions;
  } cases[] = {
      {"x&report&1101", TRUE, {"page 130 8100 1101  "}},
      {"x&report&1201&list", TRUE, {"page 130 8300 1201  list"}},
      {"x&file&SelfMenu\\a.htm\xA3\xBFk=1", TRUE, {"drag 4115 1 " + app + "SelfMenu\\a.htm?k=1"}},
      {"x&file&..\\..\\etc\\passwd", TRUE, {}},
      {"x&file&/etc/passwd", TRUE, {}},
      {"x&url&h.cn/a\xA3\xBF" "b=1", TRUE, {"drag 4115 1 http://h.cn/a?b=1"}},
      {"x&urlie&h.cn", TRUE, {"drag 4115 2 http://h.cn"}},
      {"x&txt&h.cn", TRUE, {"drag 4115 3 http://h.cn"}},
      {"x&xiadan&h.cn", TRUE, {"drag 4115 4 http://h.cn"}},
      {"x&urlNotBar&h.cn", TRUE, {"drag 4115 5 http://h.cn"}},
      // Not links: ordinary pages load.
      {"x&y", FALSE, {}},
      {"x&foo&bar", FALSE, {}},
      {"http://h.cn/list.aspx?page=2&size=20&sort=1", FALSE, {}},
      {"http://h.cn/q.aspx?a=1&b=2", FALSE, {}},
      {"p.htm?QevHttpConnectCommand=&a", TRUE, {"command 30034"}},
      {"p.htm?QevHttpConnectCommand&a", FALSE, {}},
      {"p.htm?QevDownIndexCommand1&ABCD", TRUE, {}},
      // Without an owner the owner's commands are cancelled and nothing is sent.
      {"p.htm?QevAddUsrCommand=1&user=a&password=b", TRUE, {}},
      {"p.htm?QevExpressCommandIHJHKH", TRUE, {}},
  };
  // Both the verdict and the actions are compared: a refused file link is cancelled like a valid
  // one and differs just in leaving no action.
  for (const Case& c : cases) {
    Actions().clear();
    EXPECT_EQ(Filter(m_pView, c.url), c.cancelled) << c.url;
    EXPECT_EQ(Actions(), c.actions) << c.url;
  }
  EXPECT_NE(Installation::Read("Setting/runlog.dat").find("/etc/passwd"), std::string::npos) << "a refused file link leaves an error line";
}

TEST_F(WebPage, LinksAreFilteredWithNoPageFrameActive) {
  // The view hangs on a popup of its own, because the web page's frame is about to go.
  ASSERT_TRUE(m_Owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  auto* pView = new CKPHtmlView;
  ASSERT_TRUE(pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_Owner, 10163, nullptr));
  m_pWebFrame->DestroyWindow();
  // The frame takes m_pView with it, so neither may be used from here on. This is also why the
  // loop below calls the handler itself: Filter would activate the missing frame.
  m_pWebFrame = nullptr;
  PumpUntilIdle();
  ASSERT_EQ(GetActiveChildFrame(), nullptr);
  // The first two are refused for their path. The other two are valid links with no frame to act
  // on them, and are cancelled all the same.
  for (const char* url : {"x&file&..\\..\\etc\\shadow", "x&file&/etc/group", "x&file&SelfMenu\\a.htm", "x&url&h.cn"}) {
    Actions().clear();
    CByteArray post;
    BOOL bCancel = FALSE;
    pView->OnBeforeNavigate2(url, 0, "", post, "", &bCancel);
    EXPECT_TRUE(bCancel) << url << ": a link of the program never reaches the browser";
    EXPECT_TRUE(Actions().empty()) << url;
  }
  const std::string log = Installation::Read("Setting/runlog.dat");
  EXPECT_NE(log.find("etc\\shadow"), std::string::npos) << "a refused file link leaves an error line";
  EXPECT_NE(log.find("/etc/group"), std::string::npos);
  // The view goes before its parent, the owner window, which TearDown destroys.
  pView->DestroyWindow();
}

TEST_F(WebPage, OwnerIsOfferedOtherAddressesAndRunsItsCommands) {
  ASSERT_TRUE(m_Owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  auto* pView = new CKPHtmlView;
  ASSERT_TRUE(pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &m_Owner, 10163, nullptr));
  // Being the parent window is not enough: the view offers addresses to the owner set here.
  pView->m_pOwner = &m_Owner;
  // The comparison with this address ignores case, as the first case below shows.
  pView->m_strOwnUrl = "http://h.cn/Index.htm";
  struct Case {
    LRESULT veto;
    const char* url;
    BOOL cancelled;
    std::vector<std::string> actions;
  } cases[] = {
      {1, "HTTP://H.CN/index.htm", FALSE, {}},  // its own address is not offered
      {1, "http://h.cn/other.htm", TRUE, {"offer http://h.cn/other.htm"}},
      {0, "http://h.cn/other.htm", FALSE, {"offer http://h.cn/other.htm"}},
      {0, "p.htm?QevAddUsrCommand=1&user=a", TRUE,
       {"offer p.htm?QevAddUsrCommand=1&user=a", "adduser QevAddUsrCommand=1&user=a"}},
      {0, "p.htm?QevExpressCommandIHJHKH&KH", TRUE,
       {"offer p.htm?QevExpressCommandIHJHKH&KH", "express IHJHKH&KH"}},
  };
  // The offer comes first and the command second. With a veto of 0 the address goes on to the
  // command words, where "adduser" receives the text from its word on and "express" just what
  // follows its word.
  for (const Case& c : cases) {
    Actions().clear();
    m_Owner.m_lVeto = c.veto;
    EXPECT_EQ(Filter(pView, c.url), c.cancelled) << c.url;
    EXPECT_EQ(Actions(), c.actions) << c.url;
  }
  Actions().clear();
  // A finished page is told to the owner through the same message as an offer, with another
  // wParam.
  pView->OnDocumentComplete("http://h.cn/Index.htm");
  EXPECT_EQ(Actions(), std::vector<std::string>{"complete"});
  pView->DestroyWindow();
}

TEST_F(WebPage, EveryBrowserNavigationIsFilteredFromTheFirstOn) {
  // A fresh view's first navigation is a link: it must run, not load.
  CKPBrowseWnd::FirstEventSeen() = FALSE;
  // Goes through the browser instead of calling the handler, so it also shows that the browser's
  // events are connected to the filter.
  m_pView->Navigate2("x&url&h.cn/first");
  PumpUntilIdle();
  EXPECT_EQ(Actions(), std::vector<std::string>{"drag 4115 1 http://h.cn/first"});
  // The address is kept as it was before the link was taken apart, so the link is searched for
  // inside it.
  EXPECT_NE(CKPBrowseWnd::NavigationUrl().Find("x&url&h.cn/first"), -1);
  EXPECT_TRUE(CKPBrowseWnd::FirstEventSeen());
  EXPECT_EQ(m_pView->GetLocationURL().Find("x&url"), -1) << "the link address was not loaded";
}

TEST_F(WebPage, HomePageIsTheUserMenuUnlessTheProfileNamesOne) {
  EXPECT_EQ(CKPHtmlView::HomePageUrl(), GetPathOfType(PATH_SELF_MENU) + "webmenu.htm");
  // The page that SetUp opened was given no address, so what it shows now is its home page.
  EXPECT_NE(m_pView->GetLocationURL().Find("webmenu.htm"), -1);
  EXPECT_STREQ(m_pView->GetLocationName(), "menu");
}

TEST_F(WebPage, HostReachesPastTheViewByAClientEdge) {
  CRect view, host, browser;
  m_pView->GetClientRect(&view);
  m_pView->m_pBrowseWnd->GetWindowRect(&host);
  m_pView->ScreenToClient(&host);
  // The expected place is the view's client area grown by the system's own client edge, so the
  // test does not depend on how wide that edge is.
  RECT expected = view;
  ::AdjustWindowRectEx(&expected, m_pView->m_pBrowseWnd->GetStyle(), FALSE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(host, CRect(expected));
  ::GetClientRect(::GetDlgItem(m_pView->m_pBrowseWnd->m_hWnd, 0xE900), &browser);
  // The browser's client area is as large as the whole host window: it fills the host and no
  // border takes room.
  EXPECT_EQ(browser.Size(), host.Size());
}

TEST_F(ShellWebPage, QueryPagesChooseTheirSecurityAndTemplate) {
  // Collects the mode of each question put to the chooser; an empty list means that the user was
  // not asked.
  std::vector<UINT> modes;
  BOOL bAccept = TRUE;
  QueryPageStockChooser() = [&](UINT nMode, PageParams* p) {
    modes.push_back(nMode);
    // A market already named by the query is kept; 0 becomes 0x1101. A refusal leaves the
    // parameters alone.
    if (bAccept) p->stock.Set(p->stock.m_wMarketType ? p->stock.m_wMarketType : 0x1101, "600000");
    return bAccept;
  };
  // A query is a page type with an optional number after ";". For 36 the number is the market:
  // 4353 is 0x1101. For 130 it is added to 0x8000: 512 gives 8200. For 272 it is added to 0x100:
  // 74 gives 14A, and 40 hex stands in when it is missing. Mode 0 marks the queries that open, or
  // fail, without asking for a security.
  struct Case {
    const char* query;
    int result;
    UINT mode;
    int templateId;
    const char* page;
  } cases[] = {
      {"36;4353", 1, 0x800, -1, "page 36 1101 1101 600000 "},
      {"96", 1, 0x800, -1, "page 96 30 1101 600000 "},
      {"80;5", 1, 0, -1, "page 80 5 0  "},
      {"80", 0, 0, 0, nullptr},
      {"130", 1, 0x1000, 26201, "page 130 8100 1101 600000 "},
      {"130;512", 1, 0x1000, 26201, "page 130 8200 1101 600000 "},
      {"256", 1, 0x1000, 29856, "page 256 8100 1101  "},
      {"272;74", 1, 0x1000, 29856, "page 272 14A 1101 600000 "},
      {"272", 1, 0x1000, 26201, "page 272 140 1101 600000 "},
      {"999", 0, 0, 0, nullptr},
      {"", 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    Actions().clear();
    modes.clear();
    EXPECT_EQ(m_pView->OpenPageFromQuery(c.query), c.result) << c.query;
    // At most one question is asked, and with exactly this mode.
    EXPECT_EQ(modes, c.mode ? std::vector<UINT>{c.mode} : std::vector<UINT>{}) << c.query;
    if (c.page) {
      EXPECT_EQ(Actions(), std::vector<std::string>{c.page}) << c.query;
      EXPECT_EQ(ActiveTemplate(), m_Templates[c.templateId]) << c.query;
    }
    // The opened page became the active one; the next query has to start from the web page again.
    m_pWebFrame->MDIActivate();
    PumpUntilIdle();
  }
  // The chooser refers to this variable, so the change takes effect without setting it anew.
  bAccept = FALSE;
  Actions().clear();
  EXPECT_EQ(m_pView->OpenPageFromQuery("130"), 0) << "a cancelled choice opens nothing";
  EXPECT_TRUE(Actions().empty());
}

// ---- Browser pages in the tabbed browser ----

class BrowserPages : public WebPage {
 protected:
  void SetUp() override {
    WebPage::SetUp();
    // The browser is a child of the web page's frame, so it ends with that frame when a test does
    // not destroy it.
    m_pBrowser = new CKPHtmlManView;
    ASSERT_TRUE(m_pBrowser->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), m_pWebFrame, 1001, nullptr));
    // Most tests here work on this one tab. A test that closes it must go by GetActivePage() and
    // not by m_pPage.
    m_pPage = m_pBrowser->OpenNewTab(TRUE);
    ASSERT_NE(m_pPage, nullptr);
  }
  // A page file of the settings folder, by its system path.
  CString Page(const char* name, const std::string& html) {
    // Files that are served from disk let a test navigate without a network.
    Installation::Write(std::string("Setting/") + name, html);
    return GetPathOfType(PATH_SETTING) + name;
  }
  // Pumps until the condition holds, at most five seconds unless told.
  template <class F>
  bool PumpFor(F condition, DWORD dwLimitMs = 5000) {
    // The difference of unsigned tick counts stays right when the counter wraps. The condition is
    // tried once more after the limit.
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < dwLimitMs;) {
      PumpUntilIdle();
      if (condition()) return true;
      ::Sleep(10);
    }
    return condition();
  }
  CKPHtmlManView* m_pBrowser = nullptr;
  CKPIEView* m_pPage = nullptr;
};

TEST_F(BrowserPages, BlockedAddressesAreNeverOpened) {
  const CString first = Page("first.htm", "<title>first</title>");
  // The page is opened once before it is blocked, to learn how the browser spells its address: the
  // block is looked up under that spelling.
  m_pPage->NavigateTo(Page("blocked.htm", "<title>blocked</title>"));
  PumpUntilIdle();
  const CString blocked = m_pPage->GetLocationURL();  // the address as the browser names it
  m_pPage->NavigateTo(first);
  PumpUntilIdle();
  // The profile entry is named by the address, and 1 blocks it.
  AfxGetApp()->WriteProfileInt("\xB9\xFD\xC2\xCB\xB5\xD8\xD6\xB7", blocked, 1);  // 过滤地址
  m_pPage->NavigateTo(blocked);
  PumpUntilIdle();
  EXPECT_EQ(m_pPage->GetTitle(), "first");
  // With 0 the same address opens again in the same tab, so the entry is read at the navigation
  // and not kept from earlier.
  AfxGetApp()->WriteProfileInt("\xB9\xFD\xC2\xCB\xB5\xD8\xD6\xB7", blocked, 0);
  m_pPage->NavigateTo(blocked);
  PumpUntilIdle();
  EXPECT_EQ(m_pPage->GetTitle(), "blocked");
}

TEST_F(BrowserPages, CloseWindowOnTheOnlyTabLeavesOneBlankTab) {
  m_pPage->NavigateTo(Page("a.htm", "<title>a</title>"));
  PumpUntilIdle();
  // The word "closewindow" in the address closes the tab. The file exists and has a title, so
  // loading it by mistake would show.
  m_pPage->NavigateTo(Page("x_closewindow.htm", "<title>never</title>"));
  PumpUntilIdle();
  ASSERT_EQ(m_pBrowser->GetTabCount(), 1);
  // The old page may be gone with its tab, so the active page is asked and not m_pPage.
  ASSERT_NE(m_pBrowser->GetActivePage(), nullptr);
  EXPECT_EQ(m_pBrowser->GetActivePage()->GetLocationURL(), "about:blank");
  EXPECT_NE(m_pBrowser->GetActivePage()->GetTitle(), "never");
}

TEST_F(BrowserPages, RefusedConnectionShowsTheLocalFallbackPage) {
  // The fallback page must be in the settings folder before the connection fails.
  Page("default.htm", "<title>fallback</title>");
  // Nothing is expected to listen on port 1, so the connection is refused at once and no time-out
  // has to run.
  m_pPage->NavigateTo("http://127.0.0.1:1/nothing.htm");
  EXPECT_TRUE(PumpFor([&] { return m_pPage->GetTitle() == "fallback"; })) << (LPCSTR)m_pPage->GetTitle();
}

TEST_F(BrowserPages, LongTitlesAreCutInTheTab) {
  m_pPage->NavigateTo(Page("t.htm", "<title>ABCDEFGHIJKLMNOPQRSTU</title>"));
  PumpUntilIdle();
  EXPECT_EQ(m_pPage->GetTitle(), "ABCDEFGHIJKLMNOPQRSTU");
  // The title has 21 characters; the tab keeps 20 of them and adds three dots, while the page
  // keeps the whole title.
  EXPECT_EQ(m_pBrowser->GetTabBar()->GetItemText(0), "ABCDEFGHIJKLMNOPQRST...");
}

TEST_F(BrowserPages, NewWindowsOpenAsTabs) {
  m_pPage->Navigate2(Page("n.htm", "<title>new</title>"), navOpenInNewWindow);
  PumpUntilIdle();
  ASSERT_EQ(m_pBrowser->GetTabCount(), 2);
  // The new tab comes after the first, at index 1, and holds a full page of its own.
  auto* pNew = DYNAMIC_DOWNCAST(CKPIEView, m_pBrowser->GetTabView(1));
  ASSERT_NE(pNew, nullptr);
  EXPECT_EQ(pNew->GetTitle(), "new");
  EXPECT_EQ(m_pBrowser->GetTabBar()->GetItemText(1), "new");
}

TEST_F(BrowserPages, CharactersOutsideTextFieldsGoToThePageFrame) {
  m_pPage->NavigateTo(Page("k.htm", "<title>k</title><body>text</body>"));
  PumpUntilIdle();
  Actions().clear();
  // The message is addressed to the document's window, where no text field has the focus. The
  // character '6' is 54 in the recorded action.
  MSG msg{m_pPage->GetApplication()->GetDocumentWnd(), WM_CHAR, '6', 0, 0, {}};
  // TRUE means that the page took the key, so the browser does not see it as well.
  EXPECT_TRUE(m_pPage->PreTranslateMessage(&msg));
  EXPECT_EQ(Actions(), std::vector<std::string>{"char 54"});
  m_pPage->OnStatusTextChange("\xCD\xEA\xB1\xCF");  // 完毕
  // The browser's word for "done" is not shown; the status stays empty.
  EXPECT_EQ(m_pPage->m_strStatus, "");
}

TEST(BrowserPageFiles, UrlShortcutPrefersTheBaseAddress) {
  Installation::Write("a.url", "[InternetShortcut]\r\nURL=http://a.cn/\r\n");
  // Both addresses are present here, so the result shows which one wins.
  Installation::Write("b.url", "[DEFAULT]\r\nBASEURL=http://b.cn/\r\n[InternetShortcut]\r\nURL=http://c.cn/\r\n");
  // Without either entry the result is an empty string.
  Installation::Write("c.url", "[Other]\r\nX=1\r\n");
  EXPECT_EQ(CKPIEView::ReadUrlShortcut(GetAppDirectory() + "a.url"), "http://a.cn/");
  EXPECT_EQ(CKPIEView::ReadUrlShortcut(GetAppDirectory() + "b.url"), "http://b.cn/");
  EXPECT_EQ(CKPIEView::ReadUrlShortcut(GetAppDirectory() + "c.url"), "");
}

TEST_F(WebPage, TypedCodesGoToThePageFrameAndRightClicksAreTaken) {
  // The messages go to the document's window inside the browser, which is where typed keys and
  // clicks arrive.
  const HWND hDoc = m_pView->GetApplication()->GetDocumentWnd();
  struct Case {
    UINT message;
    WPARAM key;
    BOOL taken;
    std::vector<std::string> actions;
  } cases[] = {
      {WM_CHAR, '6', TRUE, {"char 54"}},
      {WM_CHAR, 13, FALSE, {}},
      {WM_CHAR, 27, FALSE, {}},
      {WM_RBUTTONDOWN, 0, TRUE, {}},
      {WM_RBUTTONUP, 0, TRUE, {}},
  };
  // A code's digit goes to the frame. Enter (13) and Escape (27) are not taken, so they stay with
  // the browser. Both right-button messages are taken without an action, which keeps the browser's
  // own menu away.
  for (const Case& c : cases) {
    Actions().clear();
    MSG msg{hDoc, c.message, c.key, 0, 0, {}};
    EXPECT_EQ(m_pView->PreTranslateMessage(&msg), c.taken) << c.message << " " << c.key;
    EXPECT_EQ(Actions(), c.actions) << c.message << " " << c.key;
  }
  // Arrow keys move between the page's links as Tab does.
  MSG down{hDoc, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
  // The message itself is changed, so the key must be read from it after the call; the result is
  // not looked at.
  m_pView->PreTranslateMessage(&down);
  EXPECT_EQ(down.wParam, WPARAM(VK_TAB));
}

// One answer of a loopback HTTP server: the body, to the first request.
class OneAnswerServer {
 public:
  explicit OneAnswerServer(std::string body) : m_body(std::move(body)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The address is zeroed, so the port is 0 and the system picks a free one; getsockname below
    // tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_fd, 1);
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // The socket already listens at this point, so a client may connect as soon as the constructor
    // returns, even before the thread accepts.
    m_nPort = ntohs(addr.sin_port);
    m_thread = std::thread([this] {
      const int client = ::accept(m_fd, nullptr, nullptr);
      // A negative result is the way out when no client ever came and the destructor has shut the
      // socket down.
      if (client < 0) return;
      char request[4096];
      // One read is enough for the short requests of these tests. The thread writes m_request
      // before it answers, so a test reads it after the download has ended.
      const ssize_t n = ::recv(client, request, sizeof request - 1, 0);
      if (n > 0) m_request.assign(request, size_t(n));
      const std::string answer = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(m_body.size()) + "\r\n\r\n" + m_body;
      ::send(client, answer.data(), answer.size(), 0);
      ::close(client);
    });
  }
  ~OneAnswerServer() {
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    // Shutting the listening socket down wakes a thread that still waits in accept; without that
    // the join would never return.
    m_thread.join();
  }
  int m_nPort = 0;
  std::string m_request;

 private:
  std::string m_body;
  int m_fd = -1;
  std::thread m_thread;
};

TEST_F(BrowserPages, InfoTextsAreDownloadedAndShownAsLocalFiles) {
  OneAnswerServer server("news text");
  const std::string base = "http://127.0.0.1:" + std::to_string(server.m_nPort) + "/t.asp";
  // The mark after "?" makes the address an info text, and the last part names its file: "news"
  // becomes OutTxt/news.txt.
  const std::string url = base + "?KPINFOKPURL&x&news";
  EXPECT_EQ(m_pBrowser->SendMessage(g_nMsgHtmlClickUrl, 0, LPARAM(url.c_str())), 1);
  // The message returns before the text is there, so the test pumps until the download has ended.
  ASSERT_TRUE(PumpFor([&] { return !m_pBrowser->IsFetchingPage(); }));
  // The mark and the name are for the browser alone: the server is asked for the path without
  // them.
  EXPECT_NE(server.m_request.find("GET /t.asp "), std::string::npos) << server.m_request;
  EXPECT_EQ(Installation::Read("Setting/OutTxt/news.txt"), "news text");
  EXPECT_TRUE(PumpFor([&] { return m_pBrowser->GetActivePage()->GetLocationURL().Find("news.txt") >= 0; }));
  // The word at the second character is no info text; other addresses are left to the page.
  EXPECT_EQ(m_pBrowser->SendMessage(g_nMsgHtmlClickUrl, 0, LPARAM("xKPINFOKPURL&a&b")), 1);
  // A null address gives 1 too. The result therefore does not say that a download has begun;
  // IsFetchingPage does.
  EXPECT_EQ(m_pBrowser->SendMessage(g_nMsgHtmlClickUrl, 0, LPARAM(nullptr)), 1);
  // A name from the server that climbs out of the folder is refused.
  EXPECT_EQ(m_pBrowser->SendMessage(g_nMsgHtmlClickUrl, 0, LPARAM("http://h/aKPINFOKPURL&x&..")), 0);
  EXPECT_EQ(m_pBrowser->SendMessage(g_nMsgHtmlClickUrl, 0, LPARAM("http://h/aKPINFOKPURL&x&/etc/passwd")), 0);
}

// An info text that trickles leaves the view at the user's hands: the page says that it loads,
// and the view may close meanwhile, which gives the download up.
TEST_F(BrowserPages, AnInfoTextThatTricklesLoadsBesideTheViewWhichMayClose) {
  // The head promises 100000 bytes and the body comes two bytes at a time, so the download cannot
  // end during the test.
  ScriptedHttpServer server(
      ScriptedHttpServer::Trickle("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "ab", 500));
  const std::string url = server.Url("/t.asp") + "?KPINFOKPURL&x&slow";
  EXPECT_EQ(m_pBrowser->SendMessage(g_nMsgHtmlClickUrl, 0, LPARAM(url.c_str())), 1);
  EXPECT_TRUE(m_pBrowser->IsFetchingPage()) << "the answer is still on its way";
  // While the text is on its way the tab shows a local page with this title, so pumping works
  // during the download.
  ASSERT_TRUE(PumpFor([&] { return m_pPage->GetTitle() == Gbk("正在下载...").c_str(); })) << m_pPage->GetTitle().GetString();
  EXPECT_NE(m_pPage->GetLocationURL().Find("Loading.htm"), -1);
  m_pBrowser->DestroyWindow();
  // Cleared because the object is gone; the page in its tab went with it.
  m_pBrowser = nullptr;
  // The server counts a client that left early, which shows that the connection was really
  // dropped.
  EXPECT_TRUE(PumpFor([&] { return server.Abandoned() == 1; })) << "the download ended with the view";
}

// An info text longer than a page may hold is cut there, and the page ends with a line that
// says so; one that fails shows that it failed. (A document's limit is larger; the cut is the
// same.)
TEST_F(BrowserPages, AnEndlessInfoTextIsCutAtTheLimitAndAFailedOneSaysSo) {
  // No length is announced and the data never ends, so it is the browser's own limit that stops
  // the download.
  ScriptedHttpServer server(
      ScriptedHttpServer::Endless("HTTP/1.0 200 OK\r\n\r\n", std::string(65536, 'x')));
  const std::string url = server.Url("/t.asp") + "?KPINFOKPURL&x&endless";
  EXPECT_EQ(m_pBrowser->SendMessage(g_nMsgHtmlClickUrl, 0, LPARAM(url.c_str())), 1);
  // Several megabytes have to arrive and be written, hence thirty seconds instead of five.
  ASSERT_TRUE(PumpFor([&] { return !m_pBrowser->IsFetchingPage(); }, 30000));
  const std::string text = Installation::Read("Setting/OutTxt/endless.txt");
  const std::string note = "\r\n\r\n" + Gbk("（以上内容已截断：资讯超过4 MB，其余部分未下载）") + "\r\n";
  // The sizes match to the byte: the text is cut exactly at the limit, and the note is added on
  // top of it.
  ASSERT_EQ(size_t(WEB_PAGE_LIMIT) + note.size(), text.size());
  EXPECT_EQ(note, text.substr(text.size() - note.size()));
  EXPECT_TRUE(PumpFor([&] { return m_pBrowser->GetActivePage()->GetLocationURL().Find("endless.txt") >= 0; }, 30000));

  // This server answers with an error status and no text. The fetch still ends, and the tab shows
  // the failure page.
  ScriptedHttpServer refusing([](ScriptedHttpServer& s, int fd) { s.Send(fd, "HTTP/1.1 401 No\r\n\r\n"); });
  const std::string refused = refusing.Url("/t.asp") + "?KPINFOKPURL&x&refused";
  EXPECT_EQ(m_pBrowser->SendMessage(g_nMsgHtmlClickUrl, 0, LPARAM(refused.c_str())), 1);
  ASSERT_TRUE(PumpFor([&] { return !m_pBrowser->IsFetchingPage(); }));
  EXPECT_TRUE(PumpFor([&] { return m_pBrowser->GetActivePage()->GetTitle() == Gbk("下载失败").c_str(); }));
}

// The favourites menu of a fixture folder: lower-case ".url" shortcuts only, named without
// the extension and sorted by name; sub-folders above the items, an empty one left out; the
// items numbered across the whole menu in the order entered.
TEST(BrowserFavorites, MenuListsShortcutsAndSubFoldersWithItems) {
  const auto shortcut = [](const char* url) { return std::string("[InternetShortcut]\r\nURL=") + url + "\r\n"; };
  Installation::Write("Fav/news.url", shortcut("http://n/"));
  Installation::Write("Fav/Alpha.url", shortcut("http://a/"));
  // The extension in capitals is there to be left out, as is the text file below.
  Installation::Write("Fav/X.URL", shortcut("http://x/"));
  Installation::Write("Fav/notes.txt", "not a shortcut");
  Installation::Write("Fav/zeta/deep.url", shortcut("http://d/"));
  Installation::Write("Fav/empty/readme.txt", "no shortcut here");
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  CArray<FavoriteEntry, const FavoriteEntry&> entries;
  ASSERT_TRUE(BuildFavoritesMenu(menu, Installation::Path("Fav").c_str(), entries));
  // "zeta", "Alpha" and "news" remain. The folder "empty" has no shortcut and gets no line.
  ASSERT_EQ(menu.GetMenuItemCount(), 3);
  CString text;
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "zeta");
  ASSERT_NE(menu.GetSubMenu(0), nullptr);
  // The sub-folder stands first in the menu, yet its item has number 3: the folder's own two
  // shortcuts are numbered before it.
  EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemID(0), 3u);
  menu.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, "Alpha");
  EXPECT_EQ(menu.GetMenuItemID(1), 1u);
  menu.GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_EQ(text, "news");
  ASSERT_EQ(entries.GetSize(), 3);
  // An item's number less 1 is its index here: item 3, inside "zeta", is entries[2].
  EXPECT_EQ(entries[0].strAddress, "http://a/");
  EXPECT_EQ(entries[1].strAddress, "http://n/");
  EXPECT_EQ(entries[2].strAddress, "http://d/");
  CMenu none;
  ASSERT_TRUE(none.CreatePopupMenu());
  CArray<FavoriteEntry, const FavoriteEntry&> nothing;
  // FALSE tells the caller that there is nothing to show; a folder that does not exist is treated
  // like one without shortcuts.
  EXPECT_FALSE(BuildFavoritesMenu(none, Installation::Path("Fav/empty").c_str(), nothing));
  EXPECT_FALSE(BuildFavoritesMenu(none, Installation::Path("NoSuchFolder").c_str(), nothing));
}

TEST_F(BrowserPages, AddressBarOpensItsTextAndFollowsThePages) {
  CBrowserAddressBar* pBar = m_pBrowser->GetAddressBar();
  ASSERT_NE(pBar, nullptr);
  const CString strPage = Page("bar.htm", "<html><body>bar</body></html>");
  // The text is typed as a user would, with "file:\" before a system path, and the bar has to open
  // it as a page.
  pBar->m_wndAddress.SetWindowText("file:\\" + strPage);
  pBar->Go();
  ASSERT_TRUE(PumpFor([&] { return m_pBrowser->GetActivePage()->GetLocationURL().Find("bar.htm") >= 0; }));
  // The box above and the page below it.
  CRect rcBar, rcPage;
  pBar->GetWindowRect(&rcBar);
  m_pBrowser->GetActivePage()->GetWindowRect(&rcPage);
  EXPECT_EQ(rcBar.Height(), kAddressBarHeight);
  EXPECT_GE(rcPage.top, rcBar.bottom);
  // Enter in the box's field opens what was typed there.
  const CString strNext = Page("next.htm", "<html><body>next</body></html>");
  // The address box is a combination of windows; keys go to the edit field inside it, so that is
  // what needs the focus.
  HWND hEdit = pBar->m_wndAddress.GetEditHandle();
  ASSERT_NE(hEdit, nullptr);
  ::SetFocus(hEdit);
  ::SetWindowText(hEdit, "file:\\" + strNext);
  // The key is injected as keyboard input and reaches whichever window has the focus, so the field
  // must be focused and filled first.
  InjectKeyPress(VK_RETURN);
  EXPECT_TRUE(PumpFor([&] { return m_pBrowser->GetActivePage()->GetLocationURL().Find("next.htm") >= 0; }));
  // Mode 0 takes the address bar away, so pBar may not be used after this call.
  m_pBrowser->SetEmbeddedMode(0);
  EXPECT_EQ(m_pBrowser->GetAddressBar(), nullptr);
}

TEST_F(BrowserPages, FavouritesButtonOpensTheFavouritesWindowForThisBrowser) {
  CBrowserAddressBar* pBar = m_pBrowser->GetAddressBar();
  ASSERT_NE(pBar, nullptr);
  // The button keeps the bar's right end; the address box stops before it.
  CRect rcBar, rcBox, rcButton;
  pBar->GetClientRect(&rcBar);
  pBar->m_wndAddress.GetWindowRect(&rcBox);
  pBar->m_wndFavHis.GetWindowRect(&rcButton);
  // Window rectangles are in screen coordinates; both are turned into the bar's own before they
  // are compared with its client area.
  pBar->ScreenToClient(&rcBox);
  pBar->ScreenToClient(&rcButton);
  EXPECT_EQ(rcButton.right, rcBar.right - 1);
  EXPECT_LT(rcBox.right, rcButton.left);
  // Sends what a click on the button sends to its parent: the button's id, the click code and its
  // window handle.
  pBar->SendMessage(WM_COMMAND, MAKEWPARAM(ID_BROWSER_FAV_HIS, BN_CLICKED), LPARAM(pBar->m_wndFavHis.m_hWnd));
  CKPDialogFavHis* pDialog = CKPDialogFavHis::Instance();
  ASSERT_NE(pDialog, nullptr);
  EXPECT_TRUE(::IsWindowVisible(pDialog->GetSafeHwnd()));
  // The window hands its buttons to this object, so it must point to the browser whose bar opened
  // it.
  EXPECT_EQ(pDialog->m_pOwnerObject, m_pBrowser);
  // A browser that goes leaves the window without an owner to hand its buttons to.
  m_pBrowser->DestroyWindow();
  m_pBrowser = nullptr;
  EXPECT_EQ(pDialog->m_pOwnerObject, nullptr);
  // The favourites window outlived the browser, so the test has to end it.
  pDialog->DestroyWindow();
}

TEST_F(BrowserPages, AssociationIsLearntFromTheSecuritysAddressAndSaved) {
  m_pBrowser->GetPageParams()->stock.Set(0x1101, "600000");
  m_pBrowser->m_strAssociation = "http://old/%s";
  // The security's code in the address is replaced by "%s": f10/600000.htm becomes f10/%s.htm,
  // which then fits other securities. The old string is overwritten.
  m_pBrowser->OnAddressChanged("http://h/f10/600000.htm");
  EXPECT_EQ(m_pBrowser->m_strAssociation, "http://h/f10/%s.htm");
  m_pBrowser->OnAddressChanged("http://h/other.htm");
  EXPECT_EQ(m_pBrowser->m_strAssociation, "http://h/f10/%s.htm") << "an address without the code teaches nothing";
  m_pBrowser->m_strAssociationName = "f10";
  // Saved state: the page's address, the name and the string after the container's part.
  auto store = [&](bool bWhole) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    if (bWhole)
      m_pBrowser->Serialize(ar);
    else
      m_pBrowser->CKPTabManagerView::Serialize(ar);
    // Closing the archive writes its buffer out; before that the file's length would be too small.
    ar.Close();
    std::string bytes(size_t(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
  };
  const std::string base = store(false);
  const std::string whole = store(true);
  // The container's part comes first and unchanged, so whatever follows it is the browser's own.
  ASSERT_EQ(whole.substr(0, base.size()), base);
  const std::string tail = whole.substr(base.size());
  EXPECT_NE(std::string::npos, tail.find("f10"));
  EXPECT_NE(std::string::npos, tail.find("http://h/f10/%s.htm"));
}

// On a page of the split template the last item of a page's context menu edits the association:
// the dialog's OK gives the browser the edited pair. Elsewhere the menu only goes back.
TEST_F(BrowserPages, ContextMenuEditsTheAssociation) {
  m_pBrowser->m_strAssociationName = "f10";
  m_pBrowser->m_strAssociation = "http://h/f10/%s.htm";
  const int nTemplate = m_pWebFrame->GetTemplateId();
  // The association item is offered on this template. The old id is put back below for the second
  // half.
  m_pWebFrame->SetTemplateId(26043);
  // The script has to exist before the menu opens, because the dialog blocks the test until the
  // script has clicked OK.
  ModalScript script({[&](HWND top) {
    SetText(top, IDC_RELATION_TEXT, "http://h/n/%s.htm");
    Click(top, IDOK);
  }});
  // The menu blocks too, so its keys are queued beforehand. With nothing selected, Up goes to the
  // last item.
  InjectKeyPress(VK_UP);
  InjectKeyPress(VK_RETURN);
  // 100 is the result when the association item was chosen. The text changes and the name stays,
  // since the script edits one field.
  EXPECT_EQ(100u, m_pBrowser->ShowViewContextMenu(CPoint(100, 100)));
  EXPECT_EQ(m_pBrowser->m_strAssociation, CString("http://h/n/%s.htm"));
  EXPECT_EQ(m_pBrowser->m_strAssociationName, CString("f10"));

  m_pWebFrame->SetTemplateId(nTemplate);
  InjectKeyPress(VK_UP);
  InjectKeyPress(VK_ESCAPE);
  // Escape leaves the menu without a choice, which gives 0.
  EXPECT_EQ(0u, m_pBrowser->ShowViewContextMenu(CPoint(100, 100)));
}

// A browser that asks for its container's tab-bar menu shows the browser menu on a page of
// its own, in place of the menu that only goes back.
TEST_F(BrowserPages, ATabMenuBrowserShowsTheBrowserMenuOnItsPage) {
  // On the split template the menu would be another one, so the test makes sure that it is not on
  // it.
  ASSERT_NE(m_pWebFrame->GetTemplateId(), 26043);
  m_pBrowser->SetStateFlags(TABVIEW_TAB_MENU, FALSE);
  // Both values are noted beforehand because either may change, depending on which item is last.
  const int nActivate = m_pBrowser->m_nActivateNewTabs;
  const int nTabs = m_pBrowser->GetTabCount();
  // The last item: "close" with the tab bar shown, else "always activate the last window".
  InjectKeyPress(VK_UP);
  InjectKeyPress(VK_RETURN);
  // The browser menu runs its choice itself and returns 0, so the result alone cannot tell a
  // choice from none.
  EXPECT_EQ(0u, m_pBrowser->ShowViewContextMenu(CPoint(100, 100)));
  EXPECT_TRUE(m_pBrowser->m_nActivateNewTabs != nActivate || m_pBrowser->GetTabCount() < nTabs)
      << "the browser menu's last item ran, not the way back";
  // The choice is kept in the profile as well: later containers start from the old one.
  m_pBrowser->m_nActivateNewTabs = nActivate;
  AfxGetApp()->WriteProfileInt("QevViewTab", "ActiveNewWnd", nActivate);
  // The flag is taken back, so the browser ends in the state in which SetUp left it.
  m_pBrowser->ClearStateFlags(TABVIEW_TAB_MENU, FALSE);
}
