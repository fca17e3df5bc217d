/*
 * Computes one value from a live quote for a requested field number. FieldOf first folds the
 * different numbers for the same value into one Field, then GetQuoteFieldValue reads or derives
 * it. Stored prices are whole price units and volumes are shares, so results are scaled on the way
 * out. Most values that cannot be formed come back as QUOTE_INVALID_VALUE, but a turnover without
 * capital is 0.
 */
#include "core/tables/QuoteFields.h"

namespace {

enum class Field {
  None, PrevClose, Open, High, Low, Last, TotalVolume, CurVolume, Amount, AveragePrice, Change,
  Amplitude, ChangePercent, OrderRatio, OrderDifference, VolumeRatio, BidVolume1, AskVolume1,
  BidPrice1, AskPrice1, PartialB, PartialA, BidVolume2, BidVolume3, BidPrice2, BidPrice3,
  AskVolume2, AskVolume3, AskPrice2, AskPrice3, Turnover, AverageVolume, PriceEarnings,
};

// Several numbers may share a field: 18, 25 and 10062 all mean BidVolume1. A number without a
// case, such as 24, gives None.
Field FieldOf(int n) {
  switch (n) {
    case 3: case 10059: return Field::PrevClose;
    case 4: case 10048: return Field::Open;
    case 5: case 10053: return Field::High;
    case 6: case 10054: return Field::Low;
    case 7: case 10049: return Field::Last;
    case 8: case 10051: return Field::TotalVolume;
    case 9: case 10052: return Field::CurVolume;
    case 10: case 10067: return Field::Amount;
    case 11: case 10069: return Field::AveragePrice;
    case 12: case 10050: return Field::Change;
    case 13: case 10070: return Field::Amplitude;
    case 14: case 10057: return Field::ChangePercent;
    case 15: case 10071: return Field::OrderRatio;
    case 16: case 10072: return Field::OrderDifference;
    case 17: case 10060: return Field::VolumeRatio;
    case 18: case 10062: case 25: return Field::BidVolume1;
    case 19: case 10064: case 31: return Field::AskVolume1;
    case 20: case 28: case 10061: return Field::BidPrice1;
    case 21: case 34: case 10063: return Field::AskPrice1;
    case 22: case 10065: return Field::PartialB;
    case 23: case 10066: return Field::PartialA;
    case 26: return Field::BidVolume2;
    case 27: return Field::BidVolume3;
    case 29: return Field::BidPrice2;
    case 30: return Field::BidPrice3;
    case 32: return Field::AskVolume2;
    case 33: return Field::AskVolume3;
    case 35: return Field::AskPrice2;
    case 36: return Field::AskPrice3;
    case 37: case 10122: return Field::Turnover;
    case 38: case 10123: return Field::AverageVolume;
    case 39: case 10124: return Field::PriceEarnings;
    default: return Field::None;
  }
}

}  // namespace

