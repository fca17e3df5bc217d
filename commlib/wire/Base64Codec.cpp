/*
 * Encodes bytes three at a time as four 6-bit alphabet indexes, then pads a remainder of one or
 * two bytes to a full group.
 */
#include "commlib/wire/Base64Codec.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

BOOL Base64Codec::EncodeToText(const BYTE* bytes, size_t length, std::string& text) {
  text.clear();
  text.reserve((length + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += kAlphabet[(v >> 6) & 63];
    text += kAlphabet[v & 63];
  }
  size_t rest = length - i;
  // The absent bytes count as zero bits: the single byte 0x4D gives v = 0x4D0000, indexes 19 and
  // 16, so "TQ==".
  if (rest) {
    uint32_t v = bytes[i] << 16;
    if (rest == 2) v |= bytes[i + 1] << 8;
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  return TRUE;
}
