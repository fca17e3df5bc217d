// Where a dragged bar lands: the drop kinds over geometry fixtures, drags of resizable bars and
// of tool bars through injected input, and the frame-wide bar query the search uses.
#include <algorithm>

#include "DockingFixture.h"
#include "toolkit/bars/docking/TkDockDynBar.h"
#include "toolkit/bars/docking/TkDockRecord.h"
#include "toolkit/bars/docking/TkDragState.h"
#include "toolkit/bars/docking/TkDynControlBar.h"

namespace {

// A tool bar of a given length that docks while it is dragged and remembers its place.
class CDragToolBar : public CTkControlBar {
 public:
  CDragToolBar() {
    m_nBarFlags |= barFixedSize;
    m_nBarFlags &= BYTE(~barCaptionOnTop);
  }
  bool DocksWhileDragging() const override { return true; }
  CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? CSize(nLength, 26) : CSize(26, nLength); }
  CSize CalcDynamicLayout(int, DWORD nMode) override {
    return (nMode & (LM_HORZ | LM_HORZDOCK)) ? CSize(nLength, 26) : CSize(26, nLength);
  }
  CSize GetMinSize() const override { return CSize(nLength, 10); }
  int GetMinWidth() const override { return nLength; }
  int GetMinHeight() const override { return nLength; }
  void* GetDockRecord() const override { return const_cast<CTkDockRecord*>(&record); }
  int nLength = 100;
  CTkDockRecord record;
};

class DragAndDockTest : public DockingTest {
 protected:
  // Top dock bar: t and u in the first row, v alone in the second; d docked at the left.
  void Fixture() {
    t = Docked(0x7500, AFX_IDW_DOCKBAR_TOP);
    u = Docked(0x7501, AFX_IDW_DOCKBAR_TOP);
    JoinRow(u, t);
    v = Docked(0x7502, AFX_IDW_DOCKBAR_TOP);
    d = Docked(0x7503, AFX_IDW_DOCKBAR_LEFT);
    ASSERT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7500 7501|7502|");
  }
  CTkDragState Find(CPoint pt, bool bNoDock = false) {
    CTkDragState state;
    state.Reset(d);
    state.m_nFlags = 0;
    state.FindDropTarget(pt, bNoDock);
    return state;
  }
  // The frame's area left free by every bar, on the screen.
  CRect FreeArea() {
    CRect client, rc;
    frame->GetClientRect(&client);
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &rc, &client, TRUE);
    frame->ClientToScreen(&rc);
    return rc;
  }
  CPoint Caption(CTkControlBar* bar) {
    const CRect rc = WindowRect(bar);
    return CPoint(rc.left + 30, rc.top + bar->m_rcCaption.CenterPoint().y);
  }
  CDragToolBar* Tool(UINT nID, int nLength = 100) {
    auto* bar = NewBar<CDragToolBar>(nID, true, "tool");
    bar->nLength = nLength;
    Side(AFX_IDW_DOCKBAR_TOP)->DockControlBar(bar);
    Layout();
    return bar;
  }

  CTkControlBar *t = nullptr, *u = nullptr, *v = nullptr, *d = nullptr;
};

}  // namespace

TEST_F(DragAndDockTest, TheStripsOfADockedTargetGiveTheirDropKinds) {
  Fixture();
  const CRect T = WindowRect(t), V = WindowRect(v), dock = WindowRect(Side(AFX_IDW_DOCKBAR_TOP));
  struct Case {
    const char* what;
    CPoint pt;
    int nKind;
    bool bSplit;
    CTkControlBar* pTarget;
    CRect outline;
  } cases[] = {
      {"outer half of the top strip: a new row as wide as the dock bar", {T.left + 50, T.top + 5}, 1, false, t,
       {dock.left, T.top, dock.right, T.top + T.Height() / 2}},
      {"inner half of the top strip: a container", {T.left + 50, T.top + 20}, 1, true, t,
       {T.left, T.top, T.right, T.top + T.Height() / 2}},
      {"outer half of the bottom strip", {T.left + 50, T.bottom - 5}, 2, false, t,
       {dock.left, T.bottom - T.Height() / 2, dock.right, T.bottom}},
      {"inner half of the bottom strip", {T.left + 50, T.bottom - 20}, 2, true, t,
       {T.left, T.bottom - T.Height() / 2, T.right, T.bottom}},
      {"a target alone in its row takes no container", {V.left + 50, V.top + 20}, 1, false, v,
       {V.left, V.top, V.right, V.top + V.Height() / 2}},
      {"the left strip", {T.left + 5, T.CenterPoint().y}, 3, false, t,
       {T.left, T.top, T.left + T.Width() / 2, T.bottom}},
      {"the middle of a target floats", T.CenterPoint(), 0, false, nullptr, {}},
  };
  for (const Case& c : cases) {
    const CTkDragState s = Find(c.pt);
    EXPECT_EQ(s.m_nKind, c.nKind) << c.what;
    EXPECT_EQ(s.IsSplit(), c.bSplit) << c.what;
    EXPECT_EQ(s.m_pTarget, c.pTarget) << c.what;
    if (c.nKind != 0) {
      EXPECT_EQ(s.m_rcOutline, c.outline) << c.what;
    }
  }
  // With docking off the bar always floats; over its own place nothing changes.
  EXPECT_EQ(Find({T.left + 50, T.top + 5}, true).m_nKind, 0);
  EXPECT_EQ(Find(WindowRect(d).CenterPoint()).m_nKind, 13);
}

