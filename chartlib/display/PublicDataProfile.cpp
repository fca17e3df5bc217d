// The profile helpers of the public-data object (a file and a second file, the second one's
// value winning), the profile read through string-resource names, error.dat, oldname.ini,
// HelpID.cfg and the forwarders to the shared tip and the bitmap loader.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "controls/buttons/KPDataTip.h"
#include "core/base/FixedField.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/securities/PinyinTable.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "formula/compiler/FormulaLexer.h"
#include "platform/sys/settings/IniText.h"
#include "platform/sys/files/PathMap.h"

namespace {

// Only a regular file counts, so a folder gives false. The size and time are written on success
// alone.
bool FileExists(const CString& file, long long* size = nullptr, time_t* modified = nullptr) {
  if (file.IsEmpty()) return false;
  struct stat st {};
  if (stat(QMapPath(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = st.st_size;
  if (modified) *modified = st.st_mtime;
  return true;
}

// An empty name takes the second file's place; both empty mean the program's profile.
void ChooseFiles(CString& file, CString& second) {
  if (file.IsEmpty()) {
    file = second;
    second.Empty();
  }
  // From here on file has a name. This is also why the helpers below test second before passing it
  // on: an empty name would silently turn into the program's profile.
  if (file.IsEmpty()) file = GetProgramProfilePath();
}

// An empty file succeeds with empty bytes; false means it couldn't be opened, and bytes is then
// left alone.
bool ReadWholeFile(const CString& file, std::string& bytes) {
  std::ifstream in(QMapPath(file), std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return true;
}

// The lines that follow "[section]" (found without regard to case) up to the next line that
// begins with '[': the names of a section whose entries have no '='.
void ReadSectionLines(const CString& file, LPCSTR section, CStringArray& names) {
  std::string bytes;
  if (!section || !ReadWholeFile(file, bytes)) return;
  const std::string header = std::string("[") + section + "]";
  bool inside = false;
  std::string eol;
  for (const qsys::IniLine& line : qsys::ParseIniLines(bytes, &eol)) {
    if (!inside) {
      inside = CString(line.text.c_str()).CompareNoCase(header.c_str()) == 0;
      continue;
    }
    // Reading ends at the next header, so a second section of the same name further down isn't
    // read.
    if (!line.text.empty() && line.text[0] == '[') break;
    names.Add(CString(line.text.c_str(), int(line.text.size())));
  }
}

// An empty resource text counts as a failure, and text then keeps its old value.
bool LoadResourceText(UINT id, CString& text) {
  std::string s;
  if (!QLoadStringAnyModule(id, s) || s.empty()) return false;
  text = CString(s.c_str(), int(s.size()));
  return true;
}

}  // namespace

CString g_strProfilePath = "ZindleStar.ini";

// The name set on the application goes first and is returned as it stands; the settings folder is
// used only without one.
CString GetProgramProfilePath() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pszProfileName && *app->m_pszProfileName) return app->m_pszProfileName;
  return GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
}

// ---- The two-file helpers -----------------------------------------------------------------

BOOL CPublicData::ReadProfileInt(LPCSTR section, LPCSTR key, int& value, LPCSTR file) {
  // A missing file leaves value untouched, but a missing key in an existing file sets it to 0 and
  // still returns TRUE.
  const CString path = (file && *file) ? CString(file) : GetProgramProfilePath();
  if (!FileExists(path)) return FALSE;
  value = int(GetPrivateProfileInt(section, key, 0, path));
  return TRUE;
}

// With 1 in the first file and 2 in the second the result is 2; if the second lacks the key it is
// 1. An empty entry counts as missing, and value changes only on success.
BOOL CPublicData::ReadProfileString(CString section, CString key, CString& value, CString file, CString second) {
  ChooseFiles(file, second);
  if (!FileExists(file)) return second.IsEmpty() ? FALSE : ReadProfileString(section, key, value, second, "");
  // The buffer limits a value to 127 bytes; longer text is cut.
  char text[128] = {};
  GetPrivateProfileString(section, key, "", text, sizeof(text), file);
  if (!text[0]) return second.IsEmpty() ? FALSE : ReadProfileString(section, key, value, second, "");
  value = text;
  if (!second.IsEmpty()) {
    CString other;
    if (ReadProfileString(section, key, other, second, "")) value = other;
  }
  return TRUE;
}

// Only files that already exist are written. TRUE means that one was found, not that the write
// succeeded.
BOOL CPublicData::WriteProfileString(CString section, CString key, CString value, CString file, CString second) {
  ChooseFiles(file, second);
  if (!FileExists(file)) return second.IsEmpty() ? FALSE : WriteProfileString(section, key, value, second, "");
  WritePrivateProfileString(section, key, value, file);
  if (!second.IsEmpty()) WriteProfileString(section, key, value, second, "");
  return TRUE;
}

// Adds the key names of a section, or the section names when section is null. Names are appended
// without a check for duplicates, so a key present in both files is listed twice.
BOOL CPublicData::ReadSectionKeys(LPCSTR section, CStringArray& names, CString file, CString second) {
  ChooseFiles(file, second);
  long long size = 0;
  if (!FileExists(file, &size)) return second.IsEmpty() ? FALSE : ReadSectionKeys(section, names, second, "");
  if (size == 0) {
    if (!second.IsEmpty()) ReadSectionKeys(section, names, second, "");
    return FALSE;
  }
  // The API returns names that each end in a zero, with an empty one closing the list: "a", "b",
  // "" adds two. The extra byte lies beyond the size passed to the API and stays zero, so the walk
  // below ends even in a full buffer.
  std::string buffer(size_t(size) + 1, '\0');
  const DWORD length = section ? GetPrivateProfileString(section, nullptr, "", buffer.data(), DWORD(size), file)
                               : GetPrivateProfileSectionNames(buffer.data(), DWORD(size), file);
  // No length can mean a section of plain lines without '=', which are then read from the text
  // itself. A file under three bytes can't even hold "[a]", so that second reading is spared.
  if (length > 0 || size < 3) {
    for (const char* p = buffer.data(); *p; p += strlen(p) + 1) names.Add(p);
  } else {
    ReadSectionLines(file, section, names);
  }
  if (!second.IsEmpty()) ReadSectionKeys(section, names, second, "");
  return TRUE;
}

// Values are appended to what the caller already has. "12;7" adds 12 and 7, empty parts are
// skipped, and a part that isn't a number adds 0.
BOOL CPublicData::ReadProfileIntList(LPCSTR section, LPCSTR key, CDWordArray& values) {
  CString text;
  if (!ReadProfileString(section, key, text, GetProgramProfilePath(), "")) return FALSE;
  CStringArray parts;
  SplitString(text, ";", parts);
  for (INT_PTR i = 0; i < parts.GetSize(); ++i)
    if (!parts[i].IsEmpty()) values.Add(DWORD(atoi(parts[i])));
  return TRUE;
}

// Operation 2 empties the key in one section, 4 deletes it there, 3 deletes it in every section
// and 6 replaces it by newKey wherever it occurs. The second file only serves when file is empty.
// The result 1 doesn't confirm a write; a null key or another operation also gives it.
int CPublicData::EditProfileKey(LPCSTR key, LPCSTR section, CString file, int operation, LPCSTR newKey, CString second) {
  ChooseFiles(file, second);
  if (file.IsEmpty()) return 0;
  // Append mode creates the missing file without ever truncating one.
  if (!FileExists(file))
    if (FILE* f = fopen(QMapPath(file, true).c_str(), "ab")) fclose(f);
  if (!key) return 1;
  CStringArray sections;
  // The section names are collected before any edit, so the loops don't depend on a file that
  // changes under them.
  if (operation == 3 || operation == 6) ReadIniSectionKeys(nullptr, sections, file);
  switch (operation) {
    case 2:
      WritePrivateProfileString(section, key, "", file);
      break;
    case 3:
      // A null value deletes the key, whereas the empty string in operation 2 keeps it with no
      // value.
      for (INT_PTR i = 0; i < sections.GetSize(); ++i) WritePrivateProfileString(sections[i], key, nullptr, file);
      break;
    case 4:
      WritePrivateProfileString(section, key, nullptr, file);
      break;
    case 6:
      for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
        CStringArray keys;
        ReadIniSectionKeys(sections[i], keys, file);
        for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
          if (keys[k].CompareNoCase(key) != 0) continue;
          // The old key must go first: if newKey differs only in case, deleting afterwards would
          // remove the new entry. The old value isn't carried over.
          WritePrivateProfileString(sections[i], key, nullptr, file);
          if (newKey) WritePrivateProfileString(sections[i], newKey, "", file);
          break;
        }
      }
      break;
    default:
      break;
  }
  return 1;
}

