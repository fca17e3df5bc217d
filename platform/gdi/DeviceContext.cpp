// Device contexts: creation over surfaces and bitmaps, selection, saved states,
// attributes, coordinate mapping and clipping.
#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <utility>

#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SurfaceSource.h"

namespace gdi {

namespace {
// Size in pixels and colour depth that GetDeviceCaps reports for a DC that is not a printer; no
// surface here is sized from them.
int g_screenW = 1280, g_screenH = 1024;
int g_screenBits = 32;

// Works out v * num / den in 64 bits, rounded to the nearest whole number with halves away from
// zero; a zero den returns v as it is. Integer division cuts towards zero, so half of den is added
// or taken off by the sign of the quotient. For v = 5, num = 96, den = 254, (480 + 127) / 254
// gives 2, and v = -5 gives -2.
int64_t MulDivRound(int64_t v, int64_t num, int64_t den) {
  if (den == 0) return v;
  int64_t n = v * num;
  int64_t half = (den > 0 ? den : -den) / 2;
  return ((n >= 0) == (den > 0)) ? (n + (den > 0 ? half : -half)) / den : (n - (den > 0 ? half : -half)) / den;
}

// Goes back to the DcState defaults first, then fills in stock objects, so a new DC has a pen,
// brush, font and palette before anything is selected.
void InitState(DcState& s) {
  s = DcState{};
  s.pen = static_cast<Pen*>(Lookup(GetStockObject(BLACK_PEN)));
  s.brush = static_cast<Brush*>(Lookup(GetStockObject(WHITE_BRUSH)));
  s.font = static_cast<Font*>(Lookup(GetStockObject(SYSTEM_FONT)));
  s.palette = static_cast<Palette*>(Lookup(GetStockObject(DEFAULT_PALETTE)));
}

Dc* NewDc(bool memory) {
  auto* dc = new Dc(memory);
  InitState(dc->s);
  Register(dc);
  return dc;
}

// Keeps both sides of the link in step: the bitmap left behind forgets this DC and the new one
// points to it. When s.bitmap is already b, as in RestoreDC, nothing is released here and the
// caller must clear the earlier bitmap's selectedInto itself.
void AttachBitmap(Dc* dc, Bitmap* b) {
  if (dc->s.bitmap && dc->s.bitmap != b) dc->s.bitmap->selectedInto = nullptr;
  dc->s.bitmap = b;
  b->selectedInto = dc;
  dc->surf = b->Surface();
  dc->mono = b->bpp == 1;
  // The surface's size bounds the clip, so a bitmap of another size needs eff worked out again.
  dc->UpdateClip();
}

}  // namespace

// Rebuilds eff, in surface coordinates, from the surface bounds, the system clip and the selected
// clip. It must run after a change to surf, origin, sysClip or the selected clip, or eff goes
// stale.
void Dc::UpdateClip() {
  eff = CRegion(0, 0, surf.width, surf.height);
  if (hasSysClip) eff.Intersect(sysClip);
  if (s.hasClip) {
    // The selected clip is kept in device coordinates, so a copy is shifted: with origin (10, 20),
    // a clip starting at (0, 0) starts at (10, 20) on the surface.
    CRegion c = s.clip;
    c.Offset(origin.x, origin.y);
    eff.Intersect(c);
  }
}

// Takes off the window origin, scales by viewport extent over window extent, then adds the
// viewport origin. In MM_LOMETRIC at 96 pixels per inch with both origins at 0, (254, 254) becomes
// (96, -96), because the viewport's y extent is negative.
POINT Dc::ToDevice(int x, int y) const {
  if (s.mapMode == MM_TEXT)
    return {x - s.winOrg.x + s.vpOrg.x, y - s.winOrg.y + s.vpOrg.y};
  return {LONG(MulDivRound(int64_t(x) - s.winOrg.x, s.vpExt.cx, s.winExt.cx) + s.vpOrg.x),
          LONG(MulDivRound(int64_t(y) - s.winOrg.y, s.vpExt.cy, s.winExt.cy) + s.vpOrg.y)};
}

// The inverse of ToDevice, with origins and extents in swapped roles. Rounding can lose detail on
// a round trip: in MM_LOMETRIC at 96 pixels per inch, x = 1 maps to 0 and comes back as 0.
POINT Dc::ToLogical(int x, int y) const {
  if (s.mapMode == MM_TEXT)
    return {x - s.vpOrg.x + s.winOrg.x, y - s.vpOrg.y + s.winOrg.y};
  return {LONG(MulDivRound(int64_t(x) - s.vpOrg.x, s.winExt.cx, s.vpExt.cx) + s.winOrg.x),
          LONG(MulDivRound(int64_t(y) - s.vpOrg.y, s.winExt.cy, s.vpExt.cy) + s.winOrg.y)};
}

RECT Dc::RectToSurface(const RECT& rc) const {
  // A negative extent swaps the mapped corners, so they are sorted to keep left <= right and top
  // <= bottom.
  POINT a = ToSurface(rc.left, rc.top), b = ToSurface(rc.right, rc.bottom);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

namespace {
// A length taken across a mapping from `from` units to `to` units, without its sign.
int MapLength(const DcState& s, int v, LONG to, LONG from) {
  if (s.mapMode == MM_TEXT) return v;
  // Extents of opposite sign turn the result negative: 254 units of y in MM_LOMETRIC give -96,
  // which is returned as 96.
  int64_t r = MulDivRound(v, to, from);
  return int(r < 0 ? -r : r);
}
}  // namespace

int Dc::ScaleLenX(int v) const { return MapLength(s, v, s.vpExt.cx, s.winExt.cx); }
int Dc::ScaleLenY(int v) const { return MapLength(s, v, s.vpExt.cy, s.winExt.cy); }
int Dc::LogicalLenX(int v) const { return MapLength(s, v, s.winExt.cx, s.vpExt.cx); }
int Dc::LogicalLenY(int v) const { return MapLength(s, v, s.winExt.cy, s.vpExt.cy); }

}  // namespace gdi

using namespace gdi;

void QSetScreenSize(int width, int height) {
  // A size with a zero or negative side is ignored as a whole, so width and height change
  // together.
  if (width > 0 && height > 0) {
    g_screenW = width;
    g_screenH = height;
  }
}

void QSetScreenDepth(int bitsPerPixel) {
  if (bitsPerPixel > 0 && bitsPerPixel <= 32) g_screenBits = bitsPerPixel;
}

// deviceOrigin is where the DC's (0, 0) lies on the surface, and clip is in surface coordinates.
// The QSurface struct is copied, but the pixels it points to must outlive the DC.
HDC QCreateSurfaceDC(QSurface* surface, POINT deviceOrigin, const CRegion& clip, HWND hwnd) {
  if (!surface) return nullptr;
  Dc* dc = NewDc(false);
  dc->surf = *surface;
  dc->origin = deviceOrigin;
  dc->sysClip = clip;
  dc->hasSysClip = true;
  dc->hwnd = hwnd;
  dc->source = QSourceOf(*surface);
  dc->UpdateClip();
  return HDC(dc);
}

// Replaces the system clip only; a clip selected into the DC stays and is intersected with the new
// one.
void QSetSurfaceDCClip(HDC hdc, const CRegion& clip) {
  if (Dc* dc = AsDc(hdc)) {
    dc->sysClip = clip;
    dc->hasSysClip = true;
    dc->UpdateClip();
  }
}

void QReleaseSurfaceDC(HDC hdc) { DeleteDC(hdc); }

HWND WindowFromDC(HDC hdc) {
  Dc* dc = AsDc(hdc);
  return dc ? dc->hwnd : nullptr;
}

HDC CreateCompatibleDC(HDC) {
  Dc* dc = NewDc(true);
  // The default bitmap gives the DC a surface until the caller selects a bitmap, and it is what
  // that first SelectObject hands back.
  AttachBitmap(dc, DefaultBitmap());
  return HDC(dc);
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  // The spooler's driver name always means a printer: an unknown one makes no DC.
  if (driver && strcasecmp(driver, "WINSPOOL") == 0) return CreatePrinterDC(driver, device, output, initData);
  if (HDC printer = CreatePrinterDC(driver, device, output, initData)) return printer;
  // A display DC: answers metrics and text questions; drawing goes to a private 1x1 image.
  static uint32_t pixel;
  // Static because the DC goes on pointing at the pixel after this call returns; the display DCs
  // made here share it.
  static QSurface screen{&pixel, 1, 1, 1};
  CRegion clip(0, 0, 1, 1);
  return QCreateSurfaceDC(&screen, {0, 0}, clip, nullptr);
}

BOOL DeleteDC(HDC hdc) {
  Dc* dc = AsDc(hdc);
  if (!dc) return FALSE;
  // A stock bitmap can sit in several DCs while selectedInto names only the latest, so the link is
  // cleared only when it is this DC's.
  if (dc->s.bitmap && dc->s.bitmap->selectedInto == dc) dc->s.bitmap->selectedInto = nullptr;
  if (dc->printer) DestroyPrintJob(dc);
  // Leaves the registry before the memory is freed, so a later lookup or walk does not reach a
  // dead DC.
  Forget(dc);
  delete dc;
  return TRUE;
}

namespace gdi {
// Run for an object that is going away: states that hold it fall back to the stock default of that
// kind, or to null for a bitmap. Only addresses are compared, so gone is never read here.
void DropSelected(Object* gone) {
  // The defaults are looked up first: the walk holds the registry's lock, which keeps a DC of
  // another thread from being deleted under it (a snapshot of the DCs did not).
  struct Defaults {
    Object* gone;
    Pen* pen;
    Brush* brush;
    Font* font;
    Palette* palette;
  } d{gone, static_cast<Pen*>(Lookup(GetStockObject(BLACK_PEN))),
      static_cast<Brush*>(Lookup(GetStockObject(WHITE_BRUSH))), static_cast<Font*>(Lookup(GetStockObject(SYSTEM_FONT))),
      static_cast<Palette*>(Lookup(GetStockObject(DEFAULT_PALETTE)))};
  ForEachDc(
      [](Dc* dc, void* context) {
        const Defaults& d = *static_cast<const Defaults*>(context);
        auto fix = [&](DcState& s) {
          if (s.pen == d.gone) s.pen = d.pen;
          if (s.brush == d.gone) s.brush = d.brush;
          if (s.font == d.gone) s.font = d.font;
          if (s.palette == d.gone) s.palette = d.palette;
          if (s.bitmap == d.gone) s.bitmap = nullptr;
        };
        fix(dc->s);
        // Saved states hold plain pointers as well; one left in place would come back through
        // RestoreDC after its object is gone.
        for (DcState& s : dc->saved) fix(s);
      },
      &d);
}
}  // namespace gdi

// Goes by the object's own type and hands back the one it replaces, for the caller to put back
// later. A bad handle, a type not handled here or a bitmap this DC may not take answers null and
// changes nothing.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  Dc* dc = AsDc(hdc);
  Object* o = Lookup(h);
  if (!dc || !o) return nullptr;
  switch (o->type) {
    case OBJ_PEN: {
      Pen* old = dc->s.pen;
      dc->s.pen = static_cast<Pen*>(o);
      return old;
    }
    case OBJ_BRUSH: {
      Brush* old = dc->s.brush;
      dc->s.brush = static_cast<Brush*>(o);
      return old;
    }
    case OBJ_FONT: {
      Font* old = dc->s.font;
      dc->s.font = static_cast<Font*>(o);
      return old;
    }
    case OBJ_PAL: {
      Palette* old = dc->s.palette;
      dc->s.palette = static_cast<Palette*>(o);
      return old;
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o);
      if (!dc->Memory()) return nullptr;
      // Selecting the bitmap this DC already holds is allowed, and so is a stock bitmap held
      // elsewhere; its selectedInto then moves to this DC.
      if (b->selectedInto && b->selectedInto != dc) {
        if (!b->stock) return nullptr;  // a bitmap lives in one DC at a time
      }
      Bitmap* old = dc->s.bitmap;
      AttachBitmap(dc, b);
      return old;
    }
    case OBJ_REGION:
      // A region is copied into the clip, not held, so the answer is the kind of the resulting
      // region cast to a handle, not an earlier object.
      return HGDIOBJ(intptr_t(SelectClipRgn(hdc, HRGN(h))));
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = AsDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->s.pen;
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_FONT: return dc->s.font;
    case OBJ_PAL: return dc->s.palette;
    case OBJ_BITMAP: return dc->s.bitmap;
  }
  return nullptr;
}

