/*
 * Spreads the volume of each K-line record over the pixel rows between its high and low, sorts the
 * records into bands by age, and draws the bands as horizontal bars. ComputeCostDistribution fills
 * one row table and one set of statistics that all charts share, and DrawCostDistribution reads
 * them, so each plot must be computed just before it is drawn. SelectChartColorScheme has to run
 * after a change of mode, since the band colours depend on it. Of the mode options, flame wins
 * over activity and activity over cost.
 */
#include "charts/techchart/CostDistribution.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "core/tables/FinanceData.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/app/WinApp.h"

namespace {

constexpr const char* kCostSection = "UserData";
constexpr const char* kCostEntry = "MoveCostData";
constexpr const char* kFlameItem = "\xBB\xF0\xD1\xE6\xC9\xBD";       // 火焰山
constexpr const char* kActivityItem = "\xBB\xEE\xD4\xBE\xB6\xC8";    // 活跃度
constexpr const char* kCostItem = "\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC";  // 成本分布
constexpr const char* kCostBackgroundItem = "\xB1\xB3\xBE\xB0";              // 背景
constexpr const char* kTextFont = "\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC\xD4\xC6\xCE\xC4\xB1\xBE";  // 成本分布云文本

enum CostMode { MODE_NONE, MODE_COST, MODE_FLAME, MODE_ACTIVITY };

CostMode ModeOf(DWORD o) {
  if (o & TECHOPT_FLAME_MODE) return MODE_FLAME;
  if (o & TECHOPT_ACTIVITY_MODE) return MODE_ACTIVITY;
  if (o & TECHOPT_COST_MODE) return MODE_COST;
  return MODE_NONE;
}

CostMode CurrentMode() { return ModeOf(TechChartOptions()); }

// The rows of every band, grown to the tallest plot drawn so far. Only the rows written
// since the last clearing are cleared again: a plot mostly uses a few bands of a part of
// the table, and clearing all of it costs as much as the distribution itself.
struct RowTable {
  int rows = 1000;
  std::vector<double> values = std::vector<double>((size_t)kCostBands * 1000, 0.0);
  int written[kCostBands] = {};  // rows of each band that may hold values
  double* Band(int b) { return values.data() + (size_t)b * (size_t)rows; }
  // A band about to be written over the plot's height.
  double* WriteBand(int b) {
    // Prepare clears just the rows counted here, so values written through Band() alone would be
    // left over in the next plot.
    written[b] = height;
    return Band(b);
  }
  void Prepare(int nHeight) {
    if (nHeight > rows) {
      // The row count is also the distance between bands, so a change moves every band and the
      // whole table is set to zero anew.
      rows = nHeight;
      values.assign((size_t)kCostBands * (size_t)rows, 0.0);
      std::fill(std::begin(written), std::end(written), 0);
    } else {
      // Clears by the old counts, which is why they are reset after this line and not before.
      for (int b = 0; b < kCostBands; ++b) std::fill(Band(b), Band(b) + written[b], 0.0);
      std::fill(std::begin(written), std::end(written), 0);
    }
    height = nHeight;
  }

 private:
  int height = 0;
};

RowTable& CostRows() {
  static RowTable s_rows;
  return s_rows;
}

CostDistStats& Stats() {
  static CostDistStats s_stats;
  return s_stats;
}

// The band of record i of day a by age thresholds t[0..n-1]; -1 for none.
int AgeBand(const INT32* t, int n, int a, int s, int i) {
  if (n <= 0) return -1;
  // With thresholds 10, 20, 30 and a = 100, records 91 to 100 are band 0, 80 to 90 band 1, 70 to
  // 79 band 2 and older ones down to s band 3. Record 80 fits two ranges and the first one wins.
  if (i > a - t[0] && i <= a) return 0;
  for (int j = 0; j + 1 < n; ++j)
    if (i >= a - t[j + 1] && i <= a - t[j]) return j + 1;
  if (i >= s && i < a - t[n - 1]) return n;
  // With the single threshold 10 and a = 100, record 90 is neither above nor below the limit and
  // ends here; the caller then reuses the previous record's band.
  return -1;
}

}  // namespace

