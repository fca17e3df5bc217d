#include "platform/sys/shell/Tray.h"

#include <cstddef>
#include <cstring>
#include <mutex>

#include "platform/backend/Backend.h"
#include "platform/base/CodePage.h"
#include "platform/sys/process/LastError.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

std::mutex g_lock;
std::vector<QTrayIcon> g_icons;

std::string Text(const char* field, size_t cap) { return std::string(field, strnlen(field, cap)); }

// Copies the fields that uFlags names; fields beyond cbSize are left alone.
void Apply(QTrayIcon& icon, const NOTIFYICONDATA& d) {
  if (d.uFlags & NIF_MESSAGE) icon.callbackMessage = d.uCallbackMessage;
  if (d.uFlags & NIF_ICON) icon.icon = d.hIcon;
  if (d.uFlags & NIF_TIP) {
    // The short form of the record holds a 64-character tip.
    size_t cap = d.cbSize >= offsetof(NOTIFYICONDATA, dwState) ? sizeof d.szTip : 64;
    icon.tip = Text(d.szTip, cap);
  }
  if ((d.uFlags & NIF_STATE) && d.cbSize >= offsetof(NOTIFYICONDATA, szInfo))
    icon.state = (icon.state & ~d.dwStateMask) | (d.dwState & d.dwStateMask);
  if ((d.uFlags & NIF_INFO) && d.cbSize >= offsetof(NOTIFYICONDATA, dwInfoFlags)) {
    icon.info = Text(d.szInfo, sizeof d.szInfo);
    icon.infoTitle = Text(d.szInfoTitle, sizeof d.szInfoTitle);
  }
}

// Shows the icon in the desktop's tray as it now stands, or takes it out while it is hidden;
// false when the desktop has no tray.
bool Present(const QTrayIcon& icon) {
  QBackend& backend = QGetBackend();
  if (icon.state & NIS_HIDDEN) {
    backend.RemoveTrayIcon(icon.window, icon.id);
    return true;
  }
  return backend.ShowTrayIcon(icon.window, icon.id, icon.icon, QGbkToUtf8(icon.tip));
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data) {
  if (!data || data->cbSize < offsetof(NOTIFYICONDATA, szTip) + 64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_icons.begin();
  while (it != g_icons.end() && !(it->window == data->hWnd && it->id == data->uID)) ++it;
  switch (message) {
    case NIM_ADD: {
      if (it != g_icons.end() || !data->hWnd) return FALSE;
      QTrayIcon icon;
      icon.window = data->hWnd;
      icon.id = data->uID;
      Apply(icon, *data);
      // A desktop without a tray takes no icon, as a shell without a task bar.
      if (!Present(icon)) return FALSE;
      g_icons.push_back(icon);
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == g_icons.end()) return FALSE;
      Apply(*it, *data);
      // A tray that went away takes the change as a new icon when it is back.
      return Present(*it);
    case NIM_DELETE:
      if (it == g_icons.end()) return FALSE;
      QGetBackend().RemoveTrayIcon(it->window, it->id);
      g_icons.erase(it);
      return TRUE;
    case NIM_SETFOCUS:
    case NIM_SETVERSION:
      return it != g_icons.end();
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

std::vector<QTrayIcon> QTrayIcons() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_icons;
}

void QInputTrayMouse(HWND hwnd, UINT id, UINT message) {
  UINT callback = 0;
  {
    std::lock_guard<std::mutex> g(g_lock);
    for (const QTrayIcon& icon : g_icons)
      if (icon.window == hwnd && icon.id == id) callback = icon.callbackMessage;
  }
  if (callback && IsWindow(hwnd)) PostMessage(hwnd, callback, id, message);
}
