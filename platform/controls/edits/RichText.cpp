// The RTF reader and writer of the rich edit control.
//
// The reader walks the document once, keeping a stack of group states (format, destination,
// the count of fallback characters after "\uN"); what it does not know it skips, and nothing
// in the input can make it fail, loop or nest without bound: every step consumes input, groups
// past kMostDepth share their parent's state, numbers saturate.
#include "platform/controls/edits/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/base/CodePage.h"

namespace qctl {

namespace {

constexpr size_t kMostDepth = 200;       // groups deeper than this take their parent's state
constexpr size_t kMostWord = 32;         // letters of a control word that count
constexpr int32_t kMostParam = 1 << 30;  // numbers saturate here
constexpr LONG kLeastHeight = 20, kMostHeight = yHeightCharPtsMost * 20;

// Where the text of a group goes.
enum class Dest { kText, kSkip, kFontTable, kColorTable, kFieldInst };

struct FontEntry {
  std::string face;
  int charset = -1;  // -1: the entry names none
  BYTE pitch = 0;
};

struct GroupState {
  RichFormat format;
  Dest dest = Dest::kText;
  int uc = 1;         // characters that stand for a "\uN" in readers without Unicode
  bool link = false;  // in the shown text of a hyperlink field
};

// The word's family bits of a font's pitch-and-family byte.
struct Family {
  const char* word;
  BYTE bits;
};
constexpr Family kFamilies[] = {{"fnil", 0x00},    {"froman", 0x10}, {"fswiss", 0x20},
                                {"fmodern", 0x30}, {"fscript", 0x40}, {"fdecor", 0x50}};

// Destinations whose text is not the document's.
constexpr const char* kSkipped[] = {"stylesheet", "info",       "nonesttables", "object",   "header",
                                    "headerl",    "headerr",    "headerf",    "footer",     "footerl",
                                    "footerr",    "footerf",    "footnote",   "annotation", "listtable",
                                    "listoverridetable", "revtbl", "filetbl", "xe",          "tc",
                                    "txe",        "rxe",        "nonshppict", "themedata",  "datastore",
                                    "colorschememapping", "latentstyles", "rsidtbl", "generator", "xmlnstbl"};

// Characters that RTF names by a word, as Unicode.
struct NamedChar {
  const char* word;
  char32_t code;
};
constexpr NamedChar kNamedChars[] = {{"emdash", 0x2014},    {"endash", 0x2013},    {"bullet", 0x2022},
                                     {"lquote", 0x2018},    {"rquote", 0x2019},    {"ldblquote", 0x201C},
                                     {"rdblquote", 0x201D}, {"emspace", 0x3000}};

// Code page 1252's characters 0x80 to 0x9F (0 where it has none); above them it is Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsHex(char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; }
int HexValue(char c) { return isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(static_cast<unsigned char>(c)) - 'a' + 10); }

class Reader {
 public:
  Reader(std::string_view in, const RichFormat& base) : in_(in) {
    base_ = base;
    base_.effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    base_.offset = 0;
    base_.color = base_.back = 0;
    base_.weight = FW_NORMAL;
    cur_.format = base_;
  }

  RichText Read() {
    bool started = false;
    while (pos_ < in_.size()) {
      char c = in_[pos_++];
      switch (c) {
        case '{':
          started = true;
          skip_ = 0;
          if (stack_.size() < kMostDepth) stack_.push_back(cur_);
          else ++extraDepth_;
          break;
        case '}':
          skip_ = 0;
          if (extraDepth_) {
            --extraDepth_;
          } else if (!stack_.empty()) {
            EndGroup();
            if (stack_.empty()) return Finish();  // the document's own group closed
          }
          break;
        case '\\': Backslash(); break;
        case '\r':
        case '\n': break;  // line ends of the file are not text
        default:
          if (!started && stack_.empty()) break;
          Byte(static_cast<unsigned char>(c));
          break;
      }
    }
    return Finish();
  }

 private:
  // The document's last paragraph mark ends the text, which ends its last paragraph anyway.
  RichText Finish() {
    std::vector<RichRun>& runs = out_.runs;
    out_.paragraphs.back() = align_;
    if (!runs.empty() && !runs.back().text.empty() && runs.back().text.back() == '\r') {
      runs.back().text.pop_back();
      if (runs.back().text.empty()) runs.pop_back();
      out_.paragraphs.pop_back();
    }
    return std::move(out_);
  }

