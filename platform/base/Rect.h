// CSize, CPoint and CRect over SIZE, POINT and RECT, and the plain rectangle functions.
// A rectangle holds its left and top edges but not its right and bottom ones: it is
// empty when right <= left or bottom <= top, and PtInRect leaves the far edges out.
#pragma once

#include "platform/base/WinTypes.h"

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL SetRectEmpty(LPRECT lprc);
BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
BOOL InflateRect(LPRECT lprc, int dx, int dy);
BOOL OffsetRect(LPRECT lprc, int dx, int dy);
// The &= and |= operators of CRect pass one rectangle as both lprcDst and lprcSrc1, so the
// definitions must finish reading both sources before they write the destination.
BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);
BOOL IsRectEmpty(const RECT* lprc);
BOOL PtInRect(const RECT* lprc, POINT pt);

// The operators of CSize name both classes as return types before either is complete. That is
// enough for a declaration, but the bodies have to wait until after CRect.
class CPoint;
class CRect;

// Adds no data and no virtual functions to SIZE, so a CSize can be handed over wherever a SIZE is
// expected. Conversion from SIZE is implicit, while conversion from POINT or a packed DWORD must
// be spelled out.
class CSize : public tagSIZE {
 public:
  CSize() { cx = cy = 0; }
  CSize(int x, int y) { cx = x, cy = y; }
  CSize(SIZE s) { cx = s.cx, cy = s.cy; }  // NOLINT
  explicit CSize(POINT p) { cx = p.x, cy = p.y; }
  // The low word is the width and the high word the height. Going through short keeps the sign of
  // each half: 0xFFFF0005 gives cx = 5 and cy = -1, not 65535.
  explicit CSize(DWORD dw) { cx = (short)LOWORD(dw), cy = (short)HIWORD(dw); }

  bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(SIZE s) const { return !(*this == s); }
  void operator+=(SIZE s) { cx += s.cx, cy += s.cy; }
  void operator-=(SIZE s) { cx -= s.cx, cy -= s.cy; }
  void SetSize(int x, int y) { cx = x, cy = y; }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  inline CPoint operator+(POINT p) const;
  inline CPoint operator-(POINT p) const;
  // Gives the rectangle moved by this size, not a resized one; the body further down copies r and
  // offsets the copy.
  inline CRect operator+(const RECT* r) const;
  inline CRect operator-(const RECT* r) const;
};

class CPoint : public tagPOINT {
 public:
  CPoint() { x = y = 0; }
  CPoint(int ix, int iy) { x = ix, y = iy; }
  CPoint(POINT p) { x = p.x, y = p.y; }  // NOLINT
  explicit CPoint(SIZE s) { x = s.cx, y = s.cy; }
  // Same packing as in CSize: x from the low word, y from the high word, both signed, so negative
  // coordinates survive.
  explicit CPoint(DWORD dw) { x = (short)LOWORD(dw), y = (short)HIWORD(dw); }

  void Offset(int dx, int dy) { x += dx, y += dy; }
  void Offset(POINT p) { Offset(p.x, p.y); }
  void Offset(SIZE s) { Offset(s.cx, s.cy); }
  void SetPoint(int ix, int iy) { x = ix, y = iy; }
  bool operator==(POINT p) const { return x == p.x && y == p.y; }
  bool operator!=(POINT p) const { return !(*this == p); }
  void operator+=(SIZE s) { Offset(s); }
  void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
  void operator+=(POINT p) { Offset(p); }
  void operator-=(POINT p) { Offset(-p.x, -p.y); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
  // The difference of two points is a distance and therefore a CSize, whereas subtracting a SIZE
  // gives another CPoint.
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
  inline CRect operator+(const RECT* r) const;
  inline CRect operator-(const RECT* r) const;
};

// Methods named like the free functions call them with a leading ::, because inside the class the
// plain name would find the member instead. The edges are stored as given: no constructor swaps
// them when right is less than left.
class CRect : public tagRECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  CRect(const RECT& r) { ::CopyRect(this, &r); }  // NOLINT
  CRect(const RECT* r) { ::CopyRect(this, r); }   // NOLINT
  // The far edges are computed, not copied: point (10, 20) with size (30, 40) gives right = 40 and
  // bottom = 60.
  CRect(POINT pt, SIZE sz) { left = pt.x, top = pt.y, right = pt.x + sz.cx, bottom = pt.y + sz.cy; }
  CRect(POINT topLeft, POINT bottomRight) {
    left = topLeft.x, top = topLeft.y, right = bottomRight.x, bottom = bottomRight.y;
  }

