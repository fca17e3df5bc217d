// The base of every page view: a scroll view that never scrolls (its scroll sizes follow the
// client size) and draws in hundredths of an inch, and that hosts chart objects through its
// second base, the study view object, which installs the chart and study pages. It keeps the view's drawing objects, offers keys
// to them and then to the page frame, keeps the active flag and lays out the view's bars.
// Every message handler that derived views change is a virtual operation reached from the
// message map through a forwarding stub, so a derived view overrides the operation and
// keeps this message map.
#pragma once

#include "studies/StudyViewObject.h"
#include "platform/platform.h"

class CBitmap;
class CControlBar;
class CKPMinuteFigure;
class CMenu;
class StockRecord;
struct CPrintPreviewState;
class CKPChildFrame;
class CQevCoolTab;
struct CPrintInfo;

// View style bits (the view object's state flags) used by the base.
#define VIEW_STYLE_TAB_TOP 0x08           // the tab bar sits at the top, else at the bottom
#define VIEW_STYLE_TAB_SHOWN 0x10         // the tab bar is shown
#define VIEW_STYLE_CONTROL_TOP 0x20       // the control bar sits at the top, else at the bottom
#define VIEW_STYLE_RESERVE_TOP 0x100      // the top 20 pixels of the client area are reserved
#define VIEW_STYLE_SPLIT_PANE 0x1000000   // the view is a pane of a split page

// The height of the reserved strip at the top of a view (VIEW_STYLE_RESERVE_TOP).
#define VIEW_RESERVED_TOP 20

class CKPBaseView : public CScrollView, public CStudyViewObject {
  DECLARE_DYNCREATE(CKPBaseView)
 public:
  CKPBaseView();
  ~CKPBaseView() override;

  using CWnd::GetWindow;
  using CWnd::GetSafeHwnd;

  // ---- Framework operations ----
  // The view's part of a page file: the view object's page kind and mode, then its page
  // parameters.
  void Serialize(CArchive& ar) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL IsSelected(const CObject* pDocItem) const override;
  BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
  // MM_ANISOTROPIC: one logical unit is a hundredth of an inch, y downwards.
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  // The scroll sizes become the client size.
  void OnInitialUpdate() override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  // Background, DrawUnderObjects, the objects, DrawOverObjects, DrawOverlay, drawn into an
  // off-screen picture of the invalid area (a printer gets a picture of half its page,
  // stretched to twice its size).
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  // ---- Own operations, in slot order ----
  virtual void DrawUnderObjects(CDC* pDC);
  virtual void DrawOverObjects(CDC* pDC, CRect rcClient);
  virtual void DrawOverlay(CDC* pDC, CRect rcClient);
  // Offers a key to the selected objects, then to every visible object; the first non-zero
  // answer, else 0.
  virtual int DispatchKeyToObjects(UINT nChar, UINT nRepCnt, UINT nFlags);
  int DispatchCharToObjects(UINT nChar, UINT nRepCnt, UINT nFlags);
  // The cursor of the chosen drawing tool; non-zero when the tool consumes the move.
  virtual int SetDrawToolCursor(UINT nFlags, int x, int y);
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnLButtonUp(UINT nFlags, CPoint point);
  virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
  // OnViewKeyDown, then the frame's keyboard wizard when another window has the focus.
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnRButtonDown(UINT nFlags, CPoint point);
  // Menu 26037 in an active menu page view; nothing in other views.
  virtual void OnRButtonUp(UINT nFlags, CPoint point);
  // "QEV Comm Data": the notification goes to every object of the object list.
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  // "QEV PRINT ONPRINT": prints into the given DC (both 0: ignored).
  virtual LRESULT OnPrintRequest(WPARAM wParam, LPARAM lParam);
  virtual void OnContextMenu(CWnd* pWnd, CPoint point);
  // The objects first; otherwise the frame's current page view takes the key. Non-zero when
  // handled.
  virtual int OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // Lets the current chart page adjust a menu for its state; 0 without a current page.
  virtual int ForwardToCurrentPage(CMenu* pMenu);
  // The nearest enclosing split view of a page view, else null.
  virtual CWnd* GetOwnerSplitView();
  virtual void ReservedHandler(int a, int b, int c);
  virtual void ExportToFile();
  virtual BOOL SaveAsBitmap(CString strPath, int nOptions);
  virtual BOOL DrawIntoBitmap(CBitmap* pBitmap, CWnd* pWnd);
  virtual void OnFilePrint();
  virtual void OnFilePrintPreview();
  virtual void PrintHeader(CDC* pDC, CPrintInfo* pInfo);
  virtual void PrintFooter(CDC* pDC, CPrintInfo* pInfo);
  virtual int GetPrintTopMargin();
  // The text of the nearest ancestor window that has one.
  virtual CString GetPrintTitle();
  virtual CString GetPrintSubTitle();
  virtual void RestoreInnerFocus();
  // The page view just below the page frame that holds this view; none in the base.
  virtual CKPBaseView* GetOwnerCutPage();
  virtual CWnd* GetTopBar();
  virtual CControlBar* GetControlBar();
  // Takes the top bar (when the view places it) and the control bar off the rectangle.
  virtual void SubtractBars(CRect* pRect);
  // Places the top bar and the control bar; *pTop becomes the top of the remaining area
  // (the control bar's top when it sits at the bottom).
  virtual void LayoutBars(int* pTop, CRect* pClient);
  virtual CQevCoolTab* GetTabBar();
  virtual BOOL WriteViewBitmap(CString strPath, int nOptions);
  virtual int QueryOption();
  virtual int OnDropData(int nCode, void* pData);

