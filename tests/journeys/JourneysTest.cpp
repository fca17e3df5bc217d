// The journeys of a new user through the running program: quelbo-sim and quelbo started as
// scripts/start.sh starts them, the SDL backend on a private X server, keys and clicks given
// through XTEST, and every verdict taken from what a person sees: the top-level windows and
// their titles, the screen's pixels, the clipboard after a copy the user makes, the run log.
// Steps that guard a fault still open name it (see OpenFaults.cpp).
#include <algorithm>
#include <deque>
#include <unistd.h>
#include <cctype>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "Journey.h"
#include "MenuScript.h"

namespace journeys {
namespace {


std::string Join(const std::vector<std::string>& v, const char* sep = ", ") {
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : sep) + s;
  return out;
}

// The ink of a text cell as a picture: the pixels far from the cell's most common colour (at
// least half as far as the farthest, whatever the two colours are), less the lines that cross
// the whole cell (a focus frame), cropped to their extent; "" for an empty cell.
std::string InkPicture(const Image& img, const Rect& cell) {
  std::map<uint32_t, int> counts;
  for (int y = cell.y; y < cell.Bottom(); ++y)
    for (int x = cell.x; x < cell.Right(); ++x) ++counts[img.At(x, y)];
  if (counts.empty()) return {};
  const uint32_t bg = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  const auto distance = [&](uint32_t c) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(int((c >> shift) & 0xFF) - int((bg >> shift) & 0xFF));
    return d;
  };
  int farthest = 0;
  for (int y = cell.y; y < cell.Bottom(); ++y)
    for (int x = cell.x; x < cell.Right(); ++x) farthest = std::max(farthest, distance(img.At(x, y)));
  if (farthest == 0) return {};
  std::vector<std::vector<bool>> ink(size_t(cell.h), std::vector<bool>(size_t(cell.w)));
  for (int y = 0; y < cell.h; ++y)
    for (int x = 0; x < cell.w; ++x) ink[size_t(y)][size_t(x)] = 2 * distance(img.At(cell.x + x, cell.y + y)) >= farthest;
  for (int y = 0; y < cell.h; ++y)
    if (std::count(ink[size_t(y)].begin(), ink[size_t(y)].end(), true) * 10 >= cell.w * 9)
      ink[size_t(y)].assign(size_t(cell.w), false);
  for (int x = 0; x < cell.w; ++x) {
    int n = 0;
    for (int y = 0; y < cell.h; ++y) n += ink[size_t(y)][size_t(x)];
    if (n * 10 >= cell.h * 9)
      for (int y = 0; y < cell.h; ++y) ink[size_t(y)][size_t(x)] = false;
  }
  int x0 = cell.w, x1 = -1, y0 = cell.h, y1 = -1;
  for (int y = 0; y < cell.h; ++y)
    for (int x = 0; x < cell.w; ++x)
      if (ink[size_t(y)][size_t(x)]) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  if (x1 < 0) return {};
  std::string picture = std::to_string(x1 - x0 + 1) + "x" + std::to_string(y1 - y0 + 1) + ":";
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) picture += ink[size_t(y)][size_t(x)] ? '#' : '.';
  return picture;
}

}  // namespace

struct MenuOutcome {
  std::string path;
  unsigned id = 0;
  std::string outcome;
  bool bad = false;
  bool greyed = false;  // could not be chosen where it was tried
  // Greyed, or chosen without anything to see: an item of the chart pages, tried there next.
  bool elsewhere = false;
  // Where its time went: opening its menu down to it, seeing what it does, closing what it
  // opened, and the way back to the page the walk runs on.
  double open = 0, verdict = 0, closing = 0, back = 0;
  // Where the item stands, to try it again elsewhere.
  std::vector<int> place;  // the title's x, then the rows' ys down to the item's menu
  char key = 0;
  int y = 0;
  const std::vector<MenuEntry>* script = nullptr;  // the item's menu as its script has it
  static MenuOutcome Of(std::string path, unsigned id, std::string outcome, bool bad) {
    MenuOutcome o;
    o.path = std::move(path), o.id = id, o.outcome = std::move(outcome), o.bad = bad;
    return o;
  }
};

// Where a menu level stands: the title it hangs from and the rows clicked down to it.
struct MenuPlace {
  int titleX = 0;
  std::vector<int> ys;
  char key = 0;  // the title's letter: Alt and it open the menu
  const std::vector<MenuEntry>* script = nullptr;  // the menu there as its script has it
};

// The letter after "&" in a title, upper case.
char Mnemonic(const std::string& text) {
  const size_t at = text.find('&');
  return at != std::string::npos && at + 1 < text.size() ? char(std::toupper(static_cast<unsigned char>(text[at + 1]))) : 0;
}

// Items not chosen: they end the program or its session.
const std::map<unsigned, const char*> kNotChosen = {
    {57665, "exits the program"},
    {30005, "ends the session with the server"},
};
// Rows the program puts in that are not chosen here, by their place in the menus: the looks
// other than the one in force recolour or resize every page, or open another page, for the rest
// of the walk, whose menus are then read on other faces; LooksJourneys chooses them and takes
// them back.
const std::map<std::string, const char*> kNotChosenAt = {
    {"配色方案 > row 1 (put in at run time)", "a colour scheme, chosen and taken back in LooksJourneys"},
    {"配色方案 > row 2 (put in at run time)", "a colour scheme, chosen and taken back in LooksJourneys"},
    {"字体风格 > row 1 (put in at run time)", "a font style, chosen and taken back in LooksJourneys"},
    {"字体风格 > row 2 (put in at run time)", "a font style, chosen and taken back in LooksJourneys"},
    {"界面风格 > row 2 (put in at run time)", "a page style, chosen and taken back in LooksJourneys"},
    {"界面风格 > row 3 (put in at run time)", "a page style, chosen and taken back in LooksJourneys"},
};

// Items chosen whose effect needs what a new installation does not hold; the reason stands in
// the table in place of a verdict.
const std::map<unsigned, const char*> kNothingToDo = {
    {57649, "arranges the minimised page windows, and none is"},
    {57669, "the pointer becomes the help pointer for the next click, which no screenshot shows"},
    // The first row of each list of looks stands where the script has its heading: the look in
    // force in a new installation, which chosen again changes nothing.
    {28879, "the colour scheme in force (缺省), chosen again"},
    {28878, "the font style in force (缺省), chosen again"},
    {30450, "opens the customer-service address in the user's own web browser, outside the program (on a "
            "desktop without one, the program's browser page shows it)"},
    // A block category file that a new installation does not hold leaves its placeholder "无",
    // whose command does nothing (what else shows meanwhile is the pushes' doing).
    {41223, "stands for the block categories of block.1, which this installation does not hold"},
    {41224, "stands for the block categories of block.2, which this installation does not hold"},
    {41225, "stands for the block categories of block.3, which this installation does not hold"},
    {30021, "asks the update address the installation names (VersionInfo VerURL), which a test machine does not "
            "reach; a check that gets no answer says nothing"},
};

// Rows the program puts in (no command in the script) whose effect a new installation does not
// show, by their place in the menus.
const std::map<std::string, const char*> kNothingToDoAt = {
    {"界面风格 > row 1 (put in at run time)",
     "the page style in force in a new installation (缺省): chosen again, it changes nothing"},
    // The simulator's 沪深资讯 > 公司公告 > 今日公告 (市场要闻;info): the saved market commentary, in
    // the live-commentary window that the start's pushes already show with the same items
    // (without saved items a message box says so).
    {"资讯(I) > row 2 (put in at run time) > row 1 (put in at run time) > row 1 (put in at run time)",
     "the saved market commentary, which the live-commentary window already shows"},
};

// The installation's settings files and their contents: an item that only changes a setting
// for later (what the next start or the next page shows) writes it there.
std::map<std::string, std::string> SettingsFiles(const std::string& home) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(home + "/Setting", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out[it->path().filename().string()] = text.str();
  }
  return out;
}

// Items that show a tool window and hide it again when chosen again: the drawing tool bar.
const std::set<unsigned> kShownAndHidden = {29797};

// Items whose change a person takes back with a key once seen: full screen leaves with
// Alt+Enter, as its notice says.
const std::map<unsigned, std::pair<const char*, const char*>> kUndoKeys = {
    {29996, {"Return", "alt"}},
};

