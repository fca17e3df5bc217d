/*
 * Turns mouse, keyboard and registered-message input on a tree into calls of plugged-in service
 * functions. Clicks, Enter on a leaf and open requests from other windows meet in OnItemClicked,
 * while double clicks read the item data as a command id. Item data is therefore either a command
 * id or an InfoTreeItem pointer, and m_bOwnsItemData tells FreeItemData whether it may delete. The
 * searches and the clean-up walk siblings in a loop and children by recursion. OnDestroy does its
 * work while the window still has its items.
 */
#include "chartlib/info/NewsTreeCtrl.h"

#include "chartlib/display/PublicData.h"

namespace {
// The table is built on first use, so it can be filled from other files' start-up code too.
NewsTreeServices& NewsTreeServiceTable() {
  static NewsTreeServices services;
  return services;
}
// "QEV Comm Data": answers for the tree, and other windows' requests to open an item.
const UINT g_nNewsTreeCommData = RegisterWindowMessage("QEV Comm Data");
// Public display entries the tree is drawn with.
enum : short { kNewsTreeBackColour = 83, kNewsTreeTextColour = 84, kNewsTreeFont = 2009 };
}  // namespace

// Replaces the whole table: a member left null here also removes a function plugged in earlier.
void SetNewsTreeServices(const NewsTreeServices& services) { NewsTreeServiceTable() = services; }
const NewsTreeServices& GetNewsTreeServices() { return NewsTreeServiceTable(); }

BEGIN_MESSAGE_MAP(CNewsTreeCtrl, CTreeCtrl)
  ON_WM_DESTROY()
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_ERASEBKGND()
  ON_COMMAND_RANGE(ID_NEWSTREE_EXPAND, ID_NEWSTREE_COLLAPSE, OnExpandCommand)
  ON_REGISTERED_MESSAGE(g_nNewsTreeCommData, OnCommData)
  ON_NOTIFY_REFLECT_EX(TVN_SELCHANGED, OnSwallowNotify)
  ON_NOTIFY_REFLECT_EX(TVN_KEYDOWN, OnSwallowNotify)
  ON_NOTIFY_REFLECT_EX(NM_RDBLCLK, OnSwallowNotify)
  ON_NOTIFY_REFLECT_EX(NM_CLICK, OnSwallowNotify)
END_MESSAGE_MAP()

int CNewsTreeCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTreeCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  if (CPublicData* pData = GetPublicData()) {
    // A missing display entry leaves the control's default in place.
    if (const ColorItem* pBack = pData->FindFieldEntry(kNewsTreeBackColour)) SetBkColor(pBack->colour);
    if (const ColorItem* pText = pData->FindFieldEntry(kNewsTreeTextColour)) SetTextColor(pText->colour);
    if (FontItem* pFont = pData->FindListEntry(kNewsTreeFont); pFont && pFont->font) SetFont(pFont->font);
  }
  SetItemHeight(20);
  return 0;
}

// TRUE reports the background as erased, so the default erase before each repaint is skipped.
BOOL CNewsTreeCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CNewsTreeCtrl::OnSwallowNotify(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // With a reflected _EX handler, TRUE ends the routing, so the parent window does not receive
  // these notifications.
  return TRUE;
}

BOOL CNewsTreeCtrl::FindItemByData(DWORD_PTR dwData, HTREEITEM start) const {
  if (!GetSafeHwnd()) return FALSE;
  // Later siblings of the start item are searched as well, not just what lies below it.
  for (HTREEITEM item = start ? start : GetRootItem(); item; item = GetNextSiblingItem(item)) {
    if (GetItemData(item) == dwData) return TRUE;
    if (HTREEITEM child = GetChildItem(item))
      if (FindItemByData(dwData, child)) return TRUE;
  }
  return FALSE;
}

