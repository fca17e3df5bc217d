// The block wizard: its two steps, the lists of step 1, moving securities in step 2, and what
// "完成" writes (or refuses to write) for new and existing blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "BlocksTestUtil.h"
#include "blocks/BlockMessages.h"
#include "blocks/BlockWizard.h"
#include "blocks/res/BlockIds.h"

using namespace blockstest;

namespace {


// For lists whose order is not part of the rule under test; takes a copy, so temporaries can be
// passed.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}


class BlockWizardTest : public BlocksTest {
 protected:
  // Runs the wizard under a scripted owner and returns its end code. The wizard pointer is valid
  // for the steps only, while the block name is copied out before the local dialog goes away.
  INT_PTR Run(std::vector<ModalScript::Step> steps) {
    ModalScript owner(std::move(steps));
    MEKBlockWIZDlg dialog(CWnd::FromHandle(owner.hwnd()));
    wizard = &dialog;
    const INT_PTR result = dialog.DoModal();
    block = std::string(dialog.m_strBlock);
    wizard = nullptr;
    return result;
  }
  // Both page accessors go through the wizard pointer, so they may be called only from a step.
  MEKBlockPPageBlock& Page1() { return wizard->m_pageBlock; }
  MEKBlockPPageT& Page2() { return wizard->m_pageStocks; }
  // Adds the found item of a code to the selected list.
  void Add(const char* code) {
    CListBox& found = Page2().m_listFound;
    // FindString compares the start of an item, and the items begin with the code, as in "600000
    // N600000". A code that is not offered gives -1, and the assertion leaves Add before anything
    // is selected.
    const int index = found.FindString(-1, code);
    ASSERT_GE(index, 0) << code;
    found.SetCurSel(index);
    ClickButton(Page2().GetSafeHwnd(), IDC_WIZ_ADD);
  }
  // Goes from step 1 to step 2 with a typed name: the category first, as the new block joins the
  // selected one, then the button for a new block, the name and Next.
  void NewBlock(HWND hwnd, const std::string& name, const char* category = "自定义板块") {
    SelectText(Page1().m_listCategories, Gbk(category));
    ClickButton(Page1().GetSafeHwnd(), IDC_WIZ_NEW_BLOCK);
    ::SetDlgItemText(Page1().GetSafeHwnd(), IDC_WIZ_NAME, name.c_str());
    ClickButton(hwnd, IDC_WIZARD_NEXT);
  }

  MEKBlockWIZDlg* wizard = nullptr;
  // The block name of the last run; still readable after the wizard has gone.
  std::string block;
};

TEST_F(BlockWizardTest, ANewBlockOfThreeSecuritiesIsWrittenAndJoinsItsCategory) {
  const INT_PTR result = Run({[&](HWND hwnd) {
    EXPECT_EQ(Gbk("选择板块"), Caption(hwnd));
    // In step 1 neither Back nor the finishing button can be used. Step 2 reverses this: both are
    // enabled and Next is not.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_WIZARD_BACK)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDOK)));
    EXPECT_EQ((std::vector<std::string>{Gbk("自定义板块"), Gbk("全部板块"), Gbk("行业板块")}), ListTexts(Page1().m_listCategories));
    EXPECT_EQ((std::vector<std::string>{Gbk("自选板块"), Gbk("我的")}), ListTexts(Page1().m_listBlocks));
    // The entry for all blocks leaves the watch list out, while the user category above shows it
    // first.
    SelectText(Page1().m_listCategories, Gbk("全部板块"));
    EXPECT_EQ(Sorted({Gbk("我的"), Gbk("银行")}), Sorted(ListTexts(Page1().m_listBlocks))) << "never 自选板块";
    // Next without a block only raises a message and stays in step 1, so NewBlock can still work
    // on the first page.
    ClickButton(hwnd, IDC_WIZARD_NEXT);
    EXPECT_EQ(1u, Messages().size()) << "no name yet";
    NewBlock(hwnd, Gbk("新块"));
    EXPECT_EQ(Gbk("新块维护"), Caption(hwnd));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_WIZARD_BACK)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_WIZARD_NEXT)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDOK)));
    EXPECT_EQ(0, Page2().m_listSelected.GetCount());
    // The order of these three calls is the order of the keys expected in the file.
    Add("600000");
    Add("600002");
    Add("000001");
    ClickButton(hwnd, IDOK);
  }});
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(Gbk("新块"), block);
  EXPECT_EQ(BlockBytes({Key(0x1101, "600000"), Key(0x1101, "600002"), Key(0x1201, "000001")}), ReadFile(Blk("新块")));
  EXPECT_NE(ReadFile(BlockFolder() + "UsrDefblock.def").find(Gbk("新块=")), std::string::npos);
  // Still the one message from the empty name: creating and writing a new block asks nothing.
  EXPECT_EQ(1u, Messages().size());
  EXPECT_EQ(Gbk("请输入或选择维护的板块"), Messages()[0]);
}

