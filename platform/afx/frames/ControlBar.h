// CControlBar: a window docked along an edge of a frame (tool bars, status bars, dialog
// bars) or floating in a mini frame. The frame lays its bars out with WM_SIZEPARENT: each
// visible bar takes its height (or width) from the free rectangle by its CBRS_ALIGN_ style.
// A bar with a dock context (EnableDocking) can be dragged between the frame's dock bars
// and floating frames; it keeps its style in m_dwStyle, its show/hide requests in
// m_nStateFlags until the next layout, and its sizes answer CalcFixedLayout and
// CalcDynamicLayout (the LM_ flags say what is asked).
#pragma once

#include "platform/afx/wnd/Wnd.h"

class CDockBar;
class CDockContext;
class CFrameWnd;
struct CControlBarInfo;
struct AFX_SIZEPARENTPARAMS;
struct tagTOOLINFO;

// Bar styles (m_dwStyle); the low 16 bits are also the window's control styles.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// CalcDynamicLayout modes.
#define LM_STRETCH 0x01    // stretch to the frame's width (height)
#define LM_HORZ 0x02       // horizontal, else vertical
#define LM_MRUWIDTH 0x04   // the most recently used width of a floating bar
#define LM_HORZDOCK 0x08   // docked horizontally
#define LM_VERTDOCK 0x10   // docked vertically
#define LM_LENGTHY 0x20    // nLength is a height, else a width
#define LM_COMMIT 0x40     // remember the result as the MRU size

// The frame's control bar and dock bar ids.
#ifndef AFX_IDW_DOCKBAR_TOP
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_DIALOGBAR 0xE805
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F
#endif

// The window class of control bars and dock bars: button-face background, no double clicks
// lost (CS_DBLCLKS).
#define AFX_WNDCONTROLBAR "AfxControlBar"

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 protected:
  CControlBar();

 public:
  ~CControlBar() override;

  int GetCount() const { return m_nCount; }
  DWORD GetBarStyle() const { return m_dwStyle; }
  // Changes the CBRS_ bits (CBRS_ALL); OnBarStyleChange sees the old and new styles.
  void SetBarStyle(DWORD dwStyle);
  void SetBorders(LPCRECT lpRect);
  void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
  CRect GetBorders() const;
  // The frame the bar is docked in or floats above: its parent frame (a mini frame while
  // floating), else the dock site.
  CFrameWnd* GetDockingFrame() const;
  BOOL IsFloating() const;

  // The size the bar wants: CControlBar's is 0 except along a stretched edge (32767).
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  // nLength is the width (or the height, with LM_LENGTHY) to fit, -1 for none.
  virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);

  // Which sides the bar may dock on (CBRS_ALIGN_ bits, CBRS_FLOAT_MULTI); makes its dock
  // context.
  void EnableDocking(DWORD dwDockStyle);

  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
  // Shows or hides the bar at the frame's next layout.
  virtual void DelayShow(BOOL bShow);
  // Visible, counting a pending DelayShow.
  virtual BOOL IsVisible() const;
  // Carries out a pending DelayShow through the layout; the style the layout must use.
  virtual DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);
  virtual BOOL IsDockBar() const { return FALSE; }
  // The tool (button, pane) under a client point, or -1 for the bar's empty space, where a
  // press starts a drag.
  INT_PTR OnToolHitTest(CPoint point, tagTOOLINFO* pTI) const override;
  virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle);
  virtual void DoPaint(CDC* pDC);
  void DrawBorders(CDC* pDC, CRect& rect);
  void DrawGripper(CDC* pDC, const CRect& rect);
  // The client rectangle less the borders and the gripper.
  virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;
  void EraseNonClient();

  // The bar's record of the saved layout, and its application.
  virtual void GetBarInfo(CControlBarInfo* pInfo);
  virtual void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Commands, notifications and owner-draw messages of the bar's controls that the bar does
  // not handle go on to its owner (the frame).
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL DestroyWindow() override;
  void PostNcDestroy() override;

  // The bar's window id when its object is a placeholder in a dock bar's slots.
  static BOOL IsPlaceHolder(const void* pSlot) { return (UINT_PTR)pSlot < 0x10000; }

  BOOL m_bAutoDelete = FALSE;  // delete the object with its window

  int m_cxLeftBorder, m_cxRightBorder;  // space inside the edges along the bar
  int m_cyTopBorder, m_cyBottomBorder;
  int m_cxDefaultGap;                   // between items
  UINT m_nMRUWidth;                     // last width of a dynamic bar while floating
  CSize m_sizeDefault;                  // the size of a fixed bar (dialog bars)

  int m_nCount = 0;          // elements of a derived bar (buttons, panes)
  void* m_pData = nullptr;   // their storage (malloc'ed), owned

  enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };
  UINT m_nStateFlags = 0;

  DWORD m_dwStyle = 0;       // CBRS_ styles
  DWORD m_dwDockStyle = 0;   // sides it may dock on
  CFrameWnd* m_pDockSite = nullptr;      // the frame it docks in
  CDockBar* m_pDockBar = nullptr;        // the dock bar holding it, if any
  CDockContext* m_pDockContext = nullptr;  // drag state, owned; made by EnableDocking
  DWORD m_dwCtrlStyle = 0;
  // The window the bar reports to (commands, idle updates); its parent when not set. It stays
  // the frame while the bar floats in a mini frame.
  HWND m_hWndOwner = nullptr;
  CWnd* GetBarOwner() const;

 protected:
  // Grows m_pData to nElements elements of cbElement bytes, zeroed; FALSE when out of memory.
  virtual BOOL AllocElements(int nElements, int cbElement);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMsg);
  DECLARE_MESSAGE_MAP()

  friend class CFrameWnd;
  friend class CDockBar;
};

// The bar window class name, registered on first use.
LPCSTR AfxControlBarClass();
