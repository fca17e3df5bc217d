/*
 * Turns an unhandled fault into a text report and then starts a separate reporter process.
 * InstallCrashGuard sets GuardFilter as the process's last filter, with a terminate handler that
 * flags uncaught C++ exceptions, and the filter passes the fault to WriteCrashReport. That opens
 * the log, lets the Log functions append their sections through CrashLogPrintf, and closes the log
 * before the reporter runs. The text buffer, its count, the file handle and the reporter start are
 * globals shared by these steps, so only one report may be in the making at a time.
 */
#include "app/startup/process/CrashReport.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/sys/process/KernelVersion.h"
#include "platform/sys/process/Memory.h"
#include "platform/sys/process/Version.h"

// TRUE says only that the process was created: nothing here waits for it or learns how it ends.
// Closing the two handles gives up this side's hold and leaves the reporter running.
BOOL StartReporterProcess(LPCSTR pszCommandLine, LPCSTR pszFolder) {
  STARTUPINFO si{};
  si.cb = sizeof si;
  // wShowWindow is ignored unless this flag is set.
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION pi{};
  // CreateProcess takes a writable command line, so the caller's constant text is copied first;
  // anything past 1199 characters is cut.
  char szCommandLine[1200];
  lstrcpyn(szCommandLine, pszCommandLine, sizeof szCommandLine);
  if (!::CreateProcess(nullptr, szCommandLine, nullptr, nullptr, FALSE, 0, nullptr, pszFolder, &si, &pi)) return FALSE;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return TRUE;
}

