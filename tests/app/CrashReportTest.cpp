// The crash report: a guarded child that writes to address 0 leaves ERRORLOG.TXT in its
// current folder, starts the reporter with the quoted program name and ends with 0; a report
// written in the process shows the line formats (the padded last stack line, unreadable
// instruction bytes); and the tables of names, versions and DOS times.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/startup/process/CrashReport.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the report's CR LF pairs as they are on disk. A file that cannot be opened
// reads as an empty string, which the tests check for before they look inside.
std::string ReadCrashFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Gives each test an empty folder of its own as the current one, because the report is written to
// the current folder. The process id in the name keeps test processes running side by side apart.
class CrashReportTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("quelbo_crash_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    // The folder must be left before it is deleted: in a deleted current folder, the next SetUp's
    // fs::current_path() would throw.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  fs::path folder_, previous_;
};

// The reporter's start, recorded next to the report instead of run.
BOOL RecordReporterStart(LPCSTR pszCommandLine, LPCSTR pszFolder) {
  // The relative name puts the record in the crashing child's current folder, one argument a line,
  // so that the parent can read it after the child has ended.
  std::ofstream("reporter.txt") << pszCommandLine << "\n" << pszFolder << "\n";
  return TRUE;
}

// Volatile, so that the compiler cannot see the null address and drop or replace the store as
// undefined behaviour.
volatile uintptr_t g_nullAddress = 0;

// Runs only in the child of a death test, since it never returns: either the guard ends the
// process or the last line does.
void CrashUnderTheGuard() {
  InstallCrashGuard(RecordReporterStart);
#if defined(__x86_64__)
  // A real store (the sanitizer would stop one written in C++ first).
  asm volatile("movl $1, (%0)" ::"r"(g_nullAddress) : "memory");
#else
  *reinterpret_cast<volatile int*>(g_nullAddress) = 1;
#endif
  // Reached only when the store did not fault; 3 differs from the expected 0, so the test then
  // fails.
  _exit(3);
}

}  // namespace

TEST_F(CrashReportTest, AGuardedCrashLeavesTheReportAndStartsTheReporter) {
  // The child's memory is gone once it exits, so everything below is checked through the files it
  // left in the shared folder.
  EXPECT_EXIT(CrashUnderTheGuard(), testing::ExitedWithCode(0), "");
  const std::string report = ReadCrashFile(folder_ / "ERRORLOG.TXT");
  ASSERT_FALSE(report.empty());
  EXPECT_NE(report.find("caused an Access Violation (0xc0000005) \r\nin module "), std::string::npos);
  EXPECT_NE(report.find("Exception handler called in ExceptionAttacher - AfxWinMain.\r\n"), std::string::npos);
  EXPECT_NE(report.find("Write to location 00000000 caused an access violation.\r\n"), std::string::npos);
  EXPECT_NE(report.find("Operating system:  unknown Windows version ("), std::string::npos);
  // Four words of eight hex digits, each followed by a blank, then 16 characters of text, one for
  // each of the 4 x 4 bytes.
  EXPECT_TRUE(std::regex_search(report, std::regex("\r\n0x[0-9a-f]{8,}: ([0-9a-f]{8} ){4}.{16}\r\n")))
      << "stack lines of four words and their text";
  // The report runs far past one buffer of text: it all arrives, ending with its end line.
  EXPECT_GT(report.size(), 8192u);
  EXPECT_NE(report.find("Module 1\r\n"), std::string::npos);
  EXPECT_NE(report.find("test_app\r\nImage Base: 0x"), std::string::npos) << "the program among the modules";
  const std::string end = "\r\n===== [end of ERRORLOG.TXT] =====\r\n";
  // Stops here on a report shorter than its end line, for which the subtraction below would wrap
  // round and substr would throw.
  ASSERT_GE(report.size(), end.size());
  EXPECT_EQ(report.substr(report.size() - end.size()), end);

  char szProgram[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, szProgram, sizeof szProgram);
  std::string program = szProgram;
  // Keeps the path up to and including its last backslash and puts the reporter's name after it.
  const std::string reporter = program.substr(0, program.find_last_of('\\') + 1) + "Reporter.exe";
  char szFolder[MAX_PATH] = "";
  ::GetCurrentDirectory(sizeof szFolder, szFolder);
  EXPECT_EQ(ReadCrashFile(folder_ / "reporter.txt"), reporter + " \"test_app\"\n" + szFolder + "\n")
      << "the reporter beside the program, started in the report's folder";
}

