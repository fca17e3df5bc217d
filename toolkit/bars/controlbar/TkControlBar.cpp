/*
 * Implements the toolkit's control bar on top of MFC's CControlBar: its registry and window class,
 * docking queries, sizes, showing, message routing and client painting. The docking state is not
 * stored as one value but worked out on request from m_pDockSite and the ID of the dock bar, and
 * sizes, gripper and focus handling build on those queries. OnMessage takes a message first and
 * hands what it does not know to OnMouseMessage and then OnNcMessage. BarMenuRequest lets the
 * target window build or change a menu before and after the default items.
 */
#include "toolkit/bars/controlbar/TkControlBar.h"

#include <algorithm>

#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"
#include "toolkit/bars/docking/TkDragState.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/commands/TkMemoryDC.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CTkControlBar, CControlBar)

const UINT CTkControlBar::g_nMsgQueryIcon = ::RegisterWindowMessage("CTkControlBar::g_nMsgQueryIcon");
const UINT CTkControlBar::g_nMsgPutToPopupMenu = ::RegisterWindowMessage("CTkControlBar::g_nMsgPutToPopupMenu");
// This message carries the address of a BarMenuRequest in its WPARAM. The request may live on the
// sender's stack, so a receiver must not keep the pointer.
const UINT CTkControlBar::g_nMsgConstructPopupMenu =
    ::RegisterWindowMessage("CTkControlBar::g_nMsgConstructPopupMenu");

static const char kBarClassName[] = "Tk-ControlBar";

namespace {

// Looks only in the permanent handle map, so a parent without its own MFC object gives null
// instead of a temporary wrapper.
CWnd* PermanentParent(const CWnd* pWnd) {
  HWND hParent = pWnd->m_hWnd ? ::GetParent(pWnd->m_hWnd) : nullptr;
  return hParent ? CWnd::FromHandlePermanent(hParent) : nullptr;
}

CFrameWnd* AsFrame(CWnd* pWnd) {
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pWnd) : nullptr;
}

}  // namespace

// The four side IDs are consecutive in MFC and AFX_IDW_DOCKBAR_FLOAT lies outside them, so a range
// test is enough.
bool TkIsFrameDockBarId(UINT nID) { return nID >= AFX_IDW_DOCKBAR_TOP && nID <= AFX_IDW_DOCKBAR_BOTTOM; }

CTkControlBar* TkBarOf(CControlBar* pBar) {
  return pBar && pBar->IsKindOf(RUNTIME_CLASS(CTkControlBar)) ? static_cast<CTkControlBar*>(pBar) : nullptr;
}

// A dock bar's array also holds null row breaks and placeholders, which are IDs stored as
// pointers. Both have to be ruled out before the cast, because neither points to an object.
CTkControlBar* TkBarInSlot(void* pSlot) {
  if (!pSlot || CControlBar::IsPlaceHolder(pSlot)) return nullptr;
  return TkBarOf(static_cast<CControlBar*>(pSlot));
}

// ---- BarMenuRequest ----

BarMenuRequest::BarMenuRequest(short nKind, CTkPopupMenuWnd* pPopup, CWnd* pSource, CPoint point, int nMessage,
                               void* pExtra)
    : m_nKind(nKind), m_pPopup(pPopup), m_pSource(pSource), m_nMessage(nMessage), m_pExtra(pExtra), m_nPhase(0),
      m_point(point) {
  // One negative coordinate is enough to take the cursor position, which is how callers pass
  // (-1,-1) for no point.
  if (m_point.x < 0 || m_point.y < 0) ::GetCursorPos(&m_point);
}

