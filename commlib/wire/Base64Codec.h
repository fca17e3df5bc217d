// Base64 text of a byte buffer (standard alphabet, "=" padding, no line breaks), as the
// HTTP proxy handshake sends its credentials.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/WinTypes.h"

class Base64Codec {
 public:
  virtual ~Base64Codec() = default;
  // Replaces the text with the Base64 form of the bytes.
  virtual BOOL EncodeToText(const BYTE* bytes, size_t length, std::string& text);
};