  void EndGroup() {
    Dest closing = cur_.dest;
    cur_ = stack_.back();
    stack_.pop_back();
    if (closing == Dest::kFieldInst && cur_.dest != Dest::kFieldInst) {
      size_t at = fieldInst_.find_first_not_of(' ');
      fieldIsLink_ = at != std::string::npos && fieldInst_.compare(at, 9, "HYPERLINK") == 0;
    }
    if (closing == Dest::kFontTable && cur_.dest != Dest::kFontTable && deff_) {
      // The default font is known once its table is read: text before any "\f" takes it.
      auto it = fonts_.find(*deff_);
      if (it != fonts_.end()) {
        ApplyFont(base_, it->second);
        ApplyFont(cur_.format, it->second);
      }
    }
  }

  static void ApplyFont(RichFormat& f, const FontEntry& font) {
    f.face = font.face;
    if (font.charset >= 0) f.charset = static_cast<BYTE>(font.charset);
    f.pitch = font.pitch;
  }

  void Backslash() {
    if (pos_ >= in_.size()) return;
    char d = in_[pos_];
    if (isalpha(static_cast<unsigned char>(d))) {
      ControlWord();
      return;
    }
    ++pos_;
    switch (d) {
      case '\'': {
        if (pos_ + 1 < in_.size() && IsHex(in_[pos_]) && IsHex(in_[pos_ + 1])) {
          int b = HexValue(in_[pos_]) * 16 + HexValue(in_[pos_ + 1]);
          pos_ += 2;
          Byte(static_cast<unsigned char>(b), true);
        } else {
          while (pos_ < in_.size() && IsHex(in_[pos_])) ++pos_;  // a cut escape stands for nothing
        }
        return;
      }
      case '*': starred_ = true; return;
      case '\r':
      case '\n': Word("par", false, 0); return;
      case '~': Byte(' '); return;
      case '_': Byte('-'); return;
      case '\\':
      case '{':
      case '}': Byte(static_cast<unsigned char>(d)); return;
      default: return;  // optional hyphens, index marks and the like show nothing
    }
  }

  void ControlWord() {
    std::string word;
    while (pos_ < in_.size() && isalpha(static_cast<unsigned char>(in_[pos_]))) {
      if (word.size() < kMostWord) word += in_[pos_];
      ++pos_;
    }
    bool negative = false, has = false;
    int64_t value = 0;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isdigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && isdigit(static_cast<unsigned char>(in_[pos_]))) {
      has = true;
      value = std::min<int64_t>(value * 10 + (in_[pos_] - '0'), kMostParam);
      ++pos_;
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    Word(word, has, static_cast<int32_t>(negative ? -value : value));
  }

  bool Skipping() const { return cur_.dest == Dest::kSkip; }

  void Word(const std::string& w, bool has, int32_t n) {
    bool starred = starred_;
    starred_ = false;
    if (w == "bin") {
      // Binary data: its bytes are not RTF, whatever destination they are in.
      pos_ += std::min<size_t>(has && n > 0 ? static_cast<size_t>(n) : 0, in_.size() - pos_);
      return;
    }
    if (Skipping()) return;
    if (Destination(w, starred)) return;
    if (skip_ > 0) {
      --skip_;  // a control word may be the fallback of "\uN"
      return;
    }
    switch (cur_.dest) {
      case Dest::kFontTable: FontWord(w, has, n); return;
      case Dest::kColorTable: ColorWord(w, n); return;
      case Dest::kFieldInst: return;
      default: break;
    }
    if (w == "u" && has) {
      Unicode(n);
      return;
    }
    TextWord(w, has, n);
  }

