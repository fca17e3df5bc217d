/*
 * Provides rectangle arithmetic on half-open rectangles: left and top belong to them, right and
 * bottom do not. The combining functions first ask IsRectEmpty, which also counts null and
 * inverted rectangles as empty, and work out the result before writing it, so the destination may
 * be one of the sources. A null destination gives FALSE.
 */
#include "platform/base/Rect.h"

#include <algorithm>
#include <cstdint>

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  lprc->left = xLeft, lprc->top = yTop, lprc->right = xRight, lprc->bottom = yBottom;
  return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

// These two only add, as callers expect: a sum past int's range wraps around in 32 bits
// (defined here, where a plain signed sum would not be).
static LONG RectWrapped(long long v) { return LONG(uint32_t(v)); }

BOOL InflateRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  // The sum is made in 64 bits and then cut to 32. A negative dx can cross the edges: 0..10 with
  // dx = -6 becomes 6..4, which counts as empty.
  lprc->left = RectWrapped(static_cast<long long>(lprc->left) - dx);
  lprc->right = RectWrapped(static_cast<long long>(lprc->right) + dx);
  lprc->top = RectWrapped(static_cast<long long>(lprc->top) - dy);
  lprc->bottom = RectWrapped(static_cast<long long>(lprc->bottom) + dy);
  return TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left = RectWrapped(static_cast<long long>(lprc->left) + dx);
  lprc->right = RectWrapped(static_cast<long long>(lprc->right) + dx);
  lprc->top = RectWrapped(static_cast<long long>(lprc->top) + dy);
  lprc->bottom = RectWrapped(static_cast<long long>(lprc->bottom) + dy);
  return TRUE;
}

BOOL IsRectEmpty(const RECT* lprc) { return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top; }

// Coordinates are compared as they are, so two empty rectangles at different places are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* lprc, POINT pt) {
  return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst) return FALSE;
  if (IsRectEmpty(a) || IsRectEmpty(b)) return SetRectEmpty(lprcDst), FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Rectangles that only touch do not intersect: 0..10 and 10..20 give 10..10, which is empty.
  if (IsRectEmpty(&r)) return SetRectEmpty(lprcDst), FALSE;
  *lprcDst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst) return FALSE;
  const bool emptyA = IsRectEmpty(a), emptyB = IsRectEmpty(b);
  if (emptyA && emptyB) return SetRectEmpty(lprcDst), FALSE;
  // An empty rectangle adds nothing to the union, wherever its coordinates lie.
  if (emptyA) return CopyRect(lprcDst, b);
  if (emptyB) return CopyRect(lprcDst, a);
  RECT r{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
         std::max(a->bottom, b->bottom)};
  *lprcDst = r;
  return TRUE;
}

// The difference is kept only where it is again a rectangle: the second rectangle must
// cover the first across its full width or height, at one of its edges.
BOOL SubtractRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst) return FALSE;
  if (IsRectEmpty(a)) return SetRectEmpty(lprcDst), FALSE;
  RECT r = *a, cut;
  if (b && IntersectRect(&cut, a, b)) {
    if (EqualRect(&cut, &r)) return SetRectEmpty(lprcDst), FALSE;
    // Taking 0..4 from 0..10 at full height leaves 4..10. A strip from 3 to 6 touches neither
    // side, so the first rectangle is kept whole, as it is when the second covers just a corner.
    if (cut.top == r.top && cut.bottom == r.bottom) {
      if (cut.left == r.left)
        r.left = cut.right;
      else if (cut.right == r.right)
        r.right = cut.left;
    } else if (cut.left == r.left && cut.right == r.right) {
      if (cut.top == r.top)
        r.top = cut.bottom;
      else if (cut.bottom == r.bottom)
        r.bottom = cut.top;
    }
  }
  *lprcDst = r;
  return TRUE;
}

// Swaps reversed edges, as left by dragging up or to the left; until then IsRectEmpty and PtInRect
// treat such a rectangle as holding nothing.
void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}
