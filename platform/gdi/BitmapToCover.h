// Bitmaps made to be covered whole: a screen-sized picture made again and again (a capture's
// composed picture) need not be cleared first.
#pragma once

#include "platform/gdi/GdiTypes.h"

// CreateCompatibleBitmap for a caller that covers every pixel before it reads one (a picture
// composed of filled bands and a copy): the pixels start as whatever memory the layer hands
// it, which may be the picture of a bitmap freed before.
HBITMAP QCreateBitmapToCover(HDC hdc, int width, int height);
