// CHoverTracker: gives a window a hot state (the mouse is over it) through mouse-leave
// notices; on each change it can repaint the window or have its frame computed again.
#pragma once

#include "platform/platform.h"

class CHoverTracker {
 public:
  enum { kRepaint = 0x1, kFrameChanged = 0x2 };

  void Init(HWND hWnd, BYTE nFlags) { m_hWnd = hWnd, m_nFlags = nFlags; }
  // TRUE when the window has just become hot. hWnd null: the tracker's own window.
  BOOL OnMouseMove(HWND hWnd = nullptr);
  void OnMouseLeave(HWND hWnd = nullptr);
  BOOL IsHot() const { return m_bHot != 0; }
  HWND GetTrackedWindow() const { return m_hTracked; }

 private:
  void StateChanged();
  static void RequestLeave(HWND hWnd, DWORD dwExtra);

  HWND m_hWnd = nullptr;
  HWND m_hTracked = nullptr;
  BYTE m_nFlags = 0;
  BYTE m_bHot = 0;
};
