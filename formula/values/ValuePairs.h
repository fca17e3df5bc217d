// What the engine's loops over series share: series values two at a time, and the
// missing marker tested on its bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "formula/values/SeriesValue.h"

// Two doubles computed by one instruction where the machine has it (a pair of divisions
// takes about the time of one), and the lanes a comparison of two selects (all bits set
// or none).
typedef double ValuePair __attribute__((vector_size(16)));
typedef int64_t ValuePairMask __attribute__((vector_size(16)));

// Whether v is a value and not the missing marker, tested on the bits: an integer compare
// keeps loops free of the floating compare's unordered case.
inline bool PresentValue(double v) {
  uint64_t bits, missing;
  const double marker = MissingValue;
  std::memcpy(&bits, &v, 8);
  std::memcpy(&missing, &marker, 8);
  return bits != missing;
}
