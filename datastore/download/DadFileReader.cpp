/*
 * Indexes a .dad file when it is opened and then serves one security's records per call. Open
 * tests the extension and the header, and BuildIndex walks from marker to marker, with
 * MeasureBlock giving each block's length and ReadBlockKey its code. Read and ReadRaw both fetch
 * the bytes through ReadBlock, which looks the code up in m_index, and convert them into a buffer
 * of their own. The returned blocks point into member buffers, so a result lasts until a later
 * call refills its buffer.
 */
#include "datastore/download/DadFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/securities/MarketType.h"
#include "core/connections/RequestHeader.h"
#include "datastore/download/InstallProgress.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/KLineTime.h"

namespace {

constexpr int kWindowSize = 1 << 16;
constexpr INT32 kMarker = -1;

std::string CodeOf(const StockKey& key) { return std::string(key.m_szCode, 6); }

CString FileTitleOf(const CString& path) {
  const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return path.Mid(slash + 1);
}

}  // namespace

INT32 TruncateFileFloat(double fValue) {
  // Written as a negation so that NaN, which fails both comparisons, also gives 0; casting it or
  // an out-of-range value would be undefined behaviour. 12.9 gives 12 and -3.7 gives -3.
  if (!(fValue > -2147483648.0 && fValue < 2147483648.0)) return 0;
  return static_cast<INT32>(fValue);
}

CDadFileReader::CDadFileReader() = default;

CDadFileReader::~CDadFileReader() { Close(); }

LPCSTR CDadFileReader::GetExtension() const { return ".dad"; }

void CDadFileReader::Close() {
  if (m_pFile != nullptr) {
    m_pFile->Abort();
    delete m_pFile;
    m_pFile = nullptr;
  }
  m_nFileLength = 0;
  // The window holds bytes of the closed file; left in place, it would answer reads of the next
  // one.
  m_window.clear();
  m_nWindowStart = 0;
}

BOOL CDadFileReader::Open(CString strPath, int /*nFlags*/) { return Open(strPath, static_cast<volatile INT32*>(nullptr)); }

