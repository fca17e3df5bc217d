// Free helpers that the paint managers, bars and popup menus share: clipping out child
// windows, monitor work areas, flushing paint messages, bitmap copies and their archive form,
// icons made from bitmaps, and small painters (rounded frames, check marks, radio dots, bar
// borders, tab items). None of them keeps state.
#pragma once

#include <map>
#include <vector>

#include "platform/platform.h"
#include "toolkit/bars/paint/TkPaintData.h"

class CTkPaintManager;
class CTkCommandIcon;

// a * b / c rounded to the nearest integer; -1 when c is 0.
int TkMulDiv(int a, int b, int c);
// Whether `object`'s run-time class is, or derives from, the class named `className`.
bool TkIsKindOfClassNamed(const CObject* object, const char* className);
// A bar docked on a left or right side.
bool TkIsBarDockedVertically(CControlBar* pBar);
// Registers (unless the module has it) a toolkit window class: double clicks, global, the
// default window procedure, the arrow cursor, no background; false when that fails.
bool TkRegisterWindowClass(LPCSTR lpszClassName);
// Whether `hOther` is, or lies below, one of the visible or pop-up ancestors of `hWnd`; with the
// flags both windows must be enabled, both visible, and no popup menu may be tracked.
bool AreWindowsRelated(HWND hWnd, HWND hOther, bool bNeedEnabled, bool bNeedVisible, bool bNotWhileTracking);

// ---- windows ----
// Answers true for a child that stays painted over (is not excluded).
typedef bool (*TkChildClipFilter)(CDC* pDC, CWnd* pParent, CWnd* pChild, LPARAM lParam);
void ExcludeChildrenFromClip(CDC* pDC, CWnd* pParent, TkChildClipFilter filter = nullptr, LPARAM lParam = 0);
bool IsTransparentChildControl(CWnd* pWnd);
// IsTransparentChildControl in the shape of a clip filter.
bool TransparentChildClipFilter(CDC* pDC, CWnd* pParent, CWnd* pChild, LPARAM lParam);

struct TkMonitorArea {
  CRect rcMonitor;
  CRect rcWork;
  bool bPrimary = false;
};
void GetMonitorAreaFromPoint(TkMonitorArea& area, POINT pt);
void GetMonitorAreaFromRect(TkMonitorArea& area, const RECT& rect);
void GetMonitorAreaFromWindow(TkMonitorArea& area, HWND hWnd);
// Moves a rectangle that lies wholly beyond an edge of its monitor (or work area) back by the
// least amount, so that it touches that edge.
void KeepRectOnMonitor(CRect& rectOut, const CRect& rect, bool bWorkArea);
// Dispatches the pending WM_NCPAINT, WM_ERASEBKGND and WM_PAINT messages that are asked for.
void PumpPaintMessages(bool bNcPaint, bool bErase, bool bPaint);
// The window's rectangle and its client area, both in window coordinates: what the painting of
// the non-client area works in.
void GetNonClientPaintRects(CWnd* pWnd, CRect& rcWindow, CRect& rcClient);

// ---- bitmaps ----
// A copy of `part` of the bitmap (all of it without a part): a 32-bit top-down DIB section
// when `ppBits` asks for its bits, else a bitmap compatible with the screen; null on failure.
HBITMAP CopyBitmapPart(HBITMAP hBitmap, const RECT* part, void** ppBits);
// A fixed global block: BITMAPINFOHEADER, colour table (up to 8 bits per pixel), bits.
HGLOBAL BitmapToDib(HBITMAP hBitmap, HPALETTE hPalette = nullptr);
// The bitmap as a bitmap file image (storing), or read back from one into *phBitmap
// (loading; with `nSize` the image has no file header and is that many bytes long).
bool SerializeBitmap(CArchive& ar, HBITMAP* phBitmap, DWORD nSize = 0);
HBITMAP LoadBitmapResource(HINSTANCE hModule, LPCSTR lpszResource);
// Every pixel colour of the bitmap with how often it occurs.
void CountBitmapColors(HBITMAP hBitmap, std::map<COLORREF, int>& colors);
// The colour table (up to 8 bits per pixel) or the distinct pixel colours; answers the bit
// count, 0 on failure.
int GetBitmapColors(HBITMAP hBitmap, std::vector<COLORREF>& colors, bool bUnique);
// An icon of `part` of the bitmap (all of it without a part) with `clrMask` transparent;
// with `bSysColors` the classic greys become the current 3D colours.
HICON CreateIconFromBitmap(HBITMAP hBitmap, COLORREF clrMask, const RECT* part, bool bSysColors);

// ---- regions and small painters ----
HRGN CreateRoundRectRegion(int left, int top, int right, int bottom, int width, int height);
HRGN CopyRegion(HRGN hSource);
// A one-pixel frame without its four corner pixels.
void DrawRoundedFrame(CDC& dc, int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
// A tick 7 pixels wide with a shadow pixel below each of its pixels.
void DrawCheckMark(CDC& dc, int x, int y, COLORREF color);
// A 6x6 dot with a shadow one pixel down and right.
void DrawRadioDot(CDC& dc, int x, int y, COLORREF color);
// nSide: 1 top, 2 bottom, 4 left, 8 right.
void FillTabSide(CDC& dc, const CRect& area, LPARAM unused, const CRect& tabRect, int nSide, bool bFlat,
                 COLORREF clrArea, COLORREF clrTab, COLORREF clrLine);
void PaintBarBorders(CDC& dc, const BarBordersPaintData& data, COLORREF clrOuter, COLORREF clrInner);
// One tab with its icon and text. Edge colours: highlight, dark edge, separator.
void PaintTabItemCommon(CTkPaintManager* pm, CDC& dc, bool bHorizontal, bool bTop, bool bSelected, bool bFirst,
                        bool bLast, bool bCenterText, const CRect& rect, int nTextOffset, HFONT hFont, LPCSTR text,
                        CTkCommandIcon* pIcon, COLORREF clrText, COLORREF clrFace, COLORREF clrEdge1,
                        COLORREF clrEdge2, COLORREF clrEdge3);
