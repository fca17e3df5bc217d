// The stock quote table fed by one quote push of 2,000 entries: the table finds its security
// among them, formats its 36 cells and repaints into a memory DC. Beside it the reference
// does the least the same screen needs: snprintf of the same 36 values and DrawText of each
// at a fixed rectangle, after the same search. "ratio" is the table's time over the
// reference's (target at most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/PaintSurface.h"
#include "bench/panels/PanelBench.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/quotes/DrawRStockInfo.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/tables/RealTimeRecords.h"
#include "platform/platform.h"
#include "studies/StudyViewObject.h"

namespace {

// Builds eight binary pushes before any timing and feeds them in turn to the table, one per
// iteration, as completed receive notices. The table's timed part is taking the notice and then
// drawing. The reference then reads the same bytes with the same key and font, on the same
// surface, so both sides depend on the entry layout written by the push builder.
constexpr int kEntries = 2000;
constexpr int kWidth = 240, kHeight = 640;
using Clock = std::chrono::steady_clock;

class BenchView : public CStudyViewObject {
 public:
  // A redraw requested through the view does nothing, which leaves the painting to the explicit
  // Draw call in the timed part.
  void RedrawObject(CKPBase*) override {}
};

// The entries and the table's security both get their keys here, starting from zeroed memory, so
// the reference can compare them as eight raw bytes. Index 1999 gives "601999".
StockKey KeyOf(int i) {
  StockKey key{};
  char code[12];
  std::snprintf(code, sizeof code, "%06d", 600000 + i);
  key.Set(0x1101, code);
  return key;
}

// A push of 2,000 stock entries whose last one is the table's security.
std::vector<BYTE> Push(int round) {
  // A 20-byte header, zero except for the type at offset 0 and the count at offset 16, then
  // entries of a 32-byte head and a quote. The reference walks with these same sizes, so they must
  // change together.
  std::vector<BYTE> b(20 + (size_t)kEntries * (32 + sizeof(RealTimeStockQuote)), 0);
  const WORD type = 0x0A01;
  std::memcpy(b.data(), &type, 2);
  const SHORT n = kEntries;
  std::memcpy(b.data() + 16, &n, 2);
  for (int i = 0; i < kEntries; ++i) {
    BYTE* e = b.data() + 20 + (size_t)i * (32 + sizeof(RealTimeStockQuote));
    RealTimeCodeHead head{};
    head.m_Key = KeyOf(i);
    head.m_wMinute = (WORD)(100 + round % 100);
    head.m_lCurVolume = 300 + round;
    head.m_lOuterVolume = 2000000 + round * 10;
    head.m_lInnerVolume = 1500000 + round * 7;
    RealTimeStockQuote q{};
    // The last price stays within 1000 to 1049, inside the low and high. It moves with the round:
    // the table's security, index 1999, has 1049 in round 0 and 1000 in round 1, so successive
    // pushes bring different values to show.
    q.m_lOpen = 990, q.m_lHigh = 1060, q.m_lLow = 980, q.m_lLast = 1000 + (i + round) % 50;
    q.m_dwVolume = 123456789u + (UINT32)round;
    q.m_fAmount = 987654321.0f;
    for (int k = 0; k < 5; ++k) {
      // Bids step down and asks step up from the last price by one per level. Only the bid volumes
      // vary with the round: the first is 100 in round 0 and 400 in round 3.
      q.m_Bid[k] = {q.m_lLast - 1 - k, (UINT32)(100 * (k + 1 + round % 7))};
      q.m_Ask[k] = {q.m_lLast + 1 + k, (UINT32)(200 * (k + 1))};
    }
    q.m_wHandSize = 100;
    std::memcpy(e, &head, 32);
    std::memcpy(e + 32, &q, sizeof q);
  }
  return b;
}

void BM_QuoteTablePush(benchmark::State& state) {
  GetPublicData()->LoadOptionCatalogue();
  auto* market = new MarketInfo(0x1100);
  market->m_dwDate = 20240305;
  market->m_nSubTypeCount = 2;
  // The second subtype, 0x1101, is the one the security keys are made with.
  for (int s = 0; s < 2; ++s) {
    market->m_SubTypes[s].m_wType = (WORD)(0x1100 | s);
    market->m_SubTypes[s].m_nTradeMinutes = 240;
  }
  AddMarketInfo(market);

  PaintSurface surface(kWidth, kHeight);
  BenchView view;
  CDrawRStockInfo table(CRect(), 1);
  table.SetOwner(&view);
  table.BuildRows(&view);
  StockRecord stock;
  // The key of the last entry, so a front-to-back search has to pass all the others before it
  // matches.
  stock.m_Key = KeyOf(kEntries - 1);
  stock.m_lPrevClose = 1000;
  stock.m_dwAvgVolume = 5000000;
  table.SetStockList(&stock, 1, &view);
  CRect rc(0, 0, kWidth, kHeight);
  table.SetRect(&rc, &view);
  std::vector<std::vector<BYTE>> pushes;
  for (int r = 0; r < 8; ++r) pushes.push_back(Push(r));

  CFont* pFont = GetPublicData()->m_RightTableFont.font;
  double tableSeconds = 0, referenceSeconds = 0;
  int round = 0;
  for (auto _ : state) {
    const std::vector<BYTE>& push = pushes[(size_t)(round++ % 8)];
    CommNotify notice{};
    notice.size = sizeof notice;
    notice.kind = COMM_RECEIVED;
    notice.code = COMM_COMPLETE;
    // Done equals total, as for a transfer that has fully arrived. The notice only points at the
    // bytes, which the pushes vector keeps alive throughout the run.
    notice.total = notice.done = (DWORD)push.size();
    notice.data = push.data();
    const auto t0 = Clock::now();
    table.OnAnswer(&notice, &view);
    table.Draw(&surface.cdc, 0);
    tableSeconds += std::chrono::duration<double>(Clock::now() - t0).count();

    // The reference: the same search, 36 formatted values and 36 texts at fixed places.
    const auto t1 = Clock::now();
    const BYTE* entry = nullptr;
    const BYTE* at = push.data() + 20;
    // There is no early exit, so the cost is always 2,000 comparisons. The pointer is used
    // unchecked afterwards, which relies on every push containing this security.
    for (int i = 0; i < kEntries; ++i, at += 32 + sizeof(RealTimeStockQuote))
      if (std::memcmp(at, &stock.m_Key, 8) == 0) entry = at;
    RealTimeStockQuote q;
    std::memcpy(&q, entry + 32, sizeof q);
    CFont* pOld = pFont ? surface.cdc.SelectObject(pFont) : nullptr;
    char text[32];
    for (int row = 0; row < 36; ++row) {
      // Asks come first from the farthest level to the nearest, then bids from the nearest
      // outwards, then filler values up to 36. With a last price of 1049, row 0 prints 10.54, row
      // 5 prints 10.48 and row 10 prints 10.59.
      const int value = row < 5 ? q.m_Ask[4 - row].m_lPrice : row < 10 ? q.m_Bid[row - 5].m_lPrice : q.m_lLast + row;
      std::snprintf(text, sizeof text, "%.2f", value / 100.0);
      // Two columns of 18 rows, 20 pixels high: row 20 lands in the right column at y 40.
      CRect cell(row < 18 ? 40 : 160, (row % 18) * 20, row < 18 ? 118 : 238, (row % 18) * 20 + 20);
      surface.cdc.DrawText(text, -1, &cell, DT_RIGHT | DT_SINGLELINE);
    }
    if (pOld) surface.cdc.SelectObject(pOld);
    referenceSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
  }
  ReportPanelRatio(state, tableSeconds, referenceSeconds);
  state.counters["target"] = 2;
  RemoveMarketInfo(0x1101);
}

// 200 iterations use each of the eight pushes 25 times.
BENCHMARK(BM_QuoteTablePush)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