BOOL CDadFileReader::Open(CString strPath, volatile INT32* pContinue) {
  Close();
  if (strPath.IsEmpty()) {
    m_index.clear();
    return TRUE;
  }
  // The four characters are fixed here, so an override of GetExtension has to return a dot and
  // three letters.
  if (strPath.GetLength() < 4 || strPath.Right(4).CompareNoCase(GetExtension()) != 0) return FALSE;
  auto* file = new CFile;
  if (!file->Open(strPath, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
    delete file;
    return FALSE;
  }
  m_pFile = file;
  try {
    // ReadAt checks against this length, so it must be known before CheckHeader and BuildIndex
    // read.
    m_nFileLength = static_cast<LONGLONG>(m_pFile->GetLength());
  } catch (CFileException* e) {
    e->Delete();
    Close();
    return FALSE;
  }
  if (!CheckHeader()) {
    Close();
    return FALSE;
  }
  m_index.clear();
  BuildIndex(strPath, pContinue);
  return TRUE;
}

BOOL CDadFileReader::ReadAt(LONGLONG nOffset, void* pData, int n) {
  if (m_pFile == nullptr || n < 0 || nOffset < 0 || nOffset + n > m_nFileLength) return FALSE;
  BYTE* out = static_cast<BYTE*>(pData);
  // Large reads go straight to the file.
  if (n > kWindowSize / 2) {
    try {
      m_pFile->Seek(nOffset, CFile::begin);
      return m_pFile->Read(out, static_cast<UINT>(n)) == static_cast<UINT>(n);
    } catch (CFileException* e) {
      e->Delete();
      return FALSE;
    }
  }
  const LONGLONG windowEnd = m_nWindowStart + static_cast<LONGLONG>(m_window.size());
  // A miss reloads the window from the requested offset on, which suits the forward scan of
  // BuildIndex. In a file of 100,000 bytes, 4 bytes at 65,534 run past a window of 0 to 65,536, so
  // the next one starts at 65,534 and holds the remaining 34,466 bytes.
  if (nOffset < m_nWindowStart || nOffset + n > windowEnd) {
    const LONGLONG size = std::min<LONGLONG>(kWindowSize, m_nFileLength - nOffset);
    m_window.resize(static_cast<size_t>(size));
    try {
      m_pFile->Seek(nOffset, CFile::begin);
      if (m_pFile->Read(m_window.data(), static_cast<UINT>(size)) != static_cast<UINT>(size)) {
        m_window.clear();
        return FALSE;
      }
    } catch (CFileException* e) {
      e->Delete();
      m_window.clear();
      return FALSE;
    }
    m_nWindowStart = nOffset;
  }
  memcpy(out, m_window.data() + (nOffset - m_nWindowStart), static_cast<size_t>(n));
  return TRUE;
}

void CDadFileReader::BuildIndex(const CString& strPath, volatile INT32* pContinue) {
  LONGLONG position = 0;
  // Skips whatever precedes the first marker, in steps of 4 bytes. Without a marker the position
  // ends at the file length and the index stays empty.
  for (INT32 word = 0; position + 4 <= m_nFileLength; position += 4)
    if (ReadWordAt(position, word) && word == kMarker) break;
  if (position + 4 > m_nFileLength) position = m_nFileLength;

  const HWND progress = GetInstallProgressWindow();
  const CString title = FileTitleOf(strPath);
  const int total = static_cast<int>(std::min<LONGLONG>(m_nFileLength, 0x7FFFFFFF));
  SendInstallProgress(progress, INSTALL_PROGRESS_COUNT, total, 0, title);
  while (position < m_nFileLength && (pContinue == nullptr || *pContinue != 0)) {
    const LONGLONG offset = position;
    const INT32 length = MeasureBlock(position);
    StockKey key{};
    if (length < 0 || position <= offset || !ReadBlockKey(offset, key)) break;
    const LONGLONG end = offset + m_nHeadSize + length;
    INT32 word = 0;
    if (end > m_nFileLength || !ReadWordAt(offset, word) || word != kMarker) break;
    // A block counts when it ends at the file end or at another marker; otherwise indexing stops
    // and the blocks found so far stay usable.
    if (end != m_nFileLength && !(ReadWordAt(end, word) && word == kMarker)) break;
    // try_emplace keeps the first block of a code; later ones with the same six characters are
    // passed over.
    m_index.try_emplace(CodeOf(key), IndexItem{offset, length});
    SendInstallProgress(progress, INSTALL_PROGRESS_COUNT, total,
                        static_cast<int>(std::min<LONGLONG>(position, 0x7FFFFFFF)), title);
  }
}

INT32 CDadFileReader::MeasureBlock(LONGLONG& nPosition) {
  INT32 word = 0;
  if (!ReadWordAt(nPosition, word) || word != kMarker) return 0;
  const LONGLONG first = nPosition + m_nHeadSize;
  // The first record is taken for granted and the search for the next marker starts behind it, one
  // record at a time. With a .dad block at 0 and the next marker at 96, first is 32, the words at
  // 64 and 96 are tested, and the length is 64, two records.
  LONGLONG at = first + m_nRecordSize;
  while (at + 4 <= m_nFileLength) {
    if (ReadWordAt(at, word) && word == kMarker) break;
    at += m_nRecordSize;
  }
  if (at + 4 > m_nFileLength) at = m_nFileLength;
  const LONGLONG length = std::max<LONGLONG>(at - first, 0);
  if (length > 0x7FFFFFFF) return -1;
  // Moves at least one byte on, so the caller's loop cannot stand still.
  nPosition = std::max(at, nPosition + 1);
  return static_cast<INT32>(length);
}

BOOL CDadFileReader::ReadBlockKey(LONGLONG nOffset, StockKey& key) {
  char label[9] = {};
  if (!ReadAt(nOffset + 4, label, 8)) return FALSE;
  int n = static_cast<int>(strnlen(label, 8));
  while (n > 0 && label[n - 1] == ' ') --n;
  if (n < 3) return FALSE;
  const char a = static_cast<char>(toupper(static_cast<unsigned char>(label[0])));
  const char b = static_cast<char>(toupper(static_cast<unsigned char>(label[1])));
  WORD type = 0;
  if (a == 'S' && b == 'H')
    type = 0x1100;
  else if (a == 'S' && b == 'Z')
    type = 0x1200;
  else
    return FALSE;
  std::string code(label + 2, static_cast<size_t>(n - 2));
  // Short SZ codes get two leading zeros: the label SZ0001 gives the code 000001.
  if (type == 0x1200 && code.size() <= 5) code = "00" + code;
  key.Set(type, code.substr(0, 6).c_str());
  return TRUE;
}

DataSourceBlock* CDadFileReader::ReadBlock(const StockKey* pKey) {
  if (m_pFile == nullptr || pKey == nullptr) return nullptr;
  const auto it = m_index.find(CodeOf(*pKey));
  if (it == m_index.end() || it->second.m_nLength <= 0) return nullptr;
  m_block.resize(static_cast<size_t>(it->second.m_nLength));
  if (!ReadAt(it->second.m_nOffset + m_nHeadSize, m_block.data(), it->second.m_nLength)) return nullptr;
  m_blockResult.m_pData = m_block.data();
  m_blockResult.m_nLength = it->second.m_nLength;
  return &m_blockResult;
}

DataSourceBlock* CDadFileReader::Read(const void* pRequest, int nPriceScale) {
  if (pRequest == nullptr) return nullptr;
  StockKey key;
  memcpy(&key, static_cast<const BYTE*>(pRequest) + sizeof(RequestHeader), sizeof key);
  const DataSourceBlock* block = ReadBlock(&key);
  if (block == nullptr) return nullptr;
  // The division drops an incomplete record at the end: 100 bytes give 3 records.
  const int n = block->m_nLength / DAD_RECORD_SIZE;
  if (n < 1) return nullptr;
  const double scale = nPriceScale > 0 ? nPriceScale : 1;
  const bool index = IsStockIndexType(key.m_wMarketType) != FALSE;
  m_records.assign(static_cast<size_t>(n) * KLINE_RECORD_SIZE, 0);
  const BYTE* in = static_cast<const BYTE*>(block->m_pData);
  for (int i = 0; i < n; ++i, in += DAD_RECORD_SIZE) {
    INT32 time;
    float values[6];
    memcpy(&time, in, 4);
    memcpy(values, in + 4, sizeof values);
    KLineRecord r{};
    r.m_dwTime = static_cast<DWORD>(TimeToYmd(time));
    r.m_lOpen = TruncateFileFloat(values[0] * scale);
    r.m_lHigh = TruncateFileFloat(values[1] * scale);
    r.m_lLow = TruncateFileFloat(values[2] * scale);
    r.m_lClose = TruncateFileFloat(values[3] * scale);
    r.m_lVolume = TruncateFileFloat(values[4]);
    // For an index the four bytes of values[5] are copied bit for bit instead of being converted.
    if (index)
      memcpy(&r.m_lAmount, in + 24, 4);
    else
      r.m_lAmount = TruncateFileFloat(values[5]);
    memcpy(m_records.data() + static_cast<size_t>(i) * KLINE_RECORD_SIZE, &r, sizeof r);
  }
  m_readResult.m_pData = m_records.data();
  m_readResult.m_nLength = n * KLINE_RECORD_SIZE;
  return &m_readResult;
}

DataSourceBlock* CDadFileReader::ReadRaw(const StockKey* pKey) {
  const DataSourceBlock* block = ReadBlock(pKey);
  if (block == nullptr) return nullptr;
  const int n = block->m_nLength / DAD_RECORD_SIZE;
  if (n < 1) return nullptr;
  m_raw.assign(static_cast<size_t>(n) * VKR_RECORD_SIZE, 0);
  const BYTE* in = static_cast<const BYTE*>(block->m_pData);
  for (int i = 0; i < n; ++i, in += DAD_RECORD_SIZE) {
    BYTE* out = m_raw.data() + static_cast<size_t>(i) * VKR_RECORD_SIZE;
    // Copies the time and the six floats; the time is then replaced by the date, and the last 2 of
    // the 30 bytes stay 0 from assign.
    memcpy(out, in, 28);
    INT32 time;
    memcpy(&time, in, 4);
    const INT32 date = TimeToYmd(time);
    memcpy(out, &date, 4);
  }
  m_rawResult.m_pData = m_raw.data();
  m_rawResult.m_nLength = n * VKR_RECORD_SIZE;
  return &m_rawResult;
}
