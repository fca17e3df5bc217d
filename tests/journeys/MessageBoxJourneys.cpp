// Message boxes as a person answers them: a notice with only 确定 goes with Escape or its close
// box, as the window system's own does; a question (是/否) takes neither, and while it is open
// the window behind it takes no clicks: its menus stay closed and open no second box.
#include <functional>
#include <string>
#include <vector>

#include "Journey.h"

namespace journeys {

class MessageBoxJourneys : public Journey {
 protected:
  // The program's window (main window aside) titled `title` that was not there before, once
  // it holds its place; id 0 when none came.
  TopWindow WaitNew(const std::vector<TopWindow>& before, const std::string& title, double seconds) {
    TopWindow found;
    WaitFor([&] {
      for (const TopWindow& w : NewSince(before))
        if (w.title == title) found = w;
      return found.id != 0;
    }, seconds);
    return found.id ? Placed(found) : found;
  }
  bool Gone(const TopWindow& w) {
    for (const TopWindow& o : Others())
      if (o.id == w.id) return false;
    return true;
  }
  // Gives the box the keys as a person does: a click on its caption.
  void Activate(const TopWindow& w) { Screen().Click(w.rect.x + std::min(60, w.rect.w / 3), w.rect.y + 10); }
  void ClickCloseBox(const TopWindow& w) { Screen().Click(w.rect.Right() - 15, w.rect.y + 10); }
};

// 报价 > 全屏显示 tells how to come back with a notice that Escape closes; 技术 > 指标排列报表's
// notice goes with its close box. Each leads on to its work, as its 确定 does.
TEST_F(MessageBoxJourneys, ANoticeWithOnlyOkClosesByEscapeOrItsCloseBox) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  struct Way {
    size_t menu;
    const char* item;
    const char* how;
    std::function<void(const TopWindow&)> close;
  };
  const std::vector<Way> ways = {
      {1, "全屏显示", "Escape", [&](const TopWindow& box) { Activate(box); Screen().Key("Escape"); }},
      {2, "指标排列报表(U)", "its close box", [&](const TopWindow& box) { ClickCloseBox(box); }},
  };
  for (const Way& way : ways) {
    ASSERT_TRUE(BackToReport());
    const std::vector<TopWindow> before = Others();
    ASSERT_TRUE(ChooseMenuItem(way.menu, way.item)) << way.item << " is not in its menu";
    const TopWindow box = WaitNew(before, "提示", kPatience);
    ASSERT_NE(box.id, 0u) << way.item << " shows no notice";
    Shot(std::string("notice-") + way.item);
    way.close(box);
    const bool gone = WaitFor([&] { return Gone(box); }, kRetryPatience);
    if (!gone) Shot(std::string("notice-stayed-") + way.item);
    EXPECT_TRUE(gone) << "the notice of " << way.item << " stays open after " << way.how;
    if (!gone) CloseOthers();
    // 全屏显示 is left as it came: with Alt+Enter, as its notice says.
    if (way.menu == 1) {
      Screen().Key("Return", {"alt"});
      Settle(1);
    }
    CloseOthers();
  }
  EXPECT_TRUE(BackToReport());
  ExpectNoErrors("notices with only 确定");
}

