// The stock calculator: a trade's fees, break-even and profit, the ex-rights price, the
// profile's rates, the single window, and the desktop calculator it starts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "CalcTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/DragData.h"
#include "frames/PageFrameServices.h"
#include "frames/commands/MainCommandServices.h"
#include "platform/sys/shell/Shell.h"
#include "tools/calculators/DlgInvestCalc.h"
#include "tools/res/CalcIds.h"

using namespace calctest;

namespace {

// Checks the stock calculator from its arithmetic outwards: plain functions give the fee,
// break-even and ex-rights texts, then the same inputs typed into the dialog must show the same
// texts. The remaining tests cover the rates kept in the profile, the window that deletes itself,
// and the single window opened from the menu. PATH and the shell runner belong to the whole
// process, so tests that replace them put them back.
TEST(InvestCalc, TradesWithTheMinimumFee) {
  // The rate is per mille and charged on each side, but never below the minimum. For 1000 shares
  // the fees are 55 + 60.5 = 115.5, and break-even is 10055 / (1000 * 0.9945) = 10.111. For 100
  // shares both fees, 5.5 and 6.05, rise to 10, so break-even is (1010 + 10) / 100 = 10.2. At 1000
  // per mille a sale returns nothing, so no break-even exists and 0.000 is shown.
  const struct {
    const char* name;
    int shares;
    const char* rate;
    float buy, sell, minFee;
    InvestResult expected;
  } cases[] = {
      {"1000 shares", 1000, "5.5", 10, 11, 10, {"10.111", "10055.000", "10939.500", "115.500", "884.500", "8.80%"}},
      {"100 shares: minimum fees", 100, "5.5", 10, 11, 10, {"10.200", "1010.000", "1090.000", "20.000", "80.000", "7.92%"}},
      {"no shares, no fee", 0, "5.5", 10, 11, 10, {"0.000", "0.000", "0.000", "0.000", "0.000", "0.000"}},
      {"1000 per mille", 100, "1000", 10, 11, 0, {"0.000", "2000.000", "0.000", "2100.000", "-2000.000", "-100.00%"}},
      {"10 per mille", 100, "10", 10, 11, 0, {"10.202", "1010.000", "1089.000", "21.000", "79.000", "7.82%"}},
  };
  for (const auto& c : cases) {
    const InvestResult r = CalculateInvest(c.shares, c.rate, c.buy, c.sell, c.minFee);
    EXPECT_EQ(r.breakEven, c.expected.breakEven) << c.name;
    EXPECT_EQ(r.invested, c.expected.invested) << c.name;
    EXPECT_EQ(r.returned, c.expected.returned) << c.name;
    EXPECT_EQ(r.fee, c.expected.fee) << c.name;
    EXPECT_EQ(r.profit, c.expected.profit) << c.name;
    EXPECT_EQ(r.ratio, c.expected.ratio) << c.name;
  }
}

TEST(InvestCalc, ExRightsPrice) {
  // (10 - 0.2 + 5 * 0.2) / (1 + 0.2 + 0.3) = 10.8 / 1.5 = 7.2.
  EXPECT_EQ(ExRightsPriceText(10, 0.2f, 5, 0.2f, 0.3f), CString("7.200"));
  EXPECT_EQ(ExRightsPriceText(0, 0, 0, 0, 0), CString("0.000"));
  EXPECT_EQ(ExRightsPriceText(10, 0, 0, 0, -1), CString("0.000"));  // no shares after the event
}

TEST(InvestCalc, KeyCodeTextIsItsOwnString) {
  const StockKey a = Key(0x1101, "600000"), b = Key(0x1201, "000001");
  // Both texts are taken before either is compared, so the second call must not disturb the first
  // result.
  const CString first = StockKeyCodeText(a);
  const CString second = StockKeyCodeText(b);
  EXPECT_EQ(first, CString("600000"));
  EXPECT_EQ(second, CString("000001"));
}

TEST(InvestCalc, DesktopCalculatorFromThePath) {
  const std::string dir = TestHome() + "/bin";
  mkdir(dir.c_str(), 0755);
  // Copied into a string because setenv may invalidate what getenv returned.
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  // With this folder as the whole PATH, calculators installed on the machine cannot affect the
  // result.
  setenv("PATH", dir.c_str(), 1);
  EXPECT_TRUE(FindDesktopCalculator().IsEmpty());
  for (const char* name : {"xcalc", "kcalc"}) {
    const std::string file = dir + "/" + name;
    std::ofstream(file) << "#!/bin/sh\n";
    chmod(file.c_str(), 0755);
  }
  // kcalc is preferred although xcalc was created first.
  EXPECT_EQ(FindDesktopCalculator(), CString((dir + "/kcalc").c_str()));
  setenv("PATH", saved.c_str(), 1);
}

TEST(InvestCalcDialog, CalculatesKeepsItsRatesAndGoesWhenClosed) {
  const std::string profile = UseTestProfile("quelbo-invest.ini");
  std::ofstream(profile) << "[UserData]\nPoundAge=6.5\n";
  std::vector<QShellRequest> started;
  // Requests are recorded and no program is started. The lambda refers to the local list, so the
  // previous runner has to be back before the test ends.
  QShellRunner previous = QSetShellRunner([&](const QShellRequest& r) {
    started.push_back(r);
    return INT_PTR(42);
  });
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (TestHome() + "/bin").c_str(), 1);  // kcalc from the test above, or none

