// The tab bar at the foot of the right-hand column of a stock page. Its tabs carry the
// right-panel display commands 40000-40041 as item data and show each command's short title;
// choosing one makes the right-panel view switch the quote panel's lower pane, or show one of
// the five panel windows that the bar creates and registers in that view. The bar decides which
// tabs a page gets: a standard set when the view is set up, and a set by page kind and market
// group each time the page changes.
#pragma once

#include "reports/tables/QevCoolTab.h"

class CViewCutPage;

// The right-panel display commands with a window of their own, and the one of the web page.
enum : UINT {
  RIGHTCMD_QUOTE = 40000,
  RIGHTCMD_TICKS = 40001,
  RIGHTCMD_PRICES = 40002,
  RIGHTCMD_TREND = 40003,
  RIGHTCMD_INDEX = 40004,
  RIGHTCMD_WEB = 40007,
  RIGHTCMD_COST = 40008,
  RIGHTCMD_BUY_NO = 40014,
  RIGHTCMD_SELL_NO = 40015,
  RIGHTCMD_RELATED = 40018,
  RIGHTCMD_VALUE = 40020,
  RIGHTCMD_VALUE_B = 40023,
  RIGHTCMD_VALUE_C = 40024,
  RIGHTCMD_TICKS_B = 40025,
  RIGHTCMD_FINANCE = 40030,
  RIGHTCMD_ORDERS = 40031,
  RIGHTCMD_PLACING = 40032,
  RIGHTCMD_MASS = 40033,
  RIGHTCMD_CHART_VALUE = 40034,
  RIGHTCMD_PANEL_LAST = 40035,
};

// The title of a display command: its one-character (or short) tab title when bShort, else its
// long title; empty for commands without one.
CString GetRightPanelItemTitle(UINT nCommand, BOOL bShort);

// The option of FilterMenu.cfg [选项] "右边小图只显示ie页面": the column shows the web page only.
BOOL IsRightPanelWebOnly();

class CViewRight;

class CTabRight : public CQevCoolTab {
  DECLARE_DYNCREATE(CTabRight)
 public:
  CTabRight();
  ~CTabRight() override;

  // Inserts the command's tab (text and item data) at the position (-1 after the last); 1
  // without inserting when the command has a tab already, else the insert's answer.
  int InsertTab(LPCSTR lpszTitle, UINT nCommand, int nPosition);
  int InsertTab(UINT nCommand, int nPosition) { return InsertTab(GetRightPanelItemTitle(nCommand, TRUE), nCommand, nPosition); }
  // The first tab of the command, -1 when none.
  virtual int FindTabById(UINT nCommand) const;
  // Hides the owner view's panel of every tab, then deletes all tabs; nothing without an owner.
  void RemoveAllTabs();
  // The owner view and its standard tabs, or the tabs of the list (nCount command ids) in order.
  virtual void CreateStandardPanes(CViewCutPage* pOwner, const UINT* pCommands = nullptr, int nCount = 0);
  // The owner view and the tab of a command (-1: 40000) at a position; for 40030-40034 the
  // panel window is created and registered first. The created window or null.
  CWnd* AddPanelTab(CViewCutPage* pOwner, int nCommand, int nPosition);
  // The tabs of a page kind and market type (only the market group, bits 12-15, counts); the
  // reduced flag for stock-group indexes. 1 when the row ended early with its current tab set.
  virtual int SetPageKind(BOOL bReduced, int nPageKind, WORD wMarketType);
  // The bar's ideal rectangle; an area given loses the bar's height plus 1 at its bottom. 0.
  virtual int ReserveBarHeight(CRect* pRect, CRect* pArea);

  CViewRight* GetOwnerView() const { return m_pOwner; }
  int GetStoredPageKind() const { return m_nPageKind; }
  // The number of times the row was rebuilt (tests read it).
  int GetRebuildCount() const { return m_nRebuilds; }
  // The short titles of the tabs, left to right, separated by blanks.
  CString DescribeTabs() const;

  // The panel window of a command: made as a visible child of the owner view (style
  // 0x50000000, the command as control id) and registered there; null for other commands.
  CWnd* CreatePanel(UINT nCommand);

 protected:
  CViewRight* m_pOwner = nullptr;
  int m_nPageKind = -1;
  WORD m_wMarketType = 0;
  int m_nRebuilds = 0;
};

// Whether a market type is a stock-group index: market group 0x1000, an exchange nibble and
// sub-type 0 or 14 (the column shows such indexes reduced).
BOOL IsStockGroupIndexType(WORD wMarketType);
