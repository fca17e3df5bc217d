// The data side's one-time start-up, the automatic login and the keyboard wizard's list.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "FrameTestUtil.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FunctionLibrary.h"
#include "formula/values/ColorItem.h"
#include "formula/values/ExpValue.h"
#include "controls/buttons/KPDataTip.h"
#include "controls/periphery/QevSystemTray.h"
#include "tools/common/FormulaDllLoader.h"
#include "frames/FormulaShell.h"
#include "app/startup/app/StartupTrace.h"
#include "app/views/StatusWnd.h"
#include "core/securities/MarketInfo.h"
#include "grid/ColumnCatalogue.h"
#include "core/base/Paths.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/download/InstallDownloadedFile.h"
#include "datastore/files/FinanceStatmentFile.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/files/SaveAfterCloseData.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/KeyboardWizard.h"
#include "frames/LocalDataInterface.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "core/connections/DataWindowRegistry.h"
#include "platform/win/TimerClock.h"

namespace frametest {

namespace {

class DataSideTest : public PageProgram {
 protected:
  QScopedFakeClock clock_;
};

// The keyboard wizard of the formula component, as the user sees it: a market whose groups of
// securities the wizard lists, and the codes the wizard shows for a typed text.
class KeyboardWizardTest : public DataSideTest {
 protected:
  struct Group {
    WORD type;
    SHORT count;
  };
  // Market 0x2000 with the groups in this order; the securities of a group have the codes
  // "<type><n>" and the initials "ZZQ", so that "ZZQ" finds them all.
  void AddMarket(std::initializer_list<Group> groups) {
    auto* market = new MarketInfo(0x2000);
    int total = 0;
    for (const Group& g : groups) total += g.count;
    market->SetStockCount(total);
    market->m_nSubTypeCount = static_cast<SHORT>(groups.size());
    SHORT first = 0;
    int i = 0;
    for (const Group& g : groups) {
      MarketSubType& sub = market->m_SubTypes[i++];
      sub.m_wType = g.type;
      sub.m_nStockCount = g.count;
      sub.m_nFirstIndex = first;
      std::snprintf(sub.m_szName, sizeof sub.m_szName, "%X", g.type);
      for (SHORT n = 0; n < g.count; ++n) {
        StockRecord* r = market->GetStockAt(first + n);
        r->m_Key.m_wMarketType = g.type;
        char code[16];
        std::snprintf(code, sizeof code, "%04X%d", g.type, n);
        std::memcpy(r->m_Key.m_szCode, code, 6);
        std::strncpy(r->m_szName, code, sizeof r->m_szName);
        std::strncpy(r->m_szPinyin, "ZZQ", sizeof r->m_szPinyin);
      }
      first = static_cast<SHORT>(first + g.count);
    }
    ASSERT_TRUE(AddMarketInfo(market));
  }
  void TearDown() override {
    if (owner.GetSafeHwnd()) owner.DestroyWindow();
    RemoveMarketInfo(0x2000);
    DataSideTest::TearDown();
  }
  // The groups of the rows the wizard shows for "ZZQ", in the order shown (each group once).
  std::vector<std::string> WizardGroups() {
    if (!owner.GetSafeHwnd()) {
      EXPECT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CRect(100, 100, 400, 300), nullptr, 0));
    }
    MSG msg{};
    msg.hwnd = owner.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = 'Z';
    CWnd* pWizard = ShowKeyboardWizardForKey(&owner, &msg);
    EXPECT_NE(nullptr, pWizard) << "the formula component's wizard opens";
    if (!pWizard) return {};
    const HWND wizard = pWizard->GetSafeHwnd();
    PumpUntilIdle();
    for (char c : std::string("ZQ")) {
      ::SendMessage(::GetDlgItem(wizard, 1001), WM_CHAR, static_cast<BYTE>(c), 0);
      PumpUntilIdle();
    }
    std::vector<std::string> groups;
    const HWND list = ::GetDlgItem(wizard, 1002);
    const int n = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char row[128] = {};
      ::SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row));
      const std::string group = std::string(row).substr(0, 4);
      if (groups.empty() || groups.back() != group) groups.push_back(group);
    }
    ::SendMessage(wizard, WM_CLOSE, 0, 0);
    PumpUntilIdle();
    return groups;
  }

  CWnd owner;
};

