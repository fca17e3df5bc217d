// CQuoteApp: the program's application object: the start-up sequence (agreement, single
// copy, registry, main frame, the seventeen page templates, the start page) and the exit.
#pragma once

#include "app/startup/app/KPControlApp.h"

class CKPMultiDocTemplate;

class CQuoteApp : public CKPControlApp {
 public:
  CQuoteApp();

  BOOL InitInstance() override;
  int ExitInstance() override;

  BYTE m_bAgreed = 0;                              // the agreement was accepted in this run
  CKPMultiDocTemplate* m_pDefaultTemplate = nullptr;  // the default quote page (-1)
  CString m_strScreenshot;                         // --screenshot: the picture to write, then end
  int m_nExitCode = 0;

 protected:
  // Runs the messages until the first data of a connecting page has arrived.
  void SettleForScreenshot();
  afx_msg void OnAppAbout();
  afx_msg void OnUserAgreement();
  afx_msg void OnWindowNewPage();
  DECLARE_MESSAGE_MAP()
};

// The template ids of the page templates, in the order they are registered.
extern const int g_PageTemplateIds[17];
// Writes the program file's path to the registry and registers the quote control when its
// file is there; failures are ignored.
void RegisterInstallPath();
