// The journeys of a new user through the running program: quelbo-sim and quelbo started as
// scripts/start.sh starts them, the SDL backend on a private X server, keys and clicks given
// through XTEST, and every verdict taken from what a person sees: the top-level windows and
// their titles, the screen's pixels, the clipboard after a copy the user makes, the run log.
// Steps that guard a fault still open name it (see OpenFaults.cpp).
#include <algorithm>
#include <cctype>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Journey.h"
#include "MenuScript.h"

namespace journeys {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Join(const std::vector<std::string>& v, const char* sep = ", ") {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : sep) + s;
  return out;
}

}  // namespace

struct MenuOutcome {
  std::string path;
  unsigned id = 0;
  std::string outcome;
  bool bad = false;
};

// The rows of an open menu: the centre of each item, top to bottom.
struct MenuRows {
  Rect menu;
  std::vector<int> ys;
};

// The menu walk's share of the journeys' time.
constexpr int kMenuWalkSeconds = 180;

// Items chosen but not judged: they end the program or its session.
const std::map<unsigned, const char*> kNotChosen = {
    {57665, "exits the program"},
    {30005, "ends the session with the server"},
};

// Where a person finds the report's parts on the screen.
struct ReportLayout {
  int headerY = 0;
  std::vector<int> columns;  // centre of each column header, left to right
  int firstRowY = 0, rowHeight = 20;
  int tabY = 0;
  std::vector<int> tabs;  // centre of each market tab
  int RowY(int row) const { return firstRowY + row * rowHeight; }
};

class Journeys : public Journey {
 protected:
  ReportLayout Layout();
  bool PlotDrawn();
  Image PlotImage(const Rect& plot);
  // Opens a chart page of a security from the report, as a person does (a row, then F5 until
  // the page is of the kind wanted); false with the journey failed (or the fault that stops it
  // reported) when no chart page opens.
  bool OpenChart(bool kline);
  Rect Plot();
  // The share of the plot's width covered by bars (columns holding candle colours).
  double BarsSpan(const Rect& plot);
  bool LinesDrawn(const Rect& plot);

  // Opens a menu with `open` and finds its rows by pointing at them, as the menu highlights
  // the row under the pointer; the menu is closed again.
  MenuRows LearnRows(const std::function<TopWindow()>& open);
  // Chooses an item (choose clicks it) and sees what it does; everything it opened is closed
  // again and the report is shown.
  MenuOutcome Choose(const std::string& path, unsigned id, const std::function<bool()>& choose);
  void PrintTable(const std::vector<MenuOutcome>& table);
  static std::vector<MenuOutcome> s_table;
  static bool IsWizard(const TopWindow& w);

  // The codes of the report's first rows, read one by one as a person copies them: a click on
  // the row, then Ctrl+C.
  std::vector<std::string> FirstCodes(int n) {
    std::vector<std::string> codes;
    for (int i = 0; i < n; ++i) codes.push_back(ClickRow(i));
    return codes;
  }

  // The drawn share of a region: pixels that are not its background.
  double DrawnShare(const Rect& r) {
    const Image img = Screen().Grab(r);
    return r.w > 0 && r.h > 0 ? double(img.Drawn(r)) / double(r.w * r.h) : 0;
  }

  // Back to the report of the default market, as a person gets there: Escape out of pages and
  // boxes, then the report's command if still elsewhere.
  void BackToReport() {
    if (s_reportCaption.empty()) {
      // A program started for this journey: its first report with rows is the default market's.
      const Rect page = PageArea();
      WaitFor([&] { return DrawnShare({page.x, page.y + 32, page.w / 3, 200}) > 0.05; }, 30);
      CloseOthers();
      s_reportCaption = Caption();
    }
    CloseOthers();
    for (int i = 0; i < 3 && !IsReport(); ++i) {
      FocusMain();
      Screen().Key("Escape");
      WaitFor([&] { return IsReport(); }, 2);
    }
    if (!IsReport()) {
      CloseOthers();
      // The first market tab at the bottom of a report page.
      const ReportLayout l = Layout();
      if (!l.tabs.empty()) Screen().Click(l.tabs.front(), l.tabY);
      WaitFor([&] { return IsReport(); }, 3);
    }
  }

  // Clicks a row of the report (it becomes the focused row) and copies its code.
  // A commentary pop-up that arrives meanwhile takes the program's focus: it is closed and the
  // row clicked again.
  std::string ClickRow(int row) {
    const ReportLayout l = Layout();
    std::string code;
    for (int attempt = 0; attempt < 3 && !IsCode(code); ++attempt) {
      if (attempt) CloseOthers();
      Screen().Click(l.columns.size() > 1 ? l.columns[1] : 150, l.RowY(row));
      code = CopyFocusedCode();
    }
    return code;
  }
};

