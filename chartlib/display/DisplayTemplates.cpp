#include "chartlib/display/DisplayTemplates.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chartlib/display/PublicData.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "formula/compiler/FormulaLexer.h"
#include "platform/sys/settings/IniText.h"

namespace {

#define SECTION_SYSTEM "system"
#define TEXT_DEFAULT_TEMPLATE "\xC8\xB1\xCA\xA1"  // 缺省
#define TEXT_PROGRAM_LINKS "\xCD\xE2\xB2\xBF\xB3\xCC\xD0\xF2"  // 外部程序

// A value is read with at most this many characters.
constexpr DWORD kMaxValueLength = 1023;

// The double-null-terminated list that the ini reader returns, as texts; it stops at an
// empty name or at the end of what was read.
std::vector<CString> SplitNullList(const std::vector<char>& buffer, DWORD nLength) {
  std::vector<CString> items;
  DWORD nPos = 0;
  while (nPos < nLength && buffer[nPos]) {
    CString strItem(&buffer[nPos]);
    items.push_back(strItem);
    nPos += DWORD(strItem.GetLength()) + 1;
  }
  return items;
}

ULONGLONG TemplateFileSize(const CString& strPath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) return 0;
  return (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The section names (null section) or one section's key names of a template file; the file
// size bounds the list, as no list can be longer than the file.
std::vector<CString> ReadNames(LPCSTR pszSection, const CString& strPath) {
  ULONGLONG nSize = TemplateFileSize(strPath);
  if (nSize == 0) return {};
  std::vector<char> buffer(size_t(nSize) + 2, 0);
  DWORD nRead = pszSection ? GetPrivateProfileString(pszSection, nullptr, "", buffer.data(), DWORD(nSize) + 1, strPath)
                           : GetPrivateProfileSectionNames(buffer.data(), DWORD(nSize) + 1, strPath);
  return SplitNullList(buffer, nRead);
}

// The keys of one template with their values, in file order, from one read of the file: the
// same keys and values as a key list and a lookup of each key (the first of duplicate keys
// counts, quotes come off), without going back to the file for every entry.
std::vector<std::pair<std::string, std::string>> ReadSection(const CString& strSection, const CString& strPath) {
  ULONGLONG nSize = TemplateFileSize(strPath);
  if (nSize == 0) return {};
  // Each entry comes back no longer than its line and its line end.
  std::vector<char> buffer(size_t(nSize) + 4, 0);
  const DWORD nRead = GetPrivateProfileSection(strSection, buffer.data(), DWORD(buffer.size()), strPath);
  std::vector<std::string> lines;
  for (DWORD nPos = 0; nPos < nRead && buffer[nPos];) {
    lines.emplace_back(&buffer[nPos]);
    nPos += DWORD(lines.back().size()) + 1;
  }
  // A key's value is that of its first line, even a line without "=" (an empty value).
  std::map<std::string, std::string> firstValue;
  std::vector<std::pair<std::string, std::string>> named;  // lines with "=" and a name
  for (const std::string& line : lines) {
    const size_t nEquals = line.find('=');
    std::string strKey = line.substr(0, nEquals);
    std::string strValue = nEquals == std::string::npos ? std::string() : qsys::IniUnquote(line.substr(nEquals + 1));
    std::string strFolded = qsys::IniFold(strKey);
    firstValue.emplace(strFolded, strValue);
    if (nEquals != std::string::npos && !strKey.empty()) named.emplace_back(std::move(strFolded), std::move(strKey));
  }
  std::vector<std::pair<std::string, std::string>> entries;
  std::set<std::string> seen;
  for (auto& [folded, key] : named)
    if (seen.insert(folded).second) entries.emplace_back(std::move(key), firstValue[folded]);
  return entries;
}

int Field(const CStringArray& fields, int nIndex) { return atoi(fields[nIndex]); }

void ApplyColourEntry(CPublicData* pData, const CStringArray& fields) {
  const INT_PTR nFields = fields.GetSize();
  if (nFields < 4) return;
  const int nEntryKind = Field(fields, 0);
  if (nEntryKind == TEMPLATE_ENTRY_COLOUR && nFields >= 5) {
    if (ColorItem* pItem = pData->FindFieldEntry(short(Field(fields, 1)))) {
      pItem->penStyle = Field(fields, 2);
      pItem->penWidth = Field(fields, 3);
      pItem->colour = COLORREF(Field(fields, 4));
    }
  } else if (nEntryKind == TEMPLATE_ENTRY_OPTION) {
    OptionItem* pItem = pData->FindKeyedEntry(short(Field(fields, 1)));
    if (!pItem) return;
    if (Field(fields, 2) == 1) {
      if (Field(fields, 3) != 0) pData->SetOptionBits(pItem->key, 0);
      else pData->ClearOptionBits(pItem->key, 0);
    } else {
      pItem->defaultValue = fields[3];
    }
  }
}

void ApplyFontEntry(CPublicData* pData, const CStringArray& fields, float fZoom) {
  if (fields.GetSize() < 16 || Field(fields, 0) != TEMPLATE_ENTRY_FONT) return;
  LOGFONT lf{};
  lf.lfHeight = LONG(float(Field(fields, 2)) * fZoom);
  lf.lfWidth = LONG(float(Field(fields, 3)) * fZoom);
  lf.lfEscapement = Field(fields, 4);
  lf.lfOrientation = Field(fields, 5);
  lf.lfWeight = Field(fields, 6);
  lf.lfItalic = BYTE(Field(fields, 7));
  lf.lfUnderline = BYTE(Field(fields, 8));
  lf.lfStrikeOut = BYTE(Field(fields, 9));
  lf.lfCharSet = BYTE(Field(fields, 10));
  lf.lfOutPrecision = BYTE(Field(fields, 11));
  lf.lfClipPrecision = BYTE(Field(fields, 12));
  lf.lfQuality = BYTE(Field(fields, 13));
  lf.lfPitchAndFamily = BYTE(Field(fields, 14));
  // A face name too long for the field is cut at its last whole character.
  CString strFace = fields[15];
  int nLength = 0;
  while (nLength < strFace.GetLength()) {
    int nChar = (BYTE(strFace[nLength]) >= 0x81 && nLength + 1 < strFace.GetLength()) ? 2 : 1;
    if (nLength + nChar > int(sizeof(lf.lfFaceName)) - 1) break;
    nLength += nChar;
  }
  memcpy(lf.lfFaceName, strFace.GetString(), size_t(nLength));
  auto* pFont = new CFont;
  if (!pFont->CreateFontIndirect(&lf)) {
    delete pFont;
    pFont = nullptr;
  }
  FontItem* pItem = pData->FindListEntry(short(Field(fields, 1)));
  if (!pItem) {
    delete pFont;
    return;
  }
  delete pItem->font;
  pItem->font = pFont;
}

}  // namespace

CString GetTargetTemplateName(int nKind) {
  CWinApp* pApp = AfxGetApp();
  return pApp ? pApp->GetProfileString(SECTION_SYSTEM, GetTemplateFileName(nKind), "") : CString();
}

float GetTemplateFontZoom() {
  float fZoom = GetPublicData()->GetFontZoom();
  return fZoom == 0.0f ? 1.0f : fZoom;
}

void FreeTemplateEntries(TemplateEntries& entries) {
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) delete entries[i];
  entries.RemoveAll();
}