  CDlgInvestCalc* pCalc = nullptr;
  pCalc = new CDlgInvestCalc(nullptr);
  pCalc->SetOwnerReference(&pCalc);
  // The handle is kept apart because pCalc becomes null when the window closes, and the check that
  // the window is gone still needs it.
  const HWND d = pCalc->GetSafeHwnd();
  ASSERT_TRUE(::IsWindow(d));
  EXPECT_EQ(ItemText(d, IDC_INVEST_RATE), CString("6.5"));
  EXPECT_EQ(ItemText(d, IDC_INVEST_MIN_FEE), CString("10"));
  SetDlgItemText(d, IDC_INVEST_RATE, "5.5");
  SetDlgItemText(d, IDC_INVEST_SHARES, "1000");
  SetDlgItemText(d, IDC_INVEST_BUY, "10");
  SetDlgItemText(d, IDC_INVEST_SELL, "11");
  SetDlgItemText(d, IDC_INVEST_BASE, "10");
  SetDlgItemText(d, IDC_INVEST_DIVIDEND, "0.2");
  SetDlgItemText(d, IDC_INVEST_BONUS, "0.3");
  SetDlgItemText(d, IDC_INVEST_RIGHTS, "0.2");
  SetDlgItemText(d, IDC_INVEST_RIGHTS_PRICE, "5");
  Press(d, IDOK);
  EXPECT_EQ(ItemText(d, IDC_INVEST_RATIO), CString("8.80%"));
  EXPECT_EQ(ItemText(d, IDC_INVEST_PROFIT), CString("884.500"));
  EXPECT_EQ(ItemText(d, IDC_INVEST_EX_RIGHTS), CString("7.200"));

  DragData record;
  const StockKey key = Key(0x1101, "600036");
  record.SetData(&key);
  SendMessage(d, g_nMsgCompileDragData, DRAG_CODE_KEYBOARD_WIZARD, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(ItemText(d, IDC_INVEST_CODE), CString("600036"));

  const bool bCalculator = IsWindowEnabled(GetDlgItem(d, IDC_INVEST_SYSTEM_CALC));
  EXPECT_EQ(bCalculator, !FindDesktopCalculator().IsEmpty());
  if (bCalculator) {
    Press(d, IDC_INVEST_SYSTEM_CALC);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].kind, QShellRequest::Program);
  }

  Press(d, IDC_INVEST_RESET);
  EXPECT_EQ(ItemText(d, IDC_INVEST_SHARES), CString("0"));
  // Reset clears the trade and its results but keeps the stock code.
  EXPECT_EQ(ItemText(d, IDC_INVEST_CODE), CString("600036"));
  EXPECT_EQ(ItemText(d, IDC_INVEST_BREAK_EVEN), CString("0.000"));
  SetDlgItemText(d, IDC_INVEST_MIN_FEE, "10");
  Press(d, IDCANCEL);
  EXPECT_FALSE(::IsWindow(d));
  EXPECT_EQ(pCalc, nullptr);  // deleted itself and cleared the slot
  EXPECT_EQ(AfxGetApp()->GetProfileString("UserData", "PoundAge"), CString("5.5"));
  // The profile had no MinPound entry, so the field began at 10; it is stored with three decimals,
  // whereas the rate is stored as typed.
  EXPECT_EQ(AfxGetApp()->GetProfileString("UserData", "MinPound"), CString("10.000"));
  QSetShellRunner(previous);
  setenv("PATH", saved.c_str(), 1);
}

TEST(InvestCalcDialog, OneWindowFromTheToolsMenu) {
  CMainCommandServices services;
  services.OpenWindow(29815, "CDlgInvestCalc", nullptr);
  CWnd* pFirst = InvestCalcWindow();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_TRUE(::IsWindow(pFirst->GetSafeHwnd()));
  EXPECT_TRUE(pFirst->IsWindowVisible());
  // Hidden so that the second request has to show the existing window again as well as find it.
  pFirst->ShowWindow(SW_HIDE);
  services.OpenWindow(29815, "CDlgInvestCalc", nullptr);
  EXPECT_EQ(InvestCalcWindow(), pFirst);
  EXPECT_TRUE(pFirst->IsWindowVisible());
  CloseProcessToolWindow(InvestCalcWindow());
  EXPECT_EQ(InvestCalcWindow(), nullptr);
}

}  // namespace
