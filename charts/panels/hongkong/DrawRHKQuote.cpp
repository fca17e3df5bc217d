/*
 * Turns Hong Kong quote and statistics answers into cell texts for four tables: a text quote, a
 * static data page, a detail page and a two-group stock quote. Each OnAnswer hands the packet to
 * OfferHKAnswer, which locates the record and calls back the table's fill method; a TRUE from
 * there leads to a redraw. The fill methods get price unit, decimals and previous close from
 * ScaleOf and write nothing when it fails. Rows are known only by position, so a label list and
 * its fill methods must change together. The static and detail pages also ask for statistics,
 * through BuildHKStatisticsRequest.
 */
#include "platform/platform.h"
#include "charts/panels/hongkong/DrawRHKQuote.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/hongkong/HKPanelRecords.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/connections/QevComm.h"
#include "core/info/HKStaticData.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/RealTimeRecords.h"
#include "platform/win/Input.h"

// The price step of a market at a price (core's small tables; their header is not taken in
// here, its period macros meet the chart pages' names).
float GetPriceSpread(float fPrice, WORD wMarketType);

namespace {

constexpr short kHKAmountColour = 14;  // "成交额"
constexpr DWORD kHKStyleWord = 0x4009000;
constexpr DWORD kHKLayoutFlags = 0x84;

CString HKNumber(int value, int reference, int divisor, short digits, BYTE flags = 0) {
  char buf[64];
  FormatSignedNumber(value, reference, divisor, digits, buf, sizeof buf, flags);
  return buf;
}

CString HKNumberD(double value, int reference, int divisor, short digits, BYTE flags = 0) {
  char buf[64];
  FormatNumberText(value, reference, divisor, digits, buf, sizeof buf, flags);
  return buf;
}

CString LotText(int n) {
  CString s;
  s.Format(" %d", n);
  return s;
}

// The tail's fields by their offsets in the 24 bytes after the key.
INT32 TailInt(const RealTimeCommonBlock& tail, int nOffset) {
  INT32 v;
  // Copied bytewise, so the offset need not suit the alignment of an INT32. It must not exceed 20,
  // or the four bytes would leave the 24-byte tail.
  std::memcpy(&v, reinterpret_cast<const BYTE*>(&tail) + nOffset, 4);
  return v;
}

// A row's place in the vector is the row number that the fill methods write to. A valueColour of 0
// means no colour of its own, and InitHKTable then passes null.
struct HKRow {
  const char* label;
  WORD flags;
  short valueColour;
};

// The single value column and the labelled rows of a Hong Kong table, handed to InitTable.
void InitHKTable(CDrawRTable& t, const std::vector<HKRow>& specs, WORD wColumnFormat, const char* pszColumn,
                 int nRows, int nGroups, CViewObject* pView) {
  const COLORREF* pFixed = PanelColour(PCOL_FIXED_TEXT);
  std::vector<RTableItem> columns(1);
  columns[0].Init(0, pszColumn, 0x0300, wColumnFormat, pFixed, nullptr, 0);
  std::vector<RTableItem> rows(specs.size());
  for (size_t i = 0; i < specs.size(); ++i)
    rows[i].Init(0, specs[i].label, specs[i].flags, DT_RIGHT, pFixed,
                 specs[i].valueColour ? PanelColour(specs[i].valueColour) : nullptr, 0);
  t.SetUsedRowCount((int)rows.size());
  t.InitTable(0, 1, nRows, nGroups, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1, PanelColour(PCOL_HLINE),
              PanelColour(PCOL_VLINE), columns, rows, pView);
}

// The scale of a refresh; FALSE without a data provider or a security.
BOOL ScaleOf(CDrawRTable& t, INT32 lPrevClose, HKPriceScale* pScale) {
  const StockRecord* pStock = t.GetStockRecord();
  // A TRUE result also tells the caller that GetStockRecord is not null; the fill methods rely on
  // this when they use the key without a test of their own.
  if (!pStock || !t.GetOwnerView() || !GetDataProvider(t.GetOwnerView())) return FALSE;
  pScale->unit = GetPriceUnit(&pStock->m_Key);
  // The result of CheckStockCode serves here as the number of decimals of a price.
  pScale->decimals = (short)CheckStockCode(&pStock->m_Key);
  // A positive value from the caller wins; 0 means the previous close of the record.
  pScale->prevClose = lPrevClose > 0 ? lPrevClose : pStock->m_lPrevClose;
  return TRUE;
}

// The quote's lot size kept for the security (1 when the quote has none), so that the text
// quote and the detail page show it after a change of security.
void StoreLotSize(CDrawRTable& t, const RealTimeHKQuote& q) {
  if (const StockRecord* pStock = t.GetStockRecord()) SetHKStockData(&pStock->m_Key, q.m_lLotSize ? q.m_lLotSize : 1);
}

// A security without static data gives 0, not a placeholder. nOffset counts bytes from the start
// of the block, and the caller must keep all four bytes inside it.
float StaticFloat(const StockKey& key, int nOffset) {
  const BYTE* p = FindHKStaticData(&key);
  if (!p) return 0;
  float f;
  std::memcpy(&f, p + nOffset, 4);
  return f;
}


}  // namespace

CString HKPriceScale::Price(INT32 v) const { return HKNumber(v, prevClose, unit, decimals); }

// Both values are above 0 when they are subtracted, so the difference cannot overflow. With a
// close of 10000 a price of 10500 gives 500, still in price units, which is why the unit is passed
// on as the divisor.
CString HKPriceScale::Change(INT32 v) const {
  return v > 0 && prevClose > 0 ? HKNumber(v - prevClose, 0, unit, decimals) : CString(PLACEHOLDER_TEXT);
}

