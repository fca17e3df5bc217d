// The page factory: security resolution, the type corrections for index securities, the
// page kinds and the installation of each page, forced intraday pages, windows of type 80,
// and a Gann page that cannot be allocated.
#include "chartlib/data/DataProvider.h"
#include "chartlib/views/HistoryWindow.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/DrawTechKLine.h"
#include "studies/CutGannAnalysis.h"
#include "studies/StarField.h"
#include "charts/intraday/CutMajorIndexADLBBI.h"
#include "charts/intraday/CutStockTrend.h"
#include "chartlib/views/ViewObject.h"
#include "PanesTestUtil.h"
#include "tests/core/Installation.h"

using namespace panestest;

namespace {

// A view with a data provider whose page-view installations are noted.
class FactoryView : public RecordingView {
 public:
  // The body runs after the members are built, so the view gets the address of a live provider.
  // The destructor releases the pages in its own body, while the provider, chartWindow and the
  // overrides below still exist for them.
  FactoryView() { SetDataProvider(&provider); }
  ~FactoryView() override { ReleasePages(); }
  // Each call is noted in order, and hook 12 alone is answered, with the address of chartWindow.
  // Opening type 80 ends in that hook, which is how the factory gets the window it may repaint.
  LRESULT FactoryHook(int hook, StockRecord*) override {
    hooks.push_back(hook);
    return hook == 12 ? reinterpret_cast<LRESULT>(&chartWindow) : 0;
  }
  // Fills the list with groupSize copies of the same name. At the default of 0 the view names no
  // indicators, so whatever bands a page then shows come from elsewhere.
  int ReadIndicatorGroup(LPCSTR, LPCSTR, CStringArray* list) override {
    for (int i = 0; i < groupSize; ++i) list->Add("MA");
    return groupSize;
  }
  BOOL AcceptsPageType(int) override { return TRUE; }  // a page view takes every type
  // Zeroes the parameters first, so that fields a test does not name reach the factory as 0. The
  // default selector 6 is what the technical page later reports as its period.
  short Open(int type, const char* code, WORD market, int force = 0, int selector = 6) {
    PageParams p{};
    p.type = type;
    p.selector = selector;
    p.stock.Set(market, code);
    return CreateCutPage(&p, 1, 0, 0, 0, force);
  }
  CDataProvider provider;
  std::vector<int> hooks;
  int groupSize = 0;
  // A window that notes whether it was asked to repaint.
  class ChartWindow : public CWnd {
   public:
    // The window is created without WS_VISIBLE and so starts hidden. A test that looks at its
    // update region has to show it first.
    ChartWindow() { CreateEx(0, AfxRegisterWndClass(0), "past", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    ~ChartWindow() override { DestroyWindow(); }
  } chartWindow;
};

// Registers one security of each sort for the lifetime of the object. Tests declare it before
// their views, so that it is destroyed after them and the pages are released while the markets are
// still registered.
struct Markets {
  Markets() {
    AddTradingMarket(0x1100, "1A0001", "SZZS");   // an index
    AddTradingMarket(0x1201, "000002", "WK");     // a stock
    AddTradingMarket(0x4101, "IF0001", "IF");     // a future
  }
  ~Markets() {
    for (WORD t : {0x1100, 0x1201, 0x4101}) RemoveMarketInfo(t);
  }
};

// An index opens as type 36 with kind 5 and a stock as type 105 with kind 4, whichever of the two
// types was asked for. The third case already has the right type and must come through unchanged.
TEST(PageFactoryTest, TechnicalAnalysisTypeFollowsTheSecurity) {
  Markets markets;
  struct Case {
    int type;
    const char* code;
    WORD market;
    int openedType, kind;
  } cases[] = {
      {105, "1A0001", 0x1100, 36, 5},
      {36, "000002", 0x1201, 105, 4},
      {105, "000002", 0x1201, 105, 4},
  };
  for (const Case& c : cases) {
    FactoryView view;
    view.groupSize = 2;
    EXPECT_EQ(0, view.Open(c.type, c.code, c.market));
    EXPECT_EQ(c.openedType, view.GetPageParams()->type) << c.type << c.code;
    EXPECT_EQ(c.kind, view.GetPageKind(nullptr)) << c.type << c.code;
    auto* page = dynamic_cast<CCutTechAnalysis*>(view.GetCurrentPage());
    ASSERT_NE(nullptr, page) << c.type << c.code;
    EXPECT_EQ(c.kind, page->m_nKind);
    // 6 is the default selector of Open, and 2 is the number of names the view put into the
    // indicator list.
    EXPECT_EQ(6, page->m_nPeriod);
    EXPECT_EQ(2, page->m_nGroupSize);
    EXPECT_EQ(page, view.GetOwnPage(VIEWPAGE_TECH_ANALYSIS));
    EXPECT_TRUE(view.Holds(page));
    // The remembered parameters hold the corrected type: asking for 105 with the index leaves 36
    // here.
    EXPECT_EQ(c.openedType, view.GetPreviousParams().type);
  }
  // A second opening reuses the page with the new period and security.
  FactoryView view;
  // This view keeps groupSize at 0. The second call differs in both security and selector, so the
  // reused page has to take over a new period, 7, and count one period switch.
  view.Open(105, "000002", 0x1201);
  CKPBase* first = view.GetCurrentPage();
  view.Open(105, "1A0001", 0x1100, 0, 7);
  auto* page = dynamic_cast<CCutTechAnalysis*>(view.GetCurrentPage());
  ASSERT_EQ(first, page);
  EXPECT_EQ(1, page->m_nPeriodSwitches);
  EXPECT_EQ(7, page->m_nPeriod);
  EXPECT_EQ(-1, page->m_nGroupSize);
}

// The upper half of the selector gives the number of bands and the lower half carries the 6 or 7
// that other tests pass alone. 0x00020006 gives two bands, while 0 and 4 in the upper half both
// give the full three.
TEST(PageFactoryTest, TheKLinePageHasTheBandsItIsAskedFor) {
  Markets markets;
  const struct {
    int selector;
    std::vector<CString> bands;  // the first figure of each band
  } cases[] = {
      {0x00030006, {"KLINE", "VOL", "MACD"}},  // the K-line command
      {0x00000006, {"KLINE", "VOL", "MACD"}},  // none asked for
      {0x00040006, {"KLINE", "VOL", "MACD"}},  // more than there are
      {0x00020006, {"KLINE", "VOL"}},          // a locked view
      {0x00010007, {"KLINE"}},                 // a pane of the multi-period page
  };
  for (const auto& c : cases) {
    FactoryView view;
    EXPECT_EQ(0, view.Open(105, "000002", 0x1201, 0, c.selector));
    auto* page = dynamic_cast<CCutTechAnalysis*>(view.GetCurrentPage());
    ASSERT_TRUE(page) << std::hex << c.selector;
    std::vector<CString> bands;
    // Walks the groups from top to bottom and takes the name of the first member. A group whose
    // first member is of another class adds nothing, so it would show up as a missing band in the
    // comparison.
    for (int g = 0; g < page->GetGroupCount(); ++g)
      if (auto* first = dynamic_cast<CDrawTechKLine*>(page->GetGroup(g)->FirstMember()))
        bands.push_back(first->GetIndicator());
    EXPECT_EQ(c.bands, bands) << std::hex << c.selector;
  }
}

// Types 105 and 114 open a technical page and a star field when not forced, as other tests here
// show. With force set both give the intraday page of kind 3, so the flag outranks the type.
TEST(PageFactoryTest, IntradayPagesAndTheirTrendModes) {
  Markets markets;
  struct Case {
    int type;
    const char* code;
    WORD market;
    int force, trendMode;
  } cases[] = {
      {96, "IF0001", 0x4101, 0, 51},   // futures draw their own trend
      {113, "000002", 0x1201, 0, 6},
      {105, "000002", 0x1201, 1, 6},   // forced: the intraday page whatever the type
      {114, "000002", 0x1201, 1, 6},
  };
  for (const Case& c : cases) {
    FactoryView view;
    view.Open(c.type, c.code, c.market, c.force);
    EXPECT_EQ(3, view.GetPageKind(nullptr)) << c.type;
    auto* page = dynamic_cast<CCutStockTrend*>(view.GetCurrentPage());
    ASSERT_NE(nullptr, page) << c.type;
    // The result is compared with the whole mask, so both style bits must be set and one alone
    // fails.
    EXPECT_EQ(0x3000u, page->HasStyle(0x3000));
    EXPECT_EQ(c.trendMode, page->GetTrendMode()) << c.type;
  }
}

TEST(PageFactoryTest, NothingOpensWithoutProviderOrSecurity) {
  Markets markets;
  FactoryView view;
  // No market 0x1101 is registered. The type staying 0 shows that a refused opening does not leave
  // its parameters in the view.
  view.Open(105, "999999", 0x1101);  // unknown security
  EXPECT_EQ(nullptr, view.GetCurrentPage());
  EXPECT_EQ(0, view.GetPageParams()->type);
  view.SetDataProvider(nullptr);
  // This security is registered, so the removed provider is what stops the opening.
  view.Open(105, "000002", 0x1201);
  EXPECT_EQ(nullptr, view.GetCurrentPage());

  // The past-date chart window is hidden by any page change.
  FactoryView other;
  // The window starts visible and is made known through SetHistoryMainWnd, so an ordinary opening
  // in another view is what hides it. The handle is cleared again before the window is destroyed,
  // or later openings would find a dead one.
  CWnd past;
  past.CreateEx(0, AfxRegisterWndClass(0), "past", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr);
  SetHistoryMainWnd(past.GetSafeHwnd());
  other.Open(105, "000002", 0x1201);
  EXPECT_FALSE(past.IsWindowVisible());
  SetHistoryMainWnd(nullptr);
  past.DestroyWindow();
}

// Each type maps to at most one installation hook and to a page kind. For type 272 the selector
// decides: 'J' runs hook 9 with kind 0, and 1 runs hook 2 with kind 2. Type 112 runs no hook at
// all.
TEST(PageFactoryTest, PageViewInstallationsByType) {
  Markets markets;
  struct Case {
    int type, selector;
    std::vector<int> hooks;
    int kind;
  } cases[] = {
      {130, 0, {1}, 1}, {131, 0, {5}, 1},   {99, 0, {3}, 1},  {136, 0, {4}, 1},   {153, 0, {7}, 1},
      {272, 'J', {9}, 0}, {272, 1, {2}, 2}, {256, 0, {11}, 0}, {112, 0, {}, 0},  {80, 6, {12}, 0},
  };
  for (const Case& c : cases) {
    FactoryView view;
    view.Open(c.type, "000002", 0x1201, 0, c.selector);
    // Comparing the whole list also catches an extra hook or a repeated one.
    EXPECT_EQ(c.hooks, view.hooks) << c.type;
    EXPECT_EQ(c.kind, view.GetPageKind(nullptr)) << c.type;
  }
}

TEST(PageFactoryTest, TypeEightyShowsItsWindowUnlessTold) {
  for (int selector : {6, 104, 28490}) {
    FactoryView view;
    view.chartWindow.ShowWindow(SW_SHOW);
    // Showing the window may leave it an update region. Validating it here means that a region
    // found after Open was caused by Open.
    view.chartWindow.ValidateRect(nullptr);
    view.Open(80, "", 0, 0, selector);
    CRect update;
    // FALSE keeps the query from erasing the background. The return value is nonzero when some
    // part of the window still waits for a repaint, which is expected for selector 6 and not for
    // 104 or 28490.
    const BOOL invalid = ::GetUpdateRect(view.chartWindow.GetSafeHwnd(), &update, FALSE);
    EXPECT_EQ(selector == 6, invalid != 0) << selector;
  }
}

TEST(PageFactoryTest, SpecialPagesAreMadeOnce) {
  Markets markets;
  FactoryView view;
  // Selector 0 is passed here, yet the page ends up with 0x8100, so the factory supplies a
  // selector of its own for this page.
  view.Open(114, "000002", 0x1201, 0, 0);
  auto* star = dynamic_cast<CCutStarField*>(view.GetCurrentPage());
  ASSERT_NE(nullptr, star);
  EXPECT_EQ(15, view.GetPageKind(nullptr));
  EXPECT_EQ(0x8100, star->GetParams().selector);
  view.Open(116, "000002", 0x1201);
  auto* gann = dynamic_cast<CCutGannAnalysis*>(view.GetCurrentPage());
  ASSERT_NE(nullptr, gann);
  EXPECT_EQ(116, gann->m_Params.type);
  // The Gann page was current in between. Getting the same pointer back shows that the star page
  // was kept and not rebuilt.
  view.Open(114, "000002", 0x1201);
  EXPECT_EQ(star, view.GetCurrentPage());

  for (int type : {21, 22}) {  // the ADL/BBI page is made anew each time
    view.Open(type, "1A0001", 0x1100);
    auto* adl = dynamic_cast<CCutMajorIndexADLBBI*>(view.GetCurrentPage());
    ASSERT_NE(nullptr, adl);
    // The page reports the type it was opened with, 21 or 22, while the view files both under kind
    // 7.
    EXPECT_EQ(type, adl->GetPageKind());
    EXPECT_EQ(7, view.GetPageKind(nullptr));
  }
}

TEST(PageFactoryTest, GannPageThatCannotBeAllocated) {
  Markets markets;
  FactoryView view;
  // The counter is static and is used up by the failing opening below. Left at 1, it would make a
  // later Gann page fail in some other test.
  CCutGannAnalysis::s_nFailAllocations = 1;
  view.Open(116, "000002", 0x1201);
  EXPECT_EQ(nullptr, view.GetCurrentPage());
  // The view already has the kind of the Gann page although no page exists, so code that reads the
  // kind must still check the page for null.
  EXPECT_EQ(17, view.GetPageKind(nullptr));
  EXPECT_NE(std::string::npos, Installation::Read("Setting/runlog.dat").find("KPViewObj"));
  view.Open(116, "000002", 0x1201);  // the next attempt succeeds
  EXPECT_NE(nullptr, dynamic_cast<CCutGannAnalysis*>(view.GetCurrentPage()));
}

}  // namespace
