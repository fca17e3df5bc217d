// The 20-byte header of every record sent to a server and of every answer, the server
// connections with their login types, and the rules that route a record to a connection.
#pragma once

#include <cstddef>

#include "core/securities/StockKey.h"

// Connections, one per server kind. The number is also the kind index of the settings files.
enum ConnectionId {
  CONNECTION_NONE = -1,
  CONNECTION_QUOTES = 1,    // Shanghai and Shenzhen quotes
  CONNECTION_FUTURES = 2,
  CONNECTION_INFO = 3,
  CONNECTION_FOREX = 4,
  CONNECTION_HK = 5,
  CONNECTION_OVERSEAS = 6,
  CONNECTION_TRADE = 7,     // settings only: no connection is opened for it
  CONNECTION_MAX = 6,       // the highest id that has a connection
};

// The login type of each connection; the login answer of a connection carries it as type.
enum : WORD {
  LOGIN_QUOTES = 0x102,
  LOGIN_HK = 0x107,
  LOGIN_FUTURES = 0x108,
  LOGIN_FOREX = 0x109,
  LOGIN_OVERSEAS = 0x10A,
  LOGIN_INFO = 0x10B,
};

// Record types that the routing and receiving rules treat specially.
enum : WORD {
  REQ_FAMILY_LOGIN = 0x0100,       // 0x01xx: connection and login records
  REQ_KEEP_ALIVE = 0x0905,         // the library's keep-alive record
  REQ_PUSH_FIRST = 0x0A00,         // 0x0A00-0x0AFF: pushed records, any sequence accepted
  REQ_PUSH_LAST = 0x0AFF,
  REQ_BUNDLE = 0x8FFE,             // a bundle of several records, never routed by key
};

#define REQ_ROUTING_FLAGS 0x03     // bits 0-1 of the routing byte: the requester's flags
#define REQ_ROUTING_TARGET 0xFC    // bits 2-7: the target connection id

#pragma pack(push, 1)
struct RequestHeader {
  WORD m_wType;        // record kind; the high byte names the family
  BYTE m_cSequence;    // request sequence current when sent; answers carry their request's
  BYTE m_cRouting;     // bits 0-1 requester flags, bits 2-7 target connection (0 = none)
  INT32 m_lRequester;  // requester's own value, echoed unchanged in the answer
  StockKey m_Key;      // the request's own security (all zero when none)
  SHORT m_nCount;      // number of StockKey entries after the header
  WORD m_wOption;      // meaning belongs to the type
};
#pragma pack(pop)
static_assert(sizeof(RequestHeader) == 20);

// The shortest record that carries one key after its header.
#define REQ_MIN_KEYED_LENGTH (sizeof(RequestHeader) + sizeof(StockKey))

// Reads a header from `len` bytes; FALSE when fewer than 20 bytes are there.
BOOL ReadRequestHeader(const BYTE* p, size_t len, RequestHeader& hdr);
// Writes a header into `cap` bytes; the bytes written (20) or 0 when short.
size_t WriteRequestHeader(const RequestHeader& hdr, BYTE* p, size_t cap);

// The login type of a connection id (0 for none), and the id of a login type (-1 for none).
WORD GetLoginTypeOfConnection(int nConnectionId);
int GetConnectionIdOfLoginType(WORD wLoginType);
// The kind word of a connection id in the settings files ("行情", ...), GBK; "" for none.
const char* GetConnectionKindWord(int nConnectionId);

// The connection of a market group (-1 for none, also for a null pointer).
int GetConnectionIdOfMarket(const WORD* pMarketType);
// Names the connection of a login type in the routing byte (bits 0-1 kept); another login
// type clears the target. Records shorter than a header and one key are left untouched.
void SetRequestConnection(RequestHeader* pHeader, int nLength, WORD wLoginType);
// The connection on which a record of `nLength` bytes is to go, or -1.
int GetConnectionIdOfRequest(const RequestHeader* pHeader, int nLength);
// TRUE for the types a server pushes without a request (accepted with any sequence).
inline BOOL IsPushedRecordType(WORD wType) {
  return wType >= REQ_PUSH_FIRST && wType <= REQ_PUSH_LAST;
}
