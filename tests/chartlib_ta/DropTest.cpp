// Dropping chosen items on the technical-analysis page and dragging its figures.
#include "chartlib/display/PublicData.h"
#include "core/securities/DragData.h"
#include "formula/values/ExpValue.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "TaTestUtil.h"

using namespace panestest;
using tatest::TechPage;

namespace {

// Wraps a formula name as the text payload a drag carries. An empty string still gives a payload,
// which the refusal case for empty names relies on.
DragData Formula(const char* text) {
  DragData d;
  d.SetText(text);
  return d;
}

TEST(DropTest, DropZonesAndFiguresUnderThePoint) {
  TechPage t({"VOL", "MACD"});
  const struct {
    POINT point;
    // Either one of the MOVE_TO constants, the id of the figure under the point, or -1 for a point
    // outside the page, which is 400 pixels wide.
    int target;
  } cases[] = {
      {{10, 5}, MOVE_TO_FIRST},  // top of the first group
      {{10, 19}, MOVE_TO_FIRST},
      {{10, 20}, (int)t.page->GetFigure(0)->GetId()},
      {t.Mid(1), (int)t.page->GetFigure(1)->GetId()},
      {{10, 275}, (int)t.page->GetFigure(2)->GetId()},
      {{10, 276}, MOVE_TO_LAST},  // bottom of the page
      {{500, 50}, -1},
  };
  // With a page height of 300 the cases pin both edges: y = 19 is still the top zone and y = 20
  // the main figure, y = 275 is the last figure and y = 276 the bottom zone.
  for (const auto& c : cases) EXPECT_EQ(c.target, t.page->FindDropTarget(c.point)) << c.point.x << "," << c.point.y;
}

TEST(DropTest, DraggedFigureMovesWhereReleasedAndEscCancels) {
  TechPage t({"VOL", "MACD"});
  // Held by pointer because the drag changes the figure's place, so an index could name another
  // figure afterwards.
  CDrawTechKLine* vol = t.page->GetFigure(1);
  HWND hWnd = t.view.GetSafeHwnd();
  ::PostMessage(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, t.Mid(1).y));
  ::PostMessage(hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  ::PostMessage(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
  // DragFigure handles the mouse and key messages itself before it returns, so they have to be in
  // the queue before the call. Escape comes ahead of the release here, so the result is 0 and the
  // figure stays.
  EXPECT_EQ(0, t.page->DragFigure(vol));
  EXPECT_EQ(nullptr, ::GetCapture());
  EXPECT_EQ(t.page->GetMainFigure(), t.page->GetGroup(0)->FirstMember());
  // The button release posted after Escape may still be queued. It must be gone before the second
  // drag, which would otherwise read it ahead of its own messages.
  Drain();
  ::PostMessage(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, t.Mid(1).y));
  ::PostMessage(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
  EXPECT_EQ(1, t.page->DragFigure(vol));
  EXPECT_EQ(nullptr, ::GetCapture());
  // The release at y = 5 lies in the top zone, so the figure leaves its own group and becomes the
  // first member of the main one.
  EXPECT_EQ(vol, t.page->GetGroup(0)->FirstMember());
}

TEST(DropTest, FormulasGoToTheFigureThereOrANewOne) {
  TechPage t({"VOL", "MIKE"});
  // The name ends at its first blank; Ctrl always makes a new figure.
  DragData kdj = Formula("KDJ random");
  // Dropped on the VOL pane, but with Ctrl the new figure goes to the end of the list, as index 3,
  // and VOL stays as it is.
  EXPECT_EQ(1, t.page->ApplyDragData(DROP_FORMULA, &kdj, nullptr, t.Mid(1), TRUE));
  EXPECT_EQ((std::vector<CString>{"KLINE", "VOL", "MIKE", "KDJ"}), t.Names());
  EXPECT_TRUE(t.view.Holds(t.page->GetFigure(3)));
  // Replacing keeps the place, the group and the splitters.
  const int splitters = t.page->GetSplitterCount();
  DragData rsi = Formula("RSI");
  EXPECT_EQ(1, t.page->ApplyDragData(DROP_FORMULA_REPLACE, &rsi, &t.view, t.Mid(1), FALSE));
  EXPECT_EQ((std::vector<CString>{"KLINE", "RSI", "MIKE", "KDJ"}), t.Names());
  EXPECT_EQ(t.page->GetFigure(1), t.page->GetGroup(1)->FirstMember());
  EXPECT_EQ(splitters, t.page->GetSplitterCount());
  // Refused: a figure showing MIKE, items of the page's lists from another view, empty names.
  DragData empty = Formula("");
  EXPECT_EQ(0, t.page->ApplyDragData(DROP_FORMULA, &kdj, nullptr, t.Mid(2), FALSE));
  EXPECT_EQ(0, t.page->ApplyDragData(DROP_FORMULA_NEW, &kdj, nullptr, t.Mid(1), FALSE));
  // Ctrl, which would make a new figure for a valid name, does not get an empty one accepted.
  EXPECT_EQ(0, t.page->ApplyDragData(DROP_FORMULA, &empty, nullptr, t.Mid(1), TRUE));
  // Three figures at the start and KDJ make four; neither the replacement nor the refused drops
  // changed the count.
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
  // The security has to be known to the lookup first. Otherwise the refusal below could come from
  // an unknown code instead of from the missing source view.
  ASSERT_NE(nullptr, FindStockByCode(&key, FALSE));
  EXPECT_EQ(0, t.page->ApplyDragData(DROP_STOCK, &stock, nullptr, POINT{10, 50}, FALSE));
  EXPECT_EQ(1, t.page->GetRecordCount());
  // The same payload and point as in the refused drop; the source view is the one difference.
  EXPECT_EQ(1, t.page->ApplyDragData(DROP_STOCK, &stock, &t.view, POINT{10, 50}, FALSE));
  ASSERT_EQ(2, t.page->GetRecordCount());
  EXPECT_TRUE(t.page->GetRecord(1)->GetKey() == key);
  EXPECT_TRUE(t.page->GetFigure(1)->HasStyle(FIGSTYLE_OVERLAY));
  EXPECT_EQ("KLINE", t.page->GetFigure(1)->GetIndicator());
}

// Formulas of the public data's first map for one test.
class FormulaCatalogue {
 public:
  // Uses the map that is already there, or creates one and notes that this object has to delete
  // it.
  FormulaCatalogue() {
    CPublicData* data = GetPublicData();
    if (!data->m_pFormulaMaps[0]) {
      data->m_pFormulaMaps[0] = new CExpressionMap;
      owned = true;
    }
    map = data->m_pFormulaMaps[0];
  }
  // Takes out the added formulas first, while the map still exists. A map created here is then
  // deleted and the shared pointer reset, so that later tests find no dangling map.
  ~FormulaCatalogue() {
    for (const auto& [name, type] : added) map->Remove(name, type);
    if (owned) {
      delete map;
      GetPublicData()->m_pFormulaMaps[0] = nullptr;
    }
  }
  // Use a name and type the map does not hold yet: the destructor removes that key, whoever put it
  // there.
  void Add(const char* name, int type, DWORD style) {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->type = (BYTE)type;
    formula->style = style;
    formula->source = "A:=1;";
    map->SetAt(name, type, new CExpValue(formula));
    added.push_back({name, type});
  }

 private:
  CExpressionMap* map = nullptr;
  // True when the constructor created the map; a map found in place is left standing.
  bool owned = false;
  std::vector<std::pair<CString, int>> added;
};

TEST(DropTest, MainChartFormulasJoinTheMainFigureAndLeaveWhenDroppedAgain) {
  // Declared before the pages, so it is destroyed after them and the formulas stay in the map as
  // long as a page may use them.
  FormulaCatalogue catalogue;
  catalogue.Add("COND", FormulaExplorer, 16);
  catalogue.Add("TRADE", FormulaSystem, 16);
  catalogue.Add("COLOUR", FormulaKColor, 16);
  // ONMAIN and PLAIN share a type and differ in style bit 8, which is what sends an indicator to
  // the main figure. The three formulas above join it through their types, without that bit.
  catalogue.Add("ONMAIN", FormulaTech, 16 | 8);
  catalogue.Add("PLAIN", FormulaTech, 16);
  for (const char* name : {"COND", "TRADE", "COLOUR", "ONMAIN"}) {
    TechPage t({"VOL"});
    DragData formula = Formula(name);
    // Dropped on the volume pane, even with Ctrl: it joins the main figure's group.
    EXPECT_EQ(1, t.page->ApplyDragData(DROP_FORMULA, &formula, nullptr, t.Mid(1), TRUE)) << name;
    ASSERT_EQ(3, t.page->GetFigureCount()) << name;
    // KLINE and VOL make two groups; the third figure adds none because it becomes a member of
    // group 0.
    EXPECT_EQ(2, t.page->GetGroupCount()) << name;
    EXPECT_TRUE(t.page->GetGroup(0)->ContainsMember(t.page->GetFigure(2)->GetId())) << name;
    EXPECT_NE(nullptr, t.page->GetFigure(2)->GetExpression()) << name;
    EXPECT_TRUE(t.view.Holds(t.page->GetFigure(2))) << name;
    // Dropped again it goes, unless the page keeps them.
    EXPECT_EQ(1, t.page->ApplyDragData(DROP_FORMULA, &formula, nullptr, t.Mid(1), FALSE)) << name;
    EXPECT_EQ((std::vector<CString>{"KLINE", "VOL"}), t.Names()) << name;
    // Puts the formula back, since the drop before removed it; the next drop then meets a figure
    // that the page has been told to keep.
    t.page->ApplyDragData(DROP_FORMULA, &formula, nullptr, t.Mid(1), FALSE);
    t.page->SetKeepMainFormulas(TRUE);
    EXPECT_EQ(0, t.page->ApplyDragData(DROP_FORMULA, &formula, nullptr, t.Mid(1), FALSE)) << name;
    EXPECT_EQ(3, t.page->GetFigureCount()) << name;
  }
  // Other indicators get a pane of their own, with the main figure's price axis.
  TechPage t({});
  t.page->OnCommand(28746, 0);  // logarithmic
  DragData plain = Formula("PLAIN");
  EXPECT_EQ(1, t.page->ApplyDragData(DROP_FORMULA, &plain, nullptr, POINT{10, 50}, TRUE));
  EXPECT_EQ(2, t.page->GetGroupCount());
  // 5 is the axis kind the command above gave the main figure, and the new pane takes it over
  // although it has a group of its own.
  EXPECT_EQ(5, t.page->GetFigure(1)->GetPriceAxis());
  DragData replace = Formula("RSI");
  EXPECT_EQ(1, t.page->ApplyDragData(DROP_FORMULA_REPLACE, &replace, &t.view, t.Mid(1), FALSE));
  EXPECT_EQ(0, t.page->GetFigure(1)->GetPriceAxis());  // kind 12 keeps its own scale
}

}  // namespace
