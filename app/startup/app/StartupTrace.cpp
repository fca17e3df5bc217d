#include "app/startup/app/StartupTrace.h"

#include <time.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/Paths.h"

namespace {

struct StartupStep {
  std::string name;
  double cpuMs;   // CPU time of the process
  double wallMs;  // since the process was started
};

struct StartupTraceState {
  std::mutex mutex;
  std::vector<StartupStep> steps;
  double previousCpuMs = 0;
};

StartupTraceState& TraceState() {
  static StartupTraceState* state = new StartupTraceState;  // steps may come during exit
  return *state;
}

bool TraceWanted() {
  static const bool bWanted = [] {
    const char* pszLevel = std::getenv("QUELBO_LOG_LEVEL");
    return pszLevel && strcasecmp(pszLevel, "debug") == 0;
  }();
  return bWanted;
}

double ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// When the process began, on the boot clock: field 22 of /proc/self/stat, in clock ticks.
double ProcessStartMs() {
  static const double dStart = [] {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1.0;
    char line[1024] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // The command name may hold blanks and parentheses: the fields count from its last ')',
    // the state being field 3.
    char* p = std::strrchr(line, ')');
    if (!p) return -1.0;
    char* pSave = nullptr;
    char* pField = strtok_r(p + 1, " ", &pSave);
    for (int field = 3; pField && field < 22; ++field) pField = strtok_r(nullptr, " ", &pSave);
    if (!pField) return -1.0;
    const unsigned long long ticks = std::strtoull(pField, nullptr, 10);
    const long perSecond = sysconf(_SC_CLK_TCK);
    return perSecond > 0 ? double(ticks) * 1e3 / double(perSecond) : -1.0;
  }();
  return dStart;
}

}  // namespace

void TraceStartupStep(const char* pszStep) {
  if (!TraceWanted() || !pszStep) return;
  const double dStart = ProcessStartMs();
  StartupStep step{pszStep, ClockMs(CLOCK_PROCESS_CPUTIME_ID), dStart < 0 ? -1.0 : ClockMs(CLOCK_BOOTTIME) - dStart};
  StartupTraceState& state = TraceState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.steps.push_back(std::move(step));
}

void FlushStartupTrace() {
  if (!TraceWanted()) return;
  std::vector<StartupStep> steps;
  double dPrevious = 0;
  {
    StartupTraceState& state = TraceState();
    std::lock_guard<std::mutex> lock(state.mutex);
    steps.swap(state.steps);
    dPrevious = state.previousCpuMs;
    if (!steps.empty()) state.previousCpuMs = steps.back().cpuMs;
  }
  for (const StartupStep& step : steps) {
    char szLine[256];
    // The time since the start comes from a clock of 10 ms steps; the CPU time is exact.
    std::snprintf(szLine, sizeof szLine, "start-up: %s: CPU %.1f ms (+%.1f), %.0f ms since the start", step.name.c_str(),
                  step.cpuMs, step.cpuMs - dPrevious, step.wallMs);
    dPrevious = step.cpuMs;
    WriteRunLog(szLine);
  }
}