double GetQuoteFieldValue(const LiveQuoteEntry* e, int nField, double dPriceUnit) {
  const Field field = FieldOf(nField);
  if (!e || field == Field::None) return QUOTE_INVALID_VALUE;
  const double unit = dPriceUnit > 0 ? dPriceUnit : 1.0;
  // Kept unsigned to match the volumes, so that the division in hands() covers their full 32-bit
  // range.
  const UINT32 hand = e->m_nSharesPerHand < 1 ? 100u : UINT32(e->m_nSharesPerHand);
  auto price = [unit](INT32 p) { return p / unit; };
  // Whole hands only: the integer division drops the rest, so 250 shares at 100 per hand give 2.
  auto hands = [hand](UINT32 v) { return double(v / hand); };
  // Summed in 64 bits because five 32-bit volumes can exceed the 32-bit range.
  INT64 bids = 0, asks = 0;
  for (int i = 0; i < 5; ++i) {
    bids += e->m_Bid[i].m_lVolume;
    asks += e->m_Ask[i].m_lVolume;
  }
  // Left in price units; in the percentages the unit cancels out.
  const double prev = e->m_lPrevClose;

  switch (field) {
    case Field::PrevClose: return price(e->m_lPrevClose);
    case Field::Open: return price(e->m_lOpen);
    case Field::High: return price(e->m_lHigh);
    case Field::Low: return price(e->m_lLow);
    case Field::Last: return price(e->m_lLast);
    case Field::TotalVolume: return hands(e->m_dwTotalVolume);
    case Field::CurVolume: return hands(e->m_dwCurVolume);
    case Field::Amount: return e->m_fAmount * 0.0001;
    // Currency over shares is already a price per share, so the price unit is not applied.
    case Field::AveragePrice:
      // Nothing traded yet: no average price rather than a division by zero.
      return e->m_dwTotalVolume == 0 ? QUOTE_INVALID_VALUE : e->m_fAmount / double(e->m_dwTotalVolume);
    case Field::Change: return (double(e->m_lLast) - prev) / unit;
    case Field::Amplitude:
      // High 1050 and low 1000 on a previous close of 1000 give 5 percent.
      return prev == 0 ? QUOTE_INVALID_VALUE : (double(e->m_lHigh) - e->m_lLow) * 100 / prev;
    case Field::ChangePercent:
      // A last price of 0 would otherwise show as a fall of 100 percent.
      return prev == 0 || e->m_lLast == 0 ? QUOTE_INVALID_VALUE : (double(e->m_lLast) - prev) * 100 / prev;
    case Field::OrderRatio:
      // Equal sides count as no value here, not as a ratio of 0. With bids of 300 and asks of 100
      // the result is 50.
      if (bids + asks == 0 || bids == asks) return QUOTE_INVALID_VALUE;
      return double(bids - asks) * 10000 / double(bids + asks) * 0.01;
    // The hand size is cast to signed so that a surplus of asks stays negative: -250 shares give
    // -2 hands, rounded toward zero.
    case Field::OrderDifference: return double(INT32(bids - asks) / INT32(hand));
    // Compares the volume so far with the average volume for the same part of the day. With 240
    // trading minutes, index 119, 5000 shares traded and an average of 10000, the result is 1. The
    // index counts from 0, hence the + 1.
    case Field::VolumeRatio:
      if (e->m_dwAvgVolume == 0) return QUOTE_INVALID_VALUE;
      return double(e->m_nTradingMinutes) * e->m_dwTotalVolume * 100 /
             ((double(e->m_nMinuteIndex) + 1) * e->m_dwAvgVolume) * 0.01;
    case Field::BidVolume1: return hands(UINT32(e->m_Bid[0].m_lVolume));
    case Field::AskVolume1: return hands(UINT32(e->m_Ask[0].m_lVolume));
    case Field::BidPrice1: return price(e->m_Bid[0].m_lPrice);
    case Field::AskPrice1: return price(e->m_Ask[0].m_lPrice);
    case Field::PartialB: return hands(e->m_dwPartialB);
    case Field::PartialA: return hands(e->m_dwPartialA);
    case Field::BidVolume2: return hands(UINT32(e->m_Bid[1].m_lVolume));
    case Field::BidVolume3: return hands(UINT32(e->m_Bid[2].m_lVolume));
    case Field::BidPrice2: return price(e->m_Bid[1].m_lPrice);
    case Field::BidPrice3: return price(e->m_Bid[2].m_lPrice);
    case Field::AskVolume2: return hands(UINT32(e->m_Ask[1].m_lVolume));
    case Field::AskVolume3: return hands(UINT32(e->m_Ask[2].m_lVolume));
    case Field::AskPrice2: return price(e->m_Ask[1].m_lPrice);
    case Field::AskPrice3: return price(e->m_Ask[2].m_lPrice);
    // The capital's size selects the scale: 1000000 shares on a capital of 20000 give 50, while on
    // 5000 the quotient 200 is scaled down to 0.02.
    case Field::Turnover: {
      const double capital = e->m_pShares ? e->m_pShares->m_dCapital : 0;
      if (capital == 0) return 0;
      const double v = e->m_dwTotalVolume / capital;
      return capital > 10000 ? v : v * 0.0001;
    }
    case Field::AverageVolume: return hands(e->m_dwAvgVolume);
    case Field::PriceEarnings: {
      // Earnings are brought to price units to match the last price: with unit 100, last 1000 and
      // earnings of 0.5, the ratio is 1000 / 50 = 20. Missing share data counts as 0 earnings and
      // so gives no value; a loss gives a negative ratio.
      const double eps = unit * (e->m_pShares ? e->m_pShares->m_dEarningsPerShare : 0);
      return e->m_lLast == 0 || eps == 0 ? QUOTE_INVALID_VALUE : e->m_lLast / eps;
    }
    case Field::None: break;
  }
  return QUOTE_INVALID_VALUE;
}