TEST_F(BlockWizardTest, GoingBackKeepsTheListAndAnotherBlockReloadsIt) {
  Run({[&](HWND hwnd) {
    SelectText(Page1().m_listBlocks, Gbk("我的"));
    ClickButton(hwnd, IDC_WIZARD_NEXT);
    EXPECT_EQ((std::vector<std::string>{"000001 N000001"}), ListTexts(Page2().m_listSelected));
    // A change held only in the list. It must survive Back and Next with the same block, giving 2
    // items, and must never reach the file.
    Add("600001");
    ClickButton(hwnd, IDC_WIZARD_BACK);
    EXPECT_EQ(Gbk("选择板块"), Caption(hwnd));
    ClickButton(hwnd, IDC_WIZARD_NEXT);
    EXPECT_EQ(2, Page2().m_listSelected.GetCount()) << "the same block keeps what was chosen";
    ClickButton(hwnd, IDC_WIZARD_BACK);
    // Choosing a different block makes step 2 load that block's securities, so the pending 600001
    // of 我的 is not mixed in.
    SelectText(Page1().m_listCategories, Gbk("行业板块"));
    SelectText(Page1().m_listBlocks, Gbk("银行"));
    ClickButton(hwnd, IDC_WIZARD_NEXT);
    EXPECT_EQ((std::vector<std::string>{"600000 N600000", "600001 N600001"}), ListTexts(Page2().m_listSelected));
    ClickButton(hwnd, IDCANCEL);
  }});
  EXPECT_EQ(BlockBytes({Key(0x1201, "000001")}), ReadFile(Blk("我的"))) << "nothing written before 完成";
}

TEST_F(BlockWizardTest, MovingSecuritiesNeverDuplicatesAndFiltersByCodeOrName) {
  Run({[&](HWND hwnd) {
    SelectText(Page1().m_listBlocks, Gbk("我的"));
    ClickButton(hwnd, IDC_WIZARD_NEXT);
    MEKBlockPPageT& page = Page2();
    EXPECT_EQ(7, page.m_listFound.GetCount()) << "every stock of the stock markets";
    // The found list empties as its items move over. The total is 7 and not 8, because 000001 was
    // selected before.
    ClickButton(page.GetSafeHwnd(), IDC_WIZ_ADD_ALL);
    EXPECT_EQ(0, page.m_listFound.GetCount());
    EXPECT_EQ(7, page.m_listSelected.GetCount()) << "000001 was there already";
    // Moves 000001 from row 0 to row 1. The selection goes along, so the removal that follows hits
    // the same security.
    page.m_listSelected.SetCurSel(0);
    ClickButton(page.GetSafeHwnd(), IDC_WIZ_DOWN);
    EXPECT_EQ(1, page.m_listSelected.GetCurSel());
    CString text;
    page.m_listSelected.GetText(1, text);
    EXPECT_EQ("000001 N000001", std::string(text));
    ClickButton(page.GetSafeHwnd(), IDC_WIZ_REMOVE);
    EXPECT_EQ(6, page.m_listSelected.GetCount());
    // Only the removed security is offered again, as the other six are still selected. A security
    // is thus in one list or the other, and here the two counts add up to 7.
    EXPECT_EQ((std::vector<std::string>{"000001 N000001"}), ListTexts(page.m_listFound));
    Add("000001");
    EXPECT_EQ(7, page.m_listSelected.GetCount()) << "a removed security can come back";
    // A security added again goes to the end, so 000001 is now at index 6.
    page.m_listSelected.SetCurSel(6);
    ClickButton(page.GetSafeHwnd(), IDC_WIZ_REMOVE);
    ClickButton(page.GetSafeHwnd(), IDC_WIZ_REMOVE_ALL);
    EXPECT_EQ(0, page.m_listSelected.GetCount());
    EXPECT_EQ(7, page.m_listFound.GetCount());

    // "N6" is in names only: by code nothing matches, by name the Shanghai stocks do.
    page.m_editFind.SetWindowText("N6");
    // Setting the text is enough to filter anew. Changing the combo box from code is not, since
    // SetCurSel sends no notification; hence the click on the filter button below.
    EXPECT_EQ(0, page.m_listFound.GetCount());
    page.m_comboSearchBy.SetCurSel(1);
    ClickButton(page.GetSafeHwnd(), IDC_WIZ_FILTER);
    EXPECT_EQ(3, page.m_listFound.GetCount());
    page.m_editFind.SetWindowText("0000");
    // The text may stand anywhere in the name: N600001 and N000002 both contain four zeros in a
    // row, N1A0001 only three.
    EXPECT_EQ(5, page.m_listFound.GetCount()) << "the A shares of both exchanges, not the indices";
    // Back to searching by code. The new text set next triggers the filter, so no click is needed
    // this time.
    page.m_comboSearchBy.SetCurSel(0);
    page.m_editFind.SetWindowText("1A");
    EXPECT_EQ((std::vector<std::string>{"1A0001 N1A0001"}), ListTexts(page.m_listFound));
    ClickButton(hwnd, IDCANCEL);
  }});
}

