// CControlBar: styles, borders and gripper, delayed showing, its share of the frame's
// layout, idle updates and the start of a drag.
#include "platform/afx/frames/ControlBar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/afx/wnd/DC.h"
#include "platform/afx/frames/DockBar.h"
#include "platform/afx/frames/DockContext.h"
#include "platform/afx/frames/DockState.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/app/WinApp.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

namespace {

// The gripper: a raised line with room around it.
constexpr int kCxGripper = 3;
// With the room on either side the gripper takes 2 + 3 + 2 = 7 pixels along the bar.
// CalcInsideRect reserves that sum and DrawGripper draws the middle 3, so both must go on using
// these constants.
constexpr int kCyGripper = 3;
constexpr int kCxBorderGripper = 2;
constexpr int kCyBorderGripper = 2;

int CxBorder() { return ::GetSystemMetrics(SM_CXBORDER); }
int CyBorder() { return ::GetSystemMetrics(SM_CYBORDER); }

// A rectangle of any orientation (FillSolidRect wants a positive extent).
void FillEdge(CDC* pDC, int x, int y, int cx, int cy, COLORREF clr) {
  // The origin moves before the extent changes sign, so a negative extent means "ending at x".
  // With x = 100 and cx = -1 the fill covers pixel 99 alone, which lets DrawBorders name a right
  // or bottom edge by its exclusive coordinate.
  if (cx < 0) x += cx, cx = -cx;
  if (cy < 0) y += cy, cy = -cy;
  pDC->FillSolidRect(x, y, cx, cy, clr);
}

}  // namespace

// The stored handle is tried first but only while it still names a window, since nothing here
// clears it when that window goes. After it come the CWnd owner and then the parent, so the result
// is null only if all three fail.
CWnd* CControlBar::GetBarOwner() const {
  if (m_hWndOwner != nullptr && ::IsWindow(m_hWndOwner)) return CWnd::FromHandle(m_hWndOwner);
  if (CWnd* pOwner = GetOwner()) return pOwner;
  return GetParent();
}

LPCSTR AfxControlBarClass() {
  // The initializer of a local static runs once, so the class is registered on the first call and
  // later calls just return the name.
  static LPCSTR name = [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // Windows takes a system colour index plus one in place of a class brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = AFX_WNDCONTROLBAR;
    AfxRegisterClass(&wc);
    return AFX_WNDCONTROLBAR;
  }();
  return name;
}

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
  ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_cxLeftBorder(6),
      m_cxRightBorder(6),
      m_cyTopBorder(1),
      m_cyBottomBorder(1),
      m_cxDefaultGap(2),
      m_nMRUWidth(32767),
      m_sizeDefault(0, 0) {}

// The window goes first, while the members its messages use still exist. OnDestroy normally clears
// m_pDockSite on that path, so the removal below serves a bar that still has a site afterwards.
CControlBar::~CControlBar() {
  DestroyWindow();  // before the members go
  if (m_pDockSite != nullptr) m_pDockSite->RemoveControlBar(this);
  CDockContext* pDockContext = m_pDockContext;
  // The member is cleared before the delete, so code reached from the context's destructor finds
  // no context on the bar.
  m_pDockContext = nullptr;
  delete pDockContext;
  std::free(m_pData);
  m_pData = nullptr;
}

// Replaces the storage rather than extending it: old contents are not copied, and the new elements
// are zeroed. The old block is freed only once the new one exists, so a FALSE return leaves
// m_pData and m_nCount as they were. A count of 0 succeeds and leaves a null pointer.
BOOL CControlBar::AllocElements(int nElements, int cbElement) {
  if (nElements < 0 || cbElement <= 0) return FALSE;
  void* pData = nullptr;
  if (nElements > 0) {
    pData = std::calloc(static_cast<size_t>(nElements), static_cast<size_t>(cbElement));
    if (pData == nullptr) return FALSE;
  }
  std::free(m_pData);
  m_pData = pData;
  m_nCount = nElements;
  return TRUE;
}

