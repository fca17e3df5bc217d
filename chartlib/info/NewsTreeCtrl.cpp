#include "chartlib/info/NewsTreeCtrl.h"

BEGIN_MESSAGE_MAP(CNewsTreeCtrl, CTreeCtrl)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

HTREEITEM CNewsTreeCtrl::FindItemByText(LPCSTR text, HTREEITEM start) {
  if (!text || !*text) return nullptr;
  for (HTREEITEM item = start ? start : GetRootItem(); item; item = GetNextSiblingItem(item)) {
    if (GetItemText(item).CompareNoCase(text) == 0) return item;
    if (HTREEITEM child = GetChildItem(item))
      if (HTREEITEM found = FindItemByText(text, child)) return found;
  }
  return nullptr;
}

CNewsTreeCtrl::~CNewsTreeCtrl() = default;

InfoTreeItem* CNewsTreeCtrl::GetInfoItem(HTREEITEM hItem) const {
  return hItem && GetSafeHwnd() ? reinterpret_cast<InfoTreeItem*>(GetItemData(hItem)) : nullptr;
}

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
  m_bOwnsItemData = TRUE;
  auto* pData = new InfoTreeItem;
  pData->kind = nKind;
  pData->value = pszName;
  pData->file = pszFile ? pszFile : "";
  SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pData));
  if (bSelect) {
    if (hGroup) Expand(hGroup, TVE_EXPAND);
    SelectItem(hItem);
  }
  return hItem;
}

void CNewsTreeCtrl::FreeItemData(HTREEITEM hItem) {
  if (m_nTreeKind == 1 || !m_bOwnsItemData || !GetSafeHwnd()) return;
  for (HTREEITEM h = hItem ? hItem : GetRootItem(); h; h = GetNextSiblingItem(h)) {
    delete reinterpret_cast<InfoTreeItem*>(GetItemData(h));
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
  for (HTREEITEM h = GetChildItem(hItem); h; h = GetNextSiblingItem(h)) ExpandAll(h, nCode);
}

void CNewsTreeCtrl::OnDestroy() {
  CWinApp* app = AfxGetApp();
  HTREEITEM selected = GetSafeHwnd() ? GetSelectedItem() : nullptr;
  if (app && selected) app->WriteProfileString("UserData", m_strName, GetItemText(selected));
  ResetTree(0);
  FreeItemData(nullptr);
  CTreeCtrl::OnDestroy();
}
