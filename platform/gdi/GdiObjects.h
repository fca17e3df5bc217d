// Inside of the drawing layer: the objects behind GDI handles and the device context.
// Not part of the layer's interface; included by the gdi sources only.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/gdi/DibFormat.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"

class QSurfaceSource;

namespace gdi {

// COLORREF is 0x00BBGGRR, surface pixels are 0x00RRGGBB.
inline uint32_t Pix(COLORREF c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }
inline COLORREF Ref(uint32_t p) { return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu); }
inline bool IsLight(uint32_t p) {
  return ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11 >= 128 * 100;
}
inline uint32_t MonoOf(uint32_t p) { return IsLight(p) ? 0xFFFFFFu : 0u; }

struct Object {
  explicit Object(int t) : type(t) {}
  virtual ~Object() = default;
  int type;
  bool stock = false;
};

struct Pen : Object {
  Pen() : Object(OBJ_PEN) {}
  UINT style = PS_SOLID;  // full style including end-cap, join and type bits
  int width = 1;
  COLORREF color = 0;
  bool dcPen = false;  // DC_PEN: colour comes from the DC
  std::vector<DWORD> user;
  int Kind() const { return int(style & PS_STYLE_MASK); }
};

// An image tile for pattern brushes; mono tiles hold 0 or 0xFFFFFF.
struct Pattern {
  int w = 8, h = 8;
  bool mono = true;
  std::vector<uint32_t> px;
};

struct Brush : Object {
  Brush() : Object(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  bool dcBrush = false;  // DC_BRUSH: colour comes from the DC
  std::shared_ptr<Pattern> pattern;
};

struct Dc;
struct PrintJob;  // the page image and PDF of a printer DC (PrintDC.cpp)

// The caller-visible bits of a DIB section in any layout but 32-bit RGB. Drawing works on
// the bitmap's 32-bit pixels; the bytes are taken in before a call reads the pixels and
// written back when a call has drawn, so between calls both show the same picture.
struct DibMirror {
  DibFormat format;
  std::vector<BYTE> bytes;       // what the caller reads and writes
  std::vector<BYTE> seen;        // the bytes as last exchanged with the pixels
  std::vector<uint32_t> pixels;  // the pixels as last exchanged with the bytes
};

// The pixel store's allocator. A large store is mapped afresh from the system: its pages
// are zero and untouched until drawn on, so a new bitmap needs no clearing pass of its own
// and costs memory only where it is painted. Elements are left as the memory holds them
// (resize writes nothing); callers that need a value assign it.
struct PixelAllocator {
  using value_type = uint32_t;
  static constexpr size_t kMappedFrom = size_t(1) << 15;  // pixels: 128 KiB
  template <class U>
  struct rebind {
    static_assert(std::is_same_v<U, uint32_t>, "pixels only");
    using other = PixelAllocator;
  };
  uint32_t* allocate(size_t n);
  void deallocate(uint32_t* p, size_t n) noexcept;
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  bool operator==(const PixelAllocator&) const { return true; }
};
using PixelStore = std::vector<uint32_t, PixelAllocator>;
// Sizes the store to `pixels` zeros.
void ClearPixels(PixelStore& store, size_t pixels);

struct Bitmap : Object {
  Bitmap() : Object(OBJ_BITMAP) {}
  ~Bitmap() override;  // a large pixel store is kept for the next bitmap of about its size
  int width = 0, height = 0;
  int bpp = 32;  // 1 (a monochrome bitmap) or 32; pixels are always held as 32-bit
  uint32_t* bits = nullptr;  // row 0 is the top row
  int stride = 0;            // negative for bottom-up DIB sections
  PixelStore store;
  bool dibSection = false;
  bool bitfields = false;     // a 32-bit section made with BI_BITFIELDS (GetObject tells the masks)
  void* dibMemory = nullptr;  // the caller-visible bits of a DIB section
  std::unique_ptr<DibMirror> mirror;  // DIB sections that are not 32-bit RGB
  Dc* selectedInto = nullptr;
  int Depth() const { return mirror ? mirror->format.bpp : bpp; }  // as the caller sees it
  // Bytes of a row as GetBitmapBits and GetObject give them: a section of another depth
  // in its own layout, else 1-bpp rows padded to 16 bits or rows of 32-bit pixels.
  int WidthBytes() const { return mirror ? mirror->format.Stride() : bpp == 1 ? ((width + 15) / 16) * 2 : width * 4; }
  QSurface Surface() const { return {bits, width, height, stride}; }
  uint32_t* Row(int y) const { return bits + ptrdiff_t(y) * stride; }
};

struct Rgn : Object {
  Rgn() : Object(OBJ_REGION) {}
  CRegion r;
};

struct Palette : Object {
  Palette() : Object(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;  // kept for callers that read them back; drawing is 32-bit
};

struct FontFace;  // resolved glyph source, see TextEngine.h

struct Font : Object {
  Font() : Object(OBJ_FONT) {}
  LOGFONTA lf{};
  std::shared_ptr<FontFace> face;  // resolved on first use
  int faceHeight = 0;              // the pixel height face was resolved for
  int faceWidth = 0;               // and the pixel width
};

struct DcState {
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  Palette* palette = nullptr;
  Bitmap* bitmap = nullptr;  // memory DCs only
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFill = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int arcDir = AD_COUNTERCLOCKWISE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int charExtra = 0;
  int mapMode = MM_TEXT;
  POINT vpOrg{0, 0}, winOrg{0, 0};
  SIZE vpExt{1, 1}, winExt{1, 1};
  POINT brushOrg{0, 0};
  POINT cur{0, 0};
  bool hasClip = false;
  CRegion clip;  // device coordinates
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
};

struct Dc : Object {
  Dc(bool memory) : Object(memory ? OBJ_MEMDC : OBJ_DC) {}
  bool Memory() const { return type == OBJ_MEMDC; }
  QSurface surf;          // where pixels go (the selected bitmap for memory DCs)
  POINT origin{0, 0};     // device (0,0) on the surface
  CRegion sysClip;        // surface coordinates (window DCs)
  bool hasSysClip = false;
  HWND hwnd = nullptr;
  bool mono = false;      // a memory DC with a 1-bpp bitmap selected
  DcState s;
  std::vector<DcState> saved;
  CRegion eff;            // effective clip in surface coordinates
  PrintJob* printer = nullptr;  // printer DCs only
  bool paperInk = false;  // shows a printed page: its pens take the ink they print in
  QSurfaceSource* source = nullptr;  // a surface whose pixels are made on demand (the screen)

