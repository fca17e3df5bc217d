// The big-order list taking a push of 100 big trades onto a list of 3,000 (their values, the
// list's display options and the re-sort by time with the visible page refilled), beside a
// reference that sorts 3,100 {minute, pointer} keys with std::sort.
// Prints the "ratio" (grid's time over reference time); the target is at most 3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "BenchMarket.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "reports/detail/GridMassData.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListed = 3000;
constexpr int kPushed = 100;

struct Hosted : CGridMassData {
  // The grid is a member of Fixture and not a heap object of its own, so auto-delete is switched
  // off.
  Hosted() { m_bAutoDelete = 0; }
};

// Copies the value byte by byte, so a field may start at an unaligned offset. The width written is
// that of T, which is why callers cast to the field's exact type. There is no bounds check: the
// buffer must already have its full size.
template <class T>
void Put(std::vector<BYTE>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

struct Fixture {
  CWnd parent;
  Hosted grid;
  std::vector<BYTE> answer;
  std::vector<BYTE> push;

  Fixture() {
    PrepareBenchCatalogues();
    AddBenchMarket(0x1101, "600000", 10000);
    StockKey key{};
    key.Set(0x1101, "600000");
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 400, 700, nullptr, nullptr);
    grid.Create(CRect(0, 0, 400, 700), &parent, 0, 0x50810000);
    CGridStyleInfo info;
    info.flags = GSI_REBUILD_COLUMNS;
    info.rowCount = 1;
    info.columnCount = 1;
    info.fixedRowCount = 1;
    info.fixedColumnCount = 1;
    grid.ApplyStyleInfo(&info);
    grid.SetBand(4, 30000);
    std::mt19937 r(5);
    // The answer of the list: 3,000 trades of 400 to 10,000 lots over the day.
    answer.assign(148 + 24 * kListed, 0);
    Put(answer, 0, WORD(BIG_ORDER_REQUEST));
    // The answer carries this grid's own requester key, so the grid must exist before the record
    // is built. The count goes to byte 144 and the trades start at byte 148.
    Put(answer, 4, grid.GetRequesterKey());
    Put(answer, 144, INT32(kListed));
    for (int i = 0; i < kListed; ++i) {
      const size_t at = 148 + 24 * size_t(i);
      // Minutes run from 0 to 239, matching the 240 trading minutes of the bench market.
      Put(answer, at, INT32(r() % 240));
      Put(answer, at + 4, key);
      Put(answer, at + 12, INT32(9000 + r() % 2000));
      Put(answer, at + 16, UINT32(400 + r() % 9600));
      Put(answer, at + 20, INT32(1 + r() % 20));
    }
    // The push: 100 trades in shares.
    push.assign(18 + 20 * kPushed, 0);
    RequestHeader h{};
    h.m_wType = 0x0A01;
    // Unlike the answer, the push repeats its type here instead of naming the grid's key.
    h.m_lRequester = 0x0A01;
    h.m_nCount = kPushed;
    std::memcpy(push.data(), &h, sizeof h);
    for (int i = 0; i < kPushed; ++i) {
      const size_t at = 18 + 20 * size_t(i);
      Put(push, at, key);
      Put(push, at + 10, SHORT(r() % 240));
      Put(push, at + 12, INT32(9000 + r() % 2000));
      // Lots times 100 gives shares: 400 lots become 40,000 and 9,999 lots become 999,900.
      Put(push, at + 16, UINT32((400 + r() % 9600) * 100));
    }
  }
  ~Fixture() {
    grid.DestroyWindow();
    parent.DestroyWindow();
  }
  // Hands the record straight to the grid's handler as fully received (total equals done), so no
  // connection is involved. The notification only borrows the bytes, so the record must outlive
  // the call.
  int Deliver(const std::vector<BYTE>& record) {
    CommNotify n{};
    n.size = sizeof n;
    n.kind = COMM_RECEIVED;
    n.code = COMM_COMPLETE;
    n.total = n.done = DWORD(record.size());
    n.data = record.data();
    return grid.OnAnswer(0, reinterpret_cast<LPARAM>(&n));
  }
};

void BM_BigOrderPush(benchmark::State& state) {
  Fixture f;
  f.grid.SetSortAscending(TRUE);
  double gridSeconds = 0;
  for (auto _ : state) {
    // Refilling before each push brings the list back to 3,000 entries. It stays outside the
    // clock, so grid_ms covers the push alone, whereas the benchmark's own time column includes
    // the refill.
    f.grid.FillRowsFromPacket(reinterpret_cast<const RequestHeader*>(f.answer.data()), f.answer.data(), kListed,
                              nullptr);
    if (f.grid.GetEntryCount() != kListed) {
      state.SkipWithError("the grid did not take the list");
      return;
    }
    const auto t0 = Clock::now();
    f.Deliver(f.push);
    gridSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    // A push that was ignored would look very fast, so all 100 trades must have arrived.
    if (f.grid.GetEntryCount() != kListed + kPushed) {
      state.SkipWithError("the grid did not take the push");
      return;
    }
  }
  struct Key {
    INT32 minute;
    const void* stock;
  };
  std::mt19937 r(9);
  std::vector<Key> shuffled(kListed + kPushed);
  for (Key& k : shuffled) k = {INT32(r() % 240), &k};
  std::vector<Key> keys;
  // The bounds keep the divisor above zero and the run short: 40 iterations give 40 repetitions,
  // 2,000 give 500.
  const int64_t reps = std::max<int64_t>(1, std::min<int64_t>(state.iterations(), 500));
  const auto t0 = Clock::now();
  for (int64_t k = 0; k < reps; ++k) {
    // Each round starts from the unsorted copy, since sorting keys already in order would measure
    // different work.
    keys = shuffled;
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.minute < b.minute; });
    benchmark::DoNotOptimize(keys.data());
  }
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / double(reps);
  const double perRun = gridSeconds / double(state.iterations());
  state.counters["grid_ms"] = perRun * 1e3;
  state.counters["reference_ms"] = referenceSeconds * 1e3;
  state.counters["ratio"] = perRun / referenceSeconds;
  state.counters["target"] = 3;
}
BENCHMARK(BM_BigOrderPush)->Unit(benchmark::kMillisecond);

}  // namespace
