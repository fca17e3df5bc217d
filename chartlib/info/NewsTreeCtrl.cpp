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

void CNewsTreeCtrl::OnDestroy() {
  CWinApp* app = AfxGetApp();
  HTREEITEM selected = GetSafeHwnd() ? GetSelectedItem() : nullptr;
  if (app && selected) app->WriteProfileString("UserData", m_strName, GetItemText(selected));
  ResetTree(0);
  CTreeCtrl::OnDestroy();
}
