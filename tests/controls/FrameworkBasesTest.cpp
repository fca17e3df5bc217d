// The small framework bases: the folder tree and the browse-folder dialog over a home folder
// of the test's own, the popup menu's ids and tracking window, the tray icon object.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ControlsTestUtil.h"
#include "ModalScript.h"
#include "controls/dialogs/BrowseFolderDialog.h"
#include "controls/bars/QevMenu.h"
#include "controls/periphery/QevSystemTray.h"
#include "controls/res/BrowseFolderIds.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class FrameworkBasesTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAll(); }
};

// A home folder: a and b (a holding x), a hidden folder and a file.
std::string MakeHome() {
  std::string home = TestHome() + "/home";
  // Parents come before children, as mkdir makes one level at a time: the empty entry is the home
  // folder itself, and /a precedes /a/x. A second call finds the folders there and changes
  // nothing.
  for (const char* d : {"", "/b", "/a", "/a/x", "/.hidden"}) mkdir((home + d).c_str(), 0755);
  WriteFile(home + "/f.txt", "file");
  // Must be set before a dialog is created, because the tree takes its first root from the home
  // folder.
  setenv("HOME", home.c_str(), 1);
  return home;
}

std::vector<CString> ChildTexts(CTreeCtrl& tree, HTREEITEM parent) {
  std::vector<CString> texts;
  for (HTREEITEM h = tree.GetChildItem(parent); h; h = tree.GetNextSiblingItem(h)) texts.push_back(tree.GetItemText(h));
  return texts;
}

// The root is a special handle whose first item comes from GetRootItem; below it the search goes
// through direct children only, and gives null when no text matches.
HTREEITEM ChildNamed(CTreeCtrl& tree, HTREEITEM parent, const char* text) {
  for (HTREEITEM h = parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent); h;
       h = tree.GetNextSiblingItem(h))
    if (tree.GetItemText(h) == text) return h;
  return nullptr;
}

// Reads the child count the item claims, which decides whether it can be opened. The claim can be
// 1 before a single child has been inserted.
int Announced(CTreeCtrl& tree, HTREEITEM h) {
  TVITEM item{};
  item.mask = TVIF_CHILDREN;
  item.hItem = h;
  tree.GetItem(&item);
  return item.cChildren;
}

const char* const kHome = "\xD6\xF7\xCE\xC4\xBC\xFE\xBC\xD0";  // 主文件夹
const char* const kComputer = "\xBC\xC6\xCB\xE3\xBB\xFA";     // 计算机

TEST_F(FrameworkBasesTest, FolderTreeFillsEachBranchOnceAndGivesPaths) {
  std::string home = MakeHome();
  CBrowseFolderDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_BROWSE_FOLDER));
  PumpUntilIdle();
  CShellFolderTree& tree = dlg.m_tree;
  // The second root is named after the installation folder, whose last part is random in each run,
  // so the expected text is taken from the path.
  CString appName = std::filesystem::path(TestHome()).filename().string().c_str();
  EXPECT_EQ(ChildTexts(tree, TVI_ROOT), (std::vector<CString>{kHome, appName, kComputer}));

  // The first root item is open and selected: its folders by name, without hidden ones or files.
  HTREEITEM hHome = tree.GetRootItem();
  EXPECT_EQ(tree.GetSelectedItem(), hHome);
  EXPECT_EQ(ChildTexts(tree, hHome), (std::vector<CString>{"a", "b"}));
  // The edit's text is mapped to a path of the host before it is compared, as the dialog may show
  // it in another form.
  EXPECT_EQ(CString(QMapPath(ItemText(dlg.m_hWnd, IDC_BROWSE_PATH)).c_str()), CString(home.c_str()));
  HTREEITEM hA = ChildNamed(tree, hHome, "a");
  // Folder a has not been opened yet but holds x, so it must announce a child; b is empty and must
  // announce none.
  EXPECT_EQ(Announced(tree, hA), 1);
  EXPECT_EQ(Announced(tree, ChildNamed(tree, hHome, "b")), 0);

  // Opened, closed and opened again: filled once.
  for (UINT code : {TVE_EXPAND, TVE_COLLAPSE, TVE_EXPAND}) tree.Expand(hA, code);
  // Had each opening inserted the children again, x would be listed twice.
  EXPECT_EQ(ChildTexts(tree, hA), (std::vector<CString>{"x"}));
  tree.SelectItem(ChildNamed(tree, hA, "x"));
  EXPECT_EQ(QMapPath(ItemText(dlg.m_hWnd, IDC_BROWSE_PATH)), home + "/a/x");

  // The computer has no path (the edit keeps the last one) and holds the root.
  HTREEITEM hComputer = ChildNamed(tree, TVI_ROOT, kComputer);
  tree.SelectItem(hComputer);
  EXPECT_EQ(QMapPath(ItemText(dlg.m_hWnd, IDC_BROWSE_PATH)), home + "/a/x");
  tree.Expand(hComputer, TVE_EXPAND);
  EXPECT_EQ(ChildTexts(tree, hComputer), (std::vector<CString>{"/"}));
  tree.SelectItem(tree.GetChildItem(hComputer));
  EXPECT_EQ(QMapPath(ItemText(dlg.m_hWnd, IDC_BROWSE_PATH)), "/");
  dlg.ShowWindow(SW_SHOW);
  PumpUntilIdle();
  QSaveWindowImage(dlg.m_hWnd, OutputPath("controls-browse-folder.png").c_str());
  dlg.DestroyWindow();
}

