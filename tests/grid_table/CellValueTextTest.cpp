// The text helpers of the report cells: value kinds, trading-minute clock texts, powers.
#include <gtest/gtest.h>

#include "grid/CellValueText.h"
#include "grid/ColumnCatalogue.h"

namespace {

// Checks the small helpers behind the cell texts on fixed inputs, without a window or a built
// catalogue: value kind by column id, session minute to clock time, integer powers, and the
// default words used for a null pointer.
TEST(CellValueTextTest, ValueKindsByColumnId) {
  const struct {
    WORD id;
    DWORD kind;
  } kCases[] = {{10048, 0x400},  {10049, 0x400},  {10053, 0x400},      {10056, 0x400},      {11001, 0x400},
                {11021, 0x400},  {11028, 0x400},  {11066, 0x400},      {10050, 0x600},      {10057, 0xC00},
                {11002, 0xC00},  {11007, 0xC00},  {10128, 0x10000000}, {10146, 0x10000000}, {10047, 0x100},
                {10052, 0x100},  {11029, 0x100},  {10147, 0x100}};
  for (const auto& c : kCases) EXPECT_EQ(GetColumnValueKind(c.id), c.kind) << c.id;
}

TEST(CellValueTextTest, SessionMinutesBecomeClockTimes) {
  const struct {
    int minute;
    const char* text;
  } kCases[] = {{0, "09:30"}, {120, "11:30"}, {121, "13:01"}, {240, "15:00"}};
  // Minutes up to 120 count from 570 (09:30), later ones from 780 (13:00). So 120 gives 690, or
  // 11:30, and 121 gives 780 + 1, or 13:01.
  for (const auto& c : kCases) {
    char text[16] = {};
    FormatSessionTime(text, sizeof(text), c.minute, 120, 780, 570);
    EXPECT_STREQ(text, c.text) << c.minute;
  }
}

TEST(CellValueTextTest, IntegerPowers) {
  EXPECT_EQ(IntPow(10, 0), 1);
  EXPECT_EQ(IntPow(10, 4), 10000);
  // One more than a signed 32-bit integer can hold, so the result must be 64 bits wide.
  EXPECT_EQ(IntPow(2, 31), 2147483648LL);
  EXPECT_EQ(IntPow(-3, 3), -27);
  // A negative exponent gives the fraction cut to an integer: 1/100 becomes 0, while base 1 stays
  // 1.
  EXPECT_EQ(IntPow(10, -2), 0);
  EXPECT_EQ(IntPow(1, -5), 1);
}

TEST(CellValueTextTest, ItemWordsFallBackToTheDefaults) {
  DWORD word = 0x27;
  EXPECT_EQ(GetItemAlign(&word), 0x27u);
  EXPECT_EQ(GetItemAlign(nullptr), 0x26u);
  EXPECT_EQ(GetItemFormat(nullptr), 0x75u);
}

}  // namespace
