// The page view: how it routes clicks, messages and data to its page object or table, its
// table pages and its data box.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "controls/dialogs/TipDialogText.h"
#include "chartlib/panes/CutBase.h"
#include "charts/intraday/CutStockTrend.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "chartlib/objects/KPBase.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "datastore/files/LocalDataPath.h"
#include "frames/KPChildFrame.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/TestDibSection.h"
#include "views/pageview/CutPageBox.h"
#include "views/tabs/STSplitterWnd.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "reports/tables/TableBaseWndReportAnalysis.h"
#include "views/pageview/ViewCutPage.h"

namespace {

// A page object that records what reaches it.
class RecordingPage : public CKPBase {
 public:
  // Every notice is kept as sent. For a code other than 4096 with a non-zero lParam, the memory is
  // also read as a PageDragBlock, so whatever a test sends under such a code must be readable for
  // at least the size of that block.
  int OnNotify(WPARAM wParam, LPARAM lParam) override {
    notices.push_back({wParam, lParam});
    if (wParam != 4096 && lParam) {
      const auto* pBlock = reinterpret_cast<const PageDragBlock*>(lParam);
      blockSize = pBlock->nSize;
      blockData = pBlock->pData;
    }
    // An answer chosen to stand out: when a test gets 77 back from SendMessage, the view has
    // returned the page's own result and not one of its own.
    return 77;
  }
  // Packets that the view does not take for info notices end here, so notices and data together
  // show which of the two roads a record took.
  void UpdateData(CViewObject*, WPARAM wParam, LPARAM lParam) override { data.push_back({wParam, lParam}); }
  int SetRect(const RECT* pRect, CViewObject*) override {
    rects.push_back(*pRect);
    return 1;
  }
  int OnCommand(WPARAM wParam, LPARAM) override {
    figureCommands.push_back(UINT(wParam));
    return 1;
  }
  int OnLButtonDown(UINT, int, int, LPARAM) override {
    ++clicks;
    return 1;
  }
  int OnLButtonDblClk(UINT, int, int, LPARAM) override {
    ++doubleClicks;
    return 1;
  }
  int OnRButtonDown(UINT, int, int, LPARAM) override {
    ++rightPresses;
    return 1;
  }
  int rightPresses = 0;
  int OnMouseMove(UINT, int x, int y, LPARAM) override {
    lastMove = CPoint(x, y);
    ++moves;
    return 1;
  }
  // The key is recorded first, then the hook runs, then the answer goes back. A test can therefore
  // change the view's security while the view is still inside its key handling, as a real page
  // does when it steps to another share.
  int OnKeyDown(UINT nChar, UINT, UINT) override {
    keys.push_back(nChar);
    if (onKey) onKey(nChar);
    return nChar == VK_ESCAPE ? escAnswer : 1;
  }
  // Empty unless a test sets it, hence the check before the call; calling an empty std::function
  // throws.
  std::function<void(UINT)> onKey;
  int ExportToFile(CString strPath, int nFormat, LPARAM) override {
    exports.push_back({strPath, nFormat});
    return 1;
  }
  std::vector<std::pair<CString, int>> exports;
  // The answer to Esc alone; the other keys are answered with 1.
  int escAnswer = 0;
  int ShowContextMenu(CViewObject*, int, int) override {
    ++menus;
    return 1;
  }
  std::vector<std::pair<WPARAM, LPARAM>> notices, data;
  std::vector<UINT> keys;
  // Starts at a point that no mouse position inside the view gives, so a move that never arrived
  // cannot pass for one.
  CPoint lastMove{-1, -1};
  int doubleClicks = 0, moves = 0, menus = 0;
  std::vector<CRect> rects;
  std::vector<UINT> figureCommands;
  int clicks = 0;
  int blockSize = 0;
  const void* blockData = nullptr;
};

// A page view whose info notices and printable figure are chosen by the test.
class CTestCutPage : public CViewCutPage {
  DECLARE_DYNCREATE(CTestCutPage)
 public:
  // A zero record is refused first, because infoRecord is zero by default and would otherwise
  // match it. The comparison is by address, so a test may change the record's contents between two
  // packets.
  BOOL IsInfoNotice(LPARAM lRecord) override { return lRecord && lRecord == infoRecord; }
  CKPBase* GetPrintFigure() override { return printFigure; }
  // Without a test record the view's own lookup answers. The pointer is borrowed: tests that point
  // it at a local record set it back to null before they end, because the view lives on until
  // TearDown.
  StockRecord* GetCurrentStock() override { return stock ? stock : CViewCutPage::GetCurrentStock(); }
  BOOL IsAuxiliaryView() override { return auxiliary; }
  BOOL auxiliary = FALSE;
  // The export's dialog and question answer as the test says.
  BOOL AskExportFile(CString& strPath, int& nType) override {
    // An empty exportPath plays the cancelled dialog: the values are still written, but the answer
    // is FALSE.
    strPath = exportPath;
    nType = exportType;
    return !exportPath.IsEmpty();
  }
  int AskExportQuestion(const CString& strQuestion) override {
    questions.push_back(strQuestion);
    return answer;
  }
  LPARAM infoRecord = 0;
  CKPBase* printFigure = nullptr;
  StockRecord* stock = nullptr;
  CString exportPath;
  int exportType = 0;
  int answer = IDYES;
  std::vector<CString> questions;
  // With recordChanges, a change of security is only recorded.
  int ChangeStock(StockRecord* pRecord, DWORD dwFlags, int nIgnored, CPtrArray* pStocks) override {
    // The switch is off by default, so that tests which do not ask for recording get the real
    // change of security.
    if (!recordChanges) return CViewCutPage::ChangeStock(pRecord, dwFlags, nIgnored, pStocks);
    changes.push_back({pRecord, dwFlags});
    // A marker like the page's 77: the sender of the message must get this value back.
    return 5;
  }
  bool recordChanges = false;
  std::vector<std::pair<StockRecord*, DWORD>> changes;
  // The securities the view was told to follow.
  int NotifyObjects(const StockRecord* pRecord) override {
    // Recorded before the base class acts, so the entry is there whatever the base does with the
    // record.
    notified.push_back(pRecord);
    return CViewCutPage::NotifyObjects(pRecord);
  }
  std::vector<const StockRecord*> notified;
};
IMPLEMENT_DYNCREATE(CTestCutPage, CViewCutPage)

// A page frame that records the report and file commands that reach its own handlers.
class CRecordingFrame : public CKPChildFrame {
  DECLARE_DYNCREATE(CRecordingFrame)
 public:
  std::vector<UINT> commands;

