/*
 * Turns download requests and answers into byte records and back, and puts received K-lines into
 * the local files. Fields are copied with memcpy at fixed offsets, so buffers need no alignment.
 * For an answer, GetDownloadSubCode tells the kind, the matching reader checks the stated sizes
 * against the bytes that arrived, and SaveDownloadedKLines takes the K-line result. That result
 * only points into the received buffer, which must outlive it.
 */
#include "datastore/download/DataDownloadProtocol.h"

#include <cstring>

#include "datastore/files/KLineFileCheck.h"
#include "datastore/files/SaveAfterCloseData.h"
#include "datastore/files/KLineFileLock.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "platform/platform.h"

namespace {

#define ANSWER_BODY_OFFSET 26  // records or market entries follow the header and two words

// In a request the count field gives the size of what follows the header, in units of 8 bytes; in
// an answer the same field carries the sub-code.
RequestHeader DownloadHeader(INT32 lRequester, WORD wCount) {
  RequestHeader header{};
  header.m_wType = REQ_DATA_DOWNLOAD;
  header.m_lRequester = lRequester;
  header.m_nCount = static_cast<SHORT>(wCount);
  return header;
}

// The answer's header with a u32 length at 22; the body from 26.
std::vector<BYTE> AnswerWithBody(const RequestHeader& header, WORD wWord18, DWORD dwWord22, const void* pBody,
                                 size_t nBody) {
  // The vector starts zeroed, so bytes 20 and 21 stay 0. The header has to go in first: it is 20
  // bytes long, and the word at 18 replaces its last two.
  std::vector<BYTE> out(ANSWER_BODY_OFFSET + nBody);
  std::memcpy(out.data(), &header, sizeof header);
  std::memcpy(out.data() + 18, &wWord18, 2);
  std::memcpy(out.data() + 22, &dwWord22, 4);
  if (nBody > 0) std::memcpy(out.data() + ANSWER_BODY_OFFSET, pBody, nBody);
  return out;
}

// Guards the path lookup in SaveDownloadedKLines, so that an answer of another period is skipped
// before a file is chosen.
bool IsKLinePeriod(WORD wPeriod) {
  return wPeriod == KLINE_DATA_DAY || wPeriod == KLINE_DATA_MIN5 || wPeriod == KLINE_DATA_MIN1;
}

// The division drops an incomplete last record; SaveDownloadedKLines has already refused such a
// length.
std::vector<KLineRecord> RecordsOf(const BYTE* p, size_t len) {
  std::vector<KLineRecord> out(len / KLINE_RECORD_SIZE);
  ReadKLineRecords(p, len, out.data(), static_cast<int>(out.size()));
  return out;
}

}  // namespace

std::vector<BYTE> BuildDownloadRequest(const DownloadRequestSpec& spec) {
  const size_t n = spec.m_Keys.size();
  std::vector<BYTE> out(DOWNLOAD_REQUEST_FIXED_LENGTH + n * sizeof(StockKey));
  // The count is the length after the header in 8-byte units, rounded down: two keys give 78
  // bytes, and (78 - 20) / 8 = 7 = 2 + 5.
  const RequestHeader header = DownloadHeader(spec.m_lRequester, static_cast<WORD>(n + 5));
  DownloadRequestBody body{};
  body.m_wOperation = spec.m_wOperation;
  body.m_dwPeriod = spec.m_dwPeriod;
  body.m_dwStart = spec.m_dwStart;
  body.m_dwEnd = spec.m_dwEnd;
  body.m_lPassword = spec.m_lPassword;
  body.m_cFlags = spec.m_cFlags;
  body.m_dwCodeCount = static_cast<DWORD>(n);
  std::memcpy(out.data(), &header, sizeof header);
  std::memcpy(out.data() + sizeof header, &body, sizeof body);
  // The keys start at byte 46, directly behind the body. The 16 reserved bytes come after them and
  // keep the zeros the vector was created with.
  if (n > 0) std::memcpy(out.data() + sizeof header + sizeof body, spec.m_Keys.data(), n * sizeof(StockKey));
  return out;
}

std::vector<BYTE> BuildModifyRequest(INT32 lRequester, WORD wKind, const StockKey& key, const KLineRecord* pRecords,
                                     int nCount, INT32 lPassword) {
  DownloadRequestSpec spec;
  spec.m_lRequester = lRequester;
  spec.m_wOperation = wKind;
  switch (wKind) {
    case DOWNLOAD_OP_MODIFY_MIN1: spec.m_dwPeriod = KLINE_DATA_MIN1; break;
    case DOWNLOAD_OP_MODIFY_MIN5: spec.m_dwPeriod = KLINE_DATA_MIN5; break;
    case DOWNLOAD_OP_MODIFY_DAY: spec.m_dwPeriod = KLINE_DATA_DAY; break;
    default: return {};
  }
  if (!pRecords || nCount <= 0) return {};
  spec.m_lPassword = lPassword;
  spec.m_cFlags = DOWNLOAD_FLAGS_ALWAYS;
  spec.m_Keys.push_back(key);
  // Built first as a plain one-key request of 70 bytes; the records are then appended behind its
  // reserved bytes.
  std::vector<BYTE> out = BuildDownloadRequest(spec);
  const BYTE* pBytes = reinterpret_cast<const BYTE*>(pRecords);
  out.insert(out.end(), pBytes, pBytes + size_t(nCount) * sizeof(KLineRecord));
  RequestHeader header;
  std::memcpy(&header, out.data(), sizeof header);
  // The count set by BuildDownloadRequest covers one key only, so it is worked out again with the
  // records. One 40-byte record gives 110 bytes, and (110 - 20) / 8 = 11.
  header.m_nCount = static_cast<SHORT>((out.size() - sizeof header) / 8);
  std::memcpy(out.data(), &header, sizeof header);
  return out;
}

