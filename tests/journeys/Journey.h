// What the journeys share: one started program on a private X server, waiting on what a
// person sees, the open-fault marks, and what is kept when a journey fails.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "Desktop.h"
#include "Program.h"

namespace journeys {

// A step that guards a fault still open in the program: while it fails the journey reports an
// EXPECTED FAILURE and stays green; once it passes, the journey fails with UNEXPECTED PASS, so
// that the mark (one line of the table in OpenFaults.cpp) is removed with the mend.
// Without an open mark, the step is a plain check.
void Check(const char* fault, bool ok, const std::string& what);
bool IsOpen(const char* fault);

// Whether text holds part.
inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The build whose programs the journeys start: this test's own build unless another is named
// (QUELBO_JOURNEYS_BUILD, to run the journeys against an installed or other build).
std::string BuildDir();
// The expected failures seen so far, for the closing summary.
std::vector<std::string>& ExpectedFailures();

// Columns (x) of a band that hold ink, grouped in clusters with gaps of at least `gap`: the
// texts of a row or a header line, each from its first to its last inked column.
std::vector<std::pair<int, int>> InkClusters(const Image& img, const Rect& band, int gap);

// Polls a condition every 100 ms (every 250 ms after two seconds) until it holds or the time is up; never a fixed wait as a
// verdict. A wait of a second or more that runs out is told with its place: time spent
// waiting for what did not come.
bool WaitFor(const std::function<bool()>& condition, double seconds,
             std::source_location where = std::source_location::current());

// How long a journey waits for what must come: a window that opens, a list, a chart or a menu
// that is drawn, a file that arrives, a page that a key turns to. A loaded machine (CI runs the
// sanitizer builds' other tests beside the journeys) slows the program many times over; a wait
// that succeeds ends at once, so this costs a passing run nothing.
constexpr double kPatience = 30;
// How long a step waits for its key or click to work before it gives another one (a second
// Escape, a second click on a title): long enough that a busy program has surely taken the
// first, so that the second never lands on what the first brought.
constexpr double kRetryPatience = 10;
// Lets time pass, where a journey gives the program time to take what it was given, or sees
// that nothing happens; kept short, and never a verdict of its own.
void Settle(double seconds);

// Where a journey's time goes, printed at its end ("journeys: time of ..."): the program's
// starts, its Escape rounds back to the report, the closing of windows left open, fixed
// settles and the waits for conditions. Time inside an outer kind counts there only.
enum class Spent { kStart, kEscape, kClose, kSettle, kWait, kCount };
class SpentOn {
 public:
  explicit SpentOn(Spent kind);
  ~SpentOn();
  SpentOn(const SpentOn&) = delete;
  SpentOn& operator=(const SpentOn&) = delete;
  // The line for a journey's end, the counters set back to zero.
  static std::string Take();

 private:
  Spent m_kind;
  bool m_outer;
  std::chrono::steady_clock::time_point m_since;
};

// Whether the program's window thread has rested since the watch began: less than half a
// core's time in the last second, and waiting to run (a loaded machine holds back a thread at
// work) in at most half the looks. The pushes' redraws keep the thread of a program under the
// sanitizers busy a fifth of the time on any page, never a whole second idle; a key, a click or
// a choice being carried out keeps it busy all the time it gets. A rested program has taken
// what it was given and shown what that does (but for an answer of the server): what has not
// come by then is not coming of that input. Each call to Rested takes one look.
class RestWatch {
 public:
  // With a server (the simulator), it must have rested too, taken as a whole process: an
  // answer it is still making, or that waits for its turn on a loaded machine, is not yet shown.
  explicit RestWatch(pid_t pid, pid_t server = -1);
  // Whether it has rested, at least `atLeast` seconds (one at the least) after the watch began.
  bool Rested(double atLeast);

 private:
  struct Sample {
    std::chrono::steady_clock::time_point at;
    long ticks;
    bool runnable;
  };
  // One process's looks of the last second.
  struct Track {
    pid_t pid = -1;
    bool whole = false;  // the whole process, not its main thread
    long lastTicks = 0;
    std::deque<Sample> second;
    bool Rested(std::chrono::steady_clock::time_point t);
  };
  std::chrono::steady_clock::time_point m_from;
  Track m_program, m_server;
};

// A security code as the report copies it: four to eight letters and digits.
bool IsCode(const std::string& s);

// A market commentary pop-up (大盘点评, 个股异动, 板块热点): they come once a minute of their
// own, so one that arrives during a step is no window the step opened.
bool IsCommentaryPopup(const TopWindow& w);

class Journey : public ::testing::Test {
 public:
  // A suite starts on a fresh installation, or takes over the program of the suite before (see
  // kTakeOver); the X server serves the whole run.
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static void EndRun();

 protected:
  void SetUp() override;
  void TearDown() override;

  // The program started once and shared by the journeys; started again when a journey left
  // it dead. False (with the journey failed) when it does not come up.
  bool EnsureRunning();
  // Ends the program and starts it again on the same installation, as a person does to see
  // what it kept; false (with the journey failed) when it does not come up. `firstPage` tells
  // that the first page has come, where it is not the report.
  bool StartAgain(const std::function<bool()>& firstPage = nullptr);
  // After a start: waits for the main window (accepting a first start's user agreement) and
  // its first page (the report's rows unless `firstPage` tells another).
  bool WaitForMainWindow(const std::function<bool()>& firstPage = nullptr);
  static Desktop& Screen() { return *s_desktop; }
  static Program& App() { return *s_program; }

