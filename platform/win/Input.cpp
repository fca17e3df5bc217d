// Raw input from the backend (or tests) becomes mouse and keyboard messages here: hit
// testing, capture, mouse activation, cursor shape, double clicks, mouse leave and hover
// tracking, key states. Raw events wait in one queue and are turned into messages only as
// the input thread asks for them, so that each message sees the state its predecessors
// left.
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include "platform/backend/Backend.h"
#include "platform/gdi/ImageApi.h"
#include "platform/win/KeyText.h"
#include "platform/win/TimerClock.h"
#include "platform/win/WinInternal.h"

// The window under a screen point; with hit, the one mouse input goes to (windows that
// answer HTTRANSPARENT let the ones beneath them have it) and its hit-test code.
QWnd* QWindowAt(POINT screen, LRESULT* hit = nullptr);
void QActivateByClick(QWnd* top);

namespace {

struct RawEvent {
  enum Kind { kMouse, kKey, kText } kind = kMouse;
  int x = 0, y = 0;
  UINT message = 0;
  int wheel = 0;
  UINT vk = 0;
  bool down = false;
  std::string text;  // what the key typed (UTF-8), or the composed text
  HWND shown = nullptr;  // the top-level window the display gave a mouse event to
  DWORD time = 0;        // when it happened (QInputTime's clock), not when it is read
};

struct InputState {
  std::mutex mutex;  // guards raw
  std::deque<RawEvent> raw;
  BYTE keys[256] = {};       // as the messages taken so far left them
  BYTE asyncKeys[256] = {};  // as the last raw event left them
  // What the last press of each key typed (GBK), as the backend's keyboard layout made it:
  // TranslateMessage hands it out as the key's characters.
  std::string typed[256];
  POINT cursor{0, 0};
  bool clipOn = false;
  RECT clip{};
  // Double clicks.
  UINT lastDownMsg = 0;
  HWND lastDownWnd = nullptr;
  DWORD lastDownTime = 0;
  POINT lastDownPt{};
  bool lastWasDbl = false;
  // TrackMouseEvent.
  HWND leaveWnd = nullptr;
  bool leaveNonClient = false;
  HWND hoverWnd = nullptr;
  bool hoverNonClient = false;
  DWORD hoverTime = 400;
  UINT_PTR hoverTimer = 0;
  POINT hoverPt{};
  HWND lastMouseWnd = nullptr;
  LRESULT lastHit = HTNOWHERE;
  // Cursor.
  HCURSOR cursorShape = nullptr;
  int cursorCount = 0;
};

InputState& S() {
  static InputState* s = new InputState;
  return *s;
}

bool IsDown(const BYTE* k, int vk) { return (k[vk] & 0x80) != 0; }

// A key message whose key typed text of the backend's layout (a bit the window system leaves
// unused in the key data): TranslateMessage makes the characters from that text.
constexpr LPARAM kTypedTextBit = LPARAM(1) << 25;

WPARAM MouseKeys() {
  InputState& s = S();
  WPARAM mk = 0;
  if (IsDown(s.keys, VK_LBUTTON)) mk |= MK_LBUTTON;
  if (IsDown(s.keys, VK_RBUTTON)) mk |= MK_RBUTTON;
  if (IsDown(s.keys, VK_MBUTTON)) mk |= MK_MBUTTON;
  if (IsDown(s.keys, VK_SHIFT)) mk |= MK_SHIFT;
  if (IsDown(s.keys, VK_CONTROL)) mk |= MK_CONTROL;
  return mk;
}

void SetKey(BYTE* k, UINT vk, bool down) {
  if (down) {
    if (!(k[vk] & 0x80)) k[vk] ^= 0x01;  // toggled on each press
    k[vk] |= 0x80;
  } else {
    k[vk] &= ~0x80;
  }
}

void SetKeyWithSides(BYTE* k, UINT vk, bool down) {
  SetKey(k, vk, down);
  auto generic = [&](UINT l, UINT r, UINT g) {
    if (vk == l || vk == r) {
      bool any = IsDown(k, l == vk ? r : l) || down;
      SetKey(k, g, any);
    }
  };
  generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
  generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
  generic(VK_LMENU, VK_RMENU, VK_MENU);
}

UINT ButtonVk(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return VK_MBUTTON;
  }
  return 0;
}

