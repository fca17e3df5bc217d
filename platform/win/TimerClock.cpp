/*
 * Holds the process's timer clock in one atomic pointer, where null stands for the steady clock;
 * replacing the clock or advancing the fake one wakes the event loops to look at the time again.
 */
#include "platform/win/TimerClock.h"

#include <atomic>
#include <chrono>

#include "platform/win/EventLoop.h"

namespace {

class MonotonicClock : public QTimerClock {
 public:
  DWORD Now() override {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

MonotonicClock g_monotonic;
std::atomic<QTimerClock*> g_clock{nullptr};

}  // namespace

void QSetTimerClock(QTimerClock* clock) {
  g_clock.store(clock);
  QEventLoop::WakeAll();
}

QTimerClock& QGetTimerClock() {
  QTimerClock* c = g_clock.load();
  return c ? *c : g_monotonic;
}

void QFakeClock::Advance(DWORD ms) {
  now_ += ms;
  QEventLoop::WakeAll();
}