void CostDistSettings::SetDefaults() {
  *this = CostDistSettings{};
  method = 1;
  for (int i = 0; i < 10; ++i) {
    // The days become 5, 10 up to 50, and the flame and activity days 10, 20 up to 100.
    days[i] = 5 * (i + 1);
    flameDays[i] = activityDays[i] = 10 * (i + 1);
  }
  for (int i = 0; i < 10; ++i) {
    // The counts rely on the reset above having set them to 0; with these defaults both end at 10.
    if (flameDays[i] != 0) ++flameCount;
    if (activityDays[i] != 0) ++activityCount;
  }
}

CostDistSettings* GetCostDistSettings() {
  // The defaults stand until the saved settings are read over them.
  static CostDistSettings s_settings = [] {
    CostDistSettings s{};
    s.SetDefaults();
    return s;
  }();
  return &s_settings;
}

int LoadCostDistSettings() {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return 0;
  LPBYTE pData = nullptr;
  UINT nBytes = 0;
  if (!pApp->GetProfileBinary(kCostSection, kCostEntry, &pData, &nBytes)) return 0;
  // GetProfileBinary allocates the buffer with new[] and leaves it to the caller, so it is owned
  // before the size check can return.
  std::unique_ptr<BYTE[]> owned(pData);
  // A block of another size does not match the structure's layout and is ignored, which leaves the
  // current settings as they were.
  if (nBytes != sizeof(CostDistSettings)) return 0;
  CostDistSettings s;
  std::memcpy(&s, pData, sizeof s);
  // The counts bound loops over arrays of 10 days, so saved values are brought into that range.
  s.flameCount = std::clamp(s.flameCount, 0, 10);
  s.activityCount = std::clamp(s.activityCount, 0, 10);
  *GetCostDistSettings() = s;
  return 1;
}

int SaveCostDistSettings() {
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->WriteProfileBinary(kCostSection, kCostEntry, reinterpret_cast<LPBYTE>(GetCostDistSettings()),
                                          sizeof(CostDistSettings))
             ? 1
             : 0;
}

const CostDistStats& GetCostDistStats() { return Stats(); }

// Gives 0 outside the table, so a caller that asks for a row too many gets an empty bar.
double CostRow(int nBand, int nRow) {
  RowTable& t = CostRows();
  if (nBand < 0 || nBand >= kCostBands || nRow < 0 || nRow >= t.rows) return 0;
  return t.Band(nBand)[nRow];
}

int CostRowCapacity() { return CostRows().rows; }

// Scales the finance value by 10000 to compare it with summed volumes: 2.5 gives 25000. The result
// -1 makes ComputeCostDistribution use fallbackDays instead.
double CostTurnoverBase(const StockKey* pKey) {
  const FinanceRecord* pRecord = pKey ? GetFinanceData(pKey) : nullptr;
  const double v = pRecord ? GetFinanceValue(pRecord, FINANCE_TOTAL_SHARES) : FINANCE_INVALID_VALUE;
  return v == FINANCE_INVALID_VALUE || v < 0 ? -1.0 : v * 10000.0;
}

