// The text note: drawn in the pen colour at point 1, edited in place in a CDrawLEdit.
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chartlib/objects/DrawLEdit.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/KeySwallow.h"
#include "chartlib/views/ViewObject.h"
#include "platform/afx/controls/Controls.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/sys/files/Archive.h"
#include "studies/StudyTools.h"

namespace {
constexpr UINT kTextEditId = 101;
constexpr DWORD kTextEditStyle = 0x10000080;  // visible, automatic horizontal scrolling

// The shown form of a text: trimmed, with one blank in front.
CString ShownText(LPCSTR pszText) {
  // Trimming takes blanks off both ends, so an empty or all-blank text comes out as a single
  // blank.
  CString text(pszText);
  text.Trim();
  return " " + text;
}

// The size of a text in a window's font, or in the screen's when there is no window.
CSize MeasureIn(CWnd* pWnd, const CString& text) {
  // A null handle makes GetDC return the screen's device context; if that fails too, the size
  // stays 0 by 0.
  HWND hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  HDC hDC = ::GetDC(hWnd);
  SIZE size{0, 0};
  if (hDC) {
    ::GetTextExtentPoint32(hDC, text, text.GetLength(), &size);
    ::ReleaseDC(hWnd, hDC);
  }
  return CSize(size.cx, size.cy);
}
}  // namespace

CDrawText::CDrawText(const RECT& rect, CKPMinuteFigure* pFigure) : CDrawArrow(rect, pFigure, 30098) {
  // A new note starts with the prompt as its text; OpenEdit and OnEditCommit recognise it by
  // comparing against the same constant.
  SetText(kStudyTextPrompt);
  LoadSettings(GetSection());
}

CDrawText::~CDrawText() {
  if (m_pEdit) {
    // The box lets go of the study before its window is destroyed, because destroying a window
    // sends it messages and these must not reach a half-destroyed study.
    m_pEdit->SetStudy(nullptr);
    if (::IsWindow(m_pEdit->GetSafeHwnd())) m_pEdit->DestroyWindow();
    delete m_pEdit;
  }
}

void CDrawText::SetText(LPCSTR pszText) {
  // Null clears the text and longer texts are cut at 255 bytes, so a terminating zero always
  // remains. The whole buffer is zeroed first because SerializeTail writes a fixed 256 bytes and
  // would otherwise store the rest of an earlier text.
  std::memset(m_szText, 0, sizeof(m_szText));
  if (pszText) std::strncpy(m_szText, pszText, 255);
}

void CDrawText::Draw(CDC* pDC, int) {
  if (!pDC || !m_pFigure) return;
  RectFromAnchors();
  CRect rcClip;
  pDC->GetClipBox(&rcClip);
  if (!IntersectsRect(&rcClip)) return;
  const CString text(m_szText);
  const CSize size = pDC->GetTextExtent(text);
  // The corner comes from the anchors, the size from the text: left 100 and a text 50 wide give
  // right 166. HitTest reads this rectangle, so the clickable area is the one last drawn.
  m_rcCurrent.SetRect(m_rcCurrent.left, m_rcCurrent.top, m_rcCurrent.left + size.cx + 16, m_rcCurrent.top + size.cy);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  CPen pen(m_Pen.style, m_Pen.width, m_Pen.colour);
  CPen* pOld = pDC->SelectObject(&pen);
  DrawShape(pDC);
  pDC->SelectObject(pOld);
  if (m_pFigure->IsActiveStudy(this)) DrawHandles(pDC, 1, &rcClip);
  pDC->SetBkMode(nOldMode);
}

void CDrawText::DrawShape(CDC* pDC) {
  const CLineSegment seg = GetSegment(1);
  if (seg.IsEmpty()) return;
  const COLORREF crOld = pDC->SetTextColor(m_Pen.colour);
  pDC->TextOut(seg.x1, seg.y1 + 1, ShownText(m_szText));
  pDC->SetTextColor(crOld);
}

int CDrawText::SetRect(const RECT* pRect, CViewObject* pView) { return SetRectKeepingBounds(pRect, pView, FALSE); }

int CDrawText::HitTest(int x, int y, CViewObject* pView, int nButtonDown, LPARAM lKeyFlags) {
  // PtInRect finds nothing in a rectangle with swapped sides, hence the normalised copy.
  CRect rc = m_rcCurrent;
  rc.NormalizeRect();
  // The text area is tested before the handles, so a point lying in both counts as the body (-1).
  if (rc.PtInRect(CPoint(x, y))) {
    m_ptLast = POINT{x, y};
    return -1;
  }
  // A press elsewhere ends an edit in progress.
  if (nButtonDown && m_pEdit && ::IsWindow(m_pEdit->GetSafeHwnd())) m_pEdit->SendMessage(WM_KILLFOCUS, 0, 0);
  const int n = CDrawLineStudy::HitTest(x, y, pView, nButtonDown, lKeyFlags);
  if (n > 0) m_ptLast = POINT{-1, -1};
  return n;
}