  // Words that start a destination; true when `w` was one.
  bool Destination(const std::string& w, bool starred) {
    if (w == "fonttbl") {
      cur_.dest = Dest::kFontTable;
      return true;
    }
    if (w == "colortbl") {
      cur_.dest = Dest::kColorTable;
      colors_.clear();
      red_ = green_ = blue_ = -1;
      return true;
    }
    if (w == "fldinst") {
      cur_.dest = Dest::kFieldInst;
      fieldInst_.clear();
      return true;
    }
    if (w == "fldrslt") {
      cur_.link = fieldIsLink_;
      return true;
    }
    if (w == "field") {
      fieldIsLink_ = false;
      return true;
    }
    if (w == "pict") {
      // A picture is not drawn: a blank keeps its place in the text.
      if (cur_.dest == Dest::kText) Text(" ");
      cur_.dest = Dest::kSkip;
      return true;
    }
    bool skipped = std::any_of(std::begin(kSkipped), std::end(kSkipped), [&](const char* s) { return w == s; });
    if (skipped || (starred && !KnownTextWord(w))) {
      cur_.dest = Dest::kSkip;
      return true;
    }
    return false;
  }

  // Starred groups whose text is the document's: Unicode text, and the picture of a shape.
  static bool KnownTextWord(const std::string& w) { return w == "ud" || w == "upr" || w == "shppict"; }

  void FontWord(const std::string& w, bool has, int32_t n) {
    if (w == "f" && has) {
      fontNumber_ = n;
      font_ = FontEntry{};
    } else if (w == "fcharset") {
      font_.charset = std::clamp(n, 0, 255);
    } else if (w == "fprq") {
      font_.pitch = static_cast<BYTE>((font_.pitch & 0xF0) | std::clamp(n, 0, 2));
    } else if (w == "u" && has) {
      font_.face += Gbk(UnicodeOf(n));
      skip_ = cur_.uc;
    } else {
      for (const Family& f : kFamilies)
        if (w == f.word) font_.pitch = static_cast<BYTE>((font_.pitch & 0x0F) | f.bits);
    }
  }

  void ColorWord(const std::string& w, int32_t n) {
    int v = std::clamp(n, 0, 255);
    if (w == "red") red_ = v;
    else if (w == "green") green_ = v;
    else if (w == "blue") blue_ = v;
  }

  void TextWord(const std::string& w, bool has, int32_t n) {
    RichFormat& f = cur_.format;
    const bool on = !has || n != 0;
    auto effect = [&](DWORD bit, bool set) { f.effects = set ? (f.effects | bit) : (f.effects & ~bit); };
    if (w == "par" || w == "sect" || w == "page" || w == "line" || w == "row" || w == "nestrow") {
      // A table's row is a paragraph of its cells' texts, a tab between two cells.
      if (w == "row" || w == "nestrow") cellEnded_ = false;
      Text("\r");
      out_.paragraphs.back() = align_;
      out_.paragraphs.push_back(align_);
    } else if (w == "cell" || w == "nestcell") {
      cellEnded_ = true;
    } else if (w == "pard" || w == "ql" || w == "qj") align_ = PFA_LEFT;
    else if (w == "qc") align_ = PFA_CENTER;
    else if (w == "qr") align_ = PFA_RIGHT;
    else if (w == "tab") Text("\t");
    else if (w == "plain") {
      RichFormat plain = base_;
      f = plain;
    } else if (w == "f" && has) {
      auto it = fonts_.find(n);
      if (it != fonts_.end()) ApplyFont(f, it->second);
    } else if (w == "fs") {
      int64_t half = has && n > 0 ? n : 24;
      f.height = static_cast<LONG>(std::clamp<int64_t>(half * 10, kLeastHeight, kMostHeight));
    } else if (w == "b") {
      effect(CFE_BOLD, on);
      f.weight = on ? FW_BOLD : FW_NORMAL;
    } else if (w == "i") effect(CFE_ITALIC, on);
    else if (w == "strike" || w == "striked") effect(CFE_STRIKEOUT, on);
    else if (w == "protect") effect(CFE_PROTECTED, on);
    else if (w == "ulnone") effect(CFE_UNDERLINE, false);
    else if (w.compare(0, 2, "ul") == 0 && w != "ulc") effect(CFE_UNDERLINE, on);
    else if (w == "cf") SetColor(f, CFE_AUTOCOLOR, f.color, n);
    else if (w == "cb" || w == "highlight" || w == "chcbpat") SetColor(f, CFE_AUTOBACKCOLOR, f.back, n);
    else if (w == "up" || w == "dn") {
      int64_t half = has ? n : 6;
      f.offset = static_cast<LONG>(std::clamp<int64_t>(half * 10, -kMostHeight, kMostHeight) * (w == "dn" ? -1 : 1));
    } else if (w == "super") f.offset = f.height / 3;
    else if (w == "sub") f.offset = -f.height / 3;
    else if (w == "nosupersub") f.offset = 0;
    else if (w == "uc") cur_.uc = std::clamp(n, 0, 16);
    else if (w == "deff" && has) deff_ = n;
    else if (w == "ansicpg") codePage_ = n;
    else if (w == "ansi") codePage_ = codePage_ ? codePage_ : 1252;
    else {
      for (const NamedChar& c : kNamedChars)
        if (w == c.word) Text(Gbk(c.code));
    }
  }

