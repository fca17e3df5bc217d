// The info windows as a person meets them on the running program: the info-tree bar with the
// tree the simulator delivers, the browser page on the home address the installation names, an
// info page's attachment link, and a query link of the program's web page.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Journey.h"

namespace journeys {
namespace {


constexpr uint32_t kListSelection = 0x000080;  // the folder list's chosen row
constexpr uint32_t kTreeText = 0xC0C0C0;       // the info tree's text on the public background
constexpr uint32_t kWebLink = 0x0000FF;           // a web page's links

int Count(const Image& img, const Rect& r, uint32_t colour) {
  int n = 0;
  if (img.Empty()) return 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x)
      if (img.At(x, y) == colour) ++n;
  return n;
}

// Lines of text in a colour: runs of pixel rows that hold it, apart by at least one row.
int Lines(const Image& img, const Rect& r, uint32_t colour) {
  int lines = 0;
  bool inLine = false;
  if (img.Empty()) return 0;
  for (int y = r.y; y < r.Bottom(); ++y) {
    bool ink = false;
    for (int x = r.x; x < r.Right() && !ink; ++x) ink = img.At(x, y) == colour;
    if (ink && !inLine) ++lines;
    inLine = ink;
  }
  return lines;
}

}  // namespace

class InfoJourneys : public Journey {
 protected:
  // The report with nothing open above it.
  void ToReport() {
    ReportByKeys();
    FocusMain();
  }
  // Where the info-tree bar stands: its folder list between the menu bar and the page, its
  // tree down the page's left edge.
  Rect FolderList() {
    const Rect bar = MenuBar();
    return {bar.x, bar.y + 22, 120, 26};
  }
  Rect TreeArea() {
    const Rect page = PageArea();
    return {page.x + 2, page.y, 116, 160};
  }
  bool BarShown() {
    const Rect list = FolderList();
    return Count(Screen().Grab(list), list, kListSelection) > list.w * 4;
  }
  // The report in front, the info-tree bar hidden.
  void ReportWithoutTheBar() {
    ToReport();
    if (BarShown()) Screen().Key("F1", {"ctrl"});
    WaitFor([&] { return !BarShown(); }, kPatience);
  }
  TopWindow Titled(const std::string& part) {
    for (const TopWindow& w : Others())
      if (Has(w.title, part)) return w;
    return {};
  }
};

// Ctrl+F1 shows the info-tree bar: its folder list and the simulator's info tree (the sections of
// the InfoTree.ini it sends at the first start, 沪深资讯 with 公司公告 open: five lines), and the
// menu bar's titles stay where they were.
TEST_F(InfoJourneys, TheInfoTreeBarShowsTheSimulatorsTree) {
  ASSERT_TRUE(EnsureRunning());
  ReportWithoutTheBar();
  const std::vector<int> titles = MenuTitles();
  ASSERT_FALSE(titles.empty()) << "menu titles on the bar";
  Screen().Key("F1", {"ctrl"});
  const bool shown = WaitFor([&] { return BarShown(); }, kPatience);
  const Rect tree = TreeArea();
  int lines = 0;
  WaitFor([&] { return (lines = Lines(Screen().Grab(tree), tree, kTreeText)) >= 5; }, kPatience);
  Shot("info-tree");
  EXPECT_TRUE(shown) << "Ctrl+F1 shows no folder list of the info-tree bar";
  EXPECT_GE(lines, 5) << "the info tree shows " << lines << " lines, not the simulator's sections";
  const std::vector<int> after = MenuTitles();
  EXPECT_TRUE(!after.empty() && after.front() == titles.front()) << "the menu bar's titles moved with the bar shown";
  // The bar opened its chosen item in the info browser, which took the keys.
  CloseOthers();
  FocusMain();
  Screen().Key("F1", {"ctrl"});
  EXPECT_TRUE(WaitFor([&] { return !BarShown(); }, kPatience)) << "a second Ctrl+F1 leaves the bar shown";
  ExpectNoErrors("info-tree bar");
}

