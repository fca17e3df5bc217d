// Commentary items filed under their server in the info favourites: one content file per
// pair of ids, server names made into folder names, the list with its info key.
#include <gtest/gtest.h>

#include <string>

#include "LocalStoreFixture.h"
#include "core/info/InfoProvider.h"
#include "core/base/Paths.h"
#include "datastore/local/LiveComment.h"
#include "platform/platform.h"

namespace {

const char kCommentWord[] = "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC";  // 实时解盘

Bytes Item(INT32 first, INT32 second, const std::string& text) {
  Bytes item(76 + text.size(), 0);
  Put<INT32>(item, 0, first);
  Put<INT32>(item, 4, second);
  Put<WORD>(item, 74, static_cast<WORD>(text.size()));
  memcpy(item.data() + 76, text.data(), text.size());
  return item;
}

std::string Read(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return "<missing>";
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  file.Close();
  return bytes;
}

TEST(LiveComment, ServerNamesBecomeFolderNames) {
  struct Case {
    const char* name;
    const char* folder;
  } const cases[] = {
      {"a/b:c", "a_b_c"},
      {"", "none"},
      {"..", "none"},
      {" x*y? ", "x_y_"},
      {"\x95\x5C" "1", "\x95\x5C" "1"},  // a double-byte character whose trail byte is a backslash
  };
  for (const Case& c : cases) EXPECT_STREQ(c.folder, MakeServerFolderName(c.name)) << c.name;
}

TEST(LiveComment, ItemsOfIdsThatRunTogetherKeepTheirOwnFiles) {
  const CString favorites = GetPathOfType(PATH_INFO_DATA) + "Favorites\\" + kCommentWord + "\\";
  const Bytes one = Item(1, 23, "first"), two = Item(12, 3, "second");
  ASSERT_EQ(1, StoreLiveCommentItem(one.data(), static_cast<int>(one.size()), "srv/1"));
  ASSERT_EQ(1, StoreLiveCommentItem(two.data(), static_cast<int>(two.size()), "srv/1"));
  EXPECT_EQ("first", Read(favorites + "srv_1\\1_23.cnt"));
  EXPECT_EQ("second", Read(favorites + "srv_1\\12_3.cnt"));

  // A new first id starts a new list; the same first id appends to it.
  const Bytes three = Item(12, 4, "third");
  ASSERT_EQ(1, StoreLiveCommentItem(three.data(), static_cast<int>(three.size()), "srv/1"));
  const std::string list = Read(favorites + "srv_1.fav");
  ASSERT_EQ(2u * INFO_ITEM_RECORD_SIZE, list.size());
  EXPECT_STREQ(JoinInfoKeyFields(kCommentWord, INFO_KEY_F10, "srv/1", ""), list.c_str() + 264);
  EXPECT_STREQ("12_3.cnt", list.c_str() + 75);
  EXPECT_STREQ("12_4.cnt", list.c_str() + INFO_ITEM_RECORD_SIZE + 75);

  const Bytes cut = Item(5, 6, "text");
  EXPECT_EQ(0, StoreLiveCommentItem(cut.data(), static_cast<int>(cut.size()) - 1, "srv/1"));
}

}  // namespace
