// The help menu's settings-built commands and the version file: links found by name or by
// position over InfoTree.ini (keys without a value count for nothing), the context-help mode
// toggled by Shift+F1, and HqVersion.dat naming the programs and libraries of a folder.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ShellFixture.h"
#include "core/base/Paths.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/VersionFile.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/afx/AfxRes.h"
#include "platform/sys/files/PathMap.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary, so the \r\n line ends stay as they are in the file. A file that cannot be
// opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(HelpLinks, LinksAreFoundByNameOrByPositionOverKeysWithValues) {
  const std::string path = QMapPath(GetPathOfType(PATH_SETTING) + "InfoTree.ini", true);
  // The test overwrites the installation's own InfoTree.ini, so the old content is held here and
  // written back at the end.
  const std::string saved = Slurp(path);
  // The unnamed stream closes at the end of the statement, so the text is on disk before the first
  // lookup. Counting only keys with values, across both sections: first is 0, Help is 1, third is
  // 2.
  std::ofstream(path, std::ios::binary) << "[A]\r\nfirst=a.htm;URL\r\nempty=\r\n[B]\r\nHelp=b.htm;URL\r\nthird=c;EXE\r\n";
  CString strKey, strSection;
  // The name decides here, not the 0: position 0 would give a.htm. "help" finds "Help" whatever
  // the case, and strKey receives the file's spelling.
  EXPECT_EQ(FindIniLink("InfoTree.ini", 0, strKey, strSection, "help"), "b.htm;URL");
  EXPECT_EQ(strKey, "Help");
  EXPECT_EQ(strSection, "B");
  EXPECT_EQ(FindIniLink("InfoTree.ini", 1, strKey, strSection), "b.htm;URL") << "the empty key is not counted";
  EXPECT_EQ(FindIniLink("InfoTree.ini", 2, strKey, strSection), "c;EXE");
  // Positions 0 to 2 are taken, so 3 is past the last link.
  EXPECT_EQ(FindIniLink("InfoTree.ini", 3, strKey, strSection), "");
  EXPECT_EQ(FindIniLink("InfoTree.ini", 0, strKey, strSection, "empty"), "") << "a key without a value is no link";
  std::ofstream(path, std::ios::binary) << saved;
}

TEST_F(ShellTest, ShiftF1TwiceLeavesContextHelpOff) {
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("page");
  // The public data outlives a single test, so the bit is cleared to make the first command a
  // switch from off to on.
  GetPublicData()->ClearOptionBits(0x10000000, 0);
  pPage->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
  EXPECT_TRUE(GetPublicData()->TestOptionBits(0x10000000));
  pPage->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
  EXPECT_FALSE(GetPublicData()->TestOptionBits(0x10000000));
}

TEST(VersionFile, ProgramsAndLibrariesOfTheFolderAreListedTheSameEachTime) {
  const fs::path folder = fs::temp_directory_path() / ("quelbo_versions_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* name : {"quelbo", "libchart.so", "notes.txt", "data.dat"}) std::ofstream(folder / name) << "x";
  ::chmod((folder / "quelbo").c_str(), 0755);
  const CString strFolder = (folder.string() + "/").c_str();
  const std::string file = QMapPath(GetPathOfType(PATH_SETTING) + "HqVersion.dat");
  ASSERT_TRUE(MakeVersionFile(FALSE, strFolder));
  // Kept before the second call, which writes to the same path; an appended file would differ from
  // it.
  const std::string first = Slurp(file);
  ASSERT_TRUE(MakeVersionFile(FALSE, strFolder));
  EXPECT_EQ(Slurp(file), first) << "written anew, alike";
  EXPECT_EQ(first.rfind(";\xCB\xB5\xC3\xF7\r\n", 0), 0u) << "the header comes first";  // ;说明
  EXPECT_NE(first.find("[quelbo]"), std::string::npos);
  EXPECT_NE(first.find("[libchart.so]"), std::string::npos);
  // By name alone libchart.so would sort ahead of quelbo, so this order shows the grouping by
  // kind.
  EXPECT_LT(first.find("[quelbo]"), first.find("[libchart.so]")) << "programs before libraries";
  EXPECT_EQ(first.find("notes.txt"), std::string::npos);
  // The files hold just "x", so there is no version to read and the value stays blank.
  EXPECT_NE(first.find("version=\r\n"), std::string::npos) << "a file without a version resource";
  EXPECT_NE(first.find("HTTP=http://update.quelbo.example/client/files/quelbo"), std::string::npos);
  EXPECT_NE(first.find("TCP=libchart.so"), std::string::npos);
  fs::remove_all(folder);
}

}  // namespace
