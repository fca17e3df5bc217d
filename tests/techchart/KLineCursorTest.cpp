// The K-line page's cursor, keys and zoom, and its panes' drags, as the page view hands them
// over: keys through OnKeyDown, mouse gestures through the panes' drag and zoom operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/panes/KPThumbnail.h"
#include "charts/intraday/DrawCursorLabel.h"
#include "charts/panels/tables/DrawRCursorValues.h"
#include "charts/panels/tables/PanelRecords.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/tables/FinanceData.h"
#include "core/tables/KLineRecord.h"
#include "core/securities/DragData.h"
#include "formula/values/FormulaLineData.h"
#include "tests/chartlib/ChartTestUtil.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/techchart/PageFormulas.h"
#include "tests/techchart/PainterTestUtil.h"

namespace klinecursortests {

std::vector<KLineRecord> Walk(int n) {
  std::vector<KLineRecord> v((size_t)n);
  INT32 close = 10000;
  unsigned seed = 11;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    KLineRecord& r = v[(size_t)i];
    r = KLineRecord{};
    r.m_dwTime = 20230101 + (DWORD)(i / 28) * 100 + (DWORD)(i % 28);
    r.m_lOpen = close;
    close = std::max(1000, close + (INT32)((seed >> 16) % 401) - 200);
    r.m_lClose = close;
    r.m_lHigh = std::max(r.m_lOpen, r.m_lClose) + 30;
    r.m_lLow = std::min(r.m_lOpen, r.m_lClose) - 30;
    r.m_lVolume = 100000;
    r.m_lAmount = 1000000;
  }
  return v;
}

// A view that records what its pages ask of it.
struct KeyView : charttest::TestView {
  LRESULT ExecutePanelCommand(int nCommand, void* pRecord) override {
    if (UINT(nCommand) == ::RegisterWindowMessage("QEV_OPEN_DETAIL_REPORT") && pRecord)
      details.push_back(*static_cast<const TechDetailRequest*>(pRecord));
    return 1;
  }
  std::vector<TechDetailRequest> details;
};

struct Cursor : ::testing::Test {
  void SetUp() override {
    paintertest::LoadCatalogue();
    TechChartOptions() = 0;
  }
  void TearDown() override {
    delete page;
    TechChartOptions() = 0;
  }
  // A page of VOL and MACD under the candles over n day bars.
  void Make(int n) {
    stock = panestest::Stock(0x1101, "600000", "X");
    CStringArray group;
    group.Add("VOL");
    group.Add("MACD");
    page = new CCutTechAnalysis(&view, &stock, &group, 6, 0, 4, 0);
    page->SetRect(CRect(0, 0, 800, 600), nullptr);
    page->AttachToView(&view, 1);
    const int bands[][2] = {{0, 360}, {360, 480}, {480, 600}};
    for (int i = 0; i < page->GetGroupCount() && i < 3; ++i)
      page->GetGroup(i)->RequestLayout(CRect(0, bands[i][0], 800, bands[i][1]));
    bars = Walk(n);
    ASSERT_EQ(1, page->TakeKLineAnswer(GetTechRequestCounter(), stock.m_Key, bars.data(), n));
    main = page->GetMainFigure();
    ASSERT_NE(nullptr, main);
    ASSERT_GT(main->GetShownCount(), 10);
  }
  // The pane of an indicator, or null.
  CDrawTechKLine* Pane(const char* pszIndicator) const {
    for (int i = 0; i < page->GetFigureCount(); ++i)
      if (page->GetFigure(i)->GetIndicator() == pszIndicator) return page->GetFigure(i);
    return nullptr;
  }
  int LastShown() const { return std::min(main->GetFirstIndex() + main->GetShownCount(), (int)bars.size()) - 1; }
  // The x centre of a shown bar.
  int XOf(int nBar) const { return (int)main->GetBarX(nBar); }

  KeyView view;
  paintertest::PageFormulas formulas;
  StockRecord stock;
  std::vector<KLineRecord> bars;
  CCutTechAnalysis* page = nullptr;
  CDrawTechKLine* main = nullptr;
};

TEST_F(Cursor, TheCrossDrawnTwiceLeavesThePixelsAsTheyWere) {
  Make(300);
  TechChartOptions() |= TECHOPT_CROSS_CURSOR;
  page->SetCursor(LastShown() - 5, 200, &view);
  ASSERT_TRUE(page->IsCursorShown());
  EXPECT_EQ(200, page->GetCrossY());
  paintertest::Canvas canvas(800, 600);
  for (int i = 0; i < page->GetFigureCount(); ++i) page->GetFigure(i)->Draw(&canvas.cdc, 0);
  const std::vector<uint32_t> before(canvas.bits, canvas.bits + 800 * 600);
  page->DrawCrossCursor(&canvas.cdc);
  const int x = XOf(LastShown() - 5);
  EXPECT_NE(before[(size_t)(300 * 800 + x)], canvas.At(x, 300)) << "the vertical line";
  EXPECT_NE(before[(size_t)(200 * 800 + 400)], canvas.At(400, 200)) << "the horizontal line";
  page->DrawCrossCursor(&canvas.cdc);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), canvas.bits));
}