// A price of 10500 over a close of 10000 gives 500 * 100.0 / 10000 = 5.0. That is already a
// percentage, hence the divisor of 1 in place of the price unit. The test of prevClose also guards
// the division.
CString HKPriceScale::ChangePercent(INT32 v) const {
  return v > 0 && prevClose > 0 ? HKNumberD((v - prevClose) * 100.0 / prevClose, 0, 1, 2, FMT_PERCENT)
                                : CString(PLACEHOLDER_TEXT);
}

// TRUE means that the packet concerns the table and a redraw should follow, not that a callback
// ran: a quote cut short, an entry of another size in type 0x0201 and a type without a case here
// also give TRUE. A caller that passes no statistics callback gets FALSE for such an answer.
BOOL OfferHKAnswer(CDrawRTable& table, const CommNotify* pNotice, const HKQuoteFill& quote,
                   const HKStatisticsFill& statistics) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data) return FALSE;
  const StockRecord* pStock = table.GetStockRecord();
  const BYTE* p = pNotice->data;
  const int nLength = (int)pNotice->done;
  // The first 20 bytes cover the type word at 0 and the count at 16; whatever lies beyond is
  // checked where it is read.
  if (!pStock || nLength < 20 || !IsCurrentPacket(p)) return FALSE;
  const BOOL bHistory = table.HasStyle(RTS_HISTORY) != 0;
  // In each call pTail lies 24 bytes before pQuote, so the one test of the quote's end covers
  // both. The records are copied out because their place in the packet need not suit their
  // alignment.
  auto fillAt = [&](const BYTE* pTail, const BYTE* pQuote) {
    if (pQuote + sizeof(RealTimeHKQuote) > p + nLength) return;
    RealTimeHKQuote q;
    RealTimeCommonBlock tail;
    std::memcpy(&q, pQuote, sizeof q);
    std::memcpy(&tail, pTail, sizeof tail);
    quote(q, tail);
  };
  if (IsCodeListPacket(p, 0)) {
    if (bHistory) return FALSE;
    // The security's entry is looked up by key. It is then read as an 8-byte key, the 24-byte tail
    // at 8 and the quote at 32.
    const BYTE* pEntry = nullptr;
    if (table.FindQuoteEntryByKey(p, nLength, &pStock->m_Key, &pEntry) < 0 || !pEntry) return FALSE;
    // The data size that belongs to the entry's key must match this quote, or the bytes would be
    // read with the wrong layout.
    if (GetRealTimeDataSize(reinterpret_cast<const StockKey*>(pEntry), 0) != (int)sizeof(RealTimeHKQuote)) return FALSE;
    fillAt(pEntry + 8, pEntry + 32);
    return TRUE;
  }
  if (!table.IsAnswerForObject(p, nLength, nullptr)) return FALSE;
  WORD wType;
  std::memcpy(&wType, p, 2);
  switch (wType) {
    case 0x0201: {
      SHORT nCount;
      std::memcpy(&nCount, p + 16, 2);
      // The 52 bytes are 20 of header, 8 of key and 24 of tail, so the key at 20 can be read for
      // the size test. Only the first entry is used, however large the count.
      if (bHistory || nCount <= 0 || nLength < 52) return FALSE;
      if (GetRealTimeDataSize(reinterpret_cast<const StockKey*>(p + 20), 0) == (int)sizeof(RealTimeHKQuote))
        fillAt(p + 28, p + 52);
      return TRUE;
    }
    case 0x0301:
      if (bHistory) return FALSE;
      // The tail starts at 20 here and at 16 in type 0x0305; the quote follows 24 bytes later in
      // both.
      fillAt(p + 20, p + 44);
      return TRUE;
    case 0x0305:
      if (bHistory) return FALSE;
      fillAt(p + 16, p + 40);
      return TRUE;
    case HK_STATISTICS: {
      // The answer is read to its last field: a shorter one is not this record.
      if (!statistics || bHistory || nLength < (int)sizeof(HKStatisticsAnswer)) return FALSE;
      HKStatisticsAnswer a;
      std::memcpy(&a, p, sizeof a);
      statistics(a);
      return TRUE;
    }
    default:
      return TRUE;
  }
}

// Returns the number of packets added, 0 or 1, and sets *pCount to match. It is cleared first, so
// the early exits need not touch it. The security joins pStocks before the packet is built and
// stays there even if that fails.
int BuildHKStatisticsRequest(CDrawRTable& table, CPtrArray* pPackets, int nSequence, SHORT* pCount,
                             CWordArray* pLengths, CPtrArray* pStocks) {
  if (pCount) *pCount = 0;
  StockRecord* pStock = table.GetStockRecord();
  if (!pStock) return 0;
  if (pStocks) {
    // The record found by this lookup is the one compared and listed, not the table's own pointer.
    // The comparison by pointer keeps it from entering twice.
    StockRecord* pListed = FindStockByCode(&pStock->m_Key, FALSE);
    BOOL bListed = FALSE;
    for (INT_PTR i = 0; pListed && i < pStocks->GetSize(); ++i) bListed |= pStocks->GetAt(i) == pListed;
    if (pListed && !bListed) pStocks->Add(pListed);
  }
  int nLength = 0;
  BYTE* p = BuildHKRequest(HK_STATISTICS, pStock, table.GetId(), (BYTE)nSequence, &nLength);
  if (!p) return 0;
  // Without both lists there is nowhere to hand the packet over, so it is freed here. Otherwise
  // pPackets holds it, and each packet has its length at the same position in pLengths.
  if (!pPackets || !pLengths) {
    FreeRequestPacket(p);
    return 0;
  }
  pPackets->Add(p);
  pLengths->Add((WORD)nLength);
  if (pCount) *pCount = 1;
  return 1;
}

