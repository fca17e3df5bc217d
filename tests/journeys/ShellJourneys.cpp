// The shell as a person meets it on the running program: the boxes and pop-ups of the start and
// where the keys go meanwhile, the menu bar's titles and their menus by mouse and by keys, the
// info-tree bar beside the menu bar, the print dialog, and a second copy of the program.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Journey.h"

namespace fs = std::filesystem;

namespace journeys {
namespace {


bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

// The build whose programs run (as Journey.cpp chooses it).

}  // namespace

class ShellJourneys : public Journey {
 protected:
  // A shown window of the program whose title holds `part`.
  TopWindow Titled(const std::string& part) {
    for (const TopWindow& w : Others())
      if (Has(w.title, part)) return w;
    return {};
  }
  // The program started afresh, as a person starts it: its start-up box and pop-ups come.
  bool Restart() {
    App().Stop();
    s_reportCaption.clear();
    return EnsureRunning();
  }
  // Whether `upper` shows over `lower` where they overlap, on the display's stacking.
  bool Over(const TopWindow& upper, const TopWindow& lower) {
    if (!Overlap(upper.rect, lower.rect)) return true;
    const std::vector<TopWindow> stack = Screen().Windows();  // bottom first
    int u = -1, l = -1;
    for (int i = 0; i < int(stack.size()); ++i) {
      if (stack[size_t(i)].id == upper.id) u = i;
      if (stack[size_t(i)].id == lower.id) l = i;
    }
    return u > l;
  }
  // The report's rows, shown: the main window's page with rows drawn.
  void WaitForRows() {
    const Rect page = PageArea();
    WaitFor([&] {
      const Image img = Screen().Grab({page.x, page.y + 32, page.w / 3, 200});
      return img.Drawn({page.x, page.y + 32, page.w / 3, 200}) > page.w / 3 * 200 / 20;
    }, kPatience);
  }
  // Whether the keys typed now reach the report: Down chooses a row, Ctrl+C copies its code.
  bool KeysReachReport() {
    Screen().Key("Down");
    return IsCode(CopyFocusedCode());
  }
  // The panel of a menu, open below its title, as a person sees it there.
  bool MenuShownBelow(int titleX, const Image& before, double seconds = kPatience) {
    return MenuPanel(BelowTitle(titleX), before, seconds).id != 0;
  }
  // Whether no menu panel stands below the title now (one look: the callers wait on it).
  bool NoMenuBelow(int titleX, const Image& before) { return !MenuShownBelow(titleX, before, 0); }
  // Whether the menu below the title goes.
  bool MenuGoneBelow(int titleX, const Image& before) {
    return WaitFor([&] { return NoMenuBelow(titleX, before); }, kPatience);
  }
  // Back to no menu: Escape until none stands below the title, each once the one before has
  // surely been taken (the menu went, or the program rests with it still there: an Escape that
  // came while the menu was still opening is dropped, and a person presses it again), then once
  // more for the bar.
  void EscapeMenus(int titleX, const Image& before) {
    for (int i = 0; i < 3 && !NoMenuBelow(titleX, before); ++i) {
      Screen().Key("Escape");
      RestWatch rest(App().Pid());
      WaitFor([&] { return NoMenuBelow(titleX, before) || rest.Rested(1); }, kRetryPatience);
    }
    Screen().Key("Escape");
  }
};

// At start the tip of the day is a modal box: the market commentary pop-up that comes with it
// stays under it, the box takes the keys and gives them back to the main window when it closes,
// and so does the pop-up's close. A modal box opened later (the print dialog) also stays over
// the pop-up, centred on the main window, and Escape cancels it without printing.
TEST_F(ShellJourneys, StartUpBoxesPopUpsAndTheKeys) {
  ASSERT_TRUE(Restart());
  WaitForRows();
  TopWindow tip, popup;
  WaitFor([&] {
    tip = Titled("每日提示");
    for (const TopWindow& w : Others())
      if (!popup.id && IsCommentaryPopup(w)) popup = w;
    return tip.id && popup.id;
  }, 40);
  ASSERT_TRUE(tip.id) << "no tip-of-the-day box at start";
  if (popup.id) {
    Shot("startup-tip-and-popup");
    Check("modal-under-popup", Over(tip, popup), "the tip box stays over the commentary pop-up '" + popup.title + "'");
  } else {
    std::printf("journeys: no commentary pop-up came within 40 s of the start\n");
  }
  // Nobody sets the X input focus: the box has the keys, and once it is closed the report.
  Screen().Key("Escape");
  Check("keys-without-focus", WaitFor([&] { return !Titled("每日提示").id; }, kPatience),
        "Escape closes the tip box that came up with the keys");
  if (Titled("每日提示").id) return;
  Screen().MoveTo(PageArea().x + PageArea().w / 2, PageArea().y + PageArea().h / 2);
  Check("keys-without-focus", KeysReachReport(), "keys reach the report once the tip box closed");

  if (popup.id && Titled(popup.title).id) {
    // The print dialog through the keys of the system menu (Alt+S, P), over the pop-up.
    const std::vector<int> titles = MenuTitles();
    const Image noMenu = Screen().Grab(BelowTitle(titles.empty() ? 0 : titles[0]));
    Screen().Key("s", {"alt"});
    if (!titles.empty()) MenuShownBelow(titles[0], noMenu);  // the item's letter once the menu is up
    Screen().Key("p");
    TopWindow box;
    WaitFor([&] { return (box = Titled("打印")).id != 0; }, kPatience);
    Check("print-mnemonic-over-popup", box.id != 0, "Alt+S, P opens the print dialog");
    if (box.id) {
      Check("modal-under-popup", Over(box, Titled(popup.title)), "the print dialog stays over the commentary pop-up");
      const Rect m = Main().rect, b = box.rect;
      const int dx = std::abs((b.x + b.w / 2) - (m.x + m.w / 2)), dy = std::abs((b.y + b.h / 2) - (m.y + m.h / 2));
      EXPECT_TRUE(dx <= 40 && dy <= 40) << "the print dialog is centred on the main window (" << dx << ", " << dy << " off)";
      const std::string printed = App().StartScriptOutput();
      Screen().Key("Escape");
      EXPECT_TRUE(WaitFor([&] { return !Titled("打印").id; }, kPatience)) << "Escape closes the print dialog";
      Settle(1);
      const std::string after = App().StartScriptOutput();
      EXPECT_FALSE(Has(after.substr(std::min(after.size(), printed.size())), "print: wrote")) << "Escape printed";
      std::error_code ec;
      bool pdf = false;
      for (auto it = fs::recursive_directory_iterator(App().Home(), ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        pdf = pdf || it->path().extension() == ".pdf";
      EXPECT_FALSE(pdf) << "Escape in the print dialog left a PDF in the installation";
      Check("keys-without-focus", KeysReachReport(), "keys reach the report once the print dialog closed");
    }
    // The pop-up closed by its close box, as a person closes it: the keys stay with the report.
    const TopWindow shown = Titled(popup.title);
    if (shown.id) Screen().Click(shown.rect.Right() - 15, shown.rect.y + 10);
    WaitFor([&] { return !Titled(popup.title).id; }, kPatience);
    Check("keys-without-focus", KeysReachReport(), "keys reach the report once the pop-up closed");
  }
  CloseOthers();
  ExpectNoErrors("start-up boxes");
}

// The menu bar: a click on a title opens its menu every time; Escape closes one level at a
// time (a sub-menu, then the menu, leaving the title selected, then the bar); a click on a
// title opens its menu again after each way of closing; Alt with a title's letter opens it.
TEST_F(ShellJourneys, MenuBarOpensOnEveryClickAndClosesOneLevelAtATime) {
  ASSERT_TRUE(EnsureRunning());
  WaitForRows();
  CloseOthers();
  const std::vector<int> titles = MenuTitles();
  ASSERT_GE(titles.size(), 2u) << "menu titles on the bar";
  const int system = titles[0], quotes = titles[1];
  Screen().MoveTo(PageArea().x + PageArea().w / 2, PageArea().Bottom() - 40);
  const Image noneSystem = Screen().Grab(BelowTitle(system));
  const Image noneQuotes = Screen().Grab(BelowTitle(quotes));
  const Rect bar = MenuBar();

  for (int round = 1; round <= 3; ++round) {
    const std::string r = " (round " + std::to_string(round) + ")";
    // Click, Escape, Escape: the menu closes and the next click opens it again.
    const TopWindow menu = OpenMenu(quotes);
    Check("menu-bar-jam", menu.id != 0, "a click on 报价 opens its menu" + r);
    if (!menu.id) break;
    // The sub-menu 板块 (the tenth item below a separator) by keys: Escape closes it alone,
    // the menu stays.
    for (int i = 0; i < 10; ++i) Screen().Key("Down");
    Screen().Key("Right");
    const Rect right{menu.rect.Right(), bar.Bottom(), 300, Screen().Height() - bar.Bottom()};
    const Image menuOnly = Screen().Grab(right);
    WaitFor([&] { return Screen().Grab(right).Changed(menuOnly, right) > 600; }, kPatience);
    Screen().Key("Escape");
    Settle(0.5);
    Check("menu-bar-jam", MenuShownBelow(quotes, noneQuotes),
          "Escape in the sub-menu leaves the 报价 menu open" + r);
    Screen().Key("Escape");
    Check("menu-bar-jam", MenuGoneBelow(quotes, noneQuotes), "a second Escape closes the 报价 menu" + r);
    Screen().Key("Escape");
    // Clicked open, closed by a click on the page.
    Check("menu-bar-jam", OpenMenu(system).id != 0, "a click on 系统 opens its menu after Escape" + r);
    Screen().Click(PageArea().x + PageArea().w / 2, PageArea().Bottom() - 40);
    Check("menu-bar-jam", MenuGoneBelow(system, noneSystem), "a click on the page closes the 系统 menu" + r);
    Check("menu-bar-jam", OpenMenu(system).id != 0, "a click on 系统 opens its menu after a click elsewhere" + r);
    EscapeMenus(system, noneSystem);
  }
  // The titles' letters: Alt+S opens 系统, Alt+Q opens 报价.
  for (const auto& [letter, x, none] : {std::tuple{"s", system, &noneSystem}, std::tuple{"q", quotes, &noneQuotes}}) {
    FocusMain();
    Screen().Key(letter, {"alt"});
    Check("menu-mnemonics", MenuShownBelow(x, *none), std::string("Alt+") + letter + " opens its menu");
    EscapeMenus(x, *none);
  }
  CloseOthers();
  ExpectNoErrors("menu bar");
}

// The info-tree bar (Ctrl+F1) docks at the left, below the menu bar: the menu bar's titles stay
// where they were.
TEST_F(ShellJourneys, InfoTreeBarLeavesTheMenuBarInPlace) {
  ASSERT_TRUE(EnsureRunning());
  WaitForRows();
  CloseOthers();
  const std::vector<int> before = MenuTitles();
  ASSERT_FALSE(before.empty()) << "menu titles on the bar";
  Screen().Key("F1", {"ctrl"});
  // The bar's folder list stands at the left under the menu bar, its chosen row in navy.
  const Rect list{MenuBar().x, MenuBar().y + 22, 120, 26};
  const bool barShown = WaitFor([&] {
    const Image img = Screen().Grab(list);
    return std::count(img.px.begin(), img.px.end(), 0x000080u) > list.w * 4;
  }, kPatience);
  Settle(1);
  const std::vector<int> after = MenuTitles();
  Check("info-tree-shifts-menu-bar", barShown, "Ctrl+F1 shows the info-tree bar");
  Check("info-tree-shifts-menu-bar", !after.empty() && after.front() == before.front(),
        "the first menu title stays at x=" + std::to_string(before.front()) + " with the info-tree bar shown (now " +
            (after.empty() ? std::string("none") : std::to_string(after.front())) + ")");
  // Hidden again for the journeys after this one, as a person sees it: the bar's list goes.
  if (barShown) {
    Screen().Key("F1", {"ctrl"});
    EXPECT_TRUE(WaitFor([&] { return !InfoTreeBarShown(); }, kPatience)) << "a second Ctrl+F1 left the info-tree bar";
  }
  ExpectNoErrors("info-tree bar");
}

// A second copy started on another installation folder leaves the running copy alone: a start
// ends only an earlier copy of the same user on the same installation.
TEST_F(ShellJourneys, ASecondCopyOfAnotherInstallationLeavesTheFirstRunning) {
  ASSERT_TRUE(EnsureRunning());
  const pid_t first = App().Pid();
  Program second(BuildDir(), QUELBO_SOURCE_DIR, App().OutDir() + "/second", Screen().Display());
  const bool started = second.Install() && second.Start();
  ASSERT_TRUE(started) << "the second copy could not be started";
  const bool up = WaitFor([&] {
    if (second.Pid() <= 0) return false;
    for (const TopWindow& w : Screen().Windows(second.Pid()))
      if (w.mapped && w.rect.w > 400) return true;
    return false;
  }, 2 * kPatience);
  EXPECT_TRUE(up) << "the second copy shows no main window; it said:\n" << second.StartScriptOutput();
  EXPECT_TRUE(App().Running() && App().Pid() == first) << "the first copy ended when the second started";
  EXPECT_TRUE(Main().mapped) << "the first copy's main window is gone";
  EXPECT_FALSE(Has(second.RunLogText(), "已结束")) << "the second copy says it ended another copy";
  second.Stop();
  FocusMain();
}

}  // namespace journeys
