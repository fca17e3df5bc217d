// The trading bar and its container: the records traded through "DRUMVEX", with a recording
// window in place of the container library's window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ShellFixture.h"
#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarInfoXiaDan.h"
#include "core/files/BazmotLoader.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// The container's window: keeps every record and character it gets.
class CRecordingContainer : public CWnd {
 public:
  // The kind and count are copied out of the first eight bytes for easy checks; bytes keeps the
  // whole record with that head, so the first entry starts at bytes[8].
  struct Record {
    INT32 kind, count;
    std::vector<BYTE> bytes;
  };
  std::vector<Record> m_records;
  std::vector<UINT> m_chars;

 protected:
  // The registered message carries a record's length in wParam and its address in lParam. The
  // bytes are copied because the tests look at them after the send has returned, when the sender's
  // buffer may be gone. A record shorter than its eight-byte head isn't kept and goes to the base
  // class like other messages.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgDrumvex && lParam && wParam >= 8) {
      const auto* p = reinterpret_cast<const BYTE*>(lParam);
      Record r{};
      std::memcpy(&r.kind, p, 4);
      std::memcpy(&r.count, p + 4, 4);
      r.bytes.assign(p, p + wParam);
      m_records.push_back(r);
      return 0;
    }
    if (message == WM_CHAR) m_chars.push_back(UINT(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Puts a market of one sub type in place of whatever was registered under wType. Each code also
// serves as the record's name, and the index given to AddStockToIndexes is the record's position
// in the array, so the array must be sized before the loop fills it.
void AddTradingMarket(WORD wType, WORD wSubType, const std::vector<const char*>& codes) {
  RemoveMarketInfo(wType);
  auto* m = new MarketInfo(wType);
  m->m_nSubTypeCount = 1;
  MarketSubType& sub = m->m_SubTypes[0];
  sub.m_wType = wSubType;
  sub.m_nStockCount = SHORT(codes.size());
  sub.m_nPriceUnit = 1000;
  m->ResizeStockArray(WORD(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    StockRecord* r = m->GetStockAt(int(i));
    r->m_Key.Set(wSubType, codes[i]);
    std::strncpy(r->m_szName, codes[i], sizeof r->m_szName);
    m->AddStockToIndexes(r->GetCode(), r->m_szName, "", int(i));
  }
  AddMarketInfo(m);
}

// A container request of a kind naming codes; nClaimed replaces the count when not -1.
std::vector<BYTE> ListRequest(INT32 nKind, const std::vector<const char*>& codes, INT32 nClaimed = -1) {
  // An eight-byte head of kind and count, then eight bytes for each key: three codes make 8 + 3 *
  // 8 = 32 bytes. A claimed count changes only the head, never the size, which is how a test gets
  // a count larger than its data.
  std::vector<BYTE> r(8 + codes.size() * 8, 0);
  const INT32 n = nClaimed >= 0 ? nClaimed : INT32(codes.size());
  std::memcpy(&r[0], &nKind, 4);
  std::memcpy(&r[4], &n, 4);
  for (size_t i = 0; i < codes.size(); ++i) {
    StockKey key;
    // Each key carries the sub type the fixture registers, so a code such as 999999 is unknown by
    // its code alone.
    key.Set(0x1101, codes[i]);
    std::memcpy(&r[8 + i * 8], &key, 8);
  }
  return r;
}

// An answer of a type with n entries of a size (count at 16: 16 bits for 0x0201).
std::vector<BYTE> Answer(WORD wType, BYTE cSequence, INT32 lRequester, int nEntries, int nEntrySize, INT32 nClaimed = -1) {
  // Twenty bytes of head, then the entries, which keep the 0x5A fill: one entry of 144 makes 164
  // bytes.
  std::vector<BYTE> a(20 + size_t(nEntries) * size_t(nEntrySize), 0x5A);
  RequestHeader h{};
  h.m_wType = wType;
  h.m_cSequence = cSequence;
  h.m_lRequester = lRequester;
  std::memcpy(a.data(), &h, 16);
  const INT32 n = nClaimed >= 0 ? nClaimed : nEntries;
  if (wType == 0x0201) {
    const WORD w = WORD(n);
    std::memcpy(&a[16], &w, 2);
    // The 16-bit count leaves two bytes of the head with the fill; they are cleared so that a
    // count of 1 would not read as 0x5A5A0001 if taken as 32 bits.
    a[18] = a[19] = 0;
  } else {
    std::memcpy(&a[16], &n, 4);
  }
  return a;
}

// Sets a real trading bar between two ends the test controls: Drumvex plays the container asking
// the bar, Deliver plays the connection answering it, and m_container keeps what the bar sends on.
// The sends are synchronous, so a test can check the records as soon as a call returns.
class TradingBarTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AddTradingMarket(0x1100, 0x1101, {"600000", "600001"});
    MakeMainFrame();
    m_pPage = OpenPage("trading");
    m_container.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), m_pFrame, 1);
    // The bar's records go to the window in this global, so the recording window stands here for
    // the length of the test.
    g_hBazmotContainer = m_container.GetSafeHwnd();
    m_pBar = dynamic_cast<CDlgToolBarInfoXiaDan*>(GetOrCreateDialogBar(&m_pFrame->m_DialogBars, m_pFrame, nullptr, BAR_TRADING));
    ASSERT_TRUE(m_pBar);
  }
  void TearDown() override {
    // The bar's batch waits for the dispatcher's timer with pointers into this test's market:
    // it goes out before the next test replaces the market.
    ::Sleep(kDispatchDelay + 50);
    // Sleep only lets the time pass; the due timer runs when the messages are pumped.
    PumpUntilIdle();
    g_hBazmotContainer = nullptr;
    m_container.DestroyWindow();
    ShellTest::TearDown();
  }
  LRESULT Drumvex(const std::vector<BYTE>& r) {
    return m_pBar->SendMessage(g_nMsgDrumvex, r.size(), reinterpret_cast<LPARAM>(r.data()));
  }
  // Hands the bar an answer that has fully arrived, with done equal to total. The notification and
  // its data stay with the caller and need to live only until SendMessage returns.
  void Deliver(const std::vector<BYTE>& a) {
    CommNotify notify{};
    notify.size = 36;
    notify.code = COMM_COMPLETE;
    notify.data = a.data();
    notify.done = DWORD(a.size());
    notify.total = DWORD(a.size());
    m_pBar->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notify));
  }

  CRecordingPageFrame* m_pPage = nullptr;
  CRecordingContainer m_container;
  CDlgToolBarInfoXiaDan* m_pBar = nullptr;
};

