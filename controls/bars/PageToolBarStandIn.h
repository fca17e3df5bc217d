// Stand-in until the framework tool bar, the text-label tool bar and the page frame's tool
// bar exist: CToolBarEx and CPageToolBar with only what the XP tool bar builds on. The bar's
// window is a tool bar control; buttons come from SetButtons, images from a bitmap resource.
// Replace this file by the real classes when they land.
#pragma once

#include "platform/platform.h"

class CToolBarEx : public CControlBar {
 public:
  CToolBarEx() = default;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  // Command ids, 0 for a separator; images are given to the other buttons in order.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
  // Turns button nIndex into a placeholder separator of the width for an embedded control.
  void SetPlaceholder(int nIndex, UINT nID, int cxWidth);
  // The images of the bar from a bitmap resource of 16x15 cells (magenta is transparent).
  BOOL LoadBitmap(UINT nIDResource);

  // The fixed layout for docked modes, the dynamic one otherwise: buttons in one row, or one
  // column when docked vertically; hidden buttons take no room.
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

 protected:
  // A pending button layout; the stand-in lays out at once.
  virtual void Layout() {}
  afx_msg void OnPaint() { Default(); }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return BOOL(Default()); }
  DECLARE_MESSAGE_MAP()
};

class CPageToolBar : public CToolBarEx {
 public:
  // Remembers the id, loads the bar's images and lays the bar out again.
  virtual BOOL LoadToolBar(UINT nIDResource);
  UINT GetResourceId() const { return m_nResourceId; }

 protected:
  UINT m_nResourceId = 0;
};
