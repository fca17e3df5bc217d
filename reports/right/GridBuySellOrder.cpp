// The order-book history panel: its request, the three answer forms, pushed snapshots and the
// multi-line cells that grow their rows.
#include "reports/right/GridBuySellOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/NumberFormat.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/info/HKStaticData.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/tables/SmallTables.h"
#include "chartlib/data/PageFrame.h"
#include "core/connections/DataWindowRegistry.h"
#include "grid/CellValueText.h"
#include "grid/GridLook.h"
#include "reports/detail/DetailNumbers.h"
#include "reports/detail/GridTableDetailBase.h"

namespace {

constexpr UINT kBookCells = CELL_BY_ID | CELL_BY_INDEX;  // the column is an index
constexpr char kBookPanelSource[] = "GridBuySellOrder";

// DrawCellItem picks a line's colour from its first character, so the text must keep any leading
// mark the formatter puts there.
CString BookPriceLine(INT32 nPrice, INT32 nReference, int nUnit, short nDecimals) {
  char text[48];
  FormatDetailPrice(nPrice, nReference, nUnit, nDecimals, text, sizeof text);
  return text;
}

// A volume or count line: its marker shows the volume colour.
CString BookVolumeLine(INT64 nValue, BOOL bMarked) {
  char text[48];
  // The formatter takes an int, so larger values are held at its limits: 3000000000 is formatted
  // as 2147483647 instead of wrapping to a negative number.
  CKPGridTable::FormatSignedNumber(int(std::clamp<INT64>(nValue, INT32_MIN, INT32_MAX)), 0, 1, 0, text, sizeof text, 0);
  // The mark replaces the first character instead of being added in front, so that place must hold
  // a sign position and not a digit.
  if (bMarked && text[0]) text[0] = '?';
  return text;
}

// Every line keeps its place, an empty one too (a snapshot without a time still shows its
// price on the second line).
CString BookLines(std::initializer_list<CString> lines) {
  CString text;
  // A flag is used instead of testing whether the text is empty; otherwise an empty first line
  // would lose its line break. An empty time followed by "+10.50" gives "\r\n+10.50", which
  // DrawCellItem splits back into two lines.
  bool bFirst = true;
  for (const CString& line : lines) {
    if (!bFirst) text += "\r\n";
    bFirst = false;
    text += line;
  }
  return text;
}

// "右小图"盘"收到不合法的…数据包"
void LogEmptyBookAnswer(LPCSTR what) {
  CString text = "\xD3\xD2\xD0\xA1\xCD\xBC\"\xC5\xCC\"\xCA\xD5\xB5\xBD\xB2\xBB\xBA\xCF\xB7\xA8\xB5\xC4";
  text += what;
  text += "\xCA\xFD\xBE\xDD\xB0\xFC";
  WriteQuelboError(kBookPanelSource, __LINE__, text);
}

}  // namespace

IMPLEMENT_DYNCREATE(CGridBuySellOrder, CGridRightBase)

CGridBuySellOrder::CGridBuySellOrder() {
  CNamedObject::SetName("[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xC5\xCC]");
  // The grid stays registered for its whole life and the destructor takes it out again, so the
  // registry is not left with a pointer to a deleted grid.
  RegisterDataWindow(this);
}

CGridBuySellOrder::~CGridBuySellOrder() { UnregisterDataWindow(this); }

int CGridBuySellOrder::Create(const RECT& rect, CWnd* pParent, UINT nID, DWORD dwStyle) {
  const int n = CKPGridCtrl::Create(rect, pParent, nID, dwStyle);
  if (!n) return 0;
  // Only a starting height, used until DrawCellItem has measured the real one. It also enters the
  // row count of the first request.
  SetDefaultRowHeightValue(BOOK_PANEL_ROW_HEIGHT);
  SetFixedRowCount(0);
  return n;
}

