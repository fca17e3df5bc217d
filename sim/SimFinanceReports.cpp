// The finance history of a security, from the one market model (SimMarketDay.h):
//   0x0802  a request header whose key (offset 8, else the key after the header) names the
//           security: the answer repeats the header with the number of reports as a 16-bit
//           count at offset 16, then the 160-byte reports (the date, then the 39 finance
//           fields as floats), oldest first. An index or an unknown key gets none.
#include <cstring>
#include <string>
#include <vector>

#include "core/connections/RequestHeader.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kFinanceHistoryRequest = 0x0802;

class CSimFinanceReports : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[kFinanceHistoryRequest] = [this](CSimConnection& c, ByteBuffer& r) { Answer(c, r); };
  }

 private:
  void Answer(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader request{};
    if (!ReadRequestHeader(r.data(), r.size(), request))
      return m_server->Log("finance history request shorter than its header");
    StockKey key = request.m_Key;
    if (key.IsEmpty() && r.size() >= sizeof request + sizeof key) std::memcpy(&key, r.data() + sizeof request, sizeof key);
    const CSimUniverse& universe = m_server->Market().Universe();
    CSimUniverse::Listing listing;
    std::vector<SimFinanceReport> reports;
    if (universe.Find(key, listing))
      reports = SimFinanceReports(universe.Seed(), universe.Date(), key, listing);
    else
      m_server->Log("finance history request names an unknown security " + SimCodeOfKey(key));
    RequestHeader h = request;
    h.m_cRouting = request.m_cRouting & REQ_ROUTING_TARGET;
    h.m_nCount = static_cast<SHORT>(reports.size());
    h.m_wOption = 0;
    ByteBuffer out(sizeof h);
    WriteRequestHeader(h, out.data(), out.size());
    for (const SimFinanceReport& rep : reports) {
      static_assert(sizeof rep == 160);
      const BYTE* p = reinterpret_cast<const BYTE*>(&rep);
      out.insert(out.end(), p, p + sizeof rep);
    }
    c.SendRecord(std::move(out));
  }

  CSimServer* m_server = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimFinanceReports);
