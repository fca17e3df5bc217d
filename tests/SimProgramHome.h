// Shared by the test executables that run the whole program against quelbo-sim: an
// installation of its own in the temporary folder, and its servers pointed at the simulator,
// as start.sh points them at the one it starts.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/connections/CommConnection.h"
#include "core/settings/IniSettings.h"

// A fresh installation "<temp>/<prefix><pid>/" with the shipped connection settings and no tip
// of the day (it would wait for the user), made the program's and the current folder (the file
// dialogs start there, so what a test saves stays in it). Call it before anything asks for a
// path.
inline std::string MakeTestInstallation(const std::string& prefix) {
  namespace fs = std::filesystem;
  fs::path home = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "Setting");
  fs::copy_file(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini", home / "Setting" / "Communication.ini");
  std::ofstream(home / "Setting" / "ZindleStar.ini") << "[Tip]\r\nStartUp=1\r\n";
  setenv("QUELBO_HOME", home.string().c_str(), 1);
  fs::current_path(home);
  return home.string() + "/";
}

// Every server of the installation's quotes, futures, forex, Hong Kong and overseas connections
// is pointed at the simulator's port. The number of quotes servers; -1 when a record cannot be
// written.
inline int PointServersAtSimulator(int port) {
  CIniSettings settings;
  int nQuotes = 0;
  for (int kind : {CONNECTION_QUOTES, CONNECTION_FUTURES, CONNECTION_FOREX, CONNECTION_HK, CONNECTION_OVERSEAS}) {
    CStringArray names;
    settings.ListServers(names, kind);
    if (kind == CONNECTION_QUOTES) nQuotes = int(names.GetSize());
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
      ServerRecord record{};
      if (settings.ReadServerRecord(names[i], &record, kind) != 1) continue;
      record.wPort = static_cast<WORD>(port);
      if (!settings.WriteServerRecord(names[i], &record)) return -1;
    }
  }
  return nQuotes;
}
