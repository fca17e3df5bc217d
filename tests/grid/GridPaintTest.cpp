// What a paint pass draws: where fixed rows and data rows lie, two panes side by side, the
// borders, sign colours, the printed look, the arrow marker, subscripts, bars, and the grid
// written as a bitmap file.
#include <cstdio>
#include <fstream>

#include "GridTestUtil.h"
#include "grid/GridLook.h"

namespace {

// A device context that records the texts drawn and the font height they were drawn in.
class CRecordingDC : public CDC {
 public:
  // GDI gives lfHeight as negative when a font was asked for by character height, so fontHeight
  // holds it without the sign.
  struct Text {
    CString text;
    CRect rect;
    int fontHeight;
  };
  // The call is noted before the base class draws, so the rectangle is the one the grid passed in.
  // A negative n means text that ends at its null byte. The format is not looked at, so a call
  // that only measures would be noted too.
  int DrawText(LPCSTR s, int n, LPRECT rc, UINT format) override {
    LOGFONTA lf{};
    if (CFont* f = GetCurrentFont()) f->GetLogFont(&lf);
    m_texts.push_back({CString(s, n < 0 ? int(strlen(s)) : n), CRect(*rc), std::abs(int(lf.lfHeight))});
    return CDC::DrawText(s, n, rc, format);
  }
  std::vector<Text> m_texts;
};

class GridPaint : public GridTest {
 protected:
  // A grid of 1 fixed row and 1 fixed column whose columns all have records.
  CTestGrid* MakeRecordGrid(int rows, int cols, int fixedRows = 1, int fixedCols = 1,
                            CRect rc = CRect(0, 0, 600, 400)) {
    CTestGrid* grid = MakeGrid(rows, cols, fixedRows, fixedCols, rc);
    for (int c = 0; c < cols; ++c) grid->AddColumnRecord(c, WORD(20000 + c), "head");
    return grid;
  }
  // Gives the first match in drawing order, or null. With two panes a heading is drawn once per
  // pane, and this finds just the one drawn first. The pointer goes into m_drawn, so it must not
  // be kept across another paint, which appends to that vector.
  const CTestGrid::Drawn* Find(CTestGrid* grid, int row, int col, bool fixed) {
    for (const auto& d : grid->m_drawn)
      if (d.row == row && d.col == col && d.fixed == fixed) return &d;
    return nullptr;
  }
};

// A grid headed by one title (placeholder mode), as the ranking lists are, whose last column is
// drawn without its column record.
class CTitledGrid : public CTestGrid {
 public:
  using CTestGrid::CTestGrid;
  BOOL IsPlaceholderMode() override { return TRUE; }
  BOOL DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xScale, double yScale,
                BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat, CFont* pFont,
                CFont* pUnderlineFont, CGridChangeRecord* pChange) override {
    // Without a record the colour has to come from the text: "-4.50%" begins with a minus and
    // comes out in the falling colour.
    if (nCol == m_nCols - 1) pColumn = nullptr;
    return CTestGrid::DrawCell(pDC, nRow, nCol, left, top, right, bottom, xScale, yScale, bEraseBk, lineState,
                               pColumn, pFormat, pFont, pUnderlineFont, pChange);
  }
};

// Its fixed column (the names) is drawn on every data row, and the cell drawn without a column
// record shows its text in its sign's colour.
TEST_F(GridPaint, ATitledGridDrawsItsFixedColumnAndACellWithoutItsRecord) {
  CTitledGrid* grid = MakeGrid<CTitledGrid>(3, 3, 1, 1);
  for (int c = 0; c < 3; ++c) grid->AddColumnRecord(c, WORD(20000 + c), "head");
  grid->SetItemText(1, 0, "NAME");
  grid->SetItemText(1, 2, "-4.50%");
  PaintToMemory(grid);
  for (int row : {1, 2}) EXPECT_TRUE(Find(grid, row, 0, true)) << "the fixed cell of row " << row;
  CRect name, value;
  ASSERT_TRUE(grid->GetCellRect(1, 0, &name));
  ASSERT_TRUE(grid->GetCellRect(1, 2, &value));
  // Only pixels of exactly this colour count, so blended glyph edges do not. The limit is low
  // because the number of pixels depends on the font.
  EXPECT_GT(CountColour(name, Colour(gridlook::kFixedText)), 5) << "the name is drawn";
  EXPECT_GT(CountColour(value, Colour(gridlook::kFall)), 5) << "the value is drawn in the falling colour";
}

TEST_F(GridPaint, FixedRowsOverlapByOneLineAndDataStartsBelowThem) {
  CTestGrid* grid = MakeRecordGrid(5, 3, 2, 1);
  PaintToMemory(grid);
  const auto* first = Find(grid, 0, 1, true);
  const auto* second = Find(grid, 1, 1, true);
  const auto* data = Find(grid, 2, 1, false);
  ASSERT_TRUE(first && second && data);
  EXPECT_EQ(first->rect.top, 0);
  EXPECT_EQ(first->rect.bottom, 19);
  EXPECT_EQ(second->rect.top, 19);
  EXPECT_EQ(second->rect.bottom, 38);
  EXPECT_EQ(data->rect.top, 40);
}

