// Device contexts, drawing objects, shapes, raster operations, regions and clipping.
// Coordinates are logical units of the DC (pixels under MM_TEXT); fills leave out the
// right and bottom edges, lines leave out their end point.
#pragma once

#include "platform/gdi/GdiTypes.h"

// Declares the handle-based drawing calls that window and picture code uses. Objects are made by
// the Create calls and kept in a registry of live handles, in which later calls look up what they
// are given, so a null or deleted handle is refused rather than followed. Pictures are held as
// 32-bit pixels whatever their stated depth. A DIB section of another layout also keeps its bytes
// in that layout, and the two copies are brought into step row by row. Stock objects are shared,
// and deleting one leaves it in place.
class CRegion;

// ---- device contexts ----
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int savedDC);
int GetDeviceCaps(HDC hdc, int index);
// Answers 0 for a null handle or one no longer in the registry.
DWORD GetObjectType(HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
BOOL GdiFlush();

// The virtual screen size reported by GetDeviceCaps(HORZRES/VERTRES); the window
// system sets it from its backend.
void QSetScreenSize(int width, int height);
// The colour depth GetDeviceCaps(BITSPIXEL) reports for every DC but a monochrome one.
void QSetScreenDepth(int bitsPerPixel);

// ---- objects ----
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Refuses DCs, and also a bitmap still selected into one, so select another bitmap first. Stock
// objects answer TRUE and stay. Pens, brushes, fonts and palettes are dropped from the DCs holding
// them before their memory goes.
BOOL DeleteObject(HGDIOBJ obj);
// With a null `out` it answers the size needed. A DIB section fills a DIBSECTION only when `size`
// has room for one, else a plain BITMAP. A font is cut to `size`, and a palette gives just its
// 16-bit entry count.
int GetObject(HGDIOBJ obj, int size, LPVOID out);
#define GetObjectA GetObject
BOOL UnrealizeObject(HGDIOBJ obj);

// A width below 1 becomes 1. Dashes exist only at one pixel, so PS_DOT with width 3 is stored as
// PS_SOLID.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
// `width` counts only for PS_GEOMETRIC; other pens are one pixel wide. A BS_NULL brush turns the
// pen into PS_NULL.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
// Builds an 8x8 cell with 0 on the lines and white elsewhere: HS_CROSS sets row 3 and column 4, 15
// pixels with the shared one. An unknown hatch gives null.
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// Copies the pixels, so the bitmap may be deleted while the brush lives on.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// BS_NULL hands out the shared stock brush, not a new one. For pattern styles `lbHatch` carries
// the bitmap handle or the DIB pointer.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
// The bits are found by skipping header, colour table and any masks: a 40-byte header at 8 bpp
// with `biClrUsed` 0 puts them at 40 + 256 * 4 = 1064.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
// A 50% checker brush (the "halftone" pattern of disabled and drag visuals).
HBRUSH QCreateHalftoneBrush();
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
COLORREF GetDCBrushColor(HDC hdc);
COLORREF GetDCPenColor(HDC hdc);

// A zero side returns the shared 1x1 stock bitmap, a negative one is made positive, and a side
// above 32768 gives null. Depths other than 1 are stored as 32.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
// A zero or negative size gives a new 1x1 bitmap, not the stock one.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height);
// The memory put in `bits` belongs to the bitmap and ends with it. For plain 32 bpp it is the
// drawn pixels themselves; bottom-up, 100x50, picture row 0 starts at pixel 4900 and the stride is
// -100. Other layouts get a separate byte buffer, compared with its last seen state to find the
// rows the caller changed.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage);
// Null `bits` with `biBitCount` 0 fills in the header only; null `bits` with a depth set gives
// colour table and image size. Up to 8 bpp the full table is written, so `bmi` needs room for 256
// entries at 8 bpp. Rows are padded: 10 pixels at 24 bpp take 32 bytes.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage);
// `bits` points at scan `start`, not at scan 0. In a bottom-up DIB of height 10, scan 0 lands on
// picture row 9. Rows outside the bitmap are skipped and not counted in the result.
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
              UINT usage);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);
int StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
// Copies whole rows only: at 40 bytes a row, a `size` of 100 yields two rows and answers 80. Null
// `bits` asks for the total.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size);

HPALETTE CreatePalette(const LOGPALETTE* pal);
HPALETTE CreateHalftonePalette(HDC hdc);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
// Palettes keep their entries for callers that read them back; drawing is 32-bit colour.
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL ResizePalette(HPALETTE pal, UINT count);
// Takes the smallest sum of squared channel differences, the lower index on a tie. Between black
// and white, (200,200,200) scores 120000 and 9075, so white wins. An empty palette gives
// CLR_INVALID.
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);

// ---- attributes ----
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetArcDirection(HDC hdc, int dir);
int GetArcDirection(HDC hdc);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT org);
int SetGraphicsMode(HDC hdc, int mode);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// ---- mapping ----
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL GetViewportExtEx(HDC hdc, LPSIZE ext);
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL GetWindowExtEx(HDC hdc, LPSIZE ext);
BOOL LPtoDP(HDC hdc, LPPOINT pts, int count);
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count);
BOOL GetDCOrgEx(HDC hdc, LPPOINT org);

// ---- lines and shapes ----
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pos);
// From (0,0) to (3,0) this paints x 0 to 2, so joined segments do not paint their shared point
// twice.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* pts, int count);
BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count);
BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Polygon(HDC hdc, const POINT* pts, int count);
BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys);
BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL FloodFill(HDC hdc, int x, int y, COLORREF color);
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);

// A rectangle from (2,2) to (5,4) covers 3 by 2 pixels.
int FillRect(HDC hdc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rc);
BOOL DrawFocusRect(HDC hdc, const RECT* rc);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
BOOL MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, HBITMAP mask, int xMask,
             int yMask, DWORD rop);
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                    UINT transparent);
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                BLENDFUNCTION blend);
BOOL GradientFill(HDC hdc, const TRIVERTEX* vertices, ULONG nVertices, const void* mesh, ULONG nMesh, ULONG mode);

// ---- regions and clipping ----
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rc);
HRGN CreatePolygonRgn(const POINT* pts, int count, int mode);
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int mode);
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rc);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN rgn, LPRECT rc);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL InvertRgn(HDC hdc, HRGN rgn);
BOOL PaintRgn(HDC hdc, HRGN rgn);
int SelectClipRgn(HDC hdc, HRGN rgn);
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int GetClipBox(HDC hdc, LPRECT rc);
int GetClipRgn(HDC hdc, HRGN rgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rc);

// Bridges between HRGN objects and the region class, for the window system
// (update regions, window regions). QRegionOf returns null for a bad handle.
const CRegion* QRegionOf(HRGN rgn);
// Region handles are released with DeleteObject, which does not search the DCs for them as it does
// for pens.
HRGN QCreateRgnFrom(const CRegion& region);
BOOL QSetRgn(HRGN rgn, const CRegion& region);
