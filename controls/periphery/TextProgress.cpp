/*
 * Paints a progress bar from its own range, position and caption, without passing range or
 * position to the base control. SetPos works out the bar's width in pixels and OnPaint draws from
 * the same fraction. WM_SETTEXT and WM_GETTEXT are answered from m_strCaption, which replaces the
 * percentage while it is not empty.
 */
#include "controls/periphery/TextProgress.h"

#include "controls/periphery/BufferedDC.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CTextProgress, CProgressCtrl)

BEGIN_MESSAGE_MAP(CTextProgress, CProgressCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_MESSAGE(WM_SETTEXT, OnSetText)
  ON_MESSAGE(WM_GETTEXT, OnGetText)
END_MESSAGE_MAP()

CTextProgress::CTextProgress()
    : m_clrBar(::GetSysColor(COLOR_HIGHLIGHT)),
      m_clrBk(::GetSysColor(COLOR_WINDOW)),
      m_clrTextOnBk(::GetSysColor(COLOR_HIGHLIGHT)),
      m_clrTextOnBar(::GetSysColor(COLOR_WINDOW)) {}

void CTextProgress::SetRange(int nLower, int nUpper) {
  m_nMin = nLower;
  m_nMax = nUpper;
}

int CTextProgress::SetPos(int nPos) {
  // Without a window the new position is not stored either.
  if (!::IsWindow(m_hWnd)) return -1;
  int old = m_nPos;
  m_nPos = nPos;
  CRect rc;
  GetClientRect(&rc);
  int width = m_nMax > m_nMin
                  ? static_cast<int>(static_cast<double>(m_nPos - m_nMin) / (m_nMax - m_nMin) * rc.Width())
                  : 0;
  // Repaints only when the bar's width in pixels changes: over 0 to 1000 in 200 pixels, positions
  // 250 and 251 both give 50.
  if (width != m_nBarWidth) {
    m_nBarWidth = width;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  return old;
}

void CTextProgress::ShowText(BOOL bShow) {
  // The negations compare truth values, since a BOOL may hold any nonzero number for true.
  if (!bShow == !m_bShowText) return;
  m_bShowText = bShow;
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CTextProgress::OnPaint() {
  // Made before the range check because it validates the paint region; without it Windows would
  // keep sending WM_PAINT.
  CPaintDC paintDC(this);
  if (m_nMin >= m_nMax) return;
  CBufferedDC dc(&paintDC);
  CRect rc;
  GetClientRect(&rc);
  double fraction = static_cast<double>(m_nPos - m_nMin) / (m_nMax - m_nMin);
  CRect bar = rc, rest = rc;
  // Both parts share this edge, so they meet without gap or overlap: a quarter done in 200 pixels
  // gives 0 to 50 and 50 to 200.
  bar.right = rest.left = rc.left + static_cast<int>(rc.Width() * fraction);
  dc.FillSolidRect(&bar, m_clrBar);
  dc.FillSolidRect(&rest, m_clrBk);
  if (!m_bShowText) return;
  CString text = m_strCaption;
  if (text.IsEmpty()) text.Format("%d%%", static_cast<int>(fraction * 100));
  dc.SetBkMode(TRANSPARENT);
  CFont* pOldFont = dc.SelectObject(GetFont());
  const struct {
    const CRect& clip;
    COLORREF colour;
  } parts[] = {{bar, m_clrTextOnBar}, {rest, m_clrTextOnBk}};
  // The text is drawn twice at the same place, each time clipped to one part, so a letter across
  // the edge shows both colours.
  for (const auto& part : parts) {
    int saved = dc.SaveDC();
    dc.IntersectClipRect(&part.clip);
    dc.SetTextColor(part.colour);
    CRect whole = rc;
    dc.DrawText(text, &whole, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Lifts the clip again; otherwise the second part would be intersected with the first and
    // nothing of it would show.
    dc.RestoreDC(saved);
  }
  if (pOldFont) dc.SelectObject(pOldFont);
}

// OnPaint fills the area itself, and erasing beforehand would make the bar flicker.
BOOL CTextProgress::OnEraseBkgnd(CDC*) { return TRUE; }

void CTextProgress::OnSize(UINT nType, int cx, int cy) {
  CProgressCtrl::OnSize(nType, cx, cy);
  // Forgets the old width, so the next SetPos within the range repaints even if the result is the
  // same number.
  m_nBarWidth = -1;
}

LRESULT CTextProgress::OnSetText(WPARAM, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  CString caption = text ? text : "";
  if (caption != m_strCaption) {
    m_strCaption = caption;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  }
  Default();  // the window's own text too, so that its length reads right
  return TRUE;
}

LRESULT CTextProgress::OnGetText(WPARAM wParam, LPARAM lParam) {
  char* buffer = reinterpret_cast<char*>(lParam);
  size_t length = std::min<size_t>(wParam, static_cast<size_t>(m_strCaption.GetLength()));
  if (buffer && wParam > 0) {
    // One byte is kept for the terminator: a buffer of 5 receives "Load" from "Loading".
    size_t copied = std::min<size_t>(length, wParam - 1);
    std::memcpy(buffer, static_cast<LPCSTR>(m_strCaption), copied);
    buffer[copied] = '\0';
  }
  return static_cast<LRESULT>(length);
}
