// The wire records of the intraday chart: the trend, tick, history and line-field requests
// and answers 0x301-0x309, the open interest 0x60B as the intraday page reads it, the index
// trend 0x703 as far as a history page takes it, the pushed minute ticks 0x0A06 and quote
// records 0x0A01; and the page's in-memory point and day records. The terminal and the
// simulator both read and write them from here. Every reader checks the counts that a
// record announces against the bytes that arrived and refuses a record that is too short.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/connections/RequestHeader.h"

enum : WORD {
  TREND_DAY = 0x0301,          // the day's minutes with the quote
  TREND_MINUTES = 0x0302,      // the day's minutes (overlays)
  TREND_FORCE = 0x0303,        // buy/sell force per minute
  TREND_HISTORY = 0x0304,      // a past day, or a day of the multi-day trend
  TREND_TICKS = 0x0305,        // the day's ticks
  TREND_LINE_FIELDS = 0x0306,  // the chosen line fields per minute
  TREND_ETF_FIELDS = 0x0308,   // the four ETF fields per minute
  TREND_INDEX_HISTORY = 0x0309,  // 0x0304 for the lead indexes of kind 18 and 27
  TREND_OPEN_INTEREST = 0x060B,
  TREND_INDEX_DAY = 0x0703,
  PUSH_QUOTES = 0x0A01,
  PUSH_TICKS = 0x0A06,
};

#pragma pack(push, 1)

// One point of a page's price series.
struct MinutePoint {
  INT32 price;
  WORD flags;   // bit 0: an info item falls on the point (cleared whenever it is rewritten)
  INT32 extra;  // the tick time on a tick chart; else the number of the info group of the point
};
static_assert(sizeof(MinutePoint) == 10);
enum : WORD { POINT_HAS_INFO = 0x0001 };

// ---- Requests ----
// 0x301, 0x302, 0x303, 0x305, 0x60B: one security.
struct TrendRequest {
  RequestHeader header;  // count 1
  StockKey key;
};
static_assert(sizeof(TrendRequest) == 28);

// 0x304 or 0x309 for one past day: 0 (the page's day) or a date YYYYMMDD.
struct HistoryDayRequest {
  RequestHeader header;  // count 2
  StockKey key;
  INT32 day;
  BYTE reserved[4];
};
static_assert(sizeof(HistoryDayRequest) == 36);

// 0x304 or 0x309 for a day of the multi-day trend: 0 today, -1 the day before, ...
struct MultiDayRequest {
  RequestHeader header;  // count 2
  StockKey key;
  INT32 dayOffset;
  BYTE reserved[8];
};
static_assert(sizeof(MultiDayRequest) == 40);

// 0x306 and 0x308: the head of a line-field request; the int16 field numbers follow, and the
// record is padded with zeros to 20 + 8 x header count bytes.
struct LineFieldRequestHead {
  RequestHeader header;
  StockKey key;
  SHORT fieldCount;
};
static_assert(sizeof(LineFieldRequestHead) == 30);

// ---- Answers ----
// 0x301 and 0x302: the count of minute entries is the header's.
struct TrendAnswerHead {
  RequestHeader header;
  BYTE dayValues[24];  // copied into the day record
  BYTE quote[112];     // the quote block; its first int32 is the reference value
};
static_assert(sizeof(TrendAnswerHead) == 156);

struct TrendEntry {
  INT32 price;
  DWORD volume;  // cumulative, but a minute's own volume in 0x301 of Hong Kong and forex
};
static_assert(sizeof(TrendEntry) == 8);

// 0x303: count x {buy, sell} from +20.
struct ForceEntry {
  INT32 buy;
  INT32 sell;
};
static_assert(sizeof(ForceEntry) == 8);

// 0x305.
struct TickAnswerHead {
  RequestHeader header;
  BYTE codeTail[20];
  BYTE quote[112];
  INT32 tickCount;
};
static_assert(sizeof(TickAnswerHead) == 156);

