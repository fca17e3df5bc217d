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
#include "datastore/local/KLineRequest.h"
#include "sim/SimHistoryBars.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kKLineAnswer = 0x0409;
constexpr WORD kNoOlderData = 0x0206;
// The records go out without the last two words of the file record (flags and extra).
constexpr size_t kWireKLineSize = 32;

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
    std::vector<KLineRecord> records;
    switch (request.m_KLine.m_wDataType) {
      case KLINE_DATA_DAY: DayRecords(*day, *history, records); break;
      case KLINE_DATA_MIN5: MinuteRecords(*day, *history, KLINE_DATA_MIN5, records); break;
      case KLINE_DATA_MIN1: MinuteRecords(*day, *history, KLINE_DATA_MIN1, records); break;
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
      ByteBuffer b(20 + kWireKLineSize * static_cast<size_t>(count), 0);
      WriteRequestHeader(head, b.data(), b.size());
      std::memcpy(b.data() + 16, &count, 4);
      CopyWireRecords(records, begin, count, b.data() + 20);
      return c.SendRecord(std::move(b));
    }
    head.m_wType = kKLineAnswer;
    ByteBuffer b(24 + kWireKLineSize * static_cast<size_t>(count), 0);
    WriteRequestHeader(head, b.data(), b.size());
    const INT32 delivered = static_cast<INT32>(received + count);
    std::memcpy(b.data() + 16, &count, 4);
    std::memcpy(b.data() + 20, &delivered, 4);
    CopyWireRecords(records, begin, count, b.data() + 24);
    c.SendRecord(std::move(b));
  }

  static void CopyWireRecords(const std::vector<KLineRecord>& records, long begin, INT32 count, BYTE* to) {
    for (INT32 i = 0; i < count; ++i, to += kWireKLineSize)
      std::memcpy(to, &records[static_cast<size_t>(begin + i)], kWireKLineSize);
  }

  // Today's bar from the session's quote, when anything traded.
  static bool TodayBar(CSimMarket& market, const CSimMarketDay& day, SimDayBar& bar) {
    SimQuote q;
    if (!market.QuoteNow(day.Key(), q) || q.open <= 0) return false;
    bar = {market.Universe().Date(), q.open, q.high, q.low, q.last, q.volume, q.amount};
    return true;
  }

  void DayRecords(const CSimMarketDay& day, const SimHistory& history, std::vector<KLineRecord>& out) {
    CSimMarket& market = m_server->Market();
    CSimUniverse::Listing listing;
    market.Universe().Find(day.Key(), listing);
    SimHistoryKLines(market.Universe().Seed(), day.Key(), listing, history, KLINE_DATA_DAY, out);
    SimDayBar today;
    if (TodayBar(market, day, today))
      out.push_back(SimKLineRecord(day.Key(), static_cast<DWORD>(today.date), today.open, today.high, today.low,
                                   today.close, today.volume, today.amount));
  }

  // The history's last sessions, then today's.
  void MinuteRecords(const CSimMarketDay& day, const SimHistory& history, WORD dataType,
                     std::vector<KLineRecord>& out) {
    CSimMarket& market = m_server->Market();
    CSimUniverse::Listing listing;
    market.Universe().Find(day.Key(), listing);
    SimHistoryKLines(market.Universe().Seed(), day.Key(), listing, history, dataType, out);
    SimQuote q;
    if (market.QuoteNow(day.Key(), q) && q.open > 0)
      SimAppendMinuteBars(day.Key(), day.SubType(), market.Universe().Date(), day.Minutes(market.TradedSeconds(day)),
                          q.open, dataType == KLINE_DATA_MIN5 ? 5 : 1, out);
  }

  void SecondRecords(const CSimMarketDay& day, std::vector<KLineRecord>& out) {
    CSimMarket& market = m_server->Market();
    const int done = day.TicksDone(market.TradedSeconds(day));
    const INT32 date = market.Universe().Date();
    const MarketSubType& sub = day.SubType();
    for (int i = 0; i < done; ++i) {
      const SimTick& t = day.Ticks()[static_cast<size_t>(i)];
      const int clock = SimMinuteEnd(sub, t.second / 60) - 1;
      const DWORD stamp = static_cast<DWORD>(date / 100 % 100) * 100000000u + static_cast<DWORD>(date % 100) * 1000000u +
                          static_cast<DWORD>(clock / 60) * 10000u + static_cast<DWORD>(clock % 60) * 100u +
                          static_cast<DWORD>(t.second % 60);
      const double unit = sub.m_nPriceUnit > 0 ? sub.m_nPriceUnit : 1;
      out.push_back(SimKLineRecord(day.Key(), stamp, t.price, t.price, t.price, t.price, t.volume, t.volume * (t.price / unit)));
    }
  }

  CSimServer* m_server = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimKLines);
