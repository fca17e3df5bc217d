// The page view: how it routes clicks, messages and data to its page object or table, its
// table pages and its data box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/RegisteredMessages.h"
#include "app/startup/KPMultiDocTemplate.h"
#include "chartlib/objects/KPBase.h"
#include "commlib/QevComm.h"
#include "core/base/Paths.h"
#include "frames/KPChildFrame.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/chartlib_panes/PanesTestUtil.h"
#include "tests/TestDibSection.h"
#include "views/CutPageBox.h"
#include "views/STSplitterWnd.h"
#include "reports/TableBaseWndDetail.h"
#include "reports/TableBaseWndReportAnalysis.h"
#include "views/ViewCutPage.h"

namespace {

// A page object that records what reaches it.
class RecordingPage : public CKPBase {
 public:
  int OnNotify(WPARAM wParam, LPARAM lParam) override {
    notices.push_back({wParam, lParam});
    if (wParam != 4096 && lParam) {
      const auto* pBlock = reinterpret_cast<const PageDragBlock*>(lParam);
      blockSize = pBlock->nSize;
      blockData = pBlock->pData;
    }
    return 77;
  }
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
  std::vector<std::pair<WPARAM, LPARAM>> notices, data;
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
  BOOL IsInfoNotice(LPARAM lRecord) override { return lRecord && lRecord == infoRecord; }
  CKPBase* GetPrintFigure() override { return printFigure; }
  LPARAM infoRecord = 0;
  CKPBase* printFigure = nullptr;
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
IMPLEMENT_DYNCREATE(CRecordingFrame, CKPChildFrame)
BEGIN_MESSAGE_MAP(CRecordingFrame, CKPChildFrame)
  ON_COMMAND_RANGE(26201, 26221, OnRecordedCommand)
  ON_COMMAND_RANGE(57602, 57604, OnRecordedCommand)
END_MESSAGE_MAP()

// A table window whose creation fails.
class CFailingTable : public CTableBaseWnd {
  DECLARE_DYNCREATE(CFailingTable)
 public:
  BOOL Create(const PageParams*, const RECT&, CWnd*, UINT) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(CFailingTable, CTableBaseWnd)

class PageView : public HeadlessPageProgram {
 protected:
  PageView() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    // The split page's template: a table page goes into the view itself.
    AddPageTemplate(TEMPLATE_SPLIT_PAGE, RUNTIME_CLASS(CRecordingFrame), RUNTIME_CLASS(CTestCutPage));
    CDocument* pDoc = FindDocTemplate(TEMPLATE_SPLIT_PAGE)->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    ASSERT_TRUE(pDoc);
    POSITION pos = pDoc->GetFirstViewPosition();
    m_pView = DYNAMIC_DOWNCAST(CTestCutPage, pDoc->GetNextView(pos));
    ASSERT_TRUE(m_pView);
    m_pFrame = DYNAMIC_DOWNCAST(CRecordingFrame, m_pView->GetParentFrame());
    ASSERT_TRUE(m_pFrame);
    m_pFrame->SetTemplateId(TEMPLATE_SPLIT_PAGE);
    m_pView->MoveWindow(0, 0, 400, 300);
  }
  void TearDown() override {
    HeadlessPageProgram::TearDown();
    m_pPage.reset();
  }
  // Makes the recording page the view's page object.
  RecordingPage* ShowPage() {
    m_pPage = std::make_unique<RecordingPage>();
    m_pView->AddObject(m_pPage.get());
    m_pView->SetCurrentPage(m_pPage.get());
    return m_pPage.get();
  }
  static PageParams Params(int nType) {
    PageParams params;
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
  EXPECT_EQ(0, m_pView->OnDataPacket(1, m_pView->infoRecord));
  EXPECT_TRUE(page->notices.empty());
  notify.code = COMM_COMPLETE;
  EXPECT_EQ(0, m_pView->OnDataPacket(1, m_pView->infoRecord));
  EXPECT_EQ(1u, page->notices.size());
  EXPECT_TRUE(page->data.empty());
  // "QEV Comm Data" takes the same road.
  m_pView->SendMessage(g_nMsgCommData, 1, m_pView->infoRecord);
  EXPECT_EQ(2u, page->notices.size());
}

TEST_F(PageView, ReportCodesOpenTheirReportPages) {
  const struct {
    WPARAM code;
    LRESULT command;
  } cases[] = {{1, 26203}, {2, 26204}, {3, 26206}, {4, -1}, {5, 26201}, {6, 26202}, {7, 26205}, {10, 26221}, {0, -1}};
  for (const auto& c : cases) {
    m_pFrame->commands.clear();
    EXPECT_EQ(c.command, m_pView->SendMessage(WM_PAGEVIEW_OPEN_REPORT, c.code, 0)) << c.code;
    if (c.command < 0)
      EXPECT_TRUE(m_pFrame->commands.empty()) << c.code;
    else
      EXPECT_EQ(std::vector<UINT>{UINT(c.command)}, m_pFrame->commands) << c.code;
  }
}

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
  EXPECT_EQ(static_cast<const void*>(data), page->blockData);
}

TEST_F(PageView, SizingToNothingLeavesThePageAlone) {
  RecordingPage* page = ShowPage();
  m_pView->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 0));
  EXPECT_TRUE(page->rects.empty());
  m_pView->MoveWindow(0, 0, 300, 200);
  ASSERT_FALSE(page->rects.empty());
}

