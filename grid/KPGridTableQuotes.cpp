// The quote cells of a report row: one filler per market kind reads the entry's market block
// and writes every column the grid shows, each value with its sign reference, divisor and
// decimals; a per-security override text of a cell wins over the computed value. The
// price-offer rows are filled the same way from their 24-field records.
#include <climits>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <ctime>

#include "chartlib/display/NumberFormat.h"
#include "core/base/RecordBytes.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/tables/FinanceData.h"
#include "core/tables/SmallTables.h"
#include "grid/KPGridTable.h"

namespace {

// The offset is in bytes from the start of the block, so it must follow the server's layout
// exactly.
INT32 Int(const BYTE* p, int at) { return LoadField<INT32>(p, at); }
float Float(const BYTE* p, int at) { return LoadField<float>(p, at); }

// A figure computed from the server's values, held inside an int: prices far apart or a huge
// amount saturate, and a figure that is not a number (a NaN amount) is 0, the empty cell.
int Saturate(double x) {
  // NaN has to be caught first: both comparisons below are false for it, and casting a NaN to int
  // is undefined.
  if (std::isnan(x)) return 0;
  // The bounds are tested before the cast because converting a double outside the int range is
  // undefined behaviour.
  if (x >= (double)INT_MAX) return INT_MAX;
  if (x <= (double)INT_MIN) return INT_MIN;
  return (int)x;
}

// x + 0.5 above 0, x - 0.5 otherwise, the fraction dropped.
int Nearest(double x) { return Saturate(x > 0 ? x + 0.5 : x - 0.5); }

// The difference of two prices of the server.
int Change(INT32 price, INT32 reference) { return Saturate((double)price - reference); }

// Writes one row's cells by column id: absent columns are skipped, an override text is
// written as it stands.
class RowWriter {
 public:
  // Without a record the columns are looked up with an empty code and market type 0. Flags and
  // colours hold for the whole row; Flags() may alter them for single columns.
  RowWriter(CKPGridTable* pTable, int nRow, const StockRecord* pStock, LPARAM colours, UINT flags)
      : m_pTable(pTable), m_nRow(nRow), m_colours(colours), m_flags(flags) {
    if (pStock) {
      m_code = pStock->GetCode();
      m_type = pStock->m_Key.m_wMarketType;
    }
  }

  // The column of an id that still wants its value, or -1.
  int Column(int nId) {
    // The lookup also receives m_override, so the text is read straight after it, before another
    // column is looked up.
    int nCol = m_pTable->FindColumnIndex(nId, m_code, m_type, &m_override);
    if (nCol < 0) return -1;
    if (!m_override.IsEmpty()) {
      m_pTable->SetCellText(m_nRow, nCol, m_override, Flags(nId), m_colours);
      // -1 also means "already written": V, F and T then leave the cell alone, which is how an
      // override wins over the computed value.
      return -1;
    }
    return nCol;
  }
  // Takes a scaled integer together with its divisor: a price of 1234 with divisor 100 and 2
  // digits stands for 12.34. The row fillers pass the day's reference with prices, and 0 with
  // changes and volumes.
  void V(int nId, int nValue, int nReference, int nDivisor, int nDigits) {
    int nCol = Column(nId);
    if (nCol >= 0) m_pTable->SetCellValue(m_nRow, nCol, nValue, nReference, nDivisor, (short)nDigits, Flags(nId), m_colours);
  }
  // Takes a double for figures that may exceed an int, such as an unsigned 32-bit volume or a
  // turnover amount, so they need not saturate on the way to the cell.
  void F(int nId, double value, int nReference, int nDivisor, int nDigits) {
    int nCol = Column(nId);
    if (nCol >= 0)
      m_pTable->SetCellValueText(m_nRow, nCol, &value, nReference, nDivisor, (short)nDigits, Flags(nId), m_colours);
  }
  void T(int nId, LPCSTR text) {
    int nCol = Column(nId);
    if (nCol >= 0) m_pTable->SetCellText(m_nRow, nCol, text, Flags(nId), m_colours);
  }
  // Columns whose change the quote report paints itself (pushes with colours).
  void PaintChangeOf(std::initializer_list<int> ids) {
    // Starting from zero makes a second call replace the earlier list instead of adding to it.
    m_nPaintIds = 0;
    // Ids after the sixth are dropped. The futures row already uses all six places, so a longer
    // list needs a larger m_paintIds.
    for (int id : ids)
      if (m_nPaintIds < 6) m_paintIds[m_nPaintIds++] = id;
  }

