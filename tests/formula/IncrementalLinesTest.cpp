// Lines kept bar by bar: after the last bars change, are added, or turn missing, a run from
// the first changed bar must give what the engine gives computing every bar, bit for bit,
// over series converted again only from that bar.
#include "EngineFixture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "formula/evaluation/IncrementalLines.h"
#include "formula/values/ExpValue.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/NumericValue.h"
#include "formula/values/OrderedValueMap.h"

namespace {

constexpr INT32 kMissingField = 0x7FFFFFFF;

class IncrementalLinesTest : public EngineTest {
 protected:
  // A wave of bars with missing closes at the start and inside, and a run of equal highs
  // and lows (windows whose spread is 0).
  void MakeWave(int count) {
    std::vector<double> closes;
    for (int i = 0; i < count; ++i) closes.push_back(std::round((12 + 3 * std::sin(i * 0.7) + (i % 5) * 0.3) * 1000) / 1000);
    bars = MakeBars(closes);
    for (int i : {0, 1, 17, 30})
      if (i < count) bars[size_t(i)].m_lClose = kMissingField;
    for (int i = 40; i < std::min(52, count); ++i) bars[size_t(i)].m_lHigh = bars[size_t(i)].m_lLow = 13000;
  }

  // Every entry of the formula's table as the engine computes it over fresh series.
  std::vector<std::vector<double>> EngineEntries(CExpression& f) {
    CKPDataSource fresh;
    fresh.PrepareSeries(bars.data(), int(bars.size()), 1, 1, 0, 1000, 2);
    std::vector<std::unique_ptr<FormulaLineData>> keep;
    std::vector<std::vector<double>> out;
    for (int k = 0; k < f.lines->GetCount(); ++k) {
      keep.push_back(std::make_unique<FormulaLineData>());
      FormulaLineData* line = keep.back().get();
      line->dataSource = &fresh;
      f.lines->GetAt(k)->Calculate(&line, 0, 0, nullptr);
      out.emplace_back();
      for (int i = 0; i < line->count; ++i) out.back().push_back(line->values[i].value);
    }
    return out;
  }

