// The technical-analysis page: adding, deleting and moving figures, overlaying securities up
// to the limit, and shifting the shown bars by quarters.
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/techchart/DrawTechKLine.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/display/FavoriteEntry.h"
#include "charts/techchart/FigurePainter.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"
#include "core/tables/KLineRecord.h"
#include "tests/chartlib/ChartTestUtil.h"

namespace {

StockRecord Security(const char* code) {
  StockRecord r;
  r.m_Key.Set(0x1101, code);
  return r;
}

// A page of the main figure with the given indicators, over a view that answers its boxes.
struct TechPage {
  charttest::TestView view;
  StockRecord stock = Security("600000");
  CCutTechAnalysis* page;
  explicit TechPage(std::initializer_list<const char*> indicators) {
    CStringArray group;
    for (const char* name : indicators) group.Add(name);
    page = new CCutTechAnalysis(&view, &stock, &group, 6, 0, 4, 0);
    page->SetRect(CRect(0, 0, 400, 300), nullptr);
    page->AttachToView(&view, 1);
    KLineRecord bars[8]{};
    for (int i = 0; i < 8; ++i) bars[i].m_dwTime = 20240101 + i;
    page->GetRecord(0)->SetKLines(bars, 8);
    page->GetGroup(0)->ClearMemberFlags(PAINTER_NORMAL_COORDINATES);  // already in percentages
  }
  ~TechPage() { delete page; }
  std::vector<CString> Names() const {
    std::vector<CString> names;
    for (int i = 0; i < page->GetFigureCount(); ++i) names.push_back(page->GetFigure(i)->GetIndicator());
    return names;
  }
};

TEST(TechAnalysisTest, FiguresAreAddedWithGroupsAndSplitters) {
  TechPage t({"VOL", "MACD"});
  EXPECT_EQ((std::vector<CString>{"KLINE", "VOL", "MACD"}), t.Names());
  EXPECT_EQ(3, t.page->GetGroupCount());
  EXPECT_EQ(2, t.page->GetSplitterCount());
  EXPECT_TRUE(t.page->GetMainFigure()->HasStyle(FIGSTYLE_MAIN));
  EXPECT_EQ(0x20100u, PainterOf(t.page->GetFigure(2))->GetFlags() & 0x20100u);
  t.page->SetShownRange(40, 100);
  CDrawTechKLine* kdj = t.page->AddFigure("KDJ", t.page->GetRecord(0), 2, TRUE, TRUE, TRUE, 0);
  CDrawTechKLine* vol = t.page->AddFigure("VOL2", t.page->GetRecord(0), 0, FALSE, FALSE, FALSE, 0);
  EXPECT_EQ((std::vector<CString>{"KLINE", "KDJ", "VOL", "MACD", "VOL2"}), t.Names());
  EXPECT_EQ(40, kdj->GetDataFirst());
  EXPECT_EQ(0, vol->GetDataFirst());  // volume figures show the range from its start
  EXPECT_EQ(100, vol->GetDataCount());
}

TEST(TechAnalysisTest, DeletingFigures) {
  TechPage none({});
  EXPECT_EQ(0, none.page->DeleteChildFigure(-2, 0));  // no indicator figure
  EXPECT_EQ(0, none.page->DeleteChildFigure(-1, 0));
  const int main = (int)none.page->GetMainFigure()->GetId();
  EXPECT_EQ(0, none.page->DeleteChildFigure(main, 0));  // the main figure stays
  EXPECT_EQ(1, none.page->GetFigureCount());

  TechPage t({"VOL", "MACD"});
  CDrawTechKLine* vol = t.page->GetFigure(1);
  EXPECT_EQ(2, t.page->DeleteChildFigure(-2, 0));
  EXPECT_EQ((std::vector<CString>{"KLINE", "MACD"}), t.Names());
  EXPECT_EQ(2, t.page->GetGroupCount());
  EXPECT_EQ(1, t.page->GetSplitterCount());
  EXPECT_FALSE(t.view.GetObjectList()->IsEmpty());
  EXPECT_EQ(nullptr, t.view.GetObjectList()->Find(vol));
  EXPECT_EQ(2, t.page->DeleteChildFigure((int)t.page->GetFigure(1)->GetId(), 0));
  EXPECT_EQ(0, t.page->GetSplitterCount());
  // Without overlays the first group is back in normal coordinates.
  EXPECT_TRUE(PainterOf(t.page->GetMainFigure())->GetFlags() & PAINTER_NORMAL_COORDINATES);
}

TEST(TechAnalysisTest, MovingFiguresBetweenGroups) {
  TechPage t({"VOL", "MACD", "KDJ"});
  auto firstOf = [&](int g) { return t.page->GetGroup(g)->FirstMember(); };
  CDrawTechKLine* kdj = t.page->GetFigure(3);
  CDrawTechKLine* vol = t.page->GetFigure(1);
  EXPECT_EQ(1, t.page->MoveFigure((int)kdj->GetId(), MOVE_TO_FIRST, 0));  // exchange with the first group
  EXPECT_EQ(kdj, firstOf(0));
  EXPECT_EQ(t.page->GetMainFigure(), firstOf(3));
  EXPECT_EQ(1, t.page->MoveFigure((int)kdj->GetId(), MOVE_TO_LAST, 0));
  EXPECT_EQ(kdj, firstOf(3));
  EXPECT_EQ(t.page->GetMainFigure(), firstOf(0));

  // Onto another figure: the figure joins that figure's group and its own empty group goes.
  EXPECT_EQ(1, t.page->MoveFigure((int)vol->GetId(), (int)kdj->GetId(), 0));
  EXPECT_EQ(3, t.page->GetGroupCount());
  EXPECT_TRUE(t.page->GetGroup(2)->ContainsMember(vol->GetId()));
  CRect a, b;
  vol->GetRect(&a);
  kdj->GetRect(&b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(0, t.page->MoveFigure((int)vol->GetId(), (int)vol->GetId(), 0));
  EXPECT_EQ(0, t.page->MoveFigure(-1, (int)kdj->GetId(), 0));
  EXPECT_EQ(0, t.page->MoveFigure(12345678, MOVE_TO_FIRST, 0));
}

// Moving the page to an overlaid security takes that overlay away (it would draw over its
// own candles); it returns over the bars of the next security.
TEST(TechAnalysisTest, TheOverlayOfTheNewMainSecurityStepsAsideUntilThePageMovesOn) {
  TechPage t({"VOL"});
  StockRecord a = Security("600001"), b = Security("600002");
  ASSERT_EQ(0, t.page->Overlay(&a, 0, "KLINE", 0, nullptr));
  ASSERT_EQ(2, t.page->GetRecordCount());
  const int figures = t.page->GetFigureCount();
  t.page->SetPeriod(6, &a, &t.view, 0);
  EXPECT_EQ(1, t.page->GetRecordCount());
  EXPECT_EQ(figures - 1, t.page->GetFigureCount());
  KLineRecord bars[3]{};
  for (int i = 0; i < 3; ++i) {
    bars[i].m_dwTime = 20240101u + (DWORD)i;
    bars[i].m_lOpen = 10, bars[i].m_lHigh = 12, bars[i].m_lLow = 9, bars[i].m_lClose = 11;
  }
  EXPECT_EQ(0, t.page->AddPendingOverlay());  // still the page's own security
  t.page->SetPeriod(6, &b, &t.view, 0);
  t.page->TakeKLineAnswer(GetTechRequestCounter(), b.m_Key, bars, 3);
  ASSERT_EQ(2, t.page->GetRecordCount());
  EXPECT_TRUE(t.page->GetRecord(1)->GetKey() == a.m_Key);
  EXPECT_EQ(figures, t.page->GetFigureCount());
  // Back in the percentages it had with the overlay, and the user was not asked again.
  EXPECT_FALSE(PainterOf(t.page->GetMainFigure())->GetFlags() & PAINTER_NORMAL_COORDINATES);
  EXPECT_TRUE(t.view.wnd.prompts.empty());
}

// The security picker's overlay and the keyboard wizard with Ctrl reach the page as a notice
// {13, view, security}.
TEST(TechAnalysisTest, AnOverlayNoticeOverlaysItsSecurity) {
  TechPage t({});
  StockRecord a = Security("600001");
  struct Notice {
    int kind;
    CWnd* view;
    StockRecord* stock;
  } notice{13, nullptr, &a}, other{1, nullptr, &a};
  EXPECT_EQ(0, t.page->OnNotify(0x20000, reinterpret_cast<LPARAM>(&other)));
  EXPECT_EQ(1, t.page->GetRecordCount());
  EXPECT_EQ(1, t.page->OnNotify(0x20000, reinterpret_cast<LPARAM>(&notice)));
  ASSERT_EQ(2, t.page->GetRecordCount());
  EXPECT_TRUE(t.page->GetRecord(1)->GetKey() == a.m_Key);
  EXPECT_EQ(0, t.page->OnNotify(0x20000, reinterpret_cast<LPARAM>(&notice))) << "already overlaid";
}

TEST(TechAnalysisTest, OverlaysUpToTheLimit) {
  TechPage t({});
  StockRecord a = Security("600001"), b = Security("600002"), c = Security("600003"), d = Security("600004");
  CDrawTechKLine* figure = nullptr;
  EXPECT_EQ(0, t.page->Overlay(&a, 0, "KLINE", 0, &figure));
  ASSERT_NE(nullptr, figure);
  EXPECT_TRUE(figure->HasStyle(FIGSTYLE_OVERLAY));
  EXPECT_EQ(1, figure->GetRecordId());
  EXPECT_EQ(0, figure->GetRecord()->GetCount());  // no bars of its own yet: left unaligned
  EXPECT_TRUE(figure->GetRecord()->IsRequested());
  EXPECT_EQ(-1, t.page->Overlay(&a, 0, "KLINE", 0, nullptr));  // the same security: silently
  EXPECT_TRUE(t.view.wnd.prompts.empty());
  EXPECT_EQ(0, t.page->Overlay(&b, 0, "KLINE", 0, nullptr));
  EXPECT_EQ(0, t.page->Overlay(&c, 0, "KLINE", 0, nullptr));
  EXPECT_EQ(4, t.page->GetRecordCount());
  EXPECT_EQ(-1, t.page->Overlay(&d, 0, "KLINE", 0, nullptr));  // the fourth overlay
  ASSERT_EQ(1u, t.view.wnd.prompts.size());
  EXPECT_EQ(std::string("\xB3\xAC\xB3\xF6\xD7\xEE\xB4\xF3\xB5\xFE\xBC\xD3\xD6\xA7\xCA\xFD\xA3\xAC\xB2\xBB\xC4\xDC\xD4\xD9"
                        "\xB5\xFE\xBC\xD3\xA3\xA1"),
            t.view.wnd.prompts[0]);
  EXPECT_EQ(-1, t.page->Overlay(nullptr, 0, "KLINE", 0, nullptr));
  EXPECT_EQ(-1, t.page->Overlay(&d, 0, "", 0, nullptr));

  // With a fixed main security, the third record is the last one; the main security itself
  // may always be overlaid.
  TechPage fixed({});
  StockRecord mainStock = Security("000001");
  fixed.page->SetFixedMainStock(&mainStock);
  EXPECT_EQ(0, fixed.page->Overlay(&a, 0, "KLINE", 0, nullptr));
  EXPECT_EQ(0, fixed.page->Overlay(&b, 0, "KLINE", 0, nullptr));
  EXPECT_EQ(-1, fixed.page->Overlay(&c, 0, "KLINE", 0, nullptr));
  EXPECT_EQ(0, fixed.page->Overlay(&mainStock, 0, "KLINE", 0, nullptr));
  charttest::Drain();

  // Deleting an overlay's figure frees its record; the ids are reused from the smallest.
  const int second = (int)t.page->GetFigure(2)->GetId();
  EXPECT_EQ(2, t.page->DeleteChildFigure(second, 0));
  EXPECT_EQ(3, t.page->GetRecordCount());
  EXPECT_EQ(0, t.page->Overlay(&d, 0, "KLINE", 0, &figure));
  EXPECT_EQ(2, figure->GetRecordId());
  t.page->RemoveExtraFigures();
  EXPECT_EQ(1, t.page->GetFigureCount());
  EXPECT_EQ(1, t.page->GetRecordCount());
}

TEST(TechAnalysisTest, ShiftsMoveByWholeQuarters) {
  TechPage t({"VOL"});
  for (int i = 0; i < t.page->GetFigureCount(); ++i) t.page->GetFigure(i)->SetDataRange(100, 30, FALSE);
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_SHIFT_LEFT, 0));
  EXPECT_EQ(93, t.page->GetFigure(0)->GetDataFirst());  // 30 / 4 = 7
  EXPECT_EQ(93, t.page->GetFigure(1)->GetDataFirst());
  t.page->OnCommand(CMD_TECH_SHIFT_RIGHT, 0);
  t.page->OnCommand(CMD_TECH_SHIFT_RIGHT, 0);
  EXPECT_EQ(107, t.page->GetFigure(1)->GetDataFirst());
  EXPECT_EQ(30, t.page->GetFigure(1)->GetDataCount());
  EXPECT_EQ(0, t.page->OnCommand(29249, 0));
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_DELETE, 0));
  EXPECT_EQ(1, t.page->GetFigureCount());
}

}  // namespace

