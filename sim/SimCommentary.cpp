// Real-time commentary ("实时解盘", push 0x0A08): after a login, and then every interval, each
// logged-in connection is sent a few commentary items about securities of the market model:
// their price and change now. Categories rotate through the commentary servers 1 to 3; items
// with a long text are sent cut (the short text only), the others with their full text.
//
//   --comment-interval MS   milliseconds between two pushes (default 60000; the first push
//                           follows the login after a tenth of it, at most 5 s; 0: none)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/connections/RequestHeader.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kCommentPush = 0x0A08;
constexpr size_t kItemHead = 76;
constexpr int kItemsPerPush = 3;
constexpr int kCategories = 3;


class CSimCommentary : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    const auto it = options.extra.find("--comment-interval");
    if (it != options.extra.end()) {
      char* end = nullptr;
      const long ms = std::strtol(it->second.c_str(), &end, 10);
      if (end == it->second.c_str() || *end || (ms != 0 && ms < 100) || ms > 86400000)
        return error = "--comment-interval takes milliseconds (100 to 86400000, 0 for none)", false;
      m_interval = std::chrono::milliseconds(ms);
    }
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>&) override { m_server = &server; }

  void OnLoggedIn(CSimConnection& c) override {
    if (m_interval.count() == 0) return;  // no commentary at all
    m_connections.insert(&c);
    const auto first = SimClock::now() + std::min<std::chrono::milliseconds>(m_interval / 10, std::chrono::seconds(5));
    m_due = std::min(m_due, first);
  }

  void OnClosed(CSimConnection& c) override {
    m_connections.erase(&c);
    if (m_connections.empty()) m_due = SimClock::time_point::max();
  }

  SimClock::time_point NextDue() const override { return m_due; }

  void RunDue(SimClock::time_point now) override {
    m_due = m_connections.empty() ? SimClock::time_point::max() : now + m_interval;
    if (!m_server) return;
    const ByteBuffer packet = BuildPush();
    if (packet.empty()) return;
    for (CSimConnection* c : m_connections) c->SendRecord(ByteBuffer(packet));
    m_server->Log("push 0A08: commentary category " + std::to_string(m_category));
  }

 private:
  // One push: the next category and a few securities of the model, from the one after the
  // last shown on.
  ByteBuffer BuildPush() {
    CSimMarket& market = m_server->Market();
    const std::vector<StockKey> keys = market.Universe().AllKeys();
    if (keys.empty()) return {};
    m_category = m_category % kCategories + 1;
    ByteBuffer packet(20, 0);
    SimPut16(packet, 0, kCommentPush);
    SimPut16(packet, 16, WORD(m_category));
    const INT32 date = market.Universe().Date();
    int count = 0;
    for (int i = 0; i < kItemsPerPush; ++i) {
      const StockKey& key = keys[(m_next++ * 7) % keys.size()];
      const CSimMarketDay* day = market.Day(key);
      SimQuote quote;
      if (!day || !market.QuoteNow(key, quote) || quote.prevClose <= 0) continue;
      const std::string name = day->Security().name;
      const double change = 100.0 * (quote.last - quote.prevClose) / quote.prevClose;
      // The text shows the price as the report does: in currency units with the sub-type's
      // decimals, not in the price units of the records.
      const MarketSubType& sub = day->SubType();
      const double unit = sub.m_nPriceUnit > 0 ? sub.m_nPriceUnit : 1;
      const int decimals = std::clamp<int>(sub.m_nDecimals, 0, 6);
      char title[64];
      std::snprintf(title, sizeof title, "%s%s", name.c_str(), change >= 0 ? "\xC9\xCF\xD5\xC7" : "\xCF\xC2\xB5\xF8");  // 上涨 下跌
      char text[256];
      std::snprintf(text, sizeof text,
                    "%s(%s)\xCF\xD6\xBC\xDB%.*f\xA3\xAC\xD5\xC7\xB7\xF9%+.2f%%\xA3\xAC\xB3\xC9\xBD\xBB\xC1\xBF%u\xA1\xA3",  // 现价 ，涨幅 ，成交量 。
                    name.c_str(), SimCodeOfKey(key).c_str(), decimals, quote.last / unit, change, unsigned(quote.volume));
      // Every other item comes cut: only its short text, the rest is in the favourites.
      const bool cut = (m_next % 2) == 0;
      const size_t textLength = cut ? 0 : std::strlen(text);
      const size_t at = packet.size();
      packet.resize(at + kItemHead + textLength + (textLength == 0 ? 1 : 0), 0);
      // The clock time of the session's moment on the security's own sessions (the lunch
      // break and the hours carried).
      const UINT32 time = UINT32(day->ClockTimeOf(market.TradedSeconds(*day)));
      SimPut32(packet, at, UINT32(date));
      SimPut32(packet, at + 4, time);
      std::memcpy(packet.data() + at + 8, title, std::min<size_t>(std::strlen(title), 63));
      SimPut16(packet, at + 72, cut ? 1 : 0);
      SimPut16(packet, at + 74, WORD(textLength));
      if (textLength) std::memcpy(packet.data() + at + kItemHead, text, textLength);
      ++count;
    }
    if (!count) return {};
    SimPut16(packet, 18, WORD(count));
    return packet;
  }

  CSimServer* m_server = nullptr;
  std::chrono::milliseconds m_interval{60000};
  SimClock::time_point m_due = SimClock::time_point::max();
  std::set<CSimConnection*> m_connections;
  int m_category = 0;
  size_t m_next = 0;
};

}  // namespace

QUELBO_SIM_MODULE(CSimCommentary, "--comment-interval");