// One trade of the tick answer and of the tick push.
struct TrendTickEntry {
  WORD time;         // minute index of the trade
  BYTE reserved;
  signed char seconds;
  INT32 price;
  DWORD volume;      // the push: cumulative for overseas markets, else traded since the last push
  INT32 bid;
  INT32 ask;
  INT32 extra;
};
static_assert(sizeof(TrendTickEntry) == 24);

// The day header of a 0x304/0x309 answer (from its +16), kept per day by the multi-day trend.
struct DayHeader {
  INT32 date;       // YYYYMMDD; negative: the market's current date
  INT32 prevClose;
  BYTE quote[112];  // its first int32 is the day's reference value
  SHORT pointCount;
  BYTE carried[2];
};
static_assert(sizeof(DayHeader) == 124);

struct HistoryAnswerHead {
  BYTE head[16];  // type, sequence, flags, requester, key
  DayHeader day;
};
static_assert(sizeof(HistoryAnswerHead) == 140);

struct HistoryPoint {
  INT32 price;
  DWORD volume;   // cumulative
  float average;  // index days: the average as a ratio to the previous close, 0.0001 above 1.0
  BYTE reserved[8];
};
static_assert(sizeof(HistoryPoint) == 20);

// 0x703 as the intraday page reads it.
struct IndexDayAnswerHead {
  BYTE head[96];
  SHORT count;
  BYTE reserved[2];
};
static_assert(sizeof(IndexDayAnswerHead) == 100);

// 0x306 and 0x308 answers: the points per field and the number of fields, the field numbers,
// then the fields' values one field after the other.
struct LineFieldAnswerHead {
  BYTE head[16];
  INT32 pointCount;
  SHORT fieldCount;
};
static_assert(sizeof(LineFieldAnswerHead) == 22);

// One security's block of a 0x0A06 push (blocks from +20, their number at +16).
struct TickPushBlockHead {
  StockKey key;
  INT32 count;  // k trades follow
};
static_assert(sizeof(TickPushBlockHead) == 12);

// The shown day of an intraday page, and each earlier day of a multi-day trend.
struct DayRecord {
  DayHeader header;     // point count 241 in a new record
  BYTE dayValues[24];   // the day values of a 0x301 or 0x302 answer
  DWORD buffers[6];     // numbers of global-memory blocks of the day (RegisterDayBuffer); 0 none

  // A new record: zero with 241 points.
  static DayRecord Make() {
    DayRecord r{};
    r.header.pointCount = 241;
    return r;
  }
  // Unlocks and frees every block and clears the numbers.
  void FreeBuffers();
};
static_assert(sizeof(DayRecord) == 172);

#pragma pack(pop)

// A day record keeps its buffers by number, so that the record stays the same size on every
// machine; the number 0 is none.
DWORD RegisterDayBuffer(HGLOBAL hBlock);
HGLOBAL FindDayBuffer(DWORD dwNumber);

// ---- Readers: each checks the record against the bytes that arrived ----
// Views into an answer; valid as long as the answer's bytes.
struct TrendAnswerView {
  const TrendAnswerHead* head = nullptr;
  const TrendEntry* entries = nullptr;
  int count = 0;
};
// 0x301 and 0x302. Further 8-byte entries may stand before the minutes: when the bytes beyond
// the announced entries are a positive multiple of 8, the minutes start that far after +156.
bool ReadTrendAnswer(const BYTE* p, int nLength, TrendAnswerView& out);

template <class Entry>
struct CountedView {
  const Entry* entries = nullptr;
  int count = 0;
};
// 0x303: pairs from +20.
bool ReadForceAnswer(const BYTE* p, int nLength, CountedView<ForceEntry>& out);
// 0x60B: int32 values from +20.
bool ReadOpenInterestAnswer(const BYTE* p, int nLength, CountedView<INT32>& out);

struct TickAnswerView {
  const TickAnswerHead* head = nullptr;
  const TrendTickEntry* ticks = nullptr;
  int count = 0;
};
bool ReadTickAnswer(const BYTE* p, int nLength, TickAnswerView& out);

