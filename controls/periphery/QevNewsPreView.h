// CQevNewsPreView: the print preview with the program's own tool bar, in which the user edits
// the page setup's margins and title while the preview shows them at once. Close and Esc
// give the focus back and close the preview's frame; Print hands the print command to the
// main window first.
#pragma once

#include "platform/platform.h"

class CQevNewsPreView : public CPreviewView {
  DECLARE_DYNCREATE(CQevNewsPreView)
 public:
  CQevNewsPreView();

  // Whether the margin and title edits take input; set before the window is made.
  void EnableMarginEdits(BOOL bEnable) { m_bMarginsEditable = bEnable; }

  // The edits of the tool bar (ids 26101-26105) are this view's whatever the notification.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  BOOL m_bMarginsEditable = FALSE;

 protected:
  // Focus to the top-level window; WM_CLOSE posted to this view and its frame.
  void ClosePreview();

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnClosePreview();
  afx_msg void OnPrintPreview();
  DECLARE_MESSAGE_MAP()
};