TEST_F(Cursor, LeftAndRightShowTheCursorAtTheWindowsEndsAndStopAtTheFirstBar) {
  Make(1000);
  ASSERT_FALSE(page->IsCursorShown());
  EXPECT_EQ(1, page->OnKeyDown(VK_LEFT, 1, 0));
  EXPECT_TRUE(page->IsCursorShown());
  EXPECT_EQ(LastShown(), page->GetCursorIndex());
  EXPECT_EQ(LastShown(), main->GetCursor());
  // The time label shows the bar's date at the time axis.
  ASSERT_NE(nullptr, page->GetMarker(0));
  EXPECT_TRUE(page->GetMarker(0)->IsVisible());
  EXPECT_EQ(page->GetCursorTimeText(), page->GetMarker(0)->GetText());
  EXPECT_FALSE(page->GetCursorTimeText().IsEmpty());
  EXPECT_EQ(1, page->OnKeyDown(VK_LEFT, 1, 0));
  EXPECT_EQ(LastShown() - 1, page->GetCursorIndex());
  EXPECT_EQ(1, page->OnKeyDown(VK_HOME, 1, 0));
  EXPECT_EQ(main->GetFirstIndex(), page->GetCursorIndex());
  // Moving before the window scrolls it; at bar 0 of the data the key is left to the view.
  page->SetCursor(0, -1, &view);
  EXPECT_EQ(0, main->GetFirstIndex());
  for (int i = 0; i < page->GetFigureCount(); ++i) EXPECT_EQ(0, page->GetFigure(i)->GetFirstIndex());
  EXPECT_EQ(0, page->OnKeyDown(VK_LEFT, 1, 0));
  EXPECT_EQ(0, page->GetCursorIndex());
  EXPECT_EQ(1, page->OnKeyDown(VK_END, 1, 0));
  const int end = page->GetCursorIndex();
  EXPECT_EQ(LastShown(), end);
  // Right past the window scrolls it so that the bar is last.
  EXPECT_EQ(1, page->OnKeyDown(VK_RIGHT, 1, 0));
  EXPECT_EQ(end + 1, page->GetCursorIndex());
  EXPECT_EQ(LastShown(), page->GetCursorIndex());
}

TEST_F(Cursor, UpAndDownStepTheSharedLevel) {
  Make(300);
  struct Case {
    int from;
    UINT key;
    int to;
  } cases[] = {{-1, VK_UP, 1}, {-1, VK_DOWN, 9}, {0, VK_DOWN, 0}, {16, VK_UP, 16}, {5, VK_UP, 6}, {5, VK_DOWN, 4}};
  for (const Case& c : cases) {
    page->SetScaleLevel(c.from);
    EXPECT_EQ(1, page->OnKeyDown(c.key, 1, 0));
    EXPECT_EQ(c.to, page->GetScaleLevel()) << c.from << " " << c.key;
    if (c.to != c.from) {
      EXPECT_EQ(GetLevelBarWidth(c.to, FALSE), main->GetBarWidth());
    }
  }
  // Down at level 0 applies level 0 again: a pane that left it comes back.
  page->SetScaleLevel(0);
  main->SetScaleLevel(7, nullptr, nullptr, -1);
  page->OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_EQ(0, main->GetScaleLevel());
}

