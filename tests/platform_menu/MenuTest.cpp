// Menus of the framework: menus loaded from a module's resources, CMenu's handle maps and
// item functions, command updates of a frame's pop-ups, pop-ups run by keys, owner-drawn
// items drawn by their CMenu, and dialogs whose template names a menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "res/ids.h"

namespace {

// The buffer starts as "?", so a call that writes nothing gives a text that no test here expects.
// The address of this function also tells the LoadMenu test which module it runs in.
std::string Text(HMENU menu, UINT item, UINT flags) {
  char text[128] = "?";
  GetMenuString(menu, item, text, sizeof text, flags);
  return text;
}

// Asks for the top window afresh each time, because destroying one window can take others with it.
// A window that refuses to go ends the loop, which would otherwise get the same one back forever.
void DestroyAllWindows() {
  while (HWND top = GetTopWindow(nullptr))
    if (!DestroyWindow(top)) break;
  PumpUntilIdle(1000);
}

// ---- LoadMenu ----

TEST(LoadMenu, FindsTheModulesMenuByIdAndByName) {
  HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(IDM_MAIN));
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(Text(bar, 0, MF_BYPOSITION), "\xCE\xC4\xBC\xFE(&F)");  // 文件(&F)
  // An entry that opens a pop-up would answer UINT(-1) here, so this also shows that the third
  // entry of the bar is a plain command.
  EXPECT_EQ(GetMenuItemID(bar, 2), UINT(ID_HELP_ABOUT));
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(Text(file, ID_TEST_FILE_OPEN, MF_BYCOMMAND), "\xB4\xF2\xBF\xAA(&O)...\tCtrl+O");  // 打开(&O)...\tCtrl+O
  EXPECT_TRUE(GetMenuState(file, ID_TEST_FILE_SAVE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 3), 1), UINT(ID_RECENT_2));
  // A search by command goes down into the sub-menus: the item sits in the bar's second pop-up,
  // yet the bar itself is asked.
  EXPECT_TRUE(GetMenuState(bar, ID_VIEW_SMALL, MF_BYCOMMAND) & MF_CHECKED);
  DestroyMenu(bar);

  // Names are found in any letter case, in the module the handle names.
  HMENU context = LoadMenu(QGetModuleInstance(reinterpret_cast<const void*>(&Text)), "context");
  ASSERT_TRUE(context);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(context, 0), 1), UINT(ID_VIEW_SMALL));
  DestroyMenu(context);

  // Cleared first, so that an error code left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(999)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(LoadMenu, TemplateCutShortGivesNoMenu) {
  // One item flagged as the last, whose text has lost its ending zero.
  static const unsigned char data[] = {0, 0, 0, 0, 0x80, 0, 1, 0, 'A', 0};
  // The entry gives the exact size of the array. That is the only bound the loader has, since no
  // zero ends the text inside it.
  static const QResourceEntry entries[] = {{4, nullptr, 777, nullptr, 0, sizeof data}};
  static const QResourceTable table{data, entries, 1};
  QRegisterResourceTable(&table);
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(777)), nullptr);
  // Taken out again so that later lookups in this process do not meet this table.
  QUnregisterResourceTable(&table);
}

// ---- CMenu objects ----

