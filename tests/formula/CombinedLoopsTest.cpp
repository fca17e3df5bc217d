// The engine computes some functions and lines together or by shortcuts: averages that
// are combined or that average an earlier line in one loop, fixed windows by blocks and
// by moving sums. Each must give what the plain way gives, on every bar.
#include "EngineFixture.h"

#include <algorithm>
#include <functional>

#include "formula/values/AllocHooks.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/WideInstructions.h"

namespace {

// Series blocks made through the hook, and the one (counted from 1) that is refused.
int g_seriesMadeForLoopsTest = 0, g_seriesRefusedForLoopsTest = 0;
void* RefusingAllocForLoopsTest(INT_PTR arg, int kind) {
  if (kind == 4 && ++g_seriesMadeForLoopsTest == g_seriesRefusedForLoopsTest) return nullptr;
  return DefaultAllocByKind(arg, kind);
}

class CombinedLoopsTest : public EngineTest {
 protected:
  // A wave with missing closes at the start and inside.
  void UseGappedBars(int count, std::vector<int> missing) {
    std::vector<double> closes;
    for (int i = 0; i < count; ++i) closes.push_back(std::round((12 + 3 * std::sin(i * 0.7) + (i % 5) * 0.3) * 1000) / 1000);
    UseBars(closes);
    for (int i : missing) bars[size_t(i)].m_lClose = 0x7FFFFFFF;
    source.BuildSeries(bars.data(), int(bars.size()), 1, 1, 0, 1000, 2, SeriesAll, false);
  }

  std::vector<double> Of(const std::string& text, const char* line) {
    CExpression f;
    EXPECT_EQ(0, Compile(f, text)) << text;
    return Line(f, line);
  }
};

// "*1" changes no value and keeps the engine from computing the operands or lines
// together: both forms must agree exactly.
TEST_F(CombinedLoopsTest, AveragesComputedTogetherMatchThemComputedAlone) {
  for (const auto& missing : {std::vector<int>{}, std::vector<int>{0, 1, 2, 20, 33, 34}}) {
    UseGappedBars(60, missing);
    struct Case {
      std::string together, alone;
      std::vector<const char*> lines;
    } cases[] = {
        {"DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);M:(DIF-DEA)*2;",
         "DIF:EMA(C,12)-EMA(C,26)*1;DEA:EMA(DIF*1,9);M:(DIF-DEA)*2;",
         {"DIF", "DEA", "M"}},
        {"K:SMA(C,3,1);D:SMA(K,3,1);J:3*K-2*D;", "K:SMA(C,3,1);D:SMA(K*1,3,1);J:3*K-2*D;", {"K", "D", "J"}},
        {"P:EMA(C,5)*SMA(REF(C,3),4,2);Q:DMA(P,0.3);", "P:EMA(C,5)*SMA(REF(C,3),4,2)*1;Q:DMA(P*1,0.3);", {"P", "Q"}},
        {"S:DMA(C,0.2)+EXPMA(O,7);T:EMA(S,4);", "S:DMA(C,0.2)+EXPMA(O,7)*1;T:EMA(S*1,4);", {"S", "T"}},
        // Periods that make no weight, and a later line that is not an average.
        {"A:EMA(C,-5)-EMA(C,3);B:EMA(A,2);", "A:EMA(C,-5)-EMA(C,3)*1;B:EMA(A*1,2);", {"A", "B"}},
        {"A:SMA(C,0,1);B:SMA(A,3,1);", "A:SMA(C,0,1);B:SMA(A*1,3,1);", {"A", "B"}},
    };
    for (const auto& c : cases)
      for (const char* line : c.lines) {
        const auto want = Of(c.alone, line), got = Of(c.together, line);
        ASSERT_EQ(want.size(), got.size()) << c.together << " " << line;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], got[i]) << c.together << " " << line << " at " << i;
      }
  }

  // The built-in MACD, whose periods are parameters, against the same lines written out.
  UseGappedBars(60, {5, 6, 40});
  CExpValue* macd = nullptr;
  ASSERT_TRUE(GetLibraryCatalogue()->Lookup("MACD", FormulaTech, macd));
  CExpression* builtIn = macd->GetCompiledExpression();
  ASSERT_NE(nullptr, builtIn);
  for (const char* line : {"DIF", "DEA", "MACD"}) {
    const auto want = Of("DIF:EMA(C,12)-EMA(C,26)*1;DEA:EMA(DIF*1,9);MACD:(DIF-DEA)*2;", line);
    EXPECT_EQ(want, Line(*builtIn, line)) << line;
  }
}

