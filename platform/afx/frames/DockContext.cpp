// CDockContext: dragging a bar between dock bars and floating frames, sizing a floating
// dynamic bar, and the double-click toggle.
#include "platform/afx/frames/DockContext.h"

#include "platform/afx/frames/ControlBar.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/frames/DockBar.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/afx/frames/MiniFrameWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

namespace {

bool Horz(DWORD dwStyle) { return (dwStyle & CBRS_ORIENT_HORZ) != 0; }
bool Vert(DWORD dwStyle) { return (dwStyle & CBRS_ORIENT_VERT) != 0; }

// Moves the rectangle the least so that the point is inside it.
void AdjustRectangle(CRect& rect, CPoint pt) {
  // A point within or on the edges gives 0. With left 10, right 50 and the point at 70, dx is 20
  // and the rectangle becomes 30 to 70, the point on its edge.
  int dx = pt.x < rect.left ? pt.x - rect.left : pt.x > rect.right ? pt.x - rect.right : 0;
  int dy = pt.y < rect.top ? pt.y - rect.top : pt.y > rect.bottom ? pt.y - rect.bottom : 0;
  rect.OffsetRect(dx, dy);
}

int ContextCxBorder2() { return 2 * ::GetSystemMetrics(SM_CXBORDER); }
int ContextCyBorder2() { return 2 * ::GetSystemMetrics(SM_CYBORDER); }

}  // namespace

// The bar must exist and already have its dock site: the site is copied once here, and dragging,
// sizing and toggling do nothing while it is null.
CDockContext::CDockContext(CControlBar* pBar) : m_pBar(pBar), m_pDockSite(pBar->m_pDockSite) {
  m_rectMRUDockPos.SetRectEmpty();
  // Where and how the bar floats the first time.
  if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)
    m_dwMRUFloatStyle = pBar->m_dwStyle & (CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC);
  else if (pBar->m_dwStyle & CBRS_ORIENT_HORZ)
    m_dwMRUFloatStyle = CBRS_ALIGN_TOP | (pBar->m_dwStyle & CBRS_FLOAT_MULTI);
  else
    m_dwMRUFloatStyle = CBRS_ALIGN_LEFT | (pBar->m_dwStyle & CBRS_FLOAT_MULTI);
  // CW_USEDEFAULT is negative as an int, which ToggleDocking takes to mean that no floating place
  // is known yet.
  m_ptMRUFloatPos = CPoint(CW_USEDEFAULT, 0);
}

CDockContext::~CDockContext() {
  // A context that dies in mid-loop must still unlock the desktop and give back the screen DC.
  if (m_pDC != nullptr) CancelLoop();
}

// ---- Dragging ----

