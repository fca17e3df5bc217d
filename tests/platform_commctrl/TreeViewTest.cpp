// The tree view: items and bad handles, insertion order and sorting, expansion (by program,
// mouse and keyboard) with its notifications and TVIS_EXPANDEDONCE, children announced before
// they exist, selection in A and W forms, deletion, label editing, incremental search, hit
// testing, custom draw, info tips, and a picture of an expanded tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TreeTabHarness.h"
#include "platform/win/TimerClock.h"

namespace {

using namespace tth;

// Control id of the tree under test. The picture test gives its second tree kId + 1 so that the
// two differ under one parent.
constexpr int kId = 31;

// Notification codes are negative numbers held in an unsigned UINT. The cast lets them be compared
// with the signed codes in the parent's log.
int C(UINT code) { return static_cast<int>(code); }

// Fixture with a top-level window that records what the tree tells it. A test makes a tree with
// Make, fills it with Insert or Fill, sets P().onNotify to answer or watch notifications, then
// checks the tree's answers and the log. The static helpers wrap single tree messages, so tests
// can use them on more than one tree.
class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override { top = MakeTop(360, 320); }
  void TearDown() override { ResetAll(); }
  // Messages caused by creation are pumped and dropped from the log, so later comparisons with
  // exact event lists start from nothing.
  HWND Make(DWORD style, int w = 220, int h = 260) {
    HWND tree = Child(WC_TREEVIEW, style, 10, 10, w, h, top, kId);
    PumpUntilIdle();
    P().log.clear();
    return tree;
  }
  // Returns the new handle, or null when the tree refuses the insertion. For children, -100 means
  // "say nothing about children"; it cannot be mistaken for 0, 1 or I_CHILDRENCALLBACK, which is
  // -1.
  static HTREEITEM Insert(HWND tree, const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST,
                          LPARAM data = 0, int children = -100) {
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    // TVIF_CHILDREN joins the mask only for a stated value. Without that bit the tree ignores
    // cChildren, so the -100 stored below does no harm.
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | (children != -100 ? TVIF_CHILDREN : 0);
    ins.item.pszText = const_cast<char*>(text);
    ins.item.lParam = data;
    ins.item.cChildren = children;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
  }
  // Relations such as TVGN_ROOT, TVGN_CARET and TVGN_FIRSTVISIBLE start from the tree itself, so
  // callers pass a null item for them.
  static HTREEITEM Next(HWND tree, HTREEITEM item, UINT rel) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, rel, reinterpret_cast<LPARAM>(item)));
  }
  // Answers "<bad>" when the tree rejects the handle, which keeps a dead item apart from one whose
  // label is empty. Labels longer than 255 bytes come back cut.
  static std::string Text(HWND tree, HTREEITEM item) {
    char buf[256] = {};
    TVITEM it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    return SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)) ? buf : "<bad>";
  }
  // Walks from the first child along the siblings, one level deep and in display order. TVI_ROOT
  // as the parent gives the top-level items; whether the branch is open makes no difference.
  static std::vector<std::string> Children(HWND tree, HTREEITEM parent) {
    std::vector<std::string> out;
    for (HTREEITEM c = Next(tree, parent, TVGN_CHILD); c; c = Next(tree, c, TVGN_NEXT)) out.push_back(Text(tree, c));
    return out;
  }
  static UINT State(HWND tree, HTREEITEM item, UINT mask = 0xFFFF) {
    return static_cast<UINT>(SendMessage(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
  }
  static HTREEITEM Selected(HWND tree) { return Next(tree, nullptr, TVGN_CARET); }
  static bool Expand(HWND tree, HTREEITEM item, UINT how) {
    return SendMessage(tree, TVM_EXPAND, how, reinterpret_cast<LPARAM>(item)) != 0;
  }
  // Gives the label's rectangle in client coordinates. The result of the message is not checked,
  // so use it just for items whose ancestors are all open.
  static RECT Label(HWND tree, HTREEITEM item) {
    RECT r{};
    // TVM_GETITEMRECT takes the item handle in the first bytes of the rectangle it is about to
    // fill. A handle of 8 bytes covers both left and top, and memcpy puts it there without an
    // aliasing cast.
    memcpy(&r, &item, sizeof item);
    SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // Clicks the middle of the label and does not scroll first, so the item has to be in view
  // already.
  static void ClickItem(HWND tree, HTREEITEM item) {
    RECT r = Label(tree, item);
    Click(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A small tree: 股票 (上海 (A股, B股), 深圳), 期货.
  void Fill(HWND tree) {
    // The data values 1 to 6 follow insertion order. Tests use them to name items in
    // notifications, even those whose handles are dead by the time of the comparison.
    stocks = Insert(tree, "\xB9\xC9\xC6\xB1", TVI_ROOT, TVI_LAST, 1);
    sh = Insert(tree, "\xC9\xCF\xBA\xA3", stocks, TVI_LAST, 2);
    a = Insert(tree, "A\xB9\xC9", sh, TVI_LAST, 3);
    b = Insert(tree, "B\xB9\xC9", sh, TVI_LAST, 4);
    sz = Insert(tree, "\xC9\xEE\xDB\xDA", stocks, TVI_LAST, 5);
    futures = Insert(tree, "\xC6\xDA\xBB\xF5", TVI_ROOT, TVI_LAST, 6);
    P().log.clear();
  }
  HWND top = nullptr;
  // Handles from the latest Fill. Filling a second tree overwrites them, so a test that needs both
  // sets must copy the first.
  HTREEITEM stocks{}, sh{}, a{}, b{}, sz{}, futures{};
};

TEST_F(TreeViewTest, EmptyTreeAndBadHandlesFailCleanly) {
  HWND tree = Make(TVS_HASLINES);
  // A handle this tree did not give out. Following it as a pointer would fault, so these answers
  // require the tree to check a handle before using it.
  auto bogus = reinterpret_cast<HTREEITEM>(0x5150);
  RECT r{};
  memcpy(&r, &bogus, sizeof bogus);
  TVITEM item{};
  item.mask = TVIF_TEXT;
  item.hItem = bogus;
  TVINSERTSTRUCT ins{};
  ins.hParent = bogus;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = const_cast<char*>("x");
  // The flags start at 0, so TVHT_NOWHERE afterwards proves that the tree filled the record in
  // even though it hit no item.
  TVHITTESTINFO hit{{10, 10}, 0, nullptr};
  TVSORTCB sort{TVI_ROOT, nullptr, 0};
  // Each row holds a name, the message, wParam, lParam and the expected answer. Two requests
  // succeed on an empty tree: deleting everything, and clearing the caret with a null item.
  cctest::ExpectAnswers(tree, {
      {"no items", TVM_GETCOUNT, 0, 0, 0},
      {"no root", TVM_GETNEXTITEM, TVGN_ROOT, 0, 0},
      {"no caret", TVM_GETNEXTITEM, TVGN_CARET, 0, 0},
      {"no child of a bad item", TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(bogus), 0},
      {"no sibling of a bad item", TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(bogus), 0},
      {"delete a bad item", TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(bogus), FALSE},
      {"delete all of nothing", TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT), TRUE},
      {"expand a bad item", TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(bogus), FALSE},
      {"select a bad item", TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bogus), FALSE},
      {"select nothing", TVM_SELECTITEM, TVGN_CARET, 0, TRUE},
      {"read a bad item", TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item), FALSE},
      {"change a bad item", TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item), FALSE},
      {"read without a record", TVM_GETITEM, 0, 0, FALSE},
      {"rectangle of a bad item", TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r), FALSE},
      {"rectangle without a record", TVM_GETITEMRECT, TRUE, 0, FALSE},
      {"insert under a bad parent", TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins), 0},
      {"insert without a record", TVM_INSERTITEM, 0, 0, 0},
      {"hit nothing", TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit), 0},
      {"sort without a callback", TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort), FALSE},
      {"sort a bad parent", TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(bogus), FALSE},
      {"edit a bad item", TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(bogus), 0},
      {"end no edit", TVM_ENDEDITLABELNOW, 0, 0, FALSE},
      {"state of a bad item", TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(bogus), 0xFFFF, 0},
      {"ensure a bad item visible", TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(bogus), FALSE},
  });
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_NOWHERE));
  // Refused requests must not reach the parent as notifications either.
  EXPECT_TRUE(P().Events().empty());
}

