/*
 * Finds local data files by security key and data type and reads their K-line records. Read
 * returns a whole file as raw bytes, while ReadKLineData selects a range of records and passes it
 * on for conversion. Both open the file for a single call through OpenDataFile and close it again
 * before returning. The install source folder is shared by all threads behind a mutex, and the
 * block that Read returns belongs to the calling thread.
 */
#include "datastore/LocalDataReader.h"

#include <mutex>
#include <new>
#include <vector>

#include "core/Paths.h"
#include "datastore/KLineConverter.h"
#include "datastore/LocalDataPath.h"
#include "datastore/MonthContractKey.h"
#include "platform/platform.h"

namespace {

struct InstallSource {
  std::mutex lock;
  CString folder;
};

// "K线文件长度不是40的整数倍：", GBK.
const char kBrokenKLineFile[] =
    "K\xCF\xDF\xCE\xC4\xBC\xFE\xB3\xA4\xB6\xC8\xB2\xBB\xCA\xC7" "40\xB5\xC4\xD5\xFB\xCA\xFD\xB1\xB6\xA3\xBA";

InstallSource& Source() {
  static InstallSource source;
  return source;
}

// Reads `count` records at byte `offset`; the number of whole records read.
int ReadRecordsAt(CFile& file, LONGLONG offset, int count, std::vector<KLineRecord>& out) {
  if (count <= 0) return 0;
  std::vector<BYTE> bytes;
  try {
    bytes.resize(static_cast<size_t>(count) * KLINE_RECORD_SIZE);
    out.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  file.Seek(offset, CFile::begin);
  const UINT got = file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  // A short read is cut to whole records: with 40-byte records, 100 bytes read give 80 bytes, or
  // two records.
  const int n = ReadKLineRecords(bytes.data(), got - got % KLINE_RECORD_SIZE, out.data(), count);
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return n > 0 ? n : 0;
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

// Opens nothing: Read and ReadKLineData work out their own path from the request.
BOOL CLocalDataReader::Open(CString /*strPath*/, int /*nFlags*/) { return TRUE; }

DataSourceBlock* CLocalDataReader::Read(const void* pRequest, int /*nArgument*/) {
  if (pRequest == nullptr) return nullptr;
  const auto* header = static_cast<const RequestHeader*>(pRequest);
  StockKey key;
  // The caller must supply at least one key behind the header. Copying it out avoids any demand on
  // its alignment in the packet.
  memcpy(&key, header + 1, sizeof key);  // the first key listed after the header
  CString path;
  GetDataFilePath(path, &key, header->m_wType, DATA_PATH_NORMAL, GetInstallSourceFolder(), nullptr);
  CFile* file = OpenDataFile(path, TRUE);
  if (file == nullptr) return nullptr;
  const ULONGLONG length = file->GetLength();
  const ULONGLONG records = length / KLINE_RECORD_SIZE;
  // Keeps the byte count within a signed 32-bit length, which m_nLength needs. With 40-byte
  // records the limit is 53687091 records.
  if (records == 0 || records > 0x7FFFFFFF / KLINE_RECORD_SIZE) {
    file->Close();
    delete file;
    return nullptr;
  }
  // The result points into these per-thread buffers. The next Read on the same thread overwrites
  // it, and the caller must not free it.
  thread_local std::vector<BYTE> whole;
  thread_local DataSourceBlock block;
  const size_t bytes = static_cast<size_t>(records) * KLINE_RECORD_SIZE;
  try {
    whole.assign(bytes, 0);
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

// KLINE_READ_ALL and KLINE_READ_FILE take the whole file, the latter only with a skip of zero.
// Other modes count back from the end of the file: skip records are left out there, and the count
// records before them are read.
KLineBuffer* CLocalDataReader::ReadKLineData(const RequestHeader* pHeader, KLineRequestPart* pPart, int nMode,
                                             int nFlag) {
  if (pHeader == nullptr || pPart == nullptr || !HasKLinePart(*pHeader)) return nullptr;
  const LONGLONG skip = pPart->m_wSkip, count = pPart->m_wCount;
  if (nMode == KLINE_READ_FILE && skip != 0) return nullptr;

  StockKey key = pPart->m_Key;
  StockKey monthKey;
  // When a month contract key is found, the file is looked up under that key instead.
  if (GetMonthContractKey(&key, &monthKey)) key = monthKey;
  const WORD period = static_cast<WORD>(pPart->m_nPeriod);
  CString path;
  GetDataFilePath(path, &key, pPart->m_wDataType, DATA_PATH_NORMAL, CString(), &period);

  const LONGLONG length = GetDataFileLength(path);
  if (length <= 0) return nullptr;
  if (length % KLINE_RECORD_SIZE != 0) {
    WriteDataStoreError(__FILE__, __LINE__, CString(kBrokenKLineFile) + path);
    return nullptr;
  }
  const LONGLONG total = length / KLINE_RECORD_SIZE;
  if (total > 0x7FFFFFFF / KLINE_RECORD_SIZE) return nullptr;
  // A skip that covers the whole file leaves nothing to return.
  if (nMode != KLINE_READ_ALL && skip * KLINE_RECORD_SIZE >= length) return nullptr;

  CFile* file = OpenDataFile(path, TRUE);
  if (file == nullptr) return nullptr;
  std::vector<KLineRecord> records;
  int n = 0;
  if (nMode == KLINE_READ_ALL || nMode == KLINE_READ_FILE) {
    n = ReadRecordsAt(*file, 0, static_cast<int>(total), records);
  } else if (total < skip + count) {
    // The window reaches past the start of the file, so it is shortened: 100 records, skip 90 and
    // count 20 read the first 10.
    n = ReadRecordsAt(*file, 0, static_cast<int>(total - skip), records);
  } else {
    // With 100 records, skip 10 and count 20, reading starts at record 70 and ends with record 89.
    n = ReadRecordsAt(*file, length - (skip + count) * KLINE_RECORD_SIZE, static_cast<int>(count), records);
  }
  file->Close();
  delete file;
  if (n <= 0) return nullptr;

  KLineBuffer* result = nullptr;
  if (nMode == KLINE_READ_ALL) {
    result = ConvertKLineRecords(records.data(), n, pPart, nMode, nFlag);
  } else {
    // The file already holds the period it was chosen for.
    const SHORT saved = pPart->m_nPeriod;
    // The caller's request is changed during the conversion and restored afterwards, so two
    // threads must not share it.
    pPart->m_nPeriod = 1;
    result = ConvertKLineRecords(records.data(), n, pPart, nMode, nFlag);
    pPart->m_nPeriod = saved;
  }
  return result != nullptr && result->m_nCount > 0 ? result : nullptr;
}

KLineBuffer* RequestLocalKLineData(const StockKey* pKey) {
  if (pKey == nullptr) return nullptr;
  LocalKLineRequest request;
  InitLocalKLineRequest(request, *pKey);
  // Each thread has its own reader, so concurrent requests share no reader state.
  thread_local CLocalDataReader reader;
  return reader.ReadKLineData(&request.m_Header, &request.m_KLine, KLINE_READ_ALL, 0);
}

void SetInstallSourceFolder(const CString& strFolder) {
  std::lock_guard<std::mutex> guard(Source().lock);
  Source().folder = strFolder;
}

CString GetInstallSourceFolder() {
  std::lock_guard<std::mutex> guard(Source().lock);
  return Source().folder;
}

// The caller owns the returned file and must close and delete it. With bExisting FALSE, modeCreate
// creates the file or empties one that is already there.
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

// Gives 0 for an empty path, a missing file and a folder, so callers can treat them all as no
// data.
LONGLONG GetDataFileLength(const CString& strPath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (strPath.IsEmpty() || !GetFileAttributesEx(strPath, GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}