TEST_F(GridPaint, TwoPanesDrawSideBySideAndNumberOnwards) {
  // The 21 rows are one heading and 20 data rows, ten for each pane. The window is 400 pixels
  // wide, so a pane takes 200 and the second begins at x = 200.
  CTestGrid* grid = MakeRecordGrid(21, 2, 1, 1, CRect(0, 0, 400, 20 + 10 * 20));
  grid->SetPaneCount(2);
  grid->SetRowsPerPane(10);
  PaintToMemory(grid);
  const auto* heading0 = Find(grid, 0, 1, true);
  ASSERT_TRUE(heading0);
  int headings = 0;
  for (const auto& d : grid->m_drawn)
    if (d.row == 0 && d.col == 1 && d.fixed) ++headings;
  EXPECT_EQ(headings, 2);
  const CTestGrid::Drawn* second = nullptr;
  for (const auto& d : grid->m_drawn)
    if (d.row == 0 && d.col == 1 && d.fixed && d.rect.left >= 200) second = &d;
  ASSERT_TRUE(second);
  EXPECT_EQ(second->rect.left, heading0->rect.left + 200);
  // The second pane's first data row continues after the first pane's last.
  const CTestGrid::Drawn* row11 = Find(grid, 11, 1, false);
  ASSERT_TRUE(row11);
  // Row 11 follows the ten rows of the first pane, so it goes back up to y = 20, right under the
  // repeated heading.
  EXPECT_GE(row11->rect.left, 200);
  EXPECT_EQ(row11->rect.top, 20);
}

// Both grids have the outer line switched on and differ only in their fixed columns. y = 0 is the
// top edge, y = 19 the foot of the 20-pixel heading. The first grid is checked before the second
// is painted, since PixelAt reads the last paint.
TEST_F(GridPaint, BordersNeedFixedColumns) {
  const COLORREF line = Colour(gridlook::kHorzLine);
  CTestGrid* with = MakeRecordGrid(4, 3, 1, 1);
  with->RemoveStyleFlags(GS_NO_OUTER_LINE);
  PaintToMemory(with);
  EXPECT_EQ(PixelAt(with, 300, 0), line) << "the top border";
  CTestGrid* without = MakeRecordGrid(4, 3, 1, 0);
  without->RemoveStyleFlags(GS_NO_OUTER_LINE);
  PaintToMemory(without);
  EXPECT_NE(PixelAt(without, 300, 0), line);
  EXPECT_NE(PixelAt(without, 300, 19), line) << "no heading underline either";
}

TEST_F(GridPaint, TextsTakeTheColourOfTheirSign) {
  CTestGrid* grid = MakeRecordGrid(6, 2);
  const struct {
    const char* text;
    short colour;
  } cases[] = {{"+12.50", gridlook::kRise}, {"-3.10", gridlook::kFall}, {" 7.00", gridlook::kFlat},
               {"?900", gridlook::kVolume}, {"8.00", gridlook::kFlat}};
  for (int i = 0; i < 5; ++i) grid->SetItemText(i + 1, 1, cases[i].text);
  PaintToMemory(grid);
  for (int i = 0; i < 5; ++i) {
    CRect rc;
    ASSERT_TRUE(grid->GetCellRect(i + 1, 1, &rc));
    EXPECT_GT(CountColour(rc, Colour(cases[i].colour)), 5) << cases[i].text;
  }
  // A sort heading takes its direction's colour.
  grid->SetSortColumn(1);
  grid->SetSortAscending(TRUE);
  // The sort state shows only after another paint. PaintToMemory starts a new bitmap, so no pixel
  // of the first pass is counted.
  PaintToMemory(grid);
  CRect rc;
  ASSERT_TRUE(grid->GetCellRect(0, 1, &rc));
  EXPECT_GT(CountColour(rc, Colour(gridlook::kSortAscending)), 5);
}

