/*
 * Keeps the item list of a popup menu and brings its texts, states, sizes and visibility in step
 * with the command manager. Records come from a Win32 menu (LoadFromMenu, then BuildFromMenu) or
 * one by one through the insert methods; text is set first, then the mnemonic, then the
 * measurements. RefreshItems has to follow a change of the list, because it evens out the icon
 * columns, decides what shows and adds up the content size. UpdateCmdUI asks the command targets
 * for the item states. Sub-menus are child menus owned through their item records, so much of the
 * work recurses.
 */
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

#include <algorithm>

#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/commands/TkStringTable.h"

IMPLEMENT_DYNCREATE(CTkPopupMenuWnd, CTkPopupBaseWnd)

TkPopupMenuSettings& TkPopupMenuGlobalSettings() {
  // Built on the first call and shared by all callers through the reference, so a change made by
  // one is seen by the rest.
  static TkPopupMenuSettings settings;
  return settings;
}

// ---- the item record ----

bool CTkPopupMenuItem::IsEnabled() const {
  // The order of the tests matters: a separator is refused even with the forced flag set, and a
  // sub-menu passes whatever its enabled bit says.
  if (IsSeparator()) return false;
  if (IsSubMenu() || (m_nFlags & TKPMI_FORCE_ENABLED)) return true;
  return (m_nFlags2 & TKPMI2_ENABLED) != 0;
}

void CTkPopupMenuItem::SetText(LPCSTR lpszText) {
  if (IsSeparator()) return;
  CString text(lpszText ? lpszText : "");
  // For "Copy\tCtrl+C" the tab is at 4, so the label becomes "Copy" and the accelerator text
  // "Ctrl+C". A text without a tab leaves the former accelerator text in place.
  const int tab = text.Find('\t');
  if (tab >= 0) {
    m_strAccelText = text.Mid(tab + 1);
    text = text.Left(tab);
  }
  m_strText = text;
}

void CTkPopupMenuItem::UpdateMnemonic() {
  // Zero stands for no mnemonic. It stays so when '&' is the last character, or when there is no
  // '&' and the first-letter setting is off.
  m_chMnemonic = 0;
  const int amp = m_strText.Find('&');
  BYTE ch = 0;
  if (amp < 0) {
    if (!TkPopupMenuGlobalSettings().bFirstLetterMnemonic || m_strText.IsEmpty()) return;
    ch = BYTE(m_strText[0]);
  } else {
    if (amp + 1 >= m_strText.GetLength()) return;
    ch = BYTE(m_strText[amp + 1]);
  }
  // CharUpperA converts a single character when the high part of the pointer value is zero, and
  // returns it the same way. Going through BYTE keeps a character above 127 from being
  // sign-extended into something that looks like a real pointer.
  m_chMnemonic = BYTE(reinterpret_cast<UINT_PTR>(::CharUpperA(reinterpret_cast<LPSTR>(UINT_PTR(ch)))));
}

CTkCommandItem* CTkPopupMenuItem::GetCommand() const {
  if (!IsCommand()) return nullptr;
  return TkCmdManager()->GetCommand(CTkPopupMenuWnd::ProfileOf(m_hWndTarget), UINT(m_nCmdID));
}

CTkCommandIcon* CTkPopupMenuItem::GetIcon() const {
  // A plain command shows the icon of the command manager, while sub-menus and own items use
  // m_icon. That second pointer leads into the record itself, so it goes stale when the item array
  // grows or shifts.
  if (IsCommand() && !IsOwn()) {
    CTkCommandIcon* icon = TkCmdManager()->GetCommandIcon(CTkPopupMenuWnd::ProfileOf(m_hWndTarget), UINT(m_nCmdID));
    return (icon && !icon->IsEmpty()) ? icon : nullptr;
  }
  return m_icon.IsEmpty() ? nullptr : const_cast<CTkCommandIcon*>(&m_icon);
}

// Computes the item's figures from scratch, which also drops the widening that RefreshItems added.
// It depends on the text, icon, edit and toggle fields, so those have to be set before the call.
void CTkPopupMenuItem::Measure() {
  if (IsSeparator()) {
    m_nWidth = 0;
    m_nHeight = 4;
    return;
  }
  CString text = m_strText;
  // An edit item leaves its accelerator text out of the width; its edit field is added further
  // down instead.
  if (!m_pEditValue) text += m_strAccelText;
  text.Remove('&');
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  const CRect extent = pm->GetTextExtentOf(dc, &pm->GetFont(TKFONT_NORMAL), text);
  const int tw = extent.Width(), th = extent.Height();
  const TkPopupMenuSettings& settings = TkPopupMenuGlobalSettings();
  m_nWidth = tw;
  m_nHeight = th + 4;
  m_nIconAreaWidth = 16;
  int ix = 0, candidate = 0;
  if (!IsButtonStyle()) {
    const CTkCommandIcon* icon = GetIcon();
    CSize size = icon ? icon->GetSize() : CSize(0, 0);
    if (settings.bLargeIcons) size = CSize(size.cx * 2, size.cy * 2);
    // An icon smaller than 16 by 16, or none, still reserves 16 by 16. Up to a width of 18 the
    // height is raised to at least the width.
    ix = std::max<int>(16, size.cx);
    int iy = std::max<int>(16, size.cy);
    if (ix <= 18 && iy < ix) iy = ix;
    m_nIconAreaWidth = std::max(16, ix);
    candidate = icon ? iy + 4 : 0;
  }
  // With a text 13 high, a 16 by 16 icon gives max(20, 17, 22) = 22, and a 32 by 32 icon gives
  // max(36, 17, 22) = 36.
  m_nHeight = std::max(std::max(candidate, th + 4), 22);
  if (IsButtonStyle() && !GetIcon()) m_nHeight -= 2;
  // The icon column is at least as wide as the row is high, so the 32 by 32 icon above gets a
  // column of 36. The final extra pixel of row height is added later and does not widen it.
  m_nIconAreaWidth = std::max(m_nHeight, ix);
  // A toggle item needs room for two icon cells with a gap of 4: a column of 22 becomes 48.
  if (m_pfnToggle) m_nIconAreaWidth = m_nIconAreaWidth * 2 + 4;
  if (m_pEditValue) {
    m_nWidth = m_nEditWidth + tw + 33;
  } else if (IsButtonStyle()) {
    m_nWidth = tw + 31;
    m_nHeight += 1;
  } else {
    m_nWidth = tw + m_nIconAreaWidth + 37;
    m_nHeight += 1;
  }
}

