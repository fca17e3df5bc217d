/*
 * Draws small graphics on a DC: filled polygons, markers, colour gradients and image-list
 * pictures. DrawArrowMarker moves a shape from the table to its place and passes it to
 * FillPolygonArea, which builds the area from solid rectangles. Pens, brushes, background colour
 * and background mode are put back after use, and a null DC draws nothing.
 */
#include "chartlib/display/DrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "chartlib/display/PublicData.h"

namespace {

// Points are offsets from the caller's x and y, and seven is the most a shape may have, as
// DrawArrowMarker copies them into an array of that size.
struct MarkerShape {
  POINT points[7];
  int count;
  bool outlined;  // a polyline through the points is drawn with the pen as well
};

// Shapes 0-4, up and down; a count of 0 draws nothing.
const MarkerShape kMarkers[5][2] = {
    {{{{0, 8}, {8, 8}, {4, 0}}, 3, true}, {{{0, 2}, {8, 2}, {4, 10}}, 3, true}},
    {{{{4, 10}, {4, 6}, {0, 6}, {6, 0}, {12, 6}, {8, 6}, {8, 10}}, 7, false},
     {{{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}}, 7, false}},
    {{{{0, 0}, {4, 4}, {0, 8}}, 3, true}, {{{0, 0}, {4, 4}, {0, 8}}, 3, true}},
    {{{{0, 6}, {3, 6}, {3, 12}, {9, 12}, {9, 6}, {12, 6}, {6, 0}}, 7, false},
     {{{0, 6}, {6, 12}, {12, 6}, {9, 6}, {9, 0}, {3, 0}, {3, 6}}, 7, false}},
    {{{{2, 2}, {2, 8}, {8, 8}, {8, 1}}, 4, true}, {{}, 0, false}},
};

int Component(COLORREF c, int shift) { return int((c >> shift) & 0xFF); }

}  // namespace

// Cuts the polygon into pixel rows, pairs the edge crossings of each row from left to right and
// fills between the pairs, so doubly covered parts stay empty. The bottom row and the right edge
// are left out.
void FillPolygonArea(CDC* pDC, const POINT* points, int count, COLORREF colour) {
  if (!pDC || !points || count < 3) return;
  int top = points[0].y, bottom = points[0].y;
  for (int i = 1; i < count; ++i) {
    top = std::min<int>(top, points[i].y);
    bottom = std::max<int>(bottom, points[i].y);
  }
  const COLORREF oldBack = pDC->GetBkColor();
  // Each row's spans, with rows of equal spans drawn as one rectangle per span.
  std::vector<double> crossings;
  std::vector<int> spans, runSpans;
  int runTop = top;
  auto flush = [&](int y) {
    for (size_t i = 0; i + 1 < runSpans.size(); i += 2)
      pDC->FillSolidRect(runSpans[i], runTop, runSpans[i + 1] - runSpans[i], y - runTop, colour);
  };
  for (int y = top; y < bottom; ++y) {
    const double centre = y + 0.5;
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      POINT a = points[i], b = points[(i + 1) % count];
      // A level edge cannot cross a row's centre, and would divide by zero below.
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);
      // Corners have whole coordinates and centres end in .5, so a centre never meets a corner and
      // the crossings come in pairs.
      if (centre >= a.y && centre < b.y) crossings.push_back(a.x + (centre - a.y) * (b.x - a.x) / double(b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    spans.clear();
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Takes the pixels whose centres lie between the crossings; the 1e-9 keeps rounding errors
      // from moving a crossing on a centre to the next pixel. For the triangle (0,8), (8,8),
      // (4,0), row 1 crosses at 3.25 and 4.75, giving 3 to 5, that is pixels 3 and 4.
      const int x0 = int(std::ceil(crossings[i] - 0.5 - 1e-9)), x1 = int(std::ceil(crossings[i + 1] - 0.5 - 1e-9));
      if (x0 < x1) spans.insert(spans.end(), {x0, x1});
    }
    // In that triangle rows 1 and 2 have the same span and go out as one rectangle. The first
    // flush finds no spans and draws nothing.
    if (spans != runSpans) {
      flush(y);
      runSpans = spans;
      runTop = y;
    }
  }
  // The last run has no differing row after it, so it is drawn here.
  flush(bottom);
  pDC->SetBkColor(oldBack);
}

