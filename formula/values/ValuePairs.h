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

// Whether both are values: both tests made, with no branch between them (the loops' operands
// are mostly present, where a branch for the second test costs more than the test).
inline bool BothPresent(double a, double b) {
  return (static_cast<unsigned>(PresentValue(a)) & static_cast<unsigned>(PresentValue(b))) != 0;
}

// Four values of a series, or the lanes a comparison of them selects, for the loops that
// take four positions at a time.
typedef double ValueQuad __attribute__((vector_size(32)));
typedef int64_t ValueQuadMask __attribute__((vector_size(32)));

// Four doubles as memory holds them, at any address and whatever else is stored there.
struct __attribute__((packed, may_alias)) StoredQuad {
  ValueQuad values;
};

static_assert(sizeof(SeriesValue) == 16, "a series value is its double and the extension's pointer");

#if defined(__x86_64__)
// Positions 0 to 3 of p in lanes 0, 2, 1, 3: two loads of two positions with their
// extension pointers, interleaved by one shuffle. (The quads are written out: a vector of
// four passed by value would pass differently with and without the wider set.)
__attribute__((target("avx2"), always_inline)) inline void LoadQuad(const SeriesValue* p, ValueQuad& out) {
  const auto* stored = reinterpret_cast<const StoredQuad*>(p);
  out = __builtin_shufflevector(stored[0].values, stored[1].values, 0, 4, 2, 6);
}

// The reverse: the values of positions 0 to 3 of p from lanes 0, 2, 1, 3 of q, their
// extensions left as they are: one store of eight bytes per value. (A masked store of the
// lanes would be one instruction per pair, but one that some processors run in microcode,
// many times slower than the four plain stores.)
__attribute__((target("avx2"), always_inline)) inline void StoreQuad(SeriesValue* p, const ValueQuad& q) {
  p[0].value = q[0];
  p[2].value = q[1];
  p[1].value = q[2];
  p[3].value = q[3];
}
#endif
