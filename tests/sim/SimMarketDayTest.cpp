#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "SimClient.h"
#include "SimProcess.h"
#include "chartlib/data/RequestBundle.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketType.h"
#include "core/tables/RealTimeRecords.h"
#include "sim/SimMarketDay.h"

namespace {

constexpr INT32 kDate = 20261211;

StockKey Key(WORD type, const char* code) {
  StockKey k{};
  k.Set(type, code);
  return k;
}

// The first security of a sub-type in the universe of seed 1.
StockKey FirstOf(const CSimUniverse& u, WORD type) {
  for (const StockKey& k : u.AllKeys())
    if (k.m_wMarketType == type) return k;
  return StockKey{};
}

TEST(SimMarketDay, SameSeedAndKeySameDayAndTheQuoteAgreesWithTheMinutes) {
  CSimMarket a(1, kDate), b(1, kDate), other(2, kDate);
  const StockKey share = FirstOf(a.Universe(), 0x1101);
  ASSERT_NE(0, share.m_wMarketType);
  const CSimMarketDay* day = a.Day(share);
  ASSERT_NE(nullptr, day);
  ASSERT_EQ(240, day->TradingMinutes());
  const auto& ticks = day->Ticks();
  ASSERT_FALSE(ticks.empty());
  const auto& again = b.Day(share)->Ticks();
  ASSERT_EQ(ticks.size(), again.size());
  EXPECT_TRUE(std::equal(ticks.begin(), ticks.end(), again.begin(), [](const SimTick& x, const SimTick& y) {
    return x.second == y.second && x.price == y.price && x.volume == y.volume && x.buy == y.buy;
  }));
  // Another seed gives other securities and another day.
  const StockKey otherShare = FirstOf(other.Universe(), 0x1101);
  EXPECT_FALSE(otherShare.m_wMarketType == share.m_wMarketType &&
               !std::memcmp(otherShare.m_szCode, share.m_szCode, 6) &&
               other.Day(otherShare)->Ticks().size() == ticks.size());

  const INT32 step = SimPriceStep(day->SubType());
  EXPECT_EQ(10, step);  // a price unit of 1000 with two decimals
  for (long at : {0L, 1L, 1800L, 1801L, 7200L, 240L * 60}) {
    const SimQuote q = day->QuoteAt(at);
    const std::vector<SimMinute> minutes = day->Minutes(at);
    EXPECT_EQ(static_cast<size_t>((at + 59) / 60), minutes.size()) << at;
    UINT64 volume = 0;
    for (const SimMinute& m : minutes) volume += m.volume;
    EXPECT_EQ(q.volume, volume) << at;
    EXPECT_EQ(q.prevClose, day->Security().close);
    if (at == 0) {
      EXPECT_EQ(0, q.trades);
    }
    if (q.trades == 0) {  // before the first trade of the day
      EXPECT_LT(at, 60);
      EXPECT_EQ(0, q.open);
      EXPECT_EQ(q.prevClose, q.last);
      continue;
    }
    ASSERT_GT(q.trades, 0) << at;
    EXPECT_EQ(minutes.back().price, q.last) << at;
    EXPECT_LE(q.low, q.last);
    EXPECT_GE(q.high, q.last);
    EXPECT_GE(q.high, q.open);
    EXPECT_EQ(q.volume, q.outer + q.inner);
    EXPECT_EQ(0, q.last % step);
    // A shares move at most ten per cent from the previous close.
    EXPECT_LE(std::abs(q.high - q.prevClose), q.prevClose / 10 + step);
    EXPECT_LE(std::abs(q.low - q.prevClose), q.prevClose / 10 + step);
    EXPECT_LT(q.minute * 60 + q.second, at);
    EXPECT_LT(q.bid[0].price, q.ask[0].price);
    for (int k = 1; k < 5; ++k) {
      EXPECT_EQ(q.bid[k - 1].price - step, q.bid[k].price);
      EXPECT_EQ(q.ask[k - 1].price + step, q.ask[k].price);
      EXPECT_GT(q.ask[k].volume, 0u);
    }
    for (const SimMinute& m : minutes) EXPECT_GT(m.average, 0);
  }
  // Nothing changes after the close.
  EXPECT_EQ(day->TicksDone(240L * 60), day->TicksDone(100000));
  EXPECT_EQ(static_cast<int>(ticks.size()), day->TicksDone(240L * 60));
}

TEST(SimMarketDay, KindsOfSecuritiesAndUnknownKeys) {
  // An hour traded, on a clock too slow to move while the test runs.
  CSimMarket market(1, kDate, CSimSessionClock(CSimSessionClock::kPaced, 1e-9, 60));
  SimQuote q;
  EXPECT_FALSE(market.QuoteNow(Key(0x1101, "999999"), q));
  EXPECT_EQ(nullptr, market.Day(Key(0x1100, "NOPE")));

  // The Shanghai composite: an index whose breadth is that of its exchange's shares.
  ASSERT_TRUE(market.QuoteNow(Key(0x1100, "1A0001"), q));
  EXPECT_TRUE(market.Day(Key(0x1100, "1A0001"))->IsIndex());
  EXPECT_EQ(kSimIndexConstituents, q.constituents);
  EXPECT_LE(q.rising + q.falling, q.constituents);
  const SimBreadth b = market.BreadthNow(*market.Day(Key(0x1100, "1A0001")), 3600);
  EXPECT_EQ(b.rising, q.rising);
  EXPECT_EQ(b.falling, q.falling);
  EXPECT_EQ(b.adl, q.adl);

  // A futures contract carries open interest; forex has no hands but a book.
  const StockKey contract = FirstOf(market.Universe(), 0x4200);
  ASSERT_TRUE(market.QuoteNow(contract, q));
  EXPECT_GT(q.openInterest, 0);
  EXPECT_TRUE(market.Day(contract)->HasOpenInterest());
  ASSERT_TRUE(market.QuoteNow(Key(0x8100, "EURUSD"), q));
  EXPECT_EQ(0, q.openInterest);
  EXPECT_LT(q.bid[0].price, q.ask[0].price);

  // The entries of a quote packet have the sizes the terminal reads by market kind.
  struct Case {
    StockKey key;
    size_t size;
  } cases[] = {
      {Key(0x1100, "1A0001"), 32 + 80},
      {FirstOf(market.Universe(), 0x1101), 32 + 112},
      {FirstOf(market.Universe(), 0x2100), 32 + 108},
      {contract, 32 + 96},
      {Key(0x8100, "EURUSD"), 32 + 24},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(market.QuoteNow(c.key, q)) << SimCodeOfKey(c.key);
    ByteBuffer entry, strip;
    AppendSimQuoteEntry(entry, *market.Day(c.key), q);
    AppendSimStripRecord(strip, *market.Day(c.key), q);
    EXPECT_EQ(c.size, entry.size()) << SimCodeOfKey(c.key);
    EXPECT_EQ(32u, strip.size());
    RealTimeCodeHead head;
    std::memcpy(&head, entry.data(), sizeof head);
    EXPECT_EQ(0, std::memcmp(&head.m_Key, &c.key, sizeof c.key));
    if (c.size == 32 + 96) {
      // A futures head carries the positions opened and closed today instead: together the
      // day's volume.
      EXPECT_EQ((INT64)q.volume, (INT64)head.m_lTrades + head.m_lFlags) << SimCodeOfKey(c.key);
    } else {
      EXPECT_EQ(q.trades, head.m_lTrades);
    }
    INT32 last;
    std::memcpy(&last, entry.data() + 32 + 12, 4);  // the last price of every form
    EXPECT_EQ(q.last, last) << SimCodeOfKey(c.key);
  }
}

TEST(SimMarketDay, IndexBreadthCountsTheExchangesShares) {
  CSimMarket market(1, kDate);
  const CSimMarketDay* index = market.Day(Key(0x1200, "2A01"));
  ASSERT_TRUE(index);
  const std::vector<SimBreadth>& day = market.DayBreadth(*index);
  ASSERT_EQ((size_t)index->TradingMinutes(), day.size());
  // Minute 30 from the shares' own days: up and down from their previous closes, the mean change.
  const int m = 30;
  int rising = 0, falling = 0, count = 0;
  double change = 0;
  for (const StockKey& k : market.Universe().AllKeys()) {
    if (k.m_wMarketType != 0x1201 || count == kSimIndexConstituents) continue;
    const SimQuote q = market.Day(k)->QuoteAt((m + 1) * 60L);
    rising += q.last > q.prevClose;
    falling += q.last < q.prevClose;
    change += double(q.last - q.prevClose) / q.prevClose;
    ++count;
  }
  EXPECT_EQ(count, day[m].constituents);
  EXPECT_EQ(rising, day[m].rising);
  EXPECT_EQ(falling, day[m].falling);
  EXPECT_NEAR(change / count * 10000, day[m].lead, 1);
  EXPECT_GE(day[m].buy, day[m - 1].buy);  // cumulative
  // Before the open nothing has traded.
  const SimBreadth none = market.BreadthNow(*index, 0);
  EXPECT_EQ(0, none.rising + none.falling + none.adl);
  EXPECT_EQ(count, none.constituents);
}

TEST(SimMarketDay, EveryStockHasShareCapitalAndIndicesNone) {
  CSimMarket market(1, kDate);
  const CSimUniverse& universe = market.Universe();
  int stocks = 0;
  for (const StockKey& key : universe.AllKeys()) {
    CSimUniverse::Listing listing;
    ASSERT_TRUE(universe.Find(key, listing));
    const SimShareCapital capital = SimShareCapitalOf(universe.Seed(), key, listing);
    if (IsStockIndexType(key.m_wMarketType)) {
      EXPECT_EQ(0, capital.total) << SimCodeOfKey(key);
      continue;
    }
    ++stocks;
    // Tradable shares in ten thousands turn over a few per cent a day at the usual volume.
    EXPECT_GT(capital.tradable, 0) << SimCodeOfKey(key);
    EXPECT_GE(capital.total, capital.tradable) << SimCodeOfKey(key);
    const double turnover = listing.security->volume / (capital.tradable * 10000.0);
    EXPECT_LE(turnover, 0.05 + 1e-6) << SimCodeOfKey(key);
  }
  EXPECT_GT(stocks, 100);
  // One seed, one table: the same answer twice.
  const StockKey first = FirstOf(universe, 0x1101);
  CSimUniverse::Listing listing;
  ASSERT_TRUE(universe.Find(first, listing));
  EXPECT_EQ(SimShareCapitalOf(1, first, listing).total, SimShareCapitalOf(1, first, listing).total);
}

TEST(SimMarketDay, RatesIndexesAndCommoditiesStartNearTheirLevels) {
  const CSimUniverse universe(1, kDate);
  const struct {
    WORD type;
    const char* code;
    double lo, hi;
  } cases[] = {
      {0x8100, "USDJPY", 140, 160}, {0x8100, "EURUSD", 1.0, 1.15}, {0x8100, "USDHKD", 7.5, 8.1},
      {0x8200, "EURGBP", 0.8, 0.9}, {0x5130, "DJI", 40000, 44000}, {0x2300, "HSI", 19000, 21000},
      {0x5400, "CL", 65, 80},       {0x5500, "GC", 2400, 2800},
  };
  for (const auto& c : cases) {
    CSimUniverse::Listing listing;
    ASSERT_TRUE(universe.Find(Key(c.type, c.code), listing)) << c.code;
    const double level = listing.security->close / double(listing.subType->record.m_nPriceUnit);
    EXPECT_GE(level, c.lo) << c.code;
    EXPECT_LE(level, c.hi) << c.code;
  }
}

TEST(SimSessionClock, PaceAndWall) {
  using C = CSimSessionClock;
  struct ParseCase {
    const char* text;
    bool ok;
    C::Mode mode;
    double factor;
  } parses[] = {
      {"", true, C::kPaced, 1.0 / 30}, {"default", true, C::kPaced, 1.0 / 30}, {"fast", true, C::kPaced, 1},
      {"wall", true, C::kWall, 1}, {"60", true, C::kPaced, 60}, {"0.5", true, C::kPaced, 0.5},
      {"0", false, C::kPaced, 1}, {"-3", false, C::kPaced, 1}, {"soon", false, C::kPaced, 1},
      {"10x", false, C::kPaced, 1},
  };
  for (const ParseCase& p : parses) {
    C::Mode mode = p.mode == C::kPaced ? C::kWall : C::kPaced;
    double factor = 0;
    EXPECT_EQ(p.ok, C::Parse(p.text, mode, factor)) << p.text;
    if (p.ok) {
      EXPECT_EQ(p.mode, mode) << p.text;
      EXPECT_DOUBLE_EQ(p.factor, factor) << p.text;
    }
  }

  MarketSubType stocks{};
  stocks.m_Periods[0] = {570, 690};
  stocks.m_Periods[1] = {780, 900};
  ASSERT_EQ(240, SimTradingMinutes(stocks));
  const auto t0 = C::Clock::now();
  const C paced(C::kPaced, 1.0, 30, t0);
  EXPECT_EQ(1800, paced.TradedSeconds(stocks, t0));
  EXPECT_EQ(1800 + 60, paced.TradedSeconds(stocks, t0 + std::chrono::seconds(2)));  // a minute every 2 s
  EXPECT_EQ(240 * 60, paced.TradedSeconds(stocks, t0 + std::chrono::hours(1)));     // the day is over
  // The default pace is the wall clock's: a trading minute a minute.
  const C real(C::kPaced, 1.0 / 30, 30, t0);
  EXPECT_EQ(1800 + 60, real.TradedSeconds(stocks, t0 + std::chrono::minutes(1)));
  const C fast(C::kPaced, 60.0, 0, t0);
  EXPECT_EQ(1800, fast.TradedSeconds(stocks, t0 + std::chrono::seconds(1)));
  // More minutes at the start than the sessions have: the whole day, from the start on.
  const C over(C::kPaced, 1.0, 24 * 60, t0);
  EXPECT_EQ(240 * 60, over.TradedSeconds(stocks, t0));
  const C wall(C::kWall);
  const long w = wall.TradedSeconds(stocks);
  EXPECT_GE(w, 0);
  EXPECT_LE(w, 240 * 60);
}

// ---- The pushes, against the simulator ----------------------------------------------------

ByteBuffer Subscription(WORD type, const std::vector<StockKey>& keys, BYTE sequence = 7, INT32 requester = 4242) {
  RequestHeader h{};
  h.m_wType = type;
  h.m_cSequence = sequence;
  h.m_cRouting = 1 << 2;
  h.m_lRequester = requester;
  h.m_nCount = static_cast<SHORT>(keys.size());
  ByteBuffer r(sizeof h);
  std::memcpy(r.data(), &h, sizeof h);
  for (const StockKey& k : keys) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&k);
    r.insert(r.end(), p, p + sizeof k);
  }
  r.resize(r.size() + 8);  // the code list's closing zero key
  return r;
}

