/*
 * Supplies the do-nothing defaults that modules override, the process-wide list that registrars
 * fill and option checks search, and a whole-file reader.
 */
#include "sim/SimModule.h"

#include <fstream>
#include <sstream>

bool CSimModule::Configure(const SimOptions&, std::string&) { return true; }
void CSimModule::AddHandlers(CSimServer&, std::map<WORD, Handler>&) {}
void CSimModule::OnLoggedIn(CSimConnection&) {}
void CSimModule::OnClosed(CSimConnection&) {}
// The latest possible time stands for never due.
std::chrono::steady_clock::time_point CSimModule::NextDue() const { return std::chrono::steady_clock::time_point::max(); }
void CSimModule::RunDue(std::chrono::steady_clock::time_point) {}

std::vector<SimModuleEntry>& SimModuleRegistry() {
  // Built on first call, so registrars in other source files can add entries during static
  // initialisation in whatever order they run.
  static std::vector<SimModuleEntry> entries;
  return entries;
}

bool IsSimModuleOption(const std::string& name) {
  for (const SimModuleEntry& e : SimModuleRegistry())
    for (const std::string& o : e.options)
      if (o == name) return true;
  return false;
}

bool ReadSimFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // An empty file sets only the failbit of `s`; the result is then true with empty `bytes`.
  s << in.rdbuf();
  bytes = s.str();
  return true;
}
