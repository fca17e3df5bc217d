// The tab-bar definition dialog: the definitions its Add gives, the category list and its
// fallbacks, list mode's round trip, the selection after deletes, OK's section rewrite and a
// failed write keeping the file.
#include <gtest/gtest.h>

#include "BlocksTestUtil.h"
#include "blocks/TabManageSet.h"
#include "blocks/res/BlockIds.h"

using namespace blockstest;

namespace {

class TabManageTest : public BlocksTest {
 protected:
  void SetUp() override {
    BlocksTest::SetUp();
    std::filesystem::remove(SettingFile("ReportTabUsr.ini"));
    // The system file has two sections that are categories and one that is not. The entry with a
    // short definition and the one whose name is not its sub-type's are there for the category
    // test.
    WriteFile(SettingFile("ReportTab.ini"),
              Gbk("[1000]\r\n上证A股=82;8100;1101;股票\r\n市场名1=82;8100;1201;股票\r\n坏=82;\r\n"
                  "[股票风格]\r\na=1\r\n[5000]\r\n外盘=82;8100;5101;外盘\r\n"));
  }
  // Opens the dialog, runs the step on it and then presses OK, unless the step has already closed
  // the window. A step that must not save therefore has to cancel by itself. The tab array is
  // copied in before and out after, so the caller sees what the dialog left in it.
  INT_PTR Run(BYTE mode, const char* category, std::function<void(HWND, CMekTabManageSet&)> step,
              CStringArray* tabs = nullptr) {
    ModalScript owner({[&](HWND hwnd) {
      // The dialog's window is in MFC's permanent handle map, so FromHandle returns the dialog
      // object itself and the cast holds.
      step(hwnd, *static_cast<CMekTabManageSet*>(CWnd::FromHandle(hwnd)));
      if (::IsWindow(hwnd)) ClickButton(hwnd, IDOK);
    }});
    CMekTabManageSet dialog(CWnd::FromHandle(owner.hwnd()));
    dialog.m_nMode = mode;
    dialog.m_strCategory = category;
    if (tabs) dialog.m_arrTabs.Copy(*tabs);
    const INT_PTR result = dialog.DoModal();
    if (tabs) tabs->Copy(dialog.m_arrTabs);
    return result;
  }
};

TEST_F(TabManageTest, AddGivesEachKindOfTabItsDefinition) {
  const struct {
    const char* text;
    // The market type that goes with the chosen entry, or -1 where it has none and the text and
    // category decide. 0x8101 passes through a SHORT and arrives as -32511, yet must still be
    // written as 8101.
    int data;
    const char* category;
    const char* definition;
  } cases[] = {
      {"全部", -1, "沪深股票", "82;8100;1101;股票;1"},
      {"全部", -1, "香港股市", "82;8100;2300;港股;2"},
      {"全部", -1, "国内期货", "82;8100;4100;期货;4"},
      {"全部", -1, "国际指数", "82;8100;5100;外盘;8"},  // by the category's section
      {"全部", -1, "外汇市场", "82;8100;8100;外汇;10"},
      {"全部", -1, "我的分类", "82;8100;1101;"},
      {"自选板块", -1, "沪深股票", "82;300;;40"},
      {"系统板块", -1, "沪深股票", "82;200;1101;股票;20"},
      {"银行", -1, "沪深股票", "82;200;1101;银行"},
      {"上证A股", 0x1101, "沪深股票", "82;8100;1101;股票"},
      {"外汇", int(SHORT(0x8101)), "外汇市场", "82;8100;8101;外汇"},
  };
  // DefinitionFor is static and needs no window, so the table calls it directly. The same text for
  // a whole market gives a different definition in each category; a category it does not know gets
  // 1101 with an empty last field.
  for (const auto& c : cases)
    EXPECT_EQ(Gbk(c.definition), std::string(CMekTabManageSet::DefinitionFor(Gbk(c.text).c_str(), c.data,
                                                                                 Gbk(c.category).c_str())))
        << c.text << " " << c.category;
}

TEST_F(TabManageTest, CategoriesFallBackToTheSystemFileAndOkRewritesTheSection) {
  Run(0, Gbk("沪深").c_str(), [&](HWND hwnd, CMekTabManageSet& d) {
    EXPECT_EQ(Gbk("定义常用TAB页"), Caption(hwnd));
    EXPECT_EQ(2, d.m_comboCategory.GetCount()) << "股票风格 is no category";
    // The test asked for a shorter name: with no category of exactly that name, the one that
    // begins with it is opened.
    EXPECT_EQ(Gbk("沪深股票"), std::string(d.m_strCategory));
    EXPECT_EQ((std::vector<std::string>{Gbk("上证A股"), Gbk("深证A股")}), ListTexts(d.m_listTabs))
        << "市场名 shows the sub-type; a short definition is skipped";
    // Add a block from the tree, and again: the second selects the first.
    HTREEITEM root = d.m_treeSource.GetRootItem();
    HTREEITEM item = d.m_treeSource.GetChildItem(root);
    while (item && std::string(d.m_treeSource.GetItemText(item)) != Gbk("银行")) item = d.m_treeSource.GetNextSiblingItem(item);
    // An assertion in a step leaves the lambda and not the test, so Run would still press OK
    // afterwards.
    ASSERT_NE(nullptr, item);
    d.m_treeSource.SelectItem(item);
    ClickButton(hwnd, IDC_TABMAN_ADD);
    ClickButton(hwnd, IDC_TABMAN_ADD);
    EXPECT_EQ(3, d.m_listTabs.GetCount());
    // Moving the first tab down swaps it with the second, and the selection goes along to index 1.
    // The saved section shows the new order.
    d.m_listTabs.SetCurSel(0);
    ClickButton(hwnd, IDC_TABMAN_DOWN);
    EXPECT_EQ(1, d.m_listTabs.GetCurSel());
  });
  // Just the edited section is written to the user file, and the other category stays in the
  // system file. The renamed tab keeps its stored name even though the list shows the sub-type,
  // and the short definition is gone.
  EXPECT_EQ(Gbk("[1000]\r\n市场名1=82;8100;1201;股票\r\n上证A股=82;8100;1101;股票\r\n银行=82;200;1101;银行\r\n"),
            ReadFile(SettingFile("ReportTabUsr.ini")));
  // An emptied section keeps its header and the next opening shows the defaults again.
  Run(0, Gbk("沪深").c_str(), [&](HWND hwnd, CMekTabManageSet&) { ClickButton(hwnd, IDC_TABMAN_DELETE_ALL); });
  EXPECT_NE(ReadFile(SettingFile("ReportTabUsr.ini")).find("[1000]"), std::string::npos);
  Run(0, Gbk("沪深股票").c_str(), [&](HWND hwnd, CMekTabManageSet& d) {
    // The user section has no tabs left, so the two from the system file are back.
    EXPECT_EQ(2, d.m_listTabs.GetCount());
    ClickButton(hwnd, IDCANCEL);
  });
}

// The two malformed strings never reach the list. Deleting B at index 1 leaves A, C, D with D
// selected at index 2; deleting D leaves A and C with the selection on the new last index, 1. The
// caller's array then holds the two full definitions, unchanged.
TEST_F(TabManageTest, DeletesSelectTheNextItemAndListModeRoundTrips) {
  CStringArray tabs;
  for (const char* t : {"A=82;200;1101;A", "B=82;200;1101;B", "C=82;200;1101;C", "D=82;200;1101;D", "bad", "E=82;"})
    tabs.Add(t);
  EXPECT_EQ(IDOK, Run(1, "", [&](HWND hwnd, CMekTabManageSet& d) {
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(hwnd, IDC_TABMAN_CATEGORY)));
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "D"}), ListTexts(d.m_listTabs));
    d.m_listTabs.SetCurSel(1);
    ClickButton(hwnd, IDC_TABMAN_DELETE);
    EXPECT_EQ(2, d.m_listTabs.GetCurSel()) << "the item after the one that moved up";
    ClickButton(hwnd, IDC_TABMAN_DELETE);
    EXPECT_EQ(1, d.m_listTabs.GetCurSel()) << "the new last item";
  }, &tabs));
  ASSERT_EQ(2, tabs.GetSize());
  EXPECT_EQ("A=82;200;1101;A", std::string(tabs[0]));
  EXPECT_EQ("C=82;200;1101;C", std::string(tabs[1]));
}

