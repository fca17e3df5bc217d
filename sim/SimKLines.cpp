// The K-line answers of the quote servers, from the one market model (SimMarketDay.h): a
// 0x0402 request (datastore/local/KLineRequest.h) asks for base records of one data type
// older than the ones the terminal already holds:
//   16   day records: the security's history of ten years of weekdays, then today's bar once
//        the session has traded
//   48   five-minute records of the last 20 sessions (the history's days, then today's)
//   192  one-minute records of the same sessions
//   224  second records of today (one per traded second)
// The answer is 0x0409: the request's head, the record count (int32 at 16), the records
// delivered so far counted from the newest (int32 at 20: the count the terminal sends as
// received next time), then 32-byte records (date, open, high, low, close, amount in
// thousands, volume in hands, level). With nothing older than what was received the answer
// is 0x0206, a head alone. Minute records carry the packed minute time of their end. The bar
// detail list's request (option word 0) gets 0x0402: the count at 16 and the records from 20.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "core/securities/MarketType.h"
#include "datastore/files/KLineTime.h"
#include "datastore/local/KLineRequest.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kKLineAnswer = 0x0409;
constexpr WORD kNoOlderData = 0x0206;
// Sessions of the minute records.
constexpr int kMinuteSessions = 20;

#pragma pack(push, 1)
struct WireKLine {
  INT32 date, open, high, low, close, amount, volume, level;
};
#pragma pack(pop)
static_assert(sizeof(WireKLine) == 32);

INT32 ToInt32(double v) { return static_cast<INT32>(std::clamp(v, -2147483647.0, 2147483647.0)); }

// Shares per hand of the records' volumes: stocks other than sub-type 3 trade in hands of 100.
UINT32 HandOf(const StockKey& key) {
  const bool stock = (key.m_wMarketType & 0xF000) == 0x1000 && !IsStockIndexType(key.m_wMarketType);
  return stock && (key.m_wMarketType & 0xF) != 3 ? 100 : 1;
}

// The clock minute (after midnight) at which trading minute `k` of the sessions ends.
int MinuteEnd(const MarketSubType& sub, int k) {
  int last = 0;
  for (const TradePeriod& p : sub.m_Periods) {
    if (p.m_nClose <= p.m_nOpen) continue;
    const int length = p.m_nClose - p.m_nOpen;
    if (k < length) return p.m_nOpen + k + 1;
    k -= length;
    last = p.m_nClose;
  }
  return last;
}

// Whether trading minute `k` is the last of its session.
bool EndsSession(const MarketSubType& sub, int k) {
  for (const TradePeriod& p : sub.m_Periods) {
    if (p.m_nClose <= p.m_nOpen) continue;
    const int length = p.m_nClose - p.m_nOpen;
    if (k < length) return k == length - 1;
    k -= length;
  }
  return true;
}

DWORD MinuteStamp(INT32 date, int clockMinute) {
  return PackKLineMinuteTime(date / 10000, date / 100 % 100, date % 100, clockMinute / 60 % 24, clockMinute % 60);
}

