// Command profiles: menus, string and tool-bar resources imported into a profile, window
// bindings, command ids, usage statistics, the icon store, command updates and delivery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "res/ids.h"
#include "toolkit/menus/commands/TkCommandManager.h"

namespace {

// Turns a CString into a std::string, so that gtest compares contents and prints readable text on
// failure. The cast picks the char pointer, and the copy ends at the first zero byte.
std::string S(const CString& s) { return std::string(static_cast<LPCSTR>(s)); }

// A counted command: items are basic (never counted) until told otherwise.
CTkCommandItem* CountedItem(CTkCommandProfile& profile, UINT nCmdID, DWORD nCount = 0) {
  // Looks for the item first, because AllocateCommand answers null for an id that is already
  // taken.
  CTkCommandItem* item = profile.GetCommand(nCmdID);
  if (!item) item = profile.AllocateCommand(nCmdID);
  item->SetBasic(false);
  // Written straight into the field, so the profile's m_nTotalUsage does not move with it. A test
  // that needs shares must set a matching total itself.
  item->m_nUsageCount = nCount;
  return item;
}

// Reads one pixel through a temporary memory DC. A bitmap can be selected into only one DC at a
// time, so hBitmap must not be selected elsewhere. The old object goes back before DeleteDC, which
// leaves the bitmap free for the next call.
COLORREF PixelOf(HBITMAP hBitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, hBitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

}  // namespace

// Compares each imported item field by field with a table. The menu supplies the menu and
// accelerator texts, and the string resource with the command's id supplies the status and tip
// texts.
TEST(CommandProfile, MenuAndStringResourcesBecomeCommandTexts) {
  CTkCommandProfile profile("app");
  ASSERT_TRUE(profile.LoadMenuResource(IDM_COMMANDS));
  struct Case {
    UINT id;
    const char* menu;
    const char* accel;
    const char* status;
    const char* tip;
  };
  const Case cases[] = {
      {ID_PAGE_OPEN, "\xB4\xF2\xBF\xAA(&O)...", "Ctrl+O", "\xB4\xF2\xBF\xAA\xD2\xBB\xB8\xF6\xB1\xA3\xB4\xE6\xB9\xFD\xB5\xC4\xD2\xB3\xC3\xE6", "\xB4\xF2\xBF\xAA\xD2\xB3\xC3\xE6"},  // 打开(&O)... 打开一个保存过的页面 打开页面
      {ID_PAGE_SAVE, "\xB1\xA3\xB4\xE6(&S)", "", "", "\xD6\xBB\xD3\xD0\xCC\xE1\xCA\xBE"},  // 保存(&S) 只有提示
      // The last tab divides; tabs and carriage returns of a prompt become blanks and nothing.
      {ID_TEST_EDIT_CUT, "\xBC\xF4\xC7\xD0(&T)\tShift+Del", "Ctrl+X", "\xBC\xF4\xC7\xD0 \xD1\xA1\xD6\xD0\xB5\xC4\xC4\xDA\xC8\xDD", "\xBC\xF4\xC7\xD0"},  // 剪切(&T)\tShift+Del 剪切 选中的内容 剪切
      {ID_TEST_EDIT_FIND, "\xB2\xE9\xD5\xD2(&F)", "", "", ""},  // from a sub-menu; an empty prompt adds nothing
      {ID_VIEW_GRID, "\xCD\xF8\xB8\xF1(&G)", "", "", ""},  // 网格(&G)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A missing command must stop the test here, since the lines below dereference the item.
    CTkCommandItem* item = profile.GetCommand(c.id);
    ASSERT_TRUE(item);
    EXPECT_EQ(S(item->m_strMenuText), c.menu);
    EXPECT_EQ(S(item->m_strAccelText), c.accel);
    EXPECT_EQ(S(item->m_strStatusText), c.status);
    EXPECT_EQ(S(item->m_strTipText), c.tip);
  }
  EXPECT_EQ(profile.GetItems().size(), std::size(cases));  // separators and pop-ups are no commands
  // No menu has this id, so the import reports failure.
  EXPECT_FALSE(profile.LoadMenuResource(999));

  // Without recursion only the menu's own commands; a second import fills only empty texts
  // unless it updates.
  CTkCommandProfile flat("flat");
  HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(IDM_COMMANDS));
  // The command exists before the import and has a text, so the two imports below show when a text
  // is kept and when it is replaced.
  flat.AllocateCommand(ID_VIEW_GRID)->m_strMenuText = "old";
  ASSERT_TRUE(flat.LoadMenuCommands(menu, false, false, false));
  // The grid command is the only one directly in the menu and was already there, so the count
  // stays 1. The other four of the table above sit in pop-ups.
  EXPECT_EQ(flat.GetItems().size(), 1u);
  EXPECT_EQ(S(flat.GetCommand(ID_VIEW_GRID)->m_strMenuText), "old");
  // The second argument is the only difference from the first call. With true, the text from the
  // menu replaces "old".
  ASSERT_TRUE(flat.LoadMenuCommands(menu, true, false, false));
  EXPECT_EQ(S(flat.GetCommand(ID_VIEW_GRID)->m_strMenuText), "\xCD\xF8\xB8\xF1(&G)");  // 网格(&G)
  // A menu from LoadMenu that is attached to no window is not freed by the system, so it is
  // destroyed here.
  DestroyMenu(menu);
  EXPECT_FALSE(flat.LoadMenuCommands(nullptr));
}

