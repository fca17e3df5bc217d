/*
 * Draws one repeatable synthetic trading day per security and, separately, its past sessions,
 * company reports and news, all computed from a seed and the security's key. A day is drawn whole
 * when it is built; the session clock then turns real time into traded seconds, and quotes and
 * minute lines read only the ticks before that moment. CSimMarket finds a security in the
 * universe, keeps drawn days, histories and index breadth for later calls, and joins them with the
 * clock. The append functions pack a quote into the wire records. Since each result comes from a
 * random stream in a fixed order, functions that redraw the same stream must take their draws in
 * the same sequence to agree.
 */
#include "sim/SimMarketDay.h"

#include "charts/intraday/IndexRecords.h"

#include "datastore/files/KLineTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "core/securities/MarketType.h"
#include "core/tables/RealTimeRecords.h"
#include "datastore/local/LocalRequestServer.h"
#include "sim/SimServer.h"

namespace {

// The start value of the random streams here. Equal arguments give the same stream, so nothing has
// to be stored to draw a thing again; callers xor a constant, a date or a day number into the seed
// when they need a different stream for the same security.
std::uint64_t DaySeed(unsigned seed, const StockKey& key) {
  // FNV-1a over the seed, the type and the code: stable across runs and platforms.
  std::uint64_t h = 1469598103934665603ull;
  // Takes the value byte by byte from the lowest up, by shifts and not through memory, so the
  // machine's byte order does not change the result.
  auto mix = [&](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  mix(seed);
  mix(key.m_wMarketType);
  for (char c : SimCodeOfKey(key)) mix(static_cast<unsigned char>(c));
  return h;
}

// Uses the top 53 bits of one draw, as many as a double holds exactly, divided by 2 to the 53rd: a
// fraction from 0 up to but not including 1, then scaled to the range. Each call moves the
// generator on by one step.
double Uniform(std::mt19937_64& r, double lo, double hi) {
  return lo + (hi - lo) * (static_cast<double>(r() >> 11) / 9007199254740992.0);
}

// Costs two draws per call; the second value a Box-Muller pair could give is dropped, so no state
// is kept between calls. The floor of 1e-12 keeps the logarithm finite and bounds the result to
// about 7.43 either way.
double Normal(std::mt19937_64& r) {
  // Box-Muller on our own uniform draws: std::normal_distribution differs between libraries.
  const double u1 = std::max(Uniform(r, 0, 1), 1e-12), u2 = Uniform(r, 0, 1);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

// The top four bits of a market type choose the family that volatility, lot size and record form
// depend on: 0x1101 gives 0x1000.
WORD Group(WORD type) { return type & 0xF000; }

}  // namespace

// ---- The session clock ------------------------------------------------------------------

CSimSessionClock::CSimSessionClock(Mode mode, double factor, int startMinutes, Clock::time_point start)
    : m_mode(mode), m_factor(factor > 0 ? factor : 1.0), m_startMinutes(std::max(0, startMinutes)), m_start(start) {}

// A factor of 1 means kPacedSecondsPerSecond traded seconds for each real one, which is what
// "fast" gives; the default divides by that constant and so trades one second per second. On a
// false return the mode is unchanged but the factor has already been set to 1.
bool CSimSessionClock::Parse(const std::string& text, Mode& mode, double& factor) {
  factor = 1.0;
  if (text.empty() || text == "default") {
    mode = kPaced;
    factor = 1.0 / kPacedSecondsPerSecond;
    return true;
  }
  if (text == "fast") {
    mode = kPaced;
    return true;
  }
  if (text == "wall") {
    mode = kWall;
    return true;
  }
  char* end = nullptr;
  const double f = std::strtod(text.c_str(), &end);
  // The whole text has to be a number, so "2x" fails on the left-over x. Writing the test as !(f >
  // 0) also turns away NaN, which f <= 0 would let through, and the upper bound turns away
  // infinity.
  if (end == text.c_str() || *end || !(f > 0) || f > 1e6) return false;
  mode = kPaced;
  factor = f;
  return true;
}

// Adds up the sessions that close after they open: 570 to 690 and 780 to 900 give 240. The result
// is at least 1, so callers can divide by it and a day has at least one minute to draw.
int SimTradingMinutes(const MarketSubType& s) {
  int minutes = 0;
  for (const TradePeriod& p : s.m_Periods)
    if (p.m_nClose > p.m_nOpen) minutes += p.m_nClose - p.m_nOpen;
  return std::max(1, minutes);
}

// The smallest price move in the integer price units: the unit divided by ten for each decimal
// shown. A unit of 1000 with 2 decimals gives 10, with 3 decimals 1. It does not go below 1,
// because prices are divided by it.
INT32 SimPriceStep(const MarketSubType& s) {
  long step = s.m_nPriceUnit > 0 ? s.m_nPriceUnit : 1;
  for (int i = 0; i < s.m_nDecimals && step > 1; ++i) step /= 10;
  return static_cast<INT32>(std::max(1L, step));
}

// Seconds of trading done, counted over the sessions without the breaks and held between 0 and the
// full day, so the market stands still after the close. In paced mode a start of 30 minutes and a
// factor that gives one traded second per second make 1800 + 10 = 1810 after ten seconds. Wall
// mode reads the system clock itself and does not use the moment passed in.
long CSimSessionClock::TradedSeconds(const MarketSubType& s, Clock::time_point now) const {
  const long day = SimTradingMinutes(s) * 60L;
  long traded = 0;
  if (m_mode == kPaced) {
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    traded = m_startMinutes * 60L + static_cast<long>(std::max(0.0, elapsed) * kPacedSecondsPerSecond * m_factor);
  } else {
    // The local time of day on the sessions in their order; a session that closes before it
    // opens is empty, so a night session over midnight counts from its second part on.
    const time_t t = time(nullptr);
    struct tm local;
    localtime_r(&t, &local);
    const long second = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    for (const TradePeriod& p : s.m_Periods) {
      if (p.m_nClose <= p.m_nOpen) continue;
      // Leaving the loop here relies on the sessions being in ascending order. With sessions 570
      // to 690 and 780 to 900, 13:10 gives 7200 seconds of the first plus 600 of the second, 7800;
      // during the break the sum stays at 7200.
      if (second < p.m_nOpen * 60L) break;
      traded += std::min(second, p.m_nClose * 60L) - p.m_nOpen * 60L;
    }
  }
  return std::clamp(traded, 0L, day);
}

// ---- One security's day -----------------------------------------------------------------

CSimMarketDay::CSimMarketDay(unsigned seed, const StockKey& key, const CSimUniverse::Listing& listing)
    : m_key(key), m_listing(listing), m_minutes(SimTradingMinutes(listing.subType->record)),
      m_step(SimPriceStep(listing.subType->record)) {
  Draw(seed);
}

bool CSimMarketDay::IsIndex() const {
  return IsStockIndexType(m_key.m_wMarketType) != FALSE;
}

// Also steers the random stream: Draw takes one more number per tick for these types, so changing
// the test changes the prices of the types it moves.
bool CSimMarketDay::HasOpenInterest() const {
  const WORD group = Group(m_key.m_wMarketType);
  return group == 0x4000 || (group == 0x5000 && m_key.m_wMarketType != 0x5130);
}

// Draws the ticks in one pass, then their running totals in a second, so that a quote at any
// moment is a lookup and not a sum. Tick times are seconds of trading in strictly ascending order,
// which TicksDone needs for its search. Adding, dropping or moving a draw changes all that follows
// it in the day.
void CSimMarketDay::Draw(unsigned seed) {
  std::mt19937_64 r(DaySeed(seed, m_key));
  const SimSecurity& x = Security();
  const WORD group = Group(m_key.m_wMarketType);
  // A security without a close is drawn around one price step. That also keeps the rounding's
  // lower bound, which is at least a step, below its upper one, as std::clamp requires.
  const INT32 prevClose = std::max<INT32>(x.close, m_step);
  const bool stock = group == 0x1000 && !IsIndex();
  const bool aShare = stock && (m_key.m_wMarketType & 0xF) == 1;
  // Per-tick volatility and ticks per minute by kind of security.
  const double vol = IsIndex() ? 0.0005 : group == 0x8000 ? 0.0002 : stock ? 0.0016 : 0.0010;
  const int maxTicks = IsIndex() ? 2 : group == 0x8000 ? 3 : 4;
  const UINT32 hand = stock && (m_key.m_wMarketType & 0xF) != 3 ? 100 : 1;
  const double limit = aShare ? 0.10 : 0.15;
  const double lo = prevClose * (1 - limit), hi = prevClose * (1 + limit);
  // Holds a price inside the day's limits and puts it on the price grid: with a step of 10, 12346
  // becomes 12350. The result is at least one step, so a drawn price is never zero.
  auto round = [&](double p) {
    p = std::clamp(p, std::max(lo, double(m_step)), hi);
    return static_cast<INT32>(std::llround(p / m_step) * m_step);
  };

  const double trend = Normal(r) * 0.012 / std::max(1, m_minutes);  // drift per minute
  // The walk starts with a gap of typically 0.6 per cent from the previous close. It is kept as an
  // unrounded double through the day, since rounding at each tick would swallow moves smaller than
  // half a step.
  double price = prevClose * (1 + Normal(r) * 0.006);
  const double perMinute = std::max(1.0, double(x.volume) / m_minutes);
  // Three times the usual volume, the same start QuoteAt reports before the first trade. The two
  // must stay equal, because AppendSimQuoteEntry measures the day's change against QuoteAt(0).
  INT32 openInterest = HasOpenInterest() ? static_cast<INT32>(x.volume) * 3 : 0;
  INT32 lastPrice = round(price);
  // Every security's day is drawn at the start: its lists grow once, not tick by tick.
  m_ticks.reserve(static_cast<size_t>(std::max(0, m_minutes)) * static_cast<size_t>(maxTicks));
  for (int m = 0; m < m_minutes; ++m) {
    // More trading near the open and the close.
    const double edge = std::min(m, m_minutes - 1 - m) / double(std::max(1, m_minutes / 2));
    const double minuteVolume = perMinute * (1.6 - 0.9 * edge) * Uniform(r, 0.4, 1.6);
    // One to maxTicks trades. The array below has four places, so maxTicks cannot grow past 4
    // without it.
    const int n = 1 + static_cast<int>(r() % maxTicks);
    std::array<int, 4> seconds{};
    for (int i = 0; i < n; ++i) seconds[static_cast<size_t>(i)] = static_cast<int>(r() % 60);
    std::sort(seconds.begin(), seconds.begin() + n);
    // Equal seconds fall together, so a minute may get fewer ticks than were drawn but gets at
    // least one. The divisions by the tick count below depend on that, as does the strict order of
    // the tick times.
    const size_t ticks = static_cast<size_t>(std::unique(seconds.begin(), seconds.begin() + n) - seconds.begin());
    for (size_t i = 0; i < ticks; ++i) {
      const int s = seconds[i];
      price *= 1 + trend / ticks + Normal(r) * vol;
      // Clamping the walk itself, and not just the rounded price, lets it turn back from a limit
      // at once instead of wandering far beyond it.
      price = std::clamp(price, lo, hi);
      const INT32 p = round(price);
      UINT32 v = static_cast<UINT32>(minuteVolume / ticks * Uniform(r, 0.5, 1.5));
      // Cuts the volume down to whole lots but keeps at least one: with lots of 100, 257 becomes
      // 200 and 37 becomes 100.
      v = std::max<UINT32>(hand, v / hand * hand);
      // A rise counts as a buy and a fall as a sale; an unchanged price is decided by a random
      // bit. That bit is drawn only in the unchanged case, so the number of draws depends on the
      // prices.
      const bool buy = p > lastPrice || (p == lastPrice && (r() & 1));
      // Moves by at most half the tick's volume either way. The floor of 1 matters because zero
      // means the type has no open interest, and reaching it would end the updates for the rest of
      // the day.
      if (openInterest) openInterest = std::max<INT32>(1, openInterest + static_cast<INT32>(Uniform(r, -0.5, 0.5) * v));
      m_ticks.push_back({m * 60 + s, p, v, buy, openInterest});
      lastPrice = p;
    }
  }

  const double unit = SubType().m_nPriceUnit > 0 ? SubType().m_nPriceUnit : 1;
  UINT32 volume = 0, outer = 0;
  double amount = 0;
  // Zero stands for no price yet in the loop below, which works because a rounded price is at
  // least one step.
  INT32 high = 0, low = 0;
  m_cumVolume.reserve(m_ticks.size());
  m_cumOuter.reserve(m_ticks.size());
  m_cumAmount.reserve(m_ticks.size());
  m_high.reserve(m_ticks.size());
  m_low.reserve(m_ticks.size());
  for (const SimTick& t : m_ticks) {
    volume += t.volume;
    if (t.buy) outer += t.volume;
    amount += t.price / unit * t.volume;
    high = high ? std::max(high, t.price) : t.price;
    low = low ? std::min(low, t.price) : t.price;
    m_cumVolume.push_back(volume);
    m_cumOuter.push_back(outer);
    m_cumAmount.push_back(amount);
    m_high.push_back(high);
    m_low.push_back(low);
  }
}

// The best bid and ask around one tick, whose index must be valid. A buy traded at the ask and a
// sale at the bid: at 12350 with a step of 10, a buy gives 12340 and 12350, a sale 12350 and
// 12360.
void CSimMarketDay::TickBook(int k, INT32& bid, INT32& ask) const {
  const SimTick& t = m_ticks[static_cast<size_t>(k)];
  bid = t.buy ? std::max<INT32>(m_step, t.price - m_step) : t.price;
  ask = t.buy ? t.price : t.price + m_step;
}

// A fixed pattern over the tick index: 11, 34 and 57 give D, 5, 42 and 79 give P. Where both rules
// match, as at 264, the first one wins.
INT32 CSimMarketDay::TradeLetter(int k) const {
  if (k % 23 == 11) return 'D';
  if (k % 37 == 5) return 'P';
  return 'A';
}

// Counts the ticks strictly before the moment, by binary search: a tick at second 60 is in once 61
// seconds have traded. The last finished tick is therefore at this count less one, and zero means
// nothing has traded.
int CSimMarketDay::TicksDone(long tradedSeconds) const {
  return static_cast<int>(std::lower_bound(m_ticks.begin(), m_ticks.end(), tradedSeconds,
                                           [](const SimTick& t, long s) { return t.second < s; }) -
                          m_ticks.begin());
}

// Builds the minute line from the finished ticks alone. The minute in progress is included, so 60
// traded seconds give one entry and 61 give two; its values still change until it ends.
std::vector<SimMinute> CSimMarketDay::Minutes(long tradedSeconds) const {
  std::vector<SimMinute> out;
  const long done = std::clamp<long>((tradedSeconds + 59) / 60, 0, m_minutes);
  const double unit = SubType().m_nPriceUnit > 0 ? SubType().m_nPriceUnit : 1;
  const int n = TicksDone(tradedSeconds);
  INT32 price = n ? m_ticks.front().price : Security().close;
  INT32 average = price;
  for (int m = 0, i = 0; m < done; ++m) {
    SimMinute minute{price, average, 0, 0};
    // The tick index runs on from minute to minute, so each tick is added once. A minute without a
    // finished tick keeps the last price and has no volume.
    for (; i < n && m_ticks[i].second < (m + 1) * 60; ++i) {
      minute.price = price = m_ticks[i].price;
      minute.volume += m_ticks[i].volume;
      minute.amount += m_ticks[i].price / unit * m_ticks[i].volume;
    }
    // The average is the amount traded since the open over the volume, brought back to price
    // units: an amount of 1235 for 100 at a unit of 1000 gives 12350. Until something has traded
    // it stays at the starting price.
    if (i > 0 && m_cumVolume[i - 1])
      average = static_cast<INT32>(std::llround(m_cumAmount[i - 1] / m_cumVolume[i - 1] * unit));
    minute.average = average;
    out.push_back(minute);
  }
  return out;
}

// Takes the day's totals from the running lists at the last finished tick. Before the first tick
// the last price is the previous close and the book is set as after a buy, with the ask at that
// price.
SimQuote CSimMarketDay::QuoteAt(long tradedSeconds) const {
  SimQuote q;
  q.prevClose = Security().close;
  q.last = q.prevClose;
  const int n = TicksDone(tradedSeconds);
  bool buy = true;
  if (n > 0) {
    const SimTick& t = m_ticks[n - 1];
    q.minute = t.second / 60;
    q.second = t.second % 60;
    q.open = m_ticks.front().price;
    q.high = m_high[n - 1];
    q.low = m_low[n - 1];
    q.last = t.price;
    q.volume = m_cumVolume[n - 1];
    q.amount = m_cumAmount[n - 1];
    q.lastVolume = t.volume;
    q.outer = m_cumOuter[n - 1];
    q.inner = q.volume - q.outer;
    q.trades = n;
    q.openInterest = t.openInterest;
    buy = t.buy;
  } else if (HasOpenInterest()) {
    q.openInterest = static_cast<INT32>(Security().volume) * 3;
  }
  // The book around the last price: a trade at the ask leaves the ask there, one at the bid
  // the bid; level volumes drawn from the key and the number of trades so far.
  const INT32 ask1 = buy ? q.last : q.last + m_step;
  const INT32 bid1 = buy ? q.last - m_step : q.last;
  // Seeding by the number of trades makes repeated quotes of the same moment show the same level
  // volumes; they change when the next tick is done.
  std::mt19937_64 r(DaySeed(static_cast<unsigned>(n), m_key));
  const UINT32 lot = Group(m_key.m_wMarketType) == 0x1000 && !IsIndex() ? 100 : 1;
  for (int k = 0; k < 5; ++k) {
    // Levels that would fall below zero are set to price 0 and get no volume. After a sale at 30
    // with a step of 10 the bids are 30, 20, 10, 0 and 0.
    q.bid[k].price = std::max<INT32>(0, bid1 - k * m_step);
    q.ask[k].price = ask1 + k * m_step;
    q.bid[k].volume = q.bid[k].price ? lot * static_cast<UINT32>(1 + r() % 200) : 0;
    q.ask[k].volume = lot * static_cast<UINT32>(1 + r() % 200);
  }
  return q;
}

// ---- The model of one simulator ---------------------------------------------------------

CSimMarket::CSimMarket(unsigned seed, INT32 date, CSimSessionClock clock)
    : m_universe(seed, date), m_clock(clock) {}

// Draws the day on the first request and keeps it in m_days, which owns what the pointer refers
// to; callers must not delete it. An unlisted key gives null and leaves no entry behind. Day
// number 0 leaves the seed as it is.
const CSimMarketDay* CSimMarket::Day(const StockKey& key) {
  CSimUniverse::Listing listing;
  if (!m_universe.Find(key, listing)) return nullptr;
  auto& day = m_days[{key.m_wMarketType, SimCodeOfKey(key)}];
  // Each trading day of the simulator trades differently.
  if (!day) day = std::make_unique<CSimMarketDay>(m_universe.Seed() ^ (0x9E3779B9u * unsigned(m_dayNumber)), key, listing);
  return day.get();
}

// Takes the first share, in the universe's key order, of the two exchanges tested that has news.
// Each share tried on the way has its whole day drawn and kept.
const CSimMarketDay* CSimMarket::MarketNewsDay() {
  for (const StockKey& key : m_universe.AllKeys()) {
    const WORD exchange = key.m_wMarketType & 0xFF00;
    if ((exchange != 0x1100 && exchange != 0x1200) || (key.m_wMarketType & 0xF) != 1) continue;
    const CSimMarketDay* day = Day(key);
    if (day && !day->InfoItems().empty()) return day;
  }
  return nullptr;
}

const CSimMarketDay* CSimMarket::DayOfCode(const std::string& code) {
  if (code.empty() || code.size() > 6) return nullptr;
  // A share before an index or fund of the same code.
  const StockKey* other = nullptr;
  // The vector has a name because other points into it after the loop has ended; iterating over a
  // temporary would leave that pointer dangling.
  const std::vector<StockKey> keys = m_universe.AllKeys();
  for (const StockKey& key : keys) {
    const WORD exchange = key.m_wMarketType & 0xFF00;
    if ((exchange != 0x1100 && exchange != 0x1200) || SimCodeOfKey(key) != code) continue;
    if ((key.m_wMarketType & 0xF) == 1) return Day(key);
    if (!other) other = &key;
  }
  return other ? Day(*other) : nullptr;
}

// Gives false and leaves the quote untouched for an unlisted key. Index quotes get their counts of
// rising and falling shares here, since a single day cannot know about other securities.
bool CSimMarket::QuoteNow(const StockKey& key, SimQuote& quote) {
  const CSimMarketDay* day = Day(key);
  if (!day) return false;
  quote = day->QuoteAt(TradedSeconds(*day));
  if (day->IsIndex()) FillBreadth(*day, quote);
  return true;
}

std::vector<SimMinute> CSimMarket::MinutesNow(const StockKey& key) {
  const CSimMarketDay* day = Day(key);
  return day ? day->Minutes(TradedSeconds(*day)) : std::vector<SimMinute>{};
}

// Replays the days of the first kSimIndexConstituents shares of the index's exchange and adds them
// up minute by minute. The first call is slow, because each of those days is drawn in full; the
// result is kept by share type, so the indexes of one exchange share it.
const std::vector<SimBreadth>& CSimMarket::DayBreadth(const CSimMarketDay& index) {
  // Keeps the exchange byte and sets the share kind: any type 0x11xx leads to 0x1101.
  const WORD aType = static_cast<WORD>((index.Key().m_wMarketType & 0xFF00) | 1);
  auto found = m_breadth.find(aType);
  if (found != m_breadth.end()) return found->second;
  const int minutes = index.TradingMinutes();
  std::vector<int> rising(minutes), falling(minutes), advancing(minutes), declining(minutes);
  std::vector<double> change(minutes), buy(minutes), sell(minutes);
  int count = 0;
  for (const SimInitMarket& market : m_universe.Markets())
    for (const SimSubType& sub : market.subTypes) {
      if (sub.record.m_wType != aType) continue;
      for (const SimSecurity& x : sub.securities) {
        // Leaves only the innermost loop, but the count stays full, so any later sub-type of this
        // type stops at its first share too.
        if (count == kSimIndexConstituents) break;
        StockKey key{};
        key.Set(aType, x.code.c_str());
        CSimUniverse::Listing listing;
        if (!m_universe.Find(key, listing)) continue;
        // Drawn as Day() draws it, but not kept: a whole exchange is too much to hold.
        const CSimMarketDay day(m_universe.Seed(), key, listing);
        const INT32 prevClose = x.close;
        INT32 price = prevClose, before = prevClose;
        double outer = 0, inner = 0;
        size_t k = 0;
        const std::vector<SimTick>& ticks = day.Ticks();
        for (int m = 0; m < minutes; ++m) {
          for (; k < ticks.size() && ticks[k].second < (m + 1) * 60L; ++k) {
            price = ticks[k].price;
            (ticks[k].buy ? outer : inner) += ticks[k].volume;
          }
          // The comparisons count as 0 or 1. Rising and falling compare with the previous close,
          // advancing and declining with the end of the minute before: a share that closed at 1000
          // and goes from 1020 to 1010 is rising and declining at once.
          rising[m] += price > prevClose;
          falling[m] += price < prevClose;
          advancing[m] += price > before;
          declining[m] += price < before;
          if (prevClose > 0) change[m] += double(price - prevClose) / prevClose;
          // The two sums run from the open and are not reset, so each minute holds the totals so
          // far, in hundreds.
          buy[m] += outer / 100;
          sell[m] += inner / 100;
          before = price;
        }
        ++count;
      }
    }
  std::vector<SimBreadth>& out = m_breadth[aType];
  out.assign(static_cast<size_t>(minutes), SimBreadth{});
  long long adl = 0;
  // Converting a double outside the target's range to an integer is undefined in C++, so the value
  // is clamped first.
  auto int32 = [](double v) { return static_cast<INT32>(std::clamp(v, -2147483647.0, 2147483647.0)); };
  for (int m = 0; m < minutes; ++m) {
    SimBreadth& b = out[static_cast<size_t>(m)];
    // Adds each minute's advances less its declines to the sum so far: +30, then -10 gives 30,
    // then 20.
    adl += advancing[m] - declining[m];
    b.rising = static_cast<SHORT>(rising[m]);
    b.falling = static_cast<SHORT>(falling[m]);
    b.constituents = static_cast<SHORT>(count);
    // The mean change in hundredths of a per cent: 50 shares whose changes add up to 0.5 average
    // 0.01, which is 100. The clamp keeps it inside a SHORT, and without constituents it is 0.
    b.lead = count ? static_cast<SHORT>(std::clamp(std::lround(change[m] / count * 10000), -32767L, 32767L)) : 0;
    b.adl = int32(static_cast<double>(adl));
    b.buy = int32(buy[m]);
    b.sell = int32(sell[m]);
  }
  return out;
}

// A negative minute means before the first one: just the number of constituents is set, taken from
// the first minute. Minutes past the end get the last one, so the closing figures stay up.
SimBreadth CSimMarket::BreadthAt(const CSimMarketDay& index, int minute) {
  const std::vector<SimBreadth>& day = DayBreadth(index);
  if (minute < 0 || day.empty()) {
    SimBreadth none;
    none.constituents = day.empty() ? 0 : day.front().constituents;
    return none;
  }
  return day[static_cast<size_t>(std::min<int>(minute, static_cast<int>(day.size()) - 1))];
}

// No traded seconds give minute -1, the state before the open; 1 to 60 give minute 0, and 61 gives
// minute 1.
SimBreadth CSimMarket::BreadthNow(const CSimMarketDay& index, long tradedSeconds) {
  // The minute the moment is in, as the minute path counts its minutes.
  const long done = std::clamp<long>((tradedSeconds + 59) / 60, 0, index.TradingMinutes());
  return BreadthAt(index, static_cast<int>(done) - 1);
}

void CSimMarket::FillBreadth(const CSimMarketDay& index, SimQuote& quote) {
  const SimBreadth b = BreadthNow(index, TradedSeconds(index));
  quote.rising = b.rising;
  quote.falling = b.falling;
  quote.constituents = b.constituents;
  quote.lead = b.lead;
  quote.adl = b.adl;
  quote.buyForce = b.buy;
  quote.sellForce = b.sell;
}

// ---- Records ----------------------------------------------------------------------------

namespace {

// The bytes of the struct go out as they lie in memory, so T has to be a plain struct laid out
// exactly as the wire wants it, with no pointers in it.
template <class T>
void AppendRecord(ByteBuffer& out, const T& record) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&record);
  out.insert(out.end(), p, p + sizeof record);
}

}  // namespace