  // ---- Drawing objects and the mouse ----
  // The topmost visible object whose rectangle holds the logical point.
  CKPBase* FindObjectAt(CPoint ptLogical);
  // Selects an object, alone unless bAdd; null with bAdd FALSE clears the selection.
  void SelectObject(CKPBase* pObject, BOOL bAdd);
  // Selects every object whose rectangle meets the device rectangle.
  void SelectObjectsInRect(CRect rcDevice, BOOL bAdd);
  BOOL IsObjectSelected(CKPBase* pObject);
  // The selected object when exactly one is selected.
  CKPBase* GetSingleSelection();
  // The current chart page is being panned.
  BOOL IsPanState();
  // The objects of the list, bottom to top, with the selection marks on screen.
  virtual void DrawObjects(CDC* pDC, CRect* pClip);
  int InvalidateObject(CKPBase* pObject) override;
  // The pen and levels of a drawing object in the "属性" sheet; the object is redrawn after OK.
  int ShowObjectProperties(const ObjectPropertyItem* pItems) override;
  // The client area less the tab bar, in logical units.
  BOOL GetLogicalClientRect(CRect* pRect);
  // The picture of the view scale for printing at a screen width: 2.4 at 800 pixels, 1.8
  // at 640, else 3.0.
  static double PrintScaleFactor(int nScreenWidth);
  // The K-line figure of the current chart page, whose line studies are kept per security.
  CKPMinuteFigure* FindKLineFigure();
  // The ".dawline" file of a security's line studies.
  static CString LineStudyFilePath(StockRecord* pStock);
  // Writes (or reads back) the current security's line studies through the K-line figure;
  // FALSE without the figure, a security or the file.
  BOOL SerializeLineStudies(BOOL bSave);
  BOOL SaveLineStudies();
  // The framework's print preparation; a printer that cannot be opened is reported.
  BOOL PreparePrinting(CPrintInfo* pInfo);
  // Shows the view's preview frame, making it first; FALSE when it cannot be made.
  BOOL OpenPreviewFrame(CView* pPrintView, CRuntimeClass* pPreviewClass, CPrintPreviewState* pState);
  CBitmap* GetKeptPicture() const { return m_pKeptPicture; }

  // ---- View-object operations ----
  void DPtoLP(LPPOINT pPoint) override;
  void DPtoLP(LPRECT pRect) override;
  void LPtoDP(LPPOINT pPoint) override;
  // Normalised so that left <= right and top <= bottom.
  void LPtoDP(LPRECT pRect) override;
  // The client rectangle less the tab bar (no reserved strip), in logical units.
  BOOL GetClientArea(LPRECT pRect) override;
  void RedrawObject(CKPBase* pObject) override;
  // Style 0x1000000 or 2, a split view as the view or its parent, or a splitter parent
  // whose own parent is absent or a page view.
  BOOL IsSplitPane() override;
  BOOL IsInSplitView() override;
  HWND GetSafeHwnd() override { return m_hWnd; }
  CWnd* GetWindow() override { return this; }
  // Shows the menu at the point (the cursor position unless pFrom is this view); 0 without
  // an owner.
  UINT TrackPopupMenu(CWnd* pFrom, POINT point, CMenu* pMenu, CWnd* pOwner) override;
  // Frees the preview frame, the objects, the tab bar and the top bar; derived views call it
  // from their WM_DESTROY.
  virtual void ShutdownViewObject();
  // Sets the scroll sizes to (cx, cy) in MM_TEXT when nFlag is 1.
  virtual void SetViewScrollSizes(int cx, int cy, int nFlag);
  virtual CDocument* GetViewDocument();
  // Places the tab bar at the top or bottom edge; hides it with one tab or none.
  virtual void LayoutTabBar();
  void RefreshViewData() override { RefreshData(); }
  // The top bar's first child window (its embedded control), or null.
  CWnd* GetTopBarObject() override;
  void InitialUpdateObject() override { OnInitialUpdate(); }
  void SerializeViewObject(CArchive& ar) override { Serialize(ar); }
  // A special state of the view object (0: none); the page frame then looks past the view
  // for the page's current view unless the view is in state 2.
  virtual int GetSpecialState() { return 0; }
  virtual BOOL HasState(int nState) { (void)nState; return FALSE; }

