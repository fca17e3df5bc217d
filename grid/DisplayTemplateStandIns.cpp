/*
 * Reads and writes template files in ini form, where a section is a template and a key is one of
 * its entries. Readers take the file's size first, both to stop early on an empty file and to size
 * the buffer for the list of sections or keys. That list is split into texts, and for a template
 * each key's value is then fetched and cut into fields.
 */
#include "grid/DisplayTemplateStandIns.h"

#include <vector>

#include "core/base/Folders.h"
#include "core/base/Paths.h"

namespace {

// The double-null-terminated list the ini reader returns, as texts.
std::vector<CString> SplitNullList(const std::vector<char>& buffer, DWORD nLength) {
  std::vector<CString> items;
  DWORD nPos = 0;
  // For "ab", null, "c", null the length is 5: the position goes 0, 3, 5 and stops.
  while (nPos < nLength && buffer[nPos]) {
    CString strItem(&buffer[nPos]);
    items.push_back(strItem);
    nPos += (DWORD)strItem.GetLength() + 1;
  }
  return items;
}

ULONGLONG TemplateFileSize(const CString& strPath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) return 0;
  return ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

}  // namespace

CString GetTemplateFileName(int nKind) {
  // The colour bit is tested first, so a kind with both low bits set means the colour file.
  if (nKind & 0x01) return "ColorTempl.cfg";
  if (nKind & 0x02) return "FontTempl.cfg";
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
  ULONGLONG nSize = TemplateFileSize(strPath);
  if (nSize == 0) return 0;
  // The reader is told one byte less than the buffer holds, so the last byte stays zero and ends
  // the last text.
  std::vector<char> buffer((size_t)nSize + 2, 0);
  DWORD nRead = GetPrivateProfileSectionNames(buffer.data(), (DWORD)nSize + 1, strPath);
  for (const CString& strName : SplitNullList(buffer, nRead)) names.Add(strName);
  return (int)names.GetSize();
}

int LoadDisplayTemplate(CString strName, int nKind, CArray<CStringArray*, CStringArray*>* pEntries) {
  if ((nKind & 0x03) || !(nKind & 0x04) || !pEntries || strName.IsEmpty()) return 0;
  CString strPath = GetTemplateFilePath(nKind);
  ULONGLONG nSize = TemplateFileSize(strPath);
  if (nSize == 0) return 0;
  std::vector<char> keys((size_t)nSize + 2, 0);
  // A null key asks for the names of all keys in the section.
  DWORD nRead = GetPrivateProfileString(strName, nullptr, "", keys.data(), (DWORD)nSize + 1, strPath);
  for (const CString& strKey : SplitNullList(keys, nRead)) {
    char szValue[1024] = {};
    GetPrivateProfileString(strName, strKey, "", szValue, sizeof(szValue), strPath);
    auto* pFields = new CStringArray;
    CString strValue(szValue);
    int nStart = 0;
    // "8;;5" gives the fields "8" and "5", so a field's index counts only non-empty ones. An empty
    // value still adds an entry, with no fields, which callers must check for.
    while (nStart <= strValue.GetLength()) {
      int nEnd = strValue.Find(';', nStart);
      if (nEnd < 0) nEnd = strValue.GetLength();
      // Empty fields are dropped, as the template reader always has.
      if (nEnd > nStart) pFields->Add(strValue.Mid(nStart, nEnd - nStart));
      nStart = nEnd + 1;
    }
    pEntries->Add(pFields);
  }
  return (int)pEntries->GetSize();
}

BOOL WriteTemplateEntry(LPCSTR pszKey, LPCSTR pszValue, int nKind) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return FALSE;
  CString strFileName = GetTemplateFileName(nKind);
  CString strTemplate = pApp->GetProfileString("system", strFileName, "");
  if (strTemplate.IsEmpty()) return FALSE;
  // Replaces the key's value or adds the key; a null value would delete it.
  return WritePrivateProfileString(strTemplate, pszKey, pszValue, GetTemplateFilePath(nKind));
}