void CDockContext::StartDrag(CPoint pt) {
  // A non-null m_pDC marks a running loop, so a second drag cannot start inside the first.
  if (m_pDockSite == nullptr || m_pDC != nullptr) return;
  m_bDragging = TRUE;
  InitLoop();
  if (m_pDC == nullptr) return;

  CRect rect;
  m_pBar->GetWindowRect(&rect);
  m_ptLast = pt;
  if (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
    // A dynamic bar has a separate shape for each docked orientation, but one floating shape, at
    // its remembered width, so both floating outlines start equal.
    CSize sizeHorz = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK);
    CSize sizeVert = m_pBar->CalcDynamicLayout(0, LM_VERTDOCK);
    CSize sizeFloat = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    m_rectDragHorz = CRect(rect.TopLeft(), sizeHorz);
    m_rectDragVert = CRect(rect.TopLeft(), sizeVert);
    m_rectFrameDragHorz = CRect(rect.TopLeft(), sizeFloat);
    m_rectFrameDragVert = CRect(rect.TopLeft(), sizeFloat);
  } else if (m_pBar->m_dwStyle & CBRS_SIZE_FIXED) {
    CSize sizeHorz = m_pBar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    CSize sizeVert = m_pBar->CalcDynamicLayout(-1, LM_VERTDOCK);
    m_rectFrameDragHorz = m_rectDragHorz = CRect(rect.TopLeft(), sizeHorz);
    m_rectFrameDragVert = m_rectDragVert = CRect(rect.TopLeft(), sizeVert);
  } else {
    // The other orientation is the bar turned about the point held.
    BOOL bHorz = Horz(m_dwStyle);
    // Asks for the size in the orientation the bar does not have now; m_dwStyle was set by
    // InitLoop.
    DWORD dwMode = !bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
    CSize size = m_pBar->CalcDynamicLayout(-1, dwMode);
    // A horizontal bar 30 high held at x 500 gets a vertical outline whose left is 500 - 15 = 485,
    // so the mouse stays about the middle of its width.
    if (bHorz) {
      m_rectDragHorz = rect;
      m_rectDragVert = CRect(CPoint(pt.x - rect.Height() / 2, rect.top), size);
    } else {
      m_rectDragVert = rect;
      m_rectDragHorz = CRect(CPoint(rect.left, pt.y - rect.Width() / 2), size);
    }
    m_rectFrameDragHorz = m_rectDragHorz;
    m_rectFrameDragVert = m_rectDragVert;
  }
  // A floating outline is the whole mini frame around the bar.
  CMiniFrameWnd::CalcBorders(&m_rectFrameDragHorz);
  CMiniFrameWnd::CalcBorders(&m_rectFrameDragVert);
  // CDockBar::CalcFixedLayout starts its rows this far outside its client area and takes the same
  // amount off the far end, so the frame around a bar is smaller by that much on each side.
  m_rectFrameDragHorz.InflateRect(-ContextCxBorder2(), -ContextCyBorder2());
  m_rectFrameDragVert.InflateRect(-ContextCxBorder2(), -ContextCyBorder2());

  // The outlines mostly start at the bar's top left, and one of another shape may not reach the
  // mouse; each is moved until it does.
  AdjustRectangle(m_rectDragHorz, pt);
  AdjustRectangle(m_rectDragVert, pt);
  AdjustRectangle(m_rectFrameDragHorz, pt);
  AdjustRectangle(m_rectFrameDragVert, pt);

  m_dwOverDockStyle = CanDock();
  Move(pt);  // shows the outline, with the keys as they are
  // Last, because the loop runs in here and ends in EndDrag, which reads the outlines prepared
  // above.
  Track();
}

// Shifts all four outlines by the same step, whichever is shown, so that a key or a dock bar can
// switch to another one at once and find it under the mouse. The points are screen coordinates.
void CDockContext::Move(CPoint pt) {
  CPoint offset(pt.x - m_ptLast.x, pt.y - m_ptLast.y);
  m_rectDragHorz.OffsetRect(offset);
  m_rectFrameDragHorz.OffsetRect(offset);
  m_rectDragVert.OffsetRect(offset);
  m_rectFrameDragVert.OffsetRect(offset);
  m_ptLast = pt;
  m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
  DrawFocusRect();
}

void CDockContext::OnKey(int nChar, BOOL bDown) {
  // Control forces floating, even over a dock bar; Shift swaps the orientation.
  if (nChar == VK_CONTROL) UpdateState(&m_bForceFrame, bDown);
  if (nChar == VK_SHIFT) UpdateState(&m_bFlip, bDown);
}

