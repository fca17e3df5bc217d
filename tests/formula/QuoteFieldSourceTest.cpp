// The data source's live quote fields and registry entry, the data-table hooks, and the
// result blocks that plug-in data libraries allocate through the hooks.
#include <gtest/gtest.h>

#include <cstring>

#include "core/tables/ExRightsData.h"
#include "datastore/files/KLineConverter.h"
#include "datastore/files/MarketInitFile.h"
#include "formula/values/AllocHooks.h"
#include "formula/values/KPDataSource.h"

namespace {

// Shared between the fake service and the tests: the service copies in the key of the latest
// snapshot request, so a test can check which security the source asked for.
StockKey g_asked;
SecuritySnapshot g_snapshot;

// Hands out the address of the one global snapshot whatever the key, so code "600001" reads the
// same figures as "600000". The price unit does depend on the market: 1000 for 0x1101, which turns
// a stored 10200 into 10.2.
LRESULT SnapshotService(WPARAM command, LPARAM arg) {
  const auto* key = reinterpret_cast<const StockKey*>(arg);
  switch (command) {
    case CKPDataSource::ServiceSnapshot:
      g_asked = *key;
      return reinterpret_cast<LRESULT>(&g_snapshot);
    case CKPDataSource::ServicePriceUnit:
      return key->m_wMarketType == 0x1101 ? 1000 : 1;
    default:
      return 0;
  }
}

// Slots are four bytes wide, so slot 16 starts at byte 64. The value goes in as an integer, which
// is why the float amount in slot 5 (byte 20) needs its own memcpy.
void Put(INT32 value, int slot) { std::memcpy(g_snapshot.m_RealTime + 4 * slot, &value, 4); }

class QuoteFieldSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultAllocHooks();
    // The snapshot outlives each test, so it is wiped first; slots and fields not set below read
    // as zero.
    std::memset(&g_snapshot, 0, sizeof g_snapshot);
    g_snapshot.m_Record.m_Key.Set(0x1101, "600000");
    g_snapshot.m_Record.m_lPrevClose = 10000;
    g_snapshot.m_Record.m_dwAvgVolume = 500000;
    const INT32 words[6] = {59, 1234, 3000, 2000, 0, 0};
    std::memcpy(g_snapshot.m_lEntryWords, words, sizeof words);
    Put(10100, 0);
    Put(10500, 1);
    Put(9900, 2);
    Put(10200, 3);
    Put(1234567, 4);
    const float amount = 12345678.0f;
    std::memcpy(g_snapshot.m_RealTime + 20, &amount, 4);
    Put(10190, 6);   // bid 1
    Put(500, 7);
    Put(10210, 16);  // ask 1
    Put(400, 17);
    // Volumes are divided by this and cut to whole hands: 3000 shares give 3, while the 400 shares
    // of ask 1 give 0.
    Put(1000, 26);   // shares per hand
    g_snapshot.m_dCirculatingShares = 50000;
    g_snapshot.m_dEarningsPerShare = 0.5;
    g_snapshot.m_nMinuteCount = 240;
    SetDataServiceProc(SnapshotService);
  }
  // The service procedure is process-wide, so it must not stay installed for later tests.
  void TearDown() override { SetDataServiceProc(nullptr); }
};

TEST_F(QuoteFieldSourceTest, FieldsFromTheSnapshot) {
  DataSourceRequest request{};
  request.key.Set(0x1101, "600000");
  CKPDataSource source(&request);
  struct Case {
    int field;
    double value;
  } cases[] = {
      {7, 10.2},                                          // last / unit
      {3, 10.0},                                          // previous close from the record
      {8, 1234},                                          // total volume in hands of 1000
      {9, 1},                                             // current volume
      {23, 3},                                            // partial volume A
      {20, 10.19},                                        // bid 1
      {19, 0},                                            // ask volume 1 (400 shares)
      {17, 240.0 * 1234567 * 100 / (60.0 * 500000) * 0.01},  // trading minutes and minute index
      {37, 1234567.0 / 50000},                            // turnover by the circulating shares
      {39, 10200.0 / (1000 * 0.5)},                       // price-earnings ratio
      {24, LowerMarker},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.value, source.GetQuoteField(c.field), 1e-9) << c.field;

  // Another code of the own market.
  source.GetQuoteField(7, 0, "600001");
  // Only a code was passed, so the market in the recorded key must come from the source's own
  // request.
  EXPECT_EQ(0x1101, g_asked.m_wMarketType);
  EXPECT_EQ(0, std::memcmp(g_asked.m_szCode, "600001", 6));

  // The same source answered this field before, so the marker shows that an earlier snapshot is
  // not reused once the service is gone.
  SetDataServiceProc(nullptr);
  EXPECT_EQ(LowerMarker, source.GetQuoteField(7));
}

// An arbitrary address that the test only compares and never reads through.
void* g_registered = reinterpret_cast<void*>(0x1234);
void* LookupStock(const StockKey* key) { return key->m_wMarketType == 0x1101 ? g_registered : nullptr; }

TEST_F(QuoteFieldSourceTest, AttachesTheRegistryEntry) {
  DataSourceRequest request{};
  request.key.Set(0x1101, "600000");
  CKPDataSource source(&request);
  source.AttachStockObject();
  EXPECT_EQ(nullptr, source.stockObject);  // no registry yet
  SetStockObjectLookup(LookupStock);
  source.AttachStockObject();
  EXPECT_EQ(g_registered, source.stockObject);
  StockKey other;
  other.Set(0x1201, "000001");
  source.AttachStockObject(&other);
  // A failed lookup must overwrite the entry found before, or the source would keep pointing at
  // another security's object.
  EXPECT_EQ(nullptr, source.stockObject);
  // TearDown resets only the data service, so the lookup is removed here.
  SetStockObjectLookup(nullptr);
}

TEST_F(QuoteFieldSourceTest, ResultBlocksOfPlugInLibraries) {
  CPtrArray list;
  // The first argument is the address of the list that receives the block; with zero there is no
  // list and nothing is allocated.
  EXPECT_EQ(nullptr, AllocByKind(0, 1));
  EXPECT_EQ(nullptr, AllocByKind(0, 2));
  void* block = AllocByKind(reinterpret_cast<INT_PTR>(&list), 1);
  ASSERT_NE(nullptr, block);
  ASSERT_EQ(1, list.GetSize());
  EXPECT_EQ(block, list[0]);
  // Writes the full block size, so a block allocated too small would be overrun here.
  std::memset(block, 0xAB, ALLOC_RESULT_BLOCK_SIZE);

  auto* record = static_cast<ResultListRecord*>(AllocByKind(reinterpret_cast<INT_PTR>(&list), 2));
  ASSERT_NE(nullptr, record);
  ASSERT_EQ(2, list.GetSize());
  EXPECT_EQ(record, list[1]);
  EXPECT_EQ(0, record->m_list.GetSize());
  EXPECT_EQ(0u, record->m_dwTail);
  // Blocks made into the record's own list are released with the record.
  AllocByKind(reinterpret_cast<INT_PTR>(&record->m_list), 1);
  AllocByKind(reinterpret_cast<INT_PTR>(&record->m_list), 1);
  EXPECT_EQ(2, record->m_list.GetSize());
  // The kind must match the one used at allocation. Kind 2 also releases the two blocks in the
  // record's list; the outer block is not in that list and is freed separately.
  FreeByKind(record, 2);
  FreeByKind(block, 1);
  FreeByKind(nullptr, 1);
  FreeByKind(nullptr, 2);
}

}  // namespace