TEST(CMenuObjects, PermanentAndTemporaryObjects) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  HMENU h = menu;
  EXPECT_EQ(CMenu::FromHandlePermanent(h), &menu);
  EXPECT_EQ(CMenu::FromHandle(h), &menu);
  EXPECT_FALSE(menu.CreateMenu());  // one menu per object

  // A handle without an object gets one temporary object until idle time, which leaves the
  // menu alone when it goes.
  HMENU other = CreatePopupMenu();
  CMenu* temp = CMenu::FromHandle(other);
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->m_hMenu, other);
  EXPECT_EQ(CMenu::FromHandle(other), temp);
  EXPECT_EQ(CMenu::FromHandlePermanent(other), nullptr);
  // Frees the temporary objects, so temp must not be used from here on. The handle in other stays
  // valid.
  AfxUnlockTempMaps(TRUE);
  EXPECT_TRUE(IsMenu(other));
  EXPECT_EQ(CMenu::FromHandle(nullptr), nullptr);

  {
    // Attach hands over ownership and not just the handle: the end of this scope destroys the menu
    // together with the object.
    CMenu owner;
    EXPECT_TRUE(owner.Attach(other));
    EXPECT_EQ(CMenu::FromHandlePermanent(other), &owner);
  }
  EXPECT_FALSE(IsMenu(other));  // destroyed with its object
  EXPECT_EQ(CMenu::FromHandlePermanent(other), nullptr);

  // From here the test owns the menu and has to destroy it itself. The emptied object has nothing
  // left to destroy, so its DestroyMenu fails and does not touch the detached handle.
  HMENU kept = menu.Detach();
  EXPECT_EQ(menu.m_hMenu, nullptr);
  EXPECT_EQ(CMenu::FromHandlePermanent(kept), nullptr);
  EXPECT_TRUE(IsMenu(kept));
  EXPECT_FALSE(menu.DestroyMenu());
  DestroyMenu(kept);

  CMenu loaded;
  ASSERT_TRUE(loaded.LoadMenu(IDM_MAIN));
  // The pointer is good until the temporary objects are freed at the end of the test. The sub-menu
  // itself belongs to the loaded menu.
  CMenu* view = loaded.GetSubMenu(1);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->m_hMenu, GetSubMenu(loaded, 1));
  EXPECT_EQ(CMenu::FromHandlePermanent(*view), nullptr);  // a temporary one
  EXPECT_EQ(loaded.GetSubMenu(0)->GetMenuItemID(0), UINT(ID_TEST_FILE_OPEN));
  EXPECT_FALSE(loaded.LoadMenu("CONTEXT"));  // already holds a menu
  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(999));
  EXPECT_EQ(missing.m_hMenu, nullptr);
  // Frees the temporary objects of the sub-menus while the object that owns those menus is still
  // alive.
  AfxUnlockTempMaps(TRUE);
}

