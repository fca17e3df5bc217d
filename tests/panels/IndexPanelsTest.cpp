// The index quote table and the index panels of the right-hand column: the cells of an index
// quote, which answers fill the table outside and inside a past day, the panels' layouts, the
// trend panel's double click, the detail panels' double click and title click.
#include "PanelsTestUtil.h"

#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/manager/CutRIndex.h"
#include "charts/panels/quotes/DrawRIndexInfo.h"
#include "charts/panels/quotes/DrawRStockTitle.h"
#include "charts/panels/quotes/DrawRTradeDetail.h"
#include "chartlib/objects/DrawTitle.h"
#include "chartlib/display/NumberFormat.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"

using namespace panelstest;

namespace {

// SetUp registers the market under this type, while TearDown removes it by the same number written
// out, so the two have to change together.
const WORD kIndexType = 0x1100;

// nRow counts through both groups of the table, not within one: with 22 used rows in groups of 11,
// numbers such as 19 and 21 are still valid here.
CString IndexCell(const CDrawRTable& t, int nRow) {
  CString s;
  t.GetCellText(nRow, &s);
  return s;
}

// A push (0x0A01) or an index answer whose key and 80-byte quote stand where the type puts
// them.
Bytes IndexPacket(WORD type, const StockRecord& stock, const RealTimeIndexQuote& q, UINT32 date = 0, INT32 prev = 0) {
  // In a history answer (0x0304) the date stands at byte 16, the previous close at 20 and the
  // quote at 24. In the other form a count of 1 stands at 16, a 32-byte block follows from 20 to
  // 51, and the quote begins at 52.
  Bytes b(type == 0x0304 ? 24 : 20, 0);
  Put<WORD>(b, 0, type);
  b[2] = GetPacketSequence();
  std::memcpy(b.data() + 8, &stock.m_Key, 8);
  if (type == 0x0304) {
    Put<UINT32>(b, 16, date);
    Put<INT32>(b, 20, prev);
  } else {
    Put<SHORT>(b, 16, 1);
    b.resize(b.size() + 32);
    // The key is written a second time, at the head of the 32-byte block, so both the header and
    // the block name the same security.
    std::memcpy(b.data() + 20, &stock.m_Key, 8);
  }
  // The offset has to be taken before the resize, because the old size is where the quote begins:
  // 24 or 52.
  const size_t at = b.size();
  b.resize(at + sizeof q);
  std::memcpy(b.data() + at, &q, sizeof q);
  return b;
}

// A point of a cell that the table's hit test finds (within its text).
CPoint HitPoint(CDrawRTable& t, int nColumn, int nRow) {
  // A point in the middle of the cell would not do, since the hit test answers only where the
  // cell's text lies. The scan therefore runs from the left edge at mid-height and returns the
  // first x that hits; a cell without a rectangle or without text under the scan gives (-1, -1).
  CRect cell;
  if (!t.GetCellRect(nColumn, nRow, &cell)) return CPoint(-1, -1);
  // The hit test numbers cells from 1, row by row. In a table of 3 columns, column 1 of row 1 is
  // expected as 1 * 3 + 1 + 1 = 5.
  for (int x = cell.left; x < cell.right; ++x)
    if (t.HitTestCell(x, cell.CenterPoint().y, nullptr, nullptr, nullptr) == nRow * t.GetColumnCount() + nColumn + 1)
      return CPoint(x, cell.CenterPoint().y);
  return CPoint(-1, -1);
}

class IndexPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paintertest::LoadCatalogue();
    panestest::AddTradingMarket(kIndexType, "1A0001", "SZZS");
    index = panestest::Stock(kIndexType, "1A0001", "SZZS");
    // The percentage cells are measured against this value: the widest span in the cases is
    // 2100000000 + 900000000 = 3000000000, which is 1000 times 3000000 and so shows as
    // +100000.00%.
    index.m_lPrevClose = 3000000;
  }
  void TearDown() override {
    view.RemoveAllObjects();
    // Both markets go after every test, though only the detail panel test adds 0x1200. Done here,
    // the removal also happens when an ASSERT leaves a test early.
    RemoveMarketInfo(0x1100);
    RemoveMarketInfo(0x1200);
  }

  // The index's table, set up as the panels set it up.
  std::unique_ptr<CDrawRIndexInfo> IndexTable() {
    auto t = std::make_unique<CDrawRIndexInfo>(CRect());
    t->SetOwner(&view);
    t->BuildRows(&view);
    t->SetStockList(&index, 1, &view);
    return t;
  }

  PanelView view;
  StockRecord index;
};

