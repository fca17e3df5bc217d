#include "app/startup/StandIns.h"

#include "reports/RankingMenus.h"
#include "reports/TableBaseWnd.h"
#include "reports/TableBaseWndDetail.h"
#include "core/securities/StockManager.h"
#include "frames/ReportPageCommands.h"
#include "grid/KPGridTable.h"

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/RegisteredMessages.h"
#include "app/res/resource.h"

std::vector<std::string>& StandInTrace() {
  static std::vector<std::string> trace;
  return trace;
}

// ---- Page views ----
IMPLEMENT_DYNCREATE(CViewQuote, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewReport, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewSpecial, CKPBaseView)
IMPLEMENT_DYNCREATE(CViewDetail, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewReportAnalysis, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewFinanceAnalysis, CKPBaseView)
IMPLEMENT_DYNCREATE(CViewSearch, CViewCutPage)
IMPLEMENT_DYNCREATE(CFLHomeView, CViewCutPage)
IMPLEMENT_DYNCREATE(CInfoTreeDisp, CKPBaseView)
IMPLEMENT_DYNCREATE(CKPGraphicFinanceView, CKPBaseView)
IMPLEMENT_DYNCREATE(CViewCompare, CKPBaseView)

BEGIN_MESSAGE_MAP(CViewReport, CViewCutPage)
  ON_WM_SETFOCUS()
  ON_COMMAND_RANGE(ID_RANKING_FIRST, ID_RANKING_LAST, OnRankingCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_RANKING_FIRST, ID_RANKING_LAST, OnUpdateRankingCommand)
  ON_MESSAGE(WM_REPORT_SHOW_MARKET, OnShowMarket)
END_MESSAGE_MAP()

void CViewReport::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  PageParams pp = m_PageParams;
  if (pp.type != 0x82 && pp.type != 0x84 && pp.type != 0x85 && pp.type != 0x110) {
    // Shanghai A.
    pp.Clear();
    pp.type = 0x82;
    pp.selector = 0x100;
    pp.stock.m_wMarketType = 0x1101;
  }
  ShowReportTable(&pp);
  if (CTableBaseWnd* pTable = GetTableWnd()) pTable->RequestData(-1, -1, 0, 0);
}

int CViewReport::ShowMarketReport(WORD wMarketGroup) {
  PageParams pp{};
  pp.type = 0x82;
  pp.selector = 0x100;
  pp.stock.m_wMarketType = WORD(wMarketGroup & 0xF000);
  CTableBaseWnd* pTable = GetTableWnd();
  if (!pTable) return ShowReportTable(&pp);
  pTable->ShowReport(&pp, 0, 1);
  pTable->RequestData(-1, -1, 0, 0);
  return 1;
}

void CViewReport::OnContextMenuAt(CPoint point) { BuildRankingMenu(this, point, GetPageFrame(), nullptr); }

void CViewReport::OnSetFocus(CWnd*) {
  if (CTableBaseWnd* pTable = GetTableWnd())
    if (CWnd* pGrid = pTable->GetTableGrid()) pGrid->SetFocus();
}

void CViewReport::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (CTableBaseWnd* pTable = GetTableWnd())
    if (CWnd* pGrid = pTable->GetTableGrid()) {
      pGrid->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
      return;
    }
  CViewCutPage::OnKeyDown(nChar, nRepCnt, nFlags);
}

// The detail page shows the row's security in the kind of the key: a detail page already open
// switches its list.
static void OpenDetailOfRow(CViewCutPage* pFrom, const PageParams* pRow, UINT nKey) {
  if (!pRow) return;
  PageParams params = *pRow;
  if (!CTableBaseWndDetail::SwitchDetailKind(&params, nKey)) return;
  CKPChildFrame* pFrame = pFrom->OpenTemplatePage(TEMPLATE_DETAIL);
  auto* pDetail = pFrame ? dynamic_cast<CViewDetail*>(pFrame->GetCurrentCutPage()) : nullptr;
  if (pDetail && pDetail->GetTableWnd()) {
    pDetail->SwitchKind(&params, 0);
    return;
  }
  pFrom->OpenParamsInTemplate(&params, TEMPLATE_DETAIL, TRUE);
}

