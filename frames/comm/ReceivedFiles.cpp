/*
 * Takes answers that carry files or table records, writes them into the installation's folders and
 * hands them on to the tables, the formula component, the blocks and the notice windows. File
 * answers go through FileBytes for their length, and the configuration, block, formula and archive
 * handlers check the server's name before building a path from it. HandleTransferredFileAnswer
 * chooses by the type word, while StoreAnswerLocally passes answers to the local data store and
 * picks out the notice files. File-level variables remember shown notices and files awaiting a
 * market date, so WritePendingMarketDates has to be called once that date is known.
 */
#include "frames/comm/ReceivedFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/base/RegisteredMessages.h"
#include "views/info/DlgPrompt.h"
#include "info/web/DlgAutoInfoPrompt.h"
#include "tools/common/FormulaDllLoader.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "core/base/DateHelpers.h"
#include "core/base/FixedField.h"
#include "core/base/Folders.h"
#include "core/securities/MarketInfo.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/tables/TableFile.h"
#include "core/info/NegativeIndexTables.h"
#include "datastore/download/InstallDownloadedFile.h"
#include "datastore/local/LocalCommManager.h"
#include "core/base/ComponentRecords.h"
#include "core/securities/DragData.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "frames/LocalDataInterface.h"
#include "frames/comm/RecordReaders.h"
#include "frames/comm/StartupTransfer.h"
#include "platform/sys/settings/IniText.h"