TEST(CMenuObjects, ItemFunctions) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  CMenu sub;
  ASSERT_TRUE(sub.CreatePopupMenu());
  EXPECT_TRUE(sub.AppendMenu(MF_STRING, 20, "Twenty"));
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, 1, "\xD2\xBB"));  // 一
  EXPECT_TRUE(menu.AppendMenu(MF_STRING, 3, "Three"));
  // Goes in before position 1, where item 3 stands, so the ids then run 1, 2, 3.
  EXPECT_TRUE(menu.InsertMenu(1, MF_BYPOSITION | MF_STRING, 2, "Two"));
  EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
  // Detach gives the sub-menu to its new parent. If sub kept the handle, both the parent and sub
  // would destroy the same menu.
  EXPECT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "Sub"));
  ASSERT_EQ(menu.GetMenuItemCount(), 5u);
  EXPECT_EQ(menu.GetMenuItemID(1), 2u);
  // The positions are now 0 to 2 for the ids 1 to 3, then the separator, then the sub-menu. A
  // separator has the id 0, and an entry that opens a sub-menu has no id and answers UINT(-1).
  EXPECT_EQ(menu.GetMenuItemID(3), 0u);
  EXPECT_EQ(menu.GetMenuItemID(4), UINT(-1));

  // Texts, in both forms; a double-byte text comes back whole.
  CString text;
  // The length counts bytes, so one double-byte character gives 2.
  EXPECT_EQ(menu.GetMenuString(1, text, MF_BYCOMMAND), 2);
  EXPECT_EQ(text, "\xD2\xBB");  // 一
  char buffer[4];
  // Four bytes hold three characters and the ending zero, so "Three" is cut to "Thr", and the
  // result is the length copied, not the full length.
  EXPECT_EQ(menu.GetMenuString(3, buffer, sizeof buffer, MF_BYCOMMAND), 3);
  EXPECT_STREQ(buffer, "Thr");
  EXPECT_EQ(menu.GetMenuString(20, text, MF_BYCOMMAND), 6);  // found in the sub-menu
  EXPECT_EQ(text, "Twenty");
  EXPECT_EQ(menu.GetMenuString(99, text, MF_BYCOMMAND), 0);
  EXPECT_TRUE(text.IsEmpty());

  // Check and enable answer the previous state.
  EXPECT_EQ(menu.CheckMenuItem(2, MF_CHECKED), UINT(MF_UNCHECKED));
  EXPECT_EQ(menu.CheckMenuItem(2, MF_UNCHECKED), UINT(MF_CHECKED));
  // UINT(-1) says there is no such item. Zero could not, because it is MF_UNCHECKED, a valid
  // previous state.
  EXPECT_EQ(menu.CheckMenuItem(99, MF_CHECKED), UINT(-1));
  EXPECT_EQ(menu.EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED), UINT(MF_ENABLED));
  // The same item as in the line above, named by its id 1 instead of its position 0, so the
  // previous state is the grey just set.
  EXPECT_EQ(menu.EnableMenuItem(1, MF_ENABLED), UINT(MF_GRAYED));
  // Checks item 3 and clears the rest of the range 1 to 3. Both ends and the chosen item are ids
  // here because of MF_BYCOMMAND.
  EXPECT_TRUE(menu.CheckMenuRadioItem(1, 3, 3, MF_BYCOMMAND));
  EXPECT_TRUE(menu.GetMenuState(3, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(1, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(menu.SetDefaultItem(2));
  EXPECT_EQ(menu.GetDefaultItem(0), 2u);

  MENUITEMINFO info{};
  info.cbSize = sizeof info;
  // The mask limits the change to the data and the text. The id and the default state set above
  // must survive it, which the reading below confirms.
  info.fMask = MIIM_DATA | MIIM_STRING;
  info.dwItemData = 42;
  info.dwTypeData = const_cast<LPSTR>("Second");
  // TRUE makes the 1 a position, which is the item with id 2. The reading below names the same
  // item by that id.
  EXPECT_TRUE(menu.SetMenuItemInfo(1, &info, TRUE));
  MENUITEMINFO got{};
  got.cbSize = sizeof got;
  got.fMask = MIIM_DATA | MIIM_ID | MIIM_STATE;
  EXPECT_TRUE(menu.GetMenuItemInfo(2, &got));
  EXPECT_EQ(got.dwItemData, 42u);
  EXPECT_EQ(got.wID, 2u);
  EXPECT_TRUE(got.fState & MFS_DEFAULT);
  EXPECT_EQ(menu.GetMenuString(2, text, MF_BYCOMMAND), 6);
  EXPECT_EQ(text, "Second");

  // The item is replaced where it stands: position 2 stays, but its id changes from 3 to 33, so it
  // can no longer be found as 3.
  EXPECT_TRUE(menu.ModifyMenu(3, MF_BYCOMMAND | MF_STRING, 33, "Thirty-three"));
  EXPECT_EQ(menu.GetMenuItemID(2), 33u);
  // Fetched before the entry is removed, since afterwards the parent can no longer tell the
  // handle. Between RemoveMenu and the next AppendMenu no menu owns it.
  HMENU subHandle = ::GetSubMenu(menu, 4);
  EXPECT_TRUE(menu.RemoveMenu(4, MF_BYPOSITION));  // keeps the sub-menu
  EXPECT_TRUE(IsMenu(subHandle));
  EXPECT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(subHandle), "Sub"));
  EXPECT_TRUE(menu.DeleteMenu(4, MF_BYPOSITION));  // destroys it
  EXPECT_FALSE(IsMenu(subHandle));
  EXPECT_FALSE(menu.DeleteMenu(99, MF_BYCOMMAND));
  // Left are the items 1, 2 and 33 and the separator.
  EXPECT_EQ(menu.GetMenuItemCount(), 4u);
}

// ---- A frame with a menu ----

class CTestFrame : public CWnd {
 public:
  BOOL frame = FALSE;  // answers as a frame: commands nothing handles are disabled
  // This and the next fields are what the update handlers put on the menu items. A test sets them
  // before it opens a pop-up.
  BOOL saveEnabled = TRUE;
  UINT view = ID_VIEW_BIG;
  BOOL grid = TRUE;
  // Differs from the text in the menu resource, so finding it on the item proves that the update
  // handler ran.
  CString openText = "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE(&O)";  // 打开文件(&O)
  // The ids of the commands that reached a handler, in order. It stays empty while choices are
  // only returned by the tracking call.
  std::vector<UINT> commands;
  std::function<void()> onIdle;  // run once, at the menu loop's first idle moment

