// The security a report page's commands act on (F10, the intraday and the technical page from
// the menus): the security of the table's focus row, as the user moved it.
#include "ReportsFixture.h"

#include "grid/KPGridTable.h"

namespace {

class ReportPageStock : public ReportsPage {};

TEST_F(ReportPageStock, ThePagesSecurityIsTheFocusRows) {
  // A report page, as its page file names it (kind 1), showing the quote report.
  m_pView->SetPageKind(1);
  const PageParams pp = Report(0x82, 0x100, 0x1101);
  ASSERT_EQ(1, m_pView->ShowReportTable(&pp));
  CTableBaseWnd* table = m_pView->GetTableWnd();
  ASSERT_TRUE(table);
  auto* grid = DYNAMIC_DOWNCAST(CKPGridTable, table->GetGrid());
  ASSERT_TRUE(grid);
  const int first = grid->GetFixedRowCount();
  ASSERT_GT(grid->GetRowCount(), first + 2);
  for (int row : {first + 2, first}) {
    grid->SetFocusCell(row, 1);
    auto* want = static_cast<StockRecord*>(grid->GetRowStocks()[row]);
    ASSERT_TRUE(want) << row;
    EXPECT_EQ(want, m_pView->GetCurrentStock()) << row;
    EXPECT_EQ(want, m_pFrame->GetCurrentStock()) << row;
  }
}

}  // namespace
