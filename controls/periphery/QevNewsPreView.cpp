/*
 * Shows a print preview under a dialog bar whose edits write into the shared PrintPageSetup.
 * OnCreate fills the bar from that record; OnCmdMsg picks out the edits' notifications by id,
 * copies the text back and repaints. Close, Print and Esc all end in ClosePreview.
 */
#include "controls/periphery/QevNewsPreView.h"

#include <cstdlib>

#include "controls/periphery/PrintPageSetup.h"
#include "controls/res/PrintPreviewIds.h"
#include "platform/afx/AfxRes.h"

IMPLEMENT_DYNCREATE(CQevNewsPreView, CPreviewView)

CQevNewsPreView::CQevNewsPreView() = default;

int CQevNewsPreView::OnCreate(LPCREATESTRUCT lpcs) {
  // Only the title is reset here. The margins keep their values between previews and are written
  // into the bar below.
  PrintPageSetup* pSetup = GetPrintPageSetup();
  pSetup->title.Empty();  // each preview starts without the last one's title
  if (CPreviewView::OnCreate(lpcs) == -1) return -1;

  auto* pBar = new CDialogBar;
  if (!pBar->Create(GetParent(), IDD_QEV_PRINT_PREVIEW, CBRS_TOP | CBRS_FLYBY, AFX_IDW_PREVIEW_BAR)) {
    delete pBar;  // the preview works without its bar
    return 0;
  }
  m_pToolBar = pBar;
  // From here the bar deletes itself with its window; before this point a failed Create needs the
  // explicit delete.
  pBar->m_bAutoDelete = TRUE;
  pBar->SetBarStyle(pBar->GetBarStyle() | CBRS_TOOLTIPS);
  CString text;
  text.Format("%i", pSetup->left);
  pBar->SetDlgItemText(IDC_PREVIEW_LEFT, text);
  text.Format("%i", pSetup->top);
  pBar->SetDlgItemText(IDC_PREVIEW_TOP, text);
  // The flag is applied here, once, so EnableMarginEdits has no effect on these edits after
  // creation.
  for (int id : {IDC_PREVIEW_LEFT, IDC_PREVIEW_TOP, IDC_PREVIEW_TITLE})
    if (CWnd* pEdit = pBar->GetDlgItem(id)) pEdit->EnableWindow(m_bMarginsEditable);
  return 0;
}

BOOL CQevNewsPreView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The test relies on the five edit ids being consecutive, 26101 to 26105. Their other
  // notifications are also answered TRUE, but change nothing.
  if (nID < IDC_PREVIEW_TITLE || nID > IDC_PREVIEW_BOTTOM)
    return CPreviewView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  if (nCode == EN_UPDATE && m_pToolBar) {
    CString text;
    m_pToolBar->GetDlgItemText(int(nID), text);
    PrintPageSetup* pSetup = GetPrintPageSetup();
    switch (nID) {
      case IDC_PREVIEW_TITLE: pSetup->title = text; break;
      // atoi reads the leading digits and gives 0 for an empty field, so clearing the edit while
      // typing sets the margin to 0 for the moment.
      case IDC_PREVIEW_LEFT: pSetup->left = atoi(text); break;
      case IDC_PREVIEW_TOP: pSetup->top = atoi(text); break;
      case IDC_PREVIEW_RIGHT: pSetup->right = atoi(text); break;
      case IDC_PREVIEW_BOTTOM: pSetup->bottom = atoi(text); break;
    }
    // The pages show the change as it is typed.
    Invalidate(TRUE);
    UpdateWindow();
  }
  return TRUE;
}

void CQevNewsPreView::ClosePreview() {
  if (CWnd* pTop = GetTopLevelParent()) pTop->SetFocus();
  // Posted, so the command or key handler that called this returns before the windows are closed.
  PostMessage(WM_CLOSE);
  if (CWnd* pParent = GetParent()) pParent->PostMessage(WM_CLOSE);
}

void CQevNewsPreView::OnClosePreview() { ClosePreview(); }

void CQevNewsPreView::OnPrintPreview() {
  // Sent, so the main window has handled the print command before the preview starts to close.
  if (CWnd* pMain = AfxGetMainWnd()) pMain->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  ClosePreview();
}

void CQevNewsPreView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_ESCAPE)
    ClosePreview();
  else
    CPreviewView::OnKeyDown(nChar, nRepCnt, nFlags);
}

BEGIN_MESSAGE_MAP(CQevNewsPreView, CPreviewView)
  ON_WM_CREATE()
  ON_WM_KEYDOWN()
  ON_COMMAND(IDC_PREVIEW_CLOSE, OnClosePreview)
  ON_COMMAND(IDC_PREVIEW_PRINT, OnPrintPreview)
END_MESSAGE_MAP()
