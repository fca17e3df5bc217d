#include "controls/dialogs/TimedMessageBox.h"

#include <map>

#include "platform/win/TimerClock.h"

namespace {

// One running box, on the caller's stack for the time of its call.
struct TimedBox {
  HWND hOwner = nullptr;
  HWND hBox = nullptr;     // found on the first tick that sees it
  HWND hStatic = nullptr;  // the box's text
  CString strBaseText;
  CString strFormat;
  CString strCaption;
  CString strCurrentText;
  UINT nType = 0;
  DWORD dwTimeout = 0;  // the given timeout less one millisecond
  DWORD dwStart = 0;
  UINT_PTR nTimer = 0;
  BOOL bRunning = FALSE;
  BOOL bTimedOut = FALSE;
  UINT nCommandId = 0;
};

// The timer procedure finds its box through the timer id; boxes may nest, and the map is
// shared by every thread that shows one.
struct TimedBoxMap {
  TimedBoxMap() { InitializeCriticalSection(&lock); }
  ~TimedBoxMap() { DeleteCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  std::map<UINT_PTR, TimedBox*> boxes;
};

TimedBoxMap& Boxes() {
  static TimedBoxMap map;
  return map;
}

// The tick count that timers run on.
DWORD TickNow() { return QGetTimerClock().Now(); }

CString CountdownText(const TimedBox& box, DWORD dwSeconds) {
  if (box.strFormat.IsEmpty()) return box.strBaseText;
  CString strCount;
  strCount.Format(box.strFormat, static_cast<int>(dwSeconds));
  return box.strBaseText + strCount;
}

bool DescendsFrom(HWND hWnd, HWND hOwner) {
  if (!hOwner) return true;
  for (HWND h = hWnd; h; h = ::GetWindow(h, GW_OWNER))
    if (h == hOwner) return true;
  return false;
}

BOOL CALLBACK FindBoxWindow(HWND hWnd, LPARAM lParam) {
  auto* box = reinterpret_cast<TimedBox*>(lParam);
  if (!::IsWindowVisible(hWnd) || hWnd == box->hOwner || !DescendsFrom(hWnd, box->hOwner)) return TRUE;
  char caption[256] = "";
  ::GetWindowText(hWnd, caption, sizeof caption);
  if (box->strCaption.CompareNoCase(caption) != 0) return TRUE;
  box->hBox = hWnd;
  return FALSE;
}

HWND FindTextStatic(HWND hBox, const CString& strText) {
  for (HWND child = ::GetWindow(hBox, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = "";
    ::GetClassName(child, cls, sizeof cls);
    if (strcasecmp(cls, "STATIC") != 0 || ::GetDlgCtrlID(child) <= 9) continue;
    CString strChild;
    int len = ::GetWindowTextLength(child);
    ::GetWindowText(child, strChild.GetBuffer(len + 1), len + 1);
    strChild.ReleaseBuffer();
    if (strChild == strText) return child;
  }
  return nullptr;
}

void Tick(TimedBox& box, DWORD dwNow) {
  if (!box.bRunning || box.bTimedOut) return;
  if (!box.hBox || !::IsWindow(box.hBox)) {
    box.hBox = nullptr;
    ::EnumWindows(FindBoxWindow, reinterpret_cast<LPARAM>(&box));
    if (!box.hBox) return;
    box.hStatic = FindTextStatic(box.hBox, box.strCurrentText);
  }
  // A box whose text cannot be found is left alone: it keeps its text and is not pressed.
  if (!box.hStatic) return;
  DWORD dwElapsed = dwNow - box.dwStart;
  if (dwElapsed < box.dwTimeout) {
    box.strCurrentText = CountdownText(box, (box.dwTimeout - dwElapsed + 100) / 1000);
    ::SetWindowText(box.hStatic, box.strCurrentText);
  } else {
    // The box ends with the command whether or not it has that button (a box with only
    // OK still ends with IDYES when that is the command): a click would be ignored there.
    box.bTimedOut = TRUE;
    ::EndDialog(box.hBox, static_cast<INT_PTR>(box.nCommandId));
  }
}

void CALLBACK TimedBoxTimerProc(HWND, UINT, UINT_PTR nTimer, DWORD dwTime) {
  TimedBox* box = nullptr;
  TimedBoxMap& map = Boxes();
  EnterCriticalSection(&map.lock);
  auto it = map.boxes.find(nTimer);
  if (it != map.boxes.end()) box = it->second;
  LeaveCriticalSection(&map.lock);
  if (box) Tick(*box, dwTime);
}

}  // namespace

int ShowTimedMessageBox(UINT nType, LPCSTR lpszText, LPCSTR lpszCaption, UINT nTimeoutMs, int nCommandId,
                        LPCSTR lpszCountdownFormat, CWnd* pOwner, BOOL* pAnswered) {
  TimedBox box;
  if (!pOwner) pOwner = AfxGetMainWnd();
  box.hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  DWORD dwTimeoutMs = nTimeoutMs;
  box.strBaseText = lpszText ? lpszText : "";
  box.strFormat = lpszCountdownFormat ? lpszCountdownFormat : "";
  box.strCaption = lpszCaption ? lpszCaption : "";
  box.nType = nType;
  box.dwTimeout = dwTimeoutMs - 1;
  box.nCommandId = static_cast<UINT>(nCommandId);

  TimedBoxMap& map = Boxes();
  EnterCriticalSection(&map.lock);
  box.nTimer = ::SetTimer(nullptr, 0, 1000, TimedBoxTimerProc);
  if (box.nTimer) map.boxes[box.nTimer] = &box;
  box.bRunning = TRUE;
  box.dwStart = TickNow();
  box.strCurrentText = CountdownText(box, dwTimeoutMs / 1000);
  LeaveCriticalSection(&map.lock);

  int nResult = ::MessageBox(box.hOwner, box.strCurrentText, lpszCaption, nType);

  box.bRunning = FALSE;
  EnterCriticalSection(&map.lock);
  if (box.nTimer) {
    ::KillTimer(nullptr, box.nTimer);
    map.boxes.erase(box.nTimer);
  }
  LeaveCriticalSection(&map.lock);
  if (pAnswered) *pAnswered = !box.bTimedOut;
  return nResult;
}
