// Menu objects and the functions that build, change and read them. Menus belong to the
// process: any thread may change one, so the table and every item list are guarded.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/CodePage.h"
#include "platform/base/Mbcs.h"
#include "platform/res/Resource.h"
#include "platform/sys/process/LastError.h"
#include "platform/win/MenuInternal.h"

namespace {

struct MenuTable {
  // Recursive because locked code locks again: LockedItem holds it while QFindMenuItem calls
  // QFindMenu, and Remove still holds it when DestroyTree takes it.
  std::recursive_mutex mutex;
  std::map<HMENU, QMenuPtr> menus;
  // NewMenu adds 4 before use, so the first handle is 0x30004. Starting above 0xFFFF keeps a
  // sub-menu's handle from equalling a 16-bit command id when FindByCommand compares the two.
  uintptr_t next = 0x30000;
};

MenuTable& T() {
  // Allocated once and not deleted, so the table still exists if menus are used while static
  // objects are destroyed at exit.
  static MenuTable* t = new MenuTable;
  return *t;
}

using Lock = std::lock_guard<std::recursive_mutex>;

HMENU NewMenu(bool popup) {
  MenuTable& t = T();
  Lock lock(t.mutex);
  auto m = std::make_shared<QMenu>();
  t.next += 4;
  m->handle = reinterpret_cast<HMENU>(t.next);
  m->popup = popup;
  t.menus[m->handle] = m;
  return m->handle;
}

bool IsPopupItem(const QMenuItem& it) { return it.submenu != nullptr; }

// Position of the item with this command in `menu` or its sub-menus.
int FindByCommand(const QMenuPtr& menu, UINT cmd, QMenuPtr* owner, int depth) {
  if (depth > 32) return -1;  // a menu that contains itself
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const QMenuItem& it = menu->items[i];
    if (IsPopupItem(it)) {
      if (QMenuPtr sub = QFindMenu(it.submenu)) {
        // Depth first: a sub-menu's contents are searched before the item that opens it and before
        // later items of this level, so among duplicate commands the first in that order wins. The
        // owner is the menu where the item sits, which may not be the one the caller passed.
        int found = FindByCommand(sub, cmd, owner, depth + 1);
        if (found >= 0) return found;
      }
      // A popup item answers to its sub-menu's handle cut to 32 bits, not to its id field, which
      // SetMenuItemInfo can set to another value.
      if (static_cast<UINT>(reinterpret_cast<UINT_PTR>(it.submenu)) == cmd) {
        *owner = menu;
        return static_cast<int>(i);
      }
    } else if (it.id == cmd && !(it.type & MFT_SEPARATOR)) {
      *owner = menu;
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Sets an item from the older functions' flags and argument.
void SetFromFlags(QMenuItem& it, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  it.type = flags & (MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_SEPARATOR |
                     MFT_RIGHTJUSTIFY | MFT_RADIOCHECK);
  it.state = flags & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  it.text.clear();
  it.bitmap = nullptr;
  it.data = 0;
  if (flags & MF_POPUP) {
    it.submenu = reinterpret_cast<HMENU>(idNewItem);
    it.id = static_cast<UINT>(idNewItem);
  } else {
    it.submenu = nullptr;
    it.id = static_cast<UINT>(idNewItem);
  }
  // The flags decide what newItem means: nothing for a separator, a bitmap handle with MF_BITMAP,
  // the caller's own value with MF_OWNERDRAW, and text otherwise.
  if (flags & MF_SEPARATOR) {
    it.type = MFT_SEPARATOR | (it.type & (MFT_MENUBARBREAK | MFT_MENUBREAK));
    it.id = 0;
  } else if (flags & MF_BITMAP) {
    it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(newItem));
  } else if (flags & MF_OWNERDRAW) {
    it.data = reinterpret_cast<ULONG_PTR>(newItem);
  } else if (newItem) {
    it.text = newItem;
  } else {
    // A string item without text is a separator, as the platform treats it.
    it.type |= MFT_SEPARATOR;
  }
}

// Each handle leaves the table before its items are visited, so a menu reached twice, or one that
// contains itself, is missing the second time and the walk stops there.
void DestroyTree(HMENU handle, int depth) {
  if (depth > 32) return;
  QMenuPtr m;
  {
    MenuTable& t = T();
    Lock lock(t.mutex);
    auto it = t.menus.find(handle);
    if (it == t.menus.end()) return;
    // This reference keeps the items alive for the loop below once the table entry is erased.
    m = it->second;
    t.menus.erase(it);
  }
  for (auto& item : m->items)
    if (item.submenu) DestroyTree(item.submenu, depth + 1);
}

int CopyText(const std::string& text, LPSTR out, int size) {
  // Without a buffer the result is the full length; with one it is the count copied. "Open" into 3
  // bytes stores "Op" and a zero and returns 2.
  if (!out || size <= 0) return static_cast<int>(text.size());
  int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  memcpy(out, text.data(), n);
  out[n] = 0;
  return n;
}

// One item found by command or position, with the table locked for as long as the caller
// works on it. False when the menu or the item does not exist.
struct LockedItem {
  // Member order matters: the lock is taken first, and owner is constructed before the initializer
  // of index calls QFindMenuItem, which writes to it.
  Lock lock{T().mutex};
  QMenuPtr owner;
  int index;
  LockedItem(HMENU menu, UINT item, UINT flags) : index(QFindMenuItem(menu, item, flags, &owner)) {}
  explicit operator bool() const { return index >= 0; }
  // Use this after the bool test has passed: index is -1 when nothing was found. Inserting into or
  // erasing from the item list invalidates the reference.
  QMenuItem& operator*() const { return owner->items[index]; }
  QMenuItem* operator->() const { return &owner->items[index]; }
};

// A menu found by handle, with the table locked for as long as the caller works on it.
struct LockedMenu {
  Lock lock{T().mutex};
  QMenuPtr m;
  explicit LockedMenu(HMENU menu) : m(QFindMenu(menu)) {}
};

// Where a new item goes: before the item at a position (the end when the position is past it)
// or before the item with a command, in whichever sub-menu holds it. False when no item has
// the command.
bool FindInsertPlace(const QMenuPtr& m, UINT item, bool byPosition, QMenuPtr* owner, size_t* at) {
  *owner = m;
  *at = m->items.size();
  // A position at or past the count keeps the end chosen above; AppendMenu relies on this by
  // passing the largest UINT.
  if (byPosition) {
    if (item < m->items.size()) *at = item;
    return true;
  }
  int found = FindByCommand(m, item, owner, 0);
  if (found < 0) return false;
  *at = static_cast<size_t>(found);
  return true;
}

}  // namespace

// Returns a shared reference, so the object outlives a DestroyMenu on another thread. The lock
// ends with the call, so the item list holds still only if the caller already has the lock, as
// LockedMenu and LockedItem arrange.
QMenuPtr QFindMenu(HMENU menu) {
  MenuTable& t = T();
  Lock lock(t.mutex);
  auto it = t.menus.find(menu);
  return it == t.menus.end() ? nullptr : it->second;
}

// With MF_BYPOSITION just this menu's own items count; otherwise the command is looked for in
// sub-menus too. When the result is -1, owner is left as it was.
int QFindMenuItem(HMENU menu, UINT item, UINT flags, QMenuPtr* owner) {
  QMenuPtr m = QFindMenu(menu);
  if (!m) return -1;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return -1;
    *owner = m;
    return static_cast<int>(item);
  }
  return FindByCommand(m, item, owner, 0);
}