// The value replaces the whole style, so a caller changing one bit must start from GetBarStyle().
// It is stored before the hook runs, so OnBarStyleChange already reads the new style in m_dwStyle.
// An equal style does not call the hook.
void CControlBar::SetBarStyle(DWORD dwStyle) {
  if (m_dwStyle != dwStyle) {
    DWORD dwOldStyle = m_dwStyle;
    m_dwStyle = dwStyle;
    OnBarStyleChange(dwOldStyle, dwStyle);
  }
}

void CControlBar::OnBarStyleChange(DWORD, DWORD) {}

// A null rectangle leaves the borders unchanged.
void CControlBar::SetBorders(LPCRECT lpRect) {
  if (lpRect != nullptr) SetBorders(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

// Negative widths become 0, so the borders can only shrink the inside rectangle. Only the members
// change here; no layout or repaint is started.
void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
  m_cxLeftBorder = std::max(cxLeft, 0);
  m_cyTopBorder = std::max(cyTop, 0);
  m_cxRightBorder = std::max(cxRight, 0);
  m_cyBottomBorder = std::max(cyBottom, 0);
}

// The four fields are separate border widths, not corners. The constructor's values come back as
// (6, 1, 6, 1), whose Width() of 0 means nothing.
CRect CControlBar::GetBorders() const {
  return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder);
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  CWnd* pFrame = GetParentFrame();
  if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(pFrame);
  return m_pDockSite;
}

// A dock bar answers from its own flag, another bar from the dock bar that holds it, and a bar
// without one is not floating. The cast requires that IsDockBar() return TRUE only for CDockBar
// objects.
BOOL CControlBar::IsFloating() const {
  if (IsDockBar()) return static_cast<const CDockBar*>(this)->m_bFloating;
  return m_pDockBar != nullptr && m_pDockBar->m_bFloating;
}

// 32767 stands for "as long as there is room": a stretched horizontal bar asks for (32767, 0), and
// OnSizeParent cuts that to the free rectangle.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  return CSize(bStretch && bHorz ? 32767 : 0, bStretch && !bHorz ? 32767 : 0);
}

// The length is ignored here and only the stretch and orientation bits are passed on, so a bar
// that can wrap to a given width must override this.
CSize CControlBar::CalcDynamicLayout(int, DWORD nMode) {
  return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
  // Only sides and CBRS_FLOAT_MULTI mean anything here.
  m_dwDockStyle = dwDockStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
  if (m_pDockContext != nullptr && m_pDockContext->m_pDockSite != m_pDockSite) {
    // The bar's window was made again in another frame: the old context is stale.
    delete m_pDockContext;
    m_pDockContext = nullptr;
  }
  // A bar without a dock site gets no context, and then neither a press nor a double click can
  // move it. OnCreate sets the site, so call this after the window has been created in a frame.
  if (m_pDockContext == nullptr && m_pDockSite != nullptr) m_pDockContext = new CDockContext(this);
  // The bar stays owned by the frame it was made in, wherever it floats.
  if (m_hWndOwner == nullptr && m_hWnd != nullptr) m_hWndOwner = ::GetParent(m_hWnd);
}

// ---- Showing and hiding at the next layout ----

void CControlBar::DelayShow(BOOL bShow) {
  // Both requests are dropped first, so the last call wins. Asking a visible bar to hide and then
  // to show leaves no flag at all, because it is already as wanted.
  m_nStateFlags &= ~(delayHide | delayShow);
  if (bShow && (GetStyle() & WS_VISIBLE) == 0)
    m_nStateFlags |= delayShow;
  else if (!bShow && (GetStyle() & WS_VISIBLE) != 0)
    m_nStateFlags |= delayHide;
}

