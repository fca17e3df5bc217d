/*
 * Keeps the trades of each security and derives the averages, profits and remaining funds from
 * them. Trade edits a copy of the row, recomputes its average from the complete entry lists and
 * stores the copy only when the checks pass. Trades find their row by code text, while quote
 * answers match by stock key and touch only the floating profit. After a direct change of
 * m_fTaxRate, Recalculate has to run for each row, because the realised profit is stored and not
 * computed on demand.
 */
#include "tools/calculators/ProfitCalcBook.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "chartlib/data/RealTimeDataSize.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "platform/sys/files/Archive.h"

namespace {

void SerializeEntries(CArchive& ar, std::vector<TradeEntry>& entries) {
  if (ar.IsStoring()) {
    ar << int(entries.size());
    for (const TradeEntry& e : entries) ar << int(e.quantity) << e.price;
    return;
  }
  int n = 0;
  ar >> n;
  // Checked before the cast: a negative count would turn into a huge size_t. The 8 below is one
  // stored entry, a 4-byte quantity and a 4-byte price.
  if (n < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  ar.QRequireElements(ULONGLONG(n), 8);
  entries.resize(size_t(n));
  for (TradeEntry& e : entries) {
    int q = 0;
    ar >> q >> e.price;
    e.quantity = q;
  }
}

// Quantities come from the history file too: sums and differences of them are taken in 64
// bits, and a net quantity beyond 32 bits stops at the nearest end.
int32_t ClampedQuantity(int64_t q) { return int32_t(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX)); }

// Net quantity and average price of the entries added less those taken back.
void Average(const std::vector<TradeEntry>& added, const std::vector<TradeEntry>& removed, int32_t& nQty, float& fAvg) {
  // Example: 100 bought at 10 and 300 at 12, then the 100 at 10 taken back. The quantity is 300,
  // the amount 1000 + 3600 - 1000 = 3600 and the average 12.
  int64_t q = 0;
  float amount = 0;
  for (const TradeEntry& e : added) q += e.quantity, amount += e.price * float(e.quantity);
  for (const TradeEntry& e : removed) q -= e.quantity, amount -= e.price * float(e.quantity);
  nQty = ClampedQuantity(q);
  // Divides by the unclamped sum, so the average still fits the amount when nQty was limited. A
  // net quantity of zero or less has no average and gives 0.
  fAvg = q > 0 ? amount / float(q) : 0.0f;
}

// The profit of the sold quantity, the tax (t per mille) charged on the sold amount and on the
// cost of what was sold.
void Realise(TradeRow& w, float t) {
  // Example: 100 sold at 12 that cost 10, with t = 10: 200 gained, less 12 tax on the sale and 10
  // on the cost, leaves 178.
  w.m_fRealised = float(w.m_nSellQty) * (w.m_fSellAvg - w.m_fBuyAvg) - float(w.m_nSellQty) * t * w.m_fSellAvg * 0.001f -
                  float(w.m_nSellQty) * t * w.m_fBuyAvg * 0.001f;
}

// Copies the bytes because a packet field need not be aligned for a direct 16-bit read.
int16_t ReadInt16(const BYTE* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

}  // namespace

void TradeRow::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.Write(m_Key.m_szCode, 6);
    ar << m_Key.m_wMarketType;
    ar << m_strCode << m_strName << m_fBuyAvg << int(m_nBuyQty) << m_fSellAvg << int(m_nSellQty) << m_strDate
       << m_fRealised << m_fFloating;
  } else {
    // A short read comes back as a count, so it is turned into the exception that stops the load
    // here.
    if (ar.Read(m_Key.m_szCode, 6) != 6) AfxThrowArchiveException(CArchiveException::endOfFile);
    int nBuy = 0, nSell = 0;
    ar >> m_Key.m_wMarketType;
    ar >> m_strCode >> m_strName >> m_fBuyAvg >> nBuy >> m_fSellAvg >> nSell >> m_strDate >> m_fRealised >> m_fFloating;
    m_nBuyQty = nBuy, m_nSellQty = nSell;
  }
  SerializeEntries(ar, m_BuysAdded);
  SerializeEntries(ar, m_BuysRemoved);
  SerializeEntries(ar, m_SellsAdded);
  SerializeEntries(ar, m_SellsRemoved);
}

int ProfitCalcBook::FindRowByCode(LPCSTR pszCode) const {
  for (size_t i = 0; i < m_Rows.size(); ++i)
    if (m_Rows[i].m_strCode == pszCode) return int(i);
  return -1;
}

