// A report table against quelbo-sim: the records it builds go over the wire as they stand and
// the simulator's answers and pushes come back through the answer handler, for every market
// group, a page sorted on the server and the pushes that follow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GridTableTestUtil.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "grid/ColumnCatalogue.h"
#include "grid/KPGridTable.h"
#include "sim/SimUniverse.h"
#include "tests/grid_table/ListedMarket.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"

namespace {

// Drives a real table window through a simulator process over a logged-in connection. The fixture
// lists securities taken from an in-process universe built for the simulator's own date, so that
// keys and closes agree on both ends. A test puts the records in the table and lets
// BuildRowRequests make the packets; RoundTrip sends them and hands the replies to OnAnswer, after
// which the cell texts are compared. Securities must be listed before the table is filled, since
// it is given the StockRecord pointers found in the list.
class CLiveTable : public CKPGridTable {
 public:
  // The fixture's unique_ptr owns the table, so destroying the window must not delete the object
  // as well.
  CLiveTable() { m_bAutoDelete = 0; }
};

class LiveTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim.Port(), 0);
    ASSERT_TRUE(client.Login("quelbo", "quelbo"));
    ByteBuffer r;
    ASSERT_TRUE(client.Read(r));  // the login answer
    BuildColumnCatalogue();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                1600, 600, nullptr, nullptr));
    table = std::make_unique<CLiveTable>();
    ASSERT_NE(table->Create(CRect(0, 0, 1600, 600), &parent, 0), 0);
    for (WORD id : {10073, 10058, 10047, 10049, 10050, 10057, 10051}) table->AddCatalogueColumns(id);
    CGridStyleInfo info;
    info.flags = GSI_REBUILD_COLUMNS;
    // One row, the fixed heading; the tests bring in the security rows later, with GSI_LOAD_ROWS
    // or by paging.
    info.rowCount = 1;
    info.fixedRowCount = 1;
    table->ApplyStyleInfo(&info);
  }
  void TearDown() override {
    // A failed assertion may have ended SetUp before the table was made, hence the null test. The
    // child window goes before its parent.
    if (table && ::IsWindow(table->m_hWnd)) table->DestroyWindow();
    table.reset();
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    Pump();
  }
  // The first `n` securities of a sub-type, listed on the terminal's side as the simulator has them.
  std::vector<StockRecord*> List(WORD type, size_t n) {
    std::vector<StockRecord*> out;
    for (const SimInitMarket& m : universe.Markets())
      for (const SimSubType& sub : m.subTypes) {
        if (sub.record.m_wType != type) continue;
        std::vector<std::pair<const char*, INT32>> listing;
        for (size_t i = 0; i < sub.securities.size() && i < n; ++i)
          listing.push_back({sub.securities[i].code.c_str(), sub.securities[i].close});
        // AddMarket first removes the market under type & 0xFF00, so listing a second sub-type
        // with the same high byte replaces the first; the test below takes types that differ
        // there.
        AddMarket(type, sub.record.m_nPriceUnit > 0 ? sub.record.m_nPriceUnit : 1, listing);
        for (auto& [code, close] : listing) out.push_back(Listed(type, code));
      }
    return out;
  }
  // Sends a record the table built and hands every answer of its type back to the table.
  void RoundTrip(BYTE* request, int length, WORD answerType, int answers = 1) {
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(client.Send(ByteBuffer(request, request + length)));
    // The packet is used up here: the caller must not read or free it after the call.
    FreeRequestPacket(request);
    // Messages of another type or shorter than the 20-byte header are passed over without being
    // counted. The type is the little-endian word at the start: bytes 01 0A read as 0x0A01.
    for (int got = 0; got < answers;) {
      ByteBuffer r;
      ASSERT_TRUE(client.ReadInflated(r, 15000));  // a loaded machine answers late, not never
      if (r.size() < 20 || (r[0] | r[1] << 8) != answerType) continue;
      CommNotify notify{};
      notify.code = COMM_COMPLETE;
      notify.data = r.data();
      notify.total = notify.done = DWORD(r.size());
      table->OnAnswer(0, reinterpret_cast<LPARAM>(&notify));
      ++got;
    }
  }
  std::string Cell(int row, int id) { return (LPCSTR)table->GetCellText(row, table->ColumnIndexOfId(id)); }

  // Declared before the client, whose initialiser asks for its port.
  SimProcess sim{{"--session-clock", "10", "--init-date", "20261211", "--push-interval", "100"}};
  SimClient client{sim.Port()};
  CSimUniverse universe{1, 20261211};
  CWnd parent;
  std::unique_ptr<CLiveTable> table;
};

