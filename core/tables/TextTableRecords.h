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
#include <string>
#include <vector>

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
// An answer record: the 20-byte header, the i32 payload length at 16, the payload from 20.
#define TEXT_TABLE_ANSWER_LENGTH_OFFSET 16
#define TEXT_TABLE_ANSWER_PAYLOAD_OFFSET 20
// A business text ("Action=...") goes in the same record: the i32 text length + 6 at 20, the
// word 1974 at 24, the i32 text length at 26, the text from 30.
#define BUSINESS_TEXT_MARK 1974
#define BUSINESS_TEXT_OFFSET 30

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

// The same 19-byte block as the info service reads it: the requester key echoed at 6 and the
// return code at 15 (0 in requests and in good answers; an error answer carries its error
// number and text in fields 4 and 5 of its text).
struct InfoServiceRecord {
  BYTE m_cKind;          // 1
  BYTE m_cZero;
  WORD m_wOne;           // 1
  SHORT m_nFunction;     // TEXT_TABLE_VERIFY_FUNCTION marks a verification block
  INT32 m_lRequester;
  BYTE m_cZero2;
  UINT32 m_dwTextLength;
  INT32 m_lReturnCode;
};
static_assert(sizeof(InfoServiceRecord) == 19);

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


// An info-service block: the record head and the text (no terminator).
inline std::vector<BYTE> MakeInfoServiceBlock(SHORT function, INT32 requester, INT32 returnCode,
                                              const std::string& text) {
  InfoServiceRecord r{};
  r.m_cKind = 1;
  r.m_wOne = 1;
  r.m_nFunction = function;
  r.m_lRequester = requester;
  r.m_dwTextLength = UINT32(text.size());
  r.m_lReturnCode = returnCode;
  std::vector<BYTE> block(sizeof r + text.size());
  std::memcpy(block.data(), &r, sizeof r);
  std::memcpy(block.data() + sizeof r, text.data(), text.size());
  return block;
}

// The payload of an answer: the reply head with its check word, then the block. A
// verification answer puts a block of function TEXT_TABLE_VERIFY_FUNCTION in front and its
// table text TEXT_TABLE_VERIFY_ROWS_OFFSET bytes after the reply head's start.
inline std::vector<BYTE> MakeTextTableAnswerPayload(const std::vector<BYTE>& block, UINT32 value, bool verify = false) {
  std::vector<BYTE> payload;
  if (!verify) {
    payload.resize(sizeof(TextTableReplyHead) + block.size());
    const TextTableReplyHead head = MakeTextTableReplyHead(UINT32(block.size()), value);
    std::memcpy(payload.data(), &head, sizeof head);
    std::memcpy(payload.data() + sizeof head, block.data(), block.size());
    return payload;
  }
  InfoServiceRecord r{};
  std::memcpy(&r, block.data(), block.size() < sizeof r ? block.size() : sizeof r);
  const size_t textLength = block.size() > sizeof r ? block.size() - sizeof r : 0;
  payload.assign(TEXT_TABLE_VERIFY_ROWS_OFFSET + textLength, 0);
  r.m_nFunction = TEXT_TABLE_VERIFY_FUNCTION;
  r.m_dwTextLength = UINT32(textLength);
  const UINT32 blockLength = UINT32(TEXT_TABLE_VERIFY_ROWS_OFFSET - sizeof(TextTableReplyHead) + textLength);
  const TextTableReplyHead head = MakeTextTableReplyHead(blockLength, value);
  std::memcpy(payload.data(), &head, sizeof head);
  std::memcpy(payload.data() + sizeof head, &r, sizeof r);
  if (textLength) std::memcpy(payload.data() + TEXT_TABLE_VERIFY_ROWS_OFFSET, block.data() + sizeof r, textLength);
  return payload;
}

// A 0x0C0A answer record: the request's 20-byte header (count: the record's length, low 16
// bits), the payload length at 16, the payload from 20.
inline std::vector<BYTE> MakeTextTableAnswerRecord(const BYTE* requestHeader20, const std::vector<BYTE>& payload) {
  std::vector<BYTE> answer(TEXT_TABLE_ANSWER_PAYLOAD_OFFSET + payload.size(), 0);
  if (requestHeader20) std::memcpy(answer.data(), requestHeader20, 16);
  const WORD type = TEXT_TABLE_REQUEST_TYPE;
  std::memcpy(answer.data(), &type, 2);
  const INT32 length = INT32(payload.size());
  std::memcpy(answer.data() + TEXT_TABLE_ANSWER_LENGTH_OFFSET, &length, 4);
  if (!payload.empty()) std::memcpy(answer.data() + TEXT_TABLE_ANSWER_PAYLOAD_OFFSET, payload.data(), payload.size());
  return answer;
}
