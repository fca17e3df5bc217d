#include "Journey.h"

#include "MenuScript.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace journeys {

std::unique_ptr<Desktop> Journey::s_desktop;
std::unique_ptr<Program> Journey::s_program;
std::string Journey::s_skip;
std::string Journey::s_reportCaption;
std::string Journey::s_startedIn;
std::set<std::string> Journey::s_escapeless;
bool Journey::s_tookOver = false;

std::string BuildDir() {
  if (const char* b = std::getenv("QUELBO_JOURNEYS_BUILD"); b && *b) return fs::absolute(b).string();
  return QUELBO_BINARY_DIR;
}

namespace {

// What the journeys keep (installation, store, screenshots, run logs): beside this test, or
// where QUELBO_JOURNEYS_OUT says, so that several runs can go side by side.
std::string OutDir() {
  if (const char* o = std::getenv("QUELBO_JOURNEYS_OUT"); o && *o) return fs::absolute(o).string();
  return QUELBO_BINARY_DIR "/journeys-out";
}

int g_shots = 0;

std::string CurrentJourney() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

}  // namespace

namespace {
double g_spent[size_t(Spent::kCount)];
bool g_inSpent = false;
}  // namespace

SpentOn::SpentOn(Spent kind) : m_kind(kind), m_outer(!g_inSpent), m_since(std::chrono::steady_clock::now()) {
  g_inSpent = true;
}

SpentOn::~SpentOn() {
  if (!m_outer) return;
  g_inSpent = false;
  g_spent[size_t(m_kind)] += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_since).count();
}

std::string SpentOn::Take() {
  static const char* const kNames[] = {"starts", "escapes", "closing", "settles", "waits"};
  std::string line;
  for (size_t i = 0; i < size_t(Spent::kCount); ++i) {
    char part[40];
    std::snprintf(part, sizeof part, "%s%s %.1f s", i ? ", " : "", kNames[i], g_spent[i]);
    line += part;
    g_spent[i] = 0;
  }
  return line;
}

bool WaitFor(const std::function<bool()>& condition, double seconds, std::source_location where) {
  const SpentOn spent(Spent::kWait);
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::milliseconds(int(seconds * 1000));
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) {
      if (seconds >= 1) {
        const std::string file = where.file_name();
        std::printf("journeys: a wait of %.1f s ran out (%s:%u)\n", seconds, file.substr(file.rfind('/') + 1).c_str(),
                    unsigned(where.line()));
      }
      return false;
    }
    // What comes at once is seen at once; a long wait looks less often, as each look grabs the
    // screen beside a program that is slow to come (the looks of long waits took as much CPU
    // as the X server's drawing).
    const bool longWait = std::chrono::steady_clock::now() - start > std::chrono::seconds(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(longWait ? 250 : 100));
  }
}

void Settle(double seconds) {
  const SpentOn spent(Spent::kSettle);
  std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
}