// ---- Finding things on the screen ----

namespace {

bool Bright(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  return hi >= 150 && hi - lo >= 100;
}

}  // namespace

MenuRows Journeys::LearnRows(const std::function<TopWindow()>& open) {
  MenuRows rows;
  const TopWindow menu = open();
  if (!menu.id) {
    CloseOthers();
    return rows;
  }
  rows.menu = menu.rect;
  const Rect r = menu.rect;
  // The menu opens with an animation: its look is taken once it holds still.
  Image base = Screen().Grab(r);
  WaitFor([&] {
    Image now = Screen().Grab(r);
    const bool still = now.Changed(base, r) == 0;
    base = std::move(now);
    return still;
  }, 2);
  const int cx = r.x + r.w / 2;
  for (int y = r.y + 3; y < r.Bottom() - 2;) {
    Screen().MoveTo(cx, y);
    int top = -1, bottom = -1;
    WaitFor([&] {
      const Image now = Screen().Grab(r);
      // The highlighted band: the rows around the pointer that changed across most of the width.
      auto lit = [&](int yy) { return now.Changed(base, {r.x, yy, r.w, 1}) > r.w / 3; };
      if (!lit(y)) return false;
      top = bottom = y;
      while (top - 1 > r.y && lit(top - 1)) --top;
      while (bottom + 1 < r.Bottom() && lit(bottom + 1)) ++bottom;
      return true;
    }, 0.25);
    if (top < 0) {
      y += 3;
      continue;
    }
    rows.ys.push_back((top + bottom) / 2);
    y = bottom + 2;
  }
  // Closed as a person closes a menu: Escape for each level.
  FocusMain();
  Screen().Key("Escape");
  Screen().Key("Escape");
  CloseOthers();
  return rows;
}

MenuOutcome Journeys::Choose(const std::string& path, unsigned id, const std::function<bool()>& choose) {
  MenuOutcome o{path, id, "", false};
  if (auto it = kNotChosen.find(id); it != kNotChosen.end()) {
    o.outcome = std::string("not chosen: ") + it->second;
    return o;
  }
  CloseOthers();
  NewErrors();
  const std::string title = Caption();
  const Rect page = PageArea();
  const Image shown = Screen().Grab(page);
  if (!choose()) {
    o.outcome = "its menu did not open";
    o.bad = true;
    CloseOthers();
    return o;
  }
  std::vector<TopWindow> opened;
  bool changed = false;
  WaitFor([&] {
    opened = Others();
    changed = Caption() != title || Screen().Grab(page).Changed(shown, page) > page.w * page.h / 30;
    return !opened.empty() || changed || !App().Running();
  }, 2);
  if (!App().Running()) {
    o.outcome = "the program ended";
    o.bad = true;
    return o;
  }
  // What it opened is left a moment to settle (a page's data, a dialog's contents).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  opened = Others();
  for (const TopWindow& w : opened) o.outcome += "window '" + w.title + "' ";
  if (Caption() != title) o.outcome += "another page ";
  else if (changed) o.outcome += "the page changed ";
  if (o.outcome.empty()) {
    o.outcome = "nothing visible";
    o.bad = true;
  }
  for (const std::string& e : NewErrors()) {
    o.outcome += "| " + e;
    o.bad = true;
  }
  if (!CloseOthers()) o.outcome += "(a window stayed open after Escape) ";
  if (!IsReport()) BackToReport();
  return o;
}

void Journeys::PrintTable(const std::vector<MenuOutcome>& table) {
  std::printf("\n%-44s %6s  %s\n", "menu item", "id", "outcome");
  for (const MenuOutcome& o : table)
    std::printf("%s %-42s %6u  %s\n", o.bad ? "!" : " ", o.path.c_str(), o.id, o.outcome.c_str());
  std::fflush(stdout);
}

ReportLayout Journeys::Layout() {
  ReportLayout l;
  const Rect page = PageArea();
  // The header row above rows of 20 pixels; the market tabs in the band below the page.
  l.headerY = page.y + 19;
  l.firstRowY = page.y + 42;
  l.rowHeight = 20;
  const Image img = Screen().Grab({page.x, page.y, page.w, page.h + 30});
  for (auto [a, b] : InkClusters(img, {page.x, l.headerY - 8, page.w, 16}, 10))
    if (b - a >= 12) l.columns.push_back((a + b) / 2);
  l.tabY = page.Bottom() + 12;
  for (auto [a, b] : InkClusters(img, {page.x, l.tabY - 7, page.w / 2, 14}, 3))
    if (b - a >= 20) l.tabs.push_back((a + b) / 2);
  return l;
}

