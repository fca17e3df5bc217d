// Shortcut keys: key texts both ways, the default actions, key templates saved and loaded,
// the lookup of a pressed key, and the packed time helpers.
#include <filesystem>

#include "chartlib/display/PackedTime.h"
#include "chartlib/views/ShortcutKey.h"
#include "PanesTestUtil.h"
#include "platform/afx/controls/ListCtrl.h"
#include "platform/win/Input.h"
#include "tests/core/Installation.h"

using namespace panestest;

namespace {

// Shift is 0x04, Ctrl 0x08 and Alt 0x10, and they add up: Ctrl+Alt gives 0x18 and Ctrl+Shift 0x0C.
// Keys are Windows virtual key codes, so F5 is 0x74 and a letter is its capital's code. Printing
// restores the usual capitals whatever the input had.
TEST(ShortcutKeyTest, TextsParseAndPrintBack) {
  struct Case {
    const char* text;
    WORD modifiers, key;
    const char* printed;
  } cases[] = {
      {"ctrl+alt+f12", 0x18, 0x7B, "Ctrl+Alt+F12"},
      {"Ctrl+Shift+F5", 0x0C, 0x74, "Ctrl+Shift+F5"},
      {"Shift+a", 0x04, 0x41, "Shift+A"},  // a letter in either case is its letter key
      {"Alt+Z", 0x10, 0x5A, "Alt+Z"},
      {"Alt+5", 0x10, 0x35, "Alt+5"},
      {"Num1", 0, 0x61, "Num1"},
      {"Ctrl+Num*", 0x08, 0x6A, "Ctrl+Num*"},
      {"Ctrl+Num+", 0x08, 0x6B, "Ctrl+Num+"},  // the keypad plus is not a separator
      {"NumSep", 0, 0x6C, "NumSep"},
      {"Shift+Num/", 0x04, 0x6F, "Shift+Num/"},
      {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    const ShortcutKey key = ShortcutKey::Parse(c.text);
    EXPECT_EQ(c.modifiers, key.modifiers) << c.text;
    EXPECT_EQ(c.key, key.key) << c.text;
    EXPECT_EQ(CString(c.printed), key.ToText()) << c.text;
    // Parses the printed text once more, so ToText may not produce a form that Parse rejects.
    // Combined puts the key in the upper half and the modifiers in the lower, as in 0x00740008 for
    // Ctrl+F5.
    const ShortcutKey again = ShortcutKey::Parse(key.ToText());
    EXPECT_EQ(key.Combined(), again.Combined()) << c.text;
  }
  // Every code with a text reads back to itself.
  for (WORD code = 0; code < 0x100; ++code) {
    // Codes without a text are skipped, since an empty string cannot lead back to one particular
    // code.
    const CString text = KeyCodeText(code);
    if (!text.IsEmpty()) {
      EXPECT_EQ(code, KeyNameToCode(text)) << code;
    }
  }
  // 0x60 is the keypad 0. It has no text although its neighbour 0x61 prints as Num1.
  EXPECT_EQ(CString(), KeyCodeText(0x60));
  EXPECT_EQ(CString(), KeyCodeText(VK_DELETE));
}

// A handler that notes the actions it runs.
class Handler : public CShortcutHandler {
 public:
  int OnShowTicks(UINT key, int zero) override { return Note(0, key, zero, 0); }
  int OnPeriodUp(UINT key, WPARAM w, LPARAM l) override { return Note(7, key, (int)w, (int)l); }
  int OnSecurityProfile(UINT key) override { return Note(8, key, 0, 0); }
  // Returns 100 plus the action number, so the value that comes out of HandleShortcutKey tells
  // which action ran and that its result was handed through.
  int Note(int id, UINT key, int a, int b) {
    calls.push_back({id, (int)key, a, b});
    return 100 + id;
  }
  std::vector<std::vector<int>> calls;
};

// Holds the given keys down for the lifetime of the object.
struct KeysHeld {
  // The state in force before the test is kept here and put back by the destructor, so held keys
  // do not leak into later cases.
  BYTE saved[256];
  explicit KeysHeld(std::initializer_list<int> keys) {
    ::GetKeyboardState(saved);
    // Every key starts as up, and the high bit, 0x80, marks a key as down. Modifiers really held
    // at the keyboard therefore do not disturb a case.
    BYTE state[256] = {};
    for (int k : keys) state[k] = 0x80;
    ::SetKeyboardState(state);
  }
  ~KeysHeld() { ::SetKeyboardState(saved); }
};

// The modifiers must match exactly: P is bound, but Shift+P is not. Action 0 is a real action, so
// Alt+Shift+T gives 100 and 0 cannot serve as a sign for "no action".
TEST(ShortcutKeyTest, PressedKeysRunTheirActions) {
  // The tables are shared by the whole process, so each test clears them before it binds anything
  // and again when it is done.
  ClearShortcutTables();
  SetKeyAction(SHORTCUT_CTRL, VK_F5, 7);
  SetKeyAction(0, 'P', 8);
  SetKeyAction(SHORTCUT_ALT | SHORTCUT_SHIFT, 'T', 0);
  SetKeyAction(0, 'X', 16);  // not an action
  Handler h;
  struct Case {
    std::initializer_list<int> held;
    UINT key;
    int result;
  } cases[] = {
      {{VK_CONTROL}, VK_F5, 107}, {{}, VK_F5, SHORTCUT_UNBOUND},       {{}, 'P', 108},
      {{VK_SHIFT}, 'P', SHORTCUT_UNBOUND}, {{VK_MENU, VK_SHIFT}, 'T', 100}, {{}, 'X', SHORTCUT_UNBOUND},
  };
  for (const Case& c : cases) {
    KeysHeld keys(c.held);
    EXPECT_EQ(c.result, h.HandleShortcutKey(c.key, 11, 22)) << c.key;
  }
  // Three of the six presses run an action, in the order of the cases. The 11 and 22 passed to the
  // handler appear for action 7, whose method takes them.
  EXPECT_EQ((std::vector<std::vector<int>>{{7, VK_F5, 11, 22}, {8, 'P', 0, 0}, {0, 'T', 0, 0}}), h.calls);
  ClearShortcutTables();
}

TEST(ShortcutKeyTest, DefaultActionsFillTheList) {
  ClearShortcutTables();
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "wizard", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr);
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 1));
  for (int i = 0; i < 3; ++i) list.InsertColumn(i, "c", LVCFMT_LEFT, 80);
  FillActionList(&list);
  ASSERT_EQ(9, list.GetItemCount());
  EXPECT_EQ(CString("\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8"), list.GetItemText(0, 0));  // 成交明细
  EXPECT_EQ(CString("\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF"), list.GetItemText(8, 0));  // 个股资料
  EXPECT_EQ(CString(), list.GetItemText(8, 1));
  // The item data of a row points to its action. Changes made through the pointer are what
  // RegisterActionsOfList reads below.
  auto* action = reinterpret_cast<ShortcutAction*>(list.GetItemData(7));
  ASSERT_NE(nullptr, action);
  EXPECT_EQ(7, action->id);
  action->key = ShortcutKey::Parse("Ctrl+F9");
  action->description = "up";
  RegisterActionsOfList(&list);
  // -1 is no action number, so a lookup that returns TRUE without filling in the id would be
  // noticed.
  int id = -1;
  EXPECT_TRUE(LookupKeyAction(ShortcutKey::Parse("Ctrl+F9").Combined(), id));
  EXPECT_EQ(7, id);
  EXPECT_TRUE(LookupNamedAction("up", id));
  EXPECT_EQ(1, GetKeyActionCount());  // actions without a key bind none
  // This empties the control but not the shared list of actions, which still holds nine. Adding
  // the defaults again would bring it to 18.
  list.DeleteAllItems();
  FillActionList(&list);  // the list is not empty: no second set of defaults
  EXPECT_EQ(9, GetShortcutActions().GetSize());
  // The rows go with their window before the tables are cleared, so no row is left pointing at an
  // action of a cleared table.
  parent.DestroyWindow();
  ClearShortcutTables();
}

