// The dial-up dialogs: the entry's parameters before dialling (template 1000), the dialling
// progress (1050) and the question whether to hang up the library's dial-up link (129).
#pragma once

#include <atomic>

#include "commlib/session/RasApi.h"
#include "controls/dialogs/QevBaseDialog.h"

class CDlgRasDial : public CQevBaseDialog {
 public:
  explicit CDlgRasDial(RasDialParams* pParams);
  ~CDlgRasDial() override;

  CString m_strEntry;
  CString m_strPhone;
  CString m_strUser;
  CString m_strPassword;
  int m_nSavePassword = 0;
  HICON m_hIcon = nullptr;
  RasDialParams* m_pParams;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  DECLARE_MESSAGE_MAP()
};

#define WM_RAS_PROGRESS (WM_USER + 777)

class CDlgRasProgress : public CQevBaseDialog {
 public:
  CDlgRasProgress(DWORD* pConnection, const RasDialParams& params, CWnd* pParent);
  ~CDlgRasProgress() override;

  HICON m_hIcon = nullptr;
  DWORD* m_pConnection;
  RasDialParams m_params;
  CString m_strEntry;
  HICON m_frames[4] = {};
  int m_nStep = 1;
  int m_nFrame = -1;
  int m_nFrameCount = 4;
  BOOL m_bConnected = FALSE;

  // The dial-up service's notifier: posts to the progress window while there is one.
  static void WINAPI RasNotify(UINT message, DWORD state, DWORD error);

 protected:
  BOOL OnInitDialog() override;
  // Only the dial's outcome or Cancel ends the window: Enter does nothing.
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnRasProgress(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawFrame(CDC& dc);
  static std::atomic<HWND> s_progressWindow;
};

class CDlgRasHangUp : public CQevBaseDialog {
 public:
  CDlgRasHangUp();
  ~CDlgRasHangUp() override;

 protected:
  DECLARE_MESSAGE_MAP()
};
