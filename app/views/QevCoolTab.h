// The tab bar of a page view and of a report table window: a row of named tabs along the
// bottom edge. Each tab keeps its text, an image number and an item value (the report tab's
// record); a click selects a tab and posts "TABM_ONCHANGE_ACTIVE_TAB" to the parent, a right
// click posts "TABM_ONRBUP_ACTIVE_TAB", both with the tab index in wParam.
#pragma once

#include "platform/platform.h"

// Insert masks: 1 text, 8 item value; 0x10000000 marks a menu tab (drawn with a mark).
enum : UINT {
  COOLTAB_TEXT = 0x1,
  COOLTAB_PARAM = 0x8,
  COOLTAB_MENU = 0x10000000,
};

// The record a tab notice's lParam points to: the code (the index of the tab before the
// change, or a negative cause) and the bar.
struct CoolTabNotice {
  int code;
  CWnd* pBar;
};

class CQevCoolTab : public CWnd {
  DECLARE_DYNAMIC(CQevCoolTab)
 public:
  CQevCoolTab();
  // A bar of the construction value (kept in the style word with the added bits).
  explicit CQevCoolTab(DWORD dwValue);
  ~CQevCoolTab() override;

  // A new tab bar, created as a visible child of the parent with the creation flags; null
  // when it cannot be made.
  static CQevCoolTab* CreateTabBar(CWnd* pParent, DWORD dwFlags);

  // Inserts a tab (mask 1 or 9: text) before nIndex (at the end when past it); its index.
  virtual int InsertItem(UINT nMask, int nIndex, LPCSTR lpszText, int nImage = -1);
  virtual int InsertItem(UINT nMask, int nIndex, LPCSTR lpszText, int nImage, DWORD_PTR dwData, int nValue);
  virtual int GetItemCount() const;
  // Fixed tabs that the bar adds itself (none: market tabs come from the report tabs).
  virtual int GetFixedTabCount() const { return 0; }
  virtual BOOL DeleteItem(int nIndex);
  virtual void DeleteAllItems();
  // The text (when asked) and item value of a tab; FALSE for an index out of range.
  virtual BOOL GetItem(int nIndex, CString* pText, DWORD_PTR* pData) const;
  virtual BOOL SetItem(int nIndex, LPCSTR lpszText);
  DWORD_PTR GetItemData(int nIndex) const;
  CString GetItemText(int nIndex) const;
  UINT GetItemMask(int nIndex) const;
  // The index of the first tab with the item value, -1 for none.
  virtual int FindItemByData(DWORD_PTR dwData) const;
  // The selected tab, -1 for none; SetCurSel keeps the selection for an index out of range
  // and answers the previous one (-1 when nothing changed).
  virtual int GetCurSel() const { return m_nCurSel; }
  virtual int SetCurSel(int nIndex, BOOL bForce = FALSE);
  // The fixed market tabs of the style flags: none are added (the report tabs bring them).
  virtual void AddMarketTabs(DWORD dwFlags) { m_dwMarketTabFlags = dwFlags; }
  // The font follows the parent's again.
  virtual void RefreshFont();
  // The preferred bar size: the height of "A" in the bar's font plus 4 (both rows' when a
  // linked bar sits above it).
  virtual CSize CalcTabSize();
  // {0, 0, the tabs' width, 1.2 x the text height}; empty without tabs.
  virtual void GetIdealRect(CRect* pRect);
  // The tab under a client point, -1 for none.
  int HitTest(CPoint point);
  // The tab rectangles of the client width, in tab order.
  void GetTabRects(CArray<CRect, const CRect&>& rects);

  CWnd* m_pLinkedBar = nullptr;  // a second bar shown above this one; not owned
  DWORD m_dwValue = 0;
  DWORD m_dwMarketTabFlags = 0;

 protected:
  struct Item {
    CString text;
    UINT mask = 0;
    int image = -1;
    DWORD_PTR data = 0;
    int value = 0;
  };
  int TextHeight();
  CFont* BarFont();

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  CArray<Item, const Item&> m_Items;
  int m_nCurSel = -1;
  int m_nFirstVisible = 0;
  CoolTabNotice m_Notice{-1, nullptr};
};
