/*
 * Stores and paints a five-level Hong Kong order book inside a table that serves as a layout grid.
 * Answers pass from OnAnswer through the shared OfferHKAnswer to FillFromQuote, which keeps the
 * raw quote and two price texts as well as writing the cells. Draw takes the prices and quantities
 * from those stored members, not from the cells. It finds its places by fixed row indexes, so
 * SetupRows must have run first and any change to its 22 rows, 11 to a half, has to be carried
 * into Draw.
 */
#include "platform/platform.h"
#include "charts/panels/hongkong/DrawRHKOrderBook.h"

#include <algorithm>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/hongkong/DrawRHKQuote.h"
#include "charts/panels/hongkong/HKPanelRecords.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/values/FontItem.h"
#include "platform/afx/wnd/DC.h"

namespace {
constexpr short kBuyTitleColour = 129;   // "港股买盘标题背景"
constexpr short kSellTitleColour = 130;  // "港股卖盘标题背景"
constexpr short kTitleCodeFont = 2020;   // "标题代码字体"
constexpr short kNameTitleFont = 2004;   // "名称标题文本"
constexpr short kBookFont = 2027;        // "港股买卖盘字体"
constexpr COLORREF kBandColour = 0x9C949C;

const char kBidLabel[] = "\xC2\xF2\xC8\xEB\xBC\xDB";  // 买入价
const char kAskLabel[] = "\xC2\xF4\xB3\xF6\xBC\xDB";  // 卖出价
const char kQuantityLabel[] = "\xB9\xC9\xCA\xFD(\xC5\xCC\xCA\xFD)";  // 股数(盘数)

CFont* FontOf(short nId) {
  FontItem* p = PanelFont(nId);
  return p ? p->font : nullptr;
}
}  // namespace

CDrawRHKOrderBook::CDrawRHKOrderBook(CViewObject* pView) : CDrawRTable(CRect()) {
  SetOwner(pView);
  AddStyle(0x4001000);
  SetName("[\xB8\xDB\xB9\xC9-\xC2\xF2\xC2\xF4\xC5\xCC\xB1\xA8\xBC\xDB]");  // [港股-买卖盘报价]
}

void CDrawRHKOrderBook::SetupRows(CViewObject* pView) {
  const COLORREF* pFixed = PanelColour(PCOL_FIXED_TEXT);
  std::vector<RTableItem> columns(1);
  columns[0].Init(0, "", 0x8A00, DT_RIGHT, pFixed, nullptr, 0);
  std::vector<RTableItem> rows(22);
  for (int i = 0; i < 22; ++i) {
    const BOOL bCentred = i == 1 || i == 2 || i == 3 || i == 11 || i == 12 || i == 13;
    const WORD wFlags = i == 1 || i == 3 || i == 11 || i == 13 ? 0xCA00 : 0x4A00;
    rows[(size_t)i].Init(0, "", wFlags, bCentred ? DT_CENTER : DT_RIGHT, pFixed, nullptr, 0);
    // Draw starts its level lists at rows 4 and 15, the same offset in each half of 11 rows, and
    // these two rows carry line settings of their own.
    if (i == 4 || i == 15) rows[(size_t)i].SetLine(PS_INSIDEFRAME, PanelColour(PCOL_HLINE), PanelColour(PCOL_VLINE));
  }
  SetUsedRowCount(22);
  InitTable(0, 1, 11, 2, PanelFont(PFONT_FIXED_TEXT), PS_INSIDEFRAME, 1, 1, PanelColour(PCOL_HLINE),
            PanelColour(PCOL_VLINE), columns, rows, pView);
}

void CDrawRHKOrderBook::SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) {
  CDrawRTable::SetStockList(pRecords, nCount, pView);
  if (!pRecords || !pView) return;
  // Keeps the former security's volumes out of the level lists and the bar, which then splits near
  // the middle until a quote arrives.
  m_Quote = RealTimeHKQuote{};
  SetCellText(0, 1, kBidLabel, nullptr);
  SetCellText(0, 3, kQuantityLabel, nullptr);
  SetCellText(0, 10, kAskLabel, nullptr);
  SetCellText(0, 12, kQuantityLabel, nullptr);
}

