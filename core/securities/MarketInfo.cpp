/*
 * Holds the securities of one market as an array of owned records, with three text indexes that
 * map code, name and pinyin to array positions. The indexes store positions, not records, so a
 * change of order or size calls for entering the texts again: ResizeStockArray empties the indexes
 * and AddStockToIndexes fills them. FindStockIndex turns a text into a position, which GetStockAt
 * turns into a record. Methods take the list lock themselves and call one another while holding
 * it, so the lock must let the same thread enter again.
 */
#include "core/securities/MarketInfo.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "core/securities/MarketType.h"
#include "core/securities/StockListLock.h"

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

template <class F>
void MapAsciiLetters(std::string& s, F f) {
  // A lead byte at the very end has no trail byte; it reaches f, which changes only ASCII letters.
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = (unsigned char)s[i];
    if (IsLeadByte(c) && i + 1 < s.size()) {
      ++i;  // a double-byte character: its trail byte may look like a letter
      continue;
    }
    s[i] = f(s[i]);
  }
}

void UpperGbkText(std::string& s) {
  MapAsciiLetters(s, [](char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; });
}

void TrimRightSpace(std::string& s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.pop_back();
}

// Keeps loops over the sub-type arrays in bounds whatever count the record head carries.
int SubTypeCount(const MarketInfoHead& h) {
  return std::clamp<int>(h.m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES);
}

}  // namespace

void LowerGbkText(std::string& s) {
  MapAsciiLetters(s, [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; });
}

// The head is zeroed first, so unused sub-type places have type 0, count 0 and command 0, which
// the searches below rely on.
MarketInfo::MarketInfo(WORD wType) : MarketInfoHead{} {
  m_wType = wType;
  m_wTableType = wType;
}

MarketInfo::~MarketInfo() { ClearStocks(); }

int MarketInfo::GetStockCount() const {
  CStockListLock lock;
  return m_nStockCount;
}

StockRecord* MarketInfo::GetStockAt(int nIndex) const {
  CStockListLock lock;
  if (!m_pStocks || nIndex < 0 || nIndex >= (int)m_pStocks->size()) return nullptr;
  return (*m_pStocks)[(size_t)nIndex];
}

// The indexes are emptied even when the count is unchanged, so the caller has to enter every
// security again. The returned array still belongs to the market.
std::vector<StockRecord*>* MarketInfo::ResizeStockArray(WORD nCount) {
  CStockListLock lock;
  if (nCount == 0) return nullptr;
  m_CodeIndex.Init(nCount);
  m_NameIndex.Init(nCount);
  m_PinyinIndex.Init(nCount);
  // The array never shrinks here: going from 10 records to 8 sets the count to 8 but leaves 10 in
  // the array.
  if (nCount != m_nStockCount || !m_pStocks) {
    if (!m_pStocks) m_pStocks = new std::vector<StockRecord*>;
    while (m_pStocks->size() < nCount) m_pStocks->push_back(NewStockRecord(m_wTableType));
    m_nStockCount = nCount;
  }
  return m_pStocks;
}

int MarketInfo::AppendBlankRecords(int nCount) {
  CStockListLock lock;
  if (nCount <= m_nStockCount) return 0;
  if (!m_pStocks) m_pStocks = new std::vector<StockRecord*>;
  const int nAdded = nCount - m_nStockCount;
  // Places between the count and the array's end may already hold records, and these are kept.
  // With count 8, 10 records and a target of 12, places 8 and 9 stay, two records are added, and
  // the result is 4.
  for (int i = m_nStockCount; i < nCount; ++i) {
    if (i < (int)m_pStocks->size()) {
      if (!(*m_pStocks)[(size_t)i]) (*m_pStocks)[(size_t)i] = NewStockRecord(m_wTableType);
    } else {
      m_pStocks->push_back(NewStockRecord(m_wTableType));
    }
  }
  m_nStockCount = nCount;
  return nAdded;
}

void MarketInfo::SetStockCount(int nCount) {
  CStockListLock lock;
  if (nCount < 0) nCount = 0;
  if (!m_pStocks || nCount >= (int)m_pStocks->size()) {
    AppendBlankRecords(nCount);
    // AppendBlankRecords leaves the count alone when the target is not above it. After a record
    // was taken out, the count can be 10 with 9 records; a call with 9 then needs this line.
    m_nStockCount = nCount;
    return;
  }
  while ((int)m_pStocks->size() > nCount) {
    delete m_pStocks->back();
    m_pStocks->pop_back();
  }
  m_nStockCount = nCount;
}

// Also the destructor's work. The record head and m_pStoreData are left as they are.
void MarketInfo::ClearStocks() {
  CStockListLock lock;
  m_nStockCount = 0;
  if (m_pStocks) {
    for (StockRecord* p : *m_pStocks) delete p;
    delete m_pStocks;
    m_pStocks = nullptr;
  }
  ClearIndexes();
  m_mapStoreTexts.clear();
}

void MarketInfo::ClearIndexes() {
  CStockListLock lock;
  m_CodeIndex.Clear();
  m_NameIndex.Clear();
  m_PinyinIndex.Clear();
}

StockRecord* MarketInfo::TakeRecordForKey(const StockKey& key, BOOL bRemove) {
  CStockListLock lock;
  if (!m_pStocks) return nullptr;
  int nFound = -1, nBlank = -1;
  for (int i = 0; i < (int)m_pStocks->size(); ++i) {
    const StockRecord* p = (*m_pStocks)[(size_t)i];
    if (!p) continue;
    if (p->m_Key == key) {
      nFound = i;
      break;
    }
    // A later blank replaces an earlier one, so with blanks at 3 and 7 the result is 7, unless the
    // key itself turns up.
    if (p->IsBlank()) nBlank = i;
  }
  const int i = nFound >= 0 ? nFound : nBlank;
  if (i < 0) return nullptr;
  StockRecord* p = (*m_pStocks)[(size_t)i];
  // Later records move down one place and m_nStockCount is not changed; ReplaceStockOrder sets it
  // from the array again.
  if (bRemove) m_pStocks->erase(m_pStocks->begin() + i);
  return p;
}

