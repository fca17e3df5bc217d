// The framework side: CCheckListBox over the list box (check states that follow their items,
// clicks and Space, CLBN_CHKCHANGE, the drawn boxes), and CListCtrl / CHeaderCtrl on a CWnd
// parent (reflected notices, owner-drawn rows and headings, the convenience members).
#include <gtest/gtest.h>

#include "ListViewTestUtil.h"

using namespace lvtest;

namespace {

// A top-level framework window that notes the id and notification code of the commands its
// controls send, so tests can count them afterwards.
class CRecordingParent : public CWnd {
 public:
  std::vector<std::pair<int, int>> commands;  // (id, code)
  BOOL Make() {
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, GetSysColorBrush(COLOR_3DFACE)), "framework",
                    WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 420, 320, nullptr, nullptr);
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // lParam holds the sending control's window and is zero for menu commands, so those are not
    // recorded. The base class still handles the command afterwards.
    if (lParam) commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    return CWnd::OnCommand(wParam, lParam);
  }
};

// Gives each test a new parent window. The controls are local variables of the test bodies, so
// they are destroyed before TearDown destroys the parent.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.Make());
    PumpUntilIdle();
  }
  void TearDown() override {
    parent.DestroyWindow();
    DestroyAll();
  }
  // Counts check changes from control id 30, the id both check list box tests use. Each comparison
  // adds 0 or 1.
  int ChkChanges() const {
    int n = 0;
    for (auto& [id, code] : parent.commands) n += id == 30 && code == CLBN_CHKCHANGE;
    return n;
  }
  CRecordingParent parent;
};

TEST_F(FrameworkTest, CheckStatesFollowTheirItems) {
  CCheckListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 200), &parent, 30));
  // Create was given neither of these two styles, so the class has to add them itself.
  EXPECT_TRUE(list.GetStyle() & LBS_OWNERDRAWFIXED);
  EXPECT_TRUE(list.GetStyle() & LBS_HASSTRINGS);
  EXPECT_GE(list.GetItemHeight(0), 17);  // the box fits in a row
  for (const char* t : {"a", "b", "c"}) list.AddString(t);
  // Item 1 stays checked through the table below and serves as a mark for the insertions and
  // deletions that follow.
  list.SetCheck(1, 1);
  struct Case {
    const char* name;
    int index, check, expected;  // SetCheck(index, check), then GetCheck(index)
  } cases[] = {
      {"unchecked", 0, 0, 0},
      {"checked", 2, 1, 1},
      {"indeterminate needs a three-state style", 0, 2, 0},
      {"out of range value", 0, 7, 0},
      {"bad index", 5, 1, 0},
      {"negative index", -1, 1, 0},
  };
  // The cases run in order on one list and build on each other. They leave the items a, b, c at 0,
  // 1, 1, and a bad index reads as 0.
  for (const Case& c : cases) {
    list.SetCheck(c.index, c.check);
    EXPECT_EQ(list.GetCheck(c.index), c.expected) << c.name;
  }
  // Insertions and deletions move the states with their items.
  list.InsertString(0, "new");
  // The rows are now new, a, b, c with states 0, 0, 1, 1.
  EXPECT_EQ(list.GetCheck(0), 0);
  EXPECT_EQ(list.GetCheck(2), 1);
  EXPECT_EQ(list.GetCheck(3), 1);
  // Removes b, so c moves up to index 2 and must bring its check along.
  list.DeleteString(2);
  EXPECT_EQ(list.GetCheck(1), 0);
  EXPECT_EQ(list.GetCheck(2), 1);
  list.ResetContent();
  list.AddString("x");
  EXPECT_EQ(list.GetCheck(0), 0);
  list.SetCheckStyle(BS_AUTO3STATE);
  // The same value 2 was refused above while the list had only two states.
  list.SetCheck(0, 2);
  EXPECT_EQ(list.GetCheck(0), 2);
  list.SetCheckStyle(BS_PUSHBUTTON);  // not a check style: ignored
  EXPECT_EQ(list.GetCheckStyle(), static_cast<UINT>(BS_AUTO3STATE));
}