  void ExpectEngineBits(CExpression& f, const CIncrementalLines& steps, const std::string& what) {
    const auto want = EngineEntries(f);
    ASSERT_EQ(int(bars.size()), steps.Bars()) << what;
    for (size_t k = 0; k < want.size(); ++k) {
      ASSERT_EQ(bars.size(), want[k].size()) << what << " entry " << k;
      const double* got = steps.Values(int(k));
      ASSERT_NE(nullptr, got) << what;
      for (size_t i = 0; i < want[k].size(); ++i)
        ASSERT_EQ(0, std::memcmp(&want[k][i], &got[i], sizeof(double)))
            << what << " entry " << k << " bar " << i << ": " << want[k][i] << " vs " << got[i];
    }
  }
};

TEST_F(IncrementalLinesTest, RunsFromTheFirstChangedBarGiveTheEngineBits) {
  struct Case {
    const char* text;
    bool kept;  // computed bar by bar, else left to the engine
  } cases[] = {
      {"MA5:MA(CLOSE,5);MA10:MA(CLOSE,10);MA20:MA(CLOSE,20);", true},
      {"VOLUME:VOL,4;MAVOL1:MA(VOLUME,5);MAVOL2:MA(VOLUME,10);AMT:AMOUNT/OPEN;", true},
      {"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;", true},
      // Two averages, a sum or product of them (or of an earlier series) and its average: one loop.
      {"S:EMA(CLOSE,5)+EMA(CLOSE,3);T:SMA(S,4,1);P:EMA(CLOSE,4)*EMA(CLOSE,6);Q:DMA(P,0.3);", true},
      {"X:EMA(CLOSE,3);Y:SMA(CLOSE,5,2);Z:CLOSE*2;W:EMA(Z,2);", true},
      {"RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;", true},
      {"LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;", true},
      {"TR:=EMA(EMA(EMA(CLOSE,12),12),12);TRIX:(TR-REF(TR,1))/REF(TR,1)*100;MATRIX:MA(TRIX,9);", true},
      {"WR:100*(HHV(HIGH,10)-CLOSE)/(HHV(HIGH,10)-LLV(LOW,10));BIAS:(CLOSE-MA(CLOSE,6))/MA(CLOSE,6)*100;", true},
      {"SA:SUM(VOL,0);SB:SUM(CLOSE,5);SD:DMA(CLOSE,0.2);UP:CLOSE>OPEN AND HIGH>=REF(HIGH,1);VZ:MIN(OPEN,CLOSE)/0;", true},
      {"M1:MA(CLOSE,N);E1:EXPMA(CLOSE,N*2);X1:MA(CLOSE,0);Y1:REF(CLOSE,-1);", true},
      // Not taken: a choice by IF, HHV of every bar so far, a period given as a series.
      {"A1:IF(CLOSE>OPEN,HIGH,LOW);B1:MA(A1,3);", false},
      {"H1:HHV(HIGH,0);", false},
      {"P1:MA(CLOSE,(CLOSE>OPEN)+2);", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MakeWave(300);
    CExpression f;
    f.AddParam("N", new CNumericValue(7));
    ASSERT_EQ(0, Compile(f, c.text));
    CIncrementalLines steps;
    ASSERT_EQ(c.kept, steps.Build(&f));
    if (!c.kept) continue;
    CKPDataSource source;
    source.PrepareSeries(bars.data(), int(bars.size()), 1, 1, 0, 1000, 2);
    ASSERT_TRUE(steps.Run(&source, 0));
    ExpectEngineBits(f, steps, "every bar");

    // A push changes bars from `first` on; the series convert those bars again.
    auto push = [&](int first, const char* what) {
      ASSERT_TRUE(source.PrepareSeriesFrom(bars.data(), int(bars.size()), first, 1000, 2)) << what;
      ASSERT_TRUE(steps.Holds(&f));
      ASSERT_TRUE(steps.Run(&source, first)) << what;
      EXPECT_EQ(first, steps.LastFrom());
      ExpectEngineBits(f, steps, what);
    };
    const int n = int(bars.size());
    bars[size_t(n) - 1].m_lClose += 321;
    bars[size_t(n) - 1].m_lHigh += 400;
    bars[size_t(n) - 1].m_lVolume += 77;
    push(n - 1, "last bar");
    for (int i = n - 3; i < n; ++i) bars[size_t(i)].m_lClose -= 150, bars[size_t(i)].m_lLow -= 200;
    push(n - 3, "three bars");
    bars.back().m_lClose = kMissingField;
    push(n - 1, "last close missing");
    bars.back().m_lClose = 12500;
    bars.push_back(bars.back());
    bars.back().m_dwTime += 1;
    bars.back().m_lClose = 13100;
    push(n - 1, "a new bar after a changed one");
    bars.push_back(bars.back());
    bars.back().m_lHigh = bars.back().m_lLow = 13000;
    push(n + 1, "a flat bar");
    // A push far back: steps that keep their state for the last bars only start over.
    bars[10].m_lClose += 200;
    push(10, "an older bar pushed");

    // Older bars changed: the series are prepared whole and every bar is computed.
    for (int i = 0; i < 10; ++i)
      if (bars[size_t(i)].m_lClose != kMissingField) bars[size_t(i)].m_lClose += 500;
    source.PrepareSeries(bars.data(), int(bars.size()), 1, 1, 0, 1000, 2);
    ASSERT_TRUE(steps.Run(&source, 0));
    ExpectEngineBits(f, steps, "older bars");

    // Compiled again, the formula has other trees.
    ASSERT_EQ(0, Compile(f, c.text));
    EXPECT_FALSE(steps.Holds(&f));
  }
}

// A window's extreme over -0.0 beside 0.0 may be either one: such bars are left to the engine.
TEST_F(IncrementalLinesTest, AnExtremeOverANegativeZeroIsNotComputed) {
  MakeWave(30);
  for (KLineRecord& r : bars) r.m_lOpen = 0;
  CExpression f;
  ASSERT_EQ(0, Compile(f, "Z:HHV(OPEN*(0-1),3);"));
  CIncrementalLines steps;
  ASSERT_TRUE(steps.Build(&f));
  CKPDataSource source;
  source.PrepareSeries(bars.data(), int(bars.size()), 1, 1, 0, 1000, 2);
  EXPECT_FALSE(steps.Run(&source, 0));
  EXPECT_EQ(0, steps.Bars());
}

}  // namespace
