// Umbrella of the drawing area: device contexts, objects, shapes, regions, text, images
// and the classic look.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/SystemColors.h"
#include "platform/gdi/OwnerDraw.h"
#include "platform/gdi/TextApi.h"
#include "platform/gdi/ImageApi.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gdi/PrintApi.h"