bool IsButtonDown(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }

void PushRaw(RawEvent ev) {
  InputState& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // A move that nobody has looked at yet is replaced by the newer one.
    if (ev.kind == RawEvent::kMouse && ev.message == WM_MOUSEMOVE && !s.raw.empty() &&
        s.raw.back().kind == RawEvent::kMouse && s.raw.back().message == WM_MOUSEMOVE)
      s.raw.back() = ev;
    else
      s.raw.push_back(std::move(ev));
  }
  QGetBackend();
  if (auto loop = QEventLoop::ForThread(QInputThreadId())) loop->Wake();
}

void PostLeave(InputState& s) {
  HWND w = s.leaveWnd;
  bool nc = s.leaveNonClient;
  s.leaveWnd = nullptr;
  if (QWndPtr p = QFindWnd(w)) QPostInputMessage(p.get(), nc ? 0x02A2 /* WM_NCMOUSELEAVE */ : WM_MOUSELEAVE, 0, 0, s.cursor);
}

void CALLBACK HoverTimer(HWND, UINT, UINT_PTR, DWORD) {
  InputState& s = S();
  KillTimer(nullptr, s.hoverTimer);
  s.hoverTimer = 0;
  HWND w = s.hoverWnd;
  s.hoverWnd = nullptr;
  QWndPtr p = QFindWnd(w);
  LRESULT hit = HTCLIENT;
  if (!p || QWindowAt(s.cursor, &hit) != p.get()) return;
  POINT pt = s.cursor;
  if (s.hoverNonClient) {
    QPostInputMessage(p.get(), 0x02A0 /* WM_NCMOUSEHOVER */, s.lastHit, MAKELPARAM(pt.x, pt.y), s.cursor);
  } else {
    ScreenToClient(w, &pt);
    QPostInputMessage(p.get(), WM_MOUSEHOVER, MouseKeys(), MAKELPARAM(pt.x, pt.y), s.cursor);
  }
}

void StartHover(InputState& s) {
  if (s.hoverTimer) KillTimer(nullptr, s.hoverTimer);
  s.hoverPt = s.cursor;
  s.hoverTimer = SetTimer(nullptr, 0, s.hoverTime, HoverTimer);
}

