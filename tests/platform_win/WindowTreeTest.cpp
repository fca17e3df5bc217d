// The window tree: sibling order, owners, re-parenting, finding windows by point, and the
// minimised and maximised states of top-level windows.
#include <gtest/gtest.h>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Builds small trees of top-level windows and children with plain Win32 calls, changes them, and
// reads back order, parents, hit tests and show states. Windows come from Top and Kid with fixed
// sizes, 400 by 300 at (100, 100) and 100 by 80, so the points in the tests can be worked out by
// hand. They use the class from RecorderClass(), and the destruction test reads the message order
// from the Recorded() log. ResetWindows runs before and after each test, because the desktop order
// and that log are shared.
class WindowTree : public ::testing::Test {
 protected:
  void SetUp() override { ResetWindows(); }
  void TearDown() override { ResetWindows(); }
  static HWND Top(const char* name, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND owner = nullptr,
                  DWORD exStyle = 0) {
    // Without WS_CHILD, the parent argument names the owner, so the same call makes owned pop-ups.
    return CreateWindowEx(exStyle, RecorderClass(), name, style, 100, 100, 400, 300, owner, nullptr, nullptr, nullptr);
  }
  static HWND Kid(HWND parent, const char* name, int x, int y, int id, DWORD style = WS_VISIBLE) {
    // For a WS_CHILD window the menu argument carries the child's id. The cast through INT_PTR
    // widens the int to pointer size first.
    return CreateWindowEx(0, RecorderClass(), name, WS_CHILD | style, x, y, 100, 80, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  static std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> out;
    // GW_CHILD starts at the front-most child, so the list runs front to back and holds direct
    // children, not grandchildren.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
  }
};

TEST_F(WindowTree, SiblingOrderFollowsCreationAndZOrderChanges) {
  HWND top = Top("top");
  HWND a = Kid(top, "a", 0, 0, 1), b = Kid(top, "b", 50, 0, 2), c = Kid(top, "c", 100, 0, 3);
  // Children keep the order they were made in (the tab order of dialogs).
  EXPECT_EQ(ChildrenOf(top), (std::vector<HWND>{a, b, c}));
  EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
  EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDPREV), nullptr);
  EXPECT_EQ(GetTopWindow(top), a);
  EXPECT_EQ(GetDlgItem(top, 2), b);
  EXPECT_EQ(GetDlgCtrlID(c), 3);

  // The two flags make the call ignore the zero position and size, so the z-order is what changes.
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(ChildrenOf(top), (std::vector<HWND>{c, a, b}));
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(ChildrenOf(top), (std::vector<HWND>{a, b, c}));
  // The second argument names the window that will stand just in front of the moved one: a, b, c
  // becomes b, a, c.
  SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // after b
  EXPECT_EQ(ChildrenOf(top), (std::vector<HWND>{b, a, c}));

  std::vector<HWND> enumerated;
  EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        // The lambda captures nothing, as it must to become a plain callback pointer; the vector
        // therefore travels through the LPARAM. Returning TRUE keeps the enumeration going.
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&enumerated));
  EXPECT_EQ(enumerated, (std::vector<HWND>{b, a, c}));

  // Topmost windows stay in front of the others.
  HWND pinned = Top("pinned", WS_POPUP | WS_VISIBLE, nullptr, WS_EX_TOPMOST);
  // A new top-level window normally goes to the front. This one is made after pinned and must
  // still come second.
  HWND later = Top("later");
  EXPECT_EQ(GetTopWindow(nullptr), pinned);
  EXPECT_EQ(GetWindow(pinned, GW_HWNDNEXT), later);
  SetWindowPos(pinned, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(GetWindowLong(pinned, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowTree, OwnersParentsAndDestruction) {
  HWND owner = Top("owner");
  HWND popup = Top("popup", WS_POPUP | WS_VISIBLE, owner);
  HWND child = Kid(owner, "child", 0, 0, 1);
  HWND grandChild = Kid(child, "grand", 0, 0, 2);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  EXPECT_EQ(GetParent(popup), owner);  // a pop-up's parent is its owner
  EXPECT_EQ(GetParent(child), owner);
  EXPECT_EQ(GetParent(owner), nullptr);
  EXPECT_TRUE(IsChild(owner, grandChild));
  // IsChild follows parent links, not ownership, although GetParent names the owner for popup.
  EXPECT_FALSE(IsChild(owner, popup));
  EXPECT_EQ(GetAncestor(grandChild, GA_ROOT), owner);
  EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), owner);

  // Another parent: the window and its children move along.
  HWND other = Top("other");
  EXPECT_EQ(SetParent(child, other), owner);
  EXPECT_EQ(GetParent(child), other);
  EXPECT_TRUE(IsChild(other, grandChild));
  EXPECT_FALSE(IsChild(owner, grandChild));
  // By now the chain is other, child, grandChild, so this call would make other a descendant of
  // itself. It must fail and leave the tree as it was.
  EXPECT_EQ(SetParent(other, grandChild), nullptr);  // no loops

  // Destroying the owner destroys what it owns; children go before their parent.
  Recorded().clear();
  HWND ownedKid = Kid(popup, "ownedKid", 0, 0, 3);
  // Creating ownedKid sends messages too. They are dropped here so that the log starts with the
  // destruction.
  Recorded().clear();
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_FALSE(IsWindow(ownedKid));
  EXPECT_TRUE(IsWindow(other));
  // A handle in use a moment ago answers nothing once its window is gone.
  const size_t recorded = Recorded().size();
  // The return value alone could also come from a window that answered 0, so the log size is
  // compared as well to show that no procedure ran.
  EXPECT_EQ(SendMessage(popup, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetWindowLongPtr(popup, GWL_STYLE), 0);
  EXPECT_EQ(Recorded().size(), recorded);
  auto names = RecordedNames({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS,
                              WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SHOWWINDOW, WM_NCPAINT, WM_ERASEBKGND,
                              WM_PAINT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE,
                              WM_CAPTURECHANGED, WM_CANCELMODE});
  // Gives the index of the first match. An absent name gives names.size(), beyond any real index,
  // which is why the next line asserts that popup's WM_NCDESTROY was found.
  auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  ASSERT_LT(at("popup:WM_NCDESTROY"), static_cast<long>(names.size()));
  EXPECT_LT(at("popup:WM_NCDESTROY"), at("owner:WM_DESTROY"));  // owned windows first
  // WM_DESTROY runs from parent to child and WM_NCDESTROY from child to parent. The order is popup
  // DESTROY, ownedKid DESTROY, ownedKid NCDESTROY, popup NCDESTROY, and then owner DESTROY.
  EXPECT_LT(at("popup:WM_DESTROY"), at("ownedKid:WM_DESTROY"));  // then a parent before its children
  EXPECT_LT(at("ownedKid:WM_NCDESTROY"), at("popup:WM_NCDESTROY"));
}

// An owned window stays in front of its owner: raising the owner brings what it owns along
// (in their order, through owned windows of owned windows), and an owned window sent back
// stops in front of its owner.
TEST_F(WindowTree, OwnedWindowsStayInFrontOfTheirOwner) {
  HWND owner = Top("owner");
  HWND bar = Top("bar", WS_POPUP | WS_VISIBLE, owner);
  HWND dialog = Top("dialog", WS_POPUP | WS_VISIBLE, owner);
  HWND box = Top("box", WS_POPUP | WS_VISIBLE, dialog);
  HWND other = Top("other");
  auto order = [] {
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
      if (IsWindowVisible(h)) out.push_back(h);
    return out;
  };
  // Each new window went to the front, so this is the creation order reversed.
  EXPECT_EQ(order(), (std::vector<HWND>{other, box, dialog, bar, owner}));
  SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (std::vector<HWND>{box, dialog, bar, owner, other}));
  // The bottom of the list would put bar behind other and behind its own owner. It stops in front
  // of owner, where it already was, so the order stays the same.
  SetWindowPos(bar, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (std::vector<HWND>{box, dialog, bar, owner, other}));
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Raising other has put it first. Activating owner lifts the whole group over it again: box,
  // dialog and bar take places 0 to 2, owner 3 and other 4.
  SetActiveWindow(owner);
  EXPECT_EQ(order().back(), other);
  EXPECT_EQ(order()[3], owner);
}

