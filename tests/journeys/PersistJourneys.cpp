// What a person changes in the program's windows is still there when the program is started
// again: an alert condition (预警设置), a block with a security (Ctrl+Z's block dialog), a user
// formula (公式管理), a value of the settings sheet (系统设置), the info provider the views read
// (资讯配置), the news ticker hidden from the window menu (跑马灯), and securities added to the
// watch list with Insert on a chart page and with the report's right-button menu.
// Each is made as a person makes it, the program is closed through 系统 > 退出 and started
// again, and each is looked at again on the screen.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Journey.h"
#include "MenuScript.h"

namespace journeys {
namespace {


// The menus of the bar, left to right, and their resource ids (24101: the securities' menus).
constexpr size_t kSystemMenu = 0, kInfoMenu = 3, kToolsMenu = 4, kWindowMenu = 5;

// Points of the windows, from their top-left corner (the window as the window tree gives it).
struct Spot {
  int x, y;
};
// A box of a sheet of the 工具 menu: the item and the sheet's title, the tab of its page, the
// box (inside) and 确定.
struct SheetBox {
  const char* item;
  const char* title;
  Spot page, box, ok;
  const char* name;
};
// 预警设置's box 停板预警 on its page of conditions; 系统设置's 隐藏时候显示提示 on 基本参数设置.
const SheetBox kAlertBox{"预警设置...(S)", "预警设置", {41, 41}, {241, 69}, {289, 329}, "停板预警"};
const SheetBox kSettingsBox{"系统设置(S)...", "系统设置", {174, 41}, {37, 203}, {349, 382}, "隐藏时候显示提示"};
// 公式管理: 新建, 修改, 关闭; 公式编辑器: the name, the formula's text, 保存.
constexpr Spot kManagerNew{340, 42}, kManagerEdit{340, 73}, kManagerClose{340, 308};
constexpr Spot kEditorName{160, 41}, kEditorText{230, 230}, kEditorSave{348, 368};
// 添加到板块...: 新建板块, 增加代码, 关闭, the block list's second row, the list of the chosen
// block's securities and the line below it that names the block and counts them.
constexpr Spot kBlocksNew{369, 86}, kBlocksAddCode{362, 177}, kBlocksClose{450, 310}, kBlocksSecondRow{175, 58};
const Rect kBlocksCodes{155, 170, 150, 18}, kBlocksCount{152, 302, 160, 14};
// 选择股票: 确定 (its first security is chosen when it opens).
constexpr Spot kPickOk{326, 304};
// 资讯配置: the provider the views read (its drop-down's arrow, its list's second row, the
// text it shows), 确定.
constexpr Spot kProviderArrow{244, 151}, kProviderSecond{213, 183}, kProviderOk{305, 63};
const Rect kProviderShown{172, 143, 66, 16}, kProviderList{170, 165, 85, 26};

const char kFormula[] = "QJTEST";
const char kBlock[] = "QJ";

class PersistJourneys : public Journey {
 protected:
  void ClickAt(const TopWindow& w, Spot s) { Screen().Click(w.rect.x + s.x, w.rect.y + s.y); }
  Rect At(const TopWindow& w, const Rect& r) { return {w.rect.x + r.x, w.rect.y + r.y, r.w, r.h}; }

  // The program's window whose title is `title` (or holds it), once it is mapped.
  TopWindow Window(const std::string& title, bool exact = true) {
    TopWindow found;
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (exact ? w.title == title : Has(w.title, title)) found = w;
      return found.id != 0;
    }, kPatience);
    return found;
  }
  bool Gone(const TopWindow& w) {
    return WaitFor([&] {
      for (const TopWindow& o : Others())
        if (o.id == w.id) return false;
      return true;
    }, kPatience);
  }

  // The market commentary pop-ups, closed with their close boxes: they come of their own and
  // may stand over what is to be read.
  // A pop-up that stands behind a window is left alone: a click on its close box would land on
  // the window in front.
  void ClosePopups() {
    const std::vector<TopWindow> open = Others();  // bottom to top
    for (size_t i = 0; i < open.size(); ++i) {
      const int x = open[i].rect.Right() - 15, y = open[i].rect.y + 10;
      const bool covered =
          std::any_of(open.begin() + long(i) + 1, open.end(), [&](const TopWindow& w) { return w.rect.Contains(x, y); });
      if (!IsCommentaryPopup(open[i]) || covered) continue;
      Screen().Click(x, y);
      Gone(open[i]);
    }
  }

