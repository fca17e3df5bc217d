/*
 * Two interchangeable body editors for one abstract interface: one keeps the HTML as raw text in a
 * multi-line edit, the other drives an HTML editor through a formatting bar it is handed. Either
 * does nothing useful until its Create succeeds; before that, reads give an empty string and
 * writes are dropped. The text editor handles clear and save itself, while the HTML one passes
 * every command on to the bar.
 */
#include "info/service/InfoSendEditor.h"

#include "core/base/Paths.h"
#include "htmleditor/HtmlEditor.h"
#include "htmleditor/HyperToolBar.h"

void CInfoSendEditor::Move(const CRect& rect) {
  if (CWnd* pWnd = GetWindow(); pWnd && pWnd->GetSafeHwnd()) pWnd->MoveWindow(&rect);
}

// The placeholder goes unused here; the edit sits directly on the dialog. ES_WANTRETURN makes
// Enter start a new line instead of pressing the dialog's default button.
BOOL CInfoSendTextEditor::Create(CWnd* pParent, CWnd*, const CRect& rect, UINT nID) {
  return m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                           ES_WANTRETURN,
                       rect, pParent, nID);
}

CString CInfoSendTextEditor::GetDocument() {
  CString strText;
  if (m_edit.GetSafeHwnd()) m_edit.GetWindowText(strText);
  return strText;
}

void CInfoSendTextEditor::SetDocument(const CString& strHtml) {
  if (m_edit.GetSafeHwnd()) m_edit.SetWindowText(strHtml);
}

BOOL CInfoSendTextEditor::ExecCommand(UINT nCommand) {
  if (nCommand == INFO_EDITOR_CLEAR) {
    SetDocument("");
    return TRUE;
  }
  if (nCommand != INFO_EDITOR_SAVE) return FALSE;
  CFileDialog dialog(FALSE, "htm", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "HTML(*.htm)|*.htm|All files(*.*)|*.*||",
                     m_edit.GetParent());
  // Cancelling returns FALSE too, so a caller cannot tell it from a failed save.
  if (dialog.DoModal() != IDOK) return FALSE;
  return SaveTo(dialog.GetPathName());
}

BOOL CInfoSendTextEditor::SaveTo(LPCSTR pszPath) {
  if (!pszPath || !*pszPath) return FALSE;
  CFile file;
  // modeCreate truncates an existing file, and typeBinary keeps the edit's CR LF pairs as they
  // are.
  if (!file.Open(pszPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    WriteRunLog(CString("info composer: cannot write ") + pszPath);
    return FALSE;
  }
  const CString strText = GetDocument();
  file.Write(strText.GetString(), UINT(strText.GetLength()));
  file.Close();
  return TRUE;
}

// ---- The HTML editor ----

CInfoSendHtmlEditor::~CInfoSendHtmlEditor() {
  if (!m_pEditor) return;
  // The document window goes with the browser; it stops reporting to the editor first.
  if (m_pEditor->m_wndServer.GetSafeHwnd()) m_pEditor->m_wndServer.UnsubclassWindow();
  // Destroying the window also frees the view, so delete is only for a view that has no window.
  if (m_pEditor->GetSafeHwnd())
    m_pEditor->DestroyWindow();
  else
    delete m_pEditor;
}

BOOL CInfoSendHtmlEditor::Create(CWnd* pParent, CWnd* pPlaceholder, const CRect& rect, UINT) {
  if (!pParent || !pPlaceholder || !pPlaceholder->GetSafeHwnd()) return FALSE;
  // The editor is made inside the placeholder, so the placeholder must take the target rectangle
  // first.
  pPlaceholder->MoveWindow(&rect);
  m_pEditor = new CHtmlEditor;
  // The composer gets the notices, owns the boxes, and edits the whole themed document.
  if (m_pEditor->Create(pPlaceholder, pParent, pParent, 0, TRUE, TRUE)) return TRUE;
  if (!m_pEditor->GetSafeHwnd()) delete m_pEditor;
  m_pEditor = nullptr;
  return FALSE;
}

CWnd* CInfoSendHtmlEditor::GetWindow() { return m_pEditor; }

void CInfoSendHtmlEditor::Move(const CRect& rect) {
  if (m_pEditor) m_pEditor->MoveEditor(rect.left, rect.top, rect.Width(), rect.Height(), 0);
}

CString CInfoSendHtmlEditor::GetDocument() {
  return m_pEditor ? m_pEditor->GetDocument().GetDocumentHtml() : CString();
}

void CInfoSendHtmlEditor::SetDocument(const CString& strHtml) {
  if (m_pEditor) m_pEditor->GetDocument().LoadHtml(strHtml);
}

BOOL CInfoSendHtmlEditor::ExecCommand(UINT nCommand) {
  if (!m_pEditor || !m_pBar) return FALSE;
  // TRUE means only that the bar was given the command; its outcome is not reported.
  m_pBar->ExecEditorCommand(nCommand);
  return TRUE;
}

BOOL CInfoSendHtmlEditor::OnRangeCommand(UINT nID) {
  if (!m_pEditor || !m_pBar) return FALSE;
  m_pBar->OnToolCommand(nID);
  return TRUE;
}
