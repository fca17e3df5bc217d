// Answers and pushes of the quote servers as the chart objects of a page take them: the first
// byte picks the object (a K-line page of days or minutes, an intraday page of today, of a past
// day or of several days, the quote table of the right-hand column and its lower pane); the
// second byte, when its top bit is clear, makes the record the object's own (the current
// sequence, the object as requester and its security), so that the readers past those checks
// are reached, and its bits 1 and 2 pick the security beside the stock or index of bit 0 (a
// Hong Kong security, a future or gold, a forex pair); the rest is the record. Each input gets
// a new object; bits 3 to 6 switch the lower pane to one of its commands. The view has a data
// provider, as a page's view has, so that the tables that ask it for their settings go on to
// fill themselves.
#include <cstdint>
#include <memory>
#include <vector>

#include "chartlib/objects/KPBase.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/quotes/DrawRStockInfo.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "fuzz/FuzzChartView.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "tests/grid_table/ListedMarket.h"

namespace {

struct ChartAnswersProgram {
  ChartAnswersProgram() {
    fuzz::StartChartProgram();
    AddMarket(0x2100, 1000, {{"00005", 10000}});
    AddMarket(0x5500, 100, {{"GC", 10000}});
    AddMarket(0x5900, 100, {{"AUT+D", 10000}});
    AddMarket(0x8100, 10000, {{"EURUSD", 10000}});
  }
  // The stock or the index of the pages' market, or the security of another market.
  StockRecord* Listed(uint8_t flags) const {
    const bool first = flags & 1;
    switch ((flags >> 1) & 3) {
      case 1: return ::Listed(0x2100, "00005");
      case 2: return first ? ::Listed(0x5900, "AUT+D") : ::Listed(0x5500, "GC");
      case 3: return ::Listed(0x8100, "EURUSD");
      default: break;
    }
    StockKey key{};
    key.Set(first ? 0x1100 : 0x1101, first ? "1A0001" : "600000");
    return FindStockOrDefault(&key);
  }
  fuzz::QuietView view;
};

// The lower pane's commands that bits 3 to 6 of the second byte pick (none for 0): the
// price-volume, cost, price statistics, positions and small K-line panes, the futures detail,
// the futures or gold table, the forex table, Hong Kong tables, the index trend, the ticks
// alone and the quote table's other forms.
constexpr int kPaneCommands[16] = {
    0,     PANEL_CMD_PRICE_VOLUME, PANEL_CMD_COST, PANEL_CMD_PRICE_STAT,    PANEL_CMD_POSITION, PANEL_CMD_KLINE,
    PANEL_CMD_FUTURES_DETAIL,      40026,          40027,                   40013,              40016,
    40018, 40022,                  PANEL_CMD_INDEX_TREND,                   PANEL_CMD_DETAIL_ONLY, 40031};

}  // namespace

QUELBO_FUZZ_TARGET(chart_answers)(const uint8_t* data, size_t size) {
  static ChartAnswersProgram program;
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  const uint8_t flags = in.Byte();
  StockRecord* pStock = program.Listed(flags);
  if (!pStock) __builtin_trap();
  std::unique_ptr<CKPBase> object;
  const CRect rc(0, 0, 400, 300);
  switch (kind % 6) {
    case 0:
    case 1: {
      CStringArray none;
      // Days, or minute bars of 1, 5 or 60 minutes.
      static const int kPeriods[4] = {6, 1, 2, 5};
      object = std::make_unique<CCutTechAnalysis>(&program.view, pStock, &none, kind % 6 == 0 ? 6 : kPeriods[(kind >> 3) & 3],
                                                  0, 4, 0);
      object->AttachToView(&program.view, 1);
      break;
    }
    case 2:
    case 3: {
      // Today, one past day (by its date or not), several days, with ticks.
      static const DWORD kStyles[4] = {TRENDSTYLE_HISTORY, TRENDSTYLE_HISTORY | TRENDSTYLE_HISTORY_DATE,
                                       TRENDSTYLE_MULTI_DAY, TRENDSTYLE_TICKS};
      const DWORD style = TRENDSTYLE_FACTORY | (kind % 6 == 2 ? 0 : kStyles[(kind >> 3) & 3]);
      object = std::make_unique<CCutStockTrend>(CRect(), &program.view, pStock, style);
      object->SetRect(&rc, nullptr);
      break;
    }
    case 4: {
      auto info = std::make_unique<CDrawRStockInfo>(CRect(), (kind >> 3) % 5);
      info->SetOwner(&program.view);
      info->BuildRows(&program.view);
      info->SetStockList(pStock, 1, &program.view);
      info->SetRect(&rc, &program.view);
      object = std::move(info);
      break;
    }
    default: {
      auto pane = std::make_unique<CCutRBottom>(CRect(), pStock, &program.view);
      pane->SetPanelMode((kind >> 3) & 3);
      const CRect tall(0, 0, 240, 700);
      pane->SetRect(&tall, &program.view);
      if (const int command = kPaneCommands[(flags >> 3) & 15]) pane->SwitchCommand(command);
      object = std::move(pane);
      break;
    }
  }
  fuzz::DeliverAnswer(object.get(), &program.view, pStock, flags & 0x80, in.data, in.size);
  object.reset();
  fuzz::TakeMessages();
  return 0;
}
