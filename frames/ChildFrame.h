// The page frames the page templates make: CChildFrame for sixteen of the seventeen
// templates, CChildFrameSplit for the new split page. A CChildFrame takes its template id
// from the view class it is given, is always shown maximised in the main window, keeps its
// window placement in the page file and hands the main menu over when it closes.
#pragma once

#include "frames/KPChildFrame.h"

// The page frame's answer to this message is its page name (a LPCSTR).
#define WM_GET_PAGE_NAME 0x80EA

// The window placement of a page file (eleven 32-bit values) bounded by the screen:
// positions beyond 1024x768 (800x600 on a small screen), or negative, put the page at the
// edge with the default size; a size beyond 16384 or below zero becomes the default size,
// and minimised or maximised positions far beyond any screen become -1 (the system's place).
void ClampPlacementToScreen(WINDOWPLACEMENT& placement, BOOL bSmallScreen);

class CChildFrame : public CKPChildFrame {
  DECLARE_DYNCREATE(CChildFrame)
 public:
  CChildFrame();
  ~CChildFrame() override;

  void Serialize(CArchive& ar) override;
  BOOL DestroyWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  CDocument* GetActiveDocument() override;
  // Always maximised, whatever the command; the page record is applied again.
  void ActivateFrame(int nCmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  void OnUpdateFrameMenu(BOOL bActive, CWnd* pActivateWnd, HMENU hMenuAlt) override;
  using CKPChildFrame::OnUpdateFrameMenu;
  void OnFrameReset() override;
  // The main frame rebuilds its menu bar for the current page's market.
  void ApplyPageMenu() override;
  BOOL IsSplitFrame() override { return FALSE; }
  // Covers the MDI client's whole area, or goes back to where it was.
  void ToggleEnlarged();
  BOOL IsEnlarged() const { return m_bEnlarged != 0; }

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  // A multi-chart or report-analysis page opened without a record of its own is the system page
  // "多图组合" or "报表分析": it is named so, and the next opening of the template (the rankings
  // of 80-89, Ctrl+M; the next analysis report, which takes the place of one still calculating)
  // finds it again instead of making another beside it.
  void NameUntitledPage();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  // Only an activation goes through the framework; then the title, focus view and tab timer.
  afx_msg LRESULT OnMDIActivatePage(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnGetPageName(WPARAM, LPARAM);
  // The XP look of the frame's pop-up menus.
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  DECLARE_MESSAGE_MAP()

  CMenu m_PageMenu;
  BYTE m_bEnlarged = 0;
  CRect m_rcRestore;
};

class CChildFrameSplit : public CChildFrame {
  DECLARE_DYNCREATE(CChildFrameSplit)
 public:
  CSplitterWnd* LayoutSearchPanes() override { return nullptr; }
  BOOL IsSplitFrame() override { return TRUE; }

  // The tab index of the pane last switched to (ActivateSplitPane), -1 before the first.
  SHORT m_nActiveTabIndex = -1;

 protected:
  afx_msg void OnRButtonDown(UINT, CPoint) {}
  afx_msg void OnContextMenu(CWnd*, CPoint) {}
  afx_msg void OnPaint() { ValidateRect(nullptr); }
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()
};
