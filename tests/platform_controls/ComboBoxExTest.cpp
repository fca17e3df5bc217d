// Extended combo boxes: items with their own fields inserted, read, changed and deleted
// with the parent told of each, the child combo box and edit, and how an edit in the field
// ends (Enter, Esc, leaving the field, opening the list) and what the parent's answer does.
#include <gtest/gtest.h>

#include <cstring>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/edits/ComboBoxEx.h"

namespace {

constexpr int kId = 70;

class ComboBoxExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = MakeParent();
    ends.clear();
    refuse = FALSE;
    Log().watch = WM_NOTIFY;
    Log().onWatch = [](UINT, WPARAM, LPARAM lParam) -> LRESULT {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      if (nm->code != CBEN_ENDEDIT) return 0;
      ends.push_back(*reinterpret_cast<NMCBEENDEDIT*>(lParam));
      return refuse;
    };
  }
  void TearDown() override {
    Log().watch = 0;
    Log().onWatch = nullptr;
    ResetAll();
  }
  HWND Make(DWORD style) {
    HWND box = MakeChild(WC_COMBOBOXEX, "", style | WS_TABSTOP, 10, 10, 200, 150, parent, kId);
    for (const char* t : {"red", "green", "blue"}) Insert(box, -1, t, 0);
    PumpUntilIdle();
    Log().Clear();
    return box;
  }
  static int Insert(HWND box, INT_PTR at, const char* text, LPARAM value, int image = 0, int indent = 0) {
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT | CBEIF_LPARAM | CBEIF_IMAGE | CBEIF_INDENT;
    item.iItem = at;
    item.pszText = const_cast<LPSTR>(text);
    item.lParam = value;
    item.iImage = image;
    item.iIndent = indent;
    return static_cast<int>(SendMessage(box, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  }
  // Characters typed at the end of the field's text.
  static void Type(HWND edit, const char* text) {
    Press(VK_END);
    for (const char* p = text; *p; ++p) SendMessage(edit, WM_CHAR, WPARAM(BYTE(*p)), 0);
    PumpUntilIdle();
  }
  std::vector<int> NoticeCodes() const {
    std::vector<int> codes;
    for (const Notice& n : Log().notices)
      if (n.message == WM_NOTIFY && n.id == kId) codes.push_back(n.code);
    return codes;
  }
  HWND parent = nullptr;
  static inline std::vector<NMCBEENDEDIT> ends;
  static inline LRESULT refuse = FALSE;
};

TEST_F(ComboBoxExTest, ItemsKeepTheirFieldsAndTheParentHearsOfThem) {
  HWND box = Make(CBS_DROPDOWNLIST);
  HWND combo = reinterpret_cast<HWND>(SendMessage(box, CBEM_GETCOMBOCONTROL, 0, 0));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(GetParent(combo), box);
  EXPECT_EQ(SendMessage(box, CBEM_GETEDITCONTROL, 0, 0), 0) << "a drop-down list has no edit";

  // -1 appends, an index inserts before, past the end is refused.
  EXPECT_EQ(Insert(box, 0, "first", 11, 2, 1), 0);
  EXPECT_EQ(Insert(box, -1, "last", 44), 4);
  EXPECT_EQ(Insert(box, 9, "nowhere", 0), -1);
  EXPECT_EQ(SendMessage(box, CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(NoticeCodes(), (std::vector<int>{int(CBEN_INSERTITEM), int(CBEN_INSERTITEM)}));
  EXPECT_EQ(SendMessage(box, CB_GETITEMDATA, 4, 0), 44);

  char text[4] = {};
  COMBOBOXEXITEM item{};
  item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_INDENT | CBEIF_LPARAM;
  item.iItem = 0;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(SendMessage(box, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(text, "fir") << "the text is cut to the buffer with its terminator";
  EXPECT_EQ(item.iImage, 2);
  EXPECT_EQ(item.iIndent, 1);
  EXPECT_EQ(item.lParam, 11);
  item.iItem = 7;
  EXPECT_FALSE(SendMessage(box, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));

  // A new text reaches the child's list; the other fields stay.
  COMBOBOXEXITEM change{};
  change.mask = CBEIF_TEXT;
  change.iItem = 2;
  change.pszText = const_cast<LPSTR>("lime");
  ASSERT_TRUE(SendMessage(box, CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(&change)));
  char lb[16] = {};
  SendMessage(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(lb));
  EXPECT_STREQ(lb, "lime");

  // Selecting shows the item in the field; deleting answers the count left.
  SendMessage(box, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(TextOf(box), "lime");
  Log().Clear();
  EXPECT_EQ(SendMessage(box, CBEM_DELETEITEM, 0, 0), 4);
  EXPECT_EQ(SendMessage(box, CBEM_DELETEITEM, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessage(box, CB_GETITEMDATA, 0, 0), 0) << "the old second item moved up";
  SendMessage(box, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(NoticeCodes(), (std::vector<int>(5, int(CBEN_DELETEITEM))));
  EXPECT_EQ(SendMessage(box, CB_GETCOUNT, 0, 0), 0);

  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  EXPECT_EQ(SendMessage(box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)), 0);
  EXPECT_EQ(SendMessage(box, CBEM_SETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(images));
  ImageList_Destroy(images);
}

TEST_F(ComboBoxExTest, AnEditEndsWithEnterEscOrLeavingTheField) {
  HWND box = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
  HWND edit = reinterpret_cast<HWND>(SendMessage(box, CBEM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  HWND other = MakeChild(WC_EDIT, "", WS_TABSTOP, 10, 100, 100, 20, parent, 71);

  SetFocus(edit);
  PumpUntilIdle();
  EXPECT_EQ(NoticeCodes(), (std::vector<int>{int(CBEN_BEGINEDIT)}));

  // Enter on a typed text that names an item selects it.
  Type(edit, "green");
  EXPECT_TRUE(SendMessage(box, CBEM_HASEDITCHANGED, 0, 0));
  Press(VK_RETURN);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].iWhy, CBENF_RETURN);
  EXPECT_TRUE(ends[0].fChanged);
  EXPECT_STREQ(ends[0].szText, "green");
  EXPECT_EQ(ends[0].iNewSelection, 1);
  EXPECT_EQ(SendMessage(box, CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(SendMessage(box, CBEM_HASEDITCHANGED, 0, 0));

  // A text that names nothing selects nothing; Esc goes back to the selected item.
  Type(edit, "x");
  Press(VK_ESCAPE);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[1].iWhy, CBENF_ESCAPE);
  EXPECT_STREQ(ends[1].szText, "greenx");
  EXPECT_EQ(ends[1].iNewSelection, 1);
  EXPECT_EQ(TextOf(box), "green");

  // The parent may refuse: the field keeps what was typed.
  refuse = TRUE;
  Type(edit, "q");
  Press(VK_RETURN);
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(ends[2].iNewSelection, CB_ERR);
  EXPECT_EQ(TextOf(box), "greenq");
  refuse = FALSE;

  // Leaving the field and opening the list end an edit too; an unchanged one says so.
  Type(edit, "w");
  SetFocus(other);
  PumpUntilIdle();
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends[3].iWhy, CBENF_KILLFOCUS);
  SetFocus(edit);
  PumpUntilIdle();
  Press(VK_F4);
  ASSERT_EQ(ends.size(), 5u);
  EXPECT_EQ(ends[4].iWhy, CBENF_DROPDOWN);
  EXPECT_FALSE(ends[4].fChanged);

  // The child's notices reach the parent under the box's id.
  EXPECT_FALSE(Log().Codes(kId).empty());
}

}  // namespace
