// Views: CView joins its document and frame, draws and routes commands; CScrollView maps a
// drawing of a given size onto the window and scrolls it; CFormView holds the controls of a
// dialog template; CCtrlView and its kinds are controls that serve as views.
#include "platform/afx/docview/View.h"
#include "platform/afx/AfxRes.h"

#include <algorithm>

#include "platform/afx/app/AfxState.h"
#include "platform/afx/dialogs/Dialog.h"
#include "platform/afx/docview/Document.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/controls/ListCtrl.h"
#include "platform/afx/controls/RichEditCtrl.h"
#include "platform/afx/controls/TreeCtrl.h"
#include "platform/platform.h"

// Windows messages enter through the message maps, and painting runs OnPrepareDC, which sets the
// mapping, then OnDraw. In a scrolling view the scroll bars themselves hold the current position:
// the scroll handlers change it there, and the next OnPrepareDC reads it back as the viewport
// origin. Sizes are kept in logical units and in pixels, and SetScrollSizes or SetScaleToFitSize
// has to run before a mapping is applied. A view deletes itself when its window is gone, so it
// must be created with new, and the destructor takes it off its document.
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)
IMPLEMENT_DYNAMIC(CCtrlView, CView)
IMPLEMENT_DYNCREATE(CEditView, CCtrlView)
IMPLEMENT_DYNCREATE(CListView, CCtrlView)
IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)
IMPLEMENT_DYNCREATE(CRichEditView, CCtrlView)

namespace {
// The run-time class is checked before the cast, so a parent of another kind gives null just as a
// missing one does. Callers have to test the result.
CFrameWnd* ParentFrameOf(const CWnd* pWnd) {
  CWnd* p = pWnd->GetParentFrame();
  return p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(p) : nullptr;
}
}  // namespace

// ---- CView ----

CView::CView() = default;

// Leaving the document here also covers a view deleted after a failed creation, so the document is
// not left with a pointer to a dead view.
CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  // A class chosen by a derived view is kept; CCtrlView sets its control's class before it calls
  // this.
  if (!cs.lpszClass) cs.lpszClass = AfxFrameOrViewClass();
  // The sunken edge replaces the plain border.
  if (cs.style & WS_BORDER) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~WS_BORDER;
  }
  return TRUE;
}

// The creation parameter is read as a CCreateContext, so whoever creates the window must pass one
// or null. Returning -1 makes Windows abandon the creation.
int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // A view made from a context joins its document.
  if (auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams); pContext && pContext->m_pCurrentDoc)
    pContext->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // This runs before the base handler, while the frame can still be found through the window's
  // parents.
  if (CFrameWnd* pFrame = ParentFrameOf(this); pFrame && pFrame->GetActiveView() == this)
    pFrame->SetActiveView(nullptr);  // the frame forgets its active view
  CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
  // Views are made with new (by CreateView) and live as long as their windows.
  delete this;
}

void CView::OnPaint() {
  CPaintDC dc(this);
  // The mapping must be in place before OnDraw, which draws in logical units. The paint DC's
  // destructor ends the painting when the method returns.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int nResult = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // A refusal to activate is passed on unchanged, and the active view and the focus stay where
  // they are.
  if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT) return nResult;
  // A click makes the view its frame's active view (and gives it the focus).
  if (CFrameWnd* pFrame = ParentFrameOf(this)) {
    CView* pActive = pFrame->GetActiveView();
    HWND hWndFocus = ::GetFocus();
    // The view is already the active one but the focus lies outside it and its children, so
    // OnActivateView is called directly to fetch the focus. In the other cases the frame is told
    // which view is active.
    if (pActive == this && m_hWnd != hWndFocus && !::IsChild(m_hWnd, hWndFocus))
      OnActivateView(TRUE, this, this);
    else
      pFrame->SetActiveView(this);
  }
  return nResult;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The first handler that returns TRUE ends the search, so a handler in the view hides one for
  // the same command in the document.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Then the document the view shows.
  if (m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

BOOL CView::IsSelected(const CObject*) const { return FALSE; }

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

// The null sender matches no view, so the default OnUpdate repaints the whole window.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

// Lets a window message start the first update; the call goes through the virtual method, so a
// derived view's override runs.
LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  // The sender is the view that made the change and is expected to show it already, so it alone is
  // not repainted.
  if (pSender != this) Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView*, CView*) {
  if (!bActivate) return;
  // The active view takes the focus, unless its own child (a control) has it already.
  if (CFrameWnd* pFrame = ParentFrameOf(this); pFrame && pFrame->GetActiveView() == this) {
    HWND hWndFocus = ::GetFocus();
    if (hWndFocus != m_hWnd && !::IsChild(m_hWnd, hWndFocus)) ::SetFocus(m_hWnd);
  }
}

