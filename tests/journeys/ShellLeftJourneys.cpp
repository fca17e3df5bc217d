// The shell's smaller windows as a person meets them: the user agreement of the installation
// and 客户协议, the 数据管理 sheet's page, 系统测试 of the formula component, and the download
// window beside the info browser.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Journey.h"
#include "MenuScript.h"

namespace journeys {
namespace {


class ShellLeftJourneys : public Journey {
 protected:
  // A shown window of the program whose title holds `part`, within the time; id 0 when none.
  TopWindow WaitForTitled(const std::string& part, double seconds) {
    TopWindow found;
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (Has(w.title, part) && !IsCommentaryPopup(w)) found = w;
      return found.id != 0;
    }, seconds);
    return found;
  }

  // Whether `upper` stands over `lower` on the display's stacking.
  bool Above(const TopWindow& upper, const TopWindow& lower) {
    const std::vector<TopWindow> stack = Screen().Windows();  // bottom first
    int u = -1, l = -1;
    for (int i = 0; i < int(stack.size()); ++i) {
      if (stack[size_t(i)].id == upper.id) u = i;
      if (stack[size_t(i)].id == lower.id) l = i;
    }
    return u >= 0 && u > l;
  }
};

// The installation holds a user agreement: the first start shows it and 同意 stamps it into the
// file; 帮助 → 客户协议 shows it again, for reading.
TEST_F(ShellLeftJourneys, TheInstallationsAgreementIsStampedAndShownAgainForReading) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  std::ifstream in(App().Home() + "/Setting/Agreement.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(Has(text, "<Agreed at:")) << "the installation's agreement was not accepted at the first start";
  ASSERT_TRUE(ChooseMenuItem(6, "客户协议...")) << "帮助 → 客户协议 is not in the menu";
  const TopWindow agreement = WaitForTitled("用户协议", 5);
  Shot("agreement-for-reading");
  EXPECT_NE(agreement.id, 0u) << "客户协议 showed no agreement";
  if (agreement.id) {
    // The agreement is rich text: its warning stands out in its own dark red, not as markup.
    int red = 0;
    WaitFor([&] {
      const Image img = Screen().Grab(agreement.rect);
      red = int(std::count(img.px.begin(), img.px.end(), 0xC00000u));
      return red > 40;
    }, 3);
    EXPECT_GT(red, 40) << "the agreement's warning is not drawn in its colour";
  }
  if (agreement.id) Screen().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return WaitForTitled("用户协议", 0).id == 0; }, kPatience)) << "the agreement did not close";
  ExpectNoErrors("客户协议");
}

// 系统 → 数据维护: the sheet's page fills the panel below its tabs; nothing of the report behind
// the sheet shows between the tabs and the page's controls.
TEST_F(ShellLeftJourneys, TheDataManagementSheetPaintsThePanelBelowItsTabs) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  ASSERT_TRUE(ChooseMenuItem(0, "数据维护(M)..."));
  const TopWindow sheet = WaitForTitled("数据管理", 10);
  ASSERT_NE(sheet.id, 0u) << "数据维护 opened no sheet";
  // The strip from the tabs' lower edge to the page's first controls, inside the panel's edges.
  const Rect strip{sheet.rect.x + 16, sheet.rect.y + 52, sheet.rect.w - 32, 8};
  int dark = 0;
  WaitFor([&] {
    const Image img = Screen().Grab(strip);
    dark = 0;
    for (uint32_t c : img.px) dark += (c >> 16 & 0xFF) < 64 && (c >> 8 & 0xFF) < 64 && (c & 0xFF) < 64;
    return dark < 20;
  }, kPatience);
  Shot("data-management-sheet");
  EXPECT_LT(dark, 20) << "the report behind the sheet shows below its tabs";
  Screen().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return WaitForTitled("数据管理", 0).id == 0; }, kPatience)) << "the sheet did not close";
  ExpectNoErrors("数据管理");
}

