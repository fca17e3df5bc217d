/*
 * Reads page styles from an ini file in which a common section names the current style and each
 * style has a section under its own name. ReadCurrentStyle fetches that name and hands it to
 * ReadStyle, which has the file checked for damage before it fills the record.
 */
#include "core/files/WindowStyleConfig.h"

#include <cstring>

#include "core/base/Paths.h"
#include "core/settings/DamagedSettings.h"

namespace {
const char kStyleSection[] = "\xD2\xB3\xC3\xE6\xB7\xE7\xB8\xF1";  // 页面风格
const char kCurrentStyle[] = "\xB5\xB1\xC7\xB0\xB7\xE7\xB8\xF1";  // 当前风格
const char kColorTemplate[] = "\xC5\xE4\xC9\xAB\xC4\xA3\xB0\xE5";  // 配色模板
const char kHotKeyTemplate[] = "\xBF\xEC\xBC\xFC\xC4\xA3\xB0\xE5";  // 快键模板
const char kDefaultPage[] = "\xC4\xAC\xC8\xCF\xD2\xB3\xC3\xE6";  // 默认页面
const char kIndexBar[] = "\xD6\xB8\xCA\xFD\xCC\xF5";  // 指数条
const char kDefaultStock[] = "\xC4\xAC\xC8\xCF\xB9\xC9\xC6\xB1";  // 默认股票
const char kDefaultPageName[] = "\xB6\xAF\xCC\xAC\xCF\xD4\xCA\xBE\xC5\xC6";  // 动态显示牌
constexpr int kDefaultIndexBarMarket = 0x1000;
}  // namespace

CWindowStyleConfig::CWindowStyleConfig(LPCSTR lpszFile) {
  m_strFile = lpszFile && *lpszFile ? CString(lpszFile) : GetPathOfType(PATH_SETTING) + "windowstyle.ini";
}

CWindowStyleConfig::~CWindowStyleConfig() = default;

CString CWindowStyleConfig::GetFileName() { return m_strFile; }

CString CWindowStyleConfig::GetCurrentStyle() { return GetString(kStyleSection, kCurrentStyle, ""); }

BOOL CWindowStyleConfig::ReadStyle(LPCSTR lpszName, WindowStyleRecord& record) {
  CheckWindowStyleFile(m_strFile);
  if (!lpszName || !*lpszName) return FALSE;
  record.strName = lpszName;
  record.strColorTemplate = GetString(kStyleSection, kColorTemplate, "");
  record.strHotKeyTemplate = GetString(lpszName, kHotKeyTemplate, "");
  record.strDefaultPage = GetString(lpszName, kDefaultPage, kDefaultPageName);
  // The cast keeps the low 16 bits: a stored 0x11000 becomes 0x1000.
  record.wIndexBarMarket = WORD(GetInt(lpszName, kIndexBar, kDefaultIndexBarMarket));
  if (record.strDefaultPage.IsEmpty()) return FALSE;
  BYTE* data = nullptr;
  UINT length = 0;
  GetBinary(lpszName, kDefaultStock, &data, &length);
  // Copying another length would fill the key only in part or run past it, so the size must match
  // exactly.
  if (data && length == sizeof(StockKey)) std::memcpy(&record.defaultStock, data, sizeof(StockKey));
  // The array from GetBinary belongs to this method; when none came back, delete[] on null does
  // nothing.
  delete[] data;
  return TRUE;
}

BOOL CWindowStyleConfig::ReadCurrentStyle(WindowStyleRecord& record) { return ReadStyle(GetCurrentStyle(), record); }

CWindowStyleConfig* GetWindowStyleConfig() {
  // Constructed on the first call, which also fixes the file path for the rest of the run.
  static CWindowStyleConfig config;
  return &config;
}

BOOL CheckWindowStyleFile(LPCSTR pszPath) {
  return CheckSettingsFileOnce(pszPath, DamagedFileAction::kCopyAside,
                               "\xB6\xC1\xC8\xA1\xC6\xE4\xD6\xD0\xCD\xEA\xBA\xC3\xB5\xC4\xD2\xB3\xC3\xE6\xB7\xE7\xB8\xF1");  // 读取其中完好的页面风格
}