// Reads records until one of the type comes (other records are skipped).
bool ReadPush(SimClient& client, WORD type, ByteBuffer& record, int timeoutMs = 3000) {
  while (client.ReadInflated(record, timeoutMs))
    if (record.size() >= 20 && (record[0] | record[1] << 8) == type) return true;
  return false;
}

struct PushEntry {
  std::string code;
  INT32 last;
  INT32 trades;
};

std::vector<PushEntry> QuoteEntries(const ByteBuffer& r) {
  std::vector<PushEntry> out;
  RequestHeader h;
  std::memcpy(&h, r.data(), sizeof h);
  size_t at = sizeof h;
  for (int i = 0; i < h.m_nCount && at + 32 <= r.size(); ++i) {
    RealTimeCodeHead head;
    std::memcpy(&head, r.data() + at, sizeof head);
    INT32 last = 0;
    std::memcpy(&last, r.data() + at + 32 + 12, 4);
    out.push_back({SimCodeOfKey(head.m_Key), last, head.m_lTrades});
    at += 32 + (head.m_Key.m_wMarketType >= 0x8000 ? 24 : (head.m_Key.m_wMarketType & 0xF) == 0 ? 80 : 112);
  }
  EXPECT_EQ(r.size(), at);
  return out;
}

TEST(SimPush, SubscribedSecuritiesArePushedAsTheSessionMoves) {
  SimProcess sim({"--session-clock", "10", "--session-start", "10", "--push-interval", "150", "--init-date", "20261211"});
  ASSERT_GT(sim.Port(), 0);
  SimClient client(sim.Port());
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer r;
  ASSERT_TRUE(client.Read(r));  // the login answer

  CSimMarket model(1, 20261211);
  const StockKey share = FirstOf(model.Universe(), 0x1101);
  const StockKey composite = Key(0x1100, "1A0001");
  // A code list in a bundle, as the pages send it; an unknown code is left out.
  const ByteBuffer list = Subscription(0x0A01, {composite, share, Key(0x1101, "ZZZZZZ")});
  RequestHeader bundle{};
  bundle.m_wType = 0x8FFE;
  bundle.m_nCount = 1;
  ByteBuffer b(sizeof bundle);
  std::memcpy(b.data(), &bundle, sizeof bundle);
  b.resize(18);  // the part lengths stand over the option field
  b.push_back(BYTE(list.size())), b.push_back(BYTE(list.size() >> 8));
  b.insert(b.end(), list.begin(), list.end());
  ASSERT_TRUE(client.Send(b));

  // At once: both securities, with the subscription's sequence and requester.
  ASSERT_TRUE(ReadPush(client, 0x0A01, r));
  RequestHeader h;
  std::memcpy(&h, r.data(), sizeof h);
  EXPECT_EQ(7, h.m_cSequence);
  EXPECT_EQ(4242, h.m_lRequester);
  std::vector<PushEntry> first = QuoteEntries(r);
  ASSERT_EQ(2u, first.size());
  EXPECT_EQ("1A0001", first[0].code);
  EXPECT_EQ(SimCodeOfKey(share), first[1].code);
  EXPECT_GT(first[0].trades, 0);

  // Later pushes carry what changed; the trades only grow while the session runs.
  ASSERT_TRUE(ReadPush(client, 0x0A01, r));
  const std::vector<PushEntry> later = QuoteEntries(r);
  ASSERT_FALSE(later.empty());
  for (const PushEntry& e : later) {
    const auto was = std::find_if(first.begin(), first.end(), [&](const PushEntry& f) { return f.code == e.code; });
    ASSERT_NE(first.end(), was);
    EXPECT_GT(e.trades, was->trades) << e.code;
  }

  // The index strip's form: 32-byte records.
  ASSERT_TRUE(client.Send(Subscription(0x0A02, {composite, Key(0x1200, "2A01")}, 3, 0)));
  ASSERT_TRUE(ReadPush(client, 0x0A02, r));
  std::memcpy(&h, r.data(), sizeof h);
  ASSERT_EQ(2, h.m_nCount);
  ASSERT_EQ(20u + 2 * sizeof(PushStripRecord), r.size());
  PushStripRecord strip;
  std::memcpy(&strip, r.data() + 20, sizeof strip);
  EXPECT_EQ("1A0001", SimCodeOfKey(strip.m_Key));
  EXPECT_GT(strip.m_lLast, 0);
  // Breadth: rising and falling within all constituents, buying and selling force in per
  // mille, the change in hundredths of a per cent as the price says.
  EXPECT_GT(strip.m_nWords[5], 0);
  EXPECT_LE(strip.m_nWords[0] + strip.m_nWords[1], strip.m_nWords[5]);
  EXPECT_NEAR(1000, strip.m_nWords[2] + strip.m_nWords[3], 2);
  const INT32 prevClose = model.Day(composite)->QuoteAt(0).prevClose;
  if (strip.m_nWords[4] > 0) {
    EXPECT_GT(strip.m_lLast, prevClose);
  }
  if (strip.m_nWords[4] < 0) {
    EXPECT_LT(strip.m_lLast, prevClose);
  }

  // An empty list ends the 0x0A01 pushes; the strip goes on. A round already on its way
  // (0x0A01 then 0x0A02) may still come first.
  ASSERT_TRUE(client.Send(Subscription(0x0A01, {})));
  ASSERT_TRUE(ReadPush(client, 0x0A02, r));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(client.ReadAsked(r));
    EXPECT_EQ(0x0A02, r[0] | r[1] << 8);
  }
}

