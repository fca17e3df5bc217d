// The split view of the split page (template 26043): a page view that holds other page
// views in splitter panes. A least form until the split views come: it records the split
// commands it is given.
#pragma once

#include "app/views/KPBaseView.h"

class CKPSplitViewBase : public CKPBaseView {
  DECLARE_DYNCREATE(CKPSplitViewBase)
 public:
  // A command of the page's split menu (40508-40611). The lock and link switches of the
  // unit (40510 unit, 40511 width, 40512 height, 40513 code link) flip their display flags.
  virtual void OnSplitCommand(UINT nCommand, WPARAM wParam, LPARAM lParam);
  // The unit's own display flags (0x0800 locked, 0x2000 width locked, 0x4000 height locked,
  // 0x8000 codes linked) beside those of its current page.
  DWORD PageHasStyle(DWORD dwStyle) override;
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

 protected:
  DWORD m_dwUnitStyle = 0;
};