// The target is looked up again for each phase: the dock site of a control bar, else the parent
// frame, else the plain parent. The message is sent, not posted, so the answer is known on return;
// false means unhandled or no target.
bool BarMenuRequest::Notify(int nPhase) {
  m_nPhase = nPhase ? 1 : 0;
  m_pTarget = nullptr;
  if (!m_pSource || !m_pSource->GetSafeHwnd()) return false;
  if (m_pSource->IsKindOf(RUNTIME_CLASS(CControlBar))) m_pTarget = static_cast<CControlBar*>(m_pSource)->m_pDockSite;
  if (!m_pTarget) {
    m_pTarget = m_pSource->GetParentFrame();
    // A floating frame is only a shell around the bar, so the request goes to the frame above it.
    if (m_pTarget && m_pTarget->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) m_pTarget = m_pTarget->GetParentFrame();
  }
  if (!m_pTarget) m_pTarget = m_pSource->GetParent();
  if (!m_pTarget || !m_pTarget->GetSafeHwnd()) return false;
  return m_pTarget->SendMessage(CTkControlBar::g_nMsgConstructPopupMenu, reinterpret_cast<WPARAM>(this), 0) != 0;
}

// ---- Construction, registry and window class ----

std::vector<CTkControlBar*>& CTkControlBar::Registry() {
  // The list is built on first use, so a bar constructed during static initialisation already
  // finds it.
  static std::vector<CTkControlBar*> bars;
  return bars;
}

// The lock is recursive, so a thread that holds it can still create or destroy a bar without
// blocking itself.
std::recursive_mutex& CTkControlBar::RegistryLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Returns a copy made under the lock, so a caller can loop over it while bars come and go. The
// copy does not keep the bars alive.
std::vector<CTkControlBar*> CTkControlBar::GetAllBars() {
  std::lock_guard<std::recursive_mutex> lock(RegistryLock());
  return Registry();
}

CTkControlBar::CTkControlBar() {
  const int nSmallCaption = ::GetSystemMetrics(SM_CYSMCAPTION);
  // The splitter follows the system's frame size but is at most 4 pixels. With a frame of 8 and a
  // small caption of 19, the splitter is 4, the caption extent 20 and the non-client extent 24.
  m_nSplitterHeight = std::min(::GetSystemMetrics(SM_CYFRAME), 4);
  m_nSplitterWidth = std::min(::GetSystemMetrics(SM_CXFRAME), 4);
  m_nCaptionExtent = m_nCaptionExtentSide = nSmallCaption + 1;
  m_nNcExtentX = m_nNcExtentY = nSmallCaption + m_nSplitterHeight + 1;
  RegisterBarClass();
  std::lock_guard<std::recursive_mutex> lock(RegistryLock());
  Registry().push_back(this);
}

CTkControlBar::~CTkControlBar() {
  {
    // The inner block ends the lock before the buttons are deleted, and by then the bar can no
    // longer be found in the registry.
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    auto& bars = Registry();
    auto it = std::find(bars.begin(), bars.end(), this);
    if (it != bars.end()) bars.erase(it);
  }
  DeleteNcButtons();
}

bool CTkControlBar::RegisterBarClass() {
  static bool registered = false;
  // A failed registration leaves the flag false, so the next call tries again.
  return registered || (registered = TkRegisterWindowClass(kBarClassName));
}

BOOL CTkControlBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!RegisterBarClass() || !CControlBar::PreCreateWindow(cs)) return FALSE;
  // Set after the base call, so that this class name is the one the window is created with.
  cs.lpszClass = kBarClassName;
  return TRUE;
}

void CTkControlBar::PreSubclassWindow() {
  CControlBar::PreSubclassWindow();
  // The same object may get a new window after an earlier one was closed, so the closing mark is
  // reset here.
  m_nBarFlags &= BYTE(~barClosing);
  if (!(m_nBarFlags & barNotDockable)) {
    CWnd* pParent = PermanentParent(this);
    // A parent that is neither a control bar nor a frame, such as a dialog, cannot dock the bar.
    // The bar then takes its bar style from the window style, which has to happen before the
    // tooltip test below.
    if (pParent && !pParent->IsKindOf(RUNTIME_CLASS(CControlBar)) && !pParent->IsFrameWnd()) {
      m_dwStyle = GetStyle() & CBRS_ALL;
      m_nBarFlags |= barNotDockable;
    }
  }
  if (m_dwStyle & CBRS_TOOLTIPS) EnableToolTips();
}

// ---- Docking-state queries ----

