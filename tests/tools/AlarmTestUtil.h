// Shared by the alert tests: a market of the security list with a morning session, quote
// records and answers built field by field, and the GBK texts of the hit reasons.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "tools/alerts/AlarmConditionSet.h"

namespace alarmtest {

#define R_BREAK_UP "\xB3\xE5\xC6\xC6\xC9\xCF\xC6\xC6\xBC\xDB\xD4\xA4\xBE\xAF"    // 冲破上破价预警
#define R_BREAK_DOWN "\xB3\xE5\xC6\xC6\xCF\xC2\xC6\xC6\xBC\xDB\xD4\xA4\xBE\xAF"  // 冲破下破价预警
#define R_BID_ASK_DIFF "\xCE\xAF\xB2\xEE\xD4\xA4\xBE\xAF"                        // 委差预警
#define R_VOLUME_RATIO "\xC1\xBF\xB1\xC8\xD4\xA4\xBE\xAF"                        // 量比预警
#define R_RISE "\xD5\xC7\xB7\xF9\xD4\xA4\xBE\xAF"                                // 涨幅预警
#define R_FALL "\xB5\xF8\xB7\xF9\xD4\xA4\xBE\xAF"                                // 跌幅预警
#define R_NEW_HIGH "\xB4\xB4\xD0\xC2\xB8\xDF\xD4\xA4\xBE\xAF"                    // 创新高预警
#define R_NEW_LOW "\xB4\xB4\xD0\xC2\xB5\xCD\xD4\xA4\xBE\xAF"                     // 创新低预警
#define R_HALT "\xCD\xA3\xB0\xE5\xD4\xA4\xBE\xAF"                                // 停板预警

// Market 0x1100 with the stock sub-type 0x1101 trading 09:30-11:30 (121 minute points):
// "600000" (reference 10000, average volume 121000) and "600001" (reference 0).
void AddAlarmTestMarket();
StockKey Key(WORD type, const char* code);

// A quote record of a market type's real size (head + block), fields at the offsets the
// tests read; `room` extra bytes after it stand for whatever follows in the packet.
struct Quote {
  StockKey key{};
  WORD minute = 0;
  UINT32 lastVolume = 0;
  INT32 first = 0, third = 0, last = 0;
  UINT32 total = 0;
  float amount = 0;
  INT32 bids[5] = {}, asks[5] = {};
  INT32 hand = 100;
};
std::vector<BYTE> Record(const Quote& q, size_t room = 0);
// A 0x0A03 answer of records, the count at 16.
std::vector<BYTE> Answer(const std::vector<std::vector<BYTE>>& records, INT32 count = -1);

// A watched entry with break prices (currency units) and marks.
AlarmStockEntry* Entry(const StockKey& key, double up, double down, INT32 high = 0, INT32 low = 0);

}  // namespace alarmtest
