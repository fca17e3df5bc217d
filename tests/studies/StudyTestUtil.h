// Helpers of the line-study tests: a figure of daily bars with a plain mapping (bar b at
// x = 20 + 20 b, value v at y = 400 - 2 v over a 402 by 200 area), a view that records what
// the studies ask of it and knows its security, and the bytes of a file.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "chartlib/panes/KPMinuteFigure.h"
#include "core/tables/KLineRecord.h"
#include "studies/DrawLineStudy.h"
#include "studies/StudyTools.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/core/Installation.h"

namespace studytest {

class BarFigure : public CKPMinuteFigure {
 public:
  explicit BarFigure(int nBars = 21, int nPeriod = 6) : CKPMinuteFigure(CRect(0, 0, 402, 200)), period(nPeriod) {
    InstallLineStudyTools();
    // The program profile the tools read their settings from.
    if (!std::ifstream(Installation::Path("Setting/ZindleStar.ini")).good()) Installation::Write("Setting/ZindleStar.ini", "");
    AddStyle(FIGURE_KIND_KLINE_MAIN);
    SetRect(CRect(0, 0, 402, 200), nullptr);
    std::vector<float> xs;
    for (int i = 0; i < nBars; ++i) xs.push_back(10.0f + 20.0f * i);
    SetXPositions(xs.data(), nBars);
    SetPositionCount(nBars);
    SetValueRange(200, 100);
    bars.resize(nBars);
    for (int i = 0; i < nBars; ++i) bars[i].m_dwTime = 20240102 + i;
  }
  const KLineRecord* LockKLineData(int* pCount) override {
    if (pCount) *pCount = (int)bars.size();
    return bars.empty() ? nullptr : bars.data();
  }
  int GetSeriesPeriod() override { return period; }

  std::vector<KLineRecord> bars;
  int period;
};

class StudyView : public panestest::RecordingView {
 public:
  StudyView() { stock = panestest::Stock(0x1101, "600000", "X"); }
  StockRecord* GetCurrentStock() override { return &stock; }
  StockRecord stock;
};

inline std::string FileBytes(const std::string& rel) { return Installation::Read(rel); }
inline bool FileExists(const std::string& rel) { return std::ifstream(Installation::Path(rel)).good(); }
inline void RemoveFile(const std::string& rel) { std::remove(Installation::Path(rel).c_str()); }

// The pixels in which two pictures of the figure's size differ.
inline int DifferingPixels(const panestest::Canvas& a, const panestest::Canvas& b) {
  int n = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 402; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

// The bar of an x and the value of a y under the figure's mapping.
inline double BarAt(int x) { return (x - 20) / 20.0; }
inline double ValueAt(int y) { return (400 - y) / 2.0; }

}  // namespace studytest
