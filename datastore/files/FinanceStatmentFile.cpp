/*
 * Installs finance statements into one ".dat" file per security code and tracks the newest update
 * stamp. InstallPackedFile checks the packed file's header and hands its records one by one to
 * InstallRecords, which gets the code's file from OpenStatementFile and decides whether to append,
 * overwrite or skip. The open files, the target folder and the stamp are shared state: during a
 * packed install the folder points to a temporary sibling and the stamp stays in memory. The files
 * have to be closed before the folders are swapped, and the stamp reaches the profile after the
 * swap.
 */
#include "datastore/files/FinanceStatmentFile.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/connections/CommDataManager.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "datastore/download/InstallProgress.h"
#include "datastore/files/RecordSort.h"

namespace {

const char kFinanceModule[] = "DOVavir";
const char kFinanceSource[] = ".\\FinanceStatmentFile";
const char kFinanceSection[] = "LastUpdated";
const char kKey[] = "hisfinance.dat";

const char kFinanceCannotOpen[] = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xD6\xB8\xB6\xA8\xB5\xC4\xCE\xC4\xBC\xFE\xA3\xAC\xC7\xEB\xC8\xB7\xB6\xA8\xCE\xC4\xBC\xFE\xCA\xC7\xB7\xF1\xB4\xE6\xD4\xDA\xBB\xF2\xCA\xC7\xB7\xF1\xD3\xD0\xD7\xE3\xB9\xBB\xB5\xC4\xB7\xC3\xCE\xCA\xC8\xA8\xCF\xDE\xA3\xA1";  // 无法打开指定的文件，请确定文件是否存在或是否有足够的访问权限！
const char kFinanceWrongType[] = "\xCA\xD4\xCD\xBC\xB0\xB2\xD7\xB0\xB4\xED\xCE\xF3\xC0\xE0\xD0\xCD(\xBB\xF2\xB0\xE6\xB1\xBE)\xB5\xC4\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE,\t\t\t\t\t\t\t\t  \xCA\xA7\xB0\xDC!\r\n\xCE\xC4\xBC\xFE\xC0\xE0\xD0\xCD:%d \xB0\xE6\xB1\xBE:%d";  // 试图安装错误类型(或版本)的数据文件,\t\t\t\t\t\t\t\t  失败!\r\n文件类型:%d 版本:%d
const char kFinanceNoData[] = "\xCA\xD4\xCD\xBC\xB0\xB2\xD7\xB0\xC3\xBB\xD3\xD0\xCA\xFD\xBE\xDD\xB5\xC4\xCE\xC4\xBC\xFE,\xCA\xA7\xB0\xDC!";  // 试图安装没有数据的文件,失败!
const char kStoppedNothing[] = "\xB1\xBB\xD3\xC3\xBB\xA7\xC7\xBF\xD6\xC6\xD6\xD5\xD6\xB9, \xC3\xBB\xD3\xD0\xB0\xB2\xD7\xB0\xC8\xCE\xBA\xCE\xCA\xFD\xBE\xDD!";  // 被用户强制终止, 没有安装任何数据!
const char kInstalled[] = "\xB3\xC9\xB9\xA6\xB0\xB2\xD7\xB0\xC1\xCB%d\xB8\xF6\xCA\xFD\xBE\xDD,\xC7\xEB\xB5\xBD%s\xB2\xE9\xBF\xB4\xB0\xB2\xD7\xB0\xBD\xE1\xB9\xFB";  // 成功安装了%d个数据,请到%s查看安装结果
const char kFinanceFailed[] = "\xB0\xB2\xD7\xB0\xCA\xA7\xB0\xDC\xA3\xA1";  // 安装失败！

// A null exception is accepted and logs an empty name with zero codes.
void LogFileError(int nLine, const CFileException* e) {
  CString text;
  text.Format("File:%s, cause:%d, Oserror:%d", e ? static_cast<LPCSTR>(e->m_strFileName) : "", e ? e->m_cause : 0,
              e ? static_cast<int>(e->m_lOsError) : 0);
  WriteErrorLine(kFinanceModule, kFinanceSource, nLine, text);
}

// True when all 118 values lie within 0.0005 of zero: 0.0004 counts as zero, 0.001 does not. The
// negated comparison makes a NaN count as a value, since any comparison with NaN is false.
bool AllNearZero(const StatementRecord& r) {
  // The values are not aligned in the packed record.
  float values[STATEMENT_VALUE_COUNT];
  memcpy(values, r.m_fValues, sizeof values);
  for (float v : values)
    if (!(std::fabs(v) <= 0.0005f)) return false;
  return true;
}

// Needed to form sibling names: "fin\" with ".new" added would name a child of the folder, while
// "fin" gives "fin.new" beside it.
CString WithoutSlash(const CString& folder) {
  CString f = folder;
  while (!f.IsEmpty() && (f.Right(1) == "\\" || f.Right(1) == "/")) f = f.Left(f.GetLength() - 1);
  return f;
}

}  // namespace

