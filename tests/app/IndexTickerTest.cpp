// The index tickers' data: the fields a push writes, the slots of hidden groups, the default
// group and the configuration file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/views/IndexTicker.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/sys/files/PathMap.h"

namespace fs = std::filesystem;

namespace {

// A market of one sub-type with securities of the given codes and names, price unit `unit`.
void AddMarket(WORD wType, WORD wSubType, int unit, const std::vector<std::pair<const char*, const char*>>& items,
               INT32 prevClose) {
  RemoveMarketInfo(wType);
  auto* m = new MarketInfo(wType);
  m->m_dwDate = 20261211;
  m->m_nSubTypeCount = 1;
  MarketSubType& sub = m->m_SubTypes[0];
  sub.m_wType = wSubType;
  sub.m_nStockCount = SHORT(items.size());
  sub.m_nPriceUnit = SHORT(unit);
  std::strncpy(sub.m_szName, "A", sizeof sub.m_szName);
  m->ResizeStockArray(WORD(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    StockRecord* r = m->GetStockAt(int(i));
    r->m_Key.Set(wSubType, items[i].first);
    std::strncpy(r->m_szName, items[i].second, sizeof r->m_szName);
    r->m_lPrevClose = prevClose;
    m->AddStockToIndexes(r->GetCode(), r->m_szName, "", int(i));
  }
  AddMarketInfo(m);
}

// A push answer (0x0A02) of records: key, last price, turnover and the six words.
struct PushRow {
  StockKey key;
  INT32 last;
  float turnover;
  SHORT words[6];
};
std::vector<BYTE> PushAnswer(const std::vector<PushRow>& rows) {
  std::vector<BYTE> a(20, 0);
  a[0] = 0x02, a[1] = 0x0A;
  const SHORT n = SHORT(rows.size());
  std::memcpy(&a[16], &n, 2);
  for (const PushRow& row : rows) {
    BYTE r[32] = {};
    std::memcpy(r, &row.key, 8);
    std::memcpy(r + 8, &row.last, 4);
    std::memcpy(r + 16, &row.turnover, 4);
    std::memcpy(r + 20, row.words, 12);
    a.insert(a.end(), r, r + 32);
  }
  return a;
}

StockKey Key(WORD wType, const char* code) {
  StockKey k{};
  k.Set(wType, code);
  return k;
}

class IndexTickerTest : public testing::Test {
 protected:
  void SetUp() override {
    AddMarket(0x1100, 0x1100, 1000, {{"1A0001", "\xc9\xcf\xd6\xa4\xd6\xb8\xca\xfd"}, {"1B0007", "B"}}, 3000000);
    AddMarket(0x1200, 0x1200, 1000, {{"2A01", "S"}}, 10000000);
    AddMarket(0x8100, 0x8101, 10000, {{"EURUSD", "EURUSD"}}, 11000);
    // No saved configuration, as in a fresh installation.
    RemoveFiles();
    delete g_pIndexTickerConfig;
    g_pIndexTickerConfig = new IndexTickerConfig;
    FreeTickerFields();
  }
  void TearDown() override {
    delete g_pIndexTickerConfig;
    g_pIndexTickerConfig = nullptr;
    FreeTickerFields();
    for (WORD w : {0x1100, 0x1200, 0x8100}) RemoveMarketInfo(w);
    RemoveFiles();
  }
  static CString Text(int i) { return GetTickerFields()[i]->strText; }
  // The configuration file of the test's installation, as a Linux path.
  static std::string File() { return QMapPath(GetPathOfType(PATH_USER_INDEX_FILE)); }
  static void RemoveFiles() {
    std::error_code ec;
    for (const char* suffix : {"", ".bad", ".tmp"}) fs::remove(File() + suffix, ec);
  }
};

TEST_F(IndexTickerTest, DefaultGroupIsFilledAndSubscribed) {
  std::vector<StockKey> keys;
  EXPECT_EQ(4, CollectTickerKeys(keys));
  ASSERT_EQ(4u, keys.size());
  EXPECT_EQ(Key(0x1100, "1A0001"), keys[0]);
  EXPECT_EQ(Key(0x1200, "2A01"), keys[1]);
  EXPECT_EQ(Key(0x1100, "1B0007"), keys[2]);
  EXPECT_EQ(Key(0x1200, "2A01"), keys[3]);
  // The names show before the first quote.
  EXPECT_EQ(CString(" \xc9\xcf\xd6\xa4\xd6\xb8\xca\xfd"), Text(0));
  EXPECT_EQ(CString("     \xa1\xaa"), Text(1));
  EXPECT_EQ(1, GetTickerFields()[2]->bArrow);
}

// Prices, changes and turnovers as a push writes them, with their markers.
TEST_F(IndexTickerTest, PushWritesTheFieldsOfItsPosition) {
  std::vector<StockKey> keys;
  CollectTickerKeys(keys);
  struct Case {
    const char* name;
    StockKey key;
    INT32 last;
    float turnover;
    int base;
    const char *nameText, *price, *change, *turnoverText;
  } cases[] = {
      {"rising Shanghai index", Key(0x1100, "1A0001"), 3100000, 3.0e9f, 0, " \xbb\xa6", "+3100.00 ", "+100.00",
       " 3000.00\xd2\xda"},
      {"unchanged", Key(0x1100, "1A0001"), 3000000, 0, 0, " \xbb\xa6", "=3000.00 ", "=0.00", " 0.00\xd2\xda"},
      {"no price yet", Key(0x1100, "1A0001"), 0, 0, 0, " \xbb\xa6", "=0.00 ", "=0.00", " 0.00\xd2\xda"},
      {"falling Shenzhen index", Key(0x1200, "2A01"), 9900000, 1.5e8f, 5, " \xc9\xee", "-9900.00 ", "-100.00",
       " 150.00\xd2\xda"},
  };
  for (const Case& c : cases) {
    const std::vector<BYTE> a = PushAnswer({{c.key, c.last, c.turnover, {}}});
    UpdateTickersFromPush(a.data(), int(a.size()));
    EXPECT_EQ(CString(c.nameText), Text(c.base)) << c.name;
    EXPECT_EQ(CString(c.price), Text(c.base + 1)) << c.name;
    EXPECT_EQ(CString(c.change), Text(c.base + 2)) << c.name;
    EXPECT_EQ(CString(c.turnoverText), Text(c.base + 4)) << c.name;
  }
}

TEST_F(IndexTickerTest, ForexPriceKeepsFourDecimalsBelowTen) {
  const StockKey forex = Key(0x8101, "EURUSD");
  g_pIndexTickerConfig->Slot(1, 0).stock.CopyFrom(FindStockByCode(&forex, FALSE));
  const std::vector<BYTE> a = PushAnswer({{Key(0x8101, "EURUSD"), 11234, 0, {}}});
  UpdateTickersFromPush(a.data(), int(a.size()));
  EXPECT_EQ(CString("+1.1234 "), Text(1));
  EXPECT_EQ(CString(" "), Text(4));
}

// A security of a hidden group keeps its quote for its turn and leaves the shown fields.
TEST_F(IndexTickerTest, HiddenGroupsQuoteWaitsForItsTurn) {
  std::vector<StockKey> keys;
  CollectTickerKeys(keys);
  const StockKey second = Key(0x1100, "1B0007");
  g_pIndexTickerConfig->Slot(1, 1).stock.CopyFrom(FindStockByCode(&second, FALSE));
  // 1B0007 is slot (3, 0) too: only position 3 of the shown group shows it.
  const std::vector<BYTE> a = PushAnswer({{Key(0x1100, "1B0007"), 3300000, 0, {}}});
  UpdateTickersFromPush(a.data(), int(a.size()));
  EXPECT_EQ(CString(" \xbb\xa6"), Text(10));
  EXPECT_EQ(CString(" \xc9\xcf\xd6\xa4\xd6\xb8\xca\xfd"), Text(0)) << "position 1 still shows group 0";
  EXPECT_EQ(CString("     \xa1\xaa"), Text(1));

  RotateTickerGroup(-1);
  EXPECT_EQ(1, g_pIndexTickerConfig->m_nCurrentGroup);
  EXPECT_EQ(CString("+3300.00 "), Text(1)) << "its stored quote shows at its turn";
  // Positions that group 1 leaves empty keep what they showed.
  EXPECT_EQ(CString(" S"), Text(5)) << "position 2, empty in group 1";
  for (int i = 0; i < 6; ++i) RotateTickerGroup(-1);
  EXPECT_EQ(1, g_pIndexTickerConfig->m_nCurrentGroup) << "six groups in a ring";
}

TEST_F(IndexTickerTest, PositionLeftByAnEmptyGroupGoesOnMovingWithItsSecurity) {
  std::vector<StockKey> keys;
  CollectTickerKeys(keys);
  ResetTickerFields(0);
  // Only group 0 is configured: the rotation moves to groups 1-5, whose slots are empty.
  RotateTickerGroup(-1);
  RotateTickerGroup(-1);
  ASSERT_EQ(2, g_pIndexTickerConfig->m_nCurrentGroup);
  const std::vector<BYTE> a = PushAnswer({{Key(0x1100, "1A0001"), 3100000, 1.5e9f, {}}});
  UpdateTickersFromPush(a.data(), int(a.size()));
  EXPECT_EQ(CString(" \xbb\xa6"), Text(0));
  EXPECT_EQ(CString("+3100.00 "), Text(1)) << "the pushes keep the position live";
  EXPECT_EQ(CString(" \xa1\xaa").Right(2), Text(6).Right(2)) << "position 2 waits for its own security";
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(IndexTickerTest, FileRoundTripsAndDamagedOneIsKept) {
  std::vector<StockKey> keys;
  CollectTickerKeys(keys);
  g_pIndexTickerConfig->m_nRotation = 7000;
  ASSERT_TRUE(TickerConfigFile(g_pIndexTickerConfig, FALSE));
  const std::string saved = Bytes(File());
  ASSERT_GT(saved.size(), 20u);
  EXPECT_EQ(std::string("\0\0\0\0\1\0\0\0", 8), saved.substr(0, 8));
  EXPECT_FALSE(fs::exists(File() + ".tmp"));

  // A new configuration reads the file as the status window's does.
  IndexTickerConfig loaded;
  EXPECT_EQ(7000, loaded.m_nRotation);
  EXPECT_EQ(Key(0x1200, "2A01"), loaded.Slot(2, 0).stock.m_Key);
  EXPECT_TRUE(loaded.Slot(1, 1).stock.IsBlank());
  ASSERT_TRUE(TickerConfigFile(&loaded, FALSE));
  EXPECT_EQ(saved, Bytes(File())) << "the bytes round trip";

  // Cut short: the defaults stay, the file is kept aside.
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << saved.substr(0, saved.size() / 2);
  IndexTickerConfig damaged;
  EXPECT_EQ(5000, damaged.m_nRotation);
  EXPECT_TRUE(damaged.Slot(1, 0).stock.IsBlank());
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(saved.substr(0, saved.size() / 2), Bytes(File() + ".bad"));

  // A damaged file read over a configuration in use changes none of it.
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << saved.substr(0, saved.size() / 2);
  EXPECT_FALSE(TickerConfigFile(&loaded, TRUE));
  EXPECT_EQ(7000, loaded.m_nRotation);
  EXPECT_EQ(Key(0x1200, "2A01"), loaded.Slot(2, 0).stock.m_Key);
}

}  // namespace