  BOOL Create() {
    return CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                    nullptr, nullptr);
  }
  BOOL IsFrameWnd() const override { return frame; }

 protected:
  afx_msg void OnFileOpen() { commands.push_back(ID_TEST_FILE_OPEN); }
  afx_msg void OnFileSave() { commands.push_back(ID_TEST_FILE_SAVE); }
  afx_msg void OnFileExit() { commands.push_back(ID_FILE_EXIT); }
  afx_msg void OnRecent(UINT id) { commands.push_back(id); }
  afx_msg void OnView(UINT id) { commands.push_back(id); }
  afx_msg void OnUpdateFileOpen(CCmdUI* pCmdUI) { pCmdUI->SetText(openText); }
  afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(saveEnabled); }
  afx_msg void OnUpdateRecent1(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  // Called once for each item of the range, so exactly the item whose id equals view gets the mark
  // and the others lose it.
  afx_msg void OnUpdateView(CCmdUI* pCmdUI) { pCmdUI->SetRadio(pCmdUI->m_nID == view); }
  afx_msg void OnUpdateGrid(CCmdUI* pCmdUI) { pCmdUI->SetCheck(grid); }
  afx_msg void OnEnterIdle(UINT, CWnd*) {
    if (onIdle) {
      // Moved out and cleared before the call: the function may pump messages itself, and another
      // idle message arriving meanwhile must not run it again. A moved-from std::function has no
      // guaranteed content, hence the explicit nullptr.
      auto f = std::move(onIdle);
      onIdle = nullptr;
      f();
    }
  }
  DECLARE_MESSAGE_MAP()
};

// A range entry takes all ids between its ends. The update range stops at ID_VIEW_SMALL because
// the grid item has a plain check mark and a handler of its own.
BEGIN_MESSAGE_MAP(CTestFrame, CWnd)
  ON_COMMAND(ID_TEST_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_TEST_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_EXIT, OnFileExit)
  ON_COMMAND_RANGE(ID_RECENT_1, ID_RECENT_2, OnRecent)
  ON_COMMAND_RANGE(ID_VIEW_BIG, ID_VIEW_GRID, OnView)
  ON_UPDATE_COMMAND_UI(ID_TEST_FILE_OPEN, OnUpdateFileOpen)
  ON_UPDATE_COMMAND_UI(ID_TEST_FILE_SAVE, OnUpdateFileSave)
  ON_UPDATE_COMMAND_UI(ID_RECENT_1, OnUpdateRecent1)
  ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_BIG, ID_VIEW_SMALL, OnUpdateView)
  ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, OnUpdateGrid)
  ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

class FrameMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // Windows left over from another test could take the injected keys or be found by the searches
    // for a menu window.
    DestroyAllWindows();
    frame_ = new CTestFrame;
    ASSERT_TRUE(frame_->Create());
    ASSERT_TRUE(menu_.LoadMenu(IDM_MAIN));
    ASSERT_TRUE(frame_->SetMenu(&menu_));
    PumpUntilIdle();
    // A menu that a fault left open would hang the test: it is closed after a while.
    frame_->SetTimer(999, 5000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
  }
  void TearDown() override {
    frame_->DestroyWindow();  // takes its menu bar along
    delete frame_;
    // The menu bar was destroyed along with the window, so the object must let go of the dead
    // handle before its destructor would destroy it a second time.
    menu_.Detach();
    DestroyAllWindows();
  }
  // The keys are queued first because TrackPopupMenu runs its own message loop and returns only
  // when the pop-up has closed. With TPM_RETURNCMD the result is the chosen id, or 0 when nothing
  // was chosen.
  UINT Track(CMenu* popup, std::vector<UINT> keys, UINT flags = TPM_RETURNCMD) {
    for (UINT k : keys) InjectKeyPress(k);
    return UINT(popup->TrackPopupMenu(flags, 150, 150, frame_));
  }
  // GetSubMenu gives a temporary object that may be freed at idle time, so the tests ask for it
  // again after tracking instead of keeping the pointer.
  CMenu* File() { return menu_.GetSubMenu(0); }
  CMenu* View() { return menu_.GetSubMenu(1); }
  CTestFrame* frame_ = nullptr;
  CMenu menu_;
};

TEST_F(FrameMenu, WindowMenuMembers) {
  EXPECT_EQ(frame_->GetMenu(), &menu_);
  CMenu* system = frame_->GetSystemMenu(FALSE);
  ASSERT_TRUE(system);
  EXPECT_EQ(system->m_hMenu, ::GetSystemMenu(*frame_, FALSE));
  EXPECT_TRUE(system->GetMenuItemCount() > 0);
  frame_->DrawMenuBar();
  EXPECT_TRUE(frame_->HiliteMenuItem(&menu_, 0, MF_BYPOSITION | MF_HILITE));
  // Taking the bar off the window does not destroy the menu. It is put back at the end so that
  // TearDown, which relies on the window to destroy it, does not leak it.
  EXPECT_TRUE(frame_->SetMenu(nullptr));
  EXPECT_EQ(frame_->GetMenu(), nullptr);
  EXPECT_TRUE(IsMenu(menu_));
  EXPECT_TRUE(frame_->SetMenu(&menu_));
}