// Fixed windows against a window-by-window scan: every length, missing bars inside, and
// infinite values (which the block method leaves to the general one).
TEST_F(CombinedLoopsTest, FixedWindowsMatchAWindowByWindowScan) {
  UseGappedBars(45, {0, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 30});
  const auto closes = Of("X:C;", "X");
  const auto infinite = Of("X:IF(C>14,EXP(1000),IF(C<10,-EXP(1000),C));", "X");
  const int n = int(closes.size());
  auto firstPresent = [&](const std::vector<double>& x) {
    int f = 0;
    while (f < n && x[size_t(f)] == M) ++f;
    return f;
  };
  // The newest best value of each window, as a value or as its distance in bars.
  auto scanExtreme = [&](const std::vector<double>& x, int length, bool high, bool bars) {
    std::vector<double> want(size_t(n), M);
    const int first = firstPresent(x);
    for (int i = first + length - 1; i < n; ++i) {
      int at = -1;
      for (int j = i - length + 1; j <= i; ++j) {
        const double v = x[size_t(j)];
        if (v == M) continue;
        if (at < 0 || (high ? v >= x[size_t(at)] : v <= x[size_t(at)])) at = j;
      }
      if (at >= 0) want[size_t(i)] = bars ? i - at : x[size_t(at)];
    }
    return want;
  };
  auto scanMoments = [&](const std::vector<double>& x, int length, bool spread) {
    std::vector<double> want(size_t(n), M);
    for (int i = length - 1; i < n; ++i) {
      double sum = 0;
      bool all = true;
      for (int j = i - length + 1; j <= i; ++j) {
        all = all && x[size_t(j)] != M;
        sum += x[size_t(j)];
      }
      if (!all || (spread && length < 2)) continue;
      const double mean = sum / length;
      double squares = 0;
      for (int j = i - length + 1; j <= i; ++j) squares += (x[size_t(j)] - mean) * (x[size_t(j)] - mean);
      want[size_t(i)] = spread ? std::sqrt(squares / (length - 1)) : mean;
    }
    return want;
  };
  for (int length = 1; length <= 13; ++length) {
    const std::string N = std::to_string(length);
    for (const auto* x : {&closes, &infinite}) {
      const std::string X = x == &closes ? "C" : "IF(C>14,EXP(1000),IF(C<10,-EXP(1000),C))";
      EXPECT_EQ(scanExtreme(*x, length, true, false), Of("X:HHV(" + X + "," + N + ");", "X")) << X << " " << N;
      EXPECT_EQ(scanExtreme(*x, length, false, false), Of("X:LLV(" + X + "," + N + ");", "X")) << X << " " << N;
      EXPECT_EQ(scanExtreme(*x, length, true, true), Of("X:HHVBARS(" + X + "," + N + ");", "X")) << X << " " << N;
      EXPECT_EQ(scanExtreme(*x, length, false, true), Of("X:LLVBARS(" + X + "," + N + ");", "X")) << X << " " << N;
    }
    ExpectValues(scanMoments(closes, length, false), Of("X:MA(C," + N + ");", "X"), "MA " + N, 1e-9);
    ExpectValues(scanMoments(closes, length, true), Of("X:STD(C," + N + ");", "X"), "STD " + N, 1e-9);
    std::vector<double> ref(size_t(n), M), refx(size_t(n), M);
    for (int i = 0; i < n; ++i) {
      if (i - length + 1 >= 0) ref[size_t(i)] = closes[size_t(i - length + 1)];
      if (i + length - 1 < n) refx[size_t(i)] = closes[size_t(i + length - 1)];
    }
    EXPECT_EQ(ref, Of("X:REF(C," + std::to_string(length - 1) + ");", "X")) << length - 1;
    EXPECT_EQ(refx, Of("X:REFX(C," + std::to_string(length - 1) + ");", "X")) << length - 1;
  }
  // Shifts past either end leave nothing.
  EXPECT_EQ(std::vector<double>(size_t(n), M), Of("X:REF(C,45);", "X"));
  EXPECT_EQ(std::vector<double>(size_t(n), M), Of("X:REFX(C,99);", "X"));
}

