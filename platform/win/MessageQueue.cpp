// Per-thread message queues: posting, sending within and across threads, retrieval in the
// order the system expects (sent, posted, input, quit, timers, paint), dispatching.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/backend/Backend.h"
#include "platform/base/SysTime.h"
#include "platform/sys/threads/EndedThreadObject.h"
#include "platform/win/MessagesTaken.h"
#include "platform/win/TimerClock.h"
#include "platform/win/WinInternal.h"

namespace {

std::mutex& ThreadsMutex() {
  static std::mutex m;
  return m;
}
std::map<DWORD, std::weak_ptr<QThreadState>>& Threads() {
  static std::map<DWORD, std::weak_ptr<QThreadState>> m;
  return m;
}

void CompleteSent(QSentMessage& sm, LRESULT result);

// Set once the thread's window-system state is destroyed with the thread's other objects; a
// plain flag stays readable by what is destroyed after it.
thread_local bool t_windowThreadEnded = false;

struct ThreadHolder {
  std::shared_ptr<QThreadState> state;
  ~ThreadHolder() {
    // The thread's windows are destroyed in its own state: while one of their handlers waits
    // on a send, the thread still answers what is sent to its other windows.
    if (state) QDestroyWindowsOfThread(state->threadId);
    t_windowThreadEnded = true;
    if (!state) return;
    {
      std::lock_guard<std::mutex> lock(ThreadsMutex());
      Threads().erase(state->threadId);
    }
    // A thread that ends answers nothing more: senders still waiting on it (one may have found
    // its window just before it was destroyed) are released with 0, as the platform does.
    std::deque<std::shared_ptr<QSentMessage>> unanswered;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->ended = true;
      unanswered.swap(state->sent);
    }
    for (auto& sm : unanswered) CompleteSent(*sm, 0);
  }
};
thread_local ThreadHolder t_thread;

bool InFilter(UINT message, UINT lo, UINT hi) {
  if (lo == 0 && hi == 0) return true;
  return message >= lo && message <= hi;
}

// A window filter matches the window and its children, as in the platform; the special
// value (HWND)-1 asks for thread messages only.
bool WndMatches(HWND msgWnd, HWND filter) {
  if (!filter) return true;
  if (filter == (HWND)-1) return msgWnd == nullptr;
  return msgWnd == filter || IsChild(filter, msgWnd);
}

POINT CursorNow() {
  POINT pt{};
  GetCursorPos(&pt);
  return pt;
}

// Answers a message sent from another thread: wakes a waiting sender, or sends the result
// back to the thread that asked for a callback.
void CompleteSent(QSentMessage& sm, LRESULT result) {
  if (sm.claimed.exchange(true)) return;
  sm.result = result;
  sm.replied.store(true);
  if (sm.callback) {
    if (auto sender = QThreadFor(sm.senderThread)) {
      {
        std::lock_guard<std::mutex> lock(sender->mutex);
        sender->replies.push_back(QSendReply{sm.callback, sm.hwnd, sm.message, sm.callbackData, result});
      }
      sender->loop->Wake();
    }
    return;
  }
  if (sm.senderLoop) sm.senderLoop->Wake();
}

// Runs the callbacks of SendMessageCallback whose answers came back.
void RunSendCallbacks(QThreadState& ts) {
  for (;;) {
    QSendReply r;
    {
      std::lock_guard<std::mutex> lock(ts.mutex);
      if (ts.replies.empty()) return;
      r = ts.replies.front();
      ts.replies.pop_front();
    }
    r.callback(r.hwnd, r.message, r.data, r.result);
  }
}

// Handles every message other threads have sent to this one.
void ReceiveSentMessages(QThreadState& ts) {
  for (;;) {
    std::shared_ptr<QSentMessage> sm;
    {
      std::lock_guard<std::mutex> lock(ts.mutex);
      if (ts.sent.empty()) return;
      sm = ts.sent.front();
      ts.sent.pop_front();
    }
    LRESULT r = 0;
    ts.receiving.push_back(sm);
    if (sm->call)
      r = (*sm->call)();
    else if (QWndPtr wnd = QFindWnd(sm->hwnd))
      r = QCallWndProc(wnd.get(), sm->message, sm->wParam, sm->lParam);
    ts.receiving.pop_back();
    CompleteSent(*sm, r);
  }
}