// Run-log lines in the error form that only tell a background job's course (its thread made,
// its calculation begun or ended): what a person sees of a report being computed, no fault.
bool IsJobEvent(const std::string& line) {
  if (line.find("FormulaCalc") == std::string::npos) return false;
  for (const char* event : {"创建计算线程", "开始计算", "计算终止", "计算完成"})
    if (line.find(event) != std::string::npos) return true;
  return false;
}

// The commentary pop-ups' places: they come and go of their own, over whatever page.
std::vector<Rect> PopupPlaces(const std::vector<TopWindow>& windows) {
  std::vector<Rect> out;
  for (const TopWindow& w : windows)
    if (IsCommentaryPopup(w)) out.push_back(w.rect);
  return out;
}

// A picture with the places blanked, so that two pictures compare on what lies beside them.
Image Without(Image img, const std::vector<Rect>& places) {
  for (const Rect& r : places)
    for (int y = std::max(img.rect.y, r.y); y < std::min(img.rect.Bottom(), r.Bottom()); ++y)
      for (int x = std::max(img.rect.x, r.x); x < std::min(img.rect.Right(), r.Right()); ++x)
        img.px[size_t(y - img.rect.y) * size_t(img.rect.w) + size_t(x - img.rect.x)] = 0;
  return img;
}

// Items whose whole effect is drawn in a small part of the page, below the share of it that a
// push of prices may change: the Hong Kong broker-name items write the right-hand column's
// broker queue by name or by code.
const std::set<unsigned> kQueueItems = {29988, 29989, 29990};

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

  // Opens the menu levels down to a place, as a person does: a click on the title, then on
  // each row that leads to a sub-menu; the innermost menu's rectangle (empty when one did not
  // open). `last` takes that menu's picture.
  Rect OpenPlace(const MenuPlace& place, Image* last = nullptr);
  // Closes what a menu walk left open: Escape for each sub-menu and the menu.
  void CloseMenus(size_t levels);
  int m_lastTitleX = 0;  // the title whose menu was opened last
  // The windows of the menus OpenPlace opened (each menu level is an untitled top-level window
  // of its own): one still closing after the click on its row is no window the item opened.
  std::set<unsigned long> m_menuWindows;
  // Whether a new window is a menu: untitled, and its pixels a menu's face that fills it.
  bool IsMenuWindow(const TopWindow& w);
  // Waits for the menus' windows to go once their menus closed: a window still listed would be
  // given the Escape that closes what an item opened, which would reach the page beneath.
  void WaitForMenusGone();
  // Walks every row of the menu at a place (sub-menus in turn), appending a verdict per item.
  void WalkMenu(const MenuPlace& place, const std::string& path, const std::vector<MenuEntry>* script,
                std::vector<MenuOutcome>& table);
  // Chooses the item at row y of the menu at a place and sees what it does; everything it
  // opened is closed again and the page it started on is shown again (`back`).
  MenuOutcome ChooseItem(const MenuPlace& place, int y, const std::string& path, unsigned id,
                         const std::function<void()>& back);
  MenuOutcome Try(const MenuPlace& place, int y, const std::string& path, unsigned id,
                  const std::function<void()>& back);
  // What brings back the page a walk runs on after an item took the program elsewhere.
  std::function<void()> m_back;
  // When not empty, the walk chooses only these items (and opens only the sub-menus that hold
  // one).
  std::set<unsigned> m_only;
  // Items the walk leaves to another run.
  std::set<unsigned> m_skip;
  // The walk is in a sub-menu the program filled with a list: its first row is chosen.
  bool m_listFirstOnly = false;
  void PrintTable(const std::vector<MenuOutcome>& table);
  static std::vector<MenuOutcome> s_table;
  static bool IsWizard(const TopWindow& w);

  // The codes of the report's first rows, read one by one as a person copies them: a click on
  // the row, then Ctrl+C.
  std::vector<std::string> FirstCodes(int n) {
    // The rows stand where they stood for the first: the report is found once.
    const ReportLayout l = Layout();
    std::vector<std::string> codes;
    for (int i = 0; i < n; ++i) codes.push_back(ClickRow(i, l));
    return codes;
  }

  // The pictures of the code cells of the report's first rows, read off the screen in one look,
  // as a person reads down the column: each cell's ink cropped to its extent, so that a code
  // shows as the same picture in any row and in any colours (the focused row, a push's
  // flash), and two codes as two pictures. Rows that changed places change the list.
  std::vector<std::string> CodePictures(int n, const ReportLayout& l) {
    std::vector<std::string> out;
    if (l.columns.size() < 3) return out;
    // The codes stand at the left of their column, close to the narrow column before it (the
    // info mines' marks, at its middle).
    const int left = l.columns[0] + (l.columns[1] - l.columns[0]) / 3, right = (l.columns[1] + l.columns[2]) / 2;
    const Image img = Screen().Grab({left, l.RowY(0) - 8, right - left, l.RowY(n - 1) - l.RowY(0) + 16});
    for (int r = 0; r < n; ++r) out.push_back(InkPicture(img, {left, l.RowY(r) - 8, right - left, 16}));
    return out;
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
      WaitFor([&] { return DrawnShare({page.x, page.y + 32, page.w / 3, 200}) > 0.05; }, kPatience);
      CloseOthers();
      s_reportCaption = Caption();
    }
    CloseOthers();
    for (int i = 0; i < 3 && !IsReport(); ++i) {
      // Escape leaves a page for the one it came from; on another market's report it does
      // nothing, and the market tab takes the person back.
      const std::string left = Caption();
      FocusMain();
      Screen().Key("Escape");
      // The next Escape only once this one has surely done what it does.
      WaitFor([&] { return Caption() != left; }, kRetryPatience);
      if (Caption() == left) break;
      WaitFor([&] { return IsReport(); }, 1);
    }
    if (!IsReport()) {
      CloseOthers();
      // The first market tab at the bottom of a report page.
      const ReportLayout l = Layout();
      if (!l.tabs.empty()) {
        Screen().Click(l.tabs.front(), l.tabY);
        WaitFor([&] { return IsReport(); }, kPatience);
      }
    }
  }

  // Clicks a row of the report (it becomes the focused row) and copies its code.
  // A commentary pop-up that arrives meanwhile takes the program's focus: it is closed and the
  // row clicked again.
  std::string ClickRow(int row) { return ClickRow(row, Layout()); }
  std::string ClickRow(int row, const ReportLayout& l) {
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

bool Vivid(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  return hi >= 150 && hi - lo >= 100;
}

}  // namespace

namespace {

// Whether an item is one of the ids, or a sub-menu that holds one.
bool Holds(const MenuEntry& e, const std::set<unsigned>& ids) {
  if (!e.IsPopup()) return ids.count(e.id) > 0;
  return std::any_of(e.items.begin(), e.items.end(), [&](const MenuEntry& i) { return Holds(i, ids); });
}

void CollectIds(const std::vector<MenuEntry>& entries, std::set<unsigned>& ids) {
  for (const MenuEntry& e : entries) {
    if (e.id) ids.insert(e.id);
    CollectIds(e.items, ids);
  }
}

// Whether a window holds a menu's face found on the pixels: the face lies within it, and it
// reaches little beyond the face (its border, the icon column, the title's pressed button).
bool HoldsFace(const Rect& w, const Rect& face) {
  return face.w > 0 && w.x <= face.x + 6 && w.y <= face.y + 6 && w.Right() >= face.Right() - 6 &&
         w.Bottom() >= face.Bottom() - 6 && face.x - w.x <= 40 && face.y - w.y <= 40 &&
         w.Right() - face.Right() <= 40 && w.Bottom() - face.Bottom() <= 40;
}

// The items a walk chooses in the menus: every command but the placeholders that the program
// replaces, each with its place in the menus.
void ItemsToChoose(const std::vector<MenuEntry>& entries, const std::string& path,
                   std::map<unsigned, std::string>& items) {
  for (const MenuEntry& e : entries) {
    const std::string here = path.empty() ? e.Label() : path + " > " + e.Label();
    if (e.IsPopup()) ItemsToChoose(e.items, here, items);
    else if (e.id && !IsPlaceholder(e)) items.emplace(e.id, here);
  }
}

}  // namespace

