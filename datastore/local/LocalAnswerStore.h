// The writing side of the local store: answers that arrive from a server are written into
// the files and market stores from which the local request server later answers. Every
// store mirrors an answer layout of the server: the same offsets are read here.
#pragma once

#include "core/securities/StockKey.h"
#include "platform/base/base.h"

// Writes what the answer carries; answers shorter than their counts say are dropped with
// an error line. Never sends anything.
void StoreReceivedAnswer(const void* pAnswer, int nLength, DWORD dwTag);

// Writes `nLength` bytes into the key's entry at entry offset 16 + nPartOffset (0: the six
// words, 24: the real-time block). 1 done.
int UpdateEntryPart(const StockKey& key, const void* pData, int nPartOffset, int nLength);
// Writes the key's intraday series: the real-time block and six words when given, then
// either the latest ticks (the points stored before are kept) or the minute points (the
// ticks stored before are kept). 1 done.
int StoreIntradaySeries(const StockKey& key, const void* pRealTime, const void* pWords, const void* pTicks, int nTicks,
                        const void* pPoints, int nPoints);
// Writes the text of an info answer (0x0501-0x0504) into the local file from which the same
// request is answered, with its version record in the folder's download list. FALSE when
// nothing was written: a short answer (logged), an unknown security, an unresolvable key.
BOOL InstallInfoAnswer(const BYTE* pAnswer, int nLength);
