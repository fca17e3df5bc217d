// CTkPopupMenuWnd: the toolkit's popup menu. It lists items (commands, separators and
// sub-menus) whose texts, icons and states come from the command profile of the menu's command
// target; it is built from a Win32 menu or item by item, placed next to the button or item that
// opened it inside the monitor's work area, and painted through the current paint manager.
// Layout and painting are in TkPopupMenuWndLayout.cpp.
#pragma once

#include <vector>

#include "toolkit/bars/paint/TkCommandIcon.h"
#include "toolkit/menus/popup/TkPopupMenuTipWnd.h"

class CTkPopupMenuWnd;
class CTkCommandItem;
struct CTkPopupMenuItem;
struct CTkPopupMenuTracker;

// Track flags (kept in the menu).
#define PMTF_ALIGN_MASK \
  0x0F  // 0 at the point; 1 right, 2 centred horizontally, 3 left, 4 below, 5 centred vertically, 6 above
#define PMTF_ALIGN_RIGHT 1
#define PMTF_ALIGN_HCENTER 2
#define PMTF_ALIGN_LEFT 3
#define PMTF_ALIGN_BOTTOM 4
#define PMTF_ALIGN_VCENTER 5
#define PMTF_ALIGN_TOP 6
#define PMTF_COMBINE 0x10
#define PMTF_COMBINE_BY_PM 0x20
#define PMTF_SELECT_FIRST 0x40
#define PMTF_MODAL 0x80
#define PMTF_EXPANDED 0x100
#define PMTF_NO_COMMANDS 0x200
#define PMTF_NO_CMD_UI 0x400
#define PMTF_OWNERDRAW 0x800
#define PMTF_NO_SHADOW 0x1000
#define PMTF_HELP_MODE 0x2000
#define PMTF_DISPLAY_ONLY 0x4000

// Item flags.
#define TKPMI_CURRENT 0x01
#define TKPMI_DISPLAYED 0x02
#define TKPMI_ALWAYS_DISPLAYED 0x04
#define TKPMI_COMBINE_SUBMENU 0x08  // open the sub-menu combined with the item when the style wishes
#define TKPMI_BUTTON 0x10           // no icon column, painted as a push button
#define TKPMI_FORCE_ENABLED 0x20
#define TKPMI_KEPT 0x40
#define TKPMI_CHECKED 0x80
// Item flags 2.
#define TKPMI2_RADIO 0x01
#define TKPMI2_ENABLED 0x02
#define TKPMI2_INDETERMINATE 0x04
#define TKPMI2_TOGGLE_ON 0x08
#define TKPMI2_OWN 0x10  // text and icon held by the item, not looked up in the command manager

// Menu flags.
#define TKPM_TOPLEVEL 0x01
#define TKPM_SCROLLING 0x02
#define TKPM_HIDDEN_ITEMS 0x04
#define TKPM_EXPANDED 0x08

// The window-list and recent-file command ids.
#define TKPM_ID_FIRST_MDICHILD 0xFF00
#define TKPM_ID_MORE_WINDOWS 0xFF09
#define TKPM_ID_FIRST_RECENT_FILE 0xE110
#define TKPM_ID_LAST_RECENT_FILE 0xE11F

// Called as (menu, item): a click handler's true result swallows the click; a toggle handler
// takes the place of the command.
typedef bool (*TkPopupItemHandler)(CTkPopupMenuWnd* pMenu, CTkPopupMenuItem* pItem);
// The handlers of an in-place edit item, called with the edit window and the item's cookie: the
// validator accepts (true) or rejects a new text against the old one; the change handler takes a
// committed text (without one the item's value string takes it); a message filter sees every
// message of the edit first and consumes it (true) with its result.
typedef bool (*TkEditValidateHandler)(CEdit* pEdit, LPARAM nCookie, LPCSTR lpszNew, LPCSTR lpszOld);
typedef void (*TkEditChangedHandler)(CEdit* pEdit, LPARAM nCookie, LPCSTR lpszText);
typedef bool (*TkEditMessageFilter)(LRESULT* pResult, UINT message, WPARAM wParam, LPARAM lParam, CEdit* pEdit,
                                    LPARAM nCookie);

