// The index and intraday chart pages as a person opens them from the report: F3 shows the
// Shanghai index's day with its right-hand column, the multi-stock page's small intraday
// panes each draw their security's day, the days of one security stand in one row and the
// comparison page draws a security with its index, and the star field draws its stars.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Journey.h"

namespace journeys {

namespace {

// The PDF files the installation's printer has written.
std::set<std::string> PrintedFiles(const std::string& home) {
  std::set<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(home, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".pdf") files.insert(it->path().string());
  return files;
}

// The dark pixels of a PDF's first page rendered in grey at a low resolution (-1 when it
// cannot be rendered): ink, where a white page has none.
long InkOfFirstPage(const std::string& pdf, const std::string& work) {
  const std::string base = work + "/printed-page";
  const std::string command = "pdftoppm -r 40 -gray -f 1 -l 1 -singlefile '" + pdf + "' '" + base + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream in(base + ".pgm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  if (magic != "P5" || w <= 0 || h <= 0) return -1;
  std::vector<char> px(size_t(w) * size_t(h));
  in.read(px.data(), std::streamsize(px.size()));
  long dark = 0;
  for (char c : px) dark += (unsigned char)c < 128 ? 1 : 0;
  return dark;
}

// The words of a PDF's first page with their right edges, and the page's width (0 when the
// text cannot be read).
struct PrintedWord {
  std::string text;
  double right = 0;
};
std::vector<PrintedWord> WordsOfFirstPage(const std::string& pdf, const std::string& work, double* pageWidth) {
  std::vector<PrintedWord> words;
  *pageWidth = 0;
  const std::string out = work + "/printed-words.html";
  if (std::system(("pdftotext -bbox -f 1 -l 1 '" + pdf + "' '" + out + "' 2>/dev/null").c_str()) != 0) return words;
  std::ifstream in(out);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto number = [&](size_t from, const char* key) {
    const size_t at = html.find(key, from);
    return at == std::string::npos ? 0.0 : std::atof(html.c_str() + at + std::strlen(key));
  };
  const size_t page = html.find("<page ");
  if (page == std::string::npos) return words;
  *pageWidth = number(page, "width=\"");
  for (size_t at = html.find("<word ", page); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const size_t open = html.find('>', at), close = html.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    words.push_back({html.substr(open + 1, close - open - 1), number(at, "xMax=\"")});
  }
  return words;
}

}  // namespace

class ChartPages : public Journey {
 protected:
  bool OnReport() { return BackToReport(); }
  // The intraday chart of the report's first row (Enter on the report); false when none opens.
  bool OpenRowChart() {
    if (!OnReport()) return false;
    FocusMain();
    Screen().Key("Return");
    return WaitFor([&] { return !IsReport(); }, kPatience);
  }

  // The K-line chart of the report's first row (Enter, then F5); false when none opens.
  bool OpenRowKLine() {
    if (!OpenRowChart()) return false;
    const std::string intraday = Caption();
    FocusMain();
    Screen().Key("F5");
    return WaitFor([&] { return Caption() != intraday; }, kPatience);
  }

  // Prints the page in front through 系统 → 打印 and its dialog's 确定: the PDF written, or
  // "" when none came.
  std::string PrintThePage() {
    const std::set<std::string> before = PrintedFiles(App().Home());
    if (!ChooseMenuItem(0, "打印(P)...")) return "";
    const bool dialog = WaitFor([&] {
      for (const TopWindow& w : Others())
        if (Has(w.title, "打印")) return true;
      return false;
    }, kPatience);
    if (!dialog) return "";
    Screen().Key("Return");
    std::string pdf;
    WaitFor([&] {
      for (const std::string& f : PrintedFiles(App().Home()))
        if (!before.count(f)) {
          struct stat st{};
          if (stat(f.c_str(), &st) == 0 && st.st_size > 0) pdf = f;
        }
      return !pdf.empty();
    }, kPatience);
    Settle(1);  // the job ends its file
    return pdf;
  }

  // Whether a pixel has the colours of the volume bars (yellow and cyan): neither the grid
  // (red), the background nor the white and red axis texts have them.
  static bool IsBarColour(uint32_t c) {
    const int red = int(c >> 16 & 0xFF), green = int(c >> 8 & 0xFF), blue = int(c & 0xFF);
    return (red > 160 && green > 160 && blue < 100) || (red < 100 && green > 160 && blue > 160);
  }
  int BarPixels(const Rect& r) {
    const Image img = Screen().Grab(r);
    int n = 0;
    for (int y = r.y; y < r.Bottom(); ++y)
      for (int x = r.x; x < r.Right(); ++x) n += IsBarColour(img.At(x, y)) ? 1 : 0;
    return n;
  }
  // Whether a region holds a K-line chart's period label ("日线" on its yellow ground).
  bool HasPeriodLabel(const Rect& r) {
    const Image img = Screen().Grab(r);
    int n = 0;
    for (int y = r.y; y < r.Bottom(); ++y)
      for (int x = r.x; x < r.Right(); ++x) {
        const uint32_t c = img.At(x, y);
        n += (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) < 60 ? 1 : 0;
      }
    return n > 300;
  }
  // Columns of a region that stand in a bar: eight pixels or more of the bars' colours (the
  // thin indicator lines of a K-line chart's lower band have a few at most).
  int BarColumns(const Rect& r) {
    const Image img = Screen().Grab(r);
    int n = 0;
    for (int x = r.x; x < r.Right(); ++x) {
      int k = 0;
      for (int y = r.y; y < r.Bottom(); ++y) k += IsBarColour(img.At(x, y)) ? 1 : 0;
      n += k >= 8 ? 1 : 0;
    }
    return n;
  }

