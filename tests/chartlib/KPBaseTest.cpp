// The chart object base: ids, the serial form, children, visibility, the default drag
// driven by injected messages, the graphic export and the code searches in answer bodies.
#include <filesystem>
#include <fstream>

#include "chartlib/objects/KPDrawObj.h"
#include "ChartTestUtil.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "tests/core/Installation.h"
#include "tests/core/StoredBytes.h"
#include "tests/core/TestUtil.h"

using namespace charttest;

namespace {

// Construction takes the next counter value, so the newest object's id equals the counter itself.
// SetFixedId refuses an id at or below the counter: b's own id and a's older one both answer 0,
// and the move mode stays KPMOVE_BOTH.
TEST(KPBaseTest, IdsFollowTheCounterAndFixedIdsOnlyAboveIt) {
  CKPBase a, b;
  EXPECT_EQ(a.GetId() + 1, b.GetId());
  EXPECT_EQ(b.GetId(), CKPBase::GetIdCounter());
  EXPECT_EQ(0, b.SetFixedId(b.GetId(), 1));
  EXPECT_EQ(0, b.SetFixedId(a.GetId(), 1));
  EXPECT_EQ(KPMOVE_BOTH, b.GetMoveMode());
  // Accepting a fixed id does not advance the counter, which the next check reads again: with the
  // counter at n, b gets n + 10 and the counter still says n. The accepted call also leaves the
  // move mode vertical.
  EXPECT_EQ(1, b.SetFixedId(CKPBase::GetIdCounter() + 10, 1));
  EXPECT_EQ(CKPBase::GetIdCounter() + 10, b.GetId());
  EXPECT_EQ(KPMOVE_VERTICAL, b.GetMoveMode());
}

TEST(KPBaseTest, SerialFormIsFortyNineBytesAndLoadsBack) {
  CKPBase a(CRect(1, 2, 3, 4));
  a.SetValuePair(-5, 6);
  a.AddStyle(0x80000001);
  a.Show(0, nullptr);
  a.SetHostValue(0x1234);  // what the view gave it is not part of the stored form
  // Twelve 4-byte fields fill 48 bytes and the 49th stays zero: the id at 0, the rectangle at 4,
  // four zeros at 20, the value pair at 36 and the style at 44.
  std::vector<BYTE> expected(49, 0);
  const INT32 fields[] = {(INT32)a.GetId(), 1, 2, 3, 4, 0, 0, 0, 0, -5, 6, (INT32)0x80000001};
  std::memcpy(expected.data(), fields, sizeof fields);
  EXPECT_EQ(expected, Stored(a));

  // The created object draws a fresh id from the counter, so the id check below passes only if
  // loading replaces it.
  CObject* created = RUNTIME_CLASS(CKPBase)->CreateObject();
  ASSERT_NE(nullptr, created);
  auto* b = static_cast<CKPBase*>(created);
  std::vector<BYTE> bytes = Stored(a);
  CMemFile file(bytes.data(), (UINT)bytes.size());
  {
    // The archive lives in this inner block so that it is closed before the loaded object is
    // examined.
    CArchive ar(&file, CArchive::load);
    b->Serialize(ar);
  }
  EXPECT_EQ(a.GetId(), b->GetId());
  // Storing the copy again compares every stored field at once, including those without a getter
  // here.
  EXPECT_EQ(bytes, Stored(*b));
  EXPECT_EQ(0, b->IsVisible());
  delete b;
}

// CreateObject hands out a CObject pointer. The cast relies on both classes deriving from CKPBase,
// and the delete relies on CObject's virtual destructor.
TEST(KPBaseTest, DynamicCreationMakesEachClass) {
  for (CRuntimeClass* c : {RUNTIME_CLASS(CKPBase), RUNTIME_CLASS(CKPDrawObj)}) {
    CObject* o = c->CreateObject();
    ASSERT_NE(nullptr, o);
    EXPECT_TRUE(o->IsKindOf(c));
    EXPECT_TRUE(static_cast<CKPBase*>(o)->IsKindOfOwnClass());
    delete o;
  }
  EXPECT_STREQ("CKPDrawObj", RUNTIME_CLASS(CKPDrawObj)->m_lpszClassName);
}

// A null child keeps its slot: c1 is at 0, the null at 1 and c2 at 2, so index 3 is the first
// beyond the end. The search by id has to step over the null to reach c2, and it looks among the
// children, not at the parent itself.
TEST(KPBaseTest, ChildrenByIndexAndById) {
  CKPBase parent, c1, c2;
  parent.AddChild(&c1);
  parent.AddChild(nullptr);
  parent.AddChild(&c2);
  EXPECT_EQ(nullptr, parent.GetChildAt(-1));
  EXPECT_EQ(nullptr, parent.GetChildAt(3));
  EXPECT_EQ(&c2, parent.GetChildAt(2));
  EXPECT_EQ(&c2, parent.FindChildById(c2.GetId()));
  EXPECT_EQ(nullptr, parent.FindChildById(parent.GetId()));
}

TEST(KPBaseTest, VisibilityStyleAndMark) {
  CKPBase a;
  EXPECT_EQ(1, a.IsVisible());
  a.AddStyle(KPSTYLE_HIDDEN);
  EXPECT_EQ(0, a.IsVisible());
  // The answer is the complement of the bits passed in, that is, the mask applied to the style.
  EXPECT_EQ(~KPSTYLE_HIDDEN, a.RemoveStyle(KPSTYLE_HIDDEN));
  EXPECT_EQ(1, a.IsVisible());
  // SetMark works through a style bit: a null argument sets KPSTYLE_UNMARKED and a non-null one
  // clears it.
  a.SetMark(nullptr);
  EXPECT_TRUE(a.HasStyle(KPSTYLE_UNMARKED));
  a.SetMark(&a);
  EXPECT_FALSE(a.HasStyle(KPSTYLE_UNMARKED));
  a.SetKindCode(-3);
  EXPECT_TRUE(a.IsKindCode(-3));
  EXPECT_FALSE(a.IsSelectable());
  a.AddFlags(KPFLAG_SELECTABLE);
  EXPECT_TRUE(a.IsSelectable());
}

// Both objects change from visible to hidden with a view at hand, but only the CKPDrawObj asks
// that view for a redraw. The plain base object just changes its state.
TEST(KPBaseTest, ShowRedrawsOnlyDrawables) {
  TestView view;
  CKPBase plain(CRect(0, 0, 10, 10));
  CKPDrawObj drawable(CRect(0, 0, 10, 10));
  EXPECT_EQ(1, plain.Show(1, &view));  // no change
  plain.Show(0, &view);
  EXPECT_TRUE(view.redrawn.empty());
  drawable.Show(0, &view);
  EXPECT_EQ(std::vector<CKPBase*>{&drawable}, view.redrawn);
}

// A drawable in a pane that notices when a child was moved.
class Pane : public CKPBase {
 public:
  void OnChildMoved(CKPBase* child) override { moved.push_back(child); }
  // One entry per notification, so the size tells how often the parent was told. The pointers are
  // not owned.
  std::vector<CKPBase*> moved;
};

// OnLButtonDown runs the whole drag in a message loop of its own, so the messages must be in the
// queue before the call. The object starts at (10, 10, 60, 40) and is pressed at (20, 20). It ends
// up shifted by the last mouse position less the press point: in "both", (50, 35) gives (30, 15)
// and the rectangle (40, 25, 90, 55). The earlier move to (25, 22) adds nothing, because offsets
// are not summed.
TEST(KPBaseTest, DefaultDragFollowsTheMouseInItsMoveMode) {
  struct Move {
    int x, y;
  };
  struct Case {
    const char* name;
    BYTE mode;
    std::vector<Move> moves;
    // The ending message carries the press point, not the last position, so the final place must
    // come from the last WM_MOUSEMOVE. A right button press ends the drag and keeps the move,
    // while Escape puts the object back.
    UINT end;  // the message that ends the drag
    // 1 when the object has moved, 0 after Escape or when the mode leaves no offset: in vertical
    // mode (70, 20) differs from the press point in x alone.
    int result;
    CRect rect;
  } cases[] = {
      {"both", KPMOVE_BOTH, {{25, 22}, {50, 35}}, WM_LBUTTONUP, 1, CRect(40, 25, 90, 55)},
      {"horizontal", KPMOVE_HORIZONTAL, {{50, 35}}, WM_LBUTTONUP, 1, CRect(40, 10, 90, 40)},
      {"vertical only moves", KPMOVE_VERTICAL, {{20, 40}}, WM_LBUTTONUP, 1, CRect(10, 30, 60, 60)},
      {"sideways in vertical mode", KPMOVE_VERTICAL, {{70, 20}}, WM_LBUTTONUP, 0, CRect(10, 10, 60, 40)},
      {"escape", KPMOVE_BOTH, {{50, 35}}, WM_KEYDOWN, 0, CRect(10, 10, 60, 40)},
      {"right button", KPMOVE_BOTH, {{30, 20}}, WM_RBUTTONDOWN, 1, CRect(20, 10, 70, 40)},
  };
  for (const Case& c : cases) {
    TestView view;
    Pane pane;
    CKPDrawObj object(CRect(10, 10, 60, 40));
    // The view supplies the window for the drag and the pane receives OnChildMoved, so both are
    // set before the press.
    object.SetOwner(&view);
    object.SetParent(&pane);
    object.SetMoveMode(c.mode);
    HWND hwnd = view.GetSafeHwnd();
    // Posted rather than sent: a sent message would be handled at once, before there is a drag to
    // take it.
    for (const Move& m : c.moves) ::PostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(m.x, m.y));
    ::PostMessage(hwnd, c.end, c.end == WM_KEYDOWN ? VK_ESCAPE : 0, MAKELPARAM(20, 20));
    EXPECT_EQ(c.result, object.OnLButtonDown(MK_LBUTTON, 20, 20, 0)) << c.name;
    CRect rect;
    object.GetRect(&rect);
    EXPECT_EQ(c.rect, rect) << c.name;
    // The parent is told once per completed drag, not per mouse message: "both" has two moves and
    // one notification. A drag that answers 0 tells it nothing.
    EXPECT_EQ(c.result ? 1u : 0u, pane.moved.size()) << c.name;
    // Capture and cursor clipping affect more than this window, so every way out of the drag has
    // to give both back.
    EXPECT_EQ(nullptr, ::GetCapture()) << c.name;
    RECT clip, screen;
    ::GetClipCursor(&clip);
    ::GetWindowRect(::GetDesktopWindow(), &screen);
    EXPECT_TRUE(::EqualRect(&clip, &screen)) << c.name;  // the cursor is free again
    // The next case needs an empty queue, since its drag would take leftover messages for its own.
    charttest::Drain();
  }
}

