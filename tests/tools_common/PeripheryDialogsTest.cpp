// The password change with its encoded fields, and the program icon's export and change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "CommonTestUtil.h"
#include "core/settings/IniSettings.h"
#include "platform/sys/files/PathMap.h"
#include "tools/common/DlgChangePassword.h"
#include "tools/common/res/CommonIds.h"

namespace {

// The password tests fill the dialog's four fields through RunPassword, which returns the result,
// the boxes, the focused control and the data block by value, so they can be checked after the
// dialog is gone. They cover the length limits, the confirmation and the encoded form of the
// stored passwords. The icon test runs an export, a failing change and a cancel in one dialog,
// then inspects the files on disk. Each run drives a real modal dialog through scripted steps,
// where a step after a refused OK finds the dialog still open.
struct PasswordRun {
  INT_PTR result = 0;
  std::vector<std::string> boxes;
  int focus = 0;
  PasswordChangeBlock block{};
};

// Runs the dialog once with the given fields. The second step runs only after a refusal, so for
// accepted input the focus stays 0 and there are no boxes.
PasswordRun RunPassword(const std::string& user, const std::string& oldPassword, const std::string& newPassword,
                        const std::string& confirm) {
  PasswordRun run;
  ModalAnswer boxes;
  ScriptedOwner owner({[&](HWND dialog) {
                         SetDlgItemText(dialog, IDC_PASSWORD_USER, user.c_str());
                         SetDlgItemText(dialog, IDC_PASSWORD_OLD, oldPassword.c_str());
                         SetDlgItemText(dialog, IDC_PASSWORD_NEW, newPassword.c_str());
                         SetDlgItemText(dialog, IDC_PASSWORD_CONFIRM, confirm.c_str());
                         Press(dialog, IDOK);
                       },
                       [&](HWND dialog) {
                         // The focus is read before the cancel, while the dialog still exists; it
                         // shows which field the user is sent back to.
                         run.focus = GetDlgCtrlID(GetFocus());
                         Press(dialog, IDCANCEL);
                       }});
  CDlgChangePassword dialog(CWnd::FromHandle(owner.hwnd()));
  // The block starts with a user name, but the text in the field decides: the case with an empty
  // user is refused although a name was preset here.
  std::memcpy(dialog.m_block.user, "someone", 7);
  run.result = dialog.DoModal();
  run.boxes = boxes.Texts();
  run.block = dialog.m_block;
  return run;
}

// A full field has no terminating zero, so the length is bounded by the field size instead of
// being left to a plain string conversion.
CString FieldText(const char (&field)[64]) { return CString(field, int(strnlen(field, 64))); }

TEST(ChangePassword, ChecksNameAndPasswordLengthsAndTheConfirmation) {
  // Each pair straddles a limit: a name of 64 passes and 65 fails, a password of 14 passes and 15
  // fails.
  const std::string name64(64, 'u'), name65(65, 'u'), pass14(14, 'p'), pass15(15, 'p');
  const struct {
    std::string user, fresh, confirm, box;
    int focus;
  } cases[] = {
      {name64, "abc", "abc", "", 0},
      {name65, "abc", "abc", "用户名不能为空或者长度超过最大长度!", IDC_PASSWORD_USER},
      {"", "abc", "abc", "用户名不能为空或者长度超过最大长度!", IDC_PASSWORD_USER},
      {"me", "", "", "密码不能为空或者长度超过最大长度!", IDC_PASSWORD_NEW},
      {"me", pass14, pass14, "", 0},
      {"me", pass15, pass15, "密码不能为空或者长度超过最大长度!", IDC_PASSWORD_NEW},
      {"me", "abc", "abd", "您输入的新密码不匹配,请重新输入!", IDC_PASSWORD_NEW},
  };
  for (const auto& c : cases) {
    const PasswordRun run = RunPassword(c.user, "old", c.fresh, c.confirm);
    if (c.box.empty()) {
      EXPECT_EQ(IDOK, run.result) << c.user.size() << "/" << c.fresh.size();
      EXPECT_TRUE(run.boxes.empty());
      continue;
    }
    EXPECT_EQ(IDCANCEL, run.result) << c.box;
    // One box per attempt: the checks stop at the first failure.
    ASSERT_EQ(1u, run.boxes.size()) << c.box;
    EXPECT_EQ(Gbk(c.box), run.boxes[0]);
    // For a mismatch such as "abc" and "abd" the focus goes to the new password, not to the
    // confirmation.
    EXPECT_EQ(c.focus, run.focus) << c.box;
  }
}

TEST(ChangePassword, FieldsHoldTheEncodedPasswords) {
  const std::string name64(64, 'u'), pass14(14, 'p');
  const PasswordRun full = RunPassword(name64, "old", pass14, pass14);
  ASSERT_EQ(IDOK, full.result);
  // All 64 bytes are name, with no terminator, so the comparison is by length and not as a string.
  EXPECT_EQ(0, std::memcmp(full.block.user, name64.data(), 64)) << "a 64-byte name fills its field";
  // The longest allowed password, 14 characters, takes 62 encoded bytes, which still leaves room
  // in the 64-byte field for the zero at index 62.
  EXPECT_EQ(62, int(strnlen(full.block.newPassword, 64)));
  EXPECT_EQ(0, full.block.newPassword[62]);
  EXPECT_EQ(CString(pass14.c_str()), DecodeSavedPassword(FieldText(full.block.newPassword)));
  EXPECT_EQ(CString("old"), DecodeSavedPassword(FieldText(full.block.oldPassword)));
  // The same input is encoded twice to show that the stored bytes differ from run to run. Encoded
  // fields can therefore only be compared after decoding.
  const PasswordRun again = RunPassword("me", "", "secret", "secret");
  const PasswordRun third = RunPassword("me", "", "secret", "secret");
  ASSERT_EQ(IDOK, again.result);
  EXPECT_NE(FieldText(again.block.newPassword), FieldText(third.block.newPassword)) << "a random lead at each layer";
  EXPECT_EQ(CString(), DecodeSavedPassword(FieldText(again.block.oldPassword))) << "an empty old password";
}

// ---------------------------------------------------------------------------------------------

TEST(ChangeIcon, ExportsTheIconAndAFailedChangeLeavesNoCopy) {
  const CString icon = CDlgChangeIcon::ExportIconPath(), target = CDlgChangeIcon::TargetProgramPath();
  // The C and stream functions below need the mapped file name, while GetFileAttributes and the
  // message texts use the unmapped path.
  const std::string iconFile = QMapPath(icon), targetFile = QMapPath(target);
  // Files left by an earlier run would make the checks for the export and for the missing copy
  // meaningless.
  std::remove(iconFile.c_str());
  std::remove(targetFile.c_str());
  ModalAnswer boxes;
  // Neither the export nor the failed change closes the dialog, so a third step has to cancel it.
  ScriptedOwner owner({[&](HWND dialog) { Press(dialog, IDC_ICON_EXPORT); },
                       [&](HWND dialog) { Press(dialog, IDOK); },
                       [&](HWND dialog) { Press(dialog, IDCANCEL); }});
  CDlgChangeIcon dialog(CWnd::FromHandle(owner.hwnd()));
  // The file need not exist yet: the first step exports it before the second step's OK uses it.
  dialog.m_strIconFile = icon;  // the exported icon, as a user would pick it
  EXPECT_EQ(IDCANCEL, dialog.DoModal()) << "the change keeps the dialog open";
  ASSERT_EQ(2u, boxes.Texts().size());
  EXPECT_EQ(Gbk("成功导出图标到文件：") + std::string(LPCSTR(icon)) + "!", boxes.Texts()[0]);
  std::ifstream in(iconFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The smallest icon file header is 22 bytes: a directory of 6 bytes and one image entry of 16.
  ASSERT_GE(bytes.size(), 22u);
  // The length is given explicitly because the literal contains zero bytes and would otherwise end
  // at the first one.
  EXPECT_EQ(std::string("\0\0\1\0", 4), bytes.substr(0, 4)) << "an icon directory";
  // This is the low byte of the image count, so the file lists at least one image.
  EXPECT_GT(BYTE(bytes[4]), 0);
  // This program is no program file with resource sections: the change fails and its copy goes.
  EXPECT_EQ(Gbk("更改失败：") + std::string(LPCSTR(target)) + Gbk("文件不合法(无资源段)!"), boxes.Texts()[1]);
  // The attributes query fails when no file exists, which shows that the partial copy was removed.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(target));
  std::remove(iconFile.c_str());
}

}  // namespace
