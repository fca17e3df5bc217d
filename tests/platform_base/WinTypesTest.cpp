/*
 * Checks that splitting a 32-bit value into 16-bit halves and joining them again agree, and that a
 * negative coordinate survives the trip through an LPARAM.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

TEST(WinTypes, PackingMacros) {
  struct Case {
    DWORD value;
    WORD lo, hi;
  } cases[] = {{0x12345678u, 0x5678, 0x1234}, {0xFFFF0000u, 0, 0xFFFF}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(LOWORD(c.value), c.lo) << c.value;
    EXPECT_EQ(HIWORD(c.value), c.hi) << c.value;
    EXPECT_EQ((DWORD)MAKELONG(c.lo, c.hi), c.value);
  }
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
  EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(-5, 7)), 7);
}
