// The hot-key field: what typing stores with the modifiers held, the text it shows, the
// messages that set and read the key, the rules for refused combinations, and the wrapper.
#include <gtest/gtest.h>

#include <string>

#include "BarTestUtil.h"
#include "platform/afx/controls/HotKeyCtrl.h"

using namespace bartest;

namespace {

// Drives a HOTKEY_CLASS window with messages and compares the word it stores with the text it
// shows. SetUp gives each test a fresh parent and field; Hold puts modifiers into the keyboard
// state, a key message then goes straight to the field, and HKM_GETHOTKEY and Text read the
// outcome. Hold has to come before the key message, because a sent message does not itself press
// any modifier. The wrapper test creates a second window through CHotKeyCtrl instead of using the
// field.
class HotKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    parent = MakeParent();
    field = MakeControl(HOTKEY_CLASS, 0, 10, 10, 150, 20, parent, 9);
    ASSERT_NE(field, nullptr);
  }
  void TearDown() override {
    // The key state belongs to the thread, not the window, so a modifier left down would leak into
    // the next test.
    Hold(0);
    ResetAll();
  }
  // Holds the modifiers of a HOTKEYF_ set, releasing the others.
  static void Hold(BYTE mods) {
    BYTE keys[256];
    // Reading the whole table first keeps the state of the keys that are not modifiers; 0x80 is
    // the bit that marks a key as down.
    GetKeyboardState(keys);
    keys[VK_SHIFT] = (mods & HOTKEYF_SHIFT) ? 0x80 : 0;
    keys[VK_CONTROL] = (mods & HOTKEYF_CONTROL) ? 0x80 : 0;
    keys[VK_MENU] = (mods & HOTKEYF_ALT) ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  std::string Text() const {
    char text[64] = {};
    GetWindowText(field, text, sizeof text);
    return text;
  }
  HWND parent = nullptr, field = nullptr;
};

TEST_F(HotKeyTest, TypingStoresTheKeyWithTheHeldModifiers) {
  struct Case {
    const char* name;
    BYTE held;
    UINT message;
    WPARAM vk;
    WORD stored;  // HKM_GETHOTKEY afterwards
    const char* text;
  };
  // The rows run in order on one field, so each starts from the key the row before left: Ctrl
  // alone also wipes the stored F11.
  const Case cases[] = {
      {"a new field", 0, 0, 0, 0, "\xCE\xDE"},
      {"F11 alone", 0, WM_KEYDOWN, VK_F11, MAKEWORD(VK_F11, 0), "F11"},
      {"Ctrl held alone shows, stores nothing", HOTKEYF_CONTROL, WM_KEYDOWN, VK_CONTROL, 0, "Ctrl + "},
      {"Ctrl + F11", HOTKEYF_CONTROL, WM_KEYDOWN, VK_F11, MAKEWORD(VK_F11, HOTKEYF_CONTROL), "Ctrl + F11"},
      {"Ctrl + Shift + A", HOTKEYF_CONTROL | HOTKEYF_SHIFT, WM_KEYDOWN, 'A',
       MAKEWORD('A', HOTKEYF_CONTROL | HOTKEYF_SHIFT), "Ctrl + Shift + A"},
      {"Alt comes as a system key", HOTKEYF_ALT, WM_SYSKEYDOWN, '5', MAKEWORD('5', HOTKEYF_ALT), "Alt + 5"},
      {"Backspace clears", 0, WM_KEYDOWN, VK_BACK, 0, "\xCE\xDE"},
      {"a key of the number pad", HOTKEYF_SHIFT, WM_KEYDOWN, VK_NUMPAD0 + 3, MAKEWORD(VK_NUMPAD0 + 3, HOTKEYF_SHIFT),
       "Shift + Num 3"},
  };
  for (const Case& c : cases) {
    Hold(c.held);
    // Message 0 marks the row that only looks at the untouched field.
    if (c.message) SendMessage(field, c.message, c.vk, 0);
    EXPECT_EQ(WORD(SendMessage(field, HKM_GETHOTKEY, 0, 0)), c.stored) << c.name;
    EXPECT_EQ(Text(), c.text) << c.name;
  }
  // Every change that typing made was told to the parent.
  int changes = 0;
  for (const Heard& h : Log().heard)
    if (h.message == WM_COMMAND && h.id == 9 && h.code == EN_CHANGE) ++changes;
  // Eight rows less the one that sends nothing gives 7, one notice per key message.
  EXPECT_EQ(changes, 7);
}

TEST_F(HotKeyTest, SetAndGetCarryTheKeyAndTheModifiersInOneWord) {
  // The key sits in the low byte and the HOTKEYF_ bits in the high byte: F11 (0x7A) with Ctrl (2)
  // and Alt (4) is 0x067A.
  SendMessage(field, HKM_SETHOTKEY, MAKEWORD(VK_F11, HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
  EXPECT_EQ(WORD(SendMessage(field, HKM_GETHOTKEY, 0, 0)), MAKEWORD(VK_F11, HOTKEYF_CONTROL | HOTKEYF_ALT));
  EXPECT_EQ(Text(), "Ctrl + Alt + F11");
  // Modifiers without a key are no hot key.
  SendMessage(field, HKM_SETHOTKEY, MAKEWORD(0, HOTKEYF_SHIFT), 0);
  EXPECT_EQ(SendMessage(field, HKM_GETHOTKEY, 0, 0), 0);
  // The text follows the key only.
  EXPECT_FALSE(SendMessage(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")));
}

TEST_F(HotKeyTest, RefusedCombinationsTakeTheReplacementModifiers) {
  // Refuses keys with no modifier or with Shift alone; the low word of the LPARAM names the
  // substitute, Ctrl.
  SendMessage(field, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL, 0));
  Hold(0);
  SendMessage(field, WM_KEYDOWN, 'Q', 0);
  EXPECT_EQ(WORD(SendMessage(field, HKM_GETHOTKEY, 0, 0)), MAKEWORD('Q', HOTKEYF_CONTROL));
  // Alt is not among the refused sets, so Alt + Q is stored unchanged.
  Hold(HOTKEYF_ALT);
  SendMessage(field, WM_SYSKEYDOWN, 'Q', 0);
  EXPECT_EQ(WORD(SendMessage(field, HKM_GETHOTKEY, 0, 0)), MAKEWORD('Q', HOTKEYF_ALT));
}

TEST_F(HotKeyTest, WrapperSplitsTheWord) {
  CHotKeyCtrl ctrl;
  ASSERT_TRUE(ctrl.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 160, 60), CWnd::FromHandle(parent), 12));
  ctrl.SetHotKey(VK_F11, HOTKEYF_CONTROL);
  WORD vk = 0, mods = 0;
  ctrl.GetHotKey(vk, mods);
  EXPECT_EQ(vk, VK_F11);
  EXPECT_EQ(mods, HOTKEYF_CONTROL);
  EXPECT_EQ(ctrl.GetHotKey(), DWORD(MAKEWORD(VK_F11, HOTKEYF_CONTROL)));
  EXPECT_EQ(std::string(ctrl.GetHotKeyName()), "Ctrl + F11");
  ctrl.DestroyWindow();
}

}  // namespace