TEST_F(Cursor, TheThumbnailMagnifiesNarrowBarsAroundTheCursor) {
  Make(600);
  page->SetScaleLevel(1);
  page->OnKeyDown(VK_DOWN, 1, 0);  // every bar across the plot
  ASSERT_LE(main->GetBarWidth(), 3.0f);
  const int first = main->GetFirstIndex(), shown = main->GetShownCount();
  const double lastX = main->GetBarX(LastShown());
  page->SetCursor(LastShown() - 5, 100, &view);
  // Drawn into the thumbnail, the figures keep their own layout.
  EXPECT_EQ(first, main->GetFirstIndex());
  EXPECT_EQ(shown, main->GetShownCount());
  EXPECT_EQ(lastX, main->GetBarX(LastShown()));
  CKPThumbnail* thumbnail = page->GetThumbnail();
  ASSERT_NE(nullptr, thumbnail);
  EXPECT_TRUE(thumbnail->IsVisible());
  EXPECT_TRUE(view.GetObjectList()->Find(thumbnail)) << "the view draws it";
  CRect rc;
  thumbnail->GetRect(&rc);
  EXPECT_EQ(CSize(CKPThumbnail::kWidth, CKPThumbnail::kHeight), rc.Size());
  // Candles over the upper two thirds, volume sticks under the line below them.
  const COLORREF back = thumbnail->PixelAt(rc.Width() - 1, 0);
  auto drawn = [&](int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < rc.Width(); ++x) n += thumbnail->PixelAt(x, y) != back;
    return n;
  };
  EXPECT_GT(drawn(0, rc.Height() * 2 / 3 - 1), 200) << "the candles";
  EXPECT_GT(drawn(rc.Height() * 2 / 3 + 2, rc.Height()), 100) << "the volume";
  // The candles of the bars around the cursor spread over the picture's plot, at its own
  // scale, not squeezed into a corner at the pane's.
  const COLORREF candle[] = {FindPainterColour("\xC9\xCF\xD5\xC7\xCF\xDF(\xD1\xF4\xCF\xDF)")->colour,   // 上涨线(阳线)
                             FindPainterColour("\xCF\xC2\xB5\xF8\xCC\xEE\xB3\xE4(\xD2\xF5\xCF\xDF)")->colour};  // 下跌填充(阴线)
  CRect spread(rc.Width(), rc.Height(), 0, 0);
  for (int y = 0; y < rc.Height() * 2 / 3; ++y)
    for (int x = 0; x < rc.Width(); ++x)
      if (const COLORREF c = thumbnail->PixelAt(x, y); c == candle[0] || c == candle[1]) {
        spread.left = std::min<int>(spread.left, x), spread.right = std::max<int>(spread.right, x);
        spread.top = std::min<int>(spread.top, y), spread.bottom = std::max<int>(spread.bottom, y);
      }
  EXPECT_GT(spread.Width(), rc.Width() / 3) << "the candles' spread across the picture";
  EXPECT_GT(spread.Height(), rc.Height() / 4) << "the candles' spread over the prices";
  // The view draws the picture where the panel stands.
  paintertest::Canvas canvas(800, 600);
  canvas.Clear(0x123456);
  thumbnail->Draw(&canvas.cdc, 0);
  int covered = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) covered += canvas.At(x, y) != 0x123456u;
  EXPECT_EQ(rc.Width() * rc.Height(), covered);
  // Readable bars need none; a hidden cursor takes it away as well.
  page->SetScaleLevel(15);
  page->OnKeyDown(VK_UP, 1, 0);
  ASSERT_GT(main->GetBarWidth(), 3.0f);
  page->SetCursor(LastShown() - 2, 100, &view);
  EXPECT_FALSE(thumbnail->IsVisible());
  page->SetScaleLevel(1);
  page->OnKeyDown(VK_DOWN, 1, 0);
  page->SetCursor(LastShown() - 3, 100, &view);
  EXPECT_TRUE(thumbnail->IsVisible());
  page->SetCursor(-1, 100, &view);
  EXPECT_FALSE(thumbnail->IsVisible());
}

TEST_F(Cursor, PageKeysStepTheSecurityAndThePeriodAndOpenTheBarDetail) {
  Make(120);
  // Page Up and Page Down walk the view's list, both ways round.
  StockRecord other = panestest::Stock(0x1101, "600001", "Y");
  CPtrArray list;
  list.Add(&stock);
  list.Add(&other);
  view.SetCurrentPage(page);
  view.SetStockList(&list, nullptr);
  EXPECT_EQ(1, page->OnKeyDown(VK_NEXT, 1, 0));
  EXPECT_EQ(CString("600001"), page->GetStockRecord()->GetCode());
  EXPECT_EQ(1, page->OnKeyDown(VK_NEXT, 1, 0));
  EXPECT_EQ(CString("600000"), page->GetStockRecord()->GetCode()) << "after the last comes the first";
  EXPECT_EQ(1, page->OnKeyDown(VK_PRIOR, 1, 0));
  EXPECT_EQ(CString("600001"), page->GetStockRecord()->GetCode());
  view.SetCurrentPage(nullptr);

  // F8 steps the period and the view's parameters follow; 10 goes back to the day, a period
  // given twice is taken as it is.
  struct Case {
    int from, first, second, to;
  } cases[] = {{6, 0, 0, 7}, {9, 0, 0, 1}, {10, 0, 0, 6}, {6, 3, 3, 3}, {6, 3, 4, 7}};
  for (const Case& c : cases) {
    page->SetPeriod(c.from, nullptr, &view, 0);
    EXPECT_EQ(1, page->OnAction(VK_F8, c.first, c.second));
    EXPECT_EQ(c.to, page->GetPeriod()) << c.from;
    EXPECT_EQ(c.to, view.GetPageParams()->selector & 0xFFFF) << c.from;
  }

  // "08" typed before Enter is F8; the typed text is used up.
  page->SetPeriod(6, nullptr, &view, 0);
  GetSharedDragData()->SetText("08");
  EXPECT_EQ(1, page->OnKeyDown(VK_RETURN, 1, 0));
  EXPECT_EQ(7, page->GetPeriod());
  EXPECT_FALSE(GetSharedDragData()->HasText());
  GetSharedDragData()->SetText("09");
  EXPECT_EQ(0, page->OnAction(VK_RETURN, 0, 0));
  EXPECT_EQ(7, page->GetPeriod());
  GetSharedDragData()->Reset();

  // F1 and F2 hand the view the shown bars for the bar detail.
  page->SetPeriod(6, nullptr, &view, 0);
  ASSERT_EQ(1, page->TakeKLineAnswer(GetTechRequestCounter(), page->GetStockRecord()->m_Key, bars.data(), 120));
  EXPECT_EQ(1, page->OnKeyDown(VK_F1, 1, 0));
  EXPECT_EQ(1, page->OnKeyDown(VK_F2, 1, 0));
  ASSERT_EQ(2u, view.details.size());
  EXPECT_EQ(TECH_DETAIL_REPORT_KIND, view.details[0].kind);
  EXPECT_EQ(120, view.details[0].count);
  EXPECT_EQ(page->GetStockRecord(), view.details[1].stock);
}

