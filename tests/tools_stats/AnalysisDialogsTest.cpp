// The analysis dialogs run modally under a scripted owner: the Gann parameter dialogs, the
// replay player over two stand-in figures, the forecast over a series of its own, and the
// statistics window's pie and legend drawn on a canvas.
#include <gtest/gtest.h>

#include <algorithm>

#include "StatsTestUtil.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/DrawTechKLine.h"
#include "tests/TestDibSection.h"
#include "tests/tools_common/CommonTestUtil.h"
#include "tools/analysis/AreaStatisticsDlg.h"
#include "tools/analysis/DlgGannParams.h"
#include "tools/analysis/FutureDlg.h"
#include "tools/analysis/ReplayDlg.h"
#include "tools/res/AnalysisIds.h"

using namespace analysistest;

namespace {

CWinApp g_analysisTestApp("tools_stats");

void Command(HWND dialog, UINT id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

std::string Trimmed(const CString& s) {
  CString t = s;
  t.Trim();
  return t.GetString();
}

}  // namespace

// ---- Gann ----

TEST(GannDialogs, NumberTest) {
  struct Case {
    const char* text;
    BOOL decimals, ok;
    double value;
  } cases[] = {{"-12.5", TRUE, TRUE, -12.5}, {"", TRUE, TRUE, 0},    {" 7 ", FALSE, TRUE, 7},
               {"1-2", TRUE, FALSE, 0},     {"0,5", TRUE, FALSE, 0}, {"2.5", FALSE, FALSE, 0},
               {"+3", TRUE, TRUE, 3},       {"-", TRUE, FALSE, 0},   {"1.2.3", TRUE, FALSE, 0}};
  for (const Case& c : cases) {
    // Starts at -1 so that the empty text, which must read as 0, proves that the value was
    // written. For a refused text the value is not compared.
    double v = -1;
    EXPECT_EQ(ReadGannNumber(c.text, c.decimals, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(GannDialogs, GridEntriesOfTheRecord) {
  for (auto [count, text] : {std::pair<int, const char*>{7, "7 *"}, {9, "9"}, {25, "25 *"}}) {
    GannSquareParams p{};
    p.gridSize = count;
    CString shown;
    ScriptedOwner owner({[&](HWND d) {
      shown = ItemText(d, IDC_GANN_GRID);
      Press(d, IDCANCEL);
    }});
    CDlgGannSquareParam dialog(CWnd::FromHandle(owner.hwnd()), &p);
    dialog.DoModal();
    EXPECT_EQ(Trimmed(shown), text);
  }
}

// A refused OK leaves the dialog open for the next step, and the text of the box it raised is kept
// in boxes. The fields are put right one at a time, so only the last OK may change the record.
TEST(GannDialogs, SquareWritesTheRecordOnlyWhenEveryFieldPasses) {
  ModalAnswer boxes;
  GannSquareParams p{};
  p.startPrice = 10, p.step = 0.5, p.gridSize = 7;
  ScriptedOwner owner({
      [&](HWND d) {
        EXPECT_EQ(ItemText(d, IDC_GANN_STEP), CString("0.500"));
        SetDlgItemText(d, IDC_GANN_STEP, "0,5");
        Press(d, IDOK);
      },
      [&](HWND d) {
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "\xB2\xBD\xB3\xA4\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!");  // 步长输入不合法!
        // An empty text counts as 0, so the step passes this time and the check goes on to the
        // start price.
        SetDlgItemText(d, IDC_GANN_STEP, "");
        SendDlgItemMessage(d, IDC_GANN_GRID, CB_SETCURSEL, 9, 0);  // "25 *"
        SetDlgItemText(d, IDC_GANN_START_PRICE, "1-2");
        Press(d, IDOK);
      },
      [&](HWND d) {
        ASSERT_EQ(boxes.Texts().size(), 2u);
        EXPECT_EQ(boxes.Texts()[1],
                  "\xC6\xF0\xCA\xBC\xBC\xDB\xB8\xF1\xCA\xE4\xC8\xEB\xB2\xBB\xBA\xCF\xB7\xA8!");  // 起始价格输入不合法!
        // The list already stands at 25 and the step edit is empty, yet the record keeps 7 and
        // 0.5: nothing is stored until the last field has passed.
        EXPECT_EQ(int(p.gridSize), 7) << "a later field's failure writes none of the fields";
        EXPECT_EQ(double(p.step), 0.5);
        SetDlgItemText(d, IDC_GANN_START_PRICE, "-12.5");
        Press(d, IDOK);
      },
  });
  CDlgGannSquareParam dialog(CWnd::FromHandle(owner.hwnd()), &p);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(double(p.step), 0);
  EXPECT_EQ(int(p.gridSize), 25);
  EXPECT_EQ(double(p.startPrice), -12.5);
}

TEST(GannDialogs, HexagonDateRoundTrip) {
  GannHexagonParams p{};
  p.startPrice = 3.25, p.coefficient = 10, p.startDate = 20100315;
  int shown = 0;
  ScriptedOwner owner({[&](HWND d) {
    shown = PickerDate(d, IDC_GANN_DATE);
    EXPECT_EQ(ItemText(d, IDC_GANN_COEFFICIENT), CString("10.000"));
    Press(d, IDOK);
  }});
  CDlgGannHexagon dialog(CWnd::FromHandle(owner.hwnd()), &p);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown, 20100315);
  EXPECT_EQ(int(p.startDate), 20100315);
  EXPECT_EQ(double(p.startPrice), 3.25);
}

// ---- Replay ----

namespace {

// Stands in for a chart by keeping just a position from 0 to count. Replay begins at count, and
// FindReplayIndex answers with what the test put into found, where -1 means no bar matches.
class FakeReplayFigure : public CDrawTechKLine {
 public:
  explicit FakeReplayFigure(int n) : count(n) {}
  void BeginReplay() override { began = true, position = count; }
  void EndReplay() override { ended = true; }
  void StepReplay(int n) override { position = std::clamp(position + n, 0, count); }
  int GetReplayPosition() const override { return position; }
  int GetReplayCount() const override { return count; }
  int FindReplayIndex(const SYSTEMTIME&) const override { return found; }
  int count, position = 0, found = -1;
  bool began = false, ended = false;
};

}  // namespace

// The position text follows the first figure; the shorter second one takes the same steps and
// stops at its own ends. Each script step begins where the one before left both figures.
TEST(ReplayDialog, StepsBothFiguresAlikeAndPlaysAtTheSpeed) {
  FakeReplayFigure a(100), b(60);
  // The script steps capture this pointer by reference. It is set once the dialog is built and
  // read only while DoModal runs.
  CReplayDlg* pDialog = nullptr;
  ScriptedOwner owner({
      [&](HWND d) {
        EXPECT_TRUE(a.began && b.began);
        EXPECT_EQ(ItemText(d, IDC_REPLAY_POSITION), CString("100/100"));
        Command(d, ID_REPLAY_BACK);
        EXPECT_EQ(a.position, 99);
        EXPECT_EQ(b.position, 59);
        Command(d, ID_REPLAY_FAST_BACK);
        EXPECT_EQ(ItemText(d, IDC_REPLAY_POSITION), CString("89/100"));
        Command(d, ID_REPLAY_START);
        EXPECT_EQ(a.position, 0);
        EXPECT_EQ(b.position, 0);
        Command(d, ID_REPLAY_END);
        EXPECT_EQ(ItemText(d, IDC_REPLAY_POSITION), CString("100/100"));
        EXPECT_EQ(b.position, 60);
        Command(d, ID_REPLAY_FAST_FORWARD);
        EXPECT_EQ(a.position, 100) << "kept within the bars";
      },
      [&](HWND d) {
        Command(d, ID_REPLAY_START);
        SetDlgItemText(d, IDC_REPLAY_SPEED, "120");
        Command(d, ID_REPLAY_PLAY);
        EXPECT_TRUE(pDialog->IsPlaying());
        // The speed is in bars a minute: 60000 ms / 120 = 500 ms a bar.
        EXPECT_EQ(pDialog->GetTimerInterval(), 500u);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_REPLAY_SPEED)));
        SendMessage(d, WM_TIMER, 1, 0);
        EXPECT_EQ(a.position, 1);
        Command(d, ID_REPLAY_PAUSE);
        EXPECT_FALSE(pDialog->IsPlaying());
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_REPLAY_SPEED)));
        SetDlgItemText(d, IDC_REPLAY_SPEED, "0");
        Command(d, ID_REPLAY_PLAY);
        // Nothing can be divided by 0, so the speed is taken as 1: 60000 / 1 ms.
        EXPECT_EQ(pDialog->GetTimerInterval(), 60000u) << "a speed of 0 plays one bar a minute";
        Command(d, ID_REPLAY_PAUSE);
      },
      [&](HWND d) {
        // No figure can place the moment: nothing moves.
        Press(d, IDC_REPLAY_GO);
        EXPECT_EQ(a.position, 1);
        // Now b alone finds the moment, at bar 30, and its index moves both figures; a still
        // answers -1.
        b.found = 30;
        Press(d, IDC_REPLAY_GO);
        EXPECT_EQ(a.position, 30);
        EXPECT_EQ(b.position, 30);
        Press(d, IDOK);  // Enter does not close the player
        EXPECT_TRUE(IsWindow(d));
        Press(d, IDCANCEL);
      },
  });
  CReplayDlg dialog(nullptr, CWnd::FromHandle(owner.hwnd()));
  pDialog = &dialog;
  // The dialog gets pointers to locals declared before it, so they outlive it. They are handed
  // over before DoModal because the first script step already expects BeginReplay to have run.
  dialog.SetFigures({&a, &b});
  dialog.DoModal();
  EXPECT_EQ(owner.stepsRun(), 3u);
  EXPECT_TRUE(a.ended && b.ended);
}