// Sends no packet, hence the count and the result of 0. The list is searched by pointer first, so
// a record already entered is not added twice.
int CDrawRHKOrderBook::BuildRequest(CPtrArray*, int, SHORT* pCount, CWordArray*, CPtrArray* pStocks, int, LPARAM) {
  if (pCount) *pCount = 0;
  StockRecord* pStock = GetStockRecord();
  if (pStock && pStocks) {
    StockRecord* pListed = FindStockByCode(&pStock->m_Key, FALSE);
    BOOL bListed = FALSE;
    for (INT_PTR i = 0; pListed && i < pStocks->GetSize(); ++i) bListed |= pStocks->GetAt(i) == pListed;
    if (pListed && !bListed) pStocks->Add(pListed);
  }
  return 0;
}

void CDrawRHKOrderBook::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  auto quote = [&](const RealTimeHKQuote& q, const RealTimeCommonBlock& tail) { FillFromQuote(q, tail, nullptr, 0); };
  if (OfferHKAnswer(*this, pNotice, quote, nullptr)) RedrawTable(pView);
}

void CDrawRHKOrderBook::FillFromQuote(const RealTimeHKQuote& q, const RealTimeCommonBlock&, CDC* pDC,
                                      INT32 lPrevClose) {
  // With a delay set the quote is dropped whole, before m_Quote changes, and Draw goes on with
  // what was stored before.
  if (HongKongQuoteDelay() != 0) return;
  // Stored ahead of the checks below: the levels and the bar need no price scale, so they follow
  // the quote even when the prices cannot be formatted.
  m_Quote = q;
  const StockRecord* pStock = GetStockRecord();
  if (!pStock || !m_pView || !GetDataProvider(m_pView)) return;
  HKPriceScale s;
  s.unit = GetPriceUnit(&pStock->m_Key);
  s.decimals = (short)CheckStockCode(&pStock->m_Key);
  // OnAnswer passes 0 and so gets the record's previous close; a caller with a positive value
  // overrides it.
  s.prevClose = lPrevClose > 0 ? lPrevClose : pStock->m_lPrevClose;
  char buf[64];
  SetCellText(0, 1, kBidLabel, pDC);
  const CString bid = s.Price(q.m_lBid);
  SetCellText(0, 2, bid, pDC);
  // The trailing space keeps the right-aligned price off the edge of its block.
  m_strBid = bid + " ";
  SetCellText(0, 3, kQuantityLabel, pDC);
  // The levels share buf, so a failed format must yield an empty text and not what the buffer last
  // held.
  for (int k = 0; k < 5; ++k)
    SetCellText(0, 4 + k,
                FormatOrderQuantity(buf, sizeof buf, (int)q.m_dwBidVolume[k], q.m_wBidOrders[k]) ? buf : "", pDC);
  SetCellText(0, 10, kAskLabel, pDC);
  const CString ask = s.Price(q.m_lAsk);
  SetCellText(0, 11, ask, pDC);
  m_strAsk = ask + " ";
  SetCellText(0, 12, kQuantityLabel, pDC);
  for (int k = 0; k < 5; ++k)
    SetCellText(0, 13 + k,
                FormatOrderQuantity(buf, sizeof buf, (int)q.m_dwAskVolume[k], q.m_wAskOrders[k]) ? buf : "", pDC);
}