// A pending hide outweighs WS_VISIBLE, and a pending show counts before the window has the style.
// The answer is the state after the next layout, not what is on screen.
BOOL CControlBar::IsVisible() const {
  if (m_nStateFlags & delayHide) return FALSE;
  return (m_nStateFlags & delayShow) || (GetStyle() & WS_VISIBLE) != 0;
}

// Returns the alignment and border bits together with WS_VISIBLE as it will be once the request is
// carried out. OnSizeParent lays out by this value, so a bar about to appear gets its space and
// one about to hide gives it up.
DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) {
  DWORD dwStyle = (m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | (GetStyle() & WS_VISIBLE);
  if (m_nStateFlags & (delayHide | delayShow)) {
    UINT swpFlags = 0;
    if (m_nStateFlags & delayHide) {
      if (dwStyle & WS_VISIBLE) swpFlags = SWP_HIDEWINDOW;
    } else if ((dwStyle & WS_VISIBLE) == 0) {
      swpFlags = SWP_SHOWWINDOW;
    }
    if (swpFlags != 0) {
      // The flip is right both ways, because swpFlags is set only when the present visibility is
      // the opposite of the one asked for.
      dwStyle ^= WS_VISIBLE;  // lay out as it will be
      // Without hDWP the frame is only measuring. The window and the flags stay untouched so that
      // the pass that moves windows still finds the request.
      if (lpLayout->hDWP != nullptr) {
        m_nStateFlags &= ~(delayShow | delayHide);
        SetWindowPos(nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    } else {
      m_nStateFlags &= ~(delayShow | delayHide);  // already as asked
    }
  }
  return dwStyle;
}

// ---- Layout ----

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  // The structure is both input and output: each bar cuts its strip from lpLayout->rect and leaves
  // the rest to the next, so the order in which bars get the message decides which lies outermost.
  // From (0, 0, 800, 600) a top bar wanting (32767, 28) is cut to 800 wide, placed at (0, 0, 800,
  // 28), and leaves a rectangle whose top is 28.
  auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  DWORD dwStyle = RecalcDelayShow(lpLayout);
  if ((dwStyle & WS_VISIBLE) && (dwStyle & CBRS_ALIGN_ANY) != 0) {
    CRect rect(lpLayout->rect);
    CSize sizeAvail = rect.Size();
    DWORD dwMode = lpLayout->bStretch ? LM_STRETCH : 0;
    // A dynamic bar that floats is measured as horizontal at its last used width, whatever side
    // its alignment bits name.
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING))
      dwMode |= LM_HORZ | LM_MRUWIDTH;
    else if (dwStyle & CBRS_ORIENT_HORZ)
      dwMode |= LM_HORZ | LM_HORZDOCK;
    else
      dwMode |= LM_VERTDOCK;
    CSize size = CalcDynamicLayout(-1, dwMode);
    // The wish is limited to the free space, so the subtraction below cannot turn the rectangle
    // inside out.
    size.cx = std::min(size.cx, sizeAvail.cx);
    size.cy = std::min(size.cy, sizeAvail.cy);
    if (dwStyle & CBRS_ORIENT_HORZ) {
      // Horizontal bars stack, so their heights add up while the width is that of the widest. The
      // vertical branch does the same with the axes exchanged.
      lpLayout->sizeTotal.cy += size.cy;
      lpLayout->sizeTotal.cx = std::max(lpLayout->sizeTotal.cx, size.cx);
      if (dwStyle & CBRS_ALIGN_TOP) {
        lpLayout->rect.top += size.cy;
      } else if (dwStyle & CBRS_ALIGN_BOTTOM) {
        // The local rect starts at the top left of the free space, which already suits a top bar.
        // A bottom bar's start must be moved: with 572 free pixels from 28 to 600 and a height of
        // 20, it begins at 580.
        rect.top = rect.bottom - size.cy;
        lpLayout->rect.bottom -= size.cy;
      }
    } else if (dwStyle & CBRS_ORIENT_VERT) {
      lpLayout->sizeTotal.cx += size.cx;
      lpLayout->sizeTotal.cy = std::max(lpLayout->sizeTotal.cy, size.cy);
      if (dwStyle & CBRS_ALIGN_LEFT) {
        lpLayout->rect.left += size.cx;
      } else if (dwStyle & CBRS_ALIGN_RIGHT) {
        rect.left = rect.right - size.cx;
        lpLayout->rect.right -= size.cx;
      }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    // The totals and the free rectangle are updated even when hDWP is null; only the move of the
    // window is left out.
    if (lpLayout->hDWP != nullptr) AfxRepositionWindow(lpLayout, m_hWnd, &rect);
  }
  return 0;
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
  DWORD dwStyle = m_dwStyle;
  // Two border widths are taken for each side present, with or without CBRS_BORDER_3D. DrawBorders
  // shrinks its rectangle by the same amount, and the two must agree or items would overlap the
  // lines.
  const int cxBorder2 = 2 * CxBorder(), cyBorder2 = 2 * CyBorder();
  if (dwStyle & CBRS_BORDER_LEFT) rect.left += cxBorder2;
  if (dwStyle & CBRS_BORDER_TOP) rect.top += cyBorder2;
  if (dwStyle & CBRS_BORDER_RIGHT) rect.right -= cxBorder2;
  if (dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= cyBorder2;
  // Both bits are compared at once: the gripper must be set and the floating bit clear.
  const bool gripper = (m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) == CBRS_GRIPPER;
  if (bHorz) {
    // With the constructor's borders and a gripper, the left side moves in by 6 + 7 = 13 pixels,
    // besides any drawn edge.
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
    if (gripper) rect.left += kCxBorderGripper + kCxGripper + kCxBorderGripper;
  } else {
    // The border members are named for a horizontal bar. On a vertical one they turn with it: the
    // top border becomes the left margin and the left border the top margin, where the gripper
    // also lies.
    rect.left += m_cyTopBorder;
    rect.top += m_cxLeftBorder;
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder;
    if (gripper) rect.top += kCyBorderGripper + kCyGripper + kCyBorderGripper;
  }
}

// ---- Painting ----

void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
  DWORD dwStyle = m_dwStyle;
  if (!(dwStyle & CBRS_BORDER_ANY)) return;
  const int cx = CxBorder(), cy = CyBorder();
  // rect1 places the dark right and bottom lines; rect2 shortens the left and right lines so that
  // they do not paint over the top and bottom ones.
  CRect rect1 = rect, rect2 = rect;
  COLORREF clr = ::GetSysColor(COLOR_BTNSHADOW);
  // The dark line one pixel in from a 3-D edge, with the light one outside it.
  if (dwStyle & CBRS_BORDER_3D) {
    // Only right and bottom move in. With a right edge of 100 and a border of 1, the dark line is
    // pixel 98 and the light one 99. At the left and top the dark line is at 0 and the light one
    // at 1.
    rect1.right -= cx;
    rect1.bottom -= cy;
  }
  if (dwStyle & CBRS_BORDER_TOP) rect2.top += 2 * cy;
  if (dwStyle & CBRS_BORDER_BOTTOM) rect2.bottom -= 2 * cy;
  if (dwStyle & CBRS_BORDER_LEFT) FillEdge(pDC, 0, rect2.top, cx, rect2.Height(), clr);
  if (dwStyle & CBRS_BORDER_TOP) FillEdge(pDC, 0, 0, rect.right, cy, clr);
  if (dwStyle & CBRS_BORDER_RIGHT) FillEdge(pDC, rect1.right, rect2.top, -cx, rect2.Height(), clr);
  if (dwStyle & CBRS_BORDER_BOTTOM) FillEdge(pDC, 0, rect1.bottom, rect.right, -cy, clr);
  if (dwStyle & CBRS_BORDER_3D) {
    clr = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (dwStyle & CBRS_BORDER_LEFT) FillEdge(pDC, 1, rect2.top, cx, rect2.Height(), clr);
    if (dwStyle & CBRS_BORDER_TOP) FillEdge(pDC, 0, 1, rect.right, cy, clr);
    if (dwStyle & CBRS_BORDER_RIGHT) FillEdge(pDC, rect.right, rect2.top, -cx, rect2.Height(), clr);
    if (dwStyle & CBRS_BORDER_BOTTOM) FillEdge(pDC, 0, rect.bottom, rect.right, -cy, clr);
  }
  // The caller's rectangle shrinks to what lies inside the edges, and DrawGripper relies on that
  // when it is called next with the same rectangle.
  if (dwStyle & CBRS_BORDER_LEFT) rect.left += 2 * cx;
  if (dwStyle & CBRS_BORDER_TOP) rect.top += 2 * cy;
  if (dwStyle & CBRS_BORDER_RIGHT) rect.right -= 2 * cx;
  if (dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= 2 * cy;
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect) {
  // Only a docked bar shows its gripper; a floating one is moved by its frame's caption.
  if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER) return;
  // Highlight is passed for the top and left and shadow for the bottom and right, which makes the
  // gripper look raised.
  const COLORREF hilite = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  if (m_dwStyle & CBRS_ORIENT_HORZ)
    pDC->Draw3dRect(rect.left + kCxBorderGripper, rect.top + m_cyTopBorder, kCxGripper,
                    rect.Height() - m_cyTopBorder - m_cyBottomBorder, hilite, shadow);
  else
    pDC->Draw3dRect(rect.left + m_cyTopBorder, rect.top + kCyBorderGripper,
                    rect.Width() - m_cyTopBorder - m_cyBottomBorder, kCyGripper, hilite, shadow);
}

void CControlBar::DoPaint(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  // The order matters: DrawBorders reduces rect, and the gripper is then placed within the
  // remainder.
  DrawBorders(pDC, rect);
  DrawGripper(pDC, rect);
}

// The borders and the gripper of a bar that keeps them outside its client area (tool bars,
// dock bars), drawn in window coordinates on the button face.
void AfxPaintBarNonClient(CControlBar* pBar) {
  // A window DC covers the frame as well as the client area and has its origin at the window's
  // corner, so the screen rectangles must be shifted to it.
  CWindowDC dc(pBar);
  CRect rectClient;
  pBar->GetClientRect(&rectClient);
  pBar->ClientToScreen(&rectClient);
  CRect rectWindow;
  pBar->GetWindowRect(&rectWindow);
  // The client rectangle is shifted while rectWindow still holds its screen position; the next
  // line resets that to zero. A window at (200, 100) with its client area at (203, 102) gives a
  // client corner of (3, 2).
  rectClient.OffsetRect(-rectWindow.left, -rectWindow.top);
  rectWindow.OffsetRect(-rectWindow.left, -rectWindow.top);
  // The client area is clipped out before the fill, so the background does not wipe what the bar
  // has painted there.
  dc.ExcludeClipRect(&rectClient);
  dc.FillSolidRect(&rectWindow, ::GetSysColor(COLOR_BTNFACE));
  pBar->DrawBorders(&dc, rectWindow);
  pBar->DrawGripper(&dc, rectWindow);
}

void CControlBar::EraseNonClient() {
  // The borders of a bar that keeps them outside its client area (a dock bar).
  RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
}

void CControlBar::OnPaint() {
  // The paint DC is made even for a bar that counts as hidden: it validates the update region,
  // without which Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (IsVisible()) DoPaint(&dc);
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
  // TRUE tells Windows that the background is done, so the class brush is not used as well.
  return TRUE;
}

// ---- Creation and destruction ----

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  cs.style |= WS_CLIPSIBLINGS;  // bars overlap their neighbours while they move
  // The flat look: the standard sides get a single etched border unless the bar asked for
  // 3-D borders itself.
  if ((m_dwStyle & CBRS_BORDER_3D) == 0) {
    DWORD dwNewStyle = 0;
    // Only the exact standard combinations match; a bar with another mix of borders keeps it.
    // CBRS_TOP, 0x2800, becomes 0x2280: aligned to the top, with a top border and the 3-D bit in
    // place of the bottom border.
    switch (m_dwStyle & (CBRS_BORDER_ANY | CBRS_ALIGN_ANY)) {
      case CBRS_LEFT:
      case CBRS_RIGHT:
        dwNewStyle = CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM;
        break;
      case CBRS_TOP:
        dwNewStyle = CBRS_BORDER_TOP;
        break;
      case CBRS_BOTTOM:
        dwNewStyle = CBRS_BORDER_BOTTOM;
        break;
    }
    if (dwNewStyle != 0) {
      m_dwStyle &= ~CBRS_BORDER_ANY;
      m_dwStyle |= dwNewStyle | CBRS_BORDER_3D;
    }
  }
  return TRUE;
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // A bar made in a frame docks there for good: the frame lists it.
  CWnd* pParent = GetParent();
  // Under any other kind of parent, such as a dialog, the bar has no dock site and is not listed.
  // The test also makes the cast below valid.
  if (pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    m_pDockSite = static_cast<CFrameWnd*>(pParent);
    m_pDockSite->AddControlBar(this);
  }
  return 0;
}

