// The grid window's costs beside references in the same run, each printing its "ratio"
// (grid time over reference time): a full repaint of a screen-sized report grid through
// WM_PAINT and the buffered copy, against the same cells drawn in one pass with the layer's
// own calls and against FreeType with a glyph cache; the same repaint of the quote report
// grid with its default columns, filled from a server-sorted page; one cell's redraw against
// one fill and one text; and the local sorts against std::sort of the same keys extracted once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/GlyphCacheText.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/tables/RealTimeRecords.h"
#include "core/securities/StockRecord.h"
#include "bench/formula/BenchBars.h"
#include "bench/grid/PagedReportTable.h"
#include "grid/GridLook.h"
#include "grid/KPGridCtrl.h"
#include "reports/quote/GridTableReport.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRows = 40, kCols = 30;
constexpr int kSubColumn = 7;

using Clock = std::chrono::steady_clock;

// The counters of a measure from its seconds per call: the project's under `name`, the
// reference's, their ratio and, when one is given, its target.
void Report(benchmark::State& state, const char* name, double perCall, double referencePerCall, double target = 0) {
  state.counters[name] = perCall * 1e3;
  state.counters["reference_ms"] = referencePerCall * 1e3;
  state.counters["ratio"] = perCall / referencePerCall;
  if (target > 0) state.counters["target"] = target;
}

// Times `grid` in the benchmark's loop and `reference` as often after it.
template <class Grid, class Reference>
void Compare(benchmark::State& state, Grid&& grid, Reference&& reference) {
  double gridSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    grid();
    gridSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 500));
  reference();
  const auto t0 = Clock::now();
  for (int64_t i = 0; i < reps; ++i) reference();
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  Report(state, "grid_ms", gridSeconds / double(state.iterations()), referenceSeconds);
}

const char* const kNames[] = {"\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0", "\xCD\xF2\xBF\xC6\xA3\xC1",
                              "\xD6\xD0\xB9\xFA\xCA\xAF\xBB\xAF", "\xC7\xE0\xB5\xBA\xC6\xA1\xBE\xC6"};

// The text of a cell: names and codes in the fixed columns, signed prices and volumes, one
// subscript column.
CString CellText(int r, int c) {
  CString s;
  if (c == 0) s.Format("%06d", 600000 + r);
  else if (c == 1) s = kNames[r % 4];
  else if (c == kSubColumn) s.Format("%d<sub>%d</sub>", 10 + r, c);
  else if (c % 3 == 0) s.Format("?%d", 1000 + r * 37 + c);
  else s.Format("%c%d.%02d", (r + c) % 3 == 0 ? '+' : (r + c) % 3 == 1 ? '-' : ' ', 10 + r, c);
  return s;
}

// The column records of the benchmark grid.
class CBenchGrid : public CKPGridCtrl {
 public:
  CBenchGrid() : CKPGridCtrl(kRows + 1, kCols, 1, 2) { m_bAutoDelete = 0; }
  ~CBenchGrid() override {
    if (::IsWindow(m_hWnd)) DestroyWindow();
  }
  void Fill() {
    for (int c = 0; c < kCols; ++c) {
      auto record = std::make_unique<CGridColumn>();
      record->id = WORD(c == 0 ? 10058 : c == 1 ? 10047 : 20000 + c);
      record->title.Format("col%d", c);
      record->flags = new DWORD(0x20075);
      record->alignment = new DWORD(c < 2 ? DWORD(DT_LEFT | DT_VCENTER | DT_SINGLELINE) : 0x26);
      record->owned = 3;
      GetCell(0, c)->data = reinterpret_cast<DWORD_PTR>(record.get());
      m_records.push_back(std::move(record));
      SetColumnWidth(c, kWidth / kCols);
    }
    for (int r = 1; r <= kRows; ++r)
      for (int c = 0; c < kCols; ++c) SetItemText(r, c, CellText(r, c));
  }
  std::vector<std::unique_ptr<CGridColumn>> m_records;
};

