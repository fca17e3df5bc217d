// The tests that turn a real-time quote of a watched security into an alert hit, and the walk
// over the records of a quote answer.
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "chartlib/data/RealTimeDataSize.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "tools/alerts/AlarmConditionSet.h"

namespace {

// The texts are spelled as escaped bytes, so they don't depend on the encoding this source file is
// saved in.
#define TEXT_BREAK_UP "\xB3\xE5\xC6\xC6\xC9\xCF\xC6\xC6\xBC\xDB\xD4\xA4\xBE\xAF"    // 冲破上破价预警
#define TEXT_BREAK_DOWN "\xB3\xE5\xC6\xC6\xCF\xC2\xC6\xC6\xBC\xDB\xD4\xA4\xBE\xAF"  // 冲破下破价预警
#define TEXT_BIG_AMOUNT "\xB4\xF3\xB1\xCA\xCF\xDE\xD6\xB5\xD4\xA4\xBE\xAF"          // 大笔限值预警
#define TEXT_BIG_SHARE "\xB4\xF3\xB1\xCA\xB7\xDD\xB6\xEE\xD4\xA4\xBE\xAF"           // 大笔份额预警
#define TEXT_BIG_MOVE "\xB5\xA5\xB1\xCA\xC9\xFD\xB5\xF8\xD4\xA4\xBE\xAF"            // 单笔升跌预警
#define TEXT_BID_ASK_DIFF "\xCE\xAF\xB2\xEE\xD4\xA4\xBE\xAF"                        // 委差预警
#define TEXT_BID_ASK_RATIO "\xCE\xAF\xB1\xC8\xD4\xA4\xBE\xAF"                       // 委比预警
#define TEXT_VOLUME_RATIO "\xC1\xBF\xB1\xC8\xD4\xA4\xBE\xAF"                        // 量比预警
#define TEXT_RISE "\xD5\xC7\xB7\xF9\xD4\xA4\xBE\xAF"                                // 涨幅预警
#define TEXT_FALL "\xB5\xF8\xB7\xF9\xD4\xA4\xBE\xAF"                                // 跌幅预警
#define TEXT_NEW_HIGH "\xB4\xB4\xD0\xC2\xB8\xDF\xD4\xA4\xBE\xAF"                    // 创新高预警
#define TEXT_NEW_LOW "\xB4\xB4\xD0\xC2\xB5\xCD\xD4\xA4\xBE\xAF"                     // 创新低预警
#define TEXT_HALT "\xCD\xA3\xB0\xE5\xD4\xA4\xBE\xAF"                                // 停板预警

constexpr int kRecordHeadSize = 32;
// The record count is a 32-bit value at offset 16, so it ends exactly where the first record
// starts.
constexpr int kAnswerHeadSize = 20;

// The quote record's fields as the tests read them, whatever the market's block: a field that
// lies beyond the record's real size reads 0.
class QuoteRecord {
 public:
  // Keeps only the pointer, so the bytes must outlive this object.
  QuoteRecord(const BYTE* p, int nSize) : m_p(p), m_nSize(nSize) {}
  template <class T>
  T Get(int nAt) const {
    T value{};
    // Copying instead of casting allows any offset, aligned or not. In a record of 136 bytes an
    // INT32 at 136 would end at 140, so it reads 0 and the lot size falls back to 100.
    if (nAt >= 0 && nAt + static_cast<int>(sizeof(T)) <= m_nSize) std::memcpy(&value, m_p + nAt, sizeof(T));
    return value;
  }

 private:
  const BYTE* m_p;
  int m_nSize;
};

// The reason of a quote, built without allocating: the thirteen texts joined fit easily.
class ReasonText {
 public:
  // The separator goes in only before the second and later texts. All thirteen texts take 132
  // bytes, with twelve separators 144 of the 256.
  void Append(const char* pszText) {
    if (m_nLength) Put("|", 1);
    Put(pszText, std::strlen(pszText));
  }
  bool IsEmpty() const { return m_nLength == 0; }
  // Into a string, reusing its buffer.
  void CopyTo(CString& str) const {
    // m_szText has no terminating zero, so the length is passed both times; ReleaseBuffer without
    // it would search for one.
    std::memcpy(str.GetBufferSetLength(static_cast<int>(m_nLength)), m_szText, m_nLength);
    str.ReleaseBuffer(static_cast<int>(m_nLength));
  }

