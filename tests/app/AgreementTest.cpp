// The user agreement: a file without its marker is never shown nor changed; accepting stamps
// it once in the marker's place; refusing writes nothing; the menu command shows an accepted
// agreement for reading only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/res/resource.h"
#include "app/startup/prompts/UserAgreement.h"
#include "core/base/Paths.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/ScriptedOwner.h"

namespace {

std::string Text(HWND hWnd) {
  char text[512] = "";
  ::GetWindowText(hWnd, text, sizeof text);
  return text;
}

struct SeenDialog {
  std::string caption, body, cancel;
  bool okVisible = false;
  bool textFocused = false;
  DWORD selStart = 0, selEnd = 0;
};

class AgreementTest : public testing::Test {
 protected:
  void SetUp() override { std::remove(Path().c_str()); }
  void TearDown() override { std::remove(Path().c_str()); }
  static std::string Path() { return QMapPath(GetPathOfType(PATH_SETTING) + "Agreement.txt", true); }
  static void Write(const std::string& text) { std::ofstream(Path(), std::ios::binary) << text; }
  static std::string Read() {
    std::ifstream in(Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // Runs the check with a scripted owner that reads the dialog and presses `button`.
  BYTE Run(BYTE agreed, int button, std::vector<SeenDialog>& seen) {
    ScriptedOwner owner({[&](HWND dialog) {
      SeenDialog d;
      d.caption = Text(dialog);
      d.body = Text(::GetDlgItem(dialog, IDC_AGREEMENT_TEXT));
      d.cancel = Text(::GetDlgItem(dialog, IDCANCEL));
      d.okVisible = ::IsWindowVisible(::GetDlgItem(dialog, IDOK));
      d.textFocused = ::GetFocus() == ::GetDlgItem(dialog, IDC_AGREEMENT_TEXT);
      ::SendMessage(::GetDlgItem(dialog, IDC_AGREEMENT_TEXT), EM_GETSEL, reinterpret_cast<WPARAM>(&d.selStart),
                    reinterpret_cast<LPARAM>(&d.selEnd));
      seen.push_back(d);
      ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }});
    CheckUserAgreementFile(GetPathOfType(PATH_SETTING) + "Agreement.txt", &agreed, CWnd::FromHandle(owner.hwnd()));
    return agreed;
  }
};

TEST_F(AgreementTest, AFileWithoutItsMarkerCountsAsAccepted) {
  std::vector<SeenDialog> seen;
  EXPECT_EQ(Run(0, IDCANCEL, seen), 1) << "no file";
  for (const char* text : {"No marker at all", "<title/>\r\nmarker at the start"}) {
    Write(text);
    EXPECT_EQ(Run(0, IDCANCEL, seen), 1) << text;
    EXPECT_EQ(Read(), text) << "never changed";
  }
  EXPECT_TRUE(seen.empty());
}

TEST_F(AgreementTest, AcceptingStampsTheMarkerOnceAndRefusingWritesNothing) {
  const std::string original = "\xBA\xCF\xD4\xBC<title/>\r\nBody line one.\r\nBody line two.";
  Write(original);
  std::vector<SeenDialog> seen;
  EXPECT_EQ(Run(0, IDCANCEL, seen), 0);
  EXPECT_EQ(Read(), original);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "\xBA\xCF\xD4\xBC");
  EXPECT_EQ(seen[0].body, "Body line one.\r\nBody line two.");
  EXPECT_TRUE(seen[0].okVisible);
  // The text has the focus to be read and scrolled by keys, none of it selected.
  EXPECT_TRUE(seen[0].textFocused);
  EXPECT_EQ(seen[0].selStart, seen[0].selEnd) << "selected from " << seen[0].selStart << " to " << seen[0].selEnd;

  EXPECT_EQ(Run(0, IDOK, seen), 1);
  const std::string stamped = Read();
  const size_t at = stamped.find("<Agreed at:");
  ASSERT_EQ(at, 4u) << stamped;
  EXPECT_EQ(stamped.find("<Agreed at:", at + 1), std::string::npos);
  EXPECT_EQ(stamped.find("<title/>"), std::string::npos);
  EXPECT_EQ(stamped.size(), original.size() - 8 + 31) << "20xx-mm-dd hh:mm:ss in the marker's place";
  EXPECT_EQ(stamped.substr(stamped.size() - 30), original.substr(original.size() - 30));

  // The next start shows nothing; the menu command shows it for reading.
  seen.clear();
  EXPECT_EQ(Run(0, IDCANCEL, seen), 1);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Run(1, IDCANCEL, seen), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "\xBA\xCF\xD4\xBC");
  EXPECT_EQ(seen[0].body, "Body line one.\r\nBody line two.");
  EXPECT_FALSE(seen[0].okVisible);
  EXPECT_EQ(seen[0].cancel, "\xB9\xD8\xB1\xD5");  // 关闭
  EXPECT_EQ(Read(), stamped);
}

// The installation's agreement is RTF: its text shows without the markup, its heading in bold,
// and stamping it keeps the document whole for the next reading.
TEST_F(AgreementTest, TheInstallationsRtfAgreementShowsItsTextAndStaysRtfWhenStamped) {
  std::ifstream in(QUELBO_SOURCE_DIR "/home/Setting/Agreement.txt", std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), {});
  ASSERT_NE(shipped.find("<title/>\r\n{\\rtf1"), std::string::npos);
  Write(shipped);
  std::vector<SeenDialog> seen;
  bool headingBold = false;
  std::vector<std::string> lineStarts;
  ScriptedOwner owner({[&](HWND dialog) {
    SeenDialog d;
    HWND text = ::GetDlgItem(dialog, IDC_AGREEMENT_TEXT);
    char body[4096] = "";
    ::GetWindowText(text, body, sizeof body);
    d.body = body;
    CHARRANGE first{0, 1};
    ::SendMessage(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&first));
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    ::SendMessage(text, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    headingBold = (cf.dwEffects & CFE_BOLD) != 0;
    // The first character of every line as the box wraps the text.
    for (LRESULT li = 1, n = ::SendMessage(text, EM_GETLINECOUNT, 0, 0); li < n; ++li) {
      const LONG at = static_cast<LONG>(::SendMessage(text, EM_LINEINDEX, static_cast<WPARAM>(li), 0));
      char ch[8] = "";
      TEXTRANGEA range{{at, at + 1}, ch};
      ::SendMessage(text, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
      lineStarts.push_back(ch);
    }
    seen.push_back(d);
    ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }});
  BYTE agreed = 0;
  CheckUserAgreementFile(GetPathOfType(PATH_SETTING) + "Agreement.txt", &agreed, CWnd::FromHandle(owner.hwnd()));
  EXPECT_EQ(agreed, 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body.find('\\'), std::string::npos) << seen[0].body;
  EXPECT_EQ(seen[0].body.find('{'), std::string::npos) << seen[0].body;
  EXPECT_EQ(seen[0].body.rfind("Quelbo ", 0), 0u) << seen[0].body;
  EXPECT_TRUE(headingBold);
  // Its clauses wrap, and no line starts with a closing mark.
  EXPECT_GT(lineStarts.size(), 12u);
  for (const char* closing : {"\xA1\xA3", "\xA3\xAC", "\xA1\xA2", "\xA3\xBB", "\xA3\xBA", "\xA3\xBF", "\xA3\xA1"})  // 。，、；：？！
    EXPECT_EQ(std::count(lineStarts.begin(), lineStarts.end(), std::string(closing)), 0) << "a line starts with " << closing;
  const std::string stamped = Read();
  EXPECT_NE(stamped.find("<Agreed at:"), std::string::npos);
  EXPECT_EQ(stamped.substr(stamped.find("{\\rtf1")), shipped.substr(shipped.find("{\\rtf1")));
}

TEST_F(AgreementTest, TheMenuCommandOnAnUnstampedFileShowsNothing) {
  Write("Caption<title/>\r\nBody");
  std::vector<SeenDialog> seen;
  EXPECT_EQ(Run(1, IDOK, seen), 1);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