// Depends on the code alone, so the flags of a share are the same each day and for any seed. Code
// bytes adding up to 296 divide by four, and 74 % 4 = 2 picks "R.T."; other remainders give 0, as
// do securities that are not shares.
INT32 SimInfoFlags(const StockKey& key) {
  const WORD type = key.m_wMarketType;
  if ((type & 0xF000) != 0x1000 || (type & 0xF) != 1) return 0;
  unsigned sum = 0;
  for (char c : key.m_szCode) sum += static_cast<unsigned char>(c);
  // About one share in four carries flags: four characters, '.' where a position has none.
  static const char* const kWords[] = {"R...", ".S..", "R.T.", "...N"};
  if (sum % 4 != 0) return 0;
  INT32 flags;
  std::memcpy(&flags, kWords[(sum / 4) % 4], 4);
  return flags;
}

// Writes a head common to all markets, then the body whose struct size matches what
// GetLocalRealTimeSize gives for the type. Choosing by size works only while the body structs
// differ in size; a size without a case leaves the head alone in the buffer.
void AppendSimQuoteEntry(ByteBuffer& out, const CSimMarketDay& day, const SimQuote& q) {
  RealTimeCodeHead head{};
  head.m_Key = day.Key();
  head.m_wMinute = static_cast<WORD>(q.minute);
  head.m_cSecond = static_cast<BYTE>(q.second);
  head.m_lCurVolume = static_cast<INT32>(q.lastVolume);
  head.m_lOuterVolume = static_cast<INT32>(q.outer);
  head.m_lInnerVolume = static_cast<INT32>(q.inner);
  head.m_lTrades = q.trades;
  head.m_lFlags = SimInfoFlags(day.Key());
  if (GetLocalRealTimeSize(day.Key().m_wMarketType) == sizeof(RealTimeFuturesQuote)) {
    // A futures head carries the positions opened and closed today in its last two fields.
    const long long change = (long long)q.openInterest - day.QuoteAt(0).openInterest;
    // Opened and closed add up to the volume and differ by the change in open interest, so opened
    // is half of volume plus change. A volume of 1000 and a change of 200 give 600 opened and 400
    // closed. The clamp keeps both parts from going negative.
    const long long opened = std::clamp<long long>(((long long)q.volume + change) / 2, 0, q.volume);
    head.m_lTrades = (INT32)opened;
    head.m_lFlags = (INT32)((long long)q.volume - opened);
  } else if ((day.Key().m_wMarketType & 0xF000) == 0x2000) {
    // Hong Kong: the ask and bid spreads (one price step) and the P/E x 100 in place of the
    // outer and inner volumes and the flags.
    head.m_lOuterVolume = head.m_lInnerVolume = SimPriceStep(day.SubType());
    // Gives 800 to 3199, fixed for the day: a previous close of 12350 leaves 350 and makes 1150, a
    // ratio of 11.50.
    head.m_lFlags = 800 + q.prevClose % 2400;
  }
  AppendRecord(out, head);
  const float amount = static_cast<float>(q.amount);
  const WORD type = day.Key().m_wMarketType;
  switch (GetLocalRealTimeSize(type)) {
    case sizeof(RealTimeStockQuote): {
      RealTimeStockQuote b{};
      b.m_lOpen = q.open, b.m_lHigh = q.high, b.m_lLow = q.low, b.m_lLast = q.last;
      b.m_dwVolume = q.volume;
      b.m_fAmount = amount;
      for (int k = 0; k < 5; ++k) {
        b.m_Bid[k] = {q.bid[k].price, q.bid[k].volume};
        b.m_Ask[k] = {q.ask[k].price, q.ask[k].volume};
      }
      b.m_wHandSize = (type & 0xF) == 3 ? 10 : 100;  // bonds trade in tens
      if ((type & 0xF000) == 0x1000) {
        // The values below come from the previous close, so they do not move during the day. A
        // fund that closed at 1234 with a unit of 1000 gets 12340 * 0.995, rounded to 12278.
        const double unit = day.SubType().m_nPriceUnit > 0 ? day.SubType().m_nPriceUnit : 1;
        if ((type & 0xF) == 3) {
          // A bond's accrued interest (x 100), between 1.00 and 3.99 per hundred of face value.
          b.m_lNetValue = 100 + q.prevClose % 300;
        } else if ((type & 0xF) == 4 || (type & 0xF) == 8) {
          // A fund's net asset value (x 10000): half a per cent under its previous close.
          b.m_lNetValue = static_cast<INT32>(std::lround(q.prevClose * 10000.0 / unit * 0.995));
        }
      }
      AppendRecord(out, b);
      break;
    }
    case sizeof(RealTimeIndexQuote): {
      RealTimeIndexQuote b{};
      b.m_lOpen = q.open, b.m_lHigh = q.high, b.m_lLow = q.low, b.m_lLast = q.last;
      b.m_lVolume = static_cast<INT32>(q.volume);
      b.m_fAmount = amount;
      b.m_nRising = q.rising, b.m_nFalling = q.falling, b.m_nConstituents = q.constituents;
      b.m_lBidVolume = q.buyForce, b.m_lAskVolume = q.sellForce;
      AppendRecord(out, b);
      // The index pages' fields of the entry: the lead value, the counts up and down, the ADL.
      BYTE* pEntry = out.data() + out.size() - kIndexPushEntrySize;
      // These offsets count from the start of the entry, head included, so the body has to be
      // appended before they are written. Stepping back from the buffer's end finds that start
      // only while head and body together are kIndexPushEntrySize bytes.
      std::memcpy(pEntry + 74, &q.lead, 2);
      std::memcpy(pEntry + 76, &q.rising, 2);
      std::memcpy(pEntry + 78, &q.falling, 2);
      std::memcpy(pEntry + 92, &q.adl, 4);
      break;
    }
    case sizeof(RealTimeHKQuote): {
      RealTimeHKQuote b{};
      b.m_lOpen = q.open, b.m_lHigh = q.high, b.m_lLow = q.low, b.m_lNominal = q.last;
      b.m_dwVolume = q.volume;
      b.m_fAmount = amount;
      b.m_lBid = q.bid[0].price, b.m_lAsk = q.ask[0].price;
      for (int k = 0; k < 5; ++k) {
        b.m_dwBidVolume[k] = q.bid[k].volume, b.m_dwAskVolume[k] = q.ask[k].volume;
        // The number of orders, 1 to 9, is taken from the level's volume, so it changes only when
        // the volume does.
        b.m_wBidOrders[k] = static_cast<WORD>(1 + q.bid[k].volume % 9);
        b.m_wAskOrders[k] = static_cast<WORD>(1 + q.ask[k].volume % 9);
      }
      // The yield (price units), the indicative equilibrium price and volume of the auction
      // (the open, or the previous close before it) and the board lot.
      b.m_lYield = q.prevClose / 40;
      b.m_lIEP = q.open ? q.open : q.prevClose;
      b.m_lIEV = static_cast<INT32>(q.volume / 20);
      b.m_lLotSize = SimHKLotSize(day.Key());
      AppendRecord(out, b);
      break;
    }
    case sizeof(RealTimeFuturesQuote): {
      RealTimeFuturesQuote b{};
      b.m_lOpen = q.open, b.m_lHigh = q.high, b.m_lLow = q.low, b.m_lLast = q.last;
      b.m_dwVolume = q.volume;
      b.m_lOpenInterest = q.openInterest;
      b.m_lBid = q.bid[0].price, b.m_dwBidVolume = q.bid[0].volume;
      b.m_lAsk = q.ask[0].price, b.m_dwAskVolume = q.ask[0].volume;
      // The previous close stands for the previous settlement; today's settlement so far is
      // the day's average; limits are ten percent either side.
      b.m_lPrevSettle = q.prevClose;
      const double unit = day.SubType().m_nPriceUnit > 0 ? day.SubType().m_nPriceUnit : 1;
      // Amount over volume in price units, or 0 while nothing has traded, which also avoids the
      // division by zero.
      b.m_lAverage = q.volume ? static_cast<INT32>(std::lround(q.amount * unit / q.volume)) : 0;
      b.m_lSettle = b.m_lAverage;
      b.m_fAmount = amount;
      // The range reaches at least a quarter of the previous close to each side, 3000 to 5000 for
      // 4000, and widens if today trades beyond it. A low of 0 means no trade yet and must not win
      // the minimum.
      b.m_lHistHigh = std::max(q.high, q.prevClose + q.prevClose / 4);
      b.m_lHistLow = q.low ? std::min(q.low, q.prevClose - q.prevClose / 4) : q.prevClose - q.prevClose / 4;
      b.m_lUpperLimit = q.prevClose + q.prevClose / 10;
      b.m_lLowerLimit = q.prevClose - q.prevClose / 10;
      b.m_wHandSize = 10;
      // Positions of the day: of the volume, the part that did not close opened (the open
      // interest's change counts twice: opened less closed); the long side of each is the
      // share bought at the ask. The open interest at the start stands at 72.
      const INT32 startInterest = day.QuoteAt(0).openInterest;
      const long long change = (long long)q.openInterest - startInterest;
      const long long opened = std::clamp<long long>(((long long)q.volume + change) / 2, 0, q.volume);
      const long long closed = (long long)q.volume - opened;
      const double buyShare = q.outer + q.inner ? (double)q.outer / (q.outer + q.inner) : 0.5;
      // With 600 opened, 400 closed and a buy share of 0.6, the long side opened 360 and closed
      // 160; the rest, 240 and 240, is the short side. Taking the short side as the remainder
      // keeps the sums exact after rounding.
      const INT32 longOpen = (INT32)std::llround(opened * buyShare), longClose = (INT32)std::llround(closed * (1 - buyShare));
      const INT32 fields[5] = {startInterest, longOpen, longClose, (INT32)(opened - longOpen), (INT32)(closed - longClose)};
      // Fills bytes 72 to 91, counted from the start of the body and not of the entry.
      std::memcpy(reinterpret_cast<BYTE*>(&b) + 72, fields, sizeof fields);
      AppendRecord(out, b);
      break;
    }
    case sizeof(RealTimeForexQuote): {
      RealTimeForexQuote b{};
      b.m_lOpen = q.open, b.m_lHigh = q.high, b.m_lLow = q.low, b.m_lLast = q.last;
      b.m_lBid = q.bid[0].price, b.m_lAsk = q.ask[0].price;
      AppendRecord(out, b);
      break;
    }
    default:
      break;
  }
}

