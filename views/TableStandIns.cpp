/*
 * Gives both table windows the run-time class data for creation by class.
 */
#include "views/TableStandIns.h"

IMPLEMENT_DYNCREATE(CTableBaseWndDetail, CTableBaseWnd)
IMPLEMENT_DYNCREATE(CTableBaseWndReportAnalysis, CTableBaseWnd)
