/*
 * Wraps a GDI device context in an object, sending drawing calls to an output handle, and mapping
 * queries and basic text measurement to an attribute handle that may belong to another device.
 * Attach sets both handles to the same DC and enters the wrapper in a per-thread handle map;
 * Detach undoes this and gives the handle back. While the two handles differ, fonts and mapping
 * changes go to both, so what is measured on one fits what is drawn on the other. A CDC deletes
 * its DC when destroyed, whereas the window DC classes return theirs to the window system and
 * leave the base class nothing to delete.
 */
#include "platform/afx/wnd/DC.h"

#include "platform/afx/wnd/Wnd.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {
HDC AttribOf(const CDC* dc) { return dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC; }
// Fonts go into the attribute DC too, so that text measures as it will print.
void SelectFontIntoAttrib(const CDC* dc, HGDIOBJ h) {
  // A shared DC is skipped, because selecting here first would make the caller's own
  // ::SelectObject return the new font as the old one, and the original could not be restored.
  // Objects other than fonts are left to the output DC.
  if (h && dc->m_hAttribDC && dc->m_hAttribDC != dc->m_hDC && ::GetObjectType(h) == OBJ_FONT)
    ::SelectObject(dc->m_hAttribDC, h);
}
// An origin or extent read from the attribute DC, which measures for the output DC.
template <class Result, class Value>
Result GetMapping(const CDC* dc, BOOL (*get)(HDC, Value*)) {
  Result value;
  get(AttribOf(dc), &value);
  return value;
}
// An origin or extent set (or moved) in both DCs, so that they keep measuring alike; the old
// value is the output DC's.
template <class Result, class Value>
Result SetMapping(const CDC* dc, BOOL (*set)(HDC, int, int, Value*), int a, int b) {
  Result old;
  // The attribute DC's old value is not wanted, so null is passed for it. When both handles are
  // the same DC it must be set once only, or an offset would be applied twice.
  if (dc->m_hAttribDC && dc->m_hAttribDC != dc->m_hDC) set(dc->m_hAttribDC, a, b, nullptr);
  set(dc->m_hDC, a, b, &old);
  return old;
}
// Sizes convert as the vector between two converted points.
void ConvertSize(const CDC* dc, LPSIZE size, BOOL (*convert)(HDC, LPPOINT, int)) {
  // Subtracting the converted origin cancels any shift. With the viewport origin at (100, 50) and
  // one unit per pixel, a device size of (10, 20) gives the points (-100, -50) and (-90, -30),
  // hence (10, 20) again.
  POINT pts[2] = {{0, 0}, {size->cx, size->cy}};
  convert(AttribOf(dc), pts, 2);
  size->cx = abs(pts[1].x - pts[0].x);
  size->cy = abs(pts[1].y - pts[0].y);
}
}  // namespace

// ---- Handles ----

CHandleMap<CDC, HDC>& CDC::HandleMap() {
  // Each thread has its own map, made on first use and never deleted here. The callback blanks
  // both handles of a wrapper, after which its destructor has no DC to delete.
  static thread_local auto* map = new CHandleMap<CDC, HDC>([](CDC* p) { p->m_hDC = p->m_hAttribDC = nullptr; });
  return *map;
}

CDC* CDC::FromHandle(HDC hDC) {
  return HandleMap().FromHandle<CDC>(hDC, [](HDC h) {
    // The fields are set directly instead of through Attach, so this wrapper does not enter the
    // map as the permanent one for the handle.
    CDC* dc = new CDC;
    dc->m_hDC = dc->m_hAttribDC = h;
    return dc;
  });
}

void CDC::DeleteTempMap() { HandleMap().DeleteTemp(); }

CDC::~CDC() {
  // Detach runs first, so the handle has left the map before the DC is destroyed. Derived classes
  // whose DC must not be deleted empty m_hDC in their own destructors, which run before this one.
  if (m_hDC) ::DeleteDC(Detach());
}