// 报价 > 全屏显示 does what its notice says: the page fills the screen without the menu bar and
// the tool bars, "菜单" at the left end of the status bar opens the menus, and Escape (as
// Alt+Enter) brings the window back as it was.
TEST_F(MessageBoxJourneys, FullScreenShowsThePageAloneAndEscapeEndsIt) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  // The share of light pixels along the top edge of the screen: the menu bar's face (its
  // caption part is dark), where full screen shows the report's dark header above its titles.
  auto topLight = [&] {
    const Rect top{0, 0, Screen().Width(), 4};
    const Image img = Screen().Grab(top);
    size_t light = 0;
    for (uint32_t c : img.px) light += ((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 180 && (c & 0xFF) > 180;
    return img.px.empty() ? 0.0 : double(light) / double(img.px.size());
  };
  ASSERT_GT(topLight(), 0.2) << "the menu bar stands along the top";
  TopWindow box{};
  {
    const std::vector<TopWindow> before = Others();
    if (ChooseMenuItem(1, "全屏显示")) box = WaitNew(before, "提示", kPatience);
  }
  ASSERT_NE(box.id, 0u) << "全屏显示 shows no notice";
  Activate(box);
  Screen().Key("Return");
  ASSERT_TRUE(WaitFor([&] { return Gone(box); }, kRetryPatience)) << "the notice stays open after Enter";
  const bool full = WaitFor([&] { return topLight() < 0.05; }, kPatience);
  Shot("full-screen");
  EXPECT_TRUE(full) << "full screen leaves the menu bar and the tool bars along the top";
  // "菜单" at the status bar's left end opens the menus.
  const std::vector<TopWindow> shown = Others();
  Screen().Click(14, Screen().Height() - 9);
  const bool menus = WaitFor([&] {
    for (const TopWindow& w : NewSince(shown))
      if (!IsCommentaryPopup(w)) return true;
    return false;
  }, kPatience);
  Shot("full-screen-menus");
  EXPECT_TRUE(menus) << "菜单 at the left end of the status bar opens no menu";
  if (menus) {
    Screen().Key("Escape");
    WaitFor([&] {
      for (const TopWindow& w : NewSince(shown))
        if (!IsCommentaryPopup(w)) return false;
      return true;
    }, kRetryPatience);
  }
  FocusMain();
  Screen().Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return topLight() > 0.2; }, kPatience)) << "Escape brings the menu bar back";
  EXPECT_TRUE(BackToReport());
  ExpectNoErrors("full screen");
}

// 帮助 > 帮助主题 asks whether to fetch the missing help file (是/否): Escape leaves the question
// open, and a click on the menu bar behind it opens no menu, so that 帮助 > 关于 cannot bring a
// second box over the first. 否 answers it.
TEST_F(MessageBoxJourneys, AQuestionHoldsTheWindowBehindIt) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  const std::vector<TopWindow> before = Others();
  ASSERT_TRUE(ChooseMenuItem(6, "帮助主题(H)")) << "帮助 > 帮助主题 is not in the menu";
  const TopWindow box = WaitNew(before, "提示", kPatience);
  ASSERT_NE(box.id, 0u) << "帮助主题 asks nothing though the installation has no help file";
  Activate(box);
  Screen().Key("Escape");
  Settle(1);
  EXPECT_FALSE(Gone(box)) << "Escape closes a question that has no Cancel";
  // The menu bar behind the question: a click on a title opens nothing.
  const std::vector<int> titles = MenuTitles();
  ASSERT_GE(titles.size(), 7u) << "menu titles on the bar";
  const Rect below = BelowTitle(titles[6]);
  const Image empty = Screen().Grab(below);
  Screen().Click(titles[6], MenuBar().y + MenuBar().h / 2);
  Settle(1.5);
  const TopWindow menu = MenuPanel(below, empty, 0);
  Shot("question-and-menu-bar");
  EXPECT_EQ(menu.id, 0u) << "the menu bar behind the question opens its menu";
  if (menu.id) Screen().Key("Escape");
  int boxes = 0;
  for (const TopWindow& w : NewSince(before)) boxes += !IsCommentaryPopup(w);
  EXPECT_EQ(boxes, 1) << "a second window came over the question";
  EXPECT_FALSE(Gone(box)) << "the click behind the question closed it";
  Activate(box);
  Screen().Key("n");
  EXPECT_TRUE(WaitFor([&] { return Gone(box); }, kRetryPatience)) << "否 (N) does not answer the question";
  CloseOthers();
  ExpectNoErrors("a question over the window");
}

}  // namespace journeys
