// The settings files of the report tables in the installation's Setting folder.
#pragma once

#include "platform/platform.h"

// FilterMenu.cfg: hidden codes, the start tab, the web report options.
CString GetFilterMenuCfgPath();
// TableColMap.cfg: column titles by block or market.
CString GetTableColMapPath();
