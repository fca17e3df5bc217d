// The system test window as 系统测试 opens it: its range starts at the page's security and is
// exchanged with the range dialog, a run asks the frame for each security's lines and lists
// the trades they make with the totals, and the faults of a run end it with the reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/securities/StockRecord.h"
#include "core/tables/KLineRecord.h"
#include "formula/batch/DnoExchCalc.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/SeriesValue.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "quarn/kestrom/SystemTestWnd.h"
#include "tests/kestrom/ComponentWindowTest.h"

namespace {

UINT TestCompileData() { return ::RegisterWindowMessage("Compile Data"); }

// The page frame's side of a test: its current security, the range it expands (the codes of
// its entries among two securities) and one security's lines: 600000 has four bars with an
// entry on the first and an exit on the third, 600004 has no K-lines.
class CTestFrame : public CWnd {
 public:
  CTestFrame() {
    a.m_Key.Set(0x1101, "600000");
    b.m_Key.Set(0x1101, "600004");
    const int closes[] = {10000, 12000, 11000, 15000};
    for (int i = 0; i < 4; ++i) {
      records[i] = KLineRecord{};
      records[i].m_dwTime = DWORD(20240102 + i);
      records[i].m_lClose = closes[i];
    }
  }
  StockRecord a, b;
  KLineRecord records[4];
  std::vector<StockRecord*> range;
  std::vector<SystemTestRequest> requests;
  LRESULT answer = 0;  // what a test of 600000 answers

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != TestCompileData()) return CWnd::WindowProc(message, wParam, lParam);
    switch (wParam) {
      case 71: return reinterpret_cast<LRESULT>(&a);
      case 65538: return 1000;
      case 67: {
        range.clear();
        const auto* pEntries = reinterpret_cast<const CPtrArray*>(lParam);
        for (INT_PTR i = 0; pEntries && i < pEntries->GetSize(); ++i) {
          const CString code = static_cast<const StringIntPair*>(pEntries->GetAt(i))->text;
          if (code == "600000") range.push_back(&a);
          if (code == "600004") range.push_back(&b);
        }
        return reinterpret_cast<LRESULT>(&range);
      }
      case 29876: {
        auto* pRequest = reinterpret_cast<SystemTestRequest*>(lParam);
        requests.push_back(*pRequest);
        if (!(pRequest->params.stock->m_szCode[5] == '0')) return 100;
        if (answer) return answer;
        SystemTestOutput& out = *pRequest->params.output;
        const double entry[] = {1, 0, 0, 0}, exit[] = {0, 0, 1, MissingValue};
        for (int i = 0; i < 4; ++i) {
          out.slots[0].values[i].value = entry[i];
          out.slots[1].values[i].value = exit[i];
        }
        out.slots[0].count = out.slots[1].count = 4;
        pRequest->params.firstRecord = records;
        return 0;
      }
      default: return 0;
    }
  }
};

class SystemTestWndTest : public ComponentWindowTest<CTestFrame> {
 protected:
  CSystemTestWnd* Open() { return static_cast<CSystemTestWnd*>(OpenWindow(0x950, nullptr)); }
};

