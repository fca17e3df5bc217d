// Runs the thread's messages until a condition holds or a time limit passes.
#pragma once

#include <chrono>
#include <functional>

#include "platform/platform.h"
#include "platform/win/EventLoop.h"

inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG msg;
    bool any = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      if (done()) return true;
    }
    if (!any) QEventLoop::Current().Wait(10);
  }
  return true;
}