TEST_F(IndexPanelsTest, IndexCellsFromAQuote) {
  // Each set function changes a quote that is zero except for a last value of 3100000, so a case
  // names just the fields it depends on. The lambdas capture nothing, which lets them convert to
  // the plain function pointer.
  struct Case {
    const char* what;
    void (*set)(RealTimeIndexQuote&);
    int row;
    const char* text;
  };
  // The unchanged count is constituents less rises and falls: 30 - 5 - 10 = 15, with the 99
  // ignored, and 20 - 5 - 20 = -5, held at 0 and shown as dashes. The imbalance is the difference
  // over the sum, (300 - 100) / 400 = 50%. Amounts are multiplied by 100 before they are
  // shortened: 150 becomes 15000 and shows as 1, its fraction cut off, and 2000000 becomes
  // 200000000 and shows as 2.00.
  const Case cases[] = {
      {"no rises", [](RealTimeIndexQuote& q) { q.m_nRising = 0; }, 19, " -- "},
      {"612 rises", [](RealTimeIndexQuote& q) { q.m_nRising = 612; }, 19, " 612"},
      {"5 falls", [](RealTimeIndexQuote& q) { q.m_nFalling = 5; }, 21, " 5 "},
      {"level from the preferred count",
       [](RealTimeIndexQuote& q) { q.m_nConstituents2 = 30, q.m_nConstituents = 99, q.m_nRising = 5, q.m_nFalling = 10; },
       20, " 15"},
      {"level from the other count, never below 0",
       [](RealTimeIndexQuote& q) { q.m_nConstituents = 20, q.m_nRising = 5, q.m_nFalling = 20; }, 20, " -- "},
      {"equal volumes: imbalance", [](RealTimeIndexQuote& q) { q.m_lBidVolume = q.m_lAskVolume = 700; }, 5,
       PLACEHOLDER_TEXT},
      {"equal volumes: difference", [](RealTimeIndexQuote& q) { q.m_lBidVolume = q.m_lAskVolume = 700; }, 16,
       PLACEHOLDER_TEXT},
      {"imbalance 300/100", [](RealTimeIndexQuote& q) { q.m_lBidVolume = 300, q.m_lAskVolume = 100; }, 5, "+50.00%"},
      {"volume 9,999", [](RealTimeIndexQuote& q) { q.m_lVolume = 9999; }, 3, " 9999"},
      {"volume 10,001", [](RealTimeIndexQuote& q) { q.m_lVolume = 10001; }, 3, " 1\xCD\xF2"},
      {"volume 250,000,000", [](RealTimeIndexQuote& q) { q.m_lVolume = 250000000; }, 3, " 2.50\xD2\xDA"},
      {"amount 50", [](RealTimeIndexQuote& q) { q.m_fAmount = 50; }, 4, " 5000"},
      {"amount 150", [](RealTimeIndexQuote& q) { q.m_fAmount = 150; }, 4, " 1\xCD\xF2"},
      {"amount 2,000,000", [](RealTimeIndexQuote& q) { q.m_fAmount = 2000000; }, 4, " 2.00\xD2\xDA"},
      {"no last value", [](RealTimeIndexQuote& q) { q.m_lLast = 0; }, 1, PLACEHOLDER_TEXT},
      {"a day's span wider than an int reaches",
       [](RealTimeIndexQuote& q) { q.m_lHigh = 2100000000, q.m_lLow = -900000000; }, 15, "+100000.00%"},
      {"labels' blank", [](RealTimeIndexQuote&) {}, 8, " "},
  };
  for (const Case& c : cases) {
    // A new table for each case keeps text filled in by an earlier case from passing for a result
    // of this one.
    std::unique_ptr<CDrawRIndexInfo> table = IndexTable();
    CDrawRIndexInfo& t = *table;
    RealTimeIndexQuote q{};
    // Set before the case's own change, so that the case without a last value can put it back to
    // 0.
    q.m_lLast = 3100000;
    c.set(q);
    t.FillIndexValues(q, nullptr, 0);
    EXPECT_EQ(CString(c.text), IndexCell(t, c.row)) << c.what;
  }
  // The row counts come from BuildRows alone; this table gets neither an owner nor a stock.
  CDrawRIndexInfo t{CRect()};
  t.BuildRows(&view);
  EXPECT_EQ(22, t.GetUsedRowCount());
  EXPECT_EQ(2, t.GetGroupCount());
  EXPECT_EQ(11, t.GetRowsPerGroup());
  EXPECT_FALSE(t.HasStyle(RTS_BORDER_LEFT | RTS_BORDER_RIGHT));
  EXPECT_TRUE(t.HasStyle(RTS_LABELS));
}

