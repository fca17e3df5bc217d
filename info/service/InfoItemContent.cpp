#include "info/service/InfoItemContent.h"

#include <algorithm>
#include <cstdio>

CString InfoRecordText(const BYTE* pRecord, int nOffset, int nWidth) {
  const char* p = reinterpret_cast<const char*>(pRecord + nOffset);
  return CString(p, int(strnlen(p, size_t(nWidth))));
}

BOOL IsServiceInfoItem(const BYTE* pRecord) {
  return pRecord && pRecord[INFOREC_KIND] == kServiceItemKind &&
         (pRecord[INFOREC_SUBKIND] == 0 || pRecord[INFOREC_SUBKIND] == 2);
}

int CountLinkedFields(const BYTE* pRecord) {
  if (!IsServiceInfoItem(pRecord)) return 0;
  int n = 0;
  for (int i = 0; i < 5; ++i)
    if (InfoRecordInt(pRecord, INFOREC_ATTACHMENTS + 4 * i) != 0) ++n;
  return n;
}

int GetInfoAttachmentCount(const BYTE* pRecord) {
  if (!pRecord) return 0;
  if (InfoRecordInt(pRecord, INFOREC_COUNT_FLAG) != 0) return InfoRecordInt(pRecord, INFOREC_ATTACHMENTS);
  return CountLinkedFields(pRecord);
}

CString InfoAttachment::GetName() const { return CString(m_szName, int(strnlen(m_szName, sizeof m_szName))); }

void FreeInfoAttachments(CPtrArray& attachments) {
  for (INT_PTR i = 0; i < attachments.GetSize(); ++i) delete[] static_cast<BYTE*>(attachments[i]);
  attachments.RemoveAll();
}

BOOL ParseInfoContent(const BYTE* pRecord, const char* pData, int nLength, CString& strBody, CPtrArray& attachments) {
  if (!pData || nLength < 1) return FALSE;
  strBody = CString(pData, nLength);
  if (!pRecord) return TRUE;
  FreeInfoAttachments(attachments);
  const int k = GetInfoAttachmentCount(pRecord);
  // A count beyond the five ids cannot name its attachments: only the names are kept then.
  const long long n = (long long)nLength - 82LL * k;
  if (k > 0 && n > 0) {
    strBody = CString(pData, int(n)) + "\r\n";
    for (int i = 0; i < k; ++i) {
      auto* pBlock = new BYTE[sizeof(InfoAttachment)]();
      auto* pEntry = reinterpret_cast<InfoAttachment*>(pBlock);
      pEntry->m_lId = i < 5 ? InfoRecordInt(pRecord, INFOREC_ATTACHMENTS + 4 * i) : 0;
      pEntry->m_bFlags = BYTE((i + 1) | 0x80);
      const char* pName = pData + n + 82LL * i;
      std::memcpy(pEntry->m_szName, pName, strnlen(pName, sizeof pEntry->m_szName));
      attachments.Add(pBlock);
    }
  }
  return TRUE;
}

CString FormatInfoTitleText(const BYTE* pRecord) {
  if (!pRecord) return CString();
  const int nDate = InfoRecordInt(pRecord, INFOREC_DATE);
  int nTime = InfoRecordInt(pRecord, INFOREC_TIME);
  if (nTime == 0) nTime = 1;
  CString text;
  if (nDate != 0) text.Format("%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5", nDate / 10000, nDate / 100 % 100, nDate % 100);  // 年月日
  CString strTime;
  strTime.Format("%02d:%02d:%02d", nTime / 10000, nTime / 100 % 100, nTime % 100);
  return text + strTime + "  " + InfoRecordText(pRecord, INFOREC_TITLE, 64);
}

namespace {
const DWORD kStarGradeBits[5] = {0x00800000, 0x01000000, 0x02000000, 0x04000000, 0x08000000};
const char* const kStarGradeTexts[5] = {
    "\xA1\xEF        ",                      // ★
    "\xA1\xEF\xA1\xEF      ",                // ★★
    "\xA1\xEF\xA1\xEF\xA1\xEF    ",          // ★★★
    "\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xEF  ",    // ★★★★
    "\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xEF",  // ★★★★★
};
}  // namespace

DWORD TopGradeBit(DWORD dwFlags) {
  for (int i = 4; i >= 0; --i)
    if (dwFlags & kStarGradeBits[i]) return kStarGradeBits[i];
  return 0;
}

CString GetStarGradeText(DWORD dwFlags) {
  const DWORD bit = TopGradeBit(dwFlags);
  for (int i = 0; i < 5; ++i)
    if (bit == kStarGradeBits[i]) return kStarGradeTexts[i];
  return CString();
}

namespace {
// The default value of a key below HKEY_CLASSES_ROOT, empty when missing.
CString ReadClassDefault(const CString& strKey) {
  HKEY hKey = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, strKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return CString();
  char szValue[1024] = {};
  DWORD cb = sizeof szValue - 1;
  DWORD type = 0;
  const LONG got = RegQueryValueEx(hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(szValue), &cb);
  RegCloseKey(hKey);
  return got == ERROR_SUCCESS ? CString(szValue) : CString();
}
}  // namespace

BOOL HasShellOpenCommand(LPCSTR pszFileName) {
  const CString name = pszFileName ? pszFileName : "";
  const int dot = name.ReverseFind('.');
  if (name.IsEmpty() || dot < 0) return FALSE;
  const CString strClass = ReadClassDefault(name.Mid(dot));
  if (strClass.IsEmpty()) return FALSE;
  HKEY hShell = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, strClass + "\\shell", 0, KEY_READ, &hShell) != ERROR_SUCCESS) return FALSE;
  BOOL bFound = FALSE;
  char szVerb[260];
  for (DWORD i = 0; !bFound && RegEnumKey(hShell, i, szVerb, sizeof szVerb) == ERROR_SUCCESS; ++i) {
    CString verb = szVerb;
    verb.MakeLower();
    if (verb.Find("open") >= 0 && ReadClassDefault(strClass + "\\shell\\" + szVerb + "\\command").GetLength() > 2)
      bFound = TRUE;
  }
  RegCloseKey(hShell);
  return bFound;
}
