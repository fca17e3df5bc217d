// The quote report in a page frame against quelbo-sim, as the program runs it: the grid's
// requests leave through the dispatcher, the simulator's answers and pushes come back through
// the page frame's answer handling, which routes them over the page view and its table window
// to the grid. A Shanghai A page fills, re-sorts on the server by a header click, follows the
// pushes of its rows and turns to the next sorted page; a Hong Kong report fills its rows.
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ReportSimUtil.h"
#include "ReportsFixture.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/RequestBundle.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "core/connections/QevComm.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "sim/SimUniverse.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"

namespace {

constexpr INT32 kSimDate = 20261211;

class ReportSim : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    ASSERT_GT(m_sim.Port(), 0);
    ASSERT_TRUE(m_client.LogInAndTakeAnswer("quelbo", "quelbo"));
    for (WORD wMarket : {0x1100, 0x2100}) ListSimMarket(m_universe, wMarket, kSimDate);
    SetRequestPacketSender([this](const void* p, int n, int, int) {
      const BYTE* b = static_cast<const BYTE*>(p);
      NoteSent(b, n);
      return m_client.Send(ByteBuffer(b, b + n)) ? 1 : 0;
    });
  }
  void TearDown() override {
    SetRequestPacketSender(nullptr);
    ReportsPage::TearDown();
    RemoveMarketInfo(0x2100);
    AddReportsTestMarkets();
  }
  void NoteSent(const BYTE* p, int n) { CountSentRecords(m_sent, p, n); }
  // Runs the program's messages and hands every record the simulator sends to the page frame,
  // as its connection does, until `done` holds or `ms` passed (a loaded machine may be slow).
  template <class Done>
  bool RunUntil(Done done, int ms = 20000) {
    return PumpSimRecords(m_client, done, ms, [this](ByteBuffer& r) {
      if (r.size() >= 18 && (r[0] | r[1] << 8) == 0x0A01 && (r[16] | r[17] << 8) > 0) ++m_pushes;
      HandSimRecordToFrame(m_pFrame, r);
    });
  }
  // The report's table window as the page view installs it; its grid.
  CKPGridTable* ShowReport(WORD wMarket) {
    PageParams pp = Report(0x82, 0x100, wMarket);
    EXPECT_TRUE(m_pView->ShowReportTable(&pp));
    CTableBaseWnd* pTable = m_pView->GetTableWnd();
    return pTable ? pTable->GetGrid() : nullptr;
  }
  static std::string Cell(CKPGridTable* pGrid, int nRow, int nId) {
    return std::string(LPCSTR(pGrid->GetCellText(nRow, pGrid->ColumnIndexOfId(nId))));
  }
  static bool HasValue(const std::string& text) { return !text.empty() && text != PLACEHOLDER_TEXT; }
  // The report's list of securities, in no particular order.
  static std::multiset<std::string> ListedCodes(CKPGridTable* pGrid) {
    std::multiset<std::string> codes;
    const CPtrArray& list = pGrid->GetRowStocks();
    for (INT_PTR i = pGrid->GetFixedRowCount(); i < list.GetSize(); ++i)
      if (auto* p = static_cast<StockRecord*>(list[i])) codes.insert(std::string(p->m_Key.GetCode().Trim()));
    return codes;
  }
  // Rows with a price: the quotes arrived.
  static int PricedRows(CKPGridTable* pGrid) {
    int n = 0;
    for (int r = 1; r < pGrid->GetRowCount(); ++r) n += HasValue(Cell(pGrid, r, 10049));
    return n;
  }
  static std::vector<std::string> Column(CKPGridTable* pGrid, int nId) {
    std::vector<std::string> texts;
    for (int r = 1; r < pGrid->GetRowCount(); ++r) texts.push_back(Cell(pGrid, r, nId));
    return texts;
  }
  // The rows' changes (涨幅%) in the server's order.
  static bool InChangeOrder(CKPGridTable* pGrid, BOOL bAscending) {
    std::vector<double> changes;
    for (const std::string& text : Column(pGrid, 10057))
      if (HasValue(text)) changes.push_back(std::atof(text.c_str()));
    if (changes.size() < 10) return false;
    for (size_t i = 1; i < changes.size(); ++i)
      if (bAscending ? changes[i - 1] > changes[i] + 1e-9 : changes[i - 1] + 1e-9 < changes[i]) return false;
    return true;
  }
  // The rows' quote cells: price, volume and change.
  static std::vector<std::string> QuoteCells(CKPGridTable* pGrid) {
    std::vector<std::string> cells;
    for (int nId : {10049, 10051, 10057}) {
      const std::vector<std::string> column = Column(pGrid, nId);
      cells.insert(cells.end(), column.begin(), column.end());
    }
    return cells;
  }
  // Waits for a push that changes a cell of the rows on show.
  bool RunUntilAPushMovesTheRows(CKPGridTable* pGrid) {
    const std::vector<std::string> before = QuoteCells(pGrid);
    const int nPushes = m_pushes;
    return RunUntil([&] { return m_pushes > nPushes && QuoteCells(pGrid) != before; });
  }

  // A trading minute every push: the session lasts long enough for a test to follow pushes
  // through a few requests.
  SimProcess m_sim{{"--session-clock", "20", "--init-date", std::to_string(kSimDate), "--push-interval", "100"}};
  SimClient m_client{m_sim.Port()};
  CSimUniverse m_universe{1, kSimDate};
  std::map<WORD, int> m_sent;  // records sent, by type
  int m_pushes = 0;            // quote pushes handed to the page frame
};