int SaveDC(HDC hdc) {
  Dc* dc = AsDc(hdc);
  if (!dc) return 0;
  // push_back may move the entries to new storage, and DropSelected walks the same vector,
  // possibly from another thread.
  DcStatesLock lock;
  dc->saved.push_back(dc->s);
  // The new depth is also the number RestoreDC takes to come back to this state.
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int which) {
  Dc* dc = AsDc(hdc);
  if (!dc) return FALSE;
  int n = int(dc->saved.size());
  // With three saved states, -1 gives index 2, the newest, and 1 gives index 0, the oldest. A
  // which of 0 gives -1 and fails the check below.
  int index = which < 0 ? n + which : which - 1;  // 0-based entry to restore
  if (index < 0 || index >= n) return FALSE;
  Bitmap* before = dc->s.bitmap;
  {
    DcStatesLock lock;
    dc->s = dc->saved[size_t(index)];
    // Drops the restored entry and those saved after it; restoring index 0 of three leaves none.
    dc->saved.resize(size_t(index));
  }
  // The surface and the selectedInto links are not part of the saved state, so a different bitmap
  // that can still be looked up is attached again. AttachBitmap finds s.bitmap already set to it
  // and releases nothing, which is why the earlier bitmap is released here.
  if (dc->s.bitmap && dc->s.bitmap != before && Lookup(dc->s.bitmap)) {
    AttachBitmap(dc, dc->s.bitmap);
    if (before) before->selectedInto = nullptr;
  } else {
    // The surface still belongs to the bitmap selected before the call, so s.bitmap must name that
    // one again.
    dc->s.bitmap = before;
  }
  // eff is not saved with the state; the restored clip takes effect only through this call.
  dc->UpdateClip();
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  Dc* dc = AsDc(hdc);
  // A null or unknown handle is no error: it gets the screen's values below.
  if (dc && dc->printer) return PrinterDeviceCaps(dc, index);
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch, cut down to a whole number: 1280 * 254 / 960 gives 338.
    case HORZSIZE: return g_screenW * 254 / 960;
    case VERTSIZE: return g_screenH * 254 / 960;
    case HORZRES: case DESKTOPHORZRES: return g_screenW;
    case VERTRES: case DESKTOPVERTRES: return g_screenH;
    case BITSPIXEL: return dc && dc->mono ? 1 : g_screenBits;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case CURVECAPS: case LINECAPS: case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7F;
    case CLIPCAPS: return 1;
  }
  return 0;
}

