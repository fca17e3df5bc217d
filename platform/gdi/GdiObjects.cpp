// The handle registry, stock objects, pens, brushes, bitmaps and palettes.
#include "platform/gdi/GdiObjects.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/gdi/BitmapToCover.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/SurfaceSource.h"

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
// The device contexts among them, apart: every deleted pen, brush or font is looked for in
// each DC, and the registry holds thousands of pictures and fonts beside a few dozen DCs.
std::unordered_set<Dc*>& DcRegistry() {
  static auto* set = new std::unordered_set<Dc*>;
  return *set;
}
bool IsDc(const Object* obj) { return obj->type == OBJ_DC || obj->type == OBJ_MEMDC; }

// Every handle a drawing call takes is looked up, a few dozen times for one cell of a grid:
// each thread keeps the handles it found lately, good until any object goes (an address
// may then be given to another object).
std::atomic<uint64_t> g_forgotten{0};
struct FoundHandle {
  HGDIOBJ handle = nullptr;
  Object* object = nullptr;
  uint64_t forgotten = 0;
};
FoundHandle& FoundSlot(HGDIOBJ h) {
  thread_local FoundHandle slots[64];
  return slots[(reinterpret_cast<uintptr_t>(h) >> 4) & 63];
}

}  // namespace

HGDIOBJ Register(Object* obj) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  Registry().insert(obj);
  if (IsDc(obj)) DcRegistry().insert(static_cast<Dc*>(obj));
  return obj;
}

void Forget(Object* obj) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  Registry().erase(obj);
  if (IsDc(obj)) DcRegistry().erase(static_cast<Dc*>(obj));
  g_forgotten.fetch_add(1, std::memory_order_release);
}

Object* Lookup(HGDIOBJ h) {
  if (!h) return nullptr;
  FoundHandle& slot = FoundSlot(h);
  const uint64_t forgotten = g_forgotten.load(std::memory_order_acquire);
  if (slot.handle == h && slot.forgotten == forgotten) return slot.object;
  std::lock_guard<std::mutex> lock(RegistryLock());
  auto it = Registry().find(static_cast<Object*>(h));
  if (it == Registry().end()) return nullptr;
  // The count read before the lock: an object forgotten meanwhile leaves the slot stale.
  slot = {h, *it, forgotten};
  return *it;
}

DcStatesLock::DcStatesLock() { RegistryLock().lock(); }
DcStatesLock::~DcStatesLock() { RegistryLock().unlock(); }

void ForEachDc(void (*visit)(Dc*, void* context), void* context) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  for (Dc* dc : DcRegistry()) visit(dc, context);
}

namespace {
Dc* DcOf(HDC hdc) {
  Object* o = Lookup(hdc);
  return o && (o->type == OBJ_DC || o->type == OBJ_MEMDC) ? static_cast<Dc*>(o) : nullptr;
}
}  // namespace

Dc* AsDc(HDC hdc) {
  Dc* dc = DcOf(hdc);
  if (dc && dc->s.bitmap) PullDib(dc->s.bitmap);
  return dc;
}

DcDraw::DcDraw(HDC hdc)
    : dc(AsDc(hdc)),
      m_hdc(hdc),
      m_mirrored(dc && dc->s.bitmap && dc->s.bitmap->mirror),
      m_source(dc ? dc->source : nullptr) {
  if (m_source) m_source->Lock();
}

DcDraw::~DcDraw() {
  if (m_mirrored) {
    // The call may have deleted the DC or changed its bitmap: look again.
    Dc* now = DcOf(m_hdc);
    if (now && now->s.bitmap) PushDib(now->s.bitmap);
  }
  if (m_source) m_source->Unlock();
}

