// CCheckListBox: an owner-drawn list box with a check box before each item. A click on the
// box or Space toggles it (as the check style says) and tells the parent CLBN_CHKCHANGE.
// The list box must be LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE, with LBS_HASSTRINGS to
// show texts; Create adds both.
#pragma once

#include <vector>

#include "platform/afx/controls/Controls.h"

#define CLBN_CHKCHANGE 40

class CCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CCheckListBox)
 public:
  CCheckListBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

  // BS_CHECKBOX, BS_AUTOCHECKBOX (the default), BS_3STATE or BS_AUTO3STATE.
  void SetCheckStyle(UINT nStyle);
  UINT GetCheckStyle() const { return m_nStyle; }
  // 0 unchecked, 1 checked, 2 indeterminate (three-state styles only); a bad index is ignored.
  void SetCheck(int nIndex, int nCheck);
  int GetCheck(int nIndex) const;
  void Enable(int nIndex, BOOL bEnabled = TRUE);
  BOOL IsEnabled(int nIndex) const;

  // Where the check box of an item goes; rectCheckBox comes at the item's left edge.
  virtual CRect OnGetCheckPosition(CRect rectItem, CRect rectCheckBox);
  // Draws the item without its check box (the rectangle starts after the box).
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void PreSubclassWindow() override;
  void PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 private:
  struct CheckItem {
    int check = 0;
    bool enabled = true;
  };
  CRect CheckRect(int nIndex);
  int MinItemHeight();
  // Toggles a check as the style says and tells the parent.
  void ToggleCheck(int nIndex);
  UINT m_nStyle = BS_AUTOCHECKBOX;
  std::vector<CheckItem> m_items;
};
