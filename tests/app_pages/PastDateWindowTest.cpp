// The past-date chart window: made once at 600 x 500 centred or at its saved place, hidden by
// its close button, the day shown from a chart's request, stepped across month and year ends
// or picked, and stepped in the requesting chart when the chart gave its cursor position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageTestUtil.h"
#include "core/securities/StockRecord.h"
#include "frames/HisMainWnd.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"

namespace {

// Records the messages one window receives while it lives.
class MessageRecorder {
 public:
  // The hook procedure gets no pointer to its object, so the target and the list are static. Only
  // one recorder can therefore work at a time, and each new one starts with an empty list.
  explicit MessageRecorder(HWND hWnd) {
    target = hWnd;
    seen.clear();
    hook_ = ::SetWindowsHookEx(WH_CALLWNDPROC, &Proc, nullptr, ::GetCurrentThreadId());
  }
  ~MessageRecorder() { ::UnhookWindowsHookEx(hook_); }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;
  struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
  };
  static inline std::vector<Seen> seen;
  static inline HWND target = nullptr;

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // This kind of hook sees messages that are sent, before the window procedure gets them, and
    // not those that are posted. Keys posted to the target would be missing from the list.
    if (code == HC_ACTION && cwp->hwnd == target && (cwp->message == WM_KEYDOWN || cwp->message == WM_CHAR))
      seen.push_back({cwp->message, cwp->wParam, cwp->lParam});
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_ = nullptr;
};

// Answers the date dialog with a button.
class DialogAnswer {
 public:
  // The hook covers the whole thread and answers whichever dialog is initialised while the object
  // lives, so it is kept in a narrow scope around the call that opens the date dialog.
  explicit DialogAnswer(int nButton) {
    button = nButton;
    hook_ = ::SetWindowsHookEx(WH_CALLWNDPROC, &Proc, nullptr, ::GetCurrentThreadId());
  }
  ~DialogAnswer() { ::UnhookWindowsHookEx(hook_); }
  DialogAnswer(const DialogAnswer&) = delete;
  DialogAnswer& operator=(const DialogAnswer&) = delete;
  static inline int button = IDCANCEL;

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // The answer is posted because the dialog is still being initialised; it is handled once the
    // dialog's own message loop runs. A WM_COMMAND with just the button's id is what a click on it
    // sends.
    if (code == HC_ACTION && cwp->message == WM_INITDIALOG) ::PostMessage(cwp->hwnd, WM_COMMAND, button, 0);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_ = nullptr;
};

class PastDateWindow : public PageProgram {
 protected:
  // A null key deletes the whole profile section, so a place saved by an earlier test cannot move
  // the window away from the centre.
  void SetUp() override {
    PageProgram::SetUp();
    ::WritePrivateProfileString("CHisMainWnd", nullptr, nullptr, AfxGetApp()->m_pszProfileName);
  }
  void TearDown() override {
    // The window goes while the program is still up, and the pump lets its queued messages finish
    // before the base class takes the rest down.
    DestroyHistoryMainWnd();
    PumpUntilIdle();
    PageProgram::TearDown();
  }
  static CRect WindowRect(CWnd* pWnd) {
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
  }
};

TEST(PastDateSteps, DaysStepAcrossMonthAndYearEnds) {
  struct Case {
    int date, days, expected;
  } cases[] = {{20240131, 1, 20240201}, {20231231, 1, 20240101}, {20240301, -1, 20240229},
               {20240101, -1, 20231231}, {20230228, 1, 20230301}};
  // The dates are packed as year * 10000 + month * 100 + day, so plain addition would turn
  // 20240131 into 20240132 instead of 20240201. 2024 is a leap year, hence 20240229 before 1
  // March, while 20230228 is followed by 20230301.
  for (const Case& c : cases) EXPECT_EQ(c.expected, StepPackedDate(c.date, c.days)) << c.date;
}

TEST_F(PastDateWindow, MadeCentredFirstThenAtItsSavedPlaceAndHiddenByTheCloseButton) {
  CHisFrameWnd* pFrame = GetHisMainWnd(TRUE);
  ASSERT_NE(nullptr, pFrame);
  CHisMainWnd* pWnd = GetHisMainWindow();
  ASSERT_NE(nullptr, pWnd);
  EXPECT_EQ(pFrame, GetHisMainWnd(TRUE));  // one window
  CRect rcMain = WindowRect(m_pMain);
  CRect rc = WindowRect(pWnd);
  EXPECT_EQ(CSize(600, 500), rc.Size());
  EXPECT_EQ(rcMain.CenterPoint(), rc.CenterPoint());
  EXPECT_TRUE(pWnd->GetExStyle() & WS_EX_CONTEXTHELP);

  // The close button only hides it.
  pWnd->ShowWindow(SW_SHOW);
  // Sends what a mouse press on the close button produces, without needing a real pointer
  // position.
  pWnd->SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, 0);
  EXPECT_FALSE(pWnd->IsWindowVisible());
  EXPECT_EQ(pWnd, GetHisMainWindow());

  // The move comes before the window is destroyed because that is the place the next one must open
  // at. Position plus size gives the rectangle checked below: 30 + 500 = 530 and 40 + 300 = 340.
  pWnd->MoveWindow(30, 40, 500, 300);
  DestroyHistoryMainWnd();
  PumpUntilIdle();
  EXPECT_EQ(nullptr, GetHisMainWindow());
  ASSERT_NE(nullptr, GetHisMainWnd(TRUE));
  EXPECT_EQ(CRect(30, 40, 530, 340), WindowRect(GetHisMainWindow()));
}

