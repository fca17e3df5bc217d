// Helpers of the page frame tests: a headless program with an MDI main window and page frames,
// whose data side starts with the first frame and is released as the main frame's close
// releases it; notices and answer records.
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
#include "app/startup/prompts/PromptWindow.h"
#include "core/settings/IndexTickerConfig.h"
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

// A program with its main MDI window; page frames are made in it.
class PageProgram : public testing::Test {
 protected:
  void SetUp() override {
    ForgetServerSession();
    // A fresh installation: the start-up reads no markets an earlier case received.
    std::filesystem::remove_all(Installation::Path("InitDat"));
    g_bMainFrameClosing = FALSE;
    app = new CWinApp("FramesTest");
    main = new RelayMainFrame;
    ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    app->m_pMainWnd = main;
  }
  // Closes the program as the main frame's close does: the page frames, the connections, the
  // data side (whose release lets the next case's first frame start it again), then the
  // windows.
  void TearDown() override {
    for (CKPChildFrame* f : frames)
      if (::IsWindow(f->GetSafeHwnd())) f->DestroyWindow();
    frames.clear();
    main->target = nullptr;
    GetCommDataManager()->ReleaseAll();
    ForgetServerSession();
    ReleaseDataSide();
    GetCommDataManager()->m_bStartTimers = 1;
    SetServedMarkets(-1, 0);
    SetMarketConnected(-1, 0);
    GetProgramSiteBlock() = SiteBlock{};
    status.reset();
    app->m_pMainWnd = nullptr;
    if (::IsWindow(main->GetSafeHwnd())) main->DestroyWindow();
    Drain();
    // Each case starts without a prompt window.
    ClosePromptWindow();
    delete app;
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
  // The status window's index strip shows these securities, as the user configured its slots.
  void ShowInStrip(std::initializer_list<StockKey> keys) {
    StatusWindow();
    ASSERT_NE(nullptr, g_pIndexTickerConfig);
    for (int g = 0; g < TICKER_GROUPS; ++g)
      for (int p = 1; p <= TICKER_POSITIONS; ++p) g_pIndexTickerConfig->Slot(p, g).stock.m_Key = StockKey{};
    int p = 1;
    for (const StockKey& key : keys) g_pIndexTickerConfig->Slot(p++, 0).stock.m_Key = key;
  }

  std::unique_ptr<CStatusWnd> status;
  CWinApp* app = nullptr;
  RelayMainFrame* main = nullptr;
  std::vector<CKPChildFrame*> frames;
};

// The program with a page frame whose connections run on the stand-in library (a test program
// on it: quelbo_on_standin_comm); the quotes connection ("Q1") is connected.
class ConnectedProgram : public PageProgram {
 protected:
  void SetUp() override {
    lib_ = LoadLibrary("Commora.dll");
    ASSERT_NE(nullptr, lib_);
    auto getState = reinterpret_cast<FakeCommState* (*)()>(GetProcAddress(lib_, "FakeCommGetState"));
    ASSERT_NE(nullptr, getState) << "Commora.dll beside the test is not the stand-in";
    state_ = getState();
    *state_ = FakeCommState{};
    PageProgram::SetUp();
    frame = NewFrame();
    quotes = GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
    ASSERT_NE(nullptr, quotes);
    std::strcpy(quotes->Block().serverName, "Q1");
    ASSERT_EQ(1, quotes->Connect());
    handle = quotes->GetHandle();
    ASSERT_NE(nullptr, handle);
  }
  void TearDown() override {
    PageProgram::TearDown();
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
