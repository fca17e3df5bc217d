/*
 * Checks the evaluation of single conditions and the joining of their hits, without a job, a
 * worker or a frame. The tests build formula lines by hand, put them into a ConditionItem beside a
 * five-bar dated source and call EvaluateCondition, which answers the number of hits and leaves
 * them in the item. Further tests fill ConditionSets with ready hits for CombineConditionHits,
 * measure day distances and compare the text that describes the sets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DatastoreTestUtil.h"
#include "formula/values/AllocHooks.h"
#include "formula/batch/ConditionItem.h"
#include "formula/values/KPDataSource.h"
#include "formula/batch/SelectResult.h"

namespace {

constexpr double M = MissingValue;

// Owns the lines of one case. ConditionItem gets plain pointers to them, so declare this before
// the item: it is then destroyed after it.
struct Lines {
  std::vector<std::unique_ptr<FormulaLineData>> owned;
  FormulaLineData* Make(const std::vector<double>& v) {
    // An operand without values gives a null line. The condition then compares with the number in
    // the left or right text instead.
    if (v.empty()) return nullptr;
    owned.push_back(std::make_unique<FormulaLineData>());
    FormulaLineData* line = owned.back().get();
    line->Resize(int(v.size()), 0);
    for (size_t i = 0; i < v.size(); ++i) line->values[i].value = v[i];
    return line;
  }
};

class ConditionEval : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultAllocHooks();
    // Dates 20240102 ... 20240106 for the five bars.
    std::vector<KLineRecord> bars(5);
    // Adding the bar number to the date is valid only while all bars stay within one month.
    for (int i = 0; i < 5; ++i) bars[size_t(i)] = KLineRecord{DWORD(20240102 + i), 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    source.BuildSeries(bars.data(), 5, 1, 1, 0, 1, 0, SeriesAll, false);
  }
  CKPDataSource source;
};

}  // namespace

// Each row runs twice, over every bar and over the newest bar only. Bounds given as numbers are
// excluded: between 4 and 2 the values 1, 5, 3, 2, 4 hit only at the 3. Bounds given as lines are
// included: at bar 3 the value 2 lies on the line at 2 and hits. A crossing needs a value on the
// bar before: in 1, M, 4, 2, 5 the 4 stands above its line at 3 but does not count, while the step
// from 2 to 5 does.
TEST_F(ConditionEval, EveryOpOverEveryBar) {
  struct Case {
    const char* what;
    int op;
    std::vector<double> a, b, c;
    const char* left;
    const char* right;
    // The bars expected to hit when every bar is tested, in ascending order, as the hits are
    // compared in sequence.
    std::vector<int> bars;
  } cases[] = {
      {"greater than a line", 0, {1, 5, 3, M, 9}, {2, 2, 3, 1, M}, {}, "", "", {1}},
      {"greater than a number", 0, {1, 5, 3, M, 9}, {}, {}, "3", "", {1, 4}},
      {"less", 1, {1, 5, 3, 0, 9}, {}, {}, "3", "", {0, 3}},
      {"equal", 2, {1, 5, 3, 0, 3}, {}, {}, "3", "", {2, 4}},
      {"between numbers, either order", 3, {1, 5, 3, 2, 4}, {}, {}, "4", "2", {2}},
      {"between lines", 3, {1, 5, 3, 2, 4}, {0, 9, 2, 2, 5}, {2, 4, 4, 3, 3}, "", "", {0, 1, 2, 4}},
      {"cross above", 4, {1, 3, 2, 4, 5}, {2, 2, 3, 3, 3}, {}, "", "", {1, 3}},
      {"cross above after a missing value", 4, {1, M, 4, 2, 5}, {2, 2, 3, 3, 3}, {}, "", "", {4}},
      {"cross above a number", 4, {1, 3, 2, 4, 5}, {}, {}, "2.5", "", {1, 3}},
      {"cross below", 5, {3, 1, 4, 2, 2}, {2, 2, 3, 3, 3}, {}, "", "", {1, 3}},
      {"op 6 never holds", 6, {1, 5, 3, 2, 4}, {}, {}, "0", "", {}},
      {"op 7 never holds", 7, {1, 5, 3, 2, 4}, {}, {}, "0", "", {}},
      {"true", 8, {0, 1, M, -2, 0}, {}, {}, "", "", {1, 3}},
      {"signal on entry or exit", 9, {0, 1, M, 0, 0}, {0, 0, 0, 2, M}, {}, "", "", {1, 3}},
      {"true with a date", 10, {0, 1, M, -2, 0}, {}, {}, "", "", {1, 3}},
      {"op 11 never holds", 11, {1, 5, 3, 2, 4}, {}, {}, "0", "", {}},
      {"op 255 never holds", 255, {1, 5, 3, 2, 4}, {}, {}, "0", "", {}},
  };
  for (const Case& c : cases) {
    for (int mode : {1, 0}) {
      Lines lines;
      SelectParamItem param;
      param.formulaType = 1;
      param.op = BYTE(c.op);
      param.left = c.left;
      param.right = c.right;
      ConditionItem item(&param);
      item.lineA = lines.Make(c.a);
      item.lineB = lines.Make(c.b);
      item.lineC = lines.Make(c.c);
      item.source = &source;
      item.everyBar = mode;
      std::vector<int> want;
      // With everyBar at 0 only the last of the five bars can hit. "Less" expects bars 0 and 3, so
      // it expects nothing in this mode.
      for (int bar : c.bars)
        if (mode == 1 || bar == 4) want.push_back(bar);
      EXPECT_EQ(int(want.size()), EvaluateCondition(&item, 0, 5)) << c.what << " mode " << mode;
      std::vector<int> got;
      for (const ConditionHit& hit : item.hits) {
        got.push_back(hit.index);
        // A hit carries the date of its bar from the source, so index 1 has to bring 20240103.
        EXPECT_EQ(20240102 + hit.index, hit.date) << c.what;
      }
      EXPECT_EQ(want, got) << c.what << " mode " << mode;
    }
  }
}

// The source has no series here, so no bar has a date. Op 8 still counts both nonzero bars, while
// op 10 needs a date for its hits and gets none.
TEST_F(ConditionEval, TrueCountsWithoutDatesOnlyForOp8) {
  CKPDataSource undated;
  for (int op : {8, 10}) {
    Lines lines;
    SelectParamItem param;
    param.op = BYTE(op);
    ConditionItem item(&param);
    item.lineA = lines.Make({1, 1});
    item.source = &undated;
    item.everyBar = 1;
    EXPECT_EQ(op == 8 ? 2 : 0, EvaluateCondition(&item, 0, 2)) << op;
  }
}

// A field condition has one value and no lines, so crossings and the "true" ops never hold,
// whatever the value. The bounds of "between" are excluded here too: 9 is not between 9 and 1.
TEST_F(ConditionEval, FieldConditionsCompareNumbersOnly) {
  struct Case {
    int op;
    double value;
    const char* left;
    const char* right;
    int hits;
  } cases[] = {
      {0, 12.5, "12", "", 1},          {0, 12.0004, "12", "", 0},  // written with three decimals
      {1, 3, "4", "", 1},              {2, 7.25, "7.25", "", 1},   {3, 5, "9", "1", 1},
      {3, 9, "9", "1", 0},             {0, LowerMarker, "-1e12", "", 0},
      {4, 5, "1", "", 0},              {8, 5, "", "", 0},          {10, 5, "", "", 0},
  };
  for (const Case& c : cases) {
    SelectParamItem param;
    param.formulaType = FieldConditionType;
    param.op = BYTE(c.op);
    param.left = c.left;
    param.right = c.right;
    ConditionItem item(&param);
    CString text;
    text.Format("%.3f", c.value);
    // The value takes the way through text with three decimals, so 12.0004 becomes 12.000 and is
    // not greater than 12. The marker for a missing figure bypasses the text and must not hit,
    // even against a very low bound.
    item.fieldValue = c.value == LowerMarker ? LowerMarker : std::atof(text);
    EXPECT_EQ(c.hits, EvaluateCondition(&item, 0, 0)) << c.op << " " << c.value;
    if (c.hits) {
      // A field hit belongs to no bar, so both its date and its index are -1.
      EXPECT_EQ((ConditionHit{-1, -1}), item.hits.front());
    }
  }
}

// Each set has one undated field hit and three dated hits. The dated ones use the day of the month
// as index, so 20240105 carries 5.
TEST_F(ConditionEval, CombiningHits) {
  SelectParamItem field, dated;
  field.formulaType = FieldConditionType;
  dated.formulaType = 1;
  auto makeSet = [&](int all) {
    auto set = std::make_unique<ConditionSet>();
    set->allMustHold = all;
    set->items.push_back(std::make_unique<ConditionItem>(&field));
    set->items.push_back(std::make_unique<ConditionItem>(&dated));
    set->items[0]->AddHit(-1, -1);
    for (int d : {20240103, 20240105, 20240110}) set->items[1]->AddHit(d, d - 20240100);
    return set;
  };
  // All must hold: the field hit matches every date; the job's dates still limit.
  auto all = makeSet(1);
  // The 10th lies after the end date and drops out, which leaves the 3rd and the 5th.
  CombineConditionHits(all.get(), 20240101, 20240106);
  EXPECT_EQ((std::vector<ConditionHit>{{20240103, 3}, {20240105, 5}}), all->result);
  EXPECT_TRUE(all->items[0]->hits.empty());
  // Any: every hit, last item first; the field hit is undated and kept.
  auto any = makeSet(0);
  CombineConditionHits(any.get(), 20240101, 20240106);
  EXPECT_EQ((std::vector<ConditionHit>{{20240103, 3}, {20240105, 5}, {-1, -1}}), any->result);
  // An item without hits fails an all-set.
  auto failing = makeSet(1);
  failing->items[0]->ClearHits();
  // The dated item still has its three hits, but one empty item is enough to leave the whole set
  // without a result.
  CombineConditionHits(failing.get(), 0, 0);
  EXPECT_TRUE(failing->result.empty());
}

// The distance is counted on the calendar, not by subtracting the date numbers. From 20240226 to
// 20240302 it is 5 days, which is the upper limit, though the numbers differ by 76. The last case
// crosses the year end with 4 days.
TEST(ConditionDays, WithinDaysCountsCalendarDaysBothEndsIncluded) {
  ConditionSet set;
  set.start = 2;
  set.end = 5;
  struct Case {
    int a, b;
    bool within;
  } cases[] = {{20240110, 20240108, true},  {20240110, 20240105, true},  {20240110, 20240109, false},
               {20240110, 20240104, false}, {20240302, 20240226, true},  // over 29 February
               {20240302, 20240225, false}, {20240102, 20231229, true}};
  for (const Case& c : cases) EXPECT_EQ(c.within, IsWithinDays(&set, c.a, c.b)) << c.a << " " << c.b;
}

// A set is numbered by its position and an item by set and item, with the rule on the set's own
// line. The second set gets two items, so the item number has to run on to 2.2 and start again at
// 1 for each set.
TEST(ConditionText, SetsAreNumberedWithTheirRule) {
  SelectParamItem a, b;
  a.name = "MA";
  a.formulaType = 1;
  b.name = "KDJ";
  b.formulaType = 1;
  std::vector<std::unique_ptr<ConditionSet>> sets;
  for (int all : {1, 0}) {
    sets.push_back(std::make_unique<ConditionSet>());
    sets.back()->allMustHold = all;
    sets.back()->items.push_back(std::make_unique<ConditionItem>(&a));
  }
  sets.back()->items.push_back(std::make_unique<ConditionItem>(&b));
  const std::string text(DescribeConditionSets(sets));
  const std::string want = "1." + Gbk("下列条件同时成立") + "\r\n1.1" + std::string(a.Describe(Gbk("技术指标").c_str())) +
                           "\r\n2." + Gbk("下列条件之一成立") + "\r\n2.1" +
                           std::string(a.Describe(Gbk("技术指标").c_str())) + "\r\n2.2" +
                           std::string(b.Describe(Gbk("技术指标").c_str())) + "\r\n";
  EXPECT_EQ(want, text);
}