  // A colour from the table; index 0, an index past it and an entry left empty are automatic.
  void SetColor(RichFormat& f, DWORD autoBit, COLORREF& slot, int32_t index) {
    if (index <= 0 || static_cast<size_t>(index) >= colors_.size() || !colors_[static_cast<size_t>(index)]) {
      f.effects |= autoBit;
      slot = 0;
      return;
    }
    f.effects &= ~autoBit;
    slot = *colors_[static_cast<size_t>(index)];
  }

  static char32_t UnicodeOf(int32_t n) { return static_cast<char32_t>(n < 0 ? n + 65536 : n) & 0x1FFFFF; }
  static std::string Gbk(char32_t c) { return QUtf32ToGbk(std::u32string_view(&c, 1)); }

  void Unicode(int32_t n) {
    char32_t c = UnicodeOf(n);
    skip_ = cur_.uc;
    if (c >= 0xD800 && c < 0xDC00) {
      highSurrogate_ = c;
      return;
    }
    if (c >= 0xDC00 && c < 0xE000) {
      if (!highSurrogate_) return;
      c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00);
    }
    highSurrogate_ = 0;
    if (c < 0x20 && c != '\t') return;  // control characters are no text; breaks come as words
    Text(Gbk(c));
  }

  // The code page the current font's bytes are in.
  int CodePage() const {
    BYTE cs = cur_.format.charset;
    if (cs == ANSI_CHARSET) return 1252;
    if (cs == DEFAULT_CHARSET) return codePage_ ? codePage_ : 936;
    return 936;
  }

  // One byte of text, raw or from "\'hh" (escaped: never the end of a table entry).
  void Byte(unsigned char b, bool escaped = false) {
    if (Skipping()) return;
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (cur_.dest) {
      case Dest::kFontTable:
        if (b == ';' && !escaped) {
          if (fontNumber_) fonts_[*fontNumber_] = font_;
          fontNumber_.reset();
          font_ = FontEntry{};
        } else if (b != ' ' || !font_.face.empty()) {
          font_.face += static_cast<char>(b);
        }
        return;
      case Dest::kColorTable:
        if (b == ';' && !escaped) {
          if (red_ < 0 && green_ < 0 && blue_ < 0) colors_.push_back(std::nullopt);
          else colors_.push_back(RGB(std::max(red_, 0), std::max(green_, 0), std::max(blue_, 0)));
          red_ = green_ = blue_ = -1;
        }
        return;
      case Dest::kFieldInst:
        if (fieldInst_.size() < 4096) fieldInst_ += static_cast<char>(b);
        return;
      default: break;
    }
    if (b < 0x20 && b != '\t') return;
    if (b < 0x80 || CodePage() != 1252) {
      Text(std::string(1, static_cast<char>(b)));
      return;
    }
    char32_t c = b >= 0xA0 ? b : kCp1252High[b - 0x80];
    Text(c ? Gbk(c) : std::string("?"));
  }

  void Text(const std::string& bytes) {
    if (bytes.empty()) return;
    if (cellEnded_) {
      cellEnded_ = false;
      Text("\t");
    }
    RichFormat f = cur_.format;
    if (cur_.link) f.effects |= CFE_LINK;
    std::vector<RichRun>& runs = out_.runs;
    if (runs.empty() || !(runs.back().format == f)) runs.push_back(RichRun{std::move(f), std::string()});
    runs.back().text += bytes;
  }