 private:
  // For a listed column of a coloured push, CELL_REDRAW is exchanged for CELL_PAINT_CHANGE.
  // Without the coloured flag or without colours, listed columns get the row's flags unchanged
  // like the others.
  UINT Flags(int nId) const {
    if ((m_flags & CELL_COLOURED) && m_colours)
      for (int i = 0; i < m_nPaintIds; ++i)
        if (m_paintIds[i] == nId) return (m_flags & ~CELL_REDRAW) | CELL_PAINT_CHANGE;
    return m_flags;
  }

  CKPGridTable* m_pTable;
  int m_nRow;
  LPARAM m_colours;
  UINT m_flags;
  CString m_code;
  WORD m_type = 0;
  // Shared by all lookups of the row, so its text belongs only to the column looked up last.
  CString m_override;
  int m_paintIds[6] = {};
  int m_nPaintIds = 0;
};

// Equal values give a single space rather than an empty text.
LPCSTR SignText(INT32 value, INT32 reference) { return value > reference ? "+" : value < reference ? "-" : " "; }

// The values every stock-like block shares.
struct StockValues {
  INT32 open, high, low, price;
  UINT32 volume;
  double amount;
};

// trunc(U x U) / P: the reciprocal of the price in price units; 0 for no price.
int Reciprocal(int nUnit, INT32 price) { return price == 0 ? 0 : Saturate((double)((long long)nUnit * nUnit / price)); }

// Volume ratio: today's volume per minute against the five-day average per minute. Both
// volumes are in shares and the cell divides by 100, so the ratio is taken in hundredths.
void WriteVolumeRatio(RowWriter& w, const StockRecord* pStock, UINT32 volume, const BYTE* pCommon, WORD wType) {
  INT32 average = pStock ? (INT32)pStock->m_dwAvgVolume : 0;
  if (average <= 0) return;  // keeps the old text
  // The number of trading minutes depends on the market type, and scales the volume so far up to a
  // whole day.
  int nMinutes = GetTradeMinuteCount(wType);
  // The common block opens with a 16-bit minute count. Without the block it is taken as 0, which
  // the formula treats as the first minute.
  int t = pCommon ? *reinterpret_cast<const WORD*>(pCommon) : 0;
  // The + 1 keeps the divisor above zero at minute 0. With 240 minutes, t = 119, an average of
  // 1,000,000 and a volume of 600,000: 600,000 x 240 x 100 / (120 x 1,000,000) = 120, shown as
  // 1.20.
  w.V(10060, Nearest((double)volume * nMinutes * 100 / ((double)(t + 1) * average)), 0, 100, 2);
}

// Turnover against the circulating shares (up to 10000 counted in ten thousands).
int Turnover(const StockRecord* pStock, UINT32 volume) {
  if (!pStock) return 0;
  FinanceRecord* pFinance = GetFinanceData(&pStock->m_Key);
  if (!pFinance) return 0;
  double shares = GetCirculatingShares(pFinance, &pStock->m_Key);
  // Both the marker for a missing figure and a count of zero must stop here, before the division.
  if (shares == FINANCE_INVALID_VALUE || shares == 0) return 0;
  // 500,000 traded out of 20,000,000 shares gives 500,000 / 2,000 = 250; the stock row writes it
  // with divisor 10000, so it stands for 0.025.
  return Saturate(shares > 10000 ? volume / (shares * 0.0001) : volume / shares);
}

void WritePriceEarnings(RowWriter& w, const StockRecord* pStock, INT32 price, int nUnit) {
  double earnings = 0;
  if (pStock)
    if (FinanceRecord* pFinance = GetFinanceData(&pStock->m_Key)) {
      earnings = GetFinanceValue(pFinance, 11195);
      // The marker is turned into 0 so that the test below sends it to the empty case instead of
      // using it as a real figure.
      if (earnings == FINANCE_INVALID_VALUE) earnings = 0;
    }
  // Only positive earnings and a non-zero price give a ratio; losses and missing data are written
  // as 0. Price 1200 at unit 100 with earnings 0.5 gives 1200 / 50 x 100 = 2400, shown as 24.00.
  if (earnings * nUnit > 0 && price != 0)
    w.V(10124, Saturate(price / (earnings * nUnit) * nUnit), 0, nUnit, 2);
  else
    w.V(10124, 0, 0, 1, 2);
}

// The order-book balance of five bid and five ask volumes.
void WriteBookBalance(RowWriter& w, long long bids, long long asks, int nVolumeDivisor) {
  // The sums are long long because five unsigned 32-bit volumes can exceed 32 bits together.
  long long sum = bids + asks, diff = bids - asks;
  // Bids of 300 against asks of 100 give 200 x 10000 / 400 = 5000, shown as 50.00 percent. An
  // empty book is caught before the division by its sum; non-negative volumes keep the result
  // within -10000 to 10000.
  int ratio = (sum == 0 || diff == 0) ? 0 : Nearest((double)diff * 10000 / (double)sum);
  w.V(10071, ratio, 0, 100, 2);
  w.V(10072, Saturate((double)diff), 0, nVolumeDivisor, 0);
}

// Amplitude: the day's range against the previous close.
void WriteAmplitude(RowWriter& w, INT32 high, INT32 low, INT32 prevClose) {
  // The previous close itself is handed over as the divisor, so the cell does the division: a
  // range of 1050 to 1000 on a close of 1000 is passed as 5000 with divisor 1000, or 5.00 percent.
  if (prevClose > 0) w.V(10070, Saturate(((double)high - low) * 100), 0, prevClose, 2);
  else w.V(10070, 0, 0, 0, 2);
}

void WriteChangePercent(RowWriter& w, INT32 price, INT32 reference, int nDigits) {
  // As with the amplitude, the reference serves as divisor: price 1030 on 1000 is 3000 / 1000 =
  // 3.00 percent. A price of 0 means no trade yet and is written as 0, not as a fall of 100
  // percent.
  if (reference == 0) w.V(10057, 0, 0, 0, nDigits);
  else w.V(10057, price == 0 ? 0 : Saturate(((double)price - reference) * 100), 0, reference, nDigits);
}

}  // namespace

