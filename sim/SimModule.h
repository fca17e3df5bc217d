// A part of the simulator that plays one service of the provider's servers (market
// initialisation, text tables, the settings text...). Each lives in its own source file and
// registers itself with QUELBO_SIM_MODULE; every server makes its own instance of each, so
// tests can run servers with different options side by side.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

struct SimOptions;
class CSimConnection;
class CSimServer;
using ByteBuffer = std::vector<BYTE>;

class CSimModule {
 public:
  using Handler = std::function<void(CSimConnection&, ByteBuffer&)>;

  virtual ~CSimModule() = default;
  // Reads this module's own options (SimOptions::extra); false with a reason when one is bad.
  virtual bool Configure(const SimOptions& options, std::string& error);
  // Adds the answers to the record types this module serves.
  virtual void AddHandlers(CSimServer& server, std::map<WORD, Handler>& handlers);
  // Called once a connection's login has been accepted, before the script runs.
  virtual void OnLoggedIn(CSimConnection& connection);
  // Called once for a connection that closed, before it is deleted.
  virtual void OnClosed(CSimConnection& connection);
  // A module with work of its own at times (pushes) says when it is next due and does it.
  virtual std::chrono::steady_clock::time_point NextDue() const;
  virtual void RunDue(std::chrono::steady_clock::time_point now);
};

struct SimModuleEntry {
  const char* name;
  // Command-line options this module takes, each followed by one value ("--init-seed").
  std::vector<std::string> options;
  std::function<std::unique_ptr<CSimModule>()> create;
};

std::vector<SimModuleEntry>& SimModuleRegistry();
// True when a registered module takes this option.
bool IsSimModuleOption(const std::string& name);

// The whole of a file the simulator is given (a script, a table, a file to serve); false, with
// `bytes` untouched, when it cannot be opened.
bool ReadSimFile(const std::string& path, std::string& bytes);

struct SimModuleRegistrar {
  explicit SimModuleRegistrar(SimModuleEntry entry) { SimModuleRegistry().push_back(std::move(entry)); }
};

// QUELBO_SIM_MODULE(CSimTextTables, "--text-table-dir") in the module's source file.
#define QUELBO_SIM_MODULE(Class, ...)                                        \
  static const SimModuleRegistrar s_register##Class(SimModuleEntry{          \
      #Class, {__VA_ARGS__}, [] { return std::unique_ptr<CSimModule>(new Class); }})
