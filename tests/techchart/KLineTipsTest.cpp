// A K-line pane's texts: the candle tip, the range statistics and the mark hints.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/DrawTechKLine.h"
#include "core/base/Paths.h"
#include "chartlib/info/InfoItemDisplay.h"
#include "core/info/InfoListEntry.h"
#include "core/info/MemoIndex.h"
#include "core/securities/StockKey.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/KLineRecord.h"
#include "formula/batch/CalcWorker.h"
#include "formula/batch/ConditionItem.h"
#include "formula/values/KPDataSource.h"
#include "tests/chartlib/ChartTestUtil.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/techchart/PageFormulas.h"
#include "tests/techchart/PainterTestUtil.h"

namespace klinetipstests {

struct Tips : ::testing::Test {
  void SetUp() override {
    paintertest::LoadCatalogue();
    TechChartOptions() = 0;
    stock = panestest::Stock(0x1101, "600000", "X");
    page = new CCutTechAnalysis(&view, &stock, nullptr, 6, 0, 4, 0);
    page->SetRect(CRect(0, 0, 800, 600), nullptr);
    page->AttachToView(&view, 1);
    page->GetGroup(0)->RequestLayout(CRect(0, 0, 800, 600));
    for (int i = 0; i < 40; ++i) {
      KLineRecord r{};
      r.m_dwTime = 20240101 + (DWORD)i;
      r.m_lOpen = 10000 + 10 * i;
      r.m_lHigh = r.m_lOpen + 200;
      r.m_lLow = r.m_lOpen - 100;
      r.m_lClose = r.m_lOpen + 50;
      r.m_lVolume = 1000;
      r.m_lAmount = 20000;
      bars.push_back(r);
    }
    ASSERT_EQ(1, page->TakeKLineAnswer(GetTechRequestCounter(), stock.m_Key, bars.data(), 40));
    main = page->GetMainFigure();
  }
  void TearDown() override { delete page; }
  charttest::TestView view;
  paintertest::PageFormulas formulas;
  StockRecord stock;
  std::vector<KLineRecord> bars;
  CCutTechAnalysis* page = nullptr;
  CDrawTechKLine* main = nullptr;
};

TEST_F(Tips, TheCandleTipOfTheFirstBarReadsTheZeroChange) {
  CString title, body;
  ASSERT_EQ(1, main->BuildKLineTip(0, &title, &body));
  EXPECT_NE(-1, body.Find("\xD5\xC7\xB5\xF8\xB7\xF9: 0.00%"));  // 涨跌幅:
  EXPECT_NE(-1, body.Find("20240101"));
  EXPECT_NE("\r\n", body.Right(2));
  ASSERT_EQ(1, main->BuildKLineTip(1, &title, &body));
  EXPECT_NE(-1, body.Find("\xD5\xC7\xB5\xF8\xB7\xF9: +0.10%")) << body.GetString();
  EXPECT_EQ(0, main->BuildKLineTip(40, &title, &body));
}

TEST_F(Tips, ExRightsHintsListPerTenShares) {
  const CString onlyDividend = FormatExRightsHint(20240315, 0, 0, 0, 0.15f);
  EXPECT_EQ("2024\xC4\xEA" "03\xD4\xC2" "15\xC8\xD5\xB3\xFD\xC8\xA8(\xC3\xBF\xCA\xAE\xB9\xC9:\xBA\xEC\xC0\xFB" "1.5\xD4\xAA)",
            onlyDividend);  // 2024年03月15日除权(每十股:红利1.5元)
  const CString both = FormatExRightsHint(20240315, 0.3f, 0, 0, 0);
  EXPECT_EQ("\xCB\xCD" "3\xB9\xC9)", both.Right(6));  // 送3股) without the comma
}

TEST_F(Tips, MarksAnswerFromTwoBarsAwayAndThePointedBarFirst) {
  bars[12].m_wFlags = 0x0080;
  bars[10].m_wFlags = 0x0100;
  ASSERT_EQ(1, page->TakeKLineAnswer(GetTechRequestCounter(), stock.m_Key, bars.data(), 40));
  EXPECT_EQ(12, main->FindMarkBar(14, 0x0180, TRUE));
  EXPECT_EQ(12, main->FindMarkBar(12, 0x0180, TRUE)) << "its own mark with one flag";
  EXPECT_EQ(10, main->FindMarkBar(11, 0x0180, TRUE));
  EXPECT_EQ(-1, main->FindMarkBar(15, 0x0180, TRUE));
  EXPECT_EQ(-1, main->FindMarkBar(20, 0x0001, FALSE));
}

TEST_F(Tips, RangeStatisticsOfTheMarkedBars) {
  const int unit = main->GetDivisor(), decimals = main->GetDecimals();
  auto price = [&](double v, const char* sign = "") {
    CString t;
    t.Format(CString("%") + sign + ".*f", decimals, v / unit);
    return t;
  };
  CStringArray c;
  c.SetSize(22);
  main->SetMarkedRange(5, 14);
  ASSERT_EQ(1, main->FillRangeStats(&c));
  EXPECT_STREQ("\xB9\xB2" "5\xD7\xE9\xCA\xFD\xBE\xDD", c[19]);  // 共5组数据
  EXPECT_EQ(price(10100), c[0]);
  EXPECT_STREQ("2024-01-11", c[13]);
  EXPECT_EQ(price(10340), c[1]);
  EXPECT_STREQ("2024-01-15", c[14]);
  EXPECT_EQ(price(10000), c[2]);
  EXPECT_EQ(price(10190), c[3]);
  EXPECT_STREQ("5000", c[4]);
  EXPECT_STREQ("1.00\xD2\xDA", c[5]);  // 100,000 thousands: 亿
  EXPECT_STREQ("20240111", c[20]);
  EXPECT_STREQ("20240115", c[21]);
  EXPECT_STREQ("+0.89%", c[7]);
  EXPECT_EQ(price(90, "+"), c[9]);
  // The same range read from the date controls.
  CStringArray d;
  d.SetSize(22);
  d[20] = "20240111";
  d[21] = "20240115";
  ASSERT_EQ(1, main->ShowRangeStatsFromDates(&d));
  for (int i = 0; i < 22; ++i) EXPECT_EQ(c[i], d[i]) << i;
  // A list shorter than the dialog's does nothing.
  CStringArray shorter;
  shorter.SetSize(21);
  EXPECT_EQ(0, main->FillRangeStats(&shorter));
}

TEST_F(Tips, AmountUnitsAndThePreviousCloseOfTheRange) {
  const struct {
    INT32 amount;
    const char* text;
  } cases[] = {{1999, "999.50\xCD\xF2"}, {20000, "1.00\xD2\xDA"}, {5000000, "250.00\xD2\xDA"},
               {25000000, "1.25\xC7\xA7\xD2\xDA"}};
  for (const auto& k : cases) {
    for (auto& b : bars) b.m_lAmount = k.amount;
    bars[0].m_wFlags = 0x2080;  // marks do not make a previous close
    page->TakeKLineAnswer(GetTechRequestCounter(), stock.m_Key, bars.data(), 40);
    CStringArray c;
    c.SetSize(22);
    c[20] = "20240101";
    c[21] = "20240105";
    ASSERT_EQ(1, main->ShowRangeStatsFromDates(&c));
    EXPECT_STREQ(k.text, c[5]) << k.amount * 5;
  }
  TechRangeStats s;
  s.startDate = 20240101;
  s.endDate = 20240105;
  ASSERT_EQ(1, main->GetRangeStats(&s));
  EXPECT_EQ(bars[0].m_lOpen, s.previousClose);
  EXPECT_EQ(5, s.count);
  s = TechRangeStats{};
  s.startDate = 20240103;
  s.endDate = 20240110;
  ASSERT_EQ(1, main->GetRangeStats(&s));
  EXPECT_EQ(bars[1].m_lClose, s.previousClose);
}

}  // namespace klinetipstests