TEST_F(FrameMenu, UpdateHandlersSetItemsBeforeThePopupOpens) {
  struct Case {
    const char* name;
    BOOL frame;
    BOOL saveEnabled;
    UINT view;
    BOOL grid;
  } cases[] = {
      {"window", FALSE, TRUE, ID_VIEW_BIG, TRUE},
      {"frame", TRUE, FALSE, ID_VIEW_SMALL, FALSE},
  };
  // Both rows use the same window and menu, so the second must also undo the first: the radio mark
  // moves from ID_VIEW_BIG to ID_VIEW_SMALL, the grid loses its check and the save item turns
  // grey.
  for (const auto& c : cases) {
    frame_->frame = c.frame;
    frame_->saveEnabled = c.saveEnabled;
    frame_->view = c.view;
    frame_->grid = c.grid;
    // Opening the pop-up runs the updates and Escape closes it without a choice. What the handlers
    // set stays on the items, so it can be read after the window has gone.
    EXPECT_EQ(Track(View(), {VK_ESCAPE}), 0u) << c.name;
    CMenu* view = View();
    EXPECT_EQ((view->GetMenuState(ID_VIEW_BIG, MF_BYCOMMAND) & MF_CHECKED) != 0, c.view == ID_VIEW_BIG) << c.name;
    EXPECT_EQ((view->GetMenuState(ID_VIEW_SMALL, MF_BYCOMMAND) & MF_CHECKED) != 0, c.view == ID_VIEW_SMALL) << c.name;
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    // The round mark is part of the item's type, not of the check state, so it has to be read
    // separately.
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(view->GetMenuItemInfo(c.view, &info));
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK) << c.name;
    EXPECT_EQ((view->GetMenuState(ID_VIEW_GRID, MF_BYCOMMAND) & MF_CHECKED) != 0, c.grid != FALSE) << c.name;
    // Nothing handles this command: a frame disables it, another window leaves it be.
    EXPECT_EQ((view->GetMenuState(ID_UNHANDLED, MF_BYCOMMAND) & MF_GRAYED) != 0, c.frame != FALSE) << c.name;

    EXPECT_EQ(Track(File(), {VK_ESCAPE}), 0u) << c.name;
    CMenu* file = File();
    EXPECT_EQ((file->GetMenuState(ID_TEST_FILE_SAVE, MF_BYCOMMAND) & MF_GRAYED) == 0, c.saveEnabled != FALSE) << c.name;
    CString text;
    file->GetMenuString(ID_TEST_FILE_OPEN, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE(&O)") << c.name;  // 打开文件(&O)
    // The sub-menu's item is not disabled through its first command; its commands are
    // updated when it opens.
    EXPECT_FALSE(file->GetMenuState(3, MF_BYPOSITION) & MF_GRAYED) << c.name;
    EXPECT_FALSE(file->GetMenuState(ID_FILE_EXIT, MF_BYCOMMAND) & MF_GRAYED) << c.name;
  }
  EXPECT_TRUE(frame_->commands.empty());
}

TEST_F(FrameMenu, ChosenByKeysThroughCMenu) {
  frame_->frame = TRUE;
  // Nothing is selected when the pop-up opens, so the first Down picks the first item. 'R' opens
  // the sub-menu with its first item selected. That item is disabled, so Return does nothing and
  // two Escapes are needed, one for the sub-menu and one for the pop-up. One Down more reaches
  // ID_RECENT_2.
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    UINT chosen;
  } cases[] = {
      {"first item", {VK_DOWN, VK_RETURN}, ID_TEST_FILE_OPEN},
      {"enabled by its handler", {VK_DOWN, VK_DOWN, VK_RETURN}, ID_TEST_FILE_SAVE},
      {"mnemonic", {'X'}, ID_FILE_EXIT},
      {"disabled by its handler in the sub-menu", {'R', VK_RETURN, VK_ESCAPE, VK_ESCAPE}, 0},
      {"the next one in the sub-menu", {'R', VK_DOWN, VK_RETURN}, ID_RECENT_2},
      {"escape", {VK_ESCAPE}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Track(File(), c.keys), c.chosen) << c.name;
    PumpUntilIdle();
    EXPECT_EQ(FindWindow(QMENU_CLASS, nullptr), nullptr) << c.name;
  }
  EXPECT_TRUE(frame_->commands.empty());  // returned, not sent

  // Without TPM_RETURNCMD the choice comes to the owner as a command.
  EXPECT_NE(Track(File(), {'O'}, 0), 0u);
  PumpUntilIdle();
  EXPECT_EQ(frame_->commands, std::vector<UINT>{ID_TEST_FILE_OPEN});
}