namespace {

constexpr char kReceivedSource[] = "ReceivedFiles";
// "站点公共信息", "当前版本号", "强制使用服务器配置"
constexpr char kSiteSection[] = "\xD5\xBE\xB5\xE3\xB9\xAB\xB9\xB2\xD0\xC5\xCF\xA2";
constexpr char kVersionKey[] = "\xB5\xB1\xC7\xB0\xB0\xE6\xB1\xBE\xBA\xC5";
constexpr char kForceKey[] = "\xC7\xBF\xD6\xC6\xCA\xB9\xD3\xC3\xB7\xFE\xCE\xF1\xC6\xF7\xC5\xE4\xD6\xC3";
// "收到的文件记录不完整,已丢弃", "服务器给出的文件名不合法,已拒绝:", "文件无法写入:"
constexpr char kShortAnswerText[] =
    "\xCA\xD5\xB5\xBD\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xC7\xC2\xBC\xB2\xBB\xCD\xEA\xD5\xFB,\xD2\xD1\xB6\xAA\xC6\xFA";
constexpr char kBadNameText[] =
    "\xB7\xFE\xCE\xF1\xC6\xF7\xB8\xF8\xB3\xF6\xB5\xC4\xCE\xC4\xBC\xFE\xC3\xFB\xB2\xBB\xBA\xCF\xB7\xA8,"
    "\xD2\xD1\xBE\xDC\xBE\xF8:";
constexpr char kWriteFailedText[] = "\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB:";
// "公式文件导入失败,已保留:"
constexpr char kImportFailedText[] =
    "\xB9\xAB\xCA\xBD\xCE\xC4\xBC\xFE\xB5\xBC\xC8\xEB\xCA\xA7\xB0\xDC,\xD2\xD1\xB1\xA3\xC1\xF4:";
// "自动从本地盘读取数据" is program setting 26209.
constexpr int kAutoLocalSetting = 26209;
constexpr INT32 kBlockFileRequester = 27190;
constexpr WPARAM kReloadBlockCommand = 4101;

constexpr int kFileHeaderLength = 420;  // 0x0505, 0x0806, 0x0808, 0x0811, 0x0813: length at 416
// One byte more than the 420-byte header. StoreAnswerLocally reads the file name and length only
// in answers of at least this size.
constexpr int kStoreReadLength = 421;
constexpr int kPluginHeaderLength = 284;
constexpr int kPluginPartLength = 285;

// Limits the notice window to one until ForgetReceivedFileNotices, and also decides whether a
// longer dynnews.ini is stored.
BOOL s_bNoticeShown = FALSE;
// The part before the semicolon of the last InfoPrompt.cfg text; a prompt with the same key is not
// shown again.
CString s_strLastPromptKey;
// Set just around the hkstatic.dat write, so a nested call during that write skips its own.
BOOL s_bWritingHkStatic = FALSE;

// nLine is the caller's __LINE__, so the error line points at the check that failed and not at
// this helper.
void Refuse(int nLine, LPCSTR pszText, LPCSTR pszDetail = "") {
  WriteQuelboError(kReceivedSource, nLine, CString(pszText) + pszDetail);
}

// The file bytes of an answer whose i32 length stands at nLengthOffset and whose bytes follow
// at nDataOffset; FALSE, with an error line, when they are not all there.
BOOL FileBytes(const BYTE* pAnswer, int nLength, int nLengthOffset, int nDataOffset, int& nFile) {
  nFile = 0;
  // This test also covers reading the length field, because each caller's field ends where the
  // file bytes start, as with 276 and 280.
  if (!pAnswer || nLength < nDataOffset) {
    Refuse(__LINE__, kShortAnswerText);
    return FALSE;
  }
  nFile = ReadRecordInt(pAnswer, nLengthOffset);
  // Subtracting keeps a huge length from overflowing, as nDataOffset + nFile could. With 300 bytes
  // and data from 280, lengths 0 to 20 pass, so an empty file is accepted.
  if (nFile < 0 || nFile > nLength - nDataOffset) {
    Refuse(__LINE__, kShortAnswerText);
    return FALSE;
  }
  return TRUE;
}

// A negative length is written as an empty file instead of turning into a huge size_t.
BOOL WriteWholeFile(const CString& path, const void* pBytes, int nLength) {
  if (WriteTableFile(path, static_cast<const BYTE*>(pBytes), nLength > 0 ? static_cast<size_t>(nLength) : 0))
    return TRUE;
  Refuse(__LINE__, kWriteFailedText, path);
  return FALSE;
}

std::string ReadWholeFile(const CString& path) {
  std::vector<BYTE> bytes;
  ReadTableFile(path, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// The sections of an ini text in order, each with its keys and values in order.
struct IniSection {
  // FindSection compares the folded form; name keeps the text's own spelling for writing to the
  // target.
  std::string name, folded;
  std::vector<std::pair<std::string, std::string>> entries;
};
// Entries ahead of the first section header and lines without an equals sign are dropped. A
// section that appears twice gives two elements.
std::vector<IniSection> ParseIniText(const char* pText, int nLength) {
  std::vector<IniSection> sections;
  std::string eol;
  for (const qsys::IniLine& line : qsys::ParseIniLines(std::string(pText, nLength), &eol)) {
    if (line.kind == qsys::IniLine::kSection) {
      sections.push_back({line.name, line.folded, {}});
    } else if (line.kind == qsys::IniLine::kEntry && line.hasEquals && !sections.empty()) {
      sections.back().entries.emplace_back(line.name, qsys::IniUnquote(line.value));
    }
  }
  return sections;
}
// Gives the first section of that name. The pointer leads into the caller's vector and holds only
// while that vector is unchanged.
const IniSection* FindSection(const std::vector<IniSection>& sections, const std::string& name) {
  const std::string folded = qsys::IniFold(name);
  for (const IniSection& s : sections)
    if (s.folded == folded) return &s;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names

BOOL IsPlainFileName(LPCSTR pszName) {
  if (!pszName || !*pszName) return FALSE;
  const CString name(pszName);
  // These two contain no forbidden character, so the loop below would let them through, yet they
  // name folders.
  if (name == "." || name == "..") return FALSE;
  for (int i = 0; i < name.GetLength(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and be refused as a control
    // character without this cast.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // A separator or colon could lead the name out of the folder that callers put in front of it.
    if (c < 0x20 || c == '\\' || c == '/' || c == ':') return FALSE;
    // The trail byte of a double-byte character may be 0x5C: it is part of the character.
    if (c >= 0x81 && c <= 0xFE && i + 1 < name.GetLength()) ++i;
  }
  return TRUE;
}

BOOL IsExistingFile(LPCSTR pszPath) {
  const DWORD dw = GetFileAttributes(pszPath);
  return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL IsInstallationRelativePath(LPCSTR pszPath) {
  // A leading separator would make the path start at a root; a drive letter fails later, on its
  // colon.
  if (!pszPath || !*pszPath || *pszPath == '\\' || *pszPath == '/') return FALSE;
  CString part;
  const CString path(pszPath);
  // Runs one step past the end so that the 0 put in there closes the last part. "a\b" checks "a"
  // and "b"; "a\..\b" fails at "..", and "a\" fails on its empty last part.
  for (int i = 0; i <= path.GetLength(); ++i) {
    const unsigned char c = i < path.GetLength() ? static_cast<unsigned char>(path[i]) : 0;
    if (c == 0 || c == '\\' || c == '/') {
      if (!IsPlainFileName(part)) return FALSE;
      part.Empty();
      continue;
    }
    part += static_cast<char>(c);
    // The trail byte is taken along with its lead byte, so a 0x5C inside a character does not
    // split the part.
    if (c >= 0x81 && c <= 0xFE && i + 1 < path.GetLength()) part += path[++i];
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// What received files hand on: archives to the folders, formulas to the formula component,
// notices to their windows

namespace {

// An archive saved in the Setting folder into the folder of its path type (the system blocks
// into the Block folder).
BOOL InstallFolderArchive(LPCSTR pszPath, UINT nPathType) {
  return InstallReceivedArchive(pszPath, GetPathOfType(nPathType));
}
// A formula file handed to the formula component as an import; FALSE when the component is
// missing or refuses the file.
BOOL ImportFormulaFile(const CString& strPath) {
  // info.text points at this local copy, which therefore has to live until OpenExpress has
  // returned.
  CString strText = strPath;
  KestromOpenInfo info;
  info.Init(WORD(KESTROM_IMPORT_FILE));
  info.text = &strText;
  info.value1 = KESTROM_IMPORT_RECEIVED;
  return GetFormulaDllLoader().OpenExpress(nullptr, &info) != nullptr;
}
// The latest-notice window over the notice file's text.
void ShowLatestNotice(const char* pText, int nLength) { ShowLatestNoticeWindow(AfxGetMainWnd(), pText, nLength); }
// The "信息速递" prompt window with the prompt's text.
void ShowInfoPrompt(LPCSTR pszText) {
  // When no prompt window comes back, the text goes to the data side's own prompt instead.
  if (CDlgAutoInfoPrompt* pPrompt = ShowAutoInfoPrompt(AfxGetMainWnd(), TRUE))
    pPrompt->SetPromptTarget(pszText, pszText, nullptr);
  else
    GetDataSideServices().ShowPromptText(pszText);
}

std::vector<CString> s_pendingDates;  // received files waiting for the market's date
}  // namespace

// Dates still waiting are dropped without being written.
void ForgetReceivedFileNotices() {
  s_bNoticeShown = FALSE;
  s_strLastPromptKey.Empty();
  s_bWritingHkStatic = FALSE;
  s_pendingDates.clear();
}

INT32 ShanghaiMarketDate() {
  MarketInfo* pShanghai = GetMarketInfo(0x1100);
  // Zero stands for a date not known yet, whether the market is missing or has no date; the
  // callers below rely on that.
  return pShanghai ? static_cast<INT32>(pShanghai->m_dwDate) : 0;
}

void WriteMarketDateWhenKnown(LPCSTR pszName) {
  if (const INT32 lDate = ShanghaiMarketDate()) {
    WriteLastUpdated(pszName, lDate);
    return;
  }
  // A file received several times before the date is known waits once.
  if (std::find(s_pendingDates.begin(), s_pendingDates.end(), CString(pszName)) == s_pendingDates.end())
    s_pendingDates.push_back(pszName);
}

void WritePendingMarketDates() {
  if (s_pendingDates.empty()) return;
  const INT32 lDate = ShanghaiMarketDate();
  // The list is kept for a later call while the date is still unknown.
  if (!lDate) return;
  for (const CString& name : s_pendingDates) WriteLastUpdated(name, lDate);
  s_pendingDates.clear();
}

INT32 CommonTradingDate() {
  MarketInfo* pShanghai = GetMarketInfo(0x1100);
  MarketInfo* pShenzhen = GetMarketInfo(0x1200);
  // Shanghai at 20240105 and Shenzhen at 20240104 give 0, so answers stored between the two
  // updates carry no date as their tag.
  return pShanghai && pShenzhen && pShanghai->m_dwDate == pShenzhen->m_dwDate ? static_cast<INT32>(pShanghai->m_dwDate)
                                                                                : 0;
}

// ---------------------------------------------------------------------------------------------
// Server configuration (0x0405)

void CopyIniSection(LPCSTR pszSection, LPCSTR pszTarget, const char* pText, int nLength) {
  if (!pszSection || !pszTarget || !pText || nLength <= 0) return;
  // Keys are written one by one, so keys of the target that the text lacks stay as they are.
  const std::vector<IniSection> sections = ParseIniText(pText, nLength);
  if (const IniSection* s = FindSection(sections, pszSection))
    for (const auto& [key, value] : s->entries) WritePrivateProfileString(pszSection, key.c_str(), value.c_str(), pszTarget);
}

// The relative path stands at 20, the text length at 276 and the text from 280. A forced
// configuration replaces the whole target file; otherwise its keys are merged into the file
// section by section. The result is 1 on every path, refusals included, so it does not tell
// whether anything was written.
int HandleServerConfigAnswer(const BYTE* pAnswer, int nLength) {
  int nText = 0;
  if (!FileBytes(pAnswer, nLength, 276, 280, nText)) return 1;
  const CString relative = FieldText(pAnswer + 20, 256);
  if (!IsInstallationRelativePath(relative)) {
    Refuse(__LINE__, kBadNameText, relative);
    return 1;
  }
  CString target = GetAppDirectory() + relative;
  target.Replace('/', '\\');
  const char* pText = reinterpret_cast<const char*>(pAnswer + 280);
  const std::vector<IniSection> sections = ParseIniText(pText, nText);
  std::string version, force;
  if (const IniSection* site = FindSection(sections, kSiteSection))
    for (const auto& [key, value] : site->entries) {
      // If a key is repeated, its last value counts.
      if (qsys::IniFold(key) == qsys::IniFold(kVersionKey)) version = value;
      if (qsys::IniFold(key) == qsys::IniFold(kForceKey)) force = value;
    }

  // A missing key leaves the string empty, which atoi reads as 0, so merging is the default.
  if (std::atoi(force.c_str()) != 0) {
    const CString backup = target + "Bak";
    const BOOL bHadTarget = IsExistingFile(target);
    // The old backup is deleted first because MoveFile fails when its destination exists. If the
    // rename fails, the current file stays in place and the new text is not written.
    if (bHadTarget) {
      ::DeleteFile(backup);
      if (!::MoveFile(target, backup)) {
        Refuse(__LINE__, kWriteFailedText, target);
        return 1;
      }
    }
    // After a failed write, whatever part of the new file exists is removed, since it would block
    // moving the backup back.
    if (!WriteWholeFile(target, pText, nText) && bHadTarget) {
      ::DeleteFile(target);
      ::MoveFile(backup, target);
    }
    return 1;
  }

  WritePrivateProfileString(kSiteSection, kVersionKey, version.c_str(), target);
  // Sections the target already has first, in its order, then the text's others.
  std::vector<std::string> copied;
  std::vector<char> names(65536);
  const DWORD n = GetPrivateProfileSectionNames(names.data(), static_cast<DWORD>(names.size()), target);
  // The buffer holds names one after another, each ended by a zero, with an empty name after the
  // last.
  for (const char* p = names.data(); p < names.data() + n && *p; p += std::strlen(p) + 1) {
    // The site section is passed over here and not marked as copied, so the second loop still
    // merges its keys.
    if (qsys::IniFold(p) == qsys::IniFold(kSiteSection) || !FindSection(sections, p)) continue;
    CopyIniSection(p, target, pText, nText);
    copied.push_back(qsys::IniFold(p));
  }
  for (const IniSection& s : sections) {
    if (std::find(copied.begin(), copied.end(), s.folded) != copied.end()) continue;
    CopyIniSection(s.name.c_str(), target, pText, nText);
    // Marking the section keeps a repeated header from copying again, as CopyIniSection takes the
    // first section of that name each time.
    copied.push_back(s.folded);
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Block files, plug-ins and formulas

BOOL SaveBlockFileAnswer(const BYTE* pAnswer, int nLength, CWnd* pFrame) {
  int nFile = 0;
  if (!FileBytes(pAnswer, nLength, 48, 52, nFile)) return FALSE;
  // An answer for another requester is turned away before anything is written, without an error
  // line.
  if (ReadRecordInt(pAnswer, 4) != kBlockFileRequester) return FALSE;
  const CString name = FieldText(pAnswer + 16, 32);
  if (!IsPlainFileName(name)) {
    Refuse(__LINE__, kBadNameText, name);
    return FALSE;
  }
  if (!WriteWholeFile(GetPathOfType(PATH_BLOCK) + name + ".BLK", pAnswer + 52, nFile)) return FALSE;
  if (pFrame && ::IsWindow(pFrame->GetSafeHwnd())) {
    DragData drag;
    drag.SetText(name);
    // SendMessage returns after the frame has handled the message, so the DragData on the stack is
    // still there while it is read. Posting the message would leave a dangling pointer.
    pFrame->SendMessage(g_nMsgCompileDragData, kReloadBlockCommand, reinterpret_cast<LPARAM>(&drag));
  }
  return TRUE;
}

// For a file of 301 bytes the halves are 150 and 151, and the result has 4 + 150 + 285 + 4 + 151 +
// 285 = 879 bytes. The answer must hold at least 285 bytes, which the caller ensures by refusing
// an empty file.
std::vector<BYTE> BuildSplitPluginFile(const BYTE* pAnswer, int nFile) {
  if (nFile < 0) nFile = 0;
  const INT32 h = nFile / 2;
  const INT32 nRest = nFile - h;
  const BYTE* pFile = pAnswer + kPluginHeaderLength;
  // Each half with its length before it and the answer's first bytes after it, written into
  // the whole layout made at once.
  std::vector<BYTE> out(size_t(4 + h + kPluginPartLength + 4 + nRest + kPluginPartLength));
  BYTE* pOut = out.data();
  auto put = [&pOut](const void* pFrom, size_t n) {
    std::memcpy(pOut, pFrom, n);
    pOut += n;
  };
  put(&h, 4);
  put(pFile, size_t(h));
  BYTE* pFirstPart = pOut;
  put(pAnswer, kPluginPartLength);
  // In the first copy of the header the name field is refilled from the file's first 256 bytes;
  // the second copy keeps the answer's name. The length test makes sure those bytes exist.
  if (nFile > 256) FillField(reinterpret_cast<char*>(pFirstPart + 24), 256, FieldText(pFile, 256));
  put(&nRest, 4);
  put(pFile + h, size_t(nRest));
  put(pAnswer, kPluginPartLength);
  return out;
}

BOOL SaveFormulaFileAnswer(const BYTE* pAnswer, int nLength) {
  int nFile = 0;
  if (!FileBytes(pAnswer, nLength, 280, kPluginHeaderLength, nFile)) return FALSE;
  const CString name = FieldText(pAnswer + 24, 256);
  if (!IsPlainFileName(name)) {
    Refuse(__LINE__, kBadNameText, name);
    return FALSE;
  }
  const CString path = GetPathOfType(PATH_EXTERN_DLL) + name;
  // Formula files are written as received, imported and then deleted. Files with other extensions
  // stay in the folder in the split layout.
  if (name.GetLength() >= 4 && name.Right(4).CompareNoCase(".fun") == 0) {
    if (!WriteWholeFile(path, pAnswer + kPluginHeaderLength, nFile)) return FALSE;
    // The file holds the user's formulas: it goes only once they are imported.
    if (!ImportFormulaFile(path)) {
      Refuse(__LINE__, kImportFailedText, path);
      return FALSE;
    }
    ::DeleteFile(path);
    return TRUE;
  }
  // The split layout repeats the answer's first 285 bytes, which reach the file's first byte.
  if (nFile < 1) {
    Refuse(__LINE__, kShortAnswerText);
    return FALSE;
  }
  const std::vector<BYTE> bytes = BuildSplitPluginFile(pAnswer, nFile);
  return WriteWholeFile(path, bytes.data(), static_cast<int>(bytes.size()));
}

// Returns the path written, or an empty string on failure or empty input. Without a target the
// file is temp.txt in the Setting folder, which the next such answer overwrites, so it has to be
// used at once.
CString SaveAnswerFile(const BYTE* pBytes, int nLength, LPCSTR pszTarget) {
  if (!pBytes || nLength <= 0) return CString();
  const CString path = pszTarget && *pszTarget ? CString(pszTarget) : GetPathOfType(PATH_SETTING) + "temp.txt";
  return WriteWholeFile(path, pBytes, nLength) ? path : CString();
}

// ---------------------------------------------------------------------------------------------
// Data files and transferred files

namespace {

void ApplyFinanceRecords(const BYTE* p, int nLength) {
  if (nLength < 20) {
    Refuse(__LINE__, kShortAnswerText);
    return;
  }
  SHORT nCount;
  std::memcpy(&nCount, p + 16, 2);
  constexpr int kRecord = 168;
  // The count is checked against the bytes before any record is applied, so a short answer changes
  // nothing. 356 bytes allow (356 - 20) / 168 = 2 records.
  if (nCount < 0 || nCount > (nLength - 20) / kRecord) {
    Refuse(__LINE__, kShortAnswerText);
    return;
  }
  for (int i = 0; i < nCount; ++i) {
    const BYTE* r = p + 20 + kRecord * i;
    StockKey key;
    // Copied out because a record in the byte buffer need not be aligned for the structure.
    std::memcpy(&key, r, sizeof key);
    FinanceRecord record;
    std::memcpy(&record, r + sizeof key, sizeof record);
    SetFinanceData(&key, record);
  }
  WriteMarketDateWhenKnown("curfinance.fin");
  LoadCurrentFinance(GetFinanceFilePath());
}

// A record's date as the entries keep it, YYYYMMDD. Servers also give it as the ex-rights
// file's records do, as the time value of the day's local midnight: every such value lies
// above the largest YYYYMMDD, so the two cannot be confused.
INT32 ExRightRecordDate(INT32 lDate) {
  // 20240105 is returned unchanged, while 1704384000, midnight of that day at UTC+8, becomes
  // 20240105 on a machine in that zone.
  return lDate > 99991231 ? INT32(TimeToDateNumber(static_cast<time_t>(lDate))) : lDate;
}

// The body length stands at 16 and the body starts at 20. It consists of groups: a 16-byte head
// beginning with the stock key, then 20-byte entries of a date and four floats, closed by -1. A
// further -1 in place of a head ends the walk.
void ApplyExRightRecords(const BYTE* p, int nLength) {
  if (nLength < 20) {
    Refuse(__LINE__, kShortAnswerText);
    return;
  }
  const INT32 nBody = ReadRecordInt(p, 16);
  if (nBody < 0 || nBody > nLength - 20) {
    Refuse(__LINE__, kShortAnswerText);
    return;
  }
  const BYTE* q = p + 20;
  const BYTE* pEnd = q + nBody;
  while (pEnd - q >= 4 && ReadRecordInt(q, 0) != -1) {
    if (pEnd - q < 16) break;
    StockKey key;
    std::memcpy(&key, q, sizeof key);
    q += 16;
    ExRightList* pList = FindExRightList(&key);
    while (pEnd - q >= 4 && ReadRecordInt(q, 0) != -1) {
      // An entry cut off in the middle ends the function before the update date is written and the
      // file is loaded.
      if (pEnd - q < 20) {
        Refuse(__LINE__, kShortAnswerText);
        return;
      }
      INT32 lDate;
      float values[4];
      std::memcpy(&lDate, q, 4);
      std::memcpy(values, q + 4, 16);
      q += 20;
      // Entries of a stock without a list are still stepped over, so that the next group is found.
      if (!pList) continue;
      // The list receives the raw pointer, and nothing here deletes the entry afterwards.
      auto* pEntry = new ExRightEntry(MakeExRightEntry(ExRightRecordDate(lDate), values));
      pList->push_back(pEntry);
    }
    q += 4;  // the group's end
  }
  WriteMarketDateWhenKnown("exright.dat");
  LoadExRightData(GetExRightFilePath());
}

}  // namespace

// FALSE means an unhandled type or a file that was refused or could not be installed. The two
// record types, 0x0801 and 0x0803, give TRUE even if their records were refused.
BOOL HandleTransferredFileAnswer(const BYTE* pAnswer, int nLength) {
  if (!pAnswer || nLength < 2) return FALSE;
  const WORD wType = ReadRecordWord(pAnswer, 0);
  int nFile = 0;
  switch (wType) {
    case 0x0801:
      ApplyFinanceRecords(pAnswer, nLength);
      return TRUE;
    case 0x0803:
      ApplyExRightRecords(pAnswer, nLength);
      return TRUE;
    case 0x0505: {
      if (!FileBytes(pAnswer, nLength, 416, kFileHeaderLength, nFile)) return FALSE;
      CString name = FieldText(pAnswer + 224, 192);
      // Either kind of slash may end the folder part; ReverseFind gives -1 for a missing one, so
      // the larger index is the last separator.
      const int nSlash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
      if (nSlash >= 0) name = name.Mid(nSlash + 1);
      // This exact name is the one file written here; other names just reach
      // MarkNegativeIndexAvailable.
      if (name == "hkstatic.dat" && !s_bWritingHkStatic) {
        s_bWritingHkStatic = TRUE;
        WriteWholeFile(GetPathOfType(PATH_SETTING) + name, pAnswer + kFileHeaderLength, nFile);
        s_bWritingHkStatic = FALSE;
      }
      MarkNegativeIndexAvailable(name);
      return TRUE;
    }
    case 0x0811:
    case 0x0813: {
      if (!FileBytes(pAnswer, nLength, 416, kFileHeaderLength, nFile)) return FALSE;
      const CString path = SaveAnswerFile(pAnswer + kFileHeaderLength, nFile, nullptr);
      if (path.IsEmpty()) return FALSE;
      const int nLoaded = wType == 0x0811 ? LoadCurrentFinance(path) : LoadExRightData(path);
      // The date is recorded only when the load yielded something, so an unreadable file does not
      // count as an update.
      if (nLoaded > 0) WriteMarketDateWhenKnown(wType == 0x0811 ? "curfinance.fin" : "exright.dat");
      return TRUE;
    }
    case 0x0806: {
      if (!FileBytes(pAnswer, nLength, 416, kFileHeaderLength, nFile)) return FALSE;
      const CString path = SaveAnswerFile(pAnswer + kFileHeaderLength, nFile, GetPathOfType(PATH_SETTING) + "sysblock");
      if (path.IsEmpty() || !InstallFolderArchive(path, PATH_BLOCK)) return FALSE;
      // The blocks are loaded after the archive is installed, so that they come from the new
      // files.
      GetDataSideServices().LoadBlocks(0);
      WriteMarketDateWhenKnown("sysblock");
      return TRUE;
    }
    case 0x0808: {
      if (!FileBytes(pAnswer, nLength, 416, kFileHeaderLength, nFile)) return FALSE;
      const CString name = FieldText(pAnswer + 224, 192).Trim();
      const UINT nPathType = static_cast<UINT>(ReadRecordInt(pAnswer, 28));
      // The path type comes from the server as well, so it must belong to a known folder archive
      // before it selects a folder.
      if (!IsPlainFileName(name) || !FindFolderArchive(nPathType)) {
        Refuse(__LINE__, kBadNameText, name);
        return FALSE;
      }
      const CString path = SaveAnswerFile(pAnswer + kFileHeaderLength, nFile, GetPathOfType(PATH_SETTING) + name);
      if (path.IsEmpty() || !InstallFolderArchive(path, nPathType)) return FALSE;
      // This answer brings its own date at offset 16, so it need not wait for the market's.
      WriteLastUpdated(name, ReadRecordInt(pAnswer, 16));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// ---------------------------------------------------------------------------------------------
// The local data store

int StoreAnswerLocally(const BYTE* pAnswer, int nLength, int nValue) {
  if (!pAnswer || nLength < 2) return 0;
  const WORD wType = ReadRecordWord(pAnswer, 0);
  // Types 0x0501 to 0x0505 and 0x0A08 are stored whatever the setting says. The others are stopped
  // when the setting is found and does not begin with 1; a setting that cannot be read does not
  // stop them.
  if (!(wType >= 0x0501 && wType <= 0x0505) && wType != 0x0A08) {
    CString setting;
    if (GetDataSideServices().GetSetting(kAutoLocalSetting, setting) && (setting.IsEmpty() || setting[0] != '1'))
      return 0;
  }
  CLocalDataInterface* pLocal = GetLocalDataInterface();
  QEVHANDLE hLocal = GetLocalDataHandle();
  if (!pLocal || !hLocal) return 0;
  LocalCommCommand record{};
  record.m_wCode = LOCAL_COMMAND_STORE;
  record.m_dwTag = static_cast<DWORD>(CommonTradingDate());
  record.m_dwLength = static_cast<DWORD>(nLength);
  // The record points at the caller's bytes without copying them, so they must stay valid during
  // Send.
  record.m_pData = pAnswer;
  record.m_dwOption = static_cast<DWORD>(nValue);
  // Answers too short to carry a file name are stored as they are.
  if (nLength < kStoreReadLength) return pLocal->Send(hLocal, &record, sizeof record, 0);

  // The file name compared with its terminator: a name that fills the field is none of these.
  const char* pName = reinterpret_cast<const char*>(pAnswer + 224);
  auto nameIs = [pName](const char* psz) { return std::memcmp(pName, psz, std::strlen(psz) + 1) == 0; };
  const INT32 lFile = ReadRecordInt(pAnswer, 416);
  // The first long Notice.cfg is stored and then shown, with 0 returned even though it was sent.
  // Later ones fall through to the plain store at the end.
  if (nameIs("Notice.cfg") && nLength > 450 && !s_bNoticeShown) {
    pLocal->Send(hLocal, &record, sizeof record, 0);
    // Set before the window opens, so that an answer handled meanwhile would not open a second
    // one.
    s_bNoticeShown = TRUE;
    if (lFile > 0 && lFile <= nLength - kFileHeaderLength)
      ShowLatestNotice(reinterpret_cast<const char*>(pAnswer + kFileHeaderLength), lFile);
    return 0;
  }
  if (nameIs("InfoPrompt.cfg")) {
    if (lFile <= 0 || lFile > nLength - kFileHeaderLength) return 0;
    const CString text(reinterpret_cast<const char*>(pAnswer + kFileHeaderLength), lFile);
    const int nSemicolon = text.Find(';');
    // The text has the form key;prompt. This refuses both a missing semicolon and an empty key.
    if (nSemicolon <= 0) return 0;
    const CString key = text.Left(nSemicolon);
    const CString file = GetPathOfType(PATH_SETTING) + "InfoPrompt.cfg";
    if (IsExistingFile(file)) {
      // The remembered key is empty after a start, so it is taken from the file being replaced.
      // With "12;..." on disk, a new "12;..." is not prompted again, while "13;..." still differs
      // from 12 below and is.
      if (key != s_strLastPromptKey) {
        const std::string old = ReadWholeFile(file);
        WriteWholeFile(file, pAnswer + kFileHeaderLength, lFile);
        const size_t nOld = old.find(';');
        s_strLastPromptKey = nOld == std::string::npos ? CString() : CString(old.substr(0, nOld).c_str());
      }
    } else {
      WriteWholeFile(file, pAnswer + kFileHeaderLength, lFile);
    }
    if (key != s_strLastPromptKey) {
      // The key is remembered even when the prompt holds no web address and is therefore not
      // shown.
      s_strLastPromptKey = key;
      const CString prompt = text.Mid(nSemicolon + 1);
      if (prompt.Find("http://") >= 0 || prompt.Find("www") >= 0) ShowInfoPrompt(prompt);
    }
    return 0;
  }
  // A longer dynnews.ini is not stored until the notice has been shown; after that it takes the
  // plain store below.
  if (nameIs("dynnews.ini") && nLength > 450 && !s_bNoticeShown) return 0;
  return pLocal->Send(hLocal, &record, sizeof record, 0);
}