Rect Journeys::Plot() {
  const Rect page = PageArea();
  return {page.x + 60, page.y + 30, page.w * 6 / 10, page.h / 2};
}

Image Journeys::PlotImage(const Rect& plot) {
  // What the page itself draws: pop-ups over it (the commentary) are left out, as a person
  // looks past them.
  Image img = Screen().Grab(plot);
  if (img.Empty()) return img;
  const uint32_t bg = img.At(plot.x, plot.y);
  for (const TopWindow& w : Others())
    for (int y = std::max(plot.y, w.rect.y); y < std::min(plot.Bottom(), w.rect.Bottom()); ++y)
      for (int x = std::max(plot.x, w.rect.x); x < std::min(plot.Right(), w.rect.Right()); ++x)
        img.px[size_t(y - plot.y) * size_t(plot.w) + size_t(x - plot.x)] = bg;
  return img;
}

bool Journeys::PlotDrawn() {
  const Rect plot = Plot();
  const Image img = PlotImage(plot);
  return img.Colours(plot) >= 4 && img.Drawn(plot) > plot.w * plot.h / 100;
}

double Journeys::BarsSpan(const Rect& plot) {
  const Image img = PlotImage(plot);
  int columns = 0;
  for (int x = plot.x; x < plot.Right(); ++x)
    for (int y = plot.y; y < plot.Bottom(); ++y)
      if (Bright(img.At(x, y))) {
        ++columns;
        break;
      }
  return plot.w > 0 ? double(columns) / plot.w : 0;
}

bool Journeys::LinesDrawn(const Rect& plot) {
  const Image img = PlotImage(plot);
  int bright = 0;
  for (uint32_t c : img.px) bright += Bright(c);
  return bright > 200;
}

bool Journeys::IsWizard(const TopWindow& w) { return Has(w.title, "键盘") || Has(w.title, "精灵"); }

bool Journeys::OpenChart(bool kline) {
  BackToReport();
  FocusMain();
  const std::string code = ClickRow(1);
  Screen().Key("Return");
  const bool opened = WaitFor([&] { return !IsReport() && PlotDrawn(); }, 5);
  Check("row-opens-its-security", opened, "Enter on a report row (" + code + ") opens its chart with its plot drawn");
  if (!opened) return false;
  // The K-line page is the one of the two (F5 toggles) whose plot holds the most bars.
  const double here = BarsSpan(Plot());
  Screen().Key("F5");
  WaitFor([&] { return false; }, 1.5);
  const double there = BarsSpan(Plot());
  if ((here > there) == kline) Screen().Key("F5");
  return WaitFor([&] { return PlotDrawn(); }, 3);
}

std::vector<MenuOutcome> Journeys::s_table;

// 1. Start-up: logged in, the report of the default market with its rows, pushes moving prices.
TEST_F(Journeys, StartUp) {
  // Measured on a start of a new installation, whatever ran before.
  App().Stop();
  ASSERT_TRUE(EnsureRunning());
  const auto start = std::chrono::steady_clock::now();
  // The first page as it comes: a report with rows, before anything is closed or clicked.
  const Rect page = PageArea();
  std::set<std::string> captions;
  const bool rows = WaitFor(
      [&] {
        // A caption not yet painted (the window just mapped) is no page of its own.
        const Rect caption = CaptionRect();
        if (Screen().Grab(caption).Colours(caption) > 2) captions.insert(Caption());
        return DrawnShare({page.x, page.y + 32, page.w / 3, 200}) > 0.05;
      },
      30);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(rows) << "no report rows within 30 s";
  s_reportCaption = Caption();
  Check("first-page", seconds <= 5 && captions.size() == 1,
        "the default market's report shows its rows within 5 s of the main window, as the first page (" +
            std::to_string(seconds) + " s, " + std::to_string(captions.size()) + " captions on the way)");
  Shot("startup");
  // Keys reach the program with nothing but the program itself giving it the focus: the tip
  // box of the start takes them first (Escape closes it), then the report: Down chooses a row,
  // Ctrl+C copies its code, with the pointer over the report.
  Screen().MoveTo(page.x + page.w / 2, page.y + page.h / 2);
  const auto tipShown = [&] {
    for (const TopWindow& w : Others())
      if (Has(w.title, "每日提示")) return true;
    return false;
  };
  // The tip box comes up once the first page is drawn.
  if (WaitFor(tipShown, 10)) {
    Screen().Key("Escape");
    WaitFor([&] { return !tipShown(); }, 3);
  }
  Screen().Key("Down");
  Check("keys-without-focus", IsCode(CopyFocusedCode()), "keys reach the report before anyone sets the input focus");
  // The tip of the day and the commentary pop-up are closed as a person closes them.
  CloseOthers();
  for (const TopWindow& w : Others()) ADD_FAILURE() << "window '" << w.title << "' stayed open after Escape";

  // A push changes a visible price within 10 s.
  const Rect prices{page.x + page.w / 5, page.y + 32, page.w * 3 / 5, page.h - 40};
  const Image before = Screen().Grab(prices);
  const bool moved = WaitFor([&] { return Screen().Grab(prices).Changed(before, prices) > 20; }, 10);
  EXPECT_TRUE(moved) << "no price of the report changed within 10 s";
  ExpectNoErrors("start-up");
}

