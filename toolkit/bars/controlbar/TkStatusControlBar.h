// CTkStatusControlBar: the frame's status bar painted by the current paint manager. The
// status-bar control draws the panes' texts; the bar gives it the paint manager's face colour,
// draws the size grip and the pane borders, and offers the bars menu on a right click.
#pragma once

#include "platform/afx/frames/StatusBar.h"
#include "platform/platform.h"

class CTkStatusControlBar : public CStatusBar {
  DECLARE_DYNCREATE(CTkStatusControlBar)
 public:
  CTkStatusControlBar();
  ~CTkStatusControlBar() override;

  enum { flagBorderPane0 = 0x01 };  // the message pane is framed like the others

  // The bar's outer border through the paint manager.
  void DrawBorders(CDC* pDC, CRect& rect);
  // Hands the paint manager's face colour to the control when it changed since the last time.
  void RefreshBackground();

  BYTE m_nStatusFlags = 0;
  COLORREF m_clrLastBackground = COLORREF(-1);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnSysColorChange();
  afx_msg void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThemeChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
