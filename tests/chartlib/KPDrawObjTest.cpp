// Drawable chart objects: handles, their cursors and hit tests, resizing by a handle, the
// redraw rules of SetRect and Show, and the owned security record.
#include "chartlib/objects/KPDrawObj.h"
#include "ChartTestUtil.h"

using namespace charttest;

namespace {

// Numbers 1 to 8 are valid; 0 and 9 give (-1, -1). Corner handles sit exactly on the right and
// bottom values, and the middles round down: (20 + 61) / 2 gives 40.
TEST(KPDrawObjTest, HandlesGoClockwiseFromTheTopLeft) {
  CKPDrawObj object(CRect(10, 20, 50, 61));
  const POINT expected[] = {{-1, -1}, {10, 20}, {30, 20}, {50, 20}, {50, 40}, {50, 61}, {30, 61}, {10, 61}, {10, 40}, {-1, -1}};
  for (int h = 0; h <= 9; ++h) {
    POINT pt;
    object.GetHandlePoint(&pt, h);
    EXPECT_EQ(expected[h].x, pt.x) << h;
    EXPECT_EQ(expected[h].y, pt.y) << h;
  }
  EXPECT_EQ(8, object.GetHandleCount());
  const LPCSTR cursors[] = {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE};
  // Opposite handles resize along the same line and share a cursor, so the four repeat: 1 and 5
  // both show IDC_SIZENWSE.
  for (int h = 1; h <= 8; ++h) EXPECT_EQ(::LoadCursor(nullptr, cursors[(h - 1) % 4]), object.GetHandleCursor(h)) << h;
  EXPECT_EQ(nullptr, object.GetHandleCursor(0));
  EXPECT_TRUE(object.GetHandleRect(0, nullptr).IsRectNull());
}

// A handle is hit from 3 pixels before its point to 2 after it: for handle 1 at x = 10, 7 and 12
// hit while 13 misses. The inside of the object, such as (30, 40), belongs to no handle.
TEST(KPDrawObjTest, HitTestFindsTheFirstHandleUnderThePoint) {
  CKPDrawObj object(CRect(10, 20, 50, 60));
  const struct {
    int x, y, handle;
  } cases[] = {{10, 20, 1}, {7, 17, 1}, {12, 22, 1}, {13, 20, 0}, {30, 40, 0}, {52, 62, 5}, {11, 40, 8}, {100, 100, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.handle, object.HitTestHandles(c.x, c.y, nullptr)) << c.x << "," << c.y;
  CKPDrawObj tiny(CRect(0, 0, 2, 2));  // every handle rectangle holds the centre
  // Where handles overlap, the lowest number wins.
  EXPECT_EQ(1, tiny.HitTestHandles(1, 1, nullptr));
}

// A corner handle moves two edges and a side handle one, ignoring the other coordinate: handle 2
// takes y = 7 and drops x = 5. The result is not normalised, so handle 3 leaves right = 5 below
// left = 10, and users of the rectangle must cope with reversed edges.
TEST(KPDrawObjTest, MovingAHandleMovesItsEdges) {
  const CRect expected[] = {
      {5, 7, 50, 60}, {10, 7, 50, 60}, {10, 7, 5, 60}, {10, 20, 5, 60},
      {10, 20, 5, 7}, {10, 20, 50, 7}, {5, 20, 50, 7}, {5, 20, 50, 60},
  };
  for (int h = 1; h <= 8; ++h) {
    // A fresh object for each handle, as the moves would otherwise build on one another.
    CKPDrawObj object(CRect(10, 20, 50, 60));
    object.MoveHandleTo(h, 5, 7, nullptr);
    CRect r;
    object.GetRect(&r);
    EXPECT_EQ(expected[h - 1], r) << h;
  }
  CKPDrawObj object(CRect(10, 20, 50, 60));
  // The top left stays in place: 10 + 5 and 20 + 6 give the new right and bottom.
  object.ResizeTo(CSize(5, 6), nullptr);
  CRect r;
  object.GetRect(&r);
  EXPECT_EQ(CRect(10, 20, 15, 26), r);
}

TEST(KPDrawObjTest, SetRectRepaintsTheOldAndTheNewPlace) {
  TestView view;
  CKPDrawObj object(CRect(0, 0, 10, 10));
  CRect drawn;
  object.SetRect(CRect(1, 1, 5, 5), nullptr);
  object.GetDrawRect(&drawn);
  EXPECT_TRUE(drawn.IsRectNull());  // without a view only the rectangle changes
  EXPECT_TRUE(view.redrawn.empty());

  class Recording : public TestView {
   public:
    // Reads the draw rectangle during the call, because SetRect changes it between its two redraws
    // and afterwards just the last value could be seen.
    void RedrawObject(CKPBase* o) override {
      CRect r;
      o->GetDrawRect(&r);
      rects.push_back(r);
    }
    std::vector<CRect> rects;
  } recording;
  // The draw rectangle was still null before this call, so SetRect itself must set it to the old
  // place, redraw, then set the new place and redraw again. Without the first redraw the old
  // picture would stay on the screen.
  EXPECT_EQ(1, object.SetRect(CRect(20, 20, 30, 30), &recording));
  EXPECT_EQ((std::vector<CRect>{CRect(1, 1, 5, 5), CRect(20, 20, 30, 30)}), recording.rects);
}

TEST(KPDrawObjTest, HidingAContainerHidesItsChildrenLastFirstThenRedrawsOnce) {
  TestView view;
  // The children are declared after the container and so destroyed before it. A container must
  // therefore neither delete its children nor touch them in its destructor.
  CKPDrawObj container(CRect(0, 0, 100, 100)), first(CRect(0, 0, 10, 10)), second(CRect(10, 10, 20, 20));
  container.AddChild(&first);
  container.AddChild(&second);
  container.Show(0, &view);
  EXPECT_EQ((std::vector<CKPBase*>{&second, &first, &container}), view.redrawn);
  EXPECT_EQ(0, first.IsVisible());
  view.redrawn.clear();
  // Hiding what is already hidden changes nothing, so no redraw is asked for.
  container.Show(0, &view);
  EXPECT_TRUE(view.redrawn.empty());
}

// SetStockRecord copies the caller's record into one the object owns. CopyStockRecord only
// refreshes that copy: it answers 0 when there is none yet or when the key differs, and it never
// creates one.
TEST(KPDrawObjTest, TheOwnedRecordIsReplacedOnlyForTheSameKey) {
  CKPDrawObj object;
  StockRecord a = MakeStock(0x1101, "600000"), renamed = a, other = MakeStock(0x1201, "600000");
  std::strcpy(renamed.m_szName, "NEW");
  EXPECT_EQ(0, object.CopyStockRecord(&a));
  EXPECT_EQ(nullptr, object.GetStockRecord());
  object.SetStockRecord(nullptr);
  EXPECT_EQ(nullptr, object.GetStockRecord());
  object.SetStockRecord(&a);
  StockRecord* owned = object.GetStockRecord();
  ASSERT_NE(nullptr, owned);
  EXPECT_NE(&a, owned);
  object.SetStockRecord(&other);
  // A second SetStockRecord overwrites the same storage, so a pointer obtained earlier stays good
  // and shows the new security. It must not be used after DeleteContents.
  EXPECT_EQ(owned, object.GetStockRecord());
  EXPECT_EQ(other.m_Key, owned->m_Key);
  EXPECT_EQ(0, object.CopyStockRecord(&a));
  EXPECT_EQ(1, object.CopyStockRecord(&other));
  other.m_lPrevClose = 1234;
  EXPECT_EQ(1, object.CopyStockRecord(&other));
  EXPECT_EQ(1234, owned->m_lPrevClose);
  object.DeleteContents();
  EXPECT_EQ(nullptr, object.GetStockRecord());
}

TEST(KPDrawObjTest, HandlesAreInvertedSquaresWhenShown) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(80, 80, 1, 32, nullptr));
  CBitmap* old = dc.SelectObject(&bitmap);
  const CRect all(0, 0, 80, 80);
  struct Case {
    const char* name;
    DWORD style;
    int mode;
    CRect clip;
    bool drawn;
  } cases[] = {
      {"shown", KPSTYLE_HANDLES, 1, all, true},
      {"mode 2", KPSTYLE_HANDLES, 2, all, true},
      {"mode 0", KPSTYLE_HANDLES, 0, all, false},
      {"no handle style", 0, 1, all, false},
      {"clip elsewhere", KPSTYLE_HANDLES, 1, CRect(70, 0, 80, 5), false},
      {"excluded from tests", KPSTYLE_HANDLES | KPSTYLE_NO_HITTEST, 1, all, false},
  };
  for (const Case& c : cases) {
    // The handles invert what lies under them, so each case needs white again; on the pixels of
    // the previous case a handle would turn black back to white.
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    CKPDrawObj object(CRect(10, 20, 50, 60));
    object.AddStyle(c.style);
    object.DrawHandles(&dc, c.mode, &c.clip);
    const COLORREF on = c.drawn ? RGB(0, 0, 0) : RGB(255, 255, 255);
    EXPECT_EQ(on, dc.GetPixel(10, 20)) << c.name;
    // (8, 18) and (52, 62) are the points of handles 1 and 5 moved outwards by 2, the far corners
    // of their squares.
    EXPECT_EQ(on, dc.GetPixel(8, 18)) << c.name;
    EXPECT_EQ(on, dc.GetPixel(52, 62)) << c.name;
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(13, 20)) << c.name;  // 5 pixels wide
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(30, 40)) << c.name;
  }
  // The bitmap is destroyed before the device context, and GDI does not delete a bitmap that is
  // still selected, so the old one goes back first.
  dc.SelectObject(old);
}

TEST(KPDrawObjTest, IntersectionNeedsAVisibleNonEmptyObject) {
  CKPDrawObj object(CRect(50, 50, 10, 10));  // reversed: normalised before the test
  EXPECT_TRUE(object.IntersectsRect(CRect(40, 40, 45, 45)));
  // The argument is normalised like the object's own rectangle, which counts as (10, 10, 50, 50).
  EXPECT_TRUE(object.IntersectsRect(CRect(45, 45, 40, 40)));
  EXPECT_FALSE(object.IntersectsRect(CRect(60, 60, 70, 70)));
  object.Show(0, nullptr);
  EXPECT_FALSE(object.IntersectsRect(CRect(40, 40, 45, 45)));
  // Zero width means no intersection, even with a rectangle that encloses the object.
  CKPDrawObj empty(CRect(10, 10, 10, 50));
  EXPECT_FALSE(empty.IntersectsRect(CRect(0, 0, 100, 100)));
}

}  // namespace
