// Prices and their differences as the detail and ranking grids show them. Every price comes
// from the server: one below zero is no price a trade or a quote can have, and its cell shows
// the placeholder rather than a number; a difference of two prices is taken in 64 bits, so
// prices far apart never wrap into a wrong change.
#pragma once

#include <cstddef>

#include "platform/platform.h"

inline bool IsImpossiblePrice(long long price) { return price < 0; }

// A price with its sign against the reference (the placeholder for an impossible one).
void FormatDetailPrice(INT32 price, INT32 reference, int unit, short decimals, char* text, size_t size);
// price - base, signed; the placeholder when either is an impossible price.
void FormatDetailChange(INT32 price, INT32 base, int unit, short decimals, char* text, size_t size);
// A difference of two server values held inside an int (the limit it passes), for the cells
// and texts that take an int.
int ClampedDifference(INT32 a, INT32 b);