int CDrawText::OnKey(UINT nChar, UINT, UINT, LPARAM lArg) {
  auto* pView = reinterpret_cast<CViewObject*>(lArg);
  // The arrow codes are consecutive: left, up, right, down. With a step of 4, left shifts the
  // rectangle by (-4, 0). Ctrl makes no difference here, and plus and minus go on to OpenEdit.
  if (nChar >= VK_LEFT && nChar <= VK_DOWN) {
    if (!m_pFigure) return 0;
    CRect rc = m_rcCurrent;
    rc.OffsetRect(nChar == VK_LEFT ? -m_nStep : nChar == VK_RIGHT ? m_nStep : 0,
                  nChar == VK_UP ? -m_nStep : nChar == VK_DOWN ? m_nStep : 0);
    return SetRect(&rc, pView);
  }
  return OpenEdit(nChar, pView) ? 1 : 0;
}

BOOL CDrawText::OpenEdit(UINT nChar, CViewObject* pView) {
  // Tab, Escape, the navigation and editing keys from Page Up to Help (33 to 47) and F1 to F24
  // (112 to 135) must not start an edit.
  if (nChar == VK_TAB || nChar == VK_ESCAPE || (nChar >= 33 && nChar <= 47) || (nChar >= 112 && nChar <= 135)) return FALSE;
  CWnd* pWnd = pView ? pView->GetWindow() : nullptr;
  if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd())) return FALSE;
  const CSize blank = MeasureIn(pWnd, " ");
  // The widest of three: one blank per text byte, 18 blanks, or the present width. With a blank of
  // 4, 10 bytes and a width of 60 this is max(40, 72, 60) = 72.
  const int nWidth = std::max({blank.cx * (int)std::strlen(m_szText), blank.cx * 18, (int)std::abs(m_rcCurrent.Width())});
  CRect rc(m_rcCurrent.left, m_rcCurrent.top, m_rcCurrent.left + nWidth, m_rcCurrent.top + blank.cy);
  if (!m_pEdit) {
    m_pEdit = new CDrawLEdit;
    // A child of the view, so that it moves and goes with it.
    if (!m_pEdit->Create(kTextEditStyle | WS_CHILD, rc, pWnd, kTextEditId)) {
      // Dropping the failed box lets the next key try again from scratch.
      delete m_pEdit;
      m_pEdit = nullptr;
      return FALSE;
    }
    m_pEdit->SetFont(pWnd->GetFont());
  }
  m_pEdit->SetStudy(this);
  m_pEdit->ShowWindow(SW_SHOW);
  // Until here the rectangle is in logical coordinates; MoveWindow needs device ones, and it also
  // places a box reused from an earlier edit.
  pView->LPtoDP(&rc);
  m_pEdit->MoveWindow(&rc);
  const BOOL bPrompt = CString(m_szText).CompareNoCase(kStudyTextPrompt) == 0;
  m_pEdit->SetWindowText(bPrompt ? "" : m_szText);
  m_pEdit->SetFocus();
  m_pEdit->SetSel(0, -1);
  const int nLength = m_pEdit->GetWindowTextLength();
  // Replaces the full selection with a caret at the end, so typing appends instead of overwriting.
  m_pEdit->SetSel(nLength, nLength);
  // The character of the key that opened the box reaches the page view after this; it must not
  // also open the keyboard wizard over the box.
  KeySwallowFlag() = TRUE;
  return TRUE;
}

void CDrawText::OnEditCommit(const CString& strText) {
  // An empty box leaves the old text in place.
  if (strText.IsEmpty()) return;
  CViewObject* pView = m_pView;
  SetText(strText);
  const CSize size = MeasureIn(pView ? pView->GetWindow() : nullptr, ShownText(m_szText));
  m_rcCurrent.SetRect(m_rcCurrent.left, m_rcCurrent.top, m_rcCurrent.left + size.cx + 16, m_rcCurrent.top + size.cy);
  if (pView) pView->RedrawObject(m_pFigure);
  // Saved only with a figure and a view at hand, and not while the text is still the prompt.
  if (m_pFigure && pView && CString(m_szText) != kStudyTextPrompt) m_pFigure->SerializeDrawLines(pView->GetCurrentStock(), TRUE);
}

void CDrawText::SerializeTail(CArchive& ar) {
  if (ar.IsStoring()) {
    // The tail is a fixed 260 bytes, a zero INT32 and the text buffer; reading must follow the
    // same order and sizes.
    ar << (INT32)0;
    ar.Write(m_szText, 256);
    return;
  }
  INT32 nReserved;
  ar >> nReserved;
  char text[256];
  // A short read throws before m_szText is touched, so the study keeps its former text.
  if (ar.Read(text, 256) != 256) AfxThrowArchiveException(CArchiveException::endOfFile);
  std::memcpy(m_szText, text, 256);
  // The 256 stored bytes need not contain a zero.
  m_szText[256] = 0;
}
