// Umbrella of the layer's base area: types, strings, collections, time, code pages.
#pragma once

#include "platform/base/WinTypes.h"
