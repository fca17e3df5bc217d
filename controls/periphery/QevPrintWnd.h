// CQevPrintWnd: the frame a print preview runs in. It tells the previewed view when it goes
// ("QEV PRINT ONPRINT" with 0, 0), gives the focus back to the window that owned the preview,
// and clears its creator's pointer to it when it is deleted.
#pragma once

#include "platform/platform.h"

class CQevPrintWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CQevPrintWnd)
 public:
  CQevPrintWnd();
  // pOwner: focused again when the preview closes; ppSlot: the creator's pointer to this
  // frame; pPrintedView: the view being previewed.
  CQevPrintWnd(CWnd* pOwner, CWnd** ppSlot, CView* pPrintedView);
  ~CQevPrintWnd() override;

  CWnd* m_pOwnerWindow = nullptr;
  CWnd** m_ppSlotBackPointer = nullptr;
  CView* m_pPrintedView = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnActivateTopLevel(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The windows are checked by handle: their objects may be gone before this frame.
  HWND m_hWndOwner = nullptr;
  HWND m_hWndPrintedView = nullptr;
};

// "QEV PRINT ONPRINT": the preview hands a DC (wParam) and print information (lParam) to its
// view; both 0 when the preview frame is gone.
UINT QevPrintOnPrintMessage();