  // The foot of the volume bars of an intraday chart drawn in a rectangle with a right-hand
  // column of `column` pixels, clear of the axis texts (a K-line chart has the thin lines of
  // its lowest indicator there).
  static Rect VolumeBand(const Rect& chart, int column) {
    return {chart.x + 70, chart.y + chart.h * 21 / 25, chart.w - column - 130, chart.h * 2 / 25};
  }
};

// F3 on the report opens the Shanghai index's page: the day's volume bars and the index's
// right-hand column with its figures, not an empty page of the placeholder "000001".
TEST_F(ChartPages, F3OpensTheShanghaiIndexWithItsDayAndColumn) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OnReport()) << "the report is not shown";
  FocusMain();
  Screen().Key("F3");
  const Rect page = PageArea();
  const Rect column{page.Right() - 230, page.y + 5, 220, 200};
  const Rect volume = VolumeBand(page, 240);
  const bool opened = WaitFor([&] { return !IsReport(); }, kPatience);
  const bool day = opened && WaitFor([&] { return BarPixels(volume) > 300; }, kPatience);
  const bool figures = opened && WaitFor([&] { return Screen().Grab(column).Drawn(column) > 1500; }, kPatience);
  Shot("f3-shanghai-index");
  Check(nullptr, opened, "F3 on the report opens the Shanghai index's page");
  Check(nullptr, day, "the index page draws the day's volume bars");
  Check(nullptr, figures, "the index page shows its right-hand column with the index's figures");
  OnReport();
  ExpectNoErrors("F3 on the report");
}

// The multi-stock page of a K-line chart (Ctrl+M), turned to intraday charts with F5: each of
// its four panes draws its security's volume bars.
TEST_F(ChartPages, MultiStockIntradayPanesDrawTheirDays) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenRowChart()) << "Enter on the report opened no chart";
  const std::string intraday = Caption();
  FocusMain();
  Screen().Key("F5");
  ASSERT_TRUE(WaitFor([&] { return Caption() != intraday; }, kPatience)) << "F5 did not turn to the K-line chart";
  const Rect page = PageArea();
  const Image single = Screen().Grab(page);
  FocusMain();
  Screen().Key("m", {"ctrl"});
  const bool grid = WaitFor([&] { return Screen().Grab(page).Changed(single, page) > page.w * page.h / 10; }, kPatience);
  ASSERT_TRUE(grid) << "Ctrl+M on the K-line chart opened no multi-stock page";
  Settle(1.5);
  Screen().Click(page.x + page.w / 4, page.y + page.h / 4);
  FocusMain();
  Settle(1);
  Screen().Key("F5");
  // Each pane: the first minutes of its day (the left part of its volume band), and the
  // corner where a K-line pane keeps its period label. The K-line panes have volume bars
  // there as well: a pane counts only once its label is gone, so the panes' earlier pixels
  // never pass for their day.
  struct Pane {
    Rect band, label;
  };
  std::vector<Pane> panes;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) {
      const Rect pane{page.x + col * page.w / 2, page.y + row * page.h / 2, page.w / 2, page.h / 2};
      const Rect band = VolumeBand(pane, 240);
      panes.push_back({{band.x, band.y, band.w / 4, band.h}, {pane.x + 2, pane.Bottom() - 40, 48, 60}});
    }
  auto drawn = [&] {
    // A market commentary that pops up meanwhile would hide a pane: its close box (an Escape
    // could reach the page once the pop-up is gone).
    ClosePopups();
    int n = 0;
    for (const Pane& pane : panes) n += !HasPeriodLabel(pane.label) && BarColumns(pane.band) >= 20 ? 1 : 0;
    return n;
  };
  WaitFor([&] { return drawn() == 4; }, kPatience);
  Shot("multi-stock-intraday");
  Check(nullptr, drawn() == 4, "every small intraday pane of the multi-stock page draws its day (" +
                                   std::to_string(drawn()) + " of 4 do)");
  OnReport();
  ExpectNoErrors("multi-stock intraday panes");
}