TradeResult ProfitCalcBook::Trade(const StockKey& key, LPCSTR pszCode, LPCSTR pszName, BOOL bAdd, BOOL bSell,
                                  float fPrice, int nQuantity, int* pnRow, RowChange* pChange) {
  if (pChange) *pChange = ROW_NONE;
  const int r = FindRowByCode(pszCode);
  if (pnRow) *pnRow = r;
  const TradeEntry entry{fPrice, nQuantity};
  // Work happens on this copy; each refusal below returns before m_Rows is touched.
  TradeRow w;
  if (!bSell) {
    if (r >= 0) {
      w = m_Rows[size_t(r)];
      (bAdd ? w.m_BuysAdded : w.m_BuysRemoved).push_back(entry);
    } else if (!bAdd) {
      return TRADE_IGNORED;
    } else {
      w.m_strCode = pszCode;
      w.m_strName = pszName;
      w.m_Key = key;
      SYSTEMTIME st{};
      GetLocalTime(&st);
      w.m_strDate.Format("%d/%d/%d", st.wYear, st.wMonth, st.wDay);
      w.m_BuysAdded.push_back(entry);
    }
    Average(w.m_BuysAdded, w.m_BuysRemoved, w.m_nBuyQty, w.m_fBuyAvg);
  } else {
    if (r < 0) return TRADE_NO_ROW;
    w = m_Rows[size_t(r)];
    // Example: with 500 bought and 300 sold, selling 300 more needs 600 and is refused. The sum is
    // taken in 64 bits so that a large quantity cannot wrap and pass.
    if (bAdd && w.m_nBuyQty < int64_t(nQuantity) + w.m_nSellQty) return TRADE_SHORT;
    (bAdd ? w.m_SellsAdded : w.m_SellsRemoved).push_back(entry);
    Average(w.m_SellsAdded, w.m_SellsRemoved, w.m_nSellQty, w.m_fSellAvg);
  }
  // Taking back more than was bought or sold, or buys the sells still need, would leave a
  // holding below zero: the row stays as it is.
  if (!bAdd && (w.m_nBuyQty < 0 || w.m_nSellQty < 0 || w.m_nSellQty > w.m_nBuyQty)) return TRADE_OVER_HELD;
  // Needed after a buy as well, since the buy average is the cost of what was already sold.
  Realise(w, m_fTaxRate);
  RowChange change;
  if (r < 0) {
    m_Rows.push_back(w);
    if (pnRow) *pnRow = int(m_Rows.size()) - 1;
    change = ROW_APPENDED;
  } else if (!bAdd && w.m_nBuyQty == 0 && w.m_nSellQty == 0) {
    // Erasing shifts the rows behind it, so the index in pnRow no longer names this security;
    // ROW_REMOVED tells the caller to rebuild its view.
    m_Rows.erase(m_Rows.begin() + r);
    change = ROW_REMOVED;
  } else {
    m_Rows[size_t(r)] = w;
    change = ROW_REPLACED;
  }
  if (pChange) *pChange = change;
  UpdateRemaining();
  return TRADE_DONE;
}

void ProfitCalcBook::Recalculate(int r) {
  if (r < 0 || size_t(r) >= m_Rows.size()) return;
  Realise(m_Rows[size_t(r)], m_fTaxRate);
  UpdateRemaining();
}

void ProfitCalcBook::UpdateRemaining() {
  float sum = 0;
  const float t = m_fTaxRate;
  for (const TradeRow& w : m_Rows) {
    const float bought = float(w.m_nBuyQty) * w.m_fBuyAvg, sold = float(w.m_nSellQty) * w.m_fSellAvg;
    // Example: capital 10000, 100 bought at 10, nothing sold, t = 10: the cost is 1000 plus 10
    // tax, which leaves 8990.
    sum += bought - sold + (bought + sold) * t * 0.001f;
  }
  m_dRemaining = m_dTotalCapital - double(sum);
}

BOOL ProfitCalcBook::AddCapital(LPCSTR pszAmount) {
  if (!pszAmount || std::strlen(pszAmount) > 9) return FALSE;
  // Nine characters reach at most 999999999, which fits an int. A fraction is cut off, and a
  // negative amount lowers the capital.
  const int n = std::atoi(pszAmount);
  m_dTotalCapital += n;
  m_dRemaining += n;
  return TRUE;
}

