// Drag bars between panes, driven by injected mouse and key messages: limits set by the
// neighbours, Escape, neighbour layout, cursors and the bar's white fill.
#include "chartlib/panes/DrawPaneSplitter.h"
#include "chartlib/panes/DrawSplitter.h"
#include "PanesTestUtil.h"
#include "platform/win/Input.h"

using namespace panestest;

namespace {

// GetRect fills a rectangle through a pointer; this returns it by value so that it can be compared
// in one expression.
CRect RectOf(CKPBase& o) {
  CRect rc;
  o.GetRect(&rc);
  return rc;
}

// Two panes side by side (or stacked) with a 4-pixel bar between them.
struct Panes {
  RecordingView view;
  CKPBase page;
  CKPDrawObj first, second;
  CDrawSplitter* bar;
  // With vertical set the panes are stacked and the bar moves along y. One pixel lies free on
  // either side of the bar: the first pane ends at 100, the bar covers 101 to 105 and the second
  // pane begins at 106.
  explicit Panes(bool vertical, bool linked = true) {
    if (vertical) {
      first.SetRect(CRect(0, 0, 300, 100), nullptr);
      second.SetRect(CRect(0, 106, 300, 250), nullptr);
      bar = new CDrawPaneSplitter(CRect(0, 101, 300, 105), &view, &page);
      if (linked) {
        // The pane splitter takes its neighbours through the Ex calls and the plain splitter
        // through the others. Links hold object ids, so both panes must also be children of the
        // page to be found.
        bar->AddFirstLinkEx(first.GetId());
        bar->AddSecondLinkEx(second.GetId());
      }
    } else {
      first.SetRect(CRect(0, 0, 100, 200), nullptr);
      second.SetRect(CRect(106, 0, 300, 200), nullptr);
      bar = new CDrawSplitter(CRect(101, 0, 105, 200), &view, &page);
      if (linked) {
        bar->AddFirstLink(first.GetId());
        bar->AddSecondLink(second.GetId());
      }
    }
    for (CKPDrawObj* o : {&first, &second}) {
      o->SetOwner(&view);
      page.AddChild(o);
    }
    page.AddChild(bar);
  }
  // The destructor body runs before the members are destroyed, so the bar goes while its view and
  // page still exist.
  ~Panes() { delete bar; }
};

// For WM_KEYDOWN the second member holds the key code instead of a position.
struct Step {
  UINT message;
  int at;  // x, or y for the pane splitter
};

// The bar is centred on the mouse: 150 puts its four pixels at 148 to 152, and the panes end at
// 147 and begin at 153. The limits are 0 + 10 on the near side and 300 - 10 on the far side, so
// the bar stops at 10 or at 286 to 290. A right click also ends the drag and keeps the position;
// Escape puts everything back.
TEST(SplitterTest, DragsStopTenPixelsInsideTheFarNeighbours) {
  struct Case {
    const char* name;
    bool vertical;
    std::vector<Step> steps;
    int result;
    CRect bar, first, second;
  } cases[] = {
      {"right", false, {{WM_MOUSEMOVE, 120}, {WM_MOUSEMOVE, 150}, {WM_LBUTTONUP, 0}}, 1,
       CRect(148, 0, 152, 200), CRect(0, 0, 147, 200), CRect(153, 0, 300, 200)},
      {"too far left", false, {{WM_MOUSEMOVE, 5}, {WM_LBUTTONUP, 0}}, 1,
       CRect(10, 0, 14, 200), CRect(0, 0, 9, 200), CRect(15, 0, 300, 200)},
      {"too far right", false, {{WM_MOUSEMOVE, 299}, {WM_RBUTTONDOWN, 0}}, 1,
       CRect(286, 0, 290, 200), CRect(0, 0, 285, 200), CRect(291, 0, 300, 200)},
      {"escape", false, {{WM_MOUSEMOVE, 150}, {WM_KEYDOWN, VK_ESCAPE}}, 0,
       CRect(101, 0, 105, 200), CRect(0, 0, 100, 200), CRect(106, 0, 300, 200)},
      {"no move", false, {{WM_LBUTTONUP, 0}}, 0,
       CRect(101, 0, 105, 200), CRect(0, 0, 100, 200), CRect(106, 0, 300, 200)},
      {"down", true, {{WM_MOUSEMOVE, 180}, {WM_LBUTTONUP, 0}}, 1,
       CRect(0, 178, 300, 182), CRect(0, 0, 300, 177), CRect(0, 183, 300, 250)},
      {"too far up", true, {{WM_MOUSEMOVE, 0}, {WM_LBUTTONUP, 0}}, 1,
       CRect(0, 10, 300, 14), CRect(0, 0, 300, 9), CRect(0, 15, 300, 250)},
  };
  for (const Case& c : cases) {
    Panes p(c.vertical);
    HWND hwnd = p.view.GetSafeHwnd();
    // The messages are queued before the press because OnLButtonDown follows the drag to its end
    // before it returns. With no ending message in the queue it would keep waiting.
    for (const Step& s : c.steps) {
      const LPARAM at = c.vertical ? MAKELPARAM(150, s.at) : MAKELPARAM(s.at, 50);
      ::PostMessage(hwnd, s.message, s.message == WM_KEYDOWN ? s.at : 0, s.message == WM_KEYDOWN ? 0 : at);
    }
    const int result = c.vertical ? p.bar->OnLButtonDown(MK_LBUTTON, 150, 103, 0)
                                   : p.bar->OnLButtonDown(MK_LBUTTON, 103, 50, 0);
    EXPECT_EQ(c.result, result) << c.name;
    EXPECT_EQ(c.bar, RectOf(*p.bar)) << c.name;
    EXPECT_EQ(c.first, RectOf(p.first)) << c.name;
    EXPECT_EQ(c.second, RectOf(p.second)) << c.name;
    // However the drag ended, the mouse capture must be released and the cursor free to move over
    // the whole screen again.
    EXPECT_EQ(nullptr, ::GetCapture()) << c.name;
    RECT clip, screen;
    ::GetClipCursor(&clip);
    ::GetWindowRect(::GetDesktopWindow(), &screen);
    EXPECT_TRUE(::EqualRect(&clip, &screen)) << c.name;
    // Removes what the drag left in the queue, so that it cannot act on the window of the next
    // case.
    Drain();
  }
}

TEST(SplitterTest, BarsWithoutNeighboursOrRoomDoNotDrag) {
  for (bool vertical : {false, true}) {
    Panes p(vertical, false);
    EXPECT_FALSE(p.bar->HasLinks());
    EXPECT_EQ(0, p.bar->TestFlags(KPFLAG_SELECTABLE));
    ::PostMessage(p.view.GetSafeHwnd(), WM_LBUTTONUP, 0, 0);
    // The point (103, 103) lies on the bar in either direction, so the refusal comes from the
    // missing links. The queued release would end a drag if one did start.
    EXPECT_EQ(0, p.bar->OnLButtonDown(MK_LBUTTON, 103, 103, 0));
    EXPECT_EQ(-1, p.bar->GetFirstLinkedId(1));
    Drain();
  }
  Panes pane(true, false);
  EXPECT_EQ(0, pane.bar->AddFirstLink(pane.first.GetId()));  // the pane splitter's links are the second pair
  EXPECT_EQ(0, pane.bar->TestFlags(KPFLAG_SELECTABLE));
  // One neighbour of the right pair is enough to make the bar selectable.
  pane.bar->AddFirstLinkEx(pane.first.GetId());
  EXPECT_EQ(1, pane.bar->TestFlags(KPFLAG_SELECTABLE));

  // A bar of no width whose neighbours are too narrow to give it room.
  Panes tight(false);
  // The lower limit would be 95 + 10 = 105 and the upper one 110 - 10 = 100. They cross, so there
  // is no range to drag in and the call returns 0.
  tight.bar->SetRect(CRect(101, 0, 101, 200), nullptr);
  tight.first.SetRect(CRect(95, 0, 100, 200), nullptr);
  tight.second.SetRect(CRect(102, 0, 110, 200), nullptr);
  CRect limits;
  EXPECT_EQ(0, tight.bar->GetTipRect(&limits, 0, 0));
}

TEST(SplitterTest, LinksLayoutAndCursor) {
  Panes p(false);
  // The second argument names the side: 1 is the first neighbour and 0 the second.
  EXPECT_TRUE(p.bar->IsLinked(p.first.GetId(), 1));
  EXPECT_FALSE(p.bar->IsLinked(p.first.GetId(), 0));
  EXPECT_EQ((int)p.second.GetId(), p.bar->GetFirstLinkedId(0));
  CRect limits;
  ASSERT_EQ(1, p.bar->GetTipRect(&limits, 0, 0));
  EXPECT_EQ(CRect(110, 100, 390, 300), limits);  // the window sits at (100, 100)

  // No object has an id so far above the counter. Laying out skips it and returns 2, the
  // neighbours it did place.
  p.bar->AddSecondLink(CKPBase::GetIdCounter() + 50);  // a neighbour that vanished
  // Setting the rectangle alone does not move the panes. LayoutNeighbours then draws them up to
  // one pixel from the bar, at 59 and 65.
  p.bar->SetRect(CRect(60, 0, 64, 200), nullptr);
  EXPECT_EQ(2, p.bar->LayoutNeighbours());
  EXPECT_EQ(CRect(0, 0, 59, 200), RectOf(p.first));
  EXPECT_EQ(CRect(65, 0, 300, 200), RectOf(p.second));

  EXPECT_EQ(1, p.bar->OnSetCursor(0, 61, 5));
  EXPECT_EQ(::LoadCursor(nullptr, IDC_SIZEWE), ::GetCursor());
  // The same point is refused when the first argument is not 0.
  EXPECT_EQ(0, p.bar->OnSetCursor(1, 61, 5));
  Panes pane(true);
  EXPECT_EQ(1, pane.bar->OnSetCursor(0, 5, 102));
  EXPECT_EQ(::LoadCursor(nullptr, IDC_SIZENS), ::GetCursor());
  // A hidden bar leaves the cursor alone even over its own rectangle.
  pane.bar->Show(0, nullptr);
  EXPECT_EQ(0, pane.bar->OnSetCursor(0, 5, 102));

  p.bar->ResetLinks();
  EXPECT_FALSE(p.bar->HasLinks());
  EXPECT_TRUE(RectOf(*p.bar).IsRectEmpty());
}

TEST(SplitterTest, BarIsFilledWhite) {
  Canvas canvas(12, 8);
  canvas.Clear(0x000000);
  // The bar has neither view nor page, so filling it may depend on neither. Right and bottom edges
  // are exclusive: columns 4 to 6 and rows 1 to 5 turn white. The picture treats white as
  // background, so the bar shows as dots.
  CDrawSplitter bar(CRect(4, 1, 7, 6), nullptr, nullptr);
  bar.PaintTo(&canvas.cdc);
  canvas.Snapshot("splitter");
  EXPECT_EQ((std::vector<std::string>{
                "############",
                "####...#####",
                "####...#####",
                "####...#####",
                "####...#####",
                "####...#####",
                "############",
                "############",
            }),
            canvas.Picture(0, 0, 12, 8, 0xFFFFFF));
}

}  // namespace
