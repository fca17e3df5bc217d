// CTkMenuControlBar: the bar that replaces a frame's own menu. At creation it takes the frame's
// menu away and shows each top-level item as a button whose drop menu is the item's sub-menu;
// it follows the menu that the active document of an MDI frame installs, keeps the frame's
// command profile told of the menu commands, and shows the window buttons at its far end. It
// watches the frame, the MDI client and the active document frame through its hook, and gives
// the keyboard access a real menu has (TkMenuControlBarKeys.cpp).
#pragma once

#include "toolkit/bars/controlbar/TkMessageHook.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

struct TkWindowButtonsLayout;
class CTkBarMdiRightButton;

// Set when something other than a clean press and release of Alt happened: releasing Alt then
// does not highlight the menu bar.
extern bool g_bTkMenuBarAltCancelled;

class CTkMenuControlBar : public CTkToolControlBar, public CTkMessageHook {
  DECLARE_DYNCREATE(CTkMenuControlBar)
 public:
  CTkMenuControlBar();
  ~CTkMenuControlBar() override;

  enum { keyboardMode = 0x01, systemMenuOpen = 0x02 };  // m_nKeyState
  enum { flagMdiFrame = 0x01, flagWrap = 0x02, flagButtonsPending = 0x04, flagRebuildPending = 0x08 };
  enum { timerWindowButtons = 13, timerRebuild = 14 };

  // The menu the bar shows: the document's, else the frame's, else none.
  HMENU GetMenu() const;

  // ---- overrides ----
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool IsLayoutSizeFixed() const override { return true; }
  void RequestParentLayout() override;
  void OnDragBegin() override;
  void OnDragEnd(CTkDragState& previous, CTkDragState& current, bool bCancel) override;
  void CreateNcButtons() override;
  bool OnMouseMoveEx(UINT nFlags, int x, int y) override;
  CTkBarContentExpandButton* CreateExpandButton() override;
  bool TrackButtonMenu(int nIndex, bool bSelectFirst = false, bool bPost = true) override;
  void RecalcButtonLayout() override;
  void GetLayoutMargins(CRect* pRect, bool bHorizontal) const override;
  CSize GetDefaultButtonSize() const override { return CSize(23, 18); }
  bool WrapsWhenDocked() const override;
  HWND GetActiveDocumentFrame(bool* pbMaximised) const override;
  bool OnHookedMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam) override;

  // ---- new operations, in slot order ----
  virtual bool ComputeWindowButtonsLayout(TkWindowButtonsLayout& layout, const CTkBarMdiRightButton* pButton,
                                          bool bHorizontal) const;
  virtual void RefreshHighlight(bool bUpdate);
  virtual void UpdateMenuBar(bool bRelayout);
  virtual bool SyncWindowButtons(bool bRelayout);
  virtual bool OnDocumentChanged();
  virtual bool TrackSystemMenu(HWND hWnd, const CPoint* pPoint, bool bSelectFirst, const CRect* pExclude,
                               int nFlags, bool bPaintButton);
  virtual void PostWindowButtonsUpdate();
  virtual void PostRebuild();
  virtual void SetWindowMenuText(LPCSTR lpszText);
  virtual bool LoadMenuBar(UINT nResourceID);
  virtual bool TranslateMenuBarMessage(MSG* pMsg);
  virtual void TrackFrameSystemMenu(const CPoint* pPoint, bool bSelectFirst);
  virtual void TrackDocumentSystemMenu(const CPoint* pPoint, bool bSelectFirst);
  virtual void RemoveFrameMenu();
  virtual bool ShowsWindowButtons() const { return true; }

  bool IsKeyboardMode() const { return (m_nKeyState & keyboardMode) != 0; }
  int GetSelectedIndex() const { return m_nSelectedIndex; }

  // ---- fields ----
  UINT m_nDocumentCommandId = 0;
  HWND m_hWndHooked = nullptr;
  CString m_strWindowMenuText;
  BYTE m_nKeyState = 0;
  int m_nSelectedIndex = -1;
  int m_nShownSelectedIndex = -1;
  CMenu m_frameMenu;
  CMenu m_documentMenu;
  BYTE m_nBarFlags2 = flagWrap;
  bool m_bOwnsFrameMenu = false;  // the frame menu was loaded here, not taken from the frame

 protected:
  bool OnLButtonDown(UINT nFlags, CPoint point) override;
  bool OnLButtonUp(UINT nFlags, CPoint point) override;
  LRESULT OnTrackButtonMenu(WPARAM wParam) override;
  void PreSubclassWindow() override;
  // Leaves keyboard mode (the highlight is redrawn with bRedraw).
  void LeaveKeyboardMode(bool bRedraw = true);
  // Ends any tracking and selects a title in keyboard mode, its menu closed.
  void SelectForKeyboard(int nIndex);
  // Releases a toolkit bar's capture, leaves keyboard mode, ends the tracking of a menu.
  void CancelModes();
  bool IsMdiFrame() const { return (m_nBarFlags2 & flagMdiFrame) != 0; }
  HWND GetMdiClient() const;
  bool OnFrameMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnDocumentMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Clicks on the system-menu box and the caption of the frame or the active document
  // (bDocument) open that window's system menu; true when the click is the bar's.
  bool OnCaptionMouse(UINT message, WPARAM wParam, LPARAM lParam, bool bDocument, bool bIconic);
  bool OnClientMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The Next (bNext) or Previous request of an open popup.
  void OnPopupNavigate(bool bNext);
  bool OfferMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The button of the window buttons: the last, else the one before it.
  int GetRightButtonIndex() const;
  bool IsDocButtonFirst() const;
};
