// CTkControlBar: the toolkit's dockable bar, the base of every bar the program shows (resizable
// panels with a caption, tool bars, the menu bar, dynamic containers). It derives from the
// framework's control bar and adds its own window class "Tk-ControlBar", caption and splitter
// metrics, three remembered sizes, caption buttons and a process-wide registry of all live
// bars.
#pragma once

#include <mutex>
#include <vector>

#include "platform/platform.h"

class CTkPopupMenuWnd;
class CTkBarNcAreaButton;
class CTkDragState;

// The one-operation capture interface of bars, floating frames and buttons.
class CTkCaptureHolder {
 public:
  virtual ~CTkCaptureHolder() = default;
  virtual void SetCapture(HWND hWnd) { ::SetCapture(hWnd); }
};

// The record sent (wParam) with CTkControlBar::g_nMsgConstructPopupMenu whenever the toolkit is
// about to show a bars-related popup menu. A handler answering non-zero in phase 0 replaces the
// built-in items.
class BarMenuRequest {
 public:
  enum {
    kindClientArea = 1, kindNonClientArea = 2, kindStatusBar = 3, kindFloatingCaption = 5, kindMenuBarArea = 6,
    kindCaptionButton = 10, kindCaptionBarsSubmenu = 11, kindChevronBarsSubmenu = 14
  };
  BarMenuRequest(short nKind, CTkPopupMenuWnd* pPopup, CWnd* pSource, CPoint point = CPoint(-1, -1),
                 int nMessage = 0, void* pExtra = nullptr);
  virtual ~BarMenuRequest() = default;

  bool IsBarListKind() const { return (m_nKind >= 0 && m_nKind <= 6) || m_nKind == 11 || m_nKind == 14; }
  // Sends the record to its target (the source's dock site, else its frame, else its parent);
  // whether the answer was not zero.
  bool Notify(int nPhase);

  short m_nKind;
  CTkPopupMenuWnd* m_pPopup;
  CWnd* m_pSource;
  int m_nMessage;
  void* m_pExtra;
  CWnd* m_pTarget = nullptr;
  unsigned m_nPhase : 1;
  CPoint m_point;
};

// The docking rules of the frame dock bars: dock-bar id to the bar style of that side.
struct TkDockSide {
  UINT nDockBarID;
  DWORD dwStyle;
};
extern const TkDockSide g_tkDockSideStyles[4];  // top, bottom, left, right
DWORD TkDockSideStyle(UINT nDockBarID);

class CTkControlBar : public CControlBar, public CTkCaptureHolder {
  DECLARE_DYNCREATE(CTkControlBar)
 public:
  CTkControlBar();
  ~CTkControlBar() override;

  enum {  // m_nBarFlags
    barCaptionOnTop = 0x01, barConstructed = 0x02, barEraseAroundChildren = 0x04, barNotDockable = 0x08,
    barInLayout = 0x10, barClosing = 0x20, barInBarsMenu = 0x40, barFixedSize = 0x80
  };
  enum {  // m_nTrackFlags
    trackRowResize = 0x01, trackInRowResize = 0x02, trackDrag = 0x04, trackChildFills = 0x08, trackUpdating = 0x10
  };
  enum { ncActive = 0x01, ncLeadingResize = 0x02, ncOverButton = 0x04 };  // m_nNcState

  static const UINT g_nMsgQueryIcon;
  static const UINT g_nMsgPutToPopupMenu;
  static const UINT g_nMsgConstructPopupMenu;