TEST_F(TradingBarTest, ListRequestSendsTheKnownSecuritiesAndAsksForThem) {
  EXPECT_EQ(0, Drumvex(ListRequest(DRUMVEX_LIST_A, {"600000", "999999", "600001"})));
  ASSERT_EQ(1u, m_container.m_records.size());
  const auto& r = m_container.m_records[0];
  EXPECT_EQ(DRUMVEX_STOCKS, r.kind);
  EXPECT_EQ(2, r.count);
  // Two entries of 52 bytes follow the head, 112 bytes in all. A key sits four bytes into its
  // entry, so the second one is at 8 + 52 + 4 = 64.
  ASSERT_EQ(8u + 2 * 52, r.bytes.size());
  StockKey second;
  std::memcpy(&second, &r.bytes[8 + 52 + 4], 8);
  EXPECT_EQ(0x1101, second.m_wMarketType);
  ASSERT_EQ(2, m_pBar->m_listA.GetSize());
  int nLength = 0;
  BYTE* p = m_pBar->BuildListRequest(m_pBar->m_listA, &nLength);
  EXPECT_EQ(20 + 2 * 8, nLength);
  RequestHeader h{};
  std::memcpy(&h, p, 20);
  EXPECT_EQ(0x0207, h.m_wType);
  EXPECT_EQ(2, h.m_nCount);
  // The header has one byte for the sequence, so only the low byte of the batch number can be
  // compared.
  EXPECT_EQ(BYTE(m_pBar->m_dwBatch), h.m_cSequence);
  FreeRequestPacket(p);
  // No futures among them: no 0x0209 request.
  EXPECT_EQ(nullptr, m_pBar->BuildFuturesListRequest(&nLength));
  CArray<StockKey, StockKey&> keys;
  m_pBar->CollectTradingBarKeys(keys);
  EXPECT_EQ(2, keys.GetSize());

  // A count beyond the record's bytes reads what is there.
  m_container.m_records.clear();
  // The record is 16 bytes long and claims 100000 keys; the one key present is found and sent back
  // with a count of 1.
  Drumvex(ListRequest(DRUMVEX_LIST_B, {"600000"}, 100000));
  ASSERT_EQ(1u, m_container.m_records.size());
  EXPECT_EQ(1, m_container.m_records[0].count);
  EXPECT_EQ(1, m_pBar->m_listB.GetSize());
}

