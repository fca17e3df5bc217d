#include "OtherProgram.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <vector>

namespace {
int g_otherError = 0;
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
  for (KeyCode c : codes) XTestFakeKeyEvent(m_display, c, True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
  XSync(m_display, False);
}

void OtherProgram::Tap(const char* key) { Chord({key}); }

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
  XSync(m_display, False);
  XSetErrorHandler(previous);
  return g_otherError == 0;
}

void OtherProgram::UngrabCtrlAlt(const char* key) {
  KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(key));
  XUngrabKey(m_display, code, ControlMask | Mod1Mask, DefaultRootWindow(m_display));
  XSync(m_display, False);
}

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
