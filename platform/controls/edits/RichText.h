// Rich text as the rich edit control keeps it (runs of GBK text, each in one character format)
// and its RTF form: the reader takes the part of RTF that texts written by a rich edit control
// or a word processor use for characters (fonts, sizes, colours, bold, italic, underline,
// strike-out, raised and lowered text, links, paragraphs and their alignment, tabs, GBK through
// "\'hh" escapes and "\uN"). Of what it does not show it keeps the text: a table's row is a
// paragraph of its cells' texts with a tab between two cells, a picture a blank; indents and tab
// stops are passed over. The writer gives RTF that the reader reads back to the same runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/edits/RichEditDefs.h"

namespace qctl {

// One character format; the rich edit control shares them through a table and compares them
// whole.
struct RichFormat {
  DWORD effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
  LONG height = 180;  // twips
  LONG offset = 0;    // twips, up when positive
  COLORREF color = 0;
  COLORREF back = 0;
  WORD weight = FW_NORMAL;
  BYTE charset = GB2312_CHARSET;
  BYTE pitch = 0;
  std::string face = "\xCB\xCE\xCC\xE5";  // 宋体
  bool operator==(const RichFormat& o) const {
    return effects == o.effects && height == o.height && offset == o.offset && color == o.color && back == o.back &&
           weight == o.weight && charset == o.charset && pitch == o.pitch && face == o.face;
  }
};

// Text in one format: GBK bytes, a paragraph ending in "\r", a tab as "\t".
struct RichRun {
  RichFormat format;
  std::string text;
};

// A text: its runs and the alignment of each paragraph (PFA_LEFT, PFA_RIGHT or PFA_CENTER;
// one more than the runs' paragraph breaks).
struct RichText {
  std::vector<RichRun> runs;
  std::vector<WORD> paragraphs{PFA_LEFT};
};

// True when the text starts as an RTF document does ("{\rtf").
bool IsRtf(std::string_view text);

// The text of an RTF document. Characters take `base`'s face, size and character set until
// the document says otherwise, and no effects. Whatever the input (unbalanced braces, cut
// escapes, unknown words, huge numbers), the answer is the text that could be read: the
// reader never fails. Adjacent runs have different formats.
RichText ReadRtf(std::string_view rtf, const RichFormat& base);

// An RTF document of the text, in code page 936, ending "}\r\n".
std::string WriteRtf(const RichText& text);

}  // namespace qctl
