/*
 * Keeps one process-wide function pointer for making views; installing another maker replaces it,
 * and installing null turns creation off again.
 */
#include "info/web/InfoPageView.h"

namespace {
InfoPageViewMaker g_pfnInfoPageViewMaker = nullptr;
}  // namespace

void SetInfoPageViewMaker(InfoPageViewMaker pfnMaker) { g_pfnInfoPageViewMaker = pfnMaker; }

CWnd* MakeInfoPageView(CWnd* pParent, UINT nID) {
  return g_pfnInfoPageViewMaker ? g_pfnInfoPageViewMaker(pParent, nID) : nullptr;
}