// 最近3日 (Alt+3) on a security's intraday page shows three days: the two earlier whole days
// fill the plot's middle, where today's morning has no bars yet.
TEST_F(ChartPages, RecentDaysShowTheEarlierDays) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenRowChart()) << "Enter on the report opened no chart";
  const Rect page = PageArea();
  const Rect band = VolumeBand(page, 240);
  const Rect middle{band.x + band.w / 2, band.y, band.w / 4, band.h};
  WaitFor([&] { return BarColumns({band.x, band.y, band.w / 8, band.h}) >= 10; }, kPatience);
  const int today = BarColumns(middle);  // the afternoon's bars, if the day has come to it
  FocusMain();
  Screen().Key("3", {"alt"});
  const bool days = WaitFor([&] { return BarColumns(middle) >= 40; }, kPatience);
  Shot("recent-three-days");
  Check(nullptr, days, "最近3日 (Alt+3) on the intraday page draws the two earlier days beside today");
  // The time axis is divided at the days' starts: the dates of the second and the third day
  // stand at a third and two thirds of the way from the first day's date (at the plot's left)
  // to today's close (at its right), not beside the borders.
  const Rect axis{page.x, page.Bottom() - 16, page.w - 230, 15};
  const Image foot = Screen().Grab(axis);
  std::vector<std::pair<int, int>> labels;
  for (int x = axis.x, last = -100; x < axis.Right(); ++x) {
    bool ink = false;
    for (int y = axis.y; y < axis.Bottom() && !ink; ++y) {
      const uint32_t c = foot.At(x, y);
      const int red = int(c >> 16 & 0xFF), green = int(c >> 8 & 0xFF), blue = int(c & 0xFF);
      ink = c != Image::kOutside && red >= 96 && std::abs(red - green) < 12 && blue < 40;
    }
    if (!ink) continue;
    if (x - last > 8) labels.push_back({x, x});
    labels.back().second = last = x;
  }
  auto share = [&](size_t k) {
    const double first = (labels.front().first + labels.front().second) / 2.0;
    const double end = (labels.back().first + labels.back().second) / 2.0;
    return end > first ? ((labels[k].first + labels[k].second) / 2.0 - first) / (end - first) : 0.0;
  };
  Check(nullptr, labels.size() >= 4 && std::abs(share(1) - 1.0 / 3) < 0.02 && std::abs(share(2) - 2.0 / 3) < 0.02,
        "the dates of the later days stand at the days' starts (" + std::to_string(labels.size()) + " labels; at " +
            (labels.size() >= 4 ? std::to_string(share(1)) + " and " + std::to_string(share(2)) : std::string("-")) +
            " of the axis)");
  // Back to 当日分时 (Alt+1), as a person leaves it: the page keeps its days for the next security.
  Screen().Key("1", {"alt"});
  Check(nullptr, WaitFor([&] { return BarColumns(middle) <= today + 5; }, kPatience),
        "当日分时 (Alt+1) on the intraday page leaves the earlier days");
  Screen().Key("Escape");
  OnReport();
  ExpectNoErrors("the recent days of the intraday page");
}

// A security's intraday page opened from the report shows the trade details below the quote
// table of its right-hand column at once, without a click on the column's 笔 tab.
TEST_F(ChartPages, TheIntradayPageShowsItsTradeDetailsAtOnce) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenRowChart()) << "Enter on the report opened no chart";
  const Rect page = PageArea();
  // The column's lower half, below the order book and the day's figures.
  const Rect details{page.Right() - 230, page.y + page.h * 45 / 100, 220, page.h * 40 / 100};
  const bool shown = WaitFor([&] { return Screen().Grab(details).Drawn(details) > 1500; }, kPatience);
  Shot("intraday-trade-details");
  Check(nullptr, shown, "the intraday page's right-hand column shows the trade details at once");
  OnReport();
  ExpectNoErrors("the trade details of the intraday page");
}


// 系统 → 打印 on the report: the PDF printer's page holds the report's rows, not a white page.
TEST_F(ChartPages, ThePrintedReportShowsItsRows) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OnReport()) << "the report is not shown";
  const std::string pdf = PrintThePage();
  ASSERT_FALSE(pdf.empty()) << "系统 → 打印 wrote no PDF";
  const long ink = InkOfFirstPage(pdf, App().OutDir());
  Check(nullptr, ink > 2000, "the printed report's page holds its rows (" + std::to_string(ink) + " dark pixels)");
  CloseOthers();
  OnReport();
  ExpectNoErrors("printing the report");
}

// The printed report holds the values of every column the page shows, those at its right end
// too (量比 is the report's last column), not their headings over empty columns.
TEST_F(ChartPages, ThePrintedReportHasTheValuesOfItsRightColumns) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OnReport()) << "the report is not shown";
  const std::string pdf = PrintThePage();
  ASSERT_FALSE(pdf.empty()) << "系统 → 打印 wrote no PDF";
  double width = 0;
  const std::vector<PrintedWord> words = WordsOfFirstPage(pdf, App().OutDir(), &width);
  ASSERT_GT(width, 0) << "the printed page's text cannot be read";
  double heading = -1;
  for (const PrintedWord& w : words)
    if (w.text == "量比") heading = w.right;
  ASSERT_GE(heading, 0) << "the printed report has no heading 量比";
  // The column's values are right-aligned under its heading.
  int values = 0;
  for (const PrintedWord& w : words)
    values += w.text != "量比" && std::abs(w.right - heading) < 3 && std::isdigit((unsigned char)w.text[0]) ? 1 : 0;
  Check(nullptr, values >= 10, "the printed report has values under its last column 量比 (" + std::to_string(values) + ")");
  CloseOthers();
  OnReport();
  ExpectNoErrors("printing the report's right columns");
}

// 系统 → 打印 on a security's K-line page: the page prints whole, scaled to the paper (the
// time axis's current month is on it), headed by the page's own title, not the status bar's
// help text.
TEST_F(ChartPages, APrintedKLinePageIsWholeAndHeadedByItsTitle) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenRowChart()) << "Enter on the report opened no chart";
  const std::string intraday = Caption();
  FocusMain();
  Screen().Key("F5");
  ASSERT_TRUE(WaitFor([&] { return Caption() != intraday; }, kPatience)) << "F5 did not turn to the K-line chart";
  Settle(2);
  const std::string pdf = PrintThePage();
  ASSERT_FALSE(pdf.empty()) << "系统 → 打印 wrote no PDF";
  double width = 0;
  const std::vector<PrintedWord> words = WordsOfFirstPage(pdf, App().OutDir(), &width);
  ASSERT_GT(width, 0) << "the printed page's text cannot be read";
  const time_t now = time(nullptr);
  char month[16];
  strftime(month, sizeof month, "%Y/%m", localtime(&now));
  bool header = false, help = false, current = false;
  double right = 0;
  for (const PrintedWord& w : words) {
    header = header || Has(w.text, "日线");
    help = help || Has(w.text, "帮助");
    current = current || (w.text == month && w.right <= width);
    right = std::max(right, w.right);
  }
  Check(nullptr, header && !help, "the printed K-line page is headed by its title, not the status bar's help text");
  Check(nullptr, current && right <= width,
        std::string("the printed K-line page is whole: its time axis reaches ") + month + " within the paper");
  CloseOthers();
  OnReport();
  ExpectNoErrors("printing the K-line page");
}

