#include "platform/backend/Backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/win/EventLoop.h"

namespace {

std::mutex& FactoryMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, QBackendFactory>& Factories() {
  static std::map<std::string, QBackendFactory> f;
  return f;
}

std::atomic<DWORD> g_inputThread{0};

std::unique_ptr<QBackend> Choose() {
  const char* env = getenv("QUELBO_BACKEND");
  std::string want = env && *env ? env : "";
  if (want.empty()) {
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    want = (x && *x) || (w && *w) ? "sdl" : "headless";
  }
  if (want != "headless") {
    QBackendFactory f = nullptr;
    {
      std::lock_guard<std::mutex> lock(FactoryMutex());
      auto it = Factories().find(want);
      if (it != Factories().end()) f = it->second;
    }
    if (f) {
      if (auto b = f()) return b;
      fprintf(stderr, "backend \"%s\" could not start; running headless\n", want.c_str());
    } else if (env && *env) {
      fprintf(stderr, "backend \"%s\" is not available; running headless\n", want.c_str());
    }
  }
  return std::make_unique<QHeadlessBackend>();
}

}  // namespace

void QRegisterBackend(const char* name, QBackendFactory factory) {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  Factories()[name] = factory;
}

QBackend& QGetBackend() {
  static QBackend* backend = [] {
    QBackend* b = Choose().release();  // lives as long as the process
    g_inputThread = QCurrentThreadId();
    SIZE size = b->ScreenSize();
    QSetScreenSize(size.cx, size.cy);
    b->Attach(QEventLoop::Current());
    return b;
  }();
  return *backend;
}

// The keyboard and the mouse belong to the thread that started the window system. When that
// thread has ended (a user-interface thread that happened to create the first window), they
// pass to the next thread of the window system that asks, so that input is never left
// queued for a thread that will not read it again.
DWORD QInputThreadId() {
  QGetBackend();
  DWORD owner = g_inputThread.load();
  if (QEventLoop::ForThread(owner)) return owner;
  // Only a thread with a loop of its own (one that uses the window system) takes them over.
  std::shared_ptr<QEventLoop> mine = QEventLoop::ForThread(QCurrentThreadId());
  if (mine && g_inputThread.compare_exchange_strong(owner, mine->ThreadId())) QGetBackend().Attach(*mine);
  return g_inputThread.load();
}
