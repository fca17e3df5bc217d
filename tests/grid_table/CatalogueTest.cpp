// The column catalogue: its groups and definitions, compound captions, placeholders of the
// internal group and the saved property lines of "ColProperty.cfg".
#include <gtest/gtest.h>

#include "GridTableTestUtil.h"
#include "grid/ColumnCatalogue.h"

namespace {

// Checks the column catalogue through its lookup functions, from group sizes and definition words
// to the property lines kept on disk. The catalogue outlives a single test and its properties live
// in a file, so the fixture clears both before and after each test. It does not build anything
// itself: a test that needs saved lines writes them with SaveProperties first and then calls
// BuildColumnCatalogue. Group names and file texts go in as GBK, while Name turns headings back
// into UTF-8 so that expectations can be plain literals.
class CatalogueTest : public testing::Test {
 protected:
  // Another suite in the same process may have left a catalogue built. A build on top of it would
  // keep the old definitions, so it has to be destroyed first.
  void SetUp() override {
    DestroyColumnCatalogue();
    GridTableHome::Remove("Setting/ColProperty.cfg");
  }
  void TearDown() override {
    DestroyColumnCatalogue();
    GridTableHome::Remove("Setting/ColProperty.cfg");
  }
  static void SaveProperties(const std::string& utf8) { GridTableHome::Write("Setting/ColProperty.cfg", G(utf8)); }
  // Also works for an id without a definition: 11171 has none and still yields a heading.
  static std::string Name(WORD id) { return QGbkToUtf8((LPCSTR)GetColumnName(id)); }
};

TEST_F(CatalogueTest, GroupsHoldTheirColumns) {
  BuildColumnCatalogue();
  const struct {
    const char* group;
    int count;
  } kGroups[] = {{"股票行情字段", 31}, {"明细表", 47},  {"股票扩展行情", 45}, {"股本数据", 9},   {"财务数据", 28},
                 {"期货行情", 32},     {"资讯/EMAIL字段", 23}, {"联动分析", 49}, {"自定义", 200}, {"内部使用", 0}};
  // The internal group starts at 0 because its definitions appear only when they are looked up.
  for (const auto& g : kGroups) {
    CColumnGroup* group = FindColumnGroup(G(g.group).c_str());
    ASSERT_NE(group, nullptr) << g.group;
    EXPECT_EQ(group->GetCount(), g.count) << g.group;
    // The order list must hold as many entries as the group counts.
    EXPECT_EQ((int)group->m_order.size(), g.count) << g.group;
  }
  EXPECT_EQ(FindColumnGroup(G("内部使用").c_str())->m_kind, COLUMN_GROUP_INTERNAL);
  EXPECT_EQ(FindColumnGroup(G("自定义").c_str())->m_kind, COLUMN_GROUP_USER);
  EXPECT_EQ(GetColumnCatalogue().size(), 10u);
}

TEST_F(CatalogueTest, DefinitionsCarryHeadingsAndWords) {
  BuildColumnCatalogue();
  EXPECT_EQ(Name(10047), "名称");
  EXPECT_EQ(Name(11090), "日期");
  EXPECT_EQ(Name(11091), "送股");
  EXPECT_EQ(Name(10077), "10077");  // no string-table text
  EXPECT_EQ(Name(11081), "11080");
  EXPECT_EQ(Name(11400), "11400");
  EXPECT_EQ(Name(11171), "无");

  CColumnDef* name = LookupColumnDef(10047);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->align, 0x27u);
  EXPECT_EQ(name->format, 0x75u);
  EXPECT_EQ(name->width, 8);
  EXPECT_EQ(LookupColumnDef(10075)->digits, 2);
  CColumnDef* split = LookupColumnDef(11068);
  EXPECT_EQ(split->altAlign, 0);
  EXPECT_EQ(split->width, 25);
  EXPECT_EQ(LookupColumnDef(11081)->format, 0x26u);
  EXPECT_EQ(LookupColumnDef(11080)->align, 0x24u);
  EXPECT_EQ(*GetColumnFlagsById(11400), (int)(0x75 | 0x100));
  EXPECT_EQ(*GetColumnAltAlignById(11400), 0x26);
  // The by-id getters return pointers to the words, and null for an id without a definition, so
  // callers must check before reading.
  EXPECT_EQ(GetColumnFlagsById(10100), nullptr);
}

