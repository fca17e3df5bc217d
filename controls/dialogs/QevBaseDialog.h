// CQevBaseDialog: the dialog every dialog of the system derives from. It adds an animated
// first show, a modal loop of its own that ShowDialog can leave and re-enter, a modeless
// mode in which the dialog deletes itself, the accelerator table, F1 swallowed, the caption
// help glyph whose click shows the dialog's text of HelpID.cfg as a data tip, the help/tip
// key on "Open DataTip", the dialog icon and shaded push buttons.
#pragma once

#include "controls/buttons/ShadeButtonSubclasser.h"
#include "platform/platform.h"

// ShowDialog codes besides the show commands 0-6.
#define QEV_SHOWDIALOG_CANCEL 18
#define QEV_SHOWDIALOG_OK 273

class CQevBaseDialog : public CDialog {
  DECLARE_DYNAMIC(CQevBaseDialog)
 public:
  explicit CQevBaseDialog(UINT nIDTemplate, CWnd* pParent = nullptr);
  ~CQevBaseDialog() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr) override;
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
  BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                      void* lpDialogInit = nullptr) override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  virtual BOOL CreateModeless();
  virtual BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  virtual void OnHelpButton();
  virtual LRESULT OnNcHitTest(CPoint point);
  virtual void OnNcLButtonDown(UINT nHitTest, CPoint point);
  virtual void OnPostNcDestroyHook();
  virtual void OnCancelHook();
  // 0 and 6 hide or minimise; 1-5 show and re-enter the modal loop from the queue; 18 and
  // 273 end the loop with cancel or OK and mark the dialog ended. Without a window: DoModal.
  virtual int ShowDialog(int nCode);
  virtual void StopModalLoop(int nIgnored = 0);

  BOOL AnimateShowWindow(int nCmdShow);
  // The framework's modal loop with the animated show.
  int RunModalLoop(DWORD dwFlags = 0);

  // Modeless use: the owner's variable that points to this dialog; cleared when it goes.
  template <class T>
  void SetOwnerReference(T** ppOwnerVariable) {
    m_ppOwnerRef = reinterpret_cast<void**>(ppOwnerVariable);
  }
  BOOL IsModeless() const { return m_ppOwnerRef && *m_ppOwnerRef; }
  // "<module file name>-<help id>": the section of DialogTip.cfg and the key of HelpID.cfg.
  CString GetHelpKey() const;
  // The file name (no folder) of the module holding this code: the program or the library.
  static CString GetModuleShortName();

  HACCEL m_hAccel = nullptr;
  BYTE m_bEndRequested = 0;
  void** m_ppOwnerRef = nullptr;
  CShadeButtonSubclasser m_buttonSkinner;

 protected:
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  void DrawHelpGlyph();
  bool* m_pAlive = nullptr;  // set by a running modal loop, cleared when the object goes
  void ShowHelpTip(CPoint screenPoint);

  afx_msg void OnNcPaint();
  afx_msg void OnDestroy();
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg void OnPaint();
  afx_msg LRESULT OnOpenDataTip(WPARAM wParam, LPARAM lParam);
  afx_msg void OnHelpCommand();
  DECLARE_MESSAGE_MAP()
};

// DDX_Control for the system's dialogs: a CQevShadeButton subclasses through SubclassButton.
// A control without a window throws the not-supported exception (no OLE control sites).
void DDX_ControlEx(CDataExchange* pDX, int nIDC, CWnd& rControl);