int ProfitCalcBook::ApplyQuoteAnswer(const BYTE* pData, int nLength, std::vector<int>* pChanged) {
  constexpr int kHead = 20, kEntryHead = 8 + 24;
  if (!pData || nLength < kHead) return 0;
  if ((pData[0] | pData[1] << 8) != 0x0201 || pData[2] != PROFIT_CALC_MARKER) return 0;
  const int nCount = ReadInt16(pData + 16);
  if (nCount <= 0) return 0;
  // The key in the head serves as a fallback when a record's own key yields no data size.
  StockKey headKey;
  std::memcpy(&headKey, pData + 8, 8);
  int off = kHead;
  for (int i = 0; i < nCount; ++i) {
    if (off + kEntryHead > nLength) {
      WriteQuelboError("ProfitCalcDlg", __LINE__, "0x0201 answer shorter than its count");
      break;
    }
    StockKey key;
    std::memcpy(&key, pData + off, 8);
    int nSize = GetRealTimeDataSize(&key, 0);
    if (nSize == 0) nSize = GetRealTimeDataSize(&headKey, 0);
    // Without a valid size the start of the next record is unknown, so the loop stops; rows
    // updated before that keep their new values.
    if (nSize <= 0 || off + kEntryHead + nSize > nLength) {
      WriteQuelboError("ProfitCalcDlg", __LINE__,
                       nSize <= 0 ? "0x0201 answer record of unknown size" : "0x0201 answer shorter than its records");
      break;
    }
    if (nSize >= 16) {
      int32_t nLast;
      // The last price is a 32-bit integer at byte 12 of the data, hence the minimum of 16 bytes.
      // It counts price units: 1234 with a unit of 100 is 12.34.
      std::memcpy(&nLast, pData + off + kEntryHead + 12, 4);
      int nUnit = GetPriceUnit(&key);
      if (nUnit <= 0) nUnit = 1;
      const float fLast = float(nLast) / float(nUnit);
      for (size_t r = 0; r < m_Rows.size(); ++r) {
        TradeRow& w = m_Rows[r];
        if (w.m_Key != key) continue;
        // Example: last price 12, average 10, 500 bought and 200 sold: 2 * 300 = 600.
        w.m_fFloating = (fLast - w.m_fBuyAvg) * float(int64_t(w.m_nBuyQty) - w.m_nSellQty);
        if (pChanged) pChanged->push_back(int(r));
      }
    }
    off += kEntryHead + nSize;
  }
  return 1;
}

double ProfitCalcBook::SumRealised() const {
  double s = 0;
  for (const TradeRow& w : m_Rows) s += w.m_fRealised;
  return s;
}

double ProfitCalcBook::SumFloating() const {
  double s = 0;
  for (const TradeRow& w : m_Rows) s += w.m_fFloating;
  return s;
}

void ProfitCalcBook::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_dTotalCapital << m_dRemaining << m_fTaxRate << int(m_Rows.size());
    for (TradeRow& w : m_Rows) w.Serialize(ar);
    return;
  }
  // Read into a copy: a file that fails half-way leaves the book as it was.
  ProfitCalcBook read;
  int n = 0;
  ar >> read.m_dTotalCapital >> read.m_dRemaining >> read.m_fTaxRate >> n;
  if (n < 0) AfxThrowArchiveException(CArchiveException::badIndex);
  // 43 bytes is a lower bound for one stored row: the 8-byte key, numbers and list counts, and a
  // length byte for each of the three strings.
  ar.QRequireElements(ULONGLONG(n), 8 + 4 * 4 + 4 * 4 + 3);
  read.m_Rows.resize(size_t(n));
  for (TradeRow& w : read.m_Rows) w.Serialize(ar);
  m_dTotalCapital = read.m_dTotalCapital;
  m_dRemaining = read.m_dRemaining;
  m_fTaxRate = read.m_fTaxRate;
  m_Rows = std::move(read.m_Rows);
}

std::vector<BYTE> BuildProfitQuoteRequest(const std::vector<StockKey>& keys) {
  std::vector<BYTE> out;
  if (keys.empty()) return out;
  out.assign(20 + 8 * keys.size(), 0);
  out[0] = 0x01, out[1] = 0x02, out[2] = PROFIT_CALC_MARKER;
  // The count is a 16-bit field at byte 16, where ApplyQuoteAnswer reads it too, so a request can
  // hold at most 32767 keys.
  const int16_t n = int16_t(keys.size());
  std::memcpy(out.data() + 16, &n, 2);
  std::memcpy(out.data() + 20, keys.data(), 8 * keys.size());
  return out;
}
