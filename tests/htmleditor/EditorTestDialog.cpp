/*
 * Builds a dialog template in memory, opens it without a modal loop and lays an HTML editor over
 * its single static control. The constructor fills the template, CreateModeless hands it to the
 * system, and OnInitDialog creates the editor during that call. The editor's codes are then
 * collected in order. On destruction the document window is released from its subclass and the
 * placeholder detached before the base class runs.
 */
#include "EditorTestDialog.h"

#include <cstring>
#include <string>

BEGIN_MESSAGE_MAP(CEditorTestDialog, CDialog)
  ON_MESSAGE(HTMLEDITOR_NOTIFY_MSG, OnEditorNotify)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CEditorTestDialog::CEditorTestDialog() : m_template(128, 0) {
  // A caption and one static control, the placeholder.
  auto* words = reinterpret_cast<WORD*>(m_template.data());
  DLGTEMPLATE head{static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT), 0, 1, 0, 0, 320, 220};
  memcpy(words, &head, sizeof head);
  // DLGTEMPLATE takes 18 bytes, which is 9 words.
  size_t at = 9;
  words[at++] = 0;  // menu
  words[at++] = 0;  // class
  for (char16_t c : std::u16string(u"Editor")) words[at++] = c;
  words[at++] = 0;
  words[at++] = 9;  // font size, then the face
  for (char16_t c : std::u16string(u"MS Shell Dlg")) words[at++] = c;
  words[at++] = 0;
  // The control's record must start on a DWORD boundary. Here 9 + 2 + 7 + 1 + 13 words make 32,
  // already even.
  if (at % 2) ++at;
  DLGITEMTEMPLATE item{static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME), 0, 10, 10, 300, 190,
                       IDC_PLACEHOLDER};
  memcpy(words + at, &item, sizeof item);
  at += 9;
  words[at++] = 0xFFFF;
  words[at++] = 0x0082;  // Static
  words[at++] = 0;       // no title
  words[at++] = 0;       // no creation data
}

BOOL CEditorTestDialog::CreateModeless(CWnd* pParentWnd) {
  return CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), pParentWnd);
}

BOOL CEditorTestDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_wndPlaceholder.Attach(::GetDlgItem(m_hWnd, IDC_PLACEHOLDER));
  m_pEditor = new CHtmlEditor;
  if (!m_pEditor->Create(&m_wndPlaceholder, this, this, 0, TRUE, TRUE)) {
    // Without a window nothing would delete the editor, so it is done here; with one, the window's
    // end does it.
    if (!m_pEditor->GetSafeHwnd()) delete m_pEditor;
    m_pEditor = nullptr;
    ::MessageBox(m_hWnd, "Error creating CHtmlEditor", "Error", MB_ICONERROR);
    return FALSE;
  }
  return TRUE;
}

LRESULT CEditorTestDialog::OnEditorNotify(WPARAM wParam, LPARAM) {
  m_notifications.push_back(wParam);
  return 0;
}

void CEditorTestDialog::OnDestroy() {
  if (m_pEditor && m_pEditor->m_wndServer.GetSafeHwnd()) m_pEditor->m_wndServer.UnsubclassWindow();
  m_wndPlaceholder.Detach();
  CDialog::OnDestroy();
}
