// Printer DCs: pages drawn by the layer's drawing code land in a real PDF at 600 dpi, as
// vectors and text, in the print folder under a name no earlier job has.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/platform_print/PrintTestUtil.h"
#include "tests/TestDibSection.h"

namespace {

constexpr int kChartW = 320, kChartH = 200;  // screen pixels
constexpr int kMargin = 600;                 // one inch, in printer pixels

// The thick line of the chart, in screen pixels.
const POINT kLine[] = {{20, 150}, {80, 60}, {140, 110}, {200, 40}, {300, 90}};

// Whether a 600-dpi pixel lies within `reach` pixels of the thick line's centre.
bool NearThickLine(int x, int y, double reach) {
  for (size_t i = 0; i + 1 < std::size(kLine); ++i) {
    double ax = kLine[i].x * 6.25, ay = kLine[i].y * 6.25, bx = kLine[i + 1].x * 6.25, by = kLine[i + 1].y * 6.25;
    double dx = bx - ax, dy = by - ay, t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    double ex = ax + t * dx - x, ey = ay + t * dy - y;
    if (ex * ex + ey * ey < reach * reach) return true;
  }
  return false;
}

// A small price chart in screen pixels: frame, grid, bars, a thick line and a label.
void DrawChart(HDC dc) {
  HBRUSH back = CreateSolidBrush(RGB(250, 250, 235));
  RECT all{0, 0, kChartW, kChartH};
  FillRect(dc, &all, back);
  DeleteObject(back);
  HPEN frame = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, frame);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 10, 10, kChartW - 10, kChartH - 10);
  const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200), RGB(200, 120, 0)};
  for (int i = 0; i < 8; ++i) {
    HBRUSH bar = CreateSolidBrush(colours[i % 4]);
    RECT rc{30 + i * 34, 160 - i * 15, 52 + i * 34, 180};
    FillRect(dc, &rc, bar);
    DeleteObject(bar);
  }
  HPEN line = CreatePen(PS_SOLID, 4, RGB(0, 0, 255));
  SelectObject(dc, line);
  Polyline(dc, kLine, 5);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Ellipse(dc, 250, 120, 290, 150);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(frame);
  DeleteObject(line);
  LOGFONT lf{};
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  strcpy(lf.lfFaceName, "\xCB\xCE\xCC\xE5");  // 宋体
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 20, 16, "\xBC\xDB\xB8\xF1 12.50", 10);  // 价格 12.50
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// The screen's pixels to the printer's: 96 logical units to 600 device pixels.
void MapToPrinter(HDC dc, int originX, int originY) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 96, 96, nullptr);
  SetViewportExtEx(dc, 600, 600, nullptr);
  SetViewportOrgEx(dc, originX, originY, nullptr);
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The chart drawn into a memory DC of the given size; `scaled` maps it like the printer.
Image DrawInMemory(int w, int h, bool scaled) {
  void* bits = nullptr;
  HBITMAP bitmap = CreateTestDibSection(w, h, &bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  if (scaled) MapToPrinter(dc, 0, 0);
  DrawChart(dc);
  Image img{w, h, {}};
  auto* p = static_cast<uint32_t*>(bits);
  for (int i = 0; i < w * h; ++i) img.pixels.push_back(p[i] & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return img;
}

// A part of a PDF's first page rendered by poppler at 600 dpi.
bool RenderPdf(const std::string& pdf, int x, int y, int w, int h, Image* out) {
  std::string prefix = ::testing::TempDir() + "print_render";
  char cmd[1024];
  snprintf(cmd, sizeof cmd, "pdftoppm -r 600 -f 1 -l 1 -x %d -y %d -W %d -H %d -singlefile '%s' '%s'", x, y, w, h,
           pdf.c_str(), prefix.c_str());
  if (system(cmd) != 0) return false;
  std::ifstream in(prefix + ".ppm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> out->width >> out->height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || out->width != w || out->height != h) return false;
  std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
  if (!in) return false;
  out->pixels.clear();
  for (size_t i = 0; i < rgb.size(); i += 3) out->pixels.push_back(uint32_t(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  unlink((prefix + ".ppm").c_str());
  return true;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// A pixel away from any edge: its eight neighbours have its colour.
bool Inside(const Image& img, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (img.At(x + dx, y + dy) != img.At(x, y)) return false;
  return true;
}

// Pictures in a PDF: the rows of `pdfimages -list` (after its two header lines) whose
// third column says "image" (a picture's transparency is a row of its own, "smask").
int PdfImageCount(const std::string& pdf) {
  std::istringstream rows(CommandOutput("pdfimages -list '" + pdf + "' 2>/dev/null"));
  int images = 0, line = 0;
  for (std::string row; std::getline(rows, row); ++line) {
    std::istringstream cells(row);
    std::string page, num, type;
    if (line >= 2 && cells >> page >> num >> type && type == "image") ++images;
  }
  return images;
}

long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

class PrintDC : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::testing::TempDir() + "print_jobs_" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    QSetPrintFolder(folder.c_str());
  }
  void TearDown() override { QSetPrintFolder(nullptr); }
  std::string folder;
};

TEST_F(PrintDC, ChartPrintsToPdfThatMatchesTheScreenDrawingAt600Dpi) {
  HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 4961);  // A4 at 600 dpi
  EXPECT_EQ(GetDeviceCaps(printer, VERTRES), 7016);
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALWIDTH), 4961);
  EXPECT_EQ(GetDeviceCaps(printer, PHYSICALOFFSETX), 0);
  EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);

  DOCINFO info{sizeof(DOCINFO), "chart", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(printer, &info), 0);
  ASSERT_GT(StartPage(printer), 0);
  MapToPrinter(printer, kMargin, kMargin);
  DrawChart(printer);
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(StartPage(printer), 0);  // a second, blank page
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
  DeleteDC(printer);

  std::string pdf = folder + "/chart.pdf";
  EXPECT_EQ(std::string(QLastPrintFile()), pdf);
  const int w = kChartW * 600 / 96, h = kChartH * 600 / 96;
  Image page;
  ASSERT_TRUE(RenderPdf(pdf, kMargin, kMargin, w, h, &page)) << "pdftoppm could not read " << pdf;

  // The thick line is printed on its own geometry: its centre line is blue all along. (The
  // screen code's nib for pens wider than three pixels lies half its width below the line,
  // so the band around it is left out of the comparison below.)
  for (size_t i = 0; i + 1 < std::size(kLine); ++i)
    for (int k = 1; k < 8; ++k) {
      double fx = (kLine[i].x + (kLine[i + 1].x - kLine[i].x) * k / 8.0) * 600 / 96;
      double fy = (kLine[i].y + (kLine[i + 1].y - kLine[i].y) * k / 8.0) * 600 / 96;
      EXPECT_TRUE(Near(page.At(int(fx), int(fy)), 0x0000FFu, 8)) << "segment " << i << " step " << k;
    }
  // The drawing code's picture at 600 dpi, up to the PDF renderer's rounding: the renderer
  // may blend the one pixel on either side of an edge, and draws the label's glyphs from
  // their outlines (its strokes a little bolder), so the label's box is left out here.
  Image reference = DrawInMemory(w, h, true);
  const RECT label{15 * 600 / 96, 12 * 600 / 96, 140 * 600 / 96, 42 * 600 / 96};
  // The screen code makes a wide pen's ring round a shape by eroding it pixel by pixel, a
  // little thinner on the diagonals than the pen: the ellipse is checked on its own.
  const RECT ring{246 * 600 / 96, 116 * 600 / 96, 294 * 600 / 96, 154 * 600 / 96};
  EXPECT_TRUE(Near(page.At(270 * 600 / 96, 135 * 600 / 96), 0x000000u, 8));  // the black brush inside
  EXPECT_TRUE(Near(page.At(250 * 600 / 96 + 6, 135 * 600 / 96), 0x0000FFu, 8));  // the pen at the left
  EXPECT_TRUE(Near(page.At(270 * 600 / 96, 120 * 600 / 96 + 6), 0x0000FFu, 8));  // and at the top
  int off = 0;
  RECT where{w, h, 0, 0};
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      if (x >= label.left && x < label.right && y >= label.top && y < label.bottom) continue;
      if (NearThickLine(x, y, 20)) continue;
      if (x >= ring.left && x < ring.right && y >= ring.top && y < ring.bottom) continue;
      if (Near(page.At(x, y), reference.At(x, y), 8) || !Inside(reference, x, y)) continue;
      ++off;
      where = {std::min<LONG>(where.left, x), std::min<LONG>(where.top, y), std::max<LONG>(where.right, x + 1),
               std::max<LONG>(where.bottom, y + 1)};
    }
  EXPECT_EQ(off, 0) << "pixels that differ from the 600-dpi drawing, within (" << where.left << "," << where.top
                    << ")-(" << where.right << "," << where.bottom << ")";
  // And the screen's picture scaled up: the centre of each screen pixel's block agrees
  // except along the edges of shapes and glyphs.
  Image screen = DrawInMemory(kChartW, kChartH, false);
  int differ = 0;
  for (int y = 1; y + 1 < kChartH; ++y)
    for (int x = 1; x + 1 < kChartW; ++x)
      differ += !Near(page.At(x * 600 / 96 + 3, y * 600 / 96 + 3), screen.At(x, y), 8) && Inside(screen, x, y);
  EXPECT_LE(differ, kChartW * kChartH / 200) << "screen pixels that differ from the printed page";

  // Outside the chart the page is white paper.
  Image corner;
  ASSERT_TRUE(RenderPdf(pdf, 10, 10, 50, 50, &corner));
  for (uint32_t p : corner.pixels) ASSERT_EQ(p, 0xFFFFFFu);
}

