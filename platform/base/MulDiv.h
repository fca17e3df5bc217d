// MulDiv: a * b / c computed in 64 bits and rounded half away from zero, as the Windows call
// does; -1 when c is 0 or the result does not fit into an int.
#pragma once

#include <climits>
#include <cstdint>

inline int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  const int64_t product = int64_t(nNumber) * nNumerator;
  const bool negative = (product < 0) != (nDenominator < 0);
  const uint64_t p = uint64_t(product < 0 ? -product : product);
  const uint64_t d = uint64_t(nDenominator < 0 ? -int64_t(nDenominator) : int64_t(nDenominator));
  const uint64_t q = (p + d / 2) / d;
  if (q > uint64_t(INT_MAX) + (negative ? 1 : 0)) return -1;
  return negative ? int(-int64_t(q)) : int(q);
}
