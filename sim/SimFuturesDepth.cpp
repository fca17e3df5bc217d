// The order book of the futures markets that quote more than their best level (market types
// 0x4401 and 0x4501, and 0x5900): a 0x0209 request (the header, then its keys from 20) is
// answered at once with one 88-byte depth record per known key (the key, bid levels 2-5 at 8,
// ask levels 2-5 at 48, a price and a volume each) and subscribes the connection: every push
// interval the records of its securities that traded since are pushed as 0x0A0A, from the
// market model's book (SimMarketDay.h). A later 0x0209 replaces the subscription.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kDepthRequest = 0x0209;
constexpr WORD kDepthPush = 0x0A0A;
constexpr size_t kRecordSize = 88;

struct DepthSubscription {
  RequestHeader head{};
  std::vector<StockKey> keys;
  std::vector<int> sent;  // ticks done at the last push; -1 before the first
};

void AppendDepthRecord(ByteBuffer& out, const StockKey& key, const SimQuote& q) {
  BYTE record[kRecordSize] = {};
  std::memcpy(record, &key, sizeof key);
  for (int level = 2; level <= 5; ++level) {
    const INT32 bid[2] = {q.bid[level - 1].price, static_cast<INT32>(q.bid[level - 1].volume)};
    const INT32 ask[2] = {q.ask[level - 1].price, static_cast<INT32>(q.ask[level - 1].volume)};
    std::memcpy(record + 8 + 8 * (level - 2), bid, sizeof bid);
    std::memcpy(record + 48 + 8 * (level - 2), ask, sizeof ask);
  }
  out.insert(out.end(), record, record + kRecordSize);
}

class CSimFuturesDepth : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[kDepthRequest] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
  }

  void OnClosed(CSimConnection& c) override { m_subscriptions.erase(&c); }

  SimClock::time_point NextDue() const override {
    return m_subscriptions.empty() ? SimClock::time_point::max() : m_due;
  }

  void RunDue(SimClock::time_point now) override {
    m_due = now + std::chrono::milliseconds(1000);
    for (auto& [connection, s] : m_subscriptions) Send(*connection, s, kDepthPush, false);
  }

 private:
  void Answer(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader head{};
    if (!ReadRequestHeader(r.data(), r.size(), head)) return m_server->Log("0209 request shorter than its header");
    DepthSubscription s;
    s.head = head;
    s.keys = m_server->ReadKnownKeys(r, head, "0209 request");
    s.sent.assign(s.keys.size(), -1);
    Send(c, s, kDepthRequest, true);
    if (s.keys.empty()) {
      m_subscriptions.erase(&c);
      return;
    }
    if (m_subscriptions.empty()) m_due = SimClock::now() + std::chrono::milliseconds(1000);
    m_subscriptions[&c] = std::move(s);
  }

  // The records of the subscription's securities (all of them for an answer, the ones that
  // traded since the last push for a push).
  void Send(CSimConnection& c, DepthSubscription& s, WORD type, bool all) {
    CSimMarket& market = m_server->Market();
    ByteBuffer body;
    INT32 count = 0;
    for (size_t i = 0; i < s.keys.size(); ++i) {
      const CSimMarketDay* day = market.Day(s.keys[i]);
      if (!day) continue;
      const int ticks = day->TicksDone(market.TradedSeconds(*day));
      if (!all && ticks == s.sent[i]) continue;
      s.sent[i] = ticks;
      SimQuote quote;
      market.QuoteNow(s.keys[i], quote);
      AppendDepthRecord(body, s.keys[i], quote);
      ++count;
    }
    if (!all && count == 0) return;
    RequestHeader h = s.head;
    h.m_wType = type;
    h.m_cRouting = s.head.m_cRouting & REQ_ROUTING_TARGET;
    ByteBuffer packet(sizeof h);
    WriteRequestHeader(h, packet.data(), packet.size());
    std::memcpy(packet.data() + 16, &count, 4);
    packet.insert(packet.end(), body.begin(), body.end());
    c.SendRecord(std::move(packet));
  }

  CSimServer* m_server = nullptr;
  SimClock::time_point m_due = SimClock::time_point::max();
  std::map<CSimConnection*, DepthSubscription> m_subscriptions;
};

}  // namespace

QUELBO_SIM_MODULE(CSimFuturesDepth);

