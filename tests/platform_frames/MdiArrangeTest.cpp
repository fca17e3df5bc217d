// The MDI client's arrangements and window list through the window API alone: tiling in
// both directions for 1 to 12 windows, cascading, the active window's place in the window
// menu and "more windows" in DefFrameProc.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

constexpr UINT kFirstChild = 0xFF00;

// A bare MDI frame: a frame window whose procedure is DefFrameProc over its client, with a
// window menu, and children of a class that leaves everything to DefMDIChildProc.
struct BareMdi {
  static inline HWND client = nullptr;
  static inline int chooseRow = -1;  // the row the "more windows" box is answered with
  static inline int boxesOpened = 0;

  static LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
      // The box is answered as a user would: a row chosen, then OK.
      HWND box = reinterpret_cast<HWND>(lParam);
      if (HWND list = ::FindWindowEx(box, nullptr, "ListBox", nullptr)) {
        ++boxesOpened;
        ::SendMessage(list, LB_SETCURSEL, WPARAM(chooseRow), 0);
        ::PostMessage(box, WM_COMMAND, IDOK, 0);
      }
      return 0;
    }
    return DefFrameProc(hwnd, client, msg, wParam, lParam);
  }
  static LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
  }

  HWND frame = nullptr;
  HMENU menu = nullptr, windowMenu = nullptr;
  std::vector<HWND> children;

  BareMdi() {
    static bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = FrameProc;
      wc.lpszClassName = "BareMdiFrame";
      RegisterClass(&wc);
      wc.lpfnWndProc = ChildProc;
      wc.lpszClassName = "BareMdiChild";
      RegisterClass(&wc);
      return true;
    }();
    (void)registered;
    menu = CreateMenu();
    windowMenu = CreatePopupMenu();
    AppendMenu(windowMenu, MF_STRING, 100, "&Tile");
    AppendMenu(menu, MF_POPUP, UINT_PTR(windowMenu), "&Window");
    frame = CreateWindow("BareMdiFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800, 600, nullptr, menu,
                         nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{windowMenu, kFirstChild};
    client = CreateWindow(MDICLIENT_CLASS, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                          nullptr, nullptr, &ccs);
    ShowWindow(frame, SW_SHOW);
    RECT rc;
    GetClientRect(frame, &rc);
    MoveWindow(client, 0, 0, rc.right, rc.bottom, TRUE);
  }
  ~BareMdi() {
    DestroyWindow(frame);
    client = nullptr;
    PumpUntilIdle();
  }
  HWND Add(DWORD style = WS_VISIBLE) {
    std::string title = "Page" + std::to_string(children.size() + 1);
    MDICREATESTRUCT mcs{"BareMdiChild", title.c_str(), nullptr, CW_USEDEFAULT, CW_USEDEFAULT, 200, 150, style, 0};
    HWND h = reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    children.push_back(h);
    PumpUntilIdle();
    return h;
  }
  HWND Active() const { return reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)); }
  RECT InClient(HWND h) const {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

std::string ItemText(HMENU menu, UINT id) {
  char buf[256] = "";
  GetMenuString(menu, id, buf, sizeof buf, MF_BYCOMMAND);
  return buf;
}

// Vertical tiling puts the windows side by side in columns, horizontal tiling in rows one
// above another; a column (or row) holds floor(sqrt(n)) windows and the last one the rest.
// The windows per column (or row), from the left (or the top), for each count:
const std::map<int, std::vector<int>> kLines = {
    {1, {1}},       {2, {1, 1}},       {3, {1, 1, 1}},    {4, {2, 2}},          {5, {2, 3}},       {6, {2, 2, 2}},
    {7, {2, 2, 3}}, {8, {2, 2, 2, 2}}, {9, {3, 3, 3}},    {10, {3, 3, 4}},      {11, {3, 3, 5}},   {12, {3, 3, 3, 3}},
};

TEST(MdiArrange, TilingFillsTheClientInColumnsOrRowsForOneToTwelveWindows) {
  for (UINT how : {UINT(MDITILE_VERTICAL), UINT(MDITILE_HORIZONTAL)}) {
    BareMdi mdi;
    RECT area;
    GetClientRect(BareMdi::client, &area);
    for (int n = 1; n <= 12; ++n) {
      SCOPED_TRACE(std::string(how == MDITILE_HORIZONTAL ? "horizontal " : "vertical ") + std::to_string(n));
      mdi.Add();
      SendMessage(BareMdi::client, WM_MDITILE, how, 0);
      PumpUntilIdle();
      // Windows grouped by the column (or row) they start in.
      std::map<int, std::vector<RECT>> lines;
      for (HWND h : mdi.children) {
        RECT r = mdi.InClient(h);
        lines[how == MDITILE_HORIZONTAL ? r.top : r.left].push_back(r);
      }
      std::vector<int> counts;
      for (auto& [at, rects] : lines) counts.push_back(int(rects.size()));
      EXPECT_EQ(counts, kLines.at(n));
      // Each line spans the client the other way without gaps, and the lines share the
      // client evenly (to a pixel) without gaps.
      int edge = 0;
      const int span = how == MDITILE_HORIZONTAL ? area.bottom : area.right;
      for (auto& [at, rects] : lines) {
        EXPECT_EQ(at, edge);
        const RECT& first = rects.front();
        const int size = how == MDITILE_HORIZONTAL ? first.bottom - first.top : first.right - first.left;
        EXPECT_LE(std::abs(size - span / int(lines.size())), 1);
        edge = at + size;
        std::vector<std::pair<int, int>> across;
        for (const RECT& r : rects)
          across.push_back(how == MDITILE_HORIZONTAL ? std::make_pair(int(r.left), int(r.right))
                                                     : std::make_pair(int(r.top), int(r.bottom)));
        std::sort(across.begin(), across.end());
        int at2 = 0;
        for (auto [a, b] : across) {
          EXPECT_EQ(a, at2);
          at2 = b;
        }
        EXPECT_EQ(at2, how == MDITILE_HORIZONTAL ? area.right : area.bottom);
      }
      EXPECT_EQ(edge, span);
    }
  }
}

TEST(MdiArrange, CascadeStepsEveryWindowDownAndNeverWrapsToTheTop) {
  BareMdi mdi;
  for (int n = 0; n < 12; ++n) mdi.Add();
  SendMessage(BareMdi::client, WM_MDICASCADE, 0, 0);
  PumpUntilIdle();
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  // From the back to the front: the active window, made last, is the last step.
  std::vector<RECT> rects;
  for (HWND h : mdi.children) rects.push_back(mdi.InClient(h));
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].left, LONG(i) * step) << i;
    EXPECT_EQ(rects[i].top, LONG(i) * step) << i;
  }
  EXPECT_EQ(mdi.Active(), mdi.children.back());
}