BOOL CDC::Attach(HDC hDC) {
  // Null is refused, so the create functions below can pass on a failed result and get FALSE. An
  // object that already has a DC refuses a second one, which keeps the first from being lost.
  if (!hDC || m_hDC) return FALSE;
  m_hDC = m_hAttribDC = hDC;
  if (!HandleMap().LookupPermanent(hDC)) HandleMap().SetPermanent(hDC, this);
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  // Only the object's own entry is removed, so an entry kept by another wrapper survives. The DC
  // itself stays alive and belongs to the caller now.
  if (h && HandleMap().LookupPermanent(h) == this) HandleMap().RemoveHandle(h);
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

// These four only redirect later calls: the map is not touched and no DC is deleted. With the
// output handle set to null the destructor deletes nothing, so whoever holds the DC must dispose
// of it.
void CDC::SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
void CDC::SetOutputDC(HDC hDC) { m_hDC = hDC; }
void CDC::ReleaseAttribDC() { m_hAttribDC = nullptr; }
void CDC::ReleaseOutputDC() { m_hDC = nullptr; }

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

BOOL CDC::CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData) {
  return Attach(::CreateDC(lpszDriverName, lpszDeviceName, lpszOutput, lpInitData));
}
// A null pDC gives a memory DC compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detaching before deletion leaves the object empty, so the destructor does not delete the DC
  // again and Attach accepts a new one.
  return ::DeleteDC(Detach());
}
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
int CDC::StartDoc(LPCSTR lpszDocName) {
  DOCINFO info{};
  info.cbSize = sizeof info;
  info.lpszDocName = lpszDocName;
  return ::StartDoc(m_hDC, &info);
}

// Asked of the attribute DC, so resolution and page size are the printer's when a preview draws a
// printed page on the screen.
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, nIndex); }

// ---- Objects ----

static HGDIOBJ Handle(const CGdiObject* p) { return p ? p->m_hObject : nullptr; }

