// The main road's further steps as a person takes them on the running program: the keyboard
// wizard on the chart pages (digits, Ctrl+Enter) and its pinyin initials, Ctrl+F and Ctrl+I, the
// report's tab bar after a page, a K-line reader looking at older bars while the quotes come in,
// and the data tip of a candle.
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ChartRoad.h"

namespace journeys {
namespace {

class RoadJourneys : public ChartRoad {
 protected:
  // The K-line or intraday plot of a chart page, left of its right-hand column.
  Rect Plot() {
    const Rect page = PageArea();
    return {page.x + 60, page.y + 30, page.w * 6 / 10, page.h / 2};
  }
};

// The K-line page's data tips: the cross-hair's bar values in the data window, and, without the
// cross-hair, the tip of the candle the pointer rests on (a small window beside the pointer with
// its text drawn, gone again at a key press).
TEST_F(RoadJourneys, ThePointerOnACandleShowsItsDataTip) {
  // A new start: a cross-hair left on by another journey would stay on the K-line page, and
  // with it the pointer shows no candle tips. The first of its suite, it takes the suite's start.
  App().Stop();
  ASSERT_TRUE(EnsureRunning());
  const std::string first = OpenByWizard("600038");
  ASSERT_FALSE(first.empty()) << "the wizard on the report opened no page";
  // A rising candle: a column of the plot with a run of its red (the outline of its body), not
  // the dim red of the grid lines; the intraday chart has none. F5 turns the page when it is
  // not the K-line page.
  const Rect plot = Plot();
  int cx = -1, cy = -1;
  const auto findCandle = [&] {
    const Image img = Screen().Grab(plot);
    const auto red = [&](int x, int y) {
      const uint32_t c = img.At(x, y);
      return (c >> 16) > 200 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100;
    };
    for (int x = plot.Right() - 1; x >= plot.x; --x)
      for (int y = plot.y, run = 0; y < plot.Bottom(); ++y)
        if ((run = red(x, y) ? run + 1 : 0) >= 4) {
          cx = x, cy = y - 2;
          return true;
        }
    return false;
  };
  // The page is judged once its plot is drawn: candles not yet drawn would turn a K-line page.
  WaitFor([&] { return Screen().Grab(plot).Drawn(plot) > plot.w * plot.h / 100; }, kPatience);
  if (!WaitFor(findCandle, 3)) {
    Screen().Key("F5");
    WaitFor([&] { return Caption() != first; }, kPatience);
    SettledCaption();
    WaitFor(findCandle, kPatience);
  }
  ASSERT_GE(cx, 0) << "no rising candle on either chart page of 600038";
  const std::vector<TopWindow> before = Others();
  Screen().MoveTo(cx - 1, cy);
  Screen().MoveTo(cx, cy);
  TopWindow tip;
  const bool shown = WaitFor([&] {
    for (const TopWindow& w : NewSince(before)) {
      if (IsCommentaryPopup(w) || w.rect.w < 60 || w.rect.h < 60) continue;
      const bool near = std::abs(w.rect.x - cx) < 200 && std::abs(w.rect.y - cy) < 200;
      if (near && Screen().Grab(w.rect).Drawn(w.rect) > w.rect.w * w.rect.h / 50) tip = w;
    }
    return tip.id != 0;
  }, kPatience);
  Shot("kline-data-tip");
  Check(nullptr, shown, "the pointer resting on a candle shows its data tip");
  if (shown) {
    Screen().Key("Control_L");
    const bool hidden = WaitFor([&] {
      for (const TopWindow& w : Others())
        if (w.id == tip.id) return false;
      return true;
    }, kPatience);
    Check(nullptr, hidden, "a key press hides the data tip");
  }
  // With the cross-hair (Left and Right move it) the values of its bar stand in the data window
  // at the plot's right end, and follow the cross-hair to the bar before.
  const Rect page = PageArea();
  const Rect values{page.x + page.w * 80 / 100, page.y + 8, page.w * 6 / 100, page.h * 2 / 5};
  Screen().Key("Left");
  Screen().Key("Left");
  // The values stand once the cross-hair is on; the second Left is given its moment.
  WaitFor([&] { return Screen().Grab(values).Drawn(values) > values.w * values.h / 30; }, kPatience);
  Settle(0.5);
  const Image bar = Screen().Grab(values);
  Screen().Key("Left");
  const bool followed = WaitFor([&] { return Screen().Grab(values).Changed(bar, values) > 20; }, kPatience);
  Shot("kline-cross-hair");
  Check(nullptr, bar.Drawn(values) > values.w * values.h / 30 && followed,
        "Left moves the K-line cross-hair and the data window shows that bar's values");
  Screen().Key("Escape");
  OnReport();
  ExpectNoErrors("K-line data tips");
}

// Digits typed on a chart page open the keyboard wizard with them, on the intraday and on the
// K-line page alike, and its Enter opens the security typed.
TEST_F(RoadJourneys, DigitsTypedOnAChartPageOpenTheWizard) {
  ASSERT_TRUE(EnsureRunning());
  const std::string first = OpenByWizard("600038");
  ASSERT_FALSE(first.empty()) << "the wizard on the report opened no page";
  for (const char* kind : {"the first chart page", "the other chart page (F5)"}) {
    const std::string shown = SettledCaption();
    const bool wizard = WizardOpens("600007");
    Shot("digits-on-chart");
    Check("digits-on-chart-page", wizard, std::string("typing 600007 on ") + kind + " opens the keyboard wizard");
    if (!wizard) break;
    Screen().Key("Return");
    Check(nullptr, WaitFor([&] { return Caption() != shown; }, kPatience),
          std::string("Enter in the wizard opened on ") + kind + " shows 600007");
    // Back to 600038 for the next kind of page, by the wizard again.
    if (WizardOpens("600038")) Screen().Key("Return");
    WaitFor([&] { return Caption() == shown; }, kPatience);
    Screen().Key("F5");
    WaitFor([&] { return Caption() != shown; }, kPatience);
  }
  OnReport();
  ExpectNoErrors("digits on a chart page");
}

// Ctrl+F on the report opens the formula manager with its tree of formulas, and Ctrl+I on the
// K-line page the indicator choice with its list: each window shows, with its content drawn.
TEST_F(RoadJourneys, CtrlFAndCtrlIOpenTheirWindowsWithContent) {
  ASSERT_TRUE(EnsureRunning());
  // A window titled so, opened by the key, and how much of its inside is drawn.
  const auto opens = [&](const char* key, const std::string& title) {
    const std::vector<TopWindow> before = Others();
    Screen().Key(key, {"ctrl"});
    TopWindow shown;
    const bool drawn = WaitFor([&] {
      for (const TopWindow& w : NewSince(before))
        if (w.title.find(title) != std::string::npos) shown = w;
      if (!shown.id) return false;
      const Rect inside{shown.rect.x + 8, shown.rect.y + 30, shown.rect.w * 2 / 3, shown.rect.h / 2};
      return Screen().Grab(inside).Drawn(inside) > inside.w * inside.h / 40;
    }, kPatience);
    Shot(std::string("ctrl-") + key);
    Check(nullptr, drawn,
          "Ctrl+" + std::string(key) + (shown.id ? " shows '" + title + "' without its content" : " opens no '" + title + "'"));
    CloseOthers();
  };
  ASSERT_TRUE(OnReport()) << "not on the report";
  opens("f", "公式管理");
  // The K-line page: the wizard opens the intraday page, F5 turns it.
  const std::string intraday = OpenByWizard("600038");
  ASSERT_FALSE(intraday.empty()) << "the wizard on the report opened no page";
  Screen().Key("F5");
  WaitFor([&] { return Caption() != intraday; }, kPatience);
  SettledCaption();
  opens("i", "选择技术指标");
  OnReport();
  ExpectNoErrors("Ctrl+F and Ctrl+I");
}

// Ctrl+Enter in the wizard over a chart overlays the chosen security on it: the page keeps its
// own security in the title and its plot takes the other's line.
TEST_F(RoadJourneys, CtrlEnterInTheWizardOverlaysTheChart) {
  ASSERT_TRUE(EnsureRunning());
  const std::string own = OpenByWizard("600038");
  ASSERT_FALSE(own.empty()) << "the wizard on the report opened no page";
  const Rect plot = Plot();
  // Letters: they reach the wizard on a chart page (digits are an open fault of their own).
  const bool wizard = WizardOpens("tjtx");
  ASSERT_TRUE(wizard) << "typing on the chart page opened no wizard";
  Screen().Key("Return", {"ctrl"});
  // The overlaid line in its colour (olive: neither the grid, the page's own lines nor a
  // commentary pop-up that may come meanwhile have it).
  const auto overlaid = [&] {
    return Screen().Grab(plot).Count(plot, [](int red, int green, int blue) {
      return red > 100 && red < 160 && green > 100 && green < 160 && blue < 40;
    });
  };
  const bool drawn = WaitFor([&] { return overlaid() > 100; }, kPatience);
  Shot("wizard-ctrl-enter");
  const bool kept = SettledCaption() == own;
  Check(nullptr, kept && drawn,
        "Ctrl+Enter in the wizard on 'tjtx' overlays 600007 on 600038's chart" +
            std::string(kept ? "" : ": the page turned to 600007") + (drawn ? "" : ": no overlaid line in the plot"));
  CloseOthers();
  ExpectNoErrors("wizard Ctrl+Enter");
}

// The report's tab bar keeps its 设置 button and its arrows at the right end after a page was
// opened from a row and left with Escape.
TEST_F(RoadJourneys, TheTabBarKeepsItsButtonsAfterAPage) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OnReport()) << "not on the report";
  const Rect page = PageArea();
  const Rect right{page.x + page.w / 2, page.Bottom() + 4, page.w / 2, 16};
  const Image before = Screen().Grab(right);
  const int ink = before.Drawn(right);
  ASSERT_GT(ink, 50) << "no buttons at the right end of the tab bar";
  Screen().Key("Return");
  ASSERT_TRUE(WaitFor([&] { return !IsReport(); }, kPatience)) << "Enter on a row opened no page";
  SettledCaption();
  Screen().Key("Escape");
  ASSERT_TRUE(WaitFor([&] { return IsReport(); }, kPatience)) << "Escape did not return to the report";
  // As it was before the page: the buttons drawn, and nothing of the page's own strip left
  // where they stand (which has as much ink as the buttons).
  int changed = 0;
  const bool kept =
      WaitFor([&] { return (changed = Screen().Grab(right).Changed(before, right)) <= ink / 10; }, kPatience);
  Shot("tab-bar-after-page");
  Check(nullptr, kept,
        "the tab bar's right end shows its buttons as before the page (" + std::to_string(changed) +
            " pixels differ; the buttons have " + std::to_string(ink) + ")");
  ExpectNoErrors("tab bar after a page");
}

