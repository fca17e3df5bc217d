/*
 * Builds and drives the index panels as sets of child objects around one index record. The
 * constructors create the children only when they get a record; otherwise the pointers stay null
 * and the methods that need them return early. SetRect stores the rectangle and lets
 * LayoutChildren divide it, ChangeStock passes a new record to the children, BuildRequest collects
 * packets and OnAnswer hands the notices back down. The base class holds what both kinds of panel
 * need: the index table, the hit tests on the title and the entry of the index in the batch's list
 * of securities.
 */
#include "platform/platform.h"
#include "charts/panels/manager/CutRIndex.h"

#include <algorithm>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/DrawTitle.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/quotes/DrawRIndexInfo.h"
#include "charts/panels/quotes/DrawRStockTitle.h"
#include "charts/panels/quotes/DrawRTradeDetail.h"
#include "charts/panels/tables/PanelRecords.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "formula/values/FontItem.h"
#include "platform/afx/wnd/DC.h"

namespace {

// "[大盘-右小图基本信息]"
const char kIndexPanelName[] =
    "[\xB4\xF3\xC5\xCC-\xD3\xD2\xD0\xA1\xCD\xBC\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2]";
const char kIndexTrendPageName[] = "[\xB4\xF3\xC5\xCC-\xD3\xD2\xD0\xA1\xCD\xBC\xCA\xC6]";   // [大盘-右小图势]
const char kIndexListName[] = "[\xB4\xF3\xC5\xCC-\xD3\xD2\xD0\xA1\xCD\xBC\xC3\xF7]";       // [大盘-右小图明]

constexpr UINT kMultiStockCommand = 29856;
constexpr UINT kDragSecurity = 4096;
constexpr short kTitleFont = 2013;
constexpr UINT kTitleFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;  // 37
constexpr BYTE kIndexPanelFlags = 0x18;
constexpr int kIndexListMode = 5;
constexpr int kPublicLinkCursor = 16;  // slot 17

CString RecordName(const StockRecord* pStock) {
  // The array is zeroed and one byte longer than the copy, so a name that fills all 16 bytes still
  // ends in a null. A null record gives an empty name.
  char name[17] = {};
  if (pStock) std::memcpy(name, pStock->m_szName, 16);
  return name;
}

// The height of a rectangle, or the table's own fitted height before its first layout.
int KeptHeight(CDrawRTable* pTable) {
  CRect rc;
  pTable->GetRect(&rc);
  if (rc.Height() > 0) return rc.Height();
  return CRect(pTable->GetFittedRect()).Height();
}

}  // namespace

// ---- The shared part ----

CCutRIndexPanel::CCutRIndexPanel(const StockRecord* pStock, CViewObject* pView) {
  SetOwner(pView);
  if (pStock) SetStockRecord(pStock);
}

void CCutRIndexPanel::Serialize(CArchive&) {}

void CCutRIndexPanel::DeleteContents() {
  CCutBase::DeleteContents();
  m_pIndexTable = nullptr;
}

void CCutRIndexPanel::BuildIndexTable(const StockRecord* pStock) {
  m_pIndexTable = new CDrawRIndexInfo(CRect());
  AddFigureObject(m_pIndexTable);
  m_pIndexTable->SetOwner(m_pView);
  m_pIndexTable->BuildRows(m_pView);
  m_pIndexTable->SetStockList(pStock, 1, m_pView);
}

// A null view falls back to the panel's own, here and in the derived panels.
void CCutRIndexPanel::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  if (m_pIndexTable) m_pIndexTable->OnAnswer(pNotice, pView ? pView : m_pView);
}

// Returns 1 for any hit, even when there is no provider to ask. With the title's left edge at 200,
// x = 190 still hits and 189 does not; the right and bottom edges are outside, as PtInRect has it.
int CCutRIndexPanel::OpenMultiStockAt(const RECT& rcTitle, int x, int y) {
  CRect rc(rcTitle);
  rc.left -= 10;
  if (!rc.PtInRect(CPoint(x, y))) return 0;
  if (CDataProvider* pProvider = m_pView ? m_pView->GetDataProvider() : nullptr)
    pProvider->OnProviderCommand(kMultiStockCommand, 0);
  return 1;
}

