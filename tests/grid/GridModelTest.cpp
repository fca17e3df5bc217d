// The grid's model: its defaults, positions and ranges, rows cut off by a lower count living
// two seconds longer, formats, columns by id, texts set without drawing, the big font across
// a restart, and the text file a bare grid saves.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "GridTestUtil.h"
#include "platform/win/TimerClock.h"
#include "tests/core/RunAgain.h"

namespace {

// Counts the cells it makes and deletes.
struct CountedCell : CGridCell {
  // One count for the whole process; tests compare it before and after a step.
  static int alive;
  CountedCell() { ++alive; }
  ~CountedCell() override { --alive; }
};
int CountedCell::alive = 0;

class CCountingGrid : public CTestGrid {
 public:
  using CTestGrid::CTestGrid;
  // A virtual call made while the base constructor runs does not reach this override, so a grid
  // must get its rows after construction for its cells to be counted.
  CGridCell* CreateCell(int, int) override { return new CountedCell; }
};

TEST_F(GridTest, AnEmptyGridHasTheDefaults) {
  CKPGridCtrl grid(0, 0, 0, 0);
  // The grid is a local object, so it must not delete itself.
  grid.SetAutoDelete(FALSE);
  EXPECT_EQ(grid.GetStyleFlags(), GRID_DEFAULT_STYLE);
  EXPECT_EQ(grid.GetRowCount() + grid.GetColumnCount() + grid.GetFixedRowCount() + grid.GetFixedColumnCount(), 0);
  EXPECT_EQ(grid.GetFocusCell(), CGridCellPos(-1, -1));
  EXPECT_EQ(grid.GetSelectionAnchor(), CGridCellPos(-1, -1));
  EXPECT_EQ(grid.GetPaneCount(), 1);
  EXPECT_EQ(grid.GetSortColumn(), -1);
  EXPECT_EQ(grid.GetPendingFocusRow(), -1);
  EXPECT_EQ(grid.m_nWheelLines, 1);
  EXPECT_EQ(grid.m_nTimerInterval, 25);
  EXPECT_EQ(grid.m_nResizeCaptureRange, 3);
  EXPECT_EQ(grid.GetCell(0, 0), nullptr);
  EXPECT_EQ(grid.GetCellText(-1, 0), CString());
  // The window class is registered once, and a second grid finds it.
  WNDCLASS wc{};
  EXPECT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), "QEVGridCtrl", &wc));
  EXPECT_EQ(wc.style, UINT(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  CKPGridCtrl second;
  second.SetAutoDelete(FALSE);
  EXPECT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), "QEVGridCtrl", &wc));
}

// A range is valid when 0 <= min <= max < count holds for both rows and columns. With 5 rows and 4
// columns the last cell is (4, 3), and a range such as rows 3 to 2 fails for its order alone. For
// single cells, IsValid, GetCell and SetItemState have to agree.
TEST_F(GridTest, PositionsAndRangesAreValidInsideTheCounts) {
  CTestGrid grid(5, 4, 1, 1);
  const struct {
    CGridCellRange range;
    bool valid;
  } ranges[] = {
      {{0, 0, 4, 3}, true},  {{1, 1, 1, 1}, true},   {{-1, 0, 4, 3}, false}, {{0, -1, 4, 3}, false},
      {{0, 0, 5, 3}, false}, {{0, 0, 4, 4}, false},  {{3, 0, 2, 3}, false},  {{0, 2, 4, 1}, false},
  };
  for (const auto& c : ranges)
    EXPECT_EQ(grid.IsValid(c.range) != FALSE, c.valid)
        << c.range.minRow << "," << c.range.minCol << "," << c.range.maxRow << "," << c.range.maxCol;
  const struct {
    int row, col;
    bool valid;
  } cells[] = {{0, 0, true}, {4, 3, true}, {-1, 0, false}, {0, -1, false}, {5, 0, false}, {0, 4, false}};
  for (const auto& c : cells) {
    EXPECT_EQ(grid.IsValid(c.row, c.col) != FALSE, c.valid) << c.row << "," << c.col;
    EXPECT_EQ(grid.GetCell(c.row, c.col) != nullptr, c.valid) << c.row << "," << c.col;
    EXPECT_EQ(grid.SetItemState(c.row, c.col, GVIS_READONLY) != FALSE, c.valid);
  }
}

