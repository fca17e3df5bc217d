// Popup menus built from menu resources: items, separators, marks and mnemonics, the rarely
// used items, the recent files and the window list, and inserting and removing items.
#include "PopupTestSupport.h"
#include "toolkit/menus/commands/TkStringTable.h"

namespace {

// What a menu shows: one letter per displayed item (S separator, > sub-menu, C command).
std::string Shape(const CTkPopupMenuWnd& menu) {
  std::string shape;
  for (int i = 0; i < menu.GetItemCount(); ++i) {
    if (!menu.IsItemDisplayed(i)) continue;
    const CTkPopupMenuItem& item = menu.GetItem(i);
    shape += item.IsSeparator() ? 'S' : item.IsSubMenu() ? '>' : 'C';
  }
  return shape;
}

}  // namespace

TEST_F(PopupMenuTest, BuildsItemsFromAMenuResource) {
  CTkPopupMenuWnd* menu = NewMenu(IDM_POPUP);
  // A separator after a separator is dropped; the recent-file placeholder is skipped.
  ASSERT_EQ(menu->GetItemCount(), 10);
  const struct {
    int index, cmd;
    const char* text;
    const char* accel;
    BYTE mnemonic;
  } rows[] = {
      {0, -1, "", "", 0},
      {1, ID_PM_OPEN, "\xB4\xF2\xBF\xAA(&O)...", "Ctrl+O", 'O'},  // 打开
      {2, ID_PM_SAVE, "&Save", "", 'S'},
      {6, -1, "&More", "", 'M'},
      {9, ID_PM_EXIT, "E&xit", "", 'X'},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(menu->GetItemCmdID(r.index), r.cmd);
    EXPECT_EQ(menu->GetItemText(r.index), CString(r.text));
    EXPECT_EQ(menu->GetItemAccelText(r.index), CString(r.accel));
    EXPECT_EQ(menu->GetItem(r.index).m_chMnemonic, r.mnemonic);
  }
  EXPECT_TRUE(menu->GetItem(4).m_nFlags & TKPMI_CHECKED);
  EXPECT_FALSE(menu->GetItem(5).m_nFlags & TKPMI_CHECKED);
  ASSERT_NE(menu->GetItemSubMenu(6), nullptr);
  EXPECT_EQ(menu->GetItemSubMenu(6)->GetParentMenu(), menu);
  EXPECT_EQ(menu->GetItemSubMenu(6)->GetItemCmdID(0), ID_PM_FIND);
  EXPECT_EQ(menu->GetItemSubMenu(2), nullptr);
  EXPECT_EQ(menu->GetItemCmdID(10), 0);
  EXPECT_EQ(menu->GetItemText(-1), CString());
  EXPECT_THROW(menu->GetItem(10), CInvalidArgException*);
  EXPECT_THROW(menu->GetItem(-1), CInvalidArgException*);
  // Separators at either end are not shown; the rarely used item waits for the expansion.
  ASSERT_TRUE(menu->InsertItem(0));
  EXPECT_EQ(Shape(*menu), "CCSCC>SC");
  EXPECT_TRUE(menu->GetMenuFlags() & TKPM_HIDDEN_ITEMS);
  menu->m_nMenuFlags |= TKPM_EXPANDED;
  menu->RefreshItems();
  EXPECT_EQ(Shape(*menu), "CCSCC>SCC");
  EXPECT_FALSE(menu->GetMenuFlags() & TKPM_HIDDEN_ITEMS);
}

