// The minute buffers of the index pages: zero-filled, locked movable global memory owned by
// the page, and the small steps that every index page takes with them.
#pragma once

#include <algorithm>
#include <cstring>

#include "charts/intraday/IntradayFigures.h"
#include "platform/platform.h"

template <class T>
class CGlobalArray {
 public:
  CGlobalArray() = default;
  ~CGlobalArray() { Free(); }
  CGlobalArray(const CGlobalArray&) = delete;
  CGlobalArray& operator=(const CGlobalArray&) = delete;

  // n zero-filled elements (none for n <= 0); the old ones go.
  void Allocate(int n) {
    Free();
    if (n <= 0) return;
    m_hBlock = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(T) * (size_t)n);
    m_p = m_hBlock ? static_cast<T*>(::GlobalLock(m_hBlock)) : nullptr;
    if (!m_p) {
      if (m_hBlock) ::GlobalFree(m_hBlock);
      m_hBlock = nullptr;
      AfxThrowMemoryException();
    }
    m_n = n;
  }
  void Free() {
    if (m_hBlock) {
      ::GlobalUnlock(m_hBlock);
      ::GlobalFree(m_hBlock);
    }
    m_hBlock = nullptr;
    m_p = nullptr;
    m_n = 0;
  }
  void Clear() {
    if (m_p) std::memset(static_cast<void*>(m_p), 0, sizeof(T) * (size_t)m_n);
  }
  T* Get() const { return m_p; }
  int Count() const { return m_n; }
  explicit operator bool() const { return m_p != nullptr; }
  T& operator[](int i) const { return m_p[i]; }

 private:
  HGLOBAL m_hBlock = nullptr;
  T* m_p = nullptr;
  int m_n = 0;
};

inline FigureSeriesUpdate IndexUpdate(int nCount, int nFirst, INT32 lReference, INT32 lHigh, INT32 lLow, int nSeries,
                                      const void* const* pSeries) {
  FigureSeriesUpdate u;
  u.pointCount = nCount;
  u.firstChanged = nFirst;
  u.referencePrice = lReference;
  u.dayHigh = lHigh;
  u.dayLow = lLow;
  u.seriesCount = nSeries;
  u.series = pSeries;
  return u;
}

// The minute volume from a cumulative volume: a cumulative volume that goes backwards (a
// corrected or damaged record) gives 0 and leaves the last cumulative volume where it was,
// so that the next minute is measured from the higher one.
inline INT32 MinuteVolume(double dCumulative, double& dLast) {
  if (dCumulative < dLast) return 0;
  const double d = dCumulative - dLast;
  dLast = dCumulative;
  return d >= 2147483647.0 ? 0x7FFFFFFF : (INT32)d;
}
