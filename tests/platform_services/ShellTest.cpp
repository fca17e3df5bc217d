/*
 * Checks how ShellExecute sorts a request into address, document, folder or program, and how
 * environment strings and the favourites folder resolve. The sorting test swaps in a runner that
 * records requests, so nothing is started and the request can be compared field by field. A second
 * test leaves the default runner in place and watches for a file that the started script writes.
 * The last one sets environment variables itself and puts QUELBO_HOME back at its end.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform_sys/TempDir.h"
#include "platform/platform.h"
#include "platform/sys/shell/ShellFolders.h"

namespace {

// Replaces the shell's runner for one test and keeps what it was asked.
class RecordingRunner {
 public:
  // The runner keeps a pointer to this object, so the object must stay where it was built until
  // the destructor takes the runner out. The answer 42 lies above 32, the limit over which
  // ShellExecute reports success, and is easy to recognise when it comes back.
  RecordingRunner() {
    QSetShellRunner([this](const QShellRequest& r) {
      seen.push_back(r);
      return (INT_PTR)42;
    });
  }
  ~RecordingRunner() { QSetShellRunner(nullptr); }
  std::vector<QShellRequest> seen;
};

// ShellExecute returns its status as an HINSTANCE; the cast makes it a number to compare with 32
// and the error codes.
INT_PTR Shell(LPCSTR verb, const std::string& file, LPCSTR params = nullptr, LPCSTR dir = nullptr) {
  return (INT_PTR)ShellExecute(NULL, verb, file.c_str(), params, dir, SW_SHOWNORMAL);
}

}  // namespace

TEST(ShellExecute, SortsRequestsAndAnswersLikeTheShell) {
  TempDir dir;
  dir.Write("help.chm", "doc");
  dir.Write("Tool", "#!/bin/sh\nexit 0\n");
  // The execute bit is what lets the script count as a program.
  chmod((dir / "Tool").c_str(), 0755);
  dir.MakeDir("folder");
  std::string sys = QToSystemPath(dir.path());

  RecordingRunner runner;
  // For rows whose result is 32 or less, kind and target are only filler and are not compared. The
  // paths also show the name matching: HELP.CHM finds help.chm, Tool.exe finds Tool, and a bare
  // help.chm is looked up in the folder given as dir.
  struct Case {
    const char* name;
    LPCSTR verb;
    std::string file;
    LPCSTR dir;
    INT_PTR result;
    QShellRequest::Kind kind;
    std::string target;
  } cases[] = {
      {"address", "open", "http://example.com/a?b=1", nullptr, 42, QShellRequest::Address, "http://example.com/a?b=1"},
      {"www address", nullptr, "www.example.com", nullptr, 42, QShellRequest::Address, "www.example.com"},
      {"document", "open", sys + "\\HELP.CHM", nullptr, 42, QShellRequest::Document, dir / "help.chm"},
      {"document in folder", nullptr, "help.chm", sys.c_str(), 42, QShellRequest::Document, dir / "help.chm"},
      {"folder", "explore", sys + "\\folder", nullptr, 42, QShellRequest::Folder, dir / "folder"},
      {"program by its platform name", "open", sys + "\\Tool.exe", nullptr, 42, QShellRequest::Program, dir / "Tool"},
      {"missing file", "open", sys + "\\none.chm", nullptr, ERROR_FILE_NOT_FOUND, QShellRequest::Address, ""},
      {"missing folder", "open", sys + "\\nowhere\\none.chm", nullptr, ERROR_PATH_NOT_FOUND, QShellRequest::Address, ""},
      {"unknown verb", "print", sys + "\\help.chm", nullptr, SE_ERR_NOASSOC, QShellRequest::Address, ""},
      {"explore a file", "explore", sys + "\\help.chm", nullptr, SE_ERR_NOASSOC, QShellRequest::Address, ""},
      {"nothing", "open", "", nullptr, SE_ERR_FNF, QShellRequest::Address, ""},
  };
  for (const auto& c : cases) {
    runner.seen.clear();
    EXPECT_EQ(Shell(c.verb, c.file, "-x", c.dir), c.result) << c.name;
    // Above 32 the runner must have been asked exactly once; the ASSERT also guards the seen[0]
    // accesses that follow.
    if (c.result > 32) {
      ASSERT_EQ(runner.seen.size(), 1u) << c.name;
      EXPECT_EQ(runner.seen[0].kind, c.kind) << c.name;
      EXPECT_EQ(runner.seen[0].target, c.target) << c.name;
      EXPECT_EQ(runner.seen[0].parameters, "-x") << c.name;
      EXPECT_EQ(runner.seen[0].showCommand, SW_SHOWNORMAL) << c.name;
    } else {
      // A refusal is decided before the runner is reached, so it must have seen nothing.
      EXPECT_TRUE(runner.seen.empty()) << c.name;
    }
  }
}

TEST(ShellExecute, StartsProgramsThroughTheProcessApi) {
  TempDir dir;
  // The script writes its first argument to a relative path. One file thus proves that the quotes
  // were removed from the parameter and that the program started in the given folder.
  dir.Write("Updater", "#!/bin/sh\necho \"$1\" > started.txt\n");
  chmod((dir / "Updater").c_str(), 0755);
  std::string sys = QToSystemPath(dir.path());
  // The default runner: programs start even without a desktop; the folder is theirs.
  EXPECT_GT(Shell("open", sys + "\\Updater.exe", "\"/quelbo/7.05\"", sys.c_str()), 32);
  // The program runs on its own after the call returns, so the test polls for up to 200 * 10 ms,
  // about two seconds.
  for (int i = 0; i < 200 && dir.Read("started.txt").empty(); ++i) usleep(10000);
  EXPECT_EQ(dir.Read("started.txt"), "/quelbo/7.05\n");
}

// Environment references expand from the process environment; an unknown one stays as written;
// a buffer too small gets nothing and learns the size needed.
TEST(ShellFolders, EnvironmentStringsAndTheFavouritesFolder) {
  setenv("QUELBO_TEST_VAR", "abc", 1);
  unsetenv("QUELBO_NO_SUCH_VAR");
  char out[64] = "untouched";
  // The count includes the terminator: xabcy is 5 characters, so 6.
  EXPECT_EQ(ExpandEnvironmentStrings("x%QUELBO_TEST_VAR%y", out, sizeof out), 6u);
  EXPECT_STREQ(out, "xabcy");
  ExpandEnvironmentStrings("%QUELBO_NO_SUCH_VAR%\\%QUELBO_TEST_VAR%", out, sizeof out);
  EXPECT_STREQ(out, "%QUELBO_NO_SUCH_VAR%\\abc");
  char tiny[3] = "ab";
  // abc needs 4 bytes with its terminator and only 3 are there, so the size comes back and the old
  // text stays.
  EXPECT_EQ(ExpandEnvironmentStrings("%QUELBO_TEST_VAR%", tiny, sizeof tiny), 4u);
  EXPECT_STREQ(tiny, "ab");
  // The favourites folder lives in the installation and is made on request.
  TempDir home;
  const char* previous = getenv("QUELBO_HOME");
  // Copied before setenv, which may invalidate the pointer; afterwards previous only tells whether
  // the variable was set.
  const std::string saved = previous ? previous : "";
  setenv("QUELBO_HOME", home.path().c_str(), 1);
  char path[MAX_PATH] = {};
  // The last argument asks for creation. With FALSE a folder that does not exist yet is a failure;
  // with TRUE it is made.
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_FAVORITES, FALSE));
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_FAVORITES, TRUE));
  EXPECT_EQ(std::string(path), home.path() + "/Favorites");
  struct stat st {};
  EXPECT_EQ(stat(path, &st), 0);
  // An id the call does not know fails even when creation is asked for.
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7777, TRUE));
  if (previous)
    setenv("QUELBO_HOME", saved.c_str(), 1);
  else
    unsetenv("QUELBO_HOME");
}
