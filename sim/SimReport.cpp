// The report tables' answers, from the one market model (SimMarketDay.h):
//   0x0201  the quotes of listed keys: the count as requested, an entry (code head and the
//           market's quote block) per non-zero key in order; the key 0x5C00 "XGX" gets the
//           correlation entry
//   0x0203  a page of a list sorted by a column: the listed keys, the members of a named
//           block or every security of a market type, sorted now by the column (missing
//           values last either way), the page from the first index; the whole list's length
//           at offset 18
//   0x0207  the price limits of listed keys: a 32-bit count at offset 16, then per known key a
//           16-byte entry (the key, the limit-up and the limit-down price as floats in price
//           units: the previous close 10% up and down on the price step)
//   0x0202  the masked quotes of a code list, a named block or a market category: per known
//           key the key and one value per bit of the request's two field masks (the block
//           report's mask 0x39 gives 24-byte entries: key, open, latest, volume, amount)
//   0x0509  main-force (kind 100) or order-queue (kind 101) figures of listed keys
// Records as core/tables/RealTimeRecords.h gives them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/tables/RealTimeRecords.h"
#include "core/tables/SmallTables.h"
#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

template <class T>
void PutValue(ByteBuffer& b, size_t at, const T& v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// The answer's head: the request's type, sequence, routing target, requester and key.
RequestHeader AnswerHeader(const RequestHeader& request, SHORT count, WORD option) {
  RequestHeader h = request;
  h.m_cRouting = request.m_cRouting & REQ_ROUTING_TARGET;
  h.m_nCount = count;
  h.m_wOption = option;
  return h;
}

void AppendHeader(ByteBuffer& out, const RequestHeader& h) {
  const size_t at = out.size();
  out.resize(at + sizeof h);
  WriteRequestHeader(h, out.data() + at, sizeof h);
}

StockKey ReportKey(WORD type, const std::string& code) {
  StockKey key{};
  key.Set(type, code.c_str());
  return key;
}

// The A shares of both exchanges whose name ends with the block's name: the trade blocks of
// the universe, as the system-block archive lists them.
std::vector<StockKey> TradeBlockMembers(const CSimUniverse& universe, const std::string& name) {
  std::vector<StockKey> keys;
  if (name.empty()) return keys;
  for (const SimInitMarket& m : universe.Markets())
    for (const SimSubType& sub : m.subTypes) {
      if ((sub.record.m_wType & 0xF0FF) != 0x1001) continue;
      for (const SimSecurity& x : sub.securities)
        if (x.name.size() >= name.size() && x.name.compare(x.name.size() - name.size(), name.size(), name) == 0)
          keys.push_back(ReportKey(sub.record.m_wType, x.code));
    }
  return keys;
}

// Every security of a market type word: the sub-type itself, a whole market for a word whose
// low byte is 0, and for 0x13xx the sub-type on both exchanges.
std::vector<StockKey> MarketMembers(const CSimUniverse& universe, WORD kind) {
  std::vector<StockKey> keys;
  auto matches = [kind](WORD type) {
    if (type == kind) return true;
    if ((kind & 0xFF00) == 0x1300)
      return (type & 0xF000) == 0x1000 && ((type & 0xF00) == 0x100 || (type & 0xF00) == 0x200) &&
             (type & 0xFF) == (kind & 0xFF);
    return (kind & 0xFF) == 0 && (type & 0xFF00) == kind;
  };
  for (const SimInitMarket& m : universe.Markets())
    for (const SimSubType& sub : m.subTypes)
      if (matches(sub.record.m_wType))
        for (const SimSecurity& x : sub.securities) keys.push_back(ReportKey(sub.record.m_wType, x.code));
  return keys;
}

// The correlation of two minute paths of today (0 when either is flat or too short).
double Correlation(const std::vector<SimMinute>& a, const std::vector<SimMinute>& b) {
  const size_t n = std::min(a.size(), b.size());
  if (n < 3) return 0;
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (size_t i = 0; i < n; ++i) {
    const double x = a[i].price, y = b[i].price;
    sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y;
  }
  const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  if (va <= 0 || vb <= 0) return 0;
  return (sab - sa * sb / n) / std::sqrt(va * vb);
}

class CSimReport : public CSimModule {
 public:
  void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers) override {
    m_server = &server;
    handlers[REPORT_QUOTES] = [this](CSimConnection& c, ByteBuffer& r) { AnswerQuotes(c, r); };
    handlers[REPORT_SORTED_PAGE] = [this](CSimConnection& c, ByteBuffer& r) { AnswerSortedPage(c, r); };
    handlers[REPORT_QUEUE] = [this](CSimConnection& c, ByteBuffer& r) { AnswerQueue(c, r); };
    handlers[kBlockQuotesRequest] = [this](CSimConnection& c, ByteBuffer& r) { AnswerBlockQuotes(c, r); };
    handlers[kTradingListRequest] = [this](CSimConnection& c, ByteBuffer& r) { AnswerTradingList(c, r); };
  }

 private:
  // The keys after a request's header: the count's worth, as far as the record holds them.
  std::vector<StockKey> ListedKeys(const ByteBuffer& r, size_t at, int count) {
    std::vector<StockKey> keys;
    const size_t room = r.size() > at ? (r.size() - at) / sizeof(StockKey) : 0;
    if (count < 0 || static_cast<size_t>(count) > room) {
      m_server->Log("report request lists " + std::to_string(count) + " keys, " + std::to_string(room) +
                    " there: the keys there are taken");
      count = static_cast<int>(std::min<size_t>(room, std::max(count, 0)));
    }
    for (int i = 0; i < count; ++i) {
      StockKey key;
      std::memcpy(&key, r.data() + at + i * sizeof key, sizeof key);
      keys.push_back(key);
    }
    return keys;
  }

  bool IsCorrelationKey(const StockKey& key) const {
    return key.m_wMarketType == CORRELATION_MARKET && SimCodeOfKey(key) == CORRELATION_CODE;
  }

  // The correlation entry: today's minute path of gold (COMEX GC) against its partners,
  // each stored x 1000 with 1000 added, at the offsets the terminal reads.
  void AppendCorrelationEntry(ByteBuffer& out) {
    CSimMarket& market = m_server->Market();
    const std::vector<SimMinute> gold = market.MinutesNow(ReportKey(0x5500, "GC"));
    auto with = [&](WORD type, const char* code) {
      return CORRELATION_OFFSET + static_cast<INT32>(std::lround(1000 * Correlation(gold, market.MinutesNow(ReportKey(type, code)))));
    };
    RealTimeCodeHead head{};
    head.m_Key = ReportKey(CORRELATION_MARKET, CORRELATION_CODE);
    ByteBuffer block(sizeof(RealTimeFuturesQuote), 0);
    const INT32 self = CORRELATION_OFFSET + 1000;
    PutValue(block, 0, with(0x5500, "HG"));
    PutValue(block, 4, self);
    PutValue(block, 8, with(0x5400, "CL"));
    PutValue(block, 12, with(0x5500, "SI"));
    PutValue(block, 24, with(0x5500, "SI"));
    PutValue(block, 32, with(0x5500, "HG"));
    PutValue(block, 40, with(0x5130, "SPX"));
    const BYTE* p = reinterpret_cast<const BYTE*>(&head);
    out.insert(out.end(), p, p + sizeof head);
    out.insert(out.end(), block.begin(), block.end());
  }

  void AnswerQuotes(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader request{};
    if (!ReadRequestHeader(r.data(), r.size(), request)) return m_server->Log("quote request shorter than its header");
    ByteBuffer out;
    AppendHeader(out, AnswerHeader(request, request.m_nCount, 0));
    CSimMarket& market = m_server->Market();
    for (const StockKey& key : ListedKeys(r, sizeof request, request.m_nCount)) {
      if (key.IsEmpty()) continue;
      if (IsCorrelationKey(key)) {
        AppendCorrelationEntry(out);
        continue;
      }
      SimQuote quote;
      const CSimMarketDay* day = market.Day(key);
      if (!day || !market.QuoteNow(key, quote)) {
        m_server->Log("quote request names an unknown security " + SimCodeOfKey(key));
        continue;
      }
      AppendSimQuoteEntry(out, *day, quote);
    }
    c.SendRecord(std::move(out));
  }

  static constexpr WORD kBlockQuotesRequest = 0x0202;

  // The 32-bit value of quote slot `slot` (bits of the first mask) of a quote, as the quote
  // record lays it out: open, high, low, latest, volume, amount (a float), then the five bid
  // and five ask levels as price and volume pairs.
  static INT32 MaskedSlot(const SimQuote& q, int slot) {
    switch (slot) {
      case 0: return q.open;
      case 1: return q.high;
      case 2: return q.low;
      case 3: return q.last;
      case 4: return static_cast<INT32>(q.volume);
      case 5: {
        const float amount = static_cast<float>(q.amount);
        INT32 bits;
        std::memcpy(&bits, &amount, sizeof bits);
        return bits;
      }
      default: break;
    }
    if (slot >= 6 && slot < 26) {
      const int k = (slot - 6) / 2;
      const SimBookLevel& level = k < 5 ? q.bid[k] : q.ask[k - 5];
      return (slot - 6) % 2 == 0 ? level.price : static_cast<INT32>(level.volume);
    }
    return 0;
  }
  // The extension slots: reserved, the last trade's volume, outer and inner volume.
  static INT32 MaskedExtension(const SimQuote& q, int slot) {
    switch (slot) {
      case 1: return static_cast<INT32>(q.lastVolume);
      case 2: return static_cast<INT32>(q.outer);
      case 3: return static_cast<INT32>(q.inner);
      default: return 0;
    }
  }

  // The masked quotes of a code list (list kind 0x800: the keys at 32, their number at 30), a
  // block by name (0x400: the name at 36) or a market category (any other list kind, the
  // market's word): per known key the key, then one value per bit of the 28-bit quote mask
  // (at 20) and of the 6-bit extension mask (at 24). The answer repeats the masks at 16 and
  // 20, the records' length at 24, the records from 28. The fields are read at their offsets,
  // whatever size the record states.
  void AnswerBlockQuotes(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader request{};
    if (!ReadRequestHeader(r.data(), r.size(), request) || r.size() < 32)
      return m_server->Log("block quote request shorter than its header");
    DWORD mask = 0, extMask = 0;
    WORD listKind = 0, count = 0;
    std::memcpy(&mask, r.data() + 20, sizeof mask);
    std::memcpy(&extMask, r.data() + 24, sizeof extMask);
    std::memcpy(&listKind, r.data() + 28, sizeof listKind);
    std::memcpy(&count, r.data() + 30, sizeof count);
    mask &= (1u << 28) - 1;
    extMask &= (1u << 6) - 1;
    CSimMarket& market = m_server->Market();
    std::vector<StockKey> keys;
    if (listKind == 0x800) {
      keys = ListedKeys(r, 32, count);
    } else if (listKind == 0x400) {
      char name[33] = {};
      if (r.size() > 36) std::memcpy(name, r.data() + 36, std::min<size_t>(32, r.size() - 36));
      keys = TradeBlockMembers(market.Universe(), name);
    } else {
      keys = MarketMembers(market.Universe(), listKind);
    }
    ByteBuffer entries;
    for (const StockKey& key : keys) {
      SimQuote quote;
      if (key.IsEmpty() || !market.Day(key) || !market.QuoteNow(key, quote)) continue;
      const BYTE* k = reinterpret_cast<const BYTE*>(&key);
      entries.insert(entries.end(), k, k + sizeof key);
      auto put = [&entries](INT32 v) {
        const BYTE* b = reinterpret_cast<const BYTE*>(&v);
        entries.insert(entries.end(), b, b + sizeof v);
      };
      for (int i = 0; i < 28; ++i)
        if (mask & (1u << i)) put(MaskedSlot(quote, i));
      for (int i = 0; i < 6; ++i)
        if (extMask & (1u << i)) put(MaskedExtension(quote, i));
    }
    ByteBuffer out;
    AppendHeader(out, AnswerHeader(request, 0, 0));
    out.resize(28, 0);
    PutValue(out, 16, mask);
    PutValue(out, 20, extMask);
    PutValue(out, 24, static_cast<UINT32>(entries.size()));
    out.insert(out.end(), entries.begin(), entries.end());
    c.SendRecord(std::move(out));
  }

  static constexpr WORD kTradingListRequest = 0x0207;

  // One entry per known key: the key and its two price limits.
  void AnswerTradingList(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader request{};
    if (!ReadRequestHeader(r.data(), r.size(), request)) return m_server->Log("list request shorter than its header");
    CSimMarket& market = m_server->Market();
    ByteBuffer entries;
    INT32 count = 0;
    for (const StockKey& key : ListedKeys(r, sizeof request, request.m_nCount)) {
      SimQuote quote;
      const CSimMarketDay* day = market.Day(key);
      if (key.IsEmpty() || !day || !market.QuoteNow(key, quote)) continue;
      const double step = SimPriceStep(day->SubType());
      const float up = static_cast<float>(std::floor(quote.prevClose * 1.1 / step + 0.5) * step);
      const float down = static_cast<float>(std::floor(quote.prevClose * 0.9 / step + 0.5) * step);
      ByteBuffer entry(16, 0);
      std::memcpy(entry.data(), &key, sizeof key);
      PutValue(entry, 8, up);
      PutValue(entry, 12, down);
      entries.insert(entries.end(), entry.begin(), entry.end());
      ++count;
    }
    ByteBuffer out;
    AppendHeader(out, AnswerHeader(request, 0, 0));
    PutValue(out, 16, count);  // the count is 32 bits here
    out.insert(out.end(), entries.begin(), entries.end());
    c.SendRecord(std::move(out));
  }

  // The value a column sorts by now; NaN when the security has none.
  double SortValue(int column, const CSimMarketDay& day, const SimQuote& q, float listed) const {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    const double prev = q.prevClose;
    // The book's levels as the quote record holds them: the price and the volume of the five
    // bid levels, then of the five ask levels.
    const auto level = [&q](int word) -> double {
      const SimBookLevel& l = word < 10 ? q.bid[word / 2] : q.ask[(word - 10) / 2];
      return word % 2 ? double(l.volume) : double(l.price);
    };
    const int bookWord = GetQuoteFieldIndex(column) - 6;
    if (bookWord >= 0 && bookWord < 20) {
      const double value = level(bookWord);
      return value > 0 ? value : none;
    }
    double bids = 0, asks = 0;
    for (int k = 0; k < 5; ++k) bids += q.bid[k].volume, asks += q.ask[k].volume;
    switch (column) {
      case 10057: return prev > 0 && q.trades ? (q.last - prev) / prev : none;
      case 10050: return q.trades ? q.last - prev : none;
      case 10049: return q.trades ? q.last : none;
      case 10048: return q.open ? q.open : none;
      case 10053: return q.high ? q.high : none;
      case 10054: return q.low ? q.low : none;
      case 10059: return prev;
      case 10051: return q.volume;
      case 10067: return q.amount;
      case 10052: return q.trades ? q.lastVolume : none;
      case 10069: return q.volume ? q.amount / q.volume : none;
      case 10065:
      case 10066: return 0;
      case 10070: return prev > 0 && q.trades ? (q.high - q.low) / prev : none;
      case 10060: {
        const double average = day.Security().volume;
        const double elapsed = (q.minute + 1.0) / std::max(1, day.TradingMinutes());
        return average > 0 ? q.volume / (average * elapsed) : none;
      }
      case 10071: return bids + asks > 0 ? (bids - asks) / (bids + asks) : none;
      case 10072: return q.trades ? bids - asks : none;
      case 10122: return listed > 0 ? q.volume / double(listed) : none;
      case 10124: return listed > 0 && q.trades ? q.last / double(listed) : none;
      default: return none;
    }
  }

  void AnswerSortedPage(CSimConnection& c, const ByteBuffer& r) {
    if (r.size() < sizeof(SortPageRequestHead)) return m_server->Log("sorted-page request shorter than its head");
    SortPageRequestHead head;
    std::memcpy(&head, r.data(), sizeof head);
    CSimMarket& market = m_server->Market();
    std::vector<StockKey> keys;
    size_t floatsAt = sizeof head;
    if (head.kind == SORT_KIND_LIST) {
      keys = ListedKeys(r, sizeof head, head.listCount);
      floatsAt += keys.size() * sizeof(StockKey);
    } else if (head.kind == SORT_KIND_BLOCK) {
      SortBlockName block{};
      std::memcpy(&block, r.data() + sizeof head, std::min(sizeof block, r.size() - sizeof head));
      keys = TradeBlockMembers(market.Universe(), std::string(block.name, strnlen(block.name, sizeof block.name)));
      floatsAt += sizeof block;
    } else {
      keys = MarketMembers(market.Universe(), head.kind);
    }
    // The floats the terminal sends for turnover and price/earnings, one per listed key.
    std::vector<float> floats(keys.size(), 0.0f);
    if (head.column == 10122 || head.column == 10124)
      for (size_t i = 0; i < keys.size() && i < head.listCount && floatsAt + 4 * (i + 1) <= r.size(); ++i)
        std::memcpy(&floats[i], r.data() + floatsAt + 4 * i, 4);

    struct Row {
      StockKey key;
      const CSimMarketDay* day;
      SimQuote quote;
      double value;
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < keys.size(); ++i) {
      const CSimMarketDay* day = keys[i].IsEmpty() ? nullptr : market.Day(keys[i]);
      if (!day) continue;
      Row row{keys[i], day, {}, 0};
      market.QuoteNow(keys[i], row.quote);
      row.value = SortValue(head.column, *day, row.quote, floats[i]);
      rows.push_back(row);
    }
    const bool descending = head.descending != 0;
    std::stable_sort(rows.begin(), rows.end(), [descending](const Row& a, const Row& b) {
      if (std::isnan(a.value) || std::isnan(b.value)) return !std::isnan(a.value) && std::isnan(b.value);
      return descending ? a.value > b.value : a.value < b.value;
    });
    const size_t first = std::min<size_t>(head.first, rows.size());
    const size_t last = std::min<size_t>(first + head.pageSize, rows.size());
    ByteBuffer out;
    RequestHeader h = AnswerHeader(head.header, static_cast<SHORT>(last - first),
                                   static_cast<WORD>(std::min<size_t>(rows.size(), 0x7FFF)));
    if (first < last) h.m_Key = rows[first].key;
    AppendHeader(out, h);
    for (size_t i = first; i < last; ++i) AppendSimQuoteEntry(out, *rows[i].day, rows[i].quote);
    c.SendRecord(std::move(out));
  }

  void AnswerQueue(CSimConnection& c, const ByteBuffer& r) {
    RequestHeader request{};
    if (!ReadRequestHeader(r.data(), r.size(), request)) return m_server->Log("queue request shorter than its header");
    const WORD kind = request.m_wOption;
    if (kind != QUEUE_KIND_MAIN_FORCE && kind != QUEUE_KIND_ORDERS)
      return m_server->Log("queue request of kind " + std::to_string(kind) + ": only 100 and 101 are served");
    CSimMarket& market = m_server->Market();
    ByteBuffer records;
    INT32 count = 0;
    for (const StockKey& key : ListedKeys(r, sizeof request, request.m_nCount)) {
      SimQuote q;
      if (key.IsEmpty() || !market.Day(key) || !market.QuoteNow(key, q)) continue;
      const double volume = std::max<double>(1, q.volume);
      if (kind == QUEUE_KIND_MAIN_FORCE) {
        // Net active buying as a share of the volume, and the two sides in hundreds.
        QueueMainForceRecord rec{key, {static_cast<INT32>(std::lround((double(q.outer) - q.inner) * 10000 / volume)),
                                       static_cast<INT32>(q.outer / 100), static_cast<INT32>(q.inner / 100)}};
        const BYTE* p = reinterpret_cast<const BYTE*>(&rec);
        records.insert(records.end(), p, p + sizeof rec);
      } else {
        // The book's first levels against each other, in hands.
        QueueOrdersRecord rec{key, {}};
        for (int k = 0; k < 5; ++k)
          rec.values[k] = static_cast<SHORT>(std::clamp<long>((long(q.bid[k].volume) - long(q.ask[k].volume)) / 100,
                                                              -32768, 32767));
        const BYTE* p = reinterpret_cast<const BYTE*>(&rec);
        records.insert(records.end(), p, p + sizeof rec);
      }
      ++count;
    }
    ByteBuffer out;
    AppendHeader(out, AnswerHeader(request, static_cast<SHORT>(kind), 0));
    out.resize(out.size() + 4);
    PutValue(out, sizeof(RequestHeader), count);
    out.insert(out.end(), records.begin(), records.end());
    c.SendRecord(std::move(out));
  }

  CSimServer* m_server = nullptr;
};

}  // namespace

QUELBO_SIM_MODULE(CSimReport);
