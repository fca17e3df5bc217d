// A day page of a Shanghai share against quelbo-sim: its requests go out through the
// dispatcher, the simulator's answers and pushes come back to the page as the library hands
// them over; it fills 2,600 bars, follows the pushes in its last bar, asks for older bars past
// the first one and shows weeks. Every load and period fills the plot with the newest bars; a
// minute page takes the pushes as updates of its last bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "chartlib/data/RequestBundle.h"
#include "chartlib/data/RequestDispatcher.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/intraday/DrawCursorLabel.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/connections/QevComm.h"
#include "core/info/InfoProvider.h"
#include "core/info/InfoRequest.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/tables/KLineRecord.h"
#include "formula/batch/CalcWorker.h"
#include "formula/batch/ConditionItem.h"
#include "sim/SimMarketDay.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/techchart/PageFormulas.h"
#include "tests/techchart/PainterTestUtil.h"
#include "tests/techchart/SimPagePump.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"

namespace klinesimtests {

constexpr int kWidth = 1200, kHeight = 800;

int CountIn(const paintertest::Canvas& canvas, const CRect& r, uint32_t pixel) {
  int n = 0;
  for (int y = std::max(0, (int)r.top); y < std::min(kHeight, (int)r.bottom); ++y)
    for (int x = std::max(0, (int)r.left); x < std::min(kWidth, (int)r.right); ++x) n += canvas.At(x, y) == pixel;
  return n;
}

// Every shown output line of every band's formula is named in its title and leaves pixels of
// its colour inside its pane's plot (each line's colour is its own in its band).
void ExpectEveryLineDrawn(CCutTechAnalysis& page, const paintertest::Canvas& canvas) {
  std::set<std::string> seen;
  for (int i = 0; i < page.GetFigureCount(); ++i) {
    CDrawTechKLine* figure = page.GetFigure(i);
    CTechAnalysisObj* object = figure ? figure->GetTechObject() : nullptr;
    if (!object || object->IsKLineObject()) continue;
    CRect plot = PainterOf(figure)->GetDrawRect();
    plot.DeflateRect(1, 1);
    std::set<COLORREF> colours;
    for (int k = 0; k < object->GetLineCount(); ++k) {
      const FormulaLineData* line = object->GetLine(k);
      if (!line || !line->TestStyle(LINESTYLE_SHOWN)) continue;
      const std::string name = (LPCSTR)line->name;
      seen.insert(name);
      EXPECT_TRUE(colours.insert(line->pen.colour).second) << name << " shares its colour";
      // Volume stands in bars of the K-lines' rise and fall colours.
      const COLORREF drawn =
          line->TestStyle(0x4) ? FindPainterColour("\xC9\xCF\xD5\xC7\xCF\xDF(\xD1\xF4\xCF\xDF)")->colour  // 上涨线(阳线)
                               : line->pen.colour;
      EXPECT_GT(CountIn(canvas, plot, paintertest::Px(drawn)), plot.Width() / 4) << name;
      EXPECT_NE(nullptr, canvas.cdc.Find(name + ":")) << name;
    }
  }
  for (const char* name : {"MA5", "MA10", "MA20", "VOLUME", "MAVOL1", "MAVOL2", "DIF", "DEA", "MACD"})
    EXPECT_EQ(1u, seen.count(name)) << name;
}

// The title's values and the main pane's scale read in prices, not in stored price units.
void ExpectPricesRead(CCutTechAnalysis& page, const paintertest::Canvas& canvas, double lastPrice) {
  const auto& texts = canvas.cdc.texts;
  int titles = 0;
  for (size_t i = 0; i + 1 < texts.size(); ++i)
    if (texts[i].text == "MA5:") {
      ++titles;
      EXPECT_NEAR(lastPrice, std::atof(texts[i + 1].text.c_str()), lastPrice * 0.3) << texts[i + 1].text;
    }
  EXPECT_GT(titles, 0);
  const CRect plot = PainterOf(page.GetMainFigure())->GetDrawRect();
  int labels = 0;
  for (const auto& t : texts) {
    if (t.x >= plot.left || t.y < plot.top || t.y > plot.bottom) continue;
    char* end = nullptr;
    const double v = std::strtod(t.text.c_str(), &end);
    if (end == t.text.c_str()) continue;
    ++labels;
    EXPECT_LT(std::fabs(v), lastPrice * 4) << t.text;
  }
  EXPECT_GT(labels, 2);
}

// A page against quelbo-sim started with the arguments given.
struct SimPageBase : ::testing::Test {
  explicit SimPageBase(std::vector<std::string> args) : sim(std::move(args)) {}
  void SetUp() override {
    paintertest::LoadCatalogue();
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.LogInAndTakeAnswer("quelbo", "quelbo"));
    key = model.Universe().FirstKeyOfType(0x1101);
    ASSERT_NE(0, key.m_wMarketType);
    code = SimCodeOfKey(key);
    panestest::AddTradingMarket(0x1100, code.c_str(), "X");
    GetMarketInfo(0x1100)->m_dwDate = 20261211;
    // The sub-type's price format as the initialisation brings it.
    CSimUniverse::Listing listing;
    ASSERT_TRUE(model.Universe().Find(key, listing));
    MarketSubType& sub = GetMarketInfo(0x1100)->m_SubTypes[0];
    sub.m_nPriceUnit = listing.subType->record.m_nPriceUnit;
    sub.m_nDecimals = listing.subType->record.m_nDecimals;
    ASSERT_GT(sub.m_nPriceUnit, 1);
    SetRequestPacketSender([this](const void* p, int n, int, int) {
      const BYTE* b = static_cast<const BYTE*>(p);
      return client.Send(ByteBuffer(b, b + n)) ? 1 : 0;
    });
  }
  void TearDown() override {
    SetRequestPacketSender(nullptr);
    RemoveMarketInfo(0x1100);
  }
  // Hands every record that arrives within `ms` to the page, as the view does.
  bool Pump(CCutTechAnalysis& page, int ms, WORD until = 0) {
    return simpagepump::PumpSimToPage(client, page, ms, until, [] { panestest::Drain(); });
  }
  SimProcess sim;
  SimClient client{sim.Port()};
  CSimMarket model{1, 20261211};
  StockKey key{};
  std::string code;
  paintertest::PageFormulas formulas;
};

