// The advanced page: the browser's settings from the registry stand-in, the dial-up list over
// the dial-up layer stand-in, and the boxes that write the site block.
#include <gtest/gtest.h>

#include "FakeRasLoader.h"
#include "ModalScript.h"
#include "SettingsHome.h"
#include "commlib/res/CommWindowIds.h"

namespace {

class AdvancedPage : public SettingsHome {
 protected:
  void SetUp() override {
    SettingsHome::SetUp();
    ASSERT_NE(FakeRas().reset, nullptr);
    FakeRas().reset();
    // Starts each test with autodial and proxy off, whatever an earlier test left in the registry.
    SetBrowser(0, 0, "", "");
  }
  // The values live under two keys: the autodial and proxy settings under Internet Settings, the
  // name of the dial-up profile under RemoteAccess.
  static void SetBrowser(DWORD autodial, DWORD proxyEnable, const char* proxyServer, const char* profile) {
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0, nullptr, 0,
                   KEY_ALL_ACCESS, nullptr, &key, nullptr);
    DWORD zero = 0;
    RegSetValueEx(key, "EnableAutodial", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&autodial), sizeof autodial);
    RegSetValueEx(key, "NoNetAutodial", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
    RegSetValueEx(key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&proxyEnable), sizeof proxyEnable);
    // A REG_SZ value's size includes the terminator, hence the added one.
    RegSetValueEx(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(proxyServer), strlen(proxyServer) + 1);
    RegCloseKey(key);
    RegCreateKeyEx(HKEY_CURRENT_USER, "RemoteAccess", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueEx(key, "InternetProfile", 0, REG_SZ, reinterpret_cast<const BYTE*>(profile), strlen(profile) + 1);
    RegCloseKey(key);
  }
  static void SetEntries(const std::vector<std::string>& names) {
    std::vector<const char*> p;
    for (const auto& n : names) p.push_back(n.c_str());
    FakeRas().setEntries(p.data(), static_cast<int>(p.size()));
  }
  // The sheet with the advanced page alone, as flag 0x10 opens it.
  static INT_PTR RunAdvanced() {
    CCommHandleManager::SheetMarkets none;
    // A default SheetMarkets offers all the markets, so each has to be switched off to leave the
    // advanced page alone in the sheet.
    none.info = none.futures = none.forex = none.hongKong = none.overseas = none.trading = none.quotes = FALSE;
    QevConnectBlock block{};
    return CCommHandleManager::Get().ShowSettingsSheet(&block, "\xb8\xdf\xbc\xb6\xc9\xe8\xd6\xc3", none, 0, 0);
  }
  static std::string ComboText(HWND page) {
    HWND combo = Item(page, IDC_DIALUP_LIST);
    // Without a selection the index is -1 and the text stays empty, so an empty list does not lead
    // to a read of a missing entry.
    int sel = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    char text[300] = "";
    if (sel >= 0) SendMessage(combo, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
    return text;
  }
  static HWND Page(HWND sheet) { return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
};

TEST_F(AdvancedPage, BrowserSettingsShowAndAreStoredOnOk) {
  SetEntries({"Home", "Corp VPN"});
  SetBrowser(1, 1, "10.9.9.9:8080", "Corp");
  SiteBlock site = StoredSite();
  site.bUseBrowserSettings = 1;
  StoreSite(site);
  ModalScript script({[&](HWND sheet) {
    EXPECT_EQ(Text(sheet), "\xcd\xa8\xd1\xb6\xc9\xe8\xd6\xc3 [\xb8\xdf\xbc\xb6\xc9\xe8\xd6\xc3]");  // 通讯设置 [高级设置]
    HWND page = Page(sheet);
    // The boxes show the browser's values but are locked, because the site block says the
    // browser's settings are to be used.
    EXPECT_TRUE(Checked(page, IDC_USE_DIALUP));
    EXPECT_FALSE(Enabled(page, IDC_USE_DIALUP));
    EXPECT_TRUE(Checked(page, IDC_USE_PROXY));
    EXPECT_FALSE(Enabled(page, IDC_USE_PROXY));
    EXPECT_FALSE(Enabled(page, IDC_PROXY_SETUP));
    EXPECT_FALSE(Enabled(page, IDC_DIALUP_LIST));
    // The profile is "Corp" and the phone book has only "Corp VPN", so the beginning of a name is
    // enough to match; a failed match would have shown "Home".
    EXPECT_EQ(ComboText(page), "Corp VPN");
    EXPECT_EQ(CCommHandleManager::Get().SiteData().bUseDialUp, 0);  // stored only by the exchange
    PostMessage(sheet, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(RunAdvanced(), IDOK);
  SiteBlock stored = StoredSite();
  EXPECT_EQ(stored.bUseDialUp, 1);
  EXPECT_EQ(stored.bUseProxy, 1);
  EXPECT_EQ(Field(stored.szDialEntry, 128), "Corp VPN");
}

// Each case stores an entry name, opens the page over a given phone book and closes it with OK, so
// the name stored afterwards shows which entry the list had selected.
TEST_F(AdvancedPage, DialUpListOverTheLayer) {
  std::vector<std::string> twelve;
  // E0 to E11; the list ends with E9, so the stored "e9" matches the last entry that still fits.
  for (int i = 0; i < 12; ++i) twelve.push_back("E" + std::to_string(i));
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    const char* stored;
    int listed;
    const char* chosen;  // and stored after OK
  } cases[] = {
      {"trimmed, any case", {"Home", " Office "}, "  office", 2, " Office "},
      {"no match: the first", {"Home", "Office"}, "Gone", 2, "Home"},
      {"no entries: nothing stored", {}, "Keep", 0, "Keep"},
      {"more than ten: the first ten", twelve, "e9", 10, "E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEntries(c.entries);
    SiteBlock site = StoredSite();
    site.bUseDialUp = 1;
    // The cases share one settings file, so the name left by the case before is cleared first.
    std::memset(site.szDialEntry, 0, sizeof site.szDialEntry);
    std::strcpy(site.szDialEntry, c.stored);
    StoreSite(site);
    ModalScript script({[&](HWND sheet) {
      HWND page = Page(sheet);
      EXPECT_EQ(SendMessage(Item(page, IDC_DIALUP_LIST), CB_GETCOUNT, 0, 0), c.listed);
      EXPECT_TRUE(Enabled(page, IDC_DIALUP_LIST));
      PostMessage(sheet, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_EQ(RunAdvanced(), IDOK);
    // A match stores the phone book's spelling, blanks included: "  office" comes back as " Office
    // ". With an empty phone book the old name "Keep" survives.
    EXPECT_EQ(Field(StoredSite().szDialEntry, 128), c.chosen);
  }
}

TEST_F(AdvancedPage, BoxesWriteTheSiteBlockWhenClicked) {
  SiteBlock site = StoredSite();
  site.bAutoReconnect = 1;
  site.bFastestSite = 1;
  // Nothing in this test clicks it; it shows that writing the other boxes leaves unrelated fields
  // as they were.
  site.bOperator = 1;
  StoreSite(site);
  ModalScript script({[&](HWND sheet) {
    HWND page = Page(sheet);
    EXPECT_TRUE(Enabled(page, IDC_FASTEST_SITE));
    EXPECT_FALSE(Visible(page, IDC_COMMON_USER));
    Click(page, IDC_AUTO_RECONNECT);
    // The fastest-site choice is open only while automatic reconnecting is on, so clearing one box
    // has to lock the other.
    EXPECT_FALSE(Enabled(page, IDC_FASTEST_SITE));
    const SiteBlock& s = CCommHandleManager::Get().SiteData();
    EXPECT_EQ(s.bAutoReconnect, 0);
    EXPECT_EQ(s.bFastestSite, 1);  // kept, only disabled
    Click(page, IDC_USE_PROXY);
    // Checked before the sheet closes: a click changes the block at once and does not wait for OK.
    EXPECT_EQ(s.bUseProxy, 1);
    EXPECT_TRUE(Enabled(page, IDC_PROXY_SETUP));
    PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_EQ(RunAdvanced(), IDCANCEL);
  SiteBlock stored = StoredSite();  // Cancel does not undo what was clicked
  EXPECT_EQ(stored.bAutoReconnect, 0);
  EXPECT_EQ(stored.bFastestSite, 1);
  EXPECT_EQ(stored.bUseProxy, 1);
  EXPECT_EQ(stored.bOperator, 1);
}

}  // namespace
