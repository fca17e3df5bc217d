// The history of every security's published finance statements: one file of 486-byte
// statement records per security in the finance data folder, filled from the provider's
// packed file hisfinance.dat. The newest installed update stamp is kept in the program
// profile ("LastUpdated", "hisfinance.dat").
#pragma once

#include <map>

#include "platform/platform.h"

#define STATEMENT_RECORD_SIZE 486
#define STATEMENT_VALUE_COUNT 118
#define STATEMENT_PACKED_HEADER 16
#define STATEMENT_PACKED_TYPE 20040401
#define STATEMENT_PACKED_VERSION 2

#pragma pack(push, 1)
struct StatementRecord {
  char m_szCode[6];  // not terminated
  DWORD m_dwReportKey;  // the records of a file ascend by it
  INT32 m_nStamp;       // update stamp
  float m_fValues[STATEMENT_VALUE_COUNT];
};
#pragma pack(pop)
static_assert(sizeof(StatementRecord) == STATEMENT_RECORD_SIZE);

class CFinanceStatmentFile {
 public:
  CFinanceStatmentFile();
  ~CFinanceStatmentFile();
  CFinanceStatmentFile(const CFinanceStatmentFile&) = delete;
  CFinanceStatmentFile& operator=(const CFinanceStatmentFile&) = delete;

  // Finance data folder + code + ".dat" (the folder alone without a code).
  CString GetStatementPath(LPCSTR pszCode) const;
  // The open file of a code, opened (created when missing) on first use. 1, or 0 with a
  // null file for an empty code or a failed open.
  int OpenStatementFile(LPCSTR pszCode, CFile** ppFile);
  // Sorts records into their codes' files: with bAppend the last record of a file is
  // replaced only by a newer stamp of the same report key, else the record of the same
  // report key is overwritten. 1, 0 after a file error (logged).
  int InstallRecords(const StatementRecord* pRecords, int nCount, BOOL bAppend);
  // Installs a packed file: into a new folder that replaces the finance data folder only
  // when every record is in, so that a stop or a failure keeps the old statements. The
  // result text for the installation log.
  CString& InstallPackedFile(CString& strText, LPCSTR pszPath, HWND hProgress, volatile INT32* pContinue);
  // Closes every open file. 1, 0 when one could not be closed (logged).
  int CloseAll();

 private:
  int ReadLastUpdated() const;

  CString m_strFolder;  // with a trailing backslash
  BOOL m_bKeepStamp = FALSE;  // set while a packed file fills a new folder
  int m_nStamp = 0;
  std::map<CString, CFile*> m_files;
};
