/*
 * Extends the minute figure with an indicator name, empty for null, and a main-figure pointer;
 * tech commands answer 0.
 */
#include "platform/platform.h"
#include "chartlib/DrawTechKLine.h"

IMPLEMENT_SERIAL(CDrawTechKLine, CKPMinuteFigure, 0)

CDrawTechKLine::CDrawTechKLine(const RECT& rect, LPCSTR pszIndicator, CKPMinuteFigure* pMainFigure)
    : CKPMinuteFigure(rect), m_strIndicator(pszIndicator ? pszIndicator : ""), m_pMainFigure(pMainFigure) {}

int CDrawTechKLine::OnTechCommand(LPARAM, LPARAM, int) { return 0; }