// Texts and pen lines in the light colours of a dark screen print dark enough to read on
// white paper, in their own hue; those that read on white print in their own colour.
TEST_F(PrintDC, LightTextsAndLinesPrintInInkThatReadsOnPaper) {
  HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  DOCINFO info{sizeof(DOCINFO), "inks", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(printer, &info), 0);
  ASSERT_GT(StartPage(printer), 0);
  MapToPrinter(printer, kMargin, kMargin);
  LOGFONT lf{};
  lf.lfHeight = -40;
  lf.lfWeight = FW_BOLD;
  strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(printer, font);
  SetBkMode(printer, TRANSPARENT);
  const struct {
    COLORREF colour;
    const char* what;
  } inks[] = {{RGB(255, 255, 255), "white"}, {RGB(255, 255, 0), "yellow"}, {RGB(0, 255, 255), "cyan"},
              {RGB(200, 0, 0), "red"}, {RGB(0, 0, 0), "black"}};
  constexpr int kLineLeft = 200;  // the lines stand right of the texts
  for (size_t i = 0; i < std::size(inks); ++i) {
    SetTextColor(printer, inks[i].colour);
    TextOut(printer, 0, int(i) * 60, "MMMM", 4);
    HPEN pen = CreatePen(PS_SOLID, 10, inks[i].colour);
    HGDIOBJ oldPen = SelectObject(printer, pen);
    MoveToEx(printer, kLineLeft, int(i) * 60 + 20, nullptr);
    LineTo(printer, kLineLeft + 140, int(i) * 60 + 20);
    SelectObject(printer, oldPen);
    DeleteObject(pen);
  }
  SelectObject(printer, old);
  DeleteObject(font);
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
  DeleteDC(printer);
  const std::string pdf = folder + "/inks.pdf";
  for (size_t i = 0; i < std::size(inks); ++i)
    for (const auto& [left, shape] : {std::pair<int, const char*>{0, "text"}, {kLineLeft, "line"}}) {
      Image band;
      ASSERT_TRUE(RenderPdf(pdf, kMargin + left * 600 / 96, kMargin + int(i) * 60 * 600 / 96, 150 * 600 / 96,
                            50 * 600 / 96, &band));
      // The ink most used inside the shape: the band's commonest colour that is not paper.
      std::map<uint32_t, int> counts;
      for (uint32_t p : band.pixels)
        if (p != 0xFFFFFFu) ++counts[p];
      ASSERT_FALSE(counts.empty()) << inks[i].what << " " << shape << " printed nothing at all";
      const uint32_t ink = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                             return a.second < b.second;
                           })->first;
      const int r = int(ink >> 16 & 0xFF), g = int(ink >> 8 & 0xFF), b = int(ink & 0xFF);
      EXPECT_LE((299 * r + 587 * g + 114 * b) / 1000, 140)
          << inks[i].what << " " << shape << " prints too light: " << std::hex << ink;
      if (inks[i].colour == RGB(200, 0, 0) || inks[i].colour == 0) {
        const uint32_t own = uint32_t(GetRValue(inks[i].colour)) << 16 | GetGValue(inks[i].colour) << 8 |
                             GetBValue(inks[i].colour);
        EXPECT_TRUE(Near(ink, own, 8)) << inks[i].what << " " << shape << " keeps its colour: " << std::hex << ink;
      }
    }
}

