// Intraday answers of the local request server: minute series and ticks of the day from
// the market store, past days from the history database files.
#include <algorithm>
#include <cstring>

#include "core/securities/StockManager.h"
#include "datastore/files/HisDataBaseFile.h"
#include "datastore/files/IntradayStoreFile.h"
#include "datastore/local/LocalAnswerBuilders.h"
#include "datastore/files/MemBlock.h"
#include "platform/platform.h"

namespace {

#define POINT_SIZE 36
#define TICK_SIZE 24
#define HEAD_TICKS 18
#define TREND_POINT_SIZE 20
#define BSO_RECORD_SIZE 96
#define TICK16_SIZE 16
#define SHORT_ANSWER 68

// Each row holds the request type, an offset equal to where the count is written, whether that
// count is a WORD, the offset of the first point, the item size, the field count and the fields as
// offset and width within a 36-byte point. Field widths may add up to less than the item size: for
// 0x0702 they make 14 bytes of a 16-byte item, and the last two stay zero. A field must end within
// the point, as {32, 4} just does.
const PointLayout kLayouts[] = {
    {0x0301, 16, false, 156, 8, 2, {{0, 4}, {4, 4}}},
    {0x0302, 16, false, 156, 8, 2, {{0, 4}, {4, 4}}},
    {0x0303, 16, false, 20, 8, 2, {{12, 4}, {16, 4}}},
    {0x060B, 16, false, 20, 4, 1, {{20, 4}}},
    {0x0702, 96, true, 100, 16, 5, {{0, 4}, {4, 4}, {24, 2}, {26, 2}, {28, 2}}},
    {0x0703, 96, true, 100, 8, 2, {{0, 4}, {4, 4}}},
    {0x0704, 96, true, 100, 12, 3, {{0, 4}, {4, 4}, {32, 4}}},
    {0x0705, 96, true, 100, 16, 5, {{0, 4}, {4, 4}, {24, 2}, {26, 2}, {28, 2}}},
    {0x0706, 96, true, 100, 16, 4, {{0, 4}, {4, 4}, {12, 4}, {16, 4}}},
};

// The pointer leads into the request itself and is null when the request is too short to hold a
// key after its header.
const StockKey* FirstKey(const RequestHeader* pRequest, int nLength) {
  if (nLength < static_cast<int>(sizeof(RequestHeader) + sizeof(StockKey))) return nullptr;
  return reinterpret_cast<const StockKey*>(reinterpret_cast<const BYTE*>(pRequest) + sizeof(RequestHeader));
}

// A minute-series answer from the market store.
void BuildSeriesAnswer(const PointLayout& layout, const RequestHeader* pRequest, const StockKey& key,
                       const LocalAnswerSink& sink) {
  IntradaySeries series;
  if (!ReadIntradaySeries(key, series)) return;
  BYTE entry[LOCAL_ENTRY_SIZE];
  // Layouts whose points start at 20 have room for the header and the count alone, so they are
  // answered even when the entry cannot be read.
  const bool needEntry = layout.firstPoint != 20;
  if (needEntry && !ReadLocalEntry(key, entry)) return;
  const int n = series.count;
  ZeroFilledBuffer answer;
  // The size follows from the layout: 0x0702 with 240 points takes 100 + 16 * 240 = 3940 bytes.
  // Bytes that no copy below reaches rely on the buffer starting zeroed.
  BYTE* p = static_cast<BYTE*>(answer.Allocate(layout.firstPoint + layout.itemSize * n));
  if (p == nullptr) return;
  CopyAnswerHeader(p, pRequest);
  if (layout.shortCount) {
    // The short form puts 80 entry bytes at 16..95 and a two-byte count at 96; 98 and 99 stay
    // unused before the points at 100.
    memcpy(p + 16, entry + 40, 80);
    StoreField<WORD>(p, 96, static_cast<WORD>(n));
  } else {
    // In the long form the count comes first, then 24 entry bytes at 20 and 112 at 44, which end
    // exactly at 156, the first point of these layouts.
    StoreField<INT32>(p, 16, n);
    if (needEntry) {
      memcpy(p + 20, entry + 16, 24);
      memcpy(p + 44, entry + 40, 112);
    }
  }
  // Fields are packed one after another in table order, whatever their place in the stored point:
  // 0x0303 takes bytes 12..15 and 16..19 and writes them at 0 and 4 of its item. The item start is
  // computed anew for each point, so padding does not shift the next one.
  for (int i = 0; i < n; ++i) {
    const BYTE* point = series.points.data() + static_cast<size_t>(i) * POINT_SIZE;
    BYTE* item = p + layout.firstPoint + layout.itemSize * i;
    for (int f = 0; f < layout.fieldCount; ++f) {
      memcpy(item, point + layout.fields[f].pointOffset, static_cast<size_t>(layout.fields[f].width));
      item += layout.fields[f].width;
    }
  }
  sink(p, answer.m_nSize);
}

// Sends ticks from the head of the market store's block, not from the history files. The length
// check covers the SHORT at 28, which ends at byte 30.
void BuildLatestTicks(const RequestHeader* pRequest, int nLength, const StockKey& key, const LocalAnswerSink& sink) {
  if (nLength < 30) return;
  IntradaySeries series;
  if (!ReadIntradaySeries(key, series)) return;
  // The wanted number is cut to what the head holds: asking for 50 when 7 ticks are there gives 7.
  // A negative number gives 0, and an answer with a zero count is still sent.
  const int k = std::clamp<int>(LoadField<SHORT>(pRequest, 28), 0, std::min(HEAD_TICKS, series.TickCount()));
  ZeroFilledBuffer answer;
  BYTE* p = static_cast<BYTE*>(answer.Allocate(20 + TICK_SIZE * k));
  if (p == nullptr) return;
  CopyAnswerHeader(p, pRequest);
  StoreField<INT32>(p, 16, k);
  memcpy(p + 20, series.head.data(), static_cast<size_t>(TICK_SIZE) * k);
  sink(p, answer.m_nSize);
}

// Gives 0 for an unknown market, though BuildIntradayAnswer has already turned such keys away
// before these builders run.
DWORD MarketDate(const StockKey& key) {
  const MarketInfo* market = GetMarketInfoOfType(key.m_wMarketType);
  return market != nullptr ? market->m_dwDate : 0;
}

// A day of a history file; FALSE when the file or the day cannot be read.
BOOL ReadHistoryDay(const StockKey& key, INT32 kind, MemBlock& out, BYTE* pEntry, int selector, int start, int count) {
  // The file object lives for this call alone, so each request opens the file and loads its index
  // again.
  CHisDataBaseFile file(GetHisDataFilePath(&key, kind), kind);
  if (!file.IsOpen() || !file.LoadIndex()) return FALSE;
  // Start and count are passed on as SHORT. Callers that take them from a request convert them the
  // same way, so 0xFFFF there becomes -1, the start that the fixed calls pass.
  return file.ReadDay(&out, pEntry, selector, static_cast<SHORT>(start), static_cast<SHORT>(count),
                      static_cast<int>(MarketDate(key)));
}

// Whether the entry says the security traded: the condition of the tick answers.
bool HasTraded(const BYTE* entry, int ticks) {
  // One sign is enough: a tick from the file or any of three entry values. The float is compared
  // with a small threshold rather than with zero.
  return ticks > 0 || LoadField<float>(entry, 60) > 0.0005f || LoadField<DWORD>(entry, 56) != 0 ||
         LoadField<INT32>(entry, 52) > 0;
}

void BuildTrendAnswer(const RequestHeader* pRequest, int nLength, const StockKey& key, const LocalAnswerSink& sink) {
  // CheckBodySize lets a zero count through, so the length test is what guarantees that the INT32
  // at 28 can be read.
  if (!CheckBodySize(pRequest, 12) || nLength < 32) return;
  MemBlock points;
  BYTE head[140] = {};
  if (!ReadHistoryDay(key, HISDB_KIND_TREND, points, head, LoadField<INT32>(pRequest, 28), -1, 0)) return;
  const HisDataBaseEntry* e = reinterpret_cast<const HisDataBaseEntry*>(head);
  // The head must describe a used block whose record count fits its capacity, and its key at 16
  // must equal the entry's own key. If one of these fails, no buffer is allocated and no answer
  // goes out.
  const bool valid = e->m_nBlockOffset > 0 && e->m_wRecordCount != 0 && e->m_wBlockCapacity >= e->m_wRecordCount &&
                     LoadField<INT32>(head, 16) == e->m_nKey && LoadField<INT32>(head, 136) > 0;
  const int c = points.m_nSize / TREND_POINT_SIZE;
  ZeroFilledBuffer answer;
  BYTE* p = valid ? static_cast<BYTE*>(answer.Allocate(140 + TREND_POINT_SIZE * c)) : nullptr;
  if (p != nullptr) {
    CopyAnswerHeader(p, pRequest);
    // Copies bytes 16..139 of the head, which include the count field at 136. The number of points
    // really read must therefore be stored after this copy, or the head's value would overwrite
    // it.
    memcpy(p + 16, head + 16, 124);
    StoreField<WORD>(p, 136, static_cast<WORD>(c));
    memcpy(p + 140, points.m_pData, static_cast<size_t>(TREND_POINT_SIZE) * c);
    sink(p, answer.m_nSize);
  }
  points.Free();
}

void BuildBsoAnswer(const RequestHeader* pRequest, int nLength, const StockKey& key, const LocalAnswerSink& sink) {
  if (!CheckBodySize(pRequest, 16) || nLength < 36) return;
  MemBlock records;
  BYTE head[16] = {};
  // The day selector comes from 32, start and count from 28 and 30. They are sign-extended here
  // but echoed below as the raw words, so the receiver sees what it asked for.
  if (!ReadHistoryDay(key, HISDB_KIND_BSO, records, head, LoadField<INT32>(pRequest, 32),
                      static_cast<SHORT>(LoadField<WORD>(pRequest, 28)), static_cast<SHORT>(LoadField<WORD>(pRequest, 30))))
    return;
  const int n = records.m_nSize / BSO_RECORD_SIZE;
  ZeroFilledBuffer answer;
  // The fixed part is 28 bytes: header, echoed start and count, one INT32 from the day's head and
  // the number of records. Two records make 28 + 2 * 96 = 220 bytes.
  BYTE* p = static_cast<BYTE*>(answer.Allocate(28 + BSO_RECORD_SIZE * n));
  if (p != nullptr) {
    CopyAnswerHeader(p, pRequest);
    StoreField<WORD>(p, 16, LoadField<WORD>(pRequest, 28));
    StoreField<WORD>(p, 18, LoadField<WORD>(pRequest, 30));
    StoreField<INT32>(p, 20, LoadField<INT32>(head, 4));
    StoreField<INT32>(p, 24, n);
    memcpy(p + 28, records.m_pData, static_cast<size_t>(BSO_RECORD_SIZE) * n);
    sink(p, answer.m_nSize);
  }
  records.Free();
}

// Answers with a count at 16 and the records from 20.
void BuildCountedRecords(const RequestHeader* pRequest, const MemBlock& records, int recordSize,
                         const LocalAnswerSink& sink) {
  // The division drops an incomplete record at the end: 50 bytes of 24-byte ticks count as 2.
  const int n = records.m_nSize / recordSize;
  ZeroFilledBuffer answer;
  BYTE* p = static_cast<BYTE*>(answer.Allocate(20 + recordSize * n));
  if (p == nullptr) return;
  CopyAnswerHeader(p, pRequest);
  StoreField<INT32>(p, 16, n);
  // With no records an answer with count 0 is still sent, and the copy is skipped because the
  // block may have no data pointer.
  if (n > 0) memcpy(p + 20, records.m_pData, static_cast<size_t>(recordSize) * n);
  sink(p, answer.m_nSize);
}

// Types 0x0605, 0x0604 and 0x0601 send plain counted records and return early. Types 0x0305 and
// 0x0606 combine the day's ticks with the entry of the market store, and 0x0606 can call the sink
// twice.
void BuildTickFileAnswer(const RequestHeader* pRequest, int nLength, const StockKey& key, const LocalAnswerSink& sink) {
  const WORD type = pRequest->m_wType;
  MemBlock ticks;
  if (type == 0x0605) {
    if (ReadHistoryDay(key, HISDB_KIND_TICKS16, ticks, nullptr, static_cast<int>(MarketDate(key)), -1, 0))
      BuildCountedRecords(pRequest, ticks, TICK16_SIZE, sink);
    ticks.Free();
    return;
  }
  if (type == 0x0604) {
    if (CheckBodySize(pRequest, 16) && nLength >= 36) {
      INT32 date = LoadField<INT32>(pRequest, 32);
      // A date of zero or less stands for the market's current day.
      if (date <= 0) date = static_cast<INT32>(MarketDate(key));
      if (ReadHistoryDay(key, HISDB_KIND_TICKS, ticks, nullptr, date, static_cast<SHORT>(LoadField<WORD>(pRequest, 28)),
                         static_cast<SHORT>(LoadField<WORD>(pRequest, 30))))
        BuildCountedRecords(pRequest, ticks, TICK_SIZE, sink);
    }
    ticks.Free();
    return;
  }
  if (type == 0x0606) {
    // Receivers wait for this first answer whatever the files hold.
    BYTE first[SHORT_ANSWER] = {};
    CopyAnswerHeader(first, pRequest);
    sink(first, sizeof first);
  }
  // A failed read ends the matter for 0x0601 alone; the two types below go on, since entry values
  // can show trading without a tick file.
  const BOOL read = ReadHistoryDay(key, HISDB_KIND_TICKS, ticks, nullptr, static_cast<int>(MarketDate(key)), -1, 0);
  const int t = ticks.m_nSize / TICK_SIZE;
  if (type == 0x0601) {
    if (read) BuildCountedRecords(pRequest, ticks, TICK_SIZE, sink);
    ticks.Free();
    return;
  }
  // Zeroed because 0x0606 looks at these bytes even when the entry cannot be read, whereas 0x0305
  // requires haveEntry.
  BYTE entry[LOCAL_ENTRY_SIZE] = {};
  const BOOL haveEntry = ReadLocalEntry(key, entry);
  if (type == 0x0305 && haveEntry && HasTraded(entry, t)) {
    ZeroFilledBuffer answer;
    // Here the count follows the entry parts: 24 bytes at 16, 112 at 40, the count at 152 and
    // ticks from 156. BuildSeriesAnswer has its count at 16 before the same parts, so the two
    // layouts are not interchangeable.
    BYTE* p = static_cast<BYTE*>(answer.Allocate(156 + TICK_SIZE * t));
    if (p != nullptr) {
      CopyAnswerHeader(p, pRequest);
      memcpy(p + 16, entry + 16, 24);
      memcpy(p + 40, entry + 40, 112);
      StoreField<INT32>(p, 152, t);
      if (t > 0) memcpy(p + 156, ticks.m_pData, static_cast<size_t>(TICK_SIZE) * t);
      sink(p, answer.m_nSize);
    }
  } else if (type == 0x0606 && HasTraded(entry, t)) {
    // Has the same length as the first answer. The WORD at entry 16 is widened to four bytes, the
    // tick count goes to 32, and the rest stays zero.
    BYTE second[SHORT_ANSWER] = {};
    CopyAnswerHeader(second, pRequest);
    StoreField<INT32>(second, 16, LoadField<WORD>(entry, 16));
    memcpy(second + 20, entry + 56, 4);
    memcpy(second + 24, entry + 60, 4);
    memcpy(second + 28, entry + 52, 4);
    StoreField<INT32>(second, 32, t);
    sink(second, sizeof second);
  }
  ticks.Free();
}

}  // namespace