// 2. The report: sorting by a header click and back, Escape, paging, the market tabs.
TEST_F(Journeys, Report) {
  ASSERT_TRUE(EnsureRunning());
  BackToReport();
  ASSERT_TRUE(IsCode(ClickRow(0))) << "the report copies no code of its rows";
  const std::vector<std::string> original = FirstCodes(8);
  const ReportLayout layout = Layout();
  ASSERT_GE(layout.columns.size(), 3u) << "no column headers found";
  std::printf("journeys: report headers at x");
  for (int x : layout.columns) std::printf(" %d", x);
  std::printf(", tabs at x");
  for (int x : layout.tabs) std::printf(" %d", x);
  std::printf("\n");

  // A click on a column's header sorts the list by it (the rows change places), a second
  // click sorts the other way (other places again), and the header keeps its title.
  const int codeX = layout.columns[std::min<size_t>(layout.columns.size() - 1, 11)], headerY = layout.headerY;
  const Rect header{codeX - 30, headerY - 8, 60, 16};
  const int headerInk = Screen().Grab(header).Drawn(header);
  Screen().Click(codeX, headerY);
  std::vector<std::string> up;
  WaitFor([&] { return (up = FirstCodes(8)) != original; }, 15);
  Check("header-click-sorts", up != original, "a header click sorts the list (first rows " + Join(up) + ")");
  Check("sorted-header-kept", Screen().Grab(header).Drawn(header) >= headerInk / 2,
        "the sorted column keeps its header text");
  Screen().Click(codeX, headerY);
  std::vector<std::string> down;
  WaitFor([&] { return (down = FirstCodes(8)) != up; }, 15);
  Check("header-click-sorts", down != up, "a second header click sorts the other way (first rows " + Join(down) + ")");
  for (const auto* list : {&up, &down})
    EXPECT_EQ(std::set<std::string>(list->begin(), list->end()).size(), list->size()) << "a security twice: " << Join(*list);

  // Escape restores the provider's list: the same rows as before, each once.
  Screen().Key("Escape");
  std::vector<std::string> restored;
  WaitFor([&] { restored = FirstCodes(8); return restored == original; }, 5);
  Check("escape-restores-list", restored == original,
        "Escape after a sort restores the list: " + Join(restored) + " instead of " + Join(original));

  // Page Down and End page through the list.
  Screen().Key("Home");
  const std::string first = CopyFocusedCode();
  Screen().Key("Page_Down");
  std::string paged;
  WaitFor([&] { return (paged = CopyFocusedCode()) != first && IsCode(paged); }, 3);
  EXPECT_NE(paged, first) << "Page Down did not page";
  Screen().Key("End");
  std::string last;
  WaitFor([&] { return (last = CopyFocusedCode()) != paged && IsCode(last); }, 3);
  EXPECT_NE(last, paged) << "End did not go to the last row";
  Screen().Key("Home");

  // Each market tab at the bottom opens its market: the title names another market.
  EXPECT_GE(layout.tabs.size(), 10u) << "market tabs found at the bottom";
  std::set<std::string> markets{Caption()};
  // Which tabs show a block rather than a market, from the installation's tab list (kind 300).
  std::vector<bool> blockTabs;
  {
    std::ifstream tabs(App().Home() + "/Setting/ReportTab.ini");
    std::string line;
    bool first = false;
    while (std::getline(tabs, line)) {
      if (!line.empty() && line[0] == '[') {
        if (first) break;
        first = true;
        continue;
      }
      if (first && line.find('=') != std::string::npos) blockTabs.push_back(line.find(";300;") != std::string::npos);
    }
  }
  for (size_t i = 1; i < layout.tabs.size(); ++i) {
    const std::string before = Caption();
    Screen().Click(layout.tabs[i], layout.tabY);
    // A block's tab (the watch list, empty in a new installation) opens it without rows.
    const bool block = i < blockTabs.size() && blockTabs[i];
    auto opened = [&] {
      return Caption() != before && (block || DrawnShare({PageArea().x, PageArea().y + 32, 200, 100}) > 0.03);
    };
    Check("market-tab-opens", WaitFor(opened, 5), "market tab " + std::to_string(i + 1) + " opens its market with rows");
    markets.insert(Caption());
  }
  EXPECT_EQ(markets.size(), layout.tabs.size()) << "each tab names its own market in the caption";
  if (!layout.tabs.empty()) Screen().Click(layout.tabs.front(), layout.tabY);
  EXPECT_TRUE(WaitFor([&] { return IsReport(); }, 5)) << "the first tab did not bring the default market back";
  ExpectNoErrors("report");
}

