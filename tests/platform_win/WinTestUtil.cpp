/*
 * Keeps a running log of the messages that windows of one test class receive and turns it into
 * "name:WM_X" strings for a test to compare. The class's window procedure fills two containers,
 * the log and a map from handle to name, and RecordedNames joins them only when asked. Neither
 * container has a lock, and they are filled on whichever thread runs the window's procedure.
 * Besides the log there are small helpers: one clears the desktop between tests, two paint and
 * read back a colour, and one builds a sample menu.
 */
#include "WinTestUtil.h"

#include <map>

#include "platform/backend/headless/HeadlessBackend.h"

std::vector<MsgRecord>& Recorded() {
  static std::vector<MsgRecord> r;
  return r;
}

// Windows are named by the text they were created with (handles are never reused).
static std::map<HWND, std::string>& Names() {
  // Entries stay after their windows are gone, so a log read after WM_NCDESTROY can still be
  // turned into names.
  static std::map<HWND, std::string> n;
  return n;
}

static LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The name arrives with WM_NCCREATE, but an overlapped window hears WM_GETMINMAXINFO before
  // that. That record still gets its name, because names are looked up when the log is read.
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    Names()[hwnd] = cs->lpszName ? cs->lpszName : "";
  }
  // Logged before the default handling, so messages sent from inside DefWindowProc come after the
  // one that caused them, as WM_SIZE does after WM_WINDOWPOSCHANGED. An lParam that is a pointer
  // is kept as a bare value and may point to nothing once the message is over.
  Recorded().push_back({hwnd, message, wParam, lParam});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void NameWindow(HWND hwnd, const char* name) { Names()[hwnd] = name; }

const char* RecorderClass() {
  static bool done = [] {
    WNDCLASS wc{};
    // Without this style a double click would arrive as a second WM_LBUTTONDOWN, not as
    // WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = "Recorder";
    return RegisterClass(&wc) != 0;
  }();
  (void)done;
  return "Recorder";
}

const char* MessageName(UINT m) {
  static const std::map<UINT, const char*> names = {
      {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_ENABLE, "WM_ENABLE"}, {WM_SETTEXT, "WM_SETTEXT"}, {WM_GETTEXT, "WM_GETTEXT"}, {WM_PAINT, "WM_PAINT"},
      {WM_CLOSE, "WM_CLOSE"}, {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"}, {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"}, {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"}, {WM_NCHITTEST, "WM_NCHITTEST"}, {WM_NCPAINT, "WM_NCPAINT"},
      {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"}, {WM_TIMER, "WM_TIMER"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"}, {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"}, {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
      {WM_MOUSELEAVE, "WM_MOUSELEAVE"}, {WM_MOUSEHOVER, "WM_MOUSEHOVER"}, {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
      {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"}, {WM_CONTEXTMENU, "WM_CONTEXTMENU"}, {WM_STYLECHANGING, "WM_STYLECHANGING"},
      {WM_STYLECHANGED, "WM_STYLECHANGED"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"}, {WM_USER, "WM_USER"}, {WM_USER + 1, "WM_USER+1"},
      {WM_USER + 2, "WM_USER+2"}, {WM_NULL, "WM_NULL"}, {WM_VSCROLL, "WM_VSCROLL"}, {WM_HSCROLL, "WM_HSCROLL"},
      {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"}, {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"}, {WM_MOVING, "WM_MOVING"},
      {WM_SIZING, "WM_SIZING"}};
  auto it = names.find(m);
  // Messages missing from the table all read "?", so a comparison cannot tell two of them apart;
  // add a row for a message a test cares about.
  return it == names.end() ? "?" : it->second;
}

std::vector<std::string> RecordedNames(const std::vector<UINT>& skip) {
  std::vector<std::string> out;
  for (const auto& r : Recorded()) {
    bool skipped = false;
    for (UINT s : skip) skipped |= s == r.message;
    if (skipped) continue;
    // A handle that was never named gets an empty name here, which gives for example ":WM_SIZE".
    out.push_back(Names()[r.hwnd] + ":" + MessageName(r.message));
  }
  return out;
}

void ResetWindows() {
  for (;;) {
    // Asked afresh each round, since destroying one window also takes the windows it owns with it.
    HWND top = GetTopWindow(nullptr);
    if (!top) break;
    // A window that cannot be destroyed would come back as the top one for ever, so the loop gives
    // up.
    if (!DestroyWindow(top)) break;
  }
  // Pumped before the log is cleared, so that what is still queued cannot show up in the next
  // test's records.
  PumpUntilIdle(1000);
  Recorded().clear();
}

LRESULT CALLBACK FillWithUserColour(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The user data is a COLORREF; a window whose data was not set has 0 there and paints black.
  HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(hwnd, GWLP_USERDATA)));
  FillRect(hdc, &rc, b);
  DeleteObject(b);
  EndPaint(hwnd, &ps);
  return 0;
}

COLORREF ClientPixel(HWND hwnd, int x, int y) {
  HDC hdc = GetDC(hwnd);
  COLORREF c = GetPixel(hdc, x, y);
  ReleaseDC(hwnd, hdc);
  return c;
}

SampleFileMenu::SampleFileMenu(UINT exitFlags) {
  AppendMenu(recent, MF_STRING, kMenuRecent1, "&1 a.txt");
  AppendMenu(recent, MF_STRING, kMenuRecent2, "&2 b.txt");
  AppendMenu(file, MF_STRING, kMenuOpen, "&Open...\tCtrl+O");
  AppendMenu(file, MF_STRING | MF_GRAYED, kMenuSave, "&Save");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  // With MF_POPUP the id argument carries the submenu's handle. All three menus exist by now, made
  // by the member initialisers before this body runs.
  AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
  AppendMenu(file, MF_STRING | exitFlags, kMenuExit, "E&xit");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
}