UINT CTkControlBar::GetDockBarId() const {
  CWnd* pHolder = m_pDockBar ? static_cast<CWnd*>(m_pDockBar) : PermanentParent(this);
  if (pHolder && pHolder->m_hWnd && ::IsWindow(pHolder->m_hWnd) && pHolder->IsKindOf(RUNTIME_CLASS(CDockBar)))
    return UINT(pHolder->GetDlgCtrlID());
  // Floating is the answer for anything not held by a live CDockBar, so this ID alone does not
  // prove that the bar floats; IsFloating checks more.
  return AFX_IDW_DOCKBAR_FLOAT;
}

bool CTkControlBar::IsDockedAtBottom() const {
  // Without a dock site the bar style decides, here and in the queries below. The masks agree with
  // each other: the bits of 0x8200 lie within the horizontal mask 0xAA00, and those of 0x1400 and
  // 0x4100 within the vertical mask 0x5500.
  return m_pDockSite ? GetDockBarId() == AFX_IDW_DOCKBAR_BOTTOM : (m_dwStyle & 0x8200) != 0;
}
bool CTkControlBar::IsDockedAtLeft() const {
  return m_pDockSite ? GetDockBarId() == AFX_IDW_DOCKBAR_LEFT : (m_dwStyle & 0x1400) != 0;
}
bool CTkControlBar::IsDockedAtRight() const {
  return m_pDockSite ? GetDockBarId() == AFX_IDW_DOCKBAR_RIGHT : (m_dwStyle & 0x4100) != 0;
}
bool CTkControlBar::IsDockedHorizontally() const {
  if (!m_pDockSite) return (m_dwStyle & 0xAA00) != 0;
  UINT nID = GetDockBarId();
  return nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
}
bool CTkControlBar::IsDockedVertically() const {
  if (!m_pDockSite) return (m_dwStyle & 0x5500) != 0;
  UINT nID = GetDockBarId();
  return nID == AFX_IDW_DOCKBAR_LEFT || nID == AFX_IDW_DOCKBAR_RIGHT;
}
// A bar without a dock site counts as docked, and IsFloating requires a site, so the two are never
// true together. A bar with a site outside the side dock bars and without a parent frame is
// neither.
bool CTkControlBar::IsDocked() const { return !m_pDockSite || TkIsFrameDockBarId(GetDockBarId()); }

bool CTkControlBar::IsFloating() const {
  return m_pDockSite && !TkIsFrameDockBarId(GetDockBarId()) && GetParentFrame() != nullptr;
}

CFrameWnd* CTkControlBar::GetDockingFrame() const {
  if (m_pDockSite) return m_pDockSite;
  CFrameWnd* pFrame = AsFrame(GetParentFrame());
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) pFrame = AsFrame(pFrame->GetParentFrame());
  return pFrame;
}

// Counts the visible bars in this bar's row, optionally only the fixed-size or only the resizable
// ones, and asks whether there is exactly one. In a row of visible A and B with no filter, the
// count reaches 2 and the result is false. With a filter, this bar itself may go uncounted.
bool CTkControlBar::IsAloneInRow(bool bFixedOnly, bool bResizableOnly) const {
  if (!m_pDockBar) return true;
  const CPtrArray& slots = m_pDockBar->m_arrBars;
  int nCount = 0;
  bool bSeen = false;
  for (INT_PTR i = 0; i < slots.GetSize(); ++i) {
    void* pSlot = slots[i];
    if (!pSlot) {
      // A null slot separates rows. Before this bar is found it starts the count anew; afterwards
      // it ends the row.
      if (bSeen) break;
      nCount = 0;
      continue;
    }
    if (CControlBar::IsPlaceHolder(pSlot)) continue;
    auto* pBar = static_cast<CControlBar*>(pSlot);
    if (pBar == this) bSeen = true;
    if (!pBar->IsVisible()) continue;
    bool bToolkit = pBar->IsKindOf(RUNTIME_CLASS(CTkControlBar));
    // Bars that are not of the toolkit count as fixed-size.
    bool bFixed = !bToolkit || static_cast<CTkControlBar*>(pBar)->IsFixedSizeBar();
    bool bCounts = (!bFixedOnly && !bResizableOnly) || (bFixedOnly && bFixed) || (bResizableOnly && bToolkit && !bFixed);
    if (!bCounts) continue;
    ++nCount;
    // The count alone is not enough to stop, because until this bar is found it may belong to an
    // earlier row.
    if (bSeen && nCount > 1) return false;
  }
  return nCount == 1;
}

