// Module resource tables: lookup through instance handles, string tables, menus,
// accelerators and images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "res/ids.h"

namespace {

// Copies a resource's raw bytes, NULs included, by going from FindResource to LoadResource,
// LockResource and SizeofResource. A missing resource gives "", just as an empty one would.
// Nothing is freed, since the data belongs to the module.
std::string Bytes(HINSTANCE inst, LPCSTR name, LPCSTR type) {
  HRSRC r = FindResource(inst, name, type);
  if (!r) return "";
  HGLOBAL g = LoadResource(inst, r);
  auto* p = static_cast<const char*>(LockResource(g));
  return p ? std::string(p, SizeofResource(inst, r)) : "";
}

struct Module {
  // Null if the library cannot be loaded, so a test has to check it before use.
  HMODULE handle = LoadLibrary("quelbo_restest.dll");
  ~Module() {
    if (handle) FreeLibrary(handle);
  }
};

TEST(Resources, LookupByIdAndByNameInEachModule) {
  HINSTANCE program = GetModuleHandle(nullptr);
  ASSERT_NE(program, nullptr);
  // The address of a function in this program has to lead back to the program's handle.
  EXPECT_EQ(QGetModuleInstance(reinterpret_cast<const void*>(&Bytes)), program);

  // By number, by name in any case, and by "#number".
  EXPECT_NE(FindResource(program, MAKEINTRESOURCE(IDD_SAMPLE), RT_DIALOG), nullptr);
  EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(IDD_SAMPLE), RT_DIALOG), nullptr);  // NULL: the program
  EXPECT_NE(FindResource(program, "named", RT_DIALOG), nullptr);
  EXPECT_NE(FindResource(program, "#100", RT_DIALOG), nullptr);
  // One bitmap is stored under a name and under a number.
  EXPECT_EQ(Bytes(program, "LOGO", RT_BITMAP), Bytes(program, MAKEINTRESOURCE(IDB_FOUR), RT_BITMAP));
  EXPECT_EQ(Bytes(program, "LOGO", RT_BITMAP).substr(0, 2), "BM");

  // What is missing says why.
  SetLastError(0);
  EXPECT_EQ(FindResource(program, MAKEINTRESOURCE(999), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // The id exists as a dialog, but the program has nothing of type RT_HTML, so the error names the
  // type and not the name.
  EXPECT_EQ(FindResource(program, MAKEINTRESOURCE(IDD_SAMPLE), RT_HTML), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(FindResource(program, nullptr, RT_DIALOG), nullptr);
  EXPECT_EQ(LoadResource(program, nullptr), nullptr);

  // A library's table is reached through its own handle only.
  Module m;
  ASSERT_NE(m.handle, nullptr);
  // GetProcAddress gives an untyped function pointer. The function lives in the library, so it may
  // be called only while m is alive.
  auto moduleInstance = reinterpret_cast<HINSTANCE (*)()>(GetProcAddress(m.handle, "QTestModuleInstance"));
  ASSERT_NE(moduleInstance, nullptr);
  EXPECT_EQ(moduleInstance(), m.handle);
  EXPECT_EQ(Bytes(m.handle, "onlyhere", RT_RCDATA), "module-bytes");
  EXPECT_EQ(FindResource(program, "ONLYHERE", RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(m.handle, "LOGO", RT_BITMAP), nullptr);
  // Both modules use the same id, and each handle must find its own dialog.
  EXPECT_NE(Bytes(m.handle, MAKEINTRESOURCE(IDD_SAMPLE), RT_DIALOG), Bytes(program, MAKEINTRESOURCE(IDD_SAMPLE), RT_DIALOG));

  char buf[64];
  // The result is the length without the closing NUL.
  EXPECT_EQ(LoadString(m.handle, IDS_HELLO, buf, sizeof buf), 15);
  EXPECT_STREQ(buf, "from the module");
}

TEST(Resources, StringsInGbkCutOnCharacterBoundaries) {
  char buf[64];
  // "你好，世界"
  const char* hello = "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7";
  // Five characters of two bytes each.
  EXPECT_EQ(LoadString(nullptr, IDS_HELLO, buf, sizeof buf), 10);
  EXPECT_STREQ(buf, hello);
  // The third byte would be the first half of the next character, so it is dropped and 2 is
  // returned instead of 3.
  EXPECT_EQ(LoadString(nullptr, IDS_HELLO, buf, 4), 2);  // room for 3 bytes: one character and a half
  EXPECT_STREQ(buf, "\xC4\xE3");
  EXPECT_EQ(LoadString(nullptr, IDS_SECOND, buf, sizeof buf), 20);
  EXPECT_STREQ(buf, "Second \"quoted\" line");
  EXPECT_EQ(LoadString(nullptr, 2, buf, sizeof buf), 0);  // a hole in the block
  // A missing string also empties the buffer, which still held the text before.
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadString(nullptr, 5000, buf, sizeof buf), 0);

  CString s;
  EXPECT_TRUE(s.LoadString(IDS_HELLO));
  EXPECT_EQ(s, CString(hello));
  // A pointer made by MAKEINTRESOURCE holds an id and no text, so this constructor has to load the
  // string.
  EXPECT_EQ(CString(MAKEINTRESOURCE(IDS_SECOND)), CString("Second \"quoted\" line"));
}

TEST(Resources, MenuTemplateHasTheStandardLayout) {
  std::string m = Bytes(nullptr, MAKEINTRESOURCE(IDM_MAIN), RT_MENU);
  ASSERT_GE(m.size(), 4u);
  // The template is a run of 16-bit units, copied out so that they can be read without caring
  // about alignment.
  std::u16string units(m.size() / 2, 0);
  memcpy(units.data(), m.data(), units.size() * 2);
  // Counts 16-bit units, so 2 skips the four header bytes.
  size_t at = 2;  // after the header
  // word and text both move `at` forward, so the checks below have to stay in the order of the
  // template.
  auto word = [&] { return static_cast<unsigned>(units[at++]); };
  auto text = [&] {
    std::u16string t;
    while (units[at]) t.push_back(units[at++]);
    ++at;
    return QUtf16ToUtf8(t);
  };
  // A popup has flags and then its text; an ordinary item has an id between the two.
  EXPECT_EQ(word(), 0x10u);  // MF_POPUP, no id
  EXPECT_EQ(text(), "文件(&F)");
  EXPECT_EQ(word(), 0u);
  EXPECT_EQ(word(), static_cast<unsigned>(ID_TEST_FILE_OPEN));
  EXPECT_EQ(text(), "打开(&O)...\tCtrl+O");
  EXPECT_EQ(word(), 0u);  // separator
  EXPECT_EQ(word(), 0u);
  EXPECT_EQ(text(), "");
  // MF_END closes the popup, so the entry after this one is back on the top level.
  EXPECT_EQ(word(), 0x81u);  // MF_GRAYED | MF_END
  EXPECT_EQ(word(), static_cast<unsigned>(ID_FILE_EXIT));
  EXPECT_EQ(text(), "退出(&X)");
  EXPECT_EQ(word(), 0x88u);  // MF_CHECKED | MF_END
  EXPECT_EQ(word(), static_cast<unsigned>(ID_HELP_ABOUT));
  EXPECT_EQ(text(), "帮助(&H)");
  // Every byte must have been used: `at` counts units of two bytes.
  EXPECT_EQ(at * 2, m.size());
}

// Keeps the wParam of the latest WM_COMMAND; the test sets it back to 0 before each case.
LRESULT CALLBACK CommandRecorder(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) SetWindowLongPtr(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wp));
  return DefWindowProc(hwnd, msg, wp, lp);
}