namespace {

#define CRASH_LOG_NAME "ERRORLOG.TXT"

// The report goes out through one fixed buffer: the filter runs in a process in an unknown
// state and takes nothing from the heap for its own text.
char g_crashLog[8192];
// Characters waiting in g_crashLog; the next piece is written at this index, over the terminating
// null of the last one.
int g_crashLogCount = 0;
// Open only while WriteCrashReport runs; at other times a flush finds no file and just drops the
// text.
HANDLE g_hCrashLogFile = INVALID_HANDLE_VALUE;

// The reporter start of the installed guard.
CrashReporterStarter g_pfnStartReporter = StartReporterProcess;

// The count goes back to 0 even without a file or after a failed write, because CrashLogPrintf
// relies on a flush to give it room again.
void FlushCrashLog() {
  if (g_crashLogCount > 0 && g_hCrashLogFile != INVALID_HANDLE_VALUE) {
    DWORD dwWritten = 0;
    ::WriteFile(g_hCrashLogFile, g_crashLog, DWORD(g_crashLogCount), &dwWritten, nullptr);
  }
  g_crashLogCount = 0;
}

void CrashLogPrintf(const char* pszFormat, ...) {
  if (g_crashLogCount > 7168) FlushCrashLog();
  va_list args;
  va_start(args, pszFormat);
  // Every piece is at most 1024 characters, so the buffer never runs over.
  const int n = vsnprintf(g_crashLog + g_crashLogCount, 1025, pszFormat, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have had, not what it stored. A text of 1500
  // characters is cut to 1024, so the count moves by 1024; a negative result, a format error,
  // leaves it where it was.
  if (n > 0) g_crashLogCount += n < 1024 ? n : 1024;
}

// The file name part of a path.
const char* CrashFileNamePart(const char* pszPath) {
  // The result points into the argument, which WriteCrashReport uses to overwrite the name in
  // place. "/opt/app/main" gives "main", a path without a separator comes back whole, and one that
  // ends in a separator gives "".
  const char* pszName = pszPath;
  for (const char* p = pszPath; *p; ++p)
    if (*p == '\\' || *p == '/') pszName = p + 1;
  return pszName;
}

// Reading through the system call makes a bad address come back as FALSE; a plain pointer read
// would raise a second fault inside the filter.
BOOL ReadOwnMemory(const void* pAddress, void* pBuffer, SIZE_T nSize) {
  return ::ReadProcessMemory(::GetCurrentProcess(), pAddress, pBuffer, nSize, nullptr);
}

void LogSystemInformation(const char* pszProgram) {
  // FormatDosFileTime expects a UTC file time and turns it into local time itself, so the local
  // clock is first taken back to UTC here. Without that step the time zone's offset would be
  // applied twice.
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  FILETIME ftLocal, ft;
  ::SystemTimeToFileTime(&st, &ftLocal);
  ::LocalFileTimeToFileTime(&ftLocal, &ft);
  char szTime[100];
  FormatDosFileTime(szTime, ft);
  CrashLogPrintf("Error occurred at %s.\r\n", szTime);

  char szUser[200] = "";
  // One less than the buffer, which leaves a byte for the terminating null.
  DWORD dwUser = 199;
  if (!::GetUserName(szUser, &dwUser)) lstrcpy(szUser, "Unknown");
  CrashLogPrintf("%s, run by %s.\r\n", pszProgram, szUser);

  char szName[100], szNumber[100];
  int nCode = 0;
  GetWindowsVersionText(szName, &nCode, szNumber);
  CrashLogPrintf("Operating system:  %s (%s).\r\n", szName, szNumber);

  SYSTEM_INFO si;
  ::GetSystemInfo(&si);
  CrashLogPrintf("%d processor(s), type %d.\r\n", int(si.dwNumberOfProcessors), int(si.dwProcessorType));

  MEMORYSTATUS ms{};
  ms.dwLength = sizeof ms;
  ::GlobalMemoryStatus(&ms);
  // Rounds up to whole mebibytes: 1 byte gives 1, 1048576 bytes give 1, and 1048577 bytes give 2.
  auto mebibytes = [](SIZE_T n) { return int((unsigned long long)(n + 0xFFFFF) >> 20); };
  CrashLogPrintf("%d%% memory in use.\r\n", int(ms.dwMemoryLoad));
  CrashLogPrintf("%d MBytes physical memory.\r\n", mebibytes(ms.dwTotalPhys));
  CrashLogPrintf("%d MBytes physical memory free.\r\n", mebibytes(ms.dwAvailPhys));
  CrashLogPrintf("%d MBytes paging file.\r\n", mebibytes(ms.dwTotalPageFile));
  CrashLogPrintf("%d MBytes paging file free.\r\n", mebibytes(ms.dwAvailPageFile));
  CrashLogPrintf("%d MBytes user address space.\r\n", mebibytes(ms.dwTotalVirtual));
  CrashLogPrintf("%d MBytes user address space free.\r\n", mebibytes(ms.dwAvailVirtual));
}

void LogRegisters(const CONTEXT& c) {
  CrashLogPrintf("\r\n");
  CrashLogPrintf("Context:\r\n");
  CrashLogPrintf("EDI:    0x%08x  ESI: 0x%08x  EAX:   0x%08x\r\n", c.Edi, c.Esi, c.Eax);
  CrashLogPrintf("EBX:    0x%08x  ECX: 0x%08x  EDX:   0x%08x\r\n", c.Ebx, c.Ecx, c.Edx);
  CrashLogPrintf("EIP:    0x%08x  EBP: 0x%08x  SegCs: 0x%08x\r\n", c.Eip, c.Ebp, c.SegCs);
  CrashLogPrintf("EFlags: 0x%08x  ESP: 0x%08x  SegSs: 0x%08x\r\n", c.EFlags, c.Esp, c.SegSs);
}

// Each byte is read by itself, so an unreadable page costs only its own bytes. With the
// instruction 6 bytes before such a page, 6 values are followed by 10 error texts.
void LogInstructionBytes(uintptr_t nCode) {
  CrashLogPrintf("\r\nBytes at CS:EIP:\r\n");
  for (uintptr_t i = 0; i < 16; ++i) {
    BYTE b = 0;
    if (ReadOwnMemory(reinterpret_cast<const void*>(nCode + i), &b, 1))
      CrashLogPrintf("%02x ", b);
    else
      CrashLogPrintf("write log error ");
  }
}

// The stack from the stack pointer up to its top, at most 12288 bytes, in lines of four
// 32-bit words with their text. Addresses are written whole: on this system they are wider
// than eight digits.
void LogStack(uintptr_t nStack) {
  CrashLogPrintf("\r\n\r\nStack:\r\n");
  // A stack pointer at the very top of the address space has no room above it.
  uintptr_t nEnd = nStack + 12288 > nStack ? nStack + 12288 : UINTPTR_MAX;
  MEMORY_BASIC_INFORMATION mbi;
  // The dump stops at the end of the region that holds the stack pointer. With the pointer at
  // 0x7000F000 and the region's top at 0x70010000, 4096 bytes remain, which makes 256 lines
  // instead of the full 768. When the query fails, the 12288-byte limit stands and the checked
  // reads below end the dump.
  if (::VirtualQuery(reinterpret_cast<LPCVOID>(nStack), &mbi, sizeof mbi) && mbi.State == MEM_COMMIT) {
    const uintptr_t nTop = uintptr_t(mbi.BaseAddress) + mbi.RegionSize;
    if (nTop < nEnd) nEnd = nTop;
  }
  // The second condition ends the loop when adding 16 wraps past the top of the address space;
  // nLine would then be small and still below nEnd.
  for (uintptr_t nLine = nStack; nLine < nEnd && nLine >= nStack; nLine += 16) {
    DWORD words[4];
    int nWords = 0;
    // Only whole words inside the limit are taken: with 10 bytes left, two words are read and the
    // last 2 bytes are dropped. Comparing the remaining distance, not nLine plus an offset, keeps
    // the test free of overflow.
    while (nWords < 4 && nEnd - nLine >= uintptr_t(4 * (nWords + 1))) {
      // One failed read ends the whole dump, and the words already read for this line are not
      // printed.
      if (!ReadOwnMemory(reinterpret_cast<const void*>(nLine + 4 * nWords), &words[nWords], 4)) {
        CrashLogPrintf("Exception encountered during stack dump.\r\n");
        return;
      }
      ++nWords;
    }
    if (nWords == 0) break;
    CrashLogPrintf("0x%08llx: ", (unsigned long long)nLine);
    // A missing word is filled with nine blanks, the width of "%08x ", so the text column stays
    // aligned on a short last line.
    for (int i = 0; i < 4; ++i) {
      if (i < nWords) CrashLogPrintf("%08x ", words[i]);
      else CrashLogPrintf("         ");
    }
    char szText[17];
    int n = 0;
    for (int i = 0; i < nWords; ++i)
      for (int k = 0; k < 4; ++k) {
        // The lowest byte comes first, which is the order in memory on a little-endian processor:
        // the word 0x44434241 reads "ABCD". Anything outside printable ASCII becomes a dot, so no
        // control character reaches the log.
        const unsigned char ch = (unsigned char)(words[i] >> (8 * k));
        szText[n++] = ch >= 32 && ch <= 126 ? char(ch) : '.';
      }
    szText[n] = 0;
    CrashLogPrintf("%s\r\n", szText);
  }
  CrashLogPrintf("\r\n");
}

// FALSE means that nothing was logged, because the mapping has no file name or is no ELF image;
// LogModules then keeps the module number for the next one.
BOOL LogModuleInfo(const BYTE* pBase, SIZE_T nImageSize, int nModule) {
  char szPath[MAX_PATH * 2] = "";
  if (!::GetMappedFileName(::GetCurrentProcess(), const_cast<BYTE*>(pBase), szPath, sizeof szPath)) return FALSE;
  // A program or library image starts with the ELF mark.
  char magic[4];
  // The mark is split into two literals because E is a hexadecimal digit and would otherwise be
  // read as part of the \x7f escape.
  if (!ReadOwnMemory(pBase, magic, 4) || memcmp(magic,
                                                "\x7f"
                                                "ELF",
                                                4) != 0)
    return FALSE;

  // Size and time keep these defaults when the file cannot be opened, for instance after it was
  // deleted while still mapped; the module is logged all the same.
  DWORD dwFileSize = 0;
  char szTime[100] = "";
  HANDLE hFile =
      ::CreateFile(szPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile != INVALID_HANDLE_VALUE) {
    dwFileSize = ::GetFileSize(hFile, nullptr);
    FILETIME ftWrite;
    if (::GetFileTime(hFile, nullptr, nullptr, &ftWrite)) FormatDosFileTime(szTime, ftWrite);
    ::CloseHandle(hFile);
  }
  CFileVersionReader version(szPath);
  WORD fileVersion[4], productVersion[4];
  version.GetFileVersion(fileVersion);
  version.GetProductVersion(productVersion);

  CrashLogPrintf("Module %d\r\n", nModule);
  CrashLogPrintf("%s\r\n", szPath);
  CrashLogPrintf("Image Base: 0x%08llx  Image Size: 0x%08x\r\n", (unsigned long long)(uintptr_t)pBase,
                 unsigned(nImageSize));
  // The image format keeps neither a checksum nor a link time.
  CrashLogPrintf("Checksum:   0x%08x  Time Stamp: 0x%08x\r\n", 0u, 0u);
  CrashLogPrintf("File Size:  %-10d  File Time:  %s\r\n", int(dwFileSize), szTime);
  CrashLogPrintf("Version Information:\r\n");
  CrashLogPrintf("   Company:    %s\r\n", version.GetCompanyName());
  CrashLogPrintf("   Product:    %s\r\n", version.GetProductName());
  CrashLogPrintf("   FileDesc:   %s\r\n", version.GetFileDescription());
  CrashLogPrintf("   FileVer:    %d.%d.%d.%d\r\n", fileVersion[0], fileVersion[1], fileVersion[2], fileVersion[3]);
  CrashLogPrintf("   ProdVer:    %d.%d.%d.%d\r\n", productVersion[0], productVersion[1], productVersion[2],
                 productVersion[3]);
  CrashLogPrintf("\r\n");
  return TRUE;
}

// Every loaded image of the address space, region by region: each allocation is reported
// once, with the size of all its regions.
void LogModules() {
  uintptr_t nAddress = 0, nLastBase = 0;
  int nModule = 1;
  MEMORY_BASIC_INFORMATION mbi;
  while (::VirtualQuery(reinterpret_cast<LPCVOID>(nAddress), &mbi, sizeof mbi)) {
    const uintptr_t nBase = uintptr_t(mbi.AllocationBase);
    // The walk climbs through the addresses, so a base above the last one marks a new allocation;
    // further regions of the same image have an equal base and are passed over.
    if (mbi.State == MEM_COMMIT && mbi.Type == MEM_IMAGE && nBase > nLastBase) {
      // Recorded before LogModuleInfo is asked, so a mapping it turns down is not tried again at
      // its next region.
      nLastBase = nBase;
      SIZE_T nImageSize = 0;
      MEMORY_BASIC_INFORMATION part;
      // Adds up the regions from the base for as long as they belong to the same allocation.
      // Regions of 0x1000, 0x5000 and 0x2000 bytes give an image size of 0x8000. A region of size
      // 0 ends the sum, since the address would no longer advance.
      for (uintptr_t p = nBase; ::VirtualQuery(reinterpret_cast<LPCVOID>(p), &part, sizeof part) &&
                                uintptr_t(part.AllocationBase) == nBase && part.RegionSize;
           p = uintptr_t(part.BaseAddress) + part.RegionSize)
        nImageSize += part.RegionSize;
      if (LogModuleInfo(reinterpret_cast<const BYTE*>(nBase), nImageSize, nModule)) ++nModule;
    }
    // A region of size 0 is stepped over by 64 KiB, so the walk still moves on.
    const uintptr_t nNext = uintptr_t(mbi.BaseAddress) + (mbi.RegionSize ? mbi.RegionSize : 0x10000);
    if (nNext <= nAddress) break;  // the top of the address space
    nAddress = nNext;
  }
}

// Set by the terminate handler just before it aborts, and read by GuardFilter to tell that abort
// from one with another cause.
std::atomic<bool> g_bUncaughtException{false};

// Where a guarded entry's process learns that the fault was a language exception nobody
// caught (the run time aborts the process for it).
LONG WINAPI GuardFilter(EXCEPTION_POINTERS* pExceptionInfo) {
  // The code is changed in a copy, so a handler that gets the exception after this filter still
  // sees the original record.
  EXCEPTION_RECORD record = *pExceptionInfo->ExceptionRecord;
  EXCEPTION_POINTERS pointers = {&record, pExceptionInfo->ContextRecord};
  if (record.ExceptionCode == STATUS_FATAL_APP_EXIT && g_bUncaughtException)
    record.ExceptionCode = EXCEPTION_UNCAUGHT_CPP;
  // The result is 1 only when the report was written and the reporter started. On 0 the process is
  // not ended here, and the exception goes on to the system's default handling.
  if (WriteCrashReport(&pointers, "ExceptionAttacher - AfxWinMain", TRUE, 1) == 1) {
    // The guard's handler: the program ends at once, without the framework's termination.
    ::TerminateProcess(::GetCurrentProcess(), 0);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

LPCSTR GetExceptionName(DWORD dwCode) {
  static const struct {
    DWORD dwCode;
    const char* pszName;
  } kNames[] = {
      {0x40010005, "a Control-C"},
      {0x40010008, "a Control-Break"},
      {0x80000002, "a Datatype Misalignment"},
      {0x80000003, "a Breakpoint"},
      {0xC0000005, "an Access Violation"},
      {0xC0000006, "an In Page Error"},
      {0xC0000017, "a No Memory"},
      {0xC000001D, "an Illegal Instruction"},
      {0xC0000025, "a Noncontinuable Exception"},
      {0xC0000026, "an Invalid Disposition"},
      {0xC000008C, "a Array Bounds Exceeded"},
      {0xC000008D, "a Float Denormal Operand"},
      {0xC000008E, "a Float Divide by Zero"},
      {0xC000008F, "a Float Inexact Result"},
      {0xC0000090, "a Float Invalid Operation"},
      {0xC0000091, "a Float Overflow"},
      {0xC0000092, "a Float Stack Check"},
      {0xC0000093, "a Float Underflow"},
      {0xC0000094, "an Integer Divide by Zero"},
      {0xC0000095, "an Integer Overflow"},
      {0xC0000096, "a Privileged Instruction"},
      {0xC00000FD, "a Stack Overflow"},
      {0xC0000142, "a DLL Initialization Failed"},
      {EXCEPTION_UNCAUGHT_CPP, "an Uncaught C++ Exception"},
  };
  // The texts are string literals, so the caller may keep the pointer and must not free it.
  for (const auto& entry : kNames)
    if (entry.dwCode == dwCode) return entry.pszName;
  return "an Unknown exception type";
}

// pszName needs room for 24 characters, the length of the "unknown" text with its null, and
// pszNumber for 28. Both are written whether or not a name matches; only pnCode may be null.
BOOL GetWindowsVersionTextOf(const OSVERSIONINFO& info, LPSTR pszName, int* pnCode, LPSTR pszNumber) {
  // Windows 95, 98 and ME repeat the version in the build's high word. A build of 0x040A07CE is
  // masked to 0x07CE, or 1998, which with version 4.10 gives "4.10.1998", "Windows 98" and code 4.
  const DWORD dwMajor = info.dwMajorVersion, dwMinor = info.dwMinorVersion, dwBuild = info.dwBuildNumber & 0xFFFF;
  sprintf(pszNumber, "%u.%u.%u", dwMajor, dwMinor, dwBuild);
  const char* pszFound = nullptr;
  // Codes 1 to 7 stand for the Windows 95 line, 101 to 105 for the NT line and 201 for Windows CE;
  // 0 means no match.
  int nCode = 0;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && dwMajor == 4) {
    if (dwMinor < 10) {
      if (dwBuild == 950)
        pszFound = "Windows 95", nCode = 1;
      else if (dwBuild > 950 && dwBuild <= 1080)
        pszFound = "Windows 95 SP1", nCode = 2;
      else if (dwBuild > 1080)
        pszFound = "Windows 95 OSR2", nCode = 3;
    } else if (dwMinor == 10) {
      if (dwBuild == 1998)
        pszFound = "Windows 98", nCode = 4;
      else if (dwBuild > 1998 && dwBuild < 2183)
        pszFound = "Windows 98 SP1", nCode = 5;
      else if (dwBuild >= 2183)
        pszFound = "Windows 98 SE", nCode = 6;
    } else if (dwMinor == 90) {
      pszFound = "Windows ME", nCode = 7;
    }
  } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (dwMajor == 3 && dwMinor == 51)
      pszFound = "Windows NT 3.51", nCode = 101;
    else if (dwMajor == 4 && dwMinor == 0)
      pszFound = "Windows NT 4", nCode = 102;
    else if (dwMajor == 5 && dwMinor == 0)
      pszFound = "Windows 2000", nCode = 103;
    else if (dwMajor == 5 && dwMinor == 1)
      pszFound = "Windows XP", nCode = 104;
    else if (dwMajor == 5 && dwMinor == 2)
      pszFound = "Windows 2003 Server", nCode = 105;
  } else if (info.dwPlatformId == 3) {
    pszFound = "Windows CE", nCode = 201;
  }
  lstrcpy(pszName, pszFound ? pszFound : "unknown Windows version");
  if (pnCode) *pnCode = nCode;
  return pszFound != nullptr;
}

BOOL GetWindowsVersionText(LPSTR pszName, int* pnCode, LPSTR pszNumber) {
  // The layer answers the version the system was written for; the report names the real one.
  OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof info;
  QGetKernelVersion(&info.dwMajorVersion, &info.dwMinorVersion, &info.dwBuildNumber);
  // No branch of GetWindowsVersionTextOf accepts this platform, so a kernel 5.1 is not reported as
  // Windows XP. The number is formatted before the matching and still comes out.
  info.dwPlatformId = 0xFFFFFFFFu;  // no Windows platform
  return GetWindowsVersionTextOf(info, pszName, pnCode, pszNumber);
}

void FormatDosFileTime(LPSTR pszBuffer, const FILETIME& fileTime) {
  // Cleared first, so each early return below leaves an empty string.
  pszBuffer[0] = 0;
  FILETIME ftLocal;
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&fileTime, &ftLocal) || !::FileTimeToSystemTime(&ftLocal, &st)) return;
  // The DOS form keeps the years 1980 to 2107 and two-second steps.
  if (st.wYear < 1980 || st.wYear > 2107) return;
  // Integer division drops the odd second, so 59 is shown as 58. The longest text takes 20
  // characters with its null.
  sprintf(pszBuffer, "%d/%d/%d %02d:%02d:%02d", st.wMonth, st.wDay, st.wYear, st.wHour, st.wMinute, st.wSecond / 2 * 2);
}