// The character after the first single '&', in lower case, or 0. In "Save && E&xit" the doubled
// '&' is passed over and the result is 'x'. The search stops at a tab, so an '&' after it gives no
// mnemonic.
int QMenuMnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsDBCSLeadByte(c)) {  // a double-byte character is never a marker
      ++i;
      continue;
    }
    if (c == '\t') return 0;
    if (c == '&') {
      unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next == '&') {
        ++i;
        continue;
      }
      // A marker before a double-byte character ends the search with 0; later markers are not
      // tried.
      return next < 0x80 ? tolower(next) : 0;
    }
  }
  return 0;
}

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL IsMenu(HMENU menu) { return QFindMenu(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu) {
  if (!QFindMenu(menu)) return FALSE;
  DestroyTree(menu, 0);
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  LockedMenu found(menu);
  if (!found.m) return FALSE;
  // Checked before anything is inserted, so an unknown handle leaves the menu as it was.
  if ((flags & MF_POPUP) && !QFindMenu(reinterpret_cast<HMENU>(idNewItem))) return FALSE;
  QMenuItem item;
  SetFromFlags(item, flags, idNewItem, newItem);
  QMenuPtr owner;
  size_t at = 0;
  // By command, the place found may be in a sub-menu, so the insert goes into owner rather than
  // found.m.
  if (!FindInsertPlace(found.m, position, flags & MF_BYPOSITION, &owner, &at)) return FALSE;
  owner->items.insert(owner->items.begin() + static_cast<long>(at), std::move(item));
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  return InsertMenu(menu, static_cast<UINT>(-1), (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idNewItem, newItem);
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
  LockedItem found(menu, position, flags);
  if (!found) return FALSE;
  if ((flags & MF_POPUP) && !QFindMenu(reinterpret_cast<HMENU>(idNewItem))) return FALSE;
  QMenuItem& it = *found;
  // Read before the item is overwritten. Passing the same handle again with MF_POPUP keeps that
  // sub-menu; otherwise it is destroyed below.
  HMENU oldSub = it.submenu;
  QMenuItem changed = it;
  SetFromFlags(changed, flags, idNewItem, newItem);
  changed.checked = it.checked;
  changed.unchecked = it.unchecked;
  changed.rect = it.rect;
  it = std::move(changed);
  // The sub-menu the item opened goes with it.
  if (oldSub && oldSub != it.submenu) DestroyTree(oldSub, 0);
  return TRUE;
}

static BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
  LockedItem found(menu, position, flags);
  if (!found) return FALSE;
  // Read before the erase, which invalidates the item. DeleteMenu destroys the sub-menu too; after
  // RemoveMenu it stays in the table, and the caller has to reuse or destroy it.
  HMENU sub = found->submenu;
  found.owner->items.erase(found.owner->items.begin() + found.index);
  if (destroy && sub) DestroyTree(sub, 0);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }

DWORD CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check) {
  // The check argument carries both the new state and the MF_BYPOSITION choice, so it doubles as
  // the search flags. EnableMenuItem and HiliteMenuItem do the same with theirs.
  LockedItem found(menu, idCheckItem, check);
  if (!found) return static_cast<DWORD>(-1);
  QMenuItem& it = *found;
  DWORD old = it.state & MF_CHECKED;
  it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  LockedItem firstItem(menu, first, flags);
  if (!firstItem) return FALSE;
  const QMenuPtr& owner = firstItem.owner;
  int from = firstItem.index;
  QMenuPtr ownerLast;
  int to = QFindMenuItem(menu, last, flags, &ownerLast);
  // Both ends must lie in the same menu, because the loop walks one item list by index.
  if (to < 0 || ownerLast != owner) return FALSE;
  if (from > to) std::swap(from, to);
  bool found = false;
  for (int i = from; i <= to; ++i) {
    QMenuItem& it = owner->items[i];
    if (it.type & MFT_SEPARATOR) continue;
    // By position, check is an index in the menu; by command, ids are compared and popup items do
    // not match. If nothing in the range matches, the range is still unchecked and the result is
    // FALSE.
    bool hit = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) == check : it.id == check && !it.submenu;
    if (hit) {
      it.state |= MFS_CHECKED;
      it.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      it.state &= ~MFS_CHECKED;
    }
  }
  return found;
}

BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable) {
  LockedItem found(menu, idEnableItem, enable);
  // Not FALSE, because 0 is a valid answer: the item was enabled before.
  if (!found) return -1;
  QMenuItem& it = *found;
  UINT old = it.state & MFS_GRAYED;
  it.state = (it.state & ~MFS_GRAYED) | (enable & MFS_GRAYED);
  return static_cast<BOOL>(old);
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT idHiliteItem, UINT hilite) {
  {
    LockedItem found(menu, idHiliteItem, hilite);
    if (!found) return FALSE;
    found->state = (found->state & ~MFS_HILITE) | (hilite & MF_HILITE);
  }
  // Runs after the block above has released its lock, so the redraw is not made under it. A menu
  // that is not the window's bar causes no redraw.
  if (hwnd && GetMenu(hwnd) == menu) DrawMenuBar(hwnd);
  return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  LockedItem found(menu, position, flags);
  if (!found) return FALSE;
  found->unchecked = unchecked;
  found->checked = checked;
  return TRUE;
}

LONG GetMenuCheckMarkDimensions() {
  return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  LockedMenu found(menu);
  const QMenuPtr& m = found.m;
  if (!m) return FALSE;
  int at = -1;
  // An item of -1 leaves at as -1, which matches no index, so the second loop just clears the
  // default marks.
  if (item != static_cast<UINT>(-1)) {
    // Sub-menus are not searched. The loop does not stop at a hit, so the last of several equal
    // ids is taken.
    for (size_t i = 0; i < m->items.size(); ++i)
      if (byPosition ? i == item : (m->items[i].id == item && !(m->items[i].type & MFT_SEPARATOR))) at = static_cast<int>(i);
    if (at < 0) return FALSE;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (static_cast<int>(i) == at)
      m->items[i].state |= MFS_DEFAULT;
    else
      m->items[i].state &= ~MFS_DEFAULT;
  }
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
  LockedMenu found(menu);
  const QMenuPtr& m = found.m;
  if (!m) return static_cast<UINT>(-1);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const QMenuItem& it = m->items[i];
    if (!(it.state & MFS_DEFAULT)) continue;
    // The first default item decides: when it is grayed and GMDI_USEDISABLED is not given, the
    // answer is -1 and no other item is tried.
    if ((it.state & MFS_GRAYED) && !(flags & GMDI_USEDISABLED)) return static_cast<UINT>(-1);
    if (it.submenu && (flags & GMDI_GOINTOPOPUPS)) {
      // A default inside the sub-menu comes first; without one the popup item itself is the
      // answer. With byPosition, an inner result is an index in the inner menu.
      UINT inner = GetMenuDefaultItem(it.submenu, byPosition, flags);
      if (inner != static_cast<UINT>(-1)) return inner;
    }
    return byPosition ? static_cast<UINT>(i) : it.id;
  }
  return static_cast<UINT>(-1);
}

