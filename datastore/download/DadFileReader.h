// Readers of the packed day-data files that hold the K-lines of many securities: the .dad
// format here, the program's own .vkr exchange format in CVkrFileReader. Both are a run of
// blocks, one per security, each starting with the marker word 0xFFFFFFFF, a head and the
// records; opening a file indexes the blocks by security code, and the records of a
// security are read on demand.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/securities/StockKey.h"
#include "datastore/local/LocalDataReader.h"

#define DAD_HEAD_SIZE 32
#define DAD_RECORD_SIZE 32
#define VKR_HEAD_SIZE 28
#define VKR_RECORD_SIZE 30
#define VKR_MAGIC 12344321

class CDadFileReader : public CDataSourceBase {
 public:
  CDadFileReader();
  ~CDadFileReader() override;
  CDadFileReader(const CDadFileReader&) = delete;
  CDadFileReader& operator=(const CDadFileReader&) = delete;

  // Opens and indexes a file (no stop flag); an empty path closes and empties the index.
  BOOL Open(CString strPath, int nFlags) override;
  // The same; while the index is built, a continue flag that drops to 0 ends it with the
  // blocks indexed so far.
  BOOL Open(CString strPath, volatile INT32* pContinue);
  // The security's records as 40-byte K-lines; the request is a RequestHeader followed by
  // StockKeys, the first naming the security. Prices of .dad files are multiplied by
  // nPriceScale (1 when not above 0). Null when the file holds no records of it. The block
  // stays valid until the reader's next Read.
  DataSourceBlock* Read(const void* pRequest, int nPriceScale) override;
  // The security's records as 30-byte records (.dad prices stay floats), or null.
  virtual DataSourceBlock* ReadRaw(const StockKey* pKey);
  // The raw bytes of the security's records, or null.
  virtual DataSourceBlock* ReadBlock(const StockKey* pKey);
  // The security that the block at nOffset names; FALSE when it names none.
  virtual BOOL ReadBlockKey(LONGLONG nOffset, StockKey& key);
  // The byte length of the records of the block at nPosition, which moves on to the next
  // block; 0 (position unchanged) when no marker stands there.
  virtual INT32 MeasureBlock(LONGLONG& nPosition);

  BOOL IsOpen() const { return m_pFile != nullptr; }
  int GetIndexCount() const { return static_cast<int>(m_index.size()); }

 protected:
  // The extension the reader takes (".dad").
  virtual LPCSTR GetExtension() const;
  // Checks of the opened file's header; FALSE refuses the file.
  virtual BOOL CheckHeader() { return TRUE; }
  // Reads n bytes at an offset through a read-ahead window; FALSE when short.
  BOOL ReadAt(LONGLONG nOffset, void* pData, int n);
  BOOL ReadWordAt(LONGLONG nOffset, INT32& nWord) { return ReadAt(nOffset, &nWord, 4); }
  void Close();

  SHORT m_nHeadSize = DAD_HEAD_SIZE;
  SHORT m_nRecordSize = DAD_RECORD_SIZE;
  LONGLONG m_nFileLength = 0;

 private:
  void BuildIndex(const CString& strPath, volatile INT32* pContinue);

  // A block's place: its offset and the byte length of its records. The length is kept in
  // 32 bits, so blocks of more than 32,767 bytes of records index like any other.
  struct IndexItem {
    LONGLONG m_nOffset;
    INT32 m_nLength;
  };
  CFile* m_pFile = nullptr;
  std::unordered_map<std::string, IndexItem> m_index;  // by the key's 6 code characters
  std::vector<BYTE> m_window;
  LONGLONG m_nWindowStart = 0;
  std::vector<BYTE> m_block, m_raw, m_records;
  DataSourceBlock m_blockResult, m_rawResult, m_readResult;
};

// A float of a file as an integer, truncated; values outside the 32-bit range or not a
// number give 0.
INT32 TruncateFileFloat(double fValue);