bool TakePosted(QThreadState& ts, HWND hwnd, UINT lo, UINT hi, UINT remove, MSG* out) {
  std::lock_guard<std::mutex> lock(ts.mutex);
  for (auto it = ts.posted.begin(); it != ts.posted.end(); ++it) {
    if (!InFilter(it->message, lo, hi) || !WndMatches(it->hwnd, hwnd)) continue;
    *out = *it;
    if (remove & PM_REMOVE) ts.posted.erase(it);
    return true;
  }
  return false;
}

bool TakeInput(QThreadState& ts, HWND hwnd, UINT lo, UINT hi, UINT remove, MSG* out) {
  for (;;) {
    for (auto it = ts.input.begin(); it != ts.input.end(); ++it) {
      if (!InFilter(it->message, lo, hi) || !WndMatches(it->hwnd, hwnd)) continue;
      *out = *it;
      if (remove & PM_REMOVE) ts.input.erase(it);
      return true;
    }
    // Raw input becomes messages only as it is asked for, so that the state left by the
    // previous message (capture, focus) decides where the next one goes.
    if (!QTranslateRawInput(ts, lo, hi)) return false;
  }
}

bool TakeTimer(QThreadState& ts, HWND hwnd, UINT lo, UINT hi, UINT remove, MSG* out) {
  if (!InFilter(WM_TIMER, lo, hi)) return false;
  DWORD now = QGetTimerClock().Now();
  std::lock_guard<std::mutex> lock(ts.mutex);  // another thread may set or kill this thread's timers
  QTimer* best = nullptr;
  for (auto& t : ts.timers) {
    if (static_cast<int32_t>(now - t.due) < 0) continue;
    if (!WndMatches(t.hwnd, hwnd)) continue;
    if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
  }
  if (!best) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, CursorNow()};
  // One WM_TIMER per expiry however late the loop is: the next one is an interval away.
  if (remove & PM_REMOVE) best->due = now + best->interval;
  return true;
}

int NextTimerTimeout(QThreadState& ts) {
  std::lock_guard<std::mutex> lock(ts.mutex);
  if (ts.timers.empty()) return -1;
  QTimerClock& clock = QGetTimerClock();
  if (!clock.IsReal()) return -1;
  DWORD now = clock.Now();
  int best = -1;
  for (const auto& t : ts.timers) {
    int d = static_cast<int32_t>(t.due - now);
    if (d < 0) d = 0;
    if (best < 0 || d < best) best = d;
  }
  return best;
}

// One pass over every source in order; false when nothing matched.
bool PeekOnce(QThreadState& ts, MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
  ReceiveSentMessages(ts);
  RunSendCallbacks(ts);
  if (TakePosted(ts, hwnd, lo, hi, remove, msg)) return true;
  if (TakeInput(ts, hwnd, lo, hi, remove, msg)) return true;
  if (ts.quitPosted) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(ts.quitCode), 0, QGetTimerClock().Now(), CursorNow()};
    if (remove & PM_REMOVE) ts.quitPosted = false;
    return true;
  }
  if (TakeTimer(ts, hwnd, lo, hi, remove, msg)) return true;
  if (InFilter(WM_PAINT, lo, hi)) {
    if (HWND p = QFindWindowToPaint(ts, hwnd)) {
      *msg = MSG{p, WM_PAINT, 0, 0, QGetTimerClock().Now(), CursorNow()};
      return true;
    }
  }
  return false;
}

bool PeekInternal(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT remove, bool wait) {
  QThreadState& ts = QCurrentThread();
  for (;;) {
    // Let ready sockets and the display post their messages first.
    ts.loop->Wait(0);
    QBackendPoll();
    if (PeekOnce(ts, msg, hwnd, lo, hi, remove)) {
      ts.messageTime = msg->time;
      ts.messagePos = msg->pt;
      if (remove & PM_REMOVE) ++ts.messagesTaken;
      if (QHasHooks(WH_GETMESSAGE))
        QCallHooks(WH_GETMESSAGE, HC_ACTION, remove & PM_REMOVE, reinterpret_cast<LPARAM>(msg));
      return true;
    }
    if (!wait) return false;
    QPresentDirty();
    int timeout = NextTimerTimeout(ts);
    int poll = QBackendPollInterval();
    if (poll >= 0 && (timeout < 0 || poll < timeout)) timeout = poll;
    ts.loop->Wait(timeout);
  }
}

}  // namespace