// A page refresh gathers the requests of the shown bar's last list under the bar's batch, so
// that their answers reach the container; a hidden bar asks for nothing.
TEST_F(TradingBarTest, APageRefreshAsksForTheShownBarsLastList) {
  Drumvex(ListRequest(DRUMVEX_LIST_A, {"600000", "600001"}));
  Drumvex(ListRequest(DRUMVEX_LIST_B, {"600001"}));
  // A window counts as visible only when its parents are too, so the frame has to be shown as well
  // as the bar.
  m_pFrame->ShowWindow(SW_SHOW);
  m_pFrame->ShowControlBar(m_pBar, TRUE, FALSE);
  ASSERT_TRUE(m_pBar->IsWindowVisible());
  // Other requests may be gathered with the bar's, so they are told apart by requester. The header
  // is copied before its packet is freed, and every packet is freed, whoever it belongs to.
  auto barRequests = [&] {
    CPtrArray packets, stocks;
    CWordArray lengths;
    m_pPage->CollectRequests(&packets, nullptr, &stocks, &lengths);
    std::vector<RequestHeader> found;
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
      RequestHeader h{};
      std::memcpy(&h, packets[i], sizeof h);
      if (h.m_lRequester == kTradingBarRequester) found.push_back(h);
      FreeRequestPacket(packets[i]);
    }
    EXPECT_EQ(packets.GetSize(), lengths.GetSize());
    return found;
  };
  const std::vector<RequestHeader> shown = barRequests();
  ASSERT_EQ(2u, shown.size());
  for (const RequestHeader& h : shown) {
    EXPECT_EQ(BYTE(m_pBar->m_dwBatch), h.m_cSequence);
    // List A holds two codes and list B one, so the count shows which list was asked for.
    EXPECT_EQ(1, h.m_nCount) << "list B, the container's last list";
  }
  EXPECT_EQ(0x0201, shown[0].m_wType);
  EXPECT_EQ(0x0207, shown[1].m_wType);
  m_pFrame->ShowControlBar(m_pBar, FALSE, FALSE);
  EXPECT_TRUE(barRequests().empty());
}