void PullDib(Bitmap* b) {
  if (!b || !b->mirror) return;
  DibMirror& m = *b->mirror;
  const DibFormat& f = m.format;
  size_t stride = size_t(f.Stride());
  for (int y = 0; y < b->height; ++y) {
    size_t off = f.RowOffset(y);
    if (std::memcmp(m.bytes.data() + off, m.seen.data() + off, stride) == 0) continue;
    uint32_t* out = b->Row(y);
    for (int x = 0; x < b->width; ++x) out[x] = f.Get(m.bytes.data() + off, x);
    std::memcpy(m.seen.data() + off, m.bytes.data() + off, stride);
    std::memcpy(m.pixels.data() + size_t(y) * b->width, out, size_t(b->width) * 4);
  }
}

void PushDib(Bitmap* b) {
  if (!b || !b->mirror) return;
  DibMirror& m = *b->mirror;
  const DibFormat& f = m.format;
  size_t stride = size_t(f.Stride()), rowPixels = size_t(b->width);
  for (int y = 0; y < b->height; ++y) {
    uint32_t* px = b->Row(y);
    uint32_t* was = m.pixels.data() + size_t(y) * rowPixels;
    if (std::memcmp(px, was, rowPixels * 4) == 0) continue;
    size_t off = f.RowOffset(y);
    BYTE* row = m.bytes.data() + off;
    for (size_t x = 0; x < rowPixels; ++x) {
      if (px[x] == was[x]) continue;
      f.Put(row, int(x), px[x] & 0xFFFFFF);
      px[x] = was[x] = f.Get(row, int(x));  // what the layout could hold of it
    }
    std::memcpy(m.seen.data() + off, row, stride);
  }
}