void CGridBuySellOrder::ReplaceColumns() {
  // The flag covers the deletion, so a ResetColumnIndex call made from inside it does not start
  // another replacement.
  m_bReplacing = TRUE;
  DeleteColumns(0, -1);
  m_bReplacing = FALSE;
  // WriteRow addresses cells by column position, so the order of these ids decides which values
  // appear under which title.
  for (WORD wId : {11082, 11083, 11084, 11085, 11086, 11087}) AddCatalogueColumns(wId);
}

void CGridBuySellOrder::ResetColumnIndex(LPCSTR text) {
  if (!m_bReplacing) ReplaceColumns();
  CKPGridTable::ResetColumnIndex(text);
}

// ---- Request ----

BYTE* CGridBuySellOrder::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int, CPtrArray*, CPtrArray*,
                                          CWordArray*) {
  // The length is cleared first, so every early return gives the caller a null packet with length
  // 0.
  if (pLength) *pLength = 0;
  StockRecord* pStock = PanelStock();
  if (!pStock) return nullptr;
  const WORD wType = pStock->m_Key.m_wMarketType;
  // The request type follows the market and comes back as the type of the answer, where OnAnswer
  // uses it to choose the record format. Other markets have no request.
  WORD wRequest = 0;
  if (IsSameMarket(wType, 0x1000)) wRequest = BOOK_ANSWER_STOCKS;
  else if (IsSameMarket(wType, 0x5000) || IsSameMarket(wType, 0x4000)) wRequest = BOOK_ANSWER_FUTURES;
  else if (IsSameMarket(wType, 0x2000)) wRequest = BOOK_ANSWER_HONG_KONG;
  else return nullptr;
  // The security shown is not asked for again (its key decides, not the record's address).
  if (m_nRows > m_nFixedRows && m_stock.m_Key == pStock->m_Key) {
    // The newest entry is in the last row, so showing the same security again only scrolls there.
    // A grid without data rows does not take this path and asks again.
    ScrollToCell(m_nRows - 1, 0);
    InvalidateGrid();
    return nullptr;
  }
  // A copy is kept, not the pointer, so the next call can compare keys even if the record has
  // changed by then. The old rows go at once, before the answer for the new security arrives.
  m_stock = *pStock;
  DeleteDataRows();
  m_lLastOpenInterest = 0;
  BYTE* p = NewRequestPacket(BOOK_PANEL_REQUEST_SIZE);
  // The bytes that are not written below must be zero. The fields sit at fixed offsets: type at 0,
  // sequence at 2, requester at 4, the key at 8 and again at 20, and the row count at 30.
  std::memset(p, 0, BOOK_PANEL_REQUEST_SIZE);
  std::memcpy(p, &wRequest, 2);
  p[2] = cSequence;
  const INT32 lRequester = GetRequesterKey();
  std::memcpy(p + 4, &lRequester, 4);
  std::memcpy(p + 8, &pStock->m_Key, 8);
  const SHORT nTwo = 2;
  std::memcpy(p + 16, &nTwo, 2);
  std::memcpy(p + 20, &pStock->m_Key, 8);
  CRect client;
  if (::IsWindow(GetSafeHwnd())) GetClientRect(&client);
  const int nHeight = std::max(1, GetDefaultRowHeightValue());
  // Asks for as many rows as fit plus a partly visible one, and at least five. A client height of
  // 400 with rows of 40 gives 400 / 40 + 1 = 11. The lower limit of 1 on the row height prevents a
  // division by zero.
  const SHORT nRows = SHORT(std::max(5, client.Height() / nHeight + 1));
  std::memcpy(p + 30, &nRows, 2);
  if (pKey) *pKey = pStock->m_Key;
  if (pLength) *pLength = BOOK_PANEL_REQUEST_SIZE;
  return p;
}

// ---- Answers ----

