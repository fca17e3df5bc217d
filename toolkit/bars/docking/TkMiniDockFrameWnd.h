// CTkMiniDockFrameWnd: the floating frame of toolkit bars. It draws its own caption and border
// through the paint manager, hit-tests them itself, lets the held bar's caption buttons live in
// its caption, runs its own resize loop, and keeps its caption on the work area.
#pragma once

#include "toolkit/bars/controlbar/TkControlBar.h"

class CTkMiniDockFrameWnd : public CMiniDockFrameWnd, public CTkCaptureHolder {
  DECLARE_DYNCREATE(CTkMiniDockFrameWnd)
 public:
  CTkMiniDockFrameWnd();
  ~CTkMiniDockFrameWnd() override = default;

  enum { timerLayoutButtons = 1, timerCloseHover = 2, timerFinishResize = 3, timerButtonHover = 4 };

  BOOL Create(CWnd* pParent, DWORD dwBarStyle) override;
  void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0) override;
  // Puts the held bar's tool under the point into the frame's own tooltip; always -1.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The caption rectangle in window coordinates, brought up to date with the window's size.
  const CRect& GetCaptionRect();
  // The bar the frame holds (the first child of its dock bar), and the same when it is a toolkit bar.
  CControlBar* GetHeldBar() const;
  CTkControlBar* GetHeldTkBar() const;
  // The non-client hit code of a screen point.
  LRESULT HitTest(CPoint ptScreen);
  // One step of the resize loop at a screen point.
  void ResizeStep(CPoint ptScreen);
  bool IsResizing() const { return m_nResizeHitCode != 0; }

  CToolTipCtrl m_toolTip;
  CRect m_rcCloseButton;
  BYTE m_nCloseButtonHover = 0;
  CRect m_rcCaption;
  CPoint m_ptLastResize{-1, -1};
  int m_nResizeHitCode = 0;
  CRect m_rcResizeStart;

 protected:
  void RecalcCaptionRects();
  void StartResize(UINT nHitTest, CPoint ptScreen);
  void EndResize();
  void OnNcPaint();
  void OnNcLButtonDown(UINT nHitTest, CPoint ptScreen);
  void OnTimer(UINT_PTR nID);
  void TrackHover(CPoint ptScreen);
  bool KeepCaptionOnWorkArea();
  // The first bar docked in the frame's dock bar.
  CControlBar* FirstDockedBar() const;
};