TEST_F(Cursor, UpLeavesOlderBarsToBeAskedForAndDownAsksWhenTheWindowOutgrowsTheData) {
  Make(60);
  page->SetScaleLevel(5);
  page->OnKeyDown(VK_UP, 1, 0);
  // Zooming in asked for nothing: the older bars may still be asked for.
  EXPECT_GT(page->MoreHistoryCount(), 0);
  // Fresh page: Down widens the window past the 60 bars and asks for older ones.
  delete page;
  page = nullptr;
  Make(60);
  page->SetScaleLevel(5);
  page->OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_EQ(4, page->GetScaleLevel());
  EXPECT_EQ(0, page->MoreHistoryCount()) << "already asked for";
}

TEST_F(Cursor, SelectionsZoomInAndEscUndoesThemOneByOne) {
  Make(300);
  const float w0 = main->GetBarWidth();
  const int last = LastShown();
  // Selecting bars from the pane: the page shows them over the whole width.
  ASSERT_EQ(1, main->ZoomByDrag(CPoint(XOf(last - 60), 100), CPoint(XOf(last), 100), 0));
  EXPECT_EQ(1, page->GetZoomRecordCount());
  const float w1 = main->GetBarWidth();
  EXPECT_GT(w1, w0);
  for (int i = 0; i < page->GetFigureCount(); ++i) EXPECT_EQ(w1, page->GetFigure(i)->GetBarWidth());
  EXPECT_GE(main->GetShownCount(), 61);
  EXPECT_LE(main->GetFirstIndex(), last - 60);
  EXPECT_GE(LastShown(), last);
  const int last1 = LastShown();
  ASSERT_EQ(1, main->ZoomByDrag(CPoint(XOf(last1 - 20), 100), CPoint(XOf(last1), 100), 0));
  EXPECT_EQ(2, page->GetZoomRecordCount());
  EXPECT_GT(main->GetBarWidth(), w1);
  EXPECT_STREQ("\xC8\xA1\xCF\xFB\xB7\xC5\xB4\xF3(&B)", page->ZoomBackCaption());  // 取消放大(&B)
  EXPECT_EQ(1, page->OnKeyDown(VK_ESCAPE, 1, 0));
  EXPECT_EQ(w1, main->GetBarWidth());
  EXPECT_EQ(1, page->OnKeyDown(VK_ESCAPE, 1, 0));
  EXPECT_EQ(w0, main->GetBarWidth());
  EXPECT_EQ(0, page->GetZoomRecordCount());
  EXPECT_STREQ("\xB7\xB5\xBB\xD8(&B)", page->ZoomBackCaption());  // 返回(&B)
  EXPECT_EQ(0, page->OnKeyDown(VK_ESCAPE, 1, 0)) << "nothing left to undo, no cursor";
  // The same request as the page view hands it on from the pane's key-down message.
  ZoomRequestNode width{ZOOM_WIDTH, 6, (float)LastShown(), nullptr};
  EXPECT_EQ(1, page->OnNotify(ZOOM_KEY_RANGE, reinterpret_cast<LPARAM>(&width)));
  for (int i = 0; i < page->GetFigureCount(); ++i) EXPECT_EQ(6, page->GetFigure(i)->GetBarWidth());
}

