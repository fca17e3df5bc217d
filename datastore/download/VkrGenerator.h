// Packs the day or minute K-lines of a data folder (shase\day, shase\min, sznse\day,
// sznse\min: one file of 40-byte records per security) into one .vkr exchange file, for
// chosen dates. Runs on the installation worker; progress goes to a window whose answer to
// the start notice is the address of its continue flag.
#pragma once

#include <vector>

#include "platform/platform.h"

struct VkrGenerationJob {
  INT32 m_nStartDate = 0;   // YYYYMMDD
  INT32 m_nCountOrEnd = 0;  // 0: the dates of the data; up to 9,999,999 a number of days; else an end date
  CString m_strOutput;
  INT32 m_nReserved = 0;
  INT32 m_nMinute = 0;      // non-zero: minute data
};

class CVkrGenerator {
 public:
  CVkrGenerator();

  void SetProgressTarget(HWND hWnd, UINT nMessage);
  // Generates from the data root of the store; the result text for the log.
  CString Generate(const VkrGenerationJob& job);

  void SetPaths(LPCSTR pszSource, LPCSTR pszOutput);
  // Lists the source files (Shanghai first) and fills the header; the number of files.
  int ScanSource(int nMinute);
  // Adds the files of a folder for market 0x1100 or 0x1200: the securities of that market
  // that have a file, or every file when the security list is empty.
  int ListFiles(LPCSTR pszFolder, WORD wMarket);
  // The dates from nStart: up to an end date, a number of days, or (0) those of the data.
  void CollectDates(int nStart, int nCountOrEnd, std::vector<int>& dates);
  // The 30-byte records of one source file for date D: mode 0 the first day record of the
  // date, mode 1 every minute record of that day. Their byte size (0 when none).
  int ReadRecordsForDate(int nDate, LPCSTR pszFile, int nMode, std::vector<BYTE>& records);
  CString GenerateOneDate(int nDate, int nMode);
  CString GenerateDates(const std::vector<int>& dates, int nMode);

  const CStringArray& GetFiles() const { return m_files; }

 private:
  CString Write(const std::vector<int>& dates, int nMode, BOOL bOneDate);
  LRESULT Notify(int nCode, int nCounter);

  HWND m_hProgress = nullptr;
  UINT m_nMessage = 0;
  CString m_strSource;
  CString m_strOutput;
  CStringArray m_files;
  INT32 m_header[4];
  int m_nShanghaiFiles = 0;
  int m_nShenzhenFiles = 0;
  BOOL m_bCollectDates = FALSE;
};

// Whether a K-line time field falls on the day YYYYMMDD: dates and packed minute times by
// their date, MMDDhhmm stamps by month and day alone.
BOOL IsTimeOnDate(DWORD dwTime, int nDate);
