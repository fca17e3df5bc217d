// CQevFileDialogBase: the file dialog base of the program.
#pragma once

#include "platform/platform.h"

// Passes its arguments unchanged to CFileDialog and adds only runtime class information. By
// default the read-only check box is hidden and saving over an existing file asks first.
class CQevFileDialogBase : public CFileDialog {
  DECLARE_DYNAMIC(CQevFileDialogBase)
 public:
  explicit CQevFileDialogBase(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                              CWnd* pParentWnd = nullptr)
      : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd) {}
};
