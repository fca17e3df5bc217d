// Figure groups: members by id sharing one rectangle, broadcasts to the panes, lookups by
// formula and the restacking of the view's object list.
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/FigurePainter.h"
#include "PanesTestUtil.h"

using namespace panestest;

namespace {

// Records the commands it is sent and does not pass them on to the base class, so a test can
// compare exactly what a broadcast delivered and in which order.
class Pane : public CDrawTechKLine {
 public:
  Pane(const RECT& rc, CViewObject* view) : CDrawTechKLine(rc, "MA", nullptr) { SetOwner(view); }
  int OnTechCommand(LPARAM, LPARAM, int command) override {
    commands.push_back(command);
    return 1;
  }
  std::vector<int> commands;
};

// The group stores ids and finds its members through its parent page, so each figure has to be a
// child of the page before a lookup can succeed. The view and the page are declared first because
// the later members take their addresses, and they are therefore destroyed last.
struct Page {
  RecordingView view;
  CKPBase page;
  Pane p1{CRect(0, 0, 100, 50), &view};
  Pane p2{CRect(0, 60, 100, 120), &view};
  Pane fixed{CRect(0, 130, 100, 150), &view};
  CKPMinuteFigure plain{CRect(0, 0, 10, 10)};
  CFigureGroup group{CRect(0, 0, 0, 0), &view, &page};
  Page() {
    fixed.SetFixed(TRUE);
    // A plain figure does not go through Pane's constructor, so its owner is set by hand.
    plain.SetOwner(&view);
    for (CKPBase* o : std::initializer_list<CKPBase*>{&p1, &p2, &fixed, &plain}) page.AddChild(o);
  }
  static CRect RectOf(CKPBase& o) {
    CRect rc;
    o.GetRect(&rc);
    return rc;
  }
};

TEST(FigureGroupTest, MembersShareTheJoinedRectangle) {
  Page p;
  EXPECT_TRUE(p.group.TestFlags(KPFLAG_FIGURE_GROUP));
  EXPECT_EQ(nullptr, p.group.FirstMember());
  p.group.AddMember(p.p1.GetId(), TRUE);  // an empty group takes the member's rectangle
  EXPECT_EQ(CRect(0, 0, 100, 50), Page::RectOf(p.group));
  // The union of (0, 0, 100, 50) and (0, 60, 100, 120) also covers the gap between them, and the
  // joined rectangle is passed back to the member that was there before.
  p.group.AddMember(p.p2.GetId(), TRUE);
  EXPECT_EQ(CRect(0, 0, 100, 120), Page::RectOf(p.group));
  for (Pane* m : {&p.p1, &p.p2}) EXPECT_EQ(CRect(0, 0, 100, 120), Page::RectOf(*m));
  // With FALSE the new member adopts the group's rectangle; joining its own would have moved the
  // bottom edge to 150.
  p.group.AddMember(p.fixed.GetId(), FALSE);
  EXPECT_EQ(CRect(0, 0, 100, 120), Page::RectOf(p.fixed));
  SHORT index = -1;
  EXPECT_TRUE(p.group.IndexOfMember(p.fixed.GetId(), &index));
  EXPECT_EQ(2, index);
  EXPECT_EQ(&p.fixed, p.group.LastMember());

  p.group.RequestLayout(CRect(5, 5, 50, 50));
  EXPECT_EQ(CRect(5, 5, 50, 50), Page::RectOf(p.p2));
  // Members after the removed one move up, so the fixed pane goes from index 2 to index 1.
  p.group.RemoveMember(p.p2.GetId(), TRUE);
  EXPECT_FALSE(p.group.ContainsMember(p.p2.GetId()));
  EXPECT_EQ(&p.fixed, p.group.MemberAt(1));

  CFigureGroup copy(CRect(), &p.view, nullptr);
  // The copy starts without a parent, yet its members resolve afterwards, so CopyFrom must take
  // over the parent along with the ids and the rectangle.
  copy.CopyFrom(&p.group);
  EXPECT_EQ(2, copy.GetMemberCount());
  EXPECT_EQ(&p.p1, copy.MemberAt(0));
  EXPECT_EQ(CRect(5, 5, 50, 50), Page::RectOf(copy));
}

TEST(FigureGroupTest, VanishedMembersAreSkipped) {
  Page p;
  // An id beyond the counter belongs to no object, yet it still occupies index 0 and the real pane
  // gets index 1. Code that walks the members must therefore expect null in the middle of the
  // list, not just past its end.
  p.group.AddMember(CKPBase::GetIdCounter() + 100, TRUE);
  p.group.AddMember(p.p1.GetId(), FALSE);
  EXPECT_EQ(nullptr, p.group.MemberAt(0));
  EXPECT_EQ(nullptr, p.group.MemberAt(2));
  EXPECT_EQ(nullptr, p.group.MemberAt(-1));
  p.group.RequestLayout(CRect(1, 1, 9, 9));
  EXPECT_EQ(CRect(1, 1, 9, 9), Page::RectOf(p.p1));
  p.group.BroadcastToPanes(0, 0, 7);
  p.group.RestackPanes();
  EXPECT_EQ(std::vector<int>{7}, p.p1.commands);

  CFigureGroup orphan(CRect(), &p.view, nullptr);  // no parent at all
  orphan.AddMember(p.p1.GetId(), TRUE);
  EXPECT_EQ(nullptr, orphan.MemberAt(0));
}

TEST(FigureGroupTest, BroadcastsReachPanesByCommand) {
  struct Case {
    int command;
    // Commands 0 and 7 reach both kinds of pane, 8 and 11 pass over fixed panes, and 5 is not
    // delivered at all.
    std::vector<int> unfixed, fixed;
  } cases[] = {{0, {0}, {0}}, {7, {7}, {7}}, {8, {8}, {}}, {11, {11}, {}}, {5, {}, {}}};
  for (const Case& c : cases) {
    // A fresh page for each case keeps the recorded commands from adding up. The plain figure is a
    // member too, so the broadcast must pass over members that are not panes.
    Page p;
    for (CKPBase* m : std::initializer_list<CKPBase*>{&p.p1, &p.fixed, &p.plain}) p.group.AddMember(m->GetId(), FALSE);
    p.group.BroadcastToPanes(1, 2, c.command);
    EXPECT_EQ(c.unfixed, p.p1.commands) << c.command;
    EXPECT_EQ(c.fixed, p.fixed.commands) << c.command;
  }
}

TEST(FigureGroupTest, PainterFlagsMarksAndDisplayState) {
  Page p;
  for (CKPBase* m : std::initializer_list<CKPBase*>{&p.p1, &p.plain}) p.group.AddMember(m->GetId(), FALSE);
  // Setting 0x30 and then clearing 0x10 leaves 0x20. The plain figure is checked as well, since
  // these calls reach the painters of all figures and not just those of panes.
  p.group.SetMemberFlags(0x30);
  p.group.ClearMemberFlags(0x10);
  p.group.ApplyToPainters(2, 0x5);
  for (CKPMinuteFigure* f : std::initializer_list<CKPMinuteFigure*>{&p.p1, &p.plain}) {
    EXPECT_EQ(0x20u, PainterOf(f)->GetFlags() & 0x30u);
    EXPECT_EQ(0x5u, PainterOf(f)->GetMarkBits());
  }
  p.group.ToggleMemberMark();
  EXPECT_EQ(0x100, p.p1.GetDisplayState());
  p.group.ToggleMemberMark();
  EXPECT_EQ(0, p.p1.GetDisplayState());
}

TEST(FigureGroupTest, PanesFoundByFormulaAndLineFlags) {
  Page p;
  // Only the addresses of these integers matter: they stand in as distinct formula identities.
  int ma = 0, kdj = 0, other = 0;
  p.p1.SetExpression(&ma, 0x100);
  p.p2.SetExpression(&kdj, 0x000);
  p.p2.SetLineFlags(0x06);
  for (CKPBase* m : std::initializer_list<CKPBase*>{&p.plain, &p.p1, &p.p2}) p.group.AddMember(m->GetId(), FALSE);
  // TRUE asks for the very same formula, FALSE accepts a pane whose formula is of the given kind.
  // The plain figure comes first in the group and must be passed over; -1 means no match, hence
  // the casts of the ids to int.
  EXPECT_EQ((int)p.p2.GetId(), p.group.FindPaneByFormula(&kdj, 0, TRUE));
  EXPECT_EQ(-1, p.group.FindPaneByFormula(&other, 0, TRUE));
  EXPECT_EQ((int)p.p2.GetId(), p.group.FindPaneByFormula(&other, 0x000, FALSE));  // same kind as kdj
  EXPECT_EQ((int)p.p1.GetId(), p.group.FindPaneByFormula(&other, 0x100, FALSE));
  // The pane's flags 0x06 include 0x04 but not 0x01.
  EXPECT_EQ((int)p.p2.GetId(), p.group.FindPaneWithLineFlags(0x04));
  EXPECT_EQ(-1, p.group.FindPaneWithLineFlags(0x01));
}

TEST(FigureGroupTest, RestackingDrawsMovablePanesLastInGroupOrder) {
  Page p;
  CKPBase other;
  for (CKPBase* o : std::initializer_list<CKPBase*>{&p.p2, &other, &p.fixed, &p.p1}) p.view.AddObject(o);
  p.group.AddMember(p.p1.GetId(), FALSE);
  p.group.RestackPanes();  // one member: nothing moves
  EXPECT_EQ((std::vector<CKPBase*>{&p.p2, &other, &p.fixed, &p.p1}), p.view.Objects());
  // The mark rectangle is set after the first restack, so finding it empty at the end shows that
  // the second one cleared it.
  PainterOf(p.p1)->SetMarkRect(1, 1, 5, 5, nullptr, 0);
  p.group.AddMember(p.fixed.GetId(), FALSE);
  p.group.AddMember(p.p2.GetId(), FALSE);
  p.group.RestackPanes();
  // Objects that don't move, the foreign one and the fixed pane, keep their relative order. The
  // movable panes go behind them in group order, p1 before p2, although the view had them the
  // other way round.
  EXPECT_EQ((std::vector<CKPBase*>{&other, &p.fixed, &p.p1, &p.p2}), p.view.Objects());
  EXPECT_TRUE(PainterOf(p.p1)->GetStoredMarkRect().IsRectEmpty());
}

}  // namespace
