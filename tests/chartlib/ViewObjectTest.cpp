// The view object's own state: its object list, the security hand-out to its objects, its
// state flags, and the view link of the objects it hosts.
#include "chartlib/data/DataProvider.h"
#include "chartlib/objects/KPDrawObj.h"
#include "ChartTestUtil.h"
#include "core/tables/KLineRecord.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"

using namespace charttest;

namespace {

TEST(ViewObjectTest, ObjectsAreListedOnceAndHearOfChangedSecurities) {
  TestView view;
  CKPDrawObj a, b;
  // `changed` keeps the key of `s` but lives at another address, so the notice below cannot find
  // `a` by comparing pointers.
  StockRecord s = MakeStock(0x1101, "600000"), changed = s;
  changed.m_lPrevClose = 77;
  a.SetStockRecord(&s);
  view.AddObject(&a);
  view.AddObject(&a);
  view.AddObject(&b);
  EXPECT_EQ(2, view.GetObjectList()->GetCount());
  // The answer counts the objects that took the record, not those listed: `a` holds this security,
  // while `b` has none and must stay without one.
  EXPECT_EQ(1, view.NotifyObjects(&changed));
  EXPECT_EQ(77, a.GetStockRecord()->m_lPrevClose);
  EXPECT_EQ(nullptr, b.GetStockRecord());
  view.RemoveObject(&a);
  EXPECT_EQ(1, view.GetObjectList()->GetCount());
  view.RemoveAllObjects();
  EXPECT_EQ(0, view.GetObjectList()->GetCount());
}

TEST(ViewObjectTest, StateFlagsAndViewRectangleRedrawWhenAsked) {
  TestView view;
  EXPECT_EQ(0x30u, view.TestStateFlags(0xFF));
  view.SetStateFlags(0x1, FALSE);
  view.ClearStateFlags(0x10, TRUE);
  // The flags run from 0x30 to 0x31 after the set and to 0x21 after the clear. Only the clear asks
  // for a redraw, hence one entry in `redrawn`.
  EXPECT_EQ(0x21u, view.TestStateFlags(0xFF));
  EXPECT_EQ(1u, view.redrawn.size());
  view.SetViewRect(CRect(0, 0, 5, 5));
  view.SetViewRect(CRect(0, 0, 5, 5));
  // Two calls with equal rectangles add one redraw between them, taking the total from 1 to 2.
  EXPECT_EQ(2u, view.redrawn.size());
}

TEST(ViewObjectTest, TheCurrentPageNamesTheCurrentSecurity) {
  TestView view;
  CKPDrawObj page;
  StockRecord s = MakeStock(0x1201, "000002");
  page.SetStockRecord(&s);
  view.SetCurrentPage(&page);
  EXPECT_EQ(page.GetStockRecord(), view.GetCurrentStock());
}

TEST(ViewObjectTest, AnObjectWithoutAViewUsesTheProvidersDefaultView) {
  TestView view;
  CKPBase object(CRect(0, 0, 1, 1));
  EXPECT_EQ(nullptr, object.GetViewLink()->GetView());
  // Nothing ties the object to this provider directly. The link that answered null above finds the
  // view now, so the view is looked up when asked for and not fixed at construction.
  CDataProvider provider;
  provider.SetDefaultView(&view);
  EXPECT_EQ(&view, object.GetViewLink()->GetView());
  CKPBase hosted;  // the default constructor takes that view as its own
  EXPECT_EQ(&view, hosted.GetOwnerView());
  // The answer is -1 even though a default view can be reached by now.
  EXPECT_EQ(-1, object.GetViewLink()->ForwardNotify(0, 1, 2));
}

// A view that gives its objects a host value and has a report table to refresh.
class HostView : public TestView {
 public:
  int GetHostValue() override { return 42; }
  BOOL IsTableShown() override { return table; }
  void RequestTableData() override { ++tableRequests; }
  BOOL table = FALSE;
  int tableRequests = 0;
};

class RefreshedPage : public CKPDrawObj {
 public:
  void Refresh() override { ++refreshes; }
  int refreshes = 0;
};

TEST(ViewObjectTest, AddedObjectsKeepTheHostValue) {
  HostView view;
  CKPDrawObj a;
  EXPECT_EQ(42, view.AddObject(&a));
  EXPECT_EQ(42, a.GetHostValue());
  // Zeroed first, so that the 42 below can only come from the second AddObject.
  a.SetHostValue(0);
  EXPECT_EQ(42, view.AddObject(&a));  // listed once, the value given again
  EXPECT_EQ(42, a.GetHostValue());
  EXPECT_EQ(1, view.GetObjectList()->GetCount());
  EXPECT_EQ(42, view.AddObject(nullptr));
}

TEST(ViewObjectTest, RefreshGoesToThePageElseToTheShownTable) {
  HostView view;
  view.RefreshData();  // neither: nothing
  view.table = TRUE;
  view.RefreshData();
  EXPECT_EQ(1, view.tableRequests);
  RefreshedPage page;
  // The table is still shown here, so a request count that stays at 1 proves that the page takes
  // the refresh alone.
  view.SetCurrentPage(&page);
  view.RefreshData();
  EXPECT_EQ(1, page.refreshes);
  EXPECT_EQ(1, view.tableRequests);
}

TEST(ViewObjectTest, DataBufferIsTheKLineCopy) {
  TestView view;
  KLineRecord bars[2]{};
  ASSERT_TRUE(view.SetKLineCopy(bars, 2));
  ASSERT_NE(nullptr, view.GetKLineCopy());
  view.FreeDataBuffer();
  EXPECT_EQ(nullptr, view.GetKLineCopy());
  view.FreeDataBuffer();  // twice is harmless
}

TEST(ViewObjectTest, SerialisingTheViewObjectSavesItsState) {
  TestView view, loaded;
  view.SetPageKind(4);
  view.SetPageMode(2);
  view.GetPageParams()->type = 105;
  CMemFile file;
  {
    // The inner block ends the archive before the file is rewound: CArchive buffers what it
    // writes, and its destructor flushes the rest into the file.
    CArchive ar(&file, CArchive::store);
    view.SerializeViewObject(ar);
  }
  file.SeekToBegin();
  {
    CArchive ar(&file, CArchive::load);
    loaded.SerializeViewObject(ar);
  }
  EXPECT_EQ(4, loaded.GetPageKind(nullptr));
  EXPECT_EQ(2, loaded.GetPageMode());
  EXPECT_EQ(105, loaded.GetPageParams()->type);
}

}  // namespace