// Compares the stored docked size with the minimum: the height for a vertically docked bar, the
// width for a horizontally docked one.
bool CTkControlBar::IsAtMinimumExtent() {
  if (IsDockedVertically() && GetMinHeight() == m_sizeVertDocked.cy) return true;
  return IsDockedHorizontally() && GetMinWidth() == m_sizeHorzDocked.cx;
}

bool CTkControlBar::IsSoleBarOfFloatingFrame() const {
  if (!m_pDockSite || !m_hWnd || !IsVisible() || IsFixedSizeBar()) return false;
  CWnd* pFrame = GetParentFrame();
  if (!pFrame || !pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) return false;
  bool bOther = false;
  ForEachBar([&](CTkControlBar* pBar) {
    // Fixed-size bars do not count as company; only another visible resizable bar in a toolkit
    // dock bar of the same floating frame makes the result false.
    if (bOther || pBar == this || !pBar->m_hWnd || pBar->IsFixedSizeBar()) return;
    if (pBar->m_pDockSite != m_pDockSite || !pBar->m_pDockBar) return;
    if (TkIsKindOfClassNamed(pBar, "CTkDynControlBar")) return;
    if (!pBar->IsVisible() || !TkIsKindOfClassNamed(pBar->m_pDockBar, "CTkDockBar")) return;
    if (pBar->GetParentFrame() == pFrame) bOther = true;
  });
  return !bOther;
}

// The layer has no in-place active documents: no bar is ever hidden for one.
bool CTkControlBar::IsOleInPlaceActive() const { return false; }

bool CTkControlBar::IsPrintPreviewWindow(CFrameWnd* pFrame) {
  CView* pView = pFrame ? pFrame->GetActiveView() : nullptr;
  return pView && pView->IsKindOf(RUNTIME_CLASS(CPreviewView));
}

bool CTkControlBar::IsFrameInHelpMode(CWnd* pWnd) {
  if (!pWnd || !pWnd->m_hWnd) return false;
  // Climbs through all parent frames, because a floating bar's own frame is a mini frame, whose
  // help flag is not considered.
  for (CWnd* p = pWnd->IsFrameWnd() ? pWnd : pWnd->GetParentFrame(); p; p = p->GetParentFrame()) {
    CFrameWnd* pFrame = AsFrame(p);
    if (pFrame && !pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) && pFrame->m_bHelpMode) return true;
  }
  return false;
}

CTkControlBar* CTkControlBar::GetDraggedBar() {
  const CTkDragState& previous = CTkDragState::Previous();
  return previous.IsIdle() ? nullptr : previous.m_pBar;
}

bool CTkControlBar::IsInPrintPreview() const {
  return !(m_nBarFlags & barNotDockable) && IsPrintPreviewWindow(m_pDockSite);
}

// ---- Sizes ----

int CTkControlBar::GetMinWidth() const {
  int n = m_rcLeadingSplitter.Width() + m_nNcExtentX;
  return (m_nBarFlags & barCaptionOnTop) ? std::max(n, 10) : n;
}

int CTkControlBar::GetMinHeight() const { return m_rcLeadingSplitter.Height() + m_nNcExtentY; }

// The docked sizes are raised in place, so later readers of the members see the raised value too.
// A floating bar returns its floating size unchanged.
CSize CTkControlBar::GetSizeForOrientation(bool bHorz) {
  if (IsFloating()) return m_sizeFloating;
  if (bHorz) {
    m_sizeHorzDocked.cy = std::max<int>(m_sizeHorzDocked.cy, GetMinWidth());
    return m_sizeHorzDocked;
  }
  m_sizeVertDocked.cx = std::max<int>(m_sizeVertDocked.cx, GetMinHeight());
  return m_sizeVertDocked;
}

