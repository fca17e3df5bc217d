// The lower right pane and the panel manager: the tables of each market, the requests of the
// commands, the layout with and without the enlarged sub-pane, refusals in embedded views and
// the manager's modes.
#include "PanelsTestUtil.h"
#include "tests/chartlib/ChartTestUtil.h"

#include "chartlib/data/RequestGathering.h"
#include "chartlib/display/ChartDC.h"
#include "chartlib/display/NumberFormat.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/PanelRouting.h"
#include "charts/panels/manager/CutRIndex.h"
#include "charts/panels/manager/CutRMainManager.h"
#include "charts/panels/hongkong/DrawRHKQuote.h"
#include "charts/panels/quotes/DrawRStockInfo.h"
#include "charts/panels/manager/PanelTables.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"

using namespace panelstest;

namespace {

// Stands in for the host view. Tests set the embedded state and the style bits directly, and read
// back the commands that the panels pass to their host.
class PaneView : public PanelView {
 public:
  BOOL IsEmbeddedView() override { return embedded; }
  // True when the two masks share at least one bit: with style 2, a query for 2 or 3 succeeds and
  // a query for 4 fails.
  BOOL TestHostStyle(DWORD dwStyle) override { return (style & dwStyle) != 0; }
  LRESULT ExecutePanelCommand(int nCommand, void*) override {
    panelCommands.push_back(nCommand);
    return 0;
  }
  BOOL embedded = FALSE;
  DWORD style = 0;
  std::vector<int> panelCommands;
};

// A copy of one built packet, which stays readable after the packet itself has been freed.
struct Request {
  WORD type;
  Bytes bytes;
};

// Runs the object's real request building and returns the packets in the order they were added.
// The arrays run in parallel: lengths[i] is the size of packets[i]. The type is taken from the
// first two bytes. Each packet belongs to the caller once built, so it is copied first and then
// freed with FreeRequestPacket.
std::vector<Request> Requests(CKPBase& object, BYTE sequence = 0x21, int flags = 0) {
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT count = 0;
  object.BuildRequest(&packets, sequence, &count, &lengths, &stocks, flags, 0);
  std::vector<Request> out;
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
    const BYTE* p = (const BYTE*)packets[i];
    Request r;
    std::memcpy(&r.type, p, 2);
    r.bytes.assign(p, p + lengths[i]);
    out.push_back(r);
    FreeRequestPacket(packets[i]);
  }
  return out;
}

