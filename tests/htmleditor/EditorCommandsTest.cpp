// The bar's buttons and menus down to what reaches the editing component, with the failure
// message and the commands that do nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BarFixture.h"
#include "controls/bars/QevMenu.h"

namespace {

// Answers the menu the bar tracks as a person does: once it is up, its entries are written
// down and the entry with the command `choice` is clicked, or Escape pressed when that is 0.
struct MenuScript {
  // The timer callback captures nothing and so cannot carry the object; it finds the living script
  // here. One script at a time can therefore be in use.
  static MenuScript*& Current() {
    static MenuScript* current = nullptr;
    return current;
  }
  UINT choice = 0;
  // Entries of the menu answered last; they stay readable after it closed, until the next menu
  // overwrites them.
  std::vector<std::string> texts;
  UINT_PTR timer = 0;
  HMENU answered = nullptr;  // the menu up now, once it was answered

  MenuScript() {
    Current() = this;
    // OnToolCommand returns after its menu was answered, so the answer has to come from a timer
    // that fires while the menu is up. With no window given, the id for KillTimer is the one
    // SetTimer returns.
    timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { Current()->Look(); });
  }
  ~MenuScript() {
    // The timer has to go along with the script, since a later tick would call Look through a null
    // Current.
    KillTimer(nullptr, timer);
    Current() = nullptr;
  }
  void Look() {
    HMENU menu = CQevMenu::GetTrackingMenu();
    if (!menu || !IsMenu(menu)) {
      // Forgetting the handle once the menu is gone lets the next menu be answered even if it gets
      // the same handle value.
      answered = nullptr;
      return;
    }
    // The timer keeps ticking while the clicks are still on their way; without this the same menu
    // would be answered twice.
    if (menu == answered) return;
    answered = menu;
    texts.clear();
    const int count = GetMenuItemCount(menu);
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
      char text[128] = "";
      GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
      texts.push_back(text);
      // A choice of 0 is left out of the comparison because separators can carry the id 0 and
      // would match it.
      if (choice && GetMenuItemID(menu, i) == choice) chosen = i;
    }
    RECT r;
    // An entry that is not in the menu, or has no rectangle, ends in Escape too, so that the
    // menu's loop cannot hang the test.
    if (chosen < 0 || !GetMenuItemRect(CQevMenu::GetTrackingWindow(), menu, UINT(chosen), &r)) {
      InjectKeyPress(VK_ESCAPE);
      return;
    }
    // The rectangle is in screen coordinates; the click goes to its middle, so 100 to 180 gives x
    // = 140.
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    InjectMouse(x, y, WM_MOUSEMOVE);
    InjectMouse(x, y, WM_LBUTTONDOWN);
    InjectMouse(x, y, WM_LBUTTONUP);
  }
};

bool Has(const std::vector<DWORD>& commands, DWORD c) {
  return std::find(commands.begin(), commands.end(), c) != commands.end();
}

TEST(BarCommands, EveryButtonReachesItsComponentCommand) {
  BarHost h("<P>one two</P>");
  ASSERT_TRUE(h.ready);
  DialogAnswers answers;
  struct Case {
    UINT button;
    DWORD command;
  };
  const Case cases[] = {
      {HYPERBAR_BOLD, IDM_BOLD},           {HYPERBAR_ITALIC, IDM_ITALIC},           {HYPERBAR_UNDERLINE, IDM_UNDERLINE},
      {HYPERBAR_STRIKE, IDM_STRIKETHROUGH}, {HYPERBAR_REMOVE_FORMAT, IDM_REMOVEFORMAT}, {HYPERBAR_HYPERLINK, IDM_HYPERLINK},
      {HYPERBAR_IMAGE, IDM_IMAGE},         {HYPERBAR_ALIGN_RIGHT, IDM_JUSTIFYRIGHT}, {HYPERBAR_CENTER, IDM_JUSTIFYCENTER},
      {HYPERBAR_ALIGN_LEFT, IDM_JUSTIFYLEFT}, {HYPERBAR_ORDERED, IDM_ORDERLIST},   {HYPERBAR_UNORDERED, IDM_UNORDERLIST},
      {HYPERBAR_UNDO, IDM_UNDO},           {HYPERBAR_REDO, IDM_REDO},               {HYPERBAR_OPEN, IDM_OPEN},
      {HYPERBAR_SAVE, IDM_SAVEAS},         {HYPERBAR_CUT, IDM_CUT},                 {HYPERBAR_PASTE, IDM_PASTE},
  };
  h.Record();
  // The prompting commands are refused so that no prompt comes up.
  h.recorder.refuse = {IDM_HYPERLINK, IDM_IMAGE, IDM_OPEN, IDM_SAVEAS};
  for (const Case& c : cases) {
    // Selects anew for each button, as the command before may have changed the markup or the
    // selection, and clears the record afterwards so that front() belongs to this button.
    h.Select("P");
    h.recorder.commands.clear();
    h.bar.OnToolCommand(c.button);
    ASSERT_FALSE(h.recorder.commands.empty()) << c.button;
    EXPECT_EQ(h.recorder.commands.front(), c.command) << c.button;
  }
  h.recorder.commands.clear();
  h.bar.OnToolCommand(HYPERBAR_RESERVED);
  EXPECT_TRUE(h.recorder.commands.empty());

  // A refused formatting command is reported; saving has its own message.
  const std::string invalid = "Error: The selection or cursor position is invalid for this function!";
  // Four commands are refused: three share the general message and saving accounts for the fourth,
  // so the counts are 3 and 1.
  EXPECT_EQ(std::count(answers.boxes.begin(), answers.boxes.end(), invalid), 3) << "hyperlink, image, open";
  EXPECT_EQ(std::count(answers.boxes.begin(), answers.boxes.end(), "Error: Error saving the file"), 1);
}

