// The handle registry, stock objects, pens, brushes, bitmaps and palettes.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/gdi/DrawingApi.h"

namespace gdi {
namespace {

std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::unordered_set<Object*>& Registry() {
  static auto* set = new std::unordered_set<Object*>;
  return *set;
}

}  // namespace

HGDIOBJ Register(Object* obj) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  Registry().insert(obj);
  return obj;
}

void Forget(Object* obj) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  Registry().erase(obj);
}

Object* Lookup(HGDIOBJ h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(RegistryLock());
  auto it = Registry().find(static_cast<Object*>(h));
  return it == Registry().end() ? nullptr : *it;
}

std::vector<Dc*> AllDcs() {
  std::lock_guard<std::mutex> lock(RegistryLock());
  std::vector<Dc*> dcs;
  for (Object* o : Registry())
    if (o->type == OBJ_DC || o->type == OBJ_MEMDC) dcs.push_back(static_cast<Dc*>(o));
  return dcs;
}

Dc* AsDc(HDC hdc) {
  Object* o = Lookup(hdc);
  return o && (o->type == OBJ_DC || o->type == OBJ_MEMDC) ? static_cast<Dc*>(o) : nullptr;
}

Bitmap* NewBitmap(int width, int height, int bpp) {
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
  auto* b = new Bitmap;
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->store.assign(size_t(width) * height, 0);
  b->bits = b->store.data();
  b->stride = width;
  Register(b);
  return b;
}