void CDockContext::EndDrag() {
  // Comes before the bar moves, since the outline has to be erased and the desktop unlocked for
  // windows to repaint. The outlines and m_dwOverDockStyle survive it.
  CancelLoop();
  if (m_dwOverDockStyle != 0) {
    CDockBar* pDockBar = GetDockBar(m_dwOverDockStyle);
    if (pDockBar == nullptr) return;
    CRect rect = Vert(m_dwOverDockStyle) ? m_rectDragVert : m_rectDragHorz;
    UINT uID = (UINT)pDockBar->GetDlgCtrlID();
    // Remembers only a dock bar in the id range that ToggleDocking accepts. The place is kept in
    // the dock bar's client coordinates, so it stays right when the frame moves.
    if (uID >= AFX_IDW_DOCKBAR_TOP && uID <= AFX_IDW_DOCKBAR_BOTTOM) {
      m_uMRUDockID = uID;
      m_rectMRUDockPos = rect;
      pDockBar->ScreenToClient(&m_rectMRUDockPos);
    }
    // Docked at the outline; the layout snaps it into its row.
    m_pDockSite->DockControlBar(m_pBar, pDockBar, &rect);
    m_pDockSite->RecalcLayout();
  } else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) || (Horz(m_dwStyle) && !m_bFlip) || (Vert(m_dwStyle) && m_bFlip)) {
    // Horizontal and not flipped, or vertical and flipped, is also how DrawFocusRect picks its
    // floating outline, so the bar lands where the outline was last shown.
    m_dwMRUFloatStyle = CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI);
    m_ptMRUFloatPos = m_rectFrameDragHorz.TopLeft();
    m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
  } else {
    m_dwMRUFloatStyle = CBRS_ALIGN_LEFT | (m_dwDockStyle & CBRS_FLOAT_MULTI);
    m_ptMRUFloatPos = m_rectFrameDragVert.TopLeft();
    m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
  }
}

// ---- Sizing a floating bar ----

void CDockContext::StartResize(int nHitTest, CPoint pt) {
  if (m_pDockSite == nullptr || m_pDC != nullptr || !(m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)) return;
  m_bDragging = FALSE;
  InitLoop();
  if (m_pDC == nullptr) return;
  CRect rect;
  m_pBar->GetWindowRect(&rect);
  m_ptLast = pt;
  m_nHitTest = nHitTest;
  CSize size = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
  // The requested rectangle follows the mouse exactly; the actual one holds the size the bar can
  // really take.
  m_rectRequestedSize = CRect(rect.TopLeft(), size);
  m_rectActualSize = CRect(rect.TopLeft(), size);
  m_rectActualFrameSize = CRect(rect.TopLeft(), size);
  CMiniFrameWnd::CalcBorders(&m_rectActualFrameSize);
  m_rectActualFrameSize.InflateRect(-ContextCxBorder2(), -ContextCyBorder2());
  // Kept as a size at the origin: a bar of 100 by 40 in a frame of 108 by 60 gives 8 by 20, which
  // Stretch adds to each new bar size.
  m_rectFrameBorders = CRect(CPoint(0, 0), CSize(m_rectActualFrameSize.Width() - m_rectActualSize.Width(),
                                                 m_rectActualFrameSize.Height() - m_rectActualSize.Height()));
  m_dwOverDockStyle = 0;
  // The offset is zero here, so this just draws the first outline.
  Stretch(pt);
  Track();
}