// No keys, period or range are set, so they go out as zero and the count field is 5.
std::vector<BYTE> BuildMarketListRequest(INT32 lRequester) {
  DownloadRequestSpec spec;
  spec.m_lRequester = lRequester;
  spec.m_wOperation = DOWNLOAD_OP_MARKETS;
  return BuildDownloadRequest(spec);
}

BOOL ReadDownloadRequest(const BYTE* p, size_t len, DownloadRequestSpec& spec) {
  if (p == nullptr || len < DOWNLOAD_REQUEST_FIXED_LENGTH) return FALSE;
  RequestHeader header;
  DownloadRequestBody body;
  std::memcpy(&header, p, sizeof header);
  std::memcpy(&body, p + sizeof header, sizeof body);
  if (header.m_wType != REQ_DATA_DOWNLOAD) return FALSE;
  // Dividing the available bytes, instead of multiplying the count, keeps a huge count from
  // overflowing. A record of 78 bytes has room for (78 - 62) / 8 = 2 keys, so a count of 3 is
  // refused. The spec is still untouched at this point.
  if (body.m_dwCodeCount > (len - DOWNLOAD_REQUEST_FIXED_LENGTH) / sizeof(StockKey)) return FALSE;
  spec.m_lRequester = header.m_lRequester;
  spec.m_wOperation = body.m_wOperation;
  spec.m_dwPeriod = body.m_dwPeriod;
  spec.m_dwStart = body.m_dwStart;
  spec.m_dwEnd = body.m_dwEnd;
  spec.m_lPassword = body.m_lPassword;
  spec.m_cFlags = body.m_cFlags;
  spec.m_Keys.resize(body.m_dwCodeCount);
  if (body.m_dwCodeCount > 0)
    std::memcpy(spec.m_Keys.data(), p + sizeof header + sizeof body, body.m_dwCodeCount * sizeof(StockKey));
  return TRUE;
}

// Returns 0 for a short record, which matches none of the answer sub-codes. The record type is not
// looked at, so the caller has to know that this is a download answer.
WORD GetDownloadSubCode(const BYTE* p, size_t len) {
  if (p == nullptr || len < sizeof(RequestHeader)) return 0;
  WORD code;
  std::memcpy(&code, p + offsetof(RequestHeader, m_nCount), 2);
  return code;
}

BOOL ReadDownloadKLineAnswer(const BYTE* p, size_t len, DownloadKLineAnswer& answer) {
  if (p == nullptr || len < ANSWER_BODY_OFFSET) return FALSE;
  DWORD length;
  std::memcpy(&answer.m_Key, p + offsetof(RequestHeader, m_Key), sizeof(StockKey));
  std::memcpy(&answer.m_wPeriod, p + 18, 2);
  std::memcpy(&length, p + 22, 4);
  // The length test above keeps this subtraction from wrapping. With 106 bytes received, a stated
  // length of 80 fits and 120 is refused; the key and period are already filled in by then, so use
  // the answer only after TRUE.
  if (length > len - ANSWER_BODY_OFFSET) return FALSE;
  answer.m_pData = p + ANSWER_BODY_OFFSET;
  answer.m_dwLength = length;
  return TRUE;
}

BOOL ReadDownloadMarketList(const BYTE* p, size_t len, std::vector<DownloadMarketEntry>& entries) {
  entries.clear();
  if (p == nullptr || len < ANSWER_BODY_OFFSET) return FALSE;
  DWORD count;
  std::memcpy(&count, p + 22, 4);
  const size_t whole = (len - ANSWER_BODY_OFFSET) / sizeof(DownloadMarketEntry);
  // Takes the smaller of the stated count and the entries that fit. With 200 bytes and a count of
  // 5, (200 - 26) / 66 = 2 entries are read.
  entries.resize(count < whole ? count : whole);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(&entries[i], p + ANSWER_BODY_OFFSET + i * sizeof(DownloadMarketEntry), sizeof(DownloadMarketEntry));
    // A name that fills all 64 bytes would have no end, so its last byte is given up for the
    // terminator.
    entries[i].m_szName[63] = '\0';
  }
  return TRUE;
}