// 工具 → 系统测试 opens the formula component's system test over the page's security: a
// built-in trading system clicked shows its description, Return runs it, and the line below
// the buttons ends with the test done while the totals below it fill in. Escape closes it.
TEST_F(ShellLeftJourneys, SystemTestRunsATradingSystemOverThePagesSecurity) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  ASSERT_TRUE(ChooseMenuItem(4, "系统测试..."));
  const TopWindow test = WaitForTitled("系统测试", kPatience);
  ASSERT_NE(test.id, 0u) << "系统测试 opened no window";
  const auto differing = [](const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) n += a.px[i] != b.px[i];
    return n;
  };
  // The client area starts below the caption; the note, status line and totals stand right of
  // the tree.
  const Rect note{test.rect.x + 280, test.rect.y + 30, test.rect.w - 300, 52};
  const Rect result{test.rect.x + 280, test.rect.y + 186, test.rect.w - 300, 90};
  const Image noteBefore = Screen().Grab(note);
  // The first system's row, below the branch of its kind.
  Screen().Click(test.rect.x + 110, test.rect.y + 52);
  Check(nullptr, WaitFor([&] { return differing(noteBefore, Screen().Grab(note)) > 40; }, kPatience),
        "the system test offers a built-in trading system with its description");
  const Image resultBefore = Screen().Grab(result);
  Screen().Key("Return");
  const bool ran = WaitFor([&] { return differing(resultBefore, Screen().Grab(result)) > 200; }, kPatience);
  Shot("system-test-run");
  Check(nullptr, ran, "Return runs the chosen system and the lines below the buttons show the test and its totals");
  Screen().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return WaitForTitled("系统测试", 0).id == 0; }, kPatience)) << "Escape left the window open";
  ExpectNoErrors("系统测试");
}

// 工具 → 条件预警 opens the formula component's alarm monitor: a selection formula chosen and
// 加入条件 lists a condition over the page's security, 启动预警 hands it to the alert worker and
// the line below the buttons says the alarms run, 停止预警 ends them; the condition is taken out
// again and Escape hides the window.
TEST_F(ShellLeftJourneys, TheAlarmMonitorWatchesAConditionAndStops) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  ASSERT_TRUE(ChooseMenuItem(4, "条件预警..."));
  const TopWindow monitor = WaitForTitled("条件预警", kPatience);
  ASSERT_NE(monitor.id, 0u) << "条件预警 opened no window";
  const auto differing = [](const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) n += a.px[i] != b.px[i];
    return n;
  };
  const int x = monitor.rect.x, y = monitor.rect.y;
  const Rect conditions{x + 14, y + 250, monitor.rect.w - 40, 60};
  const Rect status{x + 266, y + 188, monitor.rect.w - 290, 24};
  const auto click = [&](int dx, int dy, const Rect& watched, const char* what) {
    const Image before = Screen().Grab(watched);
    Screen().Click(x + dx, y + dy);
    Check(nullptr, WaitFor([&] { return differing(before, Screen().Grab(watched)) > 40; }, kPatience), what);
  };
  // The first selection formula, then 加入条件, 启动预警 and 停止预警.
  Screen().Click(x + 110, y + 52);
  click(308, 161, conditions, "加入条件 lists the chosen formula as a condition");
  click(508, 161, status, "启动预警 starts the watch and the line below the buttons says so");
  Shot("alarm-monitor-watching");
  click(508, 161, status, "停止预警 ends the watch");
  Screen().Click(x + 60, y + 254);
  click(406, 161, conditions, "删除条件 takes the chosen condition out");
  Screen().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return WaitForTitled("条件预警", 0).id == 0; }, kPatience)) << "Escape left the window shown";
  ExpectNoErrors("条件预警");
}

