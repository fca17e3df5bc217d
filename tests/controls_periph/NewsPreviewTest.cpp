// The news print preview: a page view previewed in its own frame, margins and title edited in
// the preview's tool bar, and the ways out (Close, Esc in the view or the frame, Print).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/periphery/PrintPageSetup.h"
#include "controls/periphery/QevNewsPreView.h"
#include "controls/periphery/QevPrintWnd.h"
#include "controls/res/PrintPreviewIds.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/afx/AfxRes.h"
#include "platform/platform.h"

namespace {

std::vector<std::string>& NewsLog() {
  static std::vector<std::string> log;
  return log;
}

// A two-page view drawn in hundredths of an inch: a one-inch square one inch from the
// corner, moved by the page setup's margins.
class CNewsView : public CView {
 public:
  CNewsView() = default;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    pInfo->SetMaxPage(2);
    return DoPreparePrinting(pInfo);
  }
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override {
    if (pInfo) {
      pDC->SetMapMode(MM_ANISOTROPIC);
      pDC->SetWindowExt(100, 100);
      pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    }
  }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    NewsLog().push_back("print" + std::to_string(pInfo->m_nCurPage));
    pDC->SetWindowOrg(-GetPrintPageSetup()->left, -GetPrintPageSetup()->top);
    pDC->FillSolidRect(100, 100, 100, 100, RGB(0, 0, 0));
  }
  void OnDraw(CDC*) override {}

 protected:
  afx_msg LRESULT OnPrintRequest(WPARAM wParam, LPARAM lParam) {
    NewsLog().push_back("onprint " + std::to_string(wParam) + "," + std::to_string(lParam));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

const UINT kPrintOnPrint = QevPrintOnPrintMessage();

BEGIN_MESSAGE_MAP(CNewsView, CView)
  ON_REGISTERED_MESSAGE(kPrintOnPrint, OnPrintRequest)
END_MESSAGE_MAP()

class CMainFrame : public CFrameWnd {
 public:
  CMainFrame() = default;

 protected:
  afx_msg void OnFilePrint() { NewsLog().push_back("main print"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
END_MESSAGE_MAP()

class NewsPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    NewsLog().clear();
    if (!app) app = new CWinApp("NewsPreviewTest");
    main = new CMainFrame;
    ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    app->m_pMainWnd = main;
    view = new CNewsView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 10, 10), main, AFX_IDW_PANE_FIRST,
                             nullptr));
    main->SetActiveView(view);
    main->RecalcLayout();
    *GetPrintPageSetup() = PrintPageSetup();
    PumpUntilIdle();
  }
  void TearDown() override {
    if (::IsWindow(hPreviewFrame)) ::DestroyWindow(hPreviewFrame);
    app->m_pMainWnd = nullptr;
    main->DestroyWindow();
    PumpUntilIdle();
  }

  // What the page view's preview command does: a frame of its own, the preview view in it.
  CQevNewsPreView* OpenPreview(BOOL bEditable) {
    frame = new CQevPrintWnd(main, &slot, view);
    slot = frame;
    if (!frame->Create(nullptr, "Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 820, 620), main))
      return nullptr;
    hPreviewFrame = frame->m_hWnd;
    CCreateContext context;
    context.m_pCurrentFrame = frame;
    context.m_pLastView = view;
    auto* preview = static_cast<CQevNewsPreView*>(RUNTIME_CLASS(CQevNewsPreView)->CreateObject());
    preview->m_pPreviewState = new CPrintPreviewState;
    preview->EnableMarginEdits(bEditable);
    if (!preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), frame,
                         AFX_IDW_PANE_FIRST, &context))
      return nullptr;
    if (!preview->SetPrintView(view)) return nullptr;
    frame->SetActiveView(preview);
    frame->RecalcLayout();
    frame->UpdateWindow();
    PumpUntilIdle();
    return preview;
  }

  CWnd* Bar() const { return frame->GetDlgItem(AFX_IDW_PREVIEW_BAR); }
  HWND Item(int id) const { return ::GetDlgItem(Bar()->m_hWnd, id); }

  // Types into an edit of the bar as the keyboard would: all of it replaced by text.
  void Type(int id, const char* text) {
    HWND edit = Item(id);
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, WM_CHAR, VK_BACK, 0);
    for (const char* p = text; *p; ++p) ::SendMessage(edit, WM_CHAR, WPARAM(*p), 0);
  }

  // The left edge of the previewed square, in the preview's client pixels.
  int SquareLeft(CQevNewsPreView* preview) {
    CRect page = preview->GetPageRect(0);
    CClientDC dc(preview);
    int y = page.top + page.Height() / 6;  // past the top margin, through the square
    for (int x = page.left; x < page.right; ++x)
      if (dc.GetPixel(x, y) == RGB(0, 0, 0)) return x;
    return -1;
  }

  static inline CWinApp* app = nullptr;
  CMainFrame* main = nullptr;
  CNewsView* view = nullptr;
  CQevPrintWnd* frame = nullptr;
  CWnd* slot = nullptr;
  HWND hPreviewFrame = nullptr;
};

