#include "info/service/InfoSendEditor.h"

#include "core/base/Paths.h"

BOOL CInfoSendTextEditor::Create(CWnd* pParent, const CRect& rect, UINT nID) {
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
  if (dialog.DoModal() != IDOK) return FALSE;
  return SaveTo(dialog.GetPathName());
}

BOOL CInfoSendTextEditor::SaveTo(LPCSTR pszPath) {
  if (!pszPath || !*pszPath) return FALSE;
  CFile file;
  if (!file.Open(pszPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    WriteRunLog(CString("info composer: cannot write ") + pszPath);
    return FALSE;
  }
  const CString strText = GetDocument();
  file.Write(strText.GetString(), UINT(strText.GetLength()));
  file.Close();
  return TRUE;
}
