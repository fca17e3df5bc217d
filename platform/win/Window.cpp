// Window classes, the handle table, creation and destruction, the window tree and the
// data kept with a window.
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/backend/Backend.h"
#include "platform/win/HotKey.h"
#include "platform/win/WinInternal.h"

void QKillWindowTimers(QThreadState& ts, HWND hwnd);
void QWindowGone(QWnd* wnd);  // focus, capture and activation let go of a window
void QClipboardWindowGone(HWND hwnd);  // the clipboard's owner renders what it promised
void QMenuWindowGone(QWnd* wnd);       // its menu bar and system menu go with it
bool QSetWindowPosInternal(QWnd* wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void QApplyCreationState(QWnd* wnd, bool maximize);  // WindowPos.cpp
void QActivateAfterHide(QWnd* wnd);                  // Focus.cpp

namespace {

constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorTlwWithWsChild = 1406;  // a child window without a parent

// The mutex guards the table, the class list and both counters. It is not recursive, so nothing
// may call a function that takes it while holding it. The table's entry is the reference that
// keeps a window alive between calls: the tree's parent and children links are raw pointers.
struct Globals {
  std::mutex mutex;
  std::unordered_map<HWND, QWndPtr> table;
  uintptr_t nextHandle = 0x10010;
  std::vector<std::shared_ptr<QWndClass>> classes;
  ATOM nextAtom = 0xC000;
  QWndPtr desktop;
};

Globals& G() {
  static Globals* g = new Globals;  // never destroyed: threads may outlive static destruction
  return *g;
}

// Class names compare without regard to case: "Edit" and "EDIT" are one class.
bool SameName(const std::string& a, LPCSTR b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// An integer name is matched against the atoms, any other against the class names. A null name
// counts as the integer 0, which matches nothing, since atoms count up from 0xC000. The returned
// reference keeps the class usable after the lock is let go, even once it is unregistered.
std::shared_ptr<QWndClass> FindClass(LPCSTR name) {
  std::lock_guard<std::mutex> lock(G().mutex);
  for (auto& c : G().classes) {
    if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                             : SameName(c->name, name))
      return c;
  }
  return nullptr;
}

// Makes the key a property is stored under: the integer 5 becomes "#5" and "MyProp" becomes
// "myprop". String names therefore match in either case, and the string "#5" meets the same
// property as the integer 5.
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
  std::string k(name ? name : "");
  for (auto& c : k) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return k;
}

// Puts the window in the table, which keeps it alive from here on. The counter only climbs, so the
// handle of a destroyed window is not handed to the next one and a stale handle finds nothing.
HWND NewHandle(const QWndPtr& wnd) {
  std::lock_guard<std::mutex> lock(G().mutex);
  HWND h = reinterpret_cast<HWND>(G().nextHandle);
  G().nextHandle += 2;
  G().table[h] = wnd;
  return h;
}

// Answers the painting messages itself, so that DefWindowProc does not see them for the desktop.
LRESULT CALLBACK DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND || message == WM_PAINT || message == WM_NCPAINT) return 1;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

QWnd::~QWnd() = default;

namespace {

// The windows of its own that a thread looked up lately. A message is looked up several
// times on its way (the send, the control's state, its style), and a fill sends thousands
// to the same few windows; the table behind its lock is asked only on a miss. Only the
// thread's own windows are kept: they are freed on this thread alone, and every removal
// from the table empties the caches before anyone can look the window up again.
struct RecentWindows {
  struct Entry {
    HWND hwnd = nullptr;
    QWnd* wnd = nullptr;
  };
  // A handle has one possible entry, and a newcomer overwrites what is there: 0x10010 and 0x10030
  // both fall on entry 8, so two such windows used in turn miss each time.
  static constexpr size_t kSize = 16;
  Entry entries[kSize];
  // The value of g_tableRemovals the entries were filled under; a different one now means that a
  // pointer here may be stale.
  uint64_t removals = 0;
  // Stays 0 until the first miss that finds a window in the table.
  DWORD threadId = 0;
};
// The default TLS model: the communication and formula libraries carry their own copy of the layer
// and are loaded late, where initial-exec variables would have to fit glibc's small static TLS
// surplus. In the program itself (linked statically) the access is direct anyway.
constinit thread_local RecentWindows t_recentWindows;
std::atomic<uint64_t> g_tableRemovals{0};  // how many handles have left the table

// Gives the one entry a handle can occupy, after emptying the whole cache if a window has left the
// table since the last look. The acquire load pairs with the release increment in FreeWindow. The
// check has to come before an entry is read, as a stale one may hold a dangling pointer.
RecentWindows::Entry& RecentEntry(RecentWindows& r, HWND hwnd) {
  uint64_t removals = g_tableRemovals.load(std::memory_order_acquire);
  if (r.removals != removals) {
    for (auto& e : r.entries) e = {};
    r.removals = removals;
  }
  // Handles step by two: the bits above the lowest spread them over the entries.
  return r.entries[(reinterpret_cast<uintptr_t>(hwnd) >> 1) % RecentWindows::kSize];
}

}  // namespace

