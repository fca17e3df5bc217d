// The main frame's relay: registered messages go on, synchronously and unchanged, to the
// active page frame (or the fallback page frame); the few it answers itself are here too,
// with the helpers that act on the active page frame.
#include <cinttypes>
#include <cstdio>

#include "app/mainframe/MainFrame.h"
#include "views/pagefiles/PageConfig.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"

BOOL g_bFrameListKnown = FALSE;

CKPChildFrame* GetActiveChildFrame(CFrameWnd* pFrame) {
  // Every page frame is the shell's.
  return static_cast<CKPChildFrame*>(GetActivePageFrame(pFrame));
}

LRESULT CMainFrame::RelayToActivePageFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  CKPChildFrame* pChild = GetActiveChildFrame(this);
  if (!pChild || static_cast<CWnd*>(pChild) == this || !::IsWindow(pChild->m_hWnd)) return 0;
  return ::SendMessage(pChild->m_hWnd, message, wParam, lParam);
}

// ---- The relay table ----

LRESULT CMainFrame::OnCommData(WPARAM wParam, LPARAM lParam) {
  return RelayToActivePageFrame(g_nMsgCommData, wParam, lParam);
}

LRESULT CMainFrame::OnWindowDataExchange(WPARAM wParam, LPARAM lParam) {
  RelayToActivePageFrame(g_nMsgWindowDataExchange, wParam, lParam);
  return 0;
}

LRESULT CMainFrame::ReservedRelay(WPARAM, LPARAM) { return 0; }

LRESULT CMainFrame::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // 0 asks for the shared block that the formula component reads, page frame or not.
  if (wParam == 0) return reinterpret_cast<LRESULT>(GetPublicData()->GetSharedBlock());
  return RelayToActivePageFrame(g_nMsgCompileData, wParam, lParam);
}

LRESULT CMainFrame::OnCompileUpdateData(WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!g_bFrameListKnown) return 0;
  CWnd* pMain = AfxGetMainWnd();
  for (CFrameWnd* pFrame = AfxGetFirstFrameWnd(); pFrame;) {
    CFrameWnd* pNext = pFrame->m_pNextFrameWnd;
    if (pFrame != pMain && pFrame != this && ::IsWindow(pFrame->m_hWnd))
      lResult = ::SendMessage(pFrame->m_hWnd, g_nMsgCompileUpdateData, wParam, lParam);
    pFrame = pNext;
  }
  return lResult;
}

LRESULT CMainFrame::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  return RelayToActivePageFrame(g_nMsgCompileDragData, wParam, lParam);
}

LRESULT CMainFrame::OnDownloadMessage(WPARAM wParam, LPARAM lParam) {
  return RelayToActivePageFrame(g_nMsgDownloadKP, wParam, lParam);
}

LRESULT CMainFrame::OnGetMainData(WPARAM wParam, LPARAM lParam) {
  return RelayToActivePageFrame(g_nMsgGetQevMain, wParam, lParam);
}

LRESULT CMainFrame::OnMenuSelectMessage(WPARAM wParam, LPARAM lParam) {
  return RelayToActivePageFrame(g_nMsgMenuSelect, wParam, lParam);
}

LRESULT CMainFrame::OnDownloadDataMsg(WPARAM wParam, LPARAM lParam) {
  return RelayToActivePageFrame(g_nMsgDownloadData, wParam, lParam);
}