// With A, B, C in the array, the list C, X gives C, X, A, B; null entries are dropped. A record
// must not stand twice in the list, because ClearStocks deletes each pointer it finds. The indexes
// still hold the old positions afterwards.
void MarketInfo::ReplaceStockOrder(const std::vector<StockRecord*>& list) {
  CStockListLock lock;
  if (!m_pStocks) return;
  // A record given in the list and still in the array is kept once, in the list's place.
  std::unordered_set<const StockRecord*> listed(list.begin(), list.end());
  std::vector<StockRecord*> order;
  order.reserve(list.size() + m_pStocks->size());
  for (StockRecord* p : list)
    if (p) order.push_back(p);
  for (StockRecord* p : *m_pStocks)
    if (p && !listed.count(p)) order.push_back(p);
  *m_pStocks = std::move(order);
  m_nStockCount = (int)m_pStocks->size();
}

BOOL MarketInfo::AddStockToIndexes(LPCSTR pszCode, LPCSTR pszName, LPCSTR pszPinyin, int nIndex) {
  CStockListLock lock;
  // Codes are entered without their blank padding ("2A01  "); lookups try the text both
  // with and without trailing blanks.
  std::string code = pszCode ? pszCode : "";
  TrimRightSpace(code);
  LowerGbkText(code);
  if (!m_CodeIndex.SetAt(code.c_str(), nIndex)) return FALSE;
  std::string name = pszName ? pszName : "", pinyin = pszPinyin ? pszPinyin : "";
  LowerGbkText(name);
  LowerGbkText(pinyin);
  // A name or pinyin text shared by several securities stays with the first one entered, and the
  // call still succeeds. Empty texts are not entered.
  if (!name.empty()) m_NameIndex.SetAt(name.c_str(), nIndex);
  if (!pinyin.empty()) m_PinyinIndex.SetAt(pinyin.c_str(), nIndex);
  return TRUE;
}

SHORT MarketInfo::FindStockIndex(LPCSTR pszText, WORD, int nFlags) const {
  CStockListLock lock;
  if (!m_pStocks || m_wTableType == MARKET_RESERVED || !pszText || !*pszText) return -1;
  // The text is cut to the longest of the set kinds; the highest set kind picks the index.
  // Pinyin initials are kept whole (the field holds 16), so initials of five or more
  // letters are found as well as short ones.
  size_t nCut = 0;
  const CCodeMapIndex* pIndex = nullptr;
  // Only one index is searched even with several flags: code and pinyin together cut the text at
  // 16 bytes and search pinyin alone.
  if (nFlags & FIND_BY_CODE) nCut = std::max<size_t>(nCut, 6), pIndex = &m_CodeIndex;
  if (nFlags & FIND_BY_NAME) nCut = std::max<size_t>(nCut, 32), pIndex = &m_NameIndex;
  if (nFlags & FIND_BY_PINYIN) nCut = std::max<size_t>(nCut, 16), pIndex = &m_PinyinIndex;
  if (!pIndex) return -1;
  std::string text(pszText, strnlen(pszText, nCut));
  int i = -1;
  LowerGbkText(text);
  // Entries are lower-cased and codes also trimmed, so "2A01  " misses as "2a01  " and is found as
  // "2a01" after trimming.
  if ((i = pIndex->Lookup(text.c_str())) < 0) {
    TrimRightSpace(text);
    if ((i = pIndex->Lookup(text.c_str())) < 0) {
      UpperGbkText(text);
      if ((i = pIndex->Lookup(text.c_str())) < 0) {
        TrimRightSpace(text);
        i = pIndex->Lookup(text.c_str());
      }
    }
  }
  return (SHORT)i;
}

int MarketInfo::FindSubTypeCommand(WORD wSubType) const {
  CStockListLock lock;
  const int n = SubTypeCount(*this);
  for (int i = 0; i < n; ++i) {
    const MarketSubType& s = m_SubTypes[i];
    // A place with neither stocks nor a type is unused; without this test a search for type 0
    // would match it.
    if ((s.m_nStockCount > 0 || s.m_wType != 0) && s.m_wType == wSubType) return m_nCommandIds[i];
  }
  // The all-securities classes lie beyond the sub-types of the Shanghai record.
  if ((m_wTableType & 0xFFF0) == MARKET_SH && wSubType != 0)
    for (int i = n; i < MARKET_MAX_SUBTYPES; ++i)
      if (m_SubTypes[i].m_wType == wSubType) return m_nCommandIds[i];
  return -1;
}

// Unlike FindSubTypeCommand, this passes over counted places without stocks. The int result keeps
// -1 apart from every WORD type.
int MarketInfo::FindCommandSubType(int nCommand) const {
  CStockListLock lock;
  const int n = SubTypeCount(*this);
  for (int i = 0; i < n; ++i)
    if (m_SubTypes[i].m_nStockCount > 0 && m_nCommandIds[i] == nCommand) return m_SubTypes[i].m_wType;
  // Command 0 means none, so it is kept out of this loop, where unused places would match it.
  if ((m_wTableType & 0xFFF0) == MARKET_SH && nCommand != 0)
    for (int i = n; i < MARKET_MAX_SUBTYPES; ++i)
      if (m_nCommandIds[i] == nCommand) return m_SubTypes[i].m_wType;
  return -1;
}
