// The screen capture (工具 → 截图) as a person leaves it at once: the frozen screen it lays over
// everything looks like the program itself, so a click given right behind the Escape that was
// taken by the closing overlay, or a mouse hold it left behind, shows only as a click on the
// report that does nothing.
#include <string>

#include "Journey.h"

namespace journeys {
namespace {

class CaptureJourneys : public Journey {
 protected:
  // The capture's overlay: a window of the program that covers the whole screen.
  bool OverlayShown() {
    for (const TopWindow& w : Others())
      if (w.rect.x <= 0 && w.rect.y <= 0 && w.rect.Right() >= Screen().Width() && w.rect.Bottom() >= Screen().Height())
        return true;
    return false;
  }
};

TEST_F(CaptureJourneys, EscapeAsTheCaptureStartsLeavesTheNextClickToTheReport) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  ClosePopups();
  const Rect page = PageArea();
  // The report's rows: 20 pixels each below the header; the first is chosen.
  const int rowX = page.x + 150, thirdRowY = page.y + 42 + 2 * 20;
  const std::string first = CopyFocusedCode();
  ASSERT_TRUE(IsCode(first)) << "the report copies no code of its chosen row";
  NewErrors();
  // 截图 chosen; Escape pressed as soon as the overlay shows, while the program is still busy
  // making it, and the report's third row clicked right behind it.
  ASSERT_TRUE(ChooseMenuItem(4, "截图(E)...")) << "工具 → 截图 is not in the menu";
  ASSERT_TRUE(WaitFor([&] { return OverlayShown(); }, kPatience)) << "截图 showed no overlay";
  Screen().Key("Escape");
  Screen().Click(rowX, thirdRowY);
  std::string chosen;
  WaitFor([&] { return IsCode(chosen = CopyFocusedCode()) && chosen != first; }, kPatience);
  Shot("capture-escaped-row-clicked");
  EXPECT_FALSE(OverlayShown()) << "the capture's overlay stays after Escape";
  EXPECT_TRUE(IsCode(chosen) && chosen != first)
      << "the click on the report's third row behind the Escape chose no row (still " << first << ")";
  // And the one after it too: no mouse hold is left to take a later click either.
  Screen().Click(rowX, thirdRowY - 20);
  std::string second;
  WaitFor([&] { return IsCode(second = CopyFocusedCode()) && second != chosen; }, kPatience);
  EXPECT_TRUE(IsCode(second) && second != chosen) << "a second click on the report chose no row";
  CloseOthers();
  ExpectNoErrors("screen capture left with Escape");
}

}  // namespace
}  // namespace journeys