// Opening by a short name accepts a category that begins with it, but creating one must compare
// whole names; otherwise the new name would be taken for the existing category.
TEST_F(TabManageTest, ANewCategoryThatBeginsAnExistingOneIsItsOwn) {
  ModalScript owner({[&](HWND hwnd) {
    auto& d = *static_cast<CMekTabManageSet*>(CWnd::FromHandle(hwnd));
    ASSERT_EQ(2, d.m_comboCategory.GetCount());
    // The name dialog of "新建", owned by the manager, answered with "沪深".
    boxes.Next(IDOK, Gbk("输入").c_str(),
               [](HWND name) { ::SetWindowText(::GetDlgItem(name, IDC_NEW_TAB_NAME), Gbk("沪深").c_str()); });
    ClickButton(hwnd, IDC_TABMAN_NEW);
    EXPECT_EQ(3, d.m_comboCategory.GetCount()) << "沪深 is not 沪深股票";
    EXPECT_EQ(Gbk("沪深"), std::string(d.m_strCategory));
    EXPECT_EQ(0, d.m_listTabs.GetCount()) << "a new section has no tabs";
    ClickButton(hwnd, IDCANCEL);
  }});
  CMekTabManageSet dialog(CWnd::FromHandle(owner.hwnd()));
  dialog.m_strCategory = Gbk("沪深股票");
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
}

TEST_F(TabManageTest, AFailedWriteKeepsTheDialogOpenWithAMessage) {
  // A folder in the place of the user file: nothing can be written there.
  std::filesystem::create_directories(SettingFile("ReportTabUsr.ini"));
  Run(0, Gbk("沪深股票").c_str(), [&](HWND hwnd, CMekTabManageSet& d) {
    // A folder cannot be read as the user file, so the dialog falls back to the system file's
    // tabs.
    EXPECT_EQ(2, d.m_listTabs.GetCount()) << "the defaults";
    ClickButton(hwnd, IDOK);
    EXPECT_TRUE(::IsWindow(hwnd)) << "the dialog stays";
    // Checked first, since taking the last of no messages would be undefined.
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Gbk("保存ReportTabUsr.ini失败，原文件未改动。"), Messages().back());
    // Without this the window would still be there after the step, and Run would press an OK that
    // fails again and never ends the dialog.
    ClickButton(hwnd, IDCANCEL);
  });
  // The failed save has not replaced what stood at that path.
  EXPECT_TRUE(std::filesystem::is_directory(SettingFile("ReportTabUsr.ini")));
  std::filesystem::remove_all(SettingFile("ReportTabUsr.ini"));
}

}  // namespace