void CNewsTreeCtrl::OnItemClicked(HTREEITEM hItem) {
  if (m_nTreeKind != NEWSTREE_INFO_BAR || !hItem || !GetInfoItem(hItem) || GetItemText(hItem).IsEmpty()) return;
  if (NewsTreeServiceTable().openItem) NewsTreeServiceTable().openItem(this, hItem);
  if (m_nTreeKind == NEWSTREE_FOCUS_BACK && GetSafeHwnd()) SetFocus();
}

void CNewsTreeCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  CTreeCtrl::OnLButtonDown(nFlags, point);
  UINT nHit = 0;
  HTREEITEM hItem = HitTest(point, &nHit);
  // Only a hit on the text counts; a click on the expand button or the image opens nothing.
  if (hItem && (nHit & TVHT_ONITEMLABEL)) OnItemClicked(hItem);
}

void CNewsTreeCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar != VK_RETURN) {
    CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  HTREEITEM hItem = GetSelectedItem();
  if (!hItem) return;
  // Enter toggles an item that has children and opens one that has none; it is not passed to the
  // base control.
  if (ItemHasChildren(hItem)) {
    Expand(hItem, TVE_TOGGLE);
    EnsureVisible(hItem);
  } else {
    OnItemClicked(hItem);
  }
}

void CNewsTreeCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CTreeCtrl::OnLButtonDblClk(nFlags, point);
  // Only kinds 0 and 1 go on to read the item data as a command id; data of 0 means the item has
  // no command.
  if (m_nTreeKind > 1) return;
  UINT nHit = 0;
  HTREEITEM hItem = HitTest(point, &nHit);
  if (!hItem || !(nHit & TVHT_ONITEMLABEL)) return;
  const UINT nCommand = UINT(GetItemData(hItem));
  if (nCommand && NewsTreeServiceTable().runCommand) NewsTreeServiceTable().runCommand(this, hItem, nCommand);
}

void CNewsTreeCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  CTreeCtrl::OnRButtonDown(nFlags, point);
  HTREEITEM hItem = HitTest(point, nullptr);
  if (!hItem) return;
  // OnExpandCommand works on the selected item, so the clicked one must be selected before the
  // menu can send its command.
  SelectItem(hItem);
  if (!ItemHasChildren(hItem)) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  const BOOL bExpanded = (GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  if (bExpanded)
    menu.AppendMenu(MF_STRING, ID_NEWSTREE_COLLAPSE, "\xD5\xDB\xB5\xFE");  // 折叠
  else
    menu.AppendMenu(MF_STRING, ID_NEWSTREE_EXPAND, "\xD5\xB9\xBF\xAA");  // 展开
  // TrackPopupMenu takes screen coordinates, while the mouse message gave client ones.
  ClientToScreen(&point);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CNewsTreeCtrl::OnExpandCommand(UINT nID) {
  if (HTREEITEM hItem = GetSelectedItem()) ExpandAll(hItem, nID == ID_NEWSTREE_EXPAND ? TVE_EXPAND : TVE_COLLAPSE);
}

LRESULT CNewsTreeCtrl::OnCommData(WPARAM wParam, LPARAM lParam) {
  // The message's own number in wParam marks a request to open an item; other values go to the
  // commData service.
  if (wParam == g_nNewsTreeCommData) {
    // A window asks the tree to open an item as Enter does (0 = the selected one).
    HTREEITEM hItem = lParam ? reinterpret_cast<HTREEITEM>(lParam) : GetSelectedItem();
    if (hItem) OnItemClicked(hItem);
    return 0;
  }
  if (NewsTreeServiceTable().commData) NewsTreeServiceTable().commData(this, wParam, lParam);
  return 0;
}

HTREEITEM CNewsTreeCtrl::FindItemByText(LPCSTR text, HTREEITEM start) {
  if (!text || !*text) return nullptr;
  for (HTREEITEM item = start ? start : GetRootItem(); item; item = GetNextSiblingItem(item)) {
    if (GetItemText(item).CompareNoCase(text) == 0) return item;
    // Children come before the next sibling: with roots A (child X) and X, the search returns the
    // child of A.
    if (HTREEITEM child = GetChildItem(item))
      if (HTREEITEM found = FindItemByText(text, child)) return found;
  }
  return nullptr;
}

CNewsTreeCtrl::~CNewsTreeCtrl() = default;

InfoTreeItem* CNewsTreeCtrl::GetInfoItem(HTREEITEM hItem) const {
  return hItem && GetSafeHwnd() ? reinterpret_cast<InfoTreeItem*>(GetItemData(hItem)) : nullptr;
}

// Adds the item with data that the tree owns. A group that is not found puts the item at the root,
// where no check for duplicates is made.
HTREEITEM CNewsTreeCtrl::AddUserItem(LPCSTR pszGroup, LPCSTR pszName, BYTE nKind, LPCSTR pszFile, BOOL bSelect) {
  if (!GetSafeHwnd() || !pszName || !*pszName) return nullptr;
  HTREEITEM hGroup = nullptr;
  for (HTREEITEM h = GetRootItem(); h && pszGroup; h = GetNextSiblingItem(h))
    if (GetItemText(h).CompareNoCase(pszGroup) == 0) {
      hGroup = h;
      break;
    }
  if (hGroup)
    for (HTREEITEM h = GetChildItem(hGroup); h; h = GetNextSiblingItem(h))
      if (GetItemText(h) == pszName) return nullptr;
  HTREEITEM hItem = InsertItem(pszName, NEWSTREE_USER_IMAGE, NEWSTREE_USER_SELECTED_IMAGE, hGroup ? hGroup : TVI_ROOT,
                               TVI_LAST);
  if (!hItem) return nullptr;
  // From here on FreeItemData deletes the data of every item, so the same tree must not also hold
  // command ids.
  m_bOwnsItemData = TRUE;
  auto* pData = new InfoTreeItem;
  pData->kind = nKind;
  pData->value = pszName;
  pData->file = pszFile ? pszFile : "";
  SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pData));
  if (bSelect) {
    // The group is opened first so that the selected item can be seen.
    if (hGroup) Expand(hGroup, TVE_EXPAND);
    SelectItem(hItem);
  }
  return hItem;
}