struct SimPage : SimPageBase {
  SimPage() : SimPageBase({"--session-clock", "60", "--init-date", "20261211", "--push-interval", "200"}) {}
};

// A trading minute every half second: minute bars open while a test watches.
struct SimLivePage : SimPageBase {
  SimLivePage() : SimPageBase({"--session-clock", "4", "--init-date", "20261211", "--push-interval", "200"}) {}
};

// A page of the security with the default bands, laid out, its requests sent (for more bars
// than it shows when asked).
struct LaidOutPage {
  panestest::RecordingView view;
  StockRecord stock;
  CCutTechAnalysis page;
  LaidOutPage(const std::string& code, int period, int bars = 0)
      : stock(panestest::Stock(0x1101, code.c_str(), "X")), page(&view, &stock, nullptr, period, 0, 4, 0) {
    page.AddDefaultBands(&stock);
    page.AttachToView(&view, 1);
    if (bars > 0) page.SetShownRange(0, bars);
    page.SetRect(CRect(0, 0, kWidth, kHeight), &view);
    page.RequestAll(-1);
  }
  std::vector<KLineRecord> Shown() {
    FigureDataRecord* main = page.GetRecord(0);
    std::vector<KLineRecord> out;
    if (const KLineRecord* p = main->LockKLines()) out.assign(p, p + main->GetCount());
    main->UnlockKLines();
    return out;
  }
  // The values of every line of the main security's indicator figures.
  std::vector<std::vector<double>> Lines() {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < page.GetFigureCount(); ++i) {
      CTechAnalysisObj* object = page.GetFigure(i)->GetTechObject();
      if (!object || object->IsKLineObject()) continue;
      for (int k = 0; k < object->GetLineCount(); ++k) {
        const FormulaLineData* line = object->GetLine(k);
        out.emplace_back();
        for (int j = 0; line && line->values && j < line->count; ++j) out.back().push_back(line->values[j].value);
      }
    }
    return out;
  }
};