TEST(KPBaseTest, DragRectangleIsConfinedToTheViewLessMargins) {
  TestView view;
  CKPDrawObj object(CRect(10, 10, 60, 40));
  CRect tip;
  EXPECT_EQ(0, object.GetTipRect(&tip, 0, 0));  // no view
  object.SetOwner(&view);
  ASSERT_EQ(1, object.GetTipRect(&tip, 0, 0));
  EXPECT_EQ(CRect(110, 115, 390, 285), tip);
  object.Show(0, nullptr);
  // No message was posted, so the refusal has to come before the drag loop starts; a hidden object
  // that entered it would wait here without end.
  EXPECT_EQ(0, object.OnLButtonDown(MK_LBUTTON, 20, 20, 0));  // hidden: no drag
}

// The second argument chooses the form: 1 is refused with a prompt and answer 0 before any file is
// created, while 2 writes the bitmap and answers 1. A path that cannot be written answers -1 with
// a prompt of its own.
TEST(KPBaseTest, ExportWritesOnlyTheGraphicForm) {
  TestView view;
  CKPBase object;
  object.SetOwner(&view);
  const std::string bmp = Installation::Path("export.bmp"), txt = Installation::Path("export.txt");
  EXPECT_EQ(0, object.ExportToFile(txt.c_str(), 1, 0));
  EXPECT_FALSE(std::filesystem::exists(txt));
  // The prompts add up over the test, so the refusal is entry 0 and the failed save entry 1. The
  // size is asserted first because the next line indexes the list.
  ASSERT_EQ(1u, view.wnd.prompts.size());
  EXPECT_EQ(Gbk("对不起，此页面仅支持图形方式的导出！"), view.wnd.prompts[0]);
  EXPECT_EQ(1, object.ExportToFile(bmp.c_str(), 2, 0));
  std::ifstream f(bmp, std::ios::binary);
  char magic[2] = {};
  f.read(magic, 2);
  EXPECT_EQ('B', magic[0]);
  EXPECT_EQ('M', magic[1]);
  EXPECT_EQ(-1, object.ExportToFile(Installation::Path("no/such/dir/x.bmp").c_str(), 2, 0));
  ASSERT_EQ(2u, view.wnd.prompts.size());
  EXPECT_EQ(Gbk("保存失败"), view.wnd.prompts[1]);
}

