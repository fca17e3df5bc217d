// The intraday page: its figures and their layout per display mode, its menus and its
// requests.
#include "IntradayTestUtil.h"
#include "chartlib/data/RequestGathering.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "charts/intraday/res/resource.h"

using namespace intradaytest;

namespace {

// Builds an intraday page over a fake view and checks it from outside: the rectangles and
// visibility of its figures, the menus the view recorded, and the bytes of the requests it
// produces. Display modes are given as numbers from 48 to 53, and the page writes the mode it
// settles on into the low byte of the view's selector. Request tests either call BuildRequest and
// free the packets themselves, or let RequestData send and unpack the captured bundles.
struct Page {
  explicit Page(int nMode = 48, WORD type = 0x1201, const char* code = "000002", DWORD style = TRENDSTYLE_FACTORY)
      : view(nMode), page(CRect(), &view, Listed(type, code), style) {}
  // Members are built in this order and destroyed in reverse: the market data must exist before
  // Listed() looks up the security, and the view before the page that receives its address.
  Markets markets;
  TrendView view;
  CCutStockTrend page;
};

struct Band {
  int top, bottom;
};

Band BandOf(CKPBase* p) {
  CRect rc;
  p->GetRect(&rc);
  return {rc.top, rc.bottom};
}

TEST(CutStockTrendTest, LayoutPerModeOnAPageOf300Pixels) {
  // In mode 48 a third of 300 is 100, doubled to 200 for the price, and the volume starts one
  // pixel lower at 201. The other modes give half the height to the price and a quarter each to
  // the volume and the third figure: 150, 75 and 75.
  struct Case {
    int mode;
    Band price, volume, third;
    int thirdFigure;  // -1 none; else the figure number shown below the volume
  } cases[] = {
      {48, {0, 200}, {201, 300}, {0, 0}, -1},   // the third computed first, then doubled
      {49, {0, 150}, {150, 225}, {225, 300}, 5},
      {50, {0, 150}, {150, 225}, {225, 300}, 2},
      {51, {0, 150}, {150, 225}, {225, 300}, 3},
      {52, {0, 150}, {150, 225}, {225, 300}, 4},
  };
  for (const Case& c : cases) {
    Page p(c.mode);
    const CRect rc(0, 0, 400, 300);
    p.page.SetRect(&rc, nullptr);
    EXPECT_EQ(c.mode, p.page.GetTrendMode());
    EXPECT_EQ(c.price.top, BandOf(p.page.priceFigure).top) << c.mode;
    EXPECT_EQ(c.price.bottom, BandOf(p.page.priceFigure).bottom) << c.mode;
    EXPECT_EQ(c.volume.top, BandOf(p.page.volumeFigure).top) << c.mode;
    EXPECT_EQ(c.volume.bottom, BandOf(p.page.volumeFigure).bottom) << c.mode;
    int nShown = 0;
    // Counts the visible ones among figures 2 to 5, so a figure left over beside the expected one
    // fails the test too.
    for (int f : {2, 3, 4, 5}) nShown += p.page.GetFigure(f)->IsVisible() ? 1 : 0;
    EXPECT_EQ(c.thirdFigure < 0 ? 0 : 1, nShown) << c.mode;
    if (c.thirdFigure >= 0) {
      CKPBase* third = p.page.GetFigure(c.thirdFigure);
      EXPECT_TRUE(third->IsVisible()) << c.mode;
      EXPECT_EQ(c.third.top, BandOf(third).top) << c.mode;
      EXPECT_EQ(c.third.bottom, BandOf(third).bottom) << c.mode;
      EXPECT_EQ(third, p.page.GetBottomFigure());
    } else {
      EXPECT_EQ(p.page.volumeFigure, p.page.GetBottomFigure());
    }
  }
}

TEST(CutStockTrendTest, TheFullPageModeShowsThePriceFigureAlone) {
  Page p(53);  // a view mode of 53 becomes 48 at construction
  EXPECT_EQ(48, p.page.GetTrendMode());
  // Mode 53 is accepted here although the constructor turned it into 48, so the full page can only
  // be entered by a switch.
  p.page.SetTrendMode(53, 0);
  const CRect rc(0, 0, 400, 300);
  p.page.SetRect(&rc, nullptr);
  EXPECT_EQ(0, BandOf(p.page.priceFigure).top);
  EXPECT_EQ(300, BandOf(p.page.priceFigure).bottom);
  for (int f = 1; f < 6; ++f) EXPECT_FALSE(p.page.GetFigure(f)->IsVisible()) << f;
  EXPECT_EQ(48, p.page.GetPreviousDisplayMode()) << "the full-page toggle has somewhere to return to";
  // 52 is refused as a switch target and falls back to 48, while a page constructed with 52 keeps
  // it, as the layout table shows.
  p.page.SetTrendMode(52, 0);
  EXPECT_EQ(48, p.page.GetTrendMode()) << "the ETF lines are not a mode to switch to";
  EXPECT_EQ(48, p.view.GetPageParams()->selector & 0xFF);
}

TEST(CutStockTrendTest, FuturesOpenWithTheOpenInterestAndTheSplitterComesBack) {
  Page p(50, 0x4101, "IF0001");
  // The view asks for 50, but for this futures type the page opens in 51 and stores that back in
  // the selector.
  EXPECT_EQ(51, p.page.GetTrendMode());
  EXPECT_EQ(51, p.view.GetPageParams()->selector & 0xFF);
  const CRect rc(0, 0, 400, 300);
  p.page.SetRect(&rc, nullptr);
  CDrawPaneSplitter* splitter = p.page.GetSplitter(0);
  // With a third figure on show the splitter is tied to nothing. Only the two-figure layout of
  // mode 48 links it, to the price figure above and the volume figure below.
  EXPECT_FALSE(splitter->HasLinks());
  p.page.SetTrendMode(48, 0);
  p.page.SetRect(&rc, nullptr);
  EXPECT_TRUE(splitter->IsLinked(p.page.priceFigure->GetId(), 1));
  EXPECT_TRUE(splitter->IsLinked(p.page.volumeFigure->GetId(), 0));
  CRect band;
  splitter->GetRect(&band);
  EXPECT_EQ(CRect(0, 200, 400, 205), band);
}

TEST(CutStockTrendTest, ContextMenusByViewModeAndStyle) {
  Page p;
  EXPECT_EQ(TREND_MENU_MARKET, p.page.ShowContextMenu(&p.view, 0, 0));
  Page history(48, 0x1201, "000002", TRENDSTYLE_HISTORY);
  EXPECT_EQ(-1, history.page.ShowContextMenu(&history.view, 0, 0));

  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  for (UINT id : {ID_TREND_VOLUME, ID_TREND_RATIO, ID_TREND_FORCE, ID_TREND_OPEN_INTEREST}) menu.AppendMenu(MF_STRING, id, "x");
  p.page.UpdateMenu(&menu);
  // GetMenuState returns (UINT)-1 for an item that does not exist, so this proves that UpdateMenu
  // removed the entry and did not merely grey it.
  EXPECT_EQ((UINT)-1, menu.GetMenuState(ID_TREND_OPEN_INTEREST, MF_BYCOMMAND)) << "a stock has no open interest";
  EXPECT_TRUE(menu.GetMenuState(ID_TREND_VOLUME, MF_BYCOMMAND) & MF_CHECKED);
}

TEST(CutStockTrendTest, EtfLinesMenuTogglesLinesAndReturnsToTheFrame) {
  SentRecords sent;
  Page p(52);
  // The IOPV line (26) is on from the start.
  p.view.menuChoice = 3;
  EXPECT_EQ(TREND_MENU_HANDLED, p.page.ShowContextMenu(&p.view, 10, 10));
  EXPECT_EQ((UINT)(TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY), p.view.trackedFlags);
  EXPECT_EQ(std::vector<UINT>{26}, p.view.checked) << "the lines that are on are checked";
  ASSERT_NE(nullptr, p.page.GetLineBuffers().Find(3));
  EXPECT_EQ(p.page.GetMinuteCount(), p.page.GetLineBuffers().Find(3)->count);
  p.view.menuChoice = 26;
  p.page.ShowContextMenu(&p.view, 10, 10);
  EXPECT_EQ((std::vector<UINT>{3, 26}), p.view.checked);
  EXPECT_EQ(nullptr, p.page.GetLineBuffers().Find(26));
  EXPECT_NE(nullptr, p.page.GetLineBuffers().Find(3));

  p.view.menuChoice = ID_ETF_RETURN;
  p.page.ShowContextMenu(&p.view, 10, 10);
  EXPECT_EQ(std::vector<UINT>{ID_ETF_RETURN}, p.view.provider.window.commands);
}

TEST(CutStockTrendTest, SelectedRangeMenuOffersOnlyTheStatistics) {
  Page p;
  p.page.SetActiveFigure(p.page.priceFigure);
  EXPECT_EQ(1, p.page.PrepareContextMenu(nullptr, 5, 5, 38, 0));
  EXPECT_EQ(std::vector<int>{38}, p.view.trackedCodes);
  EXPECT_EQ(std::vector<UINT>{ID_RANGE_STATISTICS}, p.view.items);
  Page history(48, 0x1201, "000002", TRENDSTYLE_HISTORY);
  // Both pages get an active price figure, so the differing result comes from the history style
  // alone.
  history.page.SetActiveFigure(history.page.priceFigure);
  EXPECT_EQ(0, history.page.PrepareContextMenu(nullptr, 5, 5, 38, 0));
}

// The records of the bundles the dispatcher sent: an 18-byte head with the record count,
// the records' 16-bit lengths, then the records.
std::vector<Bytes> Records(const SentRecords& sent) {
  std::vector<Bytes> out;
  for (const Bytes& bundle : sent.bundles) {
    if (bundle.size() < 18) continue;
    const WORD count = At<WORD>(bundle.data(), 16);
    // The length table holds one WORD per record behind the head. With three records it takes
    // bytes 18 to 23, and the first record starts at 24.
    size_t at = 18 + 2 * (size_t)count;
    for (WORD i = 0; i < count && at <= bundle.size(); ++i) {
      const WORD n = At<WORD>(bundle.data(), 18 + 2 * (size_t)i);
      // A record that would run past the bundle ends the walk, and the ones before it are kept.
      if (at + n > bundle.size()) break;
      out.emplace_back(bundle.begin() + (long)at, bundle.begin() + (long)(at + n));
      at += n;
    }
  }
  return out;
}

TEST(CutStockTrendTest, RequestsByPageKind) {
  struct Case {
    DWORD style;
    int mode;
    std::vector<WORD> types;
  } cases[] = {
      {TRENDSTYLE_FACTORY, 48, {TREND_DAY}},
      {TRENDSTYLE_FACTORY, 49, {TREND_FORCE, TREND_DAY}},
      {TRENDSTYLE_FACTORY | TRENDSTYLE_TICKS, 48, {TREND_TICKS}},
      {TRENDSTYLE_HISTORY, 48, {TREND_HISTORY}},
  };
  for (const Case& c : cases) {
    Page p(c.mode, 0x1201, "000002", c.style);
    p.page.infoListReceived = 1;  // no info request
    CPtrArray packets;
    CWordArray lengths;
    int nLength = 0;
    BYTE* own = p.page.BuildRequest(nullptr, 7, &nLength, 0, &packets, &lengths);
    ASSERT_NE(nullptr, own);
    // The page's own record comes back as the return value and the extra ones through the list.
    // Adding it last gives the order checked below: for mode 49, TREND_FORCE and then TREND_DAY.
    packets.Add(own);
    std::vector<WORD> types;
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      const BYTE* r = static_cast<BYTE*>(packets[i]);
      types.push_back(At<WORD>(r, 0));
      EXPECT_EQ(7, r[2]);
      EXPECT_EQ((INT32)p.page.GetId(), At<INT32>(r, 4));
      // The caller owns the packets, both the listed ones and the returned one, and frees each
      // after reading it.
      FreeRequestPacket(packets[i]);
    }
    EXPECT_EQ(c.types, types) << c.style << " " << c.mode;
  }
}

