// The connection manager against the stand-in library whose answers the test sets (the
// program's "Commora.dll" beside this test), with the timer clock moved by hand.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ConnTestUtil.h"
#include "lib/FakeCommState.h"

using namespace conntest;

namespace {

class ManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearSettings();
    lib_ = LoadLibrary("Commora.dll");
    ASSERT_NE(nullptr, lib_);
    auto getState = reinterpret_cast<FakeCommState* (*)()>(GetProcAddress(lib_, "FakeCommGetState"));
    ASSERT_NE(nullptr, getState) << "Commora.dll beside the test is not the stand-in";
    state_ = getState();
    *state_ = FakeCommState{};
    m_ = GetCommDataManager();
  }
  void TearDown() override {
    ResetManager();
    FreeLibrary(lib_);
  }
  // The connections of the switches, without timers.
  void Start(BOOL quotes, BOOL info = 0, BOOL futures = 0) {
    m_->m_bStartTimers = 0;
    m_->StartConnections(owner_.Hwnd(), 0, quotes, info, futures, 0, 0, 0, FALSE, nullptr);
  }
  void ThreeQuoteServers(const char* current) {
    AddServer("行情-A", 7001);
    AddServer("行情-B", 7002);
    AddServer("行情-C", 7003);
    WriteSite(MakeSite({{1, current}}));
  }
  LRESULT Notify(QEVHANDLE handle, DWORD kind, DWORD code = 0) {
    CommNotify n{};
    n.size = 24;
    n.handle = handle;
    n.kind = kind;
    n.code = code;
    return m_->OnCommNotify(&owner_.sink, 0, reinterpret_cast<LPARAM>(&n));
  }

  QScopedFakeClock clock_;
  OwnerWindow owner_;
  HMODULE lib_ = nullptr;
  FakeCommState* state_ = nullptr;
  CCommDataManager* m_ = nullptr;
};

TEST_F(ManagerTest, ConnectionsFollowTheSwitchesAndTheProfile) {
  SetKindSwitch("期货", 0);
  SetKindSwitch("外盘", 0);
  m_->m_bStartTimers = 0;
  EXPECT_EQ(4, m_->StartConnections(owner_.Hwnd(), 0, 1, 1, 1, 1, 1, 1, FALSE, nullptr));
  const struct {
    int id;
    bool present;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.present, m_->GetConnection(c.id) != nullptr) << c.id;
  }
  CommThreadData* entry = nullptr;
  EXPECT_EQ(m_->GetConnection(4), m_->GetConnectionByLoginType(LOGIN_FOREX, &entry));
  EXPECT_EQ(LOGIN_FOREX, m_->GetConnection(4)->Block().connectionCode);

  // An id that is there keeps its first entry, and no second connection is made for it; a
  // null window adds nothing.
  CommThreadData* first = m_->GetEntry(1);
  const int inits = state_->inits;
  EXPECT_EQ(1, m_->AddConnection(1, owner_.Hwnd(), LOGIN_QUOTES, nullptr));
  EXPECT_EQ(first, m_->GetEntry(1));
  EXPECT_EQ(inits, state_->inits);
  EXPECT_EQ(0, m_->AddConnection(2, nullptr, LOGIN_FUTURES, nullptr));
  EXPECT_EQ(nullptr, m_->GetEntry(2));
}

// An installation whose "Commora.dll" does not load (a damaged file beside the program): the
// manager keeps the entry but makes no connection, and its commands do nothing. The program
// folder is fixed for a process, so this test program runs the case again from a folder of
// its own, beside a file of that name that is no library.
const char kDamagedMark[] = "QUELBO_TEST_DAMAGED_COMM";

