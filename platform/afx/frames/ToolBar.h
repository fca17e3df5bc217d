// CToolBar: a control bar over the "ToolbarWindow32" control. Its buttons come from a tool
// bar resource (RT_TOOLBAR: the image size and the command of each button, 0 for a
// separator) and a bitmap strip of the same id; they are updated on idle like menu items
// and send their commands to the frame. Docked along a side it lays its buttons out in one
// row, or one column when docked left or right.
#pragma once

#include "platform/afx/frames/ControlBar.h"
#include "platform/controls/bars/ToolBarDefs.h"

class CToolBarCtrl;

#define RT_TOOLBAR MAKEINTRESOURCE(241)

// Button styles as GetButtonStyle answers them: the control's button style in the low word,
// its state in the high word, with the enabled bit turned into TBBS_DISABLED.
#define TBBS_BUTTON MAKELONG(TBSTYLE_BUTTON, 0)
#define TBBS_SEPARATOR MAKELONG(TBSTYLE_SEP, 0)
#define TBBS_CHECKBOX MAKELONG(TBSTYLE_CHECK, 0)
#define TBBS_GROUP MAKELONG(TBSTYLE_GROUP, 0)
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_DROPDOWN MAKELONG(TBSTYLE_DROPDOWN, 0)
#define TBBS_AUTOSIZE MAKELONG(TBSTYLE_AUTOSIZE, 0)
#define TBBS_NOPREFIX MAKELONG(TBSTYLE_NOPREFIX, 0)
#define TBBS_CHECKED MAKELONG(0, TBSTATE_CHECKED)
#define TBBS_PRESSED MAKELONG(0, TBSTATE_PRESSED)
#define TBBS_DISABLED MAKELONG(0, TBSTATE_ENABLED)
#define TBBS_INDETERMINATE MAKELONG(0, TBSTATE_INDETERMINATE)
#define TBBS_HIDDEN MAKELONG(0, TBSTATE_HIDDEN)
#define TBBS_WRAPPED MAKELONG(0, TBSTATE_WRAP)

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;

  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                      UINT nID = AFX_IDW_TOOLBAR);
  // dwCtrlStyle: the control's TBSTYLE_ styles; rcBorders: the bar's borders.
  virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                        CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);

  // The buttons and images of a tool bar resource and the bitmap of the same id.
  BOOL LoadToolBar(LPCSTR lpszResourceName);
  BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  // Buttons at least 7 by 6 pixels larger than their images.
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  // One button per id, images in order; ID_SEPARATOR (0) makes a gap. A null array makes
  // nIDCount separators for SetButtonInfo to fill.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  // A text under (or, in a list bar, beside) the button's image; the control makes its
  // buttons large enough for the longest. FALSE for a bad index or when the text cannot be
  // stored.
  BOOL SetButtonText(int nIndex, LPCSTR lpszText);
  CString GetButtonText(int nIndex) const;
  void GetButtonText(int nIndex, CString& rString) const { rString = GetButtonText(nIndex); }
  // The bar is its tool bar control: its messages (extended styles such as
  // TBSTYLE_EX_DRAWDDARROWS included) go straight to it.
  CToolBarCtrl& GetToolBarCtrl() const;

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  INT_PTR OnToolHitTest(CPoint point, tagTOOLINFO* pTI) const override;

 protected:
  CSize m_sizeButton{23, 22};
  CSize m_sizeImage{16, 15};
  // The command whose prompt a fly-by bar last put in the message bar; 0 for none.
  UINT m_nFlybyID = 0;

  BOOL GetButton(int nIndex, TBBUTTON* pButton) const;
  void SetButton(int nIndex, const TBBUTTON& button);
  // Lays the buttons out in one row (bHorz) or one column, or in rows no wider than
  // nWidth (> 0), and answers the bar's size.
  CSize CalcLayout(BOOL bHorz, int nWidth = 0);
  // The narrowest wrapping whose rows fit into nHeight, for a floating bar sized by height.
  CSize CalcLayoutForHeight(int nHeight);
  // The inside of the bar (CalcInsideRect) as it lies now: along its edge or floating.
  BOOL IsHorzNow() const;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnNcPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg void OnMouseLeave();
  // Puts a button's prompt, or the idle prompt for 0, in the owner's message bar.
  void SetFlyby(UINT nID);
  DECLARE_MESSAGE_MAP()
};
