/*
 * Cuts downloaded item bodies into text, tag records and attachment entries, and builds the
 * display texts of a title record. The attachment count tells the parser where the names begin at
 * the end of the data; from there it walks backwards over the tag records in front of them.
 * Attachment entries are single heap blocks that the caller's array holds until they are freed.
 * The grade functions share one table of bits and fall back on the user's own flag word when given
 * 0. A separate test asks the registry whether a file type can be opened.
 */
#include "info/service/InfoContent.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "chartlib/info/InfoUserRecord.h"
#include "info/service/InfoServiceRequests.h"

namespace {

// Copied with memcpy because the fields sit at odd offsets such as 3, 7 and 11, where a direct
// INT32 read would be unaligned.
INT32 ReadTitleInt(const BYTE* p, int nOffset) {
  INT32 v;
  std::memcpy(&v, p + nOffset, 4);
  return v;
}

#define TEXT_STAR "\xA1\xEF"  // ★

}  // namespace

InfoAttachment* InfoAttachment::Create(UINT32 dwSize, INT32 lId, BYTE cFlags, const char* pName, size_t nNameLength) {
  // One zeroed block holds the 118-byte head and the data behind it, so a single free releases
  // both.
  auto* p = static_cast<InfoAttachment*>(std::calloc(1, sizeof(InfoAttachment) + dwSize));
  if (!p) return nullptr;
  p->m_dwSize = dwSize;
  p->m_lId = lId;
  p->m_cFlags = cFlags;
  // A name of 80 bytes or more fills the field and leaves no ending zero, so readers have to stop
  // at the field width.
  if (pName) std::memcpy(p->m_szName, pName, std::min(nNameLength, sizeof p->m_szName));
  return p;
}

void FreeInfoAttachment(InfoAttachment* pEntry) { std::free(pEntry); }

void FreeInfoAttachments(CPtrArray& entries) {
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) FreeInfoAttachment(static_cast<InfoAttachment*>(entries[i]));
  entries.RemoveAll();
}

int GetInfoAttachmentCount(const BYTE* pRecord) {
  if (!pRecord) return 0;
  // With the flag set, kind and sub-kind are not looked at.
  if (pRecord[INFO_TITLE_COUNT_FLAG]) return ReadTitleInt(pRecord, INFO_TITLE_ATTACHMENTS);
  const BYTE cSubKind = pRecord[INFO_TITLE_SUB_KIND];
  if (pRecord[INFO_TITLE_KIND] != 127 || (cSubKind != 0 && cSubKind != 2)) return 0;
  int n = 0;
  for (int i = 0; i < 5; ++i) n += ReadTitleInt(pRecord, INFO_TITLE_ATTACHMENTS + 4 * i) != 0;
  return n;
}

// The body is the whole data, less k 82-byte attachment names at its end (an 80-byte name
// and "\r\n" each) when the record has k attachments, and less the 70-byte tag records that
// stand before the text end.
BOOL ParseInfoContent(const BYTE* pRecord, const BYTE* pData, int nLength, CString& strBody, CPtrArray* pAttachments,
                      InfoTagRecord* pTag1, InfoTagRecord* pTag2) {
  if (!pData || nLength < 1) return FALSE;
  strBody = CString(reinterpret_cast<const char*>(pData), nLength);
  int n = nLength;
  if (pRecord) {
    if (pAttachments) FreeInfoAttachments(*pAttachments);
    // A count from the record is never trusted beyond the five id slots.
    const int k = std::min(GetInfoAttachmentCount(pRecord), 5);
    // With 364 bytes and two attachments n is 364 - 2 * 82 = 200: the text takes bytes 0 to 199
    // and the names start at 200 and 282.
    n = nLength - INFO_ATTACHMENT_NAME_ENTRY * std::max(k, 0);
    // When the names would take up the whole data or more, the body stays uncut and no entry is
    // made.
    if (k > 0 && n > 0) {
      strBody = CString(reinterpret_cast<const char*>(pData), n) + "\r\n";
      for (int i = 0; pAttachments && i < k; ++i) {
        const char* pName = reinterpret_cast<const char*>(pData + n + INFO_ATTACHMENT_NAME_ENTRY * i);
        const size_t nName = strnlen(pName, 80);
        // Size 0 and bit 7 mark data that is still to be fetched: the first entry gets 0x81, the
        // second 0x82.
        if (InfoAttachment* pEntry = InfoAttachment::Create(0, ReadTitleInt(pRecord, INFO_TITLE_ATTACHMENTS + 4 * i),
                                                            BYTE((i + 1) | 0x80), pName, nName))
          pAttachments->Add(pEntry);
      }
    }
  }
  // Tags are cut off only for a caller that passes both records; otherwise they stay in the body.
  if (!pTag1 || !pTag2) return TRUE;
  // The last two bytes of the text are stepped over first. With n = 200 the walk starts at 198; a
  // tag in bytes 128 to 197 moves m to 128, and if no signature is found before that, the body
  // becomes bytes 0 to 127.
  int m = n > 0 ? n - 2 : nLength - 2;
  while (m >= int(sizeof(InfoTagRecord))) {
    InfoTagRecord tag;
    std::memcpy(&tag, pData + m - sizeof tag, sizeof tag);
    if (!tag.HasSignature()) break;
    // The walk runs from back to front, so of two tags of one kind the one nearer the start of the
    // data is kept.
    if (tag.m_cKind == 1) *pTag1 = tag;
    else if (tag.m_cKind == 2) *pTag2 = tag;
    m -= int(sizeof tag);
  }
  // Cuts again only if a tag was passed and text remains before it; this body has no "\r\n"
  // appended.
  if (m > 0 && m < (n > 0 ? n - 2 : nLength - 2)) strBody = CString(reinterpret_cast<const char*>(pData), m);
  return TRUE;
}