 protected:
  afx_msg void OnRecordedCommand(UINT nID) { commands.push_back(nID); }
  DECLARE_MESSAGE_MAP()
};
// The two ranges below are searched before the map of CKPChildFrame, so a command listed there is
// only recorded and the base frame's handler for it does not run.
IMPLEMENT_DYNCREATE(CRecordingFrame, CKPChildFrame)
BEGIN_MESSAGE_MAP(CRecordingFrame, CKPChildFrame)
  ON_COMMAND_RANGE(26201, 26221, OnRecordedCommand)
  ON_COMMAND_RANGE(57602, 57604, OnRecordedCommand)
END_MESSAGE_MAP()

// A table window whose creation fails.
class CFailingTable : public CTableBaseWnd {
  DECLARE_DYNCREATE(CFailingTable)
 public:
  // Fails without making a window, which drives InstallTablePage down its error path.
  BOOL Create(const PageParams*, const RECT&, CWnd*, UINT) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CFailingTable, CTableBaseWnd)

class PageView : public HeadlessPageProgram {
 protected:
  PageView() : HeadlessPageProgram(800, 600) {}
  // The order matters: the program must be up before a template can be added, and the template
  // must exist before a page is opened from it. A failed ASSERT here makes the test framework skip
  // the test body, so the tests use m_pView and m_pFrame without checking them.
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    // The split page's template: a table page goes into the view itself.
    AddPageTemplate(TEMPLATE_SPLIT_PAGE, RUNTIME_CLASS(CRecordingFrame), RUNTIME_CLASS(CTestCutPage));
    m_pView = OpenPageView();
    ASSERT_TRUE(m_pView);
    m_pFrame = DYNAMIC_DOWNCAST(CRecordingFrame, m_pView->GetParentFrame());
    ASSERT_TRUE(m_pFrame);
    m_pFrame->SetTemplateId(TEMPLATE_SPLIT_PAGE);
    // Fixes the view at 400 by 300, which the tests rely on for their mouse points; (200, 150),
    // for example, is the middle.
    m_pView->MoveWindow(0, 0, 400, 300);
  }
  void TearDown() override {
    // The windows go first and the page object after them. The view holds only a plain pointer to
    // the page, so freeing the page earlier would leave a living view with a dangling pointer.
    HeadlessPageProgram::TearDown();
    m_pPage.reset();
  }
  // The page view of a new split page, in a frame of its own.
  CTestCutPage* OpenPageView() {
    // A null path opens a new, empty document. The messages this posts are handled before the view
    // is looked up.
    CDocument* pDoc = FindDocTemplate(TEMPLATE_SPLIT_PAGE)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    if (!pDoc) return nullptr;
    POSITION pos = pDoc->GetFirstViewPosition();
    // Gives null if the first view is of another class, which callers test in the same way as a
    // failed open.
    return DYNAMIC_DOWNCAST(CTestCutPage, pDoc->GetNextView(pos));
  }
  // Makes the recording page the view's page object.
  RecordingPage* ShowPage() {
    // The assignment frees a page from an earlier call, which the view may still point to. Call
    // this once per test, or detach the old page first.
    m_pPage = std::make_unique<RecordingPage>();
    m_pView->AddObject(m_pPage.get());
    m_pView->SetCurrentPage(m_pPage.get());
    return m_pPage.get();
  }
  static PageParams Params(int nType) {
    PageParams params;
    // Clear comes before the type is set, so that the other fields hold no leftovers from the
    // stack.
    params.Clear();
    params.type = nType;
    return params;
  }

  CTestCutPage* m_pView = nullptr;
  CRecordingFrame* m_pFrame = nullptr;
  std::unique_ptr<RecordingPage> m_pPage;
};

TEST_F(PageView, AnEmptyViewIgnoresClicksPacketsAndRedraws) {
  EXPECT_TRUE(m_pView->IsEmptyView());
  const BYTE packet[4] = {1, 2, 3, 4};
  // With neither page nor table the answer is -2. The same value comes back below when a page does
  // take the packet, so the return value does not tell the two cases apart; only the page's record
  // does.
  EXPECT_EQ(-2, m_pView->OnDataPacket(0, reinterpret_cast<LPARAM>(packet)));
  m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  m_pView->Redraw();
  EXPECT_TRUE(m_pView->IsEmptyView());

  RecordingPage* page = ShowPage();
  EXPECT_FALSE(m_pView->IsEmptyView());
  EXPECT_EQ(-2, m_pView->OnDataPacket(5, reinterpret_cast<LPARAM>(packet)));
  ASSERT_EQ(1u, page->data.size());
  EXPECT_EQ(5u, page->data[0].first);
}

TEST_F(PageView, AnInfoNoticeCountsOnlyWhenItsTransferIsComplete) {
  RecordingPage* page = ShowPage();
  CommNotify notify{};
  notify.code = COMM_PROGRESS;
  m_pView->infoRecord = reinterpret_cast<LPARAM>(&notify);
  // The view answers 0 whether the transfer is running or complete. The difference is whether the
  // page's OnNotify is called, and in neither case does the record go on as ordinary data.
  EXPECT_EQ(0, m_pView->OnDataPacket(1, m_pView->infoRecord));
  EXPECT_TRUE(page->notices.empty());
  // The same record is changed in place; its address, which marks it as an info notice, stays as
  // it was.
  notify.code = COMM_COMPLETE;
  EXPECT_EQ(0, m_pView->OnDataPacket(1, m_pView->infoRecord));
  EXPECT_EQ(1u, page->notices.size());
  EXPECT_TRUE(page->data.empty());
  // "QEV Comm Data" takes the same road.
  m_pView->SendMessage(g_nMsgCommData, 1, m_pView->infoRecord);
  // One notice came from the direct call and one from the registered message.
  EXPECT_EQ(2u, page->notices.size());
}

// The code is the message's wParam and the answer is the command sent to the frame, or -1 where
// the code has no page. The mapping is a table and not an offset: code 3 gives 26206 while code 7
// gives 26205, and code 4 is a gap.
TEST_F(PageView, ReportCodesOpenTheirReportPages) {
  const struct {
    WPARAM code;
    LRESULT command;
  } cases[] = {{1, 26203}, {2, 26204}, {3, 26206}, {4, -1}, {5, 26201}, {6, 26202}, {7, 26205}, {10, 26221}, {0, -1}};
  for (const auto& c : cases) {
    // Emptied for each row, so that a code without a report cannot pass or fail on the command of
    // the row before.
    m_pFrame->commands.clear();
    EXPECT_EQ(c.command, m_pView->SendMessage(WM_PAGEVIEW_OPEN_REPORT, c.code, 0)) << c.code;
    if (c.command < 0)
      EXPECT_TRUE(m_pFrame->commands.empty()) << c.code;
    else
      EXPECT_EQ(std::vector<UINT>{UINT(c.command)}, m_pFrame->commands) << c.code;
  }
}

