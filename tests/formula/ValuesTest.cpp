// Value records, series blocks and output lines over the allocation hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "formula/values/AllocHooks.h"
#include "formula/values/EvalResult.h"
#include "formula/values/FormulaLineData.h"

namespace {

// Every test starts with the default hooks installed, because one test below sets both hook
// pointers to null and the tests run after it still have to allocate.
class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallDefaultAllocHooks(); }
};

// Reads the element count kept in the four bytes before a block's first element. It suits only
// blocks that carry such a word, as series blocks do; an array on the stack has none.
int CountWord(const void* p) {
  int n;
  std::memcpy(&n, static_cast<const BYTE*>(p) - 4, 4);
  return n;
}

TEST_F(ValuesTest, HooksAllocateByKind) {
  // The first argument depends on the kind: a byte size for kind 0, an element count for kind 4,
  // the address of a source string for kind 6. Sizes of 0 and below and an unknown kind all give
  // null.
  EXPECT_EQ(nullptr, AllocByKind(0, 0));
  EXPECT_EQ(nullptr, AllocByKind(-5, 4));
  EXPECT_EQ(nullptr, AllocByKind(1, 99));

  auto* zeroed = static_cast<BYTE*>(AllocByKind(16, 0));
  ASSERT_NE(nullptr, zeroed);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(0, zeroed[i]);
  FreeByKind(zeroed, 0);

  auto* series = static_cast<SeriesValue*>(AllocByKind(3, 4));
  ASSERT_NE(nullptr, series);
  EXPECT_EQ(3, CountWord(series));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(MissingValue, series[i].value);
    EXPECT_EQ(nullptr, series[i].extra);
  }
  series[1].extra = static_cast<SeriesValueExtra*>(AllocByKind(0, 3));  // freed with the block
  FreeByKind(series, 4);

  CString source("text");
  auto* copy = static_cast<CString*>(AllocByKind(reinterpret_cast<INT_PTR>(&source), 6));
  ASSERT_NE(nullptr, copy);
  EXPECT_STREQ("text", *copy);
  FreeByKind(copy, 6);
  // For a string, a source of 0 means an empty string object, not null as a size of 0 does under
  // kind 0. The two strings are freed under kinds 6 and 5, so both must end a CString.
  auto* empty = static_cast<CString*>(AllocByKind(0, 6));
  ASSERT_NE(nullptr, empty);
  EXPECT_TRUE(empty->IsEmpty());
  FreeByKind(empty, 5);

  // Freeing null has to do nothing under every kind; the loop passes by not crashing.
  for (int kind = 0; kind <= 6; ++kind) FreeByKind(nullptr, kind);
}

// With no hooks, a resize has to leave its object empty, with a count of 0 and no block, rather
// than call through a null pointer.
TEST_F(ValuesTest, WithoutHooksNothingIsAllocated) {
  AllocByKind = nullptr;
  FreeByKind = nullptr;
  EvalResult r;
  r.Resize(10, 0.0);
  EXPECT_EQ(nullptr, r.series);
  EXPECT_EQ(0, r.count);
  FormulaLineData line;
  line.Resize(10, 0);
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_EQ(0.0, line.GetValue(0));
}

// The copy lives in an inner scope so that it is freed while the original is still in use. Had
// Assign copied only pointers, the checks after the scope would read freed text and values.
TEST_F(ValuesTest, CopiesNeverShareExtensions) {
  SeriesValue a(1.5);
  a.extra = static_cast<SeriesValueExtra*>(AllocByKind(0, 3));
  a.extra->number = 7.0;
  CString text("note");
  a.extra->SetText(&text);
  a.extra->values = AllocSeries(2);
  a.extra->count = 2;
  a.extra->values[0].value = 3.0;
  {
    SeriesValue b;
    b.Assign(a);
    ASSERT_NE(nullptr, b.extra);
    EXPECT_NE(a.extra, b.extra);
    EXPECT_NE(a.extra->text, b.extra->text);
    EXPECT_NE(a.extra->values, b.extra->values);
    EXPECT_EQ(7.0, b.extra->number);
    EXPECT_STREQ("note", *b.extra->text);
    EXPECT_EQ(3.0, b.extra->values[0].value);
  }  // b freed
  EXPECT_EQ(7.0, a.extra->number);
  EXPECT_STREQ("note", *a.extra->text);
  EXPECT_EQ(3.0, a.extra->values[0].value);

  SeriesValue fill(9.0);
  SeriesValue run[3];
  FillSeriesValues(run, 3, fill);
  EXPECT_EQ(9.0, run[2].value);
}