// 工具 → 预警开关 turns the alerts on and, chosen again, off: each choice is kept in the
// installation's FilterMenu.cfg, which the next start follows.
TEST_F(ShellLeftJourneys, TheAlarmSwitchTurnsTheAlertsOnAndOff) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  // The switch's value in the file: '0', '1', or 0 while the file has none.
  const auto kept = [&] {
    std::ifstream in(App().Home() + "/Setting/FilterMenu.cfg", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string key = "\xD4\xA4\xBE\xAF\xBF\xAA\xB9\xD8=";  // 预警开关= as the file has it (GBK)
    const size_t at = text.find(key);
    return at == std::string::npos || at + key.size() >= text.size() ? '\0' : text[at + key.size()];
  };
  const char first = kept() == '1' ? '0' : '1';
  for (const char expected : {first, first == '1' ? '0' : '1'}) {
    ASSERT_TRUE(ChooseMenuItem(4, "预警开关(O)")) << "工具 has no 预警开关";
    Check(nullptr, WaitFor([&] { return kept() == expected; }, kPatience),
          std::string("预警开关 keeps the alerts ") + (expected == '1' ? "on" : "off") + " in FilterMenu.cfg");
  }
  ExpectNoErrors("预警开关");
}

// The caption's NAV button shows the navigation bar; its 公式 folder is the formula component's
// tree of formulas, and a double click on one opens the formula editor on it.
TEST_F(ShellLeftJourneys, TheNavigationBarsFormulaFolderOpensAFormulaInTheEditor) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  const Rect main = Main().rect;
  const Rect folder{main.x + 8, main.y + 120, 150, 200};
  const auto changedFrom = [&](const Image& earlier) {
    return WaitFor([&] {
      const Image now = Screen().Grab(folder);
      int n = 0;
      for (size_t i = 0; i < now.px.size() && i < earlier.px.size(); ++i) n += now.px[i] != earlier.px[i];
      return n > 400;
    }, kPatience);
  };
  const Image report = Screen().Grab(folder);
  Screen().Click(main.x + main.w - 126, main.y + 12);  // NAV
  Check(nullptr, changedFrom(report), "NAV shows the navigation bar");
  // The bar's folders stand at its foot: 公式 above 股票.
  const Image functions = Screen().Grab(folder);
  Screen().Click(main.x + 89, main.y + main.h - 78);
  const bool shown = changedFrom(functions);
  Shot("navigation-formula-folder");
  Check(nullptr, shown, "the 公式 folder shows the formulas");
  // A formula of the indicators' branch.
  Screen().DoubleClick(main.x + 50, main.y + 252);
  const TopWindow editor = WaitForTitled("公式编辑器", kPatience);
  Check(nullptr, editor.id != 0, "a double click on a formula opens the formula editor");
  if (editor.id) Screen().Key("Escape");
  Screen().Click(main.x + main.w - 126, main.y + 12);  // NAV again hides the bar
  ExpectNoErrors("公式 folder");
}

// The download window belongs to the main window: with the info browser open beside it, a
// click on the page leaves both in front of the main window, so the download window is still
// there to be reached.
TEST_F(ShellLeftJourneys, TheDownloadWindowStaysInFrontBesideTheInfoBrowser) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  ASSERT_TRUE(ChooseMenuItem(0, "数据下载(L)..."));
  const TopWindow download = WaitForTitled("下载", 10);
  ASSERT_NE(download.id, 0u) << "数据下载 opened no window";
  ASSERT_TRUE(ChooseMenuItem(3, "资讯树"));
  // The info tree shows its first column's items in the info browser.
  const TopWindow browser = WaitForTitled("公告", 15);
  EXPECT_NE(browser.id, 0u) << "资讯树 opened no info browser";
  const Rect page = PageArea();
  Screen().Click(page.x + 60, page.y + 200);
  Check("download-window-behind", !WaitFor([&] { return !Above(download, Main()); }, 2),
        "a click on the page leaves the download window in front of the main window");
  Shot("download-beside-info-browser");
  if (browser.id) {
    EXPECT_TRUE(Above(browser, Main())) << "the info browser went behind the main window";
  }
  // Both closed as a person closes them, the topmost first (the browser may cover the download
  // window's close box).
  CloseOthers();
  ExpectNoErrors("download window beside the info browser");
}

