#include "core/settings/DamagedSettings.h"

#include <functional>
#include <map>
#include <mutex>

#include "core/base/Paths.h"
#include "core/info/FileBytes.h"
#include "platform/sys/files/FileSystemSync.h"
#include "platform/sys/settings/IniText.h"

namespace {

// 已损坏, 已另存为, 已移到
const char kDamaged[] = "\xD2\xD1\xCB\xF0\xBB\xB5";
const char kCopiedTo[] = "\xD2\xD1\xC1\xED\xB4\xE6\xCE\xAA";
const char kMovedTo[] = "\xD2\xD1\xD2\xC6\xB5\xBD";

// A line the profile reader takes as a section header but that never closes (a cut-off file)
// is damage, not a section.
bool IsOpenSection(const qsys::IniLine& line) {
  return line.kind == qsys::IniLine::kSection && qsys::IniTrim(line.text).find(']') == std::string::npos;
}

}  // namespace

CString FindIniDamage(const std::string& bytes) {
  if (bytes.empty()) return "\xCE\xC4\xBC\xFE\xCE\xAA\xBF\xD5";  // 文件为空
  for (const unsigned char c : bytes)
    if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
      return "\xBA\xAC\xD3\xD0\xB7\xC7\xCE\xC4\xB1\xBE\xD7\xD6\xBD\xDA";  // 含有非文本字节
  bool bInSection = false;
  int nLine = 0;
  std::string eol;
  for (const qsys::IniLine& line : qsys::ParseIniLines(bytes, &eol)) {
    ++nLine;
    // '#' starts a comment in the files people edit by hand; the profile reader skips such a
    // line as a key without a value.
    if (line.kind == qsys::IniLine::kBlank || line.kind == qsys::IniLine::kComment ||
        (line.kind == qsys::IniLine::kEntry && line.name[0] == '#'))
      continue;
    if (line.kind == qsys::IniLine::kSection && !IsOpenSection(line)) {
      bInSection = true;
      continue;
    }
    CString strWhy;
    if (!bInSection)
      strWhy.Format("\xB5\xDA%d\xD0\xD0\xD4\xDA\xB6\xCE\xC3\xFB\xD6\xAE\xC7\xB0", nLine);  // 第%d行在段名之前
    else if (!line.hasEquals)
      strWhy.Format("\xB5\xDA%d\xD0\xD0\xB2\xBB\xCA\xC7\xC9\xE8\xD6\xC3\xD0\xD0", nLine);  // 第%d行不是设置行
    if (!strWhy.IsEmpty()) return strWhy;
  }
  return CString();
}

namespace {

// What CheckSettingsFile does with a damaged file's bytes (strWhy: the damage found).
CString PutDamagedFileAside(LPCSTR pszPath, const std::string& bytes, const CString& strWhy,
                            DamagedFileAction action, LPCSTR pszWhatNow) {
  const CString strAside = CString(pszPath) + ".damaged";
  BOOL bAside = FALSE;
  if (action == DamagedFileAction::kMoveAside) {
    // A file that cannot be moved (a read-only folder) stays: it is not thrown away uncopied.
    bAside = ::MoveFileEx(pszPath, strAside, MOVEFILE_REPLACE_EXISTING);
  } else {
    bAside = QWriteFileReplacing(strAside, bytes.data(), bytes.size(), ".new");
  }
  CString strText;
  // "<file> 已损坏（<why>），已另存为 <copy>：<what now>"; without a copy the copy is not named.
  strText.Format("%s %s\xA3\xA8%s\xA3\xA9", pszPath, kDamaged, strWhy.GetString());
  if (bAside)
    strText += CString("\xA3\xAC") + (action == DamagedFileAction::kMoveAside ? kMovedTo : kCopiedTo) + " " + strAside;
  if (pszWhatNow && *pszWhatNow) strText += CString("\xA3\xBA") + pszWhatNow;
  WriteCoreError("DamagedSettings", __LINE__, strText);
  return strText;
}

}  // namespace

CString CheckSettingsFile(LPCSTR pszPath, DamagedFileAction action, LPCSTR pszWhatNow,
                          CString (*pfnFind)(const std::string&)) {
  std::string bytes;
  if (!pszPath || !*pszPath || !ReadFileBytes(pszPath, bytes)) return CString();
  const CString strWhy = pfnFind(bytes);
  if (strWhy.IsEmpty()) return CString();
  return PutDamagedFileAside(pszPath, bytes, strWhy, action, pszWhatNow);
}

BOOL CheckSettingsFileOnce(LPCSTR pszPath, DamagedFileAction action, LPCSTR pszWhatNow,
                           CString (*pfnFind)(const std::string&)) {
  struct Judged {
    std::string form;  // the length and hash of the bytes judged
    bool damaged = false;
  };
  static std::mutex lock;
  static std::map<std::string, Judged> judged;  // by path: its last form only
  std::string bytes;
  if (!pszPath || !*pszPath || !ReadFileBytes(pszPath, bytes)) return FALSE;
  const std::string form = std::to_string(bytes.size()) + '|' + std::to_string(std::hash<std::string>()(bytes));
  // Held while the file is judged, so that two threads reading it at once tell it once.
  const std::lock_guard<std::mutex> guard(lock);
  Judged& last = judged[pszPath];
  if (last.form == form) return last.damaged;
  const CString strWhy = pfnFind(bytes);
  if (!strWhy.IsEmpty()) PutDamagedFileAside(pszPath, bytes, strWhy, action, pszWhatNow);
  last = {form, !strWhy.IsEmpty()};
  return last.damaged;
}
