// The finance and related-values panels: the finance rows with their units, the related-values
// requests, answers and pushes, and the value comparison the formula jobs share.
#include "reports/right/GridFinance.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/values/SeriesValue.h"
#include "core/connections/DataWindowRegistry.h"
#include "grid/ColumnCatalogue.h"
#include "reports/detail/GridTableDetailBase.h"

namespace {

constexpr UINT kFinanceCells = 0x15;  // by catalogue id, widening the column
// The order here is the order of the rows in the finance list, since SetStock walks it from front
// to back. An id that yields no name takes no row, so the rows after it move up without a gap.
constexpr int kFinanceIds[] = {11151, 11157, 11199, 11182, 11183, 11190, 11194, 11152, 11153, 11154,
                               11155, 11156, 11158, 11159, 11172, 11173, 11174, 11175, 11176, 11177,
                               11178, 11179, 11180, 11181, 11184, 11185, 11186, 11187, 11188, 11189,
                               11191, 11192, 11193, 11195, 11196, 11197, 11198};
static_assert(sizeof kFinanceIds / sizeof kFinanceIds[0] == 37);

// Formats into a fixed 128-byte buffer, so longer output is cut to 127 characters and still
// terminated.
CString FinanceText(LPCSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  char text[128];
  std::vsnprintf(text, sizeof text, pszFormat, args);
  va_end(args);
  return text;
}

CString FinanceEmptyText() {
  char text[16];
  CKPGridTable::FormatSignedNumber(0, 0, 1, 0, text, sizeof text, 0);
  return text;
}

// Copies the bytes rather than casting the pointer, because packet fields may lie at unaligned
// offsets. The caller must have checked that nOffset plus the size of T lies inside the data.
template <class T>
T FinanceReadAt(const BYTE* p, int nOffset) {
  T v;
  std::memcpy(&v, p + nOffset, sizeof v);
  return v;
}

}  // namespace

bool IsValueAbove(const SeriesValue& value, double threshold) { return value.value > threshold; }

// ---- The finance host ----

IMPLEMENT_DYNCREATE(CDefFinance, CDefRightBase)

CKPGridTable* CDefFinance::CreateGrid() {
  if (m_pGrid) return m_pGrid;
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.columnCount = 2;
  info.fixedRowCount = 0;
  info.fixedColumnCount = 1;
  return MakeGrid(new CGridFinance, 1002, info);
}

// Chooses the unit text and the divisor that fits it. Two id groups change to a larger unit at a
// threshold, with a divisor 10000 times greater. In the first group 9999 stays 9999, while 10000
// becomes 1 in the larger unit. In the second, 50000 becomes 5000 and 250000 becomes 2.5. Other
// ids keep the divisor 1.
const char* CDefFinance::GetFinanceUnit(int nId, double v, double* pDivisor) {
  double d = 1;
  const char* unit = "\xD4\xAA";
  if (nId >= 11151 && nId <= 11159) {
    const bool bSmall = v > -10000 && v < 10000;
    d = bSmall ? 1 : 10000;
    unit = bSmall ? "\xCD\xF2" : "\xD2\xDA";
  } else if ((nId >= 11172 && nId <= 11179) || (nId >= 11181 && nId <= 11193)) {
    const bool bSmall = v > -100000 && v < 100000;
    d = bSmall ? 10 : 100000;
    unit = bSmall ? "\xCD\xF2" : "\xD2\xDA";
  } else if (nId == 11198 || nId == 11199) {
    unit = "\xA3\xA5";
  }
  if (pDivisor) *pDivisor = d;
  return unit;
}

