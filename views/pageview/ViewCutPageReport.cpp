// The table pages of the page view: the report, detail and analysis tables it shows in place
// of a chart page, the pages that show given parameters in the page of a template, the
// comprehensive ranking and the information page.
#include "app/mainframe/MainFrame.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "core/base/Paths.h"
#include "frames/KPChildFrame.h"
#include "reports/right/GridHisBuySellOrder.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "reports/tables/TableBaseWndReportAnalysis.h"
#include "views/pageview/ViewCutPage.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {

constexpr UINT kTableWindowId = 101;
constexpr DWORD kStyleRankingPage = 0x100;
constexpr DWORD kStyleNoInfoReuse = 0x20000;
constexpr DWORD kStyleUnitPane = 0x1000000;
constexpr UINT kRankingCommand = 27331;

BOOL IsLiveTable(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

}  // namespace

CKPChildFrame* CViewCutPage::OpenTemplateFrame(int nTemplate, BOOL bCreate) {
  // The view's own frame when it shows the template: no second page of it is opened.
  CKPChildFrame* pFrame = GetPageFrame();
  CDocument* pDoc = GetDocument();
  if (pFrame && (pFrame->GetTemplateId() == nTemplate ||
                 (pDoc && pDoc->GetDocTemplate() &&
                  pDoc->GetDocTemplate() == static_cast<CDocTemplate*>(FindDocTemplate(nTemplate)))))
    return pFrame;
  return OpenPageByTemplate(nTemplate, bCreate);
}

int CViewCutPage::ShowReportTable(const PageParams* pParams) {
  return InstallTablePage(m_pReportTableA, RUNTIME_CLASS(CTableBaseWnd), TEMPLATE_REPORT, pParams);
}

int CViewCutPage::ShowReportTableB(const PageParams* pParams) {
  return InstallTablePage(m_pReportTableB, RUNTIME_CLASS(CTableBaseWnd), TEMPLATE_REPORT, pParams);
}

int CViewCutPage::ShowDetailTable(const PageParams* pParams) {
  return InstallTablePage(m_pDetailTable, RUNTIME_CLASS(CTableBaseWndDetail), TEMPLATE_DETAIL, pParams);
}

int CViewCutPage::ShowAnalysisTable(const PageParams* pParams) {
  return InstallTablePage(m_pAnalysisTable, RUNTIME_CLASS(CTableBaseWndReportAnalysis), TEMPLATE_REPORT_ANALYSIS,
                          pParams);
}

int CViewCutPage::InstallTablePage(CTableBaseWnd*& pMember, CRuntimeClass* pClass, int nTemplate,
                                   const PageParams* pParams) {
  if (!pParams) pParams = &m_PageParams;
  CKPChildFrame* pFrame = GetPageFrame();
  CViewCutPage* pTarget = nullptr;
  if (IsPageMode2() || TestHostStyleEx(kStyleUnitPane) || (pFrame && pFrame->GetTemplateId() == TEMPLATE_SPLIT_PAGE)) {
    pTarget = this;
  } else if (CKPChildFrame* pTemplateFrame = OpenTemplateFrame(nTemplate, TRUE)) {
    pTarget = pTemplateFrame->GetCurrentCutPage();
    if (pTarget && pTarget != this && !IsKindOfClassName(pTarget, "CViewReport") &&
        pTemplateFrame != GetActiveChildFrame())
      return pTarget->OpenParamsInTemplate(pParams, nTemplate, TRUE);
  }
  if (pTarget) {
    // A table window whose window is still there is shown again; one whose window was
    // destroyed elsewhere is let go first.
    if (pMember && IsLiveTable(pMember)) {
      pTarget->m_pTableWnd = pMember;
      if (!pMember->IsWindowEnabled()) pMember->EnableWindow(TRUE);
      pMember->SetOwnerView(pTarget);
      pMember->SetPageParams(pParams, 0, 1);
      CRect rc;
      pTarget->GetViewClientRect(&rc);
      pMember->RelayoutOnSize(&rc);
      pMember->Invalidate();
      pMember->ShowWindow(SW_SHOW);
      return 1;
    }
    delete pMember;
    pMember = nullptr;
    CObject* pObject = pClass ? pClass->CreateObject() : nullptr;
    auto* pTable = dynamic_cast<CTableBaseWnd*>(pObject);
    if (!pTable) {
      delete pObject;
      pTable = new CTableBaseWnd;
    }
    pMember = pTable;
    if (pTable->Create(pParams, CRect(0, 0, 0, 0), pTarget, kTableWindowId)) {
      pTarget->m_pTableWnd = pTable;
      pTable->SetOwnerView(pTarget);
      pTarget->Layout(CRect(0, 0, 0, 0), 0);
      return 1;
    }
    delete pTable;
    pMember = nullptr;
  }
  CString strText;
  // "创建TabBaseWnd失败！ -%s-", or "父窗口NULL" without a view to put the table in.
  if (pTarget)
    strText.Format("\xB4\xB4\xBD\xA8TabBaseWnd\xCA\xA7\xB0\xDC\xA3\xA1 -%s-", LPCSTR(pTarget->GetContentName()));
  else
    strText = "\xB8\xB8\xB4\xB0\xBF\xDANULL";
  WriteQuelboError(".\\ViewCutPageReport", 301, strText);
  return 0;
}

