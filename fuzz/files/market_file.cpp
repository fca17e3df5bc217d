// Saved market files: the input is InitDat/<type>.int, read back into the market list. The
// sub-types the file brings are then used as the program uses them: their securities walked,
// their trading periods turned into minutes and times, their price rules read.
#include <cstdint>
#include <ctime>
#include <vector>

#include "core/securities/MarketInitWorker.h"
#include "core/securities/StockManager.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

namespace {

void UseSubTypes(WORD market) {
  std::vector<StockRecord*> stocks;
  CollectStocksOfGroup(&stocks, 0x1000);
  for (WORD place = 0; place < 16; ++place) {
    const WORD type = static_cast<WORD>(market | place);
    GetSubTypeStockCount(type);
    GetSubTypeStartIndex(type);
    GetPriceDecimalsOfType(type);
    GetPriceUnitOfType(type);
    GetSubTypeAmountUnit(type);
    int count = 0;
    GetTradePeriods(type, &count);
    const int minutes = GetTradeMinuteCount(type);
    for (int at : {0, 1, minutes / 2, minutes - 1, minutes, minutes + 10}) {
      int nextDay = 0;
      GetMinuteOfDay(type, at, &nextDay);
      time_t when = 0;
      GetTimeOfMinuteIndex(when, type, at, TRUE);
    }
    for (int hhmm : {930, 1130, 1300, 1500, 2359}) GetMinuteIndexOfTime(type, hhmm);
    if (!stocks.empty()) {
      const CString code = stocks.front()->GetCode();
      FindNextStockInSubType(code, type, FIND_BY_CODE);
      FindPrevStockInSubType(code, type, FIND_BY_CODE);
    }
  }
}

}  // namespace

QUELBO_FUZZ_TARGET(market_file)(const uint8_t* data, size_t size) {
  fuzz::WriteFile("InitDat/4352.int", data, size);  // the Shanghai market, 0x1100
  ReadStockByFile("");
  UseSubTypes(0x1100);
  FreeAllMarketInfos();
  return 0;
}
