// Module resources: the tables compiled from each folder's res/, lookup by instance
// handle, strings and accelerators.
#pragma once

#include "platform/res/Accel.h"
#include "platform/res/Resource.h"
