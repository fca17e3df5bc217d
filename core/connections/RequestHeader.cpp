/*
 * Converts the 20-byte record header between raw bytes and its struct and decides which server
 * connection a record goes out on. One table ties connection ids, login types and settings words
 * together and serves the lookups in both directions. SetRequestConnection stores a target id in
 * the routing byte; GetConnectionIdOfRequest obeys that target first and otherwise goes by the
 * market of the record's keys.
 */
#include "core/connections/RequestHeader.h"

#include <bit>
#include <cstring>

#include "core/securities/MarketType.h"
#include "core/base/RecordBytes.h"

static_assert(std::endian::native == std::endian::little, "records are little-endian");

BOOL ReadRequestHeader(const BYTE* p, size_t len, RequestHeader& hdr) { return ReadRecordBytes(p, len, hdr); }

size_t WriteRequestHeader(const RequestHeader& hdr, BYTE* p, size_t cap) { return WriteRecordBytes(hdr, p, cap); }

namespace {
struct ConnectionKind {
  int nId;
  WORD wLoginType;
  const char* pszKindWord;  // GBK
};
const ConnectionKind kConnections[] = {
    {CONNECTION_QUOTES, LOGIN_QUOTES, "\xD0\xD0\xC7\xE9"},      // 行情
    {CONNECTION_FUTURES, LOGIN_FUTURES, "\xC6\xDA\xBB\xF5"},    // 期货
    {CONNECTION_INFO, LOGIN_INFO, "\xD7\xCA\xD1\xB6"},          // 资讯
    {CONNECTION_FOREX, LOGIN_FOREX, "\xCD\xE2\xBB\xE3"},        // 外汇
    {CONNECTION_HK, LOGIN_HK, "\xB8\xDB\xB9\xC9"},              // 港股
    {CONNECTION_OVERSEAS, LOGIN_OVERSEAS, "\xCD\xE2\xC5\xCC"},  // 外盘
    {CONNECTION_TRADE, 0, "\xBD\xBB\xD2\xD7"},                  // 交易
};
}  // namespace

WORD GetLoginTypeOfConnection(int nConnectionId) {
  for (const ConnectionKind& k : kConnections)
    if (k.nId == nConnectionId) return k.wLoginType;
  // 0 stands for an unknown id and also for CONNECTION_TRADE, whose row holds login type 0.
  return 0;
}

int GetConnectionIdOfLoginType(WORD wLoginType) {
  // Without this test 0 would match the CONNECTION_TRADE row.
  if (wLoginType == 0) return -1;
  for (const ConnectionKind& k : kConnections)
    if (k.wLoginType == wLoginType) return k.nId;
  return -1;
}

const char* GetConnectionKindWord(int nConnectionId) {
  for (const ConnectionKind& k : kConnections)
    if (k.nId == nConnectionId) return k.pszKindWord;
  return "";
}

int GetConnectionIdOfMarket(const WORD* pMarketType) {
  if (!pMarketType) return -1;
  switch (GetSignedMarketGroup(*pMarketType)) {
    case 0x1:
      return CONNECTION_QUOTES;
    case 0x2:
      return CONNECTION_HK;
    case 0x4:
      return CONNECTION_FUTURES;
    case 0x5:
      return CONNECTION_OVERSEAS;
    case -8:  // 0x8000 to 0x8FFF read as signed
      return CONNECTION_FOREX;
    default:
      return -1;
  }
}

void SetRequestConnection(RequestHeader* pHeader, int nLength, WORD wLoginType) {
  // The cast to int matters: compared as size_t, a negative length would become huge and pass.
  if (!pHeader || nLength < (int)REQ_MIN_KEYED_LENGTH) return;
  const int nId = GetConnectionIdOfLoginType(wLoginType);
  // LOGIN_HK gives id 5, stored as 5 << 2 = 0x14; an unknown login type gives -1 and so a target
  // of 0.
  const BYTE cTarget = nId > 0 && nId <= CONNECTION_MAX ? (BYTE)(nId << 2) : 0;
  pHeader->m_cRouting = (BYTE)((pHeader->m_cRouting & REQ_ROUTING_FLAGS) | cTarget);
}

int GetConnectionIdOfRequest(const RequestHeader* pHeader, int nLength) {
  // 16 bytes reach to the end of m_Key, so the routing byte, the type and the header's own key can
  // be read.
  if (!pHeader || nLength < 16) return -1;
  // The shift drops the requester's flags: 0x17 >> 2 = 5.
  if (pHeader->m_cRouting & REQ_ROUTING_TARGET) return ((signed char)pHeader->m_cRouting) >> 2;
  // 28 bytes, 20 of header and 8 of key, must be there before the first entry behind the header is
  // read below.
  if (pHeader->m_wType == REQ_BUNDLE || nLength < (int)REQ_MIN_KEYED_LENGTH) return -1;
  if (pHeader->m_Key.m_wMarketType != 0) return GetConnectionIdOfMarket(&pHeader->m_Key.m_wMarketType);
  WORD wFirstType;
  std::memcpy(&wFirstType, reinterpret_cast<const BYTE*>(pHeader) + sizeof(RequestHeader), sizeof(WORD));
  return GetConnectionIdOfMarket(&wFirstType);
}