void CControlBar::OnDestroy() {
  // Leave the dock bar's slots so that its layout never meets a dead bar.
  if (m_pDockBar != nullptr && !IsDockBar()) {
    int nPos = m_pDockBar->FindBar(this);
    // Slot 0 is left alone, which also keeps the index nPos - 1 below within the array.
    if (nPos > 0) {
      m_pDockBar->m_arrBars.RemoveAt(nPos);
      // Null entries separate the rows. Removing A from [null, A, null, B, null] leaves two nulls
      // side by side, an empty row, so one goes too and [null, B, null] remains.
      if (nPos < m_pDockBar->m_arrBars.GetSize() && m_pDockBar->m_arrBars[nPos - 1] == nullptr &&
          m_pDockBar->m_arrBars[nPos] == nullptr)
        m_pDockBar->m_arrBars.RemoveAt(nPos);
    }
    m_pDockBar = nullptr;
  }
  if (m_pDockSite != nullptr) {
    // The frame forgets the bar here, and the cleared pointer keeps the destructor from removing
    // it a second time.
    m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
  }
  CWnd::OnDestroy();
}

BOOL CControlBar::DestroyWindow() {
  // A bar alone in a floating frame goes with its frame.
  if (m_hWnd != nullptr && IsFloating() && !IsDockBar() && m_pDockBar != nullptr &&
      m_pDockBar->GetDockedCount() == 1) {
    // The comparison with the dock site keeps this from destroying the main frame. When the
    // floating frame is destroyed, Windows destroys its child windows, the bar among them.
    if (CFrameWnd* pFrame = GetDockingFrame(); pFrame != nullptr && pFrame != m_pDockSite)
      return pFrame->DestroyWindow();
  }
  return CWnd::DestroyWindow();
}

