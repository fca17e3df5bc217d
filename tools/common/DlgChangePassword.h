// CDlgChangePassword "修改密码" collects the account's new password for the quote server, and
// CDlgChangeIcon "更改图标" makes a copy of the program with another icon or exports its icon.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

// The account block the page frame sends as the password-change request: three fixed text
// fields, each filled whole or ended by zeros.
#pragma pack(push, 1)
struct PasswordChangeBlock {
  char user[64];
  char oldPassword[64];  // encoded
  char newPassword[64];  // encoded
};
#pragma pack(pop)
static_assert(sizeof(PasswordChangeBlock) == 192, "the password-change block is 192 bytes");

// The longest password whose encoded form (4n + 6 characters) fits its field whole.
constexpr int kMaxPasswordBytes = 14;

class CDlgChangePassword : public CQevBaseDialog {
 public:
  explicit CDlgChangePassword(CWnd* pParent = nullptr);

  // Valid after IDOK; the caller writes the user name in before the run.
  PasswordChangeBlock m_block{};

  BOOL OnInitDialog() override;

 protected:
  void OnOK() override;
  void Refuse(int nEditId, LPCSTR pszText);
  DECLARE_MESSAGE_MAP()
};

class CDlgChangeIcon : public CQevBaseDialog {
 public:
  explicit CDlgChangeIcon(CWnd* pParent = nullptr);

  CString m_strIconFile;

  // The copy of the program that receives the icon, and the exported icon file.
  static CString TargetProgramPath();
  static CString ExportIconPath();

 protected:
  void OnOK() override;  // "更改": the dialog stays open
  afx_msg void OnBrowse();
  afx_msg void OnExport();
  DECLARE_MESSAGE_MAP()
};
