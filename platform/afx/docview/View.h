// CView: a child window of a frame that shows a document. It joins its document when made
// from a CCreateContext, draws through OnDraw after OnPrepareDC, learns the document's
// changes in OnUpdate, and is told when it becomes the frame's active view. Commands reach
// the view first, then its document. CScrollView scrolls a drawing of a given size in any
// mapping mode; CFormView is a view made from a dialog template; CCtrlView is a view that is
// a control, with the edit, list, tree and rich-edit views over the controls' classes.
#pragma once

#include <vector>

#include "platform/afx/wnd/Wnd.h"

class CDC;
class CDocument;
class CEdit;
class CFrameWnd;
class CListCtrl;
class CTreeCtrl;
class CSplitterWnd;
struct CCreateContext;
struct CPrintInfo;
struct CPrintPreviewState;
class CPreviewView;

// The style every view is made with.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
// CScrollView's mode that scales the drawing to the window.
#define MM_SCALETOFIT (-1)

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 protected:
  CView();

 public:
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;

  virtual BOOL IsSelected(const CObject* pDocItem) const;
  // Sets up the device context before OnDraw (mapping mode, origin).
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);
  virtual void OnDraw(CDC* pDC) = 0;
  // The splitter the view is a pane of, or null.
  static CSplitterWnd* GetParentSplitter(const CWnd* pWnd, BOOL bAnyState);

  // ---- Printing and print preview (ViewPrint.cpp) ----
  // A print or preview pass: OnPreparePrinting (gets the printer through DoPreparePrinting),
  // OnBeginPrinting, then for each page OnPrepareDC and OnPrint, then OnEndPrinting. Printing
  // calls OnPrepareDC once before StartPage and again after it.
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  // Draws one page: OnDraw by default.
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  // Ends a preview: OnEndPrinting, the frame restored, the preview view destroyed.
  virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);
  // The print dialog (or, for preview and direct printing, the default printer) and its DC;
  // FALSE when the user cancels or no printer DC can be made.
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  // Shows pPrintView's pages in a preview view of class pPreviewViewClass that takes the
  // place of the top-level frame's client, with the dialog bar nIDResource above it. The
  // preview view owns pState once this succeeds.
  BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                      CPrintPreviewState* pState);
  // ID_FILE_PRINT and ID_FILE_PRINT_DIRECT (without the print dialog); a view maps them.
  afx_msg void OnFilePrint();
  // ID_FILE_PRINT_PREVIEW; a view maps it.
  afx_msg void OnFilePrintPreview();

  CDocument* m_pDocument = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnInitialUpdateMsg(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
  friend class CDocument;
  friend class CFrameWnd;
  friend class CMDIChildWnd;
};

// A view that scrolls: the drawing has a total size in logical units of a mapping mode (or
// is scaled to fit the window); the scroll bars move the viewport origin.
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 protected:
  CScrollView();

 public:
  static const SIZE sizeDefault;  // {0, 0}: a page is a tenth, a line a hundredth of the total

  // nMapMode: MM_TEXT, MM_LOMETRIC and the other fixed modes; sizeTotal in its units.
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  // The drawing is shrunk or stretched to the client area; no scroll bars.
  void SetScaleToFitSize(SIZE sizeTotal);
  CPoint GetScrollPosition() const;  // logical units
  CPoint GetDeviceScrollPosition() const;
  void ScrollToPosition(POINT pt);    // logical units
  CSize GetTotalSize() const { return m_totalLog; }
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  void FillOutsideRect(CDC* pDC, CBrush* pBrush);
  void ResizeParentToFit(BOOL bShrinkOnly = TRUE);

  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
  // Scrolls by a device-unit amount, clamped to the range; FALSE when nothing moved.
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);

  int m_nMapMode = 0;
  CSize m_totalLog;   // total size in logical units
  CSize m_totalDev;   // in device units
  CSize m_pageDev;
  CSize m_lineDev;
  BOOL m_bCenter = FALSE;
  BOOL m_bInsideUpdate = FALSE;

 protected:
  void UpdateBars();
  BOOL GetTrueClientSize(CSize& size, CSize& sizeSb);
  void CenterOnPoint(CPoint ptCenter);
  void ScrollToDevicePosition(POINT ptDev);
  CSize ScaledSize() const;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

  DECLARE_MESSAGE_MAP()
};

// A view whose contents are the controls of a dialog template.
class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)
 protected:
  explicit CFormView(LPCSTR lpszTemplateName);
  explicit CFormView(UINT nIDTemplate);

 public:
  using CWnd::Create;
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;

  LPCSTR m_lpszTemplateName;
  HWND m_hWndFocus = nullptr;  // the control that had the focus when the view lost it

 protected:
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) override;
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  BOOL SaveFocusControl();

  DECLARE_MESSAGE_MAP()

 private:
  CString m_templateName;
};

// A view that is a control of a given window class.
class CCtrlView : public CView {
  DECLARE_DYNAMIC(CCtrlView)
 public:
  CCtrlView(LPCSTR lpszClass, DWORD dwStyle);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* pDC) override;

  CString m_strClass;
  DWORD m_dwDefaultStyle;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CEditView : public CCtrlView {
  DECLARE_DYNCREATE(CEditView)
 public:
  CEditView();
  // The view as its edit control (a wrapper of the same window).
  CEdit& GetEditCtrl() const;
  void SerializeRaw(CArchive& ar);
  LPCSTR LockBuffer() const;
  void UnlockBuffer() const {}
  void Serialize(CArchive& ar) override;

 private:
  mutable CString m_buffer;
};

class CListView : public CCtrlView {
  DECLARE_DYNCREATE(CListView)
 public:
  CListView();
  // The view as its list control (a wrapper of the same window).
  CListCtrl& GetListCtrl() const;
};

class CTreeView : public CCtrlView {
  DECLARE_DYNCREATE(CTreeView)
 public:
  CTreeView();
  // The view as its tree control (a wrapper of the same window).
  CTreeCtrl& GetTreeCtrl() const;
};

// A view that is a rich edit control, and prints its text: pages of the paper size with the
// margins (both in twips) left blank, each holding the lines that fit, laid out for the printer.
class CRichEditCtrl;

class CRichEditView : public CCtrlView {
  DECLARE_DYNCREATE(CRichEditView)
 public:
  CRichEditView();
  // The view as its rich edit control (a wrapper of the same window).
  CRichEditCtrl& GetRichEditCtrl() const;
  void SetMargins(const CRect& rectMargin) { m_rectMargin = rectMargin; }
  CRect GetMargins() const { return m_rectMargin; }
  // The paper: the printer's when a print pass starts, else what was set (Letter at first).
  void SetPaperSize(CSize sizePaper) { m_sizePaper = sizePaper; }
  CSize GetPaperSize() const { return m_sizePaper; }
  CRect GetPageRect() const { return CRect(0, 0, m_sizePaper.cx, m_sizePaper.cy); }
  CRect GetPrintRect() const;
  // Lays out and draws one page from nIndexStart (to nIndexStop, -1: the end); gives the
  // first character of the next page.
  long PrintPage(CDC* pDC, long nIndexStart, long nIndexStop);

  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  CRect m_rectMargin{1800, 1440, 1800, 1440};  // left, top, right, bottom
  CSize m_sizePaper{12240, 15840};

 protected:
  // Finds the pages up to the current one; false when the text ends before it.
  BOOL PaginateTo(CDC* pDC, CPrintInfo* pInfo);
  std::vector<long> m_aPageStart;  // the first character of each page found so far
};