int CCutRIndexPanel::LinkCursorAt(const RECT& rcTitle, int x, int y) {
  CRect rc(rcTitle);
  rc.left -= 10;
  HCURSOR hCursor = GetPublicData()->m_hCursors[kPublicLinkCursor];
  // A cursor that is not loaded counts as a miss, so the caller gets 0 and no cursor is set.
  if (!hCursor || !rc.PtInRect(CPoint(x, y))) return 0;
  ::SetCursor(hCursor);
  return 1;
}

// Adds the record that the lookup by key returns, not m_pStock itself, and compares by pointer, so
// repeated calls for one batch list the index once. An index that the lookup does not find is left
// out.
void CCutRIndexPanel::ListIndex(CPtrArray* pStocks) {
  if (!pStocks || !m_pStock) return;
  StockRecord* pListed = FindStockByCode(&m_pStock->m_Key, FALSE);
  if (!pListed) return;
  for (INT_PTR i = 0; i < pStocks->GetSize(); ++i)
    if (pStocks->GetAt(i) == pListed) return;
  pStocks->Add(pListed);
}

// ---- The trend panel ----

CCutRIndexTrend::CCutRIndexTrend(const StockRecord* pStock, CViewObject* pView) : CCutRIndexPanel(pStock, pView) {
  SetName(kIndexPanelName);
  // Without a record the panel has its name only: no children and no flags.
  if (!pStock) return;
  m_pTitleTable = new CDrawRStockTitle(CRect());
  AddFigureObject(m_pTitleTable);
  m_pTitleTable->SetOwner(pView);
  m_pTitleTable->InitLayout(pView);
  m_pTitleTable->SetStockList(pStock, 1, pView);
  BuildIndexTable(pStock);
  // Today's trend of the index: the intraday page reads 0x4000 as a past day, so the page
  // keeps the factory's style, as the lower pane's trend panes do.
  m_pTrend = new CCutStockTrend(CRect(), pView, pStock, TRENDSTYLE_FACTORY | TRENDSTYLE_NO_MENU);
  m_pTrend->AddStyle(KPSTYLE_UNMARKED);
  m_pTrend->SetName(kIndexTrendPageName);
  // The trend is a pane and goes in as an own object, while the two tables are figure objects.
  AddOwnObject(m_pTrend);
  m_pTrend->SetOwner(pView);
  AddFlags(kIndexPanelFlags);
}

// The pointers are cleared after the base has run; from then on layout, requests and mouse
// handling find null and return early.
void CCutRIndexTrend::DeleteContents() {
  CCutRIndexPanel::DeleteContents();
  m_pTitleTable = nullptr;
  m_pTrend = nullptr;
}

int CCutRIndexTrend::AttachToView(CViewObject* pView, LPARAM lArg) {
  CCutBase::AttachToView(pView, lArg);
  // The trend needs its own attachment and gets 0 as argument, not lArg.
  if (pView && m_pTrend) m_pTrend->AttachToView(pView, 0);
  return 1;
}

int CCutRIndexTrend::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!pRect) return 0;
  CKPDrawObj::SetRect(pRect, pView);
  // FALSE makes each new rectangle start again from an even split, whatever share the table had
  // before.
  LayoutChildren(*pRect, pView, FALSE);
  return 1;
}

