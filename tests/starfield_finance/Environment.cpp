#include "tests/core/Installation.h"

// The star-field and finance-chart tests write their profile and exports into a temporary installation.
static testing::Environment* const g_installation = testing::AddGlobalTestEnvironment(new Installation);
