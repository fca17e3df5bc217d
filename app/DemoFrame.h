// The window the program shows until its application shell exists: a top-level frame that
// names the installation it runs on.
#pragma once

#include "platform/platform.h"

// Made with new: the object deletes itself when its window is gone (also when creation fails).
class CDemoFrame : public CWnd {
 public:
  BOOL Create();

 protected:
  void PostNcDestroy() override { delete this; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