TEST(MdiArrange, TheActiveWindowPastTheNinthTakesTheNinthPlaceInTheWindowMenu) {
  BareMdi mdi;
  for (int n = 0; n < 12; ++n) mdi.Add();
  // The twelfth is active (the last made): it changed places and ids with the window listed
  // ninth, and is listed ninth, checked. (Each window made was active in its turn, so the
  // ninth place passed from the tenth to the eleventh to the twelfth.)
  EXPECT_EQ(GetDlgCtrlID(mdi.children[11]), int(kFirstChild + 8));
  EXPECT_EQ(GetDlgCtrlID(mdi.children[8]), int(kFirstChild + 9));
  EXPECT_EQ(GetDlgCtrlID(mdi.children[10]), int(kFirstChild + 11));
  EXPECT_EQ(ItemText(mdi.windowMenu, kFirstChild + 8), "&9 Page12");
  EXPECT_NE(GetMenuState(mdi.windowMenu, kFirstChild + 8, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(mdi.windowMenu, kFirstChild + 11, MF_BYCOMMAND), UINT(-1));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(ItemText(mdi.windowMenu, kFirstChild + UINT(i)), "&" + std::to_string(i + 1) + " Page" + std::to_string(i + 1));
  // Another one chosen from the list takes the check mark; the places stay as they are.
  SendMessage(mdi.frame, WM_COMMAND, kFirstChild + 2, 0);
  PumpUntilIdle();
  EXPECT_EQ(mdi.Active(), mdi.children[2]);
  EXPECT_NE(GetMenuState(mdi.windowMenu, kFirstChild + 2, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(mdi.windowMenu, kFirstChild + 8, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(ItemText(mdi.windowMenu, kFirstChild + 8), "&9 Page12");
  // The ninth window, numbered tenth now, once active comes back into the ninth place.
  SendMessage(BareMdi::client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mdi.children[8]), 0);
  PumpUntilIdle();
  EXPECT_EQ(ItemText(mdi.windowMenu, kFirstChild + 8), "&9 Page9");
  EXPECT_NE(GetMenuState(mdi.windowMenu, kFirstChild + 8, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // The items are the window list's own: the menu holds its first item, a separator, nine
  // windows and "more windows".
  EXPECT_EQ(GetMenuItemCount(mdi.windowMenu), 12);
}

TEST(MdiArrange, MoreWindowsOpensTheListInsteadOfActivatingTheTenthWindow) {
  BareMdi mdi;
  for (int n = 0; n < 11; ++n) mdi.Add();
  BareMdi::boxesOpened = 0;
  BareMdi::chooseRow = 4;
  SendMessage(mdi.frame, WM_COMMAND, kFirstChild + MDI_MORE_WINDOWS_INDEX, 0);
  PumpUntilIdle();
  EXPECT_EQ(BareMdi::boxesOpened, 1);
  EXPECT_EQ(mdi.Active(), mdi.children[4]);
  // With nine windows there is no such item, nor a tenth window: the id does nothing.
  for (int i : {10, 9}) SendMessage(BareMdi::client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(mdi.children[size_t(i)]), 0);
  PumpUntilIdle();
  SendMessage(mdi.frame, WM_COMMAND, kFirstChild + MDI_MORE_WINDOWS_INDEX, 0);
  PumpUntilIdle();
  EXPECT_EQ(BareMdi::boxesOpened, 1);
  EXPECT_EQ(mdi.Active(), mdi.children[4]);
}

// One child at most is maximised: a child created maximised over a maximised one restores
// it, so that the earlier child, activated again after the client changed its size (a bar
// beside it hidden), is maximised to the client's new size and not kept at the old one.
TEST(MdiArrange, AChildCreatedOverAMaximisedOneRestoresItAndItFillsTheClientWhenActiveAgain) {
  BareMdi mdi;
  const HWND first = mdi.Add(WS_VISIBLE | WS_MAXIMIZE);
  const HWND second = mdi.Add(WS_VISIBLE | WS_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(second));
  EXPECT_FALSE(IsZoomed(first)) << "two children maximised at once";
  RECT rc;
  GetClientRect(mdi.frame, &rc);
  MoveWindow(BareMdi::client, 120, 0, rc.right - 120, rc.bottom, TRUE);
  PumpUntilIdle();
  SendMessage(BareMdi::client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
  PumpUntilIdle();
  EXPECT_TRUE(IsZoomed(first));
  RECT client, inner;
  GetClientRect(BareMdi::client, &client);
  GetClientRect(first, &inner);
  EXPECT_EQ(inner.right, client.right);
  EXPECT_EQ(inner.bottom, client.bottom);
}

}  // namespace