int CGridBuySellOrder::OnAnswer(WPARAM, LPARAM lParam) {
  auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // Returns 1 when the packet was meant for this panel and 0 otherwise. Only a completed transfer
  // with data is looked at.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return 0;
  const BYTE* pData = pNotify->data;
  const int nLength = int(pNotify->done);
  // The length is checked before the header is copied, so a short packet is not read past its end.
  if (nLength < int(sizeof(RequestHeader)) || !IsCurrentPacket(pData)) return 0;
  RequestHeader h;
  std::memcpy(&h, pData, sizeof h);
  if (IsCodeListPacket(pData, 0)) {
    // Big-order pushes also pass the code-list test, so they are turned away before the entry is
    // searched.
    if (IsBigOrderPushPacket(pData)) return 0;
    StockRecord* pStock = PanelStock();
    if (!pStock) pStock = m_dropRecord.record;
    const BYTE* pEntry = nullptr;
    if (pStock && FindStockRecordInPacket(reinterpret_cast<const RequestHeader*>(pData), nLength, &pEntry, pStock,
                                          nullptr) >= 0 && pEntry) {
      // The entry's bytes up to the packet's end.
      m_nPushBytes = int(pData + nLength - pEntry);
      OnPushData(&h, pEntry, 1, pNotify);
      return 1;
    }
    return 0;
  }
  // Records start at byte 28 and their count is at byte 24, so a shorter packet cannot hold an
  // answer.
  if (!IsOwnAnswer(&h) || nLength < 28) return 0;
  const BYTE* pRecords = pData + 28;
  const int nBytes = nLength - 28;
  if (h.m_wType == BOOK_ANSWER_STOCKS) {
    // The stock answer has a 32-bit count, the other two a 16-bit one. A count of 0 still returns
    // 1: the answer was ours and there are no rows to show.
    const INT32 n = ReadRecordField<INT32>(pData, 24, nLength);
    if (n > 0) FillStockOrders(pRecords, n, nBytes);
    return 1;
  }
  if (h.m_wType == BOOK_ANSWER_HONG_KONG || h.m_wType == BOOK_ANSWER_FUTURES) {
    const SHORT n = ReadRecordField<SHORT>(pData, 24, nLength);
    if (n > 0) {
      if (h.m_wType == BOOK_ANSWER_HONG_KONG) FillHKOrders(pRecords, n, nBytes);
      else FillFuturesOrders(pRecords, n, nBytes);
    }
    return 1;
  }
  return 0;
}

BOOL CGridBuySellOrder::PrepareRows() {
  // Loads what TradeText and WriteRow format with: the security, price unit, decimals and session
  // times. It must succeed before any row is written, and the callers run it before deleting rows
  // so that a failure leaves the old ones standing.
  m_pRowStock = PanelStock();
  if (!m_pRowStock || !GetActivePageFrame()) return FALSE;
  m_nUnit = GetPriceUnit(m_pRowStock);
  m_nDecimals = short(GetStockPriceDecimals(m_pRowStock));
  const CString code = m_pRowStock->GetCode();
  if (code == "AGTD" || code == "AGT+D") m_nDecimals = 0;
  struct tm start {}, end {};
  // Stays 0 when no trading times are found, and TradeText then leaves the time line empty.
  m_nMorning = 0;
  if (GetTradingTimeRange(m_pRowStock, &m_nMorning, &start, &end, nullptr, nullptr)) {
    // Times are kept as minutes of the day: an end of 13:00 gives 13 * 60 - 1 = 779, and a start
    // of 9:30 gives 570.
    m_nAfternoonOpen = end.tm_hour * 60 + end.tm_min - 1;
    m_nMorningOpen = start.tm_hour * 60 + start.tm_min;
  }
  return TRUE;
}

CString CGridBuySellOrder::TradeText(const Row& row) {
  char time[16] = "";
  if (m_nMorning > 0) FormatSessionTime(time, sizeof time, row.time, m_nMorning, m_nAfternoonOpen, m_nMorningOpen);
  const INT32 nReference = m_pRowStock ? m_pRowStock->m_lPrevClose : 0;
  // Four lines: time, price, volume and side. A price equal to the bid gets the '-' mark and any
  // other price '+'. OnPushData compares this whole text to recognise a repeated trade.
  return BookLines({time, BookPriceLine(row.price, nReference, m_nUnit, m_nDecimals), BookVolumeLine(row.volume, TRUE),
                row.price == row.bid ? "-\xC2\xF4" : "+\xC2\xF2"});
}

