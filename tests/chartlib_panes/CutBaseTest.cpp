// The pane container: routing of the mouse to its children, showing one child maximised,
// markers and the tip, pending redraws, time labels and its archive form.
#include <cstring>

#include "chartlib/panes/CutBase.h"
#include "charts/panels/tables/DrawRTable.h"
#include "charts/panels/tables/DrawRCursorValues.h"
#include "charts/techchart/FigurePainter.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "charts/intraday/DrawCursorLabel.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "PanesTestUtil.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"

using namespace panestest;

namespace {

// A child that notes which routed handler reached it.
class Probe : public CKPDrawObj {
 public:
  // The flags given here decide which events the container offers to this probe.
  Probe(const char* n, const RECT& rc, BYTE flags) : CKPDrawObj(rc), name(n) { AddFlags(flags); }
  int OnLButtonDown(UINT, int, int, LPARAM) override { return Hit("down"); }
  int OnLButtonDblClk(UINT, int, int, LPARAM) override { return Hit("dblclk"); }
  int OnSetCursor(UINT, int, int) override { return Hit("cursor"); }
  int PrepareContextMenu(CMenu*, int, int, UINT, LPARAM) override { return Hit("menu"); }
  // Returning 1 reports the event as handled, which stops the container from trying later
  // children. The log is shared by all probes, so it shows the order across them.
  int Hit(const char* what) {
    log += std::string(what) + ":" + name + " ";
    return 1;
  }
  const char* name;
  static std::string log;
};
std::string Probe::log;

// A figure that notes the view link's notifications.
class LinkProbe : public CKPDrawObj {
 public:
  // The first number of each entry tells the two handlers apart: 0 for the plain one, 1 for the Ex
  // one.
  void OnLinkNotify(WPARAM w, LPARAM l) override { heard.push_back({0, (int)w, (int)l}); }
  void OnLinkNotifyEx(WPARAM w, LPARAM l) override { heard.push_back({1, (int)w, (int)l}); }
  std::vector<std::vector<int>> heard;
};

// A container with five overlapping or unreachable children. The container owns and frees them, so
// the raw pointers here are valid only while it still holds its contents.
struct Routed {
  CCutBase cut{CRect(0, 0, 400, 300), 0, nullptr};
  Probe* a = new Probe("a", CRect(0, 0, 50, 50), KPFLAG_SELECTABLE);
  Probe* b = new Probe("b", CRect(40, 40, 100, 100), KPFLAG_LBUTTON);
  Probe* c = new Probe("c", CRect(0, 0, 200, 200), KPFLAG_CURSOR);
  Probe* hidden = new Probe("hidden", CRect(250, 0, 300, 50), KPFLAG_SELECTABLE | KPFLAG_CURSOR);
  Probe* invisible = new Probe("invisible", CRect(250, 100, 300, 150), KPFLAG_SELECTABLE | KPFLAG_CURSOR);
  // The order of these calls is the routing order. Figures and own objects share it, but only
  // figures are registered with a view or found by ChildAtPoint.
  Routed() {
    cut.AddFigureObject(a);
    cut.AddOwnObject(b);
    cut.AddFigureObject(c);
    cut.AddFigureObject(hidden);
    cut.AddOwnObject(invisible);
    // Two separate ways to be out of sight, a style bit here and the visible byte in the next
    // line. Either must keep the mouse away.
    hidden->AddStyle(KPSTYLE_HIDDEN);
    invisible->Show(0, nullptr);
    // The log is static and would otherwise carry over entries from an earlier test or case.
    Probe::log.clear();
  }
};

// Each handler has its own rule for taking an event, so one point can reach different children. At
// (70, 70) the press goes to b, but the cursor passes on to c, which carries the cursor flag.
TEST(CutBaseTest, MouseGoesToTheFirstVisibleChildThatTakesIt) {
  struct Case {
    int x, y;
    const char* log;
  } cases[] = {
      {10, 10, "down:a dblclk:a cursor:a menu:a "},  // a is first and selectable
      {45, 45, "down:a dblclk:a cursor:a menu:a "},  // overlapping: array order wins
      {70, 70, "down:b dblclk:b cursor:c menu:b "},  // b takes presses but not the cursor
      {150, 150, "dblclk:c cursor:c menu:c "},       // c takes no presses
      {260, 10, ""},                                 // hidden by style
      {260, 110, ""},                                // visible byte 0
      {390, 290, ""},                                // outside every child
  };
  for (const Case& k : cases) {
    // A new container per case, so that an earlier press cannot influence where the next one goes.
    // The four calls below follow the order of the expected log.
    Routed r;
    const int down = r.cut.OnLButtonDown(MK_LBUTTON, k.x, k.y, 0);
    r.cut.OnLButtonDblClk(MK_LBUTTON, k.x, k.y, 0);
    r.cut.OnSetCursor(0, k.x, k.y);
    r.cut.RoutePrepareContextMenu(nullptr, k.x, k.y, 0, 0);
    EXPECT_EQ(k.log, Probe::log) << k.x << "," << k.y;
    // The expected return value is derived from the log: 1 if it starts with a press, 0 if no
    // child took one.
    EXPECT_EQ(std::string(k.log).find("down:") == 0 ? 1 : 0, down) << k.x << "," << k.y;
  }
  Routed r;
  EXPECT_EQ(r.a, r.cut.ChildAtPoint({45, 45}));
  EXPECT_EQ(r.c, r.cut.ChildAtPoint({70, 70}));  // b is not a figure
  EXPECT_EQ(nullptr, r.cut.ChildAtPoint({260, 10}));
}

TEST(CutBaseTest, AttachingRegistersFiguresButNotOwnObjects) {
  RecordingView view;
  Routed r;
  r.cut.AttachToView(&view, 1);
  // Figures come first in the order they were added, and the container registers itself last. Own
  // objects are missing from this list although they do learn their owner view.
  EXPECT_EQ((std::vector<CKPBase*>{r.a, r.c, r.hidden, &r.cut}), view.Objects());
  for (CKPBase* o : {(CKPBase*)r.a, (CKPBase*)r.b, (CKPBase*)r.invisible})
    EXPECT_EQ(&view, o->GetOwnerView());
  r.cut.DetachFromView(nullptr, TRUE);
  EXPECT_TRUE(view.Objects().empty());
}

TEST(CutBaseTest, MaximisingTwiceRestoresEveryChild) {
  RecordingView view;
  Routed r;
  r.cut.AttachToView(&view, 1);
  // Made visible so that four children start out shown and all four can be checked after
  // restoring.
  r.hidden->RemoveStyle(KPSTYLE_HIDDEN);
  // Maximising hides the other children and also takes the other figures out of the view, leaving
  // just c and the container registered.
  r.cut.ToggleMaximise(r.c);
  EXPECT_EQ(r.c, r.cut.GetMaximisedChild());
  EXPECT_EQ((std::vector<CKPBase*>{r.c, &r.cut}), view.Objects());
  for (Probe* p : {r.a, r.b, r.hidden}) EXPECT_EQ(0, p->IsVisible()) << p->name;
  EXPECT_EQ(1, r.c->IsVisible());
  // Returns 1 only while a child is maximised; after the restore the same call gives 0 and leaves
  // the layout to the caller.
  EXPECT_EQ(1, r.cut.LayoutMaximised(CRect(5, 5, 50, 50), &view));

  // Null names no child and ends the maximised state. Visibility and the original registration
  // order both have to come back.
  r.cut.ToggleMaximise(nullptr);
  EXPECT_FALSE(r.cut.IsMaximised());
  EXPECT_EQ(0, r.cut.LayoutMaximised(CRect(5, 5, 50, 50), &view));
  for (Probe* p : {r.a, r.b, r.c, r.hidden}) EXPECT_EQ(1, p->IsVisible()) << p->name;
  EXPECT_EQ((std::vector<CKPBase*>{r.a, r.c, r.hidden, &r.cut}), view.Objects());
  // Each of the two toggles requests one refresh of the view, with -1 as its argument.
  EXPECT_EQ((std::vector<int>{-1, -1}), view.refreshes);
}

TEST(CutBaseTest, MarkersAndTipAreMadeOnceAndPlaced) {
  RecordingView view;
  CCutBase cut(CRect(0, 0, 400, 300), 0, nullptr);
  // The marker flag and the tip kind are set before attaching, because attaching is the step that
  // creates these objects.
  cut.SetMarkerFlag(TRUE);
  cut.SetTipKind(4);
  cut.AttachToView(&view, 0);
  auto* markerA = cut.GetMarker(0);
  ASSERT_NE(nullptr, markerA);
  EXPECT_TRUE(markerA->GetText().IsEmpty()) << "a new cursor label has no text";
  EXPECT_TRUE(markerA->HasStyle(KPSTYLE_MARKER_A));
  EXPECT_TRUE(cut.GetMarker(1)->HasStyle(KPSTYLE_MARKER_B));
  auto* tip = dynamic_cast<CDrawRCursorValues*>(cut.GetTip());
  ASSERT_NE(nullptr, tip);
  EXPECT_EQ(4, tip->GetKind());
  // A repeated attach must reuse the existing markers and must not register anything a second
  // time.
  cut.AttachToView(&view, 0);
  EXPECT_EQ(markerA, cut.GetMarker(0));
  EXPECT_EQ(3u, view.Objects().size());

  CPublicData& data = *GetPublicData();
  // The right-hand place needs both the option and bit 4 in the kind. Its corner is (300 - 50, 20)
  // = (250, 20); otherwise the tip goes to the left edge, 14 below the top, at (0, 34). Only the
  // corner of each expected rectangle is compared.
  struct Case {
    bool right;
    int kind;
    CRect expected;
  } cases[] = {
      {false, 4, CRect(0, 34, 50, 34)},
      {true, 4, CRect(250, 20, 299, 20)},
      {true, 1, CRect(0, 34, 50, 34)},  // the kind lacks bit 4
  };
  for (const Case& k : cases) {
    if (k.right)
      data.SetOptionBits(OPTION_TIP_AT_RIGHT, 0);
    else
      data.ClearOptionBits(OPTION_TIP_AT_RIGHT, 0);
    cut.SetTipKind(k.kind);
    cut.PlaceTip(0, 200, 20, 300, 120);
    CRect rc;
    cut.GetTip()->GetRect(&rc);
    // The table fits its height to its caption lines: the corner is the place.
    EXPECT_EQ(k.expected.TopLeft(), rc.TopLeft()) << k.right << k.kind;
    EXPECT_GT(rc.Height(), 0);
    // Placing the tip only moves it; showing it is left to SetTip.
    EXPECT_EQ(0, cut.GetTip()->IsVisible());
  }
  // The options are shared by the whole process, so the bit is cleared again for later tests.
  data.ClearOptionBits(OPTION_TIP_AT_RIGHT, 0);

  // A new kind replaces the tip and hands it the values.
  CStringArray values;
  values.Add("0305");
  values.Add("10.50");
  // The list travels as an address and the tip keeps that same address, not a copy. The array
  // therefore has to live as long as the tip may read it.
  cut.SetTip((LPARAM)&values, 5, TRUE);
  // The tip is fetched again because the earlier pointer belongs to the object that has been
  // replaced.
  tip = dynamic_cast<CDrawRCursorValues*>(cut.GetTip());
  ASSERT_NE(nullptr, tip);
  EXPECT_EQ(5, tip->GetKind());
  EXPECT_EQ((LPARAM)&values, tip->GetData());
  EXPECT_EQ(1, tip->IsVisible());
  EXPECT_TRUE(view.Holds(tip));
}

// A figure with a data record whose word carries pending-change bits.
class PendingFigure : public CKPMinuteFigure {
 public:
  using CKPMinuteFigure::CKPMinuteFigure;
  // Puts the state word in the object itself, so a test can set pending bits without a real data
  // record.
  DWORD* GetDataState() override { return &state; }
  DWORD state = 0;
};

// Each of three figures has a different reason to redraw: a bit in its data word, an index in its
// painter, or a style asking for the whole view. The fourth has none.
TEST(CutBaseTest, PendingRedrawsAreFlushedOnce) {
  RecordingView view;
  CCutBase cut(CRect(0, 0, 400, 300), 0, nullptr);
  auto* quiet = new PendingFigure(CRect(0, 0, 10, 10));
  auto* bits = new PendingFigure(CRect(0, 0, 10, 10));
  auto* index = new PendingFigure(CRect(0, 0, 10, 10));
  auto* whole = new PendingFigure(CRect(0, 0, 10, 10));
  for (auto* f : {quiet, bits, index, whole}) cut.AddFigureObject(f);
  cut.AttachToView(&view, 1);
  // The high bit is the pending one and must be cleared by the flush. The low bit is unrelated and
  // has to survive, which leaves 1.
  bits->state = 0x40000001;
  PainterOf(index)->SetPendingIndex(3);
  whole->AddStyle(KPSTYLE_REDRAW_VIEW);
  // The result is 4 although one figure has nothing pending, so it is not a count of redraws.
  EXPECT_EQ(4, cut.FlushPendingRedraws());
  // The null entry is the whole-view redraw requested by the last figure.
  EXPECT_EQ((std::vector<CKPBase*>{bits, index, nullptr}), view.redrawn);
  EXPECT_EQ(1u, bits->state);
  EXPECT_EQ(-1, PainterOf(index)->GetPendingIndex());
  EXPECT_FALSE(whole->HasStyle(KPSTYLE_REDRAW_VIEW));
  view.redrawn.clear();
  cut.FlushPendingRedraws();
  EXPECT_TRUE(view.redrawn.empty());

  // The first argument adds bits and the second removes them: 0x11 is added and 0x1 removed, so
  // 0x10 remains on top of the painter's 0x50000.
  cut.SetFigureFlags(0x11, 0);
  cut.SetFigureFlags(0, 0x1);
  EXPECT_EQ(0x50010u, PainterOf(quiet)->GetFlags());  // the painter's initial style, bit 0 cleared
}

TEST(CutBaseTest, PendingValueIsTakenOnce) {
  CCutBase cut;
  // Before anything is set the state reads -1, while taking a value reports 0 once nothing is
  // left.
  EXPECT_EQ(-1, cut.GetPendingState());
  EXPECT_FALSE(cut.HasStateValue());
  for (int v : {5, 2}) {
    cut.SetPendingValue(v);
    // Value 2 is the exception: it is taken as 0, whereas 5 comes back unchanged. Either way the
    // value is used up by the first call.
    EXPECT_EQ(v == 2 ? 0 : v, cut.TakePendingValue());
    EXPECT_EQ(0, cut.TakePendingValue());
  }
}

TEST(CutBaseTest, TimeLabelsByType) {
  AddTradingMarket(0x1100, "600000", "PFYH");
  CCutBase cut;
  const StockRecord stock = Stock(0x1100, "600000", "PFYH");
  CString out;
  EXPECT_EQ("", cut.FormatTimeLabel(0, &out, 3));  // no security yet
  cut.SetStockRecord(&stock);
  // The index counts trading minutes from 09:30 and skips the midday break: 10 is 09:40, and 130
  // is ten minutes into the afternoon, 13:10. For the same index 235, type 3 gives 14:55 and type
  // 4 gives 15:00. A negative index gives an empty text.
  struct Case {
    int index, type;
    const char* text;
  } cases[] = {
      {0, 3, "09:30"},      {10, 1, "03/05-09:40"}, {130, 0, "03051310"},
      {235, 4, "15:00"},    {235, 3, "14:55"},      {-1, 3, ""},
  };
  for (const Case& k : cases) {
    const CString text = cut.FormatTimeLabel(k.index, &out, k.type);
    EXPECT_EQ(CString(k.text), text) << k.index << " " << k.type;
    // The label is both returned and written to the output string, and the two must agree, also
    // when empty.
    EXPECT_EQ(text, out);
  }
  // The container still holds its security, so the empty label that follows comes from the failed
  // market lookup.
  RemoveMarketInfo(0x1100);
  EXPECT_EQ("", cut.FormatTimeLabel(0, &out, 3));  // market unknown
}

// A stored record is looked up by its key on loading. The listed 000001 was saved as OLDNAME and
// comes back with the current NEWNAME, while 000999 is not listed and keeps the name from the
// archive.
TEST(CutBaseTest, LoadingTakesTheListedRecordAndKeepsAnUnknownOne) {
  AddTradingMarket(0x1200, "000001", "NEWNAME");
  struct Case {
    const char* code;
    const char* loadedName;
  } cases[] = {{"000001", "NEWNAME"}, {"000999", "GONE"}};
  for (const Case& k : cases) {
    CCutBase saved(CRect(1, 2, 3, 4), 0, nullptr);
    // The first letter of the expected name selects what is saved: "GONE" for the unlisted code,
    // an outdated name for the listed one.
    const StockRecord stock = Stock(0x1200, k.code, k.loadedName[0] == 'G' ? "GONE" : "OLDNAME");
    saved.SetStockRecord(&stock);
    std::vector<BYTE> bytes = Stored(saved);
    CCutBase loaded;
    LoadFrom(loaded, bytes);
    ASSERT_NE(nullptr, loaded.GetStockRecord()) << k.code;
    EXPECT_EQ(stock.m_Key, loaded.GetStockRecord()->m_Key);
    EXPECT_STREQ(k.loadedName, loaded.GetStockRecord()->m_szName) << k.code;
  }
  RemoveMarketInfo(0x1200);

  CCutBase empty;
  std::vector<BYTE> bytes = Stored(empty);
  EXPECT_EQ(0, bytes.back());  // flag byte 0, no record
  CCutBase loaded;
  const StockRecord stock = Stock(0x1200, "000001", "X");
  // Given a record beforehand, so the null result shows that loading an empty archive clears it.
  loaded.SetStockRecord(&stock);
  LoadFrom(loaded, bytes);
  EXPECT_EQ(nullptr, loaded.GetStockRecord());
}

TEST(CutBaseTest, DeleteContentsFreesChildrenAndUnregistersMarkers) {
  RecordingView view;
  Routed r;
  r.cut.SetMarkerFlag(TRUE);
  r.cut.AttachToView(&view, 1);
  // Maximised first, so that deleting must also drop the reference to the maximised child, which
  // would otherwise point to a freed object.
  r.cut.ToggleMaximise(r.a);
  // From here on the probe pointers of the fixture are dangling, and only the container may be
  // used.
  r.cut.DeleteContents();
  EXPECT_EQ(0, r.cut.GetChildCount());
  EXPECT_EQ(0, r.cut.GetFigureCount());
  EXPECT_FALSE(r.cut.IsMaximised());
  EXPECT_EQ(nullptr, r.cut.GetMarker(0));
  // The container itself stays attached; only its children and markers leave the view.
  EXPECT_EQ((std::vector<CKPBase*>{&r.cut}), view.Objects());
}

TEST(CutBaseTest, ViewLinkNotificationsReachEveryFigure) {
  CCutBase cut(CRect(0, 0, 100, 100), 0, nullptr);
  auto* first = new LinkProbe;
  auto* second = new LinkProbe;
  auto* own = new LinkProbe;  // not a figure: not told
  cut.AddFigureObject(first);
  cut.AddFigureObject(second);
  cut.AddOwnObject(own);
  // Both forward calls reach the figures through the plain handler and drop their first argument,
  // so (0, 7, 8) arrives as {0, 7, 8}, where the leading 0 is the handler's mark. Only
  // OnLinkNotifyEx arrives at the Ex handler.
  EXPECT_EQ(-1, cut.GetViewLink()->ForwardNotify(0, 5, 6));
  EXPECT_EQ(-1, cut.GetViewLink()->ForwardNotifyEx(0, 7, 8));
  cut.GetViewLink()->OnLinkNotifyEx(9, 10);
  const std::vector<std::vector<int>> expected = {{0, 5, 6}, {0, 7, 8}, {1, 9, 10}};
  EXPECT_EQ(expected, first->heard);
  EXPECT_EQ(expected, second->heard);
  EXPECT_TRUE(own->heard.empty());
}

}  // namespace