namespace klinetipstests {

// A view that keeps the commands it is given.
// The memo dialog's index of a code: one 335-byte record per note, its title at 5 and its day
// at 195; written as the program writes it, with the notice to the pages unless bNotice is off.
void WriteMemos(const StockKey& key, const std::vector<std::pair<INT32, const char*>>& notes, bool bNotice = true) {
  CString code = key.GetCode();
  code.TrimRight();
  ::CreateDirectory(GetPathOfType(PATH_MEMO), nullptr);
  ::CreateDirectory(GetPathOfType(PATH_MEMO) + code, nullptr);
  CFile file;
  ASSERT_TRUE(file.Open(GetMemoIndexPath(&key), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
  for (const auto& [date, title] : notes) {
    MemoIndexRecord r{};
    std::memcpy(r.m_bytes + 5, title, std::strlen(title));
    std::memcpy(r.m_bytes + 195, &date, sizeof date);
    file.Write(&r, sizeof r);
  }
  file.Close();
  if (bNotice) NoteMemoIndexWritten();
}

class CommandView : public charttest::TestView {
 public:
  int OnViewCommand(UINT nCommand, LPARAM) override {
    commands.push_back(nCommand);
    return 1;
  }
  std::vector<UINT> commands;
};

// A day page of 40 flat bars from 2024-01-01 whose marks the tests set; its memo index is
// emptied when it goes.
struct MarkPage : ::testing::Test {
  void SetUp() override {
    page.SetRect(CRect(0, 0, 800, 600), nullptr);
    page.AttachToView(&view, 1);
    page.GetGroup(0)->RequestLayout(CRect(0, 0, 800, 600));
    // Calendar days from 2024-01-01 to 02-09 (a Friday).
    for (int i = 0; i < 40; ++i) {
      bars[(size_t)i].m_dwTime = i < 31 ? 20240101 + (DWORD)i : 20240201 + (DWORD)(i - 31);
      bars[(size_t)i].m_lOpen = bars[(size_t)i].m_lClose = 10000;
      bars[(size_t)i].m_lHigh = 10100;
      bars[(size_t)i].m_lLow = 9900;
    }
    // The security's events are the test's alone, whatever the program folder's table holds.
    LoadExRightData("");
    events = FindExRightList(&stock.m_Key);
    ASSERT_NE(nullptr, events);
    for (ExRightEntry* e : *events) delete e;
    events->clear();
  }
  void TearDown() override {
    WriteMemos(stock.m_Key, {});
    FreeExRightData(TRUE);
  }
  void AddEvent(INT32 nDate, float fBonus, float fDividend) {
    const float values[4] = {fBonus, 0, 0, fDividend};
    events->push_back(new ExRightEntry(MakeExRightEntry(nDate, values)));
  }
  // The bars as the server's day answer brings them, marked on the way to the panes.
  int Take() {
    std::vector<BYTE> packet(20 + 32 * bars.size(), 0);
    const WORD wType = TECH_ANS_KLINE;
    const INT32 nCount = (INT32)bars.size();
    std::memcpy(packet.data(), &wType, 2);
    std::memcpy(packet.data() + 8, &stock.m_Key, 8);
    std::memcpy(packet.data() + 16, &nCount, 4);
    for (size_t i = 0; i < bars.size(); ++i) std::memcpy(packet.data() + 20 + 32 * i, &bars[i], 32);
    return page.TakeKLinePacket(packet.data(), (int)packet.size(), FALSE);
  }
  WORD Flags(int nBar) {
    const KLineRecord* shown = page.GetRecord(0)->LockKLines();
    const WORD w = shown && nBar < page.GetRecord(0)->GetCount() ? shown[nBar].m_wFlags : 0;
    page.GetRecord(0)->UnlockKLines();
    return w;
  }
  // The display catalogue before the page is made.
  int catalogue = (paintertest::LoadCatalogue(), 0);
  paintertest::PageFormulas formulas;
  CommandView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  CCutTechAnalysis page{&view, &stock, nullptr, 6, 0, 4, 0};
  std::vector<KLineRecord> bars = std::vector<KLineRecord>(40);
  ExRightList* events = nullptr;
};

TEST_F(MarkPage, AClickOnAnExRightsMarkOpensTheExRightsData) {
  AddEvent(20240121, 0, 0.15f);
  WriteMemos(stock.m_Key, {{20240131, "note"}});
  ASSERT_EQ(1, Take());
  CDrawTechKLine* main = page.GetMainFigure();
  const CRect plot = PainterOf(main)->GetDrawRect();
  const int lower = plot.bottom - 5, middle = plot.bottom - 25;
  auto click = [&](int bar, int y) {
    page.SetCursor(bar, -1, &view);
    view.commands.clear();
    const int answer = main->OnMarkClick((int)main->GetBarX(bar), y, 0, &view);
    return answer ? (view.commands.empty() ? 1u : view.commands[0]) : 0u;
  };
  EXPECT_EQ(30019u, click(20, lower));
  EXPECT_EQ(30019u, click(22, lower)) << "two bars away";
  EXPECT_EQ(0u, click(25, lower));
  EXPECT_EQ(29804u, click(30, middle));
  EXPECT_EQ(0u, click(20, middle));
  EXPECT_EQ(0u, click(20, plot.top + (plot.Height()) / 2));
}

// An info mark opens from a click on its picture at the top of the plot: the mark clicked,
// wherever the cursor stands, with the day's first item; a click lower on a marked bar opens
// nothing.
std::vector<std::string> g_opened;
BOOL RecordOpened(const InfoListEntry* pEntry, LPCSTR, LPCSTR) {
  g_opened.push_back(pEntry->GetTitle().GetString());
  return TRUE;
}

TEST_F(MarkPage, AClickOnAnInfoMarkOpensTheFirstItemOfThatDay) {
  CPtrArray groups;
  groups.Add(panestest::InfoGroup(20240105, {"early"}));
  groups.Add(panestest::InfoGroup(20240120, {"first", "second"}));
  page.TakeInfoMarks(groups);
  ASSERT_EQ(1, Take());
  ASSERT_TRUE(page.HasInfoMark(19));
  CDrawTechKLine* main = page.GetMainFigure();
  const CRect plot = PainterOf(main)->GetDrawRect();
  SetInfoItemDisplay(RecordOpened);
  const struct {
    int bar, y;
    std::vector<std::string> opened;
  } cases[] = {{19, plot.top + 5, {"first"}},
               {4, plot.top + 5, {"early"}},
               {19, plot.CenterPoint().y, {}},
               {30, plot.top + 5, {}}};
  for (const auto& c : cases) {
    page.SetCursor(35, -1, &view);  // far from every mark
    g_opened.clear();
    EXPECT_EQ(c.opened.empty() ? 0 : 1, main->OnMarkClick((int)main->GetBarX(c.bar), c.y, 0, &view)) << c.bar;
    EXPECT_EQ(c.opened, g_opened) << c.bar << " " << c.y;
  }
  SetInfoItemDisplay(nullptr);
}

// The security's memos and ex-rights days mark their bars; the hints name them, and a memo
// index rewritten meanwhile is read again at the next answer.
TEST_F(MarkPage, MemosAndExRightsDaysMarkTheirBarsAndAnswerTheirHints) {
  AddEvent(20240121, 0, 0.15f);
  WriteMemos(stock.m_Key, {{20240111, "Alpha"}, {0, "no day"}, {20240111, "Beta"}, {20240301, "later"}});
  // The last five bars a week apart, as a week chart's: an event between two bars goes to the
  // later one.
  AddEvent(20240212, 0.3f, 0);
  const DWORD weeks[] = {20240208, 20240215, 20240222, 20240229, 20240307};
  for (int i = 35; i < 40; ++i) bars[(size_t)i].m_dwTime = weeks[i - 35];
  ASSERT_EQ(1, Take());
  ASSERT_EQ(40, page.GetRecord(0)->GetCount());
  EXPECT_EQ(0x2400, Flags(10) & 0x2400);
  EXPECT_EQ(0x2080, Flags(20) & 0x2080);
  EXPECT_EQ(0, Flags(11) & 0x0480);
  EXPECT_EQ(0x0080, Flags(36) & 0x0080);  // 02-12 in the bar of 02-15
  EXPECT_EQ(0, Flags(35) & 0x0080);

  CDrawTechKLine* main = page.GetMainFigure();
  const CRect plot = PainterOf(main)->GetDrawRect();
  const int lower = plot.bottom - 5, middle = plot.bottom - 25, upper = plot.top + 5;
  struct Case {
    int bar, y;
    const char *title, *body;  // null title: no hint
  } cases[] = {
      {10, middle, "\xB1\xB8\xCD\xFC\xC2\xBC\xCC\xE1\xCA\xBE", "1\xA1\xA2" "Alpha\r\n2\xA1\xA2" "Beta\r\n"},  // 备忘录提示
      {11, middle, nullptr, nullptr},  // a memo hint is the bar's own
      {22, lower, "\xB3\xFD\xC8\xA8\xC8\xD5\xCC\xE1\xCA\xBE",  // 除权日提示, two bars away
       "2024\xC4\xEA" "01\xD4\xC2" "21\xC8\xD5\xB3\xFD\xC8\xA8(\xC3\xBF\xCA\xAE\xB9\xC9:\xBA\xEC\xC0\xFB" "1.5\xD4\xAA)"},
      {25, lower, nullptr, nullptr},
      {36, lower, "\xB3\xFD\xC8\xA8\xC8\xD5\xCC\xE1\xCA\xBE",
       "2024\xC4\xEA" "02\xD4\xC2" "12\xC8\xD5\xB3\xFD\xC8\xA8(\xC3\xBF\xCA\xAE\xB9\xC9:\xCB\xCD" "3\xB9\xC9)"},
      {10, upper, nullptr, nullptr},  // no after-hours items
  };
  for (const Case& c : cases) {
    CString title, body;
    const int x = (int)main->GetBarX(c.bar);
    EXPECT_EQ(c.title ? 1 : 0, main->GetMarkHint(c.bar, x, c.y, &title, &body)) << c.bar << " " << c.y;
    if (!c.title) continue;
    EXPECT_EQ(CString(c.title), title);
    EXPECT_EQ(CString(c.body), body);
  }
  // The pointer on a mark shows its hint in place of the formula's; off it, none.
  EXPECT_EQ(1, page.ShowMarkHint(main, (int)main->GetBarX(10), middle, view.GetWindow()));
  EXPECT_EQ(0, page.ShowMarkHint(main, (int)main->GetBarX(15), middle, view.GetWindow()));

  // The memo dialog rewrote the index: the next answer reads it again, and a day that lost its
  // memo loses its mark.
  WriteMemos(stock.m_Key, {{20240112, "Gamma"}});
  ASSERT_EQ(1, Take());
  EXPECT_EQ(0x0400, Flags(11) & 0x0400);
  EXPECT_EQ(0, Flags(10) & 0x0400);
  // An ex-rights event that arrives meanwhile marks its bar at the next answer.
  EXPECT_EQ(0, Flags(4) & 0x0080);
  AddEvent(20240105, 0, 0.1f);
  ASSERT_EQ(1, Take());
  EXPECT_EQ(0x0080, Flags(4) & 0x0080);
}

// The bars are computed again at every answer and push: the memo index is looked at only for
// another security or after the program wrote one.
TEST_F(MarkPage, TheMemoIndexIsReadAgainAfterTheProgramWroteOne) {
  WriteMemos(stock.m_Key, {{20240111, "Alpha"}});
  ASSERT_EQ(1, Take());
  EXPECT_EQ(0x0400, Flags(10) & 0x0400);
  // Written behind the program's back: not looked for at the next answer.
  WriteMemos(stock.m_Key, {{20240112, "Beta"}}, false);
  ASSERT_EQ(1, Take());
  EXPECT_EQ(0x0400, Flags(10) & 0x0400);
  EXPECT_EQ(0, Flags(11) & 0x0400);
  // A memo the program adds marks its bar at the next computation.
  WriteMemos(stock.m_Key, {{20240112, "Beta"}, {20240115, "Gamma"}});
  ASSERT_EQ(1, Take());
  EXPECT_EQ(0, Flags(10) & 0x0400);
  EXPECT_EQ(0x0400, Flags(11) & 0x0400);
  EXPECT_EQ(0x0400, Flags(14) & 0x0400);
}

// Week bars are shown from the converter's buffer: the marks go onto them there, at every take.
TEST_F(MarkPage, WeekBarsCarryTheExRightsDaysTheyTakeIn) {
  AddEvent(20240110, 0, 0.1f);
  page.SetPeriod(7, nullptr, &view, 0);
  for (int take = 0; take < 2; ++take) {
    ASSERT_EQ(1, Take());
    FigureDataRecord* main = page.GetRecord(0);
    ASSERT_GT(main->GetCount(), 4);
    ASSERT_LT(main->GetCount(), 40);
    std::vector<DWORD> marked;
    const KLineRecord* shown = main->LockKLines();
    for (int i = 0; i < main->GetCount(); ++i)
      if (shown[i].m_wFlags & 0x0080) marked.push_back(shown[i].m_dwTime);
    main->UnlockKLines();
    EXPECT_EQ(std::vector<DWORD>{20240114}, marked) << "the week of 01-08 to 01-14, take " << take;
  }
}

// The last condition selection's hits mark their bars and answer the lower band's hint before
// an ex-rights day. The page reads copies: the next job empties the registry (freeing its lists)
// and the page still answers, until its next computation takes the new selection's hits.
TEST_F(MarkPage, SelectionHitsMarkTheirBarsFromThePagesOwnCopies) {
  struct Registry {
    ~Registry() {
      ClearStockRegistry(TRUE);
      SetLastSelectionName("");
    }
  } registry;
  AddEvent(20240121, 0, 0.15f);
  const DWORD weeks[] = {20240208, 20240215, 20240222, 20240229, 20240307};
  for (int i = 35; i < 40; ++i) bars[(size_t)i].m_dwTime = weeks[i - 35];
  SetLastSelectionName("MACD");
  // (-1, -1) stands for every date and marks no bar.
  RegisterStockObject(&stock.m_Key,
                      new std::vector<ConditionHit>{{20240115, 14}, {-1, -1}, {20240121, 20}, {20240213, 36}});
  ASSERT_EQ(1, Take());
  EXPECT_EQ(0x2100, Flags(14) & 0x2180);
  EXPECT_EQ(0x2180, Flags(20) & 0x2180);
  EXPECT_EQ(0x0100, Flags(36) & 0x0100);  // 02-13 in the bar of 02-15
  EXPECT_EQ(0, Flags(35) & 0x0100);
  EXPECT_EQ(0, Flags(15) & 0x0100);

  CDrawTechKLine* main = page.GetMainFigure();
  const int lower = PainterOf(main)->GetDrawRect().bottom - 5;
  auto hint = [&](int bar) {
    CString title, body;
    if (!main->GetMarkHint(bar, (int)main->GetBarX(bar), lower, &title, &body)) return CString();
    return title + "|" + body;
  };
  const CString selection = "\xD1\xA1\xB9\xC9\xCC\xE1\xCA\xBE|2024\xC4\xEA";  // 选股提示|2024年
  EXPECT_EQ(selection + "01\xD4\xC2" "15\xC8\xD5 MACD", hint(16));  // 01月15日, two bars away
  EXPECT_EQ(selection + "01\xD4\xC2" "21\xC8\xD5 MACD", hint(20));  // the selection before the ex-rights day
  EXPECT_EQ(selection + "02\xD4\xC2" "13\xC8\xD5 MACD", hint(36));

  // The next job empties the registry: the page goes on from its own dates.
  ClearStockRegistry(FALSE);
  EXPECT_EQ(selection + "01\xD4\xC2" "15\xC8\xD5 MACD", hint(14));
  RegisterStockObject(&stock.m_Key, new std::vector<ConditionHit>{{20240105, 4}});
  SetLastSelectionName("KDJ");
  ASSERT_EQ(1, Take());
  EXPECT_EQ(0, Flags(14) & 0x0100);
  EXPECT_EQ(0x2100, Flags(4) & 0x2100);
  EXPECT_EQ(selection + "01\xD4\xC2" "05\xC8\xD5 KDJ", hint(4));
  EXPECT_EQ("\xB3\xFD\xC8\xA8\xC8\xD5\xCC\xE1\xCA\xBE|", hint(20).Left(11));  // 除权日提示 again
}

TEST(TipsMarks, MemoItemsComeFromTheIndexWithTheirDays) {
  StockKey key;
  key.Set(0x1101, "600002");
  std::vector<TechMemoItem> items(1);
  ::DeleteFile(GetMemoIndexPath(&key));  // the program folder outlives a run
  EXPECT_EQ(0, ReadMemoItems(&key, items)) << "no index";
  EXPECT_TRUE(items.empty());
  WriteMemos(key, {{20240105, "0123456789012345678901234567890123456789012345678901234567890123"}, {-5, "bad"}});
  ASSERT_EQ(1, ReadMemoItems(&key, items));
  EXPECT_EQ(20240105u, items[0].date);
  EXPECT_EQ(64, items[0].title.GetLength()) << "a full title has no terminator";
  EXPECT_EQ(0, ReadMemoItems(nullptr, items));
  ::DeleteFile(GetMemoIndexPath(&key));
}

}  // namespace klinetipstests
