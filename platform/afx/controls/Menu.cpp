/*
 * Wraps menu handles in objects and routes owner-draw messages to them. Attach records a handle in
 * a per-thread handle map and in a per-thread set, and Detach takes it out of both; creating,
 * loading and destroying all go through this pair. Most other methods hand their arguments to the
 * Win32 call of the same name with m_hMenu in front. For owner-drawn items, AfxDrawMenuItem finds
 * the object from the handle in the message, while AfxMeasureMenuItem has to search the set. Both
 * see only menus attached on the calling thread.
 */
#include "platform/afx/controls/Menu.h"

#include <set>

#include "platform/afx/wnd/GdiObjects.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// The menus that have a permanent object in the calling thread: where the owner-drawn items
// that WM_MEASUREITEM names are looked for.
std::set<HMENU>& PermanentMenus() {
  // Allocated once per thread and not deleted, so a CMenu destroyed late in the thread's life can
  // still remove its entry.
  static thread_local auto* menus = new std::set<HMENU>;
  return *menus;
}

HBITMAP MenuBitmapOf(const CBitmap* pBmp) { return pBmp ? static_cast<HBITMAP>(pBmp->m_hObject) : nullptr; }

}  // namespace

// ---- Handle maps ----

CHandleMap<CMenu, HMENU>& CMenu::HandleMap() {
  // The callback clears the handle of a wrapper. With m_hMenu null, ~CMenu finds nothing to
  // destroy, so the real menu outlives its temporary object.
  static thread_local auto* map = new CHandleMap<CMenu, HMENU>([](CMenu* p) { p->m_hMenu = nullptr; });
  return *map;
}

// The wrapper made here gets its handle by direct assignment, not through Attach, so it enters
// neither the permanent entries nor PermanentMenus() and receives no owner-draw calls.
CMenu* CMenu::FromHandle(HMENU hMenu) {
  return HandleMap().FromHandle<CMenu>(hMenu, [](HMENU h) {
    CMenu* p = new CMenu;
    p->m_hMenu = h;
    return p;
  });
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu) { return hMenu ? HandleMap().LookupPermanent(hMenu) : nullptr; }

void CMenu::DeleteTempMap() { HandleMap().DeleteTemp(); }

// Takes ownership of hMenu. A null handle is refused, which is how a failed ::CreateMenu or
// ::LoadMenu turns into FALSE, and so is an object that already holds a menu.
BOOL CMenu::Attach(HMENU hMenu) {
  if (!hMenu || m_hMenu) return FALSE;
  m_hMenu = hMenu;
  // A handle wrapped twice keeps its first permanent object.
  if (!HandleMap().LookupPermanent(hMenu)) {
    HandleMap().SetPermanent(hMenu, this);
    PermanentMenus().insert(hMenu);
  }
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  // The entry is removed only if it names this object; a second wrapper of the same handle must
  // not unregister the first.
  if (h && HandleMap().LookupPermanent(h) == this) {
    HandleMap().RemoveHandle(h);
    PermanentMenus().erase(h);
  }
  m_hMenu = nullptr;
  return h;
}

// Destroying a menu also destroys its submenus. A CMenu whose handle was added to another menu as
// a pop-up must therefore be detached, or the same menu is destroyed twice.
CMenu::~CMenu() { DestroyMenu(); }

// ---- Making and destroying ----

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
  // Tested before loading: Attach would refuse the new handle, and the loaded menu would be left
  // without an owner.
  if (m_hMenu) return FALSE;
  return Attach(::LoadMenu(AfxFindResourceHandle(lpszResourceName, RT_MENU), lpszResourceName));
}

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }

BOOL CMenu::LoadMenuIndirect(const void* lpMenuTemplate) {
  if (m_hMenu) return FALSE;
  return Attach(::LoadMenuIndirect(lpMenuTemplate));
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detach runs first, so the map and the set no longer hold the handle when it dies; Windows may
  // give the same value to a later menu.
  return ::DestroyMenu(Detach());
}

