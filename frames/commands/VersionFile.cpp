/*
 * Builds a profile-style file with one section per program or library found in a folder.
 * MakeVersionFile settles the folder, starts the file with a header text, and calls
 * CollectFileVersions once for programs and once for libraries. That call filters the directory
 * through Matches and asks VersionOf for each version. The collected entries are then written as
 * profile keys, so the header has to be on disk before the first key.
 */
#include "frames/commands/VersionFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/res/resource.h"
#include "core/base/Paths.h"
#include "frames/KPChildFrame.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/process/Version.h"

namespace fs = std::filesystem;

namespace {

#define TEXT_FILE_MADE "\xCE\xC4\xBC\xFE\xB2\xFA\xC9\xFA\xB3\xC9\xB9\xA6\x3A\x20"  // 文件产生成功:

// Version resources live in the modules of this process: the running program and the
// libraries it has loaded. Other files are not loaded to be asked (that would run their code).
CString VersionOf(const CString& strPath) {
  char szProgram[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, szProgram, sizeof szProgram);
  // GetModuleHandle finds only modules already loaded and loads nothing itself; a file that is
  // neither loaded nor the running program gets an empty version.
  if (QMapPath(strPath) != QMapPath(szProgram) && !::GetModuleHandle(strPath)) return CString();
  DWORD dwHandle = 0;
  const DWORD dwSize = ::GetFileVersionInfoSize(strPath, &dwHandle);
  if (!dwSize) return CString();
  std::vector<BYTE> block(dwSize);
  if (!::GetFileVersionInfo(strPath, dwHandle, dwSize, block.data())) return CString();
  VS_FIXEDFILEINFO* pInfo = nullptr;
  UINT nLength = 0;
  // pInfo points into block, so it is valid only while block lives.
  if (!::VerQueryValue(block.data(), "\\", reinterpret_cast<LPVOID*>(&pInfo), &nLength) || !pInfo) return CString();
  CString strVersion;
  strVersion.Format("%u.%u.%u.%u", HIWORD(pInfo->dwFileVersionMS), LOWORD(pInfo->dwFileVersionMS),
                    HIWORD(pInfo->dwFileVersionLS), LOWORD(pInfo->dwFileVersionLS));
  return strVersion;
}

// Programs here carry no ".exe" and libraries are ".so": the patterns stand for both forms.
bool Matches(const fs::directory_entry& entry, const std::string& pattern) {
  std::string name = entry.path().filename().string();
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // The ".so." search also accepts versioned names such as "libx.so.1".
  const bool bLibrary = lower.size() > 4 && (lower.ends_with(".dll") || lower.ends_with(".so") ||
                                             lower.find(".so.") != std::string::npos);
  if (pattern == "*.dll") return bLibrary;
  if (pattern != "*.exe") return false;
  if (lower.ends_with(".exe")) return true;
  struct stat st {};
  // Without ".exe", a program needs the owner's execute bit and a name with no dot: "tool" can
  // pass, "run.sh" cannot.
  return !bLibrary && ::stat(entry.path().c_str(), &st) == 0 && (st.st_mode & S_IXUSR) && lower.find('.') == std::string::npos;
}

}  // namespace

void CollectFileVersions(std::vector<FileVersionEntry>& list, LPCSTR pszFolder, LPCSTR pszPattern) {
  std::error_code error;
  std::vector<fs::directory_entry> files;
  // With the error code overload, a missing folder yields no entries instead of an exception.
  for (const auto& entry : fs::directory_iterator(QMapPath(pszFolder), error))
    if (entry.is_regular_file(error) && Matches(entry, pszPattern)) files.push_back(entry);
  // Directory order is unspecified; sorting by path keeps the output stable.
  std::sort(files.begin(), files.end());
  for (const auto& entry : files) {
    FileVersionEntry item;
    item.strName = entry.path().filename().string().c_str();
    // The name is appended directly, so pszFolder must end with a separator.
    item.strVersion = VersionOf(CString(pszFolder) + item.strName);
    list.push_back(item);
  }
}

BOOL MakeVersionFile(BOOL bShow, LPCSTR pszFolder) {
  CString strFolder = pszFolder ? pszFolder : "";
  if (strFolder.IsEmpty()) {
    char szProgram[MAX_PATH] = "";
    ::GetModuleFileName(nullptr, szProgram, sizeof szProgram);
    strFolder = szProgram;
    // Keeps the trailing separator: "/opt/app/prog" becomes "/opt/app/".
    strFolder = strFolder.Left(std::max(strFolder.ReverseFind('/'), strFolder.ReverseFind('\\')) + 1);
  }
  const CString strFile = GetPathOfType(PATH_SETTING) + "HqVersion.dat";
  CString strHeader;
  strHeader.LoadString(IDS_VERSION_FILE_HEADER);
  CFile file;
  // modeCreate empties an existing file, so sections of files since removed do not linger.
  if (file.Open(strFile, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)) {
    file.Write(static_cast<LPCSTR>(strHeader), UINT(strHeader.GetLength()));
    file.Close();
  }
  CString strBase;
  strBase.LoadString(IDS_DOWNLOAD_BASE);
  // Cuts after the last slash, so a file name can be appended.
  strBase = strBase.Left(strBase.ReverseFind('/') + 1);
  std::vector<FileVersionEntry> files;
  CollectFileVersions(files, strFolder, "*.exe");
  CollectFileVersions(files, strFolder, "*.dll");
  for (const FileVersionEntry& entry : files) {
    ::WritePrivateProfileString(entry.strName, "version", entry.strVersion, strFile);
    ::WritePrivateProfileString(entry.strName, "HTTP", strBase + entry.strName, strFile);
    ::WritePrivateProfileString(entry.strName, "TCP", entry.strName, strFile);
  }
  if (bShow) ::MessageBox(nullptr, TEXT_FILE_MADE + strFile, AfxGetAppName(), MB_OK);
  return TRUE;
}

void CKPChildFrame::OnMakeVersionFile() { MakeVersionFile(TRUE); }
