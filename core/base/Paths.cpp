#include "core/base/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <mutex>

#include "core/base/Folders.h"
#include "core/securities/MarketType.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "platform/sys/sys.h"

namespace {

const char* const kSubFolders[] = {
    "Block\\",            "SaveDrawInfo\\",   "SaveGridInfo\\",     "SavePageInfo\\",
    "Setting\\",          "SelfDir\\",        "SelfMenu\\",         "SelfTemp\\",
    "DownloadDataTemp\\", "Default\\",        "InfoData\\",         "InfoData\\",
    "QQBasePath\\",       "Memo\\",           "FinancialData\\",    "html\\",
    "Keyboard\\",         "UserDefineIndex\\", "FenshiDat\\",       "InitDat\\",
    "XiaDan\\",
    "\xD0\xDE\xB8\xC4\xCA\xFD\xBE\xDD\\",  // 修改数据
    "\xB0\xE5\xBF\xE9\xD6\xB8\xCA\xFD\\",  // 板块指数
    "ExternDll\\",        "SplitDir\\",       "SplitRestoreDir\\",  "SplitSetting\\",
    "Block\\",            "Face\\",
};
static_assert(sizeof(kSubFolders) / sizeof(kSubFolders[0]) == PATH_FACE + 1);

std::mutex g_infoFolderLock;
CString g_strInfoFolder;  // worked out once; a change of the profile shows at the next start

CString InfoDataFolder() {
  std::lock_guard<std::mutex> lock(g_infoFolderLock);
  if (g_strInfoFolder.IsEmpty()) {
    const CString strProfile = GetAppDirectory() + "Setting\\ZindleStar.ini";
    CString strFolder = GetIniString("\xCA\xFD\xBE\xDD\xB6\xC1\xC8\xA1\xC2\xB7\xBE\xB6",  // 数据读取路径
                                     "\xB5\xB1\xC7\xB0\xC8\xB1\xCA\xA1\xD7\xCA\xD1\xB6\xCA\xFD\xBE\xDD"
                                     "\xC2\xB7\xBE\xB6",  // 当前缺省资讯数据路径
                                     "wsat", strProfile);
    CString s = GetAppDirectory() + "InfoData\\" + strFolder;
    if (s[s.GetLength() - 1] != '\\') s += '\\';
    g_strInfoFolder = s;
  }
  return g_strInfoFolder;
}

}  // namespace

CString GetPathOfType(UINT nType, WORD wMarketType) {
  if (nType == PATH_INFO_DATA_CURRENT) return InfoDataFolder();
  const UINT nRow = nType <= PATH_FACE ? nType : PATH_DEFAULT;
  CString strFolder = GetAppDirectory();
  if (nRow == PATH_BLOCK || nRow == PATH_MARKET_BLOCK) strFolder += GetMarketFolderPrefix(wMarketType);
  strFolder += kSubFolders[nRow];
  // A folder that cannot be made is not reported: the caller's file operation fails then.
  CreatePathFolders(strFolder, TRUE);
  if (nRow == PATH_USER_INDEX_FILE) strFolder += "UserDefineIndex.dat";
  return strFolder;
}

CString GetRunLogPath() {
  static const CString s_strPath = GetPathOfType(PATH_SETTING) + "runlog.dat";
  return s_strPath;
}

CString GetFilterMenuCfgPath() { return GetPathOfType(PATH_SETTING) + "FilterMenu.cfg"; }

void WriteRunLog(CString strText) {
  static std::mutex s_lock;
  const CString strPath = GetRunLogPath();
  time_t now = time(nullptr);
  struct tm t {};
  localtime_r(&now, &t);
  CString strLine;
  strLine.Format("%04d-%02d-%02d %02d:%02d:%02d\t%s\r\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                 t.tm_hour, t.tm_min, t.tm_sec, strText.GetString());

  std::lock_guard<std::mutex> lock(s_lock);
  const int fd = open(QMapPath(strPath, true).c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ssize_t nWritten = -1;
  if (fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > RUNLOG_MAX_SIZE && ftruncate(fd, 0) != 0) {
      // Not emptied: the line is still appended.
    }
    // One write per line, at the end (O_APPEND), so lines of other writers never mix in.
    nWritten = write(fd, strLine.GetString(), (size_t)strLine.GetLength());
    close(fd);
  }
  // A log on a full or read-only disk cannot take the line, which tells of that very failure
  // often enough: it goes to the standard error instead of nowhere.
  if (nWritten != (ssize_t)strLine.GetLength()) {
    [[maybe_unused]] const ssize_t nShown = write(STDERR_FILENO, strLine.GetString(), (size_t)strLine.GetLength());
  }
}

CString FormatErrorLine(LPCSTR pszModule, LPCSTR pszFile, int nLine, LPCSTR pszDescription) {
  CString s;
  s.Format("\xC4\xA3\xBF\xE9\xA3\xBA%s  \xCE\xC4\xBC\xFE\xA3\xBA%s \xD0\xD0\xA3\xBA%d \r\n\t\t\t"
           "\xC3\xE8\xCA\xF6\xA3\xBA%s",  // 模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s
           pszModule ? pszModule : "", pszFile ? pszFile : "", nLine, pszDescription ? pszDescription : "");
  return s;
}

void WriteErrorLine(LPCSTR pszModule, LPCSTR pszFile, int nLine, LPCSTR pszDescription) {
  WriteRunLog(FormatErrorLine(pszModule, pszFile, nLine, pszDescription));
}

void WriteStartupRunLog(LPCSTR pszProgram) {
  GetPathOfType(PATH_SETTING);  // the settings folder, made when missing
  CString s;
  s.Format("%s \xC6\xF4\xB6\xAF %s", pszProgram ? pszProgram : MODULE_QUELBO,  // 启动
           GetAppDirectory().GetString());
  WriteRunLog(s);
}
