// How pages look: tables with their legacy attributes, coloured fonts, images, the body's
// colours and the default font of <basefont>.
#include <gtest/gtest.h>

#include <filesystem>

#include "BrowserTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Counts the pixels inside a rectangle of the document window that pass a test.
template <class Test>
int CountPixels(HWND doc, RECT r, Test test) {
  // A loaded document may not have painted yet: what waits to be painted is painted first.
  RedrawWindow(doc, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT w;
  GetWindowRect(doc, &w);
  HDC screen = GetDC(nullptr);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (test(GetPixel(screen, w.left + x, w.top + y))) ++n;
  ReleaseDC(nullptr, screen);
  return n;
}

int CountColour(HWND doc, RECT r, COLORREF c) {
  return CountPixels(doc, r, [c](COLORREF p) { return p == c; });
}

// Pixels of mostly one primary colour (text is smoothed at its edges): 0 red, 1 green, 2 blue.
int CountPrimary(HWND doc, RECT r, int which) {
  return CountPixels(doc, r, [which](COLORREF c) {
    int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    return v[which] > 180 && v[(which + 1) % 3] < 90 && v[(which + 2) % 3] < 90;
  });
}

// A 4x4 blue BMP (24-bit, bottom-up).
std::string BlueBmp() {
  std::string b = "BM";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 255); };
  auto u16 = [&](uint16_t v) { b += static_cast<char>(v & 255); b += static_cast<char>(v >> 8); };
  u32(54 + 48); u32(0); u32(54);
  u32(40); u32(4); u32(4); u16(1); u16(24); u32(0); u32(48); u32(2835); u32(2835); u32(0); u32(0);
  for (int i = 0; i < 16; ++i) b += std::string("\xFF\x00\x00", 3);
  return b;
}

TEST(WebBrowserPaint, DrawsATableColouredFontsAndAnImage) {
  TempDir dir;
  dir.Write("blue.bmp", BlueBmp());
  std::string page = dir.Write(
      "t.htm",
      Gbk("<HEAD><meta charset=gb2312><BASEFONT face=宋体 size=3 ></HEAD><title>x</title>"
          "<BODY text=RGB(0,0,0) bgColor=RGB(255,255,224) style=\"margin:0\">"
          "<table border=1 cellpadding=4 cellspacing=0 width=200 bgcolor=#ffffff>"
          "<tr><td bgcolor=#00ff00 width=100><font color=red size=5>涨</font></td>"
          "<td><font color=\"#0000ff\">跌</font></td></tr></table>"
          "<img src=\"blue.bmp\" width=20 height=10><br><a href=\"x.htm\">WWWW</a></BODY>"));
  BrowserHost host(300, 200);
  ASSERT_TRUE(host.Go(page));
  HWND doc = host.Doc();
  RECT whole{0, 0, 300, 200};
  // The page's own background (bgColor written as RGB(...)) around the table.
  EXPECT_EQ(CountColour(doc, RECT{250, 0, 300, 20}, RGB(255, 255, 224)), 50 * 20);
  EXPECT_GT(CountColour(doc, whole, RGB(0, 255, 0)), 800);  // the green cell
  EXPECT_GT(CountPrimary(doc, RECT{0, 0, 100, 30}, 0), 20);  // red text in the first cell
  EXPECT_GT(CountPrimary(doc, RECT{100, 0, 200, 30}, 2), 10);  // blue text in the second
  EXPECT_EQ(CountColour(doc, RECT{0, 28, 40, 44}, RGB(0, 0, 255)), 20 * 10);  // the picture
  EXPECT_GT(CountPrimary(doc, RECT{0, 44, 60, 70}, 2), 20);  // a link, blue and underlined
  // The table is 200 pixels wide with a border: a grey line down its right edge.
  EXPECT_EQ(CountColour(doc, RECT{199, 5, 200, 15}, RGB(0x55, 0x55, 0x55)), 10);
}