// The short form of a quote. For an index the six words carry rising, falling, the outer and inner
// volume in thousandths, the change in hundredths of a per cent and the constituents: from 10000
// to 10100 the change is 100. Other securities leave the words at zero.
void AppendSimStripRecord(ByteBuffer& out, const CSimMarketDay& day, const SimQuote& q) {
  PushStripRecord r{};
  r.m_Key = day.Key();
  r.m_lLast = q.last;
  r.m_lVolume = static_cast<INT32>(q.volume);
  r.m_fAmount = static_cast<float>(day.IsIndex() ? q.amount / 100 : q.amount);
  if (day.IsIndex()) {
    // Stands in as 1 before the first trade, so the shares below come out as 0 instead of dividing
    // by zero.
    const double volume = q.volume ? double(q.volume) : 1.0;
    const double change = q.prevClose > 0 ? (q.last - q.prevClose) * 10000.0 / q.prevClose : 0.0;
    r.m_nWords[0] = q.rising;
    r.m_nWords[1] = q.falling;
    r.m_nWords[2] = static_cast<SHORT>(std::lround(q.outer * 1000.0 / volume));
    r.m_nWords[3] = static_cast<SHORT>(std::lround(q.inner * 1000.0 / volume));
    r.m_nWords[4] = static_cast<SHORT>(std::clamp(std::lround(change), -32768L, 32767L));
    r.m_nWords[5] = q.constituents;
  }
  AppendRecord(out, r);
}