// U is the price divisor, D the decimals and R the reference that prices are compared with. Book
// levels are price and volume pairs 8 bytes apart, bids from offset 24 and asks from 64. Either
// pStock or pCommon may be null; the figures taken from them then fall back to R or 0.
void CKPGridTable::FillStockQuoteRow(int nRow, StockRecord* pStock, int U, int D, int R, const BYTE* b,
                                     const BYTE* pCommon, LPARAM colours, UINT flags) {
  // Without a market block the row keeps what it shows.
  if (!b) return;
  RowWriter w(this, nRow, pStock, colours, flags);
  const INT32 open = Int(b, 0), high = Int(b, 4), low = Int(b, 8), P = Int(b, 12);
  // Read as unsigned, so a volume above INT_MAX does not turn negative; it goes to the cell
  // through F for the same reason.
  const UINT32 V = (UINT32)Int(b, 16);
  const double amount = Float(b, 20);
  int H = Int(b, 104);
  // H divides the volume columns, so a block that carries 0 falls back to 100.
  if (H == 0) H = 100;
  const INT32 prevClose = pStock ? pStock->m_lPrevClose : R;
  const WORD wType = pStock ? pStock->m_Key.m_wMarketType : 0;
  const INT32 cur = pCommon ? Int(pCommon, 4) : 0, outer = pCommon ? Int(pCommon, 8) : 0,
              inner = pCommon ? Int(pCommon, 12) : 0;

  w.T(10076, SignText(P, R));
  w.V(10077, Reciprocal(U, P), R, U, D);
  w.V(10048, open, R, U, D);
  w.V(10049, P, R, U, D);
  // Without a trade the change is 0; the plain difference would show the whole reference as a
  // loss.
  w.V(10050, P == 0 ? 0 : Change(P, R), 0, U, D);
  w.F(10051, (double)V, 0, H, 0);
  w.V(10052, cur, 0, H, 0);
  w.V(10053, high, R, U, D);
  w.V(10054, low, R, U, D);
  w.V(10055, Int(b, 24), R, U, D);
  w.V(10056, Int(b, 64), R, U, D);
  WriteChangePercent(w, P, R, D);
  w.V(10059, prevClose, R, U, D);
  WriteVolumeRatio(w, pStock, V, pCommon, wType);
  w.V(10062, Int(b, 28), 0, H, 0);
  w.V(10061, Int(b, 24), R, U, D);
  w.V(10063, Int(b, 64), R, U, D);
  w.V(10064, Int(b, 68), 0, H, 0);
  w.V(10065, inner, 0, H, 0);
  w.V(10066, outer, 0, H, 0);
  w.F(10067, amount, 0, 10000, 2);
  // The average price is brought back to price units: an amount of 1,234,000 over 100,000 shares
  // at U = 100 gives 1234, or 12.34. The test on V avoids dividing by zero.
  w.V(10069, V == 0 ? 0 : Saturate(amount * U / V), R, U, D);
  WriteAmplitude(w, high, low, prevClose);
  long long bids = 0, asks = 0;
  for (int k = 0; k < 5; ++k) {
    // The cast to unsigned comes before the widening; otherwise a volume above INT_MAX would be
    // added as a negative number.
    bids += (UINT32)Int(b, 28 + 8 * k);
    asks += (UINT32)Int(b, 68 + 8 * k);
  }
  WriteBookBalance(w, bids, asks, H);
  for (int k = 0; k < 5; ++k) {
    // Price and volume ids alternate: level k = 4 fills 10110 and 10111 on the bid side, 10120 and
    // 10121 on the ask side.
    w.V(10102 + 2 * k, Int(b, 24 + 8 * k), R, U, D);
    w.V(10103 + 2 * k, Int(b, 28 + 8 * k), 0, H, 0);
    w.V(10112 + 2 * k, Int(b, 64 + 8 * k), R, U, D);
    w.V(10113 + 2 * k, Int(b, 68 + 8 * k), 0, H, 0);
  }
  // The same field feeds two columns whose divisors differ by a factor of 100.
  w.V(10126, Int(b, 108), 0, 10000, D);
  w.V(10127, Int(b, 108), 0, 100, D);
  w.V(10122, Turnover(pStock, V), 0, 10000, 2);
  w.V(10123, pStock ? (int)pStock->m_dwAvgVolume : 0, 0, 1, 0);
  WritePriceEarnings(w, pStock, P, U);
}

