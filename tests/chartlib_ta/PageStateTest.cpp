// What the technical-analysis page keeps and answers besides its figures: study anchors laid
// on the bars' dates, the values the view passes it, the forwarded argument, the percentage
// range, the period and security tests, the values at a bar and the formula tip.
#include <algorithm>

#include "charts/techchart/FigurePainter.h"
#include "studies/DrawLineStudy.h"
#include "chartlib/display/PublicData.h"
#include "controls/buttons/KPDataTip.h"
#include "formula/evaluation/Expression.h"
#include "TaTestUtil.h"

using namespace panestest;
using tatest::TechPage;

namespace {

TEST(PageStateTest, StudyAnchorsFollowTheirDatesOverTheBars) {
  // The figures make their studies through the tools the program installs at start.
  InstallLineStudyTools();
  TechPage t({});
  t.SetBars({20240102, 20240103, 20240105, 20240108, 20240109});
  CDrawTechKLine* main = t.page->GetMainFigure();
  main->SetDataRange(1, 4, FALSE);
  auto* study = static_cast<CDrawLineStudy*>(main->CreateLineStudy(30084, CRect(0, 0, 10, 10)));
  ASSERT_NE(nullptr, study);
  main->AddStudy(study);
  const struct {
    INT32 date;
    double before, after;
  } cases[] = {
      {20240105, 9, 2},  // the third bar
      {20240104, 9, 2},  // no bar that day: the next one
      {20240102, 9, 0},  // the first bar, shown or not
      {20240110, 9, 4},  // after the last bar: the last one
      {0, 9, 9},         // undated: kept
  };
  for (const auto& c : cases) {
    study->Anchors() = LineStudyAnchors{c.date, 0, 20240109, 0, c.before, 5.0, c.before, 5.0};
    Canvas canvas(50, 50);
    main->DrawLineStudies(&canvas.cdc, 0);
    EXPECT_EQ(c.after, study->Anchors().time1) << c.date;
    EXPECT_EQ(4, study->Anchors().time2) << c.date;
    EXPECT_EQ(5.0, study->Anchors().value1);
  }
  // An overlay's figure lays its studies on the main bars.
  t.UsePercentages();
  StockRecord other = Stock(0x1101, "600001", "Y");
  CDrawTechKLine* overlay = nullptr;
  ASSERT_EQ(0, t.page->Overlay(&other, 0, "KLINE", 0, &overlay));
  overlay->SetDataRange(0, 5, FALSE);
  auto* onOverlay = static_cast<CDrawLineStudy*>(overlay->CreateLineStudy(30084, CRect(0, 0, 10, 10)));
  overlay->AddStudy(onOverlay);
  onOverlay->Anchors() = LineStudyAnchors{20240108, 0, 0, 0, 1, 1.0, 0, 1.0};
  Canvas canvas(50, 50);
  overlay->DrawLineStudies(&canvas.cdc, 0);
  EXPECT_EQ(3, onOverlay->Anchors().time1);
}

TEST(PageStateTest, ValuesTheViewPassesAndTheCursor) {
  TechPage t({});
  t.view.SetCurrentPage(t.page);
  t.page->KeepPendingValue(77);
  EXPECT_EQ(77, t.page->GetKeptValue());
  t.view.ForwardPageCommand(5);  // a cursor position plus one
  EXPECT_EQ(4, t.page->GetCursorIndex());
  t.view.redrawn.clear();
  t.view.ForwardPageCommand(0);
  EXPECT_EQ(-1, t.page->GetCursorIndex());
  EXPECT_NE(t.view.redrawn.end(), std::find(t.view.redrawn.begin(), t.view.redrawn.end(), t.page));
  t.view.SetCurrentPage(nullptr);
}

// A figure that answers what the page forwards to it.
class ForwardProbe : public CDrawTechKLine {
 public:
  ForwardProbe() : CDrawTechKLine(CRect(0, 0, 10, 10), "PROBE", nullptr) {}
  int OnForwardedCommand(LPARAM lArg) override { return (int)lArg + 1; }
};

TEST(PageStateTest, ForwardedArgumentGoesToTheShownSelectedFigure) {
  TechPage t({});
  ForwardProbe probe;
  EXPECT_EQ(0, t.page->ForwardCommand(4));  // nothing selected
  t.page->SelectFigure(&probe);
  EXPECT_EQ(5, t.page->ForwardCommand(4));
  probe.Show(0, nullptr);
  EXPECT_EQ(0, t.page->ForwardCommand(4));
  t.page->SelectFigure(nullptr);
}

TEST(PageStateTest, PercentageRangeComesFromTheShownBarsInNormalCoordinates) {
  TechPage t({});
  t.SetBars({20240102, 20240103, 20240104, 20240105}, {3000, 0x7FFFFFFF, 1200, 2500});
  CDrawTechKLine* main = t.page->GetMainFigure();
  const struct {
    int first, count;
    BOOL normal;
    double max, min;
  } cases[] = {
      {0, 4, TRUE, 3000, 1200},
      {2, 2, TRUE, 2500, 1200},
      {1, 1, TRUE, 50, -50},  // only a missing price shown
      {0, 4, FALSE, 50, -50},
  };
  for (const auto& c : cases) {
    main->SetDataRange(c.first, c.count, FALSE);
    PainterOf(main)->SetFlags(c.normal ? PAINTER_NORMAL_COORDINATES : 0, c.normal ? 0 : PAINTER_NORMAL_COORDINATES);
    t.page->UpdatePercentRange();
    EXPECT_EQ(c.max, t.page->GetPercentMax()) << c.first << "," << c.count;
    EXPECT_EQ(c.min, t.page->GetPercentMin()) << c.first << "," << c.count;
  }
  // Arriving main bars set the range again.
  PainterOf(main)->SetFlags(PAINTER_NORMAL_COORDINATES, 0);
  main->SetDataRange(0, 2, FALSE);
  KLineRecord bars[2] = {{20240108, 90, 95, 80, 85, 0, 0, 0, 0, 0, 0}, {20240109, 85, 99, 70, 75, 0, 0, 0, 0, 0, 0}};
  ASSERT_EQ(1, t.page->TakeKLineAnswer(GetTechRequestCounter(), t.stock.m_Key, bars, 2));
  EXPECT_EQ(99, t.page->GetPercentMax());
  EXPECT_EQ(70, t.page->GetPercentMin());
}

TEST(PageStateTest, AdjustedPeriodAndFundLikeTests) {
  TechPage t({});
  CPublicData* data = GetPublicData();
  const DWORD viewFlags = data->GetExRightsViewFlags();
  const struct {
    int period;
    DWORD options, shown;
    BOOL adjusted;
  } periods[] = {
      {6, 0x40000, 0x20000, TRUE}, {9, 0x80000, 0x40000, TRUE}, {5, 0x40000, 0x20000, FALSE},
      {10, 0x40000, 0x20000, FALSE}, {7, 0, 0x20000, FALSE},     {8, 0x80000, 0, FALSE},
  };
  for (const auto& c : periods) {
    t.page->m_nPeriod = c.period;
    data->ClearOptionBits(0xC0000, 0);
    data->SetOptionBits(c.options, 0);
    data->SetExRightsViewFlags(c.shown);
    EXPECT_EQ(c.adjusted, t.page->IsAdjustedDayPeriod()) << c.period << " " << c.options << " " << c.shown;
  }
  data->ClearOptionBits(0xC0000, 0);
  data->SetExRightsViewFlags(viewFlags);
  const struct {
    WORD type;
    BOOL fundLike;
  } securities[] = {{0x1103, TRUE}, {0x1204, TRUE}, {0x1108, TRUE}, {0x1101, FALSE}, {0x1100, FALSE}, {0x4003, FALSE}};
  for (const auto& c : securities) {
    StockRecord s = Stock(c.type, "100001", "F");
    t.page->SetStockRecord(&s);
    EXPECT_EQ(c.fundLike, t.page->IsFundLikeMain()) << std::hex << c.type;
  }
}

TEST(PageStateTest, ValuesAtABar) {
  TechPage t({});
  t.SetBars({20240102, 20240103}, {10, 20});
  TechBarValues values;
  ASSERT_TRUE(t.page->GetValuesAtBar(1, &values));
  EXPECT_EQ(20240103u, values.bar.m_dwTime);
  EXPECT_EQ(20, values.bar.m_lClose);
  EXPECT_EQ(t.page->GetStockRecord(), values.stock);
  EXPECT_EQ(6, values.period);
  EXPECT_FALSE(t.page->GetValuesAtBar(2, &values));
  EXPECT_FALSE(t.page->GetValuesAtBar(-1, &values));
}

TEST(PageStateTest, FormulaTipNamesTheFormulaUnderThePointer) {
  TechPage t({"KDJ", "VOL"});
  CExpression kdj;
  kdj.name = "KDJ";
  kdj.description = "random index";
  t.page->GetFigure(1)->SetExpression(&kdj, 0);
  t.page->OnMouseMove(0, 10, 150, 0);
  CKPDataTip* tip = GetSharedDataTip();
  ASSERT_NE(nullptr, tip);
  EXPECT_EQ(CString("KDJ \xD6\xC7\xC4\xDC\xCC\xE1\xCA\xBE"), tip->m_strTitle);  // "KDJ 智能提示"
  EXPECT_NE(-1, tip->m_strText.Find("random index"));
  // Off the formula and back: shown again.
  tip->m_strTitle.Empty();
  t.page->OnMouseMove(0, 10, 250, 0);
  t.page->OnMouseMove(0, 11, 151, 0);
  EXPECT_EQ(CString("KDJ \xD6\xC7\xC4\xDC\xCC\xE1\xCA\xBE"), tip->m_strTitle);
  t.page->GetFigure(1)->SetExpression(nullptr, 0);
  ShowDataTip(0, 0, nullptr, nullptr, 0, nullptr, TRUE);
}

}  // namespace
