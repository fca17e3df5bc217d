// The news ticker: one scroll tick of a 1920 × 26 strip of 200 items (the position moves and the
// window repaints) beside one BitBlt of the same area, and a quote answer of 200 records beside
// a loop that formats the same fields with snprintf. The counter "ratio" is the ticker's time
// over the reference's (aims: 1.5 for the tick, 3 for the answer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "core/connections/QevComm.h"
#include "core/securities/StockRecord.h"
#include "info/web/DynNewsSettings.h"
#include "info/web/QevDynNews.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

// Two benchmarks share one lazily built strip of items, each item pointing at a stock record the
// fixture owns. The scroll run steps the strip by hand and forces its repaint, then times a blit
// of equal size. The answer run builds binary quote answers keyed to those same stocks, sends them
// to the ticker's window as messages, and times plain formatting of the same bytes. Both add up
// the two intervals separately per iteration, so setup inside the loop stays out of the ratio.
constexpr int kItems = 200;
constexpr int kWidth = 1920, kHeight = 26;

struct TickerFixture {
  CWnd bar;
  CQevDynNews* ticker = nullptr;
  // Items keep raw pointers into this vector, so it gets its full size in the constructor and must
  // not be resized afterwards; growth would leave every m_pData dangling.
  std::vector<StockRecord> stocks;

  TickerFixture() : stocks(kItems) {
    bar.CreateEx(0, AfxRegisterWndClass(0), "bar", WS_POPUP | WS_VISIBLE, 0, 0, kWidth + 17, kHeight, nullptr, nullptr);
    GetDynNewsSettings().m_wFlags = DYNNEWS_HORIZONTAL;
    ticker = CreateDynNews(&bar, nullptr, nullptr);
    ticker->MoveWindow(0, 0, kWidth + 17, kHeight);
    ticker->DeleteItems();
    for (int i = 0; i < kItems; ++i) {
      StockRecord& s = stocks[size_t(i)];
      char code[8];
      // Codes run from 600000 to 600199: six digits and the terminator fit the eight bytes. Item 7
      // becomes "600007", named "S7", with a previous close of 10007.
      std::snprintf(code, sizeof code, "%06d", 600000 + i);
      s.m_Key.Set(0x1101, code);
      std::snprintf(s.m_szName, sizeof s.m_szName, "S%d", i);
      s.m_lPrevClose = 10000 + i;
      auto* pItem = new DynNewsItem;
      pItem->m_strText = s.m_szName;
      pItem->m_pData = &s;
      pItem->m_nImage = DYNNEWS_IMAGE_STOCK;
      // Every configured field gets a placeholder entry, so the strip is laid out with all its
      // columns before any quote has arrived.
      for (UINT id : GetDynNewsFields()) pItem->m_fields[id] = " -";
      ticker->m_items.push_back(pItem);
    }
    ticker->LayoutStrip(nullptr);
    // With the timer stopped, the strip moves only when the benchmark calls ScrollTick itself.
    ticker->StopScrollTimer();
    ::SetCursorPos(10000, 10000);
    PumpUntilIdle();
  }
  // The destructor body runs before the members are destroyed, so the tickers go while the bar
  // window and the stock records still exist.
  ~TickerFixture() { DestroyAllDynNews(nullptr); }
};

TickerFixture& Fixture() {
  static TickerFixture fixture;
  return fixture;
}

// Writes four bytes in host order without a bounds check; the caller keeps at + 4 within the
// buffer.
void Put(std::vector<BYTE>& b, size_t at, INT32 v) { std::memcpy(b.data() + at, &v, 4); }

// Builds a 20-byte header with the record count at offset 16, then 144 bytes per stock, 28,820 in
// all. Keys are copied from the fixture so that they match its items.
std::vector<BYTE> QuoteAnswer(int round) {
  std::vector<BYTE> answer(20, 0);
  answer[0] = 0x03, answer[1] = 0x0A;
  Put(answer, 16, kItems);
  for (int i = 0; i < kItems; ++i) {
    std::vector<BYTE> r(144, 0);
    std::memcpy(r.data(), &Fixture().stocks[size_t(i)].m_Key, sizeof(StockKey));
    Put(r, 32, 10100), Put(r, 36, 10600), Put(r, 40, 9900);
    // The round shifts this value in every record, so successive answers differ: item 100 in round
    // 3 gives 703 % 500 = 203, hence 10203.
    Put(r, 44, 10000 + (i * 7 + round) % 500);
    Put(r, 48, 50000 + round);
    for (int k = 0; k < 5; ++k) Put(r, 60 + 8 * k, 100 + k), Put(r, 100 + 8 * k, 90 + k);
    answer.insert(answer.end(), r.begin(), r.end());
  }
  return answer;
}