// Counts slots up to the first all-zero one, so ticks after a gap are not seen: slots 0 to 4
// filled and slot 5 empty gives 5. The head must hold at least 18 * 24 = 432 bytes.
int IntradaySeries::TickCount() const {
  int n = 0;
  static const BYTE kEmpty[TICK_SIZE] = {};
  while (n < HEAD_TICKS && memcmp(head.data() + n * TICK_SIZE, kEmpty, TICK_SIZE) != 0) ++n;
  return n;
}

BOOL ReadIntradaySeries(const StockKey& key, IntradaySeries& series) {
  CMarketIntradayStore* store = GetLocalMarketStore(key.m_wMarketType);
  if (store == nullptr) return FALSE;
  MemBlock block;
  if (store->ReadDataBlock(&key, &block, nullptr, 0) == nullptr) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(block.m_pData);
  const int length = block.m_nSize;
  // The head gets its full size whatever the block holds, with zeros after a short one; TickCount
  // depends on this to compare whole slots.
  series.head.assign(INTRADAY_BLOCK_HEAD_SIZE, 0);
  memcpy(series.head.data(), p, static_cast<size_t>(std::min(length, INTRADAY_BLOCK_HEAD_SIZE)));
  // Bytes after the last whole point are ignored: 75 bytes behind the head give 75 / 36 = 2
  // points.
  series.count = length > INTRADAY_BLOCK_HEAD_SIZE ? (length - INTRADAY_BLOCK_HEAD_SIZE) / POINT_SIZE : 0;
  // The comparison multiplies the offset by 0 or 1. A block no longer than the head thus yields an
  // empty range at its start instead of a pointer past its end.
  series.points.assign(p + INTRADAY_BLOCK_HEAD_SIZE * (length > INTRADAY_BLOCK_HEAD_SIZE),
                       p + INTRADAY_BLOCK_HEAD_SIZE * (length > INTRADAY_BLOCK_HEAD_SIZE) +
                           static_cast<size_t>(series.count) * POINT_SIZE);
  block.Free();
  return TRUE;
}

