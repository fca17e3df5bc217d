/*
 * Stacks two index trends, each over its volume, with three draggable boundaries between them. The
 * constructor builds the figures, looks up both index records and then resets the indexes;
 * CanReset allows a reset only with the records ready and a data provider behind the view. Layout
 * walks the four figures from top to bottom and puts each splitter on the lower edge of the figure
 * above it.
 */
#include "charts/intraday/CutSHSZIndex.h"

#include "chartlib/data/DataProvider.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockManager.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CCutSHSZIndex, CCutIndexGrid)

namespace {

constexpr char kSsPageName[] =
    "[\xB4\xF3\xC5\xCC-\xC9\xCF\xD6\xA4\xC9\xEE\xD6\xA4\xD7\xDF\xCA\xC6]";  // [大盘-上证深证走势]
constexpr int kSsShanghaiKind = 17;
constexpr int kSsShenzhenKind = 27;

}  // namespace

CCutSHSZIndex::CCutSHSZIndex() : CCutIndexGrid(2, TRUE) { SetName(kSsPageName); }

CCutSHSZIndex::CCutSHSZIndex(const RECT& rect, const StockRecord*, CViewObject* pView) : CCutIndexGrid(2, TRUE) {
  m_rcCurrent = rect;
  SetName(kSsPageName);
  BuildFigures(pView);
  // The page always shows the two main indexes, whatever security it was opened for.
  const StockRecord* pShanghai = GetIndexStockOfKind(kSsShanghaiKind);
  const StockRecord* pShenzhen = GetIndexStockOfKind(kSsShenzhenKind);
  // Both records or neither: with one missing, the constructor does not mark the records ready.
  if (pShanghai && pShenzhen) {
    records = {*pShanghai, *pShenzhen};
    recordsReady = TRUE;
  }
  ResetIndexes();
}

BOOL CCutSHSZIndex::CanReset() const { return recordsReady && GetDataProvider(m_pView) != nullptr; }

void CCutSHSZIndex::BuildFigures(CViewObject* pView) {
  CreateFigures(pView, 0x40, 0x40, 0, 0x20000);
  // The ids rise by one down the page because layout finds each splitter as 0x10000 + k.
  AddSplitter(new CDrawPaneSplitter(CRect(), pView, this), {trends[0]}, {volumeFigures[0]}, 0x10000, TRUE);
  AddSplitter(new CDrawPaneSplitter(CRect(), pView, this), {volumeFigures[0]}, {trends[1]}, 0x10001, TRUE);
  AddSplitter(new CDrawPaneSplitter(CRect(), pView, this), {trends[1]}, {volumeFigures[1]}, 0x10002, TRUE);
}

int CCutSHSZIndex::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) {
  if (!pView) pView = m_pView;
  if (trends.size() != 2 || volumeFigures.size() != 2) return 1;
  const CRect r(rect);
  const int H = r.Height();
  CKPDrawObj* stack[4] = {trends[0], volumeFigures[0], trends[1], volumeFigures[1]};
  CRect old[4], all;
  for (int k = 0; k < 4; ++k) stack[k]->GetRect(&old[k]);
  // The first and last figures bound the stack, so their union gives the old total height.
  all.UnionRect(&old[0], &old[3]);
  int top = r.top;
  for (int k = 0; k < 4; ++k) {
    // With H = 605 the first three figures get 200, 100 and 200, and the last takes the remaining
    // 105, so rounding leaves no gap at the bottom.
    int h = k % 2 == 0 ? 2 * (H / 6) : H / 6;
    if (bKeepShare && !old[k].IsRectEmpty() && all.Height() > 0) h = (int)((double)old[k].Height() / all.Height() * H);
    CRect placed(r.left, top, r.right, k == 3 ? r.bottom : top + h);
    stack[k]->SetRect(&placed, nullptr);
    if (k < 3)
      if (CKPBase* pSplitter = FindChildById(0x10000 + k)) {
        CRect band(r.left, placed.bottom, r.right, placed.bottom + 5);
        pSplitter->SetRect(&band, nullptr);
        pSplitter->Refresh();
      }
    top = placed.bottom;
  }
  m_rcDrawn = m_rcCurrent;
  if (pView) pView->RedrawObject(this);
  return 1;
}
