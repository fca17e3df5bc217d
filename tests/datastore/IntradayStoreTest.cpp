#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DatastoreTestUtil.h"
#include "StoreTestMarket.h"
#include "core/tables/FinanceData.h"
#include "datastore/files/IntradayStoreFile.h"
#include "datastore/files/MarketInitFile.h"
#include "datastore/files/MemBlock.h"

namespace {

std::string FenFile(WORD type) { return TestHome() + "/FenshiDat/" + std::to_string(type) + ".fen"; }

std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

INT32 Word(const std::vector<BYTE>& bytes, size_t at) {
  INT32 v = 0;
  memcpy(&v, bytes.data() + at, 4);
  return v;
}

StockKey KeyOf(WORD type, const char* code) {
  StockKey key;
  key.Set(type, code);
  return key;
}

class IntradayStore : public testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    std::filesystem::remove(FenFile(0x1100), ec);
  }
  void TearDown() override {
    RemoveMarketInfo(0x1100);
    RemoveMarketInfo(0x1200);
  }
};

}  // namespace

TEST_F(IntradayStore, IndexFileLayoutAndReload) {
  MarketInfo* market = AddTestMarket(0x1100, 3, 600000);
  ASSERT_TRUE(SaveMarketInitFile(market, FALSE));
  std::vector<BYTE> bytes = FileBytes(FenFile(0x1100));
  ASSERT_EQ(bytes.size(), 16u + 3 * 318);
  EXPECT_EQ(Word(bytes, 0), 12344321);
  EXPECT_EQ(Word(bytes, 4), 20121231);
  EXPECT_EQ(Word(bytes, 8), 4000);
  EXPECT_EQ(Word(bytes, 12), 3);
  for (int i = 0; i < 3; ++i) {
    const size_t slot = 16 + static_cast<size_t>(i) * 318;
    EXPECT_EQ(memcmp(bytes.data() + slot, &market->GetStockAt(i)->m_Key, 8), 0);
    EXPECT_EQ(Word(bytes, slot + 8 + 4), static_cast<INT32>(slot + 8));  // entryOffset
    EXPECT_EQ(Word(bytes, slot + 8 + 8), 0);                             // no data block yet
  }
  auto* store = dynamic_cast<CMarketIntradayStore*>(market->m_pStoreData.get());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(IsStoreReady(store), 1);
  int count = 0;
  const IntradayEntrySlot* all = store->ReadAllEntries(count);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(memcmp(&all[2].m_Key, &market->GetStockAt(2)->m_Key, 8), 0);

  // The same header again: the index is reloaded and the file kept as it is.
  const StockKey key = KeyOf(0x1101, "600001");
  const char body[] = "snapshot";
  ASSERT_TRUE(store->WriteBody(&key, body, 10, sizeof body));
  market->m_mapStoreTexts.clear();
  store->Close();
  ASSERT_TRUE(SaveMarketInitFile(market, FALSE));
  bytes = FileBytes(FenFile(0x1100));
  EXPECT_EQ(memcmp(bytes.data() + 16 + 318 + 8 + 16 + 10, body, sizeof body), 0);
  char entry[310] = {};
  ASSERT_TRUE(store->ReadEntry(&key, entry, sizeof entry));
  EXPECT_EQ(memcmp(entry + 16 + 10, body, sizeof body), 0);

  // Another trading date: the file starts afresh.
  market->m_dwDate = 20130104;
  ASSERT_TRUE(SaveMarketInitFile(market, FALSE));
  bytes = FileBytes(FenFile(0x1100));
  ASSERT_EQ(bytes.size(), 16u + 3 * 318);
  EXPECT_EQ(Word(bytes, 4), 20130104);
  EXPECT_EQ(bytes[16 + 318 + 8 + 16 + 10], 0);

  // A body write never leaves the body's room; unknown keys have no entry.
  EXPECT_EQ(store->WriteBody(&key, body, INTRADAY_BODY_SIZE - 4, sizeof body), 0);
  const StockKey stranger = KeyOf(0x1101, "123456");
  EXPECT_EQ(store->WriteBody(&stranger, body, 0, sizeof body), 0);
  EXPECT_EQ(store->ReadEntry(&stranger, entry, sizeof entry), 0);
}

