#pragma once

#include "platform/platform.h"

// One trade: the same 24 bytes in the 0x0601 answer, in 0x0A06 pushes and in the list.
#pragma pack(push, 1)
struct TickRecord {
  SHORT time;      // index of the trading minute (0 = the first of the day)
  BYTE direction;  // the futures open/close direction
  BYTE second;     // second within the minute
  INT32 price;     // in price units
  UINT32 volume;   // answers and pushes: cumulative day volume; the list: this trade's volume
  INT32 bid;
  INT32 ask;
  INT32 extra;     // futures and overseas: open interest after the trade; Hong Kong: trade letter
};
#pragma pack(pop)
static_assert(sizeof(TickRecord) == 24);
