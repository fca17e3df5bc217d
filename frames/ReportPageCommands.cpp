#include "frames/ReportPageCommands.h"

#include "app/startup/PageTemplateMap.h"
#include "frames/KPChildFrame.h"

namespace {
constexpr int kMarketReportTemplate = 26201;
}  // namespace

WORD MarketGroupOfReportCommand(UINT nID) {
  switch (nID) {
    case 26201: return 0x1000;  // 行情报价
    case 26578: return 0x2000;  // 香港股市
    case 26580: return 0x4000;  // 国内期货
    case 26582: return 0x5000;  // 国际市场
    case 26583: return 0x8000;  // 外汇市场
    default: return 0;
  }
}

CKPChildFrame* OpenMarketReportPage(UINT nID) {
  const WORD wGroup = MarketGroupOfReportCommand(nID);
  if (!wGroup) return nullptr;
  CKPChildFrame* pFrame = OpenPageByTemplate(kMarketReportTemplate, TRUE);
  if (!pFrame) return nullptr;
  if (CWnd* pView = pFrame->GetActiveView()) pView->SendMessage(WM_REPORT_SHOW_MARKET, wGroup, 0);
  return pFrame;
}