// ---- the command-update object ----

void CTkPopupMenuCmdUI::Enable(BOOL bOn) {
  // Set before the item is checked, because CCmdUI::DoUpdate reads it to learn that a handler has
  // decided; otherwise it would go on to enable or disable the item by itself.
  m_bEnableChanged = TRUE;
  if (!m_pItem || !m_pItem->IsCommand()) return;
  if (bOn || (m_pItem->m_nFlags & TKPMI_FORCE_ENABLED))
    m_pItem->m_nFlags2 |= TKPMI2_ENABLED;
  else
    m_pItem->m_nFlags2 &= ~TKPMI2_ENABLED;
}

void CTkPopupMenuCmdUI::SetCheck(int nCheck) {
  if (!m_pItem || !m_pItem->IsCommand()) return;
  // Any non-zero value counts as checked, 2 included; the indeterminate flag of the item is left
  // alone.
  if (nCheck)
    m_pItem->m_nFlags |= TKPMI_CHECKED;
  else
    m_pItem->m_nFlags &= ~TKPMI_CHECKED;
}

void CTkPopupMenuCmdUI::SetRadio(BOOL bOn) {
  if (!m_pItem || !m_pItem->IsCommand()) return;
  // The radio mark has its own bit in the second flag byte, so setting or clearing it does not
  // touch the checked flag.
  if (bOn)
    m_pItem->m_nFlags2 |= TKPMI2_RADIO;
  else
    m_pItem->m_nFlags2 &= ~TKPMI2_RADIO;
}

void CTkPopupMenuCmdUI::SetText(LPCSTR lpszText) {
  // Sub-menu entries keep their label. A separator passes this test, but the item's own SetText
  // ignores it.
  if (!m_pItem || m_pItem->IsSubMenu()) return;
  m_pItem->SetText(lpszText);
  m_pItem->UpdateMnemonic();
  m_pItem->Measure();
}

// ---- the menu ----

const UINT CTkPopupMenuWnd::g_nMsgPopupDrawItem = ::RegisterWindowMessage("CTkPopupMenuWnd::g_nMsgPopupDrawItem");
// RegisterWindowMessage returns the same number for the same string throughout the session, so a
// receiver can obtain this message by registering the same text.
const UINT CTkPopupMenuWnd::g_nMsgPopupDrawLeftArea =
    ::RegisterWindowMessage("CTkPopupMenuWnd::g_nMsgPopupDrawLeftArea");

CTkPopupMenuWnd::CTkPopupMenuWnd() {
  // The gradient style's expand row needs the gutter width of a menu.
  CTkPaintManagerXP::SetMenuGutterWidthHook(&CTkPopupMenuWnd::GutterWidthOf);
  ResetState();
  m_rcContent.SetRectEmpty();
  m_rcCombine.SetRectEmpty();
}

CTkPopupMenuWnd::~CTkPopupMenuWnd() {
  // A tracked menu deleted by its owner ends the tracking without being deleted again.
  CTkPopupMenuTracker& state = TkPopupMenuTrackingState();
  // The tracker's pointer is cleared before Done runs, so that Done no longer finds the menu that
  // is being destroyed.
  if (state.m_pTopMenu == this) {
    state.m_pTopMenu = nullptr;
    state.Done();
  }
  // The children go first, while this menu and its window still exist.
  DeleteAllItems();
  if (m_hWnd) DestroyWindow();
}

int CTkPopupMenuWnd::GutterWidthOf(CTkPopupMenuWnd* pMenu) {
  // The last item can speak for the whole menu because RefreshItems gives one column width to all
  // items that are not button style. A null or empty menu yields 0.
  if (!pMenu || pMenu->m_items.empty()) return 0;
  return pMenu->m_items.back().m_nIconAreaWidth;
}

// Falls back to the default profile for a null window and for a window without a profile name, so
// callers pass the result on without a test.
LPCSTR CTkPopupMenuWnd::ProfileOf(HWND hWnd) {
  LPCSTR name = hWnd ? TkCmdManager()->GetProfileNameOfWnd(hWnd) : nullptr;
  return name ? name : TK_DEFAULT_PROFILE;
}

// The painter pointer doubles as the mark of how the menu was opened; once ResetState has cleared
// it, the answer is false.
bool CTkPopupMenuWnd::IsOpenedFromParentItem() const { return m_pfnCombinePainter == &PaintParentItem; }

bool CTkPopupMenuWnd::IsShadowEnabled() const {
  return !(m_dwTrackFlags & PMTF_NO_SHADOW) && CTkPopupBaseWnd::IsShadowEnabled();
}

// Climbs through the parents, so a sub-menu is in help mode as soon as it or a menu above it was
// tracked with that flag.
bool CTkPopupMenuWnd::IsContextHelpMode() const {
  for (const CTkPopupMenuWnd* p = this; p; p = p->m_pParentMenu)
    if (p->m_dwTrackFlags & PMTF_HELP_MODE) return true;
  return false;
}

CTkPopupMenuWnd* CTkPopupMenuWnd::GetTopMenu() {
  // Follows the parent links and not the top-level flag, so a menu without a parent is its own
  // top.
  CTkPopupMenuWnd* p = this;
  while (p->m_pParentMenu) p = p->m_pParentMenu;
  return p;
}

