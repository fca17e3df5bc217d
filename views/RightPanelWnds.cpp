/*
 * Builds the right panel's windows and paints the simple face they share. CreateRightPanelWnd
 * picks a class by command and returns a bare object whose window the caller still has to create.
 * ShowCommand then stores the command and the security's text, and OnPaint draws both.
 */
#include "views/RightPanelWnds.h"

#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"
#include "views/TabRight.h"

IMPLEMENT_DYNAMIC(CDefPanelWnd, CWnd)
IMPLEMENT_DYNCREATE(CDefFinance, CDefPanelWnd)
IMPLEMENT_DYNCREATE(CDefBuySellOrder, CDefPanelWnd)
IMPLEMENT_DYNCREATE(CDefRightPlacing, CDefPanelWnd)
IMPLEMENT_DYNCREATE(CDefMassData, CDefPanelWnd)
IMPLEMENT_DYNCREATE(CDefRightChartValue, CDefPanelWnd)

BEGIN_MESSAGE_MAP(CDefPanelWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDefPanelWnd* CreateRightPanelWnd(UINT nCommand) {
  switch (nCommand) {
    case RIGHTCMD_FINANCE: return new CDefFinance;
    case RIGHTCMD_ORDERS: return new CDefBuySellOrder;
    case RIGHTCMD_PLACING: return new CDefRightPlacing;
    case RIGHTCMD_MASS: return new CDefMassData;
    case RIGHTCMD_CHART_VALUE: return new CDefRightChartValue;
    default: return nullptr;
  }
}

void CDefPanelWnd::ShowCommand(UINT nCommand, const StockRecord* pStock) {
  m_nCommand = nCommand;
  m_strStock = pStock ? pStock->GetCode() + " " + pStock->GetName() : CString();
  // The command may be set before the window exists; the stored values then wait for the first
  // paint.
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CDefPanelWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CPublicData* pData = GetPublicData();
  dc.FillSolidRect(&rc, pData ? pData->GetColorOf(4, 0) : 0);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(pData ? pData->GetColorOf(1, 0xC0C0C0) : 0xC0C0C0);
  // Until ShowCommand has stored a command, the control id stands in for it: a panel created with
  // id 40031 gets the title of command 40031.
  const UINT nCommand = m_nCommand ? m_nCommand : UINT(GetDlgCtrlID());
  CString strText = GetRightPanelItemTitle(nCommand, FALSE);
  if (!m_strStock.IsEmpty()) strText += "  " + m_strStock;
  dc.TextOut(rc.left + 4, rc.top + 4, strText);
}
