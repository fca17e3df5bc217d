// The trade-detail table fed by one tick push (0x0A06) of 2,000 security blocks, five ticks
// each: the table finds its security's block, writes the five rows and repaints into a memory
// DC. Beside it the reference walks the same blocks, keeps the ticks and formats the rows the
// table shows (time, price and hands) with snprintf, drawing them with DrawText at fixed
// rectangles. "ratio" is the table's time over the
// reference's (target at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/PaintSurface.h"
#include "bench/panels/PanelBench.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/quotes/DrawRTradeDetail.h"
#include "core/connections/QevComm.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/platform.h"

namespace {

constexpr int kBlocks = 2000;
constexpr int kTicks = 5;
constexpr int kWidth = 240, kHeight = 640;
using Clock = std::chrono::steady_clock;

using BenchView = PanelBenchView;

StockKey KeyOf(int i) {
  StockKey key{};
  char code[12];
  std::snprintf(code, sizeof code, "%06d", 600000 + i);
  key.Set(0x1101, code);
  return key;
}

// A push of 2,000 blocks of five ticks; the last block is the table's security. Each round
// continues the volumes of the one before.
std::vector<BYTE> Push(int round) {
  const size_t block = 12 + sizeof(TickEntry) * kTicks;
  std::vector<BYTE> b(20 + kBlocks * block, 0);
  const WORD type = TICK_PUSH;
  std::memcpy(b.data(), &type, 2);
  const INT32 m = kBlocks;
  std::memcpy(b.data() + 16, &m, 4);
  for (int i = 0; i < kBlocks; ++i) {
    BYTE* p = b.data() + 20 + (size_t)i * block;
    const StockKey key = KeyOf(i);
    std::memcpy(p, &key, 8);
    const INT32 k = kTicks;
    std::memcpy(p + 8, &k, 4);
    for (int t = 0; t < kTicks; ++t) {
      TickEntry e{};
      const int n = round * kTicks + t;
      e.minute = (WORD)(n % 240);
      e.second = (signed char)(n % 60);
      e.price = 1000 + n % 17;
      e.volume = 100000u + 300u * (UINT32)n;
      e.bid = 1005;
      e.ask = 1010;
      e.third = n;
      std::memcpy(p + 12 + sizeof e * t, &e, sizeof e);
    }
  }
  return b;
}

void BM_TradeDetailTickPush(benchmark::State& state) {
  GetPublicData()->LoadOptionCatalogue();
  auto* market = new MarketInfo(0x1100);
  market->m_dwDate = 20240305;
  market->m_nSubTypeCount = 2;
  for (int s = 0; s < 2; ++s) {
    market->m_SubTypes[s].m_wType = (WORD)(0x1100 | s);
    market->m_SubTypes[s].m_nTradeMinutes = 240;
    market->m_SubTypes[s].m_nPriceUnit = 100;
    market->m_SubTypes[s].m_Periods[0] = {570, 690};
    market->m_SubTypes[s].m_Periods[1] = {780, 900};
  }
  AddMarketInfo(market);

  PaintSurface surface(kWidth, kHeight);
  BenchView view;
  CDrawRTradeDetail table{CRect()};
  table.SetOwner(&view);
  table.SetMode(&view, 0);
  StockRecord stock;
  stock.m_Key = KeyOf(kBlocks - 1);
  stock.m_lPrevClose = 1000;
  table.SetStockList(&stock, 1, &view);
  CRect rc(0, 0, kWidth, kHeight);
  table.SetRect(&rc, &view);

  const int nRounds = 64;
  std::vector<std::vector<BYTE>> pushes;
  for (int r = 0; r < nRounds; ++r) pushes.push_back(Push(r));

  CFont* pFont = GetPublicData()->m_RightTableFont.font;
  double tableSeconds = 0, referenceSeconds = 0;
  int round = 0;
  std::vector<TickEntry> kept;
  for (auto _ : state) {
    // The list restarts with every pass over the pushes, as a new tick list would.
    if (round % nRounds == 0) {
      table.SetStockList(&stock, 1, &view);
      kept.clear();
    }
    const std::vector<BYTE>& push = pushes[(size_t)(round++ % nRounds)];
    CommNotify notice{};
    notice.size = sizeof notice;
    notice.kind = COMM_RECEIVED;
    notice.code = COMM_COMPLETE;
    notice.total = notice.done = (DWORD)push.size();
    notice.data = push.data();
    const auto t0 = Clock::now();
    table.OnAnswer(&notice, &view);
    table.Draw(&surface.cdc, 0);
    tableSeconds += std::chrono::duration<double>(Clock::now() - t0).count();

    // The reference: the same walk to the block, then 5 rows of time, price and hands.
    const auto t1 = Clock::now();
    const BYTE* at = push.data() + 20;
    const TickEntry* entries = nullptr;
    for (int i = 0; i < kBlocks; ++i) {
      INT32 k;
      std::memcpy(&k, at + 8, 4);
      if (std::memcmp(at, &stock.m_Key, 8) == 0) entries = reinterpret_cast<const TickEntry*>(at + 12);
      at += 12 + sizeof(TickEntry) * k;
    }
    kept.insert(kept.end(), entries, entries + kTicks);
    CFont* pOld = pFont ? surface.cdc.SelectObject(pFont) : nullptr;
    char text[32];
    const int nShown = std::min((int)kept.size(), table.GetRowsPerGroup());
    const size_t first = kept.size() - (size_t)nShown;
    UINT32 last = first > 0 ? kept[first - 1].volume : 0;
    for (int t = 0; t < nShown; ++t) {
      const TickEntry& e = kept[first + (size_t)t];
      const int y = t * 20;
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", 9 + e.minute / 60, e.minute % 60, e.second);
      CRect c0(0, y, 80, y + 20);
      surface.cdc.DrawText(text, -1, &c0, DT_LEFT | DT_SINGLELINE);
      std::snprintf(text, sizeof text, "%.2f", e.price / 100.0);
      CRect c1(80, y, 160, y + 20);
      surface.cdc.DrawText(text, -1, &c1, DT_RIGHT | DT_SINGLELINE);
      std::snprintf(text, sizeof text, "%u", (e.volume - last) / 100);
      last = e.volume;
      CRect c2(160, y, 238, y + 20);
      surface.cdc.DrawText(text, -1, &c2, DT_RIGHT | DT_SINGLELINE);
    }
    if (pOld) surface.cdc.SelectObject(pOld);
    referenceSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
  }
  ReportPanelRatio(state, tableSeconds, referenceSeconds);
  state.counters["target"] = 2;
  RemoveMarketInfo(0x1101);
}

BENCHMARK(BM_TradeDetailTickPush)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
