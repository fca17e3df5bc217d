// The drop-down colour palette: layout and hits, keys, mouse, swatch, pop-up placement and
// the notices the owner gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "ControlsTestUtil.h"
#include "controls/buttons/ColorCellObj.h"
#include "controls/buttons/DropColorPaletteWnd.h"
#include "controls/buttons/PalettePopupFrameWnd.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

struct Notice2 {
  UINT message;
  WPARAM wParam;
};
// The window procedure is a plain callback without an object, so the record is shared by all tests
// here. MakeOwner empties it, and Popup empties it again once it is shown.
std::vector<Notice2>& Notices() {
  static std::vector<Notice2> n;
  return n;
}

// Records the palette's messages by range, both ends included, and answers them with 0. A new
// notice is seen only if its number lies between these two constants.
LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m >= WM_PALETTE_COLOR_CHOSEN && m <= WM_PALETTE_LINE_STYLE) {
    Notices().push_back({m, w});
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND MakeOwner() {
  // The static initialiser registers the class once per process, as a second registration under
  // the same name would fail.
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "PaletteOwner";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  Notices().clear();
  return CreateWindowEx(0, "PaletteOwner", "owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 400, 300, nullptr,
                        nullptr, nullptr, nullptr);
}

// A child palette of client 200x150 at (10, 10) of its owner.
struct ChildPalette {
  // Members are initialised in the order of declaration, so the owner window exists before the
  // constructor body attaches it.
  HWND owner = MakeOwner();
  CWnd ownerWnd;
  CDropColorPaletteWnd wnd;
  explicit ChildPalette(COLORREF cr = RGB(255, 0, 0), BOOL bPopup = FALSE) {
    ownerWnd.Attach(owner);
    wnd.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 160), &ownerWnd, 77, cr, bPopup);
    PumpUntilIdle();
  }
  // The palette goes first, while its parent still exists. Detach then takes the handle away from
  // ownerWnd, so that the owner window is destroyed exactly once, by the call after it.
  ~ChildPalette() {
    wnd.DestroyWindow();
    ownerWnd.Detach();
    DestroyWindow(owner);
    ResetAll();
  }
  CDropColorPaletteControl& P() { return *wnd.GetPalette(); }
};

TEST(ColorPalette, LayoutAndHits) {
  ChildPalette c;
  CDropColorPaletteControl& p = c.P();
  EXPECT_EQ(CRect(p.GetSeparator()), CRect(2, 126, 198, 130));
  EXPECT_EQ(CRect(p.GetButtonRow()), CRect(2, 130, 198, 148));
  // The 48 cells form 6 rows of 8. A column is (198 - 2) / 8 = 24.5 wide and a row (124 - 4) / 6 =
  // 20 high, so cell 9 (row 1, column 1) starts at 2 + 24.5 = 26.5, cut to 26, and at 4 + 20 = 24.
  struct {
    int cell;
    CRect rc;
  } cells[] = {{0, {2, 4, 26, 24}}, {9, {26, 24, 51, 44}}, {47, {173, 104, 198, 124}}};
  for (auto& k : cells) EXPECT_EQ(CRect(p.Cell(k.cell).GetRect()), k.rc) << k.cell;
  // Right and bottom edges belong to the next cell: x = 25 is still cell 0, x = 26 is cell 1, and
  // 197,123 is the last pixel of cell 47. The last two points lie on the separator and in the
  // margin.
  struct {
    int x, y, cell;  // -1: no cell
  } hits[] = {{3, 5, 0}, {30, 30, 9}, {197, 123, 47}, {25, 23, 0}, {26, 23, 1}, {100, 127, -1}, {1, 1, -1}};
  for (auto& h : hits) {
    CColorCellObj* cell = p.HitCell(h.x, h.y);
    // The cells lie in one array, so the distance from the first cell is the index.
    EXPECT_EQ(cell ? int(cell - &p.Cell(0)) : -1, h.cell) << h.x << "," << h.y;
  }
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is the RGB(255, 0, 0) the fixture starts
  // with.
  EXPECT_EQ(p.Cell(17).GetColor(), COLORREF(0x0000FF));
  EXPECT_EQ(p.GetCurrentCell(), 17);

  ChildPalette pop(RGB(255, 0, 0), TRUE);
  EXPECT_EQ(CRect(pop.P().Cell(0).GetRect()), CRect(2, 14, 26, 32)) << "a pop-up starts its cells 14 down";
}

TEST(ColorPalette, HexagonCells) {
  CColorCellObj cell;
  cell.SetHexagon(50, 50, 20);
  // The first vertex lies 10 to the left of the centre and 5.77 above it, so 50 - 5.77 = 44.23
  // gives 44. The shape is not symmetric after rounding: it reaches 10 up but 11 down.
  const POINT expected[6] = {{40, 44}, {50, 40}, {60, 44}, {60, 57}, {50, 61}, {40, 57}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(cell.GetVertices()[i].x, expected[i].x) << i;
    EXPECT_EQ(cell.GetVertices()[i].y, expected[i].y) << i;
  }
  EXPECT_TRUE(cell.HitTest(50, 50));
  // At x = 41 the edge from (40,44) to (50,40) runs at y = 43.6, so y = 41 is above it.
  EXPECT_FALSE(cell.HitTest(41, 41)) << "a corner of the box lies outside the hexagon";
  cell.SetHexagon(-10, -10, 20);
  EXPECT_EQ(cell.GetVertices()[0].y, -16) << "-15.77 rounds away from zero";
}

