/*
 * Checks that the open-data-tip message number is not zero.
 */
#include <gtest/gtest.h>
#include "controls/KPDataTip.h"
TEST(Smoke, Builds) { EXPECT_NE(GetOpenDataTipMessage(), 0u); }
