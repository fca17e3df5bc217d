// The program as a user meets it: started on an installation of its own, logged in to
// quelbo-sim, then every command of its menus, tool bars and page frames, every page, keys and
// clicks over the pages, the dialogs closed with OK and with Cancel, and the exit. After each
// step the program must still run, answer within a few seconds, keep its windows and titles
// sound and leave no window behind that the step did not mean to leave.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuoteApp.h"
#include "app/views/IndexTicker.h"
#include "app/views/StatusWnd.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/IniSettings.h"
#include "core/securities/MarketInitWorker.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "frames/KPChildFrame.h"
#include "platform/afx/AfxRes.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/sys/shell/Shell.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/menus/toolbars/TkMenuControlBar.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"
#include "tests/SimProgramHome.h"
#include "tests/sim/SimProcess.h"

namespace fs = std::filesystem;

namespace {

// The installation is chosen before anything asks for a path.
const std::string g_tourHome = MakeTestInstallation("quelbo_tour_");

struct TourEnvironment : testing::Environment {
  void TearDown() override { fs::remove_all(g_tourHome); }
};
[[maybe_unused]] testing::Environment* const g_tourEnvironment =
    testing::AddGlobalTestEnvironment(new TourEnvironment);

CQuoteApp g_tourApp;

// ---- Text checks ----

// Whether a text is well-formed GBK: every byte above 0x80 leads a pair with a valid trail.
bool IsWellFormedGbk(const CString& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.GetString());
  for (size_t i = 0, n = size_t(text.GetLength()); i < n; ++i) {
    if (p[i] < 0x80) continue;
    if (p[i] == 0x80 || p[i] == 0xFF || i + 1 >= n) return false;
    const unsigned char trail = p[++i];
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

std::string ReadWholeFile(const CString& path) {
  std::ifstream in(QMapPath(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// ---- The dialog closer ----

// Every dialog that opens is answered, as a user would: first with the button the step asks
// for, then with the other usual answers, and at last by its close box. Answers are posted,
// so that they arrive through the dialog's own modal loop.
class DialogCloser {
 public:
  static DialogCloser& Get() {
    static DialogCloser closer;
    return closer;
  }

  void Install() {
    if (hook_) return;
    static bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = &DialogCloser::HelperProc;
      wc.lpszClassName = "TourDialogCloser";
      return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    helper_ = CreateWindow("TourDialogCloser", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    hook_ = SetWindowsHookEx(WH_CALLWNDPROC, &DialogCloser::CallWndProc, nullptr, GetCurrentThreadId());
  }
  void Uninstall() {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    if (helper_) DestroyWindow(helper_);
    helper_ = nullptr;
  }

  // The first answer of the dialogs of the next step, and the step's name for the report.
  void Answer(int id, const std::string& step) {
    first_ = id;
    step_ = step;
  }
  // Captions of the dialogs seen, and of those that needed their close box or more.
  std::vector<std::string> seen, stubborn;
  // The dialogs that no answer closed in the current step; those still open when the step's
  // loop is idle are stubborn (a progress window whose stop asks first closes with its job).
  std::vector<std::pair<HWND, std::string>> unanswered;
  void EndStep() {
    for (const auto& [hwnd, text] : unanswered)
      if (IsWindow(hwnd)) stubborn.push_back(text);
    unanswered.clear();
  }

 private:
  static constexpr UINT kNext = WM_APP + 17;

  struct Pending {
    int attempt = 0;
    bool scheduled = false;
  };

  void Schedule(HWND dialog) {
    auto it = pending_.find(dialog);
    if (it == pending_.end() || it->second.scheduled) return;
    it->second.scheduled = true;
    PostMessage(helper_, kNext, reinterpret_cast<WPARAM>(dialog), 0);
  }

  static LRESULT CALLBACK CallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    DialogCloser& self = Get();
    if (code == HC_ACTION && self.helper_) {
      switch (cwp->message) {
        case WM_INITDIALOG: {
          // Dialog bars and property pages are child windows: only their owners get answered.
          if (GetWindowLong(cwp->hwnd, GWL_STYLE) & WS_CHILD) break;
          // The help download's progress window stays until the user closes it: the tour
          // checks it and closes it itself.
          if (CWnd* wnd = CWnd::FromHandlePermanent(cwp->hwnd); wnd && wnd == CKPChildFrame::GetHelpDownloadProgress())
            break;
          char caption[128] = "";
          GetWindowText(cwp->hwnd, caption, sizeof caption);
          self.seen.push_back(caption);
          self.pending_[cwp->hwnd] = Pending{};
          self.Schedule(cwp->hwnd);
          break;
        }
        case WM_SHOWWINDOW:
          // A modeless window that hides when closed is answered afresh when it shows again.
          if (!cwp->wParam)
            if (auto it = self.pending_.find(cwp->hwnd); it != self.pending_.end()) it->second.attempt = 0;
          [[fallthrough]];
        case WM_ENABLE:
          if (cwp->wParam) self.Schedule(cwp->hwnd);
          break;
        case WM_ENTERIDLE:
          self.Schedule(reinterpret_cast<HWND>(cwp->lParam));
          break;
        case WM_NCDESTROY:
          self.pending_.erase(cwp->hwnd);
          break;
        default:
          break;
      }
    }
    return CallNextHookEx(self.hook_, code, wParam, lParam);
  }

  static LRESULT CALLBACK HelperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kNext) return DefWindowProc(hwnd, message, wParam, lParam);
    DialogCloser& self = Get();
    HWND dialog = reinterpret_cast<HWND>(wParam);
    auto it = self.pending_.find(dialog);
    if (it == self.pending_.end() || !IsWindow(dialog)) return 0;
    Pending& state = it->second;
    state.scheduled = false;
    // Not shown yet, or a dialog of its own is up over it: answered once it can be.
    if (!IsWindowVisible(dialog) || !IsWindowEnabled(dialog)) return 0;
    if (const char* shots = getenv("TOUR_SHOTS"); shots && state.attempt == 0)
      QSaveWindowImage(dialog, (std::string(shots) + "/dialog " + std::to_string(self.seen.size()) + ".png").c_str());
    const int answers[] = {self.first_, self.first_ == IDOK ? IDCANCEL : IDOK, IDNO, IDYES, IDABORT};
    if (state.attempt < int(std::size(answers))) {
      PostMessage(dialog, WM_COMMAND, MAKEWPARAM(answers[state.attempt], BN_CLICKED), 0);
    } else {
      if (state.attempt == int(std::size(answers))) {
        char caption[128] = "";
        GetWindowText(dialog, caption, sizeof caption);
        self.unanswered.emplace_back(dialog, std::string(caption) + " (in \"" + self.step_ + "\")");
      }
      PostMessage(dialog, WM_CLOSE, 0, 0);
      if (state.attempt > 8) return 0;
    }
    ++state.attempt;
    self.Schedule(dialog);
    (void)lParam;
    return 0;
  }

  std::map<HWND, Pending> pending_;
  HHOOK hook_ = nullptr;
  HWND helper_ = nullptr;
  int first_ = IDOK;
  std::string step_;
};

// ---- The watchdog ----

// A step that does not come back within its time ends the run with its name, instead of
// leaving the test to hang until the test runner's own limit.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Run(); }) {}
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }
  void Step(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
    ++steps_;
  }

 private:
  void Run() {
    long last = -1;
    int still = 0;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::lock_guard<std::mutex> lock(mutex_);
      if (steps_ != last) {
        last = steps_;
        still = 0;
      } else if (++still > 300) {
        fprintf(stderr, "tour: the step \"%s\" has not come back in 30 s\n", name_.c_str());
        std::abort();
      }
    }
  }
  std::mutex mutex_;
  std::string name_;
  long steps_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// ---- The tour ----

void CollectMenuCommands(HMENU menu, std::vector<UINT>& ids) {
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectMenuCommands(sub, ids);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (id != 0 && id != UINT(-1) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND hwnd, LPARAM p) {
        if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

class TourTest : public testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--keepalive", "--init-seed", "3"});
    ASSERT_GT(sim_->Port(), 0);
    // Every connection of the installation goes to this simulator.
    ASSERT_EQ(1, PointServersAtSimulator(sim_->Port()));
    DialogCloser::Get().Install();
    // Nothing leaves the process: what the program hands to the desktop is only recorded.
    previousRunner_ = QSetShellRunner([this](const QShellRequest& r) {
      shellRequests_.push_back(r.verb + " " + r.target);
      return INT_PTR(42);
    });
  }

  void TearDown() override {
    QSetShellRunner(previousRunner_);
    DialogCloser::Get().Uninstall();
    for (int i = 0; i < 500 && !IsInitWorkerIdle(); ++i) Sleep(10);
    sim_.reset();
  }

  CMainFrame* Main() { return DYNAMIC_DOWNCAST(CMainFrame, g_tourApp.m_pMainWnd); }

  // Runs the program's loop as its own pump does until it is idle.
  bool Pump(DWORD limitMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    MSG msg;
    for (;;) {
      bool any = false;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (msg.message == WM_QUIT) continue;
        if (g_tourApp.PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      if (!any && PumpUntilIdle(50)) return true;
      if (std::chrono::steady_clock::now() > end) return false;
    }
  }

  // The loop for a time, as the program's loop runs while the user looks on.
  void PumpFor(DWORD ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Pump(ms);
      Sleep(5);
    }
  }

  // New lines of the run log since the last look.
  std::string NewLogLines() {
    std::string log = ReadWholeFile(GetRunLogPath());
    std::string fresh = log.size() > logSeen_ ? log.substr(logSeen_) : std::string();
    logSeen_ = log.size();
    return fresh;
  }

  // One step: the action, the loop until idle, then the checks that hold after any step.
  void Step(const std::string& name, const std::function<void()>& action, int answer = IDOK) {
    SCOPED_TRACE(name);
    watchdog_.Step(name);
    const std::vector<HWND> before = TopLevelWindows();
    DialogCloser::Get().Answer(answer, name);
    action();
    EXPECT_TRUE(Pump(8000)) << name << ": the program is still busy after 8 s";
    DialogCloser::Get().EndStep();
    CMainFrame* main = Main();
    ASSERT_TRUE(main && IsWindow(main->m_hWnd)) << name << ": the main window is gone";
    CString title;
    main->GetWindowText(title);
    EXPECT_TRUE(IsWellFormedGbk(title)) << name;
    // The line-drawing bar floats in a window of its own, which its command means to leave.
    CControlBar* drawBar = main->GetDrawToolBar();
    const HWND drawFrame = drawBar && drawBar->GetParentFrame() ? drawBar->GetParentFrame()->m_hWnd : nullptr;
    // So does the help file's download its progress window.
    CWnd* helpProgress = CKPChildFrame::GetHelpDownloadProgress();
    const HWND helpWindow = helpProgress ? helpProgress->m_hWnd : nullptr;
    for (HWND hwnd : TopLevelWindows()) {
      if (std::find(before.begin(), before.end(), hwnd) != before.end() || hwnd == drawFrame || hwnd == helpWindow)
        continue;
      char caption[128] = "", cls[64] = "";
      GetWindowText(hwnd, caption, sizeof caption);
      GetClassName(hwnd, cls, sizeof cls);
      // The formula component's windows wait for the user (the indicator chooser's pick, the
      // selection, the formula search, the system test, the condition alarms); the user
      // dismisses them with Esc.
      static const std::string kWaiting[] = {
          "\xC7\xEB\xD1\xA1\xD4\xF1\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA",  // 请选择技术指标
          "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9",                          // 条件选股
          "\xB9\xAB\xCA\xBD\xB2\xE9\xD5\xD2",                          // 公式查找
          "\xCF\xB5\xCD\xB3\xB2\xE2\xCA\xD4",                          // 系统测试
          "\xCC\xF5\xBC\xFE\xD4\xA4\xBE\xAF",                          // 条件预警
      };
      if (std::find(std::begin(kWaiting), std::end(kWaiting), std::string(caption)) != std::end(kWaiting)) {
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        continue;
      }
      CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
      CRect rect;
      GetWindowRect(hwnd, &rect);
      char where[64];
      snprintf(where, sizeof where, " at %ld,%ld %ldx%ld", long(rect.left), long(rect.top), long(rect.Width()),
               long(rect.Height()));
      leftOver_.push_back(name + ": " + cls + " \"" + caption + "\" " +
                          (wnd ? wnd->GetRuntimeClass()->m_lpszClassName : "-") + where);
    }
    std::string log = NewLogLines();
    if (!log.empty()) logByStep_.push_back(name + ":\n" + log);
  }

  // Windows that a command started on threads of their own (the data download), or with
  // `all` every new window (the monitor a key opens), are closed as the user closes them,
  // and waited for.
  void CloseOtherThreadWindows(const std::vector<HWND>& before, bool all = false) {
    for (int round = 0; round < 100; ++round) {
      PumpFor(20);
      std::vector<HWND> fresh;
      for (HWND hwnd : TopLevelWindows())
        if (std::find(before.begin(), before.end(), hwnd) == before.end() &&
            (all || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()))
          fresh.push_back(hwnd);
      if (fresh.empty()) return;
      for (HWND hwnd : fresh) PostMessage(hwnd, WM_CLOSE, 0, 0);
    }
  }

  void WaitForOtherThreadWindow(const std::vector<HWND>& before) {
    for (int round = 0; round < 500; ++round) {
      for (HWND hwnd : TopLevelWindows())
        if (std::find(before.begin(), before.end(), hwnd) == before.end() &&
            GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
          return;
      PumpFor(20);
    }
    ADD_FAILURE() << "the command's thread showed no window within 10 s";
  }

  // A point of the active page's view, in screen coordinates.
  CPoint ViewPoint(int xPercent, int yPercent) {
    CKPChildFrame* frame = GetActiveChildFrame();
    CView* view = frame ? frame->GetActiveView() : nullptr;
    CRect rect(0, 0, 100, 100);
    if (view) {
      view->GetClientRect(&rect);
      view->ClientToScreen(&rect);
    }
    return CPoint(rect.left + rect.Width() * xPercent / 100, rect.top + rect.Height() * yPercent / 100);
  }

  void Click(CPoint at, UINT down, UINT up) {
    InjectMouse(at.x, at.y, WM_MOUSEMOVE);
    InjectMouse(at.x, at.y, down);
    InjectMouse(at.x, at.y, up);
  }

  std::unique_ptr<SimProcess> sim_;
  QShellRunner previousRunner_;
  std::vector<std::string> shellRequests_;
  Watchdog watchdog_;
  size_t logSeen_ = 0;
  std::vector<std::string> leftOver_, logByStep_;
};

TEST_F(TourTest, EveryCommandLeavesTheProgramRunning) {
  watchdog_.Step("start-up");
  ASSERT_TRUE(g_tourApp.InitInstance());
  CMainFrame* main = Main();
  ASSERT_NE(main, nullptr);
  // The automatic login a second after start-up, and the market initialisation after it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(GetMarketInfo(0x1100) && GetMarketInfo(0x1100)->GetStockCount() > 0) &&
         std::chrono::steady_clock::now() < end)
    Pump(200);
  ASSERT_TRUE(GetMarketInfo(0x1100) && GetMarketInfo(0x1100)->GetStockCount() > 0) << "no login";
  NewLogLines();

  // The status strip: the pushes of the simulator move the index tickers and the breadth.
  // A step of its own for the watchdog: on a loaded machine the login alone may take most of
  // the watchdog's time.
  watchdog_.Step("start-up: tickers");
  {
    auto priced = [] {
      const std::vector<TickerField*>& f = GetTickerFields();
      return f.size() == TICKER_FIELDS && f[1]->strText.Find("\xa1\xaa") < 0 && f[6]->strText.Find("\xa1\xaa") < 0;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while (!(priced() && g_pStatusWnd && g_pStatusWnd->GetBreadth(0).nWords[5] > 0) &&
           std::chrono::steady_clock::now() < until)
      Pump(200);
    ASSERT_NE(g_pStatusWnd, nullptr);
    EXPECT_TRUE(priced()) << static_cast<LPCSTR>(GetTickerFields()[1]->strText);
    EXPECT_EQ(CString(" \xbb\xa6"), GetTickerFields()[0]->strText);  // 沪
    EXPECT_GT(g_pStatusWnd->GetBreadth(0).nWords[5], 0) << "Shanghai's constituents";
    EXPECT_GT(g_pStatusWnd->GetBreadth(1).nWords[5], 0) << "Shenzhen's constituents";
    // The prices are drawn in the colour of their change: red up, green down, black level.
    g_pStatusWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(g_pStatusWnd->GetSafeHwnd());
    const CRect k = g_pStatusWnd->m_rcTickers;
    const char marker = GetTickerFields()[1]->strText[0];
    const COLORREF wanted = marker == '+' ? RGB(255, 0, 0) : marker == '-' ? RGB(0, 0x80, 0) : RGB(0, 0, 0);
    int coloured = 0;
    for (int x = k.left; x < g_nTickerX[0]; ++x)
      for (int y = k.top; y < k.bottom; ++y) coloured += ::GetPixel(dc, x, y) == wanted;
    ::ReleaseDC(g_pStatusWnd->GetSafeHwnd(), dc);
    EXPECT_GT(coloured, 20) << "the first ticker's price and change in the colour of its change";
  }

  std::vector<UINT> ids;
  CollectMenuCommands(main->GetDefaultMenu(), ids);
  CMenu context;
  ASSERT_TRUE(context.LoadMenu(IDR_MENU_PAGE_CONTEXT));
  CollectMenuCommands(context.GetSafeHmenu(), ids);
  CMenu draw;
  ASSERT_TRUE(draw.LoadMenu(26150));
  CollectMenuCommands(draw.GetSafeHmenu(), ids);
  for (UINT id : {UINT(ID_CONTEXT_HELP), UINT(ID_FILE_NEW), UINT(ID_FILE_OPEN), UINT(ID_FILE_SAVE),
                  UINT(ID_FILE_SAVE_AS), UINT(ID_FILE_PRINT), UINT(ID_FILE_PRINT_PREVIEW), UINT(ID_FILE_PAGE_SETUP),
                  UINT(ID_FILE_PRINT_SETUP), UINT(ID_FILE_CLOSE), UINT(ID_WINDOW_NEW), UINT(30101), UINT(30106),
                  UINT(30107)})
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  // Every command of the other market variants of the main menu too.
  for (UINT variant : {24102u, 24103u, 24105u}) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(variant)) << variant;
    CollectMenuCommands(menu.GetSafeHmenu(), ids);
  }
  // The items the settings-built menus put in place of their placeholders: news and custom
  // items of the simulator's information tree, colour and font templates, external programs,
  // the user pages, the open windows and the Hong Kong indices.
  for (auto [first, last] : {std::pair{28514u, 28520u}, {28574u, 28577u}, {28880u, 28889u}, {28890u, 28899u},
                             {28902u, 28911u}, {29116u, 29120u}, {29158u, 29161u}, {40831u, 40834u}})
    for (UINT id = first; id <= last; ++id)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  EXPECT_GT(ids.size(), 150u) << "the main menu holds the program's commands";
  ids.erase(std::remove(ids.begin(), ids.end(), UINT(ID_APP_EXIT)), ids.end());

