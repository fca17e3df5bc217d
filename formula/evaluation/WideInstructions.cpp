#include "formula/evaluation/WideInstructions.h"

#if defined(__x86_64__)
#include <sys/platform/x86.h>
#endif

namespace {

bool ProcessorHasWideInstructions() {
#if defined(__x86_64__)
  // The C library's view of the processor: the features it has, less those that the
  // system's tunables mask.
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return false;
#endif
}

}  // namespace

bool UseWideInstructions() {
  static const bool on = ProcessorHasWideInstructions();
  return on;
}
