/*
 * Turns the raw bytes of index trend answers and push entries into typed values and back, and maps
 * one code of a main index to its twin. ReadIndexAnswer only points into the caller's bytes, so
 * its view lives no longer than they do, while ReadIndexPushFields copies the fields out. The push
 * reader and writer repeat the same byte offsets, so an offset has to change in both.
 */
#include "charts/intraday/IndexRecords.h"

#include <algorithm>
#include <cctype>

#include "core/securities/MarketType.h"
#include "platform/platform.h"

int IndexEntrySize(WORD wType) {
  switch (wType) {
    case INDEX_TREND: return (int)sizeof(IndexTrendEntry);
    case INDEX_ADL: return (int)sizeof(IndexAdlEntry);
    case INDEX_LEAD:
    case INDEX_LONG_SHORT: return (int)sizeof(IndexLeadEntry);
    case INDEX_FORCE: return (int)sizeof(IndexForceEntry);
    default: return 0;
  }
}

bool ReadIndexAnswer(const BYTE* p, int nLength, IndexAnswerView& out) {
  out = IndexAnswerView{};
  if (!p || nLength < (int)sizeof(IndexAnswerHead)) return false;
  WORD wType;
  std::memcpy(&wType, p, 2);
  const int nSize = IndexEntrySize(wType);
  if (!nSize) return false;
  out.type = wType;
  out.head = reinterpret_cast<const IndexAnswerHead*>(p);
  out.entries = p + sizeof(IndexAnswerHead);
  out.entrySize = nSize;
  SHORT nCount;
  std::memcpy(&nCount, p + offsetof(IndexAnswerHead, count), 2);
  // Counts the whole entries behind the 100-byte head; a cut-off last one drops out in the
  // division. With 8-byte entries, 250 bytes leave 150 / 8 = 18, so an announced 20 gives count 18
  // and sets truncated.
  const int nRoom = (nLength - (int)sizeof(IndexAnswerHead)) / nSize;
  out.count = std::clamp<int>(nCount, 0, nRoom);
  out.truncated = nCount > nRoom;
  return true;
}

namespace {
// Copied bytewise, because an entry may start at any address and a direct typed read could be
// misaligned.
template <class T>
T Load(const BYTE* p, int at) {
  T v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
template <class T>
void Store(BYTE* p, int at, T v) {
  std::memcpy(p + at, &v, sizeof v);
}
}  // namespace

bool ReadIndexPushFields(const BYTE* pEntry, int nAvailable, IndexPushFields& out) {
  out = IndexPushFields{};
  // 96 is the end of the last field read, four bytes at +92, not the full entry size.
  if (!pEntry || nAvailable < 96) return false;
  out.minute = Load<WORD>(pEntry, 8);
  out.dayHigh = Load<INT32>(pEntry, 36);
  out.dayLow = Load<INT32>(pEntry, 40);
  out.value = Load<INT32>(pEntry, 44);
  out.volume = Load<DWORD>(pEntry, 48);
  out.buy = Load<INT32>(pEntry, 64);
  out.sell = Load<INT32>(pEntry, 68);
  out.average = Load<SHORT>(pEntry, 74);
  out.countA = Load<SHORT>(pEntry, 76);
  out.countB = Load<SHORT>(pEntry, 78);
  out.adl = Load<INT32>(pEntry, 92);
  return true;
}

void WriteIndexPushFields(BYTE* pEntry, const IndexPushFields& f) {
  if (!pEntry) return;
  Store(pEntry, 8, f.minute);
  Store(pEntry, 36, f.dayHigh);
  Store(pEntry, 40, f.dayLow);
  Store(pEntry, 44, f.value);
  Store(pEntry, 48, f.volume);
  Store(pEntry, 64, f.buy);
  Store(pEntry, 68, f.sell);
  Store(pEntry, 74, f.average);
  Store(pEntry, 76, f.countA);
  Store(pEntry, 78, f.countB);
  Store(pEntry, 92, f.adl);
}

namespace {
// The code as upper-case text: at most six bytes, cut at a NUL; trailing blanks (the
// padding of short codes) dropped.
std::string CodeText(const StockKey& key) {
  std::string text;
  for (int i = 0; i < 6 && key.m_szCode[i]; ++i) text += (char)std::toupper((unsigned char)key.m_szCode[i]);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
}  // namespace

int GetTwinIndexKey(const StockKey* pKey, StockKey* pTwin) {
  if (!pKey || !pTwin) return 0;
  std::memcpy(pTwin, pKey, sizeof *pTwin);
  if (!IsStockIndexType(pKey->m_wMarketType)) return 0;
  const std::string code = CodeText(*pKey);
  const char* pszTwin = code == "1A0001" ? "000001" : code == "2A01" ? "399001" : nullptr;
  if (!pszTwin) return 0;
  // Exactly six digits go over without their terminating NUL; the rest of the key stays as copied
  // above.
  std::memcpy(pTwin->m_szCode, pszTwin, 6);
  return 1;
}