TEST_F(WindowTree, WindowsByPoint) {
  HWND top = Top("top");
  HWND a = Kid(top, "a", 10, 10, 1);
  HWND hidden = Kid(top, "hidden", 150, 10, 2, 0);
  HWND disabled = Kid(top, "disabled", 10, 120, 3, WS_VISIBLE | WS_DISABLED);
  HWND inner = Kid(a, "inner", 5, 5, 4);
  PumpUntilIdle();
  auto screen = [&](int x, int y) {
    POINT p{x, y};
    // Children are placed in client coordinates but WindowFromPoint takes screen ones, and the
    // frame and caption lie between the two.
    ClientToScreen(top, &p);
    return p;
  };
  struct Case {
    POINT at;  // client point of top
    // In top's client area a starts at (10, 10) and inner at (15, 15), so (20, 20) hits inner and
    // (12, 12) just a. The points (160, 20) and (20, 130) lie on the hidden and the disabled
    // child, which are passed over in favour of top.
    HWND deepest;
  } cases[] = {{{20, 20}, inner}, {{12, 12}, a}, {{160, 20}, top}, {{300, 250}, top}, {{20, 130}, top}};
  for (const Case& c : cases) EXPECT_EQ(WindowFromPoint(screen(c.at.x, c.at.y)), c.deepest) << c.at.x << "," << c.at.y;
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);  // the bare screen

  EXPECT_EQ(ChildWindowFromPoint(top, POINT{20, 20}), a);  // one level only
  // Without a skip flag hidden children count too, unlike in WindowFromPoint. A point on no child
  // gives the parent itself, and a point outside the parent gives null.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{160, 20}), hidden);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{160, 20}, CWP_SKIPINVISIBLE), top);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{20, 130}, CWP_SKIPDISABLED), top);
  EXPECT_EQ(ChildWindowFromPointEx(top, POINT{20, 130}, CWP_ALL), disabled);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{-5, 20}), nullptr);

  POINT pts[2] = {{0, 0}, {10, 10}};
  // inner sits at (5, 5) in a, and a at (10, 10) in top, so (0, 0) maps to (15, 15) and (10, 10)
  // to (25, 25).
  MapWindowPoints(inner, top, pts, 2);
  EXPECT_EQ(pts[0].x, 15);
  EXPECT_EQ(pts[0].y, 15);
  EXPECT_EQ(pts[1].x, 25);
}

TEST_F(WindowTree, MinimiseMaximiseRestore) {
  HWND w = Top("w");
  RECT normal;
  GetWindowRect(w, &normal);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_FALSE(IsZoomed(w));
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_TRUE(EqualRect(&r, &normal));

  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT client;
  GetClientRect(w, &client);
  // A client rectangle starts at 0, so right is its width. The normal window is 400 wide and could
  // not pass.
  EXPECT_GT(client.right, 1000);  // most of the 1280-wide screen
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
  GetWindowRect(w, &r);
  EXPECT_TRUE(EqualRect(&r, &normal));

  WINDOWPLACEMENT wp{};
  // GetWindowPlacement needs the length filled in before the call.
  wp.length = sizeof wp;
  ShowWindow(w, SW_SHOWMINIMIZED);
  ASSERT_TRUE(GetWindowPlacement(w, &wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  // The normal rectangle is kept while the window is minimised. It is in workspace coordinates,
  // which equal screen coordinates when the work area starts at the screen's top left.
  EXPECT_TRUE(EqualRect(&wp.rcNormalPosition, &normal));
}

}  // namespace