CString GetTemplateFileName(int nKind) {
  if (nKind & TEMPLATE_COLOUR) return "ColorTempl.cfg";
  if (nKind & TEMPLATE_FONT) return "FontTempl.cfg";
  if (nKind & TEMPLATE_PROGRAM_LINKS) return TEXT_PROGRAM_LINKS;
  return "TableColGroup.cfg";
}

CString GetTemplateFilePath(int nKind) {
  CString strPath = GetPathOfType(PATH_SETTING) + GetTemplateFileName(nKind);
  if (!PathExists(strPath)) {
    CFile file;
    if (file.Open(strPath, CFile::modeCreate | CFile::modeWrite)) file.Close();
  }
  return strPath;
}

int GetTemplateNames(CStringArray& names, int nKind) {
  CString strPath = GetTemplateFilePath(nKind);
  if (TemplateFileSize(strPath) == 0) return 0;
  for (const CString& strName : ReadNames(nullptr, strPath)) names.Add(strName);
  return int(names.GetSize());
}

int GetTemplateEntries(CString strName, TemplateEntries& entries, int nKind) {
  CString strPath = GetTemplateFilePath(nKind);
  for (const auto& [key, value] : ReadSection(strName, strPath)) {
    char szValue[kMaxValueLength + 1] = {};
    std::memcpy(szValue, value.data(), std::min<size_t>(value.size(), kMaxValueLength));
    auto* pFields = new CStringArray;
    // An option entry keeps its empty fields: a value option with an empty text would
    // otherwise lose its text field and never be applied.
    if (std::strncmp(szValue, "8;", 2) == 0)
      SplitString(CString(szValue), ";", *pFields);
    else
      SplitText(CString(szValue), ";", *pFields);
    entries.Add(pFields);
  }
  return int(entries.GetSize());
}

