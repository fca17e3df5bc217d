// Inside the window system: the window object, window classes, per-thread queues and the
// process-wide state. Only the layer's own sources include this.
//
// A window belongs to the thread that created it: its procedure runs there, and only that
// thread changes its place in the tree. Other threads reach it by posting or sending
// messages, which go through the owning thread's queue. The handle table is locked, so
// any thread may look a handle up.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/EventLoop.h"
#include "platform/win/LayeredWindow.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinDefs.h"

struct QWndClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menuName = nullptr;  // an integer resource or a pointer into menuNameText
  std::string menuNameText;
  std::vector<BYTE> extra;
};

struct QScrollState {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  bool visible = false;
  UINT disabled = ESB_ENABLE_BOTH;
  bool stale = false;  // its drawing is out of date: drawn again at the next paint stage
};

struct QWndRegion;  // the update region, kept by the paint cycle
class CRegion;

struct QWnd {
  HWND hwnd = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<QWndClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;  // control id of a child; menu handle of a top-level window
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;

  QWnd* parent = nullptr;           // the desktop for top-level windows
  HWND owner = nullptr;             // owner of a top-level window
  std::vector<QWnd*> children;      // front of the Z-order first

  RECT rcWindow{};  // in the parent's client coordinates (screen for top-level windows)
  RECT rcClient{};  // same coordinates

  std::string text;
  HFONT font = nullptr;
  HICON icons[2] = {nullptr, nullptr};
  std::vector<std::pair<std::string, HANDLE>> props;

  bool created = false;     // WM_NCCREATE succeeded
  bool destroying = false;  // WM_DESTROY has been sent
  bool destroyed = false;   // gone from the tree and the table
  bool redraw = true;       // WM_SETREDRAW
  bool minimized = false;
  bool maximized = false;
  RECT normalRect{};        // restore position of a minimised or maximised window
  bool flashed = false;
  bool needSize = false;    // an overlapped window not yet told its size (WM_SIZE at first show)
  bool hiddenWithOwner = false;  // hidden because its owner was minimised; shown at its restoring

  // Painting.
  std::shared_ptr<QWndRegion> update;  // invalid part of the client area (client coordinates)
  bool erasePending = false;
  bool ncPaintPending = false;
  bool internalPaint = false;
  // Invalidations by threads other than the window's: a paint under way when one comes
  // leaves it for the next WM_PAINT instead of validating it with what it painted.
  std::atomic<unsigned> invalidatedElsewhere{0};

  QScrollState scroll[2];

  // The window region (SetWindowRgn), in window coordinates: only its pixels belong to the
  // window, for drawing and for the mouse. Null: the whole window rectangle.
  std::shared_ptr<CRegion> shape;
  // True when the point (in the parent's client coordinates, screen for a top-level window)
  // lies in the window's rectangle and region.
  bool HitsShape(POINT inParent) const;

  bool messageOnly = false;  // made with HWND_MESSAGE as parent: never shown or listed

  // A layered top-level window's attributes (SetLayeredWindowAttributes); the opacity applies
  // while it has WS_EX_LAYERED and LWA_ALPHA is among the flags.
  DWORD layeredFlags = 0;
  BYTE layeredAlpha = 255;
  COLORREF layeredKey = 0;
  bool layeredSet = false;
  // The opacity the screen shows the window with: 255 unless layered with LWA_ALPHA.
  BYTE Opacity() const { return (exStyle & WS_EX_LAYERED) && (layeredFlags & LWA_ALPHA) ? layeredAlpha : 255; }

  // A top-level window sits directly under the desktop (which has no parent).
  bool IsTopLevel() const { return parent && !parent->parent; }
  ~QWnd();
};

using QWndPtr = std::shared_ptr<QWnd>;

// The window's WS_EX_LAYERED bit may have changed: the screen composes it anew (Paint.cpp).
void QLayeredStyleChanged(QWnd* w, DWORD oldExStyle);