  void UpdateClip();
  // Logical -> device and device -> logical.
  POINT ToDevice(int x, int y) const;
  POINT ToLogical(int x, int y) const;
  // Logical -> surface.
  POINT ToSurface(int x, int y) const {
    POINT p = ToDevice(x, y);
    return {p.x + origin.x, p.y + origin.y};
  }
  RECT RectToSurface(const RECT& rc) const;  // normalised
  int ScaleLenX(int v) const;
  int ScaleLenY(int v) const;
  // Device -> logical lengths: what a measure of text hands back to a caller that places in
  // logical units.
  int LogicalLenX(int v) const;
  int LogicalLenY(int v) const;
  bool Scaled() const {
    return s.mapMode != MM_TEXT && (s.vpExt.cx != s.winExt.cx || s.vpExt.cy != s.winExt.cy);
  }
  uint32_t Color(COLORREF c) const {  // as stored in this DC's surface
    uint32_t p = Pix(c & 0xFFFFFF);
    return mono ? MonoOf(p) : p;
  }
  uint32_t* PixelAt(int sx, int sy) const { return surf.bits + ptrdiff_t(sy) * surf.stride + sx; }
  // Called before the pixels of `box` (surface coordinates) are read or written: a surface
  // made on demand makes them then (SurfaceSource.h).
  void Prepare(const RECT& box) const {
    if (source) PrepareFromSource(box);
  }
  void PrepareFromSource(RECT box) const;
};

// Handle registry: every live object is known, so a stale or foreign handle is refused
// instead of being dereferenced.
HGDIOBJ Register(Object* obj);
void Forget(Object* obj);
Object* Lookup(HGDIOBJ h);
// Printer DCs: their device capabilities and the end of their job when they are deleted.
int PrinterDeviceCaps(const Dc* dc, int index);
void DestroyPrintJob(Dc* dc);
// A printer DC when driver or device names a printer, else null (CreateDC makes a display DC).
HDC CreatePrinterDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);

// A mirrored DIB section: PullDib takes in what the caller changed in its bytes, PushDib
// writes drawn pixels back to them (as the layout holds them, nearest colour of a table).
void PullDib(Bitmap* b);
void PushDib(Bitmap* b);

// Bitmaps are looked up with their caller-visible bits taken in.
template <class T>
T* As(HGDIOBJ h, int type) {
  Object* o = Lookup(h);
  if (!o || o->type != type) return nullptr;
  if constexpr (std::is_same_v<T, Bitmap>) PullDib(static_cast<Bitmap*>(o));
  return static_cast<T*>(o);
}
// The DC of a handle, with the bits of a mirrored DIB section selected into it taken in.
Dc* AsDc(HDC hdc);
// Opens a function on a DC handle: `dc` is the context, or the function returns `ret`.
#define GDI_DC_OR(ret) \
  gdi::Dc* dc = gdi::AsDc(hdc); \
  if (!dc) return ret

// Opens a call that draws on a DC: when it returns, a mirrored DIB section selected into
// the DC gets the drawn pixels written back to its bits. A DC over a surface made on demand
// holds the surface's lock meanwhile.
class DcDraw {
 public:
  explicit DcDraw(HDC hdc);
  ~DcDraw();
  DcDraw(const DcDraw&) = delete;
  DcDraw& operator=(const DcDraw&) = delete;
  Dc* const dc;