TEST_F(IndexPanelsTest, LiveAnswersOutsideAPastDayAndHistoryAnswersInIt) {
  std::unique_ptr<CDrawRIndexInfo> table = IndexTable();
  CDrawRIndexInfo& t = *table;
  RealTimeIndexQuote q{};
  q.m_lLast = 3100000;
  q.m_lVolume = 9999;
  Deliver(t, IndexPacket(0x0A01, index, q), &view);
  EXPECT_EQ(CString(" 9999"), IndexCell(t, 3)) << "a push fills the table";
  // The volume differs from that of the first push, so cell 3 tells which of the two packets was
  // last taken in.
  q.m_lVolume = 1234;
  Deliver(t, IndexPacket(0x0304, index, q, 20240305, 3000000), &view);
  EXPECT_EQ(CString(" 9999"), IndexCell(t, 3)) << "a history answer outside a past day";

  // The style reverses which packets count: from here the push type is ignored and the history
  // type is read. The push that follows carries 1234, so 9999 staying in the cell shows that it
  // was dropped.
  t.AddStyle(RTS_HISTORY);
  Deliver(t, IndexPacket(0x0A01, index, q), &view);
  EXPECT_EQ(CString(" 9999"), IndexCell(t, 3)) << "a push on a past day";
  Deliver(t, IndexPacket(0x0304, index, q, 20240305, 3000000), &view);
  EXPECT_EQ(CString(" 1234"), IndexCell(t, 3)) << "the history answer of the past day";
  Bytes shortAnswer = IndexPacket(0x0304, index, q, 20240305, 3000000);
  shortAnswer.resize(shortAnswer.size() - 1);
  q.m_lVolume = 77;
  Deliver(t, shortAnswer, &view);
  EXPECT_EQ(CString(" 1234"), IndexCell(t, 3)) << "a short answer is not read";
}

TEST_F(IndexPanelsTest, PanelsWithoutAnIndexHaveNothing) {
  CCutRIndexTrend trend(nullptr, &view);
  CCutRIndexDetailLink detail(nullptr, &view);
  // The casts give both panels one pointer type, as the braced list needs.
  for (CCutBase* p : {(CCutBase*)&trend, (CCutBase*)&detail}) {
    CRect r(0, 0, 200, 600);
    p->SetRect(&r, &view);
    CPtrArray packets, stocks;
    CWordArray lengths;
    // Starting from 7 shows that BuildRequest itself writes the 0 and does not leave the caller's
    // count as it was.
    SHORT n = 7;
    EXPECT_EQ(0, p->BuildRequest(&packets, 1, &n, &lengths, &stocks, 0, 0));
    EXPECT_EQ(0, n);
    EXPECT_EQ(0, p->OnLButtonDblClk(0, 10, 10, 0));
    EXPECT_EQ(0, p->OnLButtonDown(0, 10, 10, 0));
  }
  EXPECT_EQ(nullptr, trend.GetIndexTable());
  EXPECT_EQ(nullptr, detail.GetDetailTable());
}