struct Window {
  CWnd parent;
  CBenchGrid grid;
  Window() {
    static bool loaded = GetPublicData()->LoadOptionCatalogue() != 0;
    (void)loaded;
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                    nullptr);
    grid.Create(CRect(0, 0, kWidth, kHeight), &parent, 0);
    grid.Fill();
    for (int r = 0; r <= kRows; ++r) grid.SetRowHeight(r, kHeight / (kRows + 1));
  }
  ~Window() {
    grid.DestroyWindow();
    parent.DestroyWindow();
  }
};

COLORREF SignColour(const CString& text) {
  using namespace gridlook;
  switch (text.IsEmpty() ? ' ' : text[0]) {
    case '+': return Colour(kRise, 0);
    case '-': return Colour(kFall, 0);
    case '?': return Colour(kVolume, 0);
    default: return Colour(kFlat, 0);
  }
}

// (a) The same cells in one pass with the layer's calls, the grid's fonts, widths and heights:
// `text` (row, column) gives a cell's text, `format` (column) its DrawText format.
template <class Text, class Format>
void DrawCells(CDC* pDC, CKPGridCtrl& g, int nRows, int nCols, Text text, Format format) {
  using namespace gridlook;
  CRect rc(0, 0, kWidth, kHeight);
  pDC->FillSolidRect(&rc, Colour(kBackground, 0));
  pDC->SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 1, Colour(kHorzLine, 0));
  CPen* oldPen = pDC->SelectObject(&pen);
  CFont* oldFont = pDC->SelectObject(g.GetRowFont(0));
  int y = 0;
  for (int r = 0; r < nRows; ++r) {
    const int h = g.GetRowHeight(r);
    pDC->SelectObject(g.GetRowFont(r == 0 ? 0 : 2));
    int x = 0;
    for (int c = 0; c < nCols; ++c) {
      const int w = g.GetColumnWidth(c);
      CRect cell(x + 1, y, x + w - 1, y + h - 1);
      const CString& s = text(r, c);
      pDC->SetTextColor(r == 0 ? Colour(kHeaderText, 0) : SignColour(s));
      pDC->DrawText(s, &cell, format(c) | DT_NOPREFIX);
      x += w;
    }
    y += h;
    pDC->MoveTo(0, y - 1);
    pDC->LineTo(kWidth, y - 1);
  }
  pDC->SelectObject(oldFont);
  pDC->SelectObject(oldPen);
}

void DrawPlain(CDC* pDC, CBenchGrid& g) {
  CString s;
  DrawCells(
      pDC, g, kRows + 1, kCols,
      [&](int r, int c) -> const CString& { return s = r == 0 ? g.m_records[size_t(c)]->title : CellText(r, c); },
      [&](int c) { return UINT(*g.m_records[size_t(c)]->alignment); });
}

// A screen-sized picture that the references draw into.
struct Picture {
  CDC mem;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  explicit Picture(CWnd& wnd) {
    CClientDC screen(&wnd);
    mem.CreateCompatibleDC(&screen);
    bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight);
    old = mem.SelectObject(&bitmap);
  }
  ~Picture() { mem.SelectObject(old); }
};

// The grid's own repaint: WM_PAINT and the buffered copy.
void Repaint(CWnd& wnd) {
  wnd.Invalidate(FALSE);
  wnd.UpdateWindow();
}

