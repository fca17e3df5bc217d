/*
 * Opens the analysis windows for the page frames' commands and picks the data they start with.
 * OpenAnalysisWindow maps a command number to a dialog, and RunAreaStatistics chooses between bars
 * and ticks. RunPeriodStatistics turns the bars marked on a K-line page into a time range and
 * hands it to RunAreaStatistics.
 */
#include "tools/analysis/AnalysisCommands.h"

#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "tools/analysis/AreaStatisticsDlg.h"
#include "tools/analysis/FutureDlg.h"
#include "tools/analysis/ReplayDlg.h"
#include "tools/analysis/SifQZReportDlg.h"
#include "tools/common/CatchScreenDlg.h"
#include "tools/common/DlgChangePassword.h"

void RunAreaStatistics(CViewObject* pPage, const StockRecord* pStock, const IntervalSelection* pSelection) {
  const int nKind = pPage ? pPage->GetPageKind(nullptr) : 0;
  auto* pTech = pPage ? dynamic_cast<CCutTechAnalysis*>(pPage->GetCurrentPage()) : nullptr;
  FigureDataRecord* pMain = pTech ? pTech->GetRecord(0) : nullptr;
  if ((nKind == 4 || nKind == 5) && pMain && pMain->GetCount() > 0) {
    // The security the page shows takes precedence over the caller's, so name and bars belong
    // together.
    const StockRecord* pShown = pTech->GetStockRecord() ? pTech->GetStockRecord() : pStock;
    CAreaStatisticsDlg dialog(pShown, pMain, CAreaStatisticsDlg::PickerFlagOfPeriod(pTech->m_nPeriod), nullptr);
    if (pSelection) dialog.SetRange(*pSelection);
    dialog.DoModal();
    return;
  }
  // The cast gives the null a type, which selects the constructor taking an int pointer.
  CAreaStatisticsDlg dialog(pStock, static_cast<int*>(nullptr), nullptr);
  if (pSelection) dialog.SetRange(*pSelection);
  dialog.DoModal();
}

// TRUE means the command was recognised, even if its window could not be created. A null frame is
// accepted and gives the dialogs a null page.
BOOL OpenAnalysisWindow(UINT nID, CPageFrame* pFrame) {
  IPageView* pView = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  CViewObject* pPage = pView ? pView->GetPageObject() : nullptr;
  switch (nID) {
    case 30065:
      RunAreaStatistics(pPage, pFrame ? pFrame->GetCurrentStock() : nullptr, nullptr);
      return TRUE;
    case 30070: {
      CReplayDlg dialog(pPage, nullptr);
      dialog.DoModal();
      return TRUE;
    }
    case 30071: {
      CFutureDlg dialog(pPage, nullptr);
      dialog.DoModal();
      return TRUE;
    }
    case 30060: {
      // The option chain exists once: asked again it only takes the focus.
      CSifQZReportDlg*& pOptions = SifQZReportSlot();
      if (pOptions) {
        pOptions->SetFocus();
        return TRUE;
      }
      // This window is modeless and outlives the call. If its creation fails, the object is
      // deleted and the slot cleared, so the next command tries again.
      auto* pNew = new CSifQZReportDlg(pFrame, &pOptions);
      if (!::IsWindow(pNew->GetSafeHwnd())) {
        delete pNew;
        pOptions = nullptr;
        return TRUE;
      }
      pNew->CenterWindow(pFrame);
      pNew->AnimateShowWindow(SW_SHOW);
      return TRUE;
    }
    case 27191: {
      CCatchScreenDlg dialog(nullptr);
      dialog.DoModal();
      return TRUE;
    }
    case 29934: {
      CDlgChangeIcon dialog(nullptr);
      dialog.DoModal();
      return TRUE;
    }
    default: return FALSE;
  }
}

void RunPeriodStatistics(CViewObject* pView, CKPBase* pPage) {
  auto* pTech = dynamic_cast<CCutTechAnalysis*>(pPage);
  CDrawTechKLine* pMain = pTech ? pTech->GetMainFigure() : nullptr;
  FigureDataRecord* pRecord = pTech ? pTech->GetRecord(0) : nullptr;
  const StockRecord* pStock = pTech ? pTech->GetStockRecord() : nullptr;
  if (!pStock && pView) pStock = pView->GetCurrentStock();
  IntervalSelection selection;
  BOOL bSelected = FALSE;
  double dCount = 0, dLast = 0;
  if (pMain) pMain->GetMarkedRange(&dCount, &dLast);
  const KLineRecord* R = pRecord ? pRecord->LockKLines() : nullptr;
  if (R) {
    // With 5 marked bars ending at index 20 the first is 20 - 5 + 1 = 16. No marks, or a range
    // outside the record, leaves the selection unused.
    const int n = pRecord->GetCount(), nLast = int(dLast), nFirst = nLast - int(dCount) + 1;
    if (dCount >= 1 && nFirst >= 0 && nLast < n) {
      selection.klineStart = INT32(R[nFirst].m_dwTime);
      selection.klineEnd = INT32(R[nLast].m_dwTime);
      bSelected = TRUE;
    }
    // The times are copied out before the unlock, so the bars are not held while the modal dialog
    // runs.
    pRecord->UnlockKLines();
  }
  RunAreaStatistics(pView, pStock, bSelected ? &selection : nullptr);
}