// A thread's objects end in the reverse order of their making: one made before the thread's
// first series ends after the thread's cache of freed series blocks, and the series it frees
// then go back to the heap (under the address checker, a write into the ended cache fails).
TEST_F(ValuesTest, SeriesFreedAfterTheThreadsCacheEndedGoBackToTheHeap) {
  std::thread([] {
    struct Holder {
      SeriesValue* series = nullptr;
      // Runs while the thread is ending, so it tries both paths without the cache: a free, then a
      // fresh allocation and its free.
      ~Holder() {
        FreeSeries(series);
        SeriesValue* again = AllocSeries(4);
        EXPECT_NE(nullptr, again);
        FreeSeries(again);
      }
    };
    // The holder is constructed when control reaches this declaration, so it must stay above the
    // thread's first series call; below it, the holder would end before the cache and the case
    // would not arise.
    thread_local Holder holder;
    holder.series = nullptr;  // made now, before the cache
    FreeSeries(AllocSeries(4));  // the cache holds a block, and room for one
    holder.series = AllocSeries(4);
    ASSERT_NE(nullptr, holder.series);
  }).join();
}

TEST_F(ValuesTest, SeriesBufferResize) {
  SeriesBuffer b;
  b.Resize(3, 0, true);
  ASSERT_EQ(3, b.count);
  b.values[0].value = 1;
  b.values[2].value = 3;
  b.Resize(3, 3, true);
  EXPECT_EQ(MissingValue, b.values[0].value) << "same count resets every value";
  b.values[0].value = 1;
  b.values[1].value = 2;
  // The second argument is the old count. Growing from 3 to 5 keeps the 1 and 2 just written;
  // position 2 is missing because of the reset before, and positions 3 and 4 because they are new.
  b.Resize(5, 3, true);
  ASSERT_EQ(5, b.count);
  const double want[] = {1, 2, MissingValue, MissingValue, MissingValue};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(want[i], b.values[i].value) << i;
  // Without keeping, even the positions that still fit lose their values.
  b.Resize(2, 5, false);
  EXPECT_EQ(2, b.count);
  EXPECT_EQ(MissingValue, b.values[0].value);
  EXPECT_EQ(nullptr, b.Resize(0, 2, true));
  EXPECT_TRUE(b.IsEmpty());
}

TEST_F(ValuesTest, EvalResultNeverWritesABorrowedSeries) {
  SeriesValue lent[3];
  lent[0].value = 5;
  EvalResult r;
  r.Lend(lent, 3);
  EXPECT_TRUE(r.TestFlags(EvalResult::Borrowed));
  // The count is already 3, yet the result must take a block of its own, because filling the lent
  // one with 0.0 would overwrite the lender's 5.
  r.Resize(3, 0.0);
  EXPECT_EQ(5, lent[0].value);
  EXPECT_NE(lent, r.series);
  EXPECT_FALSE(r.TestFlags(EvalResult::Borrowed));
  r.FillHead(2, MissingValue);
  EXPECT_EQ(MissingValue, r.series[1].value);
  EXPECT_EQ(0.0, r.series[2].value);
  r.FillHead(3, MissingValue);  // n must be below count
  EXPECT_EQ(0.0, r.series[2].value);
  r.Lend(lent, 3);
  r.Release();  // a borrowed series is not freed
  EXPECT_EQ(5, lent[0].value);
}

