// The table base: layout and fitting, drawing of values, hover and selection, keys, the wheel,
// the order hint and the quote request.
#include "PanelsTestUtil.h"

#include "chartlib/display/NumberFormat.h"
#include "charts/panels/quotes/DrawRBasicInfo.h"

using namespace panelstest;

namespace {

class TableTest : public testing::Test {
 protected:
  void SetUp() override { paintertest::LoadCatalogue(); }

  // A table of 15 row labels in two groups, one value column.
  void MakeLabelTable(CDrawRTable& t, WORD rowFlags = 0x0A00, DWORD style = RTS_LABELS) {
    std::vector<RTableItem> rows;
    for (int i = 0; i < 15; ++i) rows.push_back(Item("L", rowFlags));
    t.InitTable((WORD)style, 1, 0, 2, TestFont(), PS_SOLID, 1, 1, nullptr, nullptr, {Item("12345", 0x0300)}, rows,
                &view);
    t.SetUsedRowCount(15);
  }

  PanelView view;
};

TEST_F(TableTest, TwoGroupsOfFifteenRowsKeepEightRowsAGroup) {
  CDrawRTable t(CRect(0, 0, 200, 400));
  MakeLabelTable(t);
  EXPECT_EQ(8, t.GetRowsPerGroup());
  EXPECT_TRUE(t.HasStyle(RTS_FIXED_ROWS));
  ASSERT_EQ(16, t.GetCellCount());
  // Group 1 begins with item 8 at the top of the table, half the width to the right.
  CRect r0, r8, r14;
  ASSERT_TRUE(t.GetCellRect(0, 0, &r0));
  ASSERT_TRUE(t.GetCellRect(0, 8, &r8));
  ASSERT_TRUE(t.GetCellRect(0, 14, &r14));
  EXPECT_EQ(r0.top, r8.top);
  EXPECT_GT(r8.left, r0.left);
  // Fitting counts the first item's height for the missing sixteenth line: both groups are
  // as high.
  const int size = t.GetRow(0)->size;
  EXPECT_EQ(r8.top + 6 * size, r14.top);
  CRect fitted;
  t.GetRect(&fitted);
  EXPECT_EQ(8 * size, fitted.Height());
}

TEST_F(TableTest, ListTableFollowsItsHeight) {
  CDrawRTable t(CRect(0, 0, 100, 100));
  t.InitTable(RTS_TITLE, 2, 1, 1, TestFont(), PS_SOLID, 0, 0, nullptr, nullptr,
              {Item("A", 0x0300), Item("B", 0x0200)}, {Item("x", 0)}, &view);
  const int size = t.GetRow(0)->size;
  ASSERT_GT(size, 0);
  EXPECT_FALSE(t.HasStyle(RTS_FIXED_ROWS));
  CRect big(0, 0, 100, 10 * size);
  t.SetRect(&big, &view);
  // The title row is the first item's height off the content.
  EXPECT_EQ((9 * size + 10) / size, t.GetRowsPerGroup());
  EXPECT_GE(t.GetCellCount(), 2 * t.GetRowsPerGroup() - 2);
  CRect tiny(0, 0, 100, 1);
  t.SetRect(&tiny, &view);
  EXPECT_EQ(1, t.GetRowsPerGroup());
  // Large again, as often as a page is restored and maximised: the cells it had room for
  // serve again, none are added.
  const int cells = t.GetCellCount();
  for (int i = 0; i < 5; ++i) {
    t.SetRect(&big, &view);
    EXPECT_EQ((9 * size + 10) / size, t.GetRowsPerGroup());
    t.SetRect(&tiny, &view);
  }
  EXPECT_EQ(cells, t.GetCellCount());
}

TEST_F(TableTest, ColumnsFitByPercentageEqualShareAndFill) {
  CDrawRTable t(CRect(0, 0, 10, 10));
  t.InitTable(0, 3, 1, 1, TestFont(), PS_SOLID, 0, 0, nullptr, nullptr,
              {Item("a", RTI_PERCENT | 25 | RTI_VALUES), Item("b", RTI_EQUAL | RTI_VALUES), Item("c", RTI_FILL)},
              {Item("x", 0)}, &view);
  const SIZE need = t.FitItemsToSize(SIZE{300, 50});
  EXPECT_EQ(75, t.GetColumn(0)->size);
  EXPECT_EQ(100, t.GetColumn(1)->size);
  EXPECT_EQ(125, t.GetColumn(2)->size);
  EXPECT_EQ(300, need.cx);
  t.FitItemsToSize(SIZE{100, 50});
  EXPECT_EQ(100 - 25 - 33, t.GetColumn(2)->size);
}

TEST_F(TableTest, ValuesDrawInTheirMarkersColourWithSignArrowAndPlaceholderRules) {
  CDrawRTable t(CRect(0, 0, 300, 200));
  std::vector<RTableItem> rows = {Item("K", RTI_VALUES | RTI_KEEP_SIGN | RTI_EQUAL),
                                  Item("D", RTI_VALUES | RTI_EQUAL),
                                  Item("M", RTI_VALUES | RTI_MARK | RTI_EQUAL),
                                  Item("A", RTI_VALUES | RTI_ARROW | RTI_KEEP_SIGN | RTI_EQUAL),
                                  Item("N", RTI_EQUAL),
                                  Item("B", RTI_VALUES | RTI_ARROW | RTI_EQUAL)};
  t.InitTable(RTS_LABELS, 1, 0, 1, TestFont(), PS_SOLID, 1, 1, nullptr, nullptr, {Item("12345", 0x0300)}, rows, &view);
  t.SetUsedRowCount(6);
  CRect whole(0, 0, 300, 200);
  t.SetRect(&whole, &view);
  t.SetCellText(0, 0, "-0.52", nullptr);
  t.SetCellText(0, 1, "+0.52", nullptr);
  t.SetCellText(0, 2, "", nullptr);  // the placeholder, without a mark
  t.SetCellText(0, 3, " 7.00", nullptr);
  t.SetCellText(0, 4, "+9.99", nullptr);  // an item without values stays blank
  t.SetCellText(0, 5, "+1.00", nullptr);

  paintertest::Canvas canvas(300, 200);
  canvas.Clear(0);
  t.Draw(&canvas.cdc, 0);
  canvas.Snapshot("panels-table-markers");
  const uint32_t rise = Pixel(*PanelColour(PCOL_RISE));
  const uint32_t fall = Pixel(*PanelColour(PCOL_FALL));
  const uint32_t level = Pixel(*PanelColour(PCOL_LEVEL));
  CRect rc[6];
  for (int i = 0; i < 6; ++i) t.GetCellRect(0, i, &rc[i]);
  EXPECT_GT(CountPixels(canvas, rc[0], fall), 0);
  EXPECT_GT(CountPixels(canvas, rc[1], rise), 0);
  // The kept minus is wider than the same digits without it.
  CString shown0;
  t.GetCellText(0, &shown0);
  EXPECT_EQ(CString("-0.52"), shown0);
  // The placeholder in the level colour, no mark left of it.
  EXPECT_GT(CountPixels(canvas, rc[2], level), 0);
  t.GetCellText(2, &shown0);
  EXPECT_EQ(CString(PLACEHOLDER_TEXT), shown0);
  EXPECT_EQ(0, CountPixels(canvas, CRect(rc[2].left - 12, rc[2].top, rc[2].left, rc[2].bottom), level));
  // A shown text that begins with a blank gets no arrow right of it; a rise gets its own.
  EXPECT_EQ(0, CountPixels(canvas, CRect(rc[3].right - 8, rc[3].top, rc[3].right + 14, rc[3].bottom), level));
  EXPECT_GT(CountPixels(canvas, CRect(rc[5].right - 8, rc[5].top, rc[5].right + 14, rc[5].bottom), rise), 0);
  EXPECT_EQ(0, CountPixels(canvas, rc[4], rise));
}

TEST_F(TableTest, HoverFrameShowsWhileACellIsHitAndGoesWithOneRepaint) {
  CDrawRTable t(CRect(0, 0, 300, 200));
  MakeLabelTable(t);
  t.SetOwner(&view);
  t.SetCellText(0, 0, "+12.34", nullptr);
  CRect cell;
  t.GetCellRect(0, 0, &cell);
  RTableItem* pItem = nullptr;
  CString text;
  // The hit cell's index + 1, its text with it.
  const int hit = t.HitTestCell(cell.right - 3, cell.CenterPoint().y, &view, &pItem, &text);
  ASSERT_EQ(1, hit);
  EXPECT_EQ(CString("+12.34"), text);
  EXPECT_EQ(-1, t.HitTestCell(cell.left + 1, cell.top + 1, &view, nullptr, nullptr));

  POINT device{cell.right - 3, cell.CenterPoint().y};
  view.LPtoDP(&device);
  EXPECT_EQ(1, t.OnMouseMove(0, device.x, device.y, 0));
  EXPECT_EQ(0, t.GetHoverCell());
  paintertest::Canvas canvas(300, 200);
  canvas.Clear(0);
  t.Draw(&canvas.cdc, 0);
  const uint32_t blue = 0x0000FF;
  EXPECT_GT(CountPixels(canvas, CRect(cell.left, cell.top, cell.right + 2, cell.bottom + 2), blue), 0);
  view.redrawn.clear();
  EXPECT_EQ(0, t.OnMouseMove(0, 0, 0, 0));
  EXPECT_EQ(-1, t.GetHoverCell());
  EXPECT_EQ(1u, view.redrawn.size());
  canvas.Clear(0);
  t.Draw(&canvas.cdc, 0);
  EXPECT_EQ(0, CountPixels(canvas, CRect(cell.left, cell.top, cell.right + 2, cell.bottom + 2), blue));
  // In history mode the mouse is not followed.
  t.AddStyle(RTS_HISTORY);
  EXPECT_EQ(0, t.OnMouseMove(0, device.x, device.y, 0));
}

TEST_F(TableTest, SelectionFollowsClicksKeysAndTheWheel) {
  CDrawRTable t(CRect(0, 0, 300, 2000));
  MakeLabelTable(t, 0x0A00, RTS_LABELS | RTS_SELECTABLE);
  for (int r = 0; r < 15; ++r) t.SetCellText(0, r, "+1.00", nullptr);
  CRect cell;
  t.GetCellRect(0, 3, &cell);
  EXPECT_EQ(4, t.HitTest(cell.right - 2, cell.CenterPoint().y, &view, 0, 0));
  EXPECT_EQ(CPoint(0, 3), t.GetMarkedCell());
  // The red frame of the selection.
  paintertest::Canvas canvas(300, 2000);
  canvas.Clear(0);
  t.Draw(&canvas.cdc, 0);
  EXPECT_GT(CountPixels(canvas, CRect(cell.left - 20, cell.top - 2, cell.right + 2, cell.bottom + 3), 0xFF0000), 0);

  struct Case {
    UINT key;
    int from;
    int moved;  // 0: no move
    int to;
  } cases[] = {
      {VK_UP, 0, 0, 0},      // the first row stays
      {VK_UP, 3, 1, 2},
      {VK_RIGHT, 2, 1, 10},  // to the next group
      {VK_RIGHT, 9, 1, 1},   // past the used rows: wraps into the first group
      {VK_LEFT, 10, 1, 2},
      {VK_LEFT, 2, 0, 2},
      {VK_DOWN, 2, 0, 2},    // every used row fits: Down does nothing
      {VK_RETURN, 2, 0, 2},
  };
  for (const Case& c : cases) {
    t.SetMarkedCell(0, c.from);
    t.SetFirstVisibleCell(&view, 0, 0);
    EXPECT_EQ(c.moved, t.OnKeyDown(c.key, 1, 0, &view)) << c.key << " from " << c.from;
    EXPECT_EQ(c.to, t.GetMarkedCell().y) << c.key << " from " << c.from;
  }
  // +240 is two Up keys; a smaller turn does nothing.
  t.SetMarkedCell(0, 5);
  EXPECT_EQ(1, t.OnMouseWheel(0, 240, 5, 5));
  EXPECT_EQ(3, t.GetMarkedCell().y);
  t.OnMouseWheel(0, 100, 5, 5);
  EXPECT_EQ(3, t.GetMarkedCell().y);
  EXPECT_EQ(0, t.OnMouseWheel(0, 240, 5000, 5));
}

TEST_F(TableTest, DownScrollsOnlyWhenTheRowsDoNotFit) {
  // A list table three rows high holding ten rows.
  CDrawRTable t(CRect(0, 0, 100, 10));
  t.InitTable(RTS_SELECTABLE, 1, 1, 1, TestFont(), PS_SOLID, 0, 0, nullptr, nullptr, {Item("A", 0x0300)},
              {Item("x", 0)}, &view);
  const int size = t.GetRow(0)->size;
  CRect three(0, 0, 100, 3 * size - 10);
  t.SetRect(&three, &view);
  ASSERT_EQ(3, t.GetRowsPerGroup());
  t.AddRows(7);
  t.SetUsedRowCount(10);
  t.SetMarkedCell(0, 0);
  EXPECT_EQ(1, t.OnKeyDown(VK_DOWN, 1, 0, &view));
  EXPECT_EQ(1, t.GetMarkedCell().y);
  EXPECT_EQ(CPoint(0, 1), t.GetFirstVisibleCell());
  t.SetMarkedCell(0, 9);
  EXPECT_EQ(0, t.OnKeyDown(VK_DOWN, 1, 0, &view));  // the last used row
}

TEST_F(TableTest, ClickOutsideTheFirstColumnSelectsNothing) {
  CDrawRTable t(CRect(0, 0, 300, 200));
  t.InitTable(RTS_SELECTABLE | RTS_TITLE, 2, 1, 1, TestFont(), PS_SOLID, 0, 0, nullptr, nullptr,
              {Item("Name", 0x0200), Item("Value", 0x0200)}, {Item("x", 0)}, &view);
  t.SetUsedRowCount(2);
  t.SetCellText(0, 0, " A", nullptr);
  t.SetCellText(1, 0, " 123", nullptr);
  t.SetMarkedCell(-1, -1);
  CRect second;
  t.GetCellRect(1, 0, &second);
  EXPECT_EQ(0, t.HitTest(second.right - 2, second.CenterPoint().y, &view, 0, 0));
  EXPECT_EQ(CPoint(-1, -1), t.GetMarkedCell());
}

TEST_F(TableTest, MouseActionHandsAnOrderHintAndTheTableAsksForItsQuote) {
  CDrawRTable t(CRect(0, 0, 300, 400));
  MakeLabelTable(t);
  t.SetOwner(&view);
  StockRecord s = panestest::Stock(0x1101, "600000", "PF");
  s.m_lPrevClose = 1234;
  t.SetStockList(&s, 1, &view);
  t.SetCellText(0, 2, "-10.50", nullptr);
  CRect cell;
  t.GetCellRect(0, 2, &cell);
  const CPoint at(cell.right - 2, cell.CenterPoint().y);
  // The context menu's point is kept for the actions of its entries.
  ASSERT_EQ(1, t.PrepareContextMenu(nullptr, at.x, at.y, 0, 0));
  ASSERT_EQ(1, t.OnLButtonDblClk(3, 0, 0, 0));
  ASSERT_EQ(std::vector<UINT>{ID_PANEL_ORDER_HINT}, view.provider.commands);
  const Bytes& h = view.provider.hint;
  ASSERT_EQ(61u, h.size());
  EXPECT_EQ(1, h[0]);
  EXPECT_EQ(0, h[1] | h[2] | h[3] | h[4]);  // the zero slot of the record's pointer
  EXPECT_EQ(0, std::memcmp(h.data() + 5, &s.m_Key, 8));
  EXPECT_EQ(0, std::memcmp(h.data() + 13, "PF", 2));
  INT32 prev;
  std::memcpy(&prev, h.data() + 45, 4);
  EXPECT_EQ(1234, prev);
  float price;
  std::memcpy(&price, h.data() + 53, 4);
  EXPECT_FLOAT_EQ(10.5f, price);
  EXPECT_EQ(0, h[57] | h[58] | h[59] | h[60]);
  // Without a hit cell nothing is handed on.
  EXPECT_EQ(0, t.OnLButtonDblClk(1, 0, 0, 0));

  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT count = 0;
  ASSERT_EQ(1, t.BuildRequest(&packets, 0x5A, &count, &lengths, &stocks, 0, 0));
  ASSERT_EQ(1, packets.GetSize());
  ASSERT_EQ(28, lengths[0]);
  const BYTE* p = (const BYTE*)packets[0];
  const BYTE expected[8] = {0x01, 0x02, 0x5A, 0x00};
  EXPECT_EQ(0, std::memcmp(p, expected, 4));
  INT32 requester;
  std::memcpy(&requester, p + 4, 4);
  EXPECT_EQ((INT32)t.GetId(), requester);
  EXPECT_EQ(0, std::memcmp(p + 8, &s.m_Key, 8));
  EXPECT_EQ(1, p[16]);
  EXPECT_EQ(0, p[17] | p[18] | p[19]);
  EXPECT_EQ(0, std::memcmp(p + 20, &s.m_Key, 8));
  FreeRequestPacket(packets[0]);
  // Without a security there is no request.
  CDrawRTable empty;
  EXPECT_EQ(0, empty.BuildRequest(&packets, 1, &count, &lengths, &stocks, 0, 0));
}

TEST_F(TableTest, BasicInformationTableAttachesOnceAndNeedsAView) {
  CDrawRBasicInfo info;
  EXPECT_EQ(0, info.AttachToView(nullptr, 1));
  EXPECT_EQ(nullptr, info.GetOwnerView());
  EXPECT_EQ(1, info.AttachToView(&view, 0));
  EXPECT_EQ(1, info.AttachToView(&view, 1));
  EXPECT_EQ(1u, view.Objects().size());
  EXPECT_EQ(&view, info.GetOwnerView());
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CDrawRBasicInfo)->CreateObject());
  EXPECT_TRUE(dynamic_cast<CDrawRBasicInfo*>(made.get()));
  view.RemoveAllObjects();
}

}  // namespace