// Unlike the stock row, this one has no book levels to read. It takes only two volumes, from
// offsets 32 and 36, and writes 0 to the other book columns so that they do not keep earlier
// figures.
void CKPGridTable::FillIndexQuoteRow(int nRow, StockRecord* pStock, int U, int D, int R, const BYTE* b,
                                     const BYTE* pCommon, LPARAM colours, UINT flags) {
  if (!b) return;
  RowWriter w(this, nRow, pStock, colours, flags);
  const INT32 open = Int(b, 0), high = Int(b, 4), low = Int(b, 8), P = Int(b, 12), V = Int(b, 16);
  const double amount = Float(b, 20);
  const INT32 prevClose = pStock ? pStock->m_lPrevClose : R;
  // Without a positive reference the change is 0, not the price itself.
  const INT32 change = R > 0 ? (P == 0 ? 0 : Change(P, R)) : 0;

  w.T(10076, SignText(P, R));
  w.V(10077, Reciprocal(U, P), R, U, D);
  // Several ids can carry one figure. Each is looked up on its own, so a column set may hold one
  // of them, both or neither.
  for (int id : {10048, 10154}) w.V(id, open, R, U, D);
  for (int id : {10049, 10170}) w.V(id, P, R, U, D);
  for (int id : {10050, 10177}) w.V(id, change, 0, U, D);
  for (int id : {10051, 10171}) w.V(id, V, 0, 1, 0);
  w.V(10052, pCommon ? Int(pCommon, 4) : 0, 0, 100, 0);
  for (int id : {10053, 10156}) w.V(id, high, R, U, D);
  for (int id : {10054, 10157}) w.V(id, low, R, U, D);
  for (int id : {10055, 10056, 10061, 10063}) w.V(id, 0, R, U, D);
  for (int k = 0; k < 5; ++k) {
    w.V(10102 + 2 * k, 0, R, U, D);
    w.V(10112 + 2 * k, 0, R, U, D);
    w.V(10103 + 2 * k, 0, 0, 1, 0);
    w.V(10113 + 2 * k, 0, 0, 1, 0);
  }
  WriteChangePercent(w, P, R, D);
  w.V(10059, prevClose, R, U, D);
  WriteAmplitude(w, high, low, prevClose);
  for (int id : {10060, 10071}) w.V(id, 0, 0, 100, 2);
  w.V(10062, Int(b, 32), 0, 100, 0);
  w.V(10064, Int(b, 36), 0, 100, 0);
  for (int id : {10065, 10066, 10072}) w.V(id, 0, 0, 1, 0);
  // The fraction is dropped before the value is passed, and the divisor is 100 here against 10000
  // in the stock row.
  w.F(10067, std::trunc(amount), 0, 100, 2);
  w.V(10122, 0, 0, 10000, 2);
  w.V(10123, 0, 0, 1, 0);
  w.V(10124, 0, 0, 1, 2);
  for (int id : {10126, 10127}) w.V(id, 0, 0, 100, 0);
}

