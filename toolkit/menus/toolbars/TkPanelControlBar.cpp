/*
 * Sizes a bar around its first child window and keeps that child at the top left of the client
 * area, inside the margins. Sizes flow from GetChildSize through GetContentSize and GetSizeForKind
 * into CalcPanelSize, which both layout overrides share, so the base class's button wrapping plays
 * no part. WindowProc keeps the two in step: size and position messages place the child again,
 * focus is passed on to it, and painting fills the area around it. Without a child, the content
 * shrinks to the margins alone.
 */
#include "toolkit/menus/toolbars/TkPanelControlBar.h"

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkMemoryDC.h"

IMPLEMENT_DYNCREATE(CTkPanelControlBar, CTkToolControlBar)

CTkPanelControlBar::CTkPanelControlBar() { m_nBarOptions |= optPanel; }

CTkPanelControlBar::~CTkPanelControlBar() = default;

CSize CTkPanelControlBar::GetChildSize() const {
  HWND hChild = m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr;
  if (!hChild || !::IsWindow(hChild)) return CSize(0, 0);
  CRect rc;
  ::GetWindowRect(hChild, &rc);
  return rc.Size();
}

CSize CTkPanelControlBar::GetContentSize(int) const {
  const CSize child = GetChildSize();
  return CSize(child.cx + m_rcMargins.left + m_rcMargins.right, child.cy + m_rcMargins.top + m_rcMargins.bottom);
}

int CTkPanelControlBar::GetMinWidth() const { return GetSizeForKind(kindHorzDocked).cx; }

int CTkPanelControlBar::GetMinHeight() const { return GetSizeForKind(kindVertDocked).cy; }

CSize CTkPanelControlBar::GetMinFloatingSize() const { return GetSizeForKind(kindFloating); }

CSize CTkPanelControlBar::GetMinSize() const {
  return GetSizeForKind((IsDockedHorizontally() || IsFloating()) ? kindHorzDocked : kindVertDocked);
}

// The size remembered for a docking state leaves out the final 4 pixels, which go only into the
// returned value. A 200 x 100 child with margins of 5 needs 210 x 110. Docked horizontally without
// a caption it is stored as 212 x 112, with a 16-pixel caption on top as 212 x 128, and the latter
// is returned as 212 x 132 when there is no dock site.
CSize CTkPanelControlBar::CalcPanelSize() {
  CSize extra(0, 0);
  if (!IsFloating()) {
    extra = CSize(2, 2);
    bool bOnTop = false, bCaption = false;
    if (QueryGripper(&bOnTop, &bCaption) && bCaption) {
      if (bOnTop)
        extra.cy = m_rcCaption.Height() + 2;
      else
        extra.cx = m_rcCaption.Width() + 2;
    }
  }
  CSize size;
  const bool bHorzDocked = IsDockedHorizontally();
  if (bHorzDocked) {
    size = extra + GetSizeForKind(kindHorzDocked);
    m_sizeHorzDocked = size;
    m_nNcExtentX = size.cx;
  } else if (IsDockedVertically()) {
    size = extra + GetSizeForKind(kindVertDocked);
    m_sizeVertDocked = size;
    m_nNcExtentY = size.cy;
  } else if (IsFloating()) {
    size = GetSizeForKind(kindFloating);
    m_sizeFloating = size;
  } else {
    size = extra + CSize(20, 20);
  }
  if (!m_pDockSite) {
    if (bHorzDocked)
      size.cy += 4;
    else
      size.cx += 4;
  }
  return size;
}

CSize CTkPanelControlBar::CalcFixedLayout(BOOL, BOOL) {
  const CSize size = CalcPanelSize();
  RecalcNonClient();
  return size;
}

CSize CTkPanelControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // Only this path runs RecalcNonClient; the other modes just ask for a size.
  if (nLength == -1 && !(nMode & (LM_MRUWIDTH | LM_COMMIT)) && (nMode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZDOCK) != 0);
  return CalcPanelSize();
}

void CTkPanelControlBar::RepositionChild(int, int, bool bRedraw) { RepositionChild(bRedraw); }

void CTkPanelControlBar::RepositionChild(bool bRedraw) {
  HWND hChild = m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr;
  if (!hChild) return;
  CRect rcTarget;
  GetClientRect(&rcTarget);
  rcTarget.DeflateRect(m_rcMargins.left, m_rcMargins.top, m_rcMargins.right, m_rcMargins.bottom);
  CRect rcChild;
  ::GetWindowRect(hChild, &rcChild);
  ScreenToClient(&rcChild);
  // Comparing positions is enough, because the move keeps the child's own size.
  if (rcChild.TopLeft() == rcTarget.TopLeft()) return;
  ::MoveWindow(hChild, rcTarget.left, rcTarget.top, rcChild.Width(), rcChild.Height(), bRedraw);
}

void CTkPanelControlBar::PaintPanel() {
  CPaintDC dcPaint(this);
  CRect rcClient;
  GetClientRect(&rcClient);
  CTkMemoryDC dc(&dcPaint, &rcClient, CTkMemoryDC::useBitmap | CTkMemoryDC::fillBackground);
  // Children are clipped out so that the background fill does not cover them.
  if (::GetWindow(m_hWnd, GW_CHILD)) ExcludeChildrenFromClip(&dc, this);
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  if (!pm->IsBarBackgroundPainted(this, 0) || !pm->PaintDockerBackground(dc, this, 0))
    dc.FillSolidRect(&rcClient, pm->GetColor(TKCLR_FACE));
  dc.SelectClipRgn(nullptr);
}

LRESULT CTkPanelControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      // Goes straight to CTkControlBar, bypassing the tool bar's own handling. The layout is
      // requested before the child is placed, so that the placement uses the client area that
      // results.
      const LRESULT result = CTkControlBar::WindowProc(message, wParam, lParam);
      RequestParentLayout();
      RepositionChild(true);
      return result;
    }
    case WM_WINDOWPOSCHANGED: {
      const LRESULT result = CTkControlBar::WindowProc(message, wParam, lParam);
      RepositionChild(true);
      return result;
    }
    case WM_SETFOCUS: {
      const LRESULT result = CTkControlBar::WindowProc(message, wParam, lParam);
      if (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD)) ::SetFocus(hChild);
      return result;
    }
    case WM_PAINT:
      PaintPanel();
      return 0;
    default:
      return CTkToolControlBar::WindowProc(message, wParam, lParam);
  }
}