// An indicator typed into the keyboard wizard on a security's intraday page ("KDJ", Enter)
// goes onto the page's volume figure: its lines stand where the volume bars were.
TEST_F(ChartPages, AnIndicatorFromTheWizardDrawsOnTheIntradayPage) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenRowChart()) << "Enter on the report opened no chart";
  const Rect page = PageArea();
  const Rect band = VolumeBand(page, 240);
  const Rect first{band.x, band.y, band.w / 8, band.h};
  ASSERT_TRUE(WaitFor([&] { return BarColumns(first) >= 10; }, kPatience)) << "the intraday page drew no volume bars";
  // On the volume bars: a click on the price chart near a marked minute opens its info.
  Screen().Click(page.x + page.w / 3, page.y + page.h * 4 / 5);
  FocusMain();
  const std::vector<TopWindow> before = Others();
  Screen().Type("kdj");
  WaitFor([&] {
    for (const TopWindow& w : NewSince(before))
      if (!IsCommentaryPopup(w)) return true;
    return false;
  }, kPatience);
  Screen().Key("Return");
  // The bars give way to the indicator's thin lines: few columns of bars, many drawn pixels.
  const bool lines = WaitFor([&] { return BarColumns(first) < 3 && Screen().Grab(first).Drawn(first) > 60; }, kPatience);
  Shot("intraday-indicator");
  Check(nullptr, lines, "KDJ chosen in the keyboard wizard draws its lines on the intraday page");
  CloseOthers();
  OnReport();
  ExpectNoErrors("an indicator on the intraday page");
}