namespace {

Brush* MakeStockBrush(COLORREF c, UINT style = BS_SOLID) {
  auto* b = new Brush;
  b->style = style;
  b->color = c;
  b->stock = true;
  Register(b);
  return b;
}

Pen* MakeStockPen(COLORREF c, int style = PS_SOLID) {
  auto* p = new Pen;
  p->style = UINT(style);
  p->color = c;
  p->stock = true;
  Register(p);
  return p;
}

Font* MakeStockFont(const char* face, int height, int weight, int pitch) {
  auto* f = new Font;
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfCharSet = GB2312_CHARSET;
  f->lf.lfPitchAndFamily = BYTE(pitch);
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  f->stock = true;
  Register(f);
  return f;
}

struct Stock {
  Object* objects[20] = {};
  Stock() {
    objects[WHITE_BRUSH] = MakeStockBrush(RGB(255, 255, 255));
    objects[LTGRAY_BRUSH] = MakeStockBrush(RGB(192, 192, 192));
    objects[GRAY_BRUSH] = MakeStockBrush(RGB(128, 128, 128));
    objects[DKGRAY_BRUSH] = MakeStockBrush(RGB(64, 64, 64));
    objects[BLACK_BRUSH] = MakeStockBrush(RGB(0, 0, 0));
    objects[NULL_BRUSH] = MakeStockBrush(0, BS_NULL);
    objects[WHITE_PEN] = MakeStockPen(RGB(255, 255, 255));
    objects[BLACK_PEN] = MakeStockPen(RGB(0, 0, 0));
    objects[NULL_PEN] = MakeStockPen(0, PS_NULL);
    // The Chinese system's faces: 宋体 for the GUI and system fonts, 新宋体 fixed.
    const char* song = "\xCB\xCE\xCC\xE5";
    const char* newSong = "\xD0\xC2\xCB\xCE\xCC\xE5";
    objects[OEM_FIXED_FONT] = MakeStockFont(newSong, -12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    objects[ANSI_FIXED_FONT] = MakeStockFont("Courier New", -13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    objects[ANSI_VAR_FONT] = MakeStockFont("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    objects[SYSTEM_FONT] = MakeStockFont(song, -16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    objects[DEVICE_DEFAULT_FONT] = MakeStockFont(song, -16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    auto* pal = new Palette;
    pal->stock = true;
    Register(pal);
    objects[DEFAULT_PALETTE] = pal;
    objects[SYSTEM_FIXED_FONT] = MakeStockFont(newSong, -16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    objects[DEFAULT_GUI_FONT] = MakeStockFont(song, -12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    Brush* dcBrush = MakeStockBrush(RGB(255, 255, 255));
    dcBrush->dcBrush = true;
    objects[DC_BRUSH] = dcBrush;
    Pen* dcPen = MakeStockPen(0);
    dcPen->dcPen = true;
    objects[DC_PEN] = dcPen;
    // The 1x1 monochrome bitmap every new memory DC starts with.
    Bitmap* one = NewBitmap(1, 1, 1);
    one->stock = true;
    objects[9] = one;
  }
};

Stock& Stocks() {
  static Stock* s = new Stock;
  return *s;
}

}  // namespace

Bitmap* DefaultBitmap() { return static_cast<Bitmap*>(Stocks().objects[9]); }

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= 20 || index == 9) return nullptr;
  return Stocks().objects[index];
}

DWORD GetObjectType(HGDIOBJ h) {
  Object* o = Lookup(h);
  return o ? DWORD(o->type) : 0;
}

BOOL DeleteObject(HGDIOBJ h) {
  Object* o = Lookup(h);
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
  if (o->stock) return TRUE;
  if (o->type == OBJ_BITMAP && static_cast<Bitmap*>(o)->selectedInto) return FALSE;
  if (o->type != OBJ_BITMAP && o->type != OBJ_REGION) DropSelected(o);
  Forget(o);
  delete o;
  return TRUE;
}

BOOL UnrealizeObject(HGDIOBJ h) { return Lookup(h) ? TRUE : FALSE; }

// ---- pens ----

HPEN CreatePen(int style, int width, COLORREF color) {
  auto* p = new Pen;
  int kind = style & PS_STYLE_MASK;
  if (kind > PS_ALTERNATE) kind = PS_SOLID;
  p->style = UINT(kind);
  p->width = width < 1 ? 1 : width;
  // Styled pens are one pixel wide; a wider dashed pen draws solid.
  if (p->width > 1 && kind >= PS_DASH && kind <= PS_DASHDOTDOT) p->style = PS_SOLID;
  p->color = color & 0xFFFFFF;
  return HPEN(Register(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush) return nullptr;
  auto* p = new Pen;
  p->style = style;
  p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? int(width ? width : 1) : 1;
  p->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor & 0xFFFFFF;
  if (brush->lbStyle == BS_NULL) p->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE && styles)
    p->user.assign(styles, styles + styleCount);
  return HPEN(Register(p));
}

// ---- brushes ----

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new Brush;
  b->color = color & 0xFFFFFF;
  return HBRUSH(Register(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = new Brush;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color & 0xFFFFFF;
  auto pat = std::make_shared<Pattern>();
  pat->px.assign(64, 0xFFFFFF);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (hatch) {
        case HS_HORIZONTAL: on = y == 7; break;
        case HS_VERTICAL: on = x == 7; break;
        case HS_FDIAGONAL: on = x == y; break;
        case HS_BDIAGONAL: on = x + y == 7; break;
        case HS_CROSS: on = x == 7 || y == 7; break;
        case HS_DIAGCROSS: on = x == y || x + y == 7; break;
      }
      if (on) pat->px[y * 8 + x] = 0;
    }
  b->pattern = pat;
  return HBRUSH(Register(b));
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
  Bitmap* bm = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!bm) return nullptr;
  auto* b = new Brush;
  b->style = BS_PATTERN;
  auto pat = std::make_shared<Pattern>();
  // The brush keeps a copy; the bitmap may be deleted afterwards. Large bitmaps tile by
  // their top-left 8x8 as the classic display drivers did only for mono; colour tiles
  // keep their full size.
  pat->w = bm->width;
  pat->h = bm->height;
  pat->mono = bm->bpp == 1;
  pat->px.resize(size_t(pat->w) * pat->h);
  for (int y = 0; y < pat->h; ++y)
    for (int x = 0; x < pat->w; ++x) pat->px[size_t(y) * pat->w + x] = bm->Row(y)[x] & 0xFFFFFF;
  b->pattern = pat;
  return HBRUSH(Register(b));
}

HBRUSH QCreateHalftoneBrush() {
  auto* b = new Brush;
  b->style = BS_PATTERN;
  auto pat = std::make_shared<Pattern>();
  pat->px.resize(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pat->px[y * 8 + x] = ((x + y) & 1) ? 0xFFFFFF : 0;
  b->pattern = pat;
  return HBRUSH(Register(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return HBRUSH(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(HBITMAP(lb->lbHatch));
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), 0);
  }
  return nullptr;
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
  if (!packedDib) return nullptr;
  auto* bmi = static_cast<const BITMAPINFO*>(packedDib);
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int colors = h.biBitCount <= 8 ? int(h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
  const BYTE* bits = static_cast<const BYTE*>(packedDib) + h.biSize + colors * 4 +
                     (h.biCompression == BI_BITFIELDS ? 12 : 0);
  HBITMAP hbm = CreateDIBitmap(nullptr, &h, CBM_INIT, bits, bmi, usage);
  if (!hbm) return nullptr;
  HBRUSH br = CreatePatternBrush(hbm);
  if (Brush* b = As<Brush>(br, OBJ_BRUSH)) b->pattern->mono = false;
  DeleteObject(hbm);
  return br;
}

// ---- bitmaps ----

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  (void)planes;
  if (width == 0 || height == 0) return HBITMAP(DefaultBitmap());
  if (width < 0) width = -width;
  if (height < 0) height = -height;
  int depth = bpp == 1 ? 1 : 32;
  Bitmap* b = NewBitmap(width, height, depth);
  if (!b) return nullptr;
  if (bits) SetBitmapBits(HBITMAP(b), 0xFFFFFFFFu, bits);
  return HBITMAP(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  Dc* dc = AsDc(hdc);
  int bpp = dc && dc->mono ? 1 : 32;
  if (width <= 0 || height <= 0) return HBITMAP(NewBitmap(1, 1, bpp));
  return HBITMAP(NewBitmap(width, height, bpp));
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height) { return CreateCompatibleBitmap(hdc, width, height); }

namespace {

int DibStride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// Reads one pixel of a packed DIB row as 0x00RRGGBB.
uint32_t DibPixel(const BYTE* row, int x, int bpp, const RGBQUAD* colors, int nColors, const DWORD* masks) {
  auto pal = [&](int i) -> uint32_t {
    if (i >= nColors || !colors) return 0;
    return (uint32_t(colors[i].rgbRed) << 16) | (uint32_t(colors[i].rgbGreen) << 8) | colors[i].rgbBlue;
  };
  switch (bpp) {
    case 1: return pal((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return pal((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case 8: return pal(row[x]);
    case 16: {
      uint32_t v = row[x * 2] | (uint32_t(row[x * 2 + 1]) << 8);
      if (masks && masks[0] == 0xF800) {
        return (((v >> 11) & 31) * 255 / 31) << 16 | (((v >> 5) & 63) * 255 / 63) << 8 | ((v & 31) * 255 / 31);
      }
      return (((v >> 10) & 31) * 255 / 31) << 16 | (((v >> 5) & 31) * 255 / 31) << 8 | ((v & 31) * 255 / 31);
    }
    case 24: return (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + x * 4, 4);
      return v;
    }
  }
  return 0;
}

}  // namespace

namespace gdi {
// Copies packed DIB rows (any of 1/4/8/16/24/32 bpp, uncompressed) into a bitmap.
// `first` is the first scan line counted from the bottom for bottom-up DIBs.
int CopyDibIn(Bitmap* b, const BITMAPINFO* bmi, const void* bits, UINT first, UINT lines) {
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
  int srcW = h.biWidth;
  int srcH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bool topDown = h.biHeight < 0;
  int nColors = bpp <= 8 ? int(h.biClrUsed ? h.biClrUsed : (1u << bpp)) : 0;
  const RGBQUAD* colors = bmi->bmiColors;
  const DWORD* masks = h.biCompression == BI_BITFIELDS ? reinterpret_cast<const DWORD*>(bmi->bmiColors) : nullptr;
  int stride = DibStride(srcW, bpp);
  const BYTE* src = static_cast<const BYTE*>(bits);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int dibRow = int(first + i);  // row index within the DIB's storage order
    if (dibRow >= srcH) break;
    int y = topDown ? dibRow : srcH - 1 - dibRow;
    if (y < 0 || y >= b->height) continue;
    const BYTE* row = src + size_t(i) * stride;
    uint32_t* out = b->Row(y);
    for (int x = 0; x < srcW && x < b->width; ++x) {
      uint32_t p = DibPixel(row, x, bpp, colors, nColors, masks);
      if (b->bpp == 1) p = MonoOf(p & 0xFFFFFF);
      else if (bpp != 32) p &= 0xFFFFFF;
      out[x] = p;
    }
    ++done;
  }
  return done;
}
}  // namespace gdi

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  if (!bmi) return nullptr;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  int w = h.biWidth, hh = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (w <= 0 || hh <= 0 || w > 32768 || hh > 32768) return nullptr;
  if (h.biBitCount != 32) {
    std::fprintf(stderr, "gdi: CreateDIBSection supports 32-bit sections only (asked %d)\n", h.biBitCount);
    return nullptr;
  }
  auto* b = new Bitmap;
  b->width = w;
  b->height = hh;
  b->bpp = 32;
  b->dibSection = true;
  b->store.assign(size_t(w) * hh, 0);
  b->dibMemory = b->store.data();
  if (h.biHeight > 0) {  // bottom-up: row 0 of the picture is the last in memory
    b->bits = b->store.data() + size_t(hh - 1) * w;
    b->stride = -w;
  } else {
    b->bits = b->store.data();
    b->stride = w;
  }
  Register(b);
  if (bits) *bits = b->dibMemory;
  return HBITMAP(b);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage) {
  (void)usage;
  if (!header) return nullptr;
  int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  Dc* dc = AsDc(hdc);
  int bpp = dc && dc->mono ? 1 : 32;
  Bitmap* b = NewBitmap(w, h, bpp);
  if (!b) return nullptr;
  if ((init & CBM_INIT) && bits && bmi) gdi::CopyDibIn(b, bmi, bits, 0, UINT(h));
  return HBITMAP(b);
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bits || !bmi) return 0;
  return gdi::CopyDibIn(b, bmi, bits, start, lines);
}

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bmi) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (!bits) {  // fill in the header only
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(DibStride(b->width, b->bpp) * b->height);
    return b->height;
  }
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 24 && bpp != 32) return 0;
  int w = h.biWidth;
  int hh = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bool topDown = h.biHeight < 0;
  int stride = DibStride(w, bpp);
  if (bpp == 1) {
    bmi->bmiColors[0] = {0, 0, 0, 0};
    (&bmi->bmiColors[0])[1] = {255, 255, 255, 0};
  }
  BYTE* out = static_cast<BYTE*>(bits);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int dibRow = int(start + i);
    if (dibRow >= hh) break;
    int y = topDown ? dibRow : hh - 1 - dibRow;
    BYTE* row = out + size_t(i) * stride;
    std::memset(row, 0, size_t(stride));
    for (int x = 0; x < w; ++x) {
      uint32_t p = (y < b->height && x < b->width) ? b->Row(y)[x] : 0;
      if (bpp == 32) std::memcpy(row + x * 4, &p, 4);
      else if (bpp == 24) {
        row[x * 3] = BYTE(p);
        row[x * 3 + 1] = BYTE(p >> 8);
        row[x * 3 + 2] = BYTE(p >> 16);
      } else if (IsLight(p & 0xFFFFFF)) {
        row[x >> 3] |= BYTE(0x80 >> (x & 7));
      }
    }
    ++done;
  }
  return done;
}