void BM_GridFullRepaint(benchmark::State& state) {
  Window w;
  Picture picture(w.grid);
  CDC& mem = picture.mem;
  const bool freetype = state.range(0) == 1;
  // The reference (b) draws straight into a 32-bit picture with FreeType.
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  GlyphCacheText text(kWidth, 16);
  if (freetype && !text.Ready()) {
    state.SkipWithError("no Chinese face for the reference");
    return;
  }
  std::vector<std::u32string> cells;
  for (int r = 0; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const CString s = r == 0 ? w.grid.m_records[size_t(c)]->title : CellText(r, c);
      std::u32string u;
      for (int i = 0; i < s.GetLength(); ++i) u += char32_t(static_cast<unsigned char>(s[i]));
      cells.push_back(u);
    }
  Compare(
      state,
      [&] { Repaint(w.grid); },
      [&] {
        if (!freetype) {
          DrawPlain(&mem, w.grid);
          return;
        }
        std::fill(pixels.begin(), pixels.end(), 0u);
        int y = 0;
        size_t i = 0;
        for (int r = 0; r <= kRows; ++r) {
          const int h = w.grid.GetRowHeight(r);
          int x = 0;
          for (int c = 0; c < kCols; ++c, ++i) {
            const int cw = w.grid.GetColumnWidth(c);
            text.Draw(pixels.data(), cells[i], RECT{x + 1, y, x + cw - 1, y + h - 1}, 0xFFFFFF);
            x += cw;
          }
          for (int xx = 0; xx < kWidth; ++xx) pixels[size_t(y + h - 1) * kWidth + size_t(xx)] = 0x800000;
          y += h;
        }
        benchmark::DoNotOptimize(pixels.data());
      });
}
BENCHMARK(BM_GridFullRepaint)->Arg(0)->Arg(1)->ArgName("freetype")->Unit(benchmark::kMillisecond);

// The quote report grid of a screen: its default columns over a Shanghai A market of 2,000
// securities, the first page filled from a 0x0203 answer sorted by change, as a header click
// leaves it.
class CBenchReport : public CGridTableReport {
 public:
  CBenchReport() { m_bAutoDelete = 0; }
};

struct ReportWindow {
  static constexpr int kListed = 2000;
  static constexpr WORD kType = 0x1101;
  CWnd parent;
  CBenchReport grid;
  std::vector<std::string> codes;
  std::vector<StockRecord*> stocks = ListBenchMarket(kType, kListed, codes);

  ReportWindow() {
    // The page's parameters first: the table takes its securities' report from them.
    PageParams pp;
    pp.Clear();
    pp.type = 0x82;
    pp.selector = 0x100;
    pp.stock.m_wMarketType = kType;
    grid.SetPageParams(&pp);
    LayOutPagedTable(grid, parent, kWidth, kHeight, kDefaultReportColumns, kHeight / (kRows + 1), stocks);
    grid.SetSortColumn(grid.ColumnIndexOfId(10057));
    grid.SetSortAscending(FALSE);
    FillSortedPage();
  }
  ~ReportWindow() {
    grid.DestroyWindow();
    parent.DestroyWindow();
  }
  // The server's answer for the first page: the securities by falling change.
  void FillSortedPage() {
    const CGridRowPage* pPage = grid.GetCurrentPage();
    const int nRows = pPage ? pPage->last - pPage->first + 1 : 0;
    std::vector<BYTE> answer(20, 0);
    RequestHeader h{};
    h.m_wType = REPORT_SORTED_PAGE;
    h.m_cSequence = GetPacketSequence();
    h.m_lRequester = grid.GetRequesterKey();
    h.m_nCount = SHORT(nRows);
    h.m_wOption = WORD(kListed);
    std::memcpy(answer.data(), &h, sizeof h);
    for (int k = 0; k < nRows; ++k) {
      const StockRecord* s = stocks[size_t(k * 7 % kListed)];
      std::vector<BYTE> entry(32 + sizeof(RealTimeStockQuote), 0);
      std::memcpy(entry.data(), &s->m_Key, 8);
      RealTimeStockQuote q{};
      q.m_lLast = s->m_lPrevClose * (1100 - 5 * k) / 1000;
      q.m_lOpen = s->m_lPrevClose, q.m_lHigh = q.m_lLast + 30, q.m_lLow = s->m_lPrevClose - 40;
      q.m_dwVolume = UINT32(250000 + 1000 * k);
      q.m_Bid[0] = {q.m_lLast - 1, 500}, q.m_Ask[0] = {q.m_lLast + 1, 700};
      q.m_wHandSize = 100;
      std::memcpy(entry.data() + 32, &q, sizeof q);
      answer.insert(answer.end(), entry.begin(), entry.end());
    }
    CommNotify notify{};
    notify.code = COMM_COMPLETE;
    notify.data = answer.data();
    notify.total = notify.done = DWORD(answer.size());
    grid.OnAnswer(0, reinterpret_cast<LPARAM>(&notify));
  }
};

