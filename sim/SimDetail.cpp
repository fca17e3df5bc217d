// The detail lists' answer from the one market model (SimMarketDay.h): 0x0601, the day's ticks
// so far (0x0603: only the latest n of them; 0x0604: a past day's, one per minute; 0x060A, the
// price statistics of its history), one 24-byte record each: minute index, open/close direction, second, price,
// cumulative day volume (each trade's own volume for Hong Kong), bid and ask at the trade,
// and the open interest (futures and overseas markets) or the trade letter (Hong Kong).
// The Hong Kong tick pushes that follow a 0x0A06 subscription come from SimIntraday.cpp.
// 0x0602, the order-book snapshots of a day (today's, one per trade so far, or a past day's, one
// per minute of its history): 96-byte records, or for Hong Kong a 0x0607 answer of 84-byte
// records; 0x0608, the futures snapshots (58-byte records). 0x0605, an index's minutes so far:
// value, cumulative volume and turnover, rising and falling constituents. 0x0205, the nine
// ranking lists of a market from its quotes now.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kDetailTicks = 0x0601;
constexpr WORD kLatestTicks = 0x0603;
constexpr WORD kPastTicks = 0x0604;
constexpr WORD kPriceStatistics = 0x060A;
constexpr WORD kBookHistory = 0x0602;
constexpr WORD kBookHistoryHongKong = 0x0607;
constexpr WORD kBookHistoryFutures = 0x0608;
constexpr WORD kIndexMinutes = 0x0605;
constexpr WORD kRanking = 0x0205;

#pragma pack(push, 1)
struct SimTickRecord {
  SHORT time;
  BYTE direction;
  BYTE second;
  INT32 price;
  UINT32 volume;
  INT32 bid;
  INT32 ask;
  INT32 extra;
};
#pragma pack(pop)
static_assert(sizeof(SimTickRecord) == 24);

#pragma pack(push, 1)
struct SimBookSnapshot {
  SHORT time;
  SHORT hand;
  UINT32 volume;  // cumulative
  INT32 price;
  INT32 reference;
  struct {
    INT32 price;
    INT32 volume;
  } buy[5], sell[5];
};
static_assert(sizeof(SimBookSnapshot) == 96);

struct SimHongKongSnapshot {
  SHORT time;
  BYTE unused1[2];
  UINT32 volume;
  INT32 price;
  INT32 unused2;
  INT32 bid;
  INT32 ask;
  UINT32 bidVolume[5];
  UINT32 askVolume[5];
  BYTE unused3[20];
};
static_assert(sizeof(SimHongKongSnapshot) == 84);

struct SimFuturesSnapshot {
  SHORT time;
  UINT32 volume;
  INT32 price;
  INT32 unused[2];
  INT32 openInterest;
  INT32 bid;
  UINT32 bidVolume;
  INT32 ask;
  UINT32 askVolume;
  INT32 referenceOpenInterest;
  INT32 counts[4];
};
static_assert(sizeof(SimFuturesSnapshot) == 58);

struct SimIndexMinute {
  INT32 value;
  UINT32 volume;
  float turnover;
  SHORT rising;
  SHORT falling;
};
static_assert(sizeof(SimIndexMinute) == 16);

struct SimRankingEntry {
  WORD type;
  char code[6];
  INT32 price;
  INT32 value;
};
static_assert(sizeof(SimRankingEntry) == 16);
#pragma pack(pop)

template <class T>
void Put(ByteBuffer& b, size_t at, const T& v) {
  if (at + sizeof v <= b.size()) std::memcpy(b.data() + at, &v, sizeof v);
}

// The answer's head: the request's, routed back, for the key.
RequestHeader AnswerHead(const RequestHeader& h, const StockKey& key, WORD type) {
  RequestHeader a = h;
  a.m_cRouting = h.m_cRouting & REQ_ROUTING_TARGET;
  a.m_Key = key;
  a.m_wType = type;
  return a;
}

