// Windows over one another as a person sees them: a modal box always stands over the market
// commentary pop-up, whatever the pop-up did meanwhile; the pop-up keeps to its corner.
#include <functional>
#include <string>
#include <vector>

#include "Journey.h"

namespace journeys {

class StackingJourneys : public Journey {
 public:
  // The journey waits for two pushes of the commentary: its own program, whose simulator
  // pushes it every 10 s instead of every minute (the terminal shows each push as it comes,
  // whatever the interval). The next suite does not get that program.
  static void SetUpTestSuite() {
    Journey::SetUpTestSuite();  // the program of the suite before ends here
    if (s_program) s_program->SetSimOptions("--comment-interval " + std::to_string(kPushSeconds * 1000));
  }
  static void TearDownTestSuite() {
    if (s_program) {
      s_program->Stop();
      s_program->SetSimOptions("");
    }
    Journey::TearDownTestSuite();
  }

 protected:
  static constexpr int kPushSeconds = 10;
  // The program's mapped window (main window aside) that `is` picks, once one is there within
  // the time; id 0 when none came.
  TopWindow WaitForWindow(const std::function<bool(const TopWindow&)>& is, double seconds) {
    TopWindow found;
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (is(w)) found = w;
      return found.id != 0;
    }, seconds);
    return found;
  }
  // The commentary pop-up (a push every kPushSeconds).
  TopWindow WaitForPopup(double seconds) { return WaitForWindow(IsCommentaryPopup, seconds); }
  TopWindow WaitForTitled(const std::string& title, double seconds) {
    return WaitForWindow([&](const TopWindow& w) { return w.title == title; }, seconds);
  }
  // Whether `upper` stands over `lower` in the display's stacking.
  bool Above(const TopWindow& upper, const TopWindow& lower) {
    int iUpper = -1, iLower = -1, i = 0;
    for (const TopWindow& w : Screen().Windows(App().Pid())) {
      if (w.id == upper.id) iUpper = i;
      if (w.id == lower.id) iLower = i;
      ++i;
    }
    return iUpper >= 0 && iLower >= 0 && iUpper > iLower;
  }
};

// 系统 → 连接到资讯... opens the grade wizard, a modal dialog; Escape asks whether to leave it,
// with a box of the wizard's own. The commentary pop-up, clicked meanwhile, comes over the
// box; the next push puts it back under the box, so that the box, which takes every click,
// stays in sight. 是 then closes the wizard.
TEST_F(StackingJourneys, AModalBoxStaysOverTheCommentaryPopup) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  // A push, and time for a busy program to show it.
  const double pushPatience = kPushSeconds + kPatience;
  const TopWindow popup = WaitForPopup(pushPatience);
  ASSERT_NE(popup.id, 0u) << "no commentary pop-up came within " << pushPatience << " s";
  // The pop-up stands in the screen's lower right corner, clear of the boxes in the middle.
  Check("commentary-popup-centred", popup.rect.x > Screen().Width() / 2 && popup.rect.y > Screen().Height() / 2,
        "the pop-up stands in the screen's lower right quarter, at " + std::to_string(popup.rect.x) + ", " +
            std::to_string(popup.rect.y));

  ASSERT_TRUE(ChooseMenuItem(0, "连接到资讯...")) << "系统 → 连接到资讯... is not in the menu";
  const TopWindow wizard = WaitForTitled("用户等级申请向导", kPatience);
  ASSERT_NE(wizard.id, 0u) << "连接到资讯... opened no grade wizard";
  Screen().Focus(wizard.id);
  Screen().Key("Escape");
  const TopWindow question = WaitForWindow(
      [&](const TopWindow& w) { return w.title == wizard.title && w.id != wizard.id; }, kPatience);
  ASSERT_NE(question.id, 0u) << "Escape in the wizard asked nothing";
  Shot("stacking-question");

  // A click on the pop-up's caption (left of its buttons) brings it forward, over the box, as
  // a person who clicks it does; where the box covers that caption (a pop-up standing over the
  // middle of the screen) the click lands on the box, and the push below finds the pop-up under
  // it already.
  const TopWindow clicked = WaitForPopup(1);
  Screen().Click(clicked.rect.x + 20, clicked.rect.y + 8);
  WaitFor([&] { return Above(WaitForPopup(0), question); }, kRetryPatience);
  // The next push: the pop-up's title goes to the next category.
  const std::string before = WaitForPopup(0).title;
  const bool pushed = WaitFor([&] {
    const TopWindow now = WaitForPopup(0);
    return now.id && now.title != before;
  }, pushPatience);
  ASSERT_TRUE(pushed) << "no commentary push came within " << pushPatience << " s";
  Settle(1);
  const TopWindow after = WaitForPopup(0);
  Shot("stacking-after-push");
  EXPECT_TRUE(Above(question, after)) << "the wizard's question stands under the commentary pop-up";

  // 是 (the left button of the question) closes the question and the wizard.
  Screen().Click(question.rect.x + 40, question.rect.y + 92);
  EXPECT_TRUE(WaitFor([&] { return WaitForTitled("用户等级申请向导", 0).id == 0; }, kPatience))
      << "是 in the question did not close the wizard";
  CloseOthers();
  ExpectNoErrors("the grade wizard over the commentary pop-up");
}

}  // namespace journeys