// Lines, fills and text go into the PDF as such: the label comes back as text with its
// font embedded, no picture is made for them, and the file stays small.
TEST_F(PrintDC, DrawingIsRecordedAsVectorsAndTextWithEmbeddedFonts) {
  HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  DOCINFO info{sizeof(DOCINFO), "vectors", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(printer, &info), 0);
  // Three pages of text in the Chinese and the Latin faces.
  for (int page = 0; page < 3; ++page) {
    ASSERT_GT(StartPage(printer), 0);
    MapToPrinter(printer, kMargin, kMargin);
    DrawChart(printer);
    LOGFONT lf{};
    lf.lfHeight = -14;
    strcpy(lf.lfFaceName, page == 1 ? "Arial" : "\xCB\xCE\xCC\xE5");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(printer, font);
    for (int line = 0; line < 40; ++line) {
      char text[80];
      int n = snprintf(text, sizeof text, "\xB5\xDA %d \xD0\xD0 line %d of page %d", line + 1, line + 1, page + 1);
      TextOut(printer, 0, 220 + line * 18, text, n);  // 第 N 行
    }
    SelectObject(printer, old);
    DeleteObject(font);
    ASSERT_GT(EndPage(printer), 0);
  }
  ASSERT_GT(EndDoc(printer), 0);
  DeleteDC(printer);
  const std::string pdf = folder + "/vectors.pdf";

  std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>/dev/null");
  ASSERT_FALSE(text.empty()) << "pdftotext could not read " << pdf;
  EXPECT_NE(text.find("\xE4\xBB\xB7\xE6\xA0\xBC 12.50"), std::string::npos) << text;  // 价格 12.50
  EXPECT_NE(text.find("\xE7\xAC\xAC 40 \xE8\xA1\x8C line 40 of page 3"), std::string::npos) << text;
  EXPECT_NE(text.find("line 7 of page 2"), std::string::npos);
  // Every font is embedded: the "emb" column of pdffonts, fifth from the right, says yes.
  std::string fonts = CommandOutput("pdffonts '" + pdf + "' 2>/dev/null");
  int listed = 0, embedded = 0;
  size_t rule = fonts.find("\n---");
  ASSERT_NE(rule, std::string::npos) << fonts;
  std::istringstream rows(fonts.substr(fonts.find('\n', rule + 1) + 1));
  for (std::string row; std::getline(rows, row);) {
    std::istringstream cells(row);
    std::vector<std::string> cell{std::istream_iterator<std::string>(cells), std::istream_iterator<std::string>()};
    if (cell.size() < 6) continue;
    ++listed;
    embedded += cell[cell.size() - 5] == "yes";
  }
  EXPECT_GE(listed, 2) << fonts;
  EXPECT_EQ(embedded, listed) << fonts;
  EXPECT_EQ(PdfImageCount(pdf), 0);
  EXPECT_LT(FileSize(pdf), 200 * 1024);
}

