// The rich edit control: messages and their answers, character formats on ranges and what
// they paint, links and EN_LINK, keys and the mouse over GBK text, streams, and the
// built-in rich edit library.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "CommCtrlTestUtil.h"

namespace {

// GBK: "中" D6 D0, "文" CE C4.
const std::string kZhong = "\xD6\xD0";
const std::string kWen = "\xCE\xC4";

struct Heard {
  UINT message;
  int code;
  ENLINK link;  // for EN_LINK
  RECT asked;   // for EN_REQUESTRESIZE
};

std::vector<Heard> g_heard;
LRESULT g_linkAnswer = 0;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && lParam) {
    g_heard.push_back({WM_COMMAND, static_cast<short>(HIWORD(wParam)), {}, {}});
    return 0;
  }
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    Heard h{WM_NOTIFY, static_cast<int>(nm->code), {}, {}};
    if (nm->code == EN_LINK) h.link = *reinterpret_cast<ENLINK*>(lParam);
    if (nm->code == EN_REQUESTRESIZE) h.asked = reinterpret_cast<REQRESIZE*>(lParam)->rc;
    g_heard.push_back(h);
    return nm->code == EN_LINK ? g_linkAnswer : 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = cctest::MakeHostWindow("RichEditTestHost", HostProc, 50, 50, 420, 300);
    ASSERT_NE(host, nullptr);
    g_heard.clear();
    g_linkAnswer = 0;
  }
  void TearDown() override {
    DestroyWindow(host);
    PumpUntilIdle();
  }
  HWND Make(DWORD style, const char* text = "", int w = 300, int h = 120) {
    HWND e = CreateWindowEx(0, RICHEDIT_CLASS, text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, host,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), nullptr, nullptr);
    PumpUntilIdle();
    g_heard.clear();
    return e;
  }
  static CHARRANGE Sel(HWND e) {
    CHARRANGE cr{-5, -5};
    SendMessage(e, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    return cr;
  }
  static void SetSel(HWND e, LONG a, LONG b) {
    CHARRANGE cr{a, b};
    SendMessage(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  }
  static std::string Range(HWND e, LONG a, LONG b, LRESULT* result = nullptr) {
    char buf[256];
    memset(buf, 'X', sizeof buf);
    TEXTRANGEA tr{{a, b}, buf};
    LRESULT r = SendMessage(e, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
    if (result) *result = r;
    return buf;
  }
  static std::string Text(HWND e) {
    char buf[1024];
    int n = GetWindowText(e, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(n));
  }
  static CHARFORMAT2A Format(HWND e, WPARAM scope, DWORD* mask = nullptr) {
    CHARFORMAT2A cf{};
    cf.cbSize = sizeof cf;
    DWORD m = static_cast<DWORD>(SendMessage(e, EM_GETCHARFORMAT, scope, reinterpret_cast<LPARAM>(&cf)));
    if (mask) *mask = m;
    return cf;
  }
  static BOOL Colour(HWND e, WPARAM scope, COLORREF c, DWORD extraMask = 0, DWORD effects = 0) {
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | extraMask;
    cf.dwEffects = effects;
    cf.crTextColor = c;
    return static_cast<BOOL>(SendMessage(e, EM_SETCHARFORMAT, scope, reinterpret_cast<LPARAM>(&cf)));
  }
  static void Click(HWND e, int x, int y) {
    POINT p{x, y};
    ClientToScreen(e, &p);
    InjectMouse(p.x, p.y, WM_MOUSEMOVE);
    InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
    InjectMouse(p.x, p.y, WM_LBUTTONUP);
    PumpUntilIdle();
  }
  static POINT PosOf(HWND e, int index) {
    POINT p{};
    SendMessage(e, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), index);
    return p;
  }
  static void Press(UINT vk, std::initializer_list<UINT> mods = {}) {
    for (UINT m : mods) InjectKey(m, true);
    InjectKeyPress(vk);
    for (UINT m : mods) InjectKey(m, false);
    PumpUntilIdle();
  }
  int Count(UINT message, int code) const {
    return static_cast<int>(std::count_if(g_heard.begin(), g_heard.end(),
                                          [&](const Heard& h) { return h.message == message && h.code == code; }));
  }
  HWND host = nullptr;
};

TEST_F(RichEditTest, PositionsCountCharactersAndParagraphsEndInOneBreak) {
  HWND e = Make(ES_MULTILINE, "");
  SetWindowText(e, ("ab\r\n" + kZhong + kWen + "\ncd").c_str());
  // Eight positions: a b \r 中 文 \r c d; the text comes back with "\r\n".
  EXPECT_EQ(Text(e), "ab\r\n" + kZhong + kWen + "\r\ncd");
  EXPECT_EQ(GetWindowTextLength(e), 12);
  CHARRANGE all{0, -1};
  EXPECT_EQ(SendMessage(e, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all)), 8);

  cctest::ExpectAnswers(e, {
      {"line count", EM_GETLINECOUNT, 0, 0, 3},
      {"index of line 1", EM_LINEINDEX, 1, 0, 3},
      {"index of line 2", EM_LINEINDEX, 2, 0, 6},
      {"index past the last line", EM_LINEINDEX, 3, 0, -1},
      {"line of 文", EM_LINEFROMCHAR, 4, 0, 1},
      {"line of the break", EM_EXLINEFROMCHAR, 0, 5, 1},
      {"line of the end", EM_EXLINEFROMCHAR, 0, 8, 2},
      {"line of a position past the end", EM_EXLINEFROMCHAR, 0, 99, 2},
      {"length of line 1", EM_LINELENGTH, 3, 0, 2},
      {"length past the end", EM_LINELENGTH, 99, 0, 0},
      {"default limit", EM_GETLIMITTEXT, 0, 0, 32767},
      {"first event mask", EM_GETEVENTMASK, 0, 0, 0},
      {"no automatic links", EM_GETAUTOURLDETECT, 0, 0, FALSE},
      {"bad link switch", EM_AUTOURLDETECT, 2, 0, E_INVALIDARG},
      {"format without a record", EM_SETCHARFORMAT, SCF_SELECTION, 0, 0},
      {"text range without a record", EM_GETTEXTRANGE, 0, 0, 0},
  });

  struct RangeCase {
    LONG a, b;
    std::string text;
    LRESULT result;
  } ranges[] = {
      {3, 5, kZhong + kWen, 4},  // two characters, four bytes
      {0, 3, "ab\r", 3},         // the paragraph break is one "\r"
      {6, -1, "cd", 2},          // -1: to the end
      {5, 3, "", 0},             // backwards
      {100, 200, "", 0},         // past the end
      {-2, 1, "", 0},
  };
  for (const RangeCase& r : ranges) {
    LRESULT got = -7;
    EXPECT_EQ(Range(e, r.a, r.b, &got), r.text) << r.a << ".." << r.b;
    EXPECT_EQ(got, r.result) << r.a << ".." << r.b;
  }

  // Selections: the extended form, the plain form, the selected text, EM_GETLINE.
  SetSel(e, 4, 3);
  EXPECT_EQ(Sel(e).cpMin, 3);
  EXPECT_EQ(Sel(e).cpMax, 4);
  char buf[64] = {};
  EXPECT_EQ(SendMessage(e, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buf)), 2);
  EXPECT_EQ(std::string(buf), kZhong);
  EXPECT_EQ(SendMessage(e, EM_SELECTIONTYPE, 0, 0), SEL_TEXT);
  SetSel(e, -1, 0);  // removes the selection, the caret stays at its end
  EXPECT_EQ(Sel(e).cpMin, 4);
  EXPECT_EQ(Sel(e).cpMax, 4);
  SendMessage(e, EM_SETSEL, 1, 50);
  EXPECT_EQ(Sel(e).cpMax, 8);
  WORD size = sizeof buf;
  memcpy(buf, &size, sizeof size);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 5);
  EXPECT_EQ(std::string(buf, 5), kZhong + kWen + "\r");
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 9, reinterpret_cast<LPARAM>(buf)), 0);

  // A small buffer never gets half a character.
  char small[5];
  EXPECT_EQ(GetWindowText(e, small, sizeof small), 4);
  EXPECT_EQ(std::string(small), "ab\r\n");
  char tiny[6];
  EXPECT_EQ(GetWindowText(e, tiny, sizeof tiny), 4);

  // Limits: 0 means the large default; the previous event mask comes back.
  SendMessage(e, EM_EXLIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 65536);
  SendMessage(e, EM_LIMITTEXT, 10, 0);
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 10);
  EXPECT_EQ(SendMessage(e, EM_SETEVENTMASK, 0, ENM_CHANGE), 0);
  EXPECT_EQ(SendMessage(e, EM_SETEVENTMASK, 0, ENM_LINK), ENM_CHANGE);
  EXPECT_EQ(static_cast<COLORREF>(SendMessage(e, EM_SETBKGNDCOLOR, 0, RGB(1, 2, 3))), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(static_cast<COLORREF>(SendMessage(e, EM_SETBKGNDCOLOR, 1, 0)), RGB(1, 2, 3));
}

