#include "charts/intraday/DrawCursorLabel.h"

#include <map>

#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/FigurePainter.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

namespace {

constexpr UINT kShowDelay = 400;
constexpr UINT kHideDelay = 3000;
constexpr COLORREF kCursorLabelFill = 0xFF0000;
constexpr COLORREF kTipFill = 0xFFA850;
constexpr DWORD kOptionValueLeft = 0x100000;  // value labels keep their text on the left
constexpr const char* kEraseColour = "\xB1\xB3\xBE\xB0";  // 背景
constexpr const char* kFrameLine = "\xCD\xBC\xD0\xCE\xB1\xDF\xBF\xF2\xCF\xDF";  // 图形边框线
constexpr const char* kLabelFont = "\xD7\xDD\xCF\xF2\xD7\xF8\xB1\xEA";  // 纵向坐标

// Timer ids are the labels' object ids: a timer that outlives its label finds nothing.
std::map<UINT_PTR, CDrawCursorLabel*>& Labels() {
  static std::map<UINT_PTR, CDrawCursorLabel*> s_labels;
  return s_labels;
}

}  // namespace

CDrawCursorLabel::CDrawCursorLabel(const RECT& rect) : CCursorLabelBase(rect) { Labels()[TimerId()] = this; }

namespace {
CCursorLabelBase* MakeCursorLabel() { return new CDrawCursorLabel(CRect(0, 0, 0, 0)); }
}  // namespace

void InstallCursorLabels() { SetCursorLabelMaker(&MakeCursorLabel); }

// Every module that links the labels gives its pages these labels from the start.
[[maybe_unused]] static const bool g_bCursorLabelsInstalled = (InstallCursorLabels(), true);

CDrawCursorLabel::~CDrawCursorLabel() {
  if (m_hTimerWnd && ::IsWindow(m_hTimerWnd)) ::KillTimer(m_hTimerWnd, TimerId());
  Labels().erase(TimerId());
}

CDrawCursorLabel* CDrawCursorLabel::FromTimerId(UINT_PTR nId) {
  auto it = Labels().find(nId);
  return it == Labels().end() ? nullptr : it->second;
}

int CDrawCursorLabel::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!pView) {
    // Erasing: the label's place takes the background again.
    CWnd* pWnd = m_pView ? m_pView->GetWindow() : nullptr;
    if (pWnd && pWnd->GetSafeHwnd()) {
      const ColorItem* pBack = FindPainterColour(kEraseColour);
      CClientDC dc(pWnd);
      dc.FillSolidRect(&m_rcCurrent, pBack ? pBack->colour : 0);
      // What lay under the label (a scale text, a line) comes back with the next paint.
      m_rcDrawn = m_rcCurrent;
      m_pView->RedrawObject(this);
    }
    return 0;
  }
  if (!pRect) return 0;
  CRect r(*pRect);
  if (HasStyle(LABELSTYLE_DELAYED_TIP)) {
    m_pView = pView;
    if (HWND hWnd = pView->GetSafeHwnd()) {
      ::GetCursorPos(&m_ptMouse);
      Show(0, pView);
      m_hTimerWnd = hWnd;
      ::SetTimer(hWnd, TimerId(), kShowDelay, &CDrawCursorLabel::ShowTimerProc);
    }
    r.OffsetRect(10, 10);
  }
  m_rcCurrent = r;
  m_rcDrawn = r;
  pView->RedrawObject(this);
  return 1;
}

void CALLBACK CDrawCursorLabel::ShowTimerProc(HWND hWnd, UINT, UINT_PTR nId, DWORD) {
  if (!hWnd) return;
  ::KillTimer(hWnd, nId);
  CDrawCursorLabel* pLabel = FromTimerId(nId);
  if (!pLabel) return;
  POINT pt{};
  ::GetCursorPos(&pt);
  // Only a resting mouse shows the tip; it goes away after a while in any case.
  if (pt.x == pLabel->m_ptMouse.x && pt.y == pLabel->m_ptMouse.y) pLabel->Show(1, pLabel->GetOwnerView());
  pLabel->m_hTimerWnd = hWnd;
  ::SetTimer(hWnd, nId, kHideDelay, &CDrawCursorLabel::HideTimerProc);
}