TEST_F(TradingBarTest, RelaysOnlyItsOwnBatchAndEveryQuotePush) {
  Drumvex(ListRequest(DRUMVEX_LIST_A, {"600000"}));
  m_container.m_records.clear();
  const BYTE seq = BYTE(m_pBar->m_dwBatch);
  // The cast wraps 255 to 0, so this sequence differs from the bar's whatever the batch number is.
  Deliver(Answer(0x0201, BYTE(seq + 1), kTradingBarRequester, 1, 144));  // another batch
  Deliver(Answer(0x0201, seq, 77, 1, 144));                              // another requester
  EXPECT_TRUE(m_container.m_records.empty());
  Deliver(Answer(0x0201, seq, kTradingBarRequester, 1, 144));
  ASSERT_EQ(1u, m_container.m_records.size());
  EXPECT_EQ(DRUMVEX_LIST_A, m_container.m_records[0].kind);  // the container's last request kind
  // The answer's 20-byte head is replaced by the record's eight-byte one, and the 144 bytes of the
  // entry follow.
  EXPECT_EQ(8u + 144, m_container.m_records[0].bytes.size());

  // Only 0x0A01 takes the kind of the container's last request, here list A; the other types have
  // a fixed kind. The entry size sets the record's length: two entries of 88 make 8 + 176 = 184
  // bytes.
  struct Case {
    WORD type;
    INT32 kind;
    int entry;
  } cases[] = {{0x0A01, DRUMVEX_LIST_A, 144}, {0x0A0A, DRUMVEX_PUSH, 88}, {0x0207, DRUMVEX_LISTS, 16},
               {0x0209, DRUMVEX_PUSH, 88}};
  for (const Case& c : cases) {
    m_container.m_records.clear();
    Deliver(Answer(c.type, seq, kTradingBarRequester, 2, c.entry));
    ASSERT_EQ(1u, m_container.m_records.size()) << c.type;
    EXPECT_EQ(c.kind, m_container.m_records[0].kind);
    EXPECT_EQ(2, m_container.m_records[0].count);
    EXPECT_EQ(size_t(8 + 2 * c.entry), m_container.m_records[0].bytes.size());
    // A count past the answer's bytes: only the entries that are there go on.
    m_container.m_records.clear();
    Deliver(Answer(c.type, seq, kTradingBarRequester, 1, c.entry, 5000));
    ASSERT_EQ(1u, m_container.m_records.size()) << c.type;
    EXPECT_EQ(1, m_container.m_records[0].count);
  }
  // A quote push from anybody, even unasked; none without entries.
  m_container.m_records.clear();
  // Sequence and requester are both 0 here, so the push gets through by its type alone. The second
  // one has no entries and adds no record, which leaves the total at 1.
  Deliver(Answer(0x0A01, 0, 0, 1, 144));
  Deliver(Answer(0x0A01, 0, 0, 0, 144));
  EXPECT_EQ(1u, m_container.m_records.size());
}

TEST_F(TradingBarTest, DropSendsTheSecurityAndPressesEnter) {
  DragData drag;
  drag.command = 1;
  StockKey key;
  key.Set(0x1101, "600001");
  drag.SetData(&key);
  EXPECT_EQ(1, m_pBar->SendMessage(g_nMsgCompileDragData, 1, reinterpret_cast<LPARAM>(&drag)));
  ASSERT_EQ(1u, m_container.m_records.size());
  EXPECT_EQ(DRUMVEX_DROP, m_container.m_records[0].kind);
  EXPECT_EQ(1, m_container.m_records[0].count);
  StockKey sent;
  // As in the list of securities, the key starts four bytes into the entry, after the eight-byte
  // head.
  std::memcpy(&sent, &m_container.m_records[0].bytes[8 + 4], 8);
  EXPECT_EQ(0, std::memcmp(&sent, &key, 8));
  ASSERT_EQ(1u, m_container.m_chars.size());
  // 13 is the carriage return, the character of the Enter key.
  EXPECT_EQ(13u, m_container.m_chars[0]);
  ASSERT_TRUE(m_pPage->m_pLastDrag);  // the page got the drop too

  // 0xD10 hands the first 61 bytes of the record to the container.
  m_container.m_records.clear();
  m_pBar->SendMessage(g_nMsgCompileDragData, 0xD10, reinterpret_cast<LPARAM>(&drag));
  ASSERT_EQ(1u, m_container.m_records.size());
  EXPECT_EQ(DRUMVEX_DRAG, m_container.m_records[0].kind);
  // The eight-byte head and the 61 bytes of drag data.
  EXPECT_EQ(69u, m_container.m_records[0].bytes.size());
}

