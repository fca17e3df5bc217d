#include "tests/core/Installation.h"

// The special charts' tests write their profile and exports into a temporary installation.
static testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);
