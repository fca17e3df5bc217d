/*
 * Finds the main window's active frame and sends it a registered message when an ex-rights change
 * is announced, waiting for the frame's answer.
 */
#include "datastore/dialogs/ActivePageFrame.h"

CWnd* GetActivePageFrameWnd() {
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain || !::IsWindow(pMain->m_hWnd) || !pMain->IsFrameWnd()) return nullptr;
  CFrameWnd* pActive = static_cast<CFrameWnd*>(pMain)->GetActiveFrame();
  return pActive && ::IsWindow(pActive->m_hWnd) ? pActive : nullptr;
}

UINT GetCompileUpdateMessage() {
  // Registered on the first call, then reused.
  static const UINT s_nMessage = ::RegisterWindowMessage("Compile Update Data");
  return s_nMessage;
}

LRESULT AnnounceExRightChange(LPARAM lParam) {
  CWnd* pFrame = GetActivePageFrameWnd();
  if (!pFrame) return 0;
  return pFrame->SendMessage(GetCompileUpdateMessage(), GetCompileUpdateMessage(), lParam);
}
