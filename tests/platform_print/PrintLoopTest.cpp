// The framework's print loop and print preview, driven through a frame with a tool bar and a
// view of three pages: the job goes to the PDF printer, the preview takes the frame's place
// and gives it back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/afx/frames/StatusBar.h"
#include "platform/afx/frames/ToolBar.h"
#include "platform/afx/AfxRes.h"
#include "platform/platform.h"

namespace {

// A view of three pages; each page is a black square one inch from the printable area's
// corner, shifted one more inch to the right per page number.
class CPagesView : public CView {
 public:
  CPagesView() = default;
  std::vector<std::string> calls;
  std::vector<CRect> drawRects;
  bool printingSeen = true;
  // Set: each page also prints a line of large letters in this colour below its square, and a
  // thick line in it below the letters.
  COLORREF textColour = CLR_INVALID;

  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    calls.push_back(pInfo->m_bPreview ? "prepare-preview" : "prepare");
    pInfo->SetMaxPage(3);
    return DoPreparePrinting(pInfo);
  }
  void OnBeginPrinting(CDC* pDC, CPrintInfo*) override {
    calls.push_back("begin");
    printingSeen = printingSeen && pDC->IsPrinting();
  }
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override {
    if (pInfo) calls.push_back("dc" + std::to_string(pInfo->m_nCurPage));
    CView::OnPrepareDC(pDC, pInfo);
  }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    calls.push_back("print" + std::to_string(pInfo->m_nCurPage));
    printingSeen = printingSeen && pDC->IsPrinting();
    drawRects.push_back(pInfo->m_rectDraw);
    const int inch = pDC->GetDeviceCaps(LOGPIXELSX);
    const int left = inch * int(pInfo->m_nCurPage);
    pDC->FillSolidRect(left, inch, inch, inch, RGB(0, 0, 0));
    if (textColour != CLR_INVALID) {
      CFont font;
      font.CreateFont(-inch / 2, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
      CFont* old = pDC->SelectObject(&font);
      pDC->SetBkMode(TRANSPARENT);
      pDC->SetTextColor(textColour);
      pDC->TextOut(inch, 3 * inch, "MMMM", 4);
      pDC->SelectObject(old);
      CPen pen(PS_SOLID, inch / 8, textColour);
      CPen* oldPen = pDC->SelectObject(&pen);
      pDC->MoveTo(inch, 4 * inch);
      pDC->LineTo(3 * inch, 4 * inch);
      pDC->SelectObject(oldPen);
    }
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { calls.push_back("end"); }
  void OnDraw(CDC* pDC) override {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
  }

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPagesView, CView)
  ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

int PdfPageCount(const std::string& pdf) {
  std::string cmd = "pdfinfo '" + pdf + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[512];
  int pages = -1;
  while (fgets(line, sizeof line, p))
    if (sscanf(line, "Pages: %d", &pages) == 1) break;
  pclose(p);
  return pages;
}

class PrintLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::testing::TempDir() + "print_loop_" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    QSetPrintFolder(folder.c_str());
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Pages", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
    ASSERT_TRUE(toolBar.Create(frame));
    frame->ShowWindow(SW_SHOW);
    view = new CPagesView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST,
                             nullptr));
    frame->SetActiveView(view);
    frame->RecalcLayout();
    PumpUntilIdle();
  }
  void TearDown() override {
    if (::IsWindow(hFrame())) frame->DestroyWindow();
    QSetPrintFolder(nullptr);
  }
  HWND hFrame() const { return frame ? frame->m_hWnd : nullptr; }
  CPreviewView* Preview() const {
    CView* v = frame->GetActiveView();
    return v && v->IsKindOf(RUNTIME_CLASS(CPreviewView)) ? static_cast<CPreviewView*>(v) : nullptr;
  }
  bool ButtonEnabled(int id) {
    CWnd* bar = frame->GetDlgItem(AFX_IDW_PREVIEW_BAR);
    if (!bar) return false;
    bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    return ::IsWindowEnabled(::GetDlgItem(bar->m_hWnd, id)) != FALSE;
  }

  std::string folder;
  CFrameWnd* frame = nullptr;
  CToolBar toolBar;
  CPagesView* view = nullptr;
};