int CGridBuySellOrder::WriteRow(int nRow, const Row& row, BOOL bFutures) {
  const INT32 nReference = m_pRowStock ? m_pRowStock->m_lPrevClose : 0;
  const CString trade = TradeText(row);
  // A row number at or past the end, or a cell that cannot be written, leads to a new row. The row
  // used may therefore differ from the one passed in, so callers must go on with the returned
  // index; -1 means nothing was written.
  if (nRow >= m_nRows || SetCellText(nRow, 0, trade, kBookCells, 0) < 0) nRow = InsertRow(trade);
  if (nRow < 0) return -1;
  auto levelText = [&](int k) {
    // The ask pair stands above the bid pair. Each cell of a row has four lines, and this must
    // stay so: DrawCellItem sets the row height from the cell it draws, and cells with different
    // line counts would keep changing it.
    return BookLines({BookPriceLine(row.askPrice[k], nReference, m_nUnit, m_nDecimals), BookVolumeLine(row.askVolume[k], TRUE),
                  BookPriceLine(row.bidPrice[k], nReference, m_nUnit, m_nDecimals), BookVolumeLine(row.bidVolume[k], TRUE)});
  };
  if (!bFutures) {
    // Stocks and Hong Kong securities fill columns 1 to 5 with the five price levels, best first.
    for (int k = 0; k < 5; ++k) SetCellText(nRow, k + 1, levelText(k), kBookCells, 0);
    return nRow;
  }
  SetCellText(nRow, 1, levelText(0), kBookCells, 0);
  // Futures have one price level, so column 2 holds the open interest and its change instead. The
  // two zero lines keep the cell at four lines.
  SetCellText(nRow, 2,
              BookLines({BookVolumeLine(row.openInterest, FALSE), BookVolumeLine(row.openInterestChange, TRUE), BookVolumeLine(0, FALSE),
                     BookVolumeLine(0, TRUE)}),
              kBookCells, 0);
  SetCellText(nRow, 3,
              BookLines({BookVolumeLine(row.counts[0], FALSE), BookVolumeLine(row.counts[1], TRUE), BookVolumeLine(row.counts[2], FALSE),
                     BookVolumeLine(row.counts[3], TRUE)}),
              kBookCells, 0);
  // Columns 4 and 5 have no futures values; they get zeros so that they match the height of the
  // other cells.
  const CString zeros = BookLines({BookVolumeLine(0, FALSE), BookVolumeLine(0, FALSE), BookVolumeLine(0, FALSE), BookVolumeLine(0, FALSE)});
  SetCellText(nRow, 4, zeros, kBookCells, 0);
  SetCellText(nRow, 5, zeros, kBookCells, 0);
  return nRow;
}

void CGridBuySellOrder::SpreadHongKongLevels(Row& row, INT32 bid, INT32 ask) {
  const WORD wType = m_pRowStock ? m_pRowStock->m_Key.m_wMarketType : 0x2000;
  const float fUnit = float(std::max(1, m_nUnit));
  // Only the best bid and ask are given, so the other levels are built from the price step. Prices
  // are integers scaled by the unit: at unit 1000 a step of 0.02 becomes 0.02 * 1000 + 0.5, cut to
  // 20, and a bid of 10000 gives 10000, 9980, 9960, 9940 and 9920.
  const INT32 bidStep = INT32(GetPriceSpread(float(bid) / fUnit, wType) * fUnit + 0.5f);
  const INT32 askStep = INT32(GetPriceSpread(float(ask) / fUnit, wType) * fUnit + 0.5f);
  for (int k = 0; k < 5; ++k) {
    // The steps of a price at the end of the int range stay inside it.
    row.askPrice[k] = INT32(std::clamp<long long>(ask + (long long)k * askStep, INT32_MIN, INT32_MAX));
    row.bidPrice[k] = INT32(std::clamp<long long>(bid - (long long)k * bidStep, INT32_MIN, INT32_MAX));
  }
}