TEST_F(FrameworkTest, ClicksOnTheBoxAndSpaceToggle) {
  CCheckListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(10, 10, 200, 200), &parent, 30));
  for (const char* t : {"one", "two", "three"}) list.AddString(t);
  // Disabled before any input, so the later click on its box has to leave it unchecked.
  list.Enable(2, FALSE);
  PumpUntilIdle();
  CRect r;
  list.GetItemRect(1, &r);
  // Eight pixels from the left edge falls inside the drawn box, while the later click at 60 falls
  // on the text.
  Click(list.m_hWnd, r.left + 8, r.CenterPoint().y);
  EXPECT_EQ(list.GetCheck(1), 1);
  EXPECT_EQ(ChkChanges(), 1);
  EXPECT_EQ(list.GetCurSel(), 1);  // the click selects the item as well
  // A click on the text selects without toggling.
  list.GetItemRect(0, &r);
  Click(list.m_hWnd, r.left + 60, r.CenterPoint().y);
  EXPECT_EQ(list.GetCheck(0), 0);
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(ChkChanges(), 1);
  // Space toggles the selection.
  Key(VK_SPACE);
  EXPECT_EQ(list.GetCheck(0), 1);
  EXPECT_EQ(ChkChanges(), 2);
  // A disabled item keeps its state.
  list.GetItemRect(2, &r);
  // Aims at the box itself, so only the disabled state can stop the toggle. The count staying at 2
  // shows that no notification went out either.
  Click(list.m_hWnd, r.left + 8, r.CenterPoint().y);
  EXPECT_EQ(list.GetCheck(2), 0);
  EXPECT_EQ(ChkChanges(), 2);
  // The drawn boxes: a check mark (dark pixels) only in the checked rows.
  PumpUntilIdle();
  // Counts pure black pixels in the strip that holds the box, leaving out two pixels at the top
  // and bottom of the row. Row 0 is checked too but also selected, so the test measures rows 1 and
  // 2.
  auto dark = [&](int item) {
    CRect ir;
    list.GetItemRect(item, &ir);
    int n = 0;
    for (int x = ir.left + 2; x < ir.left + 15; ++x)
      for (int y = ir.top + 2; y < ir.bottom - 2; ++y)
        if (PixelAt(list.m_hWnd, x, y) == RGB(0, 0, 0)) ++n;
    return n;
  };
  EXPECT_GT(dark(1), 5);
  EXPECT_EQ(dark(2), 0);
  std::string path = OutputPath("checklistbox.png");
  // The picture is for looking at; the test itself only requires that it can be saved.
  ASSERT_TRUE(QSaveWindowImage(parent.m_hWnd, path.c_str()));
}

// A list control that keeps what it is told through reflection and draws its own rows.
class CTrackingList : public CListCtrl {
 public:
  std::vector<int> selected;
  std::vector<UINT> drawn;
  // Only notes which row it was asked to draw and paints nothing.
  void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }

 protected:
  afx_msg void OnItemChanged(NMHDR* nm, LRESULT* result) {
    auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
    // Keeps only changes whose new state is exactly selected plus focused. Other item changes,
    // such as those made by check boxes, are left out of the list.
    if (lv->uNewState == (LVIS_SELECTED | LVIS_FOCUSED)) selected.push_back(lv->iItem);
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};

// The control sends this notification to its parent; the reflect entry brings it back to the
// list's own handler.
BEGIN_MESSAGE_MAP(CTrackingList, CListCtrl)
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

class COwnHeader : public CHeaderCtrl {
 public:
  std::vector<UINT> drawn;
  void DrawItem(LPDRAWITEMSTRUCT d) override { drawn.push_back(d->itemID); }
};

