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

// The character an entity at value[i] stands for ("&#9;", "&#x3A", "&Tab;" ...), with i moved
// past it; -1 (i unchanged) when it is none.
int DecodeEntity(const CString& value, int& i) {
  const int n = value.GetLength();
  int j = i + 1;
  if (j < n && value[j] == '#') {
    ++j;
    const bool hex = j < n && (value[j] == 'x' || value[j] == 'X');
    if (hex) ++j;
    const int digitsStart = j;
    long code = 0;
    while (j < n && (hex ? isxdigit(static_cast<unsigned char>(value[j])) : isdigit(static_cast<unsigned char>(value[j])))) {
      const int digit = isdigit(static_cast<unsigned char>(value[j])) ? value[j] - '0' : (tolower(value[j]) - 'a' + 10);
      if (code < 0x110000) code = code * (hex ? 16 : 10) + digit;
      ++j;
    }
    if (j == digitsStart) return -1;
    if (j < n && value[j] == ';') ++j;  // browsers take a numeric entity without its ";" too
    i = j;
    return code < 0x110000 ? int(code) : 0xFFFD;
  }
  static const struct {
    const char* name;
    char c;
  } kNamed[] = {{"Tab;", '\t'}, {"NewLine;", '\n'}, {"colon;", ':'}};
  for (const auto& e : kNamed) {
    const int len = int(strlen(e.name));
    if (strncmp(value.GetString() + j, e.name, size_t(len)) == 0) {
      i = j + len;
      return e.c;
    }
  }
  return -1;
}

// An address that runs script when followed. Browsers skip blanks and control characters
// before the scheme and drop tabs and line breaks inside it, and the characters may come as
// entities ("java&#9;script:"): the scheme is read as a browser reads it.
bool IsScriptAddress(const CString& value) {
  CString scheme;
  const int n = value.GetLength();
  for (int i = 0; i < n && scheme.GetLength() < 16;) {
    int c = static_cast<unsigned char>(value[i]);
    if (c == '&') {
      const int decoded = DecodeEntity(value, i);
      if (decoded < 0) return false;
      c = decoded;
    } else {
      ++i;
    }
    if (c == ':') break;
    if (c <= ' ') {
      // Blanks count before the scheme; inside it only control characters vanish.
      if (c == ' ' && !scheme.IsEmpty()) return false;
      continue;
    }
    if (c >= 0x80 || !isalnum(c)) return false;
    scheme += char(tolower(c));
  }
  return scheme == "javascript" || scheme == "vbscript";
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
  // Every attribute that takes an address a page may follow or load.
  static const char* const kAddresses[] = {"href",   "src",     "background", "lowsrc",   "dynsrc", "action",
                                           "formaction", "data", "codebase",   "longdesc", "usemap", "cite"};
  for (const char* name : kAddresses)
    if (IsScriptAddress(element.GetAttribute(name))) element.RemoveAttribute(name);
}
