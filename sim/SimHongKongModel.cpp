// The Hong Kong part of the market model: lot sizes, the broker table and the broker queues.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "sim/SimMarketDay.h"

namespace {
unsigned CodeHash(const StockKey& key) {
  unsigned h = 2166136261u;
  for (char c : key.m_szCode) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}
}  // namespace

INT32 SimHKLotSize(const StockKey& key) {
  static const INT32 kLots[] = {100, 200, 400, 500, 1000, 2000, 5000};
  return kLots[CodeHash(key) % std::size(kLots)];
}

const std::vector<SimBroker>& SimBrokers() {
  static const std::vector<SimBroker> s_brokers = [] {
    // 证券 行 投资 (GBK), composed with place names for distinct brokers.
    static const char* const kHeads[] = {"\xBB\xAA\xCF\xC4", "\xD6\xD0\xD0\xC5", "\xB6\xAB\xB7\xBD", "\xB3\xA4\xBD\xAD",
                                         "\xBA\xA3\xCD\xA8", "\xC4\xCF\xB7\xBD", "\xBD\xF0\xB5\xD8", "\xCC\xEC\xBA\xE7",
                                         "\xCD\xF2\xCD\xA8", "\xBA\xEA\xB4\xEF", "\xD0\xC2\xBB\xAA", "\xB9\xE2\xC3\xF7"};
    static const char* const kEnglish[] = {"Huaxia", "Zhongxin", "Dongfang", "Changjiang", "Haitong", "Nanfang",
                                           "Jindi",  "Tianhong", "Wantong",  "Hongda",     "Xinhua",  "Guangming"};
    static const char* const kKinds[] = {"\xD6\xA4\xC8\xAF", "\xD0\xD0", "\xCD\xB6\xD7\xCA"};
    static const char* const kKindsEn[] = {" Securities", " Bank", " Investment"};
    std::vector<SimBroker> out;
    for (int i = 0; i < 36; ++i) {
      SimBroker b;
      b.name = std::string(kHeads[i % 12]) + kKinds[i / 12];
      b.second = std::string(kEnglish[i % 12]) + kKindsEn[i / 12];
      b.firstSeat = 1000 + 20 * i;
      b.lastSeat = b.firstSeat + i % 4;
      out.push_back(b);
    }
    return out;
  }();
  return s_brokers;
}

std::vector<SimQueueEntry> SimBrokerQueue(const CSimMarketDay& day, long tradedSeconds) {
  std::vector<SimQueueEntry> out;
  const auto& brokers = SimBrokers();
  const unsigned h = CodeHash(day.Key());
  const long minute = std::max(0L, tradedSeconds / 60);
  for (SHORT side = 1; side >= 0; --side) {
    for (int level = 0; level < 3; ++level) {
      // Each level's length and seats move with the minute.
      const unsigned mix = h + 7919u * (unsigned)minute + 104729u * (unsigned)(side * 3 + level);
      const int n = 2 + static_cast<int>(mix % 9);
      const SHORT lv = static_cast<SHORT>(side == 1 ? -level : level);
      if (level > 0) {
        // A level opens with an entry that names no broker.
        SimQueueEntry open{};
        open.side = side;
        open.level = lv;
        out.push_back(open);
      }
      for (int k = 0; k < n && out.size() < 80; ++k) {
        const SimBroker& b = brokers[(mix / 9 + 5u * (unsigned)k) % brokers.size()];
        const int seat = b.firstSeat + static_cast<int>((mix + (unsigned)k) % (unsigned)(b.lastSeat - b.firstSeat + 1));
        SimQueueEntry e{};
        char text[8];
        std::snprintf(text, sizeof text, "%04d", seat);
        std::memcpy(e.seat, text, 4);
        e.side = side;
        e.level = lv;
        out.push_back(e);
      }
    }
  }
  if (out.size() > 80) out.resize(80);
  return out;
}

INT32 SimAverageClose(const std::vector<SimDayBar>& days, size_t n) {
  n = std::min(n, days.size());
  if (n == 0) return 0;
  long long sum = 0;
  for (size_t i = days.size() - n; i < days.size(); ++i) sum += days[i].close;
  return static_cast<INT32>(sum / static_cast<long long>(n));
}

void SimHighLow(const std::vector<SimDayBar>& days, size_t n, INT32& high, INT32& low) {
  n = std::min(n, days.size());
  high = low = 0;
  for (size_t i = days.size() - n; i < days.size(); ++i) {
    high = std::max(high, days[i].high);
    low = low == 0 ? days[i].low : std::min(low, days[i].low);
  }
}

std::vector<SimSeatPlace> SimSeatPlaces(CSimMarket& market, const char seat[4]) {
  std::vector<SimSeatPlace> out;
  for (const StockKey& key : market.Universe().AllKeys()) {
    if (key.m_wMarketType != 0x2100 && key.m_wMarketType != 0x2200) continue;
    const CSimMarketDay* day = market.Day(key);
    if (!day) continue;
    const std::vector<SimQueueEntry> queue = SimBrokerQueue(*day, market.TradedSeconds(*day));
    for (SHORT side = 1; side >= 0; --side) {
      SimSeatPlace place{key, static_cast<BYTE>(side), 0, 0};
      SHORT lastLevel = SHRT_MIN;
      for (const SimQueueEntry& e : queue) {
        if (e.side != side || std::memcmp(e.seat, seat, 4) != 0) continue;
        // Entries of one level stand together, so a new level is a change of level.
        if (e.level != lastLevel) ++place.levels, lastLevel = e.level;
        ++place.count;
      }
      if (place.count) out.push_back(place);
    }
  }
  return out;
}
