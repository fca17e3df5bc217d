/*
 * Shows six index trends in a grid of three columns and two rows whose inner edges can be dragged.
 * The constructor builds the figures, fills the record list from the given security's market and
 * only then resets the indexes. Three splitters join the rows and columns; layout finds them again
 * by the fixed ids they got at creation, so both places must use the same numbers. Layout either
 * divides the page evenly or scales the sizes the figures had before.
 */
#include "charts/intraday/CutMulIndex.h"

#include <cstring>

#include "chartlib/panes/DrawPaneSplitter.h"
#include "chartlib/panes/DrawSplitter.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CCutMulIndex, CCutIndexGrid)

namespace {

constexpr char kMiPageName[] =
    "[\xB4\xF3\xC5\xCC-\xB7\xD6\xC0\xE0\xD6\xB8\xCA\xFD\xD7\xDF\xCA\xC6]";  // [大盘-分类指数走势]
constexpr int kMiIndexes = 6;

// The composite "2D01" is never one of the six (its code may be blank-padded).
bool MiIsExcluded(const StockKey& key) {
  // The extra byte keeps the copy terminated when the code fills its whole field. Trailing blanks
  // and nulls are cut, so "2D01  " compares equal to "2D01".
  char code[sizeof key.m_szCode + 1] = {0};
  std::memcpy(code, key.m_szCode, sizeof key.m_szCode);
  for (int i = (int)sizeof key.m_szCode - 1; i >= 0 && (code[i] == ' ' || code[i] == 0); --i) code[i] = 0;
  return std::strcmp(code, "2D01") == 0;
}

}  // namespace

CCutMulIndex::CCutMulIndex() : CCutIndexGrid(kMiIndexes, FALSE) { SetName(kMiPageName); }

CCutMulIndex::CCutMulIndex(const RECT& rect, const StockRecord* pStock, CViewObject* pView)
    : CCutIndexGrid(kMiIndexes, FALSE) {
  m_rcCurrent = rect;
  SetName(kMiPageName);
  BuildFigures(pView);
  records = ChooseIndexes(pStock);
  recordsReady = TRUE;
  ResetIndexes();
}

std::vector<StockRecord> CCutMulIndex::ChooseIndexes(const StockRecord* pStock) {
  // All six entries exist from the start and those that find no index stay default, so the list
  // matches the six figures even without a record or a market.
  std::vector<StockRecord> chosen(kMiIndexes);
  if (!pStock) return chosen;
  const WORD wType = pStock->m_Key.m_wMarketType;
  // The market is looked up without the low four bits, so 0x1203 finds 0x1200, while the full type
  // gives the starting index.
  const MarketInfo* pMarket = GetMarketInfo((WORD)(wType & 0xFFF0));
  if (!pMarket) return chosen;
  const int nStart = GetSubTypeStartIndex(wType) + 3;
  const int nCount = pMarket->GetStockCount();
  int k = 0;
  for (int i = std::max(nStart, 0); i < nCount && k < kMiIndexes; ++i) {
    const StockRecord* p = pMarket->GetStockAt(i);
    if (!p || p->m_szName[0] == 0 || MiIsExcluded(p->m_Key)) continue;
    chosen[k++] = *p;
  }
  return chosen;
}

void CCutMulIndex::BuildFigures(CViewObject* pView) {
  // The bottom row draws the time axis; no figure draws the page's title line.
  CreateFigures(pView, 0, 0x80000, 0x40040, 0x20000);
  AddSplitter(new CDrawPaneSplitter(CRect(), pView, this), {trends[0], trends[1], trends[2]},
              {trends[3], trends[4], trends[5]}, 0x10000, TRUE);
  AddSplitter(new CDrawSplitter(CRect(), pView, this), {trends[0], trends[3]}, {trends[1], trends[4]}, 0x11000, FALSE);
  AddSplitter(new CDrawSplitter(CRect(), pView, this), {trends[1], trends[4]}, {trends[2], trends[5]}, 0x11001, FALSE);
}

int CCutMulIndex::ChangeStock(const StockRecord*) {
  ResetIndexes();
  return 0;
}

int CCutMulIndex::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) {
  if (!pView) pView = m_pView;
  if (trends.size() != kMiIndexes) return 1;
  const CRect r(rect);
  const int W = r.Width(), H = r.Height();
  CRect old[kMiIndexes], grid;
  for (int i = 0; i < kMiIndexes; ++i) trends[i]->GetRect(&old[i]);
  // Figures 0 and 5 are opposite corners, so their union spans the whole grid.
  grid.UnionRect(&old[0], &old[5]);
  auto width = [&](int i) {
    // An old width of 300 in a grid of 600 becomes 450 on a page 900 wide; without a usable old
    // size the figure gets a third.
    if (!bKeepShare || old[i].IsRectEmpty() || grid.Width() <= 0) return W / 3;
    return (int)((double)old[i].Width() / grid.Width() * W);
  };
  auto height = [&](int i) {
    if (!bKeepShare || old[i].IsRectEmpty() || grid.Height() <= 0) return H / 2;
    return (int)((double)old[i].Height() / grid.Height() * H);
  };
  CRect placed[kMiIndexes];
  placed[0] = CRect(r.left, r.top, r.left + width(0), r.top + height(0));
  placed[1] = CRect(placed[0].right, r.top, placed[0].right + width(1), r.top + height(1));
  // The last column runs to the page's edge less two pixels instead of using its own width, which
  // absorbs the rounding of the other two.
  placed[2] = CRect(placed[1].right, r.top, r.right - 2, r.top + height(2));
  const int nRow = placed[0].bottom;
  placed[3] = CRect(r.left, nRow, r.left + width(3), r.bottom);
  placed[4] = CRect(placed[3].right, nRow, placed[3].right + width(4), r.bottom);
  placed[5] = CRect(placed[4].right, nRow, r.right - 2, r.bottom);
  for (int i = 0; i < kMiIndexes; ++i) trends[i]->SetRect(&placed[i], nullptr);
  const CRect bands[3] = {CRect(r.left, nRow, r.right, nRow + 5),
                          CRect(placed[0].right, r.top, placed[0].right + 5, r.bottom),
                          CRect(placed[1].right, r.top, placed[1].right + 5, r.bottom)};
  const DWORD ids[3] = {0x10000, 0x11000, 0x11001};
  for (int k = 0; k < 3; ++k)
    if (CKPBase* pSplitter = FindChildById(ids[k])) {
      pSplitter->SetRect(&bands[k], nullptr);
      pSplitter->Refresh();
    }
  m_rcDrawn = m_rcCurrent;
  if (pView) pView->RedrawObject(this);
  return 1;
}
