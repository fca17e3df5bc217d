// The reference the K-line benchmarks set beside the engine: one pass of plain loops over a
// security's bars that computes MA 5/10/20, the volume MAs, MACD (12, 26, 9) and KDJ (9, 3, 3).
#pragma once

#include <algorithm>
#include <vector>

#include "core/tables/KLineRecord.h"

// Walks the bars once, oldest first, and writes one value per bar into each series, carrying sums,
// exponential averages and the K and D values from bar to bar. Only the high and low of the last
// nine bars are searched again at each step. Run returns the last J value, so the caller has a
// result that depends on the whole pass.
struct PlainIndicators {
  std::vector<double> out[12];
  double Run(const std::vector<KLineRecord>& r) {
    const int n = (int)r.size();
    for (auto& v : out) v.resize((size_t)n);
    double s5 = 0, s10 = 0, s20 = 0, v5 = 0, v10 = 0;
    double ema12 = 0, ema26 = 0, dea = 0, k = 50, d = 50;
    for (int i = 0; i < n; ++i) {
      const double c = r[(size_t)i].m_lClose / 1000.0, v = r[(size_t)i].m_lVolume;
      s5 += c;
      s10 += c;
      s20 += c;
      v5 += v;
      v10 += v;
      // At i = 5 bar 0 leaves, so the sum covers bars 1 to 5.
      if (i >= 5) s5 -= r[(size_t)i - 5].m_lClose / 1000.0, v5 -= r[(size_t)i - 5].m_lVolume;
      if (i >= 10) s10 -= r[(size_t)i - 10].m_lClose / 1000.0, v10 -= r[(size_t)i - 10].m_lVolume;
      if (i >= 20) s20 -= r[(size_t)i - 20].m_lClose / 1000.0;
      out[0][(size_t)i] = s5 / 5;
      out[1][(size_t)i] = s10 / 10;
      out[2][(size_t)i] = s20 / 20;
      out[3][(size_t)i] = v5 / 5;
      out[4][(size_t)i] = v10 / 10;
      // The first close seeds the average. Later, 10 followed by a close of 23 gives (46 + 110) /
      // 13 = 12.
      ema12 = i ? (2 * c + 11 * ema12) / 13 : c;
      ema26 = i ? (2 * c + 25 * ema26) / 27 : c;
      const double dif = ema12 - ema26;
      dea = i ? (2 * dif + 8 * dea) / 10 : dif;
      out[5][(size_t)i] = dif;
      out[6][(size_t)i] = dea;
      out[7][(size_t)i] = 2 * (dif - dea);
      INT32 hh = r[(size_t)i].m_lHigh, ll = r[(size_t)i].m_lLow;
      for (int j = std::max(0, i - 8); j < i; ++j) {
        hh = std::max(hh, r[(size_t)j].m_lHigh);
        ll = std::min(ll, r[(size_t)j].m_lLow);
      }
      // A flat range yields 0 instead of dividing by zero. With low 9000, high 11000 and close
      // 10500 it is 75, moving K from 50 to about 58.3.
      const double rsv = hh == ll ? 0 : (r[(size_t)i].m_lClose - ll) * 100.0 / (hh - ll);
      k = (rsv + 2 * k) / 3;
      d = (k + 2 * d) / 3;
      out[8][(size_t)i] = k;
      out[9][(size_t)i] = d;
      out[10][(size_t)i] = 3 * k - 2 * d;
    }
    return out[10].back();
  }
};
