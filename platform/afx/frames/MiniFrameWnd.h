// CMiniFrameWnd: a frame with a small (tool-window) caption, and CMiniDockFrameWnd, the
// floating frame that holds a dock bar (id AFX_IDW_DOCKBAR_FLOAT) with the bars floated
// out of a frame. A frame makes its floating frames from m_pFloatingFrameClass, so that a
// program can float its bars in a class of its own.
#pragma once

#include "platform/afx/frames/DockBar.h"
#include "platform/afx/frames/FrameWnd.h"

// Mini frame styles.
#define MFS_SYNCACTIVE 0x00000100L   // the caption is active while the owner is
#define MFS_4THICKFRAME 0x00000200L  // a sizing frame without corner sizing
#define MFS_THICKFRAME 0x00000400L
#define MFS_MOVEFRAME 0x00000800L    // the whole frame moves the window
#define MFS_BLOCKSYSMENU 0x00001000L

class CMiniFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMiniFrameWnd)
 public:
  CMiniFrameWnd();
  ~CMiniFrameWnd() override;

  virtual BOOL Create(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd = nullptr, UINT nID = 0);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd = nullptr, UINT nID = 0);
  // Grows a client rectangle to the window rectangle of a mini frame with these styles.
  static void CalcBorders(LPRECT lpClientRect, DWORD dwStyle = WS_THICKFRAME | WS_CAPTION, DWORD dwExStyle = 0);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  BOOL m_bSysTracking = FALSE;
  BOOL m_bInSys = FALSE;
  BOOL m_bActive = FALSE;
  CString m_strCaption;
  DECLARE_MESSAGE_MAP()
};

class CMiniDockFrameWnd : public CMiniFrameWnd {
  DECLARE_DYNCREATE(CMiniDockFrameWnd)
 public:
  CMiniDockFrameWnd();
  ~CMiniDockFrameWnd() override;

  // Creates the frame above pParent (the dock site) and its dock bar, aligned for the bar
  // style dwBarStyle (left for vertical bars, else top).
  virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
  void RecalcLayout(BOOL bNotify = TRUE) override;

  CDockBar m_wndDockBar;

 protected:
  afx_msg void OnClose();
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  // The first bar docked in the frame, or null.
  CControlBar* FirstBar();
};
