#include <gtest/gtest.h>
TEST(PageFile, Builds) { SUCCEED(); }