// Apart from the region overload, the SelectObject functions return what was selected before,
// which the caller should select back before deleting its own object. A null pointer becomes a
// null handle, which GDI refuses.
CPen* CDC::SelectObject(CPen* pPen) { return ObjectOf<CPen>(static_cast<HPEN>(::SelectObject(m_hDC, Handle(pPen)))); }
CBrush* CDC::SelectObject(CBrush* pBrush) {
  return ObjectOf<CBrush>(static_cast<HBRUSH>(::SelectObject(m_hDC, Handle(pBrush))));
}
CFont* CDC::SelectObject(CFont* pFont) {
  SelectFontIntoAttrib(this, Handle(pFont));
  return ObjectOf<CFont>(static_cast<HFONT>(::SelectObject(m_hDC, Handle(pFont))));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return ObjectOf<CBitmap>(static_cast<HBITMAP>(::SelectObject(m_hDC, Handle(pBitmap))));
}
int CDC::SelectObject(CRgn* pRgn) {
  // For a region GDI returns a small code for the region's complexity in place of a handle, hence
  // the conversion to int.
  return int(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, Handle(pRgn))));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  SelectFontIntoAttrib(this, Handle(pObject));
  return CGdiObject::FromHandle(::SelectObject(m_hDC, Handle(pObject)));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
  SelectFontIntoAttrib(this, hObject);
  return ::SelectObject(m_hDC, hObject);
}
CGdiObject* CDC::SelectStockObject(int nIndex) {
  // Stock fonts go to both DCs as well, or text would be measured with the attribute DC's previous
  // font.
  SelectFontIntoAttrib(this, ::GetStockObject(nIndex));
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
  return ObjectOf<CPalette>(
      ::SelectPalette(m_hDC, pPalette ? static_cast<HPALETTE>(pPalette->m_hObject) : nullptr, bForceBackground));
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
CPen* CDC::GetCurrentPen() const { return ObjectOf<CPen>(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
  return ObjectOf<CBrush>(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const { return ObjectOf<CFont>(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const {
  return ObjectOf<CBitmap>(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}
CPalette* CDC::GetCurrentPalette() const {
  return ObjectOf<CPalette>(static_cast<HPALETTE>(::GetCurrentObject(m_hDC, OBJ_PAL)));
}
CBrush* CDC::GetHalftoneBrush() {
  // Shared by every thread and never deleted, like a stock object; not in any handle map.
  static CBrush* brush = [] {
    auto* b = new CBrush;
    b->m_hObject = ::QCreateHalftoneBrush();
    return b;
  }();
  return brush;
}

// ---- Attributes ----

COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
// The setters in this group return the previous setting, so callers can keep it and put it back
// afterwards.
COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
int CDC::SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
int CDC::SetPolyFillMode(int nPolyFillMode) { return ::SetPolyFillMode(m_hDC, nPolyFillMode); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
int CDC::SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
int CDC::GetArcDirection() const { return ::GetArcDirection(m_hDC); }
int CDC::SetArcDirection(int nArcDirection) { return ::SetArcDirection(m_hDC, nArcDirection); }
CPoint CDC::GetBrushOrg() const {
  CPoint point;
  ::GetBrushOrgEx(m_hDC, &point);
  return point;
}
CPoint CDC::SetBrushOrg(int x, int y) {
  CPoint old;
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
COLORREF CDC::GetNearestColor(COLORREF crColor) const { return ::GetNearestColor(m_hDC, crColor); }

// ---- Mapping ----
// A DC whose attribute DC differs from its output DC (the preview's, which draws a printer's
// page on the screen) keeps the mapping on both: conversions and queries answer for the
// attribute DC, as the drawing code expects of the device it prints on.

int CDC::GetMapMode() const { return ::GetMapMode(AttribOf(this)); }
int CDC::SetMapMode(int nMapMode) {
  // Both DCs must change mode together, or conversions made on the attribute DC would not match
  // the drawing. The returned mode is the output DC's old one.
  if (m_hAttribDC && m_hAttribDC != m_hDC) ::SetMapMode(m_hAttribDC, nMapMode);
  return ::SetMapMode(m_hDC, nMapMode);
}
CPoint CDC::GetViewportOrg() const { return GetMapping<CPoint>(this, ::GetViewportOrgEx); }
CPoint CDC::SetViewportOrg(int x, int y) { return SetMapping<CPoint>(this, ::SetViewportOrgEx, x, y); }
CPoint CDC::SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
  return SetMapping<CPoint>(this, ::OffsetViewportOrgEx, nWidth, nHeight);
}
CSize CDC::GetViewportExt() const { return GetMapping<CSize>(this, ::GetViewportExtEx); }
CSize CDC::SetViewportExt(int cx, int cy) { return SetMapping<CSize>(this, ::SetViewportExtEx, cx, cy); }
CSize CDC::SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
CPoint CDC::GetWindowOrg() const { return GetMapping<CPoint>(this, ::GetWindowOrgEx); }
CPoint CDC::SetWindowOrg(int x, int y) { return SetMapping<CPoint>(this, ::SetWindowOrgEx, x, y); }
CPoint CDC::SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight) {
  return SetMapping<CPoint>(this, ::OffsetWindowOrgEx, nWidth, nHeight);
}
CSize CDC::GetWindowExt() const { return GetMapping<CSize>(this, ::GetWindowExtEx); }
CSize CDC::SetWindowExt(int cx, int cy) { return SetMapping<CSize>(this, ::SetWindowExtEx, cx, cy); }
CSize CDC::SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const { ::DPtoLP(AttribOf(this), lpPoints, nCount); }
// A RECT is laid out as two points, left-top and right-bottom, so it converts as an array of 2.
// Where the y axis is flipped, top can come out greater than bottom.
void CDC::DPtoLP(LPRECT lpRect) const { ::DPtoLP(AttribOf(this), reinterpret_cast<LPPOINT>(lpRect), 2); }
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const { ::LPtoDP(AttribOf(this), lpPoints, nCount); }
void CDC::LPtoDP(LPRECT lpRect) const { ::LPtoDP(AttribOf(this), reinterpret_cast<LPPOINT>(lpRect), 2); }
void CDC::DPtoLP(LPSIZE lpSize) const { ConvertSize(this, lpSize, ::DPtoLP); }
void CDC::LPtoDP(LPSIZE lpSize) const { ConvertSize(this, lpSize, ::LPtoDP); }

// ---- Clipping ----

int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::PtVisible(POINT point) const { return PtVisible(point.x, point.y); }
BOOL CDC::RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }
int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr); }
int CDC::SelectClipRgn(CRgn* pRgn, int nMode) {
  // GDI accepts null only with RGN_COPY, where it resets the clipping; the other modes need a
  // region to combine with.
  return ::ExtSelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr, nMode);
}
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
int CDC::OffsetClipRgn(SIZE size) { return OffsetClipRgn(size.cx, size.cy); }

// ---- Lines ----

CPoint CDC::GetCurrentPosition() const {
  CPoint point;
  ::GetCurrentPositionEx(m_hDC, &point);
  return point;
}
CPoint CDC::MoveTo(int x, int y) {
  CPoint old;
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::MoveTo(POINT point) { return MoveTo(point.x, point.y); }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::LineTo(POINT point) { return LineTo(point.x, point.y); }
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Arc(LPCRECT r, POINT ptStart, POINT ptEnd) {
  return Arc(r->left, r->top, r->right, r->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
}
// Unlike Arc, this first draws a line from the current position to the start of the arc and then
// moves the position to its end.
BOOL CDC::ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::ArcTo(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
BOOL CDC::PolylineTo(const POINT* lpPoints, int nCount) { return ::PolylineTo(m_hDC, lpPoints, DWORD(nCount)); }
BOOL CDC::PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount) {
  return ::PolyPolyline(m_hDC, lpPoints, lpPolyPoints, DWORD(nCount));
}

// ---- Shapes ----

static HBRUSH BrushOf(const CBrush* p) { return p ? static_cast<HBRUSH>(p->m_hObject) : nullptr; }

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, BrushOf(pBrush)); }
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, BrushOf(pBrush)); }
void CDC::InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
// Opaque output of zero characters fills the rectangle with the background colour and needs no
// brush. The DC keeps clr as its background colour afterwards, so callers that draw opaque text
// must set theirs again.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  RECT rc{x, y, x + cx, y + cy};
  FillSolidRect(&rc, clr);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clrTopLeft, clrBottomRight);
}
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  // For x = 0, y = 0, cx = 10, cy = 5 the top line covers columns 0 to 8 and the left line rows 0
  // to 3. They stop one short, because the top-right and bottom-left corners belong to the other
  // colour.
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  // A width of -1 spans from x + cx back to x + cx - 1: column 9 in the same example, rows 0 to 4.
  // The next line does the same upwards for row 4.
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