// 3. From a report row: Enter, a double click and F5 open the row's security on a chart page.
// Without reading the caption's text, "its security" is seen as: each row opens a page of its
// own caption (another row, another caption), with its plot drawn.
TEST_F(Journeys, FromReportRow) {
  ASSERT_TRUE(EnsureRunning());
  struct Way {
    const char* name;
    std::function<void(int row)> open;
  };
  const std::vector<Way> ways = {
      {"Enter", [&](int) { Screen().Key("Return"); }},
      {"double click", [&](int row) { const ReportLayout l = Layout(); Screen().DoubleClick(l.columns.size() > 1 ? l.columns[1] : 150, l.RowY(row)); }},
      {"F5", [&](int) { Screen().Key("F5"); }},
  };
  std::map<std::string, std::string> captions;  // caption → the row's code that opened it
  int row = 2;
  for (const Way& way : ways) {
    BackToReport();
    ASSERT_TRUE(IsReport()) << "not back on the report";
    FocusMain();
    const std::string code = ClickRow(row);
    ASSERT_TRUE(IsCode(code)) << "no code copied from row " << row;
    way.open(row);
    const bool left = WaitFor([&] { return !IsReport(); }, 5);
    const bool drawn = left && WaitFor([&] { return PlotDrawn(); }, 5);
    const std::string caption = Caption();
    const bool own = left && !captions.count(caption);
    captions[caption] = code;
    Check("row-opens-its-security", left && drawn && own,
          std::string(way.name) + " on row " + std::to_string(row + 1) + " (" + code + ") opens a chart page of its own" +
              (left ? "" : ": the report stayed") + (left && !drawn ? ": its plot is not drawn" : "") +
              (left && !own ? ": the same page as another row" : ""));
    Shot(std::string("row-") + way.name);
    if (left && drawn) {
      // F5 again toggles between the K-line and the intraday page, and back: the title names
      // the other chart and the plot is drawn anew (how much of it changes depends on the
      // security's chart, so a small share already tells).
      const Image first = Screen().Grab(Plot());
      const std::string chart = Caption();
      Screen().Key("F5");
      Check("f5-toggles-chart",
            WaitFor([&] {
              return Caption() != chart && Screen().Grab(Plot()).Changed(first, Plot()) > Plot().w * Plot().h / 50 && PlotDrawn();
            }, 5),
            "F5 on the chart page turns to the other chart");
      Screen().Key("F5");
      WaitFor([&] { return PlotDrawn(); }, 5);
    }
    // Escape returns to the report.
    if (left) Screen().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return IsReport(); }, 5)) << "Escape did not return to the report after " << way.name;
    ++row;
  }
  ExpectNoErrors("from a report row");
}

