#include "commlib/session/CommNoticeWindow.h"

#include <cstdio>
#include <map>

#include "commlib/session/ExSession.h"
#include "platform/win/win.h"

namespace {

constexpr UINT kRelayNotice = WM_USER + 1;   // lParam: an owned Relay
constexpr UINT kRunDeferred = WM_USER + 2;   // lParam: an owned std::function

struct Relay {
  HWND owner;
  UINT message;
  CommNotify notice;
};

// Each thread that runs connections (the caller's and the speed test's) has its own window,
// timers and pending notices: a connection lives on the thread that made it.
// (Plain pointers: a thread-local object with a destructor would outlive an unloaded library.)
std::map<UINT_PTR, CExSession*>& Timers() {
  static thread_local std::map<UINT_PTR, CExSession*>* timers = nullptr;
  if (!timers) timers = new std::map<UINT_PTR, CExSession*>;
  return *timers;
}

}  // namespace

CCommNoticeWindow& CCommNoticeWindow::Get() {
  static thread_local CCommNoticeWindow* window = nullptr;
  if (!window) window = new CCommNoticeWindow;
  return *window;
}

// A name of this copy of the library's own, so that two copies loaded in one process (a
// test and the shared library) never share a window procedure.
const char* CCommNoticeWindow::ClassName() {
  static char name[48];
  if (!name[0]) snprintf(name, sizeof name, "QevCommNotice%p", reinterpret_cast<void*>(&WindowProc));
  return name;
}

HWND CCommNoticeWindow::Window() {
  const char* kClassName = ClassName();
  if (!m_window || !IsWindow(m_window)) {
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, kClassName, &wc)) {
      wc.lpfnWndProc = &CCommNoticeWindow::WindowProc;
      wc.lpszClassName = kClassName;
      RegisterClass(&wc);
    }
    m_window = CreateWindowEx(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                              nullptr);
  }
  return m_window;
}

void CCommNoticeWindow::PostDisconnected(HWND owner, UINT message, const CommNotify& notice) {
  auto* relay = new Relay{owner, message, notice};
  if (!PostMessage(Window(), kRelayNotice, 0, reinterpret_cast<LPARAM>(relay))) {
    delete relay;
    return;
  }
  ++m_pending[notice.handle];
}

bool CCommNoticeWindow::HasPendingNotices(QEVHANDLE handle) const { return m_pending.count(handle) != 0; }

void CCommNoticeWindow::PostDeferred(std::function<void()> action) {
  auto* f = new std::function<void()>(std::move(action));
  if (!PostMessage(Window(), kRunDeferred, 0, reinterpret_cast<LPARAM>(f))) {
    (*f)();
    delete f;
  }
}

void CCommNoticeWindow::SetLoginTimer(CExSession* transport, UINT ms) {
  Timers()[transport->Serial()] = transport;
  SetTimer(Window(), transport->Serial(), ms, nullptr);
}

void CCommNoticeWindow::KillLoginTimer(CExSession* transport) {
  if (Timers().erase(transport->Serial()) && m_window) KillTimer(m_window, transport->Serial());
}

bool CCommNoticeWindow::HasLoginTimer(const CExSession* transport) const {
  return Timers().count(transport->Serial()) != 0;
}

void CCommNoticeWindow::Forget(CExSession* transport) { KillLoginTimer(transport); }

void CCommNoticeWindow::Destroy() {
  if (m_window && IsWindow(m_window)) {
    // Run what is still waiting, so that nothing is leaked or left behind.
    MSG msg;
    while (PeekMessage(&msg, m_window, kRelayNotice, kRunDeferred, PM_REMOVE))
      WindowProc(m_window, msg.message, msg.wParam, msg.lParam);
    DestroyWindow(m_window);
  }
  m_window = nullptr;
  m_pending.clear();
  UnregisterClass(ClassName(), nullptr);
}

LRESULT CALLBACK CCommNoticeWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  switch (message) {
    case kRelayNotice: {
      auto* relay = reinterpret_cast<Relay*>(lParam);
      if (IsWindow(relay->owner))
        SendMessage(relay->owner, relay->message, 0, reinterpret_cast<LPARAM>(&relay->notice));
      auto& pending = Get().m_pending;
      auto it = pending.find(relay->notice.handle);
      if (it != pending.end() && --it->second <= 0) pending.erase(it);
      delete relay;
      return 0;
    }
    case kRunDeferred: {
      auto* f = reinterpret_cast<std::function<void()>*>(lParam);
      (*f)();
      delete f;
      return 0;
    }
    case WM_TIMER: {
      KillTimer(hwnd, wParam);
      auto it = Timers().find(wParam);
      if (it != Timers().end()) {
        CExSession* transport = it->second;
        Timers().erase(it);
        transport->OnLoginTimeout();
      }
      return 0;
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