// This thread's window behind a handle, from the recent ones or the table; another thread's
// window comes back in `other`, held.
static QWnd* LookUpOwn(HWND hwnd, QWndPtr* other) {
  if (!hwnd) return nullptr;
  RecentWindows& r = t_recentWindows;
  RecentWindows::Entry& e = RecentEntry(r, hwnd);
  if (e.hwnd == hwnd) return e.wnd;
  QWndPtr p = QFindWnd(hwnd);
  if (!p) return nullptr;
  if (!r.threadId) r.threadId = QCurrentThreadId();
  // Moving the pointer into other spares QLiveWnd a second trip to the table; QOwnWnd passes null
  // and simply gets nothing for another thread's window.
  if (p->threadId != r.threadId) {
    if (other) *other = std::move(p);
    return nullptr;
  }
  // Only the raw pointer is cached. It stays good after p goes, because the table still holds the
  // window and its removal there resets the cache.
  e = {hwnd, p.get()};
  return p.get();
}

QWnd* QOwnWnd(HWND hwnd) { return LookUpOwn(hwnd, nullptr); }

QWndRef QLiveWnd(HWND hwnd) {
  QWndPtr other;
  if (QWnd* w = LookUpOwn(hwnd, &other)) return w->destroyed ? QWndRef() : QWndRef(w);
  if (!other || other->destroyed) return QWndRef();
  return QWndRef(std::move(other));
}

QWndPtr QFindWnd(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> lock(G().mutex);
  auto it = G().table.find(hwnd);
  return it == G().table.end() ? nullptr : it->second;
}

// QDesktop has to run before the lock is taken: its first call registers the desktop through
// NewHandle, which takes the same mutex. The result includes the desktop, and its shared pointers
// let a caller destroy windows while walking the list.
std::vector<QWndPtr> QAllWindows() {
  QDesktop();
  std::lock_guard<std::mutex> lock(G().mutex);
  std::vector<QWndPtr> all;
  all.reserve(G().table.size());
  for (auto& [h, w] : G().table) all.push_back(w);
  return all;
}

// Made once, by whichever thread asks first. It has no parent, and that is what IsTopLevel and the
// walks up the tree test for. Its class is built by hand and not added to the class list, so
// FindClass does not find it.
QWnd* QDesktop() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto d = std::make_shared<QWnd>();
    SIZE screen = QGetBackend().ScreenSize();
    d->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    d->rcWindow = d->rcClient = RECT{0, 0, screen.cx, screen.cy};
    d->proc = DesktopProc;
    d->created = true;
    d->text = "";
    auto cls = std::make_shared<QWndClass>();
    cls->name = "#32769";
    cls->proc = DesktopProc;
    d->cls = cls;
    d->hwnd = NewHandle(d);
    G().desktop = d;
  });
  return G().desktop.get();
}

// ---- Classes ----

static ATOM AddClass(std::shared_ptr<QWndClass> c) {
  // A class needs a procedure and a non-empty name; a refusal answers 0, which is no class's atom.
  // The check for duplicates and the insertion share one lock, so two threads registering the same
  // name cannot both succeed.
  if (!c->proc || !c->name.size()) return 0;
  std::lock_guard<std::mutex> lock(G().mutex);
  for (auto& x : G().classes)
    if (SameName(x->name, c->name.c_str())) return 0;  // already registered
  c->atom = G().nextAtom++;
  c->extra.assign(std::max(0, c->clsExtra), 0);
  G().classes.push_back(c);
  return c->atom;
}

// Copies a string name, as the caller's buffer may not last, and points menuName into the copy.
// That pointer belongs to this very object: a copied QWndClass would still point at the first
// one's text, so a class has to stay behind its shared pointer.
static void SetMenuName(QWndClass& c, LPCSTR menuName) {
  if (!menuName || IS_INTRESOURCE(menuName)) {
    c.menuName = menuName;
  } else {
    c.menuNameText = menuName;
    c.menuName = c.menuNameText.c_str();
  }
}

// Widens the structure and registers through RegisterClassEx; the small icon, which WNDCLASS
// lacks, stays null.
ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) return 0;
  WNDCLASSEX ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassEx(&ex);
}

// An integer in place of a name is refused, since classes are registered under strings and get
// their atom from AddClass.
ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) return 0;
  auto c = std::make_shared<QWndClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->iconSmall = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  SetMenuName(*c, wc->lpszMenuName);
  return AddClass(c);
}

// A class stays while a live window uses it, compared by object and not by name. FindClass and
// QAllWindows take the table's mutex themselves, so the lock here can only come after them.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  auto c = FindClass(className);
  if (!c) return FALSE;
  for (auto& w : QAllWindows())
    if (w->cls == c && !w->destroyed) return FALSE;  // still in use
  std::lock_guard<std::mutex> lock(G().mutex);
  std::erase(G().classes, c);
  return TRUE;
}

