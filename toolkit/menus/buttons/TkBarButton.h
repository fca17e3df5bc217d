// CTkBarButton: one item of a tool bar or of the menu bar: a command button, a separator, a
// button hosting a child control or a button with a drop-down menu (plain or split). It is not
// a window: it keeps its command ids, its button style, its measured size and its rectangle in
// the bar, and answers the bar's calls for measuring, drawing, mouse handling, tips and menus.
// Its texts, icon and state come from the command profile of the bar's window.
#pragma once

#include "platform/platform.h"

class CTkToolControlBar;
class CTkCommandIcon;
class CTkCommandItem;
class CTkPopupMenuWnd;

// Button style bits (the framework's tool-bar button style values).
#define TKBS_SEPARATOR 0x00000001
#define TKBS_CHECKBOX 0x00000002
#define TKBS_CHECKED 0x00010000
#define TKBS_PRESSED 0x00020000
#define TKBS_DISABLED 0x00040000
#define TKBS_HIDDEN 0x00080000
#define TKBS_INDETERMINATE 0x00100000
#define TKBS_DOWN (TKBS_CHECKED | TKBS_PRESSED)

// Width of the drop-arrow strip: the 5 x 3 arrow glyph plus 6.
#define TK_ARROW_STRIP 11

class CTkBarButton : public CObject {
  DECLARE_DYNCREATE(CTkBarButton)
 public:
  enum {  // m_nLayoutFlags
    lfBreakHorz = 0x01, lfBreakVert = 0x02, lfBreakFloat = 0x04, lfShown = 0x08, lfHot = 0x10,
    lfControlNotOwned = 0x20, lfVertical = 0x40, lfTopLevelMenu = 0x80
  };
  enum {  // m_nOptionFlags
    ofOwnsMenu = 0x01, ofWindowList = 0x02, ofSplit = 0x04, ofChooser = 0x08, ofArrowPressed = 0x10,
    ofUnrotated = 0x20, ofControlWhenVertical = 0x40, ofPushedMark = 0x80
  };

  CTkBarButton();
  CTkBarButton(CTkToolControlBar* pBar, UINT nCmdID, UINT nStyle);
  ~CTkBarButton() override;
  void Serialize(CArchive&) override {}

