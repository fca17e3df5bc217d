// The cost distribution: the days distributed, the rows and bands, the statistics, the saved
// settings and the panel's drawing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "charts/techchart/CostDistribution.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "platform/afx/app/WinApp.h"
#include "tests/techchart/PainterTestUtil.h"

namespace costdisttests {

// A pane whose painter spans prices 0..H (one price unit per row) over a plot H rows high.
struct Plot {
  explicit Plot(int H) : pane() {
    pane.SetRect(CRect(0, 0, 300, H + 200), nullptr);
    CFigurePainter* p = PainterOf(pane);
    p->SetMargins(0, 0, 0, 0);
    p->SetRect(CRect(0, 0, 300, H));
    p->SetValueRange(0, H, 0, 0, 1, 2, -1);
  }
  CFigurePainter* painter() { return PainterOf(pane); }
  CDrawTechKLine pane;
};

// One record per day whose high and low lie in the row of its price.
KLineRecord Bar(INT32 price, INT32 volume) {
  KLineRecord r{};
  r.m_dwTime = 20240102;
  r.m_lOpen = r.m_lHigh = r.m_lLow = r.m_lClose = price;
  r.m_lVolume = volume;
  return r;
}

double BandTotal(int b, int H) {
  double s = 0;
  for (int i = 0; i < H; ++i) s += CostRow(b, i);
  return s;
}

struct Cost : ::testing::Test {
  void SetUp() override {
    paintertest::LoadCatalogue();
    saved = *GetCostDistSettings();
    TechChartOptions() = TECHOPT_COST_MODE;
  }
  void TearDown() override {
    *GetCostDistSettings() = saved;
    TechChartOptions() = 0;
  }
  CostDistSettings saved;
  CostDistState state;
};

TEST_F(Cost, TheTurnoverBaseChoosesTheDaysDistributed) {
  Plot plot(100);
  // Prices 10, 20, ... so that each day has its own row.
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 8; ++i) bars.push_back(Bar(90 - 10 * i, 1000 * (i + 1)));
  const int a = 7;
  const double all = 36000;
  struct Case {
    double base;
    double distributed;
  } cases[] = {
      {1e12, all},      // above the whole history: back to the first record
      {0, 8000},        // record a alone
      {15000, 8000 + 7000},
      {15001, 8000 + 7000 + 6000},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(1, ComputeCostDistribution(plot.painter(), bars.data(), 8, &state, c.base, a));
    EXPECT_EQ(1, state.ready);
    EXPECT_DOUBLE_EQ(c.distributed, BandTotal(0, 100)) << c.base;
  }
  // An unknown share capital takes the page's fallback days; none gives nothing.
  state.fallbackDays = 1;
  ASSERT_EQ(1, ComputeCostDistribution(plot.painter(), bars.data(), 8, &state, -1, a));
  EXPECT_DOUBLE_EQ(15000, BandTotal(0, 100));
  state.fallbackDays = 0;
  EXPECT_EQ(0, ComputeCostDistribution(plot.painter(), bars.data(), 8, &state, -1, a));
  EXPECT_EQ(0, state.ready);
}

TEST_F(Cost, OneRowKeepsTheWholeVolumeInBothMethods) {
  Plot plot(100);
  std::vector<KLineRecord> bars = {Bar(40, 999)};
  for (int method : {1, 2}) {
    GetCostDistSettings()->method = method;
    ASSERT_EQ(1, ComputeCostDistribution(plot.painter(), bars.data(), 1, &state, 0, 0));
    EXPECT_DOUBLE_EQ(999, CostRow(0, 60)) << method;
    EXPECT_DOUBLE_EQ(999, BandTotal(0, 100)) << method;
  }
  // Spread over rows 20..60: the triangle peaks in the middle, the uniform rows are equal.
  KLineRecord wide = Bar(50, 4000);
  wide.m_lHigh = 80;
  wide.m_lLow = 40;
  GetCostDistSettings()->method = 2;
  ComputeCostDistribution(plot.painter(), &wide, 1, &state, 0, 0);
  EXPECT_DOUBLE_EQ(4000 / 41, CostRow(0, 20));
  EXPECT_DOUBLE_EQ(CostRow(0, 20), CostRow(0, 59));
  EXPECT_EQ(0, CostRow(0, 60));
  GetCostDistSettings()->method = 1;
  ComputeCostDistribution(plot.painter(), &wide, 1, &state, 0, 0);
  EXPECT_EQ(0, CostRow(0, 20));
  EXPECT_GT(CostRow(0, 40), CostRow(0, 30));
  EXPECT_GT(CostRow(0, 40), CostRow(0, 50));
}