// Three outcomes are covered: 4111 never reaches the page and is answered with 0; 4103 arrives as
// notice 4096 with the sender's pointer unchanged; 4098 keeps its code, but the pointer comes
// wrapped in a PageDragBlock.
TEST_F(PageView, DragCodesReachThePageObject) {
  RecordingPage* page = ShowPage();
  const char data[] = "600000";
  const LPARAM lData = reinterpret_cast<LPARAM>(data);
  EXPECT_EQ(0, m_pView->SendMessage(g_nMsgCompileDragData, 4111, lData));
  EXPECT_TRUE(page->notices.empty());
  EXPECT_EQ(77, m_pView->SendMessage(g_nMsgCompileDragData, 4103, lData));
  ASSERT_EQ(1u, page->notices.size());
  EXPECT_EQ(4096u, page->notices[0].first);
  EXPECT_EQ(lData, page->notices[0].second);
  EXPECT_EQ(77, m_pView->SendMessage(g_nMsgCompileDragData, 4098, lData));
  ASSERT_EQ(2u, page->notices.size());
  EXPECT_EQ(4098u, page->notices[1].first);
  EXPECT_EQ(14, page->blockSize);
  // The block carries the sender's own pointer and no copy, so the data must stay alive for as
  // long as the page uses it.
  EXPECT_EQ(static_cast<const void*>(data), page->blockData);
}

// The notices of WM_USER+101: an overlay (13) goes to the page of the view it names, even
// when another view was clicked last; a table row dropped on the view changes its security.
TEST_F(PageView, OverlayNoticesFindTheirViewAndDroppedRowsChangeTheSecurity) {
  RecordingPage* page = ShowPage();
  // The view reads these fields straight from the address in lParam, so their order and types must
  // stay as the message handler expects them.
  struct Notice {
    int kind;
    CWnd* source;
    StockRecord* stock;
  };
  StockRecord stock{};
  // Without this the dropped row would run the real ChangeStock, which can switch the view to
  // another page.
  m_pView->recordChanges = true;
  EXPECT_NE(m_pView, CViewCutPage::GetLastClickedView()) << "a new view, never clicked";
  Notice overlay{13, m_pView, &stock};
  EXPECT_EQ(77, m_pView->SendMessage(WM_PAGEVIEW_SHIFT_MODE, 0x20000, reinterpret_cast<LPARAM>(&overlay)));
  // The overlay notice has a side effect: the view it names becomes the last clicked one, though
  // no button was pressed.
  EXPECT_EQ(m_pView, CViewCutPage::GetLastClickedView());
  ASSERT_EQ(1u, page->notices.size());
  EXPECT_EQ(0x20000u, page->notices[0].first);
  EXPECT_TRUE(m_pView->changes.empty());

  Notice dropped{1, m_pView, &stock};
  EXPECT_EQ(5, m_pView->SendMessage(WM_PAGEVIEW_SHIFT_MODE, 0, reinterpret_cast<LPARAM>(&dropped)));
  ASSERT_EQ(1u, m_pView->changes.size());
  EXPECT_EQ(&stock, m_pView->changes[0].first);
  // The flag handed to ChangeStock is 1, although the message itself was sent with a wParam of 0.
  EXPECT_EQ(1u, m_pView->changes[0].second);
  EXPECT_EQ(1u, page->notices.size()) << "the row changes the security, not the page";
}

TEST_F(PageView, SizingToNothingLeavesThePageAlone) {
  RecordingPage* page = ShowPage();
  // Only the message is sent; the window keeps its size. The real resize below then differs from
  // the current 400 by 300 and must hand the page a rectangle.
  m_pView->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 0));
  EXPECT_TRUE(page->rects.empty());
  m_pView->MoveWindow(0, 0, 300, 200);
  ASSERT_FALSE(page->rects.empty());
}

TEST_F(PageView, ADestroyedSplitterIsForgotten) {
  auto* splitter = new ST_SplitterWnd;
  ASSERT_TRUE(splitter->CreateStatic(m_pView, 1, 2));
  // The splitter is attached without panes, so the test is about the view's pointer to the
  // splitter alone.
  m_pView->AttachUnits(splitter, nullptr, nullptr, 2);
  EXPECT_TRUE(m_pView->HasSplitter());
  // The view has to drop its pointer while the window is being destroyed. The test does not use
  // splitter after this call either.
  splitter->DestroyWindow();
  EXPECT_FALSE(m_pView->HasSplitter());
  EXPECT_EQ(nullptr, m_pView->GetSplitter());
}

TEST_F(PageView, PageMenusGoByPageType) {
  const struct {
    int type;
    int menu;
  } cases[] = {{36, 30863}, {105, 30863}, {96, 30864}, {113, 30864}, {115, 30864}, {130, 30862}, {132, 30862},
               {133, -1},   {134, 30862}, {137, 30862}, {144, 30862}, {153, 30862}, {272, 30862}, {138, -1}, {16, -1}};
  for (const auto& c : cases) {
    const PageParams params = Params(c.type);
    m_pView->SetPageParams(&params);
    // -1 means that the page type has no menu. The types with menu 30862 are no closed range: 132
    // and 134 have it, but 133 between them does not.
    EXPECT_EQ(c.menu, m_pView->GetPageMenuId()) << c.type;
  }
}

TEST_F(PageView, CloseAndSaveCommandsGoOnWithoutAPrintFigure) {
  // Without a printable figure the view lets them pass on to the document and the frame.
  for (UINT nID : {57602u, 57603u, 57604u}) EXPECT_FALSE(m_pView->OnFilePrintCommand(nID)) << nID;
  // A printable figure takes them, and nothing behind the view sees them.
  RecordingPage* page = ShowPage();
  m_pView->printFigure = page;
  // The frame offers a command to its active view before its own handlers, so the view must be
  // active for the figure to get the first chance at it.
  m_pFrame->SetActiveView(m_pView, FALSE);
  m_pFrame->SendMessage(WM_COMMAND, 57602, 0);
  m_pFrame->SendMessage(WM_COMMAND, 57604, 0);
  EXPECT_TRUE(m_pFrame->commands.empty());
  EXPECT_EQ((std::vector<UINT>{57602, 57604}), page->figureCommands);
  // The frame must still stand: had 57602 gone past the figure, it would have been recorded or
  // carried out behind the view.
  EXPECT_TRUE(::IsWindow(m_pFrame->GetSafeHwnd()));
  m_pView->printFigure = nullptr;
}

