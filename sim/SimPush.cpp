// The quote servers' pushes: a connection subscribes with a code list and is then sent, every
// few seconds, the records of those of its securities whose quote changed, from the market
// model (SimMarketDay.h). Three subscriptions per connection, each replaced by the next
// request of its type:
//   0x0A01  the securities a page shows (the chart library's code list, alone or in a bundle):
//           pushes 0x0A01, entries of a code head and the quote block of the market kind
//   0x0A02  the index strip: pushes 0x0A02, one 32-byte record per security
//   0x0A03  alerts and tickers: pushes 0x0A03, entries as 0x0A01
// A subscription is answered at once with every one of its securities; later pushes carry
// only what changed. Each push echoes its subscription's sequence, requester and routing.
//
//   --push-interval MS   milliseconds between two pushes (default 1000)
//   --session-clock ...  the market model's clock (SimMarketDay.h); --session-start M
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

constexpr WORD kPushTypes[] = {0x0A01, 0x0A02, 0x0A03};
// Entries per pushed packet: a page of a report is well below, a whole market is split.
constexpr size_t kEntriesPerPacket = 200;

struct Subscription {
  RequestHeader head{};
  std::vector<StockKey> keys;
  std::vector<int> sent;  // ticks done at the last push, per key; -1 before the first
};

class CSimPush : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    return ReadSimPushInterval(options, m_interval, error);
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    for (WORD type : kPushTypes)
      handlers[type] = [this](CSimConnection& c, ByteBuffer& r) { Subscribe(c, r); };
  }

  void OnClosed(CSimConnection& c) override { m_subscriptions.erase(&c); }

  SimClock::time_point NextDue() const override {
    return m_subscriptions.empty() ? SimClock::time_point::max() : m_due;
  }

  void RunDue(SimClock::time_point now) override {
    m_due = now + m_interval;
    for (auto& [connection, byType] : m_subscriptions)
      for (auto& [type, s] : byType) Push(*connection, type, s);
  }

 private:
  void Subscribe(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader head{};
    if (!ReadRequestHeader(r.data(), r.size(), head)) return m_server->Log("push subscription shorter than its header");
    Subscription s;
    s.head = head;
    s.keys = m_server->ReadKnownKeys(r, head, "push subscription");
    s.sent.assign(s.keys.size(), -1);
    if (m_subscriptions.empty()) m_due = SimClock::now() + m_interval;
    auto& byType = m_subscriptions[&c];
    if (s.keys.empty()) {
      byType.erase(head.m_wType);
      if (byType.empty()) m_subscriptions.erase(&c);
      return;
    }
    Subscription& kept = byType[head.m_wType] = std::move(s);
    Push(c, head.m_wType, kept);
  }

  // Sends the changed securities of one subscription, in packets of kEntriesPerPacket.
  void Push(CSimConnection& c, WORD type, Subscription& s) {
    ByteBuffer body;
    int count = 0;
    auto flush = [&] {
      if (!count) return;
      RequestHeader h{};
      h.m_wType = type;
      h.m_cSequence = s.head.m_cSequence;
      h.m_cRouting = s.head.m_cRouting & REQ_ROUTING_TARGET;
      h.m_lRequester = s.head.m_lRequester;
      h.m_nCount = static_cast<SHORT>(count);
      ByteBuffer packet(sizeof h);
      WriteRequestHeader(h, packet.data(), packet.size());
      packet.insert(packet.end(), body.begin(), body.end());
      c.SendRecord(std::move(packet));
      body.clear();
      count = 0;
    };
    CSimMarket& market = m_server->Market();
    int pushed = 0;
    for (size_t i = 0; i < s.keys.size(); ++i) {
      const CSimMarketDay* day = market.Day(s.keys[i]);
      const int ticks = day->TicksDone(market.TradedSeconds(*day));
      if (ticks == s.sent[i]) continue;
      s.sent[i] = ticks;
      SimQuote quote;
      market.QuoteNow(s.keys[i], quote);
      if (type == 0x0A02)
        AppendSimStripRecord(body, *day, quote);
      else
        AppendSimQuoteEntry(body, *day, quote);
      ++pushed;
      if (++count == static_cast<int>(kEntriesPerPacket)) flush();
    }
    flush();
    if (pushed) {
      char line[64];
      std::snprintf(line, sizeof line, "push %04X: %d of %zu securities", type, pushed, s.keys.size());
      m_server->Log(line);
    }
  }

  CSimServer* m_server = nullptr;
  std::chrono::milliseconds m_interval{1000};
  SimClock::time_point m_due = SimClock::time_point::max();
  std::map<CSimConnection*, std::map<WORD, Subscription>> m_subscriptions;
};

}  // namespace

QUELBO_SIM_MODULE(CSimPush, "--push-interval", "--session-clock", "--session-start");