// The reference for the answer: the same 23 fields of every record, each through snprintf.
int FormatPlain(const std::vector<BYTE>& answer) {
  char text[64];
  int total = 0;
  for (int i = 0; i < kItems; ++i) {
    const BYTE* r = answer.data() + 20 + 144 * size_t(i);
    INT32 v[34];
    std::memcpy(v, r + 8, sizeof v);
    // The fields are the 23 integers after the 8-byte key, offsets 8 to 99. Index 6 is offset 32,
    // where 10100 prints as "+10.10".
    for (int f = 0; f < 23; ++f) total += std::snprintf(text, sizeof text, "%+.2f", v[f % 34] / 1000.0);
  }
  return total;
}

void BM_ScrollTick(benchmark::State& state) {
  TickerFixture& f = Fixture();
  CClientDC screen(&f.bar);
  CDC from, to;
  from.CreateCompatibleDC(&screen);
  to.CreateCompatibleDC(&screen);
  CBitmap a, b;
  a.CreateCompatibleBitmap(&screen, kWidth, kHeight);
  b.CreateCompatibleBitmap(&screen, kWidth, kHeight);
  CBitmap* pOldA = from.SelectObject(&a);
  CBitmap* pOldB = to.SelectObject(&b);
  double ticker = 0, reference = 0;
  int64_t nMoved = 0;
  for (auto _ : state) {
    // Every timed tick is a moving one: the pause an item's start sets at the edge is over
    // (nothing here runs the pause timer that would end it).
    DynNewsFlags& flags = GetDynNewsFlags();
    flags.bPaused = FALSE;
    flags.bMoving = TRUE;
    const int nBefore = f.ticker->m_nPosition;
    const auto t0 = std::chrono::steady_clock::now();
    f.ticker->ScrollTick();
    // Forces the pending paint to happen now, inside the timed interval, instead of in a later
    // message loop.
    f.ticker->UpdateWindow();
    const auto t1 = std::chrono::steady_clock::now();
    to.BitBlt(0, 0, kWidth, kHeight, &from, 0, 0, SRCCOPY);
    const auto t2 = std::chrono::steady_clock::now();
    ticker += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
    nMoved += f.ticker->m_nPosition != nBefore;
  }
  // The bitmaps are destroyed before the DCs, and GDI does not delete a bitmap still selected into
  // one, so the old ones go back before any return.
  from.SelectObject(pOldA);
  to.SelectObject(pOldB);
  // At least half the ticks must have changed the position, 500 of 1,000 for example; otherwise
  // the time would describe an idle strip.
  if (nMoved * 2 < state.iterations()) {
    state.SkipWithError("the ticker did not scroll");
    return;
  }
  state.counters["tick_us"] = 1e6 * ticker / double(state.iterations());
  state.counters["target"] = 1.5;
  state.counters["ratio"] = reference > 0 ? ticker / reference : 0;
}

void BM_QuoteAnswer(benchmark::State& state) {
  TickerFixture& f = Fixture();
  std::vector<std::vector<BYTE>> answers;
  // The answers are built ahead of the loop, so their allocation is not timed.
  for (int round = 0; round < 8; ++round) answers.push_back(QuoteAnswer(round));
  double ticker = 0, reference = 0;
  int round = 0;
  for (auto _ : state) {
    const std::vector<BYTE>& answer = answers[size_t(round++ % 8)];
    CommNotify n{};
    n.size = sizeof n;
    n.code = COMM_COMPLETE;
    n.total = DWORD(answer.size());
    n.data = answer.data();
    const auto t0 = std::chrono::steady_clock::now();
    // SendMessage returns only after the window has handled the message, so the interval covers
    // the whole handling and the stack-held notice outlives it.
    f.ticker->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&n));
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(FormatPlain(answer));
    const auto t2 = std::chrono::steady_clock::now();
    ticker += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
  }
  // This is the mean for a whole answer of 200 records, not for one record.
  state.counters["answer_us"] = 1e6 * ticker / double(state.iterations());
  state.counters["target"] = 3;
  state.counters["ratio"] = reference > 0 ? ticker / reference : 0;
}

}  // namespace

BENCHMARK(BM_ScrollTick);
BENCHMARK(BM_QuoteAnswer);