// Page Down / Page Up on a chart page that step its security: the view that follows the page
// (the right-hand column's) is told the new security, and the page's title names it. A paging
// key that leaves the security as it was tells nothing.
TEST_F(PageView, APagingKeyThatStepsTheSecurityTellsTheViewThatFollows) {
  RecordingPage* page = ShowPage();
  PageParams params = Params(105);
  m_pView->SetPageParams(&params);
  CTestCutPage* pFollower = OpenPageView();
  ASSERT_TRUE(pFollower);
  m_pView->SetLinkedView(pFollower);
  // The follower was opened in a frame of its own, so the first page's frame is brought to the
  // front again before the keys are sent.
  m_pFrame->MDIActivate();
  PumpUntilIdle();
  StockRecord first, next;
  first.m_Key.Set(0x1101, "600003");
  next.m_Key.Set(0x1101, "600007");
  // Eight bytes are copied without a terminator, four characters of two bytes each; the title
  // check below reads the name with the same explicit length.
  std::memcpy(first.m_szName, "\xBD\xF0\xC9\xBD\xCD\xA8\xD0\xC5", 8);  // 金山通信
  std::memcpy(next.m_szName, "\xCC\xAB\xBC\xAB\xCD\xA8\xD0\xC5", 8);   // 太极通信
  m_pView->stock = &first;
  // The hook captures the test's locals by reference, so no key may reach the page after the test
  // body ends.
  page->onKey = [&](UINT nChar) {
    if (nChar == VK_NEXT) m_pView->stock = &next;
    if (nChar == VK_PRIOR) m_pView->stock = &first;
  };
  // Each row starts from the security the last one left. The first VK_NEXT goes from first to next
  // and is told; the second stays on next and is silent; VK_PRIOR goes back to first and is told;
  // VK_LEFT changes nothing.
  const struct {
    UINT key;
    const StockRecord* told;  // null: nothing
  } cases[] = {{VK_NEXT, &next}, {VK_NEXT, nullptr}, {VK_PRIOR, &first}, {VK_LEFT, nullptr}};
  for (const auto& c : cases) {
    pFollower->notified.clear();
    // The answer is the page's 1 in every row, so whether a follower was told cannot be seen from
    // it.
    EXPECT_EQ(1, m_pView->OnViewKeyDown(c.key, 1, 0)) << c.key;
    if (c.told) {
      ASSERT_EQ(1u, pFollower->notified.size()) << c.key;
      EXPECT_EQ(c.told, pFollower->notified[0]) << c.key;
      EXPECT_NE(-1, m_pFrame->m_strDisplayTitle.Find(CString(c.told->m_szName, 8))) << c.key;
    } else {
      EXPECT_TRUE(pFollower->notified.empty()) << c.key;
    }
  }
  // Both pointers are taken back here because the records are locals and the view lives until
  // TearDown.
  m_pView->SetLinkedView(nullptr);
  m_pView->stock = nullptr;
}

// The user's mouse and keys, through the platform's input, reach the page the view hosts.
TEST_F(PageView, TheUsersMouseWheelAndKeysReachTheHostedPage) {
  RecordingPage* page = ShowPage();
  PageParams params = Params(105);
  m_pView->SetPageParams(&params);
  m_pView->SetPageKind(4);
  CPoint pt(200, 150);
  // The input is injected in screen coordinates, as a real mouse reports it, so the client point
  // is converted first.
  m_pView->ClientToScreen(&pt);
  InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
  PumpUntilIdle();
  // Only more than zero is asked for, because the number of move messages is not part of what the
  // test fixes.
  EXPECT_GT(page->moves, 0);
  // The page is given logical coordinates, so the expected point goes through the view's own
  // mapping before the comparison.
  CPoint logical(200, 150);
  m_pView->DPtoLP(&logical);
  EXPECT_EQ(logical, page->lastMove);

  InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
  InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(1, page->clicks);
  EXPECT_EQ(m_pView, CViewCutPage::GetLastClickedView());
  // The second press of a double click comes as WM_LBUTTONDBLCLK.
  InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
  InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(1, page->doubleClicks);

  // The click gave the view the focus: keys and the wheel come to it.
  EXPECT_EQ(m_pView, CWnd::GetFocus());
  InjectKeyPress(VK_LEFT);
  PumpUntilIdle();
  EXPECT_EQ(std::vector<UINT>{VK_LEFT}, page->keys);
  page->keys.clear();
  // One wheel notch is 120, so -240 is two notches towards the user, and the view turns each into
  // one VK_NEXT for the page.
  InjectMouse(pt.x, pt.y, WM_MOUSEWHEEL, -240);
  PumpUntilIdle();
  EXPECT_EQ((std::vector<UINT>{VK_NEXT, VK_NEXT}), page->keys);

  // The right button's release asks the page for its context menu.
  InjectMouse(pt.x, pt.y, WM_RBUTTONDOWN);
  InjectMouse(pt.x, pt.y, WM_RBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(1, page->menus);

  // A pane's zoom request reaches the page with its node's address whole.
  BYTE node[16] = {};
  // 0x401 lies above the range of virtual key codes. The view passes it to the page's OnNotify and
  // not to OnKeyDown, with lParam as a pointer; cutting it to 32 bits anywhere on the way would
  // spoil the address.
  m_pView->SendMessage(WM_KEYDOWN, 0x401, reinterpret_cast<LPARAM>(node));
  ASSERT_FALSE(page->notices.empty());
  EXPECT_EQ(0x401u, page->notices.back().first);
  EXPECT_EQ(reinterpret_cast<LPARAM>(node), page->notices.back().second);

  // While one of the view's own drawing tools is chosen the press is the tool's, not the
  // page's; a line-study tool is placed by the chart page, so its press reaches the page.
  m_pView->SetDrawTool(2);
  // With tool 2 chosen the count must stay at the 1 left by the injected click above; with 30084
  // below it rises to 2.
  m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  EXPECT_EQ(1, page->clicks);
  m_pView->SetDrawTool(30084);
  m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  EXPECT_EQ(2, page->clicks);
  // The tool is put back so that the choice does not outlast the test.
  m_pView->SetDrawTool(0);
}

// ---- Services ----

// The right button reaches the page in an ordinary and in an auxiliary view.
TEST_F(PageView, TheRightButtonReachesThePageInEveryView) {
  RecordingPage* page = ShowPage();
  m_pView->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 30));
  EXPECT_EQ(1, page->rightPresses);
  m_pView->auxiliary = TRUE;
  // The count goes from 1 to 2, so the auxiliary view passes the press on just as the ordinary one
  // does.
  m_pView->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 30));
  EXPECT_EQ(2, page->rightPresses);
  m_pView->auxiliary = FALSE;
}

// An intraday page of 000002 over the whole view, 100 minutes filled.
struct IntradayInView {
  explicit IntradayInView(CViewCutPage* pView) : view(pView) {
    panestest::AddTradingMarket(0x1201, "000002", "WK");
    StockKey key{};
    key.Set(0x1201, "000002");
    // The market must be added first, as the lookup falls back to a default record for a security
    // it does not know.
    StockRecord* pStock = FindStockOrDefault(&key);
    pStock->m_lPrevClose = 1000;
    PageParams params;
    params.Clear();
    params.type = 96;
    view->SetPageParams(&params);
    view->SetPageKind(3);
    // Built with an empty rectangle; the real one follows from SetRect below, once the page is
    // attached and the client area is known in logical units.
    page = std::make_unique<CCutStockTrend>(CRect(), view, pStock, TRENDSTYLE_FACTORY);
    page->AttachToView(view, 1);
    view->AddObject(page.get());
    view->SetCurrentPage(page.get());
    view->GetClientRect(&rcPage);
    view->DPtoLP(&rcPage);
    page->SetRect(&rcPage, nullptr);
    // Prices run from 1000, the previous close, to 1099. Together with filledCount this makes 99
    // the last index that the cursor can take.
    for (int i = 0; i < 100; ++i) page->minutePoints[i].price = 1000 + i;
    page->filledCount = 100;
  }
  // The body detaches the page from the view and removes the market; the page itself is freed only
  // afterwards, when the members are destroyed, so the view never points to a freed page.
  ~IntradayInView() {
    view->SetCurrentPage(nullptr);
    view->RemoveObject(page.get());
    RemoveMarketInfo(0x1201);
  }
  // The view's point over a minute, a quarter down the page.
  LPARAM PointOf(int nMinute) const {
    // The figure gives x in logical units, and the result is converted to device units because
    // mouse messages carry those. The minute may lie past the filled ones, as 150 does in the drag
    // test.
    CPoint pt(int(page->priceFigure->GetPointX(nMinute)), rcPage.top + rcPage.Height() / 4);
    view->LPtoDP(&pt);
    return MAKELPARAM(pt.x, pt.y);
  }
  CViewCutPage* view;
  std::unique_ptr<CCutStockTrend> page;
  CRect rcPage;
};

