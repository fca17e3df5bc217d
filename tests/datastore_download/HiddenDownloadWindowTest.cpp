// The hidden download window against quelbo-sim: its timers run on the fake clock, the
// sockets on the real message loop.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DatastoreTestUtil.h"
#include "DownloadTestServer.h"
#include "SimProcess.h"
#include "core/connections/CommConnection.h"
#include "core/settings/IniSettings.h"
#include "datastore/download/DataDownloadProtocol.h"
#include "datastore/download/DataDownloadTempl.h"
#include "datastore/download/DataDownloadThread.h"
#include "platform/platform.h"
#include "platform/win/TimerClock.h"
#include "tests/platform_net/PumpUntil.h"

namespace {

// The main window: records the answers relayed to it (type and requester).
class CRelayTarget : public CWnd {
 public:
  struct Seen {
    WORD type;
    INT32 requester;
    size_t length;
  };
  std::vector<Seen> seen;

  // A real window is needed because relayed answers arrive as window messages; without WS_VISIBLE
  // it stays off the screen.
  CRelayTarget() { CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
  ~CRelayTarget() override { DestroyWindow(); }
  int Count(WORD type) const {
    int n = 0;
    for (const Seen& s : seen) n += s.type == type;
    return n;
  }

 protected:
  // The type is the first two bytes, low byte first, and the requester is the four bytes at offset
  // 4. An answer of 2 to 7 bytes is recorded with requester 0, and a shorter one is not recorded.
  LRESULT OnCommData(WPARAM, LPARAM lParam) {
    const auto* n = reinterpret_cast<const CommNotify*>(lParam);
    if (n->total >= 8) {
      INT32 requester;
      std::memcpy(&requester, n->data + 4, 4);
      seen.push_back({WORD(n->data[0] | n->data[1] << 8), requester, n->total});
    } else if (n->total >= 2) {
      seen.push_back({WORD(n->data[0] | n->data[1] << 8), 0, n->total});
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// Registering the same string yields the same message number throughout the session, so this
// window and the sender agree without a shared constant.
const UINT s_nRelayMessage = RegisterWindowMessage("QEV Comm Data");

BEGIN_MESSAGE_MAP(CRelayTarget, CWnd)
  ON_REGISTERED_MESSAGE(s_nRelayMessage, OnCommData)
END_MESSAGE_MAP()

class HiddenDownloadWindow : public testing::Test {
 protected:
  // The simulator comes first because its port goes into the settings, and both the settings and
  // the relay target are in place before the download window is created.
  void Start(std::vector<std::string> simArgs) {
    simArgs.insert(simArgs.begin(), {"--user", "u:p"});
    sim_ = std::make_unique<SimProcess>(simArgs);
    ASSERT_GT(sim_->Port(), 0);
    UseServer(sim_->Port());
    SetDownloadMainWindow(main_.m_hWnd);
    window_ = new CDataDownloadTempl(nullptr, 0x1000);
    ASSERT_TRUE(window_->CreateModeless());
    EXPECT_FALSE(window_->IsWindowVisible());
    EXPECT_EQ(GetHiddenDownloadWindow(), window_);
  }
  // Runs after a failed assertion too, hence the null check. The relay target is cleared and the
  // queue drained while main_ still exists, as members are destroyed after this.
  void TearDown() override {
    if (window_ != nullptr) {
      window_->DestroyWindow();
      delete window_;
    }
    SetDownloadMainWindow(nullptr);
    Drain();
  }
  void Queue(INT32 requester) {
    const std::vector<BYTE> r = BuildMarketListRequest(requester);
    EXPECT_EQ(window_->QueueRequest(r.data(), static_cast<int>(r.size()), 0x1000), 0);
  }
  bool Connected() {
    CCommConnection* c = window_->GetManager().GetConnection(1);
    return c != nullptr && c->GetHandle() && c->IsConnected();
  }

  QScopedFakeClock clock_;
  CRelayTarget main_;
  std::unique_ptr<SimProcess> sim_;
  CDataDownloadTempl* window_ = nullptr;
};

}  // namespace

TEST_F(HiddenDownloadWindow, QueuedBundlesGoOutInOneConnectAndTheLinkEndsAfterAMinute) {
  Start({});
  Queue(1);
  Queue(2);
  Queue(3);
  window_->QueueRequest(nullptr, 0, 0x1000);  // nothing to queue
  EXPECT_EQ(window_->GetPendingCount(), 3);
  // The clock has not moved yet, so handling messages alone must not open the connection; the next
  // one-second tick does.
  Drain();
  EXPECT_FALSE(Connected());
  Tick(clock_, 1);
  ASSERT_TRUE(PumpUntil([&] { return main_.Count(REQ_DOWNLOAD_END) == 1; }));
  EXPECT_EQ(window_->GetPendingCount(), 0);
  std::vector<INT32> order;
  for (const auto& s : main_.seen)
    if (s.type == REQ_DATA_DOWNLOAD) order.push_back(s.requester);
  EXPECT_EQ(order, (std::vector<INT32>{1, 2, 3}));
  EXPECT_EQ(main_.seen.back().type, REQ_DOWNLOAD_END);
  EXPECT_TRUE(Connected());

  // Cancel only hides it.
  window_->SendMessage(WM_COMMAND, IDCANCEL, 0);
  Drain();
  EXPECT_TRUE(::IsWindow(window_->m_hWnd));
  EXPECT_TRUE(Connected());

  // The end answer started the idle minute. The link must survive 59 seconds and drop at the 60th,
  // so both sides of the limit are checked.
  Tick(clock_, 59);
  EXPECT_TRUE(Connected());
  Tick(clock_, 1);
  EXPECT_TRUE(PumpUntil([&] { return !Connected(); }));
}

// An end answer of 6 bytes is still relayed and counted, but it must not start the idle minute.
TEST_F(HiddenDownloadWindow, AnEndAnswerOfAnotherLengthArmsNoIdleTimer) {
  Start({"--end-answer-length", "6"});
  Queue(7);
  Drain();
  Tick(clock_, 1);
  ASSERT_TRUE(PumpUntil([&] { return main_.Count(REQ_DOWNLOAD_END) == 1; }));
  // One second beyond the 60 after which the link ends in the test above.
  Tick(clock_, 61);
  // The condition stays false on purpose, so messages are pumped for the full time and a late
  // disconnect could still show up.
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(Connected());
}