// The first page frame starts the data side: each step, in order, is noted in the start-up
// trace of the run log; a second frame starts nothing. The case runs in a process of its own (a
// fresh start of this program), which ends with the number of failed checks.
void StartTheDataSideTwice() {
  int failures = 0;
  auto check = [&failures](bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %s\n", what.c_str());
    ++failures;
  };
  // The steps written to the run log since the last look.
  size_t logRead = 0;
  auto steps = [&logRead] {
    FlushStartupTrace();
    std::vector<std::string> out;
    const std::string text = Installation::Read("Setting/runlog.dat");
    std::istringstream log(text.substr(std::min(logRead, text.size())));
    logRead = text.size();
    const std::string mark = "start-up: data side: ";
    for (std::string line; std::getline(log, line);) {
      const size_t at = line.find(mark);
      if (at != std::string::npos) out.push_back(line.substr(at + mark.size(), line.find(':', at + mark.size()) - at - mark.size()));
    }
    return out;
  };
  std::filesystem::remove(Installation::Path("Setting/runlog.dat"));
  auto* app = new CWinApp("StartUp");
  auto* main = new RelayMainFrame;
  check(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)), "main window");
  app->m_pMainWnd = main;
  // The status window hosts the news ticker.
  CStatusWnd status;
  check(status.Create(main, 1001, CRect(0, 0, 600, 20)), "status window");
  g_pStatusWnd = &status;
  const int registered = GetDataWindowCount();

  auto* first = new CKPChildFrame;
  check(first->Create(nullptr, "Page", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), main), "frame");
  const std::vector<std::string> expected = {"reserved markets", "picture lists",
                                             "chart colour scheme", "local data connection", "connections",
                                             "market files", "blocks", "former names",
                                             "market initialisation files", "column catalogue",
                                             "finance and ex-rights", "negative index", "news ticker", "watch list"};
  const std::vector<std::string> done = steps();
  std::string seen;
  for (const std::string& step : done) seen += step + "; ";
  check(done == expected, "the start-up steps in order: " + seen);
  // The public pictures are loaded: the status window's connection pictures reach 104.
  CImageList* pictures = GetPublicData()->m_pPictureList;
  check(pictures && pictures->GetImageCount() > 104, "the public pictures");
  check(!GetColumnCatalogue().empty(), "the column catalogue");
  // The connection objects exist, none with its watch timer running.
  const CommThreadData* quotes = GetCommDataManager()->GetEntry(CONNECTION_QUOTES);
  check(quotes && quotes->m_nTimerId == 0, "the quotes connection without its timer");
  check(GetLocalDataHandle() != nullptr, "the local data connection");
  // The ticker sits in the status window and receives every answer.
  CWnd* ticker = GetNewsTickerWindow();
  check(ticker && ::IsWindow(ticker->GetSafeHwnd()) && ::GetParent(ticker->GetSafeHwnd()) == status.GetSafeHwnd(),
        "the news ticker in the status window");
  check(GetDataWindowCount() == registered + 1, "the ticker in the data-window registry");

  auto* second = new CKPChildFrame;
  check(second->Create(nullptr, "Page", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), main),
        "second frame");
  check(steps().empty(), "a second frame starts nothing");
  check(GetDataWindowCount() == registered + 1, "one ticker");
  std::exit(failures);
}

TEST(DataSideStartUp, TheFirstFrameStartsEverythingOnceInOrder) {
  ::setenv("QUELBO_LOG_LEVEL", "debug", 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartTheDataSideTwice(), ::testing::ExitedWithCode(0), "");
  ::unsetenv("QUELBO_LOG_LEVEL");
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
  // The handle slot is the data side's own.
  CLocalDataInterface local;
  ASSERT_EQ(1, local.Connect(&block));
  EXPECT_NE(nullptr, GetLocalDataHandle());
  EXPECT_EQ(GetLocalDataHandle(), *block.handleSlot);
  EXPECT_EQ(1, local.Disconnect(*block.handleSlot));
  *block.handleSlot = nullptr;
}

