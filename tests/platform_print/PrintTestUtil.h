// Helpers of the printing tests: what a command line prints.
#pragma once

#include <cstdio>
#include <string>

// What a command line prints on its standard output, "" when it cannot run.
inline std::string CommandOutput(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}
