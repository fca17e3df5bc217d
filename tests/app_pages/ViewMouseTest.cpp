// The page view's drawing objects under the mouse (selection by click, hover and band, moves
// and reshapes, the drawing tools, line-study drags), the invalidation of one object, the
// buffered painting, the picture files, printing and print preview.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PageTestUtil.h"
#include "chartlib/objects/KPDrawObj.h"
#include "chartlib/panes/CutBase.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ViewObject.h"
#include "controls/periphery/QevNewsPreView.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/AfxRes.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// A drawing object: a filled rectangle whose 10-unit top-left square is a handle with the
// given code; it records its handle moves.
class CFakeShape : public CKPDrawObj {
 public:
  CFakeShape(const CRect& rc, DWORD dwStyle, COLORREF colour, int nHandleCode = 5)
      : m_colour(colour), m_nHandleCode(nHandleCode) {
    m_rcCurrent = m_rcDrawn = rc;
    m_dwStyle = dwStyle;
  }
  int HitTest(int x, int y, CViewObject*, int, LPARAM) override {
    const CRect handle(m_rcCurrent.left, m_rcCurrent.top, m_rcCurrent.left + 10, m_rcCurrent.top + 10);
    return handle.PtInRect(CPoint(x, y)) ? m_nHandleCode : 0;
  }
  void MoveHandleTo(int nHandle, int x, int y, CViewObject*) override { m_Reshapes.push_back({nHandle, x, y}); }
  void Draw(CDC* pDC, int) override { pDC->FillSolidRect(&m_rcCurrent, m_colour); }
  struct Reshape {
    int code, x, y;
  };
  COLORREF m_colour;
  int m_nHandleCode;
  std::vector<Reshape> m_Reshapes;
};

