// Installing K-line data from files and folders on the page frame's install thread: a
// folder of plain K-line files, a data folder with shase\DAY and sznse\DAY, a .dad or .vkr
// file, a zip archive of any of them, a finance-statement file, or the generation of a .vkr
// file. Progress goes to the page's window ("QEV_DOWNLOADDATA_MSG", InstallProgress.h) and
// a log text is handed to it at the end.
#pragma once

#include "core/tables/KLineRecord.h"
#include "datastore/download/VkrGenerator.h"
#include "platform/platform.h"

class CDataSourceBase;
class CQuarnLoader;

enum : WORD {
  INSTALL_JOB_FILE = 0x0008,      // install the path
  INSTALL_JOB_NO_WAIT = 0x0010,   // cleared in the page's record when the thread takes a job
  INSTALL_JOB_GENERATE = 0x0800,  // generate a .vkr file
  INSTALL_JOB_LIST = 0x2000,      // install every path of the list, each as a file job
  INSTALL_JOB_FINANCE = 0x8000,   // with INSTALL_JOB_FILE: the path is finance-statement data
};

// Source kinds of ClassifyDataSource.
enum : int {
  DATA_SOURCE_DAY = 0x0010,
  DATA_SOURCE_FOLDER = 0x2000,
  DATA_SOURCE_UNKNOWN = 0x6000,
};

struct InstallJob {
  WORD m_wFlags = 0;
  HWND m_hWnd = nullptr;  // progress window; the first job's is kept for those without one
  CString m_strPath;
  CStringArray m_paths;   // INSTALL_JOB_LIST
  VkrGenerationJob m_generation;
};

// Runs one job to its end on the calling thread: 1 done, -1 failed or stopped.
int InstallDataJob(InstallJob* pJob, int nReserved);

// With a list: adds the sources of the path to it (the files of an archive come from a new
// private folder, added to pTempFolders for the caller to delete) and returns null. Without
// one: a new reader for a .dad or .vkr file, or a folder's K-line reader; null otherwise
// (kind | DATA_SOURCE_UNKNOWN). The kind starts at DATA_SOURCE_DAY.
CDataSourceBase* ClassifyDataSource(LPCSTR pszPath, int& nKind, CStringArray* pList,
                                    CStringArray* pTempFolders = nullptr);
// Unpacks an archive into a new private temporary folder (its path into strFolder) and
// lists its files; their number. An archive with an entry that would land outside the
// folder is refused whole (0, with a run-log line).
int ExtractZipToTemp(LPCSTR pszZip, CStringArray& files, CString& strFolder);
// The zip library's extraction into an existing folder; FALSE on failure.
BOOL UnzipFile(LPCSTR pszZip, LPCSTR pszFolder);
// The first 4 bytes are the zip local-header signature.
BOOL IsZipFile(LPCSTR pszPath);
// The text after the last "." equals the extension, without regard to case.
BOOL HasExtension(LPCSTR pszPath, LPCSTR pszExtension);
// Amount = amount / divisor, truncated, for each record.
void ScaleAmounts(KLineRecord* pRecords, int nCount, double dDivisor);
// The program's zip loader, made on first use.
CQuarnLoader* GetZipLoader();
void ReleaseZipLoader();

// The page frame's install thread: takes a copy of the page's job (clearing
// INSTALL_JOB_NO_WAIT in the page's record) and runs it; FALSE while a job still runs.
BOOL StartInstallThread(InstallJob* pPageJob);
BOOL IsInstallThreadRunning();
// Waits until the thread's job has ended (tests, closing).
void WaitForInstallThread();
