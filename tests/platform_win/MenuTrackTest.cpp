// Pop-up menus and the menu bar run by keys and by the mouse: what is chosen, the messages
// the owner hears and their order, owner-drawn items, the system menu, and how it looks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Commands are compared by number alone, so these ids must stay apart from the ids of the sample
// File menu.
enum { kCut = 301, kCopy = 302 };

// Only the raw parameters are kept. An lParam that was a pointer may be dead once the message
// returns, so the tests compare its words or test it for null and do not follow it.
struct Heard {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// OwnerProc fills this in order of arrival. SetUp empties it after the owner window is made, and
// tests that run several steps empty it again between them.
std::vector<Heard> g_heard;
std::function<void()> g_onIdle;  // run once, at the menu loop's first idle moment
// Copies of what each WM_DRAWITEM carried. Their hDC is good only while that message is handled,
// so later checks read the plain fields.
std::vector<DRAWITEMSTRUCT> g_drawn;
bool g_takeF10 = false;  // the owner takes F10's press itself

// Decides what enters g_heard. WM_ENTERIDLE is left out because it only drives g_onIdle, and its
// number would depend on how often the loop finds nothing to do.
bool IsMenuMessage(UINT m) {
  switch (m) {
    case WM_ENTERMENULOOP: case WM_EXITMENULOOP: case WM_INITMENU: case WM_INITMENUPOPUP:
    case WM_UNINITMENUPOPUP: case WM_MENUSELECT: case WM_MENUCHAR: case WM_COMMAND: case WM_SYSCOMMAND:
    case WM_MEASUREITEM: case WM_DRAWITEM:
      return true;
  }
  return false;
}

// Records a message before acting on it, so g_heard keeps the order of arrival even when handling
// one message sends another. What is not answered here goes to DefWindowProc, which turns Alt, F10
// and caption clicks into menu commands.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT m, WPARAM wp, LPARAM lp) {
  if (IsMenuMessage(m)) g_heard.push_back({m, wp, lp});
  switch (m) {
    case WM_SYSKEYDOWN:
      // Only the press is swallowed. The release still reaches DefWindowProc, which must not open
      // the bar on the release alone.
      if (g_takeF10 && wp == VK_F10) return 0;
      break;
    case WM_ENTERIDLE:
      if (g_onIdle) {
        // The step is moved out and the global cleared before the call, so the step may install
        // the next one, and a further idle message while it pumps cannot run it twice. A
        // moved-from std::function has no promised state, hence the explicit nullptr.
        auto f = std::move(g_onIdle);
        g_onIdle = nullptr;
        f();
      }
      return 0;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      // itemData is the value given to AppendMenu, so the items with 10 and 20 ask for widths of
      // 70 and 80.
      mis->itemWidth = 60 + static_cast<UINT>(mis->itemData);
      mis->itemHeight = 24;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      g_drawn.push_back(*dis);
      // Red for selected and blue otherwise lets a test read an item's state from a single pixel.
      HBRUSH b = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 0, 255));
      FillRect(dis->hDC, &dis->rcItem, b);
      DeleteObject(b);
      return TRUE;
    }
  }
  return DefWindowProc(hwnd, m, wp, lp);
}

// The static initialiser registers the class on the first call only; later calls just return the
// name, since registering it again would fail.
const char* OwnerClass() {
  static bool done = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "MenuOwner";
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    return RegisterClass(&wc) != 0;
  }();
  (void)done;
  return "MenuOwner";
}

// The sample bar with Exit checked, and Edit(&E): Cut, Copy.
struct Menus : SampleFileMenu {
  HMENU edit = CreatePopupMenu();
  // The base is built first, so bar already exists when Edit is appended. From then on edit
  // belongs to bar, and DestroyMenu on bar frees it too.
  Menus() : SampleFileMenu(MF_CHECKED) {
    AppendMenu(edit, MF_STRING, kCut, "Cu&t");
    AppendMenu(edit, MF_STRING, kCopy, "&Copy");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  }
};

POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void Click(POINT p) {
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
}

