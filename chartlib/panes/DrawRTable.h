// The table base of the right-hand panels, which pane containers also show as their tip.
#pragma once

#include "charts/panels/DrawRTable.h"
