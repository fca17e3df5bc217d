// The view object's own state: periods, stepping through securities, page kinds, shared
// pages, the history with going back, the K-line copy and the saved state.
#include <cstring>

#include "chartlib/panes/CutBase.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockRecord.h"
#include "core/tables/KLineRecord.h"
#include "PanesTestUtil.h"
#include "platform/base/GlobalMemory.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/MemFile.h"
#include "studies/StudyViewObject.h"

using namespace panestest;

namespace {

TEST(ViewObjectTest, PeriodsStepInARing) {
  CStudyViewObject view;
  // A period outside 1 to 9 has no place in the ring, so 10 and 0 both go to 6 in either
  // direction. Inside it the ends join: 9 steps on to 1 and 1 back to 9.
  struct Case {
    int period, next, previous;
  } cases[] = {{1, 2, 9}, {5, 6, 4}, {9, 1, 8}, {10, 6, 6}, {0, 6, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.next, view.NextPeriod(c.period)) << c.period;
    EXPECT_EQ(c.previous, view.PrevPeriod(c.period)) << c.period;
  }
  // The low byte 7 is the period, and -1 below stands for it, so the next one is 8. SetPeriod(3)
  // returns the second byte, 0x0A, and leaves both that byte and the top one zero.
  view.GetPageParams()->selector = 0x05000A07;
  EXPECT_EQ(7, view.GetPeriod());
  EXPECT_EQ(8, view.NextPeriod(-1));
  EXPECT_EQ(0x0A, view.SetPeriod(3));
  EXPECT_EQ(3, view.GetPeriod());
  EXPECT_EQ(0x00080003, view.GetPageParams()->selector);  // the high byte 5 + 3
}

StockRecord Stock(const char* code) {
  StockRecord r;
  r.m_Key.Set(0x1100, code);
  return r;
}

// A view whose current security is a given record.
class StockView : public CStudyViewObject {
 public:
  StockRecord* GetCurrentStock() override { return current; }
  StockRecord* current = nullptr;
};

TEST(ViewObjectTest, SteppingThroughTheListWrapsAtBothEnds) {
  StockRecord a = Stock("600000"), b = Stock("600001"), c = Stock("60000A");
  StockView view;
  CPtrArray stocks;
  for (StockRecord* r : {&a, &b, &c}) stocks.Add(r);
  StockRecord current = Stock("60000a");  // codes compare without case
  view.current = &current;
  // The current record is not in the list itself; it is matched by its key with "60000A" at index
  // 2.
  EXPECT_EQ(2, view.SetStockList(&stocks, nullptr));
  EXPECT_EQ(&a, view.NextStock(&current, TRUE));
  EXPECT_EQ(0, view.GetStockIndex());
  EXPECT_EQ(&c, view.NextStock(&a, FALSE));
  EXPECT_EQ(&b, view.NextStock(&c, FALSE));
  EXPECT_EQ(0, view.GetStockList(-1)->GetSize());
  EXPECT_EQ(nullptr, view.NextStock(&a, TRUE));  // no list, no provider
  view.current = nullptr;
  EXPECT_EQ(-1, view.SetStockList(&stocks, nullptr));
}

TEST(ViewObjectTest, ObjectsPageKindsAndTypes) {
  RecordingView view;
  CKPBase object;
  view.AddObject(&object);
  view.AddObject(&object);
  EXPECT_EQ(1u, view.Objects().size());
  struct Case {
    int type, kind;
  } cases[] = {{140, 0}, {105, 4}, {36, 5}, {16, 6}, {27, 9}, {31, 7}, {113, 3}, {114, 15}, {116, 17}, {24, 0}};
  for (const Case& c : cases) {
    PageParams params{};
    params.type = c.type;
    EXPECT_EQ(c.kind, view.GetPageKind(&params)) << c.type;
  }
  view.SetPageKind(4);
  EXPECT_TRUE(view.IsPageKind(4));
  EXPECT_TRUE(view.OnPageInstalled());
  // A view of kind 4 also takes type 36, whose own kind is 5, so acceptance is wider than an equal
  // kind.
  for (int t : {36, 105}) EXPECT_TRUE(view.AcceptsPageType(t));
  for (int t : {35, 140}) EXPECT_FALSE(view.AcceptsPageType(t));
  EXPECT_EQ(0x30u, view.TestStateFlags(0xFFFFFFFF));
}

// A page that notes what reaches it and may handle going back itself.
class CountedPage : public CCutBase {
 public:
  explicit CountedPage(int* deleted = nullptr) : deleted_(deleted) {}
  // Counts through a pointer because the page is gone when the test looks at the number.
  ~CountedPage() override {
    if (deleted_) ++*deleted_;
  }
  int TakePendingValue() override { return handlesBack; }
  int OnScrollCommand(CViewObject*, int n, int flag) override {
    scrolls.push_back(n * 10 + flag);
    return 1;
  }
  int handlesBack = 0;
  std::vector<int> scrolls;
  int* deleted_;
};

// A view whose factory shows the page of a history entry again.
class HistoryView : public RecordingView {
 public:
  short CreateCutPage(const PageParams* params, int, int, LPARAM, LPARAM) override {
    opened.push_back(params->type);
    // The id is 0, so the entry is found by its parameters, and its page is reused instead of a
    // new one being built.
    if (PageHistoryEntry* e = FindHistoryEntry(&m_History, 0, params)) SetCurrentPage(e->page);
    return 1;
  }
  std::vector<int> opened;
};

TEST(ViewObjectTest, GoingBackOpensThePreviousPageAndDropsTheLeftOne) {
  // Must be declared before the view, which may still delete pages that write to it while the view
  // is destroyed.
  int deleted = 0;
  HistoryView view;
  auto* first = new CountedPage(&deleted);
  auto* second = new CountedPage(&deleted);
  PageParams p1{}, p2{};
  p1.type = 105;
  p2.type = 96;
  // Entered with TRUE, the pages are deleted by the view along with their entries, so the test
  // never deletes them.
  view.AddHistoryEntry(first, p1, TRUE);
  view.AddHistoryEntry(second, p2, TRUE);
  view.SetCurrentPage(second);
  second->handlesBack = 1;
  view.GoBack();  // the page goes back by itself
  EXPECT_TRUE(view.opened.empty());

  // A zero tells the view that the page did not go back itself, so the view takes the step through
  // its history.
  second->handlesBack = 0;
  view.GoBack();
  EXPECT_EQ(std::vector<int>{105}, view.opened);
  EXPECT_EQ(first, view.GetCurrentPage());
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(1, view.GetHistory()->GetSize());
  EXPECT_EQ(std::vector<int>{0}, view.refreshes);
  view.GoBack();  // nothing before the first page
  EXPECT_EQ(1u, view.opened.size());
  EXPECT_EQ(first, view.GetCurrentPage());

  view.ScrollPage(1);
  view.ScrollPage(4);
  // Commands 1 and 4 arrive as n with a flag of 0 and 1; 6 does not reach the page at all.
  view.ScrollPage(6);
  EXPECT_EQ((std::vector<int>{10, 41}), first->scrolls);
  view.DropCurrentEntry();
  EXPECT_EQ(2, deleted);
  EXPECT_EQ(nullptr, view.GetCurrentPage());
  view.GoBack();  // without a page: nothing
}

TEST(ViewObjectTest, SharingPagesTakesTheOtherViewsOwnPagesAndHistory) {
  int deleted = 0;
  {
    // The views live in a block of their own so that their destructors have run before the
    // deletions are counted.
    CStudyViewObject own, other, third;
    auto* tech = new CountedPage(&deleted);
    auto* trend = new CountedPage(&deleted);
    other.SetOwnPage(VIEWPAGE_TECH_ANALYSIS, tech);
    third.SetOwnPage(VIEWPAGE_STOCK_TREND, trend);
    other.SharePages(&third);
    EXPECT_EQ(0, own.SharePages(nullptr));
    EXPECT_EQ(1, own.SharePages(&other));
    EXPECT_EQ(tech, own.GetSharedPage(VIEWPAGE_TECH_ANALYSIS));
    EXPECT_EQ(trend, own.GetSharedPage(VIEWPAGE_STOCK_TREND));  // passed on from the third view
    EXPECT_EQ(other.GetHistory(), own.GetSharedHistory());
    own.SetPageKind(5);
    EXPECT_EQ(tech, own.GetTechAnalysisPage());
    own.SetPageKind(3);
    EXPECT_EQ(nullptr, own.GetTechAnalysisPage());
    PageParams p{};
    // Added after SharePages and with FALSE: the entry is still found through the other view, so
    // the history is shared and not copied, and the page is not deleted a second time.
    other.AddHistoryEntry(tech, p, FALSE);
    EXPECT_NE(nullptr, own.FindHistoryEntry(own.GetHistory(), tech->GetId(), nullptr));  // in the shared history
  }
  EXPECT_EQ(2, deleted);  // each page deleted once, by the view that owns it
}

TEST(ViewObjectTest, KLineCopyIsMovableGlobalMemory) {
  CStudyViewObject view;
  KLineRecord bars[3]{};
  for (int i = 0; i < 3; ++i) bars[i].m_lClose = 100 + i;
  ASSERT_TRUE(view.SetKLineCopy(bars, 3));
  HGLOBAL copy = view.GetKLineCopy();
  EXPECT_EQ(sizeof bars, ::GlobalSize(copy));
  auto* p = static_cast<KLineRecord*>(::GlobalLock(copy));
  EXPECT_EQ(102, p[2].m_lClose);
  ::GlobalUnlock(copy);
  // A count of zero fails and also gives up the copy held so far.
  EXPECT_FALSE(view.SetKLineCopy(bars, 0));
  EXPECT_EQ(nullptr, view.GetKLineCopy());
}

TEST(ViewObjectTest, StateAndPageAreSavedAndLoaded) {
  CStudyViewObject saved;
  saved.SetPageKind(4);
  saved.SetPageMode(2);
  saved.GetPageParams()->type = 105;
  saved.GetPageParams()->SetName("K");
  CCutBase page(CRect(1, 2, 3, 4), 0, nullptr);
  saved.SetCurrentPage(&page);
  CMemFile file;
  {
    // The archive's destructor flushes its buffer into the file, so the block has to end before
    // the rewind.
    CArchive ar(&file, CArchive::store);
    saved.SaveState(ar);
    saved.SavePage(ar);
    saved.SetCurrentPage(nullptr);
    // Saves the case of no page; the loading side needs a matching second call to keep the same
    // order.
    saved.SavePage(ar);
  }
  file.SeekToBegin();
  // The version is global, so it is put back after loading to leave other tests unaffected.
  const short version = PageFormatVersion;
  PageFormatVersion = 1;  // pages saved by this program carry the parameters' tail
  CStudyViewObject loaded;
  CCutBase target;
  // The saved page's data goes into the page that is current, so one has to be set before loading.
  loaded.SetCurrentPage(&target);
  {
    CArchive ar(&file, CArchive::load);
    loaded.SaveState(ar);
    loaded.SavePage(ar);
    loaded.SavePage(ar);
  }
  PageFormatVersion = version;
  EXPECT_EQ(4, loaded.GetPageKind(nullptr));
  EXPECT_TRUE(loaded.IsPageMode2());
  EXPECT_EQ(105, loaded.GetPageParams()->type);
  EXPECT_EQ(CString("K"), loaded.GetPageParams()->GetName());
  CRect rc;
  target.GetRect(&rc);
  EXPECT_EQ(CRect(1, 2, 3, 4), rc);
}

}  // namespace
