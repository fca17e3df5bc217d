// An owner window for the notices of the library's connections, which keeps what it saw of
// each notice and lets a test react to them, and a fixture with one connection.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/connections/QevComm.h"
#include "commlib/wire/WireRecords.h"
#include "commlib/session/CommHandleManager.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "platform/platform.h"
#include "tests/platform_net/PumpUntil.h"

// What the owner window saw of one notice.
struct Seen {
  DWORD kind, code, total, done;
  std::string text;  // failed: the reason (or "<none>")
  ByteBuffer data;   // received/sent: the record; connected: the answer
  DWORD subKind = 0;  // sent: the proxy kind
  QEVHANDLE handle = nullptr;
};

class Owner {
 public:
  std::vector<Seen> seen;
  std::vector<int> rawSignals;  // wParam - message of the raw signals
  std::vector<LPARAM> rawParams;
  std::function<LRESULT(const CommNotify&)> onNotice;  // the owner's reaction

  Owner() {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = &Owner::Proc;
      wc.lpszClassName = "CommTestOwner";
      RegisterClass(&wc);
      registered = true;
    }
    hwnd = CreateWindowEx(0, "CommTestOwner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                          this);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Owner() { DestroyWindow(hwnd); }

  HWND hwnd;

  size_t Count(DWORD kind, DWORD code) const {
    size_t n = 0;
    for (const auto& s : seen) n += s.kind == kind && s.code == code;
    return n;
  }
  const Seen* Last(DWORD kind, DWORD code) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->kind == kind && it->code == code) return &*it;
    return nullptr;
  }
  std::vector<ByteBuffer> Received() const {
    std::vector<ByteBuffer> out;
    for (const auto& s : seen)
      if (s.kind == COMM_RECEIVED && s.code == COMM_COMPLETE) out.push_back(s.data);
    return out;
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static UINT commMessage = RegisterWindowMessage(kCommDataMessageName);
    if (msg != commMessage) return DefWindowProc(hwnd, msg, wParam, lParam);
    auto* self = reinterpret_cast<Owner*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (wParam != 0) {
      self->rawSignals.push_back(static_cast<int>(wParam - msg));
      self->rawParams.push_back(lParam);
      return 0;
    }
    const auto& n = *reinterpret_cast<const CommNotify*>(lParam);
    Seen s{n.kind, n.code, n.total, n.done, {}, {}, n.subKind};
    s.handle = n.handle;
    if (n.kind == COMM_FAILED) s.text = n.info ? static_cast<const char*>(n.info) : "<none>";
    if (n.kind == COMM_CONNECTED) s.data.assign((const BYTE*)n.info, (const BYTE*)n.info + n.total);
    if ((n.kind == COMM_RECEIVED || n.kind == COMM_SENT) && n.code == COMM_COMPLETE)
      s.data.assign(n.data, n.data + n.total);
    self->seen.push_back(s);
    return self->onNotice ? self->onNotice(n) : 0;
  }
};

// A connect block for a loopback test server, with the block's own user and password.
inline QevConnectBlock MakeConnectBlock(HWND owner, QEVHANDLE* slot, const char* address, int port,
                                        DWORD flags = QEV_FLAG_INFLATE, const char* user = "trader",
                                        const char* password = "s3cret") {
  QevConnectBlock block{};
  std::snprintf(block.address, sizeof block.address, "%s", address);
  std::snprintf(block.user, sizeof block.user, "%s", user);
  std::snprintf(block.password, sizeof block.password, "%s", password);
  block.port = static_cast<WORD>(port);
  block.flags = static_cast<SHORT>(flags | QEV_FLAG_OWN_USER);
  block.connectionCode = 0x102;
  block.owner = owner;
  block.handleSlot = slot;
  return block;
}

// The simulator's arguments that let the fixture's user log in, and any more.
inline std::vector<std::string> SimArgs(std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"--user", "trader:s3cret"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// One connection of a test, disconnected at the end when it is still listed.
class CommTest : public ::testing::Test {
 protected:
  Owner owner;
  QEVHANDLE handle = nullptr;

  void TearDown() override {
    if (CCommHandleManager::Get().Find(handle)) {
      QevDisconnect(handle);
      Closed();
    }
  }
  bool Connect(int port, DWORD flags = QEV_FLAG_INFLATE, const char* user = "trader",
               const char* password = "s3cret", const char* address = "127.0.0.1") {
    QevConnectBlock block = MakeConnectBlock(owner.hwnd, &handle, address, port, flags, user, password);
    return QevConnect(&block) == 1;
  }
  bool Ready() { return PumpUntil([&] { return QevGetConnectStatus(handle, 0) == COMM_STATE_READY; }); }
  bool Closed() {
    return PumpUntil([&] { return owner.Count(COMM_DISCONNECTED, 0) + owner.Count(COMM_DISCONNECTED, 1) > 0; });
  }
  // The site block in the installation's settings files, where the library reads it.
  static void WriteSite(const SiteBlock& site) {
    CString file = GetPathOfType(PATH_SETTING) + "Communication.ini";
    WritePrivateProfileString("x", "y", "0", file);  // the site block is read when this exists
    CIniSettings settings;
    ASSERT_TRUE(settings.WriteSiteBlock(&site, file));
  }
  static void RemoveSettings() {
    DeleteFile(GetPathOfType(PATH_SETTING) + "Communication.ini");
    DeleteFile(GetPathOfType(PATH_SETTING) + "Communication_Default.ini");
  }
};
