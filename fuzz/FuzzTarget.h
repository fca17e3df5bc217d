// The entry of a fuzz target. With libFuzzer each target is a program of its own and its entry
// the one libFuzzer calls; in the normal build every target is compiled into one replay program
// (ReplayMain.cpp), which parses the shared headers once instead of once a target, and each
// entry registers itself there under its name.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef QUELBO_FUZZ_REPLAY
using FuzzEntry = int (*)(const uint8_t* data, size_t size);
bool RegisterFuzzTarget(const char* name, FuzzEntry entry);
#define QUELBO_FUZZ_TARGET(name)                                                          \
  int FuzzTarget_##name(const uint8_t* data, size_t size);                                \
  [[maybe_unused]] static const bool s_fuzzRegistered_##name = RegisterFuzzTarget(#name, \
                                                                                  &FuzzTarget_##name); \
  int FuzzTarget_##name
#else
#define QUELBO_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput
#endif