TEST_F(ValuesTest, LineResizeKeepsSpareRoom) {
  FormulaLineData line;
  line.Resize(10, 0);
  EXPECT_EQ(10, line.count);
  EXPECT_EQ(1010, line.capacity);
  EXPECT_EQ(1010, CountWord(line.values));
  SeriesValue* before = line.values;
  // 500 values fit the capacity of 1010, so the block stays where it is. The next resize, to 2000,
  // does not fit and takes 2000 + 1000 = 3000, with the spare room set to missing up to its last
  // position.
  line.Resize(500, 10);
  EXPECT_EQ(before, line.values);
  EXPECT_EQ(500, line.count);
  line.Resize(2000, 500);
  EXPECT_EQ(3000, line.capacity);
  EXPECT_EQ(MissingValue, line.values[2999].value);
  EXPECT_EQ(0.0, line.GetValue(0)) << "missing reads as 0.0";
  line.Resize(0, 2000);
  EXPECT_TRUE(line.IsEmpty());
}

TEST_F(ValuesTest, LineFormatsValues) {
  FormulaLineData line;
  struct Case {
    const char* note;  // null: no note
    double value;
    const char* want;
  } cases[] = {
      {nullptr, 12.7, "12.700"},
      {"%d", 12.7, "12"},
      {"%.2f", 12.7, "12.70"},
      {"%I64d", -3.9, "-3"},
      {"no format", 1.25, "1.250"},
      {"%.2f", MissingValue, ""},
  };
  // The number is cut towards zero for whole-number formats (12.7 gives 12, -3.9 gives -3), a note
  // without a format falls back to three decimals, and a missing value gives an empty text
  // whatever the note.
  for (const auto& c : cases) {
    CString note(c.note ? c.note : "");
    if (c.note)
      line.SetNote(&note);
    else
      line.FreeNote();
    EXPECT_STREQ(c.want, line.FormatValue(SeriesValue(c.value))) << (c.note ? c.note : "(none)");
  }
  CString greedy("%d %s %s");  // a format asking for more than one value stays safe
  line.SetNote(&greedy);
  EXPECT_EQ(0, line.FormatValue(SeriesValue(1.0)).Find("1 "));

  // The line still holds the greedy note here, so this also shows that a value's own text goes
  // before both note and number.
  SeriesValue withText(1.0);
  withText.extra = static_cast<SeriesValueExtra*>(AllocByKind(0, 3));
  CString text("上穿");
  withText.extra->SetText(&text);
  EXPECT_STREQ("上穿", line.FormatValue(withText));

  line.ResetRange();
  EXPECT_EQ(LowerMarker, line.high.value);
  EXPECT_EQ(MissingValue, line.low.value);
}

TEST_F(ValuesTest, SmallRecords) {
  ColorItem pen(0x123456, 2, 3);
  EXPECT_EQ(-1, pen.id);
  EXPECT_EQ(0xEDCBA9u, pen.GetInverseColor());
  pen.name = "keep";
  // Copying from null resets the colour and pen style to their defaults but leaves the name alone.
  pen.CopyFrom(nullptr);
  EXPECT_EQ(0xFFFF00u, pen.colour);
  EXPECT_EQ(1, pen.penStyle);
  EXPECT_STREQ("keep", pen.name);

  ValueAtIndex v;
  for (int i : {-1, 0, 5}) EXPECT_FALSE(v.IsValidAt(i));
  v.index = 5;
  v.value = 2.0;
  EXPECT_TRUE(v.IsValidAt(5));
  EXPECT_FALSE(v.IsValidAt(4));
  // The index still matches; the marker value alone makes the record invalid.
  v.value = LowerMarker;
  EXPECT_FALSE(v.IsValidAt(5));

  FormulaLink link;
  link.SetFlags(0x11);
  link.ClearFlags(0x01);
  EXPECT_TRUE(link.TestFlags(0x10));
  EXPECT_FALSE(link.TestFlags(0x01));

  EvalResult texts;
  texts.Resize(3, 0.0);
  CString a("up"), b("down");
  // Position 1 gets no extension, so the join has to step over it.
  for (int i : {0, 2}) {
    texts.series[i].extra = static_cast<SeriesValueExtra*>(AllocByKind(0, 3));
    texts.series[i].extra->SetText(i == 0 ? &a : &b);
  }
  EXPECT_STREQ("updown", texts.JoinTexts());
}

}  // namespace
