#include "toolkit/menus/popup/TkTrackPopupMenu.h"

#include "toolkit/menus/popup/TkPopupMenuWnd.h"

UINT TrackToolkitPopupMenu(CWnd* pWnd, HMENU hMenu, int x, int y, UINT nFlags) {
  if (!pWnd || !hMenu || !::IsWindow(pWnd->m_hWnd)) return 0;
  // A menu whose first item is a pop-up is shown as that pop-up.
  const bool bTakeFirstSubMenu = ::GetSubMenu(hMenu, 0) != nullptr;
  auto* pPopup = new CTkPopupMenuWnd;  // the end of the tracking deletes it
  if (!pPopup->LoadFromMenu(pWnd->m_hWnd, hMenu, bTakeFirstSubMenu)) {
    delete pPopup;
    return 0;
  }
  // The chosen command is known on return only when the menu is tracked modally; otherwise it
  // reaches the window as WM_COMMAND once chosen. A menu shown for display only would never be
  // chosen from nor freed: it is tracked as any other.
  nFlags &= ~UINT(PMTF_DISPLAY_ONLY);
  const bool bModal = (nFlags & PMTF_MODAL) != 0;
  int nResult = 0;
  // A tracking that fails has destroyed and deleted the popup.
  if (!pPopup->TrackPopupMenu(nFlags, x, y, nullptr, 0, nullptr, bModal ? &nResult : nullptr)) return 0;
  return bModal ? UINT(nResult) : 0;
}
