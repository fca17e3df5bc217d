// Lists of items in cells: the grid of items, keyboard navigation around the empty end
// cells, multiple selection, hit tests and drawing; titles and the in-place study edit.
#include "chartlib/objects/DrawLEdit.h"
#include "chartlib/objects/DrawList.h"
#include "chartlib/objects/DrawTitle.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "studies/StudyTools.h"
#include "chartlib/display/PublicData.h"
#include "formula/values/ColorItem.h"
#include "formula/values/FontItem.h"
#include "PanesTestUtil.h"
#include "platform/win/Input.h"

using namespace panestest;

namespace {

// Holds the font and the colours that a list refers to by pointer, so it has to be declared before
// the lists and outlive them.
struct Fixture {
  FontItem font{1, CPublicData::CreateFont("Arial", 12, 0), "list"};
  ColorItem text{1, RGB(0, 0, 255), "text", 0, 1};
  ColorItem alternate{2, RGB(0, 0, 128), "alternate", 0, 1};
  ColorItem selected{3, RGB(255, 255, 0), "selected", 0, 1};
  ColorItem background{4, RGB(0, 128, 0), "background", 0, 1};
  ListColours Colours() {
    ListColours c;
    c.text = &text;
    c.alternate = &alternate;
    c.selectedText = &selected;
    c.background = &background;
    return c;
  }
  // Gives the list n items "<prefix>0", "<prefix>1"...
  static void SetItems(CDrawList& list, int n, const char* prefix = "I") {
    CStringArray items;
    for (int i = 0; i < n; ++i) {
      CString s;
      s.Format("%s%d", prefix, i);
      items.Add(s);
    }
    // The null argument is the view, so filling a list this way requests no redraw.
    list.SetItems(items, nullptr);
  }
};

// Seven items in three columns need three rows. By row, item 6 is column 0, row 2; by column it is
// 6 / 3 = column 2, row 0. Both directions of the conversion are checked, and anything out of
// range gives -1.
TEST(DrawListTest, ItemsAndCells) {
  Fixture f;
  for (DWORD style : {0u, (DWORD)LISTSTYLE_BY_COLUMN}) {
    CDrawList list(CRect(0, 0, 300, 90), 3, 0, &f.font, f.Colours(), style);
    Fixture::SetItems(list, 7);
    const POINT last = list.ItemToCell(6);
    const POINT expected = style ? POINT{2, 0} : POINT{0, 2};
    EXPECT_EQ(expected.x, last.x) << style;
    EXPECT_EQ(expected.y, last.y) << style;
    EXPECT_EQ(6, list.CellToItem(expected.x, expected.y));
    EXPECT_EQ(-1, list.ItemToCell(7).x);
    EXPECT_EQ(-1, list.ItemToCell(-1).y);
    EXPECT_EQ(-1, list.CellToItem(-1, 0));
    CRect rc;
    EXPECT_FALSE(list.CellRect(-1, 0, &rc));
    ASSERT_TRUE(list.CellRect(1, 2, &rc));
    // Cells are 300 / 3 = 100 wide, so column 1 spans 100 to 200. Rows begin 10 below the top of
    // the list.
    EXPECT_EQ(CRect(100, 10 + 2 * list.GetCellHeight(), 200, 10 + 3 * list.GetCellHeight()), rc);
  }
  // A column count of 0 is treated as one column, which puts item 3 in row 3.
  CDrawList defaulted(CRect(0, 0, 300, 90), 0, 0, &f.font, f.Colours(), 0);  // one column
  Fixture::SetItems(defaulted, 4);
  EXPECT_EQ(0, defaulted.ItemToCell(3).x);
  EXPECT_EQ(3, defaulted.ItemToCell(3).y);
}

// Arrows stay in their row or column, wrap at its end and step over empty cells. By row, item 1 is
// at (1, 0): up wraps to (1, 2), which is empty, and goes on to (1, 1). From item 6, left and
// right find no other item in the row and return to it.
TEST(DrawListTest, ArrowKeysWrapAroundTheEmptyEndCells) {
  struct Case {
    DWORD style;
    int start;
    UINT key;
    POINT cell;
  } cases[] = {
      // Row-major: the end cell after item 6 (column 0, row 2) is column 1, row 2.
      {0, 6, VK_LEFT, {0, 2}},  {0, 6, VK_RIGHT, {0, 2}}, {0, 4, VK_DOWN, {1, 0}},
      {0, 0, VK_UP, {0, 2}},    {0, 1, VK_UP, {1, 1}},    {0, 2, VK_RIGHT, {0, 0}},
      {0, 0, VK_LEFT, {2, 0}},  {0, 5, VK_DOWN, {2, 0}},  {0, 3, VK_DOWN, {0, 2}},
      // Column-major: item 6 is column 2, row 0; the end cell is column 2, row 1.
      {LISTSTYLE_BY_COLUMN, 6, VK_DOWN, {2, 0}},  {LISTSTYLE_BY_COLUMN, 6, VK_UP, {2, 0}},
      {LISTSTYLE_BY_COLUMN, 1, VK_LEFT, {1, 1}},  {LISTSTYLE_BY_COLUMN, 0, VK_LEFT, {2, 0}},
      {LISTSTYLE_BY_COLUMN, 4, VK_RIGHT, {0, 1}}, {LISTSTYLE_BY_COLUMN, 5, VK_RIGHT, {0, 2}},
      {LISTSTYLE_BY_COLUMN, 3, VK_RIGHT, {2, 0}},
  };
  Fixture f;
  for (const Case& c : cases) {
    // A new list for each case, because the arrow starts from the cell that the previous move
    // would have left.
    RecordingView view;
    CDrawList list(CRect(0, 0, 300, 90), 3, 0, &f.font, f.Colours(), c.style);
    Fixture::SetItems(list, 7);
    // A start item is needed since an arrow without a current item just goes to item 0.
    ASSERT_EQ(c.start, list.SelectItem(c.start, &view));
    EXPECT_EQ(1, list.OnKey(c.key, 1, 0, (LPARAM)&view));
    const POINT cell = list.GetCurrentCell();
    EXPECT_EQ(c.cell.x, cell.x) << c.style << " " << c.start << " " << c.key;
    EXPECT_EQ(c.cell.y, cell.y) << c.style << " " << c.start << " " << c.key;
    EXPECT_EQ(list.CellToItem(c.cell.x, c.cell.y), list.GetCurrentItem());
  }
}

TEST(DrawListTest, OtherKeysAndEmptyLists) {
  Fixture f;
  RecordingView view;
  CDrawList list(CRect(0, 0, 300, 90), 3, 0, &f.font, f.Colours(), 0);
  // With no items there is no cell to move to, so the key is reported as not handled.
  EXPECT_EQ(0, list.OnKey(VK_DOWN, 1, 0, (LPARAM)&view));  // empty
  Fixture::SetItems(list, 7);
  EXPECT_EQ(-1, list.GetCurrentItem());
  EXPECT_EQ(1, list.OnKey(VK_RIGHT, 1, 0, (LPARAM)&view));  // the first arrow starts at item 0
  EXPECT_EQ(0, list.GetCurrentItem());
  EXPECT_EQ(0, list.OnKey(VK_RETURN, 1, 0, (LPARAM)&view));  // single selection
  EXPECT_EQ(0, list.OnKey('X', 1, 0, (LPARAM)&view));
  // Valid items are 0 to 6, so 7 is refused with -1.
  EXPECT_EQ(-1, list.SelectItem(7, &view));
}

// Holds Alt down for the lifetime of the object.
struct AltHeld {
  // The state of all 256 keys as it was before, put back on destruction.
  BYTE saved[256];
  AltHeld() {
    ::GetKeyboardState(saved);
    BYTE state[256];
    std::memcpy(state, saved, sizeof state);
    // The high bit of a key's byte means the key is down. This changes only the calling thread's
    // view of the keyboard, not the real key.
    state[VK_MENU] = 0x80;
    ::SetKeyboardState(state);
  }
  // Without this, later tests on the thread would still see Alt as held.
  ~AltHeld() { ::SetKeyboardState(saved); }
};

TEST(DrawListTest, MultipleSelection) {
  Fixture f;
  RecordingView view;
  CDrawList list(CRect(0, 0, 300, 90), 3, 0, &f.font, f.Colours(), LISTSTYLE_MULTI);
  Fixture::SetItems(list, 7);
  // In a multiple-selection list SelectItem toggles. IsItemSelected returns the position in the
  // order of selection, or -1, so item 5 moves from position 1 to 0 once item 2 is dropped.
  list.SelectItem(2, &view);
  list.SelectItem(5, &view);
  list.SelectItem(2, &view);  // twice: unselected again
  EXPECT_EQ(-1, list.IsItemSelected(2));
  EXPECT_EQ(0, list.IsItemSelected(5));
  EXPECT_EQ(-1, list.GetCurrentItem());
  // Starts from the cell of item 2, the last one toggled, although GetCurrentItem gives -1: left
  // of (2, 0) is (1, 0), item 1.
  EXPECT_EQ(1, list.OnKey(VK_LEFT, 1, 0, (LPARAM)&view));  // to item 1
  // Return toggles the current item, which joins the selection at position 1 behind item 5.
  EXPECT_EQ(1, list.OnKey(VK_RETURN, 1, 0, (LPARAM)&view));
  EXPECT_EQ(1, list.IsItemSelected(1));
  EXPECT_EQ(0, list.OnKey('C', 1, 0, (LPARAM)&view));  // no Alt
  EXPECT_EQ(2, list.GetSelectionCount());
  {
    AltHeld alt;
    // Alt with C clears the whole selection, and the lower-case letter works as well.
    EXPECT_EQ(1, list.OnKey('c', 1, 0, (LPARAM)&view));
  }
  EXPECT_EQ(0, list.GetSelectionCount());

  CDrawList single(CRect(0, 0, 300, 90), 3, 0, &f.font, f.Colours(), 0);
  Fixture::SetItems(single, 7);
  AltHeld alt;
  // The clear key belongs to multiple selection, so a single-selection list leaves it unhandled
  // even with Alt down.
  EXPECT_EQ(0, single.OnKey('C', 1, 0, (LPARAM)&view));
  single.SelectItem(3, &view);
  // For a single selection the result is the item's own index, not a position; an item that is not
  // selected still gives -1.
  EXPECT_EQ(3, single.IsItemSelected(3));
  EXPECT_EQ(-1, single.IsItemSelected(2));
}

TEST(DrawListTest, WideTextsWidenTheCells) {
  Fixture f;
  const char* wide = "A long item text that is wide ";
  // 60 / 3 leaves 20 per cell, too narrow for the text, so the cells grow to the text width and
  // the list's rectangle grows to three such cells.
  CDrawList list(CRect(0, 0, 60, 90), 3, 0, &f.font, f.Colours(), 0);
  Fixture::SetItems(list, 3, wide);
  CRect text;
  ASSERT_TRUE(list.TextRect(&text, 0, nullptr));
  EXPECT_GT(text.Width(), 20);
  EXPECT_EQ(text.Width(), list.GetCellWidth());
  CRect rc;
  list.GetRect(&rc);
  EXPECT_EQ(3 * list.GetCellWidth(), rc.Width());

  // Here the cells would be 3000 / 3 = 1000 wide. The fit style shrinks them to the text, while
  // the list without it keeps 1000.
  CDrawList fitted(CRect(0, 0, 3000, 90), 3, 0, &f.font, f.Colours(), LISTSTYLE_FIT_TEXT);
  Fixture::SetItems(fitted, 3, wide);
  EXPECT_EQ(text.Width(), fitted.GetCellWidth());
  CDrawList roomy(CRect(0, 0, 3000, 90), 3, 0, &f.font, f.Colours(), 0);
  Fixture::SetItems(roomy, 3, wide);
  EXPECT_EQ(1000, roomy.GetCellWidth());
}

TEST(DrawListTest, HitTestsFindTheItemText) {
  Fixture f;
  RecordingView view;
  CDrawList list(CRect(0, 0, 300, 90), 3, 0, &f.font, f.Colours(), LISTSTYLE_MULTI);
  Fixture::SetItems(list, 7);
  CRect text;
  ASSERT_TRUE(list.TextRect(&text, 4, nullptr));
  const CPoint inside = text.CenterPoint();
  // The result is the item index plus one, so item 4 gives 5 and 0 is free to mean no hit. With
  // FALSE the hit only moves the current cell; with TRUE it also selects the item.
  EXPECT_EQ(5, list.HitTestItems(inside.x, inside.y, &view, FALSE));
  EXPECT_EQ(1, list.GetCurrentCell().x);
  EXPECT_EQ(0, list.GetSelectionCount());
  EXPECT_EQ(5, list.HitTestItems(inside.x, inside.y, &view, TRUE));
  EXPECT_EQ(0, list.IsItemSelected(4));
  EXPECT_EQ(0, list.HitTestItems(text.right + 5, inside.y, &view, TRUE));  // beside the text
}

// Drawing is checked by pixels. The canvas reports them as 0xRRGGBB, so the blue of the texts is
// 0x0000FF and the red of the frame 0xFF0000.
TEST(DrawListTest, CurrentItemIsFramedInRedOrMarkedWithTheIcon) {
  Fixture f;
  const int icon = ::GetSystemMetrics(SM_CXICON);
  for (DWORD style : {0u, (DWORD)LISTSTYLE_MARKER_ICON}) {
    Canvas canvas(400, 120);
    CDrawList list(CRect(0, 0, 300, 90), 3, 0, &f.font, f.Colours(), style);
    Fixture::SetItems(list, 7);
    // Item 4 lies in column 1, row 1, the cell that is examined below.
    list.SelectItem(4, nullptr);
    list.Draw(&canvas.cdc, 0);
    CRect cell;
    list.CellRect(1, 1, &cell);
    canvas.Snapshot(style ? "list_icon" : "list_frame");
    if (style) {
      EXPECT_EQ(cell.left, 100 - icon);  // the cell makes room for the icon
      EXPECT_EQ(0x00C800u, canvas.At(cell.left + 1, cell.top + 1));
      EXPECT_EQ(0, canvas.Count(0xFF0000));
      CRect text;
      list.TextRect(&text, 4, nullptr);
      EXPECT_EQ(cell.left + icon, text.left);
    } else {
      // The frame is drawn one pixel outside the cell, so the rectangle is enlarged to lie on it.
      cell.InflateRect(1, 1);
      for (POINT p : {POINT{cell.left, cell.top}, POINT{cell.right - 1, cell.bottom - 1},
                      POINT{cell.left, cell.bottom - 1}, POINT{cell.CenterPoint().x, cell.top}})
        EXPECT_EQ(0xFF0000u, canvas.At(p.x, p.y)) << p.x << "," << p.y;
      // The outline of a one-pixel frame: both pairs of sides, minus 4 because each corner belongs
      // to two sides. A 4 by 3 frame has 2 * 7 - 4 = 10 pixels. An exact count also shows that
      // nothing else is red.
      EXPECT_EQ(2 * (cell.Width() + cell.Height()) - 4, canvas.Count(0xFF0000));
      EXPECT_EQ(0xFFFFFFu, canvas.At(cell.left + 1, cell.top + 1));
    }
    EXPECT_GT(canvas.Count(0x0000FF), 0);  // the texts
  }
}

TEST(DrawListTest, TitleDrawsItsTextInItsRectangle) {
  GetPublicData()->LoadOptionCatalogue();
  ColorItem colour{1, RGB(255, 0, 0), "title", 0, 1};
  CDrawTitle title(CRect(10, 5, 110, 25), "Title", &colour, DT_LEFT | DT_TOP | DT_SINGLELINE);
  Canvas canvas(120, 30);
  title.Draw(&canvas.cdc, 0);
  canvas.Snapshot("title");
  const int red = canvas.Count(0xFF0000);
  EXPECT_GT(red, 10);
  // Counts every non-white pixel outside the title's rectangle. The right and bottom edges, 110
  // and 25, are already outside.
  int outside = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x)
      if (canvas.At(x, y) != 0xFFFFFF && (x < 10 || y < 5 || x >= 110 || y >= 25)) ++outside;
  EXPECT_EQ(0, outside);

