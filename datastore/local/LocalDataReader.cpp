#include "datastore/local/LocalDataReader.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "core/base/Paths.h"
#include "datastore/files/KLineConverter.h"
#include "datastore/files/KLineFileCheck.h"
#include "datastore/files/KLineFileLock.h"
#include "datastore/files/LocalDataPath.h"
#include "platform/platform.h"

namespace {

struct ReaderInstallSource {
  std::mutex lock;
  CString folder;
};

ReaderInstallSource& ReaderSource() {
  static ReaderInstallSource source;
  return source;
}

// Storage kept by each reading thread from one file to the next: fresh blocks of a day
// file's size would be handed back to the system and faulted in again for every file.
template <class T>
class Reused {
 public:
  T* Get(size_t n) {
    if (n > m_capacity) {
      m_data.reset();
      m_capacity = 0;
      m_data.reset(new T[n]);  // left uninitialised: every element read is written first
      m_capacity = n;
    }
    return m_data.get();
  }

 private:
  std::unique_ptr<T[]> m_data;
  size_t m_capacity = 0;
};

// Reads `count` records at byte `offset` with one read into the room of the thread's
// converter for `mode`, where the conversion takes them without another copy; `out` points to
// them. The number of whole records read. A little-endian machine holds the records as the
// file does and reads them in place; any other decodes them from the bytes.
int ReadRecordsAt(CFile& file, LONGLONG offset, int count, int mode, KLineRecord*& out) {
  thread_local Reused<BYTE> bytes;
  if (count <= 0) return 0;
  const size_t size = static_cast<size_t>(count) * KLINE_RECORD_SIZE;
  BYTE* raw = nullptr;
  try {
    out = KLineConversionRoom(count, mode);
    if (out == nullptr) return 0;
    raw = std::endian::native == std::endian::little ? reinterpret_cast<BYTE*>(out) : bytes.Get(size);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (offset != 0) file.Seek(offset, CFile::begin);
  const UINT got = file.Read(raw, static_cast<UINT>(size));
  const UINT whole = got - got % KLINE_RECORD_SIZE;
  if (raw != reinterpret_cast<BYTE*>(out)) return std::max(ReadKLineRecords(raw, whole, out, count), 0);
  return static_cast<int>(whole / KLINE_RECORD_SIZE);
}

}  // namespace

CLocalDataReader::CLocalDataReader() = default;

CLocalDataReader::CLocalDataReader(HWND hOwner, UINT nMessage, int /*nReserved*/)
    : m_hOwner(hOwner), m_nMessage(nMessage) {
  InitLocalDataFolders();
}

CLocalDataReader::~CLocalDataReader() {
  if (m_pFile != nullptr) {
    if (m_pFile->m_hFile != CFile::hFileNull) m_pFile->Close();
    delete m_pFile;
  }
  delete[] m_pBuffer;
}

BOOL CLocalDataReader::Open(CString /*strPath*/, int /*nFlags*/) { return TRUE; }

DataSourceBlock* CLocalDataReader::Read(const void* pRequest, int /*nArgument*/) {
  if (pRequest == nullptr) return nullptr;
  const auto* header = static_cast<const RequestHeader*>(pRequest);
  StockKey key;
  memcpy(&key, header + 1, sizeof key);  // the first key listed after the header
  CString path;
  GetDataFilePath(path, &key, header->m_wType, DATA_PATH_NORMAL, GetInstallSourceFolder(), nullptr);
  CFile* file = OpenDataFile(path, TRUE);
  if (file == nullptr) return nullptr;
  const ULONGLONG length = file->GetLength();
  const ULONGLONG records = length / KLINE_RECORD_SIZE;
  if (records == 0 || records > 0x7FFFFFFF / KLINE_RECORD_SIZE) {
    file->Close();
    delete file;
    return nullptr;
  }
  thread_local std::vector<BYTE> whole;
  thread_local DataSourceBlock block;
  const size_t bytes = static_cast<size_t>(records) * KLINE_RECORD_SIZE;
  try {
    if (whole.size() < bytes) whole.resize(bytes);  // kept from one file to the next
  } catch (const std::bad_alloc&) {
    file->Close();
    delete file;
    return nullptr;
  }
  const UINT got = file->Read(whole.data(), static_cast<UINT>(bytes));
  file->Close();
  delete file;
  block.m_pData = whole.data();
  block.m_nLength = static_cast<INT32>(got - got % KLINE_RECORD_SIZE);
  return block.m_nLength > 0 ? &block : nullptr;
}

KLineBuffer* CLocalDataReader::ReadKLineData(const RequestHeader* pHeader, KLineRequestPart* pPart, int nMode,
                                             int nFlag) {
  if (pHeader == nullptr || pPart == nullptr || !HasKLinePart(*pHeader)) return nullptr;
  const LONGLONG skip = pPart->m_wSkip, count = pPart->m_wCount;
  if (nMode == KLINE_READ_FILE && skip != 0) return nullptr;

  const CString path = GetKLinePartFilePath(*pPart, true);

  // The open file tells its length: no separate look at the file beforehand.
  CFile* file = OpenDataFile(path, TRUE);
  if (file == nullptr) return nullptr;
  const LONGLONG length = static_cast<LONGLONG>(file->GetLength());
  // Whole records only: a broken last record is left out, the records before it still count.
  const LONGLONG total = length / KLINE_RECORD_SIZE;
  LONGLONG first = 0, want = 0;
  if (total <= 0 || total > 0x7FFFFFFF / KLINE_RECORD_SIZE || (nMode != KLINE_READ_ALL && skip >= total)) {
  } else if (nMode == KLINE_READ_ALL || nMode == KLINE_READ_FILE) {
    want = total;
  } else if (total < skip + count) {
    want = total - skip;
  } else {
    first = total - skip - count;
    want = count;
  }
  KLineRecord* records = nullptr;
  const int n = ReadRecordsAt(*file, first * KLINE_RECORD_SIZE, static_cast<int>(want), nMode, records);
  file->Close();
  delete file;
  const int kept = KeepSoundKLineRecords(records, n);
  // Only a file read to its end may be judged whole: a read that failed tells nothing of it.
  const BOOL whole = first == 0 && want == total && n == want;
  // (A whole file of some bytes with nothing kept is one of these two: records dropped, or too
  // short for one.)
  if (length % KLINE_RECORD_SIZE != 0 || kept < n) {
    // A file with nothing readable is set aside: no writer may replace it meanwhile.
    std::optional<CKLineFileLock> lock;
    if (whole && kept == 0) lock.emplace(path);
    ReportKLineFileDamage(path, length, n, n - kept, whole);
  }
  if (kept <= 0) return nullptr;

  KLineBuffer* result = nullptr;
  if (nMode == KLINE_READ_ALL) {
    result = ConvertKLineRecords(records, kept, pPart, nMode, nFlag);
  } else {
    // The file already holds the period it was chosen for.
    const SHORT saved = pPart->m_nPeriod;
    pPart->m_nPeriod = 1;
    result = ConvertKLineRecords(records, kept, pPart, nMode, nFlag);
    pPart->m_nPeriod = saved;
  }
  return result != nullptr && result->m_nCount > 0 ? result : nullptr;
}

KLineBuffer* RequestLocalKLineData(const StockKey* pKey) {
  if (pKey == nullptr) return nullptr;
  LocalKLineRequest request;
  InitLocalKLineRequest(request, *pKey);
  thread_local CLocalDataReader reader;
  return reader.ReadKLineData(&request.m_Header, &request.m_KLine, KLINE_READ_ALL, 0);
}

void SetInstallSourceFolder(const CString& strFolder) {
  std::lock_guard<std::mutex> guard(ReaderSource().lock);
  ReaderSource().folder = strFolder;
}

CString GetInstallSourceFolder() {
  std::lock_guard<std::mutex> guard(ReaderSource().lock);
  return ReaderSource().folder;
}

CFile* OpenDataFile(CString strPath, BOOL bExisting) {
  if (strPath.IsEmpty()) return nullptr;
  UINT flags = CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary;
  if (!bExisting) flags |= CFile::modeCreate;
  CFile* file = new (std::nothrow) CFile;
  if (file == nullptr) return nullptr;
  if (!file->Open(strPath, flags)) {
    delete file;
    return nullptr;
  }
  return file;
}

LONGLONG GetDataFileLength(const CString& strPath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (strPath.IsEmpty() || !GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}