TEST(ColorPalette, KeysWrapAround) {
  // Left and right follow the index across row ends, and right goes from the last cell to the
  // first, but left stays on cell 0. Up and down keep the column: from 3 up leads to the bottom
  // row, 5 * 8 + 3 = 43.
  struct {
    int from;
    UINT key;
    int to;
  } cases[] = {{47, VK_RIGHT, 0}, {7, VK_RIGHT, 8},  {0, VK_LEFT, 0},  {8, VK_LEFT, 7},
               {3, VK_UP, 43},    {43, VK_DOWN, 3}, {12, VK_UP, 4},   {12, VK_DOWN, 20}};
  ChildPalette c;
  for (auto& k : cases) {
    // The start cell is set through its colour, so each colour used here has to lead back to its
    // own cell.
    c.P().SetCurrentColor(CDropColorPaletteControl::s_Colors[k.from]);
    SetFocus(c.wnd.m_hWnd);
    Press(k.key);
    EXPECT_EQ(c.P().GetCurrentCell(), k.to) << k.from << " key " << k.key;
  }
  // Arrow keys only move the selection in a child palette; the owner hears nothing of it.
  EXPECT_TRUE(Notices().empty());
}

TEST(ColorPalette, MouseChoicesAndTheButtonRow) {
  ChildPalette c;
  HWND h = c.wnd.m_hWnd;
  ClickAt(h, 100, 1);  // above the cells: nothing
  ClickAt(h, 100, 127);  // on the separator: nothing
  EXPECT_TRUE(Notices().empty());
  ClickAt(h, 30, 30);
  ClickAt(h, 20, 139);  // the whole row is "more colours" without the line-style half
  // From here on the row is split: x = 60 falls in the line-style half and x = 150 in the "more
  // colours" half.
  c.wnd.EnableLineStyle(TRUE);
  ClickAt(h, 60, 139);  // away from the last click, which would make a double click
  ClickAt(h, 150, 139);
  ASSERT_EQ(Notices().size(), 4u);
  EXPECT_EQ(Notices()[0].message, UINT(WM_PALETTE_COLOR_CHOSEN));
  EXPECT_EQ(Notices()[0].wParam, WPARAM(CDropColorPaletteControl::s_Colors[9]));
  EXPECT_EQ(Notices()[1].message, UINT(WM_PALETTE_MORE_COLORS));
  EXPECT_EQ(Notices()[2].message, UINT(WM_PALETTE_LINE_STYLE));
  EXPECT_EQ(Notices()[3].message, UINT(WM_PALETTE_MORE_COLORS));
  // The request for more colours carries the current colour, still that of cell 9 from the first
  // click.
  EXPECT_EQ(Notices()[3].wParam, WPARAM(CDropColorPaletteControl::s_Colors[9]));
  EXPECT_TRUE(IsWindowVisible(h)) << "a child palette stays";
}

TEST(ColorPalette, SwatchForAColourOutsideTheTable) {
  // Red is in the table, at cell 17; the second colour is in no cell, which leaves the current
  // cell negative.
  for (COLORREF cr : {RGB(255, 0, 0), RGB(10, 20, 30)}) {
    ChildPalette c(cr);
    c.wnd.EnableLineStyle(TRUE);
    PumpUntilIdle();
    bool inTable = c.P().GetCurrentCell() >= 0;
    char name[64];
    std::snprintf(name, sizeof name, "palette_%06x.png", unsigned(cr));
    ASSERT_TRUE(QSaveWindowImage(c.owner, OutputPath(name).c_str()));
    // The point is 12 pixels in from the right end of the button row and half way down it, (130 +
    // 148) / 2 = 139.
    COLORREF swatch = PixelOf(c.wnd.m_hWnd, 198 - 12, 139);
    // Compares two conditions: the swatch must show the colour when no cell holds it, and must not
    // show it when one does.
    EXPECT_EQ(swatch == cr, !inTable) << name;
    if (inTable) {  // the selected red cell (17: row 2, column 1) has its white inner frame
      CRect rc(c.P().Cell(17).GetRect());
      EXPECT_EQ(PixelOf(c.wnd.m_hWnd, rc.left + 1, rc.top + 5), RGB(255, 255, 255));
      // The black outer frame is painted one pixel outside the cell's own rectangle, over its left
      // neighbour.
      EXPECT_EQ(PixelOf(c.wnd.m_hWnd, rc.left - 1, rc.top + 5), RGB(0, 0, 0));
    }
  }
}