  std::string_view in_;
  size_t pos_ = 0;
  RichFormat base_;
  GroupState cur_;
  std::vector<GroupState> stack_;
  size_t extraDepth_ = 0;
  int skip_ = 0;  // fallback characters of "\uN" still to drop
  char32_t highSurrogate_ = 0;
  bool starred_ = false;
  int codePage_ = 0;  // from "\ansicpg"; 0: not given
  std::optional<int32_t> deff_;
  std::map<int32_t, FontEntry> fonts_;
  std::optional<int32_t> fontNumber_;
  FontEntry font_;
  std::vector<std::optional<COLORREF>> colors_;
  int red_ = -1, green_ = -1, blue_ = -1;
  std::string fieldInst_;
  bool fieldIsLink_ = false;
  WORD align_ = PFA_LEFT;  // of the paragraph being read
  bool cellEnded_ = false;  // a table's cell ended: a tab before the next cell's text
  RichText out_;
};

// ---- Writing ----

bool SameFont(const RichFormat& a, const RichFormat& b) { return a.face == b.face && a.charset == b.charset && a.pitch == b.pitch; }

class Writer {
 public:
  explicit Writer(const RichText& text) : runs_(text.runs), paragraphs_(text.paragraphs) {
    for (const RichRun& r : runs_) {
      FontIndex(r.format);
      if (!(r.format.effects & CFE_AUTOCOLOR)) ColorIndex(r.format.color);
      if (!(r.format.effects & CFE_AUTOBACKCOLOR)) ColorIndex(r.format.back);
    }
  }

  std::string Write() {
    std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0";
    if (!fonts_.empty()) {
      out += "{\\fonttbl";
      for (size_t i = 0; i < fonts_.size(); ++i) {
        const RichFormat& f = fonts_[i];
        const char* family = "fnil";
        for (const Family& fam : kFamilies)
          if ((f.pitch & 0xF0) == fam.bits) family = fam.word;
        out += "{\\f" + std::to_string(i) + "\\" + family;
        if (f.pitch & 0x03) out += "\\fprq" + std::to_string(f.pitch & 0x03);
        out += "\\fcharset" + std::to_string(f.charset) + " ";
        for (char c : f.face) Escaped(out, c, true);
        out += ";}";
      }
      out += "}";
    }
    out += "\r\n";
    if (!colors_.empty()) {
      out += "{\\colortbl ;";
      for (COLORREF c : colors_)
        out += "\\red" + std::to_string(GetRValue(c)) + "\\green" + std::to_string(GetGValue(c)) + "\\blue" +
               std::to_string(GetBValue(c)) + ";";
      out += "}\r\n";
    }
    out += "\\viewkind4\\uc1\\pard";
    Alignment(out, PFA_LEFT);
    const RichFormat* prev = nullptr;
    for (const RichRun& r : runs_) {
      if (r.format.effects & CFE_LINK) {
        // A link is a hyperlink field whose shown text is the run; the field's group keeps the
        // format words inside, so the text after it goes on from the run before.
        out += "{\\field{\\*\\fldinst{HYPERLINK \"";
        for (char c : r.text)
          if (c != '\r' && c != '\t' && c != '"') Escaped(out, c, true);
        out += "\"}}{\\fldrslt{";
        Words(out, r.format, prev);
        Body(out, r.format, r.text);
        out += "}}}";
        continue;
      }
      Words(out, r.format, prev);
      Body(out, r.format, r.text);
      prev = &r.format;
    }
    // The reader takes a last paragraph mark for the end of the text: a text that ends in a
    // break ends in one more.
    if (!runs_.empty() && !runs_.back().text.empty() && runs_.back().text.back() == '\r') out += "\\par";
    out += "}\r\n";
    return out;
  }

 private:
  size_t FontIndex(const RichFormat& f) {
    for (size_t i = 0; i < fonts_.size(); ++i)
      if (SameFont(fonts_[i], f)) return i;
    fonts_.push_back(f);
    return fonts_.size() - 1;
  }

  size_t ColorIndex(COLORREF c) {
    auto it = std::find(colors_.begin(), colors_.end(), c);
    if (it != colors_.end()) return static_cast<size_t>(it - colors_.begin()) + 1;
    colors_.push_back(c);
    return colors_.size();
  }