// A blit is the one thing that becomes a picture, at the bitmap's own resolution.
TEST_F(PrintDC, BlitsArePlacedAsPictures) {
  void* bits = nullptr;
  HBITMAP bitmap = CreateTestDibSection(40, 30, &bits);
  auto* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 40 * 30; ++i) px[i] = (i % 40) < 20 ? 0xFF0000u : 0x0000FFu;  // red | blue
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr);
  DOCINFO info{sizeof(DOCINFO), "picture", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(printer, &info), 0);
  ASSERT_GT(StartPage(printer), 0);
  // Stretched to 400 x 300 printer pixels, one inch from the corner.
  ASSERT_TRUE(StretchBlt(printer, 600, 600, 400, 300, mem, 0, 0, 40, 30, SRCCOPY));
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
  DeleteDC(printer);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);

  const std::string pdf = folder + "/picture.pdf";
  EXPECT_EQ(PdfImageCount(pdf), 1);
  Image page;
  ASSERT_TRUE(RenderPdf(pdf, 600, 600, 400, 300, &page));
  EXPECT_TRUE(Near(page.At(100, 150), 0xFF0000u, 8));
  EXPECT_TRUE(Near(page.At(300, 150), 0x0000FFu, 8));
  Image beside;
  ASSERT_TRUE(RenderPdf(pdf, 1010, 600, 50, 50, &beside));
  EXPECT_TRUE(Near(beside.At(25, 25), 0xFFFFFFu, 0));
}

