// The program's splitter: proportional boxes, the bar width setting, the right-bar option
// that follows the second column, bars that stay put in pages with a record, pane order in
// four directions, pane moves by keys sent up from page views, and one-pixel bars.
#include <memory>

#include "PagesFixture.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/views/KPSplitterWnd.h"
#include "chartlib/display/PublicData.h"
#include "frames/PageFrameServices.h"
#include "grid/RankingRowTaker.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

const UINT s_nMsgParent = RegisterWindowMessage("QEV_PARENT_MSG");

// A window that hosts a splitter and records what reaches it from below.
class CHostWnd : public CFrameWnd {
 public:
  std::vector<UINT> m_ParentKeys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == s_nMsgParent) {
      m_ParentKeys.push_back(UINT(reinterpret_cast<const MSG*>(lParam)->wParam));
      return 7;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// A top-level host with a static splitter of plain page-view panes.
struct SplitterHost {
  CHostWnd* pHost = new CHostWnd;
  CKPSplitterWnd splitter;

  SplitterHost(int nRows, int nCols, int nMode, int cx = 400, int cy = 300, CWnd* pParent = nullptr) {
    if (pParent) {
      pHost->Create(nullptr, "host", WS_CHILD | WS_VISIBLE, CRect(0, 0, cx, cy), pParent);
    } else {
      pHost->Create(nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, cx, cy));
    }
    splitter.SetSplitterMode(nMode, nullptr);
    EXPECT_TRUE(splitter.CreateStatic(pHost, nRows, nCols, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST));
    for (int r = 0; r < nRows; ++r)
      for (int c = 0; c < nCols; ++c)
        EXPECT_TRUE(splitter.CreateView(r, c, RUNTIME_CLASS(CWordPageView), CSize(cx / nCols, cy / nRows), nullptr));
    splitter.MoveWindow(0, 0, cx, cy);
    splitter.RecalcLayout();
  }
  ~SplitterHost() {
    if (::IsWindow(pHost->GetSafeHwnd())) pHost->DestroyWindow();
    PumpUntilIdle();
  }
  int ColumnWidth(int col) {
    int cx = 0, cxMin = 0;
    splitter.GetColumnInfo(col, cx, cxMin);
    return cx;
  }
};

// A page view that records the keys and characters it gets.
class CKeyPageView : public CWordPageView {
  DECLARE_DYNCREATE(CKeyPageView)
 public:
  std::vector<std::pair<UINT, LPARAM>> m_Keys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_CHAR) {
      m_Keys.emplace_back(UINT(wParam), lParam);
      return 0;
    }
    return CWordPageView::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CKeyPageView, CWordPageView)

// A pane of the ranking page that records the rows offered to it and takes them when told.
class RankingPane : public CWnd, public CRankingRowTaker {
 public:
  BOOL m_bAcceptRow = TRUE;
  BOOL MoveFocusMark(CWnd*, UINT nKey) override {
    PageTrace().push_back("grid row " + std::to_string(nKey));
    return m_bAcceptRow;
  }
};

}  // namespace

TEST(Splitter, BoxesKeepTheirProportionWhenThePageIsResized) {
  struct Case {
    int firstColumn;
    int expected;
  } cases[] = {
      {100, 200},  // a quarter stays a quarter
      {300, 600},
      {400, 400},  // a first column that would fill the width becomes half
  };
  for (const Case& c : cases) {
    SplitterHost host(1, 2, SPLITTER_MODE_BOXES, 400, 300);
    // As after the user dragged the bar: the release forgets the last layout.
    host.splitter.SetColumnInfo(0, c.firstColumn, 0);
    host.splitter.SendMessage(WM_LBUTTONUP, 0, 0);
    host.splitter.RecalcLayout();
    if (c.firstColumn < 400) {
      ASSERT_EQ(host.ColumnWidth(0), c.firstColumn);
    }
    host.splitter.MoveWindow(0, 0, 800, 300);
    EXPECT_EQ(host.splitter.Relayout(0), 0) << "a size change alone lays nothing out";
    host.splitter.RecalcLayout();
    EXPECT_EQ(host.ColumnWidth(0), c.expected) << c.firstColumn;
  }
  // Other modes lay the panes out as they are.
  SplitterHost plain(1, 2, SPLITTER_MODE_FRAME, 400, 300);
  plain.splitter.SetColumnInfo(0, 100, 0);
  plain.splitter.RecalcLayout();
  plain.splitter.MoveWindow(0, 0, 800, 300);
  EXPECT_EQ(plain.ColumnWidth(0), 100);
}