void CCutRIndexTrend::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) {
  if (!m_pTitleTable || !m_pIndexTable || !m_pTrend) return;
  if (!pView) pView = m_pView;
  const CRect R = rect;
  // The title gets the larger of its kept height and its title height: with 20 and 24 the strip is
  // 24 high and the rest starts 24 below the top.
  const int h = std::max(KeptHeight(m_pTitleTable), m_pTitleTable->GetTitleHeight());
  CRect title(R.left, R.top, R.right, R.top + h);
  m_pTitleTable->SetRect(&title, pView);
  const CRect W(R.left, R.top + h, R.right, R.bottom);
  const int H = W.Height();
  // A nonzero link value means that the trend is shown alone: it takes all the space below the
  // title but the last 3 pixels, and the index table's rectangle stays as it was.
  if (m_pTrend->GetHistoryLinks() != 0) {
    m_pTrend->RequestLayout(CRect(W.left, W.top, W.right, W.bottom - 3));
    return;
  }
  CRect rcIndex, rcTrend;
  m_pIndexTable->GetRect(&rcIndex);
  m_pTrend->GetRect(&rcTrend);
  int q = H / 2;
  // Scales the table's old share of the space that both objects covered, the gap included. A table
  // 75 high in a union of 300 gets a quarter, so with H = 400 q is 100. An empty table rectangle,
  // as before the first layout, leaves the half.
  if (bKeepShare && !rcIndex.IsRectEmpty()) {
    CRect both;
    both.UnionRect(&rcIndex, &rcTrend);
    if (both.Height() > 0) q = (int)((double)rcIndex.Height() / both.Height() * H);
  }
  m_pIndexTable->RequestLayout(CRect(W.left, W.top, W.right, W.top + q));
  // The table fits its rows: the trend starts below where it ended.
  CRect index;
  m_pIndexTable->GetRect(&index);
  m_pTrend->RequestLayout(CRect(W.left, index.bottom + 10, W.right, W.bottom - 3));
}

int CCutRIndexTrend::OnLButtonDown(UINT, int x, int y, LPARAM) {
  if (!m_pTitleTable) return 0;
  CRect rc;
  m_pTitleTable->GetRect(&rc);
  return OpenMultiStockAt(rc, x, y);
}

// Switches between the two views: with link value 0 the table is hidden and the value becomes 1;
// otherwise the table is shown and the value returns to 0.
int CCutRIndexTrend::OnLButtonDblClk(UINT, int, int, LPARAM) {
  if (!m_pTrend) return 0;
  const int nLink = m_pTrend->GetHistoryLinks();
  if (m_pIndexTable) m_pIndexTable->Show(nLink != 0 ? 1 : 0, m_pView);
  m_pTrend->SetHistoryLinkValue(nLink == 0 ? 1 : 0);
  // LayoutChildren chooses the arrangement by the link value, so it has to run after the value is
  // set.
  LayoutChildren(m_rcCurrent, m_pView, FALSE);
  return 0;
}

int CCutRIndexTrend::OnSetCursor(UINT, int x, int y) {
  if (!m_pTitleTable) return 0;
  CRect rc;
  m_pTitleTable->GetRect(&rc);
  return LinkCursorAt(rc, x, y);
}

int CCutRIndexTrend::OnKeyDown(UINT, UINT, UINT) { return 0; }

// Appends to the caller's arrays and reports only its own packets: with 2 there before and 5
// after, the count is 3. The index table adds no packet here; its index is entered in pStocks
// instead.
int CCutRIndexTrend::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                  CPtrArray* pStocks, int, LPARAM) {
  if (pCount) *pCount = 0;
  if (!m_pTrend || !pPackets || !pLengths) return 0;
  const INT_PTR nBefore = pPackets->GetSize();
  int nLength = 0;
  BYTE* p = m_pTrend->BuildRequest(m_pTrend->GetStockRecord(), (BYTE)nSequence, &nLength, 0, pPackets, pLengths);
  // The trend may add packets to the arrays itself and also return one, which is appended here;
  // hence the count is taken from the growth of pPackets.
  AppendPanelRequest(p, nLength, pPackets, pLengths);
  ListIndex(pStocks);
  const int n = (int)(pPackets->GetSize() - nBefore);
  if (pCount) *pCount = (SHORT)n;
  return n;
}