TEST(SimPush, BadOptionsAreRefused) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--session-clock", "soon"},
                                        std::vector<std::string>{"--session-start", "-1"},
                                        std::vector<std::string>{"--push-interval", "0"},
                                        std::vector<std::string>{"--next-day", "-1"},
                                        std::vector<std::string>{"--next-day", "soon"}}) {
    SimProcess sim(args);
    EXPECT_EQ(0, sim.Port()) << args[0];
  }
}

}  // namespace

namespace {

TEST(SimMarketDay, ProfileAndNewsTextsNameTheSecurity) {
  CSimMarket market(1, kDate);
  const StockKey share = FirstOf(market.Universe(), 0x1101);
  const CSimMarketDay* day = market.Day(share);
  ASSERT_NE(day, nullptr);
  const std::string code(share.m_szCode, strnlen(share.m_szCode, 6));
  const auto sections = day->ProfileSections();
  ASSERT_GE(sections.size(), 2u);
  EXPECT_NE(std::string::npos, sections[0].text.find(code));
  EXPECT_TRUE(std::any_of(sections.begin(), sections.end(), [](const auto& s) { return s.text.rfind("<P>", 0) == 0; }));
  EXPECT_TRUE(std::any_of(sections.begin(), sections.end(), [](const auto& s) { return s.big5; }));
  const auto items = day->InfoItems();
  for (size_t i = 0; i < items.size(); ++i) EXPECT_NE(std::string::npos, day->InfoItemText(i).find(items[i].title));
  EXPECT_EQ("", day->InfoItemText(items.size()));
}

}  // namespace
