#include "platform/backend/Backend.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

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

QBackendFactory RegisteredFactory(const std::string& name) {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  auto it = Factories().find(name);
  return it == Factories().end() ? nullptr : it->second;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where a backend's module may be: beside the layer itself (the build's bin folder, or
// wherever the program and its libraries were put together), then beside the program.
std::vector<std::string> ModuleFolders() {
  std::vector<std::string> folders;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&RegisteredFactory), &info) && info.dli_fname)
    folders.push_back(FolderOf(info.dli_fname));
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    std::string folder = FolderOf(exe);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

// Loads the module that brings backend `name`; it registers the backend from its static
// initializer. False, with the reason, when no folder holds a module that loads.
bool LoadBackendModule(const std::string& name, std::string* error) {
  const std::string file = "libplatform_" + name + ".so";
  std::string reasons;
  for (const std::string& folder : ModuleFolders()) {
    if (folder.empty()) continue;
    const std::string path = folder + file;
    if (access(path.c_str(), F_OK) != 0) continue;
    // Kept for the rest of the process: the backend made from it is never unloaded.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return true;
    const char* why = dlerror();
    reasons += std::string(reasons.empty() ? "" : "; ") + (why ? why : path);
  }
  if (error) *error = file + (reasons.empty() ? " was not found beside the program" : " cannot be loaded: " + reasons);
  return false;
}

std::unique_ptr<QBackend> Choose() {
  const char* env = getenv("QUELBO_BACKEND");
  std::string want = env && *env ? env : "";
  if (want.empty()) {
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    want = (x && *x) || (w && *w) ? "sdl" : "headless";
  }
  if (want != "headless") {
    std::string error;
    if (auto b = QMakeBackend(want, &error)) return b;
    fprintf(stderr, "display backend \"%s\": %s; running headless\n", want.c_str(), error.c_str());
  }
  return std::make_unique<QHeadlessBackend>();
}

}  // namespace

std::unique_ptr<QBackend> QMakeBackend(const std::string& name, std::string* error) {
  std::string reason;
  if (name == "headless") return std::make_unique<QHeadlessBackend>();
  // The name becomes part of a file name: only plain names, never a path.
  const bool plain = !name.empty() && name.size() <= 32 &&
                     std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
  QBackendFactory factory = RegisteredFactory(name);
  if (!factory && !plain) reason = "not a backend's name";
  else if (!factory && LoadBackendModule(name, &reason)) {
    factory = RegisteredFactory(name);
    if (!factory) reason = "libplatform_" + name + ".so brings no backend of that name";
  }
  if (factory) {
    if (auto b = factory()) return b;
    reason = "it could not start";
  }
  if (error) *error = reason;
  return nullptr;
}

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