Rect Journeys::OpenPlace(const MenuPlace& place, Image* last) {
  Rect panel{};
  const Rect bar = MenuBar();
  const int bottom = Screen().Height();
  const auto below = [&](int x, int y) {
    const int x0 = std::max(0, x);
    return Rect{x0, y, std::min(Screen().Width(), x0 + 760) - x0, bottom - y};
  };
  // The menu fades in under its title; a click on the title while it fades is not taken for
  // another, so a menu that did not come is looked for again after one more click only. That
  // click comes once the program has rested from the first without showing a menu: it took
  // the click and opened nothing (a click lost after an item that laid out the main window
  // again, as 主工具条), and a person clicks again then rather than half a minute later.
  const std::vector<TopWindow> before = Others();
  std::vector<Rect> levels;
  for (int attempt = 0; attempt < 2 && !panel.w; ++attempt) {
    if (attempt) {
      std::printf("journeys: a click on the title opened no menu; clicked again\n");
      Shot("menu-came-late");
      CloseMenus(0);
    }
    m_lastTitleX = place.titleX;
    Screen().Click(place.titleX, bar.y + bar.h / 2);
    RestWatch rest(App().Pid());
    const auto opensNothing = [&] { return attempt == 0 && rest.Rested(2); };
    panel = WaitForMenu(Screen(), below(place.titleX - 120, bar.Bottom()), place.titleX + 20, bar.Bottom() + 40,
                        kPatience, opensNothing);
  }
  for (size_t i = 0; i < place.ys.size() && panel.w; ++i) {
    // A sub-menu opens right of its row when the pointer rests on the row, its first row
    // beside it, as a person opens it; a click opens it at once but chooses its first row,
    // which hides the menu's face there.
    const int x = panel.Right() + 24, y = place.ys[i];
    const Rect area = below(panel.Right() - 4, bar.Bottom());
    Screen().MoveTo(panel.x + panel.w / 2, y);
    Rect sub = WaitForMenu(Screen(), area, x, y, kRetryPatience / 2);
    if (!sub.w) {
      Screen().Click(panel.x + panel.w / 2, y);
      for (int dy : {0, 22, 44})
        if (!sub.w) sub = WaitForMenu(Screen(), area, x, y + dy, dy ? 0.3 : 2);
    }
    levels.push_back(panel);
    panel = sub;
  }
  // A menu fades in: it is read once it holds still.
  if (panel.w) {
    Image now = StillPicture(Screen(), panel, kPatience);
    if (last) *last = std::move(now);
    // The menus' own windows stand where their faces were found.
    levels.push_back(panel);
    for (const TopWindow& w : NewSince(before))
      if (w.title.empty() && std::any_of(levels.begin(), levels.end(), [&](const Rect& r) { return HoldsFace(w.rect, r); }))
        m_menuWindows.insert(w.id);
  }
  return panel;
}

bool Journeys::IsMenuWindow(const TopWindow& w) {
  if (!w.title.empty()) return false;
  if (m_menuWindows.count(w.id)) return true;
  if (w.rect.w < 40 || w.rect.h < 15) return false;
  const Image img = Screen().Grab({w.rect.x - 8, w.rect.y - 8, w.rect.w + 16, w.rect.h + 16});
  // A menu's face is grey; a chart's data tip (the pointer rested on a chart) is light yellow.
  std::map<uint32_t, int> counts;
  for (int y = w.rect.y; y < w.rect.Bottom(); y += 2)
    for (int x = w.rect.x; x < w.rect.Right(); x += 2) ++counts[img.At(x, y)];
  const uint32_t face =
      std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  if (std::abs(int((face >> 16) & 0xFF) - int(face & 0xFF)) > 16) return false;
  // Right of the icon column, on the first row's face, or on the second's: a sub-menu that a
  // click opened has its first row chosen, drawn in the highlight's colour.
  for (int dy : {12, 34}) {
    const Rect r = MenuFace(img, w.rect.x + 30, w.rect.y + dy);
    if (r.w && HoldsFace(w.rect, r)) return true;
  }
  return false;
}

void Journeys::WaitForMenusGone() {
  WaitFor([&] {
    const std::vector<TopWindow> now = Others();
    std::erase_if(m_menuWindows, [&](unsigned long id) {
      return std::none_of(now.begin(), now.end(), [&](const TopWindow& w) { return w.id == id; });
    });
    return m_menuWindows.empty();
  }, kRetryPatience);
}

void Journeys::CloseMenus(size_t levels) {
  // One Escape for each open menu. The last leaves the menu bar holding its title for the
  // keys; the next click anywhere lets it go, so no further Escape is given, which the page
  // beneath would take as its own.
  for (size_t i = 0; i < levels + 1; ++i) Screen().Key("Escape");
  const Rect bar = MenuBar();
  const Rect below{0, bar.Bottom(), Screen().Width(), Screen().Height() - bar.Bottom()};
  WaitFor([&] { return MenuFace(Screen().Grab(below), m_lastTitleX + 20, bar.Bottom() + 40).w == 0; }, kRetryPatience);
  WaitForMenusGone();
  // The menu bar lets its title go at a click on the drawn caption, where a click does nothing
  // else: the Escape or typing of the way back then reaches the page, not the bar.
  const Rect caption = CaptionRect();
  Screen().Click(caption.x + caption.w / 2, caption.y + caption.h / 2);
}

void Journeys::WalkMenu(const MenuPlace& place, const std::string& path, const std::vector<MenuEntry>* script,
                        std::vector<MenuOutcome>& table) {
  Image img;
  // A commentary pop-up that comes while the menus open takes the activation, and the menus
  // close with it: the pop-ups are closed first, and a menu that did not open is opened again.
  Rect panel{};
  for (int attempt = 0; attempt < 2 && !panel.w && App().Running(); ++attempt) {
    if (attempt) CloseMenus(place.ys.size());
    CloseOthers();
    panel = OpenPlace(place, &img);
  }
  if (!panel.w) {
    CloseMenus(place.ys.size());
    std::printf("journeys: %s: the menu did not open\n", path.c_str());
    Shot("menu-did-not-open");
    table.push_back(MenuOutcome::Of(path, 0, "the menu did not open", true));
    return;
  }
  std::vector<PanelRow> rows = ReadPanelRows(img, panel);
  // A row that shows only its sub-menu's arrow is one the busy program had not yet drawn
  // whole: the menu is read again.
  const auto halfDrawn = [&] { return std::any_of(rows.begin(), rows.end(), [](const PanelRow& r) { return r.halfDrawn; }); };
  for (int again = 0; again < 3 && halfDrawn(); ++again) {
    Settle(0.5);
    img = StillPicture(Screen(), panel, kPatience);
    rows = ReadPanelRows(img, panel);
  }
  // The markets' items (of 系统) come after the page shows, as the markets arrive: a menu of
  // them that does not yet hold every row its script has before the rows the program puts in
  // is opened again until it does, as a person who misses an item looks again. (Other menus
  // differ from their scripts for good: 窗口 loses its first two items.)
  const auto marketItem = [](const MenuEntry& e) { return (e.id >= 31700 && e.id <= 31704) || e.id == 28790; };
  if (script && std::any_of(script->begin(), script->end(), marketItem) && !FollowsScript(*script, rows)) {
    const bool complete = WaitFor([&] {
      CloseMenus(place.ys.size());
      Settle(0.5);
      const Rect again = OpenPlace(place, &img);
      if (!again.w) return false;
      panel = again;
      rows = ReadPanelRows(img, panel);
      return FollowsScript(*script, rows);
    }, kPatience);
    if (!complete) std::printf("journeys: %s: the menu's rows do not follow its script\n", path.c_str());
  }
  std::printf("journeys: %s: %zu rows in the menu at %d,%d %dx%d\n", path.c_str(), rows.size(), panel.x, panel.y,
              panel.w, panel.h);
  if (std::getenv("QUELBO_JOURNEYS_MENU_SHOTS")) img.SavePng(App().OutDir() + "/menu-" + std::to_string(panel.x) + "-" +
                                                             std::to_string(panel.y) + ".png");
  CloseMenus(place.ys.size());
  const std::vector<const MenuEntry*> entries =
      script ? AlignRows(*script, rows) : std::vector<const MenuEntry*>(rows.size(), nullptr);
  int added = 0;
  const bool firstOnly = m_listFirstOnly && !script;
  const size_t tableBefore = table.size();
  MenuPlace at = place;
  at.script = script;
  for (size_t r = 0; r < rows.size() && App().Running(); ++r) {
    if (rows[r].separator) continue;
    if (firstOnly && table.size() > tableBefore) {
      std::printf("journeys: %s: the list's other rows are not chosen\n", path.c_str());
      break;
    }
    const MenuEntry* e = entries[r];
    if (!e) ++added;
    const std::string here = path + " > " + (e ? e->Label() : "row " + std::to_string(added) + " (put in at run time)");
    // A row still drawn without its label after the menu was read again stays in the table.
    if (rows[r].halfDrawn) {
      if (m_only.empty()) table.push_back(MenuOutcome::Of(here, 0, "its row shows only a sub-menu's arrow", true));
      continue;
    }
    if (!m_only.empty() && (!e || !Holds(*e, m_only))) continue;
    if (e && !e->IsPopup() && m_skip.count(e->id)) continue;
    MenuPlace sub = place;
    sub.ys.push_back(rows[r].y);
    if (e && e->IsPopup() && !rows[r].greyed) {
      WalkMenu(sub, here, &e->items, table);
      continue;
    }
    if (rows[r].greyed) {
      MenuOutcome o = MenuOutcome::Of(here, e ? e->id : 0, "greyed", false);
      o.greyed = o.elsewhere = true;
      o.place.push_back(place.titleX);
      o.place.insert(o.place.end(), place.ys.begin(), place.ys.end());
      o.key = place.key;
      o.y = rows[r].y;
      o.script = script;
      std::printf("journeys: %s (%u): greyed\n", here.c_str(), o.id);
      table.push_back(o);
      continue;
    }
    if (!e) {
      // A row the program put in: it leads to a sub-menu when a click opens one.
      const size_t before = table.size();
      MenuOutcome o = ChooseItem(at, rows[r].y, here, 0, m_back);
      if (o.outcome == "a sub-menu") {
        // A list the program fills (the blocks of a category, tens of them): its first row
        // stands for the rest, which its command takes alike.
        m_listFirstOnly = true;
        WalkMenu(sub, here, nullptr, table);
        m_listFirstOnly = false;
        if (table.size() == before) table.push_back(MenuOutcome::Of(here, 0, "its sub-menu is empty", true));
        continue;
      }
      table.push_back(o);
      continue;
    }
    table.push_back(ChooseItem(at, rows[r].y, here, e->id, m_back));
  }
}

