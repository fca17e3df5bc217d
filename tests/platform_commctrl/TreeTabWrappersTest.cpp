// CTreeCtrl, CTabCtrl and CSpinButtonCtrl on a CWnd parent: the members that build records
// and strings, and owner-drawn tabs coming back to the tab object.
#include <gtest/gtest.h>

#include "TreeTabHarness.h"
#include "tests/WrapperParentWnd.h"

namespace {

// Keeps the item index of each draw request in order of arrival, so a test can compare the whole
// sequence with one vector. Nothing is painted.
class CDrawnTabs : public CTabCtrl {
 public:
  std::vector<UINT> drawn;
  void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }
};

class TreeTabWrappersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.Make());
    PumpUntilIdle();
  }
  // The controls are locals of the test bodies, so their C++ objects are already destructed when
  // the parent window is destroyed here.
  void TearDown() override {
    parent.DestroyWindow();
    tth::ResetAll();
  }
  CParentWnd parent;
};

TEST_F(TreeTabWrappersTest, TreeCtrlReadsAndWritesItems) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS, CRect(10, 10, 200, 200), &parent, 5));
  // The style goes on before the first insertion, so both items have a check box by the time
  // GetCheck and SetCheck are tried.
  tree.ModifyStyle(0, TVS_CHECKBOXES);
  HTREEITEM root = tree.InsertItem("\xB8\xF9");  // 根
  HTREEITEM leaf = tree.InsertItem(std::string(300, 'x').c_str(), 1, 2, root);
  EXPECT_EQ(tree.GetCount(), 2u);
  EXPECT_EQ(tree.GetRootItem(), root);
  EXPECT_EQ(tree.GetChildItem(root), leaf);
  EXPECT_EQ(tree.GetParentItem(leaf), root);
  EXPECT_TRUE(tree.ItemHasChildren(root));
  EXPECT_FALSE(tree.ItemHasChildren(leaf));
  EXPECT_STREQ(tree.GetItemText(root), "\xB8\xF9");
  EXPECT_EQ(tree.GetItemText(leaf).GetLength(), 300);  // longer than the first buffer
  EXPECT_TRUE(tree.SetItemText(root, "new"));
  EXPECT_STREQ(tree.GetItemText(root), "new");
  EXPECT_TRUE(tree.SetItemData(leaf, 77));
  EXPECT_EQ(tree.GetItemData(leaf), 77u);
  int image = 0, selected = 0;
  EXPECT_TRUE(tree.GetItemImage(leaf, image, selected));
  EXPECT_EQ(image, 1);
  EXPECT_EQ(selected, 2);
  EXPECT_FALSE(tree.GetCheck(leaf));
  EXPECT_TRUE(tree.SetCheck(leaf));
  EXPECT_TRUE(tree.GetCheck(leaf));
  EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
  EXPECT_TRUE(tree.SelectItem(leaf));
  EXPECT_EQ(tree.GetSelectedItem(), leaf);
  CRect r;
  // TRUE asks for the label's rectangle alone. This depends on the Expand above, because a row
  // inside a closed branch has no rectangle.
  EXPECT_TRUE(tree.GetItemRect(leaf, &r, TRUE));
  UINT flags = 0;
  EXPECT_EQ(tree.HitTest(CPoint(r.left + 5, r.CenterPoint().y), &flags), leaf);  // the long label runs off the right
  EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMLABEL));
  EXPECT_EQ(tree.SetBkColor(RGB(1, 2, 3)), static_cast<COLORREF>(-1));
  EXPECT_EQ(tree.GetBkColor(), RGB(1, 2, 3));
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_STREQ(tree.GetItemText(leaf), "");  // a deleted item reads as nothing
}

TEST_F(TreeTabWrappersTest, TabCtrlItemsStatesAndOwnerDraw) {
  CDrawnTabs tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(10, 10, 300, 120), &parent, 6));
  EXPECT_EQ(tabs.InsertItem(0, "a"), 0);
  EXPECT_EQ(tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 1, "b", 0, 55), 1);
  EXPECT_EQ(tabs.GetItemCount(), 2);
  // The answer is the previous selection: 0, although no call selected it, because the first tab
  // inserted became current by itself.
  EXPECT_EQ(tabs.SetCurSel(1), 0);
  EXPECT_EQ(tabs.GetItemState(1, TCIS_BUTTONPRESSED), static_cast<DWORD>(TCIS_BUTTONPRESSED));
  EXPECT_TRUE(tabs.HighlightItem(0));
  // Both bits are asked for, and tab 0 answers just the highlight, since the pressed state went to
  // tab 1 with the selection.
  EXPECT_EQ(tabs.GetItemState(0, TCIS_HIGHLIGHTED | TCIS_BUTTONPRESSED), static_cast<DWORD>(TCIS_HIGHLIGHTED));
  EXPECT_TRUE(tabs.SetItemState(0, TCIS_HIGHLIGHTED, 0));
  EXPECT_EQ(tabs.GetItemState(0, TCIS_HIGHLIGHTED), 0u);
  TCITEM item{};
  item.mask = TCIF_PARAM;
  EXPECT_TRUE(tabs.GetItem(1, &item));
  EXPECT_EQ(item.lParam, 55);
  CRect r;
  EXPECT_TRUE(tabs.GetItemRect(0, &r));
  // Requests from earlier paints are dropped, so the vector holds one full repaint: 0 then 1,
  // although tab 1 is the selected one.
  tabs.drawn.clear();
  tabs.Invalidate();
  PumpUntilIdle();
  EXPECT_EQ(tabs.drawn, (std::vector<UINT>{0, 1}));
}

TEST_F(TreeTabWrappersTest, SpinButtonCtrlRangesAndBuddy) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 32), &parent, 7));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS,
                          CRect(0, 0, 16, 16), &parent, 8));
  spin.SetBuddy(&edit);
  EXPECT_EQ(spin.GetBuddy()->GetSafeHwnd(), edit.GetSafeHwnd());
  spin.SetRange(-5, 5);
  int lo = 0, hi = 0;
  spin.GetRange(lo, hi);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 5);
  // SetPos answers the old position, 0, and UDS_SETBUDDYINT makes the spin button write the new
  // one into the edit as "3".
  EXPECT_EQ(spin.SetPos(3), 0);
  EXPECT_EQ(spin.GetPos(), 3);
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ(text, "3");
  // 100000 does not fit in 16 bits, hence the 32-bit pair. Position 3 lies inside the new range
  // and survives the change, as the answer of SetPos32 shows.
  spin.SetRange32(0, 100000);
  spin.GetRange32(lo, hi);
  EXPECT_EQ(hi, 100000);
  EXPECT_EQ(spin.SetPos32(99999), 3);
  // Starts as TRUE so that FALSE afterwards proves the call wrote it.
  BOOL error = TRUE;
  EXPECT_EQ(spin.GetPos32(&error), 99999);
  EXPECT_FALSE(error);
  EXPECT_EQ(spin.SetBase(16), 10);
  EXPECT_EQ(spin.GetBase(), 16u);
  UDACCEL accel[2] = {{0, 2}, {3, 50}};
  EXPECT_TRUE(spin.SetAccel(2, accel));
  UDACCEL back[2] = {};
  EXPECT_EQ(spin.GetAccel(2, back), 2u);
  EXPECT_EQ(back[1].nInc, 50u);
}

}  // namespace