// ---- Text quote ----

CDrawRHKTextQuote::CDrawRHKTextQuote(CViewObject* pView, int bStock) : CDrawRTable(CRect()), m_bStock(bStock) {
  SetOwner(pView);
  // The top border is added only when the test of the layout flags gives zero.
  AddStyle(TestPanelDisplayFlags(kHKLayoutFlags) ? kHKStyleWord : kHKStyleWord | RTS_BORDER_TOP);
  SetName("[\xB8\xDB\xB9\xC9-\xCE\xC4\xB1\xBE\xB1\xA8\xBC\xDB]");  // [港股-文本报价]
}

void CDrawRHKTextQuote::SetupRows(CViewObject* pView) {
  std::vector<HKRow> rows = {
      {"\xBF\xAA\xC5\xCC\xBC\xDB", 0x4A00, 0},   {"\xD7\xEE\xB8\xDF\xBC\xDB", 0x4A00, 0},   {"\xD7\xEE\xB5\xCD\xBC\xDB", 0x4A00, 0},  // 开盘价 最高价 最低价
      {"\xD7\xF2\xCA\xD5\xBC\xDB", 0x4A00, 0},   {"\xB0\xB4\xC5\xCC\xBC\xDB", 0x4A00, 0},   {"\xD5\xC7\xB5\xF8", 0x6A00, 0},  // 昨收价 按盘价 涨跌
      {"\xB7\xF9\xB6\xC8", 0x8A00, 0},     {"\xB3\xC9\xBD\xBB\xB9\xC9\xCA\xFD", 0x8A00, 0}, {"\xB3\xC9\xBD\xBB\xBD\xF0\xB6\xEE", 0x8A00, kHKAmountColour},  // 幅度 成交股数 成交金额
      {"\xBD\xBB\xD2\xD7\xD7\xDA\xCA\xFD", 0x8A00, 0}, {"\xBD\xBB\xD2\xD7\xB5\xA5\xCE\xBB", 0x8A00, 0}, {"\xC6\xBD\xBA\xE2\xBC\xDB\xB8\xF1", 0x4A00, 0},  // 交易宗数 交易单位 平衡价格
      {"\xC6\xBD\xBA\xE2\xB3\xC9\xBD\xBB", 0x0A00, 0}, {"\xCA\xD0\xD3\xAF\xC2\xCA", 0x4A00, 0},   {"\xD6\xDC\xCF\xA2\xC2\xCA%", 0x4A00, 0},  // 平衡成交 市盈率 周息率%
      {"\xBC\xD3\xC8\xA8\xBE\xF9\xBC\xDB", 0x8A00, 0}, {"\xC2\xF2\xBC\xDB\xB2\xEE", 0x8A00, 0},   {"\xC2\xF4\xBC\xDB\xB2\xEE", 0x8A00, 0},  // 加权均价 买价差 卖价差
  };
  // The table keeps its 18 rows either way. Only rows 13 and 14 change their labels, and
  // FillFromQuote switches the same two values on m_bStock.
  if (!m_bStock) {
    rows[13] = {" \xD2\xE7\xBC\xDB %", 0x8A00, 0};  //  溢价 %
    rows[14] = {"\xC8\xCF\xB9\xC9\xBC\xDB", 0x8A00, 0};  // 认股价
  }
  InitHKTable(*this, rows, DT_CENTER, "", 18, 1, pView);
}

void CDrawRHKTextQuote::SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) {
  CDrawRTable::SetStockList(pRecords, nCount, pView);
  if (!pRecords || nCount < 1) return;
  const int nLot = GetHKLotSize(&pRecords[0].m_Key);
  // Shows a stored lot size in row 10 before the first quote arrives. A value below 1 counts as
  // unknown and leaves the cell as it is.
  if (nLot >= 1) SetCellText(0, 10, LotText(nLot), nullptr);
}

void CDrawRHKTextQuote::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  auto quote = [&](const RealTimeHKQuote& q, const RealTimeCommonBlock& tail) { FillFromQuote(q, tail, nullptr, 0); };
  if (OfferHKAnswer(*this, pNotice, quote, nullptr)) RedrawTable(pView);
}

