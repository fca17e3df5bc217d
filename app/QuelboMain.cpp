// The program's entry: its arguments, then the application object's start-up and pump.
#include <cstdio>
#include <cstring>

#include "app/startup/QuoteApp.h"

namespace {
CQuoteApp theApp;
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      theApp.m_strScreenshot = argv[++i];
    } else {
      fprintf(stderr, "quelbo: unknown argument %s (usage: quelbo [--screenshot FILE])\n", argv[i]);
      return 2;
    }
  }
  return AfxWinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOW);
}
