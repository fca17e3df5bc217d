/*
 * Runs install jobs from a path to the stored K-line files. ClassifyDataSource serves twice: with
 * a list it expands the job's path into sources, and without one it makes the reader for a single
 * source. InstallSource then asks that reader for the data of each collected stock and saves it in
 * batches. JobRun carries the log, the stop flag and the temporary folders through these steps,
 * and InstallDataJob cleans up and sends the log at the end. Finance and generation jobs branch
 * off before the classification. One worker thread at a time runs the jobs that a page starts.
 */
#include "datastore/download/InstallDataJob.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/files/QuarnLoader.h"
#include "datastore/download/DadFileReader.h"
#include "datastore/files/FinanceStatmentFile.h"
#include "datastore/download/InstallProgress.h"
#include "datastore/files/KLineFileLock.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/local/LocalDataReader.h"
#include "datastore/files/SaveAfterCloseData.h"
#include "datastore/download/VkrFileReader.h"

namespace {

const char kLogBegin[] = "\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2\xBF\xAA\xCA\xBC\r\n\r\n";  // 提示信息开始\r\n\r\n
const char kFinanceHead[] = "\xB2\xD9\xD7\xF7:\r\n\xB0\xB2\xD7\xB0\xB2\xC6\xCE\xF1\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\r\n\r\n\xC2\xB7\xBE\xB6:\r\n";  // 操作:\r\n安装财务报表分析数据文件\r\n\r\n路径:\r\n
const char kFinanceInfo[] = "\r\n\r\n\xD0\xC5\xCF\xA2:\r\n";  // \r\n\r\n信息:\r\n
const char kUnknownFormat[] = "\xCE\xDE\xB7\xA8\xCA\xB6\xB1\xF0\xB5\xC4\xCA\xFD\xBE\xDD\xB8\xF1\xCA\xBD!!!\r\n\r\n";  // 无法识别的数据格式!!!\r\n\r\n
const char kOpenFile[] = "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE ";  // 打开文件 
const char kOpenFileEnd[] = " \xB4\xED\xCE\xF3!!!\r\n\r\n";  //  错误!!!\r\n\r\n
const char kInitFile[] = "\xB3\xF5\xCA\xBC\xBB\xAF\xCE\xC4\xBC\xFE ";  // 初始化文件 
const char kInitFileEnd[] = " \xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xC4\xFA\xC8\xB7\xC8\xCF\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xCA\xC7\xB7\xF1\xB9\xBB\xD3\xC3!!!\r\n\r\n";  //  失败，请您确认磁盘空间是否够用!!!\r\n\r\n
const char kSourceBegin[] = "):\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE ";  // ):安装文件 
const char kSourceBeginEnd[] = " \xCA\xFD\xBE\xDD\xBF\xAA\xCA\xBC!!!\r\n\r\n";  //  数据开始!!!\r\n\r\n
// Takes the running number, the stock's code and its name, in this order.
const char kStockDone[] = " %04i.\xB9\xC9\xC6\xB1 %s-%s \xCA\xFD\xBE\xDD\xB3\xC9\xB9\xA6\xB0\xB2\xD7\xB0!\r\n";  //  %04i.股票 %s-%s 数据成功安装!\r\n
const char kStoppedInside[] = "\r\n\xB1\xBB\xD3\xC3\xBB\xA7\xC7\xBF\xD6\xC6\xD6\xD5\xD6\xB9!!!\r\n\r\n";  // \r\n被用户强制终止!!!\r\n\r\n
const char kStopped[] = "\xB1\xBB\xD3\xC3\xBB\xA7\xC7\xBF\xD6\xC6\xD6\xD5\xD6\xB9!!!\r\n\r\n";  // 被用户强制终止!!!\r\n\r\n
const char kSourceEnd[] = "\r\n):\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE ";  // \r\n):安装文件 
const char kSourceEndEnd[] = " \xCA\xFD\xBE\xDD\xBD\xE1\xCA\xF8!!!\r\n\r\n";  //  数据结束!!!\r\n\r\n
const char kException[] = "\xB4\xA6\xC0\xED\xB9\xFD\xB3\xCC\xD6\xD0\xB3\xF6\xCF\xD6\xD2\xEC\xB3\xA3\xB4\xED\xCE\xF3,\xB2\xBB\xC4\xDC\xCD\xEA\xD5\xFB\xBD\xF8\xD0\xD0!!!\r\n\r\n";  // 处理过程中出现异常错误,不能完整进行!!!\r\n\r\n
const char kLogEnd[] = "\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2\xD6\xD5\xD6\xB9\r\n\r\n";  // 提示信息终止\r\n\r\n
const char kNoStocks[] = "\xD6\xA4\xC8\xAF\xC1\xD0\xB1\xED\xCE\xAA\xBF\xD5,\xC3\xBB\xD3\xD0\xBF\xC9\xB0\xB2\xD7\xB0\xB5\xC4\xCA\xFD\xBE\xDD!!!\r\n\r\n";  // 证券列表为空,没有可安装的数据!!!\r\n\r\n
const char kZipRefused[] = "\xD1\xB9\xCB\xF5\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xBD\xE2\xBF\xAA:";  // 压缩文件无法解开:

// The bytes 50 4B 03 04 ("PK" and two numbers) at the start of a zip file, read as a little-endian
// DWORD.
constexpr DWORD kZipSignature = 0x04034B50;

// An empty path stays empty, because a lone backslash would name the root of the current drive.
CString WithSlash(CString folder) {
  if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/") folder += "\\";
  return folder;
}

bool IsFolder(LPCSTR pszPath) {
  const DWORD a = ::GetFileAttributes(pszPath);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\a.b\DATA\" gives "DATA". Without a separator both searches return -1, so the cut starts at 0
// and the whole text is kept.
CString LastPart(const CString& path) {
  CString p = path;
  while (!p.IsEmpty() && (p.Right(1) == "\\" || p.Right(1) == "/")) p = p.Left(p.GetLength() - 1);
  return p.Mid(std::max(p.ReverseFind('\\'), p.ReverseFind('/')) + 1);
}

// A new folder of the system's temporary folder that no one else uses.
CString MakePrivateTempFolder() {
  static std::atomic<unsigned> counter{0};
  char base[MAX_PATH] = {};
  ::GetTempPath(MAX_PATH, base);
  // CreateDirectory fails on a name that exists, so success proves the folder is new. The process
  // id separates running programs and the counter separates calls; after 1000 failures the result
  // is empty.
  for (int tries = 0; tries < 1000; ++tries) {
    CString folder;
    folder.Format("%sqevinstall%lu_%u", base, static_cast<unsigned long>(::GetCurrentProcessId()), counter.fetch_add(1));
    if (::CreateDirectory(folder, nullptr)) return folder + "\\";
  }
  return CString();
}

}  // namespace

// ---- Helpers -----------------------------------------------------------------------------

BOOL HasExtension(LPCSTR pszPath, LPCSTR pszExtension) {
  if (pszPath == nullptr || pszExtension == nullptr) return FALSE;
  const CString path = pszPath;
  const int dot = path.ReverseFind('.');
  return dot >= 0 && path.Mid(dot + 1).CompareNoCase(pszExtension) == 0;
}

BOOL IsZipFile(LPCSTR pszPath) {
  CFile file;
  // Sharing is left open to others, so the test neither needs nor takes exclusive use of the file.
  if (pszPath == nullptr || !file.Open(pszPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return FALSE;
  DWORD signature = 0;
  try {
    if (file.Read(&signature, 4) != 4) return FALSE;
  } catch (CFileException* e) {
    // MFC throws its file exceptions as pointers, and the handler has to release them with Delete.
    e->Delete();
    return FALSE;
  }
  return signature == kZipSignature;
}

void ScaleAmounts(KLineRecord* pRecords, int nCount, double dDivisor) {
  // A zero divisor leaves the records unchanged instead of scaling by infinity.
  if (pRecords == nullptr || dDivisor == 0) return;
  const double factor = 1.0 / dDivisor;
  for (int i = 0; i < nCount; ++i) pRecords[i].m_lAmount = TruncateFileFloat(pRecords[i].m_lAmount * factor);
}

CQuarnLoader* GetZipLoader() { return GetQuarnLoader(); }
void ReleaseZipLoader() { DeleteQuarnLoader(); }

BOOL UnzipFile(LPCSTR pszZip, LPCSTR pszFolder) {
  if (pszZip == nullptr || *pszZip == 0 || pszFolder == nullptr || *pszFolder == 0) return FALSE;
  if (::GetFileAttributes(pszZip) == INVALID_FILE_ATTRIBUTES || !IsFolder(pszFolder)) return FALSE;
  try {
    CQuarnLoader* loader = GetZipLoader();
    return loader != nullptr && loader->UnZip(pszZip, pszFolder) != 0;
  } catch (...) {
    return FALSE;
  }
}

int ExtractZipToTemp(LPCSTR pszZip, CStringArray& files, CString& strFolder) {
  // Set before unpacking, so that the caller learns of the folder and can delete it even when the
  // archive is refused.
  strFolder = MakePrivateTempFolder();
  if (strFolder.IsEmpty()) return 0;
  // The library refuses an archive whose entries would land outside the folder.
  if (!UnzipFile(pszZip, strFolder)) {
    WriteRunLog(CString(kZipRefused) + pszZip);
    return 0;
  }
  int listed = 0;
  CFileFind find;
  BOOL more = find.FindFile(strFolder + "*");
  CStringArray found;
  while (more) {
    // FindNextFile has to run before the first entry can be read, and it returns FALSE while the
    // last entry is still to be handled; the body therefore works on the entry after the call.
    more = find.FindNextFile();
    // Subfolders are not entered: files that the archive puts into folders are unpacked but not
    // listed.
    if (find.IsDots() || find.IsDirectory()) continue;
    found.Add(find.GetFilePath());
  }
  find.Close();
  for (INT_PTR i = 0; i < found.GetSize(); ++i, ++listed) files.Add(found[i]);
  return listed;
}

// The order of the tests matters: a folder named "x.zip" is a folder, and a file that starts with
// the zip signature is unpacked even when its extension is "dad".
CDataSourceBase* ClassifyDataSource(LPCSTR pszPath, int& nKind, CStringArray* pList, CStringArray* pTempFolders) {
  nKind = DATA_SOURCE_DAY;
  const CString path = pszPath != nullptr ? pszPath : "";
  if (path.IsEmpty()) {
    nKind |= DATA_SOURCE_UNKNOWN;
    return nullptr;
  }
  // A folder: one that exists, or a name without an extension (dots in the folders above
  // it do not count).
  if (IsFolder(path) || LastPart(path).Find('.') < 0) {
    nKind |= DATA_SOURCE_FOLDER;
    const CString folder = WithSlash(path);
    if (pList == nullptr) return new CLocalDataReader;
    const CString name = LastPart(folder);
    if (name.GetLength() >= 4 && name.Right(4).CompareNoCase("DATA") == 0) {
      pList->Add(folder + "shase\\DAY\\");
      pList->Add(folder + "sznse\\DAY\\");
    } else {
      pList->Add(folder);
    }
    return nullptr;
  }
  if (HasExtension(path, "zip") || IsZipFile(path)) {
    if (pList != nullptr) {
      CString temp;
      ExtractZipToTemp(path, *pList, temp);
      if (!temp.IsEmpty() && pTempFolders != nullptr) pTempFolders->Add(temp);
    }
    // Without a list an archive gives no reader, so an archive packed inside another is logged as
    // a file that could not be opened.
    return nullptr;
  }
  if (HasExtension(path, "dad") || HasExtension(path, "vkr")) {
    if (pList != nullptr) {
      pList->Add(path);
      return nullptr;
    }
    if (HasExtension(path, "dad")) return new CDadFileReader;
    return new CVkrFileReader;
  }
  // With a list an unrecognised file is still added; the second pass then returns no reader for
  // it, and the job logs the file by name.
  if (pList == nullptr)
    nKind |= DATA_SOURCE_UNKNOWN;
  else
    pList->Add(path);
  return nullptr;
}

// ---- The job -------------------------------------------------------------------------------

namespace {

// The state of one job, kept on the stack of InstallDataJob. It outlives the try block there, so
// the log and the temporary folders survive an exception.
struct JobRun {
  HWND hWnd = nullptr;
  volatile INT32* pContinue = nullptr;
  // The stop flag used when the progress window offers none; pContinue then points here.
  INT32 ownFlag = 1;
  CString log;
  CStringArray tempFolders;

  void Progress(int code, int value, int counter, LPCSTR text = nullptr) {
    SendInstallProgress(hWnd, code, value, counter, text);
  }
  // Needs pContinue to be set, which InstallDataJob does before the file job starts. Generation
  // jobs leave it null and do not come here.
  bool Stopped() const { return *pContinue == 0; }
};

// Installs the securities of one opened source; false when the user stopped it.
bool InstallSource(JobRun& run, CDataSourceBase* reader, const CString& source, int kind) {
  if (run.Stopped()) {
    run.log += kStopped;
    return false;
  }
  std::vector<StockRecord*> stocks;
  CollectStocksOfGroup(&stocks, 0);
  const int count = static_cast<int>(stocks.size());
  run.Progress(INSTALL_PROGRESS_COUNT, count, 0);
  const bool dad = HasExtension(source, "dad") != FALSE;
  // Keeps the data type and drops the source bits: a folder's 0x2010 becomes 0x0010.
  const WORD dataType = static_cast<WORD>(kind & 0x00F0);
  std::vector<KLineRecord> records;
  int number = 0;
  // Files are replaced in batches that reach the disk with one flush; a stock counts as
  // installed once its batch is committed.
  constexpr int kBatchFiles = 1024;
  CDataFileBatch batch;
  // The stocks written into each file of the batch (two stocks may share one file).
  std::vector<std::vector<const StockRecord*>> batched;
  // Saves the batch, then logs the stocks of the files that were really replaced. Index b names
  // the same file in batch and batched, so both have to be cleared together. The running number
  // continues from one batch to the next.
  auto commit = [&] {
    CommitAfterCloseData(batch);
    for (int b = 0; b < batch.GetCount(); ++b) {
      if (!batch.WasReplaced(b)) continue;
      for (const StockRecord* done : batched[static_cast<size_t>(b)]) {
        CString line;
        line.Format(kStockDone, number++, static_cast<LPCSTR>(done->m_Key.GetCode()), done->m_szName);
        run.log += line;
      }
    }
    batch.Clear();
    batched.clear();
  };
  for (int i = 0; i < count; ++i) {
    if (run.Stopped()) {
      // A stop still commits what was read so far, so those stocks are kept and appear in the log
      // ahead of the stop line.
      commit();
      run.log += kStoppedInside;
      return false;
    }
    const StockRecord* stock = stocks[static_cast<size_t>(i)];
    // The reader expects a request as it would arrive in memory: the header with a count of 1,
    // followed directly by one stock key.
    BYTE request[sizeof(RequestHeader) + sizeof(StockKey)] = {};
    RequestHeader header{};
    header.m_wType = dataType;
    header.m_nCount = 1;
    memcpy(request, &header, sizeof header);
    memcpy(request + sizeof header, &stock->m_Key, sizeof(StockKey));
    int unit = GetPriceUnit(&stock->m_Key);
    if (unit <= 0) unit = 1;
    const DataSourceBlock* block = reader->Read(request, unit);
    // The division drops an incomplete record at the end; a missing block counts as no data, and
    // the stock is passed over.
    const int n = block != nullptr ? block->m_nLength / KLINE_RECORD_SIZE : 0;
    if (n > 0) {
      records.resize(static_cast<size_t>(n));
      // The block is const, so the records are copied before the amounts are scaled in place.
      memcpy(records.data(), block->m_pData, static_cast<size_t>(n) * KLINE_RECORD_SIZE);
      // The amounts of a .dad source are divided by 1000 here; other sources are saved as they
      // were read.
      if (dad) ScaleAmounts(records.data(), n, 1000.0);
      KLineRequestPart part{};
      part.m_nPeriod = 1;
      part.m_wDataType = dataType;
      part.m_Key = stock->m_Key;
      if (SaveAfterCloseData(&part, records.data(), n, &batch) == 1) {
        // The save may have added a file to the batch, so the list grows first. The index comes
        // from the batch because the stock may have gone into a file that was already there.
        batched.resize(static_cast<size_t>(batch.GetCount()));
        batched[static_cast<size_t>(batch.GetLastIndex())].push_back(stock);
      }
      // The limit counts files, not stocks: stocks that share a file take up one place.
      if (batch.GetCount() >= kBatchFiles) commit();
    }
    // Sent for stocks without data too, so that the counter reaches the total.
    run.Progress(INSTALL_PROGRESS_COUNT, count, i + 1);
  }
  // Fewer than kBatchFiles files can still be waiting here; without this call they would be
  // neither saved nor logged.
  commit();
  return true;
}

// 1 when the job ran to its end, -1 otherwise.
int RunFileJob(JobRun& run, const InstallJob& job) {
  if (job.m_wFlags & INSTALL_JOB_FINANCE) {
    run.log += CString(kFinanceHead) + job.m_strPath + kFinanceInfo;
    CFinanceStatmentFile statements;
    CString result;
    statements.InstallPackedFile(result, job.m_strPath, run.hWnd, run.pContinue);
    run.log += result + "\r\n\r\n";
    if (run.hWnd != nullptr) {
      // The system gives the same number for the same text during the whole session, so
      // registering once is enough.
      static const UINT dragMessage = ::RegisterWindowMessage("Compile Drag Data");
      ::PostMessage(run.hWnd, dragMessage, 0x1002, 0);
    }
    return 1;
  }
  // This first kind is not used further; each source gets a kind of its own in the loop.
  int kind = 0;
  CStringArray sources;
  ClassifyDataSource(job.m_strPath, kind, &sources, &run.tempFolders);
  if (sources.GetSize() == 0) {
    run.log += kUnknownFormat;
    return -1;
  }
  // With a null vector the call serves for its number alone.
  if (CollectStocksOfGroup(nullptr, 0) == 0) {
    // Nothing could be written: that is no success.
    run.log += kNoStocks;
    WriteRunLog(kNoStocks);
    return -1;
  }
  for (INT_PTR i = 0; i < sources.GetSize(); ++i) {
    const CString& source = sources[i];
    int sourceKind = 0;
    std::unique_ptr<CDataSourceBase> reader(ClassifyDataSource(source, sourceKind, nullptr));
    const bool folder = (sourceKind & DATA_SOURCE_FOLDER) != 0;
    if (!reader) {
      run.log += kOpenFile + source + kOpenFileEnd;
      // A source without a reader does not end the job; the remaining ones are still tried.
      continue;
    }
    BOOL opened;
    // The .dad reader's own Open takes the stop flag, which the general Open has no place for,
    // hence the cast.
    if (auto* packed = dynamic_cast<CDadFileReader*>(reader.get()))
      opened = packed->Open(source, run.pContinue);
    else
      opened = reader->Open(source, 0);
    if (!opened) {
      run.log += kInitFile + source + kInitFileEnd;
      run.Progress(INSTALL_PROGRESS_FAILED, 0, 0);
      continue;
    }
    run.log += kSourceBegin + source + kSourceBeginEnd;
    if (folder) SetInstallSourceFolder(source);
    const bool whole = InstallSource(run, reader.get(), source, sourceKind);
    // Reset before the stop is looked at, so that both ways out leave it empty. An exception skips
    // this line, and InstallDataJob resets the folder then.
    if (folder) SetInstallSourceFolder(CString());
    if (!whole) return -1;
    run.log += kSourceEnd + source + kSourceEndEnd;
  }
  return 1;
}

}  // namespace

int InstallDataJob(InstallJob* pJob, int /*nReserved*/) {
  if (pJob == nullptr) return -1;
  JobRun run;
  if (pJob->m_hWnd != nullptr) SetInstallProgressWindow(pJob->m_hWnd);
  // Read back instead of taken from the job, since a job without a window reports to the one kept
  // earlier.
  run.hWnd = GetInstallProgressWindow();
  int result = -1;
  // Generation is tested first and wins over the file bits. Its run has no stop flag, so pContinue
  // stays null.
  if (pJob->m_wFlags & INSTALL_JOB_GENERATE) {
    CVkrGenerator generator;
    generator.SetProgressTarget(run.hWnd, GetDownloadDataMessage());
    run.log = generator.Generate(pJob->m_generation);
    result = 1;
  } else {
    const LRESULT answer = SendInstallProgress(run.hWnd, INSTALL_PROGRESS_START, -1, 0);
    // The window answers the start message with the address of its stop flag, or 0 for none. That
    // flag has to stay valid until the write at the end of this function. 1 means go on, 0 means
    // stop.
    run.pContinue = answer != 0 ? reinterpret_cast<volatile INT32*>(answer) : &run.ownFlag;
    *run.pContinue = 1;
    try {
      result = RunFileJob(run, *pJob);
    } catch (...) {
      // File and memory exceptions of the layer arrive as pointers; they are not kept.
      run.log += kException;
      run.Progress(INSTALL_PROGRESS_ABORTED, 0, 0);
      // The kept handle is dropped for later jobs, but run.hWnd still holds it, so the final
      // progress message and the log are still addressed to this window.
      SetInstallProgressWindow(nullptr);
      result = -1;
    }
    SetInstallSourceFolder(CString());
    run.Progress(INSTALL_PROGRESS_DONE, result, 0);
  }
  // Done once the readers are destroyed, because Windows does not delete files that are held open
  // without delete sharing.
  for (INT_PTR i = 0; i < run.tempFolders.GetSize(); ++i) DeleteDirectoryTree(run.tempFolders[i]);
  if (!run.log.IsEmpty()) {
    run.log = kLogBegin + run.log + kLogEnd;
    // SendMessage returns after the window has handled the message, so the pointer to the local
    // log is valid for that time; a receiver that wants to keep the text has to copy it.
    if (run.hWnd != nullptr && ::IsWindow(run.hWnd))
      ::SendMessage(run.hWnd, GetDownloadDataMessage(), INSTALL_MSG_LOG, reinterpret_cast<LPARAM>(&run.log));
  }
  // Null after a generation job, hence the test.
  if (run.pContinue != nullptr) *run.pContinue = 0;
  return result;
}

// ---- The install thread ------------------------------------------------------------------

namespace {
// Guards s_pThread. The running flag is atomic instead, because the worker clears it without the
// lock: WaitForInstallThread holds the lock while it waits, so a worker that needed it would never
// end.
std::mutex s_threadLock;
CWinThread* s_pThread = nullptr;
std::atomic<bool> s_bRunning{false};

// Owns the copied job and deletes it on return.
UINT InstallThreadProc(LPVOID pParam) {
  std::unique_ptr<InstallJob> job(static_cast<InstallJob*>(pParam));
  if (job->m_wFlags & INSTALL_JOB_LIST) {
    for (INT_PTR i = 0; i < job->m_paths.GetSize(); ++i) {
      InstallJob one;
      // Each path runs as a complete job with its own start message, result and log. The list's
      // other bits, such as the finance bit, are not passed on.
      one.m_wFlags = INSTALL_JOB_FILE;
      one.m_hWnd = job->m_hWnd;
      one.m_strPath = job->m_paths[i];
      InstallDataJob(&one, 0);
    }
  } else if (job->m_wFlags & (INSTALL_JOB_FILE | INSTALL_JOB_GENERATE)) {
    InstallDataJob(job.get(), 0);
  }
  // From here on a new start is accepted; it first waits for this thread to finish returning.
  s_bRunning = false;
  return 0;
}
}  // namespace

BOOL StartInstallThread(InstallJob* pPageJob) {
  if (pPageJob == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(s_threadLock);
  if (s_bRunning) return FALSE;
  // The last thread has cleared its flag but its object remains, since it does not delete itself.
  // It is waited for and deleted before the pointer is used again.
  if (s_pThread != nullptr) {
    ::WaitForSingleObject(s_pThread->m_hThread, INFINITE);
    delete s_pThread;
    s_pThread = nullptr;
  }
  // The page may change its record while the thread runs, so the thread gets its own. The fields
  // are copied one by one because CStringArray has no assignment and needs Copy.
  auto* copy = new InstallJob;
  copy->m_wFlags = pPageJob->m_wFlags;
  copy->m_hWnd = pPageJob->m_hWnd;
  copy->m_strPath = pPageJob->m_strPath;
  copy->m_paths.Copy(pPageJob->m_paths);
  copy->m_generation = pPageJob->m_generation;
  // 0x0018 becomes 0x0008 in the page's record; the thread's copy was taken before and keeps the
  // bit.
  pPageJob->m_wFlags = static_cast<WORD>(pPageJob->m_wFlags & ~INSTALL_JOB_NO_WAIT);
  // Set before the thread can run: set afterwards, it could overwrite the reset of a very short
  // job and refuse all later ones.
  s_bRunning = true;
  CWinThread* thread = AfxBeginThread(InstallThreadProc, copy, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (thread == nullptr) {
    s_bRunning = false;
    // The thread never ran, so the copy still belongs to this function.
    delete copy;
    return FALSE;
  }
  // Has to be set while the thread is suspended. A thread object that deleted itself would leave
  // s_pThread dangling for the later wait and delete.
  thread->m_bAutoDelete = FALSE;
  s_pThread = thread;
  thread->ResumeThread();
  return TRUE;
}

BOOL IsInstallThreadRunning() { return s_bRunning; }

void WaitForInstallThread() {
  std::lock_guard<std::mutex> lock(s_threadLock);
  if (s_pThread == nullptr) return;
  ::WaitForSingleObject(s_pThread->m_hThread, INFINITE);
  delete s_pThread;
  s_pThread = nullptr;
}
