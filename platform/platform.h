// The platform layer's umbrella header: everything the system's code expects of the
// platform it was designed for. Each area keeps its own umbrella; this one pulls in
// whichever areas exist.
#pragma once

#include "platform/base/base.h"
#if __has_include("platform/sys/sys.h")
#include "platform/sys/sys.h"
#endif
#if __has_include("platform/win/win.h")
#include "platform/win/win.h"
#endif
#if __has_include("platform/gdi/gdi.h")
#include "platform/gdi/gdi.h"
#endif
#if __has_include("platform/net/net.h")
#include "platform/net/net.h"
#endif
#if __has_include("platform/res/res.h")
#include "platform/res/res.h"
#endif
#if __has_include("platform/dialogs/dialogs.h")
#include "platform/dialogs/dialogs.h"
#endif
#if __has_include("platform/controls/controls.h")
#include "platform/controls/controls.h"
#endif
#if __has_include("platform/afx/afx.h")
#include "platform/afx/afx.h"
#endif
