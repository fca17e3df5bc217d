// The report table's keys and edits: a host that takes keys first, page turning by the minus
// key, drags that do not move sideways, watch-list rows deleted and a failed rewrite, and the
// opening of a block's page.
#include "ReportsFixture.h"

#include <filesystem>

#include "chartlib/display/PublicData.h"
#include "controls/lists/QevTabCtrl.h"
#include "core/base/Paths.h"
#include "frames/PageFrameServices.h"
#include "grid/GridStockPages.h"
#include "tests/ModalAnswer.h"

namespace {

// Drives a report grid through its key, drag and delete calls and checks the scroll mode, the drop
// record and the stored block. OnGridKey offers a key to the host window through this registered
// message, and the host's answer decides whether the grid still acts on it. Registering the same
// string gives the same number everywhere, so the text must match the one the grid uses. GridKeys
// prepares the settings before a grid is made, and WatchList adds a block "Mine" filled from the
// grid's rows.
const UINT kParentMsg = ::RegisterWindowMessage("QEV_PARENT_MSG");

// A tab control that answers the keys its grids offer it.
class CKeyHost : public CQevTabCtrl {
 public:
  // Nonzero tells the grid that the host has taken the key.
  LRESULT answer = 0;
  // Zero leaves the key as it came; another value replaces it.
  INT32 rewrite = 0;
  std::vector<INT32> offered;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kParentMsg) {
      // lParam points at the sender's own INT32 array with the key in element 3, so writing there
      // changes what the grid handles next. The key is noted before it is rewritten.
      auto* record = reinterpret_cast<INT32*>(lParam);
      offered.push_back(record[3]);
      if (rewrite) record[3] = rewrite;
      return answer;
    }
    return CQevTabCtrl::WindowProc(message, wParam, lParam);
  }
};

class GridKeys : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    // A [DelCode] entry in this file would leave securities out of the rows.
    RemoveSetting("FilterMenu.cfg");
    WriteSetting("ReportTab.ini", "[1000]\nA=82;100;1101\n");
  }
  CGridTableReport* GridOfShanghaiA() {
    PageParams pp = Report(0x82, 0x100, 0x1101);
    return DYNAMIC_DOWNCAST(CGridTableReport, NewTable(&pp)->GetGrid());
  }
};

TEST_F(GridKeys, AHostThatTakesAKeySwallowsItAndMayRewriteIt) {
  CKeyHost host;
  ASSERT_TRUE(host.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), m_pView, 7));
  auto* pGrid = new CGridTableReport;
  ASSERT_TRUE(pGrid->Create(CRect(0, 0, 300, 200), &host, 8, 0x50810000));
  struct Case {
    UINT key;
    LRESULT answer;
    INT32 rewrite;
    // A taken minus leaves the mode at -1. VK_DECIMAL let through as VK_SUBTRACT starts mode 3,
    // just as a plain minus does.
    int scrollMode;
  } cases[] = {{VK_SUBTRACT, 1, 0, -1}, {VK_DECIMAL, 0, VK_SUBTRACT, 3}, {VK_SUBTRACT, 0, 0, 3}};
  for (const Case& c : cases) {
    // Minus is a toggle, so without this reset the third case would stop the scrolling that the
    // second one started.
    pGrid->StartAutoScroll(-1);
    host.answer = c.answer;
    host.rewrite = c.rewrite;
    pGrid->OnGridKey(c.key, 1, 0);
    EXPECT_EQ(c.scrollMode, pGrid->GetAutoScrollMode()) << c.key << " " << c.answer << " " << c.rewrite;
  }
  EXPECT_EQ(3u, host.offered.size());
  // The grid is a child of host, a local object, so it is destroyed while host still exists.
  pGrid->DestroyWindow();
}

TEST_F(GridKeys, MinusStartsAndStopsThePageTurning) {
  CGridTableReport* pGrid = GridOfShanghaiA();
  ASSERT_TRUE(pGrid);
  pGrid->OnGridKey(189, 1, 0);
  EXPECT_EQ(3, pGrid->GetAutoScrollMode());
  // 189 is the minus of the main keyboard and VK_SUBTRACT that of the number pad. Both work on one
  // state, so one can stop what the other started.
  pGrid->OnGridKey(VK_SUBTRACT, 1, 0);
  EXPECT_EQ(-1, pGrid->GetAutoScrollMode());
}