// Answers the class's atom as the true value and leaves cbSize alone. The menu name, when it is a
// string, points into the class, as does the class name after a lookup by atom, so these last only
// as long as the class does.
BOOL GetClassInfoEx(HINSTANCE, LPCSTR className, LPWNDCLASSEX wc) {
  if (!className || !wc) return FALSE;
  auto c = FindClass(className);
  if (!c) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hIconSm = c->iconSmall;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = c->menuName;
  wc->lpszClassName = IS_INTRESOURCE(className) ? c->name.c_str() : className;
  return c->atom;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc) {
  WNDCLASSEX ex{};
  if (!wc || !GetClassInfoEx(instance, className, &ex)) return FALSE;
  *wc = WNDCLASS{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon,
                 ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return TRUE;
}

// The size counts the terminating zero: "Button" into a buffer of 4 gives "But" and the answer 3.
int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), size - 1);
  memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return n;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w) return 0;
  QWndClass& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCL_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.menuName);
    default:
      // The whole value must fit: with 16 extra bytes and an 8-byte ULONG_PTR, offset 8 is the
      // last one accepted, as 8 + 8 = 16. Copying by memcpy allows offsets that are not aligned.
      if (index >= 0 && index + static_cast<int>(sizeof(ULONG_PTR)) <= static_cast<int>(c.extra.size())) {
        ULONG_PTR v;
        memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

// Changes the class that its windows share. A new GCLP_WNDPROC reaches only windows created
// afterwards, because a window copies the procedure at its creation. A negative index without a
// case here answers 0 and changes nothing.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  QWndPtr w = QFindWnd(hwnd);
  if (!w) return 0;
  QWndClass& c = *w->cls;
  ULONG_PTR old = GetClassLongPtr(hwnd, index);
  switch (index) {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.iconSmall = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    default:
      if (index >= 0 && index + static_cast<int>(sizeof(LONG_PTR)) <= static_cast<int>(c.extra.size()))
        memcpy(c.extra.data() + index, &value, sizeof value);
      else
        return 0;
  }
  return old;
}

DWORD GetClassLong(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtr(hwnd, index)); }
DWORD SetClassLong(HWND hwnd, int index, LONG value) {
  return static_cast<DWORD>(SetClassLongPtr(hwnd, index, value));
}

// ---- Creation ----

static void NotifyParents(QWnd* wnd, UINT event) {
  // WM_PARENTNOTIFY climbs through the ancestors until a window that asked not to tell.
  QWnd* w = wnd;
  // The last test stops the climb below the desktop, the one parent that has no parent itself. The
  // ancestors are told of the window that started the notice, not of the child the climb has
  // reached.
  while ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && w->parent && w->parent->parent) {
    QWnd* p = w->parent;
    SendMessage(p->hwnd, WM_PARENTNOTIFY, MAKEWPARAM(event, wnd->id), reinterpret_cast<LPARAM>(wnd->hwnd));
    w = p;
  }
}

static void InsertIntoParent(QWnd* wnd, QWnd* parent) {
  QScreenLock lock(QScreenMutex());
  // Set first, because IsTopLevel reads the parent.
  wnd->parent = parent;
  auto& sib = parent->children;
  if (!wnd->IsTopLevel()) {
    sib.push_back(wnd);  // children join at the bottom: creation order is tab order
    return;
  }
  // Top-level windows join at the top, below the topmost ones unless topmost themselves.
  auto pos = sib.begin();
  if (!(wnd->exStyle & WS_EX_TOPMOST))
    while (pos != sib.end() && ((*pos)->exStyle & WS_EX_TOPMOST)) ++pos;
  // With topmost windows T1 and T2 in front of A, an ordinary newcomer lands between T2 and A, and
  // a topmost one in front of T1.
  sib.insert(pos, wnd);
}

