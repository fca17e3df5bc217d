#include "platform/platform.h"
#include "charts/techchart/DrawTechKLine.h"

#include "chartlib/panes/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"

IMPLEMENT_SERIAL(CDrawTechKLine, CKPMinuteFigure, 0)

CDrawTechKLine::CDrawTechKLine(const RECT& rect, LPCSTR pszIndicator, CKPMinuteFigure* pMainFigure)
    : CKPMinuteFigure(rect), m_strIndicator(pszIndicator ? pszIndicator : ""), m_pMainFigure(pMainFigure) {}

int CDrawTechKLine::OnTechCommand(LPARAM, LPARAM, int) { return 0; }

const KLineRecord* CDrawTechKLine::LockKLineData(int* pCount) {
  UnlockKLineData();
  FigureDataRecord* pRecord = m_pRecord;
  if (pRecord) {
    if (auto* pPage = dynamic_cast<CCutTechAnalysis*>(pRecord->GetOwnerPage()))
      if (FigureDataRecord* pMain = pPage->GetRecord(0)) pRecord = pMain;
  }
  const KLineRecord* pBars = pRecord ? pRecord->LockKLines() : nullptr;
  if (pCount) *pCount = pBars ? pRecord->GetCount() : 0;
  if (pBars) m_pLocked = pRecord;
  return pBars;
}

void CDrawTechKLine::UnlockKLineData() {
  if (m_pLocked) m_pLocked->UnlockKLines();
  m_pLocked = nullptr;
}
