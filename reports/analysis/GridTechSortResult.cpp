// The indicator ranking: runs of one or more indicators, their captions and commands.
#include "reports/analysis/GridTechSortResult.h"

#include "formula/batch/SelectResult.h"
#include "formula/evaluation/Expression.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"

namespace {
// Ranks the securities of the range by the indicators gathered in m_titleList. The menu commands
// open the formula window, and the chosen formula arrives in OnDataBlock as 29870, which starts a
// new list, or 29871, which adds to it. OnDataBlock then clears the old results, refreshes the
// captions and returns a job whose output is that list. With an empty list it asks for an
// indicator and returns 0.
constexpr char kTitle[] = "[\xD6\xB8\xB1\xEA\xC5\xC5\xC1\xD0\xB7\xD6\xCE\xF6\xB1\xA8\xB1\xED]";  // [指标排列分析报表]
}  // namespace

IMPLEMENT_DYNCREATE(CGridTechSortResult, CGridReportAnalysisBase)

BEGIN_MESSAGE_MAP(CGridTechSortResult, CGridReportAnalysisBase)
  ON_COMMAND_RANGE(CGridTechSortResult::CMD_ADD_INDICATOR, CGridTechSortResult::CMD_CHANGE_INDICATOR, OnMenuCommand)
END_MESSAGE_MAP()

CGridTechSortResult::CGridTechSortResult() {
  SetTitleName(kTitle);
  m_pageParam = 29870;
}

// Copies only the name and type, so the choice does not depend on the expression afterwards. On a
// null argument pOut stays untouched.
BOOL CGridTechSortResult::ReadFormula(LPARAM lParam, FormulaChoice* pOut) {
  const auto* pFormula = reinterpret_cast<const CExpression*>(lParam);
  if (!pFormula || !pOut) return FALSE;
  pOut->name = pFormula->name;
  pOut->type = pFormula->type;
  return TRUE;
}

LRESULT CGridTechSortResult::OnDataBlock(WPARAM wParam, LPARAM lParam) {
  if (wParam != 29870 && wParam != 29871) return CGridReportAnalysisBase::OnDataBlock(wParam, lParam);
  // A negative argument only brings the window to the front; list and results stay.
  if (lParam < 0) {
    if (CWnd* pTop = GetTopLevelParent()) pTop->BringWindowToTop();
    return 0;
  }
  DeleteDataRows();
  ClearResults(TRUE, -1);
  ApplyDefaultStyle();
  FormulaChoice choice;
  const BOOL bFormula = ReadFormula(lParam, &choice);
  // With A listed, choosing B through 29870 leaves B, while 29871 gives A and B. A 29870 without a
  // formula, as ResetGrid posts it, keeps the list and runs it again.
  if (wParam == 29870 && bFormula) ClearTitleItems();
  if (bFormula && !choice.name.IsEmpty()) AddTitleItem(choice.name, choice.type);
  ExpandRangeList(m_rangeList);
  SetRangeList(&m_rangeList, FALSE);
  ShowTimeCaption();
  ClearStatusCaption();
  if (m_titleList.empty()) {
    AnalysisMessageBox(this, "\xC7\xEB\xCF\xC8\xD1\xA1\xD4\xF1\xB7\xD6\xCE\xF6\xD6\xB8\xB1\xEA\xA3\xA1",  // 请先选择分析指标！
                 "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);                                            // 提示
    return 0;
  }
  // Set after the last early return, so a run refused for lack of indicators never counts as
  // running.
  SetRunning();
  // The built calculation computes the indicators themselves when it is given no output
  // formula references: the six price columns stay out of the ranking.
  m_columnSpecPair.references = nullptr;
  m_columnSpecPair.formulas = &m_titleList;
  // Of the previous flags only the JobReadFlag part survives; the job kind is set afresh.
  m_job.flags = WORD((m_job.flags & JobReadFlag) | JobTechSort);
  m_job.ranges = &m_rangeList;
  m_job.output = &m_columnSpecPair;
  return reinterpret_cast<LRESULT>(&m_job);
}

void CGridTechSortResult::ResetGrid() {
  DeleteDataRows();
  ClearResults(TRUE, -1);
  ApplyDefaultStyle();
  if (CPageFrame* pFrame = GetActivePageFrame()) {
    pFrame->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    // Posted, not sent, so the new run starts after this method has returned; the redraw above
    // shows the emptied table first.
    pFrame->PostMessage(g_nMsgCompileData, 29870, 0);
  }
}

// Lists the names separated by commas, so indicators A and B give the prefix followed by "A,B"; an
// empty list leaves the prefix alone.
void CGridTechSortResult::ClearStatusCaption() {
  CString text = "\xD6\xB8\xB1\xEA:";  // 指标:
  for (size_t i = 0; i < m_titleList.size(); ++i) {
    if (i) text += ",";
    text += m_titleList[i]->name;
  }
  SetCaptionItem(10225, text);
}

int CGridTechSortResult::OnAnalysisCommand(LPARAM lArgument, UINT nCommand) {
  // A -1 from the base class ends the command here, before any window opens.
  if (CGridReportAnalysisBase::OnAnalysisCommand(lArgument, nCommand) == -1) return -1;
  switch (nCommand) {
    case CMD_ADD_INDICATOR: OpenFormulaWindow(29871); break;
    case CMD_SETTINGS: ChangeSettings(); break;
    case CMD_CHANGE_INDICATOR: OpenFormulaWindow(29870); break;
    default: break;
  }
  return 0;
}
