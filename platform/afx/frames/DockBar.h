// CDockBar: the strip along one edge of a frame (or inside a floating frame) that holds
// docked control bars. Its slot array m_arrBars lists them row by row: slot 0 is always a
// NULL, a NULL ends each row, a bar is its object's address and a value below 0x10000 is
// the window id of a bar that left for a floating frame and will come back to that place
// (a placeholder). The layout walks the rows, places each visible bar after the previous
// one and wraps a bar that no longer fits onto a new row.
#pragma once

#include "platform/afx/frames/ControlBar.h"
#include "platform/base/Array.h"

class CDockBar : public CControlBar {
  DECLARE_DYNAMIC(CDockBar)
 public:
  // bFloating: the dock bar of a floating frame.
  explicit CDockBar(BOOL bFloating = FALSE);
  ~CDockBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

  BOOL m_bFloating;
  BOOL IsDockBar() const override { return TRUE; }
  int GetDockedCount() const;
  virtual int GetDockedVisibleCount() const;

  // Docks a bar: at lpRect (screen) in the row its middle falls in, or in a new last row.
  void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  // Docks a floating bar back at its placeholder when it has one.
  void ReDockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  // Takes a bar out of the slots (not from nPosExclude): nAddPlaceHolder 1 leaves its id in
  // its place, 0 drops it and any placeholder, -1 drops it and keeps placeholders. TRUE when
  // a floating dock bar destroyed its frame because it became empty.
  BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
  // Forgets the place a bar had (its id in the slots).
  void RemovePlaceHolder(CControlBar* pBar);

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void DoPaint(CDC* pDC) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void GetBarInfo(CControlBarInfo* pInfo) override;
  void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) override;

  CPtrArray m_arrBars;   // the slots (see the file comment)
  BOOL m_bLayoutQuery;   // the layout only measures (no window moves)
  CRect m_rectLayout;    // the room the frame's layout offers

  // The bar in slot nPos, null for a row break or a placeholder.
  CControlBar* GetDockedControlBar(int nPos) const;
  // Inserts a bar by its rectangle (client coordinates): into the row whose band holds
  // ptMid, after the bars that start before it; or into a new row. The slot it got.
  int Insert(CControlBar* pBar, CRect rect, CPoint ptMid);
  void ShowAll(BOOL bShow);
  // The slot holding pBar (or the id a placeholder holds), -1 when none.
  int FindBar(CControlBar* pBar, int nPosExclude = -1);

 protected:
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnNcPaint();
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  afx_msg void OnPaint();
  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Removes slot nPos and the row break before it when its row is then empty.
  void RemoveSlot(int nPos);
};
