// Least forms of the detail and report-analysis table windows that page views host, until
// their real classes come: table windows of the report table window's kind that keep the
// page parameters and host no grid of their own yet.
#pragma once

#include "reports/TableBaseWnd.h"

class CTableBaseWndDetail : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndDetail)
};

class CTableBaseWndReportAnalysis : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndReportAnalysis)
};
