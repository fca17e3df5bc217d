/*
 * Draws a menu's balloon tip: a rounded body with an icon, one line of text and a tail that points
 * at an item. SetText has to come before Show, because only Show runs LayoutBalloon, which
 * measures the text, picks the tail's sides and builds the window region. Show moves the window
 * while it is hidden and starts the one-second timer; DoPaint relies on the tail flags and body
 * size of that last layout.
 */
#include "toolkit/menus/popup/TkPopupMenuTipWnd.h"

#include "toolkit/bars/paint/TkPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CTkPopupMenuTipWnd, CTkPopupBaseWnd)

BEGIN_MESSAGE_MAP(CTkPopupMenuTipWnd, CTkPopupBaseWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

const int kTail = 25;        // length of the tail
// The remaining 10 pixels overlap the body, so that joining the two regions leaves no gap.
const int kTailOutside = 15;  // how far its tip lies outside the body

}  // namespace

CTkPopupMenuTipWnd::CTkPopupMenuTipWnd() {
  m_nAnimation = TKANIM_NONE;
  m_nState |= 1;
}

CTkPopupMenuTipWnd::~CTkPopupMenuTipWnd() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
}

void CTkPopupMenuTipWnd::SetText(LPCSTR lpszText) {
  m_strText = lpszText ? lpszText : "";
  m_strText.Trim();
}

CRect CTkPopupMenuTipWnd::LayoutBalloon(HRGN* phRegion) {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  CRect rcText(0, 0, 0, 0);
  {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(dc, pm->GetFont(TKFONT_NORMAL).GetSafeHandle());
    ::DrawText(dc, m_strText, -1, &rcText, DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(dc, hOld);
    ::ReleaseDC(nullptr, dc);
  }
  // A text of 100 by 13 gives a body of 124 by 33; a 32 pixel icon widens it to 161 and leaves the
  // height alone.
  int cx = rcText.Width() + 12 * 2, cy = rcText.Height() + 10 * 2;
  if (m_hIcon) {
    cx += m_nIconWidth + 5;
    if (cy < m_nIconHeight) cy = m_nIconHeight;
  }
  m_sizeBody = CSize(cx, cy);

  CRect rcWork;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0);
  m_nTipFlags = 0;
  // The body normally lies left of and above the track point; a side that would leave the work
  // area flips. These bits must be set before the tail and the position are worked out below.
  if (m_ptTrack.x - cx < rcWork.left) m_nTipFlags |= 1;
  if (m_ptTrack.y - cy - 20 < rcWork.top) m_nTipFlags |= 2;

  if (phRegion) {
    // The body and the tail; with the tail on top everything moves down by its length.
    const int top = IsTailOnTop() ? kTail : 0;
    HRGN hRegion = ::CreateRoundRectRgn(0, top, cx + 1, top + cy + 1, 12, 10);
    const int xTip = IsTailOnLeft() ? 12 : cx - 12;
    const int xOther = IsTailOnLeft() ? 37 : cx - 37;
    POINT tail[3];
    if (IsTailOnTop()) {
      tail[0] = {xTip, top - kTailOutside};
      tail[1] = {xTip, top + 10};
      tail[2] = {xOther, top + 10};
    } else {
      tail[0] = {xTip, cy + kTailOutside};
      tail[1] = {xTip, cy - 10};
      tail[2] = {xOther, cy - 10};
    }
    HRGN hTail = ::CreatePolygonRgn(tail, 3, WINDING);
    ::CombineRgn(hRegion, hRegion, hTail, RGN_OR);
    ::DeleteObject(hTail);
    *phRegion = hRegion;
  }

  // Unflipped, the tip lands on the track point: x + (cx - 12) is track.x and y + (cy + 15) is
  // track.y. With the point Show sets, a left tail ends 6 pixels inside the item's right edge, and
  // a top tail 10 pixels above its bottom edge.
  CPoint track = m_ptTrack;
  if (IsTailOnLeft()) track.x += m_rcExclude.Width() + cx - 36;
  if (IsTailOnTop()) track.y += m_rcExclude.Height() + cy + kTail - 36;
  const int x = track.x - cx + 12, y = track.y - (cy + kTail) + 10;
  return CRect(x, y, x + cx, y + cy + kTail);
}

