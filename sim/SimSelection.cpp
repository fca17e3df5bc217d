// The servers' condition selection over today's market day: each condition reads the quote
// of the moment of every A share, so the list moves with the session clock.
#include <algorithm>
#include <string>
#include <vector>

#include "sim/SimMarketDay.h"

namespace {

enum class SimCondition { kRise, kFall, kVolume, kNewHigh, kNewLow };

// Compares byte for byte and leaves condition unset when no name fits. In the table "5%" is a
// literal of its own because the hex escape before it would otherwise take in the digit 5.
bool ConditionOfName(const std::string& name, SimCondition& condition) {
  static const struct {
    const char* name;
    SimCondition condition;
  } kConditions[] = {
      {"\xD5\xC7\xB7\xF9\xB4\xF3\xD3\xDA" "5%", SimCondition::kRise},    // 涨幅大于5%
      {"\xB5\xF8\xB7\xF9\xB4\xF3\xD3\xDA" "5%", SimCondition::kFall},    // 跌幅大于5%
      {"\xB7\xC5\xC1\xBF", SimCondition::kVolume},                       // 放量
      {"\xB4\xB4\xD0\xC2\xB8\xDF", SimCondition::kNewHigh},              // 创新高
      {"\xB4\xB4\xD0\xC2\xB5\xCD", SimCondition::kNewLow},               // 创新低
  };
  for (const auto& c : kConditions)
    if (name == c.name) {
      condition = c.condition;
      return true;
    }
  return false;
}

bool Selects(SimCondition condition, const CSimMarketDay& day, long traded, const SimQuote& q) {
  if (q.prevClose <= 0 || q.open == 0) return false;  // nothing traded yet
  // Scaled by 100 to compare percentages without dividing: from 1000 to 1051 gives 5100 against
  // 5000 and counts as a rise above 5%, while 1050 gives exactly 5000 and does not.
  const long long change = static_cast<long long>(q.last - q.prevClose) * 100;
  switch (condition) {
    case SimCondition::kRise: return change > 5LL * q.prevClose;
    case SimCondition::kFall: return -change > 5LL * q.prevClose;
    // Compares with twice the volume expected by now: 3600 seconds into a day of 240 minutes is a
    // quarter, so a security volume of 1000000 asks for more than 500000.
    case SimCondition::kVolume: {
      const double done = std::min(1.0, traded / (60.0 * day.TradingMinutes()));
      return done > 0 && q.volume > 2.0 * day.Security().volume * done;
    }
    case SimCondition::kNewHigh: return q.last >= q.high && q.last > q.prevClose;
    case SimCondition::kNewLow: return q.last <= q.low && q.last < q.prevClose;
  }
  return false;
}

}  // namespace

bool SimSelectByCondition(CSimMarket& market, const std::string& name, std::vector<StockKey>& keys) {
  keys.clear();
  SimCondition condition;
  if (!ConditionOfName(name, condition)) return false;
  int scanned[2] = {0, 0};
  for (const StockKey& key : market.Universe().AllKeys()) {
    const int exchange = key.m_wMarketType == 0x1101 ? 0 : key.m_wMarketType == 0x1201 ? 1 : -1;
    if (exchange < 0 || scanned[exchange] >= kSimSelectionScan) continue;
    // Counted before the day is looked up, so a key without a market day uses up its exchange's
    // scan allowance too. Keys of other markets do not.
    ++scanned[exchange];
    const CSimMarketDay* day = market.Day(key);
    if (!day) continue;
    const long traded = market.TradedSeconds(*day);
    if (Selects(condition, *day, traded, day->QuoteAt(traded))) keys.push_back(key);
    if (keys.size() >= kSimSelectionLimit) break;
  }
  return true;
}
