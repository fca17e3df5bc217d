// Small drawing routines shared by quote tables, chart figures, panels and list views: rise
// and fall markers, gradient fills and the drawing of a picture-list image with a focus frame.
// Each makes and deletes its own pens, brushes and regions within the call.
#pragma once

#include "platform/base/base.h"

class CDC;
class CImageList;

// The shape word of a marker: the low word chooses up (non-zero) or down (zero), the high
// word the shape (0 triangle, 1 and 3 arrows, 2 right-pointing triangle, 4 cup).
inline DWORD MakeMarkerShape(int shape, BOOL up) { return (DWORD(shape) << 16) | (up ? 1u : 0u); }

// The pixels of a polygon region of the points (alternate filling) in a solid colour, drawn
// as runs of rectangles; the DC's background colour is kept.
void FillPolygonArea(CDC* pDC, const POINT* points, int count, COLORREF colour);
// One marker whose top-left corner is at (x, y).
void DrawArrowMarker(CDC* pDC, int x, int y, COLORREF colour, DWORD shape);
// One-pixel lines from the start colour to the end colour: horizontal lines top to bottom
// (direction 0) or vertical lines left to right (direction 1).
void DrawGradientRect(CDC* pDC, int left, int top, int right, int bottom, int direction, COLORREF endColour,
                      COLORREF startColour);
// One-pixel bands from the start colour to the end colour: columns (across) or rows. The band
// count, or a non-positive value when nothing was drawn.
int DrawGradientBars(CDC* pDC, const RECT& rect, COLORREF startColour, COLORREF endColour, BOOL across);
// An image of a picture list; style bit 2 first draws a dotted frame (the given rectangle, or
// 11 x 13 around the image when it is empty) in the inverse of the background colour.
void DrawListImage(CImageList* pImages, CDC* pDC, int index, int x, int y, UINT style, const RECT& frame);
