// The lines of an ini file as the profile functions read them: blanks trimmed, ';' comments,
// section headers closed by the first ']' outside a GBK character, names compared with ASCII
// letters folded, values kept quoted until read. Also for code that edits ini text in memory
// and must give it the same meaning.
#pragma once

#include <string>
#include <vector>

namespace qsys {

struct IniLine {
  enum Kind { kBlank, kComment, kSection, kEntry } kind = kBlank;
  std::string text;    // without its line end
  std::string eol;     // "\r\n", "\n", "\r" or "" for a last line without one
  std::string name;    // section name or key, trimmed
  std::string folded;  // the name as it is compared
  std::string value;   // trimmed, quotes kept
  bool hasEquals = false;
};

// Blanks, tabs and stray CRs off both ends.
std::string IniTrim(const std::string& s);
// A name as it is compared: ASCII letters folded, GBK characters left alone.
std::string IniFold(const std::string& s);
// A value without the pair of quotes (" or ') around it, if it has one.
std::string IniUnquote(const std::string& v);
IniLine ClassifyIniLine(std::string text, std::string eol);
// Lines end with CR LF, LF or a CR alone; *eol becomes the first line end found, "\r\n" when
// there is none.
std::vector<IniLine> ParseIniLines(const std::string& bytes, std::string* eol);

}  // namespace qsys
