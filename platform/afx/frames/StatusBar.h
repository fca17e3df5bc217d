// CStatusBar: the frame's message line along its bottom edge, over the "msctls_statusbar32"
// control. Its panes come from an array of indicator ids: ID_SEPARATOR makes the message pane
// (stretched, flat), any other id takes its text and its width from the string of that id
// (the ids are in AfxRes.h). Panes are updated on idle like menu items (CCmdUI: Enable shows
// or blanks the text, SetCheck pops the pane out, SetText replaces it), and the window text
// of the bar is the text of its first pane, which is where the frame's prompts go.
#pragma once

#include <vector>

#include "platform/afx/frames/ControlBar.h"

// Pane styles: the control's drawing types in the low bits, the bar's own above them.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;

  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                      UINT nID = AFX_IDW_STATUS_BAR);
  // dwCtrlStyle: the control's own styles (SBARS_SIZEGRIP, SBT_TOOLTIPS).
  virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);

  // One pane per id; FALSE (and the panes made so far) when an indicator has no string.
  // A null array makes nIDCount empty separator panes.
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;

  CString GetPaneText(int nIndex) const;
  void GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }
  BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  INT_PTR OnToolHitTest(CPoint point, tagTOOLINFO* pTI) const override;

  // Hands the panes' widths and texts to the control; bUpdateRects recomputes the widths.
  void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);

 protected:
  struct Pane {
    UINT nID = 0;
    UINT nStyle = 0;
    int cxText = 0;
    CString strText;
  };
  std::vector<Pane> m_panes;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The width of a pane around its text: the control's edges and a little air.
  static int PaneWidth(const Pane& pane);
  void SendPaneText(int nIndex);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