BOOL GdiFlush() { return TRUE; }

// ---- attributes ----

#define DC_OR(ret) GDI_DC_OR(ret)

// One attribute of the DC's state, or `failed` for a handle that is not a DC.
template <class T>
static T GetDcValue(HDC hdc, T DcState::*field, T failed) {
  // DC_OR looks the handle up into a local dc or returns its argument, so the code after it uses
  // dc without a check.
  DC_OR(failed);
  return dc->s.*field;
}
// The DC's colours keep the RGB bytes only; setting one answers the old colour.
static COLORREF SetDcColor(HDC hdc, COLORREF DcState::*color, COLORREF c) {
  DC_OR(CLR_INVALID);
  // The mask drops the top byte: 0x02FF8040 is stored as 0x00FF8040.
  return std::exchange(dc->s.*color, c & 0xFFFFFF);
}
static COLORREF GetDcColor(HDC hdc, COLORREF DcState::*color) { return GetDcValue(hdc, color, COLORREF(CLR_INVALID)); }

COLORREF SetTextColor(HDC hdc, COLORREF c) { return SetDcColor(hdc, &DcState::textColor, c); }
COLORREF GetTextColor(HDC hdc) { return GetDcColor(hdc, &DcState::textColor); }
COLORREF SetBkColor(HDC hdc, COLORREF c) { return SetDcColor(hdc, &DcState::bkColor, c); }
COLORREF GetBkColor(HDC hdc) { return GetDcColor(hdc, &DcState::bkColor); }
// The DC's mode attributes: setting answers the old mode, and 0 for a mode out of range.
static int SetDcMode(HDC hdc, int DcState::*mode, int value, bool valid) {
  DC_OR(0);
  // The modes the callers accept start at 1, so an answer of 0 stands out as a failure.
  if (!valid) return 0;
  return std::exchange(dc->s.*mode, value);
}
static int GetDcMode(HDC hdc, int DcState::*mode) { return GetDcValue(hdc, mode, 0); }
int SetBkMode(HDC hdc, int mode) {
  return SetDcMode(hdc, &DcState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE);
}
int GetBkMode(HDC hdc) { return GetDcMode(hdc, &DcState::bkMode); }
int SetROP2(HDC hdc, int mode) { return SetDcMode(hdc, &DcState::rop2, mode, mode >= R2_BLACK && mode <= R2_WHITE); }
int GetROP2(HDC hdc) { return GetDcMode(hdc, &DcState::rop2); }
int SetPolyFillMode(HDC hdc, int mode) {
  return SetDcMode(hdc, &DcState::polyFill, mode, mode == ALTERNATE || mode == WINDING);
}
int GetPolyFillMode(HDC hdc) { return GetDcMode(hdc, &DcState::polyFill); }
int SetStretchBltMode(HDC hdc, int mode) {
  return SetDcMode(hdc, &DcState::stretchMode, mode, mode >= BLACKONWHITE && mode <= HALFTONE);
}
int GetStretchBltMode(HDC hdc) { return GetDcMode(hdc, &DcState::stretchMode); }
int SetArcDirection(HDC hdc, int dir) {
  return SetDcMode(hdc, &DcState::arcDir, dir, dir == AD_CLOCKWISE || dir == AD_COUNTERCLOCKWISE);
}
int GetArcDirection(HDC hdc) { return GetDcMode(hdc, &DcState::arcDir); }
// The DC's origins (brush, viewport, window): setting and offsetting one answer the old one.
static BOOL MoveDcOrigin(HDC hdc, POINT DcState::*org, int x, int y, bool offset, LPPOINT old) {
  DC_OR(FALSE);
  // p refers into the live state, so old has to be filled before the branch below changes it.
  // Offsets are added without scaling: (10, 0) moved by (5, 5) gives (15, 5).
  POINT& p = dc->s.*org;
  if (old) *old = p;
  if (offset) {
    p.x += x;
    p.y += y;
  } else {
    p = {x, y};
  }
  return TRUE;
}
// Reads one origin or extent of the state; a null out pointer only checks the handle.
template <class T>
static BOOL GetDcStateField(HDC hdc, T DcState::*field, T* out) {
  DC_OR(FALSE);
  if (out) *out = dc->s.*field;
  return TRUE;
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return MoveDcOrigin(hdc, &DcState::brushOrg, x, y, false, old);
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT org) { return GetDcStateField(hdc, &DcState::brushOrg, org); }
int SetGraphicsMode(HDC hdc, int) {
  // The mode asked for is ignored; a valid DC always answers GM_COMPATIBLE.
  DC_OR(0);
  return GM_COMPATIBLE;
}
COLORREF GetNearestColor(HDC hdc, COLORREF c) {
  DC_OR(CLR_INVALID);
  return Ref(dc->Color(c));
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) { return SetDcColor(hdc, &DcState::dcBrushColor, c); }
COLORREF SetDCPenColor(HDC hdc, COLORREF c) { return SetDcColor(hdc, &DcState::dcPenColor, c); }
COLORREF GetDCBrushColor(HDC hdc) { return GetDcColor(hdc, &DcState::dcBrushColor); }
COLORREF GetDCPenColor(HDC hdc) { return GetDcColor(hdc, &DcState::dcPenColor); }
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) { return HPALETTE(SelectObject(hdc, pal)); }

