// The program's main frame with its bars beside a page frame: the bars the page frames reach
// through the main frame (the info-tree bar, the navigation bar) take a display change, and a
// completed main login rebuilds the info tree. The page frame's connections run on the
// stand-in communication library.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarInfoTree.h"
#include "app/bars/DlgToolBarNav.h"
#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/info/NewsTreeCtrl.h"
#include "core/base/Paths.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "frames/DataSide.h"
#include "frames/KPChildFrame.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "tests/core_conn/lib/FakeCommState.h"
#include "tests/frames/FrameTestUtil.h"
#include "tests/frames_commands/CommandTestUtil.h"

namespace {

class MainFrameBars : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = LoadLibrary("Commora.dll");
    ASSERT_NE(nullptr, lib);
    auto getState = reinterpret_cast<FakeCommState* (*)()>(GetProcAddress(lib, "FakeCommGetState"));
    ASSERT_NE(nullptr, getState) << "Commora.dll beside the test is not the stand-in";
    *getState() = FakeCommState{};
    app = new CWinApp("MainFrameBars");
    mainFrame = new CMainFrame;
    ASSERT_TRUE(mainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    app->m_pMainWnd = mainFrame;
    frame = new CKPChildFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Page", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300),
                              mainFrame));
  }
  // As the main frame's close: the page, the connections and the data side, then the frame.
  void TearDown() override {
    if (frame && ::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    GetCommDataManager()->ReleaseAll();
    ReleaseDataSide();
    app->m_pMainWnd = nullptr;
    if (mainFrame && ::IsWindow(mainFrame->GetSafeHwnd())) mainFrame->DestroyWindow();
    PumpUntilIdle();
    delete app;
    if (lib) FreeLibrary(lib);
    ::DeleteFile(GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  }
  // The text of the info tree's first item.
  static std::string FirstTreeItem(CDlgToolBarInfoTree* bar) {
    CNewsTreeCtrl* tree = bar->GetInfoTree();
    HTREEITEM root = tree ? tree->GetRootItem() : nullptr;
    return root ? std::string(tree->GetItemText(root)) : std::string();
  }

  HMODULE lib = nullptr;
  CWinApp* app = nullptr;
  CMainFrame* mainFrame = nullptr;  // deleted with its window
  CKPChildFrame* frame = nullptr;   // deleted with its window
};

// The public background colour (item 0) is the trees' background in both bars: a tree
// painted otherwise takes it again.
TEST_F(MainFrameBars, ADisplayChangeReachesTheInfoTreeBarAndTheNavigationBar) {
  CDlgToolBarInfoTree* tree = GetMainInfoTreeBar(TRUE);
  ASSERT_NE(nullptr, tree);
  ASSERT_NE(nullptr, tree->GetInfoTree());
  CDlgToolBarNav* nav = GetNavigationBar(TRUE);
  ASSERT_NE(nullptr, nav);
  ASSERT_NE(nullptr, nav->m_treeFunctions.GetSafeHwnd());
  const COLORREF other = RGB(1, 2, 3);
  tree->GetInfoTree()->SetBkColor(other);
  nav->m_treeFunctions.SetBkColor(other);
  EXPECT_EQ(1, CKPChildFrame::BroadcastSettingsChange(frame));
  EXPECT_EQ(GetPublicData()->GetColorOf(0, 0), tree->GetInfoTree()->GetBkColor()) << "the info-tree bar";
  EXPECT_EQ(GetPublicData()->GetColorOf(0, 0xFFFFFF), nav->m_treeFunctions.GetBkColor()) << "the navigation bar";
}

// The trading bar's command makes the bar when the main frame has none and shows it; then it
// hides and shows the same bar.
TEST_F(MainFrameBars, TheTradingCommandMakesTheBarAndThenTogglesIt) {
  ASSERT_EQ(nullptr, GetMainFrameDialogBar(BAR_TRADING));
  mainFrame->ShowWindow(SW_SHOW);
  frame->SendMessage(WM_COMMAND, 28500, 0);
  CControlBar* bar = GetMainFrameDialogBar(BAR_TRADING);
  ASSERT_NE(nullptr, bar);
  EXPECT_TRUE(bar->IsWindowVisible());
  frame->SendMessage(WM_COMMAND, 28500, 0);
  EXPECT_EQ(bar, GetMainFrameDialogBar(BAR_TRADING));
  EXPECT_FALSE(bar->IsWindowVisible());
  frame->SendMessage(WM_COMMAND, 28500, 0);
  EXPECT_TRUE(bar->IsWindowVisible());
}

// The main login's answer, completed, with the quotes rights; the compressed form, padded.
std::vector<BYTE> MainLoginAnswer() {
  std::vector<BYTE> r(300, 0);
  const WORD type = LOGIN_QUOTES, flags = 0x0001;
  const INT32 identity = 1;
  std::memcpy(&r[0], &type, 2);
  std::memcpy(&r[4], &identity, 4);
  std::memcpy(&r[8], &type, 2);  // the main login
  std::memcpy(&r[10], &flags, 2);
  return frametest::Compressed(r);
}

TEST_F(MainFrameBars, ACompletedMainLoginRebuildsTheInfoTreeFromItsFile) {
  const CString file = GetPathOfType(PATH_SETTING) + "InfoTree.ini";
  cmdtest::WriteProgramFile(file, "[Before-One]\r\na=1;info\r\n");
  CDlgToolBarInfoTree* bar = GetMainInfoTreeBar(TRUE);
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ("Before", FirstTreeItem(bar));
  cmdtest::WriteProgramFile(file, "[After-Two]\r\nb=1;info\r\n");

  CCommConnection* quotes = GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
  ASSERT_NE(nullptr, quotes);
  std::strcpy(quotes->Block().serverName, "Q1");
  ASSERT_EQ(1, quotes->Connect());
  const std::vector<BYTE> answer = MainLoginAnswer();
  CommNotify n{};
  n.size = 36;
  n.handle = quotes->GetHandle();
  n.kind = COMM_CONNECTED;
  n.connectionCode = LOGIN_QUOTES;
  n.info = answer.data();
  n.total = static_cast<DWORD>(answer.size());
  frame->OnCommEvent(0, &n);
  for (int i = 0; i < 300 && FirstTreeItem(bar) != "After"; ++i) {
    PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ("After", FirstTreeItem(bar));
}

}  // namespace