void CView::OnActivateFrame(UINT, CFrameWnd*) {}

CSplitterWnd* CView::GetParentSplitter(const CWnd*, BOOL) {
  // Splitters are the control bars' work; until they exist no view is a pane of one.
  return nullptr;
}

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
END_MESSAGE_MAP()

// ---- CScrollView ----

const SIZE CScrollView::sizeDefault = {0, 0};

// The mapping mode starts at 0, meaning no size was given yet: OnPrepareDC then leaves the DC's
// mapping alone and UpdateBars does nothing.
CScrollView::CScrollView() = default;

// Runs `convert` on a screen DC in a mapping mode: logical units and pixels convert there as
// drawing converts them.
template <class Convert>
static void ConvertOnScreenDc(int nMapMode, Convert convert) {
  HDC hdc = ::GetDC(nullptr);
  CDC dc;
  dc.Attach(hdc);
  dc.SetMapMode(nMapMode);
  convert(dc);
  // The handle came from GetDC and must go back through ReleaseDC, so it is detached before the
  // CDC's destructor could delete it.
  dc.Detach();
  ::ReleaseDC(nullptr, hdc);
}

// The device size of a logical size in a mapping mode.
static CSize LogicalToDevice(int nMapMode, SIZE size) {
  if (nMapMode == MM_TEXT) return CSize(size.cx, size.cy);
  CSize result(size);
  ConvertOnScreenDc(nMapMode, [&](CDC& dc) { dc.LPtoDP(&result); });
  // In modes whose y axis points up, a height can convert to a negative number; sizes are kept
  // positive.
  return CSize(std::abs(result.cx), std::abs(result.cy));
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  // The isotropic and anisotropic modes need extents that this call does not receive, so they fall
  // back to pixels, as does any mode that is zero or negative.
  if (nMapMode <= 0 || nMapMode == MM_ISOTROPIC || nMapMode == MM_ANISOTROPIC) nMapMode = MM_TEXT;  // scaled is SetScaleToFitSize's
  int nOldMapMode = m_nMapMode;
  m_nMapMode = nMapMode;
  m_totalLog = CSize(std::max(0, int(sizeTotal.cx)), std::max(0, int(sizeTotal.cy)));
  m_totalDev = LogicalToDevice(nMapMode, m_totalLog);
  m_pageDev = LogicalToDevice(nMapMode, sizePage);
  m_lineDev = LogicalToDevice(nMapMode, sizeLine);
  // Defaults: a page is a tenth, a line a tenth of a page.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  // With default sizes a drawing of 1000 by 500 pixels gets a page step of 100 by 50 and a line
  // step of 10 by 5. The page has to be settled first, since the line is derived from it.
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
  // Sizes may be set before the window exists; OnSize then sets up the bars once the window gets
  // its size.
  if (m_hWnd) {
    UpdateBars();
    if (nOldMapMode != m_nMapMode) Invalidate(TRUE);
  }
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal) {
  m_nMapMode = MM_SCALETOFIT;
  m_totalLog = CSize(sizeTotal);
  // No conversion is made here: the scale depends on the client area and is worked out afresh in
  // each OnPrepareDC.
  m_totalDev = CSize(sizeTotal);
  if (m_hWnd) {
    // No scroll bars in this mode: the whole drawing fits.
    SetScrollRange(SB_HORZ, 0, 0, TRUE);
    SetScrollRange(SB_VERT, 0, 0, TRUE);
    Invalidate(TRUE);
  }
}