CString FormatInfoTitleText(const BYTE* pRecord) {
  if (!pRecord) return CString();
  const INT32 nDate = ReadTitleInt(pRecord, INFO_TITLE_DATE);
  const INT32 nTime = ReadTitleInt(pRecord, INFO_TITLE_TIME);
  // Lists of thousands of titles are filled and sorted by this text: one formatting per row.
  char stamp[96];
  // Length of the date part, after which the time is written. Date 20240315 and time 93005 give
  // 2024, 03, 15 and 09:30:05; for date 0 the time starts the text.
  int n = 0;
  if (nDate != 0)
    n = std::snprintf(stamp, sizeof stamp, "%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5", nDate / 10000, nDate / 100 % 100,
                      nDate % 100);  // 年月日
  // A time of 0 is midnight, as every other date-time text of the system writes it.
  std::snprintf(stamp + n, sizeof stamp - size_t(n), "%02d:%02d:%02d  ", nTime / 10000, nTime / 100 % 100, nTime % 100);
  const char* pTitle = reinterpret_cast<const char*>(pRecord + INFO_TITLE_TEXT);
  std::string text(stamp);
  text.append(pTitle, strnlen(pTitle, 64));
  return CString(text);
}

// Ascending order matters: index i stands for i + 1 stars, and TopGradeBit searches from the end
// to find the highest grade.
const DWORD kStarGradeBits[5] = {0x00800000, 0x01000000, 0x02000000, 0x04000000, 0x08000000};

void FillStarGradeMap(InfoTextMap& map) {
  map.RemoveAll();
  for (int i = 0; i < 5; ++i) {
    InfoTextPair pair;
    pair.m_nPosition = i;
    // A star takes two bytes, so i = 2 gives 6 bytes and 4 blanks, while five stars fill the 10
    // bytes exactly.
    for (int s = 0; s <= i; ++s) pair.m_strName += TEXT_STAR;
    while (pair.m_strName.GetLength() < 10) pair.m_strName += ' ';
    map.SetAt(kStarGradeBits[i], pair);
  }
}

// Flags of 0x01800000 hold the one-star and two-star bits and give 0x01000000.
DWORD TopGradeBit(DWORD dwFlags) {
  if (dwFlags == 0) dwFlags = GetInfoUserRecord().m_dwFlags;
  for (int i = 4; i >= 0; --i)
    if (dwFlags & kStarGradeBits[i]) return kStarGradeBits[i];
  return 0;
}

CString GetMapText(UINT nKey, const InfoTextMap& map) {
  const InfoTextPair* pPair = map.Lookup(nKey);
  return pPair ? pPair->m_strName : CString();
}

CString GetGradeText(DWORD dwFlags, const InfoTextMap& map) {
  const DWORD dwBit = TopGradeBit(dwFlags);
  return dwBit ? GetMapText(dwBit, map) : CString();
}

BOOL HasShellOpenCommand(LPCSTR pszFileName) {
  if (!pszFileName || !*pszFileName) return FALSE;
  const CString strName(pszFileName);
  const int nDot = strName.ReverseFind('.');
  if (nDot < 0) return FALSE;
  // The extension keeps its dot, as in ".pdf", because the key under HKEY_CLASSES_ROOT is named
  // that way; its default value names the class whose shell key is searched next.
  const CString strExt = strName.Mid(nDot);
  HKEY hExt = nullptr;
  if (::RegOpenKeyEx(HKEY_CLASSES_ROOT, strExt, 0, KEY_READ, &hExt) != ERROR_SUCCESS) return FALSE;
  char szClass[260] = "";
  // One byte less than the buffer is offered, so the zero-filled array still ends the text when
  // the stored value has no zero of its own.
  DWORD nClass = sizeof szClass - 1;
  const LONG nRead = ::RegQueryValueEx(hExt, "", nullptr, nullptr, reinterpret_cast<BYTE*>(szClass), &nClass);
  ::RegCloseKey(hExt);
  if (nRead != ERROR_SUCCESS || !szClass[0]) return FALSE;
  HKEY hShell = nullptr;
  if (::RegOpenKeyEx(HKEY_CLASSES_ROOT, CString(szClass) + "\\shell", 0, KEY_READ, &hShell) != ERROR_SUCCESS)
    return FALSE;
  BOOL bFound = FALSE;
  char szVerb[260];
  for (DWORD i = 0; !bFound && ::RegEnumKey(hShell, i, szVerb, sizeof szVerb) == ERROR_SUCCESS; ++i) {
    CString strVerb(szVerb);
    strVerb.MakeLower();
    if (strVerb.Find("open") < 0) continue;
    HKEY hCommand = nullptr;
    if (::RegOpenKeyEx(hShell, CString(szVerb) + "\\command", 0, KEY_READ, &hCommand) != ERROR_SUCCESS) continue;
    char szCommand[1024] = "";
    DWORD nCommand = sizeof szCommand - 1;
    // A command of two characters or fewer, such as an empty pair of quotes, does not count, and
    // the search goes on to the next verb.
    if (::RegQueryValueEx(hCommand, "", nullptr, nullptr, reinterpret_cast<BYTE*>(szCommand), &nCommand) ==
        ERROR_SUCCESS)
      bFound = strnlen(szCommand, sizeof szCommand) > 2;
    ::RegCloseKey(hCommand);
  }
  ::RegCloseKey(hShell);
  return bFound;
}