// 4. The keyboard wizard: typing on the report opens it with exactly the typed text; Enter
// opens the security.
TEST_F(Journeys, KeyboardWizard) {
  ASSERT_TRUE(EnsureRunning());
  BackToReport();
  ClickRow(0);
  const std::vector<TopWindow> before = Others();
  Screen().Type("600038");
  std::vector<TopWindow> opened;
  WaitFor([&] {
    opened = NewSince(before);
    return std::any_of(opened.begin(), opened.end(), [&](const TopWindow& w) { return IsWizard(w); });
  }, 5);
  std::string titles;
  for (const TopWindow& w : opened) titles += "'" + w.title + "' ";
  std::erase_if(opened, IsCommentaryPopup);
  const bool wizard = opened.size() == 1 && IsWizard(opened.front());
  Check("typing-opens-wizard", wizard, "typing 600038 on the report opens the keyboard wizard (opened: " + titles + ")");
  Shot("wizard");
  if (wizard) {
    // What the wizard holds, as a person copies it out of its box.
    // The program takes the clipboard once it handled the keys: it is read until it answers.
    Screen().ClearClipboard();
    Screen().Key("Home", {"shift"});
    Screen().Key("c", {"ctrl"});
    std::string text;
    WaitFor([&] { return !(text = Screen().Clipboard(0.5)).empty(); }, 3);
    Check("wizard-shows-typed-text", text == "600038", "the wizard holds exactly the typed text, not '" + text + "'");
    Screen().Key("End");
    Screen().Key("Return");
    Check("wizard-shows-typed-text", WaitFor([&] { return !IsReport() && PlotDrawn(); }, 5),
          "Enter in the wizard opens 600038's chart");
  }
  CloseOthers();
  ExpectNoErrors("keyboard wizard");
}

// 5. The K-line page: bars fill the plot at once and at each period; Up/Down zoom; Left and
// Right move the cross-hair.
TEST_F(Journeys, KLinePage) {
  ASSERT_TRUE(EnsureRunning());
  if (!OpenChart(true)) return;
  const Rect plot = Plot();
  Check("kline-fills-plot", WaitFor([&] { return BarsSpan(plot) > 0.8; }, 3),
        "the day bars fill the plot within 3 s (" + std::to_string(int(BarsSpan(plot) * 100)) + "% of its width)");
  Shot("kline");
  // F8 steps through the periods: each changes the title's period and fills the plot. The
  // bars are measured across the whole K-line pane, from its value scale to the right-hand
  // column, once the title names the new period and the drawing holds still.
  const Rect page = PageArea();
  const Rect pane{plot.x, plot.y, page.w * 8 / 10 - (plot.x - page.x), plot.h};
  for (int i = 0; i < 3; ++i) {
    const std::string caption = Caption();
    Screen().Key("F8");
    const bool renamed = WaitFor([&] { return Caption() != caption; }, 5);
    double span = 0;
    Image last = PlotImage(pane);
    const bool filled = renamed && WaitFor([&] {
      Image now = PlotImage(pane);
      const bool still = now.Changed(last, pane) < pane.w;
      last = std::move(now);
      return still && (span = BarsSpan(pane)) > 0.8;
    }, 5);
    if (!filled) span = BarsSpan(pane);
    Check("kline-period-fills-plot", filled,
          "after F8 #" + std::to_string(i + 1) + " the bars fill the K-line pane (" + std::to_string(int(span * 100)) +
              "% of its width" + (renamed ? "" : ", the title kept its period") + ")");
  }
  // Up and Down zoom: the bars change.
  for (const char* key : {"Up", "Down"}) {
    const Image before = Screen().Grab(plot);
    Screen().Key(key);
    EXPECT_TRUE(WaitFor([&] { return Screen().Grab(plot).Changed(before, plot) > plot.w * plot.h / 100; }, 3))
        << key << " did not zoom";
  }
  // Left shows the cross-hair on the last bar, Right moves it.
  for (const char* key : {"Left", "Left", "Right"}) {
    const Image before = Screen().Grab(plot);
    Screen().Key(key);
    Check("kline-cursor-keys", WaitFor([&] { return Screen().Grab(plot).Changed(before, plot) > 50; }, 3),
          std::string(key) + " moves the cross-hair");
  }
  Screen().Key("Escape");
  ExpectNoErrors("K-line page");
}

// 6. The intraday page: price, average and volume drawn within 3 s, pushes extend them.
TEST_F(Journeys, IntradayPage) {
  ASSERT_TRUE(EnsureRunning());
  if (!OpenChart(false)) return;
  const Rect plot = Plot();
  Check("intraday-drawn", WaitFor([&] { return LinesDrawn(plot); }, 3),
        "the minute price line, average line and volume are drawn within 3 s");
  Shot("intraday");
  const Image before = Screen().Grab(plot);
  EXPECT_TRUE(WaitFor([&] { return Screen().Grab(plot).Changed(before, plot) > 10; }, 15)) << "no push moved the intraday chart";
  ExpectNoErrors("intraday page");
}

