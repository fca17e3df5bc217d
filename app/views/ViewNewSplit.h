// The view of the new split page frame: a cut page view that lays out, draws and starts
// nothing of its own; its split panes do.
#pragma once

#include "views/pageview/ViewCutPage.h"

class CViewNewSplit : public CViewCutPage {
  DECLARE_DYNCREATE(CViewNewSplit)
 public:
  void OnInitialUpdate() override {}
  void OnDraw(CDC*) override {}
  virtual void LayoutSplitPanes() {}

 protected:
  afx_msg void OnSize(UINT, int, int) override { LayoutSplitPanes(); }
  DECLARE_MESSAGE_MAP()
};
