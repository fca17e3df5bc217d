// Whether the quote tables show the inner (sell-side) volume that the quote header carries,
// or work it out as the day's volume less the outer volume. Off unless a setting turns it on.
#pragma once

#include "platform/base/base.h"

BOOL GetInnerVolumeSwitch();
void SetInnerVolumeSwitch(BOOL bOn);
