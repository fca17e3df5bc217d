/*
 * Registers the marker class for creation from an archive.
 */
#include "platform/platform.h"
#include "chartlib/objects/MarkerObject.h"

IMPLEMENT_SERIAL(CMarkerObject, CKPDrawObj, 0)
