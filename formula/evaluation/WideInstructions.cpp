#include "formula/evaluation/WideInstructions.h"

#include <atomic>

namespace {

bool ProcessorHasWideInstructions() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

std::atomic<bool> &WideSwitch() {
  static std::atomic<bool> on{ProcessorHasWideInstructions()};
  return on;
}

}  // namespace

bool UseWideInstructions() { return WideSwitch().load(std::memory_order_relaxed); }

void SetWideInstructions(bool on) {
  WideSwitch().store(on && ProcessorHasWideInstructions(), std::memory_order_relaxed);
}
