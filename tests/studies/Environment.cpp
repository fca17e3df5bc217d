#include "tests/core/Installation.h"

// Every test program of the line studies writes into a temporary installation.
static testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);