// The main frame's close releases the data side: the formula component's windows and the news
// ticker go, with the column catalogue, the tray icon and the local data connection; the first
// page frame after it starts the data side again, as a next main window needs.
TEST_F(DataSideTest, TheCloseReleasesTheDataSideAndTheNextFrameStartsItAgain) {
  StatusWindow();  // the start-up docks the news ticker in it
  CKPChildFrame* frame = NewFrame();
  ASSERT_NE(nullptr, GetNewsTickerWindow());
  const HWND ticker = GetNewsTickerWindow()->GetSafeHwnd();
  ASSERT_TRUE(::IsWindow(ticker));
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  ASSERT_TRUE(loader.Load()) << "the formula component's library";
  loader.OpenCompile(main->GetSafeHwnd(), nullptr, reinterpret_cast<void*>(2));
  frame->OnMainCommand(30006);
  const HWND formula = ::FindWindow(nullptr, "\xB9\xAB\xCA\xBD\xB9\xDC\xC0\xED");  // 公式管理
  ASSERT_NE(nullptr, formula) << "the formula manager";
  ASSERT_FALSE(GetColumnCatalogue().empty());
  ASSERT_NE(nullptr, GetLocalDataHandle());

  frame->DestroyWindow();
  frames.clear();
  ReleaseDataSide();
  EXPECT_FALSE(::IsWindow(formula)) << "the formula component's window is gone";
  EXPECT_FALSE(::IsWindow(ticker)) << "the news ticker is gone";
  EXPECT_EQ(nullptr, GetNewsTickerWindow());
  EXPECT_TRUE(GetColumnCatalogue().empty());
  EXPECT_TRUE(QTrayIcons().empty());
  EXPECT_EQ(nullptr, GetLocalDataInterface());
  EXPECT_EQ(nullptr, GetLocalDataHandle());

  NewFrame();
  EXPECT_NE(nullptr, GetLocalDataHandle()) << "the local data connection again";
  EXPECT_FALSE(GetColumnCatalogue().empty());
  ASSERT_NE(nullptr, GetNewsTickerWindow()) << "a news ticker again";
  EXPECT_TRUE(::IsWindow(GetNewsTickerWindow()->GetSafeHwnd()));
}

// The automatic login starts the connections' timers, else the login command is posted once;
// it runs once for the main window, so each case runs in a process of its own.
TEST_F(DataSideTest, AutomaticLoginOrTheLoginCommand) {
  struct Case {
    const char* name;
    int site;  // -1: no settings file at all
    bool timers;
  } cases[] = {{"on", 1, true}, {"off", 0, false}, {"unreadable", -1, false}};
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [this, &c] {
      int failures = 0;
      auto check = [&failures](bool ok, const char* what) {
        if (ok) return;
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
      };
      for (const char* f : {"Setting/Communication.ini", "Setting/Communication_Default.ini"})
        std::filesystem::remove(Installation::Path(f));
      if (c.site >= 0) {
        SiteBlock site{};
        site.bAutoConnect = static_cast<BYTE>(c.site);
        site.bMainMarket[0] = 1;
        CIniSettings settings;
        Installation::Write("Setting/Communication.ini", "");
        check(settings.WriteSiteBlock(&site, GetCommSettingsFile()), "the site block written");
      }
      CKPChildFrame* frame = NewFrame();
      frame->StartAutoConnect();
      frame->StartAutoConnect();  // once for the main window
      const auto posted = Take(frame->GetSafeHwnd(), WM_COMMAND);
      const auto commands = std::count_if(posted.begin(), posted.end(), [](const MSG& m) { return m.wParam == 30046; });
      check(commands == (c.timers ? 0 : 1), "the login command posted once without the automatic login");
      check(c.timers == (GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_nTimerId != 0),
            "the timers run with the automatic login only");
      GetCommDataManager()->EnableTimers(FALSE, -1, FALSE);
      GetCommDataManager()->ReleaseAll();
      std::exit(failures);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  }
}