// The keys wait in the input queue, so a test can inject them before TrackPopupMenu, which blocks
// until its loop has read enough of them to end.
void Keys(const std::vector<UINT>& keys) {
  for (UINT k : keys) InjectKeyPress(k);
}

class MenuTrack : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    owner_ = CreateWindowEx(0, OwnerClass(), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
    // The messages of creation and activation are delivered first, so that clearing the logs below
    // leaves only what the test itself causes.
    PumpUntilIdle();
    g_heard.clear();
    g_drawn.clear();
    g_onIdle = nullptr;
    // A menu that a fault left open would hang the test: it is closed after a while.
    SetTimer(owner_, 999, 5000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
  }
  void TearDown() override {
    // The steps capture test locals by reference. One that did not run must be dropped before a
    // later menu loop could call it.
    g_onIdle = nullptr;
    ResetWindows();
  }
  // Gives the wParam of each recorded message of one kind, in order. The value is cut to a UINT,
  // so a menu handle must be cut the same way before it is compared.
  std::vector<UINT> Heard(UINT which) const {
    std::vector<UINT> out;
    for (const auto& h : g_heard)
      if (h.message == which) out.push_back(static_cast<UINT>(h.wParam));
    return out;
  }
  HWND owner_ = nullptr;
};

TEST_F(MenuTrack, ReturnCmdChosenByKeys) {
  Menus m;
  // The keys start with nothing selected. Three Downs reach "Recent" at position 3: Open and the
  // grayed item take one each, and position 2 is stepped over. Return on the grayed item leaves
  // the menu open, so that case needs an Escape to end, and chosen is then 0.
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    UINT chosen;
  } cases[] = {
      {"first item", {VK_DOWN, VK_RETURN}, kMenuOpen},
      {"up wraps to the last", {VK_UP, VK_RETURN}, kMenuExit},
      {"grayed item is not chosen", {VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, 0},
      {"into the sub-menu", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, kMenuRecent2},
      {"out of the sub-menu", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, kMenuExit},
      {"home and end", {VK_END, VK_HOME, VK_RETURN}, kMenuOpen},
      {"mnemonic", {'X'}, kMenuExit},
      {"mnemonic opens the sub-menu", {'R', '2'}, kMenuRecent2},
      {"escape", {VK_ESCAPE}, 0},
  };
  for (const auto& c : cases) {
    Keys(c.keys);
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m.file, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr)), c.chosen)
        << c.name;
    // With TPM_RETURNCMD the choice is the return value and no command is posted. The log is not
    // cleared between cases, so this also catches a command delivered by the pump of an earlier
    // case.
    EXPECT_TRUE(Heard(WM_COMMAND).empty()) << c.name;
    PumpUntilIdle();
    EXPECT_EQ(FindWindow(QMENU_CLASS, nullptr), nullptr) << c.name;  // every pop-up is gone
  }
  DestroyMenu(m.bar);
}