// The block holds one bid and one ask price but five volumes for each side, 4 bytes apart: bids
// from offset 36, asks from 56. The prices of the deeper levels are worked out from the price
// step.
void CKPGridTable::FillHKQuoteRow(int nRow, StockRecord* pStock, int U, int D, int R, const BYTE* b,
                                  const BYTE* pCommon, LPARAM colours, UINT flags) {
  if (!b) return;
  RowWriter w(this, nRow, pStock, colours, flags);
  const INT32 open = Int(b, 0), high = Int(b, 4), low = Int(b, 8), P = Int(b, 12);
  const UINT32 V = (UINT32)Int(b, 16);
  const double amount = Float(b, 20);
  const INT32 bid = Int(b, 24), ask = Int(b, 28);
  const INT32 prevClose = pStock ? pStock->m_lPrevClose : R;
  const WORD wType = pStock ? pStock->m_Key.m_wMarketType : 0;
  // Stands in for U in the divisions below, which a unit of 0 would break.
  const int nUnit = U ? U : 1;
  // The lower levels of the book are a price step apart from the best prices.
  const double bidStep = (double)(INT32)Saturate(GetPriceSpread((float)bid / nUnit, wType) * nUnit);
  // The step is asked for the real price and scaled back to price units: at unit 1000, a step of
  // 0.01 becomes 10.
  const double askStep = (double)(INT32)Saturate(GetPriceSpread((float)ask / nUnit, wType) * nUnit);

  w.T(10076, SignText(P, R));
  w.V(10077, Reciprocal(U, P), R, U, D);
  w.V(10048, open, R, U, D);
  w.V(10049, P, R, U, D);
  w.V(10050, P == 0 ? 0 : Change(P, R), 0, U, D);
  w.F(10051, (double)V, 0, 1, 0);
  w.V(10052, pCommon ? Int(pCommon, 4) : 0, 0, 1, 0);
  w.V(10053, high, R, U, D);
  w.V(10054, low, R, U, D);
  for (int id : {10055, 10061}) w.V(id, bid, R, U, D);
  for (int id : {10056, 10063}) w.V(id, ask, R, U, D);
  WriteChangePercent(w, P, R, D);
  w.V(10059, prevClose, R, U, D);
  WriteVolumeRatio(w, pStock, V, pCommon, wType);
  w.V(10062, Int(b, 36), 0, 1, 0);
  w.V(10064, Int(b, 56), 0, 1, 0);
  w.V(10065, pCommon ? Int(pCommon, 12) : 0, 0, 1, 0);
  w.V(10066, pCommon ? Int(pCommon, 8) : 0, 0, 1, 0);
  w.F(10067, std::trunc(amount), 0, 10000, 2);
  w.V(10069, V == 0 ? 0 : Saturate(amount * U / V), R, U, D);
  WriteAmplitude(w, high, low, prevClose);
  long long bids = 0, asks = 0;
  for (int k = 0; k < 5; ++k) {
    bids += (UINT32)Int(b, 36 + 4 * k);
    asks += (UINT32)Int(b, 56 + 4 * k);
  }
  WriteBookBalance(w, bids, asks, 1);
  for (int k = 0; k < 5; ++k) {
    // Bids step down from the best price and asks step up. With a bid of 5000 and a step of 10,
    // level k = 2 is 4980.
    w.V(10102 + 2 * k, Saturate(bid - k * bidStep), R, U, D);
    w.V(10103 + 2 * k, Int(b, 36 + 4 * k), 0, 1, 0);
    w.V(10112 + 2 * k, Saturate(ask + k * askStep), R, U, D);
    w.V(10113 + 2 * k, Int(b, 56 + 4 * k), 0, 1, 0);
  }
  // Read from the block here, whereas the stock row computes this column from the circulating
  // shares.
  w.V(10122, Int(b, 32), 0, U, D);
  w.V(10123, pStock ? (int)pStock->m_dwAvgVolume : 0, 0, 1, 0);
  w.V(10124, pCommon ? Int(pCommon, 20) : 0, 0, 100, 2);
  for (int id : {10126, 10127}) w.V(id, 0, 0, 100, D);
}