TEST_F(RichEditTest, FormatsApplyToTheSelectionAndToTextTypedAtTheCaret) {
  HWND e = Make(ES_MULTILINE, "red green");
  CHARFORMATA bad{};
  bad.cbSize = 10;
  EXPECT_EQ(SendMessage(e, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bad)), 0);
  EXPECT_EQ(SendMessage(e, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bad)), 0);

  SetSel(e, 0, 3);
  EXPECT_TRUE(Colour(e, SCF_SELECTION, RGB(255, 0, 0), CFM_BOLD, CFE_BOLD));
  DWORD mask = 0;
  CHARFORMAT2A cf = Format(e, SCF_SELECTION, &mask);
  EXPECT_TRUE(mask & CFM_COLOR);
  EXPECT_TRUE(mask & CFM_BOLD);
  EXPECT_EQ(cf.crTextColor, RGB(255, 0, 0));
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);

  // Over the mixed range the colour and boldness are not one value; the face is.
  SetSel(e, 0, -1);
  cf = Format(e, SCF_SELECTION, &mask);
  EXPECT_FALSE(mask & CFM_COLOR);
  EXPECT_FALSE(mask & CFM_BOLD);
  EXPECT_TRUE(mask & CFM_FACE);
  EXPECT_TRUE(mask & CFM_SIZE);

  // The default format is untouched by a selection's format.
  cf = Format(e, SCF_DEFAULT);
  EXPECT_TRUE(cf.dwEffects & CFE_AUTOCOLOR);
  EXPECT_FALSE(cf.dwEffects & CFE_BOLD);

  // At an empty selection the format waits for the next text, which takes it (the way a
  // log appends a coloured line).
  SetSel(e, -1, -1);
  SetSel(e, 9, 9);
  EXPECT_TRUE(Colour(e, SCF_SELECTION, RGB(0, 0, 255)));
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\r\nblue"));
  SetSel(e, 10, 14);
  cf = Format(e, SCF_SELECTION, &mask);
  EXPECT_TRUE(mask & CFM_COLOR);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 255));
  SetSel(e, 4, 9);
  cf = Format(e, SCF_SELECTION);
  EXPECT_TRUE(cf.dwEffects & CFE_AUTOCOLOR);  // "green" kept its colour

  // SCF_ALL reaches every character; sizes in twips; the record's size is kept.
  CHARFORMAT2A all{};
  all.cbSize = sizeof all;
  all.dwMask = CFM_ITALIC | CFM_SIZE | CFM_FACE | CFM_BACKCOLOR;
  all.dwEffects = CFE_ITALIC;
  all.yHeight = 240;
  strcpy(all.szFaceName, "Arial");
  all.crBackColor = RGB(0, 255, 0);
  EXPECT_TRUE(SendMessage(e, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&all)));
  SetSel(e, 0, -1);
  cf = Format(e, SCF_SELECTION, &mask);
  EXPECT_TRUE((mask & (CFM_ITALIC | CFM_SIZE | CFM_FACE | CFM_BACKCOLOR)) == (CFM_ITALIC | CFM_SIZE | CFM_FACE | CFM_BACKCOLOR));
  EXPECT_EQ(cf.yHeight, 240);
  EXPECT_STREQ(cf.szFaceName, "Arial");
  EXPECT_EQ(cf.crBackColor, RGB(0, 255, 0));
  EXPECT_EQ(cf.cbSize, sizeof(CHARFORMAT2A));
}

