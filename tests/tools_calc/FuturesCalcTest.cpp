// The futures calculator: a round trip valued from the contract table, the table's file, and
// the settings dialog's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CalcTestUtil.h"
#include "core/base/Paths.h"
#include "tools/calculators/DlgFuturesCalc.h"
#include "tools/res/CalcIds.h"

using namespace calctest;

namespace {

// Checks the futures calculator at three levels: the plain calculation on a contract, the fee
// table read from and written to an ini file, and the two dialogs worked by scripted steps. Each
// table or dialog gets its settings from a file written just before it is made. ModalAnswer
// records the message boxes, so a refusal is seen as a text in its list together with a dialog
// that is still open for the next step.
std::string ReadText(const std::string& path) { return ReadFile(path); }

// The temporary stream closes at the end of its statement, so the text is on disk before a table
// opens the path. Binary mode keeps the \r\n line ends exactly as given.
std::string WriteIni(const char* name, const std::string& text) {
  const std::string path = SettingFile(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(FuturesCalc, RoundTripsLongAndShort) {
  FuturesFeeTable table(WriteIni("quelbo-futures-none.ini", "").c_str());
  FuturesContract c;
  c.marginPct = 5, c.fee = 2, c.tonsPerLot = 2;
  FuturesResult r;
  ASSERT_TRUE(CalculateFutures(&c, table, 100, 110, 2, r));
  // Two lots of 2 tons make 4 tons, so the amounts are 400 and 440 and the 5% margins 20 and 22.
  // The fee is 2 per mille of 840, or 1.68, which leaves 40 - 1.68 = 38.32. The percentage is
  // taken on both margins plus the fee: 38.32 / 43.68 = 87.73%. Break-even is 100 + 1.68 / 4 =
  // 100.42, and the last two prices equal it while their percentages are unset.
  const float expected[] = {400, 440, 20, 22, 1.68f, 38.32f, 87.73f, 100.42f, 100.42f, 100.42f};
  const float got[] = {r.openAmount,   r.closeAmount,    r.openMargin,     r.closeMargin,    r.fee,
                       r.netProfit,    r.netProfitPct,   r.breakEvenPrice, r.minProfitPrice, r.maxLossPrice};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(got[i], expected[i], 0.01) << i;

  // A fee per lot is charged on opening and on closing; short gains when the price falls.
  c.feeType = 1, c.fee = 10;
  // Sold short, the rise from 100 to 110 loses 40, and the fee of 10 * 2 lots * 2 sides takes
  // another 40, giving -80. Break-even is 100 - 40 / 4 = 90. The percentages count from the
  // opening price: 1% below break-even gives 89 and 2% above it gives 92.
  table.m_nDirection = 1;
  table.m_fMinProfitPct = 1, table.m_fLossPct = 2;
  ASSERT_TRUE(CalculateFutures(&c, table, 100, 110, 2, r));
  EXPECT_FLOAT_EQ(r.fee, 40);
  EXPECT_FLOAT_EQ(r.netProfit, -80);
  EXPECT_FLOAT_EQ(r.breakEvenPrice, 90);
  EXPECT_FLOAT_EQ(r.minProfitPrice, 89);
  EXPECT_FLOAT_EQ(r.maxLossPrice, 92);

  // Nothing to share the fee over, or no contract: no result.
  FuturesResult kept = r;
  EXPECT_FALSE(CalculateFutures(&c, table, 100, 110, 0, kept));
  c.tonsPerLot = 0;
  EXPECT_FALSE(CalculateFutures(&c, table, 100, 110, 2, kept));
  EXPECT_FALSE(CalculateFutures(nullptr, table, 100, 110, 2, kept));
  // The refused calls must leave the caller's result untouched, so the fee of 40 from the short
  // trade is still there.
  EXPECT_FLOAT_EQ(kept.fee, 40);
}

TEST(FuturesCalc, ShownNumbersLoseTrailingZeros) {
  EXPECT_EQ(TrimmedNumber("%.3f", 5), CString("5"));
  EXPECT_EQ(TrimmedNumber("%.2f", 12.5f), CString("12.5"));
  EXPECT_EQ(TrimmedNumber("%.3f", 0.25f), CString("0.25"));
  // Only zeros after the decimal point may go: 100.000 becomes 100, not 1.
  EXPECT_EQ(TrimmedNumber("%.3f", 100), CString("100"));
}

TEST(FuturesFeeTable, ReadsWritesBackAndForgetsDeletedContracts) {
  const std::string runlog = SettingFile("runlog.dat");
  // An old log could already hold the texts searched for below, so it goes before the table is
  // read.
  std::filesystem::remove(runlog);
  // B has three fields instead of six, so it is logged and left out, and C becomes entry 1. The
  // fields run margin, fee, tons per lot, fee type, same-day fee and same-day fee type.
  const std::string path = WriteIni("quelbo-futures.ini",
                                    "[futures]\r\nA=5.000;2.000;5.000000;0;0.000;0\r\nB=5;2;5\r\nC=8;10;10;1;3;1.0\r\n"
                                    "[system]\r\nLoss=2\r\nminprofit=1.5\r\nType=1\r\nMarket=1\r\n");
  {
    FuturesFeeTable table(path.c_str());
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetAt(0)->name, CString("A"));
    const FuturesContract& c = *table.GetAt(1);
    EXPECT_FLOAT_EQ(c.marginPct, 8);
    EXPECT_FLOAT_EQ(c.fee, 10);
    EXPECT_FLOAT_EQ(c.tonsPerLot, 10);
    EXPECT_EQ(c.feeType, 1);
    EXPECT_FLOAT_EQ(c.t0Fee, 3);
    EXPECT_EQ(c.t0FeeType, 1);
    EXPECT_FLOAT_EQ(table.m_fLossPct, 2);
    EXPECT_FLOAT_EQ(table.m_fMinProfitPct, 1.5f);
    EXPECT_EQ(table.m_nDirection, 1);
    EXPECT_EQ(table.m_nMarket, 1);
    EXPECT_EQ(table.m_nT0, 0);
    EXPECT_EQ(table.GetAt(2), nullptr);
    const std::string log = ReadText(runlog);
    EXPECT_NE(log.find(".\\DlgFuturesSetting"), std::string::npos) << log;
    EXPECT_NE(log.find("5;2;5"), std::string::npos) << log;
    EXPECT_NE(log.find("73"), std::string::npos) << log;
    // Removing C changes the table in memory; the following Write also takes its line out of the
    // file, while B, which never entered the table, keeps its line.
    ASSERT_TRUE(table.RemoveAt(1));
    table.Write();
  }
  const std::string text = ReadText(path);
  EXPECT_NE(text.find("A=5.000;2.000;5.000000;0;0.000;0"), std::string::npos) << text;
  EXPECT_NE(text.find("B=5;2;5"), std::string::npos) << text;  // malformed lines stay
  EXPECT_EQ(text.find("C="), std::string::npos) << text;
  EXPECT_NE(text.find("Loss=2.000"), std::string::npos) << text;
  FuturesFeeTable again(path.c_str());
  EXPECT_EQ(again.GetCount(), 1);
}

// The same-day fee kind is read as a number: one beyond any integer, or none at all, still reads
// as a kind rather than overflowing the conversion.
TEST(FuturesFeeTable, FeeKindsBeyondAnyIntegerReadAsAKind) {
  // Only the sixth field is odd, so both rows still load. 1e39 lies beyond even a float's range of
  // about 3.4e38 and ends up as 255, while nan ends up as 0.
  const std::string path = WriteIni("quelbo-futures-huge.ini", "[futures]\r\nH=5;2;5;0;0;1e39\r\nN=5;2;5;0;0;nan\r\n");
  FuturesFeeTable table(path.c_str());
  ASSERT_EQ(table.GetCount(), 2);
  EXPECT_EQ(table.GetAt(0)->t0FeeType, 255);
  EXPECT_EQ(table.GetAt(1)->t0FeeType, 0);
}

TEST(FuturesSettingDialog, DuplicateNamesAndBadFieldsKeepEverythingAsItWas) {
  FuturesFeeTable table(WriteIni("quelbo-futures-set.ini", "[futures]\r\nA=5;2;10;0;0;0\r\n").c_str());
  ModalAnswer boxes;
  bool stayed = false;
  CString margin, tons;
  ScriptedOwner owner({[&](HWND d) {
                         margin = ItemText(d, IDC_FEE_MARGIN);
                         tons = ItemText(d, IDC_FEE_TONS);
                         SetDlgItemText(d, IDC_FEE_CONTRACT, "A");
                         Press(d, IDC_FEE_ADD);
                         SetDlgItemText(d, IDC_FEE_MARGIN, "7");
                         SetDlgItemText(d, IDC_FEE_MIN_PROFIT, "1");
                         // A negative loss makes OK refuse, so the dialog stays open and the
                         // second step runs. The 7 typed above remains in its field and is applied
                         // by the later, accepted OK.
                         SetDlgItemText(d, IDC_FEE_LOSS, "-1");
                         Press(d, IDOK);
                       },
                       [&](HWND d) {
                         stayed = true;
                         // Blanks around a number are accepted.
                         SetDlgItemText(d, IDC_FEE_LOSS, " 3 ");
                         Press(d, IDOK);
                       }});
  CDlgFuturesSetting dialog(CWnd::FromHandle(owner.hwnd()));
  dialog.m_pTable = &table;
  ASSERT_EQ(table.GetCount(), 1);
  FuturesFeeTable* pTable = &table;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(margin, CString("5"));
  EXPECT_EQ(tons, CString("10"));
  EXPECT_TRUE(stayed);
  const std::vector<std::string> expected = {Gbk("对不起，此名称已使用!"), Gbk("不合法的最大止损!")};
  EXPECT_EQ(boxes.Texts(), expected);
  ASSERT_EQ(pTable->GetCount(), 1);
  EXPECT_FLOAT_EQ(pTable->GetAt(0)->marginPct, 7);
  EXPECT_FLOAT_EQ(pTable->m_fMinProfitPct, 1);
  EXPECT_FLOAT_EQ(pTable->m_fLossPct, 3);
}

TEST(FuturesSettingDialog, RefusedFieldAppliesNothing) {
  FuturesFeeTable table(WriteIni("quelbo-futures-bad.ini", "[futures]\r\nA=5;2;10;0;0;0\r\n").c_str());
  ModalAnswer boxes;
  bool stayed = false;
  ScriptedOwner owner({[&](HWND d) {
                         SetDlgItemText(d, IDC_FEE_MARGIN, "9");
                         // The margin of 9 is valid and only the tons are not, so the 5 checked at
                         // the end shows that no field is applied unless all of them pass.
                         SetDlgItemText(d, IDC_FEE_TONS, "1x");
                         Press(d, IDOK);
                       },
                       [&](HWND d) {
                         stayed = true;
                         Press(d, IDCANCEL);
                       }});
  CDlgFuturesSetting dialog(CWnd::FromHandle(owner.hwnd()));
  dialog.m_pTable = &table;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Gbk("不合法的手数单位!")});
  EXPECT_FLOAT_EQ(table.GetAt(0)->marginPct, 5);
}

