// The relay of registered messages over recording page frames: each message reaches the
// active page frame with its parameters and brings back its answer (or 0 where the relay
// answers 0), nothing is sent without a page frame, the fallback page frame stands in for a
// hidden active page, "Compile Update Data" goes to every other frame in list order, and
// another program's WM_USER+6 shows a security. And the helpers that act on the active page
// frame: its title, and the tool-bar strip that hands it commands.
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "core/base/RegisteredMessages.h"
#include "app/mainframe/RelayToolBarCtrl.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

namespace {

struct RelayCase {
  const char* name;
  UINT* message;
  WPARAM wParam;
  bool answerKept;  // the page frame's answer comes back; else the relay answers 0
};

const RelayCase kRelays[] = {
    {"QEV Comm Data", &g_nMsgCommData, 0, true},
    {"QEV WINDOW DATA EXCHANGE", &g_nMsgWindowDataExchange, 5, false},
    {"Compile Data 4", &g_nMsgCompileData, 4, true},
    {"Compile Drag Data", &g_nMsgCompileDragData, 0x1000, true},
    {"DOWNLOAD_KP_MESSAGE", &g_nMsgDownloadKP, 1000, true},
    {"QEV_GET_QEVMAIN", &g_nMsgGetQevMain, 12345, true},
    {"KP_MENU_SELECT_MSG", &g_nMsgMenuSelect, 3, true},
    {"QEV_DOWNLOADDATA_MSG", &g_nMsgDownloadData, 7, true},
    {"QEV_DOWNLOADDATA_Other_MSG", &g_nMsgDownloadDataOther, 7, false},
    {"QEV_ZiXun_Data_Request", &g_nMsgZiXunDataRequest, 9, false},
    {"QEV_ALL_MENU_MSG", &g_nMsgAllMenu, 11, true},
};

TEST_F(ShellTest, RegisteredMessagesReachTheActivePageFrameUnchanged) {
  MakeMainFrame();
  OpenPage("older", 66);
  OpenPage("active", 77);
  // A whole drag record: the recording frame copies the one "Compile Drag Data" carries.
  DragData record;
  record.command = 0x5A5A;
  const LPARAM lParam = reinterpret_cast<LPARAM>(&record);
  for (const RelayCase& c : kRelays) {
    ReceivedMessages().clear();
    LRESULT result = m_pFrame->SendMessage(*c.message, c.wParam, lParam);
    EXPECT_EQ(result, c.answerKept ? 77 : 0) << c.name;
    ASSERT_EQ(ReceivedMessages().size(), 1u) << c.name;
    const ReceivedMessage& got = ReceivedMessages()[0];
    EXPECT_EQ(got.message, *c.message) << c.name;
    EXPECT_EQ(got.wParam, c.wParam) << c.name;
    EXPECT_EQ(got.lParam, lParam) << c.name;
    EXPECT_EQ(got.frame, "active") << c.name;
  }
}

TEST_F(ShellTest, WithoutAPageFrameEveryRelayAnswersZero) {
  MakeMainFrame();
  for (const RelayCase& c : kRelays) EXPECT_EQ(m_pFrame->SendMessage(*c.message, c.wParam, 1), 0) << c.name;
  EXPECT_TRUE(ReceivedMessages().empty());
  // The shared block is the main frame's own answer, page frame or not.
  LRESULT options = m_pFrame->SendMessage(g_nMsgCompileData, 0, 0);
  EXPECT_EQ(options, reinterpret_cast<LRESULT>(GetPublicData()->GetSharedBlock()));
  OpenPage("page", 77);
  EXPECT_EQ(m_pFrame->SendMessage(g_nMsgCompileData, 0, 0), options);
  EXPECT_TRUE(ReceivedMessages().empty());
}

TEST_F(ShellTest, AHiddenPseudoInactivePageGivesWayToTheFallbackPageFrame) {
  MakeMainFrame();
  CRecordingPageFrame* pFallback = OpenPage("fallback", 1);
  CRecordingPageFrame* pActive = OpenPage("active", 2);
  ASSERT_EQ(m_pFrame->MDIGetActive(), pActive);
  g_pFallbackPageFrame = pFallback;
  pActive->ShowWindow(SW_HIDE);
  pActive->m_bPseudoInactive = TRUE;
  ::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pActive->m_hWnd), 0);
  ASSERT_EQ(reinterpret_cast<HWND>(::SendMessage(m_pFrame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0)), pActive->m_hWnd);
  EXPECT_EQ(m_pFrame->SendMessage(g_nMsgCommData, 0, 0), 1);
  ASSERT_EQ(ReceivedMessages().size(), 1u);
  EXPECT_EQ(ReceivedMessages()[0].frame, "fallback");
}