 private:
  HDC m_hdc;
  bool m_mirrored;
  QSurfaceSource* m_source;
};
#define GDI_DRAW(var, hdcExpr) \
  gdi::DcDraw var##Draw_(hdcExpr); \
  gdi::Dc* var = var##Draw_.dc
#define GDI_DRAW_OR(ret) \
  GDI_DRAW(dc, hdc); \
  if (!dc) return ret
// Calls `visit` for every live DC while holding the handle registry's lock, so that no other
// thread deletes one of them meanwhile. `visit` must not register, forget or look up objects.
void ForEachDc(void (*visit)(Dc*, void* context), void* context);
// Held while a DC's saved states change, so that a walk of ForEachDc on another thread never
// sees the list half changed. Holds the registry's lock: look nothing up meanwhile.
class DcStatesLock {
 public:
  DcStatesLock();
  ~DcStatesLock();
  DcStatesLock(const DcStatesLock&) = delete;
  DcStatesLock& operator=(const DcStatesLock&) = delete;
};
// Replaces references to an object about to be deleted by the stock defaults, so a DC
// never draws with freed memory when a caller deletes a selected pen, brush or font.
void DropSelected(Object* gone);
// Registered; zero-filled, or with `clear` false holding whatever its store held before
// (for a caller that covers every pixel next). A large bitmap with nothing to reuse gets
// untouched zero pages, so clearing it costs nothing up front.
Bitmap* NewBitmap(int width, int height, int bpp, bool clear = true);
Bitmap* DefaultBitmap();  // the stock 1x1 mono bitmap of new memory DCs
int CopyDibIn(Bitmap* b, const BITMAPINFO* bmi, const void* bits, UINT first, UINT lines);

// ---- painting primitives (surface coordinates, clipped to the DC's effective clip) ----

// What a fill puts down: a solid colour or a tile; mono tiles map 0 -> fg and 1 -> bg
// unless bgTransparent (hatches in TRANSPARENT mode).
struct Paint {
  enum Kind { None, Solid, Tile } kind = None;
  uint32_t color = 0;
  const Pattern* tile = nullptr;
  uint32_t fg = 0, bg = 0xFFFFFF;
  bool bgTransparent = false;
  int orgX = 0, orgY = 0;  // surface position of the tile's (0,0)
  // Returns false where nothing is to be drawn (transparent hatch background).
  bool At(int x, int y, uint32_t& out) const;
};

Paint BrushPaint(const Dc& dc, const Brush* brush);
Paint SolidPaint(const Dc& dc, COLORREF color);
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t ApplyRop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst);
COLORREF PenColor(const Dc& dc, const Pen* pen);

// Fills the pixels of `shape` (surface coordinates) with `paint` through the ROP2 mode.
void FillRegion(Dc& dc, const CRegion& shape, const Paint& paint, int rop2);
void FillSurfaceRect(Dc& dc, RECT rc, const Paint& paint, int rop2);
void PutPixel(Dc& dc, int x, int y, uint32_t color, int rop2);
// Dash patterns of the cosmetic styled pens, in pixels: on, off, on, off... (empty: solid).
const std::vector<int>& DashPattern(int kind);

}  // namespace gdi