void CDrawRHKTextQuote::FillFromQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock& tail, CDC* pDC,
                                      INT32 lPrevClose) {
  HKPriceScale s;
  if (!ScaleOf(*this, lPrevClose, &s)) return;
  StoreLotSize(*this, q);
  const StockKey& key = GetStockRecord()->m_Key;
  // r walks the rows in label order. Each step must write exactly one cell, and both branches on
  // m_bStock exactly two, or all later values would slide under the wrong label.
  int r = 0;
  SetCellText(0, r++, s.Price(q.m_lOpen), pDC);
  SetCellText(0, r++, s.Price(q.m_lHigh), pDC);
  SetCellText(0, r++, s.Price(q.m_lLow), pDC);
  SetCellText(0, r++, s.Price(s.prevClose), pDC);
  SetCellText(0, r++, s.Price(q.m_lNominal), pDC);
  SetCellText(0, r++, s.Change(q.m_lNominal), pDC);
  SetCellText(0, r++, s.ChangePercent(q.m_lNominal), pDC);
  SetCellText(0, r++, FormatQuantityKM(q.m_dwVolume), pDC);
  SetCellText(0, r++, FormatQuantityKM(q.m_fAmount), pDC);
  SetCellText(0, r++, FormatQuantityKM(TailInt(tail, 16)), pDC);
  SetCellText(0, r++, LotText(q.m_lLotSize), pDC);
  SetCellText(0, r++, s.Price(q.m_lIEP), pDC);
  SetCellText(0, r++, FormatQuantityKM(q.m_lIEV), pDC);
  // The field m_lYield is used in both branches but lands in different rows: row 14 for a stock,
  // row 13 otherwise, where row 14 is taken from the static data.
  if (m_bStock) {
    SetCellText(0, r++, HKNumber(TailInt(tail, 20), 0, 100, 2), pDC);
    SetCellText(0, r++, HKNumber(q.m_lYield, 0, s.unit, s.decimals, FMT_NO_PLUS | FMT_NO_MINUS), pDC);
  } else {
    SetCellText(0, r++, s.Price(q.m_lYield), pDC);
    SetCellText(0, r++, HKNumberD(StaticFloat(key, 128), 0, 1, s.decimals, FMT_NO_PLUS | FMT_NO_MINUS), pDC);
  }
  // The day's average price, in price units, against the previous close.
  CString average = s.Price(q.m_lNominal);
  // With an amount of 1000000, a volume of 40000 and a unit of 1000 this gives 25000 price units,
  // which stand for 25. Without volume the nominal price set above remains, which also avoids a
  // division by zero.
  if (q.m_dwVolume != 0) average = HKNumberD((double)q.m_fAmount * s.unit / q.m_dwVolume, s.prevClose, s.unit, s.decimals);
  SetCellText(0, r++, average, pDC);
  SetCellText(0, r++, s.Price(TailInt(tail, 12)), pDC);
  SetCellText(0, r++, s.Price(TailInt(tail, 8)), pDC);
}

// ---- Static data page ----

CDrawRHKStaticData::CDrawRHKStaticData(CViewObject* pView, int bStock) : CDrawRTable(CRect()), m_bStock(bStock) {
  SetOwner(pView);
  AddStyle(kHKStyleWord);
  SetName("[\xB8\xDB\xB9\xC9-\xBE\xB2\xCC\xAC\xCA\xFD\xBE\xDD\xD2\xB3]");  // [港股-静态数据页]
}

void CDrawRHKStaticData::SetupRows(CViewObject* pView) {
  const std::vector<HKRow> rows = {
      {"\xD5\xF1\xB7\xF9\xA3\xA8%\xA3\xA9", 0x8A00, 0},   {"\xC0\xFA\xCA\xB7\xB2\xA8\xB7\xF9\xA3\xA8%\xA3\xA9", 0x8A00, 0}, {"\xD2\xBB\xB8\xF6\xD4\xC2\xD7\xEE\xB8\xDF", 0x4A00, 0},  // 振幅（%） 历史波幅（%） 一个月最高
      {"\xD2\xBB\xB8\xF6\xD4\xC2\xD7\xEE\xB5\xCD", 0x4A00, 0},  {"\xB9\xC9\xCA\xFD/\xD7\xDA\xCA\xFD", 0x4A00, 0},     {"  20\xCC\xEC\xBE\xF9\xD6\xB5", 0x4A00, 0},  // 一个月最低 股数/宗数   20天均值
      {"  50\xCC\xEC\xBE\xF9\xD6\xB5", 0x4A00, 0},  {"  52\xD6\xDC\xD7\xEE\xB8\xDF", 0x4A00, 0},    {"  52\xD6\xDC\xD7\xEE\xB5\xCD", 0x4A00, 0},  //   50天均值   52周最高   52周最低
      {"  \xBD\xF0\xB6\xEE/\xD7\xDA\xCA\xFD", 0x4A00, 0},  //   金额/宗数
  };
  InitHKTable(*this, rows, DT_CENTER, "", 5, 2, pView);
}

int CDrawRHKStaticData::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                     CPtrArray* pStocks, int, LPARAM) {
  return BuildHKStatisticsRequest(*this, pPackets, nSequence, pCount, pLengths, pStocks);
}

void CDrawRHKStaticData::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  // The two callbacks fill separate rows: the quote rows 0, 4 and 9, the statistics the other
  // seven. Either answer may therefore come first without erasing the other's values.
  auto quote = [&](const RealTimeHKQuote& q, const RealTimeCommonBlock& tail) { FillFromQuote(q, tail, nullptr); };
  auto statistics = [&](const HKStatisticsAnswer& a) { FillFromStatistics(a, nullptr); };
  if (OfferHKAnswer(*this, pNotice, quote, statistics)) RedrawTable(pView);
}

void CDrawRHKStaticData::FillFromQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock& tail, CDC* pDC) {
  HKPriceScale s;
  if (!ScaleOf(*this, 0, &s)) return;
  const INT32 lTrades = TailInt(tail, 16);
  // The cast makes the subtraction run in double. A high of 10500 over a low of 10000 gives 5.000;
  // without a low above 0 there is no base to divide by.
  SetCellText(0, 0, q.m_lLow > 0 ? HKNumberD(((double)q.m_lHigh - q.m_lLow) * 100.0 / q.m_lLow, 0, 1, 3) : CString(PLACEHOLDER_TEXT),
              pDC);
  // The trade count comes from the tail, not the quote. Until it is above 0, both averages per
  // trade show the placeholder.
  SetCellText(0, 4, lTrades > 0 ? HKNumberD((double)q.m_dwVolume / lTrades, 0, 1, 0) : CString(PLACEHOLDER_TEXT), pDC);
  SetCellText(0, 9, lTrades > 0 ? HKNumberD((double)q.m_fAmount / lTrades, 0, 1, 0) : CString(PLACEHOLDER_TEXT), pDC);
}