// Imports a tool-bar resource into a profile where one command already has an image, then checks
// the returned ids, the pixels of the new images and the cases that must fail.
TEST(CommandProfile, ToolBarResourceGivesIdsAndOneImagePerButton) {
  CTkCommandProfile profile("app");
  profile.AllocateCommand(ID_TEST_EDIT_CUT);
  ASSERT_TRUE(profile.SetCommandIcon(ID_TEST_EDIT_CUT, LoadIcon(nullptr, IDI_APPLICATION)));  // keeps its own
  UINT* ids = nullptr;
  int count = 0;
  // The import hands back an array of ids that belongs to the caller, who frees it with delete[].
  // The count includes separators, which appear in the array as id 0.
  ASSERT_TRUE(profile.LoadToolBarResource(MAKEINTRESOURCE(IDR_TOOLS), &ids, &count));
  ASSERT_EQ(count, 5);
  EXPECT_EQ(std::vector<UINT>(ids, ids + count),
            (std::vector<UINT>{ID_PAGE_OPEN, 0, ID_TEST_EDIT_CUT, ID_EDIT_PLAIN, ID_VIEW_GRID}));
  delete[] ids;
  // The prompt string of the id is read here too, so the tip matches the one from the menu import.
  EXPECT_EQ(S(profile.GetCommand(ID_PAGE_OPEN)->m_strTipText), "\xB4\xF2\xBF\xAA\xD2\xB3\xC3\xE6");  // 打开页面

  // Button i is cut from x = 16 i: its first pixel is the silver mark, the next its colour.
  struct Case {
    UINT id;
    COLORREF color;
  };
  // The separator has no picture in the strip. The grid button is therefore the fifth id but the
  // fourth image, cut from x = 48.
  for (const Case& c : {Case{ID_PAGE_OPEN, RGB(255, 0, 0)}, Case{ID_EDIT_PLAIN, RGB(0, 0, 255)},
                        Case{ID_VIEW_GRID, RGB(255, 255, 0)}}) {
    SCOPED_TRACE(c.id);
    CTkProfileIcon* icon = profile.GetCommandIcon(c.id);
    // Both conditions are needed before the size and pixel checks, which use the bitmap handle.
    ASSERT_TRUE(icon && icon->IsBitmap());
    EXPECT_EQ(icon->GetSize(), CSize(16, 15));
    // The silver mark is still in the stored bitmap, so the import keeps the pixels as they are in
    // the strip.
    EXPECT_EQ(PixelOf(icon->GetBitmapHandle(), 0, 0), RGB(192, 192, 192));
    EXPECT_EQ(PixelOf(icon->GetBitmapHandle(), 1, 0), c.color);
    // The last pixel of the 16 x 15 image still has the button's own colour, so the cut does not
    // run into the neighbour.
    EXPECT_EQ(PixelOf(icon->GetBitmapHandle(), 15, 14), c.color);
  }
  // The icon set before the import is still there and was not replaced by a bitmap from the strip.
  EXPECT_FALSE(profile.GetCommandIcon(ID_TEST_EDIT_CUT)->IsBitmap());
  // Three images cut from the strip plus the icon the cut command had already. The separator adds
  // none.
  EXPECT_EQ(profile.GetIconCount(), 4);

  // A tool-bar resource without its bitmap fails just like an id with no resource at all.
  EXPECT_FALSE(profile.LoadToolBarResource(MAKEINTRESOURCE(IDR_NO_BITMAP)));
  EXPECT_FALSE(profile.LoadToolBarResource(MAKEINTRESOURCE(999)));
}

