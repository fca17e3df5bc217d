#include "chartlib/data/QuoteEntries.h"

#include <cstring>

#include "chartlib/data/RealTimeDataSize.h"
#include "core/base/Paths.h"

int WalkQuoteEntries(const BYTE* pAnswer, int nLength, LPCSTR pszSource, const QuoteEntryVisitor& visit) {
  constexpr int kHead = 20, kEntryHead = 32;
  if (!pAnswer || nLength < kHead) return 0;
  SHORT nCount = 0;
  std::memcpy(&nCount, pAnswer + 16, sizeof nCount);
  StockKey headKey;
  std::memcpy(&headKey, pAnswer + 8, sizeof headKey);
  int nOffset = kHead, nVisited = 0;
  for (int i = 0; i < nCount; ++i) {
    // The servers count the keys asked for; empty and unknown ones have no entry, so the
    // entries may end before the count does. Only a piece of an entry is a fault.
    if (nOffset == nLength) break;
    if (nOffset + kEntryHead > nLength) {
      WriteQuelboError(pszSource, __LINE__, "0x0201 answer ends inside an entry");
      break;
    }
    StockKey key;
    std::memcpy(&key, pAnswer + nOffset, sizeof key);
    int nSize = GetRealTimeDataSize(&key, 0);
    if (nSize == 0) nSize = GetRealTimeDataSize(&headKey, 0);
    if (nSize <= 0 || nOffset + kEntryHead + nSize > nLength) {
      WriteQuelboError(pszSource, __LINE__,
                       nSize <= 0 ? "0x0201 answer entry of unknown size" : "0x0201 answer shorter than its entries");
      break;
    }
    visit(key, pAnswer + nOffset + kEntryHead, nSize);
    ++nVisited;
    nOffset += kEntryHead + nSize;
  }
  return nVisited;
}

CString ShownCode(const StockKey& key) {
  CString code = key.GetCode();
  code.TrimRight();
  return code;
}

INT32 QuoteBlockInt(const BYTE* pBlock, int nBlock, int nOffset) {
  INT32 n = 0;
  if (pBlock && nOffset >= 0 && nOffset + 4 <= nBlock) std::memcpy(&n, pBlock + nOffset, sizeof n);
  return n;
}
