// How many messages the calling thread has taken off its queue: work done while the number
// stays the same belongs to the handling of one message.
#pragma once

#include "platform/win/WinDefs.h"

DWORD QMessagesTaken();
