// Faults a user met on the running program, each judged as the user saw it: the dates of the
// ex-rights panel, the agreement's text selected as it opens, and a dialog that followed the
// mouse after a click on its caption.
#include <string>
#include <utility>
#include <vector>

#include "Journey.h"

namespace journeys {
namespace {

// A pixel of light grey or white text.
bool BrightInk(uint32_t c) { return ((c >> 16) & 0xFF) > 100 && ((c >> 8) & 0xFF) > 100 && (c & 0xFF) > 100; }

// The columns of a band that hold bright ink, in runs split by any column without it: the
// glyphs of a line of light text on a dark panel, each its own run unless they touch.
std::vector<std::pair<int, int>> GlyphRuns(const Image& img, const Rect& band) {
  std::vector<std::pair<int, int>> runs;
  for (int x = band.x; x < band.Right(); ++x) {
    bool ink = false;
    for (int y = band.y; y < band.Bottom() && !ink; ++y) ink = BrightInk(img.At(x, y));
    if (!ink) continue;
    if (!runs.empty() && runs.back().second == x - 1) runs.back().second = x;
    else runs.push_back({x, x});
  }
  return runs;
}

// Whether the columns of a band from x on show the glyph of a run, pixel for pixel.
bool ShowsGlyph(const Image& img, const Rect& band, int x, std::pair<int, int> glyph) {
  if (x < band.x) return false;
  for (int dx = 0; dx <= glyph.second - glyph.first; ++dx)
    for (int y = band.y; y < band.Bottom(); ++y)
      if (img.At(x + dx, y) != img.At(glyph.first + dx, y)) return false;
  return true;
}

class FindingsJourneys : public Journey {
 protected:
  // The program's window whose title holds `part` (commentary pop-ups aside), once it shows;
  // id 0 when none comes.
  TopWindow Shown(const std::string& part) {
    TopWindow found;
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (w.title.find(part) != std::string::npos && !IsCommentaryPopup(w)) found = w;
      return found.id != 0;
    }, kPatience);
    return found;
  }
};

// The 配 panel of a stock's intraday page lists its ex-rights events, each line "yy/mm/dd
// 10送3 10派1元": its date is a day of the calendar. A time value read as the date gave lines
// such as "81/60/00", whose day is always "00" (a local midnight's seconds end in 00).
TEST_F(FindingsJourneys, TheExRightsPanelShowsTheEventsDates) {
  ASSERT_TRUE(EnsureRunning());
  // A program this journey started shows its tip of the day a moment after its rows: it would
  // take the keys given to the report.
  ASSERT_TRUE(StartedToReport(false));
  NewErrors();
  const Rect page = PageArea();
  Screen().Key("Return");  // the first row's intraday page
  // The right-hand column and the text row of its tab bar below the page (笔 价 指 配 财 值).
  const Rect col{page.Right() + 20 - 220, page.y, 220, page.h};
  const Rect tabBar{col.x, col.Bottom() + 6, col.w, 10};
  std::vector<std::pair<int, int>> tabs;
  ASSERT_TRUE(WaitFor([&] {
    ClosePopups();  // the commentary pop-up comes over the tab strip
    tabs.clear();
    for (const auto& run : InkClusters(Screen().Grab(tabBar), tabBar, 3))
      if (run.second - run.first >= 8) tabs.push_back(run);
    return !IsReport() && tabs.size() >= 6;
  }, kPatience)) << "no intraday page with the column's six tabs";
  const Rect below{col.x + 2, col.y + 250, col.w - 4, 200};
  const Image before = Screen().Grab(below);
  Screen().Click((tabs[3].first + tabs[3].second) / 2, tabBar.y + 5);
  // The panel's first line: the first rows below the quote table where the tab drew light
  // text (the quotes that change meanwhile are coloured).
  Rect line{};
  Image img;
  const auto newText = [&](int y) {
    for (int x = below.x; x < below.Right(); ++x)
      if (BrightInk(img.At(x, y)) && img.At(x, y) != before.At(x, y)) return true;
    return false;
  };
  WaitFor([&] {
    img = Screen().Grab(below);
    line = {};
    // Blocks of rows with new light text; the first that holds a line of glyphs (the icons
    // above the panel light up as the tab changes).
    for (int y = below.y, top = -1; y <= below.Bottom(); ++y) {
      if (y < below.Bottom() && newText(y)) {
        if (top < 0) top = y;
        continue;
      }
      if (top >= 0 && y - top >= 8 && GlyphRuns(img, {below.x, top, below.w, y - top}).size() >= 8) {
        line = {below.x, top, below.w, y - top};
        break;
      }
      top = -1;
    }
    return line.h > 0;
  }, kPatience);
  Shot("ex-rights-panel");
  ASSERT_GT(line.h, 0) << "the 配 tab shows no event line";
  // The date's glyphs run up to the first wide gap; then comes "10" of the first value.
  const std::vector<std::pair<int, int>> runs = GlyphRuns(img, line);
  size_t dateEnd = 0;
  while (dateEnd + 1 < runs.size() && runs[dateEnd + 1].first - runs[dateEnd].second < 5) ++dateEnd;
  ASSERT_GE(dateEnd, 2u) << "no date at the start of the line";
  ASSERT_GT(runs.size(), dateEnd + 2) << "no value after the date";
  const std::pair<int, int> zero = runs[dateEnd + 2];  // the "0" of "10送" or "10派"
  // The day's last digit is the date's last run; its first digit stands a digit's width to the
  // left (its ink may touch the "/" before it).
  const std::pair<int, int> last = runs[dateEnd];
  bool firstIsZero = false;
  for (int advance = 4; advance <= 14 && !firstIsZero; ++advance)
    firstIsZero = ShowsGlyph(img, line, last.first - advance, zero);
  const bool dayIsZero = last.second - last.first == zero.second - zero.first &&
                         ShowsGlyph(img, line, last.first, zero) && firstIsZero;
  EXPECT_FALSE(dayIsZero) << "the event's date ends in day 00: a time value shown as a date";
  ExpectNoErrors("the ex-rights panel");
}