CSize CScrollView::ScaledSize() const {
  CRect rect;
  GetClientRect(&rect);
  return CSize(rect.Width(), rect.Height());
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  if (m_nMapMode == MM_SCALETOFIT) {
    // The drawing stretched to the client area.
    pDC->SetMapMode(MM_ANISOTROPIC);
    // The extents count only in the scalable mode set just before. A 200 by 100 drawing in a 400
    // by 300 client is doubled across and tripled down, so its proportions are not kept. An empty
    // client area still gives an extent of 1.
    pDC->SetWindowExt(m_totalLog);
    CSize client = ScaledSize();
    pDC->SetViewportExt(client.cx > 0 ? client.cx : 1, client.cy > 0 ? client.cy : 1);
  } else if (m_nMapMode > 0 && pDC->IsPrinting()) {
    pDC->SetMapMode(m_nMapMode);  // a page starts at the drawing's origin, not where the window scrolled to
  } else if (m_nMapMode > 0) {
    pDC->SetMapMode(m_nMapMode);
    CPoint ptVpOrg(0, 0);
    // Scrolled: the origin moves up and left by the scroll position.
    ptVpOrg = -GetDeviceScrollPosition();
    if (m_bCenter) {
      CRect rect;
      GetClientRect(&rect);
      // Each axis is centred separately, and only if the drawing is smaller than the window: 300
      // pixels in a client 500 wide start at x = 100. An axis that does not fit keeps its scroll
      // offset.
      if (m_totalDev.cx < rect.Width()) ptVpOrg.x = (rect.Width() - m_totalDev.cx) / 2;
      if (m_totalDev.cy < rect.Height()) ptVpOrg.y = (rect.Height() - m_totalDev.cy) / 2;
    }
    pDC->SetViewportOrg(ptVpOrg);
  }
  CView::OnPrepareDC(pDC, pInfo);
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  CPoint pt(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
  return pt;
}

CPoint CScrollView::GetScrollPosition() const {
  CPoint pt = GetDeviceScrollPosition();
  // Where y points up, a place below the top gets a negative y. ScrollToPosition drops the sign
  // after converting back, so a value returned here can be passed to it.
  if (m_nMapMode != MM_TEXT && m_nMapMode > 0) ConvertOnScreenDc(m_nMapMode, [&](CDC& dc) { dc.DPtoLP(&pt); });
  return pt;
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

void CScrollView::ScrollToPosition(POINT pt) {
  if (m_nMapMode != MM_TEXT && m_nMapMode > 0) {
    ConvertOnScreenDc(m_nMapMode, [&](CDC& dc) { dc.LPtoDP(&pt); });
    pt.x = std::abs(pt.x);
    pt.y = std::abs(pt.y);
  }
  ScrollToDevicePosition(pt);
}

void CScrollView::ScrollToDevicePosition(POINT ptDev) {
  int xMax = GetScrollLimit(SB_HORZ), yMax = GetScrollLimit(SB_VERT);
  // Positions outside the range are pulled to its nearest end, so callers such as CenterOnPoint
  // may pass negative or too large values.
  ptDev.x = std::clamp(int(ptDev.x), 0, std::max(0, xMax));
  ptDev.y = std::clamp(int(ptDev.y), 0, std::max(0, yMax));
  int xOrig = GetScrollPos(SB_HORZ);
  SetScrollPos(SB_HORZ, ptDev.x);
  int yOrig = GetScrollPos(SB_VERT);
  SetScrollPos(SB_VERT, ptDev.y);
  // The picture moves against the position: going from 40 to 100 shifts it by -60, that is left or
  // up.
  ScrollWindow(xOrig - ptDev.x, yOrig - ptDev.y);
}

void CScrollView::CenterOnPoint(CPoint ptCenter) {
  CRect rect;
  GetClientRect(&rect);
  ScrollToDevicePosition(CPoint(ptCenter.x - rect.Width() / 2, ptCenter.y - rect.Height() / 2));
}

BOOL CScrollView::GetTrueClientSize(CSize& size, CSize& sizeSb) {
  CRect rect;
  GetClientRect(&rect);
  size = CSize(rect.Width(), rect.Height());
  sizeSb = CSize(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
  // Add back the bars that are showing: the size the client would have without them.
  DWORD style = GetStyle();
  // A visible bar has already been taken off the client size. With bars 17 pixels thick, a client
  // of 283 by 183 showing both counts as 300 by 200. FALSE means that no room would remain beside
  // the bars.
  if (style & WS_VSCROLL) size.cx += sizeSb.cx;
  if (style & WS_HSCROLL) size.cy += sizeSb.cy;
  return size.cx > sizeSb.cx && size.cy > sizeSb.cy;
}

void CScrollView::UpdateBars() {
  if (m_bInsideUpdate || m_nMapMode == MM_SCALETOFIT || m_nMapMode <= 0) return;
  // Showing or hiding a bar changes the client area and sends WM_SIZE, whose handler calls this
  // method again; the flag stops that nested call.
  m_bInsideUpdate = TRUE;
  CSize sizeClient, sizeSb;
  CPoint ptMove = GetDeviceScrollPosition();
  if (GetTrueClientSize(sizeClient, sizeSb)) {
    // Which bars are needed: one bar may make the other needed.
    BOOL needH = m_totalDev.cx > sizeClient.cx;
    BOOL needV = m_totalDev.cy > sizeClient.cy;
    // Take room for 300 by 200, bars of 17 and a drawing of 310 by 190. The width needs a
    // horizontal bar, which leaves 183 of height; 190 exceeds that, so the vertical bar is needed
    // too. The visible part is 283 by 183 and the range 27 by 7.
    if (needH && !needV && m_totalDev.cy > sizeClient.cy - sizeSb.cy) needV = TRUE;
    if (needV && !needH && m_totalDev.cx > sizeClient.cx - sizeSb.cx) needH = TRUE;
    CSize visible(sizeClient.cx - (needV ? sizeSb.cx : 0), sizeClient.cy - (needH ? sizeSb.cy : 0));
    CSize range(std::max(0, int(m_totalDev.cx - visible.cx)), std::max(0, int(m_totalDev.cy - visible.cy)));
    // After the window grows or the drawing shrinks, the old position may lie past the new range,
    // so it is cut back before it is applied.
    ptMove.x = std::min(int(ptMove.x), int(range.cx));
    ptMove.y = std::min(int(ptMove.y), int(range.cy));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    // Windows stops the thumb at maximum - page + 1, so 309 and a page of 283 give 27, the same as
    // the range above. An unneeded bar gets an empty range.
    info.nMax = needH ? m_totalDev.cx - 1 : 0;
    info.nPage = needH ? UINT(visible.cx) : 0;
    SetScrollInfo(SB_HORZ, &info, TRUE);
    info.nMax = needV ? m_totalDev.cy - 1 : 0;
    info.nPage = needV ? UINT(visible.cy) : 0;
    SetScrollInfo(SB_VERT, &info, TRUE);
    ShowScrollBar(SB_HORZ, needH);
    ShowScrollBar(SB_VERT, needV);
    ScrollToDevicePosition(ptMove);
  }
  m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // The scale follows the client size here, so every pixel may change and the whole window is
  // redrawn.
  if (m_nMapMode == MM_SCALETOFIT)
    Invalidate(TRUE);
  else
    UpdateBars();
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  // nScrollCode: the horizontal code in the low byte, the vertical one in the high byte
  // (0xFF where that bar does not move).
  int x = GetScrollPos(SB_HORZ), y = GetScrollPos(SB_VERT);
  int xOrig = x, yOrig = y;
  // Works out the wanted position for one axis, without limits; OnScrollBy does the clamping. The
  // left and right scroll codes have the same values as the up and down ones, so one switch serves
  // both bars.
  auto step = [&](BYTE code, int& pos, int line, int page, int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(bar, &info);
    switch (code) {
      case SB_TOP: pos = 0; break;
      // The caller subtracts the old position and OnScrollBy adds it again, which gives INT_MAX
      // without overflow, and the clamp turns that into the real limit.
      case SB_BOTTOM: pos = INT_MAX; break;
      case SB_LINEUP: pos -= line; break;
      case SB_LINEDOWN: pos += line; break;
      case SB_PAGEUP: pos -= page; break;
      case SB_PAGEDOWN: pos += page; break;
      case SB_THUMBTRACK: pos = int(nPos); break;
      // The 0xFF filler, the end of scrolling and the release of the thumb arrive here and leave
      // the position unchanged.
      default: break;
    }
  };
  step(LOBYTE(nScrollCode), x, m_lineDev.cx, m_pageDev.cx, SB_HORZ);
  step(HIBYTE(nScrollCode), y, m_lineDev.cy, m_pageDev.cy, SB_VERT);
  return OnScrollBy(CSize(x - xOrig, y - yOrig), bDoScroll);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  DWORD style = GetStyle();
  // An axis without a scroll bar does not move, whatever amount is asked for.
  if (!(style & WS_VSCROLL)) sizeScroll.cy = 0;
  if (!(style & WS_HSCROLL)) sizeScroll.cx = 0;
  int xOrig = GetScrollPos(SB_HORZ), yOrig = GetScrollPos(SB_VERT);
  // At position 20 with a limit of 27, a step of 10 ends at 27 and returns TRUE; the next such
  // step changes nothing and returns FALSE.
  int x = std::clamp(xOrig + int(sizeScroll.cx), 0, std::max(0, GetScrollLimit(SB_HORZ)));
  int y = std::clamp(yOrig + int(sizeScroll.cy), 0, std::max(0, GetScrollLimit(SB_VERT)));
  if (x == xOrig && y == yOrig) return FALSE;
  // With bDoScroll FALSE the method only tells whether the view would move.
  if (bDoScroll) {
    ScrollWindow(xOrig - x, yOrig - y);
    if (x != xOrig) SetScrollPos(SB_HORZ, x);
    if (y != yOrig) SetScrollPos(SB_VERT, y);
  }
  return TRUE;
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar && pScrollBar->m_hWnd) return;  // a scroll-bar control of the view's own
  OnScroll(MAKEWORD(nSBCode, 0xFF), nPos, TRUE);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar && pScrollBar->m_hWnd) return;
  OnScroll(MAKEWORD(0xFF, nSBCode), nPos, TRUE);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
  if (!(GetStyle() & (WS_VSCROLL | WS_HSCROLL))) return FALSE;
  UINT lines = 3;
  ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // Turning the wheel forward gives a positive delta and must scroll up, hence the minus. One
  // notch of 120 at 3 lines of 10 pixels gives -30. Multiplying before dividing keeps deltas
  // smaller than a notch from being lost early.
  int amount = -zDelta * int(lines) * (m_lineDev.cy > 0 ? m_lineDev.cy : 1) / WHEEL_DELTA;
  // The vertical bar has priority; the wheel scrolls sideways only when the horizontal bar is the
  // only one.
  if (GetStyle() & WS_VSCROLL) return OnScrollBy(CSize(0, amount), TRUE);
  return OnScrollBy(CSize(amount, 0), TRUE);
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush) {
  CRect rect;
  GetClientRect(&rect);
  CPoint pos = GetDeviceScrollPosition();
  // Right of and below the drawing, in device units.
  int right = m_totalDev.cx - pos.x, bottom = m_totalDev.cy - pos.y;
  // The DC may carry the mapping set by OnPrepareDC, while the strips are computed in client
  // pixels, so its state is saved, reset and restored.
  int saved = pDC->SaveDC();
  pDC->SetMapMode(MM_TEXT);
  pDC->SetViewportOrg(0, 0);
  // For a 300 by 250 drawing, unscrolled in a 500 by 400 client, the first strip runs from x = 300
  // over the full height. The second covers x 0 to 300 from y = 250 down, so the corner is filled
  // once.
  if (right < rect.right) pDC->FillRect(CRect(std::max(0, right), rect.top, rect.right, rect.bottom), pBrush);
  if (bottom < rect.bottom) pDC->FillRect(CRect(rect.left, std::max(0, bottom), std::min(int(rect.right), right), rect.bottom), pBrush);
  pDC->RestoreDC(saved);
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly) {
  CFrameWnd* pFrame = ParentFrameOf(this);
  if (!pFrame) return;
  CRect rectClient;
  GetWindowRect(&rectClient);
  CRect rect = rectClient;
  CalcWindowRect(&rect, 0);
  rectClient.left += rectClient.left - rect.left;
  rectClient.top += rectClient.top - rect.top;
  rectClient.right = rectClient.left + m_totalDev.cx;
  rectClient.bottom = rectClient.top + m_totalDev.cy;
  CRect frameRect;
  pFrame->GetWindowRect(&frameRect);
  CRect viewRect;
  GetWindowRect(&viewRect);
  // The frame changes by the difference between the drawing and the view's present window: a 640
  // by 480 frame around a 600 by 400 view becomes 540 by 380 for a 500 by 300 drawing.
  int cx = frameRect.Width() + (rectClient.Width() - viewRect.Width());
  int cy = frameRect.Height() + (rectClient.Height() - viewRect.Height());
  if (bShrinkOnly) {
    cx = std::min(cx, frameRect.Width());
    cy = std::min(cy, frameRect.Height());
  }
  pFrame->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER);
}

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

