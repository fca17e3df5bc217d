// The local request server: answers ordinary request packets from the local store in the
// form a server would send them. Building an answer and delivering it are kept apart: the
// builders hand every finished answer to a sink, so that the provider simulator serves
// with the same code; the local data connection's sink delivers each answer to its owner
// window as a start and a complete receive notice, as the communication library does.
#pragma once

#include <functional>

#include "core/connections/RequestHeader.h"
#include "platform/base/base.h"

class CLocalDataReader;
class CMarketIntradayStore;
struct MarketInfo;

// Receives each built answer; the bytes are valid during the call only.
using LocalAnswerSink = std::function<void(const void* pAnswer, int nLength)>;

#define LOCAL_ENTRY_SIZE 310        // a security's entry in the market store
#define LOCAL_ANSWER_HEADER 16      // bytes of the request copied into every answer
#define LOCAL_REPORT_ITEM_ROOM 296  // room per item of the quote answers

// Request and answer types the server knows.
enum : WORD {
  REQ_INDEX_PAIR = 0x0101,
  ANS_INDEX_PAIR = 0x0A02,
  REQ_QUOTES = 0x0201,
  REQ_MASKED_REPORT = 0x0202,
  REQ_SORTED_PAGE = 0x0203,
  REQ_STORED_ANSWER = 0x0205,
  ANS_KLINE = 0x0402,
  REQ_FINANCE = 0x0802,
  REQ_MASS_DATA = 0x0901,
  REQ_LIVE_COMMENT = 0x0A08,
};

// ---- Builders: no delivery, every answer goes to the sink ----------------------------
// Splits a bundle (0x8FFE) into its parts and answers each; any other packet is answered
// whole. 1 handled, 0 for a bundle whose part lengths run past its length.
int BuildLocalPacketAnswers(const void* pPacket, int nLength, int nFlag, const LocalAnswerSink& sink);
// Answers one request. With flag 0 only info requests (0x05xx) and 0x0A08 are considered.
// 0, or -2 when the request is shorter than its body size says.
int BuildLocalAnswers(const RequestHeader* pRequest, int nLength, int nFlag, const LocalAnswerSink& sink);
// The first 16 bytes of the request into the answer, field by field.
void CopyAnswerHeader(void* pAnswer, const void* pRequest);

// ---- Delivery through a local data connection ------------------------------------------
int HandleLocalPacket(CLocalDataReader* pSession, const void* pPacket, int nLength, int nFlag);
int HandleLocalRequest(CLocalDataReader* pSession, const RequestHeader* pRequest, int nLength, int nFlag);
// Copies the answer and sends the start and the complete notice to the session's owner.
void DeliverLocalAnswer(CLocalDataReader* pSession, const void* pAnswer, int nLength);
// SendMessage to the owner with the session's message when the owner is a live window.
LRESULT SendLocalNotice(CLocalDataReader* pSession, WPARAM wParam, LPARAM lParam);

// ---- The market store, as the server and the store of answers use it -----------------
// The store of the market of the type (type AND 0xFFF0), made and bound when missing;
// null when the market is unknown or its store is not usable.
CMarketIntradayStore* GetLocalMarketStore(WORD wMarketType, MarketInfo** ppMarket = nullptr);
// The security's 310-byte entry; FALSE when it cannot be read.
BOOL ReadLocalEntry(const StockKey& key, BYTE* pEntry);
// Size of the real-time block of a key's market type in quote answers: stocks 112 (80
// for index sub-types), Hong Kong 108, futures and overseas 96, foreign exchange 24, else 0.
int GetLocalRealTimeSize(WORD wMarketType);
// The report column's word of the real-time block, or -1.
int GetColumnWordIndex(int nColumnId);
