// The simulator's one market model: the universe of the market initialisation, today's
// seeded market day of each of its securities, and the session clock that says how much of
// the day has been traded. Every answer and push of the simulator that shows today's market
// reads it from here, so that a report row, the intraday chart, the order book and a push of
// the same security tell the same story.
//
// A security's day is a list of ticks, drawn once from the universe's seed and the key:
// the same seed and key give the same day on every run. Everything else is derived from the
// ticks up to a moment of the session: the minute path, the last quote with its five book
// levels, the counts of the day.
//
// Prices are integers in the price units of the security's sub-type (the unit of the
// previous close in the market initialisation); volumes are in shares (contracts for
// futures); amounts in currency units.
//
// The session clock (option --session-clock, read by ConfigureSimMarket):
//   default   half an hour already traded at start, then the session at the wall clock's pace
//             (one trading minute a minute), as someone trying the terminal expects it to move
//   fast      as the default, but one trading minute every two seconds (what tests use)
//   wall      the local time of day placed on each security's trading sessions
//   N         as fast, N times faster (a number, e.g. 60: a trading minute every 1/30 s)
//   --session-start M   minutes already traded at start for the paced clocks (default 30)
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimUniverse.h"

struct SimOptions;

// One trade of the day.
struct SimTick {
  INT32 second;   // trading seconds since the open (minute index × 60 + second of the minute)
  INT32 price;
  UINT32 volume;
  bool buy;       // at the ask (outer volume); false: at the bid (inner volume)
  INT32 openInterest;  // after this trade (futures and overseas futures; 0 elsewhere)
};

// One traded minute of the path.
struct SimMinute {
  INT32 price;    // the last price of the minute (the open's price while nothing traded)
  INT32 average;  // the average price of the day up to the end of the minute
  UINT32 volume;  // traded in this minute
  double amount;  // traded in this minute
};

struct SimBookLevel {
  INT32 price;
  UINT32 volume;
};

// The last quote of a security at a moment of the session.
struct SimQuote {
  INT32 minute = 0;       // minute index of the last trade (0: the first trading minute)
  INT32 second = 0;       // second of that minute
  INT32 prevClose = 0;
  INT32 open = 0;         // 0 while nothing traded
  INT32 high = 0;
  INT32 low = 0;
  INT32 last = 0;         // the previous close while nothing traded
  UINT32 volume = 0;      // of the day
  double amount = 0;      // of the day
  UINT32 lastVolume = 0;  // of the last trade
  UINT32 outer = 0;       // bought at the ask
  UINT32 inner = 0;       // sold at the bid
  INT32 trades = 0;       // ticks of the day so far
  INT32 openInterest = 0; // futures and overseas futures; 0 elsewhere
  SimBookLevel bid[5]{};  // best first
  SimBookLevel ask[5]{};
  // Indexes: constituents of the index's exchange that are up, down, and all of them; the
  // rest of the breadth of the moment (SimBreadth).
  SHORT rising = 0, falling = 0, constituents = 0;
  SHORT lead = 0;
  INT32 adl = 0, buyForce = 0, sellForce = 0;
};

// The constituents of an exchange's indexes: its first A shares in the list's order (a bound
// that keeps the breadth of a day quick to draw).
constexpr int kSimIndexConstituents = 100;

// The breadth of an index's exchange at the end of a trading minute, from the days of the
// index's constituents.
struct SimBreadth {
  SHORT rising = 0, falling = 0;  // constituents above and below their previous closes
  SHORT constituents = 0;
  SHORT lead = 0;      // the constituents' mean change from their previous closes, in ten-thousandths
  INT32 adl = 0;       // the running sum of the constituents up minus those down from the minute before
  INT32 buy = 0;       // hands bought at the ask so far, over all constituents
  INT32 sell = 0;      // hands sold at the bid so far
};

// The session clock shared by every security of one simulator.
class CSimSessionClock {
 public:
  using Clock = std::chrono::steady_clock;
  enum Mode { kPaced, kWall };
  // Trading seconds of the open market per second of a paced clock of factor 1 ("fast": a
  // minute every 2 s).
  static constexpr double kPacedSecondsPerSecond = 30.0;

