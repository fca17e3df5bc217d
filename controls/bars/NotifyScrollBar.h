// CNotifyScrollBar: a scroll bar that passes every scroll notification it gets reflected
// from its parent on to a window of the owner's choice, so that one window can run several
// scroll bars that are children of other windows. The receiver tells the bars apart by the
// object address that comes as lParam.
#pragma once

#include "platform/platform.h"

class CNotifyScrollBar : public CScrollBar {
 public:
  CNotifyScrollBar() = default;

  void SetNotifyWindow(HWND hWnd) { m_hNotifyWnd = hWnd; }
  HWND GetNotifyWindow() const { return m_hNotifyWnd; }

  // Called after every left-button press on the bar; a hook for derived bars.
  virtual void OnPress(UINT nFlags, CPoint point);
  virtual int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
  virtual BOOL SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  virtual BOOL ShowScrollBar(BOOL bShow = TRUE);
  virtual BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
  virtual BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH);

  // The reflected scroll notifications (the position travels on as 16 bits).
  afx_msg void HScroll(UINT nSBCode, UINT nPos);
  afx_msg void VScroll(UINT nSBCode, UINT nPos);

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void Forward(UINT nMessage, UINT nSBCode, UINT nPos);

  HWND m_hNotifyWnd = nullptr;
};
