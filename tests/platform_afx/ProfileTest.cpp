// The application's profile functions write and read the ini file named by m_pszProfileName.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// The profile functions are checked from both sides: values written through a CWinApp are compared
// with the raw bytes of the ini file, then read back through the same object. Binary mode keeps
// the line ends as they are on disk.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(AfxProfile, ValuesGoToTheNamedIniFile) {
  // The process id keeps test runs at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("quelbo_afx_profile_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path ini = dir / "app.ini";

  CWinApp app("ProfileTest");
  EXPECT_EQ(AfxGetApp(), &app);
  // The application object owns this name as a malloc string, so the old one is freed and the new
  // one comes from strdup.
  free(const_cast<char*>(app.m_pszProfileName));
  app.m_pszProfileName = strdup(ini.c_str());

  EXPECT_TRUE(app.WriteProfileString("Main", "Name", "\xD6\xD0\xCE\xC4"));  // 中文
  EXPECT_TRUE(app.WriteProfileInt("Main", "Count", -12));
  BYTE data[] = {0x00, 0x1F, 0xA5, 0xFF};
  EXPECT_TRUE(app.WriteProfileBinary("Bin", "Data", data, sizeof data));
  // Each byte becomes two letters from A to P, low half first: 0x1F gives P for 15, then B for 1.
  EXPECT_EQ(ReadFile(ini), "[Main]\r\nName=\xD6\xD0\xCE\xC4\r\nCount=-12\r\n[Bin]\r\nData=AAPBFKPP\r\n");

  // Section and key names match without regard to case.
  EXPECT_EQ(app.GetProfileString("main", "name"), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(app.GetProfileString("Main", "Missing", "dflt"), "dflt");
  EXPECT_EQ(int(app.GetProfileInt("Main", "Count", 0)), -12);
  EXPECT_EQ(app.GetProfileInt("Main", "Missing", 9), 9u);

  LPBYTE read = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(app.GetProfileBinary("Bin", "Data", &read, &bytes));
  ASSERT_EQ(bytes, sizeof data);
  EXPECT_EQ(memcmp(read, data, sizeof data), 0);
  // The buffer is allocated with new[] and belongs to the caller.
  delete[] read;
  EXPECT_FALSE(app.GetProfileBinary("Bin", "Missing", &read, &bytes));
  EXPECT_EQ(read, nullptr);
  // A value this function did not write is refused, not misread.
  app.WriteProfileString("Bin", "Bad", "AZ");
  EXPECT_FALSE(app.GetProfileBinary("Bin", "Bad", &read, &bytes));

  // A long value comes back whole.
  std::string longValue(10000, 'x');
  app.WriteProfileString("Main", "Long", longValue.c_str());
  EXPECT_EQ(std::string(app.GetProfileString("Main", "Long")), longValue);
  fs::remove_all(dir);
}

}  // namespace