TEST_F(NewsPreview, TypingTheLeftMarginMovesThePageContentAtOnce) {
  CQevNewsPreView* preview = OpenPreview(TRUE);
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(Bar(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(Item(IDC_PREVIEW_LEFT)));
  const int before = SquareLeft(preview);
  ASSERT_GT(before, 0);
  Type(IDC_PREVIEW_LEFT, "30");
  EXPECT_EQ(GetPrintPageSetup()->left, 30);
  // 30 hundredths of an inch, on a page drawn at the preview's scale.
  CDC printer;
  ASSERT_TRUE(printer.CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr));
  const double scale = double(preview->GetPageRect(0).Width()) / printer.GetDeviceCaps(PHYSICALWIDTH);
  const int moved = SquareLeft(preview) - before;
  EXPECT_NEAR(moved, 0.30 * printer.GetDeviceCaps(LOGPIXELSX) * scale, 1.5);
  // Text that is no number is a margin of 0; the title is kept as typed.
  Type(IDC_PREVIEW_TOP, "abc");
  EXPECT_EQ(GetPrintPageSetup()->top, 0);
  Type(IDC_PREVIEW_TITLE, "Daily");
  EXPECT_STREQ(GetPrintPageSetup()->title, "Daily");
}

TEST_F(NewsPreview, ANewPreviewEmptiesTheTitleKeepsTheMarginsAndMayLockTheEdits) {
  GetPrintPageSetup()->left = 30;
  GetPrintPageSetup()->top = 12;
  GetPrintPageSetup()->title = "old";
  CQevNewsPreView* preview = OpenPreview(FALSE);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(GetPrintPageSetup()->title.IsEmpty());
  char text[16] = "";
  ::GetWindowText(Item(IDC_PREVIEW_LEFT), text, sizeof text);
  EXPECT_STREQ(text, "30");
  ::GetWindowText(Item(IDC_PREVIEW_TOP), text, sizeof text);
  EXPECT_STREQ(text, "12");
  for (int id : {IDC_PREVIEW_LEFT, IDC_PREVIEW_TOP, IDC_PREVIEW_TITLE})
    EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_PREVIEW_RIGHT)));
  // The page buttons still work.
  NewsLog().clear();
  frame->SendMessage(WM_COMMAND, IDC_PREVIEW_NEXT);
  preview->UpdateWindow();
  EXPECT_EQ(preview->GetCurrentPage(), 2u);
  EXPECT_EQ(NewsLog(), std::vector<std::string>{"print2"});
}

TEST_F(NewsPreview, EscInTheViewOrTheFrameClosesThePreviewAndTheMainWindowRegainsFocus) {
  for (bool inView : {true, false}) {
    SCOPED_TRACE(inView ? "view" : "frame");
    CQevNewsPreView* preview = OpenPreview(TRUE);
    ASSERT_NE(preview, nullptr);
    preview->SetFocus();
    NewsLog().clear();
    (inView ? static_cast<CWnd*>(preview) : frame)->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(hPreviewFrame));
    EXPECT_EQ(slot, nullptr);  // the frame cleared its creator's pointer
    // The main window has the focus again (its frame hands it on to its view).
    EXPECT_TRUE(::GetFocus() == main->m_hWnd || ::IsChild(main->m_hWnd, ::GetFocus()));
    EXPECT_EQ(NewsLog(), std::vector<std::string>{"onprint 0,0"});
  }
}

TEST_F(NewsPreview, PrintGoesToTheMainWindowThenThePreviewCloses) {
  CQevNewsPreView* preview = OpenPreview(TRUE);
  ASSERT_NE(preview, nullptr);
  NewsLog().clear();
  frame->SendMessage(WM_COMMAND, IDC_PREVIEW_PRINT);
  PumpUntilIdle();
  ASSERT_FALSE(NewsLog().empty());
  EXPECT_EQ(NewsLog().front(), "main print");
  EXPECT_FALSE(::IsWindow(hPreviewFrame));
}

}  // namespace
