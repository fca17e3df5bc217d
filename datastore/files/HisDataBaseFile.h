// The history database file of a security: a fixed index of trading days and, for each
// day, a block of fixed-size records (the trend of a day, its ticks, its panel records).
// The kind fixes the record size, the index entry size and the number of days kept.
#pragma once

#include "datastore/files/MemBlock.h"
#include "platform/base/base.h"

class CFile;
struct StockKey;

enum : INT32 {
  HISDB_KIND_BSO = 20031001,     // 96-byte panel records (".bso")
  HISDB_KIND_TREND = 20031002,   // 20-byte trend points; the entry carries a 124-byte summary
  HISDB_KIND_TICKS = 20031003,   // 24-byte ticks (".tik")
  HISDB_KIND_TICKS16 = 20031004, // 16-byte tick records, in a file of their own
  HISDB_KIND_SHORT = 20031006,   // 16-byte records, twelve days
};
#define HISDB_VERSION 2003
#define HISDB_HEADER_SIZE 24
#define HISDB_ENTRY_HEAD_SIZE 16

#pragma pack(push, 1)
struct HisDataBaseHeader {
  INT32 m_nKind;
  INT32 m_tCreated;       // creation time, 32-bit
  INT32 m_nVersion;       // HISDB_VERSION
  INT32 m_nCount;         // index entries in use
  SHORT m_nRecordSize;
  SHORT m_nEntrySize;
  INT32 m_nCapacity;      // index entries
};
static_assert(sizeof(HisDataBaseHeader) == HISDB_HEADER_SIZE);

// The first 16 bytes of an index entry.
struct HisDataBaseEntry {
  INT32 m_nReserved;      // the caller's, carried unchanged
  INT32 m_nKey;           // the day, YYYYMMDD
  INT32 m_nBlockOffset;   // file offset of the day's records
  WORD m_wRecordCount;
  WORD m_wBlockCapacity;  // records the block has room for
};
static_assert(sizeof(HisDataBaseEntry) == HISDB_ENTRY_HEAD_SIZE);
#pragma pack(pop)

class CHisDataBaseFile {
 public:
  // Opens (creates, never truncates) the file at the path for the kind.
  CHisDataBaseFile(LPCSTR pszPath, INT32 nKind);
  ~CHisDataBaseFile();
  CHisDataBaseFile(const CHisDataBaseFile&) = delete;
  CHisDataBaseFile& operator=(const CHisDataBaseFile&) = delete;

  // Reads the header and the index; a header of another kind or size empties the file.
  int LoadIndex();
  // The records of a day into pOut and/or its whole index entry into pEntry. Selector:
  // below 0 days back from the newest (-1 the newest when the reference day is later than
  // it), 0 the reference day, above 0 that day. Start -1: the whole day; else the `count`
  // records that end `start` records before the day's last. 1 when found (and read).
  int ReadDay(MemBlock* pOut, void* pEntry, int nSelector, SHORT nStart, SHORT nCount, int nReferenceDay);
  // Stores n records as the day's; pEntry (entry-size bytes, may be null) supplies the
  // entry's reserved word and, for the trend kind, its summary. 1 done.
  int WriteDay(const void* pRecords, int n, const void* pEntry, int nDay);
  void CloseFile();

  BOOL IsOpen() const { return m_pFile != nullptr; }
  const HisDataBaseHeader& GetHeader() const { return m_Header; }
  int GetEntrySize() const { return m_Header.m_nEntrySize; }
  // Entry i of the index (in use or not), or null.
  const HisDataBaseEntry* GetEntry(int i) const;

  // Sizes of a kind; FALSE (all 0) for an unknown one.
  static BOOL GetKindSizes(INT32 nKind, int& nRecordSize, int& nEntrySize, int& nCapacity);

 private:
  HisDataBaseEntry* Entry(int i) const;
  void MoveBlockToEnd(int nSlot);

  CFile* m_pFile = nullptr;
  MemBlock m_Index;
  HisDataBaseHeader m_Header{};
};

// The path of a security's history file of a kind: the trend and panel files under
// "tend\", the ticks under "TICK\" (".tik"), the 16-byte tick records beside them in
// ".t16". Empty for a kind without a file.
CString GetHisDataFilePath(const StockKey* pKey, INT32 nKind);