// The outside library bound as the program binds it: its container is made in the bar, asks
// for its securities and gets the ones found.
TEST_F(TradingBarTest, TheOutsideLibrarysContainerAsksAndIsAnswered) {
  const char* const kPath = QUELBO_BINARY_DIR "/bin/standin-bazmot/libBazmot.so";
  BazmotLoader loader;
  ASSERT_TRUE(loader.Load(kPath));
  // The exports report what the loader's container has kept, so this handle has to reach the same
  // loaded module. It has its own FreeLibrary at the end.
  HMODULE hLibrary = ::LoadLibrary(kPath);
  ASSERT_TRUE(hLibrary);
  using AskFn = LRESULT (*)(const void*, INT32);
  using CountFn = int (*)();
  using FieldFn = INT32 (*)(int);
  auto ask = reinterpret_cast<AskFn>(::GetProcAddress(hLibrary, "StandInBazmotAskListA"));
  auto kept = reinterpret_cast<CountFn>(::GetProcAddress(hLibrary, "StandInBazmotKeptCount"));
  auto kind = reinterpret_cast<FieldFn>(::GetProcAddress(hLibrary, "StandInBazmotKeptKind"));
  auto records = reinterpret_cast<FieldFn>(::GetProcAddress(hLibrary, "StandInBazmotKeptRecords"));
  ASSERT_TRUE(ask && kept && kind && records);
  HWND hContainer = loader.CreateContainer(m_pBar->GetSafeHwnd());
  ASSERT_TRUE(::IsWindow(hContainer));
  EXPECT_EQ(m_pBar->GetSafeHwnd(), ::GetParent(hContainer));
  // From here the bar answers the library's container and not the recording window.
  g_hBazmotContainer = hContainer;

  StockKey keys[3];
  keys[0].Set(0x1101, "600000");
  keys[1].Set(0x1101, "999999");
  keys[2].Set(0x1101, "600001");
  EXPECT_EQ(0, ask(keys, 3));
  ASSERT_EQ(1, kept());
  EXPECT_EQ(DRUMVEX_STOCKS, kind(0));
  EXPECT_EQ(2, records(0)) << "the unknown code left out";
  EXPECT_EQ(2, m_pBar->m_listA.GetSize());
  ::DestroyWindow(hContainer);
  // The library's container is gone, so the global goes back to a live window until TearDown
  // clears it.
  g_hBazmotContainer = m_container.GetSafeHwnd();
  ::FreeLibrary(hLibrary);
}

TEST_F(TradingBarTest, TradePageOfAnUnknownCodeDoesNothing) {
  std::vector<BYTE> r(16, 0);
  const INT32 kind = DRUMVEX_TRADE_PAGE;
  std::memcpy(&r[0], &kind, 4);
  // The code fills the last six bytes of the record; the count and the two bytes before the code
  // stay zero.
  std::memcpy(&r[10], "999999", 6);
  m_pPage->m_commands.clear();
  const size_t nBefore = ReceivedMessages().size();
  EXPECT_EQ(0, Drumvex(r));
  EXPECT_EQ(nBefore, ReceivedMessages().size());
  EXPECT_TRUE(m_container.m_records.empty());
  // Short and unknown records are ignored.
  EXPECT_EQ(0, Drumvex(std::vector<BYTE>{1, 0}));
  // A full head with no entries: it is long enough to be read, so it is the kind, 99, that gets it
  // ignored. The two-byte record before it is too short to hold a kind.
  std::vector<BYTE> unknown(8, 0);
  unknown[0] = 99;
  EXPECT_EQ(0, Drumvex(unknown));
}

}  // namespace