TEST(CutStockTrendTest, NoRecordForAPastDayOnALivePage) {
  Page p;
  // Starts at -1 so the 0 expected below shows that BuildRequest wrote the length even though it
  // built nothing.
  int nLength = -1;
  EXPECT_EQ(nullptr, p.page.BuildRequest(nullptr, 1, &nLength, TREND_HISTORY, nullptr, nullptr));
  EXPECT_EQ(0, nLength);
}

TEST(CutStockTrendTest, MultiDayPageAsksOneRecordPerEarlierDay) {
  Page p(48, 0x1201, "000002", TRENDSTYLE_FACTORY | TRENDSTYLE_MULTI_DAY);
  for (BOOL today : {FALSE, TRUE}) {
    p.page.SetDayCount(3, today);
    CPtrArray packets;
    CWordArray lengths;
    int nLength = 0;
    // The return value is null because the records all go into the list, yet the length of one
    // record is still reported.
    EXPECT_EQ(nullptr, p.page.BuildRequest(nullptr, 1, &nLength, 0, &packets, &lengths));
    EXPECT_EQ(40, nLength);
    std::vector<INT32> offsets;
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      const BYTE* r = static_cast<BYTE*>(packets[i]);
      EXPECT_EQ(TREND_HISTORY, At<WORD>(r, 0));
      EXPECT_EQ(40, lengths[i]);
      offsets.push_back(At<INT32>(r, 28));
      FreeRequestPacket(packets[i]);
    }
    // The day offsets count backwards from today. Three days give -1 to -3, and including today
    // adds a fourth record with offset 0 in front.
    EXPECT_EQ(today ? std::vector<INT32>({0, -1, -2, -3}) : std::vector<INT32>({-1, -2, -3}), offsets);
  }
}