 private:
  void Put(const char* p, size_t n) {
    // A text that no longer fits is cut at the buffer's end instead of writing past it.
    n = std::min(n, sizeof m_szText - m_nLength);
    std::memcpy(m_szText + m_nLength, p, n);
    m_nLength += n;
  }
  char m_szText[256];
  size_t m_nLength = 0;
};

// Turns digits into a divisor: 2 digits give 100, so a raw 1050 is 10.50. The table spares the
// usual cases a pow call; a count outside 0 to 9 still goes through pow.
double DivisorOf(WORD wMarketType) {
  static const double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  const int nDigits = GetPriceDigits(wMarketType);
  return nDigits >= 0 && nDigits < 10 ? kPowers[nDigits] : std::pow(10.0, nDigits);
}

}  // namespace

int AlarmConditionSet::EvaluateQuote(const BYTE* pRecord, int nRecordSize, AlarmHit* pHit) {
  // The key must be complete, since it selects both the entry and the price divisor. Later fields
  // may be absent and then read 0.
  if (!pRecord || nRecordSize < static_cast<int>(sizeof(StockKey))) return 0;
  StockKey key;
  std::memcpy(&key, pRecord, sizeof key);
  AlarmStockEntry* pEntry = FindEntry(&key);
  if (!pEntry || !pHit) return 0;
  return EvaluateQuoteWith(pRecord, nRecordSize, pEntry, pHit, DivisorOf(key.m_wMarketType));
}