MenuOutcome Journeys::ChooseItem(const MenuPlace& place, int y, const std::string& path, unsigned id,
                                 const std::function<void()>& back) {
  MenuOutcome o = Try(place, y, path, id, back);
  std::printf("journeys: %5.1f s (menu %.1f, verdict %.1f, closing %.1f, back %.1f)  %s (%u): %s\n",
              o.open + o.verdict + o.closing + o.back, o.open, o.verdict, o.closing, o.back, path.c_str(), id,
              o.outcome.c_str());
  std::fflush(stdout);
  return o;
}

MenuOutcome Journeys::Try(const MenuPlace& place, int y, const std::string& path, unsigned id,
                          const std::function<void()>& back) {
  MenuOutcome o = MenuOutcome::Of(path, id, "", false);
  o.place.push_back(place.titleX);
  o.place.insert(o.place.end(), place.ys.begin(), place.ys.end());
  o.key = place.key;
  o.y = y;
  o.script = place.script;
  if (auto it = kNotChosen.find(id); it != kNotChosen.end()) {
    o.outcome = std::string("not chosen: ") + it->second;
    return o;
  }
  for (const auto& [at, why] : kNotChosenAt)
    if (!id && path.size() >= at.size() && path.compare(path.size() - at.size(), at.size(), at) == 0) {
      o.outcome = std::string("not chosen: ") + why;
      return o;
    }
  auto mark = std::chrono::steady_clock::now();
  // The time since the last mark, added to a phase.
  const auto phase = [&](double& into) {
    const auto now = std::chrono::steady_clock::now();
    into += std::chrono::duration<double>(now - mark).count();
    mark = now;
  };
  CloseOthers();
  NewErrors();
  const std::vector<TopWindow> before = Others();
  std::string title = Caption();
  const Rect page = PageArea();
  Image shown = Screen().Grab(page);
  Image menu;
  Rect panel = OpenPlace(place, &menu);
  if (!panel.w) {
    // Once more from the page the walk runs on: the item before may have left another.
    CloseMenus(place.ys.size());
    back();
    title = Caption();
    shown = Screen().Grab(page);
    panel = OpenPlace(place, &menu);
  }
  if (!panel.w) {
    CloseMenus(place.ys.size());
    o.outcome = "its menu did not open";
    o.bad = true;
    phase(o.open);
    return o;
  }
  // The item is chosen where the menu shows it now: rows come and go while the program runs (a
  // market's items go while the market is initialised again, and come back). A menu without the
  // item is opened again until it shows it.
  if (place.script && id) {
    const auto rowOf = [&] {
      const std::vector<PanelRow> now = ReadPanelRows(menu, panel);
      const std::vector<const MenuEntry*> entries = AlignRows(*place.script, now);
      for (size_t r = 0; r < now.size(); ++r)
        if (entries[r] && entries[r]->id == id) return now[r].y;
      return -1;
    };
    int at = rowOf();
    if (at < 0)
      WaitFor([&] {
        CloseMenus(place.ys.size());
        Settle(0.5);
        const Rect again = OpenPlace(place, &menu);
        if (again.w) panel = again;
        return again.w && (at = rowOf()) >= 0;
      }, kPatience);
    if (at >= 0) y = o.y = at;
  }
  // A row drawn grey cannot be chosen here.
  const Rect band{panel.x + 2, y - 7, panel.w - 4, 14};
  // The tick stands in the icon column, which the menu's face found on its pixels may leave
  // out at its left.
  const int tickX = std::max(0, panel.x - 28);
  const Rect tick{tickX, band.y, panel.x + 40 - tickX, band.h};
  const Image row = Screen().Grab(tick);
  const std::vector<PanelRow> rows = ReadPanelRows(menu, panel);
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const PanelRow& r) { return std::abs(r.y - y) <= 4; });
  if (at == rows.end() || at->greyed) {
    CloseMenus(place.ys.size());
    o.outcome = at == rows.end() ? "its row is not where it was" : "greyed";
    o.greyed = o.elsewhere = at != rows.end();
    o.bad = !o.greyed;
    phase(o.open);
    return o;
  }
  // A row that leads to a sub-menu (one the program put in) opens it and stays open.
  const Rect right{panel.Right(), panel.y, std::min(300, Screen().Width() - panel.Right()), 40};
  const Image besideBefore = Screen().Grab(right);
  const int cx = panel.x + panel.w / 2;
  const std::map<std::string, std::string> settingsBefore = SettingsFiles(App().Home());
  phase(o.open);
  Screen().Click(cx, y);
  // The pointer leaves the page, as a person's hand does once the choice is made: resting on a
  // chart it would bring up the chart's data tip. A menu that the item opens at the pointer
  // opens where it was clicked or where it went.
  const Rect caption = CaptionRect();
  const int px = caption.x + caption.w / 2, py = caption.y + caption.h / 2;
  Screen().MoveTo(px, py);
  std::vector<std::string> errors;
  std::vector<TopWindow> opened;
  bool moved = false, changed = false, popup = false;
  // A menu the item opened: a sub-menu beside the chosen row (a row put in at run time that
  // leads to one) or a menu at the pointer. The chosen menus' own windows, which may still be
  // closing, are none.
  bool subMenu = false, newMenu = false;
  // A menu the item opens at the pointer (its top left there) stands where the chosen menu
  // stood: it is another menu when its rectangle is not the chosen one's.
  const Rect atPointer{std::max(0, panel.x - 10), std::max(0, y - 560), panel.w + 400, 1120};
  const Rect queue{page.Right() - 200, page.y + 320, 200, 180};
  const auto look = [&] {
    for (const std::string& e : NewErrors())
      if (!IsJobEvent(e)) errors.push_back(e);
    opened.clear();
    subMenu = newMenu = false;
    // What the menus cover is no change of the page: the chosen menu stays open over it while
    // a sub-menu the item opened stands beside it.
    std::vector<Rect> menus;
    for (const TopWindow& w : Others())
      if (m_menuWindows.count(w.id)) menus.push_back(w.rect);
    for (const TopWindow& w : NewSince(before)) {
      if (IsCommentaryPopup(w) || m_menuWindows.count(w.id)) continue;
      if (IsMenuWindow(w)) {
        // A sub-menu opens right of its menu, or left of it where the screen ends.
        (std::abs(w.rect.x - panel.Right()) <= 8 || std::abs(w.rect.Right() - panel.x) <= 8 ? subMenu : newMenu) = true;
        menus.push_back(w.rect);
        continue;
      }
      opened.push_back(w);
    }
    moved = Caption() != title;
    std::vector<Rect> popups = PopupPlaces(before);
    for (const Rect& r : PopupPlaces(Others())) popups.push_back(r);
    popups.insert(popups.end(), menus.begin(), menus.end());
    const Image was = Without(shown, popups);
    const auto changes = [&](const Rect& r) { return Without(Screen().Grab(r), popups).Changed(was, r); };
    // Pushes rewrite the prices all over a report and the last bars of a chart while the walk
    // looks: a change of the page is one of its frame (the header line, the codes and names or
    // the value scale at its left), or of most of it (seen on lines across it). Only these
    // parts are grabbed: the walk looks many times a second while the program works.
    const Rect header{page.x, page.y, page.w, 26}, left{page.x, page.y + 26, 230, page.h - 26};
    int across = 0;
    for (int k = 1; k <= 9; k += 2) across += changes({page.x, page.y + page.h * k / 10, page.w, 4});
    changed = changes(header) + changes(left) > 600 || across > page.w * 4 * 5 / 4 ||
              (kQueueItems.count(id) && changes(queue) > queue.w * queue.h / 20);
    const Rect other = MenuFace(Screen().Grab(atPointer), cx + 24, y + 10);
    popup = other.w && (other.x != panel.x || other.y != panel.y || other.w != panel.w || other.h != panel.h);
    const Rect parked{std::max(0, px - 20), py, 420, 600};
    popup = popup || newMenu || MenuFace(Screen().Grab(parked), px + 24, py + 10).w > 0;
    return !opened.empty() || moved || changed || popup || subMenu || !errors.empty() || !App().Running();
  };
  // An item that ticks a setting shows its tick changed when the menu is opened again; it is
  // chosen again to put the setting back. A menu that does not stand where it stood (a window
  // came meanwhile) is not read.
  bool tickLooked = false;
  const auto tickChanged = [&] {
    tickLooked = true;
    Image now;
    const Rect again = OpenPlace(place, &now);
    // The same menu (another page's menu holds other rows) with the row's tick changed.
    if (again.w && again.x == panel.x && again.y == panel.y && again.h == panel.h &&
        Screen().Grab(tick).Changed(row, tick) > 8) {
      Screen().Click(panel.x + panel.w / 2, y);
      return true;
    }
    CloseMenus(place.ys.size());
    return false;
  };
  // What shows at once ends the wait. An item that shows nothing within a moment may only tick
  // a setting: its tick is looked at then, before the longer wait for a window that a loaded
  // machine makes late, which only a dead item waits out.
  bool ticked = false;
  // Nothing shown yet: waits while the program is at work (within the patience a loaded machine
  // needs), until its window thread has rested a second (RestWatch); what the choice does shows
  // by then, but for an answer of the server, which the second look after the tick waits for.
  const auto chosen = std::chrono::steady_clock::now();
  const auto lookUntilRested = [&](double atLeast, double seconds, pid_t server) {
    RestWatch rest(App().Pid(), server);
    return WaitFor([&] { return look() || rest.Rested(atLeast); }, seconds) && look();
  };
  bool seen = lookUntilRested(1.5, kPatience, -1);
  if (!seen && App().Running()) {
    ticked = tickChanged();
    // The second look waits for an answer of the server: it ends once the program and the
    // simulator have both rested a second after the tick's look, three seconds after the
    // choice at the least. A request answered is being made, or shown, by then; one still
    // waiting for its turn on a loaded machine keeps the simulator runnable.
    const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - chosen).count();
    seen = !ticked && lookUntilRested(3 - since, kPatience, App().SimPid());
  }
  if (seen) {
    // What it opened is given a moment to settle (a second window, an error line after it).
    Settle(0.3);
    look();
  }
  // Each item's screen, to see what the walk saw (QUELBO_JOURNEYS_MENU_SHOTS=1).
  if (std::getenv("QUELBO_JOURNEYS_MENU_SHOTS")) Shot("item-" + std::to_string(id));
  if (!App().Running()) {
    o.outcome = "the program ended";
    o.bad = true;
    phase(o.verdict);
    return o;
  }
  // A sub-menu's window beside the row tells it, whatever the page beneath did meanwhile (a
  // row that opens a sub-menu carries out nothing).
  if (opened.empty() && !moved && errors.empty() &&
      (subMenu || (!changed && Screen().Grab(right).Changed(besideBefore, right) > right.w * right.h / 4))) {
    phase(o.verdict);
    CloseMenus(place.ys.size() + 1);
    o.outcome = "a sub-menu";
    phase(o.closing);
    return o;
  }
  if (popup && opened.empty() && !moved) {
    o.outcome += "a menu at the pointer ";
    Screen().Key("Escape");
  }
  for (const TopWindow& w : opened) o.outcome += "window '" + w.title + "' ";
  if (moved) o.outcome += "another page ";
  else if (changed && opened.empty()) o.outcome += "the page changed ";
  if (ticked || (!tickLooked && opened.empty() && !moved && !popup && tickChanged())) o.outcome += "its tick changed ";
  // A setting kept for later: it is put back as a tick is, by choosing the item again.
  if (o.outcome.empty() && errors.empty() && SettingsFiles(App().Home()) != settingsBefore) {
    o.outcome = "its setting written ";
    Image again;
    const Rect menuAgain = OpenPlace(place, &again);
    if (menuAgain.w && menuAgain.x == panel.x && menuAgain.y == panel.y) Screen().Click(cx, y);
    else CloseMenus(place.ys.size());
  }
  if (auto it = kNothingToDo.find(id); it != kNothingToDo.end() && o.outcome.empty() && errors.empty())
    o.outcome = std::string("nothing to see: ") + it->second;
  for (const auto& [at, why] : kNothingToDoAt)
    if (!id && path.size() >= at.size() && path.compare(path.size() - at.size(), at.size(), at) == 0 &&
        o.outcome.empty() && errors.empty())
      o.outcome = std::string("nothing to see: ") + why;
  if (o.outcome.empty() && errors.empty()) {
    o.outcome = "nothing visible";
    o.bad = o.elsewhere = true;
  }
  for (const std::string& e : errors) {
    o.outcome += "| " + e + " ";
    o.bad = true;
  }
  phase(o.verdict);
  WaitForMenusGone();
  // An untitled window the item opened draws over the screen (the screenshot's capture): it
  // is given its Escape once the program has rested from making it, as a person looks at it
  // first. Given while it still started, the Escape left the next click lost, and the click
  // on the next item's row with it.
  if (std::any_of(opened.begin(), opened.end(), [](const TopWindow& w) { return w.title.empty(); })) {
    RestWatch rest(App().Pid());
    WaitFor([&] { return rest.Rested(1); }, kRetryPatience);
  }
  // A tool window that its item shows and hides is hidden by choosing the item again, as a
  // person hides it (it takes no Escape and has no close box).
  if (kShownAndHidden.count(id) && !opened.empty()) {
    Image again;
    const Rect menuAgain = OpenPlace(place, &again);
    if (menuAgain.w && menuAgain.x == panel.x && menuAgain.y == panel.y) Screen().Click(cx, y);
    else CloseMenus(place.ys.size());
    const bool hidden = WaitFor([&] {
      const std::vector<TopWindow> now = NewSince(before);
      return std::all_of(now.begin(), now.end(), IsCommentaryPopup);
    }, kPatience);
    if (!hidden) o.outcome += "(chosen again, it left its window open) ";
    o.bad = o.bad || !hidden;
  }
  if (!CloseOthers()) {
    // Named with its place, so that a window that comes of its own (at start, on a busy
    // machine) is told from one the item opened.
    std::string left;
    for (const TopWindow& w : Others())
      left += " '" + w.title + "' at " + std::to_string(w.rect.x) + "," + std::to_string(w.rect.y) + " " +
              std::to_string(w.rect.w) + "x" + std::to_string(w.rect.h);
    o.outcome += "(a window stayed open after Escape and its close box:" + left + ") ";
    o.bad = true;
  }
  if (auto it = kUndoKeys.find(id); it != kUndoKeys.end()) {
    FocusMain();
    Screen().Key(it->second.first, {it->second.second});
    WaitFor([&] { return Caption() == title; }, kPatience);
  }
  phase(o.closing);
  back();
  phase(o.back);
  return o;
}