// An image list's picture keeps its transparent parts on paper.
TEST_F(PrintDC, ImageListPicturesPrintWithTheirTransparency) {
  void* bits = nullptr;
  HBITMAP bitmap = CreateTestDibSection(16, 16, &bits);
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) px[y * 16 + x] = (x >= 4 && x < 12 && y >= 4 && y < 12) ? 0xFF0000u : 0xFF00FFu;
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  ASSERT_EQ(ImageList_AddMasked(list, bitmap, RGB(255, 0, 255)), 0);
  HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr);
  DOCINFO info{sizeof(DOCINFO), "icons", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(printer, &info), 0);
  ASSERT_GT(StartPage(printer), 0);
  HBRUSH back = CreateSolidBrush(RGB(0, 200, 0));
  RECT under{600, 600, 1400, 1400};
  FillRect(printer, &under, back);
  DeleteObject(back);
  MapToPrinter(printer, 600, 600);  // the picture is 16 screen pixels: 100 printer pixels
  ASSERT_TRUE(ImageList_Draw(list, 0, printer, 0, 0, ILD_TRANSPARENT));
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
  DeleteDC(printer);
  ImageList_Destroy(list);
  DeleteObject(bitmap);

  const std::string pdf = folder + "/icons.pdf";
  EXPECT_EQ(PdfImageCount(pdf), 1);
  Image page;
  ASSERT_TRUE(RenderPdf(pdf, 600, 600, 100, 100, &page));
  EXPECT_TRUE(Near(page.At(50, 50), 0xFF0000u, 8));  // the picture
  EXPECT_TRUE(Near(page.At(10, 10), 0x00C800u, 8));  // the green beneath its transparent edge
}

// Jobs of one name never overwrite each other: the second is "name (2).pdf".
TEST_F(PrintDC, JobsOfOneNameGetNumberedFiles) {
  for (int i = 0; i < 3; ++i) {
    HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr);
    DOCINFO info{sizeof(DOCINFO), "report", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(printer, &info), 0);
    ASSERT_GT(StartPage(printer), 0);
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    const std::string expected = folder + (i == 0 ? "/report.pdf" : "/report (" + std::to_string(i + 1) + ").pdf");
    EXPECT_EQ(std::string(QLastPrintFile()), expected);
    EXPECT_EQ(access(expected.c_str(), F_OK), 0);
  }
}

// With no print folder set, jobs go to the documents folder the XDG user dirs name, else
// into the installation's Print folder.
TEST_F(PrintDC, TheDefaultFolderIsTheDocumentsFolderElseTheInstallationsPrintFolder) {
  QSetPrintFolder(nullptr);
  const std::string config = folder + "/config", docs = folder + "/My Documents", home = folder + "/home";
  mkdir(config.c_str(), 0755);
  mkdir(docs.c_str(), 0755);
  mkdir(home.c_str(), 0755);
  auto print = [](const char* name) {
    HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr);
    DOCINFO info{sizeof(DOCINFO), name, nullptr, nullptr, 0};
    bool ok = StartDoc(printer, &info) > 0 && EndDoc(printer) > 0;
    DeleteDC(printer);
    return ok ? std::string(QLastPrintFile()) : std::string();
  };
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  const char* oldHome = getenv("QUELBO_HOME");
  std::string keepConfig = oldConfig ? oldConfig : "", keepHome = oldHome ? oldHome : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("QUELBO_HOME", home.c_str(), 1);
  {
    FILE* f = fopen((config + "/user-dirs.dirs").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "# written by a test\nXDG_DESKTOP_DIR=\"%s/Desktop\"\nXDG_DOCUMENTS_DIR=\"%s\"\n", folder.c_str(),
            docs.c_str());
    fclose(f);
  }
  EXPECT_EQ(print("one"), docs + "/one.pdf");
  // A documents folder that does not exist is not made up: the installation's Print folder.
  unlink((docs + "/one.pdf").c_str());
  rmdir(docs.c_str());
  EXPECT_EQ(print("two"), home + "/Print/two.pdf");
  unlink((config + "/user-dirs.dirs").c_str());
  EXPECT_EQ(print("two"), home + "/Print/two (2).pdf");
  if (oldConfig) setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  if (oldHome) setenv("QUELBO_HOME", keepHome.c_str(), 1);
  else unsetenv("QUELBO_HOME");
}