TEST_F(Cost, CostModeBandsFollowTheAgeInFifths) {
  Plot plot(100);
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 11; ++i) bars.push_back(Bar(5 + 8 * i, 100));
  // d = 10: three records per band from band 4 down.
  ASSERT_EQ(1, ComputeCostDistribution(plot.painter(), bars.data(), 11, &state, 1100, 10));
  const int expected[11] = {4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1};  // by records back
  for (int k = 0; k < 11; ++k) {
    const int row = 100 - bars[(size_t)(10 - k)].m_lHigh;
    const int b = expected[k];
    EXPECT_DOUBLE_EQ(100, CostRow(b, row)) << k;
    if (b < 4) {
      EXPECT_EQ(0, CostRow(b + 1, row)) << k;
    }
    EXPECT_DOUBLE_EQ(100, CostRow(0, row)) << "band 0 holds the total";
  }
}

TEST_F(Cost, FlameBandsByAgeInDays) {
  TechChartOptions() = TECHOPT_FLAME_MODE;
  Plot plot(400);
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 200; ++i) bars.push_back(Bar(i * 2, 10));
  const int a = 199;
  ASSERT_EQ(1, ComputeCostDistribution(plot.painter(), bars.data(), 200, &state, 1e12, a));
  auto rowOf = [&](int back) { return 400 - bars[(size_t)(a - back)].m_lHigh; };
  // After the flame sums band j holds bands j and above.
  EXPECT_GT(CostRow(0, rowOf(5)), 0);
  EXPECT_EQ(0, CostRow(1, rowOf(5)));
  EXPECT_GT(CostRow(1, rowOf(15)), 0);
  EXPECT_EQ(0, CostRow(2, rowOf(15)));
  EXPECT_GT(CostRow(10, rowOf(150)), 0);
  // The legend's shares of equal days: 190 of 200 are 10 days old or older, 99 older than 100.
  EXPECT_NEAR(95.0, GetCostDistStats().flame[1], 0.01);
  EXPECT_NEAR(49.5, GetCostDistStats().flame[10], 0.01);
}

TEST_F(Cost, TheProfitShareIsTakenInEveryMode) {
  Plot plot(100);
  std::vector<KLineRecord> bars = {Bar(20, 300), Bar(60, 100)};
  bars[1].m_lClose = 150;  // above the range
  for (DWORD mode : {TECHOPT_COST_MODE, TECHOPT_FLAME_MODE}) {
    TechChartOptions() = mode;
    ASSERT_EQ(1, ComputeCostDistribution(plot.painter(), bars.data(), 2, &state, 1e9, 1));
    EXPECT_EQ(0, GetCostDistStats().closeRow);
    EXPECT_FLOAT_EQ(1, GetCostDistStats().profitShare) << mode;
    EXPECT_EQ(20240102, GetCostDistStats().date);
  }
  // A close at 40: 300 below it, 100 above.
  bars[1].m_lClose = 40;
  TechChartOptions() = TECHOPT_COST_MODE;
  ComputeCostDistribution(plot.painter(), bars.data(), 2, &state, 1e9, 1);
  EXPECT_FLOAT_EQ(0.75f, GetCostDistStats().profitShare);
}

TEST_F(Cost, APlotTallerThanAThousandRowsGrowsTheTable) {
  Plot plot(1200);
  std::vector<KLineRecord> bars = {Bar(5, 50), Bar(600, 70)};
  bars[1].m_lHigh = 1199;
  bars[1].m_lLow = 1;
  ASSERT_EQ(1, ComputeCostDistribution(plot.painter(), bars.data(), 2, &state, 1e9, 1));
  EXPECT_GE(CostRowCapacity(), 1200);
  EXPECT_DOUBLE_EQ(50, CostRow(0, 1195));
}

