// The intraday chart's answers, from the one market model (SimMarketDay.h): the day's minutes
// with the quote (0x301, 0x302), the buy/sell force (0x303), past days and the days of the
// multi-day trend (0x304, 0x309), the ticks (0x305), the chosen line fields (0x306, 0x308),
// the open interest (0x60B) and the index days (0x702-0x706, their breadth from the model's
// constituents); and the tick push 0x0A06 of the
// securities a connection subscribed, every few seconds (--push-interval, as the quote
// pushes). Records as charts/intraday/IntradayRecords.h gives them.
//
// An earlier day is the history's day (CSimMarket::PastDay): the same bar, previous close and
// minutes as the K-line and the minute K-line answers give.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "charts/intraday/IndexRecords.h"
#include "charts/intraday/IntradayRecords.h"
#include "platform/platform.h"
#include "core/tables/RealTimeRecords.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

template <class T>
void PutAt(ByteBuffer& b, size_t at, const T& v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// The answer's head: the request's type, sequence, routing target, requester and key.
ByteBuffer AnswerHead(const RequestHeader& request, size_t size, SHORT count) {
  ByteBuffer b(size, 0);
  RequestHeader h = request;
  h.m_cRouting = request.m_cRouting & REQ_ROUTING_TARGET;
  h.m_nCount = count;
  h.m_wOption = 0;
  WriteRequestHeader(h, b.data(), b.size());
  return b;
}

class CSimIntraday : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    return ReadSimPushInterval(options, m_interval, error);
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    for (WORD type : std::initializer_list<WORD>{TREND_DAY, TREND_MINUTES, TREND_FORCE, TREND_HISTORY, TREND_INDEX_HISTORY, TREND_TICKS,
                      TREND_LINE_FIELDS, TREND_ETF_FIELDS, TREND_OPEN_INTEREST, INDEX_LEAD, INDEX_TREND, INDEX_ADL,
                      INDEX_LONG_SHORT, INDEX_FORCE})
      handlers[type] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
    handlers[PUSH_TICKS] = [this](CSimConnection& c, ByteBuffer& r) { Subscribe(c, r); };
  }

  void OnClosed(CSimConnection& c) override { m_subscriptions.erase(&c); }

  SimClock::time_point NextDue() const override {
    return m_subscriptions.empty() ? SimClock::time_point::max() : m_due;
  }

  void RunDue(SimClock::time_point now) override {
    m_due = now + m_interval;
    for (auto& [connection, subscription] : m_subscriptions) PushTicks(*connection, subscription);
  }

 private:
  struct Subscription {
    RequestHeader head{};
    std::vector<StockKey> keys;
    std::vector<int> sent;  // ticks done at the last push
  };

  void Answer(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader h{};
    if (!ReadRequestHeader(r.data(), r.size(), h) || r.size() < sizeof(TrendRequest))
      return m_server->Log("intraday request shorter than its security key: not answered");
    StockKey key;
    std::memcpy(&key, r.data() + sizeof(RequestHeader), sizeof key);
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(key);
    if (!day) return m_server->Log("intraday request for an unknown security " + SimCodeOfKey(key));
    h.m_Key = key;
    switch (h.m_wType) {
      case TREND_DAY:
      case TREND_MINUTES: return c.SendRecord(DayAnswer(h, *day, market.TradedSeconds(*day)));
      case TREND_FORCE:
      case TREND_OPEN_INTEREST: return c.SendRecord(PerMinuteAnswer(h, *day, market.TradedSeconds(*day)));
      case TREND_TICKS: return c.SendRecord(TickAnswer(h, *day, market.TradedSeconds(*day)));
      case TREND_HISTORY:
      case TREND_INDEX_HISTORY: return c.SendRecord(HistoryAnswer(h, r, *day));
      case TREND_LINE_FIELDS:
      case TREND_ETF_FIELDS: return c.SendRecord(LineFieldAnswer(h, r, *day, market.TradedSeconds(*day)));
      case INDEX_LEAD:
      case INDEX_TREND:
      case INDEX_ADL:
      case INDEX_LONG_SHORT:
      case INDEX_FORCE: return c.SendRecord(IndexAnswer(h, *day, market.TradedSeconds(*day)));
      default: return;
    }
  }

  // The code head and quote block of a security now, as a push carries them.
  static ByteBuffer QuoteEntry(const CSimMarketDay& day, long seconds) {
    ByteBuffer entry;
    AppendSimQuoteEntry(entry, day, day.QuoteAt(seconds));
    entry.resize(32 + 112, 0);
    return entry;
  }

  ByteBuffer DayAnswer(const RequestHeader& h, const CSimMarketDay& day, long seconds) {
    const std::vector<SimMinute> minutes = day.Minutes(seconds);
    const SimQuote quote = day.QuoteAt(seconds);
    ByteBuffer b = AnswerHead(h, sizeof(TrendAnswerHead) + 8 * minutes.size(), (SHORT)minutes.size());
    ByteBuffer entry = QuoteEntry(day, seconds);
    std::memcpy(b.data() + offsetof(TrendAnswerHead, dayValues), entry.data() + 8, 24);
    std::memcpy(b.data() + offsetof(TrendAnswerHead, quote), entry.data() + 32, 112);
    // The intraday chart takes a futures contract's previous close 40 bytes into the block.
    const WORD group = day.Key().m_wMarketType & 0xF000;
    if (group == 0x4000 || (day.Key().m_wMarketType & 0xFF00) == 0x5900)
      PutAt(b, offsetof(TrendAnswerHead, quote) + 40, quote.prevClose);
    const bool ownVolumes = h.m_wType == TREND_DAY && (group == 0x2000 || group >= 0x8000);
    UINT32 cumulative = 0;
    for (size_t i = 0; i < minutes.size(); ++i) {
      cumulative += minutes[i].volume;
      TrendEntry e{minutes[i].price, ownVolumes ? minutes[i].volume : cumulative};
      PutAt(b, sizeof(TrendAnswerHead) + 8 * i, e);
    }
    return b;
  }

  // 0x303 the bid and ask volumes of the book at the end of each minute; 0x60B the open
  // interest.
  ByteBuffer PerMinuteAnswer(const RequestHeader& h, const CSimMarketDay& day, long seconds) {
    const int n = (int)day.Minutes(seconds).size();
    const size_t item = h.m_wType == TREND_FORCE ? 8 : 4;
    ByteBuffer b = AnswerHead(h, sizeof(RequestHeader) + item * n, (SHORT)n);
    for (int m = 0; m < n; ++m) {
      const SimQuote q = day.QuoteAt(std::min<long>(seconds, (m + 1) * 60L - 1));
      if (h.m_wType == TREND_FORCE) {
        ForceEntry f{0, 0};
        for (int k = 0; k < 5; ++k) {
          f.buy += (INT32)q.bid[k].volume;
          f.sell += (INT32)q.ask[k].volume;
        }
        PutAt(b, sizeof(RequestHeader) + item * m, f);
      } else {
        PutAt(b, sizeof(RequestHeader) + item * m, q.openInterest);
      }
    }
    return b;
  }

  ByteBuffer TickAnswer(const RequestHeader& h, const CSimMarketDay& day, long seconds) {
    const int n = day.TicksDone(seconds);
    ByteBuffer b = AnswerHead(h, sizeof(TickAnswerHead) + sizeof(TrendTickEntry) * n, 0);
    const ByteBuffer entry = QuoteEntry(day, seconds);
    std::memcpy(b.data() + offsetof(TickAnswerHead, quote), entry.data() + 32, 112);
    PutAt(b, offsetof(TickAnswerHead, tickCount), (INT32)n);
    UINT32 cumulative = 0;
    for (int i = 0; i < n; ++i) {
      const SimTick& t = day.Ticks()[(size_t)i];
      cumulative += t.volume;
      TrendTickEntry e{};
      e.time = (WORD)(t.second / 60);
      e.seconds = (signed char)(t.second % 60);
      e.price = t.price;
      e.volume = cumulative;
      e.extra = day.HasOpenInterest() ? t.openInterest : i + 1;
      PutAt(b, sizeof(TickAnswerHead) + sizeof(TrendTickEntry) * (size_t)i, e);
    }
    return b;
  }

  // A past day, or a day of the multi-day trend (offset 0 today, -1 the day before, ...). A
  // past day is the history's day: its minutes end at its bar's close and its reference is
  // the close of the day before, as the K-line answer has them.
  ByteBuffer HistoryAnswer(const RequestHeader& h, const ByteBuffer& r, const CSimMarketDay& today) {
    CSimMarket& market = m_server->Market();
    INT32 asked = 0;
    if (r.size() >= 32) std::memcpy(&asked, r.data() + 28, 4);
    INT32 date = 0;
    int back = 0;
    if (r.size() >= sizeof(MultiDayRequest))
      back = asked <= 0 ? -asked : 0;
    else if (asked <= 0)
      back = 1;
    else if (asked < market.Universe().Date())
      date = asked;  // the history page's day (today's from the market's date on)
    std::vector<SimMinute> minutes;
    SimQuote quote;
    SimPastDay past;
    if (back == 0 && date == 0) {
      const long seconds = market.TradedSeconds(today);
      minutes = today.Minutes(seconds);
      quote = today.QuoteAt(seconds);
      date = market.Universe().Date();
    } else if (market.PastDay(today.Key(), date, back, past)) {
      quote = past.Quote();
      minutes = std::move(past.minutes);
      date = past.bar.date;
    } else {
      m_server->Log("intraday past day " + std::to_string(date ? date : -back) + " of " + SimCodeOfKey(today.Key()) +
                    ": outside the history, answered without minutes");
      quote.prevClose = today.Security().close;
      if (!date) date = asked;
    }
    ByteBuffer b(sizeof(HistoryAnswerHead) + sizeof(HistoryPoint) * minutes.size(), 0);
    RequestHeader head = h;
    head.m_cRouting &= REQ_ROUTING_TARGET;
    std::memcpy(b.data(), &head, 16);
    DayHeader d{};
    d.date = date;
    d.prevClose = quote.prevClose;
    ByteBuffer entry;
    AppendSimQuoteEntry(entry, today, quote);
    entry.resize(32 + 112, 0);
    std::memcpy(d.quote, entry.data() + 32, 112);
    std::memcpy(d.quote, &quote.prevClose, 4);  // the day's reference value
    d.pointCount = (SHORT)minutes.size();
    PutAt(b, 16, d);
    UINT32 cumulative = 0;
    for (size_t i = 0; i < minutes.size(); ++i) {
      cumulative += minutes[i].volume;
      HistoryPoint p{};
      p.price = minutes[i].price;
      p.volume = cumulative;
      if (quote.prevClose > 0) p.average = (float)((double)minutes[i].average / quote.prevClose - 1.0) * 10000.0f;
      PutAt(b, sizeof(HistoryAnswerHead) + sizeof(HistoryPoint) * i, p);
    }
    return b;
  }

  // The line fields per minute: 0 price, 1 volume, 2-6 and 12-16 the bid prices of the
  // book's five levels, 7-11 and 17-21 the ask prices, 22-25 the best ask and bid, 26 the
  // IOPV (the average price); the others 0.
  ByteBuffer LineFieldAnswer(const RequestHeader& h, const ByteBuffer& r, const CSimMarketDay& day, long seconds) {
    std::vector<SHORT> fields;
    if (r.size() >= sizeof(LineFieldRequestHead)) {
      SHORT n;
      std::memcpy(&n, r.data() + 28, 2);
      for (int i = 0; i < n && sizeof(LineFieldRequestHead) + 2 * (size_t)(i + 1) <= r.size(); ++i) {
        SHORT f;
        std::memcpy(&f, r.data() + sizeof(LineFieldRequestHead) + 2 * i, 2);
        fields.push_back(f);
      }
    }
    const std::vector<SimMinute> minutes = day.Minutes(seconds);
    const size_t points = minutes.size();
    ByteBuffer b(sizeof(LineFieldAnswerHead) + 2 * fields.size() + 4 * fields.size() * points, 0);
    RequestHeader head = h;
    head.m_cRouting &= REQ_ROUTING_TARGET;
    std::memcpy(b.data(), &head, 16);
    PutAt(b, 16, (INT32)points);
    PutAt(b, 20, (SHORT)fields.size());
    for (size_t f = 0; f < fields.size(); ++f) PutAt(b, sizeof(LineFieldAnswerHead) + 2 * f, fields[f]);
    const size_t valuesAt = sizeof(LineFieldAnswerHead) + 2 * fields.size();
    for (size_t m = 0; m < points; ++m) {
      const SimQuote q = day.QuoteAt(std::min<long>(seconds, (long)(m + 1) * 60 - 1));
      for (size_t f = 0; f < fields.size(); ++f) {
        const int n = fields[f];
        INT32 v = 0;
        if (n == 0) v = minutes[m].price;
        else if (n == 1) v = (INT32)minutes[m].volume;
        else if (n >= 2 && n <= 6) v = q.bid[n - 2].price;
        else if (n >= 7 && n <= 11) v = q.ask[n - 7].price;
        else if (n >= 12 && n <= 16) v = q.bid[n - 12].price;
        else if (n >= 17 && n <= 21) v = q.ask[n - 17].price;
        else if (n == 22 || n == 25) v = q.ask[0].price;
        else if (n == 23 || n == 24) v = q.bid[0].price;
        else if (n == 26) v = minutes[m].average;
        PutAt(b, valuesAt + 4 * (f * points + m), v);
      }
    }
    return b;
  }

  // An index day: the index's quote block, then per minute its value and cumulative volume
  // with, by type, the breadth of its exchange at the end of the minute.
  ByteBuffer IndexAnswer(const RequestHeader& h, const CSimMarketDay& day, long seconds) {
    const std::vector<SimMinute> minutes = day.Minutes(seconds);
    const size_t size = (size_t)IndexEntrySize(h.m_wType);
    ByteBuffer b = AnswerHead(h, sizeof(IndexAnswerHead) + size * minutes.size(), 0);
    SimQuote quote;
    m_server->Market().QuoteNow(day.Key(), quote);
    ByteBuffer entry;
    AppendSimQuoteEntry(entry, day, quote);
    entry.resize(32 + 80, 0);
    std::memcpy(b.data() + 16, entry.data() + 32, 80);
    PutAt(b, offsetof(IndexAnswerHead, sharesPerHand), (SHORT)0);
    PutAt(b, offsetof(IndexAnswerHead, count), (SHORT)minutes.size());
    UINT32 cumulative = 0;
    for (size_t i = 0; i < minutes.size(); ++i) {
      cumulative += minutes[i].volume;
      const size_t at = sizeof(IndexAnswerHead) + size * i;
      PutAt(b, at, IndexTrendEntry{minutes[i].price, cumulative});
      if (h.m_wType == INDEX_TREND) continue;
      const SimBreadth breadth = m_server->Market().BreadthAt(day, (int)i);
      switch (h.m_wType) {
        case INDEX_ADL: PutAt(b, at + 8, breadth.adl); break;
        case INDEX_FORCE:
          PutAt(b, at + 8, breadth.buy);
          PutAt(b, at + 12, breadth.sell);
          break;
        default:  // the lead value (0x702) and the counts up and down
          PutAt(b, at + 8, breadth.lead);
          PutAt(b, at + 10, breadth.rising);
          PutAt(b, at + 12, breadth.falling);
          break;
      }
    }
    return b;
  }

  // A subscription names its securities as a code list (the keys after the header); the
  // next subscription of the connection replaces it.
  void Subscribe(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader head{};
    if (!ReadRequestHeader(r.data(), r.size(), head)) return m_server->Log("tick push subscription shorter than its header");
    const size_t room = (r.size() - sizeof head) / sizeof(StockKey);
    const size_t count = std::min(room, (size_t)std::max<SHORT>(0, head.m_nCount));
    Subscription s;
    s.head = head;
    for (size_t i = 0; i < count; ++i) {
      StockKey key;
      std::memcpy(&key, r.data() + sizeof head + i * sizeof key, sizeof key);
      const CSimMarketDay* day = m_server->Market().Day(key);
      if (!day) continue;
      s.keys.push_back(key);
      s.sent.push_back(day->TicksDone(m_server->Market().TradedSeconds(*day)));
    }
    if (s.keys.empty()) {
      m_subscriptions.erase(&c);
      return;
    }
    if (m_subscriptions.empty()) m_due = SimClock::now() + m_interval;
    m_subscriptions[&c] = std::move(s);
  }

  // The trades since the last push, one block per security that traded. The volume of a
  // trade is its own (cumulative for the overseas markets, group 0x5000).
  void PushTicks(CSimConnection& c, Subscription& s) {
    ByteBuffer b(sizeof(RequestHeader), 0);
    INT32 blocks = 0;
    CSimMarket& market = m_server->Market();
    for (size_t i = 0; i < s.keys.size(); ++i) {
      const CSimMarketDay* day = market.Day(s.keys[i]);
      const int done = day->TicksDone(market.TradedSeconds(*day));
      if (done <= s.sent[i]) continue;
      const bool cumulative = (s.keys[i].m_wMarketType & 0xF000) == 0x5000;
      UINT32 total = 0;
      for (int k = 0; k < s.sent[i]; ++k) total += day->Ticks()[(size_t)k].volume;
      const size_t at = b.size();
      b.resize(at + sizeof(TickPushBlockHead) + sizeof(TrendTickEntry) * (size_t)(done - s.sent[i]), 0);
      PutAt(b, at, TickPushBlockHead{s.keys[i], done - s.sent[i]});
      for (int k = s.sent[i]; k < done; ++k) {
        const SimTick& t = day->Ticks()[(size_t)k];
        total += t.volume;
        TrendTickEntry e{};
        e.time = (WORD)(t.second / 60);
        e.seconds = (signed char)(t.second % 60);
        e.price = t.price;
        e.volume = cumulative ? total : t.volume;
        day->TickBook(k, e.bid, e.ask);
        e.extra = day->HasOpenInterest()                            ? t.openInterest
                  : (s.keys[i].m_wMarketType & 0xF000) == 0x2000 ? day->TradeLetter(k)
                                                                  : k + 1;
        PutAt(b, at + sizeof(TickPushBlockHead) + sizeof(TrendTickEntry) * (size_t)(k - s.sent[i]), e);
      }
      s.sent[i] = done;
      ++blocks;
    }
    if (!blocks) return;
    RequestHeader h{};
    h.m_wType = PUSH_TICKS;
    h.m_cSequence = s.head.m_cSequence;
    h.m_cRouting = s.head.m_cRouting & REQ_ROUTING_TARGET;
    h.m_lRequester = s.head.m_lRequester;
    h.m_Key = s.head.m_Key;
    WriteRequestHeader(h, b.data(), b.size());
    PutAt(b, 16, blocks);
    c.SendRecord(std::move(b));
    m_server->Log("push 0A06: " + std::to_string(blocks) + " securities");
  }

  CSimServer* m_server = nullptr;
  std::chrono::milliseconds m_interval{2000};
  SimClock::time_point m_due = SimClock::time_point::max();
  std::map<CSimConnection*, Subscription> m_subscriptions;
};

}  // namespace

QUELBO_SIM_MODULE(CSimIntraday);