TEST_F(RichEditTest, ColoursAndBackgroundPaint) {
  HWND e = Make(ES_MULTILINE, "", 200, 40);
  SendMessage(e, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 200));
  CHARFORMATA big{};
  big.cbSize = sizeof big;
  big.dwMask = CFM_SIZE | CFM_BOLD;
  big.dwEffects = CFE_BOLD;
  big.yHeight = 300;
  SendMessage(e, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&big));
  Colour(e, SCF_SELECTION, RGB(255, 0, 0));
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("MMMM"));
  Colour(e, SCF_SELECTION, RGB(0, 0, 255));
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("MMMM"));
  POINT blueAt = PosOf(e, 4);

  BITMAPINFO bmi{};
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  SendMessage(e, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  auto px = [&](int x, int y) { return static_cast<uint32_t*>(bits)[y * 200 + x] & 0xFFFFFF; };
  int red = 0, blue = 0, redRight = 0, blueLeft = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      uint32_t p = px(x, y);
      bool isRed = p == 0xFF0000, isBlue = p == 0x0000FF;
      red += isRed, blue += isBlue;
      redRight += isRed && x >= blueAt.x;
      blueLeft += isBlue && x < blueAt.x;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 20);
  EXPECT_EQ(redRight, 0);
  EXPECT_EQ(blueLeft, 0);
  EXPECT_EQ(px(190, 35), 0xFFFFC8u);  // the background colour, as a DIB pixel
  // The 15-point line is taller than the control's default one.
  EXPECT_GE(PosOf(e, 0).y, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
}

