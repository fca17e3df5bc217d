/*
 * Answers selection and line queries and computes scroll offsets, from arguments alone and without
 * touching a window.
 */
#include "platform/controls/EditCommon.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/ControlUtil.h"

namespace qctl {

LRESULT AnswerGetSel(DWORD from, DWORD to, WPARAM wParam, LPARAM lParam) {
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
  return MAKELONG(std::min<DWORD>(from, 0xFFFF), std::min<DWORD>(to, 0xFFFF));
}

LRESULT CopyLineOut(const std::string& line, LPSTR buffer) {
  WORD size;
  // The size must be read before the text overwrites it.
  memcpy(&size, buffer, sizeof size);
  size_t n = CharStart(line, std::min<size_t>(line.size(), size));
  memcpy(buffer, line.data(), n);
  return static_cast<LRESULT>(n);
}

int OffsetShowing(int x, int left, int right, int offset) {
  int width = right - left;
  // With edges 0 and 100 and offset 50, x = -10 gives 15 and x = 100 gives 76.
  if (x < left) return std::max(0, offset - (left - x) - width / 4);
  if (x >= right) return offset + x - right + 1 + width / 4;
  return offset;
}

}  // namespace qctl