void CALLBACK CDrawCursorLabel::HideTimerProc(HWND hWnd, UINT, UINT_PTR nId, DWORD) {
  if (!hWnd) return;
  ::KillTimer(hWnd, nId);
  if (CDrawCursorLabel* pLabel = FromTimerId(nId)) pLabel->Show(0, pLabel->GetOwnerView());
}

void CDrawCursorLabel::Draw(CDC* pDC, int) {
  if (!pDC || !IsVisible() || m_strText.IsEmpty()) return;
  const BOOL bTime = HasStyle(LABELSTYLE_TIME) != 0;
  const BOOL bValue = HasStyle(LABELSTYLE_VALUE) != 0;
  CFont* pOldFont = nullptr;
  if (CFont* pFont = FindPainterFont(kLabelFont)) pOldFont = pDC->SelectObject(pFont);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);

  CRect r = m_rcCurrent;
  pDC->DrawText(m_strText, &r, DT_CALCRECT | DT_WORDBREAK | (bTime || bValue ? DT_SINGLELINE : 0));
  UINT nFormat = DT_WORDBREAK;
  if (bValue) {
    r.left = m_rcCurrent.left;
    r.right = m_rcCurrent.right;
    // Too near the bottom: the label goes above its place.
    if (r.bottom > m_rcCurrent.bottom) {
      r.bottom = 2 * r.top - r.bottom;
      r.NormalizeRect();
      m_rcCurrent = r;
    }
    CPublicData* pData = GetPublicData();
    if (!pData || !pData->TestOptionBits(kOptionValueLeft)) nFormat |= DT_RIGHT;
  }
  if (bTime) {
    if (HasStyle(LABELSTYLE_RIGHT_ALIGNED)) {
      nFormat |= DT_RIGHT;
      r.left = r.left + m_rcCurrent.right - r.right - 1;
      r.right = m_rcCurrent.right - 1;
    }
    // Too near the right edge: the label goes to the left of its place.
    if (r.right > m_rcCurrent.right) {
      r.right = 2 * r.left - r.right;
      r.NormalizeRect();
      m_rcCurrent = r;
    }
  }
  pDC->FillSolidRect(&r, bTime || bValue ? kCursorLabelFill : kTipFill);

  if (const ColorItem* pFrame = FindPainterColour(kFrameLine)) {
    CPen pen(pFrame->penStyle, pFrame->penWidth, pFrame->colour);
    CPen* pOldPen = pDC->SelectObject(&pen);
    if (bTime) {
      pDC->MoveTo(r.left, r.top);
      pDC->LineTo(r.left, r.bottom);
      pDC->LineTo(r.right, r.bottom);
      pDC->LineTo(r.right, r.top - 1);
    } else if (bValue) {
      pDC->MoveTo(r.left, r.top);
      pDC->LineTo(r.right, r.top);
      pDC->MoveTo(r.left, r.bottom);
      pDC->LineTo(r.right, r.bottom);
    }
    pDC->SelectObject(pOldPen);
  }
  const COLORREF crOld = pDC->SetTextColor(0xFFFFFF);
  pDC->DrawText(m_strText, &r, nFormat);
  pDC->SetTextColor(crOld);

  // The next erase must take the frame lines too.
  m_rcCurrent = r;
  if (bTime) {
    m_rcCurrent.left -= 1;
    m_rcCurrent.right += 2;
    m_rcCurrent.bottom += 1;
  } else {
    m_rcCurrent.top -= 1;
    m_rcCurrent.bottom += 2;
  }
  pDC->SetBkMode(nOldMode);
  if (pOldFont) pDC->SelectObject(pOldFont);
}
