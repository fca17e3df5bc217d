// The security list's share of the program's start-up and of each login.
//
// At start-up, once, before any connection exists: StartMarketData(...) loads the pinyin
// table, creates the reserved markets, loads the markets saved by the last run and starts
// the initialisation worker, so the list is usable at once. After a connection has logged
// in, the page frame sends it BuildMarketInitRequest(...) through the connection's send
// function; every answer of type 0x0101 received on a connection goes to QueueInitAnswer,
// and the worker refreshes the list from it. At shut-down StopMarketData() empties the
// pinyin table.
#pragma once

#include <vector>

#include "core/securities/MarketInitWorker.h"

// `pfnSaveStore` is the local data store's saving of an applied market
// (SaveMarketInitFile of datastore/files/MarketInitFile.h), null for none.
void StartMarketData(PFN_SAVE_MARKET_STORE pfnSaveStore);
void StopMarketData();

// The market group of a login type: 0x1000 for 0x102, 0x2000 for 0x107, 0x4000 for
// 0x108, 0x8000 for 0x109, 0x5000 for 0x10A, 0 for the others.
WORD GetMarketGroupOfLoginType(WORD wLoginType);

// The request 0x0101 of a login type into `out`: the markets the list knows (those with a
// trading date, blocks and the reserved market left out) count in its length, and those of
// the login type's group are listed with the check value of their lists, so the server can
// tell what is stale. Mode 2 (re-initialise) lists none, so the server sends everything.
// The record is stamped with the sequence and the login type's connection; its length.
int BuildMarketInitRequest(BYTE cSequence, WORD wLoginType, int nMode, INT32 lRequester, std::vector<BYTE>& out);

// Queues a copy of an answer record of type 0x0101 (inflated, as the page frame passes
// answers on) for the initialisation worker; FALSE, and nothing queued, for a record of
// another type or one no longer than its header.
BOOL QueueInitAnswer(const void* pRecord, int nLength, HANDLE hConnection, int nConnectionCode);
