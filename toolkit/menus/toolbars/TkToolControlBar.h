// CTkToolControlBar: the toolkit's tool bar: a fixed-size control bar whose content is an
// ordered array of bar buttons instead of a child window. It measures its buttons, breaks them
// into rows or columns, fits a floating bar to a length, places the buttons (hiding what does
// not fit in a docked row into the chevron), paints them and tracks the mouse and the buttons'
// drop-down menus itself. The menu bar derives from it.
// Sizing and the button list are in TkToolControlBar.cpp, placement and painting in
// TkToolControlBarLayout.cpp, mouse, menus and command states in TkToolControlBarMouse.cpp.
#pragma once

#include <vector>

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockRecord.h"
#include "toolkit/menus/buttons/TkBarButton.h"

class CTkBarContentExpandButton;
class CTkPopupBaseWnd;
class CTkToolControlBar;

// The host's hooks of a bar's free area: painting and querying are called as
// hook (dc, free area, flags, 0, 0); the mouse hooks as hook (bar, flags, x, y, free area,
// message) and answer non-zero when they consumed the message.
typedef LRESULT (*TkFreeAreaHook)(CDC* pDC, const CRect& rcFree, UINT nFlags, LPARAM, LPARAM);
typedef LRESULT (*TkBarMouseHook)(CTkToolControlBar* pBar, UINT nFlags, int x, int y, const CRect& rcFree,
                                  UINT message);

// The process-wide flags of menu tracking from bars: a drop menu of a bar is open (kept with
// the popup menus, g_bTkToolBarMenuTracking) and every drop menu opens expanded.
extern bool g_bTkBarMenusExpanded;

class CTkToolControlBar : public CTkControlBar {
  DECLARE_DYNCREATE(CTkToolControlBar)
 public:
  CTkToolControlBar();
  ~CTkToolControlBar() override;

  enum { optAlwaysOfferChevron = 0x01, optPanel = 0x02 };  // m_nBarOptions
  enum { sizeMultiRow = 0x01, sizeRefitting = 0x02 };      // m_nSizeState
  enum { kindHorz = 0, kindVert = 1, kindFloat = 2 };

  static const UINT g_nMsgTrackButtonMenu;
  // Posted to a bar when its drop menu was closed with Escape (wParam: the button's index):
  // a menu bar keeps that title selected for the keyboard.
  static const UINT g_nMsgMenuEscaped;
  static const UINT g_nMsgContinueTrackMenu;

  // ---- button list ----
  int GetButtonsCount() const { return int(m_buttons.size()); }
  CTkBarButton* GetButton(int nIndex) const;
  int IndexOfButton(const CTkBarButton* pButton) const;
  int CommandToIndex(UINT nCmdID) const;
  UINT GetCommandIdAt(int nIndex) const;
  bool InsertButton(int nIndex, UINT nCmdID, bool bRecalc = true);
  bool RemoveButton(int nIndex, bool bRecalc = true);
  void RemoveAllButtons();
  bool SetButtons(const UINT* pIDs, int nCount);
  bool LoadToolBar(UINT nResourceID);
  void SetButtonStyleAt(int nIndex, UINT nStyle);
  void SetDropMenuAt(int nIndex, HMENU hMenu, bool bTopLevel, bool bOwned, bool bRecalc);
  void SetAppendsWindowListAt(int nIndex, bool bOn);
  void SetFixedSize(int cx, int cy) { m_sizeFixed = CSize(cx, cy); }
  CTkBarContentExpandButton* GetExpandButton() const { return m_pExpandButton; }
  int GetLayoutKind() const;

  // ---- sizing ----
  CSize CalcSize(bool bVertical);
  int WrapRows(int nLimit, int nHeightLimit = 32767);
  int WrapColumns(int nHeight);
  void FitToLength(int nLength, bool bLengthIsHeight);
  CSize CalcLayout(int nLength, DWORD dwMode);

  // ---- placement, painting, tracking ----
  void InvalidateButton(int nIndex);
  int HitTest(CPoint point, UINT nRequired, UINT nExcluded) const;
  bool UpdateHotButton(CPoint point);
  void SetTrackingIndex(int nIndex);
  void UpdateButtonState(int nIndex);
  int GetTrackingIndex() const { return m_nTrackingIndex; }
  int GetHotIndex() const { return m_nHotIndex; }
  int GetPressedIndex() const { return m_nPressedIndex; }
  // The first selectable button from `nStart` on (cyclic), and a button by its mnemonic.
  int NextSelectableIndex(int nStart, bool bForward, bool bSkipDisabled) const;
  int FindButtonByMnemonic(BYTE chUpper) const;
  // The window whose disabled state stops menus: the owner or parent in a non-frame parent,
  // else the docking frame.
  CWnd* GetTrackTargetWindow() const;
  // Every tool bar's tracked button released, the open popup menu closed.
  static void CancelAllTracking();
  // A tracked menu closed (its window goes): the bar that opened it, unless another of its
  // menus took its place meanwhile, leaves its tracking, so that no title stays drawn as open
  // with no menu under it and the next click opens a menu again.
  static void MenuClosed(const CTkPopupBaseWnd* pMenu);
  // The bar whose open drop menu this is; null for any other menu.
  static CTkToolControlBar* BarOfMenu(const CTkPopupBaseWnd* pMenu);
  // The popup's painter of the tracked button joined to the open drop menu.
  static void PaintTrackedButton(LPARAM nBar, CDC& dc, CTkPopupBaseWnd& popup, const CRect& rcExclude, int nEdge);
  // The font of a measuring or painting pass, selected into the DC (the old one answered).
  CFont* SelectBarFont(CDC& dc, bool bHorizontal) const;
  // The bar's owner window (the frame it was made in), else its parent.
  CWnd* GetOwnerOrParent() const;
  bool IsInNonFrameParent() const { return (m_nBarFlags & barNotDockable) != 0; }

