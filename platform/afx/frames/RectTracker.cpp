/*
 * Draws a rectangle with its border, hatching and grab handles, tells which part of it a point
 * touches, and lets the mouse move or size it. Painting and hit testing share GetHandleRect and
 * GetHandleMask, so a handle is grabbed where it is drawn. Track finds the handle under the point,
 * and TrackHandle then runs its own message loop, rewriting m_rect at each mouse move.
 * TrackRubberBand runs the same loop on an empty rectangle. m_rectLast and m_bErase remember the
 * XOR frame now on screen. m_rect may be left inverted, so the geometry works on normalized
 * copies.
 */
#include "platform/afx/frames/RectTracker.h"

#include <algorithm>
#include <cstdlib>

#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/platform.h"

namespace {

// Handle positions as fractions of the rectangle: 0 left/top, 1 middle, 2 right/bottom.
const int kHandleX[8] = {0, 2, 2, 0, 1, 2, 1, 0};
const int kHandleY[8] = {0, 0, 2, 2, 0, 1, 2, 1};
// The handle an inverted rectangle turns a handle into: x flipped, y flipped.
const int kFlipX[8] = {1, 0, 3, 2, 4, 7, 6, 5};
// Corner 0 flipped both ways becomes 1 by kFlipX and then 2 by kFlipY, the opposite corner. The
// order of all four tables follows TrackerHit, so the enum and the tables change together.
const int kFlipY[8] = {3, 2, 1, 0, 6, 5, 4, 7};

LPCSTR CursorOf(int hit) {
  switch (hit) {
    case CRectTracker::hitTopLeft:
    case CRectTracker::hitBottomRight:
      return IDC_SIZENWSE;
    case CRectTracker::hitTopRight:
    case CRectTracker::hitBottomLeft:
      return IDC_SIZENESW;
    case CRectTracker::hitTop:
    case CRectTracker::hitBottom:
      return IDC_SIZENS;
    case CRectTracker::hitLeft:
    case CRectTracker::hitRight:
      return IDC_SIZEWE;
    default:
      return IDC_SIZEALL;
  }
}

}  // namespace

CRectTracker::CRectTracker() = default;

CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : m_nStyle(nStyle) {
  if (lpSrcRect) m_rect = *lpSrcRect;
}

CRectTracker::~CRectTracker() = default;

// Without resizeOutside the size is held to a quarter of the shorter side, but at least 1: with
// m_nHandleSize 7 a 20 by 40 rectangle gets 5 and a 3 by 3 one gets 1. The sides are taken
// absolute because the rectangle may be inverted.
int CRectTracker::GetHandleSize(LPCRECT lpRect) const {
  CRect r = lpRect ? CRect(lpRect) : m_rect;
  int size = m_nHandleSize;
  if (!(m_nStyle & resizeOutside)) {
    // Handles inside a small rectangle must leave room to grab it.
    int limit = std::min(std::abs(r.Width()), std::abs(r.Height())) / 4;
    size = std::max(1, std::min(size, limit));
  }
  return size;
}

// Bit i stands for handle i. The side handles appear only on a side longer than four handle sizes,
// with 7 longer than 28, so that they do not crowd the corners.
UINT CRectTracker::GetHandleMask() const {
  UINT mask = 0x0F;  // the corners
  CRect r = m_rect;
  r.NormalizeRect();
  int size = m_nHandleSize * 4;
  if (r.Width() > size) mask |= 0x50;  // top and bottom
  if (r.Height() > size) mask |= 0xA0;  // left and right
  return mask;
}

// nHandle must be 0 to 7, since it indexes the position tables. With resizeOutside, size 7 and a
// left edge at 10, a left handle spans 4 to 11 and overlaps the rectangle by one pixel.
void CRectTracker::GetHandleRect(int nHandle, CRect* pHandleRect) const {
  CRect r = m_rect;
  r.NormalizeRect();
  int size = GetHandleSize();
  if ((m_nStyle & (solidLine | dottedLine)) && !(m_nStyle & resizeOutside)) r.InflateRect(1, 1);
  if (m_nStyle & resizeOutside) r.InflateRect(size - 1, size - 1);
  int xs[3] = {r.left, r.left + (r.Width() - size) / 2, r.right - size};
  int ys[3] = {r.top, r.top + (r.Height() - size) / 2, r.bottom - size};
  int h = NormalizeHit(nHandle);
  pHandleRect->SetRect(xs[kHandleX[h]], ys[kHandleY[h]], xs[kHandleX[h]] + size, ys[kHandleY[h]] + size);
}