void CControlBar::PostNcDestroy() {
  // With this flag set the object must have been made with new, and no code may touch it once its
  // window is gone.
  if (m_bAutoDelete) delete this;
}

BOOL CControlBar::PreTranslateMessage(MSG* pMsg) {
  // The bar's own handling comes first; the owner sees only what is left. Excluding the bar itself
  // as owner below prevents endless recursion.
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // The owner frame (not a floating mini frame) translates accelerators for the bar.
  CWnd* pOwner = GetBarOwner();
  if (pOwner != nullptr && pOwner->m_hWnd != nullptr && pOwner != this &&
      pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    return pOwner->PreTranslateMessage(pMsg);
  return FALSE;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
      LRESULT lResult = 0;
      // The bar's message map gets the first try, so a derived bar can handle its own controls.
      // Only an unhandled message goes to the owner, whose result is returned to the sender;
      // without a separate owner the default processing applies.
      if (OnWndMsg(message, wParam, lParam, &lResult)) return lResult;
      CWnd* pOwner = GetBarOwner();
      if (pOwner != nullptr && pOwner != this) return pOwner->SendMessage(message, wParam, lParam);
      return CWnd::WindowProc(message, wParam, lParam);
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CControlBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) {
  CWnd::OnWindowPosChanging(lpWndPos);
  // A bar whose size changes repaints its borders in full.
  if (!(lpWndPos->flags & SWP_NOSIZE)) Invalidate();
}

// ---- Input ----

INT_PTR CControlBar::OnToolHitTest(CPoint, tagTOOLINFO*) const { return -1; }

void CControlBar::OnLButtonDown(UINT nFlags, CPoint pt) {
  // A press on the bar's empty space drags it.
  if (m_pDockBar != nullptr && m_pDockContext != nullptr && OnToolHitTest(pt, nullptr) == -1) {
    // The hit test above needs client coordinates and the drag takes screen ones. Converting only
    // in this branch leaves the point in client coordinates for the base class.
    ClientToScreen(&pt);
    m_pDockContext->StartDrag(pt);
  } else {
    CWnd::OnLButtonDown(nFlags, pt);
  }
}

void CControlBar::OnLButtonDblClk(UINT nFlags, CPoint pt) {
  // The same test as for a press, so a double click on a button does not toggle the docking.
  if (m_pDockBar != nullptr && m_pDockContext != nullptr && OnToolHitTest(pt, nullptr) == -1)
    m_pDockContext->ToggleDocking();
  else
    CWnd::OnLButtonDblClk(nFlags, pt);
}

int CControlBar::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMsg) {
  // Clicking a floating bar activates its dock site, not the little frame.
  int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, nMsg);
  // If the base class already refuses activation, that answer stands, including the one that
  // discards the click.
  if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT) return nResult;
  if (IsFloating() && m_pDockSite != nullptr && m_pDockSite->m_hWnd != nullptr) {
    CWnd* pTop = m_pDockSite->GetTopLevelParent();
    // The call is skipped when the top window is already active. MA_NOACTIVATE then keeps the
    // floating frame inactive while the click itself is still delivered.
    if (pTop != nullptr && ::GetActiveWindow() != pTop->m_hWnd) pTop->SetActiveWindow();
    return MA_NOACTIVATE;
  }
  return nResult;
}

