// Hot keys: kept per window and id. Where the display lets the program take keys from the
// whole desktop, each registered key is grabbed there and its presses come from the backend
// whichever program has the focus; otherwise a key-down of the program's own input that
// matches one (with exactly its modifiers) becomes WM_HOTKEY for the window that registered it.
#include "platform/win/HotKey.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/threads/Thread.h"
#include "platform/win/WinApi.h"

void QForgetAltAlone();  // DefWindowProc.cpp

namespace {
struct HotKey {
  HWND hwnd;
  int id;
  UINT modifiers;  // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN
  UINT vk;
  bool noRepeat;
  DWORD thread;  // the registering thread: a key without a window goes to its queue
  bool grabbed;  // taken from the desktop through the backend
};
std::mutex g_mutex;
std::vector<HotKey> g_keys;

constexpr DWORD kAlreadyRegistered = 1409;  // ERROR_HOTKEY_ALREADY_REGISTERED
constexpr DWORD kNotRegistered = 1419;      // ERROR_HOTKEY_NOT_REGISTERED
constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

UINT CurrentModifiers() {
  UINT m = 0;
  if (GetKeyState(VK_MENU) < 0) m |= MOD_ALT;
  if (GetKeyState(VK_CONTROL) < 0) m |= MOD_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) m |= MOD_SHIFT;
  if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) m |= MOD_WIN;
  return m;
}

// "Ctrl+Alt+F11", for the run log.
std::string HotKeyText(UINT modifiers, UINT vk) {
  std::string s;
  if (modifiers & MOD_CONTROL) s += "Ctrl+";
  if (modifiers & MOD_ALT) s += "Alt+";
  if (modifiers & MOD_SHIFT) s += "Shift+";
  if (modifiers & MOD_WIN) s += "Win+";
  char key[16];
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
    std::snprintf(key, sizeof key, "%c", char(vk));
  else if (vk >= VK_F1 && vk <= VK_F1 + 23)
    std::snprintf(key, sizeof key, "F%u", vk - VK_F1 + 1);
  else
    std::snprintf(key, sizeof key, "key 0x%02X", vk);
  return s + key;
}

// Gives back the desktop grabs of the keys removed; called without the lock held.
void ReleaseGrabs(const std::vector<HotKey>& removed) {
  for (const HotKey& k : removed)
    if (k.grabbed) QGetBackend().ReleaseHotKey(k.modifiers, k.vk);
}

// Drops the keys of windows that are gone (Windows frees them with the window), so that
// their desktop grabs do not keep the key from other programs.
std::vector<HotKey> TakeOrphansLocked() {
  std::vector<HotKey> gone;
  for (auto it = g_keys.begin(); it != g_keys.end();) {
    if (it->hwnd && !IsWindow(it->hwnd)) {
      gone.push_back(*it);
      it = g_keys.erase(it);
    } else {
      ++it;
    }
  }
  return gone;
}

void PostHotKey(const HotKey& k) {
  // Alt held for the hot key must not open the menu bar when it is let go.
  QForgetAltAlone();
  LPARAM lParam = MAKELPARAM(k.modifiers, k.vk);
  if (k.hwnd)
    PostMessage(k.hwnd, WM_HOTKEY, WPARAM(k.id), lParam);
  else
    PostThreadMessage(k.thread, WM_HOTKEY, WPARAM(k.id), lParam);
}
}  // namespace

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
  if (hWnd && !IsWindow(hWnd)) {
    SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
    return FALSE;
  }
  if (vk == 0 || vk > 0xFF || (fsModifiers & ~(kModifierMask | MOD_NOREPEAT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  QBackend& backend = QGetBackend();
  std::unique_lock<std::mutex> lock(g_mutex);
  std::vector<HotKey> orphans = TakeOrphansLocked();
  UINT mods = fsModifiers & kModifierMask;
  bool taken = std::any_of(g_keys.begin(), g_keys.end(), [&](const HotKey& k) {
    return (k.vk == vk && k.modifiers == mods) || (k.hwnd == hWnd && k.id == id);
  });
  HotKey key{hWnd, id, mods, vk, (fsModifiers & MOD_NOREPEAT) != 0, GetCurrentThreadId(), false};
  std::string why;
  bool refused = false;
  if (!taken && backend.CanGrabHotKeys()) {
    // Under the lock, so that two threads cannot both grab the same key.
    key.grabbed = backend.GrabHotKey(mods, vk, &why);
    refused = !key.grabbed;
  }
  if (!taken && !refused) g_keys.push_back(key);
  lock.unlock();
  ReleaseGrabs(orphans);
  if (refused) {
    // As when another program registered it first: the key is not the program's.
    std::fprintf(stderr, "hot key %s cannot be registered: %s\n", HotKeyText(mods, vk).c_str(), why.c_str());
    SetLastError(kAlreadyRegistered);
    return FALSE;
  }
  if (taken) {
    SetLastError(kAlreadyRegistered);
    return FALSE;
  }
  return TRUE;
}

BOOL UnregisterHotKey(HWND hWnd, int id) {
  std::unique_lock<std::mutex> lock(g_mutex);
  auto it = std::find_if(g_keys.begin(), g_keys.end(), [&](const HotKey& k) { return k.hwnd == hWnd && k.id == id; });
  if (it == g_keys.end()) {
    SetLastError(kNotRegistered);
    return FALSE;
  }
  HotKey removed = *it;
  g_keys.erase(it);
  lock.unlock();
  ReleaseGrabs({removed});
  return TRUE;
}

void QHotKeysWindowGone(HWND hwnd) {
  std::vector<HotKey> removed;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_keys.begin(); it != g_keys.end();) {
      if (it->hwnd == hwnd) {
        removed.push_back(*it);
        it = g_keys.erase(it);
      } else {
        ++it;
      }
    }
  }
  ReleaseGrabs(removed);
}

BOOL QHotKeysAreSystemWide() { return QGetBackend().CanGrabHotKeys() ? TRUE : FALSE; }

BOOL QDispatchHotKey(UINT vk, BOOL bRepeat) {
  HotKey found{};
  std::vector<HotKey> orphans;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    UINT now = CurrentModifiers();
    // A key whose window is gone is dropped rather than posted to a stranger.
    orphans = TakeOrphansLocked();
    auto it = std::find_if(g_keys.begin(), g_keys.end(), [&](const HotKey& k) {
      return k.vk == vk && k.modifiers == now;
    });
    if (it != g_keys.end()) found = *it;
  }
  ReleaseGrabs(orphans);
  if (!found.vk) return FALSE;
  if (bRepeat && found.noRepeat) return TRUE;  // held down: eaten, not repeated
  PostHotKey(found);
  return TRUE;
}

void QInputSystemHotKey(UINT modifiers, UINT vk, bool repeat) {
  HotKey found{};
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = std::find_if(g_keys.begin(), g_keys.end(), [&](const HotKey& k) {
      return k.grabbed && k.vk == vk && k.modifiers == modifiers && (!k.hwnd || IsWindow(k.hwnd));
    });
    if (it == g_keys.end() || (repeat && it->noRepeat)) return;
    found = *it;
  }
  PostHotKey(found);
}