int CRectTracker::NormalizeHit(int nHandle) const {
  // The middle looks the same whichever way the rectangle is turned, and as index 8 it lies past
  // the end of the flip tables.
  if (nHandle < 0 || nHandle == hitMiddle) return nHandle;
  if (m_rect.Width() < 0) nHandle = kFlipX[nHandle];
  if (m_rect.Height() < 0) nHandle = kFlipY[nHandle];
  return nHandle;
}

void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const {
  CRect r = m_rect;
  r.NormalizeRect();
  int grow = (m_nStyle & (resizeOutside | hatchedBorder)) ? GetHandleSize() - 1 : 0;
  r.InflateRect(grow, grow);
  if (m_nStyle & (solidLine | dottedLine)) r.InflateRect(1, 1);
  *lpTrueRect = r;
}

void CRectTracker::Draw(CDC* pDC) const {
  if (!pDC) return;
  HDC dc = pDC->GetSafeHdc();
  int saved = SaveDC(dc);
  CRect r = m_rect;
  r.NormalizeRect();
  SetBkMode(dc, TRANSPARENT);
  if (m_nStyle & (solidLine | dottedLine)) {
    HPEN pen = CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    CRect line = r;
    line.InflateRect(1, 1);
    Rectangle(dc, line.left, line.top, line.right, line.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  if (m_nStyle & (hatchInside | hatchedBorder)) {
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    if (m_nStyle & hatchInside) FillRect(dc, &r, hatch);
    if (m_nStyle & hatchedBorder) {
      CRect outer;
      GetTrueRect(&outer);
      // Four strips between the outer rectangle and r. The side strips run only from r.top to
      // r.bottom, so that no corner is hatched twice.
      CRect bands[4] = {{outer.left, outer.top, outer.right, r.top},
                        {outer.left, r.bottom, outer.right, outer.bottom},
                        {outer.left, r.top, r.left, r.bottom},
                        {r.right, r.top, outer.right, r.bottom}};
      for (const CRect& b : bands)
        if (!b.IsRectEmpty()) FillRect(dc, &b, hatch);
    }
    DeleteObject(hatch);
  }
  if (m_nStyle & (resizeInside | resizeOutside)) {
    UINT mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
      if (!(mask & (1u << i))) continue;
      CRect h;
      GetHandleRect(i, &h);
      pDC->FillSolidRect(&h, RGB(0, 0, 0));
    }
  }
  RestoreDC(dc, saved);
}

BOOL CRectTracker::SetCursor(CWnd* pWnd, UINT nHitTest) const {
  if (!pWnd || nHitTest != HTCLIENT) return FALSE;
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(pWnd->m_hWnd, &p);
  int hit = HitTest(p);
  if (hit < 0) return FALSE;
  ::SetCursor(::LoadCursor(nullptr, CursorOf(NormalizeHit(hit))));
  return TRUE;
}

// Handles are tried before the middle, since inside handles lie over the rectangle. The index
// returned is not normalized: in an inverted rectangle it names the stored side, which is the one
// TrackHandle has to move.
int CRectTracker::HitTestHandles(CPoint point) const {
  CRect truth;
  GetTrueRect(&truth);
  if (!truth.PtInRect(point)) return hitNothing;
  if (m_nStyle & (resizeInside | resizeOutside)) {
    UINT mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
      if (!(mask & (1u << i))) continue;
      CRect h;
      GetHandleRect(i, &h);
      if (h.PtInRect(point)) return i;
    }
  }
  CRect r = m_rect;
  r.NormalizeRect();
  if (m_nStyle & (solidLine | dottedLine)) r.InflateRect(1, 1);
  return r.PtInRect(point) ? hitMiddle : hitNothing;
}

int CRectTracker::HitTest(CPoint point) const {
  int hit = HitTestHandles(point);
  return hit < 0 ? hitNothing : hit;
}

void CRectTracker::AdjustRect(int, LPRECT) {}
void CRectTracker::OnChangedRect(const CRect&) {}

void CRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd) {
  CRect r = *lpRect;
  r.NormalizeRect();
  if (pWndClipTo && pWnd && pWndClipTo != pWnd) {
    ::MapWindowPoints(pWnd->m_hWnd, pWndClipTo->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  }
  // The XOR frame: drawing it again where it was takes it away.
  if (m_bErase) pDC->DrawFocusRect(&m_rectLast);
  pDC->DrawFocusRect(&r);
  m_rectLast = r;
  m_bErase = true;
}

BOOL CRectTracker::TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo) {
  if (!pWnd || ::GetCapture()) return FALSE;
  CRect rectSave = m_rect;
  CRect start = m_rect;
  // What the mouse moves: the sides of the rectangle the handle stands for.
  bool moveLeft = false, moveRight = false, moveTop = false, moveBottom = false;
  if (nHandle == hitMiddle) {
    moveLeft = moveRight = moveTop = moveBottom = true;
  } else {
    int hx = kHandleX[nHandle], hy = kHandleY[nHandle];
    moveLeft = hx == 0;
    moveRight = hx == 2;
    moveTop = hy == 0;
    moveBottom = hy == 2;
  }
  HWND hWnd = pWnd->m_hWnd;
  ::SetCapture(hWnd);
  ::UpdateWindow(hWnd);
  CWnd* pDrawWnd = pWndClipTo ? pWndClipTo : pWnd;
  HDC hdc = ::GetDC(pDrawWnd->m_hWnd);
  CDC* pDC = CDC::FromHandle(hdc);
  m_bErase = false;
  bool cancelled = false;
  MSG msg;
  while (::GetCapture() == hWnd) {
    // GetMessage gives 0 for WM_QUIT, which is posted again so that the outer message loop sees it
    // too.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      cancelled = true;
      break;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_MOUSEMOVE) {
      // The casts to short keep negative coordinates, which occur once the captured mouse is left
      // of or above the window.
      CPoint p(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
      if (msg.hwnd != hWnd) {
        ::MapWindowPoints(msg.hwnd, hWnd, &p, 1);
      }
      // The offset counts from the start point and is applied to the start rectangle, so a clamp
      // in one step leaves no error in the next.
      int dx = p.x - point.x, dy = p.y - point.y;
      CRect r = start;
      if (moveLeft) r.left += dx;
      if (moveRight) r.right += dx;
      if (moveTop) r.top += dy;
      if (moveBottom) r.bottom += dy;
      if (nHandle != hitMiddle) {
        // Keep the minimum size, and the orientation unless inverting is allowed.
        if (!m_bAllowInvert) {
          // Only the dragged side gives way: with right at 100 and a minimum width of 20, left
          // stops at 80.
          if (moveLeft && r.left > r.right - m_sizeMin.cx) r.left = r.right - m_sizeMin.cx;
          if (moveRight && r.right < r.left + m_sizeMin.cx) r.right = r.left + m_sizeMin.cx;
          if (moveTop && r.top > r.bottom - m_sizeMin.cy) r.top = r.bottom - m_sizeMin.cy;
          if (moveBottom && r.bottom < r.top + m_sizeMin.cy) r.bottom = r.top + m_sizeMin.cy;
        }
      }
      m_rect = r;
      AdjustRect(nHandle, &m_rect);
      if (msg.message == WM_MOUSEMOVE) {
        if (m_rect != m_rectLast || !m_bErase) {
          CRect old = m_rectLast;
          DrawTrackerRect(&m_rect, pWndClipTo, pDC, pWnd);
          OnChangedRect(old);
        }
        continue;
      }
      break;  // the button came up
    }
    if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
      cancelled = true;
      break;
    }
    // Keys are swallowed so that they do not act on the window during the drag; other messages,
    // painting among them, are still dispatched.
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) continue;
    ::DispatchMessage(&msg);
  }
  if (m_bErase) pDC->DrawFocusRect(&m_rectLast);
  m_bErase = false;
  ::ReleaseDC(pDrawWnd->m_hWnd, hdc);
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (cancelled) {
    m_rect = rectSave;
    return FALSE;
  }
  return m_rect != rectSave;
}

BOOL CRectTracker::Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert, CWnd* pWndClipTo) {
  int hit = HitTest(point);
  if (hit < 0) return FALSE;
  m_bAllowInvert = bAllowInvert;
  return TrackHandle(hit, pWnd, point, pWndClipTo);
}

// The band starts as an empty rectangle at the point and drags its bottom right corner. The
// minimum size is 0 meanwhile, since without inversion the band would jump to it at the first
// move, and it is put back whatever the outcome. A band without width or height gives FALSE.
BOOL CRectTracker::TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert) {
  m_bAllowInvert = bAllowInvert;
  m_rect.SetRect(point.x, point.y, point.x, point.y);
  CSize saved = m_sizeMin;
  m_sizeMin = CSize(0, 0);
  BOOL r = TrackHandle(hitBottomRight, pWnd, point, nullptr);
  m_sizeMin = saved;
  if (!r) return FALSE;
  CRect n = m_rect;
  n.NormalizeRect();
  return !n.IsRectEmpty();
}