TEST_F(MenuTrack, ChosenByMouseAndPostedAsCommand) {
  Menus m;
  // Over "Recent" its sub-menu opens; a click in it chooses.
  g_onIdle = [&] {
    RECT r;
    ASSERT_TRUE(GetMenuItemRect(owner_, m.file, 3, &r));
    InjectMouse(Center(r).x, Center(r).y, WM_MOUSEMOVE);
    // Replacing g_onIdle from inside the running step is fine because OwnerProc moved that step to
    // a local. The second step waits for the next idle moment, when the mouse move has opened the
    // sub-menu and its items have rectangles.
    g_onIdle = [&] {
      RECT s;
      ASSERT_TRUE(GetMenuItemRect(owner_, m.recent, 0, &s));
      // The answer is a position in the menu, not a command id.
      EXPECT_EQ(MenuItemFromPoint(owner_, m.recent, Center(s)), 0);
      Click(Center(s));
    };
  };
  EXPECT_TRUE(TrackPopupMenu(m.file, 0, 150, 150, 0, owner_, nullptr));
  EXPECT_TRUE(Heard(WM_COMMAND).empty());  // posted, not sent
  PumpUntilIdle();
  EXPECT_EQ(Heard(WM_COMMAND), (std::vector<UINT>{kMenuRecent1}));

  // A click on a grayed item chooses nothing; one outside every menu ends it.
  g_onIdle = [&] {
    RECT r;
    GetMenuItemRect(owner_, m.file, 1, &r);
    Click(Center(r));
    // This point lies outside both the pop-up and the owner, which starts at 100,100. The click on
    // the grayed item leaves the menu open, so this one is needed to end the call.
    Click(POINT{5, 5});
  };
  EXPECT_EQ(TrackPopupMenu(m.file, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr), 0);

  // The right button chooses only with TPM_RIGHTBUTTON.
  for (UINT flags : {0u, static_cast<UINT>(TPM_RIGHTBUTTON)}) {
    g_onIdle = [&] {
      RECT r;
      GetMenuItemRect(owner_, m.file, 0, &r);
      POINT p = Center(r);
      InjectMouse(p.x, p.y, WM_MOUSEMOVE);
      InjectMouse(p.x, p.y, WM_RBUTTONDOWN);
      InjectMouse(p.x, p.y, WM_RBUTTONUP);
      // Ends the menu when the right click chose nothing; with TPM_RIGHTBUTTON the choice has
      // already ended it.
      InjectKeyPress(VK_ESCAPE);
    };
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m.file, TPM_RETURNCMD | flags, 150, 150, 0, owner_, nullptr)),
              flags ? static_cast<UINT>(kMenuOpen) : 0u);
  }
  DestroyMenu(m.bar);
}

TEST_F(MenuTrack, NotificationsInOrder) {
  Menus m;
  // The Downs select 101, the grayed 102 and then "Recent"; Right opens its sub-menu on 201. The
  // first Escape closes the sub-menu and the second the File menu.
  Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE});
  EXPECT_EQ(TrackPopupMenu(m.file, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr), 0);
  std::vector<std::string> seen;
  for (const auto& h : g_heard) {
    std::string s;
    switch (h.message) {
      case WM_ENTERMENULOOP: s = "enter " + std::to_string(h.wParam); break;
      case WM_EXITMENULOOP: s = "exit " + std::to_string(h.wParam); break;
      case WM_INITMENU: s = std::string("init ") + (reinterpret_cast<HMENU>(h.wParam) == m.file ? "file" : "?"); break;
      case WM_INITMENUPOPUP:
        // The low word of lParam is the position of the item that opens the pop-up: 3 for
        // "Recent", and 0 for the tracked menu, which has no parent item.
        s = std::string("popup ") + (reinterpret_cast<HMENU>(h.wParam) == m.file ? "file" : "recent") + " " +
            std::to_string(LOWORD(h.lParam));
        break;
      case WM_UNINITMENUPOPUP: s = std::string("unpopup ") + (reinterpret_cast<HMENU>(h.wParam) == m.file ? "file" : "recent"); break;
      case WM_MENUSELECT:
        // An item with a sub-menu is reported by position, hence "select 3", others by id. The
        // closing WM_MENUSELECT has 0xFFFF as its flags and a null lParam; as 0xFFFF contains each
        // flag bit, it is ruled out before MF_POPUP and MF_GRAYED are tested.
        s = "select " + std::to_string(LOWORD(h.wParam)) + ((HIWORD(h.wParam) & MF_POPUP) && HIWORD(h.wParam) != 0xFFFF ? " popup" : "") +
            ((HIWORD(h.wParam) & MF_GRAYED) && HIWORD(h.wParam) != 0xFFFF ? " grayed" : "") + (h.lParam ? "" : " end");
        break;
      default: continue;
    }
    seen.push_back(s);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"enter 1", "init file", "popup file 0", "select 101", "select 102 grayed",
                                            "select 3 popup", "popup recent 3", "select 201", "unpopup recent",
                                            "unpopup file", "select 0 end", "exit 1"}));

  // TPM_NONOTIFY: the owner hears nothing of the menu.
  g_heard.clear();
  Keys({VK_DOWN, VK_RETURN});
  EXPECT_EQ(TrackPopupMenu(m.file, TPM_RETURNCMD | TPM_NONOTIFY, 150, 150, 0, owner_, nullptr), kMenuOpen);
  EXPECT_TRUE(g_heard.empty());
  DestroyMenu(m.bar);
}