// Reads the model's options and returns null with the error text set when one is refused. Names it
// does not know are passed over, since other modules read theirs from the same map.
std::unique_ptr<CSimMarket> ConfigureSimMarket(const SimOptions& options, std::string& error) {
  unsigned seed = 1;
  INT32 date = 0;
  CSimSessionClock::Mode mode = CSimSessionClock::kPaced;
  double factor = 0;
  CSimSessionClock::Parse("default", mode, factor);
  int startMinutes = 30;
  for (const auto& [name, value] : options.extra) {
    if (name == "--init-seed") {
      seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (name == "--init-date") {
      date = static_cast<INT32>(std::strtol(value.c_str(), nullptr, 10));
      const int month = date / 100 % 100, day = date % 100;
      if (date < 19700101 || date > 20991231 || month < 1 || month > 12 || day < 1 || day > 31)
        return error = "--init-date takes YYYYMMDD", nullptr;
    } else if (name == "--session-clock") {
      if (!CSimSessionClock::Parse(value, mode, factor))
        return error = "--session-clock takes default, fast, wall or a factor above 0", nullptr;
    } else if (name == "--session-start") {
      char* end = nullptr;
      const long m = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end || m < 0 || m > 1440)
        return error = "--session-start takes the minutes already traded (0 to 1440)", nullptr;
      startMinutes = static_cast<int>(m);
    }
  }
  // Without a given date the model takes the computer's local date. The history and the reports
  // hang on the date, so a repeatable run needs the option as well as the seed.
  if (!date) {
    const time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    date = (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
  }
  return std::make_unique<CSimMarket>(seed, date, CSimSessionClock(mode, factor, startMinutes));
}

// ---- History ------------------------------------------------------------------------------

namespace {

// Days since 1970-01-01 of a YYYYMMDD date and back (proleptic Gregorian).
long DaysOfDate(INT32 ymd) { return DaysFromCivil(ymd / 10000, ymd / 100 % 100, ymd % 100); }

// Counts in years that begin on 1 March, which puts the leap day last and gives the months a
// regular pattern. Day 0 becomes 719468: era 4, day 135080 of the era, year 369, day 306, hence
// month index 10, 1 January.
INT32 DateOfDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp + (mp < 10 ? 3 : -9);
  // January and February belong to the March year that began before them, so the calendar year is
  // one more: 369 + 1600 + 1 = 1970.
  const long y = yoe + era * 400 + (m <= 2);
  return static_cast<INT32>(y * 10000 + m * 100 + d);
}

// Weekdays of the history: ten years of 260.
constexpr int kHistoryDays = 2600;

}  // namespace

