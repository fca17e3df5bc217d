// The technical-analysis page's commands: main-chart kinds, the inverse rate, data modes,
// the expert figures, showing and hiding indicators, the shared indicator order, and the
// commands handed to the view.
#include "chartlib/data/DataProvider.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "chartlib/views/OverlayRequest.h"
#include "formula/values/ExpValue.h"
#include "formula/evaluation/Expression.h"
#include "TaTestUtil.h"

namespace {

// The main prices of the page's test bars: the zero one is a filler record.
const std::vector<INT32> kCloses = {2000, 4000, 0, 3000};

struct CommandPage : tatest::TechPage {
  explicit CommandPage(std::initializer_list<const char*> indicators) : TechPage(indicators) {
    SetBars({20240101, 20240102, 20240103, 20240104}, kCloses);
  }
  std::vector<INT32> Closes() const {
    FigureDataRecord* r = page->GetRecord(0);
    std::vector<INT32> closes;
    KLineRecord* p = r->LockKLines();
    for (int i = 0; p && i < r->GetCount(); ++i) closes.push_back(p[i].m_lClose);
    r->UnlockKLines();
    return closes;
  }
};

TEST(TechCommandTest, MainChartKinds) {
  CommandPage t({});
  const struct {
    UINT command;
    const char* kind;
  } cases[] = {{28725, "CLOSE"}, {28726, "BAR"}, {28727, "TWR"}, {28728, "CNDEQV"}, {28731, "XO"}, {28724, "KLINE"}};
  for (const auto& c : cases) {
    EXPECT_EQ(1, t.page->OnCommand(c.command, 0)) << c.command;
    EXPECT_EQ(c.kind, t.page->GetMainKind()) << c.command;
  }
}

TEST(TechCommandTest, InverseRateTogglesBackToTheSamePrices) {
  CommandPage t({});
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_INVERSE, 0));
  EXPECT_TRUE(t.page->IsInverse());
  EXPECT_EQ((std::vector<INT32>{500, 250, 0, 333}), t.Closes());  // 1000*1000/v; the filler stays 0
  t.page->OnCommand(CMD_TECH_INVERSE, 0);
  EXPECT_FALSE(t.page->IsInverse());
  EXPECT_EQ(kCloses, t.Closes());
}

TEST(TechCommandTest, DataModeAsksForEveryRecordAgain) {
  CommandPage t({});
  t.page->GetRecord(0)->SetRequested(TRUE);
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_DATA_MODE_B, 0));
  EXPECT_EQ((int)CMD_TECH_DATA_MODE_B, t.page->GetDataMode());
  EXPECT_EQ(0, t.page->GetRecord(0)->GetCount());
  EXPECT_FALSE(t.page->GetRecord(0)->IsRequested());
}

TEST(TechCommandTest, ExpertFiguresGoWithTheFirstIndicator) {
  CommandPage t({"VOL", "EXP1", "MACD", "EXP2"});
  PainterOf(t.page->GetFigure(2))->SetFlags(0x4, 0);
  PainterOf(t.page->GetFigure(4))->SetFlags(0x8, 0);
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_DELETE_EXPERT, 0));
  EXPECT_EQ((std::vector<CString>{"KLINE", "MACD"}), t.Names());
  // Without indicators only the main figure is left, and stays.
  t.page->OnCommand(CMD_TECH_DELETE_EXPERT, 0);
  t.page->OnCommand(CMD_TECH_DELETE_EXPERT, 0);
  EXPECT_EQ((std::vector<CString>{"KLINE"}), t.Names());
}

TEST(TechCommandTest, IndicatorsOfTheFirstGroupHideAndShow) {
  CommandPage t({"VOL"});
  CDrawTechKLine* vol = t.page->GetFigure(1);
  EXPECT_FALSE(t.page->IsIndicatorShown("VOL"));  // in a group of its own
  t.page->GetGroup(0)->AddMember(vol->GetId(), FALSE);  // an indicator inside the main group
  EXPECT_TRUE(t.page->IsIndicatorShown("vol"));
  EXPECT_TRUE(t.page->IsIndicatorShown("KLINE"));
  t.page->OnCommand(CMD_TECH_SHOW_INDICATORS, 0);
  EXPECT_FALSE(vol->IsVisible());
  EXPECT_TRUE(t.page->GetMainFigure()->IsVisible());
  t.page->OnCommand(CMD_TECH_SHOW_INDICATORS, 0);
  EXPECT_TRUE(vol->IsVisible());
}

