// The data side's one-time start-up, the automatic login and the keyboard wizard's list.
#include <algorithm>

#include "FrameTestUtil.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "controls/buttons/KPDataTip.h"
#include "core/securities/MarketInfo.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/LocalDataInterface.h"
#include "frames/comm/DataWindowRegistry.h"
#include "platform/win/TimerClock.h"

namespace frametest {

void RecordingServices::OpenExpress(int nType, void* pRecord) {
  Add("express:" + std::to_string(nType));
  wizardOrder.clear();
  const auto* info = static_cast<const KestromOpenInfo*>(pRecord);
  const auto* list = static_cast<const WizardGroupList*>(info->window);
  for (int i = 0; i < list->nCount; ++i) wizardOrder.push_back(list->pEntries[i].wType);
}

namespace {

class DataSideTest : public PageProgram {
 protected:
  QScopedFakeClock clock_;
};

TEST_F(DataSideTest, TheFirstFrameStartsEverythingOnceInOrder) {
  RecordingWindow status, ticker;
  ASSERT_TRUE(status.Create());
  ASSERT_TRUE(ticker.Create());
  services.statusWindow = &status;
  services.ticker = &ticker;

  const int registered = GetDataWindowCount();
  NewFrame();
  const std::vector<std::string> expected = {
      "pinyin", "reserved markets", "chart brushes", "pictures", "colour scheme", "market files", "blocks:0",
      "old names", "save markets", "columns", "finance", "negative index", "ticker", "watch list"};
  EXPECT_EQ(expected, services.calls);
  // The connection objects exist, none with its watch timer running.
  ASSERT_NE(nullptr, GetCommDataManager()->GetEntry(CONNECTION_QUOTES));
  EXPECT_EQ(0u, GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_nTimerId);
  // The local connection is open and was asked for its index summary.
  ASSERT_NE(nullptr, GetLocalDataHandle());
  const auto& sent = GetLocalDataInterface()->Records();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(0x0101, sent[0].wType);
  EXPECT_EQ(std::vector<BYTE>(28, 0).size(), sent[0].bytes.size());
  // The ticker receives every answer.
  EXPECT_EQ(&ticker, GetNewsTickerWindow());
  EXPECT_EQ(registered + 1, GetDataWindowCount());

  services.calls.clear();
  NewFrame();
  EXPECT_TRUE(services.calls.empty());
  EXPECT_EQ(1u, GetLocalDataInterface()->Records().size());
  UnregisterDataWindow(&ticker);
}

TEST_F(DataSideTest, LocalConnectBlock) {
  QevConnectBlock block;
  BuildLocalConnectBlock(block, main->GetSafeHwnd());
  // The site name at +0 and the settings prefix at +128, each zero-padded to its field.
  static_assert(offsetof(QevConnectBlock, settingsPrefix) == 128);
  const auto* bytes = reinterpret_cast<const char*>(&block);
  const std::string site = "\xd0\xd0\xc7\xe9\xd5\xbe\xb5\xe3\xd0\xc5\xcf\xa2";  // 行情站点信息
  const std::string prefix = "Socket/Http/Https";
  EXPECT_EQ(site + std::string(128 - site.size(), '\0'), std::string(bytes, 128));
  EXPECT_EQ(prefix + std::string(64 - prefix.size(), '\0'), std::string(bytes + 128, 64));
  EXPECT_EQ(main->GetSafeHwnd(), block.owner);
  ASSERT_NE(nullptr, block.handleSlot);
  CLocalDataInterface local;
  ASSERT_EQ(1, local.Connect(&block));
  EXPECT_EQ(GetLocalDataHandle(), *block.handleSlot);
  EXPECT_NE(nullptr, *block.handleSlot);
}

TEST_F(DataSideTest, AutomaticLoginOrTheLoginCommand) {
  struct Case {
    const char* name;
    int site;  // -1: no settings file at all
    bool timers;
  } cases[] = {{"on", 1, true}, {"off", 0, false}, {"unreadable", -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"Setting/Communication.ini", "Setting/Communication_Default.ini"})
      std::filesystem::remove(Installation::Path(f));
    if (c.site >= 0) {
      SiteBlock site{};
      site.bAutoConnect = static_cast<BYTE>(c.site);
      site.bMainMarket[0] = 1;
      CIniSettings settings;
      Installation::Write("Setting/Communication.ini", "");
      ASSERT_TRUE(settings.WriteSiteBlock(&site, GetCommSettingsFile()));
    }
    ResetDataSideForTest();
    CKPChildFrame* frame = NewFrame();
    frame->StartAutoConnect();
    frame->StartAutoConnect();  // once per process
    const auto posted = Take(frame->GetSafeHwnd(), WM_COMMAND);
    const auto commands = std::count_if(posted.begin(), posted.end(), [](const MSG& m) { return m.wParam == 30046; });
    EXPECT_EQ(c.timers ? 0 : 1, commands);
    EXPECT_EQ(c.timers, GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_nTimerId != 0);
    GetCommDataManager()->EnableTimers(FALSE, -1, FALSE);
    GetCommDataManager()->ReleaseAll();
  }
}

TEST_F(DataSideTest, KeyboardWizardListFollowsTheOrderFile) {
  services.formulaLoader = TRUE;
  auto* market = new MarketInfo(0x2000);
  struct Sub {
    WORD type;
    SHORT count;
    const char* name;
  } subs[] = {{0x2101, 4, "A"}, {0x2302, 3, "Excluded"}, {0x2201, 2, "B"}, {0x2401, 0, "Empty"}, {0x2501, 5, "New"}};
  market->m_nSubTypeCount = 5;
  SHORT first = 0;
  for (int i = 0; i < 5; ++i) {
    MarketSubType& s = market->m_SubTypes[i];
    s.m_wType = subs[i].type;
    s.m_nStockCount = subs[i].count;
    s.m_nFirstIndex = first;
    first = static_cast<SHORT>(first + subs[i].count);
    std::strcpy(s.m_szName, subs[i].name);
  }
  ASSERT_TRUE(AddMarketInfo(market));
  const CString file = GetPathOfType(4) + "KeyboardOrder.ini";
  const CString section = services.GetKeyboardOrderSection();
  std::filesystem::remove(std::string(file));
  WriteIniInt(section, "2201", 1, file);
  WriteIniInt(section, "2101", 2, file);

  RebuildKeyboardWizardList();
  // Listed ones by their place, then the new one; never 0x2302, never an empty sub-type.
  EXPECT_EQ((std::vector<WORD>{0x2201, 0x2101, 0x2501}), services.wizardOrder);
  EXPECT_EQ(3, ReadIniIntDefault(section, "2501", -1, file));
  EXPECT_EQ(-1, ReadIniIntDefault(section, "2302", -1, file));

  RebuildKeyboardWizardList();
  EXPECT_EQ((std::vector<WORD>{0x2201, 0x2101, 0x2501}), services.wizardOrder);
  RemoveMarketInfo(0x2000);
}

// The list made at start-up knows no market: each applied market initialisation (which tells
// the page frames that the securities became known) gives the wizard the markets' groups.
TEST_F(DataSideTest, AppliedMarketsReachTheKeyboardWizard) {
  services.formulaLoader = TRUE;
  CKPChildFrame* pFrame = NewFrame();
  ASSERT_NE(pFrame, nullptr);
  services.wizardOrder.clear();
  auto* market = new MarketInfo(0x2000);
  market->m_nSubTypeCount = 1;
  market->m_SubTypes[0].m_wType = 0x2101;
  market->m_SubTypes[0].m_nStockCount = 3;
  std::strcpy(market->m_SubTypes[0].m_szName, "A");
  ASSERT_TRUE(AddMarketInfo(market));
  pFrame->SendMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + GETMAIN_PUSH_ONLY, 0);
  EXPECT_NE(std::find(services.wizardOrder.begin(), services.wizardOrder.end(), WORD(0x2101)),
            services.wizardOrder.end());
  RemoveMarketInfo(0x2000);
}