// What a thread whose window-system state is gone still reaches: a library unloaded at exit
// may close its windows and sockets after the thread's objects were destroyed. Its windows are
// made and destroyed in a state of the thread's own that answers no sender.
struct EndedThread {
  std::shared_ptr<QThreadState> state = [] {
    auto st = std::make_shared<QThreadState>();
    st->threadId = QCurrentThreadId();
    st->loop = std::make_shared<QEventLoop>();  // the thread's own loop may be gone or going
    st->ended = true;
    return st;
  }();
  // Windows made this late end with the thread, as every window of a thread does.
  ~EndedThread() { QDestroyWindowsOfThread(state->threadId); }
};

static const std::shared_ptr<QThreadState>& EndedThreadState() { return QEndedThreadObject<EndedThread>().state; }

QThreadState& QCurrentThread() {
  if (t_windowThreadEnded) return *EndedThreadState();
  if (!t_thread.state) {
    auto st = std::make_shared<QThreadState>();
    st->threadId = QCurrentThreadId();
    QEventLoop::Current();
    st->loop = QEventLoop::ForThread(st->threadId);
    t_thread.state = st;
    std::lock_guard<std::mutex> lock(ThreadsMutex());
    Threads()[st->threadId] = st;
  }
  return *t_thread.state;
}

std::shared_ptr<QThreadState> QThreadFor(DWORD threadId) {
  if (threadId == QCurrentThreadId()) {
    QCurrentThread();
    return t_windowThreadEnded ? EndedThreadState() : t_thread.state;
  }
  std::lock_guard<std::mutex> lock(ThreadsMutex());
  auto it = Threads().find(threadId);
  return it == Threads().end() ? nullptr : it->second.lock();
}

LRESULT QCallWndProc(QWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = wnd->hwnd;
  WNDPROC proc = wnd->proc;
  if (QHasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lParam, wParam, message, hwnd};
    QCallHooks(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&cwp));
  }
  LRESULT r = proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
  if (QHasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT ret{r, lParam, wParam, message, hwnd};
    QCallHooks(WH_CALLWNDPROCRET, HC_ACTION, 0, reinterpret_cast<LPARAM>(&ret));
  }
  return r;
}

static bool PostTo(DWORD threadId, const MSG& msg) {
  auto ts = QThreadFor(threadId);
  if (!ts) return false;
  {
    std::lock_guard<std::mutex> lock(ts->mutex);
    ts->posted.push_back(msg);
  }
  ts->loop->Wake();
  return true;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{hwnd, message, wParam, lParam, QGetTimerClock().Now(), CursorNow()};
  if (!hwnd) return PostTo(QCurrentThreadId(), msg);
  if (hwnd == HWND_BROADCAST) {
    for (auto& w : QAllWindows())
      if (w->IsTopLevel()) PostTo(w->threadId, MSG{w->hwnd, message, wParam, lParam, msg.time, msg.pt});
    return TRUE;
  }
  QWndPtr wnd = QFindWnd(hwnd);
  if (!wnd || wnd->destroyed) return FALSE;
  return PostTo(wnd->threadId, msg);
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostTo(threadId, MSG{nullptr, message, wParam, lParam, QGetTimerClock().Now(), CursorNow()});
}

void QPostInputMessage(QWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt, std::optional<DWORD> time) {
  MSG msg{wnd->hwnd, message, wParam, lParam, time.value_or(QGetTimerClock().Now()), pt};
  if (wnd->threadId == QCurrentThreadId()) {
    QThreadState& ts = QCurrentThread();
    // Mouse moves not yet taken are replaced by the newest, as the platform coalesces them.
    if (message == WM_MOUSEMOVE && !ts.input.empty() && ts.input.back().message == WM_MOUSEMOVE &&
        ts.input.back().hwnd == wnd->hwnd) {
      ts.input.back() = msg;
      return;
    }
    ts.input.push_back(msg);
  } else {
    PostTo(wnd->threadId, msg);
  }
}

void PostQuitMessage(int exitCode) {
  QThreadState& ts = QCurrentThread();
  ts.quitPosted = true;
  ts.quitCode = exitCode;
}