// Answers every message box with OK and keeps its text.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    texts.clear();
    hook_ = ::SetWindowsHookEx(WH_CALLWNDPROC, &Proc, nullptr, ::GetCurrentThreadId());
  }
  ~BoxAnswerer() { ::UnhookWindowsHookEx(hook_); }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;
  static inline std::vector<std::string> texts;

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->message == WM_INITDIALOG) {
      std::string all;
      for (HWND h = ::GetWindow(cwp->hwnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        char text[256] = "";
        ::GetWindowText(h, text, sizeof text);
        all += text;
      }
      texts.push_back(all);
      ::PostMessage(cwp->hwnd, WM_COMMAND, IDOK, 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_ = nullptr;
};

const COLORREF kRed = RGB(200, 0, 0), kGreen = RGB(0, 180, 0), kBlue = RGB(0, 0, 220);

class ViewMouse : public PageProgram {
 protected:
  void SetUp() override {
    PageProgram::SetUp();
    m_pTemplate = AddTemplate(kSplitTemplate);
    m_pView = ViewOf(OpenPage());
    ASSERT_TRUE(m_pView->IsActive());
  }
  CDocument* OpenPage() {
    CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr, TRUE, nullptr);
    PumpUntilIdle();
    return pDoc;
  }
  CFakeShape* Add(const CRect& rc, DWORD dwStyle, COLORREF colour = kRed, int nHandle = 5) {
    auto* pShape = new CFakeShape(rc, dwStyle, colour, nHandle);  // the view owns it
    m_pView->AddObject(pShape);
    return pShape;
  }
  // A logical point as the device point the mouse reports.
  CPoint Dev(int x, int y) {
    CPoint pt(x, y);
    m_pView->LPtoDP(&pt);
    return pt;
  }
  void Send(UINT message, UINT nFlags, CPoint pt) { m_pView->SendMessage(message, nFlags, MAKELPARAM(pt.x, pt.y)); }
  void Press(CPoint pt, UINT nFlags = MK_LBUTTON) { Send(WM_LBUTTONDOWN, nFlags, pt); }
  void Move(CPoint pt, UINT nFlags = MK_LBUTTON) { Send(WM_MOUSEMOVE, nFlags, pt); }
  void Release(CPoint pt, UINT nFlags = 0) { Send(WM_LBUTTONUP, nFlags, pt); }
  std::vector<CKPBase*> Selection() {
    std::vector<CKPBase*> out;
    CPtrList* pList = m_pView->GetSelectionList();
    for (POSITION pos = pList->GetHeadPosition(); pos;) out.push_back(static_cast<CKPBase*>(pList->GetNext(pos)));
    return out;
  }
  CRect Rect(CKPBase* pObject) {
    CRect rc;
    pObject->GetRect(&rc);
    return rc;
  }

  CKPMultiDocTemplate* m_pTemplate = nullptr;
  CStateView* m_pView = nullptr;
};

TEST_F(ViewMouse, ShiftOnEmptySpaceKeepsTheSelectionAndTheBandAddsWhatItMeets) {
  CFakeShape* pA = Add(CRect(50, 50, 100, 100), 0);
  CFakeShape* pB = Add(CRect(200, 50, 250, 100), 0);
  CFakeShape* pC = Add(CRect(400, 300, 450, 350), 0);
  m_pView->SelectObject(pA, FALSE);

  Press(Dev(180, 30), MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(1, m_pView->m_nDragMode);
  EXPECT_EQ(std::vector<CKPBase*>{pA}, Selection());
  Move(Dev(260, 120), MK_LBUTTON | MK_SHIFT);
  Release(Dev(260, 120));
  EXPECT_EQ((std::vector<CKPBase*>{pA, pB}), Selection());

  // Without Shift the press on empty space drops the selection; the band then picks anew.
  Press(Dev(380, 280));
  EXPECT_TRUE(Selection().empty());
  Move(Dev(460, 360));
  Release(Dev(460, 360));
  EXPECT_EQ(std::vector<CKPBase*>{pC}, Selection());
}

TEST_F(ViewMouse, HoverSelectsAndAPressOnTheHandleOfTheOnlySelectionStartsAReshape) {
  CFakeShape* pA = Add(CRect(50, 50, 150, 150), 1, kRed, 6);
  CFakeShape* pB = Add(CRect(300, 50, 400, 150), 1);
  Move(Dev(100, 100), 0);
  EXPECT_EQ(std::vector<CKPBase*>{pA}, Selection());
  // Hovering over a handle arms the reshape.
  m_pView->SelectObject(nullptr, FALSE);
  Move(Dev(52, 52), 0);
  EXPECT_EQ(3, m_pView->m_nDragMode);
  EXPECT_EQ(6, m_pView->m_nHitCode);

  Press(Dev(52, 52));
  EXPECT_EQ(3, m_pView->m_nDragMode);
  EXPECT_EQ(std::vector<CKPBase*>{pA}, Selection());
  Move(Dev(80, 90));
  ASSERT_EQ(1u, pA->m_Reshapes.size());
  EXPECT_EQ(6, pA->m_Reshapes[0].code);
  Release(Dev(80, 90));
  EXPECT_TRUE(pB->m_Reshapes.empty());

  // A press on another object selects it alone and moves it (mode 2).
  Press(Dev(350, 100));
  EXPECT_EQ(2, m_pView->m_nDragMode);
  EXPECT_EQ(std::vector<CKPBase*>{pB}, Selection());
  Release(Dev(350, 100));
}

TEST_F(ViewMouse, OnlyMovableObjectsMoveAndOnlyReshapableOnesReshape) {
  struct Case {
    DWORD style;
    bool moves;
    bool reshapes;
  } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
  for (const Case& c : cases) {
    CFakeShape* pShape = Add(CRect(100, 100, 200, 200), c.style);
    // A press inside (not on the handle) moves.
    Press(Dev(150, 150));
    ASSERT_EQ(2, m_pView->m_nDragMode) << c.style;
    Move(Dev(170, 180));
    Release(Dev(170, 180));
    EXPECT_EQ(c.moves, Rect(pShape) != CRect(100, 100, 200, 200)) << c.style;
    // A press on the handle reshapes.
    CRect rc = Rect(pShape);
    Press(Dev(rc.left + 2, rc.top + 2));
    ASSERT_EQ(3, m_pView->m_nDragMode) << c.style;
    Move(Dev(rc.left + 40, rc.top + 40));
    Release(Dev(rc.left + 40, rc.top + 40));
    EXPECT_EQ(c.reshapes, !pShape->m_Reshapes.empty()) << c.style;
    m_pView->RemoveObject(pShape);
    m_pView->SelectObject(nullptr, FALSE);
    delete pShape;
  }
}

TEST_F(ViewMouse, EveryReleaseClearsTheDrawingTool) {
  Add(CRect(50, 50, 100, 100), 3);
  for (CPoint pt : {CPoint(70, 70), CPoint(300, 300)}) {
    m_pView->SendMessage(WM_COMMAND, 30084);
    EXPECT_EQ(30084, m_pView->GetDrawTool());
    Press(Dev(pt.x, pt.y));
    Release(Dev(pt.x, pt.y));
    EXPECT_EQ(0, m_pView->GetDrawTool());
    EXPECT_EQ(UINT(WM_LBUTTONUP), m_pView->GetLastMouseMessage());
  }
}

TEST_F(ViewMouse, ToolCommandsInPanStateAreRefusedWithAMessage) {
  auto* pPage = new CFakeShape(CRect(0, 0, 10, 10), 0, kRed);
  pPage->AddStyle(0x8000);
  m_pView->SetCurrentPage(pPage);
  {
    BoxAnswerer boxes;
    m_pView->SendMessage(WM_COMMAND, 30090);
    EXPECT_EQ(1u, boxes.texts.size());  // "在平移状态下不能画线!"
  }
  EXPECT_EQ(0, m_pView->GetDrawTool());
  pPage->RemoveStyle(0x8000);
  m_pView->SendMessage(WM_COMMAND, 30090);
  EXPECT_EQ(30090, m_pView->GetDrawTool());
  m_pView->SetCurrentPage(nullptr);
  delete pPage;
}

TEST_F(ViewMouse, ALineStudyDragSavesTheSecuritysStudiesAtTheRelease) {
  CRect rcPage(0, 0, 500, 400);
  auto* pPage = new CCutBase(rcPage, 0, nullptr);
  auto* pFigure = new CKPMinuteFigure(rcPage);
  pFigure->AddStyle(0x20000);
  pPage->AddFigureObject(pFigure);
  StockRecord stock;
  stock.m_Key.Set(0x1101, "600123");
  pPage->SetStockRecord(&stock);
  m_pView->SetCurrentPage(pPage);
  const CString strPath = CKPBaseView::LineStudyFilePath(pPage->GetStockRecord());
  ::unlink(strPath);

  // The study answers the line-study code: the press toggles the view's study style.
  CFakeShape* pStudy = Add(CRect(100, 100, 200, 200), 0, kRed, -32000);
  m_pView->SelectObject(pStudy, FALSE);
  m_pView->SetStateFlags(0x200000, FALSE);
  Press(Dev(102, 102));
  EXPECT_EQ(-32000, m_pView->m_nHitCode);
  EXPECT_TRUE(m_pView->TestStateFlags(0x100000));
  EXPECT_FALSE(FileExists(strPath));
  Release(Dev(102, 102));
  EXPECT_TRUE(FileExists(strPath));
  EXPECT_FALSE(m_pView->TestStateFlags(0x200000));

  m_pView->SetCurrentPage(nullptr);
  delete pPage;
  ::unlink(strPath);
}

TEST_F(ViewMouse, AnUnchangedObjectInvalidatesTheSameAreaAndEachViewKeepsItsOwn) {
  CFakeShape* pA = Add(CRect(100, 100, 200, 150), 0);
  m_pView->SelectObject(pA, FALSE);
  ASSERT_EQ(1, m_pView->InvalidateObject(pA));
  const CRect rcFirst = m_pView->m_rcLastInvalidated;
  CRect rcDevice(100, 100, 200, 150);
  m_pView->LPtoDP(&rcDevice);
  // Four pixels round, and the selection marks' margin of an active view's selection.
  EXPECT_EQ(CRect(rcDevice.left - 8, rcDevice.top - 9, rcDevice.right + 9, rcDevice.bottom + 8), rcFirst);
  ASSERT_EQ(1, m_pView->InvalidateObject(pA));
  EXPECT_EQ(rcFirst, m_pView->m_rcLastInvalidated);

  // A second, inactive view with an unselected object of the same rectangle.
  CStateView* pOther = ViewOf(OpenPage());
  ASSERT_FALSE(m_pView->IsActive());
  auto* pB = new CFakeShape(CRect(100, 100, 200, 150), 0, kRed);
  pOther->AddObject(pB);
  ASSERT_EQ(1, pOther->InvalidateObject(pB));
  CRect rcOtherDevice(100, 100, 200, 150);
  pOther->LPtoDP(&rcOtherDevice);
  rcOtherDevice.InflateRect(4, 4);
  EXPECT_EQ(rcOtherDevice, pOther->m_rcLastInvalidated);

  // Hidden and empty objects invalidate nothing.
  pB->Show(0, nullptr);
  EXPECT_EQ(0, pOther->InvalidateObject(pB));
  EXPECT_EQ(0, pOther->InvalidateObject(nullptr));
}

// ---- Painting and pictures ----

class ViewPaint : public ViewMouse {
 protected:
  void Fixture() {
    Add(CRect(20, 20, 120, 90), 0, kRed);
    Add(CRect(80, 60, 220, 160), 0, kGreen);  // over the red one
    Add(CRect(300, 200, 330, 400), 0, kBlue);
  }
  std::vector<COLORREF> Sample(CDC& dc) {
    CRect rc;
    m_pView->GetClientRect(&rc);
    std::vector<COLORREF> out;
    for (int y = 0; y < rc.bottom; y += 7)
      for (int x = 0; x < rc.right; x += 5) out.push_back(dc.GetPixel(x, y));
    return out;
  }
};

TEST_F(ViewPaint, TheBufferedPaintShowsWhatAnUnbufferedOneDraws) {
  Fixture();
  CClientDC dc(m_pView);
  CRect rcClient;
  m_pView->GetClientRect(&rcClient);
  // Unbuffered: the steps straight onto the window.
  m_pView->OnPrepareDC(&dc);
  CRect rcLogical;
  m_pView->GetLogicalClientRect(&rcLogical);
  m_pView->DrawBackground(&dc, nullptr);
  m_pView->DrawObjects(&dc, &rcLogical);
  dc.SetMapMode(MM_TEXT);
  const std::vector<COLORREF> expected = Sample(dc);
  EXPECT_EQ(kGreen, dc.GetPixel(Dev(100, 80)));

  dc.FillSolidRect(&rcClient, RGB(255, 255, 255));
  m_pView->OnPrepareDC(&dc);
  m_pView->OnDraw(&dc);
  dc.SetMapMode(MM_TEXT);
  EXPECT_EQ(expected, Sample(dc));
  EXPECT_NE(nullptr, m_pView->GetKeptPicture());

  // A partial repaint draws only its clip box (and its margin), in the right place.
  dc.FillSolidRect(&rcClient, RGB(255, 255, 255));
  CRect rcPart(Dev(290, 190), Dev(340, 300));
  dc.IntersectClipRect(&rcPart);
  m_pView->OnPrepareDC(&dc);
  m_pView->OnDraw(&dc);
  dc.SelectClipRgn(nullptr);
  dc.SetMapMode(MM_TEXT);
  EXPECT_EQ(kBlue, dc.GetPixel(Dev(310, 250)));
  EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(Dev(100, 80)));
}

TEST_F(ViewPaint, TheViewIsSavedAsA32BitBitmapAndAFailedWriteAnswersNothing) {
  Fixture();
  const std::string path = ::testing::TempDir() + "view_picture_" + std::to_string(getpid()) + ".bmp";
  ASSERT_TRUE(m_pView->SaveAsBitmap(path.c_str(), 0));
  const std::string bytes = ReadFileBytes(path.c_str());
  ::unlink(path.c_str());
  CRect rcClient;
  m_pView->GetClientRect(&rcClient);
  ASSERT_GE(bytes.size(), 54u);
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
  };
  EXPECT_EQ("BM", bytes.substr(0, 2));
  EXPECT_EQ(bytes.size(), u32(2));
  EXPECT_EQ(uint32_t(rcClient.Width()), u32(18));
  EXPECT_EQ(uint32_t(rcClient.Height()), u32(22));
  EXPECT_EQ(32, u16(28));
  EXPECT_EQ(size_t(u32(10)) + size_t(rcClient.Width()) * rcClient.Height() * 4, bytes.size());
  // The rows run bottom-up, blue-green-red.
  const CPoint pt = Dev(310, 250);
  const size_t at = u32(10) + (size_t(rcClient.Height() - 1 - pt.y) * rcClient.Width() + pt.x) * 4;
  EXPECT_EQ(std::string("\xDC\x00\x00", 3), bytes.substr(at, 3));

  // A target that cannot be written: a folder.
  EXPECT_FALSE(m_pView->SaveAsBitmap(::testing::TempDir().c_str(), 0));
}

