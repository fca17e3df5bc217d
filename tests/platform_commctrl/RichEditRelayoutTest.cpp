// The rich edit control lays out again only from the paragraph a change touches and moves the
// lines after it: after any mix of appends, head cuts and replacements in the middle, with
// several formats and word wrap, its lines must be those a whole new layout gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct LineShape {
  LRESULT start, length;
  POINT pos;
  bool operator==(const LineShape& o) const {
    return start == o.start && length == o.length && pos.x == o.pos.x && pos.y == o.pos.y;
  }
};

std::vector<LineShape> Lines(HWND edit) {
  std::vector<LineShape> out;
  LRESULT count = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
  for (LRESULT k = 0; k < count; ++k) {
    LineShape l{};
    l.start = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(k), 0);
    l.length = SendMessage(edit, EM_LINELENGTH, static_cast<WPARAM>(l.start), 0);
    SendMessage(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&l.pos), l.start);
    out.push_back(l);
  }
  // From the top of the text: laying out anew may scroll to the caret.
  for (size_t k = out.size(); k-- > 0;) out[k].pos.y -= out.front().pos.y;
  return out;
}

std::string RandomText(std::mt19937& rng) {
  static const char* const kPieces[] = {"a", "word", "longerword", " ", "  ", "\r\n", "\n", "\t",
                                        "\xD6\xD0\xCE\xC4", "http://x.y/z ", "0123456789012345678901234567"};
  std::string t;
  int pieces = static_cast<int>(rng() % 12);
  for (int i = 0; i < pieces; ++i) t += kPieces[rng() % std::size(kPieces)];
  return t;
}

TEST(RichEditRelayoutTest, ChangedTextLaysOutAsAWholeLayoutWould) {
  LoadLibrary("Riched20.dll");
  HWND edit = CreateWindowEx(0, "RichEdit20A", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 0, 130,
                             90, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(edit);
  SendMessage(edit, EM_AUTOURLDETECT, TRUE, 0);
  std::mt19937 rng(7);
  for (int step = 0; step < 400; ++step) {
    LRESULT size = GetWindowTextLength(edit);
    int kind = static_cast<int>(rng() % 10);
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_SIZE | CFM_BOLD;
    cf.yHeight = static_cast<LONG>(140 + rng() % 4 * 80);
    cf.dwEffects = rng() % 2 ? CFE_BOLD : 0;
    std::string text = RandomText(rng);
    // The text's length in characters: the positions the selection takes.
    CHARRANGE all{0, -1};
    LRESULT chars = SendMessage(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    if (kind < 6) {  // append at the end in a format of its own
      SendMessage(edit, EM_SETSEL, chars, chars);
      SendMessage(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
      SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    } else if (kind < 8) {  // cut the head, often in the middle of a paragraph
      SendMessage(edit, EM_SETSEL, 0, chars ? static_cast<LPARAM>(rng() % static_cast<size_t>(chars + 1)) : 0);
      SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
    } else {  // replace a range anywhere, or give a range a format
      LPARAM a = chars ? static_cast<LPARAM>(rng() % static_cast<size_t>(chars + 1)) : 0;
      LPARAM b = a + static_cast<LPARAM>(rng() % 8);
      SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(a), b);
      if (kind == 8) SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
      else SendMessage(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    }
    if (size > 3000) {
      SendMessage(edit, EM_SETSEL, 0, 1500);
      SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
    }
    std::vector<LineShape> kept = Lines(edit);
    std::vector<char> whole(static_cast<size_t>(GetWindowTextLength(edit)) + 1);
    ASSERT_EQ(GetWindowText(edit, whole.data(), static_cast<int>(whole.size())), static_cast<int>(whole.size()) - 1)
        << "step " << step;
    RECT rc;
    GetClientRect(edit, &rc);
    SendMessage(edit, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));  // lays the whole text out again
    ASSERT_EQ(kept, Lines(edit)) << "step " << step;
  }
  DestroyWindow(edit);
}

}  // namespace
