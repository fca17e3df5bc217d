#include "platform/backend/sdl/X11Tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

constexpr long kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXEmbedMapped = 1;

// Errors on the tray's own connection are expected (a tray that went away between two
// requests) and are only noted; those of other connections go on to the handler that was
// there before.
Display* g_trayDisplay = nullptr;
int g_trayErrors = 0;
XErrorHandler g_previous = nullptr;

int OnXError(Display* display, XErrorEvent* e) {
  if (display == g_trayDisplay) {
    ++g_trayErrors;
    return 0;
  }
  return g_previous ? g_previous(display, e) : 0;
}

class CX11Tray : public QX11Tray {
 public:
  explicit CX11Tray(Display* d) : m_display(d), m_root(DefaultRootWindow(d)) {
    std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    m_selection = XInternAtom(d, selection.c_str(), False);
    m_opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    m_manager = XInternAtom(d, "MANAGER", False);
    m_xembedInfo = XInternAtom(d, "_XEMBED_INFO", False);
    m_netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    m_utf8 = XInternAtom(d, "UTF8_STRING", False);
    // A tray that starts later says so to the root window's structure listeners.
    XSelectInput(d, m_root, StructureNotifyMask);
    g_trayDisplay = d;
    g_previous = XSetErrorHandler(OnXError);
    XFlush(d);
  }

  ~CX11Tray() override {
    for (auto& [key, icon] : m_icons) XDestroyWindow(m_display, icon.window);
    XCloseDisplay(m_display);
    g_trayDisplay = nullptr;
  }

