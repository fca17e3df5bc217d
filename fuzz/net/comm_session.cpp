// A session of the communication library end to end against a hostile server on loopback: the
// input is all the server (or the proxy in front of it) says, written in pieces: the proxy's
// handshake replies, the login answer, records whole and in parts. The first byte picks the
// way in (direct, SOCKS 4, 4A, 5, HTTP CONNECT, the two HTTP tunnels), the second the size of
// the pieces. The session runs on a fake clock that runs ahead, so that its time limits come
// at once; it is closed at the end of each input.
#include <cstdint>
#include <cstdio>
#include <string>

#include "commlib/session/CommHandleManager.h"
#include "commlib/wire/ProxyHandshake.h"
#include "core/base/Paths.h"
#include "core/connections/QevComm.h"
#include "core/settings/IniSettings.h"
#include "fuzz/FuzzNet.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"
#include "platform/win/EventLoop.h"
#include "platform/win/TimerClock.h"

namespace {

// The owner window: notes that the link is down.
bool g_bClosed = false;
unsigned g_nReceivedSum = 0;  // what the records said, so that reading them is not left out
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const UINT commMessage = RegisterWindowMessage(kCommDataMessageName);
  if (msg == commMessage && wParam == 0 && lParam) {
    const auto& n = *reinterpret_cast<const CommNotify*>(lParam);
    if (n.kind == COMM_DISCONNECTED) g_bClosed = true;
    // The record and its data are the library's, valid during the call: read them whole.
    unsigned sum = 0;
    if (n.kind == COMM_RECEIVED && n.code == COMM_COMPLETE && n.data)
      for (DWORD i = 0; i < n.total; ++i) sum += n.data[i];
    g_nReceivedSum += sum;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND OwnerWindow() {
  static HWND hwnd = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "FuzzCommOwner";
    RegisterClass(&wc);
    return CreateWindowEx(0, "FuzzCommOwner", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }();
  return hwnd;
}

// Pumps for at most `limitMs` of real time, the fake clock a second ahead at each turn.
void PumpWhileOpen(QFakeClock& clock, int limitMs) {
  const DWORD start = ::GetTickCount();
  for (int turn = 0; !g_bClosed && int(::GetTickCount() - start) < limitMs; ++turn) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    QEventLoop::Current().Wait(2);
    if (turn % 4 == 3) clock.Advance(1000);
  }
}

}  // namespace

QUELBO_FUZZ_TARGET(comm_session)(const uint8_t* data, size_t size) {
  fuzz::Home();
  static auto* server = new fuzz::LoopbackPeer;
  static QScopedFakeClock* clock = new QScopedFakeClock;
  fuzz::Input in{data, size};
  static const int kKinds[] = {-1, PROXY_SOCKS4, PROXY_SOCKS4A, PROXY_SOCKS5, PROXY_HTTP_CONNECT, PROXY_HTTP_TUNNEL,
                               PROXY_HTTP_TUNNEL2};
  const int kind = kKinds[in.Byte() % (sizeof kKinds / sizeof kKinds[0])];
  const size_t nPiece = size_t(in.Byte()) + 1;
  server->SetBytes(std::string(reinterpret_cast<const char*>(in.data), in.size), nPiece);

  // The way in, as the settings file gives it.
  const CString file = GetPathOfType(PATH_SETTING) + "Communication.ini";
  SiteBlock site{};
  if (kind >= 0) {
    site.bUseProxy = 1;
    site.nProxyPresent = 1;
    std::snprintf(site.proxy.szAddress, sizeof site.proxy.szAddress, "127.0.0.1");
    std::snprintf(site.proxy.szUser, sizeof site.proxy.szUser, "pu");
    std::snprintf(site.proxy.szPassword, sizeof site.proxy.szPassword, "pw");
    site.proxy.nPort = server->Port();
    site.proxy.nType = kind;
  }
  WritePrivateProfileString("x", "y", "0", file);
  CIniSettings settings;
  settings.WriteSiteBlock(&site, file);

  QEVHANDLE handle = nullptr;
  QevConnectBlock block{};
  std::snprintf(block.address, sizeof block.address, "127.0.0.1");
  std::snprintf(block.user, sizeof block.user, "trader");
  std::snprintf(block.password, sizeof block.password, "s3cret");
  block.port = static_cast<WORD>(server->Port());
  block.flags = static_cast<SHORT>(QEV_FLAG_INFLATE | QEV_FLAG_OWN_USER);
  block.connectionCode = 0x102;
  block.owner = OwnerWindow();
  block.handleSlot = &handle;
  g_bClosed = false;
  if (QevConnect(&block) != 1) return 0;
  PumpWhileOpen(*clock, 3000);
  if (CCommHandleManager::Get().Find(handle)) {
    QevDisconnect(handle);
    PumpWhileOpen(*clock, 3000);
  }
  return 0;
}