TEST_F(TreeViewTest, InsertionOrderNavigationAndSorting) {
  HWND tree = Make(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
  HTREEITEM m = Insert(tree, "mango");
  Insert(tree, "apple", TVI_ROOT, TVI_FIRST);
  HTREEITEM z = Insert(tree, "zucchini");
  Insert(tree, "kiwi", TVI_ROOT, m);        // after a sibling
  // The sorted insert places the new item before the first sibling that compares greater, here
  // mango, and leaves the others alone. That is why mango still stands before kiwi in the list
  // below.
  Insert(tree, "Banana", TVI_ROOT, TVI_SORT);  // sorted insert ignores case
  EXPECT_EQ(Children(tree, TVI_ROOT), (std::vector<std::string>{"apple", "Banana", "mango", "kiwi", "zucchini"}));
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Next(tree, z, TVGN_NEXT), nullptr);
  EXPECT_EQ(Text(tree, Next(tree, z, TVGN_PREVIOUS)), "kiwi");
  EXPECT_EQ(Next(tree, z, TVGN_PARENT), nullptr);  // top-level items have no parent

  EXPECT_TRUE(SendMessage(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(Children(tree, TVI_ROOT), (std::vector<std::string>{"apple", "Banana", "kiwi", "mango", "zucchini"}));

  // A callback sort orders by the items' data; here by descending lParam.
  int i = 0;
  // Numbers the items in their sorted order: apple gets 1, Banana 2, kiwi 3, mango 4 and zucchini
  // 5.
  for (HTREEITEM c = Next(tree, nullptr, TVGN_ROOT); c; c = Next(tree, c, TVGN_NEXT)) {
    TVITEM it{};
    it.mask = TVIF_PARAM;
    it.hItem = c;
    it.lParam = ++i;
    SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
  }
  // The last member, 1, reaches the callback as dir. For x = 1 and y = 5 the answer is 4, which is
  // positive, so apple goes after zucchini.
  TVSORTCB sort{TVI_ROOT, [](LPARAM x, LPARAM y, LPARAM dir) -> int { return static_cast<int>((y - x) * dir); }, 1};
  EXPECT_TRUE(SendMessage(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
  EXPECT_EQ(Children(tree, TVI_ROOT), (std::vector<std::string>{"zucchini", "mango", "kiwi", "Banana", "apple"}));

  // Texts are cut to the buffer on a character boundary.
  HTREEITEM cn = Insert(tree, "\xD6\xD0\xB9\xFA");  // 中国
  char buf[4];
  TVITEM it{};
  it.mask = TVIF_TEXT;
  it.hItem = cn;
  it.pszText = buf;
  // Four bytes leave room for three besides the terminator. The third would be the first half of
  // the second character, so the tree must stop after two.
  it.cchTextMax = 4;
  ASSERT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_STREQ(buf, "\xD6\xD0");
}

// The caller's callback may contradict itself or change the tree while it sorts: the tree
// never reads outside its items, and keeps its order when the children changed meanwhile.
HWND g_sortTree = nullptr;
// A sort callback is a plain function pointer and cannot capture, so it reaches the tree and the
// victim through globals. A null victim means the deletion has been done.
HTREEITEM g_sortVictim = nullptr;
// Makes the second callback below change its answer for the same pair. For a = 1 and b = 2 the
// first call gives 34 % 3 - 1 = 0, the next one 35 % 3 - 1 = 1.
int g_sortCalls = 0;

TEST_F(TreeViewTest, SortingSurvivesABadCallback) {
  HWND tree = Make(TVS_HASLINES);
  std::vector<std::string> inserted;
  for (int i = 0; i < 200; ++i) {
    inserted.push_back(std::to_string(i));
    Insert(tree, inserted.back().c_str(), TVI_ROOT, TVI_LAST, i);
  }
  // Answers "less" whichever way it is asked, and at random: no strict weak order.
  for (PFNTVCOMPARE cb : {PFNTVCOMPARE([](LPARAM, LPARAM, LPARAM) -> int { return -1; }),
                          PFNTVCOMPARE([](LPARAM a, LPARAM b, LPARAM) -> int { return ((a * 7 + b * 13 + ++g_sortCalls) % 3) - 1; })}) {
    TVSORTCB sort{TVI_ROOT, cb, 0};
    // Contradictory answers do not make the sort fail. TRUE is still expected, since the set of
    // children did not change.
    EXPECT_TRUE(SendMessage(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    std::vector<std::string> now = Children(tree, TVI_ROOT);
    // Both lists are put into the same string order, so the comparison finds lost or doubled items
    // and says nothing about the order the tree chose.
    std::sort(now.begin(), now.end());
    std::vector<std::string> want = inserted;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(now, want);  // the same items, in some order
  }

  // A callback that deletes a child: the sort answers FALSE and the rest keep their order.
  HWND small = Make(TVS_HASLINES);
  // Inserted as c, b, a with data 3, 2, 1. A sort that went through would leave a before c, so
  // "c", "a" at the end proves that its result was dropped.
  Insert(small, "c", TVI_ROOT, TVI_LAST, 3);
  g_sortVictim = Insert(small, "b", TVI_ROOT, TVI_LAST, 2);
  Insert(small, "a", TVI_ROOT, TVI_LAST, 1);
  g_sortTree = small;
  TVSORTCB deleting{TVI_ROOT, [](LPARAM a, LPARAM b, LPARAM) -> int {
                      // The victim is deleted on the first comparison. Clearing the global
                      // afterwards keeps later comparisons of the same sort from sending a dead
                      // handle.
                      if (g_sortVictim) SendMessage(g_sortTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(g_sortVictim));
                      g_sortVictim = nullptr;
                      return static_cast<int>(a - b);
                    }, 0};
  EXPECT_FALSE(SendMessage(small, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&deleting)));
  EXPECT_EQ(Children(small, TVI_ROOT), (std::vector<std::string>{"c", "a"}));

  // A callback that destroys the tree itself.
  g_sortTree = small;
  TVSORTCB destroying{TVI_ROOT, [](LPARAM, LPARAM, LPARAM) -> int {
                        // The sort may still ask for more comparisons after the window is gone, so
                        // the callback checks before destroying it.
                        if (IsWindow(g_sortTree)) DestroyWindow(g_sortTree);
                        return 0;
                      }, 0};
  // Two children are left, so at least one comparison takes place. The message then has to return
  // FALSE from a window that no longer exists.
  EXPECT_FALSE(SendMessage(small, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&destroying)));
  EXPECT_FALSE(IsWindow(small));
}

// Requests sent with TVM_EXPAND are announced to the parent just for an item's first expansion,
// which TVIS_EXPANDEDONCE remembers. Expansions by mouse and keyboard follow another rule, shown
// in the tests for those.
TEST_F(TreeViewTest, ProgramExpansionIsToldOnlyUntilTheFirstTime) {
  HWND tree = Make(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
  Fill(tree);
  std::vector<std::pair<int, UINT>> seen;  // code, action
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_ITEMEXPANDING || h->code == TVN_ITEMEXPANDED) {
      auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
      seen.push_back({C(h->code), nm->action});
      // Holds because stocks is the one item expanded while this handler is in place. The handler
      // is replaced before sh is opened.
      EXPECT_EQ(nm->itemNew.hItem, stocks);
      EXPECT_EQ(nm->itemNew.lParam, 1);
    }
    return 0;
  };
  EXPECT_TRUE(Expand(tree, stocks, TVE_EXPAND));
  EXPECT_EQ(State(tree, stocks, TVIS_EXPANDED | TVIS_EXPANDEDONCE), UINT(TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  EXPECT_TRUE(Expand(tree, stocks, TVE_EXPAND));  // already open: success, nothing told
  // Collapsing answers TRUE when it changes something and FALSE on a closed branch, while
  // expanding an open branch answers TRUE.
  EXPECT_TRUE(Expand(tree, stocks, TVE_COLLAPSE));
  EXPECT_FALSE(Expand(tree, stocks, TVE_COLLAPSE));  // already closed
  EXPECT_TRUE(Expand(tree, stocks, TVE_TOGGLE));
  using V = std::vector<std::pair<int, UINT>>;
  // Five requests were sent and one pair of notifications came, from the first. Neither the
  // collapse nor the toggle that opened the branch again was told.
  EXPECT_EQ(seen, (V{{C(TVN_ITEMEXPANDING), TVE_EXPAND}, {C(TVN_ITEMEXPANDED), TVE_EXPAND}}));

  // A collapse that resets forgets the children and the first expansion.
  std::vector<LPARAM> deleted;
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_DELETEITEM) deleted.push_back(reinterpret_cast<NMTREEVIEW*>(h)->itemOld.lParam);
    return 0;
  };
  EXPECT_TRUE(Expand(tree, sh, TVE_EXPAND));
  // The reset deletes the two children, data 3 and 4, and clears TVIS_EXPANDEDONCE. The item sh
  // itself stays in the tree.
  EXPECT_TRUE(Expand(tree, sh, TVE_COLLAPSE | TVE_COLLAPSERESET));
  EXPECT_EQ(deleted, (std::vector<LPARAM>{3, 4}));
  EXPECT_EQ(State(tree, sh, TVIS_EXPANDEDONCE), 0u);
  EXPECT_EQ(Next(tree, sh, TVGN_CHILD), nullptr);
  // With no children and no promise of any, there is nothing to expand.
  EXPECT_FALSE(Expand(tree, sh, TVE_EXPAND));

  // The parent may refuse an expansion.
  P().onNotify = [](NMHDR* h) -> LRESULT { return h->code == TVN_ITEMEXPANDING; };
  Expand(tree, stocks, TVE_COLLAPSE | TVE_COLLAPSERESET);
  // The last argument promises children although none are inserted. The item therefore counts as
  // expandable, and as it was never opened the parent is asked and can refuse.
  HTREEITEM lazy = Insert(tree, "lazy", TVI_ROOT, TVI_LAST, 9, 1);
  EXPECT_FALSE(Expand(tree, lazy, TVE_EXPAND));
  EXPECT_EQ(State(tree, lazy, TVIS_EXPANDED), 0u);
}

// Two ways to show a button before children exist: a fixed promise (1) for folder, and
// I_CHILDRENCALLBACK for asked, where the tree puts the question to the parent when it needs the
// answer.
TEST_F(TreeViewTest, ChildrenAnnouncedBeforeTheyExistAreFilledOnExpansion) {
  HWND tree = Make(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
  HTREEITEM folder = Insert(tree, "folder", TVI_ROOT, TVI_LAST, 7, 1);
  HTREEITEM asked = Insert(tree, "asked", TVI_ROOT, TVI_LAST, 8, I_CHILDRENCALLBACK);
  int fills = 0, childQuestions = 0;
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_ITEMEXPANDING) {
      auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
      // At the first expansion the flag is not set yet, so this is the moment to fill. Without the
      // test, each later opening would add "sub 1" and "sub 2" again.
      if (!(nm->itemNew.state & TVIS_EXPANDEDONCE)) {
        ++fills;
        // Inserting from inside TVN_ITEMEXPANDING gives the branch its children before it opens.
        Insert(tree, "sub 1", nm->itemNew.hItem);
        Insert(tree, "sub 2", nm->itemNew.hItem);
      }
    }
    if (h->code == TVN_GETDISPINFO) {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      // The mask names the fields the tree wants. The handler answers nothing but the question
      // about children, and finds the item by its data, 8.
      if (di->item.mask & TVIF_CHILDREN) {
        ++childQuestions;
        di->item.cChildren = di->item.lParam == 8 ? 1 : 0;
      }
    }
    return 0;
  };
  TVITEM it{};
  it.mask = TVIF_CHILDREN;
  it.hItem = asked;
  // Reading the item makes the tree ask the parent, so the caller gets the answer 1 and not the
  // I_CHILDRENCALLBACK value that was stored.
  ASSERT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(it.cChildren, 1);
  EXPECT_GT(childQuestions, 0);

  // A click on the button of the promised folder fills and opens it.
  RECT r = Label(tree, folder);
  // The button stands in the indent column before the label. With no images in the tree, half an
  // indent left of the label falls on it.
  int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
  TVHITTESTINFO hit{{r.left - indent / 2 - 2, (r.top + r.bottom) / 2}, 0, nullptr};  // the image-less item's button
  hit.pt.x = r.left - indent / 2;
  ASSERT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), folder);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
  Click(tree, hit.pt.x, hit.pt.y);
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(Children(tree, folder), (std::vector<std::string>{"sub 1", "sub 2"}));
  EXPECT_NE(State(tree, folder, TVIS_EXPANDED), 0u);
  // The user collapses and opens again: told again, but filled only once.
  Click(tree, hit.pt.x, hit.pt.y);
  Click(tree, hit.pt.x, hit.pt.y);
  // Both clicks reach the handler with TVIS_EXPANDEDONCE set, so it inserts nothing more.
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(Children(tree, folder).size(), 2u);
}