TEST_F(PopupMenuTest, MnemonicsOfLabels) {
  const struct {
    const char* label;
    BYTE mnemonic;
  } cases[] = {
      {"&open", 'O'}, {"Close&", 0}, {"&&Both", '&'}, {"plain", 0}, {"\xB4\xF2&x", 'X'}, {"1&2 name", '2'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CTkPopupMenuItem item;
    item.m_nCmdID = 1;
    item.SetText(c.label);
    item.UpdateMnemonic();
    EXPECT_EQ(item.m_chMnemonic, c.mnemonic);
  }
  TkPopupMenuGlobalSettings().bFirstLetterMnemonic = true;
  CTkPopupMenuItem item;
  item.m_nCmdID = 1;
  item.SetText("plain");
  item.UpdateMnemonic();
  TkPopupMenuGlobalSettings().bFirstLetterMnemonic = false;
  EXPECT_EQ(item.m_chMnemonic, 'P');
}

TEST_F(PopupMenuTest, ItemsTakeTheirStatesFromTheTarget) {
  CTkPopupMenuWnd* menu = NewMenu(IDM_POPUP);
  menu->UpdateCmdUI();
  EXPECT_TRUE(menu->GetItem(1).IsEnabled());
  EXPECT_FALSE(menu->GetItem(5).IsEnabled());  // its update handler disables it
  EXPECT_FALSE(menu->GetItem(0).IsEnabled());  // separators never
  target->bDisableDisabled = false;
  menu->UpdateCmdUI();
  EXPECT_TRUE(menu->GetItem(5).IsEnabled());
  // No command-state update for a menu tracked without it.
  target->bDisableDisabled = true;
  menu->m_dwTrackFlags = PMTF_NO_CMD_UI;
  menu->UpdateCmdUI();
  EXPECT_TRUE(menu->GetItem(5).IsEnabled());
}

TEST_F(PopupMenuTest, RecentFilesTakeThePlaceOfTheirPlaceholder) {
  CWinApp app("PopupTest");
  app.m_pRecentFileList = new CRecentFileList(0, "Recent", "File%d", 16);
  for (int i = 12; i >= 1; --i)
    app.m_pRecentFileList->m_arrNames.push_back(CString("C:\\pages\\p") + char('a' + i - 1) + ".kp");
  CTkPopupMenuWnd* menu = NewMenu(IDM_POPUP);
  delete app.m_pRecentFileList;
  app.m_pRecentFileList = nullptr;
  // Twelve files and a separator where the placeholder stood, before the separator that followed it.
  ASSERT_EQ(menu->GetItemCount(), 10 + 13);
  const struct {
    int index, cmd;
    const char* text;
    BYTE mnemonic;
  } rows[] = {
      {7, 0xE110, "&1 C:\\pages\\pl.kp", '1'},
      {15, 0xE118, "&9 C:\\pages\\pd.kp", '9'},
      {16, 0xE119, "1&0 C:\\pages\\pc.kp", '0'},
      {18, 0xE11B, "1&2 C:\\pages\\pa.kp", '2'},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(menu->GetItemCmdID(r.index), r.cmd);
    EXPECT_EQ(menu->GetItemText(r.index), CString(r.text));
    EXPECT_EQ(menu->GetItem(r.index).m_chMnemonic, r.mnemonic);
  }
  EXPECT_EQ(menu->GetItemCmdID(19), -1);  // the separator after the list
  // The toolkit's own texts, whatever the program's string table holds under the same ids.
  CTkCommandItem* cmd = Profile()->GetCommand(0xE11B);
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->m_strShortText, CString("Recent file 12"));
  EXPECT_EQ(cmd->m_strTipText, CString("Recent file 12 (\"C:\\pages\\pa.kp\")"));
  EXPECT_EQ(cmd->m_strStatusText, cmd->m_strTipText);
  CString programText;
  ASSERT_TRUE(programText.LoadString(30004));  // the program does hold a text there
  EXPECT_NE(programText, TkLoadString(30004));
}

TEST_F(PopupMenuTest, WindowListOfAnMdiFrame) {
  for (int children : {0, 3, 10, 11}) {
    SCOPED_TRACE(children);
    auto* frame = new CMDIFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
    TkCmdManager()->BindWindow("popuptest", frame->m_hWnd);
    std::vector<CMDIChildWnd*> kids;
    for (int i = 0; i < children; ++i) {
      auto* child = new CMDIChildWnd;
      ASSERT_TRUE(child->Create(nullptr, CString("Page") + char('A' + i), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                                CFrameWnd::rectDefault, frame));
      kids.push_back(child);
    }
    PumpUntilIdle();
    auto* menu = new CTkPopupMenuWnd;
    menus.push_back(menu);
    ASSERT_TRUE(menu->CreatePopupMenu(frame->m_hWnd));
    ASSERT_TRUE(menu->InsertItem(ID_PM_SAVE));
    ASSERT_TRUE(menu->UpdateMdiWindowsMenu(frame));
    const int listed = std::min(children, 9) + (children >= 10 ? 1 : 0);
    ASSERT_EQ(menu->GetItemCount(), 2 + listed);
    EXPECT_EQ(menu->GetItemCmdID(1), -1);
    if (children == 3) {
      EXPECT_EQ(menu->GetItemText(2), CString("&1 PageA"));
      EXPECT_EQ(menu->GetItemCmdID(4), 0xFF02);
      // The last one created is the active child.
      EXPECT_TRUE(menu->GetItem(4).m_nFlags2 & TKPMI2_RADIO);
      EXPECT_FALSE(menu->GetItem(2).m_nFlags2 & TKPMI2_RADIO);
      EXPECT_EQ(Profile()->GetCommand(0xFF00)->m_strTipText, CString("Document \"PageA\""));
      // A list already in the menu (as the MDI client keeps one in its window menu) is
      // replaced, not repeated.
      ASSERT_TRUE(menu->UpdateMdiWindowsMenu(frame));
      EXPECT_EQ(menu->GetItemCount(), 2 + listed);
    }
    if (children >= 10) {
      EXPECT_EQ(menu->GetItemCmdID(10), 0xFF08);
      EXPECT_EQ(menu->GetItemCmdID(11), TKPM_ID_MORE_WINDOWS);
      EXPECT_EQ(menu->GetItemText(11), CString("More Windows"));
      EXPECT_EQ(Profile()->GetCommand(TKPM_ID_MORE_WINDOWS)->m_strTipText, CString("Manage opened document windows"));
    }
    frame->DestroyWindow();
    PumpUntilIdle();
  }
  EXPECT_FALSE(CTkPopupMenuWnd().UpdateMdiWindowsMenu(target));  // not an MDI frame
}