bool CTkPopupMenuTipWnd::Show(CWnd* pOwnerPopup, const CRect& rcItem) {
  if (!m_hWnd) {
    if (!m_hIcon) {
      // The system's icon is shared and must not be destroyed; the copy is this object's own to
      // free.
      m_hIcon = ::CopyIcon(::LoadIcon(nullptr, IDI_INFORMATION));
      SIZE size{16, 16};
      if (m_hIcon && ::QGetIconSize(m_hIcon, &size)) {
        m_nIconWidth = size.cx;
        m_nIconHeight = size.cy;
      }
    }
    LPCSTR lpszClass = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    if (!CreateEx(WS_EX_TOPMOST, lpszClass, "", WS_POPUP, 0, 0, 1, 1,
                  pOwnerPopup ? pOwnerPopup->GetSafeHwnd() : nullptr, nullptr))
      return false;
  }
  m_rcExclude = rcItem;
  m_rcExclude.NormalizeRect();
  m_ptTrack = CPoint(m_rcExclude.left + 6, m_rcExclude.top + 6);
  // SetWindowRgn takes this region over, so it is not deleted here.
  HRGN hRegion = nullptr;
  const CRect rcWindow = LayoutBalloon(&hRegion);
  ShowWindow(SW_HIDE);
  SetWindowPos(nullptr, rcWindow.left, rcWindow.top, rcWindow.Width(), rcWindow.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowRgn(m_hWnd, hRegion, FALSE);
  // Setting a running timer again restarts it, so the second counts from the last Show.
  SetTimer(TKPOPUP_TIMER_SHOW_TIP, 1000, nullptr);
  return true;
}

void CTkPopupMenuTipWnd::Hide() {
  if (m_hWnd) {
    KillTimer(TKPOPUP_TIMER_SHOW_TIP);
    ShowWindow(SW_HIDE);
  }
  m_rcExclude.SetRectEmpty();
}

void CTkPopupMenuTipWnd::DoPaint(CDC& dc, bool) {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  // GetWindowRgn copies into an existing region, so one is made first and deleted after use.
  HRGN hRegion = ::CreateRectRgn(0, 0, 0, 0);
  if (::GetWindowRgn(m_hWnd, hRegion) == ERROR) {
    CRect rc;
    GetClientRect(&rc);
    ::SetRectRgn(hRegion, rc.left, rc.top, rc.right, rc.bottom);
  }
  // The one-pixel edge is drawn over the three-pixel frame, leaving two pixels of face colour
  // inside it.
  CBrush back(pm->GetColor(COLOR_INFOBK)), face(pm->GetColor(COLOR_BTNFACE)), edge(pm->GetColor(COLOR_3DDKSHADOW));
  ::FillRgn(dc, hRegion, back);
  ::FrameRgn(dc, hRegion, face, 3, 3);
  ::FrameRgn(dc, hRegion, edge, 1, 1);
  ::DeleteObject(hRegion);

  const int top = IsTailOnTop() ? 35 : 10;
  HGDIOBJ hOldFont = ::SelectObject(dc, pm->GetFont(TKFONT_NORMAL).GetSafeHandle());
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc.SetTextColor(pm->GetColor(COLOR_INFOTEXT));
  const int left = m_hIcon ? 17 + m_nIconWidth : 12;
  CRect rcText(left, top, m_sizeBody.cx, top + m_sizeBody.cy);
  dc.DrawText(m_strText, &rcText, DT_SINGLELINE | DT_LEFT | DT_TOP);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
  ::SelectObject(dc, hOldFont);
  if (m_hIcon) ::DrawIconEx(dc, 12, top, m_hIcon, m_nIconWidth, m_nIconHeight, 0, nullptr, DI_NORMAL);
}

void CTkPopupMenuTipWnd::OnDestroy() {
  CTkPopupBaseWnd::OnDestroy();
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  // Cleared so that the destructor does not free it again; a later Show loads a new one.
  m_hIcon = nullptr;
}