BOOL WriteTemplateEntry(LPCSTR pszKey, LPCSTR pszValue, int nKind) {
  // The target: the template the profile names, else the chosen one of the file, else the
  // default template, which then becomes the chosen one, so that the entry is read again at
  // the next start.
  CString strTemplate = GetTargetTemplateName(nKind);
  if (strTemplate.IsEmpty() && (nKind & (TEMPLATE_COLOUR | TEMPLATE_FONT))) {
    CString strColour, strFont, strKeys;
    GetPublicData()->LoadTemplateChoice(strColour, strFont, strKeys);
    strTemplate = (nKind & TEMPLATE_COLOUR) ? strColour : strFont;
    if (strTemplate.IsEmpty()) {
      strTemplate = TEXT_DEFAULT_TEMPLATE;
      if (nKind & TEMPLATE_COLOUR) GetPublicData()->SaveTemplateChoice(strTemplate, "", "");
      else GetPublicData()->SaveTemplateChoice("", strTemplate, "");
    }
  }
  if (strTemplate.IsEmpty()) strTemplate = TEXT_DEFAULT_TEMPLATE;
  return WritePrivateProfileString(strTemplate, pszKey, pszValue, GetTemplateFilePath(nKind));
}

BOOL OptionItem::SaveToTemplate(int nEntryKind, const CString& strText) {
  if (kind != KIND_FLAG) defaultValue = strText;
  CString strKey, strValue;
  strKey.Format("%s-%i", name.GetString(), int(id));
  if (kind == KIND_FLAG)
    strValue.Format("%i;%i;%i;%i", nEntryKind, int(id), 1, int(key & GetPublicData()->m_dwOptionFlags[0]));
  else
    strValue.Format("%i;%i;%i;%s", nEntryKind, int(id), int(kind), defaultValue.GetString());
  return WriteTemplateEntry(strKey, strValue, TEMPLATE_COLOUR);
}

BOOL OptionItem::FirstCharEquals(CString strText) const {
  return !defaultValue.IsEmpty() && !strText.IsEmpty() && defaultValue[0] == strText[0];
}

int LoadDisplayTemplates(CString strColour, CString strFont, int nKinds, TemplateEntries* pEntries) {
  CPublicData* pData = GetPublicData();
  CString strChosenColour, strChosenFont, strChosenKeys;
  pData->LoadTemplateChoice(strChosenColour, strChosenFont, strChosenKeys);
  if (strColour.IsEmpty()) {
    strColour = (nKinds & TEMPLATE_COLOUR) ? strChosenColour : GetTargetTemplateName(nKinds);
    // Without a colour-side name nothing is applied, fonts included.
    if (strColour.IsEmpty()) return -1;
  }
  if (strFont.IsEmpty()) strFont = strChosenFont;
  if ((nKinds & TEMPLATE_COLUMN_GROUP) && pEntries)
    return GetTemplateEntries(strColour, *pEntries, TEMPLATE_COLUMN_GROUP);
  const float fZoom = GetTemplateFontZoom();
  TemplateEntries entries;
  if (nKinds & TEMPLATE_COLOUR) {
    GetTemplateEntries(strColour, entries, TEMPLATE_COLOUR);
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) ApplyColourEntry(pData, *entries[i]);
    FreeTemplateEntries(entries);
  }
  if (nKinds & TEMPLATE_FONT) {
    GetTemplateEntries(strFont, entries, TEMPLATE_FONT);
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) ApplyFontEntry(pData, *entries[i], fZoom);
    FreeTemplateEntries(entries);
  }
  return 0;
}

int LoadDisplayTemplate(CString strName, int nKind, TemplateEntries* pEntries) {
  if (nKind == TEMPLATE_FONT) return LoadDisplayTemplates("", strName, nKind, pEntries);
  return LoadDisplayTemplates(strName, "", nKind, pEntries);
}
