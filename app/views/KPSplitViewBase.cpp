/*
 * Records split commands in the page trace and keeps four style bits that PageHasStyle reports
 * along with those of the base view.
 */
#include "app/views/KPSplitViewBase.h"

#include "frames/PageFrameServices.h"

IMPLEMENT_DYNCREATE(CKPSplitViewBase, CKPBaseView)

void CKPSplitViewBase::OnSplitCommand(UINT nCommand, WPARAM, LPARAM) {
  PageTrace().push_back("split command " + std::to_string(nCommand));
  static const DWORD kUnitFlags[] = {0x0800, 0x2000, 0x4000, 0x8000};
  // Command 40512 picks index 2 and so flips 0x4000.
  if (nCommand >= 40510 && nCommand <= 40513) m_dwUnitStyle ^= kUnitFlags[nCommand - 40510];
}

DWORD CKPSplitViewBase::PageHasStyle(DWORD dwStyle) { return (m_dwUnitStyle & dwStyle) | CKPBaseView::PageHasStyle(dwStyle); }