TEST_F(PrintDC, IsPrintingOnPrinterDCsAndMarkedDCsOnly) {
  CDC printer;
  ASSERT_TRUE(printer.CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr));
  EXPECT_TRUE(printer.IsPrinting());
  CDC screen;
  ASSERT_TRUE(screen.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
  EXPECT_FALSE(screen.IsPrinting());
  EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSX), 96);
  screen.m_bPrinting = TRUE;  // what a preview pass does to its screen DC
  EXPECT_TRUE(screen.IsPrinting());
}

TEST_F(PrintDC, MetricMappingModesUseThePrinterResolution) {
  HDC printer = CreateDC("WINSPOOL", QPDF_PRINTER_NAME, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  SetMapMode(printer, MM_LOENGLISH);  // hundredths of an inch
  POINT p{100, -200};
  LPtoDP(printer, &p, 1);
  EXPECT_EQ(p.x, 600);
  EXPECT_EQ(p.y, 1200);
  DeleteDC(printer);
}

TEST_F(PrintDC, PaperAndOrientationComeFromTheDeviceMode) {
  DEVMODE dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  dm.dmPaperSize = DMPAPER_LETTER;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, &dm);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 6600);  // 11 inches across
  EXPECT_EQ(GetDeviceCaps(printer, VERTRES), 5100);
  DeleteDC(printer);
}

BOOL CALLBACK StopAtOnce(HDC, int) { return FALSE; }

TEST_F(PrintDC, JobsThatFailOrAreAbortedLeaveNoFile) {
  HDC printer = CreateDC(nullptr, QPDF_PRINTER_NAME, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(StartPage(printer), SP_ERROR);  // no document yet
  EXPECT_EQ(EndDoc(printer), SP_ERROR);

  DOCINFO info{sizeof(DOCINFO), "aborted", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(printer, &info), 0);
  EXPECT_EQ(StartDoc(printer, &info), SP_ERROR);  // one job at a time
  ASSERT_GT(StartPage(printer), 0);
  EXPECT_GT(AbortDoc(printer), 0);
  EXPECT_NE(access((folder + "/aborted.pdf").c_str(), F_OK), 0);

  SetAbortProc(printer, StopAtOnce);
  DOCINFO stopped{sizeof(DOCINFO), "stopped", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(printer, &stopped), 0);
  ASSERT_GT(StartPage(printer), 0);
  EXPECT_EQ(EndPage(printer), SP_APPABORT);
  EXPECT_EQ(EndDoc(printer), SP_ERROR);
  EXPECT_NE(access((folder + "/stopped.pdf").c_str(), F_OK), 0);
  SetAbortProc(printer, nullptr);

  // A document name cannot lead the file out of the print folder; print to file writes
  // exactly the file named.
  DOCINFO sneaky{sizeof(DOCINFO), "../x/evil", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(printer, &sneaky), 0);
  ASSERT_GT(EndDoc(printer), 0);
  EXPECT_EQ(access((folder + "/.._x_evil.pdf").c_str(), F_OK), 0);
  std::string file = folder + "/to-file.pdf";
  DOCINFO toFile{sizeof(DOCINFO), "ignored", file.c_str(), nullptr, 0};
  ASSERT_GT(StartDoc(printer, &toFile), 0);
  ASSERT_GT(StartPage(printer), 0);
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
  EXPECT_EQ(access(file.c_str(), F_OK), 0);

  DOCINFO nowhere{sizeof(DOCINFO), "x", "/nonexistent-folder/x.pdf", nullptr, 0};
  EXPECT_EQ(StartDoc(printer, &nowhere), SP_ERROR);
  DeleteDC(printer);

  EXPECT_EQ(CreateDC("WINSPOOL", "no such printer", nullptr, nullptr), nullptr);
}

}  // namespace