  // ---- Further operations ----
  // The client rectangle less the tab bar and the reserved strip, in device units.
  void GetViewClientRect(CRect* pRect);
  void RestoreFocus();
  void ActivateSplitPane();
  BOOL IsActive() const { return m_bActive != 0; }

 protected:
  // Message stubs: each calls the virtual operation of the same meaning.
  afx_msg void OnLButtonDownStub(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }
  afx_msg void OnLButtonUpStub(UINT nFlags, CPoint point) { OnLButtonUp(nFlags, point); }
  afx_msg void OnLButtonDblClkStub(UINT nFlags, CPoint point) { OnLButtonDblClk(nFlags, point); }
  afx_msg void OnRButtonUpStub(UINT nFlags, CPoint point) { OnRButtonUp(nFlags, point); }
  afx_msg void OnKeyDownStub(UINT nChar, UINT nRepCnt, UINT nFlags) { OnKeyDown(nChar, nRepCnt, nFlags); }
  afx_msg void OnContextMenuStub(CWnd* pWnd, CPoint point) { OnContextMenu(pWnd, point); }
  afx_msg void OnFilePrintStub() { OnFilePrint(); }
  afx_msg void OnFilePrintPreviewStub() { OnFilePrintPreview(); }
  afx_msg LRESULT OnCommDataStub(WPARAM wParam, LPARAM lParam) { return OnCommData(wParam, lParam); }
  // The XP look of the view's pop-up menus.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  afx_msg LRESULT OnPrintRequestStub(WPARAM wParam, LPARAM lParam) { return OnPrintRequest(wParam, lParam); }
  afx_msg void OnRButtonDownEmpty(UINT, CPoint) {}

  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  // Background, the three hooks and the objects, with a transparent background.
  void DrawLayers(CDC* pDC, CRect rcClient);
  void SetPrintMapping(CDC* pDC);
  void DrawBandRect(const CRect& rcBand);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnNcPaint();
  afx_msg void OnDrawToolCommand(UINT nID);
  afx_msg LRESULT OnDefaultProcessing(WPARAM wParam, LPARAM lParam);

  // Sends a key to the active page frame as message (wParam key, lParam 0xFFFF0000).
  void SendKeyToActiveFrame(UINT message, UINT nChar);
  // A client DC prepared by OnPrepareDC, for coordinate conversions.
  void PrepareClientDC(CClientDC& dc);

 public:
  // ---- Members ----
  int m_bActive = 0;          // 1 after the frame activated the view
  CString m_strText;          // kept by derived views (the menu page view its menu text)
  int m_nDragMode = 0;        // 0 idle, 1 rubber band, 2 moving objects, 3 dragging a handle
  int m_nHitCode = 0;         // last handle hit test; -32000 a line-study drag
  int m_nButtonFlags = 0;     // MK_* at the last left-button press
  CPoint m_ptPress;           // device point of the last left-button press
  CPoint m_ptCurrent;         // far corner of the rubber band
  CPoint m_ptLastLogical;     // logical point of the last press or move
  CPoint m_ptLastMove;        // device point of the last move (x -1 after a double click)
  CWnd* m_pPreviewFrame = nullptr;  // print-preview frame, destroyed at shut-down
  int m_nPrintCharWidth = 0;
  int m_nPrintCharHeight = 0;
  CSize m_sizePrintExtent;
  CSize m_sizePrinterRes;
  int m_bClickArmed = 1;      // 0: derived views consume the next left-button press
  CWnd* m_pTopBar = nullptr;  // destroyed (not deleted) at shut-down
  BYTE m_bTopBarPlaced = 0;   // the view places the top bar itself
  CQevCoolTab* m_pTabBar = nullptr;  // deleted at shut-down
  CBitmap* m_pKeptPicture = nullptr;  // the picture of the last paint, owned
  // The last object rectangle InvalidateObject saw (logical) and the area it invalidated
  // for it (device).
  CRect m_rcLastObject;
  CRect m_rcLastInvalidated;

  DECLARE_MESSAGE_MAP()
};

// Kind tests of classes that come with other parts of the program, by run-time class name:
// TRUE when the class, or one of its bases, carries the name.
BOOL IsRuntimeClassNamed(const CRuntimeClass* pClass, LPCSTR lpszClassName);
BOOL IsKindOfClassName(const CObject* pObject, LPCSTR lpszClassName);

// "QEV PRINT ONPRINT": the print preview hands its DC to its view.
UINT GetPrintRequestMessage();
// The top-level ancestor of the main window, cached once found.
CWnd* GetMainTopWindow();