// Answer bodies built entry by entry behind a header whose count may lie.
class Body {
 public:
  // The header is 20 zero bytes with the entry count at offset 16. Entry and Quote never correct
  // that count, so a case can claim more entries than it appends.
  explicit Body(INT32 count) : bytes_(20, 0) { std::memcpy(bytes_.data() + 16, &count, 4); }
  // A key, then `gap` bytes before the item count, then count * item bytes.
  Body& Entry(WORD type, const char* code, int gap, INT32 items, int itemSize) {
    StockKey key;
    key.Set(type, code);
    Append(&key, 8);
    // The gap is measured from the start of the entry and includes the 8 key bytes: 8 adds nothing
    // and 16 adds eight zeros. A value below 8 would cut into the key just written.
    bytes_.resize(bytes_.size() + gap - 8);
    Append(&items, 4);
    // A negative count is written as given but adds no item bytes.
    bytes_.resize(bytes_.size() + (size_t)std::max(items, 0) * itemSize);
    return *this;
  }
  // A quote entry: the key, the rest of the 32-byte head and the real-time block.
  Body& Quote(WORD type, const char* code, int block) {
    StockKey key;
    key.Set(type, code);
    Append(&key, 8);
    bytes_.resize(bytes_.size() + 24 + block);
    return *this;
  }
  // Shortens the last entry without touching any count, which makes a body that ends inside an
  // entry. The caller must not cut more than the body holds.
  Body& Cut(size_t n) {
    bytes_.resize(bytes_.size() - n);
    return *this;
  }
  // The pointer holds until the next Entry, Quote or Cut, which may move the bytes.
  const BYTE* Data() const { return bytes_.data(); }
  int Length() const { return (int)bytes_.size(); }