void CDrawRHKStaticData::FillFromStatistics(const HKStatisticsAnswer& a, CDC* pDC) {
  HKPriceScale s;
  if (!ScaleOf(*this, 0, &s)) return;
  // The prices of this answer are compared with the previous close it brings along, not with the
  // one in the security's record.
  s.prevClose = a.prevClose;
  // The divisor of 1000 goes with three decimals: a raw 23456 stands for 23.456.
  SetCellText(0, 1, HKNumber(a.volatility, 0, 1000, 3), pDC);
  SetCellText(0, 2, s.Price(a.monthHigh), pDC);
  SetCellText(0, 3, s.Price(a.monthLow), pDC);
  SetCellText(0, 5, s.Price(a.average20), pDC);
  SetCellText(0, 6, s.Price(a.average50), pDC);
  SetCellText(0, 7, s.Price(a.yearHigh), pDC);
  SetCellText(0, 8, s.Price(a.yearLow), pDC);
}

// ---- Detail data page ----

CDrawRHKDetailData::CDrawRHKDetailData(CViewObject* pView) : CDrawRTable(CRect()) {
  SetOwner(pView);
  AddStyle(0x4000000);
}

void CDrawRHKDetailData::SetupRows(CViewObject* pView, int bStock) {
  // Kept for FillFromStatistics, which chooses the source of row 5 by it. SetupRows must therefore
  // run before an answer is filled in.
  m_bStock = bStock;
  std::vector<HKRow> rows = {
      {"\xBD\xBB\xD2\xD7\xB5\xA5\xCE\xBB", 0x4A00, 0},     {"\xBD\xBB\xD2\xD7\xB1\xD2\xD6\xD6", 0x8A00, 0},     {"\xC2\xF2\xC2\xF4\xB2\xEE\xBC\xDB", 0x4A00, 0},  // 交易单位 交易币种 买卖差价
      {"\xD5\xF1\xB7\xF9(%)", 0x8A00, 0},      {"\xC0\xFA\xCA\xB7\xB2\xA8\xB7\xF9(%)", 0x8A00, 0},  {"\xD4\xA4\xC6\xDA\xCA\xD0\xD3\xAF\xC2\xCA", 0x4A00, 0},  // 振幅(%) 历史波幅(%) 预期市盈率
      {"\xD4\xA4\xC6\xDA\xD6\xDC\xCF\xA2\xC2\xCA", 0x4A00, 0},   {"\xB9\xC9\xBC\xDB\xB2\xF0\xC8\xC3\xC2\xCA", 0x4A00, 0},   {"\xB3\xC9\xBD\xBB\xBD\xF0\xB6\xEE", 0x0A00, kHKAmountColour},  // 预期周息率 股价拆让率 成交金额
      {"\xBD\xBB\xD2\xD7\xD7\xDA\xCA\xFD", 0x0A00, 0},     {"\xB7\xD6\xD6\xD3\xBE\xF9\xC1\xBF", 0x0A00, 0},     {"\xB7\xD6\xD6\xD3\xBE\xF9\xB6\xEE", 0x4A00, 0},  // 交易宗数 分钟均量 分钟均额
      {"\xB9\xC9\xCA\xFD/\xD7\xDA\xCA\xFD", 0x4A00, 0},    {"\xBD\xF0\xB6\xEE/\xD7\xDA\xCA\xFD", 0x4A00, 0},    {"10\xCC\xEC\xBE\xF9\xBC\xDB", 0x4A00, 0},  // 股数/宗数 金额/宗数 10天均价
      {"20\xCC\xEC\xBE\xF9\xBC\xDB", 0x4A00, 0},     {"50\xCC\xEC\xBE\xF9\xBC\xDB", 0x4A00, 0},     {"\xD4\xC2\xD7\xEE\xB8\xDF", 0x4A00, 0},  // 20天均价 50天均价 月最高
      {"\xD4\xC2\xD7\xEE\xB5\xCD", 0x4A00, 0},       {"52\xD6\xDC\xD7\xEE\xB8\xDF", 0x4A00, 0},     {"52\xD6\xDC\xD7\xEE\xB5\xCD", 0x4A00, 0},  // 月最低 52周最高 52周最低
  };
  if (!bStock) {
    rows[5] = {"\xD2\xFD\xC9\xEA\xB2\xA8\xB7\xF9(%)", 0x8A00, 0};  // 引申波幅(%)
    rows[6] = {"\xBF\xD8\xB9\xC9\xB1\xC8\xC2\xCA", 0x4A00, 0};  // 控股比率
    rows[7] = {"\xD3\xD0\xD0\xA7\xBF\xD8\xB9\xC9\xB1\xC8\xC2\xCA", 0x4A00, 0};  // 有效控股比率
  }
  // Two groups also bring VK_LEFT and VK_RIGHT to life in OnKeyDown, which ignores both keys when
  // there is a single one.
  const BOOL bTwo = TestPanelDisplayFlags(kHKLayoutFlags) != 0;
  InitHKTable(*this, rows, DT_RIGHT, "", bTwo ? (int)rows.size() / 2 : (int)rows.size(), bTwo ? 2 : 1, pView);
}

int CDrawRHKDetailData::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                     CPtrArray* pStocks, int, LPARAM) {
  return BuildHKStatisticsRequest(*this, pPackets, nSequence, pCount, pLengths, pStocks);
}

void CDrawRHKDetailData::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  auto quote = [&](const RealTimeHKQuote& q, const RealTimeCommonBlock& tail) { FillFromQuote(q, tail, nullptr); };
  auto statistics = [&](const HKStatisticsAnswer& a) { FillFromStatistics(a, nullptr); };
  if (OfferHKAnswer(*this, pNotice, quote, statistics)) RedrawTable(pView);
}