// ---- CFormView ----

CFormView::CFormView(LPCSTR lpszTemplateName) {
  // A template named by text is copied, so the pointer stays valid after the caller's string is
  // gone. A numeric ID travels inside the pointer value and must not be read as text.
  if (lpszTemplateName && !IS_INTRESOURCE(lpszTemplateName)) {
    m_templateName = lpszTemplateName;
    m_lpszTemplateName = m_templateName;
  } else {
    m_lpszTemplateName = lpszTemplateName;
  }
}

CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)) {}

// The class and window names are ignored because the template supplies the window. On failure the
// object may already have deleted itself through PostNcDestroy, so the caller must not use it
// after FALSE.
BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD dwRequestedStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       void* pContext) {
  HINSTANCE hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
  const void* data = nullptr;
  if (!QFindResourceData(hInst, m_lpszTemplateName, RT_DIALOG, &data, nullptr)) {
    PostNcDestroy();  // as a failed creation of any view
    return FALSE;
  }
  // The hook ties the dialog window to this object while it is being created, and is removed right
  // afterwards so that it cannot catch a window created later.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParam(hInst, static_cast<LPCDLGTEMPLATE>(data), AfxHwndOf(pParentWnd),
                                          &AfxDlgProc, 0);
  BOOL hooked = AfxUnhookWindowCreate();
  if (!hWnd || !hooked) {
    if (!hWnd && m_hWnd) Detach();
    if (!hWnd) PostNcDestroy();
    return FALSE;
  }
  // A dialog's window has no WM_CREATE through us with the context: join the document here.
  if (auto* ctx = static_cast<CCreateContext*>(pContext); ctx && ctx->m_pCurrentDoc && !m_pDocument)
    ctx->m_pCurrentDoc->AddView(this);
  // The template's size is the scrolled size; the view itself takes the pane's place.
  CRect rectTemplate;
  // The size must be taken before SetWindowPos below fits the window to its pane, or the form's
  // full extent would be lost and the scroll range with it.
  GetWindowRect(&rectTemplate);
  SetScrollSizes(MM_TEXT, rectTemplate.Size());
  ::SetWindowLong(m_hWnd, GWL_ID, LONG(nID));
  DWORD keep = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL;
  // Only the visibility and scroll bar bits are taken from the request; the template decides the
  // rest. A requested border becomes a sunken edge, as in CView::PreCreateWindow.
  ModifyStyle(0, dwRequestedStyle & keep & ~WS_BORDER);
  if (dwRequestedStyle & WS_BORDER) ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (dwRequestedStyle & WS_VISIBLE) ShowWindow(SW_SHOWNOACTIVATE);
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  // Fills the controls from the view's data before the first update reaches them.
  UpdateData(FALSE);
  CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  if (CScrollView::PreTranslateMessage(pMsg)) return TRUE;
  // The frame's accelerators first, then the dialog keys of the form.
  CFrameWnd* pFrame = ParentFrameOf(this);
  // In help mode the message is left untranslated, so neither accelerators nor dialog keys act on
  // it.
  if (pFrame && pFrame->m_bHelpMode) return FALSE;
  // Goes outwards from the nearest frame to the frames around it. Dialog keys such as Tab come
  // last, so an accelerator on the same key wins.
  while (pFrame) {
    if (pFrame->PreTranslateMessage(pMsg)) return TRUE;
    pFrame = ParentFrameOf(pFrame);
  }
  return PreTranslateInput(pMsg);
}