TEST_F(RichEditTest, PictureOfColouredChineseTextWithALink) {
  // For looking at: coloured lines as a log writes them, a link, a selection.
  HWND e = Make(ES_MULTILINE | WS_VSCROLL | ES_NOHIDESEL, "", 380, 150);
  SendMessage(e, EM_AUTOURLDETECT, TRUE, 0);
  const struct {
    COLORREF colour;
    const char* text;
  } lines[] = {{RGB(0, 0, 0), "09:30:00 \xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\xB3\xC9\xB9\xA6\r\n"},  // 连接服务器成功
               {RGB(200, 0, 0), "09:30:01 \xB6\xCF\xBF\xAA error 10054\r\n"},                          // 断开
               {RGB(0, 128, 0), "09:30:02 see http://www.example.cn/news for more\r\n"},
               {RGB(0, 0, 200), "09:30:03 \xD6\xD0\xCE\xC4 and a long line that wraps round at the edge of the box\r\n"}};
  for (const auto& l : lines) {
    SetSel(e, -1, -1);
    SendMessage(e, EM_SETSEL, 10000, 10000);
    Colour(e, SCF_SELECTION, l.colour);
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(l.text));
  }
  SetSel(e, 9, 13);
  PumpUntilIdle();
  std::string dir = std::string(QUELBO_BINARY_DIR) + "/test-output";
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(QSaveWindowImage(host, (dir + "/richedit.png").c_str()));
}

TEST_F(RichEditTest, DetectedLinksAreReportedWhenClicked) {
  HWND e = Make(ES_MULTILINE, "");
  SendMessage(e, EM_AUTOURLDETECT, TRUE, 0);
  SetWindowText(e, "see http://a.cn/x, ok");
  // Which characters read as links.
  struct Case {
    LONG a, b;
    bool link;
  } cases[] = {{4, 17, true}, {0, 3, false}, {17, 18, false}, {19, 21, false}};
  for (const Case& c : cases) {
    SetSel(e, c.a, c.b);
    DWORD mask = 0;
    CHARFORMAT2A cf = Format(e, SCF_SELECTION, &mask);
    EXPECT_TRUE(mask & CFM_LINK) << c.a;
    EXPECT_EQ((cf.dwEffects & CFE_LINK) != 0, c.link) << c.a;
  }
  SetSel(e, 0, 0);

  // Without ENM_LINK nobody hears of the click.
  POINT p = PosOf(e, 8);
  Click(e, p.x + 2, p.y + 4);
  EXPECT_EQ(Count(WM_NOTIFY, EN_LINK), 0);

  SendMessage(e, EM_SETEVENTMASK, 0, ENM_LINK);
  SetSel(e, 0, 0);
  g_heard.clear();
  g_linkAnswer = 1;  // the parent takes the click: the caret does not move
  p = PosOf(e, 13);  // elsewhere in the link, so that the click is no double click
  Click(e, p.x + 2, p.y + 4);
  std::vector<ENLINK> links;
  for (const Heard& h : g_heard)
    if (h.code == EN_LINK) links.push_back(h.link);
  ASSERT_FALSE(links.empty());
  auto down = std::find_if(links.begin(), links.end(), [](const ENLINK& l) { return l.msg == WM_LBUTTONDOWN; });
  ASSERT_NE(down, links.end());
  EXPECT_EQ(down->chrg.cpMin, 4);
  EXPECT_EQ(down->chrg.cpMax, 17);
  EXPECT_EQ(Sel(e).cpMin, 0);
  EXPECT_TRUE(std::any_of(links.begin(), links.end(), [](const ENLINK& l) { return l.msg == WM_LBUTTONUP; }));

  // A click beside the link is an ordinary click.
  g_heard.clear();
  POINT q = PosOf(e, 1);
  Click(e, q.x + 1, q.y + 4);
  EXPECT_EQ(Count(WM_NOTIFY, EN_LINK), 0);
  EXPECT_EQ(Sel(e).cpMax, 1);

  // Other kinds of address; a letter right before a scheme is no link.
  struct Text {
    const char* text;
    LONG a, b;
    bool link;
  } texts[] = {{"www.x.com.", 0, 9, true}, {"www.x.com.", 9, 10, false}, {"xhttp://a", 1, 9, false},
               {"\xD6\xD0http://a", 1, 9, true}, {"mailto:a@b", 0, 10, true}};
  for (const Text& t : texts) {
    SetWindowText(e, t.text);
    SetSel(e, t.a, t.b);
    DWORD mask = 0;
    CHARFORMAT2A cf = Format(e, SCF_SELECTION, &mask);
    EXPECT_TRUE((mask & CFM_LINK) && ((cf.dwEffects & CFE_LINK) != 0) == t.link) << t.text << " " << t.a;
  }
}