int ComputeCostDistribution(CFigurePainter* pPainter, const KLineRecord* pRecords, int nCount, CostDistState* pState,
                            double dTurnoverBase, int a) {
  if (!pState) return 0;
  // Cleared before any check, so that every early return leaves a state that DrawCostDistribution
  // refuses to draw.
  pState->ready = 0;
  if (!pPainter || !pRecords || nCount <= 0 || !pPainter->GetOwner() || a < 0 || a >= nCount) return 0;
  const CostDistSettings& settings = *GetCostDistSettings();
  // The days back from a whose volumes reach the turnover base.
  int d;
  if (dTurnoverBase >= 0) {
    // If the volumes never reach the base, d stays a and the distribution goes back to record 0.
    // With a base of 1000 and 400 a day, the third day reaches it and d is 2.
    d = a;
    double dSum = 0;
    for (int j = a; j >= 0; --j) {
      // Read as unsigned, so a volume above the signed 32-bit range does not turn negative.
      dSum += (double)(UINT32)pRecords[j].m_lVolume;
      if (dSum >= dTurnoverBase) {
        d = a - j;
        break;
      }
    }
  } else {
    if (pState->fallbackDays <= 0) return 0;
    d = pState->fallbackDays;
  }
  pState->maxRowTotal = 1.0;
  const int s = std::max(a - d, 0);
  const int H = pPainter->GetDrawRect().Height();
  if (H <= 0) return 0;
  RowTable& table = CostRows();
  table.Prepare(H);
  const double dMax = pPainter->GetValueMax();
  double dRange = dMax - pPainter->GetValueMin();
  // Keeps a flat chart, whose maximum equals its minimum, from dividing by zero.
  if (dRange <= 1) dRange = 1;
  const CostMode mode = CurrentMode();
  const int nFlame = std::clamp(settings.flameCount, 0, 10);
  const int nActivity = std::clamp(settings.activityCount, 0, 10);
  int nBand = -1;
  // The plain modes' band falls by one every d / 5 + 1 records back from a: counted along
  // rather than divided out for every record.
  const int nAgeWidth = d / 5 + 1;
  int nAgeBand = 0, nAgeStep = -1;
  for (int i = a; i >= s; --i) {
    const KLineRecord& r = pRecords[i];
    // Must come before the skip below: a record outside the plot still counts towards the age. The
    // step starts at -1 so that the first record leaves it at 0.
    if (++nAgeStep == nAgeWidth) nAgeStep = 0, ++nAgeBand;
    // Row 0 is the top of the plot. With a maximum of 200, a range of 100 and 400 rows, a high of
    // 150 lands in row 200.
    int rh = (int)((dMax - r.m_lHigh) / dRange * H);
    int rl = (int)((dMax - r.m_lLow) / dRange * H);
    if (rh > H || rl < 0) continue;
    rh = std::max(rh, 0);
    rl = std::min(rl, H);
    const UINT64 volume = (UINT32)r.m_lVolume;
    int b;
    if (mode == MODE_FLAME)
      b = AgeBand(settings.flameDays, nFlame, a, s, i);
    else if (mode == MODE_ACTIVITY)
      b = AgeBand(settings.activityDays, nActivity, a, s, i);
    else
      b = 4 - nAgeBand;
    if (b < 0 && (mode == MODE_FLAME || mode == MODE_ACTIVITY)) {
      // Without thresholds there are no bands to fill, so the function leaves with the state not
      // ready.
      if ((mode == MODE_FLAME ? nFlame : nActivity) == 0) return 0;
      b = nBand;  // between the thresholds: the previous record's band
    }
    if (b < 0 || b >= kCostBands) break;
    nBand = b;
    double* pRow = table.WriteBand(b);
    // rh can equal H here, one past the last row, hence the minimum in the addition.
    if (rl <= rh) {
      // High and low in one row: the whole volume goes there.
      pRow[std::min(rh, H - 1)] += (double)volume;
    } else if (settings.method == 2) {
      // Method 2 gives the rows rh to rl - 1 equal truncated shares; any other method uses the
      // triangle below.
      const UINT64 v = volume / (UINT64)std::max(rl - rh + 1, 1);
      for (int row = rh; row < rl; ++row) pRow[row] += (double)v;
    } else {
      // Two truncating divisions by the span are one by its square: the row t rows from
      // either end gets v4 * t / span2. Both sides' rows of one t share that share, and its
      // quotient and remainder are carried from t to t + 1: the same truncated shares
      // without a 64-bit division per row.
      const INT64 span2 = (INT64)(rl - rh) * (rl - rh), m = (rh + rl) / 2;
      const INT64 v4 = 4 * (INT64)volume;
      INT64 stepQ, stepR;
      // When both operands fit 32 bits, the cheaper unsigned division gives the same quotient and
      // remainder.
      if (v4 <= 0xFFFFFFFFll && span2 <= 0xFFFFFFFFll) {
        stepQ = (UINT32)v4 / (UINT32)span2;
        stepR = (UINT32)v4 % (UINT32)span2;
      } else {
        stepQ = v4 / span2;
        stepR = v4 % span2;
      }
      const INT64 nRising = m - rh, nFalling = rl - m;  // rows rh.. m - 1 and m .. rl - 1
      INT64 q = 0, rem = 0;
      for (INT64 t = 0; t <= nFalling; ++t) {
        // The rising side stops at m - 1, so the peak row m is written once, by the falling side.
        if (t < nRising) pRow[rh + t] += (double)q;
        // At t = 0 this would be row rl, which may equal H and lie past the band's rows.
        if (t > 0) pRow[rl - t] += (double)q;
        q += stepQ;
        rem += stepR;
        // One subtraction is enough, because rem and stepR were both below span2.
        if (rem >= span2) rem -= span2, ++q;
      }
    }
  }
  // Accumulation: the total band holds every band's share.
  int nTotalBand = 0;
  for (int row = 0; row < H; ++row) {
    if (mode == MODE_FLAME || mode == MODE_NONE) {
      // Runs from the oldest band down, so each band ends up holding itself and all older ones: 5,
      // 3, 2 become 10, 5, 2, with the total in band 0.
      for (int j = kCostBands - 2; j >= 0; --j) table.Band(j)[row] += table.Band(j + 1)[row];
    } else if (mode == MODE_COST) {
      // The plain bands go no higher than 4, so the sum starts there.
      for (int j = 3; j >= 0; --j) table.Band(j)[row] += table.Band(j + 1)[row];
    } else {
      // Activity sums the other way: each band holds itself and all newer ones, and the total
      // lands in band nActivity.
      for (int j = 1; j <= nActivity; ++j) table.Band(j)[row] += table.Band(j - 1)[row];
    }
  }
  // The sums went into the bands the mode adds to.
  if (mode == MODE_FLAME || mode == MODE_NONE)
    for (int b = 0; b <= kCostBands - 2; ++b) table.WriteBand(b);
  else if (mode == MODE_COST)
    for (int b = 0; b <= 3; ++b) table.WriteBand(b);
  else
    for (int b = 1; b <= nActivity; ++b) table.WriteBand(b);
  if (mode == MODE_ACTIVITY) nTotalBand = nActivity;
  const double* pTotal = table.Band(nTotalBand);
  // Starts from the 1.0 set above, so the bar scale never divides by zero.
  for (int row = 0; row < H; ++row) pState->maxRowTotal = std::max(pState->maxRowTotal, pTotal[row]);
  // Statistics.
  CostDistStats& stats = Stats();
  stats = CostDistStats{};
  stats.date = (INT32)pRecords[a].m_dwTime;
  const int c = std::clamp((int)((dMax - pRecords[a].m_lClose) / dRange * H), 0, H);
  double U = 0, L = 0;
  // Rows above the close are higher prices and go to U; the close row and those below go to L. U =
  // 300 and L = 700 give a profit share of 0.7.
  for (int row = 0; row < H; ++row) (row < c ? U : L) += pTotal[row];
  if (U + L != 0) stats.profitShare = (float)(L / (U + L));
  stats.closeRow = (float)c;
  auto bandSum = [&](int b) {
    double sum = 0;
    for (int row = 0; row < H; ++row) sum += table.Band(b)[row];
    return sum;
  };
  if (mode == MODE_FLAME) {
    const double dAll = bandSum(0);
    for (int j = 1; j <= nFlame && dAll != 0; ++j) {
      const double v = bandSum(j);
      // Each band includes the older ones, so once one is empty the rest are too. Their zeros end
      // the legend's loop in DrawCostDistribution.
      if (v == 0) break;
      stats.flame[j] = (float)(v / dAll * 100);
    }
  } else if (mode == MODE_ACTIVITY) {
    const double dAll = bandSum(nActivity);
    for (int j = 0; j < nActivity && dAll != 0; ++j) {
      const double v = bandSum(j);
      stats.activity[j] = (float)(v / dAll * 100);
      // Once a band holds the whole volume, later ones would repeat 100%. They stay 0, which ends
      // the legend there.
      if (v == dAll) break;
    }
  }
  pState->ready = 1;
  return 1;
}

