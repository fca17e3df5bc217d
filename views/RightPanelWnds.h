// The five panel windows that the right-panel tab bar creates in the right-panel view: finance
// figures (40030), the order book (40031), share placings (40032), large orders (40033) and the
// chart values (40034). Least forms until the right-hand table windows come: each shows the
// long title of its command and the security it was given, and keeps both for its successor.
#pragma once

#include "platform/platform.h"

class StockRecord;

class CDefPanelWnd : public CWnd {
  DECLARE_DYNAMIC(CDefPanelWnd)
 public:
  // The command of the tab that shows the panel and the page's current security (may be null).
  virtual void ShowCommand(UINT nCommand, const StockRecord* pStock);
  UINT GetCommand() const { return m_nCommand; }
  const CString& GetStockText() const { return m_strStock; }
  // The value passed by a page object's request without a rectangle.
  virtual void SetRequestValue(LPARAM lValue) { m_lValue = lValue; }
  LPARAM GetRequestValue() const { return m_lValue; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

  UINT m_nCommand = 0;
  CString m_strStock;
  LPARAM m_lValue = 0;
};

#define RIGHT_PANEL_WND(name)     \
  class name : public CDefPanelWnd { \
    DECLARE_DYNCREATE(name)       \
  };
RIGHT_PANEL_WND(CDefFinance)
RIGHT_PANEL_WND(CDefBuySellOrder)
RIGHT_PANEL_WND(CDefRightPlacing)
RIGHT_PANEL_WND(CDefMassData)
RIGHT_PANEL_WND(CDefRightChartValue)
#undef RIGHT_PANEL_WND

// A new (not yet created) panel window of a command 40030-40034, else null.
CDefPanelWnd* CreateRightPanelWnd(UINT nCommand);