// Settles class, parent and size, links the window into the table and the tree, then sends
// WM_GETMINMAXINFO where it applies, WM_NCCREATE, WM_CREATE and, unless that waits for the first
// show, WM_SIZE and WM_MOVE. A handler may destroy the window at any of these, so the destroyed
// flag is tested again and again; the local shared pointer keeps the object readable for that.
// Failure answers null.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto cls = className ? FindClass(className) : nullptr;
  if (!cls) return nullptr;
  QWnd* desktop = QDesktop();
  QWndRef parent(desktop);
  HWND owner = nullptr;
  bool messageOnly = parentHandle == HWND_MESSAGE;
  if (messageOnly) {
    // Such a window hangs directly under the desktop and has no owner. Dropping WS_VISIBLE here
    // also keeps the ShowWindow at the end from running for it.
    style &= ~(WS_CHILD | WS_VISIBLE);
  } else if ((style & (WS_CHILD | WS_POPUP)) == WS_CHILD) {
    if (!parentHandle) {
      SetLastError(kErrorTlwWithWsChild);  // a child needs a parent
      return nullptr;
    }
    parent = QLiveWnd(parentHandle);
    if (!parent) {
      SetLastError(kErrorInvalidWindowHandle);
      return nullptr;
    }
  } else if ((style & WS_CHILD) && parentHandle) {
    // WS_POPUP|WS_CHILD with a parent lives inside it; without one it is a top-level pop-up.
    parent = QLiveWnd(parentHandle);
    if (!parent) {
      SetLastError(kErrorInvalidWindowHandle);
      return nullptr;
    }
  } else if (parentHandle) {
    QWndRef o = QLiveWnd(parentHandle);
    if (!o) return nullptr;
    // A child given as the parent is replaced by its root: a pop-up opened with a button as its
    // parent is owned by the window that contains the button.
    owner = GetAncestor(o->hwnd, GA_ROOT);
  }

  bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  // An overlapped window gets a caption whether or not it asked for one.
  if (overlapped) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  if (!(style & WS_CHILD) &&
      ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_THICKFRAME) || (style & WS_CAPTION) == WS_DLGFRAME ||
       (style & WS_CAPTION) == WS_CAPTION))
    exStyle |= WS_EX_WINDOWEDGE;

  SIZE screen = QGetBackend().ScreenSize();
  if (!(style & WS_CHILD) && !(style & WS_POPUP)) {
    static int cascade = 0;
    // CW_USEDEFAULT in x settles y too, whatever y says. Successive windows step by 22 pixels,
    // from 0 to 154, and the ninth starts at 0 again.
    if (x == CW_USEDEFAULT) {
      x = y = 22 * (cascade++ % 8);
    }
    // The width's default settles the height as well: 1440 by 810 on a screen of 1920 by 1080.
    if (width == CW_USEDEFAULT) {
      width = screen.cx * 3 / 4;
      height = screen.cy * 3 / 4;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  {
    // Holds the numbers in range before sums are made with them; the default markers have to be
    // resolved by now, or they would be taken for real coordinates.
    const RECT asked = QHeldWindowRect(x, y, width, height);
    x = asked.left;
    y = asked.top;
    width = asked.right - asked.left;
    height = asked.bottom - asked.top;
  }

  auto wnd = std::make_shared<QWnd>();
  wnd->threadId = QCurrentThreadId();
  QCurrentThread();
  wnd->cls = cls;
  wnd->proc = cls->proc;
  // Starts hidden even when WS_VISIBLE was asked for: the ShowWindow at the end makes it visible
  // once the procedure has seen its creation. The CREATESTRUCT still carries the bit.
  wnd->style = style & ~WS_VISIBLE;
  wnd->exStyle = exStyle;
  wnd->instance = instance;
  wnd->id = reinterpret_cast<LONG_PTR>(menu);
  wnd->owner = owner;
  wnd->messageOnly = messageOnly;
  wnd->extra.assign(std::max(0, cls->wndExtra), 0);
  // The handle has to exist before the hooks and messages below, which name the window by it.
  wnd->hwnd = NewHandle(wnd);
  HWND hwnd = wnd->hwnd;
  InsertIntoParent(wnd.get(), parent);

  CREATESTRUCT cs{param, instance, menu, parentHandle, height, width, y, x, static_cast<LONG>(style), windowName,
                  className, exStyle};
  // A nonzero answer refuses the window. It is already in the table and the tree by now, so it is
  // taken down through DestroyWindow and not just dropped.
  if (QHasHooks(WH_CBT)) {
    CBT_CREATEWND cbt{&cs, HWND_TOP};
    if (QCallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
      DestroyWindow(hwnd);
      return nullptr;
    }
  }

  if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
    MINMAXINFO mmi{};
    extern void QDefaultMinMax(QWnd*, MINMAXINFO*);
    QDefaultMinMax(wnd.get(), &mmi);
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (wnd->destroyed) return nullptr;
    // std::clamp needs a lower bound that is not above the upper, and a handler may leave them
    // crossed. The maximum then wins: with minimum 200, maximum 150 and width 300, both bounds
    // become 150 and so does the width.
    width = std::clamp<int>(width, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x), mmi.ptMaxTrackSize.x);
    height = std::clamp<int>(height, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y), mmi.ptMaxTrackSize.y);
    cs.cx = width;
    cs.cy = height;
  }
  wnd->rcWindow = QHeldWindowRect(x, y, width, height);
  // The size may differ from the one asked for, so the structure is brought up to date before
  // WM_NCCREATE and WM_CREATE carry it.
  cs.cx = wnd->rcWindow.right - wnd->rcWindow.left;
  cs.cy = wnd->rcWindow.bottom - wnd->rcWindow.top;
  // The client area covers the whole window for now, so that WM_NCCREATE finds usable numbers;
  // QSendNcCalcSize comes only after that message has succeeded.
  wnd->rcClient = wnd->rcWindow;
  wnd->normalRect = wnd->rcWindow;

  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (wnd->destroyed) return nullptr;
  wnd->created = true;
  QSendNcCalcSize(wnd.get(), false, nullptr);
  // Only -1 refuses here, whereas WM_NCCREATE refuses with 0. DestroyWindow still sends WM_DESTROY
  // and WM_NCDESTROY, so a procedure that failed half-way can release what it had set up.
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (wnd->destroyed) return nullptr;

  // Child and pop-up windows hear of their size and place now; an overlapped window at its
  // first ShowWindow.
  if (overlapped && !messageOnly) {
    wnd->needSize = true;
  } else {
    RECT& rc = wnd->rcClient;
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));
    if (wnd->destroyed) return nullptr;
  }

  if (wnd->IsTopLevel()) QGetBackend().TopLevelChanged(hwnd, wnd->rcWindow, false, wnd->text.c_str());
  NotifyParents(wnd.get(), WM_CREATE);
  if (wnd->destroyed) return nullptr;

  if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    // The state and its rectangle, without showing or activating anything.
    wnd->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    // The second argument asks for maximizing; when both bits were given, minimizing wins.
    QApplyCreationState(wnd.get(), !(style & WS_MINIMIZE));
    if (wnd->destroyed) return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE : SW_SHOW);
  return wnd->destroyed ? nullptr : hwnd;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// ---- Destruction ----

static void SendDestroy(QWnd* wnd) {
  // Marked before any message goes out, so a handler that calls DestroyWindow on this window again
  // gets TRUE and nothing is done twice. WM_DESTROY reaches a parent before its children.
  wnd->destroying = true;
  QClipboardWindowGone(wnd->hwnd);
  SendMessage(wnd->hwnd, WM_DESTROY, 0, 0);
  // The handles are copied, and looked up again one by one, because a WM_DESTROY handler may
  // destroy siblings and so change the list of children during the walk.
  std::vector<HWND> kids;
  for (QWnd* c : wnd->children) kids.push_back(c->hwnd);
  for (HWND k : kids)
    if (QWndPtr c = QFindWnd(k); c && !c->destroying) SendDestroy(c.get());
}