TEST_F(SystemTestWndTest, ARunListsTheTradesOfEachSecurityAndTheTotals) {
  CSystemTestWnd* pWnd = Open();
  ASSERT_NE(nullptr, pWnd);
  EXPECT_EQ(pWnd, CSystemTestWnd::GetOpen());
  EXPECT_EQ(pWnd, Open()) << "a second command shows the same window";
  // The range starts at the page's security, and the range dialog reads and sets it here.
  const auto* pRange = reinterpret_cast<const CPtrArray*>(pWnd->SendMessage(TestCompileData(), 3, 0));
  ASSERT_TRUE(pRange && pRange->GetSize() == 1);
  EXPECT_EQ("600000", std::string(static_cast<const StringIntPair*>(pRange->GetAt(0))->text));
  StringIntPair first{"600000", -2}, second{"600004", -2};
  CPtrArray chosen;
  chosen.Add(&first);
  chosen.Add(&second);
  pWnd->SendMessage(TestCompileData(), 1, reinterpret_cast<LPARAM>(&chosen));
  EXPECT_EQ(2, reinterpret_cast<const CPtrArray*>(pWnd->SendMessage(TestCompileData(), 3, 0))->GetSize());

  EXPECT_FALSE(pWnd->Run()) << "no system chosen";
  ASSERT_TRUE(pWnd->Select("MASYS", 4)) << "the built-in trading systems are offered";
  pWnd->SetDates(20240102, 20240105);
  pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(CSystemTestWnd::IDC_RUN, BN_CLICKED), 0);
  EXPECT_TRUE(pWnd->IsRunning());
  PumpUntilIdle();
  EXPECT_FALSE(pWnd->IsRunning());
  ASSERT_EQ(2u, frame.requests.size());
  const SystemTestParams& params = frame.requests[0].params;
  EXPECT_EQ("MASYS", std::string(frame.requests[0].formulaName));
  EXPECT_EQ(4, frame.requests[0].formulaType);
  EXPECT_EQ("ENTERLONG", std::string(params.entryLine));
  EXPECT_EQ("EXITLONG", std::string(params.exitLine));
  EXPECT_EQ(20240102, params.startDate);
  EXPECT_EQ(20240105, params.endDate);
  EXPECT_EQ(6, params.period) << "day K-lines";

  // One trade: bought at 10.00 on the 2nd, sold at 11.00 on the 4th.
  ASSERT_EQ(1, pWnd->GetTradeRows());
  const std::vector<std::string> row = {"600000", "", "2024-01-02", "10.00", "2024-01-04", "11.00", "2", "+10.00%"};
  for (int c = 0; c < 8; ++c) {
    if (c == 1) continue;  // the name
    EXPECT_EQ(row[size_t(c)], std::string(pWnd->GetTradeText(0, c))) << "column " << c;
  }
  const SystemTotals& totals = pWnd->GetTotals();
  EXPECT_EQ(1, totals.securities) << "600004 has no bars";
  EXPECT_EQ(1, totals.trades);
  EXPECT_EQ(1, totals.wins);
  EXPECT_NEAR(0.5, totals.MeanHold(), 1e-12);
  EXPECT_NEAR(1.0 / 12, totals.maxDrawdown, 1e-12) << "from 12 down to 11 held";
  EXPECT_EQ(0u, std::string(pWnd->GetStatusText()).find("\xB2\xE2\xCA\xD4\xCD\xEA\xB3\xC9"));  // 测试完成
  EXPECT_NE(std::string::npos, std::string(pWnd->GetTotalsText()).find("\xCA\xA4\xC2\xCA 100.0%"));  // 胜率
}

TEST_F(SystemTestWndTest, WrongInputAndAFormulaTheProgramCannotComputeEndTheRun) {
  CSystemTestWnd* pWnd = Open();
  ASSERT_NE(nullptr, pWnd);
  ASSERT_TRUE(pWnd->Select("MASYS", 4));
  const struct {
    int start, end;
    const char* status;
  } refused[] = {
      {20240230, 20240301, "\xC8\xD5\xC6\xDA\xD3\xA6\xD0\xB4\xB3\xC9"},  // 日期应写成: no such day
      {20240301, 20240201, "\xC6\xF0\xCA\xBC\xC8\xD5\xC6\xDA\xCD\xED\xD3\xDA"},  // 起始日期晚于
  };
  for (const auto& c : refused) {
    pWnd->SetDates(c.start, c.end);
    EXPECT_FALSE(pWnd->Run()) << c.start;
    EXPECT_EQ(0u, std::string(pWnd->GetStatusText()).find(c.status)) << c.start;
  }
  pWnd->SetDates(20240102, 20240105);
  pWnd->SetRangeCodes({"999999"});
  EXPECT_FALSE(pWnd->Run()) << "a range without securities";
  EXPECT_TRUE(frame.requests.empty());

  pWnd->SetRangeCodes({"600000", "600000", "600004"});
  frame.answer = 102;
  ASSERT_TRUE(pWnd->Run());
  PumpUntilIdle();
  EXPECT_EQ(1u, frame.requests.size()) << "the run ends at the formula the program does not have";
  EXPECT_EQ(0u, std::string(pWnd->GetStatusText()).find("\xB9\xAB\xCA\xBD MASYS"));  // 公式 MASYS 不能...

  // A stop ends a run before its next security.
  frame.answer = 0;
  frame.requests.clear();
  ASSERT_TRUE(pWnd->Run());
  pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(CSystemTestWnd::IDC_STOP, BN_CLICKED), 0);
  PumpUntilIdle();
  EXPECT_TRUE(frame.requests.empty());
  EXPECT_EQ(0u, std::string(pWnd->GetStatusText()).find("\xB2\xE2\xCA\xD4\xD2\xD1\xCD\xA3\xD6\xB9"));  // 测试已停止
}

}  // namespace