TEST_F(CrashReportTest, LineFormatsOfAReportWrittenInProcess) {
  // A stack of two words below the end of its region, and an instruction address that
  // cannot be read.
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  auto* pages = static_cast<char*>(::mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  // The end of the middle page, which serves as the stack; the page after it stays mapped, so the
  // dump has to stop at the region's end and not at a fault.
  char* stackTop = pages + 2 * page;
  // Written before the page becomes read-only. The literal is split because \x01 would otherwise
  // take the hex digits D, E and F into its escape.
  memcpy(stackTop - 8, "AB\x01" "DEFGH", 8);
  // Protection unlike that of its neighbours makes the middle page a separate region ending at
  // stackTop.
  ASSERT_EQ(::mprotect(pages + page, page, PROT_READ), 0);  // a region of its own

  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  record.ExceptionAddress = reinterpret_cast<PVOID>(0x10);
  record.NumberParameters = 2;
  // For an access violation the first parameter is the kind of access, 0 for a read and 1 for a
  // write, and the second is the address.
  record.ExceptionInformation[0] = 0;
  record.ExceptionInformation[1] = 0x1234;
  CONTEXT context{};
  // Address 0x10 lies in no module and in no mapped page, which yields both the "Unknown" module
  // and the unreadable instruction bytes.
  context.Rip = 0x10, context.Eip = 0x10;
  context.Rsp = DWORDLONG(uintptr_t(stackTop - 8)), context.Esp = DWORD(context.Rsp);
  context.Eax = 0xA1B2C3D4;
  EXCEPTION_POINTERS pointers{&record, &context};
  EXPECT_EQ(WriteCrashReport(&pointers, "a test", FALSE, 7), 7) << "no reporter asked: the given result";
  ::munmap(pages, 3 * page);

  const std::string report = ReadCrashFile(folder_ / "ERRORLOG.TXT");
  EXPECT_NE(report.find("in module Unknown at "), std::string::npos);
  EXPECT_NE(report.find("Read from location 00001234 caused an access violation.\r\n"), std::string::npos);
  EXPECT_NE(report.find("EDI:    0x00000000  ESI: 0x00000000  EAX:   0xa1b2c3d4\r\n"), std::string::npos);
  std::string unreadable = "\r\nBytes at CS:EIP:\r\n";
  // Each of the 16 instruction bytes that cannot be read leaves this phrase in place of its value.
  for (int i = 0; i < 16; ++i) unreadable += "write log error ";
  EXPECT_NE(report.find(unreadable), std::string::npos);
  char line[128];
  // The words are little-endian: bytes 41 42 01 44 print as 44014241, and "EFGH" as 48474645. A
  // printed word takes eight digits and a blank, so the two missing ones leave 18 blanks before
  // the text, where the byte 01 shows as a dot.
  snprintf(line, sizeof line, "\r\n\r\nStack:\r\n0x%08llx: %08x %08x %s%sAB.DEFGH\r\n\r\n",
           (unsigned long long)context.Rsp, 0x44014241u, 0x48474645u, "         ", "         ");
  EXPECT_NE(report.find(line), std::string::npos) << "the last line padded by nine blanks a missing word";
  EXPECT_EQ(::access("CRASH.DMP", F_OK), -1) << "no dump is written";
}

TEST_F(CrashReportTest, NoReportWhereTheFolderIsGone) {
  // The current folder removed under the process: the report file cannot be created.
  fs::create_directories(folder_ / "gone");
  fs::current_path(folder_ / "gone");
  // Linux lets a process delete its own current folder; the process stays in it, but no file can
  // be created there any more.
  fs::remove(folder_ / "gone");
  EXCEPTION_RECORD record{};
  CONTEXT context{};
  EXCEPTION_POINTERS pointers{&record, &context};
  // The given result is 1, so the 0 can only come from the failed report.
  EXPECT_EQ(WriteCrashReport(&pointers, "a test", FALSE, 1), 0);
  fs::current_path(folder_);
  EXPECT_FALSE(fs::exists(folder_ / "gone" / "ERRORLOG.TXT"));
}

TEST(CrashReportTables, ExceptionNames) {
  EXPECT_STREQ(GetExceptionName(0xC0000005), "an Access Violation");
  EXPECT_STREQ(GetExceptionName(0xC00000FD), "a Stack Overflow");
  EXPECT_STREQ(GetExceptionName(0x40010005), "a Control-C");
  EXPECT_STREQ(GetExceptionName(0xC000008C), "a Array Bounds Exceeded");
  EXPECT_STREQ(GetExceptionName(EXCEPTION_UNCAUGHT_CPP), "an Uncaught C++ Exception");
  // A code the table does not hold gets the general name.
  EXPECT_STREQ(GetExceptionName(0x40000015), "an Unknown exception type");
}

TEST(CrashReportTables, WindowsVersions) {
  // A row with code 0 is a version expected to be unknown, for which the function must return
  // FALSE. The builds sit on both sides of a limit, as 950 and 951 do for Windows 95 and its SP1.
  struct Case {
    DWORD platform, major, minor, build;
    const char* name;
    int code;
  } cases[] = {
      {1, 4, 0, 950, "Windows 95", 1},          {1, 4, 0, 951, "Windows 95 SP1", 2},
      {1, 4, 3, 1080, "Windows 95 SP1", 2},     {1, 4, 0, 1081, "Windows 95 OSR2", 3},
      {1, 4, 10, 1998, "Windows 98", 4},        {1, 4, 10, 2182, "Windows 98 SP1", 5},
      {1, 4, 10, 2183, "Windows 98 SE", 6},     {1, 4, 90, 3000, "Windows ME", 7},
      {2, 3, 51, 1057, "Windows NT 3.51", 101}, {2, 5, 1, 0x0A280A28, "Windows XP", 104},
      {2, 5, 2, 3790, "Windows 2003 Server", 105}, {3, 7, 0, 1, "Windows CE", 201},
      {2, 6, 1, 7601, "unknown Windows version", 0}, {1, 4, 0, 900, "unknown Windows version", 0},
  };
  for (const Case& c : cases) {
    OSVERSIONINFO info{};
    info.dwPlatformId = c.platform, info.dwMajorVersion = c.major, info.dwMinorVersion = c.minor;
    info.dwBuildNumber = c.build;
    char name[100], number[100];
    // Starts at a value no row expects, so a code left unset is noticed even where 0 is right.
    int code = -1;
    EXPECT_EQ(GetWindowsVersionTextOf(info, name, &code, number), c.code != 0);
    EXPECT_STREQ(name, c.name) << c.build;
    EXPECT_EQ(code, c.code) << c.name;
    // Only the low word of the build is printed: 0x0A280A28 gives 0x0A28, so the text is
    // "5.1.2600".
    EXPECT_EQ(std::string(number), std::to_string(c.major) + "." + std::to_string(c.minor) + "." +
                                       std::to_string(c.build & 0xFFFF));
  }
  char name[100], number[100];
  int code = -1;
  EXPECT_FALSE(GetWindowsVersionText(name, &code, number));
  EXPECT_STREQ(name, "unknown Windows version");
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::regex_match(std::string(number), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << number;
}

// DOS times count seconds in steps of two, so 9 is stored as 4 and comes back as 8, while 8 stays
// as it is. Their years start at 1980.
TEST(CrashReportTables, DosFileTimeKeepsEvenSeconds) {
  auto format = [](WORD year, WORD second) {
    SYSTEMTIME local{};
    local.wYear = year, local.wMonth = 3, local.wDay = 5, local.wHour = 14, local.wMinute = 7, local.wSecond = second;
    // The wall-clock time is converted to UTC first, and the expected text is the same local time
    // again.
    FILETIME ftLocal, ft;
    ::SystemTimeToFileTime(&local, &ftLocal);
    ::LocalFileTimeToFileTime(&ftLocal, &ft);
    // Filled beforehand, so that the empty result for 1979 shows the buffer was really cleared.
    char text[100] = "x";
    FormatDosFileTime(text, ft);
    return std::string(text);
  };
  EXPECT_EQ(format(2024, 9), "3/5/2024 14:07:08");
  EXPECT_EQ(format(2024, 8), "3/5/2024 14:07:08");
  EXPECT_EQ(format(1979, 8), "") << "before the DOS form's first year";
}