// A triangle's row t rows from its nearer end holds 4 * volume * t / span^2, truncated, also
// where the remainders carry over from row to row; nothing of an earlier, taller plot in
// flame mode stays in the rows or bands this one does not use.
TEST_F(Cost, TriangleRowsAndNoLeftoversOfAnEarlierPlot) {
  TechChartOptions() = TECHOPT_FLAME_MODE;
  {
    Plot tall(400);
    std::vector<KLineRecord> bars;
    for (int i = 0; i < 200; ++i) bars.push_back(Bar(i * 2, 10));
    ASSERT_EQ(1, ComputeCostDistribution(tall.painter(), bars.data(), 200, &state, 1e12, 199));
    ASSERT_GT(CostRow(10, 300), 0);
  }
  TechChartOptions() = TECHOPT_COST_MODE;
  GetCostDistSettings()->method = 1;
  Plot plot(100);
  KLineRecord wide = Bar(50, 4321);
  wide.m_lHigh = 80;  // rows 20..60
  wide.m_lLow = 40;
  ASSERT_EQ(1, ComputeCostDistribution(plot.painter(), &wide, 1, &state, 0, 0));
  const INT64 v4 = 4 * 4321, span2 = 40 * 40;
  for (int row = 0; row < 400; ++row) {
    const INT64 t = row < 20 || row >= 60 ? 0 : row < 40 ? row - 20 : 60 - row;
    ASSERT_EQ((double)(v4 * t / span2), CostRow(4, row)) << row;
    for (int b = 5; b < kCostBands; ++b) ASSERT_EQ(0, CostRow(b, row)) << b << " " << row;
  }
}

TEST_F(Cost, SettingsRoundTripOnlyWhole) {
  namespace fs = std::filesystem;
  const fs::path ini = fs::temp_directory_path() / ("quelbo_costdist_" + std::to_string(getpid()) + ".ini");
  fs::remove(ini);
  CWinApp* pApp = AfxGetApp();
  std::unique_ptr<CWinApp> own;
  if (!pApp) {
    own = std::make_unique<CWinApp>("CostDistTest");
    pApp = own.get();
  }
  const char* oldName = pApp->m_pszProfileName;
  pApp->m_pszProfileName = strdup(ini.c_str());
  EXPECT_EQ(0, LoadCostDistSettings()) << "nothing saved yet";
  GetCostDistSettings()->method = 2;
  GetCostDistSettings()->flameDays[0] = 3;
  ASSERT_EQ(1, SaveCostDistSettings());
  *GetCostDistSettings() = saved;
  ASSERT_EQ(1, LoadCostDistSettings());
  EXPECT_EQ(2, GetCostDistSettings()->method);
  EXPECT_EQ(3, GetCostDistSettings()->flameDays[0]);
  BYTE shorter[100] = {9};
  pApp->WriteProfileBinary("UserData", "MoveCostData", shorter, sizeof shorter);
  *GetCostDistSettings() = saved;
  EXPECT_EQ(0, LoadCostDistSettings());
  EXPECT_EQ(saved.method, GetCostDistSettings()->method);
  free(const_cast<char*>(pApp->m_pszProfileName));
  pApp->m_pszProfileName = oldName;
  fs::remove(ini);
}

TEST_F(Cost, BandColoursByMode) {
  CostBandColour band{0, 0};
  TechChartOptions() = TECHOPT_FLAME_MODE;
  SetBandColour(&band, 200, 100, 50);
  EXPECT_EQ(RGB(200, 255, 0), band.colour);
  band.band = 3;
  SetBandColour(&band, 200, 100, 50);
  EXPECT_EQ(RGB(200, 56, 50), band.colour);
  TechChartOptions() = TECHOPT_ACTIVITY_MODE;
  SetBandColour(&band, 200, 100, 50);
  EXPECT_EQ(RGB(200, 84, 171), band.colour);
  TechChartOptions() = TECHOPT_COST_MODE;
  band.band = 5;
  SetBandColour(&band, 200, 100, 50);
  EXPECT_EQ(RGB(75, 231, 181), band.colour) << "bytes wrap";
}

// A canvas whose DC keeps the texts drawn into rectangles.
class TextDC : public CDC {
 public:
  int DrawText(LPCSTR s, int n, LPRECT r, UINT f) override {
    texts.emplace_back(s, n < 0 ? strlen(s) : (size_t)n);
    return CDC::DrawText(s, n, r, f);
  }
  using CDC::DrawText;
  std::vector<std::string> texts;
};

