// The technical-analysis page's mouse gestures over its panes: a drag across the bars selects a
// range (the left button zooms into it, the right button offers the range menu), a drag along
// the time axis stretches or narrows the bars, and in the K-line shift mode a drag pans the
// window and the value range.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/views/ViewObject.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/win/Input.h"

namespace {

constexpr DWORD kViewShiftMode = 0x8000;  // the view's K-line shift mode
constexpr int kDragThreshold = 3;         // pixels a press moves before it is a drag
constexpr int kRightSelection = 12;       // the zoom selection's code of the right button

// Follows the pointer while the window holds the capture until the gesture's button comes up
// (TRUE, the release in *pRelease) or Esc, another button or the loss of the capture ends it
// (FALSE). Moves go to onMove in the window's client coordinates.
BOOL FollowPointer(HWND hWnd, UINT nUpMessage, const std::function<void(POINT)>& onMove, MSG* pRelease) {
  ::SetCapture(hWnd);
  BOOL bReleased = FALSE;
  MSG msg;
  while (::GetCapture() == hWnd) {
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    if (msg.message == nUpMessage) {
      onMove(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
      *pRelease = msg;
      bReleased = TRUE;
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      onMove(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
      continue;
    }
    if (msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MBUTTONDBLCLK) break;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  return bReleased;
}

// The selected columns of a pane's plot between two x positions, drawn inverted: a second
// drawing takes it away.
void InvertSelection(CViewObject* pView, const CRect& plot, int x1, int x2) {
  CWnd* pWnd = pView->GetWindow();
  if (!pWnd || !pWnd->GetSafeHwnd() || x1 == x2) return;
  CRect rc(std::min(x1, x2), plot.top, std::max(x1, x2), plot.bottom);
  rc.IntersectRect(&rc, &plot);
  if (rc.IsRectEmpty()) return;
  pView->LPtoDP(&rc);
  rc.NormalizeRect();
  CClientDC dc(pWnd);
  dc.PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), DSTINVERT);
}

}  // namespace

int CCutTechAnalysis::TrackPaneGesture(CDrawTechKLine* pPane, POINT ptStart, BOOL bRight) {
  CViewObject* pView = m_pView;
  HWND hWnd = pView ? pView->GetSafeHwnd() : nullptr;
  if (!pPane || !hWnd) return 0;
  enum { SELECT, STRETCH, PAN } kind = SELECT;
  CDrawTechKLine *pTop = nullptr, *pBottom = nullptr;
  for (int i = 0; i < GetFigureCount(); ++i) {
    CDrawTechKLine* p = GetFigure(i);
    if (!p || !p->IsVisible() || (p->GetPaneFlags() & PANE_COST)) continue;
    CRect rc;
    p->GetRect(&rc);
    if (!pBottom) {
      pTop = pBottom = p;
      continue;
    }
    CRect rcBottom;
    pBottom->GetRect(&rcBottom);
    if (rc.bottom > rcBottom.bottom) pBottom = p;
  }
  (void)pTop;
  if (!bRight && pBottom && PainterOf(pBottom)->GetMarginRect(PAINTER_BOTTOM_MARGIN).PtInRect(ptStart)) {
    kind = STRETCH;
    pPane = pBottom;
  } else if (!bRight && pView->TestStateFlags(kViewShiftMode)) {
    kind = PAN;
  }
  const CRect plot = PainterOf(pPane)->GetDrawRect();
  if (kind == SELECT && !plot.PtInRect(ptStart)) return 0;

  CPoint last = ptStart;
  BOOL bDragging = FALSE;
  int nShownX = ptStart.x;  // the selection's drawn end
  MSG release{};
  const BOOL bReleased = FollowPointer(
      hWnd, bRight ? WM_RBUTTONUP : WM_LBUTTONUP,
      [&](POINT ptDevice) {
        CPoint pt = ptDevice;
        pView->DPtoLP(&pt);
        if (!bDragging && std::abs(pt.x - ptStart.x) < kDragThreshold && std::abs(pt.y - ptStart.y) < kDragThreshold)
          return;
        bDragging = TRUE;
        switch (kind) {
          case SELECT:
            InvertSelection(pView, plot, ptStart.x, nShownX);
            nShownX = std::clamp((int)pt.x, (int)plot.left, (int)plot.right);
            InvertSelection(pView, plot, ptStart.x, nShownX);
            break;
          case STRETCH: {
            // Bars aligned from the right edge grow the other way.
            const int nDistance = (TechChartOptions() & TECHOPT_RIGHT_ALIGNED) ? last.x - pt.x : pt.x - last.x;
            if (nDistance != 0 && pPane->ZoomByDrag(CPoint(nDistance, 0), pt, RECOMPUTE_DRAG_A)) last = pt;
            break;
          }
          case PAN:
            // The value range follows the vertical distance, the window the bars passed.
            if (pt.y != last.y) {
              pPane->OnDrag(CPoint(last.x, last.y), CPoint(last.x, pt.y), 0);
              last.y = pt.y;
            }
            if (pPane->OnDrag(CPoint(last.x, last.y), CPoint(pt.x, last.y), 0)) last.x = pt.x;
            break;
        }
      },
      &release);
  if (kind == SELECT && bDragging) InvertSelection(pView, plot, ptStart.x, nShownX);
  if (!bDragging) {
    // A right click without a drag asks for the context menu as usual.
    if (bRight && bReleased) ::DispatchMessage(&release);
    return 0;
  }
  if (kind == SELECT && bReleased)
    pPane->ZoomByDrag(ptStart, CPoint(std::min(nShownX, (int)plot.right - 1), ptStart.y), bRight ? kRightSelection : 0);
  return 1;
}

int CCutTechAnalysis::OnRButtonDown(UINT, int x, int y, LPARAM) {
  const CPoint point(x, y);
  for (int i = 0; i < GetFigureCount(); ++i) {
    CDrawTechKLine* p = GetFigure(i);
    if (!p || !p->IsVisible() || (p->GetPaneFlags() & PANE_COST)) continue;
    CRect rc;
    p->GetRect(&rc);
    if (rc.PtInRect(point)) return TrackPaneGesture(p, point, TRUE);
  }
  return 0;
}
