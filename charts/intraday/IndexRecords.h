// The wire records of the market-index pages: the index trend request 0x702-0x706 and its
// answers (the index quote block, then one entry per minute whose size depends on the type),
// and the index fields of a 0x0A01 push entry. The terminal and the simulator both read and
// write them from here; the right-hand panels read the 0x702 answer from here as well.
// Also the mapping between the two codes of the two main exchange indexes.
#pragma once

#include <cstring>

#include "core/connections/RequestHeader.h"

enum : WORD {
  INDEX_LEAD = 0x0702,        // trend with the lead value and the rising and falling counts
  INDEX_TREND = 0x0703,       // plain trend
  INDEX_ADL = 0x0704,         // trend with the ADL
  INDEX_LONG_SHORT = 0x0705,  // trend with the rising and falling counts
  INDEX_FORCE = 0x0706,       // trend with the buy and sell force
};

#pragma pack(push, 1)

// The request of every index trend type: the header (count 1) and the index's key again.
struct IndexTrendRequest {
  RequestHeader header;
  StockKey key;
};
static_assert(sizeof(IndexTrendRequest) == 28);

// The head of every index trend answer: the header's first 16 bytes, the index's 80-byte
// quote block, the number of minute entries that follow from +100.
struct IndexAnswerHead {
  BYTE head[16];
  INT32 firstPrice;  // the price of a first minute without price or volume (0 none)
  INT32 dayHigh;
  INT32 dayLow;
  BYTE quoteRest[64];
  SHORT sharesPerHand;  // of the index's volume; 0 or less: the market's default
  BYTE quoteTail[2];
  SHORT count;
  BYTE reserved[2];
};
static_assert(sizeof(IndexAnswerHead) == 100);
static_assert(offsetof(IndexAnswerHead, sharesPerHand) == 92 && offsetof(IndexAnswerHead, count) == 96);

// Every entry begins with the minute's index value and the day's cumulative volume.
struct IndexTrendEntry {  // 0x703
  INT32 value;
  DWORD volume;
};
static_assert(sizeof(IndexTrendEntry) == 8);

struct IndexAdlEntry {  // 0x704
  INT32 value;
  DWORD volume;
  INT32 adl;
};
static_assert(sizeof(IndexAdlEntry) == 12);

// 0x702 and 0x705. `average` is the lead value: the mean change of the index's constituents
// from their previous closes, in ten-thousandths (0 carries the minute before); counts A and
// B are the constituents above and below their previous closes.
struct IndexLeadEntry {
  INT32 value;
  DWORD volume;
  SHORT average;
  SHORT countA;
  SHORT countB;
  BYTE reserved[2];
};
static_assert(sizeof(IndexLeadEntry) == 16);

struct IndexForceEntry {  // 0x706
  INT32 value;
  DWORD volume;
  INT32 buy;
  INT32 sell;
};
static_assert(sizeof(IndexForceEntry) == 16);

#pragma pack(pop)

// The entry size of an index trend answer type; 0 for another type.
int IndexEntrySize(WORD wType);

// A view into an index trend answer, valid as long as its bytes. The entries are read where
// they stand (Entry<T>(i) copies one out).
struct IndexAnswerView {
  WORD type = 0;
  const IndexAnswerHead* head = nullptr;
  const BYTE* entries = nullptr;
  int entrySize = 0;
  int count = 0;           // the announced count bounded by the bytes that arrived (never negative)
  bool truncated = false;  // fewer bytes arrived than the count announces
  template <class T>
  T Entry(int i) const {
    T e;
    std::memcpy(&e, entries + (size_t)i * entrySize, sizeof e);
    return e;
  }
  INT32 FirstPrice() const { return head ? head->firstPrice : 0; }
  INT32 DayHigh() const { return head ? head->dayHigh : 0; }
  INT32 DayLow() const { return head ? head->dayLow : 0; }
};
// 0x702-0x706: false for another type or a record shorter than its head.
bool ReadIndexAnswer(const BYTE* p, int nLength, IndexAnswerView& out);

// The index fields of one security's entry of a 0x0A01 push (offsets from the entry's start:
// the 32-byte code head, then the 80-byte index quote block).
struct IndexPushFields {
  WORD minute = 0;    // +8
  INT32 dayHigh = 0;  // +36
  INT32 dayLow = 0;   // +40
  INT32 value = 0;    // +44
  DWORD volume = 0;   // +48, cumulative
  INT32 buy = 0;      // +64
  INT32 sell = 0;     // +68
  SHORT average = 0;  // +74, the lead value
  SHORT countA = 0;   // +76
  SHORT countB = 0;   // +78
  INT32 adl = 0;      // +92
};
constexpr int kIndexPushEntrySize = 32 + 80;
// `pEntry` points at the entry inside a push of which `nAvailable` bytes remain; false when
// fewer than the fields' bytes remain.
bool ReadIndexPushFields(const BYTE* pEntry, int nAvailable, IndexPushFields& out);
// Writes the fields into an entry of at least kIndexPushEntrySize bytes (the simulator).
void WriteIndexPushFields(BYTE* pEntry, const IndexPushFields& fields);

// Copies key to twin and, for an exchange index type, replaces the code "1A0001" by "000001"
// and "2A01" by "399001" (the two codes of the two main indexes); 1 when replaced, 0 for a
// plain copy or a null argument (nothing written then).
int GetTwinIndexKey(const StockKey* pKey, StockKey* pTwin);