// IF chains are computed in one loop that reads shifts, and series combined with a
// number, in place. Against the same lines computed one node at a time (a comparison,
// shift or negation outside an IF is computed as its own series): the ends of shifted
// series, missing values read in place, series of unequal length and numbers in place of
// series.
TEST_F(CombinedLoopsTest, IfChainsReadingOperandsInPlaceMatchTheirPartsComputedAlone) {
  struct Case {
    std::string together, alone;
  } cases[] = {
      {"X:IF(C>REF(C,1),V,IF(C<REF(C,1),-V,0));",
       "P:C>REF(C,1);Q:C<REF(C,1);NV:-V;I:IF(Q,NV,0);X:IF(P,V,I);"},
      // Shifts at and past the ends, and forward.
      {"X:IF(REF(C,3)>=REFX(C,2),REF(V,39),REFX(-V,40));",
       "R:REF(C,3);F:REFX(C,2);P:R>=F;Y:REF(V,39);N:-V;Z:REFX(N,40);X:IF(P,Y,Z);"},
      {"X:IF(C<>REF(C,0),1,IF(REF(C,100)=C,2,-REF(REF(V,2),1)));",
       "R:REF(C,0);P:C<>R;S:REF(C,100);Q:S=C;T:REF(REF(V,2),1);N:-T;I:IF(Q,2,N);X:IF(P,1,I);"},
      // A shift given as a parameter-like variable, a negative one, a number shifted.
      {"X:IF(C>REF(C,-1),REF(5,2),100-V);", "R:REF(C,-1);P:C>R;F:REF(5,2);D:100-V;X:IF(P,F,D);"},
      // Numbers on either side, a condition that is a series itself, and a constant chain.
      {"X:IF(12>C,V*2,IF(C-1,V+1,0-O));", "P:12>C;A:V*2;B:C-1;D:V+1;E:0-O;I:IF(B,D,E);X:IF(P,A,I);"},
      {"X:IF(C>O,V-100,C-O-1);", "P:C>O;A:V-100;B:C-O;D:B-1;X:IF(P,A,D);"},
      // A value read in place that comes out as the missing marker (on the first bar) is
      // missing, as it is once stored.
      {"X:IF(V/100+2147483646>C,1,2);", "A:V/100+2147483646;P:A>C;X:IF(P,1,2);"},
      {"X:IF(C>O,V,IF(1,2,3));", "P:C>O;I:IF(1,2,3);X:IF(P,V,I);"},
      {"X:IF(1>2,C,O);", "X:O;"},
      {"X:IF(C>REF(C,1),V,IF(C<REF(C,1),-V,IF(V>REF(V,1),1,2)));",
       "P:C>REF(C,1);Q:C<REF(C,1);R:V>REF(V,1);NV:-V;J:IF(R,1,2);I:IF(Q,NV,J);X:IF(P,V,I);"},
      // Shifts of shifts whose distances together pass the largest int: nothing is left.
      {"X:IF(REF(REF(REF(C,1000000000),1000000000),1000000000)>C,1,0);",
       "R:REF(REF(REF(C,1000000000),1000000000),1000000000);P:R>C;X:IF(P,1,0);"},
      {"X:IF(REFX(REFX(REFX(C,1000000000),1000000000),1000000000)>C,1,0);",
       "R:REFX(REFX(REFX(C,1000000000),1000000000),1000000000);P:R>C;X:IF(P,1,0);"},
      {"X:IF(C>O,REF(REF(REF(5,1000000000),1000000000),1000000000),2);",
       "F:REF(REF(REF(5,1000000000),1000000000),1000000000);P:C>O;X:IF(P,F,2);"},
      {"X:IF(C>REF(REFX(REF(C,1000000000),1000000000),1000000000),V,REFX(REF(V,3),1000000000));",
       "R:REF(REFX(REF(C,1000000000),1000000000),1000000000);P:C>R;F:REFX(REF(V,3),1000000000);X:IF(P,V,F);"},
  };
  const bool wide = UseWideInstructions();
  for (const auto& missing : {std::vector<int>{}, std::vector<int>{0, 1, 2, 20, 21, 33, 39}}) {
    UseGappedBars(40, missing);
    // Volumes four bars shorter than the prices.
    for (int length : {40, 36}) {
      source.BuildSeries(bars.data(), length, 1, 1, 0, 1000, 2, SeriesVolume, false);
      for (const auto& c : cases) {
        const auto want = Of(c.alone, "X"), got = Of(c.together, "X");
        EXPECT_EQ(want, got) << c.together << " with volumes of " << length << (wide ? ", wide" : "");
      }
    }
  }
}

