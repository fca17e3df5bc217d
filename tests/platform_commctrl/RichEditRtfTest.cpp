// RTF in the rich edit control: what streams out reads back to the same characters in the same
// formats, documents written elsewhere read as their author meant, broken documents give their
// text, and RTF given as the window text is read and drawn with its formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "CommCtrlTestUtil.h"

namespace {

// GBK: "中" D6 D0 (U+4E2D), "文" CE C4.
const std::string kZhong = "\xD6\xD0";
// Adjacent string literals join after their escapes are read, which is why a literal such as
// "\xA8\xA6" "b" further down is split: written in one piece, the b would count as another hex
// digit.
const std::string kWen = "\xCE\xC4";

// The state behind one streaming call, reached through the cookie. ToStream appends to data;
// FromStream takes from data and moves read forward, so read never passes data.size().
struct Stream {
  std::string data;
  size_t read = 0;
};

// Feeds a document to EM_STREAMIN at most 7 bytes at a time, so control words, escapes and GBK
// pairs get split between calls. A 20-byte document arrives as 7, 7, 6 and then 0 bytes, and the
// zero count is what ends the stream.
DWORD CALLBACK FromStream(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* got) {
  auto* s = reinterpret_cast<Stream*>(cookie);
  size_t n = std::min({size_t(7), static_cast<size_t>(cb), s->data.size() - s->read});  // small pieces
  memcpy(buf, s->data.data() + s->read, n);
  s->read += n;
  *got = static_cast<LONG>(n);
  // Zero means success; another value would stop the transfer and come back in
  // EDITSTREAM::dwError, which In() checks.
  return 0;
}

// Takes the whole buffer each time and reports it as taken. The bytes are appended by length, not
// as a C string, so a piece needs no terminator.
DWORD CALLBACK ToStream(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* taken) {
  reinterpret_cast<Stream*>(cookie)->data.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(cb));
  *taken = cb;
  return 0;
}

// A piece of text and the format it is typed in (the fields its mask names).
struct Piece {
  std::string text;
  // A field whose bit is missing from mask is ignored by the control, and the text then keeps the
  // format at the insertion point. To switch something off, name it in mask and leave its value
  // zero, as {"y", CFM_OFFSET} does to return to the base line.
  DWORD mask = 0, effects = 0;
  LONG height = 0, offset = 0;
  COLORREF color = 0, back = 0;
  const char* face = "";
  BYTE charset = GB2312_CHARSET;
};

// What a character looks like, as EM_GETCHARFORMAT tells it.
struct Look {
  // One character as the control's ANSI text: a single byte, or two for a GBK character.
  std::string ch;
  DWORD effects;
  LONG height, offset;
  COLORREF color, back;
  std::string face;
  BYTE charset;
  // EXPECT_EQ on two vectors of Look needs this; a field left out here would no longer be compared
  // by the round-trip test.
  bool operator==(const Look& o) const {
    return ch == o.ch && effects == o.effects && height == o.height && offset == o.offset && color == o.color &&
           back == o.back && face == o.face && charset == o.charset;
  }
};