TEST_F(TreeViewTest, SelectionIsAskedAndToldInAnsiOrWideForm) {
  for (LRESULT format : {LRESULT(NFR_ANSI), LRESULT(NFR_UNICODE)}) {
    // Must be set before Make, because a control asks its parent for the notification format while
    // it is being created.
    P().notifyFormat = format;
    HWND tree = Make(TVS_HASLINES | TVS_HASBUTTONS | TVS_SHOWSELALWAYS);
    Fill(tree);
    bool wide = format == NFR_UNICODE;
    UINT changing = wide ? TVN_SELCHANGINGW : TVN_SELCHANGINGA, changed = wide ? TVN_SELCHANGEDW : TVN_SELCHANGEDA;
    // Holds copies, since a notification record belongs to the sender and is valid just during the
    // call. The text pointers inside are not read later for the same reason.
    std::vector<NMTREEVIEW> seen;
    P().onNotify = [&](NMHDR* h) -> LRESULT {
      if (h->code == changing || h->code == changed) seen.push_back(*reinterpret_cast<NMTREEVIEW*>(h));
      return 0;
    };
    // Selecting a hidden item opens its branch.
    EXPECT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b)));
    EXPECT_EQ(Selected(tree), b);
    EXPECT_NE(State(tree, sh, TVIS_EXPANDED), 0u);
    EXPECT_EQ(State(tree, b, TVIS_SELECTED), UINT(TVIS_SELECTED));
    // The handler keeps selection codes alone, so the notifications for opening stocks and sh on
    // the way to b are not counted.
    ASSERT_EQ(seen.size(), 2u) << format;
    EXPECT_EQ(seen[0].hdr.code, changing);
    EXPECT_EQ(seen[1].hdr.code, changed);
    // A selection made by message carries TVC_UNKNOWN. The old item is null because nothing was
    // selected before.
    EXPECT_EQ(seen[1].action, static_cast<UINT>(TVC_UNKNOWN));
    EXPECT_EQ(seen[1].itemOld.hItem, nullptr);
    EXPECT_EQ(seen[1].itemNew.hItem, b);
    EXPECT_EQ(seen[1].itemNew.lParam, 4);

    // Refused: the caret stays.
    P().onNotify = [&](NMHDR* h) -> LRESULT { return h->code == changing; };
    // A nonzero answer to the "changing" notification stops the selection, and TVM_SELECTITEM
    // reports FALSE.
    EXPECT_FALSE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(futures)));
    EXPECT_EQ(Selected(tree), b);

    // Collapsing the branch around the caret moves it up.
    P().onNotify = nullptr;
    P().log.clear();
    EXPECT_TRUE(Expand(tree, sh, TVE_COLLAPSE));
    EXPECT_EQ(Selected(tree), sh);
    // No expansion codes appear here: selecting b had already opened sh for the first time, and a
    // later collapse by program is silent.
    EXPECT_EQ(P().Events(), (std::vector<int>{C(changing), C(changed)}));
    // The tree goes away before the next pass creates another one with the same id at the same
    // place.
    DestroyWindow(tree);
  }
}