// A button pressed in a top-level window that the display shows at the point while the
// Z-order keeps another window there in front: the display's window comes to the front of
// the Z-order too (without activation; the click activates it as any click does). A disabled
// window (the owner of a modal box) stays where it is.
void FollowDisplayStacking(HWND shown, POINT pt) {
  QWndPtr w = QFindWnd(shown);
  if (!w || w->destroyed || !w->IsTopLevel() || w->messageOnly || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) ||
      !w->HitsShape(pt))
    return;
  QWnd* at = QWindowAt(pt);
  if (at && QTopLevelOf(at) == w.get()) return;
  SetWindowPos(shown, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MouseEvent(const RawEvent& ev) {
  InputState& s = S();
  POINT pt{ev.x, ev.y};
  if (s.clipOn) {
    pt.x = std::clamp<LONG>(pt.x, s.clip.left, s.clip.right - 1);
    pt.y = std::clamp<LONG>(pt.y, s.clip.top, s.clip.bottom - 1);
  }
  s.cursor = pt;
  UINT message = ev.message;
  if (UINT vk = ButtonVk(message)) SetKey(s.keys, vk, IsButtonDown(message));

  QWnd* target = nullptr;
  LRESULT hit = HTCLIENT;
  HWND capture = GetCapture();
  if (ev.shown && IsButtonDown(message) && !capture) FollowDisplayStacking(ev.shown, pt);
  if (message == WM_MOUSEWHEEL) {
    // The wheel turns the focused window (or the one under the mouse when none has focus).
    QWndPtr f = QFindWnd(GetFocus());
    target = f ? f.get() : (capture ? QFindWnd(capture).get() : QWindowAt(pt));
  } else if (QWndPtr c = QFindWnd(capture)) {
    target = c.get();
  } else {
    target = QWindowAt(pt, &hit);
  }
  if (!target) {
    // Off every window: a window waiting to hear that the mouse left hears it now.
    if (s.leaveWnd && message == WM_MOUSEMOVE) PostLeave(s);
    return;
  }
  HWND hwnd = target->hwnd;
  QWndPtr keep = QFindWnd(hwnd);
  if (!keep || keep->destroyed) return;

  if (QHasHooks(WH_MOUSE)) {
    MOUSEHOOKSTRUCT mh{pt, hwnd, static_cast<UINT>(hit), 0};
    if (QCallHooks(WH_MOUSE, HC_ACTION, message, reinterpret_cast<LPARAM>(&mh))) return;
  }

  bool nonClient = hit != HTCLIENT && !capture;
  if (message != WM_MOUSEWHEEL) {
    if (s.leaveWnd && (s.leaveWnd != hwnd || s.leaveNonClient != nonClient)) PostLeave(s);
    if (s.hoverWnd && (s.hoverWnd != hwnd || std::abs(pt.x - s.hoverPt.x) > 2 || std::abs(pt.y - s.hoverPt.y) > 2)) {
      if (s.hoverWnd == hwnd) StartHover(s);
    }
    s.lastMouseWnd = hwnd;
    s.lastHit = hit;
  }

  QWnd* top = QTopLevelOf(target);
  if (IsButtonDown(message) && !capture) {
    if (top && (top->style & WS_DISABLED)) {
      // A disabled window (the owner of a modal dialog) lets its popup come forward: the one
      // last active, which is the modal box, before any other enabled popup it owns (a
      // floating window in front would take the keys from the box).
      HWND popup = GetLastActivePopup(top->hwnd);
      if (popup == top->hwnd || !IsWindowVisible(popup) || !IsWindowEnabled(popup))
        popup = GetWindow(top->hwnd, GW_ENABLEDPOPUP);
      if (popup) SetActiveWindow(popup);
      SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTERROR, message));
      return;
    }
    if (top && GetActiveWindow() != top->hwnd) {
      LRESULT ma = SendMessage(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->hwnd), MAKELPARAM(hit, message));
      if (!IsWindow(hwnd)) return;
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) {
        if (!(top->exStyle & WS_EX_NOACTIVATE)) QActivateByClick(top);
      }
      if (!IsWindow(hwnd)) return;
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    }
  }
  // A disabled window and its children hear nothing of the mouse, moves and releases alike
  // (a menu bar behind a modal box would track its titles and take the mouse for itself).
  if (!capture && message != WM_MOUSEWHEEL && top && (top->style & WS_DISABLED)) {
    SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTERROR, message));
    return;
  }
  if (!capture && message != WM_MOUSEWHEEL && !(message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP)) {
    SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, message));
    if (!IsWindow(hwnd)) return;
  }

  if (message == WM_MOUSEWHEEL) {
    WPARAM wp = MAKEWPARAM(MouseKeys(), static_cast<SHORT>(ev.wheel));
    QPostInputMessage(target, WM_MOUSEWHEEL, wp, MAKELPARAM(pt.x, pt.y), pt, ev.time);
    return;
  }

  UINT out = message;
  if (IsButtonDown(message)) {
    // By the clicks' own times: a program that reads two slow clicks late must not take them
    // for a double click, nor two quick ones read far apart for two clicks.
    const DWORD now = ev.time;
    int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    bool dbl = !s.lastWasDbl && s.lastDownMsg == message && s.lastDownWnd == hwnd &&
               now - s.lastDownTime <= GetDoubleClickTime() && std::abs(pt.x - s.lastDownPt.x) <= dx &&
               std::abs(pt.y - s.lastDownPt.y) <= dy;
    bool wantsDbl = nonClient || (target->cls->style & CS_DBLCLKS);
    if (dbl && wantsDbl) {
      out = message + 2;  // the DBLCLK message follows the UP message in each button's trio
      s.lastWasDbl = true;
    } else {
      s.lastWasDbl = false;
    }
    s.lastDownMsg = message;
    s.lastDownWnd = hwnd;
    s.lastDownTime = now;
    s.lastDownPt = pt;
  }

  if (IsButtonDown(message) && !nonClient) {
    // Parents hear of clicks in their children, up to the first that asked not to.
    for (QWnd* w = target; (w->style & WS_CHILD) && !w->IsTopLevel() && !(w->exStyle & WS_EX_NOPARENTNOTIFY);) {
      QWnd* p = w->parent;
      POINT c = pt;
      ScreenToClient(p->hwnd, &c);
      HWND ph = p->hwnd;
      SendMessage(ph, WM_PARENTNOTIFY, MAKEWPARAM(message, 0), MAKELPARAM(c.x, c.y));
      QWndPtr again = QFindWnd(ph);
      if (!again || !IsWindow(hwnd)) return;
      w = again.get();
    }
  }
  if (nonClient) {
    out = out - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    QPostInputMessage(target, out, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y), pt, ev.time);
  } else {
    POINT c = pt;
    ScreenToClient(hwnd, &c);
    QPostInputMessage(target, out, MouseKeys(), MAKELPARAM(c.x, c.y), pt, ev.time);
  }
}

