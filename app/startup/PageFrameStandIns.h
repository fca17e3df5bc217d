// The page-frame services that the page documents and the view base call: the active page
// frame and its fallback, the page-ready flag, and the page frame's record and data
// operations. The record and data calls take the page frame's members as soon as they are
// there; until then they do the least that keeps a page working (no record, no requests).
#pragma once

#include <functional>

#include "app/mainframe/MainFrame.h"
#include "frames/DataSide.h"
#include "frames/KPChildFrame.h"
#include "platform/platform.h"

class CPageRecord;

// The active page frame of the main window, else the fallback page frame.
inline CKPChildFrame* ActivePageFrame() { return GetActiveChildFrame(nullptr); }
inline CKPChildFrame* FallbackPageFrame() { return g_pFallbackChildFrame; }

inline int PageReady() { return IsPageReady(); }
inline void SetPageReady(int nReady) { SetPageReadyFlag(nReady); }

// The frame takes a copy of the record (re-titled from its name when bRetitle).
template <class Frame>
void GivePageRecord(Frame* pFrame, const CPageRecord* pRecord, BOOL bRetitle) {
  if constexpr (requires { pFrame->SetPageRecord(pRecord, bRetitle); }) pFrame->SetPageRecord(pRecord, bRetitle);
}
// The frame's page record, or null.
template <class Frame>
const CPageRecord* PageRecordOf(Frame* pFrame) {
  if constexpr (requires { pFrame->m_PageRecord; })
    return &pFrame->m_PageRecord;
  else
    return nullptr;
}
// The frame sends its page's data requests again.
template <class Frame>
void RefreshPageDataOf(Frame* pFrame) {
  if constexpr (requires { pFrame->RefreshPageData(); }) pFrame->RefreshPageData();
}
// The frame re-applies the page kind of a view (null: its current view).
template <class Frame>
void SetAllViewsTypeOf(Frame* pFrame, CView* pView) {
  if constexpr (requires { pFrame->SetAllViewsTypeProvider(pView); }) pFrame->SetAllViewsTypeProvider(pView);
}

// The page frame's keyboard wizard for a key message (WM_CHAR or WM_KEYDOWN) at a window;
// the wizard window, or null. The wizard lives in the formula component: until its loader
// is there the call reaches only a hook that tests may set.
inline std::function<CWnd*(CWnd*, MSG*)>& KeyboardWizardHook() {
  static std::function<CWnd*(CWnd*, MSG*)> hook;
  return hook;
}
inline CWnd* ShowKeyboardWizardForKeyStandIn(CWnd* pWnd, MSG* pMsg) {
  return KeyboardWizardHook() ? KeyboardWizardHook()(pWnd, pMsg) : nullptr;
}