// An intraday page in a page view: a click fixes its cursor at the point, the next one
// clears it (the view's own look for a handle under the press toggles nothing).
TEST_F(PageView, AClickOnAnIntradayPageFixesItsCursorAndTheNextClearsIt) {
  IntradayInView intraday(m_pView);
  const CCutStockTrend* page = intraday.page.get();
  m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, intraday.PointOf(10));
  m_pView->SendMessage(WM_LBUTTONUP, 0, intraday.PointOf(10));
  // The cursor index is the minute itself, and -1 stands for no cursor. The same point is pressed
  // twice, so the second result comes from the toggle and not from another position.
  EXPECT_EQ(10, page->GetCursorIndex()) << "the click reached the page";
  m_pView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, intraday.PointOf(10));
  m_pView->SendMessage(WM_LBUTTONUP, 0, intraday.PointOf(10));
  EXPECT_EQ(-1, page->GetCursorIndex());
}

// A chart page that records the drags the view hands it.
class TrackingPage : public CCutBase {
 public:
  int TrackMouse(int nCode, int x, int y, UINT, CViewObject*) override {
    // Keeps the button flag and the logical point of each step, so a test can compare the whole
    // step at once.
    tracks.push_back({nCode, x, y});
    return 1;
  }
  int EndTrackMouse(int nCode, int, int, CViewObject*) override {
    ends.push_back(nCode);
    return 1;
  }
  std::vector<std::array<int, 3>> tracks;
  std::vector<int> ends;
};

// A move with the left button held is a drag the page follows; the release ends it. Over an
// intraday page the cursor goes along, up to the last filled minute.
TEST_F(PageView, ADragOverAChartPageTakesItsCursorAlong) {
  {
    // The page is a local of this inner block and is detached before the block ends; the intraday
    // page installed afterwards then finds the view without an old page.
    TrackingPage page;
    m_pView->AddObject(&page);
    m_pView->SetCurrentPage(&page);
    m_pView->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 50));
    EXPECT_TRUE(page.tracks.empty()) << "a move without a button is a hover";
    m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(41, 52));
    CPoint pt(41, 52);
    m_pView->DPtoLP(&pt);
    ASSERT_EQ(1u, page.tracks.size());
    EXPECT_EQ((std::array<int, 3>{MK_LBUTTON, int(pt.x), int(pt.y)}), page.tracks[0]);
    m_pView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(41, 52));
    // The release passes 0 as its code, while the drag step before it passed MK_LBUTTON.
    EXPECT_EQ(std::vector<int>{0}, page.ends);
    m_pView->SetCurrentPage(nullptr);
    m_pView->RemoveObject(&page);
  }
  IntradayInView intraday(m_pView);
  const CCutStockTrend* page = intraday.page.get();
  ASSERT_EQ(-1, page->GetCursorIndex());
  const LPARAM at = intraday.PointOf(20);
  CPoint pt(GET_X_LPARAM(at), GET_Y_LPARAM(at));
  m_pView->DPtoLP(&pt);
  // HitTest counts from one and the cursor index from zero, hence the minus one. The value is
  // taken before the drag, from the same point that the message will carry.
  const int nUnder = intraday.page->priceFigure->HitTest(pt.x, pt.y, m_pView, 0, 0) - 1;
  // One minute either way is allowed, because the point was rounded to whole device pixels and
  // mapped back.
  ASSERT_NEAR(20, nUnder, 1);
  m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at);
  EXPECT_EQ(nUnder, page->GetCursorIndex()) << "the cursor goes to the minute under the mouse";
  m_pView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, intraday.PointOf(150));
  EXPECT_EQ(99, page->GetCursorIndex()) << "past the filled minutes: the last one";
  m_pView->SendMessage(WM_LBUTTONUP, 0, intraday.PointOf(150));
  EXPECT_EQ(99, page->GetCursorIndex()) << "the release leaves the cursor where the drag ended";
}

// The requests the pages make of their view: a tip, the period statistics and the detail
// windows of the intraday page's F1 and F2.
TEST_F(PageView, PanelCommandsOfThePagesAreAnswered) {
  ShowPage();
  TipDialogText tip;
  EXPECT_EQ(1, m_pView->ExecutePanelCommand(30010, &tip)) << "an empty title shows nothing";
  tip.strKey = "title";
  tip.strMessage = "text";
  EXPECT_EQ(1, m_pView->ExecutePanelCommand(30010, &tip));
  // The command number is a registered window message, so its value is known only at run time and
  // cannot be written as a constant.
  const int nOpenDetail = int(::RegisterWindowMessage("QEV_OPEN_DETAIL_REPORT"));
  EXPECT_EQ(0, m_pView->ExecutePanelCommand(nOpenDetail, nullptr));
  CreateWndParam block{};
  block.kind = 99;
  EXPECT_EQ(1, m_pView->ExecutePanelCommand(nOpenDetail, &block)) << "a kind without a window";
  // This request is another type than the block above but goes under the same command, so the
  // receiver has to tell the two apart from the data it is given.
  TechDetailRequest bars;
  EXPECT_EQ(1, m_pView->ExecutePanelCommand(nOpenDetail, &bars)) << "the K-line page's bar detail";
  // 0 is the answer to a command the view does not know; the handled ones answer 1, even where
  // nothing is shown.
  EXPECT_EQ(0, m_pView->ExecutePanelCommand(12345, nullptr));
}

TEST_F(PageView, EscHidesAShownBoxBeforeAnythingElse) {
  RecordingPage* page = ShowPage();
  CCutPageBox* box = m_pFrame->GetPageBox();
  ASSERT_TRUE(box);
  box->ShowBox(TRUE);
  ASSERT_TRUE(box->IsWindowVisible());
  // The active page is noted before Esc and compared after it: one key press may hide the box or
  // go on to the pages, but not both.
  CMDIChildWnd* pActive = m_pMain->MDIGetActive();
  EXPECT_EQ(1, m_pView->OnEscapeKey(1));
  EXPECT_FALSE(box->IsWindowVisible());
  EXPECT_EQ(pActive, m_pMain->MDIGetActive());
  // A page that answers every key as taken does not stop the chain.
  page->escAnswer = 1;
  box->ShowBox(TRUE);
  EXPECT_EQ(1, m_pView->OnEscapeKey(1));
  EXPECT_FALSE(box->IsWindowVisible());
  // The page never saw either Esc. The box is dealt with before the page is asked, so escAnswer
  // had no chance to matter.
  EXPECT_TRUE(page->keys.empty());
}

