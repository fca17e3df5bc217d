#include "core/connections/DataWindowRegistry.h"

#include <vector>

#include "core/base/RegisteredMessages.h"

namespace {
// The window object and, when it had one at registration, its handle: a window object deleted
// without unregistering is then never touched again.
struct Entry {
  CWnd* pWnd;
  HWND hWnd;
};
std::vector<Entry>& Registry() {
  static std::vector<Entry> windows;
  return windows;
}
}  // namespace

void RegisterDataWindow(CWnd* pWnd) {
  if (pWnd) Registry().push_back({pWnd, pWnd->GetSafeHwnd()});
}

int UnregisterDataWindow(CWnd* pWnd) {
  if (!pWnd) return 0;
  auto& r = Registry();
  int nRemoved = 0;
  for (size_t i = r.size(); i-- > 0;)
    if (r[i].pWnd == pWnd) {
      r.erase(r.begin() + static_cast<std::ptrdiff_t>(i));
      ++nRemoved;
    }
  return nRemoved;
}

void BroadcastToDataWindows(WPARAM wParam, CommNotify* pNotify) {
  const UINT nMessage = g_nMsgCommData;
  auto& r = Registry();
  for (size_t i = r.size(); i-- > 0;) {
    // A receiver may have removed entries, this one included: stay inside the list.
    if (i >= r.size()) {
      if (r.empty()) return;
      i = r.size() - 1;
    }
    HWND hWnd = r[i].hWnd ? r[i].hWnd : r[i].pWnd->GetSafeHwnd();
    if (hWnd && ::IsWindow(hWnd)) ::SendMessage(hWnd, nMessage, wParam, reinterpret_cast<LPARAM>(pNotify));
  }
}

int GetDataWindowCount() { return static_cast<int>(Registry().size()); }