// Process-wide switches of the popup menus, read by the toolkit and never changed by it.
struct TkPopupMenuSettings {
  bool bFirstLetterMnemonic = false;  // a label without '&' takes its first character
  bool bLargeIcons = false;
  bool bHideRarelyUsed = true;
  bool bHighlightRarelyUsed = true;
  bool bPlaceInWorkArea = true;
  bool bAnimateExpansion = true;
  bool bStretchExpandedRows = false;
  bool bMenuTips = true;
  bool bExpandOnHover = true;
  bool bIdleWhilePumping = false;
};
TkPopupMenuSettings& TkPopupMenuGlobalSettings();

// One item of a popup menu, copied with all its fields.
struct CTkPopupMenuItem {
  CTkPopupMenuItem() = default;

  bool IsSeparator() const { return m_nCmdID == 0; }
  bool IsSubMenu() const { return m_nCmdID == -1; }
  bool IsCommand() const { return m_nCmdID != 0 && m_nCmdID != -1; }
  bool IsOwn() const { return (m_nFlags2 & TKPMI2_OWN) != 0; }
  bool IsButtonStyle() const { return (m_nFlags & TKPMI_BUTTON) != 0; }
  bool IsDisplayed() const { return (m_nFlags & (TKPMI_DISPLAYED | TKPMI_ALWAYS_DISPLAYED)) != 0; }
  bool IsEnabled() const;
  // Takes part in editing: an edit value is set and the edit is enabled.
  bool IsInplaceEdit() const { return m_pEditValue && (m_nEditFlags & 1); }

  // Stores the label; the part after the first tab becomes the accelerator text.
  void SetText(LPCSTR lpszText);
  // The upper-cased character after the first '&'.
  void UpdateMnemonic();
  // The command's icon (from the profile of the item target) or the item's own.
  CTkCommandIcon* GetIcon() const;
  // The command of a command item in its target's profile; null when unknown.
  CTkCommandItem* GetCommand() const;
  void Measure();
  // Makes the item's edit window (hidden) over rcEdit of the menu: the command target's own
  // when it supplies one, else a CInPlaceEditWnd. False when there is none.
  bool CreateInplaceEdit(CTkPopupMenuWnd* pMenu, const CRect& rcEdit);

  CTkPopupMenuWnd* m_pSubMenu = nullptr;
  int m_nIndex = -100;
  int m_nCmdID = 0;  // 0 separator, -1 sub-menu
  CString m_strText;
  CString m_strAccelText;
  CTkCommandIcon m_icon;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nIconAreaWidth = 0;
  BYTE m_nFlags = 0;
  BYTE m_nFlags2 = TKPMI2_ENABLED;
  TkPopupItemHandler m_pfnClick = nullptr;
  TkPopupItemHandler m_pfnToggle = nullptr;
  BYTE m_chMnemonic = 0;
  HWND m_hWndTarget = nullptr;
  CWnd* m_pEditWnd = nullptr;
  CString* m_pEditValue = nullptr;
  TkEditValidateHandler m_pfnEditValidate = nullptr;
  TkEditChangedHandler m_pfnEditChanged = nullptr;
  TkEditMessageFilter m_pfnEditFilter = nullptr;
  LPARAM m_nEditCookie = 0;
  int m_nEditWidth = 0;
  BYTE m_nEditFlags = 1;  // bit 0 edit enabled; bit 1 an uncommitted edited text is shown
  CString m_strEdited;
  int m_nUserValue = 0;
};

