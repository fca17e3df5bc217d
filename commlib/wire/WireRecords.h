// The records of the provider's wire protocol, shared by the communication library and the
// provider simulator: the frame around every record, the compressed payload, the login
// packet and identity record, the login answer and the keep-alive record. Multi-byte fields
// are little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

static_assert(std::endian::native == std::endian::little, "wire records are read in place");

using ByteBuffer = std::vector<BYTE>;

// The longest record the protocol carries, as framed and as inflated from a compressed one. The largest answers are a security's whole K-line
// history in one download answer (40-byte bars: this holds 838,860 of them, over a dozen
// years of one-minute bars) and the market initialisation packets (16-bit security counts of
// 32-byte entries, about a megabyte a market); a server may compress either, which only
// shortens them. A frame that announces more is no record of this protocol: reading it
// would swallow every record behind it.
inline constexpr int32_t kLargestRecord = 32 * 1024 * 1024;
// The most that a deflate stream can expand: its bytes times this.
inline constexpr int64_t kMaxInflateRatio = 1032;
// Payloads longer than this are compressed before framing.
inline constexpr size_t kCompressAbove = 148;
// Payloads shorter than this are never compressed.
inline constexpr size_t kCompressMinimum = 50;

inline constexpr WORD kCompressedMarker = 0x8001;
inline constexpr WORD kLoginPacketTail = 0x8002;
inline constexpr WORD kKeepAliveType = 0x0905;
inline constexpr WORD kIdentityType = 0x0A00;
inline constexpr WORD kLoginRefusedType = 0x0104;
// An answer shorter than this can be judged neither way.
inline constexpr size_t kLoginAnswerMinimum = 25;

#pragma pack(push, 1)

// "0419" + the payload length; the payload follows.
struct FrameHeader {
  char marker[4];
  DWORD length;
};
static_assert(sizeof(FrameHeader) == 8);
inline constexpr char kFrameMarker[4] = {'0', '4', '1', '9'};

// Head of a compressed payload; the zlib stream and one zero byte follow.
struct CompressedHeader {
  WORD marker;  // kCompressedMarker
  WORD zero;
  DWORD compressedLength;
  DWORD rawLength;
};
static_assert(sizeof(CompressedHeader) == 12);

struct LoginPacket {
  WORD connectionCode;
  WORD zero2;
  DWORD version;  // 3
  BYTE zero8[8];
  WORD headerSize;  // 20
  BYTE options;     // 0x08: session flag 0x1000
  BYTE zero19;
  char user[64];
  char password[64];  // 32 hexadecimal digits, then zeros
  WORD zero148;
  WORD tail;  // kLoginPacketTail
  BYTE zero152[28];
};
static_assert(sizeof(LoginPacket) == 180);

struct IdentityRecord {
  WORD type;  // kIdentityType
  BYTE zero2[14];
  char user[16];
  char password[16];  // plain text
};
static_assert(sizeof(IdentityRecord) == 48);

// The fixed part of a login answer; reason texts follow at offset 20 or 24.
struct LoginAnswerHead {
  WORD type;
  BYTE unused2[9];
  BYTE flags;  // bit 0: the server wants the keep-alive
  BYTE unused12[4];
  WORD refused;  // non-zero: refused
  BYTE unused18[2];
  int32_t textCount;  // refusals other than kLoginRefusedType: at least 1 for a text at 24
};
static_assert(sizeof(LoginAnswerHead) == 24);

struct KeepAliveRecord {
  WORD type;  // kKeepAliveType, or 0 for the idle record
  WORD zero;
};
static_assert(sizeof(KeepAliveRecord) == 4);

#pragma pack(pop)

// "0419" + length + payload.
ByteBuffer BuildFrame(const BYTE* payload, size_t length);

// Compresses a payload behind the compressed header; the new length, or 0 when the payload
// stays as it was (too short, or zlib could not make it smaller).
size_t CompressPacket(ByteBuffer& payload);
// Inflates a compressed payload; false (and out untouched) when it is not one or is broken.
bool DecompressPacket(const BYTE* data, size_t length, ByteBuffer& out);
// Replaces a record by its inflated form when it is a good compressed payload.
bool DecompressRecord(ByteBuffer& record);
inline bool IsCompressed(const BYTE* data, size_t length) {
  return length >= 2 && (data[0] | data[1] << 8) == kCompressedMarker;
}

// Login packet. The password field takes the encoded password text as it is.
struct LoginFields {
  WORD connectionCode = 0;
  bool optionFlag = false;  // the 0x08 option bit
  std::string user;
  std::string encodedPassword;
};
ByteBuffer WriteLoginPacket(const LoginFields& fields);
bool ReadLoginPacket(const BYTE* data, size_t length, LoginFields& fields);

struct IdentityFields {
  std::string user;
  std::string password;
};
ByteBuffer WriteIdentityRecord(const IdentityFields& fields);
bool ReadIdentityRecord(const BYTE* data, size_t length, IdentityFields& fields);

// The verdict on a session's first record.
struct LoginAnswer {
  enum Verdict { kIgnored, kRefused, kAccepted } verdict = kIgnored;
  bool keepAlive = false;
  bool hasReason = false;
  std::string reason;  // GBK text of a refusal
  ByteBuffer record;   // the answer, inflated when it came compressed
};
// An answer that is compressed but cannot be inflated is judged raw: its type 0x8001 counts
// as accepted and the record stays compressed.
LoginAnswer ReadLoginAnswer(const BYTE* data, size_t length);
inline constexpr char kBadLoginAnswerText[] = "\xb7\xa2\xcf\xd6\xb4\xed\xce\xf3\xb5\xc4\xb5\xc7\xc2\xbc\xd3\xa6\xb4\xf0\xd0\xc5\xcf\xa2";  // 发现错误的登录应答信息

// Answers as a server writes them.
ByteBuffer WriteLoginAccepted(WORD type, bool keepAlive, size_t length = 64);
ByteBuffer WriteLoginRefused(std::string_view reason);  // type kLoginRefusedType, text at 20
ByteBuffer WriteLoginRefusedByField(std::string_view reason);  // refused word, text at 24

ByteBuffer WriteKeepAlive();
ByteBuffer WriteIdleRecord();
bool IsKeepAliveAnswer(const BYTE* data, size_t length);