int CCutRIndexTrend::ChangeStock(const StockRecord* pRecord) {
  if (!pRecord) return 0;
  // The same record in every byte, its kind (the virtual table) among them.
  if (m_pStock &&
      std::memcmp(static_cast<const void*>(m_pStock), static_cast<const void*>(pRecord), sizeof(StockRecord)) == 0)
    return 0;
  SetStockRecord(pRecord);
  if (m_pTitleTable) m_pTitleTable->SetStockList(pRecord, 1, m_pView);
  if (m_pIndexTable) m_pIndexTable->SetStockList(pRecord, 1, m_pView);
  // The trend is given m_pStock, so SetStockRecord must have run before this line.
  if (m_pTrend) m_pTrend->ChangeStock(m_pStock);
  return 0;
}

// All three children see each notice, the index table through the base class.
void CCutRIndexTrend::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  if (!pView) pView = m_pView;
  if (m_pTrend) m_pTrend->OnAnswer(pNotice, pView);
  if (m_pTitleTable) m_pTitleTable->OnAnswer(pNotice, pView);
  CCutRIndexPanel::OnAnswer(pNotice, pView);
}

// ---- The detail panels ----

CCutRIndexDetail::CCutRIndexDetail(const StockRecord* pStock, CViewObject* pView) : CCutRIndexPanel(pStock, pView) {
  SetName(kIndexPanelName);
  if (!pStock) return;
  m_pTitle = new CDrawTitle(CRect(), RecordName(pStock), nullptr, kTitleFormat);
  AddFigureObject(m_pTitle);
  m_pTitle->SetOwner(pView);
  // One line of the title font, measured as the view's window draws it.
  m_nRowHeight = 2;
  // Without the font or a live window the row height stays at 2.
  FontItem* pFont = GetPublicData()->FindListEntry(kTitleFont);
  CWnd* pWnd = pView ? pView->GetWindow() : nullptr;
  if (pFont && pFont->font && pWnd && ::IsWindow(pWnd->GetSafeHwnd())) {
    CClientDC dc(pWnd);
    CFont* pOld = dc.SelectObject(pFont->font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // A font 16 high with an external leading of 1 gives a row of 19.
    m_nRowHeight = tm.tmHeight + tm.tmExternalLeading + 2;
    // Puts the old font back before dc is released, so the shared title font does not stay
    // selected in it.
    if (pOld) dc.SelectObject(pOld);
  }
  BuildIndexTable(pStock);
  m_pDetail = new CDrawRTradeDetail(CRect());
  m_pDetail->SetName(kIndexListName);
  AddFigureObject(m_pDetail);
  m_pDetail->SetOwner(pView);
  m_pDetail->SetMode(pView, kIndexListMode);
  m_pDetail->SetStockList(pStock, 1, pView);
  AddFlags(kIndexPanelFlags);
}

void CCutRIndexDetail::DeleteContents() {
  CCutRIndexPanel::DeleteContents();
  m_pTitle = nullptr;
  m_pDetail = nullptr;
}

// The record is static because its address is posted to the main window and read after the click
// handler has returned, perhaps when the panel is gone. All panels of this class share it, and the
// next double click fills it again.
DragData& CCutRIndexDetail::OwnDragData() const {
  static DragData s_data;
  return s_data;
}

int CCutRIndexDetail::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!pRect) return 0;
  CKPDrawObj::SetRect(pRect, pView);
  LayoutChildren(*pRect, pView, TRUE);
  return 1;
}

// The title and the index table keep their heights and the list takes the rest. With top 0, bottom
// 400, a row height of 19 and a table of 120, the list runs from 139 to 400. The flag has no
// effect here.
void CCutRIndexDetail::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL) {
  if (!m_pTitle || !m_pIndexTable || !m_pDetail) return;
  if (!pView) pView = m_pView;
  const CRect R = rect;
  CRect title(R.left, R.top, R.right, R.top + m_nRowHeight);
  m_pTitle->SetRect(&title, pView);
  const int h = KeptHeight(m_pIndexTable);
  CRect index(R.left, title.bottom, R.right, title.bottom + h);
  m_pIndexTable->SetRect(&index, pView);
  CRect detail(R.left, title.bottom + h, R.right, R.bottom);
  m_pDetail->SetRect(&detail, pView);
}

