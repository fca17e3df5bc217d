// The market intraday store: one file per market that holds, for every security of the
// market, the day's snapshot (an entry) and a block of intraday records. This is the
// file, its index (code -> entry head) and the operations on it; what the snapshot and
// the records hold belongs to their writers and readers.
#pragma once

#include <cstddef>

#include "core/securities/MarketInfo.h"
#include "platform/base/Object.h"
#include "platform/base/String.h"

class CFile;
struct MemBlock;

#define INTRADAY_STORE_MAGIC 12344321
#define INTRADAY_STORE_VERSION 4000
#define INTRADAY_STORE_MAX_SLOTS 10000
#define INTRADAY_BLOCK_HEAD_SIZE 432  // a data block: this head, then 36-byte records
#define INTRADAY_RECORD_SIZE 36

#pragma pack(push, 1)
struct IntradayStoreHeader {
  INT32 m_nMagic;    // INTRADAY_STORE_MAGIC
  DWORD m_dwDate;    // the market's trading date, YYYYMMDD
  INT32 m_nVersion;  // INTRADAY_STORE_VERSION
  INT32 m_nCount;    // entry slots after the header
};
static_assert(sizeof(IntradayStoreHeader) == 16);

struct IntradayEntryHead {
  // The room reserved for the data block at its first write. Older files hold 0 here
  // (unknown room).
  INT32 m_nCapacity;
  INT32 m_nEntryOffset;  // file offset of the entry (the byte after the key)
  INT32 m_nDataOffset;   // file offset of the data block, 0 = none yet
  INT32 m_nDataLength;   // bytes of the data block in use
};
static_assert(sizeof(IntradayEntryHead) == 16);

#define INTRADAY_BODY_SIZE 294
struct IntradayEntry {
  IntradayEntryHead m_Head;
  BYTE m_Body[INTRADAY_BODY_SIZE];  // the security's snapshot, zero when the slot is made
};
static_assert(sizeof(IntradayEntry) == 310);

struct IntradayEntrySlot {
  StockKey m_Key;
  IntradayEntry m_Entry;
};
static_assert(sizeof(IntradayEntrySlot) == 318);
#pragma pack(pop)

// Byte images of the records (little-endian); Read* fail on short input, Write* give
// the bytes written or 0 when short.
BOOL ReadIntradayStoreHeader(const BYTE* p, size_t len, IntradayStoreHeader& header);
size_t WriteIntradayStoreHeader(const IntradayStoreHeader& header, BYTE* p, size_t cap);
BOOL ReadIntradayEntryHead(const BYTE* p, size_t len, IntradayEntryHead& head);
size_t WriteIntradayEntryHead(const IntradayEntryHead& head, BYTE* p, size_t cap);

class CIntradayStoreFile : public CObject {
 public:
  CIntradayStoreFile();
  // Binds the market's code map and opens the market's file (emptied with bTruncate).
  CIntradayStoreFile(MarketInfo* pMarket, BOOL bTruncate);
  ~CIntradayStoreFile() override;
  CIntradayStoreFile(const CIntradayStoreFile&) = delete;
  CIntradayStoreFile& operator=(const CIntradayStoreFile&) = delete;

  // Binds and opens; 1 at once when this store already has an open file and an index,
  // else whether the index holds entries after opening.
  int OpenForMarket(MarketInfo* pMarket, BOOL bTruncate);

  virtual void Close();
  // Writes the wanted header and an empty slot per security (write mode), or reloads the
  // index when the file's header equals the wanted one (unless bRebuild). 1 done, 0
  // failed, -1 a file error.
  virtual int BuildIndex(const IntradayStoreHeader& wanted, const std::vector<StockRecord*>* pStocks,
                         BOOL bRebuild);
  virtual int CompareHeaders(const IntradayStoreHeader& a, const IntradayStoreHeader& b) const;
  virtual int WriteHeader(const IntradayStoreHeader& header);
  virtual int ReadHeader(IntradayStoreHeader& header);
  // Writes the security's data block: reserved with `nCapacity` bytes (the caller's
  // buffer holds that many) at its first write; later writes stay inside that room.
  virtual int WriteDataBlock(const StockKey* pKey, const void* pData, int nLength, int nCapacity);
  // Reads the whole data block into `pBlock`, then `nSize` bytes of the entry into pBuffer.
  virtual MemBlock* ReadDataBlock(const StockKey* pKey, MemBlock* pBlock, void* pBuffer, int nSize);
  // Writes nSize bytes into the snapshot body at nOffset.
  virtual int WriteBody(const StockKey* pKey, const void* pData, int nOffset, int nSize);
  // Reads nSize bytes of the security's entry (from its head on).
  virtual int ReadEntry(const StockKey* pKey, void* pBuffer, int nSize);
  // Every slot of the file (count in nCount) in one block shared by all callers and
  // overwritten by the next call; null for a file without the store's header.
  virtual const IntradayEntrySlot* ReadAllEntries(int& nCount);
  virtual MarketInfo* GetMarket() const { return m_pMarket; }
  virtual BOOL IsValid() const = 0;
  virtual int GetRecordKind() const = 0;

  BOOL IsFileOpen() const;
  // The index entry of a key (looked up through the security list), or null.
  IntradayEntryHead* FindEntryHead(const StockKey* pKey) const;
  int GetIndexSize() const;

 protected:
  int OpenFile(BOOL bTruncate);
  int RewriteEntryHead(const IntradayEntryHead& head);

  CFile* m_pFile = nullptr;
  MarketInfo* m_pMarket = nullptr;  // owns the code map
  CString m_strPath;
};

class CMarketIntradayStore : public CIntradayStoreFile, public MarketStoreData {
 public:
  CMarketIntradayStore() = default;
  CMarketIntradayStore(MarketInfo* pMarket, BOOL bTruncate) : CIntradayStoreFile(pMarket, bTruncate) {}
  BOOL IsValid() const override { return GetIndexSize() > 0; }
  int GetRecordKind() const override { return 468; }
};

// The path of a market's file with an extension: intraday folder (path type 18), the
// market type in decimal, "." and the extension.
CString GetMarketStoreFilePath(const MarketInfo* pMarket, LPCSTR pszExtension);
// The market's store object, made (and owned by the market) when it has none.
CMarketIntradayStore* GetMarketIntradayStore(MarketInfo* pMarket);
// 1 when the store exists, its file is open and it holds an index.
int IsStoreReady(const CIntradayStoreFile* pStore);
