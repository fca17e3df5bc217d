/*
 * Checks the finance table, one process-wide set of records keyed by market type and code, on the
 * whole way from file to figure. A load fills the table from a path and returns the record count,
 * a lookup by key yields a record, and a field id then picks a value out of it. Passing the
 * table's own file path saves instead, and two tests use that to examine what was stored. Table
 * and file outlive a test, so both are cleared before the next one starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/tables/FinanceData.h"
#include "core/base/Paths.h"
#include "TablesTestUtil.h"
#include "tests/core/Installation.h"

// GoogleTest takes ownership of the environment and sets it up before the first test runs, so it
// must not be deleted here.
static testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);

namespace {

// The fixture: 600000 (values 1..39), 000001 (values 101..139), a second 600000 and 100
// stray bytes. No record names its market.
class FinanceDataTest : public testing::Test {
 protected:
  void SetUp() override {
    FreeFinanceData(TRUE);
    std::filesystem::remove(Installation::Path("Setting/curfinance.fin"));
  }
  void TearDown() override { FreeFinanceData(TRUE); }
};

TEST_F(FinanceDataTest, ImportKeepsFirstRecordOfACodeAndCopiesTheFile) {
  const std::string fixture = std::string(QUELBO_TEST_DATA) + "/curfinance.fin";
  EXPECT_EQ(2, LoadCurrentFinance(fixture.c_str()));
  // The copy is byte for byte, duplicate record and stray bytes included, although only two
  // records entered the table.
  EXPECT_EQ(Fixture("curfinance.fin"), Installation::Read("Setting/curfinance.fin"));

  const StockKey stock = Key(0x1101, "600000");
  const FinanceRecord* r = GetFinanceData(&stock);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(1, r->m_nFlag);
  // Two id ranges share one array of 39 values: the position is id - 11148 up to 11159, and id -
  // 11160 from 11172 on. So 11157 is value 9 and 11195 is value 35.
  struct Case {
    int id;
    double value;
  } cases[] = {{11151, 3}, {11155, 7}, {11157, 9}, {11159, 11}, {11172, 12}, {11195, 35}, {11199, 39},
               {11150, FINANCE_INVALID_VALUE}, {11160, FINANCE_INVALID_VALUE}, {11171, FINANCE_INVALID_VALUE},
               {11200, FINANCE_INVALID_VALUE}};
  for (const Case& c : cases) EXPECT_EQ(c.value, GetFinanceValue(r, c.id)) << c.id;

  // Loading curfinance.fin itself reads it without copying.
  EXPECT_EQ(2, LoadCurrentFinance(""));
  // Still two, because a reload does not add to the records loaded before.
  EXPECT_EQ(2, GetFinanceCount());
}

TEST_F(FinanceDataTest, MissingOrEmptyFileLeavesTheTableEmpty) {
  EXPECT_EQ(0, LoadCurrentFinance(GetPathOfType(PATH_SETTING) + "nothing-here.fin"));
  Installation::Write("Setting/empty.fin", "");
  EXPECT_EQ(0, LoadCurrentFinance(GetPathOfType(PATH_SETTING) + "empty.fin"));
  const StockKey stock = Key(0x1101, "600000");
  EXPECT_EQ(nullptr, GetFinanceData(&stock));
  EXPECT_EQ(nullptr, GetFinanceData(nullptr));
}

TEST_F(FinanceDataTest, CodeWithoutMarketServesStocksButNotAnIndexOfThatCode) {
  Installation::Write("Setting/curfinance.fin", Fixture("curfinance.fin"));
  ASSERT_EQ(2, LoadCurrentFinance(nullptr));
  const StockKey shenzhenStock = Key(0x1201, "000001");
  const StockKey shanghaiIndex = Key(0x1100, "000001");
  ASSERT_NE(nullptr, GetFinanceData(&shenzhenStock));
  EXPECT_EQ(103.0, GetFinanceValue(GetFinanceData(&shenzhenStock), 11151));
  EXPECT_EQ(nullptr, GetFinanceData(&shanghaiIndex));

  // Figures entered for one market's security stay with it, and survive a save and load.
  FinanceRecord own{};
  own.m_nFlag = 5;
  own.m_fValues[8] = 42;  // "流通A股"
  const StockKey shanghaiStock = Key(0x1101, "000001");
  SetFinanceData(&shanghaiStock, own);
  EXPECT_EQ(42.0, GetFinanceValue(GetFinanceData(&shanghaiStock), 11157));
  EXPECT_EQ(109.0, GetFinanceValue(GetFinanceData(&shenzhenStock), 11157));

  // This call saves, hence 0 and not a count. The load after it finds 3 records: the fixture's two
  // and the one stored above.
  EXPECT_EQ(0, LoadCurrentFinance(GetFinanceFilePath()));
  ASSERT_EQ(3, LoadCurrentFinance(""));
  EXPECT_EQ(42.0, GetFinanceValue(GetFinanceData(&shanghaiStock), 11157));
  EXPECT_EQ(109.0, GetFinanceValue(GetFinanceData(&shenzhenStock), 11157));
}

TEST_F(FinanceDataTest, SaveWritesTheFileFormat) {
  FinanceRecord r{};
  r.m_nFlag = 1;
  for (int i = 0; i < FINANCE_FIELD_COUNT; ++i) r.m_fValues[i] = float(i);
  const StockKey key = Key(0x1201, "2A01");
  SetFinanceData(&key, r);
  EXPECT_EQ(0, LoadCurrentFinance(GetFinanceFilePath()));
  const std::string bytes = Installation::Read("Setting/curfinance.fin");
  // An 8-byte header, then one record of 166 bytes: 2 zero bytes, the type with its low byte
  // first, 6 bytes of code and 39 floats (10 + 156).
  ASSERT_EQ(8u + 166u, bytes.size());
  EXPECT_EQ(std::string(8, '\0'), bytes.substr(0, 8));
  EXPECT_EQ(std::string("\0\0\x01\x12", 4), bytes.substr(8, 4));
  EXPECT_EQ(std::string("2A01\0\0", 6), bytes.substr(12, 6));
  float last;
  memcpy(&last, bytes.data() + 8 + 166 - 4, 4);
  EXPECT_EQ(38.0f, last);
}

TEST_F(FinanceDataTest, CirculatingSharesByKindOfSecurity) {
  FinanceRecord r{};
  // Array indexes count from 0, so id 11155 lands at 6 and id 11157 at 8.
  r.m_fValues[11155 - 11148 - 1] = 300;   // B shares
  r.m_fValues[11157 - 11148 - 1] = 5000;  // tradable A shares
  const StockKey bShares = Key(0x1102, "900901");
  const StockKey index = Key(0x1100, "1A0001");
  const StockKey stock = Key(0x1101, "600000");
  // The stored figure is multiplied by 100, and the key's type chooses it: 300 gives 30000 for
  // 0x1102, 5000 gives 500000 for 0x1101, and the index has no shares at all.
  EXPECT_EQ(30000.0, GetCirculatingShares(&r, &bShares));
  EXPECT_EQ(0.0, GetCirculatingShares(&r, &index));
  EXPECT_EQ(500000.0, GetCirculatingShares(&r, &stock));
  EXPECT_EQ(FINANCE_INVALID_VALUE, GetCirculatingShares(&r, nullptr));

  // The snapshot's figures: unknown security -> FALSE; known -> values.
  double eps = -1, shares = -1;
  EXPECT_FALSE(GetSnapshotFinanceFigures(&stock, &eps, &shares));
  // This id belongs to the second range, so its index is 34. A float holds 0.25 exactly, which
  // allows the exact comparison below.
  r.m_fValues[11195 - 11160 - 1] = 0.25f;
  SetFinanceData(&stock, r);
  EXPECT_TRUE(GetSnapshotFinanceFigures(&stock, &eps, &shares));
  EXPECT_EQ(0.25, eps);
  EXPECT_EQ(500000.0, shares);
}

}  // namespace
