// The Hong Kong part of the market model: lot sizes, the broker table and the broker queues.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "sim/SimMarketDay.h"

namespace {
// FNV-1a over the whole code array, padding included. The market type is left out, so equal codes
// of two types hash alike. The result is the same on every run, which keeps lot sizes and queues
// repeatable.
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
  // Built on the first call and kept, so the returned reference stays valid for callers.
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
    // 12 heads times 3 kinds give 36 distinct names: i = 13 takes head 1 and kind 1, "Zhongxin
    // Bank". The two head tables must keep the same order, as must the two kind tables.
    for (int i = 0; i < 36; ++i) {
      SimBroker b;
      b.name = std::string(kHeads[i % 12]) + kKinds[i / 12];
      b.second = std::string(kEnglish[i % 12]) + kKindsEn[i / 12];
      // Ranges start 20 apart and hold one to four seats, so no seat belongs to two brokers: i = 7
      // gets 1140 to 1143. The numbers must stay at four digits to fit a queue entry's seat.
      b.firstSeat = 1000 + 20 * i;
      b.lastSeat = b.firstSeat + i % 4;
      out.push_back(b);
    }
    return out;
  }();
  return s_brokers;
}

// Computes the queue from the code and the traded minute alone, without stored state, so every
// caller gets the same queue within one minute. Side 1 comes first, and each side runs from its
// best level outwards.
std::vector<SimQueueEntry> SimBrokerQueue(const CSimMarketDay& day, long tradedSeconds) {
  std::vector<SimQueueEntry> out;
  const auto& brokers = SimBrokers();
  const unsigned h = CodeHash(day.Key());
  const long minute = std::max(0L, tradedSeconds / 60);
  for (SHORT side = 1; side >= 0; --side) {
    for (int level = 0; level < 3; ++level) {
      // Each level's length and seats move with the minute.
      const unsigned mix = h + 7919u * (unsigned)minute + 104729u * (unsigned)(side * 3 + level);
      // Two to ten brokers per level. Six levels and four opening entries make at most 64 entries,
      // below the limit of 80.
      const int n = 2 + static_cast<int>(mix % 9);
      // Levels count away from 0 in opposite directions: 0, -1, -2 on side 1 and 0, 1, 2 on side
      // 0.
      const SHORT lv = static_cast<SHORT>(side == 1 ? -level : level);
      if (level > 0) {
        // A level opens with an entry that names no broker.
        SimQueueEntry open{};
        open.side = side;
        open.level = lv;
        out.push_back(open);
      }
      for (int k = 0; k < n && out.size() < 80; ++k) {
        // A step of 5 shares no factor with the 36 brokers, so no broker repeats within a level.
        // Another table size may need another step.
        const SimBroker& b = brokers[(mix / 9 + 5u * (unsigned)k) % brokers.size()];
        const int seat = b.firstSeat + static_cast<int>((mix + (unsigned)k) % (unsigned)(b.lastSeat - b.firstSeat + 1));
        SimQueueEntry e{};
        char text[8];
        std::snprintf(text, sizeof text, "%04d", seat);
        // Only the four digits are copied: a seat in an entry has no terminating NUL and must be
        // compared by length.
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

// Averages the last `n` days of a list ordered oldest first, or as many as there are; the division
// drops the fraction, so 10, 11, 11 gives 10.
INT32 SimAverageClose(const std::vector<SimDayBar>& days, size_t n) {
  n = std::min(n, days.size());
  if (n == 0) return 0;
  long long sum = 0;
  for (size_t i = days.size() - n; i < days.size(); ++i) sum += days[i].close;
  return static_cast<INT32>(sum / static_cast<long long>(n));
}

void SimHighLow(const std::vector<SimDayBar>& days, size_t n, INT32& high, INT32& low) {
  n = std::min(n, days.size());
  // Both stay 0 when there are no days; a low of 0 also means "not set yet" in the loop.
  high = low = 0;
  for (size_t i = days.size() - n; i < days.size(); ++i) {
    high = std::max(high, days[i].high);
    low = low == 0 ? days[i].low : std::min(low, days[i].low);
  }
}

// Rebuilds the queue of each share of the two types below and searches it for the seat, so the
// cost grows with the universe. A share yields up to two places, side 1 before side 0.
std::vector<SimSeatPlace> SimSeatPlaces(CSimMarket& market, const char seat[4]) {
  std::vector<SimSeatPlace> out;
  for (const StockKey& key : market.Universe().AllKeys()) {
    if (key.m_wMarketType != 0x2100 && key.m_wMarketType != 0x2200) continue;
    const CSimMarketDay* day = market.Day(key);
    if (!day) continue;
    const std::vector<SimQueueEntry> queue = SimBrokerQueue(*day, market.TradedSeconds(*day));
    for (SHORT side = 1; side >= 0; --side) {
      SimSeatPlace place{key, static_cast<BYTE>(side), 0, 0};
      // No entry has this level, so the first match always counts as a new one.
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

// Entries are numbered from 0 up to NUM - 1, and the names go out as the GBK bytes of the table.
std::string SimBrokerIni() {
  const auto& brokers = SimBrokers();
  std::string out = "[BROKER]\r\nNUM=" + std::to_string(brokers.size()) + "\r\n[DETAIL]\r\n";
  for (size_t i = 0; i < brokers.size(); ++i) {
    const SimBroker& b = brokers[i];
    const std::string n = std::to_string(i);
    out += "NC" + n + "=" + b.name + "\r\nNE" + n + "=" + b.second + "\r\nTEL" + n + "=\r\nCS" + n + "=" +
           std::to_string(b.firstSeat) + "\r\nCE" + n + "=" + std::to_string(b.lastSeat) + "\r\n";
  }
  return out;
}

namespace {
// Offsets of a static record's fields that the terminal's Hong Kong tables read.
constexpr size_t kStaticNote = 80, kStaticNoteSize = 40, kStaticLot = 124, kStaticStrike = 128,
                 kStaticVolatility = 132, kStaticCounts = 144, kStaticKeys = 152;
constexpr int32_t kStaticMagic = 12344321;

// Copies the raw bytes of any 4-byte value; the record must already reach `at` + 4.
void PutStatic32(std::string& r, size_t at, const void* p) { std::memcpy(&r[at], p, 4); }

// A short code leaves the rest of the array zero; a long one is cut to the array's size.
StockKey HKKey(WORD type, const std::string& code) {
  StockKey key{};
  key.m_wMarketType = type;
  std::memcpy(key.m_szCode, code.data(), std::min(code.size(), sizeof key.m_szCode));
  return key;
}
}  // namespace

// Works in three passes: find the sub-types, group the warrants under their shares, then build the
// records, whose sizes must be known before the index can be written.
std::string SimHKStaticFile(const CSimUniverse& universe) {
  const SimSubType* shares = nullptr;
  const SimSubType* warrants = nullptr;
  std::vector<const SimSubType*> boards;
  for (const SimInitMarket& m : universe.Markets())
    for (const SimSubType& s : m.subTypes) {
      const WORD t = s.record.m_wType;
      if (t == 0x2100) shares = &s;
      if (t == 0x2103) warrants = &s;
      if (t == 0x2100 || t == 0x2103 || t == 0x2200) boards.push_back(&s);
    }
  // Each share lists the warrants written on it, calls first; each warrant its share.
  std::map<size_t, std::vector<StockKey>> calls, puts;
  if (shares && warrants)
    for (size_t i = 0; i < warrants->securities.size(); ++i) {
      const StockKey key = HKKey(0x2103, warrants->securities[i].code);
      // The warrant records below use the same two functions, so a share's lists and its warrants'
      // links agree.
      const size_t share = SimHKWarrantUnderlying(i, shares->securities.size());
      (SimHKWarrantIsCall(i) ? calls : puts)[share].push_back(key);
    }
  std::vector<std::pair<StockKey, std::string>> records;
  for (const SimSubType* s : boards)
    for (size_t i = 0; i < s->securities.size(); ++i) {
      const SimSecurity& sec = s->securities[i];
      const StockKey key = HKKey(s->record.m_wType, sec.code);
      std::vector<StockKey> related, call, put;
      float strike = 0, volatility = 0;
      if (s == warrants && shares) {
        const SimSecurity& share = shares->securities[SimHKWarrantUnderlying(i, shares->securities.size())];
        related.push_back(HKKey(0x2100, share.code));
        // Prices are in thousandths here: a share close of 50000 is 50.0, giving a strike of 55
        // for a call and 45 for a put.
        strike = static_cast<float>(share.close / 1000.0 * (SimHKWarrantIsCall(i) ? 1.1 : 0.9));
        volatility = static_cast<float>(20 + (i * 13) % 40);
      } else if (s == shares) {
        call = calls[i];
        put = puts[i];
      }
      // The full size is set first because the writes below go to fixed offsets. A share with two
      // calls and one put takes 152 + 24 = 176 bytes.
      std::string r(kStaticKeys + 8 * (related.size() + call.size() + put.size()), '\0');
      std::memcpy(&r[0], &key, sizeof key);
      std::memcpy(&r[8], sec.name.data(), std::min<size_t>(sec.name.size(), 16));
      const INT32 lot = SimHKLotSize(key);
      char note[kStaticNoteSize] = {};
      // "每手%d股"
      std::snprintf(note, sizeof note, "\xC3\xBF\xCA\xD6%d\xB9\xC9", static_cast<int>(lot));
      std::memcpy(&r[kStaticNote], note, sizeof note);
      PutStatic32(r, kStaticLot, &lot);
      PutStatic32(r, kStaticStrike, &strike);
      PutStatic32(r, kStaticVolatility, &volatility);
      // The keys follow as one run without separators, so these counts must keep the order of the
      // lists written below.
      const SHORT counts[3] = {static_cast<SHORT>(related.size()), static_cast<SHORT>(call.size()),
                               static_cast<SHORT>(put.size())};
      std::memcpy(&r[kStaticCounts], counts, sizeof counts);
      size_t at = kStaticKeys;
      for (const auto* list : {&related, &call, &put})
        for (const StockKey& k : *list) std::memcpy(&r[at], &k, 8), at += 8;
      records.emplace_back(key, std::move(r));
    }
  // Header, the index of every record, then the records in index order.
  std::string out(16 + 16 * records.size(), '\0');
  const int32_t head[4] = {kStaticMagic, 0, 0, static_cast<int32_t>(records.size())};
  std::memcpy(&out[0], head, sizeof head);
  for (size_t i = 0; i < records.size(); ++i) {
    // The offset is read before the record is appended, so it is where the record will start: with
    // three records the first lies at 16 + 48 = 64.
    const int32_t place[2] = {static_cast<int32_t>(out.size()), static_cast<int32_t>(records[i].second.size())};
    std::memcpy(&out[16 + 16 * i], &records[i].first, 8);
    std::memcpy(&out[16 + 16 * i + 8], place, sizeof place);
    out += records[i].second;
  }
  return out;
}