// Moves the first visible row and returns 1, or returns 0 for other keys and for a move past an
// end, in which case nothing is redrawn. Up and down go by one row, left and right by a whole
// group.
int CDrawRHKDetailData::OnKeyDown(UINT nChar, UINT, UINT, CViewObject* pView) {
  const int nRow = m_nFirstRow;
  int nNew = nRow;
  switch (nChar) {
    case VK_UP:
      if (nRow <= 0) return 0;
      nNew = nRow - 1;
      break;
    case VK_DOWN:
      if (nRow + 1 >= m_nUsedRowCount) return 0;
      nNew = nRow + 1;
      break;
    case VK_LEFT:
      if (m_nGroupCount < 2 || nRow - m_nRowsPerGroup < 0) return 0;
      nNew = nRow - m_nRowsPerGroup;
      break;
    case VK_RIGHT:
      if (m_nGroupCount < 2) return 0;
      nNew = nRow + m_nRowsPerGroup;
      // Past the last row the move wraps to the same line of the first group. With 10 rows to a
      // group and 21 in use, row 5 goes to 15, and 15 goes to 25, which wraps to 5. The lower
      // bound of 1 keeps the remainder from dividing by zero.
      if (nNew >= m_nUsedRowCount) nNew %= std::max(1, m_nRowsPerGroup);
      break;
    default:
      return 0;
  }
  SetFirstVisibleCell(pView, m_nFirstColumn, nNew);
  RedrawTable(pView);
  return 1;
}

int CDrawRHKDetailData::OnMouseWheel(UINT nFlags, short zDelta, int x, int y) {
  return CDrawRTable::OnMouseWheel(nFlags, zDelta, x, y);
}

// Writes rows 0, 2, 3 and 8 to 13. FillFromStatistics writes all of these too, row 3 with an empty
// text, so the answer that comes last decides what they show.
void CDrawRHKDetailData::FillFromQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock& tail, CDC* pDC) {
  HKPriceScale s;
  if (!ScaleOf(*this, 0, &s)) return;
  StoreLotSize(*this, q);
  const WORD wType = GetStockRecord()->m_Key.m_wMarketType;
  const INT32 lTrades = TailInt(tail, 16);
  const int nMinutes = tail.m_wMinute;
  // A unit of 0 or less would spoil the divisions below, so 1 takes its place.
  const double dUnit = s.unit > 0 ? s.unit : 1;
  CString spread;
  // GetPriceSpread expects a real price, so the units are divided out first: 25000 with a unit of
  // 1000 is asked for as 25.0. Bid and ask are looked up separately, as the step depends on the
  // price.
  spread.Format(" %.3f/%.3f", GetPriceSpread((float)(q.m_lBid / dUnit), wType),
                GetPriceSpread((float)(q.m_lAsk / dUnit), wType));
  SetCellText(0, 0, LotText(q.m_lLotSize), pDC);
  SetCellText(0, 2, spread, pDC);
  SetCellText(0, 3, q.m_lLow > 0 ? HKNumberD(((double)q.m_lHigh - q.m_lLow) * 100.0 / q.m_lLow, 0, 1, 2) : CString(PLACEHOLDER_TEXT),
              pDC);
  SetCellText(0, 8, HKNumberD(q.m_fAmount, 0, s.unit, s.decimals), pDC);
  SetCellText(0, 9, HKNumber(lTrades, 0, 1, 0), pDC);
  SetCellText(0, 10, nMinutes > 0 ? HKNumberD((double)q.m_dwVolume / nMinutes, 0, 1, 0) : CString(PLACEHOLDER_TEXT), pDC);
  // Divides by the minutes and by the price unit: an amount of 600000 over 100 minutes with a unit
  // of 1000 gives 6. In the first minute, while the count is still 0, the placeholder stands here
  // and in row 10.
  SetCellText(0, 11, nMinutes > 0 ? HKNumberD(q.m_fAmount / (nMinutes * dUnit), 0, 1, s.decimals) : CString(PLACEHOLDER_TEXT),
              pDC);
  SetCellText(0, 12, lTrades > 0 ? HKNumberD((double)q.m_dwVolume / lTrades, 0, 1, 0) : CString(PLACEHOLDER_TEXT), pDC);
  SetCellText(0, 13, lTrades > 0 ? HKNumberD((double)q.m_fAmount / lTrades, 0, 1, 0) : CString(PLACEHOLDER_TEXT), pDC);
}

