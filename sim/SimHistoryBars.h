// The market model's history as K-line records: the same bars whether the K-line answers,
// the download service or the simulator's own store hand them out.
//
// Records carry prices in the sub-type's price units, the amount in thousands and the volume
// in hands (100 shares for stocks other than sub-type 3, else 1). Day records are dated
// YYYYMMDD; minute records carry the packed minute time of their end, and no bar runs across
// the end of a session.
#pragma once

#include <vector>

#include "core/tables/KLineRecord.h"
#include "sim/SimMarketDay.h"

// Past sessions that have minute records: the newest days of the history (today's session,
// when the K-line answers add it, makes four weeks).
constexpr int kSimPastMinuteSessions = 19;

// The clock minute (after midnight) at which trading minute `k` of a sub-type's sessions ends.
int SimMinuteEnd(const MarketSubType& sub, int k);

// A record from the model's units (volume in shares, amount in currency units).
KLineRecord SimKLineRecord(const StockKey& key, DWORD time, INT32 open, INT32 high, INT32 low, INT32 close,
                           UINT32 volume, double amount);

// Appends the bars of `step` trading minutes of one session day of `date` to `out`; the
// first bar opens at `firstOpen`. A bar still open (today) carries the end it will have.
void SimAppendMinuteBars(const StockKey& key, const MarketSubType& sub, INT32 date,
                         const std::vector<SimMinute>& minutes, INT32 firstOpen, int step,
                         std::vector<KLineRecord>& out);

// The records of a security's completed history of one data type (KLINE_DATA_DAY, _MIN5 or
// _MIN1) into `out`, oldest first; false for another data type.
bool SimHistoryKLines(unsigned seed, const StockKey& key, const CSimUniverse::Listing& listing,
                      const SimHistory& history, WORD dataType, std::vector<KLineRecord>& out);