int CPublicData::GetFontAddSize(int) {
  // The setting is read so that it exists in the profile's eyes, but the sizes stay as drawn.
  ReadAppProfileIntById(IDS_PROFILE_SYSTEM, IDS_PROFILE_FONT_ADD_SIZE, 4);
  return 0;
}

void CPublicData::GetHelpTopic(CString& text, LPCSTR key) {
  text = FindValueInTextFile(GetPathOfType(PATH_SETTING) + "HelpID.cfg", key);
  // The marker for an unknown key becomes an empty text, so callers need only test for that.
  if (text == HELP_TEXT_UNKNOWN) text.Empty();
}

int CPublicData::SplitText(LPCSTR text, LPCSTR delimiters, CStringArray& parts) {
  // The leading :: is needed, as the plain name would find this member and call it again.
  return ::SplitText(text ? text : "", delimiters, parts);
}

// ---- The profile through string-resource names ----------------------------------------------

CString ReadAppProfileByStringId(UINT sectionId, LPCSTR key, LPCSTR defaultValue) {
  CWinApp* app = AfxGetApp();
  CString section;
  // Without an application, a key or a section name the result is empty, not defaultValue; the
  // default applies only once the profile itself is asked.
  if (!app || !key || !LoadResourceText(sectionId, section)) return "";
  return app->GetProfileString(section, key, defaultValue);
}

