/*
 * Draws a static control as a link and follows the mouse over it. Subclassing the control runs
 * AttachLinkFont, which makes the font and stores the text that OnPaint draws. Mouse moves arm
 * TrackMouseEvent, whose hover and leave messages switch m_bHover and force a repaint. While
 * m_bActive is off, moves and presses are ignored and the normal colours are used. OnPaint keeps a
 * copy of the pixels behind the text and restores it before drawing again.
 */
#include "commlib/windows/HoverLinkLabel.h"

BEGIN_MESSAGE_MAP(CHoverLinkLabel, CStatic)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CHoverLinkLabel::CHoverLinkLabel() = default;

CHoverLinkLabel::~CHoverLinkLabel() {
  delete m_pFont;
  delete m_pBackground;
}

void CHoverLinkLabel::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  AttachLinkFont();
}

void CHoverLinkLabel::AttachLinkFont() {
  // An existing font marks the work as done, so repeated calls are harmless.
  if (m_pFont) return;
  // Without SS_NOTIFY a static control gets no mouse messages and reports no clicks.
  ModifyStyle(0, SS_NOTIFY | SS_SIMPLE);
  CWnd* parent = GetParent();
  if (!parent) return;
  LOGFONT lf{};
  CFont* parentFont = parent->GetFont();
  if (parentFont && parentFont->GetSafeHandle()) parentFont->GetLogFont(&lf);
  else ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  // The label owns this copy, so it does not depend on how long the parent's font lives.
  m_pFont = new CFont;
  m_pFont->CreateFontIndirect(&lf);
  SetFont(m_pFont, TRUE);
  GetWindowText(m_strText);
}

HINSTANCE CHoverLinkLabel::OpenLink(LPCSTR lpszAddress) {
  // By ShellExecute's convention a result above 32 means success.
  return ::ShellExecute(nullptr, "open", lpszAddress, nullptr, nullptr, SW_SHOW);
}

// Copies what the device context shows now, so it must run before the text is drawn or the text
// would become background.
void CHoverLinkLabel::CaptureBackground(CDC& dc, const CRect& rect) {
  delete m_pBackground;
  m_pBackground = new CBitmap;
  m_pBackground->CreateCompatibleBitmap(&dc, rect.Width(), rect.Height());
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(m_pBackground);
  memory.BitBlt(0, 0, rect.Width(), rect.Height(), &dc, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  m_rcBackground = rect;
}

void CHoverLinkLabel::OnPaint() {
  CPaintDC dc(this);
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
  CRect client;
  GetClientRect(&client);
  if (!m_pBackground) {
    CaptureBackground(dc, client);
  } else {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(m_pBackground);
    dc.BitBlt(0, 0, m_rcBackground.Width(), m_rcBackground.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    if (client != m_rcBackground) CaptureBackground(dc, client);  // resized: take it again
  }
  const bool hot = m_bActive && m_bHover;
  COLORREF colour = hot ? m_crHover : m_crNormal;
  BOOL underline = hot ? m_bUnderlineHover : m_bUnderlineNormal;
  dc.SetTextColor(colour);
  if (underline) {
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.MoveTo(0, tm.tmHeight);
    // The length is an estimate from the average width: 10 characters of 6 pixels give a line of
    // 60.
    dc.LineTo(m_strText.GetLength() * tm.tmAveCharWidth, tm.tmHeight);
    dc.SelectObject(oldPen);
  }
  dc.TextOut(0, 0, m_strText);
  if (oldFont) dc.SelectObject(oldFont);
}

void CHoverLinkLabel::OnMouseMove(UINT, CPoint) {
  if (!m_bActive) return;  // an inactive label swallows the move
  // A tracking request is used up when the mouse leaves. The flag prevents a new request on every
  // move, and OnMouseLeave clears it so the next entry arms it again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = m_hWnd;
    // One millisecond makes the hover colour appear almost at once.
    track.dwHoverTime = 1;
    m_bTracking = ::TrackMouseEvent(&track);
  }
  Default();
}

LRESULT CHoverLinkLabel::OnMouseHover(WPARAM, LPARAM) {
  m_bTracking = TRUE;
  m_bHover = TRUE;
  Invalidate(TRUE);
  return 0;
}

LRESULT CHoverLinkLabel::OnMouseLeave(WPARAM, LPARAM) {
  m_bTracking = FALSE;
  m_bHover = FALSE;
  Invalidate(TRUE);
  return 0;
}

void CHoverLinkLabel::OnLButtonDown(UINT, CPoint) {
  if (!m_bActive) return;  // no default processing: the parent hears of no click
  // With the capture the release arrives here even when the mouse has left the label.
  SetCapture();
  m_bPressed = TRUE;
  BringWindowToTop();
  Default();
}

void CHoverLinkLabel::OnLButtonUp(UINT, CPoint) {
  // Only a press accepted by OnLButtonDown took the capture, so only then is it released.
  if (m_bPressed) {
    m_bPressed = FALSE;
    ReleaseCapture();
  }
  Default();
}