// ---- Band colours ----

CostColourScheme& GetCostColourScheme() {
  // Each band learns its index once; ComputeCostBandColour derives the colour from it. The colours
  // stay 0 until SelectChartColorScheme runs.
  static CostColourScheme s_scheme = [] {
    CostColourScheme s;
    for (int b = 0; b < kCostBands; ++b) s.bands[(size_t)b] = {(BYTE)b, 0};
    return s;
  }();
  return s_scheme;
}

void SetBandColour(CostBandColour* pBand, BYTE red, BYTE green, BYTE blue) {
  ComputeCostBandColour(pBand, RGB(red, green, blue), TechChartOptions());
}

void ComputeCostBandColour(CostBandColour* pBand, COLORREF base, DWORD dwOptions) {
  if (!pBand) return;
  const BYTE red = GetRValue(base), green = GetGValue(base), blue = GetBValue(base);
  const int k = pBand->band;
  switch (ModeOf(dwOptions)) {
    case MODE_FLAME:
      // The factor 28 keeps the green within a byte: band 10 gives 28 * 9 = 252, band 3 gives 56.
      pBand->colour = k == 0 ? RGB(red, 255, 0) : RGB(red, (BYTE)(28 * (k - 1)), blue);
      break;
    case MODE_ACTIVITY:
      // Green rises as blue falls: band 3 gets green 84 and blue 171, band 9 gets 252 and 3.
      pBand->colour = k == 10 ? RGB(red, 255, 0) : RGB(red, (BYTE)(28 * k), (BYTE)(255 - 28 * k));
      break;
    case MODE_COST:
      if (k == 10) {
        const ColorItem* pBack = FindPainterColour(kCostBackgroundItem);
        pBand->colour = pBack ? pBack->colour : 0;
      } else {
        pBand->colour = RGB((BYTE)(red - 25 * k), (BYTE)(green - 25 * k), (BYTE)(blue - 25 * k));
      }
      break;
    // Without a mode the band keeps the colour it had.
    case MODE_NONE:
      break;
  }
}