static void FreeWindow(QWnd* wnd) {
  // Children go first, so WM_NCDESTROY runs from the innermost window outwards, the reverse of
  // WM_DESTROY. The nested call takes the child off this list, which is what ends the loop.
  while (!wnd->children.empty()) {
    QWnd* c = wnd->children.front();
    QWndPtr keep = QFindWnd(c->hwnd);
    FreeWindow(c);
  }
  // Holds the window to the end of the function, as erasing the table's entry may drop the last
  // other reference. Declared before the table's lock, it is released after it, so the window is
  // not freed while that mutex is held.
  QWndPtr keep = QFindWnd(wnd->hwnd);
  SendMessage(wnd->hwnd, WM_NCDESTROY, 0, 0);
  QWindowGone(wnd);
  QMenuWindowGone(wnd);
  QHotKeysWindowGone(wnd->hwnd);
  if (auto ts = QThreadFor(wnd->threadId)) QKillWindowTimers(*ts, wnd->hwnd);
  {
    QScreenLock lock(QScreenMutex());
    if (wnd->parent) std::erase(wnd->parent->children, wnd);
  }
  // IsTopLevel looks at the parent, so this has to come before the parent is cleared.
  if (wnd->IsTopLevel()) {
    QGetBackend().TopLevelDestroyed(wnd->hwnd);
    QWindowImageGone(wnd->hwnd);
  }
  wnd->parent = nullptr;
  wnd->destroyed = true;
  wnd->update.reset();
  std::lock_guard<std::mutex> lock(G().mutex);
  G().table.erase(wnd->hwnd);
  // Counted after the entry is gone and still under the lock: RecentEntry then empties a thread's
  // cache at its next lookup, before the old pointer can be used.
  g_tableRemovals.fetch_add(1, std::memory_order_release);
}

// Goes in stages on the owning thread: hook, owned windows, notice to the parents, hiding,
// SendDestroy, FreeWindow. Handlers run in between and may finish the destruction themselves, so
// the destroyed flag is tested between stages; the shared pointer keeps the object readable for
// that. The desktop is refused.
BOOL DestroyWindow(HWND hwnd) {
  QWndPtr wnd = QFindWnd(hwnd);
  if (!wnd || wnd->destroyed || wnd.get() == QDesktop()) return FALSE;
  if (QIsForeignWindow(wnd.get())) {
    // The owning thread destroys it; this one waits for the answer.
    LRESULT r = FALSE;
    QRunOnOwnerThread(wnd.get(), [hwnd] { return static_cast<LRESULT>(DestroyWindow(hwnd)); }, &r);
    return static_cast<BOOL>(r);
  }
  // Reached when a handler destroys a window whose destruction is already under way; the outer
  // call finishes the work.
  if (wnd->destroying) return TRUE;
  if (QHasHooks(WH_CBT) && QCallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0)) return FALSE;

  // Owned windows go first, each completely.
  if (wnd->IsTopLevel()) {
    // The search starts afresh after each destruction, since handlers may have changed the list,
    // and the screen lock is let go before DestroyWindow runs them. A window that refuses to go
    // loses its owner, or the search would find it for ever.
    for (;;) {
      HWND ownedWnd = nullptr;
      {
        QScreenLock lock(QScreenMutex());
        for (QWnd* t : QDesktop()->children)
          if (t->owner == hwnd && !t->destroying) ownedWnd = t->hwnd;
      }
      if (!ownedWnd) break;
      if (!DestroyWindow(ownedWnd)) {
        if (QWndPtr o = QFindWnd(ownedWnd)) o->owner = nullptr;
      }
    }
  }
  NotifyParents(wnd.get(), WM_DESTROY);
  if (wnd->destroyed) return TRUE;
  if (wnd->style & WS_VISIBLE) {
    if (!wnd->IsTopLevel()) {
      ShowWindow(hwnd, SW_HIDE);  // a child hears WM_SHOWWINDOW(FALSE) as it goes
    } else {
      UINT flags = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
      // Only the active window is hidden without SWP_NOACTIVATE, so hiding any other one is asked
      // to leave the activation alone.
      if (GetActiveWindow() != hwnd) flags |= SWP_NOACTIVATE;
      QSetWindowPosInternal(wnd.get(), nullptr, 0, 0, 0, 0, flags);
      if (!wnd->destroyed) QActivateAfterHide(wnd.get());
    }
  }
  if (wnd->destroyed) return TRUE;
  SendDestroy(wnd.get());
  if (wnd->destroyed) return TRUE;
  FreeWindow(wnd.get());
  return TRUE;
}

void QDestroyWindowsOfThread(DWORD threadId) {
  // A window made by a handler while the others are destroyed is not in the list a pass walks:
  // passes go on while they find windows (a few at most, should a handler make one at every
  // destruction).
  for (int pass = 0; pass < 8; ++pass) {
    bool found = false;
    // Taking the top-level windows is enough, as children go with them. An owned window that went
    // with its owner earlier in the pass is skipped by its destroying flag, which the list's
    // shared pointer keeps readable.
    for (auto& w : QAllWindows())
      if (w->threadId == threadId && w->IsTopLevel() && !w->destroying) {
        found = true;
        DestroyWindow(w->hwnd);
      }
    if (!found) return;
  }
}

// ---- Tree ----