  auto openPopups = [] {
    int n = 0;
    for (HWND hwnd : TopLevelWindows())
      if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd); wnd && wnd->IsKindOf(RUNTIME_CLASS(CTkPopupMenuWnd))) ++n;
    return n;
  };
  for (int answer : {IDOK, IDCANCEL}) {
    for (UINT id : ids) {
      char name[64];
      snprintf(name, sizeof name, "command %u (%s)", id, answer == IDOK ? "OK" : "Cancel");
      Step(name, [&] {
        const std::vector<HWND> before = TopLevelWindows();
        main->SendMessage(WM_COMMAND, id, 0);
        // The formula component's windows (formula management, the indicator chooser of the
        // indicator, trading-system, coloured K-line and system-sign commands) and the print
        // preview are modeless: the user closes them.
        static const UINT kModeless[] = {30006, 29862, 29874, 29898, 29900, 29901, ID_FILE_PRINT_PREVIEW};
        // The data download builds its window on a thread of its own, which on a loaded machine
        // comes after the command has returned: it is waited for, then closed.
        if (id == 30025) WaitForOtherThreadWindow(before);
        CloseOtherThreadWindows(before, std::find(std::begin(kModeless), std::end(kModeless), id) != std::end(kModeless));
        // A command that shows a menu (the Hong Kong ranking menu, once that market is known)
        // leaves it for the user's pick; the user dismisses it with Esc.
        for (int k = 0; k < 100 && TkPopupMenuTrackingState().m_pAnimatingMenu; ++k) PumpFor(20);
        if (openPopups() > 0) InjectKeyPress(VK_ESCAPE);
      }, id == 30034 ? IDYES : answer);  // the grade wizard leaves only when its question is answered Yes
      if (HasFatalFailure()) return;
    }
  }

  // The page saved under its own name by Save As with OK opens again.
  {
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(g_tourHome))
      if (entry.path().extension() == ".qte") saved.push_back(entry.path());
    ASSERT_FALSE(saved.empty()) << "Save As with OK saved no page file";
    for (const fs::path& file : saved) {
      CDocument* document = nullptr;
      Step("open " + file.filename().string(), [&] { document = g_tourApp.OpenDocumentFile(file.string().c_str()); });
      EXPECT_NE(document, nullptr) << file;
      if (HasFatalFailure()) return;
    }
  }

  // Disconnected by the last round's disconnect; connected again through the login window.
  EXPECT_FALSE(GetMarketConnected(CONNECTION_QUOTES)) << "still connected after the disconnect";
  Step("connect again", [&] { main->SendMessage(WM_COMMAND, ID_CONNECT_MAIN, 0); });
  {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!GetMarketConnected(CONNECTION_QUOTES) && std::chrono::steady_clock::now() < until) Pump(200);
    EXPECT_TRUE(GetMarketConnected(CONNECTION_QUOTES)) << "not connected again through the login window";
  }

  // The missing help file fetched from the server: the request goes out, its progress window
  // shows until the user closes it.
  Step("help download", [&] { main->SendMessage(WM_COMMAND, ID_HELP_TOPICS, 0); }, IDYES);
  CWnd* helpProgress = CKPChildFrame::GetHelpDownloadProgress();
  ASSERT_NE(helpProgress, nullptr) << "no progress window for the help download";
  EXPECT_TRUE(helpProgress->IsWindowVisible());
  Step("help download closed", [&] { helpProgress->SendMessage(WM_CLOSE); });
  EXPECT_EQ(CKPChildFrame::GetHelpDownloadProgress(), nullptr);

  // The menu bar by keyboard: each menu opened, walked and closed, then an item chosen. Keys
  // go one by one, as typed.
  auto typeKeys = [&](std::initializer_list<std::pair<UINT, int>> keys) {
    for (auto [vk, how] : keys) {
      if (how >= 0) InjectKey(vk, how == 1);
      else InjectKeyPress(vk);
      // As a user types: a menu takes a key only 20 ms after the last one (a faster key is a
      // repeat), and none while it opens with an animation on its timers.
      PumpFor(30);
      for (int i = 0; i < 500 && TkPopupMenuTrackingState().m_pAnimatingMenu; ++i) PumpFor(20);
    }
  };
  // Open, the information menu holds the news and custom items of the simulator's information
  // tree (the main menu is loaded again when the page's market or the markets change).
  std::function<bool(HMENU, UINT)> holds = [&](HMENU menu, UINT id) {
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
      if (GetMenuItemID(menu, i) == id) return true;
      if (HMENU sub = GetSubMenu(menu, i); sub && holds(sub, id)) return true;
    }
    return false;
  };
  for (char letter : {'S', 'Q', 'T', 'I', 'O', 'W', 'H'}) {
    // As the user meets it: the focus in the page, or in the main window without one.
    CKPChildFrame* page = GetActiveChildFrame();
    if (page && page->GetActiveView()) page->GetActiveView()->SetFocus();
    else main->SetFocus();
    Step(std::string("menu ") + letter, [&] {
      typeKeys({{VK_MENU, 1}, {UINT(letter), -1}, {VK_MENU, 0}});
      // A loaded machine may take a while to show it.
      for (int i = 0; i < 250 && openPopups() == 0; ++i) PumpFor(20);
      EXPECT_EQ(openPopups(), 1) << "menu " << letter << " opened";
      if (letter == 'I') {
        // The main menu is loaded again when the delivered markets change: a menu opened just
        // before that leaves the new bar without the items it put in, so it is opened again.
        CMenu* bar = main->GetMenuBarMenu();
        ASSERT_NE(bar, nullptr);
        if (!holds(bar->GetSafeHmenu(), 28514)) {
          typeKeys({{VK_ESCAPE, -1}});
          for (int i = 0; i < 250 && openPopups() != 0; ++i) PumpFor(20);
          typeKeys({{VK_MENU, 1}, {UINT(letter), -1}, {VK_MENU, 0}});
          for (int i = 0; i < 250 && openPopups() == 0; ++i) PumpFor(20);
          bar = main->GetMenuBarMenu();
          ASSERT_NE(bar, nullptr);
        }
        const bool tree = fs::exists(g_tourHome + "Setting/InfoTree.ini");
        EXPECT_TRUE(holds(bar->GetSafeHmenu(), 28514)) << "no news item; InfoTree.ini " << (tree ? "there" : "missing");
        EXPECT_TRUE(holds(bar->GetSafeHmenu(), 28574)) << "no custom item";
      }
      if (const char* shots = getenv("TOUR_SHOTS"))
        QSaveWindowImage(nullptr, (std::string(shots) + "/menu " + letter + ".png").c_str());
      typeKeys({{VK_DOWN, -1}, {VK_DOWN, -1}, {VK_RIGHT, -1}, {VK_LEFT, -1}, {VK_ESCAPE, -1}, {VK_ESCAPE, -1},
                {VK_ESCAPE, -1}});
      EXPECT_EQ(openPopups(), 0) << "menu " << letter << " closed";
    });
    if (HasFatalFailure()) return;
  }
  main->SetFocus();
  Step("menu window new", [&] { typeKeys({{VK_MENU, 1}, {'W', -1}, {VK_MENU, 0}, {'N', -1}}); });
  // Every key of the main frame's table, typed.
  {
    HACCEL table = LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    std::vector<ACCEL> keys(CopyAcceleratorTable(table, nullptr, 0));
    CopyAcceleratorTable(table, keys.data(), int(keys.size()));
    EXPECT_GE(keys.size(), 25u);
    for (const ACCEL& key : keys) {
      // The boss key and the line-drawing bar have steps of their own.
      if (key.cmd == ID_DRAW_TOOLBAR) continue;
      main->SetFocus();
      Step("accelerator " + std::to_string(key.cmd), [&] {
        const std::vector<HWND> before = TopLevelWindows();
        for (auto [flag, vk] : {std::pair{FCONTROL, VK_CONTROL}, {FSHIFT, VK_SHIFT}, {FALT, VK_MENU}})
          if (key.fVirt & flag) InjectKey(vk, true);
        InjectKeyPress(key.key);
        for (auto [flag, vk] : {std::pair{FCONTROL, VK_CONTROL}, {FSHIFT, VK_SHIFT}, {FALT, VK_MENU}})
          if (key.fVirt & flag) InjectKey(vk, false);
        PumpFor(50);
        CloseOtherThreadWindows(before, true);
      });
      if (HasFatalFailure()) return;
    }
    // Alt+Enter left the program in full screen: back, as the user would.
    if (GetPublicData()->TestOptionBits(0x100)) Step("full screen off", [&] { main->SendMessage(WM_COMMAND, 29996, 0); });
    EXPECT_FALSE(GetPublicData()->TestOptionBits(0x100));
  }
  Step("accelerator Ctrl+X", [&] {
    InjectKey(VK_CONTROL, true);
    InjectKeyPress('X');
    InjectKey(VK_CONTROL, false);
  });
  if (HasFatalFailure()) return;

  // The line-drawing bar's buttons clicked one by one, then the bar closed by its close box
  // and brought back by its key.
  auto clickBarButtons = [&](CTkToolControlBar* bar, const std::string& name) {
    for (int i = 0; i < bar->GetButtonsCount(); ++i) {
      CPoint at = bar->GetButtonArea(i).CenterPoint();
      bar->ClientToScreen(&at);
      Step(name + " button " + std::to_string(i), [&] {
        Click(at, WM_LBUTTONDOWN, WM_LBUTTONUP);
        PumpFor(30);
        InjectKeyPress(VK_ESCAPE);  // a button's menu, when it opened one
      });
      if (HasFatalFailure()) return;
    }
  };
  auto* drawBar = DYNAMIC_DOWNCAST(CTkToolControlBar, main->GetDrawToolBar());
  ASSERT_TRUE(drawBar && drawBar->IsWindowVisible()) << "Ctrl+X shows the line-drawing bar";
  if (const char* shots = getenv("TOUR_SHOTS")) QSaveWindowImage(nullptr, (std::string(shots) + "/draw.png").c_str());
  {
    // In front of the main window, where the user sees it.
    CPoint at = drawBar->GetButtonArea(0).CenterPoint();
    drawBar->ClientToScreen(&at);
    EXPECT_EQ(GetAncestor(WindowFromPoint(at), GA_ROOT), drawBar->GetParentFrame()->m_hWnd);
  }
  clickBarButtons(drawBar, "draw bar");
  if (HasFatalFailure()) return;
  Step("draw bar closed", [&] {
    auto* floating = DYNAMIC_DOWNCAST(CTkMiniDockFrameWnd, drawBar->GetParentFrame());
    ASSERT_NE(floating, nullptr);
    CRect rect;
    floating->GetWindowRect(&rect);
    const CPoint box = floating->m_rcCloseButton.CenterPoint() + rect.TopLeft();
    Click(box, WM_LBUTTONDOWN, WM_LBUTTONUP);
  });
  EXPECT_FALSE(drawBar->IsWindowVisible());
  Step("draw bar again", [&] { main->SendMessage(WM_COMMAND, ID_DRAW_TOOLBAR, 0); });
  EXPECT_TRUE(drawBar->IsWindowVisible()) << "the bar closed by its box comes back with its command";
  Step("draw bar hidden", [&] { main->SendMessage(WM_COMMAND, ID_DRAW_TOOLBAR, 0); });
  EXPECT_FALSE(drawBar->IsWindowVisible());

  // The menu bar by the mouse: each menu opened and closed, then its window buttons.
  auto* menuBar = DYNAMIC_DOWNCAST(CTkMenuControlBar, main->GetMenuBar());
  ASSERT_NE(menuBar, nullptr);
  for (int i = 0; i < menuBar->GetButtonsCount(); ++i) {
    CPoint at = menuBar->GetButtonArea(i).CenterPoint();
    menuBar->ClientToScreen(&at);
    Step("menu bar click " + std::to_string(i), [&] {
      Click(at, WM_LBUTTONDOWN, WM_LBUTTONUP);
      PumpFor(30);
      for (int k = 0; k < 100 && TkPopupMenuTrackingState().m_pAnimatingMenu; ++k) PumpFor(20);
      InjectKeyPress(VK_ESCAPE);
      PumpFor(30);
      InjectKeyPress(VK_ESCAPE);
    });
    if (HasFatalFailure()) return;
  }

  // Every page, with keys and clicks over it.
  const int templates[] = {26201, -1, 26043, 28497, 29856, 30121, 28491, 28691, 26040,
                           26023, 26024, 26025, 26041, 28791, 28496, 30649, 29899};
  for (int id : templates) {
    const std::string page = "page " + std::to_string(id);
    Step(page, [&] { OpenPageByTemplate(id, TRUE); });
    if (HasFatalFailure()) return;
    CKPChildFrame* frame = GetActiveChildFrame();
    EXPECT_NE(frame, nullptr) << page;
    if (const char* shots = getenv("TOUR_SHOTS")) {
      CString frameTitle, docTitle;
      if (frame) frame->GetWindowText(frameTitle);
      if (frame && frame->GetActiveDocument()) docTitle = frame->GetActiveDocument()->GetTitle();
      printf("%s: title \"%s\" document \"%s\"\n", page.c_str(), frameTitle.GetString(), docTitle.GetString());
      QSaveWindowImage(main->m_hWnd, (std::string(shots) + "/" + page + ".png").c_str());
      CView* view = frame ? frame->GetActiveView() : nullptr;
      printf("%s: frame %s view %s\n", page.c_str(), frame ? frame->GetRuntimeClass()->m_lpszClassName : "-",
             view ? view->GetRuntimeClass()->m_lpszClassName : "-");
    }
    if (frame) {
      CString title;
      frame->GetWindowText(title);
      EXPECT_TRUE(IsWellFormedGbk(title)) << page;
    }
    const UINT keys[] = {VK_DOWN, VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END, VK_RIGHT, VK_LEFT,
                         VK_RETURN, VK_ESCAPE, VK_TAB, VK_F5, VK_F5, VK_F10, VK_ESCAPE, VK_F8, VK_DELETE,
                         VK_ADD, VK_SUBTRACT, VK_F1, VK_ESCAPE};
    for (UINT vk : keys) {
      Step(page + " key " + std::to_string(vk), [&] { InjectKeyPress(vk); });
      if (HasFatalFailure()) return;
    }
    Step(page + " typed code", [&] {
      InjectText("600000");
      InjectKeyPress(VK_RETURN);
    });
    Step(page + " click", [&] { Click(ViewPoint(30, 30), WM_LBUTTONDOWN, WM_LBUTTONUP); });
    Step(page + " double click", [&] {
      Click(ViewPoint(30, 40), WM_LBUTTONDOWN, WM_LBUTTONUP);
      InjectMouse(ViewPoint(30, 40).x, ViewPoint(30, 40).y, WM_LBUTTONDBLCLK);
      InjectMouse(ViewPoint(30, 40).x, ViewPoint(30, 40).y, WM_LBUTTONUP);
    });
    Step(page + " wheel", [&] {
      CPoint at = ViewPoint(50, 50);
      InjectMouse(at.x, at.y, WM_MOUSEWHEEL, -120);
      InjectMouse(at.x, at.y, WM_MOUSEWHEEL, 120);
    });
    // The context menu a right click opens is closed inside the step, once its opening
    // animation is over: a loaded machine may still be animating it at the step's checks.
    Step(page + " right click", [&] {
      Click(ViewPoint(60, 60), WM_RBUTTONDOWN, WM_RBUTTONUP);
      PumpFor(30);
      for (int k = 0; k < 100 && TkPopupMenuTrackingState().m_pAnimatingMenu; ++k) PumpFor(20);
      InjectKeyPress(VK_ESCAPE);
    });
    if (HasFatalFailure()) return;
  }

  // The window commands over many pages, then every page closed but the last.
  for (UINT id : {UINT(ID_WINDOW_CASCADE), UINT(ID_WINDOW_TILE_HORZ), UINT(ID_WINDOW_ARRANGE), UINT(ID_WINDOW_NEW_PAGE),
                  UINT(ID_WINDOW_CASCADE)}) {
    Step("window command " + std::to_string(id), [&] { main->SendMessage(WM_COMMAND, id, 0); });
    if (HasFatalFailure()) return;
  }
  // The boss key hides the program (after its timed question) and brings it back.
  main->SetFocus();
  Step("boss key", [&] {
    InjectKey(VK_CONTROL, true);
    InjectKeyPress(VK_F11);
    InjectKey(VK_CONTROL, false);
  });
  EXPECT_TRUE(!main->IsWindowVisible() || main->IsIconic()) << "the boss key hides the program";
  Step("boss key again", [&] { main->SendMessage(WM_HOTKEY, ID_BOSS_KEY, 0); });
  EXPECT_TRUE(main->IsWindowVisible() && !main->IsIconic()) << "the boss key brings the program back";
  Step("maximised again", [&] { main->ShowWindow(SW_SHOWMAXIMIZED); });

  // The window list of the Window menu: each page brought forward by its item.
  for (UINT id = 0xFF00; id < 0xFF00 + 9; ++id) {
    Step("window list " + std::to_string(id - 0xFF00 + 1), [&] { main->SendMessage(WM_COMMAND, id, 0); });
    if (HasFatalFailure()) return;
  }
  for (int i = 0; i < 30; ++i) {
    CKPChildFrame* frame = GetActiveChildFrame();
    if (!frame) break;
    const HWND hwnd = frame->m_hWnd;
    Step("close page " + std::to_string(i), [&] { frame->SendMessage(WM_CLOSE); });
    if (HasFatalFailure()) return;
    if (::IsWindow(hwnd)) break;  // the last page stays
  }
  EXPECT_NE(GetActiveChildFrame(), nullptr) << "the last page window stays open";

  for (const std::string& s : DialogCloser::Get().stubborn) ADD_FAILURE() << "a dialog that OK and Cancel did not close: " << s;
  for (const std::string& s : leftOver_) ADD_FAILURE() << "a window left behind: " << s;
  if (getenv("TOUR_VERBOSE")) {
    for (const std::string& s : DialogCloser::Get().seen) printf("dialog: %s\n", s.c_str());
    for (const std::string& s : shellRequests_) printf("shell: %s\n", s.c_str());
    for (const std::string& s : logByStep_) printf("log: %s\n", s.c_str());
    fflush(stdout);
  }

  watchdog_.Step("exit");
  // The program's close ends its process at once, with code 0: tried in a copy of this
  // process, so that the test itself comes to its end.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    // "是否退出系统？" is answered Yes.
    DialogCloser::Get().Answer(IDYES, "exit");
    main->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    Pump(8000);
    _exit(3);  // the close came back: the process did not end
  }
  ASSERT_GT(child, 0);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 600 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++i) Sleep(50);
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the program's close did not end its process within 30 s";
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the program's close ends its process with code 0 (status " << status << ")";
  }
  // The framework's exit without ending the test's process.
  g_tourApp.CKPControlApp::ExitInstance();
}

}  // namespace
