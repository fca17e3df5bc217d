/*
 * Wraps the system popup calls, recording per thread which window and menu are being tracked, and
 * adjusting item ids before they reach the system.
 */
#include "controls/bars/QevMenu.h"

namespace {

thread_local HWND t_hTrackingWindow = nullptr;
thread_local HMENU t_hTrackingMenu = nullptr;

// A 32-bit -1 widened to 64 bits is 0xFFFFFFFF, so both forms count.
UINT_PTR SystemId(UINT_PTR nID) { return nID == static_cast<UINT_PTR>(-1) || nID == 0xFFFFFFFFu ? 0 : nID; }

}  // namespace

IMPLEMENT_DYNCREATE(CQevMenu, CMenu)

HWND CQevMenu::GetTrackingWindow() { return t_hTrackingWindow; }
HMENU CQevMenu::GetTrackingMenu() { return t_hTrackingMenu; }

BOOL CQevMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pOwner, LPCRECT lpRect) {
  HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  // Saved and put back, so a popup tracked inside another leaves the outer one current afterwards.
  HWND hOldWindow = t_hTrackingWindow;
  HMENU hOldMenu = t_hTrackingMenu;
  t_hTrackingWindow = hOwner;
  t_hTrackingMenu = m_hMenu;
  BOOL bResult = ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, hOwner, lpRect);
  t_hTrackingWindow = hOldWindow;
  t_hTrackingMenu = hOldMenu;
  return bResult;
}

BOOL CQevMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::InsertMenu(m_hMenu, nPosition, nFlags, SystemId(nIDNewItem), lpszNewItem);
}

BOOL CQevMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::AppendMenu(m_hMenu, nFlags, SystemId(nIDNewItem), lpszNewItem);
}
