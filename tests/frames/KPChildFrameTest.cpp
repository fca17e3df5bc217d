// The page frame class on its own: the inflated download block and the search page layout.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "FrameTestUtil.h"
#include "app/bars/DlgToolBarBase.h"
#include "grid/PacketDelivery.h"
#include "views/pageview/CutPageBox.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"

// Views of the info pages, known to the page frame by their class names.
namespace infoviews {
class CKPIEView : public CView {
  DECLARE_DYNCREATE(CKPIEView)
 protected:
  // OnDraw is pure virtual in CView, so even a view that draws nothing has to define it.
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CKPIEView, CView)
class CKPHtmlManView : public CKPBaseView {
  DECLARE_DYNCREATE(CKPHtmlManView)
};
IMPLEMENT_DYNCREATE(CKPHtmlManView, CKPBaseView)
class CInfoTextCtrl : public CView {
  DECLARE_DYNCREATE(CInfoTextCtrl)
 protected:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CInfoTextCtrl, CView)
class CViewInfo : public CViewCutPage {
  DECLARE_DYNCREATE(CViewInfo)
};
// Since this is a page view by its base class as well, the name and the type can both be matched
// on it.
IMPLEMENT_DYNCREATE(CViewInfo, CViewCutPage)
}  // namespace infoviews

namespace {

// {reserved, compressed length, uncompressed length, compressed bytes}
std::vector<BYTE> DownloadBlock(const std::vector<BYTE>& plain, INT32 nStatedPlain) {
  // compress needs room for the worst case, which compressBound gives. It then sets n to the
  // length really used, so the block is sized only after the call.
  uLongf n = compressBound(static_cast<uLong>(plain.size()));
  std::vector<BYTE> packed(n);
  compress(packed.data(), &n, plain.data(), static_cast<uLong>(plain.size()));
  std::vector<BYTE> block(12 + n);
  const INT32 nPacked = static_cast<INT32>(n);
  std::memcpy(&block[4], &nPacked, 4);
  // The stated length is written as given, not taken from the data, so a case can make it disagree
  // with the stream.
  std::memcpy(&block[8], &nStatedPlain, 4);
  std::memcpy(&block[12], packed.data(), n);
  return block;
}

// The pointer travels as the message's LPARAM, so the block must live until the call returns; a
// temporary passed as the argument does. The result is the address of the inflated buffer, which
// the frame keeps, or 0.
LRESULT Download(CKPChildFrame& frame, const std::vector<BYTE>& block) {
  return frame.OnDownloadMessage(1000, reinterpret_cast<LPARAM>(block.data()));
}

TEST(PageFrameDownload, InflatesTheBlockAndKeepsOnlyTheLastBuffer) {
  CKPChildFrame frame;
  const std::vector<BYTE> plain(3000, 'x');
  const auto good = DownloadBlock(plain, 3000);
  const auto* first = reinterpret_cast<const BYTE*>(Download(frame, good));
  ASSERT_NE(nullptr, first);
  // The bytes are compared before the next download, because that one frees this buffer.
  EXPECT_EQ(0, std::memcmp(first, plain.data(), plain.size()));
  // A stated length that the stream does not give: null (the first buffer is freed, which
  // the sanitizer would report as a leak or a double free if it were not).
  EXPECT_EQ(0, Download(frame, DownloadBlock(plain, 2999)));
  EXPECT_EQ(0, Download(frame, DownloadBlock(plain, 0)));
  // A refused block leaves the frame able to take the next good one.
  EXPECT_NE(0, Download(frame, good));
  // A message with another WPARAM is answered with 0, and its null pointer is not read.
  EXPECT_EQ(0, frame.OnDownloadMessage(7, 0));
}

class PlainView : public CView {
 protected:
  void OnDraw(CDC*) override {}
};

class PageFrameTest : public frametest::PageProgram {};

// Closing is refused while the frame is the only one, and goes through once a second exists or the
// main frame is closing. The handles are taken before WM_CLOSE because the frame object deletes
// itself with its window.
TEST_F(PageFrameTest, TheLastPageWindowStaysOpen) {
  CKPChildFrame* first = NewFrame();
  first->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(first->GetSafeHwnd()));
  CKPChildFrame* second = NewFrame();
  const HWND hFirst = first->GetSafeHwnd();
  first->SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(hFirst));
  // The closed frame is a deleted object, and TearDown would still call it if it stayed in the
  // list.
  frames.erase(frames.begin());
  // Once the program closes, the last one goes too.
  g_bMainFrameClosing = TRUE;
  const HWND hSecond = second->GetSafeHwnd();
  second->SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(hSecond));
  frames.clear();
  g_bMainFrameClosing = FALSE;
}