TEST_F(PrintLoop, DirectPrintWritesThreePagesCallingTheViewPageByPage) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame));
  const UINT pane = ID_SEPARATOR;
  status.SetIndicators(&pane, 1);
  frame->RecalcLayout();
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  const std::vector<std::string> expected = {"prepare", "begin", "dc1", "dc1", "print1", "dc2", "dc2",
                                             "print2",  "dc3",   "dc3", "print3", "end"};
  EXPECT_EQ(view->calls, expected);
  EXPECT_TRUE(view->printingSeen);
  std::string pdf = QLastPrintFile();
  ASSERT_EQ(pdf.rfind(folder, 0), 0u) << pdf;
  EXPECT_EQ(PdfPageCount(pdf), 3);
  // The status line tells where the file went.
  CString said;
  status.GetPaneText(0, said);
  EXPECT_NE(std::string(said).find(pdf), std::string::npos) << said;
  // The drawing area is the printable page in the printer's pixels.
  ASSERT_FALSE(view->drawRects.empty());
  CDC printer;
  ASSERT_TRUE(printer.CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr));
  EXPECT_EQ(view->drawRects[0], CRect(0, 0, printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES)));
  // The main window is usable again and the status dialog is gone.
  EXPECT_TRUE(::IsWindowEnabled(hFrame()));
}

TEST_F(PrintLoop, PreviewTakesTheFrameShowsPagesAndGivesTheFrameBack) {
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  CPreviewView* preview = Preview();
  ASSERT_NE(preview, nullptr);
  // The frame's bars and the view step aside; the preview bar and view take their place.
  EXPECT_FALSE(::IsWindowVisible(toolBar.m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(view->m_hWnd));
  EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_SAVE);
  EXPECT_EQ(preview->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  ASSERT_NE(frame->GetDlgItem(AFX_IDW_PREVIEW_BAR), nullptr);

  // The pass starts as printing does, and page 1 is shown.
  EXPECT_EQ(view->calls, (std::vector<std::string>{"prepare-preview", "begin", "dc1", "print1"}));
  EXPECT_TRUE(view->printingSeen);
  EXPECT_FALSE(ButtonEnabled(AFX_ID_PREVIEW_PREV));
  EXPECT_TRUE(ButtonEnabled(AFX_ID_PREVIEW_NEXT));

  // Next (through the frame, as the bar's button sends it) shows page 2.
  frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  view->calls.clear();
  preview->UpdateWindow();
  EXPECT_EQ(preview->GetCurrentPage(), 2u);
  EXPECT_EQ(view->calls, (std::vector<std::string>{"dc2", "print2"}));
  // Page 2's square: two inches from the printable area's left edge, one from its top,
  // scaled to the screen page.
  {
    CDC printer;
    ASSERT_TRUE(printer.CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr));
    const double scale = double(preview->GetPageRect(0).Width()) / printer.GetDeviceCaps(PHYSICALWIDTH);
    const int inch = printer.GetDeviceCaps(LOGPIXELSX);
    const CRect page = preview->GetPageRect(0);
    CClientDC dc(preview);
    auto at = [&](double px, double py) {
      return dc.GetPixel(page.left + int((printer.GetDeviceCaps(PHYSICALOFFSETX) + px) * scale),
                         page.top + int((printer.GetDeviceCaps(PHYSICALOFFSETY) + py) * scale));
    };
    EXPECT_EQ(at(2.5 * inch, 1.5 * inch), RGB(0, 0, 0));       // inside page 2's square
    EXPECT_EQ(at(1.5 * inch, 1.5 * inch), RGB(255, 255, 255));  // where page 1 had it
  }

  // Two pages side by side, then zoom in and out again.
  frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
  EXPECT_EQ(preview->GetPagesShown(), 2u);
  view->calls.clear();
  preview->UpdateWindow();
  EXPECT_EQ(view->calls, (std::vector<std::string>{"dc2", "print2", "dc3", "print3"}));
  EXPECT_FALSE(ButtonEnabled(AFX_ID_PREVIEW_NEXT));  // page 3 is shown already
  const int widthOut = preview->GetPageRect(0).Width();
  frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
  EXPECT_EQ(preview->GetZoomState(), UINT(CPreviewView::ZOOM_MIDDLE));
  EXPECT_EQ(preview->GetPagesShown(), 1u);
  EXPECT_GT(preview->GetPageRect(0).Width(), widthOut);
  EXPECT_TRUE(ButtonEnabled(AFX_ID_PREVIEW_ZOOMOUT));
  frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
  EXPECT_EQ(preview->GetZoomState(), UINT(CPreviewView::ZOOM_OUT));

  // Close: everything as it was, and the view hears the end of the pass.
  view->calls.clear();
  frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  PumpUntilIdle();
  EXPECT_EQ(view->calls, std::vector<std::string>{"end"});
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_TRUE(::IsWindowVisible(toolBar.m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(view->m_hWnd));
  EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PREVIEW_BAR), nullptr);
}