  // Paced: startMinutes traded at `start`, then `factor` × 30 trading seconds per second
  // (a factor of 1/30 is the wall clock's pace).
  CSimSessionClock(Mode mode = kPaced, double factor = 1.0, int startMinutes = 30,
                   Clock::time_point start = Clock::now());

  // Parses the option's text ("", "default", "fast", "wall" or a positive factor); false when bad.
  static bool Parse(const std::string& text, Mode& mode, double& factor);

  // Trading seconds done of a day of these sessions (at most their trading minutes × 60).
  long TradedSeconds(const MarketSubType& subType, Clock::time_point now = Clock::now()) const;
  Mode GetMode() const { return m_mode; }
  // The moment the next trading day opens: paced, `night` after the end of a day of
  // `dayMinutes` trading minutes; on the wall clock, the next local midnight (the sessions
  // follow the time of day). Clock::time_point::max() for a night of less than zero (no next day).
  Clock::time_point NextDayAt(int dayMinutes, std::chrono::seconds night, Clock::time_point now = Clock::now()) const;
  // A paced clock starts the next day at its open at `start`.
  void StartDay(Clock::time_point start);

 private:
  Mode m_mode;
  double m_factor;
  int m_startMinutes;
  Clock::time_point m_start;
};

// The trading minutes of a sub-type's day (its sessions; at least 1).
int SimTradingMinutes(const MarketSubType& subType);
// The price step of a sub-type: its price unit over ten to the power of its decimals, at least 1.
INT32 SimPriceStep(const MarketSubType& subType);

class CSimMarketDay {
 public:
  CSimMarketDay(unsigned seed, const StockKey& key, const CSimUniverse::Listing& listing);

  const StockKey& Key() const { return m_key; }
  const MarketSubType& SubType() const { return m_listing.subType->record; }
  const SimSecurity& Security() const { return *m_listing.security; }
  int TradingMinutes() const { return m_minutes; }
  bool IsIndex() const;
  bool HasOpenInterest() const;
  // The whole day's ticks in time order.
  const std::vector<SimTick>& Ticks() const { return m_ticks; }

  // The best bid and ask standing at the k-th tick: a buy took the ask, a sell hit the bid,
  // the other side one price step away.
  void TickBook(int k, INT32& bid, INT32& ask) const;
  // The trade letter of the k-th tick of a Hong Kong security: 'A' for an ordinary trade,
  // now and then an odd-lot ('D') or a pre-opening ('P') trade.
  INT32 TradeLetter(int k) const;
  // How many ticks are done after `tradedSeconds` of the session.
  int TicksDone(long tradedSeconds) const;
  // The minutes traded so far: one entry per minute from the first up to the minute of the
  // session's moment (none before the open, all of them after the close).
  std::vector<SimMinute> Minutes(long tradedSeconds) const;
  // The last quote at the session's moment.
  SimQuote QuoteAt(long tradedSeconds) const;
  // The news items of the day (a few, drawn from the key): each with its moment in trading
  // seconds, in time order, and a GBK title.
  struct InfoItem {
    INT32 second;
    std::string title;
  };
  std::vector<InfoItem> InfoItems() const;
  // The text of the i-th news item of the day (an empty text past the last one).
  std::string InfoItemText(size_t i) const;
  // The info service's own column items of the security's day (title records of kind 127),
  // drawn from its news: each with its item id, its attachments (id and file name; the first
  // item has none), star-grade bit and whether its text is an MHT archive. Status 1 and
  // department -1 (open to every user) except the third item, which belongs to department 7.
  struct ServiceItem {
    INT32 id;
    INT32 second;
    std::string title, author, source;
    INT32 status, department, grade;
    bool mht;
    std::vector<std::pair<INT32, std::string>> attachments;
  };
  std::vector<ServiceItem> ServiceItems() const;
  // The body the info server sends for the i-th item: its text with a link to each
  // attachment, then one 82-byte entry per attachment (the 80-byte name and "\r\n").
  std::string ServiceItemBody(size_t i) const;
  // The bytes of an attachment by its id; empty for an id of no item.
  std::string AttachmentData(INT32 id) const;
  // The company profile (F10) of the security: its sections, each a GBK title and text drawn
  // from the listing; a text may be a page ("<P>..."), and a section's title may be marked as
  // BIG5 (the record's flag; the text itself stays GBK).
  struct ProfileSection {
    std::string title;
    std::string text;
    bool big5 = false;
  };
  std::vector<ProfileSection> ProfileSections() const;
  // The local time of day hhmmss of a trading second of the sub-type's sessions.
  INT32 ClockTimeOf(long tradingSecond) const;

