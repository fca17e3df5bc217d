// A report list of 5000 rows and 12 columns scrolled a page at a time and repainted, beside
// the same page drawn directly with the drawing layer (background, cell texts, grid lines):
// the "ratio" counter is the list view's time over the direct drawing's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Fills one report list up front, then times each scroll step as a scroll message followed by an
// immediate repaint. Once that loop is over, the same kind of page is drawn straight into a memory
// DC and averaged over its own repetition count. Both sides take their texts from one function and
// share the size and column constants, so a change to these reaches both.
constexpr int kRows = 5000;
constexpr int kColumns = 12;
constexpr int kColumnWidth = 66;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Columns 0 and 1 carry the row number; the rest get a repeatable number below 100, cut to six
// characters. Row 1, column 2 gives 37 + 202 = 239, then 2.39, shown as "2.3900".
std::string CellText(int row, int column) {
  if (column == 0) return std::to_string(600000 + row);
  if (column == 1) return "\xB2\xE2\xCA\xD4" + std::to_string(row);  // a Chinese name
  return std::to_string((row * 37 + column * 101) % 10000 / 100.0).substr(0, 6);
}

struct ListWindow {
  HWND top = nullptr, list = nullptr;
  ListWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ListViewBenchTop";
    RegisterClass(&wc);
    top = CreateWindowEx(0, wc.lpszClassName, "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                         nullptr, nullptr, nullptr);
    list = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, kWidth, kHeight, top,
                          nullptr, nullptr, nullptr);
    SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // A zero mask applies both styles given. The grid lines matter to the comparison, because the
    // direct page draws them too.
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int c = 0; c < kColumns; ++c) {
      std::string head = "col" + std::to_string(c);
      LVCOLUMN col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = head.data();
      col.cx = kColumnWidth;
      col.fmt = c < 2 ? LVCFMT_LEFT : LVCFMT_RIGHT;
      SendMessage(list, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
    }
    // Rows go in by ascending index, so each lands at the end and r stays valid as the item index
    // for the subitem texts set below.
    for (int r = 0; r < kRows; ++r) {
      std::string t = CellText(r, 0);
      LVITEM it{};
      it.mask = LVIF_TEXT;
      it.iItem = r;
      it.pszText = t.data();
      SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
      for (int c = 1; c < kColumns; ++c) {
        std::string s = CellText(r, c);
        LVITEM sub{};
        sub.iSubItem = c;
        sub.pszText = s.data();
        SendMessage(list, LVM_SETITEMTEXT, r, reinterpret_cast<LPARAM>(&sub));
      }
    }
    UpdateWindow(top);
  }
  // Destroying the top window destroys its child list with it.
  ~ListWindow() { DestroyWindow(top); }
};

// The reference: one page of the same cells drawn straight into a memory DC.
struct DirectPage {
  // Members initialise in declaration order: the bitmap and font are selected before the
  // constructor body runs, so the text metrics it reads are those of the font drawn with.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  HPEN grid = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DFACE));
  int rowHeight = 0;
  DirectPage() {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    rowHeight = tm.tmHeight + 3;
  }
  ~DirectPage() {
    // The old objects go back first, since a bitmap must not be deleted while selected into a DC.
    // The stock font is not deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteObject(grid);
    DeleteDC(dc);
  }
  void Draw(int top) {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    int rows = kHeight / rowHeight;
    for (int r = 0; r < rows && top + r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        std::string t = CellText(top + r, c);
        // Six pixels are kept free on each side: column 2 spans 138 to 192 of its 132 to 198.
        RECT cell{c * kColumnWidth + 6, r * rowHeight, (c + 1) * kColumnWidth - 6, (r + 1) * rowHeight};
        DrawText(dc, t.c_str(), static_cast<int>(t.size()), &cell,
                 (c < 2 ? DT_LEFT : DT_RIGHT) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      }
    }
    HGDIOBJ old = SelectObject(dc, grid);
    for (int y = rowHeight - 1; y < kHeight; y += rowHeight) {
      MoveToEx(dc, 0, y, nullptr);
      LineTo(dc, kWidth, y);
    }
    for (int x = kColumnWidth - 1; x < kWidth; x += kColumnWidth) {
      MoveToEx(dc, x, 0, nullptr);
      LineTo(dc, x, kHeight);
    }
    SelectObject(dc, old);
  }
};

using Clock = std::chrono::steady_clock;

void BM_ListViewScrollPage(benchmark::State& state) {
  ListWindow w;
  int per = static_cast<int>(SendMessage(w.list, LVM_GETCOUNTPERPAGE, 0, 0));
  double listSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    // Going back to the top early keeps each step a whole page. With 30 rows a page, top row 4940
    // still pages down to 4970, while 4970 + 60 exceeds 5000 and restarts.
    if (SendMessage(w.list, LVM_GETTOPINDEX, 0, 0) + 2 * per > kRows) SendMessage(w.list, WM_VSCROLL, SB_TOP, 0);
    SendMessage(w.list, WM_VSCROLL, SB_PAGEDOWN, 0);
    // Forces the pending paint now, so that its cost falls between the two clock readings.
    UpdateWindow(w.list);
    listSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  DirectPage direct;
  // At most 500 pages are drawn however many iterations ran, so this time is divided by reps and
  // the list's by the iterations.
  int reps = static_cast<int>(std::min<int64_t>(state.iterations(), 500));
  auto t0 = Clock::now();
  // The modulo keeps the top row below kRows - per, leaving at least a list page of rows to draw.
  for (int i = 0; i < reps; ++i) direct.Draw((i * per) % (kRows - per));
  double directSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / reps;
  double listPerPage = listSeconds / static_cast<double>(state.iterations());
  state.counters["list_ms"] = listPerPage * 1e3;
  state.counters["direct_ms"] = directSeconds * 1e3;
  state.counters["ratio"] = listPerPage / directSeconds;
  state.counters["rows_per_page"] = per;
}
BENCHMARK(BM_ListViewScrollPage)->Unit(benchmark::kMillisecond);

}  // namespace