  bool Show(HWND hwnd, UINT id, const Picture& picture, const std::string& tip) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_icons.find({hwnd, id});
    if (it == m_icons.end()) {
      Window owner = XGetSelectionOwner(m_display, m_selection);
      if (owner == None) return false;
      Icon icon;
      icon.window = MakeWindow(picture);
      it = m_icons.emplace(std::make_pair(hwnd, id), std::move(icon)).first;
      it->second.picture = picture;
      Name(it->second.window, tip);
      if (!Dock(owner, it->second)) {
        XDestroyWindow(m_display, it->second.window);
        m_icons.erase(it);
        XFlush(m_display);
        return false;
      }
      return true;
    }
    it->second.picture = picture;
    if (tip != it->second.tip) Name(it->second.window, tip);
    it->second.tip = tip;
    Draw(it->second);
    XFlush(m_display);
    return true;
  }

  void Remove(HWND hwnd, UINT id) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_icons.find({hwnd, id});
    if (it == m_icons.end()) return;
    XDestroyWindow(m_display, it->second.window);
    m_icons.erase(it);
    XSync(m_display, False);  // gone from the tray when this returns
  }

  void Poll(std::vector<Mouse>* mouse, unsigned doubleClickMs) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    while (XPending(m_display)) {
      XEvent e;
      XNextEvent(m_display, &e);
      if (e.type == ClientMessage && e.xclient.window == m_root && e.xclient.message_type == m_manager &&
          static_cast<Atom>(e.xclient.data.l[1]) == m_selection) {
        // A new tray took over the desktop: it holds none of the icons yet. An icon shown
        // between the tray taking the selection and this notice was docked to it already; a
        // second request would have the tray hold the window twice.
        Window owner = static_cast<Window>(e.xclient.data.l[2]);
        for (auto& [key, icon] : m_icons)
          if (icon.dockedTo != owner) Dock(owner, icon);
        continue;
      }
      auto it = m_icons.begin();
      while (it != m_icons.end() && it->second.window != e.xany.window) ++it;
      if (it == m_icons.end()) continue;
      Icon& icon = it->second;
      switch (e.type) {
        case Expose:
          if (e.xexpose.count == 0) Draw(icon);
          break;
        case ConfigureNotify:
          icon.width = e.xconfigure.width;
          icon.height = e.xconfigure.height;
          Draw(icon);
          break;
        case ReparentNotify:
          // A tray that ends gives its icons back to the root window; they must not stand
          // about on the desktop until another tray comes.
          if (e.xreparent.parent == m_root) XUnmapWindow(m_display, icon.window);
          break;
        case MotionNotify:
          mouse->push_back({it->first.first, it->first.second, Mouse::kMove, 0});
          break;
        case ButtonPress:
        case ButtonRelease:
          if (e.xbutton.button >= Button1 && e.xbutton.button <= Button3)  // not the wheel
            mouse->push_back({it->first.first, it->first.second, ButtonKind(icon, e.xbutton, doubleClickMs),
                              static_cast<int>(e.xbutton.button - Button1)});
          break;
        default:
          break;
      }
    }
    XFlush(m_display);
  }

  bool Queued() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return XEventsQueued(m_display, QueuedAlready) > 0;
  }

  int Fd() const override { return ConnectionNumber(m_display); }

 private:
  struct Icon {
    Window window = 0;
    Picture picture;
    std::string tip;
    int width = 0, height = 0;
    Window dockedTo = 0;      // the tray that was asked to hold it
    unsigned lastButton = 0;  // the last press, for double clicks
    Time lastPress = 0;
  };

  Window MakeWindow(const Picture& picture) {
    int size = std::max({16, picture.width, picture.height});
    XSetWindowAttributes a{};
    a.background_pixmap = ParentRelative;
    a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    Window w = XCreateWindow(m_display, m_root, 0, 0, size, size, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixmap | CWEventMask, &a);
    long info[2] = {0, kXEmbedMapped};  // version 0, to be shown once docked
    XChangeProperty(m_display, w, m_xembedInfo, m_xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    XSizeHints hints{};
    hints.flags = PMinSize;
    hints.min_width = hints.min_height = 16;
    XSetWMNormalHints(m_display, w, &hints);
    return w;
  }

  // The tip is the icon window's name: trays show it when the pointer rests on the icon.
  void Name(Window w, const std::string& tip) {
    XStoreName(m_display, w, tip.c_str());
    XChangeProperty(m_display, w, m_netWmName, m_utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(tip.data()), static_cast<int>(tip.size()));
  }

  bool Dock(Window owner, Icon& icon) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = owner;
    e.xclient.message_type = m_opcode;
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = kRequestDock;
    e.xclient.data.l[2] = static_cast<long>(icon.window);
    int before = g_trayErrors;
    XSendEvent(m_display, owner, False, NoEventMask, &e);
    XSync(m_display, False);
    if (g_trayErrors != before) return false;
    icon.dockedTo = owner;
    return true;
  }

  Mouse::Kind ButtonKind(Icon& icon, const XButtonEvent& b, unsigned doubleClickMs) {
    if (b.type == ButtonRelease) return Mouse::kUp;
    bool twice = icon.lastPress && icon.lastButton == b.button && b.time - icon.lastPress <= doubleClickMs;
    // A third press starts a new pair.
    icon.lastPress = twice ? 0 : b.time;
    icon.lastButton = b.button;
    return twice ? Mouse::kDouble : Mouse::kDown;
  }

  // The picture, scaled to the size the tray gave the window and centred; its transparent
  // pixels leave the tray's own background.
  void Draw(Icon& icon) {
    if (!icon.width || !icon.height) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(m_display, icon.window, &a)) return;
      icon.width = a.width, icon.height = a.height;
    }
    XClearWindow(m_display, icon.window);
    const Picture& p = icon.picture;
    Visual* visual = DefaultVisual(m_display, DefaultScreen(m_display));
    int depth = DefaultDepth(m_display, DefaultScreen(m_display));
    if (p.width <= 0 || p.height <= 0 || p.argb.size() < static_cast<size_t>(p.width) * p.height ||
        (depth != 24 && depth != 32) || visual->c_class != TrueColor)
      return;
    // Pictures smaller than the window are shown at their size; larger ones are shrunk.
    int side = std::min(icon.width, icon.height);
    int w = p.width, h = p.height;
    if (w > side || h > side) {
      w = std::max(1, p.width * side / std::max(p.width, p.height));
      h = std::max(1, p.height * side / std::max(p.width, p.height));
    }
    auto* data = static_cast<char*>(std::malloc(static_cast<size_t>(w) * h * 4));
    XImage* image = XCreateImage(m_display, visual, depth, ZPixmap, 0, data, w, h, 32, 0);
    if (!image) {
      std::free(data);
      return;
    }
    GC gc = XCreateGC(m_display, icon.window, 0, nullptr);
    int left = (icon.width - w) / 2, top = (icon.height - h) / 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        XPutPixel(image, x, y, p.argb[static_cast<size_t>(y * p.height / h) * p.width + x * p.width / w] & 0xFFFFFF);
    for (int y = 0; y < h; ++y) {
      int x = 0;
      while (x < w) {
        auto opaque = [&](int at) { return (p.argb[static_cast<size_t>(y * p.height / h) * p.width + at * p.width / w] >> 24) >= 0x80; };
        while (x < w && !opaque(x)) ++x;
        int start = x;
        while (x < w && opaque(x)) ++x;
        if (x > start) XPutImage(m_display, icon.window, gc, image, start, y, left + start, top + y, x - start, 1);
      }
    }
    XFreeGC(m_display, gc);
    XDestroyImage(image);
  }

  std::mutex m_mutex;
  Display* m_display;
  Window m_root;
  Atom m_selection = 0, m_opcode = 0, m_manager = 0, m_xembedInfo = 0, m_netWmName = 0, m_utf8 = 0;
  std::map<std::pair<HWND, UINT>, Icon> m_icons;
};

}  // namespace

std::unique_ptr<QX11Tray> QX11Tray::Open() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  return std::make_unique<CX11Tray>(d);
}