TEST(ManagerWithoutLibrary, NoConnectionIsMade) {
  if (!getenv(kDamagedMark)) {
    const std::filesystem::path folder =
        std::filesystem::path(QUELBO_BINARY_DIR) / ("damaged-comm-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "test_conn_manager";
    std::error_code ec;
    std::filesystem::create_hard_link(std::filesystem::read_symlink("/proc/self/exe"), program, ec);
    if (ec) std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), program);
    std::ofstream(folder / "libCommora.so") << "not a library";

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kDamagedMark) + "=" + folder.string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.string(), filter = "--gtest_filter=ManagerWithoutLibrary.*";
    char* argv[] = {path.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(0, posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()));
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the case in the damaged installation failed";
    EXPECT_TRUE(std::filesystem::exists(folder / "ran")) << "the case did not run in the damaged installation";
    std::filesystem::remove_all(folder);
    return;
  }
  ClearSettings();
  ASSERT_EQ(nullptr, LoadLibrary("Commora.dll"));
  QScopedFakeClock clock;
  OwnerWindow owner;
  CCommDataManager* m = GetCommDataManager();
  AddServer("行情-A", 7001);
  WriteSite(MakeSite({{1, "行情-A"}}, 1));
  m->StartConnections(owner.Hwnd(), 0, 1, 0, 0, 0, 0, 0, FALSE, nullptr);
  ASSERT_NE(nullptr, m->GetEntry(1));
  EXPECT_EQ(nullptr, m->GetConnection(1));
  Tick(clock, 3);
  m->ToggleConnection(1, nullptr);
  m->ConnectServer(1, 0, nullptr, 0);
  EXPECT_EQ("", S(m->GetStatusText()));
  EXPECT_EQ(nullptr, m->GetConnection(1));
  ResetManager();
  std::ofstream(std::filesystem::path(getenv(kDamagedMark)) / "ran") << "ran";
}

// The connections connect in the order they were made, the quotes one first: its login brings
// the first page's market list, which must not wait behind those of the other kinds.
TEST_F(ManagerTest, TimersConnectInTheOrderTheConnectionsWereMade) {
  const char* names[] = {"行情-Q", "期货-F", "资讯-I", "外汇-W", "港股-H", "外盘-O"};
  std::vector<std::pair<int, std::string>> current;
  for (int id = 1; id <= 6; ++id) {
    AddServer(names[id - 1], 7000 + id);
    current.push_back({id, names[id - 1]});
  }
  WriteSite(MakeSite(current));
  m_->m_bStartTimers = 0;
  ASSERT_EQ(6, m_->StartConnections(owner_.Hwnd(), 0, 1, 1, 1, 1, 1, 1, FALSE, nullptr));
  m_->EnableTimers(TRUE, -1, FALSE);
  Tick(clock_);
  std::vector<int> ports;
  for (int i = 0; i < state_->connects; ++i) ports.push_back(state_->log[i].port);
  EXPECT_EQ((std::vector<int>{7001, 7003, 7002, 7004, 7005, 7006}), ports);
}

TEST_F(ManagerTest, TimerRotatesThroughTheKindAndKeepsTheLinkAlive) {
  ThreeQuoteServers("行情-C");
  Start(1);
  CCommConnection* c = m_->GetConnection(1);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(Gbk("行情-C"), S(c->GetServerName()));
  EXPECT_EQ(7003, c->Block().port);
  EXPECT_TRUE(m_->IsFirstAttempt(1));
  m_->EnableTimers(TRUE, -1, FALSE);

  // No link: the server after the current one, the last wrapping to the first.
  Tick(clock_);
  ASSERT_EQ(1, state_->connects);
  EXPECT_EQ(Gbk("行情-A"), state_->Last().server);
  EXPECT_EQ(7001, state_->Last().port);
  EXPECT_EQ(8, state_->Last().flags);
  EXPECT_EQ(Gbk("行情-A"), S(CurrentServer(1)));
  EXPECT_FALSE(m_->IsFirstAttempt(1));

  // Up: the idle call every 11 ticks.
  Tick(clock_, 10);
  EXPECT_EQ(0, state_->idleCalls);
  Tick(clock_);
  EXPECT_EQ(1, state_->idleCalls);
  EXPECT_EQ(1, GetMarketConnected(1));
  Tick(clock_, 11);
  EXPECT_EQ(2, state_->idleCalls);

  // A failed idle call: disconnected and reconnected in the same tick, to the next server.
  state_->idleResult = 0;
  Tick(clock_, 10);
  EXPECT_EQ(0, state_->disconnects);
  Tick(clock_);
  EXPECT_EQ(3, state_->idleCalls);
  EXPECT_EQ(1, state_->disconnects);
  ASSERT_EQ(2, state_->connects);
  EXPECT_EQ(Gbk("行情-B"), state_->Last().server);
  EXPECT_EQ(Gbk("行情-B"), S(CurrentServer(1)));
  EXPECT_EQ(0, GetMarketConnected(1));

  // While the library is still opening the link, the timer leaves it alone.
  state_->status = COMM_STATE_CONNECTING;
  Tick(clock_, 30);
  EXPECT_EQ(2, state_->connects);
  EXPECT_EQ(3, state_->idleCalls);
}