 private:
  void Draw(unsigned seed);

  StockKey m_key;
  CSimUniverse::Listing m_listing;
  int m_minutes;
  INT32 m_step;
  std::vector<SimTick> m_ticks;
  // Running values after each tick, so that a quote at any moment is a look-up.
  std::vector<UINT32> m_cumVolume, m_cumOuter;
  std::vector<double> m_cumAmount;
  std::vector<INT32> m_high, m_low;
};

// One trading day of a security's history.
struct SimDayBar {
  INT32 date;  // YYYYMMDD, a weekday
  INT32 open, high, low, close;
  UINT32 volume;
  double amount;
};

// An ex-rights event of a security's history: from `date` on, each share held has become
// 1 + bonus shares and has been paid `dividend` in currency units.
struct SimExRights {
  INT32 date;
  float bonus;
  float dividend;
};

// A security's history: every weekday of the ten years before the universe's date, a walk
// seeded by (seed, market, code) whose last close is the market initialisation's close.
// Every tenth stock of a sub-type of Shanghai and Shenzhen shares has 2 or 3 ex-rights
// events; the prices before each event are the unadjusted ones (higher by the bonus and
// the dividend), so the walk drops on the event's day.
struct SimHistory {
  std::vector<SimDayBar> days;
  std::vector<SimExRights> events;  // oldest first
};
SimHistory SimDrawHistory(unsigned seed, INT32 date, const StockKey& key, const CSimUniverse::Listing& listing);
// The ex-rights events of that history alone (without drawing its walk).
std::vector<SimExRights> SimHistoryEvents(unsigned seed, INT32 date, const StockKey& key,
                                          const CSimUniverse::Listing& listing);
// The share capital of a stock of the universe, in ten thousands of shares, from one table of
// daily turnover rates and tradable fractions chosen by (seed, market, code): the tradable
// shares turn over at the row's rate at the security's typical volume. Zero for an index.
struct SimShareCapital {
  float total;
  float tradable;
};
SimShareCapital SimShareCapitalOf(unsigned seed, const StockKey& key, const CSimUniverse::Listing& listing);
// A stock's finance reports: one per quarter end (0331, 0630, 0930, 1231) over the five years
// before the universe's date, oldest first; values in the stored units of the finance table
// (thousands of yuan, ten thousands of shares, yuan per share, percent). The share fields come
// from SimShareCapitalOf; revenue and profits grow through each year from the security's
// size and a seeded margin, now and then a loss. None for an index.
struct SimFinanceReport {
  INT32 date;
  float values[39];  // field n at values[n - 1]
};
std::vector<SimFinanceReport> SimFinanceReports(unsigned seed, INT32 date, const StockKey& key,
                                                const CSimUniverse::Listing& listing);
// An after-hours info item of a security's past: its quarterly reports, each published on the
// 20th trading day after the quarter's end, and its ex-rights days, oldest first. Each names its
// text by its file ("rep-<date>.txt", "xr-<date>.txt": the item's date).
struct SimPastInfoItem {
  INT32 date;
  std::string title;
  std::string file;
  std::string text;
};
std::vector<SimPastInfoItem> SimPastInfoItems(unsigned seed, INT32 date, const StockKey& key,
                                              const CSimUniverse::Listing& listing);
// The minutes of a past day of the history: a bridge from the day's open to its close
// inside its high and low, seeded by the day; price and volume per trading minute.
std::vector<SimMinute> SimPastMinutes(unsigned seed, const StockKey& key, const SimDayBar& day, int minutes);
// A past trading day of a security's history as its intraday answers show it: the day's bar
// (the K-line answer's), the close of the day before (the bar's own open on the history's
// first day) and its minutes (SimPastMinutes), so that the day's minute line ends at the
// bar's close and stays inside its high and low.
struct SimPastDay {
  SimDayBar bar{};
  INT32 prevClose = 0;
  std::vector<SimMinute> minutes;
  // The day's closing quote: open, high, low and close of the bar, its volume and amount.
  SimQuote Quote() const;
};
// The weekday of a YYYYMMDD date, 0 Monday .. 6 Sunday.
int SimWeekday(INT32 date);