void BM_ReportFullRepaint(benchmark::State& state) {
  ReportWindow w;
  if (w.grid.GetRowCount() < kRows / 2 || w.grid.GetItemText(1, w.grid.ColumnIndexOfId(10049)).IsEmpty()) {
    state.SkipWithError("the sorted page did not fill the report");
    return;
  }
  const int nRows = w.grid.GetRowCount(), nCols = w.grid.GetColumnCount();
  std::vector<CString> texts;
  for (int r = 0; r < nRows; ++r)
    for (int c = 0; c < nCols; ++c) texts.push_back(w.grid.GetItemText(r, c));
  Picture picture(w.grid);
  CDC& mem = picture.mem;
  Compare(
      state,
      [&] { Repaint(w.grid); },
      [&] {
        DrawCells(
            &mem, w.grid, nRows, nCols,
            [&](int r, int c) -> const CString& { return texts[size_t(r * nCols + c)]; },
            [](int) { return UINT(DT_RIGHT | DT_VCENTER | DT_SINGLELINE); });
      });
}
BENCHMARK(BM_ReportFullRepaint)->Unit(benchmark::kMillisecond);

void BM_GridRedrawCell(benchmark::State& state) {
  Window w;
  CClientDC dc(&w.grid);
  CRect rc;
  w.grid.GetCellRect(5, 4, &rc);
  const CString text = CellText(5, 4);
  Compare(
      state, [&] { w.grid.RedrawCell(5, 4, &dc); },
      [&] {
        dc.FillSolidRect(&rc, 0);
        dc.SelectObject(w.grid.GetRowFont(2));
        dc.SetTextColor(SignColour(text));
        CRect r = rc;
        dc.DrawText(text, &r, 0x26 | DT_NOPREFIX);
      });
}
BENCHMARK(BM_GridRedrawCell)->Unit(benchmark::kMicrosecond);

// The local sort with its refill: 5,000 and 20,000 rows by a numeric column and by a name
// column, the texts set into the cells and the rows sorted, against the texts copied into
// cells, the keys extracted once, std::sort and the cells reordered, in turns.
class CSortGrid : public CKPGridCtrl {
 public:
  explicit CSortGrid(int nRows) : CKPGridCtrl(nRows + 1, 2, 1, 0) { m_bAutoDelete = 0; }
};

void BM_GridSortRows(benchmark::State& state) {
  const bool numeric = state.range(0) == 1;
  const int nRows = int(state.range(1));
  std::mt19937 random(7);
  std::vector<CString> texts;
  for (int i = 0; i < nRows; ++i) {
    CString s;
    if (numeric) s.Format("%c%d.%02d", random() % 2 ? '+' : '-', int(random() % 500), int(random() % 100));
    else s = CString(kNames[random() % 4]) + CString(char('A' + random() % 26)) + CString(char('A' + random() % 26));
    texts.push_back(s);
  }
  CSortGrid grid(nRows);
  grid.SetCompareFlags(numeric ? 0x20000 : 0);
  std::vector<CString> cells(texts.size());
  std::vector<std::pair<double, int>> numbers;
  std::vector<int> order;
  std::vector<CString> sorted(texts.size());
  auto reference = [&] {
    for (size_t i = 0; i < texts.size(); ++i) cells[i] = texts[i];
    // The keys are extracted once, then sorted, then the cells follow.
    order.clear();
    if (numeric) {
      numbers.clear();
      for (size_t i = 0; i < cells.size(); ++i) numbers.push_back({atof(cells[i]), int(i)});
      std::sort(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (const auto& n : numbers) order.push_back(n.second);
    } else {
      for (size_t i = 0; i < cells.size(); ++i) order.push_back(int(i));
      std::sort(order.begin(), order.end(), [&](int a, int b) { return strcmp(cells[size_t(a)], cells[size_t(b)]) > 0; });
    }
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = std::move(cells[size_t(order[i])]);
    benchmark::DoNotOptimize(sorted.data());
  };
  // The grid and the reference take turns on the thread's own clock, and the ratio is the
  // median of the rounds': a slower spell of a shared machine then weighs on both alike.
  std::vector<double> ratios;
  double gridSeconds = 0, referenceSeconds = 0, refillSeconds = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    for (int i = 0; i < nRows; ++i) grid.SetItemText(i + 1, 1, texts[size_t(i)]);
    const double filled = ThreadSeconds();
    grid.SortRows(1, TRUE, 1, -1);
    const double t1 = ThreadSeconds();
    refillSeconds += filled - t0;
    reference();
    const double t2 = ThreadSeconds();
    gridSeconds += t1 - t0;
    referenceSeconds += t2 - t1;
    if (t2 > t1) ratios.push_back((t1 - t0) / (t2 - t1));
  }
  const double n = double(state.iterations());
  Report(state, "grid_ms", gridSeconds / n, referenceSeconds / n, 1.5);
  state.counters["ratio"] = MedianRatio(ratios);
  // The grid's share of setting the texts into its cells, which lie where the last sort left them.
  state.counters["refill_ms"] = refillSeconds / n * 1e3;
}
BENCHMARK(BM_GridSortRows)
    ->ArgsProduct({{1, 0}, {5000, 20000}})
    ->ArgNames({"numeric", "rows"})
    ->Unit(benchmark::kMillisecond);

