// The info-tree bar: the tree built from InfoTree.ini, the user's group kept over rebuilds, the
// hover notes, and the favourites of the program's profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bars/DlgToolBarInfoTree.h"
#include "chartlib/display/Favorites.h"
#include "views/info/DlgPrompt.h"
#include "info/service/HtmlInfoDlg.h"
#include "info/service/InfoServicePage.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/info/NewsTreeCtrl.h"
#include "core/connections/QevComm.h"
#include "core/base/RegisteredMessages.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "reports/tables/QevCoolTab.h"
#include "tests/frames_commands/CommandTestUtil.h"

namespace {

using namespace cmdtest;

// Each name is a macro, so it can be joined to the literals beside it. The break between literals
// also ends the last hex escape: written as one literal, the separator's final \xF5 followed by
// "1" would be read as a single, longer escape.
#define GBK_QUOTES "\xD0\xD0\xC7\xE9"                     // 行情
#define GBK_SHANGHAI "\xBB\xA6\xCA\xD0"                   // 沪市
#define GBK_SHENZHEN "\xC9\xEE\xCA\xD0"                   // 深市
#define GBK_MY_INFO "\xCE\xD2\xB5\xC4\xD7\xCA\xD1\xB6"    // 我的资讯
#define GBK_SEPARATOR "\xB2\xCB\xB5\xA5\xB7\xD6\xB8\xEE\xCC\xF5"  // 菜单分割条
#define GBK_NOTICE "\xB9\xAB\xB8\xE6"                     // 公告

// A bar whose cursor test the test decides.
class TestInfoTreeBar : public CDlgToolBarInfoTree {
 public:
  BOOL cursorOver = TRUE;

 protected:
  BOOL IsCursorOverItem(HTREEITEM) override { return cursorOver; }
};

class InfoTreeBar : public CommandProgram {
 protected:
  void SetUp() override {
    CommandProgram::SetUp();
    // A section name splits at its dash into two folder levels, and sections with the same first
    // part share the outer folder. The entries cover the edge cases: a key that begins with the
    // separator name, a kind in capitals, an empty kind, a value without a semicolon, and a key
    // that only ends with the separator name.
    Write("[" GBK_QUOTES "-" GBK_SHANGHAI "]\r\na=1;info\r\n" GBK_SEPARATOR "1=2;info\r\n"
          "[" GBK_QUOTES "-" GBK_SHENZHEN "]\r\nb=3;URL\r\nc=4;\r\nd=nosemicolon\r\n" GBK_NOTICE GBK_SEPARATOR "=5;x\r\n"
          "[_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_]\r\nsys=1\\1;1\\%s\r\n");
    bar = new TestInfoTreeBar;
    ASSERT_TRUE(bar->Create(nullptr, main, UINT(-1), 0x5000823C));
    tree = bar->GetInfoTree();
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    // A test may already have destroyed the window, so only a live one is destroyed here. The C++
    // object belongs to the fixture and is deleted either way.
    if (::IsWindow(bar->GetSafeHwnd())) bar->DestroyWindow();
    delete bar;
    ::DeleteFile(GetPathOfType(PATH_SETTING) + "InfoTree.ini");
    CommandProgram::TearDown();
  }
  static void Write(const std::string& text) { WriteProgramFile(GetPathOfType(PATH_SETTING) + "InfoTree.ini", text); }
  // The tree as "text(kind)" lines, indented by level.
  std::string Dump(HTREEITEM h = nullptr, int level = 0) {
    std::string out;
    // A null handle means the whole tree, starting at the root's first sibling; an empty tree
    // gives an empty string.
    for (HTREEITEM i = h ? h : tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i)) {
      out += std::string(size_t(level), ' ') + std::string(tree->GetItemText(i));
      // Folders carry no item data and so print without a number, which tells them apart from
      // entries in the expected text.
      if (InfoTreeItem* data = tree->GetInfoItem(i)) out += "(" + std::to_string(data->kind) + ")";
      out += "\n";
      // The test for a child is also what ends the recursion: a null handle passed down would
      // start again at the root.
      if (HTREEITEM child = tree->GetChildItem(i)) out += Dump(child, level + 1);
    }
    return out;
  }
  TestInfoTreeBar* bar = nullptr;
  // Belongs to the bar's window, so it must be fetched again whenever a test replaces the bar.
  CNewsTreeCtrl* tree = nullptr;
};