// The command-update object that refreshes one item.
class CTkPopupMenuCmdUI : public CCmdUI {
 public:
  CTkPopupMenuCmdUI(CTkPopupMenuWnd* pMenu, HWND hWndTarget) : m_pMenu(pMenu), m_hWndTarget(hWndTarget) {}
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
  void SetRadio(BOOL bOn = TRUE) override;
  void SetText(LPCSTR lpszText) override;

  CTkPopupMenuWnd* m_pMenu;
  HWND m_hWndTarget;
  CTkPopupMenuItem* m_pItem = nullptr;
};

// One entry of the list of visible items.
struct PopupVisibleItem {
  enum { wasHidden = 0x01, prevWasHidden = 0x02, nextWasHidden = 0x04, separator = 0x08, subMenu = 0x10 };
  int nIndex = 0;
  BYTE nFlags = 0;
  int nCmdID = 0;
  CRect rcItem;
};
typedef std::vector<PopupVisibleItem> PopupVisibleItemList;

// lParam of g_nMsgPopupDrawItem.
struct PopupDrawItemInfo {
  enum { ownerDraw = 0x01, subMenu = 0x02, rarelyUsed = 0x04, prevRarelyUsed = 0x08, nextRarelyUsed = 0x10 };
  CDC* pDC;
  const CRect* pRect;
  CTkPopupMenuItem* pItem;
  CTkPopupMenuWnd* pMenu;
  BYTE nFlags;
};

// wParam of g_nMsgPrepareMenu: the receiver sets updateAgain to have the command states asked
// again, cancel to keep the menu closed.
#pragma pack(push, 1)
struct PrepareMenuInfo {
  enum { updateAgain = 0x01, cancel = 0x02 };
  BYTE nFlags = 0;
  CTkPopupMenuWnd* pMenu = nullptr;
};
#pragma pack(pop)

// lParam of g_nMsgPopupDrawLeftArea.
struct PopupDrawLeftAreaInfo {
  CDC* pDC;
  const CRect* pRect;
  CTkPopupMenuWnd* pMenu;
};

// wParam of g_nMsgCreateInplaceEdit, valid during the call: a receiver making its own edit
// stores the window in *ppEditWnd.
struct InplaceEditCreateInfo {
  CWnd** ppEditWnd;
  CTkPopupMenuWnd* pMenu;
  CTkPopupMenuItem* pItem;
  CString* pEditValue;
  TkEditValidateHandler pfnValidate;
  TkEditChangedHandler pfnChanged;
  TkEditMessageFilter pfnFilter;
  LPARAM nCookie;
  RECT rcEdit;  // menu client coordinates
};

class CTkPopupMenuWnd : public CTkPopupBaseWnd {
  DECLARE_DYNCREATE(CTkPopupMenuWnd)
 public:
  CTkPopupMenuWnd();
  ~CTkPopupMenuWnd() override;

  class CInPlaceEditWnd;  // TkPopupMenuInplaceEdit.h
  // Sent to an edit item's target with an InplaceEditCreateInfo; the target may make the edit.
  static const UINT g_nMsgCreateInplaceEdit;

  static const UINT g_nMsgPopupDrawItem;
  static const UINT g_nMsgPopupDrawLeftArea;

  // ---- overrides of the popup base ----
  bool IsOpenedFromParentItem() const override;
  bool IsDisplayOnly() const override { return (m_dwTrackFlags & PMTF_DISPLAY_ONLY) != 0; }
  bool IsShadowEnabled() const override;
  CRect GetContentArea() const override { return m_rcContent; }
  bool IsContextHelpMode() const override;
  void DoPaint(CDC& dc, bool bUseBackBuffer) override;