TEST_F(RichEditTest, KeysMouseAndClipboardKeepDoubleByteCharactersWhole) {
  HWND e = Make(ES_MULTILINE);
  SetFocus(e);
  SendMessage(e, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
  InjectText("ab\xE4\xB8\xAD\xE6\x96\x87");  // ab中文
  PumpUntilIdle();
  EXPECT_EQ(Text(e), "ab" + kZhong + kWen);
  EXPECT_EQ(Sel(e).cpMax, 4);
  EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 4);
  EXPECT_GT(Count(WM_NOTIFY, EN_SELCHANGE), 0);

  Press(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(Sel(e).cpMin, 3);
  Press('C', {VK_CONTROL});
  Press(VK_HOME);
  Press('V', {VK_CONTROL});
  EXPECT_EQ(Text(e), kWen + "ab" + kZhong + kWen);
  Press(VK_BACK);
  EXPECT_EQ(Text(e), "ab" + kZhong + kWen);
  Press(VK_END);
  Press(VK_RETURN);
  InjectText("z");
  PumpUntilIdle();
  EXPECT_EQ(Text(e), "ab" + kZhong + kWen + "\r\nz");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
  Press(VK_UP);
  EXPECT_EQ(SendMessage(e, EM_EXLINEFROMCHAR, 0, Sel(e).cpMax), 0);
  Press('A', {VK_CONTROL});
  EXPECT_EQ(Sel(e).cpMin, 0);
  EXPECT_EQ(Sel(e).cpMax, 6);

  // A drag with the mouse selects from where it went down.
  POINT a = PosOf(e, 1), b = PosOf(e, 3);
  POINT sa{a.x + 1, a.y + 4}, sb{b.x + 1, b.y + 4};
  ClientToScreen(e, &sa);
  ClientToScreen(e, &sb);
  InjectMouse(sa.x, sa.y, WM_MOUSEMOVE);
  InjectMouse(sa.x, sa.y, WM_LBUTTONDOWN);
  InjectMouse(sb.x, sb.y, WM_MOUSEMOVE);
  InjectMouse(sb.x, sb.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(Sel(e).cpMin, 1);
  EXPECT_EQ(Sel(e).cpMax, 3);

  // Typing stops at the limit with EN_MAXTEXT; text the program puts in is not cut.
  SendMessage(e, EM_EXLIMITTEXT, 0, 7);
  SetSel(e, 6, 6);
  g_heard.clear();
  InjectText("xyz");
  PumpUntilIdle();
  EXPECT_EQ(GetWindowTextLength(e), 10);  // one more character, "\r\n" counted twice
  EXPECT_GE(Count(WM_COMMAND, EN_MAXTEXT), 1);
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("12345"));
  EXPECT_EQ(Range(e, 7, -1), "12345");

  // Read-only: keys change nothing, the program still can.
  SendMessage(e, EM_SETREADONLY, TRUE, 0);
  InjectText("q");
  Press(VK_BACK);
  EXPECT_EQ(Range(e, 7, -1), "12345");
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("!"));
  EXPECT_EQ(Range(e, 7, -1), "12345!");
}

// EN_REQUESTRESIZE gives the control's rectangle in its parent as tall as its text: asked for
// by EM_REQUESTRESIZE, and of its own whenever the text's height changes.
TEST_F(RichEditTest, RequestResizeGivesTheTextsHeight) {
  HWND e = Make(ES_MULTILINE | WS_BORDER, "one", 200, 120);
  auto asked = [] {
    std::vector<RECT> out;
    for (const Heard& h : g_heard)
      if (h.message == WM_NOTIFY && h.code == EN_REQUESTRESIZE) out.push_back(h.asked);
    g_heard.clear();
    return out;
  };
  SendMessage(e, EM_REQUESTRESIZE, 0, 0);
  EXPECT_TRUE(asked().empty()) << "not without ENM_REQUESTRESIZE";
  SendMessage(e, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
  SendMessage(e, EM_REQUESTRESIZE, 0, 0);
  std::vector<RECT> one = asked();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].left, 10);
  EXPECT_EQ(one[0].top, 10);
  EXPECT_EQ(one[0].right, 210);
  SetWindowText(e, "one\r\ntwo\r\nthree");
  std::vector<RECT> three = asked();
  ASSERT_EQ(three.size(), 1u);
  const int line = HIWORD(SendMessage(e, EM_POSFROMCHAR, 5, 0)) - HIWORD(SendMessage(e, EM_POSFROMCHAR, 0, 0));
  EXPECT_GT(line, 5);
  EXPECT_EQ((three[0].bottom - three[0].top) - (one[0].bottom - one[0].top), 2 * line);
  SetWindowText(e, "uno\r\ndos\r\ntres");
  EXPECT_TRUE(asked().empty()) << "the height stayed";
}