void CDrawRHKDetailData::FillFromStatistics(const HKStatisticsAnswer& a, CDC* pDC) {
  HKPriceScale s;
  if (!ScaleOf(*this, 0, &s)) return;
  s.prevClose = a.prevClose;
  const StockKey& key = GetStockRecord()->m_Key;
  const double dUnit = s.unit > 0 ? s.unit : 1;
  // This fill uses no bid or ask, so the step at the previous close stands in for both sides until
  // a quote replaces it.
  const float fStep = GetPriceSpread((float)(a.prevClose / dUnit), key.m_wMarketType);
  CString spread;
  spread.Format(" %.3f/%.3f", fStep, fStep);
  // The lot size is read back from the store that the quote fills write to.
  SetCellText(0, 0, LotText(GetHKLotSize(&key)), pDC);
  SetCellText(0, 1, " HKD()", pDC);
  SetCellText(0, 2, spread, pDC);
  SetCellText(0, 3, "", pDC);
  SetCellText(0, 4, HKNumber(a.volatility, 0, 1000, 3), pDC);
  // Only row 5 changes its source with the kind of security. Rows 6 and 7 read the same ratio
  // fields under either set of labels.
  if (m_bStock)
    SetCellText(0, 5, HKNumber(a.ratio[0], 0, 1000, 3), pDC);
  else
    SetCellText(0, 5, HKNumberD(StaticFloat(key, 132), 0, 1000, 3), pDC);
  SetCellText(0, 6, HKNumber(a.ratio[1], 0, 1000, 3), pDC);
  SetCellText(0, 7, HKNumber(a.ratio[2], 0, 1000, 3), pDC);
  SetCellText(0, 8, HKNumberD(a.amount, 0, s.unit, s.decimals), pDC);
  SetCellText(0, 9, HKNumber(a.trades, 0, 1, 0), pDC);
  SetCellText(0, 10, a.minutes > 0 ? HKNumberD((double)a.volume / a.minutes, 0, 1, 0) : CString(PLACEHOLDER_TEXT), pDC);
  SetCellText(0, 11, a.minutes > 0 ? HKNumberD(a.amount / (a.minutes * dUnit), 0, 1, 0) : CString(PLACEHOLDER_TEXT), pDC);
  SetCellText(0, 12, a.trades > 0 ? HKNumberD((double)a.volume / a.trades, 0, 1, 0) : CString(PLACEHOLDER_TEXT), pDC);
  SetCellText(0, 13, a.trades > 0 ? HKNumberD((double)a.amount / a.trades, 0, 1, 0) : CString(PLACEHOLDER_TEXT), pDC);
  // The order here is the label order of rows 14 to 20; a change to one needs the same change in
  // the other.
  const INT32 prices[] = {a.average10, a.average20, a.average50, a.monthHigh, a.monthLow, a.yearHigh, a.yearLow};
  for (int i = 0; i < 7; ++i) SetCellText(0, 14 + i, s.Price(prices[i]), pDC);
}

// ---- Hong Kong stock quote ----

CDrawRHKStockQuote::CDrawRHKStockQuote(CViewObject* pView) : CDrawRStockInfo(CRect(), RSTOCK_STOCK) {
  SetOwner(pView);
  // Clears whatever styles the base constructor set, so the next line starts from none. The two
  // calls must keep this order.
  RemoveStyle(0xFFFFFFFF);
  AddStyle(0x9C00);
}

void CDrawRHKStockQuote::BuildRows(CViewObject* pView) {
  std::memset(m_nSubclassValues, 0, sizeof m_nSubclassValues);
  std::vector<HKRow> rows = {
      {"\xCE\xAF\xB1\xC8", 0x8A00, 0},  {"\xC2\xF4\xA2\xDD", 0x4A00, 0},  {"\xC2\xF4\xA2\xDC", 0x4A00, 0},  {"\xC2\xF4\xA2\xDB", 0x4A00, 0},  // 委比 卖⑤ 卖④ 卖③
      {"\xC2\xF4\xA2\xDA", 0x4A00, 0},   {"\xC2\xF4\xA2\xD9", 0x4A00, 0},  {"\xC2\xF2\xA2\xD9", 0x4A00, 0},  {"\xC2\xF2\xA2\xDA", 0x4A00, 0},  // 卖② 卖① 买① 买②
      {"\xC2\xF2\xA2\xDB", 0x4A00, 0},   {"\xC2\xF2\xA2\xDC", 0x4A00, 0},  {"\xC2\xF2\xA2\xDD", 0x4A00, 0},  {"\xB3\xC9\xBD\xBB", 0x4A00, 0},  // 买③ 买④ 买⑤ 成交
      {"\xD5\xC7\xB5\xF8", 0x6A00, 0},  {"\xB7\xF9\xB6\xC8", 0x8A00, 0},  {"\xD7\xDC\xC1\xBF", 0x0A00, PCOL_TOTAL_HANDS},  // 涨跌 幅度 总量
      {"\xCF\xD6\xC1\xBF", 0x0A00, PCOL_CURRENT_HANDS},       {"IEP", 0x0A00, PCOL_RISE},  // 现量
      {" \xCE\xAF\xB2\xEE", 0x0A00, 0},  //  委差
  };
  // These ten rows carry the quantities of the levels and need no label. They are rows 18 to 27,
  // each 17 past the price row of its level, and with 17 rows to a group price and quantity hold
  // the same position in their groups.
  for (int i = 0; i < 10; ++i) rows.push_back({"", 0x0A00, PCOL_CURRENT_HANDS});
  rows.push_back({" \xBE\xF9\xBC\xDB", 0x4A00, 0});  //  均价
  rows.push_back({" \xBF\xAA\xC5\xCC", 0x4A00, 0});  //  开盘
  rows.push_back({" \xD7\xEE\xB8\xDF", 0x4A00, 0});  //  最高
  rows.push_back({" \xD7\xEE\xB5\xCD", 0x4A00, 0});  //  最低
  rows.push_back({" \xC1\xBF\xB1\xC8", 0x0A00, PCOL_CURRENT_HANDS});  //  量比
  rows.push_back({" IEV", 0x0A00, PCOL_FALL});
  // The 34 rows, 18 listed and 16 appended, fill two groups of 17 exactly.
  InitHKTable(*this, rows, DT_CENTER, "12345", 17, 2, pView);
}

void CDrawRHKStockQuote::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  auto quote = [&](const RealTimeHKQuote& q, const RealTimeCommonBlock& tail) { FillHKQuote(q, tail, nullptr, 0); };
  if (OfferHKAnswer(*this, pNotice, quote, nullptr)) RedrawTable(pView);
}

