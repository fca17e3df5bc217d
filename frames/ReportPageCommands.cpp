/*
 * Maps a menu command to a market group word, opens the single report page template that serves
 * all the groups, then tells its active view which group to show.
 */
#include "frames/ReportPageCommands.h"

#include "app/res/resource.h"
#include "app/startup/app/PageTemplateMap.h"
#include "frames/KPChildFrame.h"

namespace {
constexpr int kMarketReportTemplate = 26201;
}  // namespace

WORD MarketGroupOfReportCommand(UINT nID) {
  switch (nID) {
    case 26201: return 0x1000;  // 行情报价
    case ID_MARKET_HK: return 0x2000;
    case ID_FUTURES: return 0x4000;
    case ID_WORLD_MARKET: return 0x5000;
    case ID_FOREX: return 0x8000;
    default: return 0;
  }
}

CKPChildFrame* OpenMarketReportPage(UINT nID) {
  const WORD wGroup = MarketGroupOfReportCommand(nID);
  // An unlisted command stops here, before a page is opened or activated.
  if (!wGroup) return nullptr;
  CKPChildFrame* pFrame = OpenPageByTemplate(kMarketReportTemplate, TRUE);
  if (!pFrame) return nullptr;
  if (CWnd* pView = pFrame->GetActiveView()) pView->SendMessage(WM_REPORT_SHOW_MARKET, wGroup, 0);
  return pFrame;
}
