// Display names of the market groups. The same name is the folder of a market under the
// local data root and its label in the download tree.
#pragma once

#include "platform/base/WinTypes.h"

// Writes the GBK name of the group of `marketType` (low nibble ignored) into `buffer`,
// or the type's hexadecimal text when the table has no name for it. The buffer is
// cleared first and always ends with a zero inside its `size` bytes. Returns `buffer`.
char* GetMarketGroupName(SHORT marketType, char* buffer, UINT size);
