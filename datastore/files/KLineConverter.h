// Builds the bars of a period from the base records of the local files: weeks and
// months from days, groups of N days, 15/30/60/120-minute bars from 5-minute records and
// N-minute bars from 1-minute records, along the trading sessions of the market.
#pragma once

#include "core/tables/KLineRecord.h"
#include "datastore/local/KLineRequest.h"

struct MarketSubType;

class CKLineConverter {
 public:
  // Converts `count` records in time order to the period of `part`. Mode 0 and 2 write
  // result A, mode 1 result B; a result stays valid until the next conversion into the
  // same buffer. `flag` non-zero asks for the ex-rights adjustment of day records (in
  // place). Null when there is nothing to give.
  KLineBuffer* Convert(KLineRecord* records, int count, const KLineRequestPart* part, int mode, int flag);
  // Room for `count` records in the result buffer of the mode, its contents left as they are
  // (an earlier result there is no longer valid); null when there is no memory. Records put
  // there and converted with the same mode are taken where they lie, without a copy.
  KLineRecord* Room(int count, int mode);

  // Merges up to n records from the cursor (never past the last input record) into
  // the work record, moves the cursor past them and returns the work record.
  const KLineRecord* MergeRecords(const KLineRecord** cursor, int n);
  // Number of records from `first` that form one bar of the part's minute period.
  int CountMinuteGroup(const KLineRecord* first, const KLineRequestPart* part, WORD dataType);
  // Number of day records from `first` in its week (Monday to Sunday) / its month.
  int CountWeekGroup(const KLineRecord* first) const;
  int CountMonthGroup(const KLineRecord* first) const;

  // The minute offset of a time field from the day's opening along the sub-type's trading
  // periods (or the default 9:30-11:30, 13:00-15:00 without one); FALSE outside them.
  static BOOL GetMinuteOffset(DWORD time, const MarketSubType* subType, int& offset);

 private:
  // The buffer handed out, the merge writing its bars straight into it; `room` is the
  // number of records its array holds, which may be more than the bars it hands out.
  struct Result {
    KLineBuffer buffer;
    int room = 0;
    Result() = default;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { buffer.Free(); }
  };
  KLineBuffer* Fill(Result& result, const KLineRecord* records, int count);

  int m_nConsumed = 0;
  const KLineRecord* m_pLast = nullptr;
  const MarketSubType* m_pSubType = nullptr;
  KLineRecord m_Work{};
  Result m_ResultA;
  Result m_ResultB;
};

// Converts through the calling thread's converter (each thread has its own, so the
// formula workers and the user-interface thread never share a result buffer).
KLineBuffer* ConvertKLineRecords(KLineRecord* records, int count, const KLineRequestPart* part, int mode, int flag);
// The calling thread's converter's Room: where a reader puts records it converts next.
KLineRecord* KLineConversionRoom(int count, int mode);