  // Turns a sheet to one of its pages with a click on its tab: once the sheet has drawn it
  // (another picture) and holds still.
  void TurnPage(const TopWindow& w, Spot tab) {
    ClosePopups();
    const Image before = StillPicture(Screen(), w.rect, kPatience);
    ClickAt(w, tab);
    WaitFor([&] { return Screen().Grab(w.rect).Changed(before, w.rect) > 500; }, kRetryPatience);
    StillPicture(Screen(), w.rect, kPatience);
  }

  // A sheet of the 工具 menu on the page of its box; id 0 when it does not open.
  TopWindow OpenSheet(const SheetBox& b) {
    const TopWindow sheet = FromMenu(kToolsMenu, b.item, b.title);
    if (sheet.id) TurnPage(sheet, b.page);
    return sheet;
  }

  // A box of a dialog ticked: its inside holds the dark tick.
  bool Ticked(const TopWindow& w, Spot inside) {
    ClosePopups();
    const Rect r{w.rect.x + inside.x, w.rect.y + inside.y, 9, 9};
    const Image img = Screen().Grab(r);
    int dark = 0;
    for (uint32_t c : img.px) dark += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300;
    return dark > 5;
  }

  // Chooses the item of a menu of the bar by its label, with a click on its row as the menu
  // shows it, and gives the window it opens (id 0 when none).
  TopWindow FromMenu(size_t menu, const std::string& label, const std::string& title) {
    static const std::vector<MenuEntry> script = ReadMenuScript(QUELBO_SOURCE_DIR "/app/res/MainMenus.rc", 24101);
    for (int attempt = 0; attempt < 2; ++attempt) {
      CloseOthers();
      const std::vector<int> titles = MenuTitles();
      if (menu >= titles.size() || menu >= script.size()) return {};
      const Rect bar = MenuBar();
      Screen().Click(titles[menu], bar.y + bar.h / 2);
      const Rect panel = WaitForMenu(Screen(), BelowTitle(titles[menu]), titles[menu] + 20, bar.Bottom() + 40, kPatience);
      if (!panel.w) continue;
      const std::vector<PanelRow> rows = ReadPanelRows(StillPicture(Screen(), panel, kPatience), panel);
      const std::vector<const MenuEntry*> entries = AlignRows(script[menu].items, rows);
      int y = -1;
      for (size_t r = 0; r < rows.size() && y < 0; ++r)
        if (entries[r] && entries[r]->Label() == label && !rows[r].greyed) y = rows[r].y;
      if (y < 0) {
        Screen().Key("Escape");
        continue;
      }
      Screen().Click(panel.x + panel.w / 2, y);
      if (title.empty()) return {};
      if (const TopWindow w = Window(title); w.id) return w;
    }
    return {};
  }

  // The news ticker's pane of the status bar shows its scrolling texts on black (a hidden
  // ticker leaves the pane in the bar's grey).
  bool TickerShown() {
    const Rect band{MenuBar().x + 180, Screen().Height() - 18, 1150, 12};
    return Screen().Grab(band).Drawn(band) > 30;
  }
  // Whether the ticker is (shown) or is not shown within the time.
  bool TickerComes(bool shown, double seconds) {
    return WaitFor([&] { return TickerShown() == shown; }, seconds);
  }

  // The text of an edit box of a window, as a person copies it out.
  std::string CopyEdit(const TopWindow& w, Spot edit) {
    ClickAt(w, edit);
    Screen().ClearClipboard();
    Screen().Key("End");
    Screen().Key("Home", {"shift"});
    Screen().Key("c", {"ctrl"});
    std::string text;
    WaitFor([&] { return !(text = Screen().Clipboard(2)).empty(); }, kRetryPatience);
    return text;
  }

  // 系统 > 退出(&X), answered 是: the program closes itself as a person closes it.
  bool Exit() {
    FromMenu(kSystemMenu, "退出(X)", "");
    const TopWindow question = Window("提示");
    if (question.id) {
      Screen().Focus(question.id);
      Screen().Key("y");
    }
    return WaitFor([&] { return !App().Running(); }, kPatience);
  }