// ---- mapping ----

int SetMapMode(HDC hdc, int mode) {
  DC_OR(0);
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->s.mapMode;
  dc->s.mapMode = mode;
  // Units per inch of each metric mode at 96 pixels per inch; y grows upwards.
  int perInch = 0;
  switch (mode) {
    case MM_LOMETRIC: perInch = 254; break;
    case MM_HIMETRIC: perInch = 2540; break;
    case MM_LOENGLISH: perInch = 100; break;
    case MM_HIENGLISH: perInch = 1000; break;
    case MM_TWIPS: perInch = 1440; break;
  }
  // Metric modes scale by pixels per inch over units per inch: 50 units of MM_LOENGLISH give 50 *
  // 96 / 100 = 48 pixels. MM_ISOTROPIC and MM_ANISOTROPIC match neither branch and keep the
  // extents in force until the caller sets others. Origins are not touched.
  if (perInch) {
    dc->s.winExt = {perInch, perInch};
    int dpi = dc->printer ? PrinterDeviceCaps(dc, LOGPIXELSX) : 96;
    dc->s.vpExt = {dpi, -dpi};
  } else if (mode == MM_TEXT) {
    dc->s.winExt = {1, 1};
    dc->s.vpExt = {1, 1};
  }
  return old;
}
int GetMapMode(HDC hdc) { return GetDcValue(hdc, &DcState::mapMode, 0); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return MoveDcOrigin(hdc, &DcState::vpOrg, x, y, false, old);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org) { return GetDcStateField(hdc, &DcState::vpOrg, org); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return MoveDcOrigin(hdc, &DcState::vpOrg, dx, dy, true, old);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return MoveDcOrigin(hdc, &DcState::winOrg, x, y, false, old);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org) { return GetDcStateField(hdc, &DcState::winOrg, org); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return MoveDcOrigin(hdc, &DcState::winOrg, dx, dy, true, old);
}
// Overwrites vpExt with the shrunk value, so the order of calls matters: set the window extent
// first, then the viewport extent, or the viewport is shrunk against the old window extent and
// does not grow back.
static void FixIsotropic(Dc* dc) {
  if (dc->s.mapMode != MM_ISOTROPIC) return;
  // Keep one unit the same size on both axes: shrink the larger viewport extent.
  double sx = double(dc->s.vpExt.cx) / dc->s.winExt.cx, sy = double(dc->s.vpExt.cy) / dc->s.winExt.cy;
  double ax = sx < 0 ? -sx : sx, ay = sy < 0 ? -sy : sy;
  // The sign of the shrunk axis is kept, so its direction survives. With a window of (100, 100)
  // and a viewport of (200, 50), the scales are 2 and 0.5, and vpExt.cx becomes 0.5 * 100 = 50.
  if (ax > ay) dc->s.vpExt.cx = LONG((sx < 0 ? -ay : ay) * dc->s.winExt.cx);
  else if (ay > ax) dc->s.vpExt.cy = LONG((sy < 0 ? -ax : ax) * dc->s.winExt.cy);
}
// Extents only move in the two scalable modes; elsewhere the call reports the old extent and succeeds.
static BOOL SetDcExtent(HDC hdc, SIZE DcState::*ext, int x, int y, LPSIZE old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.*ext;
  if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC) return TRUE;
  // Zero is refused because the mappings and FixIsotropic divide by extents; old has already been
  // filled when this fails.
  if (x == 0 || y == 0) return FALSE;
  dc->s.*ext = {x, y};
  FixIsotropic(dc);
  return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) {
  return SetDcExtent(hdc, &DcState::vpExt, x, y, old);
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE ext) { return GetDcStateField(hdc, &DcState::vpExt, ext); }
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) {
  return SetDcExtent(hdc, &DcState::winExt, x, y, old);
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE ext) { return GetDcStateField(hdc, &DcState::winExt, ext); }
// Converts the points in place with the mapping passed in. Device points are relative to the DC's
// origin, not to the surface, and a count of zero or less changes nothing.
static BOOL MapDcPoints(HDC hdc, LPPOINT pts, int count, POINT (Dc::*map)(int, int) const) {
  DC_OR(FALSE);
  for (int i = 0; i < count; ++i) pts[i] = (dc->*map)(pts[i].x, pts[i].y);
  return TRUE;
}
BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) { return MapDcPoints(hdc, pts, count, &Dc::ToDevice); }
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) { return MapDcPoints(hdc, pts, count, &Dc::ToLogical); }
BOOL GetDCOrgEx(HDC hdc, LPPOINT org) {
  DC_OR(FALSE);
  if (org) *org = dc->origin;
  return TRUE;
}

