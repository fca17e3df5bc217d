// The page of a printer DC as vectors: while a page is open the drawing code hands its
// lines, fills, text and images here instead of setting pixels, and they go onto the PDF
// page as PDF drawing (text as text with its font embedded). Coordinates are surface
// coordinates, which on a printer DC are the page's 600-dpi device pixels; everything is
// clipped to the DC's effective clip.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/WinTypes.h"

class CRegion;
typedef struct _cairo cairo_t;

namespace gdi {

struct Dc;
struct Paint;
struct FontFace;
struct LineLayout;

// The ink a text or a pen line of colour `c` (0xRRGGBB) prints in on white paper: a colour
// chosen for a dark screen darkens to a mid tone of its hue, a colour that reads on white stays.
uint32_t TextInkOnPaper(uint32_t c);
// The same for a COLORREF.
COLORREF InkOnPaper(COLORREF c);

// The open page of a printer DC (PrintDC.cpp), null between pages and for other DCs.
cairo_t* PrintPageOf(const Dc& dc);

// Fills `shape` with a paint through a ROP2 mode.
void PrintFill(Dc& dc, const CRegion& shape, const Paint& paint, int rop2);
// Strokes connected segments with the DC's pen (the pen is visible).
void PrintStroke(Dc& dc, const POINT* pts, int n, bool close);
// An ellipse in `box` (right and bottom excluded): brush inside, pen ring inside the box.
void PrintEllipse(Dc& dc, const RECT& box);
// The inside of closed polygons with the DC's brush and fill mode (the outline is stroked
// apart).
void PrintPolygonFill(Dc& dc, const POINT* pts, const int* counts, int polys);
// A laid-out line of text, with the arguments of PaintLine.
void PrintTextLine(Dc& dc, FontFace& face, const LineLayout& line, int x, int y, int offX, int offY, bool bkOpaque,
                   const RECT* clip, const std::vector<int>* underlineChars, bool textHidden);
// An image of w x h pixels (0xAARRGGBB, alpha premultiplied) stretched over `dest`.
void PrintImage(Dc& dc, const RECT& dest, const uint32_t* px, int w, int h, bool mirrorX, bool mirrorY);
// Drawing that has no vector form (an image list's picture, an icon): `draw` draws the part
// `logical` (the printer DC's logical units) into a memory DC with the same coordinates,
// once on white and once on black, and the page gets the result as a picture with the
// transparency the two tell.
void PrintDrawn(Dc& dc, const RECT& logical, const std::function<void(HDC mem)>& draw);
// A rectangle shaded from one colour to another (0x00RRGGBB), across or down.
void PrintGradientRect(Dc& dc, const RECT& rc, uint32_t from, uint32_t to, bool horizontal);
// A triangle shaded between the colours of its corners.
void PrintGradientTriangle(Dc& dc, const POINT* pts, const uint32_t* colours);

}  // namespace gdi