TEST_F(Cursor, ASelectionOfOneBarOrAtTheWidestBarsOnlyRedraws) {
  Make(300);
  const float w0 = main->GetBarWidth();
  const int x = XOf(LastShown() - 3);
  EXPECT_EQ(0, main->ZoomByDrag(CPoint(x, 100), CPoint(x, 100), 0));
  EXPECT_EQ(w0, main->GetBarWidth());
  EXPECT_EQ(0, page->GetZoomRecordCount());
  page->SetScaleLevel(15);
  page->OnKeyDown(VK_UP, 1, 0);
  ASSERT_EQ(GetMaxBarWidth(FALSE), main->GetBarWidth());
  view.redrawn.clear();
  EXPECT_EQ(0, main->ZoomByDrag(CPoint(XOf(LastShown() - 3), 100), CPoint(XOf(LastShown()), 100), 0));
  EXPECT_EQ(0, page->GetZoomRecordCount());
  EXPECT_FALSE(view.redrawn.empty());
}

TEST_F(Cursor, AStepZoomKeepsTheCursorOnTheLastBar) {
  Make(300);
  page->OnKeyDown(VK_END, 1, 0);
  const float w0 = main->GetBarWidth();
  // A pixel drag of 200 spread over the shown bars.
  ASSERT_EQ(1, main->ZoomByDrag(CPoint(200, 0), CPoint(0, 0), RECOMPUTE_DRAG_A));
  EXPECT_GT(main->GetBarWidth(), w0);
  EXPECT_EQ(main->GetBarWidth(), page->GetFigure(1)->GetBarWidth());
  EXPECT_LT(main->GetCursor(), 300);
  EXPECT_EQ(299, main->GetCursor());
}

TEST_F(Cursor, ADragPansTheWindowDownToBarZero) {
  Make(300);
  page->SetCursor(5, -1, &view);
  for (int i = 0; i < page->GetFigureCount(); ++i) page->GetFigure(i)->SetFirstIndex(nullptr, 5);
  ASSERT_EQ(5, main->GetFirstIndex());
  // Five bars to the right: the first bar of the data comes into view.
  const CPoint a(XOf(10), 100), b(XOf(15), 100);
  EXPECT_EQ(1, main->OnDrag(a, b, 0));
  for (int i = 0; i < page->GetFigureCount(); ++i) EXPECT_EQ(0, page->GetFigure(i)->GetFirstIndex());
  // Further right would go before bar 0.
  EXPECT_EQ(0, main->OnDrag(a, b, 0));
  EXPECT_EQ(0, main->GetFirstIndex());
}

TEST_F(Cursor, TheBarTipReadsUnitsOfVolumeAmountAndTurnover) {
  Make(30);
  FinanceRecord finance{};
  finance.m_nFlag = 1;
  for (float& v : finance.m_fValues) v = (float)FINANCE_INVALID_VALUE;
  struct Case {
    INT32 volume, amount;
    const char *volumeText, *amountText;
  } cases[] = {
      {1500000000, 99, " 15.00\xD2\xDA", " 9.90\xCD\xF2"},          // 亿, 万
      {2500000, 150000, " 250.00\xCD\xF2", " 1.50\xD2\xDA"},         // 万, 亿
      {999999, 200000000, " 999999", " 2.00\xC7\xA7\xD2\xDA"},      // plain, 千亿
      {10, 5, " 10", " 5"},
  };
  for (const Case& c : cases) {
    KLineRecord bar = bars[10];
    bar.m_lVolume = c.volume;
    bar.m_lAmount = c.amount;
    CStringArray texts;
    DWORD flags = 0;
    page->BuildBarTip(bar, bars[9].m_lClose, &texts, &flags);
    ASSERT_GE(texts.GetSize(), 9);
    EXPECT_EQ(4u, flags);
    EXPECT_STREQ(c.volumeText, texts[5]);
    EXPECT_STREQ(c.amountText, texts[6]);
    // Without tradable shares the turnover reads 0.
    EXPECT_STREQ(" 0.00", texts[8]);
  }
  // The first bar is measured against its own close.
  CStringArray texts;
  page->BuildBarTip(bars[0], 0, &texts, nullptr);
  EXPECT_STREQ(" 0.00%", texts[7]);
  // 100000 traded of 1,000,000 tradable: 10 %.
  FinanceRecord withShares = finance;
  for (float& v : withShares.m_fValues) v = 10000;  // ten thousands
  SetFinanceData(&stock.m_Key, withShares);
  ASSERT_EQ(1000000, GetCirculatingShares(GetFinanceData(&stock.m_Key), &stock.m_Key));
  page->BuildBarTip(bars[10], bars[9].m_lClose, &texts, nullptr);
  EXPECT_STREQ(" 10%", texts[8]);
  FreeFinanceData(FALSE);
  // Foreign exchange shows neither volume nor amount.
  StockRecord forex = panestest::Stock(0x8101, "EURUSD", "E");
  CCutTechAnalysis fx(&view, &forex, nullptr, 6, 0, 4, 0);
  DWORD flags = 0;
  fx.BuildBarTip(bars[10], bars[9].m_lClose, &texts, &flags);
  EXPECT_EQ(4u | 0x40u, flags);
  EXPECT_EQ(8, texts.GetSize());
}

}  // namespace klinecursortests