TEST(ColorPalette, PopupPlacementAtTheWorkAreaEdges) {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  CRect frame(0, 0, 160, 120);
  // The sizes passed to CalcPlacement are client sizes, so the expected window size has to include
  // the border.
  AdjustWindowRect(&frame, WS_POPUP | WS_BORDER, FALSE);
  int w = frame.Width(), h = frame.Height();
  // The right anchor starts 90 pixels before the work area's edge, too little for a window over
  // 160 wide, and the bottom one leaves 10 pixels beneath it.
  CRect mid(100, 100, 180, 120), right(work.right - 90, 100, work.right - 10, 120),
      bottom(100, work.bottom - 30, 180, work.bottom - 10);
  // With the low style bit the pop-up hangs below the anchor, otherwise it opens to its right.
  // Where it doesn't fit, the first kind aligns the right edges or moves above the anchor; the
  // second goes to the left side, or has its bottom at the anchor's top.
  struct {
    DWORD style;
    CRect anchor;
    CPoint topLeft;
  } cases[] = {
      {WS_BORDER | 1, mid, {100, 120}},
      {WS_BORDER | 1, right, {right.right - w, 120}},
      {WS_BORDER | 1, bottom, {100, bottom.top - h}},
      {WS_BORDER, mid, {180, 120}},
      {WS_BORDER, right, {right.left - w, 120}},
      {WS_BORDER, bottom, {180, bottom.top - h}},
  };
  for (auto& c : cases) {
    CRect rc = CPalettePopupFrameWnd::CalcPlacement(c.style, c.anchor, 160, 120);
    EXPECT_EQ(rc.TopLeft(), c.topLeft) << c.style << " " << c.anchor.left << "," << c.anchor.top;
    EXPECT_EQ(rc.Size(), CSize(w, h));
  }
}

struct Popup {
  HWND owner = MakeOwner();
  CWnd ownerWnd;
  CPalettePopupFrameWnd wnd;
  Popup() {
    ownerWnd.Attach(owner);
    // A fatal ASSERT can't be used in a constructor because it returns from the function, hence
    // EXPECT.
    EXPECT_TRUE(wnd.Create(WS_BORDER | 1, CRect(100, 100, 180, 120), &ownerWnd, RGB(255, 0, 0), 160, 120));
    wnd.ShowWindow(SW_SHOW);
    // The pop-up must be active to get the keys, and so that activating another window later
    // counts as a deactivation.
    wnd.SetActiveWindow();
    PumpUntilIdle();
    // Drops whatever creation and activation may have sent, so the tests can count from zero.
    Notices().clear();
  }
  ~Popup() {
    wnd.DestroyWindow();
    ownerWnd.Detach();
    DestroyWindow(owner);
    ResetAll();
  }
};

TEST(ColorPalette, PopupNoticesAndDeactivation) {
  {
    Popup p;
    ClickAt(p.wnd.m_hWnd, 1, 1);  // the border, outside cells and row: the pop-up stays
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(p.wnd.IsWindowVisible());
    // Moves the selection from red, cell 17, to cell 18, which is the colour the deactivation then
    // reports.
    Press(VK_RIGHT);
    SetActiveWindow(p.owner);
    PumpUntilIdle();
    ASSERT_EQ(Notices().size(), 1u) << "deactivation is one choice";
    EXPECT_EQ(Notices()[0].message, UINT(WM_PALETTE_COLOR_CHOSEN));
    EXPECT_EQ(Notices()[0].wParam, WPARAM(CDropColorPaletteControl::s_Colors[18]));
  }
  {
    Popup p;
    Press(VK_ESCAPE);
    PumpUntilIdle();
    ASSERT_EQ(Notices().size(), 1u) << "hiding after a cancel chooses nothing";
    EXPECT_EQ(Notices()[0].message, UINT(WM_PALETTE_CANCELLED));
    EXPECT_FALSE(p.wnd.IsWindowVisible());
  }
  {
    Popup p;
    Press(VK_TAB);
    PumpUntilIdle();
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].message, UINT(WM_PALETTE_MORE_COLORS));
    EXPECT_FALSE(p.wnd.IsWindowVisible());
  }
}

// The palette keeps nothing in files: a save is refused and leaves what the file holds.
TEST(ColorPalette, FilesKeepNothing) {
  CDropColorPaletteControl p;
  std::string path = TestHome() + "/palette.bin";
  {
    // The inner scope closes the file before the palette and ReadFile open it, so the nine bytes
    // are on disk by then.
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write("user data", 9);
  }
  EXPECT_FALSE(p.SaveFile(path.c_str()));
  EXPECT_EQ(ReadFile(path), "user data");
  // Loading succeeds for a file that can be opened, even though its content is no palette; only
  // the missing path fails.
  EXPECT_TRUE(p.LoadFile(path.c_str()));
  EXPECT_FALSE(p.LoadFile((TestHome() + "/missing/none.bin").c_str()));
  EXPECT_FALSE(p.SaveFile((TestHome() + "/missing/none.bin").c_str()));
}

}  // namespace