void Journeys::PrintTable(const std::vector<MenuOutcome>& table) {
  // The seconds are the item's last try's: its menu, its verdict, closing what it opened, and
  // the way back.
  std::printf("\n%-44s %6s  %-23s  %s\n", "menu item", "id", "s: menu verdict close back", "outcome");
  for (const MenuOutcome& o : table)
    std::printf("%s %-42s %6u  %5.1f %5.1f %5.1f %5.1f  %s\n", o.bad ? "!" : " ", o.path.c_str(), o.id, o.open,
                o.verdict, o.closing, o.back, o.outcome.c_str());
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
      if (Vivid(img.At(x, y))) {
        ++columns;
        break;
      }
  return plot.w > 0 ? double(columns) / plot.w : 0;
}

bool Journeys::LinesDrawn(const Rect& plot) {
  const Image img = PlotImage(plot);
  int bright = 0;
  for (uint32_t c : img.px) bright += Vivid(c);
  return bright > 200;
}

bool Journeys::IsWizard(const TopWindow& w) { return Has(w.title, "键盘") || Has(w.title, "精灵"); }

bool Journeys::OpenChart(bool kline) {
  BackToReport();
  FocusMain();
  const std::string code = ClickRow(1);
  Screen().Key("Return");
  const bool opened = WaitFor([&] { return !IsReport() && PlotDrawn(); }, kPatience);
  Check("row-opens-its-security", opened, "Enter on a report row (" + code + ") opens its chart with its plot drawn");
  if (!opened) return false;
  // The K-line page is the one of the two (F5 toggles) whose plot holds the most bars.
  const double here = BarsSpan(Plot());
  const std::string caption = Caption();
  Screen().Key("F5");
  // The other chart is measured once its title shows and its bars have had time to come.
  WaitFor([&] { return Caption() != caption; }, kPatience);
  Settle(1);
  const double there = BarsSpan(Plot());
  if ((here > there) == kline) Screen().Key("F5");
  return WaitFor([&] { return PlotDrawn(); }, kPatience);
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
      kPatience);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(rows) << "no report rows within " << kPatience << " s";
  s_reportCaption = Caption();
  // The quotes login, the download window's second before it asks for the market and the
  // worker's one-second turn take about 3 s on an idle machine. The time is shown, not judged:
  // a loaded machine slows the start many times over.
  std::printf("journeys: the first page's rows came %.1f s after the main window\n", seconds);
  Check("first-page", captions.size() == 1,
        "the default market's report shows its rows as the first page (" + std::to_string(seconds) + " s, " +
            std::to_string(captions.size()) + " captions on the way)");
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
  if (WaitFor(tipShown, kPatience)) {
    Screen().Key("Escape");
    WaitFor([&] { return !tipShown(); }, kPatience);
  }
  Screen().Key("Down");
  Check("keys-without-focus", IsCode(CopyFocusedCode()), "keys reach the report before anyone sets the input focus");
  // The tip of the day and the commentary pop-up are closed as a person closes them.
  CloseOthers();
  for (const TopWindow& w : Others()) ADD_FAILURE() << "window '" << w.title << "' stayed open after Escape";

  // A push changes a visible price (one comes every few seconds).
  const Rect prices{page.x + page.w / 5, page.y + 32, page.w * 3 / 5, page.h - 40};
  const Image before = Screen().Grab(prices);
  const bool moved = WaitFor([&] { return Screen().Grab(prices).Changed(before, prices) > 20; }, kPatience);
  EXPECT_TRUE(moved) << "no price of the report changed within " << kPatience << " s";
  ExpectNoErrors("start-up");
}