// The wizard lists the groups by their places in KeyboardOrder.ini, then a new group, which
// takes the next place in the file; never 0x2302, never an empty group.
TEST_F(KeyboardWizardTest, TheListFollowsTheOrderFile) {
  ASSERT_TRUE(GetDataSideServices().HasFormulaLoader()) << "the formula component loads";
  AddMarket({{0x2101, 4}, {0x2302, 3}, {0x2201, 2}, {0x2401, 0}, {0x2501, 5}});
  const CString file = GetPathOfType(4) + "KeyboardOrder.ini";
  const CString section = GetDataSideServices().GetKeyboardOrderSection();
  std::filesystem::remove(std::string(file));
  WriteIniInt(section, "2201", 1, file);
  WriteIniInt(section, "2101", 2, file);

  RebuildKeyboardWizardList();
  EXPECT_EQ((std::vector<std::string>{"2201", "2101", "2501"}), WizardGroups());
  EXPECT_EQ(3, ReadIniIntDefault(section, "2501", -1, file));
  EXPECT_EQ(-1, ReadIniIntDefault(section, "2302", -1, file));

  RebuildKeyboardWizardList();
  EXPECT_EQ((std::vector<std::string>{"2201", "2101", "2501"}), WizardGroups()) << "kept at its place";
}

// The list made at start-up knows no market: each applied market initialisation (which tells
// the page frames that the securities became known) gives the wizard the markets' groups.
TEST_F(KeyboardWizardTest, AppliedMarketsReachTheKeyboardWizard) {
  CKPChildFrame* pFrame = NewFrame();
  ASSERT_NE(pFrame, nullptr);
  AddMarket({{0x2101, 3}});
  EXPECT_TRUE(WizardGroups().empty()) << "not yet announced";
  pFrame->SendMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + GETMAIN_PUSH_ONLY, 0);
  EXPECT_EQ(std::vector<std::string>{"2101"}, WizardGroups());
}

// A block made, renamed or deleted (the block windows' "DOWNLOAD_KP_MESSAGE" 2) gives the wizard
// its list again, as the former names downloaded anew (4) do; other download messages do not.
TEST_F(KeyboardWizardTest, ABlockChangeGivesTheWizardItsListAgain) {
  CKPChildFrame* pFrame = NewFrame();
  ASSERT_NE(pFrame, nullptr);
  AddMarket({{0x2101, 3}});
  EXPECT_EQ(0, pFrame->SendMessage(g_nMsgDownloadKP, 7, 0));
  EXPECT_TRUE(WizardGroups().empty()) << "not yet listed";
  RebuildKeyboardWizardList();
  ASSERT_EQ(std::vector<std::string>{"2101"}, WizardGroups());
  for (WPARAM wParam : {WPARAM(2), WPARAM(4)}) {
    // A group the wizard has not been given yet.
    RemoveMarketInfo(0x2000);
    AddMarket({{0x2101, 3}, {0x2201, 2}});
    EXPECT_EQ(0, pFrame->SendMessage(g_nMsgDownloadKP, wParam, 0));
    std::vector<std::string> groups = WizardGroups();
    std::sort(groups.begin(), groups.end());  // their order is the order file's
    EXPECT_EQ((std::vector<std::string>{"2101", "2201"}), groups) << wParam;
    RemoveMarketInfo(0x2000);
    AddMarket({{0x2101, 3}});
    RebuildKeyboardWizardList();
  }
}