// 帮助 → 客户协议 shows the agreement for reading: its text has the focus, none of it selected.
TEST_F(FindingsJourneys, TheAgreementOpensWithNothingSelected) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(StartedToReport(false));
  NewErrors();
  const std::vector<int> titles = MenuTitles();
  ASSERT_GE(titles.size(), 7u) << "the menu bar's titles";
  ASSERT_NE(OpenMenu(titles[6]).id, 0u) << "帮助 opened no menu";
  for (int i = 0; i < 7; ++i) Screen().Key("Down");  // over the help items to 客户协议...
  Screen().Key("Return");
  const TopWindow agreement = Shown("用户协议");
  ASSERT_NE(agreement.id, 0u) << "客户协议 showed no agreement";
  // The rich text, inside the dialog's frame and above its button row.
  const Rect text{agreement.rect.x + 16, agreement.rect.y + 34, agreement.rect.w - 32, agreement.rect.h - 90};
  int inked = 0, selected = 0;
  WaitFor([&] {
    const Image img = Screen().Grab(text);
    inked = selected = 0;
    for (uint32_t c : img.px) {
      const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
      inked += r < 80 && g < 80 && b < 80;
      selected += b >= 96 && r <= 64 && g <= 80;  // the selection's navy
    }
    return inked > 500;
  }, kPatience);
  Shot("agreement-nothing-selected");
  EXPECT_GT(inked, 500) << "the agreement shows no text";
  EXPECT_LT(selected, 100) << "the agreement's text is selected as it opens (" << selected << " navy pixels)";
  CloseOthers();
  ExpectNoErrors("客户协议");
}

// A quick click on the caption of 数据下载's window (a window of its own thread), the release
// right behind the press: no move is left running, the window stays where it is as the mouse
// goes on.
TEST_F(FindingsJourneys, ACaptionClickLeavesTheWindowWhereItIs) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(StartedToReport(false));
  NewErrors();
  const std::vector<int> titles = MenuTitles();
  ASSERT_FALSE(titles.empty());
  ASSERT_NE(OpenMenu(titles[0]).id, 0u) << "系统 opened no menu";
  Screen().Key("l");  // 数据下载(&L)...
  const TopWindow download = Shown("下载");
  ASSERT_NE(download.id, 0u) << "数据下载 opened no window";
  // Where the window stands once it holds still (it is placed after it shows).
  const auto place = [&] {
    for (const TopWindow& w : Others())
      if (w.id == download.id) return w.rect;
    return Rect{};
  };
  Rect at = place();
  int still = 0;
  WaitFor([&] {
    const Rect now = place();
    still = now.x == at.x && now.y == at.y ? still + 1 : 0;
    at = now;
    return still >= 10;
  }, kPatience);
  Screen().Tap(at.x + at.w / 2, at.y + 10);
  Screen().MoveTo(at.x + at.w / 2 + 60, at.y + 70);
  Screen().MoveTo(at.x + at.w / 2 + 90, at.y + 110);
  const bool followed = WaitFor([&] {
    const Rect now = place();
    return now.w && (now.x != at.x || now.y != at.y);
  }, 3);
  Shot("download-after-caption-click");
  Check(nullptr, !followed, "the window stays where it is after a quick click on its caption");
  if (followed) Screen().Click(at.x + at.w / 2 + 90, at.y + 110);  // as the user ends it
  CloseOthers();
  ExpectNoErrors("a click on the download window's caption");
}

}  // namespace
}  // namespace journeys