// Monday is 0 and Sunday 6, so the weekdays are those below 5. Adding 7 keeps the remainder
// positive for dates before 1970. Day 2, 3 January 1970, gives (2 + 10) % 7 = 5, a Saturday.
int SimWeekday(INT32 date) {
  // 1970-01-01 was a Thursday (3).
  return static_cast<int>(((DaysOfDate(date) % 7) + 7 + 3) % 7);
}

namespace {

// The weekdays of a history, oldest first, and its ex-rights events drawn from `r`.
void DrawHistoryFrame(std::mt19937_64& r, INT32 date, const StockKey& key, const CSimUniverse::Listing& listing,
                      std::vector<INT32>& dates, std::vector<SimExRights>& events) {
  dates.reserve(static_cast<size_t>(kHistoryDays));
  // Starts at the day before the model's date, because today's bar comes from the live session.
  // Public holidays are not left out.
  for (long day = DaysOfDate(date) - 1; static_cast<int>(dates.size()) < kHistoryDays; --day) {
    const INT32 d = DateOfDays(day);
    if (SimWeekday(d) < 5) dates.push_back(d);
  }
  std::reverse(dates.begin(), dates.end());
  const int n = static_cast<int>(dates.size());
  // Every tenth A share of its sub-type: 2 or 3 events, away from both ends.
  const auto& list = listing.subType->securities;
  // The pointer difference is an index only when listing.security points into this very vector.
  const size_t position = static_cast<size_t>(listing.security - list.data());
  const bool stock = Group(key.m_wMarketType) == 0x1000 && !IsStockIndexType(key.m_wMarketType);
  // Returning here takes no draw from the stream, so for securities without events the caller's
  // first draw is also the stream's first.
  if (!stock || (key.m_wMarketType & 0xF) != 1 || position % 10 != 0) return;
  const int count = 2 + static_cast<int>(r() % 2);
  std::vector<int> at;
  // Repeats until the sessions are all different, so it may use more draws than there are events.
  // Indexes run from 100 to 2579 of 2600, which leaves 20 sessions after the latest possible
  // event.
  while (static_cast<int>(at.size()) < count) {
    const int i = 100 + static_cast<int>(r() % static_cast<unsigned>(n - 120));
    if (std::find(at.begin(), at.end(), i) == at.end()) at.push_back(i);
  }
  std::sort(at.begin(), at.end());
  for (int i : at) {
    const float bonus = static_cast<float>(1 + r() % 5) / 10.0f;  // 1 to 5 shares per 10
    const float dividend = static_cast<float>(r() % 6) / 10.0f;    // 0 to 0.5 per share
    events.push_back({dates[static_cast<size_t>(i)], bonus, dividend});
  }
}

// The constant gives the history a stream apart from that of the live day, which starts from the
// same seed and key.
std::uint64_t HistorySeed(unsigned seed, const StockKey& key) { return DaySeed(seed ^ 0x4B4C494Eu, key); }

}  // namespace

// Gives the events without drawing any prices. It agrees with SimDrawHistory because both start
// the same stream and call DrawHistoryFrame first; the test on top repeats that function's rule to
// spare other securities the list of dates.
std::vector<SimExRights> SimHistoryEvents(unsigned seed, INT32 date, const StockKey& key,
                                          const CSimUniverse::Listing& listing) {
  const size_t position = static_cast<size_t>(listing.security - listing.subType->securities.data());
  if (Group(key.m_wMarketType) != 0x1000 || (key.m_wMarketType & 0xF) != 1 || position % 10 != 0) return {};
  std::mt19937_64 r(HistorySeed(seed, key));
  std::vector<INT32> dates;
  std::vector<SimExRights> events;
  DrawHistoryFrame(r, date, key, listing, dates, events);
  return events;
}

