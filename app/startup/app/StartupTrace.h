// The start-up's steps with their times, for finding where a slow start goes without a
// profiler. Only when QUELBO_LOG_LEVEL is "debug": the steps are noted as they pass (a clock
// read, no file work, so that the trace does not slow what it measures) and written to the
// run log together once the first frame is painted.
#pragma once

// Notes a step: the process's CPU time so far (loading and static initialisation included)
// and the time since the program was started.
void TraceStartupStep(const char* pszStep);
// Writes the steps noted so far to the run log, one line each, and forgets them.
void FlushStartupTrace();