// A reader who has moved the K-line chart back to older bars keeps them while quotes arrive: a
// push changes the newest bar, which is not shown, and must not bring the chart back to it.
TEST_F(RoadJourneys, PushesLeaveAReaderOnOlderBars) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_FALSE(OpenByWizard("600038").empty()) << "the wizard on the report opened no page";
  const Rect plot = Plot();
  // The K-line page: the one of the two whose title changes under F5 and whose plot holds
  // candles over its whole width after a few zooms in.
  const std::string first = SettledCaption();
  Screen().Key("F5");
  WaitFor([&] { return Caption() != first; }, kPatience);
  SettledCaption();
  for (int i = 0; i < 3; ++i) Screen().Key("Up");
  // The cross-hair walks back past the left edge, which moves the chart to older bars. A busy
  // program takes the keys a while after they were given: the plot is read once it has held
  // still for more than a moment (quotes come every few seconds and change nothing of it).
  for (int i = 0; i < 160; ++i) Screen().Key("Left");
  Image last = Screen().Grab(plot);
  auto since = std::chrono::steady_clock::now();
  WaitFor([&] {
    Image now = Screen().Grab(plot);
    if (now.Changed(last, plot) != 0) since = std::chrono::steady_clock::now();
    last = std::move(now);
    return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(600);
  }, kPatience);
  const Image reading = Screen().Grab(plot);
  // Quotes come every few seconds: the plot as the reader left it, within a little.
  int changed = 0;
  const bool moved = WaitFor([&] { return (changed = Screen().Grab(plot).Changed(reading, plot)) > plot.w * plot.h / 50; }, 8);
  Shot("kline-reader-older-bars");
  Check(nullptr, !moved,
        "quotes leave the K-line reader on the older bars (" + std::to_string(changed) + " pixels of the plot changed)");
  Screen().Key("Escape");
  OnReport();
  ExpectNoErrors("K-line reader and pushes");
}

