// The intraday page's switches and keys: past days, the multi-day trend, the tick chart,
// display modes, the deferred request after PageDown, and its saved state.
#include "IntradayTestUtil.h"
#include "core/base/DateHelpers.h"
#include "formula/evaluation/Expression.h"
#include "platform/afx/docview/Document.h"
#include "tests/techchart/PageFormulas.h"

using namespace intradaytest;

namespace {

// A view whose security list steps through two securities.
class StepView : public TrendView {
 public:
  // Notes the direction of the call and answers with 600000 whichever way it was asked and
  // whatever record came in, so one PageDown is enough to leave 000002.
  StockRecord* NextStock(const StockRecord*, BOOL bForward) override {
    asked.push_back(bForward);
    return Listed(0x1101, "600000");
  }
  std::vector<BOOL> asked;
};

// Member order matters: the page takes a pointer to the view and a listed record, so both are set
// up before it, and since members are destroyed in reverse, the page goes while its view still
// stands.
struct DaysPage {
  explicit DaysPage(DWORD style = TRENDSTYLE_FACTORY, WORD type = 0x1201, const char* code = "000002")
      : page(CRect(), &view, Listed(type, code), style) {
    const CRect rc(0, 0, 400, 300);
    page.SetRect(&rc, nullptr);
  }
  Markets markets;
  SentRecords sent;
  StepView view;
  CCutStockTrend page;
};

DayHeader DayHeaderOf(INT32 date) {
  DayHeader day{};
  day.date = date;
  day.pointCount = 241;
  return day;
}

TEST(TrendDaysTest, HistoryTitleNamesTheDateAndWeekday) {
  // One page serves both dates and the null call, so each opening has to replace the day left by
  // the one before.
  DaysPage p;
  struct {
    INT32 date;
    const char* title;
  } cases[] = {
      {20060315, "2006/03/15 \xC8\xFD"},  // 三
      {20060319, "2006/03/19 \xC8\xD5"},  // 日
  };
  for (const auto& c : cases) {
    DayHeader day = DayHeaderOf(c.date);
    p.page.OpenHistoryTrend(&day);
    EXPECT_STREQ(c.title, (LPCSTR)p.page.GetTitleText());
    // The unary plus makes a temporary value, so the macro binds its reference to a copy and not
    // to the record's own field.
    EXPECT_EQ(c.date, +p.page.GetDayRecord().header.date);
  }
  p.page.OpenHistoryTrend(nullptr);
  EXPECT_EQ(20240305, +p.page.GetDayRecord().header.date) << "a cleared day takes the market's date";
}

TEST(TrendDaysTest, DaysCommandOnATickChartStartsAMultiDayPageWithToday) {
  // Command 29940 means five days shown: four earlier ones (dayCount 4) plus today (includeToday
  // 1). It also has to leave the tick style, which the page started with.
  DaysPage p(TRENDSTYLE_FACTORY | TRENDSTYLE_TICKS);
  p.page.OnCommand(29940, 0);
  EXPECT_TRUE(p.page.HasStyle(TRENDSTYLE_MULTI_DAY));
  EXPECT_FALSE(p.page.HasStyle(TRENDSTYLE_TICKS));
  EXPECT_EQ(4, p.page.dayCount);
  EXPECT_EQ(1, p.page.includeToday);
}

TEST(TrendDaysTest, FewerDaysDropTheOldestDaysAndTheirPoints) {
  DaysPage p(TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  const int P = p.page.GetPointsPerDay();
  p.page.dayCount = 5;
  for (int d = 0; d < 5; ++d) {
    auto* day = new DayRecord(DayRecord::Make());
    // Plain ascending numbers: 20240226 to 20240230 for indexes 0 to 4. Keeping the last two
    // leaves index 3, 20240229, in front.
    day->header.date = 20240226 + d;
    p.page.days.push_back(day);
  }
  // Room for five earlier days and today has to exist before the loop below writes 6 * P entries.
  p.page.ResizeSeries(6 * P);
  for (int i = 0; i < 6 * P; ++i) {
    // Price and volume both carry the original index, so a wrong shift shows at once: after three
    // days are dropped, entry 0 must be the old entry 3 * P.
    p.page.minutePoints[i].price = 1000 + i;
    p.page.minuteVolumes[i] = i;
  }
  p.page.filledCount = 6 * P;
  p.page.OnCommand(29938, 0);  // three days shown: two earlier days and today
  EXPECT_EQ(2, p.page.dayCount);
  ASSERT_EQ(2, p.page.GetDayCount());
  EXPECT_EQ(20240229, +p.page.GetDay(0).header.date) << "the oldest went";
  EXPECT_EQ(3 * P, p.page.GetMinuteCount());
  EXPECT_EQ(3 * P, p.page.GetFilledCount());
  EXPECT_EQ(1000 + 3 * P, +p.page.GetPoints()[0].price);
  EXPECT_EQ(3 * P, p.page.GetVolumes()[0]);
  EXPECT_EQ(3 * P, p.page.priceFigure->GetTotalPoints());
}

TEST(TrendDaysTest, UpAndDownStepTheDays) {
  DaysPage p;
  // The first Down turns a single-day page into a multi-day one with one earlier day beside today.
  p.page.OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_TRUE(p.page.HasStyle(TRENDSTYLE_MULTI_DAY));
  EXPECT_EQ(1, p.page.dayCount) << "two days";
  // Twelve more presses would reach 13 if nothing stopped them.
  for (int i = 0; i < 12; ++i) p.page.OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_EQ(9, p.page.dayCount) << "Down stops at nine earlier days";
  // Set directly to stand at the lower end without pressing Up eight times.
  p.page.dayCount = 1;
  p.page.OnKeyDown(VK_UP, 1, 0);
  EXPECT_FALSE(p.page.HasStyle(TRENDSTYLE_MULTI_DAY)) << "Up at two days goes to today";
  EXPECT_EQ(0, p.page.dayCount);
}

TEST(TrendDaysTest, EndAndHomeCycleTheDisplayModes) {
  struct Case {
    WORD type;
    const char* code;
    DWORD style;
    UINT key;
    std::vector<int> modes;
  } cases[] = {
      {0x1201, "000002", TRENDSTYLE_FACTORY, VK_END, {49, 50, 48}},
      {0x4101, "IF0001", TRENDSTYLE_FACTORY, VK_END, {49, 50, 48, 51}},  // a future opens in 51
      {0x1201, "000002", TRENDSTYLE_FACTORY, VK_HOME, {50, 49, 48}},
      {0x1201, "000002", TRENDSTYLE_FACTORY, VK_MULTIPLY, {49}},
      {0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_TICKS, VK_END, {48, 48}},
      {0x8101, "USDJPY", TRENDSTYLE_FACTORY, VK_END, {48}},
  };
  for (const Case& c : cases) {
    // A new page for each case, so no mode carries over from the row before.
    DaysPage p(c.style, c.type, c.code);
    for (size_t i = 0; i < c.modes.size(); ++i) {
      EXPECT_EQ(1, p.page.OnKeyDown(c.key, 1, 0));
      EXPECT_EQ(c.modes[i], p.page.GetTrendMode()) << c.code << " step " << i;
    }
  }
}

TEST(TrendDaysTest, PageDownAsksForTheNewSecurityAfter150ms) {
  DaysPage p;
  // Lets whatever the opening of the page has queued go out first, so that the bundles seen later
  // come from the key alone.
  p.sent.Advance(1000);
  p.sent.bundles.clear();
  EXPECT_EQ(1, p.page.OnKeyDown(VK_NEXT, 1, 0));
  EXPECT_STREQ("600000", (LPCSTR)p.page.GetStockRecord()->GetCode()) << "the security changes at once";
  p.sent.Advance(100);
  p.page.OnKeyDown(VK_NEXT, 1, 0);  // a second key restarts the timer
  // Now 200 ms after the first key but 100 ms after the second: a timer that had not been
  // restarted would have fired at 150.
  p.sent.Advance(100);
  EXPECT_TRUE(p.sent.bundles.empty());
  // 160 ms after the second key, past the 150 ms wait.
  p.sent.Advance(60);
  p.sent.Advance(1000);  // the batch's own timer
  EXPECT_FALSE(p.sent.bundles.empty());
}

TEST(TrendDaysTest, APageGoneBeforeItsDeferredRequestIsNotCalled) {
  Markets markets;
  SentRecords sent;
  StepView view;
  // Made on the heap so that it can be deleted while its timer is still pending.
  auto* page = new CCutStockTrend(CRect(), &view, Listed(0x1201, "000002"), TRENDSTYLE_FACTORY);
  page->OnKeyDown(VK_NEXT, 1, 0);
  delete page;
  sent.Advance(200);
  sent.Advance(1000);
  EXPECT_TRUE(sent.bundles.empty());
}

TEST(TrendDaysTest, APageMovedToAnotherViewCancelsItsDeferredRequestWhenGone) {
  Markets markets;
  SentRecords sent;
  StepView first, second;
  auto* page = new CCutStockTrend(CRect(), &first, Listed(0x1201, "000002"), TRENDSTYLE_FACTORY);
  // Taken before the delete, because the page's address is the id under which the test looks for
  // the timer.
  const UINT_PTR id = reinterpret_cast<UINT_PTR>(page);
  page->OnKeyDown(VK_NEXT, 1, 0);
  page->AttachToView(&second, 0);
  delete page;
  // KillTimer returns FALSE when the window has no such timer. Killing it on the second view's
  // window would leave this one armed with the address of a deleted page.
  EXPECT_FALSE(::KillTimer(first.GetSafeHwnd(), id)) << "the timer of the window it was armed on is gone";
  sent.Advance(200);
  sent.Advance(1000);
  EXPECT_TRUE(sent.bundles.empty());
}

TEST(TrendDaysTest, TabSwitchesToTheTickChartAndBack) {
  DaysPage p(TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  // A count other than zero, so that the reset to 0 by Tab can be seen.
  p.page.dayCount = 3;
  EXPECT_EQ(1, p.page.OnKeyDown(VK_TAB, 1, 0));
  EXPECT_TRUE(p.page.HasStyle(TRENDSTYLE_TICKS));
  EXPECT_FALSE(p.page.HasStyle(TRENDSTYLE_MULTI_DAY));
  EXPECT_EQ(0, p.page.dayCount);
  p.page.OnKeyDown(VK_TAB, 1, 0);
  EXPECT_FALSE(p.page.HasStyle(TRENDSTYLE_TICKS));
}

TEST(TrendDaysTest, F1AndF2AskTheViewForTheDetailWindows) {
  struct DetailStepView : StepView {
    LRESULT ExecutePanelCommand(int nCommand, void* pBlock) override {
      // The block is read as a CreateWndParam only for this one message; other commands may pass a
      // different block or none.
      if ((UINT)nCommand == GetOpenDetailReportMessage()) kinds.push_back(static_cast<CreateWndParam*>(pBlock)->kind);
      return 1;
    }
    std::vector<int> kinds;
  };
  Markets markets;
  DetailStepView view;
  CCutStockTrend page(CRect(), &view, Listed(0x1201, "000002"), TRENDSTYLE_FACTORY);
  page.OnKeyDown(VK_F1, 1, 0);
  page.OnKeyDown(VK_F2, 1, 0);
  EXPECT_EQ((std::vector<int>{97, 98}), view.kinds);
}

TEST(TrendDaysTest, SavedStateRoundTripsTheLineFields) {
  for (UINT version : {2u, 3u}) {
    DaysPage p;
    AddTrendFields(&p.page.GetLineBuffers(), 5, 9, -1);
    // It lives only in this test and is not in the catalogue, so the name has nothing to resolve
    // to on loading.
    CExpression gone;  // a formula the loading side does not know
    gone.SetName("NOSUCH");
    p.page.volumeFigure->ToggleIndicator(&gone, nullptr);
    CMemFile file;
    {
      // The inner scope ends the storing archive, which flushes its buffer into the file before
      // the rewind below.
      CArchive ar(&file, CArchive::store);
      p.page.Serialize(ar);
    }
    file.SeekToBegin();
    DaysPage q;
    // Without this, fields the new page brings along could pass for loaded ones.
    q.page.GetLineBuffers().RemoveAllFields();
    CArchive ar(&file, CArchive::load);
    // Both passes write with the same code; only the schema set here makes the loading side read
    // as version 2 or 3.
    ar.SetObjectSchema(version);
    q.page.Serialize(ar);
    EXPECT_TRUE(q.page.GetLineBuffers().Find(5)) << version;
    EXPECT_TRUE(q.page.GetLineBuffers().Find(9)) << version;
    // The test adds only 5 and 9; 26 does not come from its own call.
    EXPECT_TRUE(q.page.GetLineBuffers().Find(26)) << version;
    EXPECT_EQ(nullptr, q.page.volumeFigure->GetIndicatorFormula()) << "an unknown formula is skipped";
  }
}

TEST(TrendDaysTest, SavedFormulasComeBackOnTheirFiguresFromVersion3) {
  paintertest::PageFormulas formulas;
  CPublicData* data = GetPublicData();
  void* ma = data->FindNamedItem("MA", FormulaTech);
  void* macd = data->FindNamedItem("MACD", FormulaTech);
  ASSERT_TRUE(ma && macd);
  for (UINT version : {2u, 3u}) {
    DaysPage p;
    p.page.priceFigure->ToggleIndicator(ma, nullptr);
    p.page.buySellForceFigure->ToggleIndicator(macd, nullptr);
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      p.page.Serialize(ar);
    }
    file.SeekToBegin();
    DaysPage q;
    CArchive ar(&file, CArchive::load);
    ar.SetObjectSchema(version);
    q.page.Serialize(ar);
    const bool restored = version > 2;
    // Compared by address: the figure must get the catalogue's own formula object back, not an
    // equal copy.
    EXPECT_EQ(restored ? ma : nullptr, q.page.priceFigure->GetIndicatorFormula()) << version;
    EXPECT_EQ(restored ? macd : nullptr, q.page.buySellForceFigure->GetIndicatorFormula()) << version;
    // This figure had no formula when saved, so neither of the other two may land on it.
    EXPECT_EQ(nullptr, q.page.volumeFigure->GetIndicatorFormula()) << version;
  }
}

}  // namespace