LRESULT CMainFrame::OnDownloadDataOtherMsg(WPARAM wParam, LPARAM lParam) {
  RelayToActivePageFrame(g_nMsgDownloadDataOther, wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnZiXunDataRequestMsg(WPARAM wParam, LPARAM lParam) {
  RelayToActivePageFrame(g_nMsgZiXunDataRequest, wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnAllMenuMsg(WPARAM wParam, LPARAM lParam) {
  return RelayToActivePageFrame(g_nMsgAllMenu, wParam, lParam);
}

// ---- Another program asks to show a security ----

LRESULT CMainFrame::OnShowSecurity(WPARAM wParam, LPARAM) {
  // The code arrives written in hexadecimal digits: 600000 as 0x600000.
  char szCode[32];
  snprintf(szCode, sizeof szCode, "%06" PRIx64, static_cast<uint64_t>(wParam));
  if (!g_bFrameListKnown) return 0;
  CKPChildFrame* pChild = GetActiveChildFrame(this);
  if (!pChild || !::IsWindow(pChild->m_hWnd)) return 0;
  DragData data;
  if (StockRecord* pRecord = FindStock(szCode, 0, FIND_BY_CODE, TRUE)) {
    data.SetData(&pRecord->m_Key);
    ::SendMessage(pChild->m_hWnd, g_nMsgCompileDragData, DRAG_CODE_KEYBOARD_WIZARD, reinterpret_cast<LPARAM>(&data));
  }
  return 0;
}

// ---- Window tabs ----
// Both notices need the window-tab manager attached to its tab control; without window
// tabs they answer 0.

// ---- Direct operations on the active page frame ----

void CMainFrame::ConnectMainStation() {
  CKPChildFrame* pChild = GetActiveChildFrame(this);
  if (pChild && static_cast<CWnd*>(pChild) != this) pChild->ConnectMainStation();
}

void CMainFrame::DisconnectAll() {
  CKPChildFrame* pChild = GetActiveChildFrame(this);
  if (pChild && static_cast<CWnd*>(pChild) != this) pChild->DisconnectAll();
}

void CMainFrame::BuildCurrentPageRequests(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                          CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  if (pCount) *pCount = 0;
  if (CKPChildFrame* pChild = GetActiveChildFrame(this))
    pChild->BuildCurrentPageRequests(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
}

int CMainFrame::CollectPageRequests(CPtrArray* pPackets, int* pCount, CPtrArray* pStocks, CWordArray* pLengths) {
  CKPChildFrame* pChild = GetActiveChildFrame(this);
  return pChild ? pChild->CollectPageRequests(pPackets, pCount, pStocks, pLengths) : 0;
}

int CMainFrame::GetRecordValue(const void* pRecord, int, int, int) {
  if (!pRecord) return 0;
  int32_t nValue;
  memcpy(&nValue, static_cast<const BYTE*>(pRecord) + 8, sizeof nValue);
  return nValue;
}

int CMainFrame::ReservedQuery(int) { return 0; }

// ---- Helpers ----

BOOL PassKeyToActiveView(UINT nChar, UINT nFlags) {
  CKPChildFrame* pChild = GetActiveChildFrame(nullptr);
  if (!pChild || !::IsWindow(pChild->m_hWnd)) return FALSE;
  CKPBaseView* pView = pChild->GetCurrentCutPage();
  if (!pView || !::IsWindow(pView->m_hWnd) || pView == pChild->GetActiveView()) return FALSE;
  pChild->SetActiveView(pView);
  pView->SetFocus();
  // The marker tells the view that the key was handed on.
  pView->OnKeyDown(nChar, nFlags, UINT(-65536));
  return TRUE;
}

void SetActivePageTitle(LPCSTR pszText, BOOL bKeep) {
  CKPChildFrame* pChild = GetActiveChildFrame(nullptr);
  if (!pChild) return;
  CString strText = pszText ? pszText : "";
  if (!bKeep && strText.IsEmpty()) {
    // The page view's own title (the security and the chart it shows), not its window text.
    if (CViewCutPage* pView = pChild->GetCurrentCutPage(); pView && ::IsWindow(pView->m_hWnd)) strText = pView->GetTitle();
  }
  const CString& strPage = pChild->m_strPageName;
  CString strTitle;
  // A page that is neither named nor shows a security is named after its kind of page (the
  // multi-chart page's "多图组合").
  if (strPage.IsEmpty() && strText.IsEmpty()) strTitle = GetSystemPageName(pChild->GetTemplateId());
  else if (strPage.IsEmpty()) strTitle = strText;
  else if (!strText.IsEmpty()) strTitle.Format("%s-%s", static_cast<LPCSTR>(strPage), static_cast<LPCSTR>(strText));
  pChild->m_strDisplayTitle = strTitle;
  if (CMainFrame* pMain = GetMainFrame(); pMain && pMain->GetMenuBar()) pMain->GetMenuBar()->Invalidate();
}

BOOL CloseOtherFrameWindows(CFrameWnd* pWndSpare) {
  g_bClosingOtherFrames = TRUE;
  if (g_bFrameListKnown) {
    CWnd* pMain = AfxGetMainWnd();
    for (CFrameWnd* pFrame = AfxGetFirstFrameWnd(); pFrame;) {
      CFrameWnd* pNext = pFrame->m_pNextFrameWnd;
      if (::IsWindow(pFrame->m_hWnd) && pFrame != pMain && pFrame != pWndSpare && pFrame != g_pHisFrameWnd)
        pFrame->SendMessage(WM_CLOSE);
      pFrame = pNext;
    }
  }
  g_bClosingOtherFrames = FALSE;
  return TRUE;
}
