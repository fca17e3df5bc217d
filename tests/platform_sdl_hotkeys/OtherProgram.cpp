/*
 * Acts as a second X client beside the program under test: over its own connection it holds a
 * window that can own the keyboard focus, sends keys and clicks through XTEST, grabs hotkeys,
 * plays the system tray and reads back stacking, parents and pixels. Open has to succeed first,
 * because the other methods use the connection without checking it. Requests are mostly followed
 * by XSync, so the server has handled them before the test goes on. SawPress and DockedIcon drain
 * the same event queue and drop what they are not looking for, so the order of calls matters.
 */
#include "OtherProgram.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {
int g_otherError = 0;
// Xlib's default handler ends the process on a protocol error. This one keeps the code instead,
// for callers that zero g_otherError first and put the previous handler back afterwards.
int RecordError(Display*, XErrorEvent* e) {
  g_otherError = e->error_code;
  return 0;
}
}  // namespace

bool OtherProgram::Open(const std::string& display) {
  m_display = XOpenDisplay(display.c_str());
  if (!m_display) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) return false;
  m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 200, 100, 0, 0, 0);
  XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask);
  XMapRaised(m_display, m_window);
  XSync(m_display, False);
  // The server refuses focus for a window that is not viewable, so the mapping is synced before
  // this request.
  XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
  XSync(m_display, False);
  return true;
}

OtherProgram::~OtherProgram() {
  if (m_display) XCloseDisplay(m_display);
}

void OtherProgram::Chord(std::initializer_list<const char*> keys) {
  std::vector<KeyCode> codes;
  for (const char* k : keys) codes.push_back(XKeysymToKeycode(m_display, XStringToKeysym(k)));
  // The last argument is a delay, and CurrentTime is 0, so nothing waits. Releases run in reverse:
  // {"Shift_L", "b"} gives Shift down, b down, b up, Shift up, which types B.
  for (KeyCode c : codes) XTestFakeKeyEvent(m_display, c, True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
  XSync(m_display, False);
}

void OtherProgram::Tap(const char* key) { Chord({key}); }

// Empties the queue even after a match, so asking twice about one press gives true, then false.
bool OtherProgram::SawPress(const char* key) {
  KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(key));
  bool saw = false;
  XSync(m_display, False);
  while (XPending(m_display)) {
    XEvent e;
    XNextEvent(m_display, &e);
    if (e.type == KeyPress && e.xkey.keycode == code) saw = true;
  }
  return saw;
}

void OtherProgram::TakeFocus() {
  XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
  XSync(m_display, False);
}

bool OtherProgram::HasFocus() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(m_display, &focus, &revert);
  return focus == m_window;
}

void OtherProgram::Click(int x, int y) {
  // Screen -1 means the one the pointer is on, and x and y count from the root's corner: 130,130
  // lands 30,30 inside a window placed at 100,100.
  XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
  XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
  XSync(m_display, False);
}

bool OtherProgram::GrabCtrlAlt(const char* key) {
  KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(key));
  XSync(m_display, False);
  g_otherError = 0;
  XErrorHandler previous = XSetErrorHandler(RecordError);
  XGrabKey(m_display, code, ControlMask | Mod1Mask, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync);
  // XGrabKey has no reply; a combination held by another client comes back later as an error. This
  // sync brings it in while RecordError is still installed, and the sync before the swap leaves
  // earlier errors to the previous handler.
  XSync(m_display, False);
  XSetErrorHandler(previous);
  return g_otherError == 0;
}

void OtherProgram::UngrabCtrlAlt(const char* key) {
  KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(key));
  XUngrabKey(m_display, code, ControlMask | Mod1Mask, DefaultRootWindow(m_display));
  XSync(m_display, False);
}

// XQueryTree lists children from bottom to top, so a later name is higher on the screen. Unmapped
// and unnamed windows are left out.
std::vector<std::string> OtherProgram::Stacking() {
  std::vector<std::string> names;
  XSync(m_display, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return names;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable) continue;
    char* name = nullptr;
    if (XFetchName(m_display, children[i], &name) && name) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  if (children) XFree(children);
  return names;
}

void OtherProgram::TakeTray(int x, int y) {
  m_tray = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), x, y, 100, 22, 0, 0, 0x808080);
  XMapRaised(m_display, m_tray);
  Atom selection = XInternAtom(m_display, "_NET_SYSTEM_TRAY_S0", False);
  // Owning this selection is what makes a window the tray of screen 0; the MANAGER message to the
  // root then tells clients already waiting for one.
  XSetSelectionOwner(m_display, selection, m_tray, CurrentTime);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = DefaultRootWindow(m_display);
  e.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = static_cast<long>(selection);
  e.xclient.data.l[2] = static_cast<long>(m_tray);
  XSendEvent(m_display, DefaultRootWindow(m_display), False, StructureNotifyMask, &e);
  XSync(m_display, False);
}

void OtherProgram::GiveUpTray() {
  if (!m_tray) return;
  // The docked icons go back to the root window, as the X server does for a panel's save-set.
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(m_display, m_tray, &root, &parent, &children, &count))
    for (unsigned i = 0; i < count; ++i) XReparentWindow(m_display, children[i], root, 0, 0);
  if (children) XFree(children);
  // Destroying a window destroys its children too, so the icons must have been moved out by now.
  XDestroyWindow(m_display, m_tray);
  m_tray = 0;
  XSync(m_display, False);
}

unsigned long OtherProgram::DockedIcon(int ms) {
  Atom opcode = XInternAtom(m_display, "_NET_SYSTEM_TRAY_OPCODE", False);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    XSync(m_display, False);
    while (XPending(m_display)) {
      XEvent e;
      XNextEvent(m_display, &e);
      // Only a dock request (opcode 0 in l[1]) sent to this tray passes; l[2] carries the icon's
      // window.
      if (e.type != ClientMessage || e.xclient.message_type != opcode || e.xclient.window != m_tray ||
          e.xclient.data.l[1] != 0)
        continue;
      Window icon = static_cast<Window>(e.xclient.data.l[2]);
      XReparentWindow(m_display, icon, m_tray, 0, 0);
      XResizeWindow(m_display, icon, 22, 22);
      XMapWindow(m_display, icon);
      XSync(m_display, False);
      return icon;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

std::string OtherProgram::NameOf(unsigned long window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(m_display, window, &name) && name) {
    text = name;
    XFree(name);
  }
  return text;
}

unsigned OtherProgram::PixelAt(unsigned long window, int x, int y) {
  XSync(m_display, False);
  XImage* image = XGetImage(m_display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  // Real pixels are masked to 24 bits, so this value cannot be mistaken for one.
  if (!image) return 0xFFFFFFFF;
  unsigned pixel = static_cast<unsigned>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

bool OtherProgram::IsShown(unsigned long window) {
  XSync(m_display, False);
  XWindowAttributes a{};
  return XGetWindowAttributes(m_display, window, &a) && a.map_state == IsViewable;
}

// Gives 0 for a window that no longer exists, as RecordError catches the server's error, and also
// for the root, which has no parent.
unsigned long OtherProgram::ParentOf(unsigned long window) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XSync(m_display, False);
  g_otherError = 0;
  XErrorHandler previous = XSetErrorHandler(RecordError);
  Status ok = XQueryTree(m_display, window, &root, &parent, &children, &count);
  XSync(m_display, False);
  XSetErrorHandler(previous);
  if (children) XFree(children);
  return ok && !g_otherError ? parent : 0;
}