CFileVersionReader::CFileVersionReader(LPCSTR pszPath) {
  // The version block lives in a buffer of the reader's own: no heap in the crash filter.
  static char s_block[16384];
  DWORD dwHandle = 0;
  const DWORD dwSize = pszPath ? ::GetFileVersionInfoSize(pszPath, &dwHandle) : 0;
  // A file without a version block, or with one larger than the buffer, keeps the empty texts and
  // zero numbers set in the class.
  if (dwSize == 0 || dwSize > sizeof s_block || !::GetFileVersionInfo(pszPath, dwHandle, dwSize, s_block)) return;
  VS_FIXEDFILEINFO* pFixed = nullptr;
  UINT nLength = 0;
  if (::VerQueryValue(s_block, "\\", reinterpret_cast<LPVOID*>(&pFixed), &nLength) && pFixed &&
      nLength >= sizeof(VS_FIXEDFILEINFO)) {
    m_dwFileMS = pFixed->dwFileVersionMS, m_dwFileLS = pFixed->dwFileVersionLS;
    m_dwProductMS = pFixed->dwProductVersionMS, m_dwProductLS = pFixed->dwProductVersionLS;
  }
  WORD* pTranslation = nullptr;
  // The texts are filed under a language and code page pair of two 16-bit values, hence at least 4
  // bytes. Without a pair no text can be looked up, but the numbers read above remain.
  if (!::VerQueryValue(s_block, "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&pTranslation), &nLength) ||
      !pTranslation || nLength < 4)
    return;
  // Builds a query such as "\StringFileInfo\040904b0\CompanyName" for the pair 0x0409, 0x04b0. The
  // value is copied out because the next reader overwrites the shared block; 200 is the size of
  // each target array, and a missing text leaves its target empty.
  auto text = [&](const char* pszKey, char* pszOut) {
    char szQuery[100];
    sprintf(szQuery, "\\StringFileInfo\\%04x%04x\\%s", pTranslation[0], pTranslation[1], pszKey);
    char* pszValue = nullptr;
    UINT nChars = 0;
    if (::VerQueryValue(s_block, szQuery, reinterpret_cast<LPVOID*>(&pszValue), &nChars) && pszValue)
      lstrcpyn(pszOut, pszValue, 200);
  };
  text("CompanyName", m_szCompany);
  text("ProductName", m_szProduct);
  text("FileDescription", m_szDescription);
}

// Each 32-bit half carries two numbers, the high word first: 0x00050001 and 0x0A280000 give
// 5.1.2600.0. The caller provides room for four values.
void CFileVersionReader::GetFileVersion(WORD* pwVersion) const {
  pwVersion[0] = HIWORD(m_dwFileMS), pwVersion[1] = LOWORD(m_dwFileMS);
  pwVersion[2] = HIWORD(m_dwFileLS), pwVersion[3] = LOWORD(m_dwFileLS);
}

void CFileVersionReader::GetProductVersion(WORD* pwVersion) const {
  pwVersion[0] = HIWORD(m_dwProductMS), pwVersion[1] = LOWORD(m_dwProductMS);
  pwVersion[2] = HIWORD(m_dwProductLS), pwVersion[3] = LOWORD(m_dwProductLS);
}

int WriteCrashReport(EXCEPTION_POINTERS* pExceptionInfo, LPCSTR pszWhere, BOOL bStartReporter, int nResult) {
  char szProgram[520];
  if (!::GetModuleFileName(nullptr, szProgram, 518)) lstrcpy(szProgram, "Unknown");
  char szFolder[MAX_PATH + 1] = "";
  // Returns 0 on failure and the size it would need when the buffer is too small, so both cases
  // are ruled out before the file is created.
  const DWORD dwFolder = ::GetCurrentDirectory(MAX_PATH, szFolder);
  char szLogPath[MAX_PATH + 20];
  sprintf(szLogPath, "%s\\%s", szFolder, CRASH_LOG_NAME);
  // A current folder that cannot be named (removed, too long) would put the report elsewhere.
  g_hCrashLogFile = dwFolder == 0 || dwFolder >= MAX_PATH
                        ? INVALID_HANDLE_VALUE
                        : ::CreateFile(szLogPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (g_hCrashLogFile == INVALID_HANDLE_VALUE) {
    ::OutputDebugString("Error creating exception report\r\n");
    return 0;
  }
  g_crashLogCount = 0;

  const EXCEPTION_RECORD& record = *pExceptionInfo->ExceptionRecord;
  const CONTEXT& context = *pExceptionInfo->ContextRecord;
  // The module is the file mapped at the faulting address. A jump into unmapped memory or
  // generated code has no such file, and the name stays "Unknown".
  char szModule[MAX_PATH * 2] = "Unknown";
  MEMORY_BASIC_INFORMATION mbi;
  char szModulePath[MAX_PATH * 2];
  if (::VirtualQuery(record.ExceptionAddress, &mbi, sizeof mbi) && mbi.AllocationBase &&
      ::GetMappedFileName(::GetCurrentProcess(), mbi.AllocationBase, szModulePath, sizeof szModulePath))
    lstrcpyn(szModule, CrashFileNamePart(szModulePath), sizeof szModule);

  CrashLogPrintf("%s caused %s (0x%08x) \r\nin module %s at %04x:%08x.\r\n\r\n", szProgram,
                 GetExceptionName(record.ExceptionCode), record.ExceptionCode, szModule, context.SegCs,
                 unsigned(uintptr_t(record.ExceptionAddress)));
  CrashLogPrintf("Exception handler called in %s.\r\n", pszWhere);
  LogSystemInformation(szProgram);
  // The first parameter is 0 for a read and the second holds the address that was touched; neither
  // may be used when the record carries fewer than two.
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    CrashLogPrintf("%s location %08x caused an access violation.\r\n",
                   record.ExceptionInformation[0] ? "Write to" : "Read from", unsigned(record.ExceptionInformation[1]));
  }
  LogRegisters(context);
  // The 64-bit register is used when the context fills it, otherwise the 32-bit one; LogStack gets
  // its address the same way.
  LogInstructionBytes(uintptr_t(context.Rip ? context.Rip : context.Eip));
  LogStack(uintptr_t(context.Rsp ? context.Rsp : context.Esp));
  LogModules();
  CrashLogPrintf("\r\n===== [end of %s] =====\r\n", CRASH_LOG_NAME);
  // The last pieces still sit in the buffer, so the flush must come before the handle is closed.
  // The file was opened without sharing, so it must be closed before the reporter starts and wants
  // to read it.
  FlushCrashLog();
  ::CloseHandle(g_hCrashLogFile);
  g_hCrashLogFile = INVALID_HANDLE_VALUE;

  if (!bStartReporter) return nResult;
  // The reporter beside the program, started in the folder that holds the report.
  char szReporter[600];
  // Only the file name is replaced: "C:\App\Main.exe" becomes "C:\App\Reporter.exe". At most 518
  // characters of path plus the new name fit the 600.
  lstrcpyn(szReporter, szProgram, sizeof szReporter);
  lstrcpy(const_cast<char*>(CrashFileNamePart(szReporter)), "Reporter.exe");
  char szCommandLine[1200];
  snprintf(szCommandLine, sizeof szCommandLine, "%s \"%s\"", szReporter, CrashFileNamePart(szProgram));
  return g_pfnStartReporter(szCommandLine, szFolder) ? nResult : 0;
}

LPTOP_LEVEL_EXCEPTION_FILTER InstallCrashGuard(CrashReporterStarter pfnStartReporter) {
  // Set before the filter is in place, since a fault may call it from then on; null selects the
  // program's own start.
  g_pfnStartReporter = pfnStartReporter ? pfnStartReporter : StartReporterProcess;
  std::set_terminate([] {
    g_bUncaughtException = true;
    std::abort();
  });
  return ::SetUnhandledExceptionFilter(GuardFilter);
}

int GuardedWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  // After a fault whose report succeeds, GuardFilter ends the process and control does not come
  // back here. The earlier filter is restored only when AfxWinMain returns normally.
  LPTOP_LEVEL_EXCEPTION_FILTER pfnPrevious = InstallCrashGuard();
  const int nResult = AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
  ::SetUnhandledExceptionFilter(pfnPrevious);
  return nResult;
}
