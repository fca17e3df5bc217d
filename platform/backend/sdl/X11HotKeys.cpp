/*
 * Grabs keys on the X root window and reports their presses in the caller's own modifier and key
 * numbers. Open makes the connection and hands it to the object, which closes it. Grab translates
 * the key, takes it and records it in m_grabbed; Poll drains the event queue and looks each press
 * up in that set, while m_down tells a repeat from a new press. One mutex keeps grabbing,
 * releasing and polling apart, since they share the connection and both sets.
 */
#include "platform/backend/sdl/X11HotKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

// The window system's modifier bits (MOD_ALT ... MOD_WIN).
constexpr UINT kModAlt = 0x1, kModControl = 0x2, kModShift = 0x4, kModWin = 0x8;

// Relies on letters, digits, function keys and keypad digits being consecutive in both numberings:
// 0x74 gives XK_F1 + 4, which is XK_F5. Letters map to the lower-case keysym, as Shift travels in
// the modifier mask. NoSymbol makes Grab fail.
KeySym KeySymOf(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);  // F1..F24
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  switch (vk) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case 0x0D: return XK_Return;
    case 0x13: return XK_Pause;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    case 0x21: return XK_Prior;
    case 0x22: return XK_Next;
    case 0x23: return XK_End;
    case 0x24: return XK_Home;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    case 0x2C: return XK_Print;
    case 0x2D: return XK_Insert;
    case 0x2E: return XK_Delete;
    case 0x5D: return XK_Menu;
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    case 0x91: return XK_Scroll_Lock;
    case 0xBA: return XK_semicolon;
    case 0xBB: return XK_equal;
    case 0xBC: return XK_comma;
    case 0xBD: return XK_minus;
    case 0xBE: return XK_period;
    case 0xBF: return XK_slash;
    case 0xC0: return XK_grave;
    case 0xDB: return XK_bracketleft;
    case 0xDC: return XK_backslash;
    case 0xDD: return XK_bracketright;
    case 0xDE: return XK_apostrophe;
  }
  return NoSymbol;
}

// Bits other than these four are dropped. Control with Shift, 0x2 | 0x4, becomes ControlMask |
// ShiftMask, which is 0x5.
unsigned XModifiers(UINT mods) {
  unsigned m = 0;
  if (mods & kModAlt) m |= Mod1Mask;
  if (mods & kModControl) m |= ControlMask;
  if (mods & kModShift) m |= ShiftMask;
  if (mods & kModWin) m |= Mod4Mask;
  return m;
}

// The errors of the requests being checked, for the connection that checks them. Xlib has one
// error handler per process; it is ours only while a grab is checked, and errors of other
// connections go on to the handler that was there before.
Display* g_checked = nullptr;
int g_firstError = 0;
XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* e) {
  if (display == g_checked) {
    if (!g_firstError) g_firstError = e->error_code;
    return 0;
  }
  return g_previous ? g_previous(display, e) : 0;
}

class CX11HotKeys : public QX11HotKeys {
 public:
  explicit CX11HotKeys(Display* d) : m_display(d), m_root(DefaultRootWindow(d)) {
    // Held keys then come as repeated presses without releases between them, so that a held
    // hot key can be told from a new press.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);
    // Read once, so that keys are released with the same variants they were grabbed with.
    m_numLock = NumLockMask();
  }

  ~CX11HotKeys() override {
    ReleaseAll();
    XCloseDisplay(m_display);
  }

