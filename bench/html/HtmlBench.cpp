// A news list page of 200 rows (date, time, title, source) laid out and painted by the
// browser's page engine, beside the same cells drawn as a report grid draws them (one
// DrawText per cell and the grid lines). The "ratio" counter is the page's time over the
// grid's; "page_ms" is what a user waits for when the page is shown.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/html/HtmlPage.h"

namespace {

using Clock = std::chrono::steady_clock;
// At DrawGrid's 20 pixels a row, 200 rows need 4000 pixels, so rows from index 39 (y = 780) fall
// below the 768-pixel bitmap; their draw calls are still made and timed.
constexpr int kWidth = 1024, kHeight = 768, kRows = 200;

// Refusing every subresource and dropping title and cursor reports keeps the timing to the page
// engine's own work.
struct NoHost : qhtml::PageHost {
  void OnPageTitle(const std::string&) override {}
  void OnPageCursor(bool) override {}
  bool LoadSubresource(const std::string&, std::string&, bool) override { return false; }
};

// The bytes are UTF-8, as the page is told; DrawGrid converts them to GBK. The space after the
// last escape also ends it, since a hex digit there would be read as part of it.
std::string Title(int i) { return "\xE6\xB2\xAA\xE6\xB7\xB1\xE4\xB8\xA4\xE5\xB8\x82\xE6\x94\xB6\xE7\x9B\x98 " + std::to_string(i); }  // 沪深两市收盘

std::string NewsPage() {
  std::string html = "<html><head><title>news</title></head><body><table border=1 cellpadding=2 width=100%>";
  for (int i = 0; i < kRows; ++i)
    html += "<tr><td>2026-12-12</td><td>15:0" + std::to_string(i % 10) + "</td><td><a href=\"n" + std::to_string(i) +
            ".htm\">" + Title(i) + "</a></td><td><font color=red>src</font></td></tr>";
  return html + "</table></body></html>";
}

// Members initialise in declaration order, so dc and bitmap must stay ahead of old, whose
// initialiser uses both.
struct Buffer {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ~Buffer() {
    // A bitmap cannot be deleted while selected into a DC, so the first one goes back before the
    // deletes.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void DrawGrid(HDC dc, HFONT font) {
  HGDIOBJ old = SelectObject(dc, font);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  static const int kCols[5] = {0, 100, 160, 800, kWidth};
  for (int r = 0; r < kRows; ++r) {
    int y = r * 20;
    std::string cells[4] = {"2026-12-12", "15:0" + std::to_string(r % 10), QUtf8ToGbk(Title(r)), "src"};
    for (int c = 0; c < 4; ++c) {
      // Two pixels of padding on each side: row 1, column 1 gives x 102 to 158 and y 22 to 38,
      // clear of the line at y 39.
      RECT rc{kCols[c] + 2, y + 2, kCols[c + 1] - 2, y + 18};
      DrawText(dc, cells[c].c_str(), static_cast<int>(cells[c].size()), &rc, DT_SINGLELINE | DT_VCENTER);
    }
    MoveToEx(dc, 0, y + 19, nullptr);
    LineTo(dc, kWidth, y + 19);
  }
  SelectObject(dc, old);
}

void BM_NewsTablePage(benchmark::State& state) {
  const std::string html = NewsPage();
  NoHost host;
  Buffer buffer;
  RECT clip{0, 0, kWidth, kHeight};
  double pageSeconds = 0, parseSeconds = 0, layoutSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Built anew in each iteration so that every pass pays for parsing; its destruction comes
    // after the last clock reading and stays out of pageSeconds.
    qhtml::Page page(host, html, "file:///news.htm", "utf-8", 2);
    const auto t1 = Clock::now();
    page.Layout(kWidth, kHeight);
    const auto t2 = Clock::now();
    page.Draw(buffer.dc, 0, 0, clip);
    pageSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    parseSeconds += std::chrono::duration<double>(t1 - t0).count();
    layoutSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");
  // Between 1 and 200 grid passes: 35 iterations give 35, 1000 give 200. Dividing by reps keeps
  // gridSeconds a per-pass mean, comparable with perPage.
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 200));
  const auto t0 = Clock::now();
  for (int64_t i = 0; i < reps; ++i) DrawGrid(buffer.dc, font);
  const double gridSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  DeleteObject(font);
  const double perPage = pageSeconds / double(state.iterations());
  state.counters["page_ms"] = perPage * 1e3;
  state.counters["parse_ms"] = parseSeconds / double(state.iterations()) * 1e3;
  state.counters["layout_ms"] = layoutSeconds / double(state.iterations()) * 1e3;
  state.counters["grid_ms"] = gridSeconds * 1e3;
  state.counters["ratio"] = perPage / gridSeconds;
}
BENCHMARK(BM_NewsTablePage)->Unit(benchmark::kMillisecond);

}  // namespace