std::string ReadServerNoticeText(const BYTE* p, size_t len) {
  if (p == nullptr || len < 20) return {};
  INT32 n;
  std::memcpy(&n, p + 16, 4);
  if (n < 1) return {};
  // The stated length is limited to what arrived: 10 stated but 26 bytes received leaves 6. The
  // text is then cut at its first zero byte.
  const size_t take = static_cast<size_t>(n) < len - 20 ? static_cast<size_t>(n) : len - 20;
  std::string text(reinterpret_cast<const char*>(p + 20), take);
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

// Mirrors ReadDownloadKLineAnswer: period at 18, length in bytes at 22, records from 26. A null
// key leaves the key zero, and a count of 0 or less gives a bare 26-byte answer, as for a sub-code
// without data.
std::vector<BYTE> BuildDownloadAnswer(INT32 lRequester, WORD wSubCode, const StockKey* pKey, WORD wPeriod,
                                      const KLineRecord* pRecords, int nCount) {
  RequestHeader header = DownloadHeader(lRequester, wSubCode);
  if (pKey != nullptr) header.m_Key = *pKey;
  const size_t bytes = nCount > 0 ? static_cast<size_t>(nCount) * KLINE_RECORD_SIZE : 0;
  std::vector<BYTE> records(bytes);
  if (bytes > 0) WriteKLineRecords(pRecords, nCount, records.data(), bytes);
  return AnswerWithBody(header, wPeriod, static_cast<DWORD>(bytes), records.data(), bytes);
}

// Here the value at 22 counts entries, not bytes as in a K-line answer; ReadDownloadMarketList
// relies on that.
std::vector<BYTE> BuildMarketListAnswer(INT32 lRequester, const std::vector<DownloadMarketEntry>& entries) {
  return AnswerWithBody(DownloadHeader(lRequester, DOWNLOAD_ANSWER_MARKETS), 0, static_cast<DWORD>(entries.size()),
                        entries.data(), entries.size() * sizeof(DownloadMarketEntry));
}

std::vector<BYTE> BuildServerNotice(const std::string& strText) {
  // The extra byte stays zero and ends the text, but the stated length leaves it out: "abc" makes
  // 24 bytes with a length of 3.
  std::vector<BYTE> out(20 + strText.size() + 1);
  const WORD type = REQ_SERVER_NOTICE;
  const INT32 n = static_cast<INT32>(strText.size());
  std::memcpy(out.data(), &type, 2);
  std::memcpy(out.data() + 16, &n, 4);
  std::memcpy(out.data() + 20, strText.data(), strText.size());
  return out;
}

DWORD PackMinuteTime(const struct tm* pTime) {
  // A tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is packed as
  // January 2024.
  if (pTime == nullptr || pTime->tm_year + 1900 <= 0) return 0;
  return PackKLineMinuteTime(pTime->tm_year + 1900, pTime->tm_mon + 1, pTime->tm_mday, pTime->tm_hour,
                             pTime->tm_min);
}

CString SaveDownloadedKLines(const DownloadKLineAnswer& answer, BOOL bMerge) {
  // A length that is not a whole number of records would leave a file no reader accepts.
  if (answer.m_dwLength == 0 || answer.m_pData == nullptr || !IsKLinePeriod(answer.m_wPeriod) ||
      answer.m_dwLength % KLINE_RECORD_SIZE != 0)
    return CString();
  CString path;
  GetDataFilePath(path, &answer.m_Key, answer.m_wPeriod, DATA_PATH_SUBFOLDER, CString(), nullptr);
  if (path.IsEmpty()) return CString();
  std::vector<KLineRecord> received = RecordsOf(answer.m_pData, answer.m_dwLength);
  DropUnsoundKLineRecords(received, path, "received");
  // Stops before the lock and the write, so an answer without one sound record cannot empty an
  // existing file.
  if (received.empty()) return CString();
  // Taken before the old file is read and kept until the return, so that reading, merging and
  // replacing form one step for other users of this lock.
  CKLineFileLock lock(path);
  // The old file's readable records, a damaged file's too: the days it holds outside the
  // received ones stay.
  std::vector<KLineRecord> merged, oldRecords;
  // Without a readable old record there is nothing to merge, and the received records become the
  // whole file, as in a replace.
  if (bMerge && ReadSoundKLineFile(path, oldRecords) && !oldRecords.empty()) {
    if (!MergeKLineRecords(merged, oldRecords.data(), static_cast<int>(oldRecords.size()), received.data(),
                           static_cast<int>(received.size())))
      return CString();
  } else {
    merged.swap(received);
  }
  std::vector<BYTE> bytes(merged.size() * KLINE_RECORD_SIZE);
  WriteKLineRecords(merged.data(), static_cast<int>(merged.size()), bytes.data(), bytes.size());
  // The complete new content is ready in memory before the file is touched; a failed replace is
  // reported as an empty path.
  return ReplaceDataFile(path, bytes.data(), bytes.size()) ? path : CString();
}