// The K-line page of the report's first row as a person works it with the keys and the
// indicator strip: MACD draws its MACD output as red and cyan sticks about the zero line;
// Up zooms in about the newest bar, which stays in sight; keypad * turns the first indicator
// pane to the next indicator; a tab of the strip, clicked twice, changes a pane's indicator
// and adds no pane.
TEST_F(ChartPages, TheKLineKeysAndTheIndicatorStripWork) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenRowKLine()) << "Enter and F5 on the report opened no K-line chart";
  const Rect page = PageArea();
  // The plot, clear of the value scale at the left and the right-hand column.
  const int left = page.x + 70, width = page.w - 70 - 260;
  const Rect main{left, page.y + 40, width, page.h * 45 / 100};
  const Rect volume{left, page.y + page.h * 66 / 100, width, page.h * 12 / 100};
  const Rect macd{left, page.y + page.h * 80 / 100, width, page.h * 15 / 100};
  auto columns = [&](const Rect& r, auto is) {
    const Image img = Screen().Grab(r);
    int n = 0;
    for (int x = r.x; x < r.Right(); ++x) {
      int k = 0;
      for (int y = r.y; y < r.Bottom(); ++y) k += is(img.At(x, y)) ? 1 : 0;
      n += k >= 6 ? 1 : 0;
    }
    return n;
  };
  auto red = [](uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 120 && (c & 0xFF) < 120; };
  auto cyan = [](uint32_t c) { return (c >> 16 & 0xFF) < 100 && (c >> 8 & 0xFF) > 180 && (c & 0xFF) > 180; };
  const bool sticks = WaitFor([&] { return columns(macd, red) >= 10 && columns(macd, cyan) >= 10; }, kPatience);
  Shot("kline-macd-sticks");
  Check(nullptr, sticks, "MACD draws its MACD output as red sticks above and cyan sticks below the zero line");

  // Up zooms in: the last bar stays the newest, so the cursor sent to the newest bar
  // (Ctrl+End) finds it in the window and nothing scrolls.
  Screen().MoveTo(page.x + page.w / 3, page.y + page.h / 3);
  Screen().Key("Up");
  Screen().Key("Up");
  Settle(1.5);
  Screen().Key("Left");
  Settle(1.5);
  const Image before = Screen().Grab(main);
  Screen().Key("End", {"ctrl"});
  Settle(1.5);
  const int scrolled = Screen().Grab(main).Changed(before, main);
  Shot("kline-zoomed-in");
  Check(nullptr, scrolled < main.w * main.h / 20,
        "Up keeps the newest bar in sight (Ctrl+End then changed " + std::to_string(scrolled) + " pixels)");

  // Keypad *: the first indicator pane (VOL) turns to the next indicator.
  const Image vol = Screen().Grab(volume);
  Screen().Key("KP_Multiply");
  const bool stepped = WaitFor(
      [&] { return Screen().Grab(volume).Changed(vol, volume) > volume.w * volume.h / 8; }, kPatience);
  Shot("kline-keypad-star");
  Check(nullptr, stepped, "keypad * turns the first indicator pane to the next indicator");

  // The strip along the page's foot, just below the chart: the rows of its grey ground, its
  // tabs the clusters of ink on it.
  Rect strip{};
  {
    const Rect foot{page.x, page.Bottom() - 20, 300, 50};
    const Image img = Screen().Grab(foot);
    auto ground = [](uint32_t c) {
      const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
      return r == g && g == b && r > 40 && r < 230;
    };
    for (int y = foot.y; y < foot.Bottom(); ++y) {
      int n = 0;
      for (int x = foot.x; x < foot.Right(); ++x) n += ground(img.At(x, y)) ? 1 : 0;
      if (n > foot.w / 2) {
        if (strip.h == 0) strip = {foot.x, y, foot.w, 0};
        if (y == strip.Bottom()) ++strip.h;
      }
    }
  }
  ASSERT_GT(strip.h, 4) << "no indicator strip at the page's foot";
  const std::vector<std::pair<int, int>> tabs = InkClusters(Screen().Grab(strip), strip, 4);
  ASSERT_GE(tabs.size(), 4u) << "the strip shows no indicator tabs";
  const int kdjX = (tabs[2].first + tabs[2].second) / 2, y = strip.y + strip.h / 2;
  const Rect top{left, main.y, width * 3 / 4, main.h / 2};
  const Image bands = Screen().Grab(top);
  Screen().Click(kdjX, y);
  Settle(1.5);
  Screen().Click(kdjX, y);
  Settle(1.5);
  const int moved = Screen().Grab(top).Changed(bands, top);
  Shot("kline-strip-tab");
  Check(nullptr, moved < top.w * top.h / 20,
        "a tab of the indicator strip clicked twice adds no pane (the main band changed " + std::to_string(moved) +
            " pixels)");

  // 调整指标参数, the first item of an indicator pane's menu (a right click on the pane's title),
  // opens the formula component's window of the pane's formula. The last pane's title is the
  // lowest row that holds MACD's magenta.
  int titleY = 0;
  {
    const Rect titles{left, page.y + page.h / 2, width / 2, page.h / 2 - 30};
    const Image img = Screen().Grab(titles);
    auto magenta = [](uint32_t c) { return (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) > 150; };
    for (int y = titles.Bottom() - 1; y >= titles.y && !titleY; --y) {
      int n = 0;
      for (int x = titles.x; x < titles.Right(); ++x) n += magenta(img.At(x, y)) ? 1 : 0;
      if (n >= 3) titleY = y;
    }
  }
  ASSERT_GT(titleY, 0) << "no MACD title on the K-line page";
  Screen().Click(left, titleY, 3);
  Settle(1);
  Shot("kline-indicator-menu");
  Screen().Click(left + 40, titleY + 12);
  const TopWindow params = PlacedWindowTitled("公式编辑器");
  Shot("kline-adjust-params");
  Check(nullptr, params.id != 0, "调整指标参数 opens the window of the pane's formula");
  if (params.id != 0) {
    // It opens on the parameters, their text chosen. Other values typed over them and saved
    // (保存): the pane computes MACD with them along its whole width, not only at the newest
    // bar, and the window shows them when it opens again; the defaults typed again put the
    // built-in back as it ships.
    const Rect band{left, titleY + 10, width * 3 / 4, page.h / 10};
    const auto saveParams = [&](const TopWindow& w, const std::string& values) {
      Screen().Type(values);
      Screen().Click(w.rect.x + 4 + 346, w.rect.y + 22 + 348);
      return WaitFor([&] {
        const std::vector<TopWindow> open = Others();
        return std::none_of(open.begin(), open.end(), [&](const TopWindow& o) { return o.id == w.id; });
      }, kPatience);
    };
    const std::string shipped = CopyFocusedCode();
    const Image before = Screen().Grab(band);
    const bool saved = saveParams(params, "SHORT=5,LONG=10,MID=3");
    const bool recomputed =
        WaitFor([&] { return Screen().Grab(band).Changed(before, band) > band.w * band.h / 40; }, kPatience);
    Shot("kline-adjusted-params");
    Check(nullptr, shipped == "SHORT=12,LONG=26,MID=9", "the window opens on MACD's parameters: " + shipped);
    Check(nullptr, saved && recomputed, "the pane computes MACD with the saved parameters at once");
    // Its scale is that of the new lines, which reach from the foot of its plot to the top
    // instead of running flat in the range of the old ones. The plot lies between the first
    // two rows of one colour below the title (its frame, crossed by the cursor's grey line).
    const auto spread = [&] {
      const Rect area{left, titleY + 1, width, page.Bottom() - titleY - 1};
      const Image img = Screen().Grab(area);
      auto frame = [&](int y) {
        const uint32_t c = img.At(area.x, y);
        int n = 0, same = 0;
        for (int x = area.x; x < area.Right(); x += 7, ++n) same += img.At(x, y) == c ? 1 : 0;
        return c != 0 && c != Image::kOutside && same * 10 >= n * 9;
      };
      int top = area.y, foot = area.Bottom();
      while (top < area.Bottom() && !frame(top)) ++top;
      for (int y = top + 20; y < area.Bottom() && foot == area.Bottom(); ++y)
        if (frame(y)) foot = y;
      auto ink = [](uint32_t c) {
        const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        return (r > 200 && g > 200) || (r > 200 && g < 120 && b < 120) || (r < 100 && g > 180 && b > 180);
      };
      int first = foot, last = top;
      for (int y = top + 1; foot < area.Bottom() && y < foot; ++y)
        for (int x = area.x; x < area.Right(); ++x)
          if (ink(img.At(x, y))) first = std::min(first, y), last = std::max(last, y);
      return last >= first ? double(last - first + 1) / (foot - top - 1) : 0.0;
    };
    double share = 0;
    const bool fitted = WaitFor([&] { return (share = spread()) >= 0.9; }, kPatience);
    Check(nullptr, fitted, "the MACD pane's scale fits the new lines: they span " +
                               std::to_string(int(share * 100)) + "% of its height");
    Screen().Click(left, titleY, 3);
    Settle(1);
    Screen().Click(left + 40, titleY + 12);
    const TopWindow again = PlacedWindowTitled("公式编辑器");
    const std::string shown = again.id ? CopyFocusedCode() : std::string();
    Check(nullptr, shown == "SHORT=5,LONG=10,MID=3", "调整指标参数 shows the saved parameters: " + shown);
    if (again.id) Check(nullptr, saveParams(again, shipped), "the defaults are saved again");
  }
  Settle(0.5);
  CloseOthers();
  // 删除指标, the menu's last item, takes the pane away: its title row goes.
  auto magentaRow = [&] {
    const Rect row{left, titleY, width / 2, 1};
    const Image img = Screen().Grab(row);
    int n = 0;
    for (int x = row.x; x < row.Right(); ++x) {
      const uint32_t c = img.At(x, titleY);
      n += (c >> 16 & 0xFF) > 150 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) > 150 ? 1 : 0;
    }
    return n;
  };
  Screen().Click(left, titleY, 3);
  Settle(1);
  Screen().Click(left + 40, titleY + 62);
  const bool deleted = WaitFor([&] { return magentaRow() < 3; }, kPatience);
  Shot("kline-delete-indicator");
  Check(nullptr, deleted, "删除指标 of the pane's menu takes the pane away");
  OnReport();
  ExpectNoErrors("the K-line keys and the indicator strip");
}