TEST_F(ManagerTest, AutomaticStartTakesTheCurrentOrARandomServer) {
  for (BYTE random : {0, 1}) {
    SCOPED_TRACE(random);
    ClearSettings();
    *state_ = FakeCommState{};
    ThreeQuoteServers("行情-C");
    SiteBlock site = MakeSite({{1, "行情-C"}}, 1);
    site.bRandomServer[0] = random;
    WriteSite(site);
    Start(1);
    m_->EnableTimers(TRUE, -1, FALSE);

    Tick(clock_);
    ASSERT_EQ(1, state_->connects);
    std::string first = state_->Last().server;
    if (!random) {
      EXPECT_EQ(Gbk("行情-C"), first);
    }
    EXPECT_EQ(first, S(CurrentServer(1)));

    // The link drops: after the countdown of 3 the next server after the one taken.
    state_->current = nullptr;
    Tick(clock_, 3);
    EXPECT_EQ(1, state_->connects);
    Tick(clock_);
    ASSERT_EQ(2, state_->connects);
    const std::string order[] = {Gbk("行情-A"), Gbk("行情-B"), Gbk("行情-C")};
    int at = static_cast<int>(std::find(order, order + 3, first) - order);
    EXPECT_EQ(order[(at + 1) % 3], state_->Last().server);
    ResetManager();
  }
}

TEST_F(ManagerTest, NoticesGoToTheHandlerOfTheirConnection) {
  AddServer("行情-A", 7001);
  AddServer("资讯-I", 7010);
  WriteSite(MakeSite({{1, "行情-A"}, {3, "资讯-I"}}));
  Start(1, 1);
  m_->ConnectServer(1, 0, nullptr, 0);
  QEVHANDLE quotes = m_->GetConnection(1)->GetHandle();
  m_->ConnectServer(3, 0, nullptr, 0);
  QEVHANDLE info = m_->GetConnection(3)->GetHandle();
  ASSERT_TRUE(quotes && info && quotes != info);

  owner_.sink.result = 5;
  EXPECT_EQ(5, Notify(quotes, COMM_CONNECTED));
  EXPECT_EQ(1, GetMarketConnected(1));
  EXPECT_EQ(5, Notify(info, COMM_RECEIVED));
  ASSERT_EQ(2u, owner_.sink.seen.size());
  EXPECT_FALSE(owner_.sink.seen[0].info);
  EXPECT_TRUE(owner_.sink.seen[1].info);

  // An unknown handle reaches both handlers.
  owner_.sink.seen.clear();
  int stranger = 0;
  EXPECT_EQ(0, Notify(&stranger, COMM_CONNECTED));
  ASSERT_EQ(2u, owner_.sink.seen.size());
  EXPECT_FALSE(owner_.sink.seen[0].info);
  EXPECT_TRUE(owner_.sink.seen[1].info);

  // A link lost by itself gives its handle back; one closed by the program keeps it.
  Notify(info, COMM_DISCONNECTED, 0);
  EXPECT_EQ(0, state_->releases);
  EXPECT_EQ(info, m_->GetConnection(3)->GetHandle());
  Notify(quotes, COMM_DISCONNECTED, 1);
  EXPECT_EQ(1, state_->releases);
  EXPECT_EQ(nullptr, m_->GetConnection(1)->GetHandle());

  // No sink, no notice; requests act only on this manager's connections.
  CommNotify n{};
  n.handle = info;
  n.kind = COMM_CONNECTED;
  EXPECT_EQ(0, m_->OnCommNotify(nullptr, 0, reinterpret_cast<LPARAM>(&n)));
  EXPECT_EQ(0, m_->OnCommNotify(&owner_.sink, 0, 0));
  EXPECT_EQ(1, m_->OnCommNotify(&owner_.sink, COMM_REQUEST_IS_CONNECTED, reinterpret_cast<LPARAM>(m_->GetConnection(3))));
  EXPECT_EQ(0, m_->OnCommNotify(&owner_.sink, COMM_REQUEST_IS_CONNECTED, reinterpret_cast<LPARAM>(&stranger)));

  // Notices from another thread are dropped.
  owner_.sink.seen.clear();
  LRESULT fromThread = -1;
  std::thread([&] { fromThread = m_->OnCommNotify(&owner_.sink, 0, reinterpret_cast<LPARAM>(&n)); }).join();
  EXPECT_EQ(0, fromThread);
  EXPECT_TRUE(owner_.sink.seen.empty());
}

