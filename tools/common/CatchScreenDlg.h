// CCatchScreenDlg: a frozen picture of the whole screen laid over it, on which the user marks an
// area with the mouse, adjusts it, gives it a title and a source line, and saves it as a .bmp
// file and on the clipboard.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/QevEdit.h"
#include "platform/afx/frames/RectTracker.h"

// The tracker of the selection: a white XOR frame with black handles, redrawn by the dialog
// while the user drags it, and its own cursors (a hand inside the area) so that no other
// tracker of the program changes its look.
class CCaptureTracker : public CRectTracker {
 public:
  CCaptureTracker();
  void Draw(CDC* pDC) const;
  BOOL SetCursor(CWnd* pWnd, UINT nHitTest) const;
  void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd) override;
  // The cursor a hit code shows; null for no hit.
  static HCURSOR CursorOfHit(int nHit);
};

// The tip box: it jumps to the other corner when the mouse comes over it.
class CCaptureTipEdit : public CQevEdit {
 public:
  int m_nAtLeft = 1;
  int m_nScreenWidth = 0;

 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  CBitmap m_picture;  // the tip's background, loaded at its first painting
};

class CCatchScreenDlg : public CQevBaseDialog {
 public:
  explicit CCatchScreenDlg(CWnd* pParent = nullptr);
  ~CCatchScreenDlg() override;

  // A copy of the area of the live screen (bCompose FALSE), or the area of the frozen picture
  // between a title band and a source band, which also goes on the clipboard (bCompose TRUE).
  // Null for an empty area. The caller owns the bitmap unless it went on the clipboard.
  HBITMAP MakeCaptureBitmap(CRect rect, BOOL bCompose);
  // The bitmap as a .bmp file in the screen's depth (1, 4, 8 or 24 bits); FALSE when the file
  // cannot be written.
  static BOOL SaveBitmapFile(HBITMAP hBitmap, LPCSTR lpszPath);
  // Where the info box stands beside cursor `p`: above and right, else left near the right
  // edge, below near the top.
  static CRect InfoBoxRect(CPoint p, int nLabelWidth, int nLineHeight, int nScreenWidth);
  void RefreshCapture();
  void UpdateTipText();
  void DrawInfoBox(const CRect& rcOuter);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CCaptureTipEdit m_tipEdit;
  int m_nScreenWidth = 0;
  int m_nScreenHeight = 0;
  BOOL m_bButtonDown = FALSE;
  BOOL m_bDrawing = FALSE;
  BOOL m_bSelected = FALSE;
  CPoint m_ptStart;
  CCaptureTracker m_tracker;
  HCURSOR m_hCaptureCursor = nullptr;
  HBITMAP m_hSnapshot = nullptr;
  CRgn m_rgnUpdate;
  CString m_strTitle;
  CString m_strSource;
  BOOL m_bOnClipboard = FALSE;  // the last composed picture went on the clipboard

 protected:
  // The save-file dialog; FALSE when the user cancels.
  virtual BOOL AskSavePath(CString& strPath);
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override;
  void ShowAnnotation(BOOL bShow);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnSaveClicked();
  DECLARE_MESSAGE_MAP()
};