std::string Utf8ToGbk(const std::string& in) {
  iconv_t cd = iconv_open("GBK//IGNORE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out(in.size() * 2 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
      if (errno == EILSEQ || errno == EINVAL) {
        // A character GBK cannot hold is dropped, whole.
        ++src;
        --srcLeft;
        while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) ++src, --srcLeft;
        continue;
      }
      break;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

LPARAM KeyLParam(UINT vk, bool down, bool wasDown, bool alt) {
  UINT scan = vk & 0xFF;
  bool extended = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE ||
                  vk == VK_RCONTROL || vk == VK_RMENU;
  DWORD lp = 1 | (scan << 16) | (extended ? (1u << 24) : 0) | (alt ? (1u << 29) : 0) | (wasDown ? (1u << 30) : 0) |
             (down ? 0 : (1u << 31));
  return static_cast<LPARAM>(lp);
}

void KeyEvent(const RawEvent& ev) {
  InputState& s = S();
  UINT vk = ev.vk & 0xFF;
  bool wasDown = IsDown(s.keys, vk);
  SetKeyWithSides(s.keys, vk, ev.down);
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
  bool alt = IsDown(s.keys, VK_MENU);
  bool ctrl = IsDown(s.keys, VK_CONTROL);
  LPARAM lp = KeyLParam(vk, ev.down, ev.down ? wasDown : true, alt && !ctrl);
  if (ev.down && !ev.text.empty()) {
    s.typed[vk] = Utf8ToGbk(ev.text);
    if (!s.typed[vk].empty()) lp |= kTypedTextBit;
  }

  QWndPtr target = QFindWnd(GetFocus());
  bool noFocus = !target;
  if (noFocus) target = QFindWnd(GetActiveWindow());
  if (!target || target->destroyed) return;
  if (QHasHooks(WH_KEYBOARD) && QCallHooks(WH_KEYBOARD, HC_ACTION, vk, lp)) return;
  if (ev.down && QDispatchHotKey(vk, wasDown)) return;  // a hot key is not typed
  bool sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU) || noFocus;
  UINT msg = ev.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  QPostInputMessage(target.get(), msg, vk, lp, s.cursor, ev.time);
}

