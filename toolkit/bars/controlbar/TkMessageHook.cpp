#include "toolkit/bars/controlbar/TkMessageHook.h"

#include <algorithm>
#include <unordered_map>

#include "platform/afx/app/AfxState.h"

namespace {

using HookedWindowMap = std::unordered_map<HWND, CTkHookedWindow*>;

// Every subclassed window's record. Kept for the whole process on purpose: windows that are
// destroyed during exit still reach HookWindowProc after static objects have gone.
HookedWindowMap& HookedWindows() {
  static HookedWindowMap* map = new HookedWindowMap;
  return *map;
}

CTkHookedWindow* FindRecord(HWND hWnd) {
  HookedWindowMap& map = HookedWindows();
  auto it = map.find(hWnd);
  return it == map.end() ? nullptr : it->second;
}

bool InAnyChain(const CTkMessageHook* hook) {
  for (const auto& entry : HookedWindows())
    if (entry.second->Contains(hook)) return true;
  return false;
}

// A self-deleting sink goes with the last window that it leaves: deleting it while another
// window's chain still holds it would leave that chain pointing at nothing.
void DeleteIfLeftAll(CTkMessageHook* hook) {
  if (hook->IsSelfDeleting() && !InAnyChain(hook)) delete hook;
}

// Dispatch through one window's chain; a message not consumed reaches the previous procedure.
LRESULT DispatchHooked(CTkHookedWindow* record, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A sink may detach sinks, attach others or destroy the window from inside its handler: the
  // walk follows a copy of the chain and skips sinks that have left it meanwhile.
  const std::vector<CTkMessageHook*> chain = record->m_chain;
  for (CTkMessageHook* hook : chain) {
    record = FindRecord(hWnd);
    if (!record) return 0;  // the window went away inside a handler
    if (!record->Contains(hook)) continue;
    if (message == WM_NCDESTROY) {
      hook->OnHookedNcDestroy();
      continue;
    }
    LRESULT lResult = 0;
    if (hook->OnHookedMessage(lResult, hWnd, message, wParam, lParam)) return lResult;
  }
  record = FindRecord(hWnd);
  if (!record) return 0;
  WNDPROC prev = record->m_pfnPrevProc;
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
    HookedWindows().erase(hWnd);
    const std::vector<CTkMessageHook*> leaving = std::move(record->m_chain);
    delete record;
    for (CTkMessageHook* hook : leaving) DeleteIfLeftAll(hook);
  }
  return ::CallWindowProc(prev, hWnd, message, wParam, lParam);
}

LRESULT CALLBACK HookWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  AFX_THREAD_STATE* state = AfxGetThreadState();
  const MSG saved = state->m_lastSentMsg;
  state->m_lastSentMsg.hwnd = hWnd;
  state->m_lastSentMsg.message = message;
  state->m_lastSentMsg.wParam = wParam;
  state->m_lastSentMsg.lParam = lParam;
  LRESULT lResult = 0;
  if (CTkHookedWindow* record = FindRecord(hWnd)) lResult = DispatchHooked(record, hWnd, message, wParam, lParam);
  state->m_lastSentMsg = saved;
  return lResult;
}

LRESULT CallPrevious(UINT message, WPARAM wParam, LPARAM lParam) {
  const MSG& cur = AfxGetThreadState()->m_lastSentMsg;
  CTkHookedWindow* record = FindRecord(cur.hwnd);
  if (!record || !record->m_pfnPrevProc) return 0;
  return ::CallWindowProc(record->m_pfnPrevProc, cur.hwnd, message, wParam, lParam);
}

}  // namespace

// ---- CTkHookedWindow ----

CTkHookedWindow::CTkHookedWindow(HWND hWnd) : m_hWnd(hWnd) {
  m_pfnPrevProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HookWindowProc)));
}

bool CTkHookedWindow::Contains(const CTkMessageHook* pHook) const {
  return std::find(m_chain.begin(), m_chain.end(), pHook) != m_chain.end();
}

// ---- CTkMessageHook ----