TEST_F(ManagerTest, ConnectionsAreFoundByHandleStateAndServedMarkets) {
  AddServer("行情-A", 7001);
  AddServer("港股-H", 7005);
  WriteSite(MakeSite({{1, "行情-A"}, {5, "港股-H"}}));
  m_->m_bStartTimers = 0;
  m_->StartConnections(owner_.Hwnd(), 0, 1, 0, 0, 0, 1, 0, FALSE, nullptr);
  m_->ConnectServer(1, 0, nullptr, 0);
  CCommConnection* quotes = m_->GetConnection(1);
  CCommConnection* hk = m_->GetConnection(5);

  int id = 0;
  EXPECT_EQ(quotes, m_->FindConnectionByHandle(quotes->GetHandle(), &id));
  EXPECT_EQ(1, id);
  EXPECT_EQ(nullptr, m_->FindConnectionByHandle(nullptr, &id));
  EXPECT_EQ(-1, id);

  // Hong Kong is down: served by the quotes connection only once its login names the market.
  CommThreadData* entry = nullptr;
  EXPECT_EQ(nullptr, m_->FindLiveConnection(5, &entry));
  m_->GetEntry(1)->m_wServedMarkets = 0x02;
  EXPECT_EQ(quotes, m_->FindLiveConnection(5, &entry));
  EXPECT_FALSE(CCommDataManager::IsEntryOfId(entry, 5));
  EXPECT_EQ(quotes, m_->FindLiveConnection(1, &entry));
  EXPECT_TRUE(CCommDataManager::IsEntryOfId(entry, 1));

  // The one without a handle is the one still to start, once.
  EXPECT_EQ(5, m_->TakeUnstartedConnection());
  EXPECT_EQ(-1, m_->TakeUnstartedConnection());
  EXPECT_NE(nullptr, hk);

  SetMarketConnected(1, 1);
  int unconnected = 0;
  EXPECT_EQ(1, m_->GetConnectedCount(&unconnected));
  EXPECT_EQ(1, unconnected);

  const struct {
    int id;
    int flags;
    BOOL served;
  } bits[] = {{1, 0x01, TRUE}, {5, 0x02, TRUE}, {6, 0x04, TRUE}, {2, 0x08, TRUE},
              {4, 0x10, TRUE}, {3, 0xFF, FALSE}, {2, 0x17, FALSE}, {9, 0xFF, FALSE}};
  for (const auto& b : bits) EXPECT_EQ(b.served, IsMarketServed(b.id, b.flags)) << b.id;
}

TEST_F(ManagerTest, NewLoginValuesAreStoredOnceTheLinkAnswers) {
  AddServer("行情-A", 7001);
  WriteSite(MakeSite({{1, "行情-A"}}));
  Start(1);
  CCommConnection* c = m_->GetConnection(1);
  ServerOverride values{};
  strcpy(values.szAddress, "10.0.0.9");
  values.wPort = 9009;
  m_->ReconnectWithServer(c, &values);
  EXPECT_EQ(kSaveRecordMark, c->Block().saveMark);
  EXPECT_STREQ("10.0.0.9", state_->Last().address);
  EXPECT_STREQ("u", state_->Last().user);  // an empty override keeps the user

  auto stored = [] {
    ServerRecord record{};
    CIniSettings settings;
    settings.ReadServerRecord(Gbk("行情-A").c_str(), &record, 1, SettingsFile());
    WORD port = record.wPort;
    return std::string(record.szAddress) + ":" + std::to_string(port);
  };
  Notify(c->GetHandle(), COMM_CONNECTED);
  EXPECT_EQ("10.0.0.9:9009", stored());
  EXPECT_EQ(0, c->Block().saveMark);

  AddServer("行情-A", 7001);
  Notify(c->GetHandle(), COMM_RECEIVED);
  EXPECT_EQ("127.0.0.1:7001", stored());
}