TEST_F(IntradayStore, DataBlocksKeepTheirPlace) {
  MarketInfo* market = AddTestMarket(0x1100, 2, 600000);
  ASSERT_TRUE(SaveMarketInitFile(market, TRUE));
  CMarketIntradayStore* store = GetMarketIntradayStore(market);
  const StockKey first = KeyOf(0x1101, "600000"), second = KeyOf(0x1101, "600001");
  const int capacity = 432 + 36 * 3;
  std::vector<BYTE> data(static_cast<size_t>(capacity));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i);
  const size_t fileStart = 16 + 2 * 318;

  ASSERT_EQ(store->WriteDataBlock(&first, data.data(), 468, capacity), 1);
  ASSERT_EQ(store->WriteDataBlock(&second, data.data(), 432, capacity), 1);
  std::vector<BYTE> bytes = FileBytes(FenFile(0x1100));
  ASSERT_EQ(bytes.size(), fileStart + 2 * static_cast<size_t>(capacity));
  EXPECT_EQ(Word(bytes, 16 + 8 + 8), static_cast<INT32>(fileStart));  // dataOffset
  EXPECT_EQ(Word(bytes, 16 + 8 + 12), 468);                           // dataLength

  // A longer day: only the records past the block head are written, in place.
  std::vector<BYTE> next(data.size(), 0xEE);
  ASSERT_EQ(store->WriteDataBlock(&first, next.data(), 504, capacity), 1);
  bytes = FileBytes(FenFile(0x1100));
  EXPECT_EQ(bytes[fileStart + 431], 431 % 256);  // the head stays
  EXPECT_EQ(bytes[fileStart + 432], 0xEE);
  EXPECT_EQ(bytes[fileStart + 503], 0xEE);
  EXPECT_EQ(Word(bytes, 16 + 8 + 12), 504);
  // More than the reserved room would overwrite the next block: refused.
  EXPECT_EQ(store->WriteDataBlock(&first, next.data(), capacity + 36, capacity + 36), 0);
  EXPECT_EQ(FileBytes(FenFile(0x1100))[fileStart + capacity], 0);

  MemBlock block;
  char entry[310] = {};
  ASSERT_EQ(store->ReadDataBlock(&first, &block, entry, sizeof entry), &block);
  EXPECT_EQ(block.m_nSize, 504);
  EXPECT_EQ(static_cast<BYTE*>(block.m_pData)[432], 0xEE);
  IntradayEntryHead head{};
  ASSERT_TRUE(ReadIntradayEntryHead(reinterpret_cast<BYTE*>(entry), sizeof entry, head));
  EXPECT_EQ(head.m_nDataLength, 504);
  block.Free();
}