CString ReadAppProfileByStringIds(UINT sectionId, UINT keyId, LPCSTR defaultValue) {
  CString key;
  if (!LoadResourceText(keyId, key)) return "";
  return ReadAppProfileByStringId(sectionId, key, defaultValue);
}

int ReadAppProfileIntById(UINT sectionId, UINT keyId, int defaultValue) {
  CWinApp* app = AfxGetApp();
  CString section, key;
  // As with the string version, a failed name lookup bypasses defaultValue and gives 0.
  if (!app || !LoadResourceText(sectionId, section) || !LoadResourceText(keyId, key)) return 0;
  return int(app->GetProfileInt(section, key, defaultValue));
}

BOOL WriteAppProfileIntById(UINT sectionId, UINT keyId, int value) {
  CWinApp* app = AfxGetApp();
  CString section, key;
  if (!app || !LoadResourceText(sectionId, section) || !LoadResourceText(keyId, key)) return FALSE;
  return app->WriteProfileInt(section, key, value);
}

BOOL WriteAppProfileStringById(UINT sectionId, LPCSTR key, LPCSTR value) {
  CWinApp* app = AfxGetApp();
  CString section;
  if (!app || !key || !LoadResourceText(sectionId, section)) return FALSE;
  return app->WriteProfileString(section, key, value);
}

// ---- error.dat ------------------------------------------------------------------------------