TEST_F(GridKeys, ADragWithoutSidewaysMovementDropsNothing) {
  CGridTableReport* pGrid = GridOfShanghaiA();
  ASSERT_TRUE(pGrid);
  pGrid->m_pDropWnd = m_pView;
  pGrid->m_FocusCell = CGridCellPos(1, 0);
  // This drag moves 170 down and 0 sideways, so it drops nothing. The next two both move 80
  // sideways, and the last argument alone decides between 0 and 1.
  EXPECT_EQ(0, pGrid->DropDragged(CPoint(10, 30), CPoint(10, 200), FALSE));
  EXPECT_EQ(0, pGrid->DropDragged(CPoint(10, 30), CPoint(90, 30), TRUE));
  EXPECT_EQ(1, pGrid->DropDragged(CPoint(10, 30), CPoint(90, 30), FALSE));
  EXPECT_EQ(pGrid->GetRowStock(1), pGrid->m_dropRecord.record);
}

class WatchList : public GridKeys {
 protected:
  void SetUp() override {
    GridKeys::SetUp();
    m_pGrid = GridOfShanghaiA();
    ASSERT_TRUE(m_pGrid);
    // The header and four securities at least, since the delete test selects row 4.
    ASSERT_GE(m_pGrid->GetRowCount(), 5);
    CPtrArray all;
    // Row 0 is the header, so the block gets the securities from row 1 on, in display order.
    for (int r = 1; r < m_pGrid->GetRowCount(); ++r) all.Add(m_pGrid->GetRowStock(r));
    ASSERT_TRUE(RewriteBlockSafely("Mine", all));
  }
  void TearDown() override {
    GridKeys::TearDown();
  }
  std::vector<std::string> BlockCodes() {
    CPtrArray stocks;
    // Reads the stored block rather than the grid, so the tests see what a rewrite really left
    // behind.
    GetPublicData()->ReadBlockFile(&stocks, "Mine", FALSE, nullptr, nullptr, nullptr);
    std::vector<std::string> codes;
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
      codes.push_back(std::string(static_cast<StockRecord*>(stocks[i])->m_Key.GetCode()));
    return codes;
  }
  void Select(int nRow) {
    // One cell in the first column that is not fixed stands for the whole row.
    const CGridCellPos cell(nRow, m_pGrid->GetFixedColumnCount());
    m_pGrid->m_SelectedCellMap.SetAt(cell.Key(), cell);
  }
  CGridTableReport* m_pGrid = nullptr;
  ModalAnswer m_boxes{IDOK};  // the boxes shown, answered as a user would
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

TEST_F(WatchList, DeletedRowsRewriteTheBlockInDisplayOrder) {
  const int nRows = m_pGrid->GetRowCount();
  // Collected before the deletion, because row numbers shift afterwards.
  std::vector<std::string> expected;
  for (int r = 1; r < nRows; ++r)
    if (r != 1 && r != 2 && r != 4) expected.push_back(m_pGrid->GetRowStock(r)->m_Key.GetCode().GetString());
  for (int r : {1, 2, 4}) Select(r);
  CString name = "Mine";
  m_pGrid->DeleteSelectedRows(&name);
  EXPECT_EQ(expected, BlockCodes());
  EXPECT_EQ(nRows - 3, m_pGrid->GetRowCount());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(WatchList, AFailedRewriteKeepsTheBlock) {
  const std::vector<std::string> before = BlockCodes();
  const int nRows = m_pGrid->GetRowCount();
  // One block entry for each row but the header.
  ASSERT_EQ(size_t(nRows - 1), before.size());
  // The scratch block cannot be made: a folder stands in its place.
  ASSERT_TRUE(::CreateDirectory(GetPathOfType(PATH_BLOCK, 0) + "Mine~new.blk", nullptr));
  Select(1);
  CString name = "Mine";
  m_pGrid->DeleteSelectedRows(&name);
  EXPECT_EQ(before, BlockCodes());
  // The failure is reported in one box, which m_boxes answers so that the test does not wait.
  EXPECT_EQ(1u, Messages().size());
  EXPECT_EQ(nRows, m_pGrid->GetRowCount());  // the rows stay as the block does
}

TEST_F(GridKeys, ABlockSecurityOpensItsBlockReportNotAPage) {
  StockRecord block{};
  block.m_Key.Set(0x1400, "B001");
  std::strcpy(block.m_szName, "Blk");
  EXPECT_EQ(nullptr, OpenStockInPage(&block, nullptr, nullptr, VK_F5));
  EXPECT_EQ(nullptr, OpenStockInPage(&block, nullptr, nullptr, VK_RETURN));
}

}  // namespace
