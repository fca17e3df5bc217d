// RTF as the rich edit control reads it: the input is a document, read, written and read
// again; what the second reading gives must read back the same once more, and the control
// takes the document as its window text and lays it out.
#include <cstdint>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/controls/edits/RichText.h"
#include "platform/platform.h"

namespace {

bool Same(const qctl::RichText& a, const qctl::RichText& b) {
  if (a.runs.size() != b.runs.size() || a.paragraphs != b.paragraphs) return false;
  for (size_t i = 0; i < a.runs.size(); ++i)
    if (!(a.runs[i].format == b.runs[i].format) || a.runs[i].text != b.runs[i].text) return false;
  return true;
}

HWND Control() {
  static HWND hwnd = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_POPUP | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0,
                                    300, 200, nullptr, nullptr, nullptr, nullptr);
  return hwnd;
}

}  // namespace

QUELBO_FUZZ_TARGET(rtf)(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const qctl::RichFormat base;
  const qctl::RichText first = qctl::ReadRtf(input, base);
  const qctl::RichText second = qctl::ReadRtf(qctl::WriteRtf(first), base);
  const qctl::RichText third = qctl::ReadRtf(qctl::WriteRtf(second), base);
  if (!Same(second, third)) __builtin_trap();
  // The control reads what starts as a document and plain text otherwise.
  SetWindowText(Control(), ("{\\rtf1 " + input).c_str());
  SetWindowText(Control(), input.c_str());
  return 0;
}