// Appends each value as its four bytes in memory order, lowest first on Windows: 3 becomes 03 00
// 00 00.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.append(reinterpret_cast<const char*>(&v), 4);
  return s;
}

TEST(ShortcutKeyTest, TemplateIsWrittenByteForByte) {
  ClearShortcutTables();
  auto* action = new ShortcutAction;
  action->id = 3;
  action->name = "Go";
  action->description = "d";
  action->key = ShortcutKey::Parse("Ctrl+F5");
  GetShortcutActions().Add(action);
  // Enters the action in the key lookup and the name lookup. Both are written to the file in
  // addition to the list of actions.
  RegisterAction(*action);
  const std::string path = Installation::Path("keys.tpl");
  Installation::Write("keys.tpl", std::string(100, 'x'));  // a longer old file is cut
  // The mode picks the direction: 0 writes the current tables to the file, 1 reads and replaces,
  // and 2 reads on top of what is there.
  ASSERT_EQ(1, LoadShortcutKeyTemplate(path.c_str(), 0));
  // After four header numbers come three counted tables: the actions (id, two texts with a length
  // byte, modifiers and key as words), the names with their ids, and the combined keys with their
  // ids. The literal is split before "d" because \x01d would be read as one escape. Lengths are
  // given since a zero byte would otherwise end the string.
  const std::string expected = Bytes({0, 1, 0, 0}) + Bytes({1, 3}) + std::string("\x02Go\x01" "d", 5) +
                               std::string("\x08\x00\x74\x00", 4) + Bytes({1}) + std::string("\x01" "d", 2) +
                               Bytes({3}) + Bytes({1, 0x00740008, 3});
  EXPECT_EQ(expected, Installation::Read("keys.tpl"));

  ASSERT_EQ(1, LoadShortcutKeyTemplate(path.c_str(), 1));  // mode 1 replaces
  // The action is still in the list when the file is read, so adding instead of replacing would
  // leave two.
  EXPECT_EQ(1, GetShortcutActions().GetSize());
  EXPECT_EQ(CString("Go"), GetShortcutActions()[0]->name);
  ClearShortcutTables();
}