// A settings file of the installation changed for one journey: its bytes as they were, put
// back (with the program ended, which would write its own) when the journey ends.
class KeptFile {
 public:
  KeptFile(Program& app, std::string path) : m_app(app), m_path(std::move(path)) {
    std::ifstream in(m_path, std::ios::binary);
    m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ~KeptFile() {
    m_app.Stop();
    std::ofstream(m_path, std::ios::binary | std::ios::trunc) << m_bytes;
  }
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;
  const std::string& Bytes() const { return m_bytes; }

 private:
  Program& m_app;
  std::string m_path, m_bytes;
};

// A K-line page's saved bands come back when the program starts again: a pane of the net value
// (净值) below MACD, saved on a stock's page, draws its frame and title in its band again, and
// the date axis stays at the foot of the page, not under the MACD pane.
TEST_F(ChartPages, ASavedNetValuePaneDrawsWhenThePageOpensAgain) {
  ASSERT_TRUE(EnsureRunning());
  const std::string profile = App().Home() + "/Setting/ZindleStar.ini";
  // The next journey starts the program anew with the installation's bands.
  const KeptFile kept(App(), profile);
  App().Stop();
  // [日线初始指标组合] 日线初始指标组合=KLINE,MA;MACD;净值;
  std::ofstream(profile, std::ios::binary | std::ios::app)
      << "\r\n[\xC8\xD5\xCF\xDF\xB3\xF5\xCA\xBC\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF]\r\n"
         "\xC8\xD5\xCF\xDF\xB3\xF5\xCA\xBC\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF=KLINE,MA;MACD;\xBE\xBB\xD6\xB5;\r\n";
  ASSERT_TRUE(StartAgain());
  CloseOthers();
  ASSERT_TRUE(OpenRowChart()) << "Enter on the report opened no chart";
  const std::string intraday = Caption();
  FocusMain();
  Screen().Key("F5");
  ASSERT_TRUE(WaitFor([&] { return Caption() != intraday; }, kPatience)) << "F5 did not turn to the K-line chart";
  const Rect page = PageArea();
  // The lowest band, clear of the value scale at the left, the right-hand column and the axis.
  const Rect lowest{page.x + 70, page.y + page.h * 84 / 100, page.w - 70 - 260, page.h * 8 / 100};
  const bool drawn = WaitFor([&] { return Screen().Grab(lowest).Drawn(lowest) > lowest.h * 2; }, kPatience);
  Shot("kline-saved-net-value-pane");
  Check(nullptr, drawn, "the saved net value pane draws its band when the page opens again");
  OnReport();
  ExpectNoErrors("a saved net value pane");
}

// With "多分时组图中，不使用多图组合" off, 最近5日 (Alt+5) on a security's intraday page opens the
// multi-chart page of its five days in one row under the band "--多日分时走势图": every pane
// draws its day's volume bars, and Escape in a pane leaves the page for the report.
TEST_F(ChartPages, TheDaysGridShowsOneDayInEachPane) {
  ASSERT_TRUE(EnsureRunning());
  const std::string templates = App().Home() + "/Setting/ColorTempl.cfg";
  const KeptFile keptFile(App(), templates);
  const std::string& kept = keptFile.Bytes();
  App().Stop();
  // The default template's first line, then 多分时组图中，不使用多图组合-4051=8;4051;0;0
  const size_t firstLine = kept.find('\n');
  ASSERT_NE(firstLine, std::string::npos) << "the colour templates have no section";
  std::ofstream(templates, std::ios::binary | std::ios::trunc)
      << kept.substr(0, firstLine + 1)
      << "\xB6\xE0\xB7\xD6\xCA\xB1\xD7\xE9\xCD\xBC\xD6\xD0\xA3\xAC\xB2\xBB\xCA\xB9\xD3\xC3\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF"
         "-4051=8;4051;0;0\r\n"
      << kept.substr(firstLine + 1);
  ASSERT_TRUE(StartAgain());
  CloseOthers();
  ASSERT_TRUE(OpenRowChart()) << "Enter on the report opened no chart";
  const std::string intraday = Caption();
  FocusMain();
  Screen().Key("5", {"alt"});
  const bool opened = WaitFor([&] { return Caption() != intraday; }, kPatience);
  const Rect page = PageArea();
  const Rect band{page.x, page.y, page.w / 3, 20};
  std::vector<Rect> volumes;
  for (int k = 0; k < 5; ++k) {
    const Rect pane{page.x + k * page.w / 5, page.y + 20, page.w / 5, page.h - 20};
    volumes.push_back({pane.x + 20, pane.y + pane.h * 21 / 25, pane.w - 40, pane.h * 2 / 25});
  }
  auto days = [&] {
    ClosePopups();
    int n = 0;
    for (const Rect& r : volumes) n += BarColumns(r) >= 10 ? 1 : 0;
    return n;
  };
  WaitFor([&] { return days() == 5; }, kPatience);
  Shot("multi-day-grid");
  Check(nullptr, opened, "最近5日 opens the page of the security's days (多分时组合)");
  Check(nullptr, Screen().Grab(band).Drawn(band) > 60, "the band \"--多日分时走势图\" stands above the days");
  Check(nullptr, days() == 5, "every one of the five panes draws its day's volume bars (" + std::to_string(days()) +
                                   " of 5 do)");
  // The time axis at the foot of the panes: where two days meet, the later day's opening
  // time starts at the border and no label of the earlier pane reaches up to it (cut by
  // the border, its half ran into the next pane's label).
  const Rect axis{page.x, page.Bottom() - 5, page.w, 30};
  const Image foot = Screen().Grab(axis);
  auto labelInk = [&](int from, int to) {
    int n = 0;
    for (int y = axis.y; y < axis.Bottom(); ++y)
      for (int x = from; x < to; ++x) {
        const uint32_t c = foot.At(x, y);
        const int red = int(c >> 16 & 0xFF), green = int(c >> 8 & 0xFF), blue = int(c & 0xFF);
        n += c != Image::kOutside && red >= 96 && std::abs(red - green) < 12 && blue < 40 ? 1 : 0;
      }
    return n;
  };
  // The grid's columns share the view, which spans the main window's width (the page area
  // leaves out 20 pixels at its right).
  const int width = page.w + 20;
  for (int k = 1; k < 5; ++k) {
    const int border = page.x + k * width / 5;
    Check(nullptr, labelInk(border - 12, border - 3) == 0,
          "no time label of pane " + std::to_string(k) + " reaches up to the border of the next day (" +
              std::to_string(labelInk(border - 12, border - 3)) + " label pixels before it)");
    Check(nullptr, labelInk(border, border + 30) > 10,
          "the opening time of day " + std::to_string(k + 1) + " stands at its pane's left border");
  }
  Screen().Click(page.x + page.w / 2, page.y + page.h / 3);
  Screen().Key("Escape");
  Check(nullptr, WaitFor([&] { return IsReport(); }, kPatience), "Escape in a pane of the days leaves the page");
  OnReport();
  ExpectNoErrors("the days of a security in one row");
}

// 两股对比 in the navigation bar's 报价分析 folder, on a security's K-line page: the comparison
// page draws the security's K-lines and its market index's in one band, without the volume and
// MACD bands of the K-line page.
TEST_F(ChartPages, TheComparisonPageDrawsTheSecurityWithItsIndex) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenRowChart()) << "Enter on the report opened no chart";
  const std::string intraday = Caption();
  FocusMain();
  Screen().Key("F5");
  ASSERT_TRUE(WaitFor([&] { return Caption() != intraday; }, kPatience)) << "F5 did not turn to the K-line chart";
  const std::string kline = Caption();
  const Rect main = Main().rect;
  Screen().Click(main.x + main.w - 126, main.y + 12);  // NAV
  Settle(1);
  // The folder 报价分析 opens (closed, the next folder's box stands below it); its fourth item
  // is 两股对比.
  const Rect firstBox{main.x + 6, main.y + 98, 11, 11}, nextBox{main.x + 6, main.y + 138, 11, 11};
  // The bar comes with its tree (its first folder's box); a loaded program may take the first
  // click on a box late or not at all: the folder is asked again until it is open.
  WaitFor([&] { return Screen().Grab(firstBox).Drawn(firstBox) > 10; }, kPatience);
  const auto closed = [&] { return Screen().Grab(nextBox).Drawn(nextBox) > 10; };
  for (int i = 0; i < 3 && closed(); ++i) {
    Screen().Click(main.x + 11, main.y + 123);
    WaitFor([&] { return !closed(); }, 3);
  }
  Settle(1);
  Screen().DoubleClick(main.x + 80, main.y + 205);
  const bool opened = WaitFor([&] { return Caption() != kline; }, kPatience);
  const Rect page = PageArea();
  // The upper band of the page holds the candles; the lower third, the K-line page's volume
  // and MACD bands, stays empty.
  const Rect upper{page.x + 70, page.y + page.h / 10, page.w - 70 - 260, page.h / 2};
  const Rect lower{page.x + 70, page.y + page.h * 72 / 100, page.w - 70 - 260, page.h / 10};
  const bool candles = WaitFor([&] { return BarColumns(upper) >= 40; }, kPatience);
  // The compared index has a colour of its own (the olive of the first security laid over a
  // chart), apart from the rise and fall colours of the security's K-lines: in its K-lines
  // and in its name in the title strip.
  auto olive = [&](const Rect& r) {
    return Screen().Grab(r).Count(r, [](int red, int green, int blue) {
      return red >= 60 && red <= 150 && std::abs(red - green) < 12 && blue < 40;
    });
  };
  const Rect titleStrip{page.x + 60, page.y, page.w / 2, 16};
  const bool compared = WaitFor([&] { return olive(upper) > 300 && olive(titleStrip) > 8; }, kPatience);
  Shot("comparison-page");
  Check(nullptr, opened, "两股对比 opens the comparison page of the security");
  Check(nullptr, candles, "the comparison page draws K-lines");
  Check(nullptr, compared, "the compared index's K-lines and name are drawn in its own colour (" +
                               std::to_string(olive(upper)) + " pixels in the band, " +
                               std::to_string(olive(titleStrip)) + " in the title)");
  Check(nullptr, BarColumns(lower) < 5, "the comparison page has no volume or MACD bands (" +
                                             std::to_string(BarColumns(lower)) + " bar columns below)");
  Screen().Click(main.x + main.w - 126, main.y + 12);  // NAV again hides the bar
  OnReport();
  ExpectNoErrors("the comparison page");
}

