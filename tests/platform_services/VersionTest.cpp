/*
 * Checks the version-information calls against the test program's own resource: the size, the
 * fixed part, the translation pair and the texts found through that pair. Both tests take the
 * program's path from ProgramPath. The pointers VerQueryValue hands back refer into the caller's
 * block, so the vector must stay alive while they are read. The second test covers modules that
 * give no version and a block cut short.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"

namespace {

std::string ProgramPath() {
  char path[MAX_PATH];
  EXPECT_GT(GetModuleFileName(NULL, path, sizeof path), 0u);
  return path;
}

}  // namespace

TEST(VersionInfo, ReadsTheProgramsVersionResource) {
  std::string program = ProgramPath();
  // Starts nonzero, so that the check below proves the call writes a zero here.
  DWORD handle = 7;
  DWORD size = GetFileVersionInfoSize(program.c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfo(program.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &len));
  EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, (DWORD)VS_FFI_SIGNATURE);
  // Each half packs two numbers, high word first: 0x00070005 is 7 and 5, 0x000A0032 is 10 and 50,
  // the same four that the FileVersion text spells.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00070005u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x000A0032u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileOS, 4u);
  EXPECT_EQ(fixed->dwFileType, (DWORD)VFT_APP);

  WORD* pairs = nullptr;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&pairs), &len));
  ASSERT_EQ(len, 4u);
  // Language and code page. The loop below prints them as four hex digits each, so 0x0804 and 1200
  // (0x04B0) give the table name 080404b0.
  EXPECT_EQ(pairs[0], 0x0804);
  EXPECT_EQ(pairs[1], 1200);

  // The texts, looked up the way the crash report's version reader does.
  char key[64];
  struct Case {
    const char* name;
    std::string want;
  } cases[] = {
      {"CompanyName", "\xB2\xE2\xCA\xD4\xB9\xAB\xCB\xBE"},  // 测试公司 in GBK
      {"FileDescription", "Services test"},
      {"FileVersion", "7, 5, 10, 50"},
      {"productname", "Quelbo"},
  };
  for (const auto& c : cases) {
    snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", pairs[0], pairs[1], c.name);
    char* text = nullptr;
    ASSERT_TRUE(VerQueryValue(block.data(), key, reinterpret_cast<LPVOID*>(&text), &len)) << c.name;
    EXPECT_EQ(std::string(text), c.want) << c.name;
    // The length counts the terminating zero as well.
    EXPECT_EQ(len, c.want.size() + 1) << c.name;
  }
  LPVOID none;
  // Neither a text the table lacks nor a language without a table falls back to something else.
  EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\080404b0\\LegalCopyright", &none, &len));
  EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &none, &len));
}

TEST(VersionInfo, ModulesWithoutOne) {
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSize("\\nowhere\\none.dll", nullptr), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  char layer[MAX_PATH];
  HMODULE kernel = GetModuleHandle("KERNEL32.DLL");  // the layer itself, which has no version
  ASSERT_NE(kernel, nullptr);
  ASSERT_GT(GetModuleFileName(kernel, layer, sizeof layer), 0u);
  EXPECT_EQ(GetFileVersionInfoSize(layer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
  // A block too small for the texts still gives the fixed part, and lookups stay inside it.
  std::string program = ProgramPath();
  // In the standard layout the header takes 40 bytes and the fixed part 52, so 100 bytes end
  // shortly after it.
  std::vector<BYTE> small(100);
  ASSERT_TRUE(GetFileVersionInfo(program.c_str(), 0, (DWORD)small.size(), small.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValue(small.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &len));
  EXPECT_EQ(fixed->dwFileVersionLS, 0x000A0032u);
  LPVOID text;
  EXPECT_FALSE(VerQueryValue(small.data(), "\\StringFileInfo\\080404b0\\FileVersion", &text, &len));
}