// The menu loop's messages reach a derived frame's handlers with their arguments; a
// handler of WM_INITMENUPOPUP that calls the base keeps the command updates.
class CLoopFrame : public CTestFrame {
 public:
  std::vector<std::string> log;

 protected:
  afx_msg void OnEnterMenuLoop(BOOL bIsTrackPopupMenu) { log.push_back(bIsTrackPopupMenu ? "enter:popup" : "enter:bar"); }
  afx_msg void OnExitMenuLoop(BOOL bIsTrackPopupMenu) { log.push_back(bIsTrackPopupMenu ? "exit:popup" : "exit:bar"); }
  // The id of the first item stands for the menu in the log, since handles differ from run to run.
  afx_msg void OnInitMenu(CMenu* pMenu) { log.push_back("init:" + std::to_string(pMenu->GetMenuItemID(0))); }
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    log.push_back("popup:" + std::to_string(pPopupMenu->GetMenuItemID(0)) + ":" + std::to_string(nIndex) + ":" +
                  std::to_string(bSysMenu));
    CTestFrame::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  }
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    // When a menu closes, a last selection message comes with no menu handle. It is left out so
    // that the log holds real selections only.
    if (hSysMenu) log.push_back("select:" + std::to_string(nItemID) + ((nFlags & MF_POPUP) ? ":popup" : ""));
  }
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    log.push_back(std::string("char:") + char(toupper(int(nChar))) + ((nFlags & MF_POPUP) ? ":popup" : ""));
    // Z is nobody's mnemonic: it runs the last item.
    if (toupper(int(nChar)) == 'Z') return MAKELRESULT(pMenu->GetMenuItemCount() - 1, MNC_EXECUTE);
    return CTestFrame::OnMenuChar(nChar, nFlags, pMenu);
  }
  DECLARE_MESSAGE_MAP()
};

// With CTestFrame as the base, messages that have no entry here go on to its map, which holds the
// command updates the test looks for.
BEGIN_MESSAGE_MAP(CLoopFrame, CTestFrame)
  ON_WM_ENTERMENULOOP()
  ON_WM_EXITMENULOOP()
  ON_WM_INITMENU()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_MENUCHAR()
END_MESSAGE_MAP()

TEST(MenuLoopHandlers, ReachTheDerivedFrame) {
  DestroyAllWindows();
  CLoopFrame frame;
  ASSERT_TRUE(frame.Create());
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDM_MAIN));
  CMenu* file = menu.GetSubMenu(0);
  frame.SetTimer(999, 5000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
  PumpUntilIdle();
  InjectKeyPress('Z');
  EXPECT_EQ(UINT(file->TrackPopupMenu(TPM_RETURNCMD, 150, 150, &frame)), UINT(ID_FILE_EXIT));
  // 1001 is the id of the pop-up's first item and 1003 that of its last, which Z runs. The zeros
  // after "popup:1001" are the index and the system menu flag. The item is selected before the
  // loop ends, although no arrow key was pressed.
  std::vector<std::string> expected = {"enter:popup", "init:1001", "popup:1001:0:0", "char:Z:popup",
                                       "select:1003", "exit:popup"};
  EXPECT_EQ(frame.log, expected);
  CString text;
  file->GetMenuString(ID_TEST_FILE_OPEN, text, MF_BYCOMMAND);
  EXPECT_EQ(text, frame.openText);  // updated through the base handler
  // The menu was never set as the frame's bar, so the window does not destroy it. Its own object
  // does, and no Detach is needed.
  frame.DestroyWindow();
  PumpUntilIdle();
}

// ---- Owner-drawn items ----