  // ---- Registry and window class ----
  // Runs `fn` for every constructed bar, in construction order, under the registry lock.
  template <class Fn>
  static void ForEachBar(Fn fn) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    for (CTkControlBar* pBar : Registry()) fn(pBar);
  }
  static std::vector<CTkControlBar*> GetAllBars();
  static bool RegisterBarClass();

  // ---- Docking-state queries ----
  UINT GetDockBarId() const;
  bool IsDockedAtBottom() const;
  bool IsDockedAtLeft() const;
  bool IsDockedAtRight() const;
  bool IsDockedHorizontally() const;
  bool IsDockedVertically() const;
  bool IsDocked() const;
  bool IsFloating() const;
  CFrameWnd* GetDockingFrame() const;
  bool IsAloneInRow(bool bFixedOnly, bool bResizableOnly) const;
  bool IsAtMinimumExtent();
  bool IsSoleBarOfFloatingFrame() const;
  bool IsOleInPlaceActive() const;
  static bool IsPrintPreviewWindow(CFrameWnd* pFrame);
  static bool IsFrameInHelpMode(CWnd* pWnd);
  static CTkControlBar* GetDraggedBar();
  CSize GetSizeForOrientation(bool bHorz);

  // Every toolkit bar of `pFrame` that matches `dwFlags` (see the .cpp), in registry order.
  static void GetFrameBars(CFrameWnd* pFrame, std::vector<CTkControlBar*>& bars, DWORD dwFlags,
                           CPoint ptScreen = CPoint(-1000, -1000));
  void GetFrameBars(std::vector<CTkControlBar*>& bars, DWORD dwFlags, CPoint ptScreen = CPoint(-1000, -1000)) const;

  // ---- Rows (a dock bar's slots: a null ends a row, an id below 0x10000 is a placeholder) ----
  // The nearest bar of the row in a direction that passes the filters, or none.
  static CControlBar* FindRowNeighbour(CControlBar* pBar, bool bForward, bool bToolkitOnly, bool bResizableOnly);
  // The farthest such bar of the row, or the bar itself.
  static CControlBar* FindRowEnd(CControlBar* pBar, bool bForward, bool bToolkitOnly, bool bResizableOnly);
  // The visible bars of the bar's row in slot order, their union (screen) and the bar's index.
  void GetRowBars(std::vector<CControlBar*>& bars, CRect* pUnion = nullptr, int* pIndex = nullptr) const;
  bool IsHorzRow() const;
  int& RowExtent(bool bHorz);
  int MinRowExtent(bool bHorz) const;
  // Gives the bar all the length its row's other resizable bars can spare.
  void ExpandInRow();
  // Keeps the row's extents when the bar is shown or hidden.
  void UpdateRowOnVisibility();
  void OnVisibilityChanged();

  // ---- Docking operations, mouse and non-client area ----
  void MakeOwnRowFiller();
  // Shows or hides the frame's bar with that id (never a framework dock bar); false when none.
  static bool ToggleBarByCommand(CFrameWnd* pFrame, UINT nID, bool bForce);
  void DrawDragOutline(const CTkDragState& state);
  bool IsFirstInRow(bool bResizableOnly) const;
  bool IsLastInRow() const;
  void QuerySplitterSides(bool& bLeft, bool& bTop, bool& bRight, bool& bBottom) const;
  // The bars of the row before (-1) or after (+1) this bar's row, and whether that row is full.
  void GetAdjacentRowBars(int nDirection, std::vector<CControlBar*>& bars, CRect* pUnion = nullptr) const;

  // ---- Caption buttons ----
  void PaintNcButtons(CDC& dc);
  UINT NcButtonsHitTest(CPoint ptScreen, CTkBarNcAreaButton** ppHit = nullptr);
  void DeleteNcButtons();

  // ---- Framework overrides ----
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void DoPaint(CDC* pDC) override;

  // ---- New operations, in slot order ----
  using CWnd::Create;
  virtual bool AddToBarsMenu(CTkPopupMenuWnd* pPopup);
  virtual BOOL Create(LPCSTR lpszWindowName, CWnd* pParentWnd, UINT nID = AFX_IDW_DIALOGBAR,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                      CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_HIDE_INPLACE);
  virtual bool IsInPrintPreview() const;
  virtual bool ShowIfAllowed();
  virtual bool IsFixedSizeBar() const { return (m_nBarFlags & barFixedSize) != 0; }
  virtual bool UsesFrameworkDocking() const { return IsFixedSizeBar(); }
  virtual bool QueryGripper(bool* pbCaptionOnTop, bool* pbHasCaption) const;
  virtual bool IsLayoutSizeFixed() const { return false; }
  virtual int GetMinWidth() const;
  virtual int GetMinHeight() const;
  virtual CSize GetMinFloatingSize() const { return CSize(80, 60); }
  virtual CSize GetMinSize() const { return CSize(GetMinWidth(), GetMinHeight()); }
  virtual void* GetDockRecord() const { return nullptr; }
  virtual void SetDockRecord(void*) {}
  virtual void RenumberRowDockRecords();
  virtual void ResetDockRecord();
  virtual bool CanShrinkInRow() const { return false; }
  virtual void RequestParentLayout();
  virtual void RecalcNonClient();
  virtual bool DocksWhileDragging() const { return false; }
  virtual bool IsRowResizeLive() const { return DocksWhileDragging(); }
  virtual bool IsInRowResizeLive() const { return DocksWhileDragging(); }
  virtual void RepositionChild(int cx, int cy, bool bRedraw);
  virtual bool StartRowResize();
  virtual void StopRowResize(bool bCancel);
  virtual void OnRowResizeMove();
  virtual bool StartInRowResize();
  virtual void StopInRowResize(bool bCancel);
  virtual void OnInRowResizeMove();
  virtual bool CanResizeWithNext() const;
  virtual bool CanResizeWithPrevious() const;
  virtual void DrawRowResizeTracker();
  virtual void DrawInRowResizeTracker();
  // Puts this bar and `pOther` into a new dynamic container in this bar's place, the other bar
  // on the side named by a dock-bar id (top, bottom, left, right).
  virtual bool DockIntoDynamicBar(CTkControlBar* pOther, UINT nSide);
  virtual bool ApplyDragState(CTkDragState& state);
  virtual bool StartDrag(CPoint ptScreen, CPoint ptGrabOffset);
  virtual bool StopDrag(bool bCancel);
  virtual void OnDragMove(CPoint ptScreen, bool bNoDock);
  virtual void OnDragBegin();
  virtual void OnDragEnd(CTkDragState& previous, CTkDragState& current, bool bCancel);
  virtual void UpdateCursor(CPoint ptClient);
  virtual void FocusDockSite();
  virtual bool IsRowFiller() const { return false; }
  virtual bool IsResizableInRow() const { return true; }
  virtual bool CanBeRemoved(bool) const { return false; }
  virtual void ToggleVisible(bool bForce);
  virtual void UpdateVisibilityCmdUI(CCmdUI* pCmdUI, bool bAlways);
  virtual CFrameWnd* CreateFloatingFrame(DWORD dwStyle);
  virtual bool ToggleDocking();
  virtual bool FloatAt(int x, int y, DWORD dwStyle);
  virtual bool DockAtSide(CTkControlBar* pOther, bool bCross, bool bNear, CFrameWnd* pFrame = nullptr,
                          bool bRecalc = true);
  virtual bool DockInto(UINT nDockBarID, UINT nRing, CFrameWnd* pFrame = nullptr, bool bRecalc = true);
  virtual bool Hook4(WPARAM, LPARAM, WPARAM, LPARAM) { return false; }
  virtual void ExcludeNcButtons(CRect& rect);
  virtual void CreateNcButtons();
  virtual void LayoutNcButtons();
  virtual int HelpHitTest(CPoint) { return -1; }
  virtual bool OnMouseMoveEx(UINT nFlags, int x, int y);

  // ---- Own fields ----
  BYTE m_nBarFlags = barCaptionOnTop | barConstructed | barInLayout | barInBarsMenu;
  int m_nCaptionExtent;
  int m_nCaptionExtentSide;
  int m_nSplitterHeight;
  int m_nSplitterWidth;
  int m_nNcExtentX;
  int m_nNcExtentY;
  int m_nTrackPosition = 0;
  int m_nTrackStartExtent = 0;
  CSize m_sizeHorzDocked{200, 150};
  CSize m_sizeVertDocked{150, 200};
  CSize m_sizeFloating{200, 200};
  CRect m_rcCaption;
  CRect m_rcRowSplitter;
  CRect m_rcTrailingSplitter;
  CRect m_rcLeadingSplitter;
  BYTE m_nTrackFlags = trackChildFills;
  BYTE m_nDragSuppression = 0;
  BYTE m_nDisplayMode = 0;
  int m_nHiddenExtent = 0;
  CPoint m_ptFloatPosition{0, 0};
  CPoint m_ptGrabFloating{0, 0};
  CPoint m_ptGrabHorz{0, 0};
  CPoint m_ptGrabVert{0, 0};
  BYTE m_nNcState = 0;
  CPoint m_ptLastDrag{-1, -1};
  std::vector<CTkBarNcAreaButton*> m_ncButtons;

 protected:
  void PreSubclassWindow() override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& bHandled);
  LRESULT OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& bHandled);
  LRESULT OnNcMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& bHandled);
  void OnNcCalcSize(NCCALCSIZE_PARAMS* pParams);
  LRESULT OnNcHitTest(CPoint ptScreen);
  void OnNcPaint();
  void ShowContextMenu(short nKind);
  // The modal loop of a row or in-row resize; `nMode` is its track flag.
  void RunResizeLoop(BYTE nMode);
  // The bars of the row that a resize of this bar changes: its neighbour in the row.
  CTkControlBar* InRowNeighbour(bool bLeading) const;
  void DrawTracker(const CRect& rcScreen);

 private:
  static std::vector<CTkControlBar*>& Registry();
  static std::recursive_mutex& RegistryLock();
};

