// The security list filled from quelbo-sim's market initialisation: packets asked for and
// pushed, refused blocks, refreshes and a restart from the saved market files.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "commlib/wire/FrameReader.h"
#include "commlib/wire/LoginPassword.h"
#include "core/securities/MarketInitWorker.h"
#include "core/securities/MarketStartup.h"
#include "core/securities/PinyinTable.h"
#include "core/securities/StockManager.h"
#include "tests/core/Installation.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"

namespace {

using I = Installation;

// A client that logs in and asks for markets; records come inflated.
class Client : public SimClient {
 public:
  // The answer to the login is read here, so that the first Read or Ask of a test does not get it
  // in place of its own. A failed login or a missing answer leaves m_loggedIn false, which the
  // tests check before they go on.
  explicit Client(int port, WORD loginType = LOGIN_QUOTES) : SimClient(port) {
    ByteBuffer answer;
    m_loggedIn = Login("u", "p", loginType) && Read(answer);
  }
  bool LoggedIn() const { return m_loggedIn; }

  // ASSERT_TRUE needs a void function and on failure leaves only this one: a failed send is
  // reported, but the calling test goes on.
  void Send(ByteBuffer payload) { ASSERT_TRUE(SimClient::Send(std::move(payload), false)); }
  bool Read(ByteBuffer& record, int timeoutMs = 5000) { return ReadAsked(record, timeoutMs); }
  // Asks for the markets of a login type and returns the answer.
  ByteBuffer Ask(WORD loginType, int mode = 0) {
    // Sequence 7 and requester 0x1234 are the same in each request, so equal questions to two
    // simulators can be compared by their whole answers.
    std::vector<BYTE> request;
    BuildMarketInitRequest(7, loginType, mode, 0x1234, request);
    Send(request);
    ByteBuffer answer;
    EXPECT_TRUE(Read(answer));
    return answer;
  }

 private:
  bool m_loggedIn = false;
};

RequestHeader HeaderOf(const ByteBuffer& p) {
  RequestHeader h{};
  // A packet shorter than the header gives an all-zero one. Its count of 0 then keeps EntriesOf
  // from walking any block.
  if (p.size() >= sizeof h) std::memcpy(&h, p.data(), sizeof h);
  return h;
}

// The security entries of every block of a packet, by market type of the block.
std::map<WORD, std::vector<InitStockEntry>> EntriesOf(const ByteBuffer& p) {
  std::map<WORD, std::vector<InitStockEntry>> out;
  size_t off = sizeof(RequestHeader);
  for (int i = 0; i < HeaderOf(p).m_nCount; ++i) {
    const size_t n = GetInitMarketBlockSize(p.data() + off, p.size() - off);
    // A block size of 0 has to end the walk, as the offset would not move on.
    if (!n) break;
    InitMarketBlockHead head;
    std::memcpy(&head, p.data() + off, sizeof head);
    SHORT m;
    // The entry count follows the sub-types, which take 80 bytes each after the block head.
    std::memcpy(&m, p.data() + off + sizeof head + 80 * (size_t)head.m_nSubTypes, 2);
    for (int j = 0; j < m; ++j) {
      InitStockEntry e;
      // The entries are the last thing in a block, so they are addressed from its end: with m = 3
      // the first starts three entry sizes before off + n.
      std::memcpy(&e, p.data() + off + n - sizeof e * (size_t)(m - j), sizeof e);
      // A type gets a key once it has an entry, blocks of one type are joined, and the keys come
      // out in ascending order.
      out[head.m_wType].push_back(e);
    }
    off += n;
  }
  return out;
}

int Apply(const ByteBuffer& p) { return ApplyInitPacket(p.data(), (int)p.size()); }

// Every listed security of the list as text, market by market, for comparisons.
std::string ListImage() {
  std::string s;
  CStockListLock lock;
  for (MarketInfo* m : GetAllMarketInfos()) {
    // Markets without securities are left out, so one that was merely created does not make two
    // images differ.
    if (!m->GetStockCount()) continue;
    s += std::to_string(m->GetTableType()) + ":" + std::to_string(m->m_nSubTypeCount) + "\n";
    for (int i = 0; i < m->GetStockCount(); ++i) {
      const StockRecord* r = m->GetStockAt(i);
      const INT32 close = r->m_lPrevClose;
      s += std::to_string(r->m_Key.m_wMarketType) + " " + (LPCSTR)r->GetCode() + " " + (LPCSTR)r->GetName() + " " +
           std::string(r->m_szPinyin, strnlen(r->m_szPinyin, 16)) + " " + std::to_string(close) + "\n";
    }
  }
  return s;
}

std::atomic<int> g_applied{0};
std::atomic<int> g_storeSaves{0};
// Calls without bReload succeed but are not counted.
BOOL CountStoreSaves(MarketInfo*, BOOL bReload) {
  if (bReload) ++g_storeSaves;
  return TRUE;
}

class SimMarketInitTest : public testing::Test {
 protected:
  // The list and the pinyin table are global and the market files stay on disk, so each test
  // clears them first. pyjc.dat is put in place before LoadPinyinTable runs, and the run log is
  // emptied so that a text found in it comes from this test.
  void SetUp() override {
    FreeAllMarketInfos();
    std::filesystem::remove_all(I::Path("InitDat"));
    std::filesystem::create_directories(I::Path("Setting"));
    std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/pyjc.dat", I::Path("Setting/pyjc.dat"),
                               std::filesystem::copy_options::overwrite_existing);
    LoadPinyinTable();
    I::Write("Setting/runlog.dat", "");
  }
  void TearDown() override {
    FreeAllMarketInfos();
    ClearPinyinTable();
  }
};