// Finance statements that came down as the settings folder's "hisfinance.dat": the file lands
// there, the page frame gives the finance installation's job ("DOWNLOAD_KP_MESSAGE" 6) and its
// install thread sorts the statements into the securities' files and shows the log.
TEST_F(DataSideTest, DownloadedFinanceStatementsAreInstalledByThePageFrame) {
  CKPChildFrame* pFrame = NewFrame();
  ASSERT_NE(pFrame, nullptr);
  main->MDIActivate(pFrame);
  const auto* pJob = reinterpret_cast<const InstallJob*>(
      pFrame->SendMessage(g_nMsgDownloadKP, 6, reinterpret_cast<LPARAM>(pFrame->GetSafeHwnd())));
  ASSERT_NE(pJob, nullptr);
  EXPECT_EQ(WORD(INSTALL_JOB_FILE | INSTALL_JOB_FINANCE), pJob->m_wFlags);
  EXPECT_EQ(pFrame->GetSafeHwnd(), pJob->m_hWnd);
  EXPECT_EQ(std::string(GetPathOfType(PATH_SETTING) + "hisfinance.dat"), std::string(pJob->m_strPath));

  // The program's paths are written with backslashes.
  auto onDisk = [](CString path) {
    path.Replace('\\', '/');
    return std::string(path);
  };
  const std::string statements = onDisk(GetPathOfType(PATH_FINANCIAL) + "600177.dat");
  std::filesystem::remove(statements);
  // The packed file: type, 0, version, 0, then one 486-byte statement of 600177.
  std::string packed(16 + STATEMENT_RECORD_SIZE, '\0');
  const INT32 head[4] = {STATEMENT_PACKED_TYPE, 0, STATEMENT_PACKED_VERSION, 0};
  std::memcpy(packed.data(), head, sizeof head);
  StatementRecord record{};
  std::memcpy(record.m_szCode, "600177", 6);
  record.m_dwReportKey = 20240331;
  record.m_nStamp = 5;
  record.m_fValues[0] = 1.5f;  // a statement of zeros says nothing and is not kept
  std::memcpy(packed.data() + 16, &record, sizeof record);
  // The file answer (0x0505): its path at 224, the data's length at 416, the data from 420.
  std::string answer(420, '\0');
  const WORD type = 0x0505;
  std::memcpy(answer.data(), &type, 2);
  std::memcpy(answer.data() + 224, "hisfinance.dat", 14);
  const INT32 length = INT32(packed.size());
  std::memcpy(answer.data() + 416, &length, 4);
  answer += packed;
  ASSERT_TRUE(InstallDownloadedFile(reinterpret_cast<const BYTE*>(answer.data()), int(answer.size())));
  // The thread reports to the frame synchronously: the frame's messages are handled meanwhile.
  for (int i = 0; i < 1000 && IsInstallThreadRunning(); ++i) {
    Drain();
    ::Sleep(10);
  }
  ASSERT_FALSE(IsInstallThreadRunning());
  WaitForInstallThread();
  Drain();
  EXPECT_TRUE(std::filesystem::exists(onDisk(GetPathOfType(PATH_SETTING) + "hisfinance.dat")));
  EXPECT_EQ(std::uintmax_t(STATEMENT_RECORD_SIZE), std::filesystem::exists(statements)
                                                       ? std::filesystem::file_size(statements)
                                                       : 0);
  // 安装财务报表分析数据文件
  EXPECT_NE(std::string::npos,
            PromptTextAfterAWhile().find("\xB0\xB2\xD7\xB0\xB2\xC6\xCE\xF1\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE"));
}

// The data provider's after-close command keeps the K-lines it is given in the security's
// local file, only while the local data store is connected.
TEST_F(DataSideTest, AfterCloseKLinesAreKeptWhileTheLocalStoreIsConnected) {
  CKPChildFrame* frame = NewFrame();
  ASSERT_NE(nullptr, GetLocalDataHandle());
  std::vector<KLineRecord> records;
  for (int i = 0; i < 4; ++i) records.push_back(KLineRecord{DWORD(20240101 + i), i, i, i, i, i, i, i + 1, 0, 0, 0});
  AfterCloseData data{};
  data.part.m_nPeriod = 1;
  data.part.m_wDataType = KLINE_DATA_DAY;
  data.part.m_Key.Set(0x1101, "600177");
  data.records = records.data();
  data.count = int(records.size());
  CString path;
  const WORD period = 1;
  GetDataFilePath(path, &data.part.m_Key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), &period);
  // The file's length, -1 without a file.
  auto length = [&path] {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return LONGLONG(-1);
    return LONGLONG(file.GetLength());
  };
  ::DeleteFile(path);
  EXPECT_EQ(1, frame->DoProviderCommand(3089, nullptr));
  EXPECT_EQ(-1, length());
  EXPECT_EQ(1, frame->DoProviderCommand(3089, &data));
  EXPECT_EQ(LONGLONG(4 * sizeof(KLineRecord)), length());

  ::DeleteFile(path);
  frame->DestroyWindow();
  frames.clear();
  ReleaseDataSide();
  ASSERT_EQ(nullptr, GetLocalDataHandle());
  CKPChildFrame idle;
  EXPECT_EQ(1, idle.DoProviderCommand(3089, &data));
  EXPECT_EQ(-1, length()) << "nothing is kept without the local store";
}

