/*
 * Turns the bytes of intraday answers and pushes into checked views, builds the matching requests,
 * and keeps the table of numbered memory blocks that day records refer to. A reader compares the
 * announced count with the arrived length before it sets its view; when it returns false the view
 * is untouched. A view points into the caller's bytes and copies nothing, whereas a quote record
 * is copied into its own image. The writers share one helper for the header and then fill in their
 * own fields. The block table is shared by the whole process and has no lock.
 */
#include "charts/intraday/IntradayRecords.h"

#include <map>

#include "platform/platform.h"
#include "core/base/RecordBytes.h"

namespace {

INT32 LoadInt32(const BYTE* p, int at) { return LoadField<INT32>(p, at); }
SHORT LoadInt16(const BYTE* p, int at) { return LoadField<SHORT>(p, at); }

// The header's entry count at +16; -1 when the header itself did not arrive.
int HeaderCount(const BYTE* p, int nLength) {
  if (!p || nLength < (int)sizeof(RequestHeader)) return -1;
  return LoadInt16(p, 16);
}

// Whether `count` items of `size` bytes fit from `at` in `nLength` bytes.
bool Fits(int nLength, long long at, long long count, long long size) {
  // The sum is taken in 64 bits, so a huge announced count cannot wrap round and appear to fit.
  // Three 8-byte entries from +20 need 44 bytes. A count of -1 from HeaderCount fails here, which
  // is how callers refuse a null pointer before reading through it.
  return count >= 0 && at >= 0 && at + count * size <= nLength;
}

std::map<DWORD, HGLOBAL>& DayBuffers() {
  static std::map<DWORD, HGLOBAL> buffers;
  return buffers;
}

// Every request starts with the header and a second copy of the key at +20, so nSize must be at
// least 28. The zero fill also supplies the reserved and padding bytes that the writers leave
// alone.
void WriteHeader(std::vector<BYTE>& out, size_t nSize, WORD wType, INT32 lRequester, const StockKey& key,
                 BYTE cSequence, SHORT nCount) {
  out.assign(nSize, 0);
  RequestHeader h{};
  h.m_wType = wType;
  h.m_cSequence = cSequence;
  h.m_lRequester = lRequester;
  h.m_Key = key;
  h.m_nCount = nCount;
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, &key, sizeof key);
}

}  // namespace

DWORD RegisterDayBuffer(HGLOBAL hBlock) {
  static DWORD s_dwLast = 0;
  if (!hBlock) return 0;
  // Skips 0 when the counter wraps, since 0 in a record means no block.
  if (++s_dwLast == 0) ++s_dwLast;
  DayBuffers()[s_dwLast] = hBlock;
  return s_dwLast;
}

HGLOBAL FindDayBuffer(DWORD dwNumber) {
  auto it = DayBuffers().find(dwNumber);
  return it == DayBuffers().end() ? nullptr : it->second;
}

void DayRecord::FreeBuffers() {
  // The record is packed: its numbers are read and written by copy.
  for (size_t i = 0; i < 6; ++i) {
    DWORD dwNumber;
    std::memcpy(&dwNumber, reinterpret_cast<const BYTE*>(this) + offsetof(DayRecord, buffers) + 4 * i, 4);
    if (dwNumber == 0) continue;
    auto it = DayBuffers().find(dwNumber);
    if (it != DayBuffers().end()) {
      ::GlobalUnlock(it->second);
      ::GlobalFree(it->second);
      // With the entry gone, a byte copy of the record that still holds this number finds nothing
      // and does not free the block again.
      DayBuffers().erase(it);
    }
    const DWORD dwNone = 0;
    std::memcpy(reinterpret_cast<BYTE*>(this) + offsetof(DayRecord, buffers) + 4 * i, &dwNone, 4);
  }
}

