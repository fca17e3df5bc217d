// Drawing objects as C++ objects: a CGdiObject owns its handle (deleted with the object
// unless detached); FromHandle gives the permanent wrapper of a handle or a temporary one
// that lives until the thread goes idle.
#pragma once

#include "platform/afx/app/HandleMap.h"
#include "platform/base/Object.h"
#include "platform/base/Rect.h"
#include "platform/gdi/GdiTypes.h"

// Declaring the name is enough here, because the header uses only pointers to CDC.
class CDC;

// Objects have identity as owners: two of them holding one handle would each delete it, so handles
// move between objects by Detach and Attach.
class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  // Starts empty; a handle arrives later through Attach or one of the create methods.
  CGdiObject() = default;
  ~CGdiObject() override;

  // Null means empty. Writing it directly bypasses the handle map and hands over deletion as well,
  // so outside the map's own temporary wrappers use Attach and Detach.
  HGDIOBJ m_hObject = nullptr;
  operator HGDIOBJ() const { return m_hObject; }
  // Reads the member without a null check on the object, so it needs a real object and returns
  // null for an empty one.
  HGDIOBJ GetSafeHandle() const { return m_hObject; }

  // Do not store the result: it may be a temporary wrapper that DeleteTempMap removes.
  static CGdiObject* FromHandle(HGDIOBJ hObject);
  static void DeleteTempMap();
  // The map belongs to the calling thread, so a wrapper attached on one thread is not found from
  // another.
  static CHandleMap<CGdiObject, HGDIOBJ>& HandleMap();
  BOOL Attach(HGDIOBJ hObject);
  // After this the caller owns the returned handle.
  HGDIOBJ Detach();
  BOOL DeleteObject();

  int GetObject(int nCount, LPVOID lpObject) const;
  UINT GetObjectType() const;
  BOOL CreateStockObject(int nIndex);
  BOOL UnrealizeObject();
  // Compares handles, not contents: two pens created alike differ, while two wrappers of one
  // handle, or two empty objects, are equal.
  BOOL operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
  BOOL operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }

 protected:
  // The wrapper of class T for a handle: the permanent one if it is a T, else a temporary T.
  template <class T, class H>
  static T* FromHandleAs(H h) {
    // The lambda is the factory for a handle that has no fitting wrapper yet.
    return HandleMap().template FromHandle<T>(static_cast<HGDIOBJ>(h), [](HGDIOBJ obj) {
      T* t = new T;
      // Set directly instead of through Attach, which would register the temporary as the handle's
      // permanent wrapper.
      t->m_hObject = obj;
      return t;
    });
  }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  // The other constructors suppress the implicit default one, and FromHandleAs needs it for its
  // "new T".
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr);
  static CPen* FromHandle(HPEN hPen) { return FromHandleAs<CPen>(hPen); }
  // Lets the object be passed where Win32 wants an HPEN. The handle stays owned by the object and
  // must not be deleted through this value.
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
                 const DWORD* lpStyle = nullptr);
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen);
  int GetLogPen(LOGPEN* pLogPen);
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  // Explicit, because COLORREF is an integer and any number could otherwise turn into a brush
  // silently.
  explicit CBrush(COLORREF crColor);
  CBrush(int nIndex, COLORREF crColor);
  // The word class declares CBitmap on the spot, as its definition comes further down.
  explicit CBrush(class CBitmap* pBitmap);
  static CBrush* FromHandle(HBRUSH hBrush) { return FromHandleAs<CBrush>(hBrush); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
  BOOL CreatePatternBrush(class CBitmap* pBitmap);
  BOOL CreateDIBPatternBrush(const void* lpPackedDIB, UINT nUsage);
  // The brush keeps the colour it was made with, so create it again after the system colours
  // change.
  BOOL CreateSysColorBrush(int nIndex);
  int GetLogBrush(LOGBRUSH* pLogBrush);
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  // A font has no creating constructor: make the object, then call one of the Create methods and
  // check the result.
  static CFont* FromHandle(HFONT hFont) { return FromHandleAs<CFont>(hFont); }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  BOOL CreateFontIndirect(const LOGFONTA* lpLogFont);
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename);
  // Height in tenths of a point, converted through the DC (the screen when null).
  BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC = nullptr);
  // Reads lfHeight as tenths of a point, unlike CreateFontIndirect, which takes it in logical
  // units.
  BOOL CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC = nullptr);
  int GetLogFont(LOGFONTA* pLogFont);
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* FromHandle(HBITMAP hBitmap) { return FromHandleAs<CBitmap>(hBitmap); }
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource);
  BOOL LoadOEMBitmap(UINT nIDBitmap);
  BOOL LoadMappedBitmap(UINT nIDBitmap, UINT nFlags = 0, void* lpColorMap = nullptr, int nMapSize = 0);
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight);
  // Returns the number of bytes written, 0 on failure. The bmBits pointer is filled only for DIB
  // sections.
  int GetBitmap(BITMAP* pBitMap);
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
  CSize SetBitmapDimension(int nWidth, int nHeight);
  CSize GetBitmapDimension() const;

 private:
  // Lives only in this C++ object: another wrapper of the same bitmap does not see it, and neither
  // Attach nor Detach resets it.
  CSize m_dimension;
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* FromHandle(HRGN hRgn) { return FromHandleAs<CRgn>(hRgn); }
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT lpRect);
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
  BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
  BOOL CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode);
  BOOL CreatePolyPolygonRgn(LPPOINT lpPoints, LPINT lpPolyCounts, int nCount, int nPolyFillMode);
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
  void SetRectRgn(int x1, int y1, int x2, int y2);
  void SetRectRgn(LPCRECT lpRect);
  // Returns the kind of region that resulted (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR,
  // which is 0; an empty result is therefore not a failure.
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
  int CopyRgn(const CRgn* pRgnSrc);
  BOOL EqualRgn(const CRgn* pRgn) const;
  int OffsetRgn(int x, int y);
  int OffsetRgn(POINT point);
  int GetRgnBox(LPRECT lpRect) const;
  // Takes the same coordinates the region was built in; the right and bottom edges of a
  // rectangular region lie outside it.
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const;
  BOOL RectInRegion(LPCRECT lpRect) const;
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  static CPalette* FromHandle(HPALETTE hPalette) { return FromHandleAs<CPalette>(hPalette); }
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
  BOOL CreatePalette(LPLOGPALETTE lpLogPalette);
  BOOL CreateHalftonePalette(CDC* pDC);
  // Gives 0 for an object without a palette.
  int GetEntryCount();
  UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const;
  UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors);
  UINT GetNearestPaletteIndex(COLORREF crColor) const;
  BOOL ResizePalette(UINT nNumEntries);
};