namespace {

// The CPU time of a process's main thread (the program's window thread), or of the whole
// process, in clock ticks, and whether it is running or waiting to run.
struct ThreadState {
  long ticks = -1;
  bool runnable = false;
};
ThreadState ProcessState(pid_t pid, bool whole) {
  ThreadState out;
  if (pid <= 0) return out;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream in(whole ? proc + "/stat" : proc + "/task/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return out;
  const size_t name = line.rfind(')');
  if (name == std::string::npos) return out;
  std::istringstream rest(line.substr(name + 1));
  char state = 0;
  rest >> state;
  std::string skip;
  for (int field = 4; field <= 13; ++field) rest >> skip;
  long user = 0, system = 0;
  if (rest >> user >> system) out.ticks = user + system;
  out.runnable = state == 'R';
  return out;
}

}  // namespace

RestWatch::RestWatch(pid_t pid, pid_t server) : m_from(std::chrono::steady_clock::now()) {
  m_program.pid = pid;
  m_program.lastTicks = ProcessState(pid, false).ticks;
  m_server.pid = server;
  m_server.whole = true;
  if (server > 0) m_server.lastTicks = ProcessState(server, true).ticks;
}

bool RestWatch::Track::Rested(std::chrono::steady_clock::time_point t) {
  static const long kTicksPerSecond = sysconf(_SC_CLK_TCK);
  const ThreadState state = ProcessState(pid, whole);
  second.push_back({t, state.ticks - lastTicks, state.runnable});
  lastTicks = state.ticks;
  while (t - second.front().at > std::chrono::seconds(1)) second.pop_front();
  long ticks = 0;
  size_t waiting = 0;
  for (const Sample& s : second) ticks += s.ticks, waiting += s.runnable;
  return ticks * 2 <= kTicksPerSecond && waiting * 2 <= second.size();
}

bool RestWatch::Rested(double atLeast) {
  const auto t = std::chrono::steady_clock::now();
  // Both looks are taken each time: each track's second stays whole.
  const bool program = m_program.Rested(t);
  const bool server = m_server.pid <= 0 || m_server.Rested(t);
  return t - m_from >= std::chrono::duration<double>(std::max(1.0, atLeast)) && program && server;
}

bool IsCode(const std::string& s) {
  return s.size() >= 4 && s.size() <= 8 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

namespace {

// The suites whose journeys begin on whatever page the program shows and find their own way to
// the report: they take over the program that the suite before them left running, where every
// other suite starts its own on a fresh installation. A start costs more than anything else the
// journeys do (8 s on two quiet cores, 20 s on loaded ones).
// HotBlockJourneys follows BlockJourneys and InfoAttachJourneys FindingsJourneys in their
// entries; both begin with the way back to the report. UserRoadJourneys follows RoadJourneys
// and ReportWidthJourneys ReportJourneys, and PeriodJourneys PanelJourneys, whose last journeys
// leave the report or a chart page with nothing open (by the report's quick key where Escape
// leads nowhere). ShellLeftJourneys follows RoadLeftJourneys (the agreement was accepted at
// that program's start, and the report is shown) and RestartJourneys ReportWidthJourneys (it
// ends that program through the menu and starts it again).
const std::set<std::string> kTakeOver = {"ChartPages",        "ChartWhole",         "MenuJourneys", "PanelJourneys",
                                         "ChartRoad",         "HotBlockJourneys",   "InfoAttachJourneys",
                                         "MonitorJourneys",   "UserRoadJourneys",   "ReportWidthJourneys",
                                         "ShellLeftJourneys", "RestartJourneys",    "PeriodJourneys"};

// The X server and a program left running end with the test program.
struct EndOfRun : ::testing::Environment {
  void TearDown() override {
    Journey::EndRun();
  }
};
[[maybe_unused]] ::testing::Environment* const g_endOfRun = ::testing::AddGlobalTestEnvironment(new EndOfRun);

}  // namespace

void Journey::SetUpTestSuite() {
  const auto since = std::chrono::steady_clock::now();
  const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
  if (s_program && suite && kTakeOver.count(suite->name()) && s_program->Running()) {
    std::printf("journeys: %s takes over the running program\n", suite->name());
    s_tookOver = true;
    return;
  }
  // The X server stays from one suite to the next; the program ends with its suite.
  if (s_program) s_program->Stop();
  if (!s_desktop) {
    s_desktop = std::make_unique<Desktop>();
    if (!s_desktop->Start(1600, 1000)) {
      s_skip = "no private X server: " + s_desktop->Why();
      return;
    }
  }
  if (!s_skip.empty()) return;
  // Each suite starts on a clean folder; the screens and run logs kept by the failures of the
  // suites before stay (they are the failures' evidence, and the folder is all a CI run keeps).
  static bool s_cleaned = false;
  std::error_code ec;
  if (!s_cleaned) {
    fs::remove_all(OutDir(), ec);
    s_cleaned = true;
  } else {
    std::vector<fs::path> gone;
    for (auto it = fs::directory_iterator(OutDir(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->path().extension() != ".png" && !it->path().filename().string().ends_with("-runlog.txt"))
        gone.push_back(it->path());
    for (const fs::path& p : gone) fs::remove_all(p, ec);
  }
  fs::create_directories(OutDir(), ec);
  if (!s_program) s_program = std::make_unique<Program>(BuildDir(), QUELBO_SOURCE_DIR, OutDir(), s_desktop->Display());
  std::printf("journeys: the suite's set-up took %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count());
}

void Journey::TearDownTestSuite() {}

void Journey::EndRun() {
  // The program and the X server end with the run; the reaper ends them if the test dies.
  s_program.reset();
  s_desktop.reset();
}

void Journey::SetUp() {
  if (!s_skip.empty()) GTEST_SKIP() << s_skip;
  ASSERT_TRUE(fs::exists(BuildDir() + "/bin/quelbo")) << "no program in " << BuildDir();
  if (s_tookOver) {
    s_tookOver = false;
    // A suite that took over the program begins where a fresh start begins: on the default
    // market's report with nothing open and the keys going to the main window. A program that
    // does not come back there is started anew.
    const SpentOn spent(Spent::kEscape);
    if (!BackToReport()) {
      std::printf("journeys: the program taken over did not come back to the report; a new start\n");
      App().Stop();
    }
  }
}

void Journey::TearDown() {
  std::printf("journeys: time of %s: %s\n", CurrentJourney().c_str(), SpentOn::Take().c_str());
  if (!s_program) return;
  // A failed journey keeps what a person would have seen: the screen and the run log.
  if (HasFailure()) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Shot(name + "-failed");
    std::ofstream(App().OutDir() + "/" + name + "-runlog.txt") << App().RunLogText();
    std::printf("journeys: screen and run log of the failure kept in %s\n", App().OutDir().c_str());
    // What the failure left (a window, a menu, a page) would meet the suite's next journey on
    // the shared program: that one starts a new program instead.
    App().Stop();
  }
}

bool Journey::BackToReport() {
  CloseOthers();
  if (s_reportCaption.empty()) {
    const Rect page = PageArea();
    const Rect rows = FirstRows(page);
    WaitFor([&] { return Screen().Grab(rows).Drawn(rows) > 3000; }, kPatience);
    CloseOthers();
    s_reportCaption = Caption();
  }
  if (!EscapeToReport(true)) return false;
  const Rect page = PageArea();
  // Two ways back in quick succession would click the same row twice: a double click, which
  // opens the row's chart. A person's second click comes later.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point s_lastRowClick;
  const double since = std::chrono::duration<double>(Clock::now() - s_lastRowClick).count();
  if (since < 1) Settle(1 - since);
  Screen().Click(page.x + 150, page.y + 42);
  s_lastRowClick = Clock::now();
  return true;
}

bool Journey::ReportByKeys() {
  const Rect page = PageArea();
  // The rows, not only the header: the market tabs come with the markets' initialisation.
  const Rect rows = FirstRows(page);
  if (!WaitFor([&] { return Screen().Grab(page).Drawn(rows) > rows.w * rows.h / 20; }, kPatience)) return false;
  CloseOthers();
  if (s_reportCaption.empty()) s_reportCaption = Caption();  // a fresh start shows the report
  return EscapeToReport(false);
}

// After a start: the tip of the day closed with Escape and the commentary pop-ups with their
// close boxes, as a person closes them, each given the time it needs (keys that reach the
// report instead would open the keyboard wizard), then the report. On a program that has just
// started (bStarted, or started by this journey's EnsureRunning) the tip of the day is waited
// for; on one that ran before it is not coming, and is looked for once only.
bool Journey::StartedToReport(bool bStarted) {
  if (s_startedIn == CurrentJourney()) bStarted = true;
  s_startedIn.clear();
  // The tip of the day and the pop-ups of a start belong to the start.
  const SpentOn spent(bStarted ? Spent::kStart : Spent::kClose);
  // The report's rows come first, the tip of the day a moment after them.
  const Rect page = PageArea();
  const Rect rows = FirstRows(page);
  WaitFor([&] { return Screen().Grab(rows).Drawn(rows) > 3000; }, kPatience);
  WaitFor([&] {
    for (const TopWindow& w : Others())
      if (w.title == "每日提示") return true;
    return false;
  }, bStarted ? kPatience : 0);
  // Each window is answered once, and again only when it stays long after: a second Escape
  // that a busy program takes after the tip has gone would reach the report.
  std::map<unsigned long, std::chrono::steady_clock::time_point> answered;
  WaitFor([&] {
    const std::vector<TopWindow> open = Others();
    const auto now = std::chrono::steady_clock::now();
    for (const TopWindow& w : open) {
      const auto it = answered.find(w.id);
      if (it != answered.end() && now - it->second < std::chrono::duration<double>(kRetryPatience)) continue;
      if (w.title == "每日提示") {
        Screen().Focus(w.id);
        Screen().Key("Escape");
      } else if (IsCommentaryPopup(w)) {
        Screen().Click(w.rect.Right() - 15, w.rect.y + 10);
      } else {
        continue;
      }
      answered[w.id] = now;
    }
    return open.empty();
  }, kPatience);
  return BackToReport();
}

bool Journey::ReportByQuickKey() {
  CloseOthers();
  const std::vector<TopWindow> before = Others();
  Screen().Type("1");
  WaitFor([&] {
    for (const TopWindow& w : NewSince(before))
      if (Has(w.title, "键盘") || Has(w.title, "精灵")) return true;
    return false;
  }, kPatience);
  Screen().Key("Return");
  return WaitFor([&] { return IsReport(); }, kPatience);
}

bool Journey::EscapeToReport(bool bFocus) {
  const SpentOn spent(Spent::kEscape);
  for (int i = 0, idle = 0; i < 4 && idle < 2; ++i) {
    if (IsReport()) return true;
    // Escape is given on a page that holds still: a commentary pop-up that came of its own is
    // closed first (it takes the activation, and the caption is painted again), and a caption
    // that is changing (a page naming itself in more than one paint) is let finish. Each
    // Escape would otherwise see the caption change at once and the next follow at once,
    // going pages too far, or none.
    ClosePopups();
    if (bFocus) FocusMain();
    std::string before = Caption();
    auto since = std::chrono::steady_clock::now();
    WaitFor([&] {
      const std::string now = Caption();
      if (now != before) since = std::chrono::steady_clock::now();
      before = now;
      return IsReport() || std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(300);
    }, kRetryPatience);
    if (IsReport()) return true;
    Screen().Key("Escape");
    // Each Escape is waited for until the page has turned (back to the report, or to the page
    // before): a second one given while a busy program has not yet taken the first would go a
    // page too far.
    // Two that changed nothing (the first may have closed something within the page, as the
    // cross-hair) tell that Escape leads nowhere from here.
    if (WaitFor([&] { return IsReport() || Caption() != before; }, kRetryPatience)) {
      idle = 0;
    } else {
      ++idle;
      std::printf("journeys: Escape left the page's caption as it was\n");
    }
  }
  // The last Escape's page, once it has finished turning.
  return WaitFor([&] { return IsReport(); }, 1);
}

std::vector<int> Journey::MarketTabs(int from) {
  const Rect page = PageArea();
  const int tabY = page.Bottom() + 12;
  const Rect band{from, tabY - 7, page.w / 2, 14};
  std::vector<int> tabs;
  for (auto [a, b] : InkClusters(Screen().Grab(band), band, 3))
    if (b - a >= 20) tabs.push_back((a + b) / 2);
  return tabs;
}

std::vector<std::string> Journey::ShortReportRows(const Image& img, int left, int* titles) {
  const Rect page = PageArea();
  const int headerY = page.y + 19, firstRowY = page.y + 42, width = page.Right() - left;
  *titles = 0;
  for (auto [a, b] : InkClusters(img, {left, headerY - 8, width, 16}, 10)) *titles += b - a >= 12;
  std::vector<std::string> shortRows;
  for (int r = 0; r < 5; ++r) {
    const Rect row{left, firstRowY + 20 * r - 8, width, 16};
    if (img.Drawn(row) == 0) break;  // a tab of fewer rows
    const int texts = int(InkClusters(img, row, 6).size());
    if (texts < *titles - 1)
      shortRows.push_back("row " + std::to_string(r + 1) + ": " + std::to_string(texts) + " texts");
  }
  return shortRows;
}

bool Journey::EnsureRunning() {
  if (App().Running() && Main().id) return true;
  const SpentOn spent(Spent::kStart);
  if (!App().Install() || !App().Start()) {
    ADD_FAILURE() << "the program could not be started (" << App().OutDir() << "/start.log)";
    return false;
  }
  return WaitForMainWindow();
}

bool Journey::StartAgain(const std::function<bool()>& firstPage) {
  const SpentOn spent(Spent::kStart);
  App().Stop();
  if (!App().Install(false) || !App().Start()) {
    ADD_FAILURE() << "the program could not be started again (" << App().OutDir() << "/start.log)";
    return false;
  }
  return WaitForMainWindow(firstPage);
}

bool Journey::WaitForMainWindow(const std::function<bool()>& firstPage) {
  const auto started = std::chrono::steady_clock::now();
  // A first start shows the user agreement before the main window: a person accepts it with a
  // click on its 同意 button, at the lower right of the box.
  const bool shown = WaitFor(
      [&] {
        if (App().Pid() <= 0) return false;
        for (const TopWindow& w : Screen().Windows(App().Pid()))
          if (w.mapped && w.title.find("用户协议") != std::string::npos) {
            Screen().Click(w.rect.x + w.rect.w - 145, w.rect.y + w.rect.h - 26);
            return false;
          }
        // The main window fills the screen: the agreement box, mapped a moment before its
        // title is set, is the largest window then, and is not it.
        const TopWindow main = Main();
        return main.mapped && main.rect.w > 1000 && main.title.find("用户协议") == std::string::npos;
      },
      2 * kPatience);
  if (!shown) {
    ADD_FAILURE() << "no main window within " << 2 * kPatience << " s; start-up said:\n" << App().StartScriptOutput();
    return false;
  }
  // A person starts once the first page shows its rows and the start-up's "请等待..." box (the
  // connections' first transfer) has gone by itself: Escape given to that box would close it
  // early, and keys typed meanwhile reach a page that is not yet there. On a loaded two-core
  // machine that takes tens of seconds; when it does not come, the journeys find out themselves.
  const Rect page = PageArea();
  const Rect rows = FirstRows(page);
  WaitFor([&] {
    for (const TopWindow& w : Others())
      if (w.title.find("请等待") != std::string::npos) return false;
    return firstPage ? firstPage() : Screen().Grab(rows).Drawn(rows) > rows.w * rows.h / 20;
  }, 2 * kPatience);
  std::printf("journeys: the program showed its report's rows %.1f s after its start\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  App().Mark();
  s_reportCaption.clear();
  s_startedIn = CurrentJourney();
  return true;
}

TopWindow Journey::Main() {
  TopWindow best;
  if (!s_program || App().Pid() <= 0) return best;
  for (const TopWindow& w : Screen().Windows(App().Pid()))
    if (w.mapped && w.rect.w * w.rect.h > best.rect.w * best.rect.h) best = w;
  return best;
}

std::vector<TopWindow> Journey::Others() {
  std::vector<TopWindow> out;
  const unsigned long main = Main().id;
  for (const TopWindow& w : Screen().Windows(App().Pid()))
    if (w.mapped && w.id != main) out.push_back(w);
  return out;
}

bool IsCommentaryPopup(const TopWindow& w) {
  for (const char* kind : {"点评", "异动", "热点"})
    if (w.title.find(kind) != std::string::npos) return true;
  return false;
}

TopWindow Journey::Placed(const TopWindow& w) {
  TopWindow now = w;
  auto since = std::chrono::steady_clock::now();
  WaitFor([&] {
    for (const TopWindow& o : Others())
      if (o.id == w.id && (o.rect.x != now.rect.x || o.rect.y != now.rect.y || o.rect.w != now.rect.w ||
                           o.rect.h != now.rect.h)) {
        now = o;
        since = std::chrono::steady_clock::now();
      }
    return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(500);
  }, kPatience);
  return now;
}

TopWindow Journey::PlacedWindowTitled(const std::string& title) {
  TopWindow found;
  WaitFor([&] {
    for (const TopWindow& w : Others())
      if (w.title == title) found = w;
    return found.id != 0;
  }, kPatience);
  return found.id ? Placed(found) : found;
}

std::vector<TopWindow> Journey::NewSince(const std::vector<TopWindow>& before) {
  std::vector<TopWindow> out;
  for (const TopWindow& w : Others())
    if (std::none_of(before.begin(), before.end(), [&](const TopWindow& b) { return b.id == w.id; })) out.push_back(w);
  return out;
}

// The main window fills the screen (its frame lies just outside it); its parts stand where the
// program lays them out on a 1600x1000 screen: the menu bar with the drawn caption on top, the
// tool bar, the page, the report's market tabs and the status bar at the bottom.
namespace {
Rect Visible(const Rect& m) { return {std::max(0, m.x), std::max(0, m.y), std::min(m.Right(), 1600) - std::max(0, m.x), std::min(m.Bottom(), 1000) - std::max(0, m.y)}; }
}  // namespace

Rect Journey::FirstRows(const Rect& page) { return {page.x, page.y + 32, page.w / 3, 200}; }

Rect Journey::PageArea() {
  const Rect m = Visible(Main().rect);
  return {m.x, m.y + 48, m.w - 20, std::max(0, m.h - 48 - 62)};
}

Rect Journey::MenuBar() {
  const Rect m = Visible(Main().rect);
  return {m.x, m.y, m.w, 22};
}

Rect Journey::CaptionRect() {
  const Rect m = Visible(Main().rect);
  return {m.x + m.w * 26 / 100, m.y + 2, m.w * 64 / 100, 18};
}

std::string Journey::Caption() {
  const Image img = Screen().Grab(CaptionRect());
  uint64_t h = 1469598103934665603ull;
  for (uint32_t c : img.px) h = (h ^ c) * 1099511628211ull;
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// Columns (x) of a band that hold ink, grouped in clusters with gaps of at least `gap`.
std::vector<std::pair<int, int>> InkClusters(const Image& img, const Rect& band, int gap) {
  std::vector<std::pair<int, int>> out;
  const int n = img.Drawn(band);
  if (n == 0) return out;
  // Background: the band's most common colour, as Drawn() takes it.
  std::map<uint32_t, int> counts;
  for (int y = band.y; y < band.Bottom(); ++y)
    for (int x = band.x; x < band.Right(); ++x) ++counts[img.At(x, y)];
  const uint32_t bg = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  int start = -1, lastInk = -1000;
  for (int x = band.x; x < band.Right(); ++x) {
    bool ink = false;
    for (int y = band.y; y < band.Bottom() && !ink; ++y) ink = img.At(x, y) != bg;
    if (!ink) continue;
    if (x - lastInk > gap) {
      if (start >= 0) out.push_back({start, lastInk});
      start = x;
    }
    lastInk = x;
  }
  if (start >= 0) out.push_back({start, lastInk});
  return out;
}

std::vector<int> Journey::MenuTitles() {
  const Rect bar = MenuBar();
  const Image img = Screen().Grab(bar);
  std::vector<int> out;
  // The titles stand left of the drawn caption, dark text on the bar's light shading.
  const int right = CaptionRect().x - 8;
  int start = -1, last = -100;
  for (int x = bar.x; x <= right; ++x) {
    bool ink = false;
    for (int y = bar.y + 3; y < bar.Bottom() - 3 && !ink && x < right; ++y) {
      const uint32_t c = img.At(x, y);
      ink = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 240;
    }
    if (ink && x - last > 8) {
      if (start >= 0 && last - start >= 24 && last - start <= 90) out.push_back((start + last) / 2);
      start = x;
    }
    if (ink) last = x;
    if (x == right && start >= 0 && last - start >= 24 && last - start <= 90) out.push_back((start + last) / 2);
  }
  return out;
}

Rect Journey::BelowTitle(int titleX) {
  const Rect bar = MenuBar();
  return {std::max(0, titleX - 60), bar.Bottom(), 520, Screen().Height() - bar.Bottom()};
}

TopWindow Journey::OpenMenu(int titleX) {
  // A menu is drawn inside the main window, not as a window of its own: it is found by its face
  // below its title.
  const Rect bar = MenuBar();
  TopWindow menu;
  // A title clicked again while its menu is still coming would close it: the second click
  // comes only once the first has surely opened nothing.
  for (int attempt = 0; attempt < 2 && !menu.id; ++attempt) {
    Screen().Click(titleX, bar.y + bar.h / 2);
    const Rect face = WaitForMenu(Screen(), BelowTitle(titleX), titleX + 20, bar.Bottom() + 40, kPatience);
    if (face.w) {
      menu.id = 1;
      menu.rect = face;
    }
  }
  return menu;
}

bool Journey::ChooseMenuItem(size_t menu, const std::string& label, unsigned resource) {
  // The menu bar is the one of the market of the page in front (24101 stocks, 24102 Hong Kong);
  // its market items come as the markets arrive, so a menu that does not show the row yet is
  // read again a little later.
  const std::vector<MenuEntry> script = ReadMenuScript(QUELBO_SOURCE_DIR "/app/res/MainMenus.rc", resource);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (attempt) Settle(2);
    const std::vector<int> titles = MenuTitles();
    if (menu >= titles.size() || menu >= script.size()) continue;
    const Rect bar = MenuBar();
    const Rect below = BelowTitle(titles[menu]);
    Rect panel{};
    for (int click = 0; click < 3 && !panel.w; ++click) {
      if (click) Screen().Key("Escape");
      Screen().Click(titles[menu], bar.y + bar.h / 2);
      panel = WaitForMenu(Screen(), below, titles[menu] + 20, bar.Bottom() + 40, 5);
    }
    if (!panel.w) continue;
    const Image img = StillPicture(Screen(), panel, 3);
    const std::vector<PanelRow> rows = ReadPanelRows(img, panel);
    const std::vector<const MenuEntry*> entries = AlignRows(script[menu].items, rows);
    for (size_t r = 0; r < rows.size(); ++r)
      if (entries[r] && entries[r]->Label() == label && !rows[r].greyed) {
        Screen().Click(panel.x + panel.w / 2, rows[r].y);
        return true;
      }
    Screen().Key("Escape");
    Screen().Key("Escape");
  }
  return false;
}

TopWindow Journey::MenuPanel(const Rect& below, const Image& before, double seconds) {
  TopWindow menu;
  Rect last{};
  WaitFor([&] {
    const Image now = Screen().Grab(below);
    int top = -1, bottom = -1, left = below.Right(), right = below.x;
    for (int y = below.y; y < below.Bottom(); ++y) {
      int n = 0, l = -1, r = -1;
      for (int x = below.x; x < below.Right(); ++x)
        if (now.At(x, y) != before.At(x, y)) {
          ++n;
          if (l < 0) l = x;
          r = x;
        }
      if (n < 60) {
        if (top >= 0 && y > bottom + 2) break;
        continue;
      }
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, l);
      right = std::max(right, r);
    }
    const Rect found{left, top, right - left + 1, bottom - top + 1};
    const bool stable = top >= 0 && top <= below.y + 6 && found.h > 30 && found.x == last.x && found.y == last.y &&
                        found.w == last.w && found.h == last.h;
    last = found;
    return stable;
  }, seconds);
  if (last.h > 30 && last.y <= below.y + 6) {
    menu.id = 1;
    menu.rect = last;
  }
  return menu;
}

std::string Journey::CopyFocusedCode() {
  Screen().ClearClipboard();
  Screen().Key("c", {"ctrl"});
  std::string code;
  // The code, or the program at rest without one: the keys went where nothing copies (a window
  // in front of the report), which waiting longer does not change.
  RestWatch rest(App().Pid());
  WaitFor([&] { return !(code = Screen().Clipboard(2)).empty() || rest.Rested(1); }, kPatience);
  while (!code.empty() && (code.back() == '\0' || code.back() == '\n' || code.back() == '\r')) code.pop_back();
  return code;
}

void Journey::FocusMain() { Screen().Focus(Main().id); }

bool Journey::InfoTreeBarShown() {
  const Rect list{MenuBar().x, MenuBar().y + 22, 120, 26};
  const Image img = Screen().Grab(list);
  return std::count(img.px.begin(), img.px.end(), 0x000080u) > list.w * 4;
}

void Journey::NarrowWeeklyBars() {
  const Rect page = PageArea();
  Screen().MoveTo(page.x + page.w / 3, page.y + page.h / 3);
  Screen().Key("F8");  // weeks: years of bars
  Settle(2);
  for (int i = 0; i < 16; ++i) Screen().Key("Down");
  Settle(1.5);
}

bool Journey::ClosePopups() {
  bool any = false;
  for (const TopWindow& w : Others())
    if (IsCommentaryPopup(w)) {
      Screen().Click(w.rect.Right() - 15, w.rect.y + 10);
      any = true;
    }
  return any;
}

bool Journey::CloseOthers() {
  // How long each answer is given to work before the next: a busy program may take it late,
  // and the next one, given too soon, would reach the window beneath once this one closes (a
  // typed "n" and Return open the keyboard wizard's first match on the report). A window that
  // does not answer Escape costs this much more than one that does. (Answers given once the
  // program rested, by its window thread or by all its threads, closed the analysis reports'
  // boxes before their calculations ended on a loaded machine: the rounds ran out.)
  constexpr double kAnswerPatience = 3;
  const SpentOn spent(Spent::kClose);
  // Whether the last window's end may lead on to the next window of the same work, which a busy
  // program opens late: a notice answered 确定 (by Escape too, its only button: the indicator
  // report's notice leads to its choice of indicator), a box answered otherwise, a progress box
  // whose work ended.
  bool answered = false;
  for (int round = 0; round < 6; ++round) {
    // The topmost window first: the one a person sees and answers (taken once: a window may
    // go of its own between two looks).
    std::vector<TopWindow> open = Others();
    if (open.empty() && answered) {
      RestWatch rest(App().Pid());
      WaitFor([&] { return !(open = Others()).empty() || rest.Rested(1); }, kAnswerPatience);
    }
    answered = false;
    if (open.empty()) break;
    const TopWindow top = open.back();
    const auto gone = [&] {
      const std::vector<TopWindow> now = Others();
      return std::none_of(now.begin(), now.end(), [&](const TopWindow& w) { return w.id == top.id; });
    };
    const auto closes = [&] { return WaitFor(gone, kAnswerPatience); };
    const auto closeBox = [&] {
      Screen().Click(top.rect.Right() - 15, top.rect.y + 10);
      return closes();
    };
    // A commentary pop-up takes no keys: they would go to the page beneath. Its close box.
    if (IsCommentaryPopup(top)) {
      closeBox();
      continue;
    }
    // A progress box ("请等待...") is waited out, as a person waits: its stop button, when it
    // shows one, would end the work the step opened.
    // Its work, once done, may open the next window of the step, or a second progress box for
    // its next stage: the next round waits for the program to rest before it looks again.
    if (top.title == "请等待..." && WaitFor(gone, kRetryPatience)) {
      answered = true;
      continue;
    }
    // A window that did not answer Escape before (a frame window, as the info browser) is
    // closed by its close box at once, as a person who knows it does.
    if (s_escapeless.count(top.title) && closeBox()) continue;
    // A box that Escape brought up over the window (a commentary pop-up comes of its own).
    const auto asked = [&] {
      for (const TopWindow& w : NewSince(open))
        if (!IsCommentaryPopup(w)) return true;
      return false;
    };
    // A window that went behind the main window is brought to the front first, as a person
    // brings it from the window system: a click on its caption would land on the main window.
    Screen().Raise(top.id);
    // A person clicks a window before giving it keys: the program activates the window clicked
    // (its caption, for a titled one), not the one the display's focus was handed to.
    if (top.title.empty()) Screen().Focus(top.id);
    else Screen().Click(top.rect.x + std::min(60, top.rect.w / 3), top.rect.y + 10);
    Screen().Key("Escape");
    WaitFor([&] { return gone() || asked(); }, kAnswerPatience);
    if (gone()) {
      // A notice that Escape closed answered 确定 as well (its only button), which may lead on.
      answered = top.rect.w < 450 && top.rect.h < 250;
      continue;
    }
    std::printf("journeys: '%s' stayed open after Escape (at %d,%d %dx%d)\n", top.title.c_str(), top.rect.x, top.rect.y, top.rect.w, top.rect.h);
    answered = true;
    // Escape that asks whether to leave is answered 是 (Y). A message box that Escape does not
    // close (是/否, or a notice with only 确定) is answered 否 (N), else with its default
    // button; a window, whose default button may start its work, by its close box.
    if (asked()) {
      Screen().Key("y");
      if (closes()) continue;
    } else if (top.rect.w < 450 && top.rect.h < 250) {
      Screen().Key("n");
      if (closes()) continue;
      Screen().Key("Return");
      if (closes()) continue;
    }
    if (closeBox() && !asked()) s_escapeless.insert(top.title);
  }
  // A commentary pop-up that came of its own after the last look is no window left open by
  // the step: it is closed as the others were.
  for (const TopWindow& w : Others())
    if (IsCommentaryPopup(w)) {
      Screen().Click(w.rect.Right() - 15, w.rect.y + 10);
      WaitFor([&] {
        const std::vector<TopWindow> now = Others();
        return std::none_of(now.begin(), now.end(), [&](const TopWindow& o) { return o.id == w.id; });
      }, kAnswerPatience);
    }
  FocusMain();
  // One that comes again at once (they come of their own, each kind once a minute) is no
  // window the step left open either.
  const std::vector<TopWindow> left = Others();
  return std::all_of(left.begin(), left.end(), IsCommentaryPopup);
}

std::vector<std::string> Journey::NewErrors() {
  std::vector<std::string> errors = Program::Errors(App().LogSinceMark());
  App().Mark();
  return errors;
}

void Journey::ExpectNoErrors(const std::string& step) {
  // Error lines of open faults are expected failures under their marks; any other fails.
  static const std::pair<const char*, const char*> kKnown[] = {
      {"has a market without a quote block", "quote-answer-unknown-market"},
      {"request without a connection dropped", "request-without-connection"},
  };
  for (const std::string& e : NewErrors()) {
    const char* mark = nullptr;
    for (const auto& [text, fault] : kKnown)
      if (e.find(text) != std::string::npos) mark = fault;
    if (mark)
      Check(mark, false, step + ": the run log has no error line, but says " + e);
    else
      ADD_FAILURE() << step << ": the run log says " << e;
  }
}

void Journey::Shot(const std::string& name) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d-", ++g_shots);
  Screen().GrabScreen().SavePng(App().OutDir() + "/" + prefix + name + ".png");
}

}  // namespace journeys
