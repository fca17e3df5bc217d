// A stand-in of the outside trading library, for the trading bar's tests only (it is built
// into a folder of its own, where the program never looks): its container window keeps the
// kinds and counts of the "DRUMVEX" records it is sent and asks its bar for securities as the
// library does, by sending a record to its parent.
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

struct KeptRecord {
  INT32 kind;
  INT32 count;
};
std::vector<KeptRecord> g_kept;
HWND g_hContainer = nullptr;

UINT DrumvexMessage() {
  static const UINT nMessage = ::RegisterWindowMessage("DRUMVEX");
  return nMessage;
}

LRESULT CALLBACK ContainerProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == DrumvexMessage() && lParam && wParam >= 8) {
    KeptRecord r{};
    std::memcpy(&r.kind, reinterpret_cast<const BYTE*>(lParam), 4);
    std::memcpy(&r.count, reinterpret_cast<const BYTE*>(lParam) + 4, 4);
    g_kept.push_back(r);
    return 0;
  }
  if (message == WM_DESTROY && hWnd == g_hContainer) g_hContainer = nullptr;
  return ::DefWindowProc(hWnd, message, wParam, lParam);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HWND DLLBazmot(HWND hParent) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ContainerProc;
  wc.lpszClassName = "StandInBazmotContainer";
  ::RegisterClass(&wc);
  g_hContainer = ::CreateWindowEx(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hParent, nullptr,
                                  nullptr, nullptr);
  return g_hContainer;
}

__attribute__((visibility("default"))) int Login(void*) { return 1; }

// The securities of list A (8-byte keys), as the library asks its bar for them.
__attribute__((visibility("default"))) LRESULT StandInBazmotAskListA(const void* pKeys, INT32 nCount) {
  if (!g_hContainer || nCount < 0) return -1;
  std::vector<BYTE> record(8 + size_t(nCount) * 8);
  const INT32 kind = 2;
  std::memcpy(&record[0], &kind, 4);
  std::memcpy(&record[4], &nCount, 4);
  if (nCount) std::memcpy(&record[8], pKeys, size_t(nCount) * 8);
  return ::SendMessage(::GetParent(g_hContainer), DrumvexMessage(), WPARAM(record.size()),
                       reinterpret_cast<LPARAM>(record.data()));
}

__attribute__((visibility("default"))) int StandInBazmotKeptCount() { return int(g_kept.size()); }
__attribute__((visibility("default"))) INT32 StandInBazmotKeptKind(int i) { return g_kept[size_t(i)].kind; }
__attribute__((visibility("default"))) INT32 StandInBazmotKeptRecords(int i) { return g_kept[size_t(i)].count; }

}  // extern "C"
