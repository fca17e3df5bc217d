// Hot keys of the program: kept per window and id; a key-down that matches one (with exactly
// its modifiers) becomes WM_HOTKEY for the window that registered it.
#include "platform/win/HotKey.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/sys/LastError.h"
#include "platform/win/WinApi.h"

void QForgetAltAlone();  // DefWindowProc.cpp

namespace {
struct HotKey {
  HWND hwnd;
  int id;
  UINT modifiers;  // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN
  UINT vk;
  bool noRepeat;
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
  std::lock_guard<std::mutex> lock(g_mutex);
  UINT mods = fsModifiers & kModifierMask;
  for (const HotKey& k : g_keys) {
    if (k.vk == vk && k.modifiers == mods) {
      SetLastError(kAlreadyRegistered);
      return FALSE;
    }
    if (k.hwnd == hWnd && k.id == id) {
      SetLastError(kAlreadyRegistered);
      return FALSE;
    }
  }
  g_keys.push_back(HotKey{hWnd, id, mods, vk, (fsModifiers & MOD_NOREPEAT) != 0});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hWnd, int id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = std::find_if(g_keys.begin(), g_keys.end(), [&](const HotKey& k) { return k.hwnd == hWnd && k.id == id; });
  if (it == g_keys.end()) {
    SetLastError(kNotRegistered);
    return FALSE;
  }
  g_keys.erase(it);
  return TRUE;
}

BOOL QHotKeysAreSystemWide() { return FALSE; }

BOOL QDispatchHotKey(UINT vk, BOOL bRepeat) {
  HotKey found{};
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    UINT now = CurrentModifiers();
    // A key whose window is gone is dropped rather than posted to a stranger.
    std::erase_if(g_keys, [](const HotKey& k) { return k.hwnd && !IsWindow(k.hwnd); });
    auto it = std::find_if(g_keys.begin(), g_keys.end(), [&](const HotKey& k) {
      return k.vk == vk && k.modifiers == now;
    });
    if (it == g_keys.end()) return FALSE;
    if (bRepeat && it->noRepeat) return TRUE;  // held down: eaten, not repeated
    found = *it;
  }
  // Alt held for the hot key must not open the menu bar when it is let go.
  QForgetAltAlone();
  LPARAM lParam = MAKELPARAM(found.modifiers, found.vk);
  // A key registered without a window goes to the thread's queue.
  if (found.hwnd)
    PostMessage(found.hwnd, WM_HOTKEY, WPARAM(found.id), lParam);
  else
    PostThreadMessage(GetCurrentThreadId(), WM_HOTKEY, WPARAM(found.id), lParam);
  return TRUE;
}