TEST(TechCommandTest, SharedIndicatorOrderAddsAFigure) {
  auto* formula = new CExpression;
  formula->SetName("KDJ");
  formula->type = 1;
  CExpValue holder(formula);
  ASSERT_EQ(1, IndicatorListCommand(&holder, '+', nullptr));
  CommandPage t({});
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_INDICATOR_FIRST, 0));  // before the order's start
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_INDICATOR_FIRST + 2, 0));  // past its end
  EXPECT_EQ((std::vector<CString>{"KLINE"}), t.Names());
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_INDICATOR_FIRST + 1, 0));
  EXPECT_EQ((std::vector<CString>{"KLINE", "KDJ"}), t.Names());
  EXPECT_TRUE(t.view.Holds(t.page->GetFigure(1)));
  IndicatorListCommand(nullptr, 'd', nullptr);
}

TEST(TechCommandTest, StatisticsAndDataEditGoToTheView) {
  CommandPage t({});
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_PERIOD_STATS, 0));
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_EDIT_DATA, 0));
  EXPECT_EQ((std::vector<UINT>{CMD_TECH_PERIOD_STATS, CMD_TECH_EDIT_DATA}), t.view.commands);
  // An open data-edit window is focused instead.
  CWnd edit;
  edit.CreateEx(0, AfxRegisterWndClass(0), "edit", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
  t.page->SetDataEditWindow(edit.GetSafeHwnd());
  t.page->OnCommand(CMD_TECH_EDIT_DATA, 0);
  EXPECT_EQ(2u, t.view.commands.size());
  EXPECT_EQ(edit.GetSafeHwnd(), ::GetFocus());
  edit.DestroyWindow();
  t.page->OnCommand(CMD_TECH_EDIT_DATA, 0);  // gone: the view opens it again
  EXPECT_EQ(3u, t.view.commands.size());
}

// 调整指标参数 of the indicator menu: the selected indicator pane asks the provider for its
// formula's parameters window (with the pane's link); the K-line figure has none to adjust.
TEST(TechCommandTest, AdjustParamsAsksForTheSelectedIndicatorsParameters) {
  struct Provider : CDataProvider {
    LRESULT OnProviderCommand(WPARAM wParam, LPARAM lParam) override {
      commands.push_back((UINT)wParam);
      links.push_back(reinterpret_cast<const FormulaLink*>(lParam));
      return 1;
    }
    std::vector<UINT> commands;
    std::vector<const FormulaLink*> links;
  } provider;
  CommandPage t({"VOL"});
  t.page->SelectFigure(t.page->GetMainFigure());
  EXPECT_EQ(nullptr, t.page->GetParamsFigure());
  CDrawTechKLine* volume = t.page->GetFigure(1);
  ASSERT_NE(nullptr, volume->GetTechObject());
  t.page->SelectFigure(volume);
  ASSERT_EQ(volume, t.page->GetParamsFigure());
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_QUICK_FORMULA, 0));
  EXPECT_EQ((std::vector<UINT>{TACMD_ADJUST_PARAMS}), provider.commands);
  ASSERT_EQ(1u, provider.links.size());
  EXPECT_EQ(&volume->GetTechObject()->GetLink(), provider.links[0]);
  EXPECT_TRUE(t.view.commands.empty()) << "the view offers no quick formula then";
}

TEST(TechCommandTest, MarksQuickFormulaAndPriceAxes) {
  CommandPage t({"VOL"});
  CFigurePainter* painter = PainterOf(t.page->GetMainFigure());
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_MARKS, 0));
  EXPECT_TRUE(painter->GetFlags() & PAINTER_HIDE_MARKS);
  t.page->OnCommand(CMD_TECH_MARKS, 0);
  EXPECT_FALSE(painter->GetFlags() & PAINTER_HIDE_MARKS);
  // Nothing selected takes the quick formula: the view offers it.
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_QUICK_FORMULA, 0));
  EXPECT_EQ((std::vector<UINT>{CMD_TECH_QUICK_FORMULA}), t.view.commands);
  // The axis kinds belong to the main figure; the normal scale resets them.
  const struct {
    UINT command;
    int axis;
  } axes[] = {{28744, 4}, {28745, 8}, {28746, 5}, {28747, 7}, {CMD_TECH_NORMAL_SCALE, 0}};
  for (const auto& c : axes) {
    t.page->OnCommand(c.command, 0);
    EXPECT_EQ(c.axis, t.page->GetMainFigure()->GetPriceAxis()) << c.command;
    EXPECT_EQ(0, t.page->GetFigure(1)->GetPriceAxis()) << c.command;
  }
}

TEST(TechCommandTest, AxisFlipsInTheGroupOfTheLastClick) {
  CommandPage t({"VOL", "MACD"});
  t.page->OnCommand(CMD_TECH_FLIP_AXIS, 0);  // no click yet: nothing
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.page->GetGroup(i)->IsAxisFlipped());
  t.page->OnLButtonDown(0, 10, t.Mid(1).y, 0);
  t.page->OnCommand(CMD_TECH_FLIP_AXIS, 0);
  EXPECT_FALSE(t.page->GetGroup(0)->IsAxisFlipped());
  EXPECT_TRUE(t.page->GetGroup(1)->IsAxisFlipped());
  t.page->OnLButtonDown(0, 10, t.Mid(1).y, 0);  // the bands were laid out again
  t.page->OnCommand(CMD_TECH_FLIP_AXIS, 0);
  EXPECT_FALSE(t.page->GetGroup(1)->IsAxisFlipped());
}

}  // namespace