void TextEvent(const RawEvent& ev) {
  QWndPtr target = QFindWnd(GetFocus());
  if (!target || target->destroyed) return;
  // Double-byte characters arrive as two WM_CHAR messages, lead byte first.
  for (unsigned char c : Utf8ToGbk(ev.text)) QPostInputMessage(target.get(), WM_CHAR, c, 1, S().cursor, ev.time);
}

}  // namespace

// ---- Entry points of the backends ----

DWORD QInputTime() { return QGetTimerClock().Now(); }

void QInputMouse(int x, int y, UINT message, int wheelDelta, HWND shown, std::optional<DWORD> time) {
  RawEvent ev;
  ev.time = time.value_or(QInputTime());
  ev.kind = RawEvent::kMouse;
  ev.x = x;
  ev.y = y;
  ev.message = message;
  ev.wheel = wheelDelta;
  ev.shown = shown;
  InputState& s = S();
  if (UINT vk = ButtonVk(message)) {
    std::lock_guard<std::mutex> lock(s.mutex);
    SetKey(s.asyncKeys, vk, IsButtonDown(message));
  }
  PushRaw(std::move(ev));
}

void QInputKey(UINT vk, bool down) {
  RawEvent ev;
  ev.time = QInputTime();
  ev.kind = RawEvent::kKey;
  ev.vk = vk;
  ev.down = down;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    SetKeyWithSides(S().asyncKeys, vk & 0xFF, down);
  }
  PushRaw(std::move(ev));
}

void QInputKeyWithText(UINT vk, bool down, const char* utf8, std::optional<DWORD> time) {
  RawEvent ev;
  ev.time = time.value_or(QInputTime());
  ev.kind = RawEvent::kKey;
  ev.vk = vk;
  ev.down = down;
  if (down && utf8) ev.text = utf8;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    SetKeyWithSides(S().asyncKeys, vk & 0xFF, down);
  }
  PushRaw(std::move(ev));
}

void QInputText(const char* utf8, std::optional<DWORD> time) {
  if (!utf8 || !*utf8) return;
  RawEvent ev;
  ev.time = time.value_or(QInputTime());
  ev.kind = RawEvent::kText;
  ev.text = utf8;
  PushRaw(std::move(ev));
}

bool QTranslateRawInput(QThreadState& ts, UINT lo, UINT hi) {
  if (ts.threadId != QInputThreadId()) return false;
  InputState& s = S();
  RawEvent ev;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Where input goes is decided as it is taken, by the capture, focus and windows of that
    // moment. A look for other messages (a paint pump's) must not decide it early: a click
    // behind an Escape would be bound to the window the Escape is about to close, and lost.
    // A look for one kind of input takes the first of that kind; the rest waits its turn.
    const auto overlaps = [&](UINT first, UINT last) { return (!lo && !hi) || (lo <= last && hi >= first); };
    auto next = std::find_if(s.raw.begin(), s.raw.end(), [&](const RawEvent& e) {
      return e.kind == RawEvent::kMouse
                 ? overlaps(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK) || overlaps(WM_MOUSEFIRST, WM_MOUSELAST)
                 : overlaps(WM_KEYFIRST, WM_KEYLAST);
    });
    if (next == s.raw.end()) return false;
    ev = std::move(*next);
    s.raw.erase(next);
  }
  switch (ev.kind) {
    case RawEvent::kMouse: MouseEvent(ev); break;
    case RawEvent::kKey: KeyEvent(ev); break;
    case RawEvent::kText: TextEvent(ev); break;
  }
  return true;
}

bool QRawInputPending() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return !S().raw.empty();
}

void QInputWindowGone(QWnd* wnd) {
  InputState& s = S();
  if (s.leaveWnd == wnd->hwnd) s.leaveWnd = nullptr;
  if (s.hoverWnd == wnd->hwnd) s.hoverWnd = nullptr;
  if (s.lastDownWnd == wnd->hwnd) s.lastDownWnd = nullptr;
  if (s.lastMouseWnd == wnd->hwnd) s.lastMouseWnd = nullptr;
}

// ---- Keyboard state ----