TEST_F(GridPaint, PrintedWhiteComesOutBlackAndTheArrowPointsDown) {
  CTestGrid* grid = MakeRecordGrid(3, 2);
  CGridColumn* record = grid->m_records[1].get();
  *record->flags = 0x200;  // arrow marker
  *record->alignment = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  grid->SetItemText(1, 1, "-0.50");
  grid->SetItemText(2, 1, " 0.50");
  PaintToMemory(grid);
  CRect rc;
  ASSERT_TRUE(grid->GetCellRect(1, 1, &rc));
  // The text is drawn in the falling colour too, so the count is kept to a narrow strip at the
  // cell's left edge, where the marker stands.
  CRect arrow(rc.left + 1, rc.top, rc.left + 11, rc.bottom);
  EXPECT_GT(CountColour(arrow, Colour(gridlook::kFall)), 3) << "the down arrow left of the text";
  // Printed on white paper: the flat (white) text is black.
  CDC printer;
  CClientDC screen(grid);
  printer.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  // Made from the screen's context: a new memory context holds a one-pixel monochrome bitmap, and
  // a bitmap compatible with that would have no colours.
  bitmap.CreateCompatibleBitmap(&screen, 200, 40);
  CBitmap* old = printer.SelectObject(&bitmap);
  printer.FillSolidRect(0, 0, 200, 40, RGB(255, 255, 255));
  printer.m_bPrinting = TRUE;
  // No record, format or fonts are given, and the background is not erased, so the white fill
  // stays and black pixels can come only from this call.
  grid->DrawCell(&printer, 2, 1, 0, 0, 199, 39, 1.0, 1.0, FALSE, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  int black = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) black += (printer.GetPixel(x, y) & 0xFFFFFF) == 0;
  EXPECT_GT(black, 5);
  // The bitmap is destroyed before the context, and GDI does not delete a bitmap that is still
  // selected.
  printer.SelectObject(old);
}

TEST_F(GridPaint, SubscriptPartsAreSmallerAndLower) {
  CTestGrid* grid = MakeRecordGrid(2, 2);
  CRecordingDC dc;
  CClientDC screen(grid);
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 200, 30);
  CBitmap* old = dc.SelectObject(&bitmap);
  CFont* font = grid->GetRowFont(2);
  CFont* oldFont = dc.SelectObject(font);
  const CRect rc(0, 0, 199, 29);
  grid->DrawSubText(&dc, "12<sub>3</sub>", rc, DT_LEFT | DT_VCENTER);
  ASSERT_EQ(dc.m_texts.size(), 2u);
  EXPECT_EQ(dc.m_texts[0].text, CString("12"));
  EXPECT_EQ(dc.m_texts[1].text, CString("3"));
  EXPECT_LT(dc.m_texts[1].fontHeight, dc.m_texts[0].fontHeight);
  // The small part starts a third of the cell's height down: 0 + 29 / 3 = 9 in whole numbers.
  EXPECT_EQ(dc.m_texts[1].rect.top, rc.top + (rc.bottom - rc.top) / 3);
  EXPECT_GT(dc.m_texts[1].rect.left, dc.m_texts[0].rect.left);
  // A lone tag is dropped; a leading tag starts small.
  dc.m_texts.clear();
  // Without a closing tag the text is still cut in two at the tag, but both parts keep the normal
  // height.
  grid->DrawSubText(&dc, "12<sub>3", rc, DT_LEFT);
  ASSERT_EQ(dc.m_texts.size(), 2u);
  EXPECT_EQ(dc.m_texts[1].text, CString("3"));
  EXPECT_EQ(dc.m_texts[1].fontHeight, dc.m_texts[0].fontHeight);
  dc.m_texts.clear();
  grid->DrawSubText(&dc, "<sub>4</sub>5", rc, DT_LEFT);
  ASSERT_EQ(dc.m_texts.size(), 2u);
  EXPECT_EQ(dc.m_texts[0].text, CString("4"));
  EXPECT_LT(dc.m_texts[0].fontHeight, dc.m_texts[1].fontHeight);
  dc.SelectObject(oldFont);
  dc.SelectObject(old);
}

TEST_F(GridPaint, ABarValueAboveTheMaximumDrawsNothing) {
  CTestGrid* grid = MakeRecordGrid(2, 2);
  CDC dc;
  CClientDC screen(grid);
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 100, 20);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 100, 20, 0);
  CGridColumn item;
  // The value is handed in as the title of this separate item, here 150 against a maximum of 100.
  // The call still returns 1, so the result alone does not tell that no bar was drawn.
  item.title = "+150";
  EXPECT_EQ(grid->DrawBarCell(&dc, 1, 1, CRect(0, 0, 99, 19), &item, grid->m_records[1].get(), 100.0, 0.0), 1);
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) drawn += (dc.GetPixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_EQ(drawn, 0);
  dc.SelectObject(old);
}

TEST_F(GridPaint, TheGridAsABitmapFile) {
  CTestGrid* grid = MakeRecordGrid(5, 3, 1, 1, CRect(0, 0, 300, 120));
  grid->SetItemText(1, 1, "+1.00");
  const std::string path = GridTestProfilePath() + ".bmp";
  ASSERT_TRUE(grid->PaintOffscreen(path.c_str()));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  int32_t width = 0, height = 0;
  // The file header takes 14 bytes and the info header 40, which makes the 54 above. Width and
  // height lie 4 and 8 bytes into the info header, at 18 and 22. The height is negative when rows
  // are stored from the top down, hence the abs below.
  memcpy(&width, &bytes[18], 4);
  memcpy(&height, &bytes[22], 4);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(std::abs(height), 120);
  std::remove(path.c_str());
}

}  // namespace