// 2. The report: sorting by a header click and back, Escape, paging, the market tabs.
TEST_F(Journeys, Report) {
  ASSERT_TRUE(EnsureRunning());
  BackToReport();
  ASSERT_TRUE(IsCode(ClickRow(0))) << "the report copies no code of its rows";
  const ReportLayout layout = Layout();
  ASSERT_GE(layout.columns.size(), 3u) << "no column headers found";
  // The order of the rows as a person reads it down the code column; the codes themselves,
  // copied row by row, only to tell a failure.
  const auto pictures = [&] { return CodePictures(8, layout); };
  const std::vector<std::string> original = pictures();
  ASSERT_EQ(std::count(original.begin(), original.end(), std::string()), 0) << "the first rows show no codes";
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
  const auto codes = [&](bool failed) { return failed ? " (first rows " + Join(FirstCodes(8)) + ")" : std::string(); };
  Screen().Click(codeX, headerY);
  std::vector<std::string> up;
  WaitFor([&] { return (up = pictures()) != original; }, kPatience);
  Check("header-click-sorts", up != original, "a header click sorts the list" + codes(up == original));
  Check("sorted-header-kept", Screen().Grab(header).Drawn(header) >= headerInk / 2,
        "the sorted column keeps its header text");
  const auto once = [](const std::vector<std::string>& list) {
    return std::set<std::string>(list.begin(), list.end()).size() == list.size();
  };
  EXPECT_TRUE(once(up)) << "a security twice" << codes(!once(up));
  Screen().Click(codeX, headerY);
  std::vector<std::string> down;
  WaitFor([&] { return (down = pictures()) != up; }, kPatience);
  Check("header-click-sorts", down != up, "a second header click sorts the other way" + codes(down == up));
  EXPECT_TRUE(once(down)) << "a security twice" << codes(!once(down));

  // Escape restores the provider's list: the same rows as before, each once.
  Screen().Key("Escape");
  std::vector<std::string> restored;
  WaitFor([&] { return (restored = pictures()) == original; }, kPatience);
  Check("escape-restores-list", restored == original, "Escape after a sort restores the list" + codes(restored != original));

  // Page Down and End page through the list.
  Screen().Key("Home");
  const std::string first = CopyFocusedCode();
  Screen().Key("Page_Down");
  std::string paged;
  WaitFor([&] { return (paged = CopyFocusedCode()) != first && IsCode(paged); }, kPatience);
  EXPECT_NE(paged, first) << "Page Down did not page";
  Screen().Key("End");
  std::string last;
  WaitFor([&] { return (last = CopyFocusedCode()) != paged && IsCode(last); }, kPatience);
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
    Check("market-tab-opens", WaitFor(opened, kPatience),
          "market tab " + std::to_string(i + 1) + " opens its market with rows");
    markets.insert(Caption());
  }
  EXPECT_EQ(markets.size(), layout.tabs.size()) << "each tab names its own market in the caption";
  if (!layout.tabs.empty()) Screen().Click(layout.tabs.front(), layout.tabY);
  EXPECT_TRUE(WaitFor([&] { return IsReport(); }, kPatience)) << "the first tab did not bring the default market back";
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
    const bool left = WaitFor([&] { return !IsReport(); }, kPatience);
    const bool drawn = left && WaitFor([&] { return PlotDrawn(); }, kPatience);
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
            }, kPatience),
            "F5 on the chart page turns to the other chart");
      Screen().Key("F5");
      WaitFor([&] { return PlotDrawn(); }, kPatience);
    }
    // Escape returns to the report.
    if (left) Screen().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return IsReport(); }, kPatience)) << "Escape did not return to the report after " << way.name;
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
  }, kPatience);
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
    WaitFor([&] { return !(text = Screen().Clipboard(2)).empty(); }, kPatience);
    Check("wizard-shows-typed-text", text == "600038", "the wizard holds exactly the typed text, not '" + text + "'");
    Screen().Key("End");
    Screen().Key("Return");
    Check("wizard-shows-typed-text", WaitFor([&] { return !IsReport() && PlotDrawn(); }, kPatience),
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
  Check("kline-fills-plot", WaitFor([&] { return BarsSpan(plot) > 0.8; }, kPatience),
        "the day bars fill the plot (" + std::to_string(int(BarsSpan(plot) * 100)) + "% of its width)");
  Shot("kline");
  // F8 steps through the periods: each changes the title's period and fills the plot. The
  // bars are measured across the whole K-line pane, from its value scale to the right-hand
  // column, once the title names the new period and the drawing holds still.
  const Rect page = PageArea();
  const Rect pane{plot.x, plot.y, page.w * 8 / 10 - (plot.x - page.x), plot.h};
  for (int i = 0; i < 3; ++i) {
    const std::string caption = Caption();
    Screen().Key("F8");
    const bool renamed = WaitFor([&] { return Caption() != caption; }, kPatience);
    double span = 0;
    Image last = PlotImage(pane);
    const bool filled = renamed && WaitFor([&] {
      // A commentary pop-up that comes meanwhile covers bars.
      ClosePopups();
      Image now = PlotImage(pane);
      const bool still = now.Changed(last, pane) < pane.w;
      last = std::move(now);
      return still && (span = BarsSpan(pane)) > 0.8;
    }, kPatience);
    if (!filled) span = BarsSpan(pane);
    Check("kline-period-fills-plot", filled,
          "after F8 #" + std::to_string(i + 1) + " the bars fill the K-line pane (" + std::to_string(int(span * 100)) +
              "% of its width" + (renamed ? "" : ", the title kept its period") + ")");
  }
  // The fourth step is the 1-minute bars, which the pushes carry on: the newest bars, at the
  // pane's right-hand end, change as the simulated minutes pass.
  {
    const std::string caption = Caption();
    Screen().Key("F8");
    const bool renamed = WaitFor([&] { return Caption() != caption; }, kPatience);
    const Rect newest{pane.x + pane.w * 7 / 10, pane.y, pane.w * 3 / 10, pane.h};
    Settle(1);
    ClosePopups();
    const Image before = Screen().Grab(newest);
    const bool moved = renamed && WaitFor([&] {
      ClosePopups();
      return Screen().Grab(newest).Changed(before, newest) > 20;
    }, 2 * kPatience);
    Shot("kline-minutes");
    Check("kline-minutes-follow", moved,
          renamed ? "the 1-minute bars' newest end follows the pushes" : "F8 from the multi-day bars left the title's period");
  }
  // Up and Down zoom: the bars change.
  for (const char* key : {"Up", "Down"}) {
    const Image before = Screen().Grab(plot);
    Screen().Key(key);
    EXPECT_TRUE(WaitFor([&] { return Screen().Grab(plot).Changed(before, plot) > plot.w * plot.h / 100; }, kPatience))
        << key << " did not zoom";
  }
  // Left shows the cross-hair on the last bar, Right moves it.
  for (const char* key : {"Left", "Left", "Right"}) {
    const Image before = Screen().Grab(plot);
    Screen().Key(key);
    Check("kline-cursor-keys", WaitFor([&] { return Screen().Grab(plot).Changed(before, plot) > 50; }, kPatience),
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
  Check("intraday-drawn", WaitFor([&] { return LinesDrawn(plot); }, kPatience),
        "the minute price line, average line and volume are drawn");
  Shot("intraday");
  const Image before = Screen().Grab(plot);
  EXPECT_TRUE(WaitFor([&] { return Screen().Grab(plot).Changed(before, plot) > 10; }, kPatience))
      << "no push moved the intraday chart";
  ExpectNoErrors("intraday page");
}

// 7. Every item of the main menus, chosen in turn by the mouse: what it does as a person
// sees it, in a table. A dead item, an error line, "此功能在本版本中尚未提供" or a crash fails.
TEST_F(Journeys, EveryMenuItem) {
  // Some 250 items (the main menus with the rows the program puts in, the chart pages' and
  // the other markets' items) at a few seconds each: CI shares the walk among runs side by
  // side, each with a part of the menus (QUELBO_JOURNEYS_MENU_TITLES, MenuWalk.cmake), and it
  // prints a verdict per item as it goes.
  ASSERT_TRUE(EnsureRunning());
  BackToReport();
  std::vector<MenuEntry> menus = ReadMenuScript(QUELBO_SOURCE_DIR "/app/res/MainMenus.rc", 24101);
  ASSERT_FALSE(menus.empty()) << "the main menu's script was not read";
  KeepUnfilledBlockPlaceholders(menus, App().Home());
  const std::vector<int> titles = MenuTitles();
  ASSERT_EQ(titles.size(), menus.size()) << "menu titles on the bar";
  const auto started = std::chrono::steady_clock::now();
  std::vector<MenuOutcome> table;
  // On the report first; what is greyed there is tried on a K-line page, then on an intraday
  // page, the pages whose commands they are.
  // An item that led elsewhere is left for the report with its quick key, "1" and Return in the
  // keyboard wizard, as a person goes there from any page: Escape leaves no other market's
  // report, and the first tab there is that market's own.
  m_back = [&] {
    if (IsReport()) return;
    CloseOthers();
    FocusMain();
    const std::vector<TopWindow> before = Others();
    Screen().Type("1");
    // A page that takes no digits (an analysis report's) opens no wizard: once the program has
    // rested from the key without one, the way back goes by Escape.
    RestWatch rest(App().Pid());
    const auto wizardOpened = [&] {
      const std::vector<TopWindow> opened = NewSince(before);
      return std::any_of(opened.begin(), opened.end(), IsWizard);
    };
    WaitFor([&] { return wizardOpened() || rest.Rested(1.5); }, kRetryPatience);
    const bool wizard = wizardOpened();
    if (wizard) Screen().Key("Return");
    if (!wizard || !WaitFor([&] { return IsReport(); }, kPatience)) BackToReport();
  };
  // The ways back below hold pages of their own part of the walk; each part starts from this.
  const std::function<void()> toReport = m_back;
  // A part of the walk, to see a mend again or to share the walk among runs side by side
  // (each with its own QUELBO_JOURNEYS_OUT): QUELBO_JOURNEYS_MENU_ONLY lists the ids to choose,
  // QUELBO_JOURNEYS_MENU_SKIP those to leave, QUELBO_JOURNEYS_MENU_TITLES the menus (0 the
  // first) and "m" for the other markets' items.
  const auto numbers = [](const char* text) {
    std::set<unsigned> out;
    for (const char* p = text ? text : ""; *p;) {
      char* end = nullptr;
      const unsigned long n = std::strtoul(p, &end, 10);
      if (end != p) out.insert(unsigned(n));
      p = *end ? end + 1 : end;
    }
    return out;
  };
  const std::set<unsigned> only = numbers(std::getenv("QUELBO_JOURNEYS_MENU_ONLY"));
  const char* titlesWanted = std::getenv("QUELBO_JOURNEYS_MENU_TITLES");
  const std::set<unsigned> menusWanted = numbers(titlesWanted);
  const bool otherMarkets = !titlesWanted || std::strchr(titlesWanted, 'm');
  m_only = only;
  m_skip = numbers(std::getenv("QUELBO_JOURNEYS_MENU_SKIP"));
  std::vector<size_t> order;
  for (size_t t = 0; t < menus.size(); ++t)
    if (!titlesWanted || menusWanted.count(unsigned(t))) order.push_back(t);
  // What the walk is to choose: an item it did not find in its menu as it read it (a row read
  // as something else, a menu that did not open) stands in the table as not walked.
  std::map<unsigned, std::string> toChoose;
  for (size_t t : order) ItemsToChoose(menus[t].items, menus[t].Label(), toChoose);
  // A menu that did not open at the first go is tried once more after the others.
  for (size_t k = 0; k < order.size() && App().Running(); ++k) {
    const size_t t = order[k];
    const size_t before = table.size();
    WalkMenu({titles[t], {}, Mnemonic(menus[t].text)}, menus[t].Label(), &menus[t].items, table);
    if (k < menus.size() && table.size() == before + 1 && table.back().outcome == "the menu did not open" &&
        std::count(order.begin(), order.end(), t) == 1) {
      table.pop_back();
      order.push_back(t);
    }
  }
  // What shows nothing on the report (a chart's setting, the page turn of a chart) is tried
  // there too.
  for (const bool kline : {true, false}) {
    if (std::none_of(table.begin(), table.end(), [](const MenuOutcome& o) { return o.elsewhere; })) break;
    if (!App().Running() || !OpenChart(kline)) break;
    const std::string chart = Caption();
    const char* where = kline ? "the K-line page" : "the intraday page";
    // The report first by the wizard's way, which leads there from any page (an item's page,
    // as the multi-stock page, may lie more Escapes away than the report's own way gives).
    // An item that turned the chart page to its other kind (the days of intraday pages turn the
    // K-line page) is turned back with F5, as OpenChart turns it, and as a person does; the
    // chart opened again from the report costs many times more, and another page is left so.
    m_back = [&] {
      if (Caption() == chart) return;
      CloseOthers();
      if (Caption() == chart) return;
      // On the report (an item that leads back there) F5 opens the chosen row's page, no way
      // back: the chart is opened again at once.
      if (!IsReport()) {
        FocusMain();
        Screen().Key("F5");
        RestWatch rest(App().Pid());
        WaitFor([&] { return Caption() == chart || rest.Rested(1); }, kRetryPatience);
        if (Caption() == chart) return;
        std::printf("journeys: F5 did not turn back to %s; it is opened again from the report\n", where);
        toReport();
      }
      OpenChart(kline);
    };
    for (MenuOutcome& o : table) {
      if (!o.elsewhere || !App().Running()) continue;
      MenuPlace place{o.place.front(), {o.place.begin() + 1, o.place.end()}, o.key, o.script};
      MenuOutcome again = ChooseItem(place, o.y, o.path, o.id, m_back);
      // Greyed here too keeps what the report showed (nothing there is worse than greyed).
      if (again.greyed && !o.greyed) continue;
      again.outcome = (again.greyed ? "" : std::string("on ") + where + ": ") + again.outcome;
      o = again;
    }
  }
  // The items that only another market's menu holds (its menu shows while a page of that
  // market is current) are chosen on that market's report, reached with its item of 系统.
  // (Those of the main menus are walked above, in this run or in the runs beside it.)
  std::set<unsigned> walked;
  CollectIds(menus, walked);
  for (const auto& [variant, marketItem] : {std::pair{24102u, 31701u}, std::pair{24105u, 31704u}}) {
    std::vector<MenuEntry> other = ReadMenuScript(QUELBO_SOURCE_DIR "/app/res/MainMenus.rc", variant);
    KeepUnfilledBlockPlaceholders(other, App().Home());
    std::set<unsigned> ids;
    CollectIds(other, ids);
    for (unsigned id : walked) ids.erase(id);
    if (!otherMarkets) ids.clear();
    if (!only.empty()) std::erase_if(ids, [&](unsigned id) { return !only.count(id); });
    std::map<unsigned, std::string> marketItems;
    for (const MenuEntry& m : other) ItemsToChoose(m.items, m.Label(), marketItems);
    for (const auto& [id, itemPath] : marketItems)
      if (ids.count(id)) toChoose.emplace(id, itemPath);
    if (ids.empty() || !App().Running()) continue;
    m_back = toReport;
    const auto marketOf = [&] {
      return std::find_if(table.begin(), table.end(), [&](const MenuOutcome& o) { return o.id == marketItem; });
    };
    // A run that did not walk 系统 finds the market's item there first.
    if (marketOf() == table.end()) {
      m_only = {marketItem};
      WalkMenu({titles[0], {}, Mnemonic(menus[0].text)}, menus[0].Label(), &menus[0].items, table);
      m_only = only;
    }
    auto market = marketOf();
    if (market == table.end() || market->bad || !App().Running()) continue;
    const MenuPlace at{market->place.front(), {market->place.begin() + 1, market->place.end()}, market->key,
                       market->script};
    const int y = market->y;
    std::string page;
    m_back = [&] {
      if (!page.empty() && Caption() == page) return;
      CloseOthers();
      ChooseItem(at, y, "", marketItem, [] {});
      page = Caption();
    };
    m_back();
    m_only = ids;
    const size_t first = table.size();
    for (size_t t = 0; t < other.size() && t < titles.size() && App().Running(); ++t)
      WalkMenu({titles[t], {}, Mnemonic(other[t].text)}, other[t].Label(), &other[t].items, table);
    m_only = only;
    // What the market's report does not show or greys (the Hong Kong broker-name items) belongs
    // to its securities' intraday page: Return on the report's first row opens it, and the
    // market's menus are walked there for those items.
    std::set<unsigned> left = ids;
    for (size_t i = first; i < table.size(); ++i)
      if (!table[i].elsewhere) left.erase(table[i].id);
    if (left.empty() || !App().Running()) continue;
    table.erase(std::remove_if(table.begin() + long(first), table.end(), [](const MenuOutcome& o) { return o.elsewhere; }),
                table.end());
    std::string intraday;
    m_back = [&] {
      if (!intraday.empty() && Caption() == intraday) return;
      CloseOthers();
      ChooseItem(at, y, "", marketItem, [] {});
      const std::string report = Caption();
      const Rect area = PageArea();
      Screen().Click(area.x + area.w / 3, area.y + 42);
      Screen().Key("Return");
      WaitFor([&] { return Caption() != report; }, kPatience);
      // The right-hand column shows the buyers' broker queue (its tab 买), which the broker-name
      // items write by name or by code.
      CloseOthers();  // the commentary pop-up comes over the column's tabs
      Screen().Click(MenuBar().Right() - 161, PageArea().Bottom() + 11);
      Settle(1);
      intraday = Caption();
    };
    m_back();
    m_only = left;
    for (size_t t = 0; t < other.size() && t < titles.size() && App().Running(); ++t)
      WalkMenu({titles[t], {}, Mnemonic(other[t].text)}, other[t].Label() + " (intraday page)", &other[t].items, table);
    m_only = only;
  }
  m_back = toReport;
  toReport();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::erase_if(toChoose, [&](const auto& item) {
    return (!only.empty() && !only.count(item.first)) || m_skip.count(item.first) ||
           std::any_of(table.begin(), table.end(), [&](const MenuOutcome& o) { return o.id == item.first; });
  });
  if (App().Running())
    for (const auto& [id, itemPath] : toChoose)
      table.push_back(MenuOutcome::Of(itemPath, id, "not walked: its row was not found in its menu", true));
  PrintTable(table);
  std::printf("journeys: %zu menu items walked in %.0f s\n", table.size(), seconds);
  s_table = table;
  for (const MenuOutcome& o : table) {
    // An item's mark names its command, or, for a row the program puts in (no command in the
    // script), its place in the menus.
    const std::string mark = "menu-" + (o.id ? std::to_string(o.id) : o.path);
    Check(IsOpen(mark.c_str()) ? mark.c_str() : nullptr, !o.bad, o.path + " (" + std::to_string(o.id) + "): " + o.outcome);
  }
  EXPECT_TRUE(App().Running()) << "the program ended during the menu walk";
}

// 7b. The stock-selection tools of the 工具 menu open windows a person works in: 综合选股 its
// selection window with the result grid (a black table) below the formulas, where a built-in
// selection runs, and 公式查找 its search, whose Return opens the formula found in formula
// management.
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
    // Its clicks and its lines are looked for where it stands once placed.
    return PlacedWindowTitled(title);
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
    }, kPatience);
    Shot("stock-selection");
    Check(nullptr, grid, "the selection window shows the result grid below its formulas");
    // The tree offers the built-in selections: the first one clicked shows its description
    // beside the tree, and Return runs it over the range: the line below the buttons counts
    // the securities done, then tells how many were selected.
    const auto differing = [](const Image& a, const Image& b) {
      int n = 0;
      for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) n += a.px[i] != b.px[i];
      return n;
    };
    const Rect note{selection.rect.x + 316, selection.rect.y + 30, selection.rect.w - 340, 56};
    const Rect status{selection.rect.x + 316, selection.rect.y + 262, selection.rect.w - 340, 24};
    const Image noteBefore = Screen().Grab(note);
    // The first formula's row, below the branch of its kind.
    Screen().Click(selection.rect.x + 110, selection.rect.y + 52);
    const bool offered = WaitFor([&] { return differing(noteBefore, Screen().Grab(note)) > 40; }, kPatience);
    Check(nullptr, offered, "the selection window offers a built-in formula with its description");
    const Image statusBefore = Screen().Grab(status);
    Screen().Key("Return");
    const bool ran = WaitFor([&] { return differing(statusBefore, Screen().Grab(status)) > 40; }, kPatience);
    Shot("stock-selection-run");
    Check(nullptr, ran, "Return runs the chosen selection and the line below the buttons follows it");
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
    }, kPatience);
    Check(nullptr, managed, "Return in the search opens the formula found in '公式管理'");
  }
  CloseOthers();
  ExpectNoErrors("formula search");
}

