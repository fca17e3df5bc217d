// The list of hidden securities (Params/CheckParams.dat): the input is the file, decoded and
// asked about a market type and a security.
#include <cstdint>

#include "core/securities/HiddenStocks.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

QUELBO_FUZZ_TARGET(check_params)(const uint8_t* data, size_t size) {
  // A list of its own for each input: the program's reads its file once.
  CCheckParamsFile list(fuzz::WriteFile("Params/CheckParams.dat", data, size).c_str());
  list.GetText();
  list.IsHidden(0x1101, "600000");
  list.IsHidden(0xFFFF, "");
  DecodeHexText(reinterpret_cast<const char*>(data), size);
  return 0;
}
