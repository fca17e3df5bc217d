// The tree control of the info views: it finds items by their text and remembers its
// selection in the application profile under its name.
#pragma once

#include "platform/platform.h"

class CNewsTreeCtrl : public CTreeCtrl {
 public:
  CNewsTreeCtrl() = default;

  // The first item whose text equals `text` (case ignored), depth first from `start` (the
  // root when null) and on through the following siblings; null for an empty text.
  HTREEITEM FindItemByText(LPCSTR text, HTREEITEM start);
  // Empties what the tree shows; the base keeps its items.
  virtual void ResetTree(int mode) { (void)mode; }

  // Names the control in the profile section "UserData".
  CString m_strName;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
