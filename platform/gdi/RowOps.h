// Whole-row pixel stores, four pixels a step through the compiler's portable vector types
// (plain SSE2 stores on x86-64, NEON on ARM), so that fills run at memory speed.
#pragma once

#include <cstdint>
#include <cstring>

namespace gdi {

using Pixels4 = uint32_t __attribute__((vector_size(16)));

inline void FillRow(uint32_t* d, int n, uint32_t v) {
  const Pixels4 q = {v, v, v, v};
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    std::memcpy(d + i, &q, 16);
    std::memcpy(d + i + 4, &q, 16);
    std::memcpy(d + i + 8, &q, 16);
    std::memcpy(d + i + 12, &q, 16);
  }
  for (; i + 4 <= n; i += 4) std::memcpy(d + i, &q, 16);
  for (; i < n; ++i) d[i] = v;
}

// Copies n pixels between rows that do not overlap. A plain loop of vector moves: the
// library's large-copy instructions lose much of their speed when both rows lie at the
// same offset in their pages, as the rows of two screen-sized bitmaps do.
inline void CopyRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Pixels4 a, b, c, e;
    std::memcpy(&a, s + i, 16);
    std::memcpy(&b, s + i + 4, 16);
    std::memcpy(&c, s + i + 8, 16);
    std::memcpy(&e, s + i + 12, 16);
    std::memcpy(d + i, &a, 16);
    std::memcpy(d + i + 4, &b, 16);
    std::memcpy(d + i + 8, &c, 16);
    std::memcpy(d + i + 12, &e, 16);
  }
  for (; i < n; ++i) d[i] = s[i];
}

}  // namespace gdi