namespace {

// The pixel store of the last large bitmap freed. Screen-sized bitmaps are made and freed in
// turn (a capture, a page's picture, a print preview); memory the allocator hands out afresh
// for each costs a page fault a page, many times the time of filling it, so one store is
// kept and taken again by a bitmap of about its size.
struct SparePixels {
  std::mutex mutex;
  PixelStore store;
};
constexpr size_t kSparePixelsFrom = size_t(1) << 18;  // 1 MiB of pixels

SparePixels& Spare() {
  static SparePixels* spare = new SparePixels;  // used by bitmaps freed during exit too
  return *spare;
}

void TakeSparePixels(PixelStore& store, size_t pixels) {
  if (pixels < kSparePixelsFrom) return;
  SparePixels& spare = Spare();
  std::lock_guard<std::mutex> lock(spare.mutex);
  const size_t have = spare.store.capacity();
  if (have >= pixels && have - pixels <= pixels / 2) store.swap(spare.store);
}

}  // namespace

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Maps `bytes` of fresh zero pages. A store of at least one huge page starts at a huge-page
// boundary and asks for huge pages: the first touch of each small page of a screen-sized
// picture costs more than painting it (most on virtual machines, where each fault is taken
// twice), and a huge page comes at one fault per 2 MiB. The tail past the last whole huge
// page keeps small pages, so the store takes no more memory than it is long.
void* MapPixels(size_t bytes) {
  if (bytes < kHugePage) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t length = (bytes + page - 1) / page * page;
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
  // The slack before and after the aligned store goes back at once.
  if (aligned > begin) munmap(raw, aligned - begin);
  const uintptr_t end = begin + length + kHugePage;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  // Without huge pages (switched off, or an older kernel) the store is an ordinary mapping.
  madvise(reinterpret_cast<void*>(aligned), length / kHugePage * kHugePage, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

uint32_t* PixelAllocator::allocate(size_t n) {
  if (n > SIZE_MAX / sizeof(uint32_t) - kHugePage) throw std::bad_alloc();
  if (n >= kMappedFrom) {
    void* p = MapPixels(n * sizeof(uint32_t));
    if (!p) throw std::bad_alloc();
    return static_cast<uint32_t*>(p);
  }
  if (void* p = std::malloc(n * sizeof(uint32_t))) return static_cast<uint32_t*>(p);
  throw std::bad_alloc();
}

void PixelAllocator::deallocate(uint32_t* p, size_t n) noexcept {
  if (n >= kMappedFrom)
    munmap(p, n * sizeof(uint32_t));  // the kernel rounds the length up to whole pages
  else
    std::free(p);
}

void ClearPixels(PixelStore& store, size_t pixels) {
  // A fresh large store is mapped zero pages already, which a fill would only fault in for
  // nothing: its pages come as they are drawn on.
  if (store.capacity() == 0 && pixels >= PixelAllocator::kMappedFrom)
    store.resize(pixels);
  else
    store.assign(pixels, 0);
}

Bitmap::~Bitmap() {
  if (store.capacity() < kSparePixelsFrom) return;
  SparePixels& spare = Spare();
  std::lock_guard<std::mutex> lock(spare.mutex);
  spare.store.swap(store);  // the latest freed is the likeliest size of the next
}

Bitmap* NewBitmap(int width, int height, int bpp, bool clear) {
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
  auto* b = new Bitmap;
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  const size_t pixels = size_t(width) * height;
  TakeSparePixels(b->store, pixels);
  // A store taken over keeps the picture of its last bitmap unless it is cleared.
  if (clear)
    ClearPixels(b->store, pixels);
  else
    b->store.resize(pixels);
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
        // The lines of the straight hatches lie on row 3 and column 4 of the 8x8 cell.
        case HS_HORIZONTAL: on = y == 3; break;
        case HS_VERTICAL: on = x == 4; break;
        case HS_FDIAGONAL: on = x == y; break;
        case HS_BDIAGONAL: on = x + y == 7; break;
        case HS_CROSS: on = x == 4 || y == 3; break;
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

namespace {
// A bitmap of the DC's kind (one bit for a monochrome DC); cleared unless the caller covers it.
HBITMAP CompatibleBitmap(HDC hdc, int width, int height, bool clear) {
  Dc* dc = AsDc(hdc);
  int bpp = dc && dc->mono ? 1 : 32;
  if (width <= 0 || height <= 0) return HBITMAP(NewBitmap(1, 1, bpp));
  return HBITMAP(NewBitmap(width, height, bpp, clear));
}
}  // namespace

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) { return CompatibleBitmap(hdc, width, height, true); }

HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height) { return CreateCompatibleBitmap(hdc, width, height); }

HBITMAP QCreateBitmapToCover(HDC hdc, int width, int height) { return CompatibleBitmap(hdc, width, height, false); }


namespace gdi {
// Copies packed DIB rows (any of 1/4/8/16/24/32 bpp, uncompressed) into a bitmap.
// `first` is the first scan line counted from the bottom for bottom-up DIBs.
int CopyDibIn(Bitmap* b, const BITMAPINFO* bmi, const void* bits, UINT first, UINT lines) {
  DibFormat f;
  std::string error;
  if (!DibFormat::Parse(bmi, f, error)) {
    std::fprintf(stderr, "gdi: device-independent bits not taken: %s\n", error.c_str());
    return 0;
  }
  size_t stride = size_t(f.Stride());
  const BYTE* src = static_cast<const BYTE*>(bits);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int dibRow = int(first + i);  // row index within the DIB's storage order
    if (dibRow >= f.height) break;
    int y = f.topDown ? dibRow : f.height - 1 - dibRow;
    if (y < 0 || y >= b->height) continue;
    const BYTE* row = src + size_t(i) * stride;
    uint32_t* out = b->Row(y);
    for (int x = 0; x < f.width && x < b->width; ++x) {
      uint32_t p = f.Get(row, x);
      out[x] = b->bpp == 1 ? MonoOf(p & 0xFFFFFF) : p;
    }
    ++done;
  }
  PushDib(b);
  return done;
}
}  // namespace gdi

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  if (!bmi) return nullptr;
  DibFormat f;
  std::string error;
  if (!DibFormat::Parse(bmi, f, error)) {
    std::fprintf(stderr, "gdi: CreateDIBSection: %s\n", error.c_str());
    return nullptr;
  }
  int w = f.width, hh = f.height;
  auto* b = new Bitmap;
  b->width = w;
  b->height = hh;
  b->bpp = 32;
  b->dibSection = true;
  ClearPixels(b->store, size_t(w) * hh);
  if (f.Direct()) {
    // The caller's bits are the pixels drawn on.
    b->bitfields = f.compression == BI_BITFIELDS;
    b->dibMemory = b->store.data();
    if (!f.topDown) {  // bottom-up: row 0 of the picture is the last in memory
      b->bits = b->store.data() + size_t(hh - 1) * w;
      b->stride = -w;
    } else {
      b->bits = b->store.data();
      b->stride = w;
    }
  } else {
    b->bits = b->store.data();
    b->stride = w;
    b->mirror = std::make_unique<DibMirror>();
    b->mirror->format = std::move(f);
    b->mirror->bytes.assign(b->mirror->format.Size(), 0);
    b->mirror->seen.assign(b->mirror->bytes.size(), 0xFF);  // differs: the first pull takes every row
    b->mirror->pixels.assign(b->store.size(), 0);
    b->dibMemory = b->mirror->bytes.data();
    PullDib(b);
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

namespace {
// Where the colour table of a BITMAPINFO starts.
RGBQUAD* ColorTable(BITMAPINFO* bmi) {
  DWORD size = bmi->bmiHeader.biSize;
  if (size < sizeof(BITMAPINFOHEADER) || size > 124) size = sizeof(BITMAPINFOHEADER);
  return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(bmi) + size);
}
}  // namespace

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bmi) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  const DibFormat* own = b->mirror ? &b->mirror->format : nullptr;
  if (!bits && h.biBitCount == 0) {  // the bitmap's own format, header only
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->Depth());
    h.biCompression = own ? own->compression : BI_RGB;
    h.biSizeImage = DWORD(((b->width * b->Depth() + 31) / 32) * 4 * b->height);
    h.biClrUsed = 0;
    return b->height;
  }
  int bpp = h.biBitCount;
  // The colour table for up to 8 bits: the section's own at its own depth, else a default.
  std::vector<uint32_t> table;
  if (bpp <= 8) table = own && own->bpp == bpp ? own->colors : DibFormat::DefaultColors(bpp);
  auto writeTable = [&] {
    RGBQUAD* out = ColorTable(bmi);
    for (int i = 0; i < (1 << bpp); ++i) {
      uint32_t c = size_t(i) < table.size() ? table[size_t(i)] : 0;
      out[i] = {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
    }
  };
  if (!bits) {  // colour table and image size of the asked format
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
    if (bpp <= 8) writeTable();
    if (h.biWidth == 0 || h.biHeight == 0) h.biWidth = b->width, h.biHeight = b->height;
    int hh = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    h.biSizeImage = DWORD(((h.biWidth * bpp + 31) / 32) * 4 * hh);
    return b->height;
  }
  DibFormat f;
  std::string error;
  if (!DibFormat::Parse(bmi, f, error)) {
    std::fprintf(stderr, "gdi: GetDIBits: %s\n", error.c_str());
    return 0;
  }
  if (bpp <= 8) {
    f.colors = table;
    writeTable();
  }
  // Bits of the section's own layout are copied as they are, indexes included.
  bool raw = own && own->SameLayout(f) && f.width == b->width;
  size_t stride = size_t(f.Stride());
  BYTE* out = static_cast<BYTE*>(bits);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int dibRow = int(start + i);
    if (dibRow >= f.height) break;
    int y = f.topDown ? dibRow : f.height - 1 - dibRow;
    BYTE* row = out + size_t(i) * stride;
    if (raw && y < b->height) {
      std::memcpy(row, b->mirror->bytes.data() + own->RowOffset(y), stride);
    } else if (y < b->height && f.width <= b->width && f.compression == BI_RGB && (f.bpp == 24 || f.Direct())) {
      // The layouts of pictures saved and put on the clipboard, a row at a time: the same
      // bytes as a pixel at a time, in a pass a screen-sized picture can afford.
      const uint32_t* px = b->Row(y);
      if (f.bpp == 32) {
        std::memcpy(row, px, size_t(f.width) * 4);
      } else {
        BYTE* o = row;
        for (int x = 0; x < f.width; ++x, o += 3) {
          const uint32_t p = px[x];
          o[0] = BYTE(p), o[1] = BYTE(p >> 8), o[2] = BYTE(p >> 16);
        }
        std::memset(o, 0, stride - size_t(f.width) * 3);
      }
    } else {
      std::memset(row, 0, stride);
      for (int x = 0; x < f.width; ++x) f.Put(row, x, (y < b->height && x < b->width) ? b->Row(y)[x] : 0);
    }
    ++done;
  }
  return done;
}