// Items refer to their images by index, so taking one image out must lower the index of each item
// behind it. Otherwise command 103 would point past the end of the store.
TEST(CommandProfile, RemovingAnImageRenumbersTheOnesAfterIt) {
  CTkCommandProfile profile("app");
  HICON hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  for (UINT id : {101u, 102u, 103u}) {
    profile.AllocateCommand(id);
    // The same handle is set three times, yet each command gets its own entry, with indexes 0, 1
    // and 2.
    ASSERT_TRUE(profile.SetCommandIcon(id, hIcon));
  }
  CTkProfileIcon* third = profile.GetCommandIcon(103);
  // A null icon removes the command's image. The call succeeds, and the command itself stays with
  // index -1.
  ASSERT_TRUE(profile.SetCommandIcon(102, nullptr));
  EXPECT_EQ(profile.GetCommand(101)->m_nIconIndex, 0);
  EXPECT_EQ(profile.GetCommand(102)->m_nIconIndex, -1);
  // Index 2 became 1 when entry 1 went away. The next check shows that it is still the same image
  // object, moved and not rebuilt.
  EXPECT_EQ(profile.GetCommand(103)->m_nIconIndex, 1);
  EXPECT_EQ(profile.GetCommandIcon(103), third);
  EXPECT_EQ(profile.GetIconCount(), 2);
  // An id of 0 and an id the profile does not know are both refused. Setting an icon does not
  // create the command.
  EXPECT_FALSE(profile.SetCommandIcon(0, hIcon));
  EXPECT_FALSE(profile.SetCommandIcon(555, hIcon));

  // A copied profile has images of its own.
  CTkCommandProfile copy;
  copy.CopyFrom(profile);
  EXPECT_EQ(S(copy.GetName()), "app");
  ASSERT_TRUE(copy.GetCommandIcon(103));
  // The pointers must differ, so the two profiles do not share image objects.
  EXPECT_NE(copy.GetCommandIcon(103), third);
  // The copied items point back to the copy, not to the profile they were taken from.
  EXPECT_EQ(copy.GetCommand(103)->m_pProfile, &copy);
}