// ---- Forecast ----

class Forecast : public ::testing::Test {
 protected:
  // Sessions are in minutes of the day: 570 to 690 is 9:30 to 11:30, 780 to 900 is 13:00 to 15:00.
  // TearDown takes the market out again so that it does not reach other tests.
  void SetUp() override {
    AddMarket(0x1100, 1, {{570, 690}, {780, 900}}, {"600000"});
    key.Set(0x1101, "600000");
    series.Init(nullptr, 0, key);
  }
  void TearDown() override { RemoveMarketInfo(0x1100); }
  // Copies the bars while the lock is held, so the checks do not read the series' memory after the
  // unlock. A null lock gives an empty vector and no unlock.
  std::vector<KLineRecord> Bars() {
    std::vector<KLineRecord> bars;
    if (const KLineRecord* p = series.LockKLines()) {
      bars.assign(p, p + series.GetCount());
      series.UnlockKLines();
    }
    return bars;
  }
  StockKey key{};
  FigureDataRecord series;
};

TEST_F(Forecast, OneBarShowsNoChange) {
  // After the date come open, high, low, close, volume and amount. Prices are in thousandths, so
  // 10200 is 10.20.
  const KLineRecord bar = Bar(20240105, 10000, 10500, 9900, 10200, 1000, 1020);
  series.SetKLines(&bar, 1);
  std::vector<CString> percentages;
  ScriptedOwner owner({[&](HWND d) {
    // The open and the extremes compare with the bar's own close; the close, volume and amount
    // with themselves.
    for (int id : {IDC_FUTURE_CLOSE_PCT, IDC_FUTURE_VOLUME_PCT, IDC_FUTURE_AMOUNT_PCT})
      percentages.push_back(ItemText(d, id));
    Press(d, IDCANCEL);
  }});
  CFutureDlg dialog(nullptr, CWnd::FromHandle(owner.hwnd()));
  dialog.AddSeries(&series, PERIOD_DAY);
  dialog.DoModal();
  ASSERT_EQ(percentages.size(), 3u);
  for (const CString& p : percentages) EXPECT_EQ(p, CString("0.00"));
}