TEST_F(IndexPanelsTest, TrendPanelSplitsAndDoubleClickAlternates) {
  CCutRIndexTrend panel(&index, &view);
  panel.AttachToView(&view, 0);
  ASSERT_TRUE(panel.GetIndexTable() && panel.GetTrendPage() && panel.GetTitleTable());
  CRect r(0, 0, 200, 600);
  panel.SetRect(&r, &view);
  CRect title, table, trend;
  panel.GetTitleTable()->GetRect(&title);
  panel.GetIndexTable()->GetRect(&table);
  panel.GetTrendPage()->GetRect(&trend);
  const int H = 600 - title.Height();
  EXPECT_EQ(title.bottom, table.top);
  // The table fits its rows into the half it is given.
  EXPECT_NEAR(H / 2, table.Height(), 11);
  EXPECT_LE(table.Height(), H / 2);
  EXPECT_EQ(table.bottom + 10, trend.top);
  EXPECT_EQ(597, trend.bottom);

  // With the flag the table keeps its share of the two.
  CRect both;
  both.UnionRect(&table, &trend);
  // The union includes the 10-pixel gap. For example, with a 20-pixel title and a 286-pixel table
  // it runs from 20 to 597, the share is 286 / 577, and the 780 pixels below the title of an
  // 800-pixel panel give 386.
  const double dShare = (double)table.Height() / both.Height();
  panel.LayoutChildren(CRect(0, 0, 200, 800), &view, TRUE);
  panel.GetIndexTable()->GetRect(&table);
  const int share = (int)(dShare * (800 - title.Height()));
  EXPECT_NEAR(share, table.Height(), 11);
  EXPECT_LE(table.Height(), share);

  // Back to the 600-pixel rectangle, since the title position compared below was measured in it.
  panel.SetRect(&r, &view);
  // The double click returns 0 although it acts; its effect shows in the history link count, the
  // table's visibility and the trend's top edge. A second one undoes all of it.
  EXPECT_EQ(0, panel.OnLButtonDblClk(0, 50, 300, 0));
  EXPECT_EQ(1, panel.GetTrendPage()->GetHistoryLinks());
  EXPECT_FALSE(panel.GetIndexTable()->IsVisible());
  panel.GetTrendPage()->GetRect(&trend);
  EXPECT_EQ(title.bottom, trend.top) << "the trend alone below the title";
  panel.OnLButtonDblClk(0, 50, 300, 0);
  EXPECT_EQ(0, panel.GetTrendPage()->GetHistoryLinks());
  EXPECT_TRUE(panel.GetIndexTable()->IsVisible());

  // A click on the title opens the multi-stock page.
  view.provider.commands.clear();
  EXPECT_EQ(1, panel.OnLButtonDown(0, title.left + 5, title.CenterPoint().y, 0));
  EXPECT_EQ(0, panel.OnLButtonDown(0, 50, 500, 0));
  // Comparing the whole list proves two things at once: the title click sent this command once,
  // and the click at y 500 sent none.
  EXPECT_EQ(std::vector<UINT>{29856u}, view.provider.commands);
}