// Waits for a message sent across threads to be answered, handling meanwhile what other
// threads send to this one (so two threads sending to each other do not lock up).
static bool WaitForReply(QThreadState& ts, QSentMessage& sm, DWORD timeoutMs) {
  // Timeouts of cross-thread sends are real time (the tick count) even under a fake clock.
  DWORD realStart = GetTickCount();
  while (!sm.replied.load()) {
    ReceiveSentMessages(ts);
    if (sm.replied.load()) break;
    int wait = -1;
    if (timeoutMs != INFINITE) {
      DWORD spent = GetTickCount() - realStart;
      if (spent >= timeoutMs) return false;
      wait = static_cast<int>(timeoutMs - spent);
    }
    ts.loop->Wait(wait, true);
  }
  return true;
}

// Hands a message to another thread's queue; false when that thread has ended.
static bool QueueSent(QThreadState& target, const std::shared_ptr<QSentMessage>& sm) {
  {
    std::lock_guard<std::mutex> lock(target.mutex);
    if (target.ended) return false;
    target.sent.push_back(sm);
  }
  target.loop->Wake();
  return true;
}

static bool SendAcross(const QWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                       LRESULT* result, const std::function<LRESULT()>* call = nullptr) {
  auto target = QThreadFor(wnd->threadId);
  if (!target) return false;
  QThreadState& ts = QCurrentThread();
  auto sm = std::make_shared<QSentMessage>();
  sm->hwnd = wnd->hwnd;
  sm->message = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->senderLoop = ts.loop;
  sm->call = call;
  if (!QueueSent(*target, sm)) return false;
  if (!WaitForReply(ts, *sm, timeoutMs)) {
    // A message the receiver has not taken yet is withdrawn: its parameters may point into
    // the caller's frame, gone once this returns. One already being handled finishes into
    // the shared record, which outlives this call.
    {
      std::lock_guard<std::mutex> lock(target->mutex);
      std::erase(target->sent, sm);
    }
    if (!sm->claimed.exchange(true)) sm->replied.store(true);
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  if (result) *result = sm->result;
  return true;
}

bool QIsForeignWindow(const QWnd* wnd) { return wnd->threadId != QCurrentThreadId() && wnd != QDesktop(); }

bool QRunOnOwnerThread(const QWnd* wnd, const std::function<LRESULT()>& call, LRESULT* result) {
  LRESULT r = 0;
  if (!SendAcross(wnd, 0, 0, 0, INFINITE, &r, &call)) return false;
  if (result) *result = r;
  return true;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (auto& w : QAllWindows())
      if (w->IsTopLevel() && !w->destroyed) SendMessage(w->hwnd, message, wParam, lParam);
    return 0;
  }
  // QCallWndProc reads what it needs of the window before its procedure runs: a window of
  // this thread needs no hold while the message goes.
  if (QWnd* own = QOwnWnd(hwnd)) return QCallWndProc(own, message, wParam, lParam);
  QWndPtr wnd = QFindWnd(hwnd);
  if (!wnd) return 0;
  if (wnd.get() == QDesktop()) return QCallWndProc(wnd.get(), message, wParam, lParam);
  LRESULT r = 0;
  SendAcross(wnd.get(), message, wParam, lParam, INFINITE, &r);
  return r;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result) {
  (void)flags;
  QWndPtr wnd = QFindWnd(hwnd);
  if (!wnd) return 0;
  LRESULT r = 0;
  if (wnd->threadId == QCurrentThreadId()) {
    r = QCallWndProc(wnd.get(), message, wParam, lParam);
  } else if (!SendAcross(wnd.get(), message, wParam, lParam, timeoutMs, &r)) {
    return 0;
  }
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

// Queues a message for a window of another thread without waiting for it to be handled;
// with a callback, the result goes back to this thread's loop.
static BOOL SendWithoutWaiting(QWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback,
                               ULONG_PTR data) {
  auto target = QThreadFor(wnd->threadId);
  if (!target) return FALSE;
  auto sm = std::make_shared<QSentMessage>();
  sm->hwnd = wnd->hwnd;
  sm->message = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->notify = callback == nullptr;
  if (callback) {
    sm->callback = callback;
    sm->callbackData = data;
    sm->senderThread = QCurrentThread().threadId;
  }
  return QueueSent(*target, sm) ? TRUE : FALSE;
}

BOOL SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  QWndPtr wnd = QFindWnd(hwnd);
  if (!wnd) return FALSE;
  if (wnd->threadId == QCurrentThreadId()) {
    QCallWndProc(wnd.get(), message, wParam, lParam);
    return TRUE;
  }
  return SendWithoutWaiting(wnd.get(), message, wParam, lParam, nullptr, 0);
}