bool ReadTrendAnswer(const BYTE* p, int nLength, TrendAnswerView& out) {
  const int nCount = HeaderCount(p, nLength);
  // A negative count has to stop here: it would enlarge nExtra below instead of failing the length
  // test.
  if (nCount < 0 || nLength < (int)sizeof(TrendAnswerHead)) return false;
  const long long nExtra = (long long)nLength - 8LL * nCount - (long long)sizeof(TrendAnswerHead);
  if (nExtra < 0) return false;
  // With 2 entries announced, 172 bytes leave no excess and the minutes start at +156; 188 bytes
  // leave 16, so they start at +172. An excess that is no multiple of 8 is taken as trailing bytes
  // and ignored.
  const long long nAt = (long long)sizeof(TrendAnswerHead) + (nExtra > 0 && nExtra % 8 == 0 ? nExtra : 0);
  out.head = reinterpret_cast<const TrendAnswerHead*>(p);
  out.entries = reinterpret_cast<const TrendEntry*>(p + nAt);
  out.count = nCount;
  return true;
}

bool ReadForceAnswer(const BYTE* p, int nLength, CountedView<ForceEntry>& out) {
  const int nCount = HeaderCount(p, nLength);
  if (!Fits(nLength, sizeof(RequestHeader), nCount, sizeof(ForceEntry))) return false;
  out.entries = reinterpret_cast<const ForceEntry*>(p + sizeof(RequestHeader));
  out.count = nCount;
  return true;
}

bool ReadOpenInterestAnswer(const BYTE* p, int nLength, CountedView<INT32>& out) {
  const int nCount = HeaderCount(p, nLength);
  if (!Fits(nLength, sizeof(RequestHeader), nCount, 4)) return false;
  out.entries = reinterpret_cast<const INT32*>(p + sizeof(RequestHeader));
  out.count = nCount;
  return true;
}

bool ReadTickAnswer(const BYTE* p, int nLength, TickAnswerView& out) {
  if (!p || nLength < (int)sizeof(TickAnswerHead)) return false;
  // This count is an int32 at the end of the answer's own head (+152), not the header's int16 at
  // +16.
  const INT32 nCount = LoadInt32(p, offsetof(TickAnswerHead, tickCount));
  if (!Fits(nLength, sizeof(TickAnswerHead), nCount, sizeof(TrendTickEntry))) return false;
  out.head = reinterpret_cast<const TickAnswerHead*>(p);
  out.ticks = reinterpret_cast<const TrendTickEntry*>(p + sizeof(TickAnswerHead));
  out.count = nCount;
  return true;
}

bool ReadHistoryAnswer(const BYTE* p, int nLength, HistoryAnswerView& out) {
  if (!p || nLength < (int)sizeof(HistoryAnswerHead)) return false;
  int nCount = LoadInt16(p, 16 + offsetof(DayHeader, pointCount));
  // A negative count still yields the day header, with no points, rather than a refusal.
  if (nCount < 0) nCount = 0;
  if (!Fits(nLength, sizeof(HistoryAnswerHead), nCount, sizeof(HistoryPoint))) return false;
  out.head = reinterpret_cast<const HistoryAnswerHead*>(p);
  out.points = reinterpret_cast<const HistoryPoint*>(p + sizeof(HistoryAnswerHead));
  out.count = nCount;
  return true;
}

bool ReadIndexDayAnswer(const BYTE* p, int nLength, CountedView<TrendEntry>& out) {
  if (!p || nLength < (int)sizeof(IndexDayAnswerHead)) return false;
  const int nCount = LoadInt16(p, offsetof(IndexDayAnswerHead, count));
  if (!Fits(nLength, sizeof(IndexDayAnswerHead), nCount, sizeof(TrendEntry))) return false;
  out.entries = reinterpret_cast<const TrendEntry*>(p + sizeof(IndexDayAnswerHead));
  out.count = nCount;
  return true;
}

bool ReadLineFieldAnswer(const BYTE* p, int nLength, LineFieldAnswerView& out) {
  if (!p || nLength < (int)sizeof(LineFieldAnswerHead)) return false;
  const INT32 nPoints = LoadInt32(p, offsetof(LineFieldAnswerHead, pointCount));
  const SHORT nFields = LoadInt16(p, offsetof(LineFieldAnswerHead, fieldCount));
  const long long nValuesAt = (long long)sizeof(LineFieldAnswerHead) + 2LL * nFields;
  // The signs are tested separately because two negative numbers would multiply to a positive
  // count. For 4 fields of 241 points the values start at +30 and the answer needs 3886 bytes.
  if (nPoints < 0 || nFields < 0 || !Fits(nLength, nValuesAt, (long long)nFields * nPoints, 4)) return false;
  out.pointCount = nPoints;
  out.fieldCount = nFields;
  out.fieldNumbers = p + sizeof(LineFieldAnswerHead);
  out.values = p + nValuesAt;
  return true;
}