// ---- Items ----

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
  // With MF_BITMAP the text argument carries a bitmap handle. The menu does not take ownership, so
  // the bitmap must live as long as the item shows it.
  return ::AppendMenu(m_hMenu, nFlags | MF_BITMAP, nIDNewItem, reinterpret_cast<LPCSTR>(MenuBitmapOf(pBmp)));
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
  return ::InsertMenu(m_hMenu, nPosition, nFlags | MF_BITMAP, nIDNewItem, reinterpret_cast<LPCSTR>(MenuBitmapOf(pBmp)));
}
BOOL CMenu::InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
  return ::InsertMenuItem(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp) {
  return ::ModifyMenu(m_hMenu, nPosition, nFlags | MF_BITMAP, nIDNewItem, reinterpret_cast<LPCSTR>(MenuBitmapOf(pBmp)));
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
// Unlike DeleteMenu, this leaves a pop-up attached to the item alive, and its handle must be
// destroyed or reused by the caller.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
  return UINT(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
  return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  return UINT(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked,
                               const CBitmap* pBmpChecked) {
  return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags, MenuBitmapOf(pBmpUnchecked), MenuBitmapOf(pBmpChecked));
}
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) { return ::SetMenuDefaultItem(m_hMenu, uItem, UINT(fByPos)); }
UINT CMenu::GetDefaultItem(UINT gmdiFlags, BOOL fByPos) {
  return ::GetMenuDefaultItem(m_hMenu, UINT(fByPos), gmdiFlags);
}

// A failure of -1 becomes 0xFFFFFFFF here, so check before using the result as a loop bound.
UINT CMenu::GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // Asked for with no buffer, the length comes back; then the text itself.
  int length = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (length <= 0) {
    rString.Empty();
    return 0;
  }
  // The length excludes the terminator, hence the extra character: "Open" measures 4, gets a
  // buffer of 5, and 4 is copied and returned.
  int copied = ::GetMenuString(m_hMenu, nIDItem, rString.GetBuffer(length + 1), length + 1, nFlags);
  rString.ReleaseBuffer(copied);
  return copied;
}
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
  return ::GetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) {
  return ::SetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::GetMenuInfo(LPMENUINFO lpcmi) const { return ::GetMenuInfo(m_hMenu, lpcmi); }
BOOL CMenu::SetMenuInfo(LPCMENUINFO lpcmi) { return ::SetMenuInfo(m_hMenu, lpcmi); }
DWORD CMenu::GetMenuContextHelpId() const { return ::GetMenuContextHelpId(m_hMenu); }
BOOL CMenu::SetMenuContextHelpId(DWORD dwContextHelpId) { return ::SetMenuContextHelpId(m_hMenu, dwContextHelpId); }

// ---- Pop-up ----

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, AfxHwndOf(pWnd), lpRect);
}
BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm) {
  return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, AfxHwndOf(pWnd), lptpm);
}

// ---- Owner-drawn items ----

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
// Does nothing, so an item of a menu that does not override it keeps the size already in the
// structure, although AfxMeasureMenuItem still reports it as handled.
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL AfxDrawMenuItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!lpDrawItemStruct || lpDrawItemStruct->CtlType != ODT_MENU) return FALSE;
  // The item's menu comes with the message.
  CMenu* pMenu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem));
  // The lookup uses the menu directly holding the item, so an owner-drawn submenu needs a
  // permanent CMenu of its own; one for the menu bar is not enough.
  if (!pMenu) return FALSE;
  pMenu->DrawItem(lpDrawItemStruct);
  return TRUE;
}

BOOL AfxMeasureMenuItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (!lpMeasureItemStruct || lpMeasureItemStruct->CtlType != ODT_MENU) return FALSE;
  // The message names only the item: the menu is the one with a permanent object that holds
  // an owner-drawn item of this command and data.
  for (HMENU h : PermanentMenus()) {
    // An invalid handle gives -1, and the loop below is then skipped.
    int count = ::GetMenuItemCount(h);
    for (int i = 0; i < count; ++i) {
      MENUITEMINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
      if (!::GetMenuItemInfo(h, UINT(i), TRUE, &info)) continue;
      // Command and data must both agree: two menus may each have an owner-drawn item 100, and the
      // data tells them apart. If the data is equal too, the first menu in the set's order is
      // taken.
      if (!(info.fType & MFT_OWNERDRAW) || info.wID != lpMeasureItemStruct->itemID ||
          info.dwItemData != lpMeasureItemStruct->itemData)
        continue;
      if (CMenu* pMenu = CMenu::FromHandlePermanent(h)) {
        // Returning straight after the call matters: an override may attach or detach menus, which
        // changes the set being walked.
        pMenu->MeasureItem(lpMeasureItemStruct);
        return TRUE;
      }
    }
  }
  return FALSE;
}
