// Every function of the window system.
#pragma once

#include "platform/win/win.h"