CFinanceStatmentFile::CFinanceStatmentFile() : m_strFolder(GetPathOfType(PATH_FINANCIAL)) {}

CFinanceStatmentFile::~CFinanceStatmentFile() { CloseAll(); }

CString CFinanceStatmentFile::GetStatementPath(LPCSTR pszCode) const {
  if (pszCode == nullptr || *pszCode == 0) return m_strFolder;
  return m_strFolder + pszCode + ".dat";
}

int CFinanceStatmentFile::ReadLastUpdated() const {
  // During a packed install the stamp comes from memory, so the profile is not read for each
  // record.
  if (m_bKeepStamp) return m_nStamp;
  int value = 0;
  ReadIniInt(kFinanceSection, kKey, value, GetProgramProfileFile());
  return value;
}

// The map owns the returned file, so callers must not delete it. The pointer may die at the next
// call for another code, because reaching the limit closes all open files.
int CFinanceStatmentFile::OpenStatementFile(LPCSTR pszCode, CFile** ppFile) {
  *ppFile = nullptr;
  if (pszCode == nullptr || *pszCode == 0) return 0;
  const auto it = m_files.find(pszCode);
  if (it != m_files.end()) {
    *ppFile = it->second;
    return 1;
  }
  // A packed file holds every code: its files are not all kept open at once.
  constexpr size_t kMostOpen = 64;
  // With 64 files open, a request for a 65th code closes them all and starts the map afresh; a
  // code used again later is simply reopened.
  if (m_files.size() >= kMostOpen && !CloseAll()) return 0;
  auto* file = new CFile;
  CFileException error;
  // modeNoTruncate keeps the records of an existing file although modeCreate is set.
  if (!file->Open(GetStatementPath(pszCode),
                  CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone |
                      CFile::typeBinary,
                  &error)) {
    delete file;
    LogFileError(88, &error);
    return 0;
  }
  m_files[pszCode] = file;
  *ppFile = file;
  return 1;
}

