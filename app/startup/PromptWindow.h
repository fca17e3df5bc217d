// The single prompt window of the program: server messages and notices show in it. It lives
// on a user-interface thread of its own, started by the first prompt; later prompts replace
// its text. The text handed over between the threads is guarded, so a prompt that comes
// while the window is being made is the one it shows.
#pragma once

#include "platform/platform.h"

void ShowPromptWindowText(LPCSTR pszText);

// The prompt window's text, empty when there is no window (tests).
CString GetPromptWindowText();
BOOL IsPromptWindowVisible();
// The pause between making the window and showing it (1000 ms; tests shorten it).
void SetPromptWindowDelay(DWORD dwMilliseconds);
// Closes the window, which ends its thread, and waits for that (tests and shut-down).
void ClosePromptWindow();

// The notice window until the program's own one exists: a small top-level window that shows
// the text as its caption and body, and refuses to show while it has no text.
class CStandInPromptWindow : public CWnd {
 public:
  BOOL Create(LPCSTR pszText);
  void SetPromptText(LPCSTR pszText);
  BOOL ShowPrompt();
  CString GetPromptText() const;

 protected:
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  afx_msg void OnClose();
  afx_msg LRESULT OnEndPrompt(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

class COpenPromptThread : public CWinThread {
  DECLARE_DYNCREATE(COpenPromptThread)
 public:
  COpenPromptThread() = default;
  ~COpenPromptThread() override;
  BOOL InitInstance() override;

  CStandInPromptWindow* m_pPromptWnd = nullptr;
};