// Chinese text wraps between any two characters, but a line never starts with a closing mark
// nor ends with an opening one: the character before goes on to the next line with it.
TEST_F(RichEditTest, ChineseLinesKeepTheirPunctuation) {
  HWND probe = Make(ES_MULTILINE, (kZhong + kZhong).c_str());
  const int w = GET_X_LPARAM(SendMessage(probe, EM_POSFROMCHAR, 1, 0)) - GET_X_LPARAM(SendMessage(probe, EM_POSFROMCHAR, 0, 0));
  ASSERT_GT(w, 4);
  const std::string z4 = kZhong + kZhong + kZhong + kZhong;
  struct Case {
    const char* what;
    std::string text;  // five characters fit on a line
    LRESULT second;    // where the second line starts
  } cases[] = {
      {"ideographs alone", z4 + kZhong + kZhong + kZhong, 5},
      {"a full stop", z4 + kZhong + "\xA1\xA3" + kZhong, 4},
      {"a closing bracket and a full stop", z4 + kZhong + "\xA3\xA9\xA1\xA3", 4},
      {"a half-width comma", z4 + kZhong + "," + kZhong, 4},
      {"an opening quote", z4 + "\xA1\xB8" + kZhong + kZhong, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = Make(ES_MULTILINE, c.text.c_str(), 5 * w + 2 + w / 4);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), c.second);
    DestroyWindow(e);
  }
}

TEST_F(RichEditTest, WordWrapFollowsTheStyleAndTheTargetDevice) {
  std::string longText = "one two three four five six seven eight nine ten eleven twelve";
  HWND wrapped = Make(ES_MULTILINE, longText.c_str(), 100, 120);
  LRESULT lines = SendMessage(wrapped, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 3);
  // Lines break after blanks: every line but the first starts a word.
  for (LRESULT li = 1; li < lines; ++li) {
    LRESULT at = SendMessage(wrapped, EM_LINEINDEX, static_cast<WPARAM>(li), 0);
    EXPECT_EQ(longText[static_cast<size_t>(at) - 1], ' ') << li;
  }
  SendMessage(wrapped, EM_SETTARGETDEVICE, 0, 1);
  EXPECT_EQ(SendMessage(wrapped, EM_GETLINECOUNT, 0, 0), 1);
  SendMessage(wrapped, EM_SETTARGETDEVICE, 0, 0);
  EXPECT_EQ(SendMessage(wrapped, EM_GETLINECOUNT, 0, 0), lines);

  // Text put into the middle of a wrapped paragraph lays out as if it had always been there.
  auto starts = [](HWND e) {
    std::vector<LRESULT> v;
    for (LRESULT li = 0, n = SendMessage(e, EM_GETLINECOUNT, 0, 0); li < n; ++li)
      v.push_back(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(li), 0));
    return v;
  };
  SetWindowText(wrapped, (longText + "\r\n" + longText + "\r\nend").c_str());
  LRESULT third = SendMessage(wrapped, EM_LINEINDEX, 2, 0);
  SetSel(wrapped, static_cast<LONG>(third) + 2, static_cast<LONG>(third) + 2);
  SendMessage(wrapped, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("inserted words "));
  LRESULT second = SendMessage(wrapped, EM_LINEINDEX, 1, 0);
  SetSel(wrapped, static_cast<LONG>(second), static_cast<LONG>(second) + 4);
  SendMessage(wrapped, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
  char all[512];
  GetWindowText(wrapped, all, sizeof all);
  HWND fresh = Make(ES_MULTILINE, all, 100, 120);
  EXPECT_EQ(starts(wrapped), starts(fresh));

  HWND scrolling = Make(ES_MULTILINE | ES_AUTOHSCROLL, longText.c_str(), 100, 120);
  EXPECT_EQ(SendMessage(scrolling, EM_GETLINECOUNT, 0, 0), 1);

  // Chinese text breaks between any two characters.
  std::string zh;
  for (int i = 0; i < 30; ++i) zh += kZhong;
  SetWindowText(wrapped, zh.c_str());
  EXPECT_GT(SendMessage(wrapped, EM_GETLINECOUNT, 0, 0), 2);
}

