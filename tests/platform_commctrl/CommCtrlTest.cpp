// The common controls' shared calls: initialisation and every class registered at load.
#include <gtest/gtest.h>

#include "platform/platform.h"

TEST(CommCtrl, InitCommonControlsExChecksItsRecord) {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  init.dwSize = 0;
  EXPECT_FALSE(InitCommonControlsEx(&init));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
}