int GetMenuItemCount(HMENU menu) {
  LockedMenu found(menu);
  const QMenuPtr& m = found.m;
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  LockedMenu found(menu);
  const QMenuPtr& m = found.m;
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const QMenuItem& it = m->items[position];
  // A popup item gives -1 even when its id field is set, the same value as a bad position.
  return it.submenu ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  LockedMenu found(menu);
  const QMenuPtr& m = found.m;
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[position].submenu;
}

int GetMenuString(HMENU menu, UINT idItem, LPSTR text, int maxCount, UINT flags) {
  LockedItem found(menu, idItem, flags);
  if (!found) {
    if (text && maxCount > 0) text[0] = 0;
    return 0;
  }
  const QMenuItem& it = *found;
  if (it.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) {
    if (text && maxCount > 0) text[0] = 0;
    return 0;
  }
  return CopyText(it.text, text, maxCount);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  LockedItem found(menu, id, flags);
  if (!found) return static_cast<UINT>(-1);
  const QMenuItem& it = *found;
  UINT state = it.state | (it.type & ~MFT_RADIOCHECK & ~MFT_RIGHTORDER);
  if (it.submenu) {
    // An item can still hold the handle of a menu that was destroyed on its own; it then counts as
    // having no items.
    QMenuPtr sub = QFindMenu(it.submenu);
    UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    // The item count goes in bits 8 to 15, capped at 255: three items give 0x0300 plus MF_POPUP
    // and the low state bits. Masking state keeps higher type bits such as MFT_OWNERDRAW out of
    // the count.
    return (std::min<UINT>(count, 0xFF) << 8) | MF_POPUP | (state & 0xFF);
  }
  return state;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info) {
  if (!info) return FALSE;
  LockedItem found(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!found) return FALSE;
  const QMenuItem& it = *found;
  UINT mask = info->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (mask & MIIM_STATE) info->fState = it.state;
  if (mask & MIIM_ID) info->wID = it.id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = it.submenu;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it.checked;
    info->hbmpUnchecked = it.unchecked;
  }
  if (mask & MIIM_DATA) info->dwItemData = it.data;
  if (mask & MIIM_BITMAP) info->hbmpItem = it.bitmap;
  // With MIIM_TYPE, dwTypeData carries a bitmap handle or text according to the item's type.
  // MIIM_STRING without it reads the text whatever the type is.
  if ((mask & MIIM_TYPE) && (it.type & MFT_BITMAP)) {
    info->dwTypeData = reinterpret_cast<LPSTR>(it.bitmap);
  } else if ((mask & MIIM_TYPE) && (it.type & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
    info->cch = 0;
  } else if (mask & (MIIM_TYPE | MIIM_STRING)) {
    // The cch field goes in as the buffer size and comes out as a length without the zero. For
    // "Open", a call without a buffer gives 4, and the next must pass 5 to receive the whole text.
    if (!info->dwTypeData || info->cch == 0)
      info->cch = static_cast<UINT>(it.text.size());
    else
      info->cch = static_cast<UINT>(CopyText(it.text, info->dwTypeData, static_cast<int>(info->cch)));
  }
  return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info) {
  if (!info) return FALSE;
  LockedItem found(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!found) return FALSE;
  UINT mask = info->fMask;
  // Tested before the first assignment, so an unknown handle leaves the item unchanged.
  if ((mask & MIIM_SUBMENU) && info->hSubMenu && !QFindMenu(info->hSubMenu)) return FALSE;
  QMenuItem& it = *found;
  // Here the new type decides how dwTypeData is read: as a bitmap handle, as text, or not at all
  // for separators and owner-drawn items, whose stored text stays.
  if (mask & MIIM_TYPE) {
    it.type = info->fType;
    if (info->fType & MFT_BITMAP) {
      it.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
      it.text.clear();
    } else if (!(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
      it.text = info->dwTypeData ? info->dwTypeData : "";
    }
  }
  // The MFT_BITMAP bit is kept from the item rather than taken from the caller, since this form
  // brings no bitmap handle in dwTypeData.
  if (mask & MIIM_FTYPE) it.type = (info->fType & ~MFT_BITMAP) | (it.type & MFT_BITMAP);
  if (mask & MIIM_STRING) it.text = info->dwTypeData ? info->dwTypeData : "";
  if (mask & MIIM_BITMAP) it.bitmap = info->hbmpItem;
  if (mask & MIIM_STATE) it.state = info->fState;
  if (mask & MIIM_ID) it.id = info->wID;
  if (mask & MIIM_SUBMENU) it.submenu = info->hSubMenu;
  if (mask & MIIM_CHECKMARKS) {
    it.checked = info->hbmpChecked;
    it.unchecked = info->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it.data = info->dwItemData;
  return TRUE;
}

BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info) {
  if (!info) return FALSE;
  LockedMenu found(menu);
  if (!found.m) return FALSE;
  // Must come before the insert: SetMenuItemInfo refuses an unknown sub-menu too, but by then the
  // blank item would already be in the list.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !QFindMenu(info->hSubMenu)) return FALSE;
  QMenuPtr owner;
  size_t at = 0;
  if (!FindInsertPlace(found.m, item, byPosition, &owner, &at)) return FALSE;
  // A blank item goes in first and SetMenuItemInfo fills it by position. The lock in found keeps
  // that position valid between the two steps.
  owner->items.insert(owner->items.begin() + static_cast<long>(at), QMenuItem{});
  return SetMenuItemInfo(owner->handle, static_cast<UINT>(at), TRUE, info);
}

BOOL GetMenuInfo(HMENU menu, LPMENUINFO info) {
  QMenuPtr m = QFindMenu(menu);
  if (!m || !info) return FALSE;
  if (info->fMask & MIM_STYLE) info->dwStyle = m->style;
  if (info->fMask & MIM_MAXHEIGHT) info->cyMax = m->maxHeight;
  if (info->fMask & MIM_BACKGROUND) info->hbrBack = m->background;
  if (info->fMask & MIM_HELPID) info->dwContextHelpID = m->helpId;
  if (info->fMask & MIM_MENUDATA) info->dwMenuData = m->menuData;
  return TRUE;
}

BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info) {
  QMenuPtr m = QFindMenu(menu);
  if (!m || !info) return FALSE;
  if (info->fMask & MIM_STYLE) m->style = info->dwStyle;
  if (info->fMask & MIM_MAXHEIGHT) m->maxHeight = info->cyMax;
  if (info->fMask & MIM_BACKGROUND) m->background = info->hbrBack;
  if (info->fMask & MIM_HELPID) m->helpId = info->dwContextHelpID;
  if (info->fMask & MIM_MENUDATA) m->menuData = info->dwMenuData;
  if (info->fMask & MIM_APPLYTOSUBMENUS) {
    MENUINFO sub = *info;
    sub.fMask &= ~MIM_APPLYTOSUBMENUS;
    for (auto& it : m->items)
      if (it.submenu) SetMenuInfo(it.submenu, &sub);
  }
  return TRUE;
}

