// The small text helpers of the report grids: the value kind of a column id, trading-minute
// clock texts, integer powers and the format and alignment words of column items.
#pragma once

#include "platform/platform.h"

struct StockRecord;

// Value-kind bits of a column id: 0x400 a price coloured against its reference, 0x600 a
// change, 0xC00 a percent change, 0x10000000 a capital-flow column, 0x100 anything else.
DWORD GetColumnValueKind(WORD wId);

// "hh:mm" of a minute of the trading day: minutes up to the morning's length count from
// the morning open, later ones from the afternoon open (all in minutes after midnight).
void FormatSessionTime(char* pszBuffer, size_t nSize, int nMinute, int nMorningLength, int nAfternoonOpen,
                       int nMorningOpen);

// The trading day of a security from its market's date and its sub-type's sessions: the
// first session's length in minutes, the start (first open) and the end (second open + 1
// minute) as times and broken-down local times. 0 when the market has no date or no
// sub-type record.
int GetTradingTimeRange(const StockRecord* pStock, int* pnFirstLength, struct tm* pStartTm, struct tm* pEndTm,
                        time_t* pStart, time_t* pEnd);

// base^exponent by repeated squaring; a negative exponent gives 1 / result in integers.
long long IntPow(long long nBase, int nExponent);

// The word an item's format or alignment pointer names, or the process default for none.
DWORD GetItemFormat(const DWORD* pFormat);
DWORD GetItemAlign(const DWORD* pAlign);
