#include "reports/detail/DetailNumbers.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "chartlib/display/NumberFormat.h"

void FormatDetailPrice(INT32 price, INT32 reference, int unit, short decimals, char* text, size_t size) {
  if (IsImpossiblePrice(price)) {
    std::snprintf(text, size, "%s", PLACEHOLDER_TEXT);
    return;
  }
  FormatSignedNumber(price, reference, unit, decimals, text, size, 0);
}

void FormatDetailChange(INT32 price, INT32 base, int unit, short decimals, char* text, size_t size) {
  if (IsImpossiblePrice(price) || IsImpossiblePrice(base)) {
    std::snprintf(text, size, "%s", PLACEHOLDER_TEXT);
    return;
  }
  const long long change = (long long)price - base;
  // A change inside an int reads as every other number of the grid; only a wider one, of
  // prices far apart, takes the double formatter.
  if (change >= INT_MIN && change <= INT_MAX)
    FormatSignedNumber(int(change), 0, unit, decimals, text, size, 0);
  else
    FormatNumberText(double(change), 0, unit, decimals, text, size, 0);
}

int ClampedDifference(INT32 a, INT32 b) {
  return int(std::clamp<long long>((long long)a - b, INT_MIN, INT_MAX));
}