BOOL IsWindow(HWND hwnd) { return QLiveWnd(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  QWndRef w = QLiveWnd(hwnd);
  return w && QIsVisibleOnScreen(w);
}

// Null gives false. The climb ends at the desktop without looking at its style; one hidden window
// on the way is enough for false.
bool QIsVisibleOnScreen(const QWnd* w) {
  for (; w && w->parent; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return w != nullptr;
}

BOOL IsWindowEnabled(HWND hwnd) {
  QWndRef w = QLiveWnd(hwnd);
  return w && !(w->style & WS_DISABLED);
}

// Answers the state before the call: TRUE when the window was disabled. Nothing is sent when the
// state stays the same. On disabling, WM_CANCELMODE goes out while the window is still enabled,
// and WM_ENABLE once the style bit is set.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return FALSE;
  if (QIsForeignWindow(w)) {
    LRESULT r = FALSE;
    QRunOnOwnerThread(w, [=] { return static_cast<LRESULT>(EnableWindow(hwnd, enable)); }, &r);
    return static_cast<BOOL>(r);
  }
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    w->style |= WS_DISABLED;
    extern void QWindowDisabled(QWnd*);
    QWindowDisabled(w);
    SendMessage(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// Starts at the window's parent, so a window is not its own child, and stops short of the desktop,
// so a top-level window is not the desktop's child. The tree decides here, not the WS_CHILD style.
BOOL IsChild(HWND parent, HWND hwnd) {
  QWndRef p = QLiveWnd(parent);
  QWndRef w = QLiveWnd(hwnd);
  if (!p || !w) return FALSE;
  for (QWnd* x = w->parent; x && x->parent; x = x->parent) {
    if (x == p) return TRUE;
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  QWndRef w = QLiveWnd(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  QWndRef w = QLiveWnd(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

HWND GetParent(HWND hwnd) {
  // Read from the style as it is now (SetWindowLong may have changed it since creation): a
  // pop-up answers its owner, a child its parent, anything else nothing.
  QWndRef w = QLiveWnd(hwnd);
  if (!w || !w->parent) return nullptr;
  if (w->style & WS_POPUP) return w->owner;
  if (w->style & WS_CHILD) return w->parent->hwnd;
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  QWndRef held = QLiveWnd(hwnd);
  QWnd* w = held;
  if (!w || !w->parent) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent->hwnd;
    case GA_ROOT:
      // Up through the parents while the window is a child by its style.
      while (!w->IsTopLevel() && (w->style & WS_CHILD)) w = w->parent;
      return w->hwnd;
    case GA_ROOTOWNER: {
      // From the root up through the chain GetParent gives: owners of pop-ups only.
      while (!w->IsTopLevel() && (w->style & WS_CHILD)) w = w->parent;
      // For a message box owned by a dialog that the main window owns, the climb ends at the main
      // window. The count ends it should the owners ever form a ring.
      for (int guard = 0; guard < 1000; ++guard) {
        QWndRef nextHeld = QLiveWnd(GetParent(w->hwnd));
        QWnd* next = nextHeld;
        if (!next || next == QDesktop()) break;
        while (!next->IsTopLevel() && (next->style & WS_CHILD)) next = next->parent;
        if (next == w) break;
        held = std::move(nextHeld);
        w = next;
      }
      return w->hwnd;
    }
  }
  return nullptr;
}

QWnd* QTopLevelOf(QWnd* w) {
  while (w && w->parent && !w->IsTopLevel()) w = w->parent;
  return w;
}

// Null as the new parent means the desktop. The style bits for child and pop-up stay as they are.
// Answers the former parent, or null when a window is missing or would end up inside itself. A
// visible window is hidden for the move and shown again without being activated.
HWND SetParent(HWND child, HWND newParent) {
  QWndRef w = QLiveWnd(child);
  QWndRef p = newParent ? QLiveWnd(newParent) : QWndRef(QDesktop());
  if (!w || !p || w == p) return nullptr;
  for (QWnd* x = p; x; x = x->parent)
    if (x == w) return nullptr;  // would make a loop
  QWnd* old = w->parent;
  bool visible = (w->style & WS_VISIBLE) != 0;
  if (visible) ShowWindow(child, SW_HIDE);
  bool wasTop = w->IsTopLevel();
  {
    QScreenLock lock(QScreenMutex());
    std::erase(old->children, w);
  }
  // The backend is told of top-level windows only: one that becomes a child is taken away from it
  // here, and one that leaves its parent for the desktop is announced below.
  if (wasTop && p != QDesktop()) QGetBackend().TopLevelDestroyed(child);
  InsertIntoParent(w, p);
  // The window keeps its coordinates, now relative to the new parent.
  if (w->IsTopLevel() && !wasTop) QGetBackend().TopLevelChanged(child, w->rcWindow, false, w->text.c_str());
  if (visible) ShowWindow(child, SW_SHOWNA);
  return old == QDesktop() ? GetDesktopWindow() : old->hwnd;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return nullptr;
  QScreenLock lock(QScreenMutex());
  // Called only after w->parent is known to be set, since the desktop has none.
  auto siblings = [&]() -> std::vector<QWnd*>& { return w->parent->children; };
  switch (cmd) {
    case GW_HWNDFIRST:
      return w->parent && !siblings().empty() ? siblings().front()->hwnd : nullptr;
    case GW_HWNDLAST:
      return w->parent && !siblings().empty() ? siblings().back()->hwnd : nullptr;
    // The list runs from front to back, so the next window is the one below in the Z-order and the
    // previous one lies above; going past either end gives null.
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      if (!w->parent) return nullptr;
      auto& s = siblings();
      auto it = std::find(s.begin(), s.end(), w);
      if (it == s.end()) return nullptr;
      if (cmd == GW_HWNDNEXT) return ++it == s.end() ? nullptr : (*it)->hwnd;
      return it == s.begin() ? nullptr : (*--it)->hwnd;
    }
    case GW_OWNER: return w->owner;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->hwnd;
    // The front-most visible and enabled window that has this one as its direct owner.
    case GW_ENABLEDPOPUP: {
      for (QWnd* t : QDesktop()->children)
        if (t->owner == hwnd && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return t->hwnd;
      return nullptr;
    }
  }
  return nullptr;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetTopWindow(HWND hwnd) {
  QWndRef w = hwnd ? QLiveWnd(hwnd) : QWndRef(QDesktop());
  QScreenLock lock(QScreenMutex());
  return w && !w->children.empty() ? w->children.front()->hwnd : nullptr;
}

HWND GetDesktopWindow() { return QDesktop()->hwnd; }

// Looks at the active window alone: if the given window owns it directly, it is the answer.
// Otherwise the given handle comes back as it is, without a check that it names a window.
HWND GetLastActivePopup(HWND hwnd) {
  HWND active = GetActiveWindow();
  QWndRef a = QLiveWnd(active);
  if (a && a->owner == hwnd) return active;
  return hwnd;
}

// Collects handles and not pointers, so that callers can run callbacks without the lock and notice
// windows that have gone by their turn. A deep list puts a child's descendants right after it: A,
// A1, A2, B. A message-only window is passed over with all it contains. The nested calls take the
// lock again, which the recursive mutex allows.
static std::vector<HWND> Snapshot(QWnd* parent, bool deep) {
  QScreenLock lock(QScreenMutex());
  std::vector<HWND> out;
  for (QWnd* c : parent->children) {
    if (c->messageOnly) continue;
    out.push_back(c->hwnd);
    if (deep) {
      auto sub = Snapshot(c, true);
      out.insert(out.end(), sub.begin(), sub.end());
    }
  }
  return out;
}

// Windows the callback creates are not visited, and those destroyed before their turn are skipped.
// A callback that answers 0 ends the walk, and the answer is then FALSE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  for (HWND h : Snapshot(QDesktop(), false))
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  QWndRef p = parent ? QLiveWnd(parent) : QWndRef(QDesktop());
  if (!p) return FALSE;
  for (HWND h : Snapshot(p, true))
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  for (HWND h : Snapshot(QDesktop(), false)) {
    QWndRef w = QLiveWnd(h);
    if (w && w->threadId == threadId && !proc(h, lParam)) return FALSE;
  }
  return TRUE;
}

// Searches the direct children from the front, beginning after childAfter; if that is not among
// them, nothing is found. A null class or title matches anything. The title must equal the stored
// text exactly, case included, and no WM_GETTEXT is sent for it.
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  QWndRef p = parent ? QLiveWnd(parent) : QWndRef(QDesktop());
  if (!p) return nullptr;
  bool started = childAfter == nullptr;
  QScreenLock lock(QScreenMutex());
  for (QWnd* c : p->children) {
    if (!started) {
      started = c->hwnd == childAfter;
      continue;
    }
    if (className && !(IS_INTRESOURCE(className)
                           ? c->cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))
                           : SameName(c->cls->name, className)))
      continue;
    if (windowName && c->text != windowName) continue;
    return c->hwnd;
  }
  return nullptr;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  return FindWindowEx(nullptr, nullptr, className, windowName);
}

// Looks at direct children only. When two share an id, the one nearer the front wins, which is the
// one created first unless the Z-order has changed since.
HWND GetDlgItem(HWND dialog, int id) {
  QWndRef d = QLiveWnd(dialog);
  if (!d) return nullptr;
  for (QWnd* c : d->children)
    if (static_cast<int>(c->id) == id) return c->hwnd;
  return nullptr;
}

// A top-level window answers 0, because its id field holds the menu handle.
int GetDlgCtrlID(HWND hwnd) {
  QWndRef w = QLiveWnd(hwnd);
  return w && !w->IsTopLevel() ? static_cast<int>(w->id) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessage(item, message, wParam, lParam) : 0;
}

// ---- Window data ----

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      // A child by its style answers its parent; any other window its owner.
      if ((w->style & (WS_CHILD | WS_POPUP)) == WS_CHILD && w->parent) return reinterpret_cast<LONG_PTR>(w->parent->hwnd);
      return reinterpret_cast<LONG_PTR>(w->owner);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return w->id;
    default:
      // The sign has to be tested first: sizeof is unsigned, so with an 8-byte LONG_PTR an index
      // of -4 would wrap round to 4 in the sum and pass the size check.
      if (index >= 0 && index + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      return 0;
  }
}

// Answers the former value, and 0 on failure, so a former value of 0 cannot be told from a failure
// by the answer.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    // Takes effect with the next message. A caller that subclasses the window keeps the returned
    // procedure and passes messages on to it through CallWindowProc.
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      // A child changes parents through SetParent; a top-level window takes a new owner (its
      // root window, as at creation).
      if (!w->IsTopLevel()) return reinterpret_cast<LONG_PTR>(SetParent(hwnd, reinterpret_cast<HWND>(value)));
      if (value) {
        QWndRef o = QLiveWnd(reinterpret_cast<HWND>(value));
        if (!o) return 0;
        HWND root = GetAncestor(o->hwnd, GA_ROOT);
        // Walks up the owners from the new one. If A already owns B, making B the owner of A finds
        // A on the way and is refused, as the two would form a ring.
        for (QWndRef x = QLiveWnd(root); x; x = QLiveWnd(x->owner))
          if (x == w) return 0;  // would own itself
        w->owner = root;
      } else {
        w->owner = nullptr;
      }
      break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // A WM_STYLECHANGING handler may rewrite styleNew, and what it leaves there is what gets
      // stored. It may also destroy the window, hence the test before the store.
      STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      SendMessage(hwnd, WM_STYLECHANGING, index, reinterpret_cast<LPARAM>(&ss));
      if (w->destroyed) return 0;
      // Read after the message and not taken from old, as the handler may have changed the
      // extended style itself.
      const DWORD oldExStyle = w->exStyle;
      (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
      if (index == GWL_EXSTYLE) QLayeredStyleChanged(w, oldExStyle);
      SendMessage(hwnd, WM_STYLECHANGED, index, reinterpret_cast<LPARAM>(&ss));
      break;
    }
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_ID: w->id = value; break;
    default:
      if (index >= 0 && index + sizeof(LONG_PTR) <= w->extra.size())
        memcpy(w->extra.data() + index, &value, sizeof value);
      else
        return 0;
  }
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  // Offsets into the extra bytes are read here as a LONG: with 4-byte LONGs, two can lie side by
  // side at 0 and 4, where an 8-byte LONG_PTR would span both.
  if (index >= 0) {
    QWndRef w = QLiveWnd(hwnd);
    if (!w || index + sizeof(LONG) > w->extra.size()) return 0;
    LONG v;
    memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  // Writes only the bytes of a LONG, so a value stored right behind it stays untouched.
  if (index >= 0) {
    QWndRef w = QLiveWnd(hwnd);
    if (!w || index + sizeof(LONG) > w->extra.size()) return 0;
    LONG old;
    memcpy(&old, w->extra.data() + index, sizeof old);
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  // Going through DWORD widens the style without its sign, so a set top bit does not fill the
  // upper half of a wider LONG_PTR.
  if (index == GWL_STYLE || index == GWL_EXSTYLE)
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

// Words share the extra bytes with the longer values. The whole word must fit: with 10 extra bytes
// and a 2-byte WORD the last offset is 8. Negative indexes name no field here and give 0.
WORD GetWindowWord(HWND hwnd, int index) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w || index < 0 || index + sizeof(WORD) > w->extra.size()) return 0;
  WORD v;
  memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w || index < 0 || index + sizeof(WORD) > w->extra.size()) return 0;
  WORD old;
  memcpy(&old, w->extra.data() + index, sizeof old);
  memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

// Calls the procedure directly, past the hooks that QCallWndProc runs.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// A name holds one value: setting it again overwrites the handle without freeing what it stood
// for, so that remains the caller's task.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w || !name) return FALSE;
  std::string key = PropKey(name);
  for (auto& p : w->props)
    if (p.first == key) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

// A missing property and one set to null give the same answer.
HANDLE GetProp(HWND hwnd, LPCSTR name) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w || !name) return nullptr;
  std::string key = PropKey(name);
  for (auto& p : w->props)
    if (p.first == key) return p.second;
  return nullptr;
}