// 星空图 (报价 menu) on a security's intraday page shows the stars of its market's securities:
// the red and green dots of the rising and falling ones fill the plot.
TEST_F(ChartPages, TheStarFieldShowsTheStarsOfTheMarket) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenRowChart()) << "Enter on the report opened no chart";
  const std::string intraday = Caption();
  FocusMain();
  Screen().Key("q", {"alt"});
  Settle(0.5);
  Screen().Key("x");
  const bool opened = WaitFor([&] { return Caption() != intraday; }, kPatience);
  const Rect page = PageArea();
  const Rect plot{page.x + 80, page.y + 30, page.w - 80 - 260, page.h - 80};
  auto stars = [&] {
    return Screen().Grab(plot).Count(plot, [](int red, int green, int blue) {
      return ((red > 200 && green < 120) || (green > 200 && red < 120)) && blue < 120;
    });
  };
  const bool drawn = WaitFor([&] { return stars() > 500; }, kPatience);
  Shot("star-field");
  Check(nullptr, opened, "星空图 opens the star field of the security's market");
  Check(nullptr, drawn, "the star field draws the stars of the market's securities (" + std::to_string(stars()) +
                            " star pixels)");
  Screen().Key("Escape");
  OnReport();
  ExpectNoErrors("the star field");
}

