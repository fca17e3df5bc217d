// Notification-area icons. The layer keeps the icons and answers as the shell does: a second
// add of the same window and id fails, and so do modifying or deleting an icon that was never
// added. The display backend shows them in the desktop's tray (where the desktop has none, an
// add fails); clicks on an icon come to its window as its callback message, with the icon's
// id in wParam and the mouse message in lParam. Tests and diagnostics read the icons with
// QTrayIcons().
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010

#define NIS_HIDDEN 0x00000001
#define NIS_SHAREDICON 0x00000002

typedef struct _NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  CHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  CHAR szInfoTitle[64];
  DWORD dwInfoFlags;
} NOTIFYICONDATA, NOTIFYICONDATAA, *PNOTIFYICONDATA, *PNOTIFYICONDATAA;

// cbSize must cover at least the fields up to the tip.
BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data);
inline BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATA data) { return Shell_NotifyIcon(message, data); }

struct QTrayIcon {
  HWND window = NULL;
  UINT id = 0;
  UINT callbackMessage = 0;
  HICON icon = NULL;
  std::string tip;
  DWORD state = 0;
  std::string info, infoTitle;  // the last balloon
};
// The icons now shown, in the order they were added.
std::vector<QTrayIcon> QTrayIcons();