// Lets gtest print a mismatch field by field. The charset is cast to int because a BYTE would be
// streamed as a character.
std::ostream& operator<<(std::ostream& os, const Look& l) {
  return os << "'" << l.ch << "' effects " << l.effects << " height " << l.height << " offset " << l.offset << " colour "
            << l.color << " back " << l.back << " face " << l.face << " charset " << int(l.charset);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class RichEditRtfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = cctest::MakeHostWindow("RichEditRtfHost", HostProc, 50, 50, 420, 300);
    ASSERT_NE(host, nullptr);
  }
  // Destroying the host destroys its child controls too, so a test may leave the ones it made with
  // Make().
  void TearDown() override {
    DestroyWindow(host);
    PumpUntilIdle();
  }
  HWND Make(DWORD style = ES_MULTILINE, const char* text = "") {
    HWND e = CreateWindowEx(0, RICHEDIT_CLASS, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 380, 200, host, nullptr,
                            nullptr, nullptr);
    PumpUntilIdle();
    return e;
  }
  // Appends a piece in its own format. The steps depend on each other: the empty selection goes to
  // the end, EM_SETCHARFORMAT then sets the format for text inserted there, and EM_REPLACESEL
  // inserts it.
  static void Type(HWND e, const Piece& p) {
    // Deliberately past the end, since the control cuts a selection back to its text. The length
    // may count bytes while selections count characters, so it is an upper bound rather than an
    // exact position.
    LONG end = static_cast<LONG>(SendMessage(e, WM_GETTEXTLENGTH, 0, 0)) + 8;
    CHARRANGE cr{end, end};
    SendMessage(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    CHARFORMAT2A cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = p.mask;
    cf.dwEffects = p.effects;
    cf.yHeight = p.height;
    cf.yOffset = p.offset;
    cf.crTextColor = p.color;
    cf.crBackColor = p.back;
    cf.bCharSet = p.charset;
    // cf starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the face name stays
    // terminated even when it is cut.
    strncpy(cf.szFaceName, p.face, LF_FACESIZE - 1);
    SendMessage(e, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(p.text.c_str()));
  }
  // Reads the text back one character at a time by selecting [i, i + 1) and asking for that
  // selection's format. Selecting single characters keeps mixed formats from blurring the answer.
  // It leaves the selection on the last character, so a caller that needs another selection must
  // set it afterwards.
  static std::vector<Look> Looks(HWND e) {
    std::vector<Look> out;
    // GTL_DEFAULT asks for a count of characters, which matches selection positions: "b" followed
    // by one GBK character gives 2, though it is 3 bytes.
    GETTEXTLENGTHEX g{GTL_DEFAULT, 936};
    LONG n = static_cast<LONG>(SendMessage(e, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&g), 0));
    for (LONG i = 0; i < n; ++i) {
      CHARRANGE cr{i, i + 1};
      SendMessage(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
      CHARFORMAT2A cf{};
      cf.cbSize = sizeof cf;
      SendMessage(e, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
      char ch[8] = {};
      SendMessage(e, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(ch));
      out.push_back(Look{ch, cf.dwEffects, cf.yHeight, cf.yOffset, cf.crTextColor, cf.crBackColor, cf.szFaceName,
                         cf.bCharSet});
    }
    return out;
  }
  // Streams out as RTF. Adding SFF_SELECTION to the flags limits the output to the current
  // selection.
  static std::string Out(HWND e, WPARAM flags = SF_RTF) {
    Stream s;
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&s), 0, ToStream};
    SendMessage(e, EM_STREAMOUT, flags, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(es.dwError, 0u);
    return s.data;
  }
  // Reads data into the control and returns the result of EM_STREAMIN, the number of characters
  // read. Without SFF_SELECTION the new document replaces what the control held.
  static LRESULT In(HWND e, const std::string& data, WPARAM flags = SF_RTF) {
    Stream s{data};
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&s), 0, FromStream};
    LRESULT r = SendMessage(e, EM_STREAMIN, flags, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(es.dwError, 0u);
    return r;
  }
  // Window text writes a paragraph break as \r\n, while a selection position counts it once, so
  // indexes into this string are not positions for EM_EXSETSEL.
  static std::string Text(HWND e) {
    std::vector<char> buf(static_cast<size_t>(GetWindowTextLength(e)) + 1);
    int n = GetWindowText(e, buf.data(), static_cast<int>(buf.size()));
    return std::string(buf.data(), static_cast<size_t>(n));
  }
  HWND host = nullptr;
};

