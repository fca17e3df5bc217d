// The stock-selection window as the selection commands open it: the result grid asked of the
// frame and placed in the window, a run that hands the chosen formula's condition to the grid
// and the grid's job to the frame, the calculation's reports passed on to the grid with the
// count of the selected securities; and the formula search opening its find in formula
// management.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/securities/StockRecord.h"
#include "formula/batch/CalcJobs.h"
#include "core/base/ComponentRecords.h"
#include "formula/batch/SelectJobRecord.h"
#include "formula/evaluation/Expression.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "quarn/kestrom/FormulaFindWnd.h"
#include "quarn/kestrom/FormulaManagerWnd.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/KestromComponent.h"
#include "quarn/kestrom/StockSelectWnd.h"
#include "reports/analysis/GridSelectResult.h"
#include "tests/kestrom/ComponentWindowTest.h"

namespace {

UINT CompileData() { return ::RegisterWindowMessage("Compile Data"); }

// The page frame's side of a selection: the result grid made in the window that asks (as
// "Compile Data" 37 does) and the jobs it is asked to start.
class CSelectionFrame : public CWnd {
 public:
  CGridSelectResult* grid = nullptr;
  std::vector<SelectJobRecord> jobs;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CompileData() && wParam == 37 && lParam) {
      auto* pParent = reinterpret_cast<CWnd*>(lParam);
      grid = new CGridSelectResult;
      CRect rc;
      pParent->GetClientRect(&rc);
      if (!grid->Create(rc, pParent, kSelectResultGridId, 0x50810000)) return 0;
      grid->ApplyDefaultStyle();
      return 0;
    }
    if (message == CompileData() && wParam == 29864 && lParam) {
      jobs.push_back(*reinterpret_cast<SelectJobRecord*>(lParam));
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class StockSelectTest : public ComponentWindowTest<CSelectionFrame> {
 protected:
  void SetUp() override {
    ComponentWindowTest::SetUp();
    SaveSelection("UPDAY", "XG:CLOSE>OPEN;");
  }
  // Keeps a user's selection formula.
  static void SaveSelection(const char* name, const char* source) {
    CExpression formula;
    formula.name = name;
    formula.type = 2;
    formula.source = source;
    CString error;
    int position = -1;
    ASSERT_TRUE(CFormulaStore::Get().SaveUserFormula(formula, error, position)) << error.GetString();
  }
  void* Open(DWORD dwType) { return OpenWindow(dwType, nullptr); }
};

TEST_F(StockSelectTest, ARunHandsTheFormulaToTheGridAndTheGridsJobToTheFrame) {
  auto* pWnd = static_cast<CStockSelectWnd*>(Open(0x900));
  ASSERT_NE(nullptr, pWnd);
  // The grid is asked for at once and stands below the choices, with a range to run over.
  ASSERT_NE(nullptr, frame.grid);
  EXPECT_EQ(pWnd, frame.grid->GetParent());
  CRect rcGrid, rcTree;
  frame.grid->GetWindowRect(&rcGrid);
  pWnd->GetDlgItem(CStockSelectWnd::IDC_TREE)->GetWindowRect(&rcTree);
  EXPECT_GE(rcGrid.top, rcTree.bottom);
  const auto* pRange = reinterpret_cast<const CPtrArray*>(frame.grid->SendMessage(CompileData(), 3, 0));
  ASSERT_TRUE(pRange && pRange->GetSize() > 0);

  EXPECT_FALSE(pWnd->Run()) << "no formula chosen";
  EXPECT_TRUE(frame.jobs.empty());
  ASSERT_TRUE(pWnd->Select("UPDAY", 2));
  pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(CStockSelectWnd::IDC_RUN, BN_CLICKED), 0);
  ASSERT_EQ(1u, frame.jobs.size());
  const SelectJobRecord& job = frame.jobs[0];
  EXPECT_TRUE(job.flags & JobSingleCondition);
  EXPECT_EQ(job.ranges, pRange) << "the grid's range";
  ASSERT_NE(nullptr, job.condition);
  EXPECT_EQ("UPDAY", std::string(job.condition->name));
  EXPECT_EQ(2, job.condition->formulaType);
  EXPECT_EQ("XG", std::string(job.condition->text)) << "the formula's output line holds";
  EXPECT_EQ(8, job.condition->op);
  EXPECT_EQ(29864, frame.grid->GetReportCommand());

  // The calculation reports two securities, one selected, then its end.
  StockRecord a, b;
  a.m_Key.Set(0x1101, "600000");
  b.m_Key.Set(0x1101, "600004");
  int one = 1;
  std::vector<StockRecord*> selection{&a};
  SelectionProgress first{0, &a, 2, 1, &selection, nullptr, &one};
  SelectionProgress second{1, &b, 2, 1, &selection, nullptr, nullptr};
  pWnd->SendMessage(CompileData(), 4, reinterpret_cast<LPARAM>(&first));
  pWnd->SendMessage(CompileData(), 4, reinterpret_cast<LPARAM>(&second));
  pWnd->SendMessage(CompileData(), 5, job.flags);
  EXPECT_EQ(2, frame.grid->GetRowCount()) << "the heading and the selected security";
  EXPECT_NE(std::string::npos, std::string(pWnd->GetStatusText()).find(" 1 \xB8\xF6\xA3\xAC\xD1\xA1\xD6\xD0\xC2\xCA 50%"))
      << pWnd->GetStatusText().GetString();  // 1 个，选中率 50%

  // The same two securities in one batch, as the calculation sends them, come out the same.
  const WORD flags = job.flags;  // the frame's list of jobs grows with the run below
  ASSERT_TRUE(pWnd->Run());
  SelectionProgressBatch batch;
  batch.items = {first, second};
  pWnd->SendMessage(CompileData(), 48, reinterpret_cast<LPARAM>(&batch));
  pWnd->SendMessage(CompileData(), 5, flags);
  EXPECT_EQ(2, frame.grid->GetRowCount()) << "the heading and the selected security";
  EXPECT_NE(std::string::npos, std::string(pWnd->GetStatusText()).find(" 1 \xB8\xF6\xA3\xAC\xD1\xA1\xD6\xD0\xC2\xCA 50%"))
      << pWnd->GetStatusText().GetString();
}

// Formulas put in the list of combined conditions run together: one group of all of them,
// which must all hold or any one, as the two choices say; each formula once.
TEST_F(StockSelectTest, CombinedConditionsRunTogetherAllOrAny) {
  SaveSelection("BIGVOL", "UP:CLOSE>REF(CLOSE,1);");
  auto* pWnd = static_cast<CStockSelectWnd*>(Open(0x900));
  ASSERT_NE(nullptr, pWnd);
  EXPECT_FALSE(pWnd->AddCondition()) << "nothing chosen in the tree";
  ASSERT_TRUE(pWnd->Select("UPDAY", 2));
  EXPECT_TRUE(pWnd->AddCondition());
  EXPECT_FALSE(pWnd->AddCondition()) << "the same formula twice";
  ASSERT_TRUE(pWnd->Select("BIGVOL", 2));
  EXPECT_TRUE(pWnd->AddCondition());
  EXPECT_EQ(2, pWnd->GetConditionCount());
  for (const BOOL all : {TRUE, FALSE}) {
    pWnd->SetAllMustHold(all);
    ASSERT_TRUE(pWnd->Run());
    const SelectJobRecord& job = frame.jobs.back();
    EXPECT_TRUE(job.flags & JobConditionGroups);
    EXPECT_FALSE(job.flags & JobSingleCondition);
    const auto* result = static_cast<const CSelectResult*>(job.mainList);
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(1u, result->groups.size());
    const SelectCondGroup& group = *result->groups[0];
    EXPECT_EQ(all ? 1 : 0, group.allMustHold);
    ASSERT_EQ(2u, group.items.size());
    EXPECT_EQ("UPDAY", std::string(group.items[0]->name));
    EXPECT_EQ("XG", std::string(group.items[0]->text));
    EXPECT_EQ("BIGVOL", std::string(group.items[1]->name));
    EXPECT_EQ("UP", std::string(group.items[1]->text));
    EXPECT_EQ(8, group.items[1]->op);
  }
  // With the list emptied the formula chosen in the tree runs alone again.
  auto* list = static_cast<CListBox*>(pWnd->GetDlgItem(CStockSelectWnd::IDC_CONDITIONS));
  for (int n = 2; n > 0; --n) {
    list->SetCurSel(0);
    EXPECT_TRUE(pWnd->RemoveCondition());
  }
  EXPECT_FALSE(pWnd->RemoveCondition());
  ASSERT_TRUE(pWnd->Run());
  EXPECT_TRUE(frame.jobs.back().flags & JobSingleCondition);
  EXPECT_EQ("BIGVOL", std::string(frame.jobs.back().condition->name));
  CFormulaStore::Get().DeleteUserFormula("BIGVOL", 2);
}

// An analysis report's selection commands ask for the window by types of their own (定制选股
// 0x910 without a text, 指标选股 0x920, 智能选股 0x930): each opens the selection window.
TEST_F(StockSelectTest, TheAnalysisReportsSelectionTypesOpenTheWindow) {
  for (const DWORD dwType : {0x910u, 0x920u, 0x930u}) {
    SCOPED_TRACE(dwType);
    auto* pWnd = static_cast<CStockSelectWnd*>(Open(dwType));
    ASSERT_NE(nullptr, pWnd);
    EXPECT_EQ(pWnd, CStockSelectWnd::GetOpen());
    EXPECT_TRUE(::IsWindowVisible(pWnd->GetSafeHwnd()));
    ASSERT_TRUE(pWnd->Select("UPDAY", 2));
    EXPECT_TRUE(pWnd->Run());
    CStockSelectWnd::CloseOpen();
    PumpUntilIdle();
  }
}

TEST_F(StockSelectTest, TheSearchListsWhatHoldsTheTextAndOpensItInFormulaManagement) {
  auto* pFind = static_cast<CFormulaFindWnd*>(Open(0xD00));
  ASSERT_NE(nullptr, pFind);
  EXPECT_GT(pFind->Find(""), 1) << "everything without a text";
  ASSERT_EQ(1, pFind->Find("upd"));
  EXPECT_EQ(0u, std::string(pFind->GetLines()[0]).rfind("UPDAY", 0));
  EXPECT_EQ(0, pFind->Find("no formula has this"));
  EXPECT_FALSE(pFind->OpenLine(0));
  pFind->Find("UPDAY");
  ASSERT_TRUE(pFind->OpenLine(0));
  PumpUntilIdle();
  EXPECT_EQ(nullptr, CFormulaFindWnd::GetOpen());
  ASSERT_NE(nullptr, CFormulaManagerWnd::GetOpen());
  const CExpression* pSelected = CFormulaManagerWnd::GetOpen()->GetSelectedFormula();
  ASSERT_NE(nullptr, pSelected);
  EXPECT_EQ("UPDAY", std::string(pSelected->name));
}

}  // namespace
