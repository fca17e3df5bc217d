/*
 * Checks how market-initialisation packets become the security list. The helpers assemble a packet
 * byte by byte; most tests apply it directly on the test's thread, and the last two queue packets
 * for the worker thread and follow it through a hook. Results are read from the process-wide
 * market list, the files saved in InitDat and the run log. Since these outlive a test, the fixture
 * empties them before each one and loads a small pinyin table that the expected initials depend
 * on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"
#include "core/securities/MarketInitWorker.h"
#include "core/base/Paths.h"
#include "core/securities/PinyinTable.h"
#include "core/securities/StockManager.h"

namespace {

using I = Installation;

struct Entry {
  const char* code;
  const char* name;  // UTF-8 here
  INT32 close;
};

// Appends the value's bytes as they lie in memory, so the order of the calls and the exact type of
// each argument set the packet's layout. That is why the callers cast counts to SHORT and the
// checksum to DWORD.
template <class T>
void Put(std::string& s, T v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// One market block: `nSub` sub-types of the block's type, the last covering every entry.
std::string Block(const char* name, WORD type, int nSub, const std::vector<Entry>& entries, INT32 date = 20261211,
                  int nCovered = -1) {
  std::string b(20, '\0');
  const std::string g = Gbk(name);
  // The name field is 20 bytes, zero-filled; a longer name is cut and then has no terminating
  // zero.
  std::memcpy(b.data(), g.data(), std::min<size_t>(g.size(), 20));
  Put(b, type);
  Put(b, (SHORT)nSub);
  Put(b, date);
  Put(b, (DWORD)0xC0DE);
  for (int i = 0; i < nSub; ++i) {
    MarketSubType st{};
    std::snprintf(st.m_szName, sizeof st.m_szName, "  sub%d  ", i);
    // The mask keeps the sub-types within the block's group when there are many: for type 0x1100,
    // place 16 gets 0x1100 again instead of 0x1110.
    st.m_wType = (WORD)(type + (i & 0xF));
    st.m_nFirstIndex = 0;
    // Sub-types before the last cover nothing. A negative nCovered stands for all entries; a
    // smaller number leaves the later entries in the packet but outside every sub-type.
    st.m_nStockCount = (SHORT)(i == nSub - 1 ? (nCovered < 0 ? (int)entries.size() : nCovered) : 0);
    Put(b, st);
  }
  Put(b, (SHORT)entries.size());
  Put(b, (SHORT)0);
  for (const Entry& e : entries) {
    InitStockEntry x{};
    const std::string n = Gbk(e.name);
    std::memcpy(x.m_szName, n.data(), std::min<size_t>(n.size(), 16));
    x.m_Key.Set(type, e.code);
    x.m_lPrevClose = e.close;
    x.m_dwAvgVolume = 500;
    Put(b, x);
  }
  return b;
}

// The block count comes from the vector, so a packet that should lie about its content has to be
// altered afterwards, as the cut-short case does. The option decides whether the log calls the
// packet requested (0) or pushed (3).
std::string Packet(const std::vector<std::string>& blocks, WORD option = 0) {
  RequestHeader h{};
  h.m_wType = INIT_PACKET_TYPE;
  h.m_nCount = (SHORT)blocks.size();
  h.m_wOption = option;
  std::string p;
  Put(p, h);
  for (const auto& b : blocks) p += b;
  return p;
}

// Returns the number of markets applied, which may be fewer than the packet holds, or -1 when the
// packet itself is refused.
int Apply(const std::string& p) { return ApplyInitPacket(reinterpret_cast<const BYTE*>(p.data()), (int)p.size()); }

std::string LastLog() { return I::Read("Setting/runlog.dat"); }

class MarketInitWorkerTest : public testing::Test {
 protected:
  // The initials are made from the table loaded here, so it must be in place before a packet is
  // applied. It knows only the four characters of 中国平安, enough for ZGPA. InitDat is removed so
  // that a file found later was saved by the test itself.
  void SetUp() override {
    FreeAllMarketInfos();
    I::Write("Setting/pyjc.dat", Gbk("[G]\r\nG=国\r\n[P]\r\nP=平\r\n[A]\r\nA=安\r\n[Z]\r\nZ=中\r\n"));
    LoadPinyinTable();
    std::filesystem::remove_all(I::Path("InitDat"));
    I::Write("Setting/runlog.dat", "");
  }
  void TearDown() override {
    FreeAllMarketInfos();
    ClearPinyinTable();
  }
};

const std::vector<Entry> kShanghai = {{"600000", "浦发银行", 1000}, {"601318", "中国平安", 4500}};
const std::vector<Entry> kShenzhen = {{"000001", "平安银行", 1200}};

TEST_F(MarketInitWorkerTest, RequestedPacketFillsListSavesFilesAndLogs) {
  EXPECT_EQ(Apply(Packet({Block("上海", 0x1100, 2, kShanghai), Block("深圳", 0x1200, 1, kShenzhen)})), 2);
  StockKey k;
  k.Set(0x1100, "601318");
  StockRecord* r = FindStockByCode(&k, FALSE);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r->m_szPinyin, 4), "ZGPA");
  INT32 close = r->m_lPrevClose;
  EXPECT_EQ(close, 4500);
  // Lower-case letters find the initials stored in upper case.
  EXPECT_NE(FindStock("zgpa", 0x1100, FIND_BY_PINYIN | FIND_NO_DEFAULT, FALSE), nullptr);
  // Files are named after the market type in decimal: 0x1100 is 4352 and 0x1200 is 4608.
  EXPECT_TRUE(std::filesystem::exists(I::Path("InitDat/4352.int")));
  EXPECT_TRUE(std::filesystem::exists(I::Path("InitDat/4608.int")));
  const std::string log = LastLog();
  EXPECT_NE(log.find(Gbk("收到==请求初始化包==市场个数：2 -包含市场:上海(1100)")), std::string::npos) << log;
  EXPECT_NE(log.find(Gbk("市场2:深圳(1200), Date:20261211, Count:1, CRC:c0de")), std::string::npos);
  EXPECT_NE(log.find(Gbk("当前包初始化==全部==成功!")), std::string::npos);
}

// Every market of a packet gets the sub-type commands of its group, the ones after the group's
// first block too (a first start knows no market before the packet), numbered on from market to
// market in the table's order.
TEST_F(MarketInitWorkerTest, EveryMarketOfAPacketGetsItsSubTypeCommands) {
  const std::vector<Entry> kDalian = {{"A2701", "豆一2701", 4000}};
  const std::vector<Entry> kIndex = {{"IF2701", "沪深2701", 3500}};
  ASSERT_EQ(Apply(Packet({Block("大连期货", 0x4100, 1, kDalian), Block("股指期货", 0x4500, 2, kIndex)})), 2);
  std::vector<int> ids;
  for (WORD type : {WORD(0x4100), WORD(0x4500)}) {
    const MarketInfo* pMarket = GetMarketInfo(type);
    ASSERT_NE(pMarket, nullptr);
    for (int i = 0; i < pMarket->m_nSubTypeCount; ++i) {
      EXPECT_GT(pMarket->m_nCommandIds[i], 0) << std::hex << type << " place " << i;
      ids.push_back(pMarket->m_nCommandIds[i]);
    }
  }
  // Sorted because the numbers follow the table's order, which need not be the order of the loop
  // above. One sub-type and two make three numbers, without a gap or a repeat.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{26576, 26577, 26578}));
}

TEST_F(MarketInitWorkerTest, RefusedBlocksAreSteppedOver) {
  struct Case {
    const char* what;
    std::string packet;
    int applied;
    const char* log;
  } cases[] = {
      {"60 sub-types refused, next applied",
       Packet({Block("上海", 0x1100, 60, kShanghai), Block("深圳", 0x1200, 1, kShenzhen)}, 3), 1,
       "当前包初始化--部分(1/2)--成功!"},
      {"59 accepted", Packet({Block("上海", 0x1100, 59, kShanghai)}, 3), 1, "收到==主推初始化包"},
      {"date 0 refused", Packet({Block("深圳", 0x1200, 1, kShenzhen, 0)}), 0, "部分(0/1)"},
      {"no blocks", Packet({}) + "pad", -1, "非法初始化包"},
      {"cut short", Packet({Block("上海", 0x1100, 1, kShanghai)}).substr(0, 100), 0, "部分(0/1)"},
  };
  // The cases run on one list, without a reset between them; only the log is emptied, so that each
  // message belongs to its own packet.
  for (const Case& c : cases) {
    I::Write("Setting/runlog.dat", "");
    EXPECT_EQ(Apply(c.packet), c.applied) << c.what;
    EXPECT_NE(LastLog().find(Gbk(c.log)), std::string::npos) << c.what;
  }
  StockKey k;
  k.Set(0x1200, "000001");
  // The security from the first case is still there, although a later block for the same market
  // was refused for its date 0.
  EXPECT_NE(FindStockByCode(&k, FALSE), nullptr);
}

TEST_F(MarketInitWorkerTest, RefreshReusesRecordsAndAppliesOnlyCoveredEntries) {
  Apply(Packet({Block("上海", 0x1100, 1, kShanghai)}));
  StockKey k;
  k.Set(0x1100, "601318");
  StockRecord* before = FindStockByCode(&k, FALSE);
  ASSERT_NE(before, nullptr);
  // Two entries sent, the sub-types cover one: only 601318 is applied, in first place.
  Apply(Packet({Block("上海", 0x1100, 1, {{"601318", "中国平安", 4600}, {"600036", "招商银行", 10}}, 20261212, 1)}));
  // The same pointer must come back: a refresh updates the record in place, so pointers held
  // elsewhere keep working.
  EXPECT_EQ(FindStockByCode(&k, FALSE), before);
  INT32 close = before->m_lPrevClose;
  EXPECT_EQ(close, 4600);
  MarketInfo* m = GetMarketInfo(0x1100);
  // 601318 was second in the first packet; its place follows the latest one.
  EXPECT_EQ(m->GetStockAt(0), before);
  StockKey k2;
  k2.Set(0x1100, "600036");
  EXPECT_EQ(FindStockByCode(&k2, FALSE), nullptr);
}

TEST_F(MarketInitWorkerTest, RestartRestoresTheListFromSavedFiles) {
  Apply(Packet({Block("上海", 0x1100, 2, kShanghai), Block("外汇", 0x8100, 1, {{"USDCNY", "美元", 7}})}));
  // The type is written as a signed 16-bit number: 0x8100 is 33024, and 33024 - 65536 gives
  // -32512.
  EXPECT_TRUE(std::filesystem::exists(I::Path("InitDat/-32512.int")));
  // Emptying the list in memory while the files stay stands in for a restart of the program.
  FreeAllMarketInfos();
  // An unreadable file under Shenzhen's name must neither stop the other markets from loading nor
  // be rewritten, which the size compared below would show.
  I::Write("InitDat/4608.int", std::string("\x01\x02\x03\x04garbage-of-another-version", 30));
  const auto sizeBefore = std::filesystem::file_size(I::Path("InitDat/4608.int"));
  ReadStockByFile("");
  StockKey k;
  k.Set(0x1100, "601318");
  StockRecord* r = FindStockByCode(&k, FALSE);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r->m_szPinyin, 4), "ZGPA");
  k.Set(0x8100, "USDCNY");
  EXPECT_NE(FindStockByCode(&k, FALSE), nullptr);
  EXPECT_EQ(std::filesystem::file_size(I::Path("InitDat/4608.int")), sizeBefore);  // left alone
  const DWORD dwDate = GetMarketInfo(0x1100)->m_dwDate;
  EXPECT_EQ(dwDate, 20261211u);
}

// Atomic because the hook raises it on the worker's thread while the test polls it.
std::atomic<int> g_workerApplied{0};

TEST_F(MarketInitWorkerTest, WorkerTakesQueuedPackets) {
  SetInitPacketAppliedHook([] { ++g_workerApplied; });
  const std::string a = Packet({Block("上海", 0x1100, 1, kShanghai)}, 1);
  const std::string b = Packet({Block("深圳", 0x1200, 1, kShenzhen)});
  EnqueueInitPacket(InitPacketHolder::Copy(a.data(), (int)a.size()));
  EnqueueInitPacket(InitPacketHolder::Copy("short", 5));  // dropped silently
  EnqueueInitPacket(InitPacketHolder::Copy(b.data(), (int)b.size()));
  // Waits at most 200 * 50 ms, or 10 seconds, until both packets are applied and the queue is
  // empty. The short packet raises no count, so three queued packets give two calls.
  for (int i = 0; i < 200 && (g_workerApplied < 2 || GetQueuedInitPacketCount()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(g_workerApplied.load(), 2);
  StockKey k;
  k.Set(0x1200, "000001");
  EXPECT_NE(FindStockByCode(&k, FALSE), nullptr);
  // The hook is process-wide; taking it off keeps later packets from being counted here.
  SetInitPacketAppliedHook(nullptr);
}

// The quotes login's packet holds the first page's market: it is taken before the packets that
// other logins queued earlier, and packets of one login keep their order.
std::atomic<int> g_hookCalls{0};
std::atomic<bool> g_release{false};
// Has no lock: the worker appends before it raises g_hookCalls, and the test reads only after
// seeing the fifth call.
std::vector<std::vector<WORD>> g_seen;  // the worker's hook: the markets applied so far, per packet

TEST_F(MarketInitWorkerTest, TheQuotesLoginsPacketGoesFirst) {
  SetInitPacketAppliedHook([] {
    std::vector<WORD> applied;
    // Markets are listed in this fixed order, not in the order applied, so 0x4100 stands before
    // 0x1100 in the expected lists even though it arrives later. The type and date checks keep out
    // a market that has not had its own packet; 0x4500 is not among the four, so the first list is
    // empty.
    for (WORD t : {0x4100, 0x8100, 0x1100, 0x1200})
      if (GetMarketInfo(t) && GetMarketInfo(t)->GetTableType() == t && GetMarketInfo(t)->m_dwDate) applied.push_back(t);
    g_seen.push_back(applied);
    // The first packet holds the worker until the others are queued behind it.
    if (++g_hookCalls == 1)
      while (!g_release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  const std::string first = Packet({Block("大连", 0x4500, 1, {{"A1", "豆一", 4000}})});
  EnqueueInitPacket(InitPacketHolder::Copy(first.data(), (int)first.size(), NULL, LOGIN_FUTURES));
  // The others may be queued only once the worker is held inside the first packet's hook;
  // otherwise it could take some of them before all four are waiting, and the order would depend
  // on timing.
  for (int i = 0; i < 200 && g_hookCalls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(g_hookCalls.load(), 1) << "the worker took no packet";
  const struct {
    WORD type;
    WORD login;
  } queued[] = {{0x4100, LOGIN_FUTURES}, {0x8100, LOGIN_FOREX}, {0x1100, LOGIN_QUOTES}, {0x1200, LOGIN_QUOTES}};
  // Queued as 0x4100, 0x8100, 0x1100, 0x1200, they are taken as 0x1100, 0x1200, 0x4100, 0x8100:
  // the two quotes packets move ahead and keep their own order, and the other two follow as
  // queued.
  for (const auto& q : queued) {
    const std::string p = Packet({Block("m", q.type, 1, {{"X1", "x", 100}})});
    EnqueueInitPacket(InitPacketHolder::Copy(p.data(), (int)p.size(), NULL, q.login));
  }
  g_release = true;
  for (int i = 0; i < 200 && g_hookCalls < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  SetInitPacketAppliedHook(nullptr);
  ASSERT_EQ(g_hookCalls.load(), 5);
  // The markets applied after each packet: Shanghai, Shenzhen, then futures and forex.
  const std::vector<std::vector<WORD>> want = {
      {}, {0x1100}, {0x1100, 0x1200}, {0x4100, 0x1100, 0x1200}, {0x4100, 0x8100, 0x1100, 0x1200}};
  EXPECT_EQ(g_seen, want);
}

}  // namespace