TEST_F(RichEditRtfTest, FormatsComeBackFromTheirRtf) {
  // Naming the four effects in each mask makes a piece state its whole set: {"i", kAll,
  // CFE_ITALIC} also turns off the bold left by the piece before it.
  const DWORD kAll = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
  } cases[] = {
      {"plain ASCII and GBK", {{"ab " + kZhong + kWen}}},
      {"effects on and off",
       {{"b", kAll, CFE_BOLD}, {"i", kAll, CFE_ITALIC}, {"u", kAll, CFE_UNDERLINE}, {"s", kAll, CFE_STRIKEOUT},
        {"all", kAll, CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT}, {"none", kAll, 0}}},
      {"text and background colours, then automatic again",
       {{"r", CFM_COLOR, 0, 0, 0, RGB(255, 0, 0)},
        {"g" + kZhong, CFM_COLOR | CFM_BACKCOLOR, 0, 0, 0, RGB(0, 128, 0), RGB(255, 255, 0)},
        {"r2", CFM_COLOR | CFM_BACKCOLOR, CFE_AUTOBACKCOLOR, 0, 0, RGB(255, 0, 0)},
        {"a", CFM_COLOR, CFE_AUTOCOLOR}}},
      {"sizes, faces and character sets",
       {{"big", CFM_SIZE, 0, 480}, {"Ar" + kWen, CFM_FACE | CFM_CHARSET, 0, 0, 0, 0, 0, "Arial", ANSI_CHARSET},
        {kZhong + "h", CFM_FACE | CFM_CHARSET | CFM_SIZE, 0, 200, 0, 0, 0, "\xBA\xDA\xCC\xE5", GB2312_CHARSET}}},
      {"raised and lowered text", {{"x"}, {"2", CFM_OFFSET, 0, 0, 60}, {"1", CFM_OFFSET, 0, 0, -40}, {"y", CFM_OFFSET}}},
      {"paragraphs, tabs and the characters RTF escapes",
       {{"a\r\n\tb{c}\\d", CFM_BOLD, CFE_BOLD}, {"\r\n\r\n" + kZhong + "\te", CFM_BOLD}}},
      {"links beside other text",
       {{"see "}, {"http://x.cn/a", CFM_LINK | CFM_UNDERLINE, CFE_LINK}, {" now", CFM_LINK}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND from = Make();
    for (const Piece& p : c.pieces) Type(from, p);
    const std::string rtf = Out(from);
    // Only the opening is checked, so the writer may lay out the rest as it likes; the comparisons
    // below judge the content.
    EXPECT_EQ(rtf.substr(0, 5), "{\\rtf") << rtf;
    // The reader's own default format is another one, so nothing comes from it.
    HWND to = Make();
    // Bold, 300 twips (15 points), blue and Courier New: a format the writer leaves out of the RTF
    // would show up as one of these in Looks(to).
    CHARFORMATA def{};
    def.cbSize = sizeof def;
    def.dwMask = CFM_BOLD | CFM_SIZE | CFM_COLOR | CFM_FACE;
    def.dwEffects = CFE_BOLD;
    def.yHeight = 300;
    def.crTextColor = RGB(0, 0, 200);
    strcpy(def.szFaceName, "Courier New");
    SendMessage(to, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&def));
    In(to, rtf);
    EXPECT_EQ(Text(to), Text(from)) << rtf;
    EXPECT_EQ(Looks(to), Looks(from)) << rtf;
    DestroyWindow(from);
    DestroyWindow(to);
  }
}

TEST_F(RichEditRtfTest, ReadsDocumentsWrittenElsewhere) {
  const char kHeader[] =
      "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
      "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;"
      "\\red0\\green0\\blue255;}\r\n{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs20 ";
  struct Case {
    const char* what;
    std::string body;
    std::string text;
    // A character position, not a byte offset: in the first case 1 is the second GBK character,
    // the one set in bold red.
    LONG at;  // a character whose look is checked
    DWORD effects;
    COLORREF color;
    const char* face;
  } cases[] = {
      {"GBK escapes in a Chinese font, bold and coloured", "\\'d6\\'d0\\cf1\\b\\'ce\\'c4\\cf0\\b0  x\\par\r\n}",
       kZhong + kWen + " x", 1, CFE_BOLD, RGB(255, 0, 0), "\xCB\xCE\xCC\xE5"},
      {"Unicode with its fallback, in a Latin font", "\\f1 a\\u20013?\\'e9b}", "a" + kZhong + "\xA8\xA6" "b", 1, 0,
       0, "Arial"},
      {"a line break, a tab and named characters", "\\cf2 a\\line b\\tab c\\emdash}", "a\r\nb\tc\xA1\xAA", 4, 0,
       RGB(0, 0, 255), "\xCB\xCE\xCC\xE5"},
      {"pictures, fields and unknown destinations", "{\\pict\\wmetafile8 0123abcd}{\\*\\unknown zz}"
       "{\\field{\\*\\fldinst{HYPERLINK \"http://a.cn\"}}{\\fldrslt{\\ul a.cn}}} x}",
       " a.cn x", 1, CFE_LINK | CFE_UNDERLINE, 0, "\xCB\xCE\xCC\xE5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Make();
    In(e, kHeader + c.body);
    EXPECT_EQ(Text(e), c.text);
    std::vector<Look> looks = Looks(e);
    // Stops the test before the index below could run past a text that came out too short.
    ASSERT_GT(looks.size(), static_cast<size_t>(c.at));
    const Look& l = looks[static_cast<size_t>(c.at)];
    // Other bits, such as the automatic colours, may be set as well, so only these four are
    // compared.
    EXPECT_EQ(l.effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK), c.effects);
    // An automatic colour counts as 0 here, whatever crTextColor holds, so an expected 0 accepts
    // either automatic or black.
    EXPECT_EQ(l.effects & CFE_AUTOCOLOR ? 0 : l.color, c.color);
    EXPECT_EQ(l.face, c.face);
    // \fs20 in the header is in half-points: 10 points, or 200 twips.
    EXPECT_EQ(l.height, 200);
    DestroyWindow(e);
  }
}