// Copies the value out with memcpy, so the offset needs no alignment. The caller must make sure
// that sizeof(T) bytes follow it; the tests assert the packet's size or type first.
template <class T>
T Read(const Bytes& b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// Gives each test its own view. The view is a fixture member, so it outlives the panes and
// managers that a test body creates on it.
class PaneTest : public testing::Test {
 protected:
  void SetUp() override {
    paintertest::LoadCatalogue();
    // The display options are global to the process and a double click changes them. They are
    // cleared before and after each test, so an enlarged table cannot leak into the next one.
    std::memset(GetPanelDisplayOptionBytes(), 0, 2);
  }
  void TearDown() override { std::memset(GetPanelDisplayOptionBytes(), 0, 2); }

  // Builds a pane in the order the tests rely on: security and view first, then the mode, then a
  // rectangle of 240 by 700 that lays out the tables. With the default mode 3 a stock starts on
  // the trade details.
  std::unique_ptr<CCutRBottom> MakePane(WORD type, const char* code, int mode = 3) {
    StockRecord s = panestest::Stock(type, code, "X");
    auto pane = std::make_unique<CCutRBottom>(CRect(), &s, &view);
    pane->SetPanelMode(mode);
    CRect r(0, 0, 240, 700);
    pane->SetRect(&r, &view);
    return pane;
  }

  PaneView view;
};

// Types that share a table class are told apart by a number inside it: 0x1101, 0x1103 and 0x1104
// all give CDrawRStockInfo, with kinds 1, 2 and 3. The trade table works likewise through GetMode,
// so 0x1201 differs from 0x1101 only in detail mode 1 instead of 0.
TEST_F(PaneTest, EachMarketGetsItsQuoteAndTradeTable) {
  enum Quote { STOCK1, BOND, FUND, INDEX, HONG_KONG, FUTURES, FOREX };
  enum Trade { DETAIL0, DETAIL1, DETAIL4, FUTURES_DETAIL };
  struct Case {
    WORD type;
    Quote quote;
    Trade trade;
  } cases[] = {
      {0x1101, STOCK1, DETAIL0}, {0x1201, STOCK1, DETAIL1}, {0x1103, BOND, DETAIL0},
      {0x1104, FUND, DETAIL0},   {0x1100, INDEX, DETAIL0},  {0x2100, HONG_KONG, DETAIL0},
      {0x4401, FUTURES, FUTURES_DETAIL}, {0x4501, FUTURES, FUTURES_DETAIL},
      {0x5900, FUTURES, FUTURES_DETAIL}, {0x5400, FUTURES, FUTURES_DETAIL},
      {0x8100, FOREX, DETAIL4},
  };
  for (const Case& c : cases) {
    auto pane = MakePane(c.type, "000001");
    CDrawRTable* q = pane->GetQuoteTable();
    auto* stock = dynamic_cast<CDrawRStockInfo*>(q);
    switch (c.quote) {
      case STOCK1: ASSERT_TRUE(stock) << std::hex << c.type; EXPECT_EQ(1, stock->GetKind()); break;
      case BOND: ASSERT_TRUE(stock) << std::hex << c.type; EXPECT_EQ(2, stock->GetKind()); break;
      case FUND: ASSERT_TRUE(stock) << std::hex << c.type; EXPECT_EQ(3, stock->GetKind()); break;
      case INDEX: EXPECT_TRUE(dynamic_cast<CDrawRIndexInfo*>(q)) << std::hex << c.type; break;
      case HONG_KONG: EXPECT_TRUE(dynamic_cast<CDrawRHKStockQuote*>(q)) << std::hex << c.type; break;
      case FUTURES: EXPECT_TRUE(dynamic_cast<CDrawRFuturesInfo*>(q)) << std::hex << c.type; break;
      case FOREX: EXPECT_TRUE(dynamic_cast<CDrawRForexInfo*>(q)) << std::hex << c.type; break;
    }
    CDrawRTable* t = pane->GetTradeTable();
    if (c.trade == FUTURES_DETAIL) {
      EXPECT_TRUE(dynamic_cast<CDrawRFuturesDetail*>(t)) << std::hex << c.type;
    } else {
      auto* d = dynamic_cast<CDrawRTradeDetail*>(t);
      ASSERT_TRUE(d) << std::hex << c.type;
      EXPECT_EQ(c.trade == DETAIL0 ? 0 : c.trade == DETAIL1 ? 1 : 4, d->GetMode()) << std::hex << c.type;
    }
    // The view is shared by all rounds of the loop, so it is emptied before the next pane is built
    // on it.
    view.RemoveAllObjects();
  }
}

TEST_F(PaneTest, TheColumnAnswersTheInfoMarksOfItsTrendPane) {
  StockRecord s = panestest::Stock(0x1101, "600000", "X");
  CCutRMainManager column(3, &s, &view);
  CRect r(0, 0, 240, 700);
  column.SetRect(&r, &view);
  // The query goes through the base class, as a caller that knows the column only as a page would
  // make it. The manager has to pass it on to the trend pane of its lower pane.
  const CKPBase& page = column;
  EXPECT_EQ(nullptr, page.GetInfoMarks()) << "the trade details have none";
  CCutRBottom* pane = column.GetBottomCut();
  pane->SwitchCommand(PANEL_CMD_TREND);
  ASSERT_TRUE(pane->GetTrendPane());
  auto* marks = new CPtrArray;
  pane->GetTrendPane()->SetInfoMarks(marks);
  EXPECT_EQ(marks, page.GetInfoMarks());
  pane->SwitchCommand(PANEL_CMD_DETAIL);
  // The trend pane's marks were not taken away; the answer is null because the trend is no longer
  // the current command.
  EXPECT_EQ(nullptr, page.GetInfoMarks());
}

TEST_F(PaneTest, TradeDetailsAskForTheQuoteThenTheTicksOfTheirRows) {
  auto pane = MakePane(0x1101, "600000");
  ASSERT_EQ(PANEL_CMD_DETAIL, pane->GetCommand());
  CDrawRTable* trade = pane->GetTradeTable();
  const int size = trade->GetRow(0)->size;
  struct Case {
    int rows;
    SHORT wanted;
  } cases[] = {{1, 18}, {25, 27}};
  for (const Case& c : cases) {
    // The height is ten pixels short of full rows, yet the full number must be reported. With rows
    // of 20 pixels, 25 rows give a height of 490 and still count as 25.
    CRect r(0, 0, 200, c.rows * size - 10);
    trade->SetRect(&r, &view);
    ASSERT_EQ(c.rows, trade->GetRowsPerGroup());
    const std::vector<Request> reqs = Requests(*pane);
    ASSERT_EQ(2u, reqs.size());
    EXPECT_EQ(0x0201, reqs[0].type);
    EXPECT_EQ((INT32)pane->GetQuoteTable()->GetId(), Read<INT32>(reqs[0].bytes, 4));
    const Bytes& t = reqs[1].bytes;
    ASSERT_EQ(0x0603, reqs[1].type);
    ASSERT_EQ(36u, t.size());
    EXPECT_EQ(0x21, t[2]);
    EXPECT_EQ((INT32)trade->GetId(), Read<INT32>(t, 4));
    // The same eight bytes must stand at offset 8 and again at offset 20.
    EXPECT_EQ(0, std::memcmp(t.data() + 8, t.data() + 20, 8));
    EXPECT_EQ(2, Read<SHORT>(t, 16));
    EXPECT_EQ(c.wanted, Read<SHORT>(t, 28));
  }
  // A past day on a history page: the ticks of the day its intraday chart shows.
  CCutStockTrend page(CRect(), &view, pane->GetStockRecord(), TRENDSTYLE_FACTORY);
  // This date has to come back in the tick request. With page kind 2 and this page current, the
  // request changes from type 0x0603 to 0x0604 and grows from 36 to 44 bytes, with the date at
  // offset 32.
  page.dayRecord.header.date = 20240304;
  view.SetCurrentPage(&page);
  view.SetPageKind(2);
  const std::vector<Request> past = Requests(*pane);
  ASSERT_EQ(2u, past.size());
  ASSERT_EQ(0x0604, past[1].type);
  ASSERT_EQ(44u, past[1].bytes.size());
  EXPECT_EQ(3, Read<SHORT>(past[1].bytes, 16));
  EXPECT_EQ(-1, Read<SHORT>(past[1].bytes, 28));
  EXPECT_EQ(0, Read<SHORT>(past[1].bytes, 30));
  EXPECT_EQ(20240304, Read<INT32>(past[1].bytes, 32));
  // The page is a local object, so the view must let go of it before it is destroyed at the end of
  // the test.
  view.SetCurrentPage(nullptr);
  view.RemoveAllObjects();
}

// The page frame gathers the pane's requests with its own: until the quote table's answer came
// (a request sent before the connection is lost) and for a data refresh, not otherwise.
TEST_F(PaneTest, GatheringsAskForTheQuoteUntilItIsAnswered) {
  auto pane = MakePane(0x1101, "600000");
  // Builds the requests afresh on each call and looks at the first one, since the quote request
  // leads the list. Building does not count as an answer, so repeated calls show whether the pane
  // still waits.
  auto quoteRequested = [&](int flags) {
    const std::vector<Request> reqs = Requests(*pane, 0x21, flags);
    return !reqs.empty() && reqs[0].type == 0x0201;
  };
  EXPECT_TRUE(quoteRequested(0));
  EXPECT_TRUE(quoteRequested(0)) << "asked again while unanswered";
  const DWORD quoteId = pane->GetQuoteTable()->GetId();
  // The id is one off the quote table's, so the type alone must not be enough to end the waiting.
  Deliver(*pane, QuotePacket(0x0201, quoteId + 1, {}), &view);
  EXPECT_TRUE(quoteRequested(0)) << "another requester's answer";
  Deliver(*pane, QuotePacket(0x0201, quoteId, {}), &view);
  // Once the quote is answered the whole list is empty: the tick request is left out as well,
  // although no ticks were delivered.
  EXPECT_TRUE(Requests(*pane).empty());
  EXPECT_TRUE(quoteRequested(REQUEST_GATHER_REFRESH));
  // Another security: its quote is asked for until answered.
  StockRecord other = panestest::Stock(0x1101, "600003", "Y");
  // The earlier answer belonged to the previous security, so the change must put the quote table
  // back into its waiting state.
  pane->ChangeStock(&other);
  EXPECT_TRUE(quoteRequested(0));
  view.RemoveAllObjects();
}

TEST_F(PaneTest, HongKongTicksAreSubscribed) {
  auto pane = MakePane(0x2101, "00700");
  const std::vector<Request> reqs = Requests(*pane);
  ASSERT_EQ(3u, reqs.size());  // the Hong Kong quote table's quote, the ticks and their push
  EXPECT_EQ(0x0201, reqs[0].type);
  // The order matters here: 0x0A06 stands at index 1, ahead of 0x0603 at index 2.
  EXPECT_EQ(0x0603, reqs[2].type);
  EXPECT_EQ(0x0A06, reqs[1].type);
  EXPECT_EQ(28u, reqs[1].bytes.size());
  EXPECT_EQ(1, Read<SHORT>(reqs[1].bytes, 16));
  view.RemoveAllObjects();
}

TEST_F(PaneTest, DoubleClickEnlargesTheTradeTableUnderTheTitle) {
  auto pane = MakePane(0x1101, "600000");
  CRect title, quote, trade;
  pane->GetTitleTable()->GetRect(&title);
  pane->GetQuoteTable()->GetRect(&quote);
  pane->GetTradeTable()->GetRect(&trade);
  EXPECT_EQ(title.bottom, quote.top);
  EXPECT_GE(trade.top, quote.bottom);
  EXPECT_TRUE(pane->GetQuoteTable()->IsVisible());

  CRect r(0, 0, 240, 700);
  // The point is taken from the normal layout and used for both double clicks. It stays inside the
  // trade table after enlarging, because the table then begins just below the title.
  const CPoint inTrade(trade.CenterPoint());
  pane->OnLButtonDblClk(0, inTrade.x, inTrade.y, 0);
  // The enlarged state is bit 0 of the first global option byte, not a member of the pane, and the
  // second double click clears it again.
  EXPECT_EQ(1, GetPanelDisplayOptionBytes()[0] & 1);
  pane->GetTradeTable()->GetRect(&trade);
  EXPECT_EQ(title.bottom + 1, trade.top);
  EXPECT_FALSE(pane->GetQuoteTable()->IsVisible());
  pane->OnLButtonDblClk(0, inTrade.x, inTrade.y, 0);
  EXPECT_EQ(0, GetPanelDisplayOptionBytes()[0] & 1);
  EXPECT_TRUE(pane->GetQuoteTable()->IsVisible());
  view.RemoveAllObjects();
}

TEST_F(PaneTest, TheTitleStripShowsTheLinkCursor) {
  auto pane = MakePane(0x1101, "600000");
  // A reference into the shared cursor table, so the assignments below change the program's own
  // entry. It is saved first and put back at the end for the tests that follow.
  HCURSOR& link = GetPublicData()->m_hCursors[16];
  const HCURSOR saved = link;
  link = ::LoadCursor(nullptr, IDC_HAND);
  CRect title, quote;
  pane->GetTitleTable()->GetRect(&title);
  pane->GetQuoteTable()->GetRect(&quote);
  ::SetCursor(nullptr);
  // A result of 1 means the pane has set the cursor itself. Over the quote table it returns 0 and
  // leaves the choice to others.
  EXPECT_EQ(1, pane->OnSetCursor(HTCLIENT, title.CenterPoint().x, title.CenterPoint().y));
  EXPECT_EQ(link, ::GetCursor());
  EXPECT_EQ(0, pane->OnSetCursor(HTCLIENT, quote.CenterPoint().x, quote.CenterPoint().y));
  link = saved;
  view.RemoveAllObjects();
}

TEST_F(PaneTest, SwitchingCommands) {
  auto pane = MakePane(0x1101, "600000");
  const int before = pane->GetSubPaneCount();
  // Drops what building the pane may have recorded, so that the check below sees only commands
  // caused by the switch.
  view.panelCommands.clear();
  EXPECT_EQ(0, pane->SwitchCommand(PANEL_CMD_DETAIL));  // the current one: nothing
  EXPECT_EQ(before, pane->GetSubPaneCount());
  EXPECT_TRUE(view.panelCommands.empty());
  pane->SwitchCommand(PANEL_CMD_TREND);
  ASSERT_TRUE(pane->GetTrendPane());
  EXPECT_TRUE(pane->GetTrendPane()->IsVisible());
  EXPECT_FALSE(pane->GetTradeTable()->IsVisible());
  pane->SwitchCommand(PANEL_CMD_INDEX_TREND);
  EXPECT_EQ(pane->GetIndexTrendPane(), pane->GetCurrentFigure());
  EXPECT_EQ(pane->GetIndexTrendPane(), pane->GetFigureForCommand(PANEL_CMD_INDEX_TREND));
  pane->SwitchCommand(PANEL_CMD_DETAIL);
  // The trade details are a table and not a figure, so no figure is current once they are shown
  // again.
  EXPECT_EQ(nullptr, pane->GetCurrentFigure());
  view.RemoveAllObjects();
}

TEST_F(PaneTest, EmbeddedViewsRefuseTablesOfOtherCommands) {
  // Must be set before the pane is built, because the refusal applies while the tables are being
  // chosen. A later switch to the quote command does create the quote table.
  view.embedded = TRUE;
  auto bond = MakePane(0x1103, "010001");
  EXPECT_EQ(nullptr, bond->GetQuoteTable());
  EXPECT_EQ(nullptr, bond->GetTradeTable());  // detail table 0 only for 40010 and 40025
  bond->SwitchCommand(PANEL_CMD_QUOTE);
  EXPECT_TRUE(dynamic_cast<CDrawRStockInfo*>(bond->GetQuoteTable()));
  view.RemoveAllObjects();
}

// The pane goes through the same mode and layout steps as the others, but with a null security,
// and must come out of them with an empty request list.
TEST_F(PaneTest, APaneWithoutASecurityAsksForNothing) {
  CCutRBottom pane(CRect(), nullptr, &view);
  pane.SetPanelMode(3);
  CRect r(0, 0, 240, 700);
  pane.SetRect(&r, &view);
  EXPECT_TRUE(Requests(pane).empty());
  view.RemoveAllObjects();
}

// Each manager lives in its own block, so it is gone before the next one is built on the same
// view. Mode 6 shows how the security decides: a stock turns it into mode 3 with the lower pane,
// while an index gets the index detail, though the lower pane exists there too.
TEST_F(PaneTest, ManagerChoosesItsSubPaneByModeAndSecurity) {
  StockRecord stock = panestest::Stock(0x1101, "600000", "PF");
  StockRecord index = panestest::Stock(0x1100, "1A0001", "SZ");
  {
    CCutRMainManager m(6, &stock, &view);
    EXPECT_EQ(3, m.GetMode());
    EXPECT_EQ(m.GetBottomCut(), m.GetCurrentSubPane());
  }
  {
    CCutRMainManager m(6, &index, &view);
    EXPECT_TRUE(dynamic_cast<CCutRIndexDetail*>(m.GetCurrentSubPane()));
    EXPECT_TRUE(m.GetBottomCut());
  }
  {
    CCutRMainManager m(17, &index, &view);
    // Mode 17 leaves nothing current when given to the constructor, but SetMode(17) below selects
    // the lower pane. In between, calls must return neutral values and a switch of sub-pane must
    // change nothing.
    EXPECT_EQ(nullptr, m.GetCurrentSubPane());
    EXPECT_EQ(-1, m.ShowContextMenu(&view, 0, 0));
    EXPECT_EQ(0, m.OnKeyDown(VK_UP, 1, 0));
    EXPECT_EQ(nullptr, m.GetStockRecord());
    EXPECT_EQ(0, m.SwitchSubPane(40009));
    EXPECT_EQ(nullptr, m.GetCurrentSubPane());
    m.SetMode(17);
    EXPECT_EQ(m.GetBottomCut(), m.GetCurrentSubPane());
    // An unknown mode leaves none current: nothing reaches the detached pane.
    m.SetMode(-1);
    EXPECT_EQ(-1, m.GetMode());
    EXPECT_EQ(nullptr, m.GetCurrentSubPane());
    EXPECT_EQ(0, m.CompareStockKey(nullptr));
    // With this style bit in the host, mode 5 selects the index detail for the index.
    view.style = 2;
    m.SetMode(5);
    EXPECT_TRUE(dynamic_cast<CCutRIndexDetail*>(m.GetCurrentSubPane()));
    view.style = 0;
  }
  view.RemoveAllObjects();
}

TEST_F(PaneTest, ManagerComparesKeysAndKeepsItsModeInDocuments) {
  StockRecord a = panestest::Stock(0x1101, "600000", "PF");
  StockRecord b = panestest::Stock(0x1101, "600001", "PG");
  CCutRMainManager m(4, &a, &view);
  EXPECT_EQ(4, m.GetMode());
  EXPECT_EQ(0, m.CompareStockKey(&a));
  // The sign follows the manager's own key against the argument: 600000 against 600001 gives -1,
  // and the reverse below gives 1.
  EXPECT_EQ(-1, m.CompareStockKey(&b));
  EXPECT_EQ(1, CCutRMainManager(4, &b, &view).CompareStockKey(&a));

  CMemFile file;
  {
    // The archive has its own block because its destructor flushes the buffered data into the
    // file. Rewinding and loading before that could find the data incomplete.
    CArchive ar(&file, CArchive::store);
    m.Serialize(ar);
  }
  file.SeekToBegin();
  // Built without mode, security or view, so the mode 4 and the trend command checked below can
  // only come from the archive.
  CCutRMainManager loaded;
  {
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
  }
  EXPECT_EQ(4, loaded.GetMode());
  EXPECT_EQ(loaded.GetBottomCut(), loaded.GetCurrentSubPane());
  EXPECT_EQ(PANEL_CMD_TREND, loaded.GetBottomCut()->GetCommand());
  view.RemoveAllObjects();
}

TEST_F(PaneTest, TheIntradayPageShowsTheColumnBesideIt) {
  // The market must be registered before the page is installed, since the security is looked up by
  // its key. The registration is global and is removed again at the end.
  charttest::AddMarket(0x1100, {{1, {"600000"}}});
  PageParams params{};
  params.type = 96;
  params.stock.Set(0x1101, "600000");
  view.SetPageParams(&params);
  view.InstallStockTrend(FindStockOrDefault(&params.stock), 0);
  ASSERT_TRUE(dynamic_cast<CCutStockTrend*>(view.GetCurrentPage()));
  auto* manager = dynamic_cast<CCutRMainManager*>(view.GetSinglePage(VIEWPAGE_RMAIN_MANAGER));
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->GetBottomCut(), manager->GetCurrentSubPane());
  RECT page{0, 0, 800, 600};
  // Cuts the column off the right side of the rectangle passed in: 800 less a column of 240 leaves
  // 560 for the page, and the manager gets 560 to 800.
  view.PlaceRightColumn(page);
  EXPECT_EQ(560, page.right);
  CRect column;
  manager->GetRect(&column);
  EXPECT_EQ(CRect(560, 0, 800, 600), column);
  CDrawRTable* quote = manager->GetBottomCut()->GetQuoteTable();
  ASSERT_TRUE(quote);
  // The pane's tables are registered with the view itself, not just reachable through the manager.
  EXPECT_TRUE(view.Holds(quote));
  // The page's batch carries the column's quote request.
  const std::vector<Request> reqs = Requests(*manager);
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(0x0201, reqs[0].type);
  // The view hands its answers on: the column's tables get theirs through the manager.
  QuoteSpec q;
  q.head.m_Key = params.stock;
  q.quote.m_lLast = 1234;
  q.quote.m_wHandSize = 100;
  const Bytes answer = QuotePacket(0x0201, quote->GetId(), {q});
  const CommNotify notice = Received(answer);
  // The packet carries the quote table's id and is offered to the view, not to the table. A filled
  // cell therefore proves the whole way down through the manager.
  OfferAnswerToObjects(&view, &notice);
  CString last;
  quote->GetCellText(11, &last);
  EXPECT_FALSE(last.IsEmpty());
  EXPECT_NE(CString(PLACEHOLDER_TEXT), last);
  // A page too narrow for both keeps the whole width.
  RECT narrow{0, 0, 400, 600};
  // Taking 240 from 400 would leave the page only 160, so the rectangle must come back unchanged.
  view.PlaceRightColumn(narrow);
  EXPECT_EQ(400, narrow.right);
  view.ClearObjects(TRUE);
  view.ReleasePages();
  RemoveMarketInfo(0x1100);
}

