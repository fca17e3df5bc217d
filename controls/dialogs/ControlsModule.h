// The module that links the base controls (the program or the communication library): its
// resources are the ones the controls and the base dialog load.
#pragma once

#include "platform/platform.h"

HINSTANCE GetControlsResourceHandle();
