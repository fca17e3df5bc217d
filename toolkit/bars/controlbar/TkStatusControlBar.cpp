/*
 * Paints a frame's status bar by letting the common control draw the pane texts and then adding
 * the size grip and pane borders on the same device context. The last face colour handed to the
 * control is remembered, and creation, both paint handlers and the colour and setting handlers
 * compare it with the paint manager's current one. System changes go to the base class first and
 * are then forwarded through TkForwardSettingChange. A right click builds a bars menu for the
 * parent frame.
 */
#include "toolkit/bars/controlbar/TkStatusControlBar.h"

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CTkStatusControlBar, CStatusBar)

BEGIN_MESSAGE_MAP(CTkStatusControlBar, CStatusBar)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_NCPAINT()
  ON_WM_CONTEXTMENU()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_SETTINGCHANGE()
  ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
  ON_MESSAGE(WM_THEMECHANGED, OnThemeChanged)
END_MESSAGE_MAP()

CTkStatusControlBar::CTkStatusControlBar() = default;

CTkStatusControlBar::~CTkStatusControlBar() = default;

void CTkStatusControlBar::RefreshBackground() {
  const COLORREF clr = ToolkitAutoPtrGet()->GetColor(TKCLR_FACE);
  // Without a window the colour is not recorded either, so the first call after creation still
  // sends it. The initial COLORREF(-1) makes that first comparison differ.
  if (clr == m_clrLastBackground || !m_hWnd) return;
  m_clrLastBackground = clr;
  SendMessage(SB_SETBKCOLOR, 0, LPARAM(clr));
}

void CTkStatusControlBar::DrawBorders(CDC* pDC, CRect& rect) {
  ToolkitAutoPtrGet()->PaintControlBarBorders(*pDC, BarBordersPaintData(this, 0, 1, m_dwStyle, rect));
}

int CTkStatusControlBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CStatusBar::OnCreate(lpcs) == -1) return -1;
  // To the top of the Z order, where it stays, without moving or painting.
  SetWindowPos(nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOSENDCHANGING);
  RefreshBackground();
  return 0;
}

void CTkStatusControlBar::OnPaint() {
  RefreshBackground();
  CPaintDC dc(this);
  // Refreshes the pane texts but not their rectangles, before the control draws them.
  UpdateAllPanes(FALSE, TRUE);
  // Passing the DC in wParam makes the control draw into this paint cycle; everything below is
  // then painted over its output.
  DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  CRect rcClient;
  GetClientRect(&rcClient);
  // The size grip, unless the window it would size fills the screen.
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement needs the length filled in beforehand. If the call fails or there is no
  // top-level parent, the grip is drawn.
  placement.length = sizeof placement;
  CWnd* pTop = GetTopLevelParent();
  if (!pTop || !pTop->GetWindowPlacement(&placement) || placement.showCmd != SW_SHOWMAXIMIZED) {
    CRect rcGrip = rcClient;
    // With a client width of 800 and a scroll bar width of 17, the filled area spans 783 to 800;
    // the later offset moves the glyph's box to 781 to 798.
    rcGrip.left = rcGrip.right - ::GetSystemMetrics(SM_CXVSCROLL);
    dc.FillSolidRect(&rcGrip, pm->GetColor(TKCLR_FACE));
    CFont* pOldFont = dc.SelectObject(&pm->GetFont(TKFONT_GLYPH));
    const COLORREF clrOldText = dc.SetTextColor(pm->GetColor(TKCLR_TEXT));
    const int nOldMode = dc.SetBkMode(TRANSPARENT);
    rcGrip.OffsetRect(-2, -2);
    dc.DrawText("o", 1, &rcGrip, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);  // the size-grip glyph
    dc.SetBkMode(nOldMode);
    dc.SetTextColor(clrOldText);
    dc.SelectObject(pOldFont);
  }
  dc.SelectStockObject(NULL_BRUSH);
  // Pane 0 gets a border only when flagBorderPane0 is set; otherwise the loop starts at pane 1.
  for (int i = (m_nStatusFlags & flagBorderPane0) ? 0 : 1; i < m_nCount; ++i) {
    CRect rcPane;
    GetItemRect(i, &rcPane);
    pm->PaintControlBarBorders(dc, BarBordersPaintData(this, 0, 2, 0, rcPane));
  }
}

void CTkStatusControlBar::OnNcPaint() {
  RefreshBackground();
  CRect rcWindow, rcClient;
  GetNonClientPaintRects(this, rcWindow, rcClient);
  CWindowDC dc(this);
  // Keeps the border drawing off the client area, which OnPaint fills.
  dc.ExcludeClipRect(&rcClient);
  DrawBorders(&dc, rcWindow);
}

void CTkStatusControlBar::OnContextMenu(CWnd*, CPoint point) {
  if (CTkControlBar::IsFrameInHelpMode(this)) return;
  CWnd* pFrameWnd = GetParentFrame();
  // A bar in a floating mini frame offers the menu of the frame that owns it.
  if (pFrameWnd && pFrameWnd->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) pFrameWnd = pFrameWnd->GetParentFrame();
  CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, pFrameWnd);
  if (!pFrame) {
    Default();
    return;
  }
  CWnd* pTarget = GetOwner();
  if (!pTarget) pTarget = GetParent();
  auto* pPopup = new CTkPopupMenuWnd;
  // The tests run in order, so the menu is filled only once created and counted only once filled.
  // Until TrackPopupMenu takes it over, this method owns the popup and deletes it on each early
  // return.
  if (!pPopup->CreatePopupMenu(pTarget->GetSafeHwnd()) ||
      !FillBarsMenu(pFrame, pPopup, BarMenuRequest::kindStatusBar, this, WM_CONTEXTMENU) ||
      pPopup->GetItemCount() == 0) {
    delete pPopup;
    return;
  }
  const CTkPopupMenuTracker& state = TkPopupMenuTrackingState();
  // No new menu is started while the current top menu is still closing.
  if (state.m_pTopMenu && state.IsClosing()) {
    delete pPopup;
    return;
  }
  pTarget->SetFocus();
  // A menu that does not open is deleted by the tracking it joined.
  pPopup->TrackPopupMenu(PMTF_OWNERDRAW, point.x, point.y);
}

void CTkStatusControlBar::OnSysColorChange() {
  CStatusBar::OnSysColorChange();
  TkForwardSettingChange(this, WM_SYSCOLORCHANGE, 0, 0);
  RefreshBackground();
}

void CTkStatusControlBar::OnSettingChange(UINT uFlags, LPCSTR lpszSection) {
  CStatusBar::OnSettingChange(uFlags, lpszSection);
  TkForwardSettingChange(this, WM_SETTINGCHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
  RefreshBackground();
}

LRESULT CTkStatusControlBar::OnDisplayChange(WPARAM wParam, LPARAM lParam) {
  // The control handles the message before it is forwarded, and its result is the one returned. No
  // colour refresh is needed here, as the next paint does it.
  const LRESULT result = Default();
  TkForwardSettingChange(this, WM_DISPLAYCHANGE, wParam, lParam);
  return result;
}

LRESULT CTkStatusControlBar::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
  // Same order as for a display change: the control first, then the forwarding, with a changed
  // face colour picked up at the next paint.
  const LRESULT result = Default();
  TkForwardSettingChange(this, WM_THEMECHANGED, wParam, lParam);
  return result;
}