TEST(BarCommands, BoldTogglesAndTheCopyGoesToTheClipboard) {
  BarHost h("<P>one two</P>");
  ASSERT_TRUE(h.ready);
  h.Select("P");
  h.bar.OnToolCommand(HYPERBAR_BOLD);
  EXPECT_NE(h.Body().find("<B>one two</B>"), std::string::npos) << h.Body();
  // The bolded text now sits in a B element, so it is selected there and the second click takes
  // the tag off again.
  h.Select("B");
  h.bar.OnToolCommand(HYPERBAR_BOLD);
  EXPECT_EQ(h.Body().find("<B>"), std::string::npos) << h.Body();

  h.Select("P");
  h.bar.OnToolCommand(HYPERBAR_COPY);
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The clipboard keeps ownership of the handle, so it is unlocked but not freed, and the text is
  // copied out before the clipboard is closed.
  HANDLE text = GetClipboardData(CF_TEXT);
  std::string copied = text ? static_cast<const char*>(GlobalLock(text)) : "";
  if (text) GlobalUnlock(text);
  CloseClipboard();
  EXPECT_EQ(copied, "one two");
}

TEST(BarCommands, MenusOfferTheirEntriesAndRunTheChoice) {
  BarHost h("<P>one two</P>");
  ASSERT_TRUE(h.ready);
  PumpFor(300);  // the size the bar's first fill set is applied a moment later
  DialogAnswers answers;
  MenuScript menu;
  h.Record();

  // The choice is still 0 here, so the script reads the entries and presses Escape. Separators
  // count among the 15 and show as empty texts, as entry 2 does.
  h.bar.OnToolCommand(HYPERBAR_TABLE);
  ASSERT_EQ(menu.texts.size(), 15u);
  EXPECT_EQ(menu.texts[0], Gbk("插入表格\tCtrl + T"));
  EXPECT_EQ(menu.texts[2], "");
  EXPECT_EQ(menu.texts[14], Gbk("表格背景色"));
  EXPECT_TRUE(h.recorder.commands.empty()) << "nothing chosen, nothing done";
  EXPECT_TRUE(answers.boxes.empty());

  menu.choice = HYPERCMD_INSERT_LINE;
  h.Select("P");
  h.bar.OnToolCommand(HYPERBAR_LINE);
  EXPECT_EQ(menu.texts, (std::vector<std::string>{Gbk("插入分割线"), Gbk("分割线属性")}));
  EXPECT_TRUE(Has(h.recorder.commands, IDM_HORIZONTALLINE));

  h.bar.OnToolCommand(HYPERBAR_PARAGRAPH);
  EXPECT_EQ(menu.texts, std::vector<std::string>{Gbk("段落")});

  // The file menu follows the mode: the edit menu's "加载" and "颜色设置" do nothing.
  for (UINT choice : {HYPERCMD_LOAD, HYPERCMD_COLOR_SETTINGS}) {
    // The entry ids are the editor commands themselves, so a choice is given as the command it
    // should run.
    menu.choice = choice;
    h.recorder.commands.clear();
    const std::string before = h.Body();
    h.bar.OnToolCommand(HYPERBAR_FILE_MENU);
    EXPECT_EQ(menu.texts.size(), 13u);
    EXPECT_TRUE(h.recorder.commands.empty()) << choice;
    EXPECT_EQ(h.Body(), before);
  }
  menu.choice = 31;
  h.bar.OnToolCommand(HYPERBAR_FILE_MENU);
  EXPECT_EQ(menu.texts[9], Gbk("恢复"));
  // The record was not cleared since the loop above, so the last command is the one to look at.
  EXPECT_EQ(h.recorder.commands.back(), DWORD(IDM_REDO));
  menu.choice = 30;
  h.bar.OnToolCommand(HYPERBAR_FILE_MENU);
  EXPECT_EQ(h.recorder.commands.back(), DWORD(IDM_UNDO));

  h.editor->SetDesignMode(FALSE);
  // Outside design mode the same button offers back and forward in place of the editing entries;
  // Escape leaves the menu without navigating.
  menu.choice = 0;
  h.bar.OnToolCommand(HYPERBAR_FILE_MENU);
  EXPECT_EQ(menu.texts, (std::vector<std::string>{Gbk("向后"), Gbk("向前")}));
  h.editor->SetDesignMode(TRUE);

  // A row deleted with the caret outside any table: the cell message and nothing else.
  menu.choice = HYPERCMD_DELETE_ROW;
  // Collapses the selection to a caret in the paragraph, which lies in no table.
  h.Select("P", 0, true);
  const std::string before = h.Body();
  h.bar.OnToolCommand(HYPERBAR_TABLE);
  // Compares the whole list, so this also proves that none of the earlier choices in this test
  // brought up a box.
  EXPECT_EQ(answers.boxes, std::vector<std::string>{"Error: Please set the cursor into a table cell!"});
  EXPECT_EQ(h.Body(), before);
}