// The sums are doubles because five 32-bit volumes can exceed 32 bits. With bids of 300, asks of
// 100, left at 10 and a width of 200, the share is 0.75 and the split 10 + 149 = 159. An empty
// book counts as 0.5, which avoids a division by zero. With asks but no bids the result is left -
// 1, so Draw clamps it to the table.
int CDrawRHKOrderBook::BarSplitX() const {
  double dBid = 0, dAsk = 0;
  for (int k = 0; k < 5; ++k) {
    dBid += m_Quote.m_dwBidVolume[k];
    dAsk += m_Quote.m_dwAskVolume[k];
  }
  const float fShare = dBid + dAsk == 0 ? 0.5f : (float)(dBid / (dBid + dAsk));
  return m_rcCurrent.left + (int)(m_rcCurrent.Width() * fShare - 1);
}

void CDrawRHKOrderBook::Draw(CDC* pDC, int) {
  if (!pDC || !IsVisible()) return;
  CFont* pOldFont = TableFont() ? pDC->SelectObject(TableFont()) : nullptr;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF crOldText = pDC->GetTextColor();
  DrawFrame(pDC, nullptr);
  // Each return below goes through restore, so that the caller gets back its font, text colour and
  // background mode.
  auto restore = [&]() {
    pDC->SetTextColor(crOldText);
    if (pOldFont) pDC->SelectObject(pOldFont);
    pDC->SetBkMode(nOldMode);
  };
  CRect clip;
  if (pDC->GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty()) clip = m_rcCurrent;
  const CRect table = m_rcCurrent;
  const CPoint c2 = CellFromIndex(2);
  CRect cell;
  CRect meet;
  // Everything below hangs on row 2: if it has no rectangle, misses the clip or is cut off at the
  // bottom, nothing after the frame is drawn.
  if (c2.y < 0 || c2.y >= m_nUsedRowCount || !GetCellRect(c2.x, c2.y, &cell) || !meet.IntersectRect(&cell, &clip) ||
      cell.bottom > clip.bottom)
    return restore();
  {
    // The inner block lets the pen die only after the old one is selected again; a GDI object must
    // not be deleted while a DC holds it.
    CPen pen(PS_SOLID, 1, *PanelColour(PCOL_HLINE));
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(cell.right, cell.top - 1);
    pDC->LineTo(cell.right, clip.bottom);
    pDC->SelectObject(pOld);
  }
  CRect row2, row3;
  if (!GetCellRect(0, 2, &row2) || !GetCellRect(0, 3, &row3)) return restore();
  // The price blocks later cover this band from row2.top + 1 to row3.bottom - 7, which leaves two
  // pixels of it as a border above and below them.
  pDC->FillSolidRect(CRect(row2.left, row2.top - 1, table.right + 1, row3.bottom - 5), kBandColour);

  // The code and name line stands in the table, above the price band.
  if (const StockRecord* pStock = GetStockRecord()) {
    const CRect line(table.left, table.top, table.right, std::max((int)table.top, (int)row2.top - 1));
    pDC->SetTextColor(*PanelColour(PCOL_NAME_TEXT));
    const CString code = GetCodeText(&pStock->m_Key);
    CFont* pPrev = FontOf(kTitleCodeFont) ? pDC->SelectObject(FontOf(kTitleCodeFont)) : nullptr;
    // Measured after the font change, or the width would belong to another font. The name is
    // centred in what the code leaves of the line.
    const int nCode = pDC->GetTextExtent(code).cx + 1;
    CRect rcCode(line.left, line.top, std::min((int)line.right, (int)line.left + nCode), line.bottom);
    pDC->DrawText(code, &rcCode, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (FontOf(kNameTitleFont)) pDC->SelectObject(FontOf(kNameTitleFont));
    // One byte more than is copied, so the name ends in a zero even when all 16 bytes are in use.
    char name[17] = {};
    std::memcpy(name, pStock->m_szName, 16);
    CRect rcName(rcCode.right, line.top, line.right, line.bottom);
    pDC->DrawText(name, -1, &rcName, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (pPrev) pDC->SelectObject(pPrev);
  }

  // A sign at the front only picks the colour and is cut off: "+12.34" is painted as 12.34 in
  // PCOL_RISE. The rectangle is a copy, so the caller's block stays unchanged.
  auto drawPrice = [&](const CString& text, CRect r) {
    const char c = text.IsEmpty() ? ' ' : text[0];
    if (c == '+' || c == '-') {
      pDC->SetTextColor(*PanelColour(c == '+' ? PCOL_RISE : PCOL_FALL));
      pDC->DrawText(text.Mid(1), &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    } else {
      pDC->SetTextColor(*PanelColour(PCOL_LEVEL));
      pDC->DrawText(text, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  };
  CRect bidBlock(table.left + 2, row2.top + 1, row2.right, row3.bottom - 7);
  bidBlock.IntersectRect(&bidBlock, &clip);
  if (bidBlock.IsRectEmpty() || bidBlock.bottom > clip.bottom) return restore();
  CFont* pBookFont = FontOf(kBookFont);
  pDC->FillSolidRect(&bidBlock, *PanelColour(PCOL_BACKGROUND));
  if (pBookFont) pDC->SelectObject(pBookFont);
  pDC->SetTextColor(*PanelColour(kBuyTitleColour));
  pDC->DrawText("\xC2\xF2", -1, &bidBlock, DT_LEFT | DT_VCENTER | DT_SINGLELINE);  // 买
  drawPrice(m_strBid, bidBlock);
  // Built from the clipped bid block, so both share top and bottom, with two pixels of the band
  // between them.
  CRect askBlock(bidBlock.right + 2, bidBlock.top, table.right - 2, bidBlock.bottom);
  if (!askBlock.IsRectEmpty()) {
    pDC->FillSolidRect(&askBlock, *PanelColour(PCOL_BACKGROUND));
    CRect label = askBlock;
    label.left += 1;
    pDC->SetTextColor(*PanelColour(kSellTitleColour));
    pDC->DrawText("\xC2\xF4", -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);  // 卖
    drawPrice(m_strAsk, askBlock);
  }

  // The level pairs: a header, then the five levels, of each side.
  if (TableFont()) pDC->SelectObject(TableFont());
  pDC->SetTextColor(*PanelColour(PCOL_FIXED_TEXT));
  std::vector<CString> texts;
  for (int side = 0; side < 2; ++side) {
    texts.push_back(" \xB9\xC9 \xCA\xFD");  //  股 数
    texts.push_back("\xC5\xCC \xCA\xFD ");  // 盘 数 
    for (int k = 0; k < 5; ++k) {
      CString v, n;
      if (side == 0)
        FormatQuantityPair(&v, &n, (int)m_Quote.m_dwBidVolume[k], m_Quote.m_wBidOrders[k]);
      else
        FormatQuantityPair(&v, &n, (int)m_Quote.m_dwAskVolume[k], m_Quote.m_wAskOrders[k]);
      texts.push_back(v);
      texts.push_back(n);
    }
  }
  int nLastColumn = 0;
  for (int i = 0; i < 12; ++i) {
    const int nIndex = i < 6 ? 4 + i : 15 + (i - 6);
    const CPoint c = CellFromIndex(nIndex);
    CRect r;
    if (c.y < 0 || c.y >= m_nUsedRowCount || !GetCellRect(c.x, c.y, &r)) break;
    nLastColumn = c.x;
    pDC->DrawText(texts[(size_t)(2 * i)], &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    pDC->DrawText(texts[(size_t)(2 * i + 1)], &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }

  // The strength bar across the table, inside it.
  CRect bar;
  // Row 10 comes right after the last bid level. Only the top and bottom of its cell are used; the
  // bar spans the table's full width.
  if (GetCellRect(nLastColumn, 10, &bar)) {
    const int x = std::clamp(BarSplitX(), (int)table.left, (int)table.right);
    pDC->FillSolidRect(CRect(table.left, bar.top, x, bar.bottom), *PanelColour(kBuyTitleColour));
    pDC->FillSolidRect(CRect(x, bar.top, table.right, bar.bottom), *PanelColour(kSellTitleColour));
  }
  restore();
}
