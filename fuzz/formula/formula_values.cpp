// The other saved forms of the formula archive: the first byte picks the reader (a tagged
// formula value, a stock-selection result, a page parameter block of a page without and with
// its tail words, a parameter's numbers); the rest is the archive. What was read is written
// back and read again: the second reading must give the same bytes, so that nothing a
// damaged file carries into memory changes the form the program writes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formula/values/AllocHooks.h"
#include "formula/values/ExpValue.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/NumericValue.h"
#include "core/securities/PageParams.h"
#include "formula/batch/SelectResult.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

namespace {

template <class Value>
std::string Stored(Value& value) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    value.Serialize(ar);
  }
  const auto n = static_cast<size_t>(file.GetLength());
  std::string bytes(n, '\0');
  file.SeekToBegin();
  if (n) file.Read(bytes.data(), static_cast<UINT>(n));
  return bytes;
}

// Writes the value, reads that into a fresh one and writes it again: both writes must agree.
template <class Value>
void CheckRoundTrip(Value& value) {
  const std::string first = Stored(value);
  std::vector<BYTE> bytes(first.begin(), first.end());
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  Value again{};
  try {
    CArchive ar(&file, CArchive::load);
    again.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    __builtin_trap();  // what the program wrote must read back
  }
  if (Stored(again) != first) __builtin_trap();
}

}  // namespace

QUELBO_FUZZ_TARGET(formula_values)(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    InstallDefaultAllocHooks();
    return InstallFormulaLibrary() == 0;
  }();
  if (!ready) __builtin_trap();
  fuzz::Input in{data, size};
  const int kind = in.Byte() % 5;
  std::vector<BYTE> bytes(in.data, in.data + in.size);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    switch (kind) {
      case 0: {
        std::unique_ptr<CExpValue> value(CExpValue::LoadTagged(ar));
        if (value && value->IsSelectResult() && value->GetSelectResult()) CheckRoundTrip(*value->GetSelectResult());
        break;
      }
      case 1: {
        CSelectResult result;
        result.Serialize(ar);
        CheckRoundTrip(result);
        break;
      }
      case 2:
      case 3: {
        PageFormatVersion = kind == 2 ? 0 : 4;
        PageParams params;
        params.Clear();
        params.Serialize(ar);
        (void)params.GetName();
        CheckRoundTrip(params);
        break;
      }
      default: {
        CNumericValue value;
        value.Serialize(ar);
        CheckRoundTrip(value);
        break;
      }
    }
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}
