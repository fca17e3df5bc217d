// Building menus and reading them back: items by position and by command (sub-menus
// included), states, texts, item info, and menus read from templates.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "WinTestUtil.h"

HMENU QLoadMenuTemplate(const void* data, size_t size);

namespace {

MENUITEMINFO Mii(UINT mask) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = mask;
  return mii;
}

TEST(MenuItems, PositionsCommandsAndStates) {
  SampleFileMenu s;
  EXPECT_TRUE(IsMenu(s.bar));
  EXPECT_EQ(GetMenuItemCount(s.file), 5);
  EXPECT_EQ(GetSubMenu(s.bar, 0), s.file);
  EXPECT_EQ(GetMenuItemID(s.file, 0), static_cast<UINT>(kMenuOpen));
  EXPECT_EQ(GetMenuItemID(s.file, 3), static_cast<UINT>(-1));  // a sub-menu
  EXPECT_EQ(GetMenuItemID(s.file, 9), static_cast<UINT>(-1));

  struct Case {
    UINT item, flags, state;
  } cases[] = {
      {kMenuOpen, MF_BYCOMMAND, MF_ENABLED},
      {kMenuSave, MF_BYCOMMAND, MF_GRAYED},
      {2, MF_BYPOSITION, MF_SEPARATOR},
      {3, MF_BYPOSITION, MF_POPUP | (2u << 8)},  // the item count of the sub-menu in the high byte
      {kMenuRecent2, MF_BYCOMMAND, MF_ENABLED},      // found inside the sub-menu
      {999, MF_BYCOMMAND, static_cast<UINT>(-1)},
  };
  for (const auto& c : cases) EXPECT_EQ(GetMenuState(s.file, c.item, c.flags), c.state) << c.item;
  EXPECT_EQ(GetMenuState(s.bar, kMenuRecent2, MF_BYCOMMAND), static_cast<UINT>(MF_ENABLED));  // two levels down

  // Checks and enables report the old state and reach into sub-menus.
  EXPECT_EQ(CheckMenuItem(s.bar, kMenuRecent1, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(s.bar, kMenuRecent1, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(s.file, kMenuSave, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(s.file, 4, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(s.file, kMenuExit, MF_BYCOMMAND), static_cast<UINT>(MF_DISABLED));
  EXPECT_EQ(CheckMenuItem(s.file, 999, MF_CHECKED), static_cast<DWORD>(-1));

  // Radio checks: one item of the range, marked as a radio item.
  ASSERT_TRUE(CheckMenuRadioItem(s.recent, kMenuRecent1, kMenuRecent2, kMenuRecent2, MF_BYCOMMAND));
  MENUITEMINFO mii = Mii(MIIM_FTYPE | MIIM_STATE);
  GetMenuItemInfo(s.recent, kMenuRecent2, FALSE, &mii);
  EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(mii.fState & MFS_CHECKED);
  EXPECT_FALSE(GetMenuState(s.recent, kMenuRecent1, MF_BYCOMMAND) & MF_CHECKED);

  DestroyMenu(s.bar);
  // Destroying a menu destroys its sub-menus.
  EXPECT_FALSE(IsMenu(s.file));
  EXPECT_FALSE(IsMenu(s.recent));
}

TEST(MenuItems, TextsAndItemInfo) {
  SampleFileMenu s;
  char buf[64];
  EXPECT_EQ(GetMenuString(s.file, kMenuOpen, buf, sizeof buf, MF_BYCOMMAND), 15);
  EXPECT_STREQ(buf, "&Open...\tCtrl+O");
  EXPECT_EQ(GetMenuString(s.file, kMenuOpen, buf, 6, MF_BYCOMMAND), 5);  // cut to fit, terminated
  EXPECT_STREQ(buf, "&Open");
  EXPECT_EQ(GetMenuString(s.file, kMenuOpen, nullptr, 0, MF_BYCOMMAND), 15);

  // Item info: the length first, then the text; and every field set comes back.
  MENUITEMINFO get = Mii(MIIM_STRING);
  ASSERT_TRUE(GetMenuItemInfo(s.file, kMenuExit, FALSE, &get));
  EXPECT_EQ(get.cch, 5u);
  char text[8];
  get.dwTypeData = text;
  get.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfo(s.file, kMenuExit, FALSE, &get));
  EXPECT_STREQ(text, "E&xit");

  char gbk[] = "\xCD\xCB\xB3\xF6(&X)";  // "退出(&X)"
  MENUITEMINFO set = Mii(MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_STATE | MIIM_FTYPE);
  set.dwTypeData = gbk;
  set.wID = 555;
  set.dwItemData = 0xABCDEF;
  set.fState = MFS_DEFAULT | MFS_CHECKED;
  set.fType = MFT_OWNERDRAW;
  ASSERT_TRUE(SetMenuItemInfo(s.file, 4, TRUE, &set));
  MENUITEMINFO back = Mii(MIIM_ID | MIIM_DATA | MIIM_STATE | MIIM_FTYPE);
  ASSERT_TRUE(GetMenuItemInfo(s.file, 555, FALSE, &back));
  EXPECT_EQ(back.dwItemData, 0xABCDEFu);
  EXPECT_EQ(back.fState, static_cast<UINT>(MFS_DEFAULT | MFS_CHECKED));
  EXPECT_EQ(back.fType, static_cast<UINT>(MFT_OWNERDRAW));
  EXPECT_EQ(GetMenuDefaultItem(s.file, FALSE, 0), 555u);

  // Insert before a command (in the sub-menu that holds it), modify, delete and remove.
  ASSERT_TRUE(InsertMenu(s.bar, kMenuRecent2, MF_BYCOMMAND | MF_STRING, 203, "&3 c.txt"));
  EXPECT_EQ(GetMenuItemID(s.recent, 1), 203u);
  ASSERT_TRUE(ModifyMenu(s.file, kMenuOpen, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 111, "&Load"));
  EXPECT_EQ(GetMenuState(s.file, 111, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(s.file, kMenuOpen, MF_BYCOMMAND), static_cast<UINT>(-1));
  HMENU recent = s.recent;
  ASSERT_TRUE(RemoveMenu(s.file, 3, MF_BYPOSITION));  // the sub-menu survives
  EXPECT_TRUE(IsMenu(recent));
  AppendMenu(s.file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
  ASSERT_TRUE(DeleteMenu(s.file, GetMenuItemCount(s.file) - 1, MF_BYPOSITION));  // and now it goes
  EXPECT_FALSE(IsMenu(recent));
  EXPECT_FALSE(DeleteMenu(s.file, 999, MF_BYCOMMAND));
  DestroyMenu(s.bar);
}

// Builds a template in the standard binary layout.
struct TemplateWriter {
  std::vector<BYTE> bytes;
  void Word(WORD w) {
    bytes.push_back(static_cast<BYTE>(w & 0xFF));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d & 0xFFFF));
    Word(static_cast<WORD>(d >> 16));
  }
  void Text(const char16_t* s) {
    for (; *s; ++s) Word(static_cast<WORD>(*s));
    Word(0);
  }
  void Align() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
};

TEST(MenuItems, StandardAndExtendedTemplates) {
  TemplateWriter w;
  w.Word(0);  // version
  w.Word(0);  // offset
  w.Word(MF_POPUP | MF_END);
  w.Text(u"\u6587\u4ef6(&F)");  // "文件(&F)"
  w.Word(MF_GRAYED);
  w.Word(10);
  w.Text(u"&New");
  w.Word(0);
  w.Word(0);
  w.Text(u"");  // separator
  w.Word(MF_END | MF_CHECKED);
  w.Word(11);
  w.Text(u"E&xit");
  HMENU m = LoadMenuIndirect(w.bytes.data());
  ASSERT_TRUE(m);
  HMENU file = GetSubMenu(m, 0);
  char buf[32];
  GetMenuString(m, 0, buf, sizeof buf, MF_BYPOSITION);
  EXPECT_STREQ(buf, "\xCE\xC4\xBC\xFE(&F)");
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuState(file, 10, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetMenuState(file, 11, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  DestroyMenu(m);

  // Cut anywhere short of its end, the template gives no menu.
  for (size_t n = 0; n < w.bytes.size(); ++n) EXPECT_EQ(QLoadMenuTemplate(w.bytes.data(), n), nullptr) << n;

  TemplateWriter x;
  x.Word(1);  // extended
  x.Word(4);  // items after the help id
  x.Dword(0);
  x.Dword(MFT_STRING);
  x.Dword(0);
  x.Dword(0);
  x.Word(0x01 | 0x80);  // a sub-menu, and the last item
  x.Text(u"&Edit");
  x.Align();
  x.Dword(77);  // the sub-menu's help id
  x.Dword(MFT_RADIOCHECK);
  x.Dword(MFS_CHECKED);
  x.Dword(20);
  x.Word(0x80);
  x.Text(u"&Copy");
  x.Align();
  m = QLoadMenuTemplate(x.bytes.data(), x.bytes.size());
  ASSERT_TRUE(m);
  HMENU edit = GetSubMenu(m, 0);
  EXPECT_EQ(GetMenuContextHelpId(edit), 77u);
  MENUITEMINFO mii = Mii(MIIM_FTYPE | MIIM_STATE | MIIM_ID);
  ASSERT_TRUE(GetMenuItemInfo(edit, 0, TRUE, &mii));
  EXPECT_EQ(mii.wID, 20u);
  EXPECT_EQ(mii.fType, static_cast<UINT>(MFT_RADIOCHECK));
  EXPECT_EQ(mii.fState, static_cast<UINT>(MFS_CHECKED));
  DestroyMenu(m);
  EXPECT_EQ(QLoadMenuTemplate(x.bytes.data(), x.bytes.size() - 4), nullptr);
}

}  // namespace