CSize CTkControlBar::CalcFixedLayout(BOOL, BOOL bHorz) { return GetSizeForOrientation(bHorz != FALSE); }

bool CTkControlBar::QueryGripper(bool* pbCaptionOnTop, bool* pbHasCaption) const {
  // A resizable bar with a gripper shows its caption while docked (a floating one shows it in
  // its floating frame); in a horizontal row the caption goes to the side unless kept on top.
  // A fixed-size bar docked at a side of its frame shows a plain gripper there instead, the
  // handle it is dragged by.
  bool bHas = (m_dwStyle & CBRS_GRIPPER) && !IsFloating();
  if (bHas && IsFixedSizeBar()) bHas = m_pDockSite && m_pDockBar && TkIsFrameDockBarId(GetDockBarId());
  bool bOnTop = (m_nBarFlags & barCaptionOnTop) || !IsDockedHorizontally();
  // Either pointer may be null; the return value repeats the caption answer for callers that need
  // only that.
  if (pbCaptionOnTop) *pbCaptionOnTop = bOnTop;
  if (pbHasCaption) *pbHasCaption = bHas;
  return bHas;
}

// ---- Showing and layout ----

bool CTkControlBar::ShowIfAllowed() {
  // A bar that cannot dock is not shown from here; the call only reports whether its window has
  // the visible style.
  if (m_nBarFlags & barNotDockable) return (GetStyle() & WS_VISIBLE) != 0;
  if (IsVisible()) return true;
  if (m_nStateFlags & tempHide) return false;
  if (IsOleInPlaceActive() && (m_dwStyle & CBRS_HIDE_INPLACE)) return false;
  CFrameWnd* pFrame = GetDockingFrame();
  if (!pFrame) return false;
  // The final TRUE delays the showing, so the layout on the next line is what brings the bar onto
  // the screen.
  pFrame->ShowControlBar(this, TRUE, TRUE);
  if (CFrameWnd* pParent = AsFrame(GetParentFrame())) pParent->RecalcLayout(TRUE);
  CTkPopupMenuTracker::PumpWaitingMessages(false);
  // Pumping messages can run code that destroys the window, so the handle is tested again before
  // its style is read.
  return m_hWnd && ::IsWindow(m_hWnd) && (GetStyle() & WS_VISIBLE);
}

void CTkControlBar::RequestParentLayout() {
  if (!(m_nBarFlags & barInLayout) || (m_nBarFlags & barNotDockable)) return;
  CFrameWnd* pFrame = AsFrame(GetParentFrame());
  if (!pFrame || !pFrame->m_hWnd) return;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  // A minimised frame has no useful client area, so no layout is requested for it.
  if (::GetWindowPlacement(pFrame->m_hWnd, &wp) && wp.showCmd == SW_SHOWMINIMIZED) return;
  // A layout already under way must not be started again from inside itself.
  if (pFrame->m_bInRecalcLayout) return;
  // A floating fixed-size bar has its frame laid out at once. Other bars only set idle flags, so
  // several requests in a row lead to a single layout when the program is next idle.
  if (IsFixedSizeBar() && IsFloating())
    pFrame->RecalcLayout(TRUE);
  else
    pFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
}