  RecordingView view;
  // Passing a view makes the new text request a redraw of the title alone.
  title.SetTitle("Other", &view);
  EXPECT_EQ(CString("Other"), title.GetTitle());
  EXPECT_EQ(std::vector<CKPBase*>{&title}, view.redrawn);
}

// The edit hands over its text when it loses the focus or when Enter is pressed, and it hides
// itself as the focus goes. Without a study there is nobody to receive the text.
TEST(DrawListTest, InPlaceEditHandsItsTextToTheStudy) {
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "chart", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
  CKPMinuteFigure figure(CRect(0, 0, 300, 200));
  // Starts one pixel wide, so the larger width checked later shows that the study was measured
  // again with its new text.
  CDrawText study(CRect(10, 10, 11, 11), &figure);
  CDrawLEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 30), &parent, 100));

  edit.SetFocus();
  edit.SetWindowText("abc");
  // Moving the focus to the parent is what makes the edit finish.
  parent.SetFocus();  // losing the focus without a study only hides the edit
  EXPECT_FALSE(edit.IsWindowVisible());
  EXPECT_STREQ(kStudyTextPrompt, study.GetText());

  edit.SetStudy(&study);
  edit.ShowWindow(SW_SHOW);
  edit.SetFocus();
  edit.SetWindowText("\xD6\xA7\xB3\xC5");  // "支撑"
  parent.SetFocus();
  EXPECT_FALSE(edit.IsWindowVisible());
  EXPECT_STREQ("\xD6\xA7\xB3\xC5", study.GetText());
  CRect rc;
  study.GetRect(&rc);
  EXPECT_GT(rc.Width(), 1);  // measured again

  edit.ShowWindow(SW_SHOW);
  edit.SetWindowText("x");
  // The message is built by hand and passed straight in, so no real key press is needed. TRUE
  // means the edit has consumed Enter, while the plain letter further down returns FALSE and goes
  // on to normal handling.
  MSG msg{edit.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(edit.PreTranslateMessage(&msg));
  Drain();
  EXPECT_STREQ("x", study.GetText());
  MSG plain{edit.GetSafeHwnd(), WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(edit.PreTranslateMessage(&plain));
  edit.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
