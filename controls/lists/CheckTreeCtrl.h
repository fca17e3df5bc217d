// CCheckTreeCtrl: a tree with check boxes (state image 1 unchecked, 2 checked) in which
// checking or unchecking an item, by its check box or Space, does the same to its whole
// subtree. The parent's state is not recomputed from its children.
#pragma once

#include "platform/platform.h"

class CCheckTreeCtrl : public CTreeCtrl {
 public:
  CCheckTreeCtrl() = default;
  ~CCheckTreeCtrl() override;

  // Every descendant of the item, depth first in sibling order, gets the state.
  void SetSubtreeCheck(HTREEITEM hItem, BOOL bChecked);

  int m_nLastHitFlags = 0;  // hit flags of the last left-button press

 protected:
  void ToggleItem(HTREEITEM hItem);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnClick(NMHDR* pNotify, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