 private:
  void Append(const void* p, size_t n) {
    const BYTE* b = static_cast<const BYTE*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  std::vector<BYTE> bytes_;
};

// The result is the byte offset of the matching entry counted from the end of the 20-byte header,
// or -1. In the 24-byte form the first entry takes 8 + 4 + 2 * 24 = 60 bytes, so the second is
// found at 60. In the 8-byte form the count follows 16 bytes, and 16 + 4 + 3 * 8 = 44.
TEST(KPBaseCodeSearchTest, EntriesWithItemsAreSteppedOverByTheirCounts) {
  StockRecord a = MakeStock(0x1101, "600000"), b = MakeStock(0x1201, "000001"), c = MakeStock(0x1101, "600001"),
              absent = MakeStock(0x1101, "600009");
  CKPDrawObj object;
  struct Case {
    const char* name;
    bool wide;  // FindCodeEntry24 over 24-byte items, else FindCodeEntry over 8-byte items
    // Held by value, because the chained calls answer a reference to a temporary that dies once
    // the table is built.
    Body body;
    const StockRecord* key;
    // A matching key is not enough: in "items beyond the body" the second key is c's, but its nine
    // items no longer fit, so the answer is -1. A negative item count ends the walk, so the entry
    // behind it is not reached.
    int result;
  } cases[] = {
      {"24: first", true, Body(3).Entry(0x1101, "600000", 8, 2, 24).Entry(0x1201, "000001", 8, 0, 24), &a, 0},
      {"24: after items", true, Body(3).Entry(0x1101, "600000", 8, 2, 24).Entry(0x1201, "000001", 8, 0, 24), &b, 60},
      {"24: absent", true, Body(2).Entry(0x1101, "600000", 8, 2, 24).Entry(0x1201, "000001", 8, 0, 24), &absent, -1},
      {"24: count beyond the body", true, Body(40).Entry(0x1101, "600000", 8, 1, 24), &absent, -1},
      {"24: items beyond the body", true, Body(2).Entry(0x1101, "600000", 8, 0, 24).Entry(0x1101, "600001", 8, 9, 24).Cut(24),
       &c, -1},
      {"24: negative items", true, Body(2).Entry(0x1101, "600000", 8, -3, 24).Entry(0x1201, "000001", 8, 0, 24), &b, -1},
      {"8: after items", false, Body(2).Entry(0x1101, "600000", 16, 3, 8).Entry(0x1201, "000001", 16, 1, 8), &b, 44},
      {"8: count beyond the body", false, Body(1000).Entry(0x1101, "600000", 16, 3, 8), &b, -1},
      {"8: short header", false, Body(1).Cut(4), &a, -1},
  };
  for (const Case& c : cases) {
    const int found = c.wide ? object.FindCodeEntry24(c.body.Data(), c.body.Length(), c.key)
                             : object.FindCodeEntry(c.body.Data(), c.body.Length(), c.key);
    EXPECT_EQ(c.result, found) << c.name;
  }
  // Without a record, the object's own security; with neither, -1.
  Body body = Body(1).Entry(0x1101, "600000", 8, 0, 24);
  EXPECT_EQ(-1, object.FindCodeEntry24(body.Data(), body.Length(), nullptr));
  // A null key falls back on the record the object holds, so the same call that failed above now
  // finds the entry at 0.
  object.SetStockRecord(&a);
  EXPECT_EQ(0, object.FindCodeEntry24(body.Data(), body.Length(), nullptr));
}

// The entries start at 0, 32, 176 and 232 behind the header: a bare head of 32 bytes, then 32 +
// 112 = 144, then 32 + 24 = 56. A wrong block size for one market would misplace every entry after
// it.
TEST(KPBaseCodeSearchTest, QuoteEntriesStepByTheirMarketsBlock) {
  StockRecord fx = MakeStock(0x8101, "USDJPY"), stock = MakeStock(0x1101, "600000");
  CKPDrawObj object;
  // An entry of a market without a real-time block is just its head.
  Body body = Body(4).Quote(0x3001, "X1", 0).Quote(0x1101, "600000", 112).Quote(0x8101, "USDJPY", 24).Quote(0x1101, "600000", 112);
  const BYTE* entry = nullptr;
  // Without a list the answer is the zero-based index of the entry, here the third, and its
  // address goes to the last argument.
  EXPECT_EQ(2, object.FindQuoteEntry(body.Data(), body.Length(), &fx, nullptr, &entry));
  EXPECT_EQ(body.Data() + 20 + 32 + 144, entry);
  CPtrArray matches;
  // With a list the answer is the number of matches and not an index: the two stock entries have
  // indexes 1 and 3.
  EXPECT_EQ(2, object.FindQuoteEntry(body.Data(), body.Length(), &stock, &matches, nullptr));
  EXPECT_EQ(body.Data() + 20 + 32, matches[0]);
  EXPECT_EQ(body.Data() + 20 + 32 + 144 + 56, matches[1]);
  // A count beyond the body and a last entry cut short.
  Body lying = Body(50).Quote(0x1101, "600000", 112).Quote(0x8101, "USDJPY", 24).Cut(1);
  // The currency entry keeps its key but is one byte short of its 56, so it does not count as
  // found. The complete entry before it is still found at index 0 below.
  EXPECT_EQ(-1, object.FindQuoteEntry(lying.Data(), lying.Length(), &fx, nullptr, &entry));
  StockKey key = stock.m_Key;
  EXPECT_EQ(0, object.FindQuoteEntryByKey(lying.Data(), lying.Length(), &key, nullptr));
}

TEST(KPBaseCodeSearchTest, AnAnswerRecordNamesItsSecurity) {
  AddMarket(0x1100, {{1, {"600000", "600001"}}});
  StockRecord a = MakeStock(0x1101, "600000"), b = MakeStock(0x1101, "600001");
  CKPDrawObj object;
  object.SetStockRecord(&a);
  BYTE answer[28] = {};
  // The security's key sits at offset 8 of the record, so at least 16 bytes are needed to read it;
  // the 12 passed further down are too few.
  std::memcpy(answer + 8, &a.m_Key, 8);
  EXPECT_TRUE(object.IsAnswerForObject(answer, sizeof answer, nullptr));
  // A record passed in takes the place of the object's own, so b is compared although the object
  // holds a.
  EXPECT_FALSE(object.IsAnswerForObject(answer, sizeof answer, &b));
  RemoveMarketInfo(0x1100);
  EXPECT_FALSE(object.IsAnswerForObject(answer, 12, nullptr));  // too short for its key
  struct Linked {
    int first;
    CKPBase* object;
  };
  Linked link{0, &object};
  // The object pointer is expected in the second pointer-sized slot. The assertion proves that
  // padding after the int puts it there whatever the pointer size.
  static_assert(sizeof(Linked) == 2 * sizeof(void*));
  EXPECT_TRUE(object.IsLinkedTo(&link));
  EXPECT_FALSE(object.IsLinkedTo(nullptr));
}

}  // namespace
