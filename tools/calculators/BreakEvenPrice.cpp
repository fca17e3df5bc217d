#include "tools/calculators/BreakEvenPrice.h"

double CalcBreakEvenPrice(int nShares, float fPrice, float fRate, float fMinCommission) {
  // A rate of 1 divides by zero or below; any rate under it, 0.01 included, has a price.
  if (fRate >= 1 || nShares == 0) return 0;
  const float r = fPrice * (1 + fRate) / (1 - fRate);
  // The commission is compared with the least one in units of 1e-5, cut toward zero.
  const long long atRate = (long long)(float(nShares) * r * fRate * 100000);
  if (atRate >= (long long)(fMinCommission * 100000)) return r;
  return (float(nShares) * fPrice + 2 * fMinCommission) / float(nShares);
}
