// The page frame class on its own: the inflated download block and the search page layout.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "FrameTestUtil.h"
#include "frames/KPChildFrame.h"

namespace {

// {reserved, compressed length, uncompressed length, compressed bytes}
std::vector<BYTE> DownloadBlock(const std::vector<BYTE>& plain, INT32 nStatedPlain) {
  uLongf n = compressBound(static_cast<uLong>(plain.size()));
  std::vector<BYTE> packed(n);
  compress(packed.data(), &n, plain.data(), static_cast<uLong>(plain.size()));
  std::vector<BYTE> block(12 + n);
  const INT32 nPacked = static_cast<INT32>(n);
  std::memcpy(&block[4], &nPacked, 4);
  std::memcpy(&block[8], &nStatedPlain, 4);
  std::memcpy(&block[12], packed.data(), n);
  return block;
}

LRESULT Download(CKPChildFrame& frame, const std::vector<BYTE>& block) {
  return frame.OnDownloadMessage(1000, reinterpret_cast<LPARAM>(block.data()));
}

TEST(PageFrameDownload, InflatesTheBlockAndKeepsOnlyTheLastBuffer) {
  CKPChildFrame frame;
  const std::vector<BYTE> plain(3000, 'x');
  const auto good = DownloadBlock(plain, 3000);
  const auto* first = reinterpret_cast<const BYTE*>(Download(frame, good));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(0, std::memcmp(first, plain.data(), plain.size()));
  // A stated length that the stream does not give: null (the first buffer is freed, which
  // the sanitizer would report as a leak or a double free if it were not).
  EXPECT_EQ(0, Download(frame, DownloadBlock(plain, 2999)));
  EXPECT_EQ(0, Download(frame, DownloadBlock(plain, 0)));
  EXPECT_NE(0, Download(frame, good));
  EXPECT_EQ(0, frame.OnDownloadMessage(7, 0));
}

class PlainView : public CView {
 protected:
  void OnDraw(CDC*) override {}
};

class PageFrameTest : public frametest::PageProgram {};

TEST_F(PageFrameTest, TheLastPageWindowStaysOpen) {
  CKPChildFrame* first = NewFrame();
  first->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(first->GetSafeHwnd()));
  CKPChildFrame* second = NewFrame();
  const HWND hFirst = first->GetSafeHwnd();
  first->SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(hFirst));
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
  EXPECT_EQ(nullptr, frame->LayoutSearchPanes());
  frame->m_pSplitter = new CSplitterWnd;
  ASSERT_TRUE(frame->m_pSplitter->CreateStatic(frame, 1, 2));
  for (int col = 0; col < 2; ++col) {
    auto* pane = new PlainView;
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
    EXPECT_EQ(std::max(rc.Width() - 200, 0), cx0) << width;
    EXPECT_EQ(300, min0);
    EXPECT_EQ(100, min1);
  }
}

TEST_F(PageFrameTest, CurrentViewRules) {
  CKPChildFrame* frame = NewFrame();
  auto* grid = new PlainView;
  ASSERT_TRUE(grid->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 1));
  auto* page = static_cast<CViewCutPage*>(RUNTIME_CLASS(CViewCutPage)->CreateObject());
  ASSERT_TRUE(page->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 2));
  CWnd first;
  EXPECT_EQ(nullptr, frame->GetCurrentView());

  // A page view is the current view itself.
  frame->SetActiveView(page, FALSE);
  EXPECT_EQ(page, frame->GetCurrentView());
  EXPECT_EQ(page, frame->GetCurrentCutPage());
  // Any other active view falls back to the first view, then the current page view.
  frame->SetActiveView(grid, FALSE);
  frame->m_pCurrentView = page;
  EXPECT_EQ(page, frame->GetCurrentView());
  frame->m_pFirstView = &first;
  EXPECT_EQ(&first, frame->GetCurrentView());
  EXPECT_EQ(nullptr, frame->GetCurrentCutPage());
  frame->m_pFirstView = nullptr;
  frame->m_pCurrentView = nullptr;
  // A view of another window is never made active.
  auto* stranger = new PlainView;
  ASSERT_TRUE(stranger->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), main, 3));
  frame->SetActiveView(stranger, FALSE);
  EXPECT_EQ(grid, frame->GetActiveView());
  stranger->DestroyWindow();
}

TEST_F(PageFrameTest, PageRecordCopyAndTitle) {
  CKPChildFrame* frame = NewFrame();
  CPageRecord record;
  record.m_strName = "Report";
  record.m_nTemplateId = 26201;
  frame->SetPageRecord(&record, FALSE);
  record.m_strName = "Changed";
  EXPECT_EQ(CString("Report"), frame->m_PageRecord.m_strName);
  EXPECT_EQ(CString("Report"), frame->m_strPageName);
  EXPECT_NE(CString("Report"), frame->GetTitle());
  frame->SetPageRecord(&record, TRUE);
  EXPECT_EQ(CString("Changed"), frame->GetTitle());
}

}  // namespace