void CKPGridTable::FillForexQuoteRow(int nRow, StockRecord* pStock, int U, int D, int R, const BYTE* b,
                                     const BYTE*, LPARAM colours, UINT flags) {
  if (!b) return;
  RowWriter w(this, nRow, pStock, colours, flags);
  // Has to precede the writes, since the list is consulted for each cell as it is written.
  w.PaintChangeOf({10051, 10055, 10056});
  const INT32 open = Int(b, 0), high = Int(b, 4), low = Int(b, 8), P = Int(b, 12), bid = Int(b, 16),
              ask = Int(b, 20);
  const INT32 prevClose = pStock ? pStock->m_lPrevClose : R;

  w.T(10076, SignText(P, R));
  // The reciprocal takes as many decimals as its size leaves; without a price it is empty.
  const int n = Reciprocal(U, P);
  // U = 10000 and P = 15000 give n = 6666 and one decimal; n = 45 would get three.
  const int nDigits = n >= 10000 ? 0 : n >= 1000 ? 1 : n >= 100 ? 2 : n >= 10 ? 3 : 4;
  w.V(10077, n, R, U, nDigits);
  w.V(10048, open, R, U, D);
  w.V(10049, P, R, U, D);
  w.V(10050, P == 0 ? 0 : Change(P, R), 0, U, D);
  w.V(10053, high, R, U, D);
  w.V(10054, low, R, U, D);
  for (int id : {10055, 10061}) w.V(id, bid, R, U, D);
  for (int id : {10056, 10063}) w.V(id, ask, R, U, D);
  WriteChangePercent(w, P, R, 2);
  w.V(10059, prevClose, R, U, D);
  w.V(10070, 0, 0, 0, 2);
  for (int id : {10051, 10052, 10060, 10062, 10064, 10065, 10066, 10067, 10069, 10071, 10072, 10122, 10123, 10124,
                 10126, 10127})
    w.V(id, 0, 0, 1, 0);
  // These twenty ids are the five book levels on both sides, which the quote block does not
  // supply.
  for (int id = 10102; id <= 10121; ++id) w.V(id, 0, 0, 1, 0);
}