void CGridBuySellOrder::FillSnapshotRows(const BYTE* pRecords, int nCount, int nBytes, int nSize, LPCSTR pszName,
                                         const std::function<void(const BYTE*, Row&, UINT32)>& readLevels) {
  // The packet's count is limited to the whole records that are really there. A count of 10 with
  // 500 bytes of 96-byte records gives 500 / 96 = 5. The readers below rely on this limit.
  nCount = std::min(nCount, std::max(0, nBytes) / nSize);
  if (nCount <= 0 || !pRecords) return LogEmptyBookAnswer(pszName);
  if (!PrepareRows()) return;
  DeleteDataRows();
  // At least 1, because every volume is divided by it.
  const UINT32 nHand = UINT32(std::max(1, GetSharesPerHand(&m_pRowStock->m_Key, 0)));
  UINT32 nPrevious = 0;
  int nRow = -1;
  for (int i = 0; i < nCount; ++i) {
    const BYTE* r = pRecords + i * nSize;
    Row row;
    row.time = ReadRecordField<SHORT>(r, 0, nSize);
    const UINT32 nCumulative = ReadRecordField<UINT32>(r, 4, nSize);
    row.price = ReadRecordField<INT32>(r, 8, nSize);
    // Records carry a running total, and a row shows the increase since the record before. With
    // 100 shares per hand, totals of 12000 and 12500 give 120 for the first row and 500 / 100 = 5
    // for the second.
    row.volume = (i > 0 && nCumulative > nPrevious ? nCumulative - nPrevious : nCumulative) / nHand;
    nPrevious = nCumulative;
    readLevels(r, row, nHand);
    // The data rows were just deleted, so each index lies one past the end and WriteRow appends.
    nRow = WriteRow(m_nFixedRows + i, row, FALSE);
  }
  if (nRow >= 0) ScrollToCell(nRow, 0);
}

void CGridBuySellOrder::FillStockOrders(const BYTE* pRecords, int nCount, int nBytes) {
  FillSnapshotRows(pRecords, nCount, nBytes, 96, "BuySellOrderData", [](const BYTE* r, Row& row, UINT32 nHand) {
    // Each level is a price and a volume of four bytes each, bids from byte 16 and asks from byte
    // 56. The fifth ask ends at 56 + 8 * 4 + 8 = 96, the record size. Negative volumes become 0
    // before the unsigned conversion, which would otherwise make them huge.
    for (int k = 0; k < 5; ++k) {
      row.bidPrice[k] = ReadRecordField<INT32>(r, 16 + 8 * k, 96);
      row.bidVolume[k] = UINT32(std::max(0, ReadRecordField<INT32>(r, 20 + 8 * k, 96))) / nHand;
      row.askPrice[k] = ReadRecordField<INT32>(r, 56 + 8 * k, 96);
      row.askVolume[k] = UINT32(std::max(0, ReadRecordField<INT32>(r, 60 + 8 * k, 96))) / nHand;
    }
    row.bid = row.bidPrice[0];
  });
}

void CGridBuySellOrder::FillHKOrders(const BYTE* pRecords, int nCount, int nBytes) {
  FillSnapshotRows(pRecords, nCount, nBytes, 84, "HKBuySellOrderData", [this](const BYTE* r, Row& row, UINT32 nHand) {
    row.bid = ReadRecordField<INT32>(r, 16, 84);
    // The record has only the best bid and ask prices, at bytes 16 and 20, but the volumes of all
    // five levels. The spreading uses the unit and security that PrepareRows has loaded by the
    // time this runs.
    SpreadHongKongLevels(row, row.bid, ReadRecordField<INT32>(r, 20, 84));
    for (int k = 0; k < 5; ++k) {
      row.bidVolume[k] = ReadRecordField<UINT32>(r, 24 + 4 * k, 84) / nHand;
      row.askVolume[k] = ReadRecordField<UINT32>(r, 44 + 4 * k, 84) / nHand;
    }
  });
}

