// Column sets from the column-group templates, their menu, and the grid-line setting.
#include <gtest/gtest.h>

#include "GridTableTestUtil.h"
#include "chartlib/display/OptionItem.h"
#include "chartlib/display/PublicData.h"
#include "grid/ColumnCatalogue.h"
#include "grid/ColumnSets.h"

namespace {

// Checks how named column sets are read from the template file, captioned and listed in a menu,
// and how a grid-line choice is stored. The fixture builds the catalogue, which supplies the
// headings for the captions, and writes a file with two sets. The grid-line test stands outside
// the fixture and works on the application profile and the colour template file instead.
class ColumnSetsTest : public testing::Test {
 protected:
  void SetUp() override {
    BuildColumnCatalogue();
    GridTableHome::Write("Setting/TableColGroup.cfg",
                         G("[五列]\r\n0=10047\r\n1=10058\r\n2=10048\r\n3=10049\r\n4=10050\r\n"
                           "[两列]\r\n0=10100\r\n1=10058\r\n"));
  }
  void TearDown() override { GridTableHome::Remove("Setting/TableColGroup.cfg"); }
};

TEST_F(ColumnSetsTest, SetsLoadTheirIdsInOrder) {
  CWordArray ids;
  ASSERT_TRUE(LoadColumnSet(G("五列").c_str(), ids));
  ASSERT_EQ(ids.GetSize(), 5);
  EXPECT_EQ(ids[0], 10047);
  EXPECT_EQ(ids[4], 10050);
  EXPECT_FALSE(LoadColumnSet(G("没有").c_str(), ids));
  // The array still held five ids from the load above; a failed load empties it.
  EXPECT_EQ(ids.GetSize(), 0);
}

TEST_F(ColumnSetsTest, CaptionsNameTheFirstThreeColumns) {
  // The set lists 10047, 10058 and 10048 first, which gives the three headings; the dots stand for
  // the two ids left over.
  EXPECT_EQ(QGbkToUtf8((LPCSTR)BuildColumnListCaption(G("五列").c_str())), "名称,代码,开盘...");
  EXPECT_EQ(BuildColumnListCaption(G("没有").c_str()), "");
}

TEST_F(ColumnSetsTest, MenuListsTheSetsAndChecksTheCurrentOne) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  AppendColumnSetItems(&menu, G("两列").c_str());
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  CString text;
  menu.GetMenuString(ID_COLUMN_SET_FIRST, text, MF_BYCOMMAND);
  EXPECT_EQ(QGbkToUtf8((LPCSTR)text), "五列:名称,代码,开盘...");
  EXPECT_FALSE(menu.GetMenuState(ID_COLUMN_SET_FIRST, MF_BYCOMMAND) & MF_CHECKED);
  // The second set in the file takes the second command id, and it is the one named as current.
  EXPECT_TRUE(menu.GetMenuState(ID_COLUMN_SET_FIRST + 1, MF_BYCOMMAND) & MF_CHECKED);
}

TEST(GridLineSettingTest, SavedChoiceGoesToTheCurrentColourTemplate) {
  CWinApp& app = *AfxGetApp();
  // Without a chosen colour template the choice goes to "缺省", which becomes the chosen one.
  app.WriteProfileString("system", "ColorTempl.cfg", nullptr);
  EXPECT_TRUE(SaveGridSettingText(26188, G("4,无表格线").c_str()));
  EXPECT_NE(GridTableHome::Read("Setting/ColorTempl.cfg").find(G("[缺省]")), std::string::npos);
  app.WriteProfileString("system", "ColorTempl.cfg", G("我的").c_str());

  // Two different choices are saved in turn, so the entry must end up with the later one.
  ASSERT_TRUE(SaveGridSettingText(26188, G("1,横向表格线").c_str()));
  ASSERT_TRUE(SaveGridSettingText(26188, G("4,无表格线").c_str()));
  // The entry keeps the choice, so grids made later in this run draw the same lines.
  EXPECT_EQ(QGbkToUtf8((LPCSTR)GetPublicData()->FindCommandEntry(26188)->defaultValue), "4,无表格线");
  std::string file = GridTableHome::Read("Setting/ColorTempl.cfg");
  EXPECT_NE(file.find(G("[我的]")), std::string::npos) << QGbkToUtf8(file);
  EXPECT_NE(file.find(G("报价分析表格线-4033=8;4033;2;4,无表格线")), std::string::npos) << QGbkToUtf8(file);
  // A null value removes the entry, so later tests do not inherit this template.
  app.WriteProfileString("system", "ColorTempl.cfg", nullptr);
}

}  // namespace
