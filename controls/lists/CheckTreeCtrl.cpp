#include "controls/lists/CheckTreeCtrl.h"

BEGIN_MESSAGE_MAP(CCheckTreeCtrl, CTreeCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_NOTIFY_REFLECT_EX(NM_CLICK, OnClick)
END_MESSAGE_MAP()

CCheckTreeCtrl::~CCheckTreeCtrl() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

void CCheckTreeCtrl::SetSubtreeCheck(HTREEITEM hItem, BOOL bChecked) {
  for (HTREEITEM hChild = GetChildItem(hItem); hChild; hChild = GetNextSiblingItem(hChild)) {
    SetCheck(hChild, bChecked);
    SetSubtreeCheck(hChild, bChecked);
  }
}

void CCheckTreeCtrl::ToggleItem(HTREEITEM hItem) {
  const BOOL bChecked = !GetCheck(hItem);
  SetCheck(hItem, bChecked);
  SetSubtreeCheck(hItem, bChecked);
}

void CCheckTreeCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  UINT nHit = 0;
  HTREEITEM hItem = HitTest(point, &nHit);
  m_nLastHitFlags = int(nHit);
  if (hItem && (nHit & TVHT_ONITEMSTATEICON)) {
    SelectItem(hItem);
    ToggleItem(hItem);
  }
  CTreeCtrl::OnLButtonDown(nFlags, point);
}

void CCheckTreeCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_SPACE) {
    if (HTREEITEM hItem = GetSelectedItem()) ToggleItem(hItem);
    return;
  }
  CTreeCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CCheckTreeCtrl::OnClick(NMHDR*, LRESULT* pResult) {
  // A click on a check box was handled on the press: the parent does not hear it and the
  // control does not toggle the box a second time.
  const BOOL bOnBox = (m_nLastHitFlags & TVHT_ONITEMSTATEICON) ? TRUE : FALSE;
  if (pResult) *pResult = bOnBox;
  return bOnBox;
}