void CNewsTreeCtrl::FreeItemData(HTREEITEM hItem) {
  if (m_nTreeKind == 1 || !m_bOwnsItemData || !GetSafeHwnd()) return;
  for (HTREEITEM h = hItem ? hItem : GetRootItem(); h; h = GetNextSiblingItem(h)) {
    delete reinterpret_cast<InfoTreeItem*>(GetItemData(h));
    // Clearing the data keeps GetInfoItem from returning a deleted pointer and makes a second pass
    // harmless, as deleting null does nothing.
    SetItemData(h, 0);
    if (HTREEITEM hChild = GetChildItem(h)) FreeItemData(hChild);
  }
}

void CNewsTreeCtrl::ExpandAll(HTREEITEM hItem, UINT nCode) {
  if (!GetSafeHwnd()) return;
  if (!hItem) {
    for (HTREEITEM h = GetRootItem(); h; h = GetNextSiblingItem(h)) ExpandAll(h, nCode);
    return;
  }
  Expand(hItem, nCode);
  // The recursion always passes a real child, so the null case that walks the roots is reached
  // only from outside.
  for (HTREEITEM h = GetChildItem(hItem); h; h = GetNextSiblingItem(h)) ExpandAll(h, nCode);
}

// The selection is saved and the item data freed before the base handler runs, since both need the
// live items. Doing this here rather than in the destructor also lets overrides of ResetTree and
// FreeItemData run.
void CNewsTreeCtrl::OnDestroy() {
  CWinApp* app = AfxGetApp();
  HTREEITEM selected = GetSafeHwnd() ? GetSelectedItem() : nullptr;
  if (app && selected) app->WriteProfileString("UserData", m_strName, GetItemText(selected));
  if (NewsTreeServiceTable().destroyed) NewsTreeServiceTable().destroyed(this);
  ResetTree(0);
  FreeItemData(nullptr);
  CTreeCtrl::OnDestroy();
}
