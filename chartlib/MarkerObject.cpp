/*
 * Registers the marker object's class for serialization under schema 0.
 */
#include "platform/platform.h"
#include "chartlib/MarkerObject.h"

IMPLEMENT_SERIAL(CMarkerObject, CKPDrawObj, 0)