// An info item a publisher submitted (0x0C06): its record as the title lists carry it, its
// text as the item's body answer gives it back (the body, "\r\n", an 82-byte name entry per
// attachment) and the attachments' data.
struct SimSubmittedInfo {
  INT32 serial = 0;
  std::vector<BYTE> record;  // 256 bytes
  std::string text;
  std::vector<std::string> attachments;
};

// The model of one simulator: the universe, the clock and the days drawn so far.
class CSimMarket {
 public:
  CSimMarket(unsigned seed, INT32 date, CSimSessionClock clock = CSimSessionClock());

  const CSimUniverse& Universe() const { return m_universe; }
  CSimSessionClock& SessionClock() { return m_clock; }
  const CSimSessionClock& SessionClock() const { return m_clock; }

  // The day of a listed security, drawn on first use; null for a key the universe lacks.
  const CSimMarketDay* Day(const StockKey& key);
  // The day whose news stand for the market's own (lists asked without a security): the first
  // Shanghai or Shenzhen share with news items; null when none has any.
  const CSimMarketDay* MarketNewsDay();
  // The day of a listed security found by its code alone (a share first, Shanghai before
  // Shenzhen); null when none.
  const CSimMarketDay* DayOfCode(const std::string& code);
  // The session's moment for that security's sessions now.
  long TradedSeconds(const CSimMarketDay& day) const { return m_clock.TradedSeconds(day.SubType()); }
  // The security's quote and minute path now.
  bool QuoteNow(const StockKey& key, SimQuote& quote);
  std::vector<SimMinute> MinutesNow(const StockKey& key);
  // The security's history (drawn on first use); null for a key the universe lacks.
  const SimHistory* History(const StockKey& key);
  // A past day of the security's history: the last trading day on or before `date`, or with
  // `date` 0 the day `back` trading days before the market's date (1: the history's last
  // day). False for a key the universe lacks, a date before the history's first day or not
  // before the market's date, or `back` outside the history.
  bool PastDay(const StockKey& key, INT32 date, int back, SimPastDay& out);
  // The breadth of an index's exchange at the end of each trading minute of the day (drawn
  // once per exchange); the breadth of minute `minute` (nothing traded: all zero but the
  // number of constituents); the breadth at a moment of the session (of the minute it is in).
  const std::vector<SimBreadth>& DayBreadth(const CSimMarketDay& index);
  SimBreadth BreadthAt(const CSimMarketDay& index, int minute);
  SimBreadth BreadthNow(const CSimMarketDay& index, long tradedSeconds);
  // The items submitted to the info service so far, every publisher's, oldest first.
  std::vector<SimSubmittedInfo>& SubmittedInfo() { return m_submitted; }

  // ---- Trading days (sim/SimNewDay.cpp) ----
  // The trading minutes of the trading date's markets (the longest day of the Shanghai and
  // Shenzhen sub-types): their close ends the simulator's day.
  int DayMinutes() const;
  // The next trading day: every security's last quote of today becomes the newest day of its
  // history and the next day's previous close, the date moves to the next weekday (the
  // calendar's date on the wall clock), each security's day is drawn afresh for it and the
  // session starts again at the open.
  void StartNextDay(CSimSessionClock::Clock::time_point now = CSimSessionClock::Clock::now());
  // The trading days started since the simulator began (0 on its first day).
  int DayNumber() const { return m_dayNumber; }
  // A security's history drawn without keeping it (a whole market's downloads and stores):
  // the walk that ends on the first day's close, then the days traded since. Empty for a
  // key the universe lacks.
  SimHistory DrawHistory(const StockKey& key) const;
  // The date the history's walk was drawn for: the simulator's first trading day.
  INT32 HistoryDate() const { return m_firstUniverse ? m_firstUniverse->Date() : m_universe.Date(); }

 private:
  // Breadth of an index: its constituents now.
  void FillBreadth(const CSimMarketDay& index, SimQuote& quote);

