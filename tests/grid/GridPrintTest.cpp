// The grid on the PDF printer: pages never split a row, a grid without data rows prints no
// page, the footer names the page, cancelling prints nothing, and a failing page aborts.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

#include "GridTestUtil.h"
#include "platform/base/MulDiv.h"
#include "tests/ScriptedOwner.h"

namespace {

// A printer context that records the texts drawn on it.
class CRecordingPrinter : public CDC {
 public:
  int DrawText(LPCSTR s, int n, LPRECT rc, UINT format) override {
    m_texts.emplace_back(s, n < 0 ? int(strlen(s)) : n);
    return CDC::DrawText(s, n, rc, format);
  }
  std::vector<CString> m_texts;
};

// Records the data rows printed on each page; may abort the document on a page.
class CPrintGrid : public CTestGrid {
 public:
  using CTestGrid::CTestGrid;
  // Starts a new row list for the page and lets DrawCell fill it while the base class prints.
  // m_printing keeps cells painted on the screen out of the lists, of which there may be none yet.
  // The abort comes after the page is drawn; pages count from 1, so the default 0 aborts none.
  void PrintPage(CDC* pDC, CPrintInfo* pInfo) override {
    m_pages.emplace_back();
    m_printing = true;
    CTestGrid::PrintPage(pDC, pInfo);
    m_printing = false;
    if (m_abortOnPage == int(pInfo->m_nCurPage)) ::AbortDoc(pDC->m_hDC);
  }
  BOOL DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xs, double ys,
                BOOL bErase, DWORD line, CGridColumn* pColumn, DWORD* pFormat, CFont* pFont, CFont* pUnder,
                CGridChangeRecord* pChange) override {
    // Column 1 stands for the whole row, so that a row is noted once and not once per cell.
    if (m_printing && nCol == 1) m_pages.back().push_back(nRow);
    return CTestGrid::DrawCell(pDC, nRow, nCol, left, top, right, bottom, xs, ys, bErase, line, pColumn, pFormat,
                               pFont, pUnder, pChange);
  }
  std::vector<std::vector<int>> m_pages;
  bool m_printing = false;
  int m_abortOnPage = 0;
};

class GridPrint : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // The process id keeps test processes that run side by side out of each other's folders.
    m_folder = ::testing::TempDir() + "grid_print_" + std::to_string(getpid());
    mkdir(m_folder.c_str(), 0755);
    QSetPrintFolder(m_folder.c_str());
  }
  void TearDown() override {
    // The print folder is set outside this fixture, so it is reset for the tests that follow.
    QSetPrintFolder(nullptr);
    GridTest::TearDown();
  }
  // The row count includes the heading: 17 gives data rows 1 to 16.
  CPrintGrid* MakePrintGrid(int rows) {
    CPrintGrid* grid = MakeGrid<CPrintGrid>(rows, 3, 1, 1);
    for (int c = 0; c < 3; ++c) grid->AddColumnRecord(c, WORD(20000 + c), "head");
    for (int r = 1; r < rows; ++r) grid->SetItemText(r, 1, "+1.00");
    return grid;
  }
  std::string m_folder;
};

// The page height of the print metrics comes from the layer's MulDiv: rounded half away from
// zero, -1 for a zero divisor or an overflow.
TEST(GridPrintMetrics, MulDivRoundsAndRefusesWhatDoesNotFit) {
  const struct {
    int a, b, c, expected;
  } cases[] = {
      {10, 3, 4, 8},  {-10, 3, 4, -8},    {10, -3, 4, -8},          {10, 3, -4, -8},
      {7, 1, 2, 4},   {6, 1, 4, 2},       {1, 1, 0, -1},            {INT_MAX, 2, 1, -1},
      {0, 5, 3, 0},   {300, 7016, 4960, 424}, {INT_MAX, 2, 2, INT_MAX}, {INT_MIN, 1, 1, INT_MIN},
  };
  // 10 * 3 / 4 = 7.5 becomes 8, and -7.5 becomes -8. INT_MAX * 2 / 2 is accepted, as only the
  // result and not the product has to fit an int.
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(GridPrint, PagesNeverSplitARowAndFollowEachOther) {
  CPrintGrid* grid = MakePrintGrid(17);
  for (int r = 1; r < 17; ++r) grid->SetRowHeight(r, r % 3 == 0 ? 45 : 20);
  CRecordingPrinter dc;
  ASSERT_TRUE(dc.CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr));
  EXPECT_TRUE(grid->RunPrintJob(&dc));
  ASSERT_GE(grid->m_pages.size(), 2u);
  // The counter runs on across the pages, so a row left out, repeated or out of order shows at
  // once. After row 16 it stands at 17.
  int next = 1;
  for (const auto& page : grid->m_pages) {
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.front(), next) << "a page starts with the row that overflowed the one before";
    for (int row : page) EXPECT_EQ(row, next++);
  }
  EXPECT_EQ(next, 17) << "every row printed once";
  CString last;
  // Page number and page count are both the number of pages, so this is the footer of the last
  // page.
  last.Format("\xB5\xDA %d \xD2\xB3,\xB9\xB2 %d \xD2\xB3", int(grid->m_pages.size()), int(grid->m_pages.size()));
  EXPECT_NE(std::find(dc.m_texts.begin(), dc.m_texts.end(), last), dc.m_texts.end());
}

