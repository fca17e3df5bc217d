/*
 * Settles the root folders of the local store once per process from the profile or built-in
 * defaults, then composes file paths below them. A path grows from left to right: root and market
 * group (or the caller's folder), sub-folder by data type and period, security code, extension.
 * Folders are made while the path is built unless the caller only wants to read. The root getters
 * trigger the set-up themselves, so callers need no order of calls.
 */
#include "datastore/files/LocalDataPath.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/files/MarketGroupName.h"
#include "platform/platform.h"

namespace {

// Profile section and keys, GBK.
const char kSection[] = "\xCA\xFD\xBE\xDD\xB6\xC1\xC8\xA1\xC2\xB7\xBE\xB6";  // 数据读取路径
const char kKeyDataRoot[] = "\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD";            // 盘后数据
const char kKeyIntraday[] = "\xC5\xCC\xD6\xD0\xCA\xFD\xBE\xDD";            // 盘中数据
const char kKeyInfoData[] =                                                  // 当前缺省资讯数据路径
    "\xB5\xB1\xC7\xB0\xC8\xB1\xCA\xA1\xD7\xCA\xD1\xB6\xCA\xFD\xBE\xDD\xC2\xB7\xBE\xB6";

// The lock covers the filling. Once done is set the strings no longer change, so the getters read
// them after the lock is released.
struct LocalDataFolders {
  std::mutex lock;
  bool done = false;
  CString dataRoot;
  CString intraday;
  CString infoData;
};

// A market's thousands of data files share a few folders: once a folder is made, one look
// at its Linux path (no mapping of the name) tells that it is still there.
void MakeFoldersOnce(const CString& folder) {
  // The lock is not held during the disk calls, so two threads may both make a folder, and the
  // second merely stores its entry again. A failed creation is not remembered, and the next call
  // tries again. A folder deleted meanwhile fails the stat and is made anew.
  static std::mutex lock;
  static std::map<std::string, std::string> made;  // system path -> Linux path
  const std::string key(folder);
  std::string linuxPath;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = made.find(key);
    if (it != made.end()) linuxPath = it->second;
  }
  struct stat st;
  if (!linuxPath.empty() && stat(linuxPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  if (!CreatePathFolders(folder, TRUE)) return;
  std::lock_guard<std::mutex> guard(lock);
  made[key] = QMapPath(folder);
}

LocalDataFolders& Folders() {
  static LocalDataFolders folders;
  return folders;
}

// Whether the last character (not the trail byte of a GBK character) is a separator.
bool EndsWithSeparator(const CString& path) {
  const int n = path.GetLength();
  bool separator = false;
  for (int i = 0; i < n; ++i) {
    const BYTE c = static_cast<BYTE>(path[i]);
    // A GBK trail byte may be 0x5C, the code of the backslash. Skipping both bytes of a character
    // keeps a name ending in 0x81 0x5C from passing as one that ends in a separator.
    if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
      ++i;
      separator = false;
    } else {
      separator = c == '\\' || c == '/';
    }
  }
  return separator;
}

// An empty path stays empty: a lone backslash would hide from InitLocalDataFolders that the
// default is needed.
void AddBackslash(CString& path) {
  if (!path.IsEmpty() && !EndsWithSeparator(path)) path += '\\';
}

CString ProfilePath() { return GetPathOfType(PATH_SETTING, 0) + "ZindleStar.ini"; }

CString ReadProfileFolder(const CString& profile, const char* key) {
  char buffer[MAX_PATH * 2] = {};
  GetPrivateProfileString(kSection, key, "", buffer, sizeof buffer, profile);
  CString value(buffer);
  // An entry of blanks alone thus counts as empty too.
  value.Trim();
  // An empty entry is written back, so that the user finds the key to fill in.
  if (value.IsEmpty()) WritePrivateProfileString(kSection, key, "", profile);
  AddBackslash(value);
  return value;
}

struct SubFolder {
  const char* folder;     // null: no sub-folder
  const char* extension;  // null: no extension
  bool named = true;      // the file carries the code
};

// A null period counts as 0 and falls to the base period. For the 5-minute type the period is a
// number of 5-minute bars: 3 gives min15, 24 gives min120.
SubFolder SelectSubFolder(WORD type, const WORD* pPeriod) {
  const int period = pPeriod != nullptr ? *pPeriod : 0;
  switch (type) {
    case KLINE_DATA_DAY:
      switch (period) {
        case 7: return {"week\\", ".week"};
        case 30: return {"month\\", ".month"};
        case 90: return {"season\\", ".season"};
        case 360: return {"year\\", ".year"};
        default: return {"day\\", ".day"};
      }
    case KLINE_DATA_MIN5:
      switch (period) {
        case 3: return {"min15\\", ".15"};
        case 6: return {"min30\\", ".30"};
        case 12: return {"min60\\", ".60"};
        case 24: return {"min120\\", ".120"};
        default: return {"min\\", ".nmn"};
      }
    // Shares its extension with the 5-minute files, so only the folder keeps the two apart.
    case KLINE_DATA_MIN1: return {"min1\\", ".nmn"};
    case LOCAL_DATA_ANSWERS:
    case LOCAL_DATA_MASS: return {"OTHER\\", nullptr, false};
    case LOCAL_DATA_TREND:
    case LOCAL_DATA_TREND2: return {"tend\\", ".ten"};
    case LOCAL_DATA_TICKS: return {"TICK\\", ".tik"};
    case LOCAL_DATA_BSO: return {"tend\\", ".bso"};
    case LOCAL_DATA_FINANCE: return {"FINANCE\\", ".fin"};
    case LOCAL_DATA_BASE: return {"BASE\\", ".txt"};
    // Other types lie directly in the market or given folder, named by the bare code.
    default: return {nullptr, nullptr};
  }
}

// Files that lie in the data root itself, whatever the key and folder.
const char* RootFileName(WORD type) {
  switch (type) {
    case LOCAL_DATA_NOTICE: return "notice.txt";
    case LOCAL_DATA_SH_NEW: return "shNew.txt";
    case LOCAL_DATA_SZ_NEW: return "szNew.txt";
    case LOCAL_DATA_QL_NEW: return "qlNew.txt";
    case LOCAL_DATA_QS_NEW: return "qsNew.txt";
    case LOCAL_DATA_QT_NEW: return "qtNew.txt";
    default: return nullptr;
  }
}

}  // namespace

