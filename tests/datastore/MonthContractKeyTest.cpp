#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datastore/files/MonthContractKey.h"

namespace {

StockKey MakeKey(WORD type, const char* code) {
  StockKey key{};
  key.m_wMarketType = type;
  memcpy(key.m_szCode, code, strnlen(code, 6));  // zero padding, as futures codes are stored
  return key;
}

std::string CodeOf(const StockKey& key) { return std::string(key.m_szCode, strnlen(key.m_szCode, 6)); }

}  // namespace

TEST(MonthContractKey, ReducesDatedContracts) {
  struct Case {
    WORD type;
    const char* code;
    const char* expected;  // null: no month key
  } cases[] = {
      // Shanghai and the financial futures: two letters, month.
      {0x4200, "CU0509", "CU09"},
      {0x4201, "AL0612", "AL12"},
      {0x4200, "CU09", "CU09"},
      {0x4500, "IF1003", "IF03"},
      {0x4402, "AU0812", "AU12"},
      {0x4401, "AU0812", nullptr},  // sub-type 1 of the gold market keeps its keys
      {0x4200, "120509", nullptr},  // neither of the first two characters is a letter
      // Zhengzhou: year digit, month; even years of WS and SR are apart.
      {0x4300, "SR509", "SR09"},
      {0x4300, "SR609", "SR09A"},
      {0x4300, "WS611", "WS11A"},
      {0x4300, "CF609", "CF09"},
      {0x4300, "SR09", "SR09"},
      // Dalian: soy bean contracts of even years are apart.
      {0x4100, "A0509", "A09"},
      {0x4100, "A0609", "A09A"},
      {0x4100, "M0509", "M09"},
      {0x4100, "M0609", "M09"},
      {0x4100, "A09", "A09"},
      {0x4100, "10509", nullptr},
      // Steel and arbitrage: non-digits and the last two characters.
      {0x4610, "ST0509", "ST09"},
      {0x4620, "A05M05", "AM05"},
      {0x4620, "9", nullptr},
      // Not futures, all letters, or an exchange without a rule.
      {0x1101, "600000", nullptr},
      {0x4200, "CUALZN", nullptr},
      {0x4630, "CU0509", nullptr},
  };
  for (const Case& c : cases) {
    const StockKey in = MakeKey(c.type, c.code);
    StockKey out = MakeKey(0x1234, "ZZZZZZ");
    const int ok = GetMonthContractKey(&in, &out);
    if (c.expected == nullptr) {
      EXPECT_EQ(ok, 0) << c.code;
      EXPECT_EQ(CodeOf(out), "ZZZZZZ") << c.code;  // untouched on failure
      continue;
    }
    ASSERT_EQ(ok, 1) << c.code;
    EXPECT_EQ(out.m_wMarketType, c.type) << c.code;
    EXPECT_EQ(CodeOf(out), c.expected) << c.code;
    EXPECT_EQ(memcmp(out.m_szCode + CodeOf(out).size(), "\0\0\0\0\0\0", 6 - CodeOf(out).size()), 0) << c.code;
  }
}

TEST(MonthContractKey, NullArgumentsFail) {
  StockKey key = MakeKey(0x4200, "CU0509");
  EXPECT_EQ(GetMonthContractKey(nullptr, &key), 0);
  EXPECT_EQ(GetMonthContractKey(&key, nullptr), 0);
}