LONG GetBitmapBits(HBITMAP hbm, LONG size, LPVOID bits) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b) return 0;
  // Device-dependent layout: 1-bpp rows padded to 16 bits, 32-bpp rows of pixels.
  int rowBytes = b->bpp == 1 ? ((b->width + 15) / 16) * 2 : b->width * 4;
  LONG total = rowBytes * b->height;
  if (!bits) return total;
  BYTE* out = static_cast<BYTE*>(bits);
  LONG n = 0;
  for (int y = 0; y < b->height && n + rowBytes <= size; ++y, n += rowBytes) {
    BYTE* row = out + n;
    if (b->bpp == 1) {
      std::memset(row, 0, size_t(rowBytes));
      for (int x = 0; x < b->width; ++x)
        if (b->Row(y)[x] & 0xFFFFFF) row[x >> 3] |= BYTE(0x80 >> (x & 7));
    } else {
      std::memcpy(row, b->Row(y), size_t(rowBytes));
    }
  }
  return n;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD size, const void* bits) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bits) return 0;
  int rowBytes = b->bpp == 1 ? ((b->width + 15) / 16) * 2 : b->width * 4;
  const BYTE* in = static_cast<const BYTE*>(bits);
  DWORD n = 0;
  for (int y = 0; y < b->height && n + DWORD(rowBytes) <= size; ++y, n += rowBytes) {
    const BYTE* row = in + n;
    if (b->bpp == 1) {
      for (int x = 0; x < b->width; ++x) b->Row(y)[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
    } else {
      std::memcpy(b->Row(y), row, size_t(rowBytes));
    }
  }
  return LONG(n);
}