TEST_F(Forecast, EditsMirrorApplyAndStepOnToMonday) {
  const KLineRecord bars[2] = {Bar(20240104, 9800, 10100, 9700, 10000, 800, 100000),
                               Bar(20240105, 10000, 10600, 9900, 10500, 1000, 123456)};  // Thursday, Friday
  series.SetKLines(bars, 2);
  ScriptedOwner owner({
      [&](HWND d) {
        // The literal is split because a hex escape takes in every hex digit after it: the 1 and
        // the 5 would otherwise become part of the escape before them.
        EXPECT_EQ(ItemText(d, IDC_FUTURE_DATE), CString("2024\xC4\xEA" "1\xD4\xC2" "5\xC8\xD5"));
        // The amount is held in thousands: 123456 is 123,456,000, or 1.23 units of a hundred
        // million.
        EXPECT_EQ(Trimmed(ItemText(d, IDC_FUTURE_AMOUNT)), "1.23");
        EXPECT_EQ(ItemText(d, IDC_FUTURE_AMOUNT_UNIT), CString("\xD2\xDA"));  // 亿
        SetDlgItemText(d, IDC_FUTURE_CLOSE, "11.00");
        // Measured from the close of the bar before, 10.00: (11.00 - 10.00) / 10.00 = +10 %. The
        // open below is derived the other way, 10.00 * 0.95 = 9.50.
        EXPECT_EQ(ItemText(d, IDC_FUTURE_CLOSE_PCT), CString("+10.00"));
        SetDlgItemText(d, IDC_FUTURE_OPEN_PCT, "-5");
        EXPECT_EQ(Trimmed(ItemText(d, IDC_FUTURE_OPEN)), "9.50");
        SetDlgItemText(d, IDC_FUTURE_AMOUNT, "2");
        Press(d, IDC_FUTURE_APPLY);
        const std::vector<KLineRecord> stored = Bars();
        ASSERT_EQ(stored.size(), 2u);
        // 2 in the shown unit is 200,000,000, stored as 200000 thousands. Applying rewrites the
        // last bar and appends none, so the count is still two.
        EXPECT_EQ(stored[1].m_lAmount, 200000);
        EXPECT_EQ(stored[1].m_lClose, 11000);
        EXPECT_EQ(stored[1].m_lOpen, 9500);
      },
      [&](HWND d) {
        // There is no third bar yet, so going on appends one. Its open and extremes start from the
        // close just applied, 11000, not from the 10500 the series began with.
        Press(d, IDC_FUTURE_NEXT);
        const std::vector<KLineRecord> stored = Bars();
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored[2].m_dwTime, 20240108u) << "Friday is followed by Monday";
        EXPECT_EQ(stored[2].m_lOpen, 11000);
        EXPECT_EQ(stored[2].m_lHigh, 11000);
        EXPECT_EQ(stored[2].m_lLow, 11000);
        Press(d, IDC_FUTURE_PREVIOUS);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_FUTURE_PREVIOUS)));
        Press(d, IDC_FUTURE_PREVIOUS);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_FUTURE_PREVIOUS))) << "no bar before the second";
        Press(d, IDCANCEL);
      },
  });
  CFutureDlg dialog(nullptr, CWnd::FromHandle(owner.hwnd()));
  dialog.AddSeries(&series, PERIOD_DAY);
  dialog.DoModal();
  EXPECT_EQ(owner.stepsRun(), 2u);
}

