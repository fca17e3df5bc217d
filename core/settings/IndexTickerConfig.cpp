#include "core/settings/IndexTickerConfig.h"

#include "core/base/Paths.h"
#include "core/files/ArchiveFileHeader.h"

IndexTickerConfig* g_pIndexTickerConfig = nullptr;

namespace {

// "指数状态条" and its four show keys.
constexpr char kTickerSection[] = "\xd6\xb8\xca\xfd\xd7\xb4\xcc\xac\xcc\xf5";
constexpr const char* kShowKeys[TICKER_POSITIONS] = {
    "\xca\xc7\xb7\xf1\xcf\xd4\xca\xbe\xb5\xda\xd2\xbb\xb8\xf6\xd6\xb8\xca\xfd",  // 是否显示第一个指数
    "\xca\xc7\xb7\xf1\xcf\xd4\xca\xbe\xb5\xda\xb6\xfe\xb8\xf6\xd6\xb8\xca\xfd",  // 是否显示第二个指数
    "\xca\xc7\xb7\xf1\xcf\xd4\xca\xbe\xb5\xda\xc8\xfd\xb8\xf6\xd6\xb8\xca\xfd",  // 是否显示第三个指数
    "\xca\xc7\xb7\xf1\xcf\xd4\xca\xbe\xb5\xda\xcb\xc4\xb8\xf6\xd6\xb8\xca\xfd",  // 是否显示第四个指数
};
constexpr char kSourceFile[] = "IndexTicker";

BOOL LoadSaveTickerConfig(IndexTickerConfig* pConfig, LPCSTR pszPath, BOOL bLoad) {
  if (!pConfig || !pszPath || !*pszPath) return FALSE;
  if (bLoad) {
    if (::GetFileAttributes(pszPath) == INVALID_FILE_ATTRIBUTES) return FALSE;
    // Read into a copy first: a file that breaks off half-way changes nothing.
    IndexTickerConfig loaded(*pConfig);
    if (!LoadArchivedFile(pszPath, nullptr, [&loaded](CArchive& ar) { loaded.Serialize(ar); })) {
      // Kept for a look rather than deleted: the user's groups may still be read from it.
      const CString strBad = CString(pszPath) + ".bad";
      ::MoveFileEx(pszPath, strBad, MOVEFILE_REPLACE_EXISTING);
      WriteQuelboError(kSourceFile, __LINE__, "UserDefineIndex.dat: damaged, kept as UserDefineIndex.dat.bad");
      return FALSE;
    }
    *pConfig = loaded;
    return TRUE;
  }
  // Written beside the file and moved over it, so a failed save leaves the old file whole.
  if (!SaveArchivedFile(pszPath, ArchiveFileHeader{}, [pConfig](CArchive& ar) { pConfig->Serialize(ar); })) {
    WriteQuelboError(kSourceFile, __LINE__, CString("UserDefineIndex.dat: not saved to ") + pszPath);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

IndexTickerConfig::IndexTickerConfig() { TickerConfigFile(this, TRUE); }

void IndexTickerConfig::Serialize(CArchive& ar) {
  CWinApp* pApp = AfxGetApp();
  if (ar.IsLoading()) {
    INT32 nRotation = 0;
    ar >> nRotation;
    m_nRotation = nRotation;
    if (pApp)
      for (int i = 0; i < TICKER_POSITIONS; ++i)
        m_bShow[i] = pApp->GetProfileInt(kTickerSection, kShowKeys[i], i == 0 ? 1 : 0) != 0;
  } else {
    ar << static_cast<INT32>(m_nRotation);
    if (pApp)
      for (int i = 0; i < TICKER_POSITIONS; ++i) pApp->WriteProfileInt(kTickerSection, kShowKeys[i], m_bShow[i] ? 1 : 0);
  }
  for (int g = 0; g < TICKER_GROUPS; ++g)
    for (int p = 0; p < TICKER_POSITIONS; ++p) m_Slots[g][p].stock.Serialize(ar);
}

BOOL TickerConfigFile(IndexTickerConfig* pConfig, BOOL bLoad) {
  const CString strPath = GetPathOfType(PATH_USER_INDEX_FILE);
  if (!bLoad) {
    // The folder may not exist yet in a fresh installation.
    const int nSlash = strPath.ReverseFind('\\');
    if (nSlash > 0) ::CreateDirectory(strPath.Left(nSlash), nullptr);
  }
  return LoadSaveTickerConfig(pConfig, strPath, bLoad);
}