TEST_F(PastDateWindow, TheRequestedDayIsShownAndChangedByTheCommands) {
  CHisFrameWnd* pFrame = GetHisMainWnd(TRUE);
  ASSERT_NE(nullptr, pFrame);
  CHisMainWnd* pWnd = GetHisMainWindow();
  PastDateRequest request;
  request.command = PROVIDER_CMD_PAST_DATE;
  request.date = 20240131;
  // Without a request the call answers 0; with one it answers 1 and both views exist.
  EXPECT_EQ(0, pFrame->ShowPastDate(PROVIDER_CMD_PAST_DATE, nullptr));
  ASSERT_EQ(1, pFrame->ShowPastDate(PROVIDER_CMD_PAST_DATE, &request));
  ASSERT_NE(nullptr, pFrame->GetLeftView());
  ASSERT_NE(nullptr, pFrame->GetRightView());
  EXPECT_TRUE(pWnd->IsWindowVisible());
  CString strTitle;
  pWnd->GetWindowText(strTitle);
  EXPECT_EQ(CString("2024/01/31 \xC8\xFD"), strTitle);  // 三 (Wednesday)
  // The right column keeps 200 pixels (less the splitter's border).
  CRect rcRight;
  pFrame->GetRightView()->GetWindowRect(&rcRight);
  EXPECT_NEAR(200, rcRight.Width(), 2);

  // This request carries no position, so the window steps its own day: 20240131 to 20240201, back
  // to 20240131 and on to 20240130.
  pWnd->ChangeDate(1);
  EXPECT_EQ(20240201, pFrame->GetRequest()->date);
  pWnd->ChangeDate(-1);
  pWnd->ChangeDate(-1);
  EXPECT_EQ(20240130, pFrame->GetRequest()->date);
  {
    // A step of 0 opens the date dialog and does not return until it is closed, so the answering
    // hook must be in place before the call. Cancel leaves the day as it was.
    DialogAnswer cancel(IDCANCEL);
    pWnd->ChangeDate(0);
  }
  EXPECT_EQ(20240130, pFrame->GetRequest()->date);
  {
    DialogAnswer ok(IDOK);  // the same day chosen
    pWnd->ChangeDate(0);
  }
  EXPECT_EQ(20240130, pFrame->GetRequest()->date);
}

TEST_F(PastDateWindow, AChartThatGaveItsPositionStepsTheDayItself) {
  CKPMultiDocTemplate* pTemplate = AddTemplate(kSplitTemplate);
  CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr, TRUE, nullptr);
  PumpUntilIdle();
  CStateView* pChart = ViewOf(pDoc);
  CTestPageFrame* pChartFrame = FrameOf(pDoc);
  ASSERT_EQ(pChart, pChartFrame->GetCurrentCutPage());

  INT32 nPosition = 17;
  PastDateRequest request;
  request.command = PROVIDER_CMD_PAST_DATE;
  request.date = 20240131;
  // The position is what sets this request apart from the previous test: with it the chart is
  // asked to step, and the window does not change its own day.
  request.pPosition = &nPosition;
  // Through the chart's page frame, as the chart asks.
  ASSERT_EQ(1, pChartFrame->DoProviderCommand(PROVIDER_CMD_PAST_DATE, &request));
  CHisMainWnd* pWnd = GetHisMainWindow();
  ASSERT_NE(nullptr, pWnd);
  pChartFrame->MDIActivate();
  PumpUntilIdle();
  {
    MessageRecorder recorder(pChart->GetSafeHwnd());
    pWnd->SendMessage(WM_COMMAND, ID_HIS_NEXT_DAY);
    pWnd->SendMessage(WM_COMMAND, ID_HIS_PREV_DAY);
    // Each step is an arrow key followed by Enter (13). The arrow carries the negated position, so
    // 17 arrives as -17. The lists are compared whole, so an extra, missing or reordered key fails
    // the test.
    const std::vector<MessageRecorder::Seen> expected = {{WM_KEYDOWN, VK_RIGHT, LPARAM(-17)},
                                                         {WM_CHAR, 13, 0},
                                                         {WM_KEYDOWN, VK_LEFT, LPARAM(-17)},
                                                         {WM_CHAR, 13, 0}};
    EXPECT_EQ(expected, MessageRecorder::seen);
  }
  EXPECT_EQ(20240131, GetHisMainWnd(FALSE)->GetRequest()->date);  // the window's own day is left alone
}

}  // namespace