TEST_F(ShellTest, CompileUpdateDataGoesToEveryOtherFrameInListOrder) {
  MakeMainFrame();
  EXPECT_EQ(m_pFrame->SendMessage(g_nMsgCompileUpdateData, 1, 2), 0) << "only the main frame";
  OpenPage("first", 11);
  OpenPage("second", 22);
  std::vector<std::string> order;
  for (CFrameWnd* pFrame = AfxGetFirstFrameWnd(); pFrame; pFrame = pFrame->m_pNextFrameWnd)
    if (auto* pPage = DYNAMIC_DOWNCAST(CRecordingPageFrame, pFrame)) order.push_back(pPage->m_strName);
  ASSERT_EQ(order.size(), 2u);
  LRESULT result = m_pFrame->SendMessage(g_nMsgCompileUpdateData, 1, 2);
  std::vector<std::string> received;
  for (const ReceivedMessage& m : ReceivedMessages()) {
    EXPECT_EQ(m.message, g_nMsgCompileUpdateData);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, 2);
    received.push_back(m.frame);
  }
  EXPECT_EQ(received, order);
  EXPECT_EQ(result, order.back() == "first" ? 11 : 22) << "the last frame's answer";
}

// Another program names a security by its code written in hexadecimal digits.
TEST_F(ShellTest, ShowSecurityLooksTheCodeUp) {
  // A market of the same type left by an earlier test of this program gives way to this one.
  RemoveMarketInfo(0x1100);
  auto* pMarket = new MarketInfo(0x1100);
  pMarket->m_nSubTypeCount = 1;
  pMarket->m_SubTypes[0].m_wType = 0x1101;
  pMarket->m_SubTypes[0].m_nStockCount = 1;
  pMarket->ResizeStockArray(1);
  pMarket->GetStockAt(0)->m_Key.Set(0x1101, "600000");
  pMarket->AddStockToIndexes("600000", "", "pfyh", 0);
  ASSERT_TRUE(AddMarketInfo(pMarket));

  MakeMainFrame();
  EXPECT_EQ(m_pFrame->SendMessage(WM_USER + 6, 0x600000, 0), 0) << "no page frame: nothing happens";
  EXPECT_TRUE(ReceivedMessages().empty());
  CRecordingPageFrame* pPage = OpenPage("page", 5);
  struct Case {
    UINT message;
    WPARAM wParam;
    const char* code;  // what the page frame is asked to show
  } cases[] = {
      {WM_USER + 6, 0x600000, "600000"},
      {g_nMsgShowSecurity, 0x600000, "600000"},
      {WM_USER + 6, 0x1, "000001"},          // padded to six digits
      {WM_USER + 6, 0x1234567, "000001"},    // seven digits: no such code, the default security
      {WM_USER + 6, 0x999999, "000001"},     // unknown code: the default security
  };
  for (const Case& c : cases) {
    ReceivedMessages().clear();
    EXPECT_EQ(m_pFrame->SendMessage(c.message, c.wParam, 0), 0);
    ASSERT_EQ(ReceivedMessages().size(), 1u) << c.wParam;
    EXPECT_EQ(ReceivedMessages()[0].message, g_nMsgCompileDragData);
    EXPECT_EQ(ReceivedMessages()[0].wParam, WPARAM(DRAG_CODE_KEYBOARD_WIZARD));
    ASSERT_NE(pPage->m_pLastDrag, nullptr);
    EXPECT_EQ(std::string(pPage->m_pLastDrag->GetText()), c.code) << c.wParam;
  }
  RemoveMarketInfo(0x1100);
}

TEST_F(ShellTest, CloseOtherFrameWindowsSparesOne) {
  MakeMainFrame();
  CRecordingPageFrame* pFirst = OpenPage("first");
  CRecordingPageFrame* pSpared = OpenPage("spared");
  OpenPage("third");
  HWND hFirst = pFirst->m_hWnd, hSpared = pSpared->m_hWnd;
  EXPECT_TRUE(CloseOtherFrameWindows(pSpared));
  PumpUntilIdle();
  EXPECT_FALSE(::IsWindow(hFirst));
  EXPECT_TRUE(::IsWindow(hSpared));
  EXPECT_TRUE(::IsWindow(m_pFrame->m_hWnd));
  EXPECT_FALSE(g_bClosingOtherFrames);
  int pages = 0;
  for (CFrameWnd* pFrame = AfxGetFirstFrameWnd(); pFrame; pFrame = pFrame->m_pNextFrameWnd)
    pages += pFrame->IsKindOf(RUNTIME_CLASS(CRecordingPageFrame));
  EXPECT_EQ(pages, 1);
}

