// A user's day on the running program: the help menu's pages, the password dialog over a
// commentary pop-up, the menu bar by Alt and a title's letter, and the simulated market going
// into its next trading day after the close.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Journey.h"

namespace journeys {

class DayJourneys : public Journey {
 protected:
  // A shown window of the program whose title holds `part`.
  TopWindow Titled(const std::string& part) {
    const std::vector<TopWindow> shown = Others();
    const auto it = std::find_if(shown.begin(), shown.end(), [&](const TopWindow& w) { return Has(w.title, part); });
    return it == shown.end() ? TopWindow{} : *it;
  }
  // The browser page's address field, inside its border: an address that opened shows there;
  // the page that says it cannot open one leaves it empty.
  Rect AddressField() {
    const Rect page = PageArea();
    return {page.x + 106, page.y + 12, 500, 16};
  }
  // The page below the address bar.
  Rect BrowserBody() {
    const Rect page = PageArea();
    return {page.x + 4, page.y + 40, 500, 60};
  }
  // The page's text is drawn: the body is the page's white paper for the most part, with dark
  // letters on it (its heading and first lines), not the black of a window nothing painted yet.
  bool BodyDrawn() {
    const Image img = Screen().Grab(BrowserBody());
    size_t paper = 0, ink = 0;
    for (uint32_t c : img.px) {
      const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      paper += r > 220 && g > 220 && b > 220;
      ink += r < 100 && g < 100 && b < 100;
    }
    return !img.px.empty() && paper * 2 > img.px.size() && ink > 80;
  }
};

// Each page of the help menu (网上帮助, 客服中心, 主页) opens a page of the provider, with its
// address in the browser's address bar and its text drawn, and the three pages differ.
TEST_F(DayJourneys, TheHelpMenusPagesOpen) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  std::vector<Image> bodies;
  for (const char* item : {"网上帮助", "客服中心", "主页"}) {
    CloseOthers();
    ASSERT_TRUE(ChooseMenuItem(6, item)) << "帮助 > " << item << " is not on the menu";
    const Rect field = AddressField();
    const bool shown = WaitFor([&] { return Screen().Grab(field).Drawn(field) > 80; }, kPatience);
    const bool drawn = shown && WaitFor([&] { return BodyDrawn(); }, kRetryPatience);
    Shot(std::string("help-") + item);
    Check(nullptr, shown, std::string("帮助 > ") + item + " shows a page with its address");
    Check(nullptr, drawn, std::string("帮助 > ") + item + " draws its page's text");
    bodies.push_back(Screen().Grab(BrowserBody()));
    ASSERT_TRUE(BackToReport());
  }
  const Rect body = BrowserBody();
  EXPECT_GT(bodies[0].Changed(bodies[1], body), 100) << "网上帮助 and 客服中心 show the same page";
  EXPECT_GT(bodies[1].Changed(bodies[2], body), 100) << "客服中心 and 主页 show the same page";
  ExpectNoErrors("help pages");
}

// 修改密码 comes up centred on the main window, also when a commentary pop-up in the corner was
// the window last used.
TEST_F(DayJourneys, ThePasswordDialogIsCentredOnTheMainWindow) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  TopWindow popup;
  WaitFor([&] {
    for (const TopWindow& w : Others())
      if (IsCommentaryPopup(w)) popup = w;
    return popup.id != 0;
  }, 90);
  if (popup.id) {
    // Its caption, clear of the close box, makes it the window last active.
    Screen().Click(popup.rect.x + 30, popup.rect.y + 8);
    Settle(1);
  } else {
    std::printf("journeys: no commentary pop-up came within 90 s\n");
  }
  ASSERT_TRUE(ChooseMenuItem(0, "修改密码...")) << "系统 > 修改密码... is not on the menu";
  TopWindow box;
  ASSERT_TRUE(WaitFor([&] { return (box = Titled("修改密码")).id != 0; }, kPatience)) << "no 修改密码 dialog";
  box = Placed(box);
  Shot("change-password");
  const Rect m = Main().rect, b = box.rect;
  const int dx = std::abs((b.x + b.w / 2) - (m.x + m.w / 2)), dy = std::abs((b.y + b.h / 2) - (m.y + m.h / 2));
  Check(nullptr, dx <= 40 && dy <= 40,
        "修改密码 is centred on the main window (" + std::to_string(dx) + ", " + std::to_string(dy) + " off)");
  Screen().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return !Titled("修改密码").id; }, kPatience)) << "Escape closes 修改密码";
  CloseOthers();
  ExpectNoErrors("password dialog");
}

