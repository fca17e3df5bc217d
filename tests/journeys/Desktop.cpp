/*
 * Runs a private Xvfb server and drives a program on it as a person would: it sends pointer and
 * key events through XTest, grabs screen pixels, lists the top windows, plays the system tray and
 * reads the clipboard. Start must succeed first, since the other calls use the connection it
 * opens. Grab goes through a shared memory segment when ShareMemory could set one up and through
 * XGetImage otherwise. The window list is cached briefly, and calls that may change the windows
 * drop the cache. Image's methods then count pixels in the grabbed regions.
 */
#include "Desktop.h"

#include "Program.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <unordered_map>

extern char** environ;

namespace journeys {

namespace {

::Display* X(void* p) { return static_cast<::Display*>(p); }

// Most common colour of a region.
uint32_t Background(const Image& img, const Rect& r) {
  // Counts every pixel by colour and keeps the highest count. An empty region gives 0, which is
  // also black, so Drawn tests for an empty region before it asks.
  std::unordered_map<uint32_t, int> counts;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) ++counts[img.At(x, y)];
  uint32_t best = 0;
  int most = -1;
  for (const auto& [colour, n] : counts)
    if (n > most) best = colour, most = n;
  return best;
}

// The part of r that lies inside the image, in the same screen coordinates as img.rect. For an
// image at {100, 100, 50, 50} and r = {90, 120, 30, 100} the result is {100, 120, 20, 30}. Without
// overlap the width or height is held at 0 rather than going negative, so loops over the result do
// nothing.
Rect Clip(const Image& img, Rect r) {
  const int x0 = std::max(r.x, img.rect.x), y0 = std::max(r.y, img.rect.y);
  const int x1 = std::min(r.Right(), img.rect.Right()), y1 = std::min(r.Bottom(), img.rect.Bottom());
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// X errors (a window that went between listing and asking) are expected while windows come
// and go: they are not fatal.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Reads a text property only when it has exactly the type asked for; a missing property, another
// type or a window already gone gives "". The length of 1024 counts 32-bit units, so at most 4096
// bytes come back.
std::string TextProperty(Display* dpy, Window w, const char* name, const char* type) {
  Atom prop = XInternAtom(dpy, name, False), want = XInternAtom(dpy, type, False);
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(dpy, w, prop, 0, 1024, False, want, &actual, &format, &n, &after, &data) == Success && data) {
    if (actual == want && format == 8) text.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
  }
  return text;
}

pid_t PidOf(Display* dpy, Window w) {
  Atom prop = XInternAtom(dpy, "_NET_WM_PID", False);
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  if (XGetWindowProperty(dpy, w, prop, 0, 1, False, XA_CARDINAL, &actual, &format, &n, &after, &data) == Success && data) {
    // Xlib hands out format 32 items as longs, which are 8 bytes wide on 64-bit Linux, so the
    // value is read as unsigned long and then narrowed. A window that sets no pid keeps 0.
    if (n == 1 && format == 32) pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

}  // namespace

// Pixels that differ from the region's own most common colour, so no background has to be known. A
// 500 by 16 field with 300 letter pixels on white gives 300; a field of one colour gives 0,
// whatever that colour is.
int Image::Drawn(const Rect& area) const {
  const Rect r = Clip(*this, area);
  if (r.w == 0 || r.h == 0) return 0;
  const uint32_t bg = Background(*this, r);
  int n = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) n += At(x, y) != bg;
  return n;
}

int Image::Colours(const Rect& area) const {
  const Rect r = Clip(*this, area);
  std::unordered_map<uint32_t, int> counts;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) ++counts[At(x, y)];
  return int(counts.size());
}

// Compares only where the area lies in both images. Images that do not overlap there give 0, the
// same answer as two equal pictures.
int Image::Changed(const Image& other, const Rect& area) const {
  const Rect r = Clip(other, Clip(*this, area));
  int n = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) n += At(x, y) != other.At(x, y);
  return n;
}