TEST(Splitter, BoxModeRaisesTheWidthSettingToOne) {
  for (int width : {0, -3, 2}) {
    GetSplitterLook().nWidth = width;
    CKPSplitterWnd splitter;
    splitter.SetSplitterMode(SPLITTER_MODE_BOXES, nullptr);
    const int expected = width > 0 ? width : 1;
    EXPECT_EQ(GetSplitterLook().nWidth, expected) << width;
    EXPECT_EQ(splitter.m_cxSplitterGap, expected);
    EXPECT_EQ(splitter.m_cySplitter, expected);
  }
  GetSplitterLook().nWidth = 1;
}

TEST(Splitter, SecondColumnDraggedToNothingHidesTheRightBar) {
  SplitterHost host(1, 2, SPLITTER_MODE_FRAME, 400, 300);
  CPublicData* pData = GetPublicData();
  pData->SetOptionBits(0x80, 0);
  host.splitter.SetColumnInfo(0, 400, 0);
  host.splitter.RecalcLayout();
  ASSERT_LT(host.ColumnWidth(1), 1);
  host.splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(399, 10));
  EXPECT_FALSE(pData->TestOptionBits(0x80));
  host.splitter.SetColumnInfo(0, 250, 0);
  host.splitter.RecalcLayout();
  host.splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(250, 10));
  EXPECT_TRUE(pData->TestOptionBits(0x80));
  EXPECT_TRUE(host.splitter.GetLastLayoutRect().IsRectEmpty());
}

TEST(Splitter, PaneOrderInFourDirectionsWraps) {
  SplitterHost wide(1, 2, SPLITTER_MODE_VIEW);
  SplitterHost square(2, 2, SPLITTER_MODE_VIEW);
  CKPSplitterWnd& w = wide.splitter;
  CKPSplitterWnd& s = square.splitter;
  struct Case {
    CKPSplitterWnd* pSplitter;
    int row, col;
    char direction;
    int toRow, toCol;
  } cases[] = {
      {&w, 0, 0, 'R', 0, 1}, {&w, 0, 1, 'R', 0, 0}, {&w, 0, 0, 'L', 0, 1}, {&w, 0, 1, 'L', 0, 0},
      {&w, 0, 0, 'B', 0, 1}, {&w, 0, 1, 'T', 0, 0},
      {&s, 0, 1, 'R', 1, 0}, {&s, 1, 1, 'R', 0, 0}, {&s, 0, 0, 'B', 1, 0}, {&s, 1, 0, 'B', 0, 1},
      {&s, 1, 1, 'B', 0, 0}, {&s, 1, 0, 'L', 0, 1}, {&s, 0, 0, 'L', 1, 1}, {&s, 0, 1, 'T', 1, 0},
      {&s, 0, 0, 'T', 1, 1},
  };
  for (const Case& c : cases) {
    CWnd* pFrom = c.pSplitter->GetPane(c.row, c.col);
    EXPECT_EQ(c.pSplitter->FindNeighbourPane(pFrom, c.direction), c.pSplitter->GetPane(c.toRow, c.toCol))
        << c.row << c.col << c.direction;
  }
  EXPECT_EQ(s.FindNeighbourPane(s.GetPane(0, 0), 'X'), nullptr);
  EXPECT_EQ(s.FindNeighbourPane(nullptr, 'R'), nullptr);
  EXPECT_EQ(s.FindNeighbourPane(w.GetPane(0, 0), 'R'), nullptr) << "not a pane of this splitter";
}

