// CKPControlApp: what every build of the terminal shares in its application object: the
// profile in the settings folder, the guarded message loop, the F12 key filter, the
// ex-rights mode kept in the profile, and the bridge to the web page.
#pragma once

#include "platform/platform.h"

class CKPControlApp : public CWinApp {
 public:
  explicit CKPControlApp(LPCSTR lpszAppName = nullptr);

  // The profile set-up: profile, bar layout, resource library, display options, templates
  // and the ex-rights mode.
  BOOL InitInstance() override;
  // The framework's loop; an exception that leaves it is logged (unless the main frame is
  // closing) and ends the program.
  int Run() override;
  // The key-up of F12 never reaches the windows.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int ExitInstance() override;
  BOOL OnIdle(LONG lCount) override;
  CWnd* GetMainWnd() override;

  // The bridge to the web page (template 30121): a command, a link or a key for it.
  virtual int OnWebPageRequest(int nCode, void* pData);

  // Makes the document manager on first use.
  void AddDocTemplate(CDocTemplate* pTemplate);
  // File-new is tried once more without the last opened page when no main window results.
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  CString m_strBarStatePath;  // the bar-layout file, settings folder + "Zindle.UIstate"
  CString m_strBarStateName;  // "ZindleStar": the command profile of the main frame

 protected:
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnAppExit();
  DECLARE_MESSAGE_MAP()
};

// The 64-bit view flag word of the ex-rights mode (bits 0x40000 and 0x80000), kept here as
// long as the display options do not carry it.
extern ULONGLONG g_qwExRightsViewFlags;

// The ex-rights mode ("system"/"除权设置": -1, 1, else 0) as display-option bits, and back.
void ApplyExRightsMode(int nMode);
int GetExRightsMode();