// Moves a drag frame by inverting pixels with PATINVERT, so painting a frame a second time with
// the same brush restores what was below. The caller must therefore pass the last rectangle, size
// and brush exactly as drawn before. The clipping region serves as a stencil and is reset to none
// at the end, not to the caller's.
void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast) {
  // The frame of a rectangle with borders of the given size, as a region.
  auto frame = [](LPCRECT rc, SIZE border) {
    HRGN outer = ::CreateRectRgnIndirect(rc);
    RECT in{rc->left + border.cx, rc->top + border.cy, rc->right - border.cx, rc->bottom - border.cy};
    // Borders wider than the rectangle would cross over. A width of 4 with borders of 3 gives left
    // + 3 and left + 1; clamping both to left + 1 makes the inner region empty, so the frame is
    // the full rectangle.
    if (in.left > in.right) in.left = in.right;
    if (in.top > in.bottom) in.top = in.bottom;
    HRGN inner = ::CreateRectRgnIndirect(&in);
    ::CombineRgn(outer, outer, inner, RGN_XOR);
    ::DeleteObject(inner);
    return outer;
  };
  HBRUSH brush = pBrush ? BrushOf(pBrush) : BrushOf(GetHalftoneBrush());
  // Without a brush for the old frame it is taken as drawn with the new one, which selects the
  // single-pass route.
  HBRUSH brushLast = pBrushLast ? BrushOf(pBrushLast) : brush;
  HRGN rgnNew = frame(lpRect, size);
  HRGN rgnLast = lpRectLast ? frame(lpRectLast, sizeLast) : nullptr;
  HRGN rgnUpdate = nullptr;
  // An area inverted twice with one brush would end unchanged, so the overlap is left out, which
  // also avoids flicker.
  if (rgnLast && brush == brushLast) {
    // Only the pixels that differ change: XOR of the old and new frames.
    rgnUpdate = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(rgnUpdate, rgnLast, rgnNew, RGN_XOR);
  }
  HGDIOBJ oldBrush = nullptr;
  RECT box;
  // Different brushes do not cancel each other, so the old frame is first inverted away with its
  // own brush and the new one is drawn in full after it.
  if (rgnLast && brush != brushLast) {
    ::SelectClipRgn(m_hDC, rgnLast);
    ::GetClipBox(m_hDC, &box);
    oldBrush = ::SelectObject(m_hDC, brushLast);
    ::PatBlt(m_hDC, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
    ::SelectObject(m_hDC, oldBrush);
  }
  ::SelectClipRgn(m_hDC, rgnUpdate ? rgnUpdate : rgnNew);
  ::GetClipBox(m_hDC, &box);
  // The box only bounds the clip region; PatBlt covers all of it and clipping lets just the frame
  // through.
  oldBrush = ::SelectObject(m_hDC, brush);
  ::PatBlt(m_hDC, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
  ::SelectObject(m_hDC, oldBrush);
  ::SelectClipRgn(m_hDC, nullptr);
  ::DeleteObject(rgnNew);
  // GDI copied the regions when they were selected for clipping, so they remain this function's to
  // delete.
  if (rgnLast) ::DeleteObject(rgnLast);
  if (rgnUpdate) ::DeleteObject(rgnUpdate);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
BOOL CDC::RoundRect(LPCRECT r, POINT point) { return RoundRect(r->left, r->top, r->right, r->bottom, point.x, point.y); }
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
BOOL CDC::PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount) {
  return ::PolyPolygon(m_hDC, lpPoints, lpPolyCounts, nCount);
}
static HRGN RgnOf(const CRgn* p) { return p ? static_cast<HRGN>(p->m_hObject) : nullptr; }
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) { return ::FillRgn(m_hDC, RgnOf(pRgn), BrushOf(pBrush)); }
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
  return ::FrameRgn(m_hDC, RgnOf(pRgn), BrushOf(pBrush), nWidth, nHeight);
}
BOOL CDC::InvertRgn(CRgn* pRgn) { return ::InvertRgn(m_hDC, RgnOf(pRgn)); }
BOOL CDC::PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, RgnOf(pRgn)); }
BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) {
  return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
}
BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
BOOL CDC::DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
// nFlags carries the state, such as disabled; each overload adds the image type itself, so callers
// need not pass it. The null argument is the drawing callback, which these types do not use.
BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush) {
  return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hBitmap), 0, pt.x, pt.y, size.cx, size.cy,
                     nFlags | DST_BITMAP);
}
BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush) {
  return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, pt.x, pt.y, size.cx, size.cy,
                     nFlags | DST_ICON);
}
BOOL CDC::DrawState(CPoint pt, CSize size, LPCSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    HBRUSH hBrush) {
  // The length travels in the WPARAM slot, where 0 makes GDI measure a zero-terminated text.
  return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(lpszText), WPARAM(nTextLen), pt.x, pt.y,
                     size.cx, size.cy, nFlags | (bPrefixText ? DST_PREFIXTEXT : DST_TEXT));
}

