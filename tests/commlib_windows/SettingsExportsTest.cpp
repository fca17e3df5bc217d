// QevSetCommOptions through libCommora.so as the program loads it: the settings sheet (0x2)
// with OK and with Cancel after every kind's current server was changed, the advanced page
// alone (0x10), and the notices to the trading window while the sheet is open.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "CommoraLibrary.h"
#include "ModalScript.h"
#include "SettingsHome.h"
#include "commlib/res/CommWindowIds.h"

namespace {

const int kPages[] = {IDD_PAGE_QUOTES, IDD_PAGE_FUTURES, IDD_PAGE_INFO,
                      IDD_PAGE_FOREX,  IDD_PAGE_HONGKONG, IDD_PAGE_OVERSEAS};  // connection ids 1..6

class SettingsExports : public SettingsHome {
 protected:
  void SetUp() override {
    SettingsHome::SetUp();
    options_ = CommoraLibrary::Get().options;
    ASSERT_NE(options_, nullptr);
  }
  int Options(int flags) {
    block_.handleSlot = &slot_;
    block_.connectionCode = 0x102;
    return options_(nullptr, "", nullptr, flags, &block_);
  }
  // Two servers X and Y of each of the six kinds, X current; the trading server's text set.
  void SixKinds() {
    SiteBlock site{};
    site.bMainMarket[0] = 1;
    for (int kind = 1; kind <= 6; ++kind) {
      AddServer(Record(kind, "X", "10.0.0.1", 7000 + kind));
      AddServer(Record(kind, "Y", "10.0.0.2", 7100 + kind));
      std::strcpy(site.szServerName[kind - 1], KindName(kind, "X"));
    }
    std::strcpy(site.szTradingServer, GBK_TRADING "-T");
    StoreSite(site);
  }
  // Makes Y the default of every kind's page, checking that each lands in the file at once.
  void ChooseY(HWND sheet) {
    for (int kind = 1; kind <= 6; ++kind) {
      HWND page = ShowPage(sheet, kPages[kind - 1]);
      ASSERT_EQ(Rows(page), 2) << kind;
      SelectRow(page, 1);
      Click(page, IDC_DEFAULT_BUTTON);
      EXPECT_EQ(Field(StoredSite().szServerName[kind - 1], 128), std::string(KindName(kind, "Y")));
    }
  }
  decltype(&QevSetCommOptions) options_ = nullptr;
  QevConnectBlock block_{};
  QEVHANDLE slot_ = nullptr;
};

TEST_F(SettingsExports, CancelRestoresTheSixCurrentServersAndOkKeepsThem) {
  SixKinds();
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    ModalScript script({[&](HWND sheet) {
      EXPECT_EQ(Text(sheet), "\xcd\xa8\xd1\xb6\xc9\xe8\xd6\xc3");  // 通讯设置
      ChooseY(sheet);
      PostMessage(sheet, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    }});
    EXPECT_EQ(Options(0x2), ok ? 1 : 0);
    EXPECT_EQ(script.StepsRun(), 1u);
    SiteBlock stored = StoredSite();
    for (int kind = 1; kind <= 6; ++kind)
      EXPECT_EQ(Field(stored.szServerName[kind - 1], 128), std::string(KindName(kind, ok ? "Y" : "X"))) << kind;
    EXPECT_EQ(Field(stored.szTradingServer, 128), GBK_TRADING "-T");
  }
}

TEST_F(SettingsExports, AdvancedPageAlone) {
  ModalScript script({[&](HWND sheet) {
    EXPECT_EQ(Text(sheet), "\xcd\xa8\xd1\xb6\xc9\xe8\xd6\xc3 [\xb8\xdf\xbc\xb6\xc9\xe8\xd6\xc3]");
    EXPECT_EQ(SendMessage(GetDlgItem(sheet, 32494), TVM_GETCOUNT, 0, 0), 1);
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    EXPECT_EQ(Text(page), "\xb8\xdf\xbc\xb6\xc9\xe8\xd6\xc3");
    Click(page, IDC_AUTO_RECONNECT);
    PostMessage(sheet, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(Options(0x10), 1);
  EXPECT_EQ(StoredSite().bAutoReconnect, 1);
}

// The trading window: keeps what it was told.
std::vector<QevTradingNotice> g_notices;
LRESULT CALLBACK TradingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const UINT message = RegisterWindowMessage(kTradingNoticeName);
  if (msg == message && wParam == 0) {
    g_notices.push_back(*reinterpret_cast<const QevTradingNotice*>(lParam));
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(SettingsExports, TradingWindowIsToldWhileTheSheetIsOpen) {
  WNDCLASS wc{};
  wc.lpfnWndProc = TradingProc;
  wc.lpszClassName = "TradingWindowStandIn";
  RegisterClass(&wc);
  HWND trading = CreateWindowEx(0, "TradingWindowStandIn", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_LE(reinterpret_cast<uintptr_t>(trading), 0xFFFFFFFFu);
  struct Case {
    int tradingSwitch;
    size_t notices;
  } cases[] = {{1, 2}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tradingSwitch);
    Switch(GBK_TRADING, c.tradingSwitch);
    SiteBlock site = StoredSite();
    site.dwTradingWindow = static_cast<DWORD>(reinterpret_cast<uintptr_t>(trading));
    StoreSite(site);
    g_notices.clear();
    size_t seenWhileOpen = 99;
    ModalScript script({[&](HWND sheet) {
      seenWhileOpen = g_notices.size();
      PostMessage(sheet, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_EQ(Options(0x2), 1);
    ASSERT_EQ(g_notices.size(), c.notices);
    if (c.notices) {
      EXPECT_EQ(seenWhileOpen, 1u);
      EXPECT_EQ(g_notices[0].event, static_cast<DWORD>(QEV_TRADING_SHEET_OPEN));
      EXPECT_EQ(g_notices[1].event, static_cast<DWORD>(QEV_TRADING_SHEET_CLOSED));
      for (const auto& n : g_notices) {
        EXPECT_EQ(n.size, sizeof(QevTradingNotice));
        EXPECT_EQ(n.handleSlot, &slot_);
        EXPECT_EQ(n.connectionCode, 0x102u);
      }
    } else {
      EXPECT_EQ(DWORD{StoredSite().dwTradingWindow}, 0u);  // the trading window is forgotten
    }
  }
  DestroyWindow(trading);
}

}  // namespace