BOOL InSendMessage() {
  QThreadState& ts = QCurrentThread();
  return !ts.receiving.empty() && !ts.receiving.back()->notify;
}

DWORD InSendMessageEx(LPVOID) {
  QThreadState& ts = QCurrentThread();
  if (ts.receiving.empty()) return ISMEX_NOSEND;
  auto& sm = ts.receiving.back();
  DWORD r = sm->notify ? ISMEX_NOTIFY : ISMEX_SEND;
  if (!sm->notify && sm->replied.load()) r |= ISMEX_REPLIED;
  return r;
}

BOOL ReplyMessage(LRESULT result) {
  QThreadState& ts = QCurrentThread();
  if (ts.receiving.empty()) return FALSE;
  auto& sm = ts.receiving.back();
  if (sm->notify || sm->claimed.load()) return FALSE;
  CompleteSent(*sm, result);
  return TRUE;
}

BOOL SendMessageCallback(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback,
                         ULONG_PTR data) {
  QWndPtr wnd = QFindWnd(hwnd);
  if (!wnd || wnd->destroyed) return FALSE;
  if (wnd->threadId == QCurrentThreadId()) {
    LRESULT r = QCallWndProc(wnd.get(), message, wParam, lParam);
    if (callback) callback(hwnd, message, data, r);
    return TRUE;
  }
  return SendWithoutWaiting(wnd.get(), message, wParam, lParam, callback, data);
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG m;
  PeekInternal(&m, hwnd, filterMin, filterMax, PM_REMOVE, true);
  if (m.message == WM_PAINT && m.hwnd) {
    // The frame is painted before the client: WM_NCPAINT goes out when WM_PAINT is taken.
    extern void QSendPendingNcPaint(HWND);
    QSendPendingNcPaint(m.hwnd);
  }
  if (msg) *msg = m;
  return m.message != WM_QUIT;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  MSG m;
  if (!PeekInternal(&m, hwnd, filterMin, filterMax, removeFlags, false)) return FALSE;
  if (m.message == WM_PAINT && m.hwnd && (removeFlags & PM_REMOVE)) {
    extern void QSendPendingNcPaint(HWND);
    QSendPendingNcPaint(m.hwnd);
  }
  if (msg) *msg = m;
  return TRUE;
}

