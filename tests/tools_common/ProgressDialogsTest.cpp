// The progress window's stop modes, its log and its progress interface (also from a worker
// thread), and the countdown prompt.
#include <gtest/gtest.h>

#include <thread>

#include "CommonTestUtil.h"
#include "formula/batch/CalcWorker.h"
#include "tools/common/DlgCalcProgress.h"
#include "tools/common/DlgClosePrompt.h"
#include "tools/common/res/CommonIds.h"

namespace {

// Sends the stop command straight to the progress window, as the tests for its stop modes need.
// Those tests set the shared worker state and block job flag, stop the window and check whether it
// asks, closes or hides, and what became of both jobs. Other tests feed progress through the
// ProgressSink interface, from the window's own thread and from a worker, whose updates appear
// once messages are pumped. The countdown prompt is driven by sent timer messages, so no test
// waits for real time.
void Stop(CDlgCalcProgress* dialog) { dialog->SendMessage(WM_COMMAND, IDCANCEL, 0); }

TEST(CalcProgress, StopModes) {
  struct Case {
    const char* name;
    int mode;
    int answer;      // the message box's answer
    BOOL quiet;
    bool blockJob;   // the block statistics job runs
    bool asks;
    bool closes;
    bool hides;
    int jobState;    // the formula worker's state afterwards (it runs before)
    INT32 blockFlag;  // the block job's flag afterwards
  } cases[] = {
      {"3 stops the worker", 3, IDYES, FALSE, false, false, true, false, WorkerStopRequested, 0},
      {"4 No keeps the job", 4, IDNO, FALSE, true, true, false, false, WorkerRunning, 1},
      {"4 Yes ends the job", 4, IDYES, FALSE, true, true, true, false, WorkerRunning, 0},
      {"4 without a job", 4, IDNO, FALSE, false, false, true, false, WorkerRunning, 0},
      {"5 closes", 5, IDYES, FALSE, false, false, true, false, WorkerRunning, 0},
      {"6 No keeps the job", 6, IDNO, FALSE, false, true, false, false, WorkerRunning, 0},
      {"6 Yes stops", 6, IDYES, FALSE, false, true, true, false, WorkerStopRequested, 0},
      {"6 quiet stops", 6, IDNO, TRUE, false, false, true, false, WorkerStopRequested, 0},
      {"999 hides", 999, IDYES, FALSE, false, false, false, true, WorkerRunning, 0},
  };
  for (const Case& c : cases) {
    ModalAnswer boxes;
    // The default answer is set even for modes that must not ask; there the empty list of texts
    // proves that no box came up.
    boxes.SetDefault(c.answer);
    GetJobState() = WorkerRunning;
    // Open keeps the address of this variable, and the window sets it to null when it goes. The
    // variable must therefore outlive the window, and a null here is how the test sees that it
    // closed.
    CDlgCalcProgress* dialog = nullptr;
    ASSERT_TRUE(CDlgCalcProgress::Open(&dialog)) << c.name;
    EXPECT_TRUE(dialog->IsWindowVisible()) << c.name;
    EXPECT_EQ(ItemText(dialog->m_hWnd, IDCANCEL), CString(Gbk("关闭").c_str())) << c.name;
    dialog->m_nPurpose = c.mode;
    dialog->m_bQuietStop = c.quiet;
    BlockStatisticsRunningFlag() = c.blockJob ? 1 : 0;

    // A disabled stop button does nothing in any mode.
    dialog->SetStopEnabled(FALSE);
    Stop(dialog);
    ASSERT_NE(dialog, nullptr) << c.name;
    EXPECT_TRUE(dialog->IsWindowVisible()) << c.name;
    EXPECT_TRUE(boxes.Texts().empty()) << c.name;
    dialog->SetStopEnabled(TRUE);

    Stop(dialog);
    EXPECT_EQ(boxes.Texts().size(), c.asks ? 1u : 0u) << c.name;
    EXPECT_EQ(dialog == nullptr, c.closes) << c.name << ": the window deletes itself and clears the pointer";
    // After a close the object is deleted, so it may only be touched while the pointer is not
    // null.
    if (dialog) {
      EXPECT_EQ(!dialog->IsWindowVisible(), c.hides) << c.name;
    }
    // Mode 4 concerns the block job alone: with Yes its flag goes from 1 to 0 while the formula
    // worker stays running. Modes 3 and 6 do the reverse and request the worker's stop.
    EXPECT_EQ(GetJobState().load(), c.jobState) << c.name;
    EXPECT_EQ(BlockStatisticsRunningFlag(), c.blockFlag) << c.name;
    // Windows that stayed open or were only hidden are destroyed here, and that too must clear the
    // pointer.
    if (dialog) dialog->DestroyWindow();
    EXPECT_EQ(dialog, nullptr);
  }
  // Both values are global, so they are put back for the tests that follow.
  GetJobState() = WorkerIdle;
  BlockStatisticsRunningFlag() = 0;
}

TEST(CalcProgress, LogAndProgressInterface) {
  CDlgCalcProgress* dialog = CDlgCalcProgress::Open(&dialog, nullptr, 1);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog->m_hWnd, IDC_PROGRESS_DETAILS)));
  EXPECT_FALSE(dialog->IsDetailsOpen()) << "the log starts below the visible part";
  dialog->SendMessage(WM_COMMAND, IDC_PROGRESS_DETAILS, 0);
  EXPECT_TRUE(dialog->IsDetailsOpen());

  ProgressSink* sink = dialog;
  // 1 of 4 sets the bar to 0.25, and the return value 1 tells the caller to go on.
  EXPECT_EQ(sink->OnProgress(1, 4, FALSE, "first"), 1);
  EXPECT_FLOAT_EQ(dialog->GetProgress(), 0.25f);
  // With a total of 0 there is no fraction to compute; the text is still shown and logged.
  EXPECT_EQ(sink->OnProgress(3, 0, FALSE, "no total"), 1);
  EXPECT_FLOAT_EQ(dialog->GetProgress(), 0.25f) << "no total leaves the bar";
  // The reset flag wins over the numbers: 3 of 4 would be 0.75, but the bar goes to 0.
  EXPECT_EQ(sink->OnProgress(3, 4, TRUE, ""), 1);
  EXPECT_FLOAT_EQ(dialog->GetProgress(), 0.0f) << "reset";
  dialog->SetStatusText("last");
  EXPECT_EQ(ItemText(dialog->m_hWnd, IDC_PROGRESS_STATUS), CString("last"));
  // Every non-empty text adds one line, whether it came through OnProgress or SetStatusText. The
  // empty text of the reset call leaves no blank line.
  EXPECT_EQ(ItemText(dialog->m_hWnd, IDC_PROGRESS_LOG), CString("first\r\nno total\r\nlast\r\n"));
  dialog->DestroyWindow();
  EXPECT_EQ(dialog, nullptr);
}