// The reference argument is left unnamed because prices are compared with S, the previous
// settlement from offset 40 of the block.
void CKPGridTable::FillFuturesQuoteRow(int nRow, StockRecord* pStock, int U, int D, int, const BYTE* b,
                                       const BYTE* pCommon, LPARAM colours, UINT flags) {
  if (!b) return;
  RowWriter w(this, nRow, pStock, colours, flags);
  w.PaintChangeOf({10051, 10055, 10056, 10158, 10159, 10171});
  const INT32 open = Int(b, 0), high = Int(b, 4), low = Int(b, 8), P = Int(b, 12), V = Int(b, 16);
  const INT32 S = Int(b, 40), settle = Int(b, 44);
  // Falls back to 0, not to a reference as in the other rows.
  const INT32 prevClose = pStock ? pStock->m_lPrevClose : 0;

  w.T(10076, SignText(P, S));
  for (int id : {10048, 10154}) w.V(id, open, S, U, D);
  for (int id : {10049, 10170}) w.V(id, P, S, U, D);
  if (S > 0) w.V(10050, P == 0 ? 0 : Change(P, S), 0, U, D);
  else w.V(10050, 0, 0, 0, 0);
  w.V(10177, S > 0 && P != 0 ? Change(P, S) : 0, 0, U, D);
  for (int id : {10051, 10171}) w.V(id, V, 0, 1, 0);
  for (int id : {10052, 10175}) w.V(id, pCommon ? Int(pCommon, 4) : 0, 0, 1, 0);
  for (int id : {10053, 10156}) w.V(id, high, S, U, D);
  for (int id : {10054, 10157}) w.V(id, low, S, U, D);
  for (int id : {10055, 10061, 10158}) w.V(id, Int(b, 24), S, U, D);
  for (int id : {10056, 10063, 10159}) w.V(id, Int(b, 32), S, U, D);
  for (int id : {10062, 10160}) w.V(id, Int(b, 28), 0, 1, 0);
  for (int id : {10064, 10161}) w.V(id, Int(b, 36), 0, 1, 0);
  // Percentages against the previous settlement: empty without one.
  for (int id : {10057, 10178}) w.V(id, S > 0 && P != 0 ? Saturate(((double)P - S) * 100) : 0, 0, S, 2);
  for (int id : {10059, 10155}) w.V(id, prevClose, S, U, D);
  w.V(10065, pCommon ? Int(pCommon, 12) : 0, 0, 1, 0);
  w.V(10066, pCommon ? Int(pCommon, 8) : 0, 0, 1, 0);
  // Always three decimals, whatever D says.
  w.V(10069, Int(b, 92), S, U, 3);
  w.V(10176, Int(b, 20), 0, 1, 0);
  w.V(10180, S, S, U, D);
  w.V(10186, Int(b, 52), S, U, D);
  w.V(10187, Int(b, 56), S, U, D);
  w.V(10188, Int(b, 60), S, U, D);
  w.V(10189, Int(b, 64), S, U, D);
  w.V(10190, Change(settle, S), 0, U, D);
  // A settlement of 3060 on S = 3000 is passed as 6000 with divisor 3000, or 2.00 percent. Both
  // figures must be present; otherwise 0 is written.
  w.V(10191, S > 0 && settle != 0 ? Saturate(((double)settle - S) * 100) : 0, 0, S, 2);
  for (int id : {10060, 10067}) w.V(id, 0, 0, 1, 2);
  w.V(10070, 0, 0, 0, 2);
  for (int id : {10126, 10127}) w.V(id, 0, 0, 100, 0);
}

// ---- Price-offer rows ----

