// Helpers of the page frame tests: a recording stand-in for the services of other parts, a
// headless program with an MDI main window and page frames, notices and answer records.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/startup/PromptWindow.h"
#include "app/views/StatusWnd.h"
#include "chartlib/display/ProfileHelpers.h"
#include "controls/buttons/KPDataTip.h"
#include "commlib/wire/WireRecords.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/settings/IniSettings.h"
#include "core/connections/RequestHeader.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/FrameComm.h"
#include "platform/platform.h"
#include "tests/core/Installation.h"
#include "tests/core_conn/lib/FakeCommState.h"

namespace frametest {

// Every call of the services, in order, as "name" or "name:argument".
struct RecordingServices : CDataSideServices {
  std::vector<std::string> calls;
  CWnd* statusWindow = nullptr;
  CWnd* ticker = nullptr;
  BOOL formulaLoader = FALSE;
  std::vector<StockKey> tickerKeys, comparisonKeys;
  std::vector<WORD> wizardOrder;  // market types of the last keyboard wizard list

  void Add(const std::string& s) { calls.push_back(s); }
  BOOL Called(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }

  void LoadPinyinTable() override { Add("pinyin"); }
  void CreateReservedMarkets() override { Add("reserved markets"); }
  void ReadMarketFiles() override { Add("market files"); }
  void LoadBlocks(int n) override { Add("blocks:" + std::to_string(n)); }
  void LoadOldNames() override { Add("old names"); }
  void SaveMarketInitFiles() override { Add("save markets"); }
  void BuildColumnCatalogue() override { Add("columns"); }
  void LoadFinanceAndExRights() override { Add("finance"); }
  void LoadNegativeIndex() override { Add("negative index"); }
  void LoadWatchListCodeSet() override { Add("watch list"); }
  CWnd* GetStatusWindow() override { return statusWindow; }
  CWnd* CreateNewsTicker(CWnd*) override {
    Add("ticker");
    return ticker;
  }
  void CloseNewsTickers() override { Add("close tickers"); }
  void CloseFormulaComponent() override { Add("close formula"); }
  void RebuildInfoTree() override { Add("info tree"); }
  void ApplyBarDisplaySettings(UINT nBarId) override { Add("bar:" + std::to_string(nBarId)); }
  void ApplyNavToolBarDisplaySettings() override { Add("nav bar"); }
  void UpdatePushQuotes(const BYTE*, int n) override { Add("push quotes:" + std::to_string(n)); }
  void StoreAnswerLocally(const BYTE* p, int) override {
    WORD w;
    std::memcpy(&w, p, 2);
    char text[16];
    snprintf(text, sizeof text, "store:%04X", w);
    Add(text);
  }
  // Noted, and the program's own routing: the alert list takes its answers.
  void RouteToFixedWindows(CWnd* pFrame, WPARAM w, CommNotify* pNotify) override {
    Add("fixed:" + std::to_string(w));
    CDataSideServices::RouteToFixedWindows(pFrame, w, pNotify);
  }
  BOOL HasFormulaLoader() override { return formulaLoader; }
  void OpenExpress(int nType, void* pRecord) override;
  void CollectTickerKeys(std::vector<StockKey>& keys) override { keys.insert(keys.end(), tickerKeys.begin(), tickerKeys.end()); }
  void CollectPriceComparisonKeys(std::vector<StockKey>& keys) override {
    keys.insert(keys.end(), comparisonKeys.begin(), comparisonKeys.end());
  }
};

// A window that records the "QEV Comm Data" messages it receives.
class RecordingWindow : public CWnd {
 public:
  struct Seen {
    WPARAM wParam;
    WORD type;
    DWORD length;
    INT32 requester;  // the answer's requester key (0 when shorter than 8 bytes)
  };
  std::vector<Seen> seen;
  std::vector<std::string>* order = nullptr;  // shared log of several windows
  std::string name;
  std::function<void()> onMessage;