// What the control does not show of a document (tables, pictures, indents, tab stops) leaves
// its text whole and in order, and so does a document that is broken.
TEST_F(RichEditRtfTest, TablesPicturesAndBrokenDocumentsGiveTheirText) {
  // 100000 groups open and none closes. A reader that called itself once per group could run out
  // of stack here.
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 100000; ++i) deep += "{\\b ";
  deep += "deep";
  // The space after the 5000 letters ends the control word and belongs to it, so only "w" is left
  // as text.
  std::string longWord = "{\\rtf1 \\" + std::string(5000, 'x') + " w}";
  struct Case {
    const char* what;
    std::string rtf;
    std::string text;
  } cases[] = {
      {"no closing brace", "{\\rtf1 abc\\par d", "abc\r\nd"},
      {"closing braces past the document", "{\\rtf1 a}}}b", "a"},
      {"groups never closed", deep, "deep"},
      {"an escape cut at the end", "{\\rtf1 a\\'", "a"},
      {"an escape with one digit", "{\\rtf1 a\\'4}", "a"},
      {"an escape that is not hex", "{\\rtf1 a\\'zzb}", "azzb"},
      {"a backslash at the end", "{\\rtf1 a\\", "a"},
      {"huge and negative numbers",
       "{\\rtf1\\fs99999999999999999999 a\\cf4294967296 b\\u99999999999 c\\f-5 d\\up-99999999999 e\\uc99999999 f}",
       "abdef"},
      {"binary data longer than the document", "{\\rtf1 a\\bin999999999 bcd}", "a"},
      {"a word of thousands of letters", longWord, "w"},
      {"a colour table without entries", "{\\rtf1{\\colortbl}\\cf7 x}", "x"},
      {"a font table entry without end", "{\\rtf1{\\fonttbl{\\f0 Ari}}\\f0 x}", "x"},
      {"a lone surrogate", "{\\rtf1 a\\u-10179?b}", "ab"},
      {"not RTF at all", "plain {text}\r\nline", "plain {text}\r\nline"},
      {"a table: a row a paragraph, a tab between its cells",
       "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
       "\\trowd\\cellx99999999999\\intbl c\\cell\\row\\pard d}",
       "a\tb\r\nc\r\nd"},
      {"a table in a cell, without its plain-text stand-in",
       "{\\rtf1\\intbl\\itap2 x\\nestcell y\\nestcell{\\*\\nesttableprops\\trowd\\nestrow}{\\nonesttables x y\\par}"
       "\\cell\\row z}",
       "x\ty\r\nz"},
      {"pictures leave a blank, whatever their data",
       "{\\rtf1 a{\\pict\\pngblip\\picw10 89504e470d0a}b{\\*\\shppict{\\pict\\wmetafile8 0102}}"
       "{\\nonshppict{\\pict\\wmetafile8 0102}}c{\\pict{\\*\\blipuid 12}\\bin4 }}}}}d}",
       "a b c d"},
      {"a picture cut short", "{\\rtf1 a{\\pict\\dibitem0 424d3e00", "a "},
      {"indents and tab stops of any size",
       "{\\rtf1\\li99999999999\\ri-5\\fi-99999999999\\tx99999999999\\tqr\\tx-3\\tab a\\par\\pard b}", "\ta\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Make();
    In(e, c.rtf);
    // Checked before streaming out, so a failure here points at the reader, and one in the second
    // control at the writer or at reading its output.
    EXPECT_EQ(Text(e), c.text);
    // What was read streams out and in again to the same text.
    const std::string again = Out(e);
    HWND f = Make();
    In(f, again);
    EXPECT_EQ(Text(f), c.text) << again;
    DestroyWindow(e);
    DestroyWindow(f);
  }
}

