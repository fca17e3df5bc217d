/*
 * Frames a print preview and winds it up in steps: Esc posts WM_CLOSE, OnDestroy tells the
 * previewed view and then returns the focus, and the destructor clears the creator's pointer.
 */
#include "controls/periphery/QevPrintWnd.h"

IMPLEMENT_DYNCREATE(CQevPrintWnd, CFrameWnd)

UINT QevPrintOnPrintMessage() {
  // Windows gives the same number for the same string, so sender and receiver agree on it; the
  // static registers it once.
  static const UINT nMessage = ::RegisterWindowMessage("QEV PRINT ONPRINT");
  return nMessage;
}

CQevPrintWnd::CQevPrintWnd() = default;

CQevPrintWnd::CQevPrintWnd(CWnd* pOwner, CWnd** ppSlot, CView* pPrintedView)
    : m_pOwnerWindow(pOwner),
      m_ppSlotBackPointer(ppSlot),
      m_pPrintedView(pPrintedView),
      m_hWndOwner(pOwner ? pOwner->GetSafeHwnd() : nullptr),
      m_hWndPrintedView(pPrintedView ? pPrintedView->GetSafeHwnd() : nullptr) {}

CQevPrintWnd::~CQevPrintWnd() {
  // The slot must outlive this frame, because it is written to here.
  if (m_ppSlotBackPointer) *m_ppSlotBackPointer = nullptr;
}

int CQevPrintWnd::OnCreate(LPCREATESTRUCT lpcs) { return CFrameWnd::OnCreate(lpcs) == -1 ? -1 : 0; }

void CQevPrintWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_ESCAPE)
    PostMessage(WM_CLOSE);
  else
    CFrameWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CQevPrintWnd::OnDestroy() {
  CFrameWnd::OnDestroy();
  if (m_hWndPrintedView && ::IsWindow(m_hWndPrintedView))
    ::SendMessage(m_hWndPrintedView, QevPrintOnPrintMessage(), 0, 0);
  if (m_hWndOwner && ::IsWindow(m_hWndOwner)) ::SetFocus(m_hWndOwner);
}

// Answering without calling the base class keeps CFrameWnd's own handling of this message from
// running.
LRESULT CQevPrintWnd::OnActivateTopLevel(WPARAM, LPARAM) { return 0; }

BEGIN_MESSAGE_MAP(CQevPrintWnd, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_KEYDOWN()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_ACTIVATETOPLEVEL, OnActivateTopLevel)
END_MESSAGE_MAP()