// ---- Pixels and blits ----

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
COLORREF CDC::SetPixel(POINT point, COLORREF crColor) { return SetPixel(point.x, point.y, crColor); }
BOOL CDC::SetPixelV(int x, int y, COLORREF crColor) { return ::SetPixelV(m_hDC, x, y, crColor); }
BOOL CDC::FloodFill(int x, int y, COLORREF crColor) { return ::FloodFill(m_hDC, x, y, crColor); }
BOOL CDC::ExtFloodFill(int x, int y, COLORREF crColor, UINT nFillType) {
  return ::ExtFloodFill(m_hDC, x, y, crColor, nFillType);
}
BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }
// A null source is passed on as a null handle, which suits raster operations that read no source,
// such as BLACKNESS.
static HDC DcOf(const CDC* p) { return p ? p->m_hDC : nullptr; }
BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
  return ::BitBlt(m_hDC, x, y, nWidth, nHeight, DcOf(pSrcDC), xSrc, ySrc, dwRop);
}
BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
  return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, DcOf(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
}
BOOL CDC::MaskBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, CBitmap& maskBitmap,
                  int xMask, int yMask, DWORD dwRop) {
  return ::MaskBlt(m_hDC, x, y, nWidth, nHeight, DcOf(pSrcDC), xSrc, ySrc, static_cast<HBITMAP>(maskBitmap.m_hObject),
                   xMask, yMask, dwRop);
}
BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                         int nSrcWidth, int nSrcHeight, UINT clrTransparent) {
  return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, DcOf(pSrcDC), xSrc, ySrc, nSrcWidth,
                          nSrcHeight, clrTransparent);
}
BOOL CDC::AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend) {
  return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, DcOf(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight,
                      blend);
}
BOOL CDC::GradientFill(TRIVERTEX* pVertices, ULONG nVertices, void* pMesh, ULONG nMeshElements, DWORD dwMode) {
  return ::GradientFill(m_hDC, pVertices, nVertices, pMesh, nMeshElements, dwMode);
}

