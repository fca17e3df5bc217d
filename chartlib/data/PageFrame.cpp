/*
 * Finds the page frame for a main window or a child window and keeps a page-ready flag that starts
 * at 1.
 */
#include "chartlib/data/PageFrame.h"

IMPLEMENT_DYNAMIC(CPageFrame, CMDIChildWnd)

CPageFrame* g_pFallbackPageFrame = nullptr;

namespace {
int s_nPageReady = 1;
}  // namespace

int IsPageReady() { return s_nPageReady; }
void SetPageReadyFlag(int nReady) { s_nPageReady = nReady; }

CPageFrame* GetActivePageFrame(CFrameWnd* pFrame) {
  if (!pFrame) {
    CWnd* pMain = AfxGetMainWnd();
    if (!pMain || !pMain->IsFrameWnd()) return nullptr;
    pFrame = static_cast<CFrameWnd*>(pMain);
  }
  if (!::IsWindow(pFrame->m_hWnd)) return nullptr;
  CFrameWnd* pActive = pFrame->GetActiveFrame();
  // With no MDI child active, GetActiveFrame answers the main frame itself; the class test rejects
  // it and the fallback, possibly null, is used.
  if (pActive && pActive->IsKindOf(RUNTIME_CLASS(CPageFrame)) && ::IsWindow(pActive->m_hWnd))
    return static_cast<CPageFrame*>(pActive);
  return g_pFallbackPageFrame;
}

CPageFrame* GetOwnerPageFrame(CWnd* pWnd) {
  if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd())) return nullptr;
  // The walk starts at the parent, so a page frame is never its own owner.
  for (CWnd* pParent = pWnd->GetParent(); pParent; pParent = pParent->GetParent())
    if (auto* pFrame = DYNAMIC_DOWNCAST(CPageFrame, pParent)) return pFrame;
  return nullptr;
}