// Walks from the newest session back to the oldest, so the history ends exactly at the known close
// and its start falls where the draws lead. Within the loop, close belongs to the session being
// filled and before to the one preceding it.
SimHistory SimDrawHistory(unsigned seed, INT32 date, const StockKey& key, const CSimUniverse::Listing& listing) {
  SimHistory h;
  const MarketSubType& sub = listing.subType->record;
  const INT32 step = SimPriceStep(sub);
  const double unit = sub.m_nPriceUnit > 0 ? sub.m_nPriceUnit : 1;
  std::mt19937_64 r(HistorySeed(seed, key));
  const WORD group = Group(key.m_wMarketType);
  const bool index = IsStockIndexType(key.m_wMarketType) != FALSE;
  const bool stock = group == 0x1000 && !index;
  const double vol = index ? 0.012 : group == 0x8000 ? 0.005 : stock ? 0.02 : 0.015;
  std::vector<INT32> dates;
  DrawHistoryFrame(r, date, key, listing, dates, h.events);
  const int n = static_cast<int>(dates.size());

  auto round = [&](double p) { return static_cast<INT32>(std::max<long long>(1, std::llround(p / step)) * step); };
  const double floor = 5.0 * step;
  h.days.resize(static_cast<size_t>(n));
  double close = std::max<double>(listing.security->close, step);
  // Events are in ascending order and the loop goes back in time, so they are used up from the
  // end.
  size_t nextEvent = h.events.size();
  for (int i = n - 1; i >= 0; --i) {
    SimDayBar& b = h.days[static_cast<size_t>(i)];
    b.date = dates[static_cast<size_t>(i)];
    double before = close / std::exp(Normal(r) * vol);
    // Near the floor of five steps the move is drawn again so that the earlier price is not below
    // the later one. This keeps a cheap security from shrinking towards zero over ten years.
    if (before < floor) before = close * std::exp(std::abs(Normal(r)) * vol);
    const double open = before * (1 + Normal(r) * vol * 0.3);
    // The last day closes exactly at the market initialisation's close.
    b.close = i == n - 1 ? std::max<INT32>(listing.security->close, step) : round(close);
    b.open = round(open);
    // The rounding gives at least one step, so a step is taken off again to allow a bar without a
    // shadow: with a step of 10, a reach of 3 becomes 10 - 10 = 0 and one of 47 becomes 50 - 10 =
    // 40.
    b.high = std::max(b.open, b.close) + round(std::abs(Normal(r)) * vol * 0.4 * close) - step;
    b.low = std::max(step, std::min(b.open, b.close) - round(std::abs(Normal(r)) * vol * 0.4 * close) + step);
    b.high = std::max(b.high, std::max(b.open, b.close));
    b.low = std::min(b.low, std::min(b.open, b.close));
    b.volume = static_cast<UINT32>(listing.security->volume * Uniform(r, 0.5, 1.6));
    b.amount = b.volume * ((b.high + b.low) / 2.0 / unit);
    // The day before an event closed unadjusted: the event's ratio and dividend above.
    if (nextEvent > 0 && h.events[nextEvent - 1].date == b.date) {
      const SimExRights& e = h.events[--nextEvent];
      // Undoes the price cut of the ex-rights day: with a bonus of 0.3, a dividend of 0.2 and a
      // unit of 1000, 10000 becomes 13000 + 200 = 13200 for the day before. The bar's open was
      // taken earlier from the unadjusted value, so it lies on the new price level.
      before = before * (1 + e.bonus) + e.dividend * unit;
    }
    close = before;
  }
  return h;
}

// Invents a minute line that fits a finished day bar: it ends at the close, stays between low and
// high, and its volumes add up to the bar's. The date goes into the seed, so a session looks the
// same each time it is asked for.
std::vector<SimMinute> SimPastMinutes(unsigned seed, const StockKey& key, const SimDayBar& day, int minutes) {
  std::vector<SimMinute> out(static_cast<size_t>(std::max(1, minutes)));
  const int m = static_cast<int>(out.size());
  std::mt19937_64 r(DaySeed(seed ^ static_cast<unsigned>(day.date), key));
  std::vector<double> walk(static_cast<size_t>(m));
  double w = 0;
  for (double& x : walk) x = (w += Normal(r));
  // A random walk of m steps spreads by about the square root of m, so this scales it to about
  // half the bar's range.
  const double scale = (day.high - day.low) / (2.0 * std::sqrt(double(m)));
  std::vector<double> weights(static_cast<size_t>(m));
  double total = 0;
  for (double& x : weights) total += (x = Uniform(r, 0.3, 1.7));
  for (int k = 0; k < m; ++k) {
    const double t = (k + 1.0) / m;
    // Subtracting t * w ties the walk down at the end: at t = 1 the random part is zero and the
    // price is the close. In between it swings around the straight line from open to close.
    double p = day.open + (day.close - day.open) * t + (walk[static_cast<size_t>(k)] - t * w) * scale;
    p = std::clamp(p, double(day.low), double(day.high));
    out[static_cast<size_t>(k)].price = k == m - 1 ? day.close : static_cast<INT32>(std::llround(p));
  }
  // The line touches the bar's high and low: the minutes before the close nearest to them
  // are moved there, unless the close or the open (the first minute's start) already is.
  if (m > 2) {
    // Searches all but the last minute, which has to stay at the close; among equal prices the
    // earliest is taken.
    auto extreme = [&](auto better) {
      int at = 0;
      for (int k = 1; k < m - 1; ++k)
        if (better(out[static_cast<size_t>(k)].price, out[static_cast<size_t>(at)].price)) at = k;
      return at;
    };
    const int top = extreme([](INT32 a, INT32 b) { return a > b; });
    const int bottom = extreme([](INT32 a, INT32 b) { return a < b; });
    if (day.close != day.high && day.open != day.high) out[static_cast<size_t>(top)].price = day.high;
    // On a flat line both searches return the same minute, and writing the low there would wipe
    // out the high just set.
    if (top != bottom && day.close != day.low && day.open != day.low) out[static_cast<size_t>(bottom)].price = day.low;
  }
  double volumeLeft = day.volume;
  INT64 sumPrice = 0;
  for (int k = 0; k < m; ++k) {
    SimMinute& x = out[static_cast<size_t>(k)];
    // Each minute takes its share cut to a whole number, and the last takes all that remains, so
    // the sum is exact. The minimum keeps the remainder from going below zero.
    x.volume = k == m - 1 ? static_cast<UINT32>(volumeLeft)
                          : static_cast<UINT32>(std::min(volumeLeft, day.volume * weights[static_cast<size_t>(k)] / total));
    volumeLeft -= x.volume;
    x.amount = day.volume ? day.amount * x.volume / day.volume : 0;
    sumPrice += x.price;
    // A plain mean of the minute prices so far, not weighted by volume as in
    // CSimMarketDay::Minutes.
    x.average = static_cast<INT32>(sumPrice / (k + 1));
  }
  return out;
}

// Draws a history once per security and keeps it in m_histories, which owns it; null means the key
// is not listed.
const SimHistory* CSimMarket::History(const StockKey& key) {
  CSimUniverse::Listing listing;
  if (!m_universe.Find(key, listing)) return nullptr;
  auto& h = m_histories[{key.m_wMarketType, SimCodeOfKey(key)}];
  if (!h) h = std::make_unique<SimHistory>(DrawHistory(key));
  return h.get();
}

// Finds a past session by date or, with a date of 0 or less, by counting back from the newest,
// where 1 is the last one before today. The minute line is made anew on each call. On false the
// output is left as it was.
bool CSimMarket::PastDay(const StockKey& key, INT32 date, int back, SimPastDay& out) {
  const SimHistory* history = History(key);
  CSimUniverse::Listing listing;
  if (!history || history->days.empty() || !m_universe.Find(key, listing)) return false;
  const std::vector<SimDayBar>& days = history->days;
  size_t at;
  if (date > 0) {
    if (date >= m_universe.Date()) return false;
    // Finds the last session on or before the date, so a Sunday leads to the Friday before it. A
    // date older than the first session finds nothing.
    const auto after = std::upper_bound(days.begin(), days.end(), date,
                                        [](INT32 d, const SimDayBar& b) { return d < b.date; });
    if (after == days.begin()) return false;
    at = static_cast<size_t>(after - days.begin()) - 1;
  } else {
    if (back < 1 || static_cast<size_t>(back) > days.size()) return false;
    at = days.size() - static_cast<size_t>(back);
  }
  out.bar = days[at];
  // The oldest session has none before it, so its own open stands in for the previous close.
  out.prevClose = at ? days[at - 1].close : days[at].open;
  out.minutes = SimPastMinutes(m_universe.Seed(), key, out.bar, SimTradingMinutes(listing.subType->record));
  return true;
}

// The session as it stood at its end, at second 59 of the last minute. The book and the outer and
// inner volumes are not filled in, as a day bar does not hold them.
SimQuote SimPastDay::Quote() const {
  SimQuote q;
  q.minute = minutes.empty() ? 0 : static_cast<INT32>(minutes.size()) - 1;
  q.second = 59;
  q.prevClose = prevClose;
  q.open = bar.open;
  q.high = bar.high;
  q.low = bar.low;
  q.last = bar.close;
  q.volume = bar.volume;
  q.amount = bar.amount;
  q.lastVolume = minutes.empty() ? 0 : minutes.back().volume;
  return q;
}

