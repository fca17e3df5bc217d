/*
 * Draws one string inside its rectangle and repaints it when the string changes.
 */
#include "platform/platform.h"
#include "chartlib/objects/DrawTitle.h"

#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "formula/values/FontItem.h"
#include "platform/afx/wnd/DC.h"

IMPLEMENT_DYNAMIC(CDrawTitle, CKPDrawObj)

// The catalogue id of the chart title font.
constexpr short FONT_CHART_TITLE = 2013;

CDrawTitle::CDrawTitle(const RECT& rect, LPCSTR pszText, ColorItem* pColour, UINT nFormat)
    : CKPDrawObj(rect), m_strTitle(pszText ? pszText : ""), m_pColour(pColour), m_nFormat(nFormat) {}

void CDrawTitle::Draw(CDC* pDC, int) {
  if (!pDC) return;
  // The font is looked up at each draw rather than kept. Without it the text uses whatever font
  // the device context holds, and without a colour it is white.
  FontItem* pFont = GetPublicData()->FindListEntry(FONT_CHART_TITLE);
  CFont* pOldFont = pFont && pFont->font ? pDC->SelectObject(pFont->font) : nullptr;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF crOld = pDC->SetTextColor(m_pColour ? m_pColour->GetColor() : RGB(255, 255, 255));
  CRect rc = m_rcCurrent;
  pDC->DrawText(m_strTitle, &rc, m_nFormat);
  pDC->SetTextColor(crOld);
  pDC->SetBkMode(nOldMode);
  if (pOldFont) pDC->SelectObject(pOldFont);
}

void CDrawTitle::SetTitle(LPCSTR pszText, CViewObject* pView) {
  m_strTitle = pszText ? pszText : "";
  // The whole rectangle is marked for drawing, because the new text may cover less than the old
  // one. A null text empties the title.
  m_rcDrawn = m_rcCurrent;
  if (pView) pView->RedrawObject(this);
}
