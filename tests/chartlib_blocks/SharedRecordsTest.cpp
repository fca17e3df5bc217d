// The info rights table, the owning list array and the news tree control.
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "chartlib/info/InfoRightsTable.h"
#include "chartlib/info/NewsTreeCtrl.h"
#include "chartlib/objects/OwnedListArray.h"
#include "chartlib/objects/TitleTextItem.h"

// The program's application object: the news tree writes its selection to its profile.
CWinApp g_testApp("chartlib_blocks");

namespace {

// One table is queried in both modes. Without restriction a listed right of 3 is reported as plain
// 1, and with it the stored 3 comes through. The closed group is refused in both modes.
TEST(InfoRights, AnswersWithAndWithoutRestriction) {
  CInfoRightsTable table;
  // A setting nobody has written reads -1, which keeps it apart from a stored 0.
  EXPECT_EQ(table.m_nSettings[2], -1);
  table.SetGroupRight("news", 1);
  table.SetGroupRight("closed", 0);
  table.SetItemRight("flash", 0, "a", "b");
  table.SetItemRight("report", 3);
  // Invented handle values that serve only as map keys; no window exists behind them.
  const HWND registered = reinterpret_cast<HWND>(0x10), free = reinterpret_cast<HWND>(0x20),
             hidden = reinterpret_cast<HWND>(0x30);
  table.SetWindowRight(registered, 5);
  // A right of 0 counts as no claim, so this window stays unclaimed even under restriction, unlike
  // the one registered with 5.
  table.SetWindowRight(hidden, 0);
  table.SetGrade(7);

  const struct {
    // An absent item is refused only when restricted and only if its group is listed: "news" gives
    // 0, while the unlisted "other" still gives 1. Unrestricted, all three names count as hidden;
    // restricted, "report" with its right of 3 does not.
    signed char restricted;
    int groupUnknown, groupClosed, itemListed, itemAbsent, itemOfUnlistedGroup, hiddenFlash, hiddenReport,
        hiddenUnknown, windowRegistered, windowFree, windowZero;
  } cases[] = {
      {0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
      {1, 1, 0, 3, 0, 1, 1, 0, 1, 0, 1, 1},
  };
  for (const auto& c : cases) {
    table.SetRestricted(c.restricted);
    // Widened to int because a signed char would be printed as a character in failure messages.
    const int r = c.restricted;
    EXPECT_EQ(table.IsRestricted(), r);
    EXPECT_EQ(table.IsGroupAllowed("unknown"), c.groupUnknown) << r;
    EXPECT_EQ(table.IsGroupAllowed("closed"), c.groupClosed) << r;
    EXPECT_EQ(table.IsItemAllowed("news", "report"), c.itemListed) << r;
    EXPECT_EQ(table.IsItemAllowed("news", "absent"), c.itemAbsent) << r;
    EXPECT_EQ(table.IsItemAllowed("other", "absent"), c.itemOfUnlistedGroup) << r;
    EXPECT_EQ(table.IsItemHidden("flash"), c.hiddenFlash) << r;
    EXPECT_EQ(table.IsItemHidden("report"), c.hiddenReport) << r;
    EXPECT_EQ(table.IsItemHidden("unknown"), c.hiddenUnknown) << r;
    EXPECT_EQ(table.IsWindowUnclaimed(registered), c.windowRegistered) << r;
    EXPECT_EQ(table.IsWindowUnclaimed(free), c.windowFree) << r;
    EXPECT_EQ(table.IsWindowUnclaimed(hidden), c.windowZero) << r;
  }
  EXPECT_TRUE(table.IsGrade(7));
  EXPECT_FALSE(table.IsGrade(0));

  // A new login empties the maps; the grade and the restricted byte stay.
  table.SetNameText("n", "t");
  // The table is still restricted from the last case, so the permissive answers below come from
  // the emptied maps and not from the mode. "news" is no longer a listed group, hence its item is
  // allowed again.
  table.Clear();
  CString text;
  EXPECT_FALSE(table.LookupNameText("n", text));
  EXPECT_EQ(table.IsGroupAllowed("closed"), 1);
  EXPECT_EQ(table.IsItemAllowed("news", "report"), 1);
  EXPECT_EQ(table.IsWindowUnclaimed(registered), 1);
  EXPECT_EQ(table.IsRestricted(), 1);
  EXPECT_TRUE(table.IsGrade(7));
  // Both calls must return the same shared table.
  EXPECT_EQ(&GetInfoRightsTable(), &GetInfoRightsTable());
}

TEST(OwnedList, ElementsAreFreedOnceAndTheCountSurvivesAnArchive) {
  CMemFile memory;
  {
    COwnedListArray list;
    for (int i = 0; i < 3; ++i) {
      auto* element = new OwnedListElement;
      // The entry points back at the list on the stack, so an element must not delete what its
      // items point to.
      element->m_Items.Add(&list);
      list.Add(element);
    }
    CArchive store(&memory, CArchive::store);
    list.Serialize(store);
    // Closing flushes the archive's buffer into the memory file, which has to happen before it is
    // read back.
    store.Close();
    list.RemoveAll();
    EXPECT_EQ(list.GetSize(), 0);
    list.Add(new OwnedListElement);
  }  // destroyed with one element; the three removed ones are not freed again
  memory.SeekToBegin();
  COwnedListArray loaded;
  // The element already present must not survive loading: the count becomes 3, not 4.
  loaded.Add(new OwnedListElement);
  CArchive load(&memory, CArchive::load);
  loaded.Serialize(load);
  EXPECT_EQ(loaded.GetSize(), 3);
  // Stored elements held one item each, yet loaded ones hold none: the archive brings back the
  // number of elements but not their pointers.
  EXPECT_EQ(loaded[0]->m_Items.GetSize(), 0);
}

// Builds a two-branch tree in which the text "Same" occurs twice, first as a child of A and then
// as a top-level item, so a search result reveals the order of the walk.
class NewsTree : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Make());
    ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &host_, 1));
    a_ = tree_.InsertItem("A");
    a1_ = tree_.InsertItem("Same", a_);
    a2_ = tree_.InsertItem("a2", a_);
    deep_ = tree_.InsertItem("Deep", a2_);
    b_ = tree_.InsertItem("Same");
    tree_.InsertItem("b1", b_);
  }
  CHostWnd host_;
  CNewsTreeCtrl tree_;
  HTREEITEM a_{}, a1_{}, a2_{}, deep_{}, b_{};
};