void CViewReport::OnGridF1(PageParams* pParams) { OpenDetailOfRow(this, pParams, VK_F1); }

void CViewReport::OnGridF2(PageParams* pParams) { OpenDetailOfRow(this, pParams, VK_F2); }

// ---- The detail page ----

BEGIN_MESSAGE_MAP(CViewDetail, CViewCutPage)
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

void CViewDetail::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  if (GetTableWnd()) return;
  PageParams pp = m_PageParams;
  if (pp.type < 97 || pp.type > 104) pp.type = DETAIL_KIND_TICKS;
  if (pp.stock.IsEmpty())
    if (StockRecord* pStock = GetDefaultStock()) pp.stock = pStock->m_Key;
  CTableBaseWndDetail::SwitchDetailKind(&pp, 0);
  ShowDetailTable(&pp);
}

int CViewDetail::ShowDetailTable(const PageParams* pParams) {
  const int nShown = CViewCutPage::ShowDetailTable(pParams);
  if (CTableBaseWnd* pTable = GetTableWnd()) {
    pTable->RequestData(-1, -1, 0, 0);
    if (CWnd* pGrid = pTable->GetTableGrid(); pGrid && GetFocus() == this) pGrid->SetFocus();
  }
  return nShown;
}

BOOL CViewDetail::SwitchKind(const PageParams* pParams, UINT nKey) {
  CTableBaseWnd* pTable = GetTableWnd();
  if (!pParams) pParams = pTable ? pTable->GetPageParams() : &m_PageParams;
  PageParams params = *pParams;
  if (!CTableBaseWndDetail::SwitchDetailKind(&params, nKey)) return FALSE;
  m_PageParams = params;
  ShowDetailTable(&params);
  return TRUE;
}

void CViewDetail::OnSetFocus(CWnd*) {
  if (CTableBaseWnd* pTable = GetTableWnd())
    if (CWnd* pGrid = pTable->GetTableGrid()) pGrid->SetFocus();
}

void CViewDetail::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // F1 and F2 here switch the list; the tab's switch popup sends them too.
  if ((nChar == VK_F1 || nChar == VK_F2) && SwitchKind(nullptr, nChar)) return;
  if (CTableBaseWnd* pTable = GetTableWnd())
    if (CWnd* pGrid = pTable->GetTableGrid()) {
      pGrid->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
      return;
    }
  CViewCutPage::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CViewReport::OnRankingCommand(UINT nID) {
  if (CTableBaseWnd* pTable = GetTableWnd()) pTable->OnRankingCommand(nID);
}

void CViewReport::OnUpdateRankingCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(GetTableWnd() != nullptr); }

// ---- Shell services ----
void ReleaseMenuXPHook() {}

// ---- Base controls ----
IMPLEMENT_DYNAMIC(CFlatToolBarCtrlBase, CToolBarCtrl)
BEGIN_MESSAGE_MAP(CFlatToolBarCtrlBase, CToolBarCtrl)
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

int CFlatToolBarCtrlBase::CommandAtPoint(CPoint point) const {
  for (int i = 0, n = GetButtonCount(); i < n; ++i) {
    TBBUTTON button{};
    CRect rect;
    if (GetButton(i, &button) && GetItemRect(i, &rect) && rect.PtInRect(point)) return button.idCommand;
  }
  return -1;
}

LRESULT CFlatToolBarCtrlBase::ExecuteButtonCommand(UINT nID, LPARAM) {
  CWnd* pMain = AfxGetMainWnd();
  return pMain ? pMain->SendMessage(WM_COMMAND, nID, 0) : 0;
}

void CFlatToolBarCtrlBase::OnLButtonUp(UINT nFlags, CPoint point) {
  Default();
  int nID = CommandAtPoint(point);
  if (nID != -1) ExecuteButtonCommand(UINT(nID), 0);
  (void)nFlags;
}

BOOL CFlatToolBarCtrlBase::OnToolTipTextA(UINT, NMHDR*, LRESULT*) { return FALSE; }
BOOL CFlatToolBarCtrlBase::OnToolTipTextW(UINT, NMHDR*, LRESULT*) { return FALSE; }