// The page sends its requests itself: a gathering of its view's requests gets them for a
// data refresh only, and otherwise the security whose pushes the gathering's code lists keep.
TEST(CutStockTrendTest, AGatheringTakesThePagesRequestsForARefreshOnly) {
  Page p;
  p.page.infoListReceived = 1;
  for (const int flags : {0, REQUEST_GATHER_REFRESH}) {
    CPtrArray packets, stocks;
    CWordArray lengths;
    SHORT n = 0;
    const int built = p.page.BuildRequest(&packets, 9, &n, &lengths, &stocks, flags, 0);
    bool dayAsked = false;
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      dayAsked |= At<WORD>(static_cast<const BYTE*>(packets[i]), 0) == TREND_DAY;
      EXPECT_EQ(9, static_cast<const BYTE*>(packets[i])[2]) << "the gathering's sequence";
      FreeRequestPacket(packets[i]);
    }
    EXPECT_EQ(flags ? true : false, dayAsked) << flags;
    // The return value, the list and the counter passed by pointer must agree, also when no
    // request was built.
    EXPECT_EQ(built, (int)packets.GetSize());
    EXPECT_EQ(built, n);
    ASSERT_EQ(1, stocks.GetSize()) << flags;
    EXPECT_EQ(CString("000002"), static_cast<StockRecord*>(stocks[0])->m_Key.GetCode());
  }
}

TEST(CutStockTrendTest, RequestDataSubscribesThePagesOwnSecurity) {
  SentRecords sent;
  Page p;
  p.page.infoListReceived = 1;
  p.page.RequestData();
  // Requests are gathered before they go out, so the clock has to move on before a bundle exists.
  sent.Advance(150);
  ASSERT_FALSE(sent.bundles.empty());
  bool dayAsked = false;
  for (const Bytes& r : Records(sent)) dayAsked |= At<WORD>(r.data(), 0) == TREND_DAY;
  EXPECT_TRUE(dayAsked);
  // The bundle's subscription names the page's security.
  bool named = false;
  // Looks for the code at any offset, so the test does not depend on the subscription's layout.
  // The bound is written as at + 6 because size() - 6 would wrap around for a bundle shorter than
  // six bytes.
  for (const Bytes& b : sent.bundles)
    for (size_t at = 0; at + 6 <= b.size(); ++at) named |= std::memcmp(b.data() + at, "000002", 6) == 0;
  EXPECT_TRUE(named);
}

}  // namespace
