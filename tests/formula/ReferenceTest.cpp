// References to another security ($) and to another period (#) of the same security,
// through the data services.
#include "EngineFixture.h"
#include "formula/values/FormulaLineData.h"

#include <cstring>
#include <map>

namespace {

// The data services of a small market: "000001" (Shenzhen) and "600000" (Shanghai).
struct Market {
  std::map<std::string, std::vector<KLineRecord>> bars;
  std::map<std::string, StockKey> keys;
  KLineAnswer answer{};
};
Market* g_market = nullptr;

std::string CodeOf(const StockKey& key) {
  char code[7];
  key.GetCodeText(code);
  return code;
}

LRESULT Services(WPARAM command, LPARAM arg) {
  switch (command) {
    case CKPDataSource::ServiceStockRecord: {
      auto it = g_market->keys.find(CodeOf(*reinterpret_cast<const StockKey*>(arg)));
      return it == g_market->keys.end() ? 0 : reinterpret_cast<LRESULT>(&it->second);
    }
    case CKPDataSource::ServiceKLines: {
      auto it = g_market->bars.find(CodeOf(reinterpret_cast<const DataSourceRequest*>(arg)->key));
      if (it == g_market->bars.end()) return 0;
      g_market->answer = {it->second.data(), int(it->second.size())};
      return reinterpret_cast<LRESULT>(&g_market->answer);
    }
    case CKPDataSource::ServicePriceUnit: return 1000;
    case CKPDataSource::ServicePriceDecimals: return 2;
    default: return 0;
  }
}

class ReferenceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The main source is the evaluation's own, not a chart library's current one.
    savedHook = GetEngineDataHook();
    SetEngineDataHook(nullptr);
    g_market = &market;
    SetDataServiceProc(Services);
    // Main: 2024-01-02 .. 2024-01-29 (Tuesday to Monday), closes 1 .. 28.
    std::vector<double> closes;
    for (int i = 1; i <= 28; ++i) closes.push_back(i);
    UseBars(closes);
    source.request.key.Set(0x1201, "000001");
    market.keys["000001"].Set(0x1201, "000001");
    market.bars["000001"] = bars;
    // Other: every second day only, closes 100 + day.
    std::vector<KLineRecord> other;
    for (const KLineRecord& r : bars)
      if (r.m_dwTime % 2 == 0) {
        KLineRecord o = r;
        o.m_lClose = INT32((100 + r.m_dwTime % 100) * 1000);
        other.push_back(o);
      }
    market.keys["600000"].Set(0x1101, "600000");
    market.bars["600000"] = other;
  }
  void TearDown() override {
    SetEngineDataHook(savedHook);
    SetDataServiceProc(nullptr);
    g_market = nullptr;
  }
  Market market;
  void* savedHook = nullptr;
};

TEST_F(ReferenceTest, OtherSecurity) {
  CExpression f;
  ASSERT_EQ(0, Compile(f, "X:\"600000$MA.MA1\"(1);"));
  const auto x = Line(f, "X");
  ASSERT_EQ(28u, x.size());
  for (size_t i = 0; i < 28; ++i) {
    const DWORD date = bars[i].m_dwTime;
    if (date % 2 == 0)
      EXPECT_DOUBLE_EQ(100 + date % 100, x[i]) << date;
    else
      EXPECT_EQ(M, x[i]) << "no bar of the other security on " << date;
  }
}

TEST_F(ReferenceTest, WeekOfTheSameSecurity) {
  CExpression f;
  ASSERT_EQ(0, Compile(f, "W:\"MA.MA1#WEEK\"(1); D:\"MA.MA1#DAY\"(1);"));
  const auto w = Line(f, "W");
  ASSERT_EQ(28u, w.size());
  // Weeks (Monday to Sunday) end on the 7th, 14th, 21st and 28th; the 29th starts one.
  for (size_t i = 0; i < 28; ++i) {
    const int day = int(bars[i].m_dwTime % 100);
    const int weekEnd = day <= 7 ? 7 : day <= 14 ? 14 : day <= 21 ? 21 : day <= 28 ? 28 : 29;
    EXPECT_DOUBLE_EQ(weekEnd - 1, w[i]) << "day " << day;
  }
  const auto d = Line(f, "D");
  for (size_t i = 0; i < 28; ++i) EXPECT_DOUBLE_EQ(double(i + 1), d[i]);
}

TEST_F(ReferenceTest, PeriodNamesAreChecked) {
  CExpression f;
  ASSERT_EQ(1, Compile(f, "\"MACD.DIF#HOUR\""));
  EXPECT_EQ(-1038, GetCompileError(0)->code);
  EXPECT_STREQ("HOUR", GetCompileError(0)->GetText1());
}

}  // namespace