int CCutRIndexDetail::OnMouseWheel(UINT nFlags, short zDelta, int x, int y) {
  return m_pDetail ? m_pDetail->OnMouseWheel(nFlags, zDelta, x, y) : 0;
}

int CCutRIndexDetail::OnLButtonDown(UINT, int, int, LPARAM) { return 0; }

// Finds the index by the name in the clicked row and posts its key. A click outside the cells, an
// empty name, no main window or an unknown name ends with 0 and posts nothing.
int CCutRIndexDetail::OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) {
  if (!m_pDetail) return 0;
  const int e = m_pDetail->HitTestCell(x, y, m_pView, nullptr, nullptr);
  if (e <= 0) return 0;
  // At least 1, since the count is used as a divisor below.
  const int nColumns = std::max(1, m_pDetail->GetColumnCount());
  CString text;
  // Cells are numbered from 1 by the hit test and from 0 here, and the subtraction goes back to
  // the first cell of the row: with 3 columns, cell 8 becomes index 7, less 1 is 6.
  m_pDetail->GetCellText((e - 1) - (e - 1) % nColumns, &text);
  text.Trim();
  HWND hMain = PanelMainWindow();
  if (text.IsEmpty() || !hMain) return 0;
  const StockRecord* pFound = FindStock(text, 0, FIND_BY_NAME, FALSE);
  if (!pFound) return 0;
  DragData& data = OwnDragData();
  // The record must be complete before its address is posted, so it is reset and filled first.
  data.Reset();
  data.SetData(&pFound->m_Key);
  ::PostMessage(hMain, PanelDragMessage(), kDragSecurity, (LPARAM)&data);
  return CCutBase::OnLButtonDblClk(nFlags, x, y, lExtra);
}

int CCutRIndexDetail::OnSetCursor(UINT, int x, int y) {
  if (!m_pTitle) return 0;
  CRect rc;
  m_pTitle->GetRect(&rc);
  return LinkCursorAt(rc, x, y);
}

int CCutRIndexDetail::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // A hidden list takes no keys.
  if (!m_pDetail || !m_pDetail->IsVisible()) return 0;
  return m_pDetail->OnKeyDown(nChar, nRepCnt, nFlags, m_pView);
}

int CCutRIndexDetail::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                   CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  if (pCount) *pCount = 0;
  if (!m_pDetail) return 0;
  // Enters the panel's index first; the packets and their count come from the list alone.
  ListIndex(pStocks);
  return m_pDetail->BuildRequest(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
}

// Unlike the trend panel this makes no comparison with the present record, so the same record sets
// all children again. The title holds only text and therefore needs the name anew.
int CCutRIndexDetail::ChangeStock(const StockRecord* pRecord) {
  if (!pRecord) return 0;
  SetStockRecord(pRecord);
  if (m_pTitle) m_pTitle->SetTitle(RecordName(pRecord), m_pView);
  if (m_pIndexTable) m_pIndexTable->SetStockList(pRecord, 1, m_pView);
  if (m_pDetail) m_pDetail->SetStockList(pRecord, 1, m_pView);
  return 0;
}

void CCutRIndexDetail::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  if (!pView) pView = m_pView;
  if (m_pDetail) m_pDetail->OnAnswer(pNotice, pView);
  CCutRIndexPanel::OnAnswer(pNotice, pView);
}

CCutRIndexDetailLink::CCutRIndexDetailLink(const StockRecord* pStock, CViewObject* pView)
    : CCutRIndexDetail(pStock, pView) {}

// Separate storage, so a double click here leaves the record posted by a plain detail panel
// untouched. PostedDragData reaches it through the virtual call.
DragData& CCutRIndexDetailLink::OwnDragData() const {
  static DragData s_data;
  return s_data;
}

int CCutRIndexDetailLink::OnLButtonDown(UINT, int x, int y, LPARAM) {
  if (!m_pTitle) return 0;
  CRect rc;
  m_pTitle->GetRect(&rc);
  return OpenMultiStockAt(rc, x, y);
}