  BOOL Create(CWnd* pParent = nullptr) {
    return CreateEx(0, AfxRegisterWndClass(0), name.c_str(), pParent ? WS_CHILD : WS_POPUP, CRect(0, 0, 10, 10),
                    pParent, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCommData) {
      auto* n = reinterpret_cast<CommNotify*>(lParam);
      WORD type = 0;
      if (n && n->data && n->done >= 2) std::memcpy(&type, n->data, 2);
      INT32 requester = 0;
      if (n && n->data && n->done >= 8) std::memcpy(&requester, n->data + 4, 4);
      seen.push_back({wParam, type, n ? n->done : 0, requester});
      if (order) order->push_back(name);
      if (onMessage) onMessage();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The main window hands "QEV Comm Data" to the newest page frame, as the main frame's relay
// hands it to the active one.
class RelayMainFrame : public CMDIFrameWnd {
 public:
  CKPChildFrame* target = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCommData)
      return target && ::IsWindow(target->GetSafeHwnd()) ? target->OnCommData(wParam, lParam) : 0;
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// The text of the program's prompt window, which shows the servers' messages; empty while
// there is none.
inline std::string PromptText() { return std::string(static_cast<LPCSTR>(GetPromptWindowText())); }

// Waits (running the messages) until the prompt window shows the text; the window runs on a
// thread of its own. FALSE when it does not within three seconds.
inline bool PromptShows(const std::string& text) {
  for (int i = 0; i < 300; ++i) {
    if (PromptText() == text) return true;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return PromptText() == text;
}

// The prompt window's text once a new prompt would have reached it.
inline std::string PromptTextAfterAWhile() {
  PromptShows("\x01");  // no prompt has this text: waits the whole while
  return PromptText();
}

// TRUE when the shared tip window was given the key text (after a manual connect: "连接/断开");
// it shows after its delay.
inline bool TipShows(const char* pszKey) {
  CKPDataTip* tip = GetSharedDataTip();
  return tip && tip->m_strTitle == pszKey;
}
// Forgets the tip's key text, so that the next tip is seen; the cursor moves on, since a tip
// that is not anchored follows the cursor and is not shown again at the same point.
inline void ForgetTip() {
  HideDataTip();
  if (CKPDataTip* tip = GetSharedDataTip()) tip->m_strTitle.Empty();
  static int nMove = 0;
  ::SetCursorPos(300 + (++nMove % 50), 200);
}

// Points the installation's quotes server at this run's simulator.
inline void UseSimulatorPort(int port) {
  CIniSettings settings;
  CStringArray names;
  ASSERT_EQ(1, settings.ListServers(names, CONNECTION_QUOTES));
  ServerRecord record{};
  ASSERT_EQ(1, settings.ReadServerRecord(names[0], &record, CONNECTION_QUOTES));
  record.wPort = static_cast<WORD>(port);
  ASSERT_TRUE(settings.WriteServerRecord(names[0], &record));
}

// Puts back the process-wide state a program with page frames leaves behind (connections,
// served markets, the site block, the data side) and deletes the application.
inline void ForgetProgramState(CWinApp* app) {
  GetCommDataManager()->ReleaseAll();
  GetCommDataManager()->m_bStartTimers = 1;
  SetServedMarkets(-1, 0);
  SetMarketConnected(-1, 0);
  GetProgramSiteBlock() = SiteBlock{};
  ResetDataSideForTest();
  SetDataSideServices(nullptr);
  delete app;
}

// A program with its main MDI window; page frames are made in it.
class PageProgram : public testing::Test {
 protected:
  void SetUp() override {
    ResetDataSideForTest();
    ForgetServerSession();
    SetDataSideServices(&services);
    g_bMainFrameClosing = FALSE;
    app = new CWinApp("FramesTest");
    main = new RelayMainFrame;
    ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    app->m_pMainWnd = main;
  }
  void TearDown() override {
    for (CKPChildFrame* f : frames)
      if (::IsWindow(f->GetSafeHwnd())) f->DestroyWindow();
    frames.clear();
    status.reset();
    app->m_pMainWnd = nullptr;
    if (::IsWindow(main->GetSafeHwnd())) main->DestroyWindow();
    Drain();
    // Each case starts without a prompt window.
    ClosePromptWindow();
    ForgetProgramState(app);
  }
  CKPChildFrame* NewFrame() {
    auto* f = new CKPChildFrame;
    EXPECT_TRUE(f->Create(nullptr, "Page", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), main));
    frames.push_back(f);
    main->target = f;
    return f;
  }
  static void Drain() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // The messages waiting for a window, taken from the queue.
  static std::vector<MSG> Take(HWND hWnd, UINT message) {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessage(&msg, hWnd, message, message, PM_REMOVE)) out.push_back(msg);
    return out;
  }

  // The main frame's status window with its connection indicator. Made once a frame exists:
  // the start-up of the first frame would dock the news ticker in it.
  CStatusWnd* StatusWindow() {
    if (!status) {
      status = std::make_unique<CStatusWnd>();
      EXPECT_TRUE(status->Create(main, 1001, CRect(0, 0, 600, 20)));
      g_pStatusWnd = status.get();
    }
    return status.get();
  }
  // The connection activity the status window shows.
  float Activity() { return StatusWindow()->GetConnectionActivity(); }

  RecordingServices services;
  std::unique_ptr<CStatusWnd> status;
  CWinApp* app = nullptr;
  RelayMainFrame* main = nullptr;
  std::vector<CKPChildFrame*> frames;
};

// The program with a page frame whose connections run on the stand-in library; the quotes
// connection ("Q1") is connected.
class ConnectedProgram : public PageProgram {
 protected:
  void SetUp() override {
    CCommConnection::SetLibraryName("CommoraFake.dll");
    lib_ = LoadLibrary("CommoraFake.dll");
    ASSERT_NE(nullptr, lib_);
    state_ = reinterpret_cast<FakeCommState* (*)()>(GetProcAddress(lib_, "FakeCommGetState"))();
    *state_ = FakeCommState{};
    PageProgram::SetUp();
    frame = NewFrame();
    quotes = GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
    ASSERT_NE(nullptr, quotes);
    std::strcpy(quotes->Block().serverName, "Q1");
    ASSERT_EQ(1, quotes->Connect());
    handle = quotes->GetHandle();
    ASSERT_NE(nullptr, handle);
    services.calls.clear();
  }
  void TearDown() override {
    PageProgram::TearDown();
    CCommConnection::SetLibraryName("Commora.dll");
    FreeLibrary(lib_);
  }

  HMODULE lib_ = nullptr;
  FakeCommState* state_ = nullptr;
  CKPChildFrame* frame = nullptr;
  CCommConnection* quotes = nullptr;
  QEVHANDLE handle = nullptr;
};

// ---- Records ----

inline std::vector<BYTE> Header(WORD type, SHORT count = 0, size_t length = 20) {
  std::vector<BYTE> r(std::max<size_t>(length, 20), 0);
  std::memcpy(&r[0], &type, 2);
  std::memcpy(&r[16], &count, 2);
  return r;
}

// The wire's compressed form of a record.
inline std::vector<BYTE> Compressed(std::vector<BYTE> plain) {
  EXPECT_GT(CompressPacket(plain), 0u);
  return plain;
}

// A bundle of parts (0x8FFE); the stated lengths may be given to damage it.
inline std::vector<BYTE> Bundle(const std::vector<std::vector<BYTE>>& parts, std::vector<SHORT> lengths = {}) {
  if (lengths.empty())
    for (const auto& p : parts) lengths.push_back(static_cast<SHORT>(p.size()));
  std::vector<BYTE> r = Header(0x8FFE, static_cast<SHORT>(lengths.size()), 18);
  r.resize(18);
  for (SHORT n : lengths) r.insert(r.end(), reinterpret_cast<BYTE*>(&n), reinterpret_cast<BYTE*>(&n) + 2);
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

inline CommNotify Received(const std::vector<BYTE>& r, QEVHANDLE handle = nullptr) {
  CommNotify n{};
  n.size = 36;
  n.handle = handle;
  n.kind = COMM_RECEIVED;
  n.code = COMM_COMPLETE;
  n.total = n.done = static_cast<DWORD>(r.size());
  n.data = r.data();
  return n;
}

}  // namespace frametest
