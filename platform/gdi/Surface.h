// The meeting point of the window system and the drawing code.
//
// A QSurface is a 32-bit image owned by whoever made it (a top-level window, the virtual
// screen, a bitmap): pixels are 0x00RRGGBB, rows run top-down, `stride` is in pixels.
//
// QCreateSurfaceDC makes a device context that draws into a surface:
//  - deviceOrigin: where the DC's device point (0,0) lies on the surface (a child window's
//    client origin inside its top-level image, for instance);
//  - clip: the pixels the DC may touch, in SURFACE coordinates (the visible part of the
//    window less clipped children and siblings, intersected with the update region for
//    BeginPaint). The DC never draws outside it nor outside the surface, whatever the caller
//    selects later with SelectClipRgn (which works in device coordinates and is intersected
//    with this clip);
//  - hwnd: the window the DC belongs to (WindowFromDC returns it), may be null.
// The DC starts with the stock objects selected (black pen, white brush, system font), text
// colour black, background white, OPAQUE, R2_COPYPEN, MM_TEXT. QReleaseSurfaceDC frees it;
// the objects selected into it are not deleted. The surface must outlive the DC.
//
// QSetSurfaceDCClip replaces the system clip of a live surface DC (same coordinates).
//
// QSavePng writes a surface (or a rectangle of it, when `part` is given) as an 8-bit RGB PNG;
// QLoadPng reads any PNG into a newly allocated surface (free it with QFreeSurface). Both
// report failure by returning false and leave a line on stderr.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

class CRegion;

struct QSurface {
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // pixels from one row to the next
};

HDC QCreateSurfaceDC(QSurface* surface, POINT deviceOrigin, const CRegion& clip, HWND hwnd);
void QReleaseSurfaceDC(HDC hdc);
void QSetSurfaceDCClip(HDC hdc, const CRegion& clip);
HWND WindowFromDC(HDC hdc);

bool QSavePng(const QSurface& surface, const char* path, const RECT* part = nullptr);
bool QLoadPng(const char* path, QSurface* out);
void QFreeSurface(QSurface* surface);