TEST_F(PageView, ADestroyedSplitterIsForgotten) {
  auto* splitter = new ST_SplitterWnd;
  ASSERT_TRUE(splitter->CreateStatic(m_pView, 1, 2));
  m_pView->AttachUnits(splitter, nullptr, nullptr, 2);
  EXPECT_TRUE(m_pView->HasSplitter());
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
    EXPECT_EQ(c.menu, m_pView->GetPageMenuId()) << c.type;
  }
}

TEST_F(PageView, CloseAndSaveCommandsGoOnWithoutAPrintFigure) {
  // Without a printable figure the view lets them pass on to the document and the frame.
  for (UINT nID : {57602u, 57603u, 57604u}) EXPECT_FALSE(m_pView->OnFilePrintCommand(nID)) << nID;
  // A printable figure takes them, and nothing behind the view sees them.
  RecordingPage* page = ShowPage();
  m_pView->printFigure = page;
  m_pFrame->SetActiveView(m_pView, FALSE);
  m_pFrame->SendMessage(WM_COMMAND, 57602, 0);
  m_pFrame->SendMessage(WM_COMMAND, 57604, 0);
  EXPECT_TRUE(m_pFrame->commands.empty());
  EXPECT_EQ((std::vector<UINT>{57602, 57604}), page->figureCommands);
  EXPECT_TRUE(::IsWindow(m_pFrame->GetSafeHwnd()));
  m_pView->printFigure = nullptr;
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
  table->EnableWindow(FALSE);
  PageParams second = Params(130);
  second.SetName("SH");
  ASSERT_EQ(1, m_pView->ShowReportTable(&second));
  EXPECT_EQ(table, m_pView->GetTableWnd());
  EXPECT_TRUE(table->IsWindowEnabled());
  EXPECT_EQ(CString("SH"), table->GetPageParams()->GetName());
  // The table takes the data and the view's page parameters are the table's.
  EXPECT_EQ(table->GetPageParams(), m_pView->GetPageParams());
  EXPECT_EQ(0, m_pView->OnDataPacket(0, 1));
}

TEST_F(PageView, TheFactoryPutsTablePagesIntoTheView) {
  const PageParams params = Params(134);
  m_pView->CreateCutPage(&params, 1, 0, 0, 0);
  ASSERT_TRUE(m_pView->GetTableWnd());
  EXPECT_TRUE(m_pView->GetTableWnd()->IsKindOf(RUNTIME_CLASS(CTableBaseWndReportAnalysis)));
  EXPECT_EQ(m_pView->m_pAnalysisTable, m_pView->GetTableWnd());
}

TEST_F(PageView, AFailedTableWritesTheErrorLine) {
  const CString log = GetRunLogPath();
  ::DeleteFile(log);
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
  EXPECT_GT(YellowPixelsOfTimeRow(box.get(), "12319999"), 0);
  EXPECT_EQ(0, YellowPixelsOfTimeRow(box.get(), "12320000"));
  EXPECT_EQ(0, YellowPixelsOfTimeRow(box.get(), ""));
}

}  // namespace
