// The process-wide program option word.
#pragma once

#include "platform/base/WinTypes.h"

// K-line files hold every period as stored: the converter copies records unconverted.
#define PROGRAM_OPTION_RAW_PERIODS 0x2000

// The option word (0 until the program's settings set it).
DWORD& ProgramOptionWord();