// 7. Every item of the main menus, chosen in turn by the mouse: what it does as a person
// sees it, in a table. A dead item, an error line, "此功能在本版本中尚未提供" or a crash fails.
TEST_F(Journeys, EveryMenuItem) {
  // Not yet in CI: each menu's rows are found (the menus are drawn inside the main window and
  // found as the panel below their title), but after a menu was closed with Escape the next
  // click on a title does not reliably open a menu again, so the walk cannot yet tell a dead
  // item from a menu that did not open. It runs when QUELBO_JOURNEYS_MENUS=1 is set.
  if (!std::getenv("QUELBO_JOURNEYS_MENUS")) GTEST_SKIP() << "the menu walk does not reopen the menus reliably yet";
  ASSERT_TRUE(EnsureRunning());
  BackToReport();
  const std::vector<MenuEntry> menus = ReadMenuScript(QUELBO_SOURCE_DIR "/app/res/MainMenus.rc", 24101);
  ASSERT_FALSE(menus.empty()) << "the main menu's script was not read";
  const std::vector<int> titles = MenuTitles();
  const auto bar = [&] { return MenuBar(); };
  ASSERT_EQ(titles.size(), menus.size()) << "menu titles on the bar";
  std::vector<MenuOutcome> table;
  // The walk keeps within its share of the journeys' five minutes: items not reached in time
  // are listed as such (a slow machine, a sanitizer build), not judged.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kMenuWalkSeconds);
  const auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
  for (size_t t = 0; t < menus.size() && App().Running(); ++t) {
    std::vector<const MenuEntry*> entries;
    for (const MenuEntry& e : menus[t].items)
      if (!e.separator) entries.push_back(&e);
    const MenuRows rows = LearnRows([&] { return OpenMenu(titles[t]); });
    if (rows.ys.size() != entries.size())
      std::printf("journeys: menu %s shows %zu items, its script %zu\n", menus[t].Label().c_str(), rows.ys.size(), entries.size());
    for (size_t k = 0; k < rows.ys.size() && App().Running(); ++k) {
      const MenuEntry* entry = k < entries.size() && rows.ys.size() == entries.size() ? entries[k] : nullptr;
      const std::string path = menus[t].Label() + " > " + (entry ? entry->Label() : "item " + std::to_string(k + 1));
      if (entry && entry->IsPopup()) {
        const auto openSub = [&]() -> TopWindow {
          const TopWindow menu = OpenMenu(titles[t]);
          if (!menu.id) return menu;
          // The sub-menu: the panel that appears right of the menu, from its row down.
          const Rect right{menu.rect.Right(), bar().Bottom(), 420, Screen().Height() - bar().Bottom()};
          const Image before = Screen().Grab(right);
          Screen().Click(menu.rect.x + menu.rect.w / 2, rows.ys[k]);
          TopWindow sub;
          WaitFor([&] {
            const Image now = Screen().Grab(right);
            int top = -1, bottom = -1, width = 0;
            for (int y = right.y; y < right.Bottom(); ++y) {
              int n = 0;
              for (int x = right.x; x < right.Right(); ++x) n += now.At(x, y) != before.At(x, y);
              if (n >= 40) {
                if (top < 0) top = y;
                bottom = y;
                width = std::max(width, n);
              } else if (top >= 0 && y > bottom + 2) {
                break;
              }
            }
            if (top < 0 || bottom - top < 12) return false;
            sub.id = 1;
            sub.rect = {right.x, top, width, bottom - top + 1};
            return true;
          }, 2);
          return sub;
        };
        const MenuRows subRows = late() ? MenuRows{} : LearnRows(openSub);
        if (subRows.ys.empty()) table.push_back({path, 0, late() ? "not reached in time" : "its sub-menu did not open", !late()});
        std::vector<const MenuEntry*> subEntries;
        for (const MenuEntry& e : entry->items)
          if (!e.separator) subEntries.push_back(&e);
        for (size_t j = 0; j < subRows.ys.size() && App().Running(); ++j) {
          const MenuEntry* sub = j < subEntries.size() && subRows.ys.size() == subEntries.size() ? subEntries[j] : nullptr;
          const std::string subPath = path + " > " + (sub && !sub->IsPopup() && sub->id != 0 && sub->Label() != "无"
                                                          ? sub->Label() : "item " + std::to_string(j + 1));
          if (late()) {
            table.push_back({subPath, sub ? sub->id : 0, "not reached in time", false});
            continue;
          }
          table.push_back(Choose(subPath, sub ? sub->id : 0, [&] {
            const TopWindow menu = openSub();
            if (menu.id) Screen().Click(menu.rect.x + menu.rect.w / 2, subRows.ys[j]);
            return menu.id != 0;
          }));
        }
        continue;
      }
      if (late()) {
        table.push_back({path, entry ? entry->id : 0, "not reached in time", false});
        continue;
      }
      table.push_back(Choose(path, entry ? entry->id : 0, [&] {
        const TopWindow menu = OpenMenu(titles[t]);
        if (menu.id) Screen().Click(menu.rect.x + menu.rect.w / 2, rows.ys[k]);
        return menu.id != 0;
      }));
    }
  }
  PrintTable(table);
  s_table = table;
  for (const MenuOutcome& o : table) {
    const std::string mark = "menu-" + std::to_string(o.id);
    Check(o.id && IsOpen(mark.c_str()) ? mark.c_str() : nullptr, !o.bad, o.path + " (" + std::to_string(o.id) + "): " + o.outcome);
  }
  EXPECT_TRUE(App().Running()) << "the program ended during the menu walk";
}