TEST_F(InfoTreeBar, SectionsBecomeFoldersAndRebuildsKeepTheUsersGroup) {
  // From the file in SetUp, the key starting with the separator name, the entry without a
  // semicolon and the underscored section leave no trace. An empty kind becomes 255, while the
  // unknown kind "x" gets 4, as "info" does.
  const std::string expected = GBK_QUOTES "\n"
                               " " GBK_SHANGHAI "\n"
                               "  a(4)\n"
                               " " GBK_SHENZHEN "\n"
                               "  b(6)\n"
                               "  c(255)\n"
                               "  " GBK_NOTICE GBK_SEPARATOR "(4)\n";
  EXPECT_EQ(Dump(), expected);
  ASSERT_NE(bar->AddUserInfoItem("", "mine", 5, "mine.fav"), nullptr);
  bar->RebuildTree();
  // The second rebuild shows that the kept group is neither lost nor added twice.
  bar->RebuildTree();
  EXPECT_EQ(Dump(), GBK_MY_INFO "\n mine(5)\n" + expected);
  bar->RemoveUserInfoItem("", "mine");
  bar->RemoveUserInfoItem("", "absent");
  // The group stays as an empty folder after its last item goes, and removing an absent name
  // changes nothing.
  EXPECT_EQ(Dump(), GBK_MY_INFO "\n" + expected);
  EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), GBK_MY_INFO) << "the deepest first item";

  // A transferred file (0x0505) rebuilds the tree; an info list answer does not.
  Write("[N]\r\nz=1;url\r\n");
  // The type is stored low byte first, so changing only the first byte turns 0x0505 into 0x0502.
  BYTE answer[20] = {0x05, 0x05};
  CommNotify notify{};
  notify.code = COMM_COMPLETE;
  notify.data = answer;
  notify.done = sizeof answer;
  answer[0] = 0x02;
  bar->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notify));
  // The file on disk already holds section N, so an unchanged tree proves that no rebuild took
  // place.
  EXPECT_EQ(Dump(), GBK_MY_INFO "\n" + expected);
  answer[0] = 0x05;
  bar->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&notify));
  EXPECT_EQ(Dump(), GBK_MY_INFO "\nN\n z(6)\n");
}

// Every size lays the bar out again: the folder list along the top, the tree filling the rest.
TEST_F(InfoTreeBar, ASizedBarShowsItsTreeUnderTheFolderList) {
  bar->MoveWindow(0, 0, 127, 300);
  CRect list, shown;
  bar->GetFolderList()->GetWindowRect(&list);
  tree->GetWindowRect(&shown);
  // Window rectangles come in screen coordinates; both are converted so that they compare with the
  // bar's own 127 by 300 area.
  bar->ScreenToClient(&list);
  bar->ScreenToClient(&shown);
  EXPECT_EQ(list.top, 0);
  EXPECT_GT(list.Height(), 0);
  EXPECT_LT(list.Height(), 100) << "the list takes only its own rows";
  EXPECT_EQ(shown.top, list.bottom);
  EXPECT_EQ(shown.bottom, 300);
  EXPECT_EQ(shown.Width(), 127);
  EXPECT_TRUE(tree->GetStyle() & WS_VISIBLE);
}