TEST_F(PageView, ExportAsksBeforeWritingAndOverwriting) {
  RecordingPage* page = ShowPage();
  char dir[MAX_PATH];
  ::GetTempPath(MAX_PATH, dir);
  const CString path = CString(dir) + "pageview_export.txt";
  ::DeleteFile(path);
  m_pView->exportPath = path;
  m_pView->answer = IDNO;
  m_pView->ExportToFile();
  // The questions add up over the test: one for the refusal, a second for the export that goes
  // through, and a third for the overwrite, which is why index 2 is read further down.
  ASSERT_EQ(1u, m_pView->questions.size());
  EXPECT_NE(-1, m_pView->questions[0].Find("\xC8\xB7\xB6\xA8\xCA\xE4\xB3\xF6"));  // 确定输出
  EXPECT_TRUE(page->exports.empty());
  m_pView->answer = IDYES;
  m_pView->exportType = 1;
  m_pView->ExportToFile();
  ASSERT_EQ(1u, page->exports.size());
  EXPECT_EQ(path, page->exports[0].first);
  EXPECT_EQ(1, page->exports[0].second);
  // An existing file is named as one to overwrite.
  CFile file(path, CFile::modeCreate | CFile::modeWrite);
  // The recording page writes no file of its own, so the test makes one. It is closed at once so
  // that no open handle gets in the way of the export.
  file.Close();
  m_pView->ExportToFile();
  ASSERT_EQ(3u, m_pView->questions.size());
  EXPECT_NE(-1, m_pView->questions[2].Find("\xD2\xD1\xB4\xE6\xD4\xDA"));  // 已存在
  // A cancelled dialog asks nothing.
  m_pView->exportPath.Empty();
  m_pView->ExportToFile();
  // Still three: AskExportFile answered FALSE and the export ended before any question.
  EXPECT_EQ(3u, m_pView->questions.size());
  ::DeleteFile(path);
}

TEST_F(PageView, RebuildingAPeriodDeletesItsLocalFile) {
  ShowPage();
  StockRecord stock{};
  stock.m_Key.Set(0x1101, "600000");
  m_pView->stock = &stock;
  // Each period maps to a stored data type and a multiplier. Periods 3 and 5 share type 0x30 and
  // differ only in the multiplier, 3 against 12, so the type alone does not name a file.
  const struct {
    int period;
    WORD type;
    WORD multiplier;
  } cases[] = {{1, 0xC0, 1}, {3, 0x30, 3}, {5, 0x30, 12}, {6, 0x10, 1}, {8, 0x10, 30}};
  for (const auto& c : cases) {
    WORD wType = 0, wMultiplier = 0;
    ASSERT_TRUE(CViewCutPage::GetPeriodDataType(c.period, wType, wMultiplier)) << c.period;
    EXPECT_EQ(c.type, wType) << c.period;
    EXPECT_EQ(c.multiplier, wMultiplier) << c.period;
    CString path;
    // A multiplier of 1 is passed as null. The path must come out exactly as the view builds it,
    // or the view would delete another file and the check would fail.
    GetDataFilePath(path, &stock.m_Key, wType, DATA_PATH_NORMAL, CString(), wMultiplier == 1 ? nullptr : &wMultiplier);
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    file.Close();
    PageParams params = Params(105);
    // The view takes the period to rebuild from the selector of its page parameters.
    params.selector = c.period;
    m_pView->SetPageParams(&params);
    // Only a K-line page rebuilds.
    m_pView->SetPageKind(3);
    // With page kind 3 the command must leave the file alone; the same command under kind 4
    // removes it. SendMessage returns after the handler has run, so the file can be checked
    // directly.
    m_pView->SendMessage(WM_COMMAND, 30072, 0);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(path)) << c.period;
    m_pView->SetPageKind(4);
    m_pView->SendMessage(WM_COMMAND, 30072, 0);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(path)) << c.period;
  }
  WORD wType = 0, wMultiplier = 0;
  // 9 has no stored type, and the function says so with FALSE.
  EXPECT_FALSE(CViewCutPage::GetPeriodDataType(9, wType, wMultiplier));
  m_pView->stock = nullptr;
}

TEST_F(PageView, TheGoldBlockStepsOnlyItsOwnSecurities) {
  StockRecord gold[3]{}, other{};
  gold[0].m_Key.Set(0x4101, "AU01");
  gold[1].m_Key.Set(0x4101, "AU02");
  gold[2].m_Key.Set(0x4101, "AU03");
  other.m_Key.Set(0x1101, "600000");
  for (StockRecord& s : gold) m_pView->m_GoldList.Add(&s);
  // Marks the gold list as already read, so the view steps through the three records put in here.
  m_pView->m_bGoldListRead = 1;
  // The block is a ring: after the last security comes the first, and before the first comes the
  // last.
  EXPECT_EQ(&gold[0], m_pView->NextStock(&gold[2], TRUE));
  EXPECT_EQ(&gold[2], m_pView->NextStock(&gold[0], FALSE));
  EXPECT_EQ(&gold[2], m_pView->NextStock(&gold[1], TRUE));
  // Another security follows the page's own list.
  CPtrArray list;
  StockRecord next{};
  next.m_Key.Set(0x1101, "600004");
  list.Add(&other);
  list.Add(&next);
  PageParams params = Params(105);
  params.stock = other.m_Key;
  m_pView->stock = &other;
  m_pView->SetStockList(&list, &params);
  EXPECT_EQ(&next, m_pView->NextStock(&other, TRUE));
  // The list holds plain pointers to records on this stack, so it is emptied before they go.
  m_pView->m_GoldList.RemoveAll();
  m_pView->stock = nullptr;
}

TEST_F(PageView, TabGroupsComeFromTheirProfileText) {
  CPtrArray groups;
  // Semicolons part the groups and commas the parts of one. The first part is the group's name and
  // the rest are its members, so MA has the two members MA5 and MA10. The empty piece between the
  // two semicolons makes no group, hence 2 and not 3.
  EXPECT_EQ(2, CViewCutPage::ParseTabGroups("MA,MA5,MA10;;KDJ", &groups));
  ASSERT_EQ(2, groups.GetSize());
  const auto* first = static_cast<TabGroup*>(groups[0]);
  EXPECT_EQ(CString("MA"), first->strName);
  ASSERT_EQ(2, first->members.GetSize());
  EXPECT_EQ(CString("MA10"), first->members[1]);
  EXPECT_EQ(0, static_cast<TabGroup*>(groups[1])->members.GetSize());
  // The array holds untyped pointers to groups that the parser made, so they have to be released
  // through this call; clearing the array alone would leak them.
  CViewCutPage::FreeTabGroups(groups);
  EXPECT_EQ(0, CViewCutPage::ParseTabGroups("", &groups));
  EXPECT_TRUE(groups.IsEmpty());
}

// ---- Units ----

