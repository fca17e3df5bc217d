/*
 * Reads the fields of a title record and cuts a downloaded body into its text and attachment
 * entries, leaving any tag records in the text. Kind and sub-kind decide whether a record's
 * attachment ids are counted at all. The star text rests on TopGradeBit, so flags of 0 stand for
 * the user's own grade here too.
 */
#include "info/service/InfoItemContent.h"

#include <algorithm>
#include <cstdio>

// A field filled to its width has no ending zero, so the width bounds the search.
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

CString InfoAttachmentName(const InfoAttachment* pEntry) {
  return pEntry ? CString(pEntry->m_szName, int(strnlen(pEntry->m_szName, sizeof pEntry->m_szName))) : CString();
}

BOOL ParseInfoContent(const BYTE* pRecord, const char* pData, int nLength, CString& strBody, CPtrArray& attachments) {
  if (!pData || nLength < 1) return FALSE;
  strBody = CString(pData, nLength);
  // Without a record the array keeps the entries it had.
  if (!pRecord) return TRUE;
  FreeInfoAttachments(attachments);
  const int k = GetInfoAttachmentCount(pRecord);
  // A count beyond the five ids cannot name its attachments: only the names are kept then.
  const long long n = (long long)nLength - 82LL * k;
  // The 64-bit product cannot wrap for a huge count, and a positive n means that all k names lie
  // within the data. With 500 bytes and k = 2 they start at 336 and 418.
  if (k > 0 && n > 0) {
    strBody = CString(pData, int(n)) + "\r\n";
    for (int i = 0; i < k; ++i) {
      const char* pName = pData + n + 82LL * i;
      const INT32 lId = i < 5 ? InfoRecordInt(pRecord, INFOREC_ATTACHMENTS + 4 * i) : 0;
      attachments.Add(InfoAttachment::Create(0, lId, BYTE((i + 1) | 0x80), pName, strnlen(pName, 80)));
    }
  }
  return TRUE;
}

namespace {
// Same order as kStarGradeBits, so one index serves both tables.
const char* const kStarGradeTexts[5] = {
    "\xA1\xEF        ",                      // ★
    "\xA1\xEF\xA1\xEF      ",                // ★★
    "\xA1\xEF\xA1\xEF\xA1\xEF    ",          // ★★★
    "\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xEF  ",    // ★★★★
    "\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xEF\xA1\xEF",  // ★★★★★
};
}  // namespace

CString GetStarGradeText(DWORD dwFlags) {
  const DWORD bit = TopGradeBit(dwFlags);
  for (int i = 0; i < 5; ++i)
    if (bit == kStarGradeBits[i]) return kStarGradeTexts[i];
  return CString();
}
