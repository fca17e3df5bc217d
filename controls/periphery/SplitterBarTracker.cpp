/*
 * Tracks the dragging of a bar that is simply the gap between two child windows. The owner
 * forwards its mouse messages: the press captures the mouse and draws the tracker, each move
 * shifts it, and the release sends the parent the total distance. The windows stay where they are
 * until the parent moves them, for which MoveEdge is the helper.
 */
#include "controls/periphery/SplitterBarTracker.h"

#include <algorithm>

namespace {
// The program's splitter-bar cursor.
constexpr UINT kSplitterBarCursor = 28551;
}  // namespace

namespace {
CRect ChildRect(CWnd* pWnd, CWnd* pParent) {
  CRect rect;
  pWnd->GetWindowRect(&rect);
  pParent->ScreenToClient(&rect);
  return rect;
}
}  // namespace

CSplitterBarTracker::CSplitterBarTracker() {
  m_hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kSplitterBarCursor));
}

CSplitterBarTracker::~CSplitterBarTracker() {
  if (m_hCursor) ::DestroyCursor(m_hCursor);
}

BOOL CSplitterBarTracker::GetBarRect(CRect& rect) {
  if (!m_pFirst || !m_pSecond || !m_pParent || !m_pFirst->GetSafeHwnd() || !m_pSecond->GetSafeHwnd() ||
      !m_pParent->GetSafeHwnd())
    return FALSE;
  const CRect first = ChildRect(m_pFirst, m_pParent);
  const CRect second = ChildRect(m_pSecond, m_pParent);
  if (IsHorizontal()) {
    rect.SetRect(first.right, first.top, second.left, first.bottom);
    // The bar's own size becomes the unit of the margin in Clamp: windows ending at 100 and
    // starting at 106 give a minimum of 6.
    m_nMinX = rect.Width();
    m_nMinY = rect.Height();
    return TRUE;
  }
  rect.SetRect(first.left, first.bottom, first.right, second.top);
  return rect.Height() > 0;
}

// With m_nMinX 6 and a client area from 0 to 400, x is held between 12 and 388. The lower limit is
// applied last, so it wins if the area is too narrow for both.
CPoint CSplitterBarTracker::Clamp(CPoint point) const {
  CRect client;
  m_pParent->GetClientRect(&client);
  if (IsHorizontal())
    point.x = std::max(client.left + 2 * m_nMinX, std::min(point.x, client.right - 2 * m_nMinX));
  else
    point.y = std::max(client.top + 2 * m_nMinY, std::min(point.y, client.bottom - 2 * m_nMinY));
  return point;
}

void CSplitterBarTracker::OnLButtonDown(UINT, CPoint point, CWnd*) {
  CRect bar;
  if (!GetBarRect(bar) || !bar.PtInRect(point)) return;
  // Captured so that moves and the release still arrive when the mouse leaves the parent.
  m_pParent->SetCapture();
  if (m_hCursor) ::SetCursor(m_hCursor);
  m_bDragging = TRUE;
  m_ptStart = m_ptLast = point;
  m_rcTracker = bar;
  DrawTracker(m_rcTracker);
}

void CSplitterBarTracker::OnMouseMove(UINT, CPoint point, CWnd*) {
  CRect bar;
  if (GetBarRect(bar) && bar.PtInRect(point) && m_hCursor) ::SetCursor(m_hCursor);
  if (!m_bDragging || point == m_ptLast || !m_pParent) return;
  point = Clamp(point);
  // Drawing at the old place a second time erases the tracker, so m_rcTracker must not change
  // between one drawing and its erasure.
  DrawTracker(m_rcTracker);
  if (IsHorizontal())
    m_rcTracker.OffsetRect(point.x - m_ptLast.x, 0);
  else
    m_rcTracker.OffsetRect(0, point.y - m_ptLast.y);
  DrawTracker(m_rcTracker);
  // The clamped point is kept, so the next offset starts from where the tracker really stands.
  m_ptLast = point;
}

int CSplitterBarTracker::OnLButtonUp(UINT, CPoint point, CWnd*) {
  if (!m_bDragging || !m_pParent) return 0;
  point = Clamp(point);
  if (point != m_ptStart) {
    const int nDistance = IsHorizontal() ? point.x - m_ptStart.x : point.y - m_ptStart.y;
    // Sent before Invalidate, so the parent can move its windows first; the repaint then also
    // wipes the last tracker. A press at x 100 released at 130 sends 30, and a move to the left
    // sends a negative distance.
    m_pParent->SendMessage(WM_SPLITTER_MOVED, IsHorizontal() ? 1 : 0, nDistance);
  }
  m_pParent->Invalidate();
  ::ReleaseCapture();
  m_bDragging = FALSE;
  return -1;
}

void CSplitterBarTracker::DrawTracker(const CRect& rect) {
  if (!m_pParent || !m_pParent->GetSafeHwnd()) return;
  CDC* pDC = m_pParent->GetDC();
  if (!pDC) return;
  CBrush brush(::GetSysColor(COLOR_BTNFACE));
  CBrush* pOld = pDC->SelectObject(&brush);
  const int nOldRop = pDC->SetROP2(R2_NOT);
  // PATINVERT combines the brush with the screen by XOR, so the same call twice restores the
  // pixels.
  pDC->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
  pDC->SetROP2(nOldRop);
  pDC->SelectObject(pOld);
  m_pParent->ReleaseDC(pDC);
}

void MoveEdge(CWnd* pWnd, int nDelta, int nEdge, BOOL bHorizontal) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return;
  CWnd* pParent = pWnd->GetParent();
  CRect rect;
  pWnd->GetWindowRect(&rect);
  // MoveWindow takes a child's position in parent coordinates, hence the conversion from the
  // screen. Moving the first window's edge 1 and the second's edge 0 by the same 30 takes a gap of
  // 100 to 106 to 130 to 136.
  if (pParent) pParent->ScreenToClient(&rect);
  if (nEdge == 2) {
    rect.OffsetRect(bHorizontal ? nDelta : 0, bHorizontal ? 0 : nDelta);
  } else if (bHorizontal) {
    (nEdge == 1 ? rect.right : rect.left) += nDelta;
  } else {
    (nEdge == 1 ? rect.bottom : rect.top) += nDelta;
  }
  pWnd->MoveWindow(&rect);
}