namespace {

// An indicator chosen for the page as the indicator strip's tabs and the indicator chooser
// hand it over.
int Choose(CCutTechAnalysis* page, CExpression& formula) {
  ChosenItemBlock block{};
  block.size = sizeof block;
  block.item = &formula;
  return page->OnNotify(CHOSEN_FORMULA, reinterpret_cast<LPARAM>(&block));
}

// A chosen indicator takes the place of the clicked indicator pane's (of the first one while
// none was clicked) and never piles up a pane per choice; the main band's averages stay.
TEST(TechCommandTest, ChosenIndicatorsReplaceTheClickedPane) {
  CommandPage t({"VOL", "MACD"});
  CExpression kdj, rsi;
  kdj.SetName("KDJ");
  rsi.SetName("RSI");
  EXPECT_EQ(1, Choose(t.page, kdj));
  EXPECT_EQ((std::vector<CString>{"KLINE", "KDJ", "MACD"}), t.Names());
  EXPECT_EQ(1, Choose(t.page, kdj));  // the same again: nothing new
  EXPECT_EQ((std::vector<CString>{"KLINE", "KDJ", "MACD"}), t.Names());
  t.page->OnLButtonDown(0, 10, t.Mid(2).y, 0);
  EXPECT_EQ(1, Choose(t.page, rsi));
  EXPECT_EQ((std::vector<CString>{"KLINE", "KDJ", "RSI"}), t.Names());
  // A click on the main band leaves the clicked indicator pane chosen.
  t.page->OnLButtonDown(0, 10, t.Mid(0).y, 0);
  EXPECT_EQ(1, Choose(t.page, kdj));
  EXPECT_EQ((std::vector<CString>{"KLINE", "KDJ", "KDJ"}), t.Names());
  EXPECT_EQ(3, t.page->GetFigureCount());
}

// Keypad * and / step the first indicator pane through the listed indicators, the default
// list while the user has marked none as common.
TEST(TechCommandTest, KeypadStarAndSlashStepTheFirstIndicator) {
  IndicatorListCommand(nullptr, 'd', nullptr);
  CommandPage t({"VOL", "KDJ"});
  EXPECT_EQ(1, t.page->OnKeyDown(VK_MULTIPLY, 1, 0));
  EXPECT_EQ((std::vector<CString>{"KLINE", "MACD", "KDJ"}), t.Names());
  EXPECT_EQ(1, t.page->OnKeyDown(VK_DIVIDE, 1, 0));
  EXPECT_EQ(1, t.page->OnKeyDown(VK_DIVIDE, 1, 0));
  CStringArray listed;
  GetListedIndicatorNames(listed);
  EXPECT_EQ((std::vector<CString>{"KLINE", listed[listed.GetSize() - 1], "KDJ"}), t.Names());
}

}  // namespace

namespace {

// Zooming keeps what the reader looks at: the newest bar stays at the right edge (the cursor's
// bar in its place while the cursor shows), in and out again.
TEST(TechCommandTest, ZoomKeepsTheNewestBarInSight) {
  tatest::TechPage t({"VOL"});
  std::vector<DWORD> dates;
  for (DWORD d = 0; d < 400; ++d) dates.push_back(20200101 + d);
  t.SetBars(dates, std::vector<INT32>(dates.size(), 1000));
  for (int i = 0; i < t.page->GetFigureCount(); ++i) t.page->GetFigure(i)->CalcIndicatorValues();
  CDrawTechKLine* main = t.page->GetMainFigure();
  ASSERT_EQ(400, main->GetTotalPoints());
  auto end = [&](CDrawTechKLine* f) { return f->GetFirstIndex() + f->GetShownCount(); };
  ASSERT_GE(end(main), 400) << "the page opens on the newest bars";
  for (int step : {1, 1, 1, -1, 1, -1, -1}) {
    const int shown = main->GetShownCount();
    t.page->OnKeyDown(step > 0 ? VK_UP : VK_DOWN, 1, 0);
    ASSERT_NE(shown, main->GetShownCount()) << "the level changed";
    EXPECT_GE(end(main), 400) << "after " << (step > 0 ? "Up" : "Down") << ": the bars end at "
                              << main->GetFirstIndex() + main->GetShownCount();
    EXPECT_EQ(main->GetFirstIndex(), t.page->GetFigure(1)->GetFirstIndex()) << "the panes go together";
  }
}

}  // namespace
