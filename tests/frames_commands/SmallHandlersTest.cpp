// The page frame's timers, keys, worker jobs, menu builders and main-data sub-commands.
#include <atomic>
#include <chrono>
#include <thread>

#include "CommandTestUtil.h"
#include "chartlib/data/PageFrame.h"
#include "datastore/download/InstallDataJob.h"
#include "frames/DataSide.h"
#include "tools/common/DlgCalcProgress.h"
#include "frames/PageOpening.h"
#include "info/service/MekStockYjbg.h"
#include "platform/win/TimerClock.h"

namespace cmdtest {
namespace {

// Each row gives a key number, the expected return value and the expected target. The rows sit on
// both sides of the range ends: 69 is taken and 70 refused, 80 is taken and 88 refused. In the
// four-digit numbers the first two digits choose the market and the last two go into the top byte
// of the word: 8105 gives market 0x1101 and (5 << 24) | 330. 8900 has 00 there and so gives the
// same target as 89.
TEST(QuickReportKeys, TargetsOfTheKeyNumbers) {
  const struct {
    int n, result, type, word;
    WORD market;
  } cases[] = {
      {1, 1, 130, 0x8100, 0x1101},  {9, 1, 130, 0x8100, 0x1206},  {8, 0, 0, 0, 0},
      {31, 1, 272, 320, 0x120E},    {60, 1, 272, 320, 0x1141},     {69, 1, 272, 320, 0x1206},
      {71, 1, 80, 28514, 28513},    {76, 1, 80, 28519, 28513},     {70, 0, 0, 0, 0},
      {80, 1, 272, 330, 0x1141},    {88, 0, 0, 0, 0},              {89, 1, 272, 330, 0x1206},
      {8105, 1, 272, (5 << 24) | 330, 0x1101}, {8699, 1, 272, (99 << 24) | 330, 0x1203},
      {8700, 0, 0, 0, 0},           {8899, 0, 0, 0, 0},            {8900, 1, 272, 330, 0x1206},
      {10, 0, 0, 0, 0},             {59, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh zeroed target for each row keeps one row's values out of the next, so the zeros
    // expected for a refused number really come from that call.
    QuickReportTarget t{};
    EXPECT_EQ(MapQuickReportKey(&t, c.n), c.result) << c.n;
    EXPECT_EQ(t.nType, c.type) << c.n;
    EXPECT_EQ(t.nWord, c.word) << c.n;
    EXPECT_EQ(t.wMarket, c.market) << c.n;
  }
  // Key 1 is valid, so the 0 here comes from the null target alone.
  EXPECT_EQ(MapQuickReportKey(nullptr, 1), 0);
}

TEST(HistoryTexts, NeverMoreThanTwentyOne) {
  CloseFrameCommands();
  // Thirty texts go into a list that holds 21, so the oldest nine, "0" to "8", drop off the front
  // and "9" becomes the first.
  for (int i = 0; i < 30; ++i) AppendHistoryText(std::to_string(i).c_str());
  ASSERT_EQ(HistoryTexts().GetSize(), 21);
  EXPECT_EQ(HistoryTexts()[0], "9");
  EXPECT_EQ(HistoryTexts()[20], "29");
}

class SmallHandlersTest : public CommandProgram {};

TEST_F(SmallHandlersTest, FrameTimersStartOncePerProcess) {
  // The fake clock has to stand before the message below starts the timers. From then on Advance
  // decides when they fire, not real time.
  QScopedFakeClock clock;
  VersionServer server;
  WriteProgramFile(GetPathOfType(PATH_SETTING) + "FilterMenu.cfg",
                   "[\xD1\xA1\xCF\xEE]\r\n\xD4\xA4\xBE\xAF\xBF\xAA\xB9\xD8=1\r\n"
                   "\xB6\xA8\xCA\xB1\xC7\xEB\xC7\xF3\xBC\xE4\xB8\xF4=2\r\n"  // [选项] 预警开关=1 定时请求间隔=2
                   "[VersionInfo]\r\nVerURL=" + server.Url("/automatic") + "\r\n");
  // The update check runs on a thread of its own: it has asked when the server saw it.
  const auto requests = [&](size_t n) {
    // The update thread runs in real time, which the fake clock does not move, so this really
    // sleeps, for up to 5000 rounds. On a timeout the paths seen so far are returned and the
    // caller's comparison fails instead of hanging.
    for (int i = 0; i < 5000 && server.Paths().size() < n; ++i) {
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return server.Paths();
  };
  SetPageReadyFlag(1);
  const UINT getMain = g_nMsgGetQevMain;
  frame->SendMessage(getMain, getMain + 103, 5 << 16);
  // The same sub-command again must not start a second set of timers; the single job counted
  // below, and still single at the end, shows it.
  frame->SendMessage(getMain, getMain + 103, 5 << 16);
  EXPECT_TRUE(FrameTimersStarted());
  clock.Advance(3100);
  Drain();
  ASSERT_EQ(frame->jobs.size(), 1u) << "the alarm start, once";
  EXPECT_EQ(frame->jobs[0], (std::pair<WPARAM, LPARAM>{40, 1}));
  // The frame has already recorded other messages by now, so only growth beyond this count tells
  // that the timer fired.
  const size_t sentBefore = frame->sent.size();
  clock.Advance(2000);
  Drain();
  EXPECT_GT(frame->sent.size(), sentBefore) << "timer 10 asks for the notice files";
  clock.Advance(30000);
  Drain();
  EXPECT_EQ(requests(1), std::vector<std::string>{"/automatic"}) << "the automatic update check";
  // The clock now stands 95.1 seconds after the start, and the alarm job still has not been
  // repeated.
  clock.Advance(60000);
  Drain();
  EXPECT_EQ(frame->jobs.size(), 1u);
  // A check asked for by the user comes next: the automatic one did not come again.
  ::WritePrivateProfileString("VersionInfo", "VerURL", server.Url("/asked").c_str(),
                              GetPathOfType(PATH_SETTING) + "FilterMenu.cfg");
  // The address was rewritten after the first check, so "/asked" also shows that the command reads
  // the setting anew.
  Command(30021);
  EXPECT_EQ(requests(2), (std::vector<std::string>{"/automatic", "/asked"}));
  // The flag is handed out by reference and outlasts this test; left set, it would carry over into
  // later ones.
  UpdateCheckStarted() = FALSE;
  DeleteFile(GetPathOfType(PATH_SETTING) + "FilterMenu.cfg");
}

TEST_F(SmallHandlersTest, NoAlarmOrNoticeTimersWithoutTheirSettings) {
  QScopedFakeClock clock;
  DeleteFile(GetPathOfType(PATH_SETTING) + "FilterMenu.cfg");
  SetPageReadyFlag(1);
  const UINT getMain = g_nMsgGetQevMain;
  frame->SendMessage(getMain, getMain + 103, 5 << 16);
  const size_t sentBefore = frame->sent.size();
  // Twenty seconds is well past the 3.1 and 5.1 seconds by which the test above sees the alarm job
  // and the notice request, so silence here means that the timers do nothing without the settings.
  clock.Advance(20000);
  Drain();
  EXPECT_TRUE(frame->jobs.empty());
  EXPECT_EQ(frame->sent.size(), sentBefore);
}

TEST_F(SmallHandlersTest, MainDataSubCommands) {
  const UINT getMain = g_nMsgGetQevMain;
  // The cast to the base class comes first because a base part may lie at another address than the
  // frame itself; the handler's answer is compared with the provider's address.
  const LRESULT provider = reinterpret_cast<LRESULT>(static_cast<CDataProvider*>(frame));
  EXPECT_EQ(frame->SendMessage(getMain, 0, 0), provider) << "wParam 0 is not a sub-command";
  // Sub-command 111 needs a security: a null lParam answers -1, while the page's stock below
  // answers the provider.
  EXPECT_EQ(frame->SendMessage(getMain, getMain + 111, 0), -1);
  // The research-report search of a security opens beside the page.
  const int reports = GetResearchReportDialogCount();
  EXPECT_EQ(frame->SendMessage(getMain, getMain + 111, reinterpret_cast<LPARAM>(&page->stock)), provider);
  ASSERT_EQ(GetResearchReportDialogCount(), reports + 1);
  GetResearchReportDialog(nullptr, FALSE)->DestroyWindow();
  EXPECT_EQ(frame->SendMessage(getMain, getMain + 5, 0), 0);
  EXPECT_EQ(frame->SendMessage(getMain, getMain + 5, reinterpret_cast<LPARAM>(NewGetMainTextRecord("hello"))), 1);
  EXPECT_TRUE(frametest::PromptShows("hello"));
  // The answer has to be queued before the message is sent, since SendMessage returns only after
  // the box has been answered.
  boxes.Next(IDOK);
  frame->SendMessage(getMain, getMain + 107, reinterpret_cast<LPARAM>(NewGetMainTextRecord("careful")));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"careful"});
  EXPECT_EQ(frame->SendMessage(getMain, getMain + 7, 0), 0);
  EXPECT_EQ(frame->SendMessage(getMain, getMain + 3, 0), provider);
}

TEST_F(SmallHandlersTest, JobProgressWindowWithAZeroTotal) {
  const UINT message = RegisterWindowMessage("QEV_DOWNLOADDATA_MSG");
  // The first number is the step: 0 opens the progress window, 5 reports progress, 9 announces the
  // installer and 2 closes the window. With step 5 the second number is the total and the third
  // the part done.
  INT32 record[3] = {0, 0, 0};
  const LRESULT busy = frame->SendMessage(message, 2, reinterpret_cast<LPARAM>(record));
  // The answer to step 0 is the address of the shared busy flag, not its value.
  ASSERT_EQ(busy, reinterpret_cast<LRESULT>(&WorkerBusyFlag()));
  EXPECT_EQ(WorkerBusyFlag(), 1);
  ASSERT_NE(WorkerProgressWindow(), nullptr);
  record[0] = 5;
  record[1] = 0;
  record[2] = 0;
  frame->SendMessage(message, 2, reinterpret_cast<LPARAM>(record));
  EXPECT_EQ(WorkerProgressWindow()->GetProgress(), 0.0f) << "no total: nothing to show, no division";
  EXPECT_EQ(WorkerProgressWindow()->Lines()[WorkerProgressWindow()->Lines().GetSize() - 1],
            "\xBD\xF8\xD0\xD0\xD6\xD0: 0 / 0");  // 进行中: 0 / 0
  record[1] = 4;
  record[2] = 1;
  // One of four done gives 1 / 4 = 0.25.
  frame->SendMessage(message, 2, reinterpret_cast<LPARAM>(record));
  EXPECT_FLOAT_EQ(WorkerProgressWindow()->GetProgress(), 0.25f);
  // The downloaded installer is not started; the program keeps running.
  record[0] = 9;
  EXPECT_EQ(frame->SendMessage(message, 2, reinterpret_cast<LPARAM>(record)), 0);
  // A close or quit that was only posted would take effect here, so the window is checked after
  // the queue has been emptied.
  Drain();
  EXPECT_TRUE(::IsWindow(frame->GetSafeHwnd()));
  record[0] = 2;
  frame->SendMessage(message, 2, reinterpret_cast<LPARAM>(record));
  EXPECT_EQ(WorkerProgressWindow(), nullptr);
}

TEST_F(SmallHandlersTest, WorkerJobRunsOnItsThreadAndABusyJobAsks) {
  const UINT message = RegisterWindowMessage("QEV_DOWNLOADDATA_MSG");
  {
    // A job whose thread ends at once: the starter returns and the record is free again.
    InstallJob job;
    job.m_wFlags = INSTALL_JOB_FILE;
    job.m_strPath = GetPathOfType(PATH_SETTING) + "no-such-file.dad";
    job.m_hWnd = reinterpret_cast<HWND>(0x1234);  // a dead window: the frame takes its place
    frame->SendMessage(message, 4, reinterpret_cast<LPARAM>(&job));
    EXPECT_FALSE(job.m_wFlags & INSTALL_JOB_NO_WAIT);
    EXPECT_EQ(job.m_hWnd, frame->GetSafeHwnd());
  }
  // The queue is emptied while waiting because a message sent from the worker thread would block
  // until this thread handles it. The wait ends after about five seconds at the latest.
  for (int i = 0; i < 500 && IsInstallThreadRunning(); ++i) {
    Drain();
    Sleep(10);
  }
  WaitForInstallThread();
  Drain();

  // Setting the flag by hand stands for a running job, so the question can be tested without a
  // second thread. No leaves the flag at 1, Yes clears it.
  WorkerBusyFlag() = 1;
  InstallJob second;
  second.m_wFlags = INSTALL_JOB_FILE;
  boxes.Next(IDNO);
  frame->SendMessage(message, 5, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(WorkerBusyFlag(), 1);
  boxes.Next(IDYES);
  frame->SendMessage(message, 5, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(WorkerBusyFlag(), 0) << "Yes stops the running job";
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].buttons, (std::vector<int>{IDYES, IDNO})) << "the user is asked";
}

TEST_F(SmallHandlersTest, WindowListBuiltInPlaceOfItsPlaceholder) {
  frame->SetWindowText("Alpha-Beta");
  RegisterPageName("Alpha", frame);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 1, "first");
  menu.AppendMenu(MF_STRING, 29157, "placeholder");
  CCmdUI cmd;
  cmd.m_pMenu = &menu;
  // Index 1 is the placeholder's position; the list has to appear there, after "first".
  cmd.m_nIndex = 1;
  cmd.m_nIndexMax = 2;
  cmd.m_nID = 29157;
  BuildWindowListMenu(&cmd);
  // One item goes and one window's entry comes, so the count stays at 2, and the new entry has the
  // id after the placeholder's.
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  EXPECT_EQ(menu.GetMenuItemID(1), 29158u);
  CString text;
  menu.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, "1\xA1\xA2[Alpha]-Beta");
  // MFC walks a menu up to m_nIndexMax while updating it, so the value must match the item count
  // after the exchange.
  EXPECT_EQ(cmd.m_nIndexMax, 2u);
  EXPECT_EQ(WindowListItemText(2, "Plain"), "2\xA1\xA2Plain");
  // The registry holds a pointer to this test's frame, which must not stay there once the frame is
  // gone.
  UnregisterPageName("Alpha");
}

}  // namespace
}  // namespace cmdtest
