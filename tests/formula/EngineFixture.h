// A security of hand-made day bars and the formula library, for compiling and
// evaluating formulas headlessly.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula/values/AllocHooks.h"
#include "formula/compiler/CompileErrors.h"
#include "formula/evaluation/Expression.h"
#include "formula/values/FormulaLines.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "core/securities/DragData.h"
#include "formula/values/KPDataSource.h"

constexpr double kMissing = MissingValue;
// The same, short, for the tables of expected values.
constexpr double M = kMissing;

// Day bars from closes: open = close - 0.5, high = close + 1, low = close - 1, volume
// 100 * (i + 1); prices stored in thousandths.
inline std::vector<KLineRecord> MakeBars(const std::vector<double>& closes, DWORD firstDate = 20240102) {
  std::vector<KLineRecord> bars;
  DWORD date = firstDate;
  for (size_t i = 0; i < closes.size(); ++i) {
    KLineRecord r{};
    r.m_dwTime = date++;
    r.m_lClose = INT32(std::lround(closes[i] * 1000));
    r.m_lOpen = r.m_lClose - 500;
    r.m_lHigh = r.m_lClose + 1000;
    r.m_lLow = r.m_lClose - 1000;
    r.m_lVolume = INT32(100 * (i + 1));
    r.m_lAmount = r.m_lVolume * 10;
    r.m_lLevel = 2500;
    bars.push_back(r);
  }
  return bars;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultAllocHooks();
    ASSERT_EQ(0, InstallFormulaLibrary()) << "every built-in indicator compiles";
    ClearCompileErrors();
  }

  void UseBars(const std::vector<double>& closes) {
    bars = MakeBars(closes);
    source.ClearCache();
    source.convertedCount = 0;
    source.BuildSeries(bars.data(), int(bars.size()), 1, 1, 0, 1000, 2, SeriesAll, false);
  }

  // Compiles a formula text (UTF-8 is fine for ASCII texts); answers the error count.
  int Compile(CExpression& f, const std::string& text) {
    f.source = CString(text);
    return f.Compile();
  }

  // The values of one line of a formula over the bars.
  std::vector<double> Line(CExpression& f, const char* name) {
    lines.Calculate(&f, &source);
    std::vector<double> out;
    if (FormulaLineData* line = lines.Find(name))
      for (int i = 0; i < line->count; ++i) out.push_back(line->values[i].value);
    return out;
  }

  std::vector<KLineRecord> bars;
  CKPDataSource source;
  CFormulaLines lines;
};

inline void ExpectValues(const std::vector<double>& want, const std::vector<double>& got, const std::string& name,
                         double tolerance = 1e-9) {
  ASSERT_EQ(want.size(), got.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] == kMissing)
      EXPECT_EQ(kMissing, got[i]) << name << " at " << i;
    else
      EXPECT_NEAR(want[i], got[i], tolerance) << name << " at " << i;
  }
}