TEST_F(TreeViewTest, DeletionTellsEveryItemAndMovesTheSelection) {
  HWND tree = Make(TVS_HASLINES);
  Fill(tree);
  // Selecting sh opens stocks and puts the caret inside the branch about to be deleted, so the
  // deletion has to find it a new place.
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(sh));
  std::vector<LPARAM> deleted;
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_DELETEITEM) {
      auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
      deleted.push_back(nm->itemOld.lParam);
      // The item can still be read while the parent hears of it.
      EXPECT_NE(Text(tree, nm->itemOld.hItem), "<bad>");
    }
    return 0;
  };
  EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(sh)));
  EXPECT_EQ(deleted, (std::vector<LPARAM>{3, 4, 2}));  // children first
  EXPECT_EQ(Selected(tree), sz);                        // the next sibling takes the caret
  // Six items less sh and its two children.
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(Text(tree, a), "<bad>");

  // A parent that deletes again, or inserts under, what is being deleted changes nothing.
  HTREEITEM gone = Insert(tree, "gone", TVI_ROOT, TVI_LAST, 7);
  HTREEITEM kid = Insert(tree, "kid", gone, TVI_LAST, 8);
  deleted.clear();
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_DELETEITEM) {
      deleted.push_back(reinterpret_cast<NMTREEVIEW*>(h)->itemOld.lParam);
      // Runs inside each of the two notifications. If the tree took these requests up, the
      // deletion would start again from within itself; it must skip items already on their way
      // out, and must refuse a new child for them.
      SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gone));
      SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(kid));
      EXPECT_EQ(Insert(tree, "late", gone), nullptr);
    }
    return 0;
  };
  EXPECT_TRUE(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(gone)));
  // Each item is told once, the child before its parent, in spite of the nested requests.
  EXPECT_EQ(deleted, (std::vector<LPARAM>{8, 7}));
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(Children(tree, TVI_ROOT).size(), 2u);
  // Replaces the handler that deletes gone and kid, whose handles are dead by now.
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_DELETEITEM) deleted.push_back(reinterpret_cast<NMTREEVIEW*>(h)->itemOld.lParam);
    return 0;
  };

  // Destroying the control deletes, and tells, what is left.
  deleted.clear();
  // Destroyed here, while the vector the handler writes to is still alive. The order is not part
  // of the expectation, hence the sort; what is left is stocks, sz and futures.
  DestroyWindow(tree);
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(deleted, (std::vector<LPARAM>{1, 5, 6}));
}