bool Image::SavePng(const std::string& path) const {
  if (px.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by jumping back to this setjmp, which then returns non-zero and skips
  // to the clean-up. Since ok is set only after png_write_end, a write that broke off returns
  // false.
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(rect.w), png_uint_32(rect.h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(size_t(rect.w) * 3);
    for (int y = 0; y < rect.h; ++y) {
      for (int x = 0; x < rect.w; ++x) {
        // px holds the rows without gaps, so the index counts from the image's own corner and not
        // from the screen's. A pixel is 0xRRGGBB: 0x102030 becomes the bytes 0x10, 0x20, 0x30.
        const uint32_t c = px[size_t(y) * size_t(rect.w) + size_t(x)];
        row[size_t(x) * 3] = (c >> 16) & 0xFF;
        row[size_t(x) * 3 + 1] = (c >> 8) & 0xFF;
        row[size_t(x) * 3 + 2] = c & 0xFF;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return ok;
}

Desktop::~Desktop() {
  // Detaching is a request to the server, so it comes before the connection closes, and the server
  // is ended last. waitpid collects it, so no zombie stays behind.
  if (auto* shm = static_cast<XShmSegmentInfo*>(m_shm)) {
    XShmDetach(X(m_dpy), shm);
    shmdt(shm->shmaddr);
    delete shm;
  }
  if (m_dpy) XCloseDisplay(X(m_dpy));
  if (m_serverPid > 0) {
    kill(m_serverPid, SIGTERM);
    waitpid(m_serverPid, nullptr, 0);
  }
}

// On failure m_why holds the reason and the result is false. Whatever was started by then stays in
// the members, and the destructor ends it.
bool Desktop::Start(int width, int height) {
  m_width = width;
  m_height = height;
  int fds[2];
  if (pipe(fds) != 0) {
    m_why = "no pipe";
    return false;
  }
  const std::string fd = std::to_string(fds[1]);
  // Width, height and depth as Xvfb wants them: 1280 and 800 give "1280x800x24". ShareMemory
  // relies on the depth of 24.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child keeps the write end, whose number it gets as text after -displayfd, and drops the
  // read end, which is only for this process.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // -displayfd: the server takes the first free display number and writes it once it listens.
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  // A group of its own, so that the reaper can end it when the test dies.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 means that the child's own pid becomes the id of its new group.
  posix_spawnattr_setpgroup(&attr, 0);
  if (posix_spawnp(&m_serverPid, "Xvfb", &actions, &attr, const_cast<char* const*>(argv), environ) != 0) {
    // Later steps and the destructor test for a pid above 0. That matters for kill, where -1 would
    // signal every process this user may signal.
    m_serverPid = -1;
    m_why = "Xvfb could not be started (is it installed? scripts/setup.sh installs it)";
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (m_serverPid > 0) Reaper::Get().Watch(m_serverPid);
  // With this copy closed the server holds the write end, so a server that dies early ends the
  // read below at once instead of using up the timeout.
  close(fds[1]);
  // Collects the digits up to the newline, one byte at a time: "99\n" gives "99" and the display
  // ":99". The 30 seconds apply to each wait for a byte.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (m_serverPid > 0 && poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (m_serverPid > 0 && number.empty()) m_why = "Xvfb started but named no display within 30 s";
  if (number.empty()) return false;
  m_display = ":" + number;
  m_dpy = XOpenDisplay(m_display.c_str());
  if (!m_dpy) {
    m_why = "cannot connect to Xvfb on " + m_display;
    return false;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(X(m_dpy), &event, &error, &major, &minor)) {
    m_why = "the X server has no XTEST extension";
    return false;
  }
  // Xlib's default handler ends the process on any X error. The handler belongs to the whole
  // process, and ShareMemory puts it back after its own temporary one.
  XSetErrorHandler(IgnoreXError);
  ShareMemory();
  return true;
}

// Sets up the segment that GrabShared reads from. On false m_shm stays unset and Grab takes the
// slower way, so Start does not treat it as a failure.
bool Desktop::ShareMemory() {
  ::Display* dpy = X(m_dpy);
  if (!XShmQueryExtension(dpy) || DefaultDepth(dpy, DefaultScreen(dpy)) != 24) return false;
  auto* shm = new XShmSegmentInfo{};
  // Room for the whole screen at 4 bytes a pixel, 1280 by 800 taking 4,096,000 bytes. Grab refuses
  // regions beyond the screen, so each grab fits.
  shm->shmid = shmget(IPC_PRIVATE, size_t(m_width) * size_t(m_height) * 4, IPC_CREAT | 0600);
  if (shm->shmid < 0) {
    delete shm;
    return false;
  }
  shm->shmaddr = static_cast<char*>(shmat(shm->shmid, nullptr, 0));
  // Marked for removal at once: the segment goes with the last process that holds it, also
  // when this one dies.
  shmctl(shm->shmid, IPC_RMID, nullptr);
  if (shm->shmaddr == reinterpret_cast<char*>(-1)) {
    delete shm;
    return false;
  }
  shm->readOnly = False;
  // A server that cannot attach it (another machine's, or one without access to this one's
  // segments) answers with an error, which the sync brings in before the first grab.
  static bool s_failed;
  // Xlib takes a plain function pointer, so the handler cannot capture a local and reports through
  // a static. The static outlives the call and has to be cleared before each attempt.
  s_failed = false;
  const auto old = XSetErrorHandler([](::Display*, XErrorEvent*) {
    s_failed = true;
    return 0;
  });
  const bool attached = XShmAttach(dpy, shm);
  XSync(dpy, False);
  // Put back only after the sync; earlier, the server's refusal would reach the old handler and go
  // unnoticed.
  XSetErrorHandler(old);
  if (!attached || s_failed) {
    shmdt(shm->shmaddr);
    delete shm;
    return false;
  }
  m_shm = shm;
  return true;
}

void Desktop::GrabShared(const Rect& r, Image& img) {
  ::Display* dpy = X(m_dpy);
  auto* shm = static_cast<XShmSegmentInfo*>(m_shm);
  // This builds only a client-side header over the segment. Each grab writes from the segment's
  // start, so pixels must be copied out before the next one.
  XImage* xi = XShmCreateImage(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), 24, ZPixmap, shm->shmaddr, shm,
                               unsigned(r.w), unsigned(r.h));
  if (!xi) return;
  // Whole 32-bit words can be copied as 0xRRGGBB only if the server's layout is exactly this one.
  const bool plain = xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst && xi->red_mask == 0xFF0000 &&
                     xi->green_mask == 0xFF00 && xi->blue_mask == 0xFF;
  if (plain && XShmGetImage(dpy, DefaultRootWindow(dpy), xi, r.x, r.y, AllPlanes)) {
    img.rect = r;
    img.px.resize(size_t(r.w) * size_t(r.h));
    for (int y = 0; y < r.h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(xi->data + size_t(y) * size_t(xi->bytes_per_line));
      uint32_t* out = img.px.data() + size_t(y) * size_t(r.w);
      // The top byte is padding; clearing it lets callers compare with plain values such as
      // 0xFFFFFF.
      for (int x = 0; x < r.w; ++x) out[x] = row[x] & 0xFFFFFF;
    }
  }
  xi->data = nullptr;  // the segment stays for the next grab
  XDestroyImage(xi);
}

// The windows of one process, or all of them for pid 0. Journeys poll this in tight loops and a
// listing costs several round trips per window, so calls within 40 ms share one, unless input or
// another change has cleared m_listValid.
std::vector<TopWindow> Desktop::Windows(pid_t pid) {
  const auto now = std::chrono::steady_clock::now();
  if (!m_listValid || now - m_listed > std::chrono::milliseconds(40)) {
    m_windows = ListWindows();
    // Stamped with the time before the listing began, so a slow listing counts as older, not
    // fresher.
    m_listed = now;
    m_listValid = true;
  }
  std::vector<TopWindow> out;
  for (const TopWindow& w : m_windows)
    if (!pid || w.pid == pid) out.push_back(w);
  return out;
}

// Lists the root's direct children, in the server's stacking order from bottom to top.
std::vector<TopWindow> Desktop::ListWindows() {
  std::vector<TopWindow> out;
  ::Display* dpy = X(m_dpy);
  Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    TopWindow w;
    w.id = children[i];
    w.pid = PidOf(dpy, children[i]);
    XWindowAttributes a{};
    // A window may have gone since XQueryTree; its attributes then cannot be read and it is left
    // out.
    if (!XGetWindowAttributes(dpy, children[i], &a)) continue;
    w.mapped = a.map_state == IsViewable;
    // The parent is the root, so these positions are already screen coordinates.
    w.rect = {a.x, a.y, a.width, a.height};
    w.title = TextProperty(dpy, children[i], "_NET_WM_NAME", "UTF8_STRING");
    // Older programs set only WM_NAME. TextProperty insists on the type, so a name stored as
    // anything but STRING stays empty.
    if (w.title.empty()) w.title = TextProperty(dpy, children[i], "WM_NAME", "STRING");
    out.push_back(w);
  }
  if (children) XFree(children);
  return out;
}

// Returns an image without pixels when the region is refused or the server gives none.
Image Desktop::Grab(const Rect& r) {
  Image img;
  ::Display* dpy = X(m_dpy);
  // A region off the screen is no grab (the server would refuse it).
  if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.Right() > m_width || r.Bottom() > m_height) return img;
  if (m_shm) {
    GrabShared(r, img);
    return img;
  }
  XImage* xi = XGetImage(dpy, DefaultRootWindow(dpy), r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
  if (!xi) return img;
  img.rect = r;
  img.px.resize(size_t(r.w) * size_t(r.h));
  // The server's usual 24-bit layout is copied row by row: a pixel at a time costs a screen's
  // grab a good part of a second under the sanitizers, and the journeys grab many times a second.
  const bool plain = xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst && xi->red_mask == 0xFF0000 &&
                     xi->green_mask == 0xFF00 && xi->blue_mask == 0xFF;
  for (int y = 0; plain && y < r.h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(xi->data + size_t(y) * size_t(xi->bytes_per_line));
    uint32_t* out = img.px.data() + size_t(y) * size_t(r.w);
    for (int x = 0; x < r.w; ++x) out[x] = row[x] & 0xFFFFFF;
  }
  // Any other layout goes through XGetPixel, which knows the image's depth and byte order.
  for (int y = 0; !plain && y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) img.px[size_t(y) * size_t(r.w) + size_t(x)] = uint32_t(XGetPixel(xi, x, y) & 0xFFFFFF);
  XDestroyImage(xi);
  return img;
}

void Desktop::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Returns once the server has handled all requests sent so far. False keeps the events already
// queued, which TrayIcons and Clipboard read later.
void Desktop::Sync() { XSync(X(m_dpy), False); }

void Desktop::MoveTo(int x, int y) {
  // Moving alone can open or close a window, such as a tooltip, so the cached list is dropped
  // here, which covers the clicks that start with a move.
  m_listValid = false;
  // XTest's last argument is a delay in milliseconds; CurrentTime is 0, so the event happens at
  // once.
  XTestFakeMotionEvent(X(m_dpy), 0, x, y, CurrentTime);
  Sync();
  Pause(30);
}

// The button stays down for about 40 ms, so a program sees press and release as separate moments.
void Desktop::Click(int x, int y, int button) {
  MoveTo(x, y);
  XTestFakeButtonEvent(X(m_dpy), unsigned(button), True, CurrentTime);
  Sync();
  Pause(40);
  XTestFakeButtonEvent(X(m_dpy), unsigned(button), False, CurrentTime);
  Sync();
  Pause(60);
}

// Unlike Click, press and release go out together with no pause between them, so the program may
// find both waiting at once.
void Desktop::Tap(int x, int y) {
  m_listValid = false;
  MoveTo(x, y);
  XTestFakeButtonEvent(X(m_dpy), 1, True, CurrentTime);
  XTestFakeButtonEvent(X(m_dpy), 1, False, CurrentTime);
  Sync();
  Pause(60);
}

void Desktop::DoubleClick(int x, int y) {
  m_listValid = false;
  MoveTo(x, y);
  // The second press follows the first by about 30 + 60 = 90 ms, well within the usual
  // double-click time.
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(X(m_dpy), 1, True, CurrentTime);
    Sync();
    Pause(30);
    XTestFakeButtonEvent(X(m_dpy), 1, False, CurrentTime);
    Sync();
    Pause(60);
  }
}

void Desktop::Press(unsigned code, bool down) {
  m_listValid = false;
  XTestFakeKeyEvent(X(m_dpy), code, down ? True : False, CurrentTime);
  Sync();
  // A fast typist's pace: the events queue in order on the server, so a busy program still
  // reads every key as given, and a journey of many keys (a cross-hair walked over 160 bars)
  // does not spend its time between them.
  Pause(down ? 15 : 25);
}

// Holds the modifiers in the order given, taps the key and lets go in reverse: ctrl and shift with
// F5 presses Control_L, Shift_L and F5, then releases F5, Shift_L and Control_L. Modifier names
// outside the table are skipped.
void Desktop::Key(const std::string& keysym, const std::vector<std::string>& modifiers) {
  static const std::map<std::string, const char*> kModifier = {
      {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}};
  ::Display* dpy = X(m_dpy);
  std::vector<unsigned> held;
  for (const std::string& m : modifiers) {
    auto it = kModifier.find(m);
    if (it == kModifier.end()) continue;
    held.push_back(XKeysymToKeycode(dpy, XStringToKeysym(it->second)));
    Press(held.back(), true);
  }
  const unsigned code = XKeysymToKeycode(dpy, XStringToKeysym(keysym.c_str()));
  // Code 0 means an unknown name or a key this keyboard lacks. Only the tap is left out; the
  // modifiers are still released below.
  if (code) {
    Press(code, true);
    Press(code, false);
  } else {
    std::fprintf(stderr, "journeys: no key for '%s' on this keyboard\n", keysym.c_str());
  }
  for (auto it = held.rbegin(); it != held.rend(); ++it) Press(*it, false);
}

void Desktop::Type(const std::string& text) {
  ::Display* dpy = X(m_dpy);
  // Works on single bytes. Letters and digits are their own keysym names, while '=' has none under
  // that spelling and takes its code 0x3D. Spaces, control characters and bytes beyond ASCII find
  // no keysym and are passed over.
  for (char ch : text) {
    const char name[2] = {ch, 0};
    KeySym sym = XStringToKeysym(name);
    // Punctuation has names of its own ("equal", "bracketleft"); its keysym is its code.
    if (sym == NoSymbol && ch > ' ' && ch < 0x7F) sym = KeySym(static_cast<unsigned char>(ch));
    const char* keyName = sym == NoSymbol ? nullptr : XKeysymToString(sym);
    if (!keyName) continue;
    const unsigned code = XKeysymToKeycode(dpy, sym);
    if (!code) continue;
    // The shifted symbols of a key (capitals, punctuation above the digits) need Shift held.
    const bool shifted = XkbKeycodeToKeysym(dpy, ::KeyCode(code), 0, 0) != sym;
    // Level 0 is what the key gives without Shift. On a US layout '%' sits on the key whose level
    // 0 is '5', so the two differ and Shift is held; for '5' they match.
    if (shifted) Key(keyName, {"shift"});
    else Key(keyName);
  }
}

void Desktop::Focus(unsigned long window) {
  m_listValid = false;
  // The server refuses focus for a window that is not viewable; IgnoreXError swallows that, so a
  // caller who must know asks FocusedWindow.
  XSetInputFocus(X(m_dpy), Window(window), RevertToParent, CurrentTime);
  Sync();
}

void Desktop::Raise(unsigned long window) {
  m_listValid = false;
  XRaiseWindow(X(m_dpy), Window(window));
  Sync();
}

unsigned long Desktop::FocusedWindow() {
  Window w = 0;
  int revert = 0;
  XGetInputFocus(X(m_dpy), &w, &revert);
  // May also be None (0) or PointerRoot (1), which are no windows.
  return w;
}

// Made on first use and never mapped: it only gives this process a window to own the clipboard and
// to receive replies.
unsigned long Desktop::Helper() {
  if (!m_helper) {
    ::Display* dpy = X(m_dpy);
    m_helper = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
  }
  return m_helper;
}

void Desktop::TakeTray(const Rect& r) {
  ::Display* dpy = X(m_dpy);
  m_listValid = false;
  m_trayRect = r;
  m_tray = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), r.x, r.y, unsigned(r.w), unsigned(r.h), 0, 0, 0xC0C0C0);
  XMapRaised(dpy, Window(m_tray));
  const Atom selection = XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False);
  // Whoever owns this selection is the tray for screen 0; programs look up the owner to find where
  // to send dock requests.
  XSetSelectionOwner(dpy, selection, Window(m_tray), CurrentTime);
  // Programs that were already running learn of the new tray from this MANAGER broadcast on the
  // root window, which carries the time, the selection and its owner.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = DefaultRootWindow(dpy);
  e.xclient.message_type = XInternAtom(dpy, "MANAGER", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = long(selection);
  e.xclient.data.l[2] = long(m_tray);
  XSendEvent(dpy, DefaultRootWindow(dpy), False, StructureNotifyMask, &e);
  Sync();
}