BOOL GetBitmapDimensionEx(HBITMAP hbm, LPSIZE size) {
  if (!As<Bitmap>(hbm, OBJ_BITMAP) || !size) return FALSE;
  *size = {0, 0};
  return TRUE;
}

// ---- GetObject ----

int GetObject(HGDIOBJ h, int size, LPVOID out) {
  Object* o = Lookup(h);
  if (!o) return 0;
  switch (o->type) {
    case OBJ_PEN: {
      auto* p = static_cast<Pen*>(o);
      if ((p->style & PS_TYPE_MASK) == PS_GEOMETRIC || !p->user.empty() || p->Kind() == PS_ALTERNATE) {
        if (!out) return int(sizeof(EXTLOGPEN));
        if (size < int(sizeof(EXTLOGPEN))) return 0;
        EXTLOGPEN e{};
        e.elpPenStyle = p->style;
        e.elpWidth = DWORD(p->width);
        e.elpBrushStyle = BS_SOLID;
        e.elpColor = p->color;
        std::memcpy(out, &e, sizeof e);
        return int(sizeof e);
      }
      if (!out) return int(sizeof(LOGPEN));
      if (size < int(sizeof(LOGPEN))) return 0;
      LOGPEN lp{p->style, {p->width, 0}, p->color};
      std::memcpy(out, &lp, sizeof lp);
      return int(sizeof lp);
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<Brush*>(o);
      if (!out) return int(sizeof(LOGBRUSH));
      if (size < int(sizeof(LOGBRUSH))) return 0;
      LOGBRUSH lb{b->style, b->color, ULONG_PTR(b->hatch)};
      std::memcpy(out, &lb, sizeof lb);
      return int(sizeof lb);
    }
    case OBJ_FONT: {
      auto* f = static_cast<Font*>(o);
      if (!out) return int(sizeof(LOGFONTA));
      int n = size < int(sizeof(LOGFONTA)) ? size : int(sizeof(LOGFONTA));
      std::memcpy(out, &f->lf, size_t(n));
      return n;
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o);
      BITMAP bm{};
      bm.bmWidth = b->width;
      bm.bmHeight = b->height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = WORD(b->bpp);
      bm.bmWidthBytes = b->bpp == 1 ? ((b->width + 15) / 16) * 2 : b->width * 4;
      bm.bmBits = b->dibMemory;
      if (b->dibSection && size >= int(sizeof(DIBSECTION))) {
        if (!out) return int(sizeof(DIBSECTION));
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->width;
        ds.dsBmih.biHeight = b->stride < 0 ? b->height : -b->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = 32;
        ds.dsBmih.biSizeImage = DWORD(b->width * 4 * b->height);
        std::memcpy(out, &ds, sizeof ds);
        return int(sizeof ds);
      }
      if (!out) return int(sizeof(BITMAP));
      if (size < int(sizeof(BITMAP))) return 0;
      std::memcpy(out, &bm, sizeof bm);
      return int(sizeof bm);
    }
    case OBJ_PAL: {
      if (out && size >= 2) *static_cast<WORD*>(out) = WORD(static_cast<Palette*>(o)->entries.size());
      return 2;
    }
  }
  return 0;
}