// Scales the value by its unit, prints five decimals and then shortens the text. For id 11151,
// 123456 is divided by 10000 to 12.3456, loses its trailing zero and is cut to 12.34 before the
// unit is added. A zero gives an empty text, so the cell stays blank.
CString CDefFinance::FormatFinanceValue(int nId, double v) {
  if (v == 0) return CString();
  double d = 1;
  const char* unit = GetFinanceUnit(nId, v, &d);
  const double w = v / d;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%16.5f", w);
  CString text = buffer;
  text.TrimLeft(' ');
  // Trailing zeros go, then a lone "0." and a trailing point.
  int n = text.GetLength();
  while (n > 0 && text[n - 1] == '0') --n;
  // The scan stops at the decimal point, so zeros of the whole part survive: "100.00000" becomes
  // "100." here and "100" below.
  text = text.Left(n);
  text.TrimRight(' ');
  if (text == "0.") {
    text.Empty();
  } else if (!text.IsEmpty() && text[text.GetLength() - 1] == '.') {
    text = text.Left(text.GetLength() - 1);
  } else if (std::fabs(w * 100) > 1) {
    // Two decimals, cut rather than rounded.
    const int nPoint = text.Find('.');
    if (nPoint >= 0 && text.GetLength() > nPoint + 3) text = text.Left(nPoint + 3);
    // Cutting can leave two zeros that the scan above could not see: 5.00123 is cut to "5.00" and
    // ends as "5".
    if (text.GetLength() >= 3 && text.Right(3) == ".00") text = text.Left(text.GetLength() - 3);
  }
  if (v < 0) text = " " + text;
  if (w != 0 && !text.IsEmpty()) text += unit;
  return text;
}

// Returns the next free row, or -1 when the id has no name and nothing was written. The caller
// keeps its row number on -1.
int CDefFinance::AddFinanceRow(CKPGridTable* pGrid, int nId, int nRow) {
  CString name;
  switch (nId) {
    case 11151: name = "\xD7\xDC\xB9\xC9\xB1\xBE"; break;
    case 11172: name = "\xD7\xDC\xD7\xCA\xB2\xFA"; break;
    case 11180: name = "\xC3\xBF\xB9\xC9\xB9\xAB\xBB\xFD\xBD\xF0"; break;
    default: name = GetColumnName(WORD(nId)); break;
  }
  if (name.IsEmpty()) return -1;
  double v = m_finance.m_nFlag == 0 ? 0 : GetFinanceValue(&m_finance, nId);
  // A missing or undefined figure is turned into 0, which FormatFinanceValue shows as blank, so
  // the row keeps its name without a value.
  if (v == FINANCE_INVALID_VALUE || std::isnan(v)) v = 0;
  if (auto* pFinance = dynamic_cast<CGridFinance*>(pGrid)) pFinance->SetRow(nRow, name, FormatFinanceValue(nId, v));
  return nRow + 1;
}

CKPGridTable* CDefFinance::SetStock(StockRecord* pStock) {
  CKPGridTable* pGrid = CDefRightBase::SetStock(pStock);
  if (!pStock) return nullptr;
  if (!pGrid) return nullptr;
  if (!dynamic_cast<CGridFinance*>(pGrid)) return nullptr;
  // Without local data the record is reset, so that figures of the previous security do not stay
  // in the list.
  if (const FinanceRecord* pRecord = GetFinanceData(&pStock->m_Key)) m_finance = *pRecord;
  else m_finance = FinanceRecord{};
  int nRow = 0;
  for (int nId : kFinanceIds) {
    const int nNext = AddFinanceRow(pGrid, nId, nRow);
    if (nNext >= 0) nRow = nNext;
  }
  pGrid->ResetScrollBars();
  pGrid->RedrawVisibleCells();
  return pGrid;
}

// ---- CGridFinance ----

IMPLEMENT_DYNCREATE(CGridFinance, CGridRightBase)

CGridFinance::CGridFinance() {
  CNamedObject::SetName("[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xB2\xC6]");
  RegisterDataWindow(this);
}

// Undoes the registration made in the constructor, so the registry is not left with a pointer to a
// destroyed grid.
CGridFinance::~CGridFinance() { UnregisterDataWindow(this); }

void CGridFinance::ResetColumnIndex(LPCSTR text) {
  // The flag is set while the old columns are deleted. A nested call during that time skips the
  // replacement and goes straight to the base class.
  if (!m_bReplacing) {
    m_bReplacing = TRUE;
    DeleteColumns(0, -1);
    m_bReplacing = FALSE;
    AddCatalogueColumns(11080);
    AddCatalogueColumns(11081);
  }
  CKPGridTable::ResetColumnIndex(text);
}