TEST_F(ReportSim, AShanghaiPageFillsAndSortsOnTheServer) {
  CKPGridTable* pGrid = ShowReport(0x1101);
  ASSERT_TRUE(DYNAMIC_DOWNCAST(CGridTableReport, pGrid));
  ASSERT_TRUE(RunUntil([&] { return PricedRows(pGrid) > 10; })) << "the first page's quotes";

  // A header click ranks the market by 涨幅% on the server.
  const int nCol = pGrid->ColumnIndexOfId(10057);
  ASSERT_GE(nCol, 0);
  pGrid->OnFixedRowClick(CGridCellPos(0, nCol), -1);
  const BOOL bAscending = pGrid->GetSortAscending();
  EXPECT_TRUE(RunUntil([&] { return InChangeOrder(pGrid, bAscending); })) << "the rows in the server's order";
}

// A server-sorted page's answer subscribes the rows it brought, whose pushes then move the
// cells without asking for the page at once; Page Down asks for the next page of the ranking,
// whose rows are followed in turn; Escape ends the ranking with the report's list as it was.
TEST_F(ReportSim, AServerSortedPageFollowsPushesAndPagesDown) {
  CKPGridTable* pGrid = ShowReport(0x1101);
  ASSERT_TRUE(pGrid);
  ASSERT_TRUE(RunUntil([&] { return PricedRows(pGrid) > 10; })) << "the first page's quotes";
  const std::multiset<std::string> listed = ListedCodes(pGrid);
  pGrid->OnFixedRowClick(CGridCellPos(0, pGrid->ColumnIndexOfId(10057)), -1);
  const BOOL bAscending = pGrid->GetSortAscending();
  ASSERT_TRUE(RunUntil([&] { return InChangeOrder(pGrid, bAscending); })) << "the sorted page";
  ASSERT_GT(pGrid->GetPageCount(), 1) << "a market of more than one page";

  const int nSortedPages = m_sent[REPORT_SORTED_PAGE];
  EXPECT_TRUE(RunUntilAPushMovesTheRows(pGrid)) << "pushes of the sorted page's rows";
  EXPECT_EQ(nSortedPages, m_sent[REPORT_SORTED_PAGE]) << "the first push asked for the page at once";

  const int nPageSize = pGrid->GetRowCount() - 1;
  const std::vector<std::string> firstCodes = Column(pGrid, 10058);
  pGrid->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  auto secondPage = [&] {
    if (pGrid->GetCurrentPageIndex() != 1 || PricedRows(pGrid) < nPageSize / 2) return false;
    const std::set<std::string> before(firstCodes.begin(), firstCodes.end());
    int nNew = 0;
    for (const std::string& code : Column(pGrid, 10058)) nNew += HasValue(code) && !before.count(code);
    return nNew >= nPageSize / 2 && InChangeOrder(pGrid, bAscending);
  };
  ASSERT_TRUE(RunUntil(secondPage)) << "the next page of the ranking; page " << pGrid->GetCurrentPageIndex();
  EXPECT_GT(m_sent[REPORT_SORTED_PAGE], nSortedPages);
  EXPECT_TRUE(RunUntilAPushMovesTheRows(pGrid)) << "pushes of the second page's rows";

  // The ranking's pages leave the report's list as it was; Escape ends the ranking with the
  // same securities, each once.
  EXPECT_EQ(listed, ListedCodes(pGrid));
  pGrid->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(-1, pGrid->GetSortColumn());
  EXPECT_EQ(listed, ListedCodes(pGrid));
}

