// The right-hand panels' answers from the one market model (SimMarketDay.h):
//   0x0606  a security's related values now (68 bytes: minutes traded, volume, amount, last
//           price, trades, the 10-, 20- and 50-day average closes, the month's and the year's
//           high and low of its history)
//   0x0901  the big trades of a market sub-type so far: the 128 class-data bytes, a count at
//           144 and 24-byte records (minute, key, price, lots, real trades) of every trade of
//           at least 400 lots; the connection is then pushed the market's new big trades
//           (0x0A01 with requester 0x0A01, a 16-bit count at 16 and 20-byte records from 18:
//           key, two spare bytes, minute, price, shares) at the push interval
//
//   --push-interval MS   as the quote pushes (default 1000)
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kRelatedValues = 0x0606;
constexpr WORD kBigOrders = 0x0901;
constexpr WORD kBigOrderPush = 0x0A01;
constexpr UINT32 kBigLots = 400;
// The answer lists the latest big trades up to this many.
constexpr size_t kMaxBigTrades = 3000;

template <class T>
void Put(ByteBuffer& b, size_t at, const T& v) {
  if (at + sizeof v <= b.size()) std::memcpy(b.data() + at, &v, sizeof v);
}

// Shares of a lot as the markets trade them.
UINT32 LotOf(const StockKey& key) {
  const WORD group = key.m_wMarketType & 0xF000;
  if (group == 0x1000) return (key.m_wMarketType & 0xF) == 3 ? 10 : 100;
  return group == 0x2000 ? 1000 : 1;
}

struct BigTrade {
  StockKey key;
  INT32 minute;
  INT32 price;
  UINT32 shares;
};

struct Watch {
  CSimConnection* connection;
  WORD market;
  std::map<std::pair<WORD, std::string>, int> sent;  // ticks looked at, per security
};

