// The K-line page as a person reads it closely: the thumbnail that magnifies narrow bars.
#include <algorithm>
#include <string>

#include "Journey.h"

namespace journeys {
namespace {

class ChartWhole : public Journey {
 protected:
  // A security's K-line page: the report's first row, Enter (its intraday page), then F5.
  bool OpenKLine() {
    if (!BackToReport()) return false;
    FocusMain();
    Screen().Key("Return");
    if (!WaitFor([&] { return !IsReport(); }, kPatience)) return false;
    const std::string intraday = Caption();
    const Rect page = PageArea();
    // On the volume bars: a click on the price chart near a marked minute opens its info.
    Screen().Click(page.x + page.w / 3, page.y + page.h * 4 / 5);
    Screen().Key("F5");
    return WaitFor([&] { return Caption() != intraday; }, kPatience);
  }
  // The candles' colours: the cyan of falling bars and the red of rising ones.
  static bool IsCandleColour(uint32_t c) {
    const int red = int(c >> 16 & 0xFF), green = int(c >> 8 & 0xFF), blue = int(c & 0xFF);
    return (red < 60 && green > 200 && blue > 180) || (red > 200 && green < 100 && blue < 100);
  }
};

// Weekly bars zoomed out to their narrowest, the cursor on them: the thumbnail at the top left
// of the chart shows the bars around the cursor as readable candles across its picture, not a
// few pixels squeezed into its corner.
TEST_F(ChartWhole, TheThumbnailDrawsTheCandlesAcrossItsPicture) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLine()) << "no K-line page";
  NarrowWeeklyBars();
  const Rect page = PageArea();
  for (int i = 0; i < 6; ++i) Screen().Key("Left");
  // The thumbnail's frame: a white line of its width along its top edge.
  const Rect corner{page.x, page.y, 200, 80};
  Rect frame{0, 0, 0, 0};
  const bool shown = WaitFor(
      [&] {
        const Image img = Screen().Grab(corner);
        for (int y = corner.y; y < corner.Bottom(); ++y)
          for (int x = corner.x, run = 0; x < corner.Right(); ++x) {
            run = img.At(x, y) == 0xFFFFFFu ? run + 1 : 0;
            if (run >= 140) {
              frame = {x - run + 1, y, run, 120};
              return true;
            }
          }
        return false;
      },
      kPatience);
  Shot("kline-thumbnail-candles");
  ASSERT_TRUE(shown) << "no thumbnail beside the cursor over the narrow bars";
  // Its upper two thirds hold the candles.
  const Rect candles{frame.x + 2, frame.y + 2, frame.w - 4, frame.h * 2 / 3 - 4};
  const Image img = Screen().Grab(candles);
  int left = candles.Right(), right = candles.x, top = candles.Bottom(), bottom = candles.y;
  for (int y = candles.y; y < candles.Bottom(); ++y)
    for (int x = candles.x; x < candles.Right(); ++x)
      if (IsCandleColour(img.At(x, y))) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  Check(nullptr, right - left > frame.w / 3 && bottom - top > candles.h / 3,
        "the thumbnail's candles spread over its picture (" + std::to_string(right - left) + " by " +
            std::to_string(bottom - top) + " pixels)");
  Screen().Key("Escape");
  ExpectNoErrors("the K-line thumbnail's candles");
}

}  // namespace
}  // namespace journeys
