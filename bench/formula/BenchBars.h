// What the formula benchmarks share: a security's synthetic day bars (a seeded wave, the
// same for the engine and the plain loops), the calling thread's CPU clock and the median of
// the rounds' ratios.
#pragma once

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "formula/values/KPDataSource.h"

inline std::vector<KLineRecord> SyntheticBars(int seed, int count) {
  std::vector<KLineRecord> bars((size_t(count)));
  double price = 10 + seed % 50;
  for (int i = 0; i < count; ++i) {
    price *= 1 + 0.02 * std::sin(i * 0.37 + seed);
    KLineRecord& r = bars[size_t(i)];
    r = KLineRecord{};
    r.m_dwTime = 20000101 + DWORD(i);
    r.m_lClose = INT32(price * 1000);
    r.m_lOpen = r.m_lClose - 30;
    r.m_lHigh = r.m_lClose + 120;
    r.m_lLow = r.m_lClose - 150;
    r.m_lVolume = 1000 + i;
  }
  return bars;
}

inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The median of the rounds' ratios (the upper one of an even count), 0 without rounds.
inline double MedianRatio(std::vector<double> ratios) {
  if (ratios.empty()) return 0;
  const auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  return *middle;
}

// The crossings (upwards) of the 5- and 20-bar averages of `count` closes, in one pass:
// the plain loop the selection benchmarks set beside the engine. closeAt(i) is close i.
template <class CloseAt>
long long CountAverageCrossings(int count, CloseAt closeAt) {
  double sum5 = 0, sum20 = 0, prevFast = 0, prevSlow = 0;
  long long hits = 0;
  for (int i = 0; i < count; ++i) {
    const double c = closeAt(i);
    sum5 += c;
    sum20 += c;
    if (i >= 5) sum5 -= closeAt(i - 5);
    if (i >= 20) sum20 -= closeAt(i - 20);
    if (i < 19) continue;
    const double fast = sum5 / 5, slow = sum20 / 20;
    if (i >= 20 && prevFast <= prevSlow && fast > slow) ++hits;
    prevFast = fast;
    prevSlow = slow;
  }
  return hits;
}
