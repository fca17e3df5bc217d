// The market-initialisation records on the wire: the terminal's request (type 0x0101) and
// the server's answer, which describes whole markets. Only layouts live here, so that the
// simulator builds its answers from the same definitions as the terminal reads them.
//
// Answer: a RequestHeader of type 0x0101 whose count is the number of market blocks and
// whose option is 0 for the answer to a request and non-zero for a pushed packet; then the
// blocks. A block is its head, n sub-type records (MarketSubType), an i16 entry count m,
// 2 unused bytes and m security entries: 36 + 80n + 32m bytes.
//
// Request: a RequestHeader of type 0x0101 whose count is k = n + 2 (n known market types),
// an i16 number of entries, the word 0x2A09 (both 0 when the server is to send
// everything), then the entries, zero-filled up to 20 + 8k bytes.
#pragma once

#include "core/securities/MarketSubType.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockKey.h"

#define INIT_PACKET_TYPE 0x0101
#define INIT_REQUEST_MAGIC 0x2A09

#pragma pack(push, 1)
struct InitMarketBlockHead {
  char m_szName[20];
  WORD m_wType;          // sub-type bits 0
  SHORT m_nSubTypes;     // n
  INT32 m_lDate;         // YYYYMMDD
  DWORD m_dwCrc;         // check value of the market's code list
};
// One security of a market block.
struct InitStockEntry {
  char m_szName[16];     // GBK
  StockKey m_Key;
  INT32 m_lPrevClose;    // price units
  UINT32 m_dwAvgVolume;  // per trading day
};
// What follows the header of a request.
struct InitRequestHead {
  SHORT m_nEntries;
  WORD m_wMagic;         // INIT_REQUEST_MAGIC, 0 with no entries
};
// One market the terminal knows, with the check value of its saved list.
struct InitRequestEntry {
  WORD m_wType;
  WORD m_wUnused;
  DWORD m_dwCrc;
};
#pragma pack(pop)
static_assert(sizeof(InitMarketBlockHead) == 32);
static_assert(sizeof(InitStockEntry) == 32);
static_assert(sizeof(InitRequestHead) == 4);
static_assert(sizeof(InitRequestEntry) == 8);
