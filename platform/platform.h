// The platform layer's umbrella header: everything the system's code expects of the
// platform it was designed for. Each area keeps its own umbrella; this one pulls them
// all in.
#pragma once

#include "platform/base/base.h"
#include "platform/sys/sys.h"
#include "platform/win/win.h"
#include "platform/gdi/gdi.h"
#include "platform/net/net.h"
#include "platform/res/res.h"
#include "platform/dialogs/dialogs.h"
#include "platform/controls/controls.h"
#include "platform/afx/afx.h"
