// The program's icon in the desktop's notification area: on a desktop whose panel has a tray,
// the icon of the connection's state comes into it, and a click on it brings the program's
// window to the front with the keys.
#include "Journey.h"

namespace journeys {

class TrayJourneys : public Journey {};

TEST_F(TrayJourneys, TheConnectionIconStandsInTheTrayAndBringsTheWindowForward) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  const Rect panel{Screen().Width() - 160, Screen().Height() - 26, 160, 26};
  Screen().TakeTray(panel);
  // The icon follows the quotes that come in: the next change of the connection's state docks it.
  std::vector<Rect> icons;
  const bool docked = WaitFor([&] { return !(icons = Screen().TrayIcons()).empty(); }, kPatience);
  if (!docked) Screen().GiveUpTray();
  ASSERT_TRUE(docked) << "the program put no icon into the desktop's tray";
  EXPECT_EQ(icons.size(), 1u) << "one icon, changed as the state changes";
  const Rect icon = icons[0];
  EXPECT_TRUE(WaitFor([&] { return Screen().Grab(panel).Drawn(icon) > 20; }, kRetryPatience))
      << "the tray's icon shows no picture";
  Shot("tray-icon");

  // The keys are taken from the program (to no window); a click on the icon gives them back.
  Screen().Focus(0);
  Screen().Click(icon.x + 11, icon.y + 11);
  const unsigned long main = Main().id;
  EXPECT_TRUE(WaitFor([&] { return Screen().FocusedWindow() == main; }, kRetryPatience))
      << "a click on the tray's icon leaves the program's window without the keys";
  Screen().GiveUpTray();
  Settle(1);
  ExpectNoErrors("the tray's icon");
}

}  // namespace journeys