void AppendErrorRecord(LPCSTR text, int length) {
  if (!text || length < 1) return;
  const std::string path = QMapPath(GetAppDirectory() + "error.dat", true);
  // "r+b" keeps the existing records but fails on a missing file; only then does "w+b" create it,
  // since that mode empties a file.
  FILE* f = fopen(path.c_str(), "r+b");
  if (!f) f = fopen(path.c_str(), "w+b");
  if (!f) return;
  fseek(f, 0, SEEK_END);
  const time_t now = time(nullptr);
  struct tm local {};
  char stamp[64];
  if (localtime_r(&now, &local))
    snprintf(stamp, sizeof(stamp), "***%02d%02d%02d%02d***", local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  else
    snprintf(stamp, sizeof(stamp), "***%02d%02d%02d%02d***", 0, -1, -1, -1);
  fputs(stamp, f);
  fwrite(text, 1, size_t(length), f);
  fwrite("\r\n", 1, 2, f);
  fclose(f);
}

// ---- oldname.ini ----------------------------------------------------------------------------

namespace {

const WORD kFormerNameMarket = 0xF000;
const WORD kFormerNameSubType = 0xF001;

// Ties a section of the file to the market in which its codes are looked up.
struct FormerNameSection {
  const char* name;
  WORD marketType;
};
const FormerNameSection kFormerNameSections[] = {
    {"\xB9\xC9\xC6\xB1\xD4\xF8\xD3\xC3\xC3\xFB", 0x0000},  // 股票曾用名
    {"\xC6\xDA\xBB\xF5\xD4\xF8\xD3\xC3\xC3\xFB", 0x4000},  // 期货曾用名
    {"\xCD\xE2\xBB\xE3\xD4\xF8\xD3\xC3\xC3\xFB", 0x8000},  // 外汇曾用名
    {"\xCD\xE2\xC5\xCC\xD4\xF8\xD3\xC3\xC3\xFB", 0x5000},  // 外盘曾用名
    {"\xB8\xDB\xB9\xC9\xD4\xF8\xD3\xC3\xC3\xFB", 0x2000},  // 港股曾用名
};

}  // namespace

// Fills the slots that follow m_nStockCount and returns how many it used. It doesn't raise the
// count itself, so the caller must add the result before the next section, and the array must
// already have been sized.
int LoadFormerNameSection(const CStringArray& codes, LPCSTR section, LPCSTR file, WORD marketType, MarketInfo* market) {
  int added = 0;
  for (INT_PTR i = 0; i < codes.GetSize(); ++i) {
    CString value;
    if (!ReadIniString(section, codes[i], value, file)) continue;
    value.Trim();
    if (value.IsEmpty()) continue;
    // A code that isn't found in its market is skipped, along with its former names.
    const StockRecord* stock = FindStock(codes[i], marketType, FIND_BY_CODE | FIND_NO_DEFAULT, TRUE);
    if (!stock) continue;
    CStringArray names;
    SplitString(value, ",", names);
    // Names are stored from last to first: "A,B,C" fills the slots as C, B, A.
    for (INT_PTR k = names.GetSize() - 1; k >= 0; --k) {
      StockRecord* slot = market->GetStockAt(market->m_SubTypes[0].m_nStockCount + added);
      ++added;
      CString name = names[k];
      name.Trim();
      if (!slot) continue;
      // The whole record is copied first, so the entry keeps the stock's other data; only then are
      // the name and its initials replaced.
      slot->CopyFrom(stock);
      memset(slot->m_szName, 0, sizeof(slot->m_szName));
      memcpy(slot->m_szName, name.GetString(), std::min<size_t>(name.GetLength(), sizeof(slot->m_szName)));
      char initials[16] = {};
      // A name that fills the field has no closing zero, so the text is taken with the field's
      // size as its limit before the initials are made.
      CString terminated = FieldText(slot->m_szName, sizeof(slot->m_szName));
      MakePinyinInitials(terminated, initials, 8);
      memset(slot->m_szPinyin, 0, sizeof(slot->m_szPinyin));
      memcpy(slot->m_szPinyin, initials, 8);
    }
  }
  return added;
}

// Returns 1 when the list was loaded or is already current, and 0 when the file, the market or the
// room for the names is lacking. The codes are counted first because the array is sized once,
// before any name is stored.
int LoadFormerNames(BOOL force) {
  const CString file = GetPathOfType(PATH_SETTING) + "oldname.ini";
  time_t modified = 0;
  if (!FileExists(file, nullptr, &modified)) return 0;
  MarketInfo* market = GetMarketInfo(kFormerNameMarket);
  if (!market) return 0;

  struct tm local {};
  const bool stamped = localtime_r(&modified, &local) != nullptr;
  if (stamped) {
    // Packs month, day, hour and minute into one number: 5 March 14:07 gives 3051407. An equal
    // stamp means the list is current, unless force asks for a reload.
    const DWORD stamp = DWORD((local.tm_mon + 1) * 1000000 + local.tm_mday * 10000 + local.tm_hour * 100 + local.tm_min);
    if (!force && stamp == market->m_dwDate) return 1;
    market->m_dwDate = stamp;
  } else {
    // Without a readable file time the list can't be checked for age, so only a forced call goes
    // on, and the stored stamp stays as it was.
    WriteChartLibError(".\\PublicData.cpp", 418, "\xB5\xC3\xB5\xBD\xCA\xB1\xBC\xE4\xB4\xED\xCE\xF3");  // 得到时间错误
    if (!force) return 1;
  }

  CStringArray codes[std::size(kFormerNameSections)];
  size_t total = 0;
  for (size_t i = 0; i < std::size(kFormerNameSections); ++i) {
    ReadIniSectionKeys(kFormerNameSections[i].name, codes[i], file);
    total += size_t(codes[i].GetSize());
  }
  market->ClearStocks();
  // Room for four former names a code; more than the sub-type's 16-bit count can hold is
  // refused.
  if (total == 0 || total * 4 > 0x7FFF || !market->ResizeStockArray(WORD(total * 4))) return 0;

  market->m_nSubTypeCount = 1;
  MarketSubType& sub = market->m_SubTypes[0];
  sub.m_wType = kFormerNameSubType;
  // Must be 0 before the loop, since LoadFormerNameSection counts its slots from here. If the
  // first section adds 3 names, the next one starts at slot 3.
  sub.m_nStockCount = 0;
  sub.m_nFirstIndex = 0;
  CopyField(market->m_szName, sizeof(market->m_szName), "\xD4\xF8\xD3\xC3\xC3\xFB");  // 曾用名
  for (size_t i = 0; i < std::size(kFormerNameSections); ++i)
    sub.m_nStockCount = SHORT(sub.m_nStockCount + LoadFormerNameSection(codes[i], kFormerNameSections[i].name, file,
                                                                        kFormerNameSections[i].marketType, market));
  // The market's own count is set last, when the number of names really stored is known.
  market->SetStockCount(sub.m_nStockCount);
  return 1;
}

// ---- Tip and bitmap forwarders --------------------------------------------------------------

void ShowTipDialog(int x, int y, LPCSTR title, LPCSTR text, DWORD flags, BOOL close) {
  CWinApp* app = AfxGetApp();
  ShowDataTip(x, y, title, text, flags, app ? app->m_pMainWnd : nullptr, close);
}

void HideDataTip() { ShowDataTip(0, 0, "", "", 0, nullptr, TRUE); }

BOOL LoadBitmapFromFile(CBitmap* bitmap, LPCSTR path, CPalette*) {
  if (!bitmap || !path || !*path) return FALSE;
  HBITMAP handle = static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!handle) return FALSE;
  // The old bitmap is released only after the new one has loaded, so a failure leaves it usable.
  // It must be gone before Attach, which expects an empty object; from then on bitmap owns the
  // handle.
  bitmap->DeleteObject();
  return bitmap->Attach(handle);
}