SHORT GetKeyState(int vk) {
  BYTE k = S().keys[vk & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  std::lock_guard<std::mutex> lock(S().mutex);
  return static_cast<SHORT>((S().asyncKeys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  memcpy(state, S().keys, 256);
  return TRUE;
}

BOOL SetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  memcpy(S().keys, state, 256);
  return TRUE;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
  // Scan codes are the virtual keys themselves here.
  if (mapType == 2) {  // to a character
    if (code >= 'A' && code <= 'Z') return code;
    if (code >= '0' && code <= '9') return code;
    return 0;
  }
  return code & 0xFF;
}

// The character a key makes on a US layout, or 0.
static int KeyChar(UINT vk, bool shift, bool caps, bool ctrl, bool numLock) {
  if (ctrl) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<int>(vk - 'A' + 1);
    if (vk == VK_OEM_4) return 27;
    if (vk == VK_OEM_5) return 28;
    if (vk == VK_OEM_6) return 29;
    if (vk == VK_RETURN) return 10;
    if (vk == VK_BACK) return 127;
    return 0;
  }
  if (vk >= 'A' && vk <= 'Z') return (shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return numLock ? static_cast<int>('0' + vk - VK_NUMPAD0) : 0;
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return numLock ? '.' : 0;
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
  }
  return 0;
}

int ToAsciiEx(UINT virtualKey, UINT, const BYTE* keyState, LPWORD chars, UINT flags, HKL) {
  if (!keyState || !chars || virtualKey > 0xFF) return 0;
  auto down = [&](int vk) { return (keyState[vk] & 0x80) != 0; };
  bool menu = flags & 1;
  bool ctrl = !menu && (down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL));
  bool alt = !menu && (down(VK_MENU) || down(VK_LMENU) || down(VK_RMENU));
  if (ctrl && alt) return 0;
  bool shift = down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT);
  int ch = KeyChar(virtualKey, shift, (keyState[VK_CAPITAL] & 1) != 0, ctrl, (keyState[VK_NUMLOCK] & 1) != 0);
  if (!ch) return 0;
  chars[0] = static_cast<WORD>(ch);
  return 1;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  InputState& s = S();
  UINT vk = static_cast<UINT>(msg->wParam);
  bool ctrl = IsDown(s.keys, VK_CONTROL);
  bool alt = IsDown(s.keys, VK_MENU);
  int ch = KeyChar(vk, IsDown(s.keys, VK_SHIFT), (s.keys[VK_CAPITAL] & 1) != 0, ctrl && !alt,
                   (s.keys[VK_NUMLOCK] & 1) != 0 || true);
  // A key the backend's keyboard layout typed text for makes that text (a control character
  // made with Ctrl is the window system's own).
  std::string chars;
  if ((msg->lParam & kTypedTextBit) && !(ctrl && !alt)) chars = s.typed[vk & 0xFF];
  if (chars.empty() && ch) chars.assign(1, static_cast<char>(ch));
  if (chars.empty()) return FALSE;
  UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  QWndPtr w = QFindWnd(msg->hwnd);
  if (!w) return FALSE;
  // The characters are the very next messages the thread takes (a double-byte one lead byte
  // first).
  auto ts = QThreadFor(w->threadId);
  if (!ts) return FALSE;
  {
    std::lock_guard<std::mutex> lock(ts->mutex);
    for (auto c = chars.rbegin(); c != chars.rend(); ++c)
      ts->posted.push_front(MSG{msg->hwnd, charMsg, static_cast<WPARAM>(static_cast<unsigned char>(*c)),
                                msg->lParam & ~kTypedTextBit, msg->time, msg->pt});
  }
  ts->loop->Wake();
  return TRUE;
}

