// The local sort: the comparison rules, equal texts left in place, the indexed sort against a
// straight transcription of the classic middle-pivot quicksort, and a stale sort.
#include <iterator>
#include <random>

#include "GridTestUtil.h"

namespace {

// The classic sort, transcribed as it recurses, over a plain array of texts with the grid's
// comparison.
void ReferenceSort(CKPGridCtrl& grid, std::vector<std::pair<CString, int>>& rows, int first, int last, bool asc) {
  // A copy, not a reference, since the swaps below may move the pivot's row. The caller must pass
  // first <= last, both valid indexes; the recursion keeps to that by skipping ranges of fewer
  // than two rows.
  const CString pivot = rows[size_t((first + last) / 2)].first;
  int i = first, j = last;
  do {
    // Both scans stop at a row equal to the pivot and at the ends of the range. Ascending keeps in
    // front the rows that compare positive to the pivot: by numbers these are the smaller values,
    // as CompareCells("9", "10") is 1.
    if (asc) {
      while (i < last && grid.CompareCells(rows[size_t(i)].first, pivot) > 0) ++i;
      while (j > first && grid.CompareCells(rows[size_t(j)].first, pivot) < 0) --j;
    } else {
      while (i < last && grid.CompareCells(rows[size_t(i)].first, pivot) < 0) ++i;
      while (j > first && grid.CompareCells(rows[size_t(j)].first, pivot) > 0) --j;
    }
    if (i <= j) {
      // Equal texts are not swapped, yet both indexes move on. This leaves a column of equal texts
      // in its order.
      if (grid.CompareCells(rows[size_t(j)].first, rows[size_t(i)].first) != 0) std::swap(rows[size_t(i)], rows[size_t(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (first < j) ReferenceSort(grid, rows, first, j, asc);
  if (i < last) ReferenceSort(grid, rows, i, last, asc);
}

// A grid whose comparison is its own: the sort must ask it.
class CReverseGrid : public CTestGrid {
 public:
  using CTestGrid::CTestGrid;
  // Turning the sign reverses the order, so a sort that used keys of its own in place of this
  // virtual method would end differently.
  int CompareCells(LPCSTR a, LPCSTR b) override { return -CKPGridCtrl::CompareCells(a, b); }
};

class CStaleGrid : public CTestGrid {
 public:
  using CTestGrid::CTestGrid;
  CGridColumn* GetColumnDefAt(int nCol) override { return reinterpret_cast<CGridColumn*>(GetItemData(0, nCol)); }
};

TEST_F(GridTest, CompareCellsByBytesOrByNumbers) {
  CTestGrid grid(2, 2, 1, 0);
  const struct {
    DWORD flags;
    const char *a, *b;
    int expected;
  } cases[] = {
      {0x20000, "10", "9", -1},  {0, "10", "9", -1},     {0x20000, "9", "10", 1},  {0x40000, "9", "10", 1},
      {0, "9", "10", 1},         {0x20000, "5", "5.0", 0}, {0x820000, "-5", "3", -1}, {0x20000, "-5", "3", 1},
      {0, "abc", "abc", 0},      {0, "", "a", -1},
  };
  for (const auto& c : cases) {
    // By numbers a smaller first value gives 1, as for "-5" and "3"; by bytes it gives -1, as for
    // "" and "a". Under 0x820000 the pair "-5" and "3" turns to -1, as 5 and 3 would give.
    grid.SetCompareFlags(c.flags);
    EXPECT_EQ(grid.CompareCells(c.a, c.b), c.expected) << std::hex << c.flags << " " << c.a << " " << c.b;
  }
}

TEST_F(GridTest, EqualTextsStayInPlace) {
  CTestGrid grid(8, 2, 1, 0);
  for (int r = 1; r < 8; ++r) {
    grid.SetItemText(r, 1, "same");
    // The cell's data carries the row it started in, so moves among equal texts can be seen after
    // the sort.
    grid.GetCell(r, 1)->data = DWORD_PTR(r);
  }
  ASSERT_TRUE(grid.SortRows(1, TRUE, 1, -1));
  for (int r = 1; r < 8; ++r) EXPECT_EQ(grid.GetItemData(r, 1), DWORD_PTR(r));
  EXPECT_FALSE(grid.SortRows(2, TRUE, 1, -1)) << "no such column";
  EXPECT_FALSE(grid.SortRows(1, TRUE, 5, 5)) << "first not below last";
}

TEST_F(GridTest, TheIndexedSortEndsInTheClassicOrder) {
  // A fixed seed, so that a failure can be repeated.
  std::mt19937 random(42);
  const struct {
    DWORD flags;
    bool numeric;
    bool own;  // a grid with its own comparison
  } kinds[] = {{0x20000, true, false}, {0, false, false}, {0x820000, true, false}, {0x20000, true, true}};
  for (const auto& kind : kinds) {
    for (bool asc : {true, false}) {
      std::unique_ptr<CTestGrid> grid(kind.own ? new CReverseGrid(2001, 2, 1, 0) : new CTestGrid(2001, 2, 1, 0));
      grid->SetCompareFlags(kind.flags);
      // Entry 0 fills the heading's place, so that index r here is row r in the grid.
      std::vector<std::pair<CString, int>> rows{{CString(), 0}};
      for (int r = 1; r <= 2000; ++r) {
        CString text;
        // Few distinct values: many equal keys; some texts that atof reads its own way, and
        // names that share their first sixteen bytes or end within them.
        static const char* const kOddNumbers[] = {"1e1",   "nan",  " 7.",  "+3",    "-0",    "0x10", "abc", "",
                                                  "0.1",   "0.10", "-.5",  "\t2.5", "1.5e", "12345678901234567.5",
                                                  "-inf",  "3.000000000000001", "1234567890.12345"};
        static const char* const kOddNames[] = {"",
                                                "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0",
                                                "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0" "A",
                                                "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0" "B",
                                                "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\xC6\xD6\xB7\xA2\xD2\xF8\xD0",
                                                "k05k05k05k05k05k05", "k05k05k05k05k05k", "k05k05k05k05k05k06"};
        // About one row in four gets an odd text. The others repeat often: numbers from -20.0 to
        // 19.2 give 40 * 3 = 120 texts for 2000 rows, names only 30.
        if (random() % 4 == 0)
          text = kind.numeric ? kOddNumbers[random() % std::size(kOddNumbers)] : kOddNames[random() % std::size(kOddNames)];
        else if (kind.numeric)
          text.Format("%d.%d", int(random() % 40) - 20, int(random() % 3));
        else
          text.Format("k%02d", int(random() % 30));
        grid->SetItemText(r, 1, text);
        grid->GetCell(r, 1)->data = DWORD_PTR(r);
        rows.emplace_back(text, r);
      }
      // A last row of -1 means down to the end of the grid, which is row 2000 for the reference.
      ASSERT_TRUE(grid->SortRows(1, asc, 1, -1));
      ReferenceSort(*grid, rows, 1, 2000, asc);
      int same = 0;
      // Compares starting rows, not texts, so equal texts too must end in the very order of the
      // reference.
      for (int r = 1; r <= 2000; ++r) same += grid->GetItemData(r, 1) == DWORD_PTR(rows[size_t(r)].second);
      EXPECT_EQ(same, 2000) << std::hex << kind.flags << " own " << kind.own << " asc " << asc;
    }
  }
}

TEST_F(GridTest, ASortIsStaleWhenItsColumnChanged) {
  auto* grid = MakeGrid<CStaleGrid>(4, 3, 1, 1);
  grid->AddColumnRecord(1, 11151, "a");
  grid->AddColumnRecord(2, 11152, "b");
  EXPECT_FALSE(grid->IsSortStale()) << "no sort column";
  grid->SetSortColumn(1);
  // The cache is filled by hand, as no sort is run here. Column 1 has the id 11151 and matches it;
  // column 2 has 11152 and does not, which makes the sort stale.
  grid->GetSortCache()->columnId = 11151;
  EXPECT_FALSE(grid->IsSortStale());
  grid->SetSortColumn(2);
  EXPECT_TRUE(grid->IsSortStale());
  EXPECT_TRUE(grid->ClearSort());
  EXPECT_FALSE(grid->ClearSort()) << "nothing left to clear";
  EXPECT_EQ(grid->GetSortCache()->columnId, 11151) << "the cache keeps its column; only its entries go";
  EXPECT_FALSE(grid->IsSortStale());
}

TEST_F(GridTest, SomeColumnsCannotSort) {
  auto* grid = MakeGrid(3, 4, 1, 1);
  grid->AddColumnRecord(1, 10073, "seq");
  grid->AddColumnRecord(2, 10075, "m");
  grid->AddColumnRecord(3, 10049, "price");
  // The id in the heading's record decides: 10073 and 10075 are refused, 10049 is not.
  EXPECT_FALSE(grid->CanSortColumn(0, 1));
  EXPECT_FALSE(grid->CanSortColumn(0, 2));
  EXPECT_TRUE(grid->CanSortColumn(0, 3));
  EXPECT_TRUE(grid->CanSortColumn(0, 0)) << "a column without a record";
}

}  // namespace