BOOL CFormView::SaveFocusControl() {
  HWND hWndFocus = ::GetFocus();
  // The stored handle is replaced only when the focus is inside the form, so an earlier choice
  // survives while the focus is elsewhere.
  if (hWndFocus && ::IsChild(m_hWnd, hWndFocus)) {
    m_hWndFocus = hWndFocus;
    return TRUE;
  }
  return FALSE;
}

void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  if (SaveFocusControl()) return;  // a control of the form keeps the focus
  CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CFormView::OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) {
  // The focus is noted as the frame becomes inactive, so that OnSetFocus can give it back to the
  // same control later.
  if (nState == WA_INACTIVE) SaveFocusControl();
  CScrollView::OnActivateFrame(nState, pFrameWnd);
}

void CFormView::OnSetFocus(CWnd* pOldWnd) {
  // The remembered control may have been destroyed or moved to another parent since, so it is
  // checked before use. The initial null fails the check too and leads to the first tab stop.
  if (!::IsWindow(m_hWndFocus) || !::IsChild(m_hWnd, m_hWndFocus)) {
    m_hWndFocus = nullptr;
    // The first tab stop of the form.
    if (HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE)) m_hWndFocus = first;
  }
  if (m_hWndFocus) {
    ::SetFocus(m_hWndFocus);
    return;
  }
  CScrollView::OnSetFocus(pOldWnd);
}

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