// The report's local sort by name: 5,000 securities with GBK names of up to 16 bytes, the sort
// keys built from the records and sorted (as every local sort of the report does), against the
// names copied once and std::sort.
class CNameSortTable : public CKPGridTable {
 public:
  CNameSortTable() { m_bAutoDelete = 0; }
};

void BM_ReportNameSort(benchmark::State& state) {
  constexpr int kSecurities = 5000;
  std::mt19937 random(11);
  std::vector<StockRecord> stocks(kSecurities);
  CPtrArray listed;
  for (int i = 0; i < kSecurities; ++i) {
    StockRecord& s = stocks[size_t(i)];
    s.m_Key.Set(0x1101, std::to_string(600000 + i).c_str());
    // Four GBK characters of a common stem, then up to four more: some names fill all 16 bytes.
    std::string name = kNames[random() % 4];
    for (int k = int(random() % 5); k > 0; --k) {
      name += char(0xB0 + random() % 0x30);
      name += char(0xA1 + random() % 0x5E);
    }
    std::memcpy(s.m_szName, name.data(), std::min(name.size(), sizeof s.m_szName));
    listed.Add(&s);
  }
  CNameSortTable table;
  CPtrArray list;
  double tableSeconds = 0;
  bool ascending = true;
  for (auto _ : state) {
    list.Copy(listed);
    const auto t0 = Clock::now();
    table.m_nSortKeyColumn = -1;
    table.SortSecurityList(0, kSecurities - 1, &list, 10047, ascending);
    tableSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ascending = !ascending;
  }
  struct Key {
    char name[16];
    StockRecord* record;
  };
  std::vector<Key> keys;
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 200));
  double referenceSeconds = 0;
  for (int64_t r = 0; r < reps; ++r) {
    list.Copy(listed);
    const auto t0 = Clock::now();
    keys.clear();
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
      auto* s = static_cast<StockRecord*>(list[i]);
      Key k;
      std::memcpy(k.name, s->m_szName, sizeof k.name);
      k.record = s;
      keys.push_back(k);
    }
    const int direction = r % 2 ? -1 : 1;
    std::sort(keys.begin(), keys.end(),
              [&](const Key& a, const Key& b) { return direction * std::memcmp(a.name, b.name, sizeof a.name) < 0; });
    for (size_t i = 0; i < keys.size(); ++i) list[INT_PTR(i)] = keys[i].record;
    referenceSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(list.GetData());
  Report(state, "table_ms", tableSeconds / double(state.iterations()), referenceSeconds / double(reps), 1.5);
}
BENCHMARK(BM_ReportNameSort)->Unit(benchmark::kMillisecond);

}  // namespace
