// CWnd's message handlers: unless a class handles a message itself, it goes to the previous
// procedure; the messages a control may handle for itself are offered to it first.
#include "platform/afx/wnd/Wnd.h"

#include "platform/afx/app/AfxState.h"
#include "platform/afx/controls/Menu.h"

// Gives window messages their fallback treatment and brings a menu's items up to date just before
// it opens. The one-line handlers ignore their parameters and call Default() or OnReflectable()
// without them, so changing an argument before calling the base handler has no effect there. A
// handler with a result casts the returned LRESULT to its own type. OnInitMenuPopup() walks the
// items with one shared CCmdUI and hands each to AfxUpdateMenuItemUI(), whose TRUE means an update
// ran and the item count must be read again.
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return BOOL(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
// An override must either call this or validate the window itself with BeginPaint(); otherwise the
// update region stays and WM_PAINT keeps coming.
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return BOOL(Default()); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnDeadChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { OnReflectable(0, 0); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { OnReflectable(0, 0); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(OnReflectable(0, 0)); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { OnReflectable(0, 0); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { OnReflectable(0, 0); }
// The cast to int keeps the sign, so an order of -1 stays -1.
int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT) { return int(OnReflectable(0, 0)); }
void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT) { OnReflectable(0, 0); }
int CWnd::OnCharToItem(UINT, CWnd*, UINT) { return int(OnReflectable(0, 0)); }
int CWnd::OnVKeyToItem(UINT, CWnd*, UINT) { return int(OnReflectable(0, 0)); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
void CWnd::OnSettingChange(UINT, LPCSTR) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnParentNotify(UINT, LPARAM) { OnReflectable(0, 0); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return BOOL(Default()); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return BOOL(Default()); }
BOOL CWnd::OnQueryEndSession() { return BOOL(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }
void CWnd::OnStyleChanging(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnChildActivate() { Default(); }
void CWnd::OnTimeChange() { Default(); }
void CWnd::OnFontChange() { Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return BOOL(Default()); }

// Updates the item described by state and returns TRUE, or returns FALSE if there was nothing to
// update. For an item that opens a pop-up, m_nID is changed from -1 to the ID of the pop-up's
// first command.
BOOL AfxUpdateMenuItemUI(CCmdUI& state, CCmdTarget* pTarget, BOOL bAutoDisable) {
  if (state.m_nID == 0) return FALSE;  // a separator
  if (state.m_nID == UINT(-1)) {
    state.m_pSubMenu = state.m_pMenu->GetSubMenu(int(state.m_nIndex));
    if (!state.m_pSubMenu) return FALSE;
    // The first command stands for the whole pop-up. If the pop-up is empty or starts with a
    // separator or a nested pop-up, there is no such command and the item is left alone.
    state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
    if (state.m_nID == 0 || state.m_nID == UINT(-1)) return FALSE;
    // Auto-disabling is off here: a first command without a handler must not grey out the pop-up
    // and its other commands.
    state.DoUpdate(pTarget, FALSE);
  } else {
    // The state is reused from item to item, so a submenu left by an earlier one has to be
    // cleared.
    state.m_pSubMenu = nullptr;
    // An ID of 0xEFFF can still be disabled automatically; 0xF000 and above cannot.
    state.DoUpdate(pTarget, bAutoDisable && state.m_nID < 0xF000);
  }
  return TRUE;
}

// A pop-up about to open has its commands brought up to date by the window's update
// handlers (ON_UPDATE_COMMAND_UI); a frame also disables the commands nothing handles.
void CWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
  Default();
  // The handle is tested after Default(), since the previous procedure may have destroyed the
  // menu.
  if (bSysMenu || !pPopupMenu || !::IsMenu(pPopupMenu->m_hMenu)) return;
  CCmdUI state;
  state.m_pMenu = pPopupMenu;
  // The pop-up counts as its own parent unless it hangs directly from the window's menu bar, as
  // with a shortcut menu or a nested pop-up.
  state.m_pParentMenu = pPopupMenu;
  if (HMENU bar = ::GetMenu(m_hWnd)) {
    for (int i = 0, n = ::GetMenuItemCount(bar); i < n; ++i)
      if (::GetSubMenu(bar, i) == pPopupMenu->m_hMenu) state.m_pParentMenu = CMenu::FromHandle(bar);
  }
  const BOOL bAutoDisable = IsFrameWnd();
  // The cast turns a failed count into -1, so the loop does not run.
  int count = int(pPopupMenu->GetMenuItemCount());
  for (int index = 0; index < count; ++index) {
    state.m_nIndex = UINT(index);
    state.m_nIndexMax = UINT(count);
    state.m_nID = pPopupMenu->GetMenuItemID(index);
    // A skipped item ran no handler, so the count needs no second look.
    if (!AfxUpdateMenuItemUI(state, this, bAutoDisable)) continue;
    // A handler that removed items: go on after the item just updated.
    int now = int(pPopupMenu->GetMenuItemCount());
    if (now < 0) return;  // the menu is gone
    if (now < count) {
      // With 5 items, if the handler at index 2 removes its own item, 4 remain and index drops to
      // 1; the loop's increment then gives 2, where the following item now stands.
      index -= count - now;
      while (index >= 0 && index < now && pPopupMenu->GetMenuItemID(index) == state.m_nID) ++index;
      // If the handler at index 0 removes 3 items, index becomes -3; raising it to -1 makes the
      // next round start at 0 instead of a negative position.
      if (index < -1) index = -1;
    }
    // This also takes in a higher count, so items appended by a handler are visited too.
    count = now;
  }
}
