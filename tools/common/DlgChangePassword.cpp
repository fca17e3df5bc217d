/*
 * Holds two dialogs: one fills the fixed-size block of a password change, the other puts a new
 * icon into a copy of the program or exports the present one. The password dialog checks its
 * fields in turn, and a failed check shows a message and keeps the dialog open. It only fills
 * m_block; sending it is left to the caller. The icon dialog never closes on its OK button, and it
 * reports each outcome in a message box.
 */
#include "tools/common/DlgChangePassword.h"

#include <cstring>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/files/ProgramIcon.h"
#include "core/settings/IniSettings.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/res/CommonIds.h"

namespace {

constexpr char kPromptCaption[] = "\xCC\xE1\xCA\xBE";  // 提示

// Copies at most the field's size; a shorter text is followed by zeros.
void PutField(char (&field)[64], const CString& text) {
  // The zeros clear what an earlier, longer text left behind. A text of 64 bytes fills the field
  // with no ending zero, so readers must bound their reads by the field size.
  std::memset(field, 0, sizeof field);
  const int n = text.GetLength() < int(sizeof field) ? text.GetLength() : int(sizeof field);
  std::memcpy(field, (LPCSTR)text, size_t(n));
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgChangePassword, CQevBaseDialog)
END_MESSAGE_MAP()

CDlgChangePassword::CDlgChangePassword(CWnd* pParent) : CQevBaseDialog(IDD_CHANGE_PASSWORD, pParent) {}

BOOL CDlgChangePassword::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The field may be full and lack an ending zero, hence the bounded length.
  SetDlgItemText(IDC_PASSWORD_USER, CString(m_block.user, int(strnlen(m_block.user, sizeof m_block.user))));
  if (CWnd* pOld = GetDlgItem(IDC_PASSWORD_OLD)) pOld->SetFocus();
  // FALSE tells the dialog manager to keep the focus set here on the old password.
  return FALSE;
}

void CDlgChangePassword::Refuse(int nEditId, LPCSTR pszText) {
  CommonMessageBox(this, pszText, kPromptCaption, MB_OK | MB_ICONWARNING);
  if (CWnd* pEdit = GetDlgItem(nEditId)) {
    // Selecting the whole text lets the user type over the refused entry at once.
    pEdit->SendMessage(EM_SETSEL, 0, -1);
    pEdit->SetFocus();
  }
}

void CDlgChangePassword::OnOK() {
  CString strUser, strOld, strNew, strConfirm;
  GetDlgItemText(IDC_PASSWORD_USER, strUser);
  if (strUser.IsEmpty() || strUser.GetLength() > 64) {
    Refuse(IDC_PASSWORD_USER, "\xD3\xC3\xBB\xA7\xC3\xFB\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5\xBB\xF2\xD5\xDF\xB3\xA4\xB6\xC8\xB3\xAC\xB9\xFD\xD7\xEE\xB4\xF3\xB3\xA4\xB6\xC8!");  // 用户名不能为空或者长度超过最大长度!
    return;
  }
  // Written before the passwords are checked, so a later refusal leaves the new user name in the
  // block; it counts only after IDOK.
  PutField(m_block.user, strUser);
  GetDlgItemText(IDC_PASSWORD_NEW, strNew);
  // A longer password would be encoded past its field and cut, and the server would keep a
  // password nobody can type.
  if (strNew.IsEmpty() || strNew.GetLength() > kMaxPasswordBytes) {
    Refuse(IDC_PASSWORD_NEW, "\xC3\xDC\xC2\xEB\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5\xBB\xF2\xD5\xDF\xB3\xA4\xB6\xC8\xB3\xAC\xB9\xFD\xD7\xEE\xB4\xF3\xB3\xA4\xB6\xC8!");  // 密码不能为空或者长度超过最大长度!
    return;
  }
  GetDlgItemText(IDC_PASSWORD_CONFIRM, strConfirm);
  // The comparison is exact, case included, and comes before either password is encoded into the
  // block.
  if (std::strcmp(strConfirm, strNew) != 0) {
    Refuse(IDC_PASSWORD_NEW, "\xC4\xFA\xCA\xE4\xC8\xEB\xB5\xC4\xD0\xC2\xC3\xDC\xC2\xEB\xB2\xBB\xC6\xA5\xC5\xE4,\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB!");  // 您输入的新密码不匹配,请重新输入!
    return;
  }
  GetDlgItemText(IDC_PASSWORD_OLD, strOld);
  PutField(m_block.newPassword, EncodeSavedPassword(strNew));
  PutField(m_block.oldPassword, EncodeSavedPassword(strOld));
  CQevBaseDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CDlgChangeIcon, CQevBaseDialog)
  ON_BN_CLICKED(IDC_ICON_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_ICON_EXPORT, OnExport)
