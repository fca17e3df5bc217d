// The single prompt window of the program: server messages and notices show in it. It lives
// on a user-interface thread of its own, started by the first prompt; later prompts replace
// its text. The text handed over between the threads is guarded, so a prompt that comes
// while the window is being made is the one it shows.
#pragma once

#include "views/info/DlgPrompt.h"
#include "platform/platform.h"

void ShowPromptWindowText(LPCSTR pszText);

// The prompt window's text, empty when there is no window (tests).
CString GetPromptWindowText();
BOOL IsPromptWindowVisible();
// Closes the window, which ends its thread, and waits for that (tests and shut-down).
void ClosePromptWindow();

// The prompt thread's notice window: its pointer is shared with the callers' thread, so it
// is cleared under the prompt's lock when the window goes.
class CPromptThreadWindow : public CDlgPrompt {
 public:
  CPromptThreadWindow(LPCSTR pszText, CDlgPrompt** ppOwner) : CDlgPrompt(nullptr, pszText, ppOwner) {}

 protected:
  void ClearOwnerPointer() override;
  afx_msg LRESULT OnEndPrompt(WPARAM, LPARAM);
  // A new text from another thread (lParam: the text): set and shown on the window's thread.
  afx_msg LRESULT OnNewPrompt(WPARAM, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class COpenPromptThread : public CWinThread {
  DECLARE_DYNCREATE(COpenPromptThread)
 public:
  COpenPromptThread() = default;
  ~COpenPromptThread() override;
  BOOL InitInstance() override;

  CDlgPrompt* m_pPromptWnd = nullptr;
};
