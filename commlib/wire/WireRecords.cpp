/*
 * Turns the protocol's records into bytes and back. A payload comes from a Write function, may go
 * through CompressPacket, and is wrapped by BuildFrame last, because the frame length must count
 * the bytes as sent. On the way back DecompressPacket checks the stated lengths before it
 * allocates, and the login and identity readers demand the exact record size before they copy.
 * Fixed records are zeroed, filled and copied whole, so the packed structs are the wire layout
 * itself.
 */
#include "commlib/wire/WireRecords.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

template <typename T>
ByteBuffer ToBytes(const T& record) {
  ByteBuffer out(sizeof(T));
  std::memcpy(out.data(), &record, sizeof(T));
  return out;
}

// Copies text into a fixed field, cut to the field; no terminator when it fills it.
template <size_t N>
void PutText(char (&field)[N], std::string_view text) {
  // Relies on the caller having zeroed the record, so that zeros follow a short text; a
  // 70-character login user goes out as its first 64 characters.
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

template <size_t N>
std::string GetText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// A zero-terminated text starting at offset, bounded by the record.
std::string TextAt(const ByteBuffer& record, size_t offset) {
  if (offset >= record.size()) return {};
  const char* p = reinterpret_cast<const char*>(record.data() + offset);
  return std::string(p, strnlen(p, record.size() - offset));
}

}  // namespace

ByteBuffer BuildFrame(const BYTE* payload, size_t length) {
  ByteBuffer out(sizeof(FrameHeader) + length);
  FrameHeader head;
  std::memcpy(head.marker, kFrameMarker, 4);
  head.length = static_cast<DWORD>(length);
  std::memcpy(out.data(), &head, sizeof head);
  // An empty payload may come with a null pointer, so the copy is skipped; the frame is then the 8
  // header bytes alone.
  if (length) std::memcpy(out.data() + sizeof head, payload, length);
  return out;
}

size_t CompressPacket(ByteBuffer& payload) {
  if (payload.size() < kCompressMinimum) return 0;
  // The stream must fit in as many bytes as the payload has, so that incompressible data
  // stays as it is.
  uLongf streamLength = payload.size();
  ByteBuffer out(sizeof(CompressedHeader) + payload.size() + 1);
  if (compress(out.data() + sizeof(CompressedHeader), &streamLength, payload.data(),
               payload.size()) != Z_OK)
    return 0;
  CompressedHeader head{kCompressedMarker, 0, static_cast<DWORD>(streamLength),
                        static_cast<DWORD>(payload.size())};
  std::memcpy(out.data(), &head, sizeof head);
  out.resize(sizeof head + streamLength + 1);
  // The header states the stream length without this closing zero byte: a 100-byte payload with a
  // 60-byte stream becomes 12 + 60 + 1 = 73 bytes.
  out.back() = 0;
  payload.swap(out);
  return payload.size();
}

bool DecompressPacket(const BYTE* data, size_t length, ByteBuffer& out) {
  if (!data || length <= sizeof(CompressedHeader) || !IsCompressed(data, length)) return false;
  CompressedHeader head;
  std::memcpy(&head, data, sizeof head);
  // Read as signed, a length of 0x80000000 or more turns negative and fails the test below
  // together with zero.
  int32_t stream = static_cast<int32_t>(head.compressedLength);
  int32_t raw = static_cast<int32_t>(head.rawLength);
  if (stream <= 0 || raw <= 0 || raw > kLargestRecord) return false;
  // The stream must lie inside the record.
  if (static_cast<size_t>(stream) > length - sizeof head) return false;
  // Deflate never expands more than 1032 times: a larger stated length is a lie, and the
  // buffer it asks for (up to the record limit) is not allocated for a few bytes of stream.
  if (static_cast<int64_t>(raw) > static_cast<int64_t>(stream) * kMaxInflateRatio) return false;
  ByteBuffer inflated(raw);
  uLongf produced = raw;
  // A stream that ends early would leave zeros at the end of inflated, so the produced count must
  // equal the stated one; out changes only after both checks.
  if (uncompress(inflated.data(), &produced, data + sizeof head, stream) != Z_OK ||
      produced != static_cast<uLongf>(raw))
    return false;
  out.swap(inflated);
  return true;
}

bool DecompressRecord(ByteBuffer& record) {
  ByteBuffer inflated;
  // DecompressPacket reads from record while it works, so the result needs a buffer of its own.
  if (!DecompressPacket(record.data(), record.size(), inflated)) return false;
  record.swap(inflated);
  return true;
}

ByteBuffer WriteLoginPacket(const LoginFields& fields) {
  LoginPacket p{};
  p.connectionCode = fields.connectionCode;
  p.version = 3;
  p.headerSize = 20;
  p.options = fields.optionFlag ? 0x08 : 0;
  PutText(p.user, fields.user);
  PutText(p.password, fields.encodedPassword);
  p.tail = kLoginPacketTail;
  return ToBytes(p);
}

