// The split view of the split page (template 26043): the analysis unit of the web views.
#pragma once

#include "info/web/KPSplitViewBase.h"