bool ReadTickPushBlock(const BYTE* p, int nLength, int nOffset, CountedView<TrendTickEntry>& out) {
  const long long nAt = (long long)sizeof(RequestHeader) + nOffset;
  // The block head must lie inside the push before its count is read. At offset 0 with two trades,
  // the head is at +20, the trades at +32 and the push needs at least 80 bytes.
  if (!p || nOffset < 0 || nAt + (long long)sizeof(TickPushBlockHead) > nLength) return false;
  const INT32 nCount = LoadInt32(p, (int)nAt + offsetof(TickPushBlockHead, count));
  if (!Fits(nLength, nAt + (long long)sizeof(TickPushBlockHead), nCount, sizeof(TrendTickEntry))) return false;
  out.entries = reinterpret_cast<const TrendTickEntry*>(p + nAt + sizeof(TickPushBlockHead));
  out.count = nCount;
  return true;
}

void CopyQuotePushRecord(const BYTE* pEntry, int nAvailable, int nRecordSize, QuotePushImage& out) {
  // Clearing first means a reused image keeps nothing of an earlier record, and stays empty with
  // size 0 when there is nothing to copy.
  out = QuotePushImage{};
  int n = nRecordSize < nAvailable ? nRecordSize : nAvailable;
  if (n > (int)sizeof(out.bytes)) n = sizeof(out.bytes);
  if (!pEntry || n <= 0) return;
  std::memcpy(out.bytes, pEntry, (size_t)n);
  out.size = n;
}

void WriteTrendRequest(std::vector<BYTE>& out, WORD wType, INT32 lRequester, const StockKey& key, BYTE cSequence) {
  WriteHeader(out, sizeof(TrendRequest), wType, lRequester, key, cSequence, 1);
}

void WriteHistoryDayRequest(std::vector<BYTE>& out, WORD wType, INT32 lRequester, const StockKey& key,
                            BYTE cSequence, INT32 nDay) {
  WriteHeader(out, sizeof(HistoryDayRequest), wType, lRequester, key, cSequence, 2);
  std::memcpy(out.data() + offsetof(HistoryDayRequest, day), &nDay, 4);
}

void WriteMultiDayRequest(std::vector<BYTE>& out, WORD wType, INT32 lRequester, const StockKey& key, BYTE cSequence,
                          INT32 nDayOffset) {
  // The header count covers 16 bytes after the header, but this record has 20; the last 4 are
  // zero.
  WriteHeader(out, sizeof(MultiDayRequest), wType, lRequester, key, cSequence, 2);
  std::memcpy(out.data() + offsetof(MultiDayRequest, dayOffset), &nDayOffset, 4);
}

void WriteLineFieldRequest(std::vector<BYTE>& out, WORD wType, INT32 lRequester, const StockKey& key,
                           BYTE cSequence, const SHORT* pFields, int nFields) {
  if (nFields < 0) nFields = 0;
  // Counts 8-byte units after the header, always leaving some zero padding. Four fields give (18
  // >> 3) + 1 = 3, so the record has 44 bytes and the numbers end at +38. No fields give 2, or 36
  // bytes, which still holds the 30-byte head.
  const int nCount = ((2 * nFields + 10) >> 3) + 1;
  WriteHeader(out, sizeof(RequestHeader) + 8 * (size_t)nCount, wType, lRequester, key, cSequence, (SHORT)nCount);
  const SHORT nWritten = (SHORT)nFields;
  std::memcpy(out.data() + offsetof(LineFieldRequestHead, fieldCount), &nWritten, 2);
  if (nFields > 0 && pFields) std::memcpy(out.data() + sizeof(LineFieldRequestHead), pFields, 2 * (size_t)nFields);
}
