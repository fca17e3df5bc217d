// The record of one market: its sub-types, its securities in sub-type order and the three
// text indexes (code, name, pinyin initials) over them.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/securities/CodeMapIndex.h"
#include "core/securities/MarketSubType.h"
#include "core/securities/StockRecord.h"

#define MARKET_MAX_SUBTYPES 60

// Lookup flags of the security list.
enum : int {
  FIND_BY_CODE = 0x01,
  FIND_BY_NAME = 0x02,
  FIND_BY_PINYIN = 0x04,
  FIND_NO_DEFAULT = 0x10,  // never answer with the default security
};

#pragma pack(push, 1)
// The part of a market record that the saved market file holds as it stands.
struct MarketInfoHead {
  char m_szName[20];                      // market name, GBK
  WORD m_wType;                           // market type as sent in the packet
  DWORD m_dwCrc;                          // check value of the code list as sent
  DWORD m_dwDate;                         // trading date, YYYYMMDD
  SHORT m_nSubTypeCount;                  // at most 60
  MarketSubType m_SubTypes[MARKET_MAX_SUBTYPES];
  char m_szDisplayNames[MARKET_MAX_SUBTYPES][20];  // sub-type names, blanks trimmed
  INT32 m_nCommandIds[MARKET_MAX_SUBTYPES];        // menu command of each place (0 = none)
};
#pragma pack(pop)
static_assert(sizeof(MarketInfoHead) == 6272);

// Per-market data that the local data store keeps in the record; freed with it.
class MarketStoreData {
 public:
  virtual ~MarketStoreData() = default;
};

class MarketInfo : public MarketInfoHead {
 public:
  explicit MarketInfo(WORD wType = 0);
  MarketInfo(const MarketInfo&) = delete;
  MarketInfo& operator=(const MarketInfo&) = delete;
  ~MarketInfo();

  WORD GetTableType() const { return m_wTableType; }

  int GetStockCount() const;
  BOOL HasStockArray() const { return m_pStocks != nullptr; }
  // The record at an index; null without an array or outside [0, size).
  StockRecord* GetStockAt(int nIndex) const;
  // Re-initialises the indexes for `nCount` entries and grows the array with blank
  // records up to the count (a larger array keeps its extra records). Null for 0.
  std::vector<StockRecord*>* ResizeStockArray(WORD nCount);
  // Grows with blank records or frees records from the end down to the count.
  void SetStockCount(int nCount);
  // Appends blank records up to `nCount`; 0 when nothing was to add, else the count added.
  int AppendBlankRecords(int nCount);
  // Frees every record and the array, clears the indexes and the data store's texts.
  void ClearStocks();
  void ClearIndexes();
  // The record of a key, else the blank record with the highest index, else null. With
  // `bRemove` the result leaves the array and belongs to the caller.
  StockRecord* TakeRecordForKey(const StockKey& key, BOOL bRemove);
  // The array becomes `list` (whose records the market now owns), followed by the records
  // still in the array in their order. Nothing happens without an array.
  void ReplaceStockOrder(const std::vector<StockRecord*>& list);
  // Enters index `nIndex` under the lower-cased code; only when the code was new, under
  // the lower-cased name and pinyin initials too. FALSE when the code was present.
  BOOL AddStockToIndexes(LPCSTR pszCode, LPCSTR pszName, LPCSTR pszPinyin, int nIndex);
  // The array index of a text by code (1), name (2) or pinyin initials (4), or -1.
  SHORT FindStockIndex(LPCSTR pszText, WORD wTypeIgnored, int nFlags) const;
  // The text map is never filled: always null.
  void* FindByText(LPCSTR) const { return nullptr; }

  // Menu commands of the sub-type places.
  int FindSubTypeCommand(WORD wSubType) const;
  int FindCommandSubType(int nCommand) const;

  // Data the local data store keeps per market.
  std::unique_ptr<MarketStoreData> m_pStoreData;
  std::unordered_map<std::string, std::shared_ptr<void>> m_mapStoreTexts;

 private:
  friend BOOL AddMarketInfo(MarketInfo* pInfo);
  WORD m_wTableType = 0;                  // the key of the record in the market table
  std::vector<StockRecord*>* m_pStocks = nullptr;  // owned records, created on first use
  int m_nStockCount = 0;
  CCodeMapIndex m_CodeIndex, m_NameIndex, m_PinyinIndex;
};

// Lower-cases the ASCII letters of a GBK text, leaving double-byte characters whole.
void LowerGbkText(std::string& s);