// 8. One window of each other family a person reaches from the menus opens (seen in the menu
// walk's table: a window of its own, no error).
TEST_F(Journeys, OtherFamilies) {
  if (s_table.empty()) GTEST_SKIP() << "runs after EveryMenuItem, whose walk opens the windows";
  // A walk shared among runs judges the families of its own part of the menus.
  size_t judged = 0;
  const std::vector<std::pair<unsigned, const char*>> families = {
      {29813, "alerts (预警设置)"},      {29887, "blocks (自选板块)"},   {30006, "formula manager (公式管理)"},
      {30025, "data download (数据下载)"}, {28509, "info search (资讯检索)"}, {30000, "settings sheet (系统设置)"},
  };
  for (const auto& [id, family] : families) {
    auto it = std::find_if(s_table.begin(), s_table.end(), [&](const MenuOutcome& o) { return o.id == id; });
    if (it == s_table.end()) continue;
    ++judged;
    const std::string mark = "menu-" + std::to_string(id);
    Check(IsOpen(mark.c_str()) ? mark.c_str() : nullptr, !it->bad && Has(it->outcome, "window '"),
          std::string(family) + " opens its window: " + it->outcome);
  }
  if (!judged) GTEST_SKIP() << "this part of the walk holds none of the families";
}

}  // namespace journeys
