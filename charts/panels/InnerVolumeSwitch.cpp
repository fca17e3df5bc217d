/*
 * Keeps one process-wide flag, stored as exactly TRUE or FALSE.
 */
#include "platform/platform.h"
#include "charts/panels/InnerVolumeSwitch.h"

namespace {
BOOL g_bInnerVolume = FALSE;
}

BOOL GetInnerVolumeSwitch() { return g_bInnerVolume; }
void SetInnerVolumeSwitch(BOOL bOn) { g_bInnerVolume = bOn ? TRUE : FALSE; }
