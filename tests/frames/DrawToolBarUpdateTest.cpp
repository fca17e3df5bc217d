// The page frame's state of the line-drawing bar's item: offered without a page, asked of the
// page first with one.
#include <gtest/gtest.h>

#include "FrameTestUtil.h"
#include "frames/KPChildFrame.h"

namespace {

constexpr UINT kDrawToolBarItem = 29797;

// A page view that may claim the item's state for itself.
class DrawItemPage : public CViewCutPage {
 public:
  bool claims = false;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (claims && nID == kDrawToolBarItem && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
      static_cast<CCmdUI*>(pExtra)->SetCheck(2);
      return TRUE;
    }
    return CViewCutPage::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
};

struct DrawItemProbe : CCmdUI {
  int enabled = -1;
  int checked = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int n) override { checked = n; }
};

class DrawToolBarItemTest : public frametest::PageProgram {};

TEST_F(DrawToolBarItemTest, StateComesFromThePageThenTheBar) {
  CKPChildFrame* frame = NewFrame();
  auto ask = [&] {
    DrawItemProbe probe;
    probe.m_nID = kDrawToolBarItem;
    EXPECT_TRUE(frame->OnCmdMsg(kDrawToolBarItem, CN_UPDATE_COMMAND_UI, &probe, nullptr));
    return std::pair{probe.enabled, probe.checked};
  };
  // No page: enabled, the check mark left alone.
  EXPECT_EQ(ask(), (std::pair{1, -1}));

  auto* page = new DrawItemPage;
  ASSERT_TRUE(page->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 1));
  frame->SetActiveView(page, FALSE);
  ASSERT_EQ(page, frame->GetCurrentCutPage());
  page->claims = true;
  EXPECT_EQ(ask(), (std::pair{-1, 2})) << "the page's own answer stands";
  page->claims = false;
  EXPECT_EQ(ask(), (std::pair{-1, 0})) << "no bar is up";
}

}  // namespace
