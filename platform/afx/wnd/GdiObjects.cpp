/*
 * Makes, owns and frees GDI handles through C++ objects, and keeps a map from handle to wrapper
 * for each thread. The create and load methods of the derived classes get a handle from Win32 and
 * pass it to CGdiObject::Attach, which turns a null handle or an already filled object into FALSE
 * and otherwise takes ownership. The query and edit methods hand m_hObject straight to GDI, so
 * something must be attached before they are of use. Detach undoes Attach in both the object and
 * the map, and DeleteObject and the destructor go through it.
 */
#include "platform/afx/wnd/GdiObjects.h"

#include <cstring>

#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

// Only the base class gets DYNCREATE; the derived classes get DYNAMIC, which gives them run-time
// type information without creation by class.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

// ---- CGdiObject ----

CHandleMap<CGdiObject, HGDIOBJ>& CGdiObject::HandleMap() {
  // The callback empties a wrapper without touching GDI: with m_hObject null, the destructor's
  // DeleteObject returns at once and a handle owned by somebody else survives. The map sits behind
  // a plain thread_local pointer, so it is not destroyed at thread exit and wrappers that die late
  // can still reach it.
  static thread_local auto* map = new CHandleMap<CGdiObject, HGDIOBJ>([](CGdiObject* p) { p->m_hObject = nullptr; });
  return *map;
}

// Gives a plain CGdiObject when a temporary wrapper has to be made; the derived classes have their
// own FromHandle for a typed one.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return FromHandleAs<CGdiObject>(hObject); }

// Pointers to temporary wrappers got from FromHandle on this thread must not be used after this
// call.
void CGdiObject::DeleteTempMap() { HandleMap().DeleteTemp(); }

// A wrapper that must not delete its handle has to be detached or emptied before it dies.
CGdiObject::~CGdiObject() { DeleteObject(); }

// Ownership passes to this object only on TRUE. The object must be empty: call DeleteObject or
// Detach before giving it another handle.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (!hObject || m_hObject) return FALSE;
  // A handle wrapped twice keeps its first permanent wrapper.
  m_hObject = hObject;
  // The second wrapper of a handle still holds it in m_hObject, but FromHandle goes on answering
  // with the first one.
  if (!HandleMap().LookupPermanent(hObject)) HandleMap().SetPermanent(hObject, this);
  return TRUE;
}

// Gives ownership back to the caller, who must now delete the handle. On an empty object it
// returns null.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  // Only the wrapper the map knows may remove the entry; a second wrapper of the same handle would
  // otherwise unregister the first.
  if (h && HandleMap().LookupPermanent(h) == this) HandleMap().RemoveHandle(h);
  m_hObject = nullptr;
  return h;
}

// FALSE means either that there was nothing to delete or that GDI refused.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs first, so the map entry is gone before GDI can reuse the handle value for a new
  // object. The wrapper ends up empty whatever GDI answers.
  return ::DeleteObject(Detach());
}

// The global-scope call is needed here: without the leading colons the name would find this member
// instead. The same holds for the other methods named after their Win32 call.
int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
UINT CGdiObject::GetObjectType() const { return UINT(::GetObjectType(m_hObject)); }
// The stock handle belongs to the system and is shared, so other code may hold the same value; it
// still goes through Attach like a created one.
BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }
BOOL CGdiObject::UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

// ---- CPen ----

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
// A constructor cannot report failure: test GetSafeHandle for null afterwards, or use the default
// constructor and check what CreatePen returns.
CPen::CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle) {
  CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle);
}
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}
// This overload makes an extended pen. lpStyle holds nStyleCount dash and gap lengths, which GDI
// reads only for a PS_USERSTYLE pen; otherwise the count must be 0 and the pointer null, as the
// defaults are.
BOOL CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle) {
  return Attach(::ExtCreatePen(DWORD(nPenStyle), DWORD(nWidth), pLogBrush, DWORD(nStyleCount), lpStyle));
}
BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
// Fits pens made from a LOGPEN; GDI describes an extended pen with an EXTLOGPEN, which differs in
// size and layout.
int CPen::GetLogPen(LOGPEN* pLogPen) { return ::GetObject(m_hObject, sizeof(LOGPEN), pLogPen); }