// Matching ignores case, and a null start searches from the top of the tree. From b_ the search
// cannot go back to A's branch, so "deep" is not found there. Empty and null texts match nothing.
TEST_F(NewsTree, FindsDepthFirstFromTheStartItem) {
  const struct {
    const char* text;
    HTREEITEM start;
    HTREEITEM found;
  } cases[] = {
      {"same", nullptr, a1_},  // a child comes before the next sibling
      {"DEEP", nullptr, deep_},
      {"same", b_, b_},
      {"deep", b_, nullptr},  // only the start item, its children and the siblings after it
      {"", nullptr, nullptr},
      {"none", nullptr, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(tree_.FindItemByText(c.text, c.start), c.found) << c.text;
  EXPECT_EQ(tree_.FindItemByText(nullptr, nullptr), nullptr);
}

TEST_F(NewsTree, TheSelectionIsRememberedOnDestroy) {
  // MFC frees this string with free() when the application object goes away, so the old one is
  // released and the new one has to be a heap copy.
  free(const_cast<char*>(g_testApp.m_pszProfileName));
  g_testApp.m_pszProfileName = strdup(SettingFile("ZindleStar.ini").c_str());
  // Names the profile entry under "UserData" that receives the selected item's text.
  tree_.m_strName = "newsTree";
  tree_.SelectItem(deep_);
  // The selection is written while the window is being destroyed, so this must come before the
  // profile is read.
  tree_.DestroyWindow();
  EXPECT_EQ(std::string(AfxGetApp()->GetProfileString("UserData", "newsTree", "")), "Deep");
}

}  // namespace