  // Negative when right is less than left; callers that need a true extent must order the edges
  // first.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // Views the four edges as two points, which relies on RECT storing left, top, right, bottom in
  // that order and on CPoint being no larger than POINT. The reference points into this rectangle,
  // so writing through it moves one corner and changes the size.
  CPoint& TopLeft() { return reinterpret_cast<CPoint*>(this)[0]; }
  CPoint& BottomRight() { return reinterpret_cast<CPoint*>(this)[1]; }
  const CPoint& TopLeft() const { return reinterpret_cast<const CPoint*>(this)[0]; }
  const CPoint& BottomRight() const { return reinterpret_cast<const CPoint*>(this)[1]; }
  // Integer division drops the fraction toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  // Stricter than IsRectEmpty: a rectangle with all edges at 5 is empty but not null.
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
  BOOL EqualRect(const RECT* r) const { return ::EqualRect(this, r); }

  void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
  void SetRect(POINT topLeft, POINT bottomRight) { ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(const RECT* r) { ::CopyRect(this, r); }
  void NormalizeRect();
  void SwapLeftRight() { LONG t = left; left = right; right = t; }

  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void InflateRect(SIZE s) { ::InflateRect(this, s.cx, s.cy); }
  // Here r is a set of four margins, not a position. Margins 1, 2, 3, 4 turn 10, 10, 20, 20 into
  // 9, 8, 23, 24.
  void InflateRect(const RECT* r) { left -= r->left, top -= r->top, right += r->right, bottom += r->bottom; }
  void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
  void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
  void DeflateRect(SIZE s) { ::InflateRect(this, -s.cx, -s.cy); }
  void DeflateRect(const RECT* r) { left += r->left, top += r->top, right -= r->right, bottom -= r->bottom; }
  void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }

  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
  void OffsetRect(SIZE s) { ::OffsetRect(this, s.cx, s.cy); }
  // The right edge must be set first, because Width() still needs the old left. With edges 10 and
  // 30, MoveToX(50) gives right = 70, then left = 50; in the other order right would stay at 30.
  void MoveToX(int x) { right = Width() + x, left = x; }
  void MoveToY(int y) { bottom = Height() + y, top = y; }
  void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
  void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }

  BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }
  BOOL SubtractRect(const RECT* a, const RECT* b) { return ::SubtractRect(this, a, b); }

  CRect& operator=(const RECT& r) { ::CopyRect(this, &r); return *this; }
  bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != 0; }
  bool operator!=(const RECT& r) const { return !(*this == r); }
  void operator+=(POINT p) { OffsetRect(p); }
  void operator+=(SIZE s) { OffsetRect(s); }
  // The operand type decides the meaning: a POINT or SIZE moves the rectangle, while a RECT
  // pointer grows it by four margins. The same split holds for -=, + and -.
  void operator+=(const RECT* r) { InflateRect(r); }
  void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
  void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
  void operator-=(const RECT* r) { DeflateRect(r); }
  void operator&=(const RECT& r) { ::IntersectRect(this, this, &r); }
  void operator|=(const RECT& r) { ::UnionRect(this, this, &r); }
  CRect operator+(POINT p) const { CRect c(*this); c.OffsetRect(p); return c; }
  CRect operator-(POINT p) const { CRect c(*this); c.OffsetRect(-p.x, -p.y); return c; }
  CRect operator+(SIZE s) const { CRect c(*this); c.OffsetRect(s); return c; }
  CRect operator-(SIZE s) const { CRect c(*this); c.OffsetRect(-s.cx, -s.cy); return c; }
  CRect operator+(const RECT* r) const { CRect c(*this); c.InflateRect(r); return c; }
  CRect operator-(const RECT* r) const { CRect c(*this); c.DeflateRect(r); return c; }
  // The BOOL result is dropped, so a caller learns that nothing overlaps only by testing the
  // returned rectangle.
  CRect operator&(const RECT& r) const { CRect c; ::IntersectRect(&c, this, &r); return c; }
  CRect operator|(const RECT& r) const { CRect c; ::UnionRect(&c, this, &r); return c; }
};

inline CPoint CSize::operator+(POINT p) const { return CPoint(cx + p.x, cy + p.y); }
inline CPoint CSize::operator-(POINT p) const { return CPoint(cx - p.x, cy - p.y); }
// The copy of r is a CRect and *this is a SIZE, so this picks the CRect operator that offsets.
inline CRect CSize::operator+(const RECT* r) const { return CRect(r) + *this; }
// The operands swap roles: size - r yields r moved back by the size, so 10, 10, 20, 20 with size
// (3, 4) becomes 7, 6, 17, 16. The CPoint version works the same way.
inline CRect CSize::operator-(const RECT* r) const { return CRect(r) - *this; }
inline CRect CPoint::operator+(const RECT* r) const { return CRect(r) + *this; }
inline CRect CPoint::operator-(const RECT* r) const { return CRect(r) - *this; }