class COwnerMenu : public CMenu {
 public:
  // The item ids in the order of the calls. An id can appear in drawn more than once, as an item
  // is painted again when its selection changes.
  std::vector<UINT> measured, drawn;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    measured.push_back(mis->itemID);
    mis->itemWidth = 100;
    // The item's data carries the wanted height, so each row can be given its own size when it is
    // appended.
    mis->itemHeight = UINT(mis->itemData);
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawn.push_back(dis->itemID);
    CDC* dc = CDC::FromHandle(dis->hDC);
    // One plain colour fills the whole row, so a single pixel tells whether the item was drawn as
    // selected.
    dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 0, 255));
  }
};

TEST_F(FrameMenu, OwnerDrawnItemsReachTheirCMenu) {
  COwnerMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  // For an owner-drawn item the text argument is not a string but a value passed on as the item's
  // data, here a height of 20 and below one of 30.
  popup.AppendMenu(MF_OWNERDRAW, 1, reinterpret_cast<LPCSTR>(20));
  popup.AppendMenu(MF_OWNERDRAW, 2, reinterpret_cast<LPCSTR>(30));
  bool looked = false;
  // Runs inside TrackPopupMenu, while the pop-up's window exists. The locals it captures by
  // reference outlive that call.
  frame_->onIdle = [&] {
    HWND wnd = FindWindow(QMENU_CLASS, nullptr);
    ASSERT_TRUE(wnd);
    // Gives the window the chance to paint before its pixels are read.
    PumpUntilIdle();
    RECT wr;
    GetWindowRect(wnd, &wr);
    EXPECT_EQ(wr.bottom - wr.top, 20 + 30 + 6);  // the measured rows inside the border
    // A window DC starts at the outer corner, border included. However the 6 border pixels are
    // divided, the first row ends between y = 20 and 26 and the second between 50 and 56, so y =
    // 10 lies in the first and y = 40 in the second.
    HDC dc = GetWindowDC(wnd);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 10, 40), RGB(255, 0, 0));  // the second, selected by the key below
    ReleaseDC(wnd, dc);
    looked = true;
    // Ends the tracking from within, which lets the call below return 0.
    InjectKeyPress(VK_ESCAPE);
  };
  // With nothing selected yet, Up wraps round to the last item, which is the second one.
  InjectKeyPress(VK_UP);
  EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 200, 200, frame_), 0);
  // Without this check the expectations in the idle function would be skipped silently if it never
  // ran.
  EXPECT_TRUE(looked);
  // Measuring happens once per item and in order. Drawing may repeat, so below only the presence
  // of each id is checked.
  EXPECT_EQ(popup.measured, (std::vector<UINT>{1, 2}));
  EXPECT_NE(std::find(popup.drawn.begin(), popup.drawn.end(), 1u), popup.drawn.end());
  EXPECT_NE(std::find(popup.drawn.begin(), popup.drawn.end(), 2u), popup.drawn.end());
}

// ---- Dialogs with a menu ----

INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST(DialogMenu, TemplateMenuBecomesTheMenuBar) {
  HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_WITH_MENU), nullptr, QuietProc, 0);
  ASSERT_TRUE(dialog);
  HMENU bar = GetMenu(dialog);
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), UINT(ID_TEST_FILE_OPEN));
  // The bar takes its room from the window, not from the client area of the template.
  RECT units{0, 0, 160, 80};
  // Turns dialog units into pixels with the dialog's own font, so the expected size of 160 by 80
  // units holds whatever font is in use.
  MapDialogRect(dialog, &units);
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.bottom, units.bottom);
  EXPECT_EQ(client.right, units.right);
  DestroyWindow(dialog);
  EXPECT_FALSE(IsMenu(bar));  // gone with its dialog

  dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_NAMED_MENU), nullptr, QuietProc, 0);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(GetMenu(dialog));
  EXPECT_EQ(GetMenuItemID(GetSubMenu(GetMenu(dialog), 0), 0), UINT(ID_VIEW_BIG));
  DestroyWindow(dialog);

  // A menu the module lacks: the dialog comes up without one.
  dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_MISSING_MENU), nullptr, QuietProc, 0);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(GetMenu(dialog), nullptr);
  GetClientRect(dialog, &client);
  // The earlier call overwrote the rectangle with pixels, so it must hold dialog units again
  // before it is converted for this dialog.
  units = RECT{0, 0, 160, 80};
  MapDialogRect(dialog, &units);
  EXPECT_EQ(client.bottom, units.bottom);
  DestroyWindow(dialog);
  PumpUntilIdle();
}

}  // namespace