TEST_F(DragAndDockTest, TallTargetsAndTargetsAtTheirMinimumTakeFewerDrops) {
  Fixture();
  const CRect T = WindowRect(t);
  t->m_nNcExtentY = 70;  // a minimum height over 64: no top or bottom drops
  EXPECT_EQ(Find({T.left + 50, T.top + 5}).m_nKind, 0);
  EXPECT_EQ(Find({T.left + 5, T.CenterPoint().y}).m_nKind, 3);
  t->m_nNcExtentY = t->m_nSplitterHeight + t->m_nCaptionExtent;
  t->m_sizeHorzDocked.cx = t->GetMinWidth();  // at its minimum extent: never a target
  EXPECT_EQ(Find({T.left + 50, T.top + 5}).m_nKind, 0);
}

TEST_F(DragAndDockTest, TheEdgesOfTheDockingAreaGiveNewRowsInTheirRings) {
  Fixture();
  const CRect free = FreeArea();
  const int y = free.CenterPoint().y, x = free.CenterPoint().x;
  struct Case {
    CPoint pt;
    int nKind, nRing;
  } cases[] = {
      {{free.left + 2, y}, 11, 1},     // the outer 16 pixels: ring 1 at the left
      {{free.right - 2, y}, 12, 1},
      {{x, free.bottom - 2}, 10, 1},
      {{free.left + 8, y}, 7, 1},      // further in: the inner edge, a ring inside the innermost
      {{x, free.top + 8}, 5, 1},
      {{x, free.bottom - 8}, 6, 1},
  };
  for (const Case& c : cases) {
    const CTkDragState s = Find(c.pt);
    EXPECT_EQ(s.m_nKind, c.nKind) << c.pt.x - free.left << "," << c.pt.y - free.top;
    EXPECT_EQ(s.m_nRing, c.nRing) << c.pt.x - free.left << "," << c.pt.y - free.top;
  }
  const CTkDragState s = Find({free.left + 8, y});
  EXPECT_EQ(s.m_rcOutline, CRect(free.left, free.top, free.left + d->m_sizeVertDocked.cx, free.bottom));
}

// Bars placed by the frame's own docking call, then dropped one after another at the same
// point of the free area's left edge: each drop docks there, none floats. Resizable bars are
// dragged by their captions, tool bars by their bodies.
TEST_F(DragAndDockTest, ThreeDropsAtOneEdgeDockThreeBars) {
  for (bool bTools : {false, true}) {
    SCOPED_TRACE(bTools ? "tool bars" : "resizable bars");
    std::vector<CTkControlBar*> moved;
    for (UINT nID : {0x7530u, 0x7531u, 0x7532u}) {
      CTkControlBar* bar = bTools ? NewBar<CDragToolBar>(nID, true, "tool") : NewBar<CTkControlBar>(nID);
      frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
      moved.push_back(bar);
    }
    Layout();
    const CRect free = FreeArea();
    const CPoint drop(free.left + 2, free.CenterPoint().y);
    for (size_t i = 0; i < moved.size(); ++i) {
      CTkControlBar* bar = moved[i];
      const CPoint from = bTools ? WindowRect(bar).CenterPoint() : Caption(bar);
      Gesture(from, {from + CSize(30, 30), drop});
      Layout();
      EXPECT_FALSE(bar->IsFloating()) << "drop " << i;
      auto* dock = dynamic_cast<CTkDockBar*>(bar->m_pDockBar);
      ASSERT_NE(dock, nullptr) << "drop " << i;
      EXPECT_EQ(dock->GetDlgCtrlID(), int(AFX_IDW_DOCKBAR_LEFT)) << "drop " << i;
    }
    Reset();
  }
}