TEST_F(FrameworkBasesTest, BrowseDialogReturnsTheTypedText) {
  MakeHome();
  struct Case {
    const char* name;
    int button;
    int result;
    const char* folder;
  } cases[] = {
      {"OK takes the edit's text", IDOK, IDOK, "\\data\\\xD0\xD0\xC7\xE9"},  // 行情
      {"Cancel leaves the string", IDCANCEL, IDCANCEL, "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CString result = "unchanged";
    // The script types the same text in both cases, so the cancelled one proves that typed text is
    // dropped and the caller's string is left alone.
    ModalScript owner({[&](HWND d) {
      SetDlgItemText(d, IDC_BROWSE_PATH, "\\data\\\xD0\xD0\xC7\xE9");
      ClickButton(d, IDC_BROWSE_NEWFOLDER);  // does nothing
      ClickButton(d, c.button);
    }});
    CBrowseFolderDialog dlg(CWnd::FromHandle(owner.hwnd()), &result);
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(result, CString(c.folder));
  }
}

TEST_F(FrameworkBasesTest, PopupMenuIdsAndTrackingWindow) {
  CQevMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // An id of -1 reads back as 0 below, since GetMenuItemID itself answers -1 for items such as
  // submenus. The item inserted next at position 0 pushes this one to position 1.
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(-1), "minus one"));
  EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 7, "seven"));
  EXPECT_EQ(GetMenuItemID(menu.m_hMenu, 0), 7u);
  EXPECT_EQ(GetMenuItemID(menu.m_hMenu, 1), 0u);
  CString text;
  menu.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, "minus one");

  // While the menu is up the owner and the menu are the thread's tracking window and menu.
  HWND owner = MakeParent();
  HWND seenWindow = nullptr;
  HMENU seenMenu = nullptr;
  Log().watch = WM_INITMENUPOPUP;
  // Tracking is modal, so the values have to be caught from inside, as the menu opens. EndMenu
  // then lets TrackPopupMenu return; without it the test would wait for a choice.
  Log().onWatch = [&](UINT, WPARAM, LPARAM) -> LRESULT {
    seenWindow = CQevMenu::GetTrackingWindow();
    seenMenu = CQevMenu::GetTrackingMenu();
    EndMenu();
    return 0;
  };
  menu.TrackPopupMenu(TPM_LEFTALIGN, 200, 200, CWnd::FromHandle(owner));
  // The callback refers to locals of this test, so it is taken out before they go.
  Log().watch = 0;
  Log().onWatch = nullptr;
  EXPECT_EQ(seenWindow, owner);
  EXPECT_EQ(seenMenu, menu.m_hMenu);
  EXPECT_EQ(CQevMenu::GetTrackingWindow(), nullptr);
  EXPECT_EQ(CQevMenu::GetTrackingMenu(), nullptr);
}

TEST_F(FrameworkBasesTest, TrayIconObject) {
  CHostWnd main;
  ASSERT_TRUE(main.Make());
  // Minimised from the start, so that a restored window can be told by IsIconic.
  main.ShowWindow(SW_MINIMIZE);
  PumpUntilIdle();
  CQevSystemTray tray;
  ASSERT_TRUE(tray.CreateEx(0, AfxRegisterWndClass(0), "tray", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
  tray.m_pBringForward = &main;
  tray.m_nid.cbSize = sizeof tray.m_nid;
  tray.m_nid.hWnd = tray.m_hWnd;
  tray.m_nid.uID = 5;
  tray.m_nid.uCallbackMessage = WM_USER + 77;
  tray.m_nid.uFlags = NIF_MESSAGE | NIF_ICON;
  HICON first = LoadIcon(nullptr, IDI_APPLICATION), second = LoadIcon(nullptr, IDI_QUESTION);
  tray.m_nid.hIcon = first;

  // Not added: no effect.
  EXPECT_FALSE(tray.SetIcon(second));
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &tray.m_nid));
  // The icon was added directly through the shell, so the object has to be told; SetIcon goes by
  // this flag and refused before it was set.
  tray.m_bIconAdded = TRUE;
  EXPECT_TRUE(tray.SetIcon(second));
  ASSERT_EQ(QTrayIcons().size(), 1u);
  EXPECT_EQ(QTrayIcons()[0].icon, second);

  // Notices through the callback message: another icon's are ignored.
  struct Case {
    UINT id;
    UINT mouse;
    LRESULT answer;
    bool restored;
  } cases[] = {
      {6, WM_LBUTTONDBLCLK, 0, false},
      {5, WM_MOUSEMOVE, 1, false},
      {5, WM_LBUTTONDBLCLK, 1, true},
  };
  for (const Case& c : cases) {
    // Joins id and message into one number: id 6 with a double click, 515, is traced as 60515.
    SCOPED_TRACE(c.id * 10000 + c.mouse);
    EXPECT_EQ(tray.SendMessage(WM_USER + 77, c.id, c.mouse), c.answer);
    PumpUntilIdle();
    EXPECT_EQ(!main.IsIconic(), c.restored);
  }
  // The shell's entry names the tray window, so it is removed while that window still exists.
  Shell_NotifyIcon(NIM_DELETE, &tray.m_nid);
  tray.DestroyWindow();
  // The program's own object starts without an icon.
  EXPECT_EQ(&GetQevSystemTray(), &GetQevSystemTray());
  EXPECT_FALSE(GetQevSystemTray().SetIcon(first));
  EXPECT_EQ(GetQevSystemTray().m_nid.cbSize, 0u);
}

}  // namespace
