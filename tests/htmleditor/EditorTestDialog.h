// A dialog that hosts the editor the way the info composer will: a placeholder control whose
// place the editor takes, the dialog as notify window and as owner of the editor's boxes.
#pragma once

#include <vector>

#include "htmleditor/HtmlEditor.h"

class CEditorTestDialog : public CDialog {
 public:
  enum { IDC_PLACEHOLDER = 1000 };

  CEditorTestDialog();
  // Modeless, from a template in memory.
  BOOL CreateModeless(CWnd* pParentWnd);
  BOOL OnInitDialog() override;

  CHtmlEditor* m_pEditor = nullptr;  // deletes itself with its window
  CWnd m_wndPlaceholder;
  std::vector<WPARAM> m_notifications;  // the editor's codes, in order

 protected:
  afx_msg LRESULT OnEditorNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<DWORD> m_template;
};