// ---- clipping ----

namespace {
int RegionKind(const CRegion& r) {
  if (r.IsEmpty()) return NULLREGION;
  return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// The clip as the caller sees it (device coordinates), whole surface when none is set.
CRegion DeviceClip(const Dc* dc) {
  // eff already holds the surface bounds and the system clip, so combining with a first region
  // starts from the visible area.
  CRegion r = dc->eff;
  r.Offset(-dc->origin.x, -dc->origin.y);
  return r;
}
RECT DeviceRect(const Dc* dc, int l, int t, int r, int b) {
  POINT a = dc->ToDevice(l, t), c = dc->ToDevice(r, b);
  return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}
}  // namespace

// Takes the region in device coordinates and copies it, so the caller keeps ownership. A null
// handle works only with RGN_COPY, where it removes the clip. The answer describes eff, the area
// left after all clips, not the region passed in.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
  DC_OR(ERROR);
  const CRegion* r = hrgn ? QRegionOf(hrgn) : nullptr;
  if (hrgn && !r) return ERROR;
  if (mode == RGN_COPY) {
    if (r) {
      dc->s.clip = *r;
      dc->s.hasClip = true;
    } else {
      dc->s.hasClip = false;
      dc->s.clip.SetEmpty();
    }
  } else {
    if (!r) return ERROR;
    // base is a copy, so an unknown mode returns with the DC's clip unchanged.
    CRegion base = dc->s.hasClip ? dc->s.clip : DeviceClip(dc);
    switch (mode) {
      case RGN_AND: base.Intersect(*r); break;
      case RGN_OR: base.Union(*r); break;
      case RGN_XOR: base.Xor(*r); break;
      case RGN_DIFF: base.Subtract(*r); break;
      default: return ERROR;
    }
    dc->s.clip = base;
    dc->s.hasClip = true;
  }
  dc->UpdateClip();
  return RegionKind(dc->eff);
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

// The rectangle comes in logical units and is mapped now; the clip is stored in device units, so a
// later change of mapping does not move it.
int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  DC_OR(ERROR);
  CRegion base = dc->s.hasClip ? dc->s.clip : DeviceClip(dc);
  base.IntersectRect(DeviceRect(dc, l, t, r, b));
  dc->s.clip = base;
  dc->s.hasClip = true;
  dc->UpdateClip();
  return RegionKind(dc->eff);
}