// Each record is judged alone, and a skipped one does not make the result 0. After a file error
// the records already written stay in their files, but the new stamp is not stored.
int CFinanceStatmentFile::InstallRecords(const StatementRecord* pRecords, int nCount, BOOL bAppend) {
  if (pRecords == nullptr || nCount <= 0) return 0;
  const int before = ReadLastUpdated();
  int stamp = before;
  try {
    for (int i = 0; i < nCount; ++i) {
      const StatementRecord& record = pRecords[i];
      // The record's code has no terminator; the seventh zero byte supplies it.
      char code[7] = {};
      memcpy(code, record.m_szCode, 6);
      // The code names the file: one that could name a path leads nowhere.
      if (strpbrk(code, "\\/:.") != nullptr) {
        CString text;
        text.Format("refused statement code %.6s", code);
        WriteErrorLine(kFinanceModule, kFinanceSource, __LINE__, text);
        continue;
      }
      CFile* file = nullptr;
      if (!OpenStatementFile(code, &file)) continue;
      // A record without real values is not written and does not raise the stamp.
      if (AllNearZero(record)) continue;
      // Rounds down to whole records so that a torn tail is overwritten: 1000 bytes give 2
      // records, and the next append goes to offset 972.
      const ULONGLONG length = file->GetLength() / STATEMENT_RECORD_SIZE * STATEMENT_RECORD_SIZE;
      ULONGLONG at = length;  // append
      // Append mode compares with the last record alone, so it relies on the records of a code
      // arriving in ascending report key order.
      if (bAppend) {
        if (length > 0) {
          StatementRecord last;
          file->Seek(static_cast<LONGLONG>(length - STATEMENT_RECORD_SIZE), CFile::begin);
          if (file->Read(&last, STATEMENT_RECORD_SIZE) == STATEMENT_RECORD_SIZE &&
              last.m_dwReportKey == record.m_dwReportKey) {
            // An equal or older stamp leaves the stored record as it is; a newer one is written
            // over it in place.
            if (record.m_nStamp <= last.m_nStamp) continue;
            at = length - STATEMENT_RECORD_SIZE;
          }
        }
      } else if (length > 0) {
        std::vector<BYTE> all(static_cast<size_t>(length));
        file->SeekToBegin();
        const UINT got = file->Read(all.data(), static_cast<UINT>(length));
        RecordSortSpec spec;
        spec.data = all.data();
        spec.recordSize = STATEMENT_RECORD_SIZE;
        // The key sits behind the 6-byte code, at m_dwReportKey in the packed layout.
        spec.keyOffset = 6;
        spec.keyType = kKeyUInt32B;
        spec.first = 0;
        spec.last = static_cast<INT>(got / STATEMENT_RECORD_SIZE) - 1;
        const int found = BinarySearchRecords(&spec, &record.m_dwReportKey, TRUE);
        // Index 3 gives offset 1458; a negative result keeps the append position.
        if (found >= 0) at = static_cast<ULONGLONG>(found) * STATEMENT_RECORD_SIZE;
      }
      file->Seek(static_cast<LONGLONG>(at), CFile::begin);
      file->Write(&record, STATEMENT_RECORD_SIZE);
      // std::max takes references, and the member may be unaligned in the packed record, so a copy
      // is passed.
      const INT32 recordStamp = record.m_nStamp;
      stamp = std::max(stamp, recordStamp);
    }
  } catch (CFileException* e) {
    LogFileError(494, e);
    e->Delete();
    return 0;
  }
  // A packed install keeps the stamp in memory; otherwise the profile is written only when the
  // stamp has risen.
  if (m_bKeepStamp)
    m_nStamp = stamp;
  else if (stamp != before)
    WriteIniInt(kFinanceSection, kKey, stamp, GetProgramProfileFile());
  return 1;
}

// A failed close does not end the loop: that file is aborted, which releases its handle without
// throwing, and the rest are still closed. The map is empty afterwards in either case.
int CFinanceStatmentFile::CloseAll() {
  int result = 1;
  for (auto& [code, file] : m_files) {
    try {
      file->Close();
    } catch (CFileException* e) {
      LogFileError(164, e);
      e->Delete();
      file->Abort();
      result = 0;
    }
    delete file;
  }
  m_files.clear();
  return result;
}