TEST_F(IntradayStore, ADamagedIndexSetsTheFileAsideAndStartsAnew) {
  // An index whose heads point outside the file would send reads and writes there (a block of
  // up to 2 GB asked for, a head written near 2 GB that grows the file), a header that is no
  // store's and a file cut inside its index hold nothing the store can read: the file is set
  // aside as ".bad", the run log names it, and the store starts with an empty index of its own.
  MarketInfo* market = AddTestMarket(0x1100, 2, 600000);
  ASSERT_TRUE(SaveMarketInitFile(market, TRUE));
  CMarketIntradayStore* store = GetMarketIntradayStore(market);
  const StockKey first = KeyOf(0x1101, "600000"), second = KeyOf(0x1101, "600001");
  std::vector<BYTE> data(540, 0x5A);
  ASSERT_EQ(store->WriteDataBlock(&first, data.data(), 468, 540), 1);
  ASSERT_EQ(store->WriteDataBlock(&second, data.data(), 468, 540), 1);
  store->Close();
  const std::vector<BYTE> bytes = FileBytes(FenFile(0x1100));
  const size_t fresh = 16 + 2 * 318;
  ASSERT_EQ(bytes.size(), fresh + 2 * 540);
  // The first slot's head: room at 24, entry offset at 28, data offset at 32, data length at 36.
  struct Damage {
    const char* what;
    size_t at;
    INT32 value;
  } damages[] = {
      {"block length past the end", 36, 0x7FFFFFF0},  {"block length past its room", 36, 541},
      {"block offset past the end", 32, 0x7FFFFF00},  {"block inside the slots", 32, 20},
      {"entry offset near 2 GB", 28, 0x7FFFFF00},     {"entry offset of another slot", 28, 16 + 318 + 8},
      {"negative room", 24, -1},
      {"not a store's header", 0, 0x20202020},      {"a header of another version", 8, 1},
      {"cut inside the index", 0, 0},
  };
  const std::string bad = FenFile(0x1100) + ".bad";
  for (const Damage& d : damages) {
    std::vector<BYTE> damaged = bytes;
    if (d.value)
      memcpy(damaged.data() + d.at, &d.value, 4);
    else
      damaged.resize(16 + 318 + 100);
    std::ofstream(FenFile(0x1100), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    market->m_mapStoreTexts.clear();
    const std::string log = TestHome() + "/Setting/runlog.dat";
    const size_t logged = FileBytes(log).size();
    ASSERT_TRUE(SaveMarketInitFile(market, FALSE)) << d.what;
    EXPECT_EQ(FileBytes(bad), damaged) << d.what;
    EXPECT_EQ(FileBytes(FenFile(0x1100)).size(), fresh) << d.what;
    const std::vector<BYTE> logBytes = FileBytes(log);
    const std::string added(logBytes.begin() + static_cast<std::ptrdiff_t>(logged), logBytes.end());
    EXPECT_NE(added.find(Gbk("分时数据文件已损坏：")), std::string::npos) << d.what;
    EXPECT_NE(added.find("4352.fen"), std::string::npos) << d.what << ": " << added;
    MemBlock block;
    EXPECT_EQ(store->ReadDataBlock(&first, &block, nullptr, 0), nullptr) << d.what;
    EXPECT_EQ(store->ReadDataBlock(&second, &block, nullptr, 0), nullptr) << d.what;
    // Written again from the next answers, in the new file's own place.
    ASSERT_EQ(store->WriteDataBlock(&first, data.data(), 468, 540), 1) << d.what;
    EXPECT_EQ(FileBytes(FenFile(0x1100)).size(), fresh + 540) << d.what;
    ASSERT_EQ(store->ReadDataBlock(&first, &block, nullptr, 0), &block) << d.what;
    EXPECT_EQ(block.m_nSize, 468);
    block.Free();
    store->Close();
  }
  // The sound file is taken as it is.
  std::ofstream(FenFile(0x1100), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::filesystem::remove(bad);
  market->m_mapStoreTexts.clear();
  ASSERT_TRUE(SaveMarketInitFile(market, FALSE));
  MemBlock block;
  ASSERT_EQ(store->ReadDataBlock(&second, &block, nullptr, 0), &block);
  block.Free();
  EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST_F(IntradayStore, LargeMarketsEmptyListsAndForeignFiles) {
  MarketInfo* big = AddTestMarket(0x1100, 12000, 100000);
  ASSERT_TRUE(SaveMarketInitFile(big, FALSE));
  EXPECT_EQ(FileBytes(FenFile(0x1100)).size(), 16u + 10000 * 318);
  CMarketIntradayStore* store = GetMarketIntradayStore(big);
  const char body[4] = {1, 2, 3, 4};
  const StockKey last = KeyOf(0x1101, "109999"), beyond = KeyOf(0x1101, "110000");
  EXPECT_EQ(store->WriteBody(&last, body, 0, 4), 1);
  EXPECT_EQ(store->WriteBody(&beyond, body, 0, 4), 0);

  MarketInfo* empty = AddTestMarket(0x1200, 0, 0);
  EXPECT_FALSE(SaveMarketInitFile(empty, FALSE));
  EXPECT_FALSE(SaveMarketInitFile(nullptr, FALSE));

  // A file that is not a store: its entries are not read.
  store->Close();
  {
    std::ofstream out(FenFile(0x1100), std::ios::binary | std::ios::trunc);
    std::vector<char> junk(16 + 318, 7);
    out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  ASSERT_EQ(store->OpenForMarket(big, FALSE), 1);  // the index is still in memory
  int count = -1;
  EXPECT_EQ(store->ReadAllEntries(count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(IntradayStore, SecuritySnapshot) {
  MarketInfo* market = AddTestMarket(0x1100, 3, 600000, {{570, 690}, {780, 900}});
  ASSERT_TRUE(SaveMarketInitFile(market, TRUE));
  CMarketIntradayStore* store = GetMarketIntradayStore(market);
  const StockKey a = KeyOf(0x1101, "600000"), b = KeyOf(0x1101, "600002");
  INT32 words[34];
  for (int i = 0; i < 34; ++i) words[i] = 100 + i;
  ASSERT_EQ(store->WriteBody(&b, words, 0, sizeof words), 1);

  SecuritySnapshot* first = GetSecuritySnapshot(&a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(memcmp(&first->m_Record.m_Key, &a, 8), 0);
  EXPECT_EQ(+first->m_lEntryWords[0], 0);
  EXPECT_EQ(+first->m_dEarningsPerShare, 0.0);
  EXPECT_EQ(+first->m_dCirculatingShares, 0.0);
  EXPECT_EQ(+first->m_nMinuteCount, 241);

  // The finance figures of the security: earnings per share, and tradable shares in units
  // of 10,000 (the snapshot counts hands of 100).
  FinanceRecord figures{};
  figures.m_nFlag = 5;
  figures.m_fValues[8] = 1e5f;    // "流通A股", field 11157
  figures.m_fValues[34] = 0.25f;  // earnings per share, field 11195
  SetFinanceData(&b, figures);
  SecuritySnapshot* second = GetSecuritySnapshot(&b);
  ASSERT_EQ(second, first);  // one record, overwritten
  EXPECT_EQ(memcmp(&second->m_Record.m_Key, &b, 8), 0);
  EXPECT_EQ(+second->m_Record.m_lPrevClose, 1002);
  EXPECT_EQ(+second->m_Record.m_dwReserved, 0u);
  EXPECT_EQ(+second->m_lEntryWords[5], 105);
  INT32 realTime0 = 0;
  memcpy(&realTime0, second->m_RealTime, 4);
  EXPECT_EQ(realTime0, 106);
  EXPECT_EQ(+second->m_dEarningsPerShare, 0.25);
  EXPECT_EQ(+second->m_dCirculatingShares, 1e7);
  FreeFinanceData(TRUE);

  const StockKey stranger = KeyOf(0x1101, "699999"), otherMarket = KeyOf(0x5001, "ABC");
  EXPECT_EQ(GetSecuritySnapshot(&stranger), nullptr);
  EXPECT_EQ(GetSecuritySnapshot(&otherMarket), nullptr);
  EXPECT_EQ(GetSecuritySnapshot(nullptr), nullptr);
}