// Mouse steps add up in the requested rectangle, not in the snapped one, or small steps would be
// lost. If 100 is dragged to 130 and the bar settles for 120, a further step of 10 asks for 140,
// not 130.
void CDockContext::Stretch(CPoint pt) {
  CPoint offset(pt.x - m_ptLast.x, pt.y - m_ptLast.y);
  int nLength;
  DWORD dwMode = LM_HORZ;
  if (m_nHitTest == HTLEFT || m_nHitTest == HTRIGHT) {
    if (m_nHitTest == HTLEFT)
      m_rectRequestedSize.left += offset.x;
    else
      m_rectRequestedSize.right += offset.x;
    nLength = m_rectRequestedSize.Width();
  } else {
    // Tells the bar that the length is a height, not a width.
    dwMode |= LM_LENGTHY;
    if (m_nHitTest == HTTOP)
      m_rectRequestedSize.top += offset.y;
    else
      m_rectRequestedSize.bottom += offset.y;
    nLength = m_rectRequestedSize.Height();
  }
  // Dragging past the opposite edge would make the length negative, and -1 is what StartDrag
  // passes when it asks for no particular length.
  if (nLength < 0) nLength = 0;
  CSize size = m_pBar->CalcDynamicLayout(nLength, dwMode);

  // The frame may not leave the screen entirely.
  CRect rectDesk;
  ::GetWindowRect(::GetDesktopWindow(), &rectDesk);
  CRect rectTemp = m_rectActualFrameSize;
  CRect rect;
  // Dragging the left or top edge holds the bottom right corner still. With the frame's right at
  // 300, a bar width of 120 and borders of 8, the new left is 172.
  if (m_nHitTest == HTLEFT || m_nHitTest == HTTOP) {
    rectTemp.left = rectTemp.right - (size.cx + m_rectFrameBorders.Width());
    rectTemp.top = rectTemp.bottom - (size.cy + m_rectFrameBorders.Height());
    // When the new frame would miss the desktop altogether, the last outline stays.
    if (rect.IntersectRect(&rectDesk, &rectTemp)) {
      m_rectActualSize.left = m_rectActualSize.right - size.cx;
      m_rectActualSize.top = m_rectActualSize.bottom - size.cy;
      m_rectActualFrameSize.left = rectTemp.left;
      m_rectActualFrameSize.top = rectTemp.top;
    }
  } else {
    rectTemp.right = rectTemp.left + (size.cx + m_rectFrameBorders.Width());
    rectTemp.bottom = rectTemp.top + (size.cy + m_rectFrameBorders.Height());
    if (rect.IntersectRect(&rectDesk, &rectTemp)) {
      m_rectActualSize.right = m_rectActualSize.left + size.cx;
      m_rectActualSize.bottom = m_rectActualSize.top + size.cy;
      m_rectActualFrameSize.right = rectTemp.right;
      m_rectActualFrameSize.bottom = rectTemp.bottom;
    }
  }
  m_ptLast = pt;
  DrawFocusRect();
}

void CDockContext::EndResize() {
  CancelLoop();
  // The width is enough even after a drag of the top or bottom edge, because Stretch has already
  // turned that height into a bar size. LM_COMMIT makes the bar keep it.
  m_pBar->CalcDynamicLayout(m_rectActualSize.Width(), LM_HORZ | LM_COMMIT);
  m_pDockSite->FloatControlBar(m_pBar, m_rectActualFrameSize.TopLeft(),
                               CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI) | CBRS_SIZE_DYNAMIC);
}

// ---- The double click ----

void CDockContext::ToggleDocking() {
  if (m_pDockSite == nullptr) return;
  if (m_pBar->IsFloating()) {
    if ((m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY) == 0) return;  // may not dock at all
    CRect rect = m_rectMRUDockPos;
    CDockBar* pDockBar = nullptr;
    // Without a remembered dock bar both pointers passed below are null, and the choice of place
    // is left to the frame.
    if (m_uMRUDockID >= AFX_IDW_DOCKBAR_TOP && m_uMRUDockID <= AFX_IDW_DOCKBAR_BOTTOM) {
      pDockBar = m_pDockSite->GetDockBar(m_uMRUDockID);
      if (pDockBar != nullptr) pDockBar->ClientToScreen(&rect);
    }
    m_pDockSite->ReDockControlBar(m_pBar, pDockBar, pDockBar != nullptr ? &rect : nullptr);
    m_pDockSite->RecalcLayout();
  } else {
    CPoint ptFloat = m_ptMRUFloatPos;
    if (ptFloat.x < 0 || ptFloat.y < 0) {
      // Never floated: where it stands now.
      ptFloat = m_rectMRUDockPos.TopLeft();
      // The docked place is in client coordinates of the dock bar, which is the parent of a docked
      // bar.
      if (CWnd* pParent = m_pBar->GetParent()) pParent->ClientToScreen(&ptFloat);
    }
    m_pDockSite->FloatControlBar(m_pBar, ptFloat, m_dwMRUFloatStyle);
  }
}

// ---- The tracking loop ----

