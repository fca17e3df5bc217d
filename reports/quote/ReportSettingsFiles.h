// The settings files of the report tables in the installation's Setting folder.
#pragma once

#include "core/base/Paths.h"  // GetFilterMenuCfgPath: hidden codes, the start tab, the web report options
#include "platform/platform.h"

// TableColMap.cfg: column titles by block or market.
CString GetTableColMapPath();
