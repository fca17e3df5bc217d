// The market switches of the server connections: one switch word per connection kind,
// whose bit for the kind tells whether its markets are switched on for the site.
#pragma once

#include "platform/base/base.h"

// Sets the switch word of a connection kind (1-6); other kinds are ignored.
void SetConnectionSwitchWord(int nKind, DWORD dwWord);
DWORD GetConnectionSwitchWord(int nKind);
// For kinds 1, 2, 4, 5, 6 tests bit 1, 8, 0x10, 2, 4 of that kind's switch word; 0 for any
// other kind.
BOOL IsConnectionSwitchOn(int nKind);
