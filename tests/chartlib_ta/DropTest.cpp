// Dropping chosen items on the technical-analysis page and dragging its figures.
#include "formula/DragData.h"
#include "TaTestUtil.h"

using namespace panestest;
using tatest::TechPage;

namespace {

DragData Formula(const char* text) {
  DragData d;
  d.SetText(text);
  return d;
}

TEST(DropTest, DropZonesAndFiguresUnderThePoint) {
  TechPage t({"VOL", "MACD"});
  const struct {
    POINT point;
    int target;
  } cases[] = {
      {{10, 5}, MOVE_TO_FIRST},  // top of the first group
      {{10, 19}, MOVE_TO_FIRST},
      {{10, 20}, (int)t.page->GetFigure(0)->GetId()},
      {{10, 150}, (int)t.page->GetFigure(1)->GetId()},
      {{10, 275}, (int)t.page->GetFigure(2)->GetId()},
      {{10, 276}, MOVE_TO_LAST},  // bottom of the page
      {{500, 50}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.target, t.page->FindDropTarget(c.point)) << c.point.x << "," << c.point.y;
}

TEST(DropTest, DraggedFigureMovesWhereReleasedAndEscCancels) {
  TechPage t({"VOL", "MACD"});
  CDrawTechKLine* vol = t.page->GetFigure(1);
  HWND hWnd = t.view.GetSafeHwnd();
  ::PostMessage(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 150));
  ::PostMessage(hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  ::PostMessage(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
  EXPECT_EQ(0, t.page->DragFigure(vol));
  EXPECT_EQ(nullptr, ::GetCapture());
  EXPECT_EQ(t.page->GetMainFigure(), t.page->GetGroup(0)->FirstMember());
  Drain();
  ::PostMessage(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 150));
  ::PostMessage(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
  EXPECT_EQ(1, t.page->DragFigure(vol));
  EXPECT_EQ(nullptr, ::GetCapture());
  EXPECT_EQ(vol, t.page->GetGroup(0)->FirstMember());
}

TEST(DropTest, FormulasGoToTheFigureThereOrANewOne) {
  TechPage t({"VOL", "MIKE"});
  // The name ends at its first blank; Ctrl always makes a new figure.
  DragData kdj = Formula("KDJ random");
  EXPECT_EQ(1, t.page->ApplyDragData(DROP_FORMULA, &kdj, nullptr, POINT{10, 150}, TRUE));
  EXPECT_EQ((std::vector<CString>{"KLINE", "VOL", "MIKE", "KDJ"}), t.Names());
  EXPECT_TRUE(t.view.Holds(t.page->GetFigure(3)));
  // Replacing keeps the place, the group and the splitters.
  const int splitters = t.page->GetSplitterCount();
  DragData rsi = Formula("RSI");
  EXPECT_EQ(1, t.page->ApplyDragData(DROP_FORMULA_REPLACE, &rsi, &t.view, POINT{10, 150}, FALSE));
  EXPECT_EQ((std::vector<CString>{"KLINE", "RSI", "MIKE", "KDJ"}), t.Names());
  EXPECT_EQ(t.page->GetFigure(1), t.page->GetGroup(1)->FirstMember());
  EXPECT_EQ(splitters, t.page->GetSplitterCount());
  // Refused: a figure showing MIKE, items of the page's lists from another view, empty names.
  DragData empty = Formula("");
  EXPECT_EQ(0, t.page->ApplyDragData(DROP_FORMULA, &kdj, nullptr, POINT{10, 250}, FALSE));
  EXPECT_EQ(0, t.page->ApplyDragData(DROP_FORMULA_NEW, &kdj, nullptr, POINT{10, 150}, FALSE));
  EXPECT_EQ(0, t.page->ApplyDragData(DROP_FORMULA, &empty, nullptr, POINT{10, 150}, TRUE));
  EXPECT_EQ(4, t.page->GetFigureCount());
}

TEST(DropTest, DroppedSecurityIsOverlaidFromTheOwnViewOnly) {
  AddTradingMarket(0x1100, "600001", "Y");
  TechPage t({});
  t.SetBars({20240304, 20240305});
  t.UsePercentages();
  DragData stock;
  StockKey key;
  key.Set(0x1100, "600001");
  stock.SetData(&key);
  ASSERT_NE(nullptr, FindStockByCode(&key, FALSE));
  EXPECT_EQ(0, t.page->ApplyDragData(DROP_STOCK, &stock, nullptr, POINT{10, 50}, FALSE));
  EXPECT_EQ(1, t.page->GetRecordCount());
  EXPECT_EQ(1, t.page->ApplyDragData(DROP_STOCK, &stock, &t.view, POINT{10, 50}, FALSE));
  ASSERT_EQ(2, t.page->GetRecordCount());
  EXPECT_TRUE(t.page->GetRecord(1)->GetKey() == key);
  EXPECT_TRUE(t.page->GetFigure(1)->HasStyle(FIGSTYLE_OVERLAY));
  EXPECT_EQ("KLINE", t.page->GetFigure(1)->GetIndicator());
}

}  // namespace