CTkPopupMenuItem& CTkPopupMenuWnd::GetItem(int nIndex) {
  if (nIndex < 0 || nIndex >= GetItemCount()) AfxThrowInvalidArgException();
  // The reference points into the item array and is invalid after an insertion or removal.
  return m_items[size_t(nIndex)];
}

const CTkPopupMenuItem& CTkPopupMenuWnd::GetItem(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount()) AfxThrowInvalidArgException();
  return m_items[size_t(nIndex)];
}

void CTkPopupMenuWnd::ResetState(BYTE nKeepFlags) {
  m_nCurIndex = -1;
  m_nDelayedIndex = -1;
  // The upper four bits survive in any case, while the scrolling and expanded bits are dropped
  // even if asked for. With nKeepFlags 5, flags of 0x0F become 0x0F & 0xF5 = 0x05.
  m_nMenuFlags &= (nKeepFlags & (TKPM_TOPLEVEL | TKPM_HIDDEN_ITEMS)) | 0xF0;
  m_nExpandHoverTime = 0;
  m_nScrollPos = 0;
  m_nScrollStep = 0;
  m_nCombinedEdge = 0;
  m_rcScrollUp.SetRectEmpty();
  m_rcScrollDown.SetRectEmpty();
  m_rcExpand.SetRectEmpty();
  m_nCombineCookie = 0;
  m_pfnCombinePainter = nullptr;
  m_nPlacement &= ~2;
}

// ---- items by index ----

int CTkPopupMenuWnd::GetItemCmdID(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount()) return 0;
  const CTkPopupMenuItem& item = m_items[size_t(nIndex)];
  // Separators and sub-menus both answer -1 here, although a separator is stored with id 0; an
  // answer of 0 means that the index is out of range.
  return item.IsCommand() ? item.m_nCmdID : -1;
}

HICON CTkPopupMenuWnd::GetItemIcon(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount()) return nullptr;
  CTkCommandIcon* icon = m_items[size_t(nIndex)].GetIcon();
  return icon ? icon->GetIcon() : nullptr;
}

CString CTkPopupMenuWnd::GetItemText(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount() || m_items[size_t(nIndex)].IsSeparator()) return CString();
  return m_items[size_t(nIndex)].m_strText;
}

CString CTkPopupMenuWnd::GetItemAccelText(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount() || m_items[size_t(nIndex)].IsSeparator()) return CString();
  return m_items[size_t(nIndex)].m_strAccelText;
}

int CTkPopupMenuWnd::FindItemByCmdID(int nCmdID, int nAfter) const {
  // The search starts behind nAfter and does not wrap round. As the raw id is compared, 0 finds
  // separators and -1 finds sub-menus.
  for (int i = nAfter < 0 ? 0 : nAfter + 1; i < GetItemCount(); ++i)
    if (m_items[size_t(i)].m_nCmdID == nCmdID) return i;
  return -1;
}

bool CTkPopupMenuWnd::SetItemIcon(int nIndex, HICON hIcon) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return false;
  CTkPopupMenuItem& item = m_items[size_t(nIndex)];
  // A plain command takes its icon from the command manager, so one stored in its record would not
  // be shown.
  if (!item.IsSubMenu() && !item.IsOwn()) return false;
  if (hIcon)
    item.m_icon.SetIcon(hIcon, true);
  else
    item.m_icon.Empty();
  item.Measure();
  return true;
}

bool CTkPopupMenuWnd::SetItemText(int nIndex, LPCSTR lpszText) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return false;
  CTkPopupMenuItem& item = m_items[size_t(nIndex)];
  // A separator ignores the text, yet the call still returns true for it.
  item.SetText(lpszText);
  item.UpdateMnemonic();
  item.Measure();
  return true;
}

bool CTkPopupMenuWnd::SetItemAccelText(int nIndex, LPCSTR lpszText) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return false;
  CTkPopupMenuItem& item = m_items[size_t(nIndex)];
  // Null clears the text. For a command that the profile knows, UpdateCmdUI can later write the
  // command's accelerator text over this one.
  item.m_strAccelText = lpszText ? lpszText : "";
  item.Measure();
  return true;
}

CTkPopupMenuWnd* CTkPopupMenuWnd::GetItemSubMenu(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetItemCount()) return nullptr;
  const CTkPopupMenuItem& item = m_items[size_t(nIndex)];
  return item.IsSubMenu() ? item.m_pSubMenu : nullptr;
}

bool CTkPopupMenuWnd::IsItemDisplayed(int nIndex) const {
  return nIndex >= 0 && nIndex < GetItemCount() && m_items[size_t(nIndex)].IsDisplayed();
}

bool CTkPopupMenuWnd::SetItemAlwaysDisplayed(int nIndex, bool bOn) {
  if (nIndex < 0 || nIndex >= GetItemCount()) return false;
  if (bOn)
    m_items[size_t(nIndex)].m_nFlags |= TKPMI_ALWAYS_DISPLAYED;
  else
    m_items[size_t(nIndex)].m_nFlags &= ~TKPMI_ALWAYS_DISPLAYED;
  // The flag alone makes the item count as displayed, but content size and separators follow only
  // through this refresh.
  RefreshItems();
  return true;
}

