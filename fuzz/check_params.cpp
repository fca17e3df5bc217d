// The list of hidden securities (Params/CheckParams.dat): the input is the file, decoded and
// asked about a market type and a security.
#include <cstdint>

#include "core/securities/HiddenStocks.h"
#include "fuzz/FuzzUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("Params/CheckParams.dat", data, size);
  ResetCheckParamsText();
  GetCheckParamsText();
  IsHiddenByCheckParams(0x1101, "600000");
  IsHiddenByCheckParams(0xFFFF, "");
  DecodeHexText(reinterpret_cast<const char*>(data), size);
  return 0;
}