TEST_F(RichEditRtfTest, WindowTextAndSelectionTakeRtf) {
  HWND e = Make();
  // The window text is read as RTF when it is a document, and drawn in its colours.
  SetWindowText(e, "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\fs40\\cf1\\b XXXX\\cf0\\b0  plain}");
  EXPECT_EQ(Text(e), "XXXX plain");
  // Painting has to happen before the pixels are read.
  PumpUntilIdle();
  bool red = false;
  // Looks for one pure red pixel near the top left corner, where the 20 point X's are drawn. Both
  // loops stop at the first hit, so a later pixel can't overwrite red with false.
  for (int x = 1; x < 60 && !red; ++x)
    for (int y = 1; y < 30 && !red; ++y) red = cctest::Pixel(e, x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(red);
  // Into the selection only, keeping the text around it.
  CHARRANGE cr{4, 5};
  // Position 4 is the blank between "XXXX" and "plain"; the streamed text takes its place.
  SendMessage(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  // The count is in characters: i, t, the paragraph break and z.
  EXPECT_EQ(In(e, "{\\rtf1\\i it\\par z}", SF_RTF | SFF_SELECTION), 4);
  EXPECT_EQ(Text(e), "XXXXit\r\nzplain");
  // The selection alone streams out.
  cr = CHARRANGE{4, 6};
  SendMessage(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  HWND f = Make();
  In(f, Out(e, SF_RTF | SFF_SELECTION));
  EXPECT_EQ(Text(f), "it");
  EXPECT_EQ(Looks(f)[0].effects & CFE_ITALIC, static_cast<DWORD>(CFE_ITALIC));
  // A single-line control keeps the first paragraph.
  HWND single = Make(0, "{\\rtf1 one\\par two}");
  EXPECT_EQ(Text(single), "one");
  // A control given one text after another, each in colours of its own, shows the last one's:
  // the formats of texts it no longer holds are let go without mixing up the ones it shows.
  for (int red = 1; red <= 200; ++red) {
    char rtf[160];
    snprintf(rtf, sizeof rtf, "{\\rtf1{\\colortbl ;\\red%d\\green0\\blue0;\\red0\\green%d\\blue0;}\\cf1 a\\cf2\\b b\\cf0\\b0 c}",
             red, red);
    SetWindowText(e, rtf);
  }
  std::vector<Look> looks = Looks(e);
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_EQ(looks[0].color, RGB(200, 0, 0));
  EXPECT_EQ(looks[1].color, RGB(0, 200, 0));
  EXPECT_EQ(looks[1].effects & CFE_BOLD, static_cast<DWORD>(CFE_BOLD));
  // \cf0 selects the empty first entry of the colour table, which means the automatic colour.
  EXPECT_NE(looks[2].effects & CFE_AUTOCOLOR, 0u);
  // Plain text given as the window text stays plain, braces and all.
  SetWindowText(e, "{\\rt x}");
  // The text lacks the full "{\rtf" opening, so it is not taken for a document.
  EXPECT_EQ(Text(e), "{\\rt x}");
}

TEST_F(RichEditRtfTest, ParagraphsKeepTheirAlignment) {
  // Returns the alignment of the paragraphs the range touches and, if asked, the mask the control
  // answers with. A bit is set in that mask only when the whole range agrees on the attribute, so
  // check it before trusting the alignment of a longer range.
  auto align = [](HWND e, LONG from, LONG to, DWORD* mask = nullptr) {
    CHARRANGE cr{from, to};
    SendMessage(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    PARAFORMAT pf{};
    pf.cbSize = sizeof pf;
    DWORD m = static_cast<DWORD>(SendMessage(e, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
    if (mask) *mask = m;
    return pf.wAlignment;
  };
  // An empty selection is enough, since paragraph formats apply to the whole paragraph holding it.
  // Returns the control's answer, TRUE when it took the format.
  auto setAlign = [](HWND e, LONG at, WORD a) {
    CHARRANGE cr{at, at};
    SendMessage(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = a;
    return SendMessage(e, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  };
  // Passes the position in wParam and unpacks x from the result, the form of EM_POSFROMCHAR
  // without a POINT.
  auto x = [](HWND e, LONG at) { return GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(at), 0)); };
  // Paragraphs start at 0, 5 and 10.
  HWND e = Make();
  SetWindowText(e, "left\r\nmidl\r\nrght");
  EXPECT_EQ(setAlign(e, 6, PFA_CENTER), TRUE);
  EXPECT_EQ(setAlign(e, 14, PFA_RIGHT), TRUE);
  // 9 is not one of the PFA_ values, so the call is refused, and the next line sees the first
  // paragraph still left-aligned.
  EXPECT_EQ(setAlign(e, 0, 9), FALSE);
  EXPECT_EQ(align(e, 0, 0), PFA_LEFT);
  EXPECT_EQ(align(e, 7, 7), PFA_CENTER);
  EXPECT_EQ(align(e, 12, 12), PFA_RIGHT);
  DWORD mask = 0;
  // From 3 to 7 the range covers the end of the left paragraph and the start of the centred one.
  align(e, 3, 7, &mask);
  EXPECT_EQ(mask & PFM_ALIGNMENT, 0u) << "two paragraphs of different alignment";
  // They are drawn so: the centred one starts in the middle, the right one near the edge.
  const int left = x(e, 0), mid = x(e, 5), right = x(e, 10);
  // The control is 380 wide, so its middle is at 190. A short centred word starts somewhat left of
  // that, and a short right-aligned one within the last 50 pixels.
  EXPECT_LT(left, 5);
  EXPECT_GT(mid, 150);
  EXPECT_LT(mid, 190);
  EXPECT_GT(right, 330);
  // A break typed in the centred paragraph leaves both halves centred.
  CHARRANGE cr{7, 7};
  SendMessage(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  // Splits "midl" into "mi" at 5 and "dl" at 8. The break takes one position, so the last
  // paragraph moves from 10 to 11.
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\r"));
  EXPECT_EQ(align(e, 5, 5), PFA_CENTER);
  EXPECT_EQ(align(e, 8, 8), PFA_CENTER);
  // The alignment goes through RTF and back.
  HWND f = Make();
  In(f, Out(e));
  EXPECT_EQ(Text(f), Text(e));
  for (LONG at : {0, 5, 8, 11}) EXPECT_EQ(align(f, at, at), align(e, at, at)) << at;
  EXPECT_EQ(x(f, 11), x(e, 11));
  // And RTF written elsewhere says it with its own words.
  HWND g = Make();
  // Alignment carries over to the following paragraphs until it is changed, so \pard is what puts
  // b back to the left. The justified last paragraph is expected to report left.
  In(g, "{\\rtf1\\qc a\\par\\pard b\\par\\qr c\\par\\qj d}");
  EXPECT_EQ(Text(g), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(align(g, 0, 0), PFA_CENTER);
  EXPECT_EQ(align(g, 2, 2), PFA_LEFT);
  EXPECT_EQ(align(g, 4, 4), PFA_RIGHT);
  EXPECT_EQ(align(g, 6, 6), PFA_LEFT);
}

TEST_F(RichEditRtfTest, CopiedTextKeepsItsFormatsWhenPasted) {
  HWND from = Make();
  Type(from, Piece{"ab"});
  Type(from, Piece{kZhong + "c", CFM_BOLD | CFM_COLOR, CFE_BOLD, 0, 0, RGB(255, 0, 0)});
  // Takes "b" and the GBK character but not "a" or "c", so the copy crosses the boundary between
  // the plain and the bold red text.
  CHARRANGE cr{1, 3};
  SendMessage(from, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  SendMessage(from, WM_COPY, 0, 0);
  // Another rich edit control takes the formats, an edit control the text.
  HWND to = Make();
  SendMessage(to, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(to), "b" + kZhong);
  std::vector<Look> looks = Looks(to);
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0].effects & CFE_BOLD, 0u);
  EXPECT_EQ(looks[1].effects & CFE_BOLD, static_cast<DWORD>(CFE_BOLD));
  EXPECT_EQ(looks[1].color, RGB(255, 0, 0));
  HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, host, nullptr, nullptr, nullptr);
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), "b" + kZhong);
  // Text put on the clipboard alone pastes as text, without the RTF copied before.
  ASSERT_TRUE(OpenClipboard(host));
  // Drops the formats left by WM_COPY, RTF included. Without this the paste below could still pick
  // the old RTF over the new text.
  EmptyClipboard();
  // Three letters and the terminator CF_TEXT needs. The block must be movable for the clipboard to
  // take it.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 4);
  memcpy(GlobalLock(mem), "xyz", 4);
  GlobalUnlock(mem);
  // Once this succeeds the system owns the block, so the test doesn't free it.
  SetClipboardData(CF_TEXT, mem);
  CloseClipboard();
  SetWindowText(to, "");
  SendMessage(to, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(to), "xyz");
}

}  // namespace
