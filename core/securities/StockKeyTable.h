// A table of per-security data keyed by StockKey, for data whose files name a security
// by its code alone (finance figures, ex-rights events).
//
// Codes are compared without their padding (zero or blank). An entry filed under market
// type 0 comes from a file that does not name the market: it answers for every security
// of that code that is not an exchange index, while an entry filed under the security's
// own key always wins. So a stock and an index that share a code never share data.
#pragma once

#include <cstring>
#include <map>

#include "core/securities/MarketType.h"
#include "core/securities/StockKey.h"

// The key with its code cut at the first zero byte and blank-padded, as StockKey::Set
// makes it.
inline StockKey NormalizeStockKey(const StockKey& key) {
  char code[7];
  key.GetCodeText(code);
  StockKey out;
  out.Set(key.m_wMarketType, code);
  return out;
}

// The key as the files write it: the code zero-padded, its trailing blanks dropped.
inline StockKey FileStockKey(const StockKey& key) {
  char code[7];
  key.GetCodeText(code);
  size_t n = std::strlen(code);
  while (n > 0 && code[n - 1] == ' ') --n;
  StockKey out;
  out.m_wMarketType = key.m_wMarketType;
  std::memset(out.m_szCode, 0, sizeof out.m_szCode);
  std::memcpy(out.m_szCode, code, n);
  return out;
}

struct StockKeyLess {
  bool operator()(const StockKey& a, const StockKey& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

template <class T>
class CStockKeyTable {
 public:
  using Map = std::map<StockKey, T, StockKeyLess>;

  // The entry of the key, else the code's entry of an unnamed market (not for indexes).
  T* Find(const StockKey& key) {
    const StockKey k = NormalizeStockKey(key);
    auto it = m_map.find(k);
    if (it != m_map.end()) return &it->second;
    if (k.m_wMarketType == 0 || IsStockIndexType(k.m_wMarketType)) return nullptr;
    StockKey unnamed = k;
    unnamed.m_wMarketType = 0;
    it = m_map.find(unnamed);
    return it == m_map.end() ? nullptr : &it->second;
  }
  // Enters a value under the exact key; an existing entry is kept (the first one wins).
  T* Insert(const StockKey& key, T value, bool* pInserted = nullptr) {
    auto [it, inserted] = m_map.emplace(NormalizeStockKey(key), std::move(value));
    if (pInserted) *pInserted = inserted;
    return &it->second;
  }
  T& operator[](const StockKey& key) { return m_map[NormalizeStockKey(key)]; }
  void Clear() { m_map.clear(); }
  int GetCount() const { return static_cast<int>(m_map.size()); }
  Map& Entries() { return m_map; }

 private:
  Map m_map;
};