// The paint manager hears of each change before the command manager. The default branch takes
// WM_SETTINGCHANGE, but also any other message passed in, so callers should forward only these
// kinds.
void TkForwardSettingChange(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOLORCHANGE:
      TkPaintManagerHolder().OnSysColorChange(pWnd);
      TkCommandManagerHolder().OnSysColorChange(pWnd);
      break;
    case WM_DISPLAYCHANGE:
      TkPaintManagerHolder().OnDisplayChange(pWnd, int(wParam), LOWORD(lParam), HIWORD(lParam));
      TkCommandManagerHolder().OnDisplayChange(pWnd, int(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_THEMECHANGED:
      TkPaintManagerHolder().OnThemeChanged(pWnd, wParam, lParam);
      TkCommandManagerHolder().OnThemeChanged(pWnd, wParam, lParam);
      break;
    default:
      TkPaintManagerHolder().OnSettingChange(pWnd, UINT(wParam), reinterpret_cast<LPCSTR>(lParam));
      TkCommandManagerHolder().OnSettingChange(pWnd, UINT(wParam), reinterpret_cast<LPCSTR>(lParam));
      break;
  }
}

void CTkControlBar::RecalcNonClient() {
  if (!m_hWnd || !IsVisible()) return;
  // Position, size and order stay as they are; SWP_FRAMECHANGED makes Windows work out the
  // non-client area again.
  SetWindowPos(nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

// Fits the bar's first child window to the given size, or to the client area if either value is
// negative. It applies only to bars marked with trackChildFills.
void CTkControlBar::RepositionChild(int cx, int cy, bool bRedraw) {
  if (!(m_nTrackFlags & trackChildFills) || !m_hWnd) return;
  if (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD)) {
    CRect rect(0, 0, cx, cy);
    if (cx < 0 || cy < 0) ::GetClientRect(m_hWnd, &rect);
    // A floating bar leaves a margin as wide as the system's frame on each side.
    if (IsFloating()) rect.DeflateRect(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
    ::MoveWindow(hChild, rect.left, rect.top, rect.Width(), rect.Height(), FALSE);
  }
  // The child was moved without repainting, so the bar and its children are redrawn together here.
  if (bRedraw) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_NOFRAME);
}

void CTkControlBar::FocusDockSite() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  CWnd* pTarget = (m_nBarFlags & barNotDockable) ? PermanentParent(this) : GetDockingFrame();
  if (!pTarget || !pTarget->m_hWnd) {
    SetFocus();
    return;
  }
  HWND hFocus = ::GetFocus();
  if (hFocus) {
    // Focus already inside the target is left alone, so the user does not lose the control being
    // typed in.
    if (hFocus == pTarget->m_hWnd || ::IsChild(pTarget->m_hWnd, hFocus)) return;
    // The focus also stays when the active window is related to this bar.
    if (AreWindowsRelated(m_hWnd, ::GetActiveWindow(), true, true, true)) return;
  }
  ::SetFocus(pTarget->m_hWnd);
}

// ---- Messages ----

BOOL CTkControlBar::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  CWnd* pStart = m_hWndOwner ? CWnd::FromHandlePermanent(m_hWndOwner) : PermanentParent(this);
  CWnd* pTop = GetTopLevelFrame();
  // In help mode neither the parent frames nor the bar's own input handling get the message.
  if (pTop && IsFrameInHelpMode(pTop)) return FALSE;
  if (!(m_nBarFlags & barNotDockable)) {
    // The message is offered to the owner and then to each parent frame in turn. The handle map
    // check stops the climb at an object that no longer stands for its window.
    for (CWnd* p = pStart; p && p->m_hWnd && ::IsWindow(p->m_hWnd) && CWnd::FromHandlePermanent(p->m_hWnd) == p;
         p = p->GetParentFrame()) {
      if (p->PreTranslateMessage(pMsg)) return TRUE;
    }
  }
  // The bar's own input handling comes last, so a shortcut claimed by a parent frame wins.
  return PreTranslateInput(pMsg);
}

INT_PTR CTkControlBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  if (IsPopupMenuTracking() || g_bTkToolBarMenuTracking) return -1;
  // The hit test updates the buttons' state bits, so it is not const, although this override has
  // to be.
  auto* self = const_cast<CTkControlBar*>(this);
  CPoint ptScreen = point;
  ::ClientToScreen(m_hWnd, &ptScreen);
  CTkBarNcAreaButton* pHit = nullptr;
  self->NcButtonsHitTest(ptScreen, &pHit);
  // Caption buttons go before the child bar, because they lie outside the client area that the
  // child fills.
  if (pHit) return pHit->OnToolHitTest(point, pTI);
  HWND hChild = m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr;
  CWnd* pChild = hChild ? CWnd::FromHandlePermanent(hChild) : nullptr;
  if (pChild && pChild->IsKindOf(RUNTIME_CLASS(CControlBar)))
    return static_cast<CControlBar*>(pChild)->OnToolHitTest(point, pTI);
  return -1;
}