// ---- Text ----

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount) { return ::TextOut(m_hDC, x, y, lpszString, nCount); }
// The CString overloads pass the stored length, so the text is not measured again and zeros inside
// it are counted.
BOOL CDC::TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount, LPINT lpDxWidths) {
  return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths) {
  return ExtTextOut(x, y, nOptions, lpRect, str, UINT(str.GetLength()), lpDxWidths);
}
CSize CDC::TabbedTextOut(int x, int y, LPCSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions,
                         int nTabOrigin) {
  LONG extent = ::TabbedTextOut(m_hDC, x, y, lpszString, nCount, nTabPositions, lpnTabStopPositions, nTabOrigin);
  // Both sizes come packed in one value: 0x00100040 means 64 wide and 16 high.
  return CSize(LOWORD(extent), HIWORD(extent));
}
CSize CDC::TabbedTextOut(int x, int y, const CString& str, int nTabPositions, LPINT lpnTabStopPositions,
                         int nTabOrigin) {
  return TabbedTextOut(x, y, str, str.GetLength(), nTabPositions, lpnTabStopPositions, nTabOrigin);
}
int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
  return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
}
int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
  return DrawText(str, str.GetLength(), lpRect, nFormat);
}
int CDC::DrawTextEx(LPSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, DRAWTEXTPARAMS* lpDTParams) {
  return ::DrawTextEx(m_hDC, lpszString, nCount, lpRect, nFormat, lpDTParams);
}
int CDC::DrawTextEx(const CString& str, LPRECT lpRect, UINT nFormat, DRAWTEXTPARAMS* lpDTParams) {
  // DT_MODIFYSTRING may write to the text: work on a copy.
  CString copy = str;
  int length = copy.GetLength();
  // The spare 4 characters take the ellipsis that may be added; length still counts only the
  // original text.
  LPSTR buffer = copy.GetBuffer(length + 4);
  int result = DrawTextEx(buffer, length, lpRect, nFormat, lpDTParams);
  copy.ReleaseBuffer();
  return result;
}
// Measures on the attribute DC, so line breaks computed from it match the printed page;
// GetOutputTextExtent below gives the width on the surface actually drawn to.
CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
  CSize size;
  ::GetTextExtentPoint32(m_hAttribDC ? m_hAttribDC : m_hDC, lpszString, nCount, &size);
  return size;
}
CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
CSize CDC::GetOutputTextExtent(LPCSTR lpszString, int nCount) const {
  CSize size;
  ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &size);
  return size;
}
CSize CDC::GetOutputTextExtent(const CString& str) const { return GetOutputTextExtent(str, str.GetLength()); }
CSize CDC::GetTabbedTextExtent(LPCSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions) const {
  DWORD extent = ::GetTabbedTextExtent(m_hDC, lpszString, nCount, nTabPositions, lpnTabStopPositions);
  return CSize(LOWORD(extent), HIWORD(extent));
}
CSize CDC::GetTabbedTextExtent(const CString& str, int nTabPositions, LPINT lpnTabStopPositions) const {
  return GetTabbedTextExtent(str, str.GetLength(), nTabPositions, lpnTabStopPositions);
}
BOOL CDC::GetTextExtentExPoint(LPCSTR lpszString, int nCount, int nMaxExtent, LPINT lpnFit, LPINT alpDx,
                               LPSIZE lpSize) const {
  return ::GetTextExtentExPoint(m_hDC, lpszString, nCount, nMaxExtent, lpnFit, alpDx, lpSize);
}
BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
  return ::GetTextMetrics(m_hAttribDC ? m_hAttribDC : m_hDC, lpMetrics);
}
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hDC, lpMetrics); }
int CDC::GetTextFace(int nCount, LPSTR lpszFacename) const { return ::GetTextFace(m_hDC, nCount, lpszFacename); }
int CDC::GetTextFace(CString& rString) const {
  char face[LF_FACESIZE] = "";
  int result = ::GetTextFace(m_hDC, LF_FACESIZE, face);
  rString = face;
  return result;
}
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hDC); }
UINT CDC::SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
int CDC::GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hDC); }
int CDC::SetTextCharacterExtra(int nCharExtra) { return ::SetTextCharacterExtra(m_hDC, nCharExtra); }
int CDC::SetTextJustification(int nBreakExtra, int nBreakCount) {
  return ::SetTextJustification(m_hDC, nBreakExtra, nBreakCount);
}
BOOL CDC::GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const {
  // Both ends are included, so lpBuffer needs nLastChar - nFirstChar + 1 entries: 26 for 'A' to
  // 'Z'.
  return ::GetCharWidth32(m_hDC, nFirstChar, nLastChar, lpBuffer);
}

// ---- Window device contexts ----

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(AfxHwndOf(pWnd)) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
// EndPaint needs the window and the m_ps that BeginPaint filled, so both are members. Detach then
// empties the object, which keeps the base destructor from deleting a DC owned by the window
// system.
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(AfxHwndOf(pWnd)) { Attach(::GetDC(m_hWnd)); }
// Detach supplies the handle as an argument, so the object is already empty when the DC is
// released and the base destructor has nothing to delete. m_hWnd is kept because ReleaseDC needs
// the same window.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

// Covers the whole window with its frame and caption; (0, 0) is the window's corner, not the
// client area's.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(AfxHwndOf(pWnd)) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
