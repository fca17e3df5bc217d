// A bundle of ten answers (one of them a compressed 16 KB part) through the page frame's
// answer processing to twenty data windows, beside the same work done directly (split the
// bundle, inflate the one part, send each part to each window): the "ratio" counter is the
// page frame's time over the direct one's.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "commlib/wire/WireRecords.h"
#include "frames/KPChildFrame.h"
#include "core/connections/DataWindowRegistry.h"

namespace {

constexpr int kParts = 10;
constexpr int kWindows = 20;
constexpr int kBigPart = 16 * 1024;
// Sum of the first bytes delivered. Both roads add to it in turn, from zero, so that their totals
// per bundle can be compared.
int g_received = 0;

// A part's first byte is the low byte of its type, so the sum shows what arrived as well as how
// often: a big part delivered still packed would add 0x01 instead of 0x02.
LRESULT CALLBACK CountingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_nMsgCommData) {
    auto* n = reinterpret_cast<CommNotify*>(lParam);
    g_received += n->data[0];
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

std::vector<BYTE> Part(WORD type, size_t length) {
  std::vector<BYTE> r(length, 0);
  std::memcpy(&r[0], &type, 2);
  // The first 20 bytes stay a header of zeros after the type. The pattern repeats every 1280
  // bytes, which lets the 16 KB part shrink well.
  for (size_t i = 20; i < length; ++i) r[i] = static_cast<BYTE>(i * 7 / 5);
  return r;
}

std::vector<BYTE> Compress(std::vector<BYTE> plain) {
  CompressPacket(plain);
  return plain;
}

struct Setup {
  std::vector<HWND> windows;
  std::vector<BYTE> bundle;
  Setup() {
    WNDCLASS wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "BundleRoutingBench";
    RegisterClass(&wc);
    for (int i = 0; i < kWindows; ++i)
      windows.push_back(CreateWindowEx(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    std::vector<std::vector<BYTE>> parts;
    for (int i = 0; i < kParts; ++i)
      parts.push_back(i == 3 ? Compress(Part(0x0302, kBigPart)) : Part(static_cast<WORD>(0x0301 + (i % 4)), 200));
    bundle.assign(20, 0);
    const WORD type = 0x8FFE;
    const SHORT count = kParts;
    std::memcpy(&bundle[0], &type, 2);
    std::memcpy(&bundle[16], &count, 2);
    // Cuts the header to 18 bytes, so the table of lengths starts right behind the count. Ten
    // lengths fill bytes 18 to 37 and the first part begins at 38.
    bundle.resize(18);
    for (const auto& p : parts) {
      // A length is a signed 16-bit number, so no part may exceed 32767 bytes; the 16 KB one fits
      // even unpacked.
      const SHORT n = static_cast<SHORT>(p.size());
      bundle.insert(bundle.end(), reinterpret_cast<const BYTE*>(&n), reinterpret_cast<const BYTE*>(&n) + 2);
    }
    for (const auto& p : parts) bundle.insert(bundle.end(), p.begin(), p.end());
  }
  ~Setup() {
    for (HWND h : windows) DestroyWindow(h);
  }
};

// The same delivery written out by hand.
void RouteDirectly(const std::vector<BYTE>& bundle, const std::vector<HWND>& windows) {
  SHORT count;
  std::memcpy(&count, &bundle[16], 2);
  const BYTE* part = bundle.data() + 18 + 2 * count;
  for (int i = 0; i < count; ++i) {
    SHORT length;
    // Copied out with memcpy, as are the sizes below, because a part may begin at an odd address
    // after a packed one.
    std::memcpy(&length, &bundle[18 + 2 * i], 2);
    CommNotify n{};
    n.kind = COMM_RECEIVED;
    n.code = COMM_COMPLETE;
    n.total = n.done = static_cast<DWORD>(length);
    n.data = part;
    std::vector<BYTE> inflated;
    // Bytes 01 80 mark a packed part: packed size at 4, plain size at 8, zlib stream from 12. The
    // buffer lives until the end of this round, long enough because SendMessage returns only after
    // the window has answered.
    if (part[0] == 0x01 && part[1] == 0x80) {
      INT32 packed, plain;
      std::memcpy(&packed, part + 4, 4);
      std::memcpy(&plain, part + 8, 4);
      inflated.resize(static_cast<size_t>(plain));
      uLongf out = static_cast<uLongf>(plain);
      uncompress(inflated.data(), &out, part + 12, static_cast<uLong>(packed));
      n.data = inflated.data();
      n.total = n.done = static_cast<DWORD>(plain);
    }
    for (size_t w = windows.size(); w-- > 0;)
      SendMessage(windows[w], g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&n));
    // Steps by the length in the table, which for the big part is the packed size, not n.total.
    part += length;
  }
}

using Clock = std::chrono::steady_clock;

void BM_BundleRoutedToTwentyWindows(benchmark::State& state) {
  Setup setup;
  CKPChildFrame frame;
  std::vector<CWnd*> wrappers;
  for (HWND h : setup.windows) {
    wrappers.push_back(new CWnd);
    wrappers.back()->Attach(h);
    RegisterDataWindow(wrappers.back());
  }
  double frameSeconds = 0;
  g_received = 0;
  for (auto _ : state) {
    // Built anew for each round and outside the timed span, so nothing left in it by one call
    // reaches the next.
    CommNotify n{};
    n.kind = COMM_RECEIVED;
    n.code = COMM_COMPLETE;
    n.total = n.done = static_cast<DWORD>(setup.bundle.size());
    n.data = setup.bundle.data();
    const auto t0 = Clock::now();
    frame.ProcessAnswer(&n);
    frameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // Kept before the reset. The first bytes of the ten parts add up to 21, so twenty windows give
  // 420 per bundle on either road.
  const int expected = g_received;
  g_received = 0;
  const int reps = static_cast<int>(std::min<int64_t>(state.iterations(), 2000));
  const auto t0 = Clock::now();
  for (int i = 0; i < reps; ++i) RouteDirectly(setup.bundle, setup.windows);
  const double directSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / reps;
  const double framePerBundle = frameSeconds / static_cast<double>(state.iterations());
  if (expected / state.iterations() != g_received / reps) state.SkipWithError("the two roads delivered differently");
  // Unregistered before it is deleted, so the registry keeps no dead pointer, and detached first
  // because a CWnd destroys the window it still holds, which is Setup's to do.
  for (CWnd* w : wrappers) {
    UnregisterDataWindow(w);
    w->Detach();
    delete w;
  }
  state.counters["frame_us"] = framePerBundle * 1e6;
  state.counters["direct_us"] = directSeconds * 1e6;
  state.counters["ratio"] = framePerBundle / directSeconds;
}
BENCHMARK(BM_BundleRoutedToTwentyWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
