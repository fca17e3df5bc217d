// The notice window: how contents are told apart, an address with its size and caption, HTML
// through Notice.cfg, the plain text's size, a plain text after a page, the title rule; and
// the latest-notice window over Notice.cfg.
#include <gtest/gtest.h>

#include "InfoDialogsProgram.h"
#include "views/info/DlgPrompt.h"
#include "views/info/KPHtmlManView.h"
#include "views/info/KPIEView.h"

namespace {
// The initializer runs before main, so the temporary installation is registered before gtest
// starts the tests. gtest owns the object and deletes it.
const testing::Environment* const g_infoDialogsHome = testing::AddGlobalTestEnvironment(new Installation);

class NoticeWindow : public InfoDialogsProgram {
 protected:
  void TearDown() override {
    // A test may have closed the prompt already, so both the pointer and its window are checked.
    // This goes before the base TearDown, because the main frame is the prompt's parent.
    if (m_pPrompt && ::IsWindow(m_pPrompt->GetSafeHwnd())) m_pPrompt->DestroyWindow();
    CloseNoticeWindows();
    InfoDialogsProgram::TearDown();
  }
  // The dialog is given the address of m_pPrompt, so the member is read again after pumping
  // instead of returning a pointer saved earlier.
  CDlgPrompt* Show(const std::string& text) {
    m_pPrompt = new CDlgPrompt(m_pMain, text.c_str(), &m_pPrompt);
    if (m_pPrompt) m_pPrompt->ShowWindow(SW_SHOW);
    PumpUntilIdle();
    return m_pPrompt;
  }
  static CString Caption(CWnd* pWnd) {
    CString text;
    pWnd->GetWindowText(text);
    return text;
  }
  CDlgPrompt* m_pPrompt = nullptr;
};

// The address prefixes match in any letter case but only at the very start, so a leading blank
// makes the text plain. HTML needs both tags and the word html: "1 < 2 and 3 > 2" lacks the word,
// and "read the html manual" lacks the tags.
TEST(NoticeContent, AddressesHtmlAndPlainTextAreToldApart) {
  const struct {
    const char* text;
    int kind;
  } cases[] = {
      {"http://127.0.0.1/a.htm", NOTICE_ADDRESS}, {"HTTP:x", NOTICE_ADDRESS},
      {"www.example.com", NOTICE_ADDRESS},        {"WWW.EXAMPLE.COM", NOTICE_ADDRESS},
      {"<html><body>hi</body></html>", NOTICE_HTML}, {"<P>an HTML page</P>", NOTICE_HTML},
      {"1 < 2 and 3 > 2", NOTICE_PLAIN},          {"read the html manual", NOTICE_PLAIN},
      {"", NOTICE_PLAIN},                         {" http://leading.blank", NOTICE_PLAIN},
  };
  for (const auto& c : cases) EXPECT_EQ(c.kind, CDlgPrompt::ClassifyContent(c.text)) << c.text;

  CString address, caption;
  int width = 0, height = 0;
  // The parts are address, width, height and caption, split at semicolons, and the blanks at both
  // ends are dropped.
  CDlgPrompt::SplitAddressContent(" http://h/p;640;480;" + CString(Gbk("标题").c_str()) + " ", address, width, height,
                                  caption);
  EXPECT_EQ(CString("http://h/p"), address);
  EXPECT_EQ(640, width);
  EXPECT_EQ(480, height);
  EXPECT_EQ(CString(Gbk("标题").c_str()), caption);
  // The variables still hold 640 and 480 from the call before, so the -1 shows that the width is
  // written even when no size is found. The whole text then stays the address.
  CDlgPrompt::SplitAddressContent("http://h/p;640", address, width, height, caption);
  EXPECT_EQ(-1, width) << "a size needs both numbers";
  EXPECT_EQ(CString("http://h/p;640"), address);
}

TEST_F(NoticeWindow, AnAddressWithSizeAndCaptionOpensInTheBrowser) {
  // The checks concern the window and not the page, so it does not matter whether anything answers
  // at this address.
  CDlgPrompt* prompt = Show("http://127.0.0.1:1/notice.htm;640;480;" + Gbk("系统公告"));
  ASSERT_NE(nullptr, prompt);
  ASSERT_NE(nullptr, prompt->GetBrowser());
  CRect rc;
  prompt->GetWindowRect(&rc);
  // GetWindowRect includes the frame, so 640 by 480 is the outer size and not the room left for
  // the page.
  EXPECT_EQ(640, rc.Width());
  EXPECT_EQ(480, rc.Height());
  EXPECT_EQ(CString(Gbk("系统公告").c_str()), Caption(prompt));
  EXPECT_FALSE(prompt->GetTextBox().IsWindowVisible());
  EXPECT_FALSE(prompt->GetDlgItem(IDOK)->IsWindowVisible());
}

TEST_F(NoticeWindow, APageTitleBecomesTheCaptionExceptTheNoticeFilesName) {
  CDlgPrompt* prompt = Show("<html><head><title>Server notice</title></head><body>hi</body></html>");
  ASSERT_NE(nullptr, prompt);
  ASSERT_NE(nullptr, prompt->GetBrowser()) << "HTML shows as a page";
  EXPECT_EQ("<html><head><title>Server notice</title></head><body>hi</body></html>",
            Installation::Read("Setting/Notice.cfg"));
  // The title reaches the caption only after the page has loaded, so the test pumps messages until
  // it appears.
  EXPECT_TRUE(PumpFor([&] { return Caption(prompt) == "Server notice"; })) << Caption(prompt).GetString();
  // Registering the same string gives the same message number throughout the session, so the test
  // can send title changes itself, with the text in lParam.
  const UINT nTitle = ::RegisterWindowMessage("OnTitleChange");
  // Both the full path and the bare file name in capitals must leave the caption as it was.
  for (const CString& ignored : {CDlgPrompt::GetNoticeFilePath(), CString("NOTICE.CFG")}) {
    prompt->SendMessage(nTitle, 0, reinterpret_cast<LPARAM>(LPCSTR(ignored)));
    EXPECT_EQ(CString("Server notice"), Caption(prompt)) << ignored.GetString();
  }
  prompt->SendMessage(nTitle, 0, reinterpret_cast<LPARAM>("Other"));
  EXPECT_EQ(CString("Other"), Caption(prompt));
}

TEST_F(NoticeWindow, PlainTextIsSizedToItsLinesAndReplacesAPageShownBefore) {
  CDlgPrompt* prompt = Show("one\r\ntwo");
  ASSERT_NE(nullptr, prompt);
  EXPECT_EQ(nullptr, prompt->GetBrowser());
  CRect rc;
  prompt->GetWindowRect(&rc);
  // Two three-letter lines need less than 200 pixels, so the lower bound decides.
  EXPECT_EQ(200, rc.Width()) << "short lines take the least width";
  EXPECT_EQ(CString(Gbk("信息提示").c_str()), Caption(prompt));

  prompt->SetContent("<html><body>page</body></html>");
  // The same dialog is reused from here on, which tests the change from text to page and back
  // rather than a fresh window.
  ASSERT_NE(nullptr, prompt->GetBrowser());
  // A later plain text must be seen: the browser goes and the text box shows it.
  prompt->SetContent("after the page");
  PumpUntilIdle();
  EXPECT_EQ(nullptr, prompt->GetBrowser());
  EXPECT_EQ(nullptr, prompt->GetDlgItem(10001));
  EXPECT_TRUE(prompt->GetTextBox().IsWindowVisible());
  CString shown;
  prompt->GetTextBox().GetWindowText(shown);
  EXPECT_EQ(CString("after the page"), shown);

  // A very long line is held to the main window's width less 40.
  prompt->SetContent(CString('x', 2000));
  prompt->GetWindowRect(&rc);
  // 1000 is the main window's width, passed in the InfoDialogsProgram constructor.
  EXPECT_EQ(1000 - 40, rc.Width());
}

TEST_F(NoticeWindow, AnRtfNoticeIsSizedToItsTextNotItsSource) {
  // The same twelve short lines, once as plain text and once as RTF whose source is one long
  // line after a long font table: the window takes the text's size both times.
  std::string plain, rtf = "{\\rtf1\\ansi{\\fonttbl";
  // The thirty font entries make the source far longer than the text it displays. A window
  // measured by the source would come out wider than 200.
  for (int i = 0; i < 30; ++i) rtf += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 Face Number " + std::to_string(i) + ";}";
  rtf += "}";
  for (int i = 0; i < 12; ++i) {
    plain += (i ? "\r\n" : "") + std::string("line");
    // The blank after \par ends the control word and is not part of the text, so each line is
    // exactly "line", as in the plain version.
    rtf += std::string(i ? "\\par " : "") + "line";
  }
  rtf += "}";
  CDlgPrompt* prompt = Show(plain);
  ASSERT_NE(nullptr, prompt);
  CRect rcPlain, rcRtf;
  prompt->GetWindowRect(&rcPlain);
  prompt->SetContent(rtf.c_str());
  PumpUntilIdle();
  CString shown;
  prompt->GetTextBox().GetWindowText(shown);
  EXPECT_EQ(CString(plain.c_str()), shown);
  prompt->GetWindowRect(&rcRtf);
  EXPECT_EQ(200, rcRtf.Width());
  EXPECT_EQ(rcPlain.Height(), rcRtf.Height());
  // Twelve lines need more than the least height, and all of them show without scrolling.
  EXPECT_GT(rcRtf.Height(), 100);
  CRect rcBox;
  prompt->GetTextBox().GetClientRect(&rcBox);
  // Lines count from 0, so 11 is the twelfth. Its position is in the text box's client coordinates
  // and can be compared with the client bottom.
  const CPoint last = prompt->GetTextBox().GetCharPos(prompt->GetTextBox().LineIndex(11));
  EXPECT_LT(last.y, rcBox.bottom);
  // Scrolling could also bring the last line into view, so the first line must still be at the
  // top.
  EXPECT_EQ(0, prompt->GetTextBox().GetFirstVisibleLine());
}