// ---- Mouse ----

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = S().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  InputState& s = S();
  if (s.clipOn) {
    x = std::clamp<int>(x, s.clip.left, s.clip.right - 1);
    y = std::clamp<int>(y, s.clip.top, s.clip.bottom - 1);
  }
  QGetBackend().WarpCursor(x, y);
  // The move reaches the windows as any other mouse move does.
  QInputMouse(x, y, WM_MOUSEMOVE);
  s.cursor = POINT{x, y};
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  InputState& s = S();
  if (!rect) {
    s.clipOn = false;
    return TRUE;
  }
  s.clipOn = true;
  s.clip = *rect;
  POINT c = s.cursor;
  if (c.x < rect->left || c.x >= rect->right || c.y < rect->top || c.y >= rect->bottom)
    SetCursorPos(std::clamp<int>(c.x, rect->left, rect->right - 1), std::clamp<int>(c.y, rect->top, rect->bottom - 1));
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  InputState& s = S();
  if (s.clipOn) {
    *rect = s.clip;
  } else {
    SIZE sz = QGetBackend().ScreenSize();
    *rect = RECT{0, 0, sz.cx, sz.cy};
  }
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }
BOOL SwapMouseButton(BOOL) { return FALSE; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t) {
  if (!t) return FALSE;
  InputState& s = S();
  if (t->dwFlags & TME_QUERY) {
    t->dwFlags = 0;
    t->hwndTrack = nullptr;
    if (s.leaveWnd) {
      t->dwFlags |= TME_LEAVE | (s.leaveNonClient ? TME_NONCLIENT : 0);
      t->hwndTrack = s.leaveWnd;
    }
    if (s.hoverWnd) {
      t->dwFlags |= TME_HOVER;
      t->hwndTrack = s.hoverWnd;
      t->dwHoverTime = s.hoverTime;
    }
    return TRUE;
  }
  bool nc = (t->dwFlags & TME_NONCLIENT) != 0;
  if (t->dwFlags & TME_CANCEL) {
    if ((t->dwFlags & TME_LEAVE) && s.leaveWnd == t->hwndTrack) s.leaveWnd = nullptr;
    if ((t->dwFlags & TME_HOVER) && s.hoverWnd == t->hwndTrack) {
      s.hoverWnd = nullptr;
      if (s.hoverTimer) KillTimer(nullptr, s.hoverTimer);
      s.hoverTimer = 0;
    }
    return TRUE;
  }
  QWndPtr w = QFindWnd(t->hwndTrack);
  if (!w) return FALSE;
  // Tracking a window the mouse is not over ends at once.
  LRESULT hit = HTCLIENT;
  bool over = QWindowAt(s.cursor, &hit) == w.get() || GetCapture() == t->hwndTrack;
  if (t->dwFlags & TME_LEAVE) {
    if (!over) {
      QPostInputMessage(w.get(), nc ? 0x02A2 : WM_MOUSELEAVE, 0, 0, s.cursor);
    } else {
      s.leaveWnd = t->hwndTrack;
      s.leaveNonClient = nc;
    }
  }
  if ((t->dwFlags & TME_HOVER) && over) {
    s.hoverWnd = t->hwndTrack;
    s.hoverNonClient = nc;
    s.hoverTime = t->dwHoverTime == HOVER_DEFAULT || t->dwHoverTime == 0 ? 400 : t->dwHoverTime;
    StartHover(s);
  }
  return TRUE;
}

