// The quote report in a page frame against quelbo-sim, as the program runs it: the grid's
// requests leave through the dispatcher, the simulator's answers and pushes come back to the
// grid as the page view hands them on. A Shanghai A page fills and re-sorts on the server by a
// header click; a Hong Kong report fills its rows.
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReportsFixture.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "commlib/QevComm.h"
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
    for (WORD wMarket : {0x1100, 0x2100}) ListMarket(wMarket);
    SetRequestPacketSender([this](const void* p, int n, int, int) {
      const BYTE* b = static_cast<const BYTE*>(p);
      return m_client.Send(ByteBuffer(b, b + n)) ? 1 : 0;
    });
  }
  void TearDown() override {
    SetRequestPacketSender(nullptr);
    ReportsPage::TearDown();
    RemoveMarketInfo(0x2100);
    AddReportsTestMarkets();
  }
  // The terminal's market as the simulator's initialisation brings it: every sub-type with
  // its securities, in the simulator's order.
  void ListMarket(WORD wMarket) {
    for (const SimInitMarket& market : m_universe.Markets()) {
      if (market.type != wMarket) continue;
      RemoveMarketInfo(wMarket);
      auto* m = new MarketInfo(wMarket);
      m->m_dwDate = kSimDate;
      int nTotal = 0;
      for (const SimSubType& sub : market.subTypes) nTotal += int(sub.securities.size());
      m->ResizeStockArray(WORD(nTotal));
      m->m_nSubTypeCount = SHORT(market.subTypes.size());
      int nIndex = 0;
      for (size_t k = 0; k < market.subTypes.size(); ++k) {
        const SimSubType& sub = market.subTypes[k];
        m->m_SubTypes[k] = sub.record;
        m->m_SubTypes[k].m_nFirstIndex = SHORT(nIndex);
        m->m_SubTypes[k].m_nStockCount = SHORT(sub.securities.size());
        for (const SimSecurity& s : sub.securities) {
          StockRecord* r = m->GetStockAt(nIndex);
          r->m_Key.Set(sub.record.m_wType, s.code.c_str());
          std::strncpy(r->m_szName, s.name.c_str(), sizeof r->m_szName - 1);
          r->m_lPrevClose = s.close;
          m->AddStockToIndexes(s.code.c_str(), r->m_szName, "", nIndex);
          ++nIndex;
        }
      }
      AddMarketInfo(m);
      return;
    }
    ADD_FAILURE() << "no market " << std::hex << wMarket << " in the simulator";
  }
  // Runs the program's messages and hands every record the simulator sends to the grid, as
  // the page view does, until `done` holds or `ms` passed (a loaded machine may be slow).
  template <class Done>
  bool RunUntil(Done done, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      PumpUntilIdle(50);
      if (done()) return true;
      ByteBuffer r;
      if (!m_client.ReadInflated(r, 30)) continue;
      CommNotify n{};
      n.size = sizeof n;
      n.kind = COMM_RECEIVED;
      n.code = COMM_COMPLETE;
      n.data = r.data();
      n.total = n.done = DWORD(r.size());
      if (m_pGrid) m_pGrid->OnAnswer(0, reinterpret_cast<LPARAM>(&n));
    }
    return done();
  }
  static std::string Cell(CKPGridTable* pGrid, int nRow, int nId) {
    return std::string(LPCSTR(pGrid->GetCellText(nRow, pGrid->ColumnIndexOfId(nId))));
  }
  static bool HasValue(const std::string& text) { return !text.empty() && text != PLACEHOLDER_TEXT; }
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

  SimProcess m_sim{{"--session-clock", "120", "--init-date", std::to_string(kSimDate), "--push-interval", "100"}};
  SimClient m_client{m_sim.Port()};
  CSimUniverse m_universe{1, kSimDate};
  CKPGridTable* m_pGrid = nullptr;
};

TEST_F(ReportSim, AShanghaiPageFillsAndSortsOnTheServer) {
  PageParams pp = Report(0x82, 0x100, 0x1101);
  CTableBaseWnd* pTable = NewTable(&pp);
  auto* pGrid = DYNAMIC_DOWNCAST(CGridTableReport, pTable->GetGrid());
  ASSERT_TRUE(pGrid);
  m_pGrid = pGrid;
  ASSERT_TRUE(RunUntil([&] { return PricedRows(pGrid) > 10; })) << "the first page's quotes";

  // A header click ranks the market by 涨幅% on the server.
  const int nCol = pGrid->ColumnIndexOfId(10057);
  ASSERT_GE(nCol, 0);
  pGrid->OnFixedRowClick(CGridCellPos(0, nCol), -1);
  const BOOL bAscending = pGrid->GetSortAscending();
  auto sorted = [&] {
    std::vector<double> changes;
    for (const std::string& text : Column(pGrid, 10057))
      if (HasValue(text)) changes.push_back(std::atof(text.c_str()));
    if (changes.size() < 10) return false;
    for (size_t i = 1; i < changes.size(); ++i)
      if (bAscending ? changes[i - 1] > changes[i] + 1e-9 : changes[i - 1] + 1e-9 < changes[i]) return false;
    return true;
  };
  EXPECT_TRUE(RunUntil(sorted)) << "the rows in the server's order";
}

TEST_F(ReportSim, AHongKongReportFillsItsRows) {
  PageParams pp = Report(0x82, 0x100, 0x2100);
  CTableBaseWnd* pTable = NewTable(&pp);
  CKPGridTable* pGrid = pTable->GetGrid();
  ASSERT_TRUE(pGrid);
  m_pGrid = pGrid;
  EXPECT_TRUE(RunUntil([&] { return PricedRows(pGrid) > 5; })) << "Hong Kong quotes";
}

}  // namespace