namespace klinecursortests {

TEST_F(Cursor, CostDistributionFromItsCommandDrawsBesideTheCandles) {
  Make(300);
  FinanceRecord finance{};
  finance.m_nFlag = 1;
  for (float& v : finance.m_fValues) v = 300;  // 3,000,000 shares: about thirty days' volume
  SetFinanceData(&stock.m_Key, finance);
  ASSERT_EQ(1, page->OnCommand(CMD_TECH_COST_DISTRIBUTION, 0));
  EXPECT_TRUE(TechChartOptions() & TECHOPT_COST_IN_PANE);
  page->OnKeyDown(VK_END, 1, 0);
  paintertest::Canvas canvas(800, 600);
  canvas.cdc.FillSolidRect(0, 0, 800, 600, paintertest::NamedColour("\xB1\xB3\xBE\xB0"));  // 背景
  for (int i = 0; i < page->GetFigureCount(); ++i) page->GetFigure(i)->Draw(&canvas.cdc, 0);
  TechChartOptions() |= TECHOPT_CROSS_CURSOR;
  page->SetCursor(page->GetCursorIndex() - 10, 150, &view);
  page->Draw(&canvas.cdc, 0);
  canvas.Snapshot("kline-cursor-cost");
  ASSERT_EQ(1, page->GetCostState().ready);
  // The rows in the cost colour lie in the right third of the main pane's plot.
  const CRect plot = PainterOf(main)->GetDrawRect();
  const uint32_t cost = paintertest::Px(GetCostColourScheme().bands[4].colour);
  int inThird = 0, outside = 0;
  for (int y = plot.top; y < plot.bottom; ++y)
    for (int x = plot.left; x < plot.right; ++x)
      if (canvas.At(x, y) == cost) (x >= plot.right - plot.Width() / 3 - 1 ? inThird : outside)++;
  EXPECT_GT(inThird, 50);
  EXPECT_EQ(0, outside);
  FreeFinanceData(FALSE);
  ASSERT_EQ(1, page->OnCommand(CMD_TECH_COST_DISTRIBUTION, 0));
  EXPECT_FALSE(TechChartOptions() & TECHOPT_COST_IN_PANE);
}

}  // namespace klinecursortests

namespace klinecursortests {

// Without a cursor, the pointer on an indicator's line or on a candle shows what it is; a point
// on nothing shows nothing, and a shown cursor's data tip stands in for it.
TEST_F(Cursor, TheLineOrCandleUnderThePointerTellsItsValues) {
  Make(300);
  CDrawTechKLine* macd = Pane("MACD");
  ASSERT_NE(nullptr, macd);
  // The panes as drawn: the hit tests map values by the scales of the last drawing.
  paintertest::Canvas canvas(800, 600);
  for (int i = 0; i < page->GetFigureCount(); ++i) page->GetFigure(i)->Draw(&canvas.cdc, 0);
  const int bar = LastShown() - 10, x = XOf(bar);
  const FormulaLineData* dif = macd->GetTechObject()->GetLine(0);
  ASSERT_STREQ("DIF", dif->name);
  const int y = macd->ValueToPoint(bar, dif->values[bar].value).y;

  TechTipText tip;
  ASSERT_EQ(1, macd->GetTipText(&tip, bar, CPoint(x, y)));
  EXPECT_EQ("MACD \xD6\xB8\xB1\xEA", tip.title);  // MACD 指标
  CString want;
  want.Format("DIF:%-10.*lf ", macd->GetDecimals(), dif->values[bar].value);
  EXPECT_EQ(want, tip.body);
  EXPECT_EQ((int)bars[(size_t)bar].m_dwTime, std::atoi(tip.date));
  // The page shows it while the pointer rests there.
  EXPECT_EQ(1, page->ShowMarkHint(macd, x, y, view.GetWindow()));

  // Above every line nothing answers.
  const int top = PainterOf(macd)->GetDrawRect().top + 1;
  for (int i = 0; i < macd->GetTechObject()->GetLineCount(); ++i)
    ASSERT_GT(macd->ValueToPoint(bar, macd->GetTechObject()->GetLine(i)->values[bar].value).y, top + 10);
  EXPECT_EQ(0, macd->GetTipText(&tip, bar, CPoint(x, top)));
  EXPECT_TRUE(tip.title.IsEmpty() && tip.body.IsEmpty());

  // A candle answers its prices.
  const int yCandle = main->ValueToPoint(bar, (bars[(size_t)bar].m_lHigh + bars[(size_t)bar].m_lLow) / 2.0).y;
  ASSERT_EQ(1, main->GetTipText(&tip, bar, CPoint(x, yCandle)));
  CString day;
  day.Format("\xC8\xD5   \xC6\xDA:  %i ", (int)bars[(size_t)bar].m_dwTime);  // 日   期:
  EXPECT_EQ(0, tip.body.Find(day)) << tip.body.GetString();

  // The cursor's data tip shows the values of its bar: no line tip beside it.
  ASSERT_EQ(1, page->OnKeyDown(VK_LEFT, 1, 0));
  EXPECT_EQ(0, page->ShowMarkHint(macd, x, y, view.GetWindow()));
}

TEST_F(Cursor, AClickOnTheDeleteBoxTakesThePaneOff) {
  Make(300);
  CDrawTechKLine* macd = Pane("MACD");
  ASSERT_NE(nullptr, macd);
  const int before = page->GetFigureCount();
  macd->SetPaneFlags(macd->GetPaneFlags() | TITLEBUTTON_ICON_A);
  const CRect box = PainterOf(macd)->GetCornerRect(2);
  // Beside the box the click only places the cursor.
  EXPECT_EQ(0, macd->OnTitleButton(CPoint(box.left + 20, box.top + 4)));
  page->OnLButtonDown(0, box.left + 4, box.top + 4, 0);
  EXPECT_EQ(before - 1, page->GetFigureCount());
  for (int i = 0; i < page->GetFigureCount(); ++i) EXPECT_NE("MACD", page->GetFigure(i)->GetIndicator());
}

}  // namespace klinecursortests