TEST(FuturesCalcDialog, CalculatesFromTheSettingsFileAndRefusesNoLots) {
  const std::string path = SettingFile("FuturesCalc.ini");
  std::ofstream(path, std::ios::binary) << "[futures]\r\nX=5;2;2;0;0;0\r\n[system]\r\nType=0\r\n";
  ModalAnswer boxes;
  CString breakEven, net;
  ScriptedOwner owner({[&](HWND d) {
    SetDlgItemText(d, IDC_FUTURES_OPEN, "100");
    SetDlgItemText(d, IDC_FUTURES_CLOSE, "110");
    SetDlgItemText(d, IDC_FUTURES_LOTS, "2");
    Press(d, IDOK);
    // The result fields follow the order of the figures in the round-trip test, counted from 0: 5
    // is the net profit and 7 the break-even price. The inputs are the same too, hence 38.32 and
    // 100.42.
    breakEven = ItemText(d, IDC_FUTURES_RESULT_FIRST + 7);
    net = ItemText(d, IDC_FUTURES_RESULT_FIRST + 5);
    SetDlgItemText(d, IDC_FUTURES_LOTS, "0");
    Press(d, IDOK);
    Tick(d, IDC_FUTURES_SHORT);
    Press(d, IDCANCEL);
  }});
  {
    // The inner block destroys the dialog before the file is read back.
    CDlgFuturesCalc dialog(CWnd::FromHandle(owner.hwnd()));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(breakEven, CString("100.42"));
  EXPECT_EQ(net, CString("38.32"));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Gbk("计算失败")});
  // The direction went to the file when the calculator closed.
  EXPECT_NE(ReadText(path).find("Type=1"), std::string::npos);
}

}  // namespace