// Looks a handle up; null when the window does not exist (or is being freed).
QWndPtr QFindWnd(HWND hwnd);
// A window looked up by its handle, usable while the reference lives. This thread's own
// windows are freed on this thread alone and need no hold; another thread's window may be
// destroyed and freed by its thread at any moment, so the reference holds it. A reference
// that is a temporary gives no pointer: the pointer would outlive the hold.
class QWndRef {
 public:
  QWndRef() = default;
  // A window that this thread frees (its own, the desktop): nothing to hold.
  explicit QWndRef(QWnd* own) : wnd_(own) {}
  explicit QWndRef(QWndPtr other) : hold_(std::move(other)), wnd_(hold_.get()) {}
  QWnd* get() const& { return wnd_; }
  QWnd* get() const&& = delete;
  operator QWnd*() const& { return wnd_; }
  operator QWnd*() const&& = delete;
  QWnd* operator->() const { return wnd_; }
  explicit operator bool() const { return wnd_ != nullptr; }

 private:
  QWndPtr hold_;
  QWnd* wnd_ = nullptr;
};

// The window behind a handle while it lives; empty once it is destroyed (the registry keeps it).
QWndRef QLiveWnd(HWND hwnd);
// This thread's window behind a handle, destroyed or not; null for no window or another
// thread's. Only this thread frees it, so it needs no hold while this thread uses it.
QWnd* QOwnWnd(HWND hwnd);
QWnd* QDesktop();
// Guards what all UI threads share of the screen: the lists of children (above all the
// top-level windows' Z-order), the top-level windows' rectangles and images, and the screen
// composition built from them. Held only while that state is read or changed, never while
// a window procedure runs; recursive, as the composition reads the images.
std::recursive_mutex& QScreenMutex();
using QScreenLock = std::lock_guard<std::recursive_mutex>;
// Every live window of the process, in no particular order.
std::vector<QWndPtr> QAllWindows();

// ---- Queues ----

// A message sent from another thread (or a notify message), waiting for its receiver.
struct QSentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool notify = false;  // SendNotifyMessage: nobody waits
  // Taken by whoever answers first (the receiver, ReplyMessage, a sender giving up); the
  // answer is stored before `replied` is set, so a sender that sees `replied` reads it.
  std::atomic<bool> claimed{false};
  std::atomic<bool> replied{false};
  std::shared_ptr<QEventLoop> senderLoop;
  // SendMessageCallback: called on the sender's thread with the result.
  SENDASYNCPROC callback = nullptr;
  ULONG_PTR callbackData = 0;
  DWORD senderThread = 0;
  // A window call handed over by another thread (QRunOnOwnerThread): run in place of the
  // window procedure, and not seen by hooks.
  const std::function<LRESULT()>* call = nullptr;
};

// A result of SendMessageCallback on its way back to the sender's thread.
struct QSendReply {
  SENDASYNCPROC callback;
  HWND hwnd;
  UINT message;
  ULONG_PTR data;
  LRESULT result;
};

struct QTimer {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  TIMERPROC proc;
  DWORD due;
};

struct QHook {
  HHOOK handle;
  int type;
  HOOKPROC proc;
};

struct QThreadState {
  DWORD threadId = 0;
  std::shared_ptr<QEventLoop> loop;

  std::mutex mutex;  // guards posted, sent, replies and timers
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<QSentMessage>> sent;
  std::deque<QSendReply> replies;
  std::vector<QTimer> timers;  // SetTimer on a window of this thread may come from another
  bool ended = false;          // the thread has gone: nothing sent to it is taken any more

  // Owned by the thread itself.
  std::deque<MSG> input;  // mouse and keyboard messages made from raw input
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<std::shared_ptr<QSentMessage>> receiving;  // sends being handled, innermost last
  DWORD messageTime = 0;
  POINT messagePos{};
  DWORD messagesTaken = 0;  // messages removed from the queue so far
  std::vector<QHook> hooks;  // newest first
  int inSendCount = 0;
};

QThreadState& QCurrentThread();
std::shared_ptr<QThreadState> QThreadFor(DWORD threadId);

// Runs a window call (ShowWindow, SetWindowPos, DestroyWindow...) on the thread that owns the
// window, as Windows hands such calls from another thread to the owner: the caller waits and
// handles what is sent to it meanwhile, as a cross-thread SendMessage does. False when the
// owning thread is gone.
bool QRunOnOwnerThread(const QWnd* wnd, const std::function<LRESULT()>& call, LRESULT* result);
// True when the calling thread does not own the window (the desktop belongs to every thread).
bool QIsForeignWindow(const QWnd* wnd);

