#include "tests/core/Installation.h"

// One installation folder for the whole test program (the program folder is fixed once).
static testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);
