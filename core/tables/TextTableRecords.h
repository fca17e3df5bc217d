// The records of text-table requests (type 0x0C0A) and their replies. Request and reply
// carry the same table block: a 19-byte header and the table text (fields separated by
// the byte 0x01: column count, row count, the column names, then the values row by row).
// A reply payload puts a 16-byte head with a check word in front of the block, and may
// be prefixed by "2003" and a 32-bit length. Kept free of the string classes so that the
// simulator builds its replies from the same definitions.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#include "core/base/RecordBytes.h"
#include "platform/base/WinTypes.h"

#define TEXT_TABLE_REQUEST_TYPE 0x0C0A
#define TEXT_TABLE_SEPARATOR '\x01'
#define TEXT_TABLE_VERIFY_FUNCTION (-30000)
// The request record: a 20-byte request header (count field: the record length), the
// i32 block length at 20, the block from 24.
#define TEXT_TABLE_REQUEST_BLOCK_LENGTH_OFFSET 20
#define TEXT_TABLE_REQUEST_BLOCK_OFFSET 24
// The rows of a verification reply start this far into the payload (after its prefix).
#define TEXT_TABLE_VERIFY_ROWS_OFFSET 563
#define TEXT_TABLE_PREFIX "2003"

#pragma pack(push, 1)
struct TextTableBlockHeader {
  WORD m_wOne1;          // 1
  WORD m_wOne2;          // 1
  SHORT m_nFunction;     // the request's function; TEXT_TABLE_VERIFY_FUNCTION in a reply
  BYTE m_Eights[4];      // 8, 8, 8, 8
  BYTE m_bZero;
  UINT32 m_dwTextLength;  // bytes of table text after the header
  BYTE m_Zeros[4];
};
static_assert(sizeof(TextTableBlockHeader) == 19);

struct TextTableReplyHead {
  UINT32 m_dwUnused;
  UINT32 m_dwPacketLength;  // big-endian on the wire: the block's length, at least 19
  UINT32 m_dwValue;
  UINT32 m_dwCheck;         // TextTableCheckWord(m_dwValue, m_dwPacketLength as stored)
};
static_assert(sizeof(TextTableReplyHead) == 16);
#pragma pack(pop)

// The check word of a reply head, from its words as they lie in memory.
inline UINT32 TextTableCheckWord(UINT32 value, UINT32 storedPacketLength) {
  return std::rotl(value, 25) ^ std::rotl(storedPacketLength, 19);
}
inline UINT32 SwapBytes32(UINT32 v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

inline TextTableBlockHeader MakeTextTableBlockHeader(SHORT function, UINT32 textLength) {
  TextTableBlockHeader h{};
  h.m_wOne1 = 1;
  h.m_wOne2 = 1;
  h.m_nFunction = function;
  std::memset(h.m_Eights, 8, sizeof h.m_Eights);
  h.m_dwTextLength = textLength;
  return h;
}

// A reply head for a block of `blockLength` bytes, with its check word.
inline TextTableReplyHead MakeTextTableReplyHead(UINT32 blockLength, UINT32 value) {
  TextTableReplyHead h{};
  h.m_dwPacketLength = SwapBytes32(blockLength);
  h.m_dwValue = value;
  h.m_dwCheck = TextTableCheckWord(h.m_dwValue, h.m_dwPacketLength);
  return h;
}