TEST_F(MenuTrack, MenuBarMakesRoomAndOpensByAltAndMouse) {
  Menus m;
  RECT before, after;
  GetClientRect(owner_, &before);
  ASSERT_TRUE(SetMenu(owner_, m.bar));
  EXPECT_EQ(GetMenu(owner_), m.bar);
  GetClientRect(owner_, &after);
  // The bar takes its height from the client area, not from the window's outer size.
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  RECT file;
  ASSERT_TRUE(GetMenuItemRect(owner_, m.bar, 0, &file));
  // GetMenuItemRect answers in screen coordinates, which is what WM_NCHITTEST expects in lParam.
  EXPECT_EQ(SendMessage(owner_, WM_NCHITTEST, 0, MAKELPARAM(Center(file).x, Center(file).y)), HTMENU);
  PumpUntilIdle();

  auto press = [](UINT k) { return std::vector<std::pair<UINT, bool>>{{k, true}, {k, false}}; };
  // Alt stays down around the key, giving four events: Alt down, key down, key up, Alt up.
  // press(VK_MENU) followed by press of the key is a different path, in which Alt alone activates
  // the bar first.
  auto alt = [](UINT k) { return std::vector<std::pair<UINT, bool>>{{VK_MENU, true}, {k, true}, {k, false}, {VK_MENU, false}}; };
  auto seq = [](std::initializer_list<std::vector<std::pair<UINT, bool>>> parts) {
    std::vector<std::pair<UINT, bool>> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // "Alt, right, down, enter" activates the bar on File, moves to Edit, opens it on Cut and
  // chooses 301. In "alt+f, left" File is the first bar item, so Left wraps to Edit, which opens
  // with Cut selected.
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, bool>> keys;  // key, down
    UINT command;
  } cases[] = {
      {"alt, right, down, enter", seq({press(VK_MENU), press(VK_RIGHT), press(VK_DOWN), press(VK_RETURN)}), kCut},
      {"f10, enter, enter", seq({press(VK_F10), press(VK_RETURN), press(VK_RETURN)}), kMenuOpen},
      {"alt+e then c", seq({alt('E'), press('C')}), kCopy},
      {"alt+f, left wraps to edit", seq({alt('F'), press(VK_LEFT), press(VK_RETURN)}), kCut},
      {"alt, escape", seq({press(VK_MENU), press(VK_ESCAPE)}), 0},
      {"alt, then e and c", seq({press(VK_MENU), press('E'), press('C')}), kCopy},
  };
  for (const auto& c : cases) {
    g_heard.clear();
    for (auto [k, down] : c.keys) InjectKey(k, down);
    ASSERT_TRUE(PumpUntilIdle()) << c.name;
    std::vector<UINT> want;
    if (c.command) want.push_back(c.command);
    EXPECT_EQ(Heard(WM_COMMAND), want) << c.name;
    // Exactly one WM_INITMENU per case, naming the bar and not the pop-up that opens from it. Both
    // sides cut the handle to a UINT, so they still match.
    EXPECT_EQ(Heard(WM_INITMENU), (std::vector<UINT>{static_cast<UINT>(reinterpret_cast<UINT_PTR>(m.bar))})) << c.name;
  }
  // A window that takes F10's press itself keeps the bar shut when the key is let go (the
  // Escape would close a bar opened by mistake).
  g_takeF10 = true;
  g_heard.clear();
  for (auto [k, down] : seq({press(VK_F10), press(VK_ESCAPE)})) InjectKey(k, down);
  ASSERT_TRUE(PumpUntilIdle());
  g_takeF10 = false;
  EXPECT_TRUE(Heard(WM_INITMENU).empty());

  // A click on the bar opens the pop-up under the item; a click in it chooses.
  g_heard.clear();
  g_onIdle = [&] {
    RECT r;
    ASSERT_TRUE(GetMenuItemRect(owner_, m.file, 0, &r));
    EXPECT_GE(r.top, file.bottom);  // below the bar item
    // The rows start 3 pixels inside the pop-up, half of the 6 that the owner-drawn test below
    // counts for both borders.
    EXPECT_EQ(r.left, file.left + 3);
    Click(Center(r));
  };
  Click(Center(file));
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Heard(WM_COMMAND), (std::vector<UINT>{kMenuOpen}));
  // The bar goes with its window.
  DestroyWindow(owner_);
  // A menu attached to a window is destroyed with it, sub-menus included, which is why this test
  // does not call DestroyMenu.
  EXPECT_FALSE(IsMenu(m.bar));
  EXPECT_FALSE(IsMenu(m.recent));
}