TEST_F(NoticeWindow, AnEmptyNoticeIsNeverShown) {
  CDlgPrompt* prompt = Show("");
  ASSERT_NE(nullptr, prompt);
  EXPECT_FALSE(prompt->IsWindowVisible());
  // ShowWindow reports whether the window was visible before the call. Show has already asked for
  // it once, so FALSE here means that request had no effect either.
  EXPECT_FALSE(prompt->ShowWindow(SW_SHOW));
}

TEST_F(NoticeWindow, TheLatestNoticeOpensNoticeCfgOnce) {
  const std::string page = "<html><head><title>latest</title></head><body>" + std::string(500, 'n') + "</body></html>";
  // The page is passed as bytes with a length, and the file must then hold exactly those bytes.
  CDlgHtmlNews* news = ShowLatestNoticeWindow(m_pMain, page.data(), int(page.size()));
  ASSERT_NE(nullptr, news);
  EXPECT_EQ(page, Installation::Read("Setting/Notice.cfg"));
  EXPECT_EQ(CString(Gbk("最新公告").c_str()), Caption(news));
  ASSERT_NE(nullptr, news->GetBrowser());
  // The second call passes no content and must return the window that is already open.
  EXPECT_EQ(news, ShowLatestNoticeWindow(m_pMain, nullptr, 0)) << "one window";
  // The browser's handle is saved first, because the window and its browser are gone after the
  // cancel command.
  const HWND hBrowser = news->GetBrowser()->GetSafeHwnd();
  news->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_FALSE(::IsWindow(hBrowser));
  EXPECT_EQ(nullptr, CDlgHtmlNews::s_pWindow);
}

}  // namespace