BOOL DragDetect(HWND hwnd, POINT pt) {
  // Runs a short capture loop until the mouse leaves the drag rectangle or the button goes up.
  int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
  ClientToScreen(hwnd, &pt);
  SetCapture(hwnd);
  MSG msg;
  BOOL dragged = FALSE;
  while (GetCapture() == hwnd && GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) break;
    if (msg.message == WM_MOUSEMOVE) {
      POINT c = S().cursor;
      if (std::abs(c.x - pt.x) > dx || std::abs(c.y - pt.y) > dy) {
        dragged = TRUE;
        break;
      }
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    DispatchMessage(&msg);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  return dragged;
}

// ---- The cursor shape ----

HCURSOR SetCursor(HCURSOR cursor) {
  InputState& s = S();
  HCURSOR old = s.cursorShape;
  if (old != cursor) {
    s.cursorShape = cursor;
    QGetBackend().SetCursorShape(cursor);
  }
  return old;
}

HCURSOR GetCursor() { return S().cursorShape; }

int ShowCursor(BOOL show) {
  InputState& s = S();
  s.cursorCount += show ? 1 : -1;
  return s.cursorCount;
}


LRESULT QSetCursorDefault(QWnd* wnd, WPARAM wParam, LPARAM lParam) {
  if ((wnd->style & WS_CHILD) && !wnd->IsTopLevel()) {
    if (SendMessage(wnd->parent->hwnd, WM_SETCURSOR, wParam, lParam)) return TRUE;
  }
  int hit = static_cast<SHORT>(LOWORD(lParam));
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
    case HTCLIENT:
      if (wnd->cls->cursor) {
        SetCursor(wnd->cls->cursor);
        return TRUE;
      }
      return FALSE;
    case HTLEFT:
    case HTRIGHT:
      shape = IDC_SIZEWE;
      break;
    case HTTOP:
    case HTBOTTOM:
      shape = IDC_SIZENS;
      break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      shape = IDC_SIZENWSE;
      break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      shape = IDC_SIZENESW;
      break;
    case HTERROR:
      return FALSE;
    default:
      break;
  }
  SetCursor(LoadCursor(nullptr, shape));
  return TRUE;
}

// ---- Dialog keyboard navigation ----

namespace {

bool Tabbable(QWnd* w) {
  return (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// The controls of a dialog in tab order, descending into control parents.
void CollectControls(QWnd* parent, std::vector<QWnd*>& out) {
  for (QWnd* c : parent->children) {
    if (!(c->style & WS_CHILD)) continue;
    if (c->exStyle & WS_EX_CONTROLPARENT) {
      if (Tabbable(c)) CollectControls(c, out);
      continue;
    }
    out.push_back(c);
  }
}

// The position of a control in the list; a window inside a control (a combo box's edit)
// stands for the control that holds it.
int IndexInList(const std::vector<QWnd*>& list, HWND from) {
  QWndPtr keep = QFindWnd(from);
  for (QWnd* w = keep.get(); w; w = (w->style & WS_CHILD) ? w->parent : nullptr) {
    auto it = std::find(list.begin(), list.end(), w);
    if (it != list.end()) return static_cast<int>(it - list.begin());
  }
  return -1;
}

HWND NextInList(const std::vector<QWnd*>& list, HWND from, bool previous, bool (*ok)(QWnd*)) {
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  int start = IndexInList(list, from);
  for (int step = 1; step <= n; ++step) {
    int i = start < 0 ? (previous ? n - step : step - 1) : ((start + (previous ? -step : step)) % n + n) % n;
    if (ok(list[i])) return list[i]->hwnd;
  }
  return nullptr;
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  QWndPtr d = QFindWnd(dialog);
  if (!d) return nullptr;
  // The dialog's children may change on another thread: the list is read and used under the
  // screen lock (nothing here calls a window procedure).
  QScreenLock lock(QScreenMutex());
  std::vector<QWnd*> list;
  CollectControls(d.get(), list);
  return NextInList(list, control, previous, [](QWnd* w) { return Tabbable(w) && (w->style & WS_TABSTOP) != 0; });
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  QWndPtr d = QFindWnd(dialog);
  if (!d) return nullptr;
  QScreenLock lock(QScreenMutex());
  std::vector<QWnd*> list;
  CollectControls(d.get(), list);
  // The group runs from a WS_GROUP control to the next one.
  int n = static_cast<int>(list.size()), at = IndexInList(list, control);
  if (at < 0) return nullptr;
  int first = at;
  while (first > 0 && !(list[first]->style & WS_GROUP)) --first;
  int last = at + 1;
  while (last < n && !(list[last]->style & WS_GROUP)) ++last;
  std::vector<QWnd*> group(list.begin() + first, list.begin() + last);
  return NextInList(group, list[at]->hwnd, previous, [](QWnd* w) { return Tabbable(w); });
}