TEST_F(IndexPanelsTest, DetailPanelsLayOutAndOpenTheListedIndex) {
  // The listed index belongs to another market than the panel's own, and that market has to be
  // known before its name can be opened.
  panestest::AddTradingMarket(0x1200, "2A01", "SZCZ");
  TestMainWindow main;
  // Windows gives the same number for the same string, so this yields the message the panels post
  // as long as the text matches theirs exactly.
  const UINT message = ::RegisterWindowMessage("Compile Drag Data");

  CCutRIndexDetail plain(&index, &view);
  CCutRIndexDetailLink link(&index, &view);
  for (CCutRIndexDetail* p : {&plain, (CCutRIndexDetail*)&link}) {
    const BOOL bLink = p == &link;
    ASSERT_TRUE(p->GetTitle() && p->GetIndexTable() && p->GetDetailTable());
    EXPECT_EQ(5, p->GetDetailTable()->GetMode());
    CRect r(0, 0, 200, 600);
    p->SetRect(&r, &view);
    CRect title, table, detail;
    p->GetTitle()->GetRect(&title);
    p->GetIndexTable()->GetRect(&table);
    p->GetDetailTable()->GetRect(&detail);
    EXPECT_EQ(p->GetRowHeight(), title.Height());
    EXPECT_GT(p->GetRowHeight(), 2);
    EXPECT_EQ(title.bottom, table.top);
    EXPECT_GT(table.Height(), 0);
    EXPECT_EQ(table.bottom, detail.top);
    // The detail table may stop short of the panel's bottom by up to a tenth of its own height:
    // one of 300 pixels has to end at 570 or lower.
    EXPECT_GE(detail.bottom, 600 - detail.Height() / 10);

    // A listed index's row: its name opens it in the main window.
    RealTimeIndexQuote q{};
    q.m_lLast = 1000;
    BYTE keyAndQuote[8 + sizeof q] = {};
    const StockRecord other = panestest::Stock(0x1200, "2A01", "SZCZ");
    std::memcpy(keyAndQuote, &other.m_Key, 8);
    std::memcpy(keyAndQuote + 8, &q, sizeof q);
    p->GetDetailTable()->SetIndexRow(keyAndQuote, -1, nullptr, &other);
    const CPoint hit = HitPoint(*p->GetDetailTable(), 1, 0);
    p->OnLButtonDblClk(0, hit.x, hit.y, 0);
    MSG msg{};
    // The message is posted, not sent, so it has to be fetched from the queue. Removing it
    // matters, because the later check expects the queue to hold no such message.
    ASSERT_TRUE(::PeekMessage(&msg, main.wnd.GetSafeHwnd(), message, message, PM_REMOVE)) << bLink;
    EXPECT_EQ(4096u, msg.wParam);
    // Only a pointer travels in the message, so the panel's record has to stay alive and unchanged
    // until the receiver has read it.
    EXPECT_EQ((LPARAM)p->PostedDragData(), msg.lParam);
    EXPECT_EQ(0, std::memcmp(&other.m_Key, &p->PostedDragData()->stock, 8));

    // A name that names no security posts nothing; a miss neither.
    keyAndQuote[2] = 'X';
    const StockRecord unknown = panestest::Stock(0x1200, "XXXX", "NOPE");
    p->GetDetailTable()->SetIndexRow(keyAndQuote, -1, nullptr, &unknown);
    const CPoint miss = HitPoint(*p->GetDetailTable(), 1, 1);
    EXPECT_EQ(0, p->OnLButtonDblClk(0, miss.x, miss.y, 0));
    // This point lies outside the 200 by 600 panel, so no cell can be under it.
    EXPECT_EQ(0, p->OnLButtonDblClk(0, 1000, 1000, 0));
    EXPECT_FALSE(::PeekMessage(&msg, main.wnd.GetSafeHwnd(), message, message, PM_REMOVE)) << bLink;

    // Only the link panel's title opens the multi-stock page.
    view.provider.commands.clear();
    EXPECT_EQ(bLink ? 1 : 0, p->OnLButtonDown(0, title.left, title.CenterPoint().y, 0));
    EXPECT_EQ(bLink ? 1u : 0u, view.provider.commands.size());
  }
  // Separate records keep a post by one panel from overwriting what a message of the other still
  // points to.
  EXPECT_NE(plain.PostedDragData(), link.PostedDragData()) << "each class posts its own record";

  // A later index reaches the title and both tables.
  const StockRecord other = panestest::Stock(0x1200, "2A01", "SZCZ");
  plain.ChangeStock(&other);
  EXPECT_EQ(CString("SZCZ"), plain.GetTitle()->GetTitle());
  // The 8 key bytes are compared, not the pointers, so the check holds whether a table copies the
  // record or refers to it.
  EXPECT_EQ(0, std::memcmp(&other.m_Key, &plain.GetDetailTable()->GetStockRecord()->m_Key, 8));
  EXPECT_EQ(0, std::memcmp(&other.m_Key, &plain.GetIndexTable()->GetStockRecord()->m_Key, 8));
  // Emptied, the panel forgets its objects: later calls find nothing to use.
  plain.DeleteContents();
  // The getters have to return null after the emptying, and the layout, click and stock change
  // that follow must cope with that.
  EXPECT_EQ(nullptr, plain.GetDetailTable());
  CRect r(0, 0, 200, 600);
  plain.SetRect(&r, &view);
  EXPECT_EQ(0, plain.OnLButtonDblClk(0, 10, 300, 0));
  EXPECT_EQ(0, plain.ChangeStock(&other));
}

}  // namespace