  // ---- the virtual operations, in slot order ----
  virtual void SyncHostedControl();
  virtual bool UseLargeIcons() const;
  virtual bool ShowsToolTips() const;
  virtual bool ShowsShortcutsInToolTips() const;
  virtual UINT GetCommandId(bool bEffective = false) const { return bEffective ? m_nEffectiveCmdID : m_nCmdID; }
  virtual void SetCommandId(UINT nCmdID, bool bEffectiveOnly = false, bool bRelayout = false);
  virtual bool HasSplitArrow() const { return (m_nOptionFlags & ofSplit) != 0; }
  virtual void SetSplitArrow(bool bOn) { SetOption(ofSplit, bOn); }
  virtual bool IsCommandChooser() const { return (m_nOptionFlags & ofChooser) != 0; }
  virtual void SetCommandChooser(bool bOn) { SetOption(ofChooser, bOn); }
  virtual bool IsUnrotated() const { return (m_nOptionFlags & ofUnrotated) != 0; }
  virtual void SetUnrotated(bool bOn) { SetOption(ofUnrotated, bOn); }
  virtual bool ShowsControlWhenVertical() const { return (m_nOptionFlags & ofControlWhenVertical) != 0; }
  virtual void SetShowsControlWhenVertical(bool bOn) { SetOption(ofControlWhenVertical, bOn); }
  virtual CWnd* GetHostedControl() const { return m_pHostedControl; }
  virtual void SetHostedControl(CWnd* pControl, bool bNotOwned);
  virtual UINT GetButtonStyle() const { return m_nStyle; }
  virtual void SetButtonStyle(UINT nStyle);
  virtual void ChangeButtonStyle(UINT nAdd, UINT nRemove);
  virtual void MarkPushed() { m_nOptionFlags |= ofPushedMark; }
  virtual void ClearPushed() { m_nOptionFlags &= BYTE(~ofPushedMark); }
  virtual bool IsMarkedPushed() const { return (m_nOptionFlags & ofPushedMark) != 0; }
  virtual void SetVerticalLayout(bool bOn) { SetLayout(lfVertical, bOn); }
  virtual bool IsRowBreak(int nKind) const { return (m_nLayoutFlags & BreakBit(nKind)) != 0; }
  virtual void SetRowBreak(int nKind, bool bOn) { SetLayout(BreakBit(nKind), bOn); }
  virtual bool IsSeparatorItem() const { return (m_nStyle & TKBS_SEPARATOR) != 0; }
  virtual bool IsDisabledState() const { return (m_nStyle & TKBS_DISABLED) != 0; }
  virtual bool IsMixedState() const { return (m_nStyle & TKBS_INDETERMINATE) != 0; }
  virtual bool IsDownState() const { return (m_nStyle & TKBS_DOWN) != 0; }
  virtual void SetShown(bool bOn) { SetLayout(lfShown, bOn); }
  virtual bool IsShown() const { return (m_nLayoutFlags & lfShown) != 0; }
  virtual void SetHot(bool bOn) { SetLayout(lfHot, bOn); }
  virtual bool IsHot() const { return (m_nLayoutFlags & lfHot) != 0; }
  virtual CString GetButtonText() const;
  virtual void SetArea(const CRect& rect);
  virtual CRect GetArea() const { return m_rcArea; }
  virtual CRect GetArrowArea() const;
  virtual CSize GetMeasuredSize() const { return m_sizeMeasured; }
  virtual void SetDropMenu(HMENU hMenu, bool bTopLevel, bool bOwned);
  virtual HMENU GetDropMenu() const { return m_hDropMenu; }
  virtual void SetAppendsWindowList(bool bOn) { SetOption(ofWindowList, bOn); }
  virtual bool AppendsWindowList() const { return (m_nOptionFlags & ofWindowList) != 0; }
  virtual bool HasDropMenu() const;
  virtual bool IsTopLevelDropMenu() const { return (m_nLayoutFlags & lfTopLevelMenu) != 0; }
  virtual CSize Measure(CDC& dc, CSize sizePreset, bool bHorizontal);
  virtual bool AppendToPopup(CTkPopupMenuWnd* pPopup);
  virtual CTkCommandIcon* GetButtonIcon() const;
  virtual CWnd* GetCommandTarget() const;
  virtual void Draw(CDC& dc, bool bHorizontal);
  virtual int TrackDropMenu(CPoint point, bool bSelectFirst);
  virtual void OnHotChanged(CPoint point, bool bEntering);
  virtual void OnMouseClick(CPoint point, bool bDown);
  virtual void ExecuteCommand();
  virtual INT_PTR FillToolTip(CPoint point, TOOLINFO* pTI);
  virtual int HelpHitTest(CPoint point);
  virtual void UpdateCommandState(CCmdTarget* pTarget, bool bDisableIfNoHandler, int nIndex);
  virtual bool IsPlainCommandButton() const;
  virtual void RedrawButton(bool bUpdateNow);
  virtual int GetTrackAlignment() const;
  virtual bool SetCursorAt(CPoint) { return false; }

  // ---- helpers ----
  CTkToolControlBar* GetBar() const { return m_pBar; }
  // The command item of the effective (or the own) id in the profile of the bar's window.
  CTkCommandItem* GetCommandItem(bool bEffective = true) const;
  // The hosted control has a window and is shown for the current orientation.
  bool IsControlVisible() const;
  // Waits for the user's pick in a menu opened in context-help mode; -3 when none.
  static int RunHelpMenuLoop(CTkToolControlBar* pBar);

  CTkToolControlBar* m_pBar = nullptr;
  UINT m_nCmdID = 0;
  UINT m_nEffectiveCmdID = 0;
  UINT m_nStyle = TKBS_SEPARATOR;
  CSize m_sizeMeasured{0, 0};
  CRect m_rcArea{0, 0, 0, 0};
  BYTE m_nLayoutFlags = lfShown;
  BYTE m_nOptionFlags = 0;
  CWnd* m_pHostedControl = nullptr;
  HMENU m_hDropMenu = nullptr;

 protected:
  // Sends the status prompt of a command (0xE001: the idle text) to the command target.
  void ShowStatusPrompt(UINT nCmdID) const;
  // Fills the tool-tip record with an allocated copy of the text (the callback marker when
  // allocation fails).
  static void SetToolTipText(TOOLINFO* pTI, const CString& text);
  static BYTE BreakBit(int nKind) { return nKind == 0 ? lfBreakHorz : nKind == 1 ? lfBreakVert : lfBreakFloat; }
  void SetOption(BYTE nFlag, bool bOn) { m_nOptionFlags = bOn ? BYTE(m_nOptionFlags | nFlag) : BYTE(m_nOptionFlags & ~nFlag); }
  void SetLayout(BYTE nFlag, bool bOn) { m_nLayoutFlags = bOn ? BYTE(m_nLayoutFlags | nFlag) : BYTE(m_nLayoutFlags & ~nFlag); }
};