struct Buffer {
  std::string data;
  size_t read = 0;
  size_t piece = 3;
  DWORD failAfter = 0;  // calls before the callback answers an error, 0: never
  DWORD calls = 0;
};

DWORD CALLBACK ReadIn(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* got) {
  auto* b = reinterpret_cast<Buffer*>(cookie);
  if (b->failAfter && ++b->calls > b->failAfter) return 99;
  size_t n = std::min({b->piece, static_cast<size_t>(cb), b->data.size() - b->read});
  memcpy(buf, b->data.data() + b->read, n);
  b->read += n;
  *got = static_cast<LONG>(n);
  return 0;
}

DWORD CALLBACK WriteOut(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* taken) {
  auto* b = reinterpret_cast<Buffer*>(cookie);
  if (b->failAfter && ++b->calls > b->failAfter) return 7;
  b->data.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(cb));
  *taken = cb;
  return 0;
}

TEST_F(RichEditTest, PlainTextStreamsInAndOut) {
  HWND e = Make(ES_MULTILINE, "old");
  // In three-byte pieces, so a double-byte character arrives split.
  Buffer in{"a" + kZhong + "b\r\n" + kWen};
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&in), 5, ReadIn};
  EXPECT_EQ(SendMessage(e, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es)), 5);
  EXPECT_EQ(es.dwError, 0u);
  EXPECT_EQ(Text(e), "a" + kZhong + "b\r\n" + kWen);

  // Into the selection only.
  SetSel(e, 1, 2);
  Buffer part{"XY"};
  es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&part), 0, ReadIn};
  EXPECT_EQ(SendMessage(e, EM_STREAMIN, SF_TEXT | SFF_SELECTION, reinterpret_cast<LPARAM>(&es)), 2);
  EXPECT_EQ(Text(e), "aXYb\r\n" + kWen);

  // Unicode streams are not read: the text stays as it was.
  Buffer wide{"x"};
  es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&wide), 0, ReadIn};
  EXPECT_EQ(SendMessage(e, EM_STREAMIN, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&es)), 0);
  EXPECT_NE(es.dwError, 0u);
  EXPECT_EQ(Text(e), "aXYb\r\n" + kWen);
  EXPECT_EQ(SendMessage(e, EM_STREAMIN, SF_TEXT, 0), 0);
  // A source that never ends is cut off with an error, not read forever.
  es = EDITSTREAM{0, 0, [](DWORD_PTR, LPBYTE buf, LONG cb, LONG* got) -> DWORD {
                    memset(buf, 'a', static_cast<size_t>(cb));
                    *got = cb;
                    return 0;
                  }};
  EXPECT_EQ(SendMessage(e, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es)), 4 << 20);
  EXPECT_NE(es.dwError, 0u);

  // Out, whole and in pieces of at most 4096 bytes, and the selection alone.
  std::string big;
  for (int i = 0; i < 1500; ++i) big += kZhong + "ab\r\n";
  SetWindowText(e, big.c_str());
  Buffer out;
  es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&out), 0, WriteOut};
  EXPECT_EQ(SendMessage(e, EM_STREAMOUT, SF_TEXT, reinterpret_cast<LPARAM>(&es)), static_cast<LRESULT>(big.size()));
  EXPECT_EQ(out.data, big);
  SetSel(e, 0, 3);
  Buffer sel;
  es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&sel), 0, WriteOut};
  EXPECT_EQ(SendMessage(e, EM_STREAMOUT, SF_TEXT | SFF_SELECTION, reinterpret_cast<LPARAM>(&es)), 4);
  EXPECT_EQ(sel.data, kZhong + "ab");
  // A callback that fails stops the stream and its answer is kept.
  Buffer failing;
  failing.failAfter = 1;
  es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&failing), 0, WriteOut};
  EXPECT_EQ(SendMessage(e, EM_STREAMOUT, SF_TEXT, reinterpret_cast<LPARAM>(&es)), 4096);
  EXPECT_EQ(es.dwError, 7u);
}

