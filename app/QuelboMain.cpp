// The program's entry: its arguments, then the application object's start-up and pump.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup/QuoteApp.h"

namespace {
CQuoteApp theApp;
}

int main(int argc, char** argv) {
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
      if (!commandLine.empty()) commandLine += ' ';
      commandLine += std::string("\"") + argv[i] + "\"";
    }
  }
  return AfxWinMain(nullptr, nullptr, const_cast<LPSTR>(commandLine.c_str()), SW_SHOW);
}