// Ctrl+F1 shows the info-tree bar and opens its chosen item, and a click on another item opens
// what that item stands for: title lists of the info server in the info browser, under the
// item's name, the first item's text below the list.
TEST_F(InfoJourneys, TheInfoTreesItemsOpenTheirTitleLists) {
  ASSERT_TRUE(EnsureRunning());
  ReportWithoutTheBar();
  CloseOthers();
  FocusMain();
  const std::vector<TopWindow> before = Others();
  TopWindow browser;
  auto findBrowser = [&] {
    for (const TopWindow& w : NewSince(before))
      if (!IsCommentaryPopup(w) && w.rect.w > 200 && w.rect.h > 200) browser = w;
    return browser.id != 0;
  };
  Screen().Key("F1", {"ctrl"});
  ASSERT_TRUE(WaitFor([&] { return BarShown(); }, kPatience)) << "Ctrl+F1 shows no info-tree bar";
  WaitFor(findBrowser, kPatience);
  Shot("info-tree-chosen-item");
  ASSERT_NE(browser.id, 0u) << "the info-tree bar's chosen item opened no info browser";
  // The title list: rows of dark text on the list's white, under its header.
  auto listRows = [&] {
    const Rect list{browser.rect.x + 10, browser.rect.y + 45, browser.rect.w - 40, 60};
    return WaitFor([&] {
      const Image img = Screen().Grab(list);
      int dark = 0;
      for (int y = list.y; y < list.Bottom(); ++y)
        for (int x = list.x; x < list.Right(); ++x)
          if ((img.At(x, y) & 0xF0F0F0) == 0) ++dark;
      return dark > 200;
    }, kPatience);
  };
  EXPECT_TRUE(listRows()) << "the info browser \"" << browser.title << "\" lists no titles";
  // The tree's lines of text (the chosen one is drawn highlighted, the others in the tree's
  // colour): each line's centre and its first inked column.
  const Rect tree = TreeArea();
  std::vector<std::pair<int, int>> lines;
  const Image img = Screen().Grab(tree);
  for (int y = tree.y, top = -1; y <= tree.Bottom(); ++y) {
    bool ink = false;
    for (int x = tree.x; y < tree.Bottom() && x < tree.Right() && !ink; ++x) ink = img.At(x, y) == kTreeText;
    if (ink && top < 0) top = y;
    if (!ink && top >= 0) {
      int left = tree.Right();
      for (int yy = top; yy < y; ++yy)
        for (int x = tree.x; x < left; ++x)
          if (img.At(x, yy) == kTreeText) left = x;
      lines.push_back({(top + y) / 2, left});
      top = -1;
    }
  }
  // Another item, tried from the bottom up (folders open nothing): the browser takes its name.
  auto titleNow = [&] {
    for (const TopWindow& w : Others())
      if (w.id == browser.id) return w.title;
    return std::string();
  };
  std::string first;
  WaitFor([&] { return !(first = titleNow()).empty(); }, kPatience);
  ASSERT_FALSE(first.empty()) << "the info browser has no title";
  bool other = false;
  for (auto line = lines.rbegin(); line != lines.rend() && !other; ++line) {
    Screen().Click(line->second + 6, line->first);
    other = WaitFor([&] {
      const std::string now = titleNow();
      return !now.empty() && now != first;
    }, 3);
  }
  Shot("info-tree-other-item");
  EXPECT_TRUE(other) << "a click on another item of the info tree left the browser on \"" << first << "\"";
  EXPECT_TRUE(listRows()) << "the info browser lists no titles for the clicked item";
  CloseOthers();
  FocusMain();
  Screen().Key("F1", {"ctrl"});
  EXPECT_TRUE(WaitFor([&] { return !BarShown(); }, kPatience)) << "Ctrl+F1 leaves the bar shown";
  ExpectNoErrors("info tree items");
}

