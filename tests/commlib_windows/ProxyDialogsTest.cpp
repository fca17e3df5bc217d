// The proxy list and the proxy settings dialog: the list built from the "代理" sections and
// the site block's default proxy, fixed entries, renames, deletes and the trading condition.
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "SettingsHome.h"
#include "commlib/windows/DlgProxySetting.h"
#include "commlib/windows/MEKDlgProxyList.h"
#include "commlib/res/CommWindowIds.h"

namespace {

const char* kTakenText = "\xb8\xc3\xc3\xfb\xb3\xc6\xd2\xd1\xbe\xad\xb4\xe6\xd4\xda!";  // 该名称已经存在!

// Proxies live in two places: as sections of the settings file, and as the one default inside the
// site block. The helpers write and read both, so a test can check that a dialog keeps them in
// step.
class ProxyDialogs : public SettingsHome {
 protected:
  static ProxyEntry Entry(const char* address, int port, int kind, const char* user = "") {
    ProxyEntry e{};
    // Copies at most size minus one into a zeroed entry, so the last byte stays null and long text
    // is cut.
    std::strncpy(e.szAddress, address, sizeof e.szAddress - 1);
    std::strncpy(e.szUser, user, sizeof e.szUser - 1);
    e.nPort = port;
    e.nType = kind;
    return e;
  }
  static void AddProxy(const std::string& section, const ProxyEntry& e) {
    // The section name serves as the key name too, and the entry is stored as its raw bytes.
    WriteIniBinary(section.c_str(), section.c_str(), &e, sizeof e, File().c_str());
  }
  static bool ReadProxy(const std::string& section, ProxyEntry* e = nullptr) {
    ProxyEntry entry{};
    // A positive result means found. The caller's entry is overwritten either way, and may be left
    // out when only existence matters.
    bool found = ReadNamedProxyEntry(section.c_str(), &entry, File().c_str()) > 0;
    if (e) *e = entry;
    return found;
  }
  static void SetDefault(const ProxyEntry& e) {
    // Reads the stored site first, so that only the proxy and its present flag change.
    SiteBlock site = StoredSite();
    site.proxy = e;
    site.nProxyPresent = 1;
    StoreSite(site);
  }
  static std::string DefaultAddress() {
    // Reads the site block in memory, not the stored one, so a step can see the default while the
    // list is still open.
    const ProxyEntry& e = CCommHandleManager::Get().SiteData().proxy;
    return Field(e.szAddress, sizeof e.szAddress);
  }
};

// No proxy section exists at first. The list makes a row from the site's default, named after its
// address, and OK writes it as a section of its own.
TEST_F(ProxyDialogs, ListOpenedWithOnlyTheSiteDefault) {
  SetDefault(Entry("10.1.1.1", 8080, 2, "u"));
  MEKDlgProxyList dlg;
  ModalScript script({[&](HWND d) {
    ASSERT_EQ(Rows(d), 1);
    EXPECT_EQ(Cell(d, 0, 0), GBK_PROXY "1-10.1.1.1");
    EXPECT_EQ(Cell(d, 0, 2), "8080");
    EXPECT_EQ(Cell(d, 0, 3), "u");
    // Image 0 marks the default row, here and in the tests below.
    EXPECT_EQ(Image(d, 0), 0);
    PostMessage(d, WM_COMMAND, IDOK, 0);
  }});
  dlg.DoModal();
  ProxyEntry e{};
  ASSERT_TRUE(ReadProxy(GBK_PROXY "1-10.1.1.1", &e));
  EXPECT_EQ(int{e.nPort}, 8080);
  EXPECT_EQ(int{e.nType}, 2);
}

// A section numbered 0 is fixed and one numbered 1 belongs to the user. Selecting the fixed row
// disables modify and delete but still allows it to become the default.
TEST_F(ProxyDialogs, FixedEntriesCanBeDefaultButNotChanged) {
  AddProxy(GBK_PROXY "0-Fixed", Entry("10.2.2.2", 1080, 0));
  AddProxy(GBK_PROXY "1-Mine", Entry("Proxy.Example", 3128, 1));
  WriteIniString("Other", "Key", "1", File().c_str());  // not a proxy section
  SetDefault(Entry("proxy.example", 3128, 1));          // matches Mine, whatever the case
  MEKDlgProxyList dlg;
  ModalScript script({[&](HWND d) {
    ASSERT_EQ(Rows(d), 2);
    EXPECT_EQ(Image(d, 1), 0);
    SelectRow(d, 0);
    EXPECT_FALSE(Enabled(d, IDC_MODIFY_BUTTON));
    EXPECT_FALSE(Enabled(d, IDC_DELETE_BUTTON));
    EXPECT_TRUE(Enabled(d, IDC_DEFAULT_BUTTON));
    Click(d, IDC_DEFAULT_BUTTON);
    EXPECT_EQ(Image(d, 0), 0);
    // The row is the default now, so there is nothing left to set.
    EXPECT_FALSE(Enabled(d, IDC_DEFAULT_BUTTON));
    PostMessage(d, WM_COMMAND, IDOK, 0);
  }});
  dlg.DoModal();
  // The choice reaches the stored site, replacing proxy.example with 10.2.2.2.
  EXPECT_EQ(Field(StoredSite().proxy.szAddress, 128), "10.2.2.2");
  EXPECT_EQ(int{StoredSite().proxy.nPort}, 1080);
}

// Names are compared without regard to case, so "OTHER" collides with the existing "Other". The
// refusal keeps the dialog open, and saving under its own name "Mine" then works.
TEST_F(ProxyDialogs, RenameOntoAnotherProxyIsRefused) {
  AddProxy(GBK_PROXY "1-Mine", Entry("10.3.3.3", 3128, 1));
  AddProxy(GBK_PROXY "1-Other", Entry("10.4.4.4", 8080, 2));
  MEKDlgProxyList dlg;
  ModalScript script({
      [&](HWND d) {
        SelectRow(d, 0);
        // The settings dialog opens inside this click, so the following steps run before this one
        // returns.
        Click(d, IDC_MODIFY_BUTTON);
      },
      [&](HWND p) {
        EXPECT_EQ(ItemText(p, IDC_PROXY_NAME), "Mine");
        EXPECT_TRUE(Checked(p, IDC_PROXY_CONNECT));
        SetText(p, IDC_PROXY_NAME, "OTHER");
        PostMessage(p, WM_COMMAND, IDOK, 0);
      },
      [&](HWND box) { script.AnswerBox()(box); },
      [&](HWND p) {  // still the proxy dialog: its own name is accepted
        SetText(p, IDC_PROXY_NAME, "Mine");
        SetText(p, IDC_SERVER_PORT, "3129");
        PostMessage(p, WM_COMMAND, IDOK, 0);
      },
      [&](HWND d) {
        EXPECT_EQ(Cell(d, 0, 2), "3129");
        EXPECT_EQ(DefaultAddress(), "10.3.3.3");  // the default row took the new values
        // The new port is in the site block in memory before the list itself is closed with OK.
        EXPECT_EQ(int{CCommHandleManager::Get().SiteData().proxy.nPort}, 3129);
        PostMessage(d, WM_COMMAND, IDOK, 0);
      },
  });
  dlg.DoModal();
  ASSERT_EQ(script.prompts.size(), 1u);
  EXPECT_EQ(script.prompts[0], kTakenText);
  ProxyEntry e{};
  ASSERT_TRUE(ReadProxy(GBK_PROXY "1-Mine", &e));
  EXPECT_EQ(int{e.nPort}, 3129);
  EXPECT_TRUE(ReadProxy(GBK_PROXY "1-Other"));
}

TEST_F(ProxyDialogs, DeletingTheDefaultMovesItAndTheLastKeepsTheSiteDefault) {
  AddProxy(GBK_PROXY "1-A", Entry("10.5.5.1", 1, 0));
  AddProxy(GBK_PROXY "1-B", Entry("10.5.5.2", 2, 0));
  MEKDlgProxyList dlg;
  ModalScript script({
      [&](HWND d) {
        EXPECT_EQ(Image(d, 0), 0);  // nothing matched: row 0
        SelectRow(d, 0);
        // Opens a question box inside the click; the next step answers it with Yes.
        Click(d, IDC_DELETE_BUTTON);
      },
      [&](HWND box) { script.AnswerBox(IDYES)(box); },
      [&](HWND d) {
        ASSERT_EQ(Rows(d), 1);
        EXPECT_EQ(Image(d, 0), 0);
        EXPECT_EQ(DefaultAddress(), "10.5.5.2");
        SelectRow(d, 0);
        Click(d, IDC_DELETE_BUTTON);
      },
      [&](HWND box) { script.AnswerBox(IDYES)(box); },
      [&](HWND d) {
        EXPECT_EQ(Rows(d), 0);
        // An empty list has no row that could become the default.
        EXPECT_FALSE(Enabled(d, IDC_DEFAULT_BUTTON));
        PostMessage(d, WM_COMMAND, IDOK, 0);
      },
  });
  dlg.DoModal();
  // Both sections are gone from the file, while the stored default checked below remains.
  EXPECT_FALSE(ReadProxy(GBK_PROXY "1-A"));
  EXPECT_FALSE(ReadProxy(GBK_PROXY "1-B"));
  EXPECT_EQ(Field(StoredSite().proxy.szAddress, 128), "10.5.5.2");
}

TEST_F(ProxyDialogs, SettingsDialogChecksAndAdds) {
  // Each case spoils one field and leaves the other two filled, so the prompt shows which check
  // refused. A port of "0" counts as no port.
  struct Case {
    const char* what;
    const char* name;
    const char* address;
    const char* port;
    const char* prompt;
  } cases[] = {
      {"no address", "N", "", "80",
       "\xc7\xeb\xca\xe4\xc8\xeb\xb4\xfa\xc0\xed\xb7\xfe\xce\xf1\xc6\xf7\xb5\xc4IP\xb5\xd8\xd6\xb7!"},
      {"port 0", "N", "h", "0",
       "\xc7\xeb\xca\xe4\xc8\xeb\xb4\xfa\xc0\xed\xb7\xfe\xce\xf1\xc6\xf7\xb5\xc4\xb6\xcb\xbf\xda\xba\xc5!"},
      {"no name", "", "h", "80",
       "\xc7\xeb\xca\xe4\xc8\xeb\xb4\xfa\xc0\xed\xb7\xfe\xce\xf1\xc6\xf7\xb5\xc4\xb4\xfa\xc0\xed\xc3\xfb\xb3\xc6!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDlgProxySetting dlg;
    ModalScript script({[&](HWND p) {
                          SetText(p, IDC_PROXY_NAME, c.name);
                          SetText(p, IDC_SERVER_ADDRESS, c.address);
                          SetText(p, IDC_SERVER_PORT, c.port);
                          PostMessage(p, WM_COMMAND, IDOK, 0);
                        },
                        [&](HWND box) { script.AnswerBox()(box); }});
    // The refused dialog stays open after the box; the script has no steps left and cancels it.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(script.prompts.size(), 1u);
    EXPECT_EQ(script.prompts[0], c.prompt);
  }
  // Added through the list: written under "代理1-<name>" and made the default.
  MEKDlgProxyList list;
  // The add button opens the settings dialog inside the first step; the second step fills it in,
  // and the third closes the list.
  ModalScript script({[&](HWND d) { Click(d, IDC_ADD_BUTTON); },
                      [&](HWND p) {
                        SetText(p, IDC_PROXY_NAME, "New");
                        SetText(p, IDC_SERVER_ADDRESS, "10.6.6.6");
                        SetText(p, IDC_SERVER_PORT, "1081");
                        Click(p, IDC_PROXY_SOCKS5);
                        SetText(p, IDC_PROXY_USER, "me");
                        PostMessage(p, WM_COMMAND, IDOK, 0);
                      },
                      [&](HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); }});
  list.DoModal();
  ProxyEntry e{};
  ASSERT_TRUE(ReadProxy(GBK_PROXY "1-New", &e));
  // Choosing SOCKS5 is stored as type 2.
  EXPECT_EQ(int{e.nType}, 2);
  EXPECT_EQ(Field(e.szUser, 64), "me");
  EXPECT_EQ(Field(StoredSite().proxy.szAddress, 128), "10.6.6.6");
}

// HTTP GET is hidden only when the switch is on and a trading window is set as well; either one
// alone leaves it available.
TEST_F(ProxyDialogs, HttpGetIsHiddenUnderTheTradingCondition) {
  struct Case {
    int tradingSwitch;
    DWORD tradingWindow;
    bool getShown;
    int checked;
  } cases[] = {{1, 77, false, IDC_PROXY_CONNECT}, {0, 77, true, IDC_PROXY_HTTPGET}, {1, 0, true, IDC_PROXY_HTTPGET}};
  for (const Case& c : cases) {
    // Gives each case its own number: 11 for both conditions, 1 for the window alone, 10 for the
    // switch alone.
    SCOPED_TRACE(c.tradingSwitch * 10 + (c.tradingWindow != 0));
    Switch(GBK_TRADING, c.tradingSwitch);
    CCommHandleManager::Get().SiteData().dwTradingWindow = c.tradingWindow;
    CDlgProxySetting dlg;
    dlg.m_strName = "P";
    dlg.m_strAddress = "h";
    dlg.m_nPort = 8080;
    // Kind 3 is HTTP GET. Where that button is hidden, the dialog opens on CONNECT and OK returns
    // kind 1.
    dlg.m_nKind = 3;
    ModalScript script({[&](HWND p) {
      EXPECT_EQ(Visible(p, IDC_PROXY_HTTPGET), c.getShown);
      EXPECT_TRUE(Checked(p, c.checked));
      PostMessage(p, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nKind, c.getShown ? 3 : 1);
    // The section was never set here, so OK built it from the name "P".
    EXPECT_EQ(std::string(dlg.m_strSection), GBK_PROXY "1-P");
  }
  // The manager is shared by the tests of this process, so the trading window is cleared for those
  // that follow.
  CCommHandleManager::Get().SiteData().dwTradingWindow = 0;
}

}  // namespace