TEST_F(GridTest, RowsCutOffLiveTwoSecondsAndAreNotRevived) {
  QScopedFakeClock clock;
  // Cells made during construction are the base's; the counted ones come after.
  auto* grid = MakeGrid<CCountingGrid>(0, 3, 0, 0);
  ASSERT_TRUE(grid->SetRowCount(10));
  const int before = CountedCell::alive;
  ASSERT_EQ(before, 30);
  grid->SetItemText(7, 1, "old");
  // Half of the 10 rows of 3 cells are cut, and their 15 cells stay alive, so the count remains
  // 30. Raising the count again makes 15 new cells, 45 in all, and the text of the old row 7 does
  // not come back.
  ASSERT_TRUE(grid->SetRowCount(5));
  EXPECT_EQ(CountedCell::alive, 30) << "the cut rows are kept";
  ASSERT_TRUE(grid->SetRowCount(10));
  EXPECT_EQ(grid->GetCellText(7, 1), CString()) << "raising the count makes new rows";
  EXPECT_EQ(CountedCell::alive, 45);
  // The fake clock stops one millisecond short of the two seconds, then takes the last step. The
  // pump is needed each time, as a timer that is due acts only when messages are processed.
  clock.Advance(1999);
  PumpUntilIdle();
  EXPECT_EQ(CountedCell::alive, 45);
  clock.Advance(1);
  PumpUntilIdle();
  EXPECT_EQ(CountedCell::alive, 30) << "the release timer deleted the cut rows";
}

TEST_F(GridTest, CellFormatsAndColoursWithoutRecordsAreTheDefaults) {
  auto* grid = MakeGrid(4, 3, 1, 1);
  EXPECT_EQ(grid->GetItemFormat(0, 1), GRID_DEFAULT_FORMAT);
  EXPECT_EQ(grid->GetItemFormat(2, 1), GRID_DEFAULT_FORMAT);
  CGridColumn* record = grid->AddColumnRecord(1, 10049, "price");
  // The heading's format is removed by hand. Setting the pointer to null keeps the record from
  // referring to freed memory, and the grid has to fall back to the default format.
  delete record->alignment;
  record->alignment = nullptr;
  record->owned = 0x01;
  EXPECT_EQ(grid->GetItemFormat(0, 1), GRID_DEFAULT_FORMAT) << "a heading without its format";
  EXPECT_EQ(grid->GetFixedBkColour(0, 1), GRID_DEFAULT_COLOUR);
  EXPECT_EQ(grid->GetFixedTextColour(2, 2), GRID_DEFAULT_COLOUR);
  EXPECT_EQ(grid->GetCellText(0, 1), CString("price")) << "a heading row shows the record's title";
}

TEST_F(GridTest, AColumnIdAlreadyShownIsNotInsertedAgain) {
  auto* grid = MakeGrid(3, 2, 1, 0);
  grid->AddColumnRecord(1, 10058, "code");
  // Negative results are refusals: -2 for an id that is already shown, -1 for a position past the
  // columns. As the position argument, -1 means append, so the last call returns the new index 2.
  EXPECT_EQ(grid->InsertColumnWithItem(10058, -1, TRUE), -2);
  EXPECT_EQ(grid->GetColumnCount(), 2);
  EXPECT_EQ(grid->InsertColumnWithItem(10047, 5, TRUE), -1) << "a position past the columns";
  EXPECT_EQ(grid->InsertColumnWithItem(10047, -1, TRUE), 2);
  EXPECT_EQ(grid->GetColumnCount(), 3);
  ASSERT_NE(grid->GetCell(2, 2), nullptr);
}

TEST_F(GridTest, TextsSetWithoutTheRedrawFlagDrawNothing) {
  auto* grid = MakeGrid(3, 3, 1, 1);
  for (int c = 0; c < 3; ++c) grid->AddColumnRecord(c, WORD(20000 + c), "h");
  // Drops what was drawn during the setup, so the list holds just the effect of the calls below.
  grid->m_drawn.clear();
  EXPECT_TRUE(grid->SetItemText(1, 2, "+1.00", 0, 0));
  EXPECT_TRUE(grid->m_drawn.empty());
  EXPECT_EQ(grid->GetItemText(1, 2), CString("+1.00"));
  // The fourth argument makes the difference: 0 stores the text without drawing, 4 also redraws
  // the cell and then the fixed cell of its row.
  EXPECT_TRUE(grid->SetItemText(1, 2, "-1.00", 4, 0));
  ASSERT_EQ(grid->m_drawn.size(), 2u) << "the cell and the row's fixed cell";
  EXPECT_EQ(grid->m_drawn[0].col, 2);
  EXPECT_TRUE(grid->m_drawn[1].fixed);
}