void DrawArrowMarker(CDC* pDC, int x, int y, COLORREF colour, DWORD shape) {
  // The high word picks the shape and a non-zero low word the upward form: 0x00010001 is shape 1
  // up, 0x00010000 shape 1 down.
  const DWORD kind = shape >> 16;
  if (!pDC || kind >= std::size(kMarkers)) return;
  const MarkerShape& marker = kMarkers[kind][(shape & 0xFFFF) ? 0 : 1];
  if (marker.count == 0) return;
  POINT points[7];
  for (int i = 0; i < marker.count; ++i) points[i] = {x + marker.points[i].x, y + marker.points[i].y};
  if (marker.outlined) {
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = pDC->SelectObject(&pen);
    // The line is not closed, so the edge from the last point to the first comes from the fill
    // alone.
    pDC->Polyline(points, marker.count);
    pDC->SelectObject(oldPen);
  }
  FillPolygonArea(pDC, points, marker.count, colour);
}

void DrawGradientRect(CDC* pDC, int left, int top, int right, int bottom, int direction, COLORREF endColour,
                      COLORREF startColour) {
  if (!pDC || (direction != 0 && direction != 1)) return;
  const int first = direction == 0 ? top : left;
  const int last = direction == 0 ? bottom : right;
  const int span = (last - first) == 0 ? 1 : last - first;
  for (int k = 0; first + k < last; ++k) {
    int c[3];
    for (int i = 0; i < 3; ++i) {
      const int s = Component(startColour, 8 * i), e = Component(endColour, 8 * i);
      // The end colour is approached but not reached: from 0 to 255 over 4 lines gives 0, 63, 127,
      // 191.
      c[i] = int(s - double(s - e) * k / span);
    }
    CPen pen(PS_SOLID, 1, RGB(c[0], c[1], c[2]));
    CPen* oldPen = pDC->SelectObject(&pen);
    if (direction == 0) {
      pDC->MoveTo(left, first + k);
      pDC->LineTo(right, first + k);
    } else {
      pDC->MoveTo(first + k, top);
      pDC->LineTo(first + k, bottom);
    }
    // The pen must leave the DC before its destructor deletes it.
    pDC->SelectObject(oldPen);
  }
}

int DrawGradientBars(CDC* pDC, const RECT& rect, COLORREF startColour, COLORREF endColour, BOOL across) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Answers 0 for nothing to draw, -1 for a negative start along the gradient, otherwise the
  // number of bands.
  if (!pDC || width == 0 || height == 0) return 0;
  const int length = across ? width : height;
  const int start = across ? rect.left : rect.top;
  if (length <= 0) return 0;
  if (start < 0) return -1;
  // Each band is a one-pixel rectangle of its colour, outline and inside alike: a solid fill
  // of the same pixels.
  const COLORREF oldBack = pDC->GetBkColor();
  for (int k = 0; k < length; ++k) {
    int c[3];
    for (int i = 0; i < 3; ++i) {
      const int s = Component(startColour, 8 * i), e = Component(endColour, 8 * i);
      // Integer division cuts the step, not the sum, so falling colours can differ by one from
      // DrawGradientRect: 255 to 0 over 4 gives 192 at k = 1, there 191.
      c[i] = s + (e - s) * k / length;
    }
    if (across)
      pDC->FillSolidRect(rect.left + k, rect.top, 1, height, RGB(c[0], c[1], c[2]));
    else
      pDC->FillSolidRect(rect.left, rect.top + k, width, 1, RGB(c[0], c[1], c[2]));
  }
  pDC->SetBkColor(oldBack);
  return length;
}

void DrawListImage(CImageList* pImages, CDC* pDC, int index, int x, int y, UINT style, const RECT& frame) {
  if (!pDC) return;
  if (style & 2) {
    CRect box(frame);
    // An empty frame becomes a box 11 wide and 13 high, starting one pixel left of the image.
    if (box.IsRectEmpty()) box.SetRect(x - 1, y, x + 10, y + 13);
    const ColorItem* background = GetPublicData()->FindFieldEntry(4);
    const COLORREF colour = background ? background->GetInverseColor() : RGB(255, 255, 255);
    // The gaps between the dots keep what lies under them.
    CPen pen(PS_DOT, 1, colour);
    CPen* oldPen = pDC->SelectObject(&pen);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->Rectangle(&box);
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    // Bit 2 asks for the frame here, but ImageList_Draw would take it as a blend style.
    style &= ~2u;
  }
  // Tested this late so that the frame appears even without an image list.
  if (pImages && pImages->GetSafeHandle())
    ImageList_Draw(pImages->GetSafeHandle(), index, pDC->GetSafeHdc(), x, y, style);
}
