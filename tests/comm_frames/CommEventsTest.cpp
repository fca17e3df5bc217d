// Connection events and login answers in a page frame, with the connection manager on the
// stand-in communication library.
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/frames/FrameTestUtil.h"
#include "core/base/Paths.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/DataSide.h"
#include "frames/comm/FrameComm.h"
#include "grid/ColumnCatalogue.h"
#include "tools/common/DlgCalcProgress.h"
#include "platform/win/TimerClock.h"

namespace frametest {
namespace {

// Answers the message boxes of this thread with OK and keeps the texts they showed.
class BoxReader {
 public:
  BoxReader() {
    texts_.clear();
    hook_ = ::SetWindowsHookEx(WH_CALLWNDPROCRET, &Proc, nullptr, ::GetCurrentThreadId());
  }
  ~BoxReader() { ::UnhookWindowsHookEx(hook_); }
  BoxReader(const BoxReader&) = delete;
  BoxReader& operator=(const BoxReader&) = delete;
  std::string Texts() const { return texts_; }

 private:
  // After the box has laid itself out (its text is a child by then).
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* cwp = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->message == WM_INITDIALOG) {
      ::EnumChildWindows(
          cwp->hwnd,
          [](HWND hChild, LPARAM) -> BOOL {
            char text[256] = {};
            ::GetWindowText(hChild, text, sizeof text);
            texts_ += std::string(text) + "\n";
            return TRUE;
          },
          0);
      ::PostMessage(cwp->hwnd, WM_COMMAND, IDOK, 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline std::string texts_;
  HHOOK hook_ = nullptr;
};

class CommEventsTest : public ConnectedProgram {
 protected:
  void SetUp() override {
    ConnectedProgram::SetUp();
    StatusWindow()->SetConnectionActivity(0.5f);
    ForgetTip();
  }
  LRESULT Event(DWORD kind, DWORD code = 0, const void* info = nullptr, WPARAM wParam = 0) {
    CommNotify n{};
    n.size = 24;
    n.handle = handle;
    n.kind = kind;
    n.connectionCode = LOGIN_QUOTES;
    n.code = code;
    n.info = info;
    return frame->OnCommEvent(wParam, &n);
  }
  LRESULT Login(const std::vector<BYTE>& record) {
    CommNotify n{};
    n.size = 36;
    n.handle = handle;
    n.kind = COMM_CONNECTED;
    n.connectionCode = LOGIN_QUOTES;
    n.info = record.data();
    n.total = static_cast<DWORD>(record.size());
    return frame->OnCommEvent(0, &n);
  }
  // Runs the messages (and the worker's sends) until the condition holds.
  static bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  // The answer; records of the compressed form are padded to a length worth compressing.
  static std::vector<BYTE> LoginRecord(WORD type, WORD flags, INT32 identity = 42, WORD word16 = 0,
                                       const std::string& text = {}, signed char delayStep = 0, size_t length = 0) {
    std::vector<BYTE> r(std::max(24 + text.size() + 1, length), 0);
    std::memcpy(&r[0], &type, 2);
    r[3] = static_cast<BYTE>(delayStep);
    std::memcpy(&r[4], &identity, 4);
    const WORD main = type == LOGIN_QUOTES ? LOGIN_QUOTES : 0;
    std::memcpy(&r[8], &main, 2);
    std::memcpy(&r[10], &flags, 2);
    std::memcpy(&r[16], &word16, 2);
    const INT32 textLength = static_cast<INT32>(text.size());
    std::memcpy(&r[20], &textLength, 4);
    std::memcpy(&r[24], text.data(), text.size());
    return r;
  }
};

TEST_F(CommEventsTest, ProgressFailuresAndDisconnects) {
  Event(COMM_CONNECTING);
  CDlgCalcProgress* progress = ConnectProgressWindow();
  ASSERT_NE(nullptr, progress);
  EXPECT_EQ(CString("Q1:") + "\xd5\xfd\xd4\xda\xb3\xa2\xca\xd4\xc1\xac\xbd\xd3...", progress->Lines()[0]);
  // It reports and shows, but leaves the activation and the keys with the window in use (the
  // keyboard wizard closes when another window becomes active).
  EXPECT_TRUE(progress->IsWindowVisible());
  EXPECT_NE(progress->GetSafeHwnd(), ::GetActiveWindow());

  // A refused login: prompt, its timer off, the tip not yet asked for.
  GetCommDataManager()->EnableTimers(TRUE, -1, FALSE);
  Event(COMM_FAILED, 1, "closed");
  EXPECT_TRUE(PromptShows("closed"));
  EXPECT_EQ(-1.0f, Activity());
  EXPECT_EQ(0u, GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_nTimerId);
  EXPECT_EQ(CString("closed"), GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_strStatusText);
  EXPECT_NE(-1, progress->Lines()[1].Find("closed"));

  // After a manual connect: a failure without a text keeps the tip flag, the next one with a
  // text shows the tip once.
  ConnectTipFlag() = TRUE;
  const char* connectTip = "\xc1\xac\xbd\xd3/\xb6\xcf\xbf\xaa";  // 连接/断开
  Event(COMM_FAILED, 0, nullptr);
  EXPECT_FALSE(TipShows(connectTip));
  EXPECT_TRUE(GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_strStatusText.IsEmpty());
  EXPECT_TRUE(ConnectTipFlag());
  Event(COMM_FAILED, 0, "busy");
  EXPECT_TRUE(TipShows(connectTip));
  ForgetTip();
  Event(COMM_FAILED, 0, "busy");
  EXPECT_FALSE(TipShows(connectTip)) << "once";
  EXPECT_EQ("closed", PromptTextAfterAWhile());  // not refused: no prompt

  StatusWindow()->SetConnectionActivity(0.5f);
  Event(COMM_DISCONNECTED);
  EXPECT_EQ(-1.0f, Activity());
  // Another wParam, or no record, is nobody's business here.
  StatusWindow()->SetConnectionActivity(0.5f);
  const std::vector<QTrayIcon> tray = QTrayIcons();
  Event(COMM_DISCONNECTED, 0, nullptr, 1);
  EXPECT_EQ(0, frame->OnCommEvent(0, nullptr));
  EXPECT_EQ(0.5f, Activity());
  ASSERT_EQ(tray.size(), QTrayIcons().size());
  if (!tray.empty()) {
    EXPECT_EQ(tray[0].icon, QTrayIcons()[0].icon) << "the tray icon too stays";
  }

  // The close request takes the frame.
  const HWND hFrame = frame->GetSafeHwnd();
  Event(COMM_CLOSE_REQUEST);
  EXPECT_FALSE(::IsWindow(hFrame));
  frames.clear();
}

TEST_F(CommEventsTest, PushDataNeverMovesTheProgressBar) {
  Event(COMM_CONNECTING);
  CDlgCalcProgress* progress = ConnectProgressWindow();
  ASSERT_NE(nullptr, progress);
  progress->m_nPurpose = 999;  // stays open
  progress->SetProgress(0.25f);
  std::vector<BYTE> push = Header(0x0A02, 0, 40);
  CommNotify n = Received(push, handle);
  n.code = COMM_PROGRESS;
  n.done = 10;
  frame->OnCommEvent(0, &n);
  EXPECT_EQ(0.25f, progress->GetProgress());
  EXPECT_EQ(0.25f, Activity());
  std::vector<BYTE> report = Header(0x0301, 0, 40);
  n = Received(report, handle);
  n.code = COMM_PROGRESS;
  n.done = 20;
  frame->OnCommEvent(0, &n);
  EXPECT_EQ(0.5f, progress->GetProgress());
}

TEST_F(CommEventsTest, LoginAnswers) {
  const std::string site = "Q1";
  // Nothing further to do: the identity is kept, nothing else happens.
  EXPECT_EQ(1, Login(LoginRecord(LOGIN_QUOTES, 0x20, 0x12345)));
  EXPECT_EQ(0x2345, quotes->Block().statusNumber);
  EXPECT_EQ(0x12345, ReadIniIntDefault("\xb7\xfe\xce\xf1\xc6\xf7\xb1\xea\xca\xb6", site.c_str(), 0, GetProgramProfileFile()));
  EXPECT_EQ(0, GetMainLoginFlags());
  EXPECT_EQ(0, GetServedMarkets(CONNECTION_QUOTES));

  // Hong Kong delays.
  struct {
    WORD flags;
    signed char step;
    int delay;
  } hk[] = {{0x80, 0, 1}, {0x80, 3, 30}, {0x00, 3, 0}, {0x80, -2, 1}};
  for (const auto& c : hk) {
    Login(LoginRecord(LOGIN_HK, c.flags, 1, 0, {}, c.step));
    EXPECT_EQ(c.delay, GetHongKongDelay()) << int(c.step);
  }

  // A login that did not complete shows the server's message, cut to its length.
  Login(LoginRecord(LOGIN_QUOTES, 0x0001, 1, 0x8000, "renew now"));
  EXPECT_TRUE(PromptShows("renew now"));
  EXPECT_EQ(0x0001, GetMainLoginFlags());
  EXPECT_EQ(0x0001, GetServedMarkets(CONNECTION_QUOTES));
}

TEST_F(CommEventsTest, BrokenOrMissingLoginAnswersFailTheLogin) {
  std::vector<BYTE> broken = Compressed(LoginRecord(LOGIN_QUOTES, 0x0003, 42, 0, {}, 0, 300));
  broken.resize(broken.size() - 4);  // stream cut short
  const std::vector<BYTE> cases[] = {broken, {}, std::vector<BYTE>(10, 0)};
  for (const auto& record : cases) {
    StatusWindow()->SetConnectionActivity(0.5f);
    CommNotify n{};
    n.size = 36;
    n.handle = handle;
    n.kind = COMM_CONNECTED;
    n.info = record.empty() ? nullptr : record.data();
    n.total = static_cast<DWORD>(record.size());
    // -1: the library refuses the login and closes the connection.
    EXPECT_EQ(-1, frame->OnCommEvent(0, &n));
    EXPECT_EQ(-1.0f, Activity());
    EXPECT_EQ(0, GetMainLoginFlags());
  }
  const std::string text = Installation::Read("Setting/runlog.dat");
  EXPECT_NE(std::string::npos, text.find("KPChildFrameSocket2"));
}

TEST_F(CommEventsTest, ACompletedLoginStartsTheInitialisationTransfer) {
  // Compressed, completed, quotes rights bit, with a settings text: the worker hands the job
  // back (+112), the completion posts +103 with (connection code << 16) | rights, which sends
  // the market initialisation request on the connection.
  StatusWindow()->SetConnectionActivity(-1.0f);
  const int sendsBefore = state_->sends;
  // The rights section names two plug-in texts (用户权限, 限制查看).
  const std::string text = "[\xD3\xC3\xBB\xA7\xC8\xA8\xCF\xDE]\r\n\xCF\xDE\xD6\xC6\xB2\xE9\xBF\xB4=express=a.dll:x;b.dll\r\n";
  EXPECT_EQ(0, Login(Compressed(LoginRecord(LOGIN_QUOTES, 0x0001, 1, 0, text, 0, 300))));
  EXPECT_EQ(0x0001, GetMainLoginFlags());
  ASSERT_TRUE(PumpUntil([&] { return state_->sends > sendsBefore; }));
  EXPECT_LE(0.0f, Activity()) << "the status window shows the connection up";
  // The server text list of the program is the one of this login, in order.
  const CStringArray& texts = GetServerTextList();
  ASSERT_EQ(2, texts.GetSize());
  EXPECT_EQ(CString("a.dll:x"), texts[0]);
  EXPECT_EQ(CString("b.dll"), texts[1]);
}

TEST_F(CommEventsTest, LoginBitsNameTheTransfers) {
  // Only the quotes connection is up: of 0x13 (quotes, Hong Kong, forex) only the quotes
  // transfer goes, the same as when the high word names the quotes login.
  const UINT nGetMain = g_nMsgGetQevMain;
  int before = state_->sends;
  frame->SendMessage(nGetMain, nGetMain + GETMAIN_START_TRANSFER, 0x13);
  const int quotesSends = state_->sends - before;
  EXPECT_GT(quotesSends, 0);
  before = state_->sends;
  frame->SendMessage(nGetMain, nGetMain + GETMAIN_START_TRANSFER, LPARAM(LOGIN_QUOTES) << 16);
  EXPECT_EQ(before + quotesSends, state_->sends);
  before = state_->sends;
  frame->SendMessage(nGetMain, nGetMain + GETMAIN_START_TRANSFER, LPARAM(LOGIN_FUTURES) << 16);
  EXPECT_EQ(before, state_->sends);
  // Any other wParam answers the frame's provider.
  EXPECT_EQ(reinterpret_cast<LRESULT>(static_cast<CDataProvider*>(frame)), frame->SendMessage(nGetMain, 0, 0));
}

TEST_F(CommEventsTest, ActivityIndicatorAndTrayIcon) {
  // Quotes is connected and the only configured connection with a server.
  SetMarketConnected(CONNECTION_QUOTES, 1);
  auto icon = [] { return QTrayIcons().empty() ? HICON(nullptr) : QTrayIcons()[0].icon; };
  // 0 after 0: the status window only.
  const HICON before = icon();
  ShowConnectionActivity(0.0f);
  EXPECT_EQ(0.0f, Activity());
  EXPECT_EQ(before, icon());
  // The tray shows the connected picture, then steps through idle, receiving and connected
  // while an answer arrives (idle and connected share their picture), then idle.
  std::vector<HICON> shown;
  for (float value : {1.0f, 0.5f, 0.5f, 0.5f, 0.0f}) {
    ShowConnectionActivity(value);
    shown.push_back(icon());
  }
  ASSERT_EQ(1u, QTrayIcons().size());
  const HICON connected = shown[0], receiving = shown[2];
  EXPECT_NE(nullptr, connected);
  EXPECT_NE(connected, receiving);
  EXPECT_EQ((std::vector<HICON>{connected, connected, receiving, connected, connected}), shown);
  // No connection left: the not-connected picture.
  SetMarketConnected(-1, 0);
  ShowConnectionActivity(-1.0f);
  EXPECT_EQ(-1.0f, Activity());
  EXPECT_NE(connected, icon());
  EXPECT_NE(receiving, icon());
}

// The link light follows the quotes link: another link up never lights it, another link down
// only marks it partly connected. The notice of a lost link puts it out at once, where the
// connected flag stayed until the watch timer's next look, seconds later, under a green light.
TEST_F(CommEventsTest, LinkLightShowsTheQuotesLink) {
  CCommConnection* info = GetCommDataManager()->GetConnection(CONNECTION_INFO);
  ASSERT_NE(nullptr, info) << "the program holds no info link";
  std::strcpy(info->Block().serverName, "I1");
  info->Block().port = 7709;
  struct Case {
    int quotes, info;
    float activity;
    int picture;
  };
  const Case cases[] = {
      {1, 1, 1.0f, 71},  {1, 1, 0.0f, 71},  {1, 1, 0.25f, 72}, {1, 1, 0.5f, 71}, {1, 0, 1.0f, 104}, {1, 0, -1.0f, 104},
      {0, 1, 1.0f, 73},  {0, 1, 0.5f, 73},  {0, 1, 0.0f, 73}, {0, 0, 1.0f, 73},  {0, 0, -1.0f, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "quotes " << c.quotes << ", info " << c.info << ", activity " << c.activity);
    SetMarketConnected(CONNECTION_QUOTES, c.quotes);
    SetMarketConnected(CONNECTION_INFO, c.info);
    int nUnconnected = 0;
    const BOOL bLit = IsLinkLightLit(&nUnconnected);
    EXPECT_EQ(c.quotes != 0, bLit != FALSE);
    EXPECT_EQ(c.picture, LinkLightPicture(bLit, nUnconnected, c.activity));
  }

  // Both links up, then the quotes link lost: the tray shows no connection and the light is out
  // with the info link still up.
  SetMarketConnected(CONNECTION_QUOTES, 1);
  SetMarketConnected(CONNECTION_INFO, 1);
  ShowConnectionActivity(1.0f);
  ASSERT_FALSE(QTrayIcons().empty());
  const HICON connected = QTrayIcons()[0].icon;
  CommNotify n{};
  n.size = 20;
  n.handle = handle;
  n.kind = COMM_DISCONNECTED;
  n.connectionCode = LOGIN_QUOTES;
  n.code = 1;  // lost, not closed on request
  frame->OnCommData(0, reinterpret_cast<LPARAM>(&n));
  EXPECT_EQ(0, GetMarketConnected(CONNECTION_QUOTES));
  EXPECT_EQ(1, GetMarketConnected(CONNECTION_INFO));
  EXPECT_FALSE(IsLinkLightLit());
  EXPECT_EQ(-1.0f, Activity());
  EXPECT_NE(connected, QTrayIcons()[0].icon);
}

TEST_F(CommEventsTest, MessagePumpStep) {
  RecordingWindow target;
  ASSERT_TRUE(target.Create());
  Drain();
  EXPECT_EQ(0, Event(COMM_PUMP));
  CommNotify n{};
  std::vector<BYTE> r = Header(0x0301, 0, 20);
  n = Received(r);
  target.PostMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&n));
  EXPECT_EQ(1, Event(COMM_PUMP));
  EXPECT_EQ(1u, target.seen.size());
}

TEST_F(CommEventsTest, ServerNoticesPostTheirSubCommands) {
  const UINT nGetMain = g_nMsgGetQevMain;
  std::vector<BYTE> change = Header(0x10E, 0, 60);
  change[20] = 'x';
  CommNotify n = Received(change, handle);
  frame->ProcessAnswer(&n);
  auto posted = Take(frame->GetSafeHwnd(), nGetMain);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(nGetMain + GETMAIN_SERVER_CHANGE, posted[0].wParam);
  auto* record = reinterpret_cast<ServerChangeRecord*>(posted[0].lParam);
  EXPECT_EQ('x', record->bytes[20]);
  EXPECT_EQ(handle, record->hConnection);
  frame->SendMessage(nGetMain, posted[0].wParam, posted[0].lParam);  // frees it

  std::vector<BYTE> mainStation = Header(0x103, 0, 20);
  n = Received(mainStation, handle);
  frame->ProcessAnswer(&n);
  posted = Take(frame->GetSafeHwnd(), nGetMain);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(nGetMain + GETMAIN_REFRESH_PAGE, posted[0].wParam);

  // A short server-change notice is not copied past its end.
  std::vector<BYTE> shortChange = Header(0x10E, 0, 30);
  n = Received(shortChange, handle);
  frame->ProcessAnswer(&n);
  EXPECT_TRUE(Take(frame->GetSafeHwnd(), nGetMain).empty());

  // The password change is told to the user; 0x0206 restarts the timer of its login type.
  std::vector<BYTE> password = Header(0x010C, 0, 24);
  for (char c : std::string("changed")) password.push_back(static_cast<BYTE>(c));
  password.push_back(0);
  n = Received(password, handle);
  {
    BoxReader boxes;
    frame->ProcessAnswer(&n);
    EXPECT_NE(std::string::npos, boxes.Texts().find("changed")) << boxes.Texts();
  }
  EXPECT_EQ(0u, GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_nTimerId);
  std::vector<BYTE> restart = Header(0x0206, LOGIN_QUOTES, 20);
  n = Received(restart, handle);
  frame->ProcessAnswer(&n);
  EXPECT_NE(0u, GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_nTimerId);
}

TEST_F(CommEventsTest, ConnectAndDisconnectCommands) {
  // Confirmed login window with a readable site block: the connect tip is asked for and the
  // watch timers run again.
  SiteBlock site{};
  site.bMainMarket[0] = 1;
  Installation::Write("Setting/Communication.ini", "");
  CIniSettings settings;
  ASSERT_TRUE(settings.WriteSiteBlock(&site, GetCommSettingsFile()));
  SetServedMarkets(CONNECTION_QUOTES, 0x01);
  frame->SendMessage(WM_COMMAND, 30004);
  EXPECT_EQ(1, state_->optionFlags);
  EXPECT_TRUE(ConnectTipFlag());
  EXPECT_EQ(0, GetServedMarkets(CONNECTION_QUOTES));
  EXPECT_NE(0u, GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_nTimerId);

  frame->SendMessage(WM_COMMAND, 30005);
  EXPECT_EQ(0u, GetCommDataManager()->GetEntry(CONNECTION_QUOTES)->m_nTimerId);
  EXPECT_EQ(nullptr, quotes->GetHandle());
}

}  // namespace
}  // namespace frametest