// The setting is read from the profile once, at the first grid of the process: a toggle
// reaches the grids made later and, through the profile, the program's next start (this test
// run again in a new process).
TEST_F(GridTest, TheBigFontSurvivesARestart) {
  // A value is present only in the process started by RunTestAgain. That run makes its first grid,
  // compares the flag with the expected state and reports back only if nothing failed; the rest of
  // the test belongs to the first process.
  if (const char* state = RerunValue()) {
    CKPGridCtrl after;
    after.SetAutoDelete(FALSE);
    EXPECT_EQ(std::string(state) == "on", (after.GetStyleFlags() & GS_BIG_FONT) != 0) << state;
    if (!HasFailure()) RerunDone();
    return;
  }
  auto* grid = MakeGrid(3, 3, 1, 1);
  ASSERT_FALSE(grid->GetStyleFlags() & GS_BIG_FONT);
  grid->ToggleBigFont();
  EXPECT_TRUE(grid->GetStyleFlags() & GS_BIG_FONT);
  {
    CKPGridCtrl later;
    later.SetAutoDelete(FALSE);
    EXPECT_TRUE(later.GetStyleFlags() & GS_BIG_FONT);
  }
  EXPECT_TRUE(RunTestAgain("on"));
  // The second toggle puts the profile back to the normal font, so tests that run later do not
  // start with the big one.
  grid->ToggleBigFont();
  CKPGridCtrl off;
  off.SetAutoDelete(FALSE);
  EXPECT_FALSE(off.GetStyleFlags() & GS_BIG_FONT);
  EXPECT_TRUE(RunTestAgain("off"));
}

TEST_F(GridTest, TheProfileSetsTheDefaultSizes) {
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the grid is made. The row height alone is given; column width and header height keep
  // their defaults of 49 and 27.
  std::ofstream(GridTestProfilePath()) << "[system]\r\n\xB1\xED\xB8\xF1\xD0\xD0\xB8\xDF\xB6\xC8=24\r\n";
  auto* grid = MakeGrid(3, 3, 1, 1);
  EXPECT_EQ(grid->GetDefaultRowHeightValue(), 24);
  EXPECT_EQ(grid->GetDefaultColWidthValue(), 49);
  EXPECT_EQ(grid->GetHeaderHeightValue(), 27);
  EXPECT_EQ(grid->GetRowHeight(2), 24);
  // Empties the profile again, so the height of 24 does not reach other tests.
  std::ofstream(GridTestProfilePath(), std::ios::trunc);
}

TEST_F(GridTest, ABareGridSavesItsTextThroughANewFile) {
  CTestGrid grid(2, 2, 0, 0);
  grid.SetItemText(0, 0, "a");
  grid.SetItemText(0, 1, "b");
  grid.SetItemText(1, 0, "c");
  // Both names lie in the same folder because a hard link cannot cross file systems.
  const std::string folder = GridTestProfilePath().substr(0, GridTestProfilePath().rfind('/'));
  const std::string target = folder + "/grid.txt", other = folder + "/grid-link.txt";
  std::ofstream(target, std::ios::binary) << "old";
  // Clears away a name left by an aborted run, since link fails when the new name exists.
  std::remove(other.c_str());
  // A second name of the old file: a save in place would change it too.
  ASSERT_EQ(0, link(target.c_str(), other.c_str()));
  EXPECT_EQ(1, grid.SaveToTextFile(target.c_str(), 0));
  std::ifstream saved(target, std::ios::binary), kept(other, std::ios::binary);
  // A tab follows every cell, the last one of a row and the empty one included, and each row ends
  // with a carriage return and line feed. The files are opened in binary mode so that these bytes
  // are compared as they are.
  EXPECT_EQ("a\tb\t\r\nc\t\t\r\n", std::string(std::istreambuf_iterator<char>(saved), {}));
  EXPECT_EQ("old", std::string(std::istreambuf_iterator<char>(kept), {})) << "the old file was replaced, not rewritten";
  std::remove(other.c_str());
  std::remove(target.c_str());
}

}  // namespace
