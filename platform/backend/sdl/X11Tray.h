// Icons in the X11 desktop's notification area: the desktop's tray (the owner of the
// _NET_SYSTEM_TRAY_S<screen> selection) is asked to dock a small window of ours for each
// icon, which draws the icon's picture and reports the clicks on it. The X headers stay inside
// the .cpp (their macros clash with the window system's names).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class QX11Tray {
 public:
  struct Mouse {
    HWND hwnd;
    UINT id;
    enum Kind { kMove, kDown, kUp, kDouble } kind;
    int button;  // 0 left, 1 middle, 2 right (none for a move)
  };
  // An icon's picture: 0xAARRGGBB pixels in top-down rows.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
  };

  // Null when no X display can be opened.
  static std::unique_ptr<QX11Tray> Open();
  virtual ~QX11Tray() = default;

  // Adds the icon of (hwnd, id) to the tray, or changes its picture and tip (UTF-8). False
  // when the desktop has no tray (the icon is then not kept).
  virtual bool Show(HWND hwnd, UINT id, const Picture& picture, const std::string& tip) = 0;
  virtual void Remove(HWND hwnd, UINT id) = 0;
  // Reads what the X server sent: draws the icons that need it, docks them again in a tray
  // that took over the desktop, and appends what the mouse did on them (a second press within
  // doubleClickMs is a double click). Safe from any thread.
  virtual void Poll(std::vector<Mouse>* mouse, unsigned doubleClickMs) = 0;
  // Whether events were read from the connection and wait for Poll (no request is made).
  virtual bool Queued() = 0;
  // The connection's descriptor, readable when events wait.
  virtual int Fd() const = 0;
};