TEST(Splitter, AdoptedWindowTakesThePanePlace) {
  SplitterHost host(1, 2, SPLITTER_MODE_VIEW);
  CWnd* pOld = host.splitter.GetPane(0, 1);
  auto* pNew = new CWordPageView;
  ASSERT_TRUE(pNew->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), host.pHost, 77, nullptr));
  pOld->SetDlgCtrlID(0xE9F0);
  EXPECT_EQ(host.splitter.AdoptPaneWindow(pOld, pNew), 0) << "no longer a pane";
  pOld->SetDlgCtrlID(host.splitter.IdFromRowCol(0, 1));
  EXPECT_EQ(host.splitter.AdoptPaneWindow(pOld, pNew), 1);
  pOld->DestroyWindow();
  EXPECT_EQ(host.splitter.GetPane(0, 1), pNew);
}

// Keys the page views send up: arrows move the focus only with Shift, Tab always.
TEST_F(PagesProgram, ArrowsFromPageViewsMoveTheFocusOnlyWithShift) {
  AddTemplate(26201);
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  SplitterHost host(1, 2, SPLITTER_MODE_FRAME, 400, 300, pFrame);
  CWnd* pLeft = host.splitter.GetPane(0, 0);
  CWnd* pRight = host.splitter.GetPane(0, 1);
  auto send = [&](CWnd* pFrom, UINT key) {
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return host.splitter.SendMessage(s_nMsgParent, WPARAM(pFrom->GetSafeHwnd()), LPARAM(&msg));
  };
  pFrame->SetFocusView(pLeft);
  EXPECT_EQ(send(pLeft, VK_RIGHT), 7) << "up to the splitter's parent";
  EXPECT_EQ(host.pHost->m_ParentKeys, std::vector<UINT>{VK_RIGHT});
  EXPECT_EQ(pFrame->GetFocusView(), pLeft);
  EXPECT_EQ(send(pLeft, 'A'), 7) << "other keys go up too";
  EXPECT_EQ(send(pLeft, VK_TAB), 1);
  EXPECT_EQ(pFrame->GetFocusView(), pRight);

  InjectKey(VK_SHIFT, true);
  PumpUntilIdle();
  EXPECT_EQ(send(pRight, VK_LEFT), 1);
  EXPECT_EQ(pFrame->GetFocusView(), pLeft);
  EXPECT_EQ(send(pLeft, VK_TAB), 1) << "Shift+Tab: the previous pane, wrapping";
  EXPECT_EQ(pFrame->GetFocusView(), pRight);
  InjectKey(VK_SHIFT, false);
  PumpUntilIdle();
  EXPECT_EQ(host.pHost->m_ParentKeys.size(), 2u);
}

// Other windows (a ranking grid's neighbours) move with the plain keys; Up and Down only
// into a grid that takes the row over.
TEST_F(PagesProgram, PlainKeysOfOtherWindowsMoveIntoTheRankingGrid) {
  AddTemplate(26201);
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  CHostWnd* pHost = new CHostWnd;
  pHost->Create(nullptr, "host", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), pFrame);
  CKPSplitterWnd splitter;
  splitter.SetSplitterMode(SPLITTER_MODE_FRAME, nullptr);
  ASSERT_TRUE(splitter.CreateStatic(pHost, 2, 1));
  ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(CWordPageView), CSize(400, 150), nullptr));
  auto* pGrid = new RankingPane;
  ASSERT_TRUE(pGrid->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter,
                            splitter.IdFromRowCol(1, 0)));
  CWnd* pTop = splitter.GetPane(0, 0);
  PageTrace().clear();
  MSG msg{};
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_DOWN;
  pFrame->SetFocusView(pTop);
  pGrid->m_bAcceptRow = FALSE;
  EXPECT_EQ(splitter.SendMessage(s_nMsgParent, 0, LPARAM(&msg)), 0);
  EXPECT_EQ(pFrame->GetFocusView(), pTop);
  pGrid->m_bAcceptRow = TRUE;
  EXPECT_EQ(splitter.SendMessage(s_nMsgParent, 0, LPARAM(&msg)), 1);
  EXPECT_EQ(pFrame->GetFocusView(), pGrid);
  EXPECT_EQ(PageTrace(), (std::vector<std::string>{"grid row 40", "grid row 40"}));
  pGrid->DestroyWindow();
  delete pGrid;
  pHost->DestroyWindow();
}