  // ---- the virtual operations, in slot order ----
  virtual int GetCurrentIndex() const { return m_nCurIndex; }
  virtual HWND GetCmdTarget() const { return m_hWndCmdTarget; }
  virtual bool LoadMenu(HWND hWndTarget, UINT nResourceID, bool bTakeFirstSubMenu = true);
  // A Win32 popup menu with the same items; the caller owns it.
  virtual HMENU ExportMenu(bool bWithSubMenus = true);
  virtual bool LoadFromMenu(HWND hWndTarget, HMENU hMenu, bool bTakeFirstSubMenu = true, bool bTopLevel = true);
  // Appends the window list of the MDI frame (pFrame or its nearest MDI parent frame).
  virtual bool UpdateMdiWindowsMenu(CWnd* pFrame);
  virtual void SetCmdTargetForItems(HWND hWndTarget, bool bThisLevelOnly = false);
  virtual int GetItemCount() const { return int(m_items.size()); }
  virtual int GetItemCmdID(int nIndex) const;
  virtual HICON GetItemIcon(int nIndex) const;
  virtual CString GetItemText(int nIndex) const;
  virtual CString GetItemAccelText(int nIndex) const;
  virtual int FindItemByCmdID(int nCmdID, int nAfter = -1) const;
  virtual bool SetItemIcon(int nIndex, HICON hIcon);
  virtual bool SetItemText(int nIndex, LPCSTR lpszText);
  virtual bool SetItemAccelText(int nIndex, LPCSTR lpszText);
  virtual CTkPopupMenuWnd* GetItemSubMenu(int nIndex) const;
  virtual CTkPopupMenuWnd* GetItemPopup(int nIndex) const { return GetItemSubMenu(nIndex); }
  virtual bool IsItemDisplayed(int nIndex) const;
  virtual bool SetItemAlwaysDisplayed(int nIndex, bool bOn = true);
  virtual bool RemoveItem(int nIndex);
  virtual bool InsertItem(int nCmdID, int nIndex = -1, LPCSTR lpszText = nullptr, HICON hIcon = nullptr,
                          HWND hWndTarget = nullptr);
  // nMark: 1 checked, 2 indeterminate, 3 radio.
  virtual bool InsertSpecItem(int nCmdID, int nIndex, LPCSTR lpszText, LPCSTR lpszAccelText = nullptr,
                              HICON hIcon = nullptr, int nMark = 0, HWND hWndTarget = nullptr);
  virtual bool InsertPopupItem(CTkPopupMenuWnd* pChild, int nIndex, LPCSTR lpszText, HICON hIcon = nullptr);
  virtual int FindItemByMnemonic(BYTE chMnemonic, int nAfter = -1) const;
  virtual int FindItemByText(LPCSTR lpszText, int nAfter = -1) const;
  virtual bool HasNoDisplayedItem() const;
  virtual bool CreatePopupMenu(HWND hWndTarget);
  // Opens the menu at (x, y) or against the exclude area and tracks it; pnResult receives the
  // chosen command id (0 for none) and must live until the tracking has ended. The end of the
  // tracking deletes a tracked menu: it is made with new (a display-only menu is not tracked).
  // A false answer has deleted a tracked menu too; a display-only menu stays the caller's.
  virtual bool TrackPopupMenu(DWORD dwFlags, int x, int y, const RECT* pExclude = nullptr, LPARAM nCookie = 0,
                              TkCombinePainter pfnPainter = nullptr, int* pnResult = nullptr,
                              bool bCookieIsOwner = false);
  virtual bool CreateMenuWindow(HWND hWndParent);
  virtual bool BuildFromMenu(HMENU hMenu, bool bTopLevel);
  virtual void UpdateCmdUI();
  // Clears the current state; bit 0 of nKeepFlags keeps the top-level bit, bit 2 the hidden-items bit.
  virtual void ResetState(BYTE nKeepFlags = 0);
  virtual void RecalcButtonRects();
  virtual int HitTest(const CPoint& point, bool* pbInEditField = nullptr, bool* pbInArrowPart = nullptr) const;
  // Ends the tracking with a command (0: none) of the target.
  virtual void EndTracking(int nCmdID, HWND hWndTarget = nullptr, CTkPopupMenuItem* pItem = nullptr);
  virtual void BuildVisibleItemList(CDC* pDC, PopupVisibleItemList& list) const;
  virtual bool ShowPopup(DWORD dwFlags, int x, int y, const RECT* pExclude, LPARAM nCookie, TkCombinePainter pfnPainter,
                         bool bCookieIsOwner);
  virtual void DeselectCurrentItem(bool bRepaint = true);
  // Opens the item's sub-menu after the delay (timer 667); -1 cancels.
  virtual void SetSubmenuDelay(int nIndex);
  virtual void SetCurrentItem(int nIndex, bool bOpenSubMenu, bool bRepaint = true, bool bSelectFirst = false);
  virtual bool GetItemRect(int nIndex, CRect& rect) const;
  virtual bool OnMouseWheel(UINT nFlags, short zDelta, CPoint pt, bool& bPassOn);
  // The points are in this menu's client coordinates; true when the menu handled the event.
  virtual bool OnMouseMove(CPoint point, bool& bPassOn);
  virtual bool OnMouseClick(UINT message, CPoint point, bool& bPassOn);
  virtual bool OnKeyDown(UINT nVirtKey, UINT nRepeat, UINT nFlags, bool& bPassOn);
  virtual bool CanOpenAsSubmenu() const { return true; }
  // Deletes the stored region and the animation bitmaps, so that the next showing captures the
  // screen again.
  virtual void FreeResources();
  virtual void CloseMenu(bool bKeepWindow = false);
  // A sub-menu closes and gives the keys back to the menu that opened it, whose item stays
  // selected; false for a menu opened by no other.
  bool BackToParentMenu();
  virtual bool IsPointInWindow(CPoint ptScreen) const;
  virtual void SetAsActiveMenu();
  virtual CTkPopupMenuWnd* GetActiveMenu() const;
  virtual void ClearActiveMenu();
  virtual int GetMinScrollPos() const;
  virtual bool StartScroll(int nButton);
  // Visibility, sizes and separators of the items; content width and height.
  virtual void RefreshItems();
  virtual void ExpandItems();
  virtual bool IsTipVisible() const;
  virtual void HideTip(bool bRepaint = true);
  virtual bool CalcWindowRect(CRect& rect);
  virtual CSize CalcContentSize() const;
  // Kinds: 0 the expand button or none, 1 current, 2 next, 3 previous, 4 and 5 first while none is current.
  virtual int FindNextItem(int nKind) const;
  virtual bool InsertItemRecord(int nIndex, const CTkPopupMenuItem& item);
  virtual CTkPopupMenuTracker& GetTrackingState() const;