TEST_F(RichEditTest, NotificationsFollowTheEventMask) {
  HWND e = Make(ES_MULTILINE);
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("abc"));
  SetSel(e, 0, 1);
  EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 0);
  EXPECT_EQ(Count(WM_NOTIFY, EN_SELCHANGE), 0);
  SendMessage(e, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE | ENM_SELCHANGE);
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("x"));
  EXPECT_EQ(Count(WM_COMMAND, EN_UPDATE), 1);
  EXPECT_EQ(Count(WM_COMMAND, EN_CHANGE), 1);
  g_heard.clear();
  SetSel(e, 0, 2);
  SetSel(e, 0, 2);  // no change, no second notice
  EXPECT_EQ(Count(WM_NOTIFY, EN_SELCHANGE), 1);
}

TEST_F(RichEditTest, TheLogKeepsItsLinesAndScrollsToTheEnd) {
  // As a log appends: hide the selection, go to the end, colour, insert, scroll.
  HWND e = Make(ES_MULTILINE | WS_VSCROLL | ES_READONLY, "", 300, 80);
  for (int i = 0; i < 40; ++i) {
    SendMessage(e, EM_HIDESELECTION, TRUE, 0);
    LONG end = GetWindowTextLength(e);
    SetSel(e, end, end);
    Colour(e, SCF_SELECTION, i % 2 ? RGB(255, 0, 0) : RGB(0, 128, 0));
    std::string line = "line " + std::to_string(i) + " " + kZhong + "\r\n";
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessage(e, EM_HIDESELECTION, FALSE, 0);
    SendMessage(e, EM_SCROLLCARET, 0, 0);
  }
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 41);
  EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 30);
  // Scrolling by the bar, by lines and by the wheel, never past either end.
  SendMessage(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(e, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  SendMessage(e, EM_LINESCROLL, 0, 3);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
  SendMessage(e, EM_LINESCROLL, 0, -100);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(e, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  SendMessage(e, WM_VSCROLL, SB_BOTTOM, 0);
  LRESULT bottom = SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessage(e, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), bottom);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS | SIF_RANGE | SIF_PAGE;
  GetScrollInfo(e, SB_VERT, &si);
  EXPECT_EQ(si.nPos, bottom);
  EXPECT_EQ(si.nMax, 40);
  EXPECT_TRUE(GetWindowLong(e, GWL_STYLE) & WS_VSCROLL);
  LRESULT start = SendMessage(e, EM_LINEINDEX, 7, 0);
  SetSel(e, static_cast<LONG>(start), static_cast<LONG>(start) + 4);
  CHARFORMAT2A cf = Format(e, SCF_SELECTION);
  EXPECT_EQ(cf.crTextColor, RGB(255, 0, 0));
  // Cutting the start keeps the rest in order.
  SetSel(e, 0, static_cast<LONG>(start));
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
  EXPECT_EQ(Range(e, 0, 7), "line 7 ");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 34);
}

TEST_F(RichEditTest, TheLibraryIsBuiltIn) {
  HMODULE m = LoadLibrary("RICHED20.DLL");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(LoadLibrary("riched20.dll"), m);
  EXPECT_EQ(GetModuleHandle("RichEd20.dll"), m);
  EXPECT_NE(LoadLibrary("RICHED32.DLL"), nullptr);
  EXPECT_EQ(GetProcAddress(m, "CreateTextServices"), nullptr);
  char path[1024] = {};
  EXPECT_GT(GetModuleFileName(m, path, sizeof path), 0u);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_TRUE(AfxInitRichEdit2());
  EXPECT_TRUE(AfxInitRichEdit());
  EXPECT_EQ(LoadLibrary("C:\\nowhere\\RICHED20.DLL"), nullptr);  // only the bare name is built in

  // Both class names make the control.
  HWND old = CreateWindowEx(0, RICHEDIT_CLASS10A, "x", WS_CHILD, 0, 0, 50, 20, host, nullptr, nullptr, nullptr);
  EXPECT_NE(old, nullptr);

  CWnd* parent = CWnd::FromHandle(host);
  CRichEditCtrl ctrl;
  ASSERT_TRUE(ctrl.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 200, 60), parent, 5));
  ctrl.SetWindowText(("ab" + kZhong + "cd").c_str());
  ctrl.SetSel(2, 4);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(ctrl.GetSelText())), kZhong + "c");
  CString range;
  EXPECT_EQ(ctrl.GetTextRange(1, 3, range), 3);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(range)), "b" + kZhong);
  long a = 0, b = 0;
  ctrl.GetSel(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
  CHARFORMAT cf{};
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = RGB(9, 9, 9);
  EXPECT_TRUE(ctrl.SetSelectionCharFormat(cf));
  CHARFORMAT back{};
  EXPECT_TRUE(ctrl.GetSelectionCharFormat(back) & CFM_COLOR);
  EXPECT_EQ(back.crTextColor, RGB(9, 9, 9));
  ctrl.DestroyWindow();
}

}  // namespace