bool ReadLoginPacket(const BYTE* data, size_t length, LoginFields& fields) {
  if (length != sizeof(LoginPacket)) return false;
  LoginPacket p;
  std::memcpy(&p, data, sizeof p);
  if (p.tail != kLoginPacketTail || p.headerSize != 20) return false;
  fields.connectionCode = p.connectionCode;
  fields.optionFlag = (p.options & 0x08) != 0;
  fields.user = GetText(p.user);
  fields.encodedPassword = GetText(p.password);
  return true;
}

ByteBuffer WriteIdentityRecord(const IdentityFields& fields) {
  IdentityRecord r{};
  r.type = kIdentityType;
  PutText(r.user, fields.user);
  PutText(r.password, fields.password);
  return ToBytes(r);
}

bool ReadIdentityRecord(const BYTE* data, size_t length, IdentityFields& fields) {
  if (length != sizeof(IdentityRecord)) return false;
  IdentityRecord r;
  std::memcpy(&r, data, sizeof r);
  if (r.type != kIdentityType) return false;
  fields.user = GetText(r.user);
  fields.password = GetText(r.password);
  return true;
}

LoginAnswer ReadLoginAnswer(const BYTE* data, size_t length) {
  LoginAnswer answer;
  answer.record.assign(data, data + length);
  // An answer that cannot be inflated is judged on its raw bytes: its type word is then the
  // compression marker, which counts as accepted, and the owner inflates it itself.
  if (IsCompressed(data, length)) DecompressRecord(answer.record);
  // Below 25 bytes there is no byte behind the 24-byte head, so the verdict stays kIgnored.
  if (answer.record.size() < kLoginAnswerMinimum) return answer;  // ignored
  LoginAnswerHead head;
  std::memcpy(&head, answer.record.data(), sizeof head);
  if (head.type == kLoginRefusedType) {
    answer.verdict = LoginAnswer::kRefused;
    // Set even for an empty text, unlike the refusal by field below, which reports a reason only
    // when there is one.
    answer.hasReason = true;
    answer.reason = TextAt(answer.record, 20);
  } else if (head.refused != 0 && head.type != kCompressedMarker) {
    // In an answer that could not be inflated, offset 16 lies inside the zlib stream; the marker
    // test above keeps stream bytes from being read as the refused word.
    answer.verdict = LoginAnswer::kRefused;
    if (head.textCount >= 1) answer.reason = TextAt(answer.record, 24);
    answer.hasReason = !answer.reason.empty();
  } else {
    answer.verdict = LoginAnswer::kAccepted;
    answer.keepAlive = (head.flags & 1) != 0;
  }
  return answer;
}

ByteBuffer WriteLoginAccepted(WORD type, bool keepAlive, size_t length) {
  ByteBuffer out(std::max(length, sizeof(LoginAnswerHead) + 1));
  LoginAnswerHead head{};
  head.type = type;
  head.flags = keepAlive ? 1 : 0;
  std::memcpy(out.data(), &head, sizeof head);
  return out;
}

ByteBuffer WriteLoginRefused(std::string_view reason) {
  // The reason "no" needs 20 + 2 + 1 = 23 bytes and is raised to 25, or ReadLoginAnswer would
  // ignore the refusal.
  ByteBuffer out(std::max<size_t>(20 + reason.size() + 1, kLoginAnswerMinimum));
  LoginAnswerHead head{};
  head.type = kLoginRefusedType;
  // Copies 20 of the 24 head bytes: the text starts where textCount would lie.
  std::memcpy(out.data(), &head, 20);
  std::memcpy(out.data() + 20, reason.data(), reason.size());
  return out;
}

ByteBuffer WriteLoginRefusedByField(std::string_view reason) {
  ByteBuffer out(sizeof(LoginAnswerHead) + reason.size() + 1);
  LoginAnswerHead head{};
  // Any type but kLoginRefusedType and the compression marker would do, as ReadLoginAnswer then
  // goes by the refused word.
  head.type = 0x0102;
  head.refused = 1;
  head.textCount = reason.empty() ? 0 : 1;
  std::memcpy(out.data(), &head, sizeof head);
  std::memcpy(out.data() + sizeof head, reason.data(), reason.size());
  return out;
}

ByteBuffer WriteKeepAlive() { return ToBytes(KeepAliveRecord{kKeepAliveType, 0}); }

ByteBuffer WriteIdleRecord() { return ToBytes(KeepAliveRecord{0, 0}); }

bool IsKeepAliveAnswer(const BYTE* data, size_t length) {
  // The exact length is tested first, so the two type bytes exist; 05 09 reads as 0x0905. The
  // second word is not looked at.
  return length == sizeof(KeepAliveRecord) && (data[0] | data[1] << 8) == kKeepAliveType;
}