// Alt pressed and let go selects the menu bar; a title's letter then opens that title's menu,
// as Alt with the letter does.
TEST_F(DayJourneys, AltThenATitlesLetterOpensItsMenu) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  CloseOthers();
  const std::vector<int> titles = MenuTitles();
  ASSERT_GE(titles.size(), 2u) << "menu titles on the bar";
  for (const auto& [letter, x] : {std::pair{"s", titles[0]}, std::pair{"q", titles[1]}}) {
    const Image none = Screen().Grab(BelowTitle(x));
    FocusMain();
    Screen().Key("Alt_L");
    Settle(0.5);
    Screen().Key(letter);
    const bool shown = MenuPanel(BelowTitle(x), none, kPatience).id != 0;
    Shot(std::string("alt-then-") + letter);
    Check(nullptr, shown, std::string("Alt, then ") + letter + " opens its menu");
    for (int i = 0; i < 3 && MenuPanel(BelowTitle(x), none, 0).id; ++i) {
      Screen().Key("Escape");
      Settle(0.5);
    }
    Screen().Key("Escape");
  }
  CloseOthers();
  ExpectNoErrors("menu letters");
}

// With the fast clock the session closes at 15:00 and, after a night, the simulated market opens
// its next trading day: the terminal logs in to it, and its report moves on from the new day's
// previous closes.
TEST_F(DayJourneys, TheTerminalFollowsTheMarketIntoItsNextDay) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  // Three trading minutes before the close, and a night of 40 seconds.
  App().SetSimOptions("--session-start 237 --next-day 40");
  App().Mark();
  const size_t simSaid = App().StartScriptOutput().size();
  ASSERT_TRUE(App().RestartSim()) << "the simulator did not come back";
  // One login brings one initialisation package per group of markets, seconds apart on a loaded
  // machine, each naming its markets' trading date.
  const auto packages = [&](const std::string& date) {
    int n = 0;
    for (const std::string& line : App().LogSinceMark())
      n += Has(line, "初始化包") && (date.empty() || Has(line, "Date:" + date));
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return packages("") > 0; }, 3 * kPatience))
      << "the terminal did not log in to the restarted simulator";
  ASSERT_TRUE(BackToReport());
  const Rect page = PageArea();
  const Rect rows{page.x, page.y + 32, page.w / 2, 200};
  // After the close the quotes rest: two looks three seconds apart show the same rows.
  Image closed;
  const bool rested = WaitFor([&] {
    ClosePopups();
    closed = Screen().Grab(rows);
    Settle(3);
    return Others().empty() && Screen().Grab(rows).Changed(closed, rows) == 0;
  }, 2 * kPatience);
  Shot("after-the-close");
  ASSERT_TRUE(rested) << "the report's quotes still move after the close";
  // The simulator names the day it opens; the terminal's next login brings that day's packages.
  std::string opened;
  Check(nullptr, WaitFor([&] {
          const std::string said = App().StartScriptOutput().substr(simSaid);
          const size_t at = said.find("is over; ");
          if (at == std::string::npos) return false;
          opened = said.substr(at + 9, 8);
          return true;
        }, 3 * kPatience),
        "the simulator says which trading day opens");
  Check(nullptr, !opened.empty() && WaitFor([&] { return packages(opened) > 0; }, 3 * kPatience),
        "the terminal logs in to the next trading day " + opened);
  const bool moved = WaitFor([&] {
    ClosePopups();
    return Screen().Grab(rows).Changed(closed, rows) > 200;
  }, 3 * kPatience);
  Shot("the-next-day");
  Check(nullptr, moved, "the report shows the next day's quotes after the close");
  // The journeys after this one trade on one day again.
  App().SetSimOptions("");
  App().Mark();
  EXPECT_TRUE(App().RestartSim()) << "the simulator did not come back for the journeys after this one";
  EXPECT_TRUE(WaitFor([&] { return packages("") > 0; }, 3 * kPatience)) << "the terminal did not log in again";
}

}  // namespace journeys
