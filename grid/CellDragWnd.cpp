// The drag window of a grid cell: its window class, the cursor confinement and the painting of
// the dragged cell.
#include "grid/CellDragWnd.h"

#include "controls/periphery/BufferedDC.h"
#include "grid/KPGridCtrl.h"

BEGIN_MESSAGE_MAP(CCellDragWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CCellDragWnd::Create(const RECT& rcCell, const RECT& rcClip, CKPGridCtrl* pGrid, int nRow, int nCol, BOOL bNoClip,
                          int) {
  m_pGrid = pGrid;
  m_nRow = nRow;
  m_nCol = nCol;
  m_bNoClip = bNoClip;
  static const BOOL bRegistered = [] {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = ClassName();
    return AfxRegisterClass(&wc);
  }();
  if (!bRegistered) {
    delete this;
    return FALSE;
  }
  if (!m_bNoClip && pGrid && ::IsWindow(pGrid->GetSafeHwnd())) {
    CRect rcGrid;
    pGrid->GetWindowRect(&rcGrid);
    const CRect rcConfine(rcGrid.left, rcClip.top, rcGrid.right, rcClip.bottom);
    ::ClipCursor(&rcConfine);
  }
  // A window that could not be made still passes through PostNcDestroy, which undoes the clip
  // and deletes the object.
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, ClassName(), nullptr, WS_POPUP | WS_DISABLED, rcCell, nullptr, 0);
}

void CCellDragWnd::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  CBufferedDC dc(&paint);
  if (!m_pGrid || !::IsWindow(m_pGrid->GetSafeHwnd())) return;
  rc.right -= 1;
  rc.bottom -= 1;
  // Line state 3: the dragged cell on red, without lines.
  m_pGrid->DrawFixedCell(&dc, m_nRow, m_nCol, rc, TRUE, 3, nullptr, nullptr, nullptr, nullptr);
}

void CCellDragWnd::PostNcDestroy() {
  if (!m_bNoClip) ::ClipCursor(nullptr);
  delete this;
}
