// The simulator's own control record: a test sends it on a logged-in connection to run one
// script line at once (for example "split 5" before the record to be echoed split).
#pragma once

#include <string_view>

#include "commlib/wire/WireRecords.h"

inline constexpr WORD kSimControlType = 0x7F00;

// u16 kSimControlType, u16 0, then the script line.
inline ByteBuffer WriteSimControl(std::string_view line) {
  ByteBuffer out{BYTE(kSimControlType & 0xFF), BYTE(kSimControlType >> 8), 0, 0};
  out.insert(out.end(), line.begin(), line.end());
  return out;
}
