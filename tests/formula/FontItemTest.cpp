/*
 * Checks the defaults of an empty FontItem, and that an item given a heap CFont destroys it
 * together with its GDI handle at the end of its scope.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "formula/values/FontItem.h"
#include "platform/platform.h"

namespace {

TEST(FontItem, OwnsItsFont) {
  FontItem none;
  EXPECT_EQ(-1, none.id);
  EXPECT_EQ(nullptr, none.font);
  EXPECT_TRUE(none.name.IsEmpty());

  LOGFONTA lf{};
  lf.lfHeight = -12;
  std::strcpy(lf.lfFaceName, "Arial");
  auto* font = new CFont;
  ASSERT_TRUE(font->CreateFontIndirect(&lf));
  // Kept separately because the CFont is gone when the handle is checked last.
  const HGDIOBJ handle = font->GetSafeHandle();
  {
    FontItem item(3, font, "Arial");
    EXPECT_EQ(3, item.id);
    EXPECT_EQ(font, item.font);
    EXPECT_STREQ("Arial", item.name);
    EXPECT_EQ((DWORD)OBJ_FONT, GetObjectType(handle));
  }
  EXPECT_EQ(0u, GetObjectType(handle));  // the font went with the item
}

}  // namespace