// A key goes to the page's current view when another view of the page is the active one.
TEST_F(ShellTest, PassKeyToActiveViewMakesTheCurrentPageViewActive) {
  EXPECT_FALSE(PassKeyToActiveView(VK_F5, 0)) << "no main window";
  MakeMainFrame();
  EXPECT_FALSE(PassKeyToActiveView(VK_F5, 0)) << "no page frame";
  CRecordingPageFrame* pPage = OpenPage("page");
  auto* pQuote = new CViewQuote;
  ASSERT_TRUE(pQuote->Create(nullptr, "quote", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), pPage, 1234));
  pPage->m_pCurrentView = pQuote;
  EXPECT_TRUE(PassKeyToActiveView(VK_F5, 0));
  EXPECT_EQ(pPage->GetActiveView(), pQuote);
  EXPECT_FALSE(PassKeyToActiveView(VK_F5, 0)) << "already the active view";
}

// The bridge to the web page refuses what is not for it when no web page is open.
TEST_F(ShellTest, WebPageRequestsWithoutAWebPage) {
  CQuoteApp& app = TestApp();
  const char* noDot = "command";
  const char* noQuery = "www.example.cn/page";
  const char* withQuery = "www.example.cn/page?code=600000";
  EXPECT_EQ(app.OnWebPageRequest(int(g_nMsgGetQevMain), &noDot), 1) << "a link without a '.' is refused";
  EXPECT_EQ(app.OnWebPageRequest(int(g_nMsgGetQevMain), &noQuery), 0);
  EXPECT_EQ(app.OnWebPageRequest(int(g_nMsgGetQevMain), &withQuery), 0) << "no web page";
  MSG key{nullptr, WM_CHAR, 'a', 0, 0, {}};
  EXPECT_EQ(app.OnWebPageRequest(WM_CHAR, &key), 0);
  EXPECT_EQ(app.OnWebPageRequest(29800, nullptr), 0);
}

TEST_F(ShellTest, ActivePageTitleJoinsPageNameAndText) {
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("page");
  struct Case {
    const char* page;
    const char* text;
    BOOL keep;
    const char* title;
  } cases[] = {
      {"Report", "600000", FALSE, "Report-600000"},
      {"Report", "", TRUE, ""},
      {"", "600000", FALSE, "600000"},
      // Neither a name nor a text: the page's kind names it (the default page here).
      {"", "", TRUE, "\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6"},  // 技术分析
  };
  for (const Case& c : cases) {
    pPage->m_strPageName = c.page;
    pPage->m_strDisplayTitle = "old";
    SetActivePageTitle(c.text, c.keep);
    EXPECT_EQ(std::string(pPage->m_strDisplayTitle), c.title) << c.page << "/" << c.text;
  }
  pPage->m_strPageName = "";
  pPage->SetTemplateId(29856);
  SetActivePageTitle("", TRUE);
  EXPECT_STREQ("\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF", pPage->m_strDisplayTitle);  // 多图组合
}

TEST_F(ShellTest, MainToolBarButtonsAreEnabledByTheActivePageFrame) {
  MakeMainFrame();
  auto* pBar = dynamic_cast<CToolBar*>(m_pFrame->GetControlBar(29796));
  ASSERT_TRUE(pBar);
  // Without a page frame no one handles the buttons' commands.
  pBar->OnUpdateCmdUI(m_pFrame, TRUE);
  EXPECT_FALSE(pBar->SendMessage(TB_GETSTATE, 26201) & TBSTATE_ENABLED);
  OpenPage("bar");
  pBar->OnUpdateCmdUI(m_pFrame, TRUE);
  EXPECT_TRUE(pBar->SendMessage(TB_GETSTATE, 26201) & TBSTATE_ENABLED);
  EXPECT_TRUE(pBar->SendMessage(TB_GETSTATE, 30013) & TBSTATE_ENABLED);
}

TEST_F(ShellTest, RelayToolBarHandsItsCommandsToTheActivePageFrame) {
  MakeMainFrame();
  CRelayToolBarCtrl strip;
  ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 24), m_pFrame, 1));
  EXPECT_EQ(strip.ExecuteButtonCommand(29800, 0), 1) << "no page frame: nothing happens";
  CRecordingPageFrame* pPage = OpenPage("page");
  EXPECT_EQ(strip.ExecuteButtonCommand(29800, 0), 1);
  EXPECT_EQ(pPage->m_commands, std::vector<UINT>{29800});

  // In a control bar the bar's own notification carries the command: nothing more here.
  auto* pBar = new CTkToolControlBar;
  pBar->m_bAutoDelete = TRUE;
  ASSERT_TRUE(pBar->Create(nullptr, m_pFrame, 0xE820, WS_CHILD | WS_VISIBLE | CBRS_TOP));
  CRelayToolBarCtrl inBar;
  ASSERT_TRUE(inBar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 24), pBar, 1));
  EXPECT_EQ(inBar.ExecuteButtonCommand(29801, 0), 1);
  EXPECT_EQ(pPage->m_commands, std::vector<UINT>{29800});
  inBar.DestroyWindow();
  strip.DestroyWindow();
}

}  // namespace