// In a page with a record the bars stay where the page put them.
TEST_F(PagesProgram, BarsStayPutInPagesWithARecord) {
  AddTemplate(26201);
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  CPageRecord record;
  record.m_strName = "\xB2\xE2\xCA\xD4";  // 测试
  record.m_nTemplateId = 26201;
  pFrame->SetPageRecord(&record, TRUE);
  SplitterHost host(1, 2, SPLITTER_MODE_FRAME, 400, 300, pFrame);
  host.splitter.SetColumnInfo(0, 400, 0);
  host.splitter.RecalcLayout();
  GetPublicData()->SetOptionBits(0x80, 0);
  host.splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(399, 10));
  EXPECT_TRUE(GetPublicData()->TestOptionBits(0x80)) << "the release was not taken";
  host.splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(host.ColumnWidth(0), 10));
  EXPECT_FALSE(host.splitter.IsTracking());
}

// The bars are one pixel wide in the frame and box modes, in the bar colour.
TEST(Splitter, BarsAreOnePixelWide) {
  const COLORREF saved = GetSplitterLook().clrBars[0];
  GetSplitterLook().clrBars[0] = RGB(1, 2, 3);
  for (int mode : {SPLITTER_MODE_FRAME, SPLITTER_MODE_BOXES}) {
    SplitterHost host(1, 2, mode, 200, 100);
    host.splitter.SetColumnInfo(0, 100, 0);
    host.splitter.RecalcLayout();
    host.pHost->ShowWindow(SW_SHOW);
    host.pHost->UpdateWindow();
    // The panes cover the rest; only the bar and what is around it is the splitter's.
    for (int c = 0; c < 2; ++c) host.splitter.GetPane(0, c)->ShowWindow(SW_HIDE);
    host.splitter.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpUntilIdle();
    HDC dc = ::GetDC(host.splitter.GetSafeHwnd());
    int barPixels = 0;
    int barAt = -1;
    for (int x = 90; x < 110; ++x)
      if (::GetPixel(dc, x, 50) == RGB(1, 2, 3)) ++barPixels, barAt = x;
    ::ReleaseDC(host.splitter.GetSafeHwnd(), dc);
    EXPECT_EQ(barPixels, 1) << mode;
    EXPECT_EQ(barAt, 100) << mode;
  }
  GetSplitterLook().clrBars[0] = saved;
}

// In the view modes the splitter hands keys and characters to the page's current view,
// which becomes the active view; in the plain mode the arrows move a tracked bar instead.
TEST_F(PagesProgram, KeysGoToTheCurrentPageView) {
  AddTemplate(26201, nullptr, RUNTIME_CLASS(CKeyPageView));
  CKPChildFrame* pFrame = OpenPageByTemplate(26201, TRUE);
  ASSERT_NE(pFrame, nullptr);
  auto* pPage = dynamic_cast<CKeyPageView*>(pFrame->GetCurrentCutPage());
  ASSERT_NE(pPage, nullptr);
  for (int mode : {SPLITTER_MODE_VIEW, SPLITTER_MODE_FRAME, SPLITTER_MODE_BOXES, SPLITTER_MODE_PLAIN}) {
    SplitterHost host(1, 2, mode, 400, 300, pFrame);
    pPage->m_Keys.clear();
    host.splitter.SendMessage(WM_KEYDOWN, 'A', 0);
    host.splitter.SendMessage(WM_CHAR, 'a', 0);
    if (mode == SPLITTER_MODE_PLAIN) {
      EXPECT_TRUE(pPage->m_Keys.empty());
      EXPECT_TRUE(host.splitter.IsKeyboardTracking());
    } else {
      const std::vector<std::pair<UINT, LPARAM>> expected{{'A', LPARAM(0xFFFF0000)}, {'a', LPARAM(0xFFFF0000)}};
      EXPECT_EQ(pPage->m_Keys, expected) << mode;
      EXPECT_EQ(pFrame->GetActiveView(), pPage);
    }
  }
}