// The info-tree bar's folder 资讯服务 (the row below the chosen 资讯): a double click on it
// puts the left info page in the tree's place: the services the simulator's user subscribes to
// by his grade, under their groups' names in yellow. A click on the first service (早盘提示, in
// its own red) opens the info browser on that column; a double click on 资讯 brings the tree back.
TEST_F(InfoJourneys, TheInfoTreeBarsServiceFolderShowsTheLeftInfoPage) {
  ASSERT_TRUE(EnsureRunning());
  ReportWithoutTheBar();
  Screen().Key("F1", {"ctrl"});
  ASSERT_TRUE(WaitFor([&] { return BarShown(); }, kPatience)) << "Ctrl+F1 shows no info-tree bar";
  // The chosen item opened its browser window: out of the way.
  CloseOthers();
  FocusMain();
  // The chosen row's band in the list; the next row lies a band's height below it.
  const Rect list = FolderList();
  const Rect column{list.x, list.y, list.w, 60};
  const Image img = Screen().Grab(column);
  int top = -1, bottom = -1;
  for (int y = column.y; y < column.Bottom(); ++y) {
    int n = 0;
    for (int x = column.x; x < column.Right(); ++x) n += img.At(x, y) == kListSelection;
    if (n > column.w / 2) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  ASSERT_GE(top, 0) << "no chosen row in the folder list";
  const int band = bottom - top + 1;
  const Rect pane{list.x, bottom + band + 20, 118, 120};
  constexpr uint32_t kGroupTitle = 0xFFFF00;
  constexpr uint32_t kFirstService = 0xFF0000;
  auto tree = [&] {
    const Rect area = TreeArea();
    return Lines(Screen().Grab(area), area, kTreeText) >= 3;
  };
  EXPECT_TRUE(tree()) << "the bar does not show the info tree first";
  Screen().DoubleClick(list.x + 30, bottom + band / 2 + 1);
  int groups = 0;
  WaitFor([&] { return (groups = Lines(Screen().Grab(pane), pane, kGroupTitle)) >= 2; }, kPatience);
  Shot("info-tree-service-page");
  ASSERT_GE(groups, 2) << "a double click on 资讯服务 shows no page of the user's service groups";
  EXPECT_FALSE(tree()) << "the tree still shows beside the page";
  // The first service's link: the first row of its red.
  const Image page = Screen().Grab(pane);
  int redX = -1, redY = -1;
  for (int y = pane.y; y < pane.Bottom() && redY < 0; ++y)
    for (int x = pane.x; x < pane.Right() && redY < 0; ++x)
      if (page.At(x, y) == kFirstService) redX = x, redY = y;
  ASSERT_GE(redY, 0) << "the left info page shows no first service";
  Screen().Click(redX + 4, redY + 3);
  TopWindow browser;
  WaitFor([&] { return (browser = Titled("早盘提示")).id != 0; }, kPatience);
  Shot("info-tree-service-column");
  EXPECT_NE(browser.id, 0u) << "a click on 早盘提示 opens no info browser on its column";
  EXPECT_GE(Lines(Screen().Grab(pane), pane, kGroupTitle), 2) << "the pane left the page for the service's link";
  CloseOthers();
  FocusMain();
  Screen().DoubleClick(list.x + 30, top + band / 2);
  EXPECT_TRUE(WaitFor(tree, kPatience)) << "a double click on 资讯 does not bring the tree back";
  Screen().Key("F1", {"ctrl"});
  EXPECT_TRUE(WaitFor([&] { return !BarShown(); }, kPatience)) << "Ctrl+F1 leaves the bar shown";
  ExpectNoErrors("info-tree service folder");
}

// The info browser that the info tree opens, maximised with its caption's box, lies over the
// page it stands for, its list and text laid out anew at that size; its restore box brings its
// own size back. The address bar above its text is painted in the bar's face: the report
// beneath never shows through it. The report page itself, restored by 窗口 → 层叠 and
// maximised again from its window menu (Alt+-), fills the page again.
TEST_F(InfoJourneys, TheInfoBrowserMaximisedLiesOverItsPageAndComesBackRestored) {
  ASSERT_TRUE(EnsureRunning());
  ReportWithoutTheBar();
  CloseOthers();
  FocusMain();
  // The report's rows at the page's right end: drawn while it fills the page, the workspace's
  // plain grey once it is cascaded to three quarters of it.
  const Rect page = PageArea();
  const Rect rightRows{page.x + page.w * 3 / 4 + 20, page.y + 40, page.w / 4 - 40, 200};
  auto rowsAtRight = [&] { return Screen().Grab(rightRows).Drawn(rightRows) > rightRows.w * rightRows.h / 50; };
  ASSERT_TRUE(WaitFor(rowsAtRight, kPatience)) << "the report does not fill the page";
  ASSERT_TRUE(ChooseMenuItem(5, "层叠(C)")) << "窗口 → 层叠 is not in the menu";
  ASSERT_TRUE(WaitFor([&] { return !rowsAtRight(); }, kPatience)) << "窗口 → 层叠 leaves the report filling the page";

  const std::vector<TopWindow> before = Others();
  TopWindow browser;
  Screen().Key("F1", {"ctrl"});
  WaitFor([&] {
    for (const TopWindow& w : NewSince(before))
      if (!IsCommentaryPopup(w) && w.rect.w > 200 && w.rect.h > 200) browser = w;
    return browser.id != 0;
  }, kPatience);
  ASSERT_NE(browser.id, 0u) << "the info-tree bar's chosen item opened no info browser";
  browser = Placed(browser);
  const Rect restored = browser.rect;
  auto now = [&] {
    for (const TopWindow& w : Others())
      if (w.id == browser.id) return w.rect;
    return Rect{};
  };
  // The list's header names its last columns (作者, 来源) at the window's right end once the
  // list is laid out at the window's width.
  auto headerAtRight = [&](const Rect& r) {
    const Rect band{r.Right() - 170, r.y + 24, 145, 18};
    return Screen().Grab(band).Count(band, [](int red, int green, int blue) {
      return red < 0x50 && green < 0x50 && blue < 0x50;
    }) > 60;
  };
  EXPECT_TRUE(WaitFor([&] { return headerAtRight(restored); }, kPatience))
      << "the info browser's list header does not reach its right end";
  // The report's rising and falling digits: red or green, nowhere in the browser right of its
  // list's row icons.
  const Rect inside{restored.x + 30, restored.y + 24, restored.w - 40, restored.h - 34};
  const int reportInk = Screen().Grab(inside).Count(inside, [](int red, int green, int blue) {
    return (red > 0xC0 && green < 0x60 && blue < 0x60) || (green > 0xC0 && red < 0x60 && blue < 0x60);
  });
  Shot("info-browser-restored");
  EXPECT_LT(reportInk, 10) << "the report shows through the info browser (" << reportInk << " of its pixels)";

  // The caption's maximise box, the second from the right.
  Screen().Click(restored.Right() - 33, restored.y + 12);
  Rect maximised;
  const bool moved = WaitFor([&] {
    maximised = now();
    return maximised.w > 0 && (std::abs(maximised.w - restored.w) > 40 || std::abs(maximised.h - restored.h) > 40);
  }, kPatience);
  Shot("info-browser-maximised");
  EXPECT_TRUE(moved) << "the maximised info browser keeps its restored size " << restored.w << "x" << restored.h
                     << " instead of lying over the cascaded report";
  if (moved) {
    EXPECT_TRUE(WaitFor([&] { return headerAtRight(maximised); }, kPatience))
        << "the maximised info browser keeps its list at its restored width";
    // Its restore box stands where the maximise box stood.
    Screen().Click(maximised.Right() - 33, maximised.y + 12);
    Rect back;
    EXPECT_TRUE(WaitFor([&] {
      back = now();
      return std::abs(back.w - restored.w) <= 2 && std::abs(back.h - restored.h) <= 2;
    }, kPatience)) << "the restore box leaves the info browser at " << back.w << "x" << back.h << ", not "
                   << restored.w << "x" << restored.h;
    EXPECT_TRUE(WaitFor([&] { return headerAtRight(back); }, kPatience))
        << "the restored info browser keeps its list at its maximised width";
  }
  CloseOthers();
  FocusMain();
  Screen().Key("F1", {"ctrl"});
  EXPECT_TRUE(WaitFor([&] { return !BarShown(); }, kPatience)) << "Ctrl+F1 leaves the bar shown";
  // The report maximised again from its window menu.
  Screen().Key("minus", {"alt"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Screen().Key("x");
  EXPECT_TRUE(WaitFor(rowsAtRight, kPatience)) << "最大化 of the report's window menu leaves it short of the page";
  ExpectNoErrors("info browser maximised");
}

// Ctrl+F10 opens the browser page on the home address the installation names (the simulator's
// index of company pages); a company page's section link ("KPINFOKPURL") opens the download
// window.
TEST_F(InfoJourneys, TheBrowserOpensTheHomeAddressAndAnAttachmentLinkItsDownloadWindow) {
  ASSERT_TRUE(EnsureRunning());
  ToReport();
  const Rect page = PageArea();
  Screen().Key("F10", {"ctrl"});
  // The index: white with a column of links at its left.
  const Rect column{page.x, page.y, 200, 300};
  const bool index = WaitFor([&] { return Count(Screen().Grab(column), column, kWebLink) > 500; }, kPatience);
  Shot("browser-home");
  ASSERT_TRUE(index) << "Ctrl+F10 shows no page of links: the browser did not open its home address";
  // The first link leads to a company's page, whose section titles are links too.
  const Image shown = Screen().Grab(column);
  int first = -1;
  for (int y = column.y; y < column.Bottom() && first < 0; ++y)
    for (int x = column.x; x < column.x + 60 && first < 0; ++x)
      if (shown.At(x, y) == kWebLink) first = y;
  ASSERT_GE(first, 0);
  Screen().Click(column.x + 20, first + 4);
  const bool company = WaitFor([&] { return Screen().Grab(column).Changed(shown, column) > 500; }, kPatience);
  Shot("company-page");
  ASSERT_TRUE(company) << "the index's first link opened nothing";
  // The section links stand under the company's heading.
  const Image sections = Screen().Grab(column);
  int link = -1;
  for (int y = column.y + 30; y < column.Bottom() && link < 0; ++y)
    for (int x = column.x; x < column.x + 60 && link < 0; ++x)
      if (sections.At(x, y) == kWebLink) link = y;
  ASSERT_GE(link, 0) << "the company page shows no section link";
  Screen().Click(column.x + 20, link + 4);
  TopWindow download;
  WaitFor([&] { return (download = Titled("下载")).id != 0; }, kPatience);
  Shot("attachment-download");
  EXPECT_NE(download.id, 0u) << "the section link opened no download window";
  if (download.id) {
    // In front of the main window, where a person sees it (the window tree lists bottom to top).
    const std::vector<TopWindow> stack = Screen().Windows(App().Pid());
    const auto place = [&](unsigned long id) {
      return std::find_if(stack.begin(), stack.end(), [&](const TopWindow& w) { return w.id == id; }) - stack.begin();
    };
    Check("info-download-behind", place(download.id) > place(Main().id),
          "the section link's download window opens in front of the main window");
  }
  CloseOthers();
  Screen().Key("Escape");
  ExpectNoErrors("browser page");
}

// Escape leaves the browser page on its home address, as it leaves every other page: the report
// it was opened from comes back.
TEST_F(InfoJourneys, EscapeLeavesTheBrowserPage) {
  ASSERT_TRUE(EnsureRunning());
  ToReport();
  ASSERT_TRUE(IsReport());
  const Rect page = PageArea();
  Screen().Key("F10", {"ctrl"});
  const Rect column{page.x, page.y, 200, 300};
  ASSERT_TRUE(WaitFor([&] { return Count(Screen().Grab(column), column, kWebLink) > 500; }, kPatience))
      << "Ctrl+F10 shows no page of links";
  // A person clicks into the page before giving it keys.
  Screen().Click(page.x + page.w / 2, page.y + page.h - 40);
  Settle(0.5);
  Screen().Key("Escape");
  const bool left = WaitFor([&] { return IsReport(); }, kPatience);
  Shot("browser-escape");
  EXPECT_TRUE(left) << "Escape does not leave the browser page";
  if (!left) EscapeToReport(true);
  ExpectNoErrors("Escape on the browser page");
}

// The program's web page (主菜单, the start page an installation can name) carries query links: a
// link for a security's page (type 36) opens the select-stock dialog first.
TEST_F(InfoJourneys, AQueryLinkOfTheWebPageOpensTheSelectStockDialog) {
  ASSERT_TRUE(EnsureRunning());
  // The installation names the web page as its start page for this step, and then no more.
  const std::string profile = App().Home() + "/Setting/ZindleStar.ini";
  std::string kept;
  {
    std::ifstream in(profile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    kept = text.str();
  }
  struct Restore {
    std::function<void()> undo;
    ~Restore() { undo(); }
  } restore{[&] {
    // The next journey starts the program anew on a fresh installation.
    App().Stop();
    std::ofstream(profile, std::ios::binary | std::ios::trunc) << kept;
  }};
  App().Stop();
  std::ofstream(profile, std::ios::binary | std::ios::app)
      << "\r\n[\xD2\xB3\xC3\xE6]\r\n\xC8\xB1\xCA\xA1\xD2\xB3\xC3\xE6=\xD6\xF7\xB2\xCB\xB5\xA5\r\n";  // [页面] 缺省页面=主菜单
  // The links of its last row (选股) are the query links.
  Rect table;
  int row = -1;
  const auto links = [&] {
    const Rect page = PageArea();
    table = {page.x + 60, page.y, 260, 320};
    const Image img = Screen().Grab(table);
    row = -1;
    for (int y = table.Bottom() - 1; y >= table.y && row < 0; --y)
      for (int x = table.x; x < table.x + 60 && row < 0; ++x)
        if (img.At(x, y) == kWebLink) row = y;
    return row >= 0;
  };
  // The web page comes in place of the report's rows.
  ASSERT_TRUE(StartAgain(links));
  CloseOthers();
  FocusMain();
  WaitFor(links, kPatience);
  Shot("web-page");
  ASSERT_GE(row, 0) << "the web page shows no links";
  Screen().Click(table.x + 20, row - 6);
  TopWindow chooser;
  WaitFor([&] { return (chooser = Titled("选择股票")).id != 0; }, kPatience);
  Shot("query-link");
  EXPECT_NE(chooser.id, 0u) << "the query link opened no select-stock dialog";
  CloseOthers();
  ExpectNoErrors("query link");
}

}  // namespace journeys
