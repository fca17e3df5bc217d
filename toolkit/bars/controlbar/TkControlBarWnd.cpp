// The window side of CTkControlBar: creation, its window procedure, the default caption buttons,
// and the set-up of a frame for toolkit docking.
#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandManager.h"

// Each dock bar ID is paired with its alignment and with a border on the edge facing the frame's
// interior: the top bar draws its border at the bottom, the left bar at the right.
const TkDockSide g_tkDockSideStyles[4] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
};

// An ID outside the table yields 0, which makes ReplaceFrameDockBar refuse it, because no
// alignment bit can match.
DWORD TkDockSideStyle(UINT nDockBarID) {
  for (const auto& side : g_tkDockSideStyles)
    if (side.nDockBarID == nDockBarID) return side.dwStyle;
  return 0;
}

// A null name means the caption is looked up, first in the command manager and then in the string
// table; an empty string counts as a given name and stops the lookup. IDs 0 and -1 are never
// looked up.
BOOL CTkControlBar::Create(LPCSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle) {
  if (!RegisterBarClass()) return FALSE;
  m_dwStyle = dwStyle & CBRS_ALL;
  CString text = lpszWindowName ? lpszWindowName : "";
  if (!lpszWindowName && nID != 0 && nID != UINT(-1)) {
    LPCSTR profile = pParentWnd ? TkCmdManager()->GetProfileNameOfWnd(pParentWnd->GetSafeHwnd()) : nullptr;
    CTkCommandItem* cmd = profile ? TkCmdManager()->GetCommand(profile, nID) : nullptr;
    if (cmd) {
      text = cmd->GetMenuTextOrFallback();
      text.Remove('&');
    } else if (!text.LoadString(nID)) {
      text.Empty();
    }
  }
  // Only the part before the first line feed becomes the caption, whichever source supplied it:
  // "Standard\nShow the bar" gives "Standard".
  int nLineFeed = text.Find('\n');
  if (nLineFeed >= 0) text = text.Left(nLineFeed);
  // The mask removes the low word, which carries CBRS bits, and 0x00400000, which CBRS_GRIPPER
  // shares with WS_DLGFRAME. A caller passing WS_CAPTION (0x00C00000) therefore keeps only
  // WS_BORDER (0x00800000).
  DWORD dwWndStyle = (dwStyle & 0xFFBF0000) | WS_CLIPCHILDREN;
  LPCSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                         ToolkitAutoPtrGet()->GetSysBrush(COLOR_BTNFACE));
  return CWnd::Create(lpszClass, text, dwWndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

void CTkControlBar::CreateNcButtons() {
  // A filled list is left alone, so repeated calls add no second pair.
  if (!m_ncButtons.empty()) return;
  m_ncButtons.push_back(new CTkBarNcAreaButtonClose(this));
  m_ncButtons.push_back(new CTkBarNcAreaButtonMenu(this));
}

void CTkControlBar::DeleteNcButtons() {
  std::vector<CTkBarNcAreaButton*> buttons;
  // The member list is emptied before the first Destroy, so code that runs during destruction
  // finds no half-destroyed button in it.
  buttons.swap(m_ncButtons);
  for (CTkBarNcAreaButton* pButton : buttons) pButton->Destroy();
}

// A case that breaks goes on to the base procedure at the end; one that needs the base's work done
// first calls it itself and returns that result. OnMessage sees only messages without a case here.
LRESULT CTkControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (!(m_nBarFlags & barNotDockable) && !IsFixedSizeBar()) {
        CWnd* pFrame = GetParentFrame();
        // A bar created inside a floating mini frame sets up docking on the frame that owns the
        // mini frame.
        if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) pFrame = pFrame->GetParentFrame();
        if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
          EnableFrameDocking(static_cast<CFrameWnd*>(pFrame), CBRS_ALIGN_ANY, true);
      }
      break;
    case WM_DESTROY:
      m_nBarFlags |= barClosing;
      break;
    case WM_SETFOCUS: {
      LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      // A bar squeezed to its least extent opens up in its row when it takes the focus.
      if (IsAtMinimumExtent()) ExpandInRow();
      if (!IsFixedSizeBar()) {
        // Focus moves on to the first child window; without one it stays on the bar.
        if (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD)) ::SetFocus(hChild);
      }
      return result;
    }
    case WM_CLOSE:
      // Returning without the base call keeps the default handling from destroying the window; the
      // bar is only marked.
      m_nBarFlags |= barClosing;
      return 0;
    case WM_ERASEBKGND:
      // Answering 1 reports the background as erased. With the flag set, the children are clipped
      // out first, so the base erases only the area around them.
      if (!(m_nBarFlags & barEraseAroundChildren)) return 1;
      ExcludeChildrenFromClip(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), this);
      break;
    case WM_WINDOWPOSCHANGING:
      // Forces a new non-client calculation even when the size stays the same.
      if (m_pDockBar || (m_nBarFlags & barNotDockable)) reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_FRAMECHANGED;
      break;
    case WM_WINDOWPOSCHANGED: {
      LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      if (m_pDockBar || (m_nBarFlags & barNotDockable)) {
        // A change made with SWP_NOSENDCHANGING skips the case above, so the flag can be missing
        // here and the non-client area is then recalculated explicitly.
        if (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_FRAMECHANGED)
          LayoutNcButtons();
        else
          RecalcNonClient();
        // Bars that move live paint their own background: repaint them and their dock bar now.
        if ((DocksWhileDragging() || IsRowResizeLive() || IsInRowResizeLive()) && IsVisible() &&
            ToolkitAutoPtrGet()->IsBarBackgroundPainted(this, 0)) {
          SendMessage(WM_NCPAINT);
          RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
          if (m_pDockBar && m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockBar))) {
            m_pDockBar->Invalidate();
            // Only the bar being dragged makes the dock bar repaint at once; otherwise the
            // invalidated area waits for its next WM_PAINT.
            if (GetDraggedBar() == this) m_pDockBar->UpdateWindow();
          }
        }
      }
      if (reinterpret_cast<WINDOWPOS*>(lParam)->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) OnVisibilityChanged();
      return result;
    }
    case WM_SHOWWINDOW: {
      LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      if (lParam == 0) OnVisibilityChanged();  // not a parent being shown or hidden
      return result;
    }
    case WM_NCDESTROY:
      m_nBarFlags |= barClosing;
      // Must precede the base call, whose WM_NCDESTROY handling ends in PostNcDestroy, where an
      // auto-deleting bar frees itself.
      DeleteNcButtons();
      break;
    default: {
      bool bHandled = false;
      LRESULT result = OnMessage(message, wParam, lParam, bHandled);
      if (bHandled) return result;
      break;
    }
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}