// Every figure of the page shows the newest bars from their first shown one, and the newest
// bar stands in the right part of the plot: the bars fill it.
void ExpectNewestBarsFillThePlot(CCutTechAnalysis& page, const char* what) {
  SCOPED_TRACE(what);
  const int count = page.GetRecord(0)->GetCount();
  ASSERT_GT(count, 50);
  CDrawTechKLine* top = page.GetMainFigure();
  EXPECT_EQ(std::max(0, count - top->GetShownCount()), top->GetFirstIndex());
  const CRect plot = PainterOf(top)->GetDrawRect();
  EXPECT_GT(top->GetBarX(count - 1), plot.left + plot.Width() * 0.8);
  for (int i = 0; i < page.GetFigureCount(); ++i) {
    if (!page.GetFigure(i)->IsVisible()) continue;
    EXPECT_EQ(top->GetFirstIndex(), page.GetFigure(i)->GetFirstIndex()) << i;
  }
}

TEST_F(SimPage, ADayPageFillsFollowsPushesScrollsBackAndShowsWeeks) {
  panestest::RecordingView view;
  StockRecord stock = panestest::Stock(0x1101, code.c_str(), "X");
  CCutTechAnalysis page(&view, &stock, nullptr, 6, 0, 4, 0);
  page.AddDefaultBands(&stock);
  page.AttachToView(&view, 1);
  page.SetShownRange(0, 2600);
  page.SetRect(CRect(0, 0, kWidth, kHeight), &view);
  page.RequestAll(-1);
  Pump(page, 3000, 0x0409);
  FigureDataRecord* main = page.GetRecord(0);
  ASSERT_EQ(2600, main->GetRawCount());
  EXPECT_EQ(2600, main->GetCount());
  const KLineRecord* raw = main->LockRawKLines();
  EXPECT_EQ(20261211u, raw[2599].m_dwTime);
  main->UnlockRawKLines();

  // The after-hours list marks the days of the security's past reports and ex-rights days.
  {
    std::vector<BYTE> request(sizeof(InfoRequest), 0);
    auto* r = reinterpret_cast<InfoRequest*>(request.data());
    r->m_header.m_wType = INFO_REQ_LIST;
    r->m_header.m_Key = key;
    std::strcpy(r->m_szKey, INFO_KEY_AFTER_HOURS);
    ASSERT_TRUE(client.Send(ByteBuffer(request.begin(), request.end())));
    Pump(page, 3000, INFO_REQ_LIST);
    ASSERT_TRUE(page.AreInfoMarksLoaded());
    CSimUniverse::Listing listing;
    ASSERT_TRUE(model.Universe().Find(key, listing));
    std::set<DWORD> past;
    for (const SimPastInfoItem& item : SimPastInfoItems(model.Universe().Seed(), 20261211, key, listing)) past.insert((DWORD)item.date);
    ASSERT_GT(past.size(), 10u);
    std::set<DWORD> marked;
    const KLineRecord* shown = main->LockKLines();
    for (int i = 0; i < main->GetCount(); ++i)
      if (shown[i].m_wFlags & TECH_FLAG_INFO) marked.insert(shown[i].m_dwTime);
    main->UnlockKLines();
    for (DWORD date : past) EXPECT_EQ(1u, marked.count(date)) << date;
  }

  // The pushes of the subscription move the last bar to the model's price.
  Pump(page, 2500);
  SimQuote quote;
  ASSERT_TRUE(model.QuoteNow(key, quote));
  raw = main->LockRawKLines();
  const KLineRecord last = raw[main->GetRawCount() - 1];
  main->UnlockRawKLines();
  EXPECT_EQ(20261211u, last.m_dwTime);
  EXPECT_GT(last.m_lVolume, 0);
  EXPECT_GE(last.m_lHigh, last.m_lClose);

  // The page as drawn over the scheme's background: candles, MA over them, VOL and MACD with
  // titles, scales and the axis.
  {
    paintertest::Canvas canvas(kWidth, kHeight);
    canvas.Clear(paintertest::Px(paintertest::NamedColour("\xB1\xB3\xBE\xB0")));  // 背景
    // As the view paints: the shown figures only (the net value is no fund's here).
    for (int i = 0; i < page.GetFigureCount(); ++i)
      if (page.GetFigure(i)->IsVisible()) page.GetFigure(i)->Draw(&canvas.cdc, 0);
    page.Draw(&canvas.cdc, 0);
    canvas.Snapshot("kline-sim-page");
    // Band captions stand out from the background.
    for (const char* caption : {"KLINE", "MA", "VOL", "MACD"}) {
      const paintertest::DrawnText* text = canvas.cdc.Find(caption);
      ASSERT_NE(nullptr, text) << caption;
      EXPECT_NE(paintertest::NamedColour("\xB1\xB3\xBE\xB0"), text->colour) << caption;
    }
    ExpectEveryLineDrawn(page, canvas);
    EXPECT_EQ(nullptr, canvas.cdc.Find(kNetValueIndicator)) << "a share has no net value";
    // The candles in the scheme's rise and fall colours.
    const CRect plot = PainterOf(page.GetMainFigure())->GetDrawRect();
    for (const char* name : {"\xC9\xCF\xD5\xC7\xCF\xDF(\xD1\xF4\xCF\xDF)", "\xCF\xC2\xB5\xF8\xCF\xDF(\xD2\xF5\xCF\xDF)"})
      EXPECT_GT(CountIn(canvas, plot, paintertest::Px(paintertest::NamedColour(name))), 500) << name;
    ExpectPricesRead(page, canvas, (double)last.m_lClose / GetPriceUnit(&stock));
  }

  // Past the first bar: the older bar, then nothing more.
  ASSERT_EQ(1, page.RequestMoreHistory());
  Pump(page, 2000, 0x0409);
  EXPECT_EQ(2601, main->GetRawCount());
  ASSERT_EQ(1, page.RequestMoreHistory());
  Pump(page, 2000, 0x0206);
  EXPECT_EQ(-1, page.GetReceivedCount());
  EXPECT_EQ(0, page.MoreHistoryCount());

  // Weeks: the page asks again and converts the days; a selection that ended meanwhile marks
  // the week that holds its hit.
  struct Registry {
    ~Registry() { ClearStockRegistry(TRUE); }
  } registry;
  const KLineRecord* days = main->LockKLines();
  const DWORD hit = days[2500].m_dwTime;
  main->UnlockKLines();
  RegisterStockObject(&key, new std::vector<ConditionHit>{{(int)hit, 2500}});
  page.SetPeriod(7, &stock, &view, 0);
  page.RequestAll(-1);
  Pump(page, 3000, 0x0409);
  EXPECT_GT(main->GetRawCount(), 500);
  EXPECT_LT(main->GetCount(), main->GetRawCount() / 4);
  EXPECT_GT(main->GetCount(), main->GetRawCount() / 6);
  const KLineRecord* weeks = main->LockKLines();
  std::vector<DWORD> marked;
  DWORD week = 0;  // the first week dated on or after the hit
  for (int i = 0; i < main->GetCount(); ++i) {
    if (weeks[i].m_wFlags & TECH_FLAG_NOTICE) marked.push_back(weeks[i].m_dwTime);
    if (!week && weeks[i].m_dwTime >= hit) week = weeks[i].m_dwTime;
  }
  main->UnlockKLines();
  EXPECT_EQ(std::vector<DWORD>{week}, marked);
}