TEST(Resources, AcceleratorsTranslateMatchingKeysOnly) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CommandRecorder;
  wc.lpszClassName = "AccelTarget";
  RegisterClass(&wc);
  HWND w = CreateWindow("AccelTarget", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                        nullptr);
  HACCEL acc = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_KEYS));
  ASSERT_NE(acc, nullptr);
  // Without a buffer the call only returns the number of entries.
  EXPECT_EQ(CopyAcceleratorTable(acc, nullptr, 0), 4);
  ACCEL entries[4];
  ASSERT_EQ(CopyAcceleratorTable(acc, entries, 4), 4);
  EXPECT_EQ(entries[1].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(entries[1].key, 'C');
  // A caret makes a control character: 'D' is 68, and 68 - 64 is 4.
  EXPECT_EQ(entries[2].key, 4);  // "^D"

  constexpr LPARAM kAlt = LPARAM(KF_ALTDOWN) << 16;  // the key data's Alt bit
  struct Case {
    UINT message;
    WPARAM key;
    bool control;
    LPARAM keyData;
    int command;  // 0: not translated
  } cases[] = {
      {WM_KEYDOWN, VK_F5, false, 0, ID_REFRESH},
      {WM_KEYDOWN, VK_F5, true, 0, 0},  // modifiers must match
      {WM_KEYDOWN, 'C', true, 0, ID_COPY},
      {WM_KEYDOWN, 'C', false, 0, 0},
      {WM_KEYUP, VK_F5, false, 0, 0},
      {WM_CHAR, 4, true, 0, ID_TEST_FILE_OPEN},
      {WM_SYSCHAR, 'x', false, kAlt, ID_FILE_EXIT},
      {WM_CHAR, 'x', false, 0, 0},
      // A system key without Alt (typed while no window has the focus) is the plain key.
      {WM_SYSKEYDOWN, VK_F5, false, 0, ID_REFRESH},
      {WM_SYSKEYDOWN, VK_F5, false, kAlt, 0},
      {WM_SYSCHAR, 'x', false, 0, 0},
  };
  for (const auto& c : cases) {
    // Modifiers come from the keyboard state and not from the message, so Ctrl is really pressed
    // and pumped through before the hand-made message is translated.
    if (c.control) InjectKey(VK_CONTROL, true);
    PumpUntilIdle();
    SetWindowLongPtr(w, GWLP_USERDATA, 0);
    MSG msg{w, c.message, c.key, c.keyData, 0, {}};
    int translated = TranslateAccelerator(w, acc, &msg);
    if (c.control) InjectKey(VK_CONTROL, false);
    PumpUntilIdle();
    EXPECT_EQ(translated, c.command != 0) << c.message << " " << c.key;
    // The high word 1 marks a command that comes from an accelerator; a menu would give 0. An
    // untranslated key must leave the 0 stored above.
    EXPECT_EQ(GetWindowLongPtr(w, GWLP_USERDATA), c.command ? MAKEWPARAM(c.command, 1) : 0) << c.key;
  }
  EXPECT_TRUE(DestroyAcceleratorTable(acc));
  // The first call has ended the handle's life, so the second must fail.
  EXPECT_FALSE(DestroyAcceleratorTable(acc));
  DestroyWindow(w);
}

TEST(Resources, BitmapsComeFromTheTable) {
  HBITMAP bm = LoadBitmap(nullptr, MAKEINTRESOURCE(IDB_FOUR));
  ASSERT_NE(bm, nullptr);
  BITMAP info{};
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));  // the file's bottom row comes first
  EXPECT_EQ(GetPixel(dc, 3, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  // A bitmap has to be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
  EXPECT_EQ(LoadBitmap(nullptr, "MISSING"), nullptr);
}

}  // namespace