void CViewCutPage::DestroyTableWindows() {
  for (CTableBaseWnd** ppTable : {&m_pReportTableB, &m_pReportTableA, &m_pExtraTable, &m_pDetailTable,
                                  &m_pAnalysisTable}) {
    if (!*ppTable) continue;
    if (m_pTableWnd == *ppTable) m_pTableWnd = nullptr;
    // A table this view made may be shown in another view (the template page it was opened
    // in): that view lets go of it too, or it would ask a deleted table whether it is shown.
    if (IsLiveTable(*ppTable)) {
      auto* pHost = dynamic_cast<CViewCutPage*>(CWnd::FromHandlePermanent(::GetParent((*ppTable)->GetSafeHwnd())));
      if (pHost && pHost != this && pHost->m_pTableWnd == *ppTable) pHost->m_pTableWnd = nullptr;
    }
    if (IsLiveTable(*ppTable)) (*ppTable)->DestroyWindow();
    delete *ppTable;
    *ppTable = nullptr;
  }
}

// The view that shows the parameters: the template's current cut page, opened when needed.
static CViewCutPage* TemplateCutPage(CViewCutPage* pView, int nTemplate) {
  CKPChildFrame* pFrame = pView->OpenTemplatePage(nTemplate);
  return pFrame ? pFrame->GetCurrentCutPage() : nullptr;
}

// The view rebuilds its page from the parameters, lays out and redraws when asked; 0 without
// a view.
static int ShowParamsInView(CViewCutPage* pView, const PageParams* pParams, BOOL bRedraw) {
  if (!pView) return 0;
  const PageParams params = *pParams;
  pView->CreateCutPage(&params, 1, 1, 0, 0);
  pView->Layout(CRect(0, 0, 0, 0), -1);
  if (bRedraw) pView->Redraw();
  return 1;
}

int CViewCutPage::OpenParamsInTemplate(const PageParams* pParams, int nTemplate, BOOL bRedraw) {
  if (!pParams) return 0;
  if (nTemplate == 0) nTemplate = TEMPLATE_REPORT;
  const BOOL bReport = IsKindOfClassName(this, "CViewReport");
  CViewCutPage* pView = nullptr;
  if (IsLinkedOrUnitView()) {
    if (nTemplate == TEMPLATE_DETAIL && IsKindOfClassName(this, "CViewDetail")) {
      pView = this;
    } else if (nTemplate == TEMPLATE_REPORT && bReport) {
      CKPChildFrame* pFrame = OpenTemplateFrame(TEMPLATE_REPORT, FALSE);
      pView = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
      if (!pView) pView = this;
    }
  } else if (nTemplate == TEMPLATE_REPORT && bReport) {
    pView = this;
  }
  return ShowParamsInView(pView ? pView : TemplateCutPage(this, nTemplate), pParams, bRedraw);
}

int CViewCutPage::ShowParamsInDetailTemplate(const PageParams* pParams, int nTemplate, BOOL bRedraw) {
  if (!pParams) return 0;
  if (nTemplate == 0) nTemplate = TEMPLATE_DETAIL;
  CViewCutPage* pView = nullptr;
  if (IsLinkedOrUnitView() && ((nTemplate == TEMPLATE_REPORT && IsKindOfClassName(this, "CViewReport")) ||
                               (nTemplate == TEMPLATE_DETAIL && IsKindOfClassName(this, "CViewDetail"))))
    pView = this;
  return ShowParamsInView(pView ? pView : TemplateCutPage(this, nTemplate), pParams, bRedraw);
}

CViewCutPage* CViewCutPage::OpenMultiChartPage(const PageParams*) {
  if (CViewCutPage* pView = TemplateCutPage(this, TEMPLATE_MULTI_CHART)) pView->GetUnitView();
  return nullptr;
}

CViewCutPage* CViewCutPage::ShowComprehensiveRanking(const PageParams* pParams) {
  if (TestHostStyle(kStyleRankingPage)) {
    // This view already is a ranking page: it builds its ranking units itself.
    CreateUnitGrid(kRankingCommand, pParams);
    return nullptr;
  }
  CViewCutPage* pPage = TemplateCutPage(this, TEMPLATE_MULTI_CHART);
  CViewCutPage* pUnits = pPage ? pPage->GetUnitView() : nullptr;
  if (!pUnits) return nullptr;
  return pUnits->CreateUnitGrid(kRankingCommand, pParams) ? pUnits : nullptr;
}