int CTkPopupMenuWnd::FindItemByMnemonic(BYTE chMnemonic, int nAfter) const {
  const BYTE ch = BYTE(reinterpret_cast<UINT_PTR>(::CharUpperA(reinterpret_cast<LPSTR>(UINT_PTR(chMnemonic)))));
  // Zero is what items without a mnemonic hold, so letting it through would match all of those.
  // '0' is not accepted as a mnemonic either.
  if (ch == 0 || ch == '0') return -1;
  const int count = GetItemCount();
  auto matches = [&](int i) {
    const CTkPopupMenuItem& item = m_items[size_t(i)];
    return i != nAfter && item.IsDisplayed() && (item.IsSubMenu() || (item.IsCommand() && item.IsEnabled())) &&
           item.m_chMnemonic == ch;
  };
  // Searches behind nAfter first and then wraps to the start: with five items and nAfter 2 the
  // order is 3, 4, 0, 1. The item at nAfter is skipped, so -1 is returned when it is the sole
  // match. The test for i >= 0 covers values of nAfter below -1.
  for (int i = nAfter + 1; i < count; ++i)
    if (i >= 0 && matches(i)) return i;
  for (int i = 0; i <= nAfter && i < count; ++i)
    if (matches(i)) return i;
  return -1;
}

int CTkPopupMenuWnd::FindItemByText(LPCSTR lpszText, int nAfter) const {
  if (!lpszText || !*lpszText) return -1;
  const int count = GetItemCount();
  auto matches = [&](int i) {
    const CTkPopupMenuItem& item = m_items[size_t(i)];
    // The comparison is exact, including case and the '&' mark, and hidden items are found too.
    return !item.IsSeparator() && item.m_strText == lpszText;
  };
  for (int i = nAfter < 0 ? 0 : nAfter + 1; i < count; ++i)
    if (matches(i)) return i;
  // Unlike the mnemonic search, the wrapped part includes nAfter itself, so the same item is found
  // again when no other matches.
  for (int i = 0; i <= nAfter && i < count; ++i)
    if (matches(i)) return i;
  return -1;
}

bool CTkPopupMenuWnd::HasNoDisplayedItem() const {
  // Relies on the display flags from the last RefreshItems. An item with a toggle handler counts
  // as shown whatever its flags say.
  for (const CTkPopupMenuItem& item : m_items)
    if (item.IsDisplayed() || item.m_pfnToggle) return false;
  return true;
}

bool CTkPopupMenuWnd::CreatePopupMenu(HWND hWndTarget) {
  // Accepts just an unattached, empty menu that is not yet top-level, so a second call on the same
  // menu fails.
  if (IsTopLevel() || m_pParentMenu || !m_items.empty()) return false;
  m_nMenuFlags |= TKPM_TOPLEVEL;
  m_nContentWidth = m_nContentHeight = 1;
  m_pParentMenu = nullptr;
  m_hWndCmdTarget = hWndTarget;
  return true;
}

void CTkPopupMenuWnd::SetCmdTargetForItems(HWND hWndTarget, bool bThisLevelOnly) {
  for (CTkPopupMenuItem& item : m_items) {
    if (item.IsCommand()) item.m_hWndTarget = hWndTarget;
    if (!bThisLevelOnly && item.IsSubMenu() && item.m_pSubMenu) item.m_pSubMenu->SetCmdTargetForItems(hWndTarget, true);
  }
}

// ---- building ----

CTkPopupMenuWnd* CTkPopupMenuWnd::NewChildMenu() {
  // The child belongs to the item record that receives it. Records are copied as plain values and
  // free nothing, so DeleteAllItems or RemoveItem has to delete the child.
  CTkPopupMenuWnd* child = new CTkPopupMenuWnd;
  child->m_hWndCmdTarget = m_hWndCmdTarget;
  child->m_pParentMenu = this;
  return child;
}

void CTkPopupMenuWnd::DeleteAllItems() {
  for (CTkPopupMenuItem& item : m_items) {
    if (!item.m_pSubMenu) continue;
    CTkPopupMenuWnd* child = item.m_pSubMenu;
    // The link is cut before the child is taken down, so nothing that runs meanwhile can reach a
    // dying menu through this item. Children handed in through InsertPopupItem are deleted here as
    // well.
    item.m_pSubMenu = nullptr;
    child->m_hWndCmdTarget = m_hWndCmdTarget;
    child->DeleteAllItems();
    item.m_icon.Empty();
    child->DestroyWindow();
    delete child;
  }
  m_items.clear();
}

bool CTkPopupMenuWnd::BuildItemFromEntry(HMENU hMenu, int nPos, CTkPopupMenuItem& item, HMENU* phSubMenu,
                                         bool* pbChecked) {
  char buffer[1024] = "";
  MENUITEMINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  info.dwTypeData = buffer;
  // One byte less than the buffer, so the text keeps its terminating zero.
  info.cch = sizeof(buffer) - 1;
  if (!::GetMenuItemInfo(hMenu, UINT(nPos), TRUE, &info)) return false;
  *phSubMenu = nullptr;
  *pbChecked = (info.fState & MFS_CHECKED) != 0;
  item.m_hWndTarget = m_hWndCmdTarget;
  if (info.fType & MFT_SEPARATOR) {
    item.m_nCmdID = 0;
    item.Measure();
    return true;
  }
  CString text(buffer);
  if (info.hSubMenu) {
    item.m_nCmdID = -1;
    *phSubMenu = info.hSubMenu;
  } else {
    // As a command id, 0 would turn the record into a separator and 0xFFFFFFFF, which is -1 as an
    // int, into a sub-menu.
    if (int(info.wID) <= 0) return false;
    CTkCommandItem* cmd = TkCmdManager()->GetCommand(ProfileOf(m_hWndCmdTarget), info.wID);
    // An entry whose command is unknown to the profile is left out of the menu, which is why
    // LoadFromMenu registers the commands before building.
    if (!cmd) return false;
    item.m_nCmdID = int(info.wID);
    if (text.IsEmpty()) text = cmd->m_strMenuText.IsEmpty() ? cmd->m_strShortText : cmd->m_strMenuText;
  }
  item.SetText(text);
  item.UpdateMnemonic();
  item.Measure();
  return true;
}

