/*
 * Hosts a palette control in a window: painting, sizing, mouse and keyboard input are forwarded to
 * it, and its notices come back as window messages that are posted on to the owner. The palette
 * exists only after a successful Create, so the handlers that use it test the pointer first. A
 * left press takes the capture, and moves and releases count only while this window holds it.
 */
#include "controls/buttons/DropColorPaletteWnd.h"

#include "controls/periphery/BufferedDC.h"

BEGIN_MESSAGE_MAP(CDropColorPaletteWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_MBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_SYSCOLORCHANGE()
  ON_MESSAGE(WM_PALETTE_COLOR_CHOSEN, OnPaletteNotice)
  ON_MESSAGE(WM_PALETTE_CANCELLED, OnPaletteNotice)
  ON_MESSAGE(WM_PALETTE_MORE_COLORS, OnPaletteNotice)
  ON_MESSAGE(WM_PALETTE_LINE_STYLE, OnPaletteNotice)
END_MESSAGE_MAP()

CDropColorPaletteWnd::~CDropColorPaletteWnd() { delete m_pPalette; }

// The object outlives its window; whoever made it deletes it, and the destructor then frees the
// palette.
void CDropColorPaletteWnd::PostNcDestroy() {}

BOOL CDropColorPaletteWnd::Create(DWORD dwStyle, const RECT& rect, CWnd* pOwner, UINT nID, COLORREF crInitial,
                                  BOOL bPopup) {
  static LPCSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
  m_hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  if (!CWnd::CreateEx(0, lpszClass, "CDropColorPaletteWnd", dwStyle, rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top, m_hOwner, reinterpret_cast<HMENU>(UINT_PTR(nID))))
    return FALSE;
  delete m_pPalette;
  // The palette is made after the window because it needs the client rectangle. The size message
  // sent during creation finds no palette and is passed over.
  m_pPalette = new CDropColorPaletteControl;
  CRect rcClient;
  GetClientRect(&rcClient);
  m_pPalette->Create(this, crInitial, rcClient, bPopup);
  Invalidate(FALSE);
  UpdateWindow();
  return TRUE;
}

void CDropColorPaletteWnd::EnableLineStyle(BOOL bOn, BOOL bRedraw) {
  if (!m_pPalette) return;
  m_pPalette->EnableLineStyle(bOn);
  if (bRedraw && ::IsWindow(m_hWnd)) {
    InvalidateRect(&m_pPalette->GetButtonRow(), FALSE);
    UpdateWindow();
  }
}

void CDropColorPaletteWnd::OnPaint() {
  // Constructed before the palette test, since this is what validates the update region; without
  // it WM_PAINT would keep coming.
  CPaintDC paint(this);
  if (!m_pPalette) return;
  CRect rc;
  GetClientRect(&rc);
  CBufferedDC buffer(paint.GetSafeHdc(), rc);
  m_pPalette->Draw(CDC::FromHandle(buffer));
}

void CDropColorPaletteWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (!m_pPalette) return;
  m_pPalette->SetArea(CRect(0, 0, cx, cy));
  m_pPalette->RecalcLayout();
  Invalidate(FALSE);
}

void CDropColorPaletteWnd::OnLButtonDown(UINT, CPoint point) {
  SetCapture();
  SetFocus();
  if (m_pPalette) m_pPalette->OnMouseDown(point);
}

void CDropColorPaletteWnd::OnMouseMove(UINT, CPoint point) {
  if (m_pPalette && ::GetCapture() == m_hWnd) m_pPalette->OnMouseMove(point);
}

void CDropColorPaletteWnd::OnLButtonUp(UINT, CPoint point) {
  if (::GetCapture() != m_hWnd) return;
  ::ReleaseCapture();
  // The capture is already released here, so a palette handler that hides this window does not do
  // so with the mouse held.
  if (m_pPalette) m_pPalette->OnMouseUp(point);
}

void CDropColorPaletteWnd::OnMButtonDown(UINT, CPoint) { SetFocus(); }

void CDropColorPaletteWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (!m_pPalette || !m_pPalette->OnKeyDown(nChar)) CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CDropColorPaletteWnd::OnSysColorChange() {
  GetPaletteSysColors().Refresh();
  Invalidate(FALSE);
}

LRESULT CDropColorPaletteWnd::OnPaletteNotice(WPARAM wParam, LPARAM lParam) {
  // One handler serves four messages, so the identifier to pass on is taken from the message being
  // dispatched.
  const MSG* pMsg = GetCurrentMessage();
  if (m_hOwner) ::PostMessage(m_hOwner, pMsg->message, wParam, lParam);
  if (m_pPalette && m_pPalette->IsPopup() && IsWindowVisible()) {
    m_bHiding = TRUE;
    ShowWindow(SW_HIDE);
    m_bHiding = FALSE;
  }
  return 0;
}
