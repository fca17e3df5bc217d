// The page, drag and selection records.
#include <gtest/gtest.h>

#include <string>

#include "core/securities/DragData.h"
#include "formula/batch/SelectResult.h"

namespace {

// The name fills its 32 bytes completely when long, so reading it must stop at the field's end.
// Setting "short" afterwards must also hide the remaining x characters of the longer name.
TEST(RecordsTest, PageNames) {
  PageParams page;
  page.Clear();
  const std::string forty(40, 'x');
  page.SetName(forty.c_str());
  EXPECT_EQ(std::string(32, 'x'), page.GetName().str()) << "all 32 bytes, no terminator";
  page.SetName("short");
  EXPECT_STREQ("short", page.GetName());
  page.stock.Set(0x1101, "600000");
  EXPECT_STREQ("600000", GetRecordCodeText(&page));
}

TEST(RecordsTest, DragData) {
  DragData drag;
  EXPECT_EQ(-1, drag.command);
  EXPECT_TRUE(IsEmptySelectCondition(&drag));
  const std::string long300(300, 'a');
  drag.command = 7;
  // Of 300 characters 255 are kept, leaving text[255] for the terminator.
  drag.SetText(long300.c_str());
  EXPECT_EQ(std::string(255, 'a'), drag.GetText().str());
  EXPECT_EQ(0, drag.text[255]);
  StockKey key;
  key.Set(0x1201, "000001");
  // Setting a key drops the text set before, so GetText falls back to the key's code.
  drag.SetData(&key);
  EXPECT_FALSE(drag.HasText());
  EXPECT_STREQ("000001", drag.GetText()) << "the code when there is no text";
  EXPECT_FALSE(IsEmptySelectCondition(&drag));
  DragData copy;
  copy.CopyFrom(&drag);
  EXPECT_EQ(-1, copy.command) << "the command is not copied";
  EXPECT_STREQ("000001", copy.GetText());
  // Copying from null empties a record that was already filled.
  copy.CopyFrom(nullptr);
  EXPECT_TRUE(IsEmptySelectCondition(&copy));
}

TEST(RecordsTest, SelectionCopies) {
  CSelectResult result;
  result.title = "t";
  for (int g = 0; g < 2; ++g) {
    auto group = std::make_unique<SelectCondGroup>();
    group->name.Format("g%d", g);
    for (int i = 0; i < 3; ++i) {
      auto item = std::make_unique<SelectParamItem>();
      item->name.Format("F%d", i);
      // Only the middle item gets a type, so the copy can be checked for keeping the unset marker
      // on the others.
      if (i == 1) item->formulaType = 1;
      group->items.push_back(std::move(item));
    }
    result.groups.push_back(std::move(group));
  }
  CSelectResult copy;
  copy.CopyFrom(&result);
  ASSERT_EQ(2u, copy.groups.size());
  ASSERT_EQ(3u, copy.groups[1]->items.size());
  EXPECT_STREQ("F2", copy.groups[1]->items[2]->name);
  EXPECT_EQ(SelectParamItem::UnsetType, copy.groups[1]->items[0]->formulaType);
  // Equal addresses would mean that both selections own the same item and would each delete it;
  // the copy must therefore allocate its own.
  EXPECT_NE(result.groups[0]->items[0].get(), copy.groups[0]->items[0].get());
}

}  // namespace