void CGridFinance::SetRow(int nRow, LPCSTR name, LPCSTR value) {
  if (nRow < m_nFixedRows) return;
  // Appends rows until nRow exists. With two rows present, a call for row 4 adds two rows with
  // empty names and then the named one. This lets the related values start at row 2 before the
  // limit prices have filled rows 0 and 1. A failed insert ends the call.
  while (nRow >= m_nRows)
    if (InsertRow(nRow == m_nRows ? name : "") < 0) return;
  SetCellText(nRow, 11080, name, kFinanceCells, 0);
  SetCellText(nRow, 11081, value, kFinanceCells, 0);
}

StockRecord* CGridFinance::ValueStock() {
  // The panel's security comes first and the drop record is the fallback. The result can be null,
  // which callers must check.
  if (StockRecord* pStock = PanelStock()) return pStock;
  return m_dropRecord.record;
}

BOOL CGridFinance::IsRelatedValuesPanel() { return dynamic_cast<CDefRightChartValue*>(GetParent()) != nullptr; }

RelatedValuesRecord& CGridFinance::Values() {
  // The record is created zeroed on first use, so GetValues returns null until an answer or a push
  // has needed it.
  if (!m_pValues) m_pValues = std::make_unique<RelatedValuesRecord>(RelatedValuesRecord{});
  return *m_pValues;
}

// Builds two packets for one security: the limit-price request goes out through pRequests and
// pLengths, the related-values request is the return value. With no security the length is 0 and
// the result is null.
BYTE* CGridFinance::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int, CPtrArray*,
                                     CPtrArray* pRequests, CWordArray* pLengths) {
  if (pLength) *pLength = 0;
  StockRecord* pStock = ValueStock();
  if (!pStock) return nullptr;
  auto build = [&](WORD wType) {
    BYTE* p = NewRequestPacket(RELATED_REQUEST_SIZE);
    std::memset(p, 0, RELATED_REQUEST_SIZE);
    std::memcpy(p, &wType, 2);
    p[2] = cSequence;
    const INT32 lRequester = GetRequesterKey();
    std::memcpy(p + 4, &lRequester, 4);
    std::memcpy(p + 8, &pStock->m_Key, 8);
    const SHORT nOne = 1;
    std::memcpy(p + 16, &nOne, 2);
    std::memcpy(p + 20, &pStock->m_Key, 8);
    return p;
  };
  BYTE* pLimits = build(RELATED_LIMITS_REQUEST);
  if (pRequests && pLengths) {
    pRequests->Add(pLimits);
    pLengths->Add(WORD(RELATED_REQUEST_SIZE));
  } else {
    // With no arrays to carry it, the extra packet has to be released here because nobody else
    // receives it.
    FreeRequestPacket(pLimits);
  }
  if (pKey) *pKey = pStock->m_Key;
  if (pLength) *pLength = RELATED_REQUEST_SIZE;
  return build(RELATED_VALUES_REQUEST);
}

void CGridFinance::FillRowsFromPacket(const RequestHeader* pHeader, const BYTE*, int, const CommNotify* pNotify) {
  if (!pHeader || !pNotify || !pNotify->data || !IsRelatedValuesPanel()) return;
  const BYTE* pData = pNotify->data;
  const int nLength = int(pNotify->done);
  if (pHeader->m_wType == RELATED_LIMITS_REQUEST) {
    // The 20 bytes are the header and the 16 are the least the record needs, as its second float
    // ends at offset 16. Answers to another requester are ignored.
    if (pHeader->m_lRequester != GetRequesterKey() || nLength < 20 + 16) return;
    FillLimitPrices(pData + 20);
    RedrawVisibleCells();
  } else if (pHeader->m_wType == RELATED_VALUES_REQUEST) {
    RelatedValuesRecord& r = Values();
    r = RelatedValuesRecord{};
    // The copy starts at the header because the record includes it. The record was zeroed just
    // before, so a short answer leaves the remaining fields 0, and a long one is cut at the
    // record's size.
    std::memcpy(&r, pData, std::min<size_t>(sizeof r, size_t(std::max(0, nLength))));
    FillRelatedValues(&r);
    RedrawVisibleCells();
  }
}