void SelectChartColorScheme() {
  const CostMode mode = CurrentMode();
  const char* pszItem = mode == MODE_FLAME ? kFlameItem : mode == MODE_ACTIVITY ? kActivityItem : kCostItem;
  CostColourScheme& scheme = GetCostColourScheme();
  // If the catalogue has no such colour, the previous base stays and the bands are still
  // recomputed from it for the current mode.
  if (const ColorItem* pBase = FindPainterColour(pszItem)) {
    scheme.item.colour = pBase->colour;
    scheme.item.penStyle = pBase->penStyle;
    scheme.item.penWidth = pBase->penWidth;
  }
  const COLORREF c = scheme.item.colour;
  for (CostBandColour& band : scheme.bands) SetBandColour(&band, GetRValue(c), GetGValue(c), GetBValue(c));
}

// ---- Drawing ----

int DrawCostDistribution(CFigurePainter* pPainter, CDC* pDC, const CostDistState& state, const RECT& rcText,
                         double dTradableShares) {
  if (!state.ready) return 0;
  if (!pPainter || !pDC) return 0;
  const CRect plot = pPainter->GetDrawRect();
  const int nPlotLeft = (SHORT)plot.left, nPlotRight = (SHORT)plot.right, nPlotTop = (SHORT)plot.top;
  const int nWidth = (SHORT)plot.Width();
  // The table may hold fewer rows than the plot has now, so drawing stops at its capacity.
  const int H = std::min((int)plot.Height(), CostRowCapacity());
  const DWORD o = TechChartOptions();
  int X0, W, y0;
  if (o & TECHOPT_COST_IN_PANE) {
    X0 = nPlotRight;
    // In the pane, bars start at the right edge and grow left over at most a third of the width.
    // With the edge at 400 and a width of 300, a row at half the maximum reaches x = 350.
    W = nWidth / 3;
    y0 = nPlotTop;
  } else {
    X0 = nPlotLeft;
    // The negative width turns the formula in xOf round, so bars grow right from the left edge:
    // with the edge at 100 and a width of 300, half the maximum reaches x = 250.
    W = -nWidth;
    y0 = nPlotTop + 9;
  }
  const double M = state.maxRowTotal > 0 ? state.maxRowTotal : 1.0;
  auto xOf = [&](int b, int i) { return (int)(X0 - CostRow(b, i) / M * W); };
  const CostColourScheme& scheme = GetCostColourScheme();
  const ColorItem* pBack = FindPainterColour(kCostBackgroundItem);
  const COLORREF back = pBack ? pBack->colour : 0;
  // Flipping all 24 colour bits gives lines and text that stand out from most backgrounds.
  const COLORREF inverse = back ^ 0xFFFFFF;
  std::vector<std::unique_ptr<CPen>> pens;
  for (int k = 0; k < kCostBands; ++k)
    pens.push_back(std::make_unique<CPen>(scheme.item.penStyle, k == 10 ? 1 : scheme.item.penWidth,
                                          scheme.bands[(size_t)k].colour));
  CPen rowPen(PS_SOLID, 1, inverse);
  // The pens are destroyed when this function ends, so every return from here on must first select
  // the old pen back.
  CPen* pOldPen = pDC->SelectObject(pens[0].get());
  auto line = [&](int b, int i) {
    pDC->MoveTo(xOf(b, i), y0 + i);
    pDC->LineTo(X0, y0 + i);
  };
  const float fCloseRow = GetCostDistStats().closeRow;
  if (o & (TECHOPT_COST_MODE | TECHOPT_FLAME_MODE)) {
    for (int i = 0; i < H; ++i)
      for (int j = 0; j < kCostBands; ++j) {
        // Band 0 is the total and the longest bar, so it goes first and the shorter bands are
        // drawn over it. It gets a line in every third row only, with pen 10 above the close and
        // the inverse colour from there down.
        if (j == 0) {
          pDC->SelectObject(i < fCloseRow ? pens[10].get() : &rowPen);
          if (i % 3 == 0) line(0, i);
        } else {
          // Pen 10 already marks the rows above the close, so band 10 takes pen 0.
          pDC->SelectObject(pens[j == 10 ? 0 : (size_t)j].get());
          line(j, i);
        }
      }
  } else if (o & TECHOPT_ACTIVITY_MODE) {
    for (int i = 0; i < H; ++i)
      for (int n = kCostBands - 1; n >= 0; --n) {
        pDC->SelectObject(pens[(size_t)n].get());
        if (n != 10 || i % 3 == 0) line(n, i);
      }
  }
  // Plain cost mode ends here, without outlines, legend or statistics.
  if ((o & TECHOPT_COST_MODE) && !(o & (TECHOPT_FLAME_MODE | TECHOPT_ACTIVITY_MODE))) {
    pDC->SelectObject(pOldPen);
    return 1;
  }
  // Outlines of the bands: one polyline per run of rows that reach beyond the axis.
  if (o & (TECHOPT_FLAME_MODE | TECHOPT_ACTIVITY_MODE)) {
    pDC->SelectObject(&rowPen);
    const BOOL bFlame = (o & TECHOPT_FLAME_MODE) != 0;
    std::vector<POINT> run;
    run.reserve((size_t)std::max(H, 0));
    for (int b = kCostBands - 2; b >= 0; --b) {
      run.clear();
      for (int i = 0; i < H; ++i) {
        // Flame leaves out band 0, which is its total; activity leaves out the last band.
        const int x = xOf(bFlame ? b + 1 : b, i);
        if (x == 0) {
          if (!run.empty()) pDC->Polyline(run.data(), (int)run.size());
          run.clear();
          continue;
        }
        run.push_back({x, y0 + i});
      }
      if (!run.empty()) pDC->Polyline(run.data(), (int)run.size());
    }
  }
  const CostDistStats& stats = GetCostDistStats();
  if (stats.date == 0) {
    pDC->SelectObject(pOldPen);
    return 1;
  }
  // The legend and the statistics.
  CFont* pFont = FindPainterFont(kTextFont);
  CFont* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
  pDC->SetTextColor(0);
  const CSize sz = pDC->GetTextExtent("A", 1);
  const int h = sz.cy + 2;
  const CRect R0(rcText);
  const int nRight = R0.right - 5;
  const int nLeft = std::max(nRight - 16 * (int)sz.cx, 0);
  const CostDistSettings& settings = *GetCostDistSettings();
  auto legend = [&](int idx, int nSlot, int nDays, float fShare, const char* pszFormat) {
    // Slots stack upwards from the four text lines at the bottom. With h = 16 and a bottom of 400,
    // the text starts at 336 and slot 1 takes 317 to 333.
    const int nBottom = R0.bottom - (nSlot + 3) * h - 3;
    CRect box(nLeft, nBottom - h, nRight, nBottom);
    pDC->FillSolidRect(&box, scheme.bands[(size_t)idx].colour);
    pDC->Draw3dRect(&box, inverse, inverse);
    CString s;
    s.Format(pszFormat, nDays, fShare);
    box.left += 2;
    pDC->DrawText(s, -1, &box, 0);
  };
  const BOOL bFlame = (o & TECHOPT_FLAME_MODE) != 0, bActivity = !bFlame && (o & TECHOPT_ACTIVITY_MODE);
  if (bFlame)
    for (int idx = 1; idx <= std::clamp(settings.flameCount, 0, 10) && stats.flame[idx] != 0; ++idx)
      legend(idx, idx, settings.flameDays[idx - 1], stats.flame[idx], "%d\xCC\xEC\xC7\xB0%.2f%%");  // %d天前
  if (bActivity)
    for (int idx = 0; idx < std::clamp(settings.activityCount, 0, 10) && stats.activity[idx] != 0; ++idx)
      legend(idx, idx + 1, settings.activityDays[idx], stats.activity[idx], "%d\xCC\xEC\xC4\xDA%.2f%%");  // %d天内
  CRect S(R0.left, R0.top, R0.right - 5, R0.bottom);
  if (bFlame || bActivity) S.top = R0.bottom - 4 * h;
  CString lines[4];
  lines[0].Format("\xB3\xC9\xB1\xBE\xB7\xD6\xB2\xBC\xC8\xD5\xC6\xDA\xA3\xBA%d", stats.date);  // 成本分布日期：
  lines[1].Format("\xBB\xF1\xC0\xFB\xC5\xCC\xA3\xBA%.2f%%", stats.profitShare * 100.0);         // 获利盘：
  lines[2].Format("\xCC\xD7\xC0\xCE\xC5\xCC\xA3\xBA%.2f%%", (1 - stats.profitShare) * 100.0);   // 套牢盘：
  // The value counts lots of 100 shares: 5000 shows as 50.00万 and 2500000 as 2.50亿. A negative
  // value shows as a dash.
  if (dTradableShares == -2147483648.0 || dTradableShares < 0)
    lines[3] = "\xC1\xF7\xCD\xA8\xC5\xCC\xA3\xBA-";  // 流通盘：-
  else if (dTradableShares > 10000)
    lines[3].Format("\xC1\xF7\xCD\xA8\xC5\xCC\xA3\xBA%.2f\xD2\xDA", dTradableShares * 0.000001);  // 流通盘：%.2f亿
  else
    lines[3].Format("\xC1\xF7\xCD\xA8\xC5\xCC\xA3\xBA%.2f\xCD\xF2", dTradableShares * 0.01);  // 流通盘：%.2f万
  for (int k = 0; k < 4; ++k) {
    pDC->SetTextColor(inverse);
    pDC->DrawText(lines[k], -1, &S, 0);
    if (k < 3) S.OffsetRect(0, h);
  }
  pDC->SetTextColor(back);
  if (pOldFont) pDC->SelectObject(pOldFont);
  pDC->SelectObject(pOldPen);
  return 1;
}
