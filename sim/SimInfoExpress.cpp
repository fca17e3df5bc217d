// The info service's express notices: five seconds after the first login and then every minute
// (--express-interval MS) each logged-in connection gets a 0x0906 notice (340 bytes) of the market's newest service item: its
// column path "资讯\信息速递.ini", date and time, the title "[信息速递] <item title>", no
// column right and the user's department 0. The notices follow the market model's items in
// turn, so two notices in a row differ.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

constexpr WORD kExpressPush = 0x0906;
constexpr size_t kExpressRecordSize = 340;
constexpr std::chrono::milliseconds kFirstNotice{5000};

class CSimInfoExpress : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    const auto it = options.extra.find("--express-interval");
    if (it != options.extra.end()) {
      char* end = nullptr;
      const long ms = std::strtol(it->second.c_str(), &end, 10);
      if (it->second.empty() || *end || ms <= 0) {
        error = "--express-interval wants milliseconds, not " + it->second;
        return false;
      }
      m_interval = std::chrono::milliseconds(ms);
    }
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>&) override { m_server = &server; }

  void OnLoggedIn(CSimConnection& connection) override {
    // The first notice comes soon after the login, the next ones at the interval.
    if (m_connections.empty()) m_due = SimClock::now() + std::min<std::chrono::milliseconds>(m_interval, kFirstNotice);
    m_connections.insert(&connection);
  }
  void OnClosed(CSimConnection& connection) override { m_connections.erase(&connection); }

  SimClock::time_point NextDue() const override {
    return m_connections.empty() ? SimClock::time_point::max() : m_due;
  }

  void RunDue(SimClock::time_point now) override {
    m_due = now + m_interval;
    const CSimMarketDay* day = m_server ? m_server->Market().MarketNewsDay() : nullptr;
    if (!day) return;
    const auto items = day->ServiceItems();
    if (items.empty()) return;
    const auto& item = items[m_next++ % items.size()];
    ByteBuffer record(kExpressRecordSize, 0);
    std::memcpy(record.data(), &kExpressPush, 2);
    const INT32 preselect = -1;
    std::memcpy(record.data() + 16, &preselect, 4);
    const std::string column = "\xD7\xCA\xD1\xB6\\\xD0\xC5\xCF\xA2\xCB\xD9\xB5\xDD.ini";  // 资讯\信息速递.ini
    std::memcpy(record.data() + 20, column.data(), std::min<size_t>(column.size(), 66));
    const INT32 date = m_server->Market().Universe().Date();
    const INT32 time = day->ClockTimeOf(item.second);
    std::memcpy(record.data() + 87, &date, 4);
    std::memcpy(record.data() + 91, &time, 4);
    const std::string title = "[\xD0\xC5\xCF\xA2\xCB\xD9\xB5\xDD] " + item.title;  // [信息速递]
    std::memcpy(record.data() + 95, title.data(), std::min<size_t>(title.size(), 63));
    for (CSimConnection* connection : m_connections) connection->SendRecord(record);
    m_server->Log("info express notice " + std::to_string(item.id) + " to " + std::to_string(m_connections.size()) +
                  " connections");
  }

 private:
  CSimServer* m_server = nullptr;
  std::set<CSimConnection*> m_connections;
  std::chrono::milliseconds m_interval{60000};
  SimClock::time_point m_due = SimClock::time_point::max();
  size_t m_next = 0;
};

}  // namespace

QUELBO_SIM_MODULE(CSimInfoExpress, "--express-interval");
