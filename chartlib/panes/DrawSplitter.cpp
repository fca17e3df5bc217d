/*
 * Lets the user drag a bar between panes and fits the panes to it afterwards. A press on the bar
 * derives the drag limits from the linked neighbours, confines the mouse to them and runs a modal
 * capture loop that moves only an inverted line. When the loop ends with a real offset, the bar
 * takes its new rectangle and the neighbours are laid out against it. Neighbours are held as ids
 * and looked up in the parent at each use, so an id that finds no object is skipped.
 */
#include "platform/platform.h"
#include "chartlib/panes/DrawSplitter.h"

#include <algorithm>

#include "chartlib/objects/CaptureLoop.h"
#include "chartlib/display/ChartDC.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/win/Input.h"

IMPLEMENT_DYNAMIC(CDrawSplitter, CKPDrawObj)

CDrawSplitter::CDrawSplitter(const RECT& rect, CViewObject* pView, CKPBase* pParent)
    : CDrawSplitter(rect, pView, pParent, FALSE) {
  GetBarCursor();
}

CDrawSplitter::CDrawSplitter(const RECT& rect, CViewObject* pView, CKPBase* pParent, BOOL bVertical)
    : CKPDrawObj(rect), m_bVertical(bVertical) {
  m_pView = pView;
  m_pParent = pParent;
  m_cMoveMode = bVertical ? KPMOVE_VERTICAL : KPMOVE_HORIZONTAL;
}

HCURSOR CDrawSplitter::GetBarCursor() const {
  static HCURSOR s_hCursor = [] {
    HCURSOR h = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(28549));
    return h ? h : ::LoadCursor(nullptr, IDC_SIZEWE);
  }();
  return s_hCursor;
}

void CDrawSplitter::DeleteContents() {
  m_First.RemoveAll();
  m_Second.RemoveAll();
}

void CDrawSplitter::ResetLinks() {
  DeleteContents();
  m_rcCurrent.SetRectEmpty();
}

int CDrawSplitter::AddFirstLink(DWORD dwId) { return (int)m_First.Add(dwId); }
int CDrawSplitter::AddSecondLink(DWORD dwId) { return (int)m_Second.Add(dwId); }

BOOL CDrawSplitter::IsLinked(DWORD dwId, int nSide) const {
  const CDWordArray& list = nSide ? m_First : m_Second;
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list.GetAt(i) == dwId) return TRUE;
  return FALSE;
}

int CDrawSplitter::GetFirstLinkedId(int nSide) const {
  const CDWordArray& list = nSide ? m_First : m_Second;
  return list.GetSize() ? (int)list.GetAt(0) : -1;
}

// The near edge of each neighbour side: left/top of a rectangle, and the far one.
namespace {
int LowEdge(const CRect& rc, BOOL bVertical) { return bVertical ? rc.top : rc.left; }
int HighEdge(const CRect& rc, BOOL bVertical) { return bVertical ? rc.bottom : rc.right; }
}  // namespace

// Each limit starts at the bar's own edge and only widens, leaving a neighbour 10 units. With a
// bar at 200 to 204, a first neighbour from 50 and a second one ending at 400, the limits are 60
// and 390. A first neighbour starting at 195 would give 205, so the low limit stays 200.
BOOL CDrawSplitter::GetDragLimits(int* pLow, int* pHigh) {
  CRect rcBar = m_rcCurrent;
  rcBar.NormalizeRect();
  int nLow = LowEdge(rcBar, m_bVertical), nHigh = HighEdge(rcBar, m_bVertical);
  for (INT_PTR i = 0; m_pParent && i < m_First.GetSize(); ++i)
    if (CKPBase* pNeighbour = m_pParent->FindChildById(m_First.GetAt(i))) {
      CRect rc;
      pNeighbour->GetRect(&rc);
      rc.NormalizeRect();
      nLow = std::min(nLow, LowEdge(rc, m_bVertical) + 10);
    }
  for (INT_PTR i = 0; m_pParent && i < m_Second.GetSize(); ++i)
    if (CKPBase* pNeighbour = m_pParent->FindChildById(m_Second.GetAt(i))) {
      CRect rc;
      pNeighbour->GetRect(&rc);
      rc.NormalizeRect();
      nHigh = std::max(nHigh, HighEdge(rc, m_bVertical) - 10);
    }
  *pLow = nLow;
  *pHigh = nHigh;
  return nLow < nHigh;
}

int CDrawSplitter::GetTipRect(RECT* pRect, int, int) {
  int nLow, nHigh;
  CViewObject* pView = m_ViewLink.GetView();
  if (!pRect || !pView || !GetDragLimits(&nLow, &nHigh)) return 0;
  // Across the drag direction the rectangle keeps the bar's own extent, so the clipped cursor
  // cannot leave the bar sideways.
  CRect rc = m_rcCurrent;
  rc.NormalizeRect();
  if (m_bVertical) {
    rc.top = nLow;
    rc.bottom = nHigh;
  } else {
    rc.left = nLow;
    rc.right = nHigh;
  }
  *pRect = rc;
  return pView->LogicalRectToScreen(pRect);
}

