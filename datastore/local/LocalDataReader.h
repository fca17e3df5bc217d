// Reading the local store: the base of the data-source readers and the local K-line
// reader, which reads a security's K-line file and hands it back converted to the
// period the caller asked for.
#pragma once

#include "core/tables/KLineRecord.h"
#include "datastore/local/KLineRequest.h"
#include "platform/base/String.h"

class CFile;

// A block of bytes owned by the source that returned it.
struct DataSourceBlock {
  void* m_pData = nullptr;
  INT32 m_nLength = 0;
};

class CDataSourceBase {
 public:
  virtual ~CDataSourceBase() = default;
  virtual BOOL Open(CString strPath, int nFlags) = 0;
  virtual DataSourceBlock* Read(const void* pRequest, int nArgument) = 0;
};

// Modes of ReadKLineData.
enum {
  KLINE_READ_TAIL = 0,  // `count` records ending `skip` records before the end
  KLINE_READ_ALL = 1,   // every record, converted to the period (result B)
  KLINE_READ_FILE = 2,  // every record as stored; refused with a skip
};

class CLocalDataReader : public CDataSourceBase {
 public:
  // A plain reader.
  CLocalDataReader();
  // The reader behind a local data connection: answers go to `hOwner` as `nMessage`.
  CLocalDataReader(HWND hOwner, UINT nMessage, int nReserved);
  ~CLocalDataReader() override;
  CLocalDataReader(const CLocalDataReader&) = delete;
  CLocalDataReader& operator=(const CLocalDataReader&) = delete;

  // Any path is accepted.
  BOOL Open(CString strPath, int nFlags) override;
  // The whole K-line file of the first key listed after the request header (a
  // RequestHeader and one StockKey at least), from the install-source folder while one
  // is set, else from the store. The block stays valid until the thread's next Read.
  DataSourceBlock* Read(const void* pRequest, int nArgument) override;

  // The K-lines that `pPart` asks for, read and converted (see the modes). Records with an
  // impossible time or price are left out, as is a broken last record, with a line in the run
  // log; a file of which nothing could be read is set aside as "<file>.bad". Null when the
  // request is incomplete, the file is missing or empty, or nothing is left. The result stays valid until the thread's next conversion into
  // the same buffer (modes 0 and 2 share one, mode 1 has its own).
  KLineBuffer* ReadKLineData(const RequestHeader* pHeader, KLineRequestPart* pPart, int nMode, int nFlag);

  HWND GetOwner() const { return m_hOwner; }
  UINT GetMessage() const { return m_nMessage; }

 private:
  CFile* m_pFile = nullptr;
  CString m_strText;
  [[maybe_unused]] DWORD m_dwWord = 0;
  [[maybe_unused]] BYTE m_cKind = 2;
  HWND m_hOwner = nullptr;
  UINT m_nMessage = 0;
  BYTE* m_pBuffer = nullptr;
};

// All day records of a security in the file's own period (mode 1), or null.
KLineBuffer* RequestLocalKLineData(const StockKey* pKey);

// The folder of plain K-line files that the installation worker installs from; while it
// is set, CLocalDataReader::Read takes files from there. Empty selects the store.
void SetInstallSourceFolder(const CString& strFolder);
CString GetInstallSourceFolder();

// Opens a data file binary, shared, read-write: an existing one only (bExisting), else
// created or truncated. Null for an empty path or a failed open.
CFile* OpenDataFile(CString strPath, BOOL bExisting);
// The size of a file in bytes, 0 when it cannot be read.
LONGLONG GetDataFileLength(const CString& strPath);