// ---- Control views ----

CCtrlView::CCtrlView(LPCSTR lpszClass, DWORD dwStyle) : m_strClass(lpszClass), m_dwDefaultStyle(dwStyle) {}

BOOL CCtrlView::PreCreateWindow(CREATESTRUCT& cs) {
  // Both settings must precede the base call: it fills in a class only where none is set, and
  // turns a WS_BORDER from the default style into the sunken edge.
  cs.lpszClass = m_strClass;
  cs.style |= m_dwDefaultStyle;
  return CView::PreCreateWindow(cs);
}

void CCtrlView::OnDraw(CDC*) {}

// CView's handler would open its own paint DC and so validate the window, leaving the control
// nothing to paint.
void CCtrlView::OnPaint() {
  // The control paints itself.
  Default();
}

BEGIN_MESSAGE_MAP(CCtrlView, CView)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CEditView::CEditView()
    : CCtrlView("Edit", AFX_WS_DEFAULT_VIEW | WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                            ES_MULTILINE | ES_NOHIDESEL) {}

// The wrapper is looked up by window handle and dereferenced at once, so call this only while the
// view's window exists.
CEdit& CEditView::GetEditCtrl() const { return *CWnd::FromHandleAs<CEdit>(m_hWnd); }

CListCtrl& CListView::GetListCtrl() const { return *CWnd::FromHandleAs<CListCtrl>(m_hWnd); }

