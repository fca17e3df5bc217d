/*
 * Walks the bars once, holding at most one position, and compounds each sale into a capital that
 * starts at 1.0. SystemTotals then accumulates such results across securities.
 */
#include "formula/batch/SystemTrades.h"

#include <algorithm>

SystemResult RunSystemSignals(const std::vector<SignalBar>& bars) {
  SystemResult result;
  double capital = 1.0;      // after the last sale
  double peak = 1.0;
  bool held = false;
  SystemTrade trade;
  const SignalBar* first = nullptr;
  const SignalBar* last = nullptr;
  int sinceBuy = 0;
  for (const SignalBar& bar : bars) {
    // Written as a negation so that a NaN close is skipped too.
    if (!(bar.close > 0)) continue;
    ++result.bars;
    if (!first) first = &bar;
    last = &bar;
    if (held) {
      ++sinceBuy;
      if (bar.exit) {
        trade.sellDate = bar.date;
        trade.sellPrice = bar.close;
        trade.bars = sinceBuy;
        // Buying at 10 and selling at 12 gives 1.2; a next trade from 10 to 9 leaves 1.08, a total
        // return of 0.08.
        capital *= 1.0 + trade.Return();
        result.trades.push_back(trade);
        held = false;
      }
    } else if (bar.enter && !bar.exit) {
      trade = SystemTrade();
      trade.buyDate = bar.date;
      trade.buyPrice = bar.close;
      held = true;
      sinceBuy = 0;
    }
    // The capital marked at the close: a held position moves with the price.
    const double value = held ? capital * bar.close / trade.buyPrice : capital;
    // Raised before the drawdown is taken, so that is never negative: a peak of 1.2 and a value of
    // 0.9 give 0.25.
    peak = std::max(peak, value);
    result.maxDrawdown = std::max(result.maxDrawdown, (peak - value) / peak);
  }
  if (held && last) {
    trade.sellDate = last->date;
    trade.sellPrice = last->close;
    trade.bars = sinceBuy;
    trade.open = true;
    capital *= 1.0 + trade.Return();
    result.trades.push_back(trade);
  }
  for (const SystemTrade& t : result.trades) result.wins += t.Return() > 0;
  result.totalReturn = capital - 1.0;
  if (first) result.holdReturn = last->close / first->close - 1.0;
  return result;
}

void SystemTotals::Add(const SystemResult& result) {
  if (result.bars == 0) return;
  ++securities;
  for (const SystemTrade& t : result.trades) {
    const double r = t.Return();
    // The first trade seeds both extremes; otherwise the initial 0.0 would hide that all trades
    // lost.
    bestTrade = trades ? std::max(bestTrade, r) : r;
    worstTrade = trades ? std::min(worstTrade, r) : r;
    ++trades;
  }
  wins += result.wins;
  sumReturn += result.totalReturn;
  sumHold += result.holdReturn;
  maxDrawdown = std::max(maxDrawdown, result.maxDrawdown);
}