// The page is named for what it is; a load and every period after it (F8: days, weeks,
// months) fill the plot with the newest bars, at the default width whatever the count, and
// the cursor of the old period leaves with its bars.
TEST_F(SimPage, EveryLoadAndPeriodFillsThePlotWithTheNewestBars) {
  LaidOutPage t(code, 6);
  EXPECT_EQ(std::string("[\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6]"), (LPCSTR)t.page.GetName());  // [技术分析]
  Pump(t.page, 3000, 0x0409);
  ExpectNewestBarsFillThePlot(t.page, "days");
  for (const char* what : {"weeks", "months"}) {
    // The cursor of the old bars and its date label go with them.
    t.page.OnKeyDown(VK_LEFT, 1, 0);
    ASSERT_TRUE(t.page.IsCursorShown());
    ASSERT_EQ(1, t.page.OnAction(VK_F8, 0, 0));
    EXPECT_FALSE(t.page.IsCursorShown());
    ASSERT_NE(nullptr, t.page.GetMarker(0));
    EXPECT_FALSE(t.page.GetMarker(0)->IsVisible());
    t.page.RequestAll(-1);
    Pump(t.page, 3000, 0x0409);
    ExpectNewestBarsFillThePlot(t.page, what);
  }
  EXPECT_EQ(8, t.page.GetPeriod());
}

