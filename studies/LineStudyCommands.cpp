/*
 * Routes the line-study commands of a view. Choosing a tool concerns the view alone and is settled
 * first; the remaining commands go to the K-line main figure and are left unhandled when there is
 * none.
 */
#include "platform/platform.h"
#include "studies/LineStudyCommands.h"

#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "studies/DrawLineStudy.h"

namespace {
constexpr DWORD kViewPanStyle = 0x8000;
}  // namespace

CKPMinuteFigure* GetKLineMainFigure(CViewObject* pView) {
  auto* pPage = pView ? dynamic_cast<CCutTechAnalysis*>(pView->GetCurrentPage()) : nullptr;
  CKPMinuteFigure* pMain = pPage ? pPage->GetMainFigure() : nullptr;
  return pMain && pMain->HasStyle(FIGURE_KIND_KLINE_MAIN) ? pMain : nullptr;
}

int OnLineStudyCommand(CViewObject* pView, UINT nID) {
  if (!pView) return 0;
  // These ids are dealt with before the figure is looked up, so a tool can be chosen without a
  // K-line main figure.
  if (nID >= 30081 && nID <= 30100) {
    if (pView->TestStateFlags(kViewPanStyle)) {
      ::MessageBox(pView->GetSafeHwnd(), "\xD4\xDA\xC6\xBD\xD2\xC6\xD7\xB4\xCC\xAC\xCF\xC2\xB2\xBB\xC4\xDC\xBB\xAD\xCF\xDF\x21", nullptr, MB_OK);  // 在平移状态下不能画线!
      // A refused tool still counts as handled, and the pending tool stays as it was.
      return 1;
    }
    pView->SetPendingTool((int)nID);
    return 1;
  }
  CKPMinuteFigure* pMain = GetKLineMainFigure(pView);
  if (!pMain) return 0;
  switch (nID) {
    case 30101: return pMain->OnStudyCommand(pView, 4, 0);
    case 30102:
      // Studies drawn under other periods stay for their own charts.
      pMain->DeleteStudiesOfPeriod(pMain->GetSeriesPeriod(), pView);
      pMain->SerializeDrawLines(pView->GetCurrentStock(), TRUE);
      return 1;
    case 30103: return pMain->OnStudyCommand(pView, 0, 0);
    case 30104:
      // Saving follows only when the figure accepted the command.
      if (!pMain->OnStudyCommand(pView, 1, 0)) return 0;
      pMain->SerializeDrawLines(pView->GetCurrentStock(), TRUE);
      return 1;
    case 30105: return pMain->OnStudyCommand(pView, 2, 0);
    case 30106: return pMain->SerializeDrawLines(pView->GetCurrentStock(), TRUE);
    case 30107:
      // The studies are removed before SerializeDrawLines runs with FALSE, where the saving
      // commands pass TRUE; the redraw comes last so that it shows the final set.
      pMain->RemoveAllStudies();
      pMain->SerializeDrawLines(pView->GetCurrentStock(), FALSE);
      pView->RedrawObject(pMain);
      return 1;
    default: return 0;
  }
}
