// CFileDialog: the open and save-as dialogs as a framework object (filters written
// "text|patterns|...|"), with the chosen path's parts.
#pragma once

#include "platform/afx/dialogs/Dialog.h"
#include "platform/dialogs/FileDialogApi.h"

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  ~CFileDialog() override;

  OPENFILENAME m_ofn;

  // IDOK with the path chosen, IDCANCEL otherwise.
  INT_PTR DoModal() override;

  CString GetPathName() const;   // the full path
  CString GetFileName() const;   // its last part
  CString GetFileExt() const;    // the extension without the dot
  CString GetFileTitle() const;  // the name without the extension
  CString GetFolderPath() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

 protected:
  BOOL m_bOpenFileDialog;
  std::string m_strFilter;  // the filter with its separators made zeros
  std::string m_strDefExt;
  char m_szFileTitle[64] = {};
  char m_szFileName[MAX_PATH] = {};
};