void CGridFinance::OnPushData(const RequestHeader* pHeader, const BYTE* pFirst, int nCount, const CommNotify* pNotify) {
  if (!pHeader || !pFirst || nCount <= 0) return;
  auto* pHost = dynamic_cast<CDefRightChartValue*>(GetParent());
  StockRecord* pStock = pHost ? pHost->GetStock() : nullptr;
  if (!pStock) return;
  // The security's own entry of the packet.
  const BYTE* pEntry = pFirst;
  int nSize = 144;
  if (pNotify && pNotify->data && int(pNotify->done) > 20) {
    const BYTE* pFound = nullptr;
    if (FindStockRecordInPacket(reinterpret_cast<const RequestHeader*>(pNotify->data), int(pNotify->done), &pFound,
                                pStock, nullptr) < 0 || !pFound)
      return;
    pEntry = pFound;
    nSize = int(pNotify->data + pNotify->done - pFound);
  }
  // The last field read below is the float at 52, which ends at byte 56. The key is compared again
  // because the entry may be pFirst, taken without a search.
  if (nSize < 56 || std::memcmp(pEntry, &pStock->m_Key, 8) != 0) return;
  RelatedValuesRecord& r = Values();
  const UINT32 nVolume = FinanceReadAt<UINT32>(pEntry, 48);
  if (nVolume < r.volume) return;  // older than what is shown
  r.trades += 1;
  r.volume = nVolume;
  r.amount = FinanceReadAt<float>(pEntry, 52);
  r.price = FinanceReadAt<INT32>(pEntry, 44);
  r.minutes = GetSubTypeAmountUnit(pStock->m_Key.m_wMarketType);
  FillRelatedValues(&r);
}

void CGridFinance::FillLimitPrices(const BYTE* pRecord) {
  StockRecord* pStock = ValueStock();
  const int nUnit = pStock ? GetPriceUnit(pStock) : 1;
  const short nDecimals = pStock ? short(GetStockPriceDecimals(pStock)) : 2;
  const int nReference = pStock ? pStock->m_lPrevClose : 0;
  char text[48];
  FormatSignedDouble(FinanceReadAt<float>(pRecord, 8), nReference, nUnit, nDecimals, text, sizeof text, 0);
  SetRow(0, "\xD5\xC7\xCD\xA3\xBC\xDB", text);
  FormatSignedDouble(FinanceReadAt<float>(pRecord, 12), nReference, nUnit, nDecimals, text, sizeof text, 0);
  SetRow(1, "\xB5\xF8\xCD\xA3\xBC\xDB", text);
}

