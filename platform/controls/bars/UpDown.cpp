// The "msctls_updown32" class: a pair of arrow buttons that move a position within a range,
// optionally shown in a buddy window (usually an edit) beside which the control places
// itself. Every step asks the parent first (UDN_DELTAPOS, which can refuse it) and then
// reports the new position with WM_VSCROLL, or WM_HSCROLL for UDS_HORZ. Holding a button
// repeats the step, faster as the acceleration table says.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/win/TimerClock.h"

namespace {

// Steps a position from mouse presses, timer repeats and arrow keys, all of which meet in Step.
// UpDownState holds the range, position and hold time, but with UDS_SETBUDDYINT the buddy's text
// takes precedence: CurrentPos reads it back before a step or a query, and ShowInBuddy writes the
// result. For arrow keys SetBuddy puts BuddyProc in front of an edit's own procedure, and Unhook
// takes it out again. Step calls out to the parent, which may destroy the control, so code after
// it has to check the window before going on.
constexpr UINT_PTR kSpinRepeatTimer = 1;
// The wait before the first repeat, so that a short click makes one step; the WM_TIMER case then
// changes to the shorter interval.
constexpr UINT kFirstDelayMs = 500;
constexpr UINT kSpinRepeatMs = 100;
// The hook's data hangs on the buddy as window properties because BuddyProc is given just the
// buddy's handle.
const char kBuddyProp[] = "QUpDownBuddyProc";
const char kBuddyOwnerProp[] = "QUpDownOwner";

struct UpDownState {
  // The documented default range runs from 100 down to 0.
  int lower = 100, upper = 0;
  // Clamped to the range when set or stepped. A new range does not touch it.
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int pressed = 0;  // +1 the up (or right) button, -1 the down (or left) one
  DWORD pressTime = 0;
  bool hot = false;
};

using qctl::StyleOf;

// Class names compare without regard to case, as Windows treats them.
bool IsEditClass(HWND hwnd) {
  char cls[32] = {};
  GetClassName(hwnd, cls, sizeof cls);
  return lstrcmpi(cls, WC_EDIT) == 0;
}

// Writes the position as the buddy shows it: 255 in base 16 is 0xFF, and 1234567 in base 10 is
// 1,234,567 unless UDS_NOTHOUSANDS is set.
std::string FormatPos(const UpDownState* s, DWORD style) {
  char buf[40];
  if (s->base == 16) {
    snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(s->pos));
    return buf;
  }
  snprintf(buf, sizeof buf, "%d", s->pos);
  std::string digits = buf;
  if (style & UDS_NOTHOUSANDS) return digits;
  // The sign is set aside so that it does not count as a digit; -123456 would otherwise become
  // -,123,456 rather than -123,456.
  bool neg = digits[0] == '-';
  std::string body = neg ? digits.substr(1) : digits, out;
  for (size_t i = 0; i < body.size(); ++i) {
    // A comma goes in where the digits left are a multiple of 3: for 1234567 before index 1 (6
    // left) and index 4 (3 left).
    if (i && (body.size() - i) % 3 == 0) out += ',';
    out += body[i];
  }
  return neg ? "-" + out : out;
}