// Quote pushes of a minute page reach it as the library hands them over: new minutes add bars,
// while a reader looking at older bars keeps the window, the page is never redrawn whole, and
// the bars and lines are those that a rebuild of everything gives.
TEST_F(SimLivePage, PushesUpdateTheLastBarsAndLeaveTheReadersWindow) {
  LaidOutPage t(code, 1, 600);
  Pump(t.page, 3000, 0x0409);
  FigureDataRecord* main = t.page.GetRecord(0);
  ASSERT_GT(main->GetCount(), 300);
  ExpectNewestBarsFillThePlot(t.page, "minutes");
  // The security's quote pushes, subscribed to with the code list the page's requests carry.
  CPtrArray stocks;
  stocks.Add(&t.stock);
  SHORT length = 0;
  BYTE* list = BuildCodeListRequest(&stocks, (int)t.page.GetId(), &length, 0);
  ASSERT_TRUE(list && length > 0);
  ASSERT_TRUE(client.Send(ByteBuffer(list, list + length)));
  FreeRequestPacket(list);
  Pump(t.page, 2000, TECH_PUSH_QUOTES);
  // Forty bars back with the cursor keys.
  t.page.OnKeyDown(VK_LEFT, 1, 0);
  t.page.OnKeyDown(VK_HOME, 1, 0);
  for (int i = 0; i < 40; ++i) t.page.OnKeyDown(VK_LEFT, 1, 0);
  CDrawTechKLine* top = t.page.GetMainFigure();
  ASSERT_LT(top->GetFirstIndex() + top->GetShownCount() + 10, main->GetCount());
  std::vector<int> firsts;
  for (int i = 0; i < t.page.GetFigureCount(); ++i) firsts.push_back(t.page.GetFigure(i)->GetFirstIndex());
  const int before = main->GetCount();
  t.view.redrawn.clear();
  Pump(t.page, 3000);
  ASSERT_GT(main->GetCount(), before) << "no minute opened";
  for (int i = 0; i < t.page.GetFigureCount(); ++i) EXPECT_EQ(firsts[(size_t)i], t.page.GetFigure(i)->GetFirstIndex()) << i;
  EXPECT_EQ(0, std::count(t.view.redrawn.begin(), t.view.redrawn.end(), &t.page));
  EXPECT_FALSE(t.view.redrawn.empty());

  const std::vector<KLineRecord> pushed = t.Shown();
  const std::vector<std::vector<double>> lines = t.Lines();
  t.page.RecalculateData(main);
  const std::vector<KLineRecord> whole = t.Shown();
  ASSERT_EQ(whole.size(), pushed.size());
  for (size_t i = 0; i < whole.size(); ++i)
    ASSERT_EQ(0, std::memcmp(&whole[i], &pushed[i], sizeof(KLineRecord))) << "bar " << i;
  const std::vector<std::vector<double>> wholeLines = t.Lines();
  ASSERT_EQ(wholeLines.size(), lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(wholeLines[k].size(), lines[k].size()) << "line " << k;
    for (size_t j = 0; j < lines[k].size(); ++j)
      ASSERT_NEAR(wholeLines[k][j], lines[k][j], 1e-6 * std::max(1.0, std::fabs(wholeLines[k][j]))) << "line " << k << " bar " << j;
  }
}

}  // namespace klinesimtests