void CGridBuySellOrder::FillFuturesOrders(const BYTE* pRecords, int nCount, int nBytes) {
  nCount = std::min(nCount, std::max(0, nBytes) / int(sizeof(FuturesBookSnapshot)));
  if (nCount <= 0 || !pRecords) return LogEmptyBookAnswer("FuturesBuySellOrderData");
  if (!PrepareRows()) return;
  DeleteDataRows();
  const FuturesBookSnapshot* pPrevious = nullptr;
  int nRow = -1;
  for (int i = 0; i < nCount; ++i) {
    FuturesBookSnapshot f;
    // Copied out because a record inside the packet need not be aligned for the structure.
    std::memcpy(&f, pRecords + i * int(sizeof f), sizeof f);
    Row row;
    row.time = f.time;
    row.price = f.price;
    row.volume = pPrevious && f.volume > pPrevious->volume ? f.volume - pPrevious->volume : f.volume;
    row.bid = f.bid;
    row.askPrice[0] = f.ask, row.askVolume[0] = f.askVolume;
    row.bidPrice[0] = f.bid, row.bidVolume[0] = f.bidVolume;
    row.openInterest = f.openInterest;
    // A rise is measured against the previous snapshot; otherwise, and for the first record, the
    // change is taken against the reference value in the record itself.
    if (pPrevious && f.openInterest > pPrevious->openInterest) {
      row.openInterestChange = ClampedDifference(f.openInterest, pPrevious->openInterest);
      m_lLastOpenInterest = f.openInterest;
    } else {
      row.openInterestChange = ClampedDifference(f.openInterest, f.referenceOpenInterest);
    }
    std::copy(std::begin(f.counts), std::end(f.counts), row.counts);
    nRow = WriteRow(m_nFixedRows + i, row, TRUE);
    // Points into the packet, not at f, because f ends with each pass of the loop. The packet must
    // stay valid until the loop is done.
    pPrevious = reinterpret_cast<const FuturesBookSnapshot*>(pRecords + i * int(sizeof f));
  }
  if (nRow >= 0) ScrollToCell(nRow, 0);
}

// ---- Pushes ----