  // The edit field of an in-place edit item (client coordinates); empty for other items.
  CRect GetEditFieldRect(int nIndex) const;
  void StartAnimation() override;
  void OnAnimationFinished() override;
  void PaintAnimationFrame(CDC& dc) override;

  static const UINT g_nMsgPrepareMenu;
  static const UINT g_nMsgPopupNext;
  static const UINT g_nMsgPopupPrev;
  static const UINT g_nMsgNotifyMenuExpanded;
  static const UINT g_nMsgNotifyMenuClosed;

  // The item record; an index out of range raises the invalid-argument exception.
  CTkPopupMenuItem& GetItem(int nIndex);
  const CTkPopupMenuItem& GetItem(int nIndex) const;
  void SetLeftAreaWidth(int nWidth) { m_nLeftAreaWidth = nWidth; }
  int GetLeftAreaWidth() const { return m_nLeftAreaWidth; }
  CTkPopupMenuWnd* GetParentMenu() const { return m_pParentMenu; }
  CTkPopupMenuWnd* GetTopMenu();
  bool IsTopLevel() const { return (m_nMenuFlags & TKPM_TOPLEVEL) != 0; }
  BYTE GetMenuFlags() const { return m_nMenuFlags; }
  DWORD GetTrackFlags() const { return m_dwTrackFlags; }
  int GetCombinedEdge() const { return m_nCombinedEdge; }
  // The profile of the window (its own or its nearest bound ancestor's), else "default".
  static LPCSTR ProfileOf(HWND hWnd);
  // Paints one item through the paint manager.
  void PaintItem(const PopupDrawItemInfo& info);

