// The blocks of a security (one window reused for the next security) and the block category
// choice with its fallback catalogue.
#include <gtest/gtest.h>

#include "BlocksTestUtil.h"
#include "blocks/BlockIncludeDlg.h"
#include "blocks/res/BlockIds.h"
#include "core/securities/StockRecord.h"

using namespace blockstest;

namespace {

using BlockIncludeTest = BlocksTest;

// Joins the block name and the second column with "|", so that one comparison covers both columns
// and a failure prints whole rows.
std::vector<std::string> Rows(CListCtrl& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.GetItemCount(); ++i)
    rows.push_back(std::string(list.GetItemText(i, 0)) + "|" + std::string(list.GetItemText(i, 1)));
  return rows;
}

TEST_F(BlockIncludeTest, TheWindowListsTheBlocksOfEachSecurityAndIsReused) {
  // Written before the window opens, as the list is filled from the block files. The second column
  // is the size of the block: two keys here give "|2".
  WriteFile(Blk("自选板块"), BlockBytes({Key(0x1101, "600000"), Key(0x1201, "000002")}));
  // The window is modeless: ShowFor returns while it is open, so no scripted owner is needed.
  CBlockIncludeDlg* window = CBlockIncludeDlg::ShowFor(Stock("600000"), nullptr);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(Gbk("N600000(600000)所属板块"), Caption(window->GetSafeHwnd()));
  EXPECT_EQ((std::vector<std::string>{Gbk("自选板块") + "|2", Gbk("银行") + "|2"}), Rows(window->blockList));
  window->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_FALSE(window->IsWindowVisible()) << "closing only hides it";
  // The same pointer comes back for another security, and the rows of 600000 are replaced, not
  // added to.
  EXPECT_EQ(window, CBlockIncludeDlg::ShowFor(Stock("000001"), nullptr));
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_EQ((std::vector<std::string>{Gbk("我的") + "|1"}), Rows(window->blockList));
  // A null security is refused with FALSE.
  EXPECT_FALSE(window->SetSecurity(nullptr));
  // Since closing only hides the window, the test has to destroy it; Instance() then returns null
  // and no stale pointer is left for the next test.
  window->DestroyWindow();
  EXPECT_EQ(nullptr, CBlockIncludeDlg::Instance());
}

TEST_F(BlockIncludeTest, TheCategoryChoiceFallsBackToTheUserCatalogue) {
  // The pass with the system catalogue must come first, because the second pass deletes block.def
  // for good.
  for (bool system : {true, false}) {
    if (!system) std::filesystem::remove(BlockFolder() + "block.def");
    ModalScript owner({[&](HWND hwnd) {
      auto* dialog = static_cast<CBlockSubTypeSelect*>(CWnd::FromHandle(hwnd));
      EXPECT_EQ(Gbk("板块类型选择"), Caption(hwnd));
      // The first row is fixed; the second comes from block.def or, without that file, from the
      // user catalogue.
      EXPECT_EQ((std::vector<std::string>{Gbk("全部板块股"), Gbk(system ? "行业板块" : "自定义板块")}),
                ListTexts(dialog->categoryList));
      SelectText(dialog->categoryList, Gbk(system ? "行业板块" : "全部板块股"));
      ClickButton(hwnd, IDOK);
    }});
    CBlockSubTypeSelect dialog(CWnd::FromHandle(owner.hwnd()));
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The choice is read after DoModal has returned, so it has to be kept in the dialog object and
    // not in the list control.
    EXPECT_EQ(Gbk(system ? "行业板块" : "全部板块股"), std::string(dialog.selectedCategory));
  }
}

}  // namespace
