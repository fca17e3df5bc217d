// Block arithmetic: union, difference and intersection over small block files, the status
// texts of the dialog, removing results and saving them into a block once.
#include <gtest/gtest.h>

#include "BlocksTestUtil.h"
#include "blocks/BlockCalDlg.h"
#include "blocks/BlockMessages.h"
#include "blocks/res/BlockIds.h"
#include "core/securities/StockRecord.h"

using namespace blockstest;

namespace {

// Keeps the order of the records, because the tests compare order as well as membership.
std::vector<std::string> Codes(const CPtrArray& records) {
  std::vector<std::string> codes;
  for (INT_PTR i = 0; i < records.GetSize(); ++i) codes.emplace_back(static_cast<StockRecord*>(records[i])->GetCode());
  return codes;
}

class BlockCalcTest : public BlocksTest {
 protected:
  void SetUp() override {
    BlocksTest::SetUp();
    // A and B share 600002 and 000001 in opposite order, so the order of a result tells which
    // block was walked. 999999 turns up in no expected result: a key without a known security is
    // dropped.
    WriteFile(Blk("A"), BlockBytes({Key(0x1101, "600002"), Key(0x1101, "600000"), Key(0x1201, "000001"),
                                    Key(0x1101, "999999")}));
    WriteFile(Blk("B"), BlockBytes({Key(0x1201, "000002"), Key(0x1201, "000001"), Key(0x1101, "600002")}));
  }
};

TEST_F(BlockCalcTest, OperationsKeepTheirOrders) {
  // Operation 0 is the union, 1 the difference and 2 the intersection. A reads as 600002, 600000,
  // 000001 and B as 000002, 000001, 600002. For operation 2, walking B skips 000002, which A
  // lacks, and gives 000001, 600002.
  const struct {
    const char* first;
    const char* second;
    int operation;
    std::vector<std::string> codes;
  } cases[] = {
      {"A", "B", 0, {"600002", "600000", "000001", "000002"}},  // A's order, then B's new members
      {"A", "B", 1, {"600000"}},                                 // A's order whatever B's order
      {"A", "B", 2, {"000001", "600002"}},                       // B's order
      {"A", "a", 0, {"600002", "600000", "000001"}},             // a block with itself
      {"A", "A", 1, {}},
      {"A", "A", 2, {"600002", "600000", "000001"}},
      {"A", "none", 0, {"600002", "600000", "000001"}},         // a missing block reads empty
      {"none", "B", 1, {}},
      {"A", "none", 2, {}},
  };
  for (const auto& c : cases) {
    // A fresh array for each case, so no result can carry over into the next.
    CPtrArray result;
    CBlockCalDlg::Combine(c.first, c.second, c.operation, result);
    EXPECT_EQ(c.codes, Codes(result)) << c.first << " " << c.operation << " " << c.second;
  }
}

TEST_F(BlockCalcTest, TheDialogComputesRemovesAndSavesOnce) {
  ModalScript owner({[&](HWND hwnd) {
    auto* dialog = static_cast<CBlockCalDlg*>(CWnd::FromHandle(hwnd));
    static const UINT compile = RegisterWindowMessage("Compile Data");
    // Nothing is chosen yet, so the calculation only asks for two blocks.
    ClickButton(hwnd, IDC_CALC_RUN);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(Gbk("请选择两个股票组合!"), Messages()[0]);
    CString first = "A", second = "B";
    // pendingChoice says what the next block name is for: 1 the first operand, 2 the second, 3 the
    // block to save into. It has to be set before the message is sent. Choosing an operand answers
    // 0, saving answers 1.
    dialog->pendingChoice = 1;
    EXPECT_EQ(0, ::SendMessage(hwnd, compile, 2, reinterpret_cast<LPARAM>(&first)));
    ClickButton(hwnd, IDC_CALC_RUN);
    EXPECT_EQ(Gbk("请选择组合二!"), Messages().back());
    dialog->pendingChoice = 2;
    ::SendMessage(hwnd, compile, 2, reinterpret_cast<LPARAM>(&second));
    ClickButton(hwnd, IDC_CALC_RUN);
    // The test picks no operation, and the result is the union: three known securities of A plus
    // 000002 from B make 4.
    EXPECT_EQ(Gbk("计算结果:共    4 只股票"), std::string(ItemText(hwnd, IDC_CALC_STATUS)));
    EXPECT_EQ("600002", std::string(dialog->resultList.GetItemText(0, 0)));
    EXPECT_EQ("N600002", std::string(dialog->resultList.GetItemText(0, 1)));
    // With no row selected, removing asks whether to delete the whole result. The answer No keeps
    // the 4 rows, yet the status changes to the wording for removals.
    boxes.SetDefault(IDNO);
    ClickButton(hwnd, IDC_CALC_REMOVE);
    EXPECT_EQ(Gbk("确认要删除全部的结果？"), Messages().back());
    EXPECT_EQ(Gbk("删除结果:还有    4 只股票"), std::string(ItemText(hwnd, IDC_CALC_STATUS)));
    // Row 3 is 000002. The default answer is still No and the row goes all the same, so removing a
    // selected row does not depend on that question.
    SelectListRow(dialog->resultList, 3);
    ClickButton(hwnd, IDC_CALC_REMOVE);
    EXPECT_EQ(Gbk("删除结果:还有    3 只股票"), std::string(ItemText(hwnd, IDC_CALC_STATUS)));
    EXPECT_EQ(2, dialog->resultList.GetNextItem(-1, LVNI_SELECTED)) << "the new last item";
    CString target = Gbk("我的").c_str();
    dialog->pendingChoice = 3;
    // The rows left are 600002, 600000 and 000001. 我的 keeps its 000001 in front, and only the
    // other two are appended, in result order.
    EXPECT_EQ(1, ::SendMessage(hwnd, compile, 2, reinterpret_cast<LPARAM>(&target)));
    ClickButton(hwnd, IDCANCEL);
  }});
  CBlockCalDlg dialog(CWnd::FromHandle(owner.hwnd()));
  dialog.DoModal();
  EXPECT_EQ(BlockBytes({Key(0x1201, "000001"), Key(0x1101, "600002"), Key(0x1101, "600000")}), ReadFile(Blk("我的")))
      << "000001 was held already";
}

}  // namespace