TEST_F(TreeViewTest, KeyboardMovesExpandsAndCollapses) {
  HWND tree = Make(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
  Fill(tree);
  SetFocus(tree);
  // Selected before the handler is installed, since a selection by message does not carry
  // TVC_BYKEYBOARD and would fail the check inside.
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(stocks));
  std::vector<UINT> actions;
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_SELCHANGED) {
      EXPECT_EQ(reinterpret_cast<NMTREEVIEW*>(h)->action, UINT(TVC_BYKEYBOARD));
    }
    if (h->code == TVN_ITEMEXPANDING) actions.push_back(reinterpret_cast<NMTREEVIEW*>(h)->action);
    return 0;
  };
  // A key and the item that should have the caret after it. The item is given as a pointer to the
  // fixture's handle.
  struct Step {
    UINT vk;
    HTREEITEM* want;
  };
  // The steps build on one another, so their order matters. VK_RIGHT opens a closed branch and
  // enters an open one; VK_LEFT closes an open branch, and from an item without children goes to
  // the parent. VK_UP and VK_DOWN follow the visible rows, so from b the next row is sz.
  const Step steps[] = {
      {VK_RIGHT, &stocks},   // opens
      {VK_RIGHT, &sh},       // into the first child
      {VK_RIGHT, &sh},       // opens 上海
      {VK_DOWN, &a},
      {VK_DOWN, &b},
      {VK_DOWN, &sz},
      {VK_UP, &b},
      {VK_LEFT, &sh},        // to the parent
      {VK_LEFT, &sh},        // closes
      {VK_END, &futures},
      {VK_HOME, &stocks},
      {VK_BACK, &stocks},    // no parent above a top-level item
      {VK_SUBTRACT, &stocks},
      {VK_DOWN, &futures},   // the branch is closed now
      {VK_UP, &stocks},
      {VK_MULTIPLY, &stocks},  // opens the whole branch
      {VK_END, &futures},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    Key(steps[i].vk);
    EXPECT_EQ(Selected(tree), *steps[i].want) << "step " << i;
  }
  // The user's expansions are told every time, even after the first.
  EXPECT_EQ(actions, (std::vector<UINT>{TVE_EXPAND, TVE_EXPAND, TVE_COLLAPSE, TVE_COLLAPSE, TVE_EXPAND, TVE_EXPAND}));
  EXPECT_NE(State(tree, sh, TVIS_EXPANDED), 0u);
  // Each key was offered to the parent first.
  int keys = 0;
  // Fill emptied the log, so the count covers the 17 keys of the table.
  for (int c : P().Codes()) keys += c == C(TVN_KEYDOWN);
  EXPECT_EQ(keys, static_cast<int>(std::size(steps)));
}

TEST_F(TreeViewTest, TypingFindsItemsByTheirFirstCharacters) {
  // Created before the typing starts, so the pauses between searches come from Advance and not
  // from how fast the test runs.
  QScopedFakeClock clock;
  HWND tree = Make(TVS_HASLINES);
  HTREEITEM apple = Insert(tree, "Apple");
  HTREEITEM banana = Insert(tree, "banana");
  HTREEITEM blue = Insert(tree, "Blueberry");
  HTREEITEM boat = Insert(tree, "boat");
  HTREEITEM china = Insert(tree, "\xD6\xD0\xB9\xFA");  // 中国
  SetFocus(tree);
  auto type = [&](const char* keys) {
    // The cast to BYTE keeps bytes such as 0xD6 from being sign-extended into wParam where char is
    // signed.
    for (const char* k = keys; *k; ++k) SendMessage(tree, WM_CHAR, static_cast<BYTE>(*k), 0);
    PumpUntilIdle();
  };
  type("b");
  EXPECT_EQ(Selected(tree), banana);
  type("l");
  EXPECT_EQ(Selected(tree), blue);  // "bl"
  char buf[16];
  // The answer is the length without the terminator, and the buffer receives the characters
  // gathered so far.
  EXPECT_EQ(SendMessage(tree, TVM_GETISEARCHSTRING, 0, reinterpret_cast<LPARAM>(buf)), 2);
  EXPECT_STREQ(buf, "bl");

  clock.Advance(2000);  // a pause starts a new search
  type("a");
  // Apple stands above the caret, so the search has to wrap round the end of the list to reach it.
  EXPECT_EQ(Selected(tree), apple);
  clock.Advance(2000);
  type("b");
  type("b");
  // No label starts with "bb". The repeated letter is taken as a request for the next item with
  // "b", which leads from banana to Blueberry and then to boat.
  EXPECT_EQ(Selected(tree), blue);  // the same letter again steps on
  type("b");
  EXPECT_EQ(Selected(tree), boat);
  clock.Advance(2000);
  // The tree has to hold the first byte until the second arrives, as neither is a character alone.
  type("\xD6\xD0");  // a double-byte character, typed as its two bytes
  EXPECT_EQ(Selected(tree), china);
  clock.Advance(2000);
  type("z");  // nothing starts with it: the caret stays
  EXPECT_EQ(Selected(tree), china);
}

