/*
 * Fetches a small version file, compares its version with the program's own and acts on the
 * result. StartUpdateCheck notes the main window and starts a thread, whose InitInstance runs the
 * whole of RunUpdateCheck. A newer version leads to a question, the outside updater and an exit
 * command to the main window. Otherwise the shared UpdateCheckStarted flag decides: the first such
 * check may start the configuration updater silently, later ones tell the user that the version is
 * current.
 */
#include "app/startup/process/UpdateCheck.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/res/resource.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "frames/commands/FrameCommands.h"
#include "platform/sys/shell/Http.h"

#define TEXT_NEW_VERSION "\xB7\xA2\xCF\xD6\xD0\xC2\xB5\xC4\xBF\xCD\xBB\xA7\xB6\xCB\xB0\xE6\xB1\xBE\xA3\xAC\xCA\xC7\xB7\xF1\xC1\xA2\xBC\xB4\xB8\xFC\xD0\xC2\xA3\xBF"     // 发现新的客户端版本，是否立即更新？
#define TEXT_UP_TO_DATE "\xB5\xB1\xC7\xB0\xB0\xE6\xB1\xBE\xCA\xC7\xD7\xEE\xD0\xC2\xB0\xE6\xB1\xBE\xA3\xA1"   // 当前版本是最新版本！
#define TEXT_UPDATER_FAILED "\xC9\xFD\xBC\xB6\xB3\xCC\xD0\xF2\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xA3\xBA"  // 升级程序无法启动：

namespace {

constexpr char kDefaultVersionUrl[] = "http://update.quelbo.example/client/UpdateConfig.txt";
HWND s_hUpdateMainWnd = nullptr;

CString ProgramPath() {
  char szPath[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, szPath, sizeof szPath);
  return szPath;
}

// ReverseFind gives -1 when a separator is missing, so a bare file name comes back whole. In
// "C:\App\a.exe" the last one is at 6 and the name starts at 7.
CString FileNameOf(const CString& strPath) {
  const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
  return strPath.Mid(nSlash + 1);
}

// Keeps the closing separator, so a file name can be appended directly; a path without a folder
// gives an empty text.
CString FolderOf(const CString& strPath) {
  const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
  return strPath.Left(nSlash + 1);
}

}  // namespace

BOOL IsVersionBefore(LPCSTR pszLocal, LPCSTR pszRemote) {
  // The major version by value: "10.0" is newer than "7.05.10.50", which a comparison of the
  // texts alone would never offer.
  char* pLocalRest = nullptr;
  char* pRemoteRest = nullptr;
  const unsigned long nLocal = strtoul(pszLocal, &pLocalRest, 10);
  const unsigned long nRemote = strtoul(pszRemote, &pRemoteRest, 10);
  // strtoul leaves the end pointer at the start when it finds no digits, which tells a missing
  // number from a real 0.
  const bool bLocalNumber = pLocalRest != pszLocal, bRemoteNumber = pRemoteRest != pszRemote;
  if (bLocalNumber && bRemoteNumber && nLocal != nRemote) return nLocal < nRemote;
  if (bLocalNumber && bRemoteNumber) return strcmp(pLocalRest, pRemoteRest) < 0;
  // Reached when either text has no leading number. An empty remote version is never the later
  // one, so a version file without the entry offers no update.
  return _mbscmp(reinterpret_cast<const unsigned char*>(pszLocal), reinterpret_cast<const unsigned char*>(pszRemote)) < 0;
}

BOOL RunUpdateCheck(HWND hMain) {
  // 1-3
  const CString strProgram = ProgramPath();
  CString strLocal;
  if (!strLocal.LoadString(IDS_LOCAL_VERSION)) strLocal = "";
  const CString strSettings = GetPathOfType(PATH_SETTING);
  char szUrl[261] = "";
  ::GetPrivateProfileString("VersionInfo", "VerURL", kDefaultVersionUrl, szUrl, sizeof szUrl,
                            strSettings + "FilterMenu.cfg");
  CString strUrl = szUrl;
  ::DeleteUrlCacheEntry(strUrl);
  // An address without the placeholder is used unchanged.
  strUrl.Replace("#LocVersion#", strLocal);
  // 4, 5
  if (strUrl.IsEmpty()) return TRUE;
  const CString strVersionFile = strSettings + "UpdateConfig.ini";
  if (::URLDownloadToFile(nullptr, strUrl, strVersionFile, 0, nullptr) != S_OK) return FALSE;
  // 6, 7
  char szRemote[261] = "";
  ::GetPrivateProfileString("UPDATE", "Version", "", szRemote, sizeof szRemote, strVersionFile);
  if (IsVersionBefore(strLocal, szRemote)) {
    // Declining still returns TRUE, since FALSE is kept for a failed download.
    if (::MessageBox(nullptr, TEXT_NEW_VERSION, AfxGetAppName(), MB_OKCANCEL) != IDOK) return TRUE;
    const CString strUpdater = FolderOf(strProgram) + "Yendro.exe";
    const CString strParameters = "/" + FileNameOf(strProgram) + "/" + strLocal;
    const INT_PTR nResult = reinterpret_cast<INT_PTR>(
        ::ShellExecute(nullptr, "open", strUpdater, strParameters, nullptr, SW_SHOWNA));
    // ShellExecute reports success by a value above 32; anything up to 32 is an error code.
    if (nResult <= 32) {
      // The program stays: without the updater it would only end.
      CString strLine;
      strLine.Format(TEXT_UPDATER_FAILED "%s (%d)", static_cast<LPCSTR>(strUpdater), int(nResult));
      WriteQuelboError("UpdateProgram", __LINE__, strLine);
      return TRUE;
    }
    // The exit must not stop at its question.
    if (OptionItem* pItem = GetPublicData()->FindCommandEntry(26211)) pItem->defaultValue = "0";
    // Posted, not called, because the check normally runs on its own thread while the exit has to
    // run on the window's thread.
    if (hMain) ::PostMessage(hMain, WM_COMMAND, ID_APP_EXIT, 0);
    return TRUE;
  }
  // 8
  if (UpdateCheckStarted()) {
    ::MessageBox(nullptr, TEXT_UP_TO_DATE, AfxGetAppName(), MB_OK);
    return TRUE;
  }
  // 9: the automatic check after start-up.
  UpdateCheckStarted() = TRUE;
  // Sixteen bytes are enough: only whether the section holds an entry matters, and a cut-off
  // result is still above 0.
  char szSection[16] = "";
  if (::GetPrivateProfileSection("FileConfig", szSection, sizeof szSection, strVersionFile) > 0) {
    CString strFolder = FolderOf(strProgram);
    strFolder.TrimRight("/\\");
    ::ShellExecute(nullptr, "open", FolderOf(strProgram) + "Cobrix.exe", nullptr, strFolder, SW_SHOWNORMAL);
  }
  return TRUE;
}

IMPLEMENT_DYNCREATE(CUpdateProgramThread, CWinThread)

BOOL CUpdateProgramThread::InitInstance() {
  RunUpdateCheck(s_hUpdateMainWnd);
  // Nothing more happens on this thread: it ends with the check.
  return FALSE;
}

void StartUpdateCheck() {
  // Stored before the thread starts, because the thread reads it. While no main window exists it
  // stays null and the next call tries again.
  if (!s_hUpdateMainWnd) {
    CWnd* pMain = AfxGetMainWnd();
    s_hUpdateMainWnd = pMain ? pMain->GetSafeHwnd() : nullptr;
  }
  AfxBeginThread(RUNTIME_CLASS(CUpdateProgramThread), THREAD_PRIORITY_HIGHEST);
}
