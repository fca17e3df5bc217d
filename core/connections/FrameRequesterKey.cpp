/*
 * Maps each frame's address to a number and scans the map for the way back; 0 stands for no frame.
 */
#include "core/connections/FrameRequesterKey.h"

#include <map>

namespace {
std::map<CWnd*, INT32>& Keys() {
  static std::map<CWnd*, INT32> keys;
  return keys;
}
INT32 s_lNextKey = 1;
}  // namespace

INT32 GetFrameRequesterKey(CWnd* pFrame) {
  if (!pFrame) return 0;
  auto [it, added] = Keys().try_emplace(pFrame, s_lNextKey);
  // A known frame keeps its key; only a new one uses up a number.
  if (added) ++s_lNextKey;
  return it->second;
}

CWnd* FindFrameOfRequesterKey(INT32 lKey) {
  for (const auto& [pFrame, lFrameKey] : Keys())
    if (lFrameKey == lKey) return pFrame;
  return nullptr;
}

void ForgetFrameRequesterKey(CWnd* pFrame) { Keys().erase(pFrame); }