// With no clip set the cut is made from the visible area: on a bare 100x100 surface in MM_TEXT,
// excluding (0, 0, 100, 40) leaves the lower 60 rows.
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  DC_OR(ERROR);
  CRegion base = dc->s.hasClip ? dc->s.clip : DeviceClip(dc);
  base.SubtractRect(DeviceRect(dc, l, t, r, b));
  dc->s.clip = base;
  dc->s.hasClip = true;
  dc->UpdateClip();
  return RegionKind(dc->eff);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DC_OR(ERROR);
  // With no selected clip there is nothing to move; the system clip stays where it is.
  if (!dc->s.hasClip) return RegionKind(dc->eff);
  dc->s.clip.Offset(dc->ScaleLenX(dx) * (dx < 0 ? -1 : 1), dc->ScaleLenY(dy) * (dy < 0 ? -1 : 1));
  dc->UpdateClip();
  return RegionKind(dc->eff);
}

int GetClipBox(HDC hdc, LPRECT rc) {
  DC_OR(ERROR);
  if (!rc) return ERROR;
  // The box is in surface coordinates, so the origin comes off before mapping back to logical
  // units; the corners are sorted again because y may run upwards.
  RECT box = dc->eff.GetBox();
  POINT a = dc->ToLogical(box.left - dc->origin.x, box.top - dc->origin.y);
  POINT b = dc->ToLogical(box.right - dc->origin.x, box.bottom - dc->origin.y);
  *rc = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return RegionKind(dc->eff);
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
  DC_OR(-1);
  // Reports only the clip selected into the DC, in device coordinates, without the system clip. An
  // answer of 0 means none is set and leaves hrgn as it was.
  if (!QRegionOf(hrgn)) return -1;
  if (!dc->s.hasClip) return 0;
  QSetRgn(hrgn, dc->s.clip);
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DC_OR(FALSE);
  POINT p = dc->ToSurface(x, y);
  return dc->eff.Contains(p.x, p.y);
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
  DC_OR(FALSE);
  if (!rc) return FALSE;
  // A partial overlap is enough; both sides are in surface coordinates.
  return dc->eff.Intersects(dc->RectToSurface(*rc));
}