// A Hong Kong security's intraday page brings the Hong Kong menu: 报价 → 中文经纪名 shows the
// buyers' broker queue of the right-hand column by name, in two wide columns, and 经纪代码 by
// code again, in four.
TEST_F(ShellLeftJourneys, TheBrokerNameItemsSwitchTheQueueOfAHongKongPage) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  const std::string before = Caption();
  const Rect page = PageArea();
  // Right of the info tree's bar, when an earlier step left it open.
  const Rect rows{page.x + page.w / 3, page.y + 32, 200, 40};
  // The codes and names of the rows below the first (which the way back selected): the prices'
  // pushes leave them, another report's rows change them all. The info tree's bar, when an
  // earlier step left it open, stays out: its selection repaints as the menu takes and gives
  // back the focus, which is no new report.
  const int left = InfoTreeBarShown() ? 130 : 0;
  const Rect names{page.x + left, page.y + 56, page.w / 4, 100};
  const Image earlier = Screen().Grab(names);
  ASSERT_TRUE(ChooseMenuItem(0, "香港股市"));
  // A person clicks a row once the Hong Kong report's own rows are on the screen: a busy
  // program names the new report in the title a while before it draws the rows, and a click
  // on the old rows still shown would bring the old report back to the front.
  ASSERT_TRUE(WaitFor([&] {
    if (Caption() == before) return false;
    const Image now = Screen().Grab(page);
    return now.Drawn(rows) > 200 && now.Changed(earlier, names) > 500;
  }, kPatience)) << "香港股市 showed no report of its own (the title or the rows stayed the earlier report's)";
  // The first row's intraday page, by a click on the row and Return.
  ClosePopups();
  const std::string report = Caption();
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    ClosePopups();  // a commentary pop-up takes the activation, and the title is painted anew
    // Clicked again only while the Hong Kong report is still in front: had it gone back to the
    // report before, a click would open that report's row.
    if (!WaitFor([&] { return Caption() == report; }, kRetryPatience)) break;
    Screen().Click(page.x + page.w / 3, page.y + 42);
    Screen().Key("Return");
    // Another page than the Hong Kong report, and not the report shown before it.
    opened = WaitFor([&] { return Caption() != report && Caption() != before; }, kPatience);
  }
  Shot("hong-kong-row-opened");
  ASSERT_TRUE(opened) << "Return on the Hong Kong report opened no intraday page"
                      << (Caption() == before ? " (the report shown before 香港股市 came back)" : "");
  // The right-hand column's tabs (笔 价 买 卖 关 值) under its foot; 买 shows the buyers' queue.
  const int right = MenuBar().Right();
  // The queue's fourth column (codes, or dashes for empty places) when it shows codes.
  const Rect fourth{right - 60, Main().rect.y + 380, 20, 140};
  const auto inked = [&] { return Screen().Grab(fourth).Drawn(fourth) > 20; };
  // The tab is clicked again while the page is still coming.
  bool shown = false;
  for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
    CloseOthers();  // the commentary pop-up comes over the column's tabs
    Screen().Click(right - 161, page.Bottom() + 11);
    shown = WaitFor(inked, 3);
  }
  ASSERT_TRUE(shown) << "the buyers' broker queue shows no codes";
  const bool chosen = ChooseMenuItem(1, "中文经纪名", 24102);
  ASSERT_TRUE(chosen) << "the Hong Kong page has no 中文经纪名 in its 报价 menu";
  EXPECT_TRUE(WaitFor([&] { return !inked(); }, kPatience)) << "中文经纪名 left the queue in its code columns";
  Shot("broker-queue-by-name");
  ASSERT_TRUE(ChooseMenuItem(1, "经纪代码", 24102));
  EXPECT_TRUE(WaitFor(inked, kPatience)) << "经纪代码 did not bring the code columns back";
  ExpectNoErrors("broker names of a Hong Kong page");
}

}  // namespace
}  // namespace journeys
