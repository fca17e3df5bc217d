// The page view whose client area is cut into boxes of chart pages: the base of the quote,
// report, detail, multi-chart, menu and info page views. This is the least form that the page
// documents, the view base and the page frames use until the page views come: the page
// kind and type, the page factory, the frame's list of page views, the page's layout and
// refresh. Each operation does nothing here beyond what is said.
#pragma once

#include "app/views/KPBaseView.h"

class CViewCutPage : public CKPBaseView {
  DECLARE_DYNCREATE(CViewCutPage)
 public:
  CViewCutPage();
  ~CViewCutPage() override;

  // The page views of the view's page frame (the frame's array), or null outside a frame.
  virtual CPtrArray* GetFrameViewList();
  // Empties the frame's list and registers the frame's page views in it again.
  virtual void RebuildFrameViewList();
  // Lays the page out in the rectangle (empty: the view's own area).
  virtual void LayoutPage(const CRect& rect, int nFlags);
  // A received data packet of a kind; what the page made of it (0 here: nothing).
  virtual int HandleDataPacket(int nKind, const void* pPacket, int nFlag);
  // Refreshes the page with an update code.
  int RefreshPage(WPARAM wCode, LPARAM lData) override;
  // Switches the page views of the page to a page kind.
  virtual int SwitchPageKind(int nKind);
  // The page factory: installs the chart page of the parameters' type (0 always).
  virtual short CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b);
  // The current page type of the view.
  virtual int GetPageType();
  BOOL IsPageType(int nType) { return GetPageType() == nType; }
  CKPBaseView* GetHostedPageView() override;
};
