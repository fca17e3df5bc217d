// The version of the kernel the program runs on (GetVersionEx answers the platform the
// system was written for, not this one).
#pragma once

#include "platform/base/WinTypes.h"

// The leading three numbers of the kernel release ("6.1.0-18-amd64" gives 6, 1, 0); FALSE
// when the release cannot be read, with zeros.
BOOL QGetKernelVersion(DWORD* major, DWORD* minor, DWORD* build);