class TextCanvas : public GdiCanvas {
 public:
  TextCanvas(int w, int h) {
    Make(w, h);
    cdc.Attach(dc);
  }
  ~TextCanvas() override {
    cdc.Detach();
    Free();
  }
  void TestBody() override {}
  using GdiCanvas::At;
  TextDC cdc;
};

TEST_F(Cost, ThePanelDrawsRowsAndItsStatistics) {
  TechChartOptions() = TECHOPT_FLAME_MODE | TECHOPT_COST_IN_PANE;
  SelectChartColorScheme();
  Plot plot(300);
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 60; ++i) bars.push_back(Bar(100 + i, 1000));
  bars.back().m_lClose = 130;
  ASSERT_EQ(1, ComputeCostDistribution(plot.painter(), bars.data(), 60, &state, 1e12, 59));
  struct Case {
    double shares;
    const char* text;
  } cases[] = {{20000, "\xC1\xF7\xCD\xA8\xC5\xCC\xA3\xBA" "0.02\xD2\xDA"},
               {5000, "\xC1\xF7\xCD\xA8\xC5\xCC\xA3\xBA" "50.00\xCD\xF2"},
               {10000, "\xC1\xF7\xCD\xA8\xC5\xCC\xA3\xBA" "100.00\xCD\xF2"},
               {-2147483648.0, "\xC1\xF7\xCD\xA8\xC5\xCC\xA3\xBA-"}};
  for (const Case& c : cases) {
    TextCanvas canvas(300, 500);
    ASSERT_EQ(1, DrawCostDistribution(plot.painter(), &canvas.cdc, state, CRect(0, 300, 300, 500), c.shares));
    const auto& t = canvas.cdc.texts;
    EXPECT_NE(t.end(), std::find(t.begin(), t.end(), std::string(c.text))) << c.shares;
    char profit[64];
    snprintf(profit, sizeof profit, "\xBB\xF1\xC0\xFB\xC5\xCC\xA3\xBA%.2f%%", GetCostDistStats().profitShare * 100.0);
    EXPECT_NE(t.end(), std::find(t.begin(), t.end(), std::string(profit)));
    // Legends of the flame bands in use: 10 and 20 days of the 60 traded.
    EXPECT_NE(t.end(), std::find(t.begin(), t.end(), std::string("10\xCC\xEC\xC7\xB0" "83.33%")));
    // A row reaches left of the plot's right edge by its share of the longest row times a third
    // of the width (band 0 is drawn on every third row, above the close in band 10's colour).
    int row = -1;
    for (int i = 0; i < GetCostDistStats().closeRow && row < 0; i += 3)
      if (CostRow(0, i) > 0) row = i;
    ASSERT_GE(row, 0);
    const int x = (int)(300 - CostRow(0, row) / state.maxRowTotal * 100);
    EXPECT_NE(0xFFFFFFu, canvas.At(x + 1, row) & 0xFFFFFF);
    EXPECT_EQ(0xFFFFFFu, canvas.At(x - 2, row) & 0xFFFFFF);
    EXPECT_EQ(0xFFFFFFu, canvas.At(300 - 100 - 2, row) & 0xFFFFFF);
  }
  CostDistState notReady;
  TextCanvas canvas(300, 500);
  EXPECT_EQ(0, DrawCostDistribution(plot.painter(), &canvas.cdc, notReady, CRect(0, 0, 300, 500), 0));
  EXPECT_TRUE(canvas.cdc.texts.empty());
}

}  // namespace costdisttests

TEST(CostDistDefaults, WordByWord) {
  CostDistSettings s;
  std::memset(&s, 0x5A, sizeof s);
  s.SetDefaults();
  INT32 words[37];
  std::memcpy(words, &s, sizeof words);
  const INT32 expected[37] = {1,  0,  0,  0,  0,  5,  10, 15, 20, 25, 30, 35, 40, 45, 50, 10, 20, 30, 40,
                              50, 60, 70, 80, 90, 100, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 10, 10};
  for (int i = 0; i < 37; ++i) EXPECT_EQ(expected[i], words[i]) << "word " << i;
}