void CDockContext::InitLoop() {
  // Pending paints first, so that the outline is not drawn over stale pixels.
  MSG msg;
  while (::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessage(&msg);

  // Both styles are copied for the whole loop: m_dwDockStyle says where the bar may dock,
  // m_dwStyle how it lies now. A bar with no alignment counts as horizontal.
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
  if (m_dwStyle == 0) m_dwStyle = CBRS_ALIGN_TOP;
  // Nothing is drawn yet, so the first DrawDragRect must find nothing to erase.
  m_rectLast.SetRectEmpty();
  m_sizeLast = CSize(0, 0);
  m_bForceFrame = m_bFlip = m_bDitherLast = FALSE;

  // The outline is drawn on the screen over every window.
  CWnd* pDesktop = CWnd::GetDesktopWindow();
  DWORD flags = DCX_WINDOW | DCX_CACHE;
  // The lock keeps other windows from painting over the outline; the flag lets this DC draw in
  // spite of it.
  if (pDesktop != nullptr && pDesktop->LockWindowUpdate()) flags |= DCX_LOCKWINDOWUPDATE;
  HDC hdc = ::GetDCEx(nullptr, nullptr, flags);
  m_pDC = hdc != nullptr ? CDC::FromHandle(hdc) : nullptr;
}

void CDockContext::CancelLoop() {
  // Needs the DC, so it comes before the release.
  if (m_pDC != nullptr) DrawFocusRect(TRUE);  // erases the outline
  // Giving up the capture is also what would end the loop in Track; a capture held by another
  // window is left alone.
  if (CWnd::GetCapture() == m_pBar) ::ReleaseCapture();
  if (CWnd* pDesktop = CWnd::GetDesktopWindow()) pDesktop->UnlockWindowUpdate();
  if (m_pDC != nullptr) {
    ::ReleaseDC(nullptr, m_pDC->m_hDC);
    // Marks the loop as over, so that a new one can start.
    m_pDC = nullptr;
  }
}

void CDockContext::DrawFocusRect(BOOL bRemoveRect) {
  if (m_pDC == nullptr) return;
  CSize size(::GetSystemMetrics(SM_CXBORDER), ::GetSystemMetrics(SM_CYBORDER));  // thin over a dock bar
  CBrush* pWhiteBrush = CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  CBrush* pDitherBrush = CDC::GetHalftoneBrush();
  CBrush* pBrush = pWhiteBrush;
  CRect rect;
  if (m_bDragging && Horz(m_dwOverDockStyle)) {
    rect = m_rectDragHorz;
  } else if (m_bDragging && Vert(m_dwOverDockStyle)) {
    rect = m_rectDragVert;
  } else {
    // Floating: a thick, dithered frame.
    size.cx = ::GetSystemMetrics(SM_CXFRAME) - ::GetSystemMetrics(SM_CXBORDER);
    size.cy = ::GetSystemMetrics(SM_CYFRAME) - ::GetSystemMetrics(SM_CYBORDER);
    if (!m_bDragging)
      rect = m_rectActualFrameSize;
    else if ((Horz(m_dwStyle) && !m_bFlip) || (Vert(m_dwStyle) && m_bFlip))
      rect = m_rectFrameDragHorz;
    else
      rect = m_rectFrameDragVert;
    pBrush = pDitherBrush;
  }
  // With no thickness the new frame is empty, and the call below merely erases the old one.
  if (bRemoveRect) size.cx = size.cy = 0;
  // Over a dock bar it looks pressed in by one pixel.
  if (m_bDragging && (Horz(m_dwOverDockStyle) || Vert(m_dwOverDockStyle)))
    rect.InflateRect(-::GetSystemMetrics(SM_CXBORDER), -::GetSystemMetrics(SM_CYBORDER));
  m_pDC->DrawDragRect(&rect, size, &m_rectLast, m_sizeLast, pBrush, m_bDitherLast ? pDitherBrush : pWhiteBrush);
  // DrawDragRect erases by drawing the last frame again, so rectangle, thickness and brush must be
  // kept just as they were used.
  m_rectLast = rect;
  m_sizeLast = size;
  m_bDitherLast = (pBrush == pDitherBrush);
}

void CDockContext::UpdateState(BOOL* pFlag, BOOL bNewValue) {
  // A key held down repeats its message; only a real change is worked out and redrawn.
  if (*pFlag == bNewValue) return;
  *pFlag = bNewValue;
  // Shift only flips a bar that may dock both ways.
  m_bFlip = Horz(m_dwDockStyle) && Vert(m_dwDockStyle) && m_bFlip;
  m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
  DrawFocusRect();
}

// Answers the dock style under the outline, or 0 for floating. With Shift only the first test
// below counts, so the bar does not fall back to its other orientation.
DWORD CDockContext::CanDock() {
  DWORD dwDock = 0;
  BOOL bStyleHorz = Horz(m_dwStyle);
  if (m_bFlip) bStyleHorz = !bStyleHorz;
  // The bar's own orientation first; then, unless Shift forces one, the other orientation
  // when both outlines agree on the dock bar.
  if (bStyleHorz && Horz(m_dwDockStyle))
    dwDock = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_VERT);
  else if (Vert(m_dwDockStyle))
    dwDock = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
  // For a horizontal bar held over the left edge, the first test finds no horizontal dock bar. The
  // left one is then taken only if the horizontal and the vertical outline both report it; if they
  // differ the bar floats.
  if (!m_bFlip) {
    if (dwDock == 0 && Horz(m_dwDockStyle)) {
      DWORD dwCurr = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_VERT);
      dwDock = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_VERT);
      dwDock = (dwDock == dwCurr) ? dwDock : 0;
    }
    if (dwDock == 0 && Vert(m_dwDockStyle)) {
      DWORD dwCurr = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
      dwDock = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
      dwDock = (dwDock == dwCurr) ? dwDock : 0;
    }
  }
  return dwDock;
}