LRESULT CControlBar::OnHelpHitTest(WPARAM, LPARAM lParam) {
  // The casts to short keep the sign: a packed 0xFFFF is read as -1, not 65535.
  INT_PTR nID = OnToolHitTest(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)), nullptr);
  // A tool's id is put in the command range and the bar's own in the control range: tool 5 gives
  // 0x10005, a bar with id 0xE800 gives 0x5E800. A bar whose id is 0 reports no help context.
  if (nID != -1) return 0x10000 + nID;  // HID_BASE_COMMAND
  nID = GetDlgCtrlID();
  return nID != 0 ? 0x50000 + nID : 0;  // HID_BASE_CONTROL
}

LRESULT CControlBar::OnInitialUpdate(WPARAM, LPARAM) {
  // Bars show the state of their commands before the frame is first shown.
  return OnIdleUpdateCmdUI(TRUE, 0);
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // A show or hide that waited for the layout happens now at the latest.
  BOOL bVis = (GetStyle() & WS_VISIBLE) != 0;
  UINT swpFlags = 0;
  if ((m_nStateFlags & delayHide) && bVis)
    swpFlags = SWP_HIDEWINDOW;
  else if ((m_nStateFlags & delayShow) && !bVis)
    swpFlags = SWP_SHOWWINDOW;
  // The requests are cleared before SetWindowPos, so messages sent during that call find none
  // pending. One that already matches the window is dropped without a call.
  m_nStateFlags &= ~(delayShow | delayHide);
  if (swpFlags != 0)
    SetWindowPos(nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Only a visible bar in a visible dock bar updates its items.
  if ((GetStyle() & WS_VISIBLE) && (m_pDockBar == nullptr || (m_pDockBar->GetStyle() & WS_VISIBLE))) {
    CWnd* pOwner = GetBarOwner();
    CFrameWnd* pTarget = (pOwner != nullptr && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                             ? static_cast<CFrameWnd*>(pOwner)
                             : nullptr;
    // If the owner is not a frame window, the parent frame serves as the target; if that fails
    // too, the items are not updated.
    if (pTarget == nullptr) {
      CWnd* pFrame = GetParentFrame();
      if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) pTarget = static_cast<CFrameWnd*>(pFrame);
    }
    if (pTarget != nullptr) OnUpdateCmdUI(pTarget, (BOOL)wParam);
  }
  return 0;
}

// ---- Saved layout ----

void CControlBar::GetBarInfo(CControlBarInfo* pInfo) {
  pInfo->m_nBarID = (UINT)GetDlgCtrlID();
  pInfo->m_pBar = this;
  pInfo->m_bVisible = IsVisible();
  pInfo->m_nMRUWidth = m_nMRUWidth;
  // Without a dock bar m_pointPos keeps the value it came with, just as the docking fields below
  // do without a context. SetBarInfo reads (-1, -1) as "no position".
  if (m_pDockBar != nullptr) {
    // The position only matters inside a dock bar.
    CRect rect;
    GetWindowRect(&rect);
    // The position is stored relative to the dock bar, so it stays valid when the frame is
    // elsewhere on the screen.
    m_pDockBar->ScreenToClient(&rect);
    pInfo->m_pointPos = rect.TopLeft();
  }
  if (m_pDockContext != nullptr) {
    pInfo->m_bDocking = TRUE;
    pInfo->m_uMRUDockID = m_pDockContext->m_uMRUDockID;
    pInfo->m_rectMRUDockPos = m_pDockContext->m_rectMRUDockPos;
    pInfo->m_dwMRUFloatStyle = m_pDockContext->m_dwMRUFloatStyle;
    pInfo->m_ptMRUFloatPos = m_pDockContext->m_ptMRUFloatPos;
  }
}

void CControlBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd*) {
  UINT nFlags = (pInfo->m_bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER;
  // Both coordinates must be -1 to skip the move; (-1, 5) is still applied as a position.
  if (pInfo->m_pointPos.x == -1 && pInfo->m_pointPos.y == -1) nFlags |= SWP_NOMOVE;  // no position saved
  SetWindowPos(nullptr, pInfo->m_pointPos.x, pInfo->m_pointPos.y, 0, 0, nFlags);
  // The window was shown or hidden just above, so DelayShow compares against the new state.
  DelayShow(pInfo->m_bVisible);  // clears any contrary request
  m_nMRUWidth = pInfo->m_nMRUWidth;
  // The docking history is copied only if the bar has a context now and had one when the record
  // was made; otherwise the context keeps its own values.
  if (m_pDockContext != nullptr && pInfo->m_bDocking) {
    m_pDockContext->m_uMRUDockID = pInfo->m_uMRUDockID;
    m_pDockContext->m_rectMRUDockPos = pInfo->m_rectMRUDockPos;
    m_pDockContext->m_dwMRUFloatStyle = pInfo->m_dwMRUFloatStyle;
    m_pDockContext->m_ptMRUFloatPos = pInfo->m_ptMRUFloatPos;
  }
}