// Pinyin initials typed on the report list the securities whose names they begin: 太极通信
// (600007 of the simulator's Shanghai market) is TJTX, and the wizard's Enter opens the page
// that its code opens.
TEST_F(RoadJourneys, PinyinInitialsOpenTheSecurityTheyName) {
  ASSERT_TRUE(EnsureRunning());
  const std::string byCode = OpenByWizard("600007");
  ASSERT_FALSE(byCode.empty()) << "the wizard's Enter on '600007' left the report in place";
  std::string byInitials = OpenByWizard("tjtx");
  // The wizard opens a security on the chart page last used, which the other journeys may have
  // turned: the other chart of the same security (F5) is its page as well.
  if (!byInitials.empty() && byInitials != byCode) {
    Screen().Key("F5");
    WaitFor([&] { return Caption() != byInitials; }, kPatience);
    if (SettledCaption() == byCode) byInitials = byCode;
  }
  Shot("wizard-initials");
  Check(nullptr, byInitials == byCode,
        "the wizard's Enter on 'tjtx' opens 600007 (太极通信): " +
            std::string(byInitials.empty() ? "the report stayed" : byInitials == byCode ? "its page" : "another page"));
  OnReport();
  ExpectNoErrors("wizard initials");
}

}  // namespace
}  // namespace journeys