BOOL SetMenuContextHelpId(HMENU menu, DWORD id) {
  QMenuPtr m = QFindMenu(menu);
  if (!m) return FALSE;
  m->helpId = id;
  return TRUE;
}

DWORD GetMenuContextHelpId(HMENU menu) {
  QMenuPtr m = QFindMenu(menu);
  return m ? m->helpId : 0;
}

// ---- Templates ----

namespace {

// Reads menu templates within `size` bytes; every read is checked against the end.
class TemplateReader {
 public:
  TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  // Copies bytes because pos_ may be unaligned for the type. A failed read does not move pos_.
  bool Word(WORD* out) {
    if (pos_ + 2 > size_) return false;
    memcpy(out, data_ + pos_, 2);
    pos_ += 2;
    return true;
  }
  bool Dword(DWORD* out) {
    if (pos_ + 4 > size_) return false;
    memcpy(out, data_ + pos_, 4);
    pos_ += 4;
    return true;
  }
  // Reads UTF-16 units up to a zero unit and hands back GBK. Text without a terminator fails at
  // the end of the data, and out is then not written.
  bool String(std::string* out) {
    std::u16string s;
    for (;;) {
      WORD c;
      if (!Word(&c)) return false;
      if (!c) break;
      s.push_back(static_cast<char16_t>(c));
    }
    *out = QUtf16ToGbk(s);
    return true;
  }
  // Rounds the offset from the start of the template, not the memory address: 26 becomes 28, and
  // 28 stays.
  bool AlignDword() {
    size_t aligned = (pos_ + 3) & ~size_t{3};
    if (aligned > size_) return false;
    pos_ = aligned;
    return true;
  }
  bool Seek(size_t pos) {
    if (pos > size_) return false;
    pos_ = pos;
    return true;
  }