TEST_F(PageFrameTest, SearchPanesOfANarrowFrame) {
  CKPChildFrame* frame = NewFrame();
  // Without a splitter there is nothing to lay out, and the result is null.
  EXPECT_EQ(nullptr, frame->LayoutSearchPanes());
  frame->m_pSplitter = new CSplitterWnd;
  ASSERT_TRUE(frame->m_pSplitter->CreateStatic(frame, 1, 2));
  for (int col = 0; col < 2; ++col) {
    auto* pane = new PlainView;
    // The splitter finds a pane by its child ID, so each view must carry the one computed for its
    // row and column, and both must exist before the layout.
    ASSERT_TRUE(pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame->m_pSplitter,
                             frame->m_pSplitter->IdFromRowCol(0, col)));
  }
  // Column 0 takes all but 200 pixels (none on a frame narrower than that), the others 200.
  for (int width : {150, 700}) {
    frame->MoveWindow(0, 0, width, 300);
    EXPECT_EQ(frame->m_pSplitter, frame->LayoutSearchPanes());
    int cx0 = -1, min0 = 0, cx1 = -1, min1 = 0;
    frame->m_pSplitter->GetColumnInfo(0, cx0, min0);
    frame->m_pSplitter->GetColumnInfo(1, cx1, min1);
    CRect rc;
    frame->GetClientRect(&rc);
    // MoveWindow sets the outer size, so the expected value starts from the client width. At 150
    // the difference is negative and is held at 0; at 700 it is the client width less 200.
    EXPECT_EQ(std::max(rc.Width() - 200, 0), cx0) << width;
    // The minimum is kept even where the column's ideal width is 0.
    EXPECT_EQ(300, min0);
    EXPECT_EQ(100, min1);
  }
}

// The frame's data window of the search results, recording the modes it is given.
class CRecordingDataBar : public CDlgToolBarBase {
 public:
  void OnPageChanged(int nMode, int nPageKind, const void* pKey) override {
    calls.push_back({nMode, nPageKind});
    // A change of search pane mode carries no security, so the key must be null.
    EXPECT_EQ(nullptr, pKey);
  }
  std::vector<std::pair<int, int>> calls;
};

TEST_F(PageFrameTest, ASearchPaneModeGoesToTheFramesDataWindow) {
  CKPChildFrame* frame = NewFrame();
  CRecordingDataBar bar;
  ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 10, 10), frame, 1));
  // The frame looks its data window up under 4096. The map holds a bare pointer to a local object,
  // so the entry is removed again before the bar goes.
  frame->m_ChildWindows.SetAt(4096, &bar);
  frame->SetSearchPaneMode(1, 7);
  frame->SetSearchPaneMode(2, 0);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 7}, {2, 0}}), bar.calls);
  frame->m_ChildWindows.RemoveKey(4096);
  bar.DestroyWindow();
}