// A security's place in the nine ranking lists.
struct SimRankingRow {
  StockKey key;
  INT32 price;
  INT32 values[9];  // by category bit, 0x001 first
};

// An order volume of a book level that is not in the model's quote (past days): steady, in lots.
INT32 LevelVolume(int minute, int level, UINT32 hand) {
  return static_cast<INT32>(((minute * 7 + level * 13) % 40 + 1) * hand);
}

class CSimDetail : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[kDetailTicks] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
    handlers[kLatestTicks] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
    handlers[kPastTicks] = [this](CSimConnection& c, ByteBuffer& r) { AnswerPastTicks(c, r); };
    handlers[kPriceStatistics] = [this](CSimConnection& c, ByteBuffer& r) { AnswerStatistics(c, r); };
    handlers[kBookHistory] = [this](CSimConnection& c, ByteBuffer& r) { AnswerBook(c, r); };
    handlers[kBookHistoryFutures] = [this](CSimConnection& c, ByteBuffer& r) { AnswerBook(c, r); };
    handlers[kIndexMinutes] = [this](CSimConnection& c, ByteBuffer& r) { AnswerIndexMinutes(c, r); };
    handlers[kRanking] = [this](CSimConnection& c, ByteBuffer& r) { AnswerRanking(c, r); };
  }

 private:
  void Answer(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h)) return m_server->Log("0601 request shorter than its header");
    StockKey key = h.m_Key;
    // The security is the header's, else the first key after it.
    if (key.IsEmpty() && r.size() >= sizeof h + sizeof key) std::memcpy(&key, r.data() + sizeof h, sizeof key);
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(key);
    if (!day) return m_server->Log("0601 request for an unknown security " + SimCodeOfKey(key));
    const int done = day->TicksDone(market.TradedSeconds(*day));
    // 0x0603 asks for the latest ticks only: the count wanted is the int16 at 28.
    int first = 0;
    if (h.m_wType == kLatestTicks) {
      SHORT wanted = 0;
      if (r.size() >= 30) std::memcpy(&wanted, r.data() + 28, 2);
      if (wanted > 0) first = std::max(0, done - wanted);
    }
    const int n = done - first;
    const WORD group = key.m_wMarketType & 0xF000;
    const bool hongKong = group == 0x2000;
    ByteBuffer b(sizeof h + sizeof(SimTickRecord) * static_cast<size_t>(n), 0);
    RequestHeader a = h;
    a.m_cRouting = h.m_cRouting & REQ_ROUTING_TARGET;
    a.m_Key = key;
    WriteRequestHeader(a, b.data(), b.size());
    const INT32 count = n;
    std::memcpy(b.data() + 16, &count, 4);
    UINT32 cumulative = 0;
    for (int k = 0; k < done; ++k) {
      const SimTick& t = day->Ticks()[static_cast<size_t>(k)];
      cumulative += t.volume;
      if (k < first) continue;
      SimTickRecord e{};
      e.time = static_cast<SHORT>(t.second / 60);
      e.second = static_cast<BYTE>(t.second % 60);
      e.direction = t.buy ? 1 : 0;
      e.price = t.price;
      e.volume = hongKong ? t.volume : cumulative;
      day->TickBook(k, e.bid, e.ask);
      e.extra = hongKong ? day->TradeLetter(k) : day->HasOpenInterest() ? t.openInterest : 0;
      std::memcpy(b.data() + sizeof h + sizeof e * static_cast<size_t>(k - first), &e, sizeof e);
    }
    c.SendRecord(std::move(b));
  }

  // 0x0604: the ticks of a past day of the history (date at 32), one per minute of that day,
  // with the book a rising minute traded at the ask and a falling one at the bid.
  void AnswerPastTicks(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h) || r.size() < 36)
      return m_server->Log("0604 request of " + std::to_string(r.size()) + " bytes, shorter than 36");
    StockKey key = h.m_Key;
    if (key.IsEmpty()) std::memcpy(&key, r.data() + sizeof h, sizeof key);
    INT32 date = 0;
    std::memcpy(&date, r.data() + 32, 4);
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(key);
    if (!day) return m_server->Log("0604 request for an unknown security " + SimCodeOfKey(key));
    std::vector<SimBookSnapshot> snapshots;
    if (date == 0 || date == market.Universe().Date()) TodaysBook(*day, snapshots);
    else PastBook(*day, date, snapshots);
    ByteBuffer b(sizeof h + sizeof(SimTickRecord) * snapshots.size(), 0);
    WriteRequestHeader(AnswerHead(h, key, kPastTicks), b.data(), b.size());
    Put(b, 16, static_cast<INT32>(snapshots.size()));
    for (size_t k = 0; k < snapshots.size(); ++k) {
      const SimBookSnapshot& s = snapshots[k];
      SimTickRecord e{};
      e.time = s.time;
      e.second = 0;
      e.price = s.price;
      e.volume = s.volume;
      e.bid = s.buy[0].price;
      e.ask = s.sell[0].price;
      Put(b, sizeof h + sizeof e * k, e);
    }
    c.SendRecord(std::move(b));
  }

  // 0x060A: a security's price statistics from its history before today: the previous close
  // as the reference (28), the 10-, 20- and 50-day average closes (52-60), the month's high and
  // low (64, 68) and those of the last 52 weeks (72, 76).
  void AnswerStatistics(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h)) return m_server->Log("060A request shorter than its header");
    StockKey key = h.m_Key;
    if (key.IsEmpty() && r.size() >= sizeof h + sizeof key) std::memcpy(&key, r.data() + sizeof h, sizeof key);
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(key);
    if (!day) return m_server->Log("060A request for an unknown security " + SimCodeOfKey(key));
    const INT32 today = market.Universe().Date();
    std::vector<SimDayBar> past;
    if (const SimHistory* history = market.History(key))
      for (const SimDayBar& bar : history->days)
        if (bar.date < today) past.push_back(bar);
    ByteBuffer b(80, 0);
    WriteRequestHeader(AnswerHead(h, key, kPriceStatistics), b.data(), b.size());
    Put(b, 16, INT32{1});
    Put(b, 28, day->QuoteAt(0).prevClose);
    Put(b, 52, SimAverageClose(past, 10));
    Put(b, 56, SimAverageClose(past, 20));
    Put(b, 60, SimAverageClose(past, 50));
    INT32 high, low;
    SimHighLow(past, 22, high, low);  // about a month of trading days
    Put(b, 64, high);
    Put(b, 68, low);
    SimHighLow(past, 250, high, low);  // about 52 weeks
    Put(b, 72, high);
    Put(b, 76, low);
    c.SendRecord(std::move(b));
  }

  // ---- Order-book snapshots ----

  void AnswerBook(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h) || r.size() < 36)
      return m_server->Log("book history request of " + std::to_string(r.size()) + " bytes, shorter than 36");
    StockKey key{};
    std::memcpy(&key, r.data() + 8, sizeof key);
    INT32 date = 0;
    std::memcpy(&date, r.data() + 32, 4);
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(key);
    if (!day) return m_server->Log("book history request for an unknown security " + SimCodeOfKey(key));
    const INT32 today = market.Universe().Date();
    if (date == 0) date = today;
    std::vector<SimBookSnapshot> snapshots;
    if (date == today) TodaysBook(*day, snapshots);
    else if (date < today) PastBook(*day, date, snapshots);
    const WORD group = key.m_wMarketType & 0xF000;
    ByteBuffer b;
    if (h.m_wType == kBookHistoryFutures) {
      b.assign(28 + sizeof(SimFuturesSnapshot) * snapshots.size(), 0);
      for (size_t k = 0; k < snapshots.size(); ++k) {
        const SimBookSnapshot& s = snapshots[k];
        SimFuturesSnapshot f{};
        f.time = s.time, f.volume = s.volume, f.price = s.price;
        f.openInterest = static_cast<INT32>(day->Security().volume) * 3 + static_cast<INT32>(s.volume % 997);
        f.referenceOpenInterest = static_cast<INT32>(day->Security().volume) * 3;
        f.bid = s.buy[0].price, f.bidVolume = static_cast<UINT32>(s.buy[0].volume);
        f.ask = s.sell[0].price, f.askVolume = static_cast<UINT32>(s.sell[0].volume);
        Put(b, 28 + sizeof f * k, f);
      }
      Put(b, 24, static_cast<SHORT>(snapshots.size()));
    } else if (group == 0x2000) {
      b.assign(28 + sizeof(SimHongKongSnapshot) * snapshots.size(), 0);
      for (size_t k = 0; k < snapshots.size(); ++k) {
        const SimBookSnapshot& s = snapshots[k];
        SimHongKongSnapshot e{};
        e.time = s.time, e.volume = s.volume, e.price = s.price;
        e.bid = s.buy[0].price, e.ask = s.sell[0].price;
        for (int i = 0; i < 5; ++i)
          e.bidVolume[i] = static_cast<UINT32>(s.buy[i].volume), e.askVolume[i] = static_cast<UINT32>(s.sell[i].volume);
        Put(b, 28 + sizeof e * k, e);
      }
      Put(b, 24, static_cast<SHORT>(snapshots.size()));
    } else {
      b.assign(28 + sizeof(SimBookSnapshot) * snapshots.size(), 0);
      if (!snapshots.empty()) std::memcpy(b.data() + 28, snapshots.data(), sizeof(SimBookSnapshot) * snapshots.size());
      Put(b, 24, static_cast<INT32>(snapshots.size()));
    }
    const WORD type = h.m_wType == kBookHistoryFutures ? kBookHistoryFutures
                      : group == 0x2000                  ? kBookHistoryHongKong
                                                         : kBookHistory;
    WriteRequestHeader(AnswerHead(h, key, type), b.data(), b.size());
    Put(b, 20, date);
    c.SendRecord(std::move(b));
  }

  static UINT32 HandOf(const CSimMarketDay& day) {
    const WORD group = day.Key().m_wMarketType & 0xF000;
    if (group == 0x1000) return (day.Key().m_wMarketType & 0xF) == 3 ? 10 : 100;
    return group == 0x2000 ? 1000 : 1;
  }

  // One snapshot per trade so far, with the book the quote showed after it.
  void TodaysBook(const CSimMarketDay& day, std::vector<SimBookSnapshot>& out) {
    CSimMarket& market = m_server->Market();
    const int n = day.TicksDone(market.TradedSeconds(day));
    out.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      const SimTick& t = day.Ticks()[static_cast<size_t>(k)];
      const SimQuote q = day.QuoteAt(t.second + 1);
      SimBookSnapshot s{};
      s.time = static_cast<SHORT>(t.second / 60);
      s.hand = static_cast<SHORT>(HandOf(day));
      s.volume = q.volume;
      s.price = t.price;
      s.reference = q.prevClose;
      for (int i = 0; i < 5; ++i) {
        s.buy[i] = {q.bid[i].price, static_cast<INT32>(q.bid[i].volume)};
        s.sell[i] = {q.ask[i].price, static_cast<INT32>(q.ask[i].volume)};
      }
      if (!out.empty() && out.back().volume == s.volume && out.back().time == s.time) out.back() = s;
      else out.push_back(s);
    }
  }

  // One snapshot per minute of a past day of the history; none for a day without trading.
  void PastBook(const CSimMarketDay& day, INT32 date, std::vector<SimBookSnapshot>& out) {
    SimPastDay past;
    if (!m_server->Market().PastDay(day.Key(), date, 0, past) || past.bar.date != date) return;
    const INT32 reference = past.prevClose;
    const std::vector<SimMinute>& minutes = past.minutes;
    const INT32 step = SimPriceStep(day.SubType());
    const UINT32 hand = HandOf(day);
    UINT32 volume = 0;
    INT32 previous = past.bar.open;
    for (size_t m = 0; m < minutes.size(); ++m) {
      volume += minutes[m].volume;
      SimBookSnapshot s{};
      s.time = static_cast<SHORT>(m);
      s.hand = static_cast<SHORT>(hand);
      s.volume = volume;
      s.price = minutes[m].price;
      s.reference = reference;
      // A rising minute traded at the ask, a falling one at the bid.
      const bool up = minutes[m].price >= previous;
      const INT32 bid = up ? s.price - step : s.price;
      const INT32 ask = up ? s.price : s.price + step;
      for (int i = 0; i < 5; ++i) {
        s.buy[i] = {std::max(step, bid - step * i), LevelVolume(static_cast<int>(m), i, hand)};
        s.sell[i] = {ask + step * i, LevelVolume(static_cast<int>(m), i + 5, hand)};
      }
      previous = minutes[m].price;
      out.push_back(s);
    }
  }

  // ---- Index minutes ----

  void AnswerIndexMinutes(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h)) return m_server->Log("0605 request shorter than its header");
    StockKey key = h.m_Key;
    if (key.IsEmpty() && r.size() >= sizeof h + sizeof key) std::memcpy(&key, r.data() + sizeof h, sizeof key);
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(key);
    if (!day) return m_server->Log("0605 request for an unknown security " + SimCodeOfKey(key));
    const std::vector<SimMinute> minutes = market.MinutesNow(key);
    ByteBuffer b(20 + sizeof(SimIndexMinute) * minutes.size(), 0);
    RequestHeader a = AnswerHead(h, key, kIndexMinutes);
    WriteRequestHeader(a, b.data(), b.size());
    Put(b, 16, static_cast<SHORT>(minutes.size()));
    Put(b, 18, static_cast<SHORT>(0));
    UINT32 volume = 0;
    double amount = 0;
    for (size_t m = 0; m < minutes.size(); ++m) {
      volume += minutes[m].volume;
      amount += minutes[m].amount;
      SimIndexMinute e{};
      e.value = minutes[m].price;
      e.volume = volume;
      e.turnover = static_cast<float>(amount);
      const SimBreadth breadth = market.BreadthAt(*day, static_cast<int>(m));
      e.rising = breadth.rising;
      e.falling = breadth.falling;
      Put(b, 20 + sizeof e * m, e);
    }
    c.SendRecord(std::move(b));
  }

  // ---- The nine ranking lists ----

  void AnswerRanking(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h) || r.size() < 26)
      return m_server->Log("0205 request of " + std::to_string(r.size()) + " bytes, shorter than 26");
    WORD market = 0, bits = 0;
    SHORT rows = 0;
    std::memcpy(&market, r.data() + 20, 2);
    std::memcpy(&rows, r.data() + 22, 2);
    std::memcpy(&bits, r.data() + 24, 2);
    const int n = std::clamp<int>(rows, 1, 100);
    bits &= 0x1FF;
    using Row = SimRankingRow;
    std::vector<Row> table;
    CSimMarket& model = m_server->Market();
    for (const SimInitMarket& m : model.Universe().Markets())
      for (const SimSubType& s : m.subTypes) {
        const WORD type = s.record.m_wType;
        const bool match = (market & 0xF) ? type == market : (type & 0xFF00) == (market & 0xFF00);
        if (!match) continue;
        for (const SimSecurity& x : s.securities) {
          StockKey key{};
          key.Set(type, x.code.c_str());
          const CSimMarketDay* day = model.Day(key);
          SimQuote q;
          if (!day || day->IsIndex() || !model.QuoteNow(key, q) || q.prevClose <= 0) continue;
          table.push_back(RankingRow(model, *day, x, q));
        }
      }
    // The lists of the bits asked for, in bit order; the falling and bottom lists ascend.
    const WORD ascending = 0x002 | 0x008 | 0x020;
    ByteBuffer b(24, 0);
    WriteRequestHeader(AnswerHead(h, h.m_Key, kRanking), b.data(), b.size());
    const int shown = std::min<int>(n, static_cast<int>(table.size()));
    for (int bit = 0; bit < 9; ++bit) {
      if (!(bits & (1u << bit))) continue;
      std::vector<const Row*> order;
      for (const Row& row : table) order.push_back(&row);
      const bool up = ascending & (1u << bit);
      std::stable_sort(order.begin(), order.end(), [bit, up](const Row* x, const Row* y) {
        return up ? x->values[bit] < y->values[bit] : x->values[bit] > y->values[bit];
      });
      for (int k = 0; k < shown; ++k) {
        SimRankingEntry e{};
        e.type = order[static_cast<size_t>(k)]->key.m_wMarketType;
        std::memcpy(e.code, order[static_cast<size_t>(k)]->key.m_szCode, sizeof e.code);
        e.price = order[static_cast<size_t>(k)]->price;
        e.value = order[static_cast<size_t>(k)]->values[bit];
        const BYTE* p = reinterpret_cast<const BYTE*>(&e);
        b.insert(b.end(), p, p + sizeof e);
      }
    }
    Put(b, 16, bits);
    Put(b, 18, static_cast<SHORT>(shown));
    Put(b, 20, static_cast<SHORT>(0));
    // The quick rankings span five minutes: the count titles them.
    Put(b, 22, static_cast<SHORT>(5));
    c.SendRecord(std::move(b));
  }

  // The values of a security in the nine lists: changes and ranges in hundredths of a per
  // cent, the volume ratio in hundredths, the turnover in hundreds.
  static SimRankingRow RankingRow(CSimMarket& model, const CSimMarketDay& day, const SimSecurity& x,
                                  const SimQuote& q) {
    SimRankingRow row{};
    row.key = day.Key();
    row.price = q.last;
    const double prev = q.prevClose;
    const INT32 change = static_cast<INT32>(std::lround((q.last - prev) * 10000.0 / prev));
    const std::vector<SimMinute> minutes = model.MinutesNow(day.Key());
    const INT32 before = minutes.size() > 5 ? minutes[minutes.size() - 6].price : q.open ? q.open : q.prevClose;
    const INT32 fast = before > 0 ? static_cast<INT32>(std::lround((q.last - before) * 10000.0 / before)) : 0;
    double bids = 0, asks = 0;
    for (int i = 0; i < 5; ++i) bids += q.bid[i].volume, asks += q.ask[i].volume;
    const INT32 imbalance = bids + asks > 0 ? static_cast<INT32>(std::lround((bids - asks) * 10000.0 / (bids + asks))) : 0;
    const INT32 range = q.open ? static_cast<INT32>(std::lround((q.high - q.low) * 10000.0 / prev)) : 0;
    const double usual = double(std::max<UINT32>(1, x.volume)) / std::max(1, day.TradingMinutes());
    const double traded = std::max<size_t>(1, minutes.size());
    const INT32 ratio = static_cast<INT32>(std::lround(q.volume / traded / usual * 100.0));
    const INT32 amount = static_cast<INT32>(std::min(q.amount / 100.0, 2147483647.0));
    // By bit: rise, fall, fast rise, fast fall, imbalance top and bottom, range, ratio, amount.
    const INT32 values[9] = {change, change, fast, fast, imbalance, imbalance, range, ratio, amount};
    std::copy(std::begin(values), std::end(values), row.values);
    return row;
  }

  CSimServer* m_server = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimDetail);