void CGridBuySellOrder::OnPushData(const RequestHeader*, const BYTE* pEntry, int, const CommNotify*) {
  // The limit left by OnAnswer is used once and cleared, so a later call that sets none falls back
  // to 144 bytes instead of an old limit. The furthest field read below ends at byte 140.
  const int nSize = m_nPushBytes > 0 ? m_nPushBytes : 144;
  m_nPushBytes = 0;
  // A push with zero volume adds no row.
  if (!pEntry || ReadRecordField<UINT32>(pEntry, 12, nSize) == 0) return;
  if (!PrepareRows()) return;
  const StockKey& key = m_pRowStock->m_Key;
  const WORD wGroup = GetMarketGroup(key.m_wMarketType);
  Row row;
  row.time = SHORT(ReadRecordField<WORD>(pEntry, 8, nSize));
  row.price = ReadRecordField<INT32>(pEntry, 44, nSize);
  row.bid = ReadRecordField<INT32>(pEntry, 56, nSize);
  UINT32 nVolume = ReadRecordField<UINT32>(pEntry, 12, nSize);
  int nHand = 1;
  if (wGroup == 0x1000) {
    // Only this market group converts shares to hands; for the others nHand stays 1 and the
    // volumes are shown as they arrive.
    nHand = std::max(1, GetSharesPerHandBySettings(&key, nullptr));
    nVolume /= UINT32(nHand);
  }
  // Stored before the check for a repeated trade, so the value is kept even when the push adds no
  // row.
  if (wGroup == 0x2000) SetHKStockData(&key, ReadRecordField<INT32>(pEntry, 136, nSize));
  row.volume = nVolume;
  const CString trade = TradeText(row);
  // A push whose time, price, volume and side all match the last row is dropped, even if its order
  // book differs.
  if (m_nRows > m_nFixedRows && GetCellText(m_nRows - 1, 0) == trade) return;
  if (wGroup == 0x2000) {
    SpreadHongKongLevels(row, row.bid, ReadRecordField<INT32>(pEntry, 60, nSize));
    for (int k = 0; k < 5; ++k) {
      row.bidVolume[k] = ReadRecordField<UINT32>(pEntry, 68 + 4 * k, nSize);
      row.askVolume[k] = ReadRecordField<UINT32>(pEntry, 88 + 4 * k, nSize);
    }
  } else if (wGroup == 0x4000 || wGroup == 0x5000) {
    row.openInterest = ReadRecordField<INT32>(pEntry, 52, nSize);
    // The change is counted from the last value seen: 5000 followed by 5030 shows 30. The stored
    // value is replaced only after it has been used.
    row.openInterestChange = row.openInterest > m_lLastOpenInterest ? ClampedDifference(row.openInterest, m_lLastOpenInterest) : 0;
    m_lLastOpenInterest = row.openInterest;
    row.bidPrice[0] = row.bid;
    row.bidVolume[0] = ReadRecordField<UINT32>(pEntry, 60, nSize);
    row.askPrice[0] = ReadRecordField<INT32>(pEntry, 64, nSize);
    row.askVolume[0] = ReadRecordField<UINT32>(pEntry, 68, nSize);
    for (int k = 0; k < 4; ++k) row.counts[k] = ReadRecordField<INT32>(pEntry, 108 + 4 * k, nSize);
  } else {
    for (int k = 0; k < 5; ++k) {
      // Level 0 reads the same bid at byte 56 that row.bid already holds. Five levels of eight
      // bytes put the asks at byte 96.
      row.bidPrice[k] = ReadRecordField<INT32>(pEntry, 56 + 8 * k, nSize);
      row.bidVolume[k] = UINT32(std::max(0, ReadRecordField<INT32>(pEntry, 60 + 8 * k, nSize))) / UINT32(nHand);
      row.askPrice[k] = ReadRecordField<INT32>(pEntry, 96 + 8 * k, nSize);
      row.askVolume[k] = UINT32(std::max(0, ReadRecordField<INT32>(pEntry, 100 + 8 * k, nSize))) / UINT32(nHand);
    }
  }
  // Passing m_nRows, one past the last row, makes WriteRow append instead of overwrite.
  const int nRow = WriteRow(m_nRows, row, wGroup == 0x4000 || wGroup == 0x5000);
  if (nRow >= 0) ScrollToCell(nRow, 0);
  InvalidateGrid();
}

// ---- Mouse ----

void CGridBuySellOrder::OnLButtonDblClk(UINT, CPoint) {
  // Replaces the base behaviour: the double-click becomes a command to the active page frame and
  // is not relayed to the host.
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendMessage(WM_COMMAND, 26233, 0);
}

// ---- Drawing ----

BOOL CGridBuySellOrder::DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState,
                                      CGridColumn* pColumn, DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont) {
  // Fixed cells take the ordinary cell path at scale 1.0, so they get the same treatment as data
  // cells.
  return DrawCell(pDC, nRow, nCol, rect.left, rect.top, rect.right, rect.bottom, 1.0, 1.0, bEraseBk, lineState,
                  pColumn, pFormat, pFont, pUnderlineFont, nullptr);
}

