/*
 * Gives a document view its place in a CKPChildFrame and turns page parameters into a page. Type
 * 96 gets a page object that is sized, then asked for data; other types only have their parameters
 * stored. The layout, packet, refresh and switch handlers do nothing here.
 */
#include "app/views/ViewCutPage.h"

#include "charts/intraday/CutStockTrend.h"
#include "frames/KPChildFrame.h"

IMPLEMENT_DYNCREATE(CViewCutPage, CKPBaseView)

CViewCutPage::CViewCutPage() = default;

CViewCutPage::~CViewCutPage() = default;

static CKPChildFrame* PageFrameOf(CWnd* pView) {
  CWnd* pFrame = pView->GetParentFrame();
  return pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CKPChildFrame)) ? static_cast<CKPChildFrame*>(pFrame) : nullptr;
}

CPtrArray* CViewCutPage::GetFrameViewList() {
  CKPChildFrame* pFrame = PageFrameOf(this);
  return pFrame ? pFrame->GetFrameViews() : nullptr;
}

// Emptying the list first keeps views from being entered twice. One document can have views in
// several frames, so only those whose parent frame is this one are added.
void CViewCutPage::RebuildFrameViewList() {
  CKPChildFrame* pFrame = PageFrameOf(this);
  if (!pFrame || !GetDocument()) return;
  if (CPtrArray* pList = pFrame->GetFrameViews()) pList->RemoveAll();
  for (POSITION pos = GetDocument()->GetFirstViewPosition(); pos;) {
    CView* pView = GetDocument()->GetNextView(pos);
    if (pView && pView->IsKindOf(RUNTIME_CLASS(CViewCutPage)) && PageFrameOf(pView) == pFrame)
      pFrame->AddFrameView(static_cast<CViewCutPage*>(pView));
  }
}

void CViewCutPage::LayoutPage(const CRect&, int) {}

int CViewCutPage::HandleDataPacket(int, const void*, int) { return 0; }

int CViewCutPage::RefreshPage(WPARAM, LPARAM) { return 0; }

int CViewCutPage::SwitchPageKind(int) { return 0; }

short CViewCutPage::CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) {
  // The intraday page of a security (type 96) opens through the chart library's page
  // factory, fills the view and asks for its day.
  if (pParams && pParams->type == 96) {
    CViewObject::CreateCutPage(pParams, nStockFlag, nRefreshFlag, a, b);
    // The cast gives null for no page or another class; sizing and request are then skipped, yet
    // the result is still 0.
    if (auto* pTrend = dynamic_cast<CCutStockTrend*>(GetCurrentPage())) {
      CRect rc;
      if (GetSafeHwnd()) GetClientRect(&rc);
      pTrend->SetRect(&rc, this);
      pTrend->RequestData();
    }
    return 0;
  }
  // A null pParams also ends up here.
  SetPageParams(pParams);
  return 0;
}

int CViewCutPage::GetPageType() { return m_PageParams.type; }

// Tests the direct parent, unlike PageFrameOf, which climbs: a view nested in a splitter gets
// null.
CKPBaseView* CViewCutPage::GetHostedPageView() {
  CWnd* pParent = GetParent();
  return pParent && pParent->IsKindOf(RUNTIME_CLASS(CKPChildFrame)) ? this : nullptr;
}
