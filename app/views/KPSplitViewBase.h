// The split view of the split page (template 26043): a page view that holds other page
// views in splitter panes. A least form until the split views come: it records the split
// commands it is given.
#pragma once

#include "app/views/KPBaseView.h"

class CKPSplitViewBase : public CKPBaseView {
  DECLARE_DYNCREATE(CKPSplitViewBase)
 public:
  // A command of the page's split menu (40508-40611).
  virtual void OnSplitCommand(UINT nCommand, WPARAM wParam, LPARAM lParam);
};