// Asks the frame again with the final outline, this time for the dock bar itself, limited to the
// style already found. Null when there is none, and EndDrag then leaves the bar where it was.
CDockBar* CDockContext::GetDockBar(DWORD dwOverDockStyle) {
  CDockBar* pBar = nullptr;
  if (Horz(dwOverDockStyle)) {
    m_pDockSite->CanDock(m_rectDragHorz, dwOverDockStyle & ~CBRS_ORIENT_VERT, &pBar);
    return pBar;
  }
  if (Vert(dwOverDockStyle)) {
    m_pDockSite->CanDock(m_rectDragVert, dwOverDockStyle & ~CBRS_ORIENT_HORZ, &pBar);
    return pBar;
  }
  return nullptr;
}

// Runs its own message loop while the bar has the capture. Releasing the left button finishes
// through EndDrag or EndResize and answers TRUE; Escape, the right button, a lost capture or
// quitting cancels and answers FALSE, with the bar unmoved.
BOOL CDockContext::Track() {
  // Another window is already tracking the mouse, and its capture must not be taken away.
  if (::GetCapture() != nullptr) {
    CancelLoop();
    return FALSE;
  }
  m_pBar->SetCapture();
  while (CWnd::GetCapture() == m_pBar) {
    MSG msg;
    // GetMessage has swallowed the quit message, so it is posted again for the application's outer
    // loop.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    switch (msg.message) {
      case WM_LBUTTONUP:
        if (m_bDragging)
          EndDrag();
        else
          EndResize();
        return TRUE;
      case WM_MOUSEMOVE:
        // msg.pt is in screen coordinates like the outlines, whereas the message's lParam would be
        // relative to the bar.
        if (m_bDragging)
          Move(msg.pt);
        else
          Stretch(msg.pt);
        break;
      case WM_KEYUP:
        if (m_bDragging) OnKey(static_cast<int>(msg.wParam), FALSE);
        break;
      case WM_KEYDOWN:
        if (m_bDragging) OnKey(static_cast<int>(msg.wParam), TRUE);
        if (msg.wParam == VK_ESCAPE) {
          CancelLoop();
          return FALSE;
        }
        break;
      case WM_RBUTTONDOWN:
        CancelLoop();
        return FALSE;
      // Other messages go on to their windows. If handling one takes the capture away, the loop
      // condition notices it next time round.
      default:
        ::DispatchMessage(&msg);
        break;
    }
  }
  // Reached when the capture was lost or the application is quitting.
  CancelLoop();
  return FALSE;
}