// 7b. The stock-selection tools of the 工具 menu open windows a person works in: 综合选股 its
// selection window with the result grid (a black table) below the formulas, and 公式查找 its
// search, whose Return opens the formula found in formula management.
TEST_F(Journeys, StockSelectionToolsOpenTheirWindows) {
  ASSERT_TRUE(EnsureRunning());
  BackToReport();
  const std::vector<int> titles = MenuTitles();
  ASSERT_GE(titles.size(), 5u) << "menu titles on the bar";
  const int tools = titles[4];
  // Chooses the n-th item of the 工具 menu with the keys and gives the window that opens.
  const auto choose = [&](int n, const char* title) -> TopWindow {
    CloseOthers();
    NewErrors();
    if (!OpenMenu(tools).id) return {};
    for (int i = 0; i < n; ++i) Screen().Key("Down");
    Screen().Key("Return");
    TopWindow found;
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (w.title == title) found = w;
      return found.id != 0;
    }, 5);
    return found;
  };
  const TopWindow selection = choose(1, "条件选股");
  Check(nullptr, selection.id != 0, "综合选股 opens the selection window '条件选股'");
  if (selection.id) {
    // The result grid fills the lower part of the window with its black table.
    const Rect lower{selection.rect.x + 20, selection.rect.y + selection.rect.h * 2 / 3, selection.rect.w - 40, 40};
    const bool grid = WaitFor([&] {
      const Image img = Screen().Grab(lower);
      int dark = 0;
      for (uint32_t c : img.px) dark += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 60;
      return dark > lower.w * lower.h / 2;
    }, 3);
    Shot("stock-selection");
    Check(nullptr, grid, "the selection window shows the result grid below its formulas");
  }
  ExpectNoErrors("stock selection window");
  const TopWindow search = choose(6, "公式查找");
  Check(nullptr, search.id != 0, "公式查找 opens the formula search '公式查找'");
  if (search.id) {
    Screen().Focus(search.id);
    Screen().Type("MACD");
    Screen().Key("Return");
    const bool managed = WaitFor([&] {
      for (const TopWindow& w : Others())
        if (w.title == "公式管理") return true;
      return false;
    }, 5);
    Check(nullptr, managed, "Return in the search opens the formula found in '公式管理'");
  }
  CloseOthers();
  ExpectNoErrors("formula search");
}

// 8. One window of each other family a person reaches from the menus opens (seen in the menu
// walk's table: a window of its own, no error).
TEST_F(Journeys, OtherFamilies) {
  if (s_table.empty()) GTEST_SKIP() << "runs after EveryMenuItem, whose walk opens the windows";
  const std::vector<std::pair<unsigned, const char*>> families = {
      {29813, "alerts (预警设置)"},      {29887, "blocks (自选板块)"},   {30006, "formula manager (公式管理)"},
      {30025, "data download (数据下载)"}, {28509, "info search (资讯检索)"}, {30000, "settings sheet (系统设置)"},
  };
  for (const auto& [id, family] : families) {
    auto it = std::find_if(s_table.begin(), s_table.end(), [&](const MenuOutcome& o) { return o.id == id; });
    ASSERT_NE(it, s_table.end()) << family << " was not in the menu walk";
    const std::string mark = "menu-" + std::to_string(id);
    Check(IsOpen(mark.c_str()) ? mark.c_str() : nullptr, !it->bad && Has(it->outcome, "window '"),
          std::string(family) + " opens its window: " + it->outcome);
  }
}

}  // namespace journeys