// The frame's bar with that control id that is not a dock bar (two bars may share a floating dock
// bar's id), and the frame's dock bar with that id.
CControlBar* TkFindFrameBar(CFrameWnd* pFrame, UINT nID);
CDockBar* TkFindDockBar(CFrameWnd* pFrame, UINT nID);
// Whether the id is one of the frame's four side dock bars' (a floating dock bar's id is not).
bool TkIsFrameDockBarId(UINT nID);
// The bar as a toolkit bar; null for null and for the framework's other bars.
CTkControlBar* TkBarOf(CControlBar* pBar);
// The toolkit bar in a dock bar's slot; null for an empty slot, a placeholder and other bars.
CTkControlBar* TkBarInSlot(void* pSlot);

// Sets a frame up for toolkit docking: its four dock bars become CTkDockOuterBar objects (a side
// already set up is kept) and, when asked, its floating frames CTkMiniDockFrameWnd.
bool EnableFrameDocking(CFrameWnd* pFrame, DWORD dwDockStyle = CBRS_ALIGN_ANY, bool bToolkitFloatingFrames = true);
// Tells the paint manager and the command manager of a colour, setting, display or theme change
// a window saw.
void TkForwardSettingChange(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Moves the bar's whole row next to the target's row (after it when it lay before it).
void MoveRowNextTo(CControlBar* pBar, CControlBar* pTarget);
bool ReplaceFrameDockBar(UINT nDockBarID, DWORD dwDockStyle, CFrameWnd* pFrame);
inline bool IsPositiveCommandId(int nValue) { return nValue > 0; }

// Fills a popup menu with the frame's bars so that they can be shown and hidden.
bool FillBarsMenu(CFrameWnd* pFrame, CTkPopupMenuWnd* pPopup, short nKind, CWnd* pSource, int nMessage,
                  void* pExtra = nullptr);
