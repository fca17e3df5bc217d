// The distribution of the holding cost of the traded shares over the price axis of one day
// ("成本分布"), and its flame ("火焰山") and activity ("活跃度") forms that colour it by the age of
// the trades: the settings kept in the profile, the process-wide row table and statistics, the
// band colours, and the drawing of the profile with its legend and statistics lines.
#pragma once

#include <array>

#include "core/securities/StockKey.h"
#include "core/tables/KLineRecord.h"
#include "formula/values/ColorItem.h"
#include "platform/platform.h"

class CDC;
class CFigurePainter;

constexpr int kCostBands = 11;

#pragma pack(push, 1)
// Saved whole as "MoveCostData" of "UserData".
struct CostDistSettings {
  INT32 method;            // 1 triangular, 2 uniform
  INT32 dialog[4];         // the settings dialog's own
  INT32 days[10];          // the settings dialog's own
  INT32 flameDays[10];     // ages of the flame bands, ascending
  INT32 activityDays[10];  // ages of the activity bands, ascending
  INT32 flameCount;        // the thresholds in use
  INT32 activityCount;

  // Method 1, the lists 5..50, 10..100 and 10..100, and the counts of their non-zero values.
  void SetDefaults();
};
#pragma pack(pop)
static_assert(sizeof(CostDistSettings) == 148);

// What a page keeps of its last computation.
struct CostDistState {
  BYTE ready = 0;
  INT32 fallbackDays = 0;  // the days distributed when the share capital is unknown
  double maxRowTotal = 0;
};

// What the computation leaves for the drawing.
struct CostDistStats {
  INT32 date = 0;
  float profitShare = 0;
  float closeRow = 0;
  float flame[kCostBands] = {};     // 1..10
  float activity[kCostBands] = {};  // 0..9
};

struct CostBandColour {
  BYTE band;
  COLORREF colour;
};

// The scheme's base item and the eleven band colours.
struct CostColourScheme {
  ColorItem item;
  std::array<CostBandColour, kCostBands> bands;
};

CostDistSettings* GetCostDistSettings();
// "MoveCostData" of "UserData": only a value of exactly 148 bytes is taken; 1 when taken.
int LoadCostDistSettings();
int SaveCostDistSettings();
const CostDistStats& GetCostDistStats();
// Band b's value at pixel row i of the last computation (0 outside the rows written).
double CostRow(int nBand, int nRow);
int CostRowCapacity();

// The distribution of day a of the records over the painter's value range and plot rows:
// the days back from a whose volumes first reach the turnover base (shares; negative: the
// state's fallback days). 1 and the state ready when computed.
int ComputeCostDistribution(CFigurePainter* pPainter, const KLineRecord* pRecords, int nCount, CostDistState* pState,
                            double dTurnoverBase, int a);
// The share capital of a security in shares from its finance figures; -1 when unknown.
double CostTurnoverBase(const StockKey* pKey);

CostColourScheme& GetCostColourScheme();
// Chooses the base item by the mode and colours the bands from it.
void SelectChartColorScheme();
void SetBandColour(CostBandColour* pBand, BYTE red, BYTE green, BYTE blue);
// The colour of band pBand->band from a base colour under the display bits of an option word
// (0x800000 cost, 0x1000000 flame, 0x2000000 activity); no mode bit leaves the colour alone.
void ComputeCostBandColour(CostBandColour* pBand, COLORREF base, DWORD dwOptions);

// Draws the profile of the last computation with the painter's plot (in the K-line pane from
// the right edge over a third of the width, else from the left over the whole width), the
// band outlines, the legend and the statistics lines inside the text rectangle. The tradable
// shares are in hundreds (-2147483648 unknown). 1 when drawn, 0 when the state is not ready.
int DrawCostDistribution(CFigurePainter* pPainter, CDC* pDC, const CostDistState& state, const RECT& rcText,
                         double dTradableShares);