// One view is reused for all the pages, so each install must replace the panel of the page before.
// The manager is fetched again after every install instead of being kept.
TEST_F(PaneTest, AnIndexPageShowsThePanelOfItsPageTypeInTheColumn) {
  charttest::AddMarket(0x1100, {{0, {"1A0001"}}, {1, {"600000"}}});
  struct Case {
    const char* what;
    int type;
    int kind;
    BOOL linked;
  } cases[] = {
      {"the index detail", 17, 6, FALSE},
      {"the linked index detail", 18, 9, TRUE},
  };
  PageParams params{};
  for (const Case& c : cases) {
    params.type = c.type;
    params.stock.Set(0x1100, "1A0001");
    view.SetPageParams(&params);
    view.SetPageKind(c.kind);
    view.InstallMajorIndexTrend(FindStockOrDefault(&params.stock), 0);
    auto* manager = dynamic_cast<CCutRMainManager*>(view.GetSinglePage(VIEWPAGE_RMAIN_MANAGER));
    ASSERT_TRUE(manager) << c.what;
    // The expected mode is worked out from the page type by the same mapping the view offers, so
    // the test does not fix the mode numbers.
    EXPECT_EQ(CViewObject::GetModeOfPage(c.type), manager->GetMode()) << c.what;
    CCutBase* sub = manager->GetCurrentSubPane();
    EXPECT_TRUE(dynamic_cast<CCutRIndexDetail*>(sub)) << c.what;
    // The linked detail also passes the cast to CCutRIndexDetail above, so this second cast is
    // what tells the two apart.
    EXPECT_EQ(c.linked, dynamic_cast<CCutRIndexDetailLink*>(sub) != nullptr) << c.what;
    EXPECT_TRUE(view.Holds(view.GetCurrentPage())) << c.what << ": the page stays in the view";
    RECT page{0, 0, 800, 600};
    view.PlaceRightColumn(page);
    EXPECT_EQ(560, page.right) << c.what;
  }
  // A security's intraday page brings the lower pane back.
  params.type = 96;
  params.stock.Set(0x1101, "600000");
  view.SetPageParams(&params);
  view.SetPageKind(3);
  // The column last showed an index panel; installing a stock's page must make the lower pane
  // current again.
  view.InstallStockTrend(FindStockOrDefault(&params.stock), 0);
  auto* manager = dynamic_cast<CCutRMainManager*>(view.GetSinglePage(VIEWPAGE_RMAIN_MANAGER));
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->GetBottomCut(), manager->GetCurrentSubPane());
  view.ClearObjects(TRUE);
  view.ReleasePages();
  RemoveMarketInfo(0x1100);
}

}  // namespace