LONG GetBitmapBits(HBITMAP hbm, LONG size, LPVOID bits) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b) return 0;
  // Device-dependent layout: 1-bpp rows padded to 16 bits, 32-bpp rows of pixels; a
  // section of another depth gives its own rows, top row first.
  int rowBytes = b->WidthBytes();
  LONG total = rowBytes * b->height;
  if (!bits) return total;
  BYTE* out = static_cast<BYTE*>(bits);
  LONG n = 0;
  for (int y = 0; y < b->height && n + rowBytes <= size; ++y, n += rowBytes) {
    BYTE* row = out + n;
    if (b->mirror) {
      std::memcpy(row, b->mirror->bytes.data() + b->mirror->format.RowOffset(y), size_t(rowBytes));
    } else if (b->bpp == 1) {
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
  int rowBytes = b->WidthBytes();
  const BYTE* in = static_cast<const BYTE*>(bits);
  DWORD n = 0;
  for (int y = 0; y < b->height && n + DWORD(rowBytes) <= size; ++y, n += rowBytes) {
    const BYTE* row = in + n;
    if (b->mirror) {
      std::memcpy(b->mirror->bytes.data() + b->mirror->format.RowOffset(y), row, size_t(rowBytes));
    } else if (b->bpp == 1) {
      for (int x = 0; x < b->width; ++x) b->Row(y)[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
    } else {
      std::memcpy(b->Row(y), row, size_t(rowBytes));
    }
  }
  PullDib(b);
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
      bm.bmBitsPixel = WORD(b->Depth());
      bm.bmWidthBytes = b->WidthBytes();
      bm.bmBits = b->dibMemory;
      if (b->dibSection && size >= int(sizeof(DIBSECTION))) {
        if (!out) return int(sizeof(DIBSECTION));
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->width;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = WORD(b->Depth());
        if (const DibFormat* f = b->mirror ? &b->mirror->format : nullptr) {
          ds.dsBmih.biHeight = f->topDown ? -b->height : b->height;
          ds.dsBmih.biCompression = f->compression;
          ds.dsBmih.biSizeImage = DWORD(f->Size());
          ds.dsBmih.biClrUsed = DWORD(f->colors.size());
          if (f->bpp == 16 || f->bpp == 32) std::memcpy(ds.dsBitfields, f->masks, sizeof ds.dsBitfields);
        } else {
          ds.dsBmih.biHeight = b->stride < 0 ? b->height : -b->height;
          ds.dsBmih.biSizeImage = DWORD(b->width * 4 * b->height);
          if (b->bitfields) {
            ds.dsBmih.biCompression = BI_BITFIELDS;
            ds.dsBitfields[0] = 0xFF0000u, ds.dsBitfields[1] = 0xFF00u, ds.dsBitfields[2] = 0xFFu;
          }
        }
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