void InitLocalDataFolders() {
  LocalDataFolders& f = Folders();
  // Held to the end, so that a second thread arriving early waits for finished folders instead of
  // reading half-filled ones.
  std::lock_guard<std::mutex> guard(f.lock);
  if (f.done) return;
  const CString profile = ProfilePath();
  const CString app = GetAppDirectory();
  f.dataRoot = ReadProfileFolder(profile, kKeyDataRoot);
  f.intraday = ReadProfileFolder(profile, kKeyIntraday);
  // The default is held in memory only; the profile keeps its empty entry.
  if (f.dataRoot.IsEmpty()) f.dataRoot = app + "data\\";
  if (f.intraday.IsEmpty()) f.intraday = app + "LOND\\dat\\";
  CreatePathFolders(f.dataRoot + "qsinfo\\", TRUE);
  CreatePathFolders(f.dataRoot + "OTHER\\", TRUE);
  CreatePathFolders(f.intraday, TRUE);

  char buffer[MAX_PATH * 2] = {};
  // Unlike the two folders above, this value is appended to the info data path, and a missing key
  // is not written back.
  GetPrivateProfileString(kSection, kKeyInfoData, "wsat", buffer, sizeof buffer, profile);
  f.infoData = GetPathOfType(PATH_INFO_DATA, 0) + buffer;
  CreatePathFolders(f.infoData, TRUE);
  AddBackslash(f.infoData);
  f.done = true;
}

CString GetDataRootPath() {
  InitLocalDataFolders();
  return Folders().dataRoot;
}

CString GetIntradayDataPath() {
  InitLocalDataFolders();
  return Folders().intraday;
}

CString GetInfoDataPath() {
  InitLocalDataFolders();
  return Folders().infoData;
}

// For a day file of code 600000 the result is root, market group, then day\600000.day. The
// returned reference is the caller's own string.
CString& GetDataFilePath(CString& path, const StockKey* pKey, WORD wDataType, int nMode, CString strFolder,
                         const WORD* pPeriod) {
  const bool readOnly = (nMode & DATA_PATH_READ_ONLY) != 0;
  // The flag must go before the mode is compared: 0x102 becomes 2, DATA_PATH_SUBFOLDER.
  nMode &= ~DATA_PATH_READ_ONLY;
  const CString root = GetDataRootPath();
  if (const char* name = RootFileName(wDataType)) {
    path = root + name;
    return path;
  }
  // With neither key nor folder the path starts out empty and the result is relative.
  const bool givenFolder = !strFolder.IsEmpty() || pKey == nullptr;
  if (givenFolder) {
    path = strFolder;
  } else {
    char group[MAX_PATH] = {};
    GetMarketGroupName(static_cast<SHORT>(pKey->m_wMarketType), group, sizeof group);
    path = root + group + "\\";
  }
  const SubFolder sub = SelectSubFolder(wDataType, pPeriod);
  // A given folder gets the sub-folder only in DATA_PATH_SUBFOLDER mode; in the other modes the
  // file lies directly in it.
  if (sub.folder != nullptr && (nMode == DATA_PATH_SUBFOLDER || strFolder.IsEmpty())) {
    // Without a base folder the path is relative: nothing is made for it.
    const bool make = !path.IsEmpty() && !readOnly;
    path += sub.folder;
    if (make) MakeFoldersOnce(path);
  }
  // The path ends at the folder here, and the caller appends the file name.
  if (pKey == nullptr || !sub.named) return path;
  char code[7] = {};
  pKey->GetCodeText(code);
  const WORD type = pKey->m_wMarketType;
  // Keeps characters 3 to 6 of the code: 000001 becomes 0001.
  if (nMode == DATA_PATH_SHORT_SZ && type >= 0x1200 && type <= 0x120F)
    path += CString(code).Mid(2, 4);
  else
    path += code;
  // Blanks after a short code must go before the extension is added, or they would stay inside the
  // file name.
  path.TrimRight(' ');
  if (sub.extension != nullptr) path += sub.extension;
  return path;
}