BOOL WaitMessage() {
  QThreadState& ts = QCurrentThread();
  MSG m;
  // Something already waiting ends the wait at once.
  if (PeekInternal(&m, nullptr, 0, 0, PM_NOREMOVE, false)) return TRUE;
  QPresentDirty();
  int timeout = NextTimerTimeout(ts);
  int poll = QBackendPollInterval();
  if (poll >= 0 && (timeout < 0 || poll < timeout)) timeout = poll;
  ts.loop->Wait(timeout);
  return TRUE;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags) {
  QThreadState& ts = QCurrentThread();
  // Time-outs are real time (the tick count), as kernel waits are; timers follow the timer
  // clock.
  DWORD start = GetTickCount();
  BOOL waitAll = (flags & MWMO_WAITALL) != 0;
  for (;;) {
    // Sockets and the display post what they have first.
    ts.loop->Wait(0);
    QBackendPoll();
    if (wakeMask && LOWORD(GetQueueStatus(wakeMask))) return WAIT_OBJECT_0 + count;
    int timeout = -1;
    if (milliseconds != INFINITE) {
      DWORD spent = GetTickCount() - start;
      timeout = spent >= milliseconds ? 0 : static_cast<int>(milliseconds - spent);
    }
    if (wakeMask & QS_TIMER) {
      int t = NextTimerTimeout(ts);
      if (t >= 0 && (timeout < 0 || t < timeout)) timeout = t;
    }
    int poll = QBackendPollInterval();
    if (poll >= 0 && (timeout < 0 || poll < timeout)) timeout = poll;
    std::vector<pollfd> fds = ts.loop->PollFds();
    DWORD r = QWaitForObjectsOrFds(count, handles, waitAll, timeout < 0 ? INFINITE : static_cast<DWORD>(timeout),
                                   fds.data(), static_cast<DWORD>(fds.size()));
    if (r == WAIT_FAILED) return r;
    if (r != WAIT_TIMEOUT && r != WAIT_OBJECT_0 + count) return r;
    if (r == WAIT_TIMEOUT && milliseconds != INFINITE && GetTickCount() - start >= milliseconds) {
      if (wakeMask && LOWORD(GetQueueStatus(wakeMask))) return WAIT_OBJECT_0 + count;
      return WAIT_TIMEOUT;
    }
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

namespace {
// CMultiLock's waits with a wake mask come here.
[[maybe_unused]] const bool g_msgWaitRegistered = [] {
  QSetMsgWaitFunction(&MsgWaitForMultipleObjects);
  return true;
}();
}  // namespace

DWORD GetQueueStatus(UINT flags) {
  QThreadState& ts = QCurrentThread();
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> lock(ts.mutex);
    if (!ts.posted.empty()) status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!ts.sent.empty() || !ts.replies.empty()) status |= QS_SENDMESSAGE;
  }
  if (ts.threadId == QInputThreadId() && QRawInputPending()) status |= QS_KEY | QS_MOUSEBUTTON;
  for (const auto& m : ts.input)
    status |= (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ? QS_KEY
              : m.message == WM_MOUSEMOVE                              ? QS_MOUSEMOVE
                                                                       : QS_MOUSEBUTTON;
  DWORD now = QGetTimerClock().Now();
  {
    std::lock_guard<std::mutex> lock(ts.mutex);
    for (const auto& t : ts.timers)
      if (static_cast<int32_t>(now - t.due) >= 0) status |= QS_TIMER;
  }
  if (QFindWindowToPaint(ts, nullptr)) status |= QS_PAINT;
  status &= flags;
  return (status << 16) | status;
}

BOOL GetInputState() {
  QThreadState& ts = QCurrentThread();
  return !ts.input.empty();
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // Only a timer that still exists may be called back.
    QThreadState& ts = QCurrentThread();
    bool live;
    {
      std::lock_guard<std::mutex> lock(ts.mutex);
      live = std::any_of(ts.timers.begin(), ts.timers.end(), [&](const QTimer& t) {
        return t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc;
      });
    }
    if (live) proc(msg->hwnd, WM_TIMER, msg->wParam, QGetTimerClock().Now());
    return 0;
  }
  if (!msg->hwnd) return 0;
  QWndPtr wnd = QFindWnd(msg->hwnd);
  if (!wnd || wnd->destroyed) return 0;
  if (wnd->threadId != QCurrentThreadId()) return 0;
  const unsigned elsewhere = wnd->invalidatedElsewhere;
  LRESULT r = QCallWndProc(wnd.get(), msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that did not paint would be asked again at once; validate for it.
    extern void QValidateAfterPaint(HWND, unsigned);
    QValidateAfterPaint(msg->hwnd, elsewhere);
  }
  return r;
}

LONG GetMessageTime() { return static_cast<LONG>(QCurrentThread().messageTime); }
DWORD QMessagesTaken() { return QCurrentThread().messagesTaken; }

DWORD GetMessagePos() {
  POINT pt = QCurrentThread().messagePos;
  return MAKELONG(static_cast<SHORT>(pt.x), static_cast<SHORT>(pt.y));
}

LPARAM GetMessageExtraInfo() { return 0; }