BOOL CGridBuySellOrder::DrawCellItem(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState,
                                     CGridColumn* pColumn, DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont,
                                     CGridColumn* pItem, CGridChangeRecord* pChange) {
  if (!pDC || !pItem)
    return CGridRightBase::DrawCellItem(pDC, nRow, nCol, rect, bEraseBk, lineState, pColumn, pFormat, pFont,
                                        pUnderlineFont, pItem, pChange);
  // Background, selection and focus as the grid draws them; then the lines of the text.
  CString text = pItem->title;
  // The title is emptied while the base class draws, or the text would appear twice. It has to be
  // put back right after the call, because it is the cell's stored text.
  pItem->title.Empty();
  const BOOL bDrawn = CGridRightBase::DrawCellItem(pDC, nRow, nCol, rect, bEraseBk, lineState, pColumn, pFormat,
                                                   pFont, pUnderlineFont, pItem, pChange);
  pItem->title = text;
  char empty[16];
  // The text of a formatted zero stands in for an empty cell. It is also compared with each line
  // below, so that zero lines get no arrow.
  FormatSignedNumber(0, 0, 1, 0, empty, sizeof empty, 0);
  if (text.IsEmpty()) text = empty;
  // The column's own flags win over the format passed in; with neither, no flag is set.
  const DWORD h = pColumn && pColumn->GetFlagsWord() ? *pColumn->GetFlagsWord() : (pFormat ? *pFormat : 0);
  const bool bCutSign = ((h & 0x400) && !(h & 0x800)) || (h & 0x300);
  CFont* pOld = pDC->SelectObject(pFont ? pFont : gridlook::Font(gridlook::kReportFont));
  const int nLine = std::max(1, int(pDC->GetTextExtent("A", 1).cy));
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  int y = rect.top + 2;
  int nStart = 0;
  // The test is <= so that an empty line after a last line break still counts. When no break is
  // left, nEnd is the text length and nStart moves two past it, which ends the loop.
  while (nStart <= text.GetLength()) {
    int nEnd = text.Find("\r\n", nStart);
    if (nEnd < 0) nEnd = text.GetLength();
    CString line = text.Mid(nStart, nEnd - nStart);
    const char first = line.IsEmpty() ? ' ' : line[0];
    COLORREF colour = gridlook::Colour(gridlook::kFlat, 0xFFFFFF);
    if (first == '+') colour = gridlook::Colour(gridlook::kRise, 0x3C3CFF);
    else if (first == '-') colour = gridlook::Colour(gridlook::kFall, 0x00E600);
    else if (first == '?') colour = gridlook::Colour(gridlook::kVolume, 0x00C4C4);
    // Everything is printed in black, whatever its mark.
    if (pDC->IsPrinting()) colour = 0;
    const bool bMarked = first == '+' || first == '-' || first == ' ' || first == '?';
    // Decided before the mark is cut off, because the zero text it is compared with still has its
    // first character.
    const bool bArrow = (h & 0x200) && !line.IsEmpty() && line != empty && line != " ";
    if (bCutSign && bMarked) line = line.Mid(1);
    CRect rcLine(rect.left + 2, y, rect.right - 2, y + nLine);
    if (bArrow) {
      DrawArrowMarker(pDC, rcLine.left, y + (nLine - 10) / 2, colour, MakeMarkerShape(1, first != '-'));
      // The text area gives up ten pixels so that right-aligned text does not run under the arrow.
      rcLine.left += 10;
    }
    pDC->SetTextColor(colour);
    pDC->DrawText(line, &rcLine, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    y += nLine;
    nStart = nEnd + 2;
  }
  pDC->SetBkMode(nOldMode);
  pDC->SelectObject(pOld);
  // Rows grow to hold their lines.
  const int nNeeded = y - rect.top + 4;
  // The height is changed only when it differs, since each change asks for another paint and would
  // otherwise never settle. Printing measures with another device and must not alter the screen
  // rows.
  if (nRow >= m_nFixedRows && nRow < m_nRows && nNeeded != GetRowHeight(nRow) && !pDC->IsPrinting()) {
    SetRowHeight(nRow, nNeeded);
    // New rows then start at the measured height, and the next request counts its rows with it.
    SetDefaultRowHeightValue(nNeeded);
    InvalidateGrid();
  }
  return bDrawn;
}