TEST_F(BlockWizardTest, ANewNameFollowsTheBlockNameRules) {
  // answer is the reply given to a message box, message the one text expected (null for no box at
  // all), and closes whether OK ends the wizard. The cases share one block folder and run in
  // order, so 银行 is still unchanged when its case with Yes begins.
  const struct {
    std::string name;
    int answer;
    const char* message;
    bool closes;
  } cases[] = {
      {std::string(33, 'a'), IDYES, " 板块名称长度超过最大数: 32 个字符,输入将被自动取消! ", false},
      {Gbk("我的"), IDYES, "板块名重复，加入不起效，输入将被自动取消!", false},
      {Gbk("银行"), IDNO, " \"银行\" 已经存在，请确认是否覆盖？", false},
      {Gbk("银行"), IDYES, " \"银行\" 已经存在，请确认是否覆盖？", true},
      {std::string(32, 'a'), IDYES, nullptr, true},
      {Gbk("我 的"), IDYES, nullptr, true},
  };
  for (const auto& c : cases) {
    boxes.Clear();
    boxes.SetDefault(c.answer);
    bool stayed = false;
    const INT_PTR result = Run({[&](HWND hwnd) {
      NewBlock(hwnd, c.name);
      Add("600002");
      ClickButton(hwnd, IDOK);
      // Read before the cancel below, which would hide the difference between a wizard that stayed
      // open and one that ended.
      stayed = ::IsWindowVisible(hwnd);
      // A refused name keeps the wizard open, so the step has to end the modal loop itself.
      if (!c.closes) ClickButton(hwnd, IDCANCEL);
    }});
    EXPECT_EQ(c.closes ? IDOK : IDCANCEL, result) << c.name;
    if (c.message) {
      ASSERT_EQ(1u, Messages().size()) << c.name;
      EXPECT_EQ(Gbk(c.message), Messages()[0]);
    } else {
      EXPECT_TRUE(Messages().empty()) << c.name;
    }
    if (!c.closes) {
      EXPECT_TRUE(stayed);
    }
  }
  // After Yes the block holds what the list showed: its old securities and the one added.
  EXPECT_EQ(BlockBytes({Key(0x1101, "600000"), Key(0x1101, "600001"), Key(0x1101, "600002")}), ReadFile(Blk("银行")));
  // The duplicate name was refused without touching the existing block, and "我 的" with a space
  // counts as another name; 600002 reached 我的 through neither.
  EXPECT_EQ(BlockBytes({Key(0x1201, "000001")}), ReadFile(Blk("我的")));
}

TEST_F(BlockWizardTest, AnEmptiedBlockIsWrittenEmpty) {
  const INT_PTR result = Run({[&](HWND hwnd) {
    SelectText(Page1().m_listCategories, Gbk("行业板块"));
    SelectText(Page1().m_listBlocks, Gbk("银行"));
    ClickButton(hwnd, IDC_WIZARD_NEXT);
    ClickButton(Page2().GetSafeHwnd(), IDC_WIZ_REMOVE_ALL);
    ClickButton(hwnd, IDOK);
  }});
  EXPECT_EQ(IDOK, result);
  // Removing every security writes a valid block with no keys; the old contents are not kept.
  EXPECT_EQ(BlockBytes({}), ReadFile(Blk("银行")));
}

TEST_F(BlockWizardTest, AFailedWriteKeepsTheOldBlockAndSaysSo) {
  // The bytes as they were, to compare with after the failed write.
  const std::string before = ReadFile(Blk("银行"));
  const INT_PTR result = Run({[&](HWND hwnd) {
    SelectText(Page1().m_listCategories, Gbk("行业板块"));
    SelectText(Page1().m_listBlocks, Gbk("银行"));
    ClickButton(hwnd, IDC_WIZARD_NEXT);
    // A pending change, so that a write which got through would alter the file.
    Add("000002");
    // A read-only block file cannot be replaced (the layer refuses it even to root).
    chmod(Blk("银行").c_str(), 0444);
    ClickButton(hwnd, IDOK);
    // Made writable again right after OK, so that only this one write is refused.
    chmod(Blk("银行").c_str(), 0644);
    // The failed save left the wizard open, and without this click DoModal would not return.
    ClickButton(hwnd, IDCANCEL);
  }});
  EXPECT_EQ(IDCANCEL, result) << "the wizard stays open";
  EXPECT_EQ(before, ReadFile(Blk("银行")));
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ(Gbk("保存板块银行失败，原文件未改动。"), Messages()[0]);
  // The failure is written to the run log as well as shown to the user.
  EXPECT_NE(ReadFile(SettingFile("runlog.dat")).find(Gbk("保存板块银行失败")), std::string::npos);
}

}  // namespace