namespace {

// A view that names the initial indicator group.
class GroupView : public charttest::TestView {
 public:
  int ReadIndicatorGroup(LPCSTR, LPCSTR, CStringArray* list) override {
    for (const char* name : group) list->Add(name);
    return (int)group.size();
  }
  std::vector<const char*> group;
};

int ReadDefaultFavorite(LPCSTR name, CStringArray* list) {
  if (std::string(name) != "\xC8\xB1\xCA\xA1") return 0;  // "缺省"
  list->Add("RSI");
  return 1;
}

TEST(TechAnalysisTest, DoubleClickTogglesTheIndicatorSet) {
  GroupView view;
  view.group = {"MACD", "KDJ"};
  StockRecord stock = Security("600000");
  CStringArray initial;
  initial.Add("MACD");
  initial.Add("KDJ");
  CCutTechAnalysis page(&view, &stock, &initial, 6, 0, 4, 0);
  page.AttachToView(&view, 1);
  SetSingleIndicatorSet(FALSE);
  auto names = [&] {
    std::vector<CString> v;
    for (int i = 0; i < page.GetFigureCount(); ++i) v.push_back(page.GetFigure(i)->GetIndicator());
    return v;
  };
  page.OnLButtonDblClk(0, 10, 10, 0);
  EXPECT_TRUE(IsSingleIndicatorSet());
  EXPECT_EQ((std::vector<CString>{"KLINE", "MACD"}), names());
  page.OnLButtonDblClk(0, 10, 10, 0);
  EXPECT_EQ((std::vector<CString>{"KLINE", "MACD", "KDJ"}), names());
  // Without the group the favourite "缺省" stands in.
  view.group.clear();
  SetFavoriteEntryReader(ReadDefaultFavorite);
  page.OnLButtonDblClk(0, 10, 10, 0);
  EXPECT_EQ((std::vector<CString>{"KLINE"}), names());
  page.OnLButtonDblClk(0, 10, 10, 0);
  EXPECT_EQ((std::vector<CString>{"KLINE", "RSI"}), names());
  SetFavoriteEntryReader(nullptr);
  SetSingleIndicatorSet(FALSE);
  EXPECT_EQ(page.GetFigureCount(), page.GetGroupCount());
}

// Band descriptions: a first name and the names overlaid in its band; a main-chart kind
// first describes the main band.
TEST(TechAnalysisTest, BandDescriptionsAndFavouriteCombinations) {
  TechPage t({"KLINE,MA", "MACD,KDJ", " VOL "});
  EXPECT_EQ((std::vector<CString>{"KLINE", "MA", "MACD", "KDJ", "VOL"}), t.Names());
  ASSERT_EQ(3, t.page->GetGroupCount());
  EXPECT_TRUE(t.page->GetGroup(0)->ContainsMember(t.page->GetFigure(1)->GetId()));  // MA on the K-lines
  EXPECT_TRUE(t.page->GetGroup(1)->ContainsMember(t.page->GetFigure(3)->GetId()));  // KDJ over MACD

  // A combination without the main band keeps the main band's overlays.
  EXPECT_EQ(1, t.page->ApplyFavoriteItems({FavoriteItem("RSI", {}), FavoriteItem("TLFX", {"BOLL"})}));
  EXPECT_EQ((std::vector<CString>{"KLINE", "MA", "RSI", "TLFX", "BOLL"}), t.Names());
  EXPECT_EQ(3, t.page->GetGroupCount());
  EXPECT_EQ(t.page->GetGroupCount() - 1, t.page->GetSplitterCount());

  // One that names the main band replaces its overlays too; an empty one changes nothing.
  t.page->ApplyFavoriteItems({FavoriteItem("kline", {"EXPMA"}), FavoriteItem("VOL", {})});
  EXPECT_EQ((std::vector<CString>{"KLINE", "EXPMA", "VOL"}), t.Names());
  EXPECT_TRUE(t.page->GetGroup(0)->ContainsMember(t.page->GetFigure(1)->GetId()));
  EXPECT_EQ(0, t.page->ApplyFavoriteItems({}));
  EXPECT_EQ(3u, t.Names().size());
}

TEST(TechAnalysisTest, ScaleAxisAndTipCommands) {
  TechPage t({"VOL"});
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_NORMAL_SCALE, 0));
  EXPECT_TRUE(PainterOf(t.page->GetMainFigure())->GetFlags() & PAINTER_NORMAL_COORDINATES);
  t.page->OnCommand(CMD_TECH_PERCENT_SCALE, 0);
  EXPECT_FALSE(PainterOf(t.page->GetMainFigure())->GetFlags() & PAINTER_NORMAL_COORDINATES);
  const int axes[] = {4, 8, 5, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_AXIS_FIRST + i, 0));
    EXPECT_EQ(axes[i], t.page->GetPriceAxis());
  }
  t.page->OnCommand(CMD_TECH_TIP_RIGHT, 0);
  EXPECT_TRUE(GetPublicData()->TestOptionBits(0x100000));
  t.page->OnCommand(CMD_TECH_TIP_LEFT, 0);
  EXPECT_FALSE(GetPublicData()->TestOptionBits(0x100000));
  EXPECT_EQ(0, t.page->OnCommand(31000, 0));  // no figure takes it
  t.page->SelectFigure(t.page->GetFigure(1));
  EXPECT_TRUE(t.page->GetFigure(1)->GetSelectionLink()->IsSelected());
  EXPECT_FALSE(t.page->GetFigure(0)->GetSelectionLink()->IsSelected());
  EXPECT_EQ(1, t.page->OnCommand(CMD_TECH_DELETE, 0));  // the selected figure goes
  EXPECT_EQ(1, t.page->GetFigureCount());
}

}  // namespace