CString& CFinanceStatmentFile::InstallPackedFile(CString& strText, LPCSTR pszPath, HWND hProgress,
                                                 volatile INT32* pContinue) {
  CFile packed;
  if (pszPath == nullptr || !packed.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
    strText = kFinanceCannotOpen;
    return strText;
  }
  // All three folders share one parent, so the moves below are plain renames.
  const CString finalFolder = GetPathOfType(PATH_FINANCIAL);
  const CString newFolder = WithoutSlash(finalFolder) + ".new\\";
  const CString oldFolder = WithoutSlash(finalFolder) + ".old";
  int installed = 0;
  bool stopped = false;
  try {
    INT32 header[4] = {};
    const ULONGLONG length = packed.GetLength();
    if (packed.Read(header, sizeof header) != sizeof header ||
        (header[0] != STATEMENT_PACKED_TYPE && header[2] != STATEMENT_PACKED_VERSION)) {
      strText.Format(kFinanceWrongType, header[0], header[2]);
      return strText;
    }
    // The full header read proves the length is at least 16, so the unsigned subtraction cannot
    // wrap. A file of 4876 bytes holds 10 records; a partial last record is not counted.
    const ULONGLONG records = (length - STATEMENT_PACKED_HEADER) / STATEMENT_RECORD_SIZE;
    if (records < 1) {
      strText = kFinanceNoData;
      return strText;
    }
    // The statements are built in a folder of their own; the old ones stay until it is whole.
    DeleteDirectoryTree(newFolder);
    if (!CreatePathFolders(newFolder, TRUE)) {
      strText = kFinanceFailed;
      return strText;
    }
    m_strFolder = newFolder;
    m_bKeepStamp = TRUE;
    // Starting from 0, the stamp ends as the newest one written from this packed file, whatever
    // the profile held before.
    m_nStamp = 0;
    // Progress is counted in bytes and capped to fit an int: 10 records give a total of 4860.
    const int total = static_cast<int>(std::min<ULONGLONG>(records * STATEMENT_RECORD_SIZE, 0x7FFFFFFF));
    for (ULONGLONG i = 0; i < records; ++i) {
      SendInstallProgress(hProgress, INSTALL_PROGRESS_COUNT, total, static_cast<int>(i * STATEMENT_RECORD_SIZE), pszPath);
      // The flag is polled before each record; a null pointer means the install cannot be stopped.
      if (pContinue != nullptr && *pContinue == 0) {
        stopped = true;
        break;
      }
      StatementRecord record;
      if (packed.Read(&record, STATEMENT_RECORD_SIZE) != STATEMENT_RECORD_SIZE) break;
      // The thrown 0 lands in the catch-all handler, which sets the failure text; the file error
      // itself was logged by InstallRecords.
      if (!InstallRecords(&record, 1, TRUE)) throw 0;
      ++installed;
    }
    // Windows does not rename a folder while files in it are open, and a late write error can
    // still surface on closing.
    if (!CloseAll()) throw 0;
    m_bKeepStamp = FALSE;
    m_strFolder = finalFolder;
    if (stopped) {
      DeleteDirectoryTree(newFolder);
      strText = kStoppedNothing;
      return strText;
    }
    // MoveFile does not replace an existing folder, so a leftover ".old" would block the swap.
    DeleteDirectoryTree(oldFolder);
    if (!::MoveFile(WithoutSlash(finalFolder), oldFolder) || !::MoveFile(WithoutSlash(newFolder), WithoutSlash(finalFolder))) {
      // The old statements go back where they were.
      ::MoveFile(oldFolder, WithoutSlash(finalFolder));
      throw 0;
    }
    DeleteDirectoryTree(oldFolder);
    // Stored after the swap, so a failed install leaves the profile matching the old statements.
    WriteIniInt(kFinanceSection, kKey, m_nStamp, GetProgramProfileFile());
    strText.Format(kInstalled, installed, static_cast<LPCSTR>(finalFolder));
    SendInstallProgress(hProgress, INSTALL_PROGRESS_COUNT, total, total, pszPath);
  } catch (CFileException* e) {
    LogFileError(337, e);
    e->Delete();
    strText = kFinanceFailed;
  } catch (...) {
    strText = kFinanceFailed;
  }
  // Success and exceptions both end here. After an exception this closes what is still open and
  // restores the folder and the stamp mode; after success it changes nothing.
  CloseAll();
  m_bKeepStamp = FALSE;
  m_strFolder = finalFolder;
  if (strText == kFinanceFailed) DeleteDirectoryTree(newFolder);
  return strText;
}