TEST_F(MenuTrack, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  HMENU popup = CreatePopupMenu();
  // For MF_OWNERDRAW the last argument is no text but a plain value that comes back as itemData
  // when the item is measured and drawn.
  AppendMenu(popup, MF_OWNERDRAW, 1, reinterpret_cast<LPCSTR>(10));
  AppendMenu(popup, MF_OWNERDRAW | MF_CHECKED, 2, reinterpret_cast<LPCSTR>(20));
  // Shows that the idle step ran to its end: a failed ASSERT inside the lambda leaves only the
  // lambda, not the test.
  bool looked = false;
  g_onIdle = [&] {
    HWND wnd = FindWindow(QMENU_CLASS, nullptr);
    ASSERT_TRUE(wnd);
    // Lets the pop-up paint before its pixels are read.
    PumpUntilIdle();
    RECT wr;
    GetWindowRect(wnd, &wr);
    // The widest item (60 + 20) beside the check column, and two rows of 24, in the border.
    EXPECT_EQ(wr.bottom - wr.top, 2 * 24 + 6);
    EXPECT_EQ(wr.right - wr.left, 80 + GetSystemMetrics(SM_CXMENUCHECK) + 4 + 6);
    HDC dc = GetWindowDC(wnd);
    // The window DC starts at the border, so with 3 pixels of it the rows span 3 to 27 and 27 to
    // 51; y 10 falls in the first and y 30 in the second.
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 10, 30), RGB(255, 0, 0));  // the second, selected by the key below
    ReleaseDC(wnd, dc);
    looked = true;
    InjectKeyPress(VK_ESCAPE);
  };
  // Queued before the menu opens. With nothing selected, Up wraps to the last item.
  InjectKeyPress(VK_UP);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 200, 200, 0, owner_, nullptr), 0);
  EXPECT_TRUE(looked);
  EXPECT_EQ(Heard(WM_MEASUREITEM).size(), 2u);
  ASSERT_FALSE(g_drawn.empty());
  bool sawSelected = false;
  for (const auto& d : g_drawn) {
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_MENU));
    // For a menu item hwndItem holds the menu handle, not a window.
    EXPECT_EQ(d.hwndItem, reinterpret_cast<HWND>(popup));
    if (d.itemID == 2) {
      EXPECT_TRUE(d.itemState & ODS_CHECKED);
      EXPECT_EQ(d.itemData, 20u);
      // An item may be drawn several times in different states, so the flag gathers over the
      // draws; one selected draw is enough.
      sawSelected |= (d.itemState & ODS_SELECTED) != 0;
    }
  }
  EXPECT_TRUE(sawSelected);
  DestroyMenu(popup);
}