TEST_F(TreeViewTest, MouseClicksSelectToggleAndCheck) {
  HWND tree = Make(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
  Fill(tree);
  // The state image index sits in bits 12 to 15 of the state: 1 gives 0x1000 for an empty box and
  // 2 gives 0x2000 for a checked one.
  EXPECT_EQ(State(tree, stocks, TVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(1)));  // unchecked box
  // Null is also the starting value, so the check below would pass without any click. The event
  // list after it proves that NM_CLICK did come.
  HTREEITEM before = nullptr;
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    if (h->code == NM_CLICK) before = Selected(tree);
    if (h->code == TVN_SELCHANGED) {
      EXPECT_EQ(reinterpret_cast<NMTREEVIEW*>(h)->action, UINT(TVC_BYMOUSE));
    }
    return 0;
  };
  ClickItem(tree, futures);
  EXPECT_EQ(Selected(tree), futures);
  EXPECT_EQ(before, nullptr);  // the click is told before the selection moves
  EXPECT_EQ(P().Events(), (std::vector<int>{C(NM_CLICK), C(TVN_SELCHANGING), C(TVN_SELCHANGED)}));

  // The check box before the label toggles the state image.
  RECT r = Label(tree, stocks);
  // With no images in the tree, the box stands directly before the label, and 8 pixels to the left
  // falls inside it.
  TVHITTESTINFO hit{{r.left - 8, (r.top + r.bottom) / 2}, 0, nullptr};
  SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMSTATEICON));
  Click(tree, hit.pt.x, hit.pt.y);
  EXPECT_EQ(State(tree, stocks, TVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(2)));
  // A click on the box changes the box and leaves the caret where it was, which is why the space
  // key below acts on futures.
  EXPECT_EQ(Selected(tree), futures);
  SetFocus(tree);
  Key(VK_SPACE);  // space toggles the selected item's box
  EXPECT_EQ(State(tree, futures, TVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(2)));

  // A double click on a label opens the branch.
  P().log.clear();
  r = Label(tree, stocks);
  POINT s = Screen(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // Both clicks are injected at the same screen point with no pumping in between, so the second
  // press counts as a double click.
  InjectMouse(s.x, s.y, WM_LBUTTONDOWN);
  InjectMouse(s.x, s.y, WM_LBUTTONUP);
  InjectMouse(s.x, s.y, WM_LBUTTONDOWN);
  InjectMouse(s.x, s.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_NE(State(tree, stocks, TVIS_EXPANDED), 0u);
  auto ev = P().Events();
  // Searched for and not compared as a whole list, because clicks, the selection and the expansion
  // are told in the same stretch.
  EXPECT_NE(std::find(ev.begin(), ev.end(), C(NM_DBLCLK)), ev.end());

  // A right click is told; unanswered, it becomes a context menu for the parent.
  P().log.clear();
  // sh has a rectangle to click because the double click has just opened its parent.
  r = Label(tree, sh);
  Down(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2, WM_RBUTTONDOWN);
  Up(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2, WM_RBUTTONUP);
  // The exact list also shows that a right click leaves the selection alone, as no selection code
  // is in it.
  EXPECT_EQ(P().Events(), (std::vector<int>{C(NM_RCLICK)}));
  EXPECT_EQ(P().Of(WM_CONTEXTMENU).size(), 1u);
  P().log.clear();
  // A nonzero answer to NM_RCLICK says the parent has dealt with the click, and then no
  // WM_CONTEXTMENU follows.
  P().onNotify = [](NMHDR* h) -> LRESULT { return h->code == NM_RCLICK; };
  Down(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2, WM_RBUTTONDOWN);
  Up(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2, WM_RBUTTONUP);
  EXPECT_TRUE(P().Of(WM_CONTEXTMENU).empty());
}

TEST_F(TreeViewTest, LabelEditingAsksAndKeepsOnlyWhatTheParentAccepts) {
  HWND tree = Make(TVS_HASLINES | TVS_EDITLABELS);
  Fill(tree);
  // Differs from "<cancelled>", so a missing TVN_ENDLABELEDIT cannot pass for a cancelled edit.
  std::string ended = "<none>";
  // Captured by reference, so the test changes the parent's answers without installing a new
  // handler.
  bool accept = true, refuseBegin = false;
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    // The two answers have opposite senses. Nonzero here refuses the edit, while nonzero for
    // TVN_ENDLABELEDIT accepts the new text.
    if (h->code == TVN_BEGINLABELEDIT) return refuseBegin;
    if (h->code == TVN_ENDLABELEDIT) {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      // A null text is how the tree says that the edit was cancelled.
      ended = di->item.pszText ? di->item.pszText : "<cancelled>";
      return accept;
    }
    return 0;
  };
  auto edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(futures)));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0)), edit);
  EXPECT_EQ(GetFocus(), edit);
  SetWindowText(edit, "\xCD\xE2\xBB\xE3");  // 外汇
  // The key goes to the window with the focus, which is the edit control. Return ends the edit,
  // destroys that window and gives the focus back to the tree.
  Key(VK_RETURN);
  EXPECT_EQ(ended, "\xCD\xE2\xBB\xE3");
  EXPECT_EQ(Text(tree, futures), "\xCD\xE2\xBB\xE3");
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(GetFocus(), tree);

  // Escape cancels: the parent sees no text and the label stays.
  edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(stocks)));
  ASSERT_NE(edit, nullptr);
  SetWindowText(edit, "gone");
  Key(VK_ESCAPE);
  EXPECT_EQ(ended, "<cancelled>");
  // The handler still accepts at this point, so the label stays because of the cancellation and
  // not because of a refusal.
  EXPECT_EQ(Text(tree, stocks), "\xB9\xC9\xC6\xB1");

  // The parent rejects the new text, or refuses the edit altogether.
  accept = false;
  edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(stocks)));
  SetWindowText(edit, "rejected");
  // FALSE means end and keep the text, so "rejected" is offered to the parent, who turns it down.
  // The answer is TRUE all the same, because it tells that the edit ended.
  EXPECT_TRUE(SendMessage(tree, TVM_ENDEDITLABELNOW, FALSE, 0));
  EXPECT_EQ(ended, "rejected");
  EXPECT_EQ(Text(tree, stocks), "\xB9\xC9\xC6\xB1");
  refuseBegin = true;
  EXPECT_EQ(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(stocks)), 0);

  // Deleting the item under edit ends the edit without a crash.
  refuseBegin = false;
  edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(futures)));
  ASSERT_NE(edit, nullptr);
  SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(futures));
  EXPECT_FALSE(IsWindow(edit));
}

