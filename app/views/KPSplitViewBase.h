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
  // The fixed sizes the view asks of the splitter that holds it (0: none), their reset, and
  // the notice of a pane size set in a splitter inside it.
  virtual int GetFixedWidth() { return 0; }
  virtual int GetFixedHeight() { return 0; }
  virtual void ResetFixedSize() {}
  virtual void OnPaneSizeSet(int nSize, DWORD dwFlags, BOOL bColumn) {
    (void)nSize;
    (void)dwFlags;
    (void)bColumn;
  }
};