  void ReleaseAll() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_grabbed.empty()) return;
    for (const Grabbed& g : m_grabbed)
      for (unsigned extra : Variants()) XUngrabKey(m_display, g.keycode, g.xmods | extra, m_root);
    m_grabbed.clear();
    // A key held at this moment would otherwise count as a repeat at its first press after a new
    // grab.
    m_down.clear();
    XSync(m_display, False);
  }

  bool Grab(UINT modifiers, UINT vk, std::string* error) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    KeySym sym = KeySymOf(vk);
    // Key code 0 means no key; it must not reach XGrabKey, where 0 is AnyKey.
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
    if (!code) {
      if (error) *error = "the keyboard has no such key";
      return false;
    }
    unsigned xmods = XModifiers(modifiers);
    // Brings in the errors of earlier requests first, so that they are not blamed on this grab.
    XSync(m_display, False);
    g_checked = m_display;
    g_firstError = 0;
    g_previous = XSetErrorHandler(OnXError);
    for (unsigned extra : Variants()) XGrabKey(m_display, code, xmods | extra, m_root, False, GrabModeAsync, GrabModeAsync);
    // XGrabKey returns before the server has answered; a refusal is sure to have arrived only
    // after this round trip, so the handler must stay in place until here.
    XSync(m_display, False);
    int failed = g_firstError;
    XSetErrorHandler(g_previous);
    g_checked = nullptr;
    if (failed) {
      // Some variants may have been taken: give them back, so that nothing half-grabbed stays.
      for (unsigned extra : Variants()) XUngrabKey(m_display, code, xmods | extra, m_root);
      XSync(m_display, False);
      if (error) {
        char text[160] = "";
        XGetErrorText(m_display, failed, text, sizeof text);
        *error = failed == BadAccess ? std::string("another program holds it")
                                     : std::string("the X server refused it (") + text + ")";
      }
      return false;
    }
    // The set holds one entry per key code and X modifiers, so grabbing the same pair again keeps
    // the first entry.
    m_grabbed.insert(Grabbed{code, xmods, modifiers, vk});
    return true;
  }

  void Release(UINT modifiers, UINT vk) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_grabbed.begin(); it != m_grabbed.end(); ++it) {
      if (it->modifiers != modifiers || it->vk != vk) continue;
      for (unsigned extra : Variants()) XUngrabKey(m_display, it->keycode, it->xmods | extra, m_root);
      // Done when this returns: another program may take the key at once.
      XSync(m_display, False);
      m_grabbed.erase(it);
      return;
    }
  }

  void Poll(std::vector<Press>* presses) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    while (XPending(m_display)) {
      XEvent e;
      XNextEvent(m_display, &e);
      if (e.type == KeyRelease) {
        m_down.erase(e.xkey.keycode);
        continue;
      }
      if (e.type != KeyPress) continue;
      // Drops the Caps Lock, Num Lock and mouse button bits, which the recorded xmods lack. With
      // Num Lock on 0x10, Control arrives as 0x14 and compares as 0x4.
      unsigned xmods = e.xkey.state & (ControlMask | ShiftMask | Mod1Mask | Mod4Mask);
      for (const Grabbed& g : m_grabbed) {
        if (g.keycode != e.xkey.keycode || g.xmods != xmods) continue;
        // The insert reports false when the key is already in m_down, that is, when no release was
        // read since its last press.
        bool repeat = !m_down.insert(e.xkey.keycode).second;
        presses->push_back(Press{g.modifiers, g.vk, repeat});
        break;
      }
    }
  }

  int Fd() const override { return ConnectionNumber(m_display); }

 private:
  struct Grabbed {
    KeyCode keycode;
    unsigned xmods;
    UINT modifiers;
    UINT vk;
    bool operator<(const Grabbed& o) const { return keycode != o.keycode ? keycode < o.keycode : xmods < o.xmods; }
  };

  // The lock modifiers a grab must not depend on: the key works with Caps Lock or Num Lock on.
  std::vector<unsigned> Variants() const {
    // X matches modifiers exactly, so each lock state needs a grab of its own. With Num Lock on
    // 0x10 the variants are 0, 0x2, 0x10 and 0x12; without a Num Lock bit there are two.
    std::vector<unsigned> v{0, LockMask};
    if (m_numLock) v.insert(v.end(), {m_numLock, m_numLock | LockMask});
    return v;
  }

  unsigned NumLockMask() {
    unsigned mask = 0;
    KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if (!map) return 0;
    // Unused slots of the map hold 0, so a missing Num Lock key, also 0, must not be searched for.
    // Row m stands for bit m: a key in row 4 gives 0x10.
    for (int m = 0; m < 8 && numLock; ++m)
      for (int k = 0; k < map->max_keypermod; ++k)
        if (map->modifiermap[m * map->max_keypermod + k] == numLock) mask = 1u << m;
    XFreeModifiermap(map);
    return mask;
  }

  std::mutex m_mutex;
  Display* m_display;
  Window m_root;
  unsigned m_numLock = 0;
  std::set<Grabbed> m_grabbed;
  std::set<unsigned> m_down;  // grabbed keys held down
};

}  // namespace

std::unique_ptr<QX11HotKeys> QX11HotKeys::Open() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  return std::make_unique<CX11HotKeys>(d);
}