TEST_F(TreeViewTest, RectanglesHitTestHeightsAndColours) {
  // The tree is 100 pixels high, which the hit-test points and the count of visible rows below
  // depend on.
  HWND tree = Make(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 220, 100);
  Fill(tree);
  int h = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(h, 0);
  RECT r = Label(tree, futures);
  EXPECT_EQ(r.top, h);  // the second row while 股票 is closed
  EXPECT_EQ(r.bottom - r.top, h);
  RECT hidden{};
  // The handle is packed as in Label, but here the answer itself is under test, and Label does not
  // pass it on.
  memcpy(&hidden, &a, sizeof a);
  EXPECT_FALSE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&hidden)));  // inside a closed branch

  struct Case {
    POINT pt;
    UINT flags;
    HTREEITEM* item;
  };
  HTREEITEM none = nullptr;
  // The first three points lie in the row of futures: on the label, to its right and in the
  // indent. The others miss: (10, 90) is inside the window under both rows, (10, 200) is below its
  // 100 pixels, and x = -5 is left of it.
  const Case cases[] = {
      {{(r.left + r.right) / 2, r.top + 2}, TVHT_ONITEMLABEL, &futures},
      {{r.right + 10, r.top + 2}, TVHT_ONITEMRIGHT, &futures},
      {{2, r.top + 2}, TVHT_ONITEMINDENT, &futures},
      {{10, 90}, TVHT_NOWHERE, &none},
      {{10, 200}, TVHT_BELOW, &none},
      {{-5, 10}, TVHT_TOLEFT, &none},
  };
  for (const Case& c : cases) {
    TVHITTESTINFO hit{c.pt, 0, nullptr};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), *c.item)
        << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(hit.flags, c.flags) << c.pt.x << "," << c.pt.y;
  }

  // Heights are kept even; -1 goes back to the font's height.
  EXPECT_EQ(SendMessage(tree, TVM_SETITEMHEIGHT, 25, 0), h);
  EXPECT_EQ(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0), 24);
  SendMessage(tree, TVM_SETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0), h);
  // Integer division drops a row that fits in part. With a height of 18, for example, 100 / 18
  // counts 5 rows.
  EXPECT_EQ(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0), 100 / h);  // rows that fit whole

  // Colours: -1 until set, then the previous one.
  EXPECT_EQ(SendMessage(tree, TVM_GETBKCOLOR, 0, 0), -1);
  EXPECT_EQ(SendMessage(tree, TVM_SETBKCOLOR, 0, RGB(0, 0, 64)), -1);
  EXPECT_EQ(SendMessage(tree, TVM_SETBKCOLOR, 0, RGB(0, 0, 80)), static_cast<LRESULT>(RGB(0, 0, 64)));
  EXPECT_EQ(SendMessage(tree, TVM_SETTEXTCOLOR, 0, RGB(255, 255, 0)), -1);
  PumpUntilIdle();
  // The point is below both rows and right of the labels, so it shows plain background, in the
  // colour set last.
  EXPECT_EQ(Pixel(tree, 200, 95), RGB(0, 0, 80));
}

TEST_F(TreeViewTest, ImagesStandBeforeTheLabelAndAnswerHitTests) {
  HWND tree = Make(TVS_HASLINES);
  HTREEITEM item = Insert(tree, "item");
  // Height and label position without images, kept to show how far the image list moves them.
  int h0 = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
  RECT before = Label(tree, item);
  // Two 20-pixel images: red for the item, blue when it is selected.
  HIMAGELIST list = ImageList_Create(20, 20, ILC_COLOR32, 2, 0);
  HDC screen = GetDC(nullptr);
  // The order fixes the indexes used below: red becomes image 0 and blue image 1.
  for (COLORREF c : {RGB(255, 0, 0), RGB(0, 0, 255)}) {
    HBITMAP bmp = CreateCompatibleBitmap(screen, 20, 20);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 20, 20};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &all, b);
    DeleteObject(b);
    // The bitmap has to leave the device context before it goes to ImageList_Add. The list takes a
    // copy, so the bitmap can be deleted straight after.
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_Add(list, bmp, nullptr);
    DeleteObject(bmp);
  }
  ReleaseDC(nullptr, screen);
  // The answer is the previous image list, of which there was none.
  EXPECT_EQ(SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list)), 0);
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessage(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)), list);
  TVITEM it{};
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it.hItem = item;
  it.iImage = 0;
  it.iSelectedImage = 1;
  SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_GE(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0), std::max(h0, 20));  // rows grow to the images
  RECT label = Label(tree, item);
  EXPECT_GE(label.left, before.left + 20);
  PumpUntilIdle();
  int y = (label.top + label.bottom) / 2;
  // The 20-pixel image ends near the label, so 10 pixels to the left is well inside it.
  EXPECT_EQ(Pixel(tree, label.left - 10, y), RGB(255, 0, 0));
  TVHITTESTINFO hit{{label.left - 10, y}, 0, nullptr};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), item);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMICON));
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  PumpUntilIdle();
  COLORREF sel = Pixel(tree, label.left - 10, y);
  // The limits are loose, so the selected image may be drawn in a shade other than pure blue,
  // though not in red.
  EXPECT_EQ(GetBValue(sel) > 100 && GetRValue(sel) < 100, true);  // the selected image
  // The list belongs to the test and not to the tree. It is freed after the tree that draws from
  // it is gone.
  DestroyWindow(tree);
  ImageList_Destroy(list);
}

TEST_F(TreeViewTest, KeysAndTheScrollBarKeepTheCaretInView) {
  HWND tree = Make(TVS_HASLINES | WS_VSCROLL, 200, 100);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 30; ++i) items.push_back(Insert(tree, ("row " + std::to_string(i)).c_str()));
  PumpUntilIdle();
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(tree, SB_VERT, &si);
  // Scrolling counts rows and not pixels: 30 rows are numbered 0 to 29, and the page is the number
  // of rows that fit whole.
  EXPECT_EQ(si.nMax, 29);
  int page = static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
  EXPECT_EQ(static_cast<int>(si.nPage), page);

  SetFocus(tree);
  Key(VK_END);
  EXPECT_EQ(Selected(tree), items[29]);
  // The last row sits at the bottom of a full page. With 5 rows to a page, for example, the first
  // visible one is 30 - 5 = 25.
  EXPECT_EQ(Next(tree, nullptr, TVGN_FIRSTVISIBLE), items[30 - page]);
  EXPECT_EQ(GetScrollPos(tree, SB_VERT), 30 - page);
  Key(VK_HOME);
  EXPECT_EQ(Next(tree, nullptr, TVGN_FIRSTVISIBLE), items[0]);
  SendMessage(tree, WM_VSCROLL, SB_PAGEDOWN, 0);
  // A page down moves one row less than a page, so the old last row becomes the new first one.
  EXPECT_EQ(Next(tree, nullptr, TVGN_FIRSTVISIBLE), items[page - 1]);
  EXPECT_EQ(Selected(tree), items[0]);  // scrolling leaves the caret alone
  SendMessage(tree, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Next(tree, nullptr, TVGN_FIRSTVISIBLE), items[30 - page]);
  EXPECT_EQ(Next(tree, nullptr, TVGN_LASTVISIBLE), items[29]);
  EXPECT_TRUE(SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[3])));
  // Row 3 is above the view, so the tree scrolls up just far enough to make it the first row.
  EXPECT_EQ(Next(tree, nullptr, TVGN_FIRSTVISIBLE), items[3]);
  // A rectangle of a scrolled-out item is still given, above the client area.
  RECT r = Label(tree, items[0]);
  EXPECT_LT(r.top, 0);
}