TEST_F(LiveTableTest, EveryMarketGroupFillsItsRowsAndFollowsPushes) {
  std::vector<StockRecord*> stocks;
  for (WORD type : {0x1101, 0x1200, 0x2100, 0x4100, 0x8100}) {
    std::vector<StockRecord*> some = List(type, 2);
    ASSERT_FALSE(some.empty()) << std::hex << type;
    stocks.insert(stocks.end(), some.begin(), some.end());
  }
  table->SetStocksFromArray(stocks.data(), (int)stocks.size());
  CGridStyleInfo info;
  info.flags = GSI_LOAD_ROWS;
  table->ApplyStyleInfo(&info);
  for (int r = 1; r <= (int)stocks.size(); ++r) table->RefreshRowCells(r, nullptr, 1);
  // A user block of mixed markets: one quote request per connection.
  PageParams params{};
  params.selector = 0x300;
  table->SetPageParams(&params);
  CPtrArray requests;
  CWordArray lengths;
  int n = 0;
  const BYTE sequence = GetPacketSequence();
  // The packets for the other connections go into the two arrays and the last one is returned, so
  // it is appended to treat them alike. Types 0x1101 and 0x1200 share the quote connection: five
  // types give four packets.
  BYTE* last = table->BuildRowRequests(nullptr, sequence, &n, -1, nullptr, &requests, &lengths);
  ASSERT_NE(last, nullptr);
  requests.Add(last);
  lengths.Add((WORD)n);
  EXPECT_EQ(requests.GetSize(), 4);  // quotes, futures, forex, Hong Kong
  for (INT_PTR i = 0; i < requests.GetSize(); ++i)
    RoundTrip(static_cast<BYTE*>(requests[i]), lengths[i], REPORT_QUOTES);
  for (int r = 1; r <= (int)stocks.size(); ++r) {
    const std::string price = Cell(r, 10049);
    EXPECT_FALSE(price.empty()) << "row " << r;
    EXPECT_NE(price, PLACEHOLDER_TEXT) << "row " << r << " " << (LPCSTR)stocks[r - 1]->GetCode();
  }

  // The visible rows' code list: pushes follow and change the cells as the session runs.
  std::vector<std::string> before;
  // Column 10051 shows the traded volume, which moves as the simulated session runs.
  for (int r = 1; r <= (int)stocks.size(); ++r) before.push_back(Cell(r, 10051));
  // 20 header bytes, then 8 for each key: ten securities make 100 bytes.
  ByteBuffer subscription(20, 0);
  RequestHeader h{};
  h.m_wType = 0x0A01;
  h.m_nCount = (SHORT)stocks.size();
  std::memcpy(subscription.data(), &h, sizeof h);
  for (StockRecord* s : stocks)
    subscription.insert(subscription.end(), reinterpret_cast<BYTE*>(&s->m_Key), reinterpret_cast<BYTE*>(&s->m_Key) + 8);
  // RoundTrip ends with FreeRequestPacket, so the bytes must lie in a packet from
  // NewRequestPacket.
  BYTE* copy = NewRequestPacket((int)subscription.size());
  std::memcpy(copy, subscription.data(), subscription.size());
  RoundTrip(copy, (int)subscription.size(), 0x0A01, 3);
  // One changed cell is enough, as three messages need not touch every row.
  int changed = 0;
  for (int r = 1; r <= (int)stocks.size(); ++r) changed += Cell(r, 10051) != before[size_t(r - 1)];
  EXPECT_GT(changed, 0);
}

TEST_F(LiveTableTest, ServerSortsThePageByChange) {
  std::vector<StockRecord*> stocks = List(0x1101, 1000);
  ASSERT_GT(stocks.size(), 20u);
  PageParams params{};
  params.selector = 0x100;
  params.stock.m_wMarketType = 0x1101;
  table->SetPageParams(&params);
  table->SetPaged(TRUE);
  table->SetStocksFromArray(stocks.data(), (int)stocks.size());
  table->Relayout(FALSE);
  // The extra one counts the heading row.
  table->Paginate((int)stocks.size() + 1, -1, 0);
  table->SetSortColumn(table->ColumnIndexOfId(10057));
  table->SetSortAscending(FALSE);
  int n = 0;
  BYTE* request = table->BuildRowRequests(nullptr, GetPacketSequence(), &n, -1, nullptr, nullptr, nullptr);
  RoundTrip(request, n, REPORT_SORTED_PAGE);
  std::vector<double> changes;
  for (int r = 1; r < table->GetRowCount(); ++r) {
    const std::string text = Cell(r, 10057);
    // Texts without a number would be read by atof as 0 and break the order.
    if (text.empty() || text == PLACEHOLDER_TEXT) continue;
    changes.push_back(std::atof(text.c_str()));
  }
  ASSERT_GT(changes.size(), 5u);
  // The small tolerance only absorbs rounding; equal neighbours are in order too.
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_GE(changes[i - 1] + 1e-9, changes[i]) << i;
  EXPECT_EQ(Cell(1, 10073), "1");
}

}  // namespace