// The bar's messages outside the mouse and the non-client area; `bHandled` false lets the
// framework bar see the message.
LRESULT CTkControlBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  bHandled = true;
  switch (message) {
    case WM_SIZE: {
      // While trackUpdating is set, size changes are swallowed and the child keeps its place.
      if (m_nTrackFlags & trackUpdating) return 0;
      RepositionChild(LOWORD(lParam), HIWORD(lParam), true);
      CWnd* pFrame = GetParentFrame();
      // In a mini frame the caption buttons are part of the frame, so a new size means placing
      // them again and repainting the frame's non-client area.
      if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) {
        LayoutNcButtons();
        pFrame->SendMessage(WM_NCPAINT);
      }
      return 0;
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE: {
      // The framework handles the change first, then the managers, and the new layout is requested
      // last so that it can use their updated values.
      LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      TkForwardSettingChange(this, message, wParam, lParam);
      RequestParentLayout();
      return result;
    }
    case WM_DISPLAYCHANGE: {
      LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      TkForwardSettingChange(this, message, wParam, lParam);
      return result;
    }
    case WM_CANCELMODE:
      // Each stop call is made only for the operation that is running. After all of them, bHandled
      // is set to false so that the framework bar can cancel its own state too.
      if (m_nTrackFlags & trackRowResize) StopRowResize(true);
      if (m_nTrackFlags & trackInRowResize) StopInRowResize(true);
      if (m_nTrackFlags & trackDrag) StopDrag(true);
      CancelPopupMenuTracking();
      CWnd::CancelToolTips();
      if (m_nNcState & ncOverButton) {
        m_nNcState &= BYTE(~ncOverButton);
        PostMessage(WM_NCPAINT);
      }
      bHandled = false;
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture ends both kinds of resizing, but unlike WM_CANCELMODE it leaves a drag
      // alone.
      if (m_nTrackFlags & trackRowResize) StopRowResize(true);
      if (m_nTrackFlags & trackInRowResize) StopInRowResize(true);
      bHandled = false;
      return 0;
    case WM_SIZEPARENT:
      // Before the bar takes part in the layout it answers zero and leaves the parent's free
      // rectangle untouched.
      if (m_nBarFlags & barInLayout) return OnSizeParent(wParam, lParam);
      return 0;
    case WM_HELPHITTEST: {
      if (::GetCapture() == m_hWnd) SendMessage(WM_CANCELMODE);
      // The casts to short keep the sign, so points left of or above the origin stay negative.
      int v = HelpHitTest(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam))));
      if (v == -3) return 0;
      if (v == -2) return -1;
      if (v == -1) return OnHelpHitTest(wParam, lParam);
      // An ordinary ID is raised by 0x10000, so 0x64 becomes 0x10064; the negative codes were
      // dealt with above.
      return LRESULT(v) + 0x10000;
    }
    case WM_INITIALUPDATE:
      SendMessage(WM_IDLEUPDATECMDUI, TRUE);
      return 0;
  }
  // The mouse handler may clear bHandled, and only then does the non-client handler get its turn
  // and decide the final value.
  LRESULT result = OnMouseMessage(message, wParam, lParam, bHandled);
  if (bHandled) return result;
  return OnNcMessage(message, wParam, lParam, bHandled);
}

// ---- Painting ----

void CTkControlBar::DoPaint(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty() || !pDC->RectVisible(&rc)) return;
  // The clip has to be set on the target DC before the memory DC is made from it, so that drawing
  // the background does not paint over child windows.
  ExcludeChildrenFromClip(pDC, this);
  CTkMemoryDC dc(pDC, &rc, CTkMemoryDC::useBitmap | CTkMemoryDC::fillBackground);
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  // If the memory DC could not be created, the bar is painted straight to the target, without
  // buffering.
  pm->PaintControlBarClientArea(dc.m_hDC ? static_cast<CDC&>(dc) : *pDC, rc, this, 0);
  pm->ReleaseCachedDCs(this, 0);
  dc.Release(true);
}
