#include "formula/evaluation/ProcessorFeatures.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define LIBC_KNOWS_FEATURES 1
#endif

int ProcessorHasAvx2(void) {
#if defined(LIBC_KNOWS_FEATURES)
  // The features the processor has, less those that the system's tunables mask.
  return CPU_FEATURE_ACTIVE(AVX2);
#elif defined(__x86_64__)
  // A C library without that view: the processor and the system's support of its registers.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return 0;
#endif
}
