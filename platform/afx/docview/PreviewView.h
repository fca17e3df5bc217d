// Print preview: CPreviewView shows a view's printed pages on the screen, one or two at a
// time, zoomed out to fit the window or zoomed in up to the paper's real size, and carries
// the commands of the preview tool bar (print, next and previous page, one or two pages, zoom
// in and out, close). CPreviewDC is the DC the printed view draws its pages into: it answers
// as the printer (device capabilities, text metrics, mapping) and draws, scaled, on the
// screen.
#pragma once

#include "platform/afx/wnd/DC.h"
#include "platform/afx/docview/View.h"

class CDialogBar;

class CPreviewDC : public CDC {
  DECLARE_DYNAMIC(CPreviewDC)
 public:
  CPreviewDC();
  ~CPreviewDC() override;  // the DCs are borrowed: neither is deleted

  // The output DC draws; the attribute DC (the printer's) answers and keeps the mapping.
  void SetOutputDC(HDC hDC) override;
  void ReleaseOutputDC() override;
  void SetAttribDC(HDC hDC) override;
  void ReleaseAttribDC() override;
  // Screen pixels per printer pixel, as a fraction; the printer's device point (0, 0) lands
  // at the output's device point topLeft.
  void SetScaleRatio(int nNumerator, int nDenominator);
  void SetTopLeftOffset(CSize sizeTop);
  // Limits the output to a rectangle of output device points.
  void ClipToPage(LPCRECT lpRect);
  void PrinterDPtoScreenDP(LPPOINT lpPoint) const;

  int SaveDC() override;
  BOOL RestoreDC(int nSavedDC) override;
  int SetMapMode(int nMapMode) override;
  CPoint SetViewportOrg(int x, int y) override;
  CPoint OffsetViewportOrg(int nWidth, int nHeight) override;
  CSize SetViewportExt(int cx, int cy) override;
  CSize SetWindowExt(int cx, int cy) override;
  // The printer keeps the colour as given; the screen page shows the ink it prints in.
  COLORREF SetTextColor(COLORREF crColor) override;

 private:
  // The output's mapping from the attribute DC's: the same logical units, scaled.
  void MirrorMappingMode();

  int m_nScaleNum = 1;
  int m_nScaleDen = 1;
  CSize m_sizeTopLeft;
  int m_nSaveDCIndex = 0;
  int m_nSaveDCDelta = 0;
};

class CPreviewView : public CScrollView {
  DECLARE_DYNCREATE(CPreviewView)
 public:
  CPreviewView();
  ~CPreviewView() override;

  enum { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };

  // Starts the preview pass of pPrintView: its OnPreparePrinting (with m_bPreview) and
  // OnBeginPrinting. FALSE when it refuses or there is no printer.
  virtual BOOL SetPrintView(CView* pPrintView);
  void SetCurrentPage(UINT nPage, BOOL bClearRatios);
  void SetZoomState(UINT nNewState, UINT nPage, CPoint point);
  UINT GetCurrentPage() const { return m_nCurrentPage; }
  UINT GetZoomState() const { return m_nZoomState; }
  // The pages shown side by side (1 or 2; always 1 when zoomed in).
  UINT GetPagesShown() const { return m_nZoomState == ZOOM_OUT ? m_nPages : 1; }
  // Where page i of those shown (0 or 1) lies, in the view's logical coordinates (scrolled
  // by the scroll bars when zoomed in), after the last layout.
  CRect GetPageRect(int i) const { return m_pageInfo[i].rectScreen; }

  void OnDraw(CDC* pDC) override;

  afx_msg void OnPreviewClose();
  afx_msg void OnPreviewPrint();
  afx_msg void OnNextPage();
  afx_msg void OnPrevPage();
  afx_msg void OnNumPageChange();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateNumPageChange(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrevPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);

  CPrintPreviewState* m_pPreviewState = nullptr;  // owned
  CDialogBar* m_pToolBar = nullptr;               // deletes itself with its window
  CView* m_pOrigView = nullptr;                   // the view that asked for the preview
  CView* m_pPrintView = nullptr;                  // the view whose pages are shown
  CPreviewDC* m_pPreviewDC = nullptr;             // owned
  CPrintInfo* m_pPreviewInfo = nullptr;           // owned
  BOOL m_bPrintingBegun = FALSE;                  // OnBeginPrinting ran, OnEndPrinting not yet
  UINT m_nZoomState = ZOOM_OUT;
  UINT m_nCurrentPage = 1;
  UINT m_nPages = 1;     // 1 or 2 when zoomed out
  UINT m_nMaxPages = 2;

 protected:
  struct PAGE_INFO {
    CRect rectScreen;     // the paper in client coordinates (scrolled)
    int nScaleNum = 1;    // screen pixels per printer pixel
    int nScaleDen = 1;
  };
  PAGE_INFO m_pageInfo[2];

  // The paper and where the printer's device origin lies on it, in printer pixels.
  CSize PaperSize() const;
  CPoint PrintableOffset() const;
  void PositionPages();
  void ShowPageDescription();

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  HWND m_hWndPrintView = nullptr;
  CString m_strShownDesc;
};
