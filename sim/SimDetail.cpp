// The detail lists' answer from the one market model (SimMarketDay.h): 0x0601, the day's ticks
// so far, one 24-byte record each: minute index, open/close direction, second, price,
// cumulative day volume (each trade's own volume for Hong Kong), bid and ask at the trade,
// and the open interest (futures and overseas markets) or the trade letter (Hong Kong).
// The Hong Kong tick pushes that follow a 0x0A06 subscription come from SimIntraday.cpp.
#include <cstring>

#include "core/connections/RequestHeader.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kDetailTicks = 0x0601;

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

class CSimDetail : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[kDetailTicks] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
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
    const int n = day->TicksDone(market.TradedSeconds(*day));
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
    for (int k = 0; k < n; ++k) {
      const SimTick& t = day->Ticks()[static_cast<size_t>(k)];
      cumulative += t.volume;
      SimTickRecord e{};
      e.time = static_cast<SHORT>(t.second / 60);
      e.second = static_cast<BYTE>(t.second % 60);
      e.direction = t.buy ? 1 : 0;
      e.price = t.price;
      e.volume = hongKong ? t.volume : cumulative;
      day->TickBook(k, e.bid, e.ask);
      e.extra = hongKong ? day->TradeLetter(k) : day->HasOpenInterest() ? t.openInterest : 0;
      std::memcpy(b.data() + sizeof h + sizeof e * static_cast<size_t>(k), &e, sizeof e);
    }
    c.SendRecord(std::move(b));
  }

  CSimServer* m_server = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimDetail);