TEST_F(CatalogueTest, OnlySignedQuoteColumnsShowTheirSign) {
  // Bit 0x100 cuts the sign marker when a cell is drawn: a falling price shows as a green
  // number, not a negative one, while changes and ratios keep their sign.
  BuildColumnCatalogue();
  const struct {
    WORD id;
    bool signShown;
  } cases[] = {{10048, false}, {10049, false}, {10051, false}, {10055, false}, {10067, false}, {10102, false},
               {10170, false}, {10050, true},  {10057, true},  {10071, true},  {10072, true},  {10178, true},
               {10191, true},  {10138, true},  {10047, true},  {10076, true}};
  // 10048 has the word 0x175, so 0x175 & 0x100 is set and the sign is hidden; 10047 has 0x75,
  // where the bit is clear and the sign shows.
  for (const auto& c : cases) EXPECT_EQ((LookupColumnDef(c.id)->format & 0x100) == 0, c.signShown) << c.id;
  EXPECT_EQ(Name(10076)[0], '!') << "the sign column's heading cell is blank";
}

TEST_F(CatalogueTest, IdsBetweenTheRangesHaveNoDefinition) {
  BuildColumnCatalogue();
  for (WORD id : {10100, 10151, 11171, 11222, 11323, 11524, 11725}) {
    EXPECT_EQ(GetColumnGroupName(id), "") << id;
    EXPECT_EQ(LookupColumnDef(id), nullptr) << id;
  }
  EXPECT_EQ(LookupColumnDef(10162), nullptr);  // in a range, not in the group
}

TEST_F(CatalogueTest, InternalIdsGetOnePlaceholderEach) {
  BuildColumnCatalogue();
  // The lookup itself creates the definition, named after the id's digits.
  CColumnDef* first = LookupColumnDef(11600);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "11600");
  EXPECT_EQ(first->width, 12);
  EXPECT_EQ(first->format, 0x75u);
  // A repeated lookup must find the same object; adding another would make the count below 2.
  EXPECT_EQ(LookupColumnDef(11600), first);
  EXPECT_EQ(FindColumnGroup(G("内部使用").c_str())->GetCount(), 1);
}

TEST_F(CatalogueTest, SecondBuildChangesNothing) {
  BuildColumnCatalogue();
  CColumnDef* before = LookupColumnDef(10049);
  CColumnGroup* group = FindColumnGroup(G("股票行情字段").c_str());
  // Column records point straight into these definitions, so a repeated build must keep the
  // objects where they are.
  BuildColumnCatalogue();
  EXPECT_EQ(LookupColumnDef(10049), before);
  EXPECT_EQ(FindColumnGroup(G("股票行情字段").c_str()), group);
  EXPECT_EQ(group->GetCount(), 31);
}

TEST_F(CatalogueTest, CompoundCaptionsSpanTheirSubColumns) {
  BuildColumnCatalogue();
  CColumnDef* red = LookupColumnDef(10129);
  EXPECT_EQ(QGbkToUtf8((LPCSTR)red->caption), "飘红天数");
  ASSERT_EQ(red->subColumns.size(), 1u);
  EXPECT_EQ(red->subColumns[0], LookupColumnDef(10128));
  CColumnDef* gain = LookupColumnDef(10134);
  EXPECT_EQ(QGbkToUtf8((LPCSTR)gain->caption), "增仓天数");
  ASSERT_EQ(gain->subColumns.size(), 2u);
  // The sub-columns are not in id order: 10133 comes before 10132.
  EXPECT_EQ(gain->subColumns[0], LookupColumnDef(10133));
  EXPECT_EQ(gain->subColumns[1], LookupColumnDef(10132));
  // Unknown sub-ids are skipped; an unknown head does nothing.
  LinkCompoundColumns("x", 10128, 10100, 10130, -1);
  // 10100 has no definition, so only 10130 is linked; the -1 ends the id list.
  EXPECT_EQ(LookupColumnDef(10128)->subColumns.size(), 1u);
  LinkCompoundColumns("x", 10100, 10128, -1);
}

