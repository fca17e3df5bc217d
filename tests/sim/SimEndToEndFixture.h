// The base of the end-to-end tests that run a chart object against quelbo-sim over a real
// connection: a request log for the simulator, the connection manager without timers of its
// own, one quotes connection that carries every request, and every answer inflated before
// the object under test sees it, as the page frame does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commlib/wire/WireRecords.h"
#include "platform/win/TimerClock.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/core_conn/ConnTestUtil.h"
#include "tests/sim/SimProcess.h"

class SimEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without a folder of its own the program's settings would be shared with every other
    // test program running beside it, and its connection could reach another's simulator.
    ASSERT_FALSE(Installation::Home().empty()) << "the test program registers no Installation environment";
    conntest::ClearSettings();
    char tmpl[] = "/tmp/quelbo-e2e-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ::close(fd);
    log_ = tmpl;
    manager_ = GetCommDataManager();
    manager_->m_bStartTimers = 0;
  }
  void TearDown() override {
    owner_.sink.onNotice = nullptr;
    SetRequestPacketSender(nullptr);
    conntest::ResetManager();
    panestest::Drain();
    unlink(log_.c_str());
  }

  // Connects to the simulator; its one connection carries every request.
  bool Connect(const SimProcess& quotes) {
    if (!quotes.Port()) return false;
    conntest::AddServer("行情-A", quotes.Port());  // UTF-8: the helpers write it in GBK
    conntest::WriteSite(conntest::MakeSite({{1, "行情-A"}}, 1));
    manager_->StartConnections(owner_.Hwnd(), 0, 1, 0, 0, 0, 0, 0, FALSE, nullptr);
    manager_->EnableTimers(TRUE, -1, FALSE);
    conntest::Tick(clock_);
    if (!PumpUntil([&] {
          CCommConnection* c = manager_->GetConnection(CONNECTION_QUOTES);
          return c && c->IsConnected();
        }))
      return false;
    SetRequestPacketSender([this](const void* p, int n, int, int) {
      CCommConnection* c = manager_->GetConnection(CONNECTION_QUOTES);
      return c ? c->SendData(p, n) : 0;
    });
    return true;
  }
  // Every complete answer, inflated, goes to `offer`.
  void FollowAnswers(std::function<void(CommNotify*)> offer) {
    owner_.sink.onNotice = [offer = std::move(offer)](const CommNotify& n) {
      if (n.kind != COMM_RECEIVED || n.code != COMM_COMPLETE || !n.data) return;
      ByteBuffer record(n.data, n.data + n.total);
      DecompressRecord(record);
      CommNotify notice = n;
      notice.data = record.data();
      notice.total = notice.done = (DWORD)record.size();
      offer(&notice);
    };
  }
  // The simulator's request log, a line each.
  std::vector<std::string> LogLines() const {
    std::ifstream f(log_);
    std::vector<std::string> out;
    for (std::string line; std::getline(f, line);) out.push_back(line);
    return out;
  }

  QScopedFakeClock clock_;
  conntest::OwnerWindow owner_;
  CCommDataManager* manager_ = nullptr;
  std::string log_;
};