TEST_F(DataSideTest, BeforeMarketCloseComparesWithTheSecondSession) {
  EXPECT_FALSE(IsBeforeMarketClose());  // no Shanghai market
  auto* market = new MarketInfo(0x1100);
  market->m_nSubTypeCount = 1;
  ASSERT_TRUE(AddMarketInfo(market));
  SYSTEMTIME now;
  GetLocalTime(&now);
  const SHORT minutes = static_cast<SHORT>(now.wHour * 60 + now.wMinute);
  if (minutes >= 24 * 60 - 2) GTEST_SKIP() << "too close to midnight";
  market->m_SubTypes[0].m_Periods[1].m_nClose = static_cast<SHORT>(minutes + 2);
  EXPECT_TRUE(IsBeforeMarketClose());
  market->m_SubTypes[0].m_Periods[1].m_nClose = static_cast<SHORT>(minutes);
  EXPECT_FALSE(IsBeforeMarketClose());  // strictly before
  RemoveMarketInfo(0x1100);
}

// Without other parts the program's own services read the settings of the public data.
TEST(LeastDataSideServices, SettingsComeFromThePublicData) {
  GetPublicData()->LoadOptionCatalogue();  // the display options as the program starts with them
  CDataSideServices least;
  CString value = "unchanged";
  ASSERT_TRUE(least.GetSetting(26209, value));  // 自动从本地盘读取数据
  EXPECT_EQ("1", std::string(value));
  value = "unchanged";
  EXPECT_FALSE(least.GetSetting(99999999, value));  // no such setting
  EXPECT_EQ("unchanged", std::string(value));
}

// After a manual connect the frame shows the state of every connection in the shared tip.
TEST(DataSideServices, TheConnectTipShowsInTheSharedTipWindow) {
  CDataSideServices services;
  ::SetCursorPos(310, 210);  // a tip that is not anchored follows the cursor
  services.ShowTip(CPoint(300, 200), "\xc1\xac\xbd\xd3/\xb6\xcf\xbf\xaa", "quotes: connected");  // 连接/断开
  CKPDataTip* tip = GetSharedDataTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(tip->m_strTitle)), "\xc1\xac\xbd\xd3/\xb6\xcf\xbf\xaa");
  EXPECT_EQ(std::string(static_cast<LPCSTR>(tip->m_strText)), "quotes: connected");
  HideDataTip();
}

}  // namespace
}  // namespace frametest
