// The tab bar of a page view: a row of named tabs. This is the least form the view base
// lays out (its tabs, its preferred height and the bar linked above it); the tab bar's own
// drawing and notices come with the page views.
#pragma once

#include "platform/platform.h"

class CQevCoolTab : public CWnd {
  DECLARE_DYNAMIC(CQevCoolTab)
 public:
  CQevCoolTab();
  ~CQevCoolTab() override;

  // A new tab bar, created as a visible child of the parent with the creation flags; null
  // when it cannot be made.
  static CQevCoolTab* CreateTabBar(CWnd* pParent, DWORD dwFlags);

  // Inserts a tab (mask 1 or 9: text) before nIndex (at the end when past it); its index.
  virtual int InsertItem(UINT nMask, int nIndex, LPCSTR lpszText, int nImage = -1);
  virtual int GetItemCount() const;
  virtual BOOL DeleteItem(int nIndex);
  // The selected tab, -1 for none; SetCurSel keeps the selection for an index out of range
  // and answers the previous one (-1 when nothing changed).
  virtual int GetCurSel() const { return m_nCurSel; }
  virtual int SetCurSel(int nIndex, BOOL bForce = FALSE);
  // The preferred bar size: the height of "A" in the bar's font plus 4 (both rows' when a
  // linked bar sits above it).
  virtual CSize CalcTabSize();

  CWnd* m_pLinkedBar = nullptr;  // a second bar shown above this one; not owned

 protected:
  CStringArray m_Items;
  int m_nCurSel = -1;
};
