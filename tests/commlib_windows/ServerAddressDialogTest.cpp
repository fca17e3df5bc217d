// Server section names and the server-address dialog's checks, in the order a user meets them.
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "SettingsHome.h"
#include "commlib/windows/DlgServerAddress.h"
#include "commlib/res/CommWindowIds.h"

namespace {

// A kind without a word of its own still gets the hyphen, so kind 9 with "X" gives "-X".
// DisplayName must undo KindName for a known kind.
TEST(ServerNames, KindNameAndDisplayName) {
  EXPECT_EQ(std::string(KindName(1, "A")), GBK_QUOTES "-A");
  EXPECT_EQ(std::string(KindName(7, "T")), GBK_TRADING "-T");
  EXPECT_EQ(std::string(KindName(9, "X")), "-X");
  EXPECT_EQ(std::string(DisplayName(KindName(1, "Name"))), "Name");
  // DisplayName cuts at the first hyphen only: "K-Two-Parts" keeps the second one and shows
  // "Two-Parts". A section without a hyphen is shown whole, and "-" leaves an empty name.
  struct Case {
    const char* section;
    const char* shown;
  } cases[] = {{"NoHyphen", "NoHyphen"}, {"K-One", "One"}, {"K-Two-Parts", "Two-Parts"}, {"-", ""}};
  for (const Case& c : cases) EXPECT_EQ(std::string(DisplayName(c.section)), c.shown) << c.section;
}

class ServerAddressDialog : public SettingsHome {};

TEST_F(ServerAddressDialog, ChecksInOrder) {
  const char* kPortPrompt = "\xc7\xeb\xca\xe4\xc8\xeb\xb6\xcb\xbf\xda!";             // 请输入端口!
  const char* kNamePrompt = "\xc7\xeb\xca\xe4\xc8\xeb\xc3\xfb\xb3\xc6!";             // 请输入名称!
  const char* kAddressPrompt = "\xc7\xeb\xca\xe4\xc8\xeb\xb5\xd8\xd6\xb7!";          // 请输入地址!
  const char* kTaken = "\xc3\xfb\xb3\xc6\xd2\xd1\xbe\xad\xb4\xe6\xd4\xda!";          // 名称已经存在!
  // The record goes under the quotes prefix, the kind each dialog below is opened for, so the
  // check for a taken name has something to find.
  AddServer(Record(1, "Taken", "10.0.0.1", 9988));
  // The rows pin the order as well as the texts. The first one leaves port, name and address all
  // wrong and expects only the port prompt, so the port must be checked before the name.
  struct Case {
    const char* what;
    int mode;
    const char* start;  // starting name
    const char* name;
    const char* address;
    const char* port;
    const char* prompt;  // null: accepted
  } cases[] = {
      {"port 0 is named before an empty name", 1, "", "", "", "0", kPortPrompt},
      {"empty name", 1, "", "", "h", "80", kNamePrompt},
      {"empty address", 1, "", "N", "", "80", kAddressPrompt},
      {"taken name, other case", 1, "", "taKEN", "h", "80", kTaken},
      {"modify without renaming", 3, "Taken", "Taken", "h", "80", nullptr},
      {"modify renamed onto a taken name", 3, "Other", "Taken", "h", "80", kTaken},
      {"new name", 1, "", "Fresh", "h", "81", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgServerAddress dlg(nullptr, c.mode, 1);
    // The starting name decides whether a name found in the file counts as taken: "Taken" may stay
    // "Taken", but "Other" may not become "Taken", with the same record stored in both cases.
    dlg.m_strStartName = c.start;
    // The second step refers to script while script is still being constructed, which is fine as
    // long as it is used only when the step runs.
    ModalScript script({[&](HWND d) {
                          SetText(d, IDC_SERVER_NAME, c.name);
                          SetText(d, IDC_SERVER_ADDRESS, c.address);
                          SetText(d, IDC_SERVER_PORT, c.port);
                          // Posting queues the OK and returns, so the step is over before the
                          // dialog starts its checks and perhaps opens a prompt.
                          PostMessage(d, WM_COMMAND, IDOK, 0);
                        },
                        [&](HWND top) {
                          if (c.prompt) script.AnswerBox()(top);
                        }});
    INT_PTR result = dlg.DoModal();
    if (c.prompt) {
      EXPECT_EQ(result, IDCANCEL);
      // Exactly one prompt shows that checking stops at the first failure; the assertion also
      // guards the index below.
      ASSERT_EQ(script.prompts.size(), 1u);
      EXPECT_EQ(script.prompts[0], c.prompt);
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(script.prompts.empty());
      // The user types the bare name and the dialog returns it with the kind in front: "Fresh"
      // comes back as the quotes word, a hyphen and "Fresh".
      EXPECT_EQ(std::string(dlg.m_strName), std::string(GBK_QUOTES "-") + c.name);
      EXPECT_EQ(std::string(dlg.m_strAddress), c.address);
      EXPECT_EQ(dlg.m_nPort, atoi(c.port));
    }
  }
}

TEST_F(ServerAddressDialog, OutOfRangeOperatorShowsAndReturnsTheFirst) {
  CDlgServerAddress dlg(nullptr, 3, 2);
  dlg.m_strName = dlg.m_strStartName = "S";
  dlg.m_strAddress = "a";
  dlg.m_nPort = 1;
  dlg.m_nOperator = 5;
  // -1 is also what CB_GETCURSEL returns for no selection, so neither a skipped step nor an empty
  // box can pass for item 0.
  int shown = -1;
  ModalScript script({[&](HWND d) {
    shown = static_cast<int>(SendMessage(Item(d, IDC_OPERATOR), CB_GETCURSEL, 0, 0));
    PostMessage(d, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, 0);
  // The operator comes back as 0, so the 5 passed in does not survive an OK without changes.
  EXPECT_EQ(dlg.m_nOperator, 0);
  EXPECT_EQ(std::string(dlg.m_strName), GBK_FUTURES "-S");
}

TEST_F(ServerAddressDialog, LongNameIsRefusedByTheLengthCheck) {
  CDlgServerAddress dlg(nullptr, 1, 1);
  // One character more than the 64 that the prompt has to mention. Address and port are filled in
  // properly, so only the name can be refused.
  std::string name(65, 'n');
  ModalScript script({[&](HWND d) {
                        SetText(d, IDC_SERVER_NAME, name.c_str());
                        SetText(d, IDC_SERVER_ADDRESS, "h");
                        SetText(d, IDC_SERVER_PORT, "80");
                        PostMessage(d, WM_COMMAND, IDOK, 0);
                      },
                      [&](HWND top) { script.AnswerBox()(top); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(script.prompts.size(), 1u);
  EXPECT_NE(script.prompts[0].find("64"), std::string::npos) << script.prompts[0];
}

}  // namespace