  // The terminal's main window (its largest mapped top-level window).
  TopWindow Main();
  // The page's caption as the main window draws it over its menu bar ("Quelbo 行情分析系统[...]";
  // the window system's title stays "Quelbo"): a signature of its pixels, equal for equal texts.
  Rect CaptionRect();
  std::string Caption();
  // Whether the default market's report is shown (its caption as at start-up).
  bool IsReport() { return !s_reportCaption.empty() && Caption() == s_reportCaption; }
  // Back on the default market's report (pop-ups closed, Escape out of pages; its caption is
  // taken once its rows show), its first row chosen; false when the report does not come back.
  bool BackToReport();
  // On the default market's report by keys only, no click landing on it: waits for its rows (a
  // fresh start's tip box comes with them), closes what is open and Escapes out of pages; false
  // when the report does not come.
  bool ReportByKeys();
  // On the default market's report from any page, another market's report among them (where
  // Escape leads nowhere), as a person goes there: its quick key 1 and Enter in the keyboard
  // wizard; whether the report shows.
  bool ReportByQuickKey();
  // Escape, up to four times, until the default market's report shows (with bFocus the main
  // window is given the focus before each), and no more once two in a row changed nothing;
  // whether the report shows.
  bool EscapeToReport(bool bFocus);
  // The centres of the report's market tabs at the bottom of the page, right of x = from.
  std::vector<int> MarketTabs(int from);
  // The report's first five rows that show fewer separate texts than its header has titles
  // less one (a value wider than its column runs into its neighbour), as "row N: M texts",
  // between x = left and the page's right edge; the titles counted go to `titles`.
  std::vector<std::string> ShortReportRows(const Image& img, int left, int* titles);
  // The program's mapped top-level windows other than the main window.
  std::vector<TopWindow> Others();
  // The window as it stands once it has held its place for half a second (a busy program shows
  // a window where it was made and centres it a moment later); as it was when it went.
  TopWindow Placed(const TopWindow& w);
  // The window of that title once it has come and been placed; id 0 when none came in time.
  TopWindow PlacedWindowTitled(const std::string& title);
  // New mapped windows since a list was taken.
  std::vector<TopWindow> NewSince(const std::vector<TopWindow>& before);
  // Gives the main window the input focus as a click-to-focus window manager would (there is
  // none on the private server).
  void FocusMain();

  // The main window's view areas, found on its pixels: the menu bar, the page below the tool
  // bars and the status bar.
  // The report's first rows below its header, in the page area: where a page shows it has data.
  static Rect FirstRows(const Rect& page);
  Rect PageArea();
  Rect MenuBar();

  // Whether the info-tree bar stands at the left below the menu bar (its folder list's chosen
  // row in navy).
  bool InfoTreeBarShown();

  // The menu bar's titles (their centres), left to right.
  std::vector<int> MenuTitles();
  // Clicks a title and waits for its menu, known by its face (not by what changed below the
  // title: a page still filling in after a start changes there too); the menu's window (id 0
  // when none opened).
  TopWindow OpenMenu(int titleX);
  // Chooses the item of the n-th menu of the bar whose label is `label`, with a click on its
  // row as the menu shows it; false when the menu or the row is not there.
  bool ChooseMenuItem(size_t menu, const std::string& label, unsigned resource = 24101);
  // After a start: the start's boxes closed and the report shown; false when the report does
  // not come.
  bool StartedToReport(bool bStarted);
  // The menu panel that stands below a title, found against a picture of the screen below the
  // title taken while no menu was open (BelowTitle); id 0 when none holds still there within
  // the time.
  Rect BelowTitle(int titleX);
  TopWindow MenuPanel(const Rect& below, const Image& before, double seconds);
  // The code of the report's focused row, as the report copies it (Ctrl+C).
  std::string CopyFocusedCode();

  // Closes what a step left open (pop-ups, dialogs) with Escape, as a person would; true when
  // only the main window is left, or beside it a commentary pop-up that came again of its own.
  bool CloseOthers();
  // Closes the commentary pop-ups that came of their own, by their close boxes (they take no
  // keys), as a person closes one that covers what they look at; whether there was one.
  bool ClosePopups();
  // Lines of the run log that are errors (module, file and line) or "此功能在本版本中尚未提供",
  // since the last call.
  std::vector<std::string> NewErrors();
  // Fails the journey on any error line since the last call.
  void ExpectNoErrors(const std::string& step);
  void Shot(const std::string& name);
  // On a K-line page: weekly bars (F8) zoomed out to their narrowest, the pointer on the chart.
  void NarrowWeeklyBars();

  static std::unique_ptr<Desktop> s_desktop;
  static std::unique_ptr<Program> s_program;
  static std::string s_skip;
  static std::string s_reportCaption;
  // The journey whose EnsureRunning or StartAgain started the program last.
  static std::string s_startedIn;
  // The titles of windows that stayed open after Escape and closed by their close box.
  static std::set<std::string> s_escapeless;
  // The suite took over the program of the suite before: its first journey brings it back to
  // the report.
  static bool s_tookOver;
};

}  // namespace journeys