TEST_F(PageFrameTest, CurrentViewRules) {
  CKPChildFrame* frame = NewFrame();
  auto* grid = new PlainView;
  ASSERT_TRUE(grid->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 1));
  auto* page = static_cast<CViewCutPage*>(RUNTIME_CLASS(CViewCutPage)->CreateObject());
  ASSERT_TRUE(page->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 2));
  // This object has no window; just its address is compared.
  CWnd first;
  // Nothing is active and neither fallback pointer is set, so there is no current view.
  EXPECT_EQ(nullptr, frame->GetCurrentView());

  // A page view is the current view itself.
  frame->SetActiveView(page, FALSE);
  EXPECT_EQ(page, frame->GetCurrentView());
  EXPECT_EQ(page, frame->GetCurrentCutPage());
  // Any other active view falls back to the first view, then the current page view.
  frame->SetActiveView(grid, FALSE);
  frame->m_pCurrentView = page;
  EXPECT_EQ(page, frame->GetCurrentView());
  // With both pointers set, the first view wins over the current page view. It is a plain CWnd, so
  // the question for a current page below gives null.
  frame->m_pFirstView = &first;
  EXPECT_EQ(&first, frame->GetCurrentView());
  EXPECT_EQ(nullptr, frame->GetCurrentCutPage());
  // The pointer is cleared before the local object it names goes out of scope.
  frame->m_pFirstView = nullptr;
  frame->m_pCurrentView = nullptr;
  // A view of another window is never made active.
  auto* stranger = new PlainView;
  // Its parent is the main window, not the frame, so the frame ignores the request and the grid
  // stays active.
  ASSERT_TRUE(stranger->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), main, 3));
  frame->SetActiveView(stranger, FALSE);
  EXPECT_EQ(grid, frame->GetActiveView());
  stranger->DestroyWindow();
}

// A page view whose view object may be in a special state, and that records the packets it
// is handed.
class StateView : public CViewCutPage {
 public:
  int GetSpecialState() override { return special; }
  // One state number at a time is reported as set, so a case can choose whether the frame's
  // question about state 2 is answered with yes.
  BOOL HasState(int n) override { return n == state; }
  int SwitchPageKind(int nKind) override {
    switched.push_back(nKind);
    return 1;
  }
  int OnDataPacket(WPARAM nKind, LPARAM pPacket) override {
    packets.push_back({int(nKind), reinterpret_cast<const void*>(pPacket), 1});
    // The result depends on the kind, so a caller can check that it was passed back unchanged:
    // kind 7 gives 47.
    return 40 + int(nKind);
  }
  int special = 0, state = 0;
  struct Packet {
    int kind;
    const void* data;
    int flag;
  };
  std::vector<Packet> packets;
  std::vector<int> switched;
};

template <class T>
T* MakeView(CWnd* parent, UINT id) {
  auto* view = new T;
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns one. The parent matters to the callers, since the page view of an info view is found
  // through the windows around it.
  EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id));
  return view;
}

TEST_F(PageFrameTest, InfoViewsAndSpecialStatesNameTheCurrentView) {
  CKPChildFrame* frame = NewFrame();
  auto* host = MakeView<StateView>(frame, 1);  // the page view that hosts the browser
  auto* manager = MakeView<infoviews::CKPHtmlManView>(host, 2);
  // The chain is browser, manager, host, frame. The stray one below skips the manager and so must
  // not lead to the host, although the host is its direct parent.
  auto* browser = MakeView<infoviews::CKPIEView>(manager, 3);
  auto* strayBrowser = MakeView<infoviews::CKPIEView>(host, 4);  // not inside a browser view
  auto* textPage = MakeView<StateView>(frame, 5);
  auto* text = MakeView<infoviews::CInfoTextCtrl>(textPage, 6);
  auto* strayText = MakeView<infoviews::CInfoTextCtrl>(frame, 7);
  auto* info = MakeView<infoviews::CViewInfo>(frame, 8);
  auto* page = MakeView<StateView>(frame, 9);
  auto* fallback = MakeView<StateView>(frame, 10);
  // Each row sets the active view, the two answers of the page's view object and the two fallback
  // pointers. Where a fallback is set but not expected, the row shows that it is not used: both
  // stray views give null in spite of it, and the info view wins over it.
  struct Case {
    const char* name;
    CView* active;
    int special, state;
    CWnd* first;
    CKPBaseView* current;
    CWnd* expected;
  } cases[] = {
      {"browser: its host page view", browser, 0, 0, nullptr, nullptr, host},
      {"browser outside a browser view: none", strayBrowser, 0, 0, fallback, fallback, nullptr},
      {"text control: its page view", text, 0, 0, nullptr, nullptr, textPage},
      {"text control of no page view: none", strayText, 0, 0, fallback, fallback, nullptr},
      {"info view itself", info, 0, 0, fallback, fallback, info},
      {"page view without special state", page, 0, 0, fallback, fallback, page},
      {"special state 2 keeps the page view", page, 1, 2, fallback, fallback, page},
      {"special state: the first view", page, 1, 0, fallback, nullptr, fallback},
      {"special state: the current view", page, 1, 0, nullptr, fallback, fallback},
      {"special state and nothing else: the view", page, 1, 0, nullptr, nullptr, page},
  };
  for (const Case& c : cases) {
    // The answers belong to "page", so they take effect just in the rows where that view is
    // active.
    page->special = c.special;
    page->state = c.state;
    frame->m_pFirstView = c.first;
    frame->m_pCurrentView = c.current;
    // The fallback pointers are set first, so the active view and the pointers belong to the same
    // row when the current view is asked for.
    frame->SetActiveViewQuiet(c.active);
    EXPECT_EQ(c.expected, frame->GetCurrentView()) << c.name;
  }
  // The frame is left without pointers to these views before the windows are torn down.
  frame->SetActiveViewQuiet(nullptr);
  frame->m_pFirstView = nullptr;
  frame->m_pCurrentView = nullptr;
}