// The buddy's number, or false when its text is not one.
bool ParseBuddy(const UpDownState* s, int* value) {
  // Drops commas and spaces so that text written by FormatPos reads back. In base 16 strtoll
  // accepts the 0x in front by itself.
  std::string text = qctl::WindowText(s->buddy), clean;
  for (char c : text)
    if (c != ',' && c != ' ') clean += c;
  if (clean.empty()) return false;
  char* end = nullptr;
  long long v = s->base == 16 ? strtoll(clean.c_str(), &end, 16) : strtoll(clean.c_str(), &end, 10);
  // Refuses trailing text such as 12a, and numbers beyond an int: 3000000000 fits the long long
  // and is turned down instead of wrapping. value is left untouched on failure.
  if (*end || v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

void ShowInBuddy(HWND hwnd, UpDownState* s) {
  if (!(StyleOf(hwnd) & UDS_SETBUDDYINT) || !IsWindow(s->buddy)) return;
  SetWindowText(s->buddy, FormatPos(s, StyleOf(hwnd)).c_str());
}

// lower may be the larger number, as it is by default, so the limits are sorted first.
int Clamp(const UpDownState* s, int v) {
  int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
  return std::clamp(v, lo, hi);
}

// The position the control stands at: with UDS_SETBUDDYINT, what the buddy shows.
int CurrentPos(HWND hwnd, UpDownState* s, bool* error) {
  if (error) *error = false;
  if ((StyleOf(hwnd) & UDS_SETBUDDYINT) && IsWindow(s->buddy)) {
    int v;
    if (ParseBuddy(s, &v)) s->pos = Clamp(s, v);
    else if (error) *error = true;
  }
  return s->pos;
}

// One step of dir (+1 up, -1 down) by inc; false when the parent refused it.
bool Step(HWND hwnd, UpDownState* s, int dir, int inc) {
  DWORD style = StyleOf(hwnd);
  int cur = CurrentPos(hwnd, s, nullptr);
  // Up moves towards upper, whichever way the range runs. With the default 100 down to 0, an up
  // step from 50 has delta -1 and gives 49.
  int delta = (s->upper >= s->lower ? dir : -dir) * inc;
  NMUPDOWN nm{};
  nm.iPos = cur;
  nm.iDelta = delta;
  if (qctl::NotifyParentNm(hwnd, &nm.hdr, UDN_DELTAPOS)) return false;
  // The parent's handler may have destroyed the control, and s with it.
  if (!IsWindow(hwnd)) return false;
  // The parent may have changed the delta, so its value is used from here on.
  delta = nm.iDelta;
  int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
  long long next = static_cast<long long>(cur) + delta;
  // Wrapping lands on the other end and does not carry the excess: 98 + 5 on 0..100 gives 0 with
  // UDS_WRAP and 100 without.
  if (next > hi) next = (style & UDS_WRAP) ? lo : hi;
  else if (next < lo) next = (style & UDS_WRAP) ? hi : lo;
  // At an end nothing moved, so no scroll message follows, though UDN_DELTAPOS was sent.
  if (next == cur) return true;
  s->pos = static_cast<int>(next);
  ShowInBuddy(hwnd, s);
  if (HWND parent = qctl::NotifyTarget(hwnd)) {
    UINT msg = (style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // Sent after pos and the buddy are up to date, so the handler sees the new number in both. The
    // message holds the low 16 bits; wider positions need UDM_GETPOS32.
    SendMessage(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(hwnd));
  }
  return true;
}

// Tells the parent that a run of steps is over, after a button or an arrow key is let go.
void EndScroll(HWND hwnd) {
  if (HWND parent = qctl::NotifyTarget(hwnd)) {
    UINT msg = (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessage(parent, msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
  }
}

// The increment for a button held since pressTime: the last accelerator whose time has come.
int AccelInc(const UpDownState* s) {
  DWORD held = (QGetTimerClock().Now() - s->pressTime) / 1000;
  int inc = 1;
  for (const UDACCEL& a : s->accel)
    if (a.nSec <= held) inc = static_cast<int>(a.nInc);
  return inc;
}

// The two button rectangles: up then down (right then left for UDS_HORZ).
void ButtonRects(HWND hwnd, RECT* up, RECT* down) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  *up = *down = rc;
  if (StyleOf(hwnd) & UDS_HORZ) {
    // The halves share mid without overlapping, since PtInRect leaves out the right and bottom
    // edges. An odd pixel goes to the half after mid.
    int mid = (rc.left + rc.right) / 2;
    down->right = mid;
    up->left = mid;
  } else {
    int mid = (rc.top + rc.bottom) / 2;
    up->bottom = mid;
    down->top = mid;
  }
}

// The result doubles as the direction for Step and the value of pressed; 0 means neither button.
int ButtonAt(HWND hwnd, POINT p) {
  RECT up, down;
  ButtonRects(hwnd, &up, &down);
  if (PtInRect(&up, p)) return 1;
  if (PtInRect(&down, p)) return -1;
  return 0;
}

void Paint(HWND hwnd, UpDownState* s, HDC hdc) {
  RECT up, down;
  ButtonRects(hwnd, &up, &down);
  bool horz = StyleOf(hwnd) & UDS_HORZ;
  bool inactive = !IsWindowEnabled(hwnd);
  int lo = std::min(s->lower, s->upper), hi = std::max(s->lower, s->upper);
  bool wrap = StyleOf(hwnd) & UDS_WRAP;
  // A button that cannot move the position any further is drawn inactive.
  bool upEnd = !wrap && lo != hi && s->pos == (s->upper >= s->lower ? hi : lo);
  // Without UDS_WRAP and with the default 100 down to 0, the up button ends at 0 and the down
  // button at 100.
  bool downEnd = !wrap && lo != hi && s->pos == (s->upper >= s->lower ? lo : hi);
  CClassicLook::ScrollArrow(hdc, up, horz ? CClassicLook::kRight : CClassicLook::kUp, s->pressed > 0,
                            inactive || upEnd);
  CClassicLook::ScrollArrow(hdc, down, horz ? CClassicLook::kLeft : CClassicLook::kDown, s->pressed < 0,
                            inactive || downEnd);
}

// Arrow keys typed in the buddy move the position (UDS_ARROWKEYS).
LRESULT CALLBACK BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read before WM_NCDESTROY removes the properties, because the last line still has to pass that
  // message on.
  auto old = reinterpret_cast<WNDPROC>(GetProp(buddy, kBuddyProp));
  HWND updown = static_cast<HWND>(GetProp(buddy, kBuddyOwnerProp));
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown)) {
    if (auto* s = qctl::State<UpDownState>(updown)) {
      // Bit 30 is set while a key repeats. Just the first press starts the clock, so a held key
      // speeds up as a held button does.
      if (!(lParam & 0x40000000)) s->pressTime = QGetTimerClock().Now();
      Step(updown, s, wParam == VK_UP ? 1 : -1, AccelInc(s));
      // The key is not passed on, or the edit would move its caret as well.
      return 0;
    }
  }
  if (message == WM_KEYUP && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown)) EndScroll(updown);
  if (message == WM_NCDESTROY) {
    RemoveProp(buddy, kBuddyProp);
    RemoveProp(buddy, kBuddyOwnerProp);
    // The procedure is put back just when BuddyProc is still the outermost one; otherwise a later
    // subclass would be cut off.
    if (old && reinterpret_cast<WNDPROC>(GetWindowLongPtr(buddy, GWLP_WNDPROC)) == BuddyProc)
      SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  return old ? CallWindowProc(old, buddy, message, wParam, lParam) : DefWindowProc(buddy, message, wParam, lParam);
}

void Unhook(UpDownState* s) {
  if (!IsWindow(s->buddy) || !GetProp(s->buddy, kBuddyProp)) return;
  // Without its owner BuddyProc finds no control to step. The old procedure's property stays while
  // BuddyProc can still be called, as it needs it to pass messages on.
  RemoveProp(s->buddy, kBuddyOwnerProp);
  // Someone who subclassed the buddy after us keeps calling BuddyProc, which then only
  // passes messages on; otherwise the buddy gets its own procedure back.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(s->buddy, GWLP_WNDPROC)) == BuddyProc) {
    auto old = reinterpret_cast<WNDPROC>(RemoveProp(s->buddy, kBuddyProp));
    SetWindowLongPtr(s->buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
}

// Places the control at the buddy's left or right edge and narrows the buddy to make room.
void Align(HWND hwnd, UpDownState* s) {
  DWORD style = StyleOf(hwnd);
  if (!(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || !IsWindow(s->buddy)) return;
  HWND parent = GetParent(hwnd);
  RECT b, me;
  GetWindowRect(s->buddy, &b);
  GetWindowRect(hwnd, &me);
  // Just the buddy's rectangle is converted, as only the width of the control's own is used.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
  int w = me.right - me.left;
  if (w <= 0) w = GetSystemMetrics(SM_CXVSCROLL);
  // The control covers the buddy's border on its side, as the buddy's frame is 2 pixels.
  int overlap = (GetWindowLong(s->buddy, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 2 : 0;
  // The pair keeps the buddy's former outer edges. A buddy from 10 to 110 with a sunken edge and a
  // control 17 wide gives bw = 100 - 17 + 2 = 85; right-aligned, the control starts at 10 + 85 - 2
  // = 93 and ends at 110.
  int bw = std::max(0, static_cast<int>(b.right - b.left) - w + overlap);
  int x;
  if (style & UDS_ALIGNRIGHT) {
    x = b.left + bw - overlap;
    SetWindowPos(s->buddy, nullptr, b.left, b.top, bw, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    x = b.left;
    SetWindowPos(s->buddy, nullptr, b.left + w - overlap, b.top, bw, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowPos(hwnd, nullptr, x, b.top, w, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Releases the old buddy before taking the new one and returns the old. Anything that is not a
// window leaves the control without a buddy.
HWND SetBuddy(HWND hwnd, UpDownState* s, HWND buddy) {
  HWND old = s->buddy;
  Unhook(s);
  s->buddy = IsWindow(buddy) ? buddy : nullptr;
  if (!s->buddy) return old;
  // Other classes are aligned and given the text but not hooked.
  if ((StyleOf(hwnd) & UDS_ARROWKEYS) && IsEditClass(s->buddy)) {
    LONG_PTR prev = SetWindowLongPtr(s->buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc));
    SetProp(s->buddy, kBuddyProp, reinterpret_cast<HANDLE>(prev));
    SetProp(s->buddy, kBuddyOwnerProp, hwnd);
  }
  Align(hwnd, s);
  ShowInBuddy(hwnd, s);
  return old;
}

// Makes the first step at once, by 1 whatever the acceleration table says, then waits for the
// timer.
void Press(HWND hwnd, UpDownState* s, int which) {
  s->pressed = which;
  s->pressTime = QGetTimerClock().Now();
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
  Step(hwnd, s, which, 1);
  // Step may have led the parent to destroy the window, so s is not used after it.
  if (IsWindow(hwnd)) SetTimer(hwnd, kSpinRepeatTimer, kFirstDelayMs, nullptr);
}

void Release(HWND hwnd, UpDownState* s) {
  if (!s->pressed) return;
  // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise be taken for a loss of
  // capture to another window.
  s->pressed = 0;
  KillTimer(hwnd, kSpinRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, FALSE);
  EndScroll(hwnd);
}

LRESULT UpDownProc(HWND hwnd, UpDownState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The previous window in Z order is normally the sibling created just before, so the buddy
      // has to be created first.
      if (StyleOf(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, s, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_DESTROY:
      // Has to happen while s still exists, or the buddy would keep pointing at a control that is
      // gone.
      Unhook(s);
      KillTimer(hwnd, kSpinRepeatTimer);
      return 0;
    case WM_ERASEBKGND:
      // The two buttons fill the client area, so erasing first would just flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      qctl::PaintMessage(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, s, hdc); });
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      // A click gives the focus to the buddy, where the user is typing the number.
      if (IsWindow(s->buddy) && GetFocus() != s->buddy) SetFocus(s->buddy);
      int which = ButtonAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (which) Press(hwnd, s, which);
      return 0;
    }
    case WM_LBUTTONUP:
      Release(hwnd, s);
      return 0;
    case WM_CAPTURECHANGED:
      if (s->pressed && reinterpret_cast<HWND>(lParam) != hwnd) {
        s->pressed = 0;
        KillTimer(hwnd, kSpinRepeatTimer);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kSpinRepeatTimer && s->pressed) {
        // The same timer id replaces the running timer, which changes the first delay to the
        // repeat interval.
        SetTimer(hwnd, kSpinRepeatTimer, kSpinRepeatMs, nullptr);
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        // Only while the mouse stays on the pressed button.
        if (ButtonAt(hwnd, p) == s->pressed) Step(hwnd, s, s->pressed, AccelInc(s));
      }
      return 0;
    case WM_KEYDOWN:
      if ((StyleOf(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
        if (!(lParam & 0x40000000)) s->pressTime = QGetTimerClock().Now();
        Step(hwnd, s, wParam == VK_UP ? 1 : -1, AccelInc(s));
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_KEYUP:
      if ((StyleOf(hwnd) & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) EndScroll(hwnd);
      return 0;
    case UDM_SETRANGE:
      // Here upper comes first, in the low word; UDM_SETRANGE32 takes lower first, in wParam.
      // Mixing them up reverses the buttons.
      s->upper = static_cast<short>(LOWORD(lParam));
      s->lower = static_cast<short>(HIWORD(lParam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETRANGE32:
      s->lower = static_cast<int>(wParam);
      s->upper = static_cast<int>(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->lower;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      // Read before the change, so the answer is the old position including what the user typed.
      // No scroll message is sent for a position set this way.
      int old = CurrentPos(hwnd, s, nullptr);
      int v = message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
      s->pos = Clamp(s, v);
      ShowInBuddy(hwnd, s);
      InvalidateRect(hwnd, nullptr, FALSE);
      return message == UDM_SETPOS ? static_cast<LRESULT>(static_cast<short>(old)) : old;
    }
    case UDM_GETPOS: {
      bool error;
      int p = CurrentPos(hwnd, s, &error);
      // The high word is 1 when the buddy's text is no number; the low word is then the last good
      // position.
      return MAKELONG(static_cast<WORD>(p), error ? 1 : 0);
    }
    case UDM_GETPOS32: {
      bool error;
      int p = CurrentPos(hwnd, s, &error);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
      return p;
    }
    case UDM_SETBUDDY:
      return reinterpret_cast<LRESULT>(SetBuddy(hwnd, s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETACCEL: {
      auto* a = reinterpret_cast<const UDACCEL*>(lParam);
      if (!a || wParam == 0) return FALSE;
      // Copies the table, so the caller keeps its own array.
      s->accel.assign(a, a + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* a = reinterpret_cast<UDACCEL*>(lParam);
      size_t n = std::min(static_cast<size_t>(wParam), s->accel.size());
      if (a) std::copy_n(s->accel.begin(), n, a);
      // Without a buffer the answer is the size of the table, so a caller can ask first and then
      // allocate.
      return static_cast<LRESULT>(a ? n : s->accel.size());
    }
    case UDM_SETBASE: {
      // 0 means the base was refused; otherwise the old base is returned and the buddy is
      // rewritten in the new one.
      if (wParam != 10 && wParam != 16) return 0;
      int old = s->base;
      s->base = static_cast<int>(wParam);
      ShowInBuddy(hwnd, s);
      return old;
    }
    case UDM_GETBASE:
      return s->base;
    case CCM_SETUNICODEFORMAT:
    case CCM_GETUNICODEFORMAT:
      return FALSE;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

[[maybe_unused]] const ATOM registeredUpDown = qctl::RegisterControlClass(UPDOWN_CLASS, qctl::StateProc<UpDownState, UpDownProc>, 0, IDC_ARROW);

}  // namespace

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst, HWND buddy,
                         int upper, int lower, int pos) {
  HWND hwnd = CreateWindowEx(0, UPDOWN_CLASS, nullptr, style, x, y, cx, cy, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
  if (!hwnd) return nullptr;
  // The range must come before the position: with the default limits of 100 and 0, a pos of 500
  // would be cut to 100. The limits and pos travel as signed 16-bit values here, so wider ones
  // have to be set with UDM_SETRANGE32 and UDM_SETPOS32.
  SendMessage(hwnd, UDM_SETRANGE, 0, MAKELONG(static_cast<WORD>(upper), static_cast<WORD>(lower)));
  if (buddy) SendMessage(hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  // Comes last so that the buddy, which showed the initial 0 when attached, ends up with pos.
  SendMessage(hwnd, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(pos), 0));
  return hwnd;
}