TEST(ViewPrintScale, TheScreenWidthChoosesTheFactor) {
  EXPECT_DOUBLE_EQ(2.4, CKPBaseView::PrintScaleFactor(800));
  EXPECT_DOUBLE_EQ(1.8, CKPBaseView::PrintScaleFactor(640));
  EXPECT_DOUBLE_EQ(3.0, CKPBaseView::PrintScaleFactor(1024));
}

class ViewPrint : public ViewPaint {
 protected:
  void SetUp() override {
    ViewPaint::SetUp();
    m_folder = ::testing::TempDir() + "view_print_" + std::to_string(getpid());
    mkdir(m_folder.c_str(), 0755);
    QSetPrintFolder(m_folder.c_str());
  }
  void TearDown() override {
    QSetPrintFolder(nullptr);
    ViewPaint::TearDown();
  }
  static std::string Run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
    return out;
  }
  std::string m_folder;
};

// A shown table's grid does not print itself: the range the print dialog offers must still
// end at the view's one page, or the loop would print blank pages until the range ran out.
TEST_F(ViewPrint, ThePrintRangeIsTheViewsOnePage) {
  CPrintInfo info;
  info.m_bDirect = TRUE;
  ASSERT_TRUE(m_pView->PreparePrinting(&info));
  EXPECT_EQ(1u, info.GetMaxPage());
  EXPECT_EQ(1u, info.GetToPage());
}