namespace klinecursortests {

// The mouse reaches the page as the view hands it on: the press, then the moves and the release
// that wait in the window's queue.
void QueueDrag(HWND hWnd, CPoint to, UINT nUp) {
  ::PostMessage(hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::PostMessage(hWnd, nUp, 0, MAKELPARAM(to.x, to.y));
}

TEST_F(Cursor, ALeftDragAcrossTheBarsZoomsIntoThemAndEscReturns) {
  Make(300);
  const int nFirst = main->GetFirstIndex();
  const int nShown = main->GetShownCount();
  QueueDrag(view.GetSafeHwnd(), CPoint(XOf(nFirst + 30), 100), WM_LBUTTONUP);
  EXPECT_EQ(1, page->OnLButtonDown(0, XOf(nFirst + 10), 100, 0));
  EXPECT_EQ(1, page->GetZoomRecordCount());
  EXPECT_LT(main->GetShownCount(), nShown / 2);
  EXPECT_LE(main->GetFirstIndex(), nFirst + 11);  // the position search counts cells from one
  EXPECT_GE(main->GetFirstIndex() + main->GetShownCount(), nFirst + 30);
  EXPECT_EQ(main->GetBarWidth(), page->GetFigure(1)->GetBarWidth()) << "every pane follows";
  EXPECT_EQ(1, page->OnKeyDown(VK_ESCAPE, 1, 0));
  EXPECT_EQ(0, page->GetZoomRecordCount());
  EXPECT_EQ(nShown, main->GetShownCount());
}

TEST_F(Cursor, APressWithoutADragOnlyPlacesTheCursor) {
  Make(300);
  const int nBar = main->GetFirstIndex() + 12;
  const float fWidth = main->GetBarWidth();
  QueueDrag(view.GetSafeHwnd(), CPoint(XOf(nBar) + 1, 101), WM_LBUTTONUP);
  page->OnLButtonDown(0, XOf(nBar), 100, 0);
  EXPECT_EQ(nBar, page->GetCursorIndex());
  EXPECT_EQ(fWidth, main->GetBarWidth());
  EXPECT_EQ(0, page->GetZoomRecordCount());
}

TEST_F(Cursor, ADragAlongTheTimeAxisStretchesTheBars) {
  Make(300);
  CDrawTechKLine* pBottom = page->GetFigure(page->GetFigureCount() - 1);
  const CRect axis = PainterOf(pBottom)->GetMarginRect(PAINTER_BOTTOM_MARGIN);
  ASSERT_GT(axis.Height(), 0);
  const float fWidth = main->GetBarWidth();
  const int y = (axis.top + axis.bottom) / 2;
  QueueDrag(view.GetSafeHwnd(), CPoint(axis.left + 260, y), WM_LBUTTONUP);
  EXPECT_EQ(1, page->OnLButtonDown(0, axis.left + 200, y, 0));
  EXPECT_GT(main->GetBarWidth(), fWidth);
  EXPECT_EQ(main->GetBarWidth(), pBottom->GetBarWidth());
}

TEST_F(Cursor, TheCursorBarsValuesShowInTheValueTableUnderTheirCaptions) {
  Make(30);
  page->SetCursor(10, -1, &view);
  auto* table = dynamic_cast<CDrawRCursorValues*>(page->GetTip());
  ASSERT_NE(nullptr, table);
  EXPECT_EQ(4, table->GetLayoutFlags());
  EXPECT_EQ(1, table->IsVisible());
  CString date;
  table->GetCellText(1, &date);  // the value line under "日期"
  EXPECT_EQ(page->GetLastTip()[0], date);
  CRect rc;
  table->GetRect(&rc);
  EXPECT_GT(rc.Width(), 8);
  EXPECT_GT(rc.Height(), 0);
  // Drawn over the panes, the table covers its rectangle with the background and its texts.
  paintertest::Canvas canvas(800, 600);
  for (int i = 0; i < page->GetFigureCount(); ++i) page->GetFigure(i)->Draw(&canvas.cdc, 0);
  page->Draw(&canvas.cdc, 0);
  table->Draw(&canvas.cdc, 0);
  canvas.Snapshot("kline-cursor-values");
  int nText = 0;
  for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
    for (int x = rc.left + 1; x < rc.right - 1; ++x)
      if (canvas.At(x, y) != paintertest::Px(*PanelColour(PCOL_BACKGROUND))) ++nText;
  EXPECT_GT(nText, 50);
  page->SetCursor(-1, -1, &view);
  EXPECT_EQ(0, table->IsVisible());
}

TEST(CursorValueTable, CaptionsFollowTheFlagsOfEachPage) {
  struct Case {
    int flags;
    const char* captions;  // joined by '|'
  } cases[] = {
      {1, "\xC8\xD5\xC6\xDA|\xD6\xB8\xCA\xFD|\xD5\xC7\xB5\xF8|\xB3\xC9\xBD\xBB"},  // 日期 指数 涨跌 成交
      {2, "\xC8\xD5\xC6\xDA|\xCA\xB1\xBC\xE4|\xD7\xEE\xD0\xC2|\xD5\xC7\xB5\xF8|\xBE\xF9\xBC\xDB|\xCA\xD6\xCA\xFD"},
      {0x102, "\xC8\xD5\xC6\xDA|\xCA\xB1\xBC\xE4|\xD7\xEE\xD0\xC2|\xD5\xC7\xB5\xF8|\xBE\xF9\xBC\xDB|\xCA\xD6\xCA\xFD|"
              "\xD7\xDC\xB3\xD6"},
      {0x40, "\xC8\xD5\xC6\xDA|\xCA\xB1\xBC\xE4|\xD7\xEE\xD0\xC2|\xD5\xC7\xB5\xF8    |\xCC\xF8\xB6\xAF\xC1\xBF"},
      {4, "\xC8\xD5\xC6\xDA|\xBF\xAA\xC5\xCC|\xD7\xEE\xB8\xDF|\xD7\xEE\xB5\xCD|\xCA\xD5\xC5\xCC|\xB3\xC9\xBD\xBB|"
          "\xBD\xF0\xB6\xEE|\xD5\xC7\xB5\xF8|\xBB\xBB\xCA\xD6|\xD5\xF1\xB7\xF9|\xCA\xFD\xD6\xB5"},
      // Foreign exchange bars: no time, no volume, no amount, no turnover.
      {0x44, "\xC8\xD5\xC6\xDA|\xBF\xAA\xC5\xCC|\xD7\xEE\xB8\xDF|\xD7\xEE\xB5\xCD|\xCA\xD5\xC5\xCC|\xD5\xC7\xB5\xF8|"
             "\xD5\xF1\xB7\xF9|\xCA\xFD\xD6\xB5"},
  };
  for (const Case& c : cases) {
    CStringArray captions;
    CDrawRCursorValues::CaptionsOfFlags(c.flags, &captions);
    CString joined;
    for (INT_PTR i = 0; i < captions.GetSize(); ++i) joined += (i ? "|" : "") + captions[i];
    EXPECT_EQ(CString(c.captions), joined) << std::hex << c.flags;
  }
}

}  // namespace klinecursortests

namespace klinecursortests {

TEST_F(Cursor, DeleteTakesOffTheSelectedPaneButNeverTheMainOne) {
  Make(60);
  const int nFigures = page->GetFigureCount();
  page->SelectFigure(main);
  EXPECT_EQ(1, page->OnKeyDown(VK_DELETE, 1, 0));
  EXPECT_EQ(nFigures, page->GetFigureCount());
  CDrawTechKLine* pMacd = page->GetFigure(nFigures - 1);
  page->SelectFigure(pMacd);
  EXPECT_EQ(1, page->OnKeyDown(VK_DELETE, 1, 0));
  EXPECT_EQ(nFigures - 1, page->GetFigureCount());
  for (int i = 0; i < page->GetFigureCount(); ++i) EXPECT_NE(pMacd, page->GetFigure(i));
}

}  // namespace klinecursortests
