// List and tree views are their controls: the control wrappers they hand out drive the
// view's own window.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/afx/AfxRes.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/controls/ListCtrl.h"
#include "platform/afx/controls/TreeCtrl.h"
#include "platform/afx/docview/View.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

TEST(CtrlView, ListAndTreeViewsHandOutTheirOwnControls) {
  auto* frame = new CFrameWnd;  // deletes itself with its window, and its views with theirs
  ASSERT_TRUE(frame->Create(nullptr, "Views", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
  auto* list = new CListView;
  auto* tree = new CTreeView;
  ASSERT_TRUE(list->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 200, 200), frame, AFX_IDW_PANE_FIRST, nullptr));
  ASSERT_TRUE(tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(200, 0, 400, 200), frame, AFX_IDW_PANE_FIRST + 1, nullptr));

  CListCtrl& listCtrl = list->GetListCtrl();
  EXPECT_EQ(listCtrl.m_hWnd, list->m_hWnd);
  EXPECT_EQ(listCtrl.InsertItem(0, "a"), 0);
  EXPECT_EQ(list->SendMessage(LVM_GETITEMCOUNT), 1);
  EXPECT_EQ(&list->GetListCtrl(), &listCtrl);  // one wrapper while the window lives

  CTreeCtrl& treeCtrl = tree->GetTreeCtrl();
  EXPECT_EQ(treeCtrl.m_hWnd, tree->m_hWnd);
  HTREEITEM item = treeCtrl.InsertItem("root");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(std::string(tree->GetTreeCtrl().GetItemText(item)), "root");
  EXPECT_EQ(tree->SendMessage(TVM_GETCOUNT), 1);

  frame->DestroyWindow();
  PumpUntilIdle();
}

}  // namespace
