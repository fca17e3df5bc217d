// The notice windows of the program: the notice window that server messages and notes show
// in and the latest-notice window over the notice file. These are
// least forms: small top-most windows that show their text (the web views that will draw
// the notices as pages come with the info dialogs).
#pragma once

#include "platform/platform.h"

// The notice window. Given the address of its owner's pointer it works modeless: closing
// (Cancel) destroys it, and when its window is gone it clears that pointer and deletes
// itself. Without the address, closing only hides it.
class CDlgPrompt : public CWnd {
 public:
  CDlgPrompt(CWnd* pParent, LPCSTR pszText, CDlgPrompt** ppOwner);
  ~CDlgPrompt() override;

  // Makes the (hidden) window.
  virtual BOOL Create();
  void SetNoticeText(LPCSTR pszText);
  void SetLink(LPCSTR pszLink);
  CString GetNoticeText() const { return m_strText; }
  CString GetLink() const { return m_strLink; }
  // Refuses to show, and answers 0, while both the text and the link are empty.
  BOOL ShowWindow(int nCmdShow);

 protected:
  // The window is gone: the owner's pointer is cleared (derived windows that share the
  // pointer with another thread guard it).
  virtual void ClearOwnerPointer();
  void PostNcDestroy() override;
  virtual CString GetCaption() const { return CString(); }
  afx_msg void OnPaint();
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

  CWnd* m_pParent;
  CDlgPrompt** m_ppOwner;
  CString m_strText;
  CString m_strLink;
};

// The latest notice, from Setting\Notice.cfg.
class CDlgHtmlNews : public CDlgPrompt {
 public:
  explicit CDlgHtmlNews(CWnd* pParent) : CDlgPrompt(pParent, "", &s_pWindow) {}
  static CDlgPrompt* s_pWindow;

 protected:
  CString GetCaption() const override;
};

// The latest-notice window over the notice file's text, made when missing and shown.
CDlgPrompt* ShowLatestNoticeWindow(CWnd* pParent, const char* pText, int nLength);
// Destroys the window (shut-down and tests).
void CloseNoticeWindows();