  // ---- framework and control-bar overrides ----
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void DoPaint(CDC* pDC) override;
  DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) override;
  bool IsLayoutSizeFixed() const override { return (m_nSizeState & sizeMultiRow) != 0; }
  CSize GetMinSize() const override;
  void* GetDockRecord() const override { return const_cast<CTkDockRecord*>(&m_dockRecord); }
  void SetDockRecord(void* pRecord) override;
  bool CanShrinkInRow() const override { return !(m_nBarOptions & optPanel); }
  void RequestParentLayout() override;
  bool DocksWhileDragging() const override { return true; }
  void UpdateCursor(CPoint point) override;
  bool IsResizableInRow() const override { return false; }
  bool ToggleDocking() override;
  int HelpHitTest(CPoint point) override;
  bool OnMouseMoveEx(UINT nFlags, int x, int y) override;

  // ---- new operations, in slot order ----
  virtual CRect GetButtonArea(int nIndex) const;
  virtual bool UsesLargeIcons() const { return false; }
  virtual bool ShowsToolTips() const { return true; }
  virtual bool ShowsShortcutsInTips() const { return false; }
  virtual CTkBarContentExpandButton* CreateExpandButton();
  virtual bool TrackButtonMenu(int nIndex, bool bSelectFirst = false, bool bPost = true);
  virtual void RecalcButtonLayout();
  virtual void GetLayoutMargins(CRect* pRect, bool bHorizontal) const;
  virtual CSize GetDefaultButtonSize() const { return CSize(23, 20); }
  virtual bool WrapsWhenDocked() const { return false; }
  virtual int HitTestButton(CPoint point) const { return HitTest(point, 0, TKBS_SEPARATOR); }
  virtual HWND GetActiveDocumentFrame(bool* pbMaximised) const;
  virtual LRESULT PaintFreeArea(CDC* pDC, const CRect& rect, UINT nFlags, int nExtra);
  virtual LRESULT FilterMouseB(UINT nFlags, int x, int y, UINT message);
  virtual LRESULT QueryFreeArea(CDC* pDC, const CRect& rect, UINT nFlags);
  virtual LRESULT FilterMouseA(UINT nFlags, int x, int y, UINT message);

  // ---- fields ----
  CTkBarContentExpandButton* m_pExpandButton = nullptr;
  std::vector<CTkBarButton*> m_buttons;
  BYTE m_nBarOptions = optAlwaysOfferChevron;
  alignas(8) CTkDockRecord m_dockRecord{};  // the row layout reads its words in place
  BYTE m_nSizeState = 0;
  int m_nTrackingIndex = -1;
  const CTkPopupBaseWnd* m_pOpenMenu = nullptr;  // the drop menu this bar opened, while open
  int m_nPressedIndex = -1;
  int m_nHotIndex = -1;
  TkFreeAreaHook m_pfnPaintFreeArea = nullptr;
  TkBarMouseHook m_pfnMouseHookB = nullptr;
  TkFreeAreaHook m_pfnQueryFreeArea = nullptr;
  TkBarMouseHook m_pfnMouseHookA = nullptr;
  CRect m_rcFreeArea{0, 0, 0, 0};
  CSize m_sizeFixed{0, 0};
  bool m_bReuseMeasures = false;  // set while the trial wraps of one fit run
  HIMAGELIST m_hCommandImages = nullptr;  // TB_GETIMAGELIST's list, one slot per button index

 protected:
  // The message handlers; each answers whether it took the message.
  virtual bool OnLButtonDown(UINT nFlags, CPoint point);
  virtual bool OnLButtonUp(UINT nFlags, CPoint point);
  virtual void OnCancelMode();
  virtual LRESULT OnTrackButtonMenu(WPARAM wParam);
  // TB_GETBUTTONINFO: the button of a command (or of an index with TBIF_BYINDEX); answers its
  // index, or -1 when there is none.
  LRESULT OnGetButtonInfo(WPARAM wParam, TBBUTTONINFO* pInfo);
  // Copies the button's command image into m_hCommandImages at the button's index; -1 when
  // the button shows no image.
  int RefreshButtonImage(int nIndex);
  void DestroyCommandImages();
  // Runs the mouse hooks A then B; true when one consumed the message.
  bool OfferToMouseHooks(UINT nFlags, CPoint point, UINT message);
  // The pass of the dynamic layout; `bRefit` marks the re-fit run.
  CSize CalcLayoutPass(int nLength, DWORD dwMode);
  LRESULT CallFreeAreaHook(TkFreeAreaHook pfn, CDC* pDC, const CRect& rect, UINT nFlags, int nExtra);
  void ReleaseTrackedButton();
  CFrameWnd* GetFrameForLayout() const;
};

// A client DC of the bar (the screen's while the bar has no window) with the bar's font.
struct CTkBarMeasureDC {
  CTkBarMeasureDC(const CTkToolControlBar* pBar, bool bHorizontal);
  ~CTkBarMeasureDC();
  CTkBarMeasureDC(const CTkBarMeasureDC&) = delete;
  CTkBarMeasureDC& operator=(const CTkBarMeasureDC&) = delete;
  CDC dc;

 private:
  HWND m_hWnd;
  CFont* m_pOldFont = nullptr;
};

// Skipped by sizing and placement: a hidden button, or a separator before a hidden one.
bool TkIsSkippedButton(const std::vector<CTkBarButton*>& buttons, size_t i);

// The command-state object of bar buttons.
class CTkToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
  void SetRadio(BOOL bOn = TRUE) override;
  void SetText(LPCSTR) override {}

 private:
  CTkBarButton* Button() const;
};
