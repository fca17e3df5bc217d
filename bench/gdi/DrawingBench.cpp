// What the charts and grids do on every repaint: fill backgrounds, draw price lines and the
// XOR cross-hair, copy the back buffer to the window, and lay out cell texts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A memory DC with a screen-sized bitmap selected.
struct BackBuffer {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ~BackBuffer() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void BM_FillRect(benchmark::State& state) {
  BackBuffer buffer;
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  RECT rc{0, 0, kWidth, kHeight};
  for (auto _ : state) FillRect(buffer.dc, &rc, brush);
  DeleteObject(brush);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FillRect);

// A day's intraday price line: one point per minute across the chart.
void BM_PolylinePriceLine(benchmark::State& state) {
  BackBuffer buffer;
  std::vector<POINT> points(size_t(state.range(0)));
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = {int(i * kWidth / points.size()), int(kHeight / 2 + 200 * std::sin(double(i) / 17))};
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ old = SelectObject(buffer.dc, pen);
  for (auto _ : state) Polyline(buffer.dc, points.data(), int(points.size()));
  SelectObject(buffer.dc, old);
  DeleteObject(pen);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PolylinePriceLine)->Arg(240)->Arg(4000);

// The cross-hair: drawn and taken away with R2_NOTXORPEN, dotted.
void BM_XorCrossHair(benchmark::State& state) {
  BackBuffer buffer;
  HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(buffer.dc, pen);
  SetROP2(buffer.dc, R2_NOTXORPEN);
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % kWidth;
    for (int pass = 0; pass < 2; ++pass) {
      MoveToEx(buffer.dc, x, 0, nullptr);
      LineTo(buffer.dc, x, kHeight);
      MoveToEx(buffer.dc, 0, x % kHeight, nullptr);
      LineTo(buffer.dc, kWidth, x % kHeight);
    }
  }
  SelectObject(buffer.dc, old);
  DeleteObject(pen);
}
BENCHMARK(BM_XorCrossHair);

void BM_BitBltBackBuffer(benchmark::State& state) {
  BackBuffer from, to;
  for (auto _ : state) BitBlt(to.dc, 0, 0, kWidth, kHeight, from.dc, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BitBltBackBuffer);

// A report grid's cells: a security name in Chinese and a price, right-aligned.
void BM_DrawTextGridCells(benchmark::State& state) {
  BackBuffer buffer;
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  HGDIOBJ old = SelectObject(buffer.dc, font);
  SetBkMode(buffer.dc, TRANSPARENT);
  SetTextColor(buffer.dc, RGB(255, 255, 255));
  const char* name = "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0";  // 浦发银行
  for (auto _ : state) {
    for (int row = 0; row < 40; ++row) {
      RECT cell{0, row * 18, 80, row * 18 + 18};
      DrawText(buffer.dc, name, -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      RECT price{80, row * 18, 150, row * 18 + 18};
      DrawText(buffer.dc, "12.34", -1, &price, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  SelectObject(buffer.dc, old);
  DeleteObject(font);
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_DrawTextGridCells);

// Small fills on a 256-colour DIB section (a skin bitmap, say): every call keeps the
// section's own bits in step with what was drawn.
void BM_FillRectEightBitSection(benchmark::State& state) {
  int side = int(state.range(0));
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info{};
  info.header = {sizeof(BITMAPINFOHEADER), side, side, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  for (int i = 0; i < 256; ++i) info.colors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  HBRUSH brush = CreateSolidBrush(RGB(200, 200, 200));
  int i = 0;
  for (auto _ : state) {
    int x = (i++ * 7) % (side - 8);
    RECT rc{x, x, x + 8, x + 8};
    FillRect(dc, &rc, brush);
  }
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(section);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillRectEightBitSection)->Arg(64)->Arg(512);

}  // namespace