// A chart's indicator commands hand the frame the chart's link to its formula: the formula is
// found by the link's name and the kind in the low byte of its flags (a name that ends in
// "-公式未定义" by the name before it, which the link then keeps); an unknown one does nothing.
TEST_F(DataSideTest, IndicatorCommandsFindTheFormulaOfTheChartsLink) {
  InstallFormulaLibrary();
  CExpressionMap map;
  auto* pFormula = new CExpression;
  pFormula->name = "MACD";
  pFormula->type = FormulaTech;
  pFormula->source = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);";
  ASSERT_EQ(0, pFormula->Compile());
  map.SetAt("MACD", FormulaTech, new CExpValue(pFormula));
  CExpressionMap* pSaved = GetPublicData()->m_pFormulaMaps[0];
  GetPublicData()->m_pFormulaMaps[0] = &map;
  CKPChildFrame idle;
  FormulaLink link;
  link.name = "MACD";
  link.SetFlagWord(WORD(0x1000 | FormulaTech));
  EXPECT_EQ(1, idle.DoProviderCommand(28719, &link));
  link.name = "MACD-\xB9\xAB\xCA\xBD\xCE\xB4\xB6\xA8\xD2\xE5";  // -公式未定义
  EXPECT_EQ(1, idle.DoProviderCommand(28719, &link));
  EXPECT_EQ("MACD", std::string(link.name));
  link.SetFlagWord(2);  // a condition of that name there is not
  EXPECT_EQ(0, idle.DoProviderCommand(28719, &link));
  link.SetFlagWord(FormulaTech);
  link.name = "NOSUCH";
  EXPECT_EQ(0, idle.DoProviderCommand(28719, &link));
  GetPublicData()->m_pFormulaMaps[0] = pSaved;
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

// The program's settings are the display options of the public data.
TEST(DataSideServices, SettingsComeFromThePublicData) {
  GetPublicData()->LoadOptionCatalogue();  // the display options as the program starts with them
  CDataSideServices& services = GetDataSideServices();
  CString value = "unchanged";
  ASSERT_TRUE(services.GetSetting(26209, value));  // 自动从本地盘读取数据
  EXPECT_EQ("1", std::string(value));
  value = "unchanged";
  EXPECT_FALSE(services.GetSetting(99999999, value));  // no such setting
  EXPECT_EQ("unchanged", std::string(value));
}

// The tray icon is added once (here or by an earlier connection event) on the tray object's
// window, shows the picture of each state and goes with the data side's release.
TEST(DataSideServices, TheTrayIconFollowsTheConnectionState) {
  BuildProgramSharedBlock();  // the public pictures
  CDataSideServices& services = GetDataSideServices();
  services.ShowTrayIcon(CDataSideServices::TRAY_CONNECTED);
  ASSERT_EQ(1u, QTrayIcons().size());
  const QTrayIcon added = QTrayIcons()[0];
  EXPECT_EQ(GetQevSystemTray().GetSafeHwnd(), added.window);
  EXPECT_NE(nullptr, added.icon);
  EXPECT_NE(0u, added.callbackMessage);
  services.ShowTrayIcon(CDataSideServices::TRAY_RECEIVING);
  ASSERT_EQ(1u, QTrayIcons().size());
  EXPECT_NE(added.icon, QTrayIcons()[0].icon);
  services.ShowTrayIcon(CDataSideServices::TRAY_IDLE);
  EXPECT_EQ(added.icon, QTrayIcons()[0].icon);  // idle and connected share the picture
  services.ShowTrayIcon(CDataSideServices::TRAY_MISSING);
  const HICON missing = QTrayIcons()[0].icon;
  services.ShowTrayIcon(CDataSideServices::TRAY_DISCONNECTED);
  EXPECT_NE(missing, QTrayIcons()[0].icon);
  EXPECT_NE(added.icon, QTrayIcons()[0].icon);
  // A notice of the icon brings the main window forward (answered 1).
  EXPECT_EQ(1, GetQevSystemTray().SendMessage(added.callbackMessage, 1, WM_MOUSEMOVE));
  services.RemoveTrayIcon();
  EXPECT_TRUE(QTrayIcons().empty());
  EXPECT_FALSE(::IsWindow(added.window));
}

// After a manual connect the frame shows the state of every connection in the shared tip.
TEST(DataSideServices, TheConnectTipShowsInTheSharedTipWindow) {
  CDataSideServices& services = GetDataSideServices();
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