void CGridFinance::FillRelatedValues(RelatedValuesRecord* pR) {
  if (!pR) return;
  RelatedValuesRecord& R = *pR;
  StockRecord* S = ValueStock();
  int D = 1;
  short nDecimals = 2;
  if (S) {
    D = GetPriceUnit(S);
    nDecimals = short(GetStockPriceDecimals(S));
  }
  const CString empty = FinanceEmptyText();
  const INT32 P = R.price;
  const double V = R.volume;
  const double amount = R.amount;
  const INT32 T = R.trades;
  const FinanceRecord* pFinance = S ? GetFinanceData(&S->m_Key) : nullptr;
  // P/E from the earnings per share.
  double E = pFinance ? GetFinanceValue(pFinance, FINANCE_EARNINGS_PER_SHARE) : 0;
  if (E == FINANCE_INVALID_VALUE || std::isnan(E)) E = 0;
  // The price is a whole number of price units, so the earnings are brought to the same scale.
  // With a unit of 1000, a price of 12340 and earnings of 0.5 give 12340 / 500 = 24.68. Losses,
  // zero earnings and a zero price show the empty text.
  E *= D;
  SetRow(2, "\xCA\xD0\xD3\xAF\xC2\xCA", E > 0 && P != 0 ? FinanceText("%.2f", P / E) : empty);
  // Turnover and float from the circulating shares.
  const double C = S ? GetCirculatingShares(pFinance, &S->m_Key) : FINANCE_INVALID_VALUE;
  const bool bValid = C != FINANCE_INVALID_VALUE && !std::isnan(C);
  if (bValid && C > 0.0001) {
    const double t = C > 10000 ? V * 10000 / C : V / C;
    SetRow(3, "\xBB\xBB\xCA\xD6\xC2\xCA", FinanceText("%.2f%%", t / 10000));
  } else {
    SetRow(3, "\xBB\xBB\xCA\xD6\xC2\xCA", empty);
  }
  if (!bValid) SetRow(4, "\xC1\xF7\xCD\xA8\xC5\xCC", empty);
  else if (C > 10000) SetRow(4, "\xC1\xF7\xCD\xA8\xC5\xCC", FinanceText("%.2f\xD2\xDA", C / 1000000));
  else SetRow(4, "\xC1\xF7\xCD\xA8\xC5\xCC", FinanceText("%.2f\xCD\xF2", C));
  SetRow(5, "\xD7\xDC\xBD\xF0\xB6\xEE", FinanceText("%.2f\xCD\xF2", amount * 0.0001));
  SetRow(6, "\xB3\xC9\xBD\xBB\xB1\xCA\xCA\xFD", FinanceText("%d\xB1\xCA", T));
  // Shares per trade, then divided by 100 and cut to a whole number: 1200000 shares in 400 trades
  // give 30. The test for T avoids a division by zero.
  SetRow(7, "\xC3\xBF\xB1\xCA\xBE\xF9\xC1\xBF", (T ? FinanceText("%d", int(V / T / 100)) : CString("0")) + "\xCA\xD6");
  SetRow(8, "\xC3\xBF\xB1\xCA\xBE\xF9\xB6\xEE", (T ? FinanceText("%.2f", amount / T * 0.0001) : CString("0")) + "\xCD\xF2");
  // Minutes traded; without them the sub-type's value.
  if (R.minutes <= 0 && S) R.minutes = GetSubTypeAmountUnit(S->m_Key.m_wMarketType);
  const INT32 M = R.minutes;
  // The value -1 would make the divisor 0, so it means no division by time. Otherwise 1200000
  // shares with M at 119 give 10000 per minute, shown as 100.
  SetRow(9, "\xB7\xD6\xD6\xD3\xBE\xF9\xC1\xBF", FinanceText("%d", int(M == -1 ? V / 100 : V / (M + 1.0) / 100)) + "\xCA\xD6");
  // Per minute: no minutes, no amount per minute.
  if (M == 0) SetRow(10, "\xB7\xD6\xD6\xD3\xBE\xF9\xB6\xEE", empty);
  else SetRow(10, "\xB7\xD6\xD6\xD3\xBE\xF9\xB6\xEE", FinanceText("%.2f\xCD\xF2", (M == -1 ? amount : amount / M) * 0.0001));
  struct {
    int row;
    const char* name;
    INT32 value;
  } const prices[] = {{11, "10\xCC\xEC\xBE\xF9\xD6\xB5", R.average[0]}, {12, "20\xCC\xEC\xBE\xF9\xD6\xB5", R.average[1]}, {13, "50\xCC\xEC\xBE\xF9\xD6\xB5", R.average[2]},
                      {14, "\xD2\xBB\xB8\xF6\xD4\xC2\xD7\xEE\xB8\xDF", R.monthHigh}, {15, "\xD2\xBB\xB8\xF6\xD4\xC2\xD7\xEE\xB5\xCD", R.monthLow},
                      {16, "\xD2\xBB\xC4\xEA\xD7\xEE\xB8\xDF", R.yearHigh},   {17, "\xD2\xBB\xC4\xEA\xD7\xEE\xB5\xCD", R.yearLow}};
  for (const auto& p : prices) {
    char text[48] = "0";
    // Until a trade is counted these rows show a plain 0. After that each price is formatted with
    // the last price as its reference.
    if (T != 0) FormatSignedNumber(p.value, P, D, nDecimals, text, sizeof text, 0);
    SetRow(p.row, p.name, text);
  }
}