// Derives all figures first, then runs the tests in a fixed order, which is also the order of the
// texts in the reason. pEntry and pHit must not be null. The entry's marks and last volume may
// change even if the caller discards the hit; pHit is written only when 1 is returned.
int AlarmConditionSet::EvaluateQuoteWith(const BYTE* pRecord, int nRecordSize, AlarmStockEntry* pEntry, AlarmHit* pHit,
                                         double dDivisor) {
  const QuoteRecord r(pRecord, nRecordSize);
  const StockKey key = r.Get<StockKey>(0);

  const WORD wMinute = r.Get<WORD>(8);
  const UINT32 dwCurVolume = r.Get<UINT32>(12);
  const INT32 lFirstPrice = r.Get<INT32>(32);
  const INT32 lThirdPrice = r.Get<INT32>(40);
  const INT32 lLast = r.Get<INT32>(44);
  const UINT32 dwTotal = r.Get<UINT32>(48);
  const float fAmount = r.Get<float>(52);
  // Five levels, 8 bytes apart: bids at 60 to 92, asks at 100 to 132. The sums are 64-bit because
  // five 32-bit volumes can exceed 32 bits.
  INT64 nBids = 0, nAsks = 0;
  for (int k = 0; k < 5; ++k) {
    nBids += r.Get<INT32>(60 + 8 * k);
    nAsks += r.Get<INT32>(100 + 8 * k);
  }
  INT32 lHand = r.Get<INT32>(136);
  // The lot size divides several figures below, so a missing or non-positive one must be replaced
  // first.
  if (lHand <= 0) lHand = 100;

  const StockRecord* pStock = FindStockByCode(&key, FALSE);
  // Whole lots only: a volume of 250 with 100 per lot counts as 2, and one of 99 as 0, which also
  // zeroes the big-trade figures.
  const UINT32 t = dwCurVolume / static_cast<UINT32>(lHand);
  const UINT32 T = dwTotal / static_cast<UINT32>(lHand);
  const double x = lLast / dDivisor;

  // Rise and fall only against a known, positive reference price.
  const INT32 R = pStock ? pStock->m_lPrevClose : -1;
  const bool bHasReference = R > 0;
  // Widened before subtracting so that extreme prices can't overflow. The percentage below is
  // absolute: 950 against 1000 gives 5.0, with bUp telling the direction, so the fall threshold is
  // a positive number too.
  const INT64 nDiff = static_cast<INT64>(lLast) - R;
  const double dPercent = bHasReference ? std::fabs(static_cast<double>(nDiff)) * 100.0 / R : 0.0;
  const bool bUp = nDiff >= 0;
  double dVolumeRatio = 0;
  // Computed only when a condition that reads it is on. With 240 trading minutes, minute 59, a
  // total of 120000 and an average of 400000 this is 120000 * 240 * 100 / (60 * 400000) = 120.
  // Adding 1 to the minute keeps the divisor above zero at minute 0.
  if (pStock && pStock->m_dwAvgVolume && (m_nFlags & (ALARM_VOLUME_RATIO | ALARM_BIG_TRADE_MOVE)))
    dVolumeRatio = std::trunc(static_cast<double>(dwTotal) * GetTradeMinuteCount(pStock->m_Key.m_wMarketType) * 100.0 /
                              ((wMinute + 1.0) * pStock->m_dwAvgVolume));
  const double dBigShare = t > 0 && T > 0 ? t * 100.0 / T : 0.0;
  // In units of 10,000 like its threshold: raw price 1050, divisor 100, 200 lots of 100 give 10.50
  // * 20000 = 210000, so 21. The product is 64-bit because price times lots can exceed 32 bits.
  const double dBigAmount = t == 0 ? 0.0 : static_cast<double>(static_cast<INT64>(lLast) * t) / dDivisor * lHand * 0.0001;
  // Runs from -100 to 100 for non-negative volumes: bids of 600 against asks of 400 give 20. An
  // empty book gives 0 instead of dividing by zero.
  const double dBidAskRatio = nBids + nAsks > 0 ? static_cast<double>(nBids - nAsks) * 100.0 / (nBids + nAsks) : 0.0;
  const INT64 nBidAskDiff = (nBids - nAsks) / lHand;

  ReasonText reason;
  // A halt is reported alone: the other tests are skipped and both marks stay as they are.
  if ((m_nFlags & ALARM_HALT) && fAmount == 0.0f && dwTotal == 0 && lThirdPrice == 0 && lFirstPrice == 0 &&
      lLast == 0) {
    reason.Append(TEXT_HALT);
  } else {
    const double* th = m_dThresholds;
    // The break prices depend on no flag, and a price equal to one of them doesn't count. Nothing
    // remembers that a break was reported, so each further quote beyond the price meets the test
    // again.
    if (x > pEntry->m_dBreakUpPrice)
      reason.Append(TEXT_BREAK_UP);
    else if (x < pEntry->m_dBreakDownPrice)
      reason.Append(TEXT_BREAK_DOWN);
    if ((m_nFlags & ALARM_BIG_TRADE_AMOUNT) && dBigAmount > th[ALARM_T_BIG_AMOUNT]) reason.Append(TEXT_BIG_AMOUNT);
    if ((m_nFlags & ALARM_BIG_TRADE_SHARE) && dBigShare > th[ALARM_T_BIG_SHARE]) reason.Append(TEXT_BIG_SHARE);
    if ((m_nFlags & ALARM_BIG_TRADE_MOVE) && dBigAmount > th[ALARM_T_BIG_AMOUNT] && dVolumeRatio > th[ALARM_T_BIG_MOVE])
      reason.Append(TEXT_BIG_MOVE);
    if ((m_nFlags & ALARM_BID_ASK_DIFF) && nBidAskDiff > th[ALARM_T_BID_ASK_DIFF]) reason.Append(TEXT_BID_ASK_DIFF);
    if ((m_nFlags & ALARM_BID_ASK_RATIO) && dBidAskRatio > th[ALARM_T_BID_ASK_RATIO])
      reason.Append(TEXT_BID_ASK_RATIO);
    if ((m_nFlags & ALARM_VOLUME_RATIO) && dVolumeRatio > th[ALARM_T_VOLUME_RATIO]) reason.Append(TEXT_VOLUME_RATIO);
    if ((m_nFlags & ALARM_RISE) && bHasReference && bUp && dPercent > th[ALARM_T_RISE]) reason.Append(TEXT_RISE);
    if ((m_nFlags & ALARM_FALL) && bHasReference && !bUp && dPercent > th[ALARM_T_FALL]) reason.Append(TEXT_FALL);
    // Raising the mark makes each high count once: with a mark of 1050, a quote of 1060 fires and
    // a second 1060 doesn't. The mark moves only while this condition is on.
    if ((m_nFlags & ALARM_NEW_HIGH) && lLast > pEntry->m_lHighMark) {
      pEntry->m_lHighMark = lLast;
      reason.Append(TEXT_NEW_HIGH);
    }
    if ((m_nFlags & ALARM_NEW_LOW) && lLast <= pEntry->m_lHighMark && lLast < pEntry->m_lLowMark) {
      pEntry->m_lLowMark = lLast;
      reason.Append(TEXT_NEW_LOW);
    }
  }

  const bool bHit = !reason.IsEmpty();
  if (bHit) {
    reason.CopyTo(pHit->m_strReason);
    pHit->m_dPrice = x;
    pHit->m_nHands = static_cast<INT32>(t);
    // Minutes since midnight become hhmm: 571 gives 9 * 100 + 31 = 931.
    const int m = GetMinuteOfDay(key.m_wMarketType, wMinute, nullptr);
    pHit->m_nTime = (m / 60) * 100 + m % 60;
    pHit->m_Key = key;
  }
  pEntry->m_lLastTotalVolume = static_cast<INT32>(dwTotal);
  return bHit ? 1 : 0;
}