// The left info page has a folder of its own: chosen, its pane takes the tree's place; it
// waits for the page until the info service has written it, and shows each page written.
TEST_F(InfoTreeBar, TheLeftInfoPageIsAFolderOfItsOwnPane) {
  const CString page = GetLeftInfoPagePath();
  ::DeleteFile(page);
  // The fixture's bar was created before the page file was deleted, so a new one is needed to see
  // how a bar starts without a page.
  bar->DestroyWindow();
  delete bar;
  bar = new TestInfoTreeBar;
  ASSERT_TRUE(bar->Create(nullptr, main, UINT(-1), 0x5000823C));
  tree = bar->GetInfoTree();
  CHtmlInfoDlg* pane = bar->GetSidePage();
  // Reads the window's own style bit, because IsWindowVisible would also depend on every parent
  // being visible.
  auto Shown = [](CWnd* w) { return (w->GetStyle() & WS_VISIBLE) != 0; };
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->GetAddress().IsEmpty()) << "no page written yet: nothing to load";
  CQevCoolTab* folders = bar->GetFolderList();
  ASSERT_EQ(folders->GetItemCount(), 2);
  EXPECT_EQ(folders->FindItemByData(INFO_FOLDER_PAGE), 1);
  bar->MoveWindow(0, 0, 127, 300);
  EXPECT_TRUE(Shown(tree));
  EXPECT_FALSE(Shown(pane));

  bar->SelectFolder(INFO_FOLDER_PAGE);
  EXPECT_EQ(folders->GetCurSel(), 1);
  EXPECT_TRUE(Shown(pane));
  EXPECT_FALSE(Shown(tree));
  CRect list, shown;
  folders->GetWindowRect(&list);
  pane->GetWindowRect(&shown);
  EXPECT_EQ(shown.top, list.bottom) << "the pane fills the bar under the folder list";
  EXPECT_EQ(shown.Width(), 127);

  // A page written, even a damaged one, is what the pane goes to.
  for (const std::string& text : {std::string("<html><body>A</body></html>"), std::string("\x00\xFF<a href=\"\x01", 7)}) {
    // The damaged text is given with a length of seven, which keeps its leading zero byte and cuts
    // it off inside the tag.
    WriteProgramFile(page, text);
    bar->RefreshSidePage();
    PumpUntilIdle();
    EXPECT_EQ(pane->GetAddress(), page);
  }
  bar->SelectFolder(INFO_FOLDER_INFO);
  EXPECT_TRUE(Shown(tree));
  EXPECT_FALSE(Shown(pane));
  bar->DestroyWindow();
  EXPECT_EQ(bar->GetSidePage(), nullptr) << "the pane went with the bar";
  ::DeleteFile(page);
}

TEST_F(InfoTreeBar, HoverNotesWaitAndShowOnceAnItemAtATime) {
  HTREEITEM folder = tree->GetChildItem(tree->GetRootItem());
  HTREEITEM a = tree->GetChildItem(folder);
  HTREEITEM b = tree->GetChildItem(tree->GetNextSiblingItem(folder));
  ASSERT_TRUE(a && b);
  bar->OnItemHover(a);
  EXPECT_EQ(bar->GetHoverItem(), a);
  EXPECT_EQ(bar->GetNotePopup(), nullptr) << "nothing before the wait is over";
  bar->OnItemHover(b);  // another item restarts the wait
  EXPECT_EQ(bar->GetHoverItem(), b);
  // Called directly, so the test need not sit through the real wait.
  bar->OnHoverTimer();
  ASSERT_NE(bar->GetNotePopup(), nullptr);
  EXPECT_EQ(bar->GetNotePopup()->GetNoticeText(), "b");
  EXPECT_EQ(bar->GetHoverItem(), nullptr);
  bar->OnItemHover(b);  // the same item again waits for another first
  EXPECT_EQ(bar->GetHoverItem(), nullptr);
  bar->OnItemHover(a);
  bar->cursorOver = FALSE;  // the cursor left the item: no note
  // Still the note for b; comparing pointers shows that the timer opened no new one for a.
  CDlgPrompt* previous = bar->GetNotePopup();
  bar->OnHoverTimer();
  EXPECT_EQ(bar->GetNotePopup(), previous);
  // Hovering a in between lifts the block on b, even though a's own note was never shown.
  bar->OnItemHover(b);
  EXPECT_EQ(bar->GetHoverItem(), b);
}

TEST_F(InfoTreeBar, FavouritesRoundTrip) {
  CFavoriteItemArray items;
  items.emplace_back("MACD", std::vector<CString>{"KDJ", "RSI"});
  items.emplace_back("", std::vector<CString>{"X"});
  items.emplace_back("BOLL", std::vector<CString>{});
  // An empty entry name is refused with 0. The 1 below means success, not a number of items.
  EXPECT_EQ(WriteFavoriteItems("", items), 0);
  ASSERT_EQ(WriteFavoriteItems("mine", items), 1);
  // Commas join an item to its members and semicolons part the items. The nameless item is dropped
  // along with its member X, so three items go in and two come back.
  EXPECT_EQ(FormatFavoriteItems(items), "MACD,KDJ,RSI;BOLL");
  CFavoriteItemArray back;
  ASSERT_EQ(ReadFavoriteEntry("mine", back), 2);
  EXPECT_EQ(back[0].name, "MACD");
  EXPECT_EQ(back[0].members, (std::vector<CString>{"KDJ", "RSI"}));
  EXPECT_EQ(back[1].name, "BOLL");
  EXPECT_TRUE(back[1].members.empty());
  CFavoriteItemArray none;
  EXPECT_EQ(ReadFavoriteEntry("absent", none), 0);
  WriteFavoriteItems("mine", CFavoriteItemArray{});

}

}  // namespace
