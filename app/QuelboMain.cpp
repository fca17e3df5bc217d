// The program's entry: its arguments, then the application object's start-up and pump.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/startup/process/CrashReport.h"
#include "app/startup/app/QuoteApp.h"
#include "app/startup/app/StartupTrace.h"
#include "platform/sys/files/PathMap.h"

namespace {
CQuoteApp theApp;
}

int main(int argc, char** argv) {
  // What the loader and the static initialisers took shows in the first step's CPU time.
  TraceStartupStep("main entered");
  // Everything but the program's own options is the framework's command line: a page file
  // to open (quoted, so that a path with blanks stays one word).
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      theApp.m_strScreenshot = argv[++i];
    } else if (strncmp(argv[i], "--", 2) == 0 || strchr(argv[i], '"')) {
      fprintf(stderr, "quelbo: unknown argument %s (usage: quelbo [--screenshot FILE] [PAGE-FILE])\n", argv[i]);
      return 2;
    } else {
      // The page file in the system's form: a Linux path that starts with '/' would read as a
      // flag of the framework's command line.
      std::error_code error;
      std::filesystem::path file = std::filesystem::absolute(argv[i], error);
      if (!commandLine.empty()) commandLine += ' ';
      commandLine += '"';
      commandLine += QToSystemPath(error ? std::string(argv[i]) : file.string());
      commandLine += '"';
    }
  }
  return GuardedWinMain(nullptr, nullptr, const_cast<LPSTR>(commandLine.c_str()), SW_SHOW);
}
