// The right-panel hosts and their grids with a page view standing in for the right-hand view:
// hosts by command, the key relay, the order-book answers and pushes, the finance and related
// values, the ex-rights lines, the big-order band, request and pushes, and the big-order
// window.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "DetailFixture.h"
#include "app/mainframe/MainFrame.h"
#include "core/base/Paths.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "formula/values/SeriesValue.h"
#include "reports/right/DefRightBase.h"
#include "reports/detail/DlgMassData.h"
#include "reports/right/GridBuySellOrder.h"
#include "reports/right/GridFinance.h"
#include "reports/detail/GridMassData.h"
#include "reports/right/GridRightPlacing.h"
#include "tests/ScriptedOwner.h"
#include "tests/ModalAnswer.h"

using namespace detailtest;

namespace {

// Equal strings register to one message number for the whole Windows session, so this text must be
// the one the hosts register. With another text the hosts would not recognise the requests and key
// records sent here.
const UINT s_nMsgParent = ::RegisterWindowMessage("QEV_PARENT_MSG");

// Binary mode keeps the bytes and line ends as written, so they compare directly with a G() text.
// A log that cannot be opened reads as an empty string.
std::string RunLog() {
  std::ifstream log(QMapPath(GetRunLogPath(), false), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(log), {});
}

// The argument's type decides how many bytes are written, which is why callers cast to SHORT,
// INT32 or float. Nothing grows the buffer: it must already reach at + sizeof v. The copy also
// works at unaligned offsets.
template <class T>
void Put(std::vector<BYTE>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// A 96-byte snapshot: minute, cumulative volume, price, best bid and best ask (levels a step
// apart, 1000 shares each).
std::vector<BYTE> Snapshot(SHORT minute, UINT32 volume, INT32 price, INT32 bid, INT32 ask) {
  // The 96 bytes are 16 of head, five bid pairs from 16 to 55 and five ask pairs from 56 to 95; a
  // pair is a price and a volume of 4 bytes each.
  std::vector<BYTE> r(96, 0);
  Put(r, 0, minute);
  Put(r, 4, volume);
  Put(r, 8, price);
  // With bid 1000 and ask 1010 the bids run 1000, 990, 980, 970, 960 and the asks 1010 to 1050, so
  // level 0 holds the best prices.
  for (int k = 0; k < 5; ++k) {
    Put(r, 16 + 8 * k, bid - 10 * k);
    Put(r, 20 + 8 * k, INT32(1000));
    Put(r, 56 + 8 * k, ask + 10 * k);
    Put(r, 60 + 8 * k, INT32(1000));
  }
  return r;
}

// A quote push of one entry: minute, the trade's volume, price and best bid.
std::vector<BYTE> BookPush(const StockKey& key, WORD minute, UINT32 traded, INT32 price, INT32 bid) {
  // A 20-byte header, then one 144-byte entry. Everything not set stays 0, also the requester, and
  // that is what makes this a quote rather than a big-trade push.
  std::vector<BYTE> b(20 + 144, 0);
  RequestHeader h{};
  h.m_wType = 0x0A01;
  h.m_nCount = 1;
  std::memcpy(b.data(), &h, sizeof h);
  BYTE* e = b.data() + 20;
  std::memcpy(e, &key, 8);
  std::memcpy(e + 8, &minute, 2);
  // This is the volume of the single trade at entry offset 12. The cumulative volume has its own
  // place at 48, which the related-values test fills instead.
  std::memcpy(e + 12, &traded, 4);
  std::memcpy(e + 44, &price, 4);
  std::memcpy(e + 56, &bid, 4);
  return b;
}

// Splits a cell text into its lines.
std::vector<std::string> LinesOf(const CString& text) {
  // Text after the last separator always becomes a line, so "a\r\nb" gives two lines, an empty
  // text gives one empty line and a trailing separator adds an empty line. Tests check the size
  // before they index.
  std::vector<std::string> lines;
  std::string s(text);
  size_t at = 0;
  for (size_t next; (next = s.find("\r\n", at)) != std::string::npos; at = next + 2) lines.push_back(s.substr(at, next - at));
  lines.push_back(s.substr(at));
  return lines;
}

// The fixture owns each host made through NewHost and destroys it after the test. Request packets
// are not covered: a test frees those itself.
class Panels : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    // Added only when absent, so that a market still registered from an earlier test is not added
    // a second time.
    if (!GetMarketInfoOfType(0x2100)) AddTestMarket(0x2100, {{"主板", {"00005"}}});
  }
  void TearDown() override {
    // The windows go before the base TearDown, while the view they were opened on is still there.
    // The big-order window is not in m_hosts, so it is looked up separately.
    if (CDlgMassData* p = GetMassDataWindow()) p->DestroyWindow();
    for (CDefRightBase* p : m_hosts) {
      // DestroyWindow ends the window and delete the C++ object. A host class that deleted itself
      // when its window ends would be deleted twice here.
      p->DestroyWindow();
      delete p;
    }
    ReportsPage::TearDown();
  }
  template <class Host>
  Host* NewHost(int nCommand, int cy = 400) {
    // The cast checks that the command makes the expected class; a mismatch fails the test and
    // returns null, so callers assert the result. The host joins m_hosts and must not be deleted
    // by the test. The height cy matters where the number of requested rows depends on it.
    auto* p = dynamic_cast<Host*>(NewRightPanelHost(nCommand));
    EXPECT_TRUE(p);
    if (!p) return nullptr;
    EXPECT_TRUE(p->Create(m_pView, UINT(nCommand)));
    p->MoveWindow(0, 0, 300, cy);
    m_hosts.push_back(p);
    return p;
  }
  // The lookup can come back empty for a code that is not listed, so callers assert the record
  // before they use its key.
  static StockRecord* Stock(WORD wType, const char* pszCode) {
    StockKey key{};
    key.Set(wType, pszCode);
    return FindStockByCodeText(&key);
  }
  // The right-hand view's request record for a panel.
  static BYTE* AskPanel(CDefRightBase* pHost, int nCommand, StockRecord* pStock, int* pLength,
                        CPtrArray* pPackets = nullptr, CWordArray* pLengths = nullptr) {
    // The record points at locals of this function (sequence, stock), which works because
    // SendMessage returns after the host has handled it. The result is the main packet, or null
    // when there is nothing to ask; further packets go into pPackets. The caller frees all of them
    // with FreeRequestPacket.
    const BYTE cSequence = NextPacketSequence(1);
    PanelRequestRecord r;
    r.command = nCommand;
    r.sequence = &cSequence;
    r.length = pLength;
    r.stock = &pStock;
    r.packets = pPackets;
    r.lengths = pLengths;
    return reinterpret_cast<BYTE*>(pHost->SendMessage(s_nMsgParent, WPARAM(nCommand), LPARAM(&r)));
  }
  // Raw pointers owned by the fixture and released in TearDown.
  std::vector<CDefRightBase*> m_hosts;
  ModalAnswer m_boxes;  // the boxes shown, each answered OK
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

// ---- Hosts ----

TEST_F(Panels, PanelCommandsMakeTheirHostsAndOnlyThose) {
  // The loop runs two commands past each end: 40028, 40029, 40035 and 40036 must give null, and
  // the five between them a host.
  for (int id = 40028; id <= 40036; ++id) {
    std::unique_ptr<CDefRightBase> p(NewRightPanelHost(id));
    EXPECT_EQ(id >= 40030 && id <= 40034, p != nullptr) << id;
  }
  std::unique_ptr<CDefRightBase> p(NewRightPanelHost(40034));
  EXPECT_TRUE(dynamic_cast<CDefRightChartValue*>(p.get()));
}

// 40035 makes no host of its own, yet it is accepted here as a command that sets the security. The
// refused commands must come first: once a security is set, the null check could not show that
// they were ignored.
TEST_F(Panels, PanelCommandOutsideItsRangeLeavesTheSecurity) {
  auto* pHost = NewHost<CDefBuySellOrder>(40031);
  StockRecord* pStock = Stock(0x1101, "600000");
  ASSERT_TRUE(pHost && pStock);
  pHost->OnPanelCommand(40028, pStock);
  pHost->OnPanelCommand(40036, pStock);
  EXPECT_EQ(nullptr, pHost->GetStock());
  pHost->OnPanelCommand(40035, pStock);
  EXPECT_EQ(pStock, pHost->GetStock());
}

TEST_F(Panels, ARecordOfAnotherCommandFallsThroughToTheKeyRelay) {
  auto* pHost = NewHost<CDefBuySellOrder>(40031);
  ASSERT_TRUE(pHost);
  // wParam names the host's own command 40031 while the record says 40032. The zero result shows
  // that the record's command counts and no packet was built.
  PanelRequestRecord r;
  r.command = 40032;
  EXPECT_EQ(0, pHost->SendMessage(s_nMsgParent, 40031, LPARAM(&r)));
}

TEST_F(Panels, ArrowsStayWithTheGridOtherKeysGoToThePage) {
  auto* pHost = NewHost<CDefFinance>(40030);
  ASSERT_TRUE(pHost && pHost->GetGrid());
  // Keys other than the arrows need a current page to go to, so its presence is a precondition of
  // the cases that want 1.
  ASSERT_TRUE(GetActiveChildFrame() && GetActiveChildFrame()->GetCurrentCutPage());
  const struct {
    UINT key;
    LRESULT want;
  } cases[] = {{VK_LEFT, 0}, {VK_UP, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_F9, 1}, {VK_SCROLL, 1}};
  for (const auto& c : cases) {
    // A key record is seven 32-bit values, with the message at index 2 and the key at index 3;
    // wParam is the grid itself. A result of 0 leaves the key to the grid, 1 says it was passed
    // on.
    INT32 record[7] = {};
    record[2] = WM_KEYDOWN;
    record[3] = INT32(c.key);
    EXPECT_EQ(c.want, pHost->SendMessage(s_nMsgParent, WPARAM(pHost->GetGrid()), LPARAM(record))) << c.key;
  }
}

TEST_F(Panels, UpOnTheFirstRowKeepsTheFocusThere) {
  auto* pHost = NewHost<CDefFinance>(40030);
  ASSERT_TRUE(pHost);
  CKPGridTable* pGrid = pHost->SetStock(Stock(0x1101, "600000"));
  ASSERT_TRUE(pGrid);
  pGrid->SetFocusCell(0, 0);
  // The key goes to the host's window, not to the grid, so this covers the host's way of moving
  // the grid's focus. Row 0 must not become -1.
  pHost->SendMessage(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(0, pGrid->GetFocusCell().row);
}

// ---- Order book ----

class OrderBook : public Panels {
 protected:
  // Builds an answer with its count at 24 and its records from 28. The count follows the records
  // unless nCountOverride is 0 or more, which lets a test announce records that are not in the
  // packet.
  std::vector<BYTE> Answer(const StockKey& key, WORD wType, const std::vector<std::vector<BYTE>>& records,
                           int nCountOverride = -1) {
    size_t n = 28;
    for (const auto& r : records) n += r.size();
    std::vector<BYTE> b = OwnAnswer(m_pGrid, key, wType, n);
    const int nCount = nCountOverride >= 0 ? nCountOverride : int(records.size());
    // The count is 32 bits wide in the stock answer and 16 bits in the Hong Kong one, though both
    // stand at 24 and the records start at 28 in both.
    if (wType == BOOK_ANSWER_STOCKS) Put(b, 24, INT32(nCount));
    else Put(b, 24, SHORT(nCount));
    size_t at = 28;
    for (const auto& r : records) {
      std::memcpy(b.data() + at, r.data(), r.size());
      at += r.size();
    }
    return b;
  }
  // Makes the host and finds the security but does not give it to the host; the request sent by
  // Ask carries it there. The function is void because the ASSERT macros return without a value.
  void Open(WORD wType, const char* pszCode, int cy = 400) {
    m_pHost = NewHost<CDefBuySellOrder>(40031, cy);
    m_pStock = Stock(wType, pszCode);
    ASSERT_TRUE(m_pHost && m_pStock);
    m_pGrid = dynamic_cast<CGridBuySellOrder*>(m_pHost->GetGrid());
    ASSERT_TRUE(m_pGrid);
  }
  // Asks for whatever m_pStock points to at the moment, so a test changes the security by
  // assigning m_pStock and asking again.
  BYTE* Ask(int* pLength) { return AskPanel(m_pHost, 40031, m_pStock, pLength); }
  CDefBuySellOrder* m_pHost = nullptr;
  CGridBuySellOrder* m_pGrid = nullptr;
  StockRecord* m_pStock = nullptr;
};

TEST_F(OrderBook, TheShownSecurityIsNotAskedForAgain) {
  Open(0x1101, "600000");
  int nLength = 0;
  BYTE* p = Ask(&nLength);
  ASSERT_TRUE(p);
  ASSERT_EQ(BOOK_PANEL_REQUEST_SIZE, nLength);
  WORD wType;
  SHORT nTwo, nRows;
  std::memcpy(&wType, p, 2);
  std::memcpy(&nTwo, p + 16, 2);
  std::memcpy(&nRows, p + 30, 2);
  EXPECT_EQ(BOOK_ANSWER_STOCKS, wType);
  EXPECT_EQ(2, nTwo);
  EXPECT_GE(nRows, 5);
  // The security's key stands twice in the request, at 8 and again at 20.
  EXPECT_EQ(0, std::memcmp(p + 8, &m_pStock->m_Key, 8));
  EXPECT_EQ(0, std::memcmp(p + 20, &m_pStock->m_Key, 8));
  FreeRequestPacket(p);
  Deliver(m_pGrid, Answer(m_pStock->m_Key, BOOK_ANSWER_STOCKS, {Snapshot(1, 50000, 1000, 1000, 1010)}));
  ASSERT_EQ(1, m_pGrid->GetRowCount());
  // The answer delivered above has filled the grid, so the same request now gives null. The length
  // still holds the size from the first call and must be set to 0, or a sender would take it for a
  // packet.
  EXPECT_EQ(nullptr, Ask(&nLength));
  EXPECT_EQ(0, nLength);
  // Another security is asked for.
  m_pStock = Stock(0x1101, "600001");
  p = Ask(&nLength);
  EXPECT_TRUE(p);
  FreeRequestPacket(p);
}

TEST_F(OrderBook, ALowGridStillAsksForFiveRows) {
  // A height of 40 instead of 400 brings the request down to its lower limit: the row count at 30
  // stays 5 however little fits.
  Open(0x1101, "600000", 40);
  int nLength = 0;
  BYTE* p = Ask(&nLength);
  ASSERT_TRUE(p);
  SHORT nRows;
  std::memcpy(&nRows, p + 30, 2);
  EXPECT_EQ(5, nRows);
  FreeRequestPacket(p);
}

TEST_F(OrderBook, TheTradeSideAndVolumesOfTheAnswer) {
  Open(0x1101, "600000");
  int nLength = 0;
  // The request goes first because it takes the security to the panel; its packet is of no
  // interest here and is freed at once.
  FreeRequestPacket(Ask(&nLength));
  // The first at the bid; the second at the ask; the third not larger than the second.
  Deliver(m_pGrid, Answer(m_pStock->m_Key, BOOK_ANSWER_STOCKS,
                          {Snapshot(1, 50000, 1000, 1000, 1010), Snapshot(2, 60000, 1010, 1000, 1010),
                           Snapshot(3, 60000, 1005, 1000, 1010)}));
  // Volumes are cumulative shares shown in lots of 100. The first row has nothing before it: 50000
  // / 100 = 500. The second shows the difference: (60000 - 50000) / 100 = 100. The third has a
  // difference of 0 and falls back to its own 60000 / 100 = 600.
  ASSERT_EQ(3, m_pGrid->GetRowCount());
  const auto first = LinesOf(m_pGrid->GetCellText(0, 0));
  const auto second = LinesOf(m_pGrid->GetCellText(1, 0));
  const auto third = LinesOf(m_pGrid->GetCellText(2, 0));
  ASSERT_EQ(4u, first.size());
  EXPECT_EQ("?500", first[2]) << "the first volume whole";
  EXPECT_EQ(G("-卖"), first[3]);
  EXPECT_EQ("?100", second[2]);
  EXPECT_EQ(G("+买"), second[3]) << "at the ask";
  EXPECT_EQ("?600", third[2]) << "not larger: the cumulative volume";
  // Level 1: ask price, its volume, bid price, its volume (10 lots each).
  const auto level = LinesOf(m_pGrid->GetCellText(0, 1));
  ASSERT_EQ(4u, level.size());
  EXPECT_EQ("?10", level[1]);
  EXPECT_EQ("?10", level[3]);
}

TEST_F(OrderBook, HongKongLevelsStepFromTheBestPrices) {
  Open(0x2100, "00005");
  int nLength = 0;
  BYTE* p = Ask(&nLength);
  ASSERT_TRUE(p);
  WORD wType;
  std::memcpy(&wType, p, 2);
  EXPECT_EQ(BOOK_ANSWER_HONG_KONG, wType);
  FreeRequestPacket(p);
  // Prices are integers scaled by the unit, so 4 * nUnit is 4.00 and nUnit / 40 is 0.025. The
  // record carries only the two best prices; the grid has to work out the other levels.
  const int nUnit = GetPriceUnit(m_pStock);
  std::vector<BYTE> r(84, 0);
  Put(r, 8, INT32(4 * nUnit));
  Put(r, 16, INT32(4 * nUnit));          // best bid 4.00
  Put(r, 20, INT32(4 * nUnit + nUnit / 40));  // best ask 4.025
  Deliver(m_pGrid, Answer(m_pStock->m_Key, BOOK_ANSWER_HONG_KONG, {r}));
  ASSERT_EQ(1, m_pGrid->GetRowCount());
  char want[48];
  CKPGridTable::FormatSignedNumber(4 * nUnit - nUnit / 40, m_pStock->m_lPrevClose, nUnit,
                                   short(GetStockPriceDecimals(m_pStock)), want, sizeof want, 0);
  EXPECT_EQ(want, LinesOf(m_pGrid->GetCellText(0, 2))[2]) << "the second bid 0.025 below 4.00";
}

TEST_F(OrderBook, ARepeatedPushAddsNothing) {
  Open(0x1101, "600000");
  int nLength = 0;
  FreeRequestPacket(Ask(&nLength));
  Deliver(m_pGrid, Answer(m_pStock->m_Key, BOOK_ANSWER_STOCKS, {Snapshot(1, 50000, 1000, 1000, 1010)}));
  ASSERT_EQ(1, m_pGrid->GetRowCount());
  // One packet is delivered twice, byte for byte the same. The first adds a row because its minute
  // and prices differ from the snapshot; the second brings nothing new.
  const auto push = BookPush(m_pStock->m_Key, 2, 300, 1010, 1000);
  Deliver(m_pGrid, push);
  EXPECT_EQ(2, m_pGrid->GetRowCount());
  Deliver(m_pGrid, push);
  EXPECT_EQ(2, m_pGrid->GetRowCount());
  Deliver(m_pGrid, BookPush(m_pStock->m_Key, 2, 0, 1010, 1000));
  EXPECT_EQ(2, m_pGrid->GetRowCount()) << "no trade volume";
  // The market's big-trade pushes share the type; their requester field tells them apart.
  auto big = BookPush(m_pStock->m_Key, 3, 400, 1020, 1010);
  // Offset 4 is the header's requester. Minute, volume and price all differ from the last push, so
  // the requester alone can keep this one out.
  Put(big, 4, INT32(0x0A01));
  Deliver(m_pGrid, big);
  EXPECT_EQ(2, m_pGrid->GetRowCount()) << "a big-trade push is no quote";
}

TEST_F(OrderBook, AnAnswerWithoutItsRecordsLogsItsLine) {
  Open(0x1101, "600000");
  int nLength = 0;
  FreeRequestPacket(Ask(&nLength));
  // The header announces three records but the packet ends at 28. The grid must compare the count
  // with the length before it reads, leave its rows empty and write the log line.
  Deliver(m_pGrid, Answer(m_pStock->m_Key, BOOK_ANSWER_STOCKS, {}, 3));
  EXPECT_EQ(0, m_pGrid->GetRowCount());
  EXPECT_NE(std::string::npos, RunLog().find(G("右小图\"盘\"收到不合法的BuySellOrderData数据包")));
}

// ---- Finance and related values ----

TEST(FinanceText, UnitsDivisorsAndCutDecimals) {
  // Values of 11151 are in 万: 5000 stays "5000万", and 123456 is divided by 10000 to 12.3456 and
  // cut to "12.34亿". Values of 11172 are in thousands: 2500000 / 100000 gives "25亿". Decimals are
  // cut and not rounded (1.999 gives 1.99), a zero gives no text, and a negative value has a space
  // in front.
  const struct {
    int id;
    double value;
    const char* want;
  } cases[] = {{11151, 123456, "12.34亿"}, {11151, 5000, "5000万"},     {11195, 0.25, "0.25元"},
               {11195, -0.004, " -0.004元"}, {11151, 0, ""},           {11172, 2500000, "25亿"},
               {11198, 12.5, "12.5％"},      {11195, 1.999, "1.99元"}};
  for (const auto& c : cases) EXPECT_EQ(G(c.want), std::string(CDefFinance::FormatFinanceValue(c.id, c.value))) << c.id << " " << c.value;
}

TEST(FinanceText, IsValueAboveIsStrictAndFalseForNaN) {
  EXPECT_TRUE(IsValueAbove(SeriesValue(2.0), 1.0));
  EXPECT_FALSE(IsValueAbove(SeriesValue(1.0), 1.0));
  EXPECT_FALSE(IsValueAbove(SeriesValue(0.5), 1.0));
  // Any comparison with NaN is false, on either side. Rewriting the test as "not less or equal"
  // would look the same for numbers but turn these two cases true.
  EXPECT_FALSE(IsValueAbove(SeriesValue(std::nan("")), 1.0));
  EXPECT_FALSE(IsValueAbove(SeriesValue(2.0), std::nan("")));
}

TEST_F(Panels, WithoutFinanceDataTheRowsKeepTheirNames) {
  auto* pHost = NewHost<CDefFinance>(40030);
  ASSERT_TRUE(pHost);
  // The security must have no finance data. The tests here store some for 600519 only; storing it
  // for 603000 as well would fill the value column and break this test.
  CKPGridTable* pGrid = pHost->SetStock(Stock(0x1101, "603000"));
  ASSERT_TRUE(pGrid);
  EXPECT_EQ(37, pGrid->GetRowCount());
  EXPECT_TRUE(pGrid->IsKindOf(RUNTIME_CLASS(CGridRightBase))) << "a right-panel grid by its run-time class too";
  EXPECT_EQ(G("总股本"), std::string(pGrid->GetCellText(0, 0)));
  for (int r = 0; r < pGrid->GetRowCount(); ++r) EXPECT_EQ("", std::string(pGrid->GetCellText(r, 1))) << r;
}

TEST_F(Panels, TheFinancePanelIgnoresRelatedValues) {
  auto* pHost = NewHost<CDefFinance>(40030);
  ASSERT_TRUE(pHost);
  StockRecord* pStock = Stock(0x1101, "603000");
  auto* pGrid = dynamic_cast<CGridFinance*>(pHost->SetStock(pStock));
  ASSERT_TRUE(pGrid);
  // CGridFinance serves both this panel and the related-values one, so the grid does understand
  // the packet. It must still drop it here: GetValues stays null and the 37 finance rows remain.
  std::vector<BYTE> b = OwnAnswer(pGrid, pStock->m_Key, RELATED_VALUES_REQUEST, 68);
  Put(b, 32, INT32(5));
  Deliver(pGrid, b);
  EXPECT_EQ(nullptr, pGrid->GetValues());
  EXPECT_EQ(37, pGrid->GetRowCount());
}

class RelatedValues : public Panels {
 protected:
  void Open(const char* pszCode) {
    m_pHost = NewHost<CDefRightChartValue>(40034);
    m_pStock = Stock(0x1101, pszCode);
    ASSERT_TRUE(m_pHost && m_pStock);
    CPtrArray packets;
    CWordArray lengths;
    int nLength = 0;
    // One question yields two packets: the values request as the result and the limits request in
    // the array. Both belong to the test and are freed separately.
    BYTE* p = AskPanel(m_pHost, 40034, m_pStock, &nLength, &packets, &lengths);
    ASSERT_TRUE(p);
    EXPECT_EQ(RELATED_REQUEST_SIZE, nLength);
    WORD wType;
    std::memcpy(&wType, p, 2);
    EXPECT_EQ(RELATED_VALUES_REQUEST, wType);
    ASSERT_EQ(1, packets.GetSize()) << "the limits go with it";
    std::memcpy(&wType, packets[0], 2);
    EXPECT_EQ(RELATED_LIMITS_REQUEST, wType);
    FreeRequestPacket(p);
    FreeRequestPacket(packets[0]);
    m_pGrid = dynamic_cast<CGridFinance*>(m_pHost->GetGrid());
    ASSERT_TRUE(m_pGrid);
  }
  // Delivers a values answer of 68 bytes. Only minutes, volume and trades vary between tests; the
  // turnover of 1e6 and the values at 28 and 36 are the same each time.
  void Answer(INT32 minutes, UINT32 volume, INT32 trades) {
    std::vector<BYTE> b = OwnAnswer(m_pGrid, m_pStock->m_Key, RELATED_VALUES_REQUEST, 68);
    Put(b, 16, minutes);
    Put(b, 20, volume);
    Put(b, 24, float(1e6));
    Put(b, 28, INT32(10000));
    Put(b, 32, trades);
    Put(b, 36, INT32(9900));
    Deliver(m_pGrid, b);
  }
  CString Value(int nRow) { return m_pGrid->GetCellText(nRow, 1); }
  CDefRightChartValue* m_pHost = nullptr;
  CGridFinance* m_pGrid = nullptr;
  StockRecord* m_pStock = nullptr;
};

TEST_F(RelatedValues, NegativeEarningsAndNoMinutesShowThePlaceholder) {
  Open("600519");
  FinanceRecord finance{};
  finance.m_nFlag = 1;
  finance.m_fValues[34] = -0.5f;  // earnings per share (position 35)
  SetFinanceData(&m_pStock->m_Key, finance);
  // The array counts from 0 and the finance positions from 1, hence index 34 for position 35. -0.5
  // is exact in a float, so comparing it with the double for equality holds.
  ASSERT_EQ(-0.5, GetFinanceValue(&finance, FINANCE_EARNINGS_PER_SHARE));
  Answer(0, 200000, 10);
  ASSERT_GE(m_pGrid->GetRowCount(), 18);
  char empty[16];
  // The placeholder is whatever the formatter makes of 0, so the expectations follow the formatter
  // and not a fixed text.
  CKPGridTable::FormatSignedNumber(0, 0, 1, 0, empty, sizeof empty, 0);
  EXPECT_EQ(G("市盈率"), std::string(m_pGrid->GetCellText(2, 0)));
  EXPECT_EQ(empty, std::string(Value(2)));
  // The average per trade: 200000 shares / 10 trades = 20000 shares, which is 200 lots.
  EXPECT_EQ(G("200手"), std::string(Value(7)));
  // The test market's sub-types give no minutes either: no amount per minute.
  ASSERT_EQ(0, GetSubTypeAmountUnit(m_pStock->m_Key.m_wMarketType));
  // The answer brings 0 minutes and the market offers none to use instead, so an amount per minute
  // would divide by zero; the row shows the placeholder.
  EXPECT_EQ(empty, std::string(Value(10)));
}

TEST_F(RelatedValues, AnOlderPushChangesNothingANewerOneCountsATrade) {
  Open("600000");
  Answer(30, 200000, 10);
  ASSERT_TRUE(m_pGrid->GetValues());
  // Builds a quote push that differs only in its cumulative volume, at entry offset 48, and in the
  // requester. The grid tells old from new by that volume.
  auto push = [&](UINT32 volume, INT32 requester = 0) {
    std::vector<BYTE> b(20 + 144, 0);
    RequestHeader h{};
    h.m_wType = 0x0A01;
    h.m_lRequester = requester;
    h.m_nCount = 1;
    std::memcpy(b.data(), &h, sizeof h);
    std::memcpy(b.data() + 20, &m_pStock->m_Key, 8);
    Put(b, 20 + 44, INT32(10100));
    Put(b, 20 + 48, volume);
    Put(b, 20 + 52, float(2e6));
    Deliver(m_pGrid, b);
  };
  // 150000 is below the 200000 already shown, so the push counts as older and leaves trades and
  // volume alone. The next one, 250000, is larger: it adds one trade and replaces volume and
  // price.
  push(150000);
  EXPECT_EQ(10, m_pGrid->GetValues()->trades);
  EXPECT_EQ(200000u, m_pGrid->GetValues()->volume);
  push(250000);
  EXPECT_EQ(11, m_pGrid->GetValues()->trades);
  EXPECT_EQ(250000u, m_pGrid->GetValues()->volume);
  EXPECT_EQ(10100, m_pGrid->GetValues()->price);
  // 300000 would be newer than 250000 and count a trade; the requester 0x0A01 must be checked
  // before the volume.
  push(300000, 0x0A01);
  EXPECT_EQ(11, m_pGrid->GetValues()->trades) << "a big-trade push is no quote";
}

TEST_F(RelatedValues, LimitPricesFillTheFirstTwoRows) {
  Open("600001");
  std::vector<BYTE> b = OwnAnswer(m_pGrid, m_pStock->m_Key, RELATED_LIMITS_REQUEST, 36);
  // The limits answer has a 16-bit count at 16 and one 16-byte entry from 20: the key, then the
  // upper and the lower limit as floats at 28 and 32.
  Put(b, 16, SHORT(1));
  std::memcpy(b.data() + 20, &m_pStock->m_Key, 8);
  Put(b, 28, float(11000));
  Put(b, 32, float(9000));
  Deliver(m_pGrid, b);
  ASSERT_GE(m_pGrid->GetRowCount(), 2);
  EXPECT_EQ(G("涨停价"), std::string(m_pGrid->GetCellText(0, 0)));
  EXPECT_EQ(G("跌停价"), std::string(m_pGrid->GetCellText(1, 0)));
  EXPECT_FALSE(m_pGrid->GetCellText(0, 1).IsEmpty());
}

// ---- Ex-rights ----

TEST(ExRightLines, EventTexts) {
  // The four values are bonus shares, rights shares, rights price and cash, and all but the price
  // are per share. The text speaks of ten shares: 0.3 becomes 送3 and 0.15 becomes 派1.5元, while the
  // rights price of 4.5 stays as it is.
  const float cash[4] = {0.3f, 0, 0, 0.15f};
  EXPECT_EQ(G("24/06/10 10送3 10派1.5元"), std::string(FormatExRightLine(MakeExRightEntry(20240610, cash))));
  const float rights[4] = {0, 0.3f, 4.5f, 0};
  EXPECT_EQ(G("09/01/05 10配3 配价4.5元"), std::string(FormatExRightLine(MakeExRightEntry(20090105, rights))));
}

TEST_F(Panels, TenEventsThenThreeLeaveThreeRows) {
  // The lists must be set up before FindExRightList can give one to fill. The entries are created
  // with new and handed over to the list; the test itself deletes none of them, and the lists are
  // released by FreeExRightData at the end.
  LoadExRightData(nullptr);
  StockRecord* pTen = Stock(0x1101, "600000");
  StockRecord* pThree = Stock(0x1101, "600001");
  ASSERT_TRUE(pTen && pThree);
  for (auto [pStock, n] : {std::pair{pTen, 10}, std::pair{pThree, 3}}) {
    ExRightList* pList = FindExRightList(&pStock->m_Key);
    ASSERT_TRUE(pList);
    for (int i = 0; i < n; ++i) {
      // Entry i is dated i years after 2010 and gives 0.1 * (i + 1) bonus shares. For i = 2 that
      // is 20120101 with 0.3 and cash 0.05, the "10送3 10派0.5元" of the last check.
      const float values[4] = {0.1f * float(i + 1), 0, 0, 0.05f};
      pList->push_back(new ExRightEntry(MakeExRightEntry(20100101 + 10000 * i, values)));
    }
  }
  auto* pHost = NewHost<CDefRightPlacing>(40032);
  ASSERT_TRUE(pHost);
  CKPGridTable* pGrid = pHost->SetStock(pTen);
  ASSERT_TRUE(pGrid);
  EXPECT_EQ(10, pGrid->GetRowCount() - pGrid->GetFixedRowCount());
  // Going from ten events to three checks that the rows left over from the longer list are
  // removed.
  pHost->SetStock(pThree);
  EXPECT_EQ(3, pGrid->GetRowCount() - pGrid->GetFixedRowCount());
  EXPECT_EQ(G("12/01/01 10送3 10派0.5元"), std::string(pGrid->GetCellText(pGrid->GetFixedRowCount() + 2, 0)));
  FreeExRightData(FALSE);
}

// ---- Big orders ----

class BigOrders : public Panels {
 protected:
  void Open() {
    m_pHost = NewHost<CDefMassData>(40033);
    m_pStock = Stock(0x1101, "600000");
    ASSERT_TRUE(m_pHost && m_pStock);
    // The security is set directly because several tests call the grid's BuildRowRequests without
    // going through the host.
    m_pHost->SetStock(m_pStock);
    m_pGrid = dynamic_cast<CGridMassData*>(m_pHost->GetGrid());
    ASSERT_TRUE(m_pGrid);
    // The band is in hundreds of lots: 4 to 8 means 400 lots up to, but not including, 800.
    m_pGrid->SetBand(4, 8);
  }
  struct Trade {
    const char* code;
    UINT32 lots;
    INT32 trades;
  };
  std::vector<BYTE> Answer(const std::vector<Trade>& trades) {
    // The count stands at 144 and 24-byte records follow from 148: minute, key, price, lots and
    // number of trades. Minutes run 10, 11, 12 and so on, so the order of the arguments is also
    // the time order.
    std::vector<BYTE> b = OwnAnswer(m_pGrid, m_pStock->m_Key, BIG_ORDER_REQUEST, 148 + 24 * trades.size());
    Put(b, 144, INT32(trades.size()));
    for (size_t i = 0; i < trades.size(); ++i) {
      const size_t at = 148 + 24 * i;
      Put(b, at, INT32(10 + i));
      StockKey key{};
      key.Set(0x1101, trades[i].code);
      Put(b, at + 4, key);
      Put(b, at + 12, INT32(10000));
      Put(b, at + 16, trades[i].lots);
      Put(b, at + 20, trades[i].trades);
    }
    return b;
  }
  // "(none)" marks a row or column without a value and keeps it apart from a value whose text is
  // empty, which the band test expects for one cell.
  CString SizeOf(int nEntry, UINT nId) {
    const CReportValueMap* pMap = m_pGrid->FindRowValues(const_cast<StockRecord*>(m_pGrid->GetEntry(nEntry)));
    const ReportCellValue* p = pMap ? pMap->Find(nId) : nullptr;
    return p ? p->GetText() : CString("(none)");
  }
  CDefMassData* m_pHost = nullptr;
  CGridMassData* m_pGrid = nullptr;
  StockRecord* m_pStock = nullptr;
};

TEST_F(BigOrders, TheBandKeepsItsLowerBoundAndLeavesItsUpper) {
  Open();
  int nLength = 0;
  BYTE* p = AskPanel(m_pHost, 40033, m_pStock, &nLength);
  ASSERT_TRUE(p);
  EXPECT_EQ(BIG_ORDER_REQUEST_SIZE, nLength);
  FreeRequestPacket(p);
  // 399 falls just below the band and 800 is its excluded upper end. The two 999999 differ: as a
  // trade count it blanks the cell but keeps the row, as a code it names no listed security and
  // drops the row.
  Deliver(m_pGrid, Answer({{"600000", 399, 1}, {"600001", 400, 2}, {"601000", 500, 999999}, {"603000", 800, 3},
                           {"999999", 500, 1}}));
  ASSERT_EQ(2, m_pGrid->GetEntryCount()) << "400 and 500 lots of known securities";
  EXPECT_EQ("+400", std::string(SizeOf(0, 10052)));
  EXPECT_EQ("2", std::string(SizeOf(0, 11006)));
  EXPECT_EQ("", std::string(SizeOf(1, 11006))) << "999999 real trades are not shown";
  EXPECT_EQ(G(" >= 400手 < 800手的大单"), std::string(CDefMassData::BandCaption(4, 8)));
}

TEST_F(BigOrders, RequestsByMarketAndBand) {
  Open();
  int nLength = 0;
  BYTE* p = m_pGrid->BuildRowRequests(nullptr, 1, &nLength, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(p);
  WORD wMarket;
  SHORT n18, nLower, nUpper;
  std::memcpy(&n18, p + 16, 2);
  std::memcpy(&nLower, p + 20, 2);
  std::memcpy(&nUpper, p + 22, 2);
  std::memcpy(&wMarket, p + 156, 2);
  EXPECT_EQ(18, n18);
  EXPECT_EQ(4, nLower);
  EXPECT_EQ(8, nUpper);
  EXPECT_EQ(0x1101, wMarket);
  FreeRequestPacket(p);
  EXPECT_EQ(nullptr, m_pGrid->BuildRowRequests(nullptr, 1, &nLength, 0, nullptr, nullptr, nullptr))
      << "the same market once";
  p = m_pGrid->BuildRowRequests(nullptr, 1, &nLength, 1, nullptr, nullptr, nullptr);
  EXPECT_TRUE(p) << "unless forced";
  FreeRequestPacket(p);
  // A lower bound of 0 is not a valid band, so no request is made even when forced, and the length
  // is set to 0.
  m_pGrid->SetBand(0, 8);
  EXPECT_EQ(nullptr, m_pGrid->BuildRowRequests(nullptr, 1, &nLength, 1, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, nLength);
  // An index's sub-type 0 asks for the market's shares.
  m_pGrid->SetBand(4, 8);
  // The index has market type 0x1100, whose sub-type is 0; the request turns it into 0x1101, the
  // type of the shares.
  m_pHost->SetStock(Stock(0x1100, "1A0001"));
  p = m_pGrid->BuildRowRequests(nullptr, 1, &nLength, 1, nullptr, nullptr, nullptr);
  ASSERT_TRUE(p);
  std::memcpy(&wMarket, p + 156, 2);
  EXPECT_EQ(0x1101, wMarket);
  FreeRequestPacket(p);
}

TEST_F(BigOrders, PushedTradesInSharesShownInHands) {
  Open();
  // Big-trade pushes have their entries from 18, not from 20 as quotes do, and 20 bytes each: key
  // at 0, minute at 10, price at 12, shares at 16.
  std::vector<BYTE> b(18 + 2 * 20, 0);
  RequestHeader h{};
  h.m_wType = 0x0A01;
  h.m_lRequester = 0x0A01;
  h.m_nCount = 2;
  std::memcpy(b.data(), &h, sizeof h);
  StockKey key{};
  key.Set(0x1101, "600001");
  // Pushes count shares where answers count lots: 45000 / 100 = 450 lies within 400 to 800, while
  // 90000 / 100 = 900 does not.
  const UINT32 shares[2] = {45000, 90000};
  for (int i = 0; i < 2; ++i) {
    Put(b, 18 + 20 * i, key);
    Put(b, 18 + 20 * i + 10, SHORT(30 + i));
    Put(b, 18 + 20 * i + 12, INT32(10000));
    Put(b, 18 + 20 * i + 16, shares[i]);
  }
  Deliver(m_pGrid, b);
  ASSERT_EQ(1, m_pGrid->GetEntryCount()) << "900 lots are above the band";
  EXPECT_EQ("450", std::string(SizeOf(0, 10052)).substr(1));
  // A quote push of another requester is not a big trade.
  h.m_lRequester = 7;
  std::memcpy(b.data(), &h, sizeof h);
  Deliver(m_pGrid, b);
  // The first trade would still fit the band, so a count that stays at 1 shows that the requester
  // was checked.
  EXPECT_EQ(1, m_pGrid->GetEntryCount());
}

// Pushed trades join the list where a stable sort of the whole list by minute puts them: behind
// the listed trades of their minute, in either direction, also after a sort by another column.
TEST_F(BigOrders, PushesKeepTheTimeOrderOfAFullSort) {
  Open();
  auto push = [&](std::vector<SHORT> minutes) {
    std::vector<BYTE> b(18 + 20 * minutes.size(), 0);
    RequestHeader h{};
    h.m_wType = 0x0A01;
    h.m_lRequester = 0x0A01;
    h.m_nCount = SHORT(minutes.size());
    std::memcpy(b.data(), &h, sizeof h);
    for (size_t i = 0; i < minutes.size(); ++i) {
      StockKey key{};
      key.Set(0x1101, i % 2 ? "600001" : "600000");
      Put(b, 18 + 20 * i, key);
      Put(b, 18 + 20 * i + 10, minutes[i]);
      Put(b, 18 + 20 * i + 12, INT32(10000));
      // 50000 shares are 500 lots, inside the band, so each pushed trade joins the list and the
      // counts below can be exact.
      Put(b, 18 + 20 * i + 16, UINT32(50000));
    }
    Deliver(m_pGrid, b);
  };
  // The rows against a stable sort of the entries (kept in arrival order) by minute.
  auto expectTimeOrder = [&](bool bAscending, const char* what) {
    std::vector<const CGridMassData::Entry*> want;
    for (const auto& e : m_pGrid->m_entries) want.push_back(&e);
    // The strict comparisons leave trades of one minute in arrival order in both directions.
    // Reversing an ascending list would not do: it would also turn equal minutes round.
    std::stable_sort(want.begin(), want.end(), [&](auto* a, auto* b) {
      return bAscending ? a->minute < b->minute : a->minute > b->minute;
    });
    const CPtrArray& rows = m_pGrid->GetRowStocks();
    const int nFixed = m_pGrid->GetFixedRowCount();
    ASSERT_EQ(INT_PTR(want.size()) + nFixed, rows.GetSize()) << what;
    for (size_t k = 0; k < want.size(); ++k)
      EXPECT_EQ(want[k]->stock.get(), rows[nFixed + INT_PTR(k)]) << what << ": row " << k;
  };
  m_pGrid->SetSortAscending(TRUE);
  // Listed at minutes 10, 11, 12, 13.
  Deliver(m_pGrid, Answer({{"600000", 500, 1}, {"600001", 500, 1}, {"600000", 600, 1}, {"600001", 700, 1}}));
  ASSERT_EQ(4, m_pGrid->GetEntryCount());
  // Unsorted, with minutes before, between, equal to and after the listed ones. The rows must then
  // read 9, 10, 11, 11, 11, 12, 13, 13, 14, with the listed 11 and 13 ahead of the pushed ones.
  push({11, 9, 11, 14, 13});
  ASSERT_EQ(9, m_pGrid->GetEntryCount());
  expectTimeOrder(true, "ascending");
  // The direction changes with no sort asked for in between, so the rows may still stand in
  // ascending order when the next push arrives. Finding a place by minute works only once they
  // match the new direction.
  m_pGrid->SetSortAscending(FALSE);
  push({12, 10});
  expectTimeOrder(false, "the direction turned");
  push({11, 15, 11});
  expectTimeOrder(false, "descending");
  // The rows are now ordered by size, so a place cannot be searched for by minute; the push has to
  // bring back the whole time order first.
  m_pGrid->SortByColumn(10052);
  push({12});
  expectTimeOrder(false, "after a sort by size");
}

TEST(MassBand, ValidRangeAndItsMessages) {
  const struct {
    int lower, upper, want;
  } cases[] = {{4, 30000, 0}, {4, 8, 0}, {3, 8, 2}, {4, 30001, 2}, {5, 5, 1}, {5, 2, 1}, {0, 3, 2}};
  // Both limits are included: 4 and 30000 pass, 3 and 30001 give 2. Equal bounds count as out of
  // order, and {5, 2} gives 1 although 2 is also below 4.
  for (const auto& c : cases) {
    CString message;
    EXPECT_EQ(c.want, CheckMassBand(c.lower, c.upper, &message)) << c.lower << "-" << c.upper;
    const char* want = c.want == 1 ? "您设置的区间不是有效区间，右区间必须大于左区间！"
                       : c.want == 2 ? "您设置的区间不是有效区间，有效区间为：〔4 - 30000 百手〕"
                                     : nullptr;
    if (want) {
      EXPECT_EQ(G(want), std::string(message));
    }
  }
}

TEST_F(Panels, TheBigOrderWindowIsOneAndAppliesOnlyAChangedValidBand) {
  CWinApp* pApp = AfxGetApp();
  ASSERT_TRUE(pApp);
  // The window takes its band from the profile when it opens, so the values must be written before
  // that.
  pApp->WriteProfileInt("UserData", "MassClassBegin", 4);
  pApp->WriteProfileInt("UserData", "MassClassEnd", 8);
  CDlgMassData* pWindow = OpenMassDataWindow(m_pView);
  ASSERT_TRUE(pWindow);
  EXPECT_EQ(pWindow, OpenMassDataWindow(m_pView)) << "the one window";
  EXPECT_EQ(4, pWindow->m_nLower);
  // Unchanged: nothing is written.
  pApp->WriteProfileInt("UserData", "MassClassBegin", 77);
  pWindow->OnApply();
  EXPECT_EQ(77u, pApp->GetProfileInt("UserData", "MassClassBegin", 0));
  // An invalid band: the message, the grid's band back in the edits.
  pWindow->SetDlgItemText(CDlgMassData::IDC_LOWER, "5");
  pWindow->SetDlgItemText(CDlgMassData::IDC_UPPER, "2");
  pWindow->OnApply();
  ASSERT_EQ(1u, Messages().size());
  // The edits held 5 and 2; 4 shows that the refused input was replaced by the grid's band, and
  // the marker in the profile is still untouched.
  EXPECT_EQ(4, pWindow->m_nLower);
  EXPECT_EQ(77u, pApp->GetProfileInt("UserData", "MassClassBegin", 0));
  // A valid change is stored.
  pWindow->SetDlgItemText(CDlgMassData::IDC_LOWER, "5");
  pWindow->SetDlgItemText(CDlgMassData::IDC_UPPER, "9");
  pWindow->OnApply();
  EXPECT_EQ(5, pWindow->m_grid.GetLower());
  EXPECT_EQ(5u, pApp->GetProfileInt("UserData", "MassClassBegin", 0));
  EXPECT_EQ(9u, pApp->GetProfileInt("UserData", "MassClassEnd", 0));
  pWindow->DestroyWindow();
  EXPECT_EQ(nullptr, GetMassDataWindow());
  // Profile values outlast the test, so the band is put back for whatever reads it next.
  pApp->WriteProfileInt("UserData", "MassClassBegin", 4);
  pApp->WriteProfileInt("UserData", "MassClassEnd", 8);
}

TEST_F(Panels, TheBigOrderWindowOpensFromItsPageCommand) {
  m_pView->SendMessage(WM_COMMAND, 28408, 0);
  CDlgMassData* pWindow = GetMassDataWindow();
  ASSERT_TRUE(pWindow);
  EXPECT_TRUE(::IsWindow(pWindow->m_grid.GetSafeHwnd()));
  pWindow->SendMessage(WM_COMMAND, IDOK, 0);
  // The queue is emptied before the check, so a window whose end is completed by a posted message
  // is gone as well.
  PumpUntilIdle();
  EXPECT_EQ(nullptr, GetMassDataWindow()) << "closing ends the window";
}

// The level settings dialog binds only its two edits: the band is shown, a band out of order
// is refused with its message and the dialog stays, a valid one reaches the caller's pair.
TEST_F(Panels, TheLevelSettingsDialogShowsAndReturnsItsBand) {
  std::vector<std::string> shown;
  // The steps act on the open dialog one after the other while DoModal waits. The first enters 9
  // and 6, which is refused; the second runs because the dialog is still open.
  ScriptedOwner owner({
      [&](HWND d) {
        char lower[16] = "", upper[16] = "";
        GetDlgItemText(d, CDlgMassSetting::IDC_LOWER, lower, sizeof lower);
        GetDlgItemText(d, CDlgMassSetting::IDC_UPPER, upper, sizeof upper);
        shown = {lower, upper};
        SetDlgItemText(d, CDlgMassSetting::IDC_LOWER, "9");
        SetDlgItemText(d, CDlgMassSetting::IDC_UPPER, "6");
        SendMessage(d, WM_COMMAND, IDOK, 0);
      },
      [&](HWND d) {
        EXPECT_TRUE(::IsWindowVisible(d)) << "a refused band keeps the dialog";
        // Only the upper edit changes, so the accepted 9 to 12 also shows that the refusal left
        // the 9 in the lower edit.
        SetDlgItemText(d, CDlgMassSetting::IDC_UPPER, "12");
        SendMessage(d, WM_COMMAND, IDOK, 0);
      },
  });
  SHORT band[2] = {4, 8};
  CDlgMassSetting dlg(CWnd::FromHandle(owner.hwnd()));
  dlg.m_nLower = band[0];
  dlg.m_nUpper = band[1];
  // The shown band comes from m_nLower and m_nUpper, the accepted one is written through this
  // pointer, so the array must outlive DoModal.
  dlg.m_pTarget = band;
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ((std::vector<std::string>{"4", "8"}), shown);
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ(G("您设置的区间不是有效区间，右区间必须大于左区间！"), Messages()[0]);
  EXPECT_EQ(9, band[0]);
  EXPECT_EQ(12, band[1]);
}

}  // namespace