  CSimUniverse m_universe;
  CSimSessionClock m_clock;
  std::map<std::pair<WORD, std::string>, std::unique_ptr<CSimMarketDay>> m_days;
  std::map<std::pair<WORD, std::string>, std::unique_ptr<SimHistory>> m_histories;
  std::map<WORD, std::vector<SimBreadth>> m_breadth;  // by the constituents' type
  std::vector<SimSubmittedInfo> m_submitted;
  int m_dayNumber = 0;
  // The first day's universe, whose closes the histories' walks end on (made on the first
  // change of day), and each security's days traded since, oldest first.
  std::unique_ptr<CSimUniverse> m_firstUniverse;
  std::map<std::pair<WORD, std::string>, std::vector<SimDayBar>> m_pastBars;
};

using ByteBuffer = std::vector<BYTE>;
// Appends a security's entry of a real-time quote packet (0x0201 answers, 0x0A01 and 0x0A03
// pushes): the 32-byte code head and the quote block of its market kind
// (core/tables/RealTimeRecords.h).
void AppendSimQuoteEntry(ByteBuffer& out, const CSimMarketDay& day, const SimQuote& quote);
// The info flag word of a security's quote entries (four characters, '.' for none; 0 for none
// at all): some of the exchanges' shares carry flags.
INT32 SimInfoFlags(const StockKey& key);
// Appends its 32-byte record of the index-strip push (0x0A02).
void AppendSimStripRecord(ByteBuffer& out, const CSimMarketDay& day, const SimQuote& quote);

// The market of a simulator's options: --init-seed (default 1), --init-date (YYYYMMDD, default
// today), --session-clock and --session-start; null with a reason when one is bad.
std::unique_ptr<CSimMarket> ConfigureSimMarket(const SimOptions& options, std::string& error);

// ---- The servers' condition selection (sim/SimSelection.cpp) ----
// The securities that a condition of the installation's condition.ini selects now, from the
// first kSimSelectionScan A shares of each exchange in the list's order (a bound that keeps a
// selection quick to draw; at most kSimSelectionLimit are selected): "涨幅大于5%"
// and "跌幅大于5%" by the change from the previous close, "放量" a volume of more than twice
// the day's average for the minutes traded, "创新高" and "创新低" a last price at the day's
// high above the previous close, or at its low below it. False for a name the servers do not
// know.
constexpr size_t kSimSelectionLimit = 200;
constexpr int kSimSelectionScan = 300;
bool SimSelectByCondition(CSimMarket& market, const std::string& name, std::vector<StockKey>& keys);

// ---- Broker seats in the queues (sim/SimHongKongModel.cpp) ----
// Where a seat stands now in the broker queues of the Hong Kong shares: one entry per security
// and side, with the number of price levels and of queue places the seat holds there.
struct SimSeatPlace {
  StockKey key;
  BYTE side;    // 1 buy, 0 sell
  BYTE levels;
  BYTE count;
};
std::vector<SimSeatPlace> SimSeatPlaces(CSimMarket& market, const char seat[4]);

// ---- Hong Kong (sim/SimHongKongModel.cpp) ----
// The board lot of a Hong Kong security: one of the usual lot sizes, fixed by its code.
INT32 SimHKLotSize(const StockKey& key);
// The brokers of the simulator's broker table: names and a range of 4-digit seat codes each.
struct SimBroker {
  std::string name;    // GBK
  std::string second;  // English
  int firstSeat, lastSeat;
};
const std::vector<SimBroker>& SimBrokers();
// The installation's broker.ini of that table.
std::string SimBrokerIni();
// The installation's hkstatic.dat of the universe's Hong Kong shares and warrants: index and
// records with the board lot, a note, and for a warrant its exercise price, volatility and share,
// for a share the warrants written on it.
std::string SimHKStaticFile(const CSimUniverse& universe);
// One entry of a broker queue: the seat (4 characters), the side (1 buy, 0 sell) and the
// price level (0 the best price, then -1, -2 for bids and 1, 2 for asks).
struct SimQueueEntry {
  char seat[4];
  SHORT side;
  SHORT level;
};
// The broker queues of both sides at a moment of the session: seats of the broker table at
// three levels a side, moving with the traded minute; at most 80 entries.
std::vector<SimQueueEntry> SimBrokerQueue(const CSimMarketDay& day, long tradedSeconds);
// The mean close of the last n days of a history (0 without days), and their highest high and
// lowest low.
INT32 SimAverageClose(const std::vector<SimDayBar>& days, size_t n);
void SimHighLow(const std::vector<SimDayBar>& days, size_t n, INT32& high, INT32& low);