CViewObject* CViewCutPage::ShowInfoPage(const PageParams* pParams) {
  CViewCutPage* pReceiver = nullptr;
  if (IsKindOfClassName(this, "CViewInfo") && IsLinkedOrUnitView() && !TestHostStyle(kStyleNoInfoReuse)) {
    pReceiver = this;
  } else if (CKPChildFrame* pFrame = OpenTemplateFrame(TEMPLATE_INFO, TRUE)) {
    CWnd* pOpened = pFrame->GetCurrentView();
    if (IsKindOfClassName(pOpened, "CViewInfo"))
      pReceiver = static_cast<CViewCutPage*>(pOpened);
    else if (pFrame != GetActiveChildFrame() && pFrame->GetFrameViews() && pFrame->GetFrameViews()->GetSize() > 0)
      pReceiver = static_cast<CViewCutPage*>(pFrame->GetFrameViews()->GetAt(0));
    else
      pReceiver = this;
  }
  if (!pReceiver) return nullptr;
  pReceiver->SetPageParams(pParams);
  return pReceiver;
}

void CViewCutPage::OpenBlockPageFromTable(int nCode) {
  if (!IsLiveTable(m_pExtraTable)) return;
  const PageParams* pRow = m_pExtraTable->GetPageParams();
  if (!pRow) return;
  m_PageParams = *pRow;
  m_PageParams.type = 272;
  m_PageParams.selector = nCode | 0x100;
  CreateCutPage(&m_PageParams, 1, 1, 0, 0);
  Layout(CRect(0, 0, 0, 0), 0);
  Redraw();
}

// ---- The bid/ask history of a table's security ----

namespace {

// The page's own table, whether or not the page has the frame's focus: its menu's day commands
// reach it while another view of the frame is the focus view.
CGridHisBuySellOrder* BookGridOf(CViewCutPage* pView) {
  if (!pView->IsTableShown() || !pView->GetTableWnd()) return nullptr;
  return DYNAMIC_DOWNCAST(CGridHisBuySellOrder, pView->GetTableWnd()->GetTableGrid());
}

}  // namespace

int CViewCutPage::OpenBookDetail() {
  PageParams pp{};
  if (IsTableShown())
    if (const PageParams* pRow = m_pTableWnd->GetGridStockInfo()) pp.stock = pRow->stock;
  if (pp.stock.IsEmpty()) pp.stock = m_PageParams.stock;
  if (pp.stock.IsEmpty()) return 0;
  pp.type = DETAIL_KIND_BID_ASK;
  return ShowParamsInDetailTemplate(&pp, TEMPLATE_DETAIL, TRUE);
}

BOOL CViewCutPage::OnBookDayCommand(UINT nID) {
  CGridHisBuySellOrder* pGrid = BookGridOf(this);
  return pGrid ? pGrid->OnDateCommand(nID) : FALSE;
}

void CViewCutPage::OnUpdateBookDayCommand(CCmdUI* pCmdUI) {
  CGridHisBuySellOrder* pGrid = BookGridOf(this);
  // No day after the market's own.
  pCmdUI->Enable(pGrid && (pCmdUI->m_nID != ID_BOOK_NEXT_DAY || pGrid->GetDate() < pGrid->MarketDate()));
}

void CViewCutPage::ShowGeneralContextMenu(CPoint point) {
  if (!IsTableShown()) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  if (CGridHisBuySellOrder* pGrid = BookGridOf(this)) {
    menu.AppendMenu(MF_STRING, ID_BOOK_PREVIOUS_DAY, "\xC7\xB0\xD2\xBB\xC8\xD5");  // 前一日
    if (pGrid->GetDate() < pGrid->MarketDate())
      menu.AppendMenu(MF_STRING, ID_BOOK_NEXT_DAY, "\xBA\xF3\xD2\xBB\xC8\xD5");  // 后一日
    menu.AppendMenu(MF_STRING, ID_BOOK_CHOOSE_DATE, "\xD1\xA1\xD4\xF1\xC8\xD5\xC6\xDA");  // 选择日期
  } else {
    menu.AppendMenu(MF_STRING, ID_BOOK_DETAIL_PAGE, "\xC2\xF2\xC2\xF4\xC5\xCC\xC3\xF7\xCF\xB8\tCtrl+P");  // 买卖盘明细
  }
  const UINT nCommand = TrackToolkitPopupMenu(this, menu.GetSafeHmenu(), point.x, point.y, kTrackAnswersChoice);
  if (nCommand != 0) SendMessage(WM_COMMAND, nCommand, 0);
}