bool CTkPopupMenuWnd::BuildFromMenu(HMENU hMenu, bool bTopLevel) {
  DeleteAllItems();
  // A null handle just empties the menu and leaves the top-level flag as it was; RemoveItem uses
  // this with a negative index.
  if (!hMenu) return true;
  if (bTopLevel) {
    m_nMenuFlags |= TKPM_TOPLEVEL;
    m_pParentMenu = nullptr;
  } else {
    m_nMenuFlags &= ~TKPM_TOPLEVEL;
  }
  int nRecentPos = -1;
  const int count = ::GetMenuItemCount(hMenu);
  for (int pos = 0; pos < count; ++pos) {
    const UINT id = ::GetMenuItemID(hMenu, pos);
    if (id >= TKPM_ID_FIRST_RECENT_FILE && id <= TKPM_ID_LAST_RECENT_FILE) {
      // Remembers the place among the items built so far and not the Win32 position, since entries
      // may have been dropped. The placeholder entries are skipped and the real file list goes in
      // here later.
      if (nRecentPos < 0) nRecentPos = GetItemCount();
      continue;
    }
    CTkPopupMenuItem item;
    HMENU hSub = nullptr;
    bool bChecked = false;
    if (!BuildItemFromEntry(hMenu, pos, item, &hSub, &bChecked)) continue;
    // Dropped entries can bring two separators together, and just the first of them is kept.
    if (item.IsSeparator() && !m_items.empty() && m_items.back().IsSeparator()) continue;
    if (item.IsSubMenu()) {
      item.m_pSubMenu = NewChildMenu();
      // The child is filled before the record is copied into the array; both the local record and
      // the copy point to the same child.
      item.m_pSubMenu->BuildFromMenu(hSub, false);
      item.m_pSubMenu->m_pParentMenu = this;
    }
    if (bChecked) item.m_nFlags |= TKPMI_CHECKED;
    InsertItemRecord(-1, item);
  }
  CRecentFileList* pList = AfxGetApp() ? AfxGetApp()->m_pRecentFileList : nullptr;
  if (nRecentPos >= 0 && pList) {
    char curDir[MAX_PATH] = "";
    ::GetCurrentDirectory(MAX_PATH, curDir);
    const int nCurDir = int(strlen(curDir));
    LPCSTR profile = ProfileOf(m_hWndCmdTarget);
    int inserted = 0;
    for (int i = 1; i <= pList->GetSize(); ++i) {
      CString name;
      if (!pList->GetDisplayName(name, i - 1, curDir, nCurDir, TRUE) || name.IsEmpty()) continue;
      // The first name gets 0xE110 and the sixteenth 0xE11F, the same range whose entries were
      // skipped above.
      const UINT id = 0xE10F + UINT(i);
      CTkCommandItem* cmd = TkCmdManager()->GetCommand(profile, id);
      if (!cmd) cmd = TkCmdManager()->AllocateCommand(profile, id);
      if (!cmd) break;
      // The last digit becomes the mnemonic: entry 3 reads "&3 name" and entry 12 reads "1&2
      // name". Entry 10 gets '0', which FindItemByMnemonic does not accept.
      if (i <= 9)
        cmd->m_strMenuText.Format("&%d %s", i, LPCSTR(name));
      else
        cmd->m_strMenuText.Format("%d&%d %s", i / 10, i % 10, LPCSTR(name));
      cmd->m_strShortText.Format(TkLoadString(IDS_TK_RECENT_FILE), i);
      cmd->m_strTipText.Format(TkLoadString(IDS_TK_RECENT_FILE_TIP), i, LPCSTR(name));
      cmd->m_strStatusText = cmd->m_strTipText;
      CTkPopupMenuItem item;
      item.m_nCmdID = int(id);
      item.m_hWndTarget = m_hWndCmdTarget;
      item.SetText(cmd->m_strMenuText);
      item.UpdateMnemonic();
      item.Measure();
      // With nRecentPos 4, three names land at 4, 5 and 6, and the separator that closes the list
      // goes to 7.
      InsertItemRecord(std::min(nRecentPos + i - 1, GetItemCount()), item);
      ++inserted;
    }
    if (inserted) {
      CTkPopupMenuItem sep;
      sep.Measure();
      InsertItemRecord(std::min(nRecentPos + inserted, GetItemCount()), sep);
    }
  }
  RefreshItems();
  return true;
}

bool CTkPopupMenuWnd::LoadFromMenu(HWND hWndTarget, HMENU hMenu, bool bTakeFirstSubMenu, bool bTopLevel) {
  // The new target is kept even if loading fails afterwards, because the profile used below
  // depends on it.
  if (hWndTarget) m_hWndCmdTarget = hWndTarget;
  if (!hMenu || !::IsMenu(hMenu)) return false;
  if (bTakeFirstSubMenu) {
    hMenu = ::GetSubMenu(hMenu, 0);
    if (!hMenu || !::IsMenu(hMenu)) return false;
  }
  // A failure up to this point leaves the existing items untouched; BuildFromMenu is what deletes
  // them.
  if (!TkCmdManager()->LoadMenuCommands(ProfileOf(m_hWndCmdTarget), hMenu, false, true, true)) return false;
  return BuildFromMenu(hMenu, bTopLevel);
}

bool CTkPopupMenuWnd::LoadMenu(HWND hWndTarget, UINT nResourceID, bool bTakeFirstSubMenu) {
  HINSTANCE hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(nResourceID), RT_MENU);
  HMENU hMenu = ::LoadMenu(hInstance, MAKEINTRESOURCE(nResourceID));
  if (!hMenu) return false;
  // The items copy what they need from the Win32 menu and keep no handle to it, so it can be
  // destroyed whether or not loading worked.
  const bool bOk = LoadFromMenu(hWndTarget, hMenu, bTakeFirstSubMenu, true);
  ::DestroyMenu(hMenu);
  return bOk;
}