  // The words that take the text from `prev`'s format (none: the reader's plain format) to `f`.
  void Words(std::string& out, const RichFormat& f, const RichFormat* prev) {
    const RichFormat plain{};
    const RichFormat& p = prev ? *prev : plain;
    size_t start = out.size();
    if (!prev || !SameFont(f, p)) out += "\\f" + std::to_string(FontIndex(f));
    if (!prev || f.height != p.height) out += "\\fs" + std::to_string(std::max<LONG>(1, (f.height + 5) / 10));
    auto flag = [&](DWORD bit, const char* on, const char* off) {
      DWORD was = prev ? (p.effects & bit) : 0;
      if ((f.effects & bit) != was) out += (f.effects & bit) ? on : off;
    };
    flag(CFE_BOLD, "\\b", "\\b0");
    flag(CFE_ITALIC, "\\i", "\\i0");
    flag(CFE_UNDERLINE, "\\ul", "\\ulnone");
    flag(CFE_STRIKEOUT, "\\strike", "\\strike0");
    flag(CFE_PROTECTED, "\\protect", "\\protect0");
    auto color = [&](DWORD autoBit, COLORREF value, COLORREF was, const char* word) {
      bool isAuto = f.effects & autoBit, wasAuto = !prev || (p.effects & autoBit);
      if (isAuto == wasAuto && (isAuto || value == was)) return;
      out += word + std::to_string(isAuto ? 0 : ColorIndex(value));
    };
    color(CFE_AUTOCOLOR, f.color, p.color, "\\cf");
    color(CFE_AUTOBACKCOLOR, f.back, p.back, "\\highlight");
    if (f.offset != (prev ? p.offset : 0)) {
      out += f.offset < 0 ? "\\dn" : "\\up";
      out += std::to_string(std::abs(f.offset) / 10);
    }
    if (out.size() != start) out += ' ';
  }

  // The run's text: GBK in a Chinese font as "\'hh" bytes, in other fonts as "\uN?".
  void Body(std::string& out, const RichFormat& f, const std::string& text) {
    if (f.charset == GB2312_CHARSET || f.charset == DEFAULT_CHARSET) {
      for (char c : text) Escaped(out, c, false);
      return;
    }
    std::string ascii;
    for (size_t i = 0; i < text.size();) {
      if (static_cast<unsigned char>(text[i]) < 0x80) {
        Escaped(out, text[i++], false);
        continue;
      }
      size_t n = i + 1 < text.size() ? 2 : 1;
      for (char32_t c : QGbkToUtf32(std::string_view(text).substr(i, n))) {
        if (c > 0xFFFF) {
          c -= 0x10000;
          out += "\\u" + std::to_string(static_cast<int16_t>(0xD800 + (c >> 10))) + "?";
          c = 0xDC00 + (c & 0x3FF);
        }
        out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(c))) + "?";
      }
      i += n;
    }
  }

  // The alignment of the paragraph that starts, when it is not that of the one before.
  void Alignment(std::string& out, WORD before) {
    WORD align = paragraph_ < paragraphs_.size() ? paragraphs_[paragraph_] : PFA_LEFT;
    if (align == before) return;
    out += align == PFA_CENTER ? "\\qc " : align == PFA_RIGHT ? "\\qr " : "\\ql ";
  }

  void Escaped(std::string& out, char c, bool inTable) {
    unsigned char b = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\par\r\n";
      WORD before = paragraph_ < paragraphs_.size() ? paragraphs_[paragraph_] : PFA_LEFT;
      ++paragraph_;
      Alignment(out, before);
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (b >= 0x80 || (inTable && c == ';')) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\'%02x", b);
      out += hex;
    } else if (b >= 0x20) {
      out += c;
    }
  }

  const std::vector<RichRun>& runs_;
  const std::vector<WORD>& paragraphs_;
  size_t paragraph_ = 0;  // of the text being written
  std::vector<RichFormat> fonts_;
  std::vector<COLORREF> colors_;
};

}  // namespace

bool IsRtf(std::string_view text) { return text.substr(0, 5) == "{\\rtf"; }

RichText ReadRtf(std::string_view rtf, const RichFormat& base) { return Reader(rtf, base).Read(); }

std::string WriteRtf(const RichText& text) { return Writer(text).Write(); }

}  // namespace qctl
