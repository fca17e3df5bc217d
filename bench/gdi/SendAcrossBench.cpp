// A message sent to a window of another thread and answered, beside the least an in-process
// hand-over costs: two threads passing a request and its answer through a mutex and a
// condition variable. Background jobs report to their frame this way once per item.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSends = 2000;

// A window on a thread of its own that answers WM_USER with wParam + 1.
struct Receiver {
  HWND hwnd = nullptr;
  std::thread thread;
  Receiver() {
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    thread = std::thread([this, ready] {
      WNDCLASS wc{};
      wc.lpszClassName = "BenchSendAcross";
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) return static_cast<LRESULT>(w + 1);
        if (m == WM_CLOSE) {
          DestroyWindow(h);
          PostQuitMessage(0);
          return 0;
        }
        return DefWindowProc(h, m, w, l);
      };
      RegisterClass(&wc);
      hwnd = CreateWindowEx(0, "BenchSendAcross", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      SetEvent(ready);
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    });
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
  }
  ~Receiver() {
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    thread.join();
  }
};

// The reference: the same request and answer between two plain threads.
double PingPongSeconds(int sends) {
  std::mutex m;
  std::condition_variable cv;
  long request = -1, answer = -1;
  bool stop = false;
  // Each side wakes the other after letting the mutex go, so the woken one does not block on it.
  std::thread peer([&] {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return stop || request >= 0; });
        if (stop) return;
        answer = request + 1;
        request = -1;
      }
      cv.notify_all();
    }
  });
  const auto t0 = Clock::now();
  for (long i = 0; i < sends; ++i) {
    {
      std::lock_guard<std::mutex> lock(m);
      request = i;
    }
    cv.notify_all();
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return answer == i + 1; });
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  {
    std::lock_guard<std::mutex> lock(m);
    stop = true;
  }
  cv.notify_all();
  peer.join();
  return seconds;
}

void BM_SendMessageAcrossThreads(benchmark::State& state) {
  Receiver receiver;
  double layerSeconds = 0, referenceSeconds = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (WPARAM i = 0; i < kSends; ++i)
      if (SendMessage(receiver.hwnd, WM_USER, i, 0) != static_cast<LRESULT>(i + 1)) state.SkipWithError("wrong answer");
    layerSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    // Interleaved, so that both see the same load.
    referenceSeconds += PingPongSeconds(kSends);
    ++rounds;
  }
  state.counters["layer_us"] = layerSeconds / double(rounds * kSends) * 1e6;
  state.counters["reference_us"] = referenceSeconds / double(rounds * kSends) * 1e6;
  state.counters["ratio"] = layerSeconds / referenceSeconds;
  state.counters["target"] = 1.5;
}
BENCHMARK(BM_SendMessageAcrossThreads)->Unit(benchmark::kMillisecond);

}  // namespace
