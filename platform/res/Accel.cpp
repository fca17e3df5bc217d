/*
 * Keeps accelerator tables in a process-wide map and turns matching key messages into WM_COMMAND.
 * Tables come from a resource or from an array, and both ways end in Store, which hands out the
 * handle. The handle is a map key and not a pointer, so an unknown or destroyed one is simply not
 * found. One mutex guards both the map and the handle counter.
 */
#include "platform/res/Accel.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/res/Resource.h"
#include "platform/sys/process/LastError.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"

namespace {

std::mutex g_accelLock;
std::map<uintptr_t, std::vector<ACCEL>>& AccelTables() {
  static std::map<uintptr_t, std::vector<ACCEL>> tables;
  return tables;
}
uintptr_t g_next = 0x60000;

HACCEL Store(std::vector<ACCEL> entries) {
  std::lock_guard<std::mutex> lock(g_accelLock);
  // The counter is raised before use, so the first handle is 0x60004 and null is not handed out at
  // the start.
  g_next += 4;
  AccelTables()[g_next] = std::move(entries);
  return reinterpret_cast<HACCEL>(g_next);
}

// GetKeyState sets the high bit of its 16-bit result while the key is down, which makes it
// negative.
bool Down(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  const void* data = nullptr;
  DWORD size = 0;
  if (!QFindResourceData(instance, name, RT_ACCELERATOR, &data, &size)) return nullptr;
  const auto* p = static_cast<const unsigned char*>(data);
  std::vector<ACCEL> entries;
  // Stops at the entry flagged 0x80 or when less than a whole entry is left. The mark is stripped
  // on storing: flags 0x89 become 0x09, FVIRTKEY | FCONTROL.
  for (DWORD at = 0; at + sizeof(QAccelTableEntry) <= size; at += sizeof(QAccelTableEntry)) {
    QAccelTableEntry e;
    memcpy(&e, p + at, sizeof e);
    entries.push_back({static_cast<BYTE>(e.flags & 0x7F), e.key, e.cmd});
    if (e.flags & 0x80) break;
  }
  return Store(std::move(entries));
}

HACCEL CreateAcceleratorTable(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Store(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL accel) {
  std::lock_guard<std::mutex> lock(g_accelLock);
  return AccelTables().erase(reinterpret_cast<uintptr_t>(accel)) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL accel, LPACCEL entries, int count) {
  std::lock_guard<std::mutex> lock(g_accelLock);
  auto it = AccelTables().find(reinterpret_cast<uintptr_t>(accel));
  if (it == AccelTables().end()) return 0;
  int n = static_cast<int>(it->second.size());
  // A null buffer asks for the table's size, so a caller can allocate before copying.
  if (!entries) return n;
  n = std::min(n, count);
  for (int i = 0; i < n; ++i) entries[i] = it->second[i];
  return n;
}

int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) {
  if (!hwnd || !accel || !msg) return 0;
  bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool isChar = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !isChar) return 0;
  WORD cmd = 0;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(g_accelLock);
    auto it = AccelTables().find(reinterpret_cast<uintptr_t>(accel));
    if (it == AccelTables().end()) return 0;
    // Alt is what the key data says, or the key state: a key message is also a system one
    // when no window has the focus or for F10, and that holds no Alt.
    bool alt = (HIWORD(msg->lParam) & KF_ALTDOWN) != 0 || Down(VK_MENU);
    for (const ACCEL& a : it->second) {
      if (a.fVirt & FVIRTKEY) {
        if (!keyDown || a.key != msg->wParam) continue;
        // Modifiers must match exactly: a Ctrl+S entry does not fire while Shift is also down. The
        // first matching entry wins.
        if (((a.fVirt & FSHIFT) != 0) != Down(VK_SHIFT)) continue;
        if (((a.fVirt & FCONTROL) != 0) != Down(VK_CONTROL)) continue;
        if (((a.fVirt & FALT) != 0) != alt) continue;
      } else {
        // Character entries skip the Shift and Ctrl tests, since the character code already
        // reflects those keys.
        if (!isChar || a.key != (msg->wParam & 0xFF)) continue;
        if (((a.fVirt & FALT) != 0) != alt) continue;
      }
      cmd = a.cmd;
      found = true;
      break;
    }
  }
  if (!found) return 0;
  // Sent after the lock is released, because the command handler may call these functions and the
  // mutex is not recursive. The 1 in the high word marks an accelerator: command 100 gives
  // 0x10064.
  SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
  return 1;
}
