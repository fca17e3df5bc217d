// CTkButton: the toolkit's push button. A subclassed Win32 button that the current paint
// manager draws (flat or raised, with icons, hover and pressed looks and the default-button
// look) and that can carry a Win32 menu: the menu opens as a toolkit popup menu drawn as one
// shape with the button. A split button keeps a drop-down part of its own at the right edge;
// in auto-change mode the command chosen from the menu becomes the button's own.
#pragma once

#include "platform/platform.h"
#include "toolkit/bars/controlbar/TkControlBar.h"

class CTkPopupMenuWnd;
class CTkPopupBaseWnd;

class CTkButton : public CButton, public CTkCaptureHolder {
  DECLARE_DYNCREATE(CTkButton)
 public:
  CTkButton();
  ~CTkButton() override;

  enum { partNone = 0, partBody = 1, partDropDown = 2 };

  // ---- the virtual operations, in slot order ----
  virtual void OnClick(bool bSelectFirst, bool bDropDownPart);
  // Opens the menu; false without a menu or when the menu could not be tracked.
  virtual bool TrackButtonMenu(bool bSelectFirst);
  virtual bool HasMenu() const { return m_menu.GetSafeHmenu() != nullptr; }
  // Appends the button's menu to `pMenu` as a sub-menu; false without a menu.
  virtual bool PutToPopupMenu(CTkPopupMenuWnd* pMenu);
  virtual void PaintButton(CDC& dc, bool bTransparentBackground);

  // Takes the icons (the normal icon defaults to the hover icon) and destroys those held so far.
  void SetButtonIcons(HICON hHoverIcon, HICON hNormalIcon = nullptr);
  bool SetButtonIcons(UINT nHoverIconID, UINT nNormalIconID = 0);
  void SetSplit(bool bOn);
  void GetParts(CRect& rcBody, CRect& rcDropDown) const;
  // 1 in the body, 2 in the drop-down part of a split button, else 0 (client coordinates).
  int HitTest(CPoint point) const;
  // The part under the cursor: 0 when the window there is not the button.
  int HitTestCursor() const;

  // The combine painter of the button's menu: the button drawn in the menu's joint area.
  static void PaintCombinedButton(LPARAM nCookie, CDC& dc, CTkPopupBaseWnd& popup, const CRect& rcExclude,
                                  int nEdge);

  CMenu m_menu;
  UINT m_nMenuTrackFlags = 4;
  int m_nMenuLeftAreaWidth = 0;
  int m_nTextAlignment = 5;
  int m_bDrawBorder = 1;
  int m_bFlat = 0;
  int m_bDefault = 0;
  int m_bHover = 0;
  int m_bPressedLook = 0;
  int m_bLeftButtonDown = 0;
  int m_bKeyboardPress = 0;
  int m_bSplit = 0;
  int m_bAutoChange = 0;
  int m_bAutoChangeTextAndIcon = 0;
  int m_nPressedPart = 0;
  HCURSOR m_hCursor = nullptr;
  CToolTipCtrl m_tooltip;
  HICON m_hHoverIcon = nullptr;
  HICON m_hNormalIcon = nullptr;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Whether the button is on a control bar (flat, never a focus rectangle).
  bool IsOnControlBar() const;
  void DestroyIcons();
  void Repaint();
  // Clears hover and the pressed look, releasing a capture the button holds.
  void LeaveHover();

  afx_msg void OnPaint();
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnSysColorChange();
  afx_msg void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThemeChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPutToPopupMenu(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