int CDrawSplitter::OnLButtonDown(UINT, int x, int y, LPARAM) {
  CRect rcClip;
  // GetTipRect fails without a view, so the view is used below without another test.
  if (!HasLinks() || !GetTipRect(&rcClip, x, y)) return 0;
  CViewObject* pView = m_ViewLink.GetView();
  HWND hWnd = pView->GetSafeHwnd();

  // The cursor stays inside the limits; posted mouse positions are held to them as well.
  POINT ptLimits[2] = {{rcClip.left, rcClip.top}, {rcClip.right, rcClip.bottom}};
  ::ScreenToClient(hWnd, &ptLimits[0]);
  ::ScreenToClient(hWnd, &ptLimits[1]);
  CRect rcBar = m_rcCurrent;
  rcBar.NormalizeRect();
  pView->LPtoDP(&rcBar);
  const int nPress = m_bVertical ? y : x;
  const int nBarStart = m_bVertical ? rcBar.top : rcBar.left;
  // The limits apply to the bar's edges, not to the mouse, so they are shifted by where the bar
  // was gripped. For a bar at 200 to 204 pressed at 203 with limits 60 and 390, the mouse may
  // range from 63 to 389.
  const int nLowest = (m_bVertical ? ptLimits[0].y : ptLimits[0].x) + (nPress - nBarStart);
  const int nHighest = (m_bVertical ? ptLimits[1].y : ptLimits[1].x) - (HighEdge(rcBar, m_bVertical) - nPress);

  ::SetCapture(hWnd);
  ::ClipCursor(&rcClip);
  CDC dc;
  dc.Attach(::GetDC(hWnd));
  const COLORREF crBack = GetPublicData()->GetColorOf(4, RGB(0, 0, 0));
  CPen pen(PS_SOLID, 1, RGB(255 - GetRValue(crBack), 255 - GetGValue(crBack), 255 - GetBValue(crBack)));
  CPen* pOldPen = dc.SelectObject(&pen);
  // R2_NOT inverts the pixels beneath, so drawing the same line a second time erases it.
  const int nOldRop = dc.SetROP2(R2_NOT);
  auto drawLine = [&](int nAt) {
    if (m_bVertical) {
      dc.MoveTo(rcBar.left, nAt);
      dc.LineTo(rcBar.right, nAt);
    } else {
      dc.MoveTo(nAt, rcBar.top);
      dc.LineTo(nAt, rcBar.bottom);
    }
  };

  int nOffset = 0, nLine = 0;
  BOOL bShown = FALSE;
  const BOOL bCancelled = RunCaptureLoop(hWnd, [&](POINT pt) {
    int nAt = m_bVertical ? pt.y : pt.x;
    // std::clamp requires its upper bound not to be below the lower one, which the inner max
    // ensures.
    nAt = std::clamp(nAt, nLowest, std::max(nLowest, nHighest));
    if (bShown) drawLine(nLine);
    nLine = nAt;
    drawLine(nLine);
    bShown = TRUE;
    nOffset = nAt - nPress;
  });
  // Erases the last line, also after a cancelled drag.
  if (bShown) drawLine(nLine);
  dc.SetROP2(nOldRop);
  // The pen must be out of the DC before its destructor deletes it.
  dc.SelectObject(pOldPen);
  ::ReleaseDC(hWnd, dc.Detach());
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  ::ClipCursor(nullptr);

  // A cancelled drag, or one ending where it began, leaves the layout untouched.
  if (bCancelled || nOffset == 0) return 0;
  CRect rcMoved = m_rcCurrent;
  rcMoved.OffsetRect(m_bVertical ? 0 : nOffset, m_bVertical ? nOffset : 0);
  // The bar is moved first because Refresh reads the neighbours' new edges from m_rcCurrent.
  RequestLayout(rcMoved);
  Refresh();
  return 1;
}

void CDrawSplitter::Refresh() { LayoutNeighbours(); }

// Moves only the edge of each neighbour that faces the bar, leaving its other three alone. A bar
// at 200 to 204 makes first neighbours end at 199 and second ones start at 205. The result counts
// the stored second ids, including those the parent did not find.
int CDrawSplitter::LayoutNeighbours() {
  CRect rcBar = m_rcCurrent;
  rcBar.NormalizeRect();
  for (INT_PTR i = 0; m_pParent && i < m_First.GetSize(); ++i)
    if (CKPBase* pNeighbour = m_pParent->FindChildById(m_First.GetAt(i))) {
      CRect rc;
      pNeighbour->GetRect(&rc);
      rc.NormalizeRect();
      (m_bVertical ? rc.bottom : rc.right) = (m_bVertical ? rcBar.top : rcBar.left) - 1;
      pNeighbour->RequestLayout(rc);
    }
  for (INT_PTR i = 0; m_pParent && i < m_Second.GetSize(); ++i)
    if (CKPBase* pNeighbour = m_pParent->FindChildById(m_Second.GetAt(i))) {
      CRect rc;
      pNeighbour->GetRect(&rc);
      rc.NormalizeRect();
      (m_bVertical ? rc.top : rc.left) = (m_bVertical ? rcBar.bottom : rcBar.right) + 1;
      pNeighbour->RequestLayout(rc);
    }
  return (int)m_Second.GetSize();
}

void CDrawSplitter::PaintTo(CDC* pDC) {
  if (!pDC) return;
  CChartDC chartDC(pDC);
  CBrush brush(RGB(255, 255, 255));
  chartDC.FillRect(&m_rcCurrent, &brush);
}

int CDrawSplitter::OnSetCursor(UINT nHitTest, int, int) {
  if (!IsVisible() || nHitTest != 0) return 0;
  ::SetCursor(GetBarCursor());
  AfterChildMoved();
  return 1;
}