// Docking happens only here: each call first takes in the requests that arrived since the last
// one, then returns the screen rectangles of all icons docked so far. A caller waiting for an icon
// has to call it repeatedly.
std::vector<Rect> Desktop::TrayIcons() {
  std::vector<Rect> at;
  if (!m_tray) return at;
  ::Display* dpy = X(m_dpy);
  const Atom opcode = XInternAtom(dpy, "_NET_SYSTEM_TRAY_OPCODE", False);
  XSync(dpy, False);
  XEvent e;
  while (XCheckTypedWindowEvent(dpy, Window(m_tray), ClientMessage, &e)) {
    // In the tray protocol data.l[1] is the opcode, 0 for docking, and data.l[2] is the icon's
    // window. Other messages are taken off the queue and dropped.
    if (e.xclient.message_type != opcode || e.xclient.data.l[1] != 0) continue;  // a dock request
    const Window icon = Window(e.xclient.data.l[2]);
    // Slots are 22 pixels wide, in order of arrival, and relative to the tray: in a tray 30 high
    // the third icon goes to (44, 4).
    XReparentWindow(dpy, icon, Window(m_tray), int(m_trayIcons.size()) * 22, (m_trayRect.h - 22) / 2);
    XResizeWindow(dpy, icon, 22, 22);
    XMapWindow(dpy, icon);
    m_trayIcons.push_back(icon);
    m_listValid = false;
  }
  Sync();
  // The same slots in screen coordinates, ready to click: with the tray at (1000, 770) and 30
  // high, the third icon is at (1044, 774).
  for (size_t i = 0; i < m_trayIcons.size(); ++i)
    at.push_back({m_trayRect.x + int(i) * 22, m_trayRect.y + (m_trayRect.h - 22) / 2, 22, 22});
  return at;
}