UINT RegisterWindowMessage(LPCSTR name) {
  static std::mutex m;
  static std::map<std::string, UINT> names;
  static UINT next = 0xC000;
  if (!name || !*name) return 0;
  std::string key(name);
  for (auto& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  std::lock_guard<std::mutex> lock(m);
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  if (next > 0xFFFF) return 0;
  names[key] = next;
  return next++;
}

// ---- Timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  QThreadState* ts = &QCurrentThread();
  std::shared_ptr<QThreadState> owner;
  if (hwnd) {
    QWndPtr wnd = QFindWnd(hwnd);
    if (!wnd || wnd->destroyed) return 0;
    if (wnd->threadId != QCurrentThreadId()) {
      owner = QThreadFor(wnd->threadId);
      if (!owner) return 0;
      ts = owner.get();
    }
  }
  if (elapseMs < 10) elapseMs = 10;  // the platform's floor
  if (elapseMs > 0x7FFFFFFF) elapseMs = 0x7FFFFFFF;
  DWORD due = QGetTimerClock().Now() + elapseMs;
  // The list may be another thread's (a window of that thread): its queue lock guards it.
  std::unique_lock<std::mutex> lock(ts->mutex);
  if (!hwnd) {
    // Thread timers get a fresh id unless an existing one is named.
    auto it = std::find_if(ts->timers.begin(), ts->timers.end(),
                           [&](const QTimer& t) { return t.hwnd == nullptr && t.id == id; });
    if (id == 0 || it == ts->timers.end()) {
      static std::atomic<UINT_PTR> nextId{0x7FF0};
      id = ++nextId;
      ts->timers.push_back(QTimer{nullptr, id, elapseMs, proc, due});
    } else {
      it->interval = elapseMs;
      it->proc = proc;
      it->due = due;
    }
    lock.unlock();
    return id;
  }
  auto it = std::find_if(ts->timers.begin(), ts->timers.end(),
                         [&](const QTimer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it != ts->timers.end()) {
    it->interval = elapseMs;
    it->proc = proc;
    it->due = due;
  } else {
    ts->timers.push_back(QTimer{hwnd, id, elapseMs, proc, due});
  }
  lock.unlock();
  // Only another thread may be waiting without this timer; the calling thread takes it into
  // its next wait.
  if (owner) owner->loop->Wake();
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  QThreadState* ts = &QCurrentThread();
  std::shared_ptr<QThreadState> owner;
  if (hwnd) {
    QWndPtr wnd = QFindWnd(hwnd);
    if (wnd && wnd->threadId != QCurrentThreadId()) {
      owner = QThreadFor(wnd->threadId);
      if (!owner) return FALSE;
      ts = owner.get();
    }
  }
  std::lock_guard<std::mutex> lock(ts->mutex);
  auto n = std::erase_if(ts->timers, [&](const QTimer& t) { return t.hwnd == hwnd && t.id == id; });
  return n ? TRUE : FALSE;
}

void QKillWindowTimers(QThreadState& ts, HWND hwnd) {
  std::lock_guard<std::mutex> lock(ts.mutex);
  std::erase_if(ts.timers, [&](const QTimer& t) { return t.hwnd == hwnd; });
  std::erase_if(ts.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
}

// ---- Hooks ----

// Hooks set on any thread, by type (WH_MSGFILTER, -1, first): every message asks whether
// its thread has call hooks, and most of the time no thread has any.
static std::atomic<int> g_hooksSet[WH_MOUSE_LL + 2];
static std::atomic<int>* HooksSet(int type) {
  return type >= WH_MSGFILTER && type <= WH_MOUSE_LL ? &g_hooksSet[type + 1] : nullptr;
}

HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc) return nullptr;
  if (threadId && threadId != QCurrentThreadId()) return nullptr;  // hooks of this thread only
  static std::atomic<uintptr_t> next{0x20000};
  QThreadState& ts = QCurrentThread();
  HHOOK h = reinterpret_cast<HHOOK>(next.fetch_add(4));
  ts.hooks.insert(ts.hooks.begin(), QHook{h, type, proc});
  if (auto* set = HooksSet(type)) set->fetch_add(1, std::memory_order_relaxed);
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  QThreadState& ts = QCurrentThread();
  int type = 0;
  auto n = std::erase_if(ts.hooks, [&](const QHook& h) { return h.handle == hook && (type = h.type, true); });
  if (auto* set = n ? HooksSet(type) : nullptr) set->fetch_sub(static_cast<int>(n), std::memory_order_relaxed);
  return n ? TRUE : FALSE;
}

bool QHasHooks(int type) {
  if (auto* set = HooksSet(type); set && set->load(std::memory_order_relaxed) == 0) return false;
  QThreadState& ts = QCurrentThread();
  return std::any_of(ts.hooks.begin(), ts.hooks.end(), [&](const QHook& h) { return h.type == type; });
}

LRESULT QCallHooks(int type, int code, WPARAM wParam, LPARAM lParam) {
  QThreadState& ts = QCurrentThread();
  for (const auto& h : ts.hooks)
    if (h.type == type) {
      HOOKPROC proc = h.proc;
      return proc(code, wParam, lParam);
    }
  return 0;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  QThreadState& ts = QCurrentThread();
  auto it = std::find_if(ts.hooks.begin(), ts.hooks.end(), [&](const QHook& h) { return h.handle == hook; });
  if (it == ts.hooks.end()) return 0;
  int type = it->type;
  for (++it; it != ts.hooks.end(); ++it)
    if (it->type == type) {
      HOOKPROC proc = it->proc;
      return proc(code, wParam, lParam);
    }
  return 0;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  QWndPtr wnd = QFindWnd(hwnd);
  if (!wnd) return 0;
  if (processId) *processId = static_cast<DWORD>(getpid());
  return wnd->threadId;
}