TEST_F(ManagerTest, StatusTextAndConnectionsMenu) {
  ThreeQuoteServers("行情-A");
  AddServer("期货-F", 7020);
  WriteSite(MakeSite({{1, "行情-A"}, {2, "期货-F"}}));
  Start(1, 0, 1);
  m_->ConnectServer(1, 0, nullptr, 0);
  m_->GetConnection(1)->Block().statusNumber = 7;
  m_->GetEntry(2)->m_strStatusText = Gbk("正在登录").c_str();

  std::string status = S(m_->GetStatusText());
  EXPECT_NE(std::string::npos, status.find(Gbk("行情-A：连接 7")));
  EXPECT_NE(std::string::npos, status.find(Gbk("期货-F：正在登录")));
  EXPECT_NE(std::string::npos, status.find("\r\n"));

  CommMenu menu;
  EXPECT_EQ(1, m_->BuildConnectionsMenu(menu, TRUE));
  auto item = [&](UINT command) -> const CommMenuItem* {
    for (const auto& i : menu)
      if (i.nCommand == command) return &i;
    return nullptr;
  };
  // One server: a plain item, the action word before the name, the id as command.
  ASSERT_NE(nullptr, item(2));
  EXPECT_EQ(Gbk("连接期货-F"), S(item(2)->strText));
  // Several: a popup named by the server and its state, one item per server.
  const CommMenuItem* quotes = nullptr;
  for (const auto& i : menu)
    if (i.nFlags & CommMenuItem::ITEM_POPUP) quotes = &i;
  ASSERT_NE(nullptr, quotes);
  EXPECT_EQ(Gbk("行情-A 已连接"), S(quotes->strText));
  const struct {
    UINT command;
    const char* text;
    bool checked;
  } servers[] = {{0x1001, "断开行情-A", true}, {0x1011, "行情-B", false}, {0x1021, "行情-C", false}};
  ASSERT_EQ(3u, quotes->submenu.size());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(servers[i].command, quotes->submenu[i].nCommand);
    EXPECT_EQ(Gbk(servers[i].text), S(quotes->submenu[i].strText));
    EXPECT_EQ(servers[i].checked, (quotes->submenu[i].nFlags & CommMenuItem::ITEM_CHECKED) != 0);
  }
  // The fixed items: no "disconnect all" with a single connection up.
  ASSERT_EQ(5u, menu.size());
  EXPECT_EQ(CommMenuItem::ITEM_SEPARATOR, menu[2].nFlags);
  EXPECT_EQ(nullptr, item(COMM_MENU_DISCONNECT_ALL));
  EXPECT_EQ(Gbk("通讯设置..."), S(item(COMM_MENU_SETTINGS)->strText));
  EXPECT_EQ(Gbk("全部重新连接..."), S(item(COMM_MENU_RECONNECT_ALL)->strText));
}

TEST_F(ManagerTest, MenuCommandsChooseServersByTheirWholeName) {
  AddServer("行情-A", 7001);
  AddServer("行情-AB", 7002);
  WriteSite(MakeSite({{1, "行情-A"}}));
  Start(1);
  m_->ConnectServer(1, 0, nullptr, 0);
  ASSERT_EQ(1, state_->connects);

  // "行情-AB" contains the current name but is another server: switch to it and connect.
  EXPECT_TRUE(m_->OnConnectionsMenuCommand(0x1011, Gbk("行情-AB").c_str()));
  ASSERT_EQ(2, state_->connects);
  EXPECT_EQ(Gbk("行情-AB"), state_->Last().server);
  EXPECT_EQ(7002, state_->Last().port);
  EXPECT_EQ(Gbk("行情-AB"), S(CurrentServer(1)));

  // The checked item of the server in use disconnects it.
  int disconnects = state_->disconnects;
  EXPECT_TRUE(m_->OnConnectionsMenuCommand(0x1011, Gbk("断开行情-AB").c_str()));
  EXPECT_EQ(disconnects + 1, state_->disconnects);
  EXPECT_EQ(2, state_->connects);
  EXPECT_EQ(nullptr, m_->GetConnection(1)->GetHandle());

  // Disconnect all stops the timers too; reconnect all is the page frame's.
  m_->ConnectServer(1, 0, nullptr, 0);
  m_->EnableTimers(TRUE, -1, FALSE);
  EXPECT_TRUE(m_->OnConnectionsMenuCommand(COMM_MENU_DISCONNECT_ALL, ""));
  EXPECT_EQ(nullptr, m_->GetConnection(1)->GetHandle());
  EXPECT_EQ(0u, m_->GetEntry(1)->m_nTimerId);
  EXPECT_FALSE(m_->OnConnectionsMenuCommand(COMM_MENU_RECONNECT_ALL, ""));
}