// The preview shows texts and lines in the ink the paper prints them in: the light colours of a
// dark screen darken to a tone that reads on white, a colour that reads on white stays as it is.
TEST_F(PrintLoop, PreviewShowsLightTextsAndLinesInTheInkThePaperPrints) {
  const struct {
    COLORREF colour;
    const char* what;
  } inks[] = {{RGB(255, 255, 255), "white"}, {RGB(255, 255, 0), "yellow"}, {RGB(200, 0, 0), "red"}};
  CDC printer;
  ASSERT_TRUE(printer.CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr));
  const int inch = printer.GetDeviceCaps(LOGPIXELSX);
  for (const auto& ink : inks) {
    view->textColour = ink.colour;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    CPreviewView* preview = Preview();
    ASSERT_NE(preview, nullptr);
    preview->UpdateWindow();
    const CRect page = preview->GetPageRect(0);
    const double scale = double(page.Width()) / printer.GetDeviceCaps(PHYSICALWIDTH);
    CClientDC dc(preview);
    // The darkest pixel where the letters (then the line) stand, and whether the colour itself shows.
    for (const auto& [top, bottom, what] : {std::tuple{3.0, 3.5, "text"}, std::tuple{3.9, 4.1, "line"}}) {
      int darkest = 255;
      bool own = false;
      for (double py = top * inch; py < bottom * inch; py += 0.5 / scale)
        for (double px = inch; px < 3 * inch; px += 0.5 / scale) {
          const COLORREF c = dc.GetPixel(page.left + int((printer.GetDeviceCaps(PHYSICALOFFSETX) + px) * scale),
                                         page.top + int((printer.GetDeviceCaps(PHYSICALOFFSETY) + py) * scale));
          darkest = std::min(darkest, (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000);
          own = own || c == ink.colour;
        }
      EXPECT_LE(darkest, 140) << ink.what << " " << what << " shows too light to read on the paper";
      if (ink.colour == RGB(200, 0, 0)) {
        EXPECT_TRUE(own) << ink.what << " " << what << " keeps its colour";
      }
    }
    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    PumpUntilIdle();
  }
}

TEST_F(PrintLoop, ClosingTheFrameDuringPreviewClosesOnlyThePreview) {
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  ASSERT_NE(Preview(), nullptr);
  frame->SendMessage(WM_CLOSE);
  PumpUntilIdle();
  ASSERT_TRUE(::IsWindow(hFrame()));
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_TRUE(::IsWindowVisible(toolBar.m_hWnd));
}

}  // namespace
