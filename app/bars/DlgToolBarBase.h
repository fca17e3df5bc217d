// CDlgToolBarBase: the dialog bars beside a frame's views (the right-hand pane of a page, the
// main window's status strip and others). Each keeps a dock side of its own and an extent
// across it that the user changes by dragging the bar's inner edge; a small command set opens,
// closes, zooms the bar to a share of its frame or moves it to another side; keys typed while
// the bar has the focus go on to the active page's view.
#pragma once

#include "controls/bars/DialogBarBase.h"
#include "platform/platform.h"

class CPublicData;

// m_nDockFlags
enum : DWORD {
  BARDOCK_SIZABLE = 0x8,
  BARDOCK_KEEP_EXTENT = 0x4,  // transient: a re-dock keeps the remembered extent
  BARDOCK_LEFT = 0x1000,
  BARDOCK_TOP = 0x2000,
  BARDOCK_RIGHT = 0x4000,
  BARDOCK_BOTTOM = 0x8000,
  BARDOCK_SIDES = 0xF000,
};

// Bar commands (WM_COMMAND to the bar).
enum : UINT {
  BARCMD_CLOSE = 100,
  BARCMD_OPEN = 101,
  BARCMD_ZOOM30 = 102,
  BARCMD_ZOOM50 = 103,
  BARCMD_ZOOM75 = 104,
  BARCMD_ZOOM100 = 105,
  BARCMD_TOP = 106,
  BARCMD_BOTTOM = 107,
  BARCMD_LEFT = 108,
  BARCMD_RIGHT = 109,
  BARCMD_TOGGLE_INFOTAB = 111,  // 111-114: bars 0x1001-0x1004 of the frame's map
  BARCMD_HIDE_ALL = 115,
  BARCMD_RELAYOUT = 116,
};

class CDlgToolBarBase : public CDialogBarBase {
  DECLARE_DYNAMIC(CDlgToolBarBase)
 public:
  CDlgToolBarBase();

  // Creates the bar in the frame from a dialog template with the control-bar style; the
  // preset extents stay and the dock side comes from the style.
  using CDialogBar::Create;
  BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) ;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // ---- Own virtual operations, in slot order ----
  virtual BOOL ApplyDisplaySettings(int a, int b);
  virtual void ShowBarMenu(int a, int b);
  virtual void OnBarCommand(UINT nID);
  virtual BOOL IsOpened();
  // -1 toggles, 0 closes an open bar, 5 opens a closed one; other values come back unchanged.
  virtual int ShowBar(int nHow);
  virtual void OnPageChanged(int nMode, int nPageKind, const void* pKey);
  virtual void DestroyChildren() {}
  virtual void DrawDecoration(CDC*, const CRect&) {}
  // Mode 1: the sizing strip of the width along the inner edge and its cursor; mode 2: the
  // content rectangle; mode 0: the corner box of the width at the inner edge.
  virtual HCURSOR GetEdgeRect(CRect& rect, int nWidth, int nMode);
  virtual void LayoutChildren() {}
  virtual CSize GetParentClientSize(CWnd* pFrame);
  virtual CSize GetDefaultSize();
  virtual UINT GetBarMenuItemState(UINT nID);
  virtual void ToggleBar() { ShowBar(-1); }
  virtual BOOL HasCloseButton() { return FALSE; }
  virtual void OnMarketChanged(WORD) {}

  // The extent along the dock axis (width of a left or right bar, height of a top or bottom
  // one) and its setting.
  int GetExtent() const;
  void SetExtent(int nExtent);
  BOOL IsVerticalDock() const { return (m_nDockFlags & (BARDOCK_LEFT | BARDOCK_RIGHT)) != 0; }
  // The parent frame lays its bars out again.
  void RelayoutFrame();
  // Drag-sizing: the loop that follows the mouse from a press in the sizing strip; the
  // offset applied (tests drive it with posted messages).
  CPoint TrackSizing(CPoint ptStart);

  CSize m_sizePrev{1, 1};
  DWORD m_nDockFlags = 0;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg void OnBarCommandRange(UINT nID) { OnBarCommand(nID); }
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) { Default(); (void)nChar, (void)nRepCnt, (void)nFlags; }
  DECLARE_MESSAGE_MAP()
};

// The last page kind any bar has seen (process-wide).
extern int g_nLastBarPageKind;