TEST_F(PageView, OnlyAnEmptyViewIsCutIntoEqualUnits) {
  m_pView->MoveWindow(0, 0, 600, 400);
  ShowPage();
  // Refused because the view shows a page. The page has to be out of the view altogether before
  // the split below can succeed.
  EXPECT_EQ(0, m_pView->SplitUnit(2));
  m_pView->SetCurrentPage(nullptr);
  m_pView->RemoveAllObjects();
  EXPECT_EQ(0, m_pView->SplitUnit(0));
  ASSERT_EQ(1, m_pView->SplitUnit(2));
  ASSERT_TRUE(m_pView->HasSplitter());
  ASSERT_TRUE(m_pView->GetFirstPane());
  ASSERT_TRUE(m_pView->GetSecondPane());
  CRect first, second;
  m_pView->GetFirstPane()->GetWindowRect(&first);
  m_pView->GetSecondPane()->GetWindowRect(&second);
  // Half of 600, with a few pixels allowed for the splitter bar and the borders.
  EXPECT_NEAR(300, first.Width(), 4);
  EXPECT_NEAR(300, second.Width(), 4);
  EXPECT_EQ(0, m_pView->SplitUnit(1));  // a container is cut once
}

TEST_F(PageView, ADefaultSplitGivesTheSecondColumn180Pixels) {
  m_pView->MoveWindow(0, 0, 500, 300);
  ASSERT_EQ(1, m_pView->CreateDefaultSplit(2));
  CRect first, second;
  m_pView->GetFirstPane()->GetWindowRect(&first);
  m_pView->GetSecondPane()->GetWindowRect(&second);
  EXPECT_NEAR(180, second.Width(), 4);
  // The first column takes what the fixed one leaves, 500 - 180 = 320, less the bar, so its
  // tolerance is wider.
  EXPECT_NEAR(320, first.Width(), 8);
  EXPECT_EQ(0, m_pView->CreateDefaultSplit(2));
  // Maximising the first unit leaves the second nothing, and back.
  ASSERT_EQ(1, m_pView->MaximisePane(m_pView->GetFirstPane(), 1));
  EXPECT_TRUE(m_pView->GetSecondPane()->IsHiddenUnit());
  EXPECT_FALSE(m_pView->GetFirstPane()->IsHiddenUnit());
  ASSERT_EQ(1, m_pView->MaximisePane(m_pView->GetFirstPane(), 0));
  EXPECT_TRUE(m_pView->GetFirstPane()->IsHiddenUnit());
}

TEST_F(PageView, UnitsAreNumberedDepthFirstFromTwo) {
  m_pView->MoveWindow(0, 0, 600, 400);
  ASSERT_EQ(1, m_pView->SplitUnit(2));
  CViewCutPage* first = m_pView->GetFirstPane();
  CViewCutPage* second = m_pView->GetSecondPane();
  ASSERT_EQ(1, first->SplitUnit(1));
  CPtrArray list;
  // The counter is passed by reference and holds the last number given out. Starting at 1, the
  // four units get 2 to 5, which is why it ends at 5; the outermost view itself is not in the
  // list.
  int counter = 1;
  m_pView->AttachUnitsTo(&list, TRUE, counter);
  ASSERT_EQ(4, list.GetSize());
  EXPECT_EQ(first, list[0]);
  EXPECT_EQ(first->GetFirstPane(), list[1]);
  EXPECT_EQ(first->GetSecondPane(), list[2]);
  EXPECT_EQ(second, list[3]);
  EXPECT_EQ(5, counter);
}

TEST_F(PageView, DeletingAUnitPutsTheOtherInItsContainersPlace) {
  m_pView->MoveWindow(0, 0, 600, 400);
  ASSERT_EQ(1, m_pView->SplitUnit(2));
  CViewCutPage* container = m_pView->GetFirstPane();
  ASSERT_EQ(1, container->SplitUnit(1));
  CViewCutPage* gone = container->GetFirstPane();
  CViewCutPage* remaining = container->GetSecondPane();
  // The control id and the window handle are saved now, because container must not be used once
  // DeleteUnit has removed it.
  const int nId = container->GetDlgCtrlID();
  const HWND hContainer = container->GetSafeHwnd();
  ASSERT_EQ(1, gone->DeleteUnit());
  EXPECT_EQ(remaining, m_pView->GetFirstPane());
  EXPECT_EQ(m_pView->GetSplitter(), remaining->GetParent());
  // The remaining unit takes over the container's control id as well as its parent; a splitter
  // finds the window of a cell by that id.
  EXPECT_EQ(nId, remaining->GetDlgCtrlID());
  EXPECT_FALSE(::IsWindow(hContainer));
  EXPECT_FALSE(remaining->HasSplitter());
  // The unit menu cuts the unit clicked last.
  remaining->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  remaining->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(remaining, CViewCutPage::GetLastClickedView());
  // The command goes to the outer view, yet the unit that gets cut is the last clicked one. The
  // click above is what makes remaining the target.
  EXPECT_EQ(1, m_pView->OnUnitCommand(29985));
  EXPECT_TRUE(remaining->HasSplitter());
  EXPECT_EQ(1, remaining->GetLayoutKind());
}

TEST_F(PageView, TheMultiStockGridFollowsItsSetting) {
  const struct {
    const char* setting;
    int rows, cols;
  } cases[] = {{"2*2", 2, 2}, {"1*1", 1, 2}, {"3", 2, 3}, {"3*4", 3, 4}, {"", 2, 3}};
  // A setting without a star, such as 3 or the empty text, gives the default of 2 rows and 3
  // columns. 1*1 is widened to 1 by 2, so the grid never shrinks to a single cell here.
  for (const auto& c : cases) {
    int rows = 0, cols = 0;
    CViewCutPage::ParseGridSetting(c.setting, rows, cols);
    EXPECT_EQ(c.rows, rows) << c.setting;
    EXPECT_EQ(c.cols, cols) << c.setting;
  }
  int rows = 0, cols = 0;
  EXPECT_TRUE(CViewCutPage::GetUnitGridSize(27331, rows, cols));
  EXPECT_EQ(3, rows);
  EXPECT_EQ(3, cols);
  EXPECT_TRUE(CViewCutPage::GetUnitGridSize(29857, rows, cols));
  EXPECT_EQ(2, rows);
  EXPECT_EQ(4, cols);
  // 26201 is one of the report commands, not a grid size, and must be refused.
  EXPECT_FALSE(CViewCutPage::GetUnitGridSize(26201, rows, cols));
}

// ---- Table pages ----