  // The report's tab of the watch list: the one of kind 300 in the installation's tab list.
  int WatchListTab() {
    const std::vector<int> tabs = MarketTabs(PageArea().x);
    // 上证A股 to 深证指数, then 自选板块, as the installation's tab list orders them.
    return tabs.size() > 10 ? tabs[10] : -1;
  }
};

TEST_F(PersistJourneys, WhatAPersonChangesIsKeptWhenTheProgramStartsAgain) {
  if (!std::getenv("QUELBO_JOURNEYS_PERSIST")) GTEST_SKIP() << "runs as its own entry, journeys_persist";
  ASSERT_TRUE(EnsureRunning());
  App().Stop();
  // A new installation: nothing of the person's yet, whatever ran before.
  ASSERT_TRUE(App().Install());
  ASSERT_TRUE(StartAgain());
  ASSERT_TRUE(ReportByKeys());

  // The watch list: a security opened from the report, Insert on its chart page.
  FocusMain();
  Screen().Click(PageArea().x + 150, PageArea().y + 42 + 2 * 20);
  const std::string code = CopyFocusedCode();
  ASSERT_TRUE(IsCode(code)) << "the report copies no code of its third row";
  const std::string report = Caption();
  Screen().Key("Return");
  ASSERT_TRUE(WaitFor([&] { return Caption() != report; }, kPatience)) << "Enter on " << code << " opens no page";
  Screen().Key("Insert");
  Settle(1);
  EscapeToReport(true);
  // And one from the report's right-button menu: 加入到自选板块, the last item above the last
  // separator (全屏显示 and the page's split items follow it).
  const Rect page = PageArea();
  Screen().Click(page.x + 150, page.y + 42 + 3 * 20);
  const std::string menuCode = CopyFocusedCode();
  ASSERT_TRUE(IsCode(menuCode)) << "the report copies no code of its fourth row";
  Screen().Click(page.x + 150, page.y + 42 + 3 * 20, 3);
  const Rect menu = WaitForMenu(Screen(), page, page.x + 180, page.y + 42 + 3 * 20 + 10, kPatience);
  ASSERT_GT(menu.w, 0) << "a right click on a report row shows no menu";
  const std::vector<PanelRow> rows = ReadPanelRows(StillPicture(Screen(), menu, kPatience), menu);
  const auto lastSeparator = std::find_if(rows.rbegin(), rows.rend(), [](const PanelRow& r) { return r.separator; });
  const auto item = std::find_if(lastSeparator, rows.rend(), [](const PanelRow& r) { return !r.separator; });
  ASSERT_NE(item, rows.rend()) << "the report's menu has no item above its last separator";
  Shot("persist-report-menu");
  Screen().Click(menu.x + menu.w / 2, item->y);
  Settle(1);

  // An alert condition and a value of the settings sheet: a box turned over, 确定.
  std::vector<bool> boxes;
  for (const SheetBox* b : {&kAlertBox, &kSettingsBox}) {
    const TopWindow sheet = OpenSheet(*b);
    ASSERT_NE(sheet.id, 0u) << "工具 > " << b->title << " opens no window";
    boxes.push_back(!Ticked(sheet, b->box));
    ClickAt(sheet, b->box);
    Check(nullptr, WaitFor([&] { return Ticked(sheet, b->box) == boxes.back(); }, kPatience),
          std::string("a click on ") + b->name + " turns its box over");
    ClickAt(sheet, b->ok);
    Gone(sheet);
  }

  // A user formula: 公式管理 (Ctrl+F) > 新建, its name and text, 保存.
  CloseOthers();
  FocusMain();
  Screen().Key("f", {"ctrl"});
  TopWindow manager = Window("公式管理");
  ASSERT_NE(manager.id, 0u) << "Ctrl+F opens no formula manager";
  ClosePopups();
  ClickAt(manager, kManagerNew);
  TopWindow editor = Window("公式编辑器");
  ASSERT_NE(editor.id, 0u) << "新建 opens no formula editor";
  ClickAt(editor, kEditorName);
  Screen().Type(kFormula);
  ClickAt(editor, kEditorText);
  Screen().Type("X:CLOSE;");
  ClickAt(editor, kEditorSave);
  EXPECT_TRUE(Gone(editor)) << "保存 leaves the formula editor open";
  ClickAt(manager, kManagerClose);
  Gone(manager);

  // A block with a security: Ctrl+Z's block dialog, 新建板块 named, 增加代码 and the first
  // security of the choice.
  CloseOthers();
  FocusMain();
  Screen().Key("z", {"ctrl"});
  TopWindow blocks = Window("添加到板块", false);
  ASSERT_NE(blocks.id, 0u) << "Ctrl+Z opens no block dialog";
  ClosePopups();
  ClickAt(blocks, kBlocksNew);
  const TopWindow name = Window("新建板块");
  ASSERT_NE(name.id, 0u) << "新建板块 asks for no name";
  Screen().Focus(name.id);
  WaitFor([&] { return Screen().FocusedWindow() == name.id; }, kPatience);
  Settle(0.5);
  Screen().Type(kBlock);
  Screen().Key("Return");
  Gone(name);
  ClickAt(blocks, kBlocksAddCode);
  const TopWindow pick = Window("选择股票");
  ASSERT_NE(pick.id, 0u) << "增加代码 opens no choice of securities";
  Settle(1);
  ClickAt(pick, kPickOk);
  Gone(pick);
  const Rect codes = At(blocks, kBlocksCodes);
  Check(nullptr, WaitFor([&] { return Screen().Grab(codes).Drawn(codes) > 20; }, kPatience),
        "the new block lists the security added");
  Shot("persist-block-made");
  ClickAt(blocks, kBlocksClose);
  Gone(blocks);

  // The info provider: 资讯 > 更换当前资讯商, the other one of the two in the drop-down, 确定.
  TopWindow providers = FromMenu(kInfoMenu, "更换当前资讯商(M)", "资讯配置");
  ASSERT_NE(providers.id, 0u) << "资讯 > 更换当前资讯商 opens no window";
  ClosePopups();
  const Rect shown = At(providers, kProviderShown);
  StillPicture(Screen(), providers.rect, kPatience);
  const Image first = Screen().Grab(shown);
  // The list drops below the box; the row is chosen once it is there.
  const Rect list = At(providers, kProviderList);
  bool dropped = false;
  for (int attempt = 0; attempt < 2 && !dropped; ++attempt) {
    const Image closed = Screen().Grab(list);
    ClickAt(providers, kProviderArrow);
    dropped = WaitFor([&] { return Screen().Grab(list).Changed(closed, list) > 100; }, kRetryPatience);
  }
  Check(nullptr, dropped, "the drop-down of 资讯配置 lists the providers");
  ClickAt(providers, kProviderSecond);
  // A busy program takes the click late: the box is judged once it shows the other provider,
  // not when it merely holds still, which it does before the click is taken too.
  Check(nullptr, WaitFor([&] { return Screen().Grab(shown).Changed(first, shown) > 20; }, kPatience),
        "the second row of 资讯配置's drop-down shows in its box");
  StillPicture(Screen(), shown, kPatience);
  ClickAt(providers, kProviderOk);
  Gone(providers);

  // The news ticker: 窗口 > 跑马灯 turns it over.
  CloseOthers();
  // A new installation shows the ticker; a busy program, whose ticker has just lost its texts
  // to the change of provider above, shows them again only after a while.
  const bool ticker = !TickerComes(true, kPatience);
  FromMenu(kWindowMenu, "跑马灯(D)", "");
  Check(nullptr, TickerComes(ticker, kPatience), "跑马灯 turns the news ticker over");
  Shot("persist-before-restart");
  ExpectNoErrors("the changes");

  ASSERT_TRUE(Exit()) << "系统 > 退出, answered 是, left the program running";
  ASSERT_TRUE(StartAgain());
  ASSERT_TRUE(ReportByKeys());
  Shot("persist-after-restart");

  // The ticker as it was left.
  // A ticker that came back scrolls from then on; a hidden one is judged after the start has
  // settled, by two looks, since the status bar may flash while the program lays it out.
  const auto staysHidden = [&] {
    Settle(5);
    if (TickerShown()) return false;
    Settle(0.5);
    return !TickerShown();
  };
  Check(nullptr, ticker ? TickerComes(true, kPatience) : staysHidden(),
        std::string("the news ticker is still ") + (ticker ? "shown" : "hidden") + " after the restart");

  // The watch list's tab shows the security.
  const int tab = WatchListTab();
  ASSERT_GT(tab, 0) << "no watch-list tab on the report";
  const std::string before = Caption();
  Screen().Click(tab, PageArea().Bottom() + 12);
  WaitFor([&] { return Caption() != before; }, kPatience);
  Screen().Click(PageArea().x + 150, PageArea().y + 42);
  const std::string listed = CopyFocusedCode();
  Shot("persist-watch-list");
  Check(nullptr, listed == code, "the watch list shows " + code + " after the restart (its first row: '" + listed + "')");
  Screen().Click(PageArea().x + 150, PageArea().y + 42 + 20);
  const std::string second = CopyFocusedCode();
  Check(nullptr, second == menuCode,
        "the watch list shows " + menuCode + ", added from the report's menu, after the restart (its second row: '" +
            second + "')");
  // Back on the default market's report by its tab (Escape leaves no block's list).
  const std::vector<int> tabs = MarketTabs(PageArea().x);
  if (!tabs.empty()) Screen().Click(tabs.front(), PageArea().Bottom() + 12);
  if (!WaitFor([&] { return IsReport(); }, kPatience)) BackToReport();

  // The alert condition and the settings sheet's value.
  for (size_t i = 0; i < 2; ++i) {
    const SheetBox& b = i ? kSettingsBox : kAlertBox;
    const TopWindow sheet = OpenSheet(b);
    ASSERT_NE(sheet.id, 0u) << "工具 > " << b.title << " opens no window after the restart";
    Check(nullptr, WaitFor([&] { return Ticked(sheet, b.box) == boxes[i]; }, kPatience),
          std::string(b.name) + " is still " + (boxes[i] ? "on" : "off") + " after the restart");
    Shot(std::string("persist-") + b.title);
    CloseOthers();
  }

  // The formula: found by 公式查找 and opened for a change, its name in the editor.
  const TopWindow search = FromMenu(kToolsMenu, "公式查找...", "公式查找");
  ASSERT_NE(search.id, 0u) << "工具 > 公式查找... opens no window";
  Screen().Focus(search.id);
  Screen().Type(kFormula);
  Screen().Key("Return");
  manager = Window("公式管理");
  ASSERT_NE(manager.id, 0u) << "Return in 公式查找 opens no formula manager";
  ClosePopups();
  ClickAt(manager, kManagerEdit);
  editor = Window("公式编辑器");
  const std::string formula = editor.id ? CopyEdit(editor, kEditorName) : "";
  Shot("persist-formula");
  Check(nullptr, formula == kFormula,
        std::string("the user formula ") + kFormula + " is found and opened after the restart (the editor holds '" + formula + "')");
  CloseOthers();

  // The info provider.
  providers = FromMenu(kInfoMenu, "更换当前资讯商(M)", "资讯配置");
  ASSERT_NE(providers.id, 0u) << "资讯 > 更换当前资讯商 opens no window after the restart";
  ClosePopups();
  const Rect shownAgain = At(providers, kProviderShown);
  StillPicture(Screen(), providers.rect, kPatience);
  const Image providerAgain = Screen().Grab(shownAgain);
  Shot("persist-info-provider");
  // The box as it opens, unfocused, shows another provider than at the first opening.
  Check(nullptr, providerAgain.Changed(first, shownAgain) > 20,
        "资讯配置 shows the provider chosen before the restart (" + std::to_string(providerAgain.Changed(first, shownAgain)) +
            " pixels differ from its first opening)");
  CloseOthers();

  // The block: chosen in the block dialog, it names itself below its list of one security.
  FocusMain();
  Screen().Key("z", {"ctrl"});
  blocks = Window("添加到板块", false);
  ASSERT_NE(blocks.id, 0u) << "Ctrl+Z opens no block dialog after the restart";
  ClosePopups();
  const Rect count = At(blocks, kBlocksCount);
  const Image watchList = Screen().Grab(count);
  ClickAt(blocks, kBlocksSecondRow);
  const bool chosen = WaitFor([&] { return Screen().Grab(count).Changed(watchList, count) > 20; }, kPatience);
  const Rect listedCodes = At(blocks, kBlocksCodes);
  Shot("persist-block");
  Check(nullptr, chosen && Screen().Grab(listedCodes).Drawn(listedCodes) > 20,
        std::string("the block ") + kBlock + " is listed with its security after the restart");
  CloseOthers();
  ExpectNoErrors("after the restart");
  // The journeys after this one start on a new installation, not on these changes.
  App().Stop();
}

}  // namespace
}  // namespace journeys