// 技术 → 交易系统指示 and 五彩K线指示 on a K-line page list the formulas the component ships,
// each row with its description, where a new installation's trees were empty; the first
// trading system chosen and 确定 puts its name in the K-line title beside the averages.
TEST_F(ChartPages, TheSignChoosersListTheBuiltInSystemsAndMarkTheKLines) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenRowKLine()) << "Enter and F5 on the report opened no K-line chart";
  NewErrors();
  const Rect page = PageArea();
  const Rect title{page.x + 60, page.y, page.w - 60 - 260, 16};
  const auto inked = [](const Image& img, const Rect& r, bool dark) {
    return img.Count(r, [dark](int red, int green, int blue) {
      return dark ? red < 100 && green < 100 && blue < 100 : red + green + blue > 240;
    });
  };
  for (const char* name : {"交易系统指示", "五彩K线指示"}) {
    const std::string chooser = name;
    SCOPED_TRACE(chooser);
    const bool system = chooser == "交易系统指示";
    Settle(2);  // the title's averages are drawn
    const int titleInk = inked(Screen().Grab(title), title, false);
    ASSERT_TRUE(ChooseMenuItem(2, chooser));
    const TopWindow w = PlacedWindowTitled(chooser);
    ASSERT_NE(w.id, 0u) << "the menu item opened no chooser";
    // The rows below the tree's root: five formulas or more, their names and descriptions.
    const Rect rows{w.rect.x + 40, w.rect.y + 46, w.rect.w - 80, 80};
    const bool listed = WaitFor([&] { return inked(Screen().Grab(rows), rows, true) > 300; }, kPatience);
    Shot(system ? "trading-system-chooser" : "coloured-kline-chooser");
    Check(nullptr, listed, std::string("the chooser lists the shipped formulas with their descriptions (") +
                               std::to_string(inked(Screen().Grab(rows), rows, true)) + " dark pixels in its rows)");
    if (!system) {
      Screen().Key("Escape");
      const auto shown = [&] {
        for (const TopWindow& o : Others())
          if (o.title == chooser) return true;
        return false;
      };
      EXPECT_TRUE(WaitFor([&] { return !shown(); }, kPatience)) << "Escape left it open";
      continue;
    }
    Screen().Click(w.rect.x + 110, w.rect.y + 53);  // the first system
    Settle(0.5);
    Screen().Click(w.rect.x + w.rect.w * 57 / 100, w.rect.y + w.rect.h - 31);  // 确定
    Shot("trading-system-chosen");
    const bool named = WaitFor([&] { return inked(Screen().Grab(title), title, false) > titleInk + 60; }, kPatience);
    Shot("trading-system-marks");
    Check(nullptr, named, "the chosen trading system is named in the K-line title (" + std::to_string(titleInk) +
                              " light pixels before, " + std::to_string(inked(Screen().Grab(title), title, false)) +
                              " after)");
    FocusMain();
    Screen().Key("Delete");  // 删除系统指示及股票叠加
    Settle(1);
  }
  OnReport();
  ExpectNoErrors("the sign choosers");
}

}  // namespace journeys