TEST_F(ViewPrint, APrintedPageCarriesItsHeaderAndFooter) {
  Fixture();
  m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  const std::string pdf = QLastPrintFile();
  ASSERT_EQ(0u, pdf.rfind(m_folder, 0)) << pdf;
  EXPECT_NE(std::string::npos, Run("pdfinfo '" + pdf + "' 2>/dev/null").find("Pages:           1"));
  // The page as a grey picture: the rows that hold ink. The page is a 600-dpi picture: at a
  // much lower resolution thin strokes of the header and footer texts may fall between samples.
  const std::string pgm = Run("pdftoppm -r 72 -gray '" + pdf + "' 2>/dev/null");
  int width = 0, height = 0, maxval = 0, consumed = 0;
  ASSERT_EQ(3, sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &consumed)) << pgm.substr(0, 20);
  const unsigned char* pixels = reinterpret_cast<const unsigned char*>(pgm.data()) + consumed + 1;
  ASSERT_GE(pgm.size(), size_t(consumed + 1) + size_t(width) * height);
  std::vector<int> inkRows;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[y * width + x] < 128) {
        inkRows.push_back(y);
        break;
      }
  ASSERT_FALSE(inkRows.empty());
  // The header's line at the top, the footer's at the bottom, the drawing between.
  EXPECT_LT(inkRows.front(), height / 8);
  EXPECT_GT(inkRows.back(), height * 7 / 8);
  EXPECT_TRUE(std::any_of(inkRows.begin(), inkRows.end(), [&](int y) { return y > height / 8 && y < height / 2; }));
}

TEST_F(ViewPrint, ThePreviewOpensInAFrameOfItsOwnOnceAndClosesCleanly) {
  Fixture();
  m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  PumpUntilIdle();
  CWnd* pFrame = m_pView->m_pPreviewFrame;
  ASSERT_NE(nullptr, pFrame);
  ASSERT_TRUE(::IsWindow(pFrame->GetSafeHwnd()));
  CWnd* pPane = pFrame->GetDlgItem(AFX_IDW_PANE_FIRST);
  ASSERT_NE(nullptr, pPane);
  EXPECT_TRUE(pPane->IsKindOf(RUNTIME_CLASS(CQevNewsPreView)));
  // Asked again, the same frame comes forward.
  m_pView->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  EXPECT_EQ(pFrame, m_pView->m_pPreviewFrame);
  pFrame->DestroyWindow();
  PumpUntilIdle();
  EXPECT_EQ(nullptr, m_pView->m_pPreviewFrame);
}

}  // namespace
