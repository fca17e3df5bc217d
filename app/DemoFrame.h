// The window the program shows until its application shell exists: a top-level frame that
// names the installation it runs on, with a menu bar that opens the test dialog, the
// file-open dialog and the folder picker, and ends the program.
#pragma once

#include "platform/platform.h"

// Made with new: the object deletes itself when its window is gone (also when creation fails).
class CDemoFrame : public CWnd {
 public:
  BOOL Create();

  // What the last dialog gave back, shown under the installation folder.
  CString m_strStatus;

 protected:
  void PostNcDestroy() override { delete this; }

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnFileOpen();
  afx_msg void OnFileFolder();
  afx_msg void OnTestDialog();
  afx_msg void OnAppExit();
  DECLARE_MESSAGE_MAP()

  void ShowStatus(const CString& text);
};
