// Shared by the info dialogs' tests: a headless program with a main frame in a temporary
// installation, and small file helpers over it.
#pragma once

#include <string>

#include "core/base/Paths.h"
#include "tests/HeadlessPageProgram.h"
#include "tests/core/Installation.h"
#include "tests/core/TestUtil.h"

class InfoDialogsProgram : public HeadlessPageProgram {
 protected:
  InfoDialogsProgram() : HeadlessPageProgram(1000, 700) {}

  // Pumps until the condition holds, at most ten seconds.
  template <class F>
  static bool PumpFor(F condition) {
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < 10000;) {
      PumpUntilIdle();
      if (condition()) return true;
      ::Sleep(10);
    }
    return condition();
  }
};