TEST_F(ManagerTest, ConnectionsPopupMenuAndItsCommands) {
  AddServer("行情-A", 7001);
  AddServer("行情-AB", 7002);
  WriteSite(MakeSite({{1, "行情-A"}}));
  Start(1);
  m_->ConnectServer(1, 0, nullptr, 0);
  HMENU menu = nullptr;
  EXPECT_EQ(1, m_->BuildConnectionsMenu(&menu, TRUE));
  ASSERT_NE(nullptr, menu);
  ASSERT_EQ(4, GetMenuItemCount(menu));  // the kind's popup, separator, settings, reconnect all
  char text[128] = {};
  GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_EQ(Gbk("行情-A 已连接"), text);
  HMENU servers = GetSubMenu(menu, 0);
  ASSERT_EQ(2, GetMenuItemCount(servers));
  EXPECT_EQ(0x1001u, GetMenuItemID(servers, 0));
  EXPECT_TRUE(GetMenuState(servers, 0x1001, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(servers, 0x1011, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(MF_SEPARATOR, GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(static_cast<UINT>(COMM_MENU_SETTINGS), GetMenuItemID(menu, 2));

  // The chosen item's own text names the server.
  EXPECT_TRUE(m_->OnConnectionsMenuCommand(0x1011, menu));
  EXPECT_EQ(Gbk("行情-AB"), state_->Last().server);
  DestroyMenu(menu);
}

TEST_F(ManagerTest, SettingsCommandOpensTheLibraryWindowOfTheMainConnection) {
  AddServer("行情-A", 7001);
  AddServer("期货-F", 7020);
  SiteBlock site = MakeSite({{1, "行情-A"}, {2, "期货-F"}});
  site.bMainMarket[0] = 0;
  site.bMainMarket[1] = 2;
  WriteSite(site);
  Start(1, 0, 1);
  EXPECT_TRUE(m_->OnConnectionsMenuCommand(COMM_MENU_SETTINGS, ""));
  EXPECT_EQ(1, state_->optionCalls);
  EXPECT_EQ(2, state_->optionFlags);
  EXPECT_EQ(&m_->GetConnection(2)->Block(), state_->optionBlock);
  EXPECT_EQ(Gbk("期货-F"), state_->optionCaption);
  EXPECT_EQ(owner_.Hwnd(), state_->optionWindow);
}

TEST_F(ManagerTest, ReleaseAllFinishesClosesTheLibraryDefers) {
  AddServer("行情-A", 7001);
  WriteSite(MakeSite({{1, "行情-A"}}));
  Start(1);
  CCommConnection* c = m_->GetConnection(1);
  c->SetExtraData("abc", 3, 0);
  m_->ConnectServer(1, 0, nullptr, 0);
  EXPECT_EQ(3, state_->Last().extraLength);
  state_->disconnectResult = 1;  // as from inside a notice of the connection
  std::filesystem::remove(Installation::Path("Setting/runlog.dat"));
  m_->ReleaseAll();
  EXPECT_EQ(nullptr, m_->GetEntry(1));
  EXPECT_EQ(1, state_->disconnects);
  EXPECT_EQ(1, state_->releases);  // the deferred close is handed back at once
  EXPECT_NE(std::string::npos, Installation::Read("Setting/runlog.dat").find(Gbk("行情-A")));
}

}  // namespace