// ---- palettes: accepted and ignored, colour is 32-bit ----

HPALETTE CreatePalette(const LOGPALETTE* pal) {
  if (!pal) return nullptr;
  auto* p = new Palette;
  p->entries.assign(pal->palPalEntry, pal->palPalEntry + pal->palNumEntries);
  return HPALETTE(Register(p));
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries) {
  auto* p = As<Palette>(pal, OBJ_PAL);
  if (!p) return 0;
  if (!entries) return UINT(p->entries.size());
  if (start >= p->entries.size()) return 0;
  count = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy_n(p->entries.begin() + start, count, entries);
  return count;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto* p = As<Palette>(pal, OBJ_PAL);
  if (!p || !entries || start >= p->entries.size()) return 0;
  count = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy_n(entries, count, p->entries.begin() + start);
  return count;
}

BOOL ResizePalette(HPALETTE pal, UINT count) {
  auto* p = As<Palette>(pal, OBJ_PAL);
  if (!p) return FALSE;
  p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color) {
  auto* p = As<Palette>(pal, OBJ_PAL);
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  long bestDist = -1;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    long dr = long(e.peRed) - GetRValue(color), dg = long(e.peGreen) - GetGValue(color),
         db = long(e.peBlue) - GetBValue(color);
    long dist = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || dist < bestDist) {
      best = i;
      bestDist = dist;
    }
  }
  return best;
}
HPALETTE CreateHalftonePalette(HDC) { return HPALETTE(Register(new Palette)); }
UINT RealizePalette(HDC) { return 0; }
