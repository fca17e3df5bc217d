// The clock behind timers, GetMessageTime and the double-click interval. Tests replace it
// with a fake clock that they advance by hand, so timer behaviour is deterministic.
#pragma once

#include <atomic>

#include "platform/base/WinTypes.h"

class QTimerClock {
 public:
  virtual ~QTimerClock() = default;
  // Milliseconds, wrapping as a tick count does.
  virtual DWORD Now() = 0;
  // A real clock lets the loop sleep until the next timer is due; a fake one only moves
  // when a test moves it, so the loop waits for a wake-up instead.
  virtual bool IsReal() const { return true; }
};

// Replaces the clock (null restores the monotonic one). Not owned.
void QSetTimerClock(QTimerClock* clock);
QTimerClock& QGetTimerClock();

class QFakeClock : public QTimerClock {
 public:
  explicit QFakeClock(DWORD start = 1000) : now_(start) {}
  DWORD Now() override { return now_.load(); }
  bool IsReal() const override { return false; }
  // Moves time on and wakes every loop so that due timers are noticed.
  void Advance(DWORD ms);

 private:
  std::atomic<DWORD> now_;
};

// Installs a fake clock for the lifetime of the object.
class QScopedFakeClock : public QFakeClock {
 public:
  explicit QScopedFakeClock(DWORD start = 1000) : QFakeClock(start) { QSetTimerClock(this); }
  ~QScopedFakeClock() override { QSetTimerClock(nullptr); }
};
