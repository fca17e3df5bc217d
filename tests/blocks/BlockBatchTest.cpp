// Batch adding: the rows its opener offers, their ticks and the add button, and the ticked
// securities appended to a block once.
#include <gtest/gtest.h>

#include "BlocksTestUtil.h"
#include "blocks/BlockBatch.h"
#include "blocks/BlockMessages.h"
#include "blocks/res/BlockIds.h"
#include "core/securities/StockRecord.h"

using namespace blockstest;

namespace {

// Offers three securities, one of which, 000001, is already in the block 我的 that the test adds to.
class BlockBatchTest : public BlocksTest {
 protected:
  void SetUp() override {
    BlocksTest::SetUp();
    for (StockRecord* p : {Stock("600000"), Stock("000001"), Stock("600001")}) rows.Add(p);
    auto* pFirst = static_cast<StockRecord*>(rows[0]);
    // memcpy copies nine letters without a terminator, so the field is cleared first and no rest
    // of the old name can follow them.
    std::memset(pFirst->m_szName, 0, sizeof pFirst->m_szName);
    std::memcpy(pFirst->m_szName, "ABCDEFGHI", 9);
  }
  // Holds bare pointers, so the name written in SetUp is changed in the record itself and not in a
  // copy.
  CPtrArray rows;
};

// Sets only the image of column 0: image 1 is a tick, image 0 none. The callers send the "Compile
// Drag Data" message afterwards, on which the dialog brings its add button up to date.
void Tick(CListCtrl& list, int row, int image) { list.SetItem(row, 0, LVIF_IMAGE, nullptr, image, 0, 0, 0); }

TEST_F(BlockBatchTest, TicksEnableAddingAndTheBlockKeepsEachSecurityOnce) {
  static const UINT tickMessage = RegisterWindowMessage("Compile Drag Data");
  static const UINT compile = RegisterWindowMessage("Compile Data");
  ModalScript owner({[&](HWND hwnd) {
    // FromHandle returns the very dialog object attached to this window, which makes the cast
    // valid.
    auto* dialog = static_cast<CBlockBatch*>(CWnd::FromHandle(hwnd));
    EXPECT_EQ((std::vector<std::string>{"600000", "000001", "600001"}), ListTexts(dialog->checkList));
    EXPECT_EQ("ABCDEFGH", std::string(dialog->checkList.GetItemText(0, 1))) << "the name's first 8 bytes";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BATCH_ADD)));
    Tick(dialog->checkList, 1, 1);
    Tick(dialog->checkList, 2, 1);
    ::SendMessage(hwnd, tickMessage, 0, 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BATCH_ADD)));
    CString block = Gbk("我的").c_str();
    // Adds the ticked rows 1 and 2, 000001 and 600001. As 我的 holds 000001 already, only 600001 is
    // appended.
    EXPECT_EQ(1, ::SendMessage(hwnd, compile, 2, reinterpret_cast<LPARAM>(&block)));
    Tick(dialog->checkList, 1, 0);
    Tick(dialog->checkList, 2, 0);
    ::SendMessage(hwnd, tickMessage, 0, 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BATCH_ADD))) << "the last tick gone";
    // The buttons for all and none update the add button on their own, without the tick message.
    ClickButton(hwnd, IDC_BATCH_ALL);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BATCH_ADD)));
    ClickButton(hwnd, IDC_BATCH_NONE);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_BATCH_ADD)));
    ClickButton(hwnd, IDCANCEL);
  }});
  CBlockBatch dialog(rows, CWnd::FromHandle(owner.hwnd()));
  dialog.DoModal();
  EXPECT_EQ(BlockBytes({Key(0x1201, "000001"), Key(0x1101, "600001")}), ReadFile(Blk("我的")));
}

}  // namespace