END_MESSAGE_MAP()

CDlgChangeIcon::CDlgChangeIcon(CWnd* pParent) : CQevBaseDialog(IDD_CHANGE_ICON, pParent) {}

CString CDlgChangeIcon::TargetProgramPath() { return GetAppDirectory() + "NewZindle.exe"; }
CString CDlgChangeIcon::ExportIconPath() { return GetAppDirectory() + "hqicon.ico"; }

void CDlgChangeIcon::OnBrowse() {
  CFileDialog dialog(TRUE, "ico", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "\xCD\xBC\xB1\xEA\xCE\xC4\xBC\xFE(*.ico)|*.ico|\xC8\xAB\xB2\xBF\xCE\xC4\xBC\xFE|*.*||", this);  // 图标文件(*.ico)|*.ico|全部文件|*.*||
  if (dialog.DoModal() != IDOK) return;
  // OnOK works from this member; the text control only displays the path.
  m_strIconFile = dialog.GetPathName();
  SetDlgItemText(IDC_ICON_PATH, m_strIconFile);
}

void CDlgChangeIcon::OnExport() {
  const CString strPath = ExportIconPath();
  if (ExportProgramIcon(strPath)) {
    CString text;
    text.Format("\xB3\xC9\xB9\xA6\xB5\xBC\xB3\xF6\xCD\xBC\xB1\xEA\xB5\xBD\xCE\xC4\xBC\xFE\xA3\xBA%s!", (LPCSTR)strPath);  // 成功导出图标到文件：%s!
    CommonMessageBox(this, text, "\xB5\xBC\xB3\xF6\xB3\xC9\xB9\xA6", MB_OK | MB_ICONWARNING);  // 导出成功
  } else {
    CommonMessageBox(this, "\xB5\xBC\xB3\xF6\xCA\xA7\xB0\xDC", "\xCA\xA7\xB0\xDC", MB_OK | MB_ICONERROR);  // 导出失败 失败
  }
}

void CDlgChangeIcon::OnOK() {
  char szProgram[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, szProgram, sizeof szProgram);
  const CString strTarget = TargetProgramPath();
  // TRUE makes the copy fail when the target already exists, so an earlier copy is never
  // overwritten. The work is done on a copy because Windows does not let a running program's file
  // be written.
  if (!::CopyFile(szProgram, strTarget, TRUE)) {
    CString text;
    text.Format("\xB2\xBB\xC4\xDC\xBD\xAB\xCE\xC4\xBC\xFE%s\xB8\xB4\xD6\xC6\xB5\xBD%s", szProgram, (LPCSTR)strTarget);  // 不能将文件%s复制到%s
    CommonMessageBox(this, text, "\xCA\xA7\xB0\xDC", MB_OK | MB_ICONERROR);  // 失败
    return;
  }
  const int nCode = ReplaceProgramIcon(strTarget, m_strIconFile);
  // A copy without the new icon is of no use and would block the next attempt.
  if (nCode != ICON_REPLACE_OK) ::DeleteFile(strTarget);
  // These codes concern the chosen icon file, so the message names it; for the others, success
  // included, it names the program copy.
  const bool bIconFile = nCode == ICON_REPLACE_NO_ICON_FILE || nCode == ICON_REPLACE_COUNT_DIFFERS ||
                         nCode == ICON_REPLACE_TOO_LARGE;
  // The base OnOK is not called, which keeps the dialog open for another try or an export.
  CommonMessageBox(this, GetReplaceIconMessage(nCode, bIconFile ? (LPCSTR)m_strIconFile : (LPCSTR)strTarget),
                   "\xB8\xFC\xB8\xC4\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);  // 更改提示
}