// ---- CBrush ----

CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
CBrush::CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
// A null bitmap leaves the brush empty, as CreatePatternBrush returns FALSE for it.
CBrush::CBrush(CBitmap* pBitmap) { CreatePatternBrush(pBitmap); }
BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
// The bitmap stays owned by its CBitmap; the brush gets a handle of its own.
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return pBitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject))) : FALSE;
}
// lpPackedDIB points to a BITMAPINFO followed directly by the pixels; nUsage tells whether its
// colour table holds RGB values or palette indexes.
BOOL CBrush::CreateDIBPatternBrush(const void* lpPackedDIB, UINT nUsage) {
  return Attach(::CreateDIBPatternBrushPt(lpPackedDIB, nUsage));
}
// System colour brushes are shared and never deleted: copy the colour into a brush of our own.
BOOL CBrush::CreateSysColorBrush(int nIndex) { return Attach(::CreateSolidBrush(::GetSysColor(nIndex))); }
int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) { return ::GetObject(m_hObject, sizeof(LOGBRUSH), pLogBrush); }

// ---- CFont ----

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont) { return Attach(::CreateFontIndirect(lpLogFont)); }
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
  return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                             nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}
// nPointSize is in tenths of a point, so 120 asks for 12 points.
BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
  // Zeroing the structure also ends the face name: strncpy copies at most one byte less than the
  // array, so the last byte stays 0 and a longer name is cut. With a null name the face stays
  // empty and GDI chooses by the other fields.
  LOGFONTA lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // This is not yet a real height: the field carries tenths of a point until
  // CreatePointFontIndirect converts it.
  lf.lfHeight = nPointSize;
  if (lpszFaceName) strncpy(lf.lfFaceName, lpszFaceName, sizeof(lf.lfFaceName) - 1);
  return CreatePointFontIndirect(&lf, pDC);
}
// lpLogFont must not be null, and its lfHeight is read as tenths of a point. The conversion works
// on a copy, so the caller's structure keeps its value.
BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC) {
  // Without a DC the screen's is borrowed, and it is released below only in that case.
  HDC hDC = pDC ? pDC->m_hDC : ::GetDC(nullptr);
  LOGFONTA lf = *lpLogFont;
  // Tenths of a point to device units, then to logical units of the DC.
  POINT pt{0, int((long long)::GetDeviceCaps(hDC, LOGPIXELSY) * lf.lfHeight / 720)};
  ::DPtoLP(hDC, &pt, 1);
  // DPtoLP also applies the window and viewport origins. Converting the point (0, 0) as well and
  // subtracting it leaves the pure length.
  POINT origin{0, 0};
  ::DPtoLP(hDC, &origin, 1);
  // At 96 dots per inch, 120 tenths give 96 * 120 / 720 = 16 pixels; in MM_TEXT that stays 16 and
  // lfHeight becomes -16. A negative height asks for the character height without internal
  // leading, and abs keeps the sign right in mapping modes whose y axis points up.
  lf.lfHeight = -abs(pt.y - origin.y);
  if (!pDC) ::ReleaseDC(nullptr, hDC);
  return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONTA* pLogFont) { return ::GetObject(m_hObject, sizeof(LOGFONTA), pLogFont); }