TEST_F(MenuTrack, SystemMenuAndEndMenu) {
  HMENU sys = GetSystemMenu(owner_, FALSE);
  ASSERT_TRUE(sys);
  EXPECT_EQ(GetSystemMenu(owner_, FALSE), sys);
  EXPECT_EQ(GetMenuItemCount(sys), 7);
  // The owner is neither minimised nor maximised, so there is nothing to restore.
  EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuDefaultItem(sys, FALSE, 0), static_cast<UINT>(SC_CLOSE));
  // Without a sizing frame or minimise and maximise boxes, the system menu shrinks to the commands
  // that still apply.
  HWND dialogLike = CreateWindowEx(0, OwnerClass(), "dlg", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
  HMENU small = GetSystemMenu(dialogLike, FALSE);
  EXPECT_EQ(GetMenuItemCount(small), 3);  // move, a separator, close
  EXPECT_EQ(GetMenuItemID(small, 0), static_cast<UINT>(SC_MOVE));

  // Alt+Space opens it; its commands arrive as WM_SYSCOMMAND and act.
  InjectKey(VK_MENU, true);
  InjectKeyPress(VK_SPACE);
  InjectKey(VK_MENU, false);
  InjectKeyPress('X');
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_TRUE(IsZoomed(owner_));
  std::vector<UINT> popups;
  // The high word of lParam is TRUE only for a window's system menu. The list must hold a single
  // entry, so no other pop-up may open on the way.
  for (const auto& h : g_heard)
    if (h.message == WM_INITMENUPOPUP) popups.push_back(HIWORD(h.lParam));
  EXPECT_EQ(popups, (std::vector<UINT>{TRUE}));  // the system menu's flag

  // A click on the caption icon opens it too; EndMenu from a timer closes it.
  ShowWindow(owner_, SW_RESTORE);
  PumpUntilIdle();
  g_heard.clear();
  SetTimer(owner_, 7, 10, [](HWND h, UINT, UINT_PTR id, DWORD) {
    // The timer would go on firing, so it is killed first and EndMenu runs once. The menu loop has
    // to dispatch WM_TIMER for this to work at all.
    KillTimer(h, id);
    EndMenu();
  });
  RECT wr;
  GetWindowRect(owner_, &wr);
  POINT icon{wr.left + 12, wr.top + 12};
  ASSERT_EQ(SendMessage(owner_, WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y)), HTSYSMENU);
  InjectMouse(icon.x, icon.y, WM_LBUTTONDOWN);
  InjectMouse(icon.x, icon.y, WM_LBUTTONUP);
  ASSERT_TRUE(PumpUntilIdle(3000));
  EXPECT_EQ(Heard(WM_EXITMENULOOP).size(), 1u);
  // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are masked off
  // before comparing. The single entry is the one that opened the menu; EndMenu chooses nothing.
  EXPECT_TRUE(Heard(WM_SYSCOMMAND).size() == 1 && (Heard(WM_SYSCOMMAND)[0] & 0xFFF0) == SC_MOUSEMENU);
  // TRUE throws away the window's own copy of the system menu and returns null, so the handle
  // taken at the start is no longer a menu.
  EXPECT_EQ(GetSystemMenu(owner_, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
}

TEST_F(MenuTrack, ScreenshotOfMenuBarAndOpenPopup) {
  Menus m;
  SetMenu(owner_, m.bar);
  CheckMenuRadioItem(m.recent, 0, 1, 1, MF_BYPOSITION);
  PumpUntilIdle();
  std::string path = std::string(QUELBO_BINARY_DIR) + "/menu_screen.png";
  g_onIdle = [&] {
    PumpUntilIdle();
    EXPECT_TRUE(QSaveWindowImage(nullptr, path.c_str()));
    // One Escape for each level: the sub-menu, the File pop-up and the bar itself.
    InjectKeyPress(VK_ESCAPE);
    InjectKeyPress(VK_ESCAPE);
    InjectKeyPress(VK_ESCAPE);
  };
  InjectKey(VK_MENU, true);
  InjectKeyPress('F');
  InjectKey(VK_MENU, false);
  // Alt+F opens File with its first item selected, so two Downs reach "Recent" here where three
  // are needed in a tracked pop-up.
  Keys({VK_DOWN, VK_DOWN, VK_RIGHT});
  ASSERT_TRUE(PumpUntilIdle());
  // Only the presence of the file is checked; the picture is not compared with anything.
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  fclose(f);
}

}  // namespace