// Calls a window procedure as dispatching does (with the WH_CALLWNDPROC hooks).
LRESULT QCallWndProc(QWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the WH_ hooks of the current thread for one event; returns the first chain's answer.
LRESULT QCallHooks(int type, int code, WPARAM wParam, LPARAM lParam);
bool QHasHooks(int type);

// Queue access for the input stage: adds a message made from raw input to a thread, with the
// input's time (now when none is given).
void QPostInputMessage(QWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt,
                       std::optional<DWORD> time = std::nullopt);

// ---- Stages of the message loop, provided by their areas ----

// Input (Input.cpp): turns the first raw input that can give a message within lo..hi (0, 0 for
// any) into messages when called on the input thread; input a filtered look cannot take stays
// raw, to go where the state at its own turn sends it.
bool QTranslateRawInput(QThreadState& ts, UINT lo = 0, UINT hi = 0);
// Input: whether raw input waits to be turned into messages.
bool QRawInputPending();
// Paint (Paint.cpp): finds a window of this thread that needs WM_PAINT.
HWND QFindWindowToPaint(QThreadState& ts, HWND filter);
// Paint: shows what changed in the top-level images (called when the queue is idle).
void QPresentDirty();
// Input: the time the backend wants to be polled again (-1 when it has an fd).
int QBackendPollInterval();
void QBackendPoll();

// ---- Tree helpers (Window.cpp, WindowPos.cpp) ----
// SetWindowPos flags only WM_WINDOWPOSCHANGED carries: the client area kept its size, its place.
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;
// Window geometry is held in a range where the layer's sums of a few coordinates cannot
// overflow int, whatever a caller asks for (a saved layout can carry any numbers):
// - a place or size asked of CreateWindowEx or SetWindowPos (and what WM_WINDOWPOSCHANGING
//   leaves of it) is held within +-kQWindowPosLimit, a size within [0, kQWindowPosLimit];
// - every edge of a window or client rectangle (WM_NCCALCSIZE may answer anything) within
//   +-kQWindowEdgeLimit, so a window is never larger than 2 * kQWindowEdgeLimit;
// - a screen origin (the sum down the parent chain) within +-kQOriginLimit. A window held
//   at that bound lies wholly outside its top-level window, as it really does.
// No screen comes near these numbers, so windows of any real size are untouched.
constexpr int kQWindowPosLimit = 1 << 24;
constexpr int kQWindowEdgeLimit = 1 << 25;
constexpr int kQOriginLimit = 1 << 27;
// Holds an asked-for place and size: {x, y, x + cx, y + cy}.
RECT QHeldWindowRect(long long x, long long y, long long cx, long long cy);
// Holds a rectangle's edges (right not left of left, bottom not above top).
RECT QHeldEdges(const RECT& r);
POINT QClientOrigin(const QWnd* wnd);   // screen position of the client area's top-left
POINT QWindowOrigin(const QWnd* wnd);   // screen position of the window's top-left
QWnd* QTopLevelOf(QWnd* wnd);           // the top-level window containing wnd
bool QIsVisibleOnScreen(const QWnd* wnd);  // visible, and every ancestor too
void QSendNcCalcSize(QWnd* wnd, bool calcValid, WINDOWPOS* pos);
void QDestroyWindowsOfThread(DWORD threadId);

// ---- Non-client area (NonClient.cpp) ----

// Parts of the non-client area, in window coordinates.
struct QNcLayout {
  RECT window{};   // 0, 0, width, height
  RECT caption{};  // the caption bar (empty when none)
  RECT sysMenu{};  // the icon at the caption's left
  RECT closeBox{}, maxBox{}, minBox{}, helpBox{};
  RECT vscroll{}, hscroll{}, sizeBox{};
  RECT menuBar{};  // between the caption and the client area's edge
  int frame = 0;   // outer frame (the sizing border)
  int border = 0;  // every border, edges included
};
QNcLayout QGetNcLayout(const QWnd* w);
// Draws the frame again at once (caption state, scroll bars).
void QRedrawFrame(QWnd* w);
LRESULT QNcPaint(QWnd* w, HRGN region);
// Draws one standard scroll bar of the window (SB_VERT or SB_HORZ) at once.
void QPaintScrollBar(QWnd* w, int bar);
// A standard scroll bar's look changed: it is drawn again at the next paint stage of the
// window's thread (before the thread looks for WM_PAINT, and in UpdateWindow).
void QScrollBarStale(QWnd* w, int bar);
// Draws the stale scroll bars of the current thread's windows.
void QDrawStaleScrollBars();
// Forgets the image of a top-level window that is gone.
void QWindowImageGone(HWND hwnd);