// A no-break space has no GBK form: it is drawn as the blank it stands for, not as marks.
TEST(WebBrowserPaint, NoBreakSpacesAreBlank) {
  TempDir dir;
  std::string page = dir.Write(
      "n.htm", "<BODY style=\"margin:0\" bgColor=#ffffff><P>&nbsp;&nbsp;&nbsp;&nbsp;</P>"
               "<table><tr><td>&nbsp;</td><td>&nbsp;</td></tr></table></BODY>");
  BrowserHost host(300, 200);
  ASSERT_TRUE(host.Go(page));
  EXPECT_EQ(CountPixels(host.Doc(), RECT{0, 0, 300, 200}, [](COLORREF c) { return c != RGB(255, 255, 255); }), 0);
}

// Pictures and style sheets of a page from a web server come after the page and are laid out
// when they do (the picture is at the corner once the sheet took the body's margin away).
TEST(WebBrowserPaint, ImagesFromTheServerArriveLater) {
  HttpFixture server;
  server.Set("/p.htm", {200, "text/html", "<html><head><link rel=\"stylesheet\" href=\"s.css\"></head>"
                                          "<body><img src=\"img/blue.bmp\"></body></html>"});
  server.Set("/s.css", {200, "text/css", "body { margin: 0 }"});
  server.Set("/img/blue.bmp", {200, "image/bmp", BlueBmp()});
  BrowserHost host(200, 100);
  ASSERT_TRUE(host.Go(server.Url("/p.htm")));
  // The sheet and the picture load side by side and either may come first. Only the picture at
  // the left edge shows both have arrived (under the default margin it starts at x = 8).
  ASSERT_TRUE(WaitFor([&] { return CountColour(host.Doc(), RECT{0, 0, 4, 20}, RGB(0, 0, 255)) == 16; }, 30000));
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);

  // Many pictures are fetched a few at a time, and all of them come.
  std::string many = "<html><body style=\"margin:0\">";
  for (int i = 0; i < 12; ++i) {
    server.Set("/img/" + std::to_string(i) + ".bmp", {200, "image/bmp", BlueBmp()});
    many += "<img src=\"img/" + std::to_string(i) + ".bmp\">";
  }
  server.Set("/many.htm", {200, "text/html", many + "</body></html>"});
  ASSERT_TRUE(host.Go(server.Url("/many.htm")));
  ASSERT_TRUE(WaitFor([&] { return CountColour(host.Doc(), RECT{0, 0, 100, 20}, RGB(0, 0, 255)) == 12 * 16; }, 30000));
}

// Printing lays the page out for the paper and prints as many pages as it needs.
TEST(WebBrowserPaint, PrintsThePageOnAsManyPagesAsItNeeds) {
  TempDir dir, out;
  std::string body;
  for (int i = 0; i < 120; ++i) body += "<p>" + Gbk("第") + std::to_string(i) + "</p>";
  std::string page = dir.Write("long.htm", "<html><body>" + body + "</body></html>");
  BrowserHost host;
  ASSERT_TRUE(host.Go(page));
  SIZE screen = host.browser->GetDocumentSize();
  QSetPrintFolder(out.path.c_str());
  host.browser->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);
  QSetPrintFolder(nullptr);
  std::string pdf;
  for (auto& e : std::filesystem::directory_iterator(out.path)) pdf = e.path().string();
  ASSERT_FALSE(pdf.empty());
  std::string cmd = "pdfinfo '" + pdf + "' | grep Pages:";
  FILE* p = popen(cmd.c_str(), "r");
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  pclose(p);
  // 120 paragraphs of about 30 pixels are 3,600 pixels: four pages of about 1,000.
  int pages = std::atoi(line + 6);
  EXPECT_GE(pages, 3);
  EXPECT_LE(pages, 5);
  // The screen keeps its own layout.
  EXPECT_EQ(host.browser->GetDocumentSize().cx, screen.cx);
  EXPECT_EQ(host.browser->GetDocumentSize().cy, screen.cy);
}

}  // namespace