LRESULT CTkMessageHook::CallPreviousProc(WPARAM wParam, LPARAM lParam) {
  return CallPrevious(AfxGetThreadState()->m_lastSentMsg.message, wParam, lParam);
}

LRESULT CTkMessageHook::CallPreviousProcMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallPrevious(message, wParam, lParam);
}

LRESULT CTkMessageHook::CallPreviousProcCurrent() {
  const MSG& cur = AfxGetThreadState()->m_lastSentMsg;
  return CallPrevious(cur.message, cur.wParam, cur.lParam);
}

bool CTkMessageHook::OnHookedMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam) {
  if (!m_bTypedDispatch) return false;
  switch (message) {
    case WM_COMMAND:
      return OnHookedCommand(lResult, hWnd, HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY:
      return OnHookedNotify(lResult, hWnd, wParam, lParam);
    case WM_PAINT:
      return OnHookedPaint(lResult, hWnd, wParam);
    case WM_ERASEBKGND:
      return OnHookedEraseBackground(lResult, hWnd, reinterpret_cast<HDC>(wParam));
    case WM_PRINTCLIENT:
      return OnHookedPrintClient(lResult, hWnd, reinterpret_cast<HDC>(wParam));
    case WM_NCPAINT:
      return OnHookedNcPaint(lResult, hWnd, reinterpret_cast<HRGN>(wParam));
    default:
      return false;
  }
}

bool CTkMessageHook::OnHookedCommand(LRESULT&, HWND, UINT, UINT, HWND) { return false; }
bool CTkMessageHook::OnHookedNotify(LRESULT&, HWND, WPARAM, LPARAM) { return false; }
bool CTkMessageHook::OnHookedPaint(LRESULT&, HWND, WPARAM) { return false; }
bool CTkMessageHook::OnHookedEraseBackground(LRESULT&, HWND, HDC) { return false; }
bool CTkMessageHook::OnHookedPrintClient(LRESULT&, HWND, HDC) { return false; }
bool CTkMessageHook::OnHookedNcPaint(LRESULT&, HWND, HRGN) { return false; }

bool CTkMessageHook::DetachFrom(HWND hWnd) {
  CTkHookedWindow* record = FindRecord(hWnd);
  if (!record || !record->Contains(this)) return false;
  OnHookDetached(hWnd);
  // The handler may have changed the chain: look the record and the sink up again.
  if ((record = FindRecord(hWnd)) != nullptr) {
    auto it = std::find(record->m_chain.begin(), record->m_chain.end(), this);
    if (it != record->m_chain.end()) record->m_chain.erase(it);
  }
  // The window stays subclassed until it is destroyed, even with an empty chain.
  return true;
}

bool CTkMessageHook::HookWindow(HWND hWnd, bool bRemove, bool bAtFront) {
  if (!hWnd) return false;
  if (bRemove) {
    if (DetachFrom(hWnd)) DeleteIfLeftAll(this);
    return true;
  }
  if (!::IsWindow(hWnd)) return false;
  CTkHookedWindow* record = FindRecord(hWnd);
  if (!record) {
    record = new CTkHookedWindow(hWnd);
    HookedWindows()[hWnd] = record;
  }
  if (record->Contains(this)) return true;
  if (bAtFront)
    record->m_chain.insert(record->m_chain.begin(), this);
  else
    record->m_chain.push_back(this);
  OnHookAttached(hWnd);
  return true;
}

void CTkMessageHook::UnhookAllWindows() {
  std::vector<HWND> windows;
  GetHookedWindows(windows);
  bool left = false;
  for (HWND hWnd : windows) left |= DetachFrom(hWnd);
  if (left) DeleteIfLeftAll(this);
}

bool CTkMessageHook::IsHookedOn(HWND hWnd) const {
  const CTkHookedWindow* record = FindRecord(hWnd);
  return record && record->Contains(this);
}

void CTkMessageHook::GetHookedWindows(std::vector<HWND>& windows) const {
  windows.clear();
  for (const auto& [hWnd, record] : HookedWindows())
    if (record->Contains(this)) windows.push_back(hWnd);
}
