#include "platform/sys/shell/Tray.h"

#include <cstddef>
#include <cstring>
#include <mutex>

#include "platform/sys/process/LastError.h"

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
      g_icons.push_back(icon);
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == g_icons.end()) return FALSE;
      Apply(*it, *data);
      return TRUE;
    case NIM_DELETE:
      if (it == g_icons.end()) return FALSE;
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