TEST_F(PageView, ASecondReportTableReusesItsWindowAndEnablesIt) {
  const PageParams params = Params(130);
  ASSERT_EQ(1, m_pView->ShowReportTable(&params));
  CTableBaseWnd* table = m_pView->GetTableWnd();
  ASSERT_TRUE(table);
  EXPECT_EQ(101, table->GetDlgCtrlID());
  EXPECT_EQ(m_pView, table->GetParent());
  EXPECT_EQ(m_pView, table->GetOwnerView());
  EXPECT_FALSE(m_pView->IsEmptyView());
  // Disabled on purpose: the second call has to enable the reused window again, otherwise the user
  // would get a table that takes no input.
  table->EnableWindow(FALSE);
  PageParams second = Params(130);
  second.SetName("SH");
  ASSERT_EQ(1, m_pView->ShowReportTable(&second));
  EXPECT_EQ(table, m_pView->GetTableWnd());
  EXPECT_TRUE(table->IsWindowEnabled());
  EXPECT_EQ(CString("SH"), table->GetPageParams()->GetName());
  // The table takes the data and the view's page parameters are the table's.
  EXPECT_EQ(table->GetPageParams(), m_pView->GetPageParams());
  // A table that takes the packet answers 0, unlike the -2 of a view with a page object.
  EXPECT_EQ(0, m_pView->OnDataPacket(0, 1));
}

TEST_F(PageView, TheFactoryPutsTablePagesIntoTheView) {
  // The indicator ranking first reminds of complete history; a user who switched that notice
  // off gets the page at once.
  ::WritePrivateProfileString("\xD6\xB8\xB1\xEA\xC5\xC5\xD0\xF2\xB1\xA8\xBC\xDB\xB7\xD6\xCE\xF6", "33554432", "0",
                              GetPathOfType(PATH_SETTING) + "again.ini");  // 指标排序报价分析
  const PageParams params = Params(134);
  m_pView->CreateCutPage(&params, 1, 0, 0, 0);
  ASSERT_TRUE(m_pView->GetTableWnd());
  EXPECT_TRUE(m_pView->GetTableWnd()->IsKindOf(RUNTIME_CLASS(CTableBaseWndReportAnalysis)));
  // The view keeps this table in a member of its own besides the general one, and both must name
  // the same window.
  EXPECT_EQ(m_pView->m_pAnalysisTable, m_pView->GetTableWnd());
}

TEST_F(PageView, AFailedTableWritesTheErrorLine) {
  const CString log = GetRunLogPath();
  ::DeleteFile(log);
  // Handed over by reference; after the failure it must still be null, so that nobody goes on with
  // a table that has no window.
  CTableBaseWnd* member = nullptr;
  const PageParams params = Params(130);
  EXPECT_EQ(0, m_pView->InstallTablePage(member, RUNTIME_CLASS(CFailingTable), TEMPLATE_REPORT, &params));
  EXPECT_EQ(nullptr, member);
  EXPECT_EQ(nullptr, m_pView->GetTableWnd());
  CFile file;
  ASSERT_TRUE(file.Open(log, CFile::modeRead));
  std::string text(size_t(file.GetLength()), '\0');
  file.Read(text.data(), UINT(text.size()));
  EXPECT_NE(std::string::npos, text.find("Quelbo")) << text;
  EXPECT_NE(std::string::npos, text.find(".\\ViewCutPageReport")) << text;
  EXPECT_NE(std::string::npos, text.find("301")) << text;
  EXPECT_NE(std::string::npos, text.find("\xB4\xB4\xBD\xA8TabBaseWnd\xCA\xA7\xB0\xDC\xA3\xA1 -")) << text;
}

TEST_F(PageView, TemplateZeroIsTheReportPage) {
  AddPageTemplate(TEMPLATE_REPORT, RUNTIME_CLASS(CRecordingFrame), RUNTIME_CLASS(CTestCutPage));
  const struct {
    int nTemplate;
    int nType;
  } cases[] = {{0, 130}, {TEMPLATE_REPORT, 131}};
  // The two rows ask for different page types, 130 and 131, so the second cannot pass by finding
  // the page that the first one opened.
  for (const auto& c : cases) {
    const PageParams params = Params(c.nType);
    EXPECT_EQ(1, m_pView->OpenParamsInTemplate(&params, c.nTemplate, TRUE)) << c.nTemplate;
    PumpUntilIdle();
    CKPChildFrame* report = GetActiveChildFrame();
    ASSERT_TRUE(report);
    ASSERT_NE(m_pFrame, report);
    CDocument* pDoc = report->GetActiveDocument();
    ASSERT_TRUE(pDoc);
    EXPECT_EQ(static_cast<CDocTemplate*>(FindDocTemplate(TEMPLATE_REPORT)), pDoc->GetDocTemplate());
    ASSERT_TRUE(report->GetCurrentCutPage());
    EXPECT_EQ(c.nType, report->GetCurrentCutPage()->GetPageParams()->type) << c.nTemplate;
  }
}

// ---- The data box ----

TEST_F(PageView, AViewWithoutItsOwnBoxUsesTheFramesBox) {
  CStringArray texts;
  texts.Add("20261213");
  CCutPageBox* box = m_pView->ShowDataBox(&texts, nullptr, BOXLAYOUT_KLINE);
  // The returned box is the frame's own, so every view of that frame without a box writes into the
  // same one.
  EXPECT_EQ(m_pFrame->GetPageBox(), box);
  EXPECT_EQ(nullptr, m_pView->GetOwnDataBox());
}

// Yellow pixels (the hour and minute of a split K-line time) in the box's time row.
int YellowPixelsOfTimeRow(CCutPageBox* box, LPCSTR pszTime) {
  CStringArray texts;
  texts.Add(pszTime);
  box->SetLayout(BOXLAYOUT_KLINE, nullptr);
  box->m_texts.Copy(texts);
  const int cx = 120, cy = 400;
  void* bits = nullptr;
  // The section gives direct access to its pixels through bits. The loop below reads them as
  // 32-bit values with row y starting at y * cx.
  HBITMAP hBitmap = CreateTestDibSection(cx, cy, &bits);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
  dc.FillSolidRect(0, 0, cx, cy, RGB(0, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  const CRect panel(0, 0, cx - 10, cy);
  box->DrawPanel(&dc, panel, 0, 18);
  ::GdiFlush();
  const int nRow = panel.Height() / 18;
  int nYellow = 0;
  const auto* pixels = static_cast<const DWORD*>(bits);
  for (int y = 2 + nRow; y < 2 + 2 * nRow && y < cy; ++y)
    for (int x = 0; x < cx; ++x)
      if ((pixels[y * cx + x] & 0xFFFFFF) == 0xFFFF00) ++nYellow;  // BGRA: red and green full
  ::SelectObject(dc.GetSafeHdc(), hOld);
  ::DeleteObject(hBitmap);
  return nYellow;
}

TEST_F(PageView, AKLineTimeShowsItsMinutesInYellowUnlessItIsADate) {
  auto box = std::make_unique<CCutPageBox>(m_pView, TRUE);
  ASSERT_TRUE(box->Create(m_pView, m_pView, "CCutPageBox"));
  // These two texts are the two sides of the limit: 12319999 is still drawn as a time with yellow
  // minutes, and from 12320000 the text counts as a date. An empty text draws no yellow at all.
  EXPECT_GT(YellowPixelsOfTimeRow(box.get(), "12319999"), 0);
  EXPECT_EQ(0, YellowPixelsOfTimeRow(box.get(), "12320000"));
  EXPECT_EQ(0, YellowPixelsOfTimeRow(box.get(), ""));
}

}  // namespace