// Covers how ids are handed out, refused and removed, and how flags select commands.
TEST(CommandProfile, CommandIds) {
  CTkCommandProfile profile;
  // Without an id the profile picks a free one itself, starting at 0xFFFE and going down.
  EXPECT_EQ(profile.AllocateCommand()->m_nCmdID, 0xFFFEu);
  EXPECT_EQ(profile.AllocateCommand()->m_nCmdID, 0xFFFDu);
  // The id was given out two lines above, and a second allocation of a taken id yields null.
  EXPECT_EQ(profile.AllocateCommand(0xFFFE), nullptr);
  EXPECT_TRUE(profile.AllocateCommand(7));

  // The item can be constructed with this id, but the profile refuses to add it, as it does with
  // id 0.
  CTkCommandItem tmpl(0x80000001u);
  EXPECT_FALSE(profile.AddCommand(tmpl));
  EXPECT_FALSE(profile.AddCommand(CTkCommandItem(0)));
  // Starts as true, so the false expected below proves that RemoveCommand writes the answer.
  bool removed = true;
  // Removing an unknown id still returns true. Only the second argument tells whether a command
  // was really there.
  EXPECT_TRUE(profile.RemoveCommand(8, &removed));
  EXPECT_FALSE(removed);
  EXPECT_TRUE(profile.RemoveCommand(7, &removed));
  EXPECT_TRUE(removed);
  EXPECT_FALSE(profile.IsCommandKnown(7));

  profile.GetCommand(0xFFFE)->SetUsageFrozen(true);
  // Both remaining commands are basic, but only 0xFFFE is also frozen. With true as the second
  // argument a command must carry all the given flags to be removed, so 0xFFFD stays.
  profile.RemoveCommandsWithFlags(TKCMD_BASIC | TKCMD_USAGE_FROZEN, true);
  EXPECT_FALSE(profile.IsCommandKnown(0xFFFE));
  EXPECT_TRUE(profile.IsCommandKnown(0xFFFD));

  // The list ends at the 0.
  const UINT basics[] = {0xFFFD, 0xF060, 0};
  EXPECT_FALSE(profile.SetBasicCommands(basics, false));  // a system command is refused
  // The call returned false, yet the id ahead of the refused one lost its basic flag. A false
  // result does not mean that nothing changed.
  EXPECT_FALSE(profile.GetCommand(0xFFFD)->IsBasicCommand());
}

// Checked, radio and indeterminate share one state, so setting one clears the one before it. A
// copy must take over the whole flag word, not just the known flags.
TEST(CommandProfile, CheckStatesExcludeEachOtherAndCopiesKeepEveryFlag) {
  CTkCommandItem item(100);
  item.SetChecked(true);
  item.SetRadio(true);
  EXPECT_FALSE(item.IsChecked());
  EXPECT_TRUE(item.IsRadio());
  item.SetIndeterminate(true);
  EXPECT_FALSE(item.IsRadio());
  item.m_dwStateFlags |= 0x200000;  // a bit without meaning travels along
  CTkCommandItem copy(item);
  EXPECT_EQ(copy.m_dwStateFlags, item.m_dwStateFlags);
  EXPECT_TRUE(copy.IsIndeterminate());
}

