// Printer DCs: pages drawn by the layer's drawing code land in a real PDF at 600 dpi.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/TestDibSection.h"

namespace {

constexpr int kChartW = 320, kChartH = 200;  // screen pixels
constexpr int kMargin = 600;                 // one inch, in printer pixels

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
  POINT pts[] = {{20, 150}, {80, 60}, {140, 110}, {200, 40}, {300, 90}};
  Polyline(dc, pts, 5);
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

  // Exactly the drawing code's picture at 600 dpi, up to the PDF renderer's rounding.
  Image reference = DrawInMemory(w, h, true);
  // The renderer may blend the one pixel on either side of an edge; everywhere else the
  // page holds the drawing's own pixels.
  int off = 0;
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) off += !Near(page.At(x, y), reference.At(x, y), 8) && Inside(reference, x, y);
  EXPECT_EQ(off, 0) << "pixels that differ from the 600-dpi drawing";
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