void Desktop::GiveUpTray() {
  if (!m_tray) return;
  ::Display* dpy = X(m_dpy);
  // Destroying a window destroys its children too, so the program's icons move to the root first
  // and survive the tray.
  for (unsigned long icon : m_trayIcons) XReparentWindow(dpy, Window(icon), DefaultRootWindow(dpy), 0, 0);
  XDestroyWindow(dpy, Window(m_tray));
  m_tray = 0;
  m_trayIcons.clear();
  m_listValid = false;
  Sync();
}

void Desktop::ClearClipboard() {
  ::Display* dpy = X(m_dpy);
  // Taking ownership empties the clipboard as far as Clipboard is concerned, so text it finds
  // afterwards was copied since this call.
  XSetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False), Window(Helper()), CurrentTime);
  Sync();
}

// Asks the clipboard's owner for UTF-8 text and waits up to the given seconds for the answer. No
// owner, a refusal and a timeout all give "".
std::string Desktop::Clipboard(double seconds) {
  ::Display* dpy = X(m_dpy);
  const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  const Atom into = XInternAtom(dpy, "JOURNEYS_CLIP", False);
  const Window owner = XGetSelectionOwner(dpy, clipboard);
  // Nothing here answers requests for the helper's own selection, so asking would only wait out
  // the time.
  if (owner == None || owner == Window(Helper())) return {};
  // Removes any earlier answer, so that old text cannot be taken for the new reply.
  XDeleteProperty(dpy, Window(Helper()), into);
  XConvertSelection(dpy, clipboard, utf8, into, Window(Helper()), CurrentTime);
  Sync();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    XEvent e;
    if (XCheckTypedWindowEvent(dpy, Window(Helper()), SelectionNotify, &e)) {
      // None is how an owner says it cannot supply the text in this form.
      if (e.xselection.property == None) return {};
      Atom type = 0;
      int format = 0;
      unsigned long n = 0, after = 0;
      unsigned char* data = nullptr;
      std::string text;
      // The length again counts 32-bit units, so up to 4 MiB is read; True deletes the property
      // once it has been read to its end.
      if (XGetWindowProperty(dpy, Window(Helper()), into, 0, 1 << 20, True, AnyPropertyType, &type, &format, &n, &after,
                             &data) == Success && data) {
        if (format == 8) text.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
      }
      return text;
    }
    Pause(20);
  }
  return {};
}

}  // namespace journeys
