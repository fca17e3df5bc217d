// The Hong Kong records of the simulator, from the one market model: the statistics answer
// 0x609 (the day's counts, the P/E, yield and discount ratios, averages and extremes of the
// history) and the broker-queue push 0x0A05, sent after a subscription and again every few
// seconds (--push-interval, as the other pushes) with the queues of the moment; and the seat
// tracking answer 0x0805: for each seat asked, the Hong Kong shares in whose queues it stands.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "core/connections/RequestHeader.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kHKStatistics = 0x0609;
constexpr WORD kHKBrokerQueue = 0x0A05;
constexpr WORD kHKSeatQueues = 0x0805;

template <class T>
void PutHK(ByteBuffer& b, size_t at, const T& v) {
  if (at + sizeof v <= b.size()) std::memcpy(b.data() + at, &v, sizeof v);
}

// The key of a request: the header's, else the first key after it.
StockKey RequestKey(const RequestHeader& h, const ByteBuffer& r) {
  StockKey key = h.m_Key;
  if (key.IsEmpty() && r.size() >= sizeof h + sizeof key) std::memcpy(&key, r.data() + sizeof h, sizeof key);
  return key;
}

class CSimHongKong : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    return ReadSimPushInterval(options, m_interval, error);
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[kHKStatistics] = [this](CSimConnection& c, ByteBuffer& r) { AnswerStatistics(c, r); };
    handlers[kHKBrokerQueue] = [this](CSimConnection& c, ByteBuffer& r) { Subscribe(c, r); };
    handlers[kHKSeatQueues] = [this](CSimConnection& c, ByteBuffer& r) { AnswerSeats(c, r); };
  }

  void OnClosed(CSimConnection& c) override { m_subscriptions.erase(&c); }

  SimClock::time_point NextDue() const override {
    return m_subscriptions.empty() ? SimClock::time_point::max() : m_due;
  }

  void RunDue(SimClock::time_point now) override {
    m_due = now + m_interval;
    for (auto& [connection, head] : m_subscriptions) PushQueue(*connection, head);
  }

 private:
  void AnswerStatistics(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h)) return m_server->Log("0609 request shorter than its header");
    const StockKey key = RequestKey(h, r);
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(key);
    if (!day) return m_server->Log("0609 request for an unknown security " + SimCodeOfKey(key));
    const long traded = market.TradedSeconds(*day);
    const SimQuote q = day->QuoteAt(traded);
    const INT32 today = market.Universe().Date();
    std::vector<SimDayBar> past;
    if (const SimHistory* history = market.History(key))
      for (const SimDayBar& bar : history->days)
        if (bar.date < today) past.push_back(bar);
    ByteBuffer b(80, 0);
    RequestHeader a = h;
    a.m_cRouting = h.m_cRouting & REQ_ROUTING_TARGET;
    a.m_Key = key;
    WriteRequestHeader(a, b.data(), b.size());
    PutHK(b, 16, static_cast<INT32>(std::max(0L, traded / 60)));
    PutHK(b, 20, static_cast<INT32>(q.volume));
    PutHK(b, 24, static_cast<float>(q.amount));
    PutHK(b, 28, q.prevClose);
    PutHK(b, 32, q.trades);
    // Ratios in thousandths, fixed by the price: P/E, yield, discount.
    PutHK(b, 36, static_cast<INT32>(8000 + q.prevClose % 12000));
    PutHK(b, 40, static_cast<INT32>(1000 + q.prevClose % 5000));
    PutHK(b, 44, static_cast<INT32>(q.prevClose % 3000));
    PutHK(b, 48, SimAverageClose(past, 10));
    PutHK(b, 52, SimAverageClose(past, 20));
    PutHK(b, 56, SimAverageClose(past, 50));
    INT32 high, low;
    SimHighLow(past, 22, high, low);  // about a month of trading days
    PutHK(b, 60, high);
    PutHK(b, 64, low);
    SimHighLow(past, 250, high, low);  // about 52 weeks
    PutHK(b, 68, high);
    PutHK(b, 72, low);
    // Historical volatility: the mean daily range of the last month, in thousandths of a per cent.
    long long range = 0;
    const size_t n = std::min<size_t>(22, past.size());
    for (size_t i = past.size() - n; i < past.size(); ++i)
      if (past[i].close > 0) range += 100000LL * (past[i].high - past[i].low) / past[i].close;
    PutHK(b, 76, static_cast<INT32>(n ? range / static_cast<long long>(n) : 0));
    c.SendRecord(std::move(b));
  }

  // The seats after the header (their number at 16), each answered with a group: the seat,
  // its number of places, then per place the key, the side, the levels, the count and a spare
  // byte.
  void AnswerSeats(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h)) return m_server->Log("0805 request shorter than its header");
    const size_t room = (r.size() - sizeof h) / 4;
    if (h.m_nCount < 0 || static_cast<size_t>(h.m_nCount) > room)
      m_server->Log("0805 request names more seats than it carries: the seats there are taken");
    const size_t seats = std::min(room, static_cast<size_t>(std::max<SHORT>(0, h.m_nCount)));
    ByteBuffer b(20, 0);
    RequestHeader a = h;
    a.m_cRouting = h.m_cRouting & REQ_ROUTING_TARGET;
    WriteRequestHeader(a, b.data(), b.size());
    PutHK(b, 16, static_cast<INT32>(seats));
    for (size_t i = 0; i < seats; ++i) {
      const char* seat = reinterpret_cast<const char*>(r.data() + sizeof h + 4 * i);
      const std::vector<SimSeatPlace> places = SimSeatPlaces(m_server->Market(), seat);
      const size_t at = b.size();
      b.resize(at + 8 + 12 * places.size(), 0);
      std::memcpy(b.data() + at, seat, 4);
      PutHK(b, at + 4, static_cast<INT32>(places.size()));
      for (size_t k = 0; k < places.size(); ++k) {
        const size_t e = at + 8 + 12 * k;
        PutHK(b, e, places[k].key);
        b[e + 8] = places[k].side;
        b[e + 9] = places[k].levels;
        b[e + 10] = places[k].count;
      }
    }
    c.SendRecord(std::move(b));
  }

  // The subscription names one security; the next one of the connection replaces it. The
  // queue of the moment goes out at once.
  void Subscribe(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h)) return m_server->Log("0A05 subscription shorter than its header");
    h.m_Key = RequestKey(h, r);
    if (!m_server->Market().Day(h.m_Key)) {
      m_subscriptions.erase(&c);
      return m_server->Log("0A05 subscription for an unknown security " + SimCodeOfKey(h.m_Key));
    }
    if (m_subscriptions.empty()) m_due = SimClock::now() + m_interval;
    m_subscriptions[&c] = h;
    PushQueue(c, h);
  }

  void PushQueue(CSimConnection& c, const RequestHeader& head) {
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(head.m_Key);
    if (!day) return;
    const long traded = market.TradedSeconds(*day);
    const SimQuote q = day->QuoteAt(traded);
    const std::vector<SimQueueEntry> entries = SimBrokerQueue(*day, traded);
    ByteBuffer b(20 + 20 + 8 * entries.size(), 0);
    RequestHeader h = head;
    h.m_wType = kHKBrokerQueue;
    h.m_cRouting = head.m_cRouting & REQ_ROUTING_TARGET;
    WriteRequestHeader(h, b.data(), b.size());
    PutHK(b, 16, INT32{1});
    PutHK(b, 20, day->Key());
    PutHK(b, 28, q.bid[0].price);
    PutHK(b, 32, q.ask[0].price);
    PutHK(b, 36, static_cast<INT32>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) PutHK(b, 40 + 8 * i, entries[i]);
    c.SendRecord(std::move(b));
    m_server->Log("push 0A05: " + SimCodeOfKey(head.m_Key));
  }

  CSimServer* m_server = nullptr;
  std::chrono::milliseconds m_interval{2000};
  SimClock::time_point m_due = SimClock::time_point::max();
  std::map<CSimConnection*, RequestHeader> m_subscriptions;
};

}  // namespace

QUELBO_SIM_MODULE(CSimHongKong);
