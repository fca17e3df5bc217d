// The dial-up step of a connect and the hang-up question of a disconnect, over the dial-up
// layer stand-in: an entry already connected, a stale one, dialling that connects, fails or
// is cancelled, the saved password, over-long input and the question only while connected.
#include <gtest/gtest.h>

#include "FakeRasLoader.h"
#include "ModalScript.h"
#include "SettingsHome.h"
#include "commlib/res/CommWindowIds.h"
#include "tests/sim/SimProcess.h"

namespace {

const char* kDialCaption = "\xb2\xa6\xba\xc5\xcd\xf8\xc2\xe7";  // 拨号网络

class DialUp : public SettingsHome {
 protected:
  void SetUp() override {
    SettingsHome::SetUp();
    ASSERT_NE(FakeRas().reset, nullptr);
    FakeRas().reset();
    const char* entries[] = {"Home", "Corp"};
    FakeRas().setEntries(entries, 2);
    SiteBlock site{};
    site.bMainMarket[0] = 1;
    site.bUseDialUp = 1;
    std::strcpy(site.szDialEntry, "  corp ");  // blanks and case aside, the phone book's "Corp"
    StoreSite(site);
  }
  // QevConnect's path for a simulator; the handle is released again.
  int Connect() {
    QEVHANDLE handle = nullptr;
    QevConnectBlock block{};
    std::strcpy(block.address, "127.0.0.1");
    block.port = static_cast<WORD>(sim_.Port());
    block.handleSlot = &handle;
    block.connectionCode = 0x102;
    int result = CCommHandleManager::Get().DialUpAndConnect(&block);
    handle_ = handle;
    return result;
  }
  // A session to the simulator without the dial-up step (the handle, null on failure).
  QEVHANDLE OpenSession() {
    QEVHANDLE slot = nullptr;
    QevConnectBlock block{};
    std::strcpy(block.address, "127.0.0.1");
    block.port = static_cast<WORD>(sim_.Port());
    block.handleSlot = &slot;
    return CCommHandleManager::Get().CreateSessionAndConnect(&block) ? slot : nullptr;
  }
  void Release() {
    if (handle_) CCommHandleManager::Get().ReleaseHandle(handle_);
    handle_ = nullptr;
  }
  SimProcess sim_{{}};
  QEVHANDLE handle_ = nullptr;
};

TEST_F(DialUp, ConnectedEntryNeedsNoDialog) {
  FakeRas().addConnection("Corp", RASCS_Connected);
  ModalScript script({});
  EXPECT_EQ(Connect(), 1);
  EXPECT_EQ(script.StepsRun(), 0u);
  EXPECT_EQ(FakeRas().hangUps(), 0);
  EXPECT_EQ(FakeRas().lastDial()->szEntryName[0], 0);  // nothing dialled
  Release();
}

TEST_F(DialUp, DialOutcomes) {
  const DWORD kStates[] = {RASCS_OpenPort, RASCS_PortOpened, RASCS_Authenticate};
  struct Case {
    const char* what;
    DWORD error;  // 0 connects; kFakeRasHold never ends (the user cancels)
    bool stale;   // a stale connection of the entry is there first
    int result;
    int hangUps;
    const char* box;  // the error box's text
  } cases[] = {
      {"connects", 0, false, 1, 0, nullptr},
      {"stale connection hung up first", 0, true, 1, 1, nullptr},
      {"error", 678, false, 0, 1, "dial error 678"},
      {"cancelled while dialling", kFakeRasHold, false, 0, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.stale) FakeRas().addConnection("Corp", RASCS_OpenPort);
    FakeRas().scriptDial(kStates, 3, c.error);
    std::string entryShown, phoneShown, status;
    ModalScript script({[&](HWND d) {
                          if (!GetDlgItem(d, IDC_RAS_USER)) return script.Again();
                          entryShown = ItemText(d, IDC_RAS_ENTRY);
                          phoneShown = ItemText(d, IDC_RAS_PHONE);
                          SetText(d, IDC_RAS_USER, "dialer");
                          PostMessage(d, WM_COMMAND, IDOK, 0);
                        },
                        [&](HWND top) {
                          // On a slow machine the dialling window can still be on top.
                          if (c.box && GetDlgItem(top, IDC_RAS_STATUS)) return script.Again();
                          if (c.box) return script.AnswerBox()(top);
                          // Once the steps run out the script cancels what is on top: wait
                          // until a dial that is meant to go through has gone through.
                          if (c.error != kFakeRasHold) return GetDlgItem(top, IDC_RAS_STATUS) ? script.Again() : void();
                          status = ItemText(top, IDC_RAS_STATUS);
                          if (status != "\xbc\xec\xd1\xe9\xd3\xc3\xbb\xa7\xc3\xfb\xbc\xb0\xbf\xda\xc1\xee...") return script.Again();
                          PostMessage(top, WM_COMMAND, IDCANCEL, 0);  // 取消 while dialling
                        }});
    EXPECT_EQ(Connect(), c.result);
    EXPECT_EQ(entryShown, "Corp");
    EXPECT_EQ(phoneShown, "<\xc8\xb1\xca\xa1\xba\xc5\xc2\xeb>");  // <缺省号码>
    EXPECT_EQ(FakeRas().hangUps(), c.hangUps);
    EXPECT_EQ(std::string(FakeRas().lastDial()->szUserName), "dialer");
    EXPECT_EQ(FakeRas().lastDial()->szPhoneNumber[0], 0);  // the entry's own number
    if (c.box) {
      ASSERT_EQ(script.prompts.size(), 1u);
      EXPECT_EQ(script.prompts[0], c.box);
    }
    Release();
    // Only a link the library made and that is still up brings the question at disconnect.
    if (c.result) {
      std::string caption;
      ModalScript question({[&](HWND d) {
        caption = Text(d);
        PostMessage(d, WM_COMMAND, IDOK, 0);  // 是
      }});
      QEVHANDLE slot = OpenSession();
      ASSERT_NE(slot, nullptr);
      int before = FakeRas().hangUps();
      EXPECT_EQ(CCommHandleManager::Get().Disconnect(slot), 0);
      EXPECT_EQ(caption, kDialCaption);
      EXPECT_EQ(FakeRas().hangUps(), before + 1);
    }
  }
}

TEST_F(DialUp, EnterWhileDiallingDoesNotEndTheDial) {
  const DWORD kStates[] = {RASCS_OpenPort, RASCS_PortOpened, RASCS_Authenticate};
  const std::string authenticating = "\xbc\xec\xd1\xe9\xd3\xc3\xbb\xa7\xc3\xfb\xbc\xb0\xbf\xda\xc1\xee...";
  FakeRas().scriptDial(kStates, 3, kFakeRasHold);
  bool stillDialling = false;
  ModalScript script({[&](HWND d) {
                        SetText(d, IDC_RAS_USER, "dialer");
                        PostMessage(d, WM_COMMAND, IDOK, 0);
                      },
                      [&](HWND top) {
                        if (ItemText(top, IDC_RAS_STATUS) != authenticating) return script.Again();
                        PostMessage(top, WM_COMMAND, IDOK, 0);  // Enter
                      },
                      [&](HWND top) {
                        stillDialling = ItemText(top, IDC_RAS_STATUS) == authenticating;
                        PostMessage(top, WM_COMMAND, IDCANCEL, 0);  // 取消
                      }});
  // No line, so no connection: the half-made dial is hung up.
  EXPECT_EQ(Connect(), 0);
  EXPECT_TRUE(stillDialling);
  EXPECT_EQ(FakeRas().hangUps(), 1);
  Release();
}

TEST_F(DialUp, SavedPasswordAndOverLongInput) {
  FakeRas().setStoredParams("Corp", "5551234", "stored", "secret", TRUE);
  const std::string longUser(300, 'u');
  bool saveShown = false;
  std::string phoneShown;
  ModalScript script({[&](HWND d) {
    if (!GetDlgItem(d, IDC_RAS_USER)) return script.Again();  // the dial dialog is not up yet
    saveShown = Checked(d, IDC_RAS_SAVE_PASSWORD);
    phoneShown = ItemText(d, IDC_RAS_PHONE);
    SetText(d, IDC_RAS_USER, longUser.c_str());
    SetText(d, IDC_RAS_PHONE, std::string(200, '9').c_str());
    Click(d, IDC_RAS_SAVE_PASSWORD);  // cleared: the saved password goes
    PostMessage(d, WM_COMMAND, IDOK, 0);
  },
                       [&](HWND top) {
                         if (GetDlgItem(top, IDC_RAS_STATUS)) script.Again();  // still dialling
                       }});
  EXPECT_EQ(Connect(), 1);
  EXPECT_TRUE(saveShown);
  EXPECT_EQ(phoneShown, "5551234");
  BOOL removed = FALSE;
  const RasDialParams* stored = FakeRas().lastStored(&removed);
  EXPECT_TRUE(removed);
  EXPECT_EQ(strnlen(stored->szUserName, sizeof stored->szUserName), 256u);
  EXPECT_EQ(strnlen(stored->szPhoneNumber, sizeof stored->szPhoneNumber), 128u);
  Release();
  // The link dropped meanwhile: no question at disconnect.
  QEVHANDLE slot = OpenSession();
  ASSERT_NE(slot, nullptr);
  FakeRas().reset();  // the fake forgets the connection: its status query fails
  ModalScript none({});
  EXPECT_EQ(CCommHandleManager::Get().Disconnect(slot), 0);
  EXPECT_EQ(none.StepsRun(), 0u);
}

TEST_F(DialUp, CancelledDialogConnectsNothing) {
  ModalScript script({[&](HWND d) { PostMessage(d, WM_COMMAND, IDCANCEL, 0); }});
  EXPECT_EQ(Connect(), 0);
  EXPECT_EQ(handle_, nullptr);
  EXPECT_EQ(FakeRas().lastDial()->szEntryName[0], 0);
}

}  // namespace