// The pushes move the values of a server-sorted page out of its order: a few seconds after
// they began the page is asked for again, and comes back in order, as long as they go on.
TEST_F(ReportSim, AServerSortedPageIsAskedForAgainAsPushesMoveItsValues) {
  CKPGridTable* pGrid = ShowReport(0x1101);
  ASSERT_TRUE(pGrid);
  ASSERT_TRUE(RunUntil([&] { return PricedRows(pGrid) > 10; })) << "the first page's quotes";
  pGrid->OnFixedRowClick(CGridCellPos(0, pGrid->ColumnIndexOfId(10057)), -1);
  const BOOL bAscending = pGrid->GetSortAscending();
  ASSERT_TRUE(RunUntil([&] { return InChangeOrder(pGrid, bAscending); })) << "the sorted page";
  for (int round = 0; round < 2; ++round) {
    const int nSorted = m_sent[REPORT_SORTED_PAGE];
    ASSERT_TRUE(RunUntil([&] { return m_sent[REPORT_SORTED_PAGE] > nSorted; }, 30000))
        << "the sorted page is not asked for again while pushes move it (round " << round + 1 << ")";
    EXPECT_TRUE(RunUntil([&] { return InChangeOrder(pGrid, bAscending); })) << "the page back in order";
  }
  EXPECT_EQ(pGrid->GetCurrentPageIndex(), 0) << "the page asked for again is the one on show";
}

// The page frame's own refreshes ask for the page's rows again: the code lists that go with
// them name the rows on show, so that the rows' cells keep following the pushes afterwards.
TEST_F(ReportSim, AnUnsortedPageKeepsItsPushesThroughTheFramesRefreshes) {
  CKPGridTable* pGrid = ShowReport(0x1101);
  ASSERT_TRUE(pGrid);
  ASSERT_TRUE(RunUntil([&] { return PricedRows(pGrid) > 10; })) << "the first page's quotes";
  ASSERT_TRUE(RunUntilAPushMovesTheRows(pGrid)) << "pushes of the rows";
  for (int nCommand : {102, int(GETMAIN_PUSH_ONLY)}) {
    const int nQuotes = m_sent[REPORT_QUOTES];
    m_pFrame->OnGetMainData(g_nMsgGetQevMain + nCommand, 0);
    ASSERT_TRUE(RunUntil([&] { return m_sent[REPORT_QUOTES] > nQuotes; })) << "the refresh " << nCommand;
    // Pushes the simulator sent before it took the refresh's code lists go by first.
    RunUntil([] { return false; }, 1500);
    EXPECT_TRUE(RunUntilAPushMovesTheRows(pGrid)) << "pushes of the rows after the refresh " << nCommand;
  }
}

TEST_F(ReportSim, AHongKongReportFillsItsRows) {
  CKPGridTable* pGrid = ShowReport(0x2100);
  ASSERT_TRUE(pGrid);
  EXPECT_TRUE(RunUntil([&] { return PricedRows(pGrid) > 5; })) << "Hong Kong quotes";
}

// A ranking tab of no single market (its market list is cleared when the tab is chosen) has
// nothing a server can rank: no request leaves without a server to take it, and the run log
// stays free of dropped requests.
TEST_F(ReportSim, ARankingOfNoMarketSendsNoRequestNobodyTakes) {
  const std::string before = Installation::Read("Setting/runlog.dat");
  PageParams pp = Report(0x110, 0x100, 0);
  ASSERT_TRUE(m_pView->ShowReportTable(&pp));
  CTableBaseWnd* pTable = m_pView->GetTableWnd();
  CKPGridTable* pGrid = pTable ? pTable->GetGrid() : nullptr;
  ASSERT_TRUE(pGrid);
  const int nCol = pGrid->ColumnIndexOfId(10057);
  ASSERT_GE(nCol, 0);
  pGrid->OnFixedRowClick(CGridCellPos(0, nCol), -1);
  RunUntil([] { return false; }, 500);
  const std::string log = Installation::Read("Setting/runlog.dat");
  EXPECT_EQ(std::string::npos, log.find("request without a connection", before.size()))
      << log.substr(std::min(before.size(), log.size()));
  EXPECT_EQ(0, m_sent[REPORT_SORTED_PAGE]);
}

}  // namespace
