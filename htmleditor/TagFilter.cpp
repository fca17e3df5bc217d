#include "htmleditor/TagFilter.h"

#include <cctype>
#include <cstring>

namespace {

const char* const kTagLists[] = {
    "<COLGROUP><SCRIPT><NOSCRIPT><FRAMESET><IFRAME><LAYER><SELECT><OBJECT><APPLET><CAPTION><MAP>",
    "<A><SPAN><FONT><EM><I><STRONG><B><U><NOBR><THEAD><TFOOT><TR><TITLE>",
    "<HTML><BODY><HEAD><DIV><BR><TABLE><TBODY><TR><TD><OL><UL><LI><HR><IMG><WBR><P>",
    "<H1><H2><H3><H4><H5><H6>",
    "<FONT><TABLE><IMG><P>",
};

bool IsBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// An address that runs script when followed. Browsers skip leading blanks and control
// characters before the scheme, so the test does too.
bool IsScriptAddress(const CString& value) {
  int i = 0, n = value.GetLength();
  while (i < n && static_cast<unsigned char>(value[i]) <= ' ') ++i;
  CString rest = value.Mid(i).Left(11);
  rest.MakeLower();
  return strncmp(rest, "javascript:", 11) == 0 || strncmp(rest, "vbscript:", 9) == 0;
}

}  // namespace

BOOL IsTagInList(TagList list, const CString& bracketedTag) {
  if (bracketedTag.IsEmpty()) return FALSE;
  return strstr(kTagLists[list], bracketedTag) != nullptr;
}

std::vector<CTagAttribute> ParseStartTag(const CString& html, int tagStart, int& tagEnd) {
  std::vector<CTagAttribute> out;
  tagEnd = -1;
  int n = html.GetLength(), i = tagStart + 1;
  while (i < n && !IsBlank(html[i]) && html[i] != '>') ++i;  // the tag name
  while (i < n) {
    while (i < n && IsBlank(html[i])) ++i;
    if (i >= n) break;
    if (html[i] == '>') {
      tagEnd = i;
      break;
    }
    CTagAttribute a;
    int nameStart = i;
    while (i < n && !IsBlank(html[i]) && html[i] != '=' && html[i] != '>') ++i;
    a.name = html.Mid(nameStart, i - nameStart);
    a.valueStart = a.valueEnd = i;
    int j = i;
    while (j < n && IsBlank(html[j])) ++j;
    if (j < n && html[j] == '=') {
      a.hasValue = true;
      ++j;
      while (j < n && IsBlank(html[j])) ++j;
      if (j < n && (html[j] == '"' || html[j] == '\'')) {
        a.quote = html[j];
        a.valueStart = j + 1;
        int close = html.Find(a.quote, a.valueStart);
        a.valueEnd = close < 0 ? n : close;
        i = close < 0 ? n : close + 1;
      } else {
        a.valueStart = j;
        while (j < n && !IsBlank(html[j]) && html[j] != '>') ++j;
        a.valueEnd = i = j;
      }
    }
    if (i == nameStart) ++i;  // a stray "=" names nothing
    if (!a.name.IsEmpty()) out.push_back(a);
  }
  return out;
}

void RemoveScriptAttributes(CDomElement& element) {
  CString start = element.GetTagHtml();
  int tagEnd = -1;
  int tagStart = start.Find('<');
  if (tagStart < 0) return;
  for (const CTagAttribute& a : ParseStartTag(start, tagStart, tagEnd)) {
    if (a.name.GetLength() >= 2 && _strnicmp(a.name, "on", 2) == 0) element.RemoveAttribute(a.name);
  }
  static const char* const kAddresses[] = {"href", "src"};
  for (const char* name : kAddresses)
    if (IsScriptAddress(element.GetAttribute(name))) element.RemoveAttribute(name);
}
