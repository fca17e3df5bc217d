// The SDL2 display backend: each visible top-level window is a borderless SDL window
// showing the window's image (the window system draws captions and borders itself);
// mouse, wheel, keys and composed text go to the same input functions the headless
// backend's tests use. SDL is driven from the input thread: changes asked from other
// threads wait in a list until its next poll.

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/sdl/X11HotKeys.h"
#include "platform/backend/sdl/X11Tray.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/Surface.h"
#include "platform/win/EventLoop.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"

// The window system's message constants used here.
namespace {
constexpr UINT kMouseMove = 0x0200, kLButtonDown = 0x0201, kLButtonUp = 0x0202, kRButtonDown = 0x0204,
               kRButtonUp = 0x0205, kMButtonDown = 0x0207, kMButtonUp = 0x0208, kMouseWheel = 0x020A;
constexpr int kWheelDelta = 120;
constexpr UINT kSysCommand = 0x0112;
constexpr WPARAM kScClose = 0xF060;
}  // namespace

namespace {

// SDL key codes to virtual-key codes.
UINT VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return UINT('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return UINT('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return UINT(0x70 + (k - SDLK_F1));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return UINT(0x61 + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    case SDLK_APPLICATION: return 0x5D;
  }
  return 0;
}

SDL_SystemCursor SystemCursorFor(int id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32640: case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

class CSdlBackend : public QBackend {
 public:
  ~CSdlBackend() override {
    for (auto& [id, c] : m_cursors) SDL_FreeCursor(c);
    if (m_imageCursor) SDL_FreeCursor(m_imageCursor);
    for (auto& [h, w] : m_windows)
      if (w.window) SDL_DestroyWindow(w.window);
    if (m_loop && m_displayFd >= 0) m_loop->UnwatchFd(m_displayFd);  // SDL_Quit closes it
    SDL_Quit();
  }

  bool Start() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "sdl: %s\n", SDL_GetError());
      return false;
    }
    // The window system draws into memory and shows only the rectangles that changed: on X11
    // the display's own images do that directly. SDL's default puts a GL texture between them,
    // which draws the whole window again at every change and, without a graphics card, keeps
    // the threads of a software rasteriser busy at every tick of a clock or a ticker.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_thread = std::this_thread::get_id();
    SDL_StartTextInput();
    // Hot keys are taken from the whole desktop where the X server lets a program grab keys
    // (not under Wayland, nor with SDL's display-less drivers).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
      // The display's own events tell when the person pressed: SDL stamps its events only when
      // it reads them, which a busy program does late.
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
      m_hotKeys = QX11HotKeys::Open();
      if (m_hotKeys) {
        static QX11HotKeys* s_hotKeys = m_hotKeys.get();  // the backend lives as long as the process
        std::atexit([] { s_hotKeys->ReleaseAll(); });
      }
      m_tray = QX11Tray::Open();
    }
    return true;
  }

  void Attach(QEventLoop& loop) override {
    m_loop = &loop;
    // Hot keys pressed while another program has the focus arrive on their own connection: it
    // is watched so that they are handled at once, not only at the next poll.
    if (m_hotKeys) loop.WatchFd(m_hotKeys->Fd(), POLLIN, [this](int, short) { DeliverHotKeys(); });
    // So do clicks on the program's icons in the desktop's tray.
    if (m_tray) loop.WatchFd(m_tray->Fd(), POLLIN, [this](int, short) { DeliverTrayMouse(); });
  }

  const char* Name() const override { return "sdl"; }

  SIZE ScreenSize() const override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
    return {1280, 1024};
  }

  // With the display connection watched, input wakes the loop by itself; the slow poll left
  // only catches events that SDL's other sources (the input method's bus) or the display
  // library's own queue hold. Unwatched, the loop must look often.
  int PollIntervalMs() const override { return m_displayFd >= 0 ? 50 : 10; }

  void Poll() override {
    ApplyPending();
    // Events the tray's connection read while it sent a request wake no watch of its fd.
    if (m_tray && m_tray->Queued()) DeliverTrayMouse();
    // Asking SDL for input reads the display connection, a system call or two each time, and a
    // busy message loop asks thousands of times a second. With the connection watched, the ask
    // is needed when it woke the loop, or when the display library may hold events it read
    // while the program drew or changed windows; those wait a few milliseconds at most.
    if (m_displayFd >= 0 && !m_displayWoke) {
      Uint32 now = SDL_GetTicks();
      if (now - m_lastPump < kQueuedInputMs) return;
    }
    m_displayWoke = false;
    m_lastPump = SDL_GetTicks();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    DeliverHotKeys();
  }

  bool CanGrabHotKeys() const override { return m_hotKeys != nullptr; }

  bool GrabHotKey(UINT modifiers, UINT vk, std::string* error) override {
    if (!m_hotKeys) return false;
    m_displayWoke = true;  // the grab waits for the server; key presses may arrive meanwhile
    return m_hotKeys->Grab(modifiers, vk, error);
  }

  void ReleaseHotKey(UINT modifiers, UINT vk) override {
    if (m_hotKeys) m_hotKeys->Release(modifiers, vk);
  }

  // Under Wayland or SDL's display-less drivers there is no tray to reach.
  bool ShowTrayIcon(HWND hwnd, UINT id, HICON icon, const std::string& tip) override {
    if (!m_tray) return false;
    QX11Tray::Picture picture;
    QCursorPicture c;
    if (icon && QGetCursorPicture(icon, &c)) picture = {c.width, c.height, std::move(c.argb)};
    return m_tray->Show(hwnd, id, picture, tip);
  }

  void RemoveTrayIcon(HWND hwnd, UINT id) override {
    if (m_tray) m_tray->Remove(hwnd, id);
  }

  bool CopyShownImage(HWND hwnd, QSurface* out) override {
    if (!out || !OnSdlThread()) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end() || !it->second.window) return false;
    SDL_Surface* shown = SDL_GetWindowSurface(it->second.window);
    if (!shown) return false;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGB888, 0);
    if (!copy) return false;
    auto* bits = static_cast<uint32_t*>(std::calloc(size_t(copy->w) * size_t(copy->h), 4));
    if (bits) {
      SDL_LockSurface(copy);
      for (int y = 0; y < copy->h; ++y)
        std::memcpy(bits + ptrdiff_t(y) * copy->w, static_cast<uint8_t*>(copy->pixels) + ptrdiff_t(y) * copy->pitch,
                    size_t(copy->w) * 4);
      SDL_UnlockSurface(copy);
      *out = QSurface{bits, copy->w, copy->h, copy->w};
    }
    SDL_FreeSurface(copy);
    return bits != nullptr;
  }

  void TopLevelChanged(HWND hwnd, const RECT& rc, bool visible, const char* caption) override {
    std::lock_guard<std::mutex> lock(m_lock);
    Pending& p = m_pending[hwnd];
    p.rect = rc;
    p.visible = visible;
    p.caption = caption ? QGbkToUtf8(caption) : std::string();
    p.destroyed = false;
    if (OnSdlThread()) ApplyPendingLocked();
  }

  void SetTopLevelOpacity(HWND hwnd, BYTE alpha) override {
    std::lock_guard<std::mutex> lock(m_lock);
    auto shown = m_windows.find(hwnd);
    Pending& p = m_pending[hwnd];
    if (shown != m_windows.end()) {
      p.rect = shown->second.rect;
      p.visible = shown->second.visible;
      p.caption = shown->second.caption;
    }
    p.alpha = alpha;
    if (OnSdlThread()) ApplyPendingLocked();
  }

  void TopLevelRaised(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(m_lock);
    // Raised in the order asked: the last one asked ends on top.
    m_raise.erase(std::remove(m_raise.begin(), m_raise.end(), hwnd), m_raise.end());
    m_raise.push_back(hwnd);
    if (OnSdlThread()) ApplyPendingLocked();
  }

  void TopLevelDestroyed(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending[hwnd].destroyed = true;
    m_raise.erase(std::remove(m_raise.begin(), m_raise.end(), hwnd), m_raise.end());
    if (OnSdlThread()) ApplyPendingLocked();
  }

  void Present(HWND hwnd, const QSurface& surface, const RECT* dirty, int count) override {
    if (!OnSdlThread()) return;  // the window system presents on the input thread
    std::lock_guard<std::mutex> lock(m_lock);
    ApplyPendingLocked();
    auto it = m_windows.find(hwnd);
    if (it == m_windows.end() || !it->second.window || !it->second.visible) return;
    SDL_Surface* target = SDL_GetWindowSurface(it->second.window);
    if (!target) return;
    std::vector<SDL_Rect> rects;
    SDL_LockSurface(target);
    for (int i = 0; i < count; ++i) {
      RECT r = dirty[i];
      r.left = std::max<LONG>(0, r.left);
      r.top = std::max<LONG>(0, r.top);
      r.right = std::min<LONG>({r.right, surface.width, target->w});
      r.bottom = std::min<LONG>({r.bottom, surface.height, target->h});
      if (r.left >= r.right || r.top >= r.bottom) continue;
      for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = surface.bits + ptrdiff_t(y) * surface.stride + r.left;
        auto* row = static_cast<uint8_t*>(target->pixels) + ptrdiff_t(y) * target->pitch;
        if (target->format->BytesPerPixel == 4 && target->format->Rmask == 0xFF0000) {
          std::memcpy(row + r.left * 4, src, size_t(r.right - r.left) * 4);
        } else {
          for (int x = r.left; x < r.right; ++x) {
            uint32_t v = src[x - r.left];
            uint32_t p = SDL_MapRGB(target->format, uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
            std::memcpy(row + x * target->format->BytesPerPixel, &p, target->format->BytesPerPixel);
          }
        }
      }
      rects.push_back({int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)});
    }
    SDL_UnlockSurface(target);
    if (!rects.empty()) {
      SDL_UpdateWindowSurfaceRects(it->second.window, rects.data(), int(rects.size()));
      m_displayWoke = true;  // the update waits for the server, reading what input it sent
    }
  }

  void SetCursorShape(HCURSOR cursor) override {
    if (!OnSdlThread()) return;
    // No cursor hides it.
    SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
    if (!cursor) return;
    if (SDL_Cursor* image = ImageCursor(cursor)) {
      SDL_SetCursor(image);
      if (m_imageCursor) SDL_FreeCursor(m_imageCursor);
      m_imageCursor = image;
      return;
    }
    SDL_SystemCursor shape = SystemCursorFor(QStandardCursorId(cursor));
    auto it = m_cursors.find(shape);
    if (it == m_cursors.end()) it = m_cursors.emplace(shape, SDL_CreateSystemCursor(shape)).first;
    if (it->second) SDL_SetCursor(it->second);
  }

  // A colour cursor from the picture of a module's cursor; NULL for standard cursors (and
  // when SDL cannot make one: the system arrow stands in). Made anew at each change of
  // shape, which is rare, so that a handle used again for another picture is shown right.
  static SDL_Cursor* ImageCursor(HCURSOR cursor) {
    QCursorPicture pic;
    if (!QGetCursorPicture(cursor, &pic)) return nullptr;
    SDL_Cursor* made = nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pic.argb.data(), pic.width, pic.height, 32,
                                                              pic.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
      made = SDL_CreateColorCursor(surface, pic.hotspot.x, pic.hotspot.y);
      SDL_FreeSurface(surface);
    }
    if (!made) std::fprintf(stderr, "sdl: cannot make a cursor: %s\n", SDL_GetError());
    return made;
  }

  void WarpCursor(int x, int y) override {
    if (OnSdlThread()) SDL_WarpMouseGlobal(x, y);
  }

  bool SetClipboardText(const std::string& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }

  bool GetClipboardText(std::string* utf8) override {
    if (!utf8 || !SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (!text) return false;
    *utf8 = text;
    SDL_free(text);
    return true;
  }

 private:
  struct Pending {
    RECT rect{};
    bool visible = false;
    bool destroyed = false;
    std::string caption;
    int alpha = -1;  // a new opacity, -1 none
  };
  struct Shown {
    SDL_Window* window = nullptr;
    RECT rect{};
    bool visible = false;
    std::string caption;
  };

  bool OnSdlThread() const { return std::this_thread::get_id() == m_thread; }

  void DeliverHotKeys() {
    if (!m_hotKeys) return;
    std::vector<QX11HotKeys::Press> presses;
    m_hotKeys->Poll(&presses);
    for (const auto& p : presses) QInputSystemHotKey(p.modifiers, p.vk, p.repeat);
  }

  void DeliverTrayMouse() {
    if (!m_tray) return;
    std::vector<QX11Tray::Mouse> mouse;
    m_tray->Poll(&mouse, GetDoubleClickTime());
    static const UINT kMessages[3][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                         {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
                                         {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK}};
    for (const auto& m : mouse)
      QInputTrayMouse(m.hwnd, m.id, m.kind == QX11Tray::Mouse::kMove ? WM_MOUSEMOVE : kMessages[m.button][m.kind - 1]);
  }

  void ApplyPending() {
    std::lock_guard<std::mutex> lock(m_lock);
    ApplyPendingLocked();
  }

  void ApplyPendingLocked() {
    // Without a window manager SDL gives every window it shows the display's keyboard focus,
    // and a window that goes with the focus leaves it to nobody: the active window takes it
    // back after either, so that a menu or a pop-up that opens and closes never leaves the
    // program without keys.
    bool refocus = false;
    if (!m_pending.empty()) m_displayWoke = true;  // window changes talk to the server
    for (auto& [hwnd, p] : m_pending) {
      Shown& s = m_windows[hwnd];
      if (p.destroyed) {
        if (s.window) SDL_DestroyWindow(s.window);
        m_windows.erase(hwnd);
        refocus = true;
        continue;
      }
      refocus = refocus || (p.visible && !s.visible) || (!p.visible && s.visible);
      int w = std::max<int>(1, p.rect.right - p.rect.left), h = std::max<int>(1, p.rect.bottom - p.rect.top);
      if (!s.window) {
        // Resizable to the display: the window system sizes its windows itself, and on X11 SDL
        // raises a window of fixed size over all others whenever it changes that size (it
        // rewrites the size hints and raises it for window managers that ignore them). The
        // main window grown or shrunk would then stand over the windows it owns, a download
        // window of another thread among them, while the window tree keeps them in front.
        s.window = SDL_CreateWindow(p.caption.c_str(), p.rect.left, p.rect.top, w, h,
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                                        (p.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
        if (!s.window) {
          std::fprintf(stderr, "sdl: cannot open a window: %s\n", SDL_GetError());
          m_windows.erase(hwnd);
          continue;
        }
        m_byId[SDL_GetWindowID(s.window)] = hwnd;
        if (m_displayFd < 0) WatchDisplay(s.window);
      } else {
        SDL_SetWindowTitle(s.window, p.caption.c_str());
        if (s.rect.left != p.rect.left || s.rect.top != p.rect.top) SDL_SetWindowPosition(s.window, p.rect.left, p.rect.top);
        if (s.rect.right - s.rect.left != w || s.rect.bottom - s.rect.top != h) SDL_SetWindowSize(s.window, w, h);
        if (p.visible && !s.visible) SDL_ShowWindow(s.window);
        if (!p.visible && s.visible) SDL_HideWindow(s.window);
      }
      if (p.alpha >= 0) SDL_SetWindowOpacity(s.window, float(p.alpha) / 255.0f);
      s.rect = p.rect;
      s.visible = p.visible;
      s.caption = p.caption;
    }
    m_pending.clear();
    if (refocus) FocusActiveLocked();
    // Windows activated by the program come over the others once they are on the screen (one
    // not yet made or still hidden waits for its showing).
    for (auto it = m_raise.begin(); it != m_raise.end();) {
      auto shown = m_windows.find(*it);
      if (shown != m_windows.end() && shown->second.window && shown->second.visible) {
        SDL_RaiseWindow(shown->second.window);
        // The active window takes the display's keyboard focus too: without a window manager
        // nobody else gives it, and no key would reach the program.
        if (*it == GetActiveWindow()) SDL_SetWindowInputFocus(shown->second.window);
        it = m_raise.erase(it);
      } else {
        ++it;
      }
    }
  }

  void FocusActive() {
    std::lock_guard<std::mutex> lock(m_lock);
    auto shown = m_windows.find(GetActiveWindow());
    if (shown == m_windows.end() || !shown->second.window || !shown->second.visible) return;
    if (SDL_GetKeyboardFocus() != shown->second.window) SDL_SetWindowInputFocus(shown->second.window);
  }

  // The display's keyboard focus to the active window, whatever SDL believes has it (its idea
  // lags behind the windows it has just shown).
  void FocusActiveLocked() {
    auto shown = m_windows.find(GetActiveWindow());
    if (shown != m_windows.end() && shown->second.window && shown->second.visible)
      SDL_SetWindowInputFocus(shown->second.window);
  }

  // The program's window of an SDL window, null for none.
  HWND WindowOf(Uint32 windowId) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto id = m_byId.find(windowId);
    return id == m_byId.end() ? nullptr : id->second;
  }

  // Screen position of a point in an SDL window.
  POINT ToScreen(Uint32 windowId, int x, int y) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto id = m_byId.find(windowId);
    if (id != m_byId.end()) {
      auto w = m_windows.find(id->second);
      if (w != m_windows.end()) return {w->second.rect.left + x, w->second.rect.top + y};
    }
    return {x, y};
  }

  // An X event of input, seen ahead of the SDL event SDL makes of it: its server time, placed
  // on the program's input clock. The server's clock is another one; the least difference
  // between the moment an event is read and its server time is their offset (an event read
  // at once), and it stays while both clocks go on at the same pace.
  void NoteDisplayEvent(const SDL_SysWMmsg* msg) {
    if (!msg || msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = msg->msg.x11.event;
    Time time = 0;
    switch (x.type) {
      case ButtonPress:
      case ButtonRelease: time = x.xbutton.time; break;
      case MotionNotify: time = x.xmotion.time; break;
      case KeyPress:
      case KeyRelease: time = x.xkey.time; break;
      default: return;
    }
    const DWORD server = DWORD(time);
    const DWORD offset = QInputTime() - server;
    // An offset later by a minute is no late reading but a clock that jumped (a new server).
    const int32_t later = int32_t(offset - m_displayOffset);
    if (!m_displayOffsetKnown || later < 0 || later > 60000) m_displayOffset = offset;
    m_displayOffsetKnown = true;
    m_displayTime = server + m_displayOffset;
    m_displayTimeFresh = true;
  }

  // When an input event happened, on the clock of the program's input times: the display's
  // time of the X event it came of, else SDL's stamp by its age (the moment SDL read it).
  DWORD EventTime(Uint32 timestamp) {
    if (m_eventHasDisplayTime) return m_displayTime;
    const Uint32 age = SDL_GetTicks() - timestamp;
    return QInputTime() - (age < 0x7FFFFFFFu ? age : 0);
  }

  void Handle(const SDL_Event& e) {
    // A display time belongs to the one SDL event that follows its X event, whether or not
    // that event becomes input.
    m_eventHasDisplayTime = std::exchange(m_displayTimeFresh, false);
    switch (e.type) {
      case SDL_SYSWMEVENT:
        NoteDisplayEvent(e.syswm.msg);
        break;
      case SDL_MOUSEMOTION: {
        POINT p = ToScreen(e.motion.windowID, e.motion.x, e.motion.y);
        m_mouse = p;
        QInputMouse(p.x, p.y, kMouseMove, 0, nullptr, EventTime(e.motion.timestamp));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // A click gives the program the keyboard focus back (to its active window: a click in
        // a window that does not activate, a menu, leaves the keys with that one).
        if (down) FocusActive();
        POINT p = ToScreen(e.button.windowID, e.button.x, e.button.y);
        m_mouse = p;
        UINT msg = 0;
        if (e.button.button == SDL_BUTTON_LEFT) msg = down ? kLButtonDown : kLButtonUp;
        else if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? kRButtonDown : kRButtonUp;
        else if (e.button.button == SDL_BUTTON_MIDDLE) msg = down ? kMButtonDown : kMButtonUp;
        if (msg) QInputMouse(p.x, p.y, msg, 0, down ? WindowOf(e.button.windowID) : nullptr, EventTime(e.button.timestamp));
        break;
      }
      case SDL_MOUSEWHEEL: {
        int dy = e.wheel.y * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
        if (dy) QInputMouse(m_mouse.x, m_mouse.y, kMouseWheel, dy * kWheelDelta, nullptr, EventTime(e.wheel.timestamp));
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        UINT vk = VirtualKey(e.key.keysym.sym);
        if (!vk) break;
        // SDL reports the text a key typed as an event of its own right behind the key's: it
        // goes with the key, whose translation makes the characters (a key that is taken
        // before translation must type nothing, and no character may come twice).
        std::string typed;
        SDL_Event next;
        if (e.type == SDL_KEYDOWN && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            next.type == SDL_TEXTINPUT && SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
          typed = next.text.text;
        QInputKeyWithText(vk, e.type == SDL_KEYDOWN, typed.c_str(), EventTime(e.key.timestamp));
        break;
      }
      case SDL_TEXTINPUT:
        QInputText(e.text.text, EventTime(e.text.timestamp));
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          HWND hwnd = nullptr;
          {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_byId.find(e.window.windowID);
            if (it != m_byId.end()) hwnd = it->second;
          }
          if (hwnd) PostMessage(hwnd, kSysCommand, kScClose, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          // The window system repaints what it shows on the next present; nothing is lost
          // because SDL keeps the window surface.
          if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) SDL_UpdateWindowSurface(w);
        }
        break;
    }
  }

  // Watches the X display connection on the loop, so that an idle program does not wake every
  // few milliseconds to ask SDL for input. The handler only notes the wake: the woken loop polls
  // the backend before it looks at its messages.
  void WatchDisplay(SDL_Window* window) {
    if (!m_loop) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    m_displayFd = ConnectionNumber(info.info.x11.display);
    m_loop->WatchFd(m_displayFd, POLLIN, [this](int, short) { m_displayWoke = true; });
  }

  std::thread::id m_thread;
  // The display's input times (NoteDisplayEvent).
  DWORD m_displayOffset = 0;
  bool m_displayOffsetKnown = false;
  DWORD m_displayTime = 0;
  bool m_displayTimeFresh = false;    // the last event was an X event of input
  bool m_eventHasDisplayTime = false;  // the event being handled has its display time
  QEventLoop* m_loop = nullptr;
  int m_displayFd = -1;
  // Set when the display connection may hold input not yet asked for (see Poll).
  std::atomic<bool> m_displayWoke{true};
  Uint32 m_lastPump = 0;
  static constexpr Uint32 kQueuedInputMs = 8;
  std::mutex m_lock;
  std::map<HWND, Pending> m_pending;
  std::map<HWND, Shown> m_windows;
  std::vector<HWND> m_raise;  // activated, to be raised once shown, in the order activated
  std::map<Uint32, HWND> m_byId;
  std::map<SDL_SystemCursor, SDL_Cursor*> m_cursors;
  SDL_Cursor* m_imageCursor = nullptr;  // the one shown, if any
  POINT m_mouse{0, 0};
  std::unique_ptr<QX11HotKeys> m_hotKeys;  // null where keys cannot be taken from the desktop
  std::unique_ptr<QX11Tray> m_tray;        // null where there is no X11 desktop
};

std::unique_ptr<QBackend> MakeSdl() {
  auto b = std::make_unique<CSdlBackend>();
  if (!b->Start()) return nullptr;
  return b;
}

[[maybe_unused]] const bool g_registered = [] {
  QRegisterBackend("sdl", MakeSdl);
  return true;
}();

}  // namespace
