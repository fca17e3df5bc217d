/*
 * Checks the helpers that read, list and write ini files, parse ini text held in memory and look
 * up help texts in a plain file. SettingsFile writes the input into the test installation in GBK
 * and returns the path that the helpers are given, and the tables then compare results by bytes.
 * Output variables start with a marker such as "stale" or 77, which shows whether a call cleared,
 * set or left them. Most failing cases differ in just that point, so the tables state the return
 * value and the output apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Installation.h"
#include "TestUtil.h"
#include "core/base/Folders.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {

// The system path of a file of the installation's settings folder, written from UTF-8.
std::string SettingsFile(const std::string& name, const std::string& utf8) {
  // The text is converted to GBK but the name is not, so names must be ASCII. The returned path
  // uses backslashes and relies on GetAppDirectory ending with a separator.
  Installation::Write("Setting/" + name, Gbk(utf8));
  return std::string(GetAppDirectory()) + "Setting\\" + name;
}

std::vector<std::string> Names(const CStringArray& a) {
  std::vector<std::string> v;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back(std::string(a[i]));
  return v;
}

std::vector<std::string> GbkList(std::initializer_list<const char*> utf8) {
  std::vector<std::string> v;
  for (const char* s : utf8) v.push_back(Gbk(s));
  return v;
}

TEST(IniHelpers, Reads) {
  // Holds the odd forms that the tables below ask for: blanks around a name and its value, an
  // empty value, the lowest int, a value of 1000 characters and a hex number.
  const std::string file = SettingsFile("read.ini",
                                        "[通讯设置]\r\n行情=1\r\n期货 = 外盘 \r\nEmpty=\r\nMin=-2147483648\r\n"
                                        "[B]\r\nLong=" + std::string(1000, 'v') + "\r\nn=0x10\r\n");
  const std::string missing = std::string(GetAppDirectory()) + "Setting\\missing.ini";
  const std::string sec = Gbk("通讯设置");

  // An empty value is reported like a missing key: FALSE, with the output emptied. A missing file
  // also gives FALSE but leaves the output alone. Blanks around the value are dropped, and section
  // and key match in either case.
  struct Str {
    const char* name;
    std::string file, section, key;
    bool ok;
    std::string value;  // the out string ("untouched" when the file is missing)
  } strs[] = {
      {"value", file, sec, Gbk("期货"), true, Gbk("外盘")},
      {"key case", file, "b", "N", true, "0x10"},
      {"empty value", file, sec, "Empty", false, ""},
      {"missing key", file, sec, "none", false, ""},
      {"missing section", file, "Z", "n", false, ""},
      {"missing file", missing, sec, "n", false, "untouched"},
      {"long value", file, "B", "Long", true, std::string(1000, 'v')},
  };
  for (const Str& c : strs) {
    CString out("untouched");
    EXPECT_EQ(c.ok, (bool)ReadIniString(c.section.c_str(), c.key.c_str(), out, c.file.c_str())) << c.name;
    EXPECT_EQ(c.value, std::string(out)) << c.name;
    // The default is returned whenever ReadIniString says FALSE, so a key that is present but
    // empty gives "dflt" too.
    EXPECT_EQ(c.ok ? c.value : "dflt",
              std::string(ReadIniStringDefault(c.section.c_str(), c.key.c_str(), "dflt", c.file.c_str())))
        << c.name;
  }
  EXPECT_EQ("d", std::string(GetIniString("B", "none", "d", missing.c_str())));
  EXPECT_EQ(1000, GetIniString("B", "Long", "", file.c_str()).GetLength());

  // The lowest int cannot be told from a missing key: it gives FALSE and sets 0, and the caller's
  // default of -5 is returned in its place. As with strings, a missing file leaves the output at
  // 77.
  struct Int {
    const char* name;
    std::string file, section, key;
    bool ok;
    int value;
  } ints[] = {
      {"number", file, sec, Gbk("行情"), true, 1},
      {"hex", file, "B", "n", true, 16},
      {"sentinel reads as missing", file, sec, "Min", false, 0},
      {"missing key", file, sec, "none", false, 0},
      {"missing file", missing, sec, "n", false, 77},
  };
  for (const Int& c : ints) {
    int n = 77;
    EXPECT_EQ(c.ok, (bool)ReadIniInt(c.section.c_str(), c.key.c_str(), n, c.file.c_str())) << c.name;
    EXPECT_EQ(c.value, n) << c.name;
    EXPECT_EQ(c.ok ? c.value : -5, ReadIniIntDefault(c.section.c_str(), c.key.c_str(), -5, c.file.c_str()))
        << c.name;
  }
}

TEST(IniHelpers, Listings) {
  const std::string file = SettingsFile("list.ini", "; comment\r\n[A]\r\nx=1\r\ny=\r\nz=3\r\n[B]\r\n键=值\r\n");
  CStringArray a;
  // An old entry that must be gone after the first listing, since each call replaces the list and
  // does not add to it.
  a.Add("stale");
  // A null section asks for the section names, and a named one for its keys.
  EXPECT_TRUE(ReadIniSectionKeys(nullptr, a, file.c_str()));
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), Names(a));
  EXPECT_TRUE(ReadIniSectionKeys("a", a, file.c_str()));
  EXPECT_EQ((std::vector<std::string>{"x", "y", "z"}), Names(a));
  // A section that is not there still counts as success with an empty list, unlike the empty file
  // below, which gives FALSE.
  EXPECT_TRUE(ReadIniSectionKeys("C", a, file.c_str()));
  EXPECT_TRUE(Names(a).empty());
  EXPECT_TRUE(ReadIniSectionValues("A", a, file.c_str()));
  // The empty value of y keeps its place, so values and keys line up by index.
  EXPECT_EQ((std::vector<std::string>{"1", "", "3"}), Names(a));
  EXPECT_TRUE(ReadIniSectionValues("B", a, file.c_str()));
  EXPECT_EQ(GbkList({"值"}), Names(a));

  const std::string empty = SettingsFile("empty.ini", "");
  a.Add("stale");
  EXPECT_FALSE(ReadIniSectionKeys(nullptr, a, empty.c_str()));
  EXPECT_TRUE(Names(a).empty());
  EXPECT_FALSE(ReadIniSectionKeys(nullptr, a, nullptr));
  EXPECT_FALSE(ReadIniSectionValues("A", a, (std::string(GetAppDirectory()) + "none.ini").c_str()));
}

TEST(IniHelpers, Writes) {
  const std::string file = SettingsFile("write.ini", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  EXPECT_TRUE(WriteIniString("A", Gbk("名字").c_str(), Gbk("值").c_str(), file.c_str()));
  EXPECT_TRUE(WriteIniInt("A", "n", -42, file.c_str()));
  EXPECT_EQ(Gbk("值"), std::string(GetIniString("A", Gbk("名字").c_str(), "", file.c_str())));
  EXPECT_EQ(-42, ReadIniIntDefault("A", "n", 0, file.c_str()));
  // A null value or a null key is not an error but a request to delete, so a caller must not pass
  // one by mistake.
  EXPECT_TRUE(WriteIniString("A", "x", nullptr, file.c_str()));  // deletes the key
  EXPECT_EQ("gone", std::string(ReadIniStringDefault("A", "x", "gone", file.c_str())));
  EXPECT_TRUE(WriteIniString("B", nullptr, nullptr, file.c_str()));  // deletes the section
  CStringArray names;
  ReadIniSectionKeys(nullptr, names, file.c_str());
  // Section A is still listed after losing a key, and B is gone with its contents.
  EXPECT_EQ((std::vector<std::string>{"A"}), Names(names));

  // A refused write is no success.
  const std::string nowhere = std::string(GetAppDirectory()) + "NoSuchFolder\\x.ini";
  // The folder does not exist and the write does not create it.
  EXPECT_FALSE(WriteIniString("A", "k", "v", nowhere.c_str()));
  EXPECT_FALSE(WriteIniInt("A", "k", 1, nowhere.c_str()));
  EXPECT_FALSE(WriteIniString("A", "k", "v", nullptr));
  EXPECT_FALSE(WriteIniInt("A", "k", 1, nullptr));
}

TEST(IniHelpers, HexLists) {
  CStringArray list;
  EXPECT_FALSE(IsHexValueInList(list, 0));
  // Entries are read as hex up to the first character that does not fit: "2000z" gives 0x2000.
  // "-1" is cut to 16 bits as 0xFFFF, and "x" has no digits and gives 0, which is why 0 is in this
  // list but not in the empty one.
  for (const char* s : {"0x1100", " 1200", "2000z", "-1", "x"}) list.Add(s);
  struct Case {
    WORD value;
    bool in;
  } cases[] = {{0x1100, true}, {0x1200, true}, {0x2000, true}, {0xFFFF, true}, {0, true}, {0x4000, false}};
  for (const Case& c : cases) EXPECT_EQ(c.in, (bool)IsHexValueInList(list, c.value)) << std::hex << c.value;
}

TEST(IniHelpers, ParseIniText) {
  const std::string st = "[S]\r\na=1\r\nb = two \r\n[T]\r\na=2\r\n;c=3\r\nnoequals\r\n=x\r\n";
  // The length must include the zero. "[T]\na=9" has 7 characters, so a length of 8 finds the 9,
  // while 7 loses the last line.
  const int len = (int)st.size() + 1;  // the terminating zero counted
  // A null section asks for section names and a null key for key names. The comment, the line
  // without '=' and the one without a name yield no key. Names must match in case here, so "t"
  // does not find [T], unlike in the file helpers.
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    bool wantValue, wantNames;
    std::string text;
    int length;
    bool ok;
    std::string value;
    std::vector<std::string> names;
  } cases[] = {
      {"value of a later section", "T", "a", true, false, st, len, true, "2", {}},
      {"value of the first section", "S", "b", true, false, st, len, true, "two", {}},
      {"section names", nullptr, nullptr, false, true, st, len, true, "", {"S", "T"}},
      {"key names", "T", nullptr, false, true, st, len, true, "", {"a"}},
      {"key names with a value", "S", "a", true, true, st, len, true, "1", {"a", "b"}},
      {"missing key", "S", "z", true, false, st, len, false, "", {}},
      {"missing section", "U", "a", true, false, st, len, false, "", {}},
      {"last line counts the zero", "T", "a", true, false, "[T]\na=9", 8, true, "9", {}},
      {"last line cut without it", "T", "a", true, false, "[T]\na=9", 7, false, "", {}},
      {"names compare exactly", "t", "a", true, false, st, len, false, "", {}},
      {"empty text", "T", "a", true, false, "", 1, false, "", {}},
      {"zero length", "T", "a", true, false, st, 0, false, "", {}},
  };
  for (const Case& c : cases) {
    CString value("stale");
    CStringArray names;
    // A null pointer tells the parser that this output is not wanted.
    const BOOL ok = ParseIniText(c.section, c.key, c.wantValue ? &value : nullptr, c.wantNames ? &names : nullptr,
                                 c.text.c_str(), c.length);
    EXPECT_EQ(c.ok, (bool)ok) << c.name;
    // For an empty text or a zero length just the return value and the names are checked, not what
    // became of the value.
    if (c.wantValue && c.length >= 1 && !c.text.empty()) {
      EXPECT_EQ(c.value, std::string(value)) << c.name;
    }
    EXPECT_EQ(c.names, Names(names)) << c.name;
  }
}

TEST(IniHelpers, FindValueInTextFile) {
  const std::string unknown = Gbk("这是什么?");
  // Four Chinese characters of two bytes each and one ASCII question mark make 9, which shows that
  // the text was converted to GBK.
  EXPECT_EQ(9u, unknown.size());
  // The text belonging to a key is the first line after it that is not blank, returned with its
  // line end. [D] stands last with nothing behind it.
  const std::string file = SettingsFile("HelpID.cfg", "[A]\r\n帮助一\r\n[B-C]\r\n\r\n帮助二\r\n[D]");
  struct Case {
    std::string key;
    std::string result;
  } cases[] = {
      {"[A]", Gbk("帮助一\r\n")},
      {"[B-C]", Gbk("帮助二\r\n")},
      {"[D]", unknown},  // nothing follows it
      {"", unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, std::string(FindValueInTextFile(file.c_str(), c.key.c_str()))) << c.key;

  // An unknown key is appended; found the next time, it still has no text.
  const std::string before = Installation::Read("Setting/HelpID.cfg");
  EXPECT_EQ(unknown, std::string(FindValueInTextFile(file.c_str(), "[X]")));
  EXPECT_EQ(before + "\r\n[X]\r\n", Installation::Read("Setting/HelpID.cfg"));
  EXPECT_EQ(unknown, std::string(FindValueInTextFile(file.c_str(), "[X]")));
  // The same content as before: the second lookup found the key it had appended and did not add it
  // again.
  EXPECT_EQ(before + "\r\n[X]\r\n", Installation::Read("Setting/HelpID.cfg"));

  const std::string missing = std::string(GetAppDirectory()) + "Setting\\nohelp.cfg";
  EXPECT_EQ(unknown, std::string(FindValueInTextFile(missing.c_str(), "[A]")));
  // An unknown key is appended to a file that exists, but a missing file is not created for it.
  EXPECT_FALSE(std::filesystem::exists(Installation::Path("Setting/nohelp.cfg")));
}

}  // namespace