bool EnableFrameDocking(CFrameWnd* pFrame, DWORD dwDockStyle, bool bToolkitFloatingFrames) {
  if (!pFrame || !pFrame->GetSafeHwnd()) return false;
  pFrame->EnableDocking(dwDockStyle);
  for (const auto& side : g_tkDockSideStyles)
    if (!ReplaceFrameDockBar(side.nDockBarID, dwDockStyle, pFrame)) return false;
  // Has to follow EnableDocking, which sets this member to MFC's own mini frame class.
  if (bToolkitFloatingFrames) pFrame->m_pFloatingFrameClass = RUNTIME_CLASS(CTkMiniDockFrameWnd);
  return true;
}

bool ReplaceFrameDockBar(UINT nDockBarID, DWORD dwDockStyle, CFrameWnd* pFrame) {
  DWORD dwSideStyle = TkDockSideStyle(nDockBarID);
  if ((dwSideStyle & dwDockStyle & CBRS_ALIGN_ANY) == 0 || !pFrame) return false;
  CControlBar* pOld = TkFindDockBar(pFrame, nDockBarID);
  // A toolkit dock bar already in place is kept along with its docked bars, so each new bar can
  // ask for docking again.
  if (pOld && pOld->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar))) return true;
  if (pOld) {
    pFrame->RemoveControlBar(pOld);
    pOld->m_pDockSite = nullptr;
    // Read before DestroyWindow, since an auto-deleting bar is gone once that call returns.
    const bool bSelfDeleting = pOld->m_bAutoDelete;
    pOld->DestroyWindow();
    if (!bSelfDeleting) delete pOld;
  }
  auto* pNew = new CTkDockOuterBar;
  if (!pNew->Create(pFrame, dwSideStyle | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, nDockBarID)) {
    delete pNew;
    return false;
  }
  // Set only after Create succeeds; otherwise a failed creation could free the object by itself
  // and the delete above would free it twice.
  pNew->m_bAutoDelete = TRUE;
  return true;
}