// Hands the stored handle back, since dropping the entry releases nothing behind it.
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w || !name) return nullptr;
  std::string key = PropKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

// ---- Text ----

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so the caller reads an empty string even when the window is gone.
  buffer[0] = 0;
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return 0;
  if (w->threadId != QCurrentThreadId()) {
    // Another thread's window is read directly, without asking its procedure.
    int n = std::min<int>(static_cast<int>(w->text.size()), size - 1);
    memcpy(buffer, w->text.data(), n);
    buffer[n] = 0;
    return n;
  }
  // The window's own thread asks the procedure, which may answer with something other than the
  // stored text.
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
}

// Chooses between stored text and procedure as GetWindowText does, so that length and text come
// from the same source.
int GetWindowTextLength(HWND hwnd) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return 0;
  if (w->threadId != QCurrentThreadId()) return static_cast<int>(w->text.size());
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!QLiveWnd(hwnd)) return FALSE;
  return static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    // The caller gets an empty string for a missing control, too.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowText(item, buffer, size));
}

// The same bits print in two ways: 0xFFFFFFFF gives "-1" when signed and "4294967295" when not.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemText(dialog, id, s.c_str());
}

// The answer 0 may be a real zero or a failure; translated tells them apart, as it is FALSE from
// the start and becomes TRUE only when every check has passed.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char buf[64];
  if (translated) *translated = FALSE;
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemText(dialog, id, buf, sizeof buf);
  char* p = buf;
  while (*p == ' ') ++p;
  char* end = nullptr;
  errno = 0;
  // Read as unsigned, "-1" becomes the largest 64-bit value, which the cast turns into -1 and the
  // range check refuses. Numbers too long for 64 bits are held at the type's limit by the library
  // and fail that check as well.
  long long v = isSigned ? strtoll(p, &end, 10) : static_cast<long long>(strtoull(p, &end, 10));
  // No digits were found, as in an empty field.
  if (end == p) return 0;
  while (*end == ' ') ++end;
  // Only spaces may follow the number: "12 " gives 12, while "12 cm" fails.
  if (*end) return 0;
  if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > static_cast<long long>(UINT32_MAX))) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}