TEST(BarCommands, ViewButtonsSwitchByTheirCheckedStates) {
  BarHost h("<P>one</P>");
  ASSERT_TRUE(h.ready);
  // The update notice makes the bar set its checked states from the editor's mode, which the next
  // check relies on.
  h.Notify(HTMLEDITOR_NOTIFY_UPDATEUI);
  ASSERT_TRUE(h.bar.IsButtonChecked(HYPERBAR_EDIT_MODE));
  // The button's own click has unchecked it when the command arrives.
  h.bar.SendMessage(TB_CHECKBUTTON, HYPERBAR_EDIT_MODE, FALSE);
  // The bar reads the button's present state: unchecked leads to browsing, checked to editing. The
  // test sets that state by message because no real click happens.
  h.bar.OnToolCommand(HYPERBAR_EDIT_MODE);
  EXPECT_EQ(h.editor->GetEditMode(), UINT(IDM_BROWSEMODE));
  h.bar.SendMessage(TB_CHECKBUTTON, HYPERBAR_EDIT_MODE, TRUE);
  h.bar.OnToolCommand(HYPERBAR_EDIT_MODE);
  EXPECT_EQ(h.editor->GetEditMode(), UINT(IDM_EDITMODE));
  h.bar.SendMessage(TB_CHECKBUTTON, HYPERBAR_SOURCE, TRUE);
  h.bar.OnToolCommand(HYPERBAR_SOURCE);
  EXPECT_EQ(h.editor->GetEditMode(), UINT(IDM_VIEWSOURCE));
}

TEST(BarCommands, ClearPageColourAndNobr) {
  BarHost h("<P>one two</P>");
  ASSERT_TRUE(h.ready);
  h.Select("P");
  h.bar.ExecEditorCommand(HYPERCMD_NOBR);
  EXPECT_NE(h.Body().find("<NOBR>one two</NOBR>"), std::string::npos) << h.Body();
  h.bar.ExecEditorCommand(HYPERCMD_PAGE_COLOR);
  EXPECT_EQ(std::string(h.Doc().GetBodyElement(FALSE).GetAttribute("bgcolor")), "#FFDDAA");
  h.bar.ExecEditorCommand(HYPERCMD_CLEAR);
  PumpUntilIdle();
  EXPECT_EQ(h.Body().find("one"), std::string::npos) << h.Body();
}

}  // namespace