  // The combine painter of a sub-menu opened from an item: draws that item of the parent menu
  // in the sub-menu's joint area.
  static void PaintParentItem(LPARAM nCookie, CDC& dc, CTkPopupBaseWnd& popup, const CRect& rcExclude, int nEdge);

  CTkPopupMenuTipWnd m_wndTip;
  int m_nCurIndex = -1;      // -2/-3 while a scroll button is pressed
  int m_nDelayedIndex = -1;  // item whose sub-menu opens on timer 667
  BYTE m_nMenuFlags = 0;
  UINT m_nExpandHoverTime = 0;
  DWORD m_dwTrackFlags = 0;
  HWND m_hWndCmdTarget = nullptr;
  int m_nScrollPos = 0;
  CTkPopupMenuWnd* m_pParentMenu = nullptr;
  CRect m_rcScrollUp, m_rcScrollDown, m_rcExpand;
  int m_nScrollStep = 0;
  int m_nLeftAreaWidth = 0;
  int m_nCombinedEdge = 0;  // 1 top, 2 bottom, 3 right (menu left of the area), 4 left
  CRgn m_rgnWnd;
  CRect m_rcCombine;
  std::vector<CTkPopupMenuItem> m_items;

 protected:
  // Builds one item from the entry at nPos of hMenu; false when it cannot be built.
  bool BuildItemFromEntry(HMENU hMenu, int nPos, CTkPopupMenuItem& item, HMENU* phSubMenu, bool* pbChecked);
  // Closes, empties and deletes the children of all sub-menu items and empties the array.
  void DeleteAllItems();
  // A new child of a sub-menu item built here.
  CTkPopupMenuWnd* NewChildMenu();
  // Re-syncs this menu when top-level, else its parent.
  void ResyncAfterInsert();
  int NormalizeInsertIndex(int nIndex) const;
  // The monitor area that the placement keeps to.
  CRect GetPlacementArea() const;
  // The item painted by the menu, or first offered to the target when owner-draw is asked.
  void PaintItemOrOffer(CDC& dc, const PopupVisibleItem& entry);
  bool IsOwnerDrawRequested();
  CRect GetItemRectOrEmpty(int nIndex) const;
  // The gutter width of the last item, for the expand row.
  static int GutterWidthOf(CTkPopupMenuWnd* pMenu);

  CRect m_rcContent;  // the content area, client coordinates (CalcWindowRect)

  // The edit windows of the visible edit items, made hidden with the menu window.
  void CreateInplaceEdits();
  // The edit item whose edit window holds the focus, or -1.
  int FindFocusedEdit() const;
  // Shows the current item's edit over its field and focuses it; false for other items.
  bool ShowCurrentEdit();
  // The keys a focused edit needs, forwarded past the tracking's keyboard hook; false when the
  // key goes on to the edit itself.
  bool ForwardEditKey(int nItem, UINT nVirtKey, bool bShift, bool bCtrl, bool bAlt);
  void DestroyInplaceEdits();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  // The status line of the owner's frame shows the prompt of the current item.
  void ShowStatusPrompt();
  // Activates the current item as Enter does.
  void ActivateCurrentItem();
  // The menus from this one up to the top.
  bool IsInMenuChain(CPoint ptScreen) const;
  void PostNcDestroy() override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnCancelMode();
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg void OnDestroy();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};

// The tool bar's menu-tracking mode: while it is on, Left and Right in a menu move along the
// menu bar (g_nMsgPopupPrev, g_nMsgPopupNext) and closing a menu ends the tool bar's tracking.
extern bool g_bTkToolBarMenuTracking;
bool IsPopupMenuTracking();
void CancelPopupMenuTracking();
