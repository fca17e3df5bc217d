// Static data of Hong Kong securities in hkstatic.dat: an index read once, records read on
// demand from the open file, and a per-code cache of the trading-hand size (the 32-bit value
// at offset 124 of a record).
#pragma once

#include <memory>

#include "platform/platform.h"

struct StockKey;

#define HK_STATIC_MAGIC 12344321
#define HK_LOT_SIZE_OFFSET 124

#pragma pack(push, 1)
struct HKStaticFileHeader {
  INT32 m_lMagic;
  INT32 m_reserved[2];
  INT32 m_nCount;
};
struct HKStaticIndexEntry {
  BYTE m_key[8];    // StockKey
  INT32 m_lOffset;  // of the record in the file
  INT32 m_lSize;    // of the record
};
#pragma pack(pop)
static_assert(sizeof(HKStaticFileHeader) == 16 && sizeof(HKStaticIndexEntry) == 16, "hkstatic.dat layout");

class HKStaticData {
 public:
  HKStaticData();
  ~HKStaticData();
  HKStaticData(const HKStaticData&) = delete;
  HKStaticData& operator=(const HKStaticData&) = delete;

  // Reads the index of the file (null: hkstatic.dat of the settings folder): 1, or -1 with an
  // error line; once loaded, the number of indexed codes without reading.
  int Load(LPCSTR pszFile);
  // The record of the key's code in the shared buffer (valid until the next read), or null.
  const BYTE* Find(const StockKey* pKey, int* pSize = nullptr);
  // The cached hand size of the code, else its record's (then cached); 1 when there is none.
  int GetLotSize(const StockKey* pKey);
  void SetLotSize(const StockKey* pKey, int nValue);
  int GetIndexedCount() const { return (int)m_codes.GetCount(); }

 private:
  BOOL Fail(int nLine, LPCSTR pszText);

  std::unique_ptr<HKStaticIndexEntry[]> m_pIndex;
  CMapStringToPtr m_codes;  // code -> index entry
  BOOL m_bLoaded = FALSE;
  std::unique_ptr<CFile> m_pFile;
  std::unique_ptr<BYTE[]> m_pRecord;
  int m_nRecordSize = 0;
  CMapStringToPtr m_lotSizes;  // code -> value (stored in the pointer)
};

HKStaticData* GetHKStaticData();
int LoadHKStaticFile(LPCSTR pszFile);
const BYTE* FindHKStaticData(const StockKey* pKey);
int GetHKLotSize(const StockKey* pKey);
BOOL SetHKStockData(const StockKey* pKey, int nValue);