class CSimRightPanels : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    return ReadSimPushInterval(options, m_interval, error);
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[kRelatedValues] = [this](CSimConnection& c, ByteBuffer& r) { AnswerRelatedValues(c, r); };
    handlers[kBigOrders] = [this](CSimConnection& c, ByteBuffer& r) { AnswerBigOrders(c, r); };
  }

  void OnClosed(CSimConnection& c) override { m_watches.erase(&c); }

  SimClock::time_point NextDue() const override {
    return m_watches.empty() ? SimClock::time_point::max() : m_due;
  }

  void RunDue(SimClock::time_point now) override {
    m_due = now + m_interval;
    for (auto& [connection, watch] : m_watches) PushBigTrades(watch);
  }

 private:
  // Every security of a market sub-type of the universe.
  std::vector<StockKey> MarketKeys(WORD market) const {
    std::vector<StockKey> keys;
    for (const SimInitMarket& m : m_server->Market().Universe().Markets())
      for (const SimSubType& s : m.subTypes) {
        if (s.record.m_wType != market) continue;
        for (const SimSecurity& x : s.securities) {
          StockKey key{};
          key.Set(s.record.m_wType, x.code.c_str());
          keys.push_back(key);
        }
      }
    return keys;
  }

  // The big trades of a security from tick `from` to the ticks done now; the ticks done.
  int BigTrades(const StockKey& key, int from, std::vector<BigTrade>& out) {
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(key);
    if (!day || day->IsIndex()) return from;
    const int done = day->TicksDone(market.TradedSeconds(*day));
    const UINT32 lot = LotOf(key);
    for (int k = std::max(0, from); k < done; ++k) {
      const SimTick& t = day->Ticks()[static_cast<size_t>(k)];
      if (t.volume / lot >= kBigLots) out.push_back({key, t.second / 60, t.price, t.volume});
    }
    return done;
  }

  void AnswerBigOrders(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h) || r.size() < 158)
      return m_server->Log("0901 request of " + std::to_string(r.size()) + " bytes, shorter than 158");
    WORD market = 0;
    std::memcpy(&market, r.data() + 156, 2);
    Watch watch{&c, market, {}};
    std::vector<BigTrade> trades;
    for (const StockKey& key : MarketKeys(market))
      watch.sent[{key.m_wMarketType, SimCodeOfKey(key)}] = BigTrades(key, 0, trades);
    std::stable_sort(trades.begin(), trades.end(),
                     [](const BigTrade& a, const BigTrade& b) { return a.minute < b.minute; });
    if (trades.size() > kMaxBigTrades) trades.erase(trades.begin(), trades.end() - kMaxBigTrades);
    ByteBuffer b(148 + 24 * trades.size(), 0);
    RequestHeader a = h;
    a.m_cRouting = h.m_cRouting & REQ_ROUTING_TARGET;
    WriteRequestHeader(a, b.data(), b.size());
    // The class data: the market and the band asked for, echoed.
    if (r.size() >= 20 + 4) std::memcpy(b.data() + 16, r.data() + 20, 4);
    Put(b, 20, market);
    Put(b, 144, static_cast<INT32>(trades.size()));
    for (size_t i = 0; i < trades.size(); ++i) {
      const BigTrade& t = trades[i];
      const size_t at = 148 + 24 * i;
      Put(b, at, t.minute);
      Put(b, at + 4, t.key);
      Put(b, at + 12, t.price);
      const UINT32 lots = t.shares / LotOf(t.key);
      Put(b, at + 16, lots);
      Put(b, at + 20, static_cast<INT32>(1 + lots / 250));
    }
    c.SendRecord(std::move(b));
    if (m_watches.empty()) m_due = SimClock::now() + m_interval;
    m_watches[&c] = std::move(watch);
  }

  void PushBigTrades(Watch& watch) {
    std::vector<BigTrade> trades;
    for (auto& [id, sent] : watch.sent) {
      StockKey key{};
      key.Set(id.first, id.second.c_str());
      sent = BigTrades(key, sent, trades);
    }
    if (trades.empty()) return;
    constexpr size_t kPerPacket = 200;
    for (size_t first = 0; first < trades.size(); first += kPerPacket) {
      const size_t n = std::min(kPerPacket, trades.size() - first);
      ByteBuffer b(18 + 20 * n, 0);
      RequestHeader h{};
      h.m_wType = kBigOrderPush;
      h.m_lRequester = kBigOrderPush;
      h.m_nCount = static_cast<SHORT>(n);
      WriteRequestHeader(h, b.data(), 20);
      for (size_t i = 0; i < n; ++i) {
        const BigTrade& t = trades[first + i];
        const size_t at = 18 + 20 * i;
        Put(b, at, t.key);
        Put(b, at + 10, static_cast<SHORT>(t.minute));
        Put(b, at + 12, t.price);
        Put(b, at + 16, t.shares);
      }
      watch.connection->SendRecord(std::move(b));
    }
    m_server->Log("push 0A01: " + std::to_string(trades.size()) + " big trades");
  }

  void AnswerRelatedValues(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h)) return m_server->Log("0606 request shorter than its header");
    StockKey key = h.m_Key;
    if (key.IsEmpty() && r.size() >= sizeof h + sizeof key) std::memcpy(&key, r.data() + sizeof h, sizeof key);
    CSimMarket& market = m_server->Market();
    SimQuote q;
    if (!market.Day(key) || !market.QuoteNow(key, q))
      return m_server->Log("0606 request for an unknown security " + SimCodeOfKey(key));
    const INT32 today = market.Universe().Date();
    std::vector<SimDayBar> past;
    if (const SimHistory* history = market.History(key))
      for (const SimDayBar& bar : history->days)
        if (bar.date < today) past.push_back(bar);
    ByteBuffer b(68, 0);
    RequestHeader a = h;
    a.m_cRouting = h.m_cRouting & REQ_ROUTING_TARGET;
    a.m_Key = key;
    WriteRequestHeader(a, b.data(), b.size());
    Put(b, 16, static_cast<INT32>(q.trades ? q.minute + 1 : 0));
    Put(b, 20, q.volume);
    Put(b, 24, static_cast<float>(q.amount));
    Put(b, 28, q.last);
    Put(b, 32, q.trades);
    auto average = [&](size_t n) {
      n = std::min(n, past.size());
      if (n == 0) return INT32{0};
      long long sum = 0;
      for (size_t i = past.size() - n; i < past.size(); ++i) sum += past[i].close;
      return static_cast<INT32>(sum / static_cast<long long>(n));
    };
    auto range = [&](size_t n, size_t at) {
      n = std::min(n, past.size());
      INT32 high = 0, low = 0;
      for (size_t i = past.size() - n; i < past.size(); ++i) {
        high = std::max(high, past[i].high);
        low = low == 0 ? past[i].low : std::min(low, past[i].low);
      }
      Put(b, at, high);
      Put(b, at + 4, low);
    };
    Put(b, 36, average(10));
    Put(b, 40, average(20));
    Put(b, 44, average(50));
    range(22, 48);   // about a month of trading days
    range(250, 56);  // about a year
    c.SendRecord(std::move(b));
  }

  CSimServer* m_server = nullptr;
  std::chrono::milliseconds m_interval{1000};
  SimClock::time_point m_due = SimClock::time_point::max();
  std::map<CSimConnection*, Watch> m_watches;
};

}  // namespace

QUELBO_SIM_MODULE(CSimRightPanels, "--push-interval");