TEST(ForecastHelpers, ElapsedMinutesAndNextDates) {
  BlockReportRecord record;
  record.savedDate = 20240105, record.savedTime = 105000;
  EXPECT_TRUE(record.IsTimeElapsedAt(15, 20240105, 110500)) << "10:50 to 11:05 is 15 minutes";
  EXPECT_FALSE(record.IsTimeElapsedAt(16, 20240105, 110500));
  // By the clock alone 0 comes before 10:50 and the difference would be negative, so a changed
  // date has to be enough by itself.
  EXPECT_TRUE(record.IsTimeElapsedAt(600, 20240106, 0)) << "another day";
  EXPECT_EQ(NextPeriodDate(PERIOD_WEEK, 20240105, 0x1101), 20240112u);
  // February has no 31st, so the day falls back to the last of the month, the 29th in 2024.
  EXPECT_EQ(NextPeriodDate(PERIOD_MONTH, 20240131, 0x1101), 20240229u);
  EXPECT_EQ(NextPeriodDate(PERIOD_DAY, 20231231, 0x1101), 20240101u);
  EXPECT_FALSE(IsWindowRecordAlive(nullptr));
}

// ---- Pie and legend ----

namespace {

// A memory DC over a bitmap whose pixels can be read straight from bits. The grey fill differs
// from white and from pure red, green and blue, so untouched pixels can be told from drawn ones.
struct Canvas {
  Canvas(int w, int h) : width(w) {
    bitmap = CreateTestDibSection(w, h, reinterpret_cast<void**>(&bits));
    dc.CreateCompatibleDC(nullptr);
    old = ::SelectObject(dc.GetSafeHdc(), bitmap);
    dc.FillSolidRect(0, 0, w, h, RGB(128, 128, 128));
    dc.SetBkMode(TRANSPARENT);
  }
  // The order matters: a bitmap still selected into a DC cannot be deleted, so the DC's first one
  // goes back before DeleteObject. The dc member is destroyed after this body.
  ~Canvas() {
    ::SelectObject(dc.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
  }
  COLORREF At(int x, int y) const {
    // The pixel has red in bits 16 to 23 and blue in the low byte, while COLORREF has them the
    // other way round. Rows of DWORDs need no padding, so width is the stride.
    const DWORD v = bits[y * width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  int width;
  DWORD* bits = nullptr;
  HBITMAP bitmap;
  HGDIOBJ old;
  CDC dc;
};

}  // namespace

TEST(AreaPie, OneFullSliceSquaredWithItsLabelOnTheLeft) {
  Canvas c(120, 110);
  const int shares[5] = {100, 0, 0, 0, 0};
  CAreaStatisticsDlg::DrawPie(&c.dc, CRect(0, 0, 107, 99), shares, 5, kAreaShareColours, 6);
  // Squared with the right edge kept: 8..107 wide, centre (57, 49), radius 49.
  EXPECT_EQ(c.At(57 + 30, 49 - 20), RGB(255, 0, 0));
  EXPECT_EQ(c.At(57, 49 + 40), RGB(255, 0, 0));
  EXPECT_EQ(c.At(4, 49), RGB(128, 128, 128)) << "left of the squared rectangle";
  EXPECT_EQ(c.At(106, 49), RGB(255, 255, 255)) << "the white rim";
  // "100%" at half radius on the left: dark text pixels left of x = 57 - 24.
  int nText = 0;
  for (int y = 35; y < 60; ++y)
    for (int x = 8; x < 34; ++x)
      if (c.At(x, y) != RGB(255, 0, 0) && c.At(x, y) != RGB(255, 255, 255)) ++nText;
  EXPECT_GT(nText, 0);
  int nRight = 0;
  // This window lies wholly inside the slice: its farthest corner, (99, 35), is 42 right of and 14
  // above the centre, about 44 away with a radius of 49. A pixel of another colour would have to
  // be text.
  for (int y = 35; y < 60; ++y)
    for (int x = 82; x < 100; ++x)
      if (c.At(x, y) != RGB(255, 0, 0) && c.At(x, y) != RGB(255, 255, 255)) ++nRight;
  EXPECT_EQ(nRight, 0) << "no label on the right";
}

TEST(AreaPie, SmallSliceLosesItsLabelAndTheLegendSquaresAreFramed) {
  Canvas c(200, 200);
  const int shares[5] = {3, 47, 50, 0, 0};
  CAreaStatisticsDlg::DrawPie(&c.dc, CRect(0, 0, 40, 40), shares, 5, kAreaShareColours, 6);
  // The 3 % slice at the right: its narrow wedge keeps its colour, no text over it.
  int nText = 0;
  // The centre is (20, 20) and the radius 20. The farthest pixel read, (37, 14), is about 18 away,
  // so no grey background is counted. Other slices may reach into the window, hence the three
  // slice colours let through.
  for (int y = 14; y < 20; ++y)
    for (int x = 28; x < 38; ++x) {
      const COLORREF p = c.At(x, y);
      if (p != RGB(255, 0, 0) && p != RGB(0, 255, 0) && p != RGB(0, 0, 255) && p != RGB(255, 255, 255)) ++nText;
    }
  EXPECT_EQ(nText, 0);

  const int th = c.dc.GetTextExtent("188%").cy;
  CAreaStatisticsDlg::DrawLegendLines(&c.dc, CRect(0, 50, 200, 120), shares, th);
  const int box = c.dc.GetTextExtent("188%").cx;
  for (int i = 0; i < 5; ++i) {
    // A line holds the label, 2 pixels, a column as wide as "188%", 5 pixels and then the square,
    // so the square's left edge depends on its label.
    const int left = c.dc.GetTextExtent(kAreaShareLabels[i]).cx + 2 + box + 5;
    // Lines are th + 1 apart and the square of 9 is centred in its line: with th = 16 the third
    // one starts at 50 + 2 * 17 + 3 = 87.
    const int top = 50 + i * (th + 1) + (th - 9) / 2;
    EXPECT_EQ(c.At(left, top), RGB(255, 255, 255)) << i;
    EXPECT_EQ(c.At(left + 4, top + 4), kAreaShareColours[i]) << i;
  }
}