namespace {

CString OfferCodeText(LPCSTR section, int nNumber) {
  CString key;
  key.Format("%d", nNumber);
  // The number is the key within the section. A key that is missing or has no text reads back
  // empty and is shown as the placeholder.
  CString text = ReadIniStringDefault(section, key, "", GetPathOfType(PATH_SETTING) + kPriceOfferCodeFile);
  return text.IsEmpty() ? CString(PLACEHOLDER_TEXT) : text;
}

// The time of a record: date and time, the date alone, or a time of day in 1970.
CString OfferTimeText(INT32 seconds, bool bDateOnly) {
  // Zero and negative times count as not set.
  if (seconds <= 0) return PLACEHOLDER_TEXT;
  time_t t = seconds;
  struct tm local;
  bool ok = localtime_r(&t, &local) != nullptr;
  int year = ok ? local.tm_year + 1900 : 0, month = ok ? local.tm_mon + 1 : 0, day = ok ? local.tm_mday : 0;
  int hour = ok ? local.tm_hour : -1, minute = ok ? local.tm_min : -1, second = ok ? local.tm_sec : -1;
  CString text;
  // A count that falls in 1970 carries no date: 5400 seconds in a zone eight hours ahead of UTC
  // reads 9:30:0. The parts are not padded with zeros.
  if (year > 1970) {
    if (bDateOnly) text.Format("%d-%d-%d", year, month, day);
    else text.Format("%d-%d-%d %d:%d:%d", year, month, day, hour, minute, second);
  } else {
    text.Format("%d:%d:%d", hour, minute, second);
  }
  return text;
}

// bCoded changes the meaning of some fields: the two volumes and the open interest become numbers
// looked up as texts, and the time is cut to its date.
void FillOffer(CKPGridTable* pTable, int nRow, StockRecord* pStock, int U, int D, int R, const BYTE* pData,
               LPARAM colours, UINT flags, bool bCoded) {
  if (!pData) return;
  PriceOfferRecord o;
  // Copying the record out makes its alignment irrelevant, but pData must hold at least sizeof o
  // bytes.
  std::memcpy(&o, pData, sizeof o);
  RowWriter w(pTable, nRow, pStock, colours, flags);
  w.T(10076, SignText(o.price, R));
  w.V(10048, o.open, R, U, D);
  w.V(10053, o.high, R, U, D);
  w.V(10054, o.low, R, U, D);
  w.V(10049, o.price, R, U, D);
  w.V(10171, o.volume, 0, 1, 0);
  // The coded form uses this field as a condition code and writes it to column 10176 further down.
  if (!bCoded) w.V(10172, o.openInterest, 0, 1, 0);
  w.V(10158, o.bid, R, U, D);
  if (bCoded) w.T(10160, OfferCodeText("COMMERCE", o.bidVolume));
  else w.V(10160, o.bidVolume, 0, 1, 0);
  w.V(10159, o.ask, R, U, D);
  if (bCoded) w.T(10161, OfferCodeText("CONDITION1", o.askVolume));
  else w.V(10161, o.askVolume, 0, 1, 0);
  w.V(10179, o.settle, R, U, D);
  w.V(10180, o.prevSettle, R, U, D);
  w.V(10173, o.settlement, R, U, D);
  w.V(10186, o.histHigh, R, U, D);
  w.V(10187, o.histLow, R, U, D);
  w.V(10188, o.upperLimit, R, U, D);
  w.V(10189, o.lowerLimit, R, U, D);
  w.V(10190, o.change, 0, U, D);
  w.T(10191, OfferTimeText(o.time, bCoded));
  w.T(10182, OfferCodeText(bCoded ? "PLACE" : "CODE", o.place));
  if (bCoded) w.T(10176, OfferCodeText("CONDITION2", o.openInterest));
  w.V(10183, o.openVolume, 0, 1, 0);
  w.V(10184, o.closeVolume, 0, 1, 0);
  w.V(10059, o.prevClose, R, U, D);
}

}  // namespace

// The plain form: volumes and open interest are written as numbers, the time in full.
void CKPGridTable::FillOfferRow(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                                const BYTE* pData, const void*, LPARAM colours, UINT flags) {
  FillOffer(this, nRow, pStock, nDivisor, nDecimals, nReference, pData, colours, flags, false);
}

void CKPGridTable::FillOfferRowCoded(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                                     const BYTE* pData, const void*, LPARAM colours, UINT flags) {
  FillOffer(this, nRow, pStock, nDivisor, nDecimals, nReference, pData, colours, flags, true);
}