// Walks the records in place. Hits added before the walk stops stay listed and still count in the
// result.
int AlarmConditionSet::EvaluateAnswer(const BYTE* pAnswer, int nLength) {
  if (!pAnswer || nLength < kAnswerHeadSize) return 0;
  INT32 nCount = 0;
  std::memcpy(&nCount, pAnswer + 16, sizeof nCount);
  // One hit serves all records; AddHitCopy copies it only when it is new.
  AlarmHit scratch;
  int nResult = 0;
  // The divisor of each market type, asked once per answer.
  std::pair<WORD, double> divisors[16];
  int nDivisors = 0;
  auto divisorOf = [&](WORD wType) {
    for (int i = 0; i < nDivisors; ++i)
      if (divisors[i].first == wType) return divisors[i].second;
    const double d = DivisorOf(wType);
    // A seventeenth market type isn't stored but still gets its divisor, just by asking again for
    // each record.
    if (nDivisors < 16) divisors[nDivisors++] = {wType, d};
    return d;
  };
  int nAt = kAnswerHeadSize;
  for (INT32 i = 0; i < nCount; ++i) {
    // An answer may name rows it left out (a report's blank heading row): its end is no fault.
    if (nAt == nLength) break;
    StockKey key{};
    if (nLength - nAt >= static_cast<int>(sizeof key)) std::memcpy(&key, pAnswer + nAt, sizeof key);
    // The size depends on the record's own key, so records of different lengths can follow each
    // other in one answer.
    const int nSize = GetRealTimeDataSize(&key, kRecordHeadSize);
    if (nSize == 0) break;  // a market without a known block: the rest cannot be walked
    // Checked before any field is read, so that the size passed on never reaches past the answer.
    if (nLength - nAt < nSize) {
      CString strLine;
      strLine.Format("quote answer %04X cut inside record %d of %d", static_cast<unsigned>(pAnswer[0] | pAnswer[1] << 8),
                     static_cast<int>(i) + 1, static_cast<int>(nCount));
      WriteQuelboError(__FILE__, __LINE__, strLine);
      break;
    }
    // Unwatched securities cost one look-up.
    AlarmStockEntry* pEntry = FindEntry(&key);
    if (pEntry && EvaluateQuoteWith(pAnswer + nAt, nSize, pEntry, &scratch, divisorOf(key.m_wMarketType)) == 1) {
      if (AddHitCopy(scratch) == 1) nResult = 1;
    }
    nAt += nSize;
  }
  return nResult;
}