TEST_F(TreeViewTest, CallbacksAndCustomDrawReachTheParent) {
  HWND tree = Make(TVS_HASLINES | TVS_INFOTIP);
  TVINSERTSTRUCT ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  // The tree stores no label for this item and asks the parent with TVN_GETDISPINFO when it needs
  // one, so "item 42" is built from the data in the request.
  ins.item.pszText = LPSTR_TEXTCALLBACK;
  ins.item.lParam = 42;
  auto item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
  Insert(tree, "plain", TVI_ROOT, TVI_LAST, 43);
  std::vector<DWORD_PTR> drawn;
  std::vector<std::pair<HTREEITEM, LPARAM>> tips;
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_GETDISPINFO) {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      if (di->item.mask & TVIF_TEXT) snprintf(di->item.pszText, di->item.cchTextMax, "item %d", int(di->item.lParam));
    }
    if (h->code == NM_CUSTOMDRAW) {
      auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(h);
      // The tree reports single items just when this answer is given at the start of the paint.
      // Without it the CDDS_ITEMPREPAINT branch would not run.
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        drawn.push_back(cd->nmcd.dwItemSpec);
        EXPECT_EQ(cd->iLevel, 0);
        // The tree reads the colour back from the record after the handler returns, and the 0
        // returned below lets it draw the item itself.
        cd->clrText = RGB(255, 0, 0);
      }
    }
    if (h->code == TVN_GETINFOTIP) {
      auto* tip = reinterpret_cast<NMTVGETINFOTIP*>(h);
      tips.push_back({tip->hItem, tip->lParam});
      snprintf(tip->pszText, tip->cchTextMax, "tip");
    }
    return 0;
  };
  EXPECT_EQ(Text(tree, item), "item 42");
  InvalidateRect(tree, nullptr, TRUE);
  PumpUntilIdle();
  // One paint of two rows. Nothing was pumped between the insertions and this point, so no earlier
  // draw is in the vector.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], reinterpret_cast<DWORD_PTR>(item));

  // The label's text came out in the custom colour.
  RECT r = Label(tree, item);
  bool red = false;
  // One pixel of pure red is enough, so the check does not depend on the font or on where the
  // glyphs fall.
  for (int x = r.left; x < r.right; ++x)
    for (int y = r.top; y < r.bottom; ++y) red |= Pixel(tree, x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(red);

  // Resting the mouse on an item asks for its info tip.
  QScopedFakeClock clock;
  r = Label(tree, item);
  POINT s = Screen(tree, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  InjectMouse(s.x, s.y, WM_MOUSEMOVE);
  PumpUntilIdle();
  // Moves the clock past the hover delay, and the pump after it lets the timer fire.
  clock.Advance(2000);
  PumpUntilIdle();
  ASSERT_FALSE(tips.empty());
  // The tree may ask more than once, so the last request is the one compared.
  EXPECT_EQ(tips.back().first, item);
  EXPECT_EQ(tips.back().second, 42);
}

TEST_F(TreeViewTest, PictureOfAnExpandedTree) {
  HWND tree = Make(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_TRACKSELECT, 200, 230);
  Fill(tree);
  Expand(tree, stocks, TVE_EXPAND);
  Expand(tree, sh, TVE_EXPAND);
  // The promise of children gives this item a button although nothing is inserted under it.
  Insert(tree, "\xCF\xE3\xB8\xDB", TVI_ROOT, TVI_LAST, 0, 1);  // 香港, children to come
  TVITEM bold{};
  bold.mask = TVIF_STATE;
  bold.hItem = futures;
  // The state mask limits the change to the bold bit, so the other state bits stay as they are.
  bold.state = bold.stateMask = TVIS_BOLD;
  SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&bold));
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
  // Filling the second tree overwrites a and sh, and the pixel checks at the end need the handles
  // of the first.
  HTREEITEM treeA = a, treeSh = sh;
  // Starts at x = 215, clear of the first tree, which ends at 10 + 200 = 210.
  HWND checks = Child(WC_TREEVIEW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES, 215, 10, 130,
                      230, top, kId + 1, "", WS_EX_CLIENTEDGE);
  Fill(checks);
  Expand(checks, stocks, TVE_EXPAND);
  TVITEM check{};
  check.mask = TVIF_STATE;
  // After the second Fill this is the sh of the tree with check boxes.
  check.hItem = sh;
  check.state = INDEXTOSTATEIMAGEMASK(2);
  check.stateMask = TVIS_STATEIMAGEMASK;
  SendMessage(checks, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&check));
  // Takes the focus away from the first tree, which its selection has to be without for the colour
  // check below.
  SetFocus(checks);
  PumpUntilIdle();
  ASSERT_TRUE(QSaveWindowImage(top, OutputPath("tree.png").c_str()));

  // The selection shows without focus (TVS_SHOWSELALWAYS) in the face colour.
  RECT r = Label(tree, treeA);
  // One pixel inside the corner of the label shows the selection's background and misses the text.
  EXPECT_EQ(Pixel(tree, r.left + 1, r.top + 1), GetSysColor(COLOR_3DFACE));
  // The open branch's button shows a minus: a bar across, none up and down.
  RECT s = Label(tree, treeSh);
  int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
  int h = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
  // The middle of the button: half an indent left of the label and half a row down.
  int cx = s.left - indent / 2, cy = s.top + h / 2;
  EXPECT_EQ(Pixel(tree, cx - 2, cy), GetSysColor(COLOR_WINDOWTEXT));
  // Two pixels above the middle a plus would have its upright stroke, so window colour here means
  // a minus.
  EXPECT_EQ(Pixel(tree, cx, cy - 2), GetSysColor(COLOR_WINDOW));
}

}  // namespace
