// What a trading-system test makes of a system's signals over one security's bars: the trades
// (bought at the close of a bar whose entry line holds, sold at the close of a later bar whose
// exit line holds), the result of the security and the totals over a stock range.
#pragma once

#include <vector>

// One bar of a test: its date (YYYYMMDD), its close and whether the system's lines hold.
struct SignalBar {
  int date = 0;
  double close = 0.0;
  bool enter = false;
  bool exit = false;
};

struct SystemTrade {
  int buyDate = 0;
  double buyPrice = 0.0;
  int sellDate = 0;
  double sellPrice = 0.0;
  int bars = 0;       // bars from the buy to the sale
  bool open = false;  // still held at the last bar, valued at its close
  double Return() const { return buyPrice > 0 ? sellPrice / buyPrice - 1.0 : 0.0; }
};

struct SystemResult {
  std::vector<SystemTrade> trades;
  int bars = 0;              // bars with a price in the test
  int wins = 0;              // trades that made a profit
  double totalReturn = 0.0;  // every sale reinvested in the next buy
  double maxDrawdown = 0.0;  // deepest fall of the capital from its peak, as a fraction
  double holdReturn = 0.0;   // bought at the first close and held to the last
};

// The trades and the result of the signals. A bar without a price takes no part; a bar whose
// entry and exit lines both hold opens nothing; a position is not sold on the bar that bought
// it; one still held at the end counts valued at the last close, marked open.
SystemResult RunSystemSignals(const std::vector<SignalBar>& bars);

// The figures of a test over many securities.
struct SystemTotals {
  int securities = 0;    // securities with bars in the test
  int trades = 0;
  int wins = 0;
  double sumReturn = 0.0;  // of the securities' total returns
  double sumHold = 0.0;
  double maxDrawdown = 0.0;
  double bestTrade = 0.0;
  double worstTrade = 0.0;

  void Add(const SystemResult& result);
  double WinRate() const { return trades > 0 ? double(wins) / trades : 0.0; }
  double MeanReturn() const { return securities > 0 ? sumReturn / securities : 0.0; }
  double MeanHold() const { return securities > 0 ? sumHold / securities : 0.0; }
};