TEST_F(GridPrint, OnePageHasItsFooterAndNoRowsNoPage) {
  CPrintGrid* one = MakePrintGrid(4);
  CRecordingPrinter dc;
  ASSERT_TRUE(dc.CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr));
  EXPECT_TRUE(one->RunPrintJob(&dc));
  EXPECT_EQ(one->m_pages.size(), 1u);
  const CString footer = "\xB5\xDA 1 \xD2\xB3,\xB9\xB2 1 \xD2\xB3";  // 第 1 页,共 1 页
  EXPECT_NE(std::find(dc.m_texts.begin(), dc.m_texts.end(), footer), dc.m_texts.end());
  CPrintGrid* none = MakePrintGrid(1);
  CRecordingPrinter dc2;
  ASSERT_TRUE(dc2.CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr));
  none->RunPrintJob(&dc2);
  EXPECT_TRUE(none->m_pages.empty());
}

TEST_F(GridPrint, AFailingPageAbortsTheDocument) {
  CPrintGrid* grid = MakePrintGrid(31);
  // The 13 data rows of APrintedJobWritesAPdfWithItsPages already need a second page, so these 30
  // would go on to one if the abort were not noticed.
  grid->m_abortOnPage = 1;
  CDC dc;
  ASSERT_TRUE(dc.CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr));
  EXPECT_FALSE(grid->RunPrintJob(&dc));
  EXPECT_EQ(grid->m_pages.size(), 1u) << "no page after the failed one";
}

TEST_F(GridPrint, CancellingTheDialogPrintsNothing) {
  // The key press is set up before Print, because the dialog runs inside that call. The stepsRun
  // check below shows that the step was reached and the job not merely skipped.
  ScriptedOwner owner({[](HWND) { InjectKeyPress(VK_ESCAPE); }});
  auto* grid = new CPrintGrid(5, 3, 1, 1);
  m_grids.emplace_back(grid);
  ASSERT_NE(grid->Create(CRect(0, 0, 300, 200), CWnd::FromHandle(owner.hwnd()), 0), 0);
  grid->Print();
  EXPECT_TRUE(grid->m_pages.empty());
  EXPECT_EQ(owner.stepsRun(), 1u);
}

TEST_F(GridPrint, APrintedJobWritesAPdfWithItsPages) {
  ScriptedOwner owner({[](HWND) { InjectKeyPress(VK_RETURN); }});
  auto* grid = new CPrintGrid(14, 3, 1, 1);
  m_grids.emplace_back(grid);
  ASSERT_NE(grid->Create(CRect(0, 0, 300, 200), CWnd::FromHandle(owner.hwnd()), 0), 0);
  for (int c = 0; c < 3; ++c) grid->AddColumnRecord(c, WORD(20000 + c), "head");
  grid->Print();
  ASSERT_GE(grid->m_pages.size(), 2u);
  const std::string pdf = QLastPrintFile() ? QLastPrintFile() : "";
  // With position 0, rfind can match only at the start, so this asks whether the path begins with
  // the test's folder.
  ASSERT_EQ(pdf.rfind(m_folder, 0), 0u) << pdf;
  const std::string cmd = "pdfinfo '" + pdf + "' 2>/dev/null | grep Pages";
  FILE* p = popen(cmd.c_str(), "r");
  // Stays -1 if pdfinfo cannot be run or prints no page count, so the comparison below then fails.
  int pages = -1;
  if (p) {
    if (fscanf(p, "Pages: %d", &pages) != 1) pages = -1;
    pclose(p);
  }
  EXPECT_EQ(pages, int(grid->m_pages.size()));
}

}  // namespace