// ---- CBitmap ----

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName) {
  // The module that holds the resource is looked up by name first; a missing resource gives a null
  // handle and so FALSE.
  return Attach(::LoadBitmap(AfxFindResourceHandle(lpszResourceName, nullptr), lpszResourceName));
}
// MAKEINTRESOURCE packs the number into a pointer value, so the name passed on must not be read as
// text.
BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
// A null module selects the system's predefined bitmaps, the OBM_ numbers.
BOOL CBitmap::LoadOEMBitmap(UINT nIDBitmap) { return Attach(::LoadBitmap(nullptr, MAKEINTRESOURCE(nIDBitmap))); }
BOOL CBitmap::LoadMappedBitmap(UINT nIDBitmap, UINT, void*, int) {
  LPCSTR name = MAKEINTRESOURCE(nIDBitmap);
  // Width and height 0 without LR_DEFAULTSIZE keep the resource's own size. LR_LOADMAP3DCOLORS
  // replaces certain greys with the current 3D system colours at load time, so a later colour
  // change needs a reload.
  return Attach(::LoadImage(AfxFindResourceHandle(name, nullptr), name, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
}
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
  return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
// Pass the DC whose format is wanted: a memory DC that still has its initial bitmap selected
// yields a monochrome bitmap.
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateDiscardableBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}
int CBitmap::GetBitmap(BITMAP* pBitMap) { return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap); }
// Returns the number of bytes copied, 0 on failure.
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits) {
  return DWORD(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits));
}
DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
  return DWORD(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), LONG(dwCount), lpBits));
}
// The dimension is only remembered for the caller (tenths of a millimetre), as the platform does.
CSize CBitmap::SetBitmapDimension(int nWidth, int nHeight) {
  CSize old = m_dimension;
  m_dimension = CSize(nWidth, nHeight);
  return old;
}
CSize CBitmap::GetBitmapDimension() const { return m_dimension; }

// ---- CRgn ----

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect) { return Attach(::CreateEllipticRgnIndirect(lpRect)); }
BOOL CRgn::CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode) {
  return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
}
BOOL CRgn::CreatePolyPolygonRgn(LPPOINT lpPoints, LPINT lpPolyCounts, int nCount, int nPolyFillMode) {
  return Attach(::CreatePolyPolygonRgn(lpPoints, lpPolyCounts, nCount, nPolyFillMode));
}
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
  return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}
// Reshapes the region already held and attaches nothing, so a Create method must have succeeded
// earlier.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT lpRect) { SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
// The result is written into this object's region, which must already exist; any valid region will
// do, since its old shape is replaced. It may also be one of the sources. A null source is passed
// on as a null handle, which fits only RGN_COPY and its unused second source.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
  return ::CombineRgn(static_cast<HRGN>(m_hObject), pRgn1 ? static_cast<HRGN>(pRgn1->m_hObject) : nullptr,
                      pRgn2 ? static_cast<HRGN>(pRgn2->m_hObject) : nullptr, nCombineMode);
}
// Copies the shape, not the handle, so both objects keep regions of their own.
int CRgn::CopyRgn(const CRgn* pRgnSrc) { return CombineRgn(pRgnSrc, nullptr, RGN_COPY); }
// pRgn must not be null; unlike CombineRgn, this reads it unchecked.
BOOL CRgn::EqualRgn(const CRgn* pRgn) const {
  return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(pRgn->m_hObject));
}
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
int CRgn::OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), lpRect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
BOOL CRgn::PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), lpRect); }

// ---- CPalette ----

BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
BOOL CPalette::CreateHalftonePalette(CDC* pDC) { return Attach(::CreateHalftonePalette(pDC ? pDC->m_hDC : nullptr)); }
// For a palette GetObject writes a WORD with the number of entries. If the call fails, count keeps
// its 0.
int CPalette::GetEntryCount() {
  WORD count = 0;
  ::GetObject(m_hObject, sizeof(count), &count);
  return count;
}
UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const {
  return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}
// Changes only the logical palette; colours on screen follow when the palette is realized again.
UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) {
  return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStartIndex, nNumEntries, lpPaletteColors);
}
UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const {
  return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), crColor);
}
BOOL CPalette::ResizePalette(UINT nNumEntries) { return ::ResizePalette(static_cast<HPALETTE>(m_hObject), nNumEntries); }