TEST_F(PopupMenuTest, InsertAndRemoveByIndex) {
  auto* menu = new CTkPopupMenuWnd;
  menus.push_back(menu);
  ASSERT_TRUE(menu->CreatePopupMenu(target->m_hWnd));
  EXPECT_FALSE(menu->CreatePopupMenu(target->m_hWnd));  // already top-level
  EXPECT_TRUE(menu->InsertItem(ID_PM_SAVE));            // appended
  EXPECT_TRUE(menu->InsertItem(ID_PM_OPEN, 0));         // at the front
  EXPECT_TRUE(menu->InsertItem(0, 2));                  // the count appends too
  EXPECT_FALSE(menu->InsertItem(ID_PM_EXIT, 4));        // beyond the count
  EXPECT_FALSE(menu->InsertItem(ID_PM_UNKNOWN, -1));    // not in the profile
  EXPECT_TRUE(menu->InsertSpecItem(ID_PM_UNKNOWN, -1, "&Own\tF9", nullptr, nullptr, 3));
  EXPECT_TRUE(menu->InsertItem(-1, 1, "&Sub"));
  ASSERT_EQ(menu->GetItemCount(), 5);
  EXPECT_EQ(menu->GetItemText(0), CString("\xB4\xF2\xBF\xAA(&O)..."));  // the command's own menu text
  EXPECT_EQ(menu->GetItemCmdID(1), -1);
  ASSERT_NE(menu->GetItemSubMenu(1), nullptr);
  EXPECT_EQ(menu->GetItemSubMenu(1)->GetParentMenu(), menu);
  EXPECT_EQ(menu->GetItemText(4), CString("&Own"));
  EXPECT_EQ(menu->GetItemAccelText(4), CString("F9"));
  EXPECT_TRUE(menu->GetItem(4).m_nFlags2 & TKPMI2_RADIO);
  EXPECT_EQ(menu->FindItemByText("&Own"), 4);
  EXPECT_EQ(menu->FindItemByText("&Own", 4), 4);  // wraps round to itself
  EXPECT_EQ(menu->FindItemByText(""), -1);
  EXPECT_EQ(menu->FindItemByCmdID(ID_PM_SAVE), 2);
  EXPECT_EQ(menu->FindItemByCmdID(ID_PM_SAVE, 2), -1);

  HMENU exported = menu->ExportMenu(true);
  ASSERT_NE(exported, nullptr);
  EXPECT_EQ(::GetMenuItemCount(exported), 5);
  char text[64] = "";
  ::GetMenuString(exported, 4, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Own\tF9");
  EXPECT_NE(::GetSubMenu(exported, 1), nullptr);
  ::DestroyMenu(exported);

  EXPECT_FALSE(menu->RemoveItem(5));
  EXPECT_TRUE(menu->RemoveItem(1));
  EXPECT_EQ(menu->GetItemCount(), 4);
  EXPECT_EQ(menu->GetItemCmdID(1), ID_PM_SAVE);
  EXPECT_TRUE(menu->RemoveItem(-1));
  EXPECT_EQ(menu->GetItemCount(), 0);
}