// Null tells BuildIntradayAnswer that the type has no point layout and belongs to its switch. The
// result points into the static table and needs no release.
const PointLayout* FindPointLayout(WORD wType) {
  for (const PointLayout& layout : kLayouts)
    if (layout.type == wType) return &layout;
  return nullptr;
}

void BuildIntradayAnswer(const RequestHeader* pRequest, int nLength, const LocalAnswerSink& sink) {
  const StockKey* pKey = FirstKey(pRequest, nLength);
  if (pKey == nullptr) return;
  const StockKey key = *pKey;
  // Keys of an unknown market get no answer at all; the receiver is not told why.
  if (GetMarketInfoOfType(key.m_wMarketType) == nullptr) return;
  const WORD type = pRequest->m_wType;
  if (const PointLayout* layout = FindPointLayout(type)) {
    BuildSeriesAnswer(*layout, pRequest, key, sink);
    return;
  }
  switch (type) {
    case 0x0603: BuildLatestTicks(pRequest, nLength, key, sink); break;
    case 0x0304: BuildTrendAnswer(pRequest, nLength, key, sink); break;
    case 0x0602: BuildBsoAnswer(pRequest, nLength, key, sink); break;
    case 0x0305:
    case 0x0601:
    case 0x0604:
    case 0x0605:
    case 0x0606: BuildTickFileAnswer(pRequest, nLength, key, sink); break;
    default: break;
  }
}