// A running sum from the first bar and a later line's average of it are computed in one
// loop; "*1" keeps them apart.
TEST_F(CombinedLoopsTest, RunningSumsAndTheirAveragesComputedTogetherMatchThemComputedAlone) {
  struct Case {
    std::string together, alone;
    std::vector<const char*> lines;
  } cases[] = {
      {"OBV:SUM(IF(C>REF(C,1),V,IF(C<REF(C,1),-V,0)),0);M:MA(OBV,5);",
       "OBV:SUM(IF(C>REF(C,1),V,IF(C<REF(C,1),-V,0)),0);M:MA(OBV*1,5);",
       {"OBV", "M"}},
      {"S:SUM(C,0);M:MA(S,1);", "S:SUM(C,0);M:MA(S*1,1);", {"S", "M"}},
      {"S:SUM(C,0);M:MA(S,50);", "S:SUM(C,0);M:MA(S*1,50);", {"S", "M"}},
      {"S:SUM(C-O,0);M:EMA(S,4);", "S:SUM(C-O,0);M:EMA(S*1,4);", {"S", "M"}},
      // Periods that leave the lines apart: no bars, a window of SUM, from a series.
      {"S:SUM(C,0);M:MA(S,0);", "S:SUM(C,0);M:MA(S*1,0);", {"S", "M"}},
      {"S:SUM(C,3);M:MA(S,2);", "S:SUM(C,3);M:MA(S*1,2);", {"S", "M"}},
      {"S:SUM(C,0);M:MA(S,BARSCOUNT(C));", "S:SUM(C,0);M:MA(S*1,BARSCOUNT(C));", {"S", "M"}},
      // A running sum that comes out as the missing marker is missing to the average, as
      // it is to every function that reads it stored: as a new sum, and leaving the window.
      {"S:SUM(C-C+1073741823.5,0);M:MA(S,1);", "S:SUM(C-C+1073741823.5,0);M:MA(S*1,1);", {"S", "M"}},
      {"S:SUM(C-C+1073741823.5,0);M:MA(S,2);", "S:SUM(C-C+1073741823.5,0);M:MA(S*1,2);", {"S", "M"}},
      {"S:SUM(C-C+1073741823.5,0);M:EMA(S,3);", "S:SUM(C-C+1073741823.5,0);M:EMA(S*1,3);", {"S", "M"}},
      {"S:SUM(IF(C>0,1073741823.5,1),0);M:MA(S,1);", "S:SUM(IF(C>0,1073741823.5,1),0);M:MA(S*1,1);", {"S", "M"}},
      {"S:SUM(IF(C>0,1073741823.5,1),0);M:MA(S,3);", "S:SUM(IF(C>0,1073741823.5,1),0);M:MA(S*1,3);", {"S", "M"}},
  };
  const bool wide = UseWideInstructions();
  for (const auto& missing :
       {std::vector<int>{}, std::vector<int>{0, 1, 2, 20, 33, 34}, std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}})
    for (int count : {1, 2, 9, 45}) {
      std::vector<int> inside;
      for (int i : missing)
        if (i < count) inside.push_back(i);
      UseGappedBars(count, inside);
      for (const auto& c : cases)
        for (const char* line : c.lines)
          EXPECT_EQ(Of(c.alone, line), Of(c.together, line))
              << c.together << " " << line << " over " << count << (wide ? ", wide" : "");
    }
}

