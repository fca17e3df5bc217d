// CQevMenu: the popup menu base. While it tracks, the owner and the menu are the thread's
// tracking window and menu; an item id of -1 is given to the system as 0.
#pragma once

#include "platform/platform.h"

class CQevMenu : public CMenu {
  DECLARE_DYNCREATE(CQevMenu)
 public:
  CQevMenu() = default;

  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pOwner, LPCRECT lpRect = nullptr);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    return CMenu::GetMenuString(nIDItem, rString, nFlags);
  }

  // The window and menu of the popup this thread is tracking now (null outside a call).
  static HWND GetTrackingWindow();
  static HMENU GetTrackingMenu();
};
