// CDialog: a window made from a dialog template, modal (DoModal) or modeless (Create), with
// OnInitDialog, OnOK/OnCancel and data exchange; and the framework's message boxes.
#pragma once

#include <string>

#include "platform/afx/wnd/Wnd.h"
#include "platform/dialogs/DialogApi.h"
#include "platform/dialogs/MessageBox.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless: the dialog lives until DestroyWindow.
  virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                              void* lpDialogInit = nullptr);
  // Modal from a template in memory: DoModal then uses it.
  BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr, void* lpDialogInit = nullptr);

  // Runs the dialog until EndDialog; the value given to it, or -1 when no dialog could be
  // made (missing or bad template).
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);

  void MapDialogRect(LPRECT lpRect) const;
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;

  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont* pFont);

  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  virtual void PreInitDialog();
  // Around the modal loop: the owner to use, and what to undo afterwards.
  virtual HWND PreModal();
  virtual void PostModal();
  // Runs one of the system's common dialogs: `run` gets the owner to use and says whether the
  // user chose; the owner is disabled meanwhile. IDOK or IDCANCEL.
  template <class Run>
  INT_PTR RunCommonDialog(Run run) {
    BOOL ok = run(PreCommonDialog());
    PostModal();
    return ok ? IDOK : IDCANCEL;
  }
  BOOL CheckAutoCenter();

  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);

  BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);

 public:
  LPCSTR m_lpszTemplateName = nullptr;  // a name, or MAKEINTRESOURCE of an id
  UINT m_nIDHelp = 0;
  LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
  void* m_lpDialogInit = nullptr;
  CWnd* m_pParentWnd = nullptr;
  HWND m_hWndTop = nullptr;

 private:
  std::string m_templateName;  // keeps a named template's name
  HWND PreCommonDialog();      // PreModal, and the owner disabled
  bool m_bAutoCenter = false;

  DECLARE_MESSAGE_MAP()
};

// The dialog procedure of every CDialog: WM_INITDIALOG goes to OnInitDialog.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// A message box owned by the main window (or the active pop-up), captioned with the
// application's name; an OK or OK/Cancel box without an icon shows the exclamation mark,
// a Yes/No one the question mark.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