void CDrawRHKStockQuote::FillHKQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock& tail, CDC* pDC,
                                     INT32 lPrevClose) {
  HKPriceScale s;
  if (!ScaleOf(*this, lPrevClose, &s)) return;
  const StockRecord* pStock = GetStockRecord();
  const WORD wType = pStock->m_Key.m_wMarketType;
  // The same store as the text quote and the detail page: the quote's own lot size.
  StoreLotSize(*this, q);
  double dBid = 0, dAsk = 0;
  for (int k = 0; k < 5; ++k) {
    dBid += q.m_dwBidVolume[k];
    dAsk += q.m_dwAskVolume[k];
  }
  int r = 0;
  CString imbalance = PLACEHOLDER_TEXT;
  // Bids of 3000 against asks of 1000 give 2000 * 10000 / 4000 = 5000, which the divisor of 100
  // turns into 50.00. An empty book would divide by zero and keeps the placeholder; so does a
  // balanced one.
  if (dBid + dAsk != 0 && dBid - dAsk != 0)
    imbalance = HKNumber(RoundHalfAwayHK((dBid - dAsk) * 10000.0 / (dBid + dAsk)), 0, 100, 2, FMT_PERCENT);
  SetCellText(0, r++, imbalance, pDC);
  // The lower levels lie a price step apart; a level past what a price can hold shows the
  // placeholder.
  const float fUnit = (float)(s.unit > 0 ? s.unit : 1);
  // The step is looked up at the real price and brought back to price units: at a bid of 25000
  // with a unit of 1000, a step of 0.05 becomes 50. The bid levels are then 25000, 24950 and so on
  // down to 24800. The step at the best price serves all five levels of its side.
  const double dBidStep = std::trunc(GetPriceSpread((float)q.m_lBid / fUnit, wType) * fUnit);
  const double dAskStep = std::trunc(GetPriceSpread((float)q.m_lAsk / fUnit, wType) * fUnit);
  // The sum stays a double until its range is checked, because converting a value that an INT32
  // cannot hold is undefined.
  auto levelPrice = [&](double d) {
    return d >= -2147483648.0 && d <= 2147483647.0 ? s.Price((INT32)d) : CString(PLACEHOLDER_TEXT);
  };
  // The asks run from the farthest level in row 1 down to the best in row 5, and the bids go on
  // from the best in row 6, so the two best prices meet in the middle.
  for (int k = 4; k >= 0; --k)
    SetCellText(0, r++, q.m_lAsk > 0 ? levelPrice(q.m_lAsk + k * dAskStep) : CString(PLACEHOLDER_TEXT), pDC);
  for (int k = 0; k < 5; ++k)
    SetCellText(0, r++, q.m_lBid > 0 ? levelPrice(q.m_lBid - k * dBidStep) : CString(PLACEHOLDER_TEXT), pDC);
  SetCellText(0, r++, s.Price(q.m_lNominal), pDC);
  SetCellText(0, r++, s.Change(q.m_lNominal), pDC);
  SetCellText(0, r++, s.ChangePercent(q.m_lNominal), pDC);
  SetCellText(0, r++, FormatQuantityWanYi(q.m_dwVolume), pDC);
  SetCellText(0, r++, HKNumber(tail.m_lCurVolume, 0, 1, 0), pDC);
  SetCellText(0, r++, HKNumber(q.m_lIEP, s.prevClose, s.unit, s.decimals, FMT_NO_PLUS | FMT_NO_MINUS), pDC);
  SetCellText(0, r++, HKNumberD(dBid - dAsk, 0, 1, 0), pDC);
  // A volume of 12000 in 7 orders becomes "+12000(  7)"; the padding keeps order counts of up to
  // three digits equally wide.
  auto level = [](UINT32 v, int n) {
    CString t;
    t.Format("+%u(%3d)", v, n);
    return t;
  };
  // Must keep the level order of the price loops above, asks from the farthest and bids from the
  // best, or quantities would stand beside the wrong prices.
  for (int k = 4; k >= 0; --k) SetCellText(0, r++, level(q.m_dwAskVolume[k], q.m_wAskOrders[k]), pDC);
  for (int k = 0; k < 5; ++k) SetCellText(0, r++, level(q.m_dwBidVolume[k], q.m_wBidOrders[k]), pDC);
  // Unlike the text quote, which falls back on the nominal price, this table shows the placeholder
  // when there is no volume.
  CString average = PLACEHOLDER_TEXT;
  if (q.m_dwVolume != 0) {
    double d = std::trunc((double)q.m_fAmount * s.unit / (double)q.m_dwVolume);
    // For this market the average is raised tenfold, ahead of the range check, so that the check
    // sees the final value.
    if (GetMarketGroup(wType) == 0x1000 && (wType & 0xF) == 3) d *= 10;
    // An amount of the server that is not a number or out of all proportion has no average.
    if (d >= -2147483648.0 && d <= 2147483647.0) average = s.Price((INT32)d);
  }
  SetCellText(0, r++, average, pDC);
  SetCellText(0, r++, s.Price(q.m_lOpen), pDC);
  SetCellText(0, r++, s.Price(q.m_lHigh), pDC);
  SetCellText(0, r++, s.Price(q.m_lLow), pDC);
  CString ratio = PLACEHOLDER_TEXT;
  // Compares the volume per minute so far with the average volume spread over the trading minutes.
  // With a volume of 600000, 330 minutes in all, minute 109 and an average of 900000 this is
  // 600000 * 330 * 100 / (110 * 900000) = 200, shown as 2.00. Adding 1 to the minute keeps the
  // divisor above zero at minute 0.
  if (pStock->m_dwAvgVolume != 0)
    ratio = HKNumber(RoundHalfAwayHK((double)q.m_dwVolume * GetTradeMinuteCount(wType) * 100.0 /
                                     ((tail.m_wMinute + 1.0) * (double)pStock->m_dwAvgVolume)),
                     0, 100, 2);
  SetCellText(0, r++, ratio, pDC);
  SetCellText(0, r++, HKNumber(q.m_lIEV, 0, 1, 0), pDC);
}
