#include "platform/platform.h"
#include "charts/techchart/FigurePainter.h"

#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/display/PublicData.h"
#include "platform/afx/DC.h"

void CFigurePainter::BeginDraw(CDC* pDC) {
  if (pDC) m_nSavedDC = pDC->SaveDC();
}

void CFigurePainter::EndDraw(CDC* pDC) {
  if (pDC && m_nSavedDC) pDC->RestoreDC(m_nSavedDC);
  m_nSavedDC = 0;
}

// The title line: the figure's first title text at the top left of the frame.
void CFigurePainter::DrawIndicatorTitle(CDC* pDC) {
  if (!pDC || !m_pOwner) return;
  const CString strTitle = m_pOwner->GetTitleText();
  if (strTitle.IsEmpty()) return;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  pDC->TextOut(m_rcDraw.left + 2, m_rcDraw.top + 1, strTitle);
  pDC->SetBkMode(nOldMode);
}

void CFigurePainter::SetFigureList(CPtrArray* pFigures, CStringArray* pTitles) {
  m_pFigures = pFigures;
  m_pTitles = pTitles;
}
