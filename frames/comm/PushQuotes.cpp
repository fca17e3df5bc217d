/*
 * Finds one stock's record in a pushed quote answer and copies its quote fields out, leaving the
 * entry untouched when the code is absent.
 */
#include "frames/comm/PushQuotes.h"

#include <algorithm>
#include <cstring>

#include "core/base/FixedField.h"

int CopyPushQuoteForCode(LPCSTR pszCode, PushQuoteFields* pEntry, const BYTE* pAnswer, int nLength) {
  if (!pszCode || !pEntry || !pAnswer || nLength < 20) return 0;
  SHORT nCount = 0;
  std::memcpy(&nCount, pAnswer + 16, 2);
  // The count is capped by the bytes present: 84 bytes hold (84 - 20) / 32 = 2 records.
  const int n = std::min<int>(nCount, (nLength - 20) / 32);
  CString wanted(pszCode);
  wanted.Trim();
  for (int i = 0; i < n; ++i) {
    const BYTE* r = pAnswer + 20 + 32 * i;
    CString code = FieldText(r + 2, 6);
    code.Trim();
    if (code.CompareNoCase(wanted) != 0) continue;
    std::memcpy(pEntry->values, r + 8, sizeof pEntry->values);
    std::memcpy(pEntry->shorts, r + 20, sizeof pEntry->shorts);
    return 1;
  }
  return 0;
}
