/*
 * Turns a security's quote, extra and finance records into the value of a field id, and tells
 * which quote fields a list of ids needs requested. Both halves go by the same ids, so a formula
 * that reads the quote or the extra record needs a matching row in the need table. Finance ids are
 * answered first and need no quote; quote ids pass the shared checks, then the depth levels, then
 * the switch.
 */
#include "chartlib/data/ReportFieldValue.h"

#include <cmath>
#include <iterator>

#include "core/tables/FinanceData.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"

namespace {

// Both ends of the range count. The two words hold QUOTE_NEED and QUOTE_EXTRA bits: 0x2AAAA80 of
// id 10071 is the ten bid and ask volumes without QUOTE_NEED_HAND, because shares per hand cancel
// out in a ratio.
struct FieldNeed {
  int first, last;  // a range of ids
  DWORD flags;
  DWORD extra;
};

// The quote fields each id needs.
constexpr FieldNeed kFieldNeeds[] = {
    {10048, 10048, 0x1, 0},
    {10049, 10050, 0x8, 0},
    {10051, 10051, 0x4000010, 0},
    {10052, 10052, 0x4000000, QUOTE_EXTRA_CUR_VOLUME},
    {10053, 10053, 0x2, 0},
    {10054, 10054, 0x4, 0},
    {10055, 10055, 0x40, 0},
    {10056, 10056, 0x10000, 0},
    {10057, 10057, 0x8, 0},
    {10060, 10060, 0x10, 0},
    {10061, 10061, 0x40, 0},
    {10062, 10062, 0x4000080, 0},
    {10063, 10063, 0x10000, 0},
    {10064, 10064, 0x4020000, 0},
    {10065, 10065, 0x4000000, QUOTE_EXTRA_INNER},
    {10066, 10066, 0x4000000, QUOTE_EXTRA_OUTER},
    {10067, 10067, 0x20, 0},
    {10069, 10069, 0x30, 0},
    {10070, 10070, 0x6, 0},
    {10071, 10071, 0x2AAAA80, 0},
    {10072, 10072, 0x6AAAA80, 0},
    {10102, 10102, 0x40, 0},
    {10103, 10103, 0x4000080, 0},
    {10104, 10104, 0x100, 0},
    {10105, 10105, 0x4000200, 0},
    {10106, 10106, 0x400, 0},
    {10107, 10107, 0x4000800, 0},
    {10108, 10108, 0x1000, 0},
    {10109, 10109, 0x4002000, 0},
    {10110, 10110, 0x4000, 0},
    {10111, 10111, 0x4008000, 0},
    {10112, 10112, 0x10000, 0},
    {10113, 10113, 0x4020000, 0},
    {10114, 10114, 0x40000, 0},
    {10115, 10115, 0x4080000, 0},
    {10116, 10116, 0x100000, 0},
    {10117, 10117, 0x4200000, 0},
    {10118, 10118, 0x400000, 0},
    {10119, 10119, 0x4800000, 0},
    {10120, 10120, 0x1000000, 0},
    {10121, 10121, 0x6000000, 0},
    {10122, 10122, 0x10, 0},
    {10124, 10124, 0x8, 0},
};

bool Invalid(double value) { return value == FINANCE_INVALID_VALUE; }

// A missing record and the invalid marker both come out as 0, so the caller cannot tell them from
// a real zero.
double FinanceFieldValue(const StockRecord& stock, int id) {
  const FinanceRecord* record = GetFinanceData(&stock.m_Key);
  if (!record) return 0;
  const bool circulating = id == FINANCE_B_SHARES || id == FINANCE_TRADABLE_A_SHARES;
  const double value = circulating ? GetCirculatingShares(record, &stock.m_Key) : GetFinanceValue(record, id);
  if (Invalid(value)) return 0;
  // Only the two circulating-share ids are scaled: 250000 becomes 2500.
  return circulating ? value * 0.01 : value;
}

// The level of a price or volume id of the second to fifth bid or ask: {side, level, volume}.
bool DepthField(int id, bool& ask, int& level, bool& volume) {
  if (id >= 10104 && id <= 10111) {
    ask = false;
    // Integer division pairs the ids, price on the even one and volume on the odd: 10107 gives 1 +
    // 3 / 2 = 2, the third bid, as a volume.
    level = 1 + (id - 10104) / 2;
  } else if (id >= 10114 && id <= 10121) {
    ask = true;
    level = 1 + (id - 10114) / 2;
  } else {
    return false;
  }
  volume = (id % 2) == 1;
  return true;
}

}  // namespace

int MapFieldsToDataFlags(DWORD* flags, DWORD* extraFlags, const int* fieldIds) {
  DWORD need = 0, extra = 0;
  for (const int* id = fieldIds; id && *id; ++id)
    for (const FieldNeed& row : kFieldNeeds)
      if (*id >= row.first && *id <= row.last) {
        // Needs add up over the list: 10050 and 10052 together give 0x4000008 and extra 2. An id
        // without a row adds nothing.
        need |= row.flags;
        extra |= row.extra;
      }
  if (flags) *flags = need;
  if (extraFlags) *extraFlags = extra;
  return need || extra ? 1 : 0;
}

