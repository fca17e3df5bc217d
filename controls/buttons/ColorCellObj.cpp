/*
 * Keeps one palette cell's colour and outline, tests points against it and draws it plain or
 * selected. SetRect and SetHexagon switch between the two outlines, and hit test and drawing
 * follow the one set last. The brush is made at the first drawing and dropped when the colour
 * changes. Draw brackets its work with PrepareDC and RestoreDC, which share one saved DC level, so
 * the pair must not be nested on the same cell.
 */
#include "controls/buttons/ColorCellObj.h"

#include <cmath>

IMPLEMENT_DYNCREATE(CColorCellObj, CObject)

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain cast would cut both to 2
// and -2.
int RoundAway(double v) { return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

CColorCellObj::~CColorCellObj() {
  if (m_hBrush) ::DeleteObject(m_hBrush);
}

void CColorCellObj::SetColor(COLORREF cr) {
  if (cr == m_crColor) return;
  m_crColor = cr;
  // The brush must not be selected in a DC at this point, so the colour may not change between
  // PrepareDC and RestoreDC.
  if (m_hBrush) ::DeleteObject(m_hBrush);
  m_hBrush = nullptr;
}

BOOL CColorCellObj::HitTest(int x, int y) {
  // PtInRect leaves out the right and bottom edges, so of two cells that share an edge only one is
  // hit.
  if (!m_bHexagon) return ::PtInRect(&m_rcCell, POINT{x, y});
  HRGN rgn = ::CreatePolygonRgn(m_ptVertex, 6, WINDING);
  BOOL bIn = rgn && ::PtInRegion(rgn, x, y);
  if (rgn) ::DeleteObject(rgn);
  return bIn;
}

void CColorCellObj::PrepareDC(CDC* pDC) {
  m_nSavedDC = pDC->SaveDC();
  pDC->SetBkMode(TRANSPARENT);
  if (!m_hBrush) m_hBrush = ::CreateSolidBrush(m_crColor);
  ::SelectObject(pDC->GetSafeHdc(), m_hBrush);
  ::SelectObject(pDC->GetSafeHdc(), ::GetStockObject(NULL_PEN));
}

void CColorCellObj::RestoreDC(CDC* pDC) { pDC->RestoreDC(m_nSavedDC); }

void CColorCellObj::Draw(CDC* pDC) {
  PrepareDC(pDC);
  pDC->FillSolidRect(&m_rcCell, ::GetSysColor(COLOR_BTNFACE));
  if (m_bHexagon) {
    pDC->Polygon(m_ptVertex, 6);
  } else {
    CRect rc(m_rcCell);
    rc.DeflateRect(m_nInset, m_nInset);
    ::FillRect(pDC->GetSafeHdc(), &rc, m_hBrush);
    HBRUSH frame = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
    ::FrameRect(pDC->GetSafeHdc(), &rc, frame);
    ::DeleteObject(frame);
  }
  RestoreDC(pDC);
}

// For a rectangle from 10 to 30 the black frame lies one pixel outside, from 9 to 31, and the
// white ones at 11 and 12 on the left. A repaint must therefore cover more than the cell.
void CColorCellObj::DrawSelected(CDC* pDC) {
  HDC hdc = pDC->GetSafeHdc();
  if (!m_bHexagon) {
    CRect rc(m_rcCell);
    rc.DeflateRect(1, 1);
    HBRUSH white = HBRUSH(::GetStockObject(WHITE_BRUSH)), black = HBRUSH(::GetStockObject(BLACK_BRUSH));
    ::FrameRect(hdc, &rc, white);
    rc.DeflateRect(1, 1);
    ::FrameRect(hdc, &rc, white);
    CRect outer(m_rcCell);
    outer.InflateRect(1, 1);
    ::FrameRect(hdc, &outer, black);
    return;
  }
  // The black frame shows on each side of the 3-pixel white one: 2 pixels round a white cell.
  int nBlack = m_crColor == RGB(255, 255, 255) ? 2 : 1;
  int saved = ::SaveDC(hdc);
  ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
  HPEN black = ::CreatePen(PS_SOLID, 3 + 2 * nBlack, RGB(0, 0, 0));
  ::SelectObject(hdc, black);
  ::Polygon(hdc, m_ptVertex, 6);
  HPEN white = ::CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
  ::SelectObject(hdc, white);
  ::Polygon(hdc, m_ptVertex, 6);
  ::RestoreDC(hdc, saved);
  ::DeleteObject(black);
  ::DeleteObject(white);
}

void CColorCellObj::SetHexagon(int x, int y, int nSize) {
  // nSize / 2 is a whole-number division, so an odd size loses half a pixel. For centre (10, 10)
  // and size 12, h is 6 and s about 3.46, giving (4,7), (10,4), (16,7), (16,14), (10,17), (4,14).
  double h = nSize / 2, s = nSize * 0.57735026 / 2;
  const double pts[6][2] = {{x - h, y - s}, {double(x), y - h}, {x + h, y - s},
                            {x + h, y + s + 1}, {double(x), y + h + 1}, {x - h, y + s + 1}};
  for (int i = 0; i < 6; ++i) m_ptVertex[i] = {RoundAway(pts[i][0]), RoundAway(pts[i][1])};
  m_bHexagon = TRUE;
}