CTreeCtrl& CTreeView::GetTreeCtrl() const { return *CWnd::FromHandleAs<CTreeCtrl>(m_hWnd); }

LPCSTR CEditView::LockBuffer() const {
  // The pointer returned leads into a copy kept by the view. It lasts until the next LockBuffer or
  // the end of the view, and writing through it does not change the control.
  GetWindowText(m_buffer);
  return m_buffer;
}

void CEditView::SerializeRaw(CArchive& ar) {
  if (ar.IsStoring()) {
    CString text;
    GetWindowText(text);
    // The bytes are written without a length or a terminator, so nothing marks where the text
    // ends.
    ar.Write(text.GetString(), UINT(text.GetLength()));
  } else {
    CFile* pFile = ar.GetFile();
    // Everything from the file's position to its end is taken as text, so the text must be the
    // last thing stored. An archive without a file gives length 0 and empties the control.
    ULONGLONG length = pFile ? pFile->GetLength() - pFile->GetPosition() : 0;
    // The limit, just under 1 GiB, also keeps the conversion to int below within range.
    if (length > 0x3FFFFFFF) AfxThrowArchiveException(CArchiveException::badIndex);
    CString text;
    LPSTR buffer = text.GetBufferSetLength(int(length));
    UINT got = ar.Read(buffer, UINT(length));
    // A short read cuts the string to the bytes that really arrived.
    text.ReleaseBuffer(int(got));
    SetWindowText(text);
  }
}

void CEditView::Serialize(CArchive& ar) { SerializeRaw(ar); }

CListView::CListView() : CCtrlView("SysListView32", AFX_WS_DEFAULT_VIEW) {}

CTreeView::CTreeView() : CCtrlView("SysTreeView32", AFX_WS_DEFAULT_VIEW) {}

// This window class is registered by the system's Riched20.dll, which must be loaded before the
// view's window is created.
CRichEditView::CRichEditView()
    : CCtrlView("RichEdit20A", AFX_WS_DEFAULT_VIEW | WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                                   ES_MULTILINE | ES_NOHIDESEL) {}

CRichEditCtrl& CRichEditView::GetRichEditCtrl() const { return *CWnd::FromHandleAs<CRichEditCtrl>(m_hWnd); }