double GetReportFieldValue(const ReportQuoteData* quote, const ReportQuoteExtra* extra, const StockRecord* stock,
                           int priceUnit, int fieldId) {
  if (!stock) return 0;
  // Id 11171 lies between the two ranges and ends as 0 at the next check.
  if ((fieldId >= 11151 && fieldId <= 11170) || (fieldId >= 11172 && fieldId <= 11221))
    return FinanceFieldValue(*stock, fieldId);
  if (fieldId < 10048 || fieldId > 10124 || !quote || !extra || priceUnit == 0) return 0;

  const double a = priceUnit;
  const double previous = stock->m_lPrevClose;
  const double last = quote->m_lLast;
  const double volume = quote->m_dwTotalVolume;
  int hand = GetSharesPerHand(&stock->m_Key, quote->m_nHandValue);
  // The hand size is a divisor below, so it must not be zero.
  if (hand <= 0) hand = 1;
  const double h = hand;
  // Sums in double cannot wrap as 32-bit volumes would, and the bid-ask difference may go
  // negative.
  double bids = 0, asks = 0;
  for (int i = 0; i < 5; ++i) {
    bids += quote->m_Bid[i].m_dwVolume;
    asks += quote->m_Ask[i].m_dwVolume;
  }

  bool ask = false, depthVolume = false;
  int level = 0;
  // Levels count from 0 here; the best bid and ask are left to the switch.
  if (DepthField(fieldId, ask, level, depthVolume)) {
    const ReportPriceVolume& pair = ask ? quote->m_Ask[level] : quote->m_Bid[level];
    return depthVolume ? pair.m_dwVolume / h : pair.m_lPrice / a;
  }

  switch (fieldId) {
    case 10048:
      return quote->m_lOpen / a;
    case 10049:
      return last / a;
    case 10050:
      // Without a last price the change is 0, not a fall by the whole previous close.
      return last != 0 ? (last - previous) / a : 0;
    case 10051:
      return volume / h;
    case 10052:
      return extra->m_dwCurVolume / h;
    case 10053:
      return quote->m_lHigh / a;
    case 10054:
      return quote->m_lLow / a;
    case 10055:
    case 10061:
    case 10102:
      return quote->m_Bid[0].m_lPrice / a;
    case 10056:
    case 10063:
    case 10112:
      return quote->m_Ask[0].m_lPrice / a;
    case 10057:
      return previous != 0 && last != 0 ? (last - previous) * 100 / previous : 0;
    case 10059:
      return previous / a;
    case 10060: {
      const WORD type = stock->m_Key.m_wMarketType;
      const double divisor = (GetSubTypeAmountUnit(type) + 1.0) * stock->m_dwAvgVolume;
      // Multiplying by 100, truncating and scaling back cuts to two decimals without rounding:
      // 1.239 becomes 1.23.
      return divisor != 0 ? std::trunc(volume * GetTradeMinuteCount(type) * 100 / divisor) * 0.01 : 0;
    }
    case 10062:
    case 10103:
      return quote->m_Bid[0].m_dwVolume / h;
    case 10064:
    case 10113:
      return quote->m_Ask[0].m_dwVolume / h;
    case 10065:
      return extra->m_dwInnerVolume / h;
    case 10066:
      return extra->m_dwOuterVolume / h;
    case 10067:
      return quote->m_fAmount * 0.0001;
    case 10069:
      return volume != 0 ? quote->m_fAmount / volume : 0;
    case 10070:
      return previous != 0 ? (quote->m_lHigh - double(quote->m_lLow)) / previous : 0;
    case 10071:
      // Truncated to two decimals of a percent: bids 600 and asks 300 give 3333 and then 33.33. An
      // empty book gives 0 instead of dividing by zero.
      return bids + asks != 0 && bids != asks ? std::trunc((bids - asks) * 10000 / (bids + asks)) * 0.01 : 0;
    case 10072:
      return (bids - asks) / h;
    case 10122: {
      const double shares = GetCirculatingShares(GetFinanceData(&stock->m_Key), &stock->m_Key);
      if (Invalid(shares) || shares == 0) return 0;
      // A share count up to 10000 is taken in units of ten thousand: volume 500000 over 1000 gives
      // 0.05.
      return shares > 10000 ? volume / shares : volume / shares * 0.0001;
    }
    case 10123:
      return stock->m_dwAvgVolume;
    case 10124: {
      const FinanceRecord* record = GetFinanceData(&stock->m_Key);
      const double earnings = record ? GetFinanceValue(record, FINANCE_EARNINGS_PER_SHARE) : 0;
      if (Invalid(earnings) || earnings == 0) return 0;
      // The price unit turns the raw price into currency first: 1050 with unit 100 and earnings
      // 0.5 gives 21.
      return last / (a * earnings);
    }
    default:
      return 0;
  }
}