HMENU CTkPopupMenuWnd::ExportMenu(bool bWithSubMenus) {
  HMENU hMenu = ::CreatePopupMenu();
  if (!hMenu) return nullptr;
  for (CTkPopupMenuItem& item : m_items) {
    CString text = item.m_strText;
    // Joins label and accelerator with a tab, the form that SetText splits again. Hidden items are
    // exported too, but checked and enabled states are not.
    if (!item.m_strAccelText.IsEmpty()) text += "\t" + item.m_strAccelText;
    if (item.IsSeparator()) {
      ::AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
    } else if (item.IsSubMenu()) {
      // Without nested export, an empty popup keeps the entry a sub-menu. The appended popup
      // belongs to hMenu and is destroyed with it.
      HMENU hSub = (bWithSubMenus && item.m_pSubMenu) ? item.m_pSubMenu->ExportMenu(true) : ::CreatePopupMenu();
      ::AppendMenu(hMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(hSub), text);
    } else {
      ::AppendMenu(hMenu, MF_STRING, UINT_PTR(item.m_nCmdID == 0 ? -1 : item.m_nCmdID), text);
    }
  }
  return hMenu;
}

bool CTkPopupMenuWnd::UpdateMdiWindowsMenu(CWnd* pFrame) {
  CMDIFrameWnd* pMdi = nullptr;
  for (CWnd* p = pFrame; p; p = p->GetParentFrame()) {
    if (p->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
      pMdi = static_cast<CMDIFrameWnd*>(p);
      break;
    }
    // Stops at a window that reports itself as its own parent frame, which would otherwise loop
    // forever.
    if (p->GetParentFrame() == p) break;
  }
  if (!pMdi || !pMdi->m_hWndMDIClient) return false;
  // A window menu that the MDI client keeps already lists the windows: the fresh list below
  // takes the place of that copy instead of following it.
  std::erase_if(m_items, [](const CTkPopupMenuItem& item) {
    return item.m_nCmdID >= int(TKPM_ID_FIRST_MDICHILD) && item.m_nCmdID <= int(TKPM_ID_MORE_WINDOWS);
  });
  // The window list is set apart by a separator. If no window follows, RefreshItems hides it as a
  // trailing one.
  if (m_items.empty() || !m_items.back().IsSeparator()) {
    CTkPopupMenuItem sep;
    sep.Measure();
    InsertItemRecord(-1, sep);
  }
  HWND hActive = reinterpret_cast<HWND>(::SendMessage(pMdi->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  LPCSTR profile = ProfileOf(m_hWndCmdTarget);
  // The MDI client numbers its children one after another from this id, so the first id without a
  // window ends the list.
  for (UINT id = TKPM_ID_FIRST_MDICHILD;; ++id) {
    HWND hChild = ::GetDlgItem(pMdi->m_hWndMDIClient, int(id));
    if (!hChild) break;
    // Id 0xFF00 gives 1 and 0xFF08 gives 9. A tenth window gives 10, which adds the single entry
    // for more windows and ends the loop.
    const int n = int(id) - 0xFEFF;
    const UINT nCmd = n <= 9 ? id : TKPM_ID_MORE_WINDOWS;
    CTkCommandItem* cmd = TkCmdManager()->GetCommand(profile, nCmd);
    if (!cmd) cmd = TkCmdManager()->AllocateCommand(profile, nCmd);
    if (!cmd) break;
    CTkPopupMenuItem item;
    item.m_nCmdID = int(nCmd);
    item.m_hWndTarget = m_hWndCmdTarget;
    if (n <= 9) {
      char title[512] = "";
      ::GetWindowText(hChild, title, sizeof(title));
      cmd->m_strMenuText.Format("&%d %s", n, title);
      cmd->m_strShortText = cmd->m_strMenuText;
      cmd->m_strTipText.Format(TkLoadString(IDS_TK_DOCUMENT_TIP), title);
      cmd->m_strStatusText = cmd->m_strTipText;
      cmd->SetRadio(hChild == hActive);
      // The mark has to be set here, because UpdateCmdUI does not ask the target about ids of the
      // window list.
      if (hChild == hActive) item.m_nFlags2 |= TKPMI2_RADIO;
    } else {
      cmd->m_strMenuText = TkLoadString(IDS_TK_MORE_WINDOWS);
      cmd->m_strShortText = cmd->m_strMenuText;
      cmd->m_strTipText = TkLoadString(IDS_TK_MORE_WINDOWS_TIP);
      cmd->m_strStatusText = cmd->m_strTipText;
    }
    item.SetText(cmd->m_strMenuText);
    item.UpdateMnemonic();
    item.Measure();
    InsertItemRecord(-1, item);
    if (n > 9) break;
  }
  RefreshItems();
  return true;
}

// ---- consistency ----

void CTkPopupMenuWnd::RefreshItems() {
  int widest = 22;
  for (const CTkPopupMenuItem& item : m_items) widest = std::max(widest, item.m_nIconAreaWidth);
  for (CTkPopupMenuItem& item : m_items) {
    if (item.IsButtonStyle()) continue;
    // With a widest column of 36, an item whose column is 22 grows by 14. Its column is then
    // stored as 36, so a second refresh adds nothing.
    if (!item.IsSeparator()) item.m_nWidth += widest - item.m_nIconAreaWidth;
    item.m_nIconAreaWidth = widest;
  }
  m_nContentWidth = m_nContentHeight = 1;
  m_nMenuFlags &= ~TKPM_HIDDEN_ITEMS;
  const bool bExpanded = (m_nMenuFlags & TKPM_EXPANDED) != 0;
  LPCSTR profile = nullptr;
  int L = -1, P = -1;  // the last counted item; a displayed separator still waiting for an item
  bool S = false;      // something was displayed
  for (int k = 0; k < GetItemCount(); ++k) {
    CTkPopupMenuItem& item = m_items[size_t(k)];
    item.m_nIndex = k;
    bool bShown = false, bCounted = false;
    if (item.IsSeparator()) {
      // A separator shows after a counted item, or when something is displayed and no other
      // separator is waiting. For A, separator, rarely used B, separator, C the first one shows; B
      // resets L, so the second one is hidden and the result is A, separator, C.
      bShown = L >= 0 || (P < 0 && S);
      if (bShown)
        P = k;
      else
        L = -1;
    } else if (item.IsSubMenu()) {
      // The child is refreshed first, because HasNoDisplayedItem below reads the flags that this
      // call sets.
      if (item.m_pSubMenu) item.m_pSubMenu->RefreshItems();
      if (bExpanded) {
        bShown = true;
      } else if (item.IsOwn() || (item.m_pSubMenu && !item.m_pSubMenu->HasNoDisplayedItem())) {
        // A sub-menu with own text shows even while empty; any other needs a child that displays
        // something.
        bShown = bCounted = true;
      } else {
        L = -1;
      }
    } else if (bExpanded) {
      bShown = true;
    } else {
      if (!profile) profile = ProfileOf(m_hWndCmdTarget);
      CTkCommandItem* cmd = item.IsOwn() ? nullptr : item.GetCommand();
      if (item.IsOwn() || !cmd || item.m_pfnToggle) {
        bShown = true;
        // Such an item is shown but not counted, so a separator behind it depends on the second
        // half of the separator test.
        L = -1;
      } else if (cmd->IsRarelyUsed()) {
        L = -1;
      } else {
        bShown = bCounted = true;
      }
    }
    if (bCounted) L = k;
    if (bShown)
      item.m_nFlags |= TKPMI_DISPLAYED;
    else
      item.m_nFlags &= ~TKPMI_DISPLAYED;
    if (item.IsDisplayed()) {
      // A displayed item ends the wait of the separator before it.
      if (!item.IsSeparator()) P = -1;
      // The sum covers items shown through the always-displayed flag as well, since IsDisplayed
      // accepts either flag.
      m_nContentHeight += item.m_nHeight;
      m_nContentWidth = std::max(m_nContentWidth, item.m_nWidth);
      S = true;
    } else if (!item.IsSeparator()) {
      // Hidden separators do not set this bit, so it tells that a real entry is being held back.
      m_nMenuFlags |= TKPM_HIDDEN_ITEMS;
    }
  }
  // A separator still waiting at the end has nothing to divide, so it is hidden and its height
  // taken back: 1 + 23 + 4 = 28 becomes 24. The width needs no correction, as separators measure
  // 0.
  if (P >= 0 && !(m_items[size_t(P)].m_nFlags & TKPMI_ALWAYS_DISPLAYED)) {
    m_items[size_t(P)].m_nFlags &= ~TKPMI_DISPLAYED;
    m_nContentHeight -= m_items[size_t(P)].m_nHeight;
  }
  m_nContentWidth = std::max(m_nContentWidth, 80);
}

void CTkPopupMenuWnd::UpdateCmdUI() {
  // The flag is tested on the top-level menu alone; returning here also keeps the recursion from
  // reaching its sub-menus.
  if (IsTopLevel() && (m_dwTrackFlags & PMTF_NO_CMD_UI)) return;
  bool bResync = false;
  for (CTkPopupMenuItem& item : m_items) {
    const UINT id = UINT(item.m_nCmdID);
    if (item.IsCommand() && !IsSystemCommandId(id)) {
      if (CTkCommandItem* cmd = item.GetCommand()) {
        item.m_strAccelText = cmd->m_strAccelText;
        item.UpdateMnemonic();
        item.Measure();
      }
    }
    if (item.IsSubMenu()) {
      if (item.m_pSubMenu) item.m_pSubMenu->UpdateCmdUI();
    } else if (item.m_pfnToggle) {
      // Toggle items are not sent to the target; they ask for one refresh after the loop instead.
      bResync = true;
    } else if (item.IsCommand() && !IsSystemCommandId(id) &&
               !(id >= TKPM_ID_FIRST_MDICHILD && id <= TKPM_ID_MORE_WINDOWS)) {
      // The item's own target goes before the menu's. With neither, the item keeps its present
      // state.
      HWND hTarget = item.m_hWndTarget ? item.m_hWndTarget : m_hWndCmdTarget;
      CWnd* pTarget = hTarget ? CWnd::FromHandle(hTarget) : nullptr;
      if (!pTarget) continue;
      CTkPopupMenuCmdUI ui(this, hTarget);
      ui.m_pItem = &item;
      ui.m_nID = id;
      // An item that has not been through RefreshItems still holds its negative start index, and 0
      // is passed for it.
      ui.m_nIndex = UINT(item.m_nIndex < 0 ? 0 : item.m_nIndex);
      // TRUE disables the item when the target has no handler for the command. Both the loop and
      // ui.m_pItem point into m_items, so a handler must not insert or remove items of this menu.
      ui.DoUpdate(pTarget, TRUE);
    }
  }
  if (bResync) RefreshItems();
}

// ---- inserting and removing ----

int CTkPopupMenuWnd::NormalizeInsertIndex(int nIndex) const {
  // With three items, -5 and 3 give -1 (append), 1 stays 1, and 4 gives -2, which the insert
  // methods refuse.
  if (nIndex < 0 || nIndex == GetItemCount()) return -1;
  if (nIndex > GetItemCount()) return -2;
  return nIndex;
}

bool CTkPopupMenuWnd::InsertItemRecord(int nIndex, const CTkPopupMenuItem& item) {
  // An index out of range appends instead of failing. Nothing is refreshed here, so several
  // records can be added before one RefreshItems; references to items are invalid afterwards.
  if (nIndex < 0 || nIndex >= GetItemCount())
    m_items.push_back(item);
  else
    m_items.insert(m_items.begin() + nIndex, item);
  return true;
}

void CTkPopupMenuWnd::ResyncAfterInsert() {
  // Refreshing the parent also refreshes this menu through the recursion, and decides anew whether
  // the parent's entry for it is shown.
  if (IsTopLevel())
    RefreshItems();
  else if (m_pParentMenu)
    m_pParentMenu->RefreshItems();
}

bool CTkPopupMenuWnd::InsertItem(int nCmdID, int nIndex, LPCSTR lpszText, HICON hIcon, HWND hWndTarget) {
  nIndex = NormalizeInsertIndex(nIndex);
  if (nIndex == -2) return false;
  CTkPopupMenuItem item;
  item.m_nCmdID = nCmdID;
  item.m_hWndTarget = hWndTarget ? hWndTarget : m_hWndCmdTarget;
  if (nCmdID == -1) {
    item.m_nFlags2 |= TKPMI2_OWN;
    item.SetText(lpszText);
    if (hIcon) item.m_icon.SetIcon(hIcon, true);
    item.m_pSubMenu = NewChildMenu();
  } else if (nCmdID != 0) {
    // For a command the text comes from the profile, in the order menu text, status text, tip
    // text; lpszText and hIcon are not used. An unknown command fails before the list is changed.
    CTkCommandItem* cmd = TkCmdManager()->GetCommand(ProfileOf(item.m_hWndTarget), UINT(nCmdID));
    if (!cmd) return false;
    CString text = !cmd->m_strMenuText.IsEmpty()     ? cmd->m_strMenuText
                   : !cmd->m_strStatusText.IsEmpty() ? cmd->m_strStatusText
                                                     : cmd->m_strTipText;
    item.SetText(text);
    item.m_strAccelText = cmd->m_strAccelText;
  }
  item.UpdateMnemonic();
  item.Measure();
  InsertItemRecord(nIndex, item);
  ResyncAfterInsert();
  return true;
}

bool CTkPopupMenuWnd::InsertSpecItem(int nCmdID, int nIndex, LPCSTR lpszText, LPCSTR lpszAccelText, HICON hIcon,
                                     int nMark, HWND hWndTarget) {
  nIndex = NormalizeInsertIndex(nIndex);
  if (nIndex == -2) return false;
  CTkPopupMenuItem item;
  item.m_nCmdID = nCmdID;
  item.m_hWndTarget = hWndTarget ? hWndTarget : m_hWndCmdTarget;
  // The own flag makes the lookup in the command manager unnecessary, so an id unknown to the
  // profile can be inserted.
  item.m_nFlags2 |= TKPMI2_OWN;
  item.m_nFlags |= TKPMI_DISPLAYED;
  if (nCmdID != 0) {
    item.SetText(lpszText);
    // Assigned after SetText, so an explicit accelerator text replaces one that followed a tab in
    // the label.
    if (nCmdID != -1 && lpszAccelText) item.m_strAccelText = lpszAccelText;
    if (hIcon) item.m_icon.SetIcon(hIcon, true);
  }
  if (nCmdID == -1) item.m_pSubMenu = NewChildMenu();
  if (nMark == 1) item.m_nFlags |= TKPMI_CHECKED;
  if (nMark == 2) item.m_nFlags2 |= TKPMI2_INDETERMINATE;
  if (nMark == 3) item.m_nFlags2 |= TKPMI2_RADIO;
  item.UpdateMnemonic();
  item.Measure();
  InsertItemRecord(nIndex, item);
  ResyncAfterInsert();
  return true;
}

bool CTkPopupMenuWnd::InsertPopupItem(CTkPopupMenuWnd* pChild, int nIndex, LPCSTR lpszText, HICON hIcon) {
  // On success this menu takes over pChild and deletes it later, so it has to be made with new; on
  // false it stays with the caller.
  if (!pChild) return false;
  nIndex = NormalizeInsertIndex(nIndex);
  if (nIndex == -2) return false;
  CTkPopupMenuItem item;
  item.m_nCmdID = -1;
  item.m_hWndTarget = m_hWndCmdTarget;
  item.m_nFlags |= TKPMI_DISPLAYED;
  item.SetText(lpszText);
  if (hIcon) item.m_icon.SetIcon(hIcon, true);
  // Without the top-level bit, later insertions into the child refresh this menu. That matters
  // because the entry lacks the own flag and is hidden while the child displays nothing.
  pChild->m_nMenuFlags &= ~TKPM_TOPLEVEL;
  pChild->m_pParentMenu = this;
  pChild->m_hWndCmdTarget = m_hWndCmdTarget;
  item.m_pSubMenu = pChild;
  item.UpdateMnemonic();
  item.Measure();
  InsertItemRecord(nIndex, item);
  ResyncAfterInsert();
  return true;
}

bool CTkPopupMenuWnd::RemoveItem(int nIndex) {
  if (nIndex < 0) {
    BuildFromMenu(nullptr, IsTopLevel());
    // Needed here because BuildFromMenu returns before its own refresh when the handle is null.
    RefreshItems();
    return true;
  }
  if (nIndex >= GetItemCount()) return false;
  CTkPopupMenuItem& item = m_items[size_t(nIndex)];
  // Erasing the record would not free the child, so it is emptied and deleted first.
  if (item.m_pSubMenu) {
    CTkPopupMenuWnd* child = item.m_pSubMenu;
    item.m_pSubMenu = nullptr;
    child->DeleteAllItems();
    child->DestroyWindow();
    delete child;
  }
  m_items.erase(m_items.begin() + nIndex);
  // The items behind the removed one move down by one, so the selection is dropped and
  // RefreshItems gives out new indexes.
  for (CTkPopupMenuItem& other : m_items) other.m_nFlags &= ~TKPMI_CURRENT;
  m_nCurIndex = -1;
  RefreshItems();
  return true;
}