struct HistoryAnswerView {
  const HistoryAnswerHead* head = nullptr;
  const HistoryPoint* points = nullptr;
  int count = 0;  // a negative count reads as 0
};
bool ReadHistoryAnswer(const BYTE* p, int nLength, HistoryAnswerView& out);

// 0x703: {price, volume} entries from +100.
bool ReadIndexDayAnswer(const BYTE* p, int nLength, CountedView<TrendEntry>& out);

struct LineFieldAnswerView {
  int pointCount = 0;
  int fieldCount = 0;
  const BYTE* fieldNumbers = nullptr;  // fieldCount int16, unaligned
  const BYTE* values = nullptr;        // fieldCount x pointCount int32, unaligned
  SHORT FieldNumber(int i) const {
    SHORT n;
    std::memcpy(&n, fieldNumbers + 2 * i, 2);
    return n;
  }
  INT32 Value(int field, int point) const {
    INT32 v;
    std::memcpy(&v, values + 4 * ((size_t)field * pointCount + point), 4);
    return v;
  }
};
bool ReadLineFieldAnswer(const BYTE* p, int nLength, LineFieldAnswerView& out);

// The block of a 0x0A06 push that starts `nOffset` bytes after the first block (as the
// object's tick-push lookup answers it): k trades, all inside the push.
bool ReadTickPushBlock(const BYTE* p, int nLength, int nOffset, CountedView<TrendTickEntry>& out);

// One security's record of a 0x0A01 push (its 32-byte code header and the quote block of its
// market), copied into a 144-byte image whose bytes beyond the record read as zero.
struct QuotePushImage {
  BYTE bytes[144]{};
  int size = 0;  // bytes copied
  WORD MinuteIndex() const { return Word(8); }
  INT32 Price() const { return Int(44); }
  DWORD Volume() const { return (DWORD)Int(48); }
  INT32 OpenInterest() const { return Int(52); }
  INT32 BidVolumeSum() const { return LevelSum(60); }
  INT32 AskVolumeSum() const { return LevelSum(100); }
  // The volumes of five book levels from `at`, 8 bytes apart; a sum past the 32-bit range (which
  // only a damaged record can hold) stops at its limit.
  INT32 LevelSum(int at) const {
    long long sum = 0;
    for (int level = 0; level < 5; ++level) sum += Int(at + 8 * level);
    return (INT32)std::clamp<long long>(sum, INT32_MIN, INT32_MAX);
  }
  SHORT IndexAverageRatio() const { return (SHORT)Word(74); }
  const BYTE* DayValues() const { return bytes + 8; }
  const BYTE* Quote() const { return bytes + 32; }
  INT32 Int(int at) const {
    INT32 v;
    std::memcpy(&v, bytes + at, 4);
    return v;
  }
  WORD Word(int at) const {
    WORD v;
    std::memcpy(&v, bytes + at, 2);
    return v;
  }
};
// `pEntry` points at the record inside a push of which `nAvailable` bytes remain.
void CopyQuotePushRecord(const BYTE* pEntry, int nAvailable, int nRecordSize, QuotePushImage& out);

// ---- Writers: records in `out` (resized), zero-filled ----
void WriteTrendRequest(std::vector<BYTE>& out, WORD wType, INT32 lRequester, const StockKey& key, BYTE cSequence);
void WriteHistoryDayRequest(std::vector<BYTE>& out, WORD wType, INT32 lRequester, const StockKey& key,
                            BYTE cSequence, INT32 nDay);
void WriteMultiDayRequest(std::vector<BYTE>& out, WORD wType, INT32 lRequester, const StockKey& key, BYTE cSequence,
                          INT32 nDayOffset);
// The header count c = ((2b + 10) >> 3) + 1 with b the numbers written; the numbers follow at +30.
void WriteLineFieldRequest(std::vector<BYTE>& out, WORD wType, INT32 lRequester, const StockKey& key,
                           BYTE cSequence, const SHORT* pFields, int nFields);