// Follows the counters through the cases that do not count, a normal use, the halving near the top
// of the 32-bit range, and a reset. The steps build on each other's numbers, so their order
// matters.
TEST(CommandProfile, UsageCountingHalvingAndShares) {
  CTkCommandProfile profile;
  CTkCommandItem* a = CountedItem(profile, 100, 9);
  CTkCommandItem* b = CountedItem(profile, 101, 7);
  CTkCommandItem* recent = profile.AllocateCommand(0xE110);
  recent->SetBasic(false);  // special ids stay basic
  CTkCommandItem* basic = profile.AllocateCommand(102);
  // The sum of the two counts set above, 9 + 7.
  profile.m_nTotalUsage = 16;

  // None of the three uses may count: the special id ignored SetBasic(false), the next item is
  // basic, and the third is frozen. The total stays 16.
  recent->CountUse();
  basic->CountUse();
  a->SetUsageFrozen(true);
  a->CountUse();
  EXPECT_EQ(profile.m_nTotalUsage, 16u);
  EXPECT_EQ(a->GetUsageCount(), 9u);
  a->SetUsageFrozen(false);

  a->CountUse();
  EXPECT_EQ(a->GetUsageCount(), 10u);
  EXPECT_EQ(profile.m_nTotalUsage, 17u);
  // 10 of 17 uses is 58.8 percent, and the fraction is dropped.
  EXPECT_EQ(a->GetUsagePercent(), 58u);
  EXPECT_FALSE(b->IsRarelyUsed());
  // The limit is set through an item but kept in the profile, so it applies to its other commands
  // too. 150 is cut to 100.
  b->SetRarelyUsedPercent(150);
  EXPECT_EQ(profile.m_nRarelyUsedPercent, 100);
  // b has 7 of 17 uses, about 41 percent, which lies below the new limit of 100. A basic command
  // is not rare even then.
  EXPECT_TRUE(b->IsRarelyUsed());
  EXPECT_FALSE(basic->IsRarelyUsed());

  // Reaching 0xFFFFFFFE halves the total and every count.
  profile.m_nTotalUsage = 0xFFFFFFFDu;
  // This use takes the total to 0xFFFFFFFE, which is halved to 0x7FFFFFFF. The count of a goes
  // from 10 to 11 and then to 5, that of b from 7 to 3, both rounded down.
  a->CountUse();
  EXPECT_EQ(profile.m_nTotalUsage, 0x7FFFFFFFu);
  EXPECT_EQ(a->GetUsageCount(), 5u);
  EXPECT_EQ(b->GetUsageCount(), 3u);

  // Shares of counts in the billions.
  a->m_nUsageCount = 0x7FFFFFFFu;
  profile.m_nTotalUsage = 0xFFFFFFFDu;
  // The count times 100 does not fit in 32 bits, so the share needs wider arithmetic to come out
  // as 50.
  EXPECT_EQ(a->GetUsagePercent(), 50u);

  b->SetUsageFrozen(true);
  // The reset clears the total and the counts, but a frozen item keeps its count. b still has 3
  // although the total is 0.
  profile.ResetUsage();
  EXPECT_EQ(profile.m_nTotalUsage, 0u);
  EXPECT_EQ(a->GetUsageCount(), 0u);
  EXPECT_EQ(b->GetUsageCount(), 3u);
  // With a total of 0 the share is 0 rather than a division by zero.
  EXPECT_EQ(a->GetUsagePercent(), 0u);
}

