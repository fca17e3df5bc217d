/*
 * Tests the registry functions on a registry kept as text in Registry.txt. The fixture gives a
 * test its own folder through QUELBO_HOME, and QRegistryReload forgets the tree in memory, so a
 * reload between writing and reading tells stored data from data held only in memory. Some tests
 * write Registry.txt by hand to check the reader, others read it to check the writer. The rest
 * covers key order, deletion, error codes, threads and very deep keys.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "Gbk.h"
#include "TempDir.h"
#include "platform/platform.h"

namespace {

// Each test gets an installation folder of its own and a registry read from it.
class Registry : public testing::Test {
 protected:
  // The variable must be set before the reload; otherwise the next registry call could take its
  // tree from another folder.
  void SetUp() override {
    setenv("QUELBO_HOME", home.path().c_str(), 1);
    QRegistryReload();
  }
  // Reloads while QUELBO_HOME still names this test's folder, so its tree isn't carried into the
  // next test. `home` is a member and is destroyed only after this.
  void TearDown() override {
    QRegistryReload();
    unsetenv("QUELBO_HOME");
  }
  HKEY Create(HKEY root, const std::string& sub, DWORD* disposition = nullptr) {
    HKEY k = NULL;
    EXPECT_EQ(RegCreateKeyEx(root, sub.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &k,
                             disposition),
              ERROR_SUCCESS)
        << sub;
    return k;
  }
  TempDir home;
};

// Takes the length because the data holds zeros: Bytes("a\0b\0\0", 5) keeps five bytes where a
// plain conversion would stop after "a".
std::string Bytes(const char* s, size_t n) { return std::string(s, n); }

}  // namespace

TEST_F(Registry, ValuesRoundTrip) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Quelbo\\Test");
  DWORD dword = 0x2A;
  // `data` is compared byte for byte, including any terminator. "Raw text" is stored as text
  // without one and must come back as 7 bytes, with no zero added.
  struct Case {
    std::string name;
    DWORD type;
    std::string data;
  } cases[] = {
      {"Text", REG_SZ, Bytes("hello\0", 6)},
      {"", REG_SZ, Bytes("default\0", 8)},
      {G("名称"), REG_SZ, G("上海\"\\引号") + '\0'},
      {"Path", REG_EXPAND_SZ, Bytes("%HOME%\\x\0", 9)},
      {"Count", REG_DWORD, Bytes(reinterpret_cast<const char*>(&dword), 4)},
      {"Blob", REG_BINARY, Bytes("\x00\x01\xFF\n", 4)},
      {"Empty", REG_BINARY, ""},
      {"Multi", REG_MULTI_SZ, Bytes("a\0b\0\0", 5)},
      {"Raw text", REG_SZ, Bytes("no zero", 7)},
  };
  auto check = [&](HKEY key, const char* when) {
    for (const auto& c : cases) {
      DWORD type = 0, size = 0;
      // Asks without a buffer first, which gives just the type and size. The second query offers 4
      // bytes more than needed, so it has to set the size back: for Count 8 goes in and 4 must
      // come out.
      EXPECT_EQ(RegQueryValueEx(key, c.name.c_str(), NULL, &type, NULL, &size), ERROR_SUCCESS) << c.name << when;
      EXPECT_EQ(type, c.type) << c.name << when;
      EXPECT_EQ(size, c.data.size()) << c.name << when;
      std::string buf(size + 4, '\x7F');
      size = (DWORD)buf.size();
      EXPECT_EQ(RegQueryValueEx(key, c.name.c_str(), NULL, NULL, (LPBYTE)buf.data(), &size), ERROR_SUCCESS);
      EXPECT_EQ(buf.substr(0, size), c.data) << c.name << when;
    }
  };
  for (const auto& c : cases)
    EXPECT_EQ(RegSetValueEx(k, c.name.c_str(), 0, c.type, (const BYTE*)c.data.data(), (DWORD)c.data.size()),
              ERROR_SUCCESS);
  check(k, " (in memory)");
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);

  // Persisted: read back from the file after forgetting the tree.
  QRegistryReload();
  // Opened in another case than it was created in; the file text checked below still has the
  // spelling used at creation.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\quelbo\\TEST", 0, KEY_READ, &k), ERROR_SUCCESS);
  check(k, " (from the file)");
  std::string text = home.Read("Registry.txt");
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Quelbo\\Test]\r\n\"Text\"=sz:\"hello\"\r\n@=sz:\"default\"\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"Count\"=dword:0000002a\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Blob\"=hex:00,01,ff,0a\r\n"), std::string::npos) << text;

  // Names ignore case; small buffers say how much is needed.
  char small[3];
  DWORD size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(k, "TEXT", NULL, NULL, (LPBYTE)small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(RegQueryValueEx(k, "missing", NULL, NULL, NULL, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(k, "text"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(k, "text"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
}

// A value set again as it stands leaves the file alone (a start notes its program's path each
// time); another value, or the same bytes of another type, writes it.
TEST_F(Registry, OnlyAChangedValueRewritesTheFile) {
  HKEY k = Create(HKEY_LOCAL_MACHINE, "Software\\Quelbo\\Path");
  auto set = [&](DWORD type, const char* text) {
    EXPECT_EQ(RegSetValueEx(k, "Full", 0, type, (const BYTE*)text, DWORD(strlen(text) + 1)), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(k), ERROR_SUCCESS);
  };
  set(REG_SZ, "/opt/q");
  // The extra line is a comment that the tree in memory knows nothing of, as there is no reload. A
  // rewrite from the tree loses it, so its presence tells whether the file was written.
  const std::string marked = home.Read("Registry.txt") + "; untouched\r\n";
  home.Write("Registry.txt", marked);
  set(REG_SZ, "/opt/q");
  EXPECT_EQ(home.Read("Registry.txt"), marked);
  set(REG_EXPAND_SZ, "/opt/q");
  EXPECT_EQ(home.Read("Registry.txt").find("untouched"), std::string::npos);
  EXPECT_NE(home.Read("Registry.txt").find("\"Full\"=expand:"), std::string::npos) << home.Read("Registry.txt");
  set(REG_EXPAND_SZ, "/opt/r");
  EXPECT_NE(home.Read("Registry.txt").find("/opt/r"), std::string::npos);
  RegCloseKey(k);
}

TEST_F(Registry, KeysEnumerateDeleteAndFail) {
  DWORD disposition = 0;
  HKEY a = Create(HKEY_LOCAL_MACHINE, "Software\\Q\\b", &disposition);
  EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
  RegCloseKey(a);
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\q\\B", &disposition));
  EXPECT_EQ(disposition, (DWORD)REG_OPENED_EXISTING_KEY);
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Q\\a"));
  // Makes C on the way to deep, so q gets three direct subkeys: a, b and C.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Q\\C\\deep"));
  HKEY q;
  ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "software\\q", &q), ERROR_SUCCESS);
  for (const char* v : {"z", "y", "x"}) RegSetValueEx(q, v, 0, REG_SZ, (const BYTE*)"", 1);

  std::vector<std::string> keys, values;
  char name[32];
  DWORD len = sizeof name;
  // `len` holds the buffer size on the way in and the name's length on the way out, so it is set
  // back before each further call; otherwise the next name would find too little room.
  for (DWORD i = 0; RegEnumKeyEx(q, i, name, &len, NULL, NULL, NULL, NULL) == ERROR_SUCCESS; ++i, len = sizeof name)
    keys.push_back(name);
  // Plain byte order would put "C" first; this order ignores case.
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "C"})) << "sorted by name, as created";
  for (DWORD i = 0; RegEnumValue(q, i, name, &len, NULL, NULL, NULL, NULL) == ERROR_SUCCESS; ++i, len = sizeof name)
    values.push_back(name);
  EXPECT_EQ(values, (std::vector<std::string>{"z", "y", "x"})) << "in the order set";
  len = 1;
  EXPECT_EQ(RegEnumKeyEx(q, 0, name, &len, NULL, NULL, NULL, NULL), ERROR_MORE_DATA);
  len = sizeof name;
  EXPECT_EQ(RegEnumKeyEx(q, 3, name, &len, NULL, NULL, NULL, NULL), ERROR_NO_MORE_ITEMS);
  DWORD subKeys = 0, nValues = 0, maxSub = 0;
  EXPECT_EQ(RegQueryInfoKey(q, NULL, NULL, NULL, &subKeys, &maxSub, NULL, &nValues, NULL, NULL, NULL, NULL),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(nValues, 3u);
  // The longest direct subkey name, without its zero; "deep" is one level further down and doesn't
  // count.
  EXPECT_EQ(maxSub, 1u);

  HKEY deep;
  ASSERT_EQ(RegOpenKeyEx(q, "c\\DEEP", 0, KEY_READ, &deep), ERROR_SUCCESS);
  // The calls run while the table is filled, from top to bottom, and the loop below only compares
  // results. So the order matters: C can't be deleted while Deep is under it, the open handle
  // outlives its key and then reports ERROR_KEY_DELETED, and only then can C go. A case put in
  // between sees the state left by those above it.
  struct Case {
    const char* what;
    LONG got;
    LONG want;
  } cases[] = {
      {"key with subkeys", RegDeleteKey(q, "C"), ERROR_ACCESS_DENIED},
      {"leaf", RegDeleteKey(q, "C\\Deep"), ERROR_SUCCESS},
      {"handle of a deleted key", RegSetValueEx(deep, "v", 0, REG_SZ, (const BYTE*)"", 1), ERROR_KEY_DELETED},
      {"now empty", RegDeleteKey(q, "c"), ERROR_SUCCESS},
      {"gone", RegOpenKeyEx(q, "c", 0, KEY_READ, &a), ERROR_FILE_NOT_FOUND},
      {"missing", RegDeleteKey(q, "nothing"), ERROR_FILE_NOT_FOUND},
      {"close twice", (RegCloseKey(deep), RegCloseKey(deep)), ERROR_INVALID_HANDLE},
      {"bogus handle", RegQueryValueEx((HKEY)(uintptr_t)0x1234, "x", NULL, NULL, NULL, NULL), ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  RegCloseKey(q);
  QRegistryReload();
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Q\\C", 0, KEY_READ, &a), ERROR_FILE_NOT_FOUND)
      << "deletion persisted";
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Q\\B", 0, KEY_READ, &a), ERROR_SUCCESS)
      << "empty key persisted";
  RegCloseKey(a);
}

TEST_F(Registry, ReadsHandMadeFileSkippingBadLinesAndKeepsVolatileKeysOut) {
  // Only A and D are good. B has no hex digits, C has half a byte, and one line is no value at
  // all. E follows a root that doesn't exist, so it must be dropped and not added to the key
  // before it.
  home.Write("Registry.txt",
             "; comment\n"
             "[HKEY_CURRENT_USER\\Software\\" + G("行情") + "]\n"
             "\"A\"=sz:\"one\\x09two\"\n"
             "\"B\"=dword:zz\n"
             "garbage line\n"
             "\"C\"=hex:0\n"
             "\"D\"=dword:00000010\n"
             "[HKEY_NOWHERE\\x]\n"
             "\"E\"=sz:\"lost\"\n");
  QRegistryReload();
  HKEY k;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, ("software\\" + G("行情")).c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  char buf[16];
  DWORD size = sizeof buf, type = 0;
  EXPECT_EQ(RegQueryValueEx(k, "a", NULL, &type, (LPBYTE)buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "one\ttwo");
  DWORD d = 0;
  size = sizeof d;
  EXPECT_EQ(RegQueryValueEx(k, "D", NULL, &type, (LPBYTE)&d, &size), ERROR_SUCCESS);
  EXPECT_EQ(d, 16u);
  EXPECT_EQ(type, (DWORD)REG_DWORD);
  for (const char* bad : {"B", "C", "E"}) EXPECT_EQ(RegQueryValueEx(k, bad, NULL, NULL, NULL, NULL), ERROR_FILE_NOT_FOUND) << bad;
  RegCloseKey(k);

  HKEY v;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Volatile", 0, NULL, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, NULL, &v, NULL),
            ERROR_SUCCESS);
  RegSetValueEx(v, "x", 0, REG_SZ, (const BYTE*)"y", 2);
  RegCloseKey(v);
  // An ordinary key made after the volatile one: finding it in the file shows that the file was
  // written and left out just Volatile.
  RegCloseKey(Create(HKEY_CURRENT_USER, "Kept"));
  QRegistryReload();
  EXPECT_EQ(home.Read("Registry.txt").find("Volatile"), std::string::npos);
  EXPECT_NE(home.Read("Registry.txt").find("Kept"), std::string::npos);
}

TEST_F(Registry, ManyThreadsWriteOneKey) {
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The threads share one handle but use names of their own, "0-0" to "3-99", so a lost write
    // shows as a count below 4 * 100 = 400.
    threads.emplace_back([k, t] {
      for (DWORD i = 0; i < 100; ++i) {
        std::string name = std::to_string(t) + "-" + std::to_string(i);
        RegSetValueEx(k, name.c_str(), 0, REG_DWORD, (const BYTE*)&i, 4);
      }
    });
  }
  for (auto& th : threads) th.join();
  DWORD values = 0;
  RegQueryInfoKey(k, NULL, NULL, NULL, NULL, NULL, NULL, &values, NULL, NULL, NULL, NULL);
  EXPECT_EQ(values, 400u);
  RegCloseKey(k);
}

TEST_F(Registry, KeysNestedTooDeepAreSkippedAndDeepTreesWriteBack) {
  // One path is 20000 keys deep and must be skipped whole, so not even its first "k" exists and
  // its value is lost; the one of 500 is kept. The skip must not end the reading, as the good key
  // comes after the bad one.
  std::string deep = "[HKEY_CURRENT_USER";
  for (int i = 0; i < 20000; ++i) deep += "\\k";
  std::string fine = "[HKEY_CURRENT_USER";
  for (int i = 0; i < 500; ++i) fine += "\\d";
  home.Write("Registry.txt", deep + "]\n\"A\"=sz:\"lost\"\n" + fine + "]\n\"B\"=sz:\"kept\"\n");
  QRegistryReload();
  HKEY k;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "k", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  std::string path;
  for (int i = 0; i < 500; ++i) path += i ? "\\d" : "d";
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  char buf[8];
  DWORD size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(k, "B", NULL, NULL, (LPBYTE)buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "kept");
  RegSetValueEx(k, "C", 0, REG_SZ, (const BYTE*)"new", 4);
  RegCloseKey(k);
  // The deep tree is written back whole and reads again.
  QRegistryReload();
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  // The query above changed `size` to the length of "kept" and its zero, so it is set back to the
  // buffer's.
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(k, "C", NULL, NULL, (LPBYTE)buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "new");
  RegCloseKey(k);
}
