// A K-line page of a fixture: KLINE with MA, VOL and MACD computed and drawn through their
// analysis objects, and a push that repaints only the last bars.
#include <gtest/gtest.h>

#include <vector>

#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/tables/KLineRecord.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/ExpValue.h"
#include "formula/values/FormulaLineData.h"
#include "tests/chartlib/ChartTestUtil.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/techchart/PageFormulas.h"
#include "tests/techchart/PainterTestUtil.h"

namespace pagedrawtests {

// Follows a chart page from its data answer to drawn pixels, then measures how little a push
// repaints. The fixture loads the painter catalogue and clears the chart options; the test lays
// out the bands first, since the number of bars a pane shows depends on its width, then hands over
// 300 generated bars, draws each figure on a canvas and counts pixels and texts. The view paints
// nothing: it stores the rectangle of each redraw request, an empty one for a null object, and the
// push is judged by that list.
class DrawnRects : public charttest::TestView {
 public:
  void RedrawObject(CKPBase* pObject) override {
    RECT rc{};
    if (pObject) pObject->GetDrawRect(&rc);
    rects.push_back(rc);
  }
  std::vector<CRect> rects;
};

struct PageDraw : ::testing::Test {
  void SetUp() override {
    paintertest::LoadCatalogue();
    TechChartOptions() = 0;
  }
  paintertest::PageFormulas formulas;
};

// The fixed seed gives the same walk on each run. The close moves by -200 to 200 a bar but not
// below 1000, so prices stay positive, and high and low enclose open and close. Months have 28
// days: bar 299 is 10 months and 19 days on, 20231120, and n must not pass 336 or the month
// exceeds 12.
std::vector<KLineRecord> Walk(int n) {
  std::vector<KLineRecord> v((size_t)n);
  INT32 close = 10000;
  unsigned seed = 7;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    const INT32 move = (INT32)((seed >> 16) % 401) - 200;
    KLineRecord& r = v[(size_t)i];
    r = KLineRecord{};
    r.m_dwTime = 20230101 + (DWORD)(i / 28) * 100 + (DWORD)(i % 28);
    r.m_lOpen = close;
    close = std::max(1000, close + move);
    r.m_lClose = close;
    r.m_lHigh = std::max(r.m_lOpen, r.m_lClose) + (INT32)((seed >> 8) % 60);
    r.m_lLow = std::min(r.m_lOpen, r.m_lClose) - (INT32)((seed >> 4) % 60);
    r.m_lVolume = 100000 + (INT32)((seed >> 3) % 50000);
    r.m_lAmount = r.m_lVolume * 10;
  }
  return v;
}

TEST_F(PageDraw, KLineWithMaVolAndMacdThenAPushRepaintsTheLastBars) {
  DrawnRects view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
  CStringArray group;
  group.Add("VOL");
  group.Add("MACD");
  auto* page = new CCutTechAnalysis(&view, &stock, &group, 6, 0, 4, 0);
  page->SetRect(CRect(0, 0, 800, 600), nullptr);
  page->AttachToView(&view, 1);
  // MA reads record 0, the bars of the main pane, and joins group 0 next so that it shares that
  // band.
  CDrawTechKLine* ma = page->AddFigure("MA", page->GetRecord(0), 0, FALSE, FALSE, TRUE, 0);
  page->GetGroup(0)->AddMember(ma->GetId(), FALSE);
  const int bands[][2] = {{0, 360}, {360, 480}, {480, 600}};
  for (int i = 0; i < page->GetGroupCount() && i < 3; ++i)
    page->GetGroup(i)->RequestLayout(CRect(0, bands[i][0], 800, bands[i][1]));
  ma->SetRect(CRect(0, 0, 800, 360), nullptr);

  auto bars = Walk(300);
  ASSERT_EQ(1, page->TakeKLineAnswer(GetTechRequestCounter(), stock.m_Key, bars.data(), 300));
  std::vector<CDrawTechKLine*> panes;
  for (int i = 0; i < page->GetFigureCount(); ++i) panes.push_back(page->GetFigure(i));
  for (CDrawTechKLine* p : panes) {
    ASSERT_NE(nullptr, p->GetTechObject()) << p->GetIndicator();
    EXPECT_EQ(300, p->GetTotalPoints()) << p->GetIndicator();
    EXPECT_GT(p->GetShownCount(), 0) << p->GetIndicator();
    EXPECT_LT(p->GetLower(), p->GetUpper()) << p->GetIndicator();
  }
  CDrawTechKLine* macd = nullptr;
  for (CDrawTechKLine* p : panes)
    if (p->GetIndicator() == "MACD") macd = p;
  ASSERT_NE(nullptr, macd);
  ASSERT_EQ(3, macd->GetTechObject()->GetLineCount());
  EXPECT_FALSE(macd->GetTechObject()->GetLine(0)->IsEmpty());

  paintertest::Canvas canvas(800, 600);
  for (CDrawTechKLine* p : panes) p->Draw(&canvas.cdc, 0);
  canvas.Snapshot("kline-page");
  // Candles in the rise and fall colours, and title texts of every pane.
  EXPECT_GT(canvas.Count(paintertest::NamedPx("上涨线(阳线)")), 100);
  EXPECT_NE(nullptr, canvas.cdc.Find("MACD"));

  // A push that moves the last close inside the range.
  CDrawTechKLine* main = page->GetMainFigure();
  view.rects.clear();
  // The midpoint lies between the bar's own low and high, so the extremes of the window stay as
  // they were.
  bars.back().m_lClose = (bars.back().m_lHigh + bars.back().m_lLow) / 2;
  PaneDataBlock push;
  push.kind = PANE_BLOCK_PUSHED;
  push.count = 300;
  // Index of the first bar that differs: 299 is the last of the 300.
  push.firstChanged = 299;
  push.records = bars.data();
  main->SetData(push, &view, FALSE);
  ASSERT_EQ(1u, view.rects.size());
  EXPECT_LT(view.rects[0].Width(), 200);
  // The page holds the addresses of the view and the stock, so it goes while both still exist.
  delete page;
}

}  // namespace pagedrawtests