TEST_F(DragAndDockTest, AResizableBarDraggedWithTheMouseLandsWhereTheStateSaid) {
  struct Case {
    const char* what;
    int dy;  // below the target's top
    const char* top;
  } cases[] = {
      {"a new row above the target's", 5, "|7503|7500 7501|7502|"},
      {"a container with the target", 20, nullptr},
  };
  for (const Case& c : cases) {
    Fixture();
    Gesture(Caption(d), {Caption(d) + CSize(30, 30), CPoint(WindowRect(t).left + 50, WindowRect(t).top + c.dy)});
    Layout();
    if (c.top) {
      EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), c.top) << c.what;
    } else {
      auto* inner = dynamic_cast<CTkDockDynBar*>(d->m_pDockBar);
      ASSERT_NE(inner, nullptr) << c.what;
      EXPECT_EQ(Slots(inner), "|7503 7500|") << c.what;
      EXPECT_EQ(t->m_pDockBar, inner);
    }
    EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_LEFT)), "|") << c.what;
    Reset();
  }
  // Onto the outer edge at the right: a new ring there.
  Fixture();
  const CRect free = FreeArea();
  Gesture(Caption(d), {Caption(d) + CSize(30, 30), CPoint(free.right - 2, free.CenterPoint().y)});
  EXPECT_EQ(d->m_pDockBar, Side(AFX_IDW_DOCKBAR_RIGHT)->GetRing(1));
  // With Ctrl it floats wherever it is dropped.
  InjectKey(VK_CONTROL, true);
  Gesture(Caption(d), {Caption(d) + CSize(30, 30), CPoint(WindowRect(t).left + 50, WindowRect(t).top + 5)});
  InjectKey(VK_CONTROL, false);
  PumpUntilIdle();
  EXPECT_TRUE(d->IsFloating());
}

TEST_F(DragAndDockTest, AToolBarDraggedMovesAlongItsRowBetweenRowsOrFloats) {
  CDragToolBar* a = Tool(0x7510);
  CDragToolBar* b = Tool(0x7511);
  ASSERT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7510|7511|");
  // Alone in its row and dragged down into the next row, which has room: it joins it.
  CPoint from = WindowRect(a).CenterPoint();
  Gesture(from, {from + CSize(200, 0), from + CSize(200, 27)});
  Layout();
  EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7511 7510|");
  // Dragged below its shared row: it leaves it.
  from = WindowRect(a).CenterPoint();
  Gesture(from, {from + CSize(0, 20)});
  Layout();
  EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7511|7510|");
  // Dragged a few pixels along its row, it slides.
  const int nLeft = WindowRect(a).left;
  from = WindowRect(a).CenterPoint();
  Gesture(from, {from + CSize(20, 0), from + CSize(60, 0)});
  Layout();
  EXPECT_EQ(WindowRect(a).left, nLeft + 60);
  EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7511|7510|");
  // With Ctrl it floats at once and follows the cursor.
  from = WindowRect(b).CenterPoint();
  InjectKey(VK_CONTROL, true);
  Gesture(from, {from + CSize(10, 100), from + CSize(40, 200)});
  InjectKey(VK_CONTROL, false);
  PumpUntilIdle();
  EXPECT_TRUE(b->IsFloating());
}

TEST_F(DragAndDockTest, AToolBarAloneInItsRowSwapsWithAFullRow) {
  CDragToolBar* a = Tool(0x7520);
  CRect client;
  Side(AFX_IDW_DOCKBAR_TOP)->GetClientRect(&client);
  CDragToolBar* b = Tool(0x7521, client.Width());
  (void)b;
  ASSERT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7520|7521|");
  const CPoint from = WindowRect(a).CenterPoint();
  Gesture(from, {from + CSize(0, 10), from + CSize(0, 30)});
  Layout();
  EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7521|7520|");
}

TEST_F(DragAndDockTest, TheFrameBarQueryFiltersByKindSideAndVisibility) {
  Fixture();
  Tool(0x7530);
  CTkControlBar* floating = Docked(0x7531, AFX_IDW_DOCKBAR_BOTTOM);
  floating->FloatAt(500, 400, CBRS_ALIGN_TOP);
  frame->ShowControlBar(v, FALSE, FALSE);
  u->DockIntoDynamicBar(d, AFX_IDW_DOCKBAR_LEFT);  // a container: never listed
  // A bar inside a dialog is never one of the frame's.
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "dialog", WS_POPUP, CRect(0, 0, 100, 100), frame, 0));
  auto* inDialog = new CTkControlBar;
  bars.push_back(inDialog);
  ASSERT_TRUE(inDialog->Create("in dialog", &dialog, 0x7532));
  auto ids = [&](DWORD dwFlags) {
    std::vector<CTkControlBar*> found;
    CTkControlBar::GetFrameBars(frame, found, dwFlags);
    std::vector<int> out;
    for (CTkControlBar* bar : found) out.push_back(bar->GetDlgCtrlID() - 0x7500);
    std::sort(out.begin(), out.end());
    return out;
  };
  struct Case {
    DWORD dwFlags;
    std::vector<int> expected;
  } cases[] = {
      {0xFFF, {0x00, 0x01, 0x02, 0x03, 0x30, 0x31}},
      {0xFF9, {0x30}},                          // fixed-size bars
      {0xF86, {0x31}},                          // floating resizable bars
      {0xD7E, {0x00, 0x01, 0x03}},              // docked, visible resizable bars
      {0xAFF, {0x02}},                          // hidden bars
      {0x0FF, {}},                              // no visibility bit: nothing
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.dwFlags), c.expected) << std::hex << c.dwFlags;
  dialog.DestroyWindow();
}