TEST(ShortcutKeyTest, LoadsOnTopKeepFirstBindingsAndDamagedTemplatesStay) {
  ClearShortcutTables();
  const std::string first = Installation::Path("first.tpl"), second = Installation::Path("second.tpl");
  SetKeyAction(SHORTCUT_CTRL, 'A', 1);
  SetNamedAction("n", 1);
  ASSERT_EQ(1, LoadShortcutKeyTemplate(first.c_str(), 0));
  ClearShortcutTables();
  SetKeyAction(SHORTCUT_CTRL, 'A', 2);
  SetKeyAction(SHORTCUT_CTRL, 'B', 2);
  SetNamedAction("n", 2);
  ASSERT_EQ(1, LoadShortcutKeyTemplate(second.c_str(), 0));

  // Both files bind Ctrl+A and the name "n", to 1 in the first and to 2 in the second. Loaded in
  // this order, the earlier 1 stays, and Ctrl+B, which only the second file has, is still added.
  ClearShortcutTables();
  ASSERT_EQ(1, LoadShortcutKeyTemplate(first.c_str(), 2));
  ASSERT_EQ(1, LoadShortcutKeyTemplate(second.c_str(), 2));
  int id = 0;
  EXPECT_TRUE(LookupKeyAction(ShortcutKey::Parse("Ctrl+A").Combined(), id));
  EXPECT_EQ(1, id);
  EXPECT_TRUE(LookupKeyAction(ShortcutKey::Parse("Ctrl+B").Combined(), id));
  EXPECT_EQ(2, id);
  EXPECT_TRUE(LookupNamedAction("n", id));
  EXPECT_EQ(1, id);

  std::string damaged = Installation::Read("second.tpl");
  // A template ends in a four-byte action id, so cutting three bytes leaves the last number
  // incomplete while everything before it still reads well.
  damaged.resize(damaged.size() - 3);
  Installation::Write("damaged.tpl", damaged);
  const std::string path = Installation::Path("damaged.tpl");
  EXPECT_EQ(0, LoadShortcutKeyTemplate(path.c_str(), 1));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_NE(std::string::npos, Installation::Read("Setting/runlog.dat").find("damaged.tpl: damaged"));
  // A missing file fails when read, and a path whose folder does not exist fails when written.
  // Both return 0.
  EXPECT_EQ(0, LoadShortcutKeyTemplate(Installation::Path("missing.tpl").c_str(), 1));
  EXPECT_EQ(0, LoadShortcutKeyTemplate(Installation::Path("no/such/folder/x.tpl").c_str(), 0));
  ClearShortcutTables();
}

// The number reads as years since 1990, month, day, hour and minute in two digits each: 2024 gives
// 34 05 06 10 30. Unpacking adds the 1990 back. The value exceeds a signed 32-bit number, so it
// must be kept and compared unsigned.
TEST(ShortcutKeyTest, PackedTimes) {
  struct Case {
    int year;
    DWORD packed, date;
  } cases[] = {
      {1995, 505061030u, 19950506u},
      {2008, 1805061030u, 20080506u},
      {2024, 3405061030u, 20240506u},  // past 2^31: the 32-bit pattern is kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.packed, PackMinuteTime(c.year, 5, 6, 10, 30)) << c.year;
    EXPECT_EQ(c.date, DateOfPackedTime(c.packed)) << c.year;
  }
  // A year of 0 and a time of 0 both mean no time and pack to 0.
  EXPECT_EQ(0u, PackMinuteTime(0, 5, 6, 10, 30));
  EXPECT_EQ(0u, PackMonthToSecond(0));
  // This form has no year: month, day, hour, minute and second. The input is 02:30:45 in UTC, so
  // the expected value holds where local time is eight hours ahead.
  EXPECT_EQ(506103045u, PackMonthToSecond(1714962645));  // 2024-05-06 10:30:45 in Shanghai
  // Asks whether the second time is later than the first. Equal times do not count as later.
  EXPECT_TRUE(IsTimeAfter(5, 6));
  EXPECT_FALSE(IsTimeAfter(6, 6));
}

}  // namespace
