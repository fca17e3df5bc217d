// The simulator's trading days. After the close of the trading date's markets (the Shanghai and
// Shenzhen sessions) and a night, the market model starts its next trading day: today's last
// quotes become the newest day of every history and the new day's previous closes, the date
// moves on, and the servers end their sessions, as a provider's servers do overnight, so that
// each terminal logs in again and initialises its markets for the new date.
//
//   --next-day S    the next day opens S seconds (of the wall clock) after the close (default
//                   60); "off" keeps the first day for the whole run. On the wall clock the
//                   next day comes at local midnight.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "sim/SimMarketDay.h"
#include "sim/SimModule.h"
#include "sim/SimServer.h"

namespace {

constexpr std::chrono::seconds kDefaultNight{60};

// The weekday after a YYYYMMDD date.
INT32 NextWeekday(INT32 date) {
  struct tm t{};
  t.tm_year = date / 10000 - 1900;
  t.tm_mon = date / 100 % 100 - 1;
  t.tm_mday = date % 100;
  t.tm_hour = 12;
  time_t at = timegm(&t);
  do {
    at += 86400;
    gmtime_r(&at, &t);
  } while (t.tm_wday == 0 || t.tm_wday == 6);
  return INT32((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

// The calendar's date now, YYYYMMDD.
INT32 LocalDate() {
  const time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  return INT32((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

}  // namespace

// ---- The clock ------------------------------------------------------------------------------

CSimSessionClock::Clock::time_point CSimSessionClock::NextDayAt(int dayMinutes, std::chrono::seconds night,
                                                                Clock::time_point now) const {
  if (night.count() < 0) return Clock::time_point::max();
  if (m_mode == kWall) {
    const time_t t = time(nullptr);
    struct tm local;
    localtime_r(&t, &local);
    const long left = 86400L - (local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec);
    return now + std::chrono::seconds(left);
  }
  const double toClose = std::max(0, dayMinutes - m_startMinutes) * 60.0 / (kPacedSecondsPerSecond * m_factor);
  return m_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(toClose)) + night;
}

void CSimSessionClock::StartDay(Clock::time_point start) {
  m_start = start;
  m_startMinutes = 0;
}

// ---- The market model -----------------------------------------------------------------------

int CSimMarket::DayMinutes() const {
  int minutes = 0;
  for (const SimInitMarket& m : m_universe.Markets())
    for (const SimSubType& sub : m.subTypes) {
      const WORD exchange = sub.record.m_wType & 0xFF00;
      if (exchange == 0x1100 || exchange == 0x1200) minutes = std::max(minutes, SimTradingMinutes(sub.record));
    }
  return std::max(1, minutes);
}

void CSimMarket::StartNextDay(CSimSessionClock::Clock::time_point now) {
  if (!m_firstUniverse) m_firstUniverse = std::make_unique<CSimUniverse>(m_universe.Seed(), m_universe.Date());
  const INT32 today = m_universe.Date();
  std::map<std::pair<WORD, std::string>, INT32> closes;
  for (const StockKey& key : m_universe.AllKeys()) {
    const CSimMarketDay* day = Day(key);
    if (!day) continue;
    // The whole day, whatever part of it the clock had reached: the day is over.
    const SimQuote q = day->QuoteAt(day->TradingMinutes() * 60L);
    const INT32 open = q.open ? q.open : q.last;
    const SimDayBar bar{today, open, q.open ? q.high : open, q.open ? q.low : open, q.last, q.volume, q.amount};
    const auto name = std::make_pair(key.m_wMarketType, SimCodeOfKey(key));
    m_pastBars[name].push_back(bar);
    closes[name] = q.last;
  }
  m_days.clear();
  m_histories.clear();
  m_breadth.clear();
  ++m_dayNumber;
  const INT32 calendar = LocalDate();
  m_universe.StartDay(m_clock.GetMode() == CSimSessionClock::kWall && calendar > today ? calendar : NextWeekday(today),
                      closes);
  m_clock.StartDay(now);
}

SimHistory CSimMarket::DrawHistory(const StockKey& key) const {
  const CSimUniverse& first = m_firstUniverse ? *m_firstUniverse : m_universe;
  CSimUniverse::Listing listing;
  if (!first.Find(key, listing)) return {};
  SimHistory history = SimDrawHistory(first.Seed(), first.Date(), key, listing);
  if (const auto it = m_pastBars.find({key.m_wMarketType, SimCodeOfKey(key)}); it != m_pastBars.end())
    history.days.insert(history.days.end(), it->second.begin(), it->second.end());
  return history;
}

// ---- The servers' day -----------------------------------------------------------------------

namespace {

class CSimNewDay : public CSimModule {
 public:
  bool Configure(const SimOptions& options, std::string& error) override {
    const auto it = options.extra.find("--next-day");
    if (it == options.extra.end()) return true;
    if (it->second == "off") {
      m_night = std::chrono::seconds(-1);
      return true;
    }
    char* end = nullptr;
    const long seconds = std::strtol(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end || seconds < 0 || seconds > 86400)
      return error = "--next-day takes the seconds from the close to the next day's open (0 to 86400) or off", false;
    m_night = std::chrono::seconds(seconds);
    return true;
  }

  void AddHandlers(CSimServer& server, std::map<WORD, Handler>&) override { m_server = &server; }

  std::chrono::steady_clock::time_point NextDue() const override {
    if (!m_server) return std::chrono::steady_clock::time_point::max();
    CSimMarket& market = m_server->Market();
    return market.SessionClock().NextDayAt(market.DayMinutes(), m_night);
  }

  void RunDue(std::chrono::steady_clock::time_point now) override {
    CSimMarket& market = m_server->Market();
    const INT32 before = market.Universe().Date();
    market.StartNextDay(now);
    fprintf(stderr, "quelbo-sim: the trading day %d is over; %d opens\n", int(before), int(market.Universe().Date()));
    m_server->EndSessions("the trading day is over");
  }

 private:
  CSimServer* m_server = nullptr;
  std::chrono::seconds m_night = kDefaultNight;
};

}  // namespace

QUELBO_SIM_MODULE(CSimNewDay, "--next-day");
