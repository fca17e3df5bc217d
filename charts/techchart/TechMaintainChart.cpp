#include "charts/techchart/TechMaintainChart.h"

#include "charts/techchart/CutTechAnalysis.h"
#include "charts/techchart/DrawTechKLine.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/ViewObject.h"

CTechMaintainChart::CTechMaintainChart(CCutTechAnalysis* pPage) : m_pPage(pPage) {}

CTechMaintainChart::~CTechMaintainChart() {
  // The page is going: the dialog must not reach it any more.
  if (m_pDialog && ::IsWindow(m_pDialog->GetSafeHwnd())) {
    static const UINT s_nCompileData = ::RegisterWindowMessage("Compile Data");
    m_pDialog->SendMessage(s_nCompileData, 0, 0);
  }
}

BOOL CTechMaintainChart::HasHolder() const { return m_pPage && m_pPage->GetRecord(0); }

const StockKey& CTechMaintainChart::GetHolderKey() const {
  static const StockKey s_none{};
  FigureDataRecord* pMain = m_pPage ? m_pPage->GetRecord(0) : nullptr;
  return pMain ? pMain->GetKey() : s_none;
}

const KLineRecord* CTechMaintainChart::GetDisplayed(int& nCount) const {
  nCount = 0;
  FigureDataRecord* pMain = m_pPage ? m_pPage->GetRecord(0) : nullptr;
  // The record's global memory never moves, so the address stays good until it takes new bars.
  const KLineRecord* pBars = pMain ? pMain->LockKLines() : nullptr;
  if (!pBars) return nullptr;
  pMain->UnlockKLines();
  nCount = pMain->GetCount();
  return pBars;
}

const KLineRecord* CTechMaintainChart::GetValid(int& nCount) const {
  int nShown = 0;
  const KLineRecord* pBars = GetDisplayed(nShown);
  m_Valid.clear();
  nCount = 0;
  if (!pBars) return nullptr;
  for (int i = 0; i < nShown; ++i) {
    const KLineRecord& bar = pBars[i];
    if (bar.m_lOpen > 0 && bar.m_lHigh > 0 && bar.m_lLow > 0 && bar.m_lClose > 0) m_Valid.push_back(bar);
  }
  nCount = int(m_Valid.size());
  // No valid bar is still an array, of none.
  return m_Valid.empty() ? pBars : m_Valid.data();
}

int CTechMaintainChart::GetPeriod() const { return m_pPage ? m_pPage->m_nPeriod : 0; }

int CTechMaintainChart::GetCursorIndex() const { return m_pPage ? m_pPage->GetCursorIndex() : -1; }

void CTechMaintainChart::TakeRecords(const KLineRecord* pRecords, int nCount) {
  FigureDataRecord* pMain = m_pPage ? m_pPage->GetRecord(0) : nullptr;
  if (!pMain) return;
  FigureDataRecord edited;
  edited.Init(m_pPage, pMain->GetId(), pMain->GetKey());
  // Without memory for the new bars the chart keeps the ones it has.
  if (!edited.SetKLines(pRecords, nCount)) return;
  pMain->CopyBuffersFrom(edited);
  for (int i = 1; i < m_pPage->GetRecordCount(); ++i) m_pPage->GetRecord(i)->AlignTo(*pMain);
  for (int i = 0; i < m_pPage->GetFigureCount(); ++i) m_pPage->GetFigure(i)->CalcIndicatorValues();
  m_pPage->UpdatePercentRange();
  if (CViewObject* pView = m_pPage->GetOwnerView()) pView->RedrawObject(m_pPage);
}

void CTechMaintainChart::SetSecurity(StockRecord* pStock) {
  if (m_pPage && pStock) m_pPage->SetStockRecord(pStock);
}

// The page lays its shown range out from its own counts; it keeps no markers to set.
void CTechMaintainChart::SetRangeMarkers(int, int) {}

BOOL CTechMaintainChart::IsOwnNotice(LPARAM lParam) const {
  return m_pPage && lParam && (lParam == LPARAM(m_pPage) || lParam == LPARAM(m_pPage->GetRecord(0)));
}

CDlgDataMaintain* OpenDataMaintainDialog(CCutTechAnalysis* pPage, CWnd* pParent) {
  if (!pPage) return nullptr;
  CTechMaintainChart* pLink = nullptr;
  for (int i = 0; i < pPage->GetChildCount() && !pLink; ++i)
    pLink = dynamic_cast<CTechMaintainChart*>(pPage->GetChildAt(SHORT(i)));
  if (!pLink) {
    pLink = new CTechMaintainChart(pPage);
    pPage->AddOwnObject(pLink);
  }
  if (pLink->m_pDialog && ::IsWindow(pLink->m_pDialog->GetSafeHwnd())) {
    pLink->m_pDialog->SetFocus();
    return pLink->m_pDialog;
  }
  auto* pDialog = new CDlgDataMaintain(pLink, pParent, &pLink->m_pDialog);
  if (!::IsWindow(pDialog->GetSafeHwnd())) {
    // The window could not be made: nothing deletes the dialog but this.
    delete pDialog;
    pLink->m_pDialog = nullptr;
    return nullptr;
  }
  pPage->SetDataEditWindow(pDialog->GetSafeHwnd());
  pDialog->Select(-1);
  return pDialog;
}