TEST(CalcProgress, WorkerThreadUpdatesReachTheWindowAndEndWithIt) {
  // Unlike a window from Open, one built this way does not delete itself, so the late call below
  // still has a valid object and the test must delete it.
  auto* dialog = new CDlgCalcProgress(nullptr);  // kept after its window goes
  ASSERT_TRUE(dialog->GetSafeHwnd());
  int answer = -1;
  std::thread worker([&] { answer = dialog->OnProgress(3, 4, FALSE, "from the worker"); });
  // The window's thread is blocked here and handles no messages, so OnProgress must return without
  // waiting for the window; otherwise both threads would hang.
  worker.join();
  EXPECT_EQ(answer, 1);
  // The worker's update is only queued until now; pumping applies it to the controls.
  PumpUntilIdle();
  EXPECT_EQ(ItemText(dialog->m_hWnd, IDC_PROGRESS_STATUS), CString("from the worker"));
  EXPECT_FLOAT_EQ(dialog->GetProgress(), 0.75f);
  dialog->DestroyWindow();
  std::thread late([&] { answer = dialog->OnProgress(4, 4, FALSE, "too late"); });
  late.join();
  EXPECT_EQ(answer, 0) << "the worker hears that the window has gone";
  // Whatever is still queued is handled before the object is deleted.
  PumpUntilIdle();
  delete dialog;
}

TEST(ClosePrompt, CountsDownToOk) {
  const std::string second = Gbk("等待时间: 999 秒");
  CString shown;
  ScriptedOwner owner({[&](HWND dialog) {
                         // One tick counts as one second. 1000000 milliseconds are 1000 seconds,
                         // so the first tick shows 999.
                         SendMessage(dialog, WM_TIMER, 1, 0);
                         shown = ItemText(dialog, IDC_CLOSE_PROMPT_TEXT);
                       },
                       [&](HWND dialog) {
                         // The remaining 999 ticks bring the count to 0, at which the prompt ends
                         // itself with IDOK; no step presses a button.
                         for (int i = 0; i < 999; ++i) SendMessage(dialog, WM_TIMER, 1, 0);
                       }});
  CDlgClosePrompt prompt("Q", 1000000, CWnd::FromHandle(owner.hwnd()));
  EXPECT_EQ(prompt.DoModal(), IDOK);
  EXPECT_EQ(std::string(shown), "Q" + second);
  EXPECT_EQ(prompt.m_nSecondsLeft, 0);
}

TEST(ClosePrompt, NoRepeatValueAfterOkAndCancel) {
  for (int end : {IDOK, IDCANCEL}) {
    ScriptedOwner owner({[&](HWND dialog) {
      Tick(dialog, IDC_CLOSE_PROMPT_NO_REPEAT);
      Press(dialog, end);
    }});
    CDlgClosePrompt prompt("Q", 5000, CWnd::FromHandle(owner.hwnd()));
    EXPECT_EQ(prompt.DoModal(), end);
    // The tick box is read on both ways out, so Cancel keeps the user's choice as well.
    EXPECT_EQ(prompt.m_bNoRepeat, 1) << end;
  }
}

}  // namespace