TEST_F(SimMarketInitTest, LoginFillsTheListWhichSurvivesARestart) {
  // The fixed seed and date make the market data repeatable. The push option makes the simulator
  // send a forex packet that nobody asked for.
  SimProcess sim({"--user", "u:p", "--init-seed", "7", "--init-date", "20261211", "--init-push", "8000"});
  Client c(sim.Port());
  ASSERT_TRUE(c.LoggedIn());
  ByteBuffer pushed;
  // The pushed packet is taken before anything is asked, because Ask would otherwise return it as
  // its answer. A nonzero m_wOption tells it from an answer, which has 0.
  ASSERT_TRUE(c.Read(pushed));
  EXPECT_NE(HeaderOf(pushed).m_wOption, 0);
  const ByteBuffer asked = c.Ask(LOGIN_QUOTES);
  const RequestHeader h = HeaderOf(asked);
  const INT32 requester = h.m_lRequester;
  EXPECT_EQ(h.m_wOption, 0);
  EXPECT_EQ(h.m_cSequence, 7);
  EXPECT_EQ(requester, 0x1234);  // echoed
  EXPECT_EQ(h.m_nCount, 3);      // Shanghai, Shenzhen, blocks

  // Both go through the worker's queue, as the page frame hands them on.
  SetInitPacketAppliedHook([] { ++g_applied; });
  g_applied = 0;
  ASSERT_TRUE(QueueInitAnswer(pushed.data(), (int)pushed.size(), nullptr, LOGIN_FOREX));
  ASSERT_TRUE(QueueInitAnswer(asked.data(), (int)asked.size(), nullptr, LOGIN_QUOTES));
  // Two bytes cannot hold a header, so the packet is refused at once and adds nothing to the count
  // waited for below.
  EXPECT_FALSE(QueueInitAnswer("\x02\x01", 2, nullptr, 0));
  // Waits at most 200 x 50 ms = 10 seconds and stops as soon as both packets are applied.
  for (int i = 0; i < 200 && g_applied < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The hook is removed before the assertion, since a failing ASSERT leaves the test and would
  // keep it installed for the tests that follow.
  SetInitPacketAppliedHook(nullptr);
  ASSERT_EQ(g_applied.load(), 2);

  const std::string log = I::Read("Setting/runlog.dat");
  EXPECT_NE(log.find("\xD6\xF7\xCD\xC6\xB3\xF5\xCA\xBC\xBB\xAF\xB0\xFC"), std::string::npos);  // 主推初始化包
  EXPECT_NE(log.find("\xC7\xEB\xC7\xF3\xB3\xF5\xCA\xBC\xBB\xAF\xB0\xFC"), std::string::npos);  // 请求初始化包

  // Every security of the packets is found by its code, its name and its initials field.
  const auto entries = EntriesOf(asked);
  size_t listed = 0;
  for (WORD t : {0x1100, 0x1200}) {
    ASSERT_TRUE(entries.count(t));
    listed += entries.at(t).size();
    for (const InitStockEntry& e : entries.at(t)) {
      const StockKey key = e.m_Key;
      StockRecord* r = FindStockByCode(&key, FALSE);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(std::string(r->m_szName, 16), std::string(e.m_szName, 16));
      EXPECT_EQ(FindStock(r->GetCode(), t, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE), r);
      // Just the names are compared, not the record pointers as for the code, so another security
      // of the same name is accepted. The search by initials below asks even less, any match at
      // all.
      StockRecord* byName = FindStock(r->GetName(), t, FIND_BY_NAME | FIND_NO_DEFAULT, FALSE);
      ASSERT_NE(byName, nullptr) << (LPCSTR)r->GetCode();
      EXPECT_EQ(byName->GetName(), r->GetName());
      const std::string initials(r->m_szPinyin, strnlen(r->m_szPinyin, 16));
      ASSERT_NE(initials[0], 0) << (LPCSTR)r->GetCode();
      EXPECT_NE(FindStock(initials.c_str(), t, FIND_BY_PINYIN | FIND_NO_DEFAULT, FALSE), nullptr);
    }
  }
  EXPECT_GT(listed, 2000u);
  // Without a target list the securities are just counted. The total is that of the two stock
  // markets, so the blocks of the same packet are not part of it.
  EXPECT_EQ(CollectStocksOfGroup(nullptr, MARKET_SHSZ), (int)listed);
  StockRecord* block = FindSpecialMarketStock("BK0001", FIND_BY_CODE);
  ASSERT_NE(block, nullptr);
  EXPECT_FALSE(block->GetName().IsEmpty());
  // This pair comes from the pushed packet, which shows that it was applied as well as the one
  // asked for.
  StockKey usd;
  usd.Set(0x8100, "USDJPY");
  EXPECT_NE(FindStockByCode(&usd, FALSE), nullptr);
  // The files are named by the market type as a signed 16-bit number: 0x1100 is 4352, while 0x8100
  // is 33024 - 65536 = -32512.
  for (const char* f : {"4352.int", "4608.int", "5120.int", "-32512.int", "-32256.int"})
    EXPECT_TRUE(std::filesystem::exists(I::Path(std::string("InitDat/") + f))) << f;

  // A restart loads the same list from the saved files.
  const std::string before = ListImage();
  // Both the list and the pinyin table are emptied, so what is found afterwards was loaded by
  // StartMarketData.
  FreeAllMarketInfos();
  ClearPinyinTable();
  StartMarketData(CountStoreSaves);
  EXPECT_EQ(ListImage(), before);
  EXPECT_GT(GetPinyinTableSize(), 6000);
  EXPECT_NE(GetMarketInfo(MARKET_RESERVED), nullptr);

  // A refresh asks with the markets it knows and reuses their records.
  StockKey k = entries.at(0x1100)[10].m_Key;
  // The pointer is kept to compare after the refresh: the same address means that the record was
  // updated in place, which matters to anything still holding it.
  StockRecord* r = FindStockByCode(&k, FALSE);
  std::vector<BYTE> request;
  BuildMarketInitRequest(8, LOGIN_QUOTES, 0, 0, request);
  InitRequestHead head;
  std::memcpy(&head, request.data() + sizeof(RequestHeader), sizeof head);
  EXPECT_EQ(head.m_nEntries, 2);  // 0x1100 and 0x1200; blocks are not asked about
  // Reset here so that saves made during the start are not counted. The refresh must then bring
  // one reload for each of its three blocks.
  g_storeSaves = 0;
  EXPECT_EQ(Apply(c.Ask(LOGIN_QUOTES)), 3);
  EXPECT_EQ(g_storeSaves.load(), 3);
  // The saver is global too, so it is taken out before other tests apply packets.
  SetMarketStoreSaver(nullptr);
  EXPECT_EQ(FindStockByCode(&k, FALSE), r);
  EXPECT_EQ(ListImage(), before);
}

TEST_F(SimMarketInitTest, BlocksOf59SubTypesApplyAnd60AreSteppedOver) {
  // The option gives a market type in hex and its number of sub-types. Both sizes are sent in one
  // packet, so the Shenzhen block is found only if the refused one before it is skipped by its
  // right length.
  SimProcess sim({"--user", "u:p", "--init-seed", "3", "--init-date", "20261211", "--init-subtypes", "1100:60,1200:59"});
  Client c(sim.Port());
  ASSERT_TRUE(c.LoggedIn());
  EXPECT_EQ(Apply(c.Ask(LOGIN_QUOTES)), 2);
  EXPECT_NE(I::Read("Setting/runlog.dat").find("--\xB2\xBF\xB7\xD6(2/3)--"), std::string::npos);  // --部分(2/3)--
  EXPECT_EQ(GetMarketInfo(0x1100)->GetStockCount(), 0);  // created, left empty
  MarketInfo* sz = GetMarketInfo(0x1200);
  const SHORT subTypes = sz->m_nSubTypeCount;
  EXPECT_EQ(subTypes, 59);
  EXPECT_GT(sz->GetStockCount(), 1000);
  EXPECT_FALSE(std::filesystem::exists(I::Path("InitDat/4352.int")));
}

TEST_F(SimMarketInitTest, EveryGroupIsDescribedAndTheSeedDecides) {
  const std::vector<std::string> base = {"--user", "u:p", "--init-date", "20261211", "--init-seed"};
  auto args = [&](const char* seed) {
    auto a = base;
    a.push_back(seed);
    return a;
  };
  // Two simulators share a seed and the third has another, so equal packets come from the seed and
  // not from one running process.
  SimProcess one(args("5")), same(args("5")), other(args("6"));
  Client a(one.Port()), b(same.Port()), d(other.Port());
  ASSERT_TRUE(a.LoggedIn() && b.LoggedIn() && d.LoggedIn());
  struct Case {
    WORD login;
    std::vector<WORD> markets;
  } cases[] = {
      {LOGIN_QUOTES, {0x1100, 0x1200, 0x1400}},
      {LOGIN_HK, {0x2100, 0x2200, 0x2300}},
      {LOGIN_FUTURES, {0x4100, 0x4200, 0x4300, 0x4400, 0x4500}},
      {LOGIN_OVERSEAS, {0x5130, 0x5400, 0x5500, 0x5900}},
      {LOGIN_FOREX, {0x8100, 0x8200}},
  };
  // All three clients are logged in for quotes yet get every group, so here the login type in the
  // request selects the markets.
  for (const Case& c : cases) {
    const ByteBuffer p = a.Ask(c.login);
    EXPECT_EQ(p, b.Ask(c.login)) << c.login;
    EXPECT_NE(p, d.Ask(c.login)) << c.login;
    // The types are collected in the ascending order of the map, so the expected lists have to be
    // ascending too.
    std::vector<WORD> types;
    for (const auto& [t, e] : EntriesOf(p)) {
      types.push_back(t);
      EXPECT_FALSE(e.empty()) << t;
    }
    EXPECT_EQ(types, c.markets) << c.login;
    EXPECT_EQ(Apply(p), (int)c.markets.size()) << c.login;
  }
  // The terminal's batching sender clears the target connection: the connection the request
  // came on names the group, and only that group is answered.
  SimProcess batched({"--user", "u:p"});
  Client futures(batched.Port(), LOGIN_FUTURES);
  ASSERT_TRUE(futures.LoggedIn());
  std::vector<BYTE> request;
  BuildMarketInitRequest(7, LOGIN_FUTURES, 0, 0x1234, request);
  // Keeps the two lowest bits of the routing byte and clears the rest, the target connection among
  // them.
  request[offsetof(RequestHeader, m_cRouting)] &= 0x03;
  futures.Send(request);
  ByteBuffer answer, more;
  ASSERT_TRUE(futures.Read(answer));
  std::vector<WORD> types;
  for (const auto& [t, e] : EntriesOf(answer)) types.push_back(t);
  EXPECT_EQ(types, (std::vector<WORD>{0x4100, 0x4200, 0x4300, 0x4400, 0x4500}));
  while (futures.Read(more, 500)) EXPECT_NE(INIT_PACKET_TYPE, HeaderOf(more).m_wType);
  // Sessions that run past midnight give the next day's minutes.
  int nextDay = 0;
  // Minute 200 of this session is 50 minutes past midnight. A start at 21:30 gives that: 1290 +
  // 200 = 1490, less the 1440 minutes of a day.
  EXPECT_EQ(GetMinuteOfDay((WORD)0x5130, 200, &nextDay), 50);
  EXPECT_EQ(nextDay, 1);
  EXPECT_EQ(GetTradeMinuteCount(0x1101), 241);
}

}  // namespace