// Runs the list wrapper from columns and items to checks, selection, hit testing and the header.
// The steps share one list, so later ones rely on the four items and two columns made first.
TEST_F(FrameworkTest, ListCtrlWrapperAndReflection) {
  CTrackingList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(10, 10, 300, 200), &parent, 31));
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES));
  EXPECT_EQ(list.InsertColumn(0, "name", LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(list.InsertColumn(1, "value", LVCFMT_RIGHT, 80), 1);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
  for (int i = 0; i < 4; ++i) {
    std::string t = "item" + std::to_string(i);
    EXPECT_EQ(list.InsertItem(i, t.c_str()), i);
    list.SetItemText(i, 1, std::to_string(i * 10).c_str());
    // Data starts at 500 so that it cannot be mistaken for the index: item 3 holds 503.
    list.SetItemData(i, 500 + i);
  }
  EXPECT_EQ(list.GetItemText(2, 1), CString("20"));
  // A row that does not exist reads as empty text.
  EXPECT_EQ(list.GetItemText(9, 0), CString(""));
  EXPECT_EQ(list.GetItemData(3), 503u);
  // Long texts come back whole through the growing buffer.
  std::string longText(700, 'x');
  list.SetItemText(0, 1, longText.c_str());
  EXPECT_EQ(list.GetItemText(0, 1).GetLength(), 700);

  list.SetCheck(2);
  EXPECT_TRUE(list.GetCheck(2));
  EXPECT_FALSE(list.GetCheck(1));
  list.SetCheck(2, FALSE);
  EXPECT_FALSE(list.GetCheck(2));

  // Both bits are set in one call because the handler records only a change that brings them
  // together.
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list.selected, (std::vector<int>{1}));
  std::vector<int> walk;
  // GetNextSelectedItem returns the current item and moves pos on; pos becomes null after the last
  // one, which ends the loop. With no selection the loop would not start.
  for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;) walk.push_back(list.GetNextSelectedItem(pos));
  EXPECT_EQ(walk, (std::vector<int>{1}));
  UINT flags = 0;
  CRect r;
  ASSERT_TRUE(list.GetItemRect(3, &r, LVIR_LABEL));
  EXPECT_EQ(list.HitTest(CPoint(r.left + 4, r.CenterPoint().y), &flags), 3);
  EXPECT_EQ(flags, static_cast<UINT>(LVHT_ONITEMLABEL));
  CRect sub;
  ASSERT_TRUE(list.GetSubItemRect(3, 1, LVIR_BOUNDS, sub));
  // Column 0 is 120 wide, so the second column starts there.
  EXPECT_EQ(sub.left, 120);

  // Owner-drawn headings come back to the header's object.
  COwnHeader header;
  // Attaches this object to the header window that the list already made, so its DrawItem receives
  // the drawing requests.
  ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
  HDITEM hi{};
  // The mask limits the change to the format. Only heading 1 becomes owner-drawn, so heading 0
  // must not show up in drawn.
  hi.mask = HDI_FORMAT;
  hi.fmt = HDF_OWNERDRAW;
  header.SetItem(1, &hi);
  header.Invalidate();
  PumpUntilIdle();
  EXPECT_EQ(header.drawn, (std::vector<UINT>{1}));
  EXPECT_EQ(list.GetHeaderCtrl(), &header);
  // header is declared after list and so is destroyed first. It lets go of the window here because
  // the list still uses it.
  header.UnsubclassWindow();
}

TEST_F(FrameworkTest, OwnerDrawnListRowsComeBackToTheControl) {
  CTrackingList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(10, 10, 300, 200), &parent, 32));
  list.InsertColumn(0, "only", LVCFMT_LEFT, 200);
  list.InsertItem(0, "a");
  list.InsertItem(1, "b");
  // Drops anything recorded while the rows were being inserted, so that the check below sees one
  // repaint: each row once, from top to bottom.
  list.drawn.clear();
  list.Invalidate();
  PumpUntilIdle();
  EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1}));
}

}  // namespace