TEST_F(CatalogueTest, SavedLinesNeedSevenFields) {
  // After the '=' come heading, format, align, one further field, altAlign, digits and width. The
  // 10049 line therefore gives format 129, align 37, digits 3 and width 12.
  SaveProperties(
      "[股票行情字段]\r\n"
      "10048=开;1;2;3;4;5\r\n"           // six fields: ignored
      "10049=最新;129;37;-1;-1;3;12\r\n"  // seven: applied
      "[内部使用]\r\n"
      "11600=别名;1;2;3;4;5;20\r\n");
  BuildColumnCatalogue();
  EXPECT_EQ(Name(10048), "开盘");
  // 0x175 rather than the 1 of the short line: a line with too few fields is dropped whole, not
  // applied in part.
  EXPECT_EQ(LookupColumnDef(10048)->format, 0x175u) << "the catalogue's own word";
  CColumnDef* price = LookupColumnDef(10049);
  EXPECT_EQ(Name(10049), "最新");
  EXPECT_EQ(price->format, 129u);
  EXPECT_EQ(price->align, 37u);
  EXPECT_EQ(price->digits, 3);
  EXPECT_EQ(price->width, 12);
  EXPECT_EQ(price->savedWidth, 12);
  CColumnDef* internal = LookupColumnDef(11600);
  EXPECT_EQ(internal->name, "11600");  // an internal column keeps its heading
  EXPECT_EQ(internal->format, 1u);
  EXPECT_EQ(internal->altAlign, 4);
  EXPECT_EQ(internal->width, 20);
}

TEST_F(CatalogueTest, WrittenPropertiesReadBack) {
  BuildColumnCatalogue();
  CColumnDef* price = LookupColumnDef(10049);
  price->width = -3;  // a width below zero keeps its sign
  // The line is built from the definition's current words: 0x175 is written as 373 and 0x26 as 38,
  // with the width as the last field.
  ASSERT_TRUE(WriteColumnProperty(10049, price));
  EXPECT_EQ(price->savedWidth, -3);
  CString line;
  ASSERT_TRUE(ReadColumnProperty(10049, line));
  EXPECT_EQ(QGbkToUtf8((LPCSTR)line), "现价;373;38;-1;-1;-1;-3");
  EXPECT_NE(GridTableHome::Read("Setting/ColProperty.cfg").find(G("[股票行情字段]")), std::string::npos);
  EXPECT_FALSE(WriteColumnProperty(10049, nullptr));
}

TEST_F(CatalogueTest, DeletedPropertiesStayDeletedAfterARestart) {
  SaveProperties("[自定义]\r\n11400=指标A;1;2;3;4;5;9\r\n");
  BuildColumnCatalogue();
  EXPECT_EQ(Name(11400), "指标A");
  EXPECT_TRUE(DeleteColumnProperty(11400));
  EXPECT_EQ(LookupColumnDef(11400), nullptr);
  // The first call removed the definition, so there is nothing left to delete.
  EXPECT_FALSE(DeleteColumnProperty(11400));
  EXPECT_FALSE(DeleteColumnProperty(10100));
  CString line;
  EXPECT_FALSE(ReadColumnProperty(11400, line));

  DestroyColumnCatalogue();  // the next start
  // Had the saved line survived in the file, this build would bring its heading back. Instead
  // 11400 has its built-in definition again, named by its digits.
  BuildColumnCatalogue();
  EXPECT_EQ(Name(11400), "11400");
}

}  // namespace