TEST_F(PageFrameTest, APageViewSwitchesToThePageKindItsViewObjectReports) {
  CKPChildFrame* frame = NewFrame();
  auto* page = MakeView<StateView>(frame, 1);
  auto* grid = MakeView<PlainView>(frame, 2);
  // The kind 7 and the type 105 differ on purpose: had the frame taken the page type, 105 would
  // appear in the recorded list.
  page->SetPageKind(7);
  PageParams params;
  params.Clear();
  params.type = 105;  // a page type is not a page kind
  page->SetPageParams(&params);
  EXPECT_EQ(1, frame->SetAllViewsTypeProvider(page));
  frame->SetActiveViewQuiet(page);
  // Null stands for the active view, which is the same page, so the list gets its second 7.
  EXPECT_EQ(1, frame->SetAllViewsTypeProvider(nullptr));
  EXPECT_EQ((std::vector<int>{7, 7}), page->switched);
  // A view that is no page view is refused with 0, even though a page view is active.
  EXPECT_EQ(0, frame->SetAllViewsTypeProvider(grid));
  frame->SetActiveViewQuiet(nullptr);
}

TEST(PacketDelivery, OnlyAPageViewWithAPacketGetsIt) {
  // The delivery needs no window, just an object of the right class, so neither view is created.
  StateView page;
  CWnd other;
  const BYTE packet[4] = {1, 2, 3, 4};
  EXPECT_EQ(0, DeliverPacketToView(nullptr, 7, packet));
  EXPECT_EQ(0, DeliverPacketToView(&page, 7, nullptr));
  EXPECT_EQ(0, DeliverPacketToView(&other, 7, packet));
  EXPECT_TRUE(page.packets.empty());
  // The result 47 is the view's own 40 + 7, passed through. The last two arguments are not seen in
  // the packet the view records.
  EXPECT_EQ(47, DeliverPacketToView(&page, 7, packet, 11, 12));
  ASSERT_EQ(1u, page.packets.size());
  EXPECT_EQ(7, page.packets[0].kind);
  // The view gets the caller's own pointer, not a copy, so the packet must stay valid during the
  // call.
  EXPECT_EQ(packet, page.packets[0].data);
  EXPECT_EQ(1, page.packets[0].flag);
}

// A tool window that deletes itself when its window goes and clears its owner's pointer.
class SelfDeletingWindow : public CWnd {
 public:
  explicit SelfDeletingWindow(CWnd*& owner) : m_owner(owner) {}
  void PostNcDestroy() override {
    // The pointer is cleared only while it still names this object, and before the delete, after
    // which m_owner may not be touched.
    if (m_owner == this) m_owner = nullptr;
    ++deleted;
    delete this;
  }
  // A reference to the owner's pointer itself, so that clearing it here is seen by everyone who
  // uses that pointer.
  CWnd*& m_owner;
  static int deleted;
};
int SelfDeletingWindow::deleted = 0;