SimShareCapital SimShareCapitalOf(unsigned seed, const StockKey& key, const CSimUniverse::Listing& listing) {
  if (IsStockIndexType(key.m_wMarketType) || !listing.security) return {0, 0};
  // Daily turnover of the tradable shares, and the tradable part of the capital.
  static const struct {
    double rate, tradable;
  } kRows[] = {{0.004, 0.35}, {0.006, 0.5}, {0.008, 0.6}, {0.01, 0.75},
               {0.015, 0.8}, {0.02, 0.9}, {0.03, 1.0}, {0.05, 1.0}};
  const auto& row = kRows[DaySeed(seed ^ 0x43415049u, key) % (sizeof kRows / sizeof kRows[0])];
  // Works back from the volume: at a daily turnover of 0.01 a volume of 400000 means 40 million
  // tradable shares, held as 4000 ten-thousands. With a tradable part of 0.75 the total is about
  // 5333.
  const double tradable = std::max(1.0, listing.security->volume / row.rate / 10000.0);
  return {static_cast<float>(tradable / row.tradable), static_cast<float>(tradable)};
}

// Dated notes on quarterly reports and ex-rights events. Redrawing the history's frame from the
// same stream makes the event dates match the days on which the day bars jump.
std::vector<SimPastInfoItem> SimPastInfoItems(unsigned seed, INT32 date, const StockKey& key,
                                              const CSimUniverse::Listing& listing) {
  std::vector<SimPastInfoItem> items;
  if (IsStockIndexType(key.m_wMarketType) || !listing.security || !listing.subType) return items;
  std::mt19937_64 r(HistorySeed(seed, key));
  std::vector<INT32> dates;
  std::vector<SimExRights> events;
  DrawHistoryFrame(r, date, key, listing, dates, events);
  constexpr ptrdiff_t kPublishedAfter = 20;
  char text[128];
  for (const SimFinanceReport& report : SimFinanceReports(seed, date, key, listing)) {
    const auto after = std::upper_bound(dates.begin(), dates.end(), report.date);
    // Also keeps the next line inside the list. With 2600 sessions a first session after the
    // report at index 2579 is published at 2599, the last one; from 2580 on there is no such
    // session.
    if (dates.end() - after <= kPublishedAfter) continue;  // not published yet
    const INT32 published = *(after + kPublishedAfter);
    // %d年第%d季度报告，本期已发布。
    std::snprintf(text, sizeof text,
                  "%d\xC4\xEA\xB5\xDA%d\xBC\xBE\xB6\xC8\xB1\xA8\xB8\xE6\xA3\xAC\xB1\xBE\xC6\xDA\xD2\xD1\xB7\xA2\xB2\xBC\xA1\xA3",
                  report.date / 10000, (report.date / 100 % 100 + 2) / 3);
    items.push_back({published, "\xBC\xBE\xB6\xC8\xB1\xA8\xB8\xE6",  // 季度报告
                     "rep-" + std::to_string(published) + ".txt", text});
  }
  for (const SimExRights& e : events) {
    // 每10股送%.1f股派%.2f元
    std::snprintf(text, sizeof text, "\xC3\xBF" "10\xB9\xC9\xCB\xCD%.1f\xB9\xC9\xC5\xC9%.2f\xD4\xAA", e.bonus * 10.0,
                  e.dividend * 10.0);
    items.push_back({e.date, "\xB3\xFD\xC8\xA8\xB3\xFD\xCF\xA2",  // 除权除息
                     "xr-" + std::to_string(e.date) + ".txt", text});
  }
  // The stable sort keeps a report ahead of an event of the same date, as they were added.
  std::stable_sort(items.begin(), items.end(), [](const SimPastInfoItem& a, const SimPastInfoItem& b) { return a.date < b.date; });
  return items;
}

// Twenty quarterly reports, oldest first, for the five full years before the model's date. Draws
// are taken in statement order, so a new draw among the values shifts the figures of all later
// quarters.
std::vector<SimFinanceReport> SimFinanceReports(unsigned seed, INT32 date, const StockKey& key,
                                                const CSimUniverse::Listing& listing) {
  std::vector<SimFinanceReport> reports;
  if (IsStockIndexType(key.m_wMarketType) || !listing.security) return reports;
  std::mt19937_64 r(DaySeed(seed ^ 0x46494E41u, key));
  const SimShareCapital capital = SimShareCapitalOf(seed, key, listing);
  const double shares = capital.total * 10000.0;  // shares
  const double price = std::max(1.0, double(listing.security->close) / std::max<int>(1, listing.subType ? listing.subType->record.m_nPriceUnit : 1000));
  // A year's revenue of 0.3 to 1.5 times the market value, a net margin of -4 % to 18 %.
  double revenue = shares * price * Uniform(r, 0.3, 1.5) / 1000.0;  // thousands of yuan
  const double margin = Uniform(r, -0.04, 0.18);
  // Taken from the first revenue, before any growth; later the assets grow on their own by 5
  // points a year and 1 a quarter.
  const double assets = revenue * Uniform(r, 1.2, 3.0);
  const int lastYear = date / 10000 - 1;
  static const INT32 kQuarters[4] = {331, 630, 930, 1231};
  for (int year = lastYear - 4; year <= lastYear; ++year) {
    const double growth = Uniform(r, -0.1, 0.3);
    revenue *= 1 + growth;
    const double yearMargin = margin + Uniform(r, -0.05, 0.05);
    for (int q = 0; q < 4; ++q) {
      SimFinanceReport rep{};
      rep.date = year * 10000 + kQuarters[q];
      // Income and profit run from January, so the quarters show 0.25, 0.5, 0.75 and 1 of the
      // year, while the balance sheet figures are not scaled this way.
      const double part = (q + 1) / 4.0;  // the year's figures so far
      float* v = rep.values;
      const double income = revenue * part;
      const double net = income * yearMargin;
      const double yearAssets = assets * (1 + 0.05 * (year - lastYear + 4) + 0.01 * q);
      const double equity = yearAssets * Uniform(r, 0.35, 0.6);
      v[0] = float(income * Uniform(r, 0.05, 0.2));        // 应收款
      v[2] = float(capital.total);                        // 总股本
      v[3] = float(capital.total * 0.3);                  // 国家股
      // What is left after the tradable shares and a fixed 30 per cent, or 0 when those exceed the
      // total: of 5333 with 4000 tradable, 1600 more is too much.
      v[5] = float(capital.total - capital.tradable - capital.total * 0.3 > 0 ? capital.total - capital.tradable - capital.total * 0.3 : 0);
      v[8] = float(capital.tradable);                     // 流通A股
      v[11] = float(yearAssets);                          // 总资产
      v[12] = float(yearAssets * 0.45);                   // 流动资产
      v[13] = float(yearAssets * 0.35);                   // 固定资产
      v[14] = float(yearAssets * 0.03);                   // 无形资产
      v[15] = float(yearAssets * Uniform(r, 0.02, 0.1));  // 长期投资
      v[16] = float(yearAssets * Uniform(r, 0.2, 0.35));  // 流动负债
      // Closes the balance: equity and both kinds of debt add up to the assets. Equity of 0.5 and
      // current debt of 0.3 leave 0.2.
      v[17] = float(yearAssets - equity - v[16] > 0 ? yearAssets - equity - v[16] : 0);  // 长期负债
      v[18] = float(equity * 0.3);                        // 资本公积金
      // Amounts are in thousands, so 1000 over the number of shares gives a value per share: 20000
      // over 40 million shares is 0.5. The other per-share values work the same way.
      v[19] = float(equity * 0.3 * 1000.0 / shares);      // 每股公积金
      v[20] = float(equity);                              // 股东权益
      v[21] = float(income);                              // 主营收入
      v[22] = float(income * Uniform(r, 0.15, 0.3));      // 主营利润
      v[23] = float(income * 0.01);                       // 其他利润
      v[24] = float(net * 1.2);                           // 营业利润
      v[25] = float(net * Uniform(r, -0.1, 0.2));         // 投资收益
      v[26] = float(income * 0.002);                      // 补贴收入
      v[27] = float(income * 0.001);                      // 营业外收支
      v[29] = float(net * 1.25);                          // 利润总额
      v[30] = float(net * 1.05);                          // 税后利润
      v[31] = float(net);                                 // 净利润
      v[32] = float(equity * 0.1);                        // 未分配利润
      v[33] = float(equity * 0.1 * 1000.0 / shares);      // 每股未分配
      v[34] = float(net * 1000.0 / shares);               // 每股收益
      v[35] = float(equity * 1000.0 / shares);            // 每股净资产
      v[36] = v[34];                                      // 调整每股收益
      v[37] = float(equity / yearAssets * 100.0);         // 股东权益比
      v[38] = float(net / equity * 100.0);                // 资产收益率
      reports.push_back(rep);
    }
  }
  return reports;
}