// The running sum of a choice between two series and a number by two comparisons of the
// same two series (OBV's form) takes four bars at a time: every comparison, the second
// series read as stored or transformed, windows shorter than four bars, missing values
// inside, series of unequal length, and sums that come out as the missing marker.
TEST_F(CombinedLoopsTest, RunningSumsOfTwoWayChoicesMatchThemComputedAlone) {
  const std::string chains[] = {
      "IF(C>REF(C,1),V,IF(C<REF(C,1),-V,0))",
      "IF(C>=REF(C,2),V,IF(C<>REF(C,2),O,-1))",
      "IF(REF(C,1)<=C,C,IF(REF(C,1)>C,100-V,REF(5,2)))",
      "IF(C=REFX(C,1),O,IF(C<REFX(C,1),V*2,IF(1,3,4)))",
      // Volumes rise: the second series, with the missing closes, is always chosen.
      "IF(V>REFX(V,1),V,IF(V<REFX(V,1),C*2,0))",
      // The first never holds and the second always does, where both are present.
      "IF(C<>REF(C,0),O,IF(C>=REF(C,0),V,1))",
      "IF(C<REF(C,0),V,IF(C=REF(C,0),-V,0))",
      // Two bars of HALF make the missing marker, which the average then leaves out.
      "IF(C>=REF(C,0),HALF,IF(C<REF(C,0),-HALF,0))",
      "IF(C>=REF(C,0),HALF,IF(C<REF(C,0),HALF,0))",
  };
  const bool wide = UseWideInstructions();
  for (const auto& missing : {std::vector<int>{}, std::vector<int>{0, 1, 2, 20, 21, 33, 39}, std::vector<int>{25}})
    for (int count : {9, 45, 64}) {
      std::vector<int> inside;
      for (int i : missing)
        if (i < count) inside.push_back(i);
      UseGappedBars(count, inside);
      // Volumes as long as the prices, and seven bars shorter.
      for (int volumes : {count, count - 7}) {
        source.BuildSeries(bars.data(), volumes, 1, 1, 0, 1000, 2, SeriesVolume, false);
        for (const auto& chain : chains)
          for (int window : {1, 2, 3, 4, 5, 30}) {
            const std::string head = "HALF:C-C+1073741823.5;S:SUM(" + chain + ",0);";
            const std::string together = head + "M:MA(S," + std::to_string(window) + ");";
            const std::string alone = head + "M:MA(S*1," + std::to_string(window) + ");";
            for (const char* line : {"S", "M"})
              EXPECT_EQ(Of(alone, line), Of(together, line))
                  << together << " " << line << " over " << count << ", volumes " << volumes
                  << (wide ? ", wide" : "");
          }
      }
    }
}

// The running sum of an IF and its average make two series, the sums first: when the
// average's cannot be made, both lines are still computed, the usual way.
TEST_F(CombinedLoopsTest, RunningSumOfAnIfWithoutRoomForItsAverageIsComputedTheUsualWay) {
  UseGappedBars(40, {0, 1, 20});
  const std::string together = "S:SUM(IF(C>REF(C,1),C,0),0);M:MA(S,3);";
  const std::string alone = "S:SUM(IF(C>REF(C,1),C,0),0);M:MA(S*1,3);";
  for (const char* line : {"S", "M"}) {
    const auto want = Of(alone, line);
    ASSERT_NE(std::vector<double>(want.size(), M), want) << line;
    struct Restore {
      ~Restore() { AllocByKind = DefaultAllocByKind; }
    } restore;
    g_seriesMadeForLoopsTest = 0;
    g_seriesRefusedForLoopsTest = 2;
    AllocByKind = RefusingAllocForLoopsTest;
    EXPECT_EQ(want, Of(together, line)) << line;
  }
}

}  // namespace