// The calculator goes with any page frame; the alert list (and alerting) with the last one.
TEST_F(PageFrameTest, ClosingAPageClosesTheCalculatorAndItsBoxAndTheLastOneTheAlarmList) {
  // Two kinds of alarm window are closed: a plain CWnd, which stays allocated after its window is
  // gone until someone deletes it, and one that deletes itself and must not be deleted again.
  for (bool selfDeleting : {false, true}) {
    CKPChildFrame* frame = NewFrame();
    CKPChildFrame* other = NewFrame();
    CWnd*& alarms = AlarmListWindow();
    CWnd*& calculator = InvestCalcWindow();
    alarms = selfDeleting ? new SelfDeletingWindow(alarms) : new CWnd;
    ASSERT_TRUE(alarms->CreateEx(0, AfxRegisterWndClass(0), "alarms", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // It has no handle, so the closing code must get rid of the object without relying on a window
    // being there.
    calculator = new CWnd;  // made but never shown as a window
    const HWND hAlarms = alarms->GetSafeHwnd();
    CCutPageBox* box = frame->GetPageBox();
    ASSERT_NE(nullptr, box);
    // The handles are kept because the box and the frame cannot be asked once they are gone.
    const HWND hBox = box->GetSafeHwnd();
    const int deleted = SelfDeletingWindow::deleted;
    frame->DestroyWindow();  // the frame deletes itself
    frames.erase(frames.begin());
    // The other frame is still open, so the alarm list stays.
    EXPECT_TRUE(::IsWindow(hAlarms)) << selfDeleting;
    EXPECT_FALSE(::IsWindow(hBox)) << selfDeleting;
    EXPECT_EQ(nullptr, InvestCalcWindow());
    other->DestroyWindow();
    frames.clear();
    EXPECT_FALSE(::IsWindow(hAlarms)) << selfDeleting;
    EXPECT_EQ(nullptr, AlarmListWindow());
    // The self-deleting window is counted exactly once. In the plain pass the counter does not
    // move.
    EXPECT_EQ(selfDeleting ? deleted + 1 : deleted, SelfDeletingWindow::deleted);
  }
}

TEST_F(PageFrameTest, ThePageBoxIsMadeOnceAsAPopupOwnedByTheFrame) {
  CKPChildFrame* frame = NewFrame();
  // The box is made by the first GetPageBox call, not with the frame; the second call returns the
  // same object.
  EXPECT_EQ(nullptr, frame->m_pPageBox);
  CCutPageBox* box = frame->GetPageBox();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(box, frame->GetPageBox());
  ASSERT_TRUE(::IsWindow(box->GetSafeHwnd()));
  CString text;
  box->GetWindowText(text);
  EXPECT_EQ(CString("CCutPageBox"), text);
  char className[64] = {};
  ::GetClassName(box->GetSafeHwnd(), className, sizeof className);
  EXPECT_STREQ("CCutPageBox", className);
  EXPECT_TRUE(box->GetStyle() & WS_POPUP);
  EXPECT_FALSE(box->IsWindowVisible());
  // A popup made for a child window is owned by that window's top-level window.
  EXPECT_EQ(frame->GetTopLevelParent()->GetSafeHwnd(), ::GetWindow(box->GetSafeHwnd(), GW_OWNER));
  EXPECT_FALSE(box->IsChildBox());
  EXPECT_TRUE(box->GetFlags() & BOXSTATE_FIXED);
}

TEST_F(PageFrameTest, PageRecordCopyAndTitle) {
  CKPChildFrame* frame = NewFrame();
  CPageRecord record;
  record.m_strName = "Report";
  record.m_nTemplateId = 26201;
  frame->SetPageRecord(&record, FALSE);
  // Changing the caller's record afterwards shows that the frame holds a copy.
  record.m_strName = "Changed";
  EXPECT_EQ(CString("Report"), frame->m_PageRecord.m_strName);
  EXPECT_EQ(CString("Report"), frame->m_strPageName);
  // With FALSE the page name is taken over but the window title is left alone; TRUE also sets the
  // title.
  EXPECT_NE(CString("Report"), frame->GetTitle());
  frame->SetPageRecord(&record, TRUE);
  EXPECT_EQ(CString("Changed"), frame->GetTitle());
}

}  // namespace