 private:
  const BYTE* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Reads items until one carries MF_END. The recursion consumes a sub-menu's items together with
// their own MF_END, so this level goes on right after them. On false the caller destroys the menu,
// which may be partly filled.
bool ReadStandardLevel(TemplateReader& r, HMENU menu, int depth) {
  if (depth > 32) return false;
  for (;;) {
    WORD option = 0, id = 0;
    if (!r.Word(&option)) return false;
    // A popup item has no id word here; reading one would swallow the first unit of its text.
    if (!(option & MF_POPUP) && !r.Word(&id)) return false;
    std::string text;
    if (!r.String(&text)) return false;
    // MF_END has the same bit as MF_HILITE, so leaving it in would highlight the last item of a
    // level.
    UINT flags = option & ~(MF_END | MF_POPUP);
    if (option & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!ReadStandardLevel(r, sub, depth + 1)) {
        // The sub-menu is not attached to its parent yet, so destroying the parent would not reach
        // it.
        DestroyMenu(sub);
        return false;
      }
      AppendMenu(menu, flags | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else if (option == 0 && id == 0 && text.empty()) {
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(menu, flags | MF_STRING, id, text.c_str());
    }
    if (option & MF_END) return true;
  }
}

bool ReadExtendedLevel(TemplateReader& r, HMENU menu, int depth) {
  if (depth > 32) return false;
  for (;;) {
    DWORD type = 0, state = 0, id = 0;
    WORD resInfo = 0;
    std::string text;
    // The fixed fields take 14 bytes: an item at offset 8 with the text "A" has them up to 22, its
    // text up to 26, and alignment moves on to 28.
    if (!r.Dword(&type) || !r.Dword(&state) || !r.Dword(&id) || !r.Word(&resInfo) || !r.String(&text) ||
        !r.AlignDword())
      return false;
    MENUITEMINFO mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    mii.fType = type & ~MFT_BITMAP;
    mii.fState = state;
    mii.wID = id;
    mii.dwTypeData = text.data();
    // Bit 0 marks a popup: its help id follows the padding, then the items of its sub-menu.
    if (resInfo & 0x01) {
      DWORD helpId = 0;
      if (!r.Dword(&helpId)) return false;
      HMENU sub = CreatePopupMenu();
      SetMenuContextHelpId(sub, helpId);
      if (!ReadExtendedLevel(r, sub, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      mii.fMask |= MIIM_SUBMENU;
      mii.hSubMenu = sub;
    }
    // The largest position appends. The text is copied into the item, so the local string behind
    // dwTypeData need not outlive this pass.
    InsertMenuItem(menu, static_cast<UINT>(-1), TRUE, &mii);
    if (resInfo & 0x80) return true;
  }
}

}  // namespace

// A menu from a template of `size` bytes; null when the template is cut short or malformed.
HMENU QLoadMenuTemplate(const void* data, size_t size) {
  if (!data) return nullptr;
  TemplateReader r(static_cast<const BYTE*>(data), size);
  WORD version = 0, offset = 0;
  // The offset counts from the end of the 4-byte header: 0 puts the first item at byte 4, and 4
  // puts it at byte 8. Version 0 selects the standard item layout and 1 the extended one.
  if (!r.Word(&version) || !r.Word(&offset) || version > 1 || !r.Seek(4 + size_t{offset})) return nullptr;
  HMENU menu = CreateMenu();
  bool ok = version == 0 ? ReadStandardLevel(r, menu, 0) : ReadExtendedLevel(r, menu, 0);
  if (!ok) {
    // Sub-menus attached so far go with the root, so a template that fails halfway leaves no menus
    // in the table.
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

HMENU LoadMenuIndirect(const MENUTEMPLATE* menuTemplate) {
  // The template carries no length: it ends where its last item says so.
  return QLoadMenuTemplate(menuTemplate, SIZE_MAX);
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  const void* data = nullptr;
  DWORD size = 0;
  if (!QFindResourceData(instance, name, RT_MENU, &data, &size)) return nullptr;  // the lookup set the error
  HMENU menu = QLoadMenuTemplate(data, size);
  if (!menu) {
    // A numeric id is held in the pointer value itself, so printing it with %s would read memory
    // at that number.
    if (IS_INTRESOURCE(name))
      fprintf(stderr, "menu: the template of menu %u is malformed\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    else
      fprintf(stderr, "menu: the template of menu \"%s\" is malformed\n", name);
    SetLastError(ERROR_INVALID_DATA);
  }
  return menu;
}
