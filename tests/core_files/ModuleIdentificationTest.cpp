/*
 * Checks how a module's description and version are found in the raw bytes of its file, first for
 * single files, then for folders. The test modules are short byte strings: padding, the marker,
 * two zero-terminated texts and a tail. The caller's buffer carries the marker in and the two
 * texts out at fixed offsets. The folder scans turn the same data into formatted strings or into
 * records that the caller owns.
 */
#include "core/files/ModuleIdentification.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "FilesTestUtil.h"

namespace {

// A module-like file: some bytes, the block, some bytes.
Bytes Module(const std::string& description, const std::string& version, bool marker = true) {
  // The literal is split because E is a hex digit and would otherwise be read as part of the
  // escape.
  std::string text = "\x7F" "ELF padding";
  if (marker) text += std::string(GetModuleMarker().GetString()) + '\0' + description + '\0' + version + '\0';
  text += "tail";
  return Bytes(text.begin(), text.end());
}

void WriteModule(const std::string& path, const Bytes& bytes, bool executable) {
  WriteBytes(path, bytes);
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(ModuleIdentification, ReadsTheBlock) {
  ScratchDir dir;
  struct Case {
    const char* name;
    Bytes bytes;
    BOOL found;
    const char* description;
    // The 21 characters of "V: 123456789012345678" come back as the first 15, "V: 123456789012".
    const char* version;
  } cases[] = {
      {"plain", Module("Quote program", "V: 2.5.1"), TRUE, "Quote program", "V: 2.5.1"},
      {"long texts cut", Module(std::string(80, 'd'), "V: 123456789012345678"), TRUE,
       "ddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd", "V: 123456789012"},
      {"empty texts keep the buffer", Module("", ""), TRUE, "old", "0.0"},
      {"no marker", Module("x", "y", false), FALSE, "old", "0.0"},
  };
  // A block cut off by the end of the file.
  Bytes cut = Module("Cut", "V: 1");
  // The last 9 bytes are "V: 1", its terminator and "tail", so the file now ends right after the
  // terminator of "Cut".
  cut.resize(cut.size() - 9);
  for (const Case& c : cases) {
    WriteBytes(dir.File("m"), c.bytes);
    char buffer[MODULE_SCAN_BUFFER_SIZE] = {};
    // The search takes its marker from the start of the buffer, so it must be filled in before the
    // call.
    std::strcpy(buffer, GetModuleMarker());
    // Preset texts show what the call leaves alone: they survive a missing marker and also a block
    // with empty texts.
    std::strcpy(buffer + MODULE_SCAN_DESCRIPTION, "old");
    std::strcpy(buffer + MODULE_SCAN_VERSION, "0.0");
    EXPECT_EQ(ReadModuleIdentification(dir.File("m").c_str(), buffer), c.found) << c.name;
    EXPECT_STREQ(buffer + MODULE_SCAN_DESCRIPTION, c.description) << c.name;
    EXPECT_STREQ(buffer + MODULE_SCAN_VERSION, c.version) << c.name;
  }
  WriteBytes(dir.File("cut"), cut);
  char buffer[MODULE_SCAN_BUFFER_SIZE] = {};
  std::strcpy(buffer, GetModuleMarker());
  EXPECT_TRUE(ReadModuleIdentification(dir.File("cut").c_str(), buffer));
  EXPECT_STREQ(buffer + MODULE_SCAN_DESCRIPTION, "Cut");
  EXPECT_FALSE(ReadModuleIdentification(dir.File("none").c_str(), buffer));

  // This test program is a module of the project itself.
  std::memset(buffer, 0, sizeof buffer);
  std::strcpy(buffer, GetModuleMarker());
  ASSERT_TRUE(ReadModuleIdentification("/proc/self/exe", buffer));
  EXPECT_STREQ(buffer + MODULE_SCAN_DESCRIPTION, "test_core_files");
  EXPECT_EQ(std::strncmp(buffer + MODULE_SCAN_VERSION, "V: ", 3), 0);
}

TEST(ModuleIdentification, ScansAFolder) {
  ScratchDir dir;
  WriteModule(dir.File("quote"), Module("Quote", "V: 1.2"), true);
  WriteModule(dir.File("libcomm.so"), Module("Comm", "V: 12345678901234567890"), true);
  WriteModule(dir.File("libplain.so"), Module("", "", false), false);
  WriteModule(dir.File("notes.txt"), Module("Notes", "V: 9"), false);
  WriteModule(dir.File("bare"), Module("", ""), true);  // a block without texts

  CStringArray list;
  ASSERT_TRUE(ScanModuleVersions((dir.File("*")).c_str(), list, 1, TRUE));
  // This scan appends to the list of the one before: bare and quote come from the first,
  // libcomm.so from the second. notes.txt has a block but no execute permission, and libplain.so
  // has no marker, so neither appears.
  ASSERT_TRUE(ScanModuleVersions((dir.File("*.so")).c_str(), list, 1));
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list[0], CString("(bare)\t"));  // nothing carried over from another file
  EXPECT_EQ(list[1], CString("Quote(quote)\tV: 1.2"));
  EXPECT_EQ(list[2], CString("Comm(libcomm.so)\tV: 123456789012"));

  CStringArray versions;
  // With 0 instead of 1 the strings hold the version alone, without description and file name.
  EXPECT_TRUE(ScanModuleVersions((dir.File("*.so")).c_str(), versions, 0));
  ASSERT_EQ(versions.GetSize(), 1);
  EXPECT_EQ(versions[0], CString("V: 123456789012"));
  EXPECT_FALSE(ScanModuleVersions((dir.File("*.dll")).c_str(), versions, 0));

  CPtrArray records;
  ASSERT_TRUE(CollectModuleVersions((dir.File("*.so")).c_str(), records));
  ASSERT_EQ(records.GetSize(), 1);
  // The array holds untyped pointers to heap records; the caller casts them back and deletes them.
  auto* record = static_cast<ModuleVersion*>(records[0]);
  EXPECT_EQ(record->strFileName, CString("libcomm.so"));
  EXPECT_EQ(std::strlen(record->szVersion), 15u);
  delete record;
}

TEST(ModuleIdentification, FindBytes) {
  const BYTE buffer[] = {'a', 'b', 0, 'c', 'd', 'c', 'd', 'e'};
  // The "cd" at index 3 is followed by another c, so the match starts at 5, beyond the zero byte
  // at index 2.
  EXPECT_EQ(FindBytes(buffer, sizeof buffer, "cde"), buffer + 5);
  EXPECT_EQ(FindBytes(buffer, sizeof buffer, "b"), buffer + 1);
  // A length of 7 leaves out the final e, so the last candidate is incomplete.
  EXPECT_EQ(FindBytes(buffer, 7, "cde"), nullptr);
  EXPECT_EQ(FindBytes(buffer, sizeof buffer, ""), nullptr);
}

}  // namespace