// Windows find their profile by name through their parents, and commands are then looked up in
// that profile.
TEST(CommandManager, ProfilesAndWindowBindings) {
  CTkCommandManager manager;
  // A null name stands for the default profile, which a new manager already has.
  ASSERT_TRUE(manager.GetProfile(nullptr));
  EXPECT_EQ(S(manager.GetProfile(nullptr)->GetName()), "default");

  // The frame holds child, and child holds grandChild. The loose window has no parent, so no
  // search from it can reach the frame.
  HWND frame = CreateWindow("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 50, 20, frame, nullptr, nullptr, nullptr);
  HWND grandChild = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 10, 10, child, nullptr, nullptr, nullptr);
  HWND loose = CreateWindow("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);

  // Passing a window binds it to the new profile in the same call.
  EXPECT_TRUE(manager.CreateProfile("Quelbo", frame));
  EXPECT_TRUE(manager.CreateProfile("Other"));
  // Returns true although the frame stays with Quelbo, so the result does not tell whether the
  // binding changed. The name lookups below do.
  EXPECT_TRUE(manager.BindWindow("Other", frame));  // the first binding stays
  EXPECT_FALSE(manager.BindWindow("Missing", loose));
  EXPECT_FALSE(manager.BindWindow("Other", nullptr));
  // Neither the grandchild nor its parent is bound, so the lookup climbs two levels to the frame.
  EXPECT_STREQ(manager.GetProfileNameOfWnd(grandChild), "Quelbo");
  EXPECT_STREQ(manager.GetProfileNameOfWnd(frame), "Quelbo");
  // An unbound window gives null, not the name of the default profile.
  EXPECT_EQ(manager.GetProfileNameOfWnd(loose), nullptr);

  ASSERT_TRUE(manager.AllocateCommand("Quelbo", 300));
  ASSERT_TRUE(manager.GetCommand(manager.GetProfileNameOfWnd(child), 300));
  EXPECT_FALSE(manager.GetCommand("Other", 300));
  EXPECT_FALSE(manager.AddCommand("Missing", CTkCommandItem(5)));
  // The command exists but has no image yet, so there is no handle to return.
  EXPECT_EQ(manager.GetCommandIconHandle("Quelbo", 300), nullptr);
  HICON hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  ASSERT_TRUE(manager.GetProfile("Quelbo")->SetCommandIcon(300, hIcon));
  EXPECT_TRUE(manager.GetCommandIconHandle("Quelbo", 300));

  EXPECT_EQ(CTkCommandManager::GetToolkitVersion(), 0x02020201u);
  // With true only the upper half of the version is returned: 0x02020201 gives 0x0202. The text
  // form writes the four bytes in turn.
  EXPECT_EQ(CTkCommandManager::GetToolkitVersion(true), 0x202u);
  EXPECT_EQ(S(CTkCommandManager::GetToolkitVersionText('.')), "2.2.2.1");
  EXPECT_TRUE(TkCmdManager()->GetProfile("default"));
  DestroyWindow(loose);
  // Destroying the frame takes child and grandChild with it. Only the loose window needed a call
  // of its own.
  DestroyWindow(frame);
}

// ---- Command updates ----

namespace {

const UINT ID_HANDLED = 2001, ID_COMMAND_ONLY = 2002, ID_NOBODY = 2003;

// Command target for the update test: one id with an update handler and one with only a command
// handler. ID_NOBODY is left out of the map on purpose.
class CUpdateTarget : public CCmdTarget {
 public:
  void OnUpdateHandled(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    // A check value of 2 means indeterminate, and the item must turn it into its own flag.
    pCmdUI->SetCheck(2);
    pCmdUI->SetText("\xD0\xC2\xC3\xFB\xD7\xD6");  // 新名字
  }
  void OnCommandOnly() {}
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpdateTarget, CCmdTarget)
  ON_UPDATE_COMMAND_UI(ID_HANDLED, OnUpdateHandled)
  ON_COMMAND(ID_COMMAND_ONLY, OnCommandOnly)
END_MESSAGE_MAP()

}  // namespace

// Runs the update of single items against the target above. The result tells whether the update
// was answered, not whether the item changed: ID_NOBODY returns false and is still disabled.
TEST(CommandItem, UpdateCmdUIWritesTheAnswersIntoTheItem) {
  CUpdateTarget target;
  struct Case {
    UINT id;
    bool enabledBefore;
    bool handled;
    bool enabled;
  };
  const Case cases[] = {
      {ID_HANDLED, false, true, true},
      {ID_COMMAND_ONLY, true, false, true},  // a handler but no update: left as it was
      {ID_NOBODY, true, false, false},       // nobody: disabled
      {0xF060, false, true, true},           // system and window-list commands are just enabled
      {0xFF03, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CTkCommandItem item(c.id);
    // Where the update should change the state, the item starts with the opposite one, so an
    // update that does nothing would be noticed.
    item.SetEnabled(c.enabledBefore);
    EXPECT_EQ(item.UpdateCmdUI(&target), c.handled);
    EXPECT_EQ(item.IsEnabled(), c.enabled);
  }
  CTkCommandItem item(ID_HANDLED);
  // The target's answer of 2 has to replace this check mark, not join it.
  item.SetChecked(true);
  item.UpdateCmdUI(&target);
  EXPECT_TRUE(item.IsIndeterminate());
  EXPECT_FALSE(item.IsChecked());
  EXPECT_EQ(S(item.m_strMenuText), "\xD0\xC2\xC3\xFB\xD7\xD6");  // 新名字
}

// ---- Delivery ----

namespace {

// One message as a test window saw it. The defaulted comparison lets a whole log be checked
// against an expected list at once.
struct Seen {
  std::string who;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::string text;  // of the delivered command's record
  bool operator==(const Seen&) const = default;
};
// Window procedures take no extra argument, so the log and the active page are globals. The log
// must be cleared before each case.
std::vector<Seen> g_seen;
HWND g_activePageFrame = nullptr;

// A registered message gets its number at run time, so it cannot be a case label and the
// procedures compare it with if. The static keeps the number after the first call.
UINT AllMenuMessage() {
  static const UINT msg = RegisterWindowMessage("QEV_ALL_MENU_MSG");
  return msg;
}

// Stands in for a page frame: it acts for the block-menu ids that carry a text.
LRESULT CALLBACK PageFrameProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == AllMenuMessage()) {
    const auto* record = reinterpret_cast<const TkMenuCommandRecord*>(lParam);
    // The text is copied into the log, and 0 takes the place of lParam, because the record's
    // address differs from run to run and could not be compared.
    g_seen.push_back({"page", message, wParam, 0, S(record->strText)});
    // Both ends of the range count, and the text must not be empty: 41237 with a text answers 1,
    // 41236 answers 0.
    return wParam >= 41237 && wParam <= 41437 && !record->strText.IsEmpty() ? 1 : 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// Stands in for the main frame: it relays the command record to the active page frame and
// answers what that frame answers.
LRESULT CALLBACK MainFrameProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == AllMenuMessage()) {
    // SendMessage returns only when the page is done, so the page's log entry comes before the
    // main frame's.
    LRESULT answer = g_activePageFrame ? SendMessage(g_activePageFrame, message, wParam, lParam) : 0;
    // The lParam field holds the page's answer here, not the message's own parameter.
    g_seen.push_back({"main", message, wParam, answer, ""});
    return answer;
  }
  if (message == WM_COMMAND || message == WM_SYSCOMMAND) {
    g_seen.push_back({"main", message, wParam, lParam, ""});
    // Anything but zero makes a sent command count as accepted.
    return 1;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// The procedure belongs to the window class, so each procedure needs a class name of its own.
HWND MakeWindow(const char* cls, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  return CreateWindow(cls, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(CommandItem, PostedCommandsGoAsTheMenuRecordFirstThenTheCommand) {
  HWND main = MakeWindow("TkTestMainFrame", MainFrameProc);
  HWND page = MakeWindow("TkTestPageFrame", PageFrameProc);
  g_activePageFrame = page;
  CTkCommandProfile profile;

  struct Case {
    UINT id;
    const char* text;
    LRESULT pageAnswer;
  };
  // The first two ids are the ends of the accepted range, the next two lie just outside it, and
  // the last is inside but has no text.
  const Case cases[] = {
      {41237, "\xD7\xD4\xD1\xA1\xB9\xC9", 1}, {41437, "\xB0\xE5\xBF\xE9", 1}, {41236, "\xB0\xE5\xBF\xE9", 0}, {41438, "\xB0\xE5\xBF\xE9", 0}, {41300, "", 0},  // 自选股 板块 板块 板块
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    g_seen.clear();
    // Each case gets a new counted item that starts at 0, so one delivery must leave it at 1.
    CTkCommandItem* item = CountedItem(profile, c.id);
    item->m_strMenuText = c.text;
    ASSERT_TRUE(item->Deliver(main, false));
    // Posted messages arrive only when the queue is pumped, so the log is complete only after
    // this.
    PumpUntilIdle(1000);
    // WM_COMMAND follows even when the page answered 1. That answer does not stop the command.
    const std::vector<Seen> expected = {
        {"page", AllMenuMessage(), c.id, 0, c.text},
        {"main", AllMenuMessage(), c.id, c.pageAnswer, ""},
        {"main", WM_COMMAND, c.id, 0, ""},
    };
    EXPECT_EQ(g_seen, expected);
    EXPECT_EQ(item->GetUsageCount(), 1u);
  }
  EXPECT_EQ(TkLastDeliveredCommand().nCmdID, 41300u);

  // Sent commands go alone and answer whether the window's result was not zero; system
  // commands carry the cursor position.
  g_seen.clear();
  SetCursorPos(33, 44);
  CTkCommandItem close(0xF060);
  // The command is sent, so its result is known at once: the main frame returns 1 and Deliver
  // returns true.
  ASSERT_TRUE(close.Deliver(main, true));
  CTkCommandItem other(41240);
  ASSERT_TRUE(other.Deliver(main, false));
  PumpUntilIdle(1000);
  // One entry for the system command, then three for the posted one: page, main frame and
  // WM_COMMAND.
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0], (Seen{"main", WM_SYSCOMMAND, 0xF060, MAKELPARAM(33, 44), ""}));
  EXPECT_EQ(g_seen[3], (Seen{"main", WM_COMMAND, 41240, 0, ""}));
  EXPECT_FALSE(close.Deliver(nullptr, true));

  // Cleared before the page is destroyed, so the main frame can no longer relay to a dead window.
  g_activePageFrame = nullptr;
  DestroyWindow(page);
  DestroyWindow(main);
  PumpUntilIdle(1000);
}

// Imports commands from a live tool-bar control instead of a resource. One button is new to the
// profile, one is known, and between them is a separator.
TEST(CommandProfile, ToolBarControlButtonsBecomeCommands) {
  HWND parent = CreateWindow("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
  CToolBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), CWnd::FromHandle(parent), 50));
  // The control has to know the structure size before buttons are added.
  bar.SetButtonStructSize(sizeof(TBBUTTON));
  CTkCommandProfile profile;
  EXPECT_FALSE(profile.LoadToolBarCommands(&bar));  // no images

  HIMAGELIST images = ImageList_Create(16, 15, ILC_COLOR24 | ILC_MASK, 2, 0);
  HBITMAP strip = LoadBitmap(nullptr, MAKEINTRESOURCE(IDR_TOOLS));
  // The silver pixels become transparent. The list takes its own copy of the images, so the strip
  // can be deleted straight away.
  ImageList_AddMasked(images, strip, RGB(192, 192, 192));
  DeleteObject(strip);
  bar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  char open[] = "Open", grid[] = "Grid";
  TBBUTTON buttons[3] = {};
  buttons[0] = {0, ID_PAGE_OPEN, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(open)};
  // A separator has id 0 and -1 in place of a text, and must not become a command.
  buttons[1] = {0, 0, 0, BTNS_SEP, {}, 0, -1};
  buttons[2] = {3, ID_VIEW_GRID, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(grid)};
  ASSERT_TRUE(bar.AddButtons(3, buttons));
  profile.AllocateCommand(ID_VIEW_GRID);
  // Gives the known command an image before the import, which must then leave it alone.
  ASSERT_TRUE(profile.SetCommandIcon(ID_VIEW_GRID, LoadIcon(nullptr, IDI_APPLICATION)));

  ASSERT_TRUE(profile.LoadToolBarCommands(&bar));
  EXPECT_EQ(profile.GetItems().size(), 2u);
  EXPECT_EQ(S(profile.GetCommand(ID_PAGE_OPEN)->m_strShortText), "Open");
  // The button carries only the short text. The tip comes from the string resource of the same id.
  EXPECT_EQ(S(profile.GetCommand(ID_PAGE_OPEN)->m_strTipText), "\xB4\xF2\xBF\xAA\xD2\xB3\xC3\xE6");  // 打开页面
  EXPECT_EQ(S(profile.GetCommand(ID_VIEW_GRID)->m_strShortText), "");  // a known command keeps its texts
  ASSERT_TRUE(profile.GetCommandIcon(ID_PAGE_OPEN));
  EXPECT_FALSE(profile.GetCommandIcon(ID_PAGE_OPEN)->IsEmpty());
  EXPECT_EQ(profile.GetCommandIcon(ID_PAGE_OPEN)->GetSize().cx, 16);  // an icon's height comes from its hot spot
  // One image for the open button and the icon set by hand for the grid command.
  EXPECT_EQ(profile.GetIconCount(), 2);  // the grid button's own image is not added
  DestroyWindow(parent);
  // The control does not own the list, so it is freed here, after the window that used it is gone.
  ImageList_Destroy(images);
}