class CSimKLines : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[REQ_LOCAL_KLINE] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
  }

 private:
  void Answer(CSimConnection& c, const ByteBuffer& r) {
    LocalKLineRequest request;
    if (!ReadLocalKLineRequest(r.data(), r.size(), request))
      return m_server->Log("K-line request of " + std::to_string(r.size()) + " bytes, shorter than 44: not answered");
    const StockKey key = request.m_KLine.m_Key;
    CSimMarket& market = m_server->Market();
    const CSimMarketDay* day = market.Day(key);
    const SimHistory* history = market.History(key);
    if (!day || !history) return m_server->Log("K-line request for an unknown security " + SimCodeOfKey(key));
    std::vector<WireKLine> records;
    switch (request.m_KLine.m_wDataType) {
      case KLINE_DATA_DAY: DayRecords(*day, *history, records); break;
      case KLINE_DATA_MIN5: MinuteRecords(*day, *history, 5, records); break;
      case KLINE_DATA_MIN1: MinuteRecords(*day, *history, 1, records); break;
      case KLINE_DATA_FIXED: SecondRecords(*day, records); break;
      default:
        return m_server->Log("K-line request of data type " + std::to_string(request.m_KLine.m_wDataType) +
                             ": no such records");
    }
    // The detail list's form (option word 0) counts the bars it received from the server and
    // from local data, and wants its answer as 0x0402 with the bars from offset 20.
    const bool detailForm = request.m_Header.m_wOption == 0;
    const long received = std::max<long>(0, static_cast<INT32>(request.m_KLine.m_dwReserved)) +
                          (detailForm ? request.m_KLine.m_wSkip : 0);
    const long total = static_cast<long>(records.size());
    const long end = total - received;
    RequestHeader head = request.m_Header;
    head.m_cRouting &= REQ_ROUTING_TARGET;
    head.m_nCount = 0;
    head.m_wOption = 0;
    if (end <= 0) {
      head.m_wType = kNoOlderData;
      ByteBuffer b(sizeof head, 0);
      WriteRequestHeader(head, b.data(), b.size());
      return c.SendRecord(std::move(b));
    }
    const long wanted = request.m_KLine.m_wCount ? request.m_KLine.m_wCount : total;
    const long begin = std::max(0L, end - wanted);
    const INT32 count = static_cast<INT32>(end - begin);
    if (detailForm) {
      head.m_wType = REQ_LOCAL_KLINE;
      ByteBuffer b(20 + sizeof(WireKLine) * static_cast<size_t>(count), 0);
      WriteRequestHeader(head, b.data(), b.size());
      std::memcpy(b.data() + 16, &count, 4);
      std::memcpy(b.data() + 20, records.data() + begin, sizeof(WireKLine) * static_cast<size_t>(count));
      return c.SendRecord(std::move(b));
    }
    head.m_wType = kKLineAnswer;
    ByteBuffer b(24 + sizeof(WireKLine) * static_cast<size_t>(count), 0);
    WriteRequestHeader(head, b.data(), b.size());
    const INT32 delivered = static_cast<INT32>(received + count);
    std::memcpy(b.data() + 16, &count, 4);
    std::memcpy(b.data() + 20, &delivered, 4);
    std::memcpy(b.data() + 24, records.data() + begin, sizeof(WireKLine) * static_cast<size_t>(count));
    c.SendRecord(std::move(b));
  }

  // Today's bar from the session's quote, when anything traded.
  static bool TodayBar(CSimMarket& market, const CSimMarketDay& day, SimDayBar& bar) {
    SimQuote q;
    if (!market.QuoteNow(day.Key(), q) || q.open <= 0) return false;
    bar = {market.Universe().Date(), q.open, q.high, q.low, q.last, q.volume, q.amount};
    return true;
  }

  WireKLine Record(const StockKey& key, DWORD date, INT32 open, INT32 high, INT32 low, INT32 close, UINT32 volume,
                   double amount) const {
    return {static_cast<INT32>(date), open, high, low, close, ToInt32(amount / 1000.0),
            static_cast<INT32>(volume / HandOf(key)), 0};
  }

  void DayRecords(const CSimMarketDay& day, const SimHistory& history, std::vector<WireKLine>& out) {
    out.reserve(history.days.size() + 1);
    for (const SimDayBar& b : history.days)
      out.push_back(Record(day.Key(), static_cast<DWORD>(b.date), b.open, b.high, b.low, b.close, b.volume, b.amount));
    SimDayBar today;
    if (TodayBar(m_server->Market(), day, today))
      out.push_back(Record(day.Key(), static_cast<DWORD>(today.date), today.open, today.high, today.low, today.close,
                           today.volume, today.amount));
  }

  // Bars of `step` trading minutes of one session day, none across a session's end.
  void AppendMinuteBars(const CSimMarketDay& day, INT32 date, const std::vector<SimMinute>& minutes, INT32 firstOpen,
                        int step, std::vector<WireKLine>& out) const {
    const MarketSubType& sub = day.SubType();
    INT32 previous = firstOpen;
    size_t k = 0;
    while (k < minutes.size()) {
      WireKLine bar{};
      bar.open = previous;
      bar.high = bar.low = previous;
      UINT32 volume = 0;
      double amount = 0;
      size_t last = k;
      for (int i = 0; i < step && last < minutes.size(); ++i, ++last) {
        const SimMinute& m = minutes[last];
        bar.high = std::max(bar.high, m.price);
        bar.low = std::min(bar.low, m.price);
        volume += m.volume;
        amount += m.amount;
        if (EndsSession(sub, static_cast<int>(last))) {
          ++last;
          break;
        }
      }
      bar.close = minutes[last - 1].price;
      previous = bar.close;
      // A bar still open today carries the end it will have.
      int end = static_cast<int>(k);
      for (int i = 1; i < step && !EndsSession(sub, end); ++i) ++end;
      out.push_back(Record(day.Key(), MinuteStamp(date, MinuteEnd(sub, end)), bar.open, bar.high,
                           bar.low, bar.close, volume, amount));
      k = last;
    }
  }

  void MinuteRecords(const CSimMarketDay& day, const SimHistory& history, int step, std::vector<WireKLine>& out) {
    CSimMarket& market = m_server->Market();
    const size_t n = history.days.size();
    const size_t first = n > kMinuteSessions - 1 ? n - (kMinuteSessions - 1) : 0;
    for (size_t i = first; i < n; ++i) {
      const SimDayBar& b = history.days[i];
      AppendMinuteBars(day, b.date,
                       SimPastMinutes(market.Universe().Seed(), day.Key(), b, day.TradingMinutes()), b.open, step,
                       out);
    }
    SimQuote q;
    if (market.QuoteNow(day.Key(), q) && q.open > 0)
      AppendMinuteBars(day, market.Universe().Date(), day.Minutes(market.TradedSeconds(day)), q.open, step, out);
  }

  void SecondRecords(const CSimMarketDay& day, std::vector<WireKLine>& out) {
    CSimMarket& market = m_server->Market();
    const int done = day.TicksDone(market.TradedSeconds(day));
    const INT32 date = market.Universe().Date();
    const MarketSubType& sub = day.SubType();
    for (int i = 0; i < done; ++i) {
      const SimTick& t = day.Ticks()[static_cast<size_t>(i)];
      const int clock = MinuteEnd(sub, t.second / 60) - 1;
      const DWORD stamp = static_cast<DWORD>(date / 100 % 100) * 100000000u + static_cast<DWORD>(date % 100) * 1000000u +
                          static_cast<DWORD>(clock / 60) * 10000u + static_cast<DWORD>(clock % 60) * 100u +
                          static_cast<DWORD>(t.second % 60);
      const double unit = sub.m_nPriceUnit > 0 ? sub.m_nPriceUnit : 1;
      out.push_back(Record(day.Key(), stamp, t.price, t.price, t.price, t.price, t.volume, t.volume * (t.price / unit)));
    }
  }

  CSimServer* m_server = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimKLines);
