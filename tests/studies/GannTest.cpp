// The Gann square and hexagon and the Gann analysis page: numbering, cell prices and tips,
// the font that makes the cells show numbers, the hexagon's rings, highlight, marks and
// angles, zoom and pan, the rebuild after a resize, pictures at a fixed size, and the page's
// choice of tool, start price, keys, name and parameter dialog.
#include <gtest/gtest.h>

#include <string>

#include "controls/dialogs/TipDialogText.h"
#include "chartlib/data/DataProvider.h"
#include "studies/CutGannAnalysis.h"
#include "studies/GannTools.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/core/Installation.h"

namespace {

const CRect kToolRect(0, 0, 360, 380);  // a 360 by 360 drawing area under the title strip

// COLORREF holds red in the low byte, while the canvas pixels are compared with red in the high
// one, so the outer bytes change places: 0x0000C8 becomes 0xC80000.
uint32_t Px(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

int CountIn(const panestest::Canvas& canvas, const CRect& rc, uint32_t pixel) {
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) n += canvas.At(x, y) == pixel;
  return n;
}

// A page that records the requests asked of it.
class RequestPage : public CKPDrawObj {
 public:
  int BuildRequest(CPtrArray*, int nSequence, SHORT* pCount, CWordArray*, CPtrArray*, int, LPARAM) override {
    sequences.push_back(nSequence);
    if (pCount) *pCount = 0;
    return 0;
  }
  std::vector<int> sequences;
};

// Stands in for the view that owns the tools. A test sets linked, confirm and edit beforehand and
// reads the recorded lists and tipText afterwards.
class GannView : public panestest::RecordingView {
 public:
  CViewObject* GetLinkedMainView() override { return linked; }
  int PassStockToLinkedView(const StockRecord* pRecord) override {
    passed.push_back(pRecord);
    return 1;
  }
  LRESULT ExecutePanelCommand(int nCommand, void* pData) override {
    actions.push_back(nCommand);
    // The cast relies on command 30010 carrying a TipDialogText. The text is copied, so it can be
    // read after the call.
    if (nCommand == 30010) tipText = static_cast<TipDialogText*>(pData)->strMessage.GetString();
    return 1;
  }
  CViewObject* linked = nullptr;
  std::vector<const StockRecord*> passed;
  std::vector<int> actions;
  std::string tipText;
  // Plays the user's part in the dialog: with edit on, a square's grid becomes 11 in the caller's
  // own struct. The return value is the answer, 1 for confirmed and 0 for cancelled.
  int OpenGannParamDialog(int nCode, void* pParams) override {
    codes.push_back(nCode);
    if (nCode == GANN_PARAMS_SQUARE && edit) static_cast<GannSquareParams*>(pParams)->gridSize = 11;
    return confirm;
  }
  std::vector<int> codes;
  int confirm = 1;
  bool edit = true;
};

// The default grid is 9 by 9 with 1 in the centre cell (4,4), and rows count downwards. Each ring
// begins right of the one before it and goes up, left, down and right again. Ring k ends at its
// bottom-right corner with (2k+1) squared: 9 at (5,5), 81 at (8,8).
TEST(GannSquareTest, SpiralAndColumnNumbering) {
  CDrawGannSquare square;
  panestest::Canvas canvas(360, 380);
  square.DrawIn(&canvas.cdc, kToolRect);
  struct Cell {
    int x, y, number;
  } spiral[] = {{4, 4, 1}, {5, 4, 2}, {5, 3, 3}, {4, 3, 4}, {3, 3, 5}, {3, 5, 7}, {5, 5, 9}, {6, 5, 10},
                {8, 8, 81}, {0, 0, 65}};
  for (const Cell& c : spiral) EXPECT_EQ(c.number, square.GetNumberAt(c.x, c.y)) << c.x << "," << c.y;
  EXPECT_EQ(81, square.GetCellCount());

  GannSquareParams p = square.GetParams();
  // Arrangement 1 fills columns from the bottom up, left to right: number = 9x + (8 - y) + 1, so
  // (1,8) holds 10.
  p.arrangement = 1;
  ASSERT_EQ(1, square.SetParams(p));
  EXPECT_FALSE(square.IsLayoutValid());
  square.DrawIn(&canvas.cdc, kToolRect);
  EXPECT_EQ(1, square.GetNumberAt(0, 8));
  EXPECT_EQ(9, square.GetNumberAt(0, 0));
  EXPECT_EQ(10, square.GetNumberAt(1, 8));
  EXPECT_EQ(81, square.GetNumberAt(8, 0));
}

TEST(GannSquareTest, CellPricesAndTheTip) {
  CDrawGannSquare square;
  square.SetStartPrice(10.0f, 2);
  GannSquareParams p = square.GetParams();
  // Direction 1 counts prices down. Cell n is worth start - (n - 1) * step, so cell 5 is 10 - 4 *
  // 0.1 = 9.6, 4 percent below the start.
  p.direction = 1;
  p.step = 0.1;
  square.SetParams(p);
  panestest::Canvas canvas(360, 380);
  square.DrawIn(&canvas.cdc, kToolRect);
  const GannSquareCell* five = square.GetCell(5);
  ASSERT_NE(nullptr, five);
  EXPECT_STREQ("9.600", five->price);
  EXPECT_FLOAT_EQ(1.44f, five->degrees);
  EXPECT_NEAR(-4.0, five->percent, 1e-4);
  // Cell 5 is the top-left one of the first ring: column 3, row 3, 40 pixels a cell.
  EXPECT_EQ(CRect(122, 142, 160, 180), CRect(five->rect));
  TipDialogText tip;
  ASSERT_EQ(1, square.GetTipText(&tip, POINT{140, 160}));
  EXPECT_EQ(std::string("\xBD\xAD\xB6\xF7\xB9\xA4\xBE\xDF"), tip.strKey.GetString());
  // The literals are split where a digit follows an escape, because C++ takes as many hex digits
  // after \x as it finds: \xBA followed directly by 5 would be one escape.
  EXPECT_EQ(std::string("\xB1\xE0\xBA\xC5\xA3\xBA"
                        "5\r\n\xCA\xFD\xBE\xDD\xA3\xBA"
                        "9.600\r\n\xB6\xC8\xCA\xFD\xA3\xBA"
                        "1.44\r\n\xB0\xD9\xB7\xD6\xB1\xC8\xA3\xBA-4.00%"),
            tip.strMessage.GetString());
  EXPECT_EQ(0, square.GetTipText(&tip, POINT{10, 10})) << "the title strip has no cell";

  // A start price of 0 takes its percents against 1.0.
  square.SetStartPrice(0.0f, 2);
  // The drawing size stays the same, so the layout is dropped explicitly before the draw. Cell 5
  // is now worth -0.4, and (-0.4 - 1.0) / 1.0 gives -140 percent.
  square.InvalidateLayout();
  square.DrawIn(&canvas.cdc, kToolRect);
  EXPECT_NEAR(-140.0, square.GetCell(5)->percent, 1e-4);
}

TEST(GannSquareTest, TooWidePricesShowNumbers) {
  CDrawGannSquare square;
  square.SetStartPrice(1234567.0f, 3);
  GannSquareParams p = square.GetParams();
  p.gridSize = 25;
  p.step = 1000;
  square.SetParams(p);
  panestest::Canvas canvas(360, 380);
  square.DrawIn(&canvas.cdc, kToolRect);
  // The flag belongs to the class, not to one square. Drawing a square updates it and the titles
  // read it, so a test that depends on it must draw first.
  EXPECT_EQ(0, CDrawGannSquare::PriceFits());
  EXPECT_NE(-1, square.GetTitleText().Find("\xCF\xD4\xCA\xBE\xB1\xE0\xBA\xC5"));  // 显示编号
  // Every square follows the shared flag until one fits again.
  CDrawGannSquare other;
  EXPECT_NE(-1, other.GetTitleText().Find("\xCF\xD4\xCA\xBE\xB1\xE0\xBA\xC5"));
  other.SetStartPrice(1.0f, 2);
  panestest::Canvas large(720, 740);
  other.DrawIn(&large.cdc, CRect(0, 0, 720, 740));
  EXPECT_EQ(1, CDrawGannSquare::PriceFits());
  EXPECT_NE(-1, other.GetTitleText().Find("\xCF\xD4\xCA\xBE\xBC\xDB\xB8\xF1"));  // 显示价格
  // A grid the number table cannot hold is refused.
  p.gridSize = 27;
  EXPECT_EQ(0, square.SetParams(p));
  EXPECT_EQ(25, square.GetGridSize());
}

TEST(GannSquareTest, SelectionZoomPanAndResize) {
  GannView view;
  CDrawGannSquare square;
  square.SetOwner(&view);
  panestest::Canvas canvas(360, 380);
  square.DrawIn(&canvas.cdc, kToolRect);
  // The centre cell and the cell right of it, chosen by a click.
  EXPECT_EQ(Px(0x0000C8), canvas.At(165, 185));
  EXPECT_EQ(Px(0xC8C800), canvas.At(205, 185)) << "the centre row";
  EXPECT_EQ(Px(0xC80000), canvas.At(125, 145)) << "the diagonal";
  square.ClickAt(220, 200);
  EXPECT_EQ(2, square.GetSelectedNumber());
  square.DrawIn(&canvas.cdc, kToolRect);
  EXPECT_EQ(Px(0xFF64C8), canvas.At(205, 185));
  canvas.Snapshot("gann-square");

  // Zoom starts at 10, moves by 1 a call and is held between 5 and 20. Unlimited, 15 steps up
  // would give 25.
  for (int i = 0; i < 15; ++i) square.Zoom(TRUE);
  EXPECT_EQ(20, square.GetZoomLevel());
  for (int i = 0; i < 30; ++i) square.Zoom(FALSE);
  EXPECT_EQ(5, square.GetZoomLevel());
  // The last two arguments are resets: the fourth puts the zoom back to 10, the third clears the
  // pan. With both off, offsets add up: 3 + 2 = 5.
  square.Move(0, 0, FALSE, TRUE);
  EXPECT_EQ(10, square.GetZoomLevel());
  square.Move(3, -4, FALSE, FALSE);
  square.Move(2, 0, FALSE, FALSE);
  EXPECT_EQ(5, square.GetPan().x);
  EXPECT_EQ(-4, square.GetPan().y);
  square.Move(0, 0, TRUE, FALSE);
  EXPECT_EQ(0, square.GetPan().x);
  EXPECT_EQ(0, square.GetPan().y);

  // A resized window lays the cells out again.
  const CRect before(square.GetCell(1)->rect);
  square.DrawIn(&canvas.cdc, CRect(0, 0, 180, 200));
  // At zoom 10 a cell takes (200 - 20) / 9 = 20 pixels, and its rectangle starts 2 pixels in,
  // which leaves 18.
  const CRect after(square.GetCell(1)->rect);
  EXPECT_NE(before, after);
  EXPECT_EQ(18, after.Width()) << "20-pixel cells";
}

TEST(GannSquareTest, DragPansAndDoubleClicksOpenTheParameters) {
  GannView view;
  CDrawGannSquare square;
  square.SetOwner(&view);
  panestest::Canvas canvas(360, 380);
  square.DrawIn(&canvas.cdc, kToolRect);
  // The press fixes the starting point, and a move with the button down pans by the distance: 110
  // - 100 = 10, 95 - 100 = -5. After the release, moves return 0.
  EXPECT_EQ(1, square.OnLButtonDown(MK_LBUTTON, 100, 100, 0));
  EXPECT_EQ(1, square.OnMouseMove(MK_LBUTTON, 110, 95, 0));
  EXPECT_EQ(10, square.GetPan().x);
  EXPECT_EQ(-5, square.GetPan().y);
  square.OnLButtonUp(0, 110, 95, 0);
  EXPECT_EQ(0, square.OnMouseMove(0, 200, 200, 0));
  EXPECT_EQ(10, square.GetPan().x);

  square.OnLButtonDblClk(0, 50, 10, 0);  // the title strip
  ASSERT_EQ(std::vector<int>{GANN_PARAMS_SQUARE}, view.codes);
  EXPECT_EQ(11, square.GetGridSize());
  EXPECT_FALSE(square.IsLayoutValid());
  view.confirm = 0;
  EXPECT_EQ(0, square.ShowParamDialog());
}

// Ring r has 6 sides of r + 1 points and starts at 3r(r + 1) + 1. Ring 5 thus runs from 91 to 126
// and ring 15 from 721 to 816, the numbers checked without labels.
TEST(GannHexagonTest, RingsHighlightAndLabels) {
  CDrawGannHexagon hexagon;
  GannHexagonParams p = hexagon.GetParams();
  p.startPrice = 12.34;
  // The highlighted number comes from start price times coefficient, brought to a whole number:
  // 12.34 * 10 gives 123.
  p.coefficient = 10;
  p.startDate = 20240321;
  hexagon.SetParams(p);
  panestest::Canvas canvas(360, 380);
  hexagon.DrawIn(&canvas.cdc, kToolRect);
  EXPECT_EQ(180, hexagon.GetRadius());
  EXPECT_EQ(1, hexagon.GetSide(0, 0).points[0].number);
  EXPECT_EQ(91, hexagon.GetSide(5, 0).points[0].number);
  EXPECT_EQ(816, hexagon.GetSide(15, 5).points[15].number);
  const GannHexPoint* start = hexagon.FindNumber(123);
  ASSERT_NE(nullptr, start);
  EXPECT_TRUE(start->flags & CDrawGannHexagon::HIGHLIGHT);
  EXPECT_GT(CountIn(canvas, start->label, Px(0x0000FF)), 0) << "123 in red";
  for (int n : {1, 7, 91, 126}) EXPECT_EQ(0, CountIn(canvas, hexagon.FindNumber(n)->label, Px(0x0000FF))) << n;
  for (int n : {721, 760, 816}) EXPECT_TRUE(CRect(hexagon.FindNumber(n)->label).IsRectEmpty()) << n;
  // The first direction line lies on the 0-degree spoke, 2 pixels wide.
  const POINT o = hexagon.GetOrigin();
  // The strip covers 130 * 2 = 260 pixels. Asking for more than 60 leaves room for whatever is
  // drawn over the line.
  EXPECT_GT(CountIn(canvas, CRect(o.x + 20, o.y - 1, o.x + 150, o.y + 1), Px(0xA2741E)), 60);
  canvas.Snapshot("gann-hexagon");
}

TEST(GannHexagonTest, ClicksMarkAndUnmark) {
  GannView view;
  CDrawGannHexagon hexagon;
  hexagon.SetOwner(&view);
  panestest::Canvas canvas(360, 380);
  hexagon.DrawIn(&canvas.cdc, kToolRect);
  const GannHexPoint* eight = hexagon.FindNumber(8);
  const CPoint at = CRect(eight->label).CenterPoint();
  const int marks[] = {1, 2, 0};
  // Clicks on one point step its mark from 0 to 1, 2 and back to 0. The mark is read from the low
  // four bits of flags.
  for (int mark : marks) {
    hexagon.ClickAt(at.x, at.y);
    EXPECT_EQ(mark, eight->flags & 0xF);
  }
  // The marks survive a rebuild.
  hexagon.ClickAt(at.x, at.y);
  // A fourth click has set mark 1 again. The point is then looked up by number, as the rebuild may
  // invalidate the old pointer.
  hexagon.Zoom(TRUE);
  EXPECT_EQ(1, hexagon.FindNumber(8)->flags & 0xF);
}

// The four cases fit 30 degrees a month and 1 a day from 21 March: 1 January is (1 - 3) * 30 + (1
// - 21) = -80. Earlier dates stay negative instead of wrapping to 280.
TEST(GannHexagonTest, AnglesOfDates) {
  const struct {
    int date, angle;
  } cases[] = {{20240321, 0}, {20240621, 90}, {20240101, -80}, {20241221, 270}};
  for (const auto& c : cases) EXPECT_EQ(c.angle, CDrawGannHexagon::AngleOfDate(c.date)) << c.date;
}

// The view and the stock are members, so they outlive the pane that each test builds on its stack
// from their addresses.
class GannPaneTest : public ::testing::Test {
 protected:
  GannView view;
  StockRecord stock = panestest::Stock(0x1101, "600000", "X");
};

TEST_F(GannPaneTest, ChoosesAndReusesTools) {
  stock.m_lPrevClose = 1234;
  CCutGannAnalysis pane(&view, &stock);
  pane.m_Params.selector = 0x1200 | GANN_PARAMS_SQUARE;
  ASSERT_EQ(1, pane.SelectTool(&stock, &view));
  auto* square = dynamic_cast<CDrawGannSquare*>(pane.GetCurrentTool());
  ASSERT_NE(nullptr, square);
  EXPECT_FLOAT_EQ(1.234f, square->GetStartPrice()) << "without a provider the unit is 1000";
  EXPECT_EQ(2, square->GetPriceDecimals());
  EXPECT_EQ(std::string("[\xBD\xAD\xB6\xF7\xD5\xFD\xB7\xBD]"), pane.GetName().GetString());
  square->Zoom(TRUE);

  pane.m_Params.selector = GANN_PARAMS_HEXAGON;
  ASSERT_EQ(1, pane.SelectTool(&stock, &view));
  auto* hexagon = dynamic_cast<CDrawGannHexagon*>(pane.GetCurrentTool());
  ASSERT_NE(nullptr, hexagon);
  // Switching hides the old tool but keeps it as a child. That is why the square comes back below
  // with its zoom of 11 and the child count stays at 2.
  EXPECT_EQ(0, square->IsVisible());
  EXPECT_EQ(26090, pane.ShowContextMenu(&view, 0, 0));

  pane.m_Params.selector = GANN_PARAMS_SQUARE;
  ASSERT_EQ(1, pane.SelectTool(&stock, &view));
  EXPECT_EQ(square, pane.GetCurrentTool());
  EXPECT_EQ(11, square->GetZoomLevel());
  EXPECT_EQ(1, square->IsVisible());
  EXPECT_EQ(0, hexagon->IsVisible());
  EXPECT_EQ(2, pane.GetChildCount());
  EXPECT_EQ(26091, pane.ShowContextMenu(&view, 0, 0));

  EXPECT_EQ(1, pane.OnCommand(30080, 0));
  EXPECT_EQ(11, square->GetGridSize());
}

// Throwaway objects drive the shared id counter past the tools' ids, and the test does not set it
// back. Choosing square, hexagon, square must leave two children, so the third choice made no new
// tool.
TEST_F(GannPaneTest, ToolsMadeAfterManyObjectsAreStillReused) {
  // Beyond id 30075 the tools keep ordinary ids, one of which may be the other tool's.
  while (CKPBase::GetIdCounter() < GANN_HEXAGON_ID + 10) CKPBase().GetId();
  CCutGannAnalysis pane(&view, &stock);
  pane.m_Params.selector = GANN_PARAMS_SQUARE;
  pane.SelectTool(&stock, &view);
  CDrawGannBase* square = pane.GetCurrentTool();
  pane.m_Params.selector = GANN_PARAMS_HEXAGON;
  pane.SelectTool(&stock, &view);
  EXPECT_NE(nullptr, dynamic_cast<CDrawGannHexagon*>(pane.GetCurrentTool()));
  pane.m_Params.selector = GANN_PARAMS_SQUARE;
  pane.SelectTool(&stock, &view);
  EXPECT_EQ(square, pane.GetCurrentTool());
  EXPECT_EQ(2, pane.GetChildCount());
}

TEST_F(GannPaneTest, StartPriceInTheMarketsUnit) {
  RemoveMarketInfo(0x1100);
  auto* market = new MarketInfo(0x1100);
  market->m_nSubTypeCount = 1;
  market->m_SubTypes[0].m_wType = 0x1101;
  market->m_SubTypes[0].m_nPriceUnit = 100;
  market->m_SubTypes[0].m_nDecimals = 2;
  AddMarketInfo(market);
  CDataProvider provider;
  view.SetDataProvider(&provider);
  stock.m_lPrevClose = 1234;
  CCutGannAnalysis pane(&view, &stock);
  pane.m_Params.selector = GANN_PARAMS_HEXAGON;
  ASSERT_EQ(1, pane.SelectTool(&stock, &view));
  // With a provider set, the price unit of the stock's own type, 0x1101, divides the previous
  // close: 1234 / 100 = 12.34.
  EXPECT_FLOAT_EQ(12.34f, pane.GetCurrentTool()->GetStartPrice());
  EXPECT_EQ(2, pane.GetCurrentTool()->GetPriceDecimals());
  // The provider is a local and dies before the fixture's view, so the view must let go of it. The
  // market entry outlives the test unless removed.
  view.SetDataProvider(nullptr);
  RemoveMarketInfo(0x1100);
}

TEST_F(GannPaneTest, KeysZoomAndPanAndLeaveTheRestToTheView) {
  CCutGannAnalysis pane(&view, &stock);
  EXPECT_EQ(0, pane.OnKeyDown(VK_PRIOR, 1, 0)) << "no tool yet";
  pane.m_Params.selector = GANN_PARAMS_SQUARE;
  pane.SelectTool(&stock, &view);
  CDrawGannBase* tool = pane.GetCurrentTool();
  // Codes 33 to 40 are Page Up, Page Down, End, Home and the four arrows. End follows both zoom
  // keys and the arrows cancel in pairs, so later checks start at zoom 10 without pan.
  for (UINT key = 33; key <= 40; ++key) EXPECT_EQ(1, pane.OnKeyDown(key, 1, 0)) << key;
  for (UINT key : {(UINT)VK_F5, (UINT)VK_ESCAPE, (UINT)'A', (UINT)VK_F10}) EXPECT_EQ(0, pane.OnKeyDown(key, 1, 0)) << key;
  pane.OnKeyDown(VK_NEXT, 1, 0);
  pane.OnKeyDown(VK_NEXT, 1, 0);
  EXPECT_EQ(12, tool->GetZoomLevel());
  pane.OnKeyDown(VK_END, 1, 0);
  EXPECT_EQ(10, tool->GetZoomLevel());
  pane.OnKeyDown(VK_RIGHT, 1, 0);
  pane.OnKeyDown(VK_DOWN, 1, 0);
  EXPECT_EQ(2, tool->GetPan().x);
  EXPECT_EQ(2, tool->GetPan().y);
  pane.OnKeyDown(VK_HOME, 1, 0);
  EXPECT_EQ(0, tool->GetPan().x);
}

TEST_F(GannPaneTest, UnknownToolsAndFailedAllocationsAreLogged) {
  CCutGannAnalysis pane(&view, &stock);
  pane.m_Params.selector = 0x41;
  EXPECT_EQ(0, pane.SelectTool(&stock, &view));
  EXPECT_EQ(nullptr, pane.GetCurrentTool());
  EXPECT_EQ(-1, pane.ShowContextMenu(&view, 0, 0));
  std::string log = Installation::Read("Setting/runlog.dat");
  EXPECT_NE(std::string::npos, log.find("CutGannAnalysis"));
  // This check must come before the forced failure below, which puts the same text in the log. An
  // unknown selector is logged without it.
  EXPECT_EQ(std::string::npos, log.find("\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xB4\xED\xCE\xF3"));
  pane.m_Params.selector = GANN_PARAMS_HEXAGON;
  // The counter is static and one failed allocation uses it up. A value left over would reach
  // later tests.
  CCutGannAnalysis::s_nFailAllocations = 1;
  EXPECT_EQ(0, pane.SelectTool(&stock, &view));
  log = Installation::Read("Setting/runlog.dat");
  EXPECT_NE(std::string::npos, log.find("\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xB4\xED\xCE\xF3"));
  EXPECT_EQ(1, pane.SelectTool(&stock, &view)) << "the next attempt succeeds";
}

TEST_F(GannPaneTest, TipsRequestsAndSecuritiesGoThroughTheViews) {
  CCutGannAnalysis pane(&view, &stock);
  pane.m_Params.selector = GANN_PARAMS_SQUARE;
  pane.SelectTool(&stock, &view);
  pane.SetRect(&kToolRect, nullptr);
  panestest::Canvas canvas(360, 380);
  // The tip looks up cells that a draw has laid out, so the tool is drawn first.
  pane.GetCurrentTool()->Draw(&canvas.cdc, 0);
  ASSERT_EQ(1, pane.ShowTip(POINT{180, 200}));
  EXPECT_EQ(std::vector<int>{30010}, view.actions);
  EXPECT_EQ(0u, view.tipText.find("\xB1\xE0\xBA\xC5\xA3\xBA" "1\r\n")) << "the centre cell";
  EXPECT_EQ(0, pane.ShowTip(POINT{10, 10}));

  // The page asks for what its linked main view shows.
  panestest::RecordingView main;
  RequestPage page;
  main.SetCurrentPage(&page);
  pane.RequestData();
  EXPECT_TRUE(page.sequences.empty()) << "no linked view yet";
  view.linked = &main;
  pane.RequestData();
  EXPECT_EQ(1u, page.sequences.size());
  // The page was declared after main and is destroyed first, so main must drop its pointer here.
  main.SetCurrentPage(nullptr);

  StockRecord other = panestest::Stock(0x1101, "600001", "Y");
  pane.ChangeStock(&other);
  ASSERT_EQ(1u, view.passed.size());
  EXPECT_EQ(&other, view.passed[0]);
}

}  // namespace