// Times and titles come from a hash of the key alone, not of the seed, so a security has the same
// news in each run. Calling it again gives the same list, and the other item functions rely on
// that.
std::vector<CSimMarketDay::InfoItem> CSimMarketDay::InfoItems() const {
  // 公司公告, 行业动态, 机构观点, 交易提示
  static const char* const kTitles[] = {"\xB9\xAB\xCB\xBE\xB9\xAB\xB8\xE6", "\xD0\xD0\xD2\xB5\xB6\xAF\xCC\xAC",
                                        "\xBB\xFA\xB9\xB9\xB9\xDB\xB5\xE3", "\xBD\xBB\xD2\xD7\xCC\xE1\xCA\xBE"};
  unsigned h = 2166136261u;
  for (char c : std::string(m_key.m_szCode, sizeof m_key.m_szCode)) h = (h ^ (BYTE)c) * 16777619u;
  h ^= m_key.m_wMarketType;
  std::vector<InfoItem> items;
  const long day = m_minutes * 60L;
  // Early in the session, then spread over the day: the first ones are seen soon after the open.
  const long at[] = {(long)(3 + h % 7) * 60 + 20, (long)(15 + (h >> 4) % 10) * 60 + 5, day / 3 + (long)(h % 600),
                     day * 2 / 3 + (long)((h >> 8) % 900)};
  for (size_t i = 0; i < 4; ++i) {
    // The first time past the session ends the list, so a short session has fewer than four items.
    if (at[i] >= day) break;
    items.push_back({(INT32)at[i], std::string(kTitles[(h + i) % 4]) + " " + std::to_string(i + 1)});
  }
  return items;
}

std::string CSimMarketDay::InfoItemText(size_t i) const {
  const std::vector<InfoItem> items = InfoItems();
  if (i >= items.size()) return std::string();
  const SimSecurity& security = Security();
  // 【%s】 %s(%s)今日消息：%s。本消息由行情模拟器生成，仅供测试。
  return "\xA1\xBE" + items[i].title + "\xA1\xBF\r\n" + security.name + "(" + security.code +
         ")\xBD\xF1\xC8\xD5\xCF\xFB\xCF\xA2\xA3\xBA" + items[i].title +
         "\xA1\xA3\r\n\xB1\xBE\xCF\xFB\xCF\xA2\xD3\xC9\xD0\xD0\xC7\xE9\xC4\xA3\xC4\xE2\xC6\xF7"
         "\xC9\xFA\xB3\xC9\xA3\xAC\xBD\xF6\xB9\xA9\xB2\xE2\xCA\xD4\xA1\xA3";
}

// One item per news entry in the same order, so an index means the same in both lists;
// ServiceItemBody uses it for both.
std::vector<CSimMarketDay::ServiceItem> CSimMarketDay::ServiceItems() const {
  const std::vector<InfoItem> news = InfoItems();
  std::vector<ServiceItem> items;
  // Bases are ten apart and an item adds at most 3, so items of different bases cannot meet. An
  // attachment's id is the item's times ten plus its place from 1: item 1231 has 12311 and 12312.
  const INT32 base = INT32(1000 + (DaySeed(0x53565349u, m_key) % 8000) * 10);
  // 研究所 / 资讯中心
  static const char* const kSources[] = {"\xD1\xD0\xBE\xBF\xCB\xF9", "\xD7\xCA\xD1\xB6\xD6\xD0\xD0\xC4"};
  for (size_t i = 0; i < news.size(); ++i) {
    ServiceItem item;
    item.id = base + INT32(i);
    item.second = news[i].second;
    item.title = news[i].title;
    item.author = "\xB7\xD6\xCE\xF6\xCA\xA6" + std::to_string(i + 1);  // 分析师
    item.source = kSources[i % 2];
    item.status = 1;
    item.department = i == 2 ? 7 : -1;
    item.grade = INT32(0x00800000u << (i % 5));
    item.mht = i == 3;
    // The items get 0, 1, 2 and 2 attachments, the first a text and the second a PDF.
    for (size_t k = 0; k < i && k < 2; ++k)
      item.attachments.push_back({item.id * 10 + INT32(k) + 1,
                                  "\xB8\xBD\xBC\xFE" + std::to_string(k + 1) + (k == 0 ? ".txt" : ".pdf")});  // 附件
    items.push_back(item);
  }
  return items;
}

std::string CSimMarketDay::ServiceItemBody(size_t i) const {
  const std::vector<ServiceItem> items = ServiceItems();
  if (i >= items.size()) return std::string();
  const ServiceItem& item = items[i];
  // The page links each attachment by its place in the item ("&KPINFOATTATCH&k"), which the
  // terminal's info browser takes for a download of that attachment.
  std::string links;
  for (size_t k = 0; k < item.attachments.size(); ++k)
    links += "<P><A href=\"&KPINFOATTATCH&" + std::to_string(k) + "\">" + item.attachments[k].second + "</A></P>";
  std::string body;
  // An MHT text is a web archive as a browser saves one: a multipart/related message whose
  // first part is the page.
  if (item.mht)
    body = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"----=_SimItem\"; type=\"text/html\""
           "\r\n\r\n------=_SimItem\r\nContent-Type: text/html; charset=\"gb2312\"\r\nContent-Location: item.htm\r\n"
           "\r\n<html><body><P>" + item.title + "</P><P>" + InfoItemText(i) + "</P>" + links +
           "</body></html>\r\n------=_SimItem--\r\n";
  else
    body = "<P>" + item.title + "</P><P>" + InfoItemText(i) + "</P>" + links;
  for (const auto& attachment : item.attachments) {
    std::string name = attachment.second;
    // Each name fills a field of exactly 80 bytes, padded with zero bytes or cut, and with the
    // line end makes 82 bytes per attachment after the text.
    name.resize(80, '\0');
    body += name + "\r\n";
  }
  return body;
}

// Builds the items again and searches them for the id, so nothing is stored between listing and
// download. An unknown id gives an empty string.
std::string CSimMarketDay::AttachmentData(INT32 id) const {
  for (const ServiceItem& item : ServiceItems())
    for (const auto& attachment : item.attachments) {
      if (attachment.first != id) continue;
      if (attachment.second.size() > 4 && attachment.second.compare(attachment.second.size() - 4, 4, ".pdf") == 0)
        return "%PDF-1.1\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
      return item.title + "\r\n" + Security().name + " " + std::to_string(id) + "\r\n";
    }
  return std::string();
}

std::vector<CSimMarketDay::ProfileSection> CSimMarketDay::ProfileSections() const {
  const SimSecurity& security = Security();
  const INT32 unit = std::max<INT32>(1, SubType().m_nPriceUnit);
  char price[32];
  // Turns the integer price into currency with two decimals: 12350 at a unit of 1000 prints as
  // 12.35.
  std::snprintf(price, sizeof price, "%.2f", double(security.close) / unit);
  const std::string who = security.name + "(" + security.code + ")";
  std::vector<ProfileSection> sections;
  // 公司概况: 公司名称 / 证券代码 / 昨日收盘 / 日均成交
  sections.push_back({"\xB9\xAB\xCB\xBE\xB8\xC5\xBF\xF6",
                      "\xA1\xBE\xB9\xAB\xCB\xBE\xB8\xC5\xBF\xF6\xA1\xBF\r\n"
                      "\xB9\xAB\xCB\xBE\xC3\xFB\xB3\xC6\xA3\xBA" + security.name + "\r\n"
                      "\xD6\xA4\xC8\xAF\xB4\xFA\xC2\xEB\xA3\xBA" + security.code + "\r\n"
                      "\xD7\xF2\xC8\xD5\xCA\xD5\xC5\xCC\xA3\xBA" + price + "\r\n"
                      "\xC8\xD5\xBE\xF9\xB3\xC9\xBD\xBB\xA3\xBA" + std::to_string(security.volume) + "\r\n",
                      false});
  // 财务分析 as a page
  sections.push_back({"\xB2\xC6\xCE\xF1\xB7\xD6\xCE\xF6",
                      "<P><B>" + who + " \xB2\xC6\xCE\xF1\xB7\xD6\xCE\xF6</B></P><P>\xD7\xF2\xC8\xD5\xCA\xD5\xC5\xCC " +
                          price + "</P>",
                      false});
  // 股东研究
  sections.push_back({"\xB9\xC9\xB6\xAB\xD1\xD0\xBE\xBF",
                      "\xA1\xBE\xB9\xC9\xB6\xAB\xD1\xD0\xBE\xBF\xA1\xBF\r\n" + who +
                          " \xB9\xC9\xB6\xAB\xC8\xCB\xCA\xFD\xA3\xBA" + std::to_string(1000 + security.volume % 9000) + "\r\n",
                      false});
  // 港澳资讯, marked BIG5
  sections.push_back({"\xB8\xDB\xB0\xC4\xD7\xCA\xD1\xB6",
                      "<P>" + who + " \xB8\xDB\xB0\xC4\xD7\xCA\xD1\xB6</P>", true});
  return sections;
}

// The reverse of the session clock: a second of trading becomes a time of day as HHMMSS. With
// sessions 570 to 690 and 780 to 900, second 7199 is 112959 and 7200 is already 130000, the open
// of the next session. From 14400 on it stays at the last close, 150000.
INT32 CSimMarketDay::ClockTimeOf(long tradingSecond) const {
  long left = std::max(0L, tradingSecond);
  int lastClose = 0;
  for (const TradePeriod& p : SubType().m_Periods) {
    if (p.m_nClose <= p.m_nOpen) continue;
    const long span = (p.m_nClose - p.m_nOpen) * 60L;
    if (left < span) {
      const long second = p.m_nOpen * 60L + left;
      return (INT32)((second / 3600) * 10000 + (second / 60 % 60) * 100 + second % 60);
    }
    left -= span;
    lastClose = p.m_nClose;
  }
  return (INT32)((lastClose / 60) * 10000 + (lastClose % 60) * 100);
}
