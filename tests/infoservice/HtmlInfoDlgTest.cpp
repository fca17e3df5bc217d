// The HTML pane's link texts in a headless program: a table of texts and what the page frame,
// the desktop or the main window is asked to do; the address rules of the pane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/app/PageTemplateMap.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/securities/DragData.h"
#include "frames/ChildFrame.h"
#include "info/service/HtmlInfoDlg.h"
#include "info/service/InfoServicePage.h"
#include "info/web/KPHtmlView.h"
#include "platform/sys/shell/Shell.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/core/Installation.h"
#include "views/pageview/ViewCutPage.h"

namespace {

std::vector<std::string>& LinkActions() {
  static std::vector<std::string> actions;
  return actions;
}
}  // namespace

// A page frame that records the addresses it is asked to show.
class CLinkTestFrame : public CChildFrame {
  DECLARE_DYNCREATE(CLinkTestFrame)
 public:
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam) override {
    const auto* pData = reinterpret_cast<const DragData*>(lParam);
    LinkActions().push_back("show " + std::to_string(wParam) + " " + pData->text);
    return 0;
  }
};
IMPLEMENT_DYNCREATE(CLinkTestFrame, CChildFrame)

// A main window that records what the toolbar links ask of it instead of acting.
class CLinkTestMain : public CFrameWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      LinkActions().push_back("close");
      return 0;
    }
    if (message == WM_COMMAND) {
      LinkActions().push_back("command " + std::to_string(LOWORD(wParam)));
      return 0;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

namespace {

class HtmlPane : public HeadlessPageProgram {
 protected:
  HtmlPane() : HeadlessPageProgram(900, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    AddPageTemplate(26201, RUNTIME_CLASS(CLinkTestFrame), RUNTIME_CLASS(CViewCutPage));
    AddPageTemplate(30121, RUNTIME_CLASS(CLinkTestFrame), RUNTIME_CLASS(CKPHtmlView));
    ASSERT_NE(OpenPageByTemplate(26201, TRUE), nullptr);
    m_previousRunner = QSetShellRunner([](const QShellRequest& request) -> INT_PTR {
      LinkActions().push_back("shell " + request.target);
      return 33;
    });
    m_pPane = new CHtmlInfoDlg(m_pMain, &m_pPane, "pane.htm");
    PumpUntilIdle();
    LinkActions().clear();
  }
  void TearDown() override {
    if (m_pPane) m_pPane->DestroyWindow();
    QSetShellRunner(m_previousRunner);
    HeadlessPageProgram::TearDown();
  }
  CHtmlInfoDlg* m_pPane = nullptr;
  QShellRunner m_previousRunner;
};

// The fixture with the program's main frame, for what asks the shell to open pages.
class ShellHtmlPane : public HtmlPane {
 protected:
  // The pane's page links open their pages through the shell.
  CMDIFrameWnd* MakeMainWindow() override {
    auto* pMain = new CMainFrame;
    return pMain->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW) ? pMain : nullptr;
  }
};

TEST_F(HtmlPane, LinkTextsBecomeCommands) {
  struct Case {
    const char* text;
    int handled;
    std::vector<std::string> actions;
  } cases[] = {
      {"a&b", 0, {}},                                                      // two fields, nothing after decoding
      {"x&" "2675726C26687474703A7C7C686F73742F61", 1, {"show 4105 http://host/a"}},  // "&url&http:||host/a"
      {"x&y&url&http:||host/p.htm", 1, {"show 4105 http://host/p.htm"}},
      {"x&y&URLIE&a||b", 1, {"show 4105 a//b"}},
      {"x&y&txt&c:||d.txt", 1, {"show 4105 c://d.txt"}},
      {"x&\xD7\xF3\xB1\xDF\xD7\xCA\xD1\xB6\xCA\xF7&z", 1, {}},  // 左边资讯树: nothing more
  };
  for (const Case& c : cases) {
    LinkActions().clear();
    EXPECT_EQ(m_pPane->RunLinkText(c.text), c.handled) << c.text;
    PumpUntilIdle();
    EXPECT_EQ(LinkActions(), c.actions) << c.text;
  }
}

TEST_F(HtmlPane, OnlyWebAddressesGoToTheDesktop) {
  struct Case {
    const char* address;
    BOOL opened;
  } cases[] = {{"http://host/", TRUE},        {"HTTPS://host/q", TRUE},   {"rm -rf //tmp", FALSE},
               {"file:///etc/passwd", FALSE}, {"c:\\a.exe", FALSE},      {"", FALSE}};
  for (const Case& c : cases) {
    LinkActions().clear();
    EXPECT_EQ(OpenLinkInShell(c.address), c.opened) << c.address;
    EXPECT_EQ(LinkActions().size(), c.opened ? 1u : 0u) << c.address;
  }
}

TEST_F(ShellHtmlPane, PageLinksOpenTheUserMenuFile) {
  Installation::Write("SelfMenu/p1.htm", "<html><title>p1</title><body>p1</body></html>");
  EXPECT_EQ(m_pPane->RunLinkText("x&y&PAGE&p1.htm"), 1);
  PumpUntilIdle();
  auto* pView = DYNAMIC_DOWNCAST(CKPHtmlView, GetActiveChildFrame()->GetActiveView());
  ASSERT_NE(pView, nullptr);
  EXPECT_NE(pView->GetLocationURL().Find("p1.htm"), -1);
}

TEST_F(HtmlPane, ToolbarLinksCommandTheMainWindow) {
  // A frame window deletes itself when it is destroyed.
  auto* pMain = new CLinkTestMain;
  ASSERT_TRUE(pMain->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  CLinkTestMain& main = *pMain;
  m_pApp->m_pMainWnd = pMain;
  const std::string toolbar = "\xB9\xA4\xBE\xDF\xCC\xF5";  // 工具条
  struct Case {
    const char* command;
    std::vector<std::string> actions;
  } cases[] = {{"-1", {}}, {"-100", {"close"}}, {"30001", {"command 30001"}}};
  for (const Case& c : cases) {
    LinkActions().clear();
    EXPECT_EQ(m_pPane->RunLinkText(("x&" + toolbar + "&" + c.command).c_str()), 1);
    EXPECT_EQ(LinkActions(), c.actions) << c.command;
  }
  m_pPane->RunLinkText(("x&" + toolbar + "&-101").c_str());
  EXPECT_TRUE(main.IsZoomed());
  m_pPane->RunLinkText(("x&" + toolbar + "&-101").c_str());
  EXPECT_FALSE(main.IsZoomed());
  m_pPane->RunLinkText(("x&" + toolbar + "&-102").c_str());
  EXPECT_TRUE(main.IsIconic());
  m_pApp->m_pMainWnd = m_pMain;
  main.DestroyWindow();
}

TEST_F(HtmlPane, InfoColumnLinksNameTheirColumnPath) {
  struct Case {
    const char* text;
    const char* key;
    const char* path;
  } cases[] = {{"x&col&\xD0\xC2\xCE\xC5&12&2", "\xD0\xC2\xCE\xC5", "12\\12;12\\%s"},  // 新闻, kind 2
               {"x&col&hk&7&6", "hk", "7\\7;7\\%s"},
               {"x&col&any&3", "any", "3\\3;3\\%s"}};
  for (const Case& c : cases) {
    EXPECT_EQ(m_pPane->RunLinkText(c.text), 1) << c.text;
    PumpUntilIdle();
    EXPECT_EQ(GetIniString("_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_", c.key, "", GetPathOfType(PATH_SETTING) + "InfoTree.ini"),
              CString(c.path))
        << c.text;
  }
}

// A service of the left info page, made from the installation's templates, opens its column
// when clicked: its link carries the service's fields to the pane.
TEST_F(HtmlPane, AServiceOfTheLeftInfoPageOpensItsColumn) {
  CStringArray lines;
  lines.Add("\xD4\xE7\xC5\xCC\xCC\xE1\xCA\xBE|101|#FF0000|1|0|default.htm|1");  // 早盘提示
  const CString html =
      BuildServiceGroupHtml(QUELBO_SOURCE_DIR "/home/Setting/InfoTemplate/", "\xCA\xD0\xB3\xA1", lines, 1);  // 市场
  const int at = html.Find("href=\"");
  ASSERT_GE(at, 0) << html;
  const CString href = html.Mid(at + 6, html.Find('"', at + 6) - at - 6);
  // The page lies in the settings folder; the link is read against its address.
  EXPECT_EQ(m_pPane->RunLinkText("file:///q/Setting/" + href), 1) << href;
  PumpUntilIdle();
  EXPECT_EQ(GetIniString("_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_", "\xD4\xE7\xC5\xCC\xCC\xE1\xCA\xBE", "",
                         GetPathOfType(PATH_SETTING) + "InfoTree.ini"),
            CString("101\\101;101\\%s"));
}

// The pane's file addresses: full paths as they stand, names in face folder 1.
TEST_F(HtmlPane, AddressesOfThePane) {
  const struct {
    const char* address;
    CString shown;
  } cases[] = {{"/q/Setting/leftinfo.htm", "/q/Setting/leftinfo.htm"},
               {"C:\\q\\leftinfo.htm", "C:\\q\\leftinfo.htm"},
               {"file:///q/x.htm", "file:///q/x.htm"},
               {" menu.htm", GetFaceFolder(1) + "menu.htm"},
               {"", ""}};
  for (const auto& c : cases) {
    m_pPane->SetAddress(c.address);
    EXPECT_EQ(m_pPane->GetAddress(), c.shown) << c.address;
  }
}

TEST(HtmlPaneAddresses, WebAddressesExpandAndNamesLieInFaceFolderOne) {
  EXPECT_TRUE(IsWebAddress("  http://a/b"));
  EXPECT_TRUE(IsWebAddress("www.a.com"));
  EXPECT_FALSE(IsWebAddress("https://a/"));  // only the two forms the pane knows
  EXPECT_FALSE(IsWebAddress("menu.htm"));
  EXPECT_EQ(ExpandAddress("http://a/?u=%username%"), CString("http://a/?u="));  // nobody logged in
  EXPECT_EQ(GetFaceFolder(1), GetAppDirectory() + "Face\\1\\");
  EXPECT_EQ(GetFaceImagePath("x.bmp", 2), GetAppDirectory() + "Face\\2\\images\\x.bmp");
  EXPECT_EQ(DecodeLinkHexField("41626"), CString("Ab\x06"));
  const std::vector<CString> fields = SplitInfoLinkText("a&622663");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], CString("b"));
  EXPECT_EQ(fields[2], CString("c"));
}

}  // namespace
